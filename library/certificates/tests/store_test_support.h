// Helpers shared by the certificate tests: putting test certificates into a store folder, and a
// user interface that records what the library shows and answers the dialog from a script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <kestrel/testing/test_pki.h>

#include "certificates/folder_store.h"
#include "ui/user_interface.h"

namespace kestrel::test {

// One test CA for the suite: making its key is the slow part.
inline testing::TestAuthority& authority() {
    static testing::TestAuthority ca("AC KESTREL TESTE");
    return ca;
}

inline std::size_t addToStore(certificates::FolderStore& store, const testing::IssuedCertificate& issued,
                              bool withKey = true) {
    std::vector<certificates::X509Ptr> chain;
    for (const pki::Certificate& link : issued.chain) {
        X509_up_ref(link.native());
        chain.emplace_back(link.native());
    }
    return store.add(*issued.certificate.native(), chain, withKey ? issued.key.native() : nullptr);
}

class RecordingUserInterface final : public ui::UserInterface {
public:
    // What the user does in the dialog; the default cancels it.
    std::function<ui::ModalResult(ui::SelectionDialogForm&)> dialogScript = [](ui::SelectionDialogForm&) {
        return ui::ModalResult::Cancel;
    };

    std::vector<std::string> messages;
    std::vector<std::string> errors;
    int dialogsShown = 0;

    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
    ui::ModalResult showSelectionDialog(ui::SelectionDialogForm& form) override {
        ++dialogsShown;
        ui::ModalResult result = dialogScript(form);
        form.FormClose(result);
        return result;
    }
};

}  // namespace kestrel::test
