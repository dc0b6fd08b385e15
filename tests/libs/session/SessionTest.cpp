#include <gtest/gtest.h>

#include "SessionPeer.h"
#include "session/Commands.h"

using namespace sessiontest;

namespace {

ZEP4_USERLOGIN AccountLogin(const char16_t* account, const char16_t* password) {
    ZEP4_USERLOGIN login;
    login.SetAccountLogin(account, password);
    return login;
}

// Connects the trade channel to the peer and logs account 5001 in: the n-th connection and login of the rig.
testing::AssertionResult LogIn5001(SessionRig& rig, const Peer& peer, std::size_t n = 1) {
    rig.Connect(0, peer.Port());
    if (!rig.events.Wait("connect 0", n))
        return testing::AssertionFailure() << "no connection " << n;
    rig.session->Login2(AccountLogin(u"5001", u"pw"));
    if (!rig.events.Wait("userinfo 0 5001", n))
        return testing::AssertionFailure() << "no login " << n;
    return testing::AssertionSuccess();
}

ZEP4_DATA_ORDER MarketOrder(std::uint32_t seq) {
    ZEP4_DATA_ORDER order;
    CCommTools::ZeroStruct(&order);
    order.type = wire::kOrderTypeMarket;
    order.dir = 1;
    order.symbol = u"XAUUSD";
    order.volume = 1;
    order.price = 2345.5;
    order.seq = seq;
    return order;
}

void AnswerOrder(Peer& peer, std::uint16_t answered, std::uint32_t seq, std::uint32_t id) {
    wire::SimpleResponse answer;
    answer.wAnsweredCode = answered;
    answer.nId = id;
    answer.nMessageId = seq;
    peer.Send(answer, seq);
}

} // namespace

// Connect and log in: slot 1, then the login reply on slot 8 before the 0x1309 of the same login is queued; each
// queued command is pushed into the store before slot 7; the server time also reaches the store's clock. The
// hello carries the session's instance id and the login travels under the code of its kind.
TEST(Session, LoginReplyComesBeforeItsLoginInfo) {
    Peer peer;
    peer.SetScript([](Peer& p, wire::Frame& frame) {
        if (frame.wCode == wire::kCodeAccountLogin || frame.wCode == wire::kCodePhoneLogin)
            AnswerLogin(p, 5001);
    });
    SessionRig rig;
    rig.Connect(0, peer.Port());
    ASSERT_TRUE(rig.events.Wait("connect 0"));
    rig.session->Login2(AccountLogin(u"5001", u"pass-5001"));
    ASSERT_TRUE(rig.events.Wait("cmd 0x100D"));
    ASSERT_TRUE(rig.events.Wait("queued", 2));

    const auto events = rig.events.All();
    const std::vector<std::string> expected = {"connect 0",       "userinfo 0 5001", "cmd 0x1309", "queued",
                                               "time 1765000000", "cmd 0x100D",      "queued"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(rig.handler.LastUserName(), CStringToAnsi(u"张三"));

    const auto frames = peer.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].code, wire::kCodeAccountLogin);
    EXPECT_EQ(frames[0].instance, rig.session->GetInstanceId());
    EXPECT_NE(rig.session->GetInstanceId(), 0u);
    const auto& login = std::get<wire::AccountLoginRequest>(frames[0].body).login;
    EXPECT_EQ(login.LoginName, "5001");
    EXPECT_EQ(login.LoginType, wire::kLoginTypeAccount);

    // A phone login travels as 0x1314 with "86" before the number.
    ZEP4_USERLOGIN phone;
    phone.SetPhoneLogin(u"13800000000", u"pw");
    rig.session->Login2(phone);
    ASSERT_TRUE(peer.WaitCode(wire::kCodePhoneLogin));
    EXPECT_EQ(std::get<wire::PhoneLoginRequest>(peer.Frames().back().body).login.LoginName, "8613800000000");
}

