// Requests the web services answer as what they are: a demo account opened through the web trades at once, and a
// login whose client half-closes its side after the request is checked and answered.

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "WebTestSupport.h"
#include "server/trade/TradeClient.h"
#include "support/LoopbackSocket.h"

using namespace webtest;

// The customer's query hands out a token, the token opens a demo account through /account/web, and the account's
// first trade login and market order on the trade port go through at once (before, the login was refused with 101
// until the platform restarted); the platform's records hold the order's position on the new account.
TEST_F(WebServerTest, ADemoAccountOpenedThroughTheWebTradesAtOnce) {
    const std::string phone = "13800000002";
    const Json::Value query = CustomerQuery(phone, "demo0002");
    ASSERT_EQ(query["result"]["code"].asString(), "OK") << query;
    const std::string token = query["result"]["result"]["uuid"].asString();
    const Json::Value made =
        CallJson("POST", "/account/web", "mobileNo=" + AesHex(phone, 8) + "&uuid=" + AesHex(token, 8));
    ASSERT_EQ(made["data"]["code"].asString(), "OK") << made;
    const std::string number = made["data"]["context"]["ZEP4"].asString();
    const std::string password = made["data"]["context"]["password"].asString();
    ASSERT_FALSE(number.empty());

    ASSERT_TRUE(trade_test::FreezeGold(server));
    trade_test::Client c(server.Port("trade_demo"));
    const wire::LoginReply login = trade_test::LogInReply(c, number.c_str(), password.c_str());
    ASSERT_NE(login.user.m_nUserID, 0u) << "the new account's trade login was refused";

    auto order = trade_test::BuyGold(login.user.m_nUserID, wire::kOrderTypeMarket, 0.1, 11);
    order.order.price = 2650.40;
    order.order.range = 30;
    c.Send(order, 11);
    const auto frames = c.Until(wire::kCodeSimpleResponse);
    ASSERT_FALSE(frames.empty());
    const auto* answer = trade_test::Body<wire::SimpleResponse>(frames.back());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->nResult, 0u);

    Json::Value ask(Json::objectValue);
    ask["account_id"] = Json::Int64(login.id);
    const Json::Value state = server.Hook("account_state", ask);
    ASSERT_TRUE(state["ok"].asBool()) << state;
    ASSERT_EQ(state["positions"].size(), 1u) << state;
    EXPECT_EQ(state["positions"][0]["symbol"].asString(), "XAUUSD");
    EXPECT_DOUBLE_EQ(state["positions"][0]["volume"].asDouble(), 0.1);
}

// A client that sends its login and then closes its sending side (as a client that has said all it will) still
// reads the answer: the right password logs in, by query and by form (before, the check was skipped as if the client
// had gone and the login answered "wrong account or password").
TEST_F(WebServerTest, AHalfClosedWebLoginWithTheRightPasswordSucceeds) {
    const std::string param = LoginParam("31000003", "demo0003", "demo");
    const struct {
        const char* what;
        std::string request;
    } kCases[] = {
        {"query", "GET /news/demo/loginApi?apiUser=tessera-demo&param=" + param +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"form", "POST /news/demo/loginApi HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                     std::to_string(27 + param.size()) + "\r\n\r\napiUser=tessera-demo&param=" + param},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.request.data(), c.request.size()), static_cast<ssize_t>(c.request.size()));
        ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
        timeval wait{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string answer;
        char buf[4096];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            answer.append(buf, static_cast<size_t>(n));
        close(fd);
        ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        const Json::Value reply = ParseJson(answer.substr(answer.find("\r\n\r\n") + 4));
        EXPECT_EQ(reply["code"].asString(), "success") << answer;
    }
}
