// The main view's menu services of the chart hosts. The page entries of the chart host's menus: the context menu
// and the title bar's indicator drop-down list the saved pages; a chosen entry shows its page through the main view
// once the host's command has returned (the host is one of the windows the new page replaces); a page that is gone
// or does not read leaves the page shown; the price-line commands next to the page commands stay the host's own.
// The chart pop-up of the main menu, which the host's formula editing drops.

#include <filesystem>
#include <memory>
#include <vector>

#include "HostTestSupport.h"
#include "localdb/RudevaVidov.h"
#include "marketdata/State.h"
#include "src/frame/FrameTestSupport.h"
#include "textres/TextRes.h"
#include "frame/MainView.h"
#include "frame/ToolsView.h"

using namespace hosttest;
namespace fs = std::filesystem;

namespace {

constexpr UINT kFirstPage = CMainView::kFirstPageMenuCommand;

struct PageEntry {
    UINT id;
    CString text;
};

// The entries of the pop-up titled strCaption, searched through pMenu and its sub-menus; empty when none is.
bool FindPagePopup(CMenu* pMenu, const CString& strCaption, std::vector<PageEntry>& out) {
    for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        CMenu* sub = pMenu->GetSubMenu(i);
        if (!sub)
            continue;
        CString caption;
        pMenu->GetMenuString(static_cast<UINT>(i), caption, MF_BYPOSITION);
        if (caption == strCaption) {
            for (int k = 0; k < sub->GetMenuItemCount(); ++k) {
                PageEntry e{sub->GetMenuItemID(k), CString()};
                sub->GetMenuString(static_cast<UINT>(k), e.text, MF_BYPOSITION);
                out.push_back(e);
            }
            return true;
        }
        if (FindPagePopup(sub, strCaption, out))
            return true;
    }
    return false;
}

CString SavedPagesCaption() {
    return CTextRes::GetInstance()->LoadStringW(4045, 1);
}

} // namespace

// A main view with a user database of its own; its page is one chart host.
class PageMenuTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        UseProgramTexts();
        char tmpl[] = "/tmp/tessera-pagemenu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        CRudevaVidov::ReleaseInstance();
        CRudevaVidov::SetBaseDir(CString(m_dir.string()));
        ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(u"pagemenu"));
        m_main = std::make_unique<ViewHost>(900, 600);
    }
    void TearDown() override {
        m_main.reset();
        CRudevaVidov::ReleaseInstance();
        CRudevaVidov::SetBaseDir(CString());
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        HostFixture::TearDown();
    }
    CMainView& Main() { return m_main->view; }
    // The page becomes a single chart host showing the product.
    CKLineView* ShowChartHost() {
        Main().ClearLayout();
        auto* host = m_main->MakePane<CKLineView>();
        host->m_nSoleRoot = 0;
        Main().GetTree().m_pRoot = host;
        Main().GetTree().RecalcLayout(nullptr);
        const BYTE key[3] = {1, 3, 4};
        host->SetSymbol(kCode, key, -1);
        return host;
    }
    // Stores "empty" (one empty pane) and "chart" (one chart host) and lists them in that order.
    void StorePages() {
        Main().ClearLayout();
        auto* pane = m_main->MakePane();
        pane->m_nSoleRoot = 0;
        Main().GetTree().m_pRoot = pane;
        ASSERT_TRUE(Main().SaveLayout(u"empty", 1, 0, nullptr));
        ShowChartHost();
        ASSERT_TRUE(Main().SaveLayout(u"chart", 2, 0, nullptr));
        Main().SetPageList({{u"empty", 1, 0}, {u"chart", 2, 0}});
    }
    IBusinessWnd* Root() { return dynamic_cast<IBusinessWnd*>(Main().GetRoot()); }

    fs::path m_dir;
    std::unique_ptr<ViewHost> m_main;
};

TEST_F(PageMenuTest, ChartMenusListTheSavedPages) {
    StorePages();
    CKLineView* host = ShowChartHost();
    struct Case {
        int kind;
        bool fromTitle;
        bool listed; // the time-share and tick context menus drop their indicator entry, pages and all
    } cases[] = {{0, false, true}, {0, true, true},   {1, false, false},
                 {1, true, true},  {2, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.fromTitle ? " title bar" : " context menu"));
        host->SwitchChart(c.kind);
        ASSERT_EQ(host->GetChartKind(), c.kind);
        CMenu menu;
        ASSERT_TRUE(menu.Attach(c.fromTitle ? host->m_title.BuildIndicatorMenu() : host->BuildContextMenu()));
        std::vector<PageEntry> entries;
        ASSERT_EQ(FindPagePopup(&menu, SavedPagesCaption(), entries), c.listed);
        if (!c.listed)
            continue;
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].id, kFirstPage);
        EXPECT_EQ(entries[0].text, CString(u"empty"));
        EXPECT_EQ(entries[1].id, kFirstPage + 1);
        EXPECT_EQ(entries[1].text, CString(u"chart"));
    }
    // A chart host outside a main view has no pages to offer.
    HostedView bare(800, 500);
    bare.Show(kCode);
    CMenu menu;
    ASSERT_TRUE(menu.Attach(bare.view->BuildContextMenu()));
    std::vector<PageEntry> entries;
    EXPECT_FALSE(FindPagePopup(&menu, SavedPagesCaption(), entries));
}

