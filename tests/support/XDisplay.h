#pragma once
// Tests of what the desktop is told about the program's windows, on an X server of the test's own.
//
// A test that looks at X windows runs in two roles of one process image: started by ctest (on the off-screen
// platform) it starts Xvfb, runs itself again (the same test only) on that display with the xcb platform, and
// passes or fails with that run; in the second role (OnTestDisplay()) it makes the windows and reads their X
// windows through an xcb connection of its own.

#include <sys/types.h>

#include <gtest/gtest.h>

#include "platform/Messages.h"
#include "support/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace xdisplay {

// True in the run on the test's own X server.
bool OnTestDisplay();

// Whether xdotool, which moves and presses the X server's own pointer and types on its keyboard, is installed.
bool XdotoolInstalled();
// Runs xdotool with these words on DISPLAY ("mousemove 10 20 click 1"); false when it failed.
bool Xdotool(const std::string& words);
// xdotool's words that move the pointer to a point of the screen.
std::string MoveTo(CPoint screen);
// Clicks (one, or two as a double-click) of the X server's pointer at a point of the screen, coming from beside it
// as a person's does (a skinned button completes a click only while it shows the pointer over it); the loop runs
// between the steps. False when xdotool failed.
bool ClickWithThePointer(CPoint screen, int clicks = 1);

// An Xvfb of 1920 x 1080 on a display number it picks itself (a free one), stopped with the object.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether Xvfb is installed at all.
    static bool Available();
    // Starts the server; false (with the reason in error()) when it did not come up.
    bool Start();
    void Stop();
    std::string Name() const { return ":" + std::to_string(m_number); }
    const std::string& error() const { return m_error; }

private:
    bool StartOn(const std::string& binary, int number);

    pid_t m_pid = -1;
    int m_number = -1;
    std::string m_error;
};

// Runs the test program again for the one test (Suite.Name) on the display, with the xcb platform; its exit status
// (0: passed), -2 when it did not end within timeoutMs (it is killed then), -1 when a signal ended it.
int RunTestOnDisplay(const std::string& test, const std::string& display, int timeoutMs);

// The running test's Suite.Name.
std::string CurrentTestName();

// ctest's role: the running test again on an Xvfb of its own, started and stopped here. Its exit status (0: passed,
// see RunTestOnDisplay); error tells why it could not run.
int RunCurrentTestOnOwnDisplay(int timeoutMs, std::string& error);

// Opens a test that looks at X windows: in ctest's run, runs the test on an X server of its own and returns with its
// verdict (skipped when Xvfb is not installed); in that run, goes on.
#define ON_OWN_X_DISPLAY(timeoutMs)                                                                              \
    if (!xdisplay::OnTestDisplay()) {                                                                          \
        if (!xdisplay::VirtualDisplay::Available())                                                            \
            GTEST_SKIP() << "Xvfb is not installed: the X windows cannot be looked at";                        \
        std::string xdisplayError;                                                                             \
        EXPECT_EQ(xdisplay::RunCurrentTestOnOwnDisplay(timeoutMs, xdisplayError), 0) << xdisplayError;          \
        return;                                                                                                \
    }

// ON_OWN_X_DISPLAY for a test that drives the X server's own pointer or keyboard: skipped also when xdotool is not
// installed.
#define ON_OWN_X_DISPLAY_WITH_XDOTOOL(timeoutMs)                                                                   \
    if (!xdisplay::XdotoolInstalled())                                                                         \
        GTEST_SKIP() << "xdotool is not installed: the X server's own pointer cannot be moved";                \
    ON_OWN_X_DISPLAY(timeoutMs)

// A connection of the test's own to the X server of DISPLAY.
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool Ok() const;
    // The root window's mapped children, bottom first (the stacking order).
    std::vector<std::uint32_t> MappedStacking();
    // The window's WM_TRANSIENT_FOR, 0 when it has none.
    std::uint32_t TransientFor(std::uint32_t window);
    // The top-level X window that holds the window: the window itself or its ancestor under the root.
    std::uint32_t TopOf(std::uint32_t window);
    // How many X windows the window holds (its child windows, at any depth).
    int Descendants(std::uint32_t window);

    // The pixels the screen shows in the box (screen coordinates), as 0x00RRGGBB, read from the server: what a person
    // sees, not the program's own copy of a window. Empty when they cannot be read.
    Picture Screen(const CRect& box);
    // The whole screen, the same way.
    Picture Screen();

    // Whether this connection, another client of the X server, can grab the pointer now (the grab is let go at
    // once): false while a window of the program holds it.
    bool PointerGrabbable();

    // For shown top-level windows of the program: whether owned's X window is transient for owner's, and whether
    // upper's is stacked above lower's.
    bool TransientFor(HWND owned, HWND owner);
    bool Above(HWND upper, HWND lower);

    // The X server's input focus: the window the keys go to (0 for none, 1 for the pointer's root).
    std::uint32_t InputFocus();
    // Whether the window and all its ancestors are mapped: a person can see it.
    bool Viewable(std::uint32_t window);
    // Where a top-level window (a child of the root) lies on the screen; empty when it cannot be read.
    CRect Rect(std::uint32_t window);


private:
    ::xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};

// Where window a is in the stacking (bottom first), -1 when it is not there.
int StackIndex(const std::vector<std::uint32_t>& stacking, std::uint32_t window);

} // namespace xdisplay
