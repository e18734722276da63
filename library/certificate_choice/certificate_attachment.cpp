#include "certificate_choice/certificate_attachment.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "certificate_choice/default_certificate_file.h"
#include "certificate_choice/token_unlock.h"

namespace kestrel {

namespace {

// A row named by number rather than picked in the dialog, and where the number came from.
struct NamedRow {
    int row;
    const char* source;
};

std::vector<certificates::TokenIdentity> removedTokens(const CertificateChoice& choice) {
    return choice.tokens ? choice.tokens->removedTokens() : std::vector<certificates::TokenIdentity>{};
}

// The row of the token certificate that keeper (DefCertificado.res, an index) named, wherever it is
// listed now.
int rowOfKeptToken(const TfrmSelWinCert& form, const CertificateChoice& choice,
                   const certificates::TokenIdentity& token, const std::string& keeper) {
    if (std::optional<int> row = form.rowOfToken(token)) {
        return *row;
    }
    for (const certificates::TokenIdentity& removed : removedTokens(choice)) {
        if (removed.tokenSerial == token.tokenSerial) {
            throw std::runtime_error(certificates::tokenRemovedText(removed));
        }
    }
    throw std::runtime_error(keeper + " indica o certificado do token de série " + token.tokenSerial +
                             " (chave " + token.keyId +
                             "), que não está entre os certificados disponíveis. Conecte o token ou escolha "
                             "outro certificado.");
}

// What names the row when the dialog is not shown: the caller's index, else DefCertificado.res
// (read once per call; nullopt when there is none and the dialog decides).
std::optional<DefaultCertificateChoice> keptChoice(const CertificateChoice& choice) {
    if (choice.certificateIndex != -1) {
        return std::nullopt;
    }
    return readDefaultCertificateChoice(choice.hostProgramFolder);
}

// The row known before the store is listed, so that a row of the store folder is presented
// without listing (and loading) the tokens' modules; nullopt when every row must be listed: the
// dialog, a token kept by identity (in DefCertificado.res or for the index), or a number that names
// no row at all.
std::optional<std::size_t> rowKnownBeforeListing(const CertificateChoice& choice,
                                                 const std::optional<DefaultCertificateChoice>& kept) {
    if (choice.certificateIndex != -1 && choice.tokenRows &&
        choice.tokenRows->tokenOfRow(choice.certificateIndex)) {
        return std::nullopt;
    }
    const int row = choice.certificateIndex != -1 ? choice.certificateIndex
                    : kept && !kept->token        ? kept->row
                                                  : -1;
    return row >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(row)) : std::nullopt;
}

ui::ModalResult chooseRow(TfrmSelWinCert& form, const CertificateChoice& choice,
                          const std::optional<DefaultCertificateChoice>& kept,
                          std::optional<NamedRow>& named) {
    if (choice.certificateIndex != -1) {
        std::optional<certificates::TokenIdentity> presented;
        if (choice.tokenRows) {
            presented = choice.tokenRows->tokenOfRow(choice.certificateIndex);
        }
        named = NamedRow{presented ? rowOfKeptToken(form, choice, *presented,
                                                    "O índice " + std::to_string(choice.certificateIndex))
                                   : choice.certificateIndex,
                         "pelo índice do certificado"};
    } else if (kept) {
        named = NamedRow{
            kept->token ? rowOfKeptToken(form, choice, *kept->token, "DefCertificado.res") : kept->row,
            "por DefCertificado.res"};
    } else {
        return choice.userInterface.showSelectionDialog(form);
    }
    form.selectRow(named->row);
    return ui::ModalResult::Ok;
}

// The second line under the "Nenhum certificado selecionado" message when a number named no row.
std::string rowNotFoundLine(const NamedRow& named, std::size_t rows) {
    std::string line = "Foi pedida a linha " + std::to_string(named.row) + " " + named.source + ", mas o " +
                       "repositório de certificados ";
    if (rows == 0) {
        return line + "está vazio.";
    }
    if (rows == 1) {
        return line + "tem 1 certificado (linha 0).";
    }
    return line + "tem " + std::to_string(rows) + " certificados (linhas 0 a " + std::to_string(rows - 1) +
           ").";
}

void presentRow(OutgoingRequest& request, const TfrmSelWinCert& form, int row,
                const CertificateChoice& choice) {
    const certificates::Certificate& chosen = form.certificateOfRow(row);
    if (!chosen.keyProblem().empty()) {
        throw std::runtime_error(chosen.keyProblem());
    }
    if (!chosen.hasPrivateKey()) {
        throw std::runtime_error("O certificado da linha " + std::to_string(row) +
                                 " não tem chave privada no repositório e não pode autenticar a conexão.");
    }
    if (chosen.token()) {
        if (!choice.tokens) {
            throw std::runtime_error("Os tokens não podem ser usados nesta plataforma.");
        }
        try {
            unlockTokenOf(chosen, *choice.tokens, choice.userInterface);
        } catch (const TokenPinCancelled& cancelled) {
            choice.userInterface.showMessage(std::string(kNoCertificateSelected) + "\n" + cancelled.what());
            return;
        }
    }
    if (!request.attachClientCertificate(chosen)) {
        choice.userInterface.showMessage(kCertificateRefused);
    }
}

// What the caller's index named this time, so that the same number keeps naming it.
void rememberIndexedRow(const TfrmSelWinCert& form, const CertificateChoice& choice, int row) {
    if (choice.certificateIndex == -1 || !choice.tokenRows) {
        return;
    }
    if (const certificates::TokenIdentity* token = form.certificateOfRow(row).token()) {
        choice.tokenRows->remember(choice.certificateIndex, *token);
    } else {
        choice.tokenRows->forget(choice.certificateIndex);
    }
}

void runChoice(OutgoingRequest& request, TfrmSelWinCert& form, const CertificateChoice& choice,
               const std::optional<DefaultCertificateChoice>& kept) {
    form.setVersionLabel(kLibraryVersionLabel);
    std::optional<NamedRow> named;
    const ui::ModalResult result = chooseRow(form, choice, kept, named);
    if (result == ui::ModalResult::Ok && form.selectedRow()) {
        rememberIndexedRow(form, choice, *form.selectedRow());
        presentRow(request, form, *form.selectedRow(), choice);
    } else if (named) {
        std::string text =
            std::string(kNoCertificateSelected) + "\n" + rowNotFoundLine(*named, form.rows().size());
        for (const certificates::TokenIdentity& removed : removedTokens(choice)) {
            text += "\n" + certificates::tokenRemovedText(removed);  // its rows are gone
        }
        choice.userInterface.showMessage(text);
    } else {
        choice.userInterface.showMessage(kNoCertificateSelected);
    }
}

// Releases the dialog after a failure; a second failure while releasing adds nothing the user
// needs beyond the first one's message.
void releaseAfterFailure(std::optional<TfrmSelWinCert>& form) {
    if (form) {
        try {
            form->FormDestroy();
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

void attachChosenCertificate(OutgoingRequest& request, const CertificateChoice& choice) {
    std::optional<TfrmSelWinCert> form;
    try {
        const std::optional<DefaultCertificateChoice> kept = keptChoice(choice);
        form.emplace(TfrmSelWinCert::Context{choice.store, choice.userInterface, choice.hostProgramFolder,
                                             choice.dates, choice.now, rowKnownBeforeListing(choice, kept)});
        runChoice(request, *form, choice, kept);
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
