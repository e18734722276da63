/*
 * Starts the editor by giving RunEditor the command line, the program's name and description, and
 * a function that makes the window; its result is the exit code.
 */
#include "gui/editor_application.h"
#include "gui/quillon_window.h"

int main(int argc, char* argv[]) {
    return kestrel::editor::RunEditor(argc, argv, QStringLiteral("quillon"),
                                      QStringLiteral("quillon: editor da consulta das configurações da UF na "
                                                     "GNRE (TConsultaConfigUf) e da resposta (TConfigUf)"),
                                      [] { return std::make_unique<kestrel::quillon::QuillonWindow>(); });
}
