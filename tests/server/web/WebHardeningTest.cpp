// The web services against hostile callers on loopback: taking over a customer's binding without its password,
// guessing passwords, numbers beyond any range in a request, and slow or trickling clients holding the listener.

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "MessageServer.h"
#include "PasswordChecks.h"
#include "WebGate.h"
#include "WebServerImpl.h"
#include "WebTestSupport.h"
#include "server/trade/TradeClient.h"
#include "support/LoopbackSocket.h"
#include "support/ProcessMemory.h"

using namespace webtest;

// With only the phone, the shipped AES key and the stored uuid (all an attacker has), nothing is learnt and nothing
// is bound: the query answers a wrong password as it answers an unknown phone, and the new demo account takes no
// stored identifier. The customer's own query still gets a token that makes one new demo account.
TEST_F(WebServerTest, ABindingCannotBeTakenOverWithAPhoneAlone) {
    const std::string phone = "13800000001", storedUuid = "c0000000-0000-4000-8000-000000000001";
    const Json::Value guessed = CustomerQuery(phone, "guess");
    EXPECT_EQ(guessed["result"]["error"]["code"].asString(), "RA0001");
    EXPECT_EQ(guessed.toStyledString().find("uuid"), std::string::npos);
    EXPECT_EQ(guessed.toStyledString().find("matchPassword"), std::string::npos);
    EXPECT_EQ(guessed, CustomerQuery("13900000009", "guess"));

    for (const std::string& uuid : {storedUuid, std::string("0123456789abcdef0123456789abcdef")}) {
        const Json::Value made =
            CallJson("POST", "/account/web", "mobileNo=" + AesHex(phone, 8) + "&uuid=" + AesHex(uuid, 8));
        EXPECT_EQ(made["data"]["code"].asString(), "NOT_FOUND") << made;
        EXPECT_FALSE(made["data"].isMember("context"));
    }
    // The binding is unchanged and the customer's phone login still reaches its own account.
    const Json::Value own = CustomerQuery(phone, "demo0001");
    ASSERT_EQ(own["result"]["code"].asString(), "OK") << own;
    EXPECT_EQ(own["result"]["result"]["demoCustomerNumber"].asString(), "31000001");
    EXPECT_EQ(CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                  LoginParam("86" + phone, "demo0001", "demo"))["code"]
                  .asString(),
              "success");

    // The customer's token makes one account, once.
    const std::string token = own["result"]["result"]["uuid"].asString();
    const std::string body = "mobileNo=" + AesHex(phone, 8) + "&uuid=" + AesHex(token, 8);
    const Json::Value first = CallJson("POST", "/account/web", body);
    ASSERT_EQ(first["data"]["code"].asString(), "OK") << first;
    EXPECT_EQ(CallJson("POST", "/account/web", body)["data"]["code"].asString(), "NOT_FOUND");
}

// Failed attempts per person: five are answered, then every attempt waits a delay that grows, even with the right
// password, with the refusal's own code, in every service; a name that names no account is answered exactly alike.
// After the wait (the platform's clock) the right password gets in again.
TEST_F(WebServerTest, PasswordGuessesAreLimitedAlikeForKnownAndUnknownAccounts) {
    auto login = [&](const std::string& user, const std::string& password) {
        return CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" + LoginParam(user, password, "demo"));
    };
    for (const std::string user : {"31000002", "39999999"}) {
        SCOPED_TRACE(user);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(login(user, "guess" + std::to_string(i))["error"].asString(), "wrong account or password");
        EXPECT_EQ(login(user, "guess5")["error"].asString(), "wrong account or password");
        // The sixth failure asks for a wait: the right password is refused too, without being checked.
        EXPECT_EQ(login(user, "demo0002")["error"].asString(), "too many failed logins; try again later");
    }
    // One budget for the person whatever names it and whatever service asks: the query by the phone of
    // 31000002's customer waits as well, unchecked. (Before, each service and alias had a budget of its own.)
    EXPECT_EQ(CustomerQuery("13800000002", "demo0002")["result"]["error"]["code"].asString(), "RA0007");

    Json::Value later(Json::objectValue);
    later["advance_ms"] = 2000;
    ASSERT_TRUE(server.Hook("clock", later)["ok"].asBool());
    EXPECT_EQ(login("31000002", "demo0002")["code"].asString(), "success");
    EXPECT_EQ(CustomerQuery("13800000002", "demo0002")["result"]["code"].asString(), "OK");
}

namespace {

// What a trade client sends to log in at once: the hello, then the account's login.
std::vector<std::uint8_t> TradeLoginFrames(const char* account, const char* password) {
    wire::HelloMessage hello;
    hello.cSide = wire::kSideSession;
    hello.cEnvironment = 1;
    std::vector<std::uint8_t> frames = wire::EncodeFrame(hello, 0);
    const auto login = wire::EncodeFrame(trade_test::AccountLogin(account, password), 1);
    frames.insert(frames.end(), login.begin(), login.end());
    return frames;
}

} // namespace

namespace {

// The shipped accounts' fixture body with count more demo accounts, 33000001 on, each with a password of its own.
Json::Value FixtureWithAccounts(int count) {
    Json::Value body(Json::objectValue);
    for (int i = 0; i < count; ++i) {
        Json::Value a(Json::objectValue);
        a["number"] = std::to_string(33000001 + i);
        a["env"] = "demo";
        a["password"] = "right-" + std::to_string(i);
        a["group"] = 1;
        a["user_name"] = "Flood " + std::to_string(i);
        a["phone"] = "";
        a["balance"] = 10000;
        body["fixture"]["accounts"].append(a);
    }
    Json::Value owner(Json::objectValue);
    owner["number"] = "31000001";
    owner["env"] = "demo";
    owner["password"] = "demo0001";
    owner["group"] = 1;
    owner["user_name"] = "Owner";
    owner["phone"] = "";
    owner["balance"] = 10000;
    body["fixture"]["accounts"].append(owner);
    body["fixture"]["customers"] = Json::Value(Json::arrayValue);
    return body;
}

} // namespace

// 64 clients each send five wrong web logins of an account of their own, every one checked: the checks run in the
// platform's password pool (counted by it), not on the listener's workers, and no worker waits for them, so the
// listener answers other requests promptly meanwhile and the owner's login gets in. Before, each check ran on a
// worker: 32 of them hashing at once held every other request (p50 309 ms against 1.7 ms, measured by hand).
TEST_F(WebServerTest, AFloodOfPasswordChecksDelaysNoOtherRequest) {
    constexpr int kClients = 64, kLoginsEach = 5;
    ASSERT_TRUE(server.Hook("reset", FixtureWithAccounts(kClients))["ok"].asBool());
    const auto hashed = [&] { return server.Hook("password_checks")["hashed"].asUInt64(); };
    const std::uint64_t hashedBefore = hashed();
    std::vector<std::vector<std::string>> params(kClients);
    for (int i = 0; i < kClients; ++i)
        for (int k = 0; k < kLoginsEach; ++k)
            params[i].push_back(LoginParam(std::to_string(33000001 + i), "wrong-" + std::to_string(k), "demo"));

    std::atomic<int> wrong{0}, finished{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            for (const std::string& param : params[i])
                if (ParseJson(Call("POST", "/news/demo/loginApi", "param=" + param).body)["error"].asString() ==
                    "wrong account or password")
                    ++wrong;
            ++finished;
        });
    std::chrono::milliseconds worst{0};
    int answered = 0;
    bool ownerIn = false;
    while (finished < kClients) {
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(Call("GET", "/news/demo/queryVersion").status, 200);
        worst = std::max(
            worst, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent));
        if (++answered % 10 == 0 && !ownerIn)
            ownerIn =
                ParseJson(Call("POST", "/news/demo/loginApi", "param=" + LoginParam("31000001", "demo0001", "demo"))
                              .body)["code"]
                    .asString() == "success";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(wrong.load(), kClients * kLoginsEach);
    EXPECT_GE(hashed() - hashedBefore, static_cast<std::uint64_t>(kClients * kLoginsEach));
    EXPECT_GT(answered, 10);
    EXPECT_TRUE(ownerIn);
    EXPECT_LT(worst, std::chrono::milliseconds(1000)) << "the slowest of " << answered << " other requests";
    RecordProperty("worst_other_request_ms", static_cast<int>(worst.count()));
}

