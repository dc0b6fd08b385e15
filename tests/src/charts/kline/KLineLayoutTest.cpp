// The layout blob: sizes, round trips, the width and payload rules, and corrupt blobs read safely.

#include <cstring>

#include "KLineTestSupport.h"
#include "charts/drawing/KlineDrawLayer.h"
#include "core/GlobalTables.h"
#include "core/UserUsageHabit.h"
#include "src/core/ProgramFolderFixture.h"

using namespace klinetest;

namespace {

// A chart with five drawing layers and no host window, so layouts can be saved and restored
// without a screen. The chart keeps a plain pointer to the layers; they are declared before it so
// that they are built first and destroyed last.
struct LayeredChart {
    CKlineDrawLayer layers[5];
    CKLineWnd chart;
    LayeredChart() {
        // Set before OnCreate, so the layers are already in place for whatever layout the chart
        // starts from.
        chart.m_pDrawLayers = layers;
        chart.OnCreate(nullptr, 800, 600);
    }
    int Objects() const {
        int n = 0;
        for (const auto& l : layers)
            n += l.GetCount();
        return n;
    }
};

// Writes four bytes in the machine's own order; memcpy because the offset need not be aligned for
// an int. There is no bounds check: at + 4 must not exceed the size of b.
void PutInt(std::vector<BYTE>& b, std::size_t at, int v) {
    std::memcpy(b.data() + at, &v, 4);
}

// Builds a blob holding just one section of type 0: period at offset 0, bar width at 4, linked
// flag at 48, the rest zero. The payload must be at least 8 bytes; one of 48 ends right before the
// linked flag.
std::vector<BYTE> Settings(int period, int width, int payload = 52) {
    std::vector<BYTE> p(static_cast<std::size_t>(payload), 0);
    PutInt(p, 0, period);
    PutInt(p, 4, width);
    if (payload >= 52)
        PutInt(p, 48, 1); // linked
    std::vector<BYTE> blob;
    AppendStateSection(blob, 0, p.data(), payload);
    return blob;
}

} // namespace

TEST_F(ChartTest, LayoutSizeCountsNamesOverlaysAndObjects) {
    LayeredChart c;
    c.chart.m_mainSeries.clear();
    c.chart.m_mainSeries.push_back(std::make_unique<CIndicatorSeries>(u"MA"));
    c.chart.m_mainSeries.push_back(std::make_unique<CIndicatorSeries>(u"BOLL"));
    const char16_t* names[4] = {u"MACD", u"KDJ", u"", u""};
    for (int i = 0; i < 4; ++i)
        c.chart.m_subSeries[static_cast<std::size_t>(i)]->m_strName = names[i];
    // The base for the sums below, taken while the chart has neither overlay nor object.
    EXPECT_EQ(c.chart.GetLayoutSize(FALSE), 394);
    auto overlay = std::make_unique<OverlayEntry>();
    overlay->nCodeId = kOther;
    c.chart.m_overlays.push_back(std::move(overlay));
    auto object = std::make_unique<CDrawLineObject>();
    object->m_strText = u"note";
    c.layers[2].Append(std::move(object));
    // An overlay takes 16 bytes: a 12-byte section header and a 4-byte code. The object takes 158
    // plus its text, and "note" is four UTF-16 units, so 8 bytes. The total is 576, which
    // SaveLayout must then produce exactly.
    EXPECT_EQ(c.chart.GetLayoutSize(TRUE), 394 + 16 + 158 + 8);
    std::vector<BYTE> blob;
    c.chart.SaveLayout(&blob);
    EXPECT_EQ(static_cast<int>(blob.size()), c.chart.GetLayoutSize(TRUE));
}

