/*
 * Checks that the main menu gains a chart pop-up while a chart is the active window, that its
 * items fit the chart shown, and that it goes when another window becomes active. FrameWithChart
 * builds a real frame, view and two-window layout, and the tests then switch the chart's kind,
 * activate a window and read the menu back. One test also puts formulas into the shared CData
 * store to see how the pop-up lists and numbers them. Those formulas must be in the store before
 * the menu is built and are taken out after the frame is gone.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "FrameTestSupport.h"
#include "formula/FormulaStore.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"

namespace {

// GetSubMenu takes a position, so this number has to follow when an item is put in or taken out
// above the pane-count sub-menu.
constexpr int kPaneCountMenu = 9;

// A shown frame with its view holding a chart host beside an empty pane.
struct FrameWithChart {
    CMainFrame* frame = nullptr;
    // Kept beside the pointer so that the destructor needs only the handle and not the frame
    // object, which goes away with its window.
    HWND hFrame = nullptr;
    CMainView* view = nullptr;
    CKLineView* chart = nullptr;
    IBusinessWnd* pane = nullptr;
    FrameWithChart() {
        UseProgramTexts();
        RegisterResourceImages();
        CCreateContext context;
        // The frame makes its view from this class during Create, so GetMainView has a view to
        // return right afterwards.
        context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
        frame = new CMainFrame; // deletes itself with its window
        // EXPECT is used because a failing ASSERT returns from the function, which gtest cannot do
        // inside a constructor.
        EXPECT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1200, 760), nullptr,
                                  &context));
        hFrame = frame->m_hWnd;
        view = frame->GetMainView();
        CBusinessWndTree& tree = view->GetTree();
        chart = tree.CreateKLineView(0, FALSE, 0, 1);
        pane = new IBusinessWnd; // owned by the tree once placed
        pane->CreatePane(view, CRect(0, 0, 10, 10), 100);
        // The chart has to stand in the tree before SplitNode can divide its place with the pane,
        // here half to each.
        tree.m_pRoot = chart;
        tree.SplitNode(chart, pane, 2, 0.5);
        tree.RecalcLayout(nullptr);
    }
    // Destroying the window also ends the frame object, so a delete here would free it twice.
    ~FrameWithChart() { DestroyWindow(hFrame); }
    CMenu* Main() { return CMenu::FromHandle(view->GetMainMenu()); }
    CMenu* ChartPopup() {
        // The position is -1 while there is no chart pop-up; the nullptr given back then is what
        // the tests assert on before they read items.
        return view->GetChartPopupPos() >= 0 ? Main()->GetSubMenu(view->GetChartPopupPos()) : nullptr;
    }
};

std::vector<UINT> ItemIds(CMenu* menu) {
    // An item that opens a sub-menu has no command of its own and comes back as UINT -1, a
    // separator as 0.
    std::vector<UINT> out;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
        out.push_back(menu->GetMenuItemID(i));
    return out;
}

} // namespace

TEST(MainViewChartMenus, TheChartPopUpFollowsTheActiveWindowWithThePaneCountsOfItsChart) {
    FrameWithChart f;
    // Read before a chart is made active. The chart pop-up goes in ahead of the trade pop-up,
    // which then stands one place further on.
    const int tradeBefore = f.view->GetTradePopupPos();

    struct Case {
        const char* what;
        int chartKind;
        std::vector<UINT> counts; // the pane-count sub-menu's commands
        bool mainGreyed;
    } cases[] = {
        {"K-line chart", 0, {33324, 33325, 33326, 33327, 33328}, false},
        {"time-share chart", 1, {}, true},
        {"K-line chart again", 0, {33324, 33325, 33326, 33327, 33328}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the second case on the chart is already the active window, so the menu has to
        // follow a change of chart kind and not just a change of window.
        f.chart->SwitchChart(c.chartKind);
        IBusinessWnd::SetActiveBusinessWnd(f.chart);
        ASSERT_NE(f.ChartPopup(), nullptr);
        EXPECT_EQ(f.view->GetChartPopupPos(), 2);
        EXPECT_EQ(f.view->GetTradePopupPos(), tradeBefore + 1);
        EXPECT_EQ(f.view->m_nChartMenuKind, c.chartKind);
        CMenu* counts = f.ChartPopup()->GetSubMenu(kPaneCountMenu);
        ASSERT_NE(counts, nullptr);
        const int panes = f.chart->GetPaneCount();
        if (c.chartKind == 0) {
            EXPECT_EQ(ItemIds(counts), c.counts);
            ASSERT_GE(panes, 1);
            // The mark sits at the pane count less one: with three panes only the item at position
            // 2 is checked.
            for (int i = 0; i < counts->GetMenuItemCount(); ++i)
                EXPECT_EQ((counts->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, i == panes - 1)
                    << i;
        } else {
            // Two items stay; a chart of three or five panes gets the items up to its count.
            EXPECT_EQ(counts->GetMenuItemCount(), panes == 3 || panes == 5 ? panes : 2);
        }
        // Position 4 is greyed for the time-share chart and has to be usable again once the K-line
        // chart returns.
        EXPECT_EQ((f.ChartPopup()->GetMenuState(4, MF_BYPOSITION) & MF_GRAYED) != 0, c.mainGreyed);
        // The menu bar names each of its pop-ups once (the window pop-up beside the chart pop-up).
        std::map<std::string, int> captions;
        for (int i = 0; i < f.Main()->GetMenuItemCount(); ++i) {
            CString caption;
            f.Main()->GetMenuString(static_cast<UINT>(i), caption, MF_BYPOSITION);
            // A pop-up put in again by a later activation, without the old one being removed,
            // would bring its caption to 2.
            ++captions[CStringToUtf8(caption)];
        }
        for (const auto& [caption, count] : captions)
            EXPECT_EQ(count, 1) << caption;
    }

    // Another window: the pop-up goes and the trade pop-up is back in its place.
    IBusinessWnd::SetActiveBusinessWnd(f.pane);
    EXPECT_EQ(f.view->GetChartPopupPos(), -1);
    EXPECT_EQ(f.view->GetTradePopupPos(), tradeBefore);
    EXPECT_EQ(f.view->m_nChartMenuKind, -1);
    // GetMenuState gives UINT -1 for a command the menu lacks, so any other value shows that the
    // pop-up holding 33763 is back at its old position.
    EXPECT_NE(f.Main()->GetSubMenu(tradeBefore)->GetMenuState(33763, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// The chart pop-up's sub-pane indicators: those also drawn over the price pane (42000 + n), a separator, then those
// drawn only in a sub-pane (42500 + n), n counting the entries of the build; definitions without the sub-pane flag
// are not listed.
TEST(MainViewChartMenus, SubPaneIndicatorsListThoseAlsoOverThePriceFirst) {
    struct Definition {
        const char16_t* name;
        int subPane;
        BYTE overPrice;
    };
    // The first four rows cover each pairing of the two flags. ZZSUB2 repeats the flags of ZZSUB
    // so that the numbering of two neighbours can be compared.
    const Definition definitions[] = {
        {u"ZZBOTH", 1, 1}, {u"ZZSUB", 1, 0}, {u"ZZPRICE", 0, 1}, {u"ZZNONE", 0, 0}, {u"ZZSUB2", 1, 0}};
    CKLineData& store = CData::GetInstance()->m_kline;
    std::vector<const CFormularContent*> added;
    {
        // The lock covers only the additions and is let go before the frame and its menus are
        // built.
        CMyLock lock(&store.m_lock);
        for (const Definition& d : definitions) {
            auto* f = new CFormularContent;
            f->m_strName = d.name;
            f->m_strDescription = u"test";
            // Despite their names, m_bCommon carries the sub-pane flag here and m_bMainChart the
            // one for drawing over the price.
            f->m_bCommon = d.subPane;
            f->m_bMainChart = d.overPrice;
            store.m_listFormula.AddFormula(f);
            // The store is shared and already may hold other formulas, so the pointers are kept to
            // take out exactly these at the end.
            added.push_back(f);
        }
    }
    {
        // This scope ends before the formulas are removed, so the chart and menu that were built
        // from them are gone first.
        FrameWithChart f;
        f.chart->SwitchChart(0);
        IBusinessWnd::SetActiveBusinessWnd(f.chart);
        ASSERT_NE(f.ChartPopup(), nullptr);
        CMenu* subPane = f.ChartPopup()->GetSubMenu(3);
        ASSERT_NE(subPane, nullptr);
        CMenu* list = subPane->GetSubMenu(0);
        ASSERT_NE(list, nullptr);
        std::map<CString, UINT> ids;
        int separator = -1;
        // Runs on across the separator and does not count it: with three entries before it, they
        // have 42000 to 42002 and the next one has 42503.
        UINT n = 0;
        for (int i = 0; i < list->GetMenuItemCount(); ++i) {
            if (list->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
                EXPECT_EQ(separator, -1) << "a second separator";
                separator = i;
                continue;
            }
            CString text;
            list->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            const UINT id = list->GetMenuItemID(i);
            EXPECT_EQ(id, (separator < 0 ? 42000u : 42500u) + n) << CStringToUtf8(text);
            ++n;
            // The key is the caption up to its first space, which leaves the description out.
            ids[text.Left(text.Find(u' '))] = id;
        }
        // At least ZZBOTH must stand before the separator, so position 0 is as wrong as the -1 of
        // a missing one.
        EXPECT_GE(separator, 1);
        ASSERT_EQ(ids.count(u"ZZBOTH"), 1u);
        EXPECT_LT(ids[u"ZZBOTH"], 42500u);
        ASSERT_EQ(ids.count(u"ZZSUB"), 1u);
        EXPECT_GE(ids[u"ZZSUB"], 42500u);
        // ZZPRICE and ZZNONE lie between these two in the store but are not listed, so they must
        // not use up a number.
        EXPECT_EQ(ids[u"ZZSUB2"], ids[u"ZZSUB"] + 1);
        EXPECT_EQ(ids.count(u"ZZPRICE"), 0u);
        EXPECT_EQ(ids.count(u"ZZNONE"), 0u);
        // The active window is set by a static call and not per frame, so it is let go before f
        // destroys the chart.
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
    }
    CMyLock lock(&store.m_lock);
    for (const CFormularContent* f : added)
        store.m_listFormula.RemoveFormula(f);
}
