/*
 * Drives the main view with commands and checks where they end up: posted on to the active window,
 * carried out by swapping the window in its place, or used to change menus, tabs and watch lists.
 * Most tests use TwoPanes, which lays out two windows, makes the first active and replaces the
 * message box. Commands are sent, so the view has handled them on return, while what it passes on
 * is posted and waits for PostedCommands to collect it. The active window, the configuration and
 * the watch-list store are shared between tests, so tests that change the latter two put them
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FrameTestSupport.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "marketdata/Data.h"
#include "quotes/DlgEditBlockName.h"
#include "quotes/EditBlockStock.h"
#include "textres/TextRes.h"
#include "ui/pane/FrameMessages.h"
#include "ui/skin/PageWnd.h"

namespace {

// The posts of WM_COMMAND the window holds, taken off its queue.
std::vector<UINT> PostedCommands(CWnd* wnd) {
    std::vector<UINT> out;
    MSG msg;
    // Sent commands do not pass through the queue, so what is found here was posted. The low word
    // of wParam is the command; the notification code in the high word is dropped.
    while (PeekMessage(&msg, wnd->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
        out.push_back(LOWORD(msg.wParam));
    return out;
}

// A view with two panes side by side, the first of the given class active.
template <class T> struct TwoPanes {
    ViewHost host{1000, 600};
    T* first;
    IBusinessWnd* second;
    std::vector<CString> messages;
    TwoPanes() {
        first = host.MakePane<T>();
        second = host.MakePane();
        host.Tree().m_pRoot = new CSeparateBar(CRect(3, 3, 997, 597), 2, first, second, nullptr, 0, 0.5);
        // Gives both windows their rectangles, which a later test compares before and after a
        // swap.
        host.Tree().RecalcLayout(nullptr);
        IBusinessWnd::SetActiveBusinessWnd(first);
        // Keeps the text instead of waiting for a user, and answers 1, the value of IDOK. The
        // lambda holds this object's address, so the object must stay where it was built.
        host.view.m_fnMessageBox = [this](const CString& text) {
            messages.push_back(text);
            return 1;
        };
    }
    // Runs before the members are destroyed, so the layout is cleared while host and its view
    // still exist.
    ~TwoPanes() { host.view.ClearLayout(); }
    void Command(UINT id) { host.view.SendMessage(WM_COMMAND, id, 0); }
    // The window now in the first pane's place.
    IBusinessWnd* First() {
        // Read from the tree each time because a command can replace the window, after which first
        // names the old one. The cast relies on the root still being the bar made in the
        // constructor.
        return dynamic_cast<IBusinessWnd*>(static_cast<CSeparateBar*>(host.view.GetRoot())->m_pFirst);
    }
};

// The state an update handler gave a command.
struct UpdateState {
    int enabled, checked;
};
UpdateState Update(CMainView& view, UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    // OnCmdMsg is virtual, so this call takes the view's own routing and runs the update handler
    // without a menu being open.
    static_cast<CCmdTarget&>(view).OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return {ui.m_nEnabledState, ui.m_nCheckState};
}

} // namespace

TEST(MainViewCommands, CommandsOfTheActiveWindowArePostedOnToIt) {
    // Most rows expect the command unchanged. 33423 arrives as 33350, and 32935 arrives as 50009
    // at a quote list but not at all at a plain pane. 50000 is passed on, while 50001 is not.
    struct Case {
        UINT command;
        bool fromReport;
        UINT posted; // 0: nothing reaches the active window
    } cases[] = {
        {41000, false, 41000}, {45123, false, 45123}, {50000, false, 50000}, {32888, false, 32888},
        {32899, false, 32899}, {699, false, 699},     {729, false, 729},     {32919, false, 32919},
        {33244, false, 33244}, {33443, false, 33443}, {33267, false, 33267}, {33245, false, 33245},
        {33247, false, 33247}, {33324, false, 33324}, {33328, false, 33328}, {33423, false, 33350},
        {32935, true, 50009},  {32935, false, 0},     {50001, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.fromReport) {
            TwoPanes<CReportView> v;
            // Drops commands the list may have queued while it was set up, so that only this
            // command's post is compared.
            PostedCommands(v.first);
            v.Command(c.command);
            EXPECT_EQ(PostedCommands(v.first), std::vector<UINT>{c.posted});
        } else {
            TwoPanes<IBusinessWnd> v;
            v.Command(c.command);
            const std::vector<UINT> posted = PostedCommands(v.first);
            // A 0 in the table stands for an empty queue, not for a posted command 0.
            EXPECT_EQ(posted, c.posted ? std::vector<UINT>{c.posted} : std::vector<UINT>{});
            EXPECT_TRUE(PostedCommands(v.second).empty());
        }
    }
    // Without an active window the commands go nowhere.
    TwoPanes<IBusinessWnd> v;
    // The constructor made the first pane active, so this has to be undone to get a view without
    // an active window.
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    for (UINT id : {41000u, 33423u, 32935u, 33324u})
        v.Command(id);
    EXPECT_TRUE(PostedCommands(v.first).empty());
    EXPECT_TRUE(PostedCommands(v.second).empty());
}

// The tool bar's periods act on the active chart, or on the page's main chart while another window (the quote list
// clicked last) is active.
TEST(MainViewCommands, PeriodCommandsReachThePagesMainChartWhenNoChartIsActive) {
    ViewHost host{1000, 600};
    auto* list = host.MakePane<CReportView>();
    auto* chart = host.MakePane<CKLineView>();
    host.Tree().m_pRoot = new CSeparateBar(CRect(3, 3, 997, 597), 2, list, chart, nullptr, 0, 0.5);
    host.Tree().RecalcLayout(nullptr);
    // The tree is put together by hand, so the page's main chart has to be named too; it is what
    // the view turns to when the active window is no chart.
    host.Tree().m_pMainKLineView = chart;
    IBusinessWnd::SetActiveBusinessWnd(list);
    PostedCommands(list);
    PostedCommands(chart);
    for (UINT period : {32889u, 32891u}) {
        host.view.SendMessage(WM_COMMAND, period, 0);
        // Reading the queue also empties it, so the second period is compared without the first.
        EXPECT_EQ(PostedCommands(chart), std::vector<UINT>{period});
        EXPECT_TRUE(PostedCommands(list).empty());
    }
    // Other commands of the active window still go to it alone.
    host.view.SendMessage(WM_COMMAND, 41000, 0);
    // 41000 is no period command, so the main chart must not get it even though it is still set.
    EXPECT_EQ(PostedCommands(list), std::vector<UINT>{41000});
    EXPECT_TRUE(PostedCommands(chart).empty());
    host.view.ClearLayout();
}

TEST(MainViewCommands, WindowKindCommandsPutTheirWindowInTheActivePlace) {
    struct Case {
        const char* what;
        UINT command;
        int activeKind;     // 0 empty pane, 1 quote list, 2 chart host
        int kindAfter;      // the kind in the active window's place afterwards
        int chartKindAfter; // chart hosts: the chart shown (-1 not asked)
        int listModeAfter;  // quote lists: the list mode (-1 not asked)
        UINT postedToChart; // a chart host's own command (0 none)
    } cases[] = {
        {"cell window on a pane", 33230, 0, 1, -1, -1, 0},
        {"cell window on a quote list", 33230, 1, 1, -1, 0, 0},
        {"quote window on a quote list", 33229, 1, 1, -1, 1, 0},
        {"quote window on a pane", 33229, 0, 1, -1, -1, 0},
        {"tick chart on a pane", 33231, 0, 2, 2, -1, 0},
        {"time-share on a pane", 33232, 0, 2, 1, -1, 0},
        {"K-line on a pane", 33233, 0, 2, 0, -1, 0},
        {"time-share on a quote list", 33232, 1, 2, 1, -1, 0},
        {"K-line on a chart host", 33233, 2, 2, -1, -1, 33233},
        {"nothing", 33234, 0, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A generic lambda, because the three TwoPanes types are unrelated. A failing ASSERT
        // inside it leaves only the lambda, and the loop goes on with the next case.
        auto run = [&c](auto& v) {
            // Copied before the command runs, since the command may destroy the window whose
            // rectangle this is.
            const CRect place(v.first->m_rect);
            v.Command(c.command);
            IBusinessWnd* now = v.First();
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->GetType(), c.kindAfter);
            EXPECT_EQ(CRect(now->m_rect), place);
            // The new window has to take over the active role as well as the place, or the next
            // command would miss it.
            EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), now);
            if (c.chartKindAfter >= 0) {
                // The cast fits because only rows that expect kind 2 ask for a chart kind; in the
                // same way only rows that expect kind 1 ask for a list mode.
                EXPECT_EQ(static_cast<CKLineView*>(now)->GetChartKind(), c.chartKindAfter);
            }
            if (c.listModeAfter >= 0) {
                EXPECT_EQ(static_cast<CReportView*>(now)->m_nListMode, c.listModeAfter);
            }
            const std::vector<UINT> posted = PostedCommands(now);
            EXPECT_EQ(posted, c.postedToChart ? std::vector<UINT>{c.postedToChart} : std::vector<UINT>{});
        };
        if (c.activeKind == 1) {
            TwoPanes<CReportView> v;
            v.first->m_pPageWnd->InsertPage(-1, u"外汇", 0x80302); // a list mode needs a page to show
            v.first->m_pPageWnd->SetCurPage(0);
            // Starts the list in the other mode, so the command has to change it: a row that
            // expects 0 starts from 1, and one that expects 1 starts from 0.
            v.first->SetListMode(c.listModeAfter == 0 ? 1 : 0);
            run(v);
        } else if (c.activeKind == 2) {
            TwoPanes<CKLineView> v;
            run(v);
        } else {
            TwoPanes<IBusinessWnd> v;
            run(v);
        }
    }
}

TEST(MainViewCommands, AChartOpenedOnAQuoteListTakesItsTabAndAProductAndBackBringsTheListAgain) {
    TwoPanes<CReportView> v;
    v.first->m_pPageWnd->InsertPage(-1, u"外汇", 0x80302);
    // Selects the last page, the one just appended; the chart must later carry its name as
    // m_strListName.
    v.first->m_pPageWnd->SetCurPage(v.first->m_pPageWnd->GetPages().rbegin()->first);
    v.Command(33232);
    // The command has replaced the list, so the chart is read from the tree and v.first is not
    // used again.
    auto* chart = dynamic_cast<CKLineView*>(v.First());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetChartKind(), 1);
    EXPECT_EQ(chart->m_strListName, CString(u"外汇"));
    EXPECT_NE(chart->m_nCodeId, 0); // no row selected: the first product to show
    ASSERT_TRUE(chart->HasStateHistory());
    EXPECT_EQ(chart->GetStateHistory().size(), 1u);

    // Back on a chart host that never switched its chart asks the view to go back: the list returns.
    v.Command(32977);
    MSG msg;
    // The view only posts the request, and no message loop runs here, so the test takes it off the
    // queue and hands it to the view itself.
    ASSERT_TRUE(PeekMessage(&msg, v.host.view.m_hWnd, WM_LAYOUT_REQUEST, WM_LAYOUT_REQUEST, PM_REMOVE));
    EXPECT_EQ(msg.wParam, LAYOUT_BACK);
    v.host.view.SendMessage(msg.message, msg.wParam, msg.lParam);
    EXPECT_EQ(v.First()->GetType(), 1);
}

TEST(MainViewCommands, BackSwitchesAChartHostToItsEarlierChartOrTurnsAPaneIntoAList) {
    struct Case {
        const char* what;
        // Both are chart kinds; a previous of -1 means there is no earlier chart, and going back
        // then ends at kind 0.
        int shown, previous;
        // -2 leaves the previous kind unchecked, because -1 is itself an expected result.
        int shownAfter, previousAfter;
    } cases[] = {
        {"full tick list with an earlier chart", 4, 1, 1, -2},
        {"full tick list without one", 4, -1, 0, -2},
        {"time-share after the K-line", 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoPanes<CKLineView> v;
        v.first->SwitchChart(c.shown);
        // Set after SwitchChart, so that nothing the switch records can take the place of the
        // case's value.
        v.first->m_nPrevChartKind = c.previous;
        v.Command(32977);
        // The host stays the same window; only the chart inside it changes.
        EXPECT_EQ(v.First(), v.first);
        EXPECT_EQ(v.first->GetChartKind(), c.shownAfter);
        if (c.previousAfter != -2) {
            EXPECT_EQ(v.first->m_nPrevChartKind, c.previousAfter);
        }
    }
    TwoPanes<IBusinessWnd> pane;
    // A plain pane has no chart to go back to, so the window itself is exchanged for a quote list.
    pane.Command(32977);
    EXPECT_EQ(pane.First()->GetType(), 1);
}

TEST(MainViewCommands, UpdateHandlersFollowTheActiveChartAndThePriceAdjustment) {
    TwoPanes<CKLineView> v;
    CConfig* config = CConfig::GetInstance();
    // The configuration is a single shared object, so its mode is put back after the loop for the
    // tests that follow.
    const int savedMode = config->m_nMainViewMode;
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        config->m_nMainViewMode = mode;
        // The three commands stand for modes 0 to 2 and exclude each other: in mode 1 only 33246
        // is checked.
        for (UINT id = 33245; id <= 33247; ++id)
            EXPECT_EQ(Update(v.host.view, id).checked, static_cast<int>(id - 33245) == mode ? 1 : 0);
    }
    config->m_nMainViewMode = savedMode;

    struct Case {
        int chartKind;
        BOOL overlay;
        int referenceEnabled, overlayChecked;
    } cases[] = {{0, TRUE, 1, 1}, {0, FALSE, 1, 0}, {1, TRUE, 0, 1}, {2, TRUE, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chartKind);
        v.first->SwitchChart(c.chartKind);
        // Both overlay flags get the case's value, so one table serves the K-line and the
        // time-share chart. Kind 2 stays unmarked even with both set.
        v.first->m_kline.m_bZhiBiaoOverlay = c.overlay;
        v.first->m_fenshi.m_bMultiOverlay = c.overlay ? 1 : 0;
        EXPECT_EQ(Update(v.host.view, 32919).enabled, c.referenceEnabled);
        EXPECT_EQ(Update(v.host.view, 33267).checked, c.overlayChecked);
    }

    v.first->SwitchChart(0);
    const int panes = v.first->GetPaneCount();
    ASSERT_GE(panes, 1);
    // The mark follows the number of panes the chart really has: with two panes only 33325 is
    // checked.
    for (UINT id = 33324; id <= 33328; ++id)
        EXPECT_EQ(Update(v.host.view, id).checked, static_cast<int>(id - 33324) == panes - 1 ? 1 : 0) << id;

    // A pane is no chart: no mark, the reference line greyed.
    IBusinessWnd::SetActiveBusinessWnd(v.second);
    EXPECT_EQ(Update(v.host.view, 33267).checked, 0);
    EXPECT_EQ(Update(v.host.view, 32919).enabled, 0);
    EXPECT_EQ(Update(v.host.view, 33324).checked, 0);
}

TEST(MainViewCommands, APaneCountMarksItsItemByText) {
    TwoPanes<IBusinessWnd> v;
    CMenu* main = CMenu::FromHandle(v.host.view.GetMainMenu());
    ASSERT_NE(main, nullptr);
    CMenu counts;
    counts.CreatePopupMenu();
    const char16_t* texts[] = {u"1", u"2", u"3", u"4", u"5"};
    for (UINT i = 0; i < 5; ++i)
        counts.AppendMenu(MF_STRING, 33324 + i, texts[i]);
    // The mark starts on "1", so the command has to clear the old mark as well as set the new one.
    counts.CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED);
    CMenu chart;
    chart.CreatePopupMenu();
    // Detach hands the handle over to the parent menu, which destroys it later. Otherwise the
    // local CMenu would destroy a pop-up that is still in use.
    chart.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(counts.Detach()), u"panes");
    main->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(chart.Detach()), u"chart");

    v.Command(33326);
    // The pop-up was appended last, hence the count less one. 33326 is 33324 + 2, so the item at
    // position 2, with the text "3", must be marked.
    CMenu* sub = main->GetSubMenu(main->GetMenuItemCount() - 1)->GetSubMenu(0);
    for (UINT i = 0; i < 5; ++i)
        EXPECT_EQ((sub->GetMenuState(i, MF_BYPOSITION) & MF_CHECKED) != 0, i == 2) << i;
    EXPECT_EQ(v.host.view.GetMarkedPaneCount(), CString(u"3"));
    // Marking the menu does not use the command up; the active window still gets it.
    EXPECT_EQ(PostedCommands(v.first), std::vector<UINT>{33326});
}

TEST(MainViewCommands, CategoryCommandsSelectATabOfTheActiveQuoteList) {
    UseProgramTexts();
    TwoPanes<CReportView> v;
    CPageWnd* strip = v.first->m_pPageWnd.get();
    ASSERT_NE(strip, nullptr);
    // Starts from known tabs, so that the positions are fixed: 0 and 2 are reached by command
    // below, 1 by its caption.
    strip->RemoveAllPages();
    strip->InsertPage(-1, u"外汇", 0x80302);
    strip->InsertPage(-1, u"自选板块", 0xFF);
    strip->InsertPage(-1, u"商品", 0x80304);
    strip->SetCurPage(0);

    // By menu text: the own-list caption names the own list's tab.
    CMenu* main = CMenu::FromHandle(v.host.view.GetMainMenu());
    // The item's text has a hot key after the tab character, which must not keep the caption from
    // being recognised.
    main->GetSubMenu(0)->AppendMenu(MF_STRING, 33520, LoadResText(50028) + u"\tCtrl+9");
    v.Command(33520);
    EXPECT_EQ(strip->GetCurPage().strName, CString(u"自选板块"));

    // By command: the tab at position command - 33508; a position without a tab changes nothing.
    v.Command(33508 + 2);
    EXPECT_EQ(strip->GetCurPage().strName, CString(u"商品"));
    v.Command(33508);
    EXPECT_EQ(strip->GetCurPage().strName, CString(u"外汇"));
    // Position 10 is past the three tabs, so the selection stays at the first one and no tab is
    // added.
    v.Command(33508 + 10);
    EXPECT_EQ(strip->GetCurPage().strName, CString(u"外汇"));
    EXPECT_EQ(strip->GetPageCount(), 3);

    // Another active window: nothing changes.
    const PageInfo before = strip->GetCurPage();
    IBusinessWnd::SetActiveBusinessWnd(v.second);
    v.Command(33508);
    v.Command(33520);
    EXPECT_EQ(strip->GetCurPage().strName, before.strName);
}

TEST(MainViewCommands, WatchListCommandsMakeBlocksAndAddProductsWithinTheLimits) {
    UseProgramTexts();
    ViewHost host(800, 600);
    std::vector<CString> messages;
    host.view.m_fnMessageBox = [&messages](const CString& text) {
        messages.push_back(text);
        return 1;
    };
    CString typed;
    INT_PTR answer = IDOK;
    // Fills in the name as if it had been typed and answers at once. Both variables are captured
    // by reference, so each case sets them before it sends.
    host.view.m_fnRunDialog = [&](CDialog& dlg) {
        if (auto* name = dynamic_cast<CDlgEditBlockName*>(&dlg))
            name->m_strName = typed;
        return answer;
    };
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    std::vector<CString> before;
    // The store is shared, so the names it held at the start are kept and the end of the test
    // removes only the blocks added since.
    store.GetBlockNames(before);
    // The code travels in lParam. Command 32766 asks for a new block, and 32760 + n adds the code
    // to the block at position n.
    auto send = [&](WPARAM command, int code) { return host.view.SendMessage(WM_USER + 300, command, code); };

    struct Case {
        const char* what;
        CString name;
        INT_PTR answer;
        bool added;
    } cases[] = {
        {"a new name", u"blockA", IDOK, true},
        {"cancelled", u"blockB", IDCANCEL, false},
        {"an empty name", u"", IDOK, false},
        {"a name in use", u"blockA", IDOK, false},
    };
    // The order of the rows matters: blockA is in use in the last row because the first one made
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CString> names;
        store.GetBlockNames(names);
        typed = c.name;
        answer = c.answer;
        // The answer is 1 even when no block is made, so success has to be read from the store.
        EXPECT_EQ(send(32766, 0), 1);
        std::vector<CString> after;
        store.GetBlockNames(after);
        EXPECT_EQ(after.size(), names.size() + (c.added ? 1 : 0));
    }
    // Up to six blocks; the seventh is refused with its message.
    answer = IDOK;
    // The names are read anew before each round. i gives each block a different name; a name in
    // use is refused, and the count would then stop growing.
    for (int i = 0; static_cast<int>([&] {
                        std::vector<CString> n;
                        store.GetBlockNames(n);
                        return n.size();
                    }()) < CEditBlockStock::kMaxBlocks;
         ++i) {
        typed = CString(u"fill") + CString(std::to_string(i).c_str());
        send(32766, 0);
    }
    // Earlier steps may have left messages, and the comparison below expects exactly one.
    messages.clear();
    typed = u"seventh";
    send(32766, 0);
    EXPECT_FALSE(store.HasBlock(u"seventh"));
    EXPECT_EQ(messages, std::vector<CString>{LoadResText(50031)});

    // A product goes to the block of its command; a full block says so.
    std::vector<CString> names;
    // Read again after the filling, since the command is built from blockA's position in the
    // current list: position 0 gives 32760.
    store.GetBlockNames(names);
    const auto index = std::find(names.begin(), names.end(), CString(u"blockA")) - names.begin();
    send(32760 + index, 1234);
    EXPECT_TRUE(store.ContainsCode(u"blockA", 1234));
    // Fills the block directly through the store. The size ends the loop, not a fixed count,
    // because 1234 already takes one place.
    for (int code = 1; store.GetBlockSize(u"blockA") < CEditBlockStock::kBlockCapacity; ++code)
        store.AddCode(u"blockA", 5000 + code);
    messages.clear();
    send(32760 + index, 9999);
    EXPECT_FALSE(store.ContainsCode(u"blockA", 9999));
    CString full;
    // The message names the capacity, so the expected text is built from the same constant the
    // limit uses.
    full.Format(LoadResText(50204), CEditBlockStock::kBlockCapacity);
    EXPECT_EQ(messages, std::vector<CString>{full});

    store.GetBlockNames(names);
    for (const CString& name : names)
        if (std::find(before.begin(), before.end(), name) == before.end())
            store.RemoveBlock(name);
}

TEST(MainViewCommands, TheNewOrderProductComesFromTheLinkedChartElseTheConfiguredFirst) {
    TwoPanes<CKLineView> v;
    IBusinessWnd::SetActiveBusinessWnd(v.second);
    // With no product on the chart and the plain pane active, the configured value is used, or
    // 3223601 if the entry is missing.
    v.first->m_nCodeId = 0;
    EXPECT_EQ(v.host.view.NewOrderProduct(),
              CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"firstqueryid", 3223601));
    v.first->m_nCodeId = 777;
    // The plain pane is still the active window, so 777 is found through the link and not through
    // the chart being active.
    v.host.Tree().SetLinked(v.first, TRUE);
    EXPECT_EQ(v.host.view.NewOrderProduct(), 777);
}

TEST(MainViewCommands, HotKeyTextsFollowTheItemsNames) {
    UseProgramTexts();
    CConfig* config = CConfig::GetInstance();
    auto* record = new HotKeyRecord; // owned by the list until removed below
    SetHotKeyText(record->szName, 20, u"水平拆分");
    SetHotKeyText(record->szKey, 40, u"Ctrl+H");
    config->m_lstHotKeys.push_back(record);
    // The exit hot key under the exit item's own caption (as in English, "Exit"): the item keeps the frame's
    // accelerator, the shortcut of its command.
    auto* closeKey = new HotKeyRecord;
    SetHotKeyText(closeKey->szName, 20, LoadResText(4153));
    SetHotKeyText(closeKey->szKey, 40, u"ALT+F4");
    config->m_lstHotKeys.push_back(closeKey);

    CMenu menu;
    menu.CreatePopupMenu();
    CMenu sub;
    sub.CreatePopupMenu();
    // This item already shows a key, which has to be replaced and not followed by a second one.
    sub.AppendMenu(MF_STRING, 2, u"水平拆分\tOld");
    menu.AppendMenu(MF_STRING, 1, u"启用");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"sub");
    menu.AppendMenu(MF_STRING, 3, LoadResText(4153));
    menu.AppendMenu(MF_STRING, 4, LoadResText(104));
    // Carries a mark, to show that rewriting a caption leaves the item's state alone.
    menu.AppendMenu(MF_STRING | MF_CHECKED, 5, u"啟用");
    menu.AppendMenu(MF_STRING, 6, u"plain");
    // Given only the top menu; the check on "sub" shows that pop-ups below it are handled too.
    CMainView::AppendHotKeyTexts(&menu);

    auto text = [](CMenu* m, UINT pos) {
        CString s;
        m->GetMenuString(pos, s, MF_BYPOSITION);
        return s;
    };
    // This caption has no hot key in the list and is replaced outright; position 4 gets the same
    // treatment in traditional characters.
    EXPECT_EQ(text(&menu, 0), CString(u"坐标反转"));
    EXPECT_EQ(text(menu.GetSubMenu(1), 0), CString(u"水平拆分\tCtrl+H"));
    EXPECT_EQ(text(&menu, 2), LoadResText(4153) + u"\tCtrl+Alt+X");
    EXPECT_EQ(text(&menu, 3), LoadResText(104));
    EXPECT_EQ(text(&menu, 4), CString(u"座標反轉"));
    EXPECT_NE(menu.GetMenuState(4, MF_BYPOSITION) & MF_CHECKED, 0u); // the mark stays
    EXPECT_EQ(text(&menu, 5), CString(u"plain"));

    // The list holds plain pointers, so the records are taken out before they are deleted and the
    // shared configuration keeps no dangling ones.
    config->m_lstHotKeys.remove(record);
    config->m_lstHotKeys.remove(closeKey);
    delete record;
    delete closeKey;
}