namespace {

// A web login of user sent on a connection of its own, left open; -1 when the connection failed.
int SendLogin(int port, const std::string& param) {
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return -1;
    const std::string request =
        "GET /news/demo/loginApi?apiUser=tessera-demo&param=" + param + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Clients that close their connection while its login waits for its password check (known accounts, and names of
// no one, which wait on a timer): the checks of reset connections are skipped (before, every one was hashed for
// nobody), nothing is answered to a closed connection, and the service goes on answering; the server then stops
// cleanly. An orderly close looks to the server like a client that only closed its sending side and still reads:
// those logins are checked.
TEST_F(WebServerTest, ConnectionsClosedWhileTheirPasswordChecksWaitLeaveTheServiceWhole) {
    constexpr int kAccounts = 48;
    ASSERT_TRUE(server.Hook("reset", FixtureWithAccounts(kAccounts))["ok"].asBool());
    const auto hashed = [&] { return server.Hook("password_checks")["hashed"].asUInt64(); };
    const auto skipped = [&] { return server.Hook("password_checks")["skipped"].asUInt64(); };
    const std::uint64_t before = hashed(), skippedBefore = skipped();
    for (int i = 0; i < kAccounts; ++i) {
        for (const std::string& user : {std::to_string(33000001 + i), std::to_string(39000001 + i)}) {
            const int fd = SendLogin(port, LoginParam(user, "wrong", "demo"));
            ASSERT_GE(fd, 0);
            if (i % 2) {
                // Half of them go with a reset rather than an orderly close.
                const linger abrupt{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
            }
            close(fd);
        }
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Every login of an account is either checked or skipped; of the reset ones, those that the pool took before
    // their reset was seen are few (two threads, a check's tens of milliseconds against a reset that follows the
    // request at once).
    const auto ended = [&] { return hashed() - before + skipped() - skippedBefore; };
    while (ended() < static_cast<std::uint64_t>(kAccounts) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ended(), static_cast<std::uint64_t>(kAccounts));
    RecordProperty("hashed_for_closed_connections", static_cast<int>(hashed() - before));
    EXPECT_GE(hashed() - before, static_cast<std::uint64_t>(kAccounts / 2));
    EXPECT_LE(hashed() - before, static_cast<std::uint64_t>(kAccounts / 2 + kAccounts / 4));
    EXPECT_EQ(Call("GET", "/news/demo/queryVersion").status, 200);
    EXPECT_EQ(CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                  LoginParam("31000001", "demo0001", "demo"))["code"]
                  .asString(),
              "success");
    EXPECT_EQ(server.Stop(), 0);
}

// The held-attempt attack: knowing only the owner's account number, a program sends logins with wrong passwords and
// resets each connection at once (web logins as soon as sent, trade logins as soon as the platform's hello arrives),
// while a crowd logging in with the public visitor password keeps the password pool busy. Each attempt whose client
// has gone gives its place in the account's budget back before its check begins (the socket tells of the reset at
// once, on either path), and one whose check the pool began before its reset was seen is not counted, its answer
// reaching no one: after seconds of attack the owner's right password, by web and by trade, gets in every time, and
// the owner's six free failures are all still there. Before, the attempts filled the budget and the held queue until
// the pool reached them, unchecked, and the owner logged in 2 times of 40 by trade and 5 of 40 by web; the trade path
// learnt of a reset only when its thread read it, so its guesses were checked: 0 of 10 each way ("too many failed
// logins", 36); and after a skipped check the pool took the same person's newest guess at once, before its reset:
// after 5 s of trade guesses 0 of 10 each way in 2 of 5 runs, after 30 s in 3 of 4. The crowd is at least four times
// the pool's threads, so that a check is always waiting whatever else the machine runs.
TEST_F(WebServerTest, LoginsThatResetAtOnceHoldNoPlaceOfTheOwner) {
    constexpr auto kAttack = std::chrono::seconds(3);
    const auto checks = [&] {
        const Json::Value r = server.Hook("password_checks");
        return std::make_pair(r["hashed"].asUInt64(), r["skipped"].asUInt64());
    };
    const std::string visitor =
        "/news/demo/loginApi?apiUser=tessera-demo&param=" + LoginParam("300000888", "guest888", "demo");
    const std::string webGuess = LoginParam("31000001", "wrong", "demo");
    const std::vector<std::uint8_t> tradeGuess = TradeLoginFrames("31000001", "wrong");
    // One guess on a connection of its own; -1 when the connection failed, else the socket, to be reset.
    const auto guessByWeb = [&] { return SendLogin(port, webGuess); };
    const auto guessByTrade = [&] {
        const int fd = ConnectLoopback(server.Port("trade_demo"));
        if (fd < 0)
            return -1;
        (void)!write(fd, tradeGuess.data(), tradeGuess.size());
        pollfd p{fd, POLLIN, 0}; // the platform's hello
        poll(&p, 1, 1000);
        return fd;
    };
    const struct {
        const char* guessesBy;
        std::function<int()> guess;
        int crowd;
    } kCases[] = {
        {"web", guessByWeb, 4 * PasswordPool::kThreads},
        {"trade", guessByTrade, 4 * PasswordPool::kThreads},
        {"trade", guessByTrade, 12 * PasswordPool::kThreads},
    };
    for (const auto& c : kCases) {
        const std::string name = std::string(c.guessesBy) + "_under_" + std::to_string(c.crowd);
        SCOPED_TRACE(name);
        ASSERT_TRUE(server.Hook("reset")["ok"].asBool()); // no failure of an earlier case
        const auto [hashedBefore, skippedBefore] = checks();
        std::atomic<bool> stop{false};
        std::atomic<int> visits{0}, guesses{0};
        std::vector<std::thread> crowd;
        for (int i = 0; i < c.crowd; ++i)
            crowd.emplace_back([&] {
                while (!stop)
                    visits += Call("GET", visitor).status == 200;
            });
        for (int i = 0; i < 4; ++i)
            crowd.emplace_back([&] {
                while (!stop) {
                    const int fd = c.guess();
                    if (fd < 0)
                        continue;
                    const linger abrupt{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                    close(fd);
                    ++guesses;
                    // Paced: a flood of connections alone delays every web request (the gate reads them in turn).
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
        // The attack under way (the crowd's logins answered and the guesses' attempts given back), then for long
        // enough that guesses the pool took before their resets would have spent the owner's budget.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((visits < 20 || checks().second - skippedBefore < 20) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(kAttack);
        std::chrono::milliseconds worst{0};
        int webIn = 0, tradeIn = 0;
        for (int i = 0; i < 10; ++i) {
            auto started = std::chrono::steady_clock::now();
            webIn += CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                         LoginParam("31000001", "demo0001", "demo"))["code"]
                         .asString() == "success";
            worst = std::max(worst, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started));
            trade_test::Client trade(server.Port("trade_demo"), 1, 7000 + i);
            started = std::chrono::steady_clock::now();
            trade.Send(trade_test::AccountLogin("31000001", "demo0001"), 1);
            const auto answer =
                trade.FirstOf({wire::kCodeLoginReply, wire::kCodeSimpleResponse}, std::chrono::seconds(10));
            tradeIn += answer && answer->wCode == wire::kCodeLoginReply;
            worst = std::max(worst, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started));
        }
        stop = true;
        for (std::thread& t : crowd)
            t.join();
        const auto [hashedAfter, skippedAfter] = checks();
        // The owner's free failures are left (a seventh failure would ask for a wait): a guess is counted only when
        // its reset reaches the platform after its check has ended, which a loaded machine allows now and then (1
        // in 9 attacks here). Before, a guess the pool took before its reset was counted: 5 of 6 gone in 3 s.
        int freeLeft = 0;
        while (freeLeft < 6 &&
               CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                   LoginParam("31000001", "typo" + std::to_string(freeLeft), "demo"))["error"]
                       .asString() == "wrong account or password")
            ++freeLeft;
        RecordProperty(name + "_owner_free_failures_left", freeLeft);
        EXPECT_GE(freeLeft, 4);
        RecordProperty(name + "_owner_worst_login_ms", static_cast<int>(worst.count()));
        RecordProperty(name + "_guesses", guesses.load());
        RecordProperty(name + "_attempts_skipped", static_cast<int>(skippedAfter - skippedBefore));
        RecordProperty(name + "_hashed", static_cast<int>(hashedAfter - hashedBefore));
        RecordProperty(name + "_owner_in_by_web", webIn);
        RecordProperty(name + "_owner_in_by_trade", tradeIn);
        EXPECT_GT(skippedAfter - skippedBefore, 100u) << "the attack reached the budget";
        EXPECT_EQ(webIn, 10);
        EXPECT_EQ(tradeIn, 10);
    }
}

// A stop while logins wait in the password pool, some checks under way and most queued: the server ends within the
// stop's wait with status 0 (a sanitizer build ends with another status when it reported anything).
TEST_F(WebServerTest, AStopWhileChecksAreQueuedEndsCleanly) {
    constexpr int kAccounts = 64;
    ASSERT_TRUE(server.Hook("reset", FixtureWithAccounts(kAccounts))["ok"].asBool());
    const auto hashed = [&] { return server.Hook("password_checks")["hashed"].asUInt64(); };
    const std::uint64_t before = hashed();
    std::vector<int> waiting;
    for (int i = 0; i < kAccounts; ++i) {
        for (const std::string& user : {std::to_string(33000001 + i), std::to_string(39000001 + i)}) {
            const int fd = SendLogin(port, LoginParam(user, "wrong", "demo"));
            ASSERT_GE(fd, 0);
            waiting.push_back(fd);
        }
    }
    // Stopped once the first checks have run, with most still queued.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hashed() == before && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(hashed(), before);
    EXPECT_EQ(server.Stop(), 0);
    for (const int fd : waiting)
        close(fd);
}

// Guesses for one account whose connections reset just after the platform's hello, while the pool is idle, are
// checked before their resets are seen and answered to no one, so no failure is counted and the owner's budget stays
// whole; but they still take their place among the account's checks: after the first few, one a wait. For 5 s four
// clients guess so, each resetting 2 to 15 ms after the hello; then the owner logs in by trade. Before, such guesses
// were checked without limit (about 3,800 checks a minute for one account, every other login slowed by 40 %).
TEST_F(WebServerTest, GuessesResetJustAfterTheHelloTakeTheirPlaceAmongTheAccountsChecks) {
    constexpr auto kAttack = std::chrono::seconds(5);
    const std::vector<std::uint8_t> tradeGuess = TradeLoginFrames("31000001", "wrong");
    ASSERT_TRUE(server.Hook("reset")["ok"].asBool());
    const auto hashed = [&] { return server.Hook("password_checks")["hashed"].asUInt64(); };
    const std::uint64_t before = hashed();
    std::atomic<bool> stop{false};
    std::atomic<int> guesses{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 4; ++i)
        guessers.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                const int fd = ConnectLoopback(server.Port("trade_demo"));
                if (fd < 0)
                    continue;
                (void)!write(fd, tradeGuess.data(), tradeGuess.size());
                pollfd p{fd, POLLIN, 0}; // the platform's hello
                poll(&p, 1, 1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(2 + (n * 4 + i) % 14));
                const linger abrupt{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                close(fd);
                ++guesses;
            }
        });
    std::this_thread::sleep_for(kAttack);
    stop = true;
    for (std::thread& t : guessers)
        t.join();
    const std::uint64_t checked = hashed() - before;
    RecordProperty("guesses", guesses.load());
    RecordProperty("checked", static_cast<int>(checked));
    EXPECT_GT(guesses.load(), 200) << "the attack did not run";
    // The free ones, then one a wait over the attack, and a few that were answered before their client went.
    const auto waits = std::chrono::duration_cast<std::chrono::milliseconds>(kAttack) / PasswordPool::kUnansweredWait;
    EXPECT_LE(checked, static_cast<std::uint64_t>(PasswordPool::kFreeUnanswered + waits + 8));
    // The owner's right password is checked and gets in.
    trade_test::Client trade(server.Port("trade_demo"), 1, 7100);
    trade.Send(trade_test::AccountLogin("31000001", "demo0001"), 1);
    const auto answer = trade.FirstOf({wire::kCodeLoginReply, wire::kCodeSimpleResponse}, std::chrono::seconds(10));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->wCode, wire::kCodeLoginReply);
}

// The customer query costs as many checks for a phone of one account as for a phone of two, or of no one, so its
// time does not tell whether or how often a phone is registered: a customer's hashes are padded with decoys to
// kCustomerQueryChecks, and a phone of no one hashes nothing but waits as long as that many hashes would take. The
// pool counts the hashes checked and the hashes whose time a stand-in waited, at the real checks' time a hash that its
// wait was drawn from (so a shorter wait counts fewer, however slow the machine), and the queries' times show the
// wait: five queries of the phone of no one take as long as five of a customer's, less the noise the customers' own
// times show (three times their spread, and a tenth at least). Before, it checked the customer's record and then one
// hash per account, and the test counted the hashes a wait was drawn for, which a wait of one hash passed (16-26 ms
// against 83-143 ms); then it compared the times alone, which on a loaded machine a wait cut to two thirds passed in 6
// of 6 runs (the bound widens with the noise); now such a wait counts 4 hashes of 6 in every round.
TEST_F(WebServerTest, TheCustomerQueryChecksAsManyHashesWhateverThePhone) {
    struct Phone {
        const char* number;
        const char* whose;
        std::uint64_t hashed; // a query's hashes; the rest of kCustomerQueryChecks are stood in for
    };
    const Phone phones[] = {
        {"13800000001", "a customer of a demo and a real account", kCustomerQueryChecks},
        {"13800000002", "a customer of a demo account", kCustomerQueryChecks},
        {"13800000003", "a customer of a real account", kCustomerQueryChecks},
        {"13900000009", "no one", 0},
    };
    const auto checks = [&] {
        const Json::Value r = server.Hook("password_checks");
        return std::make_pair(r["hashed"].asUInt64(), r["stood_in"].asUInt64());
    };
    // What one query costs, read from the pool's counts around it (nothing else checks meanwhile), and how long its
    // answer took, added to took.
    const auto cost = [&](const std::string& phone, const std::string& password, Json::Value& answer,
                          std::chrono::duration<double, std::milli>& took) {
        const auto [hashedBefore, stoodInBefore] = checks();
        const auto started = std::chrono::steady_clock::now();
        answer = CustomerQuery(phone, password);
        took += std::chrono::steady_clock::now() - started;
        const auto [hashedAfter, stoodInAfter] = checks();
        return std::make_pair(hashedAfter - hashedBefore, stoodInAfter - stoodInBefore);
    };
    // Five wrong guesses a phone, the phones in turn: within each person's free failures, so every guess is checked
    // or stood in for, none refused unchecked.
    std::map<std::string, std::chrono::duration<double, std::milli>> took;
    for (int round = 0; round < 5; ++round)
        for (const Phone& phone : phones) {
            Json::Value answer;
            const auto [hashed, stoodIn] = cost(phone.number, "guess", answer, took[phone.number]);
            EXPECT_EQ(answer["result"]["error"]["code"].asString(), "RA0001") << phone.whose << ": " << answer;
            EXPECT_EQ(hashed, phone.hashed) << phone.whose << ", round " << round;
            EXPECT_EQ(stoodIn, kCustomerQueryChecks - phone.hashed) << phone.whose << ", round " << round;
        }
    // The queries of the phone of no one against the customers' (their mean, and their spread as the noise of this
    // run): a machine's load lengthens both.
    double customers = 0, fastest = 1e18, slowest = 0;
    int ofCustomers = 0;
    for (const Phone& phone : phones)
        if (phone.hashed) {
            const double ms = took[phone.number].count();
            customers += ms;
            fastest = std::min(fastest, ms);
            slowest = std::max(slowest, ms);
            ++ofCustomers;
        }
    customers /= ofCustomers;
    const double noise = std::max(3 * (slowest - fastest), customers / 10);
    const double noOne = took["13900000009"].count();
    RecordProperty("five_queries_of_a_customer_ms", static_cast<int>(customers));
    RecordProperty("five_queries_of_no_one_ms", static_cast<int>(noOne));
    EXPECT_GE(noOne, customers - noise) << "the phone of no one is answered sooner than a customer's (" << customers
                                        << " ms, noise " << noise << " ms)";
    // The right password still finds its accounts and tells which of them it matches, at the same cost.
    Json::Value own;
    std::chrono::duration<double, std::milli> ownTook{0};
    EXPECT_EQ(cost("13800000001", "demo0001", own, ownTook),
              std::make_pair(std::uint64_t{kCustomerQueryChecks}, std::uint64_t{0}));
    ASSERT_EQ(own["result"]["code"].asString(), "OK") << own;
    EXPECT_EQ(own["result"]["result"]["matchPassword"].asBool(), false) << own; // the related real account's
    const Json::Value& demo = own["result"]["context"]["demoCustomerList"];
    ASSERT_EQ(demo.size(), 1u) << own;
    EXPECT_EQ(demo[0]["customerNumber"].asString(), "31000001");
    EXPECT_TRUE(demo[0]["matchPassword"].asBool());
}

// An attacker who guesses as fast as the waits allow, 25 times (more than the 20 that used to lock the account for
// 15 minutes): each guess is checked and the owner right after the last one is asked to wait. Then the attack goes
// on, a guess every 20 ms from a thread of its own, while the owner logs in: each time the platform's clock passes
// the wait, one attempt is checked, whoever's comes first (the platform cannot tell the owner from the attacker on
// loopback, docs/demo-platform.md), and the owner, who tries more often, gets in within a few of those windows; the
// attacker's refused guesses never lengthen the wait.
TEST_F(WebServerTest, ManyFailedGuessesMakeTheOwnerWaitMinutesNotLockTheAccount) {
    auto login = [&](const std::string& password) {
        return CallJson("GET",
                        "/news/demo/loginApi?apiUser=tessera-demo&param=" + LoginParam("31000002", password, "demo"));
    };
    Json::Value wait(Json::objectValue);
    wait["advance_ms"] = 2 * 60 * 1000;
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(server.Hook("clock", wait)["ok"].asBool());
        EXPECT_EQ(login("guess" + std::to_string(i))["error"].asString(), "wrong account or password") << i;
    }
    EXPECT_EQ(login("demo0002")["error"].asString(), "too many failed logins; try again later");

