/*
 * Runs a caption strip as a child window whose buttons report back by message. A click arrives in
 * WindowProc, which turns it into a system command for the frame, a change to mini mode, the trade
 * list or the switch menu; the menu's choice comes back through OnCommand. OnSize measures buttons
 * and advertisement from the right edge, and the mouse handlers use those rectangles to tell the
 * link and the buttons from the area that moves the frame. Create has to run before the scheme or
 * the advertisement is set, as both work on the window and its buttons.
 */
#include "frame/TopLogoWnd.h"

#include "app/TesseraApp.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Desktop.h"
#include "platform/Menu.h"
#include "platform/WindowDC.h"
#include "platform/wnd/Cursor.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeListPlacement.h"
#include "trading/TradeModule.h"
#include "frame/TitlBar.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

// Indexed by Button: entry i is the message button i is created with. A new enum value needs an
// entry at the same place here, in kButtonSpans and in kButtonIds.
constexpr UINT kButtonMessages[CTopLogoWnd::kButtonCount] = {WM_TOPBAR_CLOSE,    WM_TOPBAR_MAXIMIZE,
                                                             WM_TOPBAR_MINIMIZE, WM_TOPBAR_MINI_MODE,
                                                             WM_TOPBAR_SWITCH,   WM_TOPBAR_TRADE_LIST};
// Each button's place from the client's right edge: [W - left, W - right).
struct Span {
    int left;
    int right;
};
// In a client 1000 pixels wide the close button covers x 974 to 998, the switch 819 to 898 and the
// trade-list button 789 to 814, which leaves four free pixels between the last two.
constexpr Span kButtonSpans[CTopLogoWnd::kButtonCount] = {{26, 1},   {51, 26},   {76, 51},
                                                          {101, 76}, {181, 101}, {211, 185}};
// Distances of the advertisement's edges from the client's right edge. Their difference, 465 - 255
// = 210, has to stay equal to kAdWidth: painting takes its width from kAdWidth, the link's hit
// test from m_rcAd.
constexpr int kAdFromRight = 465;
constexpr int kAdToRight = 255;
constexpr int kFontHeight = 13;
// A deeper blue than the 0xCC9D5A of the first design, under which the white caption read at 2.95:1 (3.7:1 now).
constexpr COLORREF kSwitchBack = 0xB88A4A;
constexpr COLORREF kSwitchText = 0xFFFFFF;
constexpr UINT kTextSwitchDemo = 7163;
constexpr UINT kTextSwitchReal = 7160;
constexpr int kAdPosition = 101;
constexpr WPARAM kCodeLanguage = 23;
constexpr char16_t kVisitorCaption[] = u"游客";
// The switch menu's items: "真实" and "模拟" in simplified Chinese, the words of the interface's language otherwise.
constexpr UINT kTextRealItem = 65301;
constexpr UINT kTextDemoItem = 65302;

} // namespace

BOOL IsVisitorLogin() {
    return CState::GetInstance()->m_bVisitorLogin != 0;
}

CTopLogoWnd::CTopLogoWnd() = default;
CTopLogoWnd::~CTopLogoWnd() = default;

// Scheme 1 takes the light images and any other value the dark ones. bMaximized matters for
// kMaximize alone: in scheme 1 it gives 667 for a zoomed frame and 665 otherwise.
UINT CTopLogoWnd::ButtonImage(Button button, int nScheme, BOOL bMaximized) {
    const bool light = nScheme == 1;
    switch (button) {
    case kClose:
        return light ? 668 : 5670;
    case kMaximize:
        if (bMaximized)
            return light ? 667 : 5669;
        return light ? 665 : 5671;
    case kMinimize:
        return light ? 666 : 5672;
    case kMiniMode:
        return light ? 663 : 664;
    case kTradeList:
        return light ? 688 : 687;
    default:
        return 0;
    }
}

// Null when there is no top-level parent apart from this window, so WindowProc and
// OnMaximizeButton test the result before they send to it.
CWnd* CTopLogoWnd::Frame() const {
    CWnd* top = GetTopLevelParent();
    return top && top != this ? top : nullptr;
}

