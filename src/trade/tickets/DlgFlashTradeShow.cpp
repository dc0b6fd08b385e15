// The one-click order pop-up: taking an order, the send timer and the time-out, the answer with its sound and the
// remembered lots and range, the four views, language and skin.

#include "trade/tickets/DlgFlashTradeShow.h"

#include "core/Config.h"
#include "core/LogWriter.h"
#include "marketdata/Dict.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/GdiPlus.h"
#include "platform/WindowDC.h"
#include "session/QdConSession.h"
#include "textres/TextRes.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketImages.h"
#include "trade/tickets/TicketTexts.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/ServerRetText.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SongFont.h"

namespace {

// Id of a control in the dialog template, which OnInitDialog hides, and of the button it creates
// instead.
constexpr UINT kPlaceholderButton = 4058;
constexpr COLORREF kSeparator = RGB(51, 51, 51);
constexpr COLORREF kTimeoutRed = RGB(250, 0, 0);
// In characters; a server reason longer than this is drawn from further left to gain width.
constexpr int kLongReason = 15;

// The animation step of the submitting caption, shared by every pop-up.
unsigned g_nSubmitStep = 0;

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

} // namespace

CDlgFlashTradeShow::CDlgFlashTradeShow() : IBaseSkinDialog(IDD) {
    // A zero id or sequence means none in these records, so a new pop-up holds no request and
    // knows no order number.
    CCommTools::ZeroStruct(&m_order);
    CCommTools::ZeroStruct(&m_shownOrder);
    CCommTools::ZeroStruct(&m_sentOrder);
}

CDlgFlashTradeShow::~CDlgFlashTradeShow() = default;

// ---- taking an order -------------------------------------------------------------------------------------------

BOOL CDlgFlashTradeShow::ShowAndSubmit(const ZEP4_DATA_ORDER* pOrder) {
    if (!pOrder)
        return FALSE;
    if (m_bBusy) {
        // The earlier order is still out: this one is refused, never sent and never reported placed.
        if (m_hWnd) {
            ShowWindow(SW_SHOW);
            BringWindowToTop();
        }
        return FALSE;
    }
    m_bBusy = TRUE;
    // Reopens settlement for the new request. m_nResult may still hold the previous outcome, which
    // does no harm: OnOrderAnswer looks at it once m_bAnswered is set, and OnPaint once the pop-up
    // is no longer busy.
    m_bAnswered = FALSE;
    m_bRecordApplied = FALSE;
    m_nShownOrderId = 0;
    m_shownOrder = *pOrder;
    m_nDigits = CTradeData::GetInstance()->GetSymbolDigits(CStringToUtf8(CString(pOrder->symbol)));
    m_sentOrder = *pOrder;
    // The request is held from here: every answer of its sequence comes back to this pop-up.
    m_sentOrder.seq = CTradeData::NextClientSequence();
    CTradeData::GetInstance()->AddPendingRequest({m_sentOrder.seq, REQUEST_FLASH_ORDER});
    m_order = m_sentOrder;
    m_submitStart = SubmitTicksNow();
    m_bSendPending = TRUE;
    if (!m_hWnd)
        return TRUE;
    // Brings back the normal height, since a time-out leaves the window at kTimeoutHeight.
    // Centring comes after the resize for the same reason.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_buttonAction.SetWindowText(TicketText(64759));
    m_buttonAction.Invalidate();
    Invalidate();
    CenterWindow();
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    // Both timers start when the order is taken, so the 60 seconds include the sending delay.
    SetTimer(FLASH_TIMER_SEND, 300);
    SetTimer(FLASH_TIMER_TIMEOUT, 60000);
    return TRUE;
}

// Has to come before the answer for its number to be shown: OnOrderAnswer reads m_order.id when it
// settles the request. A null report leaves the tracked order as it was.
void CDlgFlashTradeShow::SetTrackedOrder(const ZEP4_DATA_ORDER* pOrder) {
    if (pOrder)
        m_order = *pOrder;
}

