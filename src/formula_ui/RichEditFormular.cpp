/*
 * Gives the formula box its edit menu, its text colouring and a delayed help tip. A mouse move in
 * the box finds the word under the pointer, looks it up in the function reference and hands the
 * text to the tip, which measures it and starts a timer; the window appears when that timer fires.
 * Moving off a known word or pressing a key takes it down again. Because the tip can lie under the
 * pointer, it passes the clicks and keys it receives on to other windows.
 */
#include "formula_ui/RichEditFormular.h"

#include "formula_ui/FunctionHelp.h"
#include "platform/DC.h"
#include "platform/Desktop.h"
#include "platform/Menu.h"
#include "platform/WindowDC.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr LPCTSTR kTipClass = u"ZTitleTip";
constexpr int kTipFontHeight = 15;
// A two-character Chinese sample measures the line height.
constexpr LPCTSTR kLineSample = u"中文";
// The platform names the left and right non-client button messages only.
constexpr UINT kNcMiddleButtonDown = 0x00A7;

bool IsAsciiAlnum(char16_t ch) {
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

// The quote functions whose argument is part of their name in the reference ("DYNAINFO(7)").
bool TakesItsArgument(CString word) {
    // The word is a by-value copy, so lowering it makes the match blind to case without touching
    // the caller's text.
    word.MakeLower();
    static const char16_t* const kNames[] = {u"finance", u"dynainfo", u"askvol", u"askprice", u"bidvol", u"bidprice"};
    for (const char16_t* name : kNames)
        if (word == CString(name))
            return true;
    return false;
}

} // namespace

// ---- CAutoRichEditCtrl ----

void CAutoRichEditCtrl::SetSelColor(COLORREF clr) {
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    GetSelectionCharFormat(cf);
    // With the automatic colour flag still set, the control would ignore crTextColor.
    cf.dwEffects &= ~CFE_AUTOCOLOR;
    cf.crTextColor = clr;
    // Set after the query, which fills in a mask of its own; with the colour bit alone, font, size
    // and bold stay as they are.
    cf.dwMask = CFM_COLOR;
    SetSelectionCharFormat(cf);
}

void CAutoRichEditCtrl::ApplyColorRuns(const std::vector<FormulaColorRun>& runs) {
    SendMessage(WM_SETREDRAW, FALSE, 0);
    // Colouring works through the selection, so the user's own is saved here and put back after
    // the last run.
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    for (const FormulaColorRun& run : runs) {
        SetSel(run.nStart, run.nEnd);
        SetSelColor(run.clr);
    }
    SetSel(selStart, selEnd);
    SendMessage(WM_SETREDRAW, TRUE, 0);
    Invalidate(TRUE);
    UpdateWindow();
}

BOOL CAutoRichEditCtrl::CanPasteText() {
    return !GetClipboardText().IsEmpty();
}

BOOL CAutoRichEditCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Menu choices arrive with a zero notification code and no control handle; everything else
    // goes to the base class.
    if (HIWORD(wParam) == 0 && lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_FORMULA_EDIT_CLEAR:
            Clear();
            return TRUE;
        case ID_FORMULA_EDIT_COPY:
            Copy();
            return TRUE;
        case ID_FORMULA_EDIT_CUT:
            Cut();
            return TRUE;
        case ID_FORMULA_EDIT_PASTE:
            // With no text on the clipboard the command is used up without effect.
            if (CanPasteText())
                Paste();
            return TRUE;
        case ID_FORMULA_EDIT_SELECT_ALL:
            SetSel(0, -1);
            return TRUE;
        case ID_FORMULA_EDIT_UNDO:
            Undo();
            return TRUE;
        default:
            break;
        }
    }
    return CRichEditCtrl::OnCommand(wParam, lParam);
}

void CAutoRichEditCtrl::ShowEditMenu(CPoint ptScreen) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_COPY_PASTE))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    long start = 0, end = 0;
    GetSel(start, end);
    // Equal ends mean a bare caret, which leaves cut, copy and delete nothing to act on.
    const UINT selection = end > start ? MF_ENABLED : MF_GRAYED;
    popup->EnableMenuItem(ID_FORMULA_EDIT_UNDO, MF_BYCOMMAND | (CanUndo() ? MF_ENABLED : MF_GRAYED));
    popup->EnableMenuItem(ID_FORMULA_EDIT_CUT, MF_BYCOMMAND | selection);
    popup->EnableMenuItem(ID_FORMULA_EDIT_COPY, MF_BYCOMMAND | selection);
    popup->EnableMenuItem(ID_FORMULA_EDIT_CLEAR, MF_BYCOMMAND | selection);
    popup->EnableMenuItem(ID_FORMULA_EDIT_PASTE, MF_BYCOMMAND | (CanPasteText() ? MF_ENABLED : MF_GRAYED));
    // The box owns the menu, so the choice comes back to it as a command for OnCommand.
    popup->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
}

void CAutoRichEditCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowEditMenu(screen);
    CRichEditCtrl::OnRButtonUp(nFlags, point);
}

// ---- CTaiTestTipWin ----

CTaiTestTipWin::CTaiTestTipWin() {
    WNDCLASS wc{};
    // The window class is shared: the first tip registers it and later ones find it.
    if (!GetClassInfo(nullptr, kTipClass, &wc)) {
        wc.style = CS_SAVEBITS;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_INFOBK + 1));
        wc.lpszClassName = kTipClass;
        RegisterClass(&wc);
    }
    CreateSongFont(m_font, kTipFontHeight, FW_NORMAL);
}

BOOL CTaiTestTipWin::Create(CWnd* pParent) {
    m_pParent = pParent;
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTipClass, nullptr, WS_POPUP | WS_BORDER, CRect(0, 0, 0, 0),
                    pParent, 0);
}

void CTaiTestTipWin::ShowTip(const CString& strText, int x, int y) {
    if (!m_hWnd || !CWnd::GetFocus())
        return;
    CPoint pt(x, y);
    if (m_pParent)
        m_pParent->ClientToScreen(&pt);
    m_lines.clear();
    // A line counts only when a newline ends it: "A\nB\n" gives A and B, but "A\nB" gives A alone,
    // so callers must finish the text with a newline.
    int from = 0;
    for (int at = strText.Find(u'\n'); at >= 0; at = strText.Find(u'\n', from)) {
        m_lines.push_back(strText.Mid(from, at - from));
        from = at + 1;
    }
    Measure();
    m_x = pt.x;
    m_y = pt.y;
    // Setting a running timer again under the same id restarts it, so each further move over a
    // known word puts the tip off by the full delay.
    SetTimer(kShowTimer, kShowDelay);
}

// With a sample 15 pixels high, two lines give 2 * 17 + 5 = 39 in height; the 5 covers the
// window's border and the 2-pixel inset at which OnPaint draws.
void CTaiTestTipWin::Measure() {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    m_nLineHeight = dc.GetTextExtent(kLineSample, 2).cy + 2;
    int widest = 0;
    for (const CString& line : m_lines)
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(line, line.GetLength()).cx));
    dc.SelectObject(old);
    m_nHeight = m_nLineHeight * static_cast<int>(m_lines.size()) + 5;
    m_nWidth = widest + 5;
}

void CTaiTestTipWin::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kShowTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // Timers repeat until killed; this makes it fire once per ShowTip.
    KillTimer(kShowTimer);
    SetWindowPos(&wndTopMost, m_x + kOffset, m_y + kOffset, m_nWidth, m_nHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void CTaiTestTipWin::Hide() {
    if (!m_hWnd)
        return;
    // Also cancels a tip that is still waiting for its delay and has not appeared yet.
    KillTimer(kShowTimer);
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    ShowWindow(SW_HIDE);
}

void CTaiTestTipWin::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, kBackground);
    CFont* old = dc.SelectObject(&m_font);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        dc.TextOut(2, static_cast<int>(i) * m_nLineHeight + 2, m_lines[i]);
    dc.SelectObject(old);
}

BOOL CTaiTestTipWin::FilterMessage(MSG* pMsg) {
    if (!m_hWnd || !IsWindowVisible())
        return FALSE;
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
        Hide(); // the key goes on to the box
        return FALSE;
    }
    return FALSE;
}

