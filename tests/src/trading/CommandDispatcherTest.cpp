// The received-command dispatcher and the request answers, fed with command objects as the session library queues
// them: the drain, list filtering and paging, the stored group lists, and answers checked against their requests.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <zlib.h>

#include "../../support/Pump.h"
#include "localdb/RudevaVidov.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "login/LoginDlg.h"
#include "platform/Encoding.h"
#include "session/Commands.h"
#include "session/RecordConvert.h"
#include "SessionTestSupport.h"
#include "TradeTestSupport.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessages.h"

namespace {

constexpr std::uint32_t kGroup = 7;
constexpr std::uint32_t kAccount = 31000001;

// Only id, type and status vary, because the order list is filtered on type and status; the other
// fields are fixed, plausible values.
wire::DataOrder WireOrder(std::uint32_t id, std::uint8_t type, std::uint8_t status) {
    wire::DataOrder o;
    o.id = id;
    o.type = type;
    o.status = status;
    o.dir = 1;
    o.symbol = "XAUUSD";
    o.accountid = kAccount;
    o.price = 1234.5;
    return o;
}

// Builds the program's own record first and converts it, so the wire record carries MakeSymbol's
// defaults. The group has to be kGroup, the one SetUp gives the controller as its login group.
wire::DataSymbol WireSymbol(std::uint32_t id, const char16_t* name, const char16_t* source) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(id, name, source);
    s.Groupid = kGroup;
    wire::DataSymbol out;
    session::ConvertRecord(s, out);
    return out;
}

