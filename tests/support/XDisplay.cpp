/*
 * Runs a test again in a child process on a private Xvfb server, and gives that child the means to
 * drive and inspect the server. RunCurrentTestOnOwnDisplay starts a VirtualDisplay, launches this
 * same program filtered to the current test with DISPLAY pointing there, and stops the server when
 * the child has ended. In the child, OnTestDisplay is true, xdotool moves the real pointer, and
 * XConnection asks the server about stacking, focus, ownership and pixels. Failed X queries come
 * back as 0, false or an empty result, so callers must allow for those.
 */
#include "support/XDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "platform/wnd/ShownPixels.h"
#include "support/ChildProcess.h"
#include "support/Pump.h"

extern char** environ;

namespace xdisplay {

namespace {

// RunTestOnDisplay sets this to 1 for the child, and OnTestDisplay reads it there.
constexpr const char* kRoleVariable = "TESSERA_TEST_ON_XVFB";

// The numbers the tests' displays take: above those a desktop session or a hand-started Xvfb usually holds.
constexpr int kFirstDisplay = 200;
// Together with the first number this gives displays 200 to 999.
constexpr int kDisplaySpread = 800;
constexpr const char* kDisplayTaken = "the display number was taken";

// A server that listens on the abstract socket alone and keeps no lock file leaves neither trace,
// so false does not prove the number free; StartOn finds that out when Xvfb fails to listen.
bool DisplayInUse(int number) {
    const std::string n = std::to_string(number);
    return access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 || access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0;
}

std::string XvfbPath() {
    for (const char* candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

} // namespace

bool OnTestDisplay() {
    const char* role = std::getenv(kRoleVariable);
    return role && std::strcmp(role, "1") == 0;
}

bool XdotoolInstalled() {
    return std::system("command -v xdotool > /dev/null 2>&1") == 0;
}

// The words pass through a shell, so special characters in them need quoting. The call blocks
// until xdotool exits.
bool Xdotool(const std::string& words) {
    return std::system(("xdotool " + words).c_str()) == 0;
}

std::string MoveTo(CPoint screen) {
    return "mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y);
}

// The pointer first goes a little off the target, for (100, 50) to (95, 53), so that the second
// move is real motion even if the pointer already rested on the target. The pumps let this process
// handle the input in between.
bool ClickWithThePointer(CPoint screen, int clicks) {
    if (!Xdotool(MoveTo(screen + CPoint(-5, 3))))
        return false;
    PumpFor(100);
    if (!Xdotool(MoveTo(screen) + (clicks > 1 ? " click --repeat " + std::to_string(clicks) + " --delay 80 1" : " click 1")))
        return false;
    PumpFor(300);
    return true;
}

// The form Suite.Name is what --gtest_filter takes. Outside a running test the result is empty.
std::string CurrentTestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

bool VirtualDisplay::Available() {
    return !XvfbPath().empty();
}

bool VirtualDisplay::Start() {
    const std::string binary = XvfbPath();
    if (binary.empty()) {
        m_error = "Xvfb is not installed";
        return false;
    }
    // The number is chosen here, not by Xvfb's -displayfd search: that search only asks whether the abstract socket
    // is free, so it takes the number of a display already open on the machine whose server listens on a socket file
    // alone, and that display's clients would then reach the test's server. A number with a lock or socket file is
    // someone else's; one another test took meanwhile fails to bind, and the next number is tried.
    const int first = kFirstDisplay + static_cast<int>(getpid() % kDisplaySpread);
    for (int i = 0; i < kDisplaySpread; ++i) {
        // The process id spreads parallel tests over the range, and the modulo wraps the search.
        // With process id 12345, first is 200 + 345 = 545; at i = 455 the number is 200 + 800 %
        // 800 = 200.
        const int number = kFirstDisplay + (first - kFirstDisplay + i) % kDisplaySpread;
        if (DisplayInUse(number))
            continue;
        if (StartOn(binary, number))
            return true;
        // Only a taken number is worth another try; a failed pipe or fork or a silent server ends
        // the search.
        if (m_error != kDisplayTaken)
            return false;
    }
    m_error = "no free display number";
    return false;
}

bool VirtualDisplay::StartOn(const std::string& binary, int number) {
    int fds[2];
    // Close-on-exec keeps both original ends out of Xvfb, which gets only the duplicate made
    // below. The pipe therefore reports its end as soon as Xvfb exits.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_error = "no pipe";
        return false;
    }
    const std::string display = ":" + std::to_string(number);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The kernel kills Xvfb if the test process dies. The parent check covers a parent that
        // died before prctl took effect, for which no signal would come.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        const int fd = dup(fds[1]); // without close-on-exec: Xvfb writes the display number there once it is ready
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fdText = std::to_string(fd);
        // Clients reach it through the abstract socket only, and it keeps no lock file: files under /tmp would
        // outlive a server that was killed and stay behind on the machine.
        execl(binary.c_str(), binary.c_str(), display.c_str(), "-displayfd", fdText.c_str(), "-nolock", "-screen",
              "0", "1920x1080x24", "-nolisten", "tcp", "-nolisten", "unix", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held its own write end, read could not report the end of the pipe after
    // Xvfb exits.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        m_error = "fork failed";
        return false;
    }
    std::string written;
    bool ended = false; // Xvfb closed the pipe without a number: it could not listen there
    pollfd p{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so reading goes on until the newline, the end of the pipe
    // or 20 seconds. Polling in 100 ms slices keeps the deadline checked.
    while (written.find('\n') == std::string::npos && !ended && std::chrono::steady_clock::now() < end) {
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            ended = true;
        else
            written.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (written.find('\n') == std::string::npos) {
        // An end before the newline counts as a taken number, which sends Start on to the next
        // one; a timeout does not.
        m_error = ended ? kDisplayTaken : "Xvfb gave no display number";
        Stop();
        return false;
    }
    m_number = number;
    return true;
}

void VirtualDisplay::Stop() {
    // kill with 0 or -1 would signal a whole group of processes instead of one child. Resetting
    // the id to -1 below also makes a second Stop, such as the destructor's, do nothing.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM); // Xvfb removes its lock and socket files on the way out
    // A result of -2 is treated as still running after the wait; the second wait collects the
    // killed child.
    if (WaitForChild(m_pid, 10000) == -2) {
        kill(m_pid, SIGKILL);
        WaitForChild(m_pid, 5000);
    }
    m_pid = -1;
}

int RunTestOnDisplay(const std::string& test, const std::string& display, int timeoutMs) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // These are dropped so that the child does not see two values under one name.
        // WAYLAND_DISPLAY gets no replacement, leaving the X server as its only display.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
            entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind(kRoleVariable, 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back(std::string(kRoleVariable) + "=1");
    // The pointers refer into the strings of env, so env must not change from here until execve.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    // A disabled case asked for by name runs on the display too.
    std::string disabled = "--gtest_also_run_disabled_tests";
    // Without the disabled flag the third entry is null and ends the argument list early.
    char* argv[] = {self.data(), filter.data(), GTEST_FLAG_GET(also_run_disabled_tests) ? disabled.data() : nullptr,
                    nullptr};

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        execve("/proc/self/exe", argv, envp.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    // A timed-out child is killed, yet -2 is still returned, so the caller can tell a timeout from
    // a failed run.
    const int status = WaitForChild(pid, timeoutMs);
    if (status == -2) {
        kill(pid, SIGKILL);
        WaitForChild(pid, 5000);
    }
    return status;
}

// The child runs the same test from its start, so a test must check OnTestDisplay before calling
// this or it would launch itself again. The display is a local, so its server outlives the child
// and stops on every return.
int RunCurrentTestOnOwnDisplay(int timeoutMs, std::string& error) {
    VirtualDisplay display;
    if (!display.Start()) {
        error = display.error();
        return -1;
    }
    const int status = RunTestOnDisplay(CurrentTestName(), display.Name(), timeoutMs);
    if (status != 0)
        error = status == -2 ? "the run on the X server did not end in time" : "the run on the X server failed";
    return status;
}

// A null name makes xcb take the display from DISPLAY. xcb_connect returns an object even on
// failure, hence the error check. The loop then steps to the default screen to find its root
// window.
XConnection::XConnection() {
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        m_root = it.data->root;
}

XConnection::~XConnection() {
    // A connection in an error state still has to be disconnected to free its memory.
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XConnection::Ok() const {
    return m_connection && !xcb_connection_has_error(m_connection) && m_root != 0;
}

// Tests by trying: the server refuses the grab while another client holds the pointer, for
// instance for an open menu.
bool XConnection::PointerGrabbable() {
    if (!Ok())
        return false;
    std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> reply(
        xcb_grab_pointer_reply(m_connection,
                               xcb_grab_pointer(m_connection, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                XCB_CURRENT_TIME),
                               nullptr),
        &std::free);
    const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (granted) {
        // The ungrab has no reply to wait for, so without the flush it could sit in xcb's buffer
        // and leave the pointer held.
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }
    return granted;
}

// The server lists the root's children from bottom to top, and that order is kept, so a higher
// index means nearer the viewer. A window destroyed between the two requests gives no reply and is
// skipped.
std::vector<std::uint32_t> XConnection::MappedStacking() {
    std::vector<std::uint32_t> out;
    if (!Ok())
        return out;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr), &std::free);
    if (!tree)
        return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]),
                                            nullptr),
            &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            out.push_back(children[i]);
    }
    return out;
}

