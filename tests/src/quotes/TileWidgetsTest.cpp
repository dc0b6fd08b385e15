// The tile host window and its windowless widgets: layout and scrolling, mouse routing and drags, the skin
// button's mouse rules and faces, and the tip note's second.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/wnd/Cursor.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/DlgTips.h"
#include "quotes/QuoteMessages.h"
#include "quotes/TradeVirtualWnd.h"
#include "quotes/VirtualSkinButton.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "ui/grid/DragMoveCellHander.h"

namespace {

// A window that keeps the messages its children send or post it.
class RecordingWnd : public CWnd {
public:
    // For WM_NOTIFY the lParam is kept as 0 and the code and id are copied out, because the header
    // it points to belongs to the sender. The two other recorded messages leave both notify fields
    // at 0.
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        UINT notifyCode; // WM_NOTIFY: the header's code and id
        UINT_PTR notifyFrom;
    };
    // A popup without a border has a client area as large as the window, so w and h are also the
    // client size. It stands at (100, 100) on the screen, so client and screen coordinates differ
    // and the tests have to convert between them.
    bool Make(int w, int h) {
        return CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, CRect(100, 100, 100 + w, 100 + h), nullptr, 0) !=
               FALSE;
    }
    // All three values must match exactly. A WM_NOTIFY was stored with lParam 0, so it has to be
    // counted with 0 as well.
    int Count(UINT message, WPARAM wParam, LPARAM lParam) const {
        int n = 0;
        for (const Message& m : messages)
            n += m.message == message && m.wParam == wParam && m.lParam == lParam;
        return n;
    }
    // Recorded messages are answered with 0 and go no further; the rest take the normal path
    // through CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TILE_HOST_NOTIFY || message == WM_DATA_NOTIFY_TEST) {
            // A host notice with wParam 0 carries an address in lParam. That changes from run to
            // run, so 0 is stored in its place; other notices keep their lParam.
            messages.push_back({message, wParam, wParam == 0 && message == WM_TILE_HOST_NOTIFY ? 0 : lParam, 0, 0});
            // Here lParam is the address of a tile pointer, not the tile itself, so it is followed
            // while the message is being handled and the tile pointer is kept.
            if (message == WM_TILE_HOST_NOTIFY && wParam == 0)
                doubleClicked = *reinterpret_cast<CVirtualWndBase**>(lParam);
            return 0;
        }
        if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
            messages.push_back({message, wParam, 0, nm->code, nm->idFrom});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // This number has to agree with the message the tip note sends its parent, or the note's
    // hidden notice would not be recorded and the tip test would count none.
    static constexpr UINT WM_DATA_NOTIFY_TEST = WM_USER + 1;
    std::vector<Message> messages;
    // Stays null until a double-click notice arrives and keeps the last tile after that, so a test
    // that expects no notice must reset it first.
    CVirtualWndBase* doubleClicked = nullptr;
};

// A cell that writes down what the host hands it.
class ProbeCell : public CVirtualWndBase {
public:
    explicit ProbeCell(std::string name) : m_name(std::move(name)) {}
    void OnMouseEnter() override { log.push_back(m_name + " enter"); }
    void OnMouseLeave() override {
        log.push_back(m_name + " leave");
        CVirtualWndBase::OnMouseLeave();
    }
    // The point arrives in the cell's own coordinates: a press at (250, 160) in the host reaches a
    // cell placed at (210, 142) as "40,18". The base class still gets the press after it is
    // logged.
    void OnLButtonDown(int x, int y) override {
        log.push_back(m_name + " down " + std::to_string(x) + "," + std::to_string(y));
        CVirtualWndBase::OnLButtonDown(x, y);
    }
    void OnLButtonUp(int x, int y) override {
        log.push_back(m_name + " up");
        CVirtualWndBase::OnLButtonUp(x, y);
    }
    // One log shared by all cells, so the order of events between two cells can be compared. Being
    // static, it outlives a test and is emptied in SetUp.
    static inline std::vector<std::string> log;

private:
    std::string m_name;
};

