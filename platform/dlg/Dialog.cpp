// Dialogs from templates: creation, dialog units, modal loops, keys, items and the data exchange.

#include <QEventLoop>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "platform/PlatformLog.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/wnd/WndInternal.h"

namespace {

// Letters whose average width gives the horizontal base unit, as Windows measures it.
const char16_t kAverageLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Shown as far as the dialog goes: the window and every window between it and the dialog carry WS_VISIBLE (the
// dialog itself may still be hidden while it is being made).
bool ShownInside(const CWnd* w, const CWnd* dialog) {
    for (const CWnd* p = w; p && p != dialog; p = p->GetParent())
        if (!(p->GetStyle() & WS_VISIBLE))
            return false;
    return true;
}

// The dialog's tab stops under parent, in the children's order, entering the windows that hold controls of their own
// (WS_EX_CONTROLPARENT: a page dialog hosted inside the dialog) as the desktop's dialog manager does; hidden and
// disabled windows, and everything inside them, are passed over.
void CollectTabStops(const CWnd* parent, const CWnd* dialog, std::vector<CWnd*>& out) {
    for (CWnd* w = parent->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
        if (!(w->GetStyle() & WS_CHILD) || !ShownInside(w, dialog) || !w->IsWindowEnabled())
            continue;
        if (w->GetExStyle() & WS_EX_CONTROLPARENT)
            CollectTabStops(w, dialog, out);
        else if (w->GetStyle() & WS_TABSTOP)
            out.push_back(w);
    }
}

bool IsPushButton(CWnd* w) {
    if (!dynamic_cast<CButton*>(w)) return false;
    const DWORD type = w->GetStyle() & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

} // namespace

struct CDialog::Loop {
    QEventLoop loop;
};

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_pLoop) m_pLoop->loop.exit();
    if (m_hWnd) DestroyWindow();
}

void CDialog::ComputeBaseUnits() {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&m_font);
    const CSize ext = dc.GetTextExtent(kAverageLetters, 52);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    m_baseUnits.cx = std::max<LONG>(1, (ext.cx / 26 + 1) / 2);
    m_baseUnits.cy = std::max<LONG>(1, tm.tmHeight);
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
    if (!lpRect) return;
    auto mx = [&](LONG v) { return static_cast<LONG>(std::lround(static_cast<double>(v) * m_baseUnits.cx / 4.0)); };
    auto my = [&](LONG v) { return static_cast<LONG>(std::lround(static_cast<double>(v) * m_baseUnits.cy / 8.0)); };
    lpRect->left = mx(lpRect->left);
    lpRect->right = mx(lpRect->right);
    lpRect->top = my(lpRect->top);
    lpRect->bottom = my(lpRect->bottom);
}

