// The holding summary (detail grid 2801): one row per product and side with the held lots, the average open price
// and the floating profit, closed by a total row; and the collapse of the detail area once no position is left.

#include <cmath>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "platform/Encoding.h"
#include "platform/FixedText.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/GridRefresh.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/BaseSkinDialog.h"
#include "core/ColorManager.h"

namespace {
constexpr int kSummaryRowHeight = 26;
constexpr int kTotalRowHeight = 30;
constexpr int kRowBack = 97;
constexpr int kSelectedBack = 100;
constexpr UINT kTotalText = 31396;
constexpr double kLotsFloor = 0.000001;
const char kTotalSymbol[] = "all";
constexpr std::uint64_t kAllColumns = ~std::uint64_t{0};

COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

const HoldingRowKey* KeyOf(const CtrlDll::CGridCtrl2& grid, int row) {
    return reinterpret_cast<const HoldingRowKey*>(grid.GetItemData(row, 0));
}
} // namespace

void CDlgIndent::RefreshHoldingSummary(const std::string& symbol) {
    CTradeData* store = CTradeData::GetInstance();
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_HOLDING];
    const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(symbol));
    // Only the cells whose texts or colours changed are painted again; the whole grid when rows came or went or a
    // column's width changed.
    CGridRefresh refresh(grid);
    const int rowsBefore = grid.GetRowCount();
    if (product && !product->positions.empty()) {
        double buyLots = 0, buyAverage = 0, buyProfit = 0, sellLots = 0, sellAverage = 0, sellProfit = 0;
        if (const HoldingEntry* holding = store->FindHolding(symbol)) {
            buyLots = holding->dBuyLots;
            buyAverage = std::fabs(buyLots) < kLotsFloor ? 0 : holding->dBuyAmount / buyLots;
            buyProfit = holding->dBuyProfit;
            sellLots = holding->dSellLots;
            sellAverage = std::fabs(sellLots) < kLotsFloor ? 0 : holding->dSellAmount / sellLots;
            sellProfit = holding->dSellProfit;
        }
        UpdateHoldingSideRow(refresh, true, buyLots, buyAverage, buyProfit, symbol);
        UpdateHoldingSideRow(refresh, false, sellLots, sellAverage, sellProfit, symbol);
    } else if (product) {
        for (int row = grid.GetRowCount() - 1; row >= 1; --row) {
            const HoldingRowKey* key = KeyOf(grid, row);
            if (key && key->symbol == symbol)
                DeleteDetailRow(DETAIL_HOLDING, row);
        }
    }
    if (store->GetPositionRows().empty() && grid.GetRowCount() > 1)
        ClearDetailGrid(DETAIL_HOLDING);
    if (grid.GetRowCount() > 1) {
        const int last = grid.GetRowCount() - 1;
        const HoldingRowKey* key = KeyOf(grid, last);
        if (key && key->symbol == kTotalSymbol) {
            const double total = store->m_dTotalFloatProfit;
            refresh.SetText(last, 4, TruncCentsText(total));
            refresh.SetTextColour(last, 4, GetUpDownColor(total));
            refresh.SetText(last, 2, FixedPointText(store->GetTotalHoldingVolume(), 2));
        } else {
            auto* totalKey = new HoldingRowKey{kTotalSymbol, 0}; // owned by the total row
            const int row = grid.InsertRow(u"", -1);
            StyleIndentRow(grid, row, kTotalRowHeight);
            grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(totalKey));
            grid.SetItemText(row, 0, PaneText(kTotalText));
        }
    }
    // Rows that came take the row colours; a push that only moved figures leaves the colours as they are (a theme
    // change recolours the grid through the skin).
    const bool bRowsChanged = grid.GetRowCount() != rowsBefore;
    if (bRowsChanged)
        for (int row = 1; row < grid.GetRowCount(); ++row)
            for (int col = 0; col < grid.GetColumnCount(); ++col) {
                refresh.SetBackColour(row, col, Theme(kRowBack));
                refresh.SetSelectedBackColour(row, col, Theme(kSelectedBack));
            }
    // Only the columns in which a changed text measures otherwise are sized again (every column once rows came or
    // went): a column's width follows from its cells' extents, so the others keep the width a sizing would give.
    const std::uint64_t columns = bRowsChanged ? kAllColumns : refresh.ColumnsToSize();
    if (columns)
        grid.AutoSizeColumns(0, IndentColumns::kAutoSizeExtra, columns);
}

