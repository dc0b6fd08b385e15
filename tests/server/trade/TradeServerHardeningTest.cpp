// The trade and message servers against hostile clients on loopback: a login flood while another account trades,
// password guessing, connection and frame caps, a descriptor shortage, and requests of sequence 0.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ListeningSockets.h"
#include "PasswordChecks.h"
#include "ServerLog.h"
#include "TradeClient.h"
#include "support/LoopbackSocket.h"
#include "support/ProcessMemory.h"
#include "support/Sanitizers.h"

namespace {

using namespace trade_test;
using Ms = std::chrono::milliseconds;

class TradeServerHardeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ASSERT_TRUE(FreezeGold(server));
    }
    DemoServer server;
};

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    (void)!write(fd, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> SessionHello() {
    wire::HelloMessage hello;
    hello.cSide = wire::kSideSession;
    hello.cEnvironment = 1;
    return wire::EncodeFrame(hello, 0);
}

// True when the server answered fd's hello within timeout.
bool Answered(int fd, Ms timeout) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return poll(&p, 1, static_cast<int>(timeout.count())) > 0 && recv(fd, &c, 1, MSG_PEEK) > 0;
}

std::string ServerLogText(const std::filesystem::path& dataDir) {
    std::string all;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dataDir / "log", ec)) {
        std::ifstream in(e.path());
        std::ostringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    return all;
}

std::uint32_t ResultOf(Client& c) {
    const auto frames = c.Until(wire::kCodeSimpleResponse);
    const auto* r = frames.empty() ? nullptr : Body<wire::SimpleResponse>(frames.back());
    return r ? r->nResult : 0xFFFFFFFFu;
}

} // namespace

