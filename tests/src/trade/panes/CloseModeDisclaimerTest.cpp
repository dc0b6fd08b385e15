// The trade-list pane's close-mode button with the real trade disclaimer: the modes step 0, 2, 1 only when the user
// agrees, 1 goes back to 0 without asking, and once the user agreed with "do not show again" ticked the pane steps
// without showing the disclaimer for the rest of the run.

#include <gtest/gtest.h>

#include <vector>

#include "../../../support/Pump.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "prefs/DlgTradeMZSM.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "tradedata/TradeData.h"

namespace {

// Answers each trade disclaimer that comes up with the next scripted answer.
class DisclaimerAnswerer : public CWnd {
public:
    enum Answer { AGREE, AGREE_TICKED, DISAGREE };
    Answer next = DISAGREE;
    int shown = 0;

    DisclaimerAnswerer() {
        CreateEx(0, nullptr, u"disclaimer answerer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~DisclaimerAnswerer() override {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR) override {
        auto* box = dynamic_cast<CDlgTradeMZSM*>(CWnd::GetActiveWindow());
        if (!box || !box->IsModalRunning())
            return;
        ++shown;
        box->m_check.m_bChecked = next == AGREE_TICKED;
        box->SendMessage(next == DISAGREE ? CDlgTradeMZSM::WM_DISAGREE : CDlgTradeMZSM::WM_AGREE);
    }
};

class CloseModeDisclaimerTest : public TradeSideTest {
protected:
    ProgramFolderLock folderLock; // the trade settings file lives in the program folder
    CDlgIndent pane;

    void SetUp() override {
        TradeSideTest::SetUp();
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 0;
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        pane.DestroyWindow();
        CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 0;
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        TradeSideTest::TearDown();
    }
};

TEST_F(CloseModeDisclaimerTest, ModesStepOnlyAfterTheDisclaimerUnlessItIsSkipped) {
    CTradeData* store = &Store();
    store->m_settings.CloseMode = 0;
    DisclaimerAnswerer answerer;
    const struct {
        const char* name;
        DisclaimerAnswerer::Answer answer;
        int mode;
        int shown;
        int skip;
    } steps[] = {
        {"disagreed: 0 stays", DisclaimerAnswerer::DISAGREE, 0, 1, 0},
        {"agreed: 0 -> 2", DisclaimerAnswerer::AGREE, 2, 2, 0},
        {"agreed, box ticked: 2 -> 1", DisclaimerAnswerer::AGREE_TICKED, 1, 3, 1},
        {"1 -> 0 without the disclaimer", DisclaimerAnswerer::DISAGREE, 0, 3, 1},
        {"skipped from now on: 0 -> 2", DisclaimerAnswerer::DISAGREE, 2, 3, 1},
        {"skipped: 2 -> 1", DisclaimerAnswerer::DISAGREE, 1, 3, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        answerer.next = s.answer;
        pane.SendMessage(WM_USER + 515, 0, 0);
        EXPECT_EQ(store->m_settings.CloseMode, s.mode);
        EXPECT_EQ(answerer.shown, s.shown);
        EXPECT_EQ(CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer, s.skip);
        EXPECT_EQ(pane.m_strCloseModeCaption, PaneText(CloseModeText(s.mode)));
    }
}

} // namespace
