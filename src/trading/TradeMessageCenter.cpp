/*
 * Words deals, failed requests, pending-order changes and stop-level changes as trade event
 * records and hands them to the registered windows. A handler first checks its input, then fills
 * one TradeRowInfo, with FillTexts writing type and content in three languages, and ends in
 * Publish. Publish appends the record to the list and sends a copy to each live window, waiting
 * for each to finish. Deals and new orders count only when later than the session's first server
 * time. The handlers for changes compare an old and a new state, so the caller must still have the
 * old values when it calls them.
 */
#include "trading/TradeMessageCenter.h"

#include <cmath>
#include <iterator>

#include "core/Config.h"
#include "marketdata/Dict.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "textres/TextRes.h"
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

constexpr int kLanguages[] = {0, 1, 2}; // simplified, traditional, English

// Texts of the language tables.
constexpr UINT kTextBuy = 338;
constexpr UINT kTextSell = 339;
constexpr UINT kTextPending = 16009;
constexpr UINT kTextLotsFormat = 64780;   // "%s手"
constexpr UINT kTextPointsFormat = 64781; // "%s点"
constexpr UINT kTextMarketOpen = 64900;
constexpr UINT kTextPendingFilled = 64901;
constexpr UINT kTextMarketClose = 64902;
constexpr UINT kTextStopLossClose = 64903;
constexpr UINT kTextTakeProfitClose = 64904;
constexpr UINT kTextSystemClose = 64905;
constexpr UINT kTextPartialClose = 64906;
constexpr UINT kTextOrderChanged = 64907;
constexpr UINT kTextOrderCancelled = 64908;
constexpr UINT kTextLevelsSet = 64909;
constexpr UINT kTextCancelledByUser = 64910;
constexpr UINT kTextCancelledBySystem = 64911;
constexpr UINT kTextRejectedBySystem = 64912;
constexpr UINT kTextNewPending = 64913;
constexpr UINT kTextNotSet = 64914;
constexpr UINT kTextStopLossIs = 64915;   // "止损：%s"
constexpr UINT kTextTakeProfitIs = 64916; // "止盈：%s"
constexpr UINT kTextOrderPriceIs = 64917;
constexpr UINT kTextLotsAre = 64918;
constexpr UINT kTextStopLossMoved = 64919;   // "止损： %s --> %s"
constexpr UINT kTextTakeProfitMoved = 64920;
// " 取消" followed by what was removed, by a mask: 1 the stop-loss, 2 the take-profit.
constexpr UINT kTextLevelsCancelled[] = {64921, 64922, 64923, 64924};

// Failed requests by pending-request kind 1..9: event kind, type text, content format ("开仓失败！%s").
struct FailureText {
    std::uint8_t kind;
    UINT type;
    UINT format;
};
// The row is the request kind minus 1, so the order of rows is fixed: kind 3 takes the third row,
// a pending order with format 64927. Kinds 1 and 2 share event and type and differ only in the
// format, as do 5 and 6. Each format receives one text, the server's reason.
constexpr FailureText kFailures[] = {
    {TRADE_EVENT_MARKET_OPEN, kTextMarketOpen, 64925},     {TRADE_EVENT_MARKET_OPEN, kTextMarketOpen, 64926},
    {TRADE_EVENT_PENDING, kTextPending, 64927},            {TRADE_EVENT_PENDING_MODIFIED, kTextOrderChanged, 64928},
    {TRADE_EVENT_MARKET_CLOSE, kTextMarketClose, 64929},   {TRADE_EVENT_MARKET_CLOSE, kTextMarketClose, 64930},
    {TRADE_EVENT_STOP_LEVELS, kTextLevelsSet, 64931},      {TRADE_EVENT_CANCEL_FAILED, kTextOrderCancelled, 64932},
    {TRADE_EVENT_PARTIAL_CLOSE, kTextPartialClose, 64933},
};

// Compares the reason as a whole number and not bit by bit: 160 equals 32 + 128, yet it gives the
// system-close text, not the take-profit or partial one. An unknown reason gives 0, which Words
// turns into empty text.
UINT DealKindText(int nReason) {
    switch (nReason) {
    case kReasonMarketOpen:
        return kTextMarketOpen;
    case kReasonLimitFill:
    case kReasonStopFill:
        return kTextPendingFilled;
    case kReasonMarketClose:
        return kTextMarketClose;
    case kReasonStopLoss:
        return kTextStopLossClose;
    case kReasonTakeProfit:
        return kTextTakeProfitClose;
    case kReasonSystemClose:
    case kReasonSystemPartial:
        return kTextSystemClose;
    case kReasonPartialClose:
        return kTextPartialClose;
    default:
        return 0;
    }
}