// Writes each begin, update and end as one line of text in call order and mimics a drag's state:
// begin sets the flag that IsCellDragging reports, end clears it.
class RecordingDragHandler : public IDragMoveCellHander {
public:
    // The first pair is the press on the screen, the second the same press inside the cell: host
    // point (20, 30) in a cell at (6, 6) gives 14,24. Returning 1 accepts the drag.
    int BeginCellDrag(int x, int y, int gx, int gy) override {
        calls.push_back("begin " + Xy(x, y) + " " + Xy(gx, gy));
        dragging = 1;
        return 1;
    }
    // Logged as the cursor, the rectangle's top left and its bottom right, all in screen
    // coordinates.
    int UpdateCellDrag(int x, int y, int l, int t, int r, int b) override {
        calls.push_back("update " + Xy(x, y) + " " + Xy(l, t) + " " + Xy(r, b));
        return 1;
    }
    // The cancel value is logged too, so a test can tell how the host ended the drag. Clearing the
    // flag here makes a second end visible as an extra line.
    int MoveCellDrag(int x, int y, int cancel) override {
        calls.push_back("end " + Xy(x, y) + " " + std::to_string(cancel));
        dragging = 0;
        return 1;
    }
    int IsCellDragging() override { return dragging; }
    int DropCell(HWND) override { return 0; }
    static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::vector<std::string> calls;
    int dragging = 0;
};