    std::atomic<bool> stop{false};
    std::atomic<int> guessesChecked{0}, guessesRefused{0};
    std::thread attacker([&] {
        for (int i = 0; !stop; ++i) {
            const std::string error = login("more" + std::to_string(i))["error"].asString();
            ++(error == "wrong account or password" ? guessesChecked : guessesRefused);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The attack runs on within the wait: its guesses are refused.
    while (guessesRefused < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(guessesChecked, 0);
    int windows = 0;
    bool in = false;
    while (!in && windows < 10) {
        ASSERT_TRUE(server.Hook("clock", wait)["ok"].asBool());
        ++windows;
        for (int k = 0; k < 10 && !in; ++k)
            in = login("demo0002")["code"].asString() == "success";
    }
    stop = true;
    attacker.join();
    RecordProperty("windows_until_the_owner_got_in", windows);
    RecordProperty("guesses_checked_during_the_owner_login", guessesChecked.load());
    EXPECT_TRUE(in) << "after " << windows << " windows";
    // At most one guess a window: the owner's match forgives nothing (before, it gave the attack 6 free guesses).
    EXPECT_LE(guessesChecked, windows + 1);
}

// Numbers of a request are read within bounds: anything else is answered with the request's error, and the server
// goes on serving (before, page_no=9223372036854775807 overflowed the offset and ended a checked build).
TEST_F(WebServerTest, NumbersBeyondTheirRangeAreRefused) {
    const std::string range = "&BeginTime=2026-03-01&EndTime=2026-03-04&by=desc";
    for (const std::string query :
         {"page_no=9223372036854775807&page_count=10", "page_no=99999999999999999999&page_count=10",
          "page_no=-1&page_count=10", "page_no=0&page_count=10", "page_no=1x&page_count=10", "page_no=1&page_count=11",
          "page_no=1&page_count=-9223372036854775808"}) {
        const std::string body = Call("GET", "/report/demo/rpt_swap.ucs?Login=&" + query + range).body;
        EXPECT_NE(body.find("Code=\"ZE_RET_PARAM\""), std::string::npos) << query << ": " << body;
    }
    EXPECT_NE(
        Call("GET", "/report/demo/rpt_swap.ucs?Login=&page_no=1&page_count=10" + range).body.find("Code=\"ZE_RET_OK\""),
        std::string::npos);
    for (const std::string query : {"/news/demo/queryMsg/query?_limit=18446744073709551616",
                                    "/news/demo/queryMsg/query?_skip=-1", "/news/demo/queryMsg/query?_limit=101"}) {
        EXPECT_EQ(CallJson("GET", query)["code"].asString(), "fail") << query;
    }
    EXPECT_EQ(CallJson("GET", "/news/demo/queryMsg/query?_limit=100&_skip=0")["code"].asString(), "success");
}

// Clients that connect and then send too slowly hold a worker for the read time-out only: more of them than the
// listener has workers still leave another caller served within seconds, and each is closed by the server.
TEST_F(WebServerTest, SlowClientsCostASlotForSecondsNotTheService) {
    constexpr int kSlow = 40; // more than the listener's workers
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        const std::string partial = "GET /news/demo/queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_EQ(write(fd, partial.data(), partial.size()), static_cast<ssize_t>(partial.size()));
        slow.push_back(fd);
    }
    const auto started = std::chrono::steady_clock::now();
    const Answer served = Call("GET", "/news/demo/queryVersion");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(served.body.rfind("{\"code\":\"success\"", 0), 0u) << served.body;
    EXPECT_LT(waited, std::chrono::seconds(5));
    RecordProperty("served_during_slow_clients_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    int closed = 0;
    for (int fd : slow) {
        closed += ClosedByPeer(fd, std::chrono::seconds(8)) ? 1 : 0;
        close(fd);
    }
    EXPECT_EQ(closed, kSlow);
}

// 1,000 clients each trickling a request's header a byte every 300 ms (so no read ever waits long) are each closed
// once their header is not whole within the deadline, however they trickle; meanwhile other callers are served
// promptly. A body that trickles is closed alike, after its own deadline.
// Before, each byte restarted the listener's read time-out: 33 such clients held every worker for good.
TEST_F(WebServerTest, TricklingClientsAreClosedAtTheirDeadlineAndTheServiceAnswers) {
    constexpr int kTricklers = 1000;
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < kTricklers + 200) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, kTricklers + 200);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    struct Trickler {
        int fd = -1;
        std::string request;
        size_t sent = 0;
        std::chrono::steady_clock::time_point started, closed{};
    };
    const std::string header =
        "GET /news/demo/queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(200, 'p') + "\r\n\r\n";
    const std::string body = "POST /news/demo/queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 200\r\n\r\n" +
                             std::string(200, 'b');
    std::vector<Trickler> tricklers(kTricklers);
    for (int i = 0; i < kTricklers; ++i) {
        tricklers[i].fd = ConnectLoopback(port);
        ASSERT_GE(tricklers[i].fd, 0) << i;
        tricklers[i].started = std::chrono::steady_clock::now();
        // The body tricklers send their header whole at once.
        tricklers[i].request = i % 10 == 0 ? body : header;
        if (i % 10 == 0) {
            tricklers[i].sent = body.size() - 200;
            ASSERT_EQ(send(tricklers[i].fd, body.data(), tricklers[i].sent, MSG_NOSIGNAL),
                      static_cast<ssize_t>(tricklers[i].sent));
        }
    }
    // Trickles for at most 25 s: a byte to every open connection each 300 ms, noting when the server closed it.
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (!stop && std::chrono::steady_clock::now() < until) {
            int open = 0;
            for (Trickler& t : tricklers) {
                if (t.closed != std::chrono::steady_clock::time_point{})
                    continue;
                char c;
                const ssize_t got = recv(t.fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
                const bool ended =
                    got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                    (t.sent < t.request.size() &&
                     send(t.fd, t.request.data() + t.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN);
                if (ended) {
                    t.closed = std::chrono::steady_clock::now();
                    continue;
                }
                ++open;
                if (t.sent < t.request.size() - 1) // never the last byte
                    ++t.sent;
            }
            if (open == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    std::chrono::milliseconds worst{0};
    for (int i = 0; i < 10; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const Answer served = Call("GET", "/news/demo/queryVersion");
        worst = std::max(
            worst, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started));
        EXPECT_EQ(served.body.rfind("{\"code\":\"success\"", 0), 0u) << served.body;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    trickle.join();
    stop = true;
    RecordProperty("worst_answer_among_tricklers_ms", static_cast<int>(worst.count()));
    EXPECT_LT(worst, std::chrono::seconds(3));
    int closedInTime = 0;
    std::chrono::milliseconds latest{0};
    for (const Trickler& t : tricklers) {
        if (t.closed != std::chrono::steady_clock::time_point{}) {
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(t.closed - t.started);
            latest = std::max(latest, took);
            // The header's deadline, or the body's, and a loaded machine's margin.
            closedInTime += took < std::chrono::seconds(20) ? 1 : 0;
        }
        close(t.fd);
    }
    RecordProperty("latest_trickler_closed_ms", static_cast<int>(latest.count()));
    EXPECT_EQ(closedInTime, kTricklers) << "the latest closed after " << latest.count() << " ms";
}

// One web session logging in to the message service 40 times keeps its newest two sessions, and one account's
// sessions over 20 web sessions keep their newest 16: a crowd logging in with one web session or one account holds
// a bounded share of the server's places, and the owner of another account logs in. Before, one web session
// logged in any number of times, and 1,000 such sessions refused the owner of another account 51 times of 51.
TEST_F(WebServerTest, MessageSessionsAreBoundedPerWebSessionAndPerAccount) {
    const int messagePort = server.Port("message_demo");
    auto webLogin = [&](const char* user, const char* password) {
        return CallJson("GET",
                        "/news/demo/loginApi?apiUser=tessera-demo&param=" + LoginParam(user, password, "demo"))["sid"]
            .asString();
    };
    auto messageLogin = [&](const std::string& sid, const char* user) {
        auto c = std::make_unique<trade_test::Client>(messagePort);
        wire::MessageLoginRequest r;
        r.strSessionId = sid;
        r.strLoginName = user;
        r.strCompanyId = "1";
        r.strEnvironment = "demo";
        c->Send(r, 1);
        const auto answer = c->Until(wire::kCodeMessageLoginAnswer);
        EXPECT_FALSE(answer.empty());
        if (!answer.empty()) {
            EXPECT_EQ(trade_test::Body<wire::MessageLoginAnswer>(answer.back())->cResult, 0);
        }
        return c;
    };
    // Sessions of clients (oldest first) still open: the newest, all of them.
    auto expectNewestOpen = [](const std::vector<std::unique_ptr<trade_test::Client>>& clients, size_t open) {
        for (size_t i = 0; i < clients.size(); ++i) {
            const bool closed = i + open < clients.size() ? clients[i]->WaitClosed(std::chrono::seconds(10))
                                                          : clients[i]->WaitClosed(std::chrono::milliseconds(200));
            EXPECT_EQ(closed, i + open < clients.size()) << i;
        }
    };

    const std::string sid = webLogin("31000001", "demo0001");
    ASSERT_FALSE(sid.empty());
    std::vector<std::unique_ptr<trade_test::Client>> oneSid;
    for (int i = 0; i < 40; ++i)
        oneSid.push_back(messageLogin(sid, "31000001"));
    expectNewestOpen(oneSid, MessageServer::kMaxSessionsPerWebSession);

    std::vector<std::unique_ptr<trade_test::Client>> oneAccount;
    for (int i = 0; i < 20; ++i)
        oneAccount.push_back(messageLogin(webLogin("31000001", "demo0001"), "31000001"));
    expectNewestOpen(oneAccount, MessageServer::kMaxSessionsPerAccount);
    for (const auto& c : oneSid)
        EXPECT_TRUE(c->WaitClosed(std::chrono::seconds(10)));

    const auto owner = messageLogin(webLogin("31000002", "demo0002"), "31000002");
    EXPECT_FALSE(owner->WaitClosed(std::chrono::milliseconds(200)));
}

namespace {

// The reset hook's body that keeps the shipped fixture and sets the bounds of account opening.
Json::Value OpeningBounds(int perCustomerADay, int aDay) {
    Json::Value body(Json::objectValue);
    Json::Value& o = body["fixture"]["new_demo_accounts"];
    o["per_customer_a_day"] = perCustomerADay;
    o["a_day"] = aDay;
    o["crowd_days"] = 7;
    return body;
}

} // namespace

// New demo accounts through the web are bounded per customer and in all, in any 24 hours of the platform's clock:
// past a bound the opening is refused with LIMIT (the token it took is spent).
// Before, anyone with the published fixture customer's password minted accounts without end (600 in 32 s).
TEST_F(WebServerTest, AccountOpeningIsBoundedPerCustomerAndInAll) {
    ASSERT_TRUE(server.Hook("reset", OpeningBounds(2, 3))["ok"].asBool());
    auto open = [&](const std::string& phone, const std::string& password) {
        const std::string token = CustomerQuery(phone, password)["result"]["result"]["uuid"].asString();
        EXPECT_FALSE(token.empty());
        return CallJson("POST", "/account/web",
                        "mobileNo=" + AesHex(phone, 8) + "&uuid=" + AesHex(token, 8))["data"]["code"]
            .asString();
    };
    EXPECT_EQ(open("13800000001", "demo0001"), "OK");
    EXPECT_EQ(open("13800000001", "demo0001"), "OK");
    EXPECT_EQ(open("13800000001", "demo0001"), "LIMIT") << "the customer's bound";
    EXPECT_EQ(open("13800000002", "demo0002"), "OK");
    EXPECT_EQ(open("13800000002", "demo0002"), "LIMIT") << "the bound of all";
}

// 32 accounts minted through the web, each logged in to the message service 16 times (8 web logins, 2 message
// sessions each: within the bounds of a web session and an account), are the crowd: with the shared visitor
// account they hold at most half of the server's places, so 500 of their 512 sessions are taken and the owner of
// an older account still logs in. Before, minted accounts counted as owners: 64 of them with 8 web logins each
// filled the server and refused the owner 40 times of 40.
TEST_F(WebServerTest, MintedAccountsHoldOnlyTheCrowdsShareOfMessagePlaces) {
    constexpr int kMinted = 32, kWebLogins = 8;
    ASSERT_TRUE(server.Hook("reset", OpeningBounds(kMinted, kMinted))["ok"].asBool());
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < 2000 && files.rlim_max >= 2000) {
        files.rlim_cur = 2000;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    std::vector<std::pair<std::string, std::string>> minted;
    ASSERT_NO_FATAL_FAILURE(MintDemoAccounts(kMinted, minted));
    const int messagePort = server.Port("message_demo");
    auto messageLogin = [&](const std::string& user, const std::string& password) {
        const std::string sid = CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                                    LoginParam(user, password, "demo"))["sid"]
                                    .asString();
        EXPECT_FALSE(sid.empty());
        std::vector<std::unique_ptr<trade_test::Client>> sessions;
        std::vector<int> results;
        for (int k = 0; k < MessageServer::kMaxSessionsPerWebSession; ++k) {
            sessions.push_back(std::make_unique<trade_test::Client>(messagePort));
            wire::MessageLoginRequest r;
            r.strSessionId = sid;
            r.strLoginName = user;
            r.strCompanyId = "1";
            r.strEnvironment = "demo";
            sessions.back()->Send(r, 1);
        }
        for (auto& c : sessions) {
            const auto answer = c->Until(wire::kCodeMessageLoginAnswer);
            results.push_back(answer.empty() ? -1 : trade_test::Body<wire::MessageLoginAnswer>(answer.back())->cResult);
        }
        return std::make_pair(std::move(sessions), results);
    };
    // Four clients at a time, as the password pool checks more than one login at once.
    std::vector<std::unique_ptr<trade_test::Client>> crowd;
    std::mutex lock;
    int in = 0, refused = 0;
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([&, t] {
            for (int i = t; i < kMinted; i += 4)
                for (int w = 0; w < kWebLogins; ++w) {
                    auto [sessions, results] = messageLogin(minted[i].first, minted[i].second);
                    std::lock_guard<std::mutex> hold(lock);
                    for (const int r : results)
                        ++(r == 0 ? in : refused);
                    for (auto& c : sessions)
                        crowd.push_back(std::move(c));
                }
        });
    for (std::thread& t : clients)
        t.join();
    RecordProperty("crowd_sessions_in", in);
    RecordProperty("crowd_sessions_refused", refused);
    EXPECT_EQ(in, kMaxSessionConnections / 2);
    EXPECT_EQ(refused, kMinted * kWebLogins * MessageServer::kMaxSessionsPerWebSession - in);
    const auto [owner, ownerResults] = messageLogin("31000002", "demo0002");
    EXPECT_EQ(ownerResults, (std::vector<int>{0, 0}));
}

// The trade server counts accounts minted through the web among the crowd as it counts the shared visitor account:
// with 460 visitor sessions in, 60 accounts minted just now each log in to trade once, 40 of them fill the crowd's
// half of the places and the other 20 are refused as busy, while the owner of an older account logs in. Counted as
// owners, the 60 would all be in (the places of the other half are free).
TEST_F(WebServerTest, MintedAccountsHoldOnlyTheCrowdsShareOfTradePlaces) {
    constexpr int kVisitors = 460, kMinted = 60, kAtOnce = 30;
    constexpr int kShare = kMaxSessionConnections / 2;
    ASSERT_TRUE(server.Hook("reset", OpeningBounds(kMinted, kMinted))["ok"].asBool());
    std::vector<std::pair<std::string, std::string>> minted;
    ASSERT_NO_FATAL_FAILURE(MintDemoAccounts(kMinted, minted));
    const int tradePort = server.Port("trade_demo");
    std::vector<std::unique_ptr<trade_test::Client>> crowd;
    // Logs each of the accounts in on a connection of its own, kAtOnce at a time (the password pool checks a few of
    // one person's logins at once and holds some more); the logins taken in and those refused as busy.
    auto logInAll = [&](const std::vector<std::pair<std::string, std::string>>& accounts) {
        int in = 0, busy = 0;
        for (size_t from = 0; from < accounts.size(); from += kAtOnce) {
            std::vector<std::unique_ptr<trade_test::Client>> batch;
            for (size_t i = from; i < std::min(accounts.size(), from + kAtOnce); ++i) {
                batch.push_back(std::make_unique<trade_test::Client>(tradePort, 1, 5000 + crowd.size() + i));
                batch.back()->Send(trade_test::AccountLogin(accounts[i].first.c_str(), accounts[i].second.c_str()), 1);
            }
            for (auto& c : batch) {
                const auto f = c->FirstOf({wire::kCodeLoginReply, wire::kCodeSimpleResponse}, std::chrono::seconds(60));
                if (!f) {
                    ADD_FAILURE() << "a login not answered";
                } else if (f->wCode == wire::kCodeLoginReply) {
                    ++in;
                } else {
                    EXPECT_EQ(trade_test::Body<wire::SimpleResponse>(*f)->nResult, 40u) << "server busy";
                    ++busy;
                }
                crowd.push_back(std::move(c));
            }
        }
        return std::make_pair(in, busy);
    };
    const auto [visitorsIn, visitorsBusy] =
        logInAll(std::vector<std::pair<std::string, std::string>>(kVisitors, {"300000888", "guest888"}));
    ASSERT_EQ(visitorsIn, kVisitors);
    ASSERT_EQ(visitorsBusy, 0);
    const auto [mintedIn, mintedBusy] = logInAll(minted);
    RecordProperty("minted_trade_sessions_in", mintedIn);
    RecordProperty("minted_trade_sessions_refused", mintedBusy);
    EXPECT_EQ(mintedIn, kShare - kVisitors);
    EXPECT_EQ(mintedBusy, kMinted - (kShare - kVisitors));
    int owner = 0;
    for (int i = 0; i < 3; ++i) {
        trade_test::Client c(tradePort, 1, 9000 + i);
        owner += trade_test::LogIn(c, "31000004", "demo0004") != 0u ? 1 : 0;
    }
    EXPECT_EQ(owner, 3);
}

namespace {

// Sends data on fd (blocking in steps of poll) until all is sent, the peer stops taking it or timeout passes; the
// bytes sent.
size_t SendWithin(int fd, const std::string& data, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    size_t sent = 0;
    while (sent < data.size() && std::chrono::steady_clock::now() < until) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
    }
    return sent;
}

// What the server answered on fd within timeout, up to its close.
std::string ReadAnswer(int fd, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::string out;
    char buf[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return out;
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0)
            return out;
        out.append(buf, static_cast<size_t>(n));
    }
}

} // namespace

// Uploads left unfinished (each announcing 20 MiB and sending 16) fill the share of memory that large bodies have,
// 64 MiB, and no more: the ones past it are refused (503), and meanwhile a request with a body of half a MiB, a
// web login and a plain request are all answered. A body larger than 1 MiB is taken on the upload path only:
// elsewhere it is refused in the reply's body before it is read. Before, 13 such uploads on any path filled the
// 256 MiB all requests shared, and every other request got 503 until their body's deadline (30 s).
TEST_F(WebServerTest, UnfinishedUploadsFillOnlyTheirShareOfMemory) {
    constexpr size_t kAnnounced = 20u << 20, kSent = 16u << 20;
    const std::string header = "POST /log/public/app/uploadLog HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                               std::to_string(kAnnounced) + "\r\n\r\n";
    const std::string part = header + std::string(kSent, 'u');
    std::vector<int> uploads;
    int refused = 0;
    for (int i = 0; i < 6; ++i) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        SendWithin(fd, part, std::chrono::seconds(20));
        // Sent is not yet read: the server has taken the bytes once none wait in the socket, or it has answered.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int unsent = 1;
        pollfd p{fd, POLLIN, 0};
        while (std::chrono::steady_clock::now() < until && poll(&p, 1, 10) == 0 && ioctl(fd, SIOCOUTQ, &unsent) == 0 &&
               unsent > 0) {
        }
        if (poll(&p, 1, 0) > 0) {
            const std::string answer = ReadAnswer(fd, std::chrono::seconds(10));
            EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
            ++refused;
            close(fd);
        } else {
            EXPECT_EQ(unsent, 0);
            uploads.push_back(fd);
        }
    }
    RecordProperty("uploads_held", static_cast<int>(uploads.size()));
    EXPECT_GE(refused, 2);
    EXPECT_LE(uploads.size() * kSent, size_t{64} << 20);

    const Json::Value half = CallJson("POST", "/bo/v2/user/login", std::string(512 * 1024, 'x'));
    EXPECT_EQ(half["code"].asString(), "PARAM_ERROR") << "a half-MiB body is read and answered by its service";
    EXPECT_EQ(Call("GET", "/news/demo/queryVersion").status, 200);
    EXPECT_EQ(CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                  LoginParam("31000001", "demo0001", "demo"))["code"]
                  .asString(),
              "success");

    // 20 MiB announced on another path: refused in the body at once, without a byte of it sent.
    const int other = ConnectLoopback(port);
    ASSERT_GE(other, 0);
    const std::string elsewhere =
        "POST /news/demo/queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(kAnnounced) +
        "\r\n\r\n";
    ASSERT_EQ(SendWithin(other, elsewhere, std::chrono::seconds(5)), elsewhere.size());
    const std::string answer = ReadAnswer(other, std::chrono::seconds(10));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("{\"code\":\"error\""), std::string::npos) << answer;
    close(other);
    for (const int fd : uploads)
        close(fd);
}

