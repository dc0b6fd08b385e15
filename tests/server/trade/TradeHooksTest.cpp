// The trade and message servers' test hooks through the shared fixture: faults on the next matching requests
// (delay, swallow, reject), dropped sessions and refused connects, disabling an account, and the live edits of
// symbols, trading times, holidays, tiers and the company with their messages and list versions.

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include <json/reader.h>

#include "TradeClient.h"
#include "support/DemoServer.h"

namespace {

using namespace trade_test;
using std::chrono::milliseconds;

// Builds a buy of 0.1 at market and leaves the price at its default. The caller picks seq and
// passes the same number to Send, so the answer's nMessageId can be checked against one value. It
// must be new for each order meant to execute: the delay test sends 900 twice on purpose and gets
// the second answered without another execution.
wire::OrderRequest<wire::kCodeOrderAdd> MarketOrder(std::uint32_t user, std::uint32_t seq,
                                                    const char* symbol = "XAUUSD") {
    wire::OrderRequest<wire::kCodeOrderAdd> r;
    r.order.accountid = user;
    r.order.dir = 1;
    r.order.type = wire::kOrderTypeMarket;
    r.order.symbol = symbol;
    r.order.volume = 0.1;
    r.order.seq = seq;
    return r;
}

// Expects valid JSON, since the parser's verdict is not handed to the caller. The bodies are raw
// string literals, so their quotes need no escaping.
Json::Value Parse(const char* text) {
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

// True when a connect to the loopback port is refused (nothing listens).
bool Refused(int port) {
    // A blocking connect on an io_context of its own, so no run loop is needed. Any other outcome,
    // success or a different error, counts as not refused. On success the socket closes when it
    // goes out of scope, so the server sees a short connection that sends nothing.
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    std::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    return ec == asio::error::connection_refused;
}

// Waits (at most 10 s) until connects to the port are accepted again.
bool AcceptsAgain(int port) {
    // The steady clock keeps the limit at ten seconds even if the machine's wall clock is set
    // meanwhile. One probe follows another after a 20 ms pause, so a port that reopens is noticed
    // soon after it does.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (!Refused(port))
            return true;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
}

// GoogleTest builds a new fixture object for each test, so each one starts a server of its own.
// The tests rely on that: they expect list versions counted from the shipped 1 and accounts
// without leftover rules, kicks or positions.
class TradeHooksTest : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so no test goes on against a
    // server that did not start or a price that was not frozen.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ASSERT_TRUE(FreezeGold(server));
    }
    // For edits that must succeed. A failed ASSERT leaves only this helper, not the test that
    // called it. Tests that need something from the answer, such as a record's id or the count of
    // dropped sessions, and those that expect a refusal call server.Hook themselves.
    void Hook(const char* name, const char* body) {
        const Json::Value answer = server.Hook(name, Parse(body));
        ASSERT_TRUE(answer["ok"].asBool()) << name << " " << body << ": " << answer.toStyledString();
    }
    // The clients are locals of the test bodies, so they are destroyed before this member and
    // never outlive the server they are connected to.
    DemoServer server;
};

// Null stands for two cases, no frames at all or a last frame that is not a simple response, so
// one null check before reading the answer covers both.
const wire::SimpleResponse* LastAnswer(const std::vector<wire::Frame>& frames) {
    return frames.empty() ? nullptr : Body<wire::SimpleResponse>(frames.back());
}

} // namespace

