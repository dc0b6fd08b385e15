#include "trading/TradeMessageCenter.h"

#include <cmath>
#include <iterator>

#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/ServerRetText.h"
#include "tradedata/TradeData.h"

namespace {

// Deal reasons.
constexpr int kReasonMarketOpen = 1;
constexpr int kReasonLimitFill = 2;
constexpr int kReasonStopFill = 4;
constexpr int kReasonMarketClose = 8;
constexpr int kReasonStopLoss = 16;
constexpr int kReasonTakeProfit = 32;
constexpr int kReasonSystemClose = 64;
constexpr int kReasonPartialClose = 128;
constexpr int kReasonSystemPartial = 160; // a system close of part of a position
constexpr int kOrderStatusRejected = 6;

// Words of the traditional texts, replaced in this order. "市价" is among the content's words too: the content
// repeats the type ("市价开仓"), which would otherwise read half simplified.
constexpr const char16_t* kContentWords[][2] = {
    {u"买入", u"買入"}, {u"卖出", u"賣出"}, {u"止损", u"止損"},     {u"开仓", u"開倉"}, {u"平仓", u"平倉"},
    {u"挂单", u"掛單"}, {u"没有设置", u"沒有設置"}, {u"系统", u"系統"}, {u"拒绝", u"拒絕"}, {u"手动", u"手動"},
    {u"取消", u"取消"}, {u"挂单", u"掛單"}, {u"价格", u"價格"},     {u"数", u"數"},     {u"点", u"點"},
    {u"失败", u"失敗"}, {u"闪电", u"閃電"}, {u"市价", u"市價"},
};
constexpr const char16_t* kTypeWords[][2] = {
    {u"系统", u"系統"}, {u"市价", u"市價"}, {u"开仓", u"開倉"}, {u"平仓", u"平倉"}, {u"挂单", u"掛單"}, {u"止损", u"止損"},
    {u"止盈", u"止盈"}, {u"设置", u"設置"}, {u"手动", u"手動"}, {u"闪电", u"閃電"}, {u"撤单", u"撤單"}, {u"失败", u"失敗"},
};

// Failed requests by pending-request kind 1..9: event kind, type text, content format.
struct FailureText {
    std::uint8_t kind;
    const char16_t* type;
    const char16_t* format;
};
constexpr FailureText kFailures[] = {
    {TRADE_EVENT_MARKET_OPEN, u"市价开仓", u"开仓失败！%s"},
    {TRADE_EVENT_MARKET_OPEN, u"市价开仓", u"闪电下单失败！%s"},
    {TRADE_EVENT_PENDING, u"挂单", u"挂单失败！%s"},
    {TRADE_EVENT_PENDING_MODIFIED, u"修改挂单", u"修改挂单失败！%s"},
    {TRADE_EVENT_MARKET_CLOSE, u"市价平仓", u"平仓失败！%s"},
    {TRADE_EVENT_MARKET_CLOSE, u"市价平仓", u"闪电平仓失败！%s"},
    {TRADE_EVENT_STOP_LEVELS, u"设置止损止盈", u"设置止损止盈失败！%s"},
    {TRADE_EVENT_CANCEL_FAILED, u"撤单", u"撤单失败！%s"},
    {TRADE_EVENT_PARTIAL_CLOSE, u"部分平仓", u"部分平仓失败！%s"},
};

template <std::size_t N> CString ApplyWords(CString text, const char16_t* const (&words)[N][2]) {
    for (const auto& pair : words)
        text.Replace(pair[0], pair[1]);
    return text;
}

bool NearZero(double v) { return std::fabs(v) < 0.001; }

// What a text needs of its product.
struct ProductTexts {
    std::string strCode; // the trade symbol code as the store's lookups take it
    CString strName;     // display name in the current language, empty when unknown
    int nDigits = 0;