// Runs the controller without a server: a test pushes command objects into the store, sends
// WM_TRADE_COMMANDS and reads the result from the store, the controller's members or the log. Each
// test has its own database folder, so a group list is found there only if the test stored it.
class DispatcherTest : public TradeSideTest {
protected:
    void SetUp() override {
        TradeSideTest::SetUp();
        UseProgramTexts(0);
        // Process id and test name together keep test processes running side by side out of each
        // other's databases.
        m_dbDir = std::filesystem::temp_directory_path() /
                  ("sessctl-db-" + std::to_string(GetCurrentProcessId()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dbDir);
        // The base folder is set before InitTradeInfo, so that the database is set up under the
        // test's folder.
        CRudevaVidov::SetBaseDir(Utf8ToCString(m_dbDir.string()));
        CRudevaVidov::GetInstance()->InitTradeInfo(u"config/qdsvrdemo.ini");
        BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo");
        m_pDlg = GetBullionTraderDlg();
        // No login runs here, so the group is filled in by hand; it matches the group of the
        // symbols and of the stored lists.
        m_pDlg->m_uLoginGroupId = kGroup;
        // The paging state is static and outlives a command object, so a list left half read by
        // one test would otherwise carry over into the next.
        zep4::CGroupSymbolListAckCmd::ResetPaging();
        zep4::CGroupTradeTimeListAckCmd::ResetPaging();
    }
    void TearDown() override {
        // The window gets its close message while the object still exists; the fixture then
        // deletes the object, which it owns from SetUp on.
        m_pDlg->SendMessage(WM_CLOSE, 0, 0);
        delete m_pDlg;
        // The database object goes before its folder, since Windows does not delete a file that is
        // still held open.
        CRudevaVidov::ReleaseInstance();
        std::filesystem::remove_all(m_dbDir);
        TradeSideTest::TearDown();
    }
    // Queues commands as the library does and lets the dispatcher drain them.
    template <class... Commands> LRESULT Dispatch(std::unique_ptr<Commands>... commands) {
        (Store().PushCommand(commands.release()), ...);
        // The fold above pushes from left to right, so argument order is queue order, and
        // release() hands each command over to the queue. SendMessage returns only after the
        // window has handled the message, so a test can check the store on its next line.
        return m_pDlg->SendMessage(WM_TRADE_COMMANDS, 0, 0);
    }
    // The sequence goes into both the message body and the command, so the answer names one
    // request whichever of the two is read. Result 0 stands for success in these tests, any other
    // value for a refusal. The comment text holds printf specifiers on purpose, for the test on
    // logged server texts.
    static std::unique_ptr<zep4::CSimpleResponseAckCmd> Answer(std::uint16_t code, std::uint32_t seq, int result) {
        wire::SimpleResponse r;
        r.wAnsweredCode = code;
        r.nResult = static_cast<std::uint32_t>(result);
        r.nMessageId = seq;
        r.strComment = "%s%n comment";
        return std::make_unique<zep4::CSimpleResponseAckCmd>(r, seq);
    }
    // A complete symbol list as the session library accumulates it, the statics reset afterwards.
    std::vector<std::uint8_t> SymbolListBlob(const std::vector<wire::DataSymbol>& symbols) {
        // One finished page holds the whole list, so its totals must describe exactly these
        // records: nTotalRecords is their count and nTotalBytes the length of their encoded
        // fields.
        wire::GroupSymbolListPage page;
        page.records = symbols;
        page.nFinished = 1;
        page.nTotalRecords = static_cast<std::uint32_t>(symbols.size());
        std::vector<std::uint8_t> bytes;
        for (const auto& s : symbols)
            wire::EncodeFields(s, bytes);
        page.nTotalBytes = static_cast<std::uint32_t>(bytes.size());
        zep4::CGroupSymbolListAckCmd command(page, 0);
        // Depack is called directly, not through the dispatcher, so the list is gathered in the
        // static m_s_pList without the controller handling it as a received list.
        EXPECT_TRUE(command.Depack());
        const zep4::ProtocolList* list = zep4::CGroupSymbolListAckCmd::m_s_pList;
        // The bytes are copied out before ResetPaging, because the list they come from belongs to
        // the static paging state.
        std::vector<std::uint8_t> blob(list->Data(), list->Data() + list->GetLength());
        zep4::CGroupSymbolListAckCmd::ResetPaging();
        return blob;
    }
    // Files a group list as if an earlier session had saved it. A crcDelta other than 0 makes the
    // stored checksum disagree with the data, which stands for a damaged record.
    void StoreBlob(int type, const std::vector<std::uint8_t>& raw, bool compressed, std::uint32_t crcDelta = 0) {
        std::vector<std::uint8_t> data = raw;
        if (compressed) {
            // compressBound gives the worst-case size for the buffer; compress then overwrites
            // size with the length it really used, and the second resize cuts the unused tail, so
            // that nLength counts compressed bytes only.
            uLongf size = compressBound(static_cast<uLong>(raw.size()));
            data.resize(size);
            compress(data.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
            data.resize(size);
        }
        tagTradeInfoDB record;
        record.nType = type;
        // The checksum covers the raw list even when the stored bytes are compressed, so it can
        // only be checked after unpacking.
        record.nCrc = static_cast<std::uint32_t>(crc32(0L, raw.data(), static_cast<uInt>(raw.size()))) + crcDelta;
        record.nCompressed = compressed ? 1 : 0;
        // The record only points into the local vector, so the bytes have to stay in place until
        // the save call below has returned.
        record.pData = data.data();
        record.nLength = static_cast<std::uint32_t>(data.size());
        // List 3 at version 42 is what Versions(42) announces; with another version number the
        // stored copy counts as outdated.
        record.nListId = 3;
        record.nVersion = 42;
        record.nGroupId = kGroup;
        CRudevaVidov::GetInstance()->SaveTradeInfoBlobInfo1(&record);
    }
    // Announces the current versions of both group lists. The symbol list keeps id 3, so only the
    // version decides whether the stored copy still fits; no test here stores a trading-time list,
    // so that one has to be requested.
    static std::unique_ptr<zep4::CGroupListVersionAckCmd> Versions(std::uint64_t symbolVersion) {
        wire::ListVersionMessage m;
        m.record.SymbolListId = 3;
        m.record.SymbolListVersion = symbolVersion;
        m.record.TradeTimeListId = 4;
        m.record.TradeTimeListVersion = 5;
        return std::make_unique<zep4::CGroupListVersionAckCmd>(m, 0);
    }

    std::filesystem::path m_dbDir;
    CBullionTraderDlg* m_pDlg = nullptr;
};

TEST_F(DispatcherTest, DrainsEveryQueuedCommandInQueueOrder) {
    EXPECT_EQ(m_pDlg->SendMessage(WM_TRADE_COMMANDS, 0, 0), 0); // empty queue
    wire::ServerTimeAnswer first{1000}, second{2000};
    Dispatch(std::make_unique<zep4::CServerGetTimeAckCmd>(first, 0),
             std::make_unique<zep4::CServerGetTimeAckCmd>(second, 0));
    // The two times show the order as well as the drain: handled in reverse, first would be 2000
    // and last 1000, and if only one command were taken, last would stay at 1000.
    EXPECT_EQ(Store().m_nFirstServerTime, 1000);
    EXPECT_EQ(Store().m_nLastServerTime, 2000);
    EXPECT_EQ(Store().PopCommand(), nullptr);
}

TEST_F(DispatcherTest, OrderListStoresOnlyPendingOrdersAndEndsItsPaging) {
    TestLog log("order-list");
    wire::OrderListPage page;
    // Order 2 is left out for its type 1 and order 3 for its status 2; order 1 (type 2, status 1)
    // and order 4 (type 4, status 3) stay.
    page.records = {WireOrder(1, 2, 1), WireOrder(2, 1, 1), WireOrder(3, 4, 2), WireOrder(4, 4, 3)};
    page.nFinished = 1;
    Dispatch(std::make_unique<zep4::COrderListAckCmd>(page, 0));
    EXPECT_NE(Store().FindOrder(1), nullptr);
    EXPECT_EQ(Store().FindOrder(2), nullptr); // market order
    EXPECT_EQ(Store().FindOrder(3), nullptr); // status 2
    EXPECT_NE(Store().FindOrder(4), nullptr);
    // All four orders are logged, the two filtered out included, so the log shows what the server
    // sent and not what was kept.
    EXPECT_EQ(log.Count("CMD_ORDER_LIST(0x1705) , id = "), 4u);
    EXPECT_TRUE(m_pDlg->m_bOrdersLoaded);
}

// A page that is not the last must name an offset beyond the one before, or the same page would be
// asked for again and again. The first page moves on to 50; the second repeats 50 and the third
// falls back to 0, so both stop the paging, which makes two log lines. No page was marked
// finished, so the positions never count as loaded.
TEST_F(DispatcherTest, APageOffsetThatDoesNotMoveOnEndsThePaging) {
    TestLog log("paging");
    wire::PositionListPage page;
    page.nFinished = 0;
    page.nNextOffset = 50;
    Dispatch(std::make_unique<zep4::CPosListAckCmd>(page, 0));
    EXPECT_FALSE(log.Has("paging of 0x1905 stopped"));
    Dispatch(std::make_unique<zep4::CPosListAckCmd>(page, 0)); // the same offset again
    EXPECT_TRUE(log.Has("paging of 0x1905 stopped: offset 50"));
    page.nNextOffset = 0;
    Dispatch(std::make_unique<zep4::CPosListAckCmd>(page, 0));
    EXPECT_EQ(log.Count("paging of 0x1905 stopped"), 2u);
    EXPECT_FALSE(m_pDlg->m_bPositionsLoaded);
}

// The answer's comment must reach the log letter for letter. Used as a format string, its %s would
// read an argument that is not there and its %n would write through one.
TEST_F(DispatcherTest, ServerTextsAreLoggedAsArgumentsOnly) {
    TestLog log("format");
    Dispatch(Answer(0x1234, 0, 0));
    EXPECT_TRUE(log.Has("comment=\"%s%n comment\""));
}

TEST_F(DispatcherTest, AnswersReachOnlyTheRequestOfTheirKind) {
    // Each row pairs a waiting request with the command code a success answer names; removed tells
    // whether that answer settles it. An answer of the wrong kind leaves the request waiting
    // although the sequence matches: the market order, sequence 503, survives an answer to 0x1708.
    struct Case {
        const char* what;
        int kind;
        std::uint16_t answered;
        bool removed;
    } cases[] = {
        {"pending order answered as an order", REQUEST_PENDING_ORDER, 0x1701, true},
        {"pending order answered as a change", REQUEST_PENDING_ORDER, 0x1702, false},
        {"market order answered as a close", REQUEST_MARKET_ORDER, 0x1708, false},
        {"change answered as a change", REQUEST_ORDER_CHANGE, 0x1702, true},
        {"close answered as a close", REQUEST_CLOSE_POSITION, 0x1708, true},
        {"stop levels answered as a position update", REQUEST_STOP_CHANGE, 0x1902, true},
        {"stop levels answered as an order", REQUEST_STOP_CHANGE, 0x1701, false},
        {"cancel answered as a cancel: settled by the cancel command", REQUEST_CANCEL_ORDER, 0x1709, false},
    };
    std::uint32_t seq = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh sequence for each row, since requests that are not settled stay in the store and
        // must not be found by a later row.
        ++seq;
        Store().AddPendingRequest(PendingRequest{seq, c.kind});
        Dispatch(Answer(c.answered, seq, 0));
        EXPECT_EQ(Store().FindPendingRequest(seq) == nullptr, c.removed);
    }
}

// Each symbol line logs the pips ratio it names: the group list's line the short form, the stored list's line the
// wide one.
TEST_F(DispatcherTest, SymbolLinesLogThePipsRatioTheyName) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(11, u"XAUUSD", u"XAUUSD");
    s.Groupid = kGroup;
    // The two ratios differ, so the number in a log line shows which field was printed.
    s.PipsRatio = 10;
    s.LargePipsRatio = 1000;
    wire::DataSymbol symbol;
    session::ConvertRecord(s, symbol);

