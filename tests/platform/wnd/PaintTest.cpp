#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "WndTestSupport.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/WindowDC.h"
#include "platform/Wnd.h"
#include "platform/wnd/ShownPixels.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Snapshot.h"

namespace {

struct Grab {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
};

Grab GrabWindow(CWnd& w) {
    Grab g;
    EXPECT_TRUE(CaptureWindowPixels(w.m_hWnd, g.pixels, g.width, g.height));
    return g;
}

// Paints a light background with a blue block; counts its paints.
class PaintedWnd : public CWnd {
public:
    int paints = 0;
    COLORREF fill = RGB(250, 250, 240);
    CRect lastPaint;
    CRect lastClipBox;
    int lastClipType = RGN_ERROR;
    void OnPaint() override {
        CPaintDC dc(this);
        ++paints;
        lastPaint = dc.m_ps.rcPaint;
        lastClipType = dc.GetClipBox(&lastClipBox);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, fill);
        dc.FillSolidRect(CRect(20, 10, 60, 50), RGB(40, 60, 200));
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

TEST(Paint, ClientDcXorLineShowsAtOnceAndUndoesItself) {
    PaintedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(50, 50, 170, 130), nullptr, 0));
    w.UpdateWindow();
    ASSERT_GE(w.paints, 1);
    const Grab before = GrabWindow(w);
    ASSERT_EQ(before.width, 120);
    EXPECT_EQ(before.At(30, 20), 0x283CC8u); // the block, as 0xRRGGBB
    EXPECT_EQ(before.At(5, 5), 0xFAFAF0u);

    auto drawXorLine = [&] {
        CClientDC dc(&w);
        CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
        CPen* old = dc.SelectObject(&pen);
        int oldRop = dc.SetROP2(R2_XORPEN);
        dc.MoveTo(10, 40);
        dc.LineTo(110, 40);
        dc.SetROP2(oldRop);
        dc.SelectObject(old);
    };
    drawXorLine();
    const Grab middle = GrabWindow(w);
    drawXorLine();
    const Grab after = GrabWindow(w);

    EXPECT_EQ(before.pixels, after.pixels);
    int changed = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            bool onLine = y == 40 && x >= 10 && x < 110; // the last pixel is left out
            bool differs = before.At(x, y) != middle.At(x, y);
            EXPECT_EQ(differs, onLine) << x << "," << y;
            changed += differs ? 1 : 0;
        }
    EXPECT_EQ(changed, 100);
    EXPECT_EQ(middle.At(5, 40), before.At(5, 40));
    EXPECT_EQ(middle.At(15, 40), before.At(15, 40) ^ 0xFFFFFFu);
}

TEST(Paint, PaintDcIsClippedToTheInvalidRegion) {
    PaintedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(200, 50, 300, 130), nullptr, 0));
    w.UpdateWindow();
    const Grab before = GrabWindow(w);
    int paints = w.paints;

    w.fill = RGB(255, 0, 0);
    w.InvalidateRect(CRect(70, 60, 90, 75), FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, paints + 1);
    EXPECT_EQ(w.lastPaint, CRect(70, 60, 90, 75));
    const Grab after = GrabWindow(w);
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            bool inside = x >= 70 && x < 90 && y >= 60 && y < 75;
            EXPECT_EQ(after.At(x, y), inside ? 0xFF0000u : before.At(x, y)) << x << "," << y;
        }
    // Nothing invalid: no paint.
    w.UpdateWindow();
    EXPECT_EQ(w.paints, paints + 1);

    // Two places apart (and one overlapping the first): the paint reaches those and nothing between them.
    w.fill = RGB(0, 160, 0);
    w.InvalidateRect(CRect(5, 5, 25, 20), FALSE);
    w.InvalidateRect(CRect(15, 12, 30, 30), FALSE);
    w.InvalidateRect(CRect(60, 40, 80, 70), FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, paints + 2);
    EXPECT_EQ(w.lastPaint, CRect(5, 5, 80, 70));
    EXPECT_EQ(w.lastClipType, COMPLEXREGION);
    EXPECT_EQ(w.lastClipBox, CRect(5, 5, 80, 70));
    const Grab third = GrabWindow(w);
    for (int y = 0; y < third.height; ++y)
        for (int x = 0; x < third.width; ++x) {
            const bool inside = (x >= 5 && x < 25 && y >= 5 && y < 20) || (x >= 15 && x < 30 && y >= 12 && y < 30) ||
                                (x >= 60 && x < 80 && y >= 40 && y < 70);
            const bool block = x >= 20 && x < 60 && y >= 10 && y < 50;
            EXPECT_EQ(third.At(x, y), !inside ? after.At(x, y) : block ? 0x283CC8u : 0x00A000u) << x << "," << y;
        }
}