// Requests travel under their codes with their arguments; keep-alives are answered through slot 6 on each
// channel; the message channel's login answer is slot 5 and a push is slot 9 with its JSON text.
TEST(Session, RequestsAndTheMessageChannel) {
    Peer trade, message;
    trade.SetScript([](Peer& p, wire::Frame& frame) {
        if (frame.wCode == wire::kCodeKeepAliveRequest)
            p.Send(wire::KeepAliveAnswer{});
    });
    message.SetScript([](Peer& p, wire::Frame& frame) {
        if (frame.wCode == wire::kCodeMessageLogin) {
            p.Send(wire::MessageLoginAnswer{0});
            p.Send(wire::MessagePush{1, R"({"data":{"dataid":7}})"});
        } else if (frame.wCode == wire::kCodeKeepAliveRequest) {
            p.Send(wire::KeepAliveAnswer{});
        }
    });
    SessionRig rig;
    rig.Connect(0, trade.Port());
    rig.Connect(1, message.Port());
    ASSERT_TRUE(rig.events.Wait("connect 0"));
    ASSERT_TRUE(rig.events.Wait("connect 1"));

    rig.session->GetOrderList(0, 5001, 0);
    rig.session->GetPositionList(0, 5001, 50);
    rig.session->GetDealTodayList(5001, 100);
    rig.session->GetGroupSymbolList(0, 7, 0);
    rig.session->GetGroupTradeTimeList(0, 7, 50);
    rig.session->GetMarginLevelList(0, 7, 0);
    rig.session->GetMarginLevelBatchUpdateList(0, 33, 0);
    rig.session->GetServerTime(0);
    rig.session->KeepLive(6001, 0);
    rig.session->LoginMsgSvr(1, 1765000000, "sid-1", "5001", "1", "demo");
    rig.session->Keepalive(1);
    ASSERT_TRUE(trade.WaitFrames(9));
    ASSERT_TRUE(rig.events.Wait("keepalive 0"));
    ASSERT_TRUE(rig.events.Wait("msglogin 1 0"));
    ASSERT_TRUE(rig.events.Wait(R"(push 1 {"data":{"dataid":7}})"));
    ASSERT_TRUE(rig.events.Wait("keepalive 1"));

    const auto frames = trade.Frames();
    const struct {
        std::uint16_t code;
        std::uint32_t owner, offset;
    } lists[] = {{wire::kCodeOrderList, 5001, 0},        {wire::kCodePositionList, 5001, 50},
                 {wire::kCodeDealTodayList, 5001, 100},  {wire::kCodeGroupSymbolList, 7, 0},
                 {wire::kCodeGroupTradeTimeList, 7, 50}, {wire::kCodeMarginLevelList, 7, 0},
                 {wire::kCodeMarginLevelBatch, 33, 0}};
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(frames[i].code, lists[i].code);
        std::uint32_t owner = 0, offset = 0;
        std::visit(
            [&](const auto& m) {
                if constexpr (requires {
                                  m.nOwnerId;
                                  m.nOffset;
                              }) {
                    owner = m.nOwnerId;
                    offset = m.nOffset;
                } else if constexpr (requires {
                                         m.nAccountId;
                                         m.nOffset;
                                     }) {
                    owner = m.nAccountId;
                    offset = m.nOffset;
                }
            },
            frames[i].body);
        EXPECT_EQ(owner, lists[i].owner);
        EXPECT_EQ(offset, lists[i].offset);
    }
    EXPECT_EQ(frames[7].code, wire::kCodeTradeServerTime);
    EXPECT_EQ(std::get<wire::KeepAliveRequest>(frames[8].body).nUserId, 6001u);
    const auto login = std::get<wire::MessageLoginRequest>(message.Frames()[0].body);
    EXPECT_EQ(login.strSessionId, "sid-1");
    EXPECT_EQ(login.strEnvironment, "demo");
    EXPECT_EQ(login.nWebLoginTime, 1765000000);
}

