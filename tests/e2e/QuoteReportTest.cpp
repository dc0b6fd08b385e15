// The quote list against a tessera-server of the test's own: the start page fills with the server's quotes and
// follows a price the server moves; "add to watch list" (50006) and "remove from watch list" (50007) change the
// watch list the server keeps for the account.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/LangPublic.h"
#include "login/BackOfficeApi.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "platform/Encoding.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "tradedata/TradeData.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/PageWnd.h"

namespace {

using namespace demo_login;

constexpr UINT kCmdAddToWatchList = 50006;
constexpr UINT kCmdRemoveFromWatchList = 50007;

class QuoteReportEndToEnd : public DemoLoginFixture {
protected:
    // The row of the code whose cells hold a number within half a cent of the price, or -1.
    static int RowShowing(CGridManager& model, int code, double price) {
        CGridCtrl* grid = model.GetGrid();
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
            if (model.CodeOfRow(row) != code)
                continue;
            for (int col = 0; col < grid->GetColumnCount(); ++col)
                if (std::fabs(std::atof(CStringToUtf8(grid->GetItemText(row, col)).c_str()) - price) < 0.005)
                    return row;
        }
        return -1;
    }
    static bool ServerListHolds(int code) {
        std::vector<int> codes;
        return CBackOfficeApi::GetInstance()->ListSelfChoose(codes) &&
               std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

} // namespace

TEST_F(QuoteReportEndToEnd, PagesFillPricesMoveAndTheWatchListFollowsTheCommands) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 10000));
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    CGridManager& model = report->m_gridManager;
    ASSERT_GT(report->m_pPageWnd->GetPageCount(), 0);

    // The start page shows the server's gold bid in gold's row.
    Json::Value ask;
    ask["symbol"] = "XAUUSD";
    const Json::Value price = m_server.Hook("price", ask);
    ASSERT_TRUE(price["ok"].asBool()) << price.toStyledString();
    const double bid = price["bid"].asDouble();
    EXPECT_TRUE(PumpUntil([&] { return RowShowing(model, kGoldCode, bid) > 0; }, 20000))
        << "no gold row with the server's bid " << bid;

    // The server moves the price: the row follows.
    const double moved = std::round((bid + 7.5) * 100.0) / 100.0;
    ASSERT_TRUE(m_server.FreezePrice("XAUUSD", moved));
    Json::Value step;
    step["advance_ms"] = 60000; // a minute holds several ticks
    ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
    EXPECT_TRUE(PumpUntil([&] { return RowShowing(model, kGoldCode, moved) > 0; }, 20000))
        << "gold's row never showed the moved bid " << moved;

    // A code of the page that neither the server's watch list nor the local block holds.
    CZiXuan& block = CData::GetInstance()->m_zixuan;
    const CString watch = LoadLangText(60066);
    CGridCtrl* grid = model.GetGrid();
    int code = 0;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount() && code == 0; ++row) {
        const int c = model.CodeOfRow(row);
        if (c > 0 && !ServerListHolds(c) && !block.ContainsCode(watch, c))
            code = c;
    }
    ASSERT_NE(code, 0) << "every code of the page is in the watch list already";

    // 50006 on its row: the server's list takes the code.
    ASSERT_GT(model.IndexOfRow(code, 1), 0);
    ASSERT_EQ(report->GetCurrentSymbol(), code);
    report->SendMessage(WM_COMMAND, kCmdAddToWatchList, 0);
    EXPECT_TRUE(block.ContainsCode(watch, code));
    EXPECT_TRUE(ServerListHolds(code));

    // 50007 on its row of the watch-list page: the server's list gives it up.
    int watchPage = -1;
    for (const auto& [position, page] : report->m_pPageWnd->GetPages())
        if ((page.nKind & 0xFF) == kWatchListKey)
            watchPage = position;
    ASSERT_GE(watchPage, 0);
    report->m_pPageWnd->SetCurPage(watchPage);
    report->OnShowTypeInner();
    ASSERT_TRUE(PumpUntil([&] { return model.IndexOfRow(code, 1) > 0; }, 10000))
        << "the watch-list page lacks the code";
    ASSERT_EQ(report->GetCurrentSymbol(), code);
    report->SendMessage(WM_COMMAND, kCmdRemoveFromWatchList, 0);
    EXPECT_FALSE(block.ContainsCode(watch, code));
    EXPECT_FALSE(ServerListHolds(code));
}
