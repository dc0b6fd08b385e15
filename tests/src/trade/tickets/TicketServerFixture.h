#pragma once

// The order ticket of a controller logged in to a demo platform of the test's own (DemoTradeFixture): opened for
// XAUUSD as a chart opens it, submitted through its button's message, the boxes it shows and the sounds it asks for
// read back.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wnd/SyntheticInput.h"
#include "src/trading/DemoTradeFixture.h"
#include "support/PlainBoxCloser.h"
#include "support/SoundCapture.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/OrderInfoFile.h"
#include "wire/SessionMessages.h"

class TicketServerFixture : public DemoTradeFixture {
protected:
    void SetUp() override {
        // The user folder the login makes, where the ticket remembers its inputs.
        m_user = CConfig::GetInstance()->m_strLoginAccount;
        CConfig::GetInstance()->m_strLoginAccount = u"31000001";
        m_demo = CConfig::GetInstance()->m_bDemo;
        CConfig::GetInstance()->m_bDemo = 1;
        DemoTradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(Path("UserData/31000001"));
        TradeModule::GetInstance()->m_nSoundSwitch = 1;
        ticket = controller->m_pDlgOdd;
        ASSERT_NE(ticket, nullptr);
    }

    // The ticket opened for XAUUSD as a chart's buy or sell does (side 1 buy, 2 sell).
    void Open(int side, bool pending) {
        controller->OpenOrderTicket(GoldCode(), side, pending ? 1 : 0, "XAUUSD");
        ASSERT_TRUE(ticket->IsWindowVisible());
        ASSERT_EQ(ticket->m_nState, TICKET_STATE_INPUT);
    }
    // A buy limit of the lots at the price, valid until cancelled.
    void OpenBuyLimit(const char16_t* price, const char16_t* lots) {
        ASSERT_NO_FATAL_FAILURE(Open(1, true));
        ticket->SendMessage(WM_TICKET_KIND_BUYLIMIT, 0, 0);
        ticket->m_nValidity = 1;
        ticket->m_editPrice.SetWindowTextW(price);
        ticket->m_editLots.SetWindowTextW(lots);
    }
    // Submits through the button's message; the texts of the boxes shown meanwhile.
    std::vector<CString> Submit() {
        BoxCloser skinned;
        PlainBoxCloser plain;
        ticket->SendMessage(WM_TICKET_SUBMIT, 0, 0);
        PumpFor(60);
        std::vector<CString> all = skinned.texts;
        all.insert(all.end(), plain.texts.begin(), plain.texts.end());
        return all;
    }
    bool WaitResult() {
        return PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000);
    }
    static const ZEP4_DATA_ORDER* OnlyOrder() {
        const auto& orders = CTradeData::GetInstance()->GetOrders();
        return orders.size() == 1 ? orders.begin()->second.get() : nullptr;
    }
    // How many times a sound file was asked for since the capture began.
    static int Played(const SoundCapture& sounds, const char16_t* file) {
        int n = 0;
        for (const CString& name : sounds.Names())
            n += name.Right(CString(file).GetLength()) == CString(file);
        return n;
    }
    static void PressEnter() {
        SimulateKeyInput(VK_RETURN, TRUE);
        SimulateKeyInput(VK_RETURN, FALSE);
        PumpFor(10);
    }
    static CString T(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }

    void TearDown() override {
        DemoTradeFixture::TearDown();
        CConfig::GetInstance()->m_strLoginAccount = m_user;
        CConfig::GetInstance()->m_bDemo = m_demo;
    }

    CDlgOdd* ticket = nullptr;
    CString m_user;
    BYTE m_demo = 0;
};