// Each order request keeps its client sequence in the frame and the record; the simple response settles it. After
// the trade channel is lost and the same account logs in again on the same object, the unanswered ones go out
// again, with their sequences, before the next request the terminal sends; the server sees the same instance id.
TEST(Session, UnansweredOrdersAreSentAgainAfterTheSameAccountLogsInAgain) {
    Peer peer;
    peer.SetScript([](Peer& p, wire::Frame& frame) {
        if (frame.wCode == wire::kCodeAccountLogin)
            AnswerLogin(p, 5001);
        else if (frame.wCode == wire::kCodeOrderAdd && frame.nSeq == 300)
            AnswerOrder(p, wire::kCodeOrderAdd, 300, 9001); // only the first order is answered
    });
    SessionRig rig;
    ASSERT_TRUE(LogIn5001(rig, peer));

    rig.session->PendOrder(0, MarketOrder(300));
    rig.session->PendOrder(0, MarketOrder(301));
    ZEP4_DATA_ORDER close = MarketOrder(302);
    close.type = wire::kOrderTypeClose;
    close.pos = 77;
    rig.session->PendOrder(0, close);
    _st_Data2_Pos position;
    position.posid = 77;
    position.stoploss = 2300;
    rig.session->UpdatePosition(position, 303);
    rig.session->CancelOrder(55, 6001, 304, 9);
    ASSERT_TRUE(rig.events.Wait("cmd 0x4001"));
    ASSERT_TRUE(peer.WaitCode(wire::kCodeOrderCancel));
    const std::size_t firstRound = peer.Frames().size();

    peer.DropAll();
    ASSERT_TRUE(rig.events.Wait("lost 0"));
    ASSERT_TRUE(LogIn5001(rig, peer, 2));
    rig.session->GetOrderList(0, 5001, 0); // what the terminal asks after the login reply
    ASSERT_TRUE(peer.WaitCode(wire::kCodeOrderList));

    const auto frames = peer.Frames();
    std::vector<std::pair<std::uint16_t, std::uint32_t>> again;
    for (std::size_t i = firstRound; i < frames.size(); ++i) {
        again.emplace_back(frames[i].code, frames[i].seq);
        EXPECT_EQ(frames[i].instance, rig.session->GetInstanceId());
    }
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> expected = {
        {wire::kCodeAccountLogin, 0u},     {wire::kCodeOrderAdd, 301u},    {wire::kCodeOrderClose, 302u},
        {wire::kCodePositionUpdate, 303u}, {wire::kCodeOrderCancel, 304u}, {wire::kCodeOrderList, 0u}};
    EXPECT_EQ(again, expected);
    const auto& resent = std::get<wire::OrderRequest<wire::kCodeOrderAdd>>(frames[firstRound + 1].body);
    EXPECT_EQ(resent.order.seq, 301u);
    EXPECT_EQ(resent.order.symbol, "XAUUSD");
    EXPECT_EQ(std::get<wire::CancelOrderRequest>(frames[firstRound + 4].body).nOrderId, 55u);
}

// Orders handed over together (PendOrders) go out in their order, each under its own code and sequence, and are
// kept as PendOrder keeps them: the unanswered ones go out again after the same account logs in again.
TEST(Session, OrdersHandedOverTogetherGoOutInTheirOrderAndAreKeptUntilAnswered) {
    Peer peer;
    peer.SetScript([](Peer& p, wire::Frame& frame) {
        if (frame.wCode == wire::kCodeAccountLogin)
            AnswerLogin(p, 5001);
        else if (frame.wCode == wire::kCodeOrderAdd && frame.nSeq == 500)
            AnswerOrder(p, wire::kCodeOrderAdd, 500, 9001); // only the first order is answered
    });
    SessionRig rig;
    ASSERT_TRUE(LogIn5001(rig, peer));

    ZEP4_DATA_ORDER close = MarketOrder(501);
    close.type = wire::kOrderTypeClose;
    close.pos = 77;
    rig.session->PendOrders(0, {MarketOrder(500), close, MarketOrder(502)});
    ASSERT_TRUE(rig.events.Wait("cmd 0x4001"));
    ASSERT_TRUE(peer.WaitCode(wire::kCodeOrderAdd, 2));
    const auto sent = [&](std::size_t from) {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
        const auto frames = peer.Frames();
        for (std::size_t i = from; i < frames.size(); ++i)
            out.emplace_back(frames[i].code, frames[i].seq);
        return out;
    };
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> first = {{wire::kCodeAccountLogin, 0u},
                                                                        {wire::kCodeOrderAdd, 500u},
                                                                        {wire::kCodeOrderClose, 501u},
                                                                        {wire::kCodeOrderAdd, 502u}};
    EXPECT_EQ(sent(0), first);
    const auto frames = peer.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(std::get<wire::OrderRequest<wire::kCodeOrderClose>>(frames[2].body).order.pos, 77u);

    peer.DropAll();
    ASSERT_TRUE(rig.events.Wait("lost 0"));
    ASSERT_TRUE(LogIn5001(rig, peer, 2));
    rig.session->GetOrderList(0, 5001, 0);
    ASSERT_TRUE(peer.WaitCode(wire::kCodeOrderList));
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> again = {{wire::kCodeAccountLogin, 0u},
                                                                        {wire::kCodeOrderClose, 501u},
                                                                        {wire::kCodeOrderAdd, 502u},
                                                                        {wire::kCodeOrderList, 0u}};
    EXPECT_EQ(sent(first.size()), again);
}

