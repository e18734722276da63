// The windows the library shows on the caller's thread: message boxes, the modal certificate
// selection dialog and the question for a token's PIN. One implementation draws them with Qt (a plugin loaded
// only when a display is available); the headless one writes messages to standard error and treats the dialog
// as cancelled. Every call blocks until the user has closed the window.
//
// This header is shared with the Qt plugin, which is built apart from the library: the two meet
// through these abstract classes only (virtual calls need no exported symbols).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "certificate_choice/certificate_list_row.h"

namespace kestrel::ui {

enum class ModalResult { Ok, Cancel };

// What the selection window shows and reports back to; the dialog's logic implements it.
class SelectionDialogForm {
public:
    virtual ~SelectionDialogForm() = default;

    virtual const std::vector<CertificateListRow>& rows() const = 0;
    virtual std::string versionLabel() const = 0;

    virtual std::optional<int> selectedRow() const = 0;
    virtual void selectRow(int row) = 0;  // a number that names no row selects nothing
    virtual bool defaultBoxTicked() const = 0;
    virtual void setDefaultBoxTicked(bool ticked) = 0;

    // A double click on the list: true when the dialog closes with OK.
    virtual bool lvCerificatesDblClick() = 0;
    // Runs as the dialog closes, before it disappears; may show messages.
    virtual void FormClose(ModalResult result) = 0;
};

// What the PIN question names: the certificate and the token that will use the PIN.
struct TokenPinQuestion {
    std::string certificateName;  // the row's "Empresa Certificada"
    std::string tokenLabel;
    std::string tokenSerial;
    bool fewTriesLeft = false;  // the token counted a wrong PIN since the last right one
    bool finalTry = false;      // one more wrong PIN locks the token
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A plain message box with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // A message box with the error icon and an OK button.
    virtual void showError(const std::string& text) = 0;
    // Shows the selection dialog modally and returns what closed it; calls form.FormClose as it closes.
    virtual ModalResult showSelectionDialog(SelectionDialogForm& form) = 0;
    // Asks for a token's PIN (characters hidden as they are typed). Returns false when the user
    // cancels or no PIN can be asked; pin is then left empty. The PIN is a secret: an implementation
    // shows, logs and keeps no copy of it; the caller wipes pin once the token has had it.
    virtual bool askTokenPin(const TokenPinQuestion& question, std::string& pin) = 0;
};

}  // namespace kestrel::ui
