#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "WndTestSupport.h"
#include "platform/String.h"
#include "platform/Wnd.h"
#include "platform/wnd/SingleInstance.h"

namespace {

constexpr UINT kActivate = WM_USER + 444;

class MainWnd : public CWnd {
public:
    std::vector<WPARAM> activations;
    std::vector<std::pair<ULONG_PTR, std::string>> copies;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kActivate) {
            activations.push_back(wParam);
            return 0;
        }
        if (message == WM_COPYDATA) {
            auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            copies.emplace_back(cds->dwData, std::string(static_cast<const char*>(cds->lpData), cds->cbData));
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The second instance is a forked copy of this process: it fails the claim, finds the first instance's main
// window through the socket, asks it to activate and sends it commands. Its exit code counts what went wrong.
int RunSecondInstance(const CString& cls) {
    int faults = 0;
    if (AfxClaimSingleInstance(cls.GetString()))
        faults += 1;
    HWND remote = FindWindow(cls.GetString(), nullptr);
    if (!remote || IsWindow(remote))
        return faults + 2;
    if (!PostMessage(remote, kActivate, 100, 0))
        faults += 4;
    if (PostMessage(remote, kActivate, 101, 0)) // not a registered command
        faults += 8;
    const char text[] = "hello";
    COPYDATASTRUCT cds{5, 5, const_cast<char*>(text)};
    if (SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) != 1)
        faults += 16;
    COPYDATASTRUCT refused{9, 0, nullptr};
    if (SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&refused)) != 0)
        faults += 32;
    if (FindWindow(u"NoSuchClassAnywhere", nullptr))
        faults += 64;
    return faults;
}

TEST(SingleInstance, SecondStartAsksTheFirstOverTheSocket) {
    // A fixed name: the lock and socket files are reused by later runs instead of piling up.
    const CString cls(u"TesseraSingleInstanceTest");
    ASSERT_TRUE(AfxClaimSingleInstance(cls.GetString()));
    AfxAllowRemoteMessage(kActivate, 100);
    AfxAllowRemoteCopyData(5);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(RunSecondInstance(cls));

    MainWnd main;
    ASSERT_TRUE(main.CreateEx(0, cls.GetString(), u"Tessera", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    int status = 0;
    bool reaped = false;
    ASSERT_TRUE(PumpUntil([&] { return reaped || (reaped = waitpid(child, &status, WNOHANG) == child); }, 15000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(PumpUntil([&] { return !main.activations.empty(); }));
    EXPECT_EQ(main.activations, std::vector<WPARAM>{100});
    ASSERT_EQ(main.copies.size(), 1u);
    EXPECT_EQ(main.copies[0].first, 5u);
    EXPECT_EQ(main.copies[0].second, "hello");
}

} // namespace