BOOL CDialog::CreateFromTemplate(CWnd* pParent, bool modal) {
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    if (!t) return FALSE;
    m_font.DeleteObject();
    m_font.CreatePointFont(t->pointSize * 10, t->fontFace);
    ComputeBaseUnits();
    m_items.clear();
    m_bEnded = FALSE;
    m_nResult = 0;

    DWORD style = t->style & ~WS_VISIBLE;
    RECT rc{t->x, t->y, t->x + t->cx, t->y + t->cy};
    MapDialogRect(&rc);
    if (!(style & WS_CHILD)) {
        // A pop-up's position is relative to its owner's client area.
        POINT origin{0, 0};
        if (pParent) pParent->ClientToScreen(&origin);
        rc.left += origin.x;
        rc.right += origin.x;
        rc.top += origin.y;
        rc.bottom += origin.y;
    }
    // A dialog made as a control of another dialog hands its controls to that dialog's Tab walk.
    const DWORD exStyle = (style & DS_CONTROL) && (style & WS_CHILD) ? t->exStyle | WS_EX_CONTROLPARENT : t->exStyle;
    if (!CreateEx(exStyle, u"#32770", t->caption, style, rc, pParent, 0)) return FALSE;
    SetFont(&m_font, FALSE);

    for (int i = 0; i < t->itemCount; ++i) {
        const DialogItemTemplate& item = t->items[i];
        RECT irc{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(&irc);
        std::unique_ptr<CControlWnd> ctl = CreateControlForClass(CString(item.className));
        if (!ctl) {
            PlatformLog("dialog %u: control %d has an unknown class", m_nIDTemplate, item.id);
            continue;
        }
        if (!ctl->CreateControl(item.style, irc, this, static_cast<UINT>(item.id), item.text, item.exStyle)) {
            PlatformLog("dialog %u: control %d could not be created", m_nIDTemplate, item.id);
            continue;
        }
        ctl->SetFont(&m_font, FALSE);
        m_items.push_back(std::move(ctl));
    }
    if (modal || (t->style & DS_CENTER)) CenterWindow(pParent);
    HWND self = m_hWnd;
    std::vector<CWnd*> tabs = TabStops();
    const LRESULT setDefaultFocus =
        SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(tabs.empty() ? nullptr : tabs.front()->m_hWnd), 0);
    if (!IsWindow(self)) return FALSE;
    // The first tab stop takes the focus (and an edit its whole text) when the dialog opens: at once for a dialog
    // that shows now (modal, or made visible); one made hidden gives it at its showing, when it is made active (see
    // wndparts::Activate), never taking the keys from the window in use meanwhile.
    if (setDefaultFocus && !m_bEnded && (modal || (t->style & WS_VISIBLE))) {
        tabs = TabStops();
        if (!tabs.empty()) tabs.front()->SetFocus();
    }
    if ((t->style & WS_VISIBLE) && !modal && !m_bEnded) ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::CreateIndirect(const CString& caption, int cxPixels, int cyPixels, CWnd* pParent, bool modal) {
    m_font.DeleteObject();
    m_font.CreatePointFont(90, u"MS Shell Dlg");
    ComputeBaseUnits();
    m_items.clear();
    m_bEnded = FALSE;
    m_nResult = 0;
    if (!CreateEx(WS_EX_DLGMODALFRAME, u"#32770", caption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                  RECT{0, 0, cxPixels, cyPixels}, pParent, 0))
        return FALSE;
    SetFont(&m_font, FALSE);
    if (modal) CenterWindow(pParent);
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    if (m_hWnd) return FALSE;
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(pParentWnd, false);
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : CWnd::GetActiveWindow();
    if (!owner) owner = AfxGetMainWnd();
    if (owner && !IsWindow(owner->m_hWnd)) owner = nullptr;
    if (owner) owner = owner->GetTopLevelParent();
    if (!CreateFromTemplate(owner, true)) {
        if (m_hWnd) DestroyWindow();
        return -1;
    }
    return RunModal();
}

INT_PTR CDialog::RunModal() {
    CWnd* owner = GetOwner();
    HWND hOwner = owner ? owner->m_hWnd : nullptr;
    const HWND hActiveBefore = ::GetActiveWindow(); // where the trader was: it gets the keys back at the end
    if (!m_bEnded) {
        // A box takes the keys whatever pop-up menu was open when it came (one opened from a menu bar's title
        // while the message that brings the box waited): the menu closes and chooses nothing. A press under it (a
        // button held, a drag) ends, and its release is no click.
        EndMenu();
        wndimpl::CancelModes();
        const std::vector<HWND> disabled = wndimpl::DisableForModalBox(this);
        ShowWindow(SW_SHOW);
        wndimpl::RaiseModalBox(this);
        SetActiveWindow();
        Loop loop;
        m_pLoop = &loop;
        m_bInModalLoop = TRUE;
        loop.loop.exec();
        wndimpl::EndModalBox(this);
        m_bInModalLoop = FALSE;
        m_pLoop = nullptr;
        wndimpl::EnableAfterModalBox(disabled);
    }
    const int result = m_nResult;
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    wndimpl::ActivateAfterModal(hOwner, hActiveBefore);
    return result;
}

void CDialog::EndDialog(int nResult) {
    m_nResult = nResult;
    m_bEnded = TRUE;
    if (m_pLoop)
        m_pLoop->loop.exit(); // returns once the loops running inside this one have ended
    else if (m_hWnd && !m_bInModalLoop)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    if (dx.m_bFailed) {
        if (CWnd* w = CWnd::FromHandle(dx.m_hWndLastControl)) {
            w->SetFocus();
            if (auto* e = dynamic_cast<CEdit*>(w)) e->SetSel(0, -1);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        // A disabled button does not act, even when its command comes from a key.
        if (CWnd* b = GetDlgItem(static_cast<int>(id)); b && !b->IsWindowEnabled() && lParam == 0 && id == IDOK)
            return TRUE;
        if (id == IDOK)
            OnOK();
        else
            OnCancel();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct || lpDrawItemStruct->CtlType == ODT_MENU) return;
    if (auto* c = dynamic_cast<CControlWnd*>(CWnd::FromHandle(lpDrawItemStruct->hwndItem))) c->DrawItem(lpDrawItemStruct);
}

void CDialog::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (!lpMeasureItemStruct || lpMeasureItemStruct->CtlType == ODT_MENU) return;
    if (auto* c = dynamic_cast<CControlWnd*>(GetDlgItem(nIDCtl))) c->MeasureItem(lpMeasureItemStruct);
}

HBRUSH CDialog::OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }

BOOL CDialog::OnEraseBkgnd(CDC* pDC) {
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(pDC ? pDC->GetSafeHdc() : nullptr), reinterpret_cast<LPARAM>(m_hWnd)));
    if (!brush || !pDC) return CWnd::OnEraseBkgnd(pDC);
    RECT rc{};
    GetClientRect(&rc);
    pDC->FillRect(&rc, CBrush::FromHandle(brush));
    return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_NEXTDLGCTL:
        if (LOWORD(lParam))
            GotoDlgCtrl(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        else if (wParam)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return 0;
    case WM_ACTIVATE: {
        // Which control takes the focus is decided once the activation is told (wndparts::Activate). At the dialog's
        // opening, the edit the program gave the focus while the dialog was hidden shows its whole text selected, as
        // one given the focus does; made active again, the dialog's edit keeps its caret and selection; a click into
        // one of its controls gives that control the focus as the click goes on, with the caret where it lands.
        HWND self = m_hWnd;
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (!IsWindow(self) || LOWORD(wParam) == WA_INACTIVE || !wndimpl::ActivationOpens(this))
            return result;
        CWnd* clicked = LOWORD(wParam) == WA_CLICKACTIVE ? wndimpl::ClickFocusTarget() : nullptr;
        if (!(clicked && IsChild(clicked))) SelectFocusedEdit();
        return result;
    }
    case WM_DRAWITEM:
        OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                    CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                                                    message - WM_CTLCOLORMSGBOX));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

std::vector<CWnd*> CDialog::TabStops() const {
    std::vector<CWnd*> out;
    CollectTabStops(this, this, out);
    return out;
}

