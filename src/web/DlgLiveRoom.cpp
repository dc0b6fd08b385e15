/*
 * Paints and drives a small pop-up pane that has two shapes, a collapsed bar and an expanded
 * window. m_bCollapsed and m_bReminder hold the state, and UpdateState turns them into button
 * faces, browser visibility and window placement. OnSize then fills m_rcLayout, which OnPaint,
 * HitTest and OnNcHitTest read, so drawing and mouse handling share one set of rectangles. Clicks
 * change the state in three ways: messages from the two skin buttons, WM_COMMAND from the statics,
 * and OnLButtonUp on the painted texts and card buttons.
 */
#include "web/DlgLiveRoom.h"

#include "core/LangPublic.h"
#include "platform/DC.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SystemInfo.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

// A COLORREF holds its bytes as 0x00BBGGRR, so kHover 0xFF0000 is pure blue, and kAmber 0x308FBB
// is red 187, green 143, blue 48.
constexpr COLORREF kText = 0x484848;
constexpr COLORREF kAmber = 0x308FBB;
constexpr COLORREF kHover = 0xFF0000;
constexpr COLORREF kFrame = 0x999999;
constexpr COLORREF kCardFrame = 0x3091B5;
constexpr COLORREF kCardValue = 0x84709B;
constexpr COLORREF kCardButton = 0x0064DF;
constexpr COLORREF kStaticHover = 0xC80000;
constexpr UINT kLeftText = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kCentredText = kLeftText | DT_CENTER;

constexpr UINT kTextTitle = 52000;
constexpr UINT kTextCardHead = 52003;
constexpr UINT kTextCardLabel = 52006;
constexpr UINT kTextCardButton1 = 52009;
constexpr UINT kTextCardButton2 = 52012;
constexpr UINT kTextStartLabel = 52015;
constexpr UINT kTextLink = 52018;
constexpr UINT kTextTitleLabel = 52021;

CString AnsiText(const std::string& text) {
    return AnsiToCString(text);
}

} // namespace

// The bottom edge is the same in both shapes, so toggling grows or shrinks the pane upwards. With
// a 1920 x 1080 screen and a work area from left 0 to bottom 1040, taskBar is 40; the collapsed
// top is 1080 - 25 - 40 - 90 = 925 and the expanded top 595, both ending at 1015.
CRect LiveRoomPlacement(BOOL bCollapsed, const CRect& rcScreen, const CRect& rcWorkArea) {
    const CSize size = bCollapsed ? CSize(260, 90) : CSize(820, 420);
    const int taskBar = rcScreen.bottom > rcWorkArea.bottom ? rcScreen.bottom - rcWorkArea.bottom : 0;
    const int top = rcScreen.Height() - 25 - taskBar - size.cy;
    return CRect(rcWorkArea.left + 5, top, rcWorkArea.left + 5 + size.cx, top + size.cy);
}