// Wrong-password logins of 40 accounts at once, five on a connection of each, every one of them checked (a name of
// no one, or an account past its budget, would be answered without a check), while a logged-in account asks the
// server's time and trades: its answers stay prompt. With the checks on the trade engine's strand, the 200 checks
// (tens of milliseconds each) held its answers for seconds.
TEST_F(TradeServerHardeningTest, ALoginFloodDelaysOnlyLogins) {
    constexpr int kAccounts = 40, kLoginsEach = 5;
    auto account = [](const std::string& number, const std::string& password) {
        Json::Value a(Json::objectValue);
        a["number"] = number;
        a["env"] = "demo";
        a["password"] = password;
        a["group"] = 1;
        a["user_name"] = "Flood " + number;
        a["phone"] = "";
        a["balance"] = 10000;
        return a;
    };
    Json::Value body(Json::objectValue);
    body["fixture"]["accounts"].append(account("31000001", "demo0001"));
    for (int i = 0; i < kAccounts; ++i)
        body["fixture"]["accounts"].append(account(std::to_string(33000001 + i), "right-" + std::to_string(i)));
    body["fixture"]["customers"] = Json::Value(Json::arrayValue);
    ASSERT_TRUE(server.Hook("reset", body)["ok"].asBool());
    ASSERT_TRUE(FreezeGold(server));
    const auto hashed = [&] {
        return server.Hook("password_checks", Json::Value(Json::objectValue))["hashed"].asUInt64();
    };
    const std::uint64_t hashedBefore = hashed();

    Client trader(server.Port("trade_demo"), 1, 7);
    const std::uint32_t user = LogIn(trader, "31000001", "demo0001");
    ASSERT_NE(user, 0u);

    std::atomic<bool> done{false};
    std::atomic<int> checkedWrong{0};
    std::thread flood([&] {
        std::vector<std::unique_ptr<Client>> conns;
        for (int i = 0; i < kAccounts; ++i)
            conns.push_back(std::make_unique<Client>(server.Port("trade_demo"), 1, 1000 + i));
        // Rounds of one wrong login on every connection at once: each account has one attempt in flight, so each is
        // checked (an attempt sent while its account's check runs would wait for that check, however slow the
        // machine). However slow the machine, the flood's answers are awaited for three minutes in all.
        const auto floodEnd = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        for (int k = 0; k < kLoginsEach; ++k) {
            for (int i = 0; i < kAccounts; ++i)
                conns[i]->Send(AccountLogin(std::to_string(33000001 + i).c_str(), "wrong-password"), k + 1);
            for (auto& c : conns) {
                const auto left = std::chrono::duration_cast<Ms>(floodEnd - std::chrono::steady_clock::now());
                if (left <= Ms(0))
                    break;
                const auto frames = c->Until(wire::kCodeSimpleResponse, std::min<Ms>(left, std::chrono::seconds(30)));
                const auto* r = frames.empty() ? nullptr : Body<wire::SimpleResponse>(frames.back());
                checkedWrong += r && r->nResult == 1u ? 1 : 0;
            }
        }
        done = true;
    });

    Ms worst{0};
    int trips = 0, seq = 100, orders = 0;
    // Orders stay well below the account's 100 positions, however many trips a slow machine makes.
    constexpr int kMaxOrders = 50;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        const auto sent = std::chrono::steady_clock::now();
        if (trips % 10 == 9 && orders < kMaxOrders) {
            ++orders;
            ++seq;
            trader.Send(BuyGold(user, wire::kOrderTypeMarket, 0.01, seq), seq);
            EXPECT_EQ(ResultOf(trader), 0u);
        } else {
            trader.Send(wire::ServerTimeRequest{}, ++seq);
            EXPECT_FALSE(trader.Until(wire::kCodeTradeServerTime, std::chrono::seconds(20)).empty());
        }
        worst = std::max(worst, std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - sent));
        ++trips;
        std::this_thread::sleep_for(Ms(20));
    }
    flood.join();
    // Every login of the flood was checked and answered as a wrong password.
    EXPECT_EQ(checkedWrong.load(), kAccounts * kLoginsEach);
    EXPECT_GE(hashed() - hashedBefore, static_cast<std::uint64_t>(kAccounts * kLoginsEach));
    EXPECT_GT(trips, 10);
    EXPECT_LT(worst, Ms(1000)) << "the slowest of " << trips << " answers during the flood";
    RecordProperty("worst_answer_during_flood_ms", static_cast<int>(worst.count()));
    RecordProperty("answers_during_flood", trips);
}

// Failed logins per account: five are answered as wrong, then every attempt waits a growing delay (code 36, even
// with the right password, and unchecked); a name of no account is answered exactly alike, and costs alike: each
// wrong login one check, a hash for the account and a stand-in wait for the name of no one, the refused login none.
// A connection is closed after five failures. After the wait the right password gets in.
TEST_F(TradeServerHardeningTest, PasswordGuessesAreLimitedAlikeForKnownAndUnknownAccounts) {
    const auto checks = [&] {
        const Json::Value r = server.Hook("password_checks");
        return std::make_pair(r["hashed"].asUInt64(), r["stood_in"].asUInt64());
    };
    for (const auto& [name, known] : {std::make_pair("31000002", true), std::make_pair("39999999", false)}) {
        SCOPED_TRACE(name);
        const auto [hashedBefore, stoodInBefore] = checks();
        Client first(server.Port("trade_demo"));
        for (std::uint32_t i = 1; i <= 5; ++i) {
            first.Send(AccountLogin(name, "guess"), i);
            EXPECT_EQ(ResultOf(first), 1u);
        }
        EXPECT_TRUE(first.WaitClosed());
        Client second(server.Port("trade_demo"));
        second.Send(AccountLogin(name, "guess"), 6);
        EXPECT_EQ(ResultOf(second), 1u);
        second.Send(AccountLogin(name, "demo0002"), 7);
        EXPECT_EQ(ResultOf(second), 36u);
        const auto [hashed, stoodIn] = checks();
        EXPECT_EQ(hashed - hashedBefore, known ? 6u : 0u);
        EXPECT_EQ(stoodIn - stoodInBefore, known ? 0u : 6u);
    }
    Json::Value later(Json::objectValue);
    later["advance_ms"] = 2000;
    ASSERT_TRUE(server.Hook("clock", later)["ok"].asBool());
    Client again(server.Port("trade_demo"));
    EXPECT_NE(LogIn(again, "31000002", "demo0002"), 0u);
}

