// Helpers shared by the certificate tests: putting test certificates into a store folder, a user
// interface that records what the library shows and answers the dialog from a script, and capturing
// what an export call wrote to standard error.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <kestrel/testing/temporary_folder.h>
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

    // What the user answers when asked for a token's PIN; the default cancels the question.
    std::function<bool(const ui::TokenPinQuestion&, std::string&)> pinScript =
        [](const ui::TokenPinQuestion&, std::string&) { return false; };

    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<ui::TokenPinQuestion> pinQuestions;
    int dialogsShown = 0;

    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
    ui::ModalResult showSelectionDialog(ui::SelectionDialogForm& form) override {
        ++dialogsShown;
        ui::ModalResult result = dialogScript(form);
        form.FormClose(result);
        return result;
    }
    bool askTokenPin(const ui::TokenPinQuestion& question, std::string& pin) override {
        pinQuestions.push_back(question);
        return pinScript(question, pin);
    }
};

// Everything written to standard error (fd 2) while it lives.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(std::filesystem::path file) : file_(std::move(file)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StandardErrorCapture() { release(); }
    std::string release() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        return testing::readFile(file_);
    }

private:
    std::filesystem::path file_;
    int saved_ = -1;
};

// The outcome of one export call: its result text and what the library wrote to standard error.
struct CallOutcome {
    std::string result;
    std::string standardError;
};

}  // namespace kestrel::test