// Packs a client point as mouse messages carry it, x in the low word and y in the high word. The
// casts cut each value to 16 bits, so a negative coordinate cannot spill into the other half.
LPARAM Pt(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

class TileHostTest : public ::testing::Test {
protected:
    void SetUp() override { ProbeCell::log.clear(); }
    // The host is a child window of the parent, so it goes first, while the parent's window still
    // exists. The handle check covers a test that ended before the parent was made.
    void TearDown() override {
        host.reset();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
    }
    // A host of w x h client pixels with tiles of 198 x 130, `cellCount` cells and `items` logical items.
    void Make(int w, int h, int items, int cellCount) {
        // A failed ASSERT returns from Make alone; the calling test carries on with its next line.
        ASSERT_TRUE(parent.Make(w, h));
        host = std::make_unique<CTradeVirtualWnd>();
        // Created empty and given its size further down, once the cells and the item count are in
        // place, so the layout under test works from complete data.
        ASSERT_TRUE(host->Create(CRect(0, 0, 0, 0), &parent));
        host->m_nCellWidth = 198;
        host->m_nCellHeight = 130;
        host->m_nScrollBarTop = 12;
        for (int i = 0; i < cellCount; ++i) {
            // The fixture owns the cells and the host holds plain pointers to them. With
            // unique_ptr the addresses stay the same when the vector grows.
            cells.push_back(std::make_unique<ProbeCell>("cell" + std::to_string(i)));
            cells.back()->Create(host.get(), 198, 130, nullptr);
            host->m_cells.push_back(cells.back().get());
        }
        // Set apart from the number of cells, because the host may have more items than cells to
        // show them, or fewer.
        host->m_nItemCount = items;
        host->MoveWindow(0, 0, w, h, FALSE);
        host->RecalcLayout();
        // Messages queued during the setup are delivered first and then thrown away, so a test
        // starts with an empty record. Clearing without pumping would let late ones into the
        // test's counts.
        AfxPumpMessages(0);
        parent.messages.clear();
    }
    RecordingWnd parent;
    std::unique_ptr<CTradeVirtualWnd> host;
    std::vector<std::unique_ptr<ProbeCell>> cells;
};

TEST_F(TileHostTest, LayoutTable) {
    // Columns are the 204-px pitches that fit after the margin, at least one and no more than the
    // items. The overflow case is 440 wide because the bar takes 16 px: 424 still holds two
    // columns (2 x 204 + 6 = 414), while 420 - 16 = 404 would hold one. Its row count is 3 for
    // four items in two columns, one more than the items fill.
    struct Case {
        const char* what;
        int w, h, items, cells;
        int columns, rows, bar, firstVisible, lastVisible;
    };
    // Pitches are 204 x 136 with a 6-px margin: 8 columns need 1638 px, two rows 278 px.
    const Case cases[] = {
        {"5 items with room for 8 columns: one row of 5", 1700, 400, 5, 5, 5, 1, 0, 0, 4},
        {"two rows exactly the window's height: no bar", 420, 278, 4, 4, 2, 2, 0, 0, 3},
        {"one pixel less: the rows do not fit, the bar shows", 440, 277, 4, 4, 2, 3, 1, 0, 3},
        {"fewer cells than items: the spare items take no cell", 420, 600, 8, 3, 2, 4, 0, 0, 2},
        {"more cells than items: the rest are hidden", 420, 600, 2, 4, 2, 1, 0, 0, 1},
        {"a window narrower than a tile keeps one column", 100, 800, 3, 3, 1, 3, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Make appends to cells and creates the parent window anew, so leftovers from the previous
        // case would shift the cell numbers and get in the way of the new window.
        cells.clear();
        host.reset();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        Make(c.w, c.h, c.items, c.cells);
        EXPECT_EQ(host->m_nColumns, c.columns);
        EXPECT_EQ(host->m_nRows, c.rows);
        EXPECT_EQ(host->IsScrollBarVisible(), c.bar);
        EXPECT_EQ(host->m_nScrollPos, 0);
        EXPECT_EQ(host->m_nFirstVisible, c.firstVisible);
        EXPECT_EQ(host->m_nLastVisible, c.lastVisible);
        for (int k = 0; k < c.cells; ++k) {
            // With no scrolling the first visible item is 0, so cell k shows item k and the last
            // visible index alone decides which cells are placed. The rectangle of a hidden cell
            // is not checked.
            const bool placed = k <= c.lastVisible;
            EXPECT_EQ(cells[k]->IsVisible(), placed) << k;
            if (!placed)
                continue;
            const int col = k % c.columns;
            const int row = k / c.columns;
            // For example, cell 3 in two columns is column 1, row 1, and lies at (210, 142) to
            // (408, 272).
            EXPECT_EQ(cells[k]->m_rect, CRect(6 + col * 204, 6 + row * 136, 6 + col * 204 + 198, 6 + row * 136 + 130))
                << k;
        }
        if (c.bar) {
            CRect bar;
            // The bar is a real window, so its rectangle comes in screen coordinates and is
            // converted before it is compared. In the 440 x 277 case it is (424, 12) to (440,
            // 277).
            host->m_pScrollBar->GetWindowRect(&bar);
            host->ScreenToClient(&bar);
            EXPECT_EQ(bar, CRect(c.w - 16, 12, c.w, c.h));
        }
    }
}

TEST_F(TileHostTest, ScrollingReportsRangeOnlyForMovesOfThreePixels) {
    // Timers now follow AdvanceTestClock, so the one-second settling can be tested to the
    // millisecond without waiting.
    UseTestClock(TRUE);
    Make(440, 300, 12, 8); // 6 rows of 2 (7 with the row the gaps add), the bar shown
    host->m_bReportRange = 1;
    ASSERT_TRUE(host->IsScrollBarVisible());

    // One notch down: one row pitch; the range is reported and settles after a second.
    host->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), Pt(150, 150));
    // 136 is the tile height of 130 plus the 6-px gap. One row of two items leaves at the top, so
    // the first visible item goes from 0 to 2.
    EXPECT_EQ(host->m_nScrollPos, 136);
    EXPECT_EQ(host->m_nFirstVisible, 2);
    EXPECT_EQ(cells[0]->m_rect.top, 6); // cell 0 shows item 2 at the top
    AfxPumpMessages(0);
    // wParam 1 marks a range report. lParam 0 comes with the move itself, lParam 1 once the timer
    // has run out with no further scrolling.
    EXPECT_EQ(parent.Count(WM_TILE_HOST_NOTIFY, 1, 0), 1);
    EXPECT_TRUE(IsTimerRunning(host->m_hWnd, CTradeVirtualWnd::kRangeTimer));
    AdvanceTestClock(1000);
    AfxPumpMessages(0);
    EXPECT_EQ(parent.Count(WM_TILE_HOST_NOTIFY, 1, 1), 1);
    EXPECT_FALSE(IsTimerRunning(host->m_hWnd, CTradeVirtualWnd::kRangeTimer));

    // At the end of the range a notch moves nothing: no arranging, no report, no timer.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    host->m_pScrollBar->GetScrollInfo(&si);
    host->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    // The end of the range is read from the bar, as nMax less the page, so this check does not
    // repeat the host's own sum for the content height.
    EXPECT_EQ(host->m_nScrollPos, si.nMax - static_cast<int>(si.nPage));
    // Lets the report and the timer of the jump to the bottom run out, so that whatever is
    // recorded afterwards belongs to the next notch.
    AdvanceTestClock(1000);
    AfxPumpMessages(0);
    parent.messages.clear();
    host->m_nScrollPos = si.nMax - static_cast<int>(si.nPage) - 2; // 2 px above the end
    // An emptied rectangle serves as a marker: if the host arranged its cells again, it would be
    // filled in.
    cells[0]->m_rect.SetRectEmpty();
    host->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), Pt(150, 150));
    AfxPumpMessages(0);
    EXPECT_TRUE(parent.messages.empty());
    EXPECT_TRUE(cells[0]->m_rect.IsRectEmpty()); // not re-arranged
    EXPECT_FALSE(IsTimerRunning(host->m_hWnd, CTradeVirtualWnd::kRangeTimer));

    // The scroll bar's line, page and top commands.
    struct Step {
        UINT code;
        int expected;
    };
    // Each step starts where the one before it ended, so the order matters. A line is one 136-px
    // pitch and a page is the 300-px window height: 0, 136, 436, then back to 300 and 0.
    const Step steps[] = {{SB_TOP, 0}, {SB_LINEDOWN, 136}, {SB_PAGEDOWN, 136 + 300}, {SB_LINEUP, 300}, {SB_PAGEUP, 0}};
    for (const Step& s : steps) {
        host->SendMessage(WM_VSCROLL, s.code, 0);
        EXPECT_EQ(host->m_nScrollPos, s.expected) << s.code;
    }
    UseTestClock(FALSE);
}

