#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "WndTestSupport.h"
#include "platform/Messages.h"
#include "platform/SystemTime.h"
#include "platform/Wnd.h"

namespace {

// A payload that counts how often it was freed.
struct Tracked {
    static inline int freed = 0;
    int value;
    explicit Tracked(int v) : value(v) {}
    ~Tracked() { ++freed; }
};

class PayloadWnd : public RecordingWnd {
public:
    int seenValue = -1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 50) {
            seenValue = reinterpret_cast<Tracked*>(lParam)->value;
            freedWhileHandling = Tracked::freed;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }
    int freedWhileHandling = -1;
};

TEST(Messages, PostedMessagesArriveInOrderFromEveryThread) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup(CRect(0, 0, 50, 50)));
    std::thread worker([h = w.m_hWnd] {
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE(PostMessage(h, WM_USER + 2, static_cast<WPARAM>(i), 0));
    });
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(w.PostMessage(WM_USER + 1, static_cast<WPARAM>(i), 0));
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return w.received.size() == 4000; }));
    WPARAM nextMain = 0, nextWorker = 0;
    for (const RecordedMessage& m : w.received) {
        if (m.message == WM_USER + 1)
            EXPECT_EQ(m.wParam, nextMain++);
        else
            EXPECT_EQ(m.wParam, nextWorker++);
    }
    EXPECT_EQ(nextMain, 2000u);
    EXPECT_EQ(nextWorker, 2000u);
}

TEST(Messages, DeadHandleTakesNothingAndIsNeverReused) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup(CRect(0, 0, 50, 50)));
    HWND old = w.m_hWnd;
    ASSERT_TRUE(w.DestroyWindow());
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(PostMessage(old, WM_USER + 1, 0, 0));
    EXPECT_EQ(SendMessage(old, WM_USER + 1, 5, 0), 0);
    EXPECT_EQ(CWnd::FromHandle(old), nullptr);

    RecordingWnd again;
    ASSERT_TRUE(again.CreatePopup(CRect(0, 0, 50, 50)));
    EXPECT_NE(again.m_hWnd, old);
    EXPECT_FALSE(PostMessage(old, WM_USER + 1, 0, 0));
    PumpFor(20);
    EXPECT_TRUE(again.received.empty());
    // Messages still queued for a window destroyed before they are handled are dropped.
    ASSERT_TRUE(again.PostMessage(WM_USER + 3, 0, 0));
    HWND h = again.m_hWnd;
    again.DestroyWindow();
    PumpFor(20);
    EXPECT_TRUE(again.received.empty());
    EXPECT_FALSE(IsWindow(h));
}

TEST(Messages, PayloadIsFreedExactlyOnceWhetherHandledOrDropped) {
    PayloadWnd w;
    ASSERT_TRUE(w.CreatePopup(CRect(0, 0, 50, 50)));

    // Handled: the handler sees it alive, the layer frees it afterwards.
    Tracked::freed = 0;
    ASSERT_TRUE(PostMessageWithPayload(w.m_hWnd, WM_USER + 50, 0, std::make_unique<Tracked>(42)));
    ASSERT_TRUE(PumpUntil([&] { return w.seenValue == 42; }));
    EXPECT_EQ(w.freedWhileHandling, 0);
    EXPECT_EQ(Tracked::freed, 1);

    // Dead handle: refused, freed at once.
    Tracked::freed = 0;
    EXPECT_FALSE(PostMessageWithPayload(reinterpret_cast<HWND>(0x7777), WM_USER + 50, 0, std::make_unique<Tracked>(1)));
    EXPECT_EQ(Tracked::freed, 1);

    // Taken out by PeekMessage and dispatched: freed after the handler.
    Tracked::freed = 0;
    w.seenValue = -1;
    ASSERT_TRUE(PostMessageWithPayload(w.m_hWnd, WM_USER + 50, 0, std::make_unique<Tracked>(7)));
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, w.m_hWnd, WM_USER + 50, WM_USER + 50, PM_REMOVE));
    EXPECT_EQ(Tracked::freed, 0);
    DispatchMessage(&msg);
    EXPECT_EQ(w.seenValue, 7);
    EXPECT_EQ(Tracked::freed, 1);
    PumpFor(20);
    EXPECT_EQ(Tracked::freed, 1);

    // Taken out by PeekMessage and never dispatched: dropped, freed by the loop's next turn.
    Tracked::freed = 0;
    ASSERT_TRUE(PostMessageWithPayload(w.m_hWnd, WM_USER + 50, 0, std::make_unique<Tracked>(8)));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 50, WM_USER + 50, PM_REMOVE));
    ASSERT_TRUE(PumpUntil([] { return Tracked::freed == 1; }));
    PumpFor(20);
    EXPECT_EQ(Tracked::freed, 1);

    // Window destroyed while the message waits: dropped and freed.
    Tracked::freed = 0;
    w.seenValue = -1;
    ASSERT_TRUE(PostMessageWithPayload(w.m_hWnd, WM_USER + 50, 0, std::make_unique<Tracked>(9)));
    w.DestroyWindow();
    ASSERT_TRUE(PumpUntil([] { return Tracked::freed == 1; }));
    PumpFor(20);
    EXPECT_EQ(Tracked::freed, 1);
    EXPECT_EQ(w.seenValue, -1);
}

