// The time-share chart's layout blob and its keys and mouse.

#include <cstring>

#include "FenShiTestSupport.h"
#include "core/GlobalTables.h"
#include "platform/Messages.h"

using namespace fenshitest;

namespace {

// Appends v as four bytes, lowest first, whatever the byte order of the machine; the unsigned cast
// keeps the shifts well defined for negative values.
void PutInt(std::vector<BYTE>& out, int v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// A section with a payload of n zero bytes after the given leading ints.
std::vector<BYTE> Section(int type, int payload, std::vector<int> ints, int trailing = 0, int declared = -1) {
    std::vector<BYTE> out;
    // The header is three ints, 12 bytes: whole section size, payload size, type. A non-negative
    // declared replaces the true size, so 0 or 400 can be written to make a corrupt section; the
    // default -1 means compute it.
    PutInt(out, declared >= 0 ? declared : 12 + payload + trailing);
    PutInt(out, payload);
    PutInt(out, type);
    std::vector<BYTE> body(static_cast<std::size_t>(payload + trailing), 0);
    // Ints that do not fit whole into the body are dropped, so a short payload never writes past
    // the vector.
    for (std::size_t i = 0; i < ints.size() && 4 * i + 4 <= body.size(); ++i)
        for (int b = 0; b < 4; ++b)
            body[4 * i + static_cast<std::size_t>(b)] = static_cast<BYTE>(static_cast<std::uint32_t>(ints[i]) >> (8 * b));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Builds a drawn object whose two anchors are 600 apart in time and 1.0 apart in price. The font
// is filled in only when there is text.
std::unique_ptr<CDrawLineObject> Object(int tool, const CString& text, DWORD t, float price) {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_nToolType = tool;
    o->m_strText = text;
    if (!text.IsEmpty()) {
        o->m_font.lfHeight = -14;
        o->m_font.lfFaceName[0] = u'A';
    }
    o->m_begin = DrawAnchor{t, 0.0, price};
    o->m_end = DrawAnchor{t + 600, 0.5, price + 1.0f};
    o->m_clr = o->m_clr2 = RGB(10, 20, 30);
    return o;
}

// Takes the WM_COMMAND ids posted to the window.
std::vector<WPARAM> PostedCommands(HWND hWnd) {
    std::vector<WPARAM> out;
    MSG msg;
    // PM_REMOVE empties the queue of these messages, so a second call returns just what was posted
    // since; tests also call it to discard earlier commands.
    while (::PeekMessage(&msg, hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        out.push_back(msg.wParam);
    return out;
}

} // namespace

TEST_F(FenShiTest, BlobSizesFollowTheNamesAndObjects) {
    HostedFenShi h(800, 500);
    CFenShiWnd& c = h.chart;
    std::vector<BYTE> blob;
    c.SaveLayout(&blob);
    EXPECT_EQ(blob.size(), 248u);
    EXPECT_EQ(c.GetLayoutSize(true), 248);
    EXPECT_EQ(CFenShiWnd::LayoutTemplate().size(), 248u);
    c.SetMultiOverlay(1);
    c.m_overlays.push_back(std::make_unique<CIndicatorSeries>(CString(u"MA")));
    // An overlay section takes 12 bytes of header, 4 for the text length and the name in two-byte
    // characters with its terminator: "MA" gives 12 + 4 + 6 = 22, "BOLL" 12 + 4 + 10 = 26.
    EXPECT_EQ(c.GetLayoutSize(false), 248 + 22);
    c.m_overlays.push_back(std::make_unique<CIndicatorSeries>(CString(u"BOLL")));
    EXPECT_EQ(c.GetLayoutSize(false), 248 + 22 + 26);
    c.m_subSeries[0]->m_strName = u"MACD";
    h.layers[2].Append(Object(3, u"ab", 1000, 5.0f));
    h.layers[0].Append(Object(1, u"", 2000, 6.0f));
    // The sub-pane's section is already part of the 248 bytes, so naming it adds only the four
    // characters of "MACD", 8 bytes. The two objects do not count when the argument is false.
    EXPECT_EQ(c.GetLayoutSize(false), 248 + 22 + 26 + 8);
    // An object section is 12 + 144 bytes plus its terminated text: "ab" adds 6 and makes 162,
    // while the empty text still adds its 2-byte terminator and makes 158.
    EXPECT_EQ(c.GetLayoutSize(true), 248 + 22 + 26 + 8 + 162 + 158);
    c.SaveLayout(&blob);
    EXPECT_EQ(static_cast<int>(blob.size()), c.GetLayoutSize(true));
}

TEST_F(FenShiTest, BlobRoundTripGivesTheSameBytesAndPassesTheDrawnObjectsBy) {
    std::vector<BYTE> blob;
    {
        HostedFenShi h(800, 500);
        CFenShiWnd& c = h.chart;
        c.m_bCrossHair = 1;
        c.SetMultiOverlay(1);
        c.m_overlays.push_back(std::make_unique<CIndicatorSeries>(CString(u"MA")));
        c.m_overlays.push_back(std::make_unique<CIndicatorSeries>(CString(u"BOLL")));
        h.layers[0].Append(Object(3, u"note", 1705363260u, 100.5f));
        h.layers[4].Append(Object(7, u"", 1705363320u, 1.25f));
        c.SaveLayout(&blob);
    }
    // Without this the second chart would start from the layout the first one left behind, and the
    // checks below could pass even if RestoreLayout did nothing.
    CFenShiWnd::ClearLayoutTemplate();
    HostedFenShi h(800, 500);
    CFenShiWnd& c = h.chart;
    c.RestoreLayout(blob.data(), static_cast<int>(blob.size()));
    EXPECT_EQ(c.m_bCrossHair, 1);
    EXPECT_EQ(c.m_bMultiOverlay, 1);
    ASSERT_EQ(c.m_overlays.size(), 2u);
    EXPECT_EQ(c.m_overlays[1]->m_strName, CString(u"BOLL"));
    // The drawn objects' sections are passed by: the chart's drawings are its files' (none here).
    EXPECT_EQ(h.layers[0].GetCount(), 0);
    EXPECT_EQ(h.layers[4].GetCount(), 0);
    std::vector<BYTE> again;
    c.SaveLayout(&again);
    // The new blob is shorter than the original by the object sections, and the comparison covers
    // only its own length. It therefore also requires those sections to stand last in the blob.
    ASSERT_EQ(static_cast<int>(again.size()), c.GetLayoutSize(false));
    EXPECT_TRUE(std::equal(again.begin(), again.end(), blob.begin()));
    // The template holds the same without the drawn objects.
    const std::vector<BYTE>& shared = CFenShiWnd::LayoutTemplate();
    EXPECT_EQ(static_cast<int>(shared.size()), c.GetLayoutSize(false));
    EXPECT_TRUE(std::equal(shared.begin(), shared.end(), blob.begin()));
}

TEST_F(FenShiTest, PaneSectionsAreNotApplied) {
    std::vector<BYTE> blob;
    for (int p = 0; p < 5; ++p) {
        // Each section carries the pane number and a flag that is 1 for panes 1 and 2 only; the
        // other 8 payload bytes stay zero. Had any of it been taken over, the pane count or the
        // weights checked below would differ from a fresh chart's.
        auto s = Section(0, 16, {p, p == 1 || p == 2 ? 1 : 0});
        blob.insert(blob.end(), s.begin(), s.end());
    }
    HostedFenShi h(800, 500);
    CFenShiWnd& c = h.chart;
    c.ApplyLayout(blob.data(), static_cast<int>(blob.size()));
    EXPECT_EQ(c.GetPaneCount(), 1);
    EXPECT_DOUBLE_EQ(c.m_panes[0]->dWeight, 3.0);
    EXPECT_DOUBLE_EQ(c.m_panes[1]->dWeight, 0.8);
    EXPECT_EQ(c.m_nActiveSubPane, -1);
}

TEST_F(FenShiTest, ACorruptBlobKeepsWhatWasReadAndAddsNoBlankEntries) {
    const std::vector<BYTE> flags = Section(1, 8, {1, 1});
    // Each entry breaks one rule of the format. The overlong section claims 400 bytes but holds 12
    // + 4 + 2 = 18, and the overlong text claims 40 bytes where 2 follow. A size of 0 matters on
    // its own, because a reader that steps by it would not move forward.
    const struct {
        const char* what;
        std::vector<BYTE> bad;
    } cases[] = {
        {"type outside the table", Section(9, 4, {0})},
        {"section longer than the blob", Section(2, 4, {2}, 2, 400)},
        {"section size 0", Section(2, 4, {2}, 2, 0)},
        {"text longer than the section", Section(2, 4, {40}, 2)},
        {"object on pane 7", Section(4, 144, {1, 0, 0, 0, 0}, 0)},
        {"short object", Section(4, 20, {1, 0}, 0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<BYTE> blob = flags;
        std::vector<BYTE> bad = k.bad;
        if (std::string(k.what) == "object on pane 7")
            bad[12 + 132] = 7;
        blob.insert(blob.end(), bad.begin(), bad.end());
        const std::vector<BYTE> overlay = Section(2, 4, {4}, 4); // would add an overlay after the bad one
        blob.insert(blob.end(), overlay.begin(), overlay.end());
        // Each case needs a clean start: a cross-hair flag inherited from the previous case's
        // chart would make the check below pass without the flags section being read.
        CFenShiWnd::ClearLayoutTemplate();
        HostedFenShi h(800, 500);
        CFenShiWnd& c = h.chart;
        // The read fails as a whole but does not roll back: what came before the bad section stays
        // set, and the well-formed overlay after it must not be reached.
        EXPECT_FALSE(c.ReadLayoutSections(blob.data(), static_cast<int>(blob.size())));
        EXPECT_EQ(c.m_bCrossHair, 1); // read before the bad section
        EXPECT_TRUE(c.m_overlays.empty());
        for (const auto& layer : h.layers)
            EXPECT_EQ(layer.GetCount(), 0);
        EXPECT_EQ(c.GetPaneCount(), 1);
    }
}

TEST_F(FenShiTest, ANewChartStartsFromTheLastChangedLayout) {
    {
        HostedFenShi h(800, 500);
        h.chart.SetMultiOverlay(1);
        // With multi-overlay on, the second selection joins the first instead of replacing it,
        // which is why two overlays are expected in the next chart.
        h.chart.SelectIndicator(u"MA");
        h.chart.SelectIndicator(u"BOLL");
        h.layers[0].Append(Object(1, u"x", 1000, 1.0f));
    }
    HostedFenShi h(800, 500);
    EXPECT_EQ(h.chart.m_bMultiOverlay, 1);
    ASSERT_EQ(h.chart.m_overlays.size(), 2u);
    EXPECT_EQ(h.chart.m_overlays[0]->m_strName, CString(u"MA"));
    EXPECT_EQ(h.layers[0].GetCount(), 0); // the template keeps no drawn objects
}

TEST_F(FenShiTest, EscInCrossHairModeOnlyLeavesIt) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    // From outside the mode, the left arrow enters at the newest point, whereas the right arrow
    // enters at point 0, as the arrow walk test shows.
    c.OnKeyDown(VK_LEFT); // turns cross-hair mode on at the last point
    ASSERT_EQ(c.m_bCrossHair, 1);
    EXPECT_EQ(c.XToIndex(c.m_crossX, false), c.PointCount() - 1);
    c.OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(c.m_bCrossHair, 0);
    EXPECT_TRUE(c.m_infoItems.empty());
    EXPECT_EQ(c.m_nDayCount, 1); // nothing else changed
    c.OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(c.m_bCrossHair, 0);
    // The mode is part of the layout.
    c.OnLButtonDblClk(400, 200);
    EXPECT_EQ(c.m_bCrossHair, 1);
    std::vector<BYTE> blob;
    c.SaveLayout(&blob);
    // Five pane sections of 28 bytes come first, then the 12-byte header of the flags section, so
    // byte 152 is the low byte of its first int, the cross-hair flag.
    EXPECT_EQ(blob[5 * 28 + 12], 1);
}

TEST_F(FenShiTest, ArrowsWalkTheCrossHairAndStopAtTheEnds) {
    FileDay(kToday, 100.0f, 1441, Wave);
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    // The count is cut directly in the loaded day, so the minute index has to be rebuilt before
    // PointCount and the arrow keys see five points instead of the full day.
    c.m_days.days[0].nCount = 5; // five minutes of the day so far
    c.BuildMinuteIndex();
    ASSERT_EQ(c.PointCount(), 5);
    auto index = [&] { return c.XToIndex(c.m_crossX, false); };
    // The first right arrow lands on point 0, not 1, because it only enters the mode. The left
    // arrow at 0 and the second right arrow at 4 check that the ends hold without wrapping round.
    const struct {
        UINT key;
        int index;
    } steps[] = {{VK_RIGHT, 0}, {VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 3},
                 {VK_RIGHT, 4}, {VK_RIGHT, 4}, {VK_LEFT, 3}};
    for (const auto& s : steps) {
        c.OnKeyDown(s.key);
        EXPECT_EQ(index(), s.index) << s.key;
        // The keys move the stored mouse position along with the cross-hair, cut to whole pixels.
        EXPECT_EQ(c.m_ptMouse.x, static_cast<int>(c.m_crossX));
    }
    // The walk ended on point 3, so the horizontal line must sit at that point's price in pane 0.
    EXPECT_EQ(c.m_crossY, c.ValueToY(0, c.m_points[3]->fPrice));
    EXPECT_FALSE(c.m_infoItems.empty()) << "the hover box follows the keys";
}

TEST_F(FenShiTest, ATitleZoneClickHidesItsLineAndAKeepingRelayoutPreservesIt) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    c.SelectIndicator(u"MACD");
    ASSERT_TRUE(c.m_panes[1]->bVisible);
    auto& zones = c.m_panes[1]->titleButtons;
    ASSERT_GE(zones.size(), 3u);
    // Zone 0 is the indicator's name and the zones after it belong to its lines, laid out 140
    // pixels apart. Pane 1 shows m_subSeries[0], since the sub-series are counted without the
    // price pane.
    EXPECT_EQ(zones[0].bIsName, 1);
    EXPECT_EQ(zones[2].rect.left - zones[1].rect.left, 140);
    const RECT line = zones[1].rect;
    c.OnMouseMove(line.left + 20, line.top + 8);
    EXPECT_EQ(zones[1].bHot, 1);
    c.OnLButtonDown(line.left + 20, line.top + 8);
    EXPECT_EQ(zones[1].bShown, 0);
    EXPECT_EQ(zones[2].bShown, 1); // one line only
    // Resizing lays the titles out again, so the zones are fetched afresh from the pane from here
    // on; the hidden state has to survive although the rectangles may change.
    c.OnSize(1000, 480); // relayout keeping the zones
    EXPECT_EQ(c.m_panes[1]->titleButtons[1].bShown, 0);
    // Passing false asks for a layout that does not keep the old zones, which brings the hidden
    // line back.
    c.LayoutIndicatorTitle(c.m_subSeries[0].get(), 1, false);
    EXPECT_EQ(c.m_panes[1]->titleButtons[1].bShown, 1);
    // The name zone selects the indicator.
    const RECT name = c.m_panes[1]->titleButtons[0].rect;
    c.OnLButtonDown(name.left + 3, name.top + 8);
    EXPECT_EQ(c.m_nSelPane, 1);
    EXPECT_EQ(c.GetSelectedObjectName(), CString(u"MACD"));
    EXPECT_EQ(c.m_panes[1]->titleButtons[1].bShown, 1);
}

TEST_F(FenShiTest, DeleteWithASelectedIndicatorGoesToTheHostNotTheLayers) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    c.m_hNotify = h.host.parent.GetSafeHwnd();
    h.Show(1);
    c.SelectIndicator(u"MACD");
    h.layers[1].Append(Object(1, u"", 1000, 1.0f));
    // The object is under the pointer: the layer's hover names it through the time-share hot zone.
    CFenShiDrawLine::s_hotZone = CDrawLineHitZone{};
    // The hot zone is static and shared by the time-share layers, so it is reset first and then
    // given the object's own tool type and points, which is what makes it name this object.
    CFenShiDrawLine::s_hotZone.nType = h.layers[1].Objects()[0]->m_nToolType;
    CFenShiDrawLine::s_hotZone.pt1 = h.layers[1].Objects()[0]->m_pt1;
    CFenShiDrawLine::s_hotZone.pt2 = h.layers[1].Objects()[0]->m_pt2;
    h.layers[1].m_bHover = TRUE;
    // Throws away any commands posted during the set-up, so that the next call returns only what
    // the Delete key caused.
    PostedCommands(c.m_hNotify);
    c.m_nSelPane = 1;
    c.m_pSelSeries = c.m_subSeries[0].get();
    c.OnKeyDown(VK_DELETE);
    // The chart only posts the command and removes nothing itself. The selected indicator takes
    // precedence, so the hovered object in the same pane has to survive this key press.
    EXPECT_EQ(PostedCommands(c.m_hNotify), std::vector<WPARAM>{FENSHI_CMD_DELETE_INDICATOR});
    EXPECT_EQ(h.layers[1].GetCount(), 1);
    c.DeleteSelectedIndicator(); // what the host does with the command
    EXPECT_FALSE(c.m_panes[1]->bVisible);
    EXPECT_EQ(c.m_pSelSeries, nullptr);
    // Without a selected indicator the visible layers delete their selected objects.
    c.m_panes[1]->bVisible = TRUE;
    // Deleting the indicator hid pane 1 and cleared the selection. The pane had to be made visible
    // again because the key reaches only the layers of visible panes.
    c.OnKeyDown(VK_DELETE);
    EXPECT_TRUE(PostedCommands(c.m_hNotify).empty());
    EXPECT_EQ(h.layers[1].GetCount(), 0);
}

TEST_F(FenShiTest, ADragBusyLayerConfinesThePointerToItsPane) {
    FileWeek();
    HostedFenShi h(1000, 500);
    CFenShiWnd& c = h.chart;
    h.Show(1);
    // An object being placed makes the layer busy, and entering the window is then enough to clip
    // the pointer; no button press is needed.
    h.layers[0].m_bPlacing = TRUE;
    c.OnMouseEnter();
    RECT clip{};
    ASSERT_TRUE(GetClipCursor(&clip));
    // The plot starts 101 pixels in from the left. The point goes from chart to host window
    // coordinates and then to the screen's, because the clip rectangle is given in screen
    // coordinates.
    POINT origin{101, c.GetPanePlotTop(0)};
    origin = h.host.screen.WndToClient(&c, origin);
    h.host.screen.ClientToScreen(&origin);
    EXPECT_EQ(clip.left, origin.x);
    EXPECT_EQ(clip.top, origin.y);
    // The margins are 101 on each side, so the pointer may stand on columns 101 to 899; the
    // rectangle's right side is exclusive, which gives 1000 - 202 + 1 = 799.
    EXPECT_EQ(clip.right - clip.left, 1000 - 202 + 1); // the plot's right edge included
    c.OnMouseLeave();
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_GT(clip.right - clip.left, 1000) << "released";
}
