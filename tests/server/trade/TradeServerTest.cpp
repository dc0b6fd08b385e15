// The trade servers driven by a small wire client: the login and what follows it, refusals, a duplicate login, an
// order and its messages, lists and requests for another account, and a malformed frame that drops only its own
// connection.

#include <cstring>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include <json/reader.h>

#include "PasswordHash.h"
#include "ServerLog.h"
#include "Store.h"
#include "TradeClient.h"
#include "support/DemoServer.h"

namespace {

using namespace trade_test;

// Each test gets its own DemoServer, started in SetUp, and drives it over the wire. A Client
// connects to a port looked up by server name, sends requests with a sequence number and calls
// Until, which hands back the frames up to and including the awaited code, so the next call goes
// on from there. Tests compare the order of the codes first and then open single frames with Body.
// Where the log or the database is checked as well, the server is stopped before its data folder
// is read.
class TradeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.Start(&error)) << error;
        ASSERT_TRUE(FreezeGold(server));
    }
    DemoServer server;
};

} // namespace

TEST_F(TradeServerTest, ALoginSendsItsSequenceInOrderAndRefusalsAreOneAnswer) {
    Client c(server.Port("trade_demo"));
    c.Send(AccountLogin("31000001", "demo0001"), 7);
    // The list version ends the login sequence, so waiting for it collects the whole sequence, and
    // a missing, extra or swapped frame shows up in the comparison of codes.
    const auto frames = c.Until(wire::kCodeListVersion);
    EXPECT_EQ(Codes(frames),
              (std::vector<std::uint16_t>{wire::kCodeLoginReply, wire::kCodeLoginInfo, wire::kCodeTradeServerTime,
                                          wire::kCodeGroupGet, wire::kCodeAccountList, wire::kCodeAccountGet,
                                          wire::kCodeCompanyGet, wire::kCodeHolidayList, wire::kCodeListVersion}));
    ASSERT_FALSE(frames.empty());
    const auto* info = Body<wire::LoginInfoMessage>(frames[1]);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->record.token.size(), 32u);
    const auto* group = Body<wire::GroupGetMessage>(frames[3]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->record.Name, "DEMO_FX_USD");

    // Refusals: wrong password, an account of the other environment, a phone without a bound account here.
    const struct {
        int port;
        const char* name;
        const char* password;
        bool phone;
        // The same value in every row: the answer does not tell a wrong password from an account
        // that belongs elsewhere.
        std::uint32_t result;
    } refused[] = {
        {server.Port("trade_demo"), "31000002", "Wr0ngPass9", false, 1},
        {server.Port("trade_real"), "31000002", "demo0002", false, 1},
        {server.Port("trade_real"), "8613800000002", "demo0002", true, 1},
    };
    for (const auto& r : refused) {
        // The second argument follows the port, 1 for the demo server and 0 for the real one, so a
        // refusal is not caused by a client that names the wrong environment.
        Client x(r.port, r.port == server.Port("trade_demo") ? 1 : 0);
        // Only the login record is taken, because the same record goes into either the phone or
        // the account request below.
        wire::UserLogin login = AccountLogin(r.name, r.password).login;
        std::uint16_t code = wire::kCodeAccountLogin;
        if (r.phone) {
            login.LoginType = wire::kLoginTypePhone;
            login.Phone = r.name;
            x.Send(wire::PhoneLoginRequest{login}, 3);
            // The answer names the code of the request it refuses, so the expected code changes
            // with the kind of login.
            code = wire::kCodePhoneLogin;
        } else {
            x.Send(wire::AccountLoginRequest{login}, 3);
        }
        const auto answer = x.Until(wire::kCodeSimpleResponse);
        // Exactly one frame: nothing of the login sequence may arrive ahead of the refusal.
        ASSERT_EQ(answer.size(), 1u) << r.name;
        const auto* sr = Body<wire::SimpleResponse>(answer[0]);
        ASSERT_NE(sr, nullptr);
        EXPECT_EQ(sr->wAnsweredCode, code) << r.name;
        EXPECT_EQ(sr->nResult, r.result) << r.name;
        // The answer repeats the sequence number passed to Send, here 3.
        EXPECT_EQ(sr->nMessageId, 3u) << r.name;
    }
    // A phone login reaches the customer's bound account of the environment.
    Client phone(server.Port("trade_real"), 0);
    // The phone number goes in as the login name first and is copied to Phone two lines down, so
    // both fields hold it.
    wire::UserLogin login = AccountLogin("8613800000001", "real0001").login;
    login.LoginType = wire::kLoginTypePhone;
    login.Phone = login.LoginName;
    phone.Send(wire::PhoneLoginRequest{login}, 4);
    const auto phoneFrames = phone.Until(wire::kCodeListVersion);
    ASSERT_FALSE(phoneFrames.empty());
    ASSERT_NE(Body<wire::LoginReplyMessage>(phoneFrames[0]), nullptr);
    // The reply gives the number of the bound account, not the phone number that was sent.
    EXPECT_EQ(Body<wire::LoginReplyMessage>(phoneFrames[0])->record.user.m_szLoginName, "81000001");

    // The log names logins and results, never a password or the session token.
    const std::string token = info->record.token;
    // Stopping first means the log is finished before it is read.
    server.Stop();
    std::string logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server.DataDir() / "log")) {
        std::ifstream in(entry.path());
        logs += std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Proves that the log was found and does record logins. Without it the searches below would
    // also pass on an empty log.
    EXPECT_NE(logs.find("31000002"), std::string::npos);
    // Covers accepted passwords of both environments as well as a refused one, since a failed
    // login could be logged by a different path.
    for (const std::string& secret :
         {std::string("demo0001"), std::string("real0001"), std::string("Wr0ngPass9"), token})
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

// The phone 8613800000001 appears for both environments: with the demo password it must reach
// 31000001, with the real one 81000001. The port decides which bound account is meant.
TEST_F(TradeServerTest, EachLoginKindInBothEnvironmentsReachesItsAccount) {
    const struct {
        const char* port;
        bool phone;
        const char* name;
        const char* password;
        const char* number; // the account the login reply names
        const char* group;
    } logins[] = {
        {"trade_demo", false, "31000001", "demo0001", "31000001", "DEMO_FX_USD"},
        {"trade_demo", true, "8613800000001", "demo0001", "31000001", "DEMO_FX_USD"},
        {"trade_demo", false, "300000888", "guest888", "300000888", "DEMO_FX_USD"},
        {"trade_real", false, "81000002", "real0002", "81000002", "REAL_FX_USD"},
        {"trade_real", true, "8613800000001", "real0001", "81000001", "REAL_FX_USD"},
    };
    std::uint64_t instance = 200;
    for (const auto& l : logins) {
        SCOPED_TRACE(l.name);
        // The counter is raised before use, so the five logins run as instances 201 to 205 and no
        // two share one.
        Client c(server.Port(l.port), std::string(l.port) == "trade_demo" ? 1 : 0, ++instance);
        wire::UserLogin login = AccountLogin(l.name, l.password).login;
        if (l.phone) {
            login.LoginType = wire::kLoginTypePhone;
            login.Phone = l.name;
            c.Send(wire::PhoneLoginRequest{login}, 2);
        } else {
            c.Send(wire::AccountLoginRequest{login}, 2);
        }
        const auto frames = c.Until(wire::kCodeListVersion);
        // The group is read from frames[3], its place in the login sequence, so at least four
        // frames must be there.
        ASSERT_GE(frames.size(), 4u);
        const auto* reply = Body<wire::LoginReplyMessage>(frames[0]);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->record.user.m_szLoginName, l.number);
        EXPECT_EQ(Body<wire::GroupGetMessage>(frames[3])->record.Name, l.group);
    }
}