// A crowd of unfinished bodies (190 of 1 MiB, each but its last bytes) and one of unfinished headers (1,200 of
// 60 KiB without their end) together: the bodies hold their 192 MiB share, the headers past each connection's first
// 8 KiB a share of 32 MiB of their own (the ones past it are refused, 503), and meanwhile the owner's requests (a
// plain request, a web login, a form of 4 KiB) are all answered, since the first 8 KiB of a request are always
// read; the server grows by what the shares hold, 256 MiB at most. Before, headers and bodies shared 256 MiB, and
// together they refused the owner 58 requests of 119 and 19 web logins of 29.
TEST_F(WebServerTest, UnfinishedHeadersAndBodiesLeaveRoomForSmallRequests) {
    constexpr int kBodies = 190, kHeaders = 1200;
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_max < kBodies + kHeaders + 200)
        GTEST_SKIP() << "the descriptor limit " << files.rlim_max << " is too low";
    if (files.rlim_cur < kBodies + kHeaders + 200) {
        files.rlim_cur = kBodies + kHeaders + 200;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    const long before = ProcessMemoryKb(server.Pid(), "VmRSS");
    ASSERT_TRUE(ResetPeakMemory(server.Pid()));
    std::vector<int> crowd;
    const std::string body =
        "POST /news/demo/queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(1u << 20) +
        "\r\n\r\n" + std::string((1u << 20) - 16, 'b');
    for (int i = 0; i < kBodies; ++i) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        SendWithin(fd, body, std::chrono::seconds(5));
        crowd.push_back(fd);
    }
    const std::string header =
        "GET /news/demo/queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(60 * 1024, 'p');
    for (int i = 0; i < kHeaders; ++i) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        SendWithin(fd, header, std::chrono::seconds(2));
        crowd.push_back(fd);
    }
    // The crowd taken in before the owner asks: the headers past the share refused, however long the listener takes
    // to read them all on a busy machine.
    auto refusedSoFar = [&] {
        int refused = 0;
        for (size_t i = kBodies; i < crowd.size(); ++i) {
            char answer[12] = {};
            refused += recv(crowd[i], answer, sizeof answer, MSG_DONTWAIT | MSG_PEEK) == sizeof answer &&
                       std::string(answer, sizeof answer) == "HTTP/1.1 503";
        }
        return refused;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (refusedSoFar() < kHeaders - 640 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int asked = 0, served = 0;
    for (int i = 0; i < 5; ++i) {
        const Json::Value version = CallJson("GET", "/news/demo/queryVersion");
        served += version["code"].asString() == "success" && !version["data"]["version"].asString().empty();
        served += CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                      LoginParam("31000002", "demo0002", "demo"))["code"]
                      .asString() == "success";
        // A body of 4 KiB that is no JSON: read whole and answered by the service itself.
        const Json::Value bo = CallJson("POST", "/bo/v2/user/login", std::string(4096, 'x'));
        served += bo["code"].asString() == "PARAM_ERROR" && bo["msg"].asString() == "username and password are needed";
        asked += 3;
    }
    const int headersRefused = refusedSoFar();
    const long grown = ProcessMemoryKb(server.Pid(), "VmHWM") - before;
    for (const int fd : crowd)
        close(fd);
    RecordProperty("server_grown_kib", static_cast<int>(grown));
    EXPECT_LE(grown, static_cast<long>(kWebMaxBuffered / 1024));
    RecordProperty("owner_requests_served", served);
    RecordProperty("owner_requests_asked", asked);
    RecordProperty("headers_refused", headersRefused);
    EXPECT_EQ(served, asked);
    // 32 MiB hold 470 to 630 headers of 52 KiB past their reserve (and up to a read's 16 KiB of room each): the
    // rest are refused.
    EXPECT_GE(headersRefused, kHeaders - 640);
    EXPECT_LE(headersRefused, kHeaders - 460);
}

