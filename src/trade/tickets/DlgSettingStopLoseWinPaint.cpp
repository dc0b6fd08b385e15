// The stop-loss/take-profit dialog's window: controls made at initialisation, the layout, the arrows under the
// mouse, the input page with the estimated profits, the success, failure and time-out pages, language and skin.

#include <algorithm>
#include <iterator>

#include "core/Config.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/GdiPlus.h"
#include "platform/WindowDC.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketImages.h"
#include "trade/tickets/TicketTexts.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/ServerRetText.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr COLORREF kTimeoutRed = RGB(250, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Result rows are written at the input page's left edge and moved right by this much: the position
// number's box, which starts at 30, lands at 140, the same left edge as the success picture.
constexpr int kResultShift = 110;
constexpr int kResultMargin = 10; // the result rows end this far inside the window
constexpr int kLongReason = 15;   // a longer reason starts further left
constexpr UINT kSuccessHeading = 64742;

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

// Gives an amount the colour of its sign. Values from -0.0001 to 0.0001 count as zero and take the
// neutral entry, so rounding noise in an estimated profit doesn't tint it. TicketRedForRise swaps
// the gain and loss colours, so both branches have to ask it.
COLORREF AmountColour(double v) {
    if (v > 0.0001)
        return Theme(TicketRedForRise() ? 173 : 172);
    if (v < -0.0001)
        return CColorManager::GetInstance()->GetDownColor(TicketRedForRise());
    return Theme(174);
}

// Works on a copy because OffsetRect changes the rectangle in place, and callers use the same base
// rectangle for several pages.
CRect Shifted(const CRect& rc, int dx, int dy) {
    CRect r = rc;
    r.OffsetRect(dx, dy);
    return r;
}

} // namespace

void CDlgSettingStopLoseWin::DoDataExchange(CDataExchange* pDX) {
    IBaseSkinDialog::DoDataExchange(pDX);
    // Only the two price boxes are bound by control id here; the switches and buttons are created
    // in OnInitDialog.
    DDX_Control(pDX, 4050, m_editStopLoss);
    DDX_Control(pDX, 4051, m_editTakeProfit);
}

// The order matters. The bold font must exist before the buttons and boxes that receive it, and
// the controls must exist before the resize, because OnSize places them through LayoutControls.
// ApplySkin comes after the buttons, since it returns early without a submit button.
BOOL CDlgSettingStopLoseWin::OnInitDialog() {
    IBaseSkinDialog::OnInitDialog();
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    CreateSongFont(m_fontBold, -16, FW_BOLD, GB2312_CHARSET);
    CreateSongFont(m_fontText, -14, FW_NORMAL, GB2312_CHARSET);
    // A placeholder: the switches stay at this size only until LayoutControls moves them.
    const CRect none(0, 0, 10, 10);
    CreateTradeButtons(this,
                       {
                           {&m_buttonSubmit, 1001, TicketText(23711), 640, WM_SLTP_SUBMIT},
                           {&m_buttonCancel, 1002, TicketText(23714), 641, WM_SLTP_CANCEL},
                           {&m_buttonStatus, 1003, TicketText(64759), 640, WM_SLTP_STATUS},
                       },
                       &m_fontBold);
    m_chkStopLoss.Create(TicketText(46162), none, this, 1005, WM_SLTP_STOPLOSS);
    m_chkTakeProfit.Create(TicketText(46165), none, this, 1006, WM_SLTP_TAKEPROFIT);
    // Tab walks the rows in reading order, each switch before its box: a switch with the keys ticks by Space, and a
    // window with no level set has only the switches to go to.
    m_chkStopLoss.ModifyStyle(0, WS_TABSTOP);
    m_chkTakeProfit.ModifyStyle(0, WS_TABSTOP);
    // Tab follows the z-order, and SetWindowPos puts a window directly behind the one it is given.
    // The three calls therefore build a chain: stop-loss switch, its box, take-profit switch, its
    // box. The flags make the zero position and size count for nothing.
    constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (m_editStopLoss.m_hWnd && m_editTakeProfit.m_hWnd) {
        m_editStopLoss.SetWindowPos(&m_chkStopLoss, 0, 0, 0, 0, kOrderOnly);
        m_chkTakeProfit.SetWindowPos(&m_editStopLoss, 0, 0, 0, 0, kOrderOnly);
        m_editTakeProfit.SetWindowPos(&m_chkTakeProfit, 0, 0, 0, 0, kOrderOnly);
    }
    for (CTradeEdit2* edit : {&m_editStopLoss, &m_editTakeProfit})
        if (edit->m_hWnd) {
            edit->SetFont(&m_fontBold);
            edit->SetWindowTextW(m_strNotSet);
        }
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    ApplySkin();
    ShowControlsForState();
    return TRUE;
}