// The limit is the same for all products, whatever their digits: 0.0009 counts as zero, 0.002 does
// not.
bool NearZero(double v) { return std::fabs(v) < 0.001; }

// The words of one language's texts.
class Words {
public:
    explicit Words(int lang) : m_nLang(lang), m_table(CTextRes::GetInstance()->GetTable(lang)) {}
    int Lang() const { return m_nLang; }
    // A language without a table and the id 0 both give empty text, so callers need no check of
    // their own.
    CString operator()(UINT id) const { return m_table && id ? m_table->GetString(id) : CString(); }
    // The table text is used as the format, so it must hold exactly one %s here and two in the
    // overload below. A translation with other placeholders would break the call.
    CString Format(UINT id, const CString& value) const {
        CString text;
        text.Format((*this)(id), value.GetString());
        return text;
    }
    CString Format(UINT id, const CString& first, const CString& second) const {
        CString text;
        text.Format((*this)(id), first.GetString(), second.GetString());
        return text;
    }
    CString Side(bool buy) const { return (*this)(buy ? kTextBuy : kTextSell); }
    // The figure is rounded to two decimals before it goes into the language's text: 0.5 lots
    // gives "0.50手" in simplified Chinese.
    CString Lots(double lots) const {
        CString figure;
        figure.Format(u"%.2f", lots);
        return Format(kTextLotsFormat, figure);
    }

private:
    int m_nLang;
    const CLangTable* m_table;
};

// The platform's comment on an order it cancelled or refused on its own (docs/demo-platform.md), in words of the
// language; any other comment as the platform wrote it.
CString PlatformComment(const Words& w, const CString& comment) {
    static const struct {
        const char16_t* comment;
        UINT text;
    } kComments[] = {{u"day order expired", 64938}, {u"contract ended", 64939}, {u"not enough money", 64940}};
    // The whole comment has to match. "contract ended early" would fit no entry and be shown
    // unchanged.
    for (const auto& known : kComments)
        if (comment == known.comment)
            return w(known.text);
    return comment;
}

// What a text needs of its product.
struct ProductTexts {
    std::string strCode; // the trade symbol code as the store's lookups take it
    int nDigits = 0;

    // The code is converted first because the digits are looked up with it. Price then formats
    // every price of the record with these digits.
    explicit ProductTexts(const CString& symbol) : strCode(CStringToAnsi(symbol)) {
        nDigits = CTradeData::GetInstance()->GetSymbolDigits(strCode);
    }
    CString Price(double v) const { return CBullionTradeWnd::FormatPrice(v, nDigits); }
    // A level near zero stands for no level, so words are shown in place of a zero price.
    CString LevelOrNotSet(const Words& w, double v) const { return NearZero(v) ? w(kTextNotSet) : Price(v); }
};

// The form for display only: position 42 is "#42" here, while its key in the store is "42" from
// IdText.
CString Id(std::uint32_t id) {
    CString text;
    text.Format(u"#%d", static_cast<int>(id));
    return text;
}

// The key of a position's holding in the store (as the session library writes it).
CString IdText(std::uint32_t id) {
    CString text;
    text.Format(u"%d", static_cast<int>(id));
    return text;
}

// The order's level as a modification text shows it: points, not set, or the price.
CString OrderLevel(const Words& w, const ProductTexts& product, const ZEP4_DATA_ORDER& order, double level,
                   std::uint16_t points) {
    // An order that works with points shows the distance, not a price: 50 points give "50点".
    if (order.usedip && points != 0) {
        CString figure;
        figure.Format(u"%d", static_cast<int>(points));
        return w.Format(kTextPointsFormat, figure);
    }
    // An order with usedip set but 0 points has no level, whatever number the level field holds,
    // so the price is not shown.
    if (NearZero(level) || order.usedip)
        return w(kTextNotSet);
    return product.Price(level);
}

// 0 unchanged, 1 set or moved, 2 removed.
int LevelChange(int digits, double oldLevel, double newLevel) {
    // Removal is tested before the general comparison, because a level going from 1900 to 0 would
    // otherwise come out as 1, moved. From 0 to 0 fails this test and gives 0 below; from 0 to
    // 1900 gives 1.
    if (PriceEquals(digits, newLevel, 0) && !PriceEquals(digits, oldLevel, 0))
        return 2;
    if (PriceEquals(digits, newLevel, oldLevel))
        return 0;
    return 1;
}