TEST_F(TileHostTest, MouseRoutingHotCellsAndGaps) {
    // Four cells in two columns, at (6, 6), (210, 6), (6, 142) and (210, 142). Two rows need 278
    // px, so no bar takes up width.
    Make(420, 300, 4, 4);
    host->SendMessage(WM_MOUSEMOVE, 0, Pt(20, 20)); // cell 0, coming from no cell: no enter
    EXPECT_EQ(host->m_nHotIndex, 0);
    host->SendMessage(WM_MOUSEMOVE, 0, Pt(230, 20)); // cell 1
    EXPECT_EQ(host->m_nHotIndex, 1);
    // Row 0 ends at y 136 and row 1 starts at 142, so 138 hits neither; likewise x 206 below lies
    // between 204 and 210. Going from one gap to the other logs nothing more.
    host->SendMessage(WM_MOUSEMOVE, 0, Pt(230, 138)); // the gap between rows
    EXPECT_EQ(host->m_nHotIndex, -1);
    host->SendMessage(WM_MOUSEMOVE, 0, Pt(206, 60)); // the gap between columns
    EXPECT_EQ(host->m_nHotIndex, -1);
    const std::vector<std::string> expected = {"cell0 leave", "cell1 enter", "cell1 leave"};
    EXPECT_EQ(ProbeCell::log, expected);

    // The press goes to the hot cell in its own coordinates and selects it; the release follows it.
    ProbeCell::log.clear();
    // The move makes cell 3 the hot cell, which is where the press is sent. It comes from a gap,
    // so no enter is logged.
    host->SendMessage(WM_MOUSEMOVE, 0, Pt(250, 160));
    host->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(250, 160));
    EXPECT_EQ(host->m_nSelectedIndex, 3);
    EXPECT_EQ(host->m_nPressedIndex, 3);
    // The point lies below cell 3, which ends at y 272. The release still goes to the cell that
    // took the press, so that cell is not left pressed.
    host->SendMessage(WM_LBUTTONUP, 0, Pt(400, 290));
    EXPECT_EQ(host->m_nPressedIndex, -1);
    const std::vector<std::string> pressed = {"cell3 down 40,18", "cell3 up"};
    EXPECT_EQ(ProbeCell::log, pressed);
}

TEST_F(TileHostTest, RightClickAndDoubleClickReachTheOwner) {
    Make(420, 300, 4, 4);
    // No move comes before this press: the right button finds the tile under the pointer by itself
    // and selects it.
    host->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, Pt(230, 20));
    EXPECT_EQ(host->m_nSelectedIndex, 1);
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].message, WM_NOTIFY);
    EXPECT_EQ(parent.messages[0].notifyCode, NM_RCLICK);
    EXPECT_EQ(parent.messages[0].notifyFrom, CTradeVirtualWnd::kWindowId);
    host->SendMessage(WM_RBUTTONUP, 0, Pt(230, 20));

    // A double click on the tile's own surface tells the owner which tile.
    host->SendMessage(WM_MOUSEMOVE, 0, Pt(20, 150));
    host->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Pt(20, 150));
    EXPECT_EQ(host->m_nSelectedIndex, 2);
    EXPECT_EQ(parent.doubleClicked, cells[2].get());

    // On a child widget it does not.
    parent.doubleClicked = nullptr;
    ProbeCell child("child");
    child.Create(host.get(), 50, 50, cells[2].get());
    // The child covers the tile's top left 50 x 50 px. The same point (20, 150) is (14, 8) inside
    // cell 2, so the second double click lands on the child.
    cells[2]->AddChild(&child, CRect(0, 0, 50, 50));
    host->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Pt(20, 150));
    EXPECT_EQ(parent.doubleClicked, nullptr);
}

