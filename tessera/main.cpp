/*
 * Hands RunEditor a factory instead of a finished window, because a QWidget can only be built
 * after the QApplication exists.
 */
#include "gui/editor_application.h"
#include "gui/tessera_window.h"

int main(int argc, char* argv[]) {
    return kestrel::editor::RunEditor(
        argc, argv, QStringLiteral("tessera"),
        QStringLiteral("tessera: editor da consulta do resultado do lote da GNRE (TConsLote_GNRE) e do "
                       "resultado (TResultLote_GNRE)"),
        [] { return std::make_unique<kestrel::tessera::TesseraWindow>(); });
}
