#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/DataBase.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "support/Pump.h"

namespace {

class DataWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> codes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DATA_NOTIFY) {
            codes.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool Make() { return CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
};

struct Record {
    static inline std::atomic<int> live{0};
    int codeId;
    explicit Record(int id) : codeId(id) { ++live; }
    Record(const Record& o) : codeId(o.codeId) { ++live; }
    ~Record() { --live; }
};

TEST(DataBase, NotifiesRegisteredWindowsInOrder) {
    CDataBase store;
    EXPECT_TRUE(store.Init());
    EXPECT_TRUE(store.NotifyWnds(5, 1)); // nobody registered: nothing posted, still fine
    DataWnd a, b;
    ASSERT_TRUE(a.Make());
    ASSERT_TRUE(b.Make());
    store.AddWnd(a.m_hWnd);
    store.AddWnd(b.m_hWnd);
    store.AddWnd(a.m_hWnd); // twice: hears each code twice
    EXPECT_TRUE(store.NotifyWnds(6, 1234));
    EXPECT_TRUE(store.NotifyRefresh());
    ASSERT_TRUE(PumpUntil([&] { return a.codes.size() == 4 && b.codes.size() == 2; }));
    using P = std::pair<WPARAM, LPARAM>;
    EXPECT_EQ(a.codes, (std::vector<P>{{6, 1234}, {6, 1234}, {29, 0}, {29, 0}}));
    EXPECT_EQ(b.codes, (std::vector<P>{{6, 1234}, {29, 0}}));
    store.Clear();
}

TEST(DataBase, DestroyedWindowsAreSkippedAndLeakNoPayload) {
    CDataBase store;
    DataWnd live, gone;
    ASSERT_TRUE(live.Make());
    ASSERT_TRUE(gone.Make());
    store.AddWnd(gone.m_hWnd);
    store.AddWnd(live.m_hWnd);
    EXPECT_EQ(store.GetWndCount(), 2);
    gone.DestroyWindow();
    EXPECT_EQ(store.GetWndCount(), 1);
    EXPECT_EQ(store.GetWndList(), std::vector<HWND>{live.m_hWnd});
    EXPECT_TRUE(store.NotifyWnds(7, 3));

    // A record goes to each window as its own copy; a window destroyed before handling frees its copy too.
    DataWnd late;
    ASSERT_TRUE(late.Make());
    store.AddWnd(late.m_hWnd);
    EXPECT_TRUE(store.NotifyWndsWithRecord(34, Record(99)));
    EXPECT_EQ(Record::live, 2);
    late.DestroyWindow();
    ASSERT_TRUE(PumpUntil([&] { return Record::live == 0; }));
    PumpFor(20);
    EXPECT_EQ(Record::live, 0);
    ASSERT_EQ(live.codes.size(), 2u);
    EXPECT_EQ(live.codes[1].first, 34u);
    EXPECT_TRUE(gone.codes.empty());
}

TEST(DataBase, LibraryThreadsNotifyWhileWindowsComeAndGo) {
    CDataBase store;
    std::vector<std::unique_ptr<DataWnd>> windows;
    std::atomic<bool> stop{false};
    std::atomic<int> posts{0};
    std::thread feed([&] {
        while (!stop) {
            store.NotifyWnds(11, 1);
            ++posts;
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto w = std::make_unique<DataWnd>();
        ASSERT_TRUE(w->Make());
        store.AddWnd(w->m_hWnd);
        windows.push_back(std::move(w));
        if (round % 3 == 0)
            windows[static_cast<std::size_t>(round / 2)]->DestroyWindow();
        AfxPumpMessages(0);
    }
    // The feed posts a while longer after the last window came, however busy the machine: every window still
    // there is then registered for posts that were made.
    const int postsAtLastWindow = posts.load();
    while (posts < postsAtLastWindow + 100)
        AfxPumpMessages(1);
    stop = true;
    feed.join();
    // The posts queue up behind each other on the one thread: a busy machine needs longer than a fixed while to
    // hand them all out, so the queue is pumped until every window still there heard them.
    const auto allHeard = [&] {
        for (auto& w : windows)
            if (w->m_hWnd && w->codes.empty())
                return false;
        return true;
    };
    PumpUntil(allHeard, 30000);
    int alive = 0;
    for (auto& w : windows) {
        if (!w->m_hWnd)
            continue;
        ++alive;
        ASSERT_FALSE(w->codes.empty()) << "a registered window heard nothing";
        EXPECT_EQ(w->codes.back(), (std::pair<WPARAM, LPARAM>(11, 1)));
    }
    EXPECT_GT(alive, 0);
    EXPECT_EQ(store.GetWndCount(), alive);
}

} // namespace