    TestLog log("pips-ratio");
    wire::GroupSymbolListPage page;
    page.records = {symbol};
    page.nFinished = 1;
    page.nTotalRecords = 1;
    std::vector<std::uint8_t> bytes;
    wire::EncodeFields(symbol, bytes);
    page.nTotalBytes = static_cast<std::uint32_t>(bytes.size());
    Dispatch(std::make_unique<zep4::CGroupSymbolListAckCmd>(page, 0));
    EXPECT_TRUE(log.Has("CMD_GROUP_SYMBOL_LIST(0x"));
    EXPECT_TRUE(log.Has(",PipsRatio = 10, Tradable"));

    // Products, the completion flag and the paging state from the received list are cleared, so
    // that the version message below has to read the stored list instead of finding one already
    // complete.
    ResetTradeSide();
    m_pDlg->m_bSymbolListComplete = 0;
    zep4::CGroupSymbolListAckCmd::ResetPaging();
    StoreBlob(0, SymbolListBlob({symbol}), false);
    Dispatch(Versions(42));
    EXPECT_TRUE(log.Has("read SYMBOL_LIST(0x"));
    EXPECT_TRUE(log.Has(",LargePipsRatio = 1000, Tradable"));
}

// The list's last page gives the products their prices at once: a product whose quote the quote store already holds
// has it when the list is in, before any quote of its own arrives.
TEST_F(DispatcherTest, AFinishedSymbolListPricesItsProductsAtOnce) {
    const int silver = CodeIdOf("XAGUSD");
    AddDictSymbol(silver, u"XAGUSD", 2, 1, u"白银");
    wire::FeedQuote q;
    q.nCodeId = silver;
    q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
    q.fPrice = 24.5f;
    q.fBuy = 24.75f;
    q.fSell = 24.5f;
    // The quote is stored before the product exists, so only the arrival of the list can bring the
    // price to the product.
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(silver, q, SAVE_MARKET_LISTED));
    const wire::DataSymbol symbol = WireSymbol(12, u"XAGUSD", u"XAGUSD");
    wire::GroupSymbolListPage page;
    page.records = {symbol};
    page.nFinished = 1;
    page.nTotalRecords = 1;
    std::vector<std::uint8_t> bytes;
    wire::EncodeFields(symbol, bytes);
    page.nTotalBytes = static_cast<std::uint32_t>(bytes.size());
    Dispatch(std::make_unique<zep4::CGroupSymbolListAckCmd>(page, 0));
    const TradeProduct* product = Store().FindProductInfo("XAGUSD");
    ASSERT_NE(product, nullptr);
    EXPECT_TRUE(product->bQuoted);
    // 24.75 and 24.5 are exact in binary, so they pass from the feed's float to the product's
    // double unchanged and can be compared for equality.
    EXPECT_DOUBLE_EQ(product->dBuyPrice, 24.75);
    EXPECT_DOUBLE_EQ(product->dSellPrice, 24.5);
    // The quote store belongs to the CData singleton, which outlives the test, so the silver quote
    // is removed for the tests that follow.
    CData::GetInstance()->m_market.Clear();
}

