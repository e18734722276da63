// Which user interface the library shows its windows with, on Windows: a test's own interface
// when one is set; the headless one when KESTREL32_UI=headless (services and test runs, where a
// modal window would wait for nobody); otherwise the native windows.
#include <cstdlib>
#include <string_view>

#include "ui/headless_user_interface.h"
#include "ui/user_interface_choice.h"
#include "ui/win32/win32_user_interface.h"

namespace kestrel::ui {

namespace {

UserInterface* testInterface = nullptr;

}  // namespace

UserInterface& chosenUserInterface() {
    static HeadlessUserInterface headless;
    static Win32UserInterface native;
    if (testInterface != nullptr) {
        return *testInterface;
    }
    const char* requested = std::getenv("KESTREL32_UI");
    return requested != nullptr && std::string_view(requested) == "headless"
               ? static_cast<UserInterface&>(headless)
               : native;
}

void setUserInterfaceForTesting(UserInterface* userInterface) {
    testInterface = userInterface;
}

}  // namespace kestrel::ui
