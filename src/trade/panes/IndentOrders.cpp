// The pending-order page of the trade-list pane and its per-product summary (detail grid 2802).

#include <bit>
#include <cmath>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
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
constexpr COLORREF kClickFrame = 0x0000FF;
constexpr UINT kBuyWord = 338, kSellWord = 339; // 买入 / 卖出
constexpr UINT kLimitText = 12042, kStopText = 8818, kValidDayText = 13072, kValidCancelText = 13090;
constexpr UINT kUpArrowWhite = 471, kDownArrowWhite = 472, kUpArrow = 678, kDownArrow = 679;
// A level counts as unset when it lies strictly between -0.001 and 0.001. LevelText also wants the
// points to be 0 before it leaves the cell empty.
constexpr double kZeroLevel = 0.001;

// The lots a pending-order row lists, as the number its text was printed from (the text keeps 2 decimals only); the
// number rides in the lots cell's item data.
static_assert(sizeof(LPARAM) == sizeof(double));
double ListedLots(const CtrlDll::CGridCtrl2& grid, int row) {
    // The eight bytes are reread unchanged as a double. A numeric cast would go through an integer
    // and turn 0.15 lots into 0.
    return std::bit_cast<double>(grid.GetItemData(row, ORDER_LOTS));
}

// FindOrderRow compares this exact text with the id column, so InsertOrderRow must write its id
// cell through the same function.
CString IdText(std::uint32_t id) {
    CString text;
    text.Format(u"%u", id);
    return text;
}

// A stop level cell: empty for a level within 0.001 of 0 without points; the points when they are used (0 shows 1);
// else the price.
CString LevelText(double level, std::uint16_t points, bool bUsePoints, int digits) {
    // This test comes before the points branch, so level 0 with 0 points stays empty even when
    // points are used. The "1" for 0 points therefore appears only beside a real level, such as
    // 1.25 with 0 points.
    if (level > -kZeroLevel && level < kZeroLevel && points == 0)
        return CString();
    if (bUsePoints) {
        CString text;
        text.Format(u"%d", points == 0 ? 1 : static_cast<int>(points));
        return text;
    }
    return CBullionTradeWnd::FormatPrice(level, digits);
}

// Type 2 (limit) and type 4 (stop) give opposite answers for the same direction: direction 1
// yields 0 for a limit and 1 for a stop, and other directions the reverse. Any other type yields
// 1.
int StatusSelector(const ZEP4_DATA_ORDER& order) {
    if (order.type == 2)
        return order.dir == 1 ? 0 : 1;
    if (order.type == 4)
        return order.dir == 1 ? 1 : 0;
    return 1;
}
} // namespace

// Null for the header, a row out of range, or a row without item data. The stored address serves
// only as a presence flag; the order itself is looked up again by the id text, so a stale address
// is never followed here.
ZEP4_DATA_ORDER* CDlgIndent::OrderOfRow(int row) const {
    if (row < 1 || row >= m_gridGuaDan.GetRowCount() || !m_gridGuaDan.GetItemData(row, ORDER_PRODUCT))
        return nullptr;
    const CString id = m_gridGuaDan.GetItemText(row, ORDER_ID);
    // A double holds every 32-bit id exactly, so parsing the text this way loses no digits.
    return CTradeData::GetInstance()->FindOrder(static_cast<std::uint32_t>(_wtof(id)));
}

int CDlgIndent::FindOrderRow(std::uint32_t id) const {
    CtrlDll::_GV_ITEM item;
    item.row = 0;
    item.col = ORDER_ID;
    item.strText = IdText(id);
    // A hit on row 0 is the header and counts as no match, so callers get a row of 1 or more, or
    // -1.
    return m_gridGuaDan.FindItem(&item) && item.row > 0 ? item.row : -1;
}

