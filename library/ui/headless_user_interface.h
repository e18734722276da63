// The user interface of hosts without a display: messages go to standard error and the selection
// dialog counts as cancelled (such hosts pass an index or keep DefCertificado.res). A token's PIN
// comes from the setting KESTREL32_TOKEN_PIN; without it the question counts as cancelled, so no
// login is tried.
#pragma once

#include "ui/user_interface.h"

namespace kestrel::ui {

inline constexpr const char* kTokenPinSetting = "KESTREL32_TOKEN_PIN";

class HeadlessUserInterface final : public UserInterface {
public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    ModalResult showSelectionDialog(SelectionDialogForm& form) override;
    bool askTokenPin(const TokenPinQuestion& question, std::string& pin) override;
};

}  // namespace kestrel::ui
