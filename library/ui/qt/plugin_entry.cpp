// The two symbols of libkestrel32-qt.so that the library looks up.
#include "ui/qt/qt_user_interface.h"

extern "C" __attribute__((visibility("default"))) kestrel::ui::UserInterface*
kestrel32_create_qt_user_interface() {
    return new kestrel::ui::QtUserInterface;
}

extern "C" __attribute__((visibility("default"))) void kestrel32_use_qt_platform(const char* platform) {
    kestrel::ui::QtUserInterface::usePlatform(platform != nullptr ? platform : "");
}