CDlgLiveRoom::CDlgLiveRoom() : CDialog(IDD) {
    CreateSongFont(m_fontBold, 14, FW_BOLD);
    CreateSongFont(m_fontNormal, 13, FW_NORMAL);
    m_bmpToggleCollapsed.LoadBitmap(771);
    m_bmpCloseCollapsed.LoadBitmap(775);
    m_bmpToggleExpanded.LoadBitmap(774);
    m_bmpCloseExpanded.LoadBitmap(775);
    m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CDlgLiveRoom::~CDlgLiveRoom() = default;

BOOL CDlgLiveRoom::OnInitDialog() {
    CDialog::OnInitDialog();
    // The buttons start with empty rectangles; OnSize places and shows them. Their last argument
    // is the message WindowProc answers.
    m_buttonToggle.Create(u"", CRect(), this, IDC_TOGGLE, WM_LIVEROOM_TOGGLE);
    m_buttonClose.Create(u"", CRect(), this, IDC_CLOSE, WM_LIVEROOM_CLOSE);
    SetFaces(771);
    if (m_htmlView.CreateInPlace(IDC_BROWSER, this)) {
        m_htmlView.ShowWindow(SW_HIDE);
        m_htmlView.m_bOpenLinksInBrowser = TRUE;
    }
    for (UINT id : {IDC_TITLE, IDC_LINK}) {
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    }
    if (CWnd* link = GetDlgItem(IDC_LINK))
        link->SetWindowText(LoadLangText(kTextLink));
    SetWindowPos(nullptr, 0, 0, 260, 90, SWP_NOMOVE);
    return TRUE;
}

void CDlgLiveRoom::SetFaces(UINT nToggle) {
    CBitmap& toggle = nToggle == 771 ? m_bmpToggleCollapsed : m_bmpToggleExpanded;
    CBitmap& close = nToggle == 771 ? m_bmpCloseCollapsed : m_bmpCloseExpanded;
    if (m_buttonToggle.m_hWnd) {
        m_buttonToggle.SetBitmap(static_cast<HBITMAP>(toggle.GetSafeHandle()), 0, 0, FALSE);
        m_buttonToggle.Invalidate();
    }
    if (m_buttonClose.m_hWnd) {
        m_buttonClose.SetBitmap(static_cast<HBITMAP>(close.GetSafeHandle()), 0, 0, FALSE);
        m_buttonClose.Invalidate();
    }
}

void CDlgLiveRoom::SetLiveInfo(int bHideLink, int bReminder, const LiveRoomInfo& info) {
    m_liveInfo = info;
    m_bHideLink = bHideLink;
    m_bReminder = bReminder;
    m_strStartTime = AnsiText(info.strStart);
    m_strLecturer = AnsiText(info.strLecturer);
    m_strTitle = AnsiText(info.strTitle);
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->SetWindowText(m_strTitle);
    // Only a reminder forces the pane open; otherwise it keeps its present shape and just
    // repaints. The flags are stored above because UpdateState reads m_bReminder to decide on the
    // browser.
    if (bReminder) {
        m_bCollapsed = 0;
        UpdateState();
    }
    Invalidate();
}

void CDlgLiveRoom::ShowBlankPage() {
    if (m_htmlView.m_hWnd)
        m_htmlView.Navigate2(GetHtmlPageDir() + u"/blank.html");
}

void CDlgLiveRoom::UpdateState() {
    if (m_bCollapsed) {
        SetFaces(771);
        if (m_htmlView.m_hWnd)
            m_htmlView.ShowWindow(SW_HIDE);
        ShowBlankPage();
    } else {
        SetFaces(774);
        for (UINT id : {IDC_LINK, IDC_TITLE}) {
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
        }
        // The reminder card is painted on the pane itself, so the browser child has to be hidden
        // or it would cover the card.
        if (m_htmlView.m_hWnd)
            m_htmlView.ShowWindow(m_bReminder ? SW_HIDE : SW_SHOW);
    }
    CRect place;
    GetPlacement(&place);
    MoveWindow(&place, TRUE);
    // MoveWindow brings a WM_SIZE only when the size changes, so one is posted to redo layout and
    // repaint in every case, such as a reminder arriving while the pane is already expanded.
    PostMessage(WM_SIZE, SIZE_RESTORED, 0);
}

void CDlgLiveRoom::GetPlacement(RECT* pRect) const {
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    *pRect = LiveRoomPlacement(m_bCollapsed, screen, work);
}

void CDlgLiveRoom::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // The client area's own size: the state update posts WM_SIZE without one.
    CRect client;
    GetClientRect(&client);
    // The rectangles of both shapes are computed each time; the readers pick those that apply. A
    // 260 x 90 client gives y1 = 35, so the start row spans 35 to 55 and the title row 65 to 85.
    // An 820 x 420 client gives cl = 477 / 2 = 238 and ct = 133 + 26 = 159, so the card covers
    // (238, 159) to (581, 313).
    const int W = client.Width(), H = client.Height();
    const int y1 = (H - 20) / 2;
    const int cl = (W - 343) / 2;
    const int ct = (H - 154) / 2 + 26;
    m_rcLayout[RC_TITLE] = CRect(10, 5, W / 2 + 10, 31);
    m_rcLayout[RC_TOGGLE] = CRect(W - 51, 5, W - 28, 28);
    m_rcLayout[RC_CLOSE] = CRect(W - 28, 5, W - 5, 28);
    m_rcLayout[RC_START_LABEL] = CRect(10, y1, 80, y1 + 20);
    m_rcLayout[RC_START_TIME] = CRect(80, y1, 140, y1 + 20);
    m_rcLayout[RC_LINK] = CRect(W - 105, y1, W - 5, y1 + 20);
    m_rcLayout[RC_TITLE_LABEL] = CRect(10, y1 + 30, 50, y1 + 50);
    m_rcLayout[RC_TITLE_TEXT] = CRect(50, y1 + 30, W - 10, y1 + 50);
    m_rcLayout[RC_CAPTION_BAR] = CRect(0, 0, W, 31);
    m_rcLayout[RC_CARD] = CRect(cl, ct, cl + 343, ct + 154);
    m_rcLayout[RC_CARD_HEAD] = CRect(cl, ct, cl + 343, ct + 28);
    m_rcLayout[RC_CARD_LABEL] = CRect(cl + 10, ct + 48, cl + 86, ct + 73);
    m_rcLayout[RC_CARD_VALUE] = CRect(cl + 87, ct + 48, cl + 338, ct + 73);
    m_rcLayout[RC_CARD_BUTTON1] = CRect(cl + 73, ct + 113, cl + 171, ct + 144);
    m_rcLayout[RC_CARD_BUTTON2] = CRect(cl + 191, ct + 113, cl + 289, ct + 144);
    if (CWnd* link = GetDlgItem(IDC_LINK))
        link->MoveWindow(&m_rcLayout[RC_LINK], TRUE);
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->MoveWindow(&m_rcLayout[RC_TITLE_TEXT], TRUE);
    if (m_buttonToggle.m_hWnd) {
        m_buttonToggle.MoveWindow(&m_rcLayout[RC_TOGGLE], TRUE);
        m_buttonToggle.ShowWindow(SW_SHOW);
    }
    if (m_buttonClose.m_hWnd) {
        m_buttonClose.MoveWindow(&m_rcLayout[RC_CLOSE], TRUE);
        m_buttonClose.ShowWindow(SW_SHOW);
    }
    // Leaves a 5 pixel strip at the left, right and bottom, where OnNcHitTest finds the resize
    // borders; a browser reaching the edge would take those mouse messages itself.
    if (m_htmlView.m_hWnd)
        m_htmlView.MoveWindow(5, 36, W - 10, H - 41, TRUE);
    CRect window;
    GetWindowRect(&window);
    CRgn region;
    region.CreateRoundRectRgn(0, 0, window.Width(), window.Height(), 3, 3);
    SetWindowRgn(&region, TRUE);
    Invalidate();
}

