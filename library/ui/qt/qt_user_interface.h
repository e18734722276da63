// The library's windows drawn with Qt Widgets. Inside a host that already runs a QApplication the
// windows use it; otherwise a QApplication is made for the window's lifetime and removed after.
// A host that runs a non-widget Qt application cannot show widgets: the headless behaviour applies.
#pragma once

#include "ui/headless_user_interface.h"
#include "ui/user_interface.h"

#include <string>

namespace kestrel::ui {

class QtUserInterface final : public UserInterface {
public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    ModalResult showSelectionDialog(SelectionDialogForm& form) override;
    // The PIN dialog (token_pin_dialog.h); headless (KESTREL32_TOKEN_PIN) where no widgets can be shown.
    bool askTokenPin(const TokenPinQuestion& question, std::string& pin) override;

    // The Qt platform ("xcb", "wayland" ...) of the applications made for later windows; empty:
    // Qt's own choice.
    static void usePlatform(std::string platform);

private:
    HeadlessUserInterface withoutWidgets_;
};

}  // namespace kestrel::ui