// Strictly later: a record stamped with the very second of the first server time is still left
// out.
bool IsLaterThanSessionStart(std::int64_t time) { return time > CTradeData::GetInstance()->m_nFirstServerTime; }

// Returns a reference into the record, which is how the texts worded in FillTexts land there. A
// number other than 1 or 2 means the simplified field, so a further language would overwrite that
// one unless it gets a field of its own here and in ContentOf.
CString& TypeOf(TradeRowInfo& record, int lang) {
    return lang == 1 ? record.strTypeBig5 : lang == 2 ? record.strTypeEn : record.strType;
}
CString& ContentOf(TradeRowInfo& record, int lang) {
    return lang == 1 ? record.strContentBig5 : lang == 2 ? record.strContentEn : record.strContent;
}

// Fills the type and the content of every language: fill(words, product name, type, content) words one.
template <class Fill> void FillTexts(TradeRowInfo& record, const std::string& productCode, Fill fill) {
    // The callback runs once per language with fresh Words. It must not change what it captures by
    // reference, or the second language would start from what the first left behind.
    for (int lang : kLanguages)
        fill(Words(lang), CTradeMessageCenter::ProductNameIn(lang, productCode), TypeOf(record, lang),
             ContentOf(record, lang));
}

} // namespace

// A language number other than 1 or 2 falls back to the simplified text.
const CString& TradeRowInfo::Type(int nLangType) const {
    return nLangType == 1 ? strTypeBig5 : nLangType == 2 ? strTypeEn : strType;
}

const CString& TradeRowInfo::Content(int nLangType) const {
    return nLangType == 1 ? strContentBig5 : nLangType == 2 ? strContentEn : strContent;
}

CTradeMessageCenter* CTradeMessageCenter::GetInstance() {
    static CTradeMessageCenter* center = new CTradeMessageCenter; // kept until exit: windows may send to it late
    return center;
}

// OnTradeEvent does word reason 160 as a system close, since it takes the text from DealKindText
// directly.
CString CTradeMessageCenter::GetDealKindName(int nReason, int nLangType) {
    // 160 is a system close by its event, not a kind of deal of its own.
    return nReason == kReasonSystemPartial ? CString() : Words(nLangType)(DealKindText(nReason));
}

CString CTradeMessageCenter::ProductNameIn(int nLangType, const std::string& productCode) {
    // Records of failed requests come with no product code and so get an empty name.
    if (productCode.empty())
        return CString();
    const int mode = CConfig::GetInstance()->m_nNameMode;
    // Name mode 2 overrides the language of the text: all three texts then carry the name that
    // ProductNameLanguage picks. In another mode a language from 0 to 2 gets its own names, and a
    // number outside that range falls back to the mode's choice.
    const int names = mode == 2 || nLangType < 0 || nLangType > 2 ? ProductNameLanguage(mode) : nLangType;
    return CTradeData::GetInstance()->GetSymbolShowNameForLang(names, productCode);
}

