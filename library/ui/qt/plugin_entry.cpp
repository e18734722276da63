// The one symbol of libkestrel32-qt.so that the library looks up.
#include "ui/qt/qt_user_interface.h"

extern "C" __attribute__((visibility("default"))) kestrel::ui::UserInterface*
kestrel32_create_qt_user_interface() {
    return new kestrel::ui::QtUserInterface;
}