// Each tick does two jobs: it hands the order over once the delay has passed, and it moves the
// button caption on while the answer is awaited.
void CDlgFlashTradeShow::OnSendTimer() {
    m_lastTick = SubmitTicksNow();
    // The delay is checked on ticks, so sending falls on the first tick after it: with a delay of
    // 500 ms and ticks at 300 and 600 ms, the order goes out at 600. The pending flag is cleared
    // before the hand-over, so no later tick sends the order again.
    if (SendDelayPassed(m_submitStart) && m_bSendPending && m_bBusy) {
        m_bSendPending = FALSE;
        const ZEP4_DATA_ORDER& o = m_sentOrder;
        // Logged before the session is checked, so the order's values are on record even when
        // there is no session to take them.
        WriteLog(3,
                 u"【闪电市价下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,price=%.6f,"
                 u"usedip=%d,stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
                 static_cast<int>(o.accountid), static_cast<int>(o.dir), static_cast<int>(o.type),
                 static_cast<int>(o.status), CString(o.symbol), o.volume, static_cast<int>(o.range), o.price,
                 o.usedip ? 1 : 0, o.stoploss, o.takeprofit, static_cast<int>(o.losspoint),
                 static_cast<int>(o.winpoint));
        if (m_pSession)
            m_pSession->PendOrder(0, m_sentOrder);
        else
            WriteLog(1, u"one-click pop-up: no session to send request %u", m_sentOrder.seq);
    }
    AdvanceSubmitCaption(m_buttonAction, g_nSubmitStep);
    // Comes after the caption step so that the normal caption is what remains once the pop-up is
    // no longer busy.
    if (!m_bBusy) {
        KillTimer(FLASH_TIMER_SEND);
        m_buttonAction.SetWindowText(TicketText(7437));
        m_buttonAction.Invalidate();
        g_nSubmitStep = 0;
    }
}

// ---- the answer ------------------------------------------------------------------------------------------------

