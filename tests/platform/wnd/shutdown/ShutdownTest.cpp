#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"

// Shut-down cannot be undone in a process, so it has a test program of its own.
TEST(Shutdown, WaitingSendersGiveUpCleanly) {
    class Slow : public CWnd {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            return message == WM_USER + 1 ? 5 : CWnd::WindowProc(message, wParam, lParam);
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    std::atomic<int> state{0};
    std::atomic<LRESULT> result{-1};
    // The interface thread never pumps here, so the sender waits until the shut-down releases it.
    std::thread worker([&, h = w.m_hWnd] {
        state = 1;
        result = SendMessage(h, WM_USER + 1, 0, 0);
        state = 2;
    });
    while (state == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(state, 1);
    PlatformBeginShutdown();
    worker.join();
    EXPECT_EQ(result, 0);

    // Later senders do not wait at all; posting still works, and the interface thread still sends directly.
    std::thread late([&, h = w.m_hWnd] { result = SendMessage(h, WM_USER + 1, 0, 0); });
    late.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(w.SendMessage(WM_USER + 1), 5);
}