// Handles messages aimed at the tip itself, while FilterMessage sees those aimed at the box. TRUE
// means the message is used up here, after being posted on where it has a target.
BOOL CTaiTestTipWin::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd != m_hWnd || !IsWindowVisible())
        return CWnd::PreTranslateMessage(pMsg);
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        if (m_pParent)
            m_pParent->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        // The click belongs to the window beneath the tip.
        CPoint pt(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        ClientToScreen(&pt);
        // The tip must be hidden before the lookup, or WindowFromPoint would find the tip instead
        // of what lies beneath.
        Hide();
        CWnd* target = CWnd::WindowFromPoint(pt);
        if (!target || target == this)
            target = m_pParent;
        if (!target)
            return TRUE;
        // The answer decides the form of the posted message: the client area takes client
        // coordinates, while a caption or border takes the non-client message with the hit code in
        // wParam and screen coordinates.
        const LRESULT hit = target->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (hit == HTCLIENT) {
            target->ScreenToClient(&pt);
            target->PostMessage(pMsg->message, pMsg->wParam, MAKELPARAM(pt.x, pt.y));
        } else {
            const UINT ncMessage = pMsg->message == WM_LBUTTONDOWN   ? WM_NCLBUTTONDOWN
                                   : pMsg->message == WM_RBUTTONDOWN ? WM_NCRBUTTONDOWN
                                                                     : kNcMiddleButtonDown;
            target->PostMessage(ncMessage, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y));
        }
        return TRUE;
    }
    case WM_MOUSEMOVE:
        return FALSE;
    default:
        // Once no window of the program has the focus, the next such message to the visible tip
        // hides it.
        if (!CWnd::GetFocus()) {
            Hide();
            return TRUE;
        }
        return FALSE;
    }
}

// ---- CRichEditFormular ----

int CRichEditFormular::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CAutoRichEditCtrl::OnCreate(lpCreateStruct);
    if (result != -1 && !m_tip.m_hWnd)
        m_tip.Create(this);
    return result;
}

BOOL CRichEditFormular::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd && m_tip.FilterMessage(pMsg))
        return TRUE;
    return CAutoRichEditCtrl::PreTranslateMessage(pMsg);
}

// In "MA(C,5)" position 1 gives "MA"; position 2, the bracket, gives an empty string because the
// end falls before the start. Positions outside the text also give an empty string.
CString CRichEditFormular::GetWordAt(int nPos) const {
    const CString text = GetTextRange(0, -1);
    const int len = text.GetLength();
    if (nPos < 0 || nPos >= len)
        return CString();
    int start = nPos;
    for (int i = nPos; i >= 0; --i) {
        const char16_t ch = text[i];
        if (ch >= 0x80) {
            start = i;
            break;
        }
        if (!IsAsciiAlnum(ch))
            break;
        start = i;
    }
    int end = len - 1;
    for (int i = nPos; i < len; ++i) {
        const char16_t ch = text[i];
        if (ch >= 0x80) {
            end = i;
            break;
        }
        if (IsAsciiAlnum(ch))
            continue;
        end = i - 1;
        // In "DYNAINFO(7)" the run ends at index 7 and the closing bracket moves the end to 10;
        // without a closing bracket the rest of the text is taken.
        if (end >= start && TakesItsArgument(text.Mid(start, end - start + 1))) {
            const int close = text.Find(u')', i);
            end = close >= 0 ? close : len - 1;
        }
        break;
    }
    if (end < start)
        return CString();
    CString word = text.Mid(start, end - start + 1);
    word.Remove(u' ');
    return word;
}

void CRichEditFormular::OnMouseMove(UINT nFlags, CPoint point) {
    CAutoRichEditCtrl::OnMouseMove(nFlags, point);
    // A box that has no tip window yet gets one here; this move only creates it, and a later one
    // can show a tip.
    if (!m_tip.m_hWnd) {
        m_tip.Create(this);
        return;
    }
    // A position at or past the end of the text gives an empty word, which hides the tip like an
    // unknown one.
    const int pos = static_cast<int>(LOWORD(CharFromPos(point)));
    CString word = pos < GetTextLength() ? GetWordAt(pos) : CString();
    word.TrimRight();
    word.MakeUpper();
    const int row = word.IsEmpty() ? -1 : FindFunctionHelpRow(word);
    if (row < 0) {
        m_tip.Hide();
        return;
    }
    const CString& text = FunctionHelpTable[row].text;
    // Three dashes part the signature from the description, and the 3 below skips them; without
    // them the word itself becomes the first line and the whole text the second.
    const int separator = text.Find(u"---");
    const CString first = separator >= 0 ? text.Left(separator) : word;
    const CString second = separator >= 0 ? text.Mid(separator + 3) : text;
    m_tip.ShowTip(first + u"\n" + second + u"\n", point.x, point.y);
}