// Uploads answered while more arrive: the one being answered is copied by the listener and the service (about three
// times its 19 MiB), so they are answered one at a time, and the server, which gives freed blocks back, grows by
// the large bodies' share (64 MiB), one answer's copies (60 MiB) and what the workers and the allocator hold besides
// (36 MiB of room: 122 to 141 MiB in all measured on a busy machine). Before, 8 clients sending 16 uploads grew it
// by 270 MB, and with unfinished requests besides it reached 547 MB.
TEST_F(WebServerTest, UploadsBeingAnsweredHoldTheirShareOfMemoryAndOneAnswersCopies) {
    constexpr size_t kFile = 19u << 20;
    const std::string form = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"log.zip\"\r\n\r\n" +
                             std::string(kFile, 'z') + "\r\n--b--\r\n";
    const std::string upload = "POST /log/public/app/uploadLog HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                               "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                               std::to_string(form.size()) + "\r\n\r\n" + form;
    const long before = ProcessMemoryKb(server.Pid(), "VmRSS");
    ASSERT_TRUE(ResetPeakMemory(server.Pid()));
    std::atomic<int> kept{0}, refused{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&] {
            for (int round = 0; round < 2; ++round) {
                const std::string answer = RawRequest(port, upload);
                if (answer.rfind("HTTP/1.1 503", 0) == 0)
                    ++refused;
                else if (answer.find("{\"code\":\"0\"") != std::string::npos)
                    ++kept;
            }
        });
    for (std::thread& t : clients)
        t.join();
    const long grown = ProcessMemoryKb(server.Pid(), "VmHWM") - before;
    RecordProperty("uploads_kept", kept.load());
    RecordProperty("server_grown_kib", static_cast<int>(grown));
    EXPECT_GE(kept.load(), 4);
    EXPECT_EQ(kept.load() + refused.load(), 16) << "every upload kept or refused with 503";
    EXPECT_LE(grown, long{64 + 3 * 20 + 36} * 1024);
}

