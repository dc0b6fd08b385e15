/*
 * Runs a combo box that filters what is typed and can paint itself in its own colours. Edit and
 * selection notices come back to the box through OnChildNotify. In numeric mode OnEditChange
 * checks the whole text and either stores it in m_strLastValid and reports it, or writes the last
 * valid text back. Reports go to the parent as a posted message or to the handler as a direct
 * call. With custom colours, the edit and list parts get theirs through WindowProc, while OnPaint
 * draws the frame and the arrow.
 */
#include "ui/skin/TradeCombobox.h"

#include "platform/Locale.h"
#include "platform/WindowDC.h"
#include "tradectrl/TypedNumber.h"

namespace {

constexpr char16_t kBackspace = 8;
constexpr COLORREF kMaskColor = RGB(255, 0, 255);

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

CTradeCombobox::CTradeCombobox() {
    m_brBackground.CreateSolidBrush(m_clrBackground);
    m_brFrame.CreateSolidBrush(m_clrFrame);
    m_ImageList.Create(52, 18, ILC_COLOR24 | ILC_MASK, 0, 4);
    CBitmap bitmap;
    // Magenta pixels become the transparent part of the images; when the bitmap does not load, the
    // list stays empty.
    if (bitmap.LoadBitmap(kImageListBitmap))
        m_ImageList.Add(&bitmap, kMaskColor);
}

CTradeCombobox::~CTradeCombobox() = default;

void CTradeCombobox::SetColors(COLORREF clrBackground, COLORREF clrText, COLORREF clrFrame, COLORREF clrFourth) {
    m_clrBackground = clrBackground;
    m_clrText = clrText;
    // A CBrush holds one brush at a time, so the old one is deleted before the new colour is set.
    m_brBackground.DeleteObject();
    m_brBackground.CreateSolidBrush(clrBackground);
    m_clrFrame = clrFrame;
    m_clrFourth = clrFourth;
    m_brFrame.DeleteObject();
    m_brFrame.CreateSolidBrush(clrFrame);
    RefreshChildColors();
    if (GetSafeHwnd())
        SendMessage(WM_PAINT); // the box's own frame and button ask for the colours when it is drawn
}

// The edit part asks the box for its colours when it is drawn: have it ask again now.
void CTradeCombobox::RefreshChildColors() {
    if (!GetSafeHwnd())
        return;
    if (CWnd* edit = GetDlgItem(static_cast<int>(kEditId)))
        edit->SendMessage(WM_PAINT); // its field lives inside the box, so it is never drawn on its own
}

BOOL CTradeCombobox::IsCharAdmitted(char16_t ch) const {
    // In this mode the style bit 0x2000 admits every character.
    if (m_bAlphanumeric)
        return (GetStyle() & kStyleBit2000) || IsDigit(ch) || IsAsciiLetter(ch) || ch == kBackspace;
    // Outside alphanumeric mode the style bit 0x2000 changes nothing: the mode's own rule holds.
    if (!m_bNumeric)
        return TRUE;
    if (ch == kBackspace || IsDigit(ch))
        return TRUE;
    // The dot is refused here only when dots are allowed but no decimals are; with dots not
    // allowed at all, OnEditChange turns the text down.
    if (ch == u'.')
        return !(m_bAllowDot && m_nDecimals == 0);
    return FALSE;
}

BOOL CTradeCombobox::IsTextAdmitted(const CString& strText) const {
    // Backspace passes as a typed key but is refused as part of a text.
    for (int i = 0; i < strText.GetLength(); ++i)
        if (strText[i] == kBackspace || !IsCharAdmitted(strText[i]))
            return FALSE;
    return TRUE;
}

LRESULT CTradeCombobox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Swallowing the press keeps the mouse from reaching the base combo box.
        if (!m_bAcceptMouse)
            return 0;
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        if (!m_bCustomColors)
            return result;
        if (CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            pDC->SetTextColor(m_clrText);
            pDC->SetBkColor(m_clrBackground);
        }
        // The system paints with this brush after the call returns, so it has to be a member and
        // not a local.
        return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_brBackground));
    }
    default:
        break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CTradeCombobox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Only notices this box sent itself are handled here; the high word of wParam tells which one.
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == m_hWnd) {
        switch (HIWORD(wParam)) {
        case CBN_EDITCHANGE:
            OnEditChange();
            if (pResult)
                *pResult = 0;
            return TRUE; // the parent never sees the edit change
        case CBN_SELCHANGE:
            if (pResult)
                *pResult = 0;
            // TRUE only with a handler; otherwise the parent gets the selection change as well.
            return OnSelChange();
        default:
            break;
        }
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CTradeCombobox::ReportChange() {
    // The message wins over the handler here, while OnSelChange asks the handler first.
    if (m_nNotifyMessage) {
        if (CWnd* parent = GetParent())
            parent->PostMessage(m_nNotifyMessage, 0, 0);
    } else if (m_pHandler) {
        m_pHandler->OnComboChange(GetDlgCtrlID());
    }
}

void CTradeCombobox::WriteText(const CString& strText) {
    // Marks an edit change that arrives during SetWindowText as the box's own, so numeric mode
    // neither checks nor reports it.
    m_bSettingText = 1;
    SetWindowText(strText);
    m_bSettingText = 0;
}

void CTradeCombobox::PutBack() {
    WriteText(m_strLastValid);
}

void CTradeCombobox::RejectAndDrop() {
    PutBack();
    EnableWindow(FALSE);
    EnableWindow(TRUE);
}

// The whole text is checked on every change (a paste or an edit in the middle counts as much as the last
// character typed).
void CTradeCombobox::OnEditChange() {
    // Without numeric mode every change is reported unchecked and m_strLastValid is left alone.
    if (!m_bNumeric) {
        ReportChange();
        return;
    }
    if (m_bSettingText) {
        SetFocus();
        return;
    }
    CString text;
    GetWindowText(text);
    if (!IsTextAdmitted(text)) {
        RejectAndDrop();
        return;
    }
    if (text.Left(2) == u"00") {
        RejectAndDrop();
        return;
    }
    const int dot = text.Find(u'.');
    if (text.Left(1) == u"0") {
        // A leading zero may stand alone or right before the dot: "0" and "0.5" go on, "05.3" has
        // its dot at 2 and is rejected.
        if (dot != 1 && dot != -1) {
            RejectAndDrop();
            return;
        }
        if (dot == -1 && text.GetLength() > 1) {
            // Drops the zero in front of another digit: with a maximum of 100, "05" becomes "5",
            // which is stored, written and reported.
            const CString shorter = text.Mid(1);
            if (TypedNumberOrZero(shorter) <= m_dMax) {
                m_strLastValid = shorter;
                WriteText(shorter);
                EnableWindow(FALSE);
                EnableWindow(TRUE);
                ReportChange();
            } else {
                RejectAndDrop();
            }
            return;
        }
    }
    if (TypedNumberOrZero(text) > m_dMax) {
        PutBack();
        return;
    }
    // An empty text is accepted before the minimum is tested, so the field can be cleared even
    // when m_dMin is above 0.
    if (text.IsEmpty()) {
        m_strLastValid = text;
        ReportChange();
        return;
    }
    if (dot >= 0) {
        if (!m_bAllowDot || text.Find(u'.', dot + 1) >= 0) {
            RejectAndDrop();
            return;
        }
        if (dot == 0) {
            // A text that starts with a dot is replaced: storing "0." first makes the put-back
            // write that, so typing "." shows "0.". This is not reported.
            m_strLastValid = u"0.";
            RejectAndDrop();
            return;
        }
        // Counts the digits after the dot: "12.345" gives 6 - 2 - 1 = 3, too many when m_nDecimals
        // is 2.
        if (text.GetLength() - dot - 1 > m_nDecimals) {
            RejectAndDrop();
            return;
        }
    }
    const double value = TypedNumberOrZero(text);
    if (value > m_dMax || value < m_dMin) {
        PutBack();
        EnableWindow(FALSE);
        EnableWindow(TRUE);
        SetFocus();
        return;
    }
    // Only a text that passed every check becomes the one later rejections restore.
    m_strLastValid = text;
    ReportChange();
}

BOOL CTradeCombobox::OnSelChange() {
    const int sel = GetCurSel();
    if (sel != CB_ERR) {
        CString item;
        GetLBText(sel, item);
        WriteText(item);
        // Reads back what the field really shows, so a later rejected edit returns to the chosen
        // item. List items skip the range checks.
        GetWindowText(m_strLastValid);
    }
    if (m_pHandler) {
        m_pHandler->OnComboChange(GetDlgCtrlID());
        return TRUE;
    }
    if (m_nNotifyMessage)
        if (CWnd* parent = GetParent())
            parent->PostMessage(m_nNotifyMessage, 0, 0);
    return FALSE;
}

void CTradeCombobox::OnKillFocus(CWnd* pNewWnd) {
    CComboBox::OnKillFocus(pNewWnd);
    if (m_pHandler)
        m_pHandler->OnComboKillFocus(GetDlgCtrlID());
}

BOOL CTradeCombobox::OnEraseBkgnd(CDC* pDC) {
    if (!m_bCustomColors)
        return CComboBox::OnEraseBkgnd(pDC);
    // OnPaint fills the whole client area, so erasing is left out.
    return TRUE;
}

void CTradeCombobox::OnPaint() {
    if (!m_bCustomColors) {
        CComboBox::OnPaint();
        return;
    }
    RefreshChildColors();
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillRect(&rc, &m_brBackground);
    dc.FrameRect(&rc, &m_brFrame);
    // Centres the arrow, 8 wide and 4 high. In a box 100 by 24, y = (24 - 4) / 2 = 10 and the
    // points are (88, 10), (96, 10) and (92, 14).
    const int y = rc.top + (rc.Height() - 4) / 2;
    const POINT arrow[3] = {{rc.right - 12, y}, {rc.right - 4, y}, {rc.right - 8, y + 4}};
    CPen pen(PS_SOLID, 1, m_clrFrame);
    CBrush fill(m_clrBackground);
    CPen* pOldPen = dc.SelectObject(&pen);
    CBrush* pOldBrush = dc.SelectObject(&fill);
    dc.Polygon(arrow, 3);
    // The old brush and pen go back before the local ones are destroyed.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}