// Size messages can arrive before OnInitDialog has made the controls, hence the check on the
// submit button. Row positions are fixed, while the buttons follow the client size.
void CDlgSettingStopLoseWin::LayoutControls() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width(), H = rc.Height();
    m_rcClose.SetRect(W - 20, 3, W - 5, 18);
    m_chkStopLoss.MoveWindow(CRect(30, 31, 100, 51));
    m_editStopLoss.MoveWindow(CRect(110, 31, 210, 51));
    m_chkTakeProfit.MoveWindow(CRect(30, 71, 100, 91));
    m_editTakeProfit.MoveWindow(CRect(110, 71, 210, 91));
    // The index order is tied to the SLTP_HIT codes, which HitTest derives by adding the index to
    // 201; reordering one without the other would step the wrong level. The pixel row between the
    // two arrows of a pair (y 41 and y 81) belongs to neither, because PtInRect leaves out the
    // bottom edge.
    m_rcArrows[0].SetRect(210, 31, 222, 41);
    m_rcArrows[1].SetRect(210, 42, 222, 52);
    m_rcArrows[2].SetRect(210, 71, 222, 81);
    m_rcArrows[3].SetRect(210, 82, 222, 92);
    const int left = (W - 260) / 2;
    m_buttonSubmit.MoveWindow(CRect(left, H - 43, left + 130, H - 15));
    m_buttonCancel.MoveWindow(CRect(left + 150, H - 43, left + 280, H - 15));
    // Shares the row with the other two buttons and overlaps both (170 to 290 at a client width of
    // 460, against 100 to 230 and 250 to 380), so it can't be shown together with them.
    m_buttonStatus.MoveWindow(CRect(W / 2 - 60, H - 43, W / 2 + 60, H - 15));
}

void CDlgSettingStopLoseWin::OnSize(UINT nType, int cx, int cy) {
    IBaseSkinDialog::OnSize(nType, cx, cy);
    LayoutControls();
}

// Returns the arrow's mouse code, or 0 for no arrow. A point in the third rectangle, index 2,
// gives 201 + 2 = 203, take-profit up.
int CDlgSettingStopLoseWin::HitTest(CPoint point) const {
    for (int i = 0; i < 4; ++i)
        if (m_rcArrows[i].PtInRect(point))
            return SLTP_HIT_STOPLOSS_UP + i;
    return 0;
}

void CDlgSettingStopLoseWin::OnMouseMove(UINT nFlags, CPoint point) {
    IBaseSkinDialog::OnMouseMove(nFlags, point);
    m_nHotCode = HitTest(point);
}

void CDlgSettingStopLoseWin::OnLButtonDown(UINT nFlags, CPoint point) {
    IBaseSkinDialog::OnLButtonDown(nFlags, point);
    m_nPressedCode = HitTest(point);
    // The arrow rectangles stay set on every page, so without the state check a click on a result
    // page could still step a hidden level.
    if (m_nState != TICKET_STATE_INPUT || m_nPressedCode == 0)
        return;
    // The arrow's box takes the keys before it steps: the stepped value is then wholly selected where the trader types.
    CTradeEdit2& box = m_nPressedCode <= SLTP_HIT_STOPLOSS_DOWN ? m_editStopLoss : m_editTakeProfit;
    if (box.m_hWnd && box.IsWindowEnabled() && ::GetFocus() != box.m_hWnd)
        GotoDlgCtrl(&box);
    // Calling the timer handler directly makes the first step happen on the press itself; the
    // timer then repeats it every 300 ms while the button is held. The pressed code must already
    // be set at this point.
    OnTimer(SLTP_TIMER_REPEAT);
    SetTimer(SLTP_TIMER_REPEAT, 300);
}

