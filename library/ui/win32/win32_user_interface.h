// The library's windows on Windows: message boxes (MessageBoxW) and the certificate selection
// dialog as a native modal dialog, shown on the caller's thread.
#pragma once

#include "ui/user_interface.h"

namespace kestrel::ui {

class Win32UserInterface final : public UserInterface {
public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    ModalResult showSelectionDialog(SelectionDialogForm& form) override;
    // Never asked on Windows: a token's certificate comes through the "MY" store, and its vendor's
    // driver asks for the PIN itself. Answers as cancelled.
    bool askTokenPin(const TokenPinQuestion& question, std::string& pin) override;
};

}  // namespace kestrel::ui