void CDlgFlashTradeShow::OnOrderAnswer(const ZEP4_CHICANG_INDENT* pPosition, int nResult) {
    // A request is settled once (its time-out is no answer: a late one still settles it). The opened position
    // arriving after the server's bare success only completes what the pop-up shows; any other second answer changes
    // nothing.
    if (m_bAnswered && m_nResult != TICKET_RESULT_TIMEOUT) {
        // Example: a result 0 without a position settles the request and leaves m_bRecordApplied
        // false. A following 0 with a position fills in the details and sets the flag, so a third
        // report is ignored.
        if (nResult == 0 && m_bSuccess && pPosition && !m_bRecordApplied) {
            m_bRecordApplied = TRUE;
            m_targetInfo.FillFromPosition(*pPosition, ProductNameLanguage());
            m_nDigits = CTradeData::GetInstance()->GetSymbolDigits(pPosition->symbol.Get());
            RememberOrderDefaults();
            if (m_hWnd)
                Invalidate();
        }
        return;
    }
    // Cleared before the window work, since OnCancel and the button refuse to act while busy.
    // Dropping the pending flag keeps a settled order from being sent by a later tick.
    m_bBusy = FALSE;
    m_bSendPending = FALSE;
    m_bAnswered = TRUE;
    if (m_hWnd) {
        KillTimer(FLASH_TIMER_TIMEOUT);
        // The submit caption ends here, not at the next tick of the send timer.
        KillTimer(FLASH_TIMER_SEND);
        g_nSubmitStep = 0;
        if (nResult == TICKET_RESULT_TIMEOUT)
            SetWindowPos(nullptr, 0, 0, kWidth, kTimeoutHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_buttonAction.SetWindowText(TicketText(7437));
        m_buttonAction.Invalidate();
        CenterWindow();
        ShowWindow(SW_SHOW);
        BringWindowToTop();
    }
    m_nResult = nResult;
    m_bSuccess = nResult == 0;
    // The success page names the order by its own number, which the order's report brought; the position the order
    // opened has a number of its own.
    if (m_order.id != 0)
        m_nShownOrderId = m_order.id;
    // Stays false after a bare success, which is what lets a later position complete the page.
    m_bRecordApplied = m_bSuccess && pPosition;
    if (m_bSuccess && pPosition) {
        m_targetInfo.FillFromPosition(*pPosition, ProductNameLanguage());
        m_nDigits = CTradeData::GetInstance()->GetSymbolDigits(pPosition->symbol.Get());
        RememberOrderDefaults();
    }
    if (m_hWnd)
        Invalidate();
    // Played for failures and the time-out as well as for success; a position that merely
    // completes the page returned earlier and makes no sound.
    PlayTradeSound(u"deal_build.wav", 0);
    // Must follow the copy into m_nShownOrderId. Symbol, lots and range stay in m_shownOrder,
    // because a position arriving later still needs them in RememberOrderDefaults.
    m_order.id = m_order.pos = 0;
    m_shownOrder.id = m_shownOrder.pos = 0;
}

// Stores the lots and range that were asked for, not those of the opened position, under the
// mapped symbol code. Volume 0.1 is written as 0.100000 and range 5 as 5. It runs when a
// successful answer brings a position, so failed orders leave the stored values alone.
void CDlgFlashTradeShow::RememberOrderDefaults() {
    const std::string section = CTradeData::GetInstance()->MapSymbolCode(CStringToUtf8(CString(m_shownOrder.symbol)));
    CString hands, band;
    hands.Format(u"%f", m_shownOrder.volume);
    band.Format(u"%d", static_cast<int>(m_shownOrder.range));
    OrderInfoFile::WriteKey(section, u"Hands", hands);
    OrderInfoFile::WriteKey(section, u"Band", band);
}

// ---- window ----------------------------------------------------------------------------------------------------

BOOL CDlgFlashTradeShow::OnInitDialog() {
    IBaseSkinDialog::OnInitDialog();
    if (CWnd* placeholder = GetDlgItem(kPlaceholderButton))
        placeholder->ShowWindow(SW_HIDE);
    const int heights[3] = {14, 12, 14};
    for (int i = 0; i < 3; ++i)
        CreateSongFont(m_fonts[i], -heights[i], i == 2 ? FW_BOLD : FW_NORMAL);
    // Created at the origin and placed by OnSize. Its last argument is the message that WindowProc
    // handles as a click.
    m_buttonAction.Create(TicketText(7437), CRect(0, 0, 132, 28), this, kPlaceholderButton, WM_FLASH_BUTTON);
    m_buttonAction.m_Image.SetImage(640, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonAction.m_clrText = RGB(255, 255, 255);
    // Comes after the button is created, because OnSize moves the button only if its window
    // exists.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    SetWindowText(TicketText(64754));
    // Needs the button window too, and replaces the image and text colour set above with those of
    // the current theme.
    ApplySkin();
    return TRUE;
}

// Keeps the close box at the top right and the button centred near the bottom. For a client width
// of 441 the close box spans 421 to 436 and the button 154 to 286. The size message can arrive
// before the button exists, hence the check.
void CDlgFlashTradeShow::OnSize(UINT nType, int cx, int cy) {
    IBaseSkinDialog::OnSize(nType, cx, cy);
    CRect rc;
    GetClientRect(&rc);
    m_rcClose.SetRect(rc.Width() - 20, 3, rc.Width() - 5, 18);
    if (m_buttonAction.m_hWnd)
        m_buttonAction.MoveWindow(
            CRect((rc.Width() - 132) / 2, rc.bottom - 48, (rc.Width() + 132) / 2, rc.bottom - 20));
}

LRESULT CDlgFlashTradeShow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_FLASH_BUTTON:
        if (!m_bBusy)
            OnCancel();
        return 0;
    // Answered here, so the base class does not see this message.
    case WM_USER + 1:
        return 0;
    default:
        return IBaseSkinDialog::WindowProc(message, wParam, lParam);
    }
}

void CDlgFlashTradeShow::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case FLASH_TIMER_SEND:
        OnSendTimer();
        return;
    case FLASH_TIMER_TIMEOUT:
        // Windows timers repeat until killed, so this makes the time-out fire once per order.
        KillTimer(FLASH_TIMER_TIMEOUT);
        KillTimer(FLASH_TIMER_SEND);
        // KillTimer does not remove a timer message already queued, so the answer may have settled
        // the request by now.
        if (m_bBusy)
            OnOrderAnswer(nullptr, TICKET_RESULT_TIMEOUT);
        return;
    default:
        IBaseSkinDialog::OnTimer(nIDEvent);
        return;
    }
}