// An answer naming a list request (0x1905, the position list) is harmless with result 0. With
// result 7 the login is reset, and the login window shows the server's text for that code.
TEST_F(DispatcherTest, RefusedListRequestEndsTheLogin) {
    TestLog log("refused-list");
    Dispatch(Answer(0x1905, 0, 0));
    EXPECT_FALSE(log.Has("Reset."));
    Dispatch(Answer(0x1905, 0, 7));
    EXPECT_TRUE(log.Has("Reset."));
    EXPECT_EQ(GetTradeLoginDlg()->m_strStatus, GetServerRetText(7));
}

TEST_F(DispatcherTest, ForcedLogoutNamingAnotherUserIsIgnored) {
    CItemUser user;
    user.m_nID = 77;
    Store().SetUserFromItem(user);
    TestLog log("kick");
    // The first number is the user the message is for, the second the reason code. User 78 is not
    // the logged-in 77, so the first message changes nothing; the second ends the session.
    wire::ForcedLogoutMessage other{78, 1};
    Dispatch(std::make_unique<zep4::CUserForceLogoutAckCmd>(other, 0));
    EXPECT_FALSE(m_pDlg->IsKicked());
    EXPECT_TRUE(log.Has("forced logout for user 78 ignored"));
    wire::ForcedLogoutMessage own{77, 3};
    Dispatch(std::make_unique<zep4::CUserForceLogoutAckCmd>(own, 0));
    EXPECT_TRUE(m_pDlg->IsKicked());
    EXPECT_EQ(m_pDlg->m_strReLoginPrompt, CTextRes::GetInstance()->LoadStringW(62576));
    // The log gives the reason code, but the token only as asterisks.
    EXPECT_TRUE(log.Has("Notify KickOut .code=3, token=***"));
}

