#include "marketdata/DetailData.h"

#include <gtest/gtest.h>

#include <vector>

#include "StoreTestSupport.h"
#include "support/LogCapture.h"

namespace {

constexpr int kCode = 3223601;
constexpr DWORD kT = 1705363200u;

wire::TickPageEntry Tick(std::uint32_t index, DWORD t, float price, float volume = 1.0f) {
    wire::TickPageEntry e;
    e.nIndex = index;
    e.nTime = t;
    e.fPrice = price;
    e.fVolume = volume;
    e.nValue = 3;
    return e;
}

FeedPage<wire::TickPage, wire::TickPageEntry> Page(const std::vector<wire::TickPageEntry>& entries) {
    wire::TickPage head;
    head.nCodeId = kCode;
    head.nCount = static_cast<std::uint32_t>(entries.size());
    return FeedPage<wire::TickPage, wire::TickPageEntry>(head, entries);
}

class DetailDataTest : public StoreTestBase {
protected:
    void SetUp() override {
        StoreTestBase::SetUp();
        AddSymbol(kCode, u"XAUUSD", u"现货黄金", 1, 2);
    }
    CDetailData& Store() { return CData::GetInstance()->m_detail; }
    void File(const std::vector<wire::TickPageEntry>& entries) {
        const auto page = Page(entries);
        ASSERT_TRUE(Store().SaveTickPage(kCode, page.get()));
    }
};

} // namespace

TEST_F(DetailDataTest, ARenumberedTickDayIsOutOfTime) {
    File({Tick(1, kT, 10.0f), Tick(2, kT + 5, 10.5f), Tick(3, kT + 9, 11.0f)});
    const struct {
        const char* what;
        std::vector<wire::TickPageEntry> entries;
        bool outOfTime;
    } cases[] = {
        {"higher index, earlier time", {Tick(7, kT - 100, 9.0f)}, true},
        {"higher index, later time", {Tick(7, kT + 100, 9.0f)}, false},
        {"same index, earlier time", {Tick(3, kT - 100, 9.0f)}, false},
        {"empty entries only", {Tick(9, 0, 9.0f)}, false},
        {"newest by index decides", {Tick(8, kT + 100, 9.0f), Tick(9, kT - 100, 9.0f)}, true},
    };
    for (const auto& c : cases) {
        const auto page = Page(c.entries);
        EXPECT_EQ(Store().IsPageOutOfTime(kCode, page.get()), c.outOfTime) << c.what;
    }
    EXPECT_FALSE(Store().IsPageOutOfTime(kCode + 1, Page({Tick(7, kT - 100, 9.0f)}).get()));
    Store().DropCode(kCode);
    EXPECT_TRUE(Store().GetStoredTicks(kCode).empty());
}

TEST_F(DetailDataTest, ProvisionalTicksFollowFeedTicksWithTheQuotesVolume) {
    NotifyWnd wnd;
    ASSERT_TRUE(wnd.Make());
    Store().AddWnd(wnd.m_hWnd);
    wire::FeedQuote q = MakeQuote(kCode, kT + 20, 12.0f, 4.0f, 1);
    q.kind.bytes[76 - 64] = 'C';
    q.kind.bytes[77 - 64] = 0x41;
    Store().AddTickFromQuote(kCode, &q); // no feed tick yet: nothing
    EXPECT_TRUE(Store().GetStoredTicks(kCode).empty());
    File({Tick(1, kT, 10.0f), Tick(2, kT + 5, 10.5f)});
    Store().AddTickFromQuote(kCode, &q);
    auto ticks = Store().GetStoredTicks(kCode);
    ASSERT_EQ(ticks.count(3), 1u);
    EXPECT_FLOAT_EQ(ticks[3].fVolume, 4.0f); // the quote's current volume, not its status bytes
    EXPECT_EQ(ticks[3].nValue, static_cast<std::uint32_t>('C'));
    EXPECT_EQ(ticks[3].nFlag, 1u);
    EXPECT_EQ(wnd.Take(), (Notices{{10, kCode}, {11, kCode}}));
    // The page bringing index 3 replaces the provisional tick; one above the page's last entry goes.
    Store().AddTickFromQuote(kCode, &q); // index 4, provisional
    File({Tick(3, kT + 20, 12.0f, 2.0f)});
    ticks = Store().GetStoredTicks(kCode);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[3].nFlag, 0u);
    EXPECT_FLOAT_EQ(ticks[3].fVolume, 2.0f);
}