TEST_F(TileHostTest, DragHandlerSeesPressMovesAndRelease) {
    Make(420, 300, 4, 4);
    RecordingDragHandler drag;
    host->m_pDragHandler = &drag;
    CPoint origin(0, 0);
    // The handler is given screen coordinates, so the expected texts are built from the screen
    // position of the host's client corner.
    host->ClientToScreen(&origin);
    const auto screen = [&](int x, int y) { return RecordingDragHandler::Xy(origin.x + x, origin.y + y); };

    host->SendMessage(WM_MOUSEMOVE, 0, Pt(20, 30));
    host->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(20, 30));
    host->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(60, 80));
    host->SendMessage(WM_LBUTTONUP, 0, Pt(61, 81));
    // The update carries the dragged cell's rectangle drawn in by one pixel on each side: cell 0
    // is (6, 6) to (204, 136), reported as (7, 7) to (203, 135).
    const std::vector<std::string> expected = {
        "begin " + screen(20, 30) + " 14,24",
        "update " + screen(60, 80) + " " + screen(7, 7) + " " + screen(203, 135),
        "end " + screen(61, 81) + " 0",
    };
    EXPECT_EQ(drag.calls, expected);

    // Losing the capture while dragging ends the drag where the cursor is.
    drag.calls.clear();
    host->SendMessage(WM_MOUSEMOVE, 0, Pt(230, 30));
    host->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(230, 30));
    ASSERT_EQ(CWnd::GetCapture(), host.get());
    // A lost capture brings no mouse position with it, so the host has to ask for the cursor. It
    // is put somewhere other than the press to show which of the two is reported.
    SetCursorPos(origin.x + 300, origin.y + 200);
    parent.SetCapture();
    // A begin and an end, with no update between them, because the mouse did not move through the
    // host.
    ASSERT_EQ(drag.calls.size(), 2u);
    EXPECT_EQ(drag.calls[1], "end " + screen(300, 200) + " 0");
    // The parent took the capture above; it is given up so that mouse input is not routed to it
    // any longer.
    ReleaseCapture();
}

TEST_F(TileHostTest, AttachedWindowsShowOnlyInsideTheContentArea) {
    Make(440, 300, 12, 12); // the bar is shown: the content is 424 px wide, two columns
    ASSERT_TRUE(host->IsScrollBarVisible());
    CComboBox combo;
    // The box is a child window of the host, since a cell has no window of its own, and it starts
    // hidden because WS_VISIBLE is not given.
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 0, 0), host.get(), 55667));
    cells[1]->AttachWindow(&combo, CRect(0, 0, 0, 0));
    struct Case {
        const char* what;
        CRect rect; // in cell 1, whose left is 210
        BOOL wanted;
        BOOL shown;
    };
    // The content ends at x 424 and the cell starts at 210. A left edge of 216 is therefore 426,
    // wholly under the bar, while 150 to 220 is 360 to 430 and still shows in part.
    const Case cases[] = {
        {"inside the tile", CRect(144, 2, 190, 24), TRUE, TRUE},
        {"the record says hidden", CRect(144, 2, 190, 24), FALSE, FALSE},
        {"entirely under the scroll bar", CRect(216, 2, 220, 24), TRUE, FALSE},
        {"partly visible", CRect(150, 2, 220, 24), TRUE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record holds what the tile wants; the window shows when that is set and the
        // rectangle also reaches into the content area. It is set before PositionWindow, which
        // applies both.
        cells[1]->FindAttached(&combo)->bVisible = c.wanted;
        cells[1]->PositionWindow(&combo, c.rect);
        EXPECT_EQ(combo.IsWindowVisible(), c.shown);
        if (c.shown) {
            CRect at;
            combo.GetWindowRect(&at);
            host->ScreenToClient(&at);
            EXPECT_EQ(at.TopLeft(), CPoint(210 + c.rect.left, 6 + c.rect.top));
        }
    }
    // A hidden cell hides its windows.
    cells[1]->FindAttached(&combo)->bVisible = TRUE;
    cells[1]->SetVisible(FALSE, TRUE);
    EXPECT_FALSE(combo.IsWindowVisible());
    // Placing the window again must not bring it back while its cell is hidden, even though its
    // own record says visible.
    cells[1]->PositionWindow(&combo, CRect(144, 2, 190, 24));
    EXPECT_FALSE(combo.IsWindowVisible());
    combo.DestroyWindow();
}

// ---- the windowless skin button ----

