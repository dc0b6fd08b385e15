#pragma once

// A session connection of the trade-server tests over libs/wire (no session library in between), and small helpers
// to read what it received, hold gold's price and build gold orders.

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PasswordHash.h"
#include "ServerLog.h"
#include "Store.h"
#include "support/DemoServer.h"
#include "wire/Codec.h"
#include "wire/Connection.h"

namespace trade_test {

// One session connection of the test: collects every frame it receives.
class Client {
public:
    // A connect not made within 10 s leaves the client closed (every wait on it then times out) rather than hang.
    Client(int port, std::uint8_t environment = 1, std::uint64_t instance = 42) {
        asio::ip::tcp::socket socket(m_io);
        auto connected = std::make_shared<std::error_code>(asio::error::timed_out);
        socket.async_connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
                             [connected](const std::error_code& ec) { *connected = ec; });
        m_io.run_one_for(std::chrono::seconds(10));
        m_io.restart();
        if (*connected) {
            std::error_code ignored;
            socket.close(ignored);
        }
        wire::ConnectionSettings settings;
        settings.bClient = true;
        settings.cSide = wire::kSideSession;
        settings.cEnvironment = environment;
        settings.nInstance = instance;
        wire::Connection::Handlers h;
        h.onFrame = [this](wire::Frame& f) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(std::move(f));
            m_cv.notify_all();
        };
        h.onClose = [this](wire::Connection::CloseReason) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            m_cv.notify_all();
        };
        m_conn = wire::Connection::Create(std::move(socket), settings, std::move(h));
        m_conn->Start();
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~Client() {
        m_conn->Close();
        m_work.reset();
        m_io.stop();
        m_thread.join();
    }
    template <class M> void Send(const M& m, std::uint32_t seq) { m_conn->Send(m, seq); }
    void SendRaw(std::vector<std::uint8_t> bytes) {
        m_conn->SendFrame(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    }
    // Waits until a frame of code has arrived (after those already taken) and returns every frame up to it.
    std::vector<wire::Frame> Until(std::uint16_t code, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::vector<wire::Frame> out;
        const bool found = m_cv.wait_for(lock, timeout, [&] {
            for (size_t i = m_taken; i < m_frames.size(); ++i)
                if (m_frames[i].wCode == code)
                    return true;
            return false;
        });
        if (!found)
            return out;
        while (m_taken < m_frames.size()) {
            out.push_back(m_frames[m_taken++]);
            if (out.back().wCode == code)
                break;
        }
        return out;
    }
    // Waits for the first frame of any of codes (after those already taken), takes every frame up to it and returns
    // it; nothing when none came within timeout.
    std::optional<wire::Frame> FirstOf(const std::vector<std::uint16_t>& codes,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        size_t at = 0;
        const bool found = m_cv.wait_for(lock, timeout, [&] {
            for (at = m_taken; at < m_frames.size(); ++at)
                if (std::find(codes.begin(), codes.end(), m_frames[at].wCode) != codes.end())
                    return true;
            return false;
        });
        if (!found)
            return std::nullopt;
        m_taken = at + 1;
        return m_frames[at];
    }
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_closed; });
    }

private:
    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work = asio::make_work_guard(m_io);
    std::shared_ptr<wire::Connection> m_conn;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<wire::Frame> m_frames;
    size_t m_taken = 0;
    bool m_closed = false;
};

inline std::vector<std::uint16_t> Codes(const std::vector<wire::Frame>& frames) {
    std::vector<std::uint16_t> out;
    for (const wire::Frame& f : frames)
        out.push_back(f.wCode);
    return out;
}

inline wire::AccountLoginRequest AccountLogin(const char* number, const char* password) {
    wire::AccountLoginRequest r;
    r.login.LoginType = wire::kLoginTypeAccount;
    r.login.LoginName = number;
    r.login.Password = password;
    r.login.CompanyId = 1;
    return r;
}

template <class M> const M* Body(const wire::Frame& f) {
    return std::get_if<M>(&f.body);
}

// Logs in and returns the login reply, after the whole login sequence (all zero when refused).
inline wire::LoginReply LogInReply(Client& c, const char* number, const char* password) {
    c.Send(AccountLogin(number, password), 1);
    const auto frames = c.Until(wire::kCodeListVersion);
    const auto* reply = frames.empty() ? nullptr : Body<wire::LoginReplyMessage>(frames[0]);
    return reply ? reply->record : wire::LoginReply{};
}
// The login reply's user id (0 when refused).
inline std::uint32_t LogIn(Client& c, const char* number, const char* password) {
    return LogInReply(c, number, password).user.m_nUserID;
}

// Stores a live web session of the account as the web login does (the session id only as its digest), for logins to
// the message server.
inline void AddWebSession(const DemoServer& server, const char* number, const std::string& sid) {
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(server.DataDir() / "platform.db", error)) << error;
    store.Transaction([&](Store& s) {
        Statement(s.Handle(), "INSERT INTO web_sessions (account_id, sid_digest, created, expiry) SELECT id, ?1, 0, ?2 "
                              "FROM accounts WHERE number = ?3")
            .Bind(1, PasswordHash::Digest(sid))
            .Bind(2, std::int64_t{4102444800000})
            .Bind(3, std::string(number))
            .Run();
    });
}

// Holds gold at bid through the price hook, so that fills and refusals don't depend on the simulated path.
inline bool FreezeGold(const DemoServer& server, double bid = 2650.00) {
    return server.FreezePrice("XAUUSD", bid);
}

// A buy order of gold for the account (the test sets the price and anything else it needs).
inline wire::OrderRequest<wire::kCodeOrderAdd> BuyGold(std::uint32_t user, std::uint8_t type, double volume,
                                                       std::uint32_t seq) {
    wire::OrderRequest<wire::kCodeOrderAdd> r;
    r.order.accountid = user;
    r.order.dir = 1;
    r.order.type = type;
    r.order.symbol = "XAUUSD";
    r.order.volume = volume;
    r.order.seq = seq;
    return r;
}

// A pending buy limit of 0.5 lots at 2640.00, below the frozen 2650.00: it waits.
inline wire::OrderRequest<wire::kCodeOrderAdd> WaitingBuyLimit(std::uint32_t user, std::uint32_t seq) {
    auto r = BuyGold(user, wire::kOrderTypeLimit, 0.5, seq);
    r.order.price = 2640.00;
    r.order.Type = 2;
    return r;
}

// A started platform with gold held at 2650.00 and the first demo account logged in on client.
class LoggedInTradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ASSERT_TRUE(FreezeGold(server));
        client = std::make_unique<Client>(server.Port("trade_demo"));
        user = LogIn(*client, "31000001", "demo0001");
        ASSERT_NE(user, 0u);
    }

    // Sets the stop levels of a buy position of gold (0: none).
    void SendLevels(std::uint32_t position, double stopLoss, double takeProfit, std::uint32_t seq) {
        wire::PositionChangeRequest r;
        r.position.posid = position;
        r.position.symbol = "XAUUSD";
        r.position.dr = 1;
        r.position.stoploss = stopLoss;
        r.position.takeprofit = takeProfit;
        r.nSeq = seq;
        client->Send(r, seq);
    }

    DemoServer server;
    std::unique_ptr<Client> client;
    std::uint32_t user = 0;
};

} // namespace trade_test
