/*
 * Runs a bar that slides in and out at the top of the screen and passes commands to its owner.
 * OnSize lays out one array of slots, headings first and icons behind them, and painting, hit
 * testing and tool tips all work from it. The first mouse move starts the slide down and leaving
 * starts the slide up; OnTimer then moves the window step by step, with the sign of m_nSpeed as
 * direction. Icon clicks and commands chosen in a heading's menu are both posted to the owner as
 * WM_COMMAND.
 */
#include "frame/FloatingToolbar.h"

#include <algorithm>
#include <cmath>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "platform/Image.h"
#include "platform/Menu.h"
#include "platform/WindowDC.h"
#include "ui/pane/BusinessWnd.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kHeadingTexts[CFloatingToolbar::kHeadingCount] = {4174, 50267, 4177, 4179, 4180};
constexpr UINT kChartHeadingText = 4168;
// Matched by index with kIcons and m_strTips: icon j uses entry j of each, so a change of order
// has to be made in all three.
constexpr UINT kIconCommands[CFloatingToolbar::kIconCount] = {33226, 33237, 33235, 33719, 33722};
// The icons' pictures and the colour each is keyed with.
struct IconSpec {
    UINT bitmap;
    COLORREF mask;
};
constexpr IconSpec kIcons[CFloatingToolbar::kIconCount] = {
    {201, 0xC0C0C0}, {298, 0xFFFFFF}, {446, 0xFF00FF}, {294, 0xFF00FF}, {515, 0xFF00FF}};
constexpr int kIconSize = 15;
constexpr UINT kLogoAreaBitmap = 165;
constexpr int kLogoPicture = 8;
constexpr COLORREF kWhite = 0xFFFFFF;
// A COLORREF holds its bytes as 0x00BBGGRR, so 0x00FFFF is red plus green, and 0x0000FF below is
// pure red.
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kDarkFrame = 0x141414;
constexpr WPARAM kCodeLanguage = 23;
constexpr WPARAM kCodeImages = 26;
constexpr int kKLineViewType = 2;
constexpr int kPopupsBeforeChart = 2;

// The speed of a slide over the given distance: the integer part of the square root of twice the distance.
int SlideSpeed(int nDistance) {
    return static_cast<int>(std::sqrt(2.0 * std::max(nDistance, 0)));
}

void FrameRect(CDC& dc, const CRect& rc, COLORREF colour) {
    CBrush brush(colour);
    dc.FrameRect(&rc, &brush);
}

} // namespace

CFloatingToolbar::CFloatingToolbar() = default;
CFloatingToolbar::~CFloatingToolbar() = default;

UINT CFloatingToolbar::IconCommand(int nIndex) {
    return nIndex >= 0 && nIndex < kIconCount ? kIconCommands[nIndex] : 0;
}

// Headings 0 and 1 keep their positions. With the trade pop-up one place further back than its
// usual position, heading 2 opens position 3 and heading 4 opens position 5.
int CFloatingToolbar::HeadingMenuPosition(int nHeading, int nTradePopupPos) {
    // The chart pop-up goes in behind the second pop-up and moves the trade pop-up and those after it.
    return nHeading < kPopupsBeforeChart ? nHeading : nHeading + (nTradePopupPos - CMainView::kTradePopupPos);
}

BOOL CFloatingToolbar::Create(CWnd* pOwner) {
    // Topmost: it is shown only over the full-screen frame, which is topmost itself.
    if (!CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  CRect(0, 0, kWidth, kHeight), pOwner, 0))
        return FALSE;
    // A layered window stays invisible until its attributes are set, even after it is shown. 216
    // of 255 is about 85 % opaque.
    SetLayeredWindowAttributes(0, kOpacity, LWA_ALPHA);
    return TRUE;
}

