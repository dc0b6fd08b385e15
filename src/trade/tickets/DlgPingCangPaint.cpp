// The close-position dialog's window: controls made at initialisation, the layout of both modes, the mouse on the
// drawn areas, the input, success, failure, time-out and batch pages, language and skin.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/GdiPlus.h"
#include "platform/Messages.h"
#include "platform/WindowDC.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketImages.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/TradeData.h"
#include "trading/ServerRetText.h"
#include "ui/grid/GridDefs.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr COLORREF kTimeoutRed = RGB(250, 0, 0);
constexpr UINT kFirstGridHead = 30297;     // the batch list's heads, every third text from here
constexpr UINT kTextBatchTitle = 64935;    // "批量市价平仓"
constexpr UINT kTextLotsClosed = 64972;    // "%s %s手 已平仓 @%s": side, lots, price
constexpr UINT kTextSell = 23410;          // "卖"
constexpr UINT kTextBuy = 23413;           // "买"
constexpr UINT kTextAnyPriceRange = 64974; // "价格区间(不限)"
constexpr COLORREF kCountGreen = RGB(84, 136, 19);
constexpr COLORREF kBatchUp = RGB(0, 250, 0);
constexpr COLORREF kBatchDown = RGB(250, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kCheckColumnWidth = 24; // the batch list's check column: the 13-pixel image and its margins
constexpr UINT kGridStyleBits = 0x2800;
constexpr int kShortReason = 15; // a reason shorter than this starts further right
constexpr int kShortReasonShift = 40;
constexpr int kBatchShift = 100;
constexpr int kLotsColumn = 2;           // the batch list's lots, typed into its cells
constexpr int kEditorFrameAndMargin = 4; // a grid editor's frame and inner margin on each side

// Black or white, whichever stands out more on the fill: a word on a bright highlight in a mid grey measures enough
// yet reads faint.
COLORREF PlainInkOn(COLORREF fill) {
    return ContrastRatio(RGB(0, 0, 0), fill) >= ContrastRatio(RGB(255, 255, 255), fill) ? RGB(0, 0, 0)
                                                                                      : RGB(255, 255, 255);
}

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

COLORREF RiseColour() {
    return Theme(TicketRedForRise() ? 173 : 172);
}
COLORREF FallColour() {
    return Theme(TicketRedForRise() ? 172 : 173);
}

int ImageWidth(Gdiplus::Image* image) {
    return image ? static_cast<int>(image->GetWidth()) : 0;
}

} // namespace

// ---- initialisation --------------------------------------------------------------------------------------------

void CDlgPingCang::DoDataExchange(CDataExchange* pDX) {
    IBaseSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, CLOSEPOS_ID_LOTS, m_editLots);
    DDX_Control(pDX, CLOSEPOS_ID_RANGE, m_editRange);
}