TEST(Messages, PeekMessageRemovesARangeAndLeavesTheRest) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup(CRect(0, 0, 50, 50)));
    for (UINT m : {WM_USER + 5, WM_USER + 20, WM_USER + 6, WM_USER + 7})
        ASSERT_TRUE(w.PostMessage(m, 0, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, w.m_hWnd, WM_USER + 5, WM_USER + 7, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5);
    int removed = 0;
    while (PeekMessage(&msg, w.m_hWnd, WM_USER + 5, WM_USER + 7, PM_REMOVE))
        ++removed;
    EXPECT_EQ(removed, 3);
    ASSERT_TRUE(PumpUntil([&] { return !w.received.empty(); }));
    PumpFor(20);
    ASSERT_EQ(w.received.size(), 1u);
    EXPECT_EQ(w.received[0].message, WM_USER + 20);
}

TEST(Messages, SendMessageFromWorkerRunsOnTheInterfaceThread) {
    class ThreadWnd : public CWnd {
    public:
        std::atomic<bool> onInterfaceThread{false};
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_USER + 9) {
                onInterfaceThread = AfxIsInterfaceThread() != FALSE;
                return static_cast<LRESULT>(wParam * 2);
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    std::atomic<LRESULT> result{-1};
    std::atomic<LRESULT> deadResult{-1};
    std::thread worker([&, h = w.m_hWnd] {
        result = SendMessage(h, WM_USER + 9, 21, 0);
        deadResult = SendMessage(reinterpret_cast<HWND>(0x1234), WM_USER + 9, 1, 0);
    });
    ASSERT_TRUE(PumpUntil([&] { return deadResult != -1; }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(deadResult, 0);
    EXPECT_TRUE(w.onInterfaceThread);
    // On the interface thread it is a direct call.
    EXPECT_EQ(w.SendMessage(WM_USER + 9, 5, 0), 10);
}

TEST(Messages, TimersPerWindowAndId) {
    class TimerWnd : public CWnd {
    public:
        int ticks[4] = {0, 0, 0, 0};
        void OnTimer(UINT_PTR id) override {
            if (id < 4)
                ++ticks[id];
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(w.SetTimer(1, 15), 1u);
    EXPECT_EQ(w.SetTimer(2, 60), 2u);
    ASSERT_TRUE(PumpUntil([&] { return w.ticks[2] >= 2; }));
    EXPECT_GT(w.ticks[1], w.ticks[2]);

    // The same id restarts with the new period; a long one means no tick for now.
    EXPECT_EQ(w.SetTimer(1, 100000), 1u);
    int before = w.ticks[1];
    PumpFor(120);
    EXPECT_EQ(w.ticks[1], before);

    EXPECT_FALSE(w.KillTimer(3)); // unknown: harmless
    EXPECT_TRUE(w.KillTimer(2));
    int stopped = w.ticks[2];
    PumpFor(150);
    EXPECT_EQ(w.ticks[2], stopped);

    // Handle-level timers with a callback.
    static int callbackTicks = 0;
    callbackTicks = 0;
    ASSERT_TRUE(SetTimer(w.m_hWnd, 3, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++callbackTicks; }));
    ASSERT_TRUE(PumpUntil([] { return callbackTicks >= 2; }));
    EXPECT_EQ(w.ticks[3], 0);
    EXPECT_TRUE(KillTimer(w.m_hWnd, 3));
    // Timers die with their window.
    w.DestroyWindow();
    EXPECT_FALSE(KillTimer(w.m_hWnd, 1));
}

} // namespace

namespace {

// Timers of the test clock fire only when the test moves the clock on, in the order of their due times, with the
// tick count each one would see, and what a handler posts is handled before the next one fires.
TEST(TestClockTest, TimersFireInDueOrderOnlyWhenTheClockMoves) {
    struct Recorder : CWnd {
        std::vector<std::pair<UINT_PTR, DWORD>> fired; // id, tick count seen
        DWORD start = 0;
        int posted = 0;
        void OnTimer(UINT_PTR id) override {
            fired.push_back({id, GetTickCount() - start});
            if (id == 3) {
                KillTimer(3); // a one-shot
                PostMessage(WM_USER + 5, 0, 0);
            }
        }
        LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
            if (m == WM_USER + 5) {
                ++posted;
                fired.push_back({99, GetTickCount() - start});
                return 0;
            }
            return CWnd::WindowProc(m, wp, lp);
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    UseTestClock(TRUE);
    w.start = GetTickCount();
    w.SetTimer(1, 1000);
    w.SetTimer(2, 1500);
    w.SetTimer(3, 2500);
    UINT elapse = 0;
    EXPECT_TRUE(IsTimerRunning(w.m_hWnd, 2, &elapse));
    EXPECT_EQ(elapse, 1500u);
    EXPECT_FALSE(IsTimerRunning(w.m_hWnd, 7));

    PumpFor(50); // real time passes: nothing fires, the tick count stands
    EXPECT_TRUE(w.fired.empty());
    EXPECT_EQ(GetTickCount() - w.start, 0u);

    AdvanceTestClock(999);
    EXPECT_TRUE(w.fired.empty());
    AdvanceTestClock(2001); // to 3000
    const std::vector<std::pair<UINT_PTR, DWORD>> expected = {{1, 1000}, {2, 1500}, {1, 2000}, {3, 2500},
                                                              {99, 2500}, {1, 3000}, {2, 3000}};
    EXPECT_EQ(w.fired, expected);
    EXPECT_EQ(GetTickCount() - w.start, 3000u);
    EXPECT_FALSE(IsTimerRunning(w.m_hWnd, 3));

    // Restarting an id starts its period again from now.
    w.fired.clear();
    w.SetTimer(1, 400);
    AdvanceTestClock(399);
    EXPECT_TRUE(w.fired.empty());
    AdvanceTestClock(1);
    ASSERT_EQ(w.fired.size(), 1u);
    EXPECT_EQ(w.fired[0].first, 1u);
    UseTestClock(FALSE);
    w.DestroyWindow();
}

} // namespace
