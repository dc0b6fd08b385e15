// The session controller's own window: the status panel (shown by WM_COPYDATA 1). A caption strip with the title,
// five hot items, the full/compact box and the close box; below it one status line by the trade channel's state.
// Painted through CMemDCLy.

#include "core/LogWriter.h"
#include "login/LoginDlg.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "platform/WinApp.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinButton.h"

namespace {

constexpr COLORREF kPanelFill = RGB(212, 208, 199);
constexpr COLORREF kPanelFrame = RGB(0, 0, 0);
constexpr COLORREF kCaptionFill = RGB(50, 72, 165);
constexpr COLORREF kCaptionText = RGB(255, 255, 255);
constexpr COLORREF kStatusText = RGB(0, 0, 0);
constexpr int kCaptionMargin = 2;
constexpr int kCaptionHeight = 19;
constexpr int kBoxWidth = 16;
constexpr int kBoxHeight = 14;
constexpr int kIconSize = 16;
constexpr int kItemGap = 6;
constexpr int kStatusLineHeight = 20;

constexpr UINT kTextTitle = 12000;
constexpr UINT kTextMiniOn = 40363;
constexpr UINT kTextMiniOff = 40360;
constexpr UINT kTextWaiting = 23221;
constexpr UINT kTextKicked = 12012;
constexpr UINT kTextConnecting = 12015;
constexpr UINT kTextConnected = 12018;
constexpr UINT kTextLoggedIn = 8839;

constexpr UINT kImageClose = 33522;
constexpr UINT kImageForm = 450;

struct PanelItem {
    int nItem;
    UINT nText;
    UINT nIcon;
};
// Items 11..15 with their texts and icons; item 15's text follows the mini mode.
constexpr PanelItem kItems[] = {
    {CBullionTraderDlg::HOT_POSITIONS, 12003, 33724}, {CBullionTraderDlg::HOT_NEWS, 12006, 33740},
    {CBullionTraderDlg::HOT_REPORT, 12009, 33772},    {CBullionTraderDlg::HOT_ACCOUNT, 12066, 33756},
    {CBullionTraderDlg::HOT_MINI_MODE, kTextMiniOff, 33788},
};

CString Text(UINT nId) {
    return CTextRes::GetInstance()->LoadStringW(nId);
}

UINT ItemText(const PanelItem& item) {
    if (item.nItem == CBullionTraderDlg::HOT_MINI_MODE)
        return TradeModule::GetInstance()->m_bMiniMode ? kTextMiniOn : kTextMiniOff;
    return item.nText;
}

// Image of a box: normal, hot, hot and pressed.
int BoxImage(bool bHot, bool bPressed) {
    // Pressed counts only together with hot: hot and pressed gives 2, pressed without hot gives 0.
    return bHot ? (bPressed ? 2 : 1) : 0;
}

} // namespace

void CBullionTraderDlg::LoadStatusPanelImages() {
    // The close strip holds one set of three frames. The full/compact strip holds two sets, frames
    // 0 to 2 for the full form and 3 to 5 for the compact one, as PaintStatusPanel picks them.
    for (auto [list, id, frames] : {std::tuple{&m_imageClose, kImageClose, 3}, std::tuple{&m_imageForm, kImageForm, 6}}) {
        // Dropping the old list first lets the images be loaded again without appending to the
        // earlier frames.
        list->DeleteImageList();
        list->Create(kBoxWidth, kBoxHeight, ILC_COLOR24 | ILC_MASK, frames, 0);
        CBitmap strip;
        if (strip.LoadBitmap(id))
            list->Add(&strip, RGB(255, 255, 255));
    }
    m_bmpStatusButton.DeleteObject();
    m_bmpStatusButton.LoadBitmap(33527);
    // The button may not be created yet when the images load, hence the tests of the pointer and
    // its window.
    if (m_pStatusButton && m_pStatusButton->m_hWnd && m_bmpStatusButton.GetSafeHandle())
        m_pStatusButton->SetBitmap(static_cast<HBITMAP>(m_bmpStatusButton.GetSafeHandle()), 0, 0, TRUE);
}

