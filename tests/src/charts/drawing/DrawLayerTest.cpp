// The drawing layer's editing by mouse and keys, its cursors, object menu, properties, text entry, theme change
// and hover tip, driven on the test chart kind.

#include <gtest/gtest.h>

#include "charts/drawing/DrawTools.h"
#include "platform/Encoding.h"
#include "platform/wnd/Cursor.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/charts/drawing/DrawLayerRig.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "core/ColorManager.h"

using drawtest::LayerRig;

namespace {

class DrawLayerTest : public testing::Test {
protected:
    void SetUp() override {
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        CTextRes::GetInstance()->SetLangType(2);
        CColorManager::GetInstance()->m_nTheme = 0;
    }
    void TearDown() override {
        CTextRes::GetInstance()->SetLangType(0);
        CTextRes::SetLangDir(CString());
    }
};

} // namespace

// A two-click tool: the rubber band follows the pointer NOT-XOR and leaves the window as it was once erased;
// the second click completes the object on the slot grid, returns the tool and releases the palette's button.
TEST_F(DrawLayerTest, TwoClickPlacement) {
    LayerRig r;
    const std::vector<std::uint32_t> before = r.Window();
    r.tool = 0;
    EXPECT_TRUE(r.layer.OnLButtonDown(152, 200));
    r.layer.OnLButtonUp(152, 200);
    EXPECT_TRUE(r.layer.m_bPlacing);
    EXPECT_TRUE(r.layer.OnMouseMove(230, 120));
    EXPECT_NE(r.Window(), before);
    r.layer.OnMouseMove(152, 200); // the band shrinks to nothing: the old one is erased
    EXPECT_EQ(r.Window(), before);
    r.layer.OnMouseMove(251, 100);
    r.Click(251, 100);
    r.Pump();
    ASSERT_EQ(r.layer.GetCount(), 1);
    const CDrawLineObject& o = *r.layer.Objects()[0];
    EXPECT_EQ(o.m_nToolType, 0);
    EXPECT_EQ(o.m_pt1.x, 150); // snapped to the slot grid
    EXPECT_EQ(o.m_pt2.x, 250);
    EXPECT_EQ(o.m_begin.dwTime, drawtest::kFirstTime + 5 * 60u);
    EXPECT_EQ(o.m_begin.dOffset, 0.0); // folded by the mapping pass
    EXPECT_EQ(r.tool, kDrawToolNone);
    EXPECT_FALSE(r.layer.m_bPlacing);
    EXPECT_EQ(r.host.ToolDone(), std::vector<WPARAM>{700});
    EXPECT_EQ(r.layer.GetPainter()->GetZones().size(), 1u);
    r.Paint();
    EXPECT_NE(r.LayerPixel(1, 200, 150), DrawBackgroundColor());
}

// A second click on the first point gives an object whose two points coincide.
TEST_F(DrawLayerTest, SecondClickOnTheFirstPoint) {
    LayerRig r;
    r.tool = 21;
    r.Click(200, 150);
    r.Click(200, 150);
    ASSERT_EQ(r.layer.GetCount(), 1);
    EXPECT_EQ(r.layer.Objects()[0]->m_pt1.x, r.layer.Objects()[0]->m_pt2.x);
    EXPECT_EQ(r.layer.Objects()[0]->m_pt1.y, r.layer.Objects()[0]->m_pt2.y);
}

TEST_F(DrawLayerTest, OneClickToolOverAnObjectPlacesANewOne) {
    LayerRig r;
    r.Place(1, {200, 150});
    ASSERT_EQ(r.layer.GetCount(), 1);
    EXPECT_TRUE(r.layer.OnMouseMove(220, 150));
    EXPECT_TRUE(r.layer.m_bHover);
    r.tool = 1;
    r.Click(220, 150);
    EXPECT_EQ(r.layer.GetCount(), 2);
    EXPECT_FALSE(r.layer.m_bMoving);
}

