// Trade-event texts: the exact content of each event, the traditional and English texts, failures by request kind,
// and the broadcast to registered windows.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TradeTestSupport.h"
#include "core/Config.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "textres/TextRes.h"
#include "trading/ServerRetText.h"
#include "trading/TradeMessageCenter.h"

namespace {

// Events must be later than this to make a text. The helpers below stamp their deals 60 and their
// orders 30 seconds after it, and the tests for silence use this second itself or the one before.
constexpr std::int64_t kSessionStart = 1'700'000'000;

// Keeps a copy of every trade-event text it receives.
class TextSink : public CWnd {
public:
    std::vector<TradeRowInfo> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRADE_EVENT_RECORD) {
            // wParam carries the address of the sender's row. The row is copied while the call
            // runs, so the test can look at it later whatever the sender does with its own.
            received.push_back(*reinterpret_cast<const TradeRowInfo*>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TradeMessageCenterTest : public TradeSideTest {
protected:
    void SetUp() override {
        TradeSideTest::SetUp();
        // The texts are read from the source tree's language files, so the expected wording does
        // not depend on what lies in the program folder. Language 0 is the simplified one.
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        CTextRes::GetInstance()->SetLangType(0);
        AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2, 1, u"黄金");
        // Needs the dictionary entry added just above, because the name is written through the
        // pointer found there. Without a traditional name of its own the product could not be told
        // apart in the two scripts.
        SetWide(CData::GetInstance()->m_dict.m_mapSymbols[CodeIdOf("XAU")]->szNameBig5, u"黃金");
        Store().m_nFirstServerTime = kSessionStart;
        Center().ClearMessages();
    }
    void TearDown() override {
        Center().ClearMessages();
        CTextRes::SetLangDir(CString());
        TradeSideTest::TearDown();
    }
    static CTradeMessageCenter& Center() { return *CTradeMessageCenter::GetInstance(); }

    // The three numbers differ so that a text shows which one it used: 5 is the position, 77 the
    // order, 900 the deal. Direction 1 reads as a buy and 2 as a sell, from the deal's own side
    // and not that of the position it closes.
    static ZEP4_DATA_DEAL Deal(int reason, int dir) {
        ZEP4_DATA_DEAL deal;
        deal.id = 900;
        deal.posid = 5;
        deal.orderid = 77;
        deal.dr = static_cast<std::uint8_t>(dir);
        deal.Reason = static_cast<std::uint8_t>(reason);
        deal.Symbol = u"XAUUSD";
        deal.volume = 0.1;
        deal.price = 1234.5;
        deal.dealtime = kSessionStart + 60;
        return deal;
    }
    // A deal carries no levels in these tests; the texts take them from the held position with the
    // deal's number, here the text "5" for posid 5. A level of 0 means that none is set.
    void HoldPosition5(double stoploss, double takeprofit) {
        ZEP4_CHICANG_INDENT row;
        row.strPosId = u"5";
        row.symbol = "XAUUSD";
        row.stoploss = stoploss;
        row.takeprofit = takeprofit;
        Store().AddPositionObject(row);
    }
    // Both levels are left at 0 here, so a test sets just the one it is about. Two calls with the
    // same id give equal orders, which lets the modification test change one field at a time.
    static ZEP4_DATA_ORDER Order(std::uint32_t id) {
        ZEP4_DATA_ORDER order;
        order.id = id;
        order.symbol = u"XAUUSD";
        order.dir = 1;
        order.type = 2;
        order.status = 1;
        order.volume = 0.5;
        order.price = 1200;
        order.ordertime = kSessionStart + 30;
        return order;
    }
};

TEST_F(TradeMessageCenterTest, DealTextsByReason) {
    struct Case {
        const char* name;
        int reason;
        int dir;
        bool held;
        double sl, tp;
        std::uint8_t kind;
        const char16_t* type;
        const char16_t* content;
    };
    // An open at market names both levels, with a wording for an unset one, but leaves them out
    // when the position is not held. A filled pending order names just the levels that are set.
    // The number in brackets is the order's for a fill and the deal's for a close. Several reasons
    // share a kind: 2 and 4 give 17, 64 and 160 give 15. Stop-loss and take-profit closes have a
    // space before the bracket that the other closes lack.
    const Case cases[] = {
        {"market open, held without levels", 1, 1, true, 0, 0, 1, u"市价开仓",
         u"黄金 #5 市价开仓 买入 0.10手 @1234.50  止损：没有设置  止盈：没有设置"},
        {"market open, levels set", 1, 2, true, 1300, 1100.25, 1, u"市价开仓",
         u"黄金 #5 市价开仓 卖出 0.10手 @1234.50  止损：1300.00  止盈：1100.25"},
        {"market open, no holding", 1, 1, false, 0, 0, 1, u"市价开仓", u"黄金 #5 市价开仓 买入 0.10手 @1234.50"},
        {"limit fill with a stop-loss", 2, 2, true, 1300, 0, 17, u"挂单开仓",
         u"黄金 #5 挂单开仓(#77 卖出 0.10手 @ 1234.50  止损：1300.00)"},
        {"stop fill without levels", 4, 1, true, 0, 0, 17, u"挂单开仓", u"黄金 #5 挂单开仓(#77 买入 0.10手 @ 1234.50)"},
        {"market close of a buy", 8, 2, false, 0, 0, 2, u"市价平仓", u"黄金 #5 市价平仓(#900 卖出 0.10手 @1234.50)"},
        {"partial close of a sell", 128, 1, false, 0, 0, 3, u"部分平仓", u"黄金 #5 部分平仓(#900 买入 0.10手 @1234.50)"},
        {"system close", 64, 2, false, 0, 0, 15, u"系统平仓", u"黄金 #5 系统平仓(#900 卖出 0.10手 @1234.50)"},
        {"system partial close", 160, 2, false, 0, 0, 15, u"系统平仓", u"黄金 #5 系统平仓(#900 卖出 0.10手 @1234.50)"},
        {"stop-loss close of a sell", 16, 1, false, 0, 0, 9, u"止损平仓", u"黄金 #5 止损平仓 (#900 买入 0.10手 @1234.50)"},
        {"take-profit close of a buy", 32, 2, false, 0, 0, 10, u"止盈平仓",
         u"黄金 #5 止盈平仓 (#900 卖出 0.10手 @1234.50)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Position 5 may still be held from the case before, with other levels. In the first round
        // there is nothing to remove.
        Store().RemovePositionObject(u"5");
        if (c.held)
            HoldPosition5(c.sl, c.tp);
        Center().ClearMessages();
        const ZEP4_DATA_DEAL deal = Deal(c.reason, c.dir);
        Center().OnTradeEvent(&deal);
        ASSERT_EQ(Center().GetMessages().size(), 1u);
        const TradeRowInfo& row = *Center().GetLatest();
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(row.strType, CString(c.type));
        EXPECT_EQ(row.strContent, CString(c.content));
        EXPECT_EQ(row.time, deal.dealtime);
        EXPECT_EQ(row.strSymbol, "XAUUSD");
    }
}

TEST_F(TradeMessageCenterTest, DealsMakingNoText) {
    struct Case {
        const char* name;
        int reason;
        std::int64_t time;
    };
    // The time must be later than the session start; a deal in that very second is still left out.
    // Reasons are matched as whole numbers and not bit by bit: 3 is 1 + 2, both known, and still
    // makes no text, while 160 in the table above is 128 + 32 and has a meaning of its own.
    const Case cases[] = {
        {"older than the session", 1, kSessionStart - 1},
        {"at the session start", 8, kSessionStart},
        {"unknown reason", 3, kSessionStart + 5},
        {"reason 0", 0, kSessionStart + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEP4_DATA_DEAL deal = Deal(c.reason, 1);
        deal.dealtime = c.time;
        Center().OnTradeEvent(&deal);
        EXPECT_TRUE(Center().GetMessages().empty());
    }
    Center().OnTradeEvent(nullptr);
    EXPECT_TRUE(Center().GetMessages().empty());
}

TEST_F(TradeMessageCenterTest, TraditionalTextsSwapTheProductNameAndWords) {
    // With both levels at 0 the content also holds the words for an unset level, which differ
    // between the scripts. The row gets both contents from the one event, with language 0 in
    // force.
    HoldPosition5(0, 0);
    const ZEP4_DATA_DEAL deal = Deal(1, 1);
    Center().OnTradeEvent(&deal);
    const TradeRowInfo& row = *Center().GetLatest();
    EXPECT_EQ(row.strContentBig5, CString(u"黃金 #5 市價開倉 買入 0.10手 @1234.50  止損：沒有設置  止盈：沒有設置"));
    EXPECT_EQ(row.strTypeBig5, CString(u"市價開倉"));
    // The simplified content keeps the simplified name.
    EXPECT_EQ(row.strContent.Find(u"黄金"), 0);
}

// Each language's texts are worded by its own table, whatever the language in force: English reads English, the
// product's name too, and the traditional texts have no simplified word left (the English names under mode 2).
TEST_F(TradeMessageCenterTest, EachLanguageReadsItsOwnTable) {
    // The traditional language is in force, so an English text read from the current table would
    // come out wrong here.
    CTextRes::GetInstance()->SetLangType(1);
    SetWide(CData::GetInstance()->m_dict.m_mapSymbols[CodeIdOf("XAU")]->szNameEn, u"Gold");
    // The configuration is shared by the whole process and the cases below change this mode, so
    // the old value is put back at the end.
    const int modeBefore = CConfig::GetInstance()->m_nNameMode;
    HoldPosition5(1100, 0);
    ZEP4_DATA_ORDER added = Order(31);
    added.stoploss = 1150;
    // The holding has both levels and the new state keeps the take-profit at 1300, so the
    // stop-loss, left at 0, is the one thing removed.
    ZEP4_CHICANG_INDENT holding;
    holding.stoploss = 1100;
    holding.takeprofit = 1300;
    _st_Data2_Pos cleared;
    cleared.posid = 5;
    cleared.symbol = u"XAUUSD";
    cleared.takeprofit = 1300;
    struct Case {
        const char* name;
        // Mode 2 puts the English product name into the traditional content while the words around
        // it stay traditional. The English content reads "Gold" in both modes.
        int nameMode;
        // The calls are stored and run later inside the loop. They capture by reference, so the
        // deals, the order and the levels they use must be declared before the table and live
        // until the loop ends.
        std::function<void()> make;
        const char16_t* typeEn;
        CString contentEn;
        const char16_t* typeBig5;
        CString contentBig5;
    };
    const ZEP4_DATA_DEAL open = Deal(1, 2);
    const ZEP4_DATA_DEAL partial = Deal(128, 1); // a buy deal that closed part of a sell position
    // In Type, Content and GetServerRetTextIn the number picks the language: 1 is traditional, 2
    // is English. The failure case builds its reason with that same function, so it proves which
    // table is read but not how the reason is worded.
    const Case cases[] = {
        {"market open", 0, [&] { Center().OnTradeEvent(&open); }, u"Market open",
         u"Gold #5 Market open Sell 0.10 lots @1234.50  Stop-loss: 1100.00  Take-profit: Not set", u"市價開倉",
         u"黃金 #5 市價開倉 賣出 0.10手 @1234.50  止損：1100.00  止盈：沒有設置"},
        {"market open, English names", 2, [&] { Center().OnTradeEvent(&open); }, u"Market open",
         u"Gold #5 Market open Sell 0.10 lots @1234.50  Stop-loss: 1100.00  Take-profit: Not set", u"市價開倉",
         u"Gold #5 市價開倉 賣出 0.10手 @1234.50  止損：1100.00  止盈：沒有設置"},
        {"pending order", 0, [&] { Center().OnPendingOrderAdded(&added); }, u"Pending",
         u"Gold #31 New pending order Buy 0.50 lots @1200.00  Stop-loss: 1150.00  Take-profit: Not set", u"掛單",
         u"黃金 #31 新增掛單 買入 0.50手 @1200.00  止損：1150.00  止盈：沒有設置"},
        {"stop-loss removed", 0, [&] { Center().OnStopLevelsChanged(&holding, &cleared, true); },
         u"Cancelled by the user", u"Gold #5 stop-loss cancelled", u"手動取消", u"黃金 #5 取消止損"},
        {"partial close of a sell position: the deal's number and its own side", 0,
         [&] { Center().OnTradeEvent(&partial); }, u"Partial close",
         u"Gold #5 Partial close(#900 Buy 0.10 lots @1234.50)", u"部分平倉",
         u"黃金 #5 部分平倉(#900 買入 0.10手 @1234.50)"},
        {"one-click order failed", 0, [&] { Center().OnRequestFailed(250, 2); }, u"Market open",
         CString(u"One-click order failed! ") + GetServerRetTextIn(250, 2), u"市價開倉",
         CString(u"閃電下單失敗！") + GetServerRetTextIn(250, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConfig::GetInstance()->m_nNameMode = c.nameMode;
        Center().ClearMessages();
        c.make();
        ASSERT_EQ(Center().GetMessages().size(), 1u);
        const TradeRowInfo& row = *Center().GetLatest();
        EXPECT_EQ(row.Type(2), CString(c.typeEn));
        EXPECT_EQ(row.Content(2), c.contentEn);
        EXPECT_EQ(row.Type(1), CString(c.typeBig5));
        EXPECT_EQ(row.Content(1), c.contentBig5);
    }
    // Fixes the wording itself, with the code in brackets; the case above would also accept a
    // wrong text, as both of its sides come from one function.
    EXPECT_EQ(GetServerRetTextIn(250, 2), CString(u"The trade server refused the request(250)"));
    CConfig::GetInstance()->m_nNameMode = modeBefore;
    CTextRes::GetInstance()->SetLangType(0);
}

TEST_F(TradeMessageCenterTest, FailedRequestsByKind) {
    // Sets the trade clock, because a failed request brings no time with it. The check on the
    // row's time allows a later value, as the clock may move on.
    SetTradeTime(kSessionStart + 500);
    const CString first = GetServerRetTextIn(1, 0);
    const CString second = GetServerRetTextIn(1, 1);
    const CString refused = GetServerRetText(250); // a code without a text of its own: the general refusal
    struct Case {
        int kind;
        int result;
        std::uint8_t event;
        const char16_t* type;
        CString content;
    };
    // A one-click request has the same event and type as its plain form, 1 with 2 and 5 with 6, so
    // just the words at the front tell them apart. A failed cancel is event 19, whereas a cancel
    // that went through is recorded as 16.
    const Case cases[] = {
        {1, 1, 1, u"市价开仓", CString(u"开仓失败！") + first},
        {2, 250, 1, u"市价开仓", CString(u"闪电下单失败！") + refused},
        {3, 250, 16, u"挂单", CString(u"挂单失败！") + refused},
        {4, 250, 18, u"修改挂单", CString(u"修改挂单失败！") + refused},
        {5, 250, 2, u"市价平仓", CString(u"平仓失败！") + refused},
        {6, 250, 2, u"市价平仓", CString(u"闪电平仓失败！") + refused},
        {7, 250, 8, u"设置止损止盈", CString(u"设置止损止盈失败！") + refused},
        {8, 250, 19, u"撤单", CString(u"撤单失败！") + refused},
        {9, 250, 3, u"部分平仓", CString(u"部分平仓失败！") + refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Center().ClearMessages();
        Center().OnRequestFailed(c.result, c.kind);
        ASSERT_EQ(Center().GetMessages().size(), 1u);
        const TradeRowInfo& row = *Center().GetLatest();
        EXPECT_EQ(row.kind, c.event);
        EXPECT_EQ(row.strType, CString(c.type));
        EXPECT_EQ(row.strContent, c.content);
        EXPECT_TRUE(row.strSymbol.empty());
        EXPECT_GE(row.time, kSessionStart + 500);
    }
    // The traditional content is made from the traditional table's text.
    Center().ClearMessages();
    Center().OnRequestFailed(1, 1);
    // An empty reason would let the comparison below pass on the front words alone.
    EXPECT_FALSE(second.IsEmpty());
    EXPECT_EQ(Center().GetLatest()->strContentBig5, CString(u"開倉失敗！") + second);

    Center().ClearMessages();
    // Result 0 is a success and makes no text. Kinds 0 and 10 lie just outside the known range of
    // 1 to 9 and are ignored even with a failing result.
    Center().OnRequestFailed(0, 1);
    Center().OnRequestFailed(250, 0);
    Center().OnRequestFailed(250, 10);
    EXPECT_TRUE(Center().GetMessages().empty());
}

TEST_F(TradeMessageCenterTest, PendingOrderTexts) {
    ZEP4_DATA_ORDER added = Order(31);
    added.stoploss = 1150;
    Center().OnPendingOrderAdded(&added);
    ASSERT_EQ(Center().GetMessages().size(), 1u);
    EXPECT_EQ(Center().GetLatest()->kind, 16);
    EXPECT_EQ(Center().GetLatest()->strType, CString(u"挂单"));
    EXPECT_EQ(Center().GetLatest()->strContent,
              CString(u"黄金 #31 新增挂单 买入 0.50手 @1200.00  止损：1150.00  止盈：没有设置"));

    // An order of earlier trading (the order list) makes no text.
    ZEP4_DATA_ORDER old = Order(32);
    // Exactly at the session start, which is not late enough, so the count stays at the one row
    // made above.
    old.ordertime = kSessionStart;
    Center().OnPendingOrderAdded(&old);
    EXPECT_EQ(Center().GetMessages().size(), 1u);

    struct Case {
        const char* name;
        double price, volume, stoploss;
        std::uint8_t usedip;
        std::uint16_t losspoint;
        const char16_t* content;
    };
    // Just the fields that changed are listed, as old -> new. A price that moved by 0.0004 counts
    // as unchanged at two digits, but the event is still recorded, with nothing behind the number.
    // With usedip at 1 the stop-loss is shown as losspoint and not as the price 1190: 30 reads as
    // 30点, and 0 reads as not set although stoploss is 1190.
    const Case cases[] = {
        {"price only", 1201.5, 0.5, 0, 0, 0, u"黄金 #31   挂单价格：1200.00 -> 1201.50"},
        {"price within the tolerance", 1200.0004, 0.5, 0, 0, 0, u"黄金 #31 "},
        {"lots", 1200, 0.75, 0, 0, 0, u"黄金 #31   手数：0.50 -> 0.75"},
        {"stop-loss set", 1200, 0.5, 1190, 0, 0, u"黄金 #31   止损：没有设置 -> 1190.00"},
        {"stop-loss in points", 1200, 0.5, 1190, 1, 30, u"黄金 #31   止损：没有设置 -> 30点"},
        {"points of 0", 1200, 0.5, 1190, 1, 0, u"黄金 #31   止损：没有设置 -> 没有设置"},
    };
    const ZEP4_DATA_ORDER before = Order(31);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEP4_DATA_ORDER after = Order(31);
        after.price = c.price;
        after.volume = c.volume;
        after.stoploss = c.stoploss;
        after.usedip = c.usedip;
        after.losspoint = c.losspoint;
        SetTradeTime(kSessionStart + 900); // the change comes long after the order was placed
        // The new order comes first and the old one second. OnStopLevelsChanged takes them the
        // other way round, the old holding before the new position.
        Center().OnPendingOrderModified(&after, &before);
        EXPECT_EQ(Center().GetLatest()->time, kSessionStart + 900) << "stamped with the order's placing time";
        EXPECT_EQ(Center().GetLatest()->kind, 18);
        EXPECT_EQ(Center().GetLatest()->strType, CString(u"修改挂单"));
        EXPECT_EQ(Center().GetLatest()->strContent, CString(c.content));
    }
}

TEST_F(TradeMessageCenterTest, CancelledOrderTexts) {
    // The platform's own comments come in words of each language; one it words otherwise shows as it comes.
    struct Case {
        int status;
        bool bySystem;
        const char16_t* comment;
        const char16_t* content;
        const char16_t* english;
    };
    // A cancel by the user drops the comment. For the system, status 6 reads as refused and 5 as
    // cancelled, with the comment behind it. Known comments are replaced by a bracketed text in
    // the language asked for; "no margin" is not among them and stays as it came. A null in the
    // last column skips the checks of the other two languages.
    const Case cases[] = {
        {5, false, u"no margin", u"黄金 #31 手动取消", nullptr},
        {6, true, u"no margin", u"黄金 #31 系统拒绝 no margin", nullptr},
        {5, true, u"no margin", u"黄金 #31 系统取消 no margin", nullptr},
        {5, true, u"day order expired", u"黄金 #31 系统取消 （当日订单到期）", u"(day order expired)"},
        {5, true, u"contract ended", u"黄金 #31 系统取消 （合约到期）", u"(contract ended)"},
        {6, true, u"not enough money", u"黄金 #31 系统拒绝 （资金不足）", u"(not enough money)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.content)));
        ZEP4_DATA_ORDER order = Order(31);
        order.Comment = c.comment;
        SetTradeTime(kSessionStart + 950);
        Center().OnOrderCancelled(&order, c.status, c.bySystem);
        EXPECT_EQ(Center().GetLatest()->time, kSessionStart + 950) << "stamped with the order's placing time";
        EXPECT_EQ(Center().GetLatest()->kind, 16);
        EXPECT_EQ(Center().GetLatest()->strType, CString(u"撤单"));
        EXPECT_EQ(Center().GetLatest()->strContent, CString(c.content));
        if (c.english) {
            // Just the end is compared, since product, number and action stand in front of the
            // reason.
            const CString english = Center().GetLatest()->Content(2);
            EXPECT_EQ(english.Right(CString(c.english).GetLength()), CString(c.english)) << CStringToUtf8(english);
            const CString traditional = Center().GetLatest()->Content(1);
            // The platform's English words must be replaced here, so finding them in the
            // traditional content means that the reason was not translated.
            EXPECT_EQ(traditional.Find(CString(c.comment)), -1) << CStringToUtf8(traditional);
        }
    }
}

// The platform's reason for cancelling an order stands apart from what the system did, in every language: never a
// sentence running on ("Cancelled by the system day order expired").
TEST_F(TradeMessageCenterTest, ASystemCancelsReasonStandsInBrackets) {
    ZEP4_DATA_ORDER order = Order(31);
    order.Comment = u"day order expired";
    Center().OnOrderCancelled(&order, 5, true);
    // One event is read in three languages, so the row has to answer for each of them without a
    // new event. The brackets are full-width in both Chinese texts and ASCII in the English one.
    const struct {
        int lang;
        const char16_t* ends;
    } words[] = {{0, u"系统取消 （当日订单到期）"},
                 {1, u"系統取消 （當日訂單到期）"},
                 {2, u"Cancelled by the system (day order expired)"}};
    for (const auto& w : words) {
        const CString content = Center().GetLatest()->Content(w.lang);
        EXPECT_EQ(content.Right(CString(w.ends).GetLength()), CString(w.ends)) << CStringToUtf8(content);
    }
}

TEST_F(TradeMessageCenterTest, StopLevelTexts) {
    struct Case {
        const char* name;
        double oldSl, oldTp, newSl, newTp;
        bool byUser;
        const char16_t* type;
        const char16_t* content;
    };
    // If a changed level is set afterwards, the type is the setting of levels and an arrow shows
    // old and new, even where the other level goes away: 1300.00 --> 没有设置. If levels were just
    // removed, the text names them as cancelled, and byUser decides between the manual and the
    // system type. A level that did not change is not mentioned, like the 1300 in the first case.
    const Case cases[] = {
        {"stop-loss set", 0, 1300, 1200, 1300, true, u"设置止损止盈", u"黄金 #5 止损： 没有设置 --> 1200.00"},
        {"both moved", 1100, 1300, 1150, 1350, false, u"设置止损止盈",
         u"黄金 #5 止损： 1100.00 --> 1150.00 止盈： 1300.00 --> 1350.00"},
        {"take-profit removed by the user", 1100, 1300, 1100, 0, true, u"手动取消", u"黄金 #5 取消止盈"},
        {"both removed by the server", 1100, 1300, 0, 0, false, u"系统取消", u"黄金 #5 取消止损止盈"},
        {"one moved, one removed", 1100, 1300, 1120, 0, true, u"设置止损止盈",
         u"黄金 #5 止损： 1100.00 --> 1120.00 止盈： 1300.00 --> 没有设置"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEP4_CHICANG_INDENT holding;
        holding.stoploss = c.oldSl;
        holding.takeprofit = c.oldTp;
        _st_Data2_Pos position;
        position.posid = 5;
        position.symbol = u"XAUUSD";
        position.stoploss = c.newSl;
        position.takeprofit = c.newTp;
        // The row takes its time from the position's update, unlike a changed or cancelled order,
        // which is stamped by the trade clock.
        position.UUTime = kSessionStart + 9;
        Center().OnStopLevelsChanged(&holding, &position, c.byUser);
        EXPECT_EQ(Center().GetLatest()->kind, 8);
        EXPECT_EQ(Center().GetLatest()->strType, CString(c.type));
        EXPECT_EQ(Center().GetLatest()->strContent, CString(c.content));
        EXPECT_EQ(Center().GetLatest()->time, kSessionStart + 9);
    }

    ZEP4_CHICANG_INDENT holding;
    holding.takeprofit = 1300;
    _st_Data2_Pos position;
    position.posid = 5;
    position.symbol = u"XAUUSD";
    // There is no byUser here: this call reports the system as the one who cancelled. The new
    // position has both levels at 0, but the holding had no stop-loss, so just the take-profit is
    // named.
    Center().OnStopLevelsCancelled(&holding, &position);
    EXPECT_EQ(Center().GetLatest()->strType, CString(u"系统取消"));
    EXPECT_EQ(Center().GetLatest()->strContent, CString(u"黄金 #5 取消止盈"));
}

TEST_F(TradeMessageCenterTest, BroadcastSendsACopyToLiveWindowsOnly) {
    TextSink live;
    ASSERT_TRUE(live.CreateEx(0, nullptr, u"sink", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    HWND gone = nullptr;
    {
        TextSink dead;
        ASSERT_TRUE(dead.CreateEx(0, nullptr, u"dead", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        // The handle is kept from before the window is destroyed, so the list below gets one that
        // no longer names a window.
        gone = dead.m_hWnd;
        dead.DestroyWindow();
    }
    // The dead window is registered first, so a broadcast that stopped at it would not reach the
    // live one.
    Center().AddWindow(gone);
    Center().AddWindow(live.m_hWnd);
    // No call to Broadcast is needed: recording the event already sends it to the registered
    // windows.
    Center().OnRequestFailed(250, 8);
    ASSERT_EQ(live.received.size(), 1u);
    EXPECT_EQ(live.received[0].strContent, CString(u"撤单失败！") + GetServerRetText(250));
    // An empty list sends nothing.
    Center().ClearMessages();
    Center().Broadcast();
    EXPECT_EQ(live.received.size(), 1u);
    live.DestroyWindow();
}

TEST(ServerRetTextTest, PriceEqualsWithTwoDigits) {
    struct Case {
        int digits;
        double a, b;
        bool equal;
    };
    // The rows fit a tolerance of a tenth of the last digit, 0.001 for two digits: 1.2345 and
    // 1.2349 are 0.0004 apart and equal, 1.0 and 1.0011 are not. It is a difference and not a
    // comparison of rounded values, as 1.0 and 1.0011 would both be shown as 1.00. With 0 digits
    // the tolerance is 0.1, so 10.05 equals 10.
    const Case cases[] = {
        {2, 1.2345, 1.2349, true}, {2, 1.234, 1.236, false},  {2, 1.0, 1.0011, false},
        {0, 10.05, 10.0, true},    {4, 1.000005, 1.0, true}, {4, 1.00002, 1.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriceEquals(c.digits, c.a, c.b), c.equal) << c.a << " " << c.b << " digits " << c.digits;
}

} // namespace
