#pragma once

// The trading windows against a demo platform of the test's own: the session controller logs account 31000001 in,
// XAUUSD's price is frozen by the price hook and filed as the terminal's quote. What the platform did is read back
// from the positions and orders it pushes to the store.

#include <gtest/gtest.h>
#include <json/json.h>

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
#include "trading/BullionTraderDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeModule.h"

class DemoTradeFixture : public ProgramFolderFixture {
protected:
    static constexpr double kBid = 2650.00;
    static constexpr double kAsk = 2650.40; // the platform's spread of XAUUSD: 40 points

    static int GoldCode() { return CodeIdOf("101"); }

    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts(0);
        RegisterResourceImages();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        WriteConfigCopies(CStringToUtf8(GetAppDir()), server.Ports());
        Json::Value price;
        price["symbol"] = "XAUUSD";
        price["bid"] = kBid;
        price["freeze"] = true;
        ASSERT_TRUE(server.Hook("price", price)["ok"].asBool());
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
        ProgramFolderFixture::TearDown();
    }

    // The terminal's quote of XAUUSD, pushed to the trade windows as the feed's would be.
    void FileQuote(double bid, double ask) {
        wire::FeedQuote q;
        q.nCodeId = GoldCode();
        q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
        q.fPreClose = static_cast<float>(bid - 10);
        q.fOpen = q.fPreClose;
        q.fHigh = static_cast<float>(ask + 5);
        q.fLow = static_cast<float>(bid - 15);
        q.fPrice = static_cast<float>(bid);
        q.fChange = 10;
        q.fBuy = static_cast<float>(ask);
        q.fSell = static_cast<float>(bid);
        q.nTime = 1'772'438'400;
        ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(GoldCode(), q, SAVE_MARKET_LISTED));
        controller->PushQuoteToTradeWindows(GoldCode());
    }

    // Open positions of the account as the platform pushed them.
    static int Positions() { return CTradeData::GetInstance()->GetPositionCount(); }

    DemoServer server;
    CBullionTraderDlg* controller = nullptr;
};