BOOL CDlgLiveRoom::OnEraseBkgnd(CDC*) {
    return TRUE; // the paint covers the client area
}

void CDlgLiveRoom::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paint, client);
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    CBrush frame(kFrame);
    dc.FrameRect(&client, &frame);
    CFont* previous = dc.SelectObject(&m_fontBold);
    dc.SetTextColor(kText);
    auto text = [&](UINT id, int rc, UINT format) {
        const CString s = LoadLangText(id);
        dc.DrawText(s, s.GetLength(), &m_rcLayout[rc], format);
    };
    text(kTextTitle, RC_TITLE, kLeftText);
    if (m_bCollapsed) {
        dc.SelectObject(&m_fontNormal);
        text(kTextStartLabel, RC_START_LABEL, kLeftText);
        dc.DrawText(m_strStartTime, m_strStartTime.GetLength(), &m_rcLayout[RC_START_TIME], kLeftText);
        if (!m_bHideLink) {
            dc.SelectObject(&m_fontBold);
            dc.SetTextColor(m_nHover == 2 ? kHover : kAmber);
            text(kTextLink, RC_LINK, kLeftText);
        }
        dc.SelectObject(&m_fontNormal);
        dc.SetTextColor(kText);
        text(kTextTitleLabel, RC_TITLE_LABEL, kLeftText);
        dc.SetTextColor(m_nHover == 1 ? kHover : kText);
        dc.DrawText(m_strTitle, m_strTitle.GetLength(), &m_rcLayout[RC_TITLE_TEXT], kLeftText);
    }
    if (m_bReminder) {
        // The bar covers the title drawn earlier, so the title is drawn a second time on top of
        // it.
        dc.FillSolidRect(&m_rcLayout[RC_CAPTION_BAR], kAmber);
        text(kTextTitle, RC_TITLE, kLeftText);
        CBrush cardFrame(kCardFrame);
        dc.FrameRect(&m_rcLayout[RC_CARD], &cardFrame);
        dc.SetTextColor(RGB(0, 0, 0));
        text(kTextCardHead, RC_CARD_HEAD, kCentredText);
        dc.SetTextColor(kText);
        text(kTextCardLabel, RC_CARD_LABEL, kLeftText);
        dc.SetTextColor(kCardValue);
        dc.DrawText(m_strTitle, m_strTitle.GetLength(), &m_rcLayout[RC_CARD_VALUE], kLeftText);
        CBrush button(kCardButton);
        for (const auto& [rc, id] :
             {std::pair{RC_CARD_BUTTON1, kTextCardButton1}, {RC_CARD_BUTTON2, kTextCardButton2}}) {
            const CRect& r = m_rcLayout[rc];
            CRgn region;
            region.CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, 3, 3);
            // A frame as thick as the region, 98 x 31 here, fills the whole button with the brush.
            dc.FrameRgn(&region, &button, r.Width(), r.Height());
            dc.SetTextColor(kText);
            text(id, rc, kCentredText);
        }
    }
    dc.SelectObject(previous);
}