// The two halves differ only in the kind of account: the same double login closes the older
// session of a customer but leaves the visitor's older session open.
TEST_F(TradeServerTest, ASecondLoginKicksTheOlderSessionButNeverTheVisitors) {
    Client first(server.Port("trade_demo"));
    const std::uint32_t user = LogIn(first, "31000002", "demo0002");
    ASSERT_NE(user, 0u);
    Client second(server.Port("trade_demo"), 1, 43);
    // The first client is still connected here. Both logins must give the same user id, or the
    // kick below would prove nothing about a duplicate.
    ASSERT_EQ(LogIn(second, "31000002", "demo0002"), user);
    const auto kicked = first.Until(wire::kCodeForcedLogout);
    ASSERT_FALSE(kicked.empty());
    const auto* notice = Body<wire::ForcedLogoutMessage>(kicked.back());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->nReason, 1u);
    EXPECT_EQ(notice->nUserId, user);
    // The notice is not the end of it: the server must also close the older connection.
    EXPECT_TRUE(first.WaitClosed());

    Client v1(server.Port("trade_demo"));
    const std::uint32_t visitor = LogIn(v1, "300000888", "guest888");
    ASSERT_NE(visitor, 0u);
    Client v2(server.Port("trade_demo"), 1, 44);
    // The second visitor login gets the same id, so this is a real duplicate, just like the one
    // above.
    ASSERT_EQ(LogIn(v2, "300000888", "guest888"), visitor);
    // Not kicked, and refused trading whatever its terminal shows.
    auto order = BuyGold(visitor, wire::kOrderTypeMarket, 0.1, 601);
    order.order.price = 2650.40;
    // Sent on the older connection on purpose: an answer here shows that v1 is still served after
    // v2 logged in.
    v1.Send(order, 601);
    const auto answer = v1.Until(wire::kCodeSimpleResponse);
    // One frame only. A forced logout sent to v1 would stand before the answer and make it two.
    ASSERT_EQ(answer.size(), 1u);
    // The same result code as for a request that touches another account, as the next test shows.
    EXPECT_EQ(Body<wire::SimpleResponse>(answer[0])->nResult, 102u);
    EXPECT_EQ(Body<wire::SimpleResponse>(answer[0])->nMessageId, 601u);
}

