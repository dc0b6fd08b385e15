#include "trade/panes/DlgIndent.h"

#include <ctime>

#include "platform/Encoding.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/TradeData.h"

using namespace IndentColumns;

namespace {

void Prepare(CtrlDll::CGridCtrl2& grid, int nCols) {
    grid.SetColumnCount(nCols);
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
}

void ClearRows(CtrlDll::CGridCtrl2& grid) { grid.SetRowCount(1); }

CString Number(const char16_t* format, double v) {
    CString text;
    text.Format(format, v);
    return text;
}

CString Id(std::uint32_t id) {
    CString text;
    text.Format(u"%u", id);
    return text;
}

CString Direction(int dir) { return dir == 1 ? CString(u"买") : CString(u"卖"); }

} // namespace

CDlgIndent::CDlgIndent() : CDialog(IDD) {
    Prepare(m_gridPositions, POS_COUNT);
    Prepare(m_gridOrders, ORDER_COUNT);
    Prepare(m_gridTodayDeals, DEAL_COUNT);
    Prepare(m_gridTodayProfit, PROFIT_COUNT);
    Prepare(m_gridRealTime, REALTIME_COUNT);
    Prepare(m_gridSummary, SUMMARY_COUNT);
}

int CDlgIndent::FindRow(const CtrlDll::CGridCtrl2& grid, int nCol, const CString& text) {
    for (int row = 1; row < grid.GetRowCount(); ++row)
        if (grid.GetItemText(row, nCol) == text)
            return row;
    return -1;
}

void CDlgIndent::FillPositionRow(int nRow, const ZEP4_CHICANG_INDENT& holding) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = holding.symbol.Get();
    const int digits = store->GetSymbolDigits(code);
    m_gridPositions.SetItemText(nRow, POS_PRODUCT, store->GetSymbolShowName(code).GetString());
    m_gridPositions.SetItemText(nRow, POS_DIRECTION, Direction(holding.dir).GetString());
    m_gridPositions.SetItemText(nRow, POS_LOTS, Number(u"%.2f", holding.volume).GetString());
    m_gridPositions.SetItemText(nRow, POS_PRICE, CBullionTradeWnd::FormatPrice(holding.openprice, digits).GetString());
    m_gridPositions.SetItemText(nRow, POS_STOPLOSS, CBullionTradeWnd::FormatPrice(holding.stoploss, digits).GetString());
    m_gridPositions.SetItemText(nRow, POS_TAKEPROFIT,
                                CBullionTradeWnd::FormatPrice(holding.takeprofit, digits).GetString());
    m_gridPositions.SetItemText(nRow, POS_ID, holding.strPosId.GetString());
}

void CDlgIndent::InsertChiCangList(const ZEP4_CHICANG_INDENT& holding) {
    if (FindRow(m_gridPositions, POS_ID, holding.strPosId) > 0) {
        UpdateChiCangList(holding);
        return;
    }
    const int row = m_gridPositions.InsertRow(u"", 1);
    FillPositionRow(row, holding);
}

void CDlgIndent::UpdateChiCangList(const ZEP4_CHICANG_INDENT& holding) {
    const int row = FindRow(m_gridPositions, POS_ID, holding.strPosId);
    if (row > 0)
        FillPositionRow(row, holding);
}

void CDlgIndent::RemoveChiCangList(const ZEP4_CHICANG_INDENT& holding) {
    const int row = FindRow(m_gridPositions, POS_ID, holding.strPosId);
    if (row > 0)
        m_gridPositions.DeleteRow(row);
}

void CDlgIndent::FillOrderRow(int nRow, const ZEP4_DATA_ORDER& order) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = CStringToAnsi(order.symbol);
    m_gridOrders.SetItemText(nRow, ORDER_ID, Id(order.id).GetString());
    m_gridOrders.SetItemText(nRow, ORDER_PRODUCT, store->GetSymbolShowName(code).GetString());
    m_gridOrders.SetItemText(nRow, ORDER_DIRECTION, Direction(order.dir).GetString());
    m_gridOrders.SetItemText(nRow, ORDER_LOTS, Number(u"%.2f", order.volume).GetString());
    m_gridOrders.SetItemText(nRow, ORDER_PRICE,
                             CBullionTradeWnd::FormatPrice(order.price, store->GetSymbolDigits(code)).GetString());
}

void CDlgIndent::InsertOrderRow(const ZEP4_DATA_ORDER& order) {
    if (FindRow(m_gridOrders, ORDER_ID, Id(order.id)) > 0) {
        UpdateOrderRow(order);
        return;
    }
    FillOrderRow(m_gridOrders.InsertRow(u"", 1), order);
}

void CDlgIndent::UpdateOrderRow(const ZEP4_DATA_ORDER& order) {
    const int row = FindRow(m_gridOrders, ORDER_ID, Id(order.id));
    if (row > 0)
        FillOrderRow(row, order);
}

void CDlgIndent::RemoveOrderRow(const ZEP4_DATA_ORDER& order) {
    const int row = FindRow(m_gridOrders, ORDER_ID, Id(order.id));
    if (row > 0)
        m_gridOrders.DeleteRow(row);
}