void CDlgSettingStopLoseWin::OnLButtonUp(UINT nFlags, CPoint point) {
    // Stops the repeat wherever the button is released, over an arrow or not. Killing a timer that
    // isn't running does no harm.
    KillTimer(SLTP_TIMER_REPEAT);
    m_nPressedCode = 0;
    if (m_bPressed && m_nHotItem == 0 && m_nState == TICKET_STATE_RESULT && m_nResult == TICKET_RESULT_TIMEOUT)
        RequestAllOrders(); // the close box after a time-out: the lists are asked again first
    IBaseSkinDialog::OnLButtonUp(nFlags, point);
}

// ---- painting --------------------------------------------------------------------------------------------------

BOOL CDlgSettingStopLoseWin::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// A format of 0 means the tickets' default line format, so a caller can't ask for a plain top-left
// drawing, whose flags are 0 too.
void CDlgSettingStopLoseWin::DrawText16(CDC* pDC, const CString& text, const CRect& rc, COLORREF clr, UINT nFormat) {
    DrawTicketLine(pDC, &m_fontBold, text, rc, clr, nFormat ? nFormat : kTicketLineFormat);
}

// The page is composed in a memory DC that covers the whole client area, which is why OnEraseBkgnd
// erases nothing. The memory DC is declared after the paint DC and is therefore destroyed first,
// while its target still exists. The submitting state draws the input page too.
void CDlgSettingStopLoseWin::OnPaint() {
    CPaintDC paint(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paint, rc);
    dc.FillSolidRect(&rc, Theme(0));
    CString caption;
    GetWindowText(caption);
    DrawText16(&dc, caption, CRect(10, 3, rc.right - 30, 22), Theme(112));
    DrawText16(&dc, u"×", m_rcClose, Theme(112), DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    if (m_nState == TICKET_STATE_RESULT)
        DrawResultPage(&dc, rc);
    else
        DrawInputPage(&dc);
}

void CDlgSettingStopLoseWin::DrawInputPage(CDC* pDC) {
    const COLORREF text = Theme(112);
    // Plain drawing clipped at the rectangle's right edge. The bounds run to the window's edge: a price of five
    // whole figures and two decimals lost its last decimal in a narrower box.
    const UINT clipped = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;
    CRect client;
    GetClientRect(&client);
    DrawText16(pDC, m_strStopLossRange, CRect(230, 31, client.right - 10, 51), text, clipped);
    DrawText16(pDC, m_strTakeProfitRange, CRect(230, 71, client.right - 10, 91), text, clipped);
    DrawSkinSpinEdit(&m_editStopLoss, pDC, SLTP_HIT_STOPLOSS_UP);
    DrawSkinSpinEdit(&m_editTakeProfit, pDC, SLTP_HIT_TAKEPROFIT_UP);
    DrawText16(pDC, TicketText(61527), CRect(30, 131, 130, 151), text);
    CFont* old = pDC->SelectObject(&m_fontBold);
    // The two profits stand on one line as "loss / profit", each placed by the measured width of
    // what comes before. The bold font must be the one selected for measuring, since DrawText16
    // draws with it. With a first text 60 px wide it covers 135 to 195 and the slash starts at
    // 197; with a slash 5 px wide the second text starts at 206.
    const int lossWidth = pDC->GetTextExtent(m_strStopLossProfit).cx;
    pDC->SelectObject(old);
    const CRect values(135, 131, 335, 151);
    DrawText16(pDC, m_strStopLossProfit, CRect(values.left, values.top, values.left + lossWidth, values.bottom),
               AmountColour(m_dStopLossProfit));
    const int slash = values.left + lossWidth + 2;
    DrawText16(pDC, u"/", CRect(slash, values.top, slash + 10, values.bottom), text);
    CFont* again = pDC->SelectObject(&m_fontBold);
    const int slashWidth = pDC->GetTextExtent(u"/").cx;
    pDC->SelectObject(again);
    DrawText16(pDC, m_strTakeProfitProfit, CRect(slash + slashWidth + 4, values.top, values.right, values.bottom),
               AmountColour(m_dTakeProfitProfit));
}

CString CDlgSettingStopLoseWin::SuccessHeading() {
    return TicketText(kSuccessHeading);
}

// Result 0 is the success page, TICKET_RESULT_TIMEOUT the time-out page, and any other value a
// failure whose reason comes from GetServerRetText. Each branch puts the old font back before it
// leaves, so the DC never keeps a font of this dialog selected.
void CDlgSettingStopLoseWin::DrawResultPage(CDC* pDC, const CRect& rc) {
    const COLORREF text = Theme(112);
    const CRect heading(70, 42, 370, 62);
    if (m_nResult == 0) {
        DrawPngImage(pDC, GetTicketImages().success, 140, 42);
        DrawText16(pDC, SuccessHeading(), Shifted(heading, kResultShift, 0), text);
        DrawText16(pDC, u"#" + m_position.strPosId, Shifted(CRect(30, 92, 110, 112), kResultShift, -10), text);
        DrawText16(pDC, FormatServerTime(m_pos.close_time), Shifted(CRect(120, 92, 320, 112), kResultShift, -10), text);
        auto level = [&](double v) {
            // A level within 0.001 of zero counts as not set and shows the not-set text instead of
            // a price.
            return v > -0.001 && v < 0.001 ? m_strNotSet : CBullionTradeWnd::FormatPrice(v, m_nDigits);
        };
        // Each piece in its box, or a gap after the piece before when that ran longer (the English labels would
        // otherwise be cut to "St..."); a row too long for the window moves left to end inside it.
        CFont* old = pDC->SelectObject(&m_fontBold);
        const struct {
            CString text;
            int left, right, gap;
        } pieces[] = {{TicketLabel(30015), 30, 80, 2},
                      {level(m_pos.stoploss), 80, 150, 10},
                      {TicketLabel(30018), 160, 210, 2},
                      {level(m_pos.takeprofit), 210, 280, 0}};
        CRect boxes[std::size(pieces)];
        int next = 0;
        for (std::size_t i = 0; i < std::size(pieces); ++i) {
            const int width = pDC->GetTextExtent(pieces[i].text).cx;
            // Example: labels of 70 px and prices of 55 px. The first label covers 30 to 100, so
            // the price starts at 102 instead of 80 and ends at 157; the second label starts at
            // 167 instead of 160, and its price runs from 239 to 294. The row's end, next, is then
            // 294.
            const int start = std::max(pieces[i].left, next);
            boxes[i] = CRect(start, 112, std::max(pieces[i].right, start + width), 132);
            next = start + width + pieces[i].gap;
        }
        // The usual shift is 110, less when the row would pass the margin, and never negative. In
        // a client 460 wide, a row ending at 294 moves the full 110, while one ending at 400 moves
        // only 50 and stops at 450.
        const int shift = std::max(0, std::min(kResultShift, static_cast<int>(rc.right) - kResultMargin - next));
        for (std::size_t i = 0; i < std::size(pieces); ++i)
            DrawText16(pDC, pieces[i].text, Shifted(boxes[i], shift, 0), text);
        pDC->SelectObject(old);
        return;
    }
    CFont* old = pDC->SelectObject(&m_fontBold);
    // The reason and the paragraph are drawn straight on the DC; in opaque mode each line would
    // get a box of the background colour behind it.
    pDC->SetBkMode(TRANSPARENT);
    if (m_nResult != TICKET_RESULT_TIMEOUT) {
        DrawPngImage(pDC, GetTicketImages().failure, 140, 42);
        DrawText16(pDC, TicketText(46255), Shifted(heading, kResultShift, 0), text);
        const CString reason = GetServerRetText(m_nResult);
        // More than 15 characters start at 95 instead of 140, which gives the wrapped text 45 px
        // more per line.
        CRect box(reason.GetLength() > kLongReason ? 95 : 140, 92, rc.right - 30, 132);
        pDC->SelectObject(&m_fontBold);
        pDC->SetTextColor(text);
        // The clip must not outlive this text, and RestoreDC(-1) takes it off again. What doesn't
        // fit the box's 40 px of height is cut.
        pDC->SaveDC();
        pDC->IntersectClipRect(&box);
        pDC->DrawText(reason, &box, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
        pDC->RestoreDC(-1);
        pDC->SelectObject(old);
        return;
    }
    DrawPngImage(pDC, GetTicketImages().timeout, 140, 19);
    DrawText16(pDC, TicketText(7748), Shifted(heading, kResultShift, -20), text);
    // The paragraph in the skin's text font: in the bold font it would run into the status button.
    pDC->SelectObject(&m_fontText);
    // Draws one wrapped text and returns the rectangle it filled. The first DrawText only
    // measures: it grows the zero height to the lines needed and can narrow the width of a single
    // line, so the next piece can follow at the right edge or below.
    auto piece = [&](const CString& s, int x, int y, int width, COLORREF clr) {
        CRect r(x, y, x + width, y);
        pDC->DrawText(s, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        pDC->SetTextColor(clr);
        pDC->DrawText(s, &r, DT_WORDBREAK | DT_NOPREFIX);
        return r;
    };
    const CString t144 = TicketText(62144);
    const CRect first = piece(TicketText(62141), 30, 52, 290, kTimeoutRed);
    const int lineHeight = pDC->GetTextExtent(u"..").cy;
    // The next sentence begins on the last line of the red one: its first five characters go 3 px
    // to the right and end at most 10 px before the window's edge. With a red text ending at 320
    // they get 323 to 450. The rest, from Mid(5), opens the following line, so both cuts must use
    // the same count.
    piece(t144.Left(5), first.right + 3, first.bottom - lineHeight, rc.right - first.right - 13, TimeoutHintColour());
    int y = first.bottom + 5;
    for (const CString& s : {t144.Mid(5) + TicketText(62147), TicketText(62150), TicketText(62153), TicketText(62500)})
        y = piece(s, 30, y, 300, TimeoutHintColour()).bottom + 5;
    // y already includes the 5 px gap, so the last text stands 10 px below the one before.
    piece(TicketText(62503), 30, y + 5, 400, TimeoutHintColour());
    pDC->SelectObject(old);
}

// ---- language and skin -----------------------------------------------------------------------------------------

void CDlgSettingStopLoseWin::UpdateLang() {
    // The old text is kept to recognise boxes that still show it. They must change along with
    // m_strNotSet, because HoldsPrice compares against the current text and would take the old
    // wording for a price. A box with any other text keeps it.
    const CString oldNotSet = m_strNotSet;
    m_strNotSet = TicketText(43141);
    // Before the window exists only the not-set text is updated, which OnInitDialog then writes
    // into the boxes.
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    CString title;
    // OnPaint reads this window text back as the drawn caption, so the position number shown there
    // is the one from the last time the title was set.
    title.Format(u"%s #%s", TicketText(62006), m_position.strPosId);
    SetWindowText(title);
    m_chkStopLoss.SetWindowText(TicketText(46162));
    m_chkTakeProfit.SetWindowText(TicketText(46165));
    for (CTradeEdit2* edit : {&m_editStopLoss, &m_editTakeProfit}) {
        CString text;
        edit->GetWindowText(text);
        if (text == oldNotSet)
            edit->SetWindowTextW(m_strNotSet);
    }
    ShowControlsForState();
    Invalidate();
}

void CDlgSettingStopLoseWin::ApplySkin() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    // The bitmap and the image lists are released before they are made again, as this runs on
    // every change of skin and each object can hold only one handle.
    m_bmpChecks.DeleteObject();
    const BOOL loaded = m_bmpChecks.LoadBitmap(white ? 53107 : 491);
    for (CMySkinCheckBox* box : {&m_chkStopLoss, &m_chkTakeProfit}) {
        box->m_clrBk = Theme(0);
        box->m_clrFill = Theme(0);
        box->m_clrText = Theme(112);
        box->m_clrBoxText = Theme(112);
        box->m_pCustomFont = &m_fontBold;
        box->m_ImageList.DeleteImageList();
        if (loaded) {
            box->m_ImageList.Create(14, 14, ILC_COLOR32 | ILC_MASK, 2, 0);
            // Add copies the strip into the list as 14 px images, with magenta as the transparent
            // colour. If the bitmap failed to load, the lists stay empty.
            box->m_ImageList.Add(&m_bmpChecks, kMagenta);
        }
        box->Invalidate();
    }
    // The buttons were created with the white theme's pictures, 640 and 641; the other theme's are
    // put in here, so a newly created button needs this call to match the theme.
    m_buttonSubmit.m_Image.SetImage(white ? 640 : 645, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonStatus.m_Image.SetImage(white ? 640 : 645, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonCancel.m_Image.SetImage(white ? 641 : 644, 3, IMAGEOBJ_HORZ, u"png");
    for (CPngButtonEx* button : {&m_buttonSubmit, &m_buttonCancel, &m_buttonStatus}) {
        button->m_clrText = white ? RGB(0, 0, 0) : RGB(255, 255, 255);
        button->Invalidate();
    }
    Invalidate();
}