    explicit ProductTexts(const CString& symbol) : strCode(CStringToAnsi(symbol)) {
        CTradeData* store = CTradeData::GetInstance();
        strName = store->GetSymbolShowName(strCode);
        nDigits = store->GetSymbolDigits(strCode);
    }
    CString Price(double v) const { return CBullionTradeWnd::FormatPrice(v, nDigits); }
    CString LevelOrNotSet(double v) const { return NearZero(v) ? CString(u"没有设置") : Price(v); }
};

CString Id(std::uint32_t id) {
    CString text;
    text.Format(u"#%d", static_cast<int>(id));
    return text;
}

CString Lots(double lots) {
    CString text;
    text.Format(u"%.2f手", lots);
    return text;
}

// The key of a position's holding in the store (as the session library writes it).
CString IdText(std::uint32_t id) {
    CString text;
    text.Format(u"%d", static_cast<int>(id));
    return text;
}

// The order's level as a modification text shows it: points, not set, or the price.
CString OrderLevel(const ProductTexts& product, const ZEP4_DATA_ORDER& order, double level, std::uint16_t points) {
    if (order.usedip && points != 0) {
        CString text;
        text.Format(u"%d点", static_cast<int>(points));
        return text;
    }
    if (NearZero(level) || order.usedip)
        return u"没有设置";
    return product.Price(level);
}

// 0 unchanged, 1 set or moved, 2 removed.
int LevelChange(int digits, double oldLevel, double newLevel) {
    if (PriceEquals(digits, newLevel, 0) && !PriceEquals(digits, oldLevel, 0))
        return 2;
    if (PriceEquals(digits, newLevel, oldLevel))
        return 0;
    return 1;
}

bool IsLaterThanSessionStart(std::int64_t time) { return time > CTradeData::GetInstance()->m_nFirstServerTime; }

} // namespace

CTradeMessageCenter* CTradeMessageCenter::GetInstance() {
    static CTradeMessageCenter* center = new CTradeMessageCenter; // kept until exit: windows may send to it late
    return center;
}

CString CTradeMessageCenter::GetDealKindName(int nReason) {
    switch (nReason) {
    case kReasonMarketOpen:
        return u"市价开仓";
    case kReasonLimitFill:
    case kReasonStopFill:
        return u"挂单开仓";
    case kReasonMarketClose:
        return u"市价平仓";
    case kReasonStopLoss:
        return u"止损平仓";
    case kReasonTakeProfit:
        return u"止盈平仓";
    case kReasonSystemClose:
        return u"系统平仓";
    case kReasonPartialClose:
        return u"部分平仓";
    default:
        return CString();
    }
}

void CTradeMessageCenter::OnTradeEvent(const ZEP4_DATA_DEAL* pDeal) {
    if (!pDeal || !IsLaterThanSessionStart(pDeal->dealtime))
        return;
    const ZEP4_DATA_DEAL& deal = *pDeal;
    const ProductTexts product(deal.Symbol);
    const ZEP4_CHICANG_INDENT* pHolding = CTradeData::GetInstance()->FindPositionObject(IdText(deal.posid));

    TradeRowInfo record;
    record.time = deal.dealtime;
    CString& c = record.strContent;
    switch (deal.Reason) {
    case kReasonMarketOpen:
        record.kind = TRADE_EVENT_MARKET_OPEN;
        record.strType = GetDealKindName(deal.Reason);
        c = product.strName + u" " + Id(deal.posid) + u" " + record.strType + u" " +
            (deal.dr == 1 ? u"买入" : u"卖出") + u" " + Lots(deal.volume) + u" @" + product.Price(deal.price);
        if (pHolding)
            c += CString(u"  止损：") + product.LevelOrNotSet(pHolding->stoploss) + u"  止盈：" +
                 product.LevelOrNotSet(pHolding->takeprofit);
        break;
    case kReasonLimitFill:
    case kReasonStopFill:
        record.kind = TRADE_EVENT_PENDING_FILLED;
        record.strType = GetDealKindName(deal.Reason);
        c = product.strName + u" " + Id(deal.posid) + u" " + record.strType + u"(" + Id(deal.orderid) + u" " +
            (deal.dr == 1 ? u"买入" : u"卖出") + u" " + Lots(deal.volume) + u" @ " + product.Price(deal.price);
        if (pHolding) {
            if (!NearZero(pHolding->stoploss))
                c += CString(u"  止损：") + product.Price(pHolding->stoploss);
            if (!NearZero(pHolding->takeprofit))
                c += CString(u"  止盈：") + product.Price(pHolding->takeprofit);
        }
        c += u")";
        break;
    case kReasonMarketClose:
    case kReasonPartialClose:
    case kReasonSystemClose:
    case kReasonSystemPartial:
        if (deal.Reason == kReasonMarketClose) {
            record.kind = TRADE_EVENT_MARKET_CLOSE;
            record.strType = u"市价平仓";
        } else if (deal.Reason == kReasonPartialClose) {
            record.kind = TRADE_EVENT_PARTIAL_CLOSE;
            record.strType = u"部分平仓";
        } else {
            record.kind = TRADE_EVENT_SYSTEM_CLOSE;
            record.strType = u"系统平仓";
        }
        // The direction of the position that was closed.
        c = product.strName + u" " + Id(deal.posid) + u" " + record.strType + u"(" + Id(deal.id) + u" " +
            (deal.dr == 2 ? u"买入" : u"卖出") + u" " + Lots(deal.volume) + u" @" + product.Price(deal.price) + u")";
        break;
    case kReasonStopLoss:
    case kReasonTakeProfit:
        record.kind = deal.Reason == kReasonStopLoss ? TRADE_EVENT_STOP_LOSS_CLOSE : TRADE_EVENT_TAKE_PROFIT_CLOSE;
        record.strType = GetDealKindName(deal.Reason);
        c = product.strName + u" " + Id(deal.posid) + u" " + record.strType + u" (" + Id(deal.id) + u" " +
            (deal.dr == 1 ? u"卖出" : u"买入") + u" " + Lots(deal.volume) + u" @" + product.Price(deal.price) + u")";
        break;
    default:
        return;
    }
    record.strSymbol = product.strCode;
    Publish(product.strCode, record);
}

