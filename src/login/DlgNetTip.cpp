/*
 * Draws a small popup bubble with three status lines and decides when it shows and hides. State
 * messages reach OnStateChanged, which starts or stops the two dot counters; the dots timer moves
 * them on, rebuilds the text and asks for a repaint, and OnPaint just draws the stored lines.
 * CreateTip has to come first, as it makes the window and hands its handle to CState. The hide
 * timer fires once and looks at the connections again before it hides anything.
 */
#include "login/DlgNetTip.h"

#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/State.h"
#include "platform/Image.h"
#include "platform/WindowDC.h"
#include "trading/BullionTraderDlg.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextNotLoggedIn = 50272;
constexpr UINT kTextTradeConnected = 50273;
constexpr UINT kTextTradeConnecting = 50274;
constexpr UINT kTextMarketConnected = 50275;
constexpr UINT kTextMarketConnecting = 50276;
constexpr UINT kTextLoggedIn = 50217;
constexpr WPARAM kCodeServerState = 18;
constexpr WPARAM kCodeLoginInfo = 21;
constexpr COLORREF kColourKey = RGB(255, 0, 255);
constexpr int kColourFace = 19;
constexpr int kColourFrame = 20;
constexpr int kColourText = 81;
// A running counter goes 1, 2, 3, 4 and back to 1, which LineFor shows as no dot up to three dots.
// 0 means not running.
constexpr int kMaxCounter = 4;

bool Connected(int state) {
    return state == NET_STATE_CONNECTED || state == NET_STATE_RECONNECTED;
}

bool LoginStored() {
    return CState::GetInstance()->m_nTradeLoginFlag != 0;
}

// 0 stays 0 when connected; a counter that is not running starts at 1 when not connected.
int CounterFor(bool connected, int counter) {
    // Keeping a running counter as it is lets the dots go on evenly when several state messages
    // come in while the link is down.
    if (connected)
        return 0;
    return counter == 0 ? 1 : counter;
}

CString LineFor(bool connected, UINT okText, UINT waitText, int counter) {
    if (connected)
        return LoadLangText(okText);
    CString line = LoadLangText(waitText);
    // Starts at 1, so a counter of 4 adds three dots. A counter of 0, as before the first state
    // change, adds none.
    for (int i = 1; i < counter; ++i)
        line += u".";
    return line;
}

} // namespace

CDlgNetTip::CDlgNetTip() = default;

CDlgNetTip::~CDlgNetTip() = default;

// The stored login is needed besides both links, so the hide timer leaves the bubble up while
// nobody is logged in.
bool CDlgNetTip::AllConnected() {
    CState* state = CState::GetInstance();
    return LoginStored() && Connected(state->m_nTradeDataState) && Connected(state->m_nMarketState);
}