BOOL CDlgPingCang::OnInitDialog() {
    IBaseSkinDialog::OnInitDialog();
    m_nHotItem = -1;
    m_bPressed = FALSE;
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    CreateSongFont(m_fontBold, -16, FW_BOLD, GB2312_CHARSET);
    CreateSongFont(m_fontSide, -14, FW_BOLD, GB2312_CHARSET);
    const CRect none(0, 0, 10, 10);
    CreateTradeButtons(this,
                       {
                           {&m_buttonSubmit, 1364, TicketText(23711), 640, WM_CLOSEPOS_SUBMIT},
                           {&m_buttonCancel, 1365, TicketText(23714), 641, WM_CLOSEPOS_CANCEL},
                           {&m_buttonStatus, 2011, TicketText(64759) + u"...", 640, WM_CLOSEPOS_STATUS},
                       },
                       &m_fontBold);
    // Each price of the quote row is named by the trade that closes at it: a buy position (m_radioBuy, checked for
    // it) closes by a sell at the bid, which its radio stands beside and names (卖); a sell position by a buy at the
    // ask.
    m_radioBuy.Create(TicketText(kTextSell), none, this, 1501, WM_CLOSEPOS_BUY);
    m_radioSell.Create(TicketText(kTextBuy), none, this, 1502, WM_CLOSEPOS_SELL);
    m_radioBuyPositions.Create(TicketText(64755), none, this, 1503, WM_CLOSEPOS_BUY_SIDE);
    m_radioSellPositions.Create(TicketText(64756), none, this, 1504, WM_CLOSEPOS_SELL_SIDE);
    for (CMySkinRadioButton* radio : {&m_radioBuy, &m_radioSell, &m_radioBuyPositions, &m_radioSellPositions})
        for (int s = 0; s < 4; ++s)
            radio->m_pStateImages[s] = GetTicketImages().radios[s];
    m_radioBuy.m_pCustomFont = &m_fontSide;
    m_radioSell.m_pCustomFont = &m_fontSide;
    // Made visible and hidden at once: a control made hidden would still come up with the dialog.
    m_comboProduct.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 85, 200), this,
                          CLOSEPOS_ID_PRODUCT);
    m_comboBatchProduct.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 85, 200), this,
                               CLOSEPOS_ID_BATCH_PRODUCT);
    m_comboProduct.ShowWindow(SW_HIDE);
    m_comboBatchProduct.ShowWindow(SW_HIDE);

    m_grid.Create(CRect(0, 0, 310, 200), this, CLOSEPOS_ID_GRID,
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kGridStyleBits);
    SetupGrid(&m_grid, 1, 5, kFirstGridHead);
    const int widths[5] = {40, 50, 50, 70, 70};
    for (int col = 0; col < 5; ++col)
        m_grid.SetColumnWidth(col, widths[col]);
    m_grid.SetItemText(0, 0, u"");
    // A row's lots are typed into its cell: a click in the cell opens the editor; the grid keeps any number the
    // editor gives, the dialog checks it against the row (OnCellEdited). A grid range would put the row's own lots
    // back in place of a figure outside it ("-0.1"), which Enter then sent whole: the range is the widest, the
    // dialog refuses such a figure by name.
    m_grid.m_bEditOnDblClick = FALSE;
    m_grid.TakeAnyNumber();
    CBitmap checks;
    m_gridChecks.Create(13, 13, ILC_COLOR32 | ILC_MASK, 2, 0);
    if (checks.LoadBitmap(1670))
        m_gridChecks.Add(&checks, kMagenta);
    else
        WriteLog(2, u"close dialog: check images 1670 missing");
    m_grid.SetImageList(&m_gridChecks);
    if (CGridCellBase* header = m_grid.GetCell(0, 0))
        header->SetImage(0);
    m_grid.ShowWindow(SW_HIDE);

    for (CTradeEdit2* edit : {&m_editLots, &m_editRange})
        if (edit->m_hWnd)
            edit->SetFont(&m_fontBold);
    m_tooltip.Create(this, TTS_ALWAYSTIP);
    const CRect tool(75, 90, 87, 102);
    m_tooltip.AddTool(this, u"..", &tool, 1);
    m_tooltip.Activate(TRUE);

    SetWindowPos(nullptr, 0, 0, kInitialWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    ApplySkin();
    ShowControlsForState();
    return TRUE;
}

// ---- layout ----------------------------------------------------------------------------------------------------