// A drop moves the object by whole slots; a drop that would take both points out of the plot is refused.
TEST_F(DrawLayerTest, PickUpAndDrop) {
    LayerRig r;
    r.Place(0, {150, 200}, {250, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    ASSERT_TRUE(r.layer.m_bHover);
    r.Click(200, 150);
    EXPECT_TRUE(r.layer.m_bMoving);
    r.layer.OnMouseMove(223, 150);
    EXPECT_TRUE(r.layer.m_bGhostShown);
    r.Click(223, 150);
    EXPECT_FALSE(r.layer.m_bMoving);
    const CDrawLineObject& o = *r.layer.Objects()[0];
    EXPECT_EQ(o.m_pt1.x, 170);
    EXPECT_EQ(o.m_pt2.x, 270);
    EXPECT_EQ(o.m_pt1.y, 200);
    EXPECT_EQ(o.m_begin.dwTime, drawtest::kFirstTime + 7 * 60u);

    // Picked up again and dropped 300 pixels to the right: both ends would leave the plot.
    ASSERT_TRUE(r.layer.OnMouseMove(220, 150));
    r.Click(220, 150);
    ASSERT_TRUE(r.layer.m_bMoving);
    EXPECT_FALSE(r.layer.OnLButtonDown(520, 150));
    EXPECT_FALSE(r.layer.m_bMoving);
    EXPECT_FALSE(r.layer.m_bHover);
    EXPECT_EQ(r.layer.Objects()[0]->m_pt1.x, 170);

    // Pressed, dragged with the button held and let go: dropped there, and nothing follows the pointer after.
    ASSERT_TRUE(r.layer.OnMouseMove(220, 150));
    r.layer.OnLButtonDown(220, 150);
    r.layer.OnMouseMove(232, 140);
    r.layer.OnMouseMove(240, 130);
    r.layer.OnLButtonUp(240, 130);
    EXPECT_FALSE(r.layer.m_bMoving);
    EXPECT_FALSE(r.layer.m_bGhostShown);
    EXPECT_EQ(r.layer.Objects()[0]->m_pt1.x, 190);
    EXPECT_EQ(r.layer.Objects()[0]->m_pt1.y, 180);
    EXPECT_EQ(r.layer.Objects()[0]->m_begin.dwTime, drawtest::kFirstTime + 9 * 60u);
    // The next press on an end grabs it.
    ASSERT_TRUE(r.layer.OnMouseMove(191, 179));
    ASSERT_TRUE(r.layer.m_bResizing);
    EXPECT_TRUE(r.layer.OnLButtonDown(191, 179));
    EXPECT_TRUE(r.layer.m_bPlacing);
}

// A drop right of the data shifts the object back so that its end lies on the last slot, its width kept.
TEST_F(DrawLayerTest, DropRightOfTheDataKeepsTheWidth) {
    LayerRig r;
    r.Place(0, {200, 200}, {300, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(250, 150));
    r.Click(250, 150);
    r.layer.OnMouseMove(330, 150);
    r.Click(330, 150);
    const CDrawLineObject& o = *r.layer.Objects()[0];
    EXPECT_EQ(o.m_pt2.x, r.kind.GetLastSlotX());
    EXPECT_EQ(o.m_pt2.x - o.m_pt1.x, 100);
}

// A grabbed end follows the pointer; the release of the click that grabbed it does not drop it, the release
// of the next click does.
// A grabbed end ends where the button is let go after a drag with the button held, and on the release of the next
// click after a click that did not drag it.
TEST_F(DrawLayerTest, ResizeEndsAtTheDragsReleaseOrTheNextClick) {
    {
        LayerRig r;
        r.Place(0, {150, 200}, {250, 100});
        ASSERT_TRUE(r.layer.OnMouseMove(249, 101));
        ASSERT_TRUE(r.layer.m_bResizing);
        EXPECT_EQ(r.layer.m_nResizeEnd, 1);
        EXPECT_TRUE(r.layer.OnSetCursor());
        EXPECT_EQ(::GetCursor(), r.state.cursors[DrawKindState::kSelect]);
        r.layer.OnLButtonDown(249, 101);
        r.layer.OnMouseMove(290, 140);
        r.layer.OnMouseMove(301, 150);
        r.layer.OnLButtonUp(301, 150); // the button held while dragging, then released
        EXPECT_FALSE(r.layer.m_bResizing);
        EXPECT_FALSE(r.layer.m_bPlacing);
        const CDrawLineObject& o = *r.layer.Objects()[0];
        EXPECT_EQ(o.m_pt1.x, 150);
        EXPECT_EQ(o.m_pt1.y, 200);
        EXPECT_EQ(o.m_pt2.x, 300);
        EXPECT_EQ(o.m_pt2.y, 150);
        // The next press is a press like any other: on empty space it does nothing.
        EXPECT_FALSE(r.layer.OnLButtonDown(400, 250));
    }
    {
        LayerRig r;
        r.Place(0, {150, 200}, {250, 100});
        ASSERT_TRUE(r.layer.OnMouseMove(249, 101));
        r.layer.OnLButtonDown(249, 101);
        r.layer.OnLButtonUp(249, 101); // a click: the end stays grabbed
        EXPECT_TRUE(r.layer.m_bResizing);
        r.layer.OnMouseMove(301, 150);
        r.layer.OnLButtonDown(301, 150);
        EXPECT_TRUE(r.layer.m_bResizing);
        r.layer.OnLButtonUp(301, 150);
        EXPECT_FALSE(r.layer.m_bResizing);
        const CDrawLineObject& o = *r.layer.Objects()[0];
        EXPECT_EQ(o.m_pt2.x, 300);
        EXPECT_EQ(o.m_pt2.y, 150);
    }
}

TEST_F(DrawLayerTest, EraserOnEmptySpaceOnlyDisarms) {
    LayerRig r;
    r.Place(0, {150, 200}, {250, 100});
    r.tool = kDrawToolEraser;
    r.Click(300, 250);
    const std::vector<std::uint32_t> before = r.Window();
    r.layer.OnMouseMove(340, 280);
    EXPECT_NE(r.Window(), before); // a rubber band
    r.Click(340, 280);
    r.Pump();
    EXPECT_EQ(r.layer.GetCount(), 1);
    EXPECT_EQ(r.tool, kDrawToolNone);
    EXPECT_EQ(r.host.ToolDone(), (std::vector<WPARAM>{700, 726}));

    // On an object it deletes the object at once.
    r.tool = kDrawToolEraser;
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    EXPECT_TRUE(r.layer.OnSetCursor());
    EXPECT_EQ(::GetCursor(), r.state.cursors[DrawKindState::kErase]);
    EXPECT_FALSE(r.layer.OnLButtonDown(200, 150));
    r.Pump();
    EXPECT_EQ(r.layer.GetCount(), 0);
    EXPECT_EQ(r.host.ToolDone().back(), 726u);
}

// Regression tools serve the price pane only: elsewhere the text goes to the host and the click counts nothing.
TEST_F(DrawLayerTest, RegressionToolOnASubPane) {
    LayerRig r(1);
    r.tool = 11;
    EXPECT_TRUE(r.layer.OnLButtonDown(200, 150));
    r.Pump();
    EXPECT_EQ(r.layer.m_nPlaceClicks, 0);
    EXPECT_FALSE(r.layer.m_bPlacing);
    EXPECT_EQ(r.tool, 11);
    ASSERT_EQ(r.host.shownTexts.size(), 1u);
    EXPECT_EQ(r.host.shownTexts[0], CStringToUtf8(CTextRes::GetInstance()->LoadStringW(50234)));
    EXPECT_FALSE(r.host.shownTexts[0].empty());
}

TEST_F(DrawLayerTest, DeleteKeyWhileMoving) {
    LayerRig r;
    r.Place(0, {150, 200}, {250, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    r.Click(200, 150);
    ASSERT_TRUE(r.layer.m_bMoving);
    r.layer.OnDeleteKey();
    r.Pump();
    EXPECT_EQ(r.layer.GetCount(), 0);
    EXPECT_FALSE(r.layer.m_bMoving);
    EXPECT_EQ(r.host.ToolDone().back(), 726u);
    EXPECT_TRUE(r.layer.GetPainter()->GetZones().empty());
}

// Right of the data a first click is taken at the last slot, so the object's anchor resolves and it is drawn.
TEST_F(DrawLayerTest, FirstClickRightOfTheDataIsCappedAtTheLastSlot) {
    for (int type : {1, 0}) {
        LayerRig r;
        r.Place(type, {385, 150}, {390, 100});
        ASSERT_EQ(r.layer.GetCount(), 1) << type;
        EXPECT_EQ(r.layer.Objects()[0]->m_pt1.x, r.kind.GetLastSlotX()) << type;
        EXPECT_EQ(r.layer.GetPainter()->GetZones().size(), 1u) << type;
    }
}

// The pointer is clipped to the plot, with the screen holding the capture, exactly while a band exists.
TEST_F(DrawLayerTest, PointerClipWhileABandExists) {
    LayerRig r;
    r.tool = 0;
    r.Click(150, 200);
    RECT clip{};
    EXPECT_TRUE(::GetClipCursor(&clip));
    CRect plot(r.kind.plot);
    r.screen.ClientToScreen(&plot);
    EXPECT_EQ(clip.left, plot.left);
    EXPECT_EQ(clip.bottom, plot.bottom + 1);
    EXPECT_EQ(::GetCapture(), r.screen.GetSafeHwnd());
    r.Click(250, 100);
    EXPECT_NE(::GetCapture(), r.screen.GetSafeHwnd());
}

// Esc's cancel ends each edit where it began and gives the pointer back:
//
// | edit under way                    | after the cancel                                          | answer |
// |-----------------------------------|-----------------------------------------------------------|--------|
// | a line picked up and carried      | the line where it was, on its layer and in its file; no image | true |
// | a segment's band                  | nothing placed, no tool, the palette told (700)           | true   |
// | the eraser's band                 | no tool, the palette told (726)                           | true   |
// | the pointer resting on a handle   | the clip let go, nothing else                             | false  |
TEST_F(DrawLayerTest, CancelPutsTheEditBackAndFreesThePointer) {
    const auto held = [](LayerRig& r) { return ::GetCapture() == r.screen.GetSafeHwnd(); };
    {
        SCOPED_TRACE("picked up");
        LayerRig r;
        r.Place(1, {200, 150});
        RECT free{};
        ::GetClipCursor(&free);
        const std::vector<std::uint32_t> placed = r.Window();
        const DrawLineAnchor was = r.layer.Objects()[0]->m_begin;
        ASSERT_TRUE(r.layer.OnMouseMove(300, 152)); // two rows off the line: within its band
        r.Click(300, 152);
        ASSERT_TRUE(r.layer.m_bMoving);
        r.layer.OnMouseMove(300, 230);
        ASSERT_TRUE(held(r));
        EXPECT_TRUE(r.layer.CancelPointerEdit());
        r.Paint();
        EXPECT_FALSE(r.layer.m_bMoving);
        EXPECT_FALSE(held(r));
        RECT clip{};
        ::GetClipCursor(&clip);
        EXPECT_EQ(CRect(clip), CRect(free)) << "the pointer stays clipped";
        EXPECT_EQ(r.layer.Objects()[0]->m_begin.fPrice, was.fPrice);
        EXPECT_EQ(r.layer.Objects()[0]->m_pt1.y, 150);
        // The chart is as before the pick-up: no image where it was carried, and no handle on the line (a repaint,
        // here and on the next product's chart, would draw the handles of a layer left hovering).
        const std::vector<std::uint32_t> now = r.Window();
        const auto rows = [](const std::vector<std::uint32_t>& p, int from, int to) {
            return std::vector<std::uint32_t>(p.begin() + from * 500, p.begin() + to * 500);
        };
        EXPECT_EQ(rows(now, 160, 320), rows(placed, 160, 320)) << "the carried image stayed";
        EXPECT_EQ(rows(now, 140, 160), rows(placed, 140, 160)) << "the put-back line's handles stayed";
        EXPECT_FALSE(r.layer.m_bHover);
        EXPECT_EQ(r.state.nTool, kDrawToolNone);
    }
    struct Band {
        const char* name;
        int tool;
        WPARAM told;
    };
    for (const Band& b : {Band{"segment band", 0, 700}, Band{"eraser band", kDrawToolEraser, 726}}) {
        SCOPED_TRACE(b.name);
        LayerRig r;
        r.tool = b.tool;
        r.Click(150, 200);
        r.layer.OnMouseMove(250, 100);
        ASSERT_TRUE(held(r));
        EXPECT_TRUE(r.layer.CancelPointerEdit());
        r.Pump();
        EXPECT_FALSE(r.layer.m_bPlacing);
        EXPECT_FALSE(held(r));
        EXPECT_EQ(r.layer.GetCount(), 0);
        EXPECT_EQ(r.tool, kDrawToolNone);
        EXPECT_EQ(r.host.ToolDone(), std::vector<WPARAM>{b.told});
    }
    {
        SCOPED_TRACE("on a handle");
        LayerRig r;
        r.Place(0, {150, 200}, {250, 100});
        ASSERT_TRUE(r.layer.OnMouseMove(249, 101));
        ASSERT_TRUE(r.layer.m_bResizing);
        ASSERT_TRUE(held(r));
        EXPECT_FALSE(r.layer.CancelPointerEdit());
        EXPECT_FALSE(held(r));
        EXPECT_EQ(r.layer.GetCount(), 1);
    }
}

// The scale moves under a hovered segment (a new tick widens the price range): its handles go with its ends, and
// a press on an end where it now is grabs that end.
TEST_F(DrawLayerTest, HandlesFollowTheLineWhenTheScaleMoves) {
    LayerRig r;
    r.Place(0, {150, 200}, {250, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    ASSERT_TRUE(r.layer.m_bHover);
    r.kind.plot.bottom += 6; // the same prices lie lower
    r.layer.MapObjectsToPixels();
    const CDrawLineObject& o = *r.layer.Objects()[0];
    ASSERT_NE(o.m_pt2.y, 100) << "the mapping did not move the line";
    EXPECT_EQ(r.layer.m_hoverZone.pt2.y, o.m_pt2.y);
    int end = -1;
    for (const POINT off : {POINT{0, 0}, POINT{3, 3}, POINT{-3, -3}}) {
        EXPECT_TRUE(r.layer.GetPainter()->HitTestHandles(r.layer.m_hoverZone,
                                                         POINT{o.m_pt2.x + off.x, o.m_pt2.y + off.y}, &end))
            << off.x << "," << off.y;
        EXPECT_EQ(end, 1);
    }
    EXPECT_FALSE(r.layer.GetPainter()->HitTestHandles(r.layer.m_hoverZone, POINT{o.m_pt2.x, o.m_pt2.y - 5}, &end));
}

// The cursor rule, first matching row, and the arrow for a missing cursor file.
TEST_F(DrawLayerTest, CursorRule) {
    LayerRig r;
    EXPECT_FALSE(r.layer.OnSetCursor()); // idle
    r.tool = 5;
    EXPECT_TRUE(r.layer.OnSetCursor());
    EXPECT_EQ(::GetCursor(), r.state.cursors[DrawKindState::kDraw]);
    r.tool = kDrawToolNone;
    r.Place(0, {150, 200}, {250, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    EXPECT_TRUE(r.layer.OnSetCursor());
    EXPECT_EQ(::GetCursor(), r.state.cursors[DrawKindState::kHover]);
    r.Click(200, 150);
    EXPECT_TRUE(r.layer.OnSetCursor());
    EXPECT_EQ(::GetCursor(), r.state.cursors[DrawKindState::kMove]);
    for (HCURSOR c : r.state.cursors)
        EXPECT_NE(c, nullptr);

    // The test program's folder has no cursor files: each is the arrow.
    int unused = kDrawToolNone;
    DrawKindState fresh(unused);
    CDrawLayer::LoadCursors(fresh);
    for (HCURSOR c : fresh.cursors)
        EXPECT_EQ(c, ::LoadCursor(nullptr, IDC_ARROW));
    CDrawLayer::DestroyCursors(fresh);
    EXPECT_FALSE(fresh.bCursorsLoaded);
}

// The object menu shows over a hovered object only, relabelled from the language library.
TEST_F(DrawLayerTest, ObjectMenu) {
    LayerRig r;
    EXPECT_FALSE(r.layer.OnContextMenu(POINT{200, 150}));
    r.Place(0, {150, 200}, {250, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    ::SetTimer(r.host.m_hWnd, 91, 30, [](HWND h, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(h, id);
        EndMenu();
    });
    EXPECT_TRUE(r.layer.OnContextMenu(POINT{200, 150}));
    CString label;
    r.layer.m_menu.GetMenuString(kDrawCmdDeleteSelected, label, MF_BYCOMMAND);
    EXPECT_EQ(label, CTextRes::GetInstance()->LoadStringW(50104) + u"(&E)");
    r.layer.m_menu.GetMenuString(kDrawCmdProperties, label, MF_BYCOMMAND);
    EXPECT_EQ(label, CTextRes::GetInstance()->LoadStringW(50252) + u"(&P)");
    EXPECT_EQ(r.layer.m_menu.GetMenuItemCount(), 4);
}

// The menu's commands act on the object under the pointer, also when another one was hovered or picked up before.
TEST_F(DrawLayerTest, TheObjectMenuSelectsTheObjectUnderThePointer) {
    LayerRig r;
    r.Place(1, {150, 100});             // a horizontal line
    r.Place(0, {150, 250}, {300, 200}); // a segment
    ASSERT_EQ(r.layer.GetCount(), 2);
    for (bool pickedUp : {false, true}) {
        SCOPED_TRACE(pickedUp ? "the line picked up" : "the line hovered");
        ASSERT_TRUE(r.layer.OnMouseMove(200, 100));
        if (pickedUp) {
            r.Click(200, 100);
            ASSERT_TRUE(r.layer.m_bMoving);
        }
        ::SetTimer(r.host.m_hWnd, 91, 30, [](HWND h, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(h, id);
            EndMenu();
        });
        // The segment right-clicked without a move over it first (the menu's press comes where the pointer is).
        ASSERT_TRUE(r.layer.OnContextMenu(POINT{225, 225}));
        EXPECT_FALSE(r.layer.m_bMoving);
        EXPECT_EQ(r.layer.GetPainter()->HotZone().nType, 0);
        EXPECT_EQ(r.layer.Objects()[0]->m_pt1.y, 100); // the line stays where it was
    }
    r.layer.DeleteSelected();
    ASSERT_EQ(r.layer.GetCount(), 1);
    EXPECT_EQ(r.layer.Objects()[0]->m_nToolType, 1);
    // Off every object the chart's own menu comes.
    EXPECT_FALSE(r.layer.OnContextMenu(POINT{400, 280}));
}

// Handles go with a deletion, by the menu, the eraser or delete-all, and when the pointer leaves the chart.
TEST_F(DrawLayerTest, HandlesGoWithTheObjectAndWithThePointer) {
    enum Way { kDeleteSelected, kEraser, kDeleteAll, kLeave };
    for (Way way : {kDeleteSelected, kEraser, kDeleteAll, kLeave}) {
        SCOPED_TRACE(way);
        LayerRig r;
        r.Place(0, {150, 200}, {250, 100});
        r.Paint();
        auto at = [&](int x, int y) {
            const std::uint32_t p = r.Window()[static_cast<std::size_t>(y) * 500 + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
        ASSERT_EQ(at(147, 197), RGB(255, 0, 255)); // the begin handle's corner
        switch (way) {
        case kDeleteSelected:
            r.layer.DeleteSelected();
            break;
        case kEraser:
            r.tool = kDrawToolEraser;
            r.layer.OnLButtonDown(200, 150);
            break;
        case kDeleteAll:
            r.layer.DeleteAll();
            break;
        case kLeave:
            r.layer.OnMouseLeave();
            break;
        }
        r.Pump();
        r.screen.UpdateWindow();
        EXPECT_EQ(r.layer.GetCount(), way == kLeave ? 1 : 0);
        EXPECT_FALSE(r.layer.m_bHover);
        EXPECT_EQ(at(147, 197), DrawBackgroundColor());
        EXPECT_EQ(at(247, 97), DrawBackgroundColor());
    }
}

TEST_F(DrawLayerTest, HoverTipNamesTheToolAndThePrice) {
    LayerRig r;
    r.Place(0, {150, 200}, {250, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    CTextRes* texts = CTextRes::GetInstance();
    CString expected;
    expected.Format(u"%s\r\n%.4f", texts->LoadStringW(4944) + u"（" + texts->LoadStringW(50253) + u"）",
                    static_cast<double>(r.kind.PriceAtY(150, 0)));
    EXPECT_EQ(r.state.strLastTip, expected);
    r.layer.OnMouseMove(300, 280);
    EXPECT_TRUE(r.state.strLastTip.IsEmpty());

    // A horizontal line names its own level at the product's decimals, wherever on its hot band the pointer is.
    r.kind.digits = 2;
    r.Place(1, {200, 250});
    const float level = r.layer.Objects()[1]->m_begin.fPrice;
    CString levelText;
    levelText.Format(u"%.2f", static_cast<double>(level));
    ASSERT_NE(levelText, CString(u"0.00"));
    for (int y : {249, 250, 251}) {
        r.layer.OnMouseMove(300, 280);
        ASSERT_TRUE(r.layer.OnMouseMove(180, y)) << y;
        EXPECT_EQ(r.state.strLastTip, texts->LoadStringW(4946) + u"（" + texts->LoadStringW(50253) + u"）\r\n" +
                                          levelText)
            << y;
    }
    // Another line's tip gives the pointer's price, at the product's decimals too.
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    expected.Format(u"%s\r\n%.2f", texts->LoadStringW(4944) + u"（" + texts->LoadStringW(50253) + u"）",
                    static_cast<double>(r.kind.PriceAtY(150, 0)));
    EXPECT_EQ(r.state.strLastTip, expected);
}

// The text entry's colour becomes the text's colour, shown through the XOR rule; Cancel disarms the tool.
TEST_F(DrawLayerTest, TextEntry) {
    LayerRig r;
    r.layer.textEntry = [](CInputText& dlg) {
        EXPECT_EQ(dlg.m_crColor, RGB(255, 0, 0));
        EXPECT_TRUE(dlg.m_strText.IsEmpty());
        dlg.m_strText = u"note";
        dlg.m_crColor = RGB(255, 255, 255);
        dlg.m_logFont.lfHeight = -24;
        dlg.m_logFont.lfWeight = FW_BOLD;
        return static_cast<INT_PTR>(IDOK);
    };
    r.tool = 22;
    r.Click(200, 150);
    r.Pump();
    ASSERT_EQ(r.host.received.size(), 1u);
    EXPECT_EQ(r.host.received[0].message, WM_DRAW_INSERT_TEXT);
    EXPECT_EQ(r.layer.GetCount(), 0);
    r.layer.InsertText();
    ASSERT_EQ(r.layer.GetCount(), 1);
    const CDrawLineObject& o = *r.layer.Objects()[0];
    EXPECT_EQ(o.m_strText, CString(u"note"));
    EXPECT_EQ(o.m_clr2, RGB(255, 255, 255));
    EXPECT_EQ(o.m_clr, XorColor(RGB(255, 255, 255), DrawBackgroundColor()));
    r.Paint();
    int white = 0;
    for (int y = 150; y < 180; ++y)
        for (int x = 200; x < 260; ++x)
            white += r.LayerPixel(1, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 40);

    // The same text again at the same spot: it is drawn once (two XOR blits of one text would cancel out).
    r.tool = 22;
    r.Click(200, 150);
    r.layer.InsertText();
    ASSERT_EQ(r.layer.GetCount(), 2);
    r.Paint();
    int again = 0;
    for (int y = 150; y < 180; ++y)
        for (int x = 200; x < 260; ++x)
            again += r.LayerPixel(1, x, y) == RGB(255, 255, 255);
    EXPECT_EQ(again, white) << "a text placed twice at one spot is not drawn once";
    r.layer.DeleteAll();
    r.Pump();
    r.host.received.clear();

    r.layer.textEntry = [](CInputText&) { return static_cast<INT_PTR>(IDCANCEL); };
    r.tool = 22;
    r.Click(250, 150);
    r.layer.InsertText();
    r.Pump();
    EXPECT_EQ(r.layer.GetCount(), 0);
    EXPECT_EQ(r.tool, kDrawToolNone);
    EXPECT_FALSE(r.layer.m_bPlacing);
    EXPECT_EQ(r.host.ToolDone(), (std::vector<WPARAM>{718})); // cancelled
}

// The click that places a text is still pressed on the chart's screen when the entry opens, and the entry takes its
// release: the screen's press ends before the entry runs, so that the next click anywhere on the screen (the title
// bar's pencil) is a click of its own.
TEST_F(DrawLayerTest, TextEntryEndsTheScreensPress) {
    LayerRig r;
    bool pressedDuringEntry = true;
    r.layer.textEntry = [&](CInputText& dlg) {
        pressedDuringEntry = r.screen.GetPressedWnd() != nullptr;
        dlg.m_strText = u"R3";
        return static_cast<INT_PTR>(IDOK);
    };
    r.tool = 22;
    r.screen.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
    r.screen.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
    ASSERT_EQ(r.screen.GetPressedWnd(), &r.widget);
    r.layer.OnLButtonDown(200, 150);
    r.layer.InsertText();
    EXPECT_FALSE(pressedDuringEntry) << "the screen still holds the press that placed the text";
    EXPECT_EQ(r.screen.GetPressedWnd(), nullptr);
    EXPECT_EQ(r.layer.GetCount(), 1);
}

// Properties: the dialog gets the anchors as slot times and the chosen colour; OK stores them, times off the
// series moved onto it; Cancel changes nothing; a text confirmed unchanged keeps its colour.
TEST_F(DrawLayerTest, Properties) {
    LayerRig r;
    r.Place(0, {150, 200}, {250, 100});
    ASSERT_TRUE(r.layer.OnMouseMove(200, 150));
    CDrawLineObject before = *r.layer.Objects()[0];
    r.layer.properties = [](CDlgDrawlineProprety& dlg) {
        EXPECT_EQ(dlg.m_tFirst, drawtest::kFirstTime + 5 * 60);
        EXPECT_EQ(dlg.m_tSecond, drawtest::kFirstTime + 15 * 60);
        EXPECT_EQ(dlg.m_nToolType, 0);
        dlg.m_crColor = RGB(0, 128, 0);
        return static_cast<INT_PTR>(IDCANCEL);
    };
    EXPECT_FALSE(r.layer.EditProperties());
    EXPECT_EQ(r.layer.Objects()[0]->m_clr2, before.m_clr2);
    EXPECT_EQ(r.layer.Objects()[0]->m_begin.dwTime, before.m_begin.dwTime);

    r.layer.properties = [](CDlgDrawlineProprety& dlg) {
        dlg.m_tFirst = drawtest::kFirstTime - 600;      // before the first slot: moved to it
        dlg.m_tSecond = drawtest::kFirstTime + 99 * 60; // after the last slot: moved to it
        dlg.m_dFirstPrice = 150.0;
        dlg.m_crColor = RGB(0, 128, 0);
        return static_cast<INT_PTR>(IDOK);
    };
    EXPECT_TRUE(r.layer.EditProperties());
    const CDrawLineObject& o = *r.layer.Objects()[0];
    EXPECT_EQ(o.m_begin.dwTime, drawtest::kFirstTime);
    EXPECT_EQ(o.m_end.dwTime, r.kind.GetLastTime());
    EXPECT_FLOAT_EQ(o.m_begin.fPrice, 150.0f);
    EXPECT_EQ(o.m_clr2, RGB(0, 128, 0));
    EXPECT_EQ(o.m_clr, RGB(0, 128, 0));
    EXPECT_EQ(o.m_pt1.x, 100);
    EXPECT_EQ(o.m_pt2.x, r.kind.GetLastSlotX());

    // A segment ending right of the data, where the time axis goes on, confirmed with its times as shown: it keeps its
    // end there (the dialog shows the last slot's time for it); a time the trader changes is taken.
    LayerRig g;
    g.kind.timeGoesOn = true;
    g.Place(0, {150, 200}, {380, 100});
    ASSERT_EQ(g.layer.GetCount(), 1);
    const DrawLineAnchor end = g.layer.Objects()[0]->m_end;
    ASSERT_EQ(end.dwTime, g.kind.GetLastTime());
    ASSERT_EQ(end.dOffset, 4.0); // x 380: slot 28, four past the last (24)
    ASSERT_TRUE(g.layer.OnMouseMove(265, 150));
    g.layer.properties = [](CDlgDrawlineProprety&) { return static_cast<INT_PTR>(IDOK); };
    EXPECT_TRUE(g.layer.EditProperties());
    EXPECT_EQ(g.layer.Objects()[0]->m_end.dwTime, end.dwTime);
    EXPECT_EQ(g.layer.Objects()[0]->m_end.dOffset, end.dOffset);
    EXPECT_EQ(g.layer.Objects()[0]->m_pt2.x, 380);
    EXPECT_EQ(g.layer.Objects()[0]->m_begin.dwTime, drawtest::kFirstTime + 5 * 60);

    // A text confirmed unchanged keeps its on-screen colour.
    LayerRig t;
    t.layer.textEntry = [](CInputText& dlg) {
        dlg.m_strText = u"T";
        dlg.m_crColor = RGB(255, 255, 0);
        return static_cast<INT_PTR>(IDOK);
    };
    t.tool = 22;
    t.Click(200, 150);
    t.layer.InsertText();
    ASSERT_EQ(t.layer.GetCount(), 1);
    const COLORREF shown = t.layer.Objects()[0]->m_clr;
    ASSERT_TRUE(t.layer.OnMouseMove(203, 155));
    t.layer.properties = [](CDlgDrawlineProprety& dlg) {
        EXPECT_EQ(dlg.m_tSecond, 0); // one point
        return static_cast<INT_PTR>(IDOK);
    };
    EXPECT_TRUE(t.layer.EditProperties());
    EXPECT_EQ(t.layer.Objects()[0]->m_clr, shown);
    EXPECT_EQ(t.layer.Objects()[0]->m_clr2, RGB(255, 255, 0));
}

// After a theme change texts and arrows keep their chosen colour on the new background.
TEST_F(DrawLayerTest, ThemeChangeRecoloursTheMarks) {
    LayerRig r;
    r.layer.m_crNew = RGB(255, 255, 255);
    r.Place(19, {200, 150});
    ASSERT_EQ(r.layer.GetCount(), 1);
    const COLORREF dark = DrawBackgroundColor();
    EXPECT_EQ(r.layer.Objects()[0]->m_clr, XorColor(RGB(255, 255, 255), dark));
    CColorManager::GetInstance()->m_nTheme = 1;
    r.layer.OnThemeChanged();
    EXPECT_EQ(r.layer.Objects()[0]->m_clr, XorColor(RGB(255, 255, 255), DrawBackgroundColor()));
    EXPECT_EQ(r.layer.Objects()[0]->m_clr2, RGB(255, 255, 255));
    EXPECT_EQ(r.layer.GetPainter()->GetZones().front().crColor, r.layer.Objects()[0]->m_clr);
    CColorManager::GetInstance()->m_nTheme = 0;
}

// Arrows sit centred on their anchor, and a moved arrow does not drift by its half width.
TEST_F(DrawLayerTest, ArrowsAreCentredAndMoveWithoutDrift) {
    LayerRig r;
    r.Place(20, {200, 150});
    ASSERT_EQ(r.layer.GetCount(), 1);
    EXPECT_EQ(r.layer.Objects()[0]->m_pt1.x, 192);
    ASSERT_TRUE(r.layer.OnMouseMove(200, 158));
    r.Click(200, 158);
    ASSERT_TRUE(r.layer.m_bMoving);
    r.layer.OnMouseMove(221, 158);
    r.Click(221, 158);
    EXPECT_EQ(r.layer.Objects()[0]->m_pt1.x, 212);
}

TEST_F(DrawLayerTest, DeleteAllClearsTheCalendarFlag) {
    LayerRig r;
    r.Place(0, {150, 200}, {250, 100});
    r.Place(1, {200, 150});
    g_bSnailCalendarShown = true;
    r.layer.DeleteAll();
    EXPECT_EQ(r.layer.GetCount(), 0);
    EXPECT_FALSE(g_bSnailCalendarShown);
    EXPECT_TRUE(r.layer.GetPainter()->GetZones().empty());
}

// A pane with one object of each family in both themes, the hovered segment showing its handles: the window's
// picture is saved for looking at; the handles are magenta, the objects on the drawing layer.
TEST_F(DrawLayerTest, PictureOfShapesAndHandles) {
    for (int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        LayerRig r;
        r.kind.closeY.assign(25, 0);
        r.kind.highY.assign(25, 0);
        r.kind.lowY.assign(25, 0);
        for (int i = 0; i < 25; ++i) {
            r.kind.closeY[i] = 220 - i * 3 + (i % 3) * 6;
            r.kind.highY[i] = r.kind.closeY[i] - 8;
            r.kind.lowY[i] = r.kind.closeY[i] + 8;
        }
        r.layer.m_crNew = theme == 1 ? RGB(0, 90, 200) : RGB(255, 200, 0);
        r.Place(0, {120, 280}, {220, 200});
        r.Place(8, {240, 60}, {300, 140});
        r.Place(7, {110, 120}, {130, 100});
        r.Place(21, {260, 200}, {330, 260});
        r.Place(12, {150, 150}, {300, 150});
        r.Place(19, {350, 100});
        r.layer.textEntry = [](CInputText& dlg) {
            dlg.m_strText = u"Support 101.5";
            return static_cast<INT_PTR>(IDOK);
        };
        r.tool = 22;
        r.Click(120, 40);
        r.layer.InsertText();
        ASSERT_EQ(r.layer.GetCount(), 7);
        r.Paint();
        ASSERT_TRUE(r.layer.OnMouseMove(170, 240));
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(CaptureWindowPixels(r.screen.m_hWnd, pixels, w, h));
        SaveSnapshot(theme == 1 ? "drawing-layer-light" : "drawing-layer-dark", w, h, pixels.data(), w * 4);
        auto at = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        EXPECT_EQ(at(117, 277), RGB(255, 0, 255)) << theme; // the begin handle's corner
        EXPECT_EQ(at(217, 197), RGB(255, 0, 255)) << theme; // the end handle's corner
        EXPECT_EQ(at(450, 300), DrawBackgroundColor()) << theme;
    }
    CColorManager::GetInstance()->m_nTheme = 0;
}
