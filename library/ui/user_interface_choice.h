// Which user interface the library shows its windows with. One place decides:
//   - a test's own interface, when one is set;
//   - Qt when a display really answers (see qt_platform_choice.h; KESTREL32_UI=headless never,
//     KESTREL32_UI=qt also on platforms that show nothing, for tests that answer the windows);
//   - the headless interface when there is no such display or the Qt plugin cannot be loaded.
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
// And of the call that names the Qt platform for the next windows: `void kestrel32_use_qt_platform(const
// char*)`.
inline constexpr const char* kQtPluginPlatform = "kestrel32_use_qt_platform";
inline constexpr const char* kQtPluginFile = "libkestrel32-qt.so";

}  // namespace kestrel::ui