// The rules live in the server and carry over from row to row, so the order of the rows matters. A
// rule without a count catches one request; one with a count of 2 catches two, whatever other
// accounts send in between.
TEST_F(TradeHooksTest, RejectAnswersTheNextMatchingRequestsWithTheCodeAndNothingElse) {
    Client one(server.Port("trade_demo"));
    const std::uint32_t user1 = LogIn(one, "31000001", "demo0001");
    Client two(server.Port("trade_demo"), 1, 43);
    const std::uint32_t user2 = LogIn(two, "31000002", "demo0002");
    ASSERT_TRUE(user1 && user2);

    // Codes in the rules: 5889 = 0x1701 (order), 5890 = 0x1702 (change), 4871 = 0x1307 (account login).
    // Each row: a rule (or none), then one market order of the client; the codes it receives and the answer's result.
    const struct {
        // Null installs nothing, so such a row shows what the rules of the rows above still do.
        const char* rule;
        Client* client;
        std::uint32_t user;
        std::uint32_t seq;
        std::vector<std::uint16_t> codes;
        std::uint32_t result;
        const char* comment;
    } rows[] = {
        {R"({"code":5889,"account":"31000001","result":40,"comment":"busy"})",
         &one,
         user1,
         801,
         {wire::kCodeSimpleResponse},
         40,
         "busy"},
        // The count is used up: the next order goes through.
        {nullptr,
         &one,
         user1,
         802,
         {wire::kCodeOrderAdd, wire::kCodePositionAdd, wire::kCodeDealAdd, wire::kCodeAccountUpdate,
          wire::kCodeSimpleResponse},
         0,
         ""},
        // A rule of another account leaves this one alone and catches that account's next order.
        {R"({"code":5889,"account":"31000002","result":108,"count":2})",
         &one,
         user1,
         803,
         {wire::kCodeOrderAdd, wire::kCodePositionAdd, wire::kCodeDealAdd, wire::kCodeAccountUpdate,
          wire::kCodeSimpleResponse},
         0,
         ""},
        {nullptr, &two, user2, 804, {wire::kCodeSimpleResponse}, 108, ""},
        {nullptr, &two, user2, 805, {wire::kCodeSimpleResponse}, 108, ""},
        // Another environment or request code does not match.
        {R"({"code":5889,"env":"real","result":40})",
         &two,
         user2,
         807,
         {wire::kCodeOrderAdd, wire::kCodePositionAdd, wire::kCodeDealAdd, wire::kCodeAccountUpdate,
          wire::kCodeSimpleResponse},
         0,
         ""},
        {R"({"code":5890,"result":39})",
         &two,
         user2,
         806,
         {wire::kCodeOrderAdd, wire::kCodePositionAdd, wire::kCodeDealAdd, wire::kCodeAccountUpdate,
          wire::kCodeSimpleResponse},
         0,
         ""},
    };
    // The rule with count 2, traced: it is set before order 803 of the first account, which
    // executes normally; orders 804 and 805 of the second account are both refused with 108; order
    // 807 of that same account executes, so the count is used up by then.
    for (const auto& row : rows) {
        if (row.rule)
            Hook("trade_reject", row.rule);
        row.client->Send(MarketOrder(row.user, row.seq), row.seq);
        // An executed order sends its order, position, deal and account messages ahead of the
        // simple response, so waiting for the response collects them all. A refused order must
        // show the response alone, which proves that nothing was executed on the way to the
        // refusal.
        const auto frames = row.client->Until(wire::kCodeSimpleResponse);
        EXPECT_EQ(Codes(frames), row.codes) << row.seq;
        const auto* answer = LastAnswer(frames);
        ASSERT_NE(answer, nullptr) << row.seq;
        // A refusal made by a rule has to look like an ordinary answer: it names the order request
        // as what it answers and carries that request's own sequence.
        EXPECT_EQ(answer->wAnsweredCode, wire::kCodeOrderAdd) << row.seq;
        EXPECT_EQ(answer->nResult, row.result) << row.seq;
        EXPECT_EQ(answer->strComment, row.comment) << row.seq;
        EXPECT_EQ(answer->nMessageId, row.seq) << row.seq;
    }

    // A login rule matches the login's name: one refusal answering the login, as a refused login is.
    Hook("trade_reject", R"({"code":4871,"account":"31000003","result":36})");
    // The login is sent by hand because the refusal itself is what gets examined. The LogIn at the
    // end uses the same connection, so it also shows that the refusal left the session open and
    // that the rule was spent after one login.
    Client three(server.Port("trade_demo"), 1, 44);
    three.Send(AccountLogin("31000003", "demo0003"), 9);
    const auto refused = three.Until(wire::kCodeSimpleResponse);
    EXPECT_EQ(Codes(refused), std::vector<std::uint16_t>{wire::kCodeSimpleResponse});
    ASSERT_NE(LastAnswer(refused), nullptr);
    EXPECT_EQ(LastAnswer(refused)->wAnsweredCode, wire::kCodeAccountLogin);
    EXPECT_EQ(LastAnswer(refused)->nResult, 36u);
    EXPECT_NE(LogIn(three, "31000003", "demo0003"), 0u);
}

// Each request under test is followed by a keep-alive, whose answer marks the end of what the
// session sent. That makes a lost answer visible at once, without waiting for a timeout.
TEST_F(TradeHooksTest, DelayHoldsAndSwallowLosesTheAnswersWhileTheSessionKeepsItsOrder) {
    Client c(server.Port("trade_demo"));
    // The whole reply is kept because two ids are needed: orders and keep-alives carry the user's
    // id, while the position list further down is asked for by the account's id.
    const wire::LoginReply login = LogInReply(c, "31000001", "demo0001");
    const std::uint32_t user = login.user.m_nUserID, account = login.account.m_nID;
    ASSERT_NE(user, 0u);

    // The server time request (4109 = 0x100D), then a keep-alive: what arrives up to the keep-alive's answer.
    const struct {
        // atLeast is a lower bound only, so a slow machine cannot fail a row. The swallow row has
        // no time to prove and uses 0.
        const char* rule;
        std::vector<std::uint16_t> codes;
        milliseconds atLeast;
    } rows[] = {
        {R"({"code":4109,"delay_ms":300})",
         {wire::kCodeTradeServerTime, wire::kCodeKeepAliveAnswer},
         milliseconds(300)},
        {R"({"code":4109,"swallow":true})", {wire::kCodeKeepAliveAnswer}, milliseconds(0)},
    };
    std::uint32_t seq = 10;
    for (const auto& row : rows) {
        Hook("trade_delay", row.rule);
        // Taken before the request is sent, so the whole of the 300 ms hold falls inside the
        // measured span.
        const auto start = std::chrono::steady_clock::now();
        c.Send(wire::ServerTimeRequest{}, ++seq);
        // No rule matches this request, yet in the first row its answer must come after the held
        // server time. A held answer therefore holds back the later ones of a trade session, where
        // the message server lets later answers overtake.
        c.Send(wire::KeepAliveRequest{user}, ++seq);
        const auto frames = c.Until(wire::kCodeKeepAliveAnswer);
        EXPECT_EQ(Codes(frames), row.codes) << row.rule;
        EXPECT_GE(std::chrono::steady_clock::now() - start, row.atLeast) << row.rule;
    }
    // A swallowed order is done all the same: only its answers are lost, and the same request sent again is
    // answered from its record without a second execution.
    Hook("trade_delay", R"({"code":5889,"swallow":true})");
    c.Send(MarketOrder(user, 900), 900);
    c.Send(wire::KeepAliveRequest{user}, 901);
    EXPECT_EQ(Codes(c.Until(wire::kCodeKeepAliveAnswer)), std::vector<std::uint16_t>{wire::kCodeKeepAliveAnswer});
    // The same order with the same sequence, 900. Had it been executed again, order, position,
    // deal and account messages would precede the response; a lone response with result 0 and a
    // non-zero id is the stored outcome of the first sending.
    c.Send(MarketOrder(user, 900), 900);
    const auto repeat = c.Until(wire::kCodeSimpleResponse);
    EXPECT_EQ(Codes(repeat), std::vector<std::uint16_t>{wire::kCodeSimpleResponse});
    ASSERT_NE(LastAnswer(repeat), nullptr);
    EXPECT_EQ(LastAnswer(repeat)->nResult, 0u);
    EXPECT_NE(LastAnswer(repeat)->nId, 0u);
    // The second proof that the order ran once: the account holds exactly one position. This
    // counts on the account having none when the test starts.
    c.Send(wire::ListRequest<wire::kCodePositionList>{0, account, 0}, 0);
    const auto page = c.Until(wire::kCodePositionList);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(Body<wire::PositionListPage>(page.back())->records.size(), 1u);
}