void CDlgIndent::RefreshHoldingSummary(int, const std::string& productCode) {
    const CString code = AnsiToCString(productCode);
    int row = FindRow(m_gridSummary, SUMMARY_CODE, code);
    const HoldingEntry* entry = CTradeData::GetInstance()->FindHolding(productCode);
    const bool bHeld = entry && (entry->dBuyLots > 0.001 || entry->dSellLots > 0.001);
    if (!bHeld) {
        if (row > 0)
            m_gridSummary.DeleteRow(row);
        return;
    }
    if (row < 0) {
        row = m_gridSummary.InsertRow(u"", -1);
        m_gridSummary.SetItemText(row, SUMMARY_CODE, code.GetString());
    }
    m_gridSummary.SetItemText(row, SUMMARY_BUY, Number(u"%.2f", entry->dBuyLots).GetString());
    m_gridSummary.SetItemText(row, SUMMARY_SELL, Number(u"%.2f", entry->dSellLots).GetString());
    m_gridSummary.SetItemText(row, SUMMARY_PROFIT, Number(u"%.2f", entry->dBuyProfit + entry->dSellProfit).GetString());
}

void CDlgIndent::OnQuoteUpdate(const TicketQuote& quote) {
    CTradeData* store = CTradeData::GetInstance();
    for (int row = 1; row < m_gridPositions.GetRowCount(); ++row) {
        const ZEP4_CHICANG_INDENT* holding = store->FindPositionObject(m_gridPositions.GetItemText(row, POS_ID));
        if (holding && holding->symbol.Get() == quote.strCode)
            FillPositionRow(row, *holding);
    }
}

void CDlgIndent::UpdateAccountStrip() {
    const CTradeData* store = CTradeData::GetInstance();
    m_strUsedMargin = Number(u"%.2f", store->m_dProfitTotal2);
    m_strFloatProfit = Number(u"%.2f", store->m_dTotalFloatProfit);
    if (m_hWnd)
        Invalidate();
}

void CDlgIndent::OnSettlement() {
    ClearRows(m_gridTodayDeals);
    ClearRows(m_gridTodayProfit);
}

void CDlgIndent::RefreshProductNames() {
    CTradeData* store = CTradeData::GetInstance();
    for (int row = 1; row < m_gridPositions.GetRowCount(); ++row)
        if (const ZEP4_CHICANG_INDENT* h = store->FindPositionObject(m_gridPositions.GetItemText(row, POS_ID)))
            FillPositionRow(row, *h);
}

void CDlgIndent::RelayoutTabs() {
    if (m_hWnd)
        Invalidate();
}

void CDlgIndent::ClearPane() {
    for (CtrlDll::CGridCtrl2* grid :
         {&m_gridPositions, &m_gridOrders, &m_gridTodayDeals, &m_gridTodayProfit, &m_gridRealTime, &m_gridSummary})
        ClearRows(*grid);
    m_listTradeEvents.clear();
    m_strUsedMargin.Empty();
    m_strFloatProfit.Empty();
}

void CDlgIndent::ScrollAllGridsHome(int nCmdShow) {
    if (m_hWnd)
        ShowWindow(nCmdShow);
}

void CDlgIndent::RestoreFloatSize() {
    if (m_hWnd)
        Invalidate();
}

void CDlgIndent::AddTradeEvent(const TradeRowInfo& record) {
    m_listTradeEvents.push_back(record);
    const int row = m_gridRealTime.InsertRow(u"", 1);
    const std::time_t t = static_cast<std::time_t>(record.time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    CString time;
    time.Format(u"%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    m_gridRealTime.SetItemText(row, 0, time.GetString());
    m_gridRealTime.SetItemText(row, 1, record.strType.GetString());
    m_gridRealTime.SetItemText(row, 2, record.strContent.GetString());
}

void CDlgIndent::AddToDealView(const ZEP4_DATA_DEAL& deal) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = CStringToAnsi(deal.Symbol);
    const int row = m_gridTodayDeals.InsertRow(u"", 1);
    m_gridTodayDeals.SetItemText(row, 0, Id(deal.id).GetString());
    m_gridTodayDeals.SetItemText(row, 2, store->GetSymbolShowName(code).GetString());
    m_gridTodayDeals.SetItemText(row, 4, CTradeMessageCenter::GetDealKindName(deal.Reason).GetString());
    m_gridTodayDeals.SetItemText(row, 5, Direction(deal.dr).GetString());
    m_gridTodayDeals.SetItemText(row, 6, Number(u"%.2f", deal.volume).GetString());
    m_gridTodayDeals.SetItemText(row, 8,
                                 CBullionTradeWnd::FormatPrice(deal.price, store->GetSymbolDigits(code)).GetString());
}

void CDlgIndent::AddToProfitView(const ZEP4_DATA_DEAL& deal) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = CStringToAnsi(deal.Symbol);
    const int digits = store->GetSymbolDigits(code);
    const int row = m_gridTodayProfit.InsertRow(u"", 1);
    m_gridTodayProfit.SetItemText(row, 0, store->GetSymbolShowName(code).GetString());
    m_gridTodayProfit.SetItemText(row, 1, Direction(deal.dr == 1 ? 2 : 1).GetString()); // the closed position's side
    m_gridTodayProfit.SetItemText(row, 2, Number(u"%.2f", deal.volume).GetString());
    m_gridTodayProfit.SetItemText(row, 3, CBullionTradeWnd::FormatPrice(deal.openprice, digits).GetString());
    m_gridTodayProfit.SetItemText(row, 4, CBullionTradeWnd::FormatPrice(deal.price, digits).GetString());
    m_gridTodayProfit.SetItemText(row, 7, Number(u"%.2f", deal.Profit).GetString());
    m_gridTodayProfit.SetItemText(row, 9, Id(deal.posid).GetString());
}