void CDlgPingCang::LayoutControls() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width();
    const int H = rc.Height();
    m_rcClose.SetRect(W - 20, 3, W - 5, 18);
    m_rcAreas[0].SetRect(10, 5, 70, 30);
    m_rcAreas[1].SetRect(70, 5, 130, 30);
    const bool batch = m_bBatch != FALSE;
    m_radioBuy.MoveWindow(batch ? CRect(100, 53, 150, 79) : CRect(115, 46, 175, 76));
    if (batch)
        PlaceBatchQuoteRow();
    else
        m_radioSell.MoveWindow(CRect(290, 46, 350, 76));
    const CRect lots = batch ? CRect(97, 88, 175, 105) : CRect(115, 83, 195, 103);
    const CRect range = batch ? CRect(97, 117, 157, 135) : CRect(97, 113, 177, 133);
    m_editLots.MoveWindow(lots);
    m_editRange.MoveWindow(range);
    m_rcHit[0].SetRect(lots.right, lots.top, lots.right + 12, lots.top + 10);
    m_rcHit[1].SetRect(lots.right, lots.top + 10, lots.right + 12, lots.top + 20);
    m_rcHit[2].SetRect(range.right, range.top, range.right + 12, range.top + 10);
    m_rcHit[3].SetRect(range.right, range.top + 10, range.right + 12, range.top + 20);
    m_radioBuyPositions.MoveWindow(CRect(477, 31, 537, 51));
    m_radioSellPositions.MoveWindow(CRect(541, 31, 601, 51));
    m_comboProduct.MoveWindow(CRect(97, 27, 97 + 85, 27 + 20));
    m_comboBatchProduct.MoveWindow(CRect(390, 27, 390 + 85, 27 + 20));
    m_grid.MoveWindow(CRect(390, 51, 700, 251));
    m_buttonSubmit.MoveWindow(CRect(W / 2 - 140, H - 48, W / 2 - 10, H - 20));
    m_buttonCancel.MoveWindow(CRect(W / 2 + 10, H - 48, W / 2 + 140, H - 20));
    m_buttonStatus.MoveWindow(CRect(W / 2 - 60, H - 43, W / 2 + 70, H - 15));
    m_rcLink.SetRect(W - 60, H - 30, W - 10, H - 10);
    if (m_grid.m_hWnd) {
        m_grid.PostMessage(WM_VSCROLL, SB_TOP, 0);
        m_grid.PostMessage(WM_HSCROLL, CLOSEPOS_SCROLL_LEFT, 0);
    }
}

// The batch page's quote row, left of the grid: each price measured in the page's font and followed by its arrow,
// the second radio just right of the first price, so a five-figure price shows whole and beside its radio.
void CDlgPingCang::PlaceBatchQuoteRow() {
    if (!m_hWnd || !m_radioSell.m_hWnd)
        return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_fontBold);
    const int text =
        std::max(dc.GetTextExtent(QuotePriceText(m_quote.dSell)).cx, dc.GetTextExtent(QuotePriceText(m_quote.dBuy)).cx);
    dc.SelectObject(old);
    const int width = text + 2 + ImageWidth(GetTicketImages().rose);
    constexpr int kTop = 55;
    m_rcBatchSellPrice.SetRect(152, kTop, 152 + width, kTop + 20);
    const CRect radio(m_rcBatchSellPrice.right + 3, 53, m_rcBatchSellPrice.right + 53, 79);
    m_rcBatchBuyPrice.SetRect(radio.right + 2, kTop, radio.right + 2 + width, kTop + 20);
    CRect now;
    m_radioSell.GetWindowRect(&now);
    ScreenToClient(&now);
    if (now != radio)
        m_radioSell.MoveWindow(radio);
}

CString CDlgPingCang::QuotePriceText(double dPrice) const {
    return dPrice > 0 ? CBullionTradeWnd::FormatPrice(dPrice, m_nDigits) : CString(u"---");
}

void CDlgPingCang::OnSize(UINT nType, int cx, int cy) {
    IBaseSkinDialog::OnSize(nType, cx, cy);
    LayoutControls();
}

int CDlgPingCang::HitTest(CPoint point) const {
    if (m_nState != TICKET_STATE_INPUT && m_rcLink.PtInRect(point))
        return CLOSEPOS_HIT_LINK;
    for (int i = 0; i < 2; ++i)
        if (m_rcAreas[i].PtInRect(point))
            return i + 1;
    const int codes[4] = {CLOSEPOS_HIT_LOTS_UP, CLOSEPOS_HIT_LOTS_DOWN, CLOSEPOS_HIT_RANGE_UP, CLOSEPOS_HIT_RANGE_DOWN};
    for (int i = 0; i < 4; ++i)
        if (m_rcHit[i].PtInRect(point))
            return codes[i];
    return CLOSEPOS_HIT_NONE;
}