// Computes the caption and the hot rectangles that painting and hit testing both read, so it has
// to run again whenever the client size or an item's text changes. It needs a window, since it
// measures text and reads the client area.
void CBullionTraderDlg::LayoutStatusPanel() {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    m_rcCaption = CRect(kCaptionMargin, kCaptionMargin, client.right - kCaptionMargin, kCaptionMargin + kCaptionHeight);
    m_hotRects.clear();
    // With the caption at 2 to 21, the 14-pixel boxes start at 2 + (19 - 14) / 2 = 4.
    const int boxTop = m_rcCaption.top + (kCaptionHeight - kBoxHeight) / 2;
    const CRect close(m_rcCaption.right - kBoxWidth - 2, boxTop, m_rcCaption.right - 2, boxTop + kBoxHeight);
    m_hotRects[HOT_CLOSE] = close;
    m_hotRects[HOT_FORM] = CRect(close.left - kBoxWidth - 2, boxTop, close.left - 2, boxTop + kBoxHeight);
    // The items follow the title from the left, each an icon and its text.
    CClientDC dc(this);
    // The items are measured in the font PaintStatusPanel draws them with; another font here would
    // cut the texts or leave gaps.
    CFont* pOld = dc.SelectObject(&m_fontLink);
    int x = 130;
    for (const PanelItem& item : kItems) {
        const CSize size = dc.GetTextExtent(Text(ItemText(item)));
        const int width = kIconSize + 2 + size.cx;
        m_hotRects[item.nItem] = CRect(x, m_rcCaption.top + 1, x + width, m_rcCaption.bottom - 1);
        // A text 40 pixels wide makes the first item 16 + 2 + 40 = 58 wide, so the second starts
        // at 130 + 58 + 6 = 194.
        x += width + kItemGap;
    }
    dc.SelectObject(pOld);
    if (m_pStatusButton && m_pStatusButton->m_hWnd)
        m_pStatusButton->MoveWindow(client.right - 35 - 8, m_rcCaption.bottom + 4, 35, 34);
}

// PtInRect leaves out the right and bottom edges. A point outside the laid-out rectangles, or a
// call before the first layout, gives HOT_NONE.
int CBullionTraderDlg::HitTestItem(CPoint point) const {
    for (const auto& [item, rect] : m_hotRects) {
        if (rect.PtInRect(point))
            return item;
    }
    return HOT_NONE;
}

CString CBullionTraderDlg::GetStatusLine() const {
    switch (m_nState[0]) {
    case CHANNEL_IDLE: {
        // While idle, the reconnect countdown wins over the kick text, and that over the login
        // dialog's status. A countdown that is not armed is not shown.
        if (m_nTradeCountdown > 0 && m_bReconnectArmed) {
            CString text;
            text.Format(Text(kTextWaiting).GetString(), m_nTradeCountdown);
            return text;
        }
        // A kick of kind 0 leaves the line blank and does not fall through to the login status.
        if (m_bKicked)
            return m_nKickKind != 0 ? Text(kTextKicked) : CString();
        CLoginDlg* pLogin = GetTradeLoginDlg();
        return pLogin ? pLogin->m_strStatus : CString();
    }
    case CHANNEL_CONNECTING:
        return Text(kTextConnecting);
    case CHANNEL_LOGIN_SENT:
        return Text(kTextConnected);
    // States other than the three above read as logged in, so a newly added channel state would
    // show this text until it gets its own case.
    default:
        return Text(kTextLoggedIn);
    }
}

void CBullionTraderDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Declared after the paint DC, the memory DC is destroyed before it and can still use it while
    // it is torn down.
    CMemDCLy mem(&dc, client);
    PaintStatusPanel(&mem);
}