// Another account's login, or LogOut2, drops the unanswered orders with a log line instead of sending them.
TEST(Session, UnansweredOrdersAreDroppedForAnotherAccountAndAtLogout) {
    for (const bool logout : {false, true}) {
        SCOPED_TRACE(logout ? "logout" : "another account");
        LogCapture log;
        Peer peer;
        std::atomic<std::uint32_t> account{5001};
        peer.SetScript([&](Peer& p, wire::Frame& frame) {
            if (frame.wCode == wire::kCodeAccountLogin)
                AnswerLogin(p, account);
        });
        SessionRig rig;
        ASSERT_TRUE(LogIn5001(rig, peer));
        rig.session->PendOrder(0, MarketOrder(400));
        ASSERT_TRUE(peer.WaitCode(wire::kCodeOrderAdd));
        if (logout) {
            rig.session->LogOut2(5001, 1);
            ASSERT_TRUE(peer.WaitCode(wire::kCodeLogout2));
        } else {
            account = 5002;
        }
        rig.session->Login2(AccountLogin(logout ? u"5001" : u"5002", u"pw"));
        ASSERT_TRUE(rig.events.Wait("userinfo 0 " + std::to_string(account.load())));
        rig.session->GetOrderList(0, account, 0);
        ASSERT_TRUE(peer.WaitCode(wire::kCodeOrderList));
        EXPECT_EQ(peer.Frames().size(), logout ? 5u : 4u); // login, order, [logout], login, list: no second order
        EXPECT_TRUE(log.Contains("1 unanswered order requests dropped"));
    }
}

// A malformed frame drops the channel: slot 3 and a log line; the other channel goes on.
TEST(Session, MalformedFrameDropsTheChannel) {
    LogCapture log;
    Peer trade, message;
    SessionRig rig;
    rig.Connect(0, trade.Port());
    rig.Connect(1, message.Port());
    ASSERT_TRUE(rig.events.Wait("connect 0"));
    ASSERT_TRUE(rig.events.Wait("connect 1"));
    rig.session->GetServerTime(0); // lets the peer's connection see our hello first
    ASSERT_TRUE(trade.WaitCode(wire::kCodeTradeServerTime));
    std::vector<std::uint8_t> bad = wire::EncodeFrame(wire::SimpleResponse{}, 0);
    bad.resize(bad.size() - 2); // the message id runs past the frame
    const auto length = static_cast<std::uint32_t>(bad.size() - 4);
    std::memcpy(bad.data(), &length, 4);
    trade.SendRaw(bad);
    ASSERT_TRUE(rig.events.Wait("lost 0"));
    EXPECT_TRUE(log.Contains("malformed frame"));
    EXPECT_EQ(rig.events.Count("lost 1"), 0u);
    rig.session->Keepalive(1);
    ASSERT_TRUE(message.WaitCode(wire::kCodeKeepAliveRequest));
}

// After Disconnect(channel) returns, no slot of that channel comes, although its server keeps sending; Close
// joins the thread and no slot at all comes after it.
TEST(Session, NoSlotAfterDisconnectOrClose) {
    Peer trade, message;
    SessionRig rig;
    rig.Connect(0, trade.Port());
    rig.Connect(1, message.Port());
    ASSERT_TRUE(rig.events.Wait("connect 0"));
    ASSERT_TRUE(rig.events.Wait("connect 1"));
    rig.session->Keepalive(0);
    rig.session->Keepalive(1);
    ASSERT_TRUE(trade.WaitCode(wire::kCodeKeepAliveRequest));
    ASSERT_TRUE(message.WaitCode(wire::kCodeKeepAliveRequest));

    std::atomic<bool> stop{false};
    std::thread flood([&] {
        while (!stop) {
            trade.Send(wire::KeepAliveAnswer{});
            message.Send(wire::KeepAliveAnswer{});
            std::this_thread::sleep_for(1ms);
        }
    });
    ASSERT_TRUE(rig.events.Wait("keepalive 0", 5));
    rig.session->Disconnect(0);
    const std::size_t afterDisconnect = rig.events.Count("keepalive 0");
    ASSERT_TRUE(rig.events.Wait("keepalive 1", rig.events.Count("keepalive 1") + 5));
    EXPECT_EQ(rig.events.Count("keepalive 0"), afterDisconnect);
    EXPECT_EQ(rig.events.Count("lost 0"), 0u);

    rig.session->Close();
    const std::size_t afterClose = rig.events.All().size();
    std::this_thread::sleep_for(50ms);
    stop = true;
    flood.join();
    EXPECT_EQ(rig.events.All().size(), afterClose);
}

