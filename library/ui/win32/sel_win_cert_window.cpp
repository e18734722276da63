/*
 * Draws the certificate selection dialog with plain Win32 calls: an empty frame comes from a
 * template built in memory, and the controls are added while the dialog starts.
 * showSelWinCertWindow keeps the DialogState on its stack and passes its address along;
 * WM_INITDIALOG stores it in the window, and later messages read it back from there. What the user
 * does is passed on to the SelectionDialogForm, with the list's selection read just before the
 * form acts on it. The modal loop ends through close(), whose result becomes the return value. The
 * test hook is shared by the whole process and has to be set before the window is shown.
 */
#include "ui/win32/sel_win_cert_window.h"

#include <windows.h>

#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/win32/wide_text.h"

namespace kestrel::ui {

namespace {

// The size inside the frame, in pixels; createControls adds the borders and the title bar to it.
constexpr int kClientWidth = 700;
constexpr int kClientHeight = 345;
constexpr int kPanelHeight = 53;

struct Column {
    const char* caption;
    int width;
};
// The order must match the cells in fillList. The widths add up to 662 pixels, which fits into the
// 700 of the window.
constexpr Column kColumns[] = {
    {"Certificado ID", 92}, {"Empresa Certificada", 166}, {"Empresa Certificadora", 162},
    {"Válidade De", 80},    {"Válido Até", 80},           {"Chave Privada", 82}};

// Plain globals without a lock, read when a dialog starts.
DialogShownHook shownHook = nullptr;
void* shownHookContext = nullptr;

// What the dialog procedure keeps between messages.
struct DialogState {
    explicit DialogState(SelectionDialogForm& shown) : form(shown) {}
    // Only a reference: the form must live until the dialog has closed, which holds because the
    // dialog is modal.
    SelectionDialogForm& form;
    // Made in createControls and deleted by showSelWinCertWindow after the dialog is gone; null
    // when the dialog never came that far.
    HFONT buttonFont = nullptr;
    // The controls of each tab. They are children of the dialog, not of the tab control, so
    // switching tabs does not hide them; showPage has to do it.
    std::vector<HWND> listPage;
    std::vector<HWND> aboutPage;
};

// Asks for the module that contains this code, which need not be the host's executable. The
// reference count is left as it is, so there is nothing to release afterwards.
HMODULE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&showSelWinCertWindow), &module);
    return module;
}

// An empty dialog frame in Tahoma 8 pt; the controls are made in WM_INITDIALOG, in pixels.
std::vector<WORD> dialogTemplate() {
    // The vector holds 16-bit units because the header is followed directly by 16-bit fields and
    // text. The header takes 18 bytes, so the vector starts with 9 words. They are zero, which
    // also sets the number of controls to 0.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    // This pointer may be used only before the first push_back, which can move the vector's
    // memory.
    auto* frame = reinterpret_cast<DLGTEMPLATE*>(words.data());
    frame->style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // In dialog units, and only provisional: createControls sets the real size in pixels.
    frame->cx = 400;
    frame->cy = 200;
    // From here the order is fixed by the template format: menu, class, title, then point size and
    // typeface. The last two are read because DS_SETFONT is set.
    words.push_back(0);  // no menu
    words.push_back(0);  // the standard dialog class
    for (wchar_t c : std::wstring(L"Selecione um Certificado...")) {
        words.push_back(static_cast<WORD>(c));
    }
    words.push_back(0);
    words.push_back(8);  // point size
    for (wchar_t c : std::wstring(L"Tahoma")) {
        words.push_back(static_cast<WORD>(c));
    }
    words.push_back(0);
    return words;
}

// Makes a visible child and gives it the dialog's font, without which it would appear in the old
// system font. The place is given by its edges in client pixels, so {16, 6, 345, 23} means 329
// wide and 17 high. For a child window the menu argument carries the control's id, by which
// GetDlgItem and the messages find it.
HWND child(HWND dialog, const wchar_t* className, const std::string& text, DWORD style, int id, RECT place) {
    HWND window =
        CreateWindowExW(0, className, wideText(text).c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
                        place.top, place.right - place.left, place.bottom - place.top, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ownModule(), nullptr);
    SendMessageW(window, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), TRUE);
    return window;
}

