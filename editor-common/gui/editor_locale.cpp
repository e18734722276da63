/*
 * Picks the default locale for number, date and time formats; a C locale gives way to pt_BR.
 */
#include "gui/editor_locale.h"

#include <QLocale>

namespace kestrel::editor {

void UseEditorLocale() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    } else {
        QLocale::setDefault(system);
    }
}

}  // namespace kestrel::editor
