// Today's deals and today's closed profit of the trade-list pane, with the deal summary (2803) and the closed-profit
// summary (2804). Summary rows are keyed by symbol and side: the display name is only their label, so a language
// or name-mode change never opens a second row for the same product.

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/PriceMath.h"
#include "marketdata/Dict.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/FixedText.h"
#include "platform/Locale.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/BaseSkinDialog.h"

using namespace IndentColumns;

namespace {
constexpr int kRowHeight = 30;
constexpr int kSummaryRowHeight = 26;
constexpr UINT kMarketText = 15093, kLimitText = 8821, kStopText = 8818, kStopLossText = 29279,
               kTakeProfitText = 29282, kOpenText = 7600, kCloseText = 7601, kStopOutText = 15087,
               kTotalText = 31396;
// Stop-out shares the market text in the reason column with four other codes, so the remark
// written in RelabelDealRow is what tells such a deal apart.
constexpr std::uint8_t kReasonStopOut = 64;
// These two keys are compared with the name stored in a summary item, never with the text on
// screen. New totals are written with the first; IsTotalRow accepts either.
const char kTotalKey[] = "\xD7\xDC\xBC\xC6";    // "总计" in code page 936
const char kTotalKeyBig5[] = "\xBF\x82\xD3\x8B"; // "總計"

CString Integer(std::uint32_t v) {
    CString text;
    text.Format(u"%d", static_cast<int>(v));
    return text;
}

// Whatever is not 1, 2 or 4 counts as closing, including a code for which DealReasonText has no
// text.
bool IsOpening(std::uint8_t reason) { return reason == 1 || reason == 2 || reason == 4; }

// The side a deal shows: its own, as the platform stores it and the day's profit page shows it (a sell that closed a
// buy is a sell; "平" tells that it closed).
int DealSide(const ZEP4_DATA_DEAL& deal) {
    // Folds every value but 1 into 2, so a deal falls on one of exactly two sides and
    // AddDealSummary can match on the result.
    return deal.dr == 1 ? 1 : 2;
}

CString DisplayName(const ZEP4_DATA_DEAL& deal) {
    return CTradeData::GetInstance()->GetSymbolShowNameForLang(ProductNameLanguage(), CStringToAnsi(deal.Symbol));
}

// A row without item data is not a total row, so the null test comes before the names are read.
bool IsTotalRow(const DayProfitSummaryItem* item) {
    return item && (item->name == kTotalKey || item->name == kTotalKeyBig5);
}
} // namespace

// The switch matches whole values and does not test bits: 32 gives the take-profit text, while
// 160, which contains that bit, gives the market text. Zero means that there is no text, and the
// caller must then show an empty cell rather than look up text 0.
UINT DealReasonText(std::uint8_t reason) {
    switch (reason) {
    case 1:
    case 8:
    case 64:
    case 128:
    case 160:
        return kMarketText;
    case 2:
        return kLimitText;
    case 4:
        return kStopText;
    case 16:
        return kStopLossText;
    case 32:
        return kTakeProfitText;
    default:
        return 0;
    }
}