std::uint32_t XConnection::TransientFor(std::uint32_t window) {
    if (!Ok())
        return 0;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR,
                                                XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // A window without the property answers with type none, which gives 0 here. The length asked
    // for is one 32-bit unit, the single window id.
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Climbs to the ancestor directly below the root, since a window manager may have put the window
// inside a frame. For a client in a frame, the first query gives the frame as parent and the
// second the root, so the frame is returned. The limit of 16 levels bounds the climb; past it the
// result is 0.
std::uint32_t XConnection::TopOf(std::uint32_t window) {
    std::uint32_t current = window;
    for (int depth = 0; Ok() && depth < 16; ++depth) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr), &std::free);
        if (!tree)
            return 0;
        if (tree->parent == m_root || tree->parent == 0)
            return current;
        current = tree->parent;
    }
    return 0;
}

Picture XConnection::Screen(const CRect& box) {
    Picture picture;
    if (!Ok() || box.IsRectEmpty())
        return picture;
    // The server refuses a box that reaches outside the root window, which then gives an empty
    // picture.
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<std::int16_t>(box.left),
                      static_cast<std::int16_t>(box.top), static_cast<std::uint16_t>(box.Width()),
                      static_cast<std::uint16_t>(box.Height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(m_connection, cookie, nullptr), &std::free);
    const int count = box.Width() * box.Height();
    // Only four bytes per pixel are accepted: a 10 by 5 box must bring 200 bytes.
    if (!reply || xcb_get_image_data_length(reply.get()) != count * 4)
        return picture;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
    picture.pixels.assign(data, data + count);
    // The top byte carries no colour at depth 24, so clearing it lets pixels be compared as plain
    // RGB values.
    for (std::uint32_t& p : picture.pixels)
        p &= 0xFFFFFF;
    picture.width = box.Width();
    picture.height = box.Height();
    return picture;
}