TEST_F(TradeServerTest, AMarketOrderSendsItsMessagesWithTheAnswerLastAndListsFollow) {
    Client c(server.Port("trade_demo"));
    const std::uint32_t user = LogIn(c, "31000001", "demo0001");
    ASSERT_NE(user, 0u);
    // The sequence is given twice, once in the order record and once to Send for the frame, and
    // the two must be kept equal when a request is reused.
    auto req = BuyGold(user, wire::kOrderTypeMarket, 1.0, 501);
    req.order.status = 1;
    req.order.price = 2650.40;
    req.order.range = 30;
    // Type and type are separate fields; the order type, such as market or limit, is in the
    // lower-case one.
    req.order.Type = 1;
    c.Send(req, 501);
    const auto frames = c.Until(wire::kCodeSimpleResponse);
    EXPECT_EQ(Codes(frames),
              (std::vector<std::uint16_t>{wire::kCodeOrderAdd, wire::kCodePositionAdd, wire::kCodeDealAdd,
                                          wire::kCodeAccountUpdate, wire::kCodeSimpleResponse}));
    // The events carry the sequence of the request that caused them, not just the final answer.
    for (const wire::Frame& f : frames)
        EXPECT_EQ(f.nSeq, 501u) << std::hex << f.wCode;
    ASSERT_EQ(frames.size(), 5u);
    const auto* order = Body<wire::OrderAddMessage>(frames[0]);
    const auto* answer = Body<wire::SimpleResponse>(frames[4]);
    ASSERT_TRUE(order && answer);
    EXPECT_EQ(order->record.accountid, user);
    EXPECT_EQ(answer->nId, order->record.id);
    // The order request and the order event share one code, so the answered code is that of the
    // event too.
    EXPECT_EQ(answer->wAnsweredCode, wire::kCodeOrderAdd);
    EXPECT_EQ(answer->nResult, 0u);

    // The position list of the own account; another account's list and order are refused.
    const auto* account = Body<wire::AccountUpdateMessage>(frames[3]);
    ASSERT_NE(account, nullptr);
    // Lists are asked for by AccID, taken from the account update, while orders carry the user id
    // in accountid. The two must not be mixed up.
    c.Send(wire::ListRequest<wire::kCodePositionList>{0, account->record.AccID, 0}, 0);
    const auto page = c.Until(wire::kCodePositionList);
    ASSERT_FALSE(page.empty());
    const auto* positions = Body<wire::PositionListPage>(page.back());
    ASSERT_NE(positions, nullptr);
    // One market order was filled, so the page has one record, is marked finished, and its next
    // offset is 1, just past that record.
    EXPECT_EQ(positions->records.size(), 1u);
    EXPECT_EQ(positions->nFinished, 1u);
    EXPECT_EQ(positions->nNextOffset, 1u);
    // The next id is simply one this session does not own, whether or not such an account exists.
    c.Send(wire::ListRequest<wire::kCodePositionList>{0, account->record.AccID + 1, 0}, 0);
    auto refused = c.Until(wire::kCodeSimpleResponse);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(Body<wire::SimpleResponse>(refused.back())->nResult, 102u);
    // The accepted order is reused with only the account and the sequence changed, so the refusal
    // can come only from the account.
    req.order.accountid = user + 1;
    req.order.seq = 502;
    c.Send(req, 502);
    refused = c.Until(wire::kCodeSimpleResponse);
    // No order, position or deal event may come before the refusal.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(Body<wire::SimpleResponse>(refused.back())->nResult, 102u);
}