// A client without a login that sends twice the bound in log uploads leaves at most the folder's bound on disk: every
// upload is answered success and kept, the oldest making room, so the folder holds the newest within
// kWebUploadsKeptFiles and kWebUploadsKeptBytes however many come, and an honest upload after the flood is kept whole,
// until as many one-byte uploads after it remove it (well under a second; the docs say so). Before, nothing counted
// or removed them: one client kept 180 uploads of 19 MiB in 35 s.
TEST_F(WebServerTest, UploadsKeepOnlyTheNewestWithinTheFoldersBoundOnDisk) {
    auto request = [](const std::string& file) {
        const std::string form = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"log.zip\"\r\n\r\n" +
                                 file + "\r\n--b--\r\n";
        return "POST /log/public/app/uploadLog HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
               std::to_string(form.size()) + "\r\n\r\n" + form;
    };
    const std::filesystem::path folder = server.DataDir() / "uploads";
    std::uintmax_t mostFiles = 0, mostBytes = 0;
    auto measure = [&] {
        std::uintmax_t files = 0, bytes = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            ++files;
            bytes += e.file_size();
        }
        mostFiles = std::max(mostFiles, files);
        mostBytes = std::max(mostBytes, bytes);
    };
    auto succeeded = [](const std::string& answer) { return answer.find("{\"code\":\"0\"") != std::string::npos; };

    // Twice the bound in bytes in uploads of 19 MiB, so that every one kept at first is removed for a newer one,
    // then many small ones: the bound in bytes, then the one in files.
    const std::string large = request(std::string(19u << 20, 'z'));
    const int kLarge = static_cast<int>(2 * kWebUploadsKeptBytes / (19u << 20)) + 1;
    int answered = 0;
    for (int i = 0; i < kLarge; ++i) {
        answered += succeeded(RawRequest(port, large)) ? 1 : 0;
        measure();
    }
    EXPECT_EQ(answered, kLarge);
    EXPECT_LE(mostBytes, kWebUploadsKeptBytes);
    EXPECT_GE(mostBytes, kWebUploadsKeptBytes - (20u << 20)) << "the newest are kept up to the bound";
    const int kSmall = static_cast<int>(kWebUploadsKeptFiles) * 2;
    answered = 0;
    for (int i = 0; i < kSmall; ++i) {
        answered += succeeded(RawRequest(port, request("PK small " + std::to_string(i)))) ? 1 : 0;
        measure();
    }
    EXPECT_EQ(answered, kSmall);
    EXPECT_LE(mostFiles, kWebUploadsKeptFiles);

    // The honest upload after the flood is kept, with the newest of the flood beside it.
    const std::string honest = "PK the owner's log";
    ASSERT_TRUE(succeeded(RawRequest(port, request(honest))));
    std::vector<std::string> contents;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(contents.size(), kWebUploadsKeptFiles);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), honest), 1);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), "PK small " + std::to_string(kSmall - 1)), 1);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), "PK small 0"), 0);
    RecordProperty("uploads_sent_mib", kLarge * 19);
    RecordProperty("most_files_kept", static_cast<int>(mostFiles));
    RecordProperty("most_bytes_kept", static_cast<int>(mostBytes));

    // How long the honest upload stays: any kWebUploadsKeptFiles uploads after it, of one byte each, remove it, as
    // fast as one client sends them.
    const auto started = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kWebUploadsKeptFiles; ++i)
        ASSERT_TRUE(succeeded(RawRequest(port, request("x"))));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "x");
    }
    RecordProperty("honest_upload_removed_after_ms", static_cast<int>(took.count()));
    EXPECT_LT(took, std::chrono::seconds(5));
}