// Publishes one record per deal, unless the deal is null, not later than the session start or of
// an unknown reason.
void CTradeMessageCenter::OnTradeEvent(const ZEP4_DATA_DEAL* pDeal) {
    if (!pDeal || !IsLaterThanSessionStart(pDeal->dealtime))
        return;
    const ZEP4_DATA_DEAL& deal = *pDeal;
    const ProductTexts product(deal.Symbol);
    // Null when the store has no such position; the texts of opened positions then simply leave
    // the levels out.
    const ZEP4_CHICANG_INDENT* pHolding = CTradeData::GetInstance()->FindPositionObject(IdText(deal.posid));

    TradeRowInfo record;
    record.time = deal.dealtime;
    // The kind is settled before any wording, because the callback below chooses its layout by it.
    // An unknown reason returns here, so nothing is stored or sent.
    switch (deal.Reason) {
    case kReasonMarketOpen:
        record.kind = TRADE_EVENT_MARKET_OPEN;
        break;
    case kReasonLimitFill:
    case kReasonStopFill:
        record.kind = TRADE_EVENT_PENDING_FILLED;
        break;
    case kReasonMarketClose:
        record.kind = TRADE_EVENT_MARKET_CLOSE;
        break;
    case kReasonPartialClose:
        record.kind = TRADE_EVENT_PARTIAL_CLOSE;
        break;
    case kReasonSystemClose:
    case kReasonSystemPartial:
        record.kind = TRADE_EVENT_SYSTEM_CLOSE;
        break;
    case kReasonStopLoss:
        record.kind = TRADE_EVENT_STOP_LOSS_CLOSE;
        break;
    case kReasonTakeProfit:
        record.kind = TRADE_EVENT_TAKE_PROFIT_CLOSE;
        break;
    default:
        return;
    }
    FillTexts(record, product.strCode, [&](const Words& w, const CString& name, CString& type, CString& c) {
        type = w(DealKindText(deal.Reason));
        // All layouts start alike: product name, position number, type text. For position 42 this
        // is the name, then "#42", then the type.
        const CString head = name + u" " + Id(deal.posid) + u" " + type;
        const CString lotsAt = w.Lots(deal.volume) + u" @";
        switch (record.kind) {
        case TRADE_EVENT_MARKET_OPEN:
            c = head + u" " + w.Side(deal.dr == 1) + u" " + lotsAt + product.Price(deal.price);
            // A market open names both levels and says so when one is not set; the filled pending
            // order below names only those that are set.
            if (pHolding)
                c += CString(u"  ") + w.Format(kTextStopLossIs, product.LevelOrNotSet(w, pHolding->stoploss)) +
                     u"  " + w.Format(kTextTakeProfitIs, product.LevelOrNotSet(w, pHolding->takeprofit));
            break;
        case TRADE_EVENT_PENDING_FILLED:
            // The head carries the position's number, while the bracket carries the number of the
            // order it came from.
            c = head + u"(" + Id(deal.orderid) + u" " + w.Side(deal.dr == 1) + u" " + lotsAt + u" " +
                product.Price(deal.price);
            if (pHolding) {
                if (!NearZero(pHolding->stoploss))
                    c += CString(u"  ") + w.Format(kTextStopLossIs, product.Price(pHolding->stoploss));
                if (!NearZero(pHolding->takeprofit))
                    c += CString(u"  ") + w.Format(kTextTakeProfitIs, product.Price(pHolding->takeprofit));
            }
            c += u")";
            break;
        // Closes name the deal by its number and its own side (a sell closes a buy), as the deals page has it: never
        // a deal's number beside the position's side.
        case TRADE_EVENT_STOP_LOSS_CLOSE:
        case TRADE_EVENT_TAKE_PROFIT_CLOSE:
            c = head + u" (" + Id(deal.id) + u" " + w.Side(deal.dr == 1) + u" " + lotsAt + product.Price(deal.price) +
                u")";
            break;
        // Market, partial and system closes end up here; the other kinds have their own cases, and
        // unknown reasons have already returned.
        default:
            c = head + u"(" + Id(deal.id) + u" " + w.Side(deal.dr == 1) + u" " + lotsAt + product.Price(deal.price) +
                u")";
            break;
        }
    });
    record.strSymbol = product.strCode;
    Publish(record);
}

// For callers without a time of their own: the failure is stamped with the present server time.
void CTradeMessageCenter::OnRequestFailed(int nResult, int nKind) { OnRequestFailed(nResult, nKind, GetServerTime()); }

void CTradeMessageCenter::OnRequestFailed(int nResult, int nKind, std::int64_t time) {
    // Result 0 is no failure. The range check guards the table index below: kinds 1 to 9 are
    // accepted, 0 and 10 are ignored.
    if (nResult == 0 || nKind < 1 || nKind > static_cast<int>(std::size(kFailures)))
        return;
    const FailureText& failure = kFailures[nKind - 1];
    TradeRowInfo record;
    record.time = time;
    record.kind = failure.kind;
    // The reason is fetched anew in each language, so the format and the server's text inside it
    // match. No product is known here, hence the empty code and the unused name.
    FillTexts(record, std::string(), [&](const Words& w, const CString&, CString& type, CString& content) {
        type = w(failure.type);
        content = w.Format(failure.format, GetServerRetTextIn(nResult, w.Lang()));
    });
    Publish(record);
}