CWnd* CDialog::DefaultButton() const {
    if (m_nDefID)
        if (CWnd* chosen = GetDlgItem(static_cast<int>(m_nDefID))) return chosen;
    for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
        if (dynamic_cast<CButton*>(w) && (w->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return w;
    return GetDlgItem(IDOK);
}

DWORD CDialog::GetDefID() const {
    CWnd* b = DefaultButton();
    return b ? static_cast<DWORD>(b->GetDlgCtrlID()) : static_cast<DWORD>(IDOK);
}

void CDialog::SetDefID(UINT nID) {
    // Kept by id too: Enter presses it even when it is not a push button of ours (a skinned button).
    m_nDefID = nID;
    for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
        if (auto* b = dynamic_cast<CButton*>(w)) {
            const DWORD type = b->GetStyle() & BS_TYPEMASK;
            if (static_cast<UINT>(b->GetDlgCtrlID()) == nID && type == BS_PUSHBUTTON)
                b->SetButtonStyle(BS_DEFPUSHBUTTON);
            else if (static_cast<UINT>(b->GetDlgCtrlID()) != nID && type == BS_DEFPUSHBUTTON)
                b->SetButtonStyle(BS_PUSHBUTTON);
        }
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl) return;
    pWndCtrl->SetFocus();
    // Also when the edit held the focus already (its WM_SETFOCUS then did not come).
    if (auto* e = dynamic_cast<CEdit*>(pWndCtrl); e && CWnd::GetFocus() == e) e->SetSel(0, -1);
}

// The tab stop holding the focus: the focused window or the tab stop that contains it (a combo box's edit part).
static std::vector<CWnd*>::iterator FocusedTabStop(std::vector<CWnd*>& tabs) {
    for (CWnd* focus = CWnd::GetFocus(); focus; focus = (focus->GetStyle() & WS_CHILD) ? focus->GetParent() : nullptr) {
        auto it = std::find(tabs.begin(), tabs.end(), focus);
        if (it != tabs.end()) return it;
    }
    return tabs.end();
}

void CDialog::NextDlgCtrl() {
    std::vector<CWnd*> tabs = TabStops();
    if (tabs.empty()) return;
    auto it = FocusedTabStop(tabs);
    GotoDlgCtrl(it == tabs.end() || it + 1 == tabs.end() ? tabs.front() : *(it + 1));
}

void CDialog::PrevDlgCtrl() {
    std::vector<CWnd*> tabs = TabStops();
    if (tabs.empty()) return;
    auto it = FocusedTabStop(tabs);
    GotoDlgCtrl(it == tabs.end() || it == tabs.begin() ? tabs.back() : *(it - 1));
}

void CDialog::SelectFocusedEdit() {
    CWnd* focus = CWnd::GetFocus();
    auto* edit = dynamic_cast<CEdit*>(focus);
    if (edit && IsChild(edit) && edit->SelectsAllOnFocus()) edit->SetSel(0, -1);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg || pMsg->message != WM_KEYDOWN || !m_hWnd) return CWnd::PreTranslateMessage(pMsg);
    CWnd* target = CWnd::FromHandle(pMsg->hwnd);
    if (!target || (target != this && !IsChild(target))) return CWnd::PreTranslateMessage(pMsg);
    // A child dialog (a page inside a dialog) leaves the keys to the dialog that holds it.
    if (GetStyle() & WS_CHILD) return FALSE;
    const BOOL shift = GetKeyState(VK_SHIFT) < 0;
    const WPARAM key = pMsg->wParam;
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) {
        // A control that wants the key (an in-place editor answers DLGC_WANTALLKEYS) keeps it.
        const UINT code = static_cast<UINT>(target->SendMessage(WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(pMsg)));
        if ((code & DLGC_WANTALLKEYS) || (key == VK_TAB && (code & DLGC_WANTTAB))) return FALSE;
    }
    switch (key) {
    case VK_RETURN: {
        if (auto* e = dynamic_cast<CEdit*>(target); e && (e->GetStyle() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            return FALSE;
        if (dynamic_cast<CRichEditCtrl*>(target) && (target->GetStyle() & ES_WANTRETURN)) return FALSE;
        CWnd* button = IsPushButton(target) ? target : DefaultButton();
        if (button && !button->IsWindowEnabled()) return TRUE;
        const UINT id = button ? static_cast<UINT>(button->GetDlgCtrlID()) : static_cast<UINT>(IDOK);
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
        return TRUE;
    }
    case VK_ESCAPE: {
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled()) return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
        return TRUE;
    }
    case VK_TAB:
        if (GetKeyState(VK_CONTROL) < 0) return FALSE;
        if (shift)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return TRUE;
    default:
        return CWnd::PreTranslateMessage(pMsg);
    }
}

// ---- items ----

void CDialog::SetDlgItemText(int nID, LPCTSTR lpszString) {
    if (CWnd* w = GetDlgItem(nID)) w->SetWindowText(lpszString);
}

int CDialog::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID)) w->GetWindowText(rString);
    return rString.GetLength();
}

int CDialog::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    CWnd* w = GetDlgItem(nID);
    if (!w) {
        if (lpStr && nMaxCount > 0) lpStr[0] = 0;
        return 0;
    }
    return w->GetWindowText(lpStr, nMaxCount);
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString s;
    if (bSigned)
        s.Format(u"%d", static_cast<int>(nValue));
    else
        s.Format(u"%u", nValue);
    SetDlgItemText(nID, s);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    CString s;
    GetDlgItemText(nID, s);
    const std::string text = CStringToUtf8(s.Trim());
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    const bool ok = !text.empty() && end && *end == 0 && errno == 0 && (bSigned ? (v >= INT32_MIN && v <= INT32_MAX)
                                                                                : (v >= 0 && v <= UINT32_MAX));
    if (lpTrans) *lpTrans = ok;
    return ok ? static_cast<UINT>(v) : 0;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton))) b->SetCheck(static_cast<int>(nCheck));
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton));
    return b ? static_cast<UINT>(b->GetCheck()) : 0;
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT CDialog::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = GetDlgItem(nID);
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}

// ---- data exchange ----