TEST_F(ChartTest, LayoutRoundTripGivesTheSameBytes) {
    LayeredChart a;
    a.chart.m_nPeriod = PERIOD_MIN15;
    a.chart.m_nBarWidth = 9;
    a.chart.m_bCrossHair = TRUE;
    a.chart.m_bLinked = TRUE;
    a.chart.m_nCustomMinutes = 12;
    auto overlay = std::make_unique<OverlayEntry>();
    overlay->nCodeId = kOther;
    a.chart.m_overlays.push_back(std::move(overlay));
    auto object = std::make_unique<CDrawLineObject>();
    object->m_nToolType = 7;
    object->m_strText = u"止损";
    object->m_font.lfHeight = -14;
    object->m_font.lfWeight = 700;
    object->m_font.lfFaceName[0] = u'A';
    object->m_begin = DrawAnchor{kStart, 0.5, 1250.25f};
    object->m_end = DrawAnchor{kStart + 600, -1.0, 1260.0f};
    object->m_clr = RGB(1, 2, 3);
    a.layers[3].Append(std::move(object));
    std::vector<BYTE> first;
    a.chart.SaveLayout(&first);

    // The drawn object's section is read past: the chart's drawings are those of its file (none here), and every
    // other byte comes back.
    LayeredChart b;
    b.chart.RestoreLayout(first.data(), static_cast<int>(first.size()));
    std::vector<BYTE> second;
    b.chart.SaveLayout(&second);
    EXPECT_EQ(b.Objects(), 0);
    // Without its object, a saves what b should hold: the same settings and the overlay. Comparing
    // whole blobs also covers fields that have no check of their own here.
    a.layers[3].Objects().clear();
    std::vector<BYTE> withoutObject;
    a.chart.SaveLayout(&withoutObject);
    // Shows that the object did take room in the first blob, so b's empty layers come from the
    // restore and not from a save that left the object out.
    EXPECT_LT(withoutObject.size(), first.size());
    EXPECT_EQ(second, withoutObject);
    EXPECT_EQ(b.chart.m_nPeriod, PERIOD_MIN15);
    EXPECT_TRUE(b.chart.m_bLinked);
    // The shared last layout holds no overlays and no objects; a new chart starts from it.
    LayeredChart fresh;
    EXPECT_EQ(fresh.chart.m_nPeriod, PERIOD_MIN15);
    EXPECT_EQ(fresh.Objects(), 0);
    EXPECT_TRUE(fresh.chart.m_overlays.empty());
}

// A chart restored from a page keeps the styles it was saved with, whatever its slot's habits say; a new chart,
// from the shared last layout, takes its slot's.
TEST_F(ChartTest, AStoredChartKeepsItsStylesAndANewOneTakesItsSlots) {
    // Held to the end of the test, because the habits are written at the start and put back at the
    // end.
    const ProgramFolderLock folderLock; // the setting file lives in the program folder
    CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    habits->SetChartSlotInt(1, u"KlineType", 3);
    habits->SetChartSlotBool(1, u"CoordinateReverse", true);
    habits->SetChartSlotInt(1, u"CoordinateType", 1);
    // Each of the three styles differs from slot 1's habit (5 against 3, FALSE against true, 0
    // against 1), so each check tells which source won.
    LayeredChart saved;
    saved.chart.m_nKlineType = 5;
    saved.chart.m_bCoordinateReverse = FALSE;
    saved.chart.m_nCoordinateType = 0;
    std::vector<BYTE> blob;
    saved.chart.SaveLayout(&blob);

    LayeredChart restored;
    // The slot has to be set before the restore; otherwise slot 1's habits would not be the ones
    // competing with the blob.
    restored.chart.m_nSlot = 1;
    restored.chart.RestoreLayout(blob.data(), static_cast<int>(blob.size()));
    EXPECT_EQ(restored.chart.m_nKlineType, 5);
    EXPECT_FALSE(restored.chart.m_bCoordinateReverse);
    EXPECT_EQ(restored.chart.m_nCoordinateType, 0);
    // With no blob, the same chart goes the way of a new one, and the slot's habits replace the
    // styles just restored.
    restored.chart.LoadLayout(nullptr, 0);
    EXPECT_EQ(restored.chart.m_nKlineType, 3);
    EXPECT_TRUE(restored.chart.m_bCoordinateReverse);
    EXPECT_EQ(restored.chart.m_nCoordinateType, 1);
    // The habits object is shared by the whole process, so the values are put back for the tests
    // that follow.
    habits->SetChartSlotInt(1, u"KlineType", 0);
    habits->SetChartSlotBool(1, u"CoordinateReverse", false);
    habits->SetChartSlotInt(1, u"CoordinateType", 0);
}