int CFloatingToolbar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CreateSongFont(m_font, -13, FW_NORMAL, ANSI_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    // A picture named by the configuration goes before the logo file in the program's directory.
    CString logo = CClientConfig::GetInstance()->GetPicture(kLogoPicture);
    if (logo.IsEmpty())
        logo = GetAppDir() + u"img/f11-logo.png";
    LoadBitmapFromFile(logo, m_bmpLogo);
    m_bmpLogoArea.LoadBitmap(kLogoAreaBitmap);
    LoadIcons();
    LoadTexts();
    m_tip.Create(this);
    // Tool ids run from kFirstTool in icon order. OnSize hands each tool its new rectangle
    // whenever the slots are laid out.
    for (int j = 0; j < kIconCount; ++j)
        m_tip.AddTool(this, m_strTips[j], &m_rcSlots[kHeadingCount + j], kFirstTool + j);
    m_tip.Activate(TRUE);
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    CData::GetInstance()->AddWnd(m_hWnd);
    return 0;
}

void CFloatingToolbar::OnDestroy() {
    KillTimer(FLOATBAR_TIMER_SLIDE);
    if (m_tip.m_hWnd)
        m_tip.DestroyWindow();
    CWnd::OnDestroy();
}

void CFloatingToolbar::LoadTexts() {
    for (int i = 0; i < kHeadingCount; ++i)
        m_strHeadings[i] = LoadResText(kHeadingTexts[i]);
    m_strTips[0] = LoadResText(5000);
    m_strTips[1] = LoadResText(4773);
    m_strTips[2] = LoadLangText(40056);
    m_strTips[3] = LoadResText(4774);
    m_strTips[4] = LoadLangText(63503);
}

void CFloatingToolbar::LoadIcons() {
    // The old list has to go before Create, because WindowProc calls this again to reload the
    // pictures.
    m_icons.DeleteImageList();
    m_icons.Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, kIconCount, 0);
    for (const IconSpec& icon : kIcons) {
        CBitmap bitmap;
        bitmap.LoadBitmap(icon.bitmap);
        // The image list copies the pixels, so the local bitmap may be destroyed after each round.
        // The order of adding gives the index that OnPaint draws with.
        m_icons.Add(&bitmap, icon.mask);
    }
}

// ---- layout and painting --------------------------------------------------------------------------------------

void CFloatingToolbar::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    CRect c;
    GetClientRect(&c);
    // At 700 px the width is (700 - 91) / 5 - 8 = 113. The headings then start 121 px apart, at
    // 90, 211, 332, 453 and 574, and the last ends at 687.
    const int w = (c.Width() - 91) / kHeadingCount - 8;
    for (int i = 0; i < kHeadingCount; ++i) {
        const int left = c.left + 90 + i * (w + 8);
        m_rcSlots[i] = CRect(left, 5, left + w, 25);
    }
    for (int j = 0; j < kIconCount; ++j) {
        const int left = c.left + 90 + j * 32;
        m_rcSlots[kHeadingCount + j] = CRect(left, 26, left + 24, 48);
        // OnSize can run without a tip window, which is made only late in OnCreate.
        if (m_tip.m_hWnd)
            m_tip.SetToolRect(this, kFirstTool + j, &m_rcSlots[kHeadingCount + j]);
    }
}

// The double-click area, 5 px from the left and centred in height. Without the bitmap it is empty
// and contains no point, so double-clicks do nothing.
CRect CFloatingToolbar::LogoRect() const {
    CRect c;
    GetClientRect(&c);
    const int w = m_bmpLogoArea.GetSafeHandle() ? m_bmpLogoArea.GetWidth() : 0;
    const int h = m_bmpLogoArea.GetSafeHandle() ? m_bmpLogoArea.GetHeight() : 0;
    const int top = (c.Height() - h) / 2;
    return CRect(5, top, 5 + w, top + h);
}