namespace {

DataCheckMessageHook g_dataCheckHook = nullptr;

// Tells the trader what the field was refused for (through the program's hook, else in English in the layer's own
// box) and fails the exchange.
void Refuse(CDataExchange* pDX, DataCheck check, int low = 0, int high = 0) {
    if (pDX->m_bFailed)
        return; // told once, about the first field refused
    if (g_dataCheckHook) {
        g_dataCheckHook(check, low, high, pDX->m_pDlgWnd);
    } else {
        CString text;
        switch (check) {
        case DataCheck::kInteger:
            text = u"Please enter an integer.";
            break;
        case DataCheck::kPositiveInteger:
            text = u"Please enter a positive integer.";
            break;
        case DataCheck::kNumber:
            text = u"Please enter a number.";
            break;
        case DataCheck::kMaxChars:
            text.Format(u"Enter no more than %d characters.", low);
            break;
        case DataCheck::kIntegerRange:
            text.Format(u"Enter an integer between %d and %d.", low, high);
            break;
        }
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
    pDX->Fail();
}

} // namespace

void SetDataCheckMessageHook(DataCheckMessageHook hook) {
    g_dataCheckHook = hook;
}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    // The exchange stops at the first field refused: that one keeps the focus, and the fields after it are left alone.
    if (m_bFailed)
        return nullptr;
    CWnd* w = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    m_hWndLastControl = w ? w->m_hWnd : nullptr;
    if (!w) PlatformLog("data exchange: no control %d", nIDC);
    return m_hWndLastControl;
}

void CDataExchange::Fail() { m_bFailed = TRUE; }

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    CWnd* w = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
    if (!w) return;
    if (pDX->m_bSaveAndValidate)
        w->GetWindowText(value);
    else
        w->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    CWnd* w = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
    if (!w) return;
    if (pDX->m_bSaveAndValidate) {
        CString s;
        w->GetWindowText(s);
        const std::string text = CStringToUtf8(s.Trim());
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) {
            Refuse(pDX, DataCheck::kInteger);
            return;
        }
        value = static_cast<int>(v);
    } else {
        CString s;
        s.Format(u"%d", value);
        w->SetWindowText(s);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    int v = static_cast<int>(value);
    DDX_Text(pDX, nIDC, v);
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed) {
        if (v < 0) {
            Refuse(pDX, DataCheck::kPositiveInteger);
            return;
        }
        value = static_cast<UINT>(v);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    CWnd* w = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
    if (!w) return;
    if (pDX->m_bSaveAndValidate) {
        CString s;
        w->GetWindowText(s);
        const std::string text = CStringToUtf8(s.Trim());
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end); // '.' as the decimal point: numbers are never localised
        if (text.empty() || *end) {
            Refuse(pDX, DataCheck::kNumber);
            return;
        }
        value = v;
    } else {
        CString s;
        s.Format(u"%g", value);
        w->SetWindowText(s);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    auto* b = dynamic_cast<CButton*>(CWnd::FromHandle(pDX->PrepareCtrl(nIDC)));
    if (!b) return;
    if (pDX->m_bSaveAndValidate)
        value = b->GetCheck();
    else
        b->SetCheck(value);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    CWnd* first = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
    if (!first) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (CWnd* w = first; w; w = w->GetWindow(GW_HWNDNEXT)) {
        if (w != first && (w->GetStyle() & WS_GROUP)) break;
        auto* b = dynamic_cast<CButton*>(w);
        if (!b) continue;
        const DWORD type = b->GetStyle() & BS_TYPEMASK;
        if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON) continue;
        if (pDX->m_bSaveAndValidate) {
            if (b->GetCheck() == BST_CHECKED) value = index;
        } else {
            b->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    auto* c = dynamic_cast<CComboBox*>(CWnd::FromHandle(pDX->PrepareCtrl(nIDC)));
    if (!c) return;
    if (pDX->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    auto* c = dynamic_cast<CComboBox*>(CWnd::FromHandle(pDX->PrepareCtrl(nIDC)));
    if (!c) return;
    if (pDX->m_bSaveAndValidate) {
        c->GetWindowText(value);
    } else if (c->SelectString(-1, value) == CB_ERR) {
        c->SetWindowText(value);
    }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    auto* l = dynamic_cast<CListBox*>(CWnd::FromHandle(pDX->PrepareCtrl(nIDC)));
    if (!l) return;
    if (pDX->m_bSaveAndValidate)
        index = l->GetCurSel();
    else
        l->SetCurSel(index);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CControlWnd& rControl) {
    if (rControl.m_hWnd) return;
    if (!pDX->PrepareCtrl(nIDC)) return;
    if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) pDX->Fail();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        Refuse(pDX, DataCheck::kMaxChars, nChars);
    } else if (!pDX->m_bSaveAndValidate) {
        if (auto* e = dynamic_cast<CEdit*>(CWnd::FromHandle(pDX->m_hWndLastControl))) e->SetLimitText(static_cast<UINT>(nChars));
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        Refuse(pDX, DataCheck::kIntegerRange, minVal, maxVal);
}
