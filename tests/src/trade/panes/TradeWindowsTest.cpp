// The trade windows the session controller holds: each is made hidden from its own template; the trade-list pane
// keeps one row per position and pending order, newest in row 1, and its summary rows follow the store.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../../trading/TradeTestSupport.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgIntrest.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"

namespace {

TEST(TradeWindowsTest, EachWindowIsMadeHiddenFromItsTemplate) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
        UINT id;
    };
    const Case cases[] = {
        {"order ticket", [] { return std::make_unique<CDlgOdd>(); }, 1657},
        {"close position", [] { return std::make_unique<CDlgPingCang>(); }, 1667},
        {"stop levels", [] { return std::make_unique<CDlgSettingStopLoseWin>(); }, 466},
        {"one-click pop-up", [] { return std::make_unique<CDlgFlashTradeShow>(); }, 504},
        {"trade list", [] { return std::make_unique<CDlgIndent>(); }, 1663},
        {"account", [] { return std::make_unique<CDlgAccount>(); }, 1684},
        {"swap rates", [] { return std::make_unique<CDlgIntrest>(); }, 1690},
        {"mini mode", [] { return std::make_unique<CDlgMiniMode>(); }, 630},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make();
        EXPECT_EQ(dlg->m_nIDTemplate, c.id);
        ASSERT_TRUE(dlg->Create(c.id, nullptr));
        EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
        EXPECT_FALSE(dlg->IsWindowVisible());
        dlg->DestroyWindow();
    }
}

class TradeListPaneTest : public TradeSideTest {
protected:
    void SetUp() override {
        TradeSideTest::SetUp();
        AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
    }
    static ZEP4_CHICANG_INDENT Holding(const char16_t* id, double lots) {
        ZEP4_CHICANG_INDENT h;
        h.strPosId = id;
        h.symbol = "XAUUSD";
        h.volume = lots;
        h.dir = 1;
        h.openprice = 1200;
        return h;
    }
};

TEST_F(TradeListPaneTest, PositionRowsNewestFirst) {
    CDlgIndent pane;
    using namespace IndentColumns;
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<const char16_t*> ids; // row 1 first
        const char16_t* row1Lots;
    };
    const Step steps[] = {
        {"insert 5", [&] { pane.InsertChiCangList(Holding(u"5", 0.1)); }, {u"5"}, u"0.10"},
        {"insert 6", [&] { pane.InsertChiCangList(Holding(u"6", 0.2)); }, {u"6", u"5"}, u"0.20"},
        {"insert 6 again updates", [&] { pane.InsertChiCangList(Holding(u"6", 0.3)); }, {u"6", u"5"}, u"0.30"},
        {"update unknown 9", [&] { pane.UpdateChiCangList(Holding(u"9", 1)); }, {u"6", u"5"}, u"0.30"},
        {"remove 6", [&] { pane.RemoveChiCangList(Holding(u"6", 0)); }, {u"5"}, u"0.10"},
        {"remove unknown", [&] { pane.RemoveChiCangList(Holding(u"7", 0)); }, {u"5"}, u"0.10"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        ASSERT_EQ(pane.m_gridPositions.GetRowCount(), static_cast<int>(s.ids.size()) + 1);
        for (std::size_t i = 0; i < s.ids.size(); ++i)
            EXPECT_EQ(pane.m_gridPositions.GetItemText(static_cast<int>(i) + 1, POS_ID), CString(s.ids[i]));
        EXPECT_EQ(pane.m_gridPositions.GetItemText(1, POS_LOTS), CString(s.row1Lots));
        EXPECT_EQ(pane.m_gridPositions.GetItemText(1, POS_PRICE), CString(u"1200.00"));
    }
    pane.ClearPane();
    EXPECT_EQ(pane.m_gridPositions.GetRowCount(), 1);
}

TEST_F(TradeListPaneTest, SummaryRowFollowsTheStore) {
    CDlgIndent pane;
    using namespace IndentColumns;
    Store().AddProductInfo({"XAUUSD", 1, 0.5, 600, 10});
    pane.RefreshHoldingSummary(0, "XAUUSD");
    ASSERT_EQ(pane.m_gridSummary.GetRowCount(), 2);
    EXPECT_EQ(pane.m_gridSummary.GetItemText(1, SUMMARY_BUY), CString(u"0.50"));
    EXPECT_EQ(pane.m_gridSummary.GetItemText(1, SUMMARY_PROFIT), CString(u"10.00"));
    Store().DeleteProductInfo({"XAUUSD", 1, 0.5, 600, 10});
    pane.RefreshHoldingSummary(0, "XAUUSD");
    EXPECT_EQ(pane.m_gridSummary.GetRowCount(), 1);
}

} // namespace