// A little scene of windows: a bordered child, a client-edge child, a layered pop-up with a colour key.
TEST(Paint, WindowSnapshot) {
    class Scene : public CWnd {
    public:
        void OnPaint() override {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, RGB(235, 240, 248));
            CPen pen(PS_SOLID, 1, RGB(20, 90, 160));
            CPen* old = dc.SelectObject(&pen);
            for (int x = 0; x < rc.Width(); x += 20) {
                dc.MoveTo(x, 0);
                dc.LineTo(x, rc.Height());
            }
            dc.SelectObject(old);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(RGB(0, 0, 0));
            dc.TextOut(8, 4, CString(u"Tessera windows"));
        }
    } scene;
    class Block : public CWnd {
    public:
        COLORREF colour;
        explicit Block(COLORREF c) : colour(c) {}
        void OnPaint() override {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, colour);
        }
    } bordered(RGB(250, 200, 80)), edged(RGB(120, 200, 120));
    ASSERT_TRUE(scene.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 300, 240, 440), nullptr, 0));
    ASSERT_TRUE(
        bordered.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 40, 110, 120), &scene, 1));
    ASSERT_TRUE(
        edged.CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(130, 40, 220, 120), &scene, 2));
    scene.UpdateWindow();
    bordered.UpdateWindow();
    edged.UpdateWindow();
    PumpFor(30);
    Grab g = GrabWindow(scene);
    ASSERT_EQ(g.width, 240);
    EXPECT_EQ(g.At(20, 40), GetSysColor(COLOR_WINDOWFRAME) == RGB(100, 100, 100) ? 0x646464u : 0u); // border
    EXPECT_EQ(g.At(21, 41), 0xFAC850u);                                                             // client
    EXPECT_EQ(g.At(133, 43), 0x78C878u);
    EXPECT_FALSE(SaveSnapshot("wnd-scene", g.width, g.height, g.pixels.data(), g.width * 4).empty());
}

TEST(Paint, WindowRegionShapesHitTesting) {
    PaintedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(600, 400, 700, 500), nullptr, 0));
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateEllipticRgn(0, 0, 100, 100));
    EXPECT_EQ(w.SetWindowRgn(&rgn, TRUE), 1);
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(650, 450)), HTCLIENT);
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(601, 401)), HTNOWHERE);
    EXPECT_EQ(WindowFromPoint(POINT{650, 450}), w.m_hWnd);
    EXPECT_NE(WindowFromPoint(POINT{601, 401}), w.m_hWnd);
    w.SetWindowRgn(nullptr, TRUE);
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(601, 401)), HTCLIENT);
}

TEST(Paint, LayeredWindowsBlendOverTheProgramsWindows) {
    class Solid : public CWnd {
    public:
        COLORREF colour = 0;
        bool keyHole = false;
        void OnPaint() override {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, colour);
            if (keyHole)
                dc.FillSolidRect(CRect(40, 40, 60, 60), RGB(0, 255, 0));
        }
    } base, layer;
    base.colour = RGB(255, 0, 0);
    layer.colour = RGB(0, 0, 255);
    layer.keyHole = true;
    ASSERT_TRUE(base.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(700, 0, 800, 100), nullptr, 0));
    ASSERT_TRUE(
        layer.CreateEx(WS_EX_LAYERED, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(700, 0, 800, 100), nullptr, 0));
    ASSERT_TRUE(layer.SetLayeredWindowAttributes(RGB(0, 255, 0), 128, LWA_ALPHA | LWA_COLORKEY));
    base.UpdateWindow();
    layer.UpdateWindow();
    Grab g = GrabWindow(layer);
    ASSERT_EQ(g.width, 100);
    auto near = [](std::uint32_t got, std::uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    EXPECT_TRUE(near(g.At(10, 10), 0x7F0080)) << std::hex << g.At(10, 10); // half blue over red
    EXPECT_TRUE(near(g.At(50, 50), 0xFF0000)) << std::hex << g.At(50, 50); // the key shows what is beneath
    EXPECT_FALSE(SaveSnapshot("wnd-layered", g.width, g.height, g.pixels.data(), g.width * 4).empty());
    // Without the layered style the attributes are refused.
    EXPECT_FALSE(base.SetLayeredWindowAttributes(0, 10, LWA_ALPHA));
}