// Both servers go through the same steps, with one difference: only the trade sessions are logged
// in, so only there can a single account's session be picked out and dropped.
TEST_F(TradeHooksTest, DropClosesTheChosenSessionsAndRefusesConnectsForAWhile) {
    const struct {
        const char* hook;
        const char* port;
        const char* otherPort; // of the other environment: still listening
    } channels[] = {{"trade_drop", "trade_demo", "trade_real"}, {"message_drop", "message_demo", "message_real"}};
    for (const auto& ch : channels) {
        SCOPED_TRACE(ch.hook);
        Client one(server.Port(ch.port), 1, 51);
        Client two(server.Port(ch.port), 1, 52);
        if (std::string(ch.hook) == "trade_drop") {
            ASSERT_NE(LogIn(one, "31000001", "demo0001"), 0u);
            ASSERT_NE(LogIn(two, "31000002", "demo0002"), 0u);
            // By account: only that account's session goes.
            const Json::Value answer = server.Hook(ch.hook, Parse(R"({"account":"31000001"})"));
            // Two sessions are connected and one is counted as dropped. The keep-alive answered on
            // the other session then shows that it is still being served.
            EXPECT_EQ(answer["dropped"].asInt(), 1);
            EXPECT_TRUE(one.WaitClosed());
            two.Send(wire::KeepAliveRequest{}, 3);
            EXPECT_FALSE(two.Until(wire::kCodeKeepAliveAnswer).empty());
        } else {
            // An answer proves that the server holds this session, so the close awaited below is
            // the hook's work on a live session and not on a connection still waiting to be
            // accepted.
            two.Send(wire::KeepAliveRequest{}, 3);
            ASSERT_FALSE(two.Until(wire::kCodeKeepAliveAnswer).empty()); // connected and served
        }
        const Json::Value answer = server.Hook(ch.hook, Parse(R"({"env":"demo","refuse_ms":400})"));
        ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
        EXPECT_TRUE(two.WaitClosed());
        // Has to run within the 400 ms of refusal that the hook started, so nothing slow belongs
        // between the hook and this check.
        EXPECT_TRUE(Refused(server.Port(ch.port)));
        EXPECT_FALSE(Refused(server.Port(ch.otherPort)));
        ASSERT_TRUE(AcceptsAgain(server.Port(ch.port)));
        // A new client is needed because the earlier session was closed by the drop, and a port
        // that accepts connects does not by itself show that requests get answered.
        Client back(server.Port(ch.port), 1, 53);
        back.Send(wire::KeepAliveRequest{}, 4);
        EXPECT_FALSE(back.Until(wire::kCodeKeepAliveAnswer).empty()); // served, not only queued by the system
    }
}

// The order of events is the rule here: the open session first receives its account record with
// Enable 0 and only then is closed, so the terminal can learn the reason before it loses the
// connection.
TEST_F(TradeHooksTest, ADisabledAccountIsToldEndedAndRefusedUntilEnabledAgain) {
    Client c(server.Port("trade_demo"));
    ASSERT_NE(LogIn(c, "31000002", "demo0002"), 0u);
    Hook("disable", R"({"account":"31000002"})");
    const auto notice = c.Until(wire::kCodeAccountGet);
    ASSERT_FALSE(notice.empty());
    EXPECT_EQ(Body<wire::AccountGetMessage>(notice.back())->record.Enable, 0);
    EXPECT_TRUE(c.WaitClosed());

    Client refused(server.Port("trade_demo"), 1, 61);
    refused.Send(AccountLogin("31000002", "demo0002"), 4);
    const auto answer = refused.Until(wire::kCodeSimpleResponse);
    // One frame in all: the refused login gets its response and no account data ahead of it. The
    // size check also makes it certain that there is a last frame to read in the next line.
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(LastAnswer(answer)->nResult, 13u);

    // The same hook undoes itself when enabled is true. Without that field, as in the call above,
    // it disables.
    Hook("disable", R"({"account":"31000002","enabled":true})");
    Client back(server.Port("trade_demo"), 1, 62);
    EXPECT_NE(LogIn(back, "31000002", "demo0002"), 0u);
}