// Shared by insert and update. It overwrites the lots kept in the row, so a caller that needs the
// old figure must read ListedLots first.
void CDlgIndent::FillOrderCells(int row, const ZEP4_DATA_ORDER& order, int digits, const TradeProduct* product) {
    m_gridGuaDan.SetItemText(row, ORDER_LOTS, FixedPointText(order.volume, 2));
    m_gridGuaDan.SetItemData(row, ORDER_LOTS, std::bit_cast<LPARAM>(order.volume));
    m_gridGuaDan.SetItemText(row, ORDER_PRICE, CBullionTradeWnd::FormatPrice(order.price, digits));
    m_gridGuaDan.SetCellProductStatusEnable(row, ORDER_PRICE, StatusSelector(order));
    // Without a product the price keeps the colour it already has.
    if (product)
        MarkNearOrderPrice(row, &order, product);
    m_gridGuaDan.SetItemText(row, ORDER_STOPLOSS, LevelText(order.stoploss, order.losspoint, order.usedip, digits));
    m_gridGuaDan.SetItemText(row, ORDER_TAKEPROFIT,
                             LevelText(order.takeprofit, order.winpoint, order.usedip, digits));
    // Type and type are two separate fields: the capitalised one picks the validity text, the
    // other the limit or stop kind.
    m_gridGuaDan.SetItemText(row, ORDER_VALIDITY, PaneText(order.Type == 1 ? kValidDayText : kValidCancelText));
    m_gridGuaDan.SetItemText(row, ORDER_TIME, FormatServerTime(order.ordertime));
}

void CDlgIndent::RelabelOrderRow(int row, const ZEP4_DATA_ORDER& order) {
    m_gridGuaDan.SetItemText(row, ORDER_DIRECTION, DirectionText(order.dir));
    m_gridGuaDan.SetItemText(
        row, ORDER_TYPE, order.type == 2 ? PaneText(kLimitText) : (order.type == 4 ? PaneText(kStopText) : CString()));
    m_gridGuaDan.SetItemText(row, ORDER_VALIDITY, PaneText(order.Type == 1 ? kValidDayText : kValidCancelText));
}

void CDlgIndent::InsertOrderRow(const ZEP4_DATA_ORDER& order) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = store->MapSymbolCode(CStringToAnsi(order.symbol));
    const TradeProduct* product = store->FindProductByName(code);
    if (!product) {
        WriteLog(1, u"Indent: order %u of an unknown product is not listed", order.id);
        return;
    }
    // An order already listed is refreshed instead, which keeps it from being counted twice in the
    // summary.
    if (FindOrderRow(order.id) > 0) {
        UpdateOrderRow(order);
        return;
    }
    const int digits = store->GetSymbolDigits(code);
    // Row 1 is directly below the header, so the latest insertion stands on top.
    const int row = m_gridGuaDan.InsertRow(u"", 1);
    // The order should be in the store before this call: OrderOfRow treats a row with null here as
    // having no order.
    m_gridGuaDan.SetItemData(row, ORDER_PRODUCT, reinterpret_cast<LPARAM>(store->FindOrder(order.id)));
    StyleIndentRow(m_gridGuaDan, row, kRowHeight);
    m_gridGuaDan.SetItemText(row, ORDER_PRODUCT, store->GetSymbolShowNameForLang(ProductNameLanguage(), code));
    const bool bDarkTheme = CUserUsageHabit::GetInstance()->m_nTheme != 0;
    m_gridGuaDan.SetCellTextLeftRightImage(row, ORDER_PRICE, bDarkTheme ? kUpArrow : kUpArrowWhite,
                                           bDarkTheme ? kDownArrow : kDownArrowWhite);
    FillOrderCells(row, order, digits, product);
    RelabelOrderRow(row, order);
    m_gridGuaDan.SetItemText(row, ORDER_ID, IdText(order.id));
    m_gridGuaDan.AutoSizeColumns(0, kAutoSizeExtra);
    if (m_gridGuaDan.GetSafeHwnd())
        m_gridGuaDan.Invalidate();
    UpdateOrderSummary(order, 1);
    LayoutTabCaptions();
    ApplyGridSkin(&m_gridGuaDan, 0);
    for (int col : {ORDER_PRICE, ORDER_STOPLOSS, ORDER_TAKEPROFIT})
        m_gridGuaDan.SetItemMouseOnAndClickFrame(row, col, kClickFrame);
    UpdateSubscriptions(1);
}

void CDlgIndent::UpdateOrderRow(const ZEP4_DATA_ORDER& order) {
    const int row = FindOrderRow(order.id);
    if (row < 0)
        return;
    // Must run before FillOrderCells replaces the listed lots. If the row lists 0.50 and the order
    // now has 0.30, the summary changes by -0.20.
    UpdateOrderSummary(order, 2, ListedLots(m_gridGuaDan, row));
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = store->MapSymbolCode(CStringToAnsi(order.symbol));
    FillOrderCells(row, order, store->GetSymbolDigits(code), store->FindProductByName(code));
    m_gridGuaDan.AutoSizeColumns(0, kAutoSizeExtra);
    if (m_gridGuaDan.GetSafeHwnd())
        m_gridGuaDan.Invalidate();
}