// Orders of two accounts sent back to back share the server's batches: each session gets its own messages of every
// order, whole and in order, one answer each, and none of the other account's; each account's stored row ends as its
// last order left it.
TEST_F(TradeServerTest, OrdersOfTwoAccountsInOneBatchReachOnlyTheirOwnSessionsInOrder) {
    // Each order gives five frames, so each side must receive 5 * 6 = 30.
    constexpr std::uint32_t kOrders = 6;
    struct Side {
        const char* number;
        const char* password;
        std::unique_ptr<Client> client;
        std::uint32_t user = 0;
        double balance = 0;         // of the last account update
        std::uint32_t lastDeal = 0; // of the last account update
    } sides[] = {{"31000001", "demo0001", nullptr}, {"31000002", "demo0002", nullptr}};
    // Both sides finish logging in before any order is sent, so the frames read later belong to
    // orders alone.
    for (Side& side : sides) {
        side.client = std::make_unique<Client>(server.Port("trade_demo"));
        side.user = LogIn(*side.client, side.number, side.password);
        ASSERT_NE(side.user, 0u) << side.number;
    }
    // The orders alternate between the accounts with no reading in between, so that the server can
    // find orders of both waiting together. Both sides use the same sequences 700 to 705, so a
    // message sent to the wrong session could not be told by its sequence; the frame count and the
    // account id catch it.
    for (std::uint32_t i = 0; i < kOrders; ++i)
        for (Side& side : sides)
            side.client->Send(BuyGold(side.user, wire::kOrderTypeMarket, 0.1, 700 + i), 700 + i);
    for (Side& side : sides) {
        std::vector<wire::Frame> frames;
        // Until stops at the first answer, so it takes one call for each order to gather them all.
        for (std::uint32_t i = 0; i < kOrders; ++i) {
            const auto part = side.client->Until(wire::kCodeSimpleResponse);
            frames.insert(frames.end(), part.begin(), part.end());
        }
        // The exact count also guards the slicing below: a frame of the other account or a lost
        // one would shift every later group.
        ASSERT_EQ(frames.size(), 5 * kOrders) << side.number;
        for (std::uint32_t i = 0; i < kOrders; ++i) {
            // Cuts out the five frames of one order: for i = 2 these are frames 10 to 14.
            const std::vector<wire::Frame> order(frames.begin() + 5 * i, frames.begin() + 5 * (i + 1));
            EXPECT_EQ(Codes(order),
                      (std::vector<std::uint16_t>{wire::kCodeOrderAdd, wire::kCodePositionAdd, wire::kCodeDealAdd,
                                                  wire::kCodeAccountUpdate, wire::kCodeSimpleResponse}))
                << side.number << " order " << i;
            for (const wire::Frame& f : order)
                EXPECT_EQ(f.nSeq, 700 + i) << side.number << std::hex << " 0x" << f.wCode;
            const auto* added = Body<wire::OrderAddMessage>(order[0]);
            const auto* answer = Body<wire::SimpleResponse>(order[4]);
            ASSERT_TRUE(added && answer);
            EXPECT_EQ(added->record.accountid, side.user);
            EXPECT_EQ(answer->nResult, 0u);
            EXPECT_EQ(answer->nId, added->record.id);
        }
        // The account update is the last but one frame of a group, so for the last order it is
        // frame 5 * 6 - 2 = 28.
        const auto* last = Body<wire::AccountUpdateMessage>(frames[5 * kOrders - 2]);
        ASSERT_NE(last, nullptr);
        side.balance = last->record.Balance;
        side.lastDeal = last->record.LastDealID;
    }
    // Each account's row, written once a batch, holds what its last order left: the balance and the deal of the
    // last account update, which is the balance after that deal.
    EXPECT_EQ(server.Stop(), 0);
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(server.DataDir() / "platform.db", error)) << error;
    for (const Side& side : sides) {
        // The join returns a row only if last_deal_id points at a stored deal, so a missing deal
        // already fails at Step.
        Statement st(store.Handle(), "SELECT a.balance, a.last_deal_id, d.balance_after FROM accounts a JOIN deals d "
                                     "ON d.id = a.last_deal_id WHERE a.number = ?1");
        st.Bind(1, side.number);
        ASSERT_TRUE(st.Step()) << side.number;
        EXPECT_DOUBLE_EQ(st.Double(0), side.balance) << side.number;
        EXPECT_EQ(st.Int(1), side.lastDeal) << side.number;
        // Ties the two tables together: the account row and its last deal must agree on the
        // balance, not only match what the client was told.
        EXPECT_DOUBLE_EQ(st.Double(2), side.balance) << side.number;
    }
}