BOOL CTopLogoWnd::Create(const RECT& rect, CWnd* pParent) {
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, pParent, 1))
        return FALSE;
    if (CLangPublic* lang = CLangPublic::GetInstance())
        lang->AddWnd(m_hWnd);
    // The switch button keeps a pointer to this font, so the font is made before the buttons. In
    // the class it is declared ahead of m_buttons and is therefore destroyed after them.
    CreateSongFont(m_font, -kFontHeight, FW_NORMAL, ANSI_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    // The light scheme's images at first; the frame gives the scheme afterwards.
    for (int i = 0; i < kButtonCount; ++i) {
        CPngButtonEx& button = m_buttons[i];
        // The buttons start with empty rectangles; OnSize gives them their place and fills
        // m_rcButtons for the hit tests. If one cannot be created, Create fails at once and leaves
        // the earlier ones as they are.
        if (!button.Create(u"", CRect(0, 0, 0, 0), this, kButtonIds[i], kButtonMessages[i]))
            return FALSE;
        if (i == kSwitch) {
            button.m_clrBk = button.m_clrPressedBk = kSwitchBack;
            button.m_clrText = button.m_clrDisabledText = kSwitchText;
            button.m_pTextFont = &m_font;
        } else {
            button.m_Image.SetImage(ButtonImage(static_cast<Button>(i), 1, FALSE), 3, IMAGEOBJ_HORZ, u"png");
            button.m_clrBk = button.m_clrPressedBk = CaptionColor();
        }
    }
    m_nScheme = 1;
    UpdateSwitchText();
    // Keeps the strip's own painting, which fills the whole client area, from drawing over the
    // buttons.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return TRUE;
}

void CTopLogoWnd::UpdateSwitchText() {
    CPngButtonEx& button = m_buttons[kSwitch];
    if (!button.m_hWnd)
        return;
    button.SetWindowText(LoadResText(CConfig::GetInstance()->m_bDemo ? kTextSwitchDemo : kTextSwitchReal));
    button.Invalidate();
}

// The switch is passed over because it has no image and keeps its fixed colours. The frame's zoom
// state is read once, since it decides which of two images the maximise button gets.
void CTopLogoWnd::ApplyColorScheme(int nScheme) {
    m_nScheme = nScheme;
    CWnd* frame = Frame();
    const BOOL maximized = frame && frame->IsZoomed();
    for (int i = 0; i < kButtonCount; ++i) {
        CPngButtonEx& button = m_buttons[i];
        if (!button.m_hWnd || i == kSwitch)
            continue;
        button.m_Image.SetImage(ButtonImage(static_cast<Button>(i), nScheme, maximized), 3, IMAGEOBJ_HORZ, u"png");
        button.m_clrBk = button.m_clrPressedBk = CaptionColor();
        button.Invalidate();
    }
    Invalidate();
}

void CTopLogoWnd::ShowAdPicture() {
    CString text;
    AdPictureStore::GetInstance().GetLocalPicturePath(kAdPosition, CConfig::GetInstance()->m_bDemo, text, m_strAdLink,
                                                      m_strAdFile);
    CRect client;
    GetClientRect(&client);
    m_rcAd.SetRect(client.right - kAdFromRight, 0, client.right - kAdToRight, kAdHeight);
    m_nAdMode = 1;
    // Both kinds of picture are dropped before the new file is looked at, so a change from GIF to
    // still picture leaves no animation running.
    m_adGif.Stop();
    m_adPicture.Release();
    // The length test comes first so that Right(4) is a full extension. Case is ignored: a name
    // ending in ".GIF" also selects mode 2, while any other non-empty name is loaded as a still
    // picture.
    if (m_strAdFile.GetLength() >= 4 && m_strAdFile.Right(4).CompareNoCase(u".gif") == 0) {
        m_nAdMode = 2;
        if (m_adGif.LoadFile(m_strAdFile)) {
            m_adGif.SetTargetRect(m_hWnd, CRect(m_rcAd.TopLeft(), CSize(kAdWidth, kAdHeight)));
            m_adGif.Play();
        }
    } else if (!m_strAdFile.IsEmpty()) {
        m_adPicture.SetImage(m_strAdFile, 1);
    }
    Invalidate();
}

