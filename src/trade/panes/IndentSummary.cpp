// The holding summary (detail grid 2801): one row per product and side with the held lots, the average open price
// and the floating profit, closed by a total row; and the collapse of the detail area once no position is left.

#include <cmath>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/NumberText.h"
#include "platform/Encoding.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/TradeData.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/ColorManager.h"

namespace {
constexpr int kSummaryRowHeight = 26;
constexpr int kTotalRowHeight = 30;
constexpr int kRowBack = 97;
constexpr int kRowText = 98;
constexpr int kSelectedBack = 100;
constexpr int kAutoSizeExtra = 20;
constexpr UINT kTotalText = 31396;
constexpr double kLotsFloor = 0.000001;
const char kTotalSymbol[] = "all";
// The holding grid's columns (bit c for column c) whose widths may have changed since the refresh began: a changed
// text marks its column, a row added or deleted every column (interface thread only).
std::uint64_t s_nHoldingColumnsToSize = 0;
constexpr std::uint64_t kAllColumns = ~std::uint64_t{0};

// A holding cell's text; a change marks its column for sizing.
void SetHoldingText(CtrlDll::CGridCtrl2& grid, int row, int col, const CString& text) {
    if (grid.GetItemText(row, col) == text)
        return;
    grid.SetItemText(row, col, text);
    s_nHoldingColumnsToSize |= std::uint64_t{1} << col;
}

COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

void StyleRow(CtrlDll::CGridCtrl2& grid, int row, int height) {
    grid.SetRowHeight(row, height);
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
        grid.SetItemBkColour(row, col, Theme(kRowBack));
        grid.SetItemFgColour(row, col, Theme(kRowText));
        grid.SetItemSelectedBkColour(row, col, Theme(kSelectedBack));
        grid.SetItemFont(row, col, &GetSkinGdiObjects().cellLogFont);
    }
}

CString Format2(double v) {
    CString text;
    text.Format(u"%.2f", v);
    return text;
}

const HoldingRowKey* KeyOf(const CtrlDll::CGridCtrl2& grid, int row) {
    return reinterpret_cast<const HoldingRowKey*>(grid.GetItemData(row, 0));
}
} // namespace

void CDlgIndent::RefreshHoldingSummary(const std::string& symbol) {
    CTradeData* store = CTradeData::GetInstance();
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_HOLDING];
    const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(symbol));
    s_nHoldingColumnsToSize = 0;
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
        grid.SetRedraw(FALSE, FALSE);
        UpdateHoldingSideRow(true, buyLots, buyAverage, buyProfit, symbol);
        UpdateHoldingSideRow(false, sellLots, sellAverage, sellProfit, symbol);
    } else if (product) {
        grid.SetRedraw(FALSE, FALSE);
        for (int row = grid.GetRowCount() - 1; row >= 1; --row) {
            const HoldingRowKey* key = KeyOf(grid, row);
            if (key && key->symbol == symbol)
                DeleteDetailRow(DETAIL_HOLDING, row);
        }
        grid.SetRedraw(TRUE, FALSE);
        if (grid.GetSafeHwnd())
            grid.Invalidate();
    }
    if (store->GetPositionRows().empty() && grid.GetRowCount() > 1) {
        ClearDetailGrid(DETAIL_HOLDING);
        if (grid.GetSafeHwnd())
            grid.Invalidate();
    }
    if (grid.GetRowCount() > 1) {
        const int last = grid.GetRowCount() - 1;
        const HoldingRowKey* key = KeyOf(grid, last);
        if (key && key->symbol == kTotalSymbol) {
            const double total = store->m_dTotalFloatProfit;
            SetHoldingText(grid, last, 4, TruncCentsText(total));
            grid.SetItemFgColour(last, 4, GetUpDownColor(total));
            SetHoldingText(grid, last, 2, Format2(store->GetTotalHoldingVolume()));
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                grid.SetItemBkColour(last, col, Theme(kRowBack));
        } else {
            auto* totalKey = new HoldingRowKey{kTotalSymbol, 0}; // owned by the total row
            const int row = grid.InsertRow(u"", -1);
            StyleRow(grid, row, kTotalRowHeight);
            grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(totalKey));
            grid.SetItemText(row, 0, PaneText(kTotalText));
            s_nHoldingColumnsToSize = kAllColumns;
        }
    }
    for (int row = 1; row < grid.GetRowCount(); ++row)
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
            grid.SetItemBkColour(row, col, Theme(kRowBack));
            grid.SetItemSelectedBkColour(row, col, Theme(kSelectedBack));
        }
    grid.SetRedraw(TRUE, FALSE);
    // Only the columns whose texts changed are sized again (every column once rows came or went): a column's width
    // follows from its own cells, so the others keep the width a sizing of every column would give them.
    if (grid.GetRowCount() != rowsBefore)
        s_nHoldingColumnsToSize = kAllColumns;
    grid.AutoSizeColumns(0, kAutoSizeExtra, s_nHoldingColumnsToSize);
    if (grid.GetSafeHwnd())
        grid.Invalidate();
}

void CDlgIndent::UpdateHoldingSideRow(bool buy, double lots, double average, double profit,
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
            s_nHoldingColumnsToSize = kAllColumns;
        } else {
            SetHoldingText(grid, found, 2, Format2(lots));
            SetHoldingText(grid, found, 3, FormatFloatOrZero(digits, average));
            SetHoldingText(grid, found, 4, Format2(RoundCents(profit)));
            grid.SetItemFgColour(found, 4, GetUpDownColor(profit));
        }
    } else if (lots > 0.0) {
        ApplyGridSkin(&grid, 1);
        auto* key = new HoldingRowKey{symbol, side}; // owned by its row; released by DeleteDetailRow / ClearDetailGrid
        const int row = grid.InsertRow(u"", 1);
        StyleRow(grid, row, kSummaryRowHeight);
        grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(key));
        grid.SetItemText(row, 0, store->GetSymbolShowName(symbol));
        grid.SetItemText(row, 1, DirectionText(side));
        grid.SetItemText(row, 2, Format2(lots));
        grid.SetItemText(row, 3, CBullionTradeWnd::FormatPrice(average, digits));
        grid.SetItemText(row, 4, Format2(RoundCents(profit)));
        grid.SetItemFgColour(row, 4, GetUpDownColor(profit));
        s_nHoldingColumnsToSize = kAllColumns;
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