void CDlgIndent::UpdateHoldingSideRow(CGridRefresh& refresh, bool buy, double lots, double average, double profit,
                                      const std::string& symbol) {
    CTradeData* store = CTradeData::GetInstance();
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_HOLDING];
    const std::uint8_t side = buy ? 1 : 2;
    const int digits = store->GetSymbolDigits(symbol);
    int found = -1;
    for (int row = grid.GetRowCount() - 1; row >= 1; --row) {
        const HoldingRowKey* key = KeyOf(grid, row);
        if (key && key->symbol == symbol && key->side == side) {
            found = row;
            break;
        }
    }
    if (found > 0) {
        if (lots == 0.0) {
            DeleteDetailRow(DETAIL_HOLDING, found);
        } else {
            refresh.SetText(found, 2, FixedPointText(lots, 2));
            refresh.SetText(found, 3, FormatFloatOrZero(digits, average));
            refresh.SetText(found, 4, FixedPointText(RoundCents(profit), 2));
            refresh.SetTextColour(found, 4, GetUpDownColor(profit));
        }
    } else if (lots > 0.0) {
        ApplyGridSkin(&grid, 1);
        auto* key = new HoldingRowKey{symbol, side}; // owned by its row; released by DeleteDetailRow / ClearDetailGrid
        const int row = grid.InsertRow(u"", 1);
        StyleIndentRow(grid, row, kSummaryRowHeight);
        grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(key));
        grid.SetItemText(row, 0, store->GetSymbolShowName(symbol));
        grid.SetItemText(row, 1, DirectionText(side));
        grid.SetItemText(row, 2, FixedPointText(lots, 2));
        grid.SetItemText(row, 3, CBullionTradeWnd::FormatPrice(average, digits));
        grid.SetItemText(row, 4, FixedPointText(RoundCents(profit), 2));
        grid.SetItemFgColour(row, 4, GetUpDownColor(profit));
    }
}

void CDlgIndent::CollapseDetailsWhenFlat() {
    if (m_gridChiCang.GetRowCount() > 1)
        return;
    m_bExpand = FALSE;
    CConfig::GetInstance()->m_bIndentExpand = 0;
    for (CtrlDll::CGridCtrl2& grid : m_gridDetail)
        if (grid.GetSafeHwnd())
            grid.ShowWindow(SW_HIDE);
    ShowPageControls();
    LayoutControls();
    LayoutTabCaptions();
    UpdateExpandButtonText();
}

void CDlgIndent::DeleteDetailRow(int grid, int row) {
    CtrlDll::CGridCtrl2& g = m_gridDetail[grid];
    if (row < 1 || row >= g.GetRowCount())
        return;
    const LPARAM data = g.GetItemData(row, 0);
    g.SetItemData(row, 0, 0);
    switch (grid) {
    case DETAIL_HOLDING:
        delete reinterpret_cast<HoldingRowKey*>(data);
        break;
    case DETAIL_ORDERS:
        delete reinterpret_cast<OrderSummaryItem*>(data);
        break;
    case DETAIL_DEALS:
        delete reinterpret_cast<DealSummaryItem*>(data);
        break;
    default:
        delete reinterpret_cast<DayProfitSummaryItem*>(data);
        break;
    }
    g.DeleteRow(row);
}

void CDlgIndent::ClearDetailGrid(int grid) {
    CtrlDll::CGridCtrl2& g = m_gridDetail[grid];
    g.SetRedraw(FALSE, FALSE);
    for (int row = g.GetRowCount() - 1; row >= 1; --row)
        DeleteDetailRow(grid, row);
    g.SetRedraw(TRUE, FALSE);
}