// A list window painted the way the grid paints (rows drawn into a memory DC, copied in one blit, a hidden
// scroll bar of its own) under a hidden sibling at the same place: only the list may show, however the
// hidden window came there.
TEST(Paint, HiddenWindowsNeverShowOverTheirVisibleSiblings) {
    class RowList : public CWnd {
    public:
        static COLORREF RowColour(int y) { return (y / 20) % 2 ? RGB(200, 40, 40) : RGB(30, 120, 60); }
        void OnPaint() override {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
            CBitmap* old = mem.SelectObject(&bitmap);
            for (int y = 0; y < rc.Height(); y += 20)
                mem.FillSolidRect(CRect(0, y, rc.Width(), y + 20), RowColour(y));
            dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
            mem.SelectObject(old);
        }
        BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    };
    enum class Arrival { CreatedBeforeParentShows, MovedInBeforeParentShows, CreatedThenParentShownAgain };
    const struct {
        const char* name;
        Arrival arrival;
    } cases[] = {
        {"created before the parent shows", Arrival::CreatedBeforeParentShows},
        {"moved in before the parent shows", Arrival::MovedInBeforeParentShows},
        {"created, then the parent hidden and shown again", Arrival::CreatedThenParentShownAgain},
    };
    const COLORREF parentFill = RGB(90, 90, 90);
    const CRect listRect(10, 10, 170, 110);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedWnd parent;
        parent.fill = parentFill;
        RowList list;
        CWnd listBar; // the list's own scroll bar, not shown
        CWnd hidden;  // the other view of the same place, not shown
        PaintedWnd elsewhere;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(300, 300, 480, 420), nullptr, 0));
        ASSERT_TRUE(list.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, listRect, &parent, 1));
        ASSERT_TRUE(listBar.CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(144, 0, 160, 100), &list, 2));
        switch (c.arrival) {
        case Arrival::CreatedBeforeParentShows:
            ASSERT_TRUE(hidden.CreateEx(0, nullptr, nullptr, WS_CHILD, listRect, &parent, 3));
            parent.ShowWindow(SW_SHOW);
            break;
        case Arrival::MovedInBeforeParentShows:
            ASSERT_TRUE(
                elsewhere.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(500, 300, 680, 420), nullptr, 0));
            ASSERT_TRUE(hidden.CreateEx(0, nullptr, nullptr, WS_CHILD, listRect, &elsewhere, 3));
            ASSERT_EQ(hidden.SetParent(&parent), &elsewhere);
            parent.ShowWindow(SW_SHOW);
            break;
        case Arrival::CreatedThenParentShownAgain:
            parent.ShowWindow(SW_SHOW);
            ASSERT_TRUE(hidden.CreateEx(0, nullptr, nullptr, WS_CHILD, listRect, &parent, 3));
            parent.ShowWindow(SW_HIDE);
            parent.ShowWindow(SW_SHOW);
            break;
        }
        parent.UpdateWindow();
        list.UpdateWindow();
        PumpFor(20);
        ASSERT_FALSE(hidden.IsWindowVisible());
        ASSERT_TRUE(list.IsWindowVisible());

        // Every pixel of the parent's picture: the list's rows inside its place, the parent's fill around it.
        const Grab g = GrabWindow(parent);
        ASSERT_EQ(g.width, 180);
        ASSERT_EQ(g.height, 120);
        int wrong = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const bool inList = listRect.PtInRect(CPoint(x, y));
                const COLORREF want = inList ? RowList::RowColour(y - listRect.top) : parentFill;
                const std::uint32_t rgb = (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want);
                if (g.At(x, y) != rgb && ++wrong <= 3) {
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << g.At(x, y) << " instead of " << rgb;
                }
            }
        EXPECT_EQ(wrong, 0);
        if (c.arrival == Arrival::CreatedBeforeParentShows) {
            EXPECT_FALSE(
                SaveSnapshot("wnd-list-under-hidden-sibling", g.width, g.height, g.pixels.data(), g.width * 4).empty());
        }

        // Shown, the sibling does lie over the list (its surface starts white); hidden again, the rows return.
        hidden.ShowWindow(SW_SHOW);
        PumpFor(20);
        EXPECT_EQ(GrabWindow(parent).At(50, 50), 0xFFFFFFu);
        hidden.ShowWindow(SW_HIDE);
        PumpFor(20);
        EXPECT_EQ(GrabWindow(parent).At(50, 50), 0x1E783Cu); // the row at y 40
    }
}