class RecordingButtonHandler : public ISkinBtnEventHandler {
public:
    void OnSkinBtnClick(int id) override { clicks.push_back(id); }
    void OnSkinBtnDblClick(int id) override { doubleClicks.push_back(id); }
    std::vector<int> clicks;
    std::vector<int> doubleClicks;
};

// A skin of four 20 x 10 states filled with their own colour; the left and right 2 columns are magenta.
CBitmap* MakeStateBitmap(CBitmap& bmp, int w, int stateHeight) {
    // The four states are stacked from top to bottom: normal, hover, pressed, disabled. The
    // caller's bitmap owns the pixels and must live as long as the button draws from it.
    bmp.CreateDIBSection(w, stateHeight * 4);
    const std::uint32_t colours[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    std::uint32_t* bits = bmp.GetBits();
    for (int y = 0; y < stateHeight * 4; ++y)
        for (int x = 0; x < w; ++x)
            bits[y * w + x] = (x < 2 || x >= w - 2) ? 0xFFFF00FF : colours[std::min(y / stateHeight, 3)];
    return &bmp;
}

TEST(VirtualSkinButtonTest, MouseRulesTable) {
    enum Op { Down, Up, DblClk, Move, Leave, Disable };
    struct Step {
        Op op;
        int x, y;
    };
    struct Case {
        const char* what;
        bool region;
        std::vector<Step> steps;
        int clicks, doubleClicks, pressed;
    };
    // In the double-click case the first press and release make the click, the DblClk makes the
    // double click, and the last release adds nothing. The region spans x 4 to 15 and y 2 to 7, so
    // (1, 1) is inside the button's rectangle and yet outside its region.
    const Case cases[] = {
        {"press and release inside", false, {{Down, 5, 5}, {Up, 6, 6}}, 1, 0, 0},
        {"release outside the rectangle", false, {{Down, 5, 5}, {Up, 50, 5}}, 0, 0, 0},
        {"disabled between press and release", false, {{Down, 5, 5}, {Disable, 0, 0}, {Up, 5, 5}}, 0, 0, 0},
        {"the host's double click: one click, one double click",
         false,
         {{Down, 5, 5}, {Up, 5, 5}, {DblClk, 5, 5}, {Up, 5, 5}},
         1,
         1,
         0},
        {"a press outside the region is ignored", true, {{Down, 1, 1}, {Up, 1, 1}}, 0, 0, 0},
        {"a press inside the region clicks", true, {{Move, 10, 5}, {Down, 10, 5}, {Up, 10, 5}}, 1, 0, 0},
        {"a double click outside the region is ignored", true, {{DblClk, 1, 1}}, 0, 0, 0},
        {"leaving the region drops the press", true, {{Move, 10, 5}, {Down, 10, 5}, {Move, 1, 1}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingButtonHandler handler;
        CVirtualSkinButton button;
        CBitmap skin;
        button.Create(CRect(0, 0, 20, 10), nullptr, nullptr, 7, &handler);
        // No host lays this button out, so its rectangle is set by hand; the release is judged
        // against it.
        button.m_rect.SetRect(0, 0, 20, 10);
        button.SetSkinImage(*MakeStateBitmap(skin, 20, 10), 0, 0);
        if (c.region) {
            // The region object ends with this block, before the steps run, so the button cannot
            // go on using inner itself.
            CRgn inner;
            inner.CreateRectRgn(4, 2, 16, 8);
            button.SetRegion(&inner);
        }
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Down:
                button.OnLButtonDown(s.x, s.y);
                break;
            case Up:
                button.OnLButtonUp(s.x, s.y);
                break;
            case DblClk:
                button.OnLButtonDblClk(s.x, s.y);
                break;
            case Move:
                button.OnMouseMove(s.x, s.y);
                break;
            case Leave:
                button.OnMouseLeave();
                break;
            case Disable:
                // The field is changed directly, without telling the button, so the release has to
                // look at it again before it reports a click.
                button.m_bEnabled = 0;
                break;
            }
        }
        EXPECT_EQ(static_cast<int>(handler.clicks.size()), c.clicks);
        EXPECT_EQ(static_cast<int>(handler.doubleClicks.size()), c.doubleClicks);
        EXPECT_EQ(button.m_bPressed, c.pressed);
        for (int id : handler.clicks)
            EXPECT_EQ(id, 7);
    }
}

TEST(VirtualSkinButtonTest, SkinStatesAndHoverWithoutAMove) {
    CBitmap tall;
    tall.CreateDIBSection(30, 90);
    CVirtualSkinButton button;
    button.SetSkinImage(tall, 8, 8);
    EXPECT_EQ(button.GetStateHeight(), 22); // 90 / 4: the last two rows never show
    EXPECT_EQ(button.m_nImageWidth, 30);
    button.SetSkinImage(nullptr, 1, 1); // no bitmap: no skin, the edges stay
    EXPECT_EQ(button.m_pSkinImage, nullptr);
    EXPECT_EQ(button.m_nLeftEdge, 8);

    // A disabled button under the resting cursor shows the hover state as soon as it is enabled.
    RecordingWnd host;
    ASSERT_TRUE(host.Make(200, 100));
    CBitmap skin;
    // This time the button gets a real host window, which it needs to compare the screen cursor
    // with its own rectangle.
    button.Create(CRect(0, 0, 20, 10), &host, nullptr, 1, nullptr);
    button.m_rect.SetRect(30, 40, 50, 50);
    button.m_bVisible = TRUE;
    button.SetSkinImage(*MakeStateBitmap(skin, 20, 10), 0, 0);
    button.SetRegion(nullptr);
    button.m_bEnabled = 0;
    // The client point (35, 45) lies inside the button at (30, 40) to (50, 50). The cursor is
    // placed while the button is disabled, and no mouse message is sent to the button afterwards.
    CPoint cursor(35, 45);
    host.ClientToScreen(&cursor);
    SetCursorPos(cursor.x, cursor.y);
    EXPECT_EQ(button.GetState(), 3);
    const int previous = button.m_bEnabled;
    button.m_bEnabled = 1;
    // UpdateHover takes the enabled value from before the change and hands it back; the hover flag
    // is its side effect, worked out from where the cursor rests.
    EXPECT_EQ(button.UpdateHover(previous), previous);
    EXPECT_EQ(button.m_bHover, 1);
    EXPECT_EQ(button.GetState(), 1);
    host.DestroyWindow();
}

TEST(VirtualSkinButtonTest, DrawsTheStateRowWithMagentaLeftOut) {
    // The rows are chosen by rank: disabled wins over pressed, and pressed over hover. That is why
    // the last case sets all three and still expects the disabled colour.
    struct Case {
        const char* what;
        int pressed, hover, enabled, left, right;
        COLORREF inside;
    };
    // Colours of the states' rows as COLORREF (0x00BBGGRR).
    const Case cases[] = {
        {"normal at its own size", 0, 0, 1, 0, 0, RGB(0x10, 0x20, 0x30)},
        {"hover", 0, 1, 1, 0, 0, RGB(0x40, 0x50, 0x60)},
        {"pressed and hover", 1, 1, 1, 0, 0, RGB(0x70, 0x80, 0x90)},
        {"disabled, three slices", 1, 1, 0, 4, 4, RGB(0xA0, 0xB0, 0xC0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap skin;
        CVirtualSkinButton button;
        button.Create(CRect(0, 0, 40, 10), nullptr, nullptr, 1, nullptr);
        // The image is 20 px wide and the button 40. With edges of 4 the outer slices keep their
        // width and the middle 12 px stretch to 32, so x 30 falls in the state's colour.
        button.SetSkinImage(*MakeStateBitmap(skin, 20, 10), c.left, c.right);
        button.m_bPressed = c.pressed;
        button.m_bHover = c.hover;
        button.m_bEnabled = c.enabled;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap target;
        target.CreateDIBSection(40, 10);
        CBitmap* old = dc.SelectObject(&target);
        // A background colour that is not in the skin shows which pixels the button left alone.
        dc.FillSolidRect(0, 0, 40, 10, RGB(1, 2, 3));
        button.OnDraw(&dc);
        EXPECT_EQ(dc.GetPixel(0, 5), RGB(1, 2, 3)); // magenta left out
        EXPECT_EQ(dc.GetPixel(10, 5), c.inside);
        // At its own size the image ends at 20 px; three-sliced it spans the 40 px with magenta at both ends.
        EXPECT_EQ(dc.GetPixel(30, 5), c.left ? c.inside : RGB(1, 2, 3));
        // Untouched for two different reasons: unsliced, the image ends before this pixel; sliced,
        // the magenta of the right edge lies here.
        EXPECT_EQ(dc.GetPixel(39, 5), RGB(1, 2, 3));
        // A bitmap cannot be deleted while it is selected into a device context, and target is
        // destroyed before dc.
        dc.SelectObject(old);
    }
}

TEST(VirtualSkinButtonTest, FlatFacesWithoutASkin) {
    struct Case {
        int hover, enabled;
        COLORREF fill, border;
    };
    // With no skin set, the fill follows hover and enabled, while the border changes only for the
    // disabled face.
    const Case cases[] = {{0, 1, RGB(60, 60, 60), RGB(159, 159, 159)},
                          {1, 1, RGB(90, 90, 90), RGB(159, 159, 159)},
                          {0, 0, RGB(247, 243, 247), RGB(206, 203, 206)}};
    for (const Case& c : cases) {
        CVirtualSkinButton button;
        button.Create(CRect(0, 0, 30, 20), nullptr, nullptr, 1, nullptr);
        button.m_bHover = c.hover;
        button.m_bEnabled = c.enabled;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap target;
        target.CreateDIBSection(30, 20);
        CBitmap* old = dc.SelectObject(&target);
        button.OnDraw(&dc);
        EXPECT_EQ(dc.GetPixel(15, 10), c.fill);
        EXPECT_EQ(dc.GetPixel(0, 10), c.border);
        // The bottom right corner belongs to the border as well, so the frame has to reach the
        // last pixel of the rectangle.
        EXPECT_EQ(dc.GetPixel(29, 19), c.border);
        dc.SelectObject(old);
    }
}

// ---- the tip note ----

TEST(DlgTipsTest, ShowsForASecondAfterTheLastShow) {
    UseTestClock(TRUE);
    RecordingWnd parent;
    ASSERT_TRUE(parent.Make(300, 200));
    CDlgTips tip;
    ASSERT_TRUE(tip.Create(&parent));
    EXPECT_FALSE(tip.IsWindowVisible());

    tip.ShowTip(1, u"first", 1);
    EXPECT_TRUE(tip.IsWindowVisible());
    AdvanceTestClock(500);
    // Showing again restarts the second. After another 999 ms the first show is 1499 ms old and
    // the note is still up; one more millisecond ends the new second.
    tip.ShowTip(1, u"second", 1);
    AdvanceTestClock(999);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(tip.GetText(), CString(u"second"));
    AdvanceTestClock(1);
    // Moving the clock only makes the timer due; the note hides and tells its parent when the
    // messages are pumped.
    AfxPumpMessages(0);
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_EQ(parent.Count(RecordingWnd::WM_DATA_NOTIFY_TEST, CDlgTips::kHiddenCode, 0), 1);

    // Hidden before its second is up: no notification, and none later.
    parent.messages.clear();
    tip.ShowTip(1, u"third", 1);
    AdvanceTestClock(300);
    tip.ShowTip(0, u"", 1);
    EXPECT_FALSE(tip.IsWindowVisible());
    // Well past the second that the third show began, so a timer left running would fire here and
    // be recorded.
    AdvanceTestClock(2000);
    AfxPumpMessages(0);
    EXPECT_TRUE(parent.messages.empty());
    tip.DestroyWindow();
    parent.DestroyWindow();
    UseTestClock(FALSE);
}

TEST(DlgTipsTest, PictureOfTheNote) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.Make(300, 200));
    CDlgTips tip;
    ASSERT_TRUE(tip.Create(&parent));
    // A fixed size makes the pixel positions below valid; the captured width and height are
    // checked against it before any pixel is read.
    tip.MoveWindow(20, 30, 60, 20, FALSE);
    tip.ShowTip(1, u"Buy", 1);
    // The note has to be painted before its pixels are captured, so the paint is forced and the
    // queue is given time to run.
    tip.UpdateWindow();
    PumpFor(20);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CaptureWindowPixels(tip.m_hWnd, pixels, width, height));
    SaveSnapshot("tile_tip", width, height, pixels.data(), width * 4);
    ASSERT_EQ(width, 60);
    ASSERT_EQ(height, 20);
    const auto at = [&](int x, int y) {
        // The captured pixels hold red in bits 16 to 23 and blue in the lowest byte, while a
        // COLORREF has them the other way round, so the channels are taken apart and put together
        // again.
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    // The box in its colour at the edges, dark ink in the middle (the centred text) and none near the sides.
    EXPECT_EQ(at(1, 1), CDlgTips::kBackColor);
    EXPECT_EQ(at(58, 18), CDlgTips::kBackColor);
    int ink = 0;
    int outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The red channel alone separates ink from the box. The bands from 8 to 14 and from 45
            // to 51 are not counted, which leaves room for text of slightly different width.
            const bool dark = GetRValue(at(x, y)) < 120;
            if (x >= 15 && x < 45)
                ink += dark;
            else if (x < 8 || x >= 52)
                outside += dark;
        }
    EXPECT_GT(ink, 5);
    EXPECT_EQ(outside, 0);
    tip.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
