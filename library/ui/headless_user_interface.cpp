#include "ui/headless_user_interface.h"

#include <cstdio>

namespace kestrel::ui {

namespace {

void writeLine(const std::string& text) {
    std::fprintf(stderr, "kestrel32: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

void HeadlessUserInterface::showMessage(const std::string& text) {
    writeLine(text);
}

void HeadlessUserInterface::showError(const std::string& text) {
    writeLine("ERRO: " + text);
}

ModalResult HeadlessUserInterface::showSelectionDialog(SelectionDialogForm& form) {
    writeLine(
        "sem tela para mostrar a seleção de certificado; informe o índice do certificado "
        "(iIndiceCertificado) ou grave DefCertificado.res na pasta do programa.");
    form.FormClose(ModalResult::Cancel);
    return ModalResult::Cancel;
}

}  // namespace kestrel::ui