// Docking a pane made as a pop-up: given a parent, the pop-up (as it is, or with its style switched to a child's
// first) becomes that window's child, leaves the top-level windows and is drawn inside the parent where it is moved.
TEST(Paint, APopUpGivenAParentIsDrawnInsideIt) {
    for (const bool styledFirst : {false, true}) {
        SCOPED_TRACE(styledFirst ? "styled as a child first" : "as a pop-up");
        PaintedWnd frame;
        frame.fill = RGB(90, 90, 90);
        PaintedWnd pane;
        pane.fill = RGB(200, 30, 30);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(300, 300, 500, 420), nullptr, 0));
        ASSERT_TRUE(pane.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 60), &frame, 0));
        ASSERT_EQ(pane.GetParent(), &frame); // its owner while it is a pop-up
        ASSERT_FALSE(frame.IsChild(&pane));

        EXPECT_EQ(frame.SetParent(&pane), nullptr) << "the pop-up's owner cannot go inside it";
        if (styledFirst)
            pane.ModifyStyle(WS_POPUP, WS_CHILD);
        EXPECT_NE(pane.SetParent(&frame), nullptr);
        pane.MoveWindow(CRect(40, 30, 160, 90));
        EXPECT_EQ(pane.GetParent(), &frame);
        EXPECT_TRUE(frame.IsChild(&pane));
        EXPECT_NE(pane.GetStyle() & WS_CHILD, 0u);
        EXPECT_TRUE(pane.IsWindowVisible());
        bool topLevel = false;
        for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
            topLevel = topLevel || h == pane.m_hWnd;
        EXPECT_FALSE(topLevel);

        frame.UpdateWindow();
        pane.UpdateWindow();
        PumpFor(20);
        const Grab g = GrabWindow(frame);
        EXPECT_EQ(g.At(150, 80), 0xC81E1Eu) << "the pane's fill inside its place";
        EXPECT_EQ(g.At(70, 50), 0x283CC8u) << "the pane's own square, drawn over the frame's";
        EXPECT_EQ(g.At(10, 10), 0x5A5A5Au) << "the frame's fill outside it";
        EXPECT_EQ(g.At(165, 95), 0x5A5A5Au);
        CRect rc;
        pane.GetWindowRect(&rc);
        EXPECT_EQ(rc, CRect(340, 330, 460, 390)) << "the pane's rectangle is read in the frame's client area";
    }
}

} // namespace