TEST_F(TradeHooksTest, KickEndsTheAccountsSessionsAndTheDuplicateKickCanBeSwitchedOff) {
    Client one(server.Port("trade_demo"), 1, 81);
    const std::uint32_t user = LogIn(one, "31000002", "demo0002");
    ASSERT_NE(user, 0u);
    // The reason is passed through: the 3 given here must come back in the forced logout message,
    // together with the id of the user who was logged in.
    const Json::Value kicked = server.Hook("kick", Parse(R"({"account":"31000002","reason":3})"));
    EXPECT_EQ(kicked["kicked"].asInt(), 1);
    const auto notice = one.Until(wire::kCodeForcedLogout);
    ASSERT_FALSE(notice.empty());
    EXPECT_EQ(Body<wire::ForcedLogoutMessage>(notice.back())->nReason, 3u);
    EXPECT_EQ(Body<wire::ForcedLogoutMessage>(notice.back())->nUserId, user);
    EXPECT_TRUE(one.WaitClosed());

    // A second login of the account: the older session stays while the kick is off, and goes once it is on.
    const struct {
        bool on;
        bool olderKicked;
    } rows[] = {{false, false}, {true, true}};
    // Raised before each client, so the four clients of the two rows get 91 to 94 and no two of
    // them share a number.
    std::uint64_t instance = 90;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.on ? "on" : "off");
        Json::Value body;
        body["on"] = row.on;
        Hook("duplicate_kick", body.toStyledString().c_str());
        Client older(server.Port("trade_demo"), 1, ++instance);
        ASSERT_NE(LogIn(older, "31000001", "demo0001"), 0u);
        Client newer(server.Port("trade_demo"), 1, ++instance);
        ASSERT_NE(LogIn(newer, "31000001", "demo0001"), 0u);
        // Gives the older session something to answer, so the test need not wait for a notice that
        // may never come. With the kick off, the frames must hold no forced logout; with it on,
        // the notice is searched for among all of them because it is sent unasked.
        older.Send(wire::KeepAliveRequest{}, 7);
        const auto codes = Codes(older.Until(wire::kCodeKeepAliveAnswer));
        ASSERT_FALSE(codes.empty());
        const bool noticed = std::find(codes.begin(), codes.end(), wire::kCodeForcedLogout) != codes.end();
        EXPECT_EQ(noticed, row.olderKicked);
        if (row.olderKicked) {
            EXPECT_TRUE(older.WaitClosed());
        }
    }
}