// 50 wrong logins sent at once on one connection, before any answer: no more of them are checked (answered 1) than
// the connection's five failures, fewer than the name's budget; the rest are refused unchecked (36), and the
// connection closes. Before, the logins queued behind the fifth failure were still checked: six of 50.
TEST_F(TradeServerHardeningTest, PipelinedLoginsGetNoMoreChecksThanTheConnectionsFailures) {
    for (const char* name : {"31000003", "39999998"}) {
        SCOPED_TRACE(name);
        Client c(server.Port("trade_demo"));
        for (std::uint32_t i = 1; i <= 50; ++i)
            c.Send(AccountLogin(name, ("guess-" + std::to_string(i)).c_str()), i);
        int checked = 0, refused = 0, other = 0;
        for (;;) {
            const auto frames = c.Until(wire::kCodeSimpleResponse, std::chrono::seconds(3));
            if (frames.empty())
                break;
            const auto* r = Body<wire::SimpleResponse>(frames.back());
            const std::uint32_t result = r ? r->nResult : 0xFFFFFFFFu;
            (result == 1u ? checked : result == 36u ? refused : other) += 1;
        }
        EXPECT_TRUE(c.WaitClosed());
        EXPECT_LE(checked, 5);
        EXPECT_EQ(other, 0);
        RecordProperty(std::string("checked_of_50_") + name, checked);
        RecordProperty(std::string("refused_of_50_") + name, refused);
    }
}

// 250 connections on each of the trade and message ports that say hello and never log in (on loopback every one
// comes from 127.0.0.1) refuse no owner: on the trade port the owner logs in three times while they are held, on
// the message port a newcomer is answered; each of them is closed by the login deadline (10 s) or to make room for
// a newcomer.
// Before, they took the 200 places of the address, and the owner's connection was refused every time.
TEST_F(TradeServerHardeningTest, ConnectionsThatNeverLogInShutNoOwnerOut) {
    for (const char* portName : {"trade_demo", "message_demo"}) {
        SCOPED_TRACE(portName);
        const int port = server.Port(portName);
        std::vector<int> held;
        for (int i = 0; i < 250; ++i) {
            const int fd = ConnectLoopback(port);
            ASSERT_GE(fd, 0);
            WriteAll(fd, SessionHello());
            held.push_back(fd);
        }
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            Client owner(port);
            if (std::string(portName) == "trade_demo") {
                EXPECT_NE(LogIn(owner, "31000001", "demo0001"), 0u) << "login " << i;
            } else {
                owner.Send(wire::KeepAliveRequest{}, 1);
                EXPECT_EQ(owner.Until(wire::kCodeKeepAliveAnswer).size(), 1u) << "newcomer " << i;
            }
        }
        int closed = 0;
        for (int fd : held) {
            const auto left = std::chrono::seconds(20) - (std::chrono::steady_clock::now() - started);
            closed += ClosedByPeer(fd, std::max(Ms(0), std::chrono::duration_cast<Ms>(left))) ? 1 : 0;
            close(fd);
        }
        EXPECT_EQ(closed, 250);
    }
}

