#pragma once

// The trading windows against a demo platform of the test's own: the session controller logs account 31000001 in,
// XAUUSD's price is frozen by the price hook and filed as the terminal's quote. What the platform did is read back
// from the positions and orders it pushes to the store.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/Config.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "support/StrayBoxGuard.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"

// What a platform wrote to its log so far.
inline std::string PlatformLog(const DemoServer& platform) {
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform.DataDir() / "log", ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class DemoTradeFixture : public ProgramFolderFixture {
protected:
    static constexpr double kBid = 2650.00;
    static constexpr double kAsk = 2650.40; // the platform's spread of XAUUSD: 40 points

    static int GoldCode() { return CodeIdOf("101"); }

    void SetUp() override {
        ProgramFolderFixture::SetUp();
        strayBoxes = std::make_unique<StrayBoxGuard>();
        ResetTradeSide();
        UseProgramTexts(0);
        RegisterResourceImages();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        WriteConfigCopies(CStringToUtf8(GetAppDir()), server.Ports());
        ASSERT_TRUE(server.FreezePrice("XAUUSD", kBid));
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CState::GetInstance()->m_bVisitorLogin = 0;
        AddDictSymbol(GoldCode(), u"101", 2, 1, u"现货黄金");
        BullionTradeStart(nullptr, "31000001", "demo0001", 0, TRUE, u"Demo");
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(PumpUntil(
            [&] {
                const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
                return controller->IsTradeLoggedIn() && gold && gold->pSymbol &&
                       controller->m_mapSymbolParams.count("XAUUSD") != 0;
            },
            30000));
        FileQuote(kBid, kAsk);
        TradeModule::GetInstance()->m_cCompanyValue = 0;
    }
    void TearDown() override {
        if (controller) {
            controller->SendMessage(WM_CLOSE, 0, 0);
            delete controller;
        }
        server.Stop();
        ResetTradeSide();
        strayBoxes.reset();
        ProgramFolderFixture::TearDown();
    }

    // The terminal's quote of XAUUSD, pushed to the trade windows as the feed's would be.
    void FileQuote(double bid, double ask) { FileQuote(GoldCode(), bid, ask, 10); }
    // The terminal's quote of a code, up by the change since the previous close.
    void FileQuote(int codeId, double bid, double ask, double change) {
        wire::FeedQuote q;
        q.nCodeId = codeId;
        q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
        q.fPreClose = static_cast<float>(bid - change);
        q.fOpen = q.fPreClose;
        q.fHigh = static_cast<float>(ask + change / 2);
        q.fLow = static_cast<float>(bid - change * 3 / 2);
        q.fPrice = static_cast<float>(bid);
        q.fChange = static_cast<float>(change);
        q.fBuy = static_cast<float>(ask);
        q.fSell = static_cast<float>(bid);
        q.nTime = 1'772'438'400;
        ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(codeId, q, SAVE_MARKET_LISTED));
        controller->PushQuoteToTradeWindows(codeId);
    }

    // Calls a hook of the platform with a JSON text and returns its answer; a refused hook fails the test.
    Json::Value Hook(const char* name, const std::string& json) const {
        Json::Value body;
        Json::Reader reader;
        EXPECT_TRUE(reader.parse(json, body)) << json;
        const Json::Value answer = server.Hook(name, body);
        EXPECT_TRUE(answer["ok"].asBool()) << name << ": " << answer.toStyledString();
        return answer;
    }
    // The company's order-sending delay, as the platform pushes it to the logged-in session.
    void SetCompanyDelay(int seconds) {
        Hook("company_edit", "{\"id\":1,\"order_delay\":" + std::to_string(seconds) + "}");
        ASSERT_TRUE(PumpUntil([&] { return TradeModule::GetInstance()->m_cCompanyValue == seconds; }, 10000));
    }
    // XAUUSD's slippage range for accounts of type 0 (0: no range check), once the terminal's record has it.
    void SetGoldRange(int points) {
        Hook("symbol_edit", "{\"action\":\"update\",\"group\":1,\"symbol\":\"XAUUSD\",\"fields\":{\"range0\":" +
                                std::to_string(points) + "}}");
        ASSERT_TRUE(PumpUntil(
            [&] {
                const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
                return gold && gold->pSymbol && gold->pSymbol->uRange_ == static_cast<unsigned>(points);
            },
            10000));
    }
    // XAUUSD's platform price frozen at the bid.
    void FreezeGold(double bid) const {
        Hook("price", "{\"symbol\":\"XAUUSD\",\"bid\":" + std::to_string(bid) + ",\"freeze\":true}");
    }
    // A holiday over XAUUSD from an hour ago to a day ahead of the platform's clock; returns its id.
    std::int64_t AddGoldHoliday() const {
        const std::int64_t now = Hook("clock", "{\"advance_ms\":0}")["now_ms"].asInt64() / 1000;
        return Hook("holiday_edit", "{\"action\":\"add\",\"fields\":{\"from_time\":" + std::to_string(now - 3600) +
                                        ",\"to_time\":" + std::to_string(now + 86400) +
                                        ",\"name\":\"Closed\",\"symbols\":\"XAUUSD\"}}")["id"]
            .asInt64();
    }
    // Removes the holiday; the platform builds its prices again, so gold is frozen again where it was.
    void RemoveHoliday(std::int64_t id) const {
        Hook("holiday_edit", "{\"action\":\"update\",\"id\":" + std::to_string(id) + ",\"fields\":{\"enable\":0,\"deleted\":1}}");
        FreezeGold(kBid);
    }

    // Open positions of the account as the platform pushed them.
    static int Positions() { return CTradeData::GetInstance()->GetPositionCount(); }

    DemoServer server;
    CBullionTraderDlg* controller = nullptr;
    std::unique_ptr<StrayBoxGuard> strayBoxes; // a box the test does not answer fails it
};
