// TfrmSelWinCert: the certificate selection dialog's logic, apart from any widget toolkit.
//
// Creating it lists the personal store (FormCreate); the rows follow the store's order and are
// never sorted, so row r is the r-th certificate of the store and certificateOfRow(r) is the very
// certificate shown in that row. The hook selects a row without showing the dialog (caller's
// index, DefCertificado.res) or has the user interface show it. Its owner calls FormDestroy when
// releasing it; that writes DefCertificado.res when the default box is ticked and a row is selected
// (with the token row's identity for a token row).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "certificate_choice/certificate_list_row.h"
#include "certificates/certificate_store.h"
#include "system/regional_format.h"
#include "ui/user_interface.h"

namespace kestrel {

class TfrmSelWinCert final : public ui::SelectionDialogForm {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Context {
        const certificates::CertificateStore& store;
        ui::UserInterface& userInterface;         // messages of FormClose
        std::filesystem::path hostProgramFolder;  // where DefCertificado.res is written
        RegionalFormat dates;
        Clock now;
        // The row the caller will select without showing the dialog, when it knows it already:
        // FormCreate then lists the store only as far as that row (certificatesThrough).
        std::optional<std::size_t> namedRow = std::nullopt;
    };

    // Runs FormCreate; a store that cannot be read raises its StoreError to the creator.
    explicit TfrmSelWinCert(Context context);

    const std::vector<CertificateListRow>& rows() const override { return rows_; }
    std::string versionLabel() const override { return versionLabel_; }
    void setVersionLabel(std::string text) { versionLabel_ = std::move(text); }

    std::optional<int> selectedRow() const override { return selectedRow_; }
    void selectRow(int row) override;
    bool defaultBoxTicked() const override { return defaultBoxTicked_; }
    void setDefaultBoxTicked(bool ticked) override { defaultBoxTicked_ = ticked; }

    // The certificate behind a row; valid until FormDestroy.
    const certificates::Certificate& certificateOfRow(int row) const;
    // The row of the token certificate with token's serial and key ID; nullopt when none is listed.
    std::optional<int> rowOfToken(const certificates::TokenIdentity& token) const;

    bool lvCerificatesDblClick() override;
    void FormClose(ui::ModalResult result) override;
    // Releases the certificates and writes DefCertificado.res when asked to; runs once.
    // Throws DefaultCertificateFileError when the file cannot be written.
    void FormDestroy();

private:
    void FormCreate();
    void warnAboutExpiry(const std::string& validTo);

    Context context_;
    std::vector<certificates::Certificate> certificates_;
    std::vector<CertificateListRow> rows_;
    std::optional<int> selectedRow_;
    bool defaultBoxTicked_ = false;
    bool destroyed_ = false;
    std::string versionLabel_;
};

}  // namespace kestrel
