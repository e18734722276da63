// TfrmSelWinCert drawn as a native modal Win32 dialog: the page control with "Lista de
// Certificados" and "Sobre", the list view lvCerificates with its six columns, the default box
// CheckBox1, and btnOK/btnCancel. Every decision (selection, double click, FormClose and its
// expiry warnings) belongs to the toolkit-free form it is given.
#pragma once

#include "ui/user_interface.h"

namespace kestrel::ui {

// Shows the dialog modally on the calling thread, without an owner; calls form.FormClose as it
// closes and returns what closed it (the window's close button counts as Cancel).
ModalResult showSelWinCertWindow(SelectionDialogForm& form);

// Test seam: called once the dialog is up, with its window; a test drives it from there.
using DialogShownHook = void (*)(void* window, void* context);
void setDialogShownHookForTesting(DialogShownHook hook, void* context);

// Control identifiers, for tests that drive the dialog.
enum ControlId : int {
    kPageControl1 = 1001,
    kLvCerificates = 1002,
    kCheckBox1 = 1003,
    kLabel3 = 1004,
    kBtnOK = 1,      // IDOK
    kBtnCancel = 2,  // IDCANCEL
};

}  // namespace kestrel::ui