// A refused connect is slot 2; an unknown proxy type connects directly with a log line.
TEST(Session, ConnectFailuresAndUnknownProxyTypes) {
    LogCapture log;
    std::uint16_t closedPort = 0;
    {
        Peer gone;
        closedPort = gone.Port();
    }
    Peer peer;
    SessionRig rig;
    rig.Connect(0, closedPort);
    ASSERT_TRUE(rig.events.Wait("fail 0"));
    rig.session->Connect(1, u"127.0.0.1", peer.Port(), 7, u"127.0.0.1", 1, u"", u"");
    ASSERT_TRUE(rig.events.Wait("connect 1"));
    EXPECT_TRUE(log.Contains("proxy type 7 unknown, connecting directly"));
}

// Accessors hand out the terminal's records; a narrow text that does not fit its field fails the accessor (false,
// record untouched) instead of handing out a cut record.
TEST(SessionCommands, AccessorsRefuseRecordsThatDoNotFit) {
    wire::Frame frame;
    frame.wCode = wire::kCodeLoginInfo;
    frame.nSeq = 0;
    wire::LoginInfoMessage info;
    info.record.AccID = 5001;
    info.record.comment = "ok";
    info.record.phone = "13800000000";
    frame.body = info;
    auto command = zep4::MakeCommand(std::move(frame));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->GetCode(), wire::kCodeLoginInfo);
    ZEP4_USERLOGININFO record;
    ASSERT_TRUE(static_cast<zep4::CUserLoginInfoAckCmd&>(*command).GetInfo(record));
    EXPECT_EQ(record.AccID, 5001u);
    EXPECT_EQ(record.phone.Get(), "13800000000");

    info.record.phone = "一二三四五六七八九十一"; // 11 characters, 22 bytes in code page 936: the field holds 20
    frame.wCode = wire::kCodeLoginInfo;
    frame.body = info;
    command = zep4::MakeCommand(std::move(frame));
    ZEP4_USERLOGININFO untouched;
    untouched.AccID = 42;
    LogCapture log;
    EXPECT_FALSE(static_cast<zep4::CUserLoginInfoAckCmd&>(*command).GetInfo(untouched));
    EXPECT_EQ(untouched.AccID, 42u);
    EXPECT_TRUE(log.Contains("command 0x1309"));

    // Named getters in place of the raw offsets.
    frame.wCode = wire::kCodeOrderCancel;
    frame.nSeq = 304;
    wire::OrderCancelMessage cancel{5001, 55, 0, 304, {}};
    cancel.order.id = 55;
    cancel.order.symbol = "XAGUSD";
    frame.body = cancel;
    command = zep4::MakeCommand(std::move(frame));
    const auto& c = static_cast<zep4::COrderCancelAckCmd&>(*command);
    EXPECT_EQ(c.GetPacketSeq(), 304u);
    EXPECT_EQ(c.GetRecordId(), 5001u);
    EXPECT_EQ(c.GetOrderId(), 55u);
    EXPECT_EQ(c.GetSeqValue(), 304u);
    ZEP4_DATA_ORDER order;
    ASSERT_TRUE(c.GetOrderInfo(order));
    EXPECT_EQ(order.symbol, CString(u"XAGUSD"));

    // Codes the terminal does not dispatch make no command.
    frame.wCode = wire::kCodeMessagePush;
    frame.body = wire::MessagePush{};
    EXPECT_FALSE(zep4::MakeCommand(std::move(frame)));
}