// The trailer lines after a chunked body's last chunk are bounded (8 KiB): a client that keeps sending them is
// answered 400 by the gate and closed, while a request with a short trailer is answered as the same request without
// it, its body whole (before, every one was answered 400 "no such service"). Before, the trailers had no bound and
// were searched again from their start at every read: one connection kept a core busy for its whole body deadline
// and pushed 29.7 MiB past the 20 MiB limit.
TEST_F(WebServerTest, ChunkedTrailersAreBounded) {
    const std::string start = "POST /risk HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                              "Connection: close\r\n\r\n5\r\nabcde\r\n0\r\n";
    // A short trailer is answered as the same request without it.
    const std::string withoutTrailer = RawRequest(port, start + "\r\n");
    ASSERT_EQ(withoutTrailer.rfind("HTTP/1.1 200", 0), 0u) << withoutTrailer;
    EXPECT_NE(withoutTrailer.find("\"success\""), std::string::npos) << withoutTrailer;
    for (const std::string trailer : {"X-Trailer: 1\r\n", "X-Trailer: 1\r\nX-Other: two words\r\n"}) {
        const std::string shortOne = RawRequest(port, start + trailer + "\r\n");
        EXPECT_EQ(shortOne.substr(shortOne.find("\r\n\r\n")), withoutTrailer.substr(withoutTrailer.find("\r\n\r\n")))
            << shortOne;
        EXPECT_EQ(shortOne.rfind("HTTP/1.1 200", 0), 0u) << shortOne;
    }
    // A form in two chunks and a trailer: the service reads the whole form (the right password logs in).
    const std::string form = "apiUser=tessera-demo&param=" + LoginParam("31000001", "demo0001", "demo");
    const size_t half = form.size() / 2;
    std::ostringstream chunks;
    chunks << std::hex << half << "\r\n"
           << form.substr(0, half) << "\r\n"
           << form.size() - half << "\r\n"
           << form.substr(half) << "\r\n0\r\nX-Trailer: 1\r\n\r\n";
    const std::string login =
        RawRequest(port, "POST /news/demo/loginApi HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n\r\n" +
                             chunks.str());
    EXPECT_EQ(ParseJson(login.substr(login.find("\r\n\r\n") + 4))["code"].asString(), "success") << login;

    const int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(SendWithin(fd, start, std::chrono::seconds(5)), start.size());
    const std::string line = "X-Trailer: " + std::string(100, 't') + "\r\n";
    size_t sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string answer;
    while (sent < (size_t{4} << 20) && std::chrono::steady_clock::now() < until) {
        const size_t n = SendWithin(fd, line, std::chrono::seconds(2));
        sent += n;
        if (n < line.size())
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0)
            break; // answered
    }
    answer = ReadAnswer(fd, std::chrono::seconds(10));
    close(fd);
    RecordProperty("trailer_bytes_sent", static_cast<int>(sent));
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    EXPECT_NE(answer.find("Content-Length: 0\r\n"), std::string::npos) << answer;
    EXPECT_LT(sent, size_t{1} << 20) << "sent before the server refused";
}