TEST_F(TradeServerTest, AMalformedFrameDropsOnlyItsConnectionWithALogLine) {
    // This session stays logged in through all the cases and is asked for the time after each, to
    // show that only the offending connection was dropped.
    Client good(server.Port("trade_demo"));
    ASSERT_NE(LogIn(good, "31000003", "demo0003"), 0u);

    // Sets the length prefix to the frame size without the prefix's own four bytes. The ten bytes
    // of the unknown code case get length 6, so that frame is wrong only in its code.
    auto withLength = [](std::vector<std::uint8_t> frame) {
        const auto length = static_cast<std::uint32_t>(frame.size() - 4);
        std::memcpy(frame.data(), &length, 4);
        return frame;
    };
    // A login frame whose text length runs past the frame.
    std::vector<std::uint8_t> pastTheEnd = wire::EncodeFrame(AccountLogin("31000001", "demo0001"), 1);
    // Skips the length (4), the code (2) and the sequence (4), then five bytes of the body, which
    // is index 15. The frame's own length stays correct, so only the inner text length is wrong.
    pastTheEnd[4 + 2 + 4 + 1 + 4] = 0xFF;
    // A keep-alive with three bytes too many.
    std::vector<std::uint8_t> trailing = wire::EncodeFrame(wire::KeepAliveRequest{}, 2);
    // The added bytes are counted in by withLength in the table, so the frame arrives whole and
    // fails only because its body is too long.
    trailing.insert(trailing.end(), {1, 2, 3});
    // Lengths are little-endian: FF FF FF 7F is 2147483647, and 2 is less than the six bytes that
    // code and sequence take.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } frames[] = {
        {"text past the frame", pastTheEnd},
        {"trailing bytes", withLength(trailing)},
        {"length over the cap", {0xFF, 0xFF, 0xFF, 0x7F, 0x08, 0x10, 0, 0, 0, 0}},
        {"length shorter than a header", {2, 0, 0, 0, 0x08, 0x10}},
        {"unknown code", withLength({0, 0, 0, 0, 0x77, 0x77, 1, 0, 0, 0})},
        {"a code only a server sends", wire::EncodeFrame(wire::PositionAddMessage{}, 3)},
    };
    std::uint64_t instance = 100;
    for (const auto& f : frames) {
        // Each case needs a new connection, since the one before it was closed. None of them logs
        // in, so the frames are refused without a session.
        Client bad(server.Port("trade_demo"), 1, ++instance);
        bad.SendRaw(f.bytes);
        EXPECT_TRUE(bad.WaitClosed()) << f.what;
        good.Send(wire::ServerTimeRequest{}, 5);
        EXPECT_FALSE(good.Until(wire::kCodeTradeServerTime).empty()) << f.what;
    }
    server.Stop();
    std::string logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server.DataDir() / "log")) {
        std::ifstream in(entry.path());
        logs += std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::size_t lines = 0;
    // Counts each occurrence by searching on from one character past the last hit. The total must
    // equal the number of bad frames, so a frame logged twice fails as well as one not logged.
    for (std::size_t at = logs.find("malformed frame"); at != std::string::npos;
         at = logs.find("malformed frame", at + 1))
        ++lines;
    EXPECT_EQ(lines, std::size(frames));
}