// Runs in stages that build on each other: edits, changes to the records those edits made, the
// contents of the messages, orders under the edited symbols, and finally a new login that sees the
// result. A changed or added edit shifts the ids, sessions and versions expected later.
TEST_F(TradeHooksTest, LiveEditsReachTheSessionsOfTheGroupAndBumpTheListVersions) {
    Client demo(server.Port("trade_demo"));
    const wire::LoginReply login = LogInReply(demo, "31000001", "demo0001");
    ASSERT_NE(login.user.m_nUserID, 0u);
    Client level(server.Port("trade_demo"), 1, 71);
    ASSERT_NE(LogIn(level, "31000004", "demo0004"), 0u);
    Client real(server.Port("trade_real"), 0, 72);
    ASSERT_NE(LogIn(real, "81000001", "real0001"), 0u);

    // The ids of the symbols the edits name, from the groups' symbol lists.
    auto symbolId = [](Client& c, std::uint32_t group, const char* name) -> std::uint32_t {
        // Asks on the session passed in, so each group's list is requested by a member of that
        // group. The result is 0 when the name is not found, and the assertion below stops the
        // test then, before an edit could be built around a wrong id.
        c.Send(wire::ListRequest<wire::kCodeGroupSymbolList>{0, group, 0}, 2);
        const auto page = c.Until(wire::kCodeGroupSymbolList);
        if (!page.empty())
            for (const auto& r : Body<wire::GroupSymbolListPage>(page.back())->records)
                if (r.Name == name)
                    return r.id;
        return 0;
    };
    const std::uint32_t gold = symbolId(demo, 1, "XAUUSD"), silverOfLevel = symbolId(level, 3, "XAGUSD");
    ASSERT_TRUE(gold && silverOfLevel);

    // Group 1 is DEMO_FX_USD, group 3 the level-margin group. Each edit: the session that must receive which
    // message; the real session (group 2) hears only of holidays.
    const std::string tierReplace = R"({"action":"replace","symbol_id":)" + std::to_string(silverOfLevel) +
                                    R"(,"tiers":[{"range_min":0,"range_max":5,"margin_init":300,"margin_maint":150},)"
                                    R"({"range_min":5,"range_max":50,"margin_init":400,"margin_maint":200}]})";
    // Continues where the replaced tiers end: these run from 0 to 5 and from 5 to 50, and this one
    // from 50 to 80. Its id is used later to update and delete it.
    const std::string tierAdd = R"({"action":"add","symbol_id":)" + std::to_string(silverOfLevel) +
                                R"(,"fields":{"range_min":50,"range_max":80,"margin_init":500,"margin_maint":250}})";
    const std::string sessionAdd = R"({"action":"add","symbol_id":)" + std::to_string(gold) +
                                   R"(,"fields":{"day_of_week":6,"start_minute":0,"end_minute":60}})";
    // Later code picks out messages and ids by row number: 0 symbol add, 1 symbol update, 3
    // trading time, 4 holiday, 5 tier batch, 6 tier add, 7 company. A new row belongs at the end,
    // or those indexes have to move with it.
    const struct {
        const char* hook;
        std::string body;
        Client* to;
        std::uint16_t code;
        int sessions; // how many sessions the message went to
    } edits[] = {
        {"symbol_edit",
         R"({"action":"add","group":1,"symbol":"XAUUSD.m","from":"XAUUSD","fields":{"dip_name":"Gold mini","contract":10}})",
         &demo, wire::kCodeSymbolAdd, 1},
        {"symbol_edit", R"({"action":"update","group":1,"symbol":"XAUUSD","fields":{"trade_state":3,"spread":40}})",
         &demo, wire::kCodeSymbolUpdate, 1},
        {"symbol_edit", R"({"action":"delete","group":1,"symbol":"EURGBP"})", &demo, wire::kCodeSymbolDelete, 1},
        {"session_edit", sessionAdd, &demo, wire::kCodeTradeTimeAdd, 1},
        {"holiday_edit",
         R"({"action":"add","fields":{"from_time":1772668800,"to_time":1772755199,"name":"Closed","symbols":"XAUUSD"}})",
         &real, wire::kCodeHolidayAdd, 3},
        {"tier_edit", tierReplace, &level, wire::kCodeMarginLevelBatch, 1},
        {"tier_edit", tierAdd, &level, wire::kCodeMarginLevelAdd, 1},
        // Every group belongs to the one company.
        {"company_edit", R"({"order_delay":3})", &real, wire::kCodeCompanyGet, 3},
    };
    std::vector<wire::Frame> received;
    std::vector<std::int64_t> ids; // of the records the edits made or changed
    for (const auto& e : edits) {
        const Json::Value answer = server.Hook(e.hook, Parse(e.body.c_str()));
        ASSERT_TRUE(answer["ok"].asBool()) << e.body << ": " << answer.toStyledString();
        // With three sessions connected, 1 means the edit stayed within its group and 3 that it
        // went to everyone. This count also catches a message to a session that the test does not
        // read at that moment.
        EXPECT_EQ(answer["sent"].asInt(), e.sessions) << e.body;
        // Only the last frame counts, because a session may still have messages of other edits
        // queued. The level session, for example, receives the holiday before its tier batch, and
        // both come out of this one call.
        const auto frames = e.to->Until(e.code);
        ASSERT_FALSE(frames.empty()) << e.body;
        EXPECT_EQ(frames.back().nSeq, 0u) << e.body;
        received.push_back(frames.back());
        ids.push_back(answer["id"].asInt64());
    }
    // The trading time and the tier added above, changed, sent again as they stand and then removed; the holiday
    // sent again as it stands.
    const std::string tradeTime = std::to_string(ids[3]), tier = std::to_string(ids[6]);
    const struct {
        const char* hook;
        std::string body;
        Client* to;
        std::uint16_t code;
    } changes[] = {
        {"session_edit", R"({"action":"update","id":)" + tradeTime + R"(,"fields":{"end_minute":90}})", &demo,
         wire::kCodeTradeTimeUpdate},
        {"session_edit", R"({"action":"get","id":)" + tradeTime + "}", &demo, wire::kCodeTradeTimeGet},
        {"holiday_edit", R"({"action":"get","id":)" + std::to_string(ids[4]) + "}", &real, wire::kCodeHolidayGet},
        {"session_edit", R"({"action":"delete","id":)" + tradeTime + "}", &demo, wire::kCodeTradeTimeDelete},
        {"tier_edit", R"({"action":"update","id":)" + tier + R"(,"fields":{"margin_init":550}})", &level,
         wire::kCodeMarginLevelUpdate},
        {"tier_edit", R"({"action":"delete","id":)" + tier + "}", &level, wire::kCodeMarginLevelDelete},
    };
    // Each Body call yields null unless the frame is of its type, so of the checks below only the
    // one that fits the row's message runs.
    for (const auto& c : changes) {
        const Json::Value answer = server.Hook(c.hook, Parse(c.body.c_str()));
        ASSERT_TRUE(answer["ok"].asBool()) << c.body << ": " << answer.toStyledString();
        const auto frames = c.to->Until(c.code);
        ASSERT_FALSE(frames.empty()) << c.body;
        const wire::Frame& f = frames.back();
        if (const auto* m = Body<wire::TradeTimeUpdateMessage>(f)) {
            EXPECT_EQ(m->record.EndTime, 90);
        }
        if (const auto* m = Body<wire::TradeTimeGetMessage>(f)) {
            EXPECT_EQ(m->record.ID, ids[3]);
            // The get comes after the update to 90, so the message sent again must carry the
            // changed end and not the 60 the time was added with.
            EXPECT_EQ(m->record.EndTime, 90);
        }
        if (const auto* m = Body<wire::HolidayGetMessage>(f)) {
            EXPECT_EQ(m->record.ID, ids[4]);
            EXPECT_EQ(m->record.name, "Closed");
        }
        if (const auto* m = Body<wire::TradeTimeDeleteMessage>(f)) {
            EXPECT_EQ(m->nId, ids[3]);
        }
        if (const auto* m = Body<wire::MarginLevelUpdateMessage>(f)) {
            EXPECT_EQ(m->nId, ids[6]);
            EXPECT_DOUBLE_EQ(m->level.MarginInit, 550);
        }
        if (const auto* m = Body<wire::MarginLevelDeleteMessage>(f)) {
            EXPECT_EQ(m->nId, ids[6]);
        }
    }
    // The real session heard of the holiday (added and sent again) and the company and of nothing else.
    real.Send(wire::KeepAliveRequest{}, 5);
    EXPECT_EQ(Codes(real.Until(wire::kCodeKeepAliveAnswer)), std::vector<std::uint16_t>{wire::kCodeKeepAliveAnswer});

    // What the messages carry.
    const auto* added = Body<wire::SymbolAddMessage>(received[0]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->record.Name, "XAUUSD.m");
    EXPECT_EQ(added->record.DipName, "Gold mini");
    EXPECT_EQ(added->record.Groupid, 1u);
    EXPECT_EQ(added->record.Contract, 10u);
    const auto* updated = Body<wire::SymbolUpdateMessage>(received[1]);
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->record.uTradeState, 3);
    EXPECT_EQ(updated->record.spread, 40);
    EXPECT_EQ(Body<wire::TradeTimeAddMessage>(received[3])->record.SymbolID, gold);
    const auto* batch = Body<wire::MarginLevelBatchPage>(received[5]);
    ASSERT_NE(batch, nullptr);
    // Both tiers arrive in one page: it starts at offset 0 and is marked finished. The second one
    // must be the 5 to 50 tier with its margin of 400, so the order given in the edit is kept.
    ASSERT_EQ(batch->levels.size(), 2u);
    EXPECT_DOUBLE_EQ(batch->levels[1].MarginInit, 400);
    EXPECT_EQ(batch->nFinished, 1u);
    EXPECT_EQ(batch->nOffset, 0u);
    // The order_delay of 3 from the company edit reaches the terminal in this field, here and
    // again in the next login.
    EXPECT_EQ(Body<wire::CompanyMessage>(received[7])->cFlag, 3);

    // The engine trades by the edited symbols: XAUUSD is close-only now and EURGBP gone.
    const struct {
        const char* symbol;
        std::uint32_t result;
    } orders[] = {{"XAUUSD", 7}, {"EURGBP", 6}};
    std::uint32_t seq = 40;
    // Both orders would open a position, and the two refusals differ: 7 for a symbol that may only
    // be closed, 6 for one that no longer exists.
    for (const auto& o : orders) {
        ++seq;
        demo.Send(MarketOrder(login.user.m_nUserID, seq, o.symbol), seq);
        const auto answer = demo.Until(wire::kCodeSimpleResponse);
        ASSERT_NE(LastAnswer(answer), nullptr) << o.symbol;
        EXPECT_EQ(LastAnswer(answer)->nResult, o.result) << o.symbol;
    }

    // The next login sees the bumped versions (two symbol edits of group 1 after the level group's one) and the
    // new company delay; its symbol list holds the new symbol and not the deleted one.
    Client next(server.Port("trade_demo"), 1, 73);
    // Sent by hand, with everything up to the list versions kept, because the company record is
    // looked for among the frames that come before them.
    next.Send(AccountLogin("31000002", "demo0002"), 1);
    const auto frames = next.Until(wire::kCodeListVersion);
    ASSERT_FALSE(frames.empty());
    const auto& versions = Body<wire::ListVersionMessage>(frames.back())->record;
    EXPECT_EQ(versions.SymbolListVersion, 4u); // shipped 1, then add, update, delete
    // Shipped 1, then the new symbol's times, add, update, delete (sending a time again changes nothing).
    EXPECT_EQ(versions.TradeTimeListVersion, 5u);
    for (const wire::Frame& f : frames)
        if (const auto* company = Body<wire::CompanyMessage>(f)) {
            EXPECT_EQ(company->cFlag, 3);
        }
    next.Send(wire::ListRequest<wire::kCodeGroupSymbolList>{0, 1, 0}, 2);
    const auto page = next.Until(wire::kCodeGroupSymbolList);
    ASSERT_FALSE(page.empty());
    std::vector<std::string> names;
    for (const auto& r : Body<wire::GroupSymbolListPage>(page.back())->records)
        names.push_back(r.Name);
    EXPECT_NE(std::find(names.begin(), names.end(), "XAUUSD.m"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "EURGBP"), names.end());
}