void CFloatingToolbar::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paint, client);
    dc.FillSolidRect(&client, kWhite);
    FrameRect(dc, client, kYellow);
    if (m_bmpLogo.GetSafeHandle()) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&m_bmpLogo);
        // Per-pixel blending expects a 32-bit picture whose colours are already multiplied by
        // their alpha.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        dc.AlphaBlend(25, 10, m_bmpLogo.GetWidth(), m_bmpLogo.GetHeight(), &mem, 0, 0, m_bmpLogo.GetWidth(),
                      m_bmpLogo.GetHeight(), blend);
        // A bitmap can be selected into only one DC at a time, so the logo is released here for
        // the next paint.
        mem.SelectObject(old);
    }
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    // The headings are drawn only while a business window is active; the icons below are drawn in
    // either case.
    if (IBusinessWnd::GetActiveBusinessWnd()) {
        for (int i = 0; i < kHeadingCount; ++i) {
            const bool hovered = i == m_nHoverSlot;
            CRect rc = m_rcSlots[i];
            FrameRect(dc, rc, hovered ? kYellow : kRed);
            dc.SetTextColor(hovered ? kRed : kBlack);
            dc.DrawText(m_strHeadings[i], &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
        }
    }
    for (int j = 0; j < kIconCount; ++j) {
        const CRect& rc = m_rcSlots[kHeadingCount + j];
        m_icons.Draw(&dc, j, CPoint(rc.left + 5, rc.top + 3), ILD_TRANSPARENT);
        if (kHeadingCount + j == m_nHoverSlot)
            FrameRect(dc, rc, kDarkFrame);
    }
    dc.SelectObject(oldFont);
}

// ---- sliding --------------------------------------------------------------------------------------------------

void CFloatingToolbar::ShowOverFrame() {
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The slide starts from where the bar is now, so it can turn round halfway. If the mouse leaves
// with the bottom at 40, 35 px remain and the speed is -8. Setting the timer again under the same
// id replaces the running one.
void CFloatingToolbar::StartSlide(bool bDown) {
    CRect rc;
    GetWindowRect(&rc);
    m_nSpeed = bDown ? SlideSpeed(-rc.top) : -SlideSpeed(rc.bottom - kVisibleAtRest);
    SetTimer(FLOATBAR_TIMER_SLIDE, kSlidePeriodMs);
}

void CFloatingToolbar::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != FLOATBAR_TIMER_SLIDE) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    CRect rc;
    GetWindowRect(&rc);
    if (m_nSpeed > 0) {
        // The last step is cut to land exactly on 0, or on the resting height when going up, and
        // only then does the timer stop. From top -45 the bar arrives at the ninth tick.
        if (rc.top + m_nSpeed >= 0) {
            rc.OffsetRect(0, -rc.top);
            KillTimer(FLOATBAR_TIMER_SLIDE);
        } else {
            rc.OffsetRect(0, m_nSpeed);
            // The speed never falls below 1 by itself, because at 0 the bar would stop short of
            // its end position.
            if (m_nSpeed > 1)
                --m_nSpeed;
        }
    } else if (m_nSpeed < 0) {
        if (rc.bottom + m_nSpeed <= kVisibleAtRest) {
            rc.OffsetRect(0, kVisibleAtRest - rc.bottom);
            KillTimer(FLOATBAR_TIMER_SLIDE);
        } else {
            rc.OffsetRect(0, m_nSpeed);
            if (m_nSpeed < -1)
                ++m_nSpeed;
        }
    } else {
        // Speed 0 means that StartSlide found no distance to cover.
        KillTimer(FLOATBAR_TIMER_SLIDE);
        return;
    }
    // Only the position changes, so nothing needs repainting.
    MoveWindow(&rc, FALSE);
}

void CFloatingToolbar::CenterOnFrame(int nLeft, int nRight) {
    if (!m_hWnd || !(GetStyle() & WS_VISIBLE))
        return;
    CRect rc;
    GetWindowRect(&rc);
    // For a frame from 0 to 1920 the left edge is (1920 - 700) / 2 = 610. Keeping the current top
    // leaves a running slide undisturbed.
    const int left = (nLeft + nRight - kWidth) / 2;
    MoveWindow(left, rc.top, kWidth, rc.Height(), TRUE);
}

// ---- input ----------------------------------------------------------------------------------------------------

int CFloatingToolbar::SlotAt(CPoint point) const {
    for (int i = 0; i < kSlotCount; ++i)
        if (m_rcSlots[i].PtInRect(point))
            return i;
    return -1;
}

