#pragma once

// A client of a demo platform's trade server through the session library, driven as the terminal's session
// controller drives it: connect, log an account in, send market orders and wait for their simple responses by client
// sequence; after a lost connection, connect and log in again (the library then sends the unanswered orders again).
// It is its own trade-data store and records what tests and benchmarks read: every simple response by client
// sequence, and which position each order opened (from the position pushes and the position list).

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "session/Commands.h"
#include "session/QdConSession.h"

class SessionClient : public IQdConSessionHandler, public CTradeDataBase {
public:
    SessionClient() : m_session(CQdConSession::Open(this)) { m_session->SetTradeData(this); }
    ~SessionClient() override { m_session->Close(); }
    SessionClient(const SessionClient&) = delete;
    SessionClient& operator=(const SessionClient&) = delete;

    // Connects channel 0 to the loopback port (again and again while the server refuses) and logs the account in.
    // False when no login succeeded within the time.
    bool LogIn(std::uint16_t port, const CString& account, const CString& password,
               std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::unique_lock<std::mutex> hold(m_lock);
        m_loggedIn = false;
        while (std::chrono::steady_clock::now() < end) {
            m_connected = m_failed = false;
            hold.unlock();
            m_session->Connect(0, u"127.0.0.1", port, PROXY_TYPE_NONE, u"", 0, u"", u"");
            hold.lock();
            m_changed.wait_until(hold, end, [&] { return m_connected || m_failed; });
            if (!m_connected) {
                hold.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                hold.lock();
                continue;
            }
            ZEP4_USERLOGIN login;
            login.SetAccountLogin(account, password);
            m_lost = false;
            hold.unlock();
            m_session->Login2(login);
            hold.lock();
            if (m_changed.wait_until(hold, end, [&] { return m_loggedIn || m_lost; }) && m_loggedIn)
                return true;
        }
        return false;
    }
    std::uint32_t UserId() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_userId;
    }
    std::uint32_t AccountId() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_accountId;
    }

    // A market order of 'seq' opening (position 0) or closing a position of the logged-in account, with no
    // accepted-range check.
    ZEP4_DATA_ORDER MarketOrder(std::uint32_t seq, const CString& symbol, std::uint8_t dir, double volume, double price,
                                std::uint32_t position = 0) {
        ZEP4_DATA_ORDER order;
        CCommTools::ZeroStruct(&order);
        order.type = position ? wire::kOrderTypeClose : wire::kOrderTypeMarket;
        order.dir = dir;
        order.pos = position;
        order.symbol = symbol;
        order.volume = volume;
        order.price = price;
        order.accountid = UserId();
        order.seq = seq;
        return order;
    }
    void SendMarketOrder(std::uint32_t seq, const CString& symbol, std::uint8_t dir, double volume, double price,
                         std::uint32_t position = 0) {
        m_session->PendOrder(0, MarketOrder(seq, symbol, dir, volume, price, position));
    }
    // Orders on their way together, handed to the session at once.
    void SendOrders(const std::vector<ZEP4_DATA_ORDER>& orders) { m_session->PendOrders(0, orders); }

    // Waits for the first simple response answering seq.
    bool WaitAnswer(std::uint32_t seq, SimpleResponseInfo* out, std::chrono::milliseconds timeout) {
        if (!WaitAnswers({seq}, timeout))
            return false;
        if (out) {
            std::lock_guard<std::mutex> hold(m_lock);
            *out = m_answers.find(seq)->second.front();
        }
        return true;
    }
    // Waits until each of seqs has a simple response (several orders in flight): the waiter wakes once, when the last
    // of them arrives, not once for each. False on a time-out.
    bool WaitAnswers(const std::vector<std::uint32_t>& seqs, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> hold(m_lock);
        Waiter waiter;
        for (std::uint32_t seq : seqs)
            if (!m_answers.count(seq))
                waiter.missing.push_back(seq);
        if (waiter.missing.empty())
            return true;
        m_waiters.push_back(&waiter);
        const bool answered = m_changed.wait_for(hold, timeout, [&] { return waiter.missing.empty(); });
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
        return answered;
    }
    // As WaitAnswers, and takes the first answer of each of seqs into answers (in the order of seqs): the client
    // forgets them, and the position each order opened, so that a long run keeps nothing it has read.
    bool TakeAnswers(const std::vector<std::uint32_t>& seqs, std::vector<SimpleResponseInfo>& answers,
                     std::chrono::milliseconds timeout) {
        if (!WaitAnswers(seqs, timeout))
            return false;
        std::lock_guard<std::mutex> hold(m_lock);
        answers.clear();
        for (std::uint32_t seq : seqs) {
            const auto it = m_answers.find(seq);
            answers.push_back(it->second.front());
            m_answers.erase(it);
        }
        return true;
    }
    // The position an order opened, forgotten once read (0 while none is known).
    std::uint32_t TakePositionOfOrder(std::uint32_t orderId) {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_positionOfOrder.find(orderId);
        if (it == m_positionOfOrder.end())
            return 0;
        const std::uint32_t position = it->second;
        m_positionOfOrder.erase(it);
        return position;
    }
    // Every simple response by the client sequence it answered, in arrival order.
    std::map<std::uint32_t, std::vector<SimpleResponseInfo>> Answers() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_answers;
    }
    // The position an order opened (0 while none is known): from its position push, or from the position list.
    std::uint32_t PositionOfOrder(std::uint32_t orderId) {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_positionOfOrder.find(orderId);
        return it == m_positionOfOrder.end() ? 0 : it->second;
    }
    // Pages through the account's open positions (learning which order opened each); false on a time-out.
    bool LoadPositions(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::uint32_t offset = 0;
        for (;;) {
            std::unique_lock<std::mutex> hold(m_lock);
            m_pageDone = false;
            const std::uint32_t account = m_accountId;
            hold.unlock();
            m_session->GetPositionList(0, account, offset);
            hold.lock();
            if (!m_changed.wait_for(hold, timeout, [&] { return m_pageDone; }))
                return false;
            if (m_pageFinished || m_pageNextOffset <= offset)
                return true;
            offset = m_pageNextOffset;
        }
    }
    // Waits until the trade channel was lost.
    bool WaitLost(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, [&] { return m_lost; });
    }

    // ---- the session's handler ----
    void OnConnect(int channel) override {
        Set(channel, [&] { m_connected = true; });
    }
    void OnConnectFail(int channel) override {
        Set(channel, [&] { m_failed = true; });
    }
    void OnDisconnect(int channel) override {
        Set(channel, [&] {
            m_lost = true;
            m_loggedIn = false;
        });
    }
    void OnError(int) override {}
    void OnLoginResult(int, std::uint8_t) override {}
    void OnKeepAlive(int) override {}
    void OnCommandsQueued() override {}
    void OnLoginUserInfo(int, int, LoginUserInfo* info) override {
        std::unique_ptr<LoginUserInfo> owned(info);
        Set(0, [&] {
            if (owned->result == 0) {
                m_loggedIn = true;
                m_userId = owned->user.m_nUserID;
                m_accountId = owned->account.m_nID;
            } else {
                m_lost = true; // a refused login ends the attempt
            }
        });
    }
    void OnMessagePush(int, char* json) override { delete[] json; }

    // ---- the trade-data store: commands are read as they arrive ----
    void PushCommand(zep4::CCmdBase* p) override {
        std::unique_ptr<zep4::CCmdBase> command(p);
        // Only the last answer a waiter waits for and a list page wake the waiters (the other commands of an order
        // and the other answers wake nobody), after the lock is let go, so that a waiter woken does not block on it
        // at once.
        bool waitedFor = false;
        std::unique_lock<std::mutex> hold(m_lock);
        if (const auto* answer = dynamic_cast<const zep4::CSimpleResponseAckCmd*>(p)) {
            SimpleResponseInfo info;
            if (answer->GetInfo(info)) {
                m_answers[info.nMessageId].push_back(info);
                for (Waiter* waiter : m_waiters) {
                    auto& missing = waiter->missing;
                    const auto it = std::find(missing.begin(), missing.end(), info.nMessageId);
                    if (it != missing.end()) {
                        missing.erase(it);
                        waitedFor = waitedFor || missing.empty();
                    }
                }
            }
        } else if (const auto* added = dynamic_cast<const zep4::CPosAddAckCmd*>(p)) {
            _st_Data2_Pos position;
            if (added->GetInfo(position))
                m_positionOfOrder[position.orderid] = position.posid;
        } else if (const auto* page = dynamic_cast<const zep4::CPosListAckCmd*>(p)) {
            std::vector<_st_Data2_Pos> positions;
            page->GetPosList(positions);
            for (const _st_Data2_Pos& position : positions)
                m_positionOfOrder[position.orderid] = position.posid;
            m_pageDone = true;
            m_pageFinished = page->IsFinish();
            m_pageNextOffset = page->GetOffset();
            waitedFor = true;
        }
        hold.unlock();
        if (waitedFor)
            m_changed.notify_all();
    }
    zep4::CCmdBase* PopCommand() override { return nullptr; }
    void SetIdentityText1(const CString&) override {}
    void SetLoginPassword(const CString&) override {}
    void SetIdentityText3(const CString&) override {}
    void SetIdentityText4(const CString&) override {}
    void SetUnusedValue(std::uint32_t) override {}
    void SetLibraryValue(std::int32_t) override {}
    void SetServerTime(std::int64_t) override {}
    bool Reset() override { return true; }
    void ClearLists() override {}
    void SetIdentityText5(const CString&) override {}
    void SetLibraryFlag1(std::uint8_t) override {}
    void SetLibraryFlag2(std::uint8_t) override {}

private:
    template <class F> void Set(int channel, F&& change) {
        if (channel != 0)
            return;
        std::lock_guard<std::mutex> hold(m_lock);
        change();
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    // A waiter of WaitAnswers: the sequences still unanswered.
    struct Waiter {
        std::vector<std::uint32_t> missing;
    };
    std::vector<Waiter*> m_waiters;
    bool m_connected = false, m_failed = false, m_lost = false, m_loggedIn = false;
    std::uint32_t m_userId = 0, m_accountId = 0;
    std::map<std::uint32_t, std::vector<SimpleResponseInfo>> m_answers;
    std::map<std::uint32_t, std::uint32_t> m_positionOfOrder;
    bool m_pageDone = false, m_pageFinished = false;
    std::uint32_t m_pageNextOffset = 0;
    std::unique_ptr<CQdConSession> m_session; // last: closed first, while everything it calls still exists
};