// The order of answer and event depends on the request, so each Until below waits for the frame
// that comes last. Waiting for the earlier one would leave a frame unread and upset the next
// comparison.
TEST_F(TradeServerTest, PendingOrdersAndChangesAreAnsweredFirstAndStopLevelsLast) {
    Client c(server.Port("trade_demo"));
    const std::uint32_t user = LogIn(c, "31000001", "demo0001");
    ASSERT_NE(user, 0u);
    const auto pending = WaitingBuyLimit(user, 700);
    c.Send(pending, 700);
    // Here the answer comes first and the event last, the reverse of a market order.
    auto frames = c.Until(wire::kCodeOrderAdd);
    ASSERT_EQ(Codes(frames), (std::vector<std::uint16_t>{wire::kCodeSimpleResponse, wire::kCodeOrderAdd}));
    const std::uint32_t orderId = Body<wire::OrderAddMessage>(frames[1])->record.id;
    EXPECT_EQ(Body<wire::SimpleResponse>(frames[0])->nId, orderId);

    wire::OrderChangeRequest change;
    // The change starts from the record the server sent back, so only the link, the price and the
    // sequence differ from the stored order.
    change.order = Body<wire::OrderAddMessage>(frames[1])->record;
    change.order.linkid = orderId;
    change.order.price = 2641.00;
    change.order.seq = 701;
    c.Send(change, 701);
    frames = c.Until(wire::kCodeOrderUpdate);
    ASSERT_EQ(Codes(frames), (std::vector<std::uint16_t>{wire::kCodeSimpleResponse, wire::kCodeOrderUpdate}));
    EXPECT_EQ(Body<wire::SimpleResponse>(frames[0])->wAnsweredCode, wire::kCodeOrderUpdate);

    // A cancel goes the other way round from a change: the event comes first and the answer ends
    // it. The 702 in the request comes back in the event as nSeqValue.
    c.Send(wire::CancelOrderRequest{orderId, user, 702, 12345}, 702);
    frames = c.Until(wire::kCodeSimpleResponse);
    ASSERT_EQ(Codes(frames), (std::vector<std::uint16_t>{wire::kCodeOrderCancel, wire::kCodeSimpleResponse}));
    EXPECT_EQ(Body<wire::OrderCancelMessage>(frames[0])->nSeqValue, 702u);

    // A position's stop levels: the position first, then the answer with its id.
    wire::OrderRequest<wire::kCodeOrderAdd> market = pending;
    market.order.type = wire::kOrderTypeMarket;
    market.order.price = 0;
    market.order.seq = 703;
    c.Send(market, 703);
    frames = c.Until(wire::kCodeSimpleResponse);
    ASSERT_EQ(frames.size(), 5u);
    wire::PositionChangeRequest levels;
    // The record is copied out of frames before frames is overwritten by the next Until, and its
    // posid is needed for the last check.
    levels.position = Body<wire::PositionAddMessage>(frames[1])->record;
    levels.position.stoploss = 2630.00;
    levels.position.takeprofit = 2670.00;
    levels.nSeq = 704;
    c.Send(levels, 704);
    frames = c.Until(wire::kCodeSimpleResponse);
    ASSERT_EQ(Codes(frames), (std::vector<std::uint16_t>{wire::kCodePositionUpdate, wire::kCodeSimpleResponse}));
    EXPECT_DOUBLE_EQ(Body<wire::PositionUpdateMessage>(frames[0])->record.stoploss, 2630.00);
    EXPECT_EQ(Body<wire::SimpleResponse>(frames[1])->nId, levels.position.posid);
}