void fillList(HWND list, const std::vector<CertificateListRow>& rows) {
    // Lets a click on any column select the row and highlights all of it.
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        // A local copy, because the structure wants a pointer to writable text; it only has to
        // last until SendMessageW returns.
        std::wstring caption = wideText(kColumns[c].caption);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = kColumns[c].width;
        column.pszText = caption.data();
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CertificateListRow& row = rows[static_cast<std::size_t>(r)];
        // In the order of kColumns: the position in this array is the column number.
        const std::string* cells[] = {&row.serialNumber, &row.subjectName, &row.issuerName,
                                      &row.validFrom,    &row.validTo,     &row.privateKey};
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
            std::wstring text = wideText(*cells[c]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = r;
            item.iSubItem = c;
            item.pszText = text.data();
            // Column 0 creates the row and the others fill it in. For row 1, the first pass
            // inserts an item at index 1 with a zero wParam, and the pass for column 3 sets its
            // text with wParam 1 and iSubItem 3. The item's index is thus the row's number in the
            // form, which takeSelection relies on.
            SendMessageW(list, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, c == 0 ? 0 : r,
                         reinterpret_cast<LPARAM>(&item));
        }
    }
}

// Page 0 is the list and page 1 the "Sobre" tab; another number, such as the -1 for no selected
// tab, hides both.
void showPage(DialogState& state, int page) {
    for (HWND window : state.listPage) {
        ShowWindow(window, page == 0 ? SW_SHOW : SW_HIDE);
    }
    for (HWND window : state.aboutPage) {
        ShowWindow(window, page == 1 ? SW_SHOW : SW_HIDE);
    }
}

void createControls(HWND dialog, DialogState& state) {
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // Turns the wanted client area into the outer size. Left and top become negative, so the width
    // and height below are differences between edges.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 13, 55, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER);

    // Lies beneath the other controls over the whole client area; WS_CLIPSIBLINGS keeps it from
    // painting over them.
    HWND tabs = child(dialog, WC_TABCONTROLW, "", WS_CLIPSIBLINGS, kPageControl1,
                      {0, 0, kClientWidth, kClientHeight});
    for (const char* caption : {"Lista de Certificados", "Sobre"}) {
        std::wstring text = wideText(caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // The current count as the index appends the tab: 0 for the first and 1 for the second,
        // the page numbers showPage expects.
        SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0),
                     reinterpret_cast<LPARAM>(&item));
    }
    RECT page{0, 0, kClientWidth, kClientHeight};
    // Shrinks the rectangle to the area below the tabs. It must follow the insertion of the tabs,
    // whose height is taken into account.
    TabCtrl_AdjustRect(tabs, FALSE, &page);
    const int panelTop = page.bottom - kPanelHeight;

    // Single selection lets takeSelection ask for just one row, and the selection stays visible
    // when the focus moves to a button. The header cannot be clicked to sort.
    HWND list =
        child(dialog, WC_LISTVIEWW, "",
              WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
              kLvCerificates, {page.left, page.top, page.right, panelTop});
    fillList(list, state.form.rows());
    const std::string defaultCaption = "Usar este certificado como padrão e não perguntar novamente";
    HWND box = child(dialog, L"BUTTON", defaultCaption, WS_TABSTOP | BS_AUTOCHECKBOX, kCheckBox1,
                     {page.left + 16, panelTop + 6, page.left + 16 + 329, panelTop + 6 + 17});
    // Both buttons are placed from the right edge of the page: OK starts 270 pixels before it and
    // Cancel 134, so with a width of 114 there are 22 pixels between them and 20 after Cancel.
    HWND ok = child(dialog, L"BUTTON", "&OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kBtnOK,
                    {page.right - 270, panelTop + 15, page.right - 270 + 114, panelTop + 15 + 26});
    HWND cancel = child(dialog, L"BUTTON", "&Cancelar", WS_TABSTOP | BS_PUSHBUTTON, kBtnCancel,
                        {page.right - 134, panelTop + 15, page.right - 134 + 114, panelTop + 15 + 26});
    HDC screen = GetDC(dialog);
    // Turns 10 points into pixels: at 96 dots per inch 10 * 96 / 72 gives 13 after rounding. The
    // minus sign asks for the height of the characters without the extra space above them.
    state.buttonFont =
        CreateFontW(-MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    ReleaseDC(dialog, screen);
    for (HWND button : {ok, cancel}) {
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(state.buttonFont), TRUE);
    }
    HWND title = child(dialog, L"STATIC", "kestrel32 — transmissão de GNRE", SS_LEFT, 0,
                       {page.left + 16, page.top + 16, page.right - 16, page.top + 36});
    HWND version = child(dialog, L"STATIC", state.form.versionLabel(), SS_LEFT, kLabel3,
                         {page.left + 16, page.top + 44, page.right - 16, page.top + 64});
    state.listPage = {list, box, ok, cancel};
    state.aboutPage = {title, version};
    for (HWND window : state.listPage) {
        // Puts these controls above the tab control, which covers the same area. The zeros are
        // ignored because of the two flags.
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    showPage(state, 0);
    // A hidden window is no use as the focus, so the page is shown first.
    SetFocus(list);
}