// A frame announcing more than the request cap closes its connection before its bytes arrive, so 150 connections
// holding half-sent frames cost the server little memory.
TEST_F(TradeServerHardeningTest, FramesAreCapped) {
    const int port = server.Port("trade_demo");
    std::vector<int> held;

    // Announcing a frame of 4 MiB: closed at once.
    std::vector<std::uint8_t> big = SessionHello();
    const std::uint32_t length = 4u * 1024 * 1024 - 4;
    const std::uint8_t header[10] = {static_cast<std::uint8_t>(length),
                                     static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length >> 16),
                                     static_cast<std::uint8_t>(length >> 24),
                                     0x07,
                                     0x13,
                                     1,
                                     0,
                                     0,
                                     0};
    big.insert(big.end(), header, header + sizeof header);
    big.resize(big.size() + 32 * 1024, 'x');
    // 150 connections each with 60 KiB of a frame that is never finished (within the cap).
    std::vector<std::uint8_t> half = SessionHello();
    const std::uint32_t within = 63 * 1024;
    const std::uint8_t withinHeader[10] = {static_cast<std::uint8_t>(within),
                                           static_cast<std::uint8_t>(within >> 8),
                                           static_cast<std::uint8_t>(within >> 16),
                                           0,
                                           0x07,
                                           0x13,
                                           1,
                                           0,
                                           0,
                                           0};
    half.insert(half.end(), withinHeader, withinHeader + sizeof withinHeader);
    half.resize(half.size() + 60 * 1024, 'x');

    std::this_thread::sleep_for(Ms(500)); // the closed connections leave the caps
    const long before = ProcessMemoryKb(server.Pid(), "VmRSS");
    int closedAtOnce = 0;
    for (int i = 0; i < 150; ++i) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        WriteAll(fd, big);
        closedAtOnce += ClosedByPeer(fd, Ms(3000)) ? 1 : 0;
        close(fd);
    }
    EXPECT_EQ(closedAtOnce, 150);
    for (int i = 0; i < 150; ++i) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        WriteAll(fd, half);
        held.push_back(fd);
    }
    std::this_thread::sleep_for(Ms(1000));
    const long after = ProcessMemoryKb(server.Pid(), "VmRSS");
    RecordProperty("rss_growth_kb_150_half_frames", static_cast<int>(after - before));
    // Under a sanitizer the server's shadow memory and kept freed blocks grow its resident memory by more than what
    // the server itself holds: the growth is recorded, not bounded.
    if (!kAddressSanitizer && !kThreadSanitizer) {
        EXPECT_LT(after - before, 64 * 1024) << "KiB more resident memory with 150 half-sent frames";
    }
    // A trader is still served meanwhile.
    Client trader(port);
    EXPECT_NE(LogIn(trader, "31000001", "demo0001"), 0u);
    for (int fd : held)
        close(fd);
}

// With the descriptor limit lowered under the server, accepts fail ("too many open files"); once descriptors are
// free again both the trade and the message ports accept again, and the failure was logged.
TEST_F(TradeServerHardeningTest, AcceptResumesAfterADescriptorShortage) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "under AddressSanitizer and UndefinedBehaviorSanitizer the server's sanitizer runtime needs "
                        "descriptors of its own (its check of a vtable pointer opens a pipe to probe the memory), so "
                        "without a free one it reports a false invalid vptr and ends the server";
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    rlimit old{};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &old), 0);
    std::error_code ec;
    const auto open = std::distance(std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec),
                                    std::filesystem::directory_iterator());
    const rlimit low{static_cast<rlim_t>(open + 2), old.rlim_max};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &low, nullptr), 0);
    std::vector<int> held;
    for (int i = 0; i < 8; ++i)
        for (const char* name : {"trade_demo", "message_demo"}) {
            const int fd = ConnectLoopback(server.Port(name));
            ASSERT_GE(fd, 0);
            WriteAll(fd, SessionHello());
            held.push_back(fd);
        }
    int unanswered = 0;
    for (int fd : held)
        unanswered += Answered(fd, Ms(300)) ? 0 : 1;
    EXPECT_GT(unanswered, 0) << "the lowered limit left every connection accepted";
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &old, nullptr), 0);
    for (int fd : held)
        close(fd);

    for (const char* name : {"trade_demo", "message_demo"}) {
        SCOPED_TRACE(name);
        const int fd = ConnectLoopback(server.Port(name));
        ASSERT_GE(fd, 0);
        WriteAll(fd, SessionHello());
        EXPECT_TRUE(Answered(fd, Ms(5000)));
        close(fd);
    }
    Client trader(server.Port("trade_demo"));
    EXPECT_NE(LogIn(trader, "31000001", "demo0001"), 0u);
    EXPECT_NE(ServerLogText(server.DataDir()).find("trying again in"), std::string::npos);
}

