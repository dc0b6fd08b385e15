/*
 * Draws the caption bar of the docked trade pane and turns its two buttons and a double click into
 * requests to the pane manager. A press on a button goes through PreTranslateMessage to the
 * button, whose own message WindowProc hands to OnFloatButton or OnCloseButton. These read the
 * manager's state through FindPaneManager and post a request. The bar changes no picture at that
 * point: the manager's report, WM_USER+1 with code 133, brings the new state, and OnDataNotify
 * then renews the float button's picture and both buttons' colours.
 */
#include "trade/panes/DlgIndentTop.h"

#include "core/Config.h"
#include "ui/skin/PublicDraw.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "ui/pane/DragWnd.h"
#include "ui/pane/PaneManager.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"

namespace {
constexpr UINT WM_FLOAT_BUTTON = WM_USER + 901;
constexpr UINT WM_CLOSE_BUTTON = WM_USER + 902;
constexpr UINT WM_PANE_REQUEST = WM_USER + 620; // to the pane manager: 1 float, 2 dock, 3 close
constexpr UINT kTitleText = 63503;
constexpr int kBack = 87, kFrame = 166, kTitle = 88, kButtonColour = 93;
constexpr int kButtonWidth = 30, kButtonHeight = 20;
constexpr UINT kDockedPicture = 20, kFloatingPicture = 21, kClosePicture = 18;
constexpr COLORREF kPlainFillText = 0x1A1A1A;

// Looked up at each call, so a repaint after a theme change picks up the new colours.
COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// A picture that cannot be had leaves the button with the face it already shows.
void SetPicture(CSkinButton& button, UINT picture) {
    CBitmap* bitmap = CPublicDraw::GetInstance()->GetBitmap(nullptr, static_cast<int>(picture));
    if (bitmap && bitmap->GetSafeHandle())
        button.SetBitmap(static_cast<HBITMAP>(bitmap->GetSafeHandle()), 0, 0, FALSE);
}
} // namespace

CDlgIndentTop::CDlgIndentTop() : CDialog(IDD) { m_bmpButton.LoadBitmap(507); }

BOOL CDlgIndentTop::OnInitDialog() {
    CDialog::OnInitDialog();
    m_buttonFloat.Create(u"△", CRect(0, 0, kButtonWidth, kButtonHeight), this, kFloatButtonId, WM_FLOAT_BUTTON);
    m_buttonClose.Create(u"×", CRect(0, 0, kButtonWidth, kButtonHeight), this, kCloseButtonId, WM_CLOSE_BUTTON);
    SetPicture(m_buttonFloat, kDockedPicture);
    SetPicture(m_buttonClose, kDockedPicture);
    PlaceButtons(5);
    return TRUE;
}

void CDlgIndentTop::PlaceButtons(int top) {
    // WM_SIZE can arrive before OnInitDialog has created the buttons; there is nothing to place
    // then.
    if (!m_buttonClose.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int R = client.Width();
    // Offsets from the right edge: in a bar 400 wide the close button covers 365 to 395 and the
    // float button 336 to 366, so their borders overlap by one pixel.
    m_buttonClose.MoveWindow(R - 35, top, kButtonWidth, kButtonHeight);
    m_buttonFloat.MoveWindow(R - 64, top, kButtonWidth, kButtonHeight);
}

void CDlgIndentTop::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    PlaceButtons(1);
}

// Reports the background as erased, since OnPaint fills the whole client area through a memory DC;
// erasing first would flicker.
BOOL CDlgIndentTop::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgIndentTop::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy mem(&dc, client);
    mem.FillSolidRect(client, Theme(kBack));
    CBrush frame(Theme(kFrame));
    mem.FrameRect(client, &frame);
    mem.SetBkMode(TRANSPARENT);
    CFont* font = CPublicDraw::GetInstance()->GetFont(nullptr, 1);
    CFont* old = font ? mem.SelectObject(font) : nullptr;
    mem.SetTextColor(Theme(kTitle));
    CRect title(5, 0, 125, client.Height());
    mem.DrawText(PaneText(kTitleText), &title, DT_VCENTER | DT_SINGLELINE);
    if (old)
        mem.SelectObject(old);
}