// Hides the window instead of calling the base handler, because the same pop-up is used again for
// the next order. HoldsRequest rejects sequence 0, so clearing it is enough to drop the request.
void CDlgFlashTradeShow::OnCancel() {
    // A busy pop-up stays: hiding it would let another order take the answer of this one.
    if (m_bBusy)
        return;
    // Closed, the pop-up lets its request go: a late answer of it reaches no window.
    m_sentOrder.seq = 0;
    ShowWindow(SW_HIDE);
}

// Enter follows the same path as Esc, so it cannot close a busy pop-up either.
void CDlgFlashTradeShow::OnOK() {
    OnCancel();
}

void CDlgFlashTradeShow::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bBusy && m_bPressed) {
        // The close box is ignored while busy.
        m_bPressed = FALSE;
        Invalidate(FALSE);
        // Goes straight to CDialog, stepping over the skin base class's handling of the release.
        CDialog::OnLButtonUp(nFlags, point);
        return;
    }
    IBaseSkinDialog::OnLButtonUp(nFlags, point);
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CDlgFlashTradeShow::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDlgFlashTradeShow::DrawSeparator(CDC* pDC, int y) {
    CRect rc;
    GetClientRect(&rc);
    CPen pen(PS_SOLID, 1, kSeparator);
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(80, y);
    pDC->LineTo(rc.right - 80, y);
    // The pen must be out of the device context before it is destroyed at the end of the function.
    pDC->SelectObject(old);
}