TEST_F(ChartTest, StoredWidthsAreMadeOddAndClampedAndShortPayloadsKeepDefaults) {
    // An even 8 goes up to 9, 80 comes down to the upper limit 65, and 0 and -7 end at the lower
    // limit 1. An odd width within the range, such as 5, stays.
    const struct { int stored, width; } widths[] = {{8, 9}, {80, 65}, {0, 1}, {-7, 1}, {5, 5}};
    for (const auto& w : widths) {
        LayeredChart c;
        const auto blob = Settings(PERIOD_DAY, w.stored);
        c.chart.LoadLayout(blob.data(), static_cast<int>(blob.size()));
        EXPECT_EQ(c.chart.m_nBarWidth, w.width) << w.stored;
        // The half gap is not in the blob by itself here; it must follow the corrected width: a
        // stored 8 gives width 9 and half gap 4.
        EXPECT_EQ(c.chart.m_nHalfGap, w.width / 2) << w.stored;
    }
    LayeredChart c;
    // 48 bytes still hold the period, but not the linked flag at offset 48, which must keep its
    // default.
    const auto blob = Settings(PERIOD_WEEK, 5, 48);
    c.chart.LoadLayout(blob.data(), static_cast<int>(blob.size()));
    EXPECT_EQ(c.chart.m_nPeriod, PERIOD_WEEK);
    EXPECT_FALSE(c.chart.m_bLinked);
}