TEST_F(PageMenuTest, ChosenEntryShowsItsPageAfterTheHostsCommand) {
    StorePages();
    CKLineView* host = ShowChartHost();
    Main().m_strPageName = u"shown";
    host->SendMessage(WM_COMMAND, kFirstPage, 0);
    // The host is still the page while its command runs; the page follows from the main view's queue.
    EXPECT_EQ(Root(), host);
    PumpFor(30);
    IBusinessWnd* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(dynamic_cast<CKLineView*>(root), nullptr);
    EXPECT_EQ(Main().m_strPageName, CString(u"empty"));
    EXPECT_EQ(Main().GetStatusPageName(), CString(u"empty"));

    // The chart page's entry, chosen through the main view's own command path, brings a chart host back.
    EXPECT_TRUE(Main().RunViewCommand(kFirstPage + 1));
    auto* shown = dynamic_cast<CKLineView*>(Root());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_nCodeId, kCode);
    EXPECT_EQ(Main().m_strPageName, CString(u"chart"));
}

TEST_F(PageMenuTest, PageThatIsGoneOrDoesNotReadLeavesThePageShown) {
    StorePages();
    // A bad blob under a listed name: a window record shorter than its header.
    const BYTE bad[] = {1, 4, 0, 0, 0};
    ASSERT_TRUE(CRudevaVidov::GetInstance()->SavUserLayoutBlobInfo(CMainView::kLayoutPageType, u"bad", 3, 0, bad,
                                                                   static_cast<int>(sizeof(bad))));
    Main().SetPageList({{u"empty", 1, 0}, {u"missing", 2, 0}, {u"bad", 3, 0}});
    ShowChartHost();
    Main().m_strPageName = u"shown";
    for (UINT id : {kFirstPage + 1, kFirstPage + 2, kFirstPage + 3, CMainView::kLastPageMenuCommand}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Main().LoadPageFromMenu(id), 0);
        auto* chart = dynamic_cast<CKLineView*>(Root());
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->m_nCodeId, kCode);
        EXPECT_EQ(Main().m_strPageName, CString(u"shown"));
    }
}

// The price-line commands lie inside the main view's page-name range (40000-40999): they stay the host's and reach
// the tool strip, whose bid-line switch 40012 turns.
TEST_F(PageMenuTest, BidLineCommandTogglesTheBidLine) {
    StorePages();
    Main().ClearLayout();
    Main().InitDefaultPage();
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(Main().GetRoot(), 2, charts);
    ASSERT_FALSE(charts.empty());
    ASSERT_NE(Main().m_pToolsView, nullptr);
    auto* host = static_cast<CKLineView*>(charts.front());
    ITreeNode* root = Main().GetRoot();
    const ChartLineFlags before = GetChartLineFlags();
    host->SendMessage(WM_COMMAND, 40012, 0);
    PumpFor(30);
    EXPECT_EQ(Main().GetRoot(), root);
    EXPECT_NE(GetChartLineFlags().bBidLine, before.bBidLine);
    EXPECT_EQ(GetChartLineFlags().bAskLine, before.bAskLine);
    EXPECT_EQ(host->m_kline.m_bShowBidLine, GetChartLineFlags().bBidLine);
    host->SendMessage(WM_COMMAND, 40012, 0);
    PumpFor(30);
    EXPECT_EQ(GetChartLineFlags().bBidLine, before.bBidLine);
}

// The chart pop-up goes in behind the second pop-up and out again, the trade pop-up found at its place in both
// states; the pop-up taken out stays the caller's; a main menu loaded again meanwhile (the pop-up went with the old
// one) is left as it is.
TEST_F(PageMenuTest, ChartPopupComesAndGoesWithTheTradePopupFound) {
    CMainView& v = Main();
    CMenu* menu = CMenu::FromHandle(v.GetMainMenu());
    ASSERT_NE(menu, nullptr);
    auto caption = [&](int pos) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
        return text;
    };
    const int items = menu->GetMenuItemCount();
    const int trade = v.GetTradePopupPos();
    const CString tradeCaption = caption(trade);
    ASSERT_FALSE(tradeCaption.IsEmpty());

    CMenu chart;
    ASSERT_TRUE(chart.CreatePopupMenu());
    chart.AppendMenu(MF_STRING, 33233, u"K");
    v.InsertChartPopup(chart.m_hMenu, u"chart");
    v.InsertChartPopup(chart.m_hMenu, u"again"); // one at a time
    ASSERT_EQ(menu->GetMenuItemCount(), items + 1);
    EXPECT_EQ(v.GetChartPopupPos(), 2);
    EXPECT_EQ(caption(2), CString(u"chart"));
    EXPECT_EQ(caption(v.GetTradePopupPos()), tradeCaption);

    v.RemoveChartPopup();
    EXPECT_EQ(menu->GetMenuItemCount(), items);
    EXPECT_EQ(v.GetChartPopupPos(), -1);
    EXPECT_EQ(v.GetTradePopupPos(), trade);
    EXPECT_EQ(caption(trade), tradeCaption);
    EXPECT_TRUE(IsMenu(chart.m_hMenu));
    v.RemoveChartPopup(); // nothing in: nothing goes
    EXPECT_EQ(menu->GetMenuItemCount(), items);

    // In, then the main menu loaded again (a language change): the new menu keeps all its pop-ups.
    v.InsertChartPopup(chart.m_hMenu, u"chart");
    ASSERT_TRUE(v.LoadLangMainMenu());
    menu = CMenu::FromHandle(v.GetMainMenu());
    v.RemoveChartPopup();
    EXPECT_EQ(menu->GetMenuItemCount(), items);
    EXPECT_EQ(v.GetChartPopupPos(), -1);
    EXPECT_EQ(caption(v.GetTradePopupPos()), tradeCaption);
    chart.Detach(); // it went with the old main menu
}
