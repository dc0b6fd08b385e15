#include "marketdata/Data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "FeedFixture.h"
#include "marketdata/MarketTime.h"

namespace {

using HubTest = FeedFixture;

// A bourse block as the feed hands it: the 16-bit count, then the packed 24-byte entries.
std::vector<std::uint8_t> BourseBlock(const std::vector<std::pair<int, std::uint8_t>>& entries) {
    std::vector<std::uint8_t> bytes(2 + 24 * entries.size());
    const auto count = static_cast<std::uint16_t>(entries.size());
    std::memcpy(bytes.data(), &count, 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* e = bytes.data() + 2 + 24 * i;
        std::memset(e, entries[i].second, 20);
        std::memcpy(e + 20, &entries[i].first, 4);
    }
    return bytes;
}

} // namespace

TEST_F(HubTest, InitMakesTheEightListsAndClearKeepsListsAndCounters) {
    CData* hub = CData::GetInstance();
    EXPECT_TRUE(hub->Init());
    EXPECT_EQ(hub->GetMarketListKeys(),
              (std::vector<int>{255, 0x080301, 0x080302, 0x080303, 0x080304, 0x080305, 0x080306, 0x080307}));
    EXPECT_TRUE(hub->GetMarketList(0x080302).empty());
    EXPECT_TRUE(hub->GetMarketList(0x123456).empty()); // unknown: an empty copy
    EXPECT_EQ(hub->GetMarketListKeys().size(), 8u);    // and not created by the lookup

    hub->SetMarketListPositions(0x080302, {{101, 0}, {102, 1}});
    EXPECT_FALSE(hub->FillMarketListIfEmpty(0x080302, {{103, 0}})); // the first positions stay
    EXPECT_TRUE(hub->FillMarketListIfEmpty(0x080303, {{104, 5}}));
    const std::vector<std::uint8_t> block = BourseBlock({{7, 0xAA}, {9, 0xBB}, {7, 0xCC}});
    hub->SaveBourseInfo(*reinterpret_cast<const wire::BourseInfoBlock*>(block.data()));
    EXPECT_EQ(hub->GetBourseCount(), 2);
    wire::BourseEntry bourse;
    ASSERT_TRUE(hub->GetBourseInfo(7, bourse));
    EXPECT_EQ(bourse.data[19], 0xCC);
    hub->SetNetFlow(10, 3);
    hub->SetPackageCount(42);
    hub->SetSnapshotCount(5);
    hub->m_tDstStart = 100;

    hub->Clear();
    EXPECT_EQ(hub->GetMarketList(0x080302), (std::map<int, int>{{101, 0}, {102, 1}}));
    EXPECT_EQ(hub->GetMarketList(0x080303), (std::map<int, int>{{104, 5}}));
    EXPECT_EQ(hub->GetBourseCount(), 0);
    EXPECT_EQ(hub->GetNetFlowTotal(), 10);
    EXPECT_EQ(hub->GetNetFlowCurrent(), 3);
    EXPECT_EQ(hub->GetPackageCount(), 42);
    EXPECT_EQ(hub->GetSnapshotCount(), 5);
    EXPECT_EQ(hub->m_tDstStart, 0);
}

TEST_F(HubTest, CountersNotifyTheHubsWindows) {
    CodeWnd wnd;
    ASSERT_TRUE(wnd.Make());
    CData* hub = CData::GetInstance();
    hub->AddWnd(wnd.m_hWnd);
    hub->SetNetFlow(1, 2);
    hub->SetPackageCount(3);
    hub->SetSnapshotCount(4); // silent
    hub->NotifyQuoteReset();  // goes to the quote store's windows, not the hub's
    EXPECT_EQ(wnd.Received(2), (Codes{{19, 0}, {20, 0}}));
}

// The feed files list positions and bourse records on its thread while the interface thread reads copies: the
// readers never see a map being changed under them (a sanitizer run shows any unguarded access).
TEST_F(HubTest, FeedThreadWritesWhileTheInterfaceThreadReadsCopies) {
    CData* hub = CData::GetInstance();
    hub->Init();
    constexpr int kCodes = 2000;
    std::atomic<bool> done{false};
    std::thread feed([&] {
        for (int code = 1; code <= kCodes; ++code) {
            hub->SetMarketListPositions(0x080301, {{code, code - 1}});
            const std::vector<std::uint8_t> block = BourseBlock({{code, static_cast<std::uint8_t>(code)}});
            hub->SaveBourseInfo(*reinterpret_cast<const wire::BourseInfoBlock*>(block.data()));
        }
        done = true;
    });
    std::size_t lastSize = 0;
    while (!done) {
        const std::map<int, int> list = hub->GetMarketList(0x080301);
        EXPECT_GE(list.size(), lastSize); // a copy is a whole map of its moment
        lastSize = list.size();
        wire::BourseEntry entry;
        if (hub->GetBourseInfo(1, entry)) {
            EXPECT_EQ(entry.data[0], 1);
        }
    }
    feed.join();
    EXPECT_EQ(hub->GetMarketList(0x080301).size(), static_cast<std::size_t>(kCodes));
    EXPECT_EQ(hub->GetBourseCount(), kCodes);
}

TEST_F(HubTest, ServerTimeFieldsAddTheCalendarOffset) {
    struct Row {
        std::int64_t t;
        int offset;
        int minute, hour, weekday, month, year;
    };
    const Row rows[] = {
        {0, 0, -1, -1, -1, -1, -1},             // no time
        {1700000000, 0, 13, 22, 2, 11, 2023},   // 2023-11-14 22:13:20 UTC, a Tuesday
        {1700000000, 7200, 13, 0, 3, 11, 2023}, // two hours on: past midnight, Wednesday
        {1704067199, 0, 59, 23, 0, 12, 2023},   // the last second of 2023, a Sunday
        {1704067199, 1, 0, 0, 1, 1, 2024},      // one second on: a new year
        {4102444800LL, 0, 0, 0, 5, 1, 2100},    // past 32-bit times: 2100-01-01, a Friday
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        SetCalendarOffset(row.offset);
        EXPECT_EQ(CData::GetServerMinute(row.t), row.minute);
        EXPECT_EQ(CData::GetServerHour(row.t), row.hour);
        EXPECT_EQ(CData::GetServerWeekday(row.t), row.weekday);
        EXPECT_EQ(CData::GetServerMonth(row.t), row.month);
        EXPECT_EQ(CData::GetServerYear(row.t), row.year);
    }
    SetCalendarOffset(0);
}