TEST_F(ChartTest, CorruptBlobsGiveDefaultsAndAddNoOverlayOrObject) {
    // A valid blob with a settings section, an overlay and an object, then a bad section.
    LayeredChart source;
    source.chart.m_nPeriod = PERIOD_MIN30;
    std::vector<BYTE> good;
    source.chart.SaveLayout(&good);
    std::vector<BYTE> objectPayload(144, 0);
    // Offset 132 is the pane index. 1 is valid, so each object case below is wrong in just one
    // respect.
    PutInt(objectPayload, 132, 1);
    struct Case {
        const char* what;
        std::vector<BYTE> tail;
    };
    std::vector<Case> cases;
    // The sizes in the 12-byte header are taken as given, not worked out from the body, so that
    // they can contradict it.
    auto section = [](int total, int payload, int type, std::vector<BYTE> body) {
        std::vector<BYTE> s(12, 0);
        PutInt(s, 0, total);
        PutInt(s, 4, payload);
        PutInt(s, 8, type);
        s.insert(s.end(), body.begin(), body.end());
        return s;
    };
    // A reader that steps forward by the section size would never get past this one.
    cases.push_back({"size 0", section(0, 4, 4, std::vector<BYTE>(4, 1))});
    cases.push_back({"size past the end", section(4000, 4, 4, std::vector<BYTE>(4, 1))});
    // A 12-byte header and 8 bytes of payload need 20, but the section claims 16.
    cases.push_back({"payload past the size", section(16, 8, 4, std::vector<BYTE>(4, 1))});
    // The sizes agree here (12 + 4 = 16); only the type is wrong.
    cases.push_back({"unknown type", section(16, 4, 6, std::vector<BYTE>(4, 1))});
    std::vector<BYTE> pane5 = objectPayload;
    // There are five layers, 0 to 4, so 5 is the first index past the end.
    PutInt(pane5, 132, 5);
    cases.push_back({"pane index 5", section(156, 144, 5, pane5)});
    std::vector<BYTE> longText = objectPayload;
    // The text length is at offset 4. It claims 40, while only 4 bytes of text follow the fixed
    // 144, giving 12 + 144 + 4 = 160.
    PutInt(longText, 4, 40);
    std::vector<BYTE> body = longText;
    body.insert(body.end(), {u'a', 0, 0, 0});
    cases.push_back({"text past the section", section(160, 144, 5, body)});
    for (const Case& c : cases) {
        std::vector<BYTE> blob = good;
        blob.insert(blob.end(), c.tail.begin(), c.tail.end());
        LayeredChart chart;
        chart.chart.RestoreLayout(blob.data(), static_cast<int>(blob.size()));
        EXPECT_EQ(chart.chart.m_nPeriod, PERIOD_MIN30) << c.what; // read before the bad section
        EXPECT_TRUE(chart.chart.m_overlays.empty()) << c.what;
        EXPECT_EQ(chart.Objects(), 0) << c.what;
        EXPECT_TRUE(chart.chart.m_panes[0]->bVisible) << c.what;
    }
    // Every truncation of a blob with an overlay and an object: never a crash, never a blank entry.
    LayeredChart full;
    auto overlay = std::make_unique<OverlayEntry>();
    overlay->nCodeId = kOther;
    full.chart.m_overlays.push_back(std::move(overlay));
    auto object = std::make_unique<CDrawLineObject>();
    object->m_strText = u"x";
    full.layers[1].Append(std::move(object));
    std::vector<BYTE> blob;
    full.chart.SaveLayout(&blob);
    // Cuts at every byte, from an empty blob to one byte short of the whole, so the end falls
    // inside each header and each payload in turn.
    for (std::size_t n = 0; n < blob.size(); ++n) {
        LayeredChart chart;
        chart.chart.RestoreLayout(blob.data(), static_cast<int>(n));
        // An overlay may be missing after a cut, but one that is there must have its full code.
        for (const auto& o : chart.chart.m_overlays)
            EXPECT_EQ(o->nCodeId, kOther) << n;
        for (const auto& l : chart.layers)
            for (const auto& o : l.Objects())
                EXPECT_EQ(o->m_strText, CString(u"x")) << n;
        // The width limits must hold even when the cut falls before or inside the stored width.
        EXPECT_GE(chart.chart.m_nBarWidth, 1) << n;
        EXPECT_LE(chart.chart.m_nBarWidth, 65) << n;
    }
}

TEST_F(ChartTest, ANewChartShowsTheMainPaneAndMacdBelowIt) {
    LayeredChart c;
    EXPECT_TRUE(c.chart.m_panes[0]->bVisible);
    EXPECT_TRUE(c.chart.m_panes[1]->bVisible);
    EXPECT_EQ(c.chart.m_subSeries[0]->m_strName, CString(u"MACD"));
    EXPECT_EQ(c.chart.m_nActiveSubPane, 1);
    EXPECT_EQ(c.chart.m_nPeriod, PERIOD_DAY);
    EXPECT_EQ(c.chart.m_nBarWidth, 5);
    // Five panes: the sub-chart formulas in store order, none twice.
    c.chart.SetSubPaneCount(5);
    std::vector<CString> names;
    for (int p = 1; p < 5; ++p) {
        EXPECT_TRUE(c.chart.m_panes[static_cast<std::size_t>(p)]->bVisible);
        // Pane 0 is the main pane, so sub-pane p has its series at p - 1.
        names.push_back(c.chart.m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName);
    }
    EXPECT_EQ(names[0], CString(u"MACD"));
    // Compares each pair once; two panes left without a name would fail here too.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]);
    // The count includes the main pane: 5 gave four sub-panes, and 1 leaves the main pane alone,
    // with -1 for no active sub-pane.
    c.chart.SetSubPaneCount(1);
    EXPECT_EQ(c.chart.GetPaneCount(), 1);
    EXPECT_TRUE(c.chart.m_panes[0]->bVisible);
    EXPECT_EQ(c.chart.m_nActiveSubPane, -1);
}