// Uses no fixture because it needs two servers, one after the other, on the same data folder.
TEST(TradeServerRestartTest, PositionsAndOrdersSurviveAKillOnTheSamePorts) {
    DemoServer::Options options;
    // The test makes the folder itself and hands it to both servers, so it outlives the first one
    // and is removed at the end of the test.
    const std::filesystem::path data = MakeTempFolder("tessera-trade-restart");
    options.dataDir = data;
    std::filesystem::path portsFile;
    std::uint32_t pendingId = 0;
    int firstTradePort = 0;
    {
        // The inner block destroys the first server before the second is started on the same ports
        // and data.
        DemoServer first(options);
        std::string error;
        ASSERT_TRUE(first.Start(&error)) << error;
        ASSERT_TRUE(FreezeGold(first));
        Client c(first.Port("trade_demo"));
        c.Send(AccountLogin("31000001", "demo0001"), 1);
        const auto login = c.Until(wire::kCodeListVersion);
        ASSERT_FALSE(login.empty());
        const std::uint32_t user = Body<wire::LoginReplyMessage>(login[0])->record.user.m_nUserID;
        auto order = BuyGold(user, wire::kOrderTypeMarket, 1.0, 10);
        c.Send(order, 10);
        ASSERT_EQ(c.Until(wire::kCodeSimpleResponse).size(), 5u);
        // The same record becomes a limit order. Two frames, the answer and then the event, show
        // that it was placed as pending and not filled.
        order.order.type = wire::kOrderTypeLimit;
        order.order.price = 2640.00;
        order.order.seq = 11;
        c.Send(order, 11);
        const auto placed = c.Until(wire::kCodeOrderAdd);
        ASSERT_EQ(placed.size(), 2u);
        pendingId = Body<wire::OrderAddMessage>(placed[1])->record.id;
        firstTradePort = first.Port("trade_demo");
        // The first run's ports, as a restart script keeps them.
        portsFile = data.parent_path() / (data.filename().string() + "-ports.json");
        Json::Value ports(Json::objectValue);
        for (const auto& [name, port] : first.Ports())
            ports[name] = port;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the second server reads it.
        std::ofstream(portsFile) << ports.toStyledString();
        // A kill instead of Stop: whatever the second server finds must have been stored while the
        // first was still running.
        first.Kill();
    }
    ASSERT_TRUE(std::filesystem::exists(portsFile));
    DemoServer::Options again = options;
    again.start = "2026-03-02T08:30:00Z";
    again.extraArgs = {"--ports", portsFile.string()};
    DemoServer second(again);
    std::string error;
    ASSERT_TRUE(second.Start(&error)) << error;
    Client c(second.Port("trade_demo"));
    c.Send(AccountLogin("31000001", "demo0001"), 1);
    const auto login = c.Until(wire::kCodeListVersion);
    ASSERT_FALSE(login.empty());
    // The list requests need the account's m_nID here, not the m_nUserID that the order was placed
    // with.
    const std::uint32_t account = Body<wire::LoginReplyMessage>(login[0])->record.account.m_nID;
    c.Send(wire::ListRequest<wire::kCodePositionList>{0, account, 0}, 0);
    const auto positions = c.Until(wire::kCodePositionList);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(Body<wire::PositionListPage>(positions.back())->records.size(), 1u);
    c.Send(wire::ListRequest<wire::kCodeOrderList>{0, account, 0}, 0);
    const auto orders = c.Until(wire::kCodeOrderList);
    ASSERT_FALSE(orders.empty());
    ASSERT_EQ(Body<wire::OrderListPage>(orders.back())->records.size(), 1u);
    // The same id as before the kill, so the order was loaded again and not created anew.
    EXPECT_EQ(Body<wire::OrderListPage>(orders.back())->records[0].id, pendingId);
    EXPECT_EQ(second.Port("trade_demo"), firstTradePort);
    EXPECT_EQ(second.Stop(), 0);
    // The error code overloads do not throw, so a file that cannot be removed does not fail the
    // test.
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove(portsFile, ec);
}