// Puts the deal at row 1, directly under the header, so the latest insertion stands on top. This
// method fills the cells that do not depend on the language and leaves the others to
// RelabelDealRow. It also adds the deal to the summary, so calling it twice for one deal would
// count its lots twice.
void CDlgIndent::InsertDealRow(const ZEP4_DATA_DEAL& deal) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = CStringToAnsi(deal.Symbol);
    const int row = m_gridTodayDeal.InsertRow(u"", 1);
    StyleIndentRow(m_gridTodayDeal, row, kRowHeight);
    m_gridTodayDeal.SetItemText(row, DEAL_ID, Integer(deal.id));
    // An order number of zero leaves the cell empty instead of showing 0.
    m_gridTodayDeal.SetItemText(row, DEAL_ORDER, deal.orderid ? Integer(deal.orderid) : CString());
    m_gridTodayDeal.SetItemText(row, DEAL_LOTS, FixedPointText(deal.volume, 2));
    m_gridTodayDeal.SetItemText(row, DEAL_COMMISSION, FixedPointText(RoundToDigits(2, deal.Commission), 2));
    m_gridTodayDeal.SetItemText(row, DEAL_PRICE, CBullionTradeWnd::FormatPrice(deal.price, store->GetSymbolDigits(code)));
    m_gridTodayDeal.SetItemText(row, DEAL_TIME, FormatServerTime(deal.dealtime));
    // Has to come before RelabelDealRow, which writes a remark for a stop-out only; clearing it
    // afterwards would wipe that text.
    m_gridTodayDeal.SetItemText(row, DEAL_REMARK, CString());
    RelabelDealRow(row, deal);
    m_gridTodayDeal.AutoSizeColumns(0, kAutoSizeExtra);
    AddDealSummary(deal);
    LayoutTabCaptions();
    m_gridTodayDeal.AutoSizeColumns(0, kAutoSizeExtra);
    if (m_gridTodayDeal.GetSafeHwnd())
        m_gridTodayDeal.Invalidate();
    ApplyGridSkin(&m_gridTodayDeal, 0);
}

// Rewrites only the texts that depend on language or name mode, so it can be run again on an
// existing row. The row must be the one that shows this deal, as nothing here checks it.
void CDlgIndent::RelabelDealRow(int row, const ZEP4_DATA_DEAL& deal) {
    m_gridTodayDeal.SetItemText(row, DEAL_PRODUCT, DisplayName(deal));
    const UINT reasonText = DealReasonText(deal.Reason);
    m_gridTodayDeal.SetItemText(row, DEAL_REASON, reasonText ? PaneText(reasonText) : CString());
    m_gridTodayDeal.SetItemText(row, DEAL_OPENCLOSE, PaneText(IsOpening(deal.Reason) ? kOpenText : kCloseText));
    m_gridTodayDeal.SetItemText(row, DEAL_SIDE, DirectionText(DealSide(deal)));
    if (deal.Reason == kReasonStopOut) // other rows keep their remark
        m_gridTodayDeal.SetItemText(row, DEAL_REMARK, PaneText(kStopOutText));
}

// Works like InsertDealRow for the closed-profit list: newest on top, then the deal is added to
// its summary. Prices take the symbol's own number of digits, while swap, commission and profit
// take two.
void CDlgIndent::InsertDayProfitRow(const ZEP4_DATA_DEAL& deal) {
    CTradeData* store = CTradeData::GetInstance();
    const int digits = store->GetSymbolDigits(CStringToAnsi(deal.Symbol));
    const int row = m_gridTodayWin.InsertRow(u"", 1);
    StyleIndentRow(m_gridTodayWin, row, kRowHeight);
    m_gridTodayWin.SetItemText(row, WIN_PRODUCT, DisplayName(deal));
    // Uses the stored direction as it is, without DealSide; AddDayProfitSummary keys its rows by
    // the same raw value.
    m_gridTodayWin.SetItemText(row, WIN_DIRECTION, DirectionText(deal.dr));
    m_gridTodayWin.SetItemText(row, WIN_LOTS, FixedPointText(deal.volume, 2));
    m_gridTodayWin.SetItemText(row, WIN_OPEN, CBullionTradeWnd::FormatPrice(deal.openprice, digits));
    m_gridTodayWin.SetItemText(row, WIN_CLOSE, CBullionTradeWnd::FormatPrice(deal.price, digits));
    m_gridTodayWin.SetItemText(row, WIN_SWAP, CBullionTradeWnd::FormatPrice(deal.Swap, 2));
    m_gridTodayWin.SetItemText(row, WIN_COMMISSION, FixedPointText(RoundToDigits(2, deal.Commission), 2));
    m_gridTodayWin.SetItemText(row, WIN_PROFIT, CBullionTradeWnd::FormatPrice(deal.Profit, 2));
    m_gridTodayWin.SetItemText(row, WIN_DEAL, Integer(deal.id));
    m_gridTodayWin.SetItemText(row, WIN_POSITION, deal.posid ? Integer(deal.posid) : CString());
    m_gridTodayWin.SetItemText(row, WIN_OPENTIME, FormatServerTime(deal.opentime));
    m_gridTodayWin.SetItemText(row, WIN_CLOSETIME, FormatServerTime(deal.dealtime));
    AddDayProfitSummary(deal);
    LayoutTabCaptions();
    ApplyGridSkin(&m_gridTodayWin, 0);
    // Colours each data row again, not just the new one, taking the sign from the text in the
    // cell. Row 0 is the header and is left out.
    for (int r = 1; r < m_gridTodayWin.GetRowCount(); ++r)
        m_gridTodayWin.SetItemFgColour(r, WIN_PROFIT, GetUpDownColor(_wtof(m_gridTodayWin.GetItemText(r, WIN_PROFIT))));
    m_gridTodayWin.AutoSizeColumns(0, kAutoSizeExtra);
    if (m_gridTodayWin.GetSafeHwnd())
        m_gridTodayWin.Invalidate();
}