CPaneManager* CDlgIndentTop::FindPaneManager() {
    CPaneManager* manager = CPaneManager::GetInstance();
    m_hPaneManager = manager ? manager->GetSafeHwnd() : nullptr;
    // Without a manager window the last state from report 133 stays in m_nPaneState and the
    // callers post nothing.
    if (!m_hPaneManager)
        return nullptr;
    m_nPaneState = manager->m_nState;
    return manager;
}

LRESULT CDlgIndentTop::OnFloatButton() {
    CPaneManager* manager = FindPaneManager();
    // The size mode is handed over before the request is posted, so the manager finds it set when
    // it handles the request; the floating window takes it at once if it exists.
    if (const auto* pane = dynamic_cast<const CDlgIndent*>(GetParent())) {
        m_nSizeMode = pane->m_nSizeMode;
        if (manager) {
            manager->m_nSizeMode = m_nSizeMode;
            if (manager->m_pFloatWnd)
                manager->m_pFloatWnd->m_bCompact = m_nSizeMode ? TRUE : FALSE;
        }
    }
    // Floating (1) asks to dock (2) and docked (2) asks to float (1); a closed pane gives 0 and
    // sends no request.
    const int code = m_nPaneState == 1 ? 2 : (m_nPaneState == 2 ? 1 : 0);
    if (code && manager)
        ::PostMessage(m_hPaneManager, WM_PANE_REQUEST, static_cast<WPARAM>(code),
                      reinterpret_cast<LPARAM>(GetParent() ? GetParent()->m_hWnd : nullptr));
    return 1;
}

LRESULT CDlgIndentTop::OnCloseButton() {
    if (FindPaneManager())
        ::PostMessage(m_hPaneManager, WM_PANE_REQUEST, 3, 0);
    return 1;
}

void CDlgIndentTop::OnLButtonDblClk(UINT nFlags, CPoint point) {
    OnFloatButton();
    CDialog::OnLButtonDblClk(nFlags, point);
}

LRESULT CDlgIndentTop::OnDataNotify(WPARAM code, LPARAM value) {
    switch (code) {
    case 23:
        Invalidate();
        break;
    case 133:
        m_nPaneState = static_cast<int>(value);
        // State 3 (closed) keeps the picture of the state before it.
        if (value == 1 || value == 2)
            SetPicture(m_buttonFloat, value == 1 ? kFloatingPicture : kDockedPicture);
        ApplyButtonTheme();
        if (m_buttonFloat.GetSafeHwnd())
            m_buttonFloat.Invalidate();
        break;
    case 135:
        SetPicture(m_buttonClose, kClosePicture);
        break;
    default:
        break;
    }
    return 1;
}

void CDlgIndentTop::ApplyButtonTheme() {
    const bool light = CColorManager::GetInstance()->m_nTheme == 1; // the theme the colours come from
    SetButtonTheme(m_buttonFloat, light);
    SetButtonTheme(m_buttonClose, light);
}

void CDlgIndentTop::SetButtonTheme(CSkinButton& button, bool light) {
    if (button.GetSafeHwnd()) {
        // On the light theme the bar's own colour as the face: the dark face's bitmap stood out of the pale bar.
        button.m_clrFill = light ? Theme(kBack) : Theme(kButtonColour);
        if (light) {
            button.m_pStrip = nullptr;
        } else if (m_bmpButton.GetSafeHandle()) {
            button.SetBitmap(static_cast<HBITMAP>(m_bmpButton.GetSafeHandle()), 0, 0, FALSE);
        }
        // The title's ink on the bar's face and on the dark strip; dark ink on the plain light fill without it.
        const bool strip = !light && m_bmpButton.GetSafeHandle();
        button.m_clrText = light || strip ? Theme(kTitle) : kPlainFillText;
        button.Invalidate();
    }
    if (m_hWnd)
        Invalidate();
}

BOOL CDlgIndentTop::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_LBUTTONDOWN) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        // Concerns direct children of the bar only. The press is sent to the child here and
        // reported as handled, so the normal dispatch does not deliver it a second time. The child
        // gets zero for key flags and position, so its press handling must not depend on them.
        if (target && target->GetParent() == this) {
            target->SendMessage(WM_LBUTTONDOWN, 0, 0);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgIndentTop::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_FLOAT_BUTTON:
        return OnFloatButton();
    case WM_CLOSE_BUTTON:
        return OnCloseButton();
    case WM_USER + 1:
        return OnDataNotify(wParam, lParam);
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}
