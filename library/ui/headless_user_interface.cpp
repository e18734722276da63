/*
 * Stands in for the windows on a host without a display: texts go to standard error line by line,
 * and questions are answered without waiting for anyone. Both message methods and both refusals go
 * through writeLine, so each line carries the same prefix.
 */
#include "ui/headless_user_interface.h"

#include <cstdio>
#include <cstdlib>

namespace kestrel::ui {

namespace {

// Every line of the text on its own line of standard error, each marked as the library's.
void writeLine(const std::string& text) {
    std::size_t start = 0;
    // Runs at least once, so empty text still gives one prefixed line. For "a\nb", of length 3,
    // start goes 0, 2, 4 and the loop ends.
    do {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::fprintf(stderr, "kestrel32: %s\n", line.c_str());
        start = end == std::string::npos ? text.size() + 1 : end + 1;
    } while (start <= text.size());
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
    // The form hears of the cancellation before the caller does.
    form.FormClose(ModalResult::Cancel);
    return ModalResult::Cancel;
}

bool HeadlessUserInterface::askTokenPin(const TokenPinQuestion& question, std::string& pin) {
    const char* setting = std::getenv(kTokenPinSetting);
    // An empty setting counts as none.
    if (setting != nullptr && *setting != '\0') {
        pin = setting;
        return true;
    }
    writeLine("sem tela para pedir o PIN do token «" + question.tokenLabel + "» (certificado «" +
              question.certificateName + "»); defina KESTREL32_TOKEN_PIN para usar o token sem janelas.");
    // Leaves no earlier content in the caller's string when the answer is no.
    pin.clear();
    return false;
}

}  // namespace kestrel::ui
