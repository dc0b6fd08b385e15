// The profits a trader reads for one position after the day's settlement has charged it a swap, against a
// tessera-server of the test's own: the position row's profit from the price, its swap and its commission add up to
// the floating profit of the holding summary, the strip and the account panel, which is the platform's equity less
// its balance; and the row's profit is not called by the summaries' name.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Encoding.h"
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/TraderWords.h"
#include "support/XDisplay.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"

namespace floating_profit_on_x {

using namespace IndentColumns;

constexpr int kStripFloating = 7;   // the strip's entry of the floating profit (its label 16033)
constexpr int kAccountFloating = 4; // the account panel's row of the floating profit

double Figure(const CString& text) {
    return std::stod(CStringToUtf8(text));
}

class DesktopFloatingProfitOnX : public trader_on_x::TraderOnXFixture {
protected:
    Json::Value Account() const {
        Json::Value body;
        body["account_id"] = Json::Int64(CTradeData::GetInstance()->GetUser().nUserID);
        const Json::Value state = m_server.Hook("account_state", body);
        EXPECT_TRUE(state["ok"].asBool()) << state.toStyledString();
        return state["account"];
    }
};

// One gold buy of 0.05 in profit, the day settled (a swap charged): the row reads its price profit, swap and
// commission; their sum is what the holding summary, the strip and the account panel call the floating profit, and
// the platform's equity less its balance. The row's column is named for what it holds (价差盈亏), apart from the
// summaries' 浮动盈亏: both were called 浮动盈亏, 2.52 on the row and 1.56 in the summaries.
TEST_F(DesktopFloatingProfitOnX, AfterASwapTheRowsProfitAndTheFloatingProfitAreNamedApartAndAddUp) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.05");
    ASSERT_NE(id, 0);
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(trader_on_x::kGoldBid + 5));
    const Json::Value settled = m_server.Hook("settle");
    ASSERT_TRUE(settled["ok"].asBool()) << settled.toStyledString();
    CGridCtrl& rows = pane->m_gridChiCang;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const int row = PositionRowOf(id);
            return row > 0 && std::fabs(Figure(rows.GetItemText(row, POS_SWAP))) > 0.001;
        },
        20000))
        << "the settlement charged no swap the row shows";
    PumpFor(1500); // the quotes after the swap reach every figure
    const int row = PositionRowOf(id);
    const double price = Figure(rows.GetItemText(row, POS_PROFIT));
    const double swap = Figure(rows.GetItemText(row, POS_SWAP));
    const double commission = Figure(rows.GetItemText(row, POS_COMMISSION));
    EXPECT_GT(price, 0) << "the position is not in profit";
    CtrlDll::CGridCtrl2& summary = pane->m_gridDetail[DETAIL_HOLDING];
    ASSERT_GE(summary.GetRowCount(), 2);
    const double floating = Figure(summary.GetItemText(1, 4));
    std::printf("row: price %.2f swap %.2f commission %.2f; summary %.2f\n", price, swap, commission, floating);
    EXPECT_NEAR(price + swap + commission, floating, 0.011) << "the summary's floating profit is not the row's sum";
    const Json::Value account = Account();
    const double platform = account["equity"].asDouble() - account["balance"].asDouble();
    EXPECT_NEAR(floating, platform, 0.011) << "the platform's equity less balance";
    EXPECT_NEAR(Figure(pane->m_strAccountValue[kStripFloating]), floating, 0.011) << "the strip";
    CDlgAccount* panel = controller->m_pDlgAccount;
    ASSERT_TRUE(panel && panel->m_hWnd);
    EXPECT_NEAR(Figure(panel->m_gridSummary.GetItemText(kAccountFloating, 1)), floating, 0.011) << "the account panel";

    // The words: the row's column by what it holds, the summaries' by theirs, in each language.
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        CTextRes::GetInstance()->SetLangType(lang);
        pane->UpdateLang();
        panel->UpdateLang();
        PumpFor(200);
        EXPECT_EQ(CStringToUtf8(rows.GetItemText(0, POS_PROFIT)), words::In(words::kPriceProfit, lang));
        EXPECT_EQ(CStringToUtf8(summary.GetItemText(0, 4)), words::In(words::kFloating, lang));
        EXPECT_EQ(CStringToUtf8(panel->m_gridSummary.GetItemText(kAccountFloating, 0)),
                  words::In(words::kFloating, lang));
        EXPECT_NE(rows.GetItemText(0, POS_PROFIT), summary.GetItemText(0, 4));
    }
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    pane->UpdateLang();
    panel->UpdateLang();
}

} // namespace floating_profit_on_x
