#include "certificate_choice/sel_win_cert_form.h"

#include "certificate_choice/default_certificate_file.h"

namespace kestrel {

namespace {

constexpr std::chrono::seconds kDay{24 * 60 * 60};
constexpr long long kWarningDays = 7;

}  // namespace

TfrmSelWinCert::TfrmSelWinCert(Context context) : context_(std::move(context)) {
    FormCreate();
}

void TfrmSelWinCert::FormCreate() {
    certificates_ = context_.namedRow ? context_.store.certificatesThrough(*context_.namedRow)
                                      : context_.store.certificates();
    rows_.reserve(certificates_.size());
    for (const certificates::Certificate& certificate : certificates_) {
        rows_.push_back(
            makeCertificateListRow(certificate.fields(), certificate.hasPrivateKey(), context_.dates));
    }
}

void TfrmSelWinCert::selectRow(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) {
        selectedRow_ = row;
    } else {
        selectedRow_.reset();
    }
}

const certificates::Certificate& TfrmSelWinCert::certificateOfRow(int row) const {
    return certificates_.at(static_cast<std::size_t>(row));
}

std::optional<int> TfrmSelWinCert::rowOfToken(const certificates::TokenIdentity& token) const {
    for (std::size_t row = 0; row < certificates_.size(); ++row) {
        if (certificates_[row].token() && certificates_[row].token()->sameRowAs(token)) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

bool TfrmSelWinCert::lvCerificatesDblClick() {
    return selectedRow_.has_value();
}

void TfrmSelWinCert::FormClose(ui::ModalResult result) {
    if (result == ui::ModalResult::Ok && selectedRow_) {
        warnAboutExpiry(rows_[static_cast<std::size_t>(*selectedRow_)].validTo);
    }
}

// The warnings never change the outcome: the certificate is used all the same.
void TfrmSelWinCert::warnAboutExpiry(const std::string& validTo) {
    const std::optional<RegionalFormat::TimePoint> expiry = context_.dates.parse(validTo);
    if (!expiry) {
        context_.userInterface.showMessage("Erro ao testar data de validade do certificado selecionado.");
        return;
    }
    const RegionalFormat::TimePoint now = context_.now();
    const long long wholeDays = std::chrono::abs(*expiry - now) / kDay;
    if (now > *expiry) {
        context_.userInterface.showMessage(
            "ATENÇÃO: O certificado selecionado expirou. Verifique a data de validade.");
    } else if (wholeDays < kWarningDays) {
        context_.userInterface.showMessage("ATENÇÃO: O certificado selecionado expira em " +
                                           std::to_string(wholeDays) + ". Verifique a data de validade.");
    }
}

void TfrmSelWinCert::FormDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    std::optional<certificates::TokenIdentity> token;
    if (selectedRow_ && certificates_[static_cast<std::size_t>(*selectedRow_)].token()) {
        token = *certificates_[static_cast<std::size_t>(*selectedRow_)].token();
    }
    certificates_.clear();
    if (defaultBoxTicked_ && selectedRow_) {
        writeDefaultCertificateRow(context_.hostProgramFolder, *selectedRow_, token ? &*token : nullptr);
    }
}

}  // namespace kestrel
