// The tile view: the tile pool, which quotes take which tile (shown codes, the range start, the loaders by page
// kind), the clearing of tiles left without a quote, trade settings and the right click.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "quotes/DeepReportWnd.h"
#include "src/marketdata/FeedFixture.h"
#include "src/quotes/TileTestSupport.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "support/Pump.h"

namespace {

using namespace tiletest;

class ParentWnd : public CWnd {
public:
    bool Make(int w, int h) {
        return CreateEx(0, nullptr, u"report", WS_POPUP | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0) != FALSE;
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        notifications.push_back({nm->idFrom, nm->code});
        return TRUE;
    }
    std::vector<std::pair<UINT_PTR, UINT>> notifications;
};

class TileViewTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        ResetTradeSide();
        SetTradeTime(kMonday + 3600);
        UseProgramTexts();
        ASSERT_TRUE(parent.Make(440, 200));
        view = std::make_unique<CDeepReportWnd>();
        ASSERT_TRUE(view->Create(&parent, CRect(0, 0, 440, 200)));
        view->m_bRequestAll = 0;
        PumpFor(10);
    }
    void TearDown() override {
        view.reset();
        parent.DestroyWindow();
        CTradeData::GetInstance()->m_settings.TradeMode = 0;
        ResetTradeSide();
        FeedFixture::TearDown();
    }
    static PageInfo WatchPage() { return PageInfo{CString(ZIXUAN_WATCH_BLOCK), 255}; }
    std::vector<int> TileCodes() const {
        std::vector<int> out;
        for (const auto& tile : view->GetActiveTiles())
            out.push_back(tile->GetRecord().nCodeId);
        return out;
    }

    ParentWnd parent;
    std::unique_ptr<CDeepReportWnd> view;
};

TEST_F(TileViewTest, ShrinkingHidesTilesAndGrowingReusesThemFirstSpareFirst) {
    view->SetTileCount(5);
    std::vector<CTradeCell*> made;
    for (const auto& tile : view->GetActiveTiles())
        made.push_back(tile.get());
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(view->GetHost().m_cells.size(), 5u);

    view->SetTileCount(2); // the last three go to the pool in the order they leave: 5th, 4th, 3rd
    EXPECT_EQ(view->GetTileCount(), 2);
    std::vector<CTradeCell*> spare;
    for (const auto& tile : view->GetSpareTiles()) {
        spare.push_back(tile.get());
        EXPECT_FALSE(tile->IsVisible());
    }
    EXPECT_EQ(spare, (std::vector<CTradeCell*>{made[4], made[3], made[2]}));
    EXPECT_EQ(view->GetHost().m_cells.size(), 2u);

    view->SetTileCount(4); // the first spare first
    std::vector<CTradeCell*> active;
    for (const auto& tile : view->GetActiveTiles())
        active.push_back(tile.get());
    EXPECT_EQ(active, (std::vector<CTradeCell*>{made[0], made[1], made[4], made[3]}));
    EXPECT_EQ(view->GetSpareTiles().size(), 1u);
    view->SetTileCount(-1); // nothing
    EXPECT_EQ(view->GetTileCount(), 4);
}

TEST_F(TileViewTest, HiddenQuotesTakeNoTileAndTheRangeStartCountsShownOnesOnly) {
    const int a = Metal("AAA", 1, 0);
    const int hidden = Metal("HID", 2, 1, false);
    const int b = Metal("BBB", 3, 2);
    const int c = Metal("CCC", 4, 3);
    const int d = Metal("DDD", 5, 4);
    const int e = Metal("EEE", 6, 5);
    const int f = Metal("FFF", 7, 6);
    FileList({a, hidden, b, c, d, e, f});
    const PageInfo page = MetalsPage();
    view->SetTabList(6, 0, &page);
    view->UpdateRptMarketData(page, 0);
    EXPECT_EQ(TileCodes(), (std::vector<int>{a, b, c, d, e, f}));
    std::vector<int> shown;
    EXPECT_EQ(view->CollectShownCodes(shown), 0);
    EXPECT_EQ(shown, (std::vector<int>{a, b, c, d, e, f}));

    // One row down (2 columns): the range starts at the third shown quote; the hidden one does not count.
    CTradeVirtualWnd& host = view->GetHost();
    ASSERT_TRUE(host.IsScrollBarVisible());
    host.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    const TileRequestRange range = view->GetRequestRange();
    EXPECT_EQ(range.nStart, 2);
    EXPECT_EQ(range.nCount, 4);
    view->UpdateRptMarketData(page, 0);
    const std::vector<int> codes = TileCodes();
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 4), (std::vector<int>{c, d, e, f}));
    // The two tiles left without a quote are cleared: no symbol, "---", nothing to trade.
    for (auto it = std::next(view->GetActiveTiles().begin(), 4); it != view->GetActiveTiles().end(); ++it) {
        EXPECT_EQ((*it)->GetRecord().nCodeId, 0);
        EXPECT_EQ((*it)->GetRecord().strName, CString(u"---"));
        EXPECT_FALSE((*it)->m_btnBuy.m_bEnabled);
        EXPECT_FALSE((*it)->m_btnSell.m_bEnabled);
    }
}