TEST_F(DispatcherTest, StoredSymbolListIsReusedWhateverItsCompressedFlag) {
    const std::vector<std::uint8_t> blob =
        SymbolListBlob({WireSymbol(11, u"XAUUSD", u"XAUUSD"), WireSymbol(12, u"XAGUSD", u"XAGUSD")});
    // The stored copy is used only if its checksum and its version both fit; compression makes no
    // difference. The third row is one off in the checksum, and the fourth asks for version 43
    // while 42 is stored.
    struct Case {
        const char* what;
        bool compressed;
        std::uint32_t crcDelta;
        std::uint64_t version;
        bool reused;
    } cases[] = {
        {"stored raw", false, 0, 42, true},
        {"stored compressed", true, 0, 42, true},
        {"damaged: CRC off", true, 1, 42, false},
        {"version moved on", false, 0, 43, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts without products and with the list incomplete, so XAGUSD can only be
        // found if this row's stored blob was read.
        ResetTradeSide();
        m_pDlg->m_bSymbolListComplete = 0;
        zep4::CGroupSymbolListAckCmd::ResetPaging();
        StoreBlob(0, blob, c.compressed, c.crcDelta);
        // Flag, checksum offset and version make the log name differ from row to row:
        // stored-raw042, stored-z042, stored-z142 and stored-raw043.
        TestLog log(std::string("stored-") + (c.compressed ? "z" : "raw") + std::to_string(c.crcDelta) +
                    std::to_string(c.version));
        Dispatch(Versions(c.version));
        EXPECT_EQ(log.Has("bNeedReq = 0, uID"), c.reused);
        EXPECT_EQ(Store().FindProductInfo("XAGUSD") != nullptr, c.reused);
        // A symbol list fetched again fetches the trading times too.
        EXPECT_TRUE(log.Has("GroupListVer: tradetime Need request Finish = 0, offset = 0, bNeedReq = 1"));
    }
}

} // namespace

// A position whose figures are not finite or beyond any price or amount is refused where it is read, added or listed;
// the same position with sound figures is taken.
TEST_F(DispatcherTest, APositionWithAFigureOutOfRangeIsRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        // A pointer to member lets one table put the bad value into whichever field the row names.
        double wire::DataPos::*field;
        double value;
        bool taken;
    } cases[] = {
        {"sound", &wire::DataPos::swap, -12.5, true},
        {"a huge swap", &wire::DataPos::swap, 1e300, false},
        {"a swap at the 64-bit end", &wire::DataPos::swap, -9.3e16, false},
        {"an infinite price", &wire::DataPos::price, inf, false},
        {"a commission that is not a number", &wire::DataPos::commission, std::nan(""), false},
        {"a huge volume", &wire::DataPos::volume, 1e18, false},
        {"a huge stop", &wire::DataPos::stoploss, -1e20, false},
    };
    std::uint32_t id = 100;
    for (const auto& c : cases) {
        wire::DataPos pos;
        // A new id for each row, so a position listed by an earlier row cannot pass for this one.
        pos.posid = ++id;
        pos.accountid = kAccount;
        pos.dr = 1;
        pos.volume = 1;
        pos.symbol = "XAUUSD";
        pos.price = 1234.5;
        // Written last, over the sound values above, so that this field alone can cause a refusal.
        // The row of -9.3e16 still fits 64 bits as it is, but a hundredfold it is -9.3e18, below
        // the 64-bit minimum of about -9.22e18.
        pos.*c.field = c.value;
        Dispatch(std::make_unique<zep4::CPosAddAckCmd>(wire::PositionAddMessage{pos}, 0));
        EXPECT_EQ(Store().GetPositionCount(), c.taken ? 1 : 0) << c.what;
        wire::PositionListPage page;
        // The same position comes a second time, now in a finished list page, because the list is
        // read on another path than the single add and must refuse it as well.
        page.records = {pos};
        page.nFinished = 1;
        Dispatch(std::make_unique<zep4::CPosListAckCmd>(page, 0));
        std::map<std::uint32_t, _st_Data2_Pos> listed;
        Store().CopyPositionMap(listed);
        EXPECT_EQ(listed.count(pos.posid), c.taken ? 1u : 0u) << c.what;
        // The count after an add is expected to be exactly 0 or 1, so the sound position of the
        // first row must be gone before the next one.
        Store().ClearLists();
    }
}