// Orders not later than the session start are passed over, so only newly placed ones are
// announced.
void CTradeMessageCenter::OnPendingOrderAdded(const ZEP4_DATA_ORDER* pOrder) {
    if (!pOrder || !IsLaterThanSessionStart(pOrder->ordertime))
        return;
    const ZEP4_DATA_ORDER& order = *pOrder;
    const ProductTexts product(order.symbol);
    TradeRowInfo record;
    record.time = order.ordertime;
    record.kind = TRADE_EVENT_PENDING;
    FillTexts(record, product.strCode, [&](const Words& w, const CString& name, CString& type, CString& content) {
        type = w(kTextPending);
        content = name + u" " + Id(order.id) + u" " + w(kTextNewPending) + u" " + w.Side(order.dir == 1) + u" " +
                  w.Lots(order.volume) + u" @" + product.Price(order.price) + u"  " +
                  w.Format(kTextStopLossIs, product.LevelOrNotSet(w, order.stoploss)) + u"  " +
                  w.Format(kTextTakeProfitIs, product.LevelOrNotSet(w, order.takeprofit));
    });
    record.strSymbol = product.strCode;
    Publish(record);
}

// Both states are needed, as only differences are worded. pOld must be a separate copy: if both
// pointed to the same order, no change would be found.
void CTradeMessageCenter::OnPendingOrderModified(const ZEP4_DATA_ORDER* pNew, const ZEP4_DATA_ORDER* pOld) {
    if (!pNew || !pOld)
        return;
    const ProductTexts product(pNew->symbol);
    TradeRowInfo record;
    record.time = GetServerTime(); // the time of the change: the order keeps its placing time
    record.kind = TRADE_EVENT_PENDING_MODIFIED;
    FillTexts(record, product.strCode, [&](const Words& w, const CString& name, CString& type, CString& c) {
        type = w(kTextOrderChanged);
        c = name + u" " + Id(pNew->id) + u" ";
        // The label's single placeholder takes the pair as one text, such as "1.50 -> 2.00".
        const auto change = [&](UINT label, const CString& before, const CString& after) {
            c += CString(u"  ") + w.Format(label, before + u" -> " + after);
        };
        if (!PriceEquals(product.nDigits, pNew->price, pOld->price))
            change(kTextOrderPriceIs, product.Price(pOld->price), product.Price(pNew->price));
        // Lots are shown with two decimals, so a step of 0.01 counts as a change while the
        // rounding noise of doubles does not.
        if (std::fabs(pNew->volume - pOld->volume) >= 0.001) {
            CString before, after;
            before.Format(u"%.2f", pOld->volume);
            after.Format(u"%.2f", pNew->volume);
            change(kTextLotsAre, before, after);
        }
        // The words for each side come from that side's own point setting, so one line can go from
        // a distance in points to a price.
        if (!PriceEquals(product.nDigits, pNew->stoploss, pOld->stoploss))
            change(kTextStopLossIs, OrderLevel(w, product, *pOld, pOld->stoploss, pOld->losspoint),
                   OrderLevel(w, product, *pNew, pNew->stoploss, pNew->losspoint));
        if (!PriceEquals(product.nDigits, pNew->takeprofit, pOld->takeprofit))
            change(kTextTakeProfitIs, OrderLevel(w, product, *pOld, pOld->takeprofit, pOld->winpoint),
                   OrderLevel(w, product, *pNew, pNew->takeprofit, pNew->winpoint));
    });
    record.strSymbol = product.strCode;
    Publish(record);
}

// nStatus and the platform's comment matter only when bySystem is set; a cancel by the user gets a
// fixed text. The event kind is the same as for a new order, so the type text is what tells them
// apart.
void CTradeMessageCenter::OnOrderCancelled(const ZEP4_DATA_ORDER* pOrder, int nStatus, bool bySystem) {
    if (!pOrder)
        return;
    const ProductTexts product(pOrder->symbol);
    TradeRowInfo record;
    record.time = GetServerTime(); // the time of the cancel: the order keeps its placing time
    record.kind = TRADE_EVENT_PENDING;
    FillTexts(record, product.strCode, [&](const Words& w, const CString& name, CString& type, CString& content) {
        type = w(kTextOrderCancelled);
        content = name + u" " + Id(pOrder->id) + u" ";
        if (!bySystem)
            content += w(kTextCancelledByUser);
        else
            content += w(nStatus == kOrderStatusRejected ? kTextRejectedBySystem : kTextCancelledBySystem) + u" " +
                       PlatformComment(w, pOrder->Comment);
    });
    record.strSymbol = product.strCode;
    Publish(record);
}