TEST_F(DetailDataTest, ReadingWindowsWithAndWithoutAVolumeFilter) {
    std::vector<wire::TickPageEntry> entries;
    for (std::uint32_t i = 1; i <= 30; ++i)
        entries.push_back(Tick(i, kT + i, 10.0f + static_cast<float>(i), i % 3 == 0 ? 50.0f : 1.0f));
    File(entries);
    TickWindow w;
    {
        LogCapture log;
        EXPECT_FALSE(Store().GetOneDetail(kCode, -1, 0, &w, nullptr, false, 0, 0)); // refused
        EXPECT_FALSE(Store().GetOneDetail(kCode, -1, 5, &w, nullptr, false, 0, 0));
    }
    // Backward from the newest, ten ticks of volume 50 or more: the others are passed over uncounted.
    ASSERT_TRUE(Store().GetOneDetail(kCode, -1, -10, &w, nullptr, false, 10.0f, 0));
    EXPECT_EQ(w.nVisible, 10);
    const TickWindowRow& last = w.rows[static_cast<std::size_t>(w.nFirstVisible + w.nVisible - 1)];
    EXPECT_EQ(last.nIndex, 30u);
    EXPECT_EQ(w.rows[static_cast<std::size_t>(w.nFirstVisible)].nIndex, 3u);
    for (int i = w.nFirstFilled; i < w.nFirstFilled + w.nFilled; ++i)
        EXPECT_FLOAT_EQ(w.rows[static_cast<std::size_t>(i)].tick.fVolume, 50.0f);
    EXPECT_EQ(w.nNewestIndex, 30u);
    // Forward from index 10: five visible from row 50, the earlier ones before them.
    ASSERT_TRUE(Store().GetOneDetail(kCode, 10, 5, &w, nullptr, false, 0, 0));
    EXPECT_EQ(w.nFirstVisible, 50);
    EXPECT_EQ(w.nVisible, 5);
    EXPECT_EQ(w.rows[50].nIndex, 10u);
    EXPECT_EQ(w.rows[54].nIndex, 14u);
    EXPECT_EQ(w.nFirstFilled, 41);
    EXPECT_EQ(w.rows[49].nIndex, 9u);
    // A buffer never grows past what the store can fill, and a missing index is refused.
    EXPECT_LE(w.rows.size(), 30u + 50u);
    EXPECT_FALSE(Store().GetOneDetail(kCode, 99, 5, &w, nullptr, false, 0, 0));
}

TEST_F(DetailDataTest, PagesFileInAnyOrderBetweenProvisionalTicksAndReplaceTheTickOfTheirIndex) {
    File({Tick(20, kT + 20, 20.0f), Tick(21, kT + 21, 21.0f), Tick(22, kT + 22, 22.0f)});
    wire::FeedQuote q = MakeQuote(kCode, kT + 30, 30.0f, 1.0f, 1);
    for (int i = 0; i < 3; ++i)
        Store().AddTickFromQuote(kCode, &q); // provisional 23, 24, 25
    // An older page, unordered, one index twice (the later entry counts) and one already stored.
    File({Tick(12, kT + 12, 12.0f), Tick(10, kT + 10, 10.0f), Tick(11, kT + 11, 1.0f), Tick(11, kT + 11, 11.0f),
          Tick(21, kT + 21, 21.5f)});
    // A page after a gap leaves the provisional ticks below it; one brings the index of a provisional tick.
    File({Tick(40, kT + 40, 40.0f)});
    File({Tick(24, kT + 24, 24.0f)});
    const auto ticks = Store().GetStoredTicks(kCode);
    const std::vector<std::pair<std::uint32_t, float>> expected = {{10, 10.0f}, {11, 11.0f}, {12, 12.0f}, {20, 20.0f},
                                                                   {21, 21.5f}, {22, 22.0f}, {23, 30.0f}, {24, 24.0f},
                                                                   {25, 30.0f}, {40, 40.0f}};
    ASSERT_EQ(ticks.size(), expected.size());
    auto it = ticks.begin();
    for (const auto& [index, price] : expected) {
        EXPECT_EQ(it->first, index);
        EXPECT_FLOAT_EQ(it->second.fPrice, price) << index;
        EXPECT_EQ(it->second.nFlag, index == 23 || index == 25 ? 1u : 0u) << index;
        ++it;
    }
    // Readers walk the same order: backward from the newest and forward from a provisional tick.
    TickWindow w;
    ASSERT_TRUE(Store().GetOneDetail(kCode, -1, -20, &w, nullptr, false, 0, 0));
    ASSERT_EQ(w.nVisible, 10);
    for (int i = 0; i < w.nVisible; ++i)
        EXPECT_EQ(w.rows[static_cast<std::size_t>(w.nFirstVisible + i)].nIndex,
                  expected[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(w.nNewestIndex, 40u);
    ASSERT_TRUE(Store().GetOneDetail(kCode, 23, 3, &w, nullptr, false, 0, 0));
    EXPECT_EQ(w.rows[static_cast<std::size_t>(w.nFirstVisible)].nIndex, 23u);
    EXPECT_EQ(w.rows[static_cast<std::size_t>(w.nFirstVisible + 2)].nIndex, 25u);
    EXPECT_EQ(w.rows[static_cast<std::size_t>(w.nFirstVisible - 1)].nIndex, 22u);
    // A quote after the newest feed tick follows it.
    Store().AddTickFromQuote(kCode, &q);
    EXPECT_EQ(Store().GetStoredTicks(kCode).rbegin()->first, 41u);
}