TEST_F(TileViewTest, WatchListPagesUseTheBlockLoaderAndSkipTheRangeStart) {
    const int a = Metal("AAA", 1, 0);
    const int b = Metal("BBB", 2, 1);
    const int c = Metal("CCC", 3, 2);
    const int d = Metal("DDD", 4, 3);
    const int e = Metal("EEE", 5, 4);
    const int f = Metal("FFF", 6, 5);
    FileList({a, b, c, d, e, f});
    CZiXuan& zixuan = CData::GetInstance()->m_zixuan;
    zixuan.AddBlock(ZIXUAN_WATCH_BLOCK);
    ASSERT_EQ(zixuan.AddCodes(ZIXUAN_WATCH_BLOCK, {f, e, d, c, b, a}), 0);

    // The category page in the list's order, the watch-list page in the block's order.
    const PageInfo metals = MetalsPage();
    view->SetTabList(6, 0, &metals);
    view->UpdateRptMarketData(metals, 0);
    EXPECT_EQ(TileCodes(), (std::vector<int>{a, b, c, d, e, f}));
    const PageInfo watch = WatchPage();
    view->SetTabList(6, 0, &watch);
    view->UpdateRptMarketData(watch, 0);
    EXPECT_EQ(TileCodes(), (std::vector<int>{f, e, d, c, b, a}));

    // Scrolled one row: the loader still starts at the block's first code and the view skips the first two.
    view->GetHost().SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    view->UpdateRptMarketData(watch, 0);
    const std::vector<int> codes = TileCodes();
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 4), (std::vector<int>{d, c, b, a}));

    // An active refresh records the request; cancelling forgets it.
    view->UpdateRptMarketData(watch, 1);
    EXPECT_TRUE(view->HasListRequest());
    EXPECT_EQ(CDeepReportWnd::s_nLastRequestKey, 255);
    view->CancelListRequest();
    EXPECT_FALSE(view->HasListRequest());
}

TEST_F(TileViewTest, TradeSettingsAndTheRightClick) {
    const int a = Metal("AAA", 1, 0);
    const int b = Metal("BBB", 2, 1);
    FileList({a, b});
    const PageInfo page = MetalsPage();
    view->SetTabList(2, 0, &page);
    view->UpdateRptMarketData(page, 0);
    PumpFor(10);
    for (const auto& tile : view->GetActiveTiles()) {
        EXPECT_EQ(tile->m_nTradeMode, 0);
        EXPECT_FALSE(tile->GetCombo()->IsWindowVisible());
    }

    // Code 36: the tiles take the new mode and the one-click mode shows their volume boxes.
    CTradeData::GetInstance()->m_settings.TradeMode = 1;
    view->SendMessage(WM_DATA_NOTIFY, DEEPREPORT_CODE_CHANGED, 0);
    PumpFor(10);
    for (const auto& tile : view->GetActiveTiles()) {
        EXPECT_EQ(tile->m_nTradeMode, 1);
        EXPECT_TRUE(tile->GetCombo()->IsWindowVisible());
    }

    // The change marks end on timer 2.
    CTradeCell& first = *view->GetActiveTiles().front();
    first.m_bBuyChanged = 1;
    view->SendMessage(WM_TIMER, CDeepReportWnd::kFlashTimer, 0);
    EXPECT_EQ(first.m_bBuyChanged, 0);

    // A right press on a tile reaches the report view as NM_RCLICK from the tile view's own id.
    view->GetHost().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    view->GetHost().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    ASSERT_EQ(parent.notifications.size(), 1u);
    EXPECT_EQ(parent.notifications[0].first, CDeepReportWnd::kWindowId);
    EXPECT_EQ(parent.notifications[0].second, NM_RCLICK);
    EXPECT_EQ(view->GetSelectedCode(), a);
}

} // namespace