// Sequence 0 names no request: two orders of sequence 0 are two orders, each carried out (before, the second was
// answered with the first one's id and never carried out).
TEST_F(TradeServerHardeningTest, OrdersOfSequenceZeroAreEachCarriedOut) {
    Client c(server.Port("trade_demo"));
    const wire::LoginReply login = LogInReply(c, "31000001", "demo0001");
    const std::uint32_t user = login.user.m_nUserID;
    ASSERT_NE(user, 0u);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 2; ++i) {
        c.Send(BuyGold(user, wire::kOrderTypeMarket, 0.1, 0), 0);
        const auto frames = c.Until(wire::kCodeSimpleResponse);
        ASSERT_FALSE(frames.empty());
        const auto* r = Body<wire::SimpleResponse>(frames.back());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->nResult, 0u);
        ids.push_back(r->nId);
    }
    EXPECT_NE(ids[0], ids[1]);
    Json::Value q(Json::objectValue);
    q["account_id"] = login.id;
    const Json::Value state = server.Hook("account_state", q);
    ASSERT_TRUE(state["ok"].asBool()) << state;
    int gold = 0;
    for (const Json::Value& p : state["positions"])
        gold += p["symbol"].asString() == "XAUUSD" && p["volume"].asDouble() == 0.1 ? 1 : 0;
    EXPECT_EQ(gold, 2);
}

// 60 wrong logins of one account sent at once on 12 connections get no more password checks than the budget's free
// failures (each attempt is counted before its check): the rest are answered 36 unchecked.
// Before, the limit was judged before the checks and counted after them, so the whole burst was checked.
TEST_F(TradeServerHardeningTest, ABurstOfGuessesGetsNoMoreChecksThanTheBudget) {
    std::vector<std::unique_ptr<Client>> conns;
    for (int i = 0; i < 12; ++i)
        conns.push_back(std::make_unique<Client>(server.Port("trade_demo"), 1, 2000 + i));
    for (std::uint32_t k = 1; k <= 5; ++k)
        for (auto& c : conns)
            c->Send(AccountLogin("31000002", "guess"), k);
    int checked = 0, limited = 0;
    for (auto& c : conns)
        for (int k = 0; k < 5; ++k) {
            const std::uint32_t result = ResultOf(*c);
            checked += result == 1u;
            limited += result == 36u;
        }
    RecordProperty("checked_of_60", checked);
    EXPECT_EQ(checked + limited, 60);
    EXPECT_LE(checked, AttemptLimits::kAccountRule.freeFailures + 1);
}

// A flood of logins with names of no account (a new name each) and wrong passwords of three other accounts, 40
// at a time, never refuses the owner of another account: five logins with the right password all get in.
// Before, the flood filled the password checks' queue, or its failures from 127.0.0.1 put every login of that
// address on hold, and the owner was refused.
TEST_F(TradeServerHardeningTest, AFloodOfWrongLoginsNeverRefusesAnotherAccountsOwner) {
    std::atomic<bool> done{false};
    std::thread flood([&] {
        for (int round = 0; round < 10 && !done; ++round) {
            std::vector<std::unique_ptr<Client>> conns;
            for (int i = 0; i < 40; ++i)
                conns.push_back(std::make_unique<Client>(server.Port("trade_demo"), 1, 3000 + i));
            for (int i = 0; i < 40; ++i) {
                const std::string name = i % 4 == 0 ? std::string(i % 8 == 0 ? "31000002" : "31000003")
                                                    : "3999" + std::to_string(round * 100 + i);
                conns[i]->Send(AccountLogin(name.c_str(), "wrong-password"), 1);
            }
            for (auto& c : conns)
                c->Until(wire::kCodeSimpleResponse, std::chrono::seconds(20));
        }
    });
    int in = 0;
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(Ms(300));
        Client owner(server.Port("trade_demo"), 1, 4000 + i);
        in += LogIn(owner, "31000001", "demo0001") != 0u ? 1 : 0;
    }
    done = true;
    flood.join();
    EXPECT_EQ(in, 5);
}