void CDlgIndent::RemoveOrderRow(const ZEP4_DATA_ORDER& order) {
    const int row = FindOrderRow(order.id);
    if (row > 0) {
        // Read before the row is deleted, because the number lives in its cell. It is also the
        // amount the summary holds for this order, which order.volume may no longer equal.
        const double listedLots = ListedLots(m_gridGuaDan, row);
        m_gridGuaDan.DeleteRow(row);
        if (m_gridGuaDan.GetSafeHwnd()) {
            // Posted, not sent, so the scroll to the top is handled only after this code has
            // returned to the message loop.
            m_gridGuaDan.PostMessage(WM_VSCROLL, SB_TOP, 0);
            m_gridGuaDan.Invalidate();
        }
        WriteLog(1, u"Remove Order List: id=%d", static_cast<int>(order.id));
        // Reached only when a row was found, so removing the same order twice subtracts it once.
        UpdateOrderSummary(order, 0, listedLots);
    }
    LayoutTabCaptions();
    UpdateSubscriptions(1);
}

// Keeps one row per symbol and direction. Mode 0 removes an order, 1 adds one, and any other value
// applies a change of lots; listedLots is ignored when adding.
void CDlgIndent::UpdateOrderSummary(const ZEP4_DATA_ORDER& order, int mode, double listedLots) {
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_ORDERS];
    grid.SetRedraw(FALSE, FALSE);
    int found = -1;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const auto* item = reinterpret_cast<const OrderSummaryItem*>(grid.GetItemData(row, 0));
        if (item && item->symbol == order.symbol && item->direction == order.dir) {
            found = row;
            break;
        }
    }
    if (found > 0) {
        auto* item = reinterpret_cast<OrderSummaryItem*>(grid.GetItemData(found, 0));
        if (mode == 0) {
            item->lots -= listedLots;
            item->count -= 1;
        } else if (mode == 1) {
            item->lots += order.volume;
            item->count += 1;
        } else {
            // Only the difference is applied and the count stays. A total of 1.50 with an order
            // going from 0.50 to 0.30 becomes 1.30.
            item->lots += order.volume - listedLots;
        }
        // The count decides, not the lots: adding and subtracting doubles such as 0.1 and 0.2 can
        // leave a tiny remainder instead of 0.
        if (item->count <= 0) {
            // The item is freed along with its row, so it must not be used after this call.
            DeleteDetailRow(DETAIL_ORDERS, found);
        } else {
            grid.SetItemText(found, 2, FixedPointText(item->lots, 2));
            CString count;
            count.Format(u"%d", item->count);
            grid.SetItemText(found, 3, count);
        }
    } else if (mode == 1) {
        // Only an added order opens a summary row; an update or removal without one changes nothing.
        CTradeData* store = CTradeData::GetInstance();
        auto* item = new OrderSummaryItem; // owned by its row; released by DeleteDetailRow / ClearDetailGrid
        const CString name = store->GetSymbolShowName(store->MapSymbolCode(CStringToAnsi(order.symbol)));
        item->name = CStringToAnsi(name);
        item->direction = order.dir;
        // The group key is the order's own symbol, not the mapped code used for the name, so two
        // symbols mapped to one code get separate rows.
        item->symbol = order.symbol;
        item->lots = order.volume;
        item->count = 1;
        const int row = grid.InsertRow(u"", -1);
        StyleIndentRow(grid, row, kSummaryRowHeight);
        // Column 0 is where the search above looks for the item; without it later orders would not
        // find this row.
        grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(item));
        grid.SetItemText(row, 0, name);
        grid.SetItemText(row, 1, PaneText(order.dir == 2 ? kSellWord : kBuyWord));
        grid.SetItemText(row, 2, FixedPointText(item->lots, 2));
        grid.SetItemText(row, 3, u"1");
    }
    // Pairs with the switch-off at the top, so an early return added in between would leave the
    // grid's redraw off.
    grid.SetRedraw(TRUE, FALSE);
    grid.AutoSizeColumns(0, kAutoSizeExtra);
    if (grid.GetSafeHwnd())
        grid.Invalidate();
}