BOOL CDlgNetTip::CreateTip(CWnd* pMainWnd) {
    const LPCTSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    if (!CreateEx(WS_EX_LAYERED, cls, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 500, 36,
                  pMainWnd ? pMainWnd->m_hWnd : nullptr, 0))
        return FALSE;
    // Opaque: a see-through tip lets the grid's figures under it run into its lines.
    SetLayeredWindowAttributes(kColourKey, 255, LWA_COLORKEY);
    CreateSongFont(m_font, -12, FW_NORMAL, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    LoadBitmapFromResource(kCloseBitmap, m_bmpClose);
    m_pBtnClose = std::make_unique<CSkinButton>();
    m_pBtnClose->Create(u"", CRect(0, 0, 10, 10), this, IDC_CLOSE, WM_NETTIP_CLOSE);
    if (m_bmpClose.GetSafeHandle())
        m_pBtnClose->SetBitmap(static_cast<HBITMAP>(m_bmpClose.GetSafeHandle()), 0, 0, FALSE);
    CState::GetInstance()->AddWnd(m_hWnd);
    // Gives the first paint its text before Show or a timer has run.
    BuildLines();
    return TRUE;
}

void CDlgNetTip::BuildLines() {
    CState* state = CState::GetInstance();
    m_strLines[0] =
        LineFor(Connected(state->m_nTradeDataState), kTextTradeConnected, kTextTradeConnecting, m_nTradeCounter);
    m_strLines[1] =
        LineFor(Connected(state->m_nMarketState), kTextMarketConnected, kTextMarketConnecting, m_nMarketCounter);
    // The trade session counts as logged in only when login information is stored and the session controller,
    // when it has a window, has its trade channel logged in.
    const CBullionTraderDlg* controller = GetBullionTraderDlg();
    const bool channelDown = controller && controller->m_hWnd && !controller->IsTradeLoggedIn();
    m_strLines[2] = LoadLangText(LoginStored() && !channelDown ? kTextLoggedIn : kTextNotLoggedIn);
}

void CDlgNetTip::Show(int bShow, int bDelayed) {
    if (!m_hWnd)
        return;
    if (bShow) {
        CWnd* main = GetOwner();
        if (main && main->IsIconic())
            return;
        BuildLines();
        // Shown without taking the focus from the window the user is working in.
        ShowWindow(SW_SHOWNOACTIVATE);
        // A hide still pending from an earlier call must not take away the bubble that was just
        // shown.
        KillTimer(TIMER_HIDE);
        SetTimer(TIMER_DOTS, kDotsPeriodMs, nullptr);
        return;
    }
    // While the trade-side data server is down, a request to hide is ignored and the bubble stays.
    if (!Connected(CState::GetInstance()->m_nTradeDataState))
        return;
    if (bDelayed) {
        SetTimer(TIMER_HIDE, kHideDelayMs, nullptr);
    } else {
        ShowWindow(SW_HIDE);
        KillTimer(TIMER_DOTS);
    }
}

void CDlgNetTip::OnStateChanged() {
    // Before the main window is entered the state messages change nothing here, neither the
    // counters nor the timers.
    if (!CConfig::GetInstance()->m_bMainWindowEntered)
        return;
    CWnd* main = GetOwner();
    // The bubble is a window of its own, so it has to be hidden here when the main window is
    // hidden.
    if (main && main->m_hWnd && !main->IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        return;
    }
    CState* state = CState::GetInstance();
    // Just the counters change here. The lines follow at the next tick of the dots timer, half a
    // second later at most while it runs.
    m_nTradeCounter = CounterFor(Connected(state->m_nTradeDataState), m_nTradeCounter);
    m_nMarketCounter = CounterFor(Connected(state->m_nMarketState), m_nMarketCounter);
    // Setting a running timer again restarts its 5 s, so each further state message in this state
    // puts the hiding off.
    if (AllConnected())
        SetTimer(TIMER_HIDE, kHideDelayMs, nullptr);
}

void CDlgNetTip::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TIMER_HIDE) {
        // A link may have dropped in the 5 s since the timer was set, so the state is looked at
        // again.
        if (AllConnected()) {
            ShowWindow(SW_HIDE);
            KillTimer(TIMER_DOTS);
        }
        // Stopped even if the bubble stays up; OnStateChanged sets it again once everything is
        // connected.
        KillTimer(TIMER_HIDE);
        return;
    }
    if (nIDEvent == TIMER_DOTS) {
        for (int* counter : {&m_nTradeCounter, &m_nMarketCounter})
            if (*counter != 0)
                *counter = *counter == kMaxCounter ? 1 : *counter + 1;
        BuildLines();
        Invalidate();
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

LRESULT CDlgNetTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NETTIP_CLOSE) {
        // Hidden and not destroyed, so Show can bring the same window back.
        ShowWindow(SW_HIDE);
        return 0;
    }
    if (message == WM_USER + 1) {
        if (wParam == kCodeServerState || wParam == kCodeLoginInfo)
            OnStateChanged();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDlgNetTip::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    BITMAP bm{};
    // Size messages also come while the window is being made, before the button and its picture
    // exist.
    if (!m_pBtnClose || !m_pBtnClose->m_hWnd || !m_bmpClose.GetSafeHandle() || !m_bmpClose.GetBitmap(&bm))
        return;
    // The picture holds three parts of equal height one above the other, so the button takes a
    // third: a 20 x 60 picture gives a 20 x 20 button.
    const int w = bm.bmWidth, h = bm.bmHeight / 3;
    if (cx > w + 5 && cy > h + 5) {
        m_pBtnClose->MoveWindow(cx - 5 - w, 5, w, h);
        m_pBtnClose->ShowWindow(SW_SHOW);
    }
}

BOOL CDlgNetTip::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole client area through a memory DC; erasing before that would just add
    // flicker.
    return TRUE;
}

void CDlgNetTip::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    CColorManager* colours = CColorManager::GetInstance();
    const int w = rc.Width(), h = rc.Height();
    mem.FillSolidRect(&rc, colours->GetColor(kColourFace));
    CRgn bubble, tail;
    bubble.CreateRoundRectRgn(0, 0, w, h - 20, 10, 10);
    // The tail starts 2 pixels above the lower edge of the bubble. The two regions overlap, and
    // the frame runs round both as one outline.
    const POINT points[3] = {{w - 40, h - 22}, {w - 15, h - 22}, {w, h}};
    tail.CreatePolygonRgn(points, 3, ALTERNATE);
    bubble.CombineRgn(&bubble, &tail, RGN_OR);
    CBrush face(colours->GetColor(kColourFace));
    CBrush frame(colours->GetColor(kColourFrame));
    mem.FillRgn(&bubble, &face);
    mem.FrameRgn(&bubble, &frame, 1, 1);
    CFont* old = mem.SelectObject(&m_font);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(colours->GetColor(kColourText));
    for (int i = 0; i < 3; ++i) {
        // Each line is 20 pixels high and they start 25 apart: 10 to 30, 35 to 55 and 60 to 80.
        CRect line(10, 10 + 25 * i, w, 30 + 25 * i);
        mem.DrawText(m_strLines[i], &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    mem.SelectObject(old);
}