TEST_F(TradeHooksTest, AHolidayEditClosesTheSymbolsItNamesUntilItIsSwitchedOff) {
    Client c(server.Port("trade_demo"));
    const std::uint32_t user = LogIn(c, "31000001", "demo0001");
    ASSERT_NE(user, 0u);
    // The server's own clock is asked, since hooks can move it and the holiday must cover the time
    // by which the server judges orders. The answer is in milliseconds and the holiday's times are
    // in seconds.
    const std::int64_t now = server.Hook("clock")["now_ms"].asInt64() / 1000;
    Json::Value add = Parse(R"({"action":"add","fields":{"name":"Closed","symbols":"XAUUSD"}})");
    // From one hour before now to two hours after it, so the holiday is in force from the first
    // order and does not run out during the test.
    add["fields"]["from_time"] = Json::Int64(now - 3600);
    add["fields"]["to_time"] = Json::Int64(now + 7200);
    const Json::Value added = server.Hook("holiday_edit", add);
    ASSERT_TRUE(added["ok"].asBool()) << added.toStyledString();
    const std::string off =
        R"({"action":"update","id":)" + std::to_string(added["id"].asInt64()) + R"(,"fields":{"enable":0}})";

    // Each step: an edit (or none), then a market order of the symbol and its result.
    const struct {
        std::string edit;
        const char* symbol;
        std::uint32_t result;
    } steps[] = {{"", "XAUUSD", 5}, {"", "EURUSD", 0}, {off, "XAUUSD", 0}};
    std::uint32_t seq = 60;
    for (const auto& step : steps) {
        if (!step.edit.empty())
            Hook("holiday_edit", step.edit.c_str());
        ++seq;
        c.Send(MarketOrder(user, seq, step.symbol), seq);
        const auto answer = c.Until(wire::kCodeSimpleResponse);
        ASSERT_NE(LastAnswer(answer), nullptr) << step.symbol;
        EXPECT_EQ(LastAnswer(answer)->nResult, step.result) << step.symbol << " " << step.edit;
    }
}