// What peers make the log write: 100 hellos of a wrong version, each from a port of its own, are limited as one
// kind of line (20 written); a login name holding a NUL is logged whole, the NUL escaped.
// Before, each wire line was a kind of its own (100 written), and the logged name ended at the NUL.
TEST_F(TradeServerHardeningTest, PeersCannotFloodTheLogOrCutANameInIt) {
    wire::HelloMessage wrong;
    wrong.wVersion = wire::kProtocolVersion + 7;
    wrong.cSide = wire::kSideSession;
    wrong.cEnvironment = 1;
    const std::vector<std::uint8_t> hello = wire::EncodeFrame(wrong, 0);
    for (int i = 0; i < 100; ++i) {
        const int fd = ConnectLoopback(server.Port("trade_demo"));
        ASSERT_GE(fd, 0);
        WriteAll(fd, hello);
        EXPECT_TRUE(ClosedByPeer(fd, Ms(3000)));
        close(fd);
    }
    Client c(server.Port("trade_demo"));
    wire::AccountLoginRequest login = AccountLogin("", "guess");
    login.login.LoginName = std::string("31000001\0-not-this-one", 22);
    c.Send(login, 1);
    EXPECT_EQ(ResultOf(c), 1u);
    const std::string log = ServerLogText(server.DataDir());
    int refused = 0;
    for (size_t at = log.find("hello refused"); at != std::string::npos; at = log.find("hello refused", at + 1))
        ++refused;
    EXPECT_EQ(refused, ServerLog::kLinesPerKindPerMinute);
    EXPECT_NE(log.find("login of 31000001\\x00-not-this-one on"), std::string::npos);
}

// 550 logins of the shared visitor account (config/visitor.ini; a visitor is never ended as a duplicate), 40 at a
// time, take the visitor's share of the sessions' places, half of them, and no more: the rest are refused as busy,
// and while the crowd holds its places the owner of 31000004 logs in with the right password three times out of
// three. Before, 1,000 visitor sessions took every place and the owner was refused 51 times of 51 ("every
// session's place is taken").
TEST_F(TradeServerHardeningTest, AVisitorCrowdTakesItsShareAndTheOwnerStillLogsIn) {
    const int share = kMaxSessionConnections / 2;
    const int port = server.Port("trade_demo");
    std::vector<std::unique_ptr<Client>> visitors;
    int in = 0, busy = 0;
    while (in + busy < share + 50 && !HasFailure()) {
        std::vector<std::unique_ptr<Client>> batch;
        for (int i = 0; i < 40; ++i) {
            batch.push_back(std::make_unique<Client>(port, 1, 5000 + visitors.size() + i));
            batch.back()->Send(AccountLogin("300000888", "guest888"), 1);
        }
        for (auto& c : batch) {
            const auto f = c->FirstOf({wire::kCodeLoginReply, wire::kCodeSimpleResponse}, std::chrono::seconds(60));
            if (!f) {
                ADD_FAILURE() << "a visitor login not answered";
            } else if (f->wCode == wire::kCodeLoginReply) {
                ++in;
            } else {
                EXPECT_EQ(Body<wire::SimpleResponse>(*f)->nResult, 40u);
                ++busy;
            }
            visitors.push_back(std::move(c));
        }
    }
    RecordProperty("visitors_in", in);
    RecordProperty("visitors_refused", busy);
    EXPECT_EQ(in, share);
    EXPECT_GE(busy, 50);
    int owner = 0;
    for (int i = 0; i < 3; ++i) {
        Client c(port, 1, 9000 + i);
        owner += LogIn(c, "31000004", "demo0004") != 0u ? 1 : 0;
    }
    EXPECT_EQ(owner, 3);
}