// Counts the whole tree below the window, not the window itself. With two children, one of which
// has a child of its own, the result is 2 + 1 = 3.
int XConnection::Descendants(std::uint32_t window) {
    if (!Ok())
        return 0;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int all = count;
    for (int i = 0; i < count; ++i)
        all += Descendants(children[i]);
    return all;
}

// The owned window's top-level ancestor must name the owner's as the window it is transient for.
// The zero checks keep two missing ids from comparing equal.
bool XConnection::TransientFor(HWND owned, HWND owner) {
    const auto ownerId = static_cast<std::uint32_t>(DesktopWindowId(owner));
    const auto ownedId = static_cast<std::uint32_t>(DesktopWindowId(owned));
    return ownerId != 0 && ownedId != 0 && TransientFor(TopOf(ownedId)) == TopOf(ownerId);
}

// Both windows are looked up through their top-level ancestors, as only those appear in the
// stacking. If either is not mapped its index is -1 and the answer is false.
bool XConnection::Above(HWND upper, HWND lower) {
    const std::vector<std::uint32_t> stacking = MappedStacking();
    const int up = StackIndex(stacking, TopOf(static_cast<std::uint32_t>(DesktopWindowId(upper))));
    const int low = StackIndex(stacking, TopOf(static_cast<std::uint32_t>(DesktopWindowId(lower))));
    return up >= 0 && low >= 0 && up > low;
}

// X may also answer 0 for no focus or 1 for focus that follows the pointer. Neither is a window,
// which is why Viewable and Rect turn away ids up to 1.
std::uint32_t XConnection::InputFocus() {
    if (!Ok())
        return 0;
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr), &std::free);
    return focus ? focus->focus : 0;
}

bool XConnection::Viewable(std::uint32_t window) {
    if (!Ok() || window <= 1)
        return false;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// X gives the position relative to the parent, so these are screen coordinates only for a direct
// child of the root, such as TopOf returns. The size leaves out the X border.
CRect XConnection::Rect(std::uint32_t window) {
    if (!Ok() || window <= 1)
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
    if (!geometry)
        return {};
    return CRect(geometry->x, geometry->y, geometry->x + geometry->width, geometry->y + geometry->height);
}

Picture XConnection::Screen() {
    if (!Ok())
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr), &std::free);
    if (!geometry)
        return {};
    return Screen(CRect(0, 0, geometry->width, geometry->height));
}

// An id of 0 from a failed TopOf matches no listed window and gives -1 as well.
int StackIndex(const std::vector<std::uint32_t>& stacking, std::uint32_t window) {
    for (std::size_t i = 0; i < stacking.size(); ++i)
        if (stacking[i] == window)
            return static_cast<int>(i);
    return -1;
}

} // namespace xdisplay