BOOL CFloatingToolbar::PreTranslateMessage(MSG* pMsg) {
    if (m_tip.m_hWnd)
        m_tip.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

void CFloatingToolbar::OnMouseMove(UINT nFlags, CPoint point) {
    // TrackMouseEvent reports one leave per request. m_bHover makes sure that one request and one
    // slide start per visit; OnMouseLeave clears it for the next.
    if (!m_bHover) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bHover = TRUE;
        StartSlide(true);
    }
    const int slot = SlotAt(point);
    // Repaints only when the slot changes, not at each move.
    if (slot != m_nHoverSlot) {
        m_nHoverSlot = slot;
        Invalidate(FALSE);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CFloatingToolbar::OnMouseLeave() {
    m_bHover = FALSE;
    m_nHoverSlot = -1;
    StartSlide(false);
    Invalidate(FALSE);
}

void CFloatingToolbar::PostToOwner(UINT nCommand) {
    CWnd* owner = GetOwner();
    if (!owner)
        return;
    // Posted rather than sent, so the owner handles the command after the bar's mouse handler has
    // returned.
    owner->PostMessage(WM_COMMAND, nCommand, 0);
    owner->SetActiveWindow();
}

void CFloatingToolbar::OnLButtonDown(UINT nFlags, CPoint point) {
    const int slot = SlotAt(point);
    if (slot >= kHeadingCount)
        PostToOwner(IconCommand(slot - kHeadingCount));
    else if (slot >= 0 && IsHeadingAvailable(slot))
        TrackHeadingMenu(slot);
    CWnd::OnLButtonDown(nFlags, point);
}

BOOL CFloatingToolbar::IsHeadingAvailable(int nHeading) const {
    if (nHeading < 0 || nHeading >= kHeadingCount)
        return FALSE;
    // The chart heading is recognised by its loaded text, not by its index, so m_strHeadings has
    // to be in the current language for the comparison to hold.
    if (m_strHeadings[nHeading] != LoadResText(kChartHeadingText))
        return TRUE;
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    return active && active->GetType() == kKLineViewType;
}

void CFloatingToolbar::TrackHeadingMenu(int nHeading) {
    auto* frame = dynamic_cast<CMainFrame*>(GetOwner());
    CMainView* view = frame ? frame->GetMainView() : nullptr;
    if (!view || !view->GetMainMenu())
        return;
    // The pop-up is borrowed from the view's main menu and must not be destroyed here.
    CMenu* popup = CMenu::FromHandle(view->GetMainMenu())
                       ->GetSubMenu(HeadingMenuPosition(nHeading, view->GetTradePopupPos()));
    if (!popup)
        return;
    CPoint corner(m_rcSlots[nHeading].left, m_rcSlots[nHeading].bottom);
    ClientToScreen(&corner);
    // With the bar as the menu's window, the chosen command arrives in OnCommand, which passes it
    // on.
    popup->TrackPopupMenu(TPM_LEFTALIGN, corner.x, corner.y, this);
}

BOOL CFloatingToolbar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A command chosen in a heading's pop-up goes on to the owner.
    if (CWnd* owner = GetOwner()) {
        owner->PostMessage(WM_COMMAND, wParam, lParam);
        owner->SetActiveWindow();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CFloatingToolbar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // A double-click on the logo does the same as a click on the first icon.
    if (LogoRect().PtInRect(point))
        PostToOwner(IconCommand(0));
    CWnd::OnLButtonDblClk(nFlags, point);
}

LRESULT CFloatingToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) {
        // A change of images reloads pictures and texts, a change of language only the texts. Any
        // other code is answered with 1 and changes nothing.
        if (wParam == kCodeImages)
            LoadIcons();
        if (wParam == kCodeLanguage || wParam == kCodeImages) {
            LoadTexts();
            for (int j = 0; j < kIconCount; ++j)
                if (m_tip.m_hWnd)
                    m_tip.UpdateTipText(m_strTips[j], this, kFirstTool + j);
            Invalidate(FALSE);
        }
        return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
