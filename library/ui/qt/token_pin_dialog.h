// The Qt window that asks for a token's PIN: it names the certificate and the token, hides what is
// typed, and warns when the token counted wrong PINs. Object names: "TokenPinDialog", "lblPergunta",
// "lblTentativas", "edtPin", "btnOK", "btnCancel".
#pragma once

#include <QDialog>

#include <string>

#include "ui/user_interface.h"

class QLineEdit;

namespace kestrel::ui {

class TokenPinDialog final : public QDialog {
    Q_OBJECT

public:
    explicit TokenPinDialog(const TokenPinQuestion& question, QWidget* parent = nullptr);
    ~TokenPinDialog() override;

    // The PIN typed, moved into pin; the field is wiped. Call once, after exec() returned Accepted.
    void takePin(std::string& pin);

private:
    void wipeField();

    QLineEdit* pin_ = nullptr;
};

// The warning for a token's remaining tries; empty when the token reports none.
QString triesWarning(const TokenPinQuestion& question);

}  // namespace kestrel::ui
