// The user interface of hosts without a display: messages go to standard error and the selection
// dialog counts as cancelled (such hosts pass an index or keep DefCertificado.res).
#pragma once

#include "ui/user_interface.h"

namespace kestrel::ui {

class HeadlessUserInterface final : public UserInterface {
public:
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    ModalResult showSelectionDialog(SelectionDialogForm& form) override;
};

}  // namespace kestrel::ui
