// The native selection dialog, driven the way a user drives it: the list filled from the form's
// rows, a row picked, the default box ticked, OK, Cancel, the close button and a double click.
#include "ui/win32/sel_win_cert_window.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrel::ui {
namespace {

// Stands in for the real form: it supplies two fixed rows and records what the window reports
// back, so the tests can compare the selection, the box and the closing results afterwards.
class RecordingForm final : public SelectionDialogForm {
public:
    std::vector<CertificateListRow> shownRows{
        {"01 A2 FF", "EMPRESA UM:11111111000111", "AC TESTE", "02/01/2030", "02/01/2031 13:04:05", "Yes"},
        {"00 80", "Empresa Dois Ação", "AC TESTE", "02/01/2030", "02/01/2031", "No"}};
    std::optional<int> selected;
    bool ticked = false;
    std::vector<ModalResult> closes;

    const std::vector<CertificateListRow>& rows() const override { return shownRows; }
    std::string versionLabel() const override { return "versão 2.004"; }
    std::optional<int> selectedRow() const override { return selected; }
    void selectRow(int row) override {
        // A row outside the list clears the selection. With two rows, 0 and 1 are kept, while -1
        // and 2 become nullopt.
        selected =
            row >= 0 && row < static_cast<int>(shownRows.size()) ? std::optional<int>(row) : std::nullopt;
    }
    bool defaultBoxTicked() const override { return ticked; }
    void setDefaultBoxTicked(bool value) override { ticked = value; }
    // Answers true only when a row is selected, so a double click without a selection gives the
    // window no reason to close.
    bool lvCerificatesDblClick() override { return selected.has_value(); }
    // Results are appended, not overwritten, so a dialog that reported its closing twice would
    // show up.
    void FormClose(ModalResult result) override { closes.push_back(result); }
};

// What the "user" does once the dialog is up (it runs inside the dialog's own message loop).
std::function<void(HWND)> userActions;

// Each test must fill userActions before showing the window, as calling an empty std::function
// throws.
void onShown(void* window, void*) {
    userActions(static_cast<HWND>(window));
}

// The row travels in the message's wParam and the column in iSubItem. The buffer takes 127
// characters and the terminator; a longer text is cut.
std::wstring cellText(HWND list, int row, int column) {
    wchar_t text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

void selectListRow(HWND dialog, int row) {
    LVITEMW item{};
    // The mask names the bits to change, so the item's other state bits stay as they are.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(GetDlgItem(dialog, kLvCerificates), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The hook is global to the window code, so it is installed for each test and taken out again
// afterwards. The form is new for each test too.
class SelWinCertWindowTest : public ::testing::Test {
protected:
    SelWinCertWindowTest() { setDialogShownHookForTesting(onShown, nullptr); }
    ~SelWinCertWindowTest() override { setDialogShownHookForTesting(nullptr, nullptr); }
    RecordingForm form;
};

TEST_F(SelWinCertWindowTest, ShowsTheRowsAndClosesWithTheChosenRowAndTheBox) {
    std::wstring caption;
    int count = 0;
    std::wstring serial, subject;
    // Capturing by reference works because showSelWinCertWindow returns only after the dialog has
    // closed, while these locals still exist.
    userActions = [&](HWND dialog) {
        wchar_t title[64] = {};
        GetWindowTextW(dialog, title, 64);
        caption = title;
        HWND list = GetDlgItem(dialog, kLvCerificates);
        count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        serial = cellText(list, 0, 0);
        subject = cellText(list, 1, 1);
        selectListRow(dialog, 1);
        CheckDlgButton(dialog, kCheckBox1, BST_CHECKED);
        // CheckDlgButton changes the box without notifying the dialog, so the click message that a
        // real user would cause is sent separately. It must follow the check, for the handler to
        // find the box already ticked.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kCheckBox1, BN_CLICKED), 0);
        // Posted, not sent, so that OK is handled by the message loop after this callback has
        // returned, and not in the middle of it.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kBtnOK, BN_CLICKED), 0);
    };
    EXPECT_EQ(showSelWinCertWindow(form), ModalResult::Ok);
    EXPECT_EQ(caption, L"Selecione um Certificado...");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(serial, L"01 A2 FF");
    EXPECT_EQ(subject, L"Empresa Dois A\u00e7\u00e3o");
    EXPECT_EQ(form.selected, 1);
    EXPECT_TRUE(form.ticked);
    EXPECT_EQ(form.closes, std::vector<ModalResult>{ModalResult::Ok});
}

TEST_F(SelWinCertWindowTest, CancelAndTheCloseButtonCancel) {
    // The same actions run twice, once ending with the Cancel button's command and once with
    // WM_CLOSE, which needs no wParam. Both passes share one form, so closes holds two entries at
    // the end.
    for (UINT message : {static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_CLOSE)}) {
        userActions = [message](HWND dialog) {
            selectListRow(dialog, 0);
            PostMessageW(dialog, message, message == WM_COMMAND ? MAKEWPARAM(kBtnCancel, BN_CLICKED) : 0, 0);
        };
        EXPECT_EQ(showSelWinCertWindow(form), ModalResult::Cancel);
        EXPECT_EQ(form.selected, 0) << "the selection still counts for the default file";
    }
    EXPECT_EQ(form.closes, (std::vector<ModalResult>{ModalResult::Cancel, ModalResult::Cancel}));
}

TEST_F(SelWinCertWindowTest, ADoubleClickOnARowClosesWithOk) {
    userActions = [](HWND dialog) {
        // The row has to be selected before the notification, because the form accepts a double
        // click only when it has a selection.
        selectListRow(dialog, 1);
        NMITEMACTIVATE click{};
        // The notification is built by hand with the fields that the list control would fill in:
        // who sends it, which event it is and the row that was hit.
        click.hdr.hwndFrom = GetDlgItem(dialog, kLvCerificates);
        click.hdr.idFrom = kLvCerificates;
        click.hdr.code = NM_DBLCLK;
        click.iItem = 1;
        SendMessageW(dialog, WM_NOTIFY, kLvCerificates, reinterpret_cast<LPARAM>(&click));
    };
    EXPECT_EQ(showSelWinCertWindow(form), ModalResult::Ok);
    EXPECT_EQ(form.selected, 1);
}

}  // namespace
}  // namespace kestrel::ui