void CTradeMessageCenter::OnRequestFailed(int nResult, int nKind) {
    if (nResult == 0 || nKind < 1 || nKind > static_cast<int>(std::size(kFailures)))
        return;
    const FailureText& failure = kFailures[nKind - 1];
    CString simplified;
    const CString traditional = GetServerRetTextPair(nResult, simplified);
    TradeRowInfo record;
    record.time = GetServerTime();
    record.kind = failure.kind;
    record.strType = failure.type;
    record.strContent.Format(failure.format, simplified);
    record.strContentBig5.Format(failure.format, traditional);
    Publish(std::string(), record);
}

void CTradeMessageCenter::OnPendingOrderAdded(const ZEP4_DATA_ORDER* pOrder) {
    if (!pOrder || !IsLaterThanSessionStart(pOrder->ordertime))
        return;
    const ZEP4_DATA_ORDER& order = *pOrder;
    const ProductTexts product(order.symbol);
    TradeRowInfo record;
    record.time = order.ordertime;
    record.kind = TRADE_EVENT_PENDING;
    record.strType = u"挂单";
    record.strContent = product.strName + u" " + Id(order.id) + u" " + u"新增挂单" + u" " +
                        (order.dir == 1 ? u"买入" : u"卖出") + u" " + Lots(order.volume) + u" @" +
                        product.Price(order.price) + u"  止损：" + product.LevelOrNotSet(order.stoploss) +
                        u"  止盈：" + product.LevelOrNotSet(order.takeprofit);
    record.strSymbol = product.strCode;
    Publish(product.strCode, record);
}

void CTradeMessageCenter::OnPendingOrderModified(const ZEP4_DATA_ORDER* pNew, const ZEP4_DATA_ORDER* pOld) {
    if (!pNew || !pOld)
        return;
    const ProductTexts product(pNew->symbol);
    TradeRowInfo record;
    record.time = pNew->ordertime;
    record.kind = TRADE_EVENT_PENDING_MODIFIED;
    record.strType = u"修改挂单";
    CString& c = record.strContent;
    c = product.strName + u" " + Id(pNew->id) + u" ";
    if (!PriceEquals(product.nDigits, pNew->price, pOld->price))
        c += CString(u"  挂单价格：") + product.Price(pOld->price) + u" -> " + product.Price(pNew->price);
    if (std::fabs(pNew->volume - pOld->volume) >= 0.001) {
        CString lots;
        lots.Format(u"  手数：%.2f -> %.2f", pOld->volume, pNew->volume);
        c += lots;
    }
    if (!PriceEquals(product.nDigits, pNew->stoploss, pOld->stoploss))
        c += CString(u"  止损：") + OrderLevel(product, *pOld, pOld->stoploss, pOld->losspoint) + u" -> " +
             OrderLevel(product, *pNew, pNew->stoploss, pNew->losspoint);
    if (!PriceEquals(product.nDigits, pNew->takeprofit, pOld->takeprofit))
        c += CString(u"  止盈：") + OrderLevel(product, *pOld, pOld->takeprofit, pOld->winpoint) + u" -> " +
             OrderLevel(product, *pNew, pNew->takeprofit, pNew->winpoint);
    record.strSymbol = product.strCode;
    Publish(product.strCode, record);
}

void CTradeMessageCenter::OnOrderCancelled(const ZEP4_DATA_ORDER* pOrder, int nStatus, bool bySystem) {
    if (!pOrder)
        return;
    const ProductTexts product(pOrder->symbol);
    TradeRowInfo record;
    record.time = pOrder->ordertime;
    record.kind = TRADE_EVENT_PENDING;
    record.strType = u"撤单";
    record.strContent = product.strName + u" " + Id(pOrder->id);
    if (!bySystem)
        record.strContent += u" 手动取消";
    else
        record.strContent += CString(nStatus == kOrderStatusRejected ? u" 系统拒绝 " : u" 系统取消 ") + pOrder->Comment;
    record.strSymbol = product.strCode;
    Publish(product.strCode, record);
}

