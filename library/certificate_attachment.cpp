#include "certificate_attachment.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "default_certificate_file.h"

namespace kestrel {

namespace {

ui::ModalResult chooseRow(TfrmSelWinCert& form, const CertificateChoice& choice) {
    if (choice.certificateIndex != -1) {
        form.selectRow(choice.certificateIndex);
        return ui::ModalResult::Ok;
    }
    if (std::optional<int> row = readDefaultCertificateRow(choice.hostProgramFolder)) {
        form.selectRow(*row);
        return ui::ModalResult::Ok;
    }
    return choice.userInterface.showSelectionDialog(form);
}

void presentRow(OutgoingRequest& request, const TfrmSelWinCert& form, int row,
                ui::UserInterface& userInterface) {
    const certificates::Certificate& chosen = form.certificateOfRow(row);
    // Tested before the missing key, so that a key which exists but was refused is reported with
    // its own reason.
    if (!chosen.keyProblem().empty()) {
        throw std::runtime_error(chosen.keyProblem());
    }
    if (!chosen.hasPrivateKey()) {
        throw std::runtime_error("O certificado da linha " + std::to_string(row) +
                                 " não tem chave privada no repositório e não pode autenticar a conexão.");
    }
    if (!request.attachClientCertificate(chosen)) {
        userInterface.showMessage(kCertificateRefused);
    }
}

void runChoice(OutgoingRequest& request, TfrmSelWinCert& form, const CertificateChoice& choice) {
    form.setVersionLabel(kLibraryVersionLabel);
    const ui::ModalResult result = chooseRow(form, choice);
    if (result == ui::ModalResult::Ok && form.selectedRow()) {
        presentRow(request, form, *form.selectedRow(), choice.userInterface);
    } else {
        choice.userInterface.showMessage(kNoCertificateSelected);
    }
}

// Releases the dialog after a failure; a second failure while releasing adds nothing the user
// needs beyond the first one's message.
void releaseAfterFailure(std::optional<TfrmSelWinCert>& form) {
    // The optional is empty when the form's constructor threw, and then there is nothing to
    // destroy.
    if (form) {
        try {
            form->FormDestroy();
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

void attachChosenCertificate(OutgoingRequest& request, const CertificateChoice& choice) {
    // Declared outside the try block so that the handlers can still reach the form.
    std::optional<TfrmSelWinCert> form;
    try {
        form.emplace(TfrmSelWinCert::Context{choice.store, choice.userInterface, choice.hostProgramFolder,
                                             choice.dates, choice.now});
        runChoice(request, *form, choice);
        form->FormDestroy();
    } catch (const std::exception& failure) {
        releaseAfterFailure(form);
        choice.userInterface.showError(failure.what());
    } catch (...) {
        releaseAfterFailure(form);
        choice.userInterface.showError("Falha desconhecida ao escolher o certificado do cliente.");
    }
}

}  // namespace kestrel