// The list's selection as the form's selected row.
void takeSelection(HWND dialog, SelectionDialogForm& form) {
    HWND list = GetDlgItem(dialog, kLvCerificates);
    // Searching from -1 includes row 0. The answer is -1 when no row is selected, and selectRow
    // takes that as no selection.
    form.selectRow(
        static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
}

// The common end for both buttons and for an accepted double click. The selection is handed over
// first, so that FormClose sees the row the user really left selected.
void close(HWND dialog, DialogState& state, ModalResult result) {
    takeSelection(dialog, state.form);
    state.form.FormClose(result);  // its messages come before the dialog goes away
    EndDialog(dialog, result == ModalResult::Ok ? IDOK : IDCANCEL);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer. Messages such as WM_SETFONT arrive earlier
    // and must therefore not touch the state.
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            // Stored before the controls are made, because they can already send notifications to
            // this procedure while they are being created. This call still works with lParam, as
            // its own state variable was read before.
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            createControls(dialog, *reinterpret_cast<DialogState*>(lParam));
            // The controls exist by now, so the hook can find them by their ids.
            if (shownHook != nullptr) {
                shownHook(dialog, shownHookContext);
            }
            return FALSE;  // the focus is set
        case WM_COMMAND:
            if (LOWORD(wParam) == kBtnOK || LOWORD(wParam) == kBtnCancel) {
                close(dialog, *state, LOWORD(wParam) == kBtnOK ? ModalResult::Ok : ModalResult::Cancel);
                return TRUE;
            }
            if (LOWORD(wParam) == kCheckBox1 && HIWORD(wParam) == BN_CLICKED) {
                // The box has already changed itself when the click is reported, so this reads the
                // new value.
                state->form.setDefaultBoxTicked(IsDlgButtonChecked(dialog, kCheckBox1) == BST_CHECKED);
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == kPageControl1 && header->code == TCN_SELCHANGE) {
                showPage(*state, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
            } else if (header->idFrom == kLvCerificates && header->code == NM_DBLCLK) {
                // The form decides from its selected row whether the double click closes the
                // dialog, so it needs the list's current row first. A double click beside the rows
                // can leave none.
                takeSelection(dialog, state->form);
                if (state->form.lvCerificatesDblClick()) {
                    close(dialog, *state, ModalResult::Ok);
                }
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

ModalResult showSelWinCertWindow(SelectionDialogForm& form) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    // The list and tab classes have to be registered before the dialog starts, or their windows
    // could not be created.
    InitCommonControlsEx(&controls);
    DialogState state{form};
    std::vector<WORD> frame = dialogTemplate();
    // Returns only after the dialog has closed, which is why the state and the template can be
    // local variables. The dialog has no owner window.
    INT_PTR result = DialogBoxIndirectParamW(ownModule(), reinterpret_cast<LPCDLGTEMPLATEW>(frame.data()),
                                             nullptr, dialogProcedure, reinterpret_cast<LPARAM>(&state));
    // The buttons that used the font were destroyed with the dialog, so it can go now, also on the
    // way to the exception below.
    if (state.buttonFont != nullptr) {
        DeleteObject(state.buttonFont);
    }
    // -1 means the dialog could not be made; EndDialog is only given IDOK or IDCANCEL here, so it
    // cannot be mistaken for an answer.
    if (result == -1) {
        throw std::runtime_error("Não foi possível mostrar a janela de seleção de certificado (erro " +
                                 std::to_string(GetLastError()) + ").");
    }
    return result == IDOK ? ModalResult::Ok : ModalResult::Cancel;
}

// A null hook switches the call off. The context is passed back unchanged and must stay valid as
// long as a dialog may still start.
void setDialogShownHookForTesting(DialogShownHook hook, void* context) {
    shownHook = hook;
    shownHookContext = context;
}

}  // namespace kestrel::ui
