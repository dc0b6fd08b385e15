#pragma once

// The close-position dialog, the stop-loss/take-profit dialog and the one-click pop-up of a controller logged in to
// a demo platform of the test's own (DemoTradeFixture): positions opened by one-click orders and read back from what
// the platform pushes.

#include "src/trading/DemoTradeFixture.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"

class TradeWindowsServerFixture : public DemoTradeFixture {
protected:
    // The gold position rows the store shows (null when there is none).
    static ZEP4_CHICANG_INDENT* FirstRow() {
        const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
        return gold && !gold->positions.empty() ? gold->positions.front() : nullptr;
    }
    // Open gold positions of a side (1 buy, 2 sell) with lots.
    static int OpenRows(int dir) {
        const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
        int n = 0;
        for (const ZEP4_CHICANG_INDENT* row : gold->positions)
            n += row->dir == dir && row->volume > 0.001 ? 1 : 0;
        return n;
    }
    // One order of the lots (dir 1 buy, 2 sell) through the controller's one-click order, answered.
    void OpenBuy(double lots, std::uint8_t dir = 1) {
        const int before = Positions();
        // Gold trades once its trading sessions have come too, which may be after the symbol list on a busy machine.
        ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->GetProductState("101", nullptr); }, 10000));
        ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), dir, 30, lots));
        ASSERT_TRUE(WaitPopUp());
        ASSERT_TRUE(PumpUntil([&] { return Positions() == before + 1 && FirstRow(); }, 10000));
    }

    // Waits until the pop-up has its answer.
    bool WaitPopUp() {
        CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
        return PumpUntil([&] { return popUp->m_bAnswered && !popUp->m_bBusy; }, 20000);
    }
};
