#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Wnd.h"
#include "ui/skin/SeparateBar.h"

namespace {

// A leaf that saves its tag and a 4-byte index, and counts what the tree asks of it.
class TestLeaf : public ITreeNode {
public:
    explicit TestLeaf(int nFixedWidth = 0, int nFixedHeight = 0, int nActivates = 1) : m_nActivates(nActivates) {
        m_nFixedWidth = nFixedWidth;
        m_nFixedHeight = nFixedHeight;
    }
    int IsLeaf() override { return 1; }
    void RecalcLayout() override { ++layouts; }
    int Show(int nCmdShow) override {
        lastShow = nCmdShow;
        return 0;
    }
    int GetSaveSize() override { return 5; }
    int Save(BYTE* pBuffer, int& nIndex) override {
        pBuffer[0] = 1;
        savedIndex = nIndex++;
        std::memcpy(pBuffer + 1, &savedIndex, 4);
        return 5;
    }
    int ActivateFirst() override { return m_nActivates; }

    int m_nActivates;
    int layouts = 0;
    int lastShow = -1;
    int savedIndex = -1;
};

struct R {
    int l, t, r, b;
};
void ExpectRect(const RECT& rc, R want) {
    EXPECT_EQ(rc.left, want.l);
    EXPECT_EQ(rc.top, want.t);
    EXPECT_EQ(rc.right, want.r);
    EXPECT_EQ(rc.bottom, want.b);
}

struct LayoutCase {
    const char* name;
    RECT area;
    int direction;
    int fixed1; // width for even directions, height for odd
    int fixed2;
    R first, bar, second;
};

} // namespace