TEST_F(TradeServerTest, TheMessageServerTakesOnlyALiveWebSessionOfTheLoginAndPushesItsMessages) {
    const std::string sid = "5f0c9a7e2b4d4c1e8a6b3d2f1e0c9b8a";
    // The session belongs to 31000001, and every case below is measured against that.
    AddWebSession(server, "31000001", sid);
    auto login = [&](Client& c, const std::string& session, const char* name, const char* env) {
        wire::MessageLoginRequest r;
        r.nWebLoginTime = 1772438400;
        r.strSessionId = session;
        r.strLoginName = name;
        r.strCompanyId = "1";
        r.strEnvironment = env;
        c.Send(r, 0);
        const auto answer = c.Until(wire::kCodeMessageLoginAnswer);
        // -1 stands for no answer at all, which keeps it apart from 0 for accepted and 1 for
        // refused.
        return answer.empty() ? -1 : Body<wire::MessageLoginAnswer>(answer.back())->cResult;
    };
    // Each row changes one part of the valid login, so a refusal can be traced to the session, the
    // name or the environment.
    const struct {
        std::string sid;
        const char* name;
        const char* env;
        int result;
    } cases[] = {
        {sid, "31000002", "demo", 1},                                // another login
        {"00000000000000000000000000000000", "31000001", "demo", 1}, // unknown session
        {sid, "31000001", "real", 1},                                // the other environment
        {sid, "8613800000001", "demo", 0},                           // the phone name of the same account
    };
    for (const auto& c : cases) {
        Client x(server.Port("message_demo"));
        EXPECT_EQ(login(x, c.sid, c.name, c.env), c.result) << c.name << " " << c.env;
    }
    Client c(server.Port("message_demo"));
    // The session id was already accepted once for the phone name, so this also shows that a login
    // does not use it up.
    ASSERT_EQ(login(c, sid, "31000001", "demo"), 0);
    c.Send(wire::KeepAliveRequest{}, 3);
    EXPECT_FALSE(c.Until(wire::kCodeKeepAliveAnswer).empty());
    Json::Value push;
    push["kind"] = 2;
    push["account"] = "31000001";
    push["title"] = "Margin call";
    push["description"] = "<b>Top up</b>";
    const Json::Value pushed = server.Hook("push", push);
    ASSERT_TRUE(pushed["ok"].asBool()) << pushed.toStyledString();
    // The clients of the loop are gone by now, so c is the one connection left to receive the
    // push.
    EXPECT_EQ(pushed["sent"].asInt(), 1);
    const auto frames = c.Until(wire::kCodeMessagePush);
    ASSERT_FALSE(frames.empty());
    const auto* message = Body<wire::MessagePush>(frames.back());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->nKind, 2u);
    Json::Value json;
    // The message carries its content as JSON text, which has to be parsed before single values
    // can be compared.
    ASSERT_TRUE(Json::Reader().parse(message->strJson, json));
    EXPECT_EQ(json["data"]["title"].asString(), "Margin call");
    // The id reported by the hook and the one in the message must match, so both mean the same
    // stored entry.
    EXPECT_EQ(json["data"]["dataid"].asInt64(), pushed["dataid"].asInt64());
    EXPECT_EQ(json["data"]["lang"].asString(), "zh_CN");
    // The time as the message service lists it (UTC), the form the terminal's notice cuts its date from.
    EXPECT_TRUE(std::regex_match(json["data"]["updatetime"].asString(),
                                 std::regex(R"(2026-03-0[2-9] \d\d:\d\d:\d\d)")))
        << json["data"]["updatetime"].asString();
}

TEST_F(TradeServerTest, TheAnswerLastHookMovesTheResponseOfTheNextRequestsBehindTheirEvents) {
    Json::Value bad;
    bad["count"] = -1;
    // A negative count must be refused and must leave the order of answers as it was.
    EXPECT_FALSE(server.Hook("answer_last", bad)["ok"].asBool());
    Json::Value one;
    one["count"] = 1;
    // Set before the login, yet it still applies to the pending order below, so the login does not
    // use up the count.
    ASSERT_TRUE(server.Hook("answer_last", one)["ok"].asBool());

    Client c(server.Port("trade_demo"));
    const std::uint32_t user = LogIn(c, "31000001", "demo0001");
    ASSERT_NE(user, 0u);
    const auto pending = WaitingBuyLimit(user, 710);
    c.Send(pending, 710);
    // With the hook active the answer comes last, so the wait is for the answer here and for the
    // event in the change below.
    auto frames = c.Until(wire::kCodeSimpleResponse);
    ASSERT_EQ(Codes(frames), (std::vector<std::uint16_t>{wire::kCodeOrderAdd, wire::kCodeSimpleResponse}));
    EXPECT_EQ(Body<wire::OrderAddMessage>(frames[0])->record.seq, 710u);

    // The count is used up: the change is answered first again, its event carrying the request's sequence.
    wire::OrderChangeRequest change;
    change.order = Body<wire::OrderAddMessage>(frames[0])->record;
    change.order.linkid = change.order.id;
    change.order.price = 2641.00;
    change.order.seq = 711;
    c.Send(change, 711);
    frames = c.Until(wire::kCodeOrderUpdate);
    ASSERT_EQ(Codes(frames), (std::vector<std::uint16_t>{wire::kCodeSimpleResponse, wire::kCodeOrderUpdate}));
    EXPECT_EQ(Body<wire::OrderUpdateMessage>(frames[1])->record.seq, 711u);
}