// The gate holds at most kWebMaxConnections connections: once it holds that many, a client past them is closed at
// once, unanswered, and when the clients held leave, their places come back and requests are served again.
// The gate takes connections in turn, so on a loaded machine the first reach their deadline before the last are
// taken. Each held client therefore announces a 20 MiB upload (the longest deadline, 30 s) and asks to be told to go
// on: the gate's "100 Continue" shows it holds the connection. One closed meanwhile is opened again, and a client past
// them is tried only while every held one has its answer. With silent held clients (header deadline 5 s), on one core
// beside 24 busy loops, no client past them was refused in 50 tries.
TEST_F(WebServerTest, TheGateHoldsAtMostItsConnectionCap) {
    const size_t wanted = kWebMaxConnections + 200;
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_max < wanted)
        GTEST_SKIP() << "the descriptor limit " << files.rlim_max << " is below " << wanted;
    if (files.rlim_cur < wanted) {
        files.rlim_cur = wanted;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    const std::string header = "POST /log/public/app/uploadLog HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: multipart/form-data; boundary=b\r\nExpect: 100-continue\r\n"
                               "Content-Length: " +
                               std::to_string(20u << 20) + "\r\n\r\n";
    const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
    struct Held {
        int fd = -1;
        std::string answer; // what the gate sent
        bool closed = false;
    };
    auto connectHeld = [&] {
        Held h;
        h.fd = ConnectLoopback(port);
        if (h.fd >= 0 && SendWithin(h.fd, header, std::chrono::seconds(10)) != header.size())
            h.closed = true;
        return h;
    };
    // Reads what the gate sent to each, waiting up to timeout for the first news.
    auto look = [](const std::vector<Held*>& all, std::chrono::milliseconds timeout) {
        std::vector<pollfd> polled;
        for (const Held* h : all)
            polled.push_back({h->fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), static_cast<int>(timeout.count())) <= 0)
            return;
        for (size_t i = 0; i < all.size(); ++i) {
            if (!polled[i].revents)
                continue;
            char buf[256];
            ssize_t n;
            while ((n = recv(all[i]->fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
                all[i]->answer.append(buf, static_cast<size_t>(n));
            all[i]->closed = all[i]->closed || n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    };
    std::vector<Held> held;
    for (size_t i = 0; i < kWebMaxConnections; ++i) {
        held.push_back(connectHeld());
        ASSERT_GE(held.back().fd, 0) << i;
    }
    std::vector<Held*> all;
    for (Held& h : held)
        all.push_back(&h);
    auto anyClosed = [&] { return std::any_of(held.begin(), held.end(), [](const Held& h) { return h.closed; }); };

    bool refused = false, overCap = false;
    int reopened = 0, tries = 0;
    const auto started = std::chrono::steady_clock::now();
    while (!refused && !overCap && std::chrono::steady_clock::now() - started < std::chrono::seconds(120)) {
        look(all, std::chrono::milliseconds(100));
        for (Held& h : held)
            if (h.closed) {
                close(h.fd);
                h = connectHeld();
                ASSERT_GE(h.fd, 0);
                ++reopened;
            }
        if (!std::all_of(held.begin(), held.end(), [&](const Held& h) { return h.answer == goOn; }))
            continue;
        // Every held connection is in the gate: one more is closed at once, unanswered, unless a held one was
        // closed meanwhile.
        ++tries;
        Held extra = connectHeld();
        ASSERT_GE(extra.fd, 0);
        const auto asked = std::chrono::steady_clock::now();
        while (!extra.closed && extra.answer.empty() &&
               std::chrono::steady_clock::now() - asked < std::chrono::seconds(30))
            look({&extra}, std::chrono::milliseconds(100));
        if (extra.closed && extra.answer.empty()) {
            refused = true;
        } else if (!extra.answer.empty()) {
            EXPECT_EQ(extra.answer, goOn);
            // Taken: a held one must have been closed before (its end has come by now).
            look(all, std::chrono::seconds(2));
            overCap = !anyClosed();
        }
        close(extra.fd);
    }
    RecordProperty("held_reopened", reopened);
    RecordProperty("clients_past_the_held_tried", tries);
    RecordProperty(
        "ms_until_refused",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    EXPECT_FALSE(overCap) << "a connection taken while the gate held " << kWebMaxConnections;
    EXPECT_TRUE(refused);
    // The held clients leave (each stops sending): the gate closes each and gives its place back.
    int closed = 0;
    for (const Held& h : held)
        shutdown(h.fd, SHUT_WR);
    for (const Held& h : held) {
        closed += h.closed || ClosedByPeer(h.fd, std::chrono::seconds(20)) ? 1 : 0;
        close(h.fd);
    }
    EXPECT_EQ(closed, static_cast<int>(kWebMaxConnections));
    EXPECT_EQ(Call("GET", "/news/demo/queryVersion").status, 200);
}