TEST_F(TradeHooksTest, ATradingTimeEditClosesTheSymbolForOrdersUntilItIsReopened) {
    Client c(server.Port("trade_demo"));
    const std::uint32_t user = LogIn(c, "31000001", "demo0001");
    ASSERT_NE(user, 0u);
    const std::int64_t now = server.Hook("clock")["now_ms"].asInt64() / 1000;
    // Counts from 0 for Sunday; the 4 is there because day 0 of Unix time was a Thursday. For
    // 1772713800 the day number is 20517, and (20517 + 4) % 7 = 4, a Thursday; the remaining 45000
    // seconds give minute 750, which is 12:30 UTC.
    const int weekday = static_cast<int>((now / 86400 + 4) % 7), minute = static_cast<int>(now % 86400 / 60);

    // Gold's trading times that hold now, from the group's list as the terminal pages it.
    c.Send(wire::ListRequest<wire::kCodeGroupSymbolList>{0, 1, 0}, 2);
    std::uint32_t gold = 0;
    for (const auto& f : c.Until(wire::kCodeGroupSymbolList))
        if (const auto* page = Body<wire::GroupSymbolListPage>(f))
            for (const auto& r : page->records)
                if (r.Name == "XAUUSD")
                    gold = r.id;
    ASSERT_NE(gold, 0u);
    std::vector<wire::TradeTimeInfo> current;
    std::uint32_t offset = 0;
    // Each page says where the next one starts, and the loop ends at the page marked finished. The
    // limit of 100 keeps a list that never finishes from hanging the test.
    for (int pages = 0; pages < 100; ++pages) {
        c.Send(wire::ListRequest<wire::kCodeGroupTradeTimeList>{0, 1, offset}, 3);
        const auto frames = c.Until(wire::kCodeGroupTradeTimeList);
        ASSERT_FALSE(frames.empty());
        const auto* page = Body<wire::GroupTradeTimeListPage>(frames.back());
        // The remainder lets a day stored as 7 count as Sunday too. Start and end are both
        // inclusive, matching times that end at 1439, the last minute of a day. The season is not
        // looked at, so times of either season can be collected, and all of them are edited below.
        for (const auto& r : page->records)
            if (r.SymbolID == gold && r.Enable && r.DayOfWeek % 7 == weekday && r.StartTime <= minute &&
                minute <= r.EndTime)
                current.push_back(r);
        offset = page->nNextOffset;
        if (page->nFinished)
            break;
    }
    ASSERT_FALSE(current.empty());

    // Every one of them edited alike.
    auto editAll = [&](const std::string& fields) {
        for (const auto& r : current)
            Hook("session_edit",
                 (R"({"action":"update","id":)" + std::to_string(r.ID) + R"(,"fields":)" + fields + "}").c_str());
    };
    // Each step: an edit of those times (or none), then a market order of the symbol and its result.
    const std::string endedBefore = R"({"end_minute":)" + std::to_string(minute - 1) + "}";
    // The edits add up. After the end is moved back to 1439 the times hold again, so the next
    // refusal comes from enable 0 alone, and enable 1 reopens them with that later end still in
    // place. The EURUSD order shows that other symbols stay open meanwhile.
    const struct {
        std::string fields;
        const char* symbol;
        std::uint32_t result;
    } steps[] = {
        {endedBefore, "XAUUSD", 5},
        {"", "EURUSD", 0},
        {R"({"end_minute":1439})", "XAUUSD", 0},
        {R"({"enable":0})", "XAUUSD", 5},
        {R"({"enable":1})", "XAUUSD", 0},
    };
    std::uint32_t seq = 70;
    for (const auto& step : steps) {
        if (!step.fields.empty())
            editAll(step.fields);
        ++seq;
        c.Send(MarketOrder(user, seq, step.symbol), seq);
        const auto answer = c.Until(wire::kCodeSimpleResponse);
        ASSERT_NE(LastAnswer(answer), nullptr) << step.symbol;
        EXPECT_EQ(LastAnswer(answer)->nResult, step.result) << step.symbol << " after " << step.fields;
    }
}