// Ten right visitor passwords sent at the same moment all log in: the attempts past the free budget wait for the
// checks in flight instead of counting as failures. Before, 4 of 10 were told to wait ("too soon after failed
// logins") though nothing had failed.
TEST_F(TradeServerHardeningTest, RightPasswordsSentTogetherAllLogIn) {
    std::vector<std::unique_ptr<Client>> conns;
    for (int i = 0; i < 10; ++i)
        conns.push_back(std::make_unique<Client>(server.Port("trade_demo"), 1, 6000 + i));
    for (auto& c : conns)
        c->Send(AccountLogin("300000888", "guest888"), 1);
    int in = 0;
    for (auto& c : conns) {
        const auto f = c->FirstOf({wire::kCodeLoginReply, wire::kCodeSimpleResponse}, std::chrono::seconds(30));
        in += f && f->wCode == wire::kCodeLoginReply ? 1 : 0;
    }
    EXPECT_EQ(in, 10);
}

// Logins whose connections close (half of them with a reset) right after sending them: the checks nobody waits for
// are skipped, and few are hashed (those a pool thread took before the close was seen; a login whose close came
// first is not even begun). Before, 1,000 such resets cost 968 hashes for nobody.
TEST_F(TradeServerHardeningTest, ChecksOfClosedConnectionsAreSkipped) {
    const auto checks = [&] {
        const Json::Value r = server.Hook("password_checks");
        return std::make_pair(r["hashed"].asUInt64(), r["skipped"].asUInt64());
    };
    const auto [hashedBefore, skippedBefore] = checks();
    // Five logins of each of five accounts: within each account's free budget, so none is refused unchecked.
    int sent = 0;
    for (const char* account : {"31000001", "31000002", "31000003", "31000004", "300000888"})
        for (int i = 0; i < 5; ++i) {
            const int fd = ConnectLoopback(server.Port("trade_demo"));
            ASSERT_GE(fd, 0);
            WriteAll(fd, SessionHello());
            WriteAll(fd, wire::EncodeFrame(AccountLogin(account, "wrong"), 1));
            if (sent++ % 2) {
                const linger abrupt{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
            }
            close(fd);
        }
    // Until every login has ended as a check or a skip, or the counts have stood still for 2 s (logins never begun).
    std::uint64_t hashed = 0, skipped = 0;
    auto still = std::chrono::steady_clock::now();
    const auto until = still + std::chrono::seconds(60);
    while (hashed + skipped < static_cast<std::uint64_t>(sent) && std::chrono::steady_clock::now() < until &&
           std::chrono::steady_clock::now() - still < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(Ms(50));
        const auto [h, s] = checks();
        if (h - hashedBefore != hashed || s - skippedBefore != skipped)
            still = std::chrono::steady_clock::now();
        hashed = h - hashedBefore;
        skipped = s - skippedBefore;
    }
    RecordProperty("hashed_for_closed_connections", static_cast<int>(hashed));
    RecordProperty("skipped_for_closed_connections", static_cast<int>(skipped));
    EXPECT_GT(skipped, 0u);
    EXPECT_LE(hashed, static_cast<std::uint64_t>(sent / 4));
    // The service goes on: the owner logs in.
    Client owner(server.Port("trade_demo"));
    EXPECT_NE(LogIn(owner, "31000001", "demo0001"), 0u);
}