// Relies on the enum order: kClose to kSwitch are 0 to 4, and kTradeList, which is 5, is left out.
// The rectangles are those of the last OnSize.
BOOL CTopLogoWnd::IsOnRightButtons(CPoint point) const {
    for (int i = kClose; i <= kSwitch; ++i)
        if (m_rcButtons[i].PtInRect(point))
            return TRUE;
    return FALSE;
}

BOOL CTopLogoWnd::IsOverLinkedAd(CPoint point) const {
    return m_nAdMode != 0 && !m_strAdLink.IsEmpty() && m_rcAd.PtInRect(point);
}

// Also runs while buttons do not exist yet, hence the m_hWnd tests; their rectangles are computed
// all the same. A visitor's caption on the switch is set here, over the text UpdateSwitchText gave
// it.
void CTopLogoWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (IsVisitorLogin() && m_buttons[kSwitch].m_hWnd)
        m_buttons[kSwitch].SetWindowText(kVisitorCaption);
    for (int i = 0; i < kButtonCount; ++i) {
        m_rcButtons[i].SetRect(cx - kButtonSpans[i].left, 0, cx - kButtonSpans[i].right, cy);
        CPngButtonEx& button = m_buttons[i];
        if (!button.m_hWnd)
            continue;
        button.MoveWindow(&m_rcButtons[i], TRUE);
        button.ShowWindow(SW_SHOW);
        button.Invalidate();
    }
    m_rcAd.SetRect(cx - kAdFromRight, 0, cx - kAdToRight, kAdHeight);
    // A GIF draws into a target rectangle of its own, which has to follow when the strip's width
    // changes; a still picture is placed from m_rcAd at each paint.
    if (m_nAdMode == 2)
        m_adGif.SetTargetRect(m_hWnd, CRect(m_rcAd.TopLeft(), CSize(kAdWidth, kAdHeight)));
}

void CTopLogoWnd::OnPaint() {
    CPaintDC paintDC(this);
    CRect client;
    GetClientRect(&client);
    // The background and the picture are drawn through a memory DC. As OnEraseBkgnd erases
    // nothing, the fill has to cover the whole client area.
    CMemDCLy dc(&paintDC, client);
    dc.FillSolidRect(&client, CaptionColor());
    const CRect picture(m_rcAd.TopLeft(), CSize(kAdWidth, kAdHeight));
    if (m_nAdMode == 1 && !m_adPicture.IsEmpty())
        m_adPicture.DrawPng(&dc, picture, 0);
    else if (m_nAdMode == 2)
        m_adGif.DrawTarget(m_hWnd, &dc);
}

void CTopLogoWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    // The link is tested before the free area, because the advertisement lies outside the buttons
    // and a click on it would otherwise start moving the frame.
    if (IsOverLinkedAd(point)) {
        ShellExecute(m_hWnd, u"open", m_strAdLink, nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    if (!IsOnRightButtons(point)) {
        CPoint screen = point;
        ClientToScreen(&screen);
        StartFrameMove(Frame(), screen);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CTopLogoWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (!IsOnRightButtons(point)) {
        // Posts the same message as the maximise button, so both ways run OnMaximizeButton and the
        // button's image follows.
        PostMessage(WM_TOPBAR_MAXIMIZE);
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CTopLogoWnd::OnMouseMove(UINT nFlags, CPoint point) {
    // TrackMouseEvent reports one leave and then ends, so it is requested again on the first move
    // after OnMouseLeave has cleared m_bHover.
    if (!m_bHover) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bHover = TRUE;
        Invalidate();
    }
    if (IsOverLinkedAd(point))
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    CWnd::OnMouseMove(nFlags, point);
}

void CTopLogoWnd::OnMouseLeave() {
    m_bHover = FALSE;
    Invalidate();
}

// WM_SETCURSOR carries no mouse position, so it is read from the system and converted to client
// coordinates. Passing the message on over the link would let the default handling replace the
// hand.
BOOL CTopLogoWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // Over a linked advertisement the hand set on the move stays.
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    if (IsOverLinkedAd(point))
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CTopLogoWnd::OnMaximizeButton() {
    CWnd* frame = Frame();
    if (!frame)
        return;
    // Sent and not posted: the frame has handled the command when this returns, so the IsZoomed
    // call below sees the new state and picks the matching image.
    frame->SendMessage(WM_SYSCOMMAND, frame->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const int scheme = habit ? habit->m_nTheme : m_nScheme;
    CPngButtonEx& button = m_buttons[kMaximize];
    if (!button.m_hWnd)
        return;
    button.m_Image.SetImage(ButtonImage(kMaximize, scheme, frame->IsZoomed()), 3, IMAGEOBJ_HORZ, u"png");
    button.m_clrBk = button.m_clrPressedBk = CaptionColor();
    button.Invalidate();
}

// Offers just the other environment: a demo account gets ID_SWITCH_TO_REAL, any other
// ID_SWITCH_TO_DEMO.
void CTopLogoWnd::BuildSwitchMenu(CMenu& menu) {
    menu.CreatePopupMenu();
    if (CConfig::GetInstance()->m_bDemo)
        menu.AppendMenu(MF_STRING, ID_SWITCH_TO_REAL, LoadResText(kTextRealItem));
    else
        menu.AppendMenu(MF_STRING, ID_SWITCH_TO_DEMO, LoadResText(kTextDemoItem));
}

void CTopLogoWnd::ShowSwitchMenu() {
    if (IsVisitorLogin())
        return;
    CMenu menu;
    BuildSwitchMenu(menu);
    CPoint corner(m_rcButtons[kSwitch].left, m_rcButtons[kSwitch].bottom);
    ClientToScreen(&corner);
    // Opens at the button's lower left corner. Without TPM_RETURNCMD the choice is not returned
    // here but reaches this window as a command, handled in OnCommand.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, corner.x, corner.y, this);
}

BOOL CTopLogoWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case ID_SWITCH_TO_REAL:
        // The visitor state is tested again here, since a command can reach the window without
        // passing through ShowSwitchMenu.
        if (!IsVisitorLogin()) {
            WriteLog(1, u"[realdemo] maindlg::switchaccountlogin 'demo->real' start");
            if (CBullionTraderDlg* controller = GetBullionTraderDlg(); controller && controller->m_hWnd)
                controller->switchdemo2real();
        }
        return TRUE;
    case ID_SWITCH_TO_DEMO:
        if (!IsVisitorLogin()) {
            WriteLog(1, u"[realdemo] maindlg::switchaccountlogin 'real->demo' start");
            if (CBullionTraderDlg* controller = GetBullionTraderDlg(); controller && controller->m_hWnd)
                controller->StartSwitchRealToDemo();
        }
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CTopLogoWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* frame = Frame();
    switch (message) {
    case WM_TOPBAR_MINIMIZE:
        if (frame)
            frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 0;
    case WM_TOPBAR_MAXIMIZE:
        OnMaximizeButton();
        return 0;
    case WM_TOPBAR_CLOSE:
        // The frame handles SC_CLOSE before this call returns. What follows uses the CState
        // singleton and no member of this window.
        if (frame)
            frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        CState::GetInstance()->m_nMainWndShown = 0;
        return 0;
    case WM_TOPBAR_MINI_MODE: {
        TradeModule* trade = TradeModule::GetInstance();
        if (trade->m_pMiniModeWnd && trade->m_pMiniModeWnd->m_hWnd)
            CDlgMiniMode::ShowMiniMode(TRUE);
        CState::GetInstance()->m_nMiniWndShown = 1;
        CState::GetInstance()->m_nMainWndShown = 0;
        return 0;
    }
    case WM_TOPBAR_TRADE_LIST:
        ShowTradeListPane();
        return 0;
    case WM_TOPBAR_SWITCH:
        ShowSwitchMenu();
        return 0;
    case WM_USER + 1:
        // For this code the switch caption is loaded again in the current language. Other values
        // of wParam are consumed without effect.
        if (wParam == kCodeLanguage) {
            UpdateSwitchText();
            Invalidate();
        }
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