// Resizes between two paints: what was drawn stays where it was, pixels a smaller size cut off are gone even
// when the window grows again before it is painted, and what comes into view takes the class background.
TEST(Paint, ResizesBetweenPaintsKeepWhatEverySizeLeftInside) {
    class Untouched : public CWnd { // validates its paints without drawing
    public:
        void OnPaint() override { CPaintDC dc(this); }
        BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    };
    const COLORREF back = GetSysColor(COLOR_WINDOW);
    const std::uint32_t backRgb = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
    const struct {
        const char* name;
        std::vector<CSize> sizes; // from 120 x 80, without a paint between them
        int width, height;        // the window at the end
        CPoint kept, lost;        // a drawn pixel that stays; one that takes the background
        bool cornerKept;          // the last pixel of the window still shows the drawing
    } cases[] = {
        {"grown", {{160, 100}}, 160, 100, {110, 70}, {130, 90}, false},
        {"shrunk", {{60, 40}}, 60, 40, {50, 30}, {-1, -1}, true},
        {"shrunk, then grown back", {{60, 40}, {120, 80}}, 120, 80, {50, 30}, {100, 70}, false},
        {"narrowed, then made low, then grown", {{40, 80}, {120, 30}, {150, 90}}, 150, 90, {30, 20}, {30, 50}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Untouched w;
        ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(40, 40, 160, 120), nullptr, 0));
        w.UpdateWindow();
        {
            CClientDC dc(&w);
            dc.FillSolidRect(CRect(0, 0, 120, 80), RGB(200, 30, 30));
        }
        for (const CSize& s : c.sizes)
            w.SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const Grab g = GrabWindow(w);
        ASSERT_EQ(g.width, c.width);
        ASSERT_EQ(g.height, c.height);
        EXPECT_EQ(g.At(c.kept.x, c.kept.y), 0xC81E1Eu);
        EXPECT_EQ(g.At(0, 0), 0xC81E1Eu);
        if (c.lost.x >= 0) {
            EXPECT_EQ(g.At(c.lost.x, c.lost.y), backRgb);
        }
        EXPECT_EQ(g.At(c.width - 1, c.height - 1), c.cornerKept ? 0xC81E1Eu : backRgb);
        // A client DC after the last resize draws on a surface of the new size.
        {
            CClientDC dc(&w);
            dc.FillSolidRect(CRect(c.width - 4, c.height - 4, c.width, c.height), RGB(20, 40, 220));
        }
        EXPECT_EQ(GrabWindow(w).At(c.width - 1, c.height - 1), 0x1428DCu);
        w.DestroyWindow();
    }
}