// Looks for the row with the same symbol and side, then either adds the lots to it or opens a new
// one. For example, two buys of one symbol with volumes 2 and 3 share a row holding 5, and a sell
// of that symbol opens a second row.
void CDlgIndent::AddDealSummary(const ZEP4_DATA_DEAL& deal) {
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_DEALS];
    const int side = DealSide(deal);
    grid.SetRedraw(FALSE, FALSE);
    int found = -1;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        // Column 0 of a summary row carries the pointer to its item, and the cell texts are only a
        // rendering of it. Rows with no item are passed over.
        const auto* item = reinterpret_cast<const DealSummaryItem*>(grid.GetItemData(row, 0));
        if (item && item->symbol == deal.Symbol && item->side == side) {
            found = row;
            break;
        }
    }
    // The search starts at row 1, so -1 is the only value that means "not found".
    if (found > 0) {
        auto* item = reinterpret_cast<DealSummaryItem*>(grid.GetItemData(found, 0));
        item->lots += deal.volume;
        grid.SetItemText(found, 2, FixedPointText(item->lots, 2));
    } else {
        CTradeData* store = CTradeData::GetInstance();
        // The label is read once, when the row is opened; later deals change only the lots.
        const CString name = store->GetSymbolShowName(CStringToAnsi(deal.Symbol));
        auto* item = new DealSummaryItem; // owned by its row; released by DeleteDetailRow / ClearDetailGrid
        item->name = CStringToAnsi(name);
        item->side = static_cast<std::uint8_t>(side);
        item->symbol = deal.Symbol;
        item->lots = deal.volume;
        const int row = grid.InsertRow(u"", -1);
        StyleIndentRow(grid, row, kSummaryRowHeight);
        grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(item));
        grid.SetItemText(row, 0, name);
        grid.SetItemText(row, 1, DirectionText(side));
        grid.SetItemText(row, 2, FixedPointText(item->lots, 2));
    }
    grid.AutoSizeColumns(0, kAutoSizeExtra);
    grid.SetRedraw(TRUE, FALSE);
    grid.AutoSizeColumns(0, kAutoSizeExtra);
    if (grid.GetSafeHwnd())
        grid.Invalidate();
}

namespace {
// Fills the columns from lots to profit; name and direction are the caller's. Rounding is applied
// to the shown text only and the item keeps the exact sums: three commissions of 0.004 show as
// 0.01, where rounding each one first would give 0.00.
void WriteProfitSummaryRow(CtrlDll::CGridCtrl2& grid, int row, const DayProfitSummaryItem& item) {
    grid.SetItemText(row, 2, FixedPointText(item.lots, 2));
    grid.SetItemText(row, 3, FixedPointText(RoundToDigits(2, item.swap), 2));
    grid.SetItemText(row, 4, FixedPointText(RoundToDigits(2, item.commission), 2));
    grid.SetItemText(row, 5, FixedPointText(RoundToDigits(2, item.profit), 2));
    // The colour follows the unrounded profit, not the rounded text beside it.
    grid.SetItemFgColour(row, 5, GetUpDownColor(item.profit));
}
} // namespace

