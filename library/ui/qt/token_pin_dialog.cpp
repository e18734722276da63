/*
 * Asks for a token's PIN in a modal dialog and hands it over once. The constructor builds the
 * question, an optional warning and the field; after the dialog is accepted the caller fetches the
 * PIN with takePin, which empties the field. The destructor wipes it as well, which covers a
 * cancelled dialog.
 */
#include "ui/qt/token_pin_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel::ui {

// The final try outranks the milder warning when both are set; empty text means there is nothing
// to warn about.
QString triesWarning(const TokenPinQuestion& question) {
    if (question.finalTry) {
        return QString::fromUtf8("ATENÇÃO: esta é a última tentativa. Um PIN errado agora bloqueia o token.");
    }
    if (question.fewTriesLeft) {
        return QString::fromUtf8(
            "ATENÇÃO: o token registrou PIN errado; restam poucas tentativas antes do bloqueio.");
    }
    return {};
}

TokenPinDialog::TokenPinDialog(const TokenPinQuestion& question, QWidget* parent) : QDialog(parent) {
    setObjectName("TokenPinDialog");
    setWindowTitle(QString::fromUtf8("PIN do token"));
    auto* layout = new QVBoxLayout(this);

    // The three values go in with one arg call, so a "%2" inside a token label is not taken for a
    // placeholder.
    auto* text = new QLabel(
        QString::fromUtf8("Digite o PIN do token «%1» (série %2) para usar o certificado «%3»:")
            .arg(QString::fromStdString(question.tokenLabel), QString::fromStdString(question.tokenSerial),
                 QString::fromStdString(question.certificateName)),
        this);
    text->setObjectName("lblPergunta");
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* warning = new QLabel(triesWarning(question), this);
    warning->setObjectName("lblTentativas");
    warning->setStyleSheet("color: #b00000; font-weight: bold;");
    warning->setWordWrap(true);
    // Hidden when empty, so no blank row shows.
    warning->setVisible(!warning->text().isEmpty());
    layout->addWidget(warning);

    pin_ = new QLineEdit(this);
    pin_->setObjectName("edtPin");
    pin_->setEchoMode(QLineEdit::Password);
    pin_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    layout->addWidget(pin_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    buttons->addButton("&Cancelar", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Runs while the field still exists: Qt deletes child widgets later, in the base destructor.
TokenPinDialog::~TokenPinDialog() {
    wipeField();
}

void TokenPinDialog::takePin(std::string& pin) {
    QByteArray utf8 = pin_->text().toUtf8();
    pin.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // toUtf8 made another copy of the PIN, which is overwritten before its memory is released.
    std::fill(utf8.begin(), utf8.end(), '\0');
    wipeField();
}

// Overwrites the characters the field holds before letting it go, so the PIN does not stay in
// freed memory (QLineEdit shares its text with the QString it hands out).
void TokenPinDialog::wipeField() {
    if (!pin_) {
        return;
    }
    const QString held = pin_->text();
    // Writing through constData avoids the detach that a normal write to a shared QString causes,
    // which would overwrite a fresh copy and leave the field's text. clear() comes last because
    // the field must still hold that text here.
    std::fill(const_cast<QChar*>(held.constData()), const_cast<QChar*>(held.constData()) + held.size(),
              QChar(u'\0'));
    pin_->clear();
}

}  // namespace kestrel::ui