void CDlgFlashTradeShow::DrawOrderLine(CDC* pDC, int nTop, const CString& name, int nDir, double dLots, double dPrice) {
    CRect rc;
    GetClientRect(&rc);
    CString format;
    // Builds the price format first, as the number of decimals varies: with m_nDigits 2 it becomes
    // " @%.2f", and 1234.5 is then printed as " @1234.50".
    format.Format(u" @%%.%df", m_nDigits);
    CString price;
    price.Format(format, dPrice);
    CString lots;
    lots.Format(u" %s %s %s", TicketText(nDir == 1 ? 12033 : 12036), CBullionTradeWnd::FormatPrice(dLots, 2),
                TicketText(64753));
    const CString line = name + lots + price;
    CRect r(0, nTop, rc.right, nTop + 24);
    pDC->DrawText(line, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Busy is tested before the result, since m_nResult may still belong to the previous order. The
// positions derive from the client width: at 441, x0 is 122, icons start at 137 and headings at
// 182.
void CDlgFlashTradeShow::OnPaint() {
    CPaintDC paint(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paint, rc);
    dc.FillSolidRect(&rc, Theme(107));
    dc.SetBkMode(TRANSPARENT);
    const COLORREF text = Theme(112);
    dc.SetTextColor(text);
    CFont* old = dc.SelectObject(&m_fonts[2]);
    CString caption;
    GetWindowText(caption);
    CRect title(10, 3, rc.right - 30, 22);
    dc.DrawText(caption, &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    CRect close = m_rcClose;
    dc.DrawText(u"×", &close, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    const int x0 = rc.Width() / 3 - 25;
    const int top = 30;
    // Leaves the normal 14 px font selected, which the text below the heading relies on.
    auto heading = [&](Gdiplus::Image* icon, int iconY, const CString& s) {
        DrawPngImage(&dc, icon, x0 + 15, iconY);
        CRect r(x0 + 60, top + 20, rc.right - 10, top + 52);
        dc.SelectObject(&m_fonts[2]);
        dc.DrawText(s, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.SelectObject(&m_fonts[0]);
    };
    CTradeData* store = CTradeData::GetInstance();
    if (m_bBusy) {
        const int mode = store->m_settings.TradeMode;
        heading(GetTicketImages().timeout, top + 20, TicketText(mode == 2 ? 64758 : 64757));
        const std::string symbol = CStringToUtf8(CString(m_shownOrder.symbol));
        DrawSeparator(&dc, top + 74);
        DrawOrderLine(&dc, top + 80, store->GetSymbolShowName(symbol), m_shownOrder.dir, m_shownOrder.volume,
                      m_shownOrder.price);
        DrawSeparator(&dc, top + 110);
    } else if (m_nResult == 0) {
        heading(GetTicketImages().success, top + 20, TicketText(46198));
        CRect time(0, top + 56, rc.right, top + 76);
        dc.DrawText(FormatServerTime(m_targetInfo.nTime), &time, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        DrawSeparator(&dc, top + 80);
        DrawOrderLine(&dc, top + 84, store->GetSymbolShowName(m_targetInfo.strSymbol), m_targetInfo.cDir,
                      m_targetInfo.dLots, m_targetInfo.dPrice);
        DrawSeparator(&dc, top + 112);
        CRect number(0, top + 116, rc.right, top + 140);
        // Stays as dashes when no order report brought a number before the answer.
        CString orderNumber = u"---";
        if (m_nShownOrderId != 0)
            orderNumber.Format(u"%u", static_cast<unsigned>(m_nShownOrderId));
        dc.DrawText(TicketText(23537) + orderNumber, &number, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        DrawSeparator(&dc, top + 144);
    } else if (m_nResult == TICKET_RESULT_TIMEOUT) {
        heading(GetTicketImages().timeout, top + 20, TicketText(7748));
        dc.SelectObject(&m_fonts[0]);
        // Measures, then draws: DT_CALCRECT sets the rectangle to the wrapped text without drawing
        // it. The returned rectangle tells the caller where the next piece goes.
        auto piece = [&](const CString& s, int x, int y, COLORREF clr) {
            CRect r(x, y, x + 300, y);
            dc.DrawText(s, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
            dc.SetTextColor(clr);
            dc.DrawText(s, &r, DT_WORDBREAK | DT_NOPREFIX);
            return r;
        };
        const std::vector<CString> lines = TimeoutHintLines();
        const int left = x0 - 25;
        const CRect first = piece(TicketText(62141), left, top + 62, kTimeoutRed);
        const int lineHeight = dc.GetTextExtent(u"..").cy;
        // Continues on the last line of the red text, 3 pixels after it. If that text ends at 120
        // and a line is 14 high, the tail starts at 106. It takes lines[0], so the loop below
        // starts at 1.
        CRect tail(first.right + 3, first.bottom - lineHeight, rc.right - 10, first.bottom);
        dc.SetTextColor(TimeoutHintColour());
        dc.DrawText(lines[0], &tail, DT_SINGLELINE | DT_NOPREFIX);
        int y = first.bottom + 10;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (i == 4)
                y += 10; // 20 before the fifth paragraph
            y = piece(lines[i], left, y, TimeoutHintColour()).bottom + 10;
        }
    } else {
        heading(GetTicketImages().failure, top + 40, TicketText(23543));
        const CString reason = GetServerRetText(m_nResult);
        // At a client width of 441, a reason of up to 15 characters starts at 182, in line with
        // the heading, and a longer one at 137.
        CRect box((reason.GetLength() > kLongReason ? x0 + 15 : x0 + 60), top + 80, rc.right - 20, top + 140);
        dc.SetTextColor(text);
        // The clip keeps wrapped text inside the 60 pixel box; restoring the saved state lifts it
        // again.
        dc.SaveDC();
        dc.IntersectClipRect(&box);
        dc.DrawText(reason, &box, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.RestoreDC(-1);
    }
    dc.SelectObject(old);
}

void CDlgFlashTradeShow::UpdateLang() {
    if (!m_hWnd || !m_buttonAction.m_hWnd)
        return;
    SetWindowText(TicketText(64754));
    m_buttonAction.SetWindowText(TicketText(7437));
    m_buttonAction.Invalidate();
    // The texts of the views are fetched while painting, so a repaint is enough to switch their
    // language.
    Invalidate();
}

// Sets up just the button, because OnPaint reads the window's own theme colours each time it
// draws. Does nothing until both windows exist.
void CDlgFlashTradeShow::ApplySkin() {
    if (!m_hWnd || !m_buttonAction.m_hWnd)
        return;
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    m_buttonAction.m_Image.SetImage(white ? 640 : 645, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonAction.m_clrText = white ? RGB(0, 0, 0) : RGB(255, 255, 255);
    m_buttonAction.m_clrBk = white ? RGB(255, 255, 255) : RGB(0, 0, 0);
    m_buttonAction.Invalidate();
    Invalidate();
}