// Every direction, by ratio and with either child fixed, at the origin and in an area that starts elsewhere:
// the fixed sizes count from the area's own left and top.
TEST(SeparateBarTest, LayoutByDirectionRatioAndFixedSize) {
    const LayoutCase cases[] = {
        {"dir2 ratio", {0, 0, 1000, 50}, 2, 0, 0, {0, 0, 300, 50}, {300, 0, 302, 50}, {302, 0, 1000, 50}},
        {"dir0 ratio", {0, 0, 1000, 50}, 0, 0, 0, {699, 0, 1000, 50}, {697, 0, 699, 50}, {0, 0, 697, 50}},
        {"dir2 first fixed", {0, 0, 1000, 50}, 2, 400, 0, {0, 0, 400, 50}, {400, 0, 402, 50}, {402, 0, 1000, 50}},
        {"dir2 first fixed nested",
         {500, 0, 1500, 50},
         2,
         400,
         0,
         {500, 0, 900, 50},
         {900, 0, 902, 50},
         {902, 0, 1500, 50}},
        {"dir2 second fixed nested",
         {500, 0, 1500, 50},
         2,
         0,
         300,
         {500, 0, 1198, 50},
         {1198, 0, 1200, 50},
         {1200, 0, 1500, 50}},
        {"dir0 first fixed nested",
         {500, 0, 1500, 50},
         0,
         250,
         0,
         {1250, 0, 1500, 50},
         {1248, 0, 1250, 50},
         {500, 0, 1248, 50}},
        {"dir0 second fixed nested",
         {500, 0, 1500, 50},
         0,
         0,
         300,
         {802, 0, 1500, 50},
         {800, 0, 802, 50},
         {500, 0, 800, 50}},
        {"dir1 ratio", {0, 100, 50, 600}, 1, 0, 0, {0, 100, 50, 250}, {0, 250, 50, 252}, {0, 252, 50, 600}},
        {"dir1 first fixed nested",
         {0, 200, 50, 700},
         1,
         100,
         0,
         {0, 200, 50, 300},
         {0, 300, 50, 302},
         {0, 302, 50, 700}},
        {"dir1 second fixed nested",
         {0, 200, 50, 700},
         1,
         0,
         100,
         {0, 200, 50, 598},
         {0, 598, 50, 600},
         {0, 600, 50, 700}},
        {"dir3 first fixed nested",
         {0, 200, 50, 700},
         3,
         120,
         0,
         {0, 580, 50, 700},
         {0, 578, 50, 580},
         {0, 200, 50, 578}},
        {"dir3 second fixed nested",
         {0, 200, 50, 700},
         3,
         0,
         100,
         {0, 302, 50, 700},
         {0, 300, 50, 302},
         {0, 200, 50, 300}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool even = c.direction % 2 == 0;
        auto* first = new TestLeaf(even ? c.fixed1 : 0, even ? 0 : c.fixed1);
        auto* second = new TestLeaf(even ? c.fixed2 : 0, even ? 0 : c.fixed2);
        CSeparateBar bar(c.area, c.direction, first, second, nullptr, 2, 0.3);
        ExpectRect(first->m_rect, c.first);
        ExpectRect(bar.m_rcBar, c.bar);
        ExpectRect(second->m_rect, c.second);
        EXPECT_EQ(first->m_pParent, &bar);
        EXPECT_EQ(second->m_pParent, &bar);
        EXPECT_GE(first->layouts, 1);
    }
}

// A tree of three levels laid into the view: the inner splits start wherever their parent put them.
TEST(SeparateBarTest, NestedTreeLaysOutInsideItsParents) {
    auto* list = new TestLeaf(400, 0); // the quote list keeps its fixed width
    auto* chart = new TestLeaf();
    auto* ticks = new TestLeaf(0, 0);
    ticks->m_nFixedHeight = 150;
    auto* right = new CSeparateBar(RECT{0, 0, 10, 10}, 3, ticks, chart, nullptr, 0, 0.5);
    CSeparateBar root(RECT{10, 20, 1210, 820}, 2, list, right, nullptr, 2, 0.3);
    ExpectRect(list->m_rect, {10, 20, 410, 820});
    ExpectRect(right->m_rect, {412, 20, 1210, 820});
    ExpectRect(ticks->m_rect, {412, 670, 1210, 820});
    ExpectRect(chart->m_rect, {412, 20, 1210, 670});
    EXPECT_EQ(right->m_pParent, &root);
    EXPECT_EQ(root.Find(ticks), right);
    EXPECT_EQ(root.Find(right), &root);
    EXPECT_EQ(root.Find(&root), &root);
    TestLeaf stranger;
    EXPECT_EQ(root.Find(&stranger), nullptr);
    // The bar itself, never a leaf, answers a point on it.
    EXPECT_EQ(root.HitTest(410, 100), &root);
    EXPECT_EQ(root.HitTest(411, 100), &root);
    EXPECT_EQ(root.HitTest(100, 100), list);
    EXPECT_EQ(root.HitTest(500, 700), ticks);
    EXPECT_EQ(root.HitTest(500, 100), chart);
    EXPECT_EQ(root.HitTest(5, 5), nullptr);
    // Show reaches every leaf; activation falls through to the second subtree.
    EXPECT_EQ(root.Show(5), 1);
    EXPECT_EQ(chart->lastShow, 5);
    list->m_nActivates = 0;
    ticks->m_nActivates = 0;
    chart->m_nActivates = 1;
    EXPECT_EQ(root.ActivateFirst(), 1);
    chart->m_nActivates = 0;
    EXPECT_EQ(root.ActivateFirst(), 0);
}

// The saved form: pre-order, a tag byte and the 40-byte record per split, read back byte for byte.
TEST(SeparateBarTest, SaveWritesPreOrderRecordsThatReadBack) {
    auto* a = new TestLeaf();
    auto* b = new TestLeaf();
    auto* c = new TestLeaf();
    auto* inner = new CSeparateBar(RECT{0, 0, 10, 10}, 1, b, c, nullptr, 0, 0.25);
    CSeparateBar root(RECT{-5, 7, 995, 607}, 0, a, inner, nullptr, 2, 0.375);
    ASSERT_EQ(inner->GetSaveSize(), 41 + 5 + 5);
    ASSERT_EQ(root.GetSaveSize(), 41 + 5 + 51);
    std::vector<BYTE> buffer(static_cast<std::size_t>(root.GetSaveSize()), 0xCC);
    int index = 0;
    EXPECT_EQ(root.Save(buffer.data(), index), root.GetSaveSize());
    EXPECT_EQ(index, 5);
    EXPECT_EQ(a->savedIndex, 1);
    EXPECT_EQ(b->savedIndex, 3);
    EXPECT_EQ(c->savedIndex, 4);

    EXPECT_EQ(buffer[0], 0);
    const BYTE expectRoot[40] = {0, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 7, 0, 0,    0,    0xE3, 3, 0, 0, 0x5F, 2, 0, 0,
                                 0, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0xD8, 0x3F, 1,    0, 0, 0, 2,    0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer.data() + 1, expectRoot, 40), 0);
    ASSERT_EQ(buffer[46], 0); // the inner split after the first leaf
    SplitRecord record;
    ASSERT_TRUE(record.Read(buffer.data() + 47, buffer.size() - 47));
    EXPECT_EQ(record.nIndex, 2);
    EXPECT_EQ(record.nDirection, 1);
    EXPECT_EQ(record.dRatio, 0.25);
    EXPECT_EQ(record.nFirstIndex, 3);
    EXPECT_EQ(record.nSecondIndex, 4);
    ExpectRect(record.rect, {-5, 7, 617, 607}); // the inner split's area as the root laid it out
    BYTE again[40];
    record.Write(again);
    EXPECT_EQ(std::memcmp(again, buffer.data() + 47, 40), 0);

    // Short or nonsensical records are refused and leave the record alone.
    SplitRecord untouched;
    untouched.nIndex = 99;
    EXPECT_FALSE(untouched.Read(buffer.data() + 47, 39));
    EXPECT_FALSE(untouched.Read(nullptr, 40));
    BYTE bad[40];
    std::memcpy(bad, again, 40);
    bad[20] = 4;
    EXPECT_FALSE(untouched.Read(bad, 40));
    EXPECT_EQ(untouched.nIndex, 99);
}