// Draws from back to front: panel, caption, title, items, boxes, status line. The rectangles come
// from the last LayoutStatusPanel; nothing is measured here.
void CBullionTraderDlg::PaintStatusPanel(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, kPanelFill);
    CBrush frame(kPanelFrame);
    pDC->FrameRect(&client, &frame);
    pDC->FillSolidRect(&m_rcCaption, kCaptionFill);
    CBrush captionFrame(kPanelFill);
    pDC->FrameRect(&m_rcCaption, &captionFrame);
    pDC->SetBkMode(TRANSPARENT);

    // This first selection yields the DC's original font; the later ones drop their return values,
    // and pOld is put back at the end.
    CFont* pOld = pDC->SelectObject(&m_fontBold);
    pDC->SetTextColor(kCaptionText);
    CRect title(5, 4, 125, 24);
    pDC->DrawText(Text(kTextTitle), &title, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);

    pDC->SelectObject(&m_fontLink);
    for (const PanelItem& item : kItems) {
        // Before the first layout the map has no items, and they are skipped.
        const auto it = m_hotRects.find(item.nItem);
        if (it == m_hotRects.end())
            continue;
        const CRect& rect = it->second;
        CBitmap icon;
        if (icon.LoadBitmap(item.nIcon)) {
            CDC iconDC;
            iconDC.CreateCompatibleDC(pDC);
            CBitmap* pOldIcon = iconDC.SelectObject(&icon);
            // A constant alpha of 255 leaves the transparency to the icon's own alpha channel, for
            // which AlphaBlend expects 32-bit premultiplied pixels.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            pDC->AlphaBlend(rect.left, rect.top + (rect.Height() - kIconSize) / 2, kIconSize, kIconSize, &iconDC, 0, 0,
                            kIconSize, kIconSize, blend);
            iconDC.SelectObject(pOldIcon);
        }
        CRect textRect(rect.left + kIconSize + 2, rect.top, rect.right, rect.bottom);
        pDC->SetTextColor(kCaptionText);
        pDC->DrawText(Text(ItemText(item)), &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    const CRect& close = m_hotRects[HOT_CLOSE];
    m_imageClose.Draw(pDC, BoxImage(m_nHotItem == HOT_CLOSE, m_bPressed), close.TopLeft(), ILD_TRANSPARENT);
    const CRect& form = m_hotRects[HOT_FORM];
    // Compact, hot and pressed gives 3 + 2 = 5; full and not hot gives 0.
    m_imageForm.Draw(pDC, (m_bFullForm ? 0 : 3) + BoxImage(m_nHotItem == HOT_FORM, m_bPressed), form.TopLeft(),
                     ILD_TRANSPARENT);

    pDC->SelectObject(&m_fontBold);
    pDC->SetTextColor(kStatusText);
    // The 50 pixels kept free on the right make room for the status button, which starts 43 pixels
    // from the edge; longer texts end in an ellipsis.
    CRect line(8, m_rcCaption.bottom + 4, client.right - 50, m_rcCaption.bottom + 4 + kStatusLineHeight);
    pDC->DrawText(GetStatusLine(), &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    pDC->SelectObject(pOld);
}

void CBullionTraderDlg::OnMouseMove(UINT nFlags, CPoint point) {
    const int item = HitTestItem(point);
    // Only a change of the hot item repaints, which spares a redraw on each mouse move. Leave
    // tracking is requested at the same moment, as Windows cancels it once WM_MOUSELEAVE has been
    // sent.
    if (item != m_nHotItem) {
        m_nHotItem = item;
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        Invalidate();
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CBullionTraderDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    const int item = HitTestItem(point);
    // The range test relies on the numbering: the caption items and HOT_FORM must stay between
    // HOT_POSITIONS and HOT_FORM, while HOT_CLOSE is tested by itself.
    if (item == HOT_CLOSE || (item >= HOT_POSITIONS && item <= HOT_FORM)) {
        m_bPressed = TRUE;
        // Set here as well, so that the pressed image appears even when no mouse move came before
        // the click.
        m_nHotItem = item;
        Invalidate();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CBullionTraderDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    const int item = HitTestItem(point);
    // Decided before the pressed flag is cleared. The flag is then reset ahead of ActOnItem, which
    // may resize or hide the panel, so a repaint from there no longer shows a pressed box.
    const bool act = m_bPressed && item == m_nHotItem && item != HOT_NONE;
    m_bPressed = FALSE;
    if (act)
        ActOnItem(item);
    Invalidate();
    CDialog::OnLButtonUp(nFlags, point);
}

void CBullionTraderDlg::ActOnItem(int nItem) {
    switch (nItem) {
    case HOT_FORM:
        SetFullForm(!m_bFullForm);
        break;
    case HOT_CLOSE:
        // In mini mode the close box asks the main window to close; otherwise it only hides the
        // panel, which lives on. The message is posted, so this click handler finishes before the
        // close is processed.
        if (TradeModule::GetInstance()->m_bMiniMode) {
            if (CWnd* pMain = AfxGetMainWnd())
                pMain->PostMessage(WM_CLOSE, 0, 0);
        } else {
            ShowWindow(SW_HIDE);
        }
        break;
    default:
        // The pane, report, account and mini-mode windows are reached through the trading module's windows.
        break;
    }
}

void CBullionTraderDlg::SetFullForm(BOOL bFull) {
    // Set before the resize, so a paint caused by it already picks the frames of the new form.
    m_bFullForm = bFull;
    SetWindowPos(nullptr, 0, 0, kPanelWidth, bFull ? kFullHeight : kCompactHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRgn region;
    // The region has to follow the window size: one left at the compact height would clip the
    // lower part of the full form.
    region.CreateRectRgn(0, 0, kPanelWidth, bFull ? kFullHeight : kCompactHeight);
    SetWindowRgn(&region, TRUE);
    // Runs after the resize because the rectangles are derived from the new client area.
    LayoutStatusPanel();
    Invalidate();
}

CRect CBullionTraderDlg::GetItemRect(int nItem) const {
    const auto it = m_hotRects.find(nItem);
    // An item without a rectangle gives an empty one, not an error.
    return it == m_hotRects.end() ? CRect() : it->second;
}

void CBullionTraderDlg::SetChannelStateForTest(int nState, int nCountdown) {
    m_nState[0] = nState;
    m_nTradeCountdown = nCountdown;
    // Arming follows the countdown, since GetStatusLine needs both: the idle state with 5 shows
    // the waiting text with 5, with 0 it goes on to the kick and login texts.
    m_bReconnectArmed = nCountdown > 0;
    Invalidate();
}