// Runs in a fixed order: drop the old total row, merge the deal into its product row or append
// one, then build a new total at the end. Because the total is removed first, an appended product
// row never lands below it.
void CDlgIndent::AddDayProfitSummary(const ZEP4_DATA_DEAL& deal) {
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_PROFIT];
    grid.SetRedraw(FALSE, FALSE);
    // The index stays put after a deletion, since the next row moves up into its place. An old
    // total left in the grid would be summed as a product: rows of 10 and 5 with an old total of
    // 15 would give 30.
    for (int row = 1; row < grid.GetRowCount();) {
        if (IsTotalRow(reinterpret_cast<const DayProfitSummaryItem*>(grid.GetItemData(row, 0))))
            DeleteDetailRow(DETAIL_PROFIT, row);
        else
            ++row;
    }
    int found = -1;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const auto* item = reinterpret_cast<const DayProfitSummaryItem*>(grid.GetItemData(row, 0));
        if (item && item->symbol == deal.Symbol && item->direction == deal.dr) {
            found = row;
            break;
        }
    }
    if (found > 0) {
        auto* item = reinterpret_cast<DayProfitSummaryItem*>(grid.GetItemData(found, 0));
        item->lots += deal.volume;
        item->commission += deal.Commission;
        item->profit += deal.Profit;
        item->swap += deal.Swap;
        WriteProfitSummaryRow(grid, found, *item);
    } else {
        CTradeData* store = CTradeData::GetInstance();
        const CString name = store->GetSymbolShowName(CStringToAnsi(deal.Symbol));
        auto* item = new DayProfitSummaryItem; // owned by its row; released by DeleteDetailRow / ClearDetailGrid
        item->name = CStringToAnsi(name);
        item->direction = deal.dr;
        item->symbol = deal.Symbol;
        item->lots = deal.volume;
        item->swap = deal.Swap;
        item->profit = deal.Profit;
        item->commission = deal.Commission;
        const int row = grid.InsertRow(u"", -1);
        StyleIndentRow(grid, row, kSummaryRowHeight);
        grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(item));
        grid.SetItemText(row, 0, name);
        grid.SetItemText(row, 1, DirectionText(deal.dr));
        WriteProfitSummaryRow(grid, row, *item);
    }
    if (grid.GetRowCount() > 1) {
        auto* total = new DayProfitSummaryItem; // owned by the total row
        // The item is marked with the fixed key while the cell shows translated text, so the next
        // call finds this row in whatever language it was labelled.
        total->name = kTotalKey;
        total->symbol = AnsiToCString(kTotalKey);
        // Sums the product rows afresh instead of adding the deal to the previous total. The new
        // total is not yet in the grid, so it cannot count itself.
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            const auto* item = reinterpret_cast<const DayProfitSummaryItem*>(grid.GetItemData(row, 0));
            if (!item)
                continue;
            total->lots += item->lots;
            total->swap += item->swap;
            total->profit += item->profit;
            total->commission += item->commission;
        }
        const int row = grid.InsertRow(u"", -1);
        StyleIndentRow(grid, row, kSummaryRowHeight);
        grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(total));
        grid.SetItemText(row, 0, PaneText(kTotalText));
        WriteProfitSummaryRow(grid, row, *total);
    }
    grid.SetRedraw(TRUE, FALSE);
    grid.AutoSizeColumns(0, kAutoSizeExtra);
    if (grid.GetSafeHwnd())
        grid.Invalidate();
}
