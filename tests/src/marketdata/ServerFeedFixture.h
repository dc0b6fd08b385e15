#pragma once

// Tests that run the market-data feed against their own demo platform: a short retry interval, fresh market-data
// singletons over the feed library's own interfaces, the platform started on free loopback ports and stopped after.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <string>

#include "feed/FeedTimeouts.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "src/marketdata/FeedFixture.h"
#include "support/DemoServer.h"
#include "support/Pump.h"

// Waits for a condition the platform's answers must bring about (at most 10 s).
template <class Condition> bool WaitFor(Condition condition) {
    return PumpUntil(condition, 10000);
}

class ServerFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTimes = GetFeedTimeouts();
        FeedTimeouts times;
        times.retryInterval = std::chrono::milliseconds(100);
        SetFeedTimeouts(times);
        CDataInterface::DeleteInstance();
        CData::DeleteInstance();
        CState::DeleteInstance();
        CDataInterface::SetFactories(nullptr, nullptr); // the feed library's own interfaces
        CState::GetInstance()->SetRunning(true);
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
    }
    void TearDown() override {
        CDataInterface::DeleteInstance(); // stops both interfaces: no slot runs after this
        CData::DeleteInstance();
        CState::DeleteInstance();
        SetFeedTimeouts(m_savedTimes);
        if (m_server.Running())
            m_server.Stop();
    }
    // Starts the feed on the platform's demo market server; true once it is connected and `code` has a quote.
    bool ConnectFeedUntilQuoted(int code) {
        const ServerListBuffer servers(u"127.0.0.1", m_server.Port("market_demo"));
        CDataInterface::GetInstance()->Initialize(servers.List());
        CData* data = CData::GetInstance();
        return WaitFor([] { return CState::GetInstance()->m_nMarketState == NET_STATE_CONNECTED; }) &&
               WaitFor([data, code] {
                   MarketQuote quote;
                   return data->m_dict.HasCode(code) && data->m_market.GetOneMarket(code, quote, nullptr, false);
               });
    }
    // Moves the platform's clock on.
    void Advance(int ms) {
        Json::Value body;
        body["advance_ms"] = ms;
        ASSERT_TRUE(m_server.Hook("clock", body)["ok"].asBool());
    }

    DemoServer m_server;
    FeedTimeouts m_savedTimes;
};
