#include "ui/win32/win32_user_interface.h"

#include <windows.h>

#include "ui/win32/sel_win_cert_window.h"
#include "ui/win32/wide_text.h"

namespace kestrel::ui {

namespace {

constexpr const wchar_t* kCaption = L"kestrel32";

// Task-modal: the calling thread's windows wait for the answer, as they do for the dialog.
void showBox(const std::string& text, UINT icon) {
    MessageBoxW(nullptr, wideText(text).c_str(), kCaption, MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
}

}  // namespace

void Win32UserInterface::showMessage(const std::string& text) {
    showBox(text, 0);
}

void Win32UserInterface::showError(const std::string& text) {
    showBox(text, MB_ICONERROR);
}

ModalResult Win32UserInterface::showSelectionDialog(SelectionDialogForm& form) {
    return showSelWinCertWindow(form);
}

bool Win32UserInterface::askTokenPin(const TokenPinQuestion&, std::string& pin) {
    pin.clear();
    return false;
}

}  // namespace kestrel::ui