// ---- mouse -----------------------------------------------------------------------------------------------------

void CDlgPingCang::OnMouseMove(UINT nFlags, CPoint point) {
    IBaseSkinDialog::OnMouseMove(nFlags, point);
    m_nHotCode = HitTest(point);
    const bool hand = (m_nState == TICKET_STATE_INPUT && (m_nHotCode == 1 || m_nHotCode == 2)) ||
                      (m_nState != TICKET_STATE_INPUT && m_nHotCode == CLOSEPOS_HIT_LINK);
    ::SetCursor(::LoadCursor(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

void CDlgPingCang::OnLButtonDown(UINT nFlags, CPoint point) {
    IBaseSkinDialog::OnLButtonDown(nFlags, point);
    m_nPressedCode = HitTest(point);
    if (m_nState != TICKET_STATE_INPUT)
        return;
    const bool lots = m_nPressedCode == CLOSEPOS_HIT_LOTS_UP || m_nPressedCode == CLOSEPOS_HIT_LOTS_DOWN;
    const bool range = m_nPressedCode == CLOSEPOS_HIT_RANGE_UP || m_nPressedCode == CLOSEPOS_HIT_RANGE_DOWN;
    if ((lots && !m_bBatch) || range) {
        OnTimer(CLOSEPOS_TIMER_REPEAT);
        SetTimer(CLOSEPOS_TIMER_REPEAT, 300);
    }
}

void CDlgPingCang::OnLButtonUp(UINT nFlags, CPoint point) {
    KillTimer(CLOSEPOS_TIMER_REPEAT);
    const int pressed = m_nPressedCode;
    m_nPressedCode = CLOSEPOS_HIT_NONE;
    const bool timedOut = m_nState == TICKET_STATE_RESULT && m_nResult == TICKET_RESULT_TIMEOUT && !m_bSuccess;
    if (m_bPressed && m_nHotItem == 0 && timedOut) {
        // The close box after a time-out: the lists are asked again before the dialog goes.
        RequestAllOrders();
        OnCancelButton();
    }
    if (pressed == CLOSEPOS_HIT_LINK && HitTest(point) == CLOSEPOS_HIT_LINK && m_nState == TICKET_STATE_RESULT) {
        if (timedOut)
            RequestAllOrders();
        OnCancelButton();
    }
    IBaseSkinDialog::OnLButtonUp(nFlags, point);
}

BOOL CDlgPingCang::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* info = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
    if (!info || info->hdr.idFrom != CLOSEPOS_ID_GRID)
        return IBaseSkinDialog::OnNotify(wParam, lParam, pResult);
    switch (info->hdr.code) {
    case NM_CLICK:
        OnGridClick(info->iRow, info->iColumn, false);
        return TRUE;
    case NM_DBLCLK:
        OnGridClick(info->iRow, info->iColumn, true);
        return TRUE;
    case GVN_ENDLABELEDIT:
        // Judged after the grid has taken the text (or by the send that ends the edit); the rows wait for it
        // (RebuildBatchRows).
        m_pendingEdits.push_back(CellEdit{info->iRow, info->iColumn});
        PostMessage(WM_CLOSEPOS_CELL_EDITED, 0, 0);
        return TRUE;
    default:
        return IBaseSkinDialog::OnNotify(wParam, lParam, pResult);
    }
}

// ---- painting --------------------------------------------------------------------------------------------------

BOOL CDlgPingCang::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDlgPingCang::DrawText16(CDC* pDC, const CString& text, const CRect& rc, COLORREF clr, UINT nFormat) {
    DrawTicketLine(pDC, &m_fontBold, text, rc, clr, nFormat ? nFormat : kTicketLineFormat);
}

void CDlgPingCang::OnPaint() {
    CPaintDC paint(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paint, rc);
    dc.FillSolidRect(&rc, Theme(0));
    CString caption;
    GetWindowText(caption);
    DrawText16(&dc, caption, CRect(10, 3, rc.right - 30, 22), Theme(112));
    DrawText16(&dc, u"×", m_rcClose, Theme(112), DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    if (m_nState == TICKET_STATE_RESULT && !m_bSuccess)
        DrawFailurePage(&dc, rc);
    else if (m_bBatch)
        DrawBatchPage(&dc, rc);
    else if (m_nState == TICKET_STATE_RESULT)
        DrawSuccessPage(&dc);
    else
        DrawInputPage(&dc, 0);
}

void CDlgPingCang::DrawQuoteRow(CDC* pDC, int nTop) {
    const COLORREF text = Theme(112);
    DrawText16(pDC, TicketText(61518) + u":  ", CRect(20, nTop, 125, nTop + 20), text);
    COLORREF price = Theme(174);
    if (m_bPriceMoved)
        price = m_bPriceUp ? RiseColour() : FallColour();
    // Batch mode moves the radios left and the grid takes the right half: each price follows its radio there.
    const CRect sell = m_bBatch ? m_rcBatchSellPrice : CRect(175, nTop, 265, nTop + 20);
    const CRect buy = m_bBatch ? m_rcBatchBuyPrice : CRect(350, nTop, 440, nTop + 20);
    DrawText16(pDC, QuotePriceText(m_quote.dSell), sell, price);
    DrawText16(pDC, QuotePriceText(m_quote.dBuy), buy, price);
    if (m_bPriceMoved) {
        const bool swapped = TicketRedForRise();
        Gdiplus::Image* arrow = m_bPriceUp ? (swapped ? GetTicketImages().roseSwapped : GetTicketImages().rose)
                                           : (swapped ? GetTicketImages().fellSwapped : GetTicketImages().fell);
        const int w = ImageWidth(arrow);
        DrawPngImage(pDC, arrow, sell.right - w, sell.top + 5);
        DrawPngImage(pDC, arrow, buy.right - w, buy.top + 5);
    }
}

void CDlgPingCang::DrawInputPage(CDC* pDC, int) {
    const COLORREF text = Theme(112);
    const CString name = CTradeData::GetInstance()->GetSymbolShowName(m_row.symbol.Get());
    DrawText16(pDC, TicketText(61635) + u":  " + name, CRect(20, 25, 320, 45), text);
    DrawQuoteRow(pDC, 51);
    DrawText16(pDC, TicketText(61524), CRect(20, 81, 105, 101), text);
    DrawSkinSpinEdit(&m_editLots, pDC, CLOSEPOS_HIT_LOTS_UP);
    DrawText16(pDC, PriceBandLine(), CRect(20, 111, 620, 131), text);
    DrawText16(pDC, TicketText(61527), CRect(22, 141, 102, 161), text);
    const double rounded = std::round(m_dProfit * 100) / 100;
    const COLORREF profit = rounded > 0.001 ? RiseColour() : rounded < -0.001 ? FallColour() : Theme(174);
    CString amount = u"---"; // a figure the window would refuse closes nothing
    if (m_bProfitShown)
        amount.Format(u"%.2f", m_dProfit);
    // To the page's right margin: a six-figure profit of a large position shows whole.
    DrawText16(pDC, amount, CRect(107, 141, 440, 161), profit);
}

void CDlgPingCang::DrawSuccessPage(CDC* pDC) {
    const COLORREF text = Theme(112);
    DrawPngImage(pDC, GetTicketImages().success, 123, 25);
    DrawText16(pDC, TicketText(23681), CRect(128 + ImageWidth(GetTicketImages().success), 30, 440, 50), text);
    DrawText16(pDC, FormatServerTime(m_pos.UUTime), CRect(120, 65, 440, 85), text);
    // The position by its own number and side: the closing deal has the other side and numbers of its own.
    CString position;
    // The product named in the language of the moment, as the input page names it (a language switch after the
    // window opened renames it).
    const CString name = CTradeData::GetInstance()->GetSymbolShowName(m_row.symbol.Get());
    position.Format(u"%s  %s #%u", name.GetString(), TicketText(62006).GetString(), m_pos.posid);
    DrawText16(pDC, position, CRect(120, 87, 440, 107), text);
    CString lots;
    lots.Format(u"%.2f", m_dCloseLots);
    CString closed;
    closed.Format(TicketText(kTextLotsClosed), TicketText(m_pos.dr == 2 ? kTextSell : kTextBuy).GetString(),
                  lots.GetString(), CBullionTradeWnd::FormatPrice(m_pos.curprice, m_nDigits).GetString());
    DrawText16(pDC, closed, CRect(120, 110, 440, 130), text);
}

void CDlgPingCang::DrawFailurePage(CDC* pDC, const CRect& rc) {
    const COLORREF text = Theme(112);
    const int shift = m_bBatch ? kBatchShift : 0;
    const bool timeout = m_nResult == TICKET_RESULT_TIMEOUT;
    DrawPngImage(pDC, timeout ? GetTicketImages().timeout : GetTicketImages().failure, 119 + shift, 30);
    const UINT heading = timeout ? 7748 : (m_bBatch ? 7745 : 46249);
    DrawText16(pDC, TicketText(heading), CRect(165 + shift, 35, 295 + shift, 61), text);
    CFont* old = pDC->SelectObject(&m_fontBold);
    pDC->SetBkMode(TRANSPARENT);
    if (!timeout) {
        // The server's reason, wrapped and clipped to its box.
        const CString reason = GetServerRetText(m_nResult);
        CRect box((m_bBatch ? 261 : 101) + (reason.GetLength() < kShortReason ? kShortReasonShift : 0), 70,
                  rc.right - 10, 176);
        pDC->SetTextColor(text);
        pDC->SaveDC();
        pDC->IntersectClipRect(&box);
        pDC->DrawText(reason, &box, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
        pDC->RestoreDC(-1);
        pDC->SelectObject(old);
        return;
    }
    // The time-out paragraph: each piece measured, then drawn under the previous one.
    auto piece = [&](const CString& s, int x, int y, int width, COLORREF clr) {
        CRect r(x, y, x + width, y);
        pDC->DrawText(s, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        pDC->SetTextColor(clr);
        pDC->DrawText(s, &r, DT_WORDBREAK | DT_NOPREFIX);
        return r;
    };
    const CString t144 = TicketText(62144);
    const CRect first = piece(TicketText(62141), 40, 70, 320, kTimeoutRed);
    const int lineHeight = pDC->GetTextExtent(u"..").cy;
    piece(t144.Left(5), first.right + 3, first.bottom - lineHeight, rc.right - first.right - 13, TimeoutHintColour());
    int y = first.bottom + 3;
    for (const CString& s :
         {t144.Mid(5) + TicketText(62147), TicketText(62150), TicketText(62153), TicketText(62500)}) {
        const CRect r = piece(s, 40, y, 300, TimeoutHintColour());
        y = r.bottom + 3;
    }
    piece(TicketText(62503), 40, y + 3, 350, TimeoutHintColour());
    pDC->SelectObject(old);
}

bool CDlgPingCang::CloseBand(double& dLow, double& dHigh) const {
    const unsigned points = AccountRange();
    const double close = ClosingPrice();
    dLow = close - points * m_dPointSize;
    dHigh = close + points * m_dPointSize;
    return points != 0;
}

CString CDlgPingCang::PriceBandLine() const {
    double low = 0, high = 0;
    if (!CloseBand(low, high))
        return TicketText(kTextAnyPriceRange); // a range of 0 points: the platform fills at any price
    CString line;
    line.Format(TicketText(64934), CBullionTradeWnd::FormatPrice(low, m_nDigits), // "价格区间(%s - %s)"
                CBullionTradeWnd::FormatPrice(high, m_nDigits));
    return line;
}

void CDlgPingCang::DrawBatchPage(CDC* pDC, const CRect& rc) {
    const COLORREF text = Theme(112);
    DrawText16(pDC, TicketLabel(61635), CRect(20, 25, 320, 45), text);
    DrawQuoteRow(pDC, 55);
    DrawText16(pDC, TicketText(61524), CRect(20, 87, 95, 107), text);
    DrawSkinSpinEdit(&m_editLots, pDC, CLOSEPOS_HIT_LOTS_UP);
    // The band the batch's closes go out with, in the words and the ink of the single close's page (the range
    // input it was once typed into is never shown).
    DrawText16(pDC, PriceBandLine(), kBatchBandBox, text);
    DrawText16(pDC, TicketText(61527), CRect(20, 183, 95, 203), text);
    CString profit = u"---";
    COLORREF clr = text;
    if (m_nSelected > 0 && m_bBatchTotalsShown) {
        profit.Format(u"%.2f", m_dBatchProfit);
        // The rise and fall colours deepened (or lightened) until they read on the page in either skin.
        const COLORREF ink = m_dBatchProfit > 0.0001 ? kBatchUp : m_dBatchProfit < -0.0001 ? kBatchDown : text;
        clr = LegibleOnFill(ink, Theme(0));
    }
    DrawText16(pDC, profit, CRect(100, 183, 388, 203), clr); // as wide as the page left of the grid: whole
    DrawBatchOutcome(pDC, text);
    CString count;
    count.Format(TicketText(64936), m_nSelected); // "已选择%d笔"
    // Above the grid's top edge (51), right of the side radios.
    DrawText16(pDC, count, CRect(rc.right - 102, 27, rc.right - 2, 49), LegibleOnFill(kCountGreen, Theme(0)));
}

// ---- language and skin -----------------------------------------------------------------------------------------

void CDlgPingCang::UpdateLang() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    ShowStateCaptions();
    m_radioBuy.SetWindowText(TicketText(kTextSell));
    m_radioSell.SetWindowText(TicketText(kTextBuy));
    m_radioBuyPositions.SetWindowText(TicketText(64755));
    m_radioSellPositions.SetWindowText(TicketText(64756));
    // A control's new words show at its next paint: the open window shows them now.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_radioBuy, &m_radioSell, &m_radioBuyPositions,
                                                      &m_radioSellPositions, &m_buttonSubmit, &m_buttonCancel,
                                                      &m_buttonStatus})
        control->Invalidate();
    // A loaded position keeps its title in the new language.
    SetWindowText(m_bBatch ? TicketText(kTextBatchTitle)
                           : (m_row.strPosId == u"0" ? TicketText(12039) : PositionCaption(m_row.strPosId)));
    // The list's heads (the first column is the check box's).
    for (int col = 1; col < m_grid.GetColumnCount(); ++col)
        m_grid.SetItemText(0, col, TicketText(kFirstGridHead + 3 * static_cast<UINT>(col)));
    // The products by their names in the new language, the same one chosen.
    if (m_bBatch)
        FillProductBoxes();
    Invalidate();
}

void CDlgPingCang::ApplySkin() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    m_radioBuy.m_clrHighlight = Theme(120);
    m_radioSell.m_clrHighlight = Theme(121);
    m_radioBuyPositions.m_clrHighlight = Theme(120);
    m_radioSellPositions.m_clrHighlight = Theme(121);
    for (CMySkinRadioButton* radio : {&m_radioBuy, &m_radioSell, &m_radioBuyPositions, &m_radioSellPositions}) {
        radio->m_clrFill = Theme(0);
        radio->m_clrText = Theme(112);
        radio->m_clrDisabledText = PlainInkOn(radio->m_clrHighlight); // the checked word's ink on its highlight
        radio->Invalidate();
    }
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    m_buttonSubmit.m_Image.SetImage(white ? 640 : 645, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonStatus.m_Image.SetImage(white ? 640 : 645, 3, IMAGEOBJ_HORZ, u"png");
    m_buttonCancel.m_Image.SetImage(white ? 641 : 644, 3, IMAGEOBJ_HORZ, u"png");
    for (CPngButtonEx* button : {&m_buttonSubmit, &m_buttonCancel, &m_buttonStatus}) {
        button->m_clrText = white ? RGB(0, 0, 0) : RGB(255, 255, 255);
        button->Invalidate();
    }
    ApplyGridSkin(&m_grid, 1);
    if (m_bBatch)
        UpdateBatchTotals(); // the figures' colours against the new fills, the columns fitted
    else
        FitGridColumns();
    Invalidate();
}

void CDlgPingCang::FitGridColumns() {
    // The batch grid keeps all five columns, the profit last, inside its width. Every value shows whole: a column
    // is never narrower than its widest value; what is left goes to the heads, which end in an ellipsis when the
    // room is short.
    CRect rc;
    m_grid.GetClientRect(&rc);
    const int cols = m_grid.GetColumnCount();
    if (rc.Width() <= 0 || cols <= 1)
        return;
    std::vector<int> values(static_cast<std::size_t>(cols)), heads(static_cast<std::size_t>(cols));
    int valuesTotal = kCheckColumnWidth, headsTotal = kCheckColumnWidth;
    for (int col = 1; col < cols; ++col) {
        m_grid.AutoSizeColumn(col, 1, FALSE); // the head alone
        heads[static_cast<std::size_t>(col)] = m_grid.GetColumnWidth(col);
        m_grid.AutoSizeColumn(col, 2, FALSE); // the values alone
        values[static_cast<std::size_t>(col)] = m_grid.GetColumnWidth(col);
        heads[static_cast<std::size_t>(col)] =
            std::max(heads[static_cast<std::size_t>(col)], values[static_cast<std::size_t>(col)]);
        if (col == kLotsColumn) {
            // A row's lots editor opens as wide as its figure with its arrows at its right, and grows as the figure
            // does: the column asks room for both and three more characters, so neither covers the open price. Short
            // of room, that room gives way as a head's does; the figures never.
            CClientDC dc(&m_grid);
            CFont* old = dc.SelectObject(m_grid.GetFont());
            int widest = 0;
            for (int row = 1; row < m_grid.GetRowCount(); ++row)
                widest = std::max<int>(widest, dc.GetTextExtent(m_grid.GetItemText(row, col) + u"000  ").cx);
            dc.SelectObject(old);
            int& wanted = heads[static_cast<std::size_t>(col)];
            wanted = std::max(wanted, widest + 2 * kEditorFrameAndMargin + GetSystemMetrics(SM_CXVSCROLL));
        }
        valuesTotal += values[static_cast<std::size_t>(col)];
        headsTotal += heads[static_cast<std::size_t>(col)];
    }
    m_grid.SetColumnWidth(0, kCheckColumnWidth);
    const int room = rc.Width();
    for (int col = 1; col < cols; ++col) {
        const auto c = static_cast<std::size_t>(col);
        int width = heads[c];
        if (headsTotal > room) // short of room: each column gets its values and a share of what is left
            width = values[c] + (headsTotal > valuesTotal && room > valuesTotal
                                     ? (heads[c] - values[c]) * (room - valuesTotal) / (headsTotal - valuesTotal)
                                     : 0);
        else if (col == cols - 1) // room to spare: the last column takes it
            width += room - headsTotal;
        m_grid.SetColumnWidth(col, width);
    }
    m_grid.ResetScrollBars();
    m_grid.Invalidate();
}
