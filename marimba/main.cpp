/*
 * Starts the marimba editor by giving RunEditor a name, a Portuguese description and a factory for
 * the window.
 */
#include "gui/editor_application.h"
#include "gui/marimba_window.h"

int main(int argc, char* argv[]) {
    return kestrel::editor::RunEditor(
        argc, argv, QStringLiteral("marimba"),
        QStringLiteral("marimba: editor do lote de guias da GNRE (TLote_GNRE) e do recibo (TRetLote_GNRE)"),
        [] { return std::make_unique<kestrel::marimba::MarimbaWindow>(); });
}
