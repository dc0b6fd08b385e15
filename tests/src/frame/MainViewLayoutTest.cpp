/*
 * Drives a CMainView with messages and direct calls, then checks its layout tree, its windows, the
 * messages it posts and its pixels. Many tests build a root split, through SplitView or by hand on
 * a ViewHost; the later ones start from a single pane or the default page. Input goes in as a sent
 * message, a PreTranslateMessage call or simulated mouse and key input, and results are read from
 * the tree, from the queue through CountPosted, or from a window capture. The active window, the
 * usage habits and the message queue outlive a single case, so tests set or drain what they rely
 * on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "charts/intraday/FenbiView.h"
#include "core/UserUsageHabit.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "ui/pane/FrameMessages.h"
#include "frame/ToolsView.h"

namespace {

// A view with a root split of the direction over its whole area (less the 3 px inset) at the ratio, its bar 4 px
// thick (a bar without thickness has no place to grab).
struct SplitView {
    ViewHost host;
    IBusinessWnd* first;
    IBusinessWnd* second;
    CSeparateBar* bar;
    std::vector<CString> messages;
    // The bar becomes the tree's root before RecalcLayout runs, because that pass gives the panes
    // and the bar the rectangles which the tests then read. With a width of 1000 the node spans x
    // 3 to 997, so ratios are fractions of 994, not of 1000.
    SplitView(int width, int height, int direction, double ratio) : host(width, height) {
        first = host.MakePane();
        second = host.MakePane();
        bar = new CSeparateBar(CRect(3, 3, width - 3, height - 3), direction, first, second, nullptr, 4, ratio);
        host.Tree().m_pRoot = bar;
        host.Tree().RecalcLayout(nullptr);
        // Collects the text in place of a modal box, which would stop the test. The lambda keeps
        // `this`, so a SplitView has to stay where it was built and must not be copied or moved.
        host.view.m_fnMessageBox = [this](const CString& text) {
            messages.push_back(text);
            return 1;
        };
    }
    CMainView& View() { return host.view; }
    // A press at `from`, a move to `to` and a release there (client coordinates), as the view receives them.
    void Drag(CPoint from, CPoint to) {
        // WM_NCHITTEST carries screen coordinates while the three mouse messages carry client
        // ones, hence the converted copy. The hit test goes first, as it does for a real pointer,
        // so the view knows what lies under the press.
        CPoint screen = from;
        View().ClientToScreen(&screen);
        View().SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        Send(WM_LBUTTONDOWN, from);
        Send(WM_MOUSEMOVE, to);
        Send(WM_LBUTTONUP, to);
    }
    // Hands the message straight to PreTranslateMessage, bypassing the queue, so its effect is
    // complete on return and no pumping is needed. The call is virtual, so going through CWnd&
    // still reaches the view's own override.
    void Send(UINT message, CPoint pt) {
        MSG msg{};
        msg.hwnd = View().m_hWnd;
        msg.message = message;
        msg.lParam = MAKELPARAM(pt.x, pt.y);
        static_cast<CWnd&>(View()).PreTranslateMessage(&msg);
    }
    // SendMessage is synchronous: the tree can be checked as soon as this returns. A request may
    // destroy `wnd`, so a caller should copy what it needs from the window beforehand.
    LRESULT Request(WPARAM code, IBusinessWnd* wnd) {
        return View().SendMessage(WM_LAYOUT_REQUEST, code, reinterpret_cast<LPARAM>(wnd));
    }
};

// Counts the queued messages with this wParam, but removes those with another wParam too, since
// PeekMessage filters by window and message alone. A second call for the same message therefore
// starts from an empty queue, and some tests call it just to drain what earlier steps left.
int CountPosted(HWND hWnd, UINT message, WPARAM wParam) {
    int n = 0;
    MSG msg;
    while (PeekMessage(&msg, hWnd, message, message, PM_REMOVE))
        n += msg.wParam == wParam;
    return n;
}

} // namespace

// The expected ratio is the clamped distance from the node's edge over the node's length. Far
// left, x = 5 is 2 px into the node and is raised to 20, giving 20 / 994; far right stops at 994 -
// 20 = 974. Directions 0 and 3 measure from the opposite edge: x = 303 gives 1 - 300 / 994 = 694 /
// 994. For a 51 px node, x = 40 is 37 px in and is cut to 51 - 20 = 31. In the widest view 20 /
// 2394 is about 0.0084, so the floor of 0.01 wins.
TEST(MainViewLayout, ABarStopsTwentyPixelsFromItsNodesEdgeAndASmallNodeKeepsItsRatio) {
    struct Case {
        const char* what;
        int width, height, direction;
        int to; // x (even directions) or y (odd ones), client coordinates
        double ratio;
    } cases[] = {
        {"left split, far left", 1000, 600, 2, 5, 20.0 / 994},
        {"left split, far right", 1000, 600, 2, 995, 974.0 / 994},
        {"left split, middle", 1000, 600, 2, 303, 300.0 / 994},
        {"right-first split, middle", 1000, 600, 0, 303, 694.0 / 994},
        {"top split, near the top", 1000, 600, 1, 10, 20.0 / 594},
        {"bottom-first split, near the top", 1000, 600, 3, 10, 574.0 / 594},
        {"a node of 50 px keeps its ratio", 56, 600, 2, 5, 0.5},
        {"a node of 51 px does not", 57, 600, 2, 40, 31.0 / 51},
        {"the ratio floor", 2400, 600, 2, 0, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitView v(c.width, c.height, c.direction, 0.5);
        const CRect barRect(v.bar->m_rcBar);
        const CPoint from = barRect.CenterPoint();
        // Even directions have a vertical bar that moves along x, odd ones a horizontal bar that
        // moves along y. The other coordinate stays at the bar's centre, so one number describes
        // the whole drag.
        const CPoint to = c.direction % 2 == 0 ? CPoint(c.to, from.y) : CPoint(from.x, c.to);
        v.Drag(from, to);
        EXPECT_FALSE(v.View().m_bDragging);
        EXPECT_NEAR(v.bar->m_dRatio, c.ratio, 1e-9);
    }
}

// A drag to x = 250 asks for 250 - 3 - 0.5, cut to 246, and is stored as 400; a drag to 603 is
// stored as 599. Both start from 500, so an unchanged value cannot pass for a stored one.
TEST(MainViewLayout, TheLeftWidthStoredNeverDropsBelowFourHundred) {
    ProgramFolderLock lock; // the width goes to the user's setting file
    // The fixed width the bar's new ratio gives (603 - 3 - 0.5, cut), at least 400.
    for (const auto& [to, stored] : {std::pair{250, 400}, std::pair{603, 599}}) {
        SCOPED_TRACE(to);
        ViewHost host(1400, 700);
        auto* report = host.MakePane<CReportView>();
        auto* chart = host.MakePane();
        report->m_nFixedWidth = 500;
        auto* bar = new CSeparateBar(CRect(3, 3, 1397, 697), 2, report, chart, nullptr, 2, 500.0 / 1394);
        host.Tree().m_pRoot = bar;
        // The stored width belongs to the quote list, so the tree has to know which pane that is.
        // SplitView cannot serve here, as it fills both sides with plain panes.
        host.Tree().m_pReportView = report;
        host.Tree().RecalcLayout(nullptr);
        CUserUsageHabit::GetInstance()->m_nLeftFrameWidth = 500;
        CPoint screen = CRect(bar->m_rcBar).CenterPoint();
        host.view.ClientToScreen(&screen);
        host.view.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        for (const auto& [message, x] : {std::pair{WM_LBUTTONDOWN, CRect(bar->m_rcBar).left},
                                         std::pair{WM_MOUSEMOVE, to}, std::pair{WM_LBUTTONUP, to}}) {
            MSG msg{};
            msg.hwnd = host.view.m_hWnd;
            msg.message = message;
            // The bar is vertical and runs from y 3 to 697, so a fixed y of 300 keeps the press on
            // it and only x matters.
            msg.lParam = MAKELPARAM(x, 300);
            static_cast<CWnd&>(host.view).PreTranslateMessage(&msg);
        }
        EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nLeftFrameWidth, stored);
        // The first check reads the value in memory, this one the setting. The default of 0
        // matches neither expected width, so a setting that was never written fails the test.
        EXPECT_EQ(CUserUsageHabit::GetInstance()->GetSettingInt(u"MainGrid", u"LeftFrameWidth", 0), stored);
    }
}

// With a band docked, its height becomes 800 - y - 2: a release at y = 300 gives 498, and one at y
// = 20 counts as y = 100 and gives 698. Without a band the same drag splits the root instead. A
// drag of 2 px is too short for either effect, so a mere click on the strip leaves the layout
// alone.
TEST(MainViewLayout, TheBottomStripSizesTheDockedBandOrAddsAPaneAtTheBottom) {
    struct Case {
        const char* what;
        bool docked;
        int to;       // y of the release
        int band;     // the band's height afterwards
        bool newPane; // a pane was added at the bottom
    } cases[] = {
        {"band dragged up", true, 300, 800 - 300 - 2, false},
        {"band dragged to the top stops at 100", true, 20, 800 - 100 - 2, false},
        {"band dragged 2 px", true, 800 - 1 - 220 - 2 - 2, 220, false},
        {"no band: a pane at the bottom", false, 500, 0, true},
        {"no band, 2 px: nothing", false, 800 - 1 - 2 - 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitView v(1200, 800, 2, 0.5);
        CWnd pane;
        // The pane is created 200 px high, yet the docked band is expected to be 220, so its
        // height comes from the pane manager and not from the window's own size.
        pane.CreateEx(0, nullptr, u"pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &v.View(), 5);
        if (c.docked)
            v.View().GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, PANE_DOCK,
                                                  reinterpret_cast<LPARAM>(pane.m_hWnd));
        // The strip is read only after docking, because the band moves it up: the short drags end
        // at y = 575 with a band and at y = 795 without one.
        const CRect strip = v.View().m_rcStrips[1];
        v.Drag(CPoint(strip.CenterPoint().x, strip.top), CPoint(strip.CenterPoint().x, c.to));
        EXPECT_EQ(v.View().GetPaneHeight(), c.band);
        std::vector<IBusinessWnd*> leaves;
        Leaves(v.View().GetRoot(), leaves);
        EXPECT_EQ(leaves.size(), c.newPane ? 3u : 2u);
        if (c.newPane) {
            auto* root = dynamic_cast<CSeparateBar*>(v.View().GetRoot());
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->m_nDirection, 1);
            EXPECT_EQ(root->m_pFirst, v.bar); // the old root stays on top
            // The root node covers y 3 to 797, so a release at 500 leaves the old root 497 of 794
            // px, a ratio of about 0.626.
            EXPECT_NEAR(root->m_dRatio, (500.0 - 3) / (797 - 3), 1e-9);
        }
    }
}

// Compares captures taken before, during and after a drag. The window has to be shown and pumped
// first, so that the reference holds a finished picture and late painting does not count as a
// change.
TEST(MainViewLayout, TheDragDrawsAnXorLineThatLeavesNothingBehind) {
    SplitView v(800, 500, 2, 0.5);
    v.View().ShowWindow(SW_SHOW);
    PumpFor(30);
    auto capture = [&](const char* name) {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        CaptureWindowPixels(v.View().m_hWnd, px, w, h);
        if (name)
            SaveSnapshot(name, w, h, px.data(), w * 4);
        return std::make_pair(px, w);
    };
    const auto before = capture(nullptr);
    const CRect barRect(v.bar->m_rcBar);
    CPoint screen = barRect.CenterPoint();
    v.View().ClientToScreen(&screen);
    v.View().SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    v.Send(WM_LBUTTONDOWN, barRect.CenterPoint());
    v.Send(WM_MOUSEMOVE, CPoint(200, 250));
    const auto during = capture("main-view-drag-line");
    ASSERT_TRUE(v.View().m_bDragging);
    ASSERT_EQ(before.second, during.second);
    // The line is 3 px wide around x = 200, over the whole height; nothing else changed.
    const int w = during.second;
    // The capture hands back only the pixels and the width, so the height is worked out from the
    // pixel count.
    const int h = static_cast<int>(during.first.size()) / w;
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool changed = during.first[y * w + x] != before.first[y * w + x];
            (x >= 199 && x <= 201 ? inside : outside) += changed;
        }
    // The three columns hold 3 * h pixels and more than half of them must differ from the
    // reference. With h = 500 that is over 750 of 1500.
    EXPECT_GT(inside, h * 3 / 2);
    EXPECT_EQ(outside, 0);
    // Moving erases the old line; the release erases the last one.
    v.Send(WM_MOUSEMOVE, CPoint(300, 250));
    v.Send(WM_LBUTTONUP, CPoint(300, 250));
    // The release at x = 300 really moved the bar. It has to go back to 0.5 and the view be laid
    // out and painted again, or the moved panes would show up as differences from the first
    // capture.
    v.bar->SetRatio(0.5, FALSE);
    v.View().GetTree().RecalcLayout(nullptr);
    v.View().Invalidate();
    v.View().UpdateWindow();
    PumpFor(30);
    const auto after = capture(nullptr);
    int left = 0;
    for (std::size_t i = 0; i < after.first.size(); ++i)
        left += after.first[i] != before.first[i];
    EXPECT_EQ(left, 0);
}

// Only the side that gets divided counts: the height for LAYOUT_SPLIT_HORZ, the width for
// LAYOUT_SPLIT_VERT. A pane of 400 x 99 is refused the first and granted the second. The limit is
// inclusive, so 100 px is enough.
TEST(MainViewLayout, SplitsAreRefusedUnderOneHundredPixels) {
    struct Case {
        WPARAM code;
        int width, height;
        bool split;
    } cases[] = {
        {LAYOUT_SPLIT_HORZ, 400, 99, false}, {LAYOUT_SPLIT_HORZ, 400, 100, true}, {LAYOUT_SPLIT_VERT, 99, 400, false},
        {LAYOUT_SPLIT_VERT, 100, 400, true}, {LAYOUT_SPLIT_HORZ, 99, 400, true},  {LAYOUT_SPLIT_VERT, 400, 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + ":" + std::to_string(c.width) + "x" + std::to_string(c.height));
        SplitView v(1000, 600, 2, 0.5);
        // Sets the size directly, with no layout pass after it, since a RecalcLayout would put
        // back the size that the split gives the pane.
        v.first->m_rect = CRect(3, 3, 3 + c.width, 3 + c.height);
        v.Request(c.code, v.first);
        std::vector<IBusinessWnd*> leaves;
        Leaves(v.View().GetRoot(), leaves);
        EXPECT_EQ(leaves.size(), c.split ? 3u : 2u);
        // A refusal must show exactly one message and a granted split none, so the text is
        // compared as a whole list.
        EXPECT_EQ(v.messages, c.split ? std::vector<CString>{} : std::vector<CString>{LoadResText(4735)});
        if (c.split) {
            auto* split = dynamic_cast<CSeparateBar*>(v.first->m_pParent);
            ASSERT_NE(split, nullptr);
            // The split pane stays the first child of the new bar: a horizontal split stacks the
            // two (direction 1), a vertical one sets them side by side (direction 0).
            EXPECT_EQ(split->m_nDirection, c.code == LAYOUT_SPLIT_HORZ ? 1 : 0);
            EXPECT_EQ(split->m_pFirst, v.first);
        }
    }
}

TEST(MainViewLayout, ClosingTheLastButOneWindowLeavesItsSiblingAsTheOnlyWindow) {
    SplitView v(1000, 600, 2, 0.5);
    IBusinessWnd::SetActiveBusinessWnd(v.first);
    // The handle is copied now because the close destroys the window, after which v.first must not
    // be followed.
    const HWND gone = v.first->m_hWnd;
    v.Request(LAYOUT_CLOSE, v.first);
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(v.View().GetRoot(), v.second);
    // 0 marks a window that is itself the root, 1 one that sits under a bar. The bar went away
    // with its first child, so the sibling has to take over this mark, the root place and the
    // active state together.
    EXPECT_EQ(v.second->m_nSoleRoot, 0);
    EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), v.second);
    // The only window cannot be closed: the request changes nothing.
    v.Request(LAYOUT_CLOSE, v.second);
    EXPECT_EQ(v.View().GetRoot(), v.second);
    // A request for a window that is gone is dropped.
    EXPECT_EQ(v.Request(LAYOUT_CLOSE, reinterpret_cast<IBusinessWnd*>(v.bar)), 0);
    EXPECT_EQ(v.View().GetRoot(), v.second);
}

// Types as GetType returns them: 0 is a plain pane, 1 a quote list, 2 a chart host. A plain pane
// is swapped for a window of the requested kind, whereas a quote list stays in place and gets a
// WM_COMMAND posted. Back on a pane without any history gives a quote list.
TEST(MainViewLayout, KindRequestsReplaceTheWindowAndBackReturns) {
    struct Case {
        const char* what;
        WPARAM code;
        bool fromReport;
        int kind;          // the kind of the window in its place afterwards
        UINT postedToList; // the command a quote list got (0 none)
    } cases[] = {
        {"K-line on a pane", LAYOUT_KLINE, false, 2, 0},
        {"time-share on a pane", LAYOUT_TIMESHARE, false, 2, 0},
        {"kind 3 builds nothing", LAYOUT_KIND3, false, 0, 0},
        {"kind 4 builds nothing", LAYOUT_KIND4, false, 0, 0},
        {"quote list on a pane", LAYOUT_CMD_33228, false, 1, 0},
        {"quote window on a pane", LAYOUT_QUOTE_WINDOW, false, 1, 0},
        {"K-line on a quote list", LAYOUT_KLINE, true, 1, 50001},
        {"tick chart on a quote list", LAYOUT_TICK, true, 1, 50003},
        {"kind 3 on a quote list", LAYOUT_KIND3, true, 1, 50004},
        {"back on a pane", LAYOUT_BACK, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewHost host(1000, 600);
        IBusinessWnd* wnd = c.fromReport ? host.MakePane<CReportView>() : host.MakePane();
        auto* other = host.MakePane();
        host.Tree().m_pRoot = new CSeparateBar(CRect(3, 3, 997, 597), 2, wnd, other, nullptr, 0, 0.5);
        host.Tree().RecalcLayout(nullptr);
        // Copied before the request, which may destroy `wnd`. For the same reason the window is
        // fetched again from the bar afterwards.
        const CRect place(wnd->m_rect);
        host.view.SendMessage(WM_LAYOUT_REQUEST, c.code, reinterpret_cast<LPARAM>(wnd));
        auto* root = static_cast<CSeparateBar*>(host.view.GetRoot());
        auto* now = dynamic_cast<IBusinessWnd*>(root->m_pFirst);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->GetType(), c.kind);
        EXPECT_EQ(CRect(now->m_rect), place);
        EXPECT_EQ(now->m_pParent, root);
        // For cases that expect no command this looks for wParam 0 and wants none. The call also
        // empties the window's WM_COMMAND queue.
        EXPECT_EQ(CountPosted(now->m_hWnd, WM_COMMAND, c.postedToList), c.postedToList ? 1 : 0);
        if (c.code == LAYOUT_CMD_33228) {
            EXPECT_EQ(CountPosted(now->m_hWnd, WM_REPORT_SELF_COMMAND, 0), 1);
        }
    }
}

TEST(MainViewLayout, BackBringsTheEarlierWindowAndDropsATickViewEntry) {
    ViewHost host(1000, 600);
    auto* chart = host.MakePane<CKLineView>();
    auto* other = host.MakePane();
    host.Tree().m_pRoot = new CSeparateBar(CRect(3, 3, 997, 597), 2, chart, other, nullptr, 0, 0.5);
    host.Tree().RecalcLayout(nullptr);
    // A chart host turned into a quote list keeps its state for Back.
    IBusinessWnd* list = host.view.ReplaceWndWithHistory(chart, 1, nullptr, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->HasStateHistory());
    EXPECT_EQ(list->GetStateHistory().size(), 1u);
    host.view.SendMessage(WM_LAYOUT_REQUEST, LAYOUT_BACK, reinterpret_cast<LPARAM>(list));
    auto* root = static_cast<CSeparateBar*>(host.view.GetRoot());
    auto* back = dynamic_cast<IBusinessWnd*>(root->m_pFirst);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), 2);
    EXPECT_TRUE(!back->HasStateHistory() || back->GetStateHistory().empty());
    // The chart host made back is one of the tree's registered views, as a page load would make it.
    bool registered = false;
    for (const auto& [number, view] : host.Tree().GetRegisteredViews())
        registered = registered || static_cast<IBusinessWnd*>(view) == back;
    EXPECT_TRUE(registered);

    // A tick view's entry is dropped and the window stays.
    back->GetStateHistory().push_back(MakeHeaderRecord(12, 0, 0));
    host.view.SendMessage(WM_LAYOUT_REQUEST, LAYOUT_BACK, reinterpret_cast<LPARAM>(back));
    EXPECT_EQ(root->m_pFirst, back);
    EXPECT_TRUE(back->GetStateHistory().empty());
}

// The ratio is the first child's share, so a new pane put first gets 0.3, and one put second
// leaves 0.7 to the old pane. Either way the new pane takes 0.3 of the node: about 298 of 994 px
// in width or 178 of 594 px in height.
TEST(MainViewLayout, EdgeCommandsPutANewPaneAtTheirSide) {
    struct Case {
        UINT command;
        int direction;
        bool newFirst;
        double ratio;
    } cases[] = {
        {ID_BW_NEW_LEFT, 0, true, 0.3},
        {ID_BW_NEW_BOTTOM, 1, false, 0.7},
        {ID_BW_NEW_RIGHT, 2, false, 0.7},
        {ID_BW_NEW_TOP, 3, true, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ViewHost host(1000, 600);
        auto* only = host.MakePane();
        // Set by hand because the pane is made the root directly. The command must turn the mark
        // to 1 once the pane hangs under a bar.
        only->m_nSoleRoot = 0;
        host.Tree().m_pRoot = only;
        host.view.SendMessage(WM_COMMAND, c.command, 0);
        auto* root = dynamic_cast<CSeparateBar*>(host.view.GetRoot());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->m_nDirection, c.direction);
        EXPECT_DOUBLE_EQ(root->m_dRatio, c.ratio);
        EXPECT_EQ(c.newFirst ? root->m_pSecond : root->m_pFirst, only);
        EXPECT_EQ(only->m_nSoleRoot, 1);
        // The new pane takes 30 % of the view at its side.
        auto* added = dynamic_cast<IBusinessWnd*>(c.newFirst ? root->m_pFirst : root->m_pSecond);
        ASSERT_NE(added, nullptr);
        const CRect rc(added->m_rect);
        const int share = c.direction % 2 == 0 ? rc.Width() : rc.Height();
        const int whole = c.direction % 2 == 0 ? 994 : 594;
        EXPECT_NEAR(share, whole * 0.3, 2);
    }
}

// The pointer counts as over the strip from 5 px above its top to its bottom edge, both included.
// Each limit is tested with the last point inside and the first one outside. The points come from
// GetWindowRect, so they are screen coordinates.
TEST(MainViewLayout, TheToolStripShowsWhileThePointerIsOverItsPlace) {
    ViewHost host(1400, 800);
    host.view.InitDefaultPage();
    CToolsView* tools = host.view.m_pToolsView;
    ASSERT_NE(tools, nullptr);
    CRect rc;
    tools->GetWindowRect(&rc);
    struct Case {
        CPoint pt;
        int show; // the wParam posted: 0 show, 1 hide
    } cases[] = {
        {CPoint(rc.CenterPoint().x, rc.top - 5), 0},
        {CPoint(rc.CenterPoint().x, rc.top - 6), 1},
        {CPoint(rc.CenterPoint().x, rc.bottom), 0},
        {CPoint(rc.CenterPoint().x, rc.bottom + 1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pt.y - rc.top);
        tools->ShowWindow(SW_SHOW);
        // Drains requests left by the set-up or the case before, so that the count below covers
        // this hover alone.
        CountPosted(tools->m_hWnd, WM_USER + 1001, 0);
        host.view.OnToolsHover(c.pt);
        EXPECT_EQ(CountPosted(tools->m_hWnd, WM_USER + 1001, static_cast<WPARAM>(c.show)), 1);
    }
}

TEST(MainViewLayout, DataNotificationsReloadTheMainChartHostAndTheMenus) {
    ViewHost host(1400, 800);
    host.view.InitDefaultPage();
    CKLineView* main = host.Tree().m_pMainKLineView;
    ASSERT_NE(main, nullptr);
    // Codes 25 and 29 make the view post WM_USER + 1 with wParam 30 to the main chart host. The
    // neighbouring codes 24 and 30 must post nothing, which guards against a range test in place
    // of the exact codes.
    for (const auto& [code, reloads] : {std::pair{25, 1}, std::pair{29, 1}, std::pair{24, 0}, std::pair{30, 0}}) {
        SCOPED_TRACE(code);
        CountPosted(main->m_hWnd, WM_USER + 1, 30);
        host.view.SendMessage(WM_USER + 1, code, 0);
        EXPECT_EQ(CountPosted(main->m_hWnd, WM_USER + 1, 30), reloads);
    }
    // The registered chart hosts refresh while a window is active.
    IBusinessWnd::SetActiveBusinessWnd(main);
    ASSERT_FALSE(host.Tree().GetRegisteredViews().empty());
    // Sets each refresh time back by 60 s, so a chart that is not refreshed fails the 30 s check
    // below. The subtraction is unsigned, so the difference stays right even when the tick count
    // wraps.
    for (const auto& [number, chart] : host.Tree().GetRegisteredViews())
        chart->m_dwLastRefresh = GetTickCount() - 60000;
    host.view.SendMessage(WM_USER + 1, 15, 0);
    for (const auto& [number, chart] : host.Tree().GetRegisteredViews())
        EXPECT_LT(GetTickCount() - chart->m_dwLastRefresh, 30000u) << number;
    // The language changed: the main menu is loaded again and the latest page shown under its name (from the
    // language library as it is when the notice arrives; the library takes the new language last).
    host.view.SetPageList({{u"最新页面", 1, 0}});
    const CString latest = CTextRes::GetInstance()->LoadStringW(4630, 1);
    // A reload gives a new menu handle, so comparing with the old one tells a reload from a menu
    // left as it was.
    const HMENU before = host.view.GetMainMenu();
    host.view.SendMessage(WM_USER + 1, 23, 0);
    EXPECT_NE(host.view.GetMainMenu(), nullptr);
    EXPECT_NE(host.view.GetMainMenu(), before);
    EXPECT_EQ(host.view.GetPageList().front().strName, latest);
}

// Esc typed on a chart host without a Back history: the page's own quote list stays the only one (the chart is not
// swapped for a second list); on a page without a quote list the chart becomes one.
TEST(MainViewLayout, EscOnAChartNeverAddsASecondQuoteList) {
    ProgramFolderLock folderLock;
    for (const bool withList : {true, false}) {
        SCOPED_TRACE(withList ? "beside the page's quote list" : "on a page without a quote list");
        ViewHost host(1200, 700);
        host.view.InitDefaultPage();
        CKLineView* chart = host.Tree().m_pMainKLineView;
        ASSERT_NE(chart, nullptr);
        if (!withList)
            host.view.CloseBusinessWnd(host.Tree().m_pReportView);
        std::vector<IBusinessWnd*> charts;
        CBusinessWndTree::CollectWndsOfType(host.view.GetRoot(), 2, charts);
        // Counted after the list may have been closed, so the expected loss of one chart is due to
        // Esc alone.
        const std::size_t chartsBefore = charts.size();
        PumpFor(50);
        // A click on the chart gives it the keyboard; then Esc as typed.
        CRect rc;
        // Input is simulated at a screen position, so the chart's window rectangle is used without
        // conversion. A point one third in from the top left lies well inside the chart.
        chart->m_screen.GetWindowRect(&rc);
        const CPoint pt(rc.left + rc.Width() / 3, rc.top + rc.Height() / 3);
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, pt));
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, pt));
        PumpFor(50);
        ASSERT_TRUE(SimulateKeyInput(VK_ESCAPE, TRUE));
        ASSERT_TRUE(SimulateKeyInput(VK_ESCAPE, FALSE));
        // Lets the typed key reach the chart and any replacement it triggers finish before the
        // tree is searched again.
        PumpFor(100);
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(host.view.GetRoot(), 1, lists);
        charts.clear();
        CBusinessWndTree::CollectWndsOfType(host.view.GetRoot(), 2, charts);
        // One list is right in both cases, for different reasons: either the page's own list is
        // still the only one and no chart is lost, or the chart has turned into the list and the
        // chart count drops by one.
        EXPECT_EQ(lists.size(), 1u);
        EXPECT_EQ(charts.size(), withList ? chartsBefore : chartsBefore - 1);
    }
}