// What reaches the backing store (the desktop's copy) from a window with children, whose paints the layer copies
// row by row: every pixel in its place, the children's places left to the children, and a paint of part of the
// window changing that part and nothing else.
TEST(Paint, ShownPixelsFollowTheSurfacesOfAWindowAndItsChildren) {
    // Each pixel's colour tells its place, so a copy shifted by one pixel shows.
    class Gradient : public CWnd {
    public:
        int shade = 0;
        static COLORREF At(int x, int y, int shade) { return RGB(x & 0xFF, y & 0xFF, (shade + x / 256) & 0xFF); }
        void OnPaint() override {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            CBitmap picture;
            ASSERT_TRUE(picture.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
            std::uint32_t* bits = picture.GetBits();
            for (int y = 0; y < rc.Height(); ++y)
                for (int x = 0; x < rc.Width(); ++x) {
                    const COLORREF c = At(x, y, shade);
                    bits[y * rc.Width() + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                }
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            CBitmap* old = mem.SelectObject(&picture);
            dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
            mem.SelectObject(old);
        }
        BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    } parent;
    PaintedWnd left, right;
    left.fill = RGB(10, 200, 30);
    right.fill = RGB(200, 10, 30);
    const CRect leftRect(30, 20, 130, 100), rightRect(180, 60, 290, 150);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(40, 500, 340, 680), nullptr, 0));
    ASSERT_TRUE(left.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, leftRect, &parent, 1));
    ASSERT_TRUE(right.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rightRect, &parent, 2));
    PumpFor(30);

    auto expected = [&](int x, int y, int shade) -> std::uint32_t {
        COLORREF c = Gradient::At(x, y, shade);
        for (auto [child, rect] : {std::pair{&left, leftRect}, std::pair{&right, rightRect}})
            if (rect.PtInRect(CPoint(x, y))) {
                const CPoint at(x - rect.left, y - rect.top);
                c = CRect(20, 10, 60, 50).PtInRect(at) ? RGB(40, 60, 200) : child->fill;
            }
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    };
    auto countWrong = [&](const Grab& g, const std::function<int(int, int)>& shadeAt) {
        int wrong = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.At(x, y) != expected(x, y, shadeAt(x, y)) && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << g.At(x, y) << " instead of "
                                  << expected(x, y, shadeAt(x, y));
        return wrong;
    };

    Grab shown;
    ASSERT_TRUE(CaptureShownPixels(parent.m_hWnd, shown.pixels, shown.width, shown.height));
    ASSERT_EQ(shown.width, 300);
    ASSERT_EQ(shown.height, 180);
    EXPECT_EQ(countWrong(shown, [](int, int) { return 0; }), 0);
    const Grab rendered = GrabWindow(parent); // what a capture renders again is what was shown
    int differ = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            differ += shown.At(x, y) != rendered.At(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);

    // A paint of a box that runs under the left child: the box changes, the child and the rest stay.
    const CRect box(100, 70, 170, 130);
    parent.shade = 90;
    parent.InvalidateRect(&box, FALSE);
    PumpFor(30);
    ASSERT_TRUE(CaptureShownPixels(parent.m_hWnd, shown.pixels, shown.width, shown.height));
    EXPECT_EQ(countWrong(shown, [&](int x, int y) { return box.PtInRect(CPoint(x, y)) ? 90 : 0; }), 0);

    // Two corners of the right child painted anew (two changed cells far apart): exactly those show its new colour,
    // at the child's place in the window.
    const Grab beforeCorners = shown;
    const COLORREF oldFill = right.fill;
    right.fill = RGB(20, 180, 220);
    const CRect corners[] = {CRect(0, 0, 12, 9), CRect(95, 75, 110, 90)};
    for (const CRect& c : corners)
        right.InvalidateRect(&c, FALSE);
    PumpFor(30);
    ASSERT_TRUE(CaptureShownPixels(parent.m_hWnd, shown.pixels, shown.width, shown.height));
    const auto pixelOf = [](COLORREF c) -> std::uint32_t {
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    };
    int newPixels = 0, wrongPixels = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const CPoint inRight(x - rightRect.left, y - rightRect.top);
            const bool bCorner =
                rightRect.PtInRect(CPoint(x, y)) && (corners[0].PtInRect(inRight) || corners[1].PtInRect(inRight));
            const std::uint32_t want = bCorner ? pixelOf(right.fill) : beforeCorners.At(x, y);
            newPixels += bCorner ? 1 : 0;
            wrongPixels += shown.At(x, y) != want ? 1 : 0;
        }
    EXPECT_EQ(newPixels, 12 * 9 + 15 * 15);
    EXPECT_EQ(wrongPixels, 0);
    EXPECT_NE(pixelOf(oldFill), pixelOf(right.fill));
    EXPECT_FALSE(
        SaveSnapshot("wnd-shown-children", shown.width, shown.height, shown.pixels.data(), shown.width * 4).empty());
}

// A child changed and invalidated, then its parent draws through a client DC before the loop runs (a pane that
// writes its tab captions at once): the parent's drawing shows at once, and the child's new face follows with the
// loop instead of being left out of the screen.
TEST(Paint, AChildInvalidatedBeforeItsParentsClientDcDrawingIsShownAfterIt) {
    PaintedWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120), nullptr, 0));
    PaintedWnd child;
    child.fill = RGB(30, 160, 30);
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(100, 40, 180, 110), &parent, 100));
    PumpFor(40);
    child.fill = RGB(200, 30, 30);
    child.Invalidate();
    {
        CClientDC dc(&parent);
        dc.FillSolidRect(CRect(0, 0, 90, 20), RGB(0, 0, 0));
    }
    Grab shown;
    ASSERT_TRUE(CaptureShownPixels(parent.m_hWnd, shown.pixels, shown.width, shown.height));
    EXPECT_EQ(shown.At(10, 10), 0x000000u); // the client DC's drawing is on screen before the loop runs
    PumpFor(40);
    ASSERT_TRUE(CaptureShownPixels(parent.m_hWnd, shown.pixels, shown.width, shown.height));
    EXPECT_EQ(shown.At(100 + 5, 40 + 5), 0xC81E1Eu); // the child's new colour
    EXPECT_EQ(shown.At(100 + 40, 40 + 60), 0xC81E1Eu);
}