// PtInRect leaves out the right and bottom edges, so the touching toggle and close boxes never
// both match: x = W - 28 belongs to close. The index picked for the other two tests follows
// m_bCollapsed because the rectangles of both shapes are filled at once. A repaint is asked for
// only when the code changes, not on every mouse move.
int CDlgLiveRoom::HitTest(CPoint point) {
    int hover = 0;
    if (m_rcLayout[RC_CLOSE].PtInRect(point))
        hover = m_bCollapsed ? 4 : 6;
    else if (m_rcLayout[RC_TOGGLE].PtInRect(point))
        hover = m_bCollapsed ? 3 : 5;
    else if (m_rcLayout[m_bCollapsed ? RC_TITLE_TEXT : RC_CARD_BUTTON1].PtInRect(point))
        hover = m_bCollapsed ? 1 : 7;
    else if (m_rcLayout[m_bCollapsed ? RC_LINK : RC_CARD_BUTTON2].PtInRect(point))
        hover = m_bCollapsed ? 2 : 8;
    if (hover != m_nHover) {
        m_nHover = hover;
        Invalidate();
    }
    return hover;
}

// Sees moves over child windows as well, so the point is taken from the message's screen position
// and not from lParam, which is relative to the window it was sent to.
BOOL CDlgLiveRoom::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_MOUSEMOVE) {
        CPoint point = pMsg->pt;
        ScreenToClient(&point);
        HitTest(point);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgLiveRoom::OnLButtonUp(UINT nFlags, CPoint point) {
    const int hover = HitTest(point);
    if ((m_bCollapsed && (hover == 1 || hover == 2)) || (!m_bCollapsed && hover == 7)) {
        // Must be cleared before UpdateState, which shows the browser only without a reminder.
        m_bReminder = 0;
        m_bHideLink = 0;
        m_bCollapsed = 0;
        UpdateState();
    } else if (!m_bCollapsed && hover == 8) {
        // The second card button dismisses the pane but leaves m_bCollapsed at 0, so the expanded
        // shape is kept.
        m_bReminder = 0;
        m_bHideLink = 0;
        ShowWindow(SW_HIDE);
    }
    CDialog::OnLButtonUp(nFlags, point);
}

LRESULT CDlgLiveRoom::OnNcHitTest(CPoint point) {
    CPoint p = point;
    ScreenToClient(&p);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    if (m_bCollapsed) {
        // For a client 260 wide the drag area is (2, 2) to (207, 31), ending before the toggle
        // button. Reporting HTCAPTION lets the system move the window by it.
        if (CRect(2, 2, m_rcLayout[RC_TOGGLE].left - 2, m_rcLayout[RC_TITLE].bottom).PtInRect(p))
            return HTCAPTION;
        return CDialog::OnNcHitTest(point);
    }
    const struct {
        CRect area;
        LRESULT code;
    } areas[] = {
        {CRect(5, 0, W - 5, m_rcLayout[RC_TITLE].bottom), HTCAPTION},
        {CRect(0, 0, 5, H - 5), HTLEFT},
        {CRect(W - 5, 5, W, H - 5), HTRIGHT},
        {CRect(5, 0, W - 5, 5), HTTOP},
        {CRect(5, H - 5, W - 5, H), HTBOTTOM},
        {CRect(W - 5, H - 5, W, H), HTBOTTOMRIGHT},
        {CRect(0, H - 5, 5, H), HTBOTTOMLEFT},
        {CRect(0, 0, 5, 5), HTTOPLEFT},
        {CRect(W - 5, 0, W, 5), HTTOPRIGHT},
    };
    // The first area holding the point decides. With 820 x 420, (817, 417) misses the right strip,
    // which stops at y = 415, and the bottom strip, which stops at x = 815, and ends as
    // HTBOTTOMRIGHT.
    for (const auto& a : areas) {
        if (a.area.PtInRect(p))
            return a.code;
    }
    return CDialog::OnNcHitTest(point);
}

HBRUSH CDlgLiveRoom::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (id == static_cast<int>(IDC_LINK) || id == static_cast<int>(IDC_TITLE)) {
        const bool hot = m_bCollapsed && m_nHover == (id == static_cast<int>(IDC_LINK) ? 2 : 1);
        pDC->SetBkColor(RGB(255, 255, 255));
        pDC->SetTextColor(hot ? kStaticHover : (id == static_cast<int>(IDC_LINK) ? kAmber : kText));
        // The control goes on using the brush after this returns, so it has to be a member and not
        // a local.
        return static_cast<HBRUSH>(m_brushWhite.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

LRESULT CDlgLiveRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LIVEROOM_TOGGLE:
        // m_bReminder is left alone, so toggling back to the expanded shape shows the card again.
        m_bCollapsed = !m_bCollapsed;
        UpdateState();
        return 0;
    case WM_LIVEROOM_CLOSE:
        ShowBlankPage();
        ShowWindow(SW_HIDE);
        return 0;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        if ((id == IDC_LINK || id == IDC_TITLE) && m_bCollapsed) {
            m_bCollapsed = 0;
            UpdateState();
        }
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
