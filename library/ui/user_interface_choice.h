// Which user interface the library shows its windows with. One place decides:
//   - a test's own interface, when one is set;
//   - KESTREL32_UI=headless forces the headless interface, KESTREL32_UI=qt asks for Qt even
//     without a display variable;
//   - otherwise Qt when a display is available (WAYLAND_DISPLAY or QT_QPA_PLATFORM set, or a
//     DISPLAY whose X server answers);
//   - the headless interface when there is no display or the Qt plugin cannot be loaded.
// The Qt plugin, libkestrel32-qt.so, is looked for beside the library, then on the loader's path;
// once loaded it stays loaded.
#pragma once

#include "ui/user_interface.h"

namespace kestrel::ui {

UserInterface& chosenUserInterface();

// Test seam: every window goes to this interface until reset with nullptr.
void setUserInterfaceForTesting(UserInterface* userInterface);

// The name of the plugin's factory: `UserInterface* kestrel32_create_qt_user_interface()`.
inline constexpr const char* kQtPluginFactory = "kestrel32_create_qt_user_interface";
inline constexpr const char* kQtPluginFile = "libkestrel32-qt.so";

}  // namespace kestrel::ui