// A dropped bar: the ratio has a floor, a fixed width follows it, and the next layout agrees with the ratio.
TEST(SeparateBarTest, SetRatioAfterADrag) {
    {
        auto* first = new TestLeaf();
        auto* second = new TestLeaf();
        CSeparateBar bar(RECT{0, 0, 1000, 50}, 2, first, second, nullptr, 2, 0.5);
        bar.SetRatio(0.001, FALSE);
        EXPECT_EQ(bar.m_dRatio, 0.01);
        bar.SetRatio(-3.0, TRUE);
        EXPECT_EQ(bar.m_dRatio, 0.01);
    }
    {
        // Direction 0, the first child (on the right) fixed: its width becomes trunc(w * ratio - 0.5).
        auto* first = new TestLeaf(300);
        auto* second = new TestLeaf();
        CSeparateBar bar(RECT{200, 0, 1200, 50}, 0, first, second, nullptr, 2, 0.3);
        bar.SetRatio(0.4, TRUE);
        EXPECT_EQ(first->m_nFixedWidth, 399);
        bar.RecalcLayout();
        ExpectRect(first->m_rect, {801, 0, 1200, 50});
    }
    {
        // Direction 0, the second child (on the left) fixed: it keeps the rest, and the first child ends up
        // as wide as the ratio says, also when the area does not start at 0.
        auto* first = new TestLeaf();
        auto* second = new TestLeaf(600);
        CSeparateBar bar(RECT{200, 0, 1200, 50}, 0, first, second, nullptr, 2, 0.3);
        bar.SetRatio(0.3, TRUE);
        EXPECT_EQ(second->m_nFixedWidth, 1000 - 299 - 2);
        bar.RecalcLayout();
        ExpectRect(first->m_rect, {901, 0, 1200, 50});
        ExpectRect(second->m_rect, {200, 0, 899, 50});
    }
    {
        // A collapsed second child keeps its width.
        auto* first = new TestLeaf();
        auto* second = new TestLeaf(1);
        second->m_bCollapsed = 1;
        CSeparateBar bar(RECT{0, 0, 1000, 50}, 0, first, second, nullptr, 0, 0.3);
        bar.SetRatio(0.5, TRUE);
        EXPECT_EQ(second->m_nFixedWidth, 1);
    }
}

// The first child's width limits: a minimum widens it unless it is collapsed; a maximum narrows it.
TEST(SeparateBarTest, WidthLimitsOfTheFirstChild) {
    auto* first = new TestLeaf();
    auto* second = new TestLeaf();
    first->SetSizeLimits(300, 0, 0, 0);
    CSeparateBar bar(RECT{100, 0, 1100, 50}, 2, first, second, nullptr, 2, 0.1);
    ExpectRect(first->m_rect, {100, 0, 400, 50});
    ExpectRect(second->m_rect, {402, 0, 1100, 50});
    first->m_bCollapsed = 1;
    bar.RecalcLayout();
    ExpectRect(first->m_rect, {100, 0, 200, 50});
    first->m_bCollapsed = 0;
    first->SetSizeLimits(0, 0, 250, 0);
    bar.m_dRatio = 0.6;
    bar.RecalcLayout();
    ExpectRect(first->m_rect, {100, 0, 350, 50});
    EXPECT_EQ(first->m_nMaxWidth, 250);
}

namespace {

// A leaf that is also a window, as the business windows are.
class WindowLeaf : public CWnd, public TestLeaf {
public:
    explicit WindowLeaf(HWND* destroyed) : m_destroyed(destroyed) {}
    void OnDestroy() override {
        *m_destroyed = m_hWnd;
        CWnd::OnDestroy();
    }
    HWND* m_destroyed;
};

} // namespace

// Deleting a split destroys a leaf's window before deleting the leaf.
TEST(SeparateBarTest, DeletingDestroysLeafWindows) {
    HWND destroyed = nullptr;
    auto* leaf = new WindowLeaf(&destroyed);
    ASSERT_TRUE(leaf->CreateEx(0, nullptr, u"leaf", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    const HWND hLeaf = leaf->m_hWnd;
    auto* bar = new CSeparateBar(RECT{0, 0, 100, 100}, 1, leaf, new TestLeaf(), nullptr, 0, 0.5);
    delete bar;
    EXPECT_EQ(destroyed, hLeaf);
    EXPECT_FALSE(IsWindow(hLeaf));
}