TEST_F(TradeHooksTest, MessageServerFaultsAndBadHookBodies) {
    Client c(server.Port("message_demo"));
    // Needs no code, unlike the trade server's reject rules: this one applies to the message
    // login, whose answer must carry the 7.
    Hook("message_reject", R"({"result":7})");
    wire::MessageLoginRequest login;
    login.strSessionId = "00000000000000000000000000000000";
    login.strLoginName = "31000001";
    login.strCompanyId = "1";
    login.strEnvironment = "demo";
    c.Send(login, 1);
    auto frames = c.Until(wire::kCodeMessageLoginAnswer);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(Body<wire::MessageLoginAnswer>(frames.back())->cResult, 7);

    // Keep-alives: one held, one swallowed; the third answered at once.
    Hook("message_delay", R"({"code":4104,"delay_ms":200})");
    // A second rule for the same request code queues behind the first and does not replace it.
    // Each is used once, in the order they were added: keep-alive 2 is held, 3 is swallowed and 4
    // meets no rule.
    Hook("message_delay", R"({"code":4104,"swallow":true})");
    const auto start = std::chrono::steady_clock::now();
    c.Send(wire::KeepAliveRequest{}, 2);
    c.Send(wire::KeepAliveRequest{}, 3);
    c.Send(wire::KeepAliveRequest{}, 4);
    frames = c.Until(wire::kCodeKeepAliveAnswer);
    // The answer to 4 comes first and alone, although 2 was sent earlier: a held answer does not
    // block the later ones here. The next wait then brings the answer to 2, and 3 never gets one.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].nSeq, 4u);
    frames = c.Until(wire::kCodeKeepAliveAnswer);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].nSeq, 2u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));

    // Bodies the hooks refuse, each with its reason and nothing changed.
    const struct {
        const char* hook;
        const char* body;
    } bad[] = {
        {"trade_delay", R"({"count":0})"},
        {"trade_delay", R"({"delay_ms":-1})"},
        {"trade_reject", R"({"code":5889})"},
        {"trade_reject", R"({"code":5889,"result":40,"account":31000001})"},
        {"trade_drop", R"({"env":"paper"})"},
        {"trade_drop", R"({"account":"31000001","refuse_ms":100})"},
        {"message_reject", R"({"code":4104,"result":1})"},
        {"disable", R"({"account":"39999999"})"},
        {"symbol_edit", R"({"action":"update","group":1,"symbol":"XAUUSD","fields":{"name":"X"}})"},
        {"symbol_edit", R"({"action":"update","group":1,"symbol":"XAUUSD","fields":{"spread":"wide"}})"},
        {"symbol_edit", R"({"action":"update","group":1,"symbol":"NOSUCH","fields":{"spread":1}})"},
        {"symbol_edit", R"({"action":"add","group":1,"symbol":"XAUUSD","from":"XAUUSD"})"},
        {"session_edit", R"({"action":"add","symbol_id":1,"fields":{"day_of_week":1}})"},
        {"session_edit", R"({"action":"get","id":1,"fields":{"enable":0}})"},
        {"session_edit", R"({"action":"get","id":99999})"},
        {"holiday_edit", R"({"action":"get","id":99999})"},
        {"holiday_edit", R"({"action":"update","id":99999,"fields":{"enable":0}})"},
        {"tier_edit", R"({"action":"delete","id":99999})"},
        {"company_edit", R"({"order_delay":300})"},
        {"company_edit", R"({"id":"1","order_delay":3})"},
    };
    for (const auto& b : bad) {
        const Json::Value answer = server.Hook(b.hook, Parse(b.body));
        EXPECT_FALSE(answer["ok"].asBool()) << b.hook << " " << b.body;
        // The reason is only required to be present; its wording is left free so that it can
        // change without breaking this test.
        EXPECT_FALSE(answer["error"].asString().empty()) << b.hook << " " << b.body;
    }
    // A fresh login reads the versions. The symbol list is still at the shipped 1, so none of the
    // refused symbol edits above was carried out in part; an accepted one would have raised it.
    Client t(server.Port("trade_demo"));
    t.Send(AccountLogin("31000001", "demo0001"), 1);
    const auto versions = t.Until(wire::kCodeListVersion);
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(Body<wire::ListVersionMessage>(versions.back())->record.SymbolListVersion, 1u);
}