// pHolding must still hold the levels from before the change and pPosition the new ones. If the
// holding were updated first, both comparisons would give 0 and the change would be lost.
void CTradeMessageCenter::OnStopLevelsChanged(const ZEP4_CHICANG_INDENT* pHolding, const _st_Data2_Pos* pPosition,
                                              bool byUser) {
    if (!pHolding || !pPosition)
        return;
    const ProductTexts product(pPosition->symbol);
    const int lossChange = LevelChange(product.nDigits, pHolding->stoploss, pPosition->stoploss);
    const int profitChange = LevelChange(product.nDigits, pHolding->takeprofit, pPosition->takeprofit);
    const bool moved = lossChange == 1 || profitChange == 1;
    TradeRowInfo record;
    // The update time is preferred; the position's own time serves when the update time is 0.
    record.time = pPosition->UUTime ? pPosition->UUTime : pPosition->time;
    record.kind = TRADE_EVENT_STOP_LEVELS;
    FillTexts(record, product.strCode, [&](const Words& w, const CString& name, CString& type, CString& c) {
        c.Format(u"%s #%u", name.GetString(), pPosition->posid);
        // One moved level is enough for this branch, and a level removed at the same time is
        // listed too. Stop-loss 1900 to 1910 with take-profit 2000 to 0 gives two parts, the
        // second ending in the "not set" words.
        if (moved) {
            if (lossChange != 0)
                c += CString(u" ") + w.Format(kTextStopLossMoved, product.LevelOrNotSet(w, pHolding->stoploss),
                                              product.LevelOrNotSet(w, pPosition->stoploss));
            if (profitChange != 0)
                c += CString(u" ") + w.Format(kTextTakeProfitMoved, product.LevelOrNotSet(w, pHolding->takeprofit),
                                              product.LevelOrNotSet(w, pPosition->takeprofit));
            type = w(kTextLevelsSet);
        } else {
            // No level was set or moved, so the change is worded by what was removed: stop-loss
            // alone gives index 1, take-profit alone 2, both 3. Only this branch uses byUser.
            c += CString(u" ") + w(kTextLevelsCancelled[(lossChange == 2 ? 1 : 0) | (profitChange == 2 ? 2 : 0)]);
            type = w(byUser ? kTextCancelledByUser : kTextCancelledBySystem);
        }
    });
    record.strSymbol = product.strCode;
    Publish(record);
}

void CTradeMessageCenter::OnStopLevelsCancelled(const ZEP4_CHICANG_INDENT* pHolding, const _st_Data2_Pos* pPosition) {
    if (!pHolding || !pPosition)
        return;
    const ProductTexts product(pPosition->symbol);
    // The new levels are not consulted: each level the holding had counts as removed. Stop-loss
    // 1900 and take-profit 0 give 1, text 64922; with both set the result is 3, text 64924.
    const int removed = (NearZero(pHolding->stoploss) ? 0 : 1) | (NearZero(pHolding->takeprofit) ? 0 : 2);
    TradeRowInfo record;
    record.time = pPosition->UUTime ? pPosition->UUTime : pPosition->time;
    record.kind = TRADE_EVENT_STOP_LEVELS;
    FillTexts(record, product.strCode, [&](const Words& w, const CString& name, CString& type, CString& content) {
        type = w(kTextCancelledBySystem);
        content.Format(u"%s #%u %s", name.GetString(), pPosition->posid, w(kTextLevelsCancelled[removed]).GetString());
    });
    record.strSymbol = product.strCode;
    Publish(record);
}

// The record must be added first, because Broadcast sends whatever stands last in the list.
void CTradeMessageCenter::Publish(TradeRowInfo& record) {
    AddMessage(record);
    Broadcast();
}

void CTradeMessageCenter::AddMessage(const TradeRowInfo& record) { m_listMessages.push_back(record); }

void CTradeMessageCenter::Broadcast() {
    if (m_listMessages.empty())
        return;
    // A receiver may cause another event while it handles this one, and the growing list could
    // then move its elements. The copy keeps the address valid for the whole round.
    TradeRowInfo copy = m_listMessages.back();
    const std::vector<HWND> windows = m_listWnds; // a receiver may register another window
    // The address is good only during the call, so a window that wants to keep the record must
    // copy it. Handles whose window is gone are skipped.
    for (HWND hWnd : windows)
        if (::IsWindow(hWnd))
            ::SendMessage(hWnd, WM_TRADE_EVENT_RECORD, reinterpret_cast<WPARAM>(&copy), 0);
}

// Duplicates are not filtered: a window added twice receives each record twice. Records from
// before the call are not sent to it.
void CTradeMessageCenter::AddWindow(HWND hWnd) { m_listWnds.push_back(hWnd); }

// Empties the records only; the registered windows stay and receive the next event.
void CTradeMessageCenter::ClearMessages() { m_listMessages.clear(); }