void CTradeMessageCenter::OnStopLevelsChanged(const ZEP4_CHICANG_INDENT* pHolding, const _st_Data2_Pos* pPosition,
                                              bool byUser) {
    if (!pHolding || !pPosition)
        return;
    const ProductTexts product(pPosition->symbol);
    const int lossChange = LevelChange(product.nDigits, pHolding->stoploss, pPosition->stoploss);
    const int profitChange = LevelChange(product.nDigits, pHolding->takeprofit, pPosition->takeprofit);
    TradeRowInfo record;
    record.time = pPosition->UUTime ? pPosition->UUTime : pPosition->time;
    record.kind = TRADE_EVENT_STOP_LEVELS;
    CString& c = record.strContent;
    c.Format(u"%s #%u", product.strName, pPosition->posid);
    if (lossChange == 1 || profitChange == 1) {
        if (lossChange != 0)
            c += CString(u" 止损： ") + product.LevelOrNotSet(pHolding->stoploss) + u" --> " +
                 product.LevelOrNotSet(pPosition->stoploss);
        if (profitChange != 0)
            c += CString(u" 止盈： ") + product.LevelOrNotSet(pHolding->takeprofit) + u" --> " +
                 product.LevelOrNotSet(pPosition->takeprofit);
        record.strType = u"设置止损止盈";
    } else {
        c += u" 取消";
        if (lossChange == 2)
            c += u"止损";
        if (profitChange == 2)
            c += u"止盈";
        record.strType = byUser ? u"手动取消" : u"系统取消";
    }
    record.strSymbol = product.strCode;
    Publish(product.strCode, record);
}

void CTradeMessageCenter::OnStopLevelsCancelled(const ZEP4_CHICANG_INDENT* pHolding, const _st_Data2_Pos* pPosition) {
    if (!pHolding || !pPosition)
        return;
    const ProductTexts product(pPosition->symbol);
    TradeRowInfo record;
    record.time = pPosition->UUTime ? pPosition->UUTime : pPosition->time;
    record.kind = TRADE_EVENT_STOP_LEVELS;
    record.strType = u"系统取消";
    record.strContent.Format(u"%s #%u 取消", product.strName, pPosition->posid);
    if (!NearZero(pHolding->stoploss))
        record.strContent += u"止损";
    if (!NearZero(pHolding->takeprofit))
        record.strContent += u"止盈";
    record.strSymbol = product.strCode;
    Publish(product.strCode, record);
}

void CTradeMessageCenter::Publish(const std::string& productCode, TradeRowInfo& record) {
    MakeTraditionalTexts(productCode, record);
    AddMessage(record);
    Broadcast();
}

void CTradeMessageCenter::MakeTraditionalTexts(const std::string& productCode, TradeRowInfo& record) const {
    CString copy = record.strContentBig5.IsEmpty() ? record.strContent : record.strContentBig5;
    if (!productCode.empty()) {
        CTradeData* store = CTradeData::GetInstance();
        const CString nameGB = store->GetSymbolShowNameForLang(0, productCode);
        const CString nameBig5 = store->GetSymbolShowNameForLang(1, productCode);
        if (!nameGB.IsEmpty() && !nameBig5.IsEmpty() && nameGB != nameBig5) {
            record.strContent.Replace(nameBig5.GetString(), nameGB.GetString());
            copy.Replace(nameGB.GetString(), nameBig5.GetString());
        }
    }
    record.strContentBig5 = ApplyWords(copy, kContentWords);
    record.strTypeBig5 = ApplyWords(record.strType, kTypeWords);
}

void CTradeMessageCenter::AddMessage(const TradeRowInfo& record) { m_listMessages.push_back(record); }

void CTradeMessageCenter::Broadcast() {
    if (m_listMessages.empty())
        return;
    TradeRowInfo copy = m_listMessages.back();
    const std::vector<HWND> windows = m_listWnds; // a receiver may register another window
    for (HWND hWnd : windows)
        if (::IsWindow(hWnd))
            ::SendMessage(hWnd, WM_TRADE_EVENT_RECORD, reinterpret_cast<WPARAM>(&copy), 0);
}

void CTradeMessageCenter::AddWindow(HWND hWnd) { m_listWnds.push_back(hWnd); }

void CTradeMessageCenter::ClearMessages() { m_listMessages.clear(); }
