/*
 * Builds a live order ticket window for tests and takes it down again. SetUp prepares the program
 * folder, the trade store and the controller window before it creates the ticket, pushes a first
 * quote and then holds the tick count. Tests then drive the ticket through the helpers: Open picks
 * page and side, Push changes prices, Submit sends the order and Tick moves time. The
 * configuration and trade module are process-wide singletons, so TearDown restores or clears what
 * SetUp put there.
 */
#pragma once

// The order ticket against a store with one product (XAUUSD: digits 2, stop distances 50 and 1000 points, lots 0.01
// to 50 by 0.01, presets 0.1 0.5 1 2 10, slippage range 30) and a controller without a session; the ticket's quote
// is pushed by the test and its tick count held.

#include <gtest/gtest.h>

#include "core/Config.h"
#include "marketdata/State.h"
#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "platform/Resources.h"
#include "platform/SystemTime.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/PlainBoxCloser.h"
#include "support/Pump.h"
#include "support/SoundCapture.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"

namespace dlgodd {

constexpr std::int64_t kMonday = 1'699'833'600 + 3600; // 2023-11-13 01:00 UTC

class QuietController : public CBullionTraderDlg {
public:
    // Returns without calling the base, so the trader dialog's own start-up work does not run from
    // here.
    BOOL OnInitDialog() override { return TRUE; }
};

class DlgOddFixture : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts();
        RegisterResourceImages();
        m_user = CConfig::GetInstance()->m_strLoginAccount;
        CConfig::GetInstance()->m_strLoginAccount = u"80001234";
        std::filesystem::create_directories(Path("UserData/80001234"));
        SetTradeTime(kMonday);
        SeedStore();
        ASSERT_NE(m_pProduct, nullptr);
        ASSERT_TRUE(m_controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        TradeSymbolParams params;
        params.dMinVolume = 0.01;
        params.dMaxVolume = 50;
        params.dVolumeStep = 0.01;
        m_controller.m_mapSymbolParams["XAUUSD"] = params;
        // The module gets the address of a fixture member, which is why TearDown passes it null
        // before the controller goes.
        TradeModule::GetInstance()->SetController(&m_controller);
        TradeModule::GetInstance()->m_cCompanyValue = 0;
        TradeModule::GetInstance()->m_nSoundSwitch = 1;
        CState::GetInstance()->m_bVisitorLogin = 0;
        ASSERT_TRUE(m_ticket.Create(CDlgOdd::IDD, nullptr));
        // With two digits a point is 0.01, so this spread of 0.40 is 40 points.
        Push(1930.40, 1930.00, 1930.20);
        HoldTickCount(TRUE);
    }
    void TearDown() override {
        HoldTickCount(FALSE);
        TradeModule::GetInstance()->SetController(nullptr);
        TradeModule::GetInstance()->m_cCompanyValue = 0;
        // TearDown runs even when an assertion ended SetUp early, so either window may not exist
        // yet.
        if (m_ticket.m_hWnd)
            m_ticket.DestroyWindow();
        if (m_controller.m_hWnd)
            m_controller.DestroyWindow();
        CConfig::GetInstance()->m_strLoginAccount = m_user;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    // The store's one product with its dictionary entry and trading times (again after a reconnect emptied it).
    void SeedStore() {
        // Refreshes m_pProduct too, since a pointer from before the store was emptied must not be
        // used again.
        m_pProduct = AddProduct(MakeTicketSymbol(1, u"XAUUSD", u"XAU"));
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2, 1, u"黄金");
        AddAllWeekTradingTimes(1);
    }
    void Push(double buy, double sell, double last, const char* code = "XAUUSD") {
        TicketQuote q;
        q.strCode = code;
        q.dBuy = buy;
        q.dSell = sell;
        q.dLast = last;
        m_ticket.RefreshQuote(q);
    }
    // Side 1 is buy and 2 is sell. A failed assertion leaves this helper alone, and the calling
    // test runs on.
    void Open(int side, bool pending) {
        OrderTicketParam param;
        param.nSide = side;
        param.cPending = pending ? 1 : 0;
        param.nProductId = static_cast<std::uint32_t>(CodeIdOf("XAU"));
        ASSERT_TRUE(m_ticket.AddProductComboBox(param));
    }
    static CString Text(const CTradeEdit2& edit) {
        CString t;
        edit.GetWindowText(t);
        return t;
    }
    static CString T(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }
    // Submits and closes whatever box it shows; the texts of the boxes.
    std::vector<CString> Submit() {
        // Both closers must exist before the submit, or a modal box would wait for a click.
        BoxCloser skinned;
        PlainBoxCloser plain;
        m_ticket.OnSubmitOrder();
        PumpFor(30);
        std::vector<CString> all = skinned.texts;
        // Skinned texts come first, then plain ones, whatever order the boxes appeared in; an
        // empty result means no box was shown.
        all.insert(all.end(), plain.texts.begin(), plain.texts.end());
        return all;
    }
    void Tick(DWORD ms) {
        AdvanceTickCount(ms);
        // Sent directly, so the handler has finished when Tick returns.
        m_ticket.SendMessage(WM_TIMER, TICKET_TIMER_SEND, 0);
    }

    QuietController m_controller;
    // Declared after the controller, so it is destroyed before it.
    CDlgOdd m_ticket;
    TradeProduct* m_pProduct = nullptr;
    CString m_user;
};

} // namespace dlgodd
