#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <utility>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/desk/ShellOpener.h"

#include "support/LogCapture.h"

namespace {

std::vector<std::string> g_opened;
bool RecordOpen(const char* url) {
    g_opened.push_back(url);
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Succeeded(HINSTANCE h) { return reinterpret_cast<std::intptr_t>(h) > 32; }

} // namespace

TEST(ShellOpen, RefusesOtherSchemesAndFilesOutsideTheProgramFolderAndLogsEachRefusal) {
    g_opened.clear();
    desk::SetShellOpener(&RecordOpen);
    LogCapture log;
    const char16_t* refused[] = {u"ftp://example.com/file", u"javascript:alert(1)", u"/etc/passwd",
                                 u"file:///etc/passwd", u"mailto:a@b.c", u"", u"http://"};
    for (const char16_t* target : refused) {
        HINSTANCE h = ShellExecute(nullptr, u"open", target, nullptr, nullptr, 1);
        EXPECT_FALSE(Succeeded(h)) << CStringToUtf8(CString(target));
    }
    // A ".." walk out of the program folder is outside too.
    const CString escape = GetProgramDir() + u"../../etc/passwd";
    EXPECT_FALSE(Succeeded(ShellExecute(nullptr, u"open", escape, nullptr, nullptr, 1)));
    EXPECT_TRUE(g_opened.empty());
    ASSERT_EQ(log.lines.size(), std::size(refused) + 1);
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos);
    EXPECT_NE(log.lines[0].find("ftp://example.com/file"), std::string::npos);
    EXPECT_NE(log.lines[1].find("javascript:"), std::string::npos);
    desk::SetShellOpener(nullptr);
}

// The desktop's own opener, which the off-screen platform cannot serve: the toolkit's warning names the address, and
// the log keeps it without its query (a report page's address carries the session's token).
TEST(ShellOpen, AnAddressTheDesktopCannotOpenIsLoggedWithoutItsQuery) {
    desk::SetShellOpener(nullptr);
    LogCapture log;
    ShellExecute(nullptr, u"open", u"http://127.0.0.1:9/report/rgsLogin.rgs?lang=zh_CN&token=0123456789abcdef0123456789abcdef",
                 nullptr, nullptr, 1);
    bool named = false;
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
        named = named || line.find("http://127.0.0.1:9/report/rgsLogin.rgs") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the failed open is not logged";
}

TEST(ShellOpen, OpensWebAddressesAndFilesInsideTheProgramFolder) {
    g_opened.clear();
    desk::SetShellOpener(&RecordOpen);
    const std::string file = CStringToUtf8(GetProgramDir()) + "shell-open-test.txt";
    std::ofstream(file) << "x";
    EXPECT_TRUE(Succeeded(ShellExecute(nullptr, u"open", u"https://example.com/a?b=1", nullptr, nullptr, 1)));
    EXPECT_TRUE(Succeeded(ShellExecute(nullptr, nullptr, u"HTTP://example.com/", nullptr, nullptr, 1)));
    EXPECT_TRUE(Succeeded(ShellExecute(nullptr, u"open", Utf8ToCString(file), nullptr, nullptr, 1)));
    EXPECT_TRUE(Succeeded(ShellExecute(nullptr, u"open", u"shell-open-test.txt", nullptr, nullptr, 1)));
    // Another verb, or parameters for the opened thing, are not the shell's to pass on.
    EXPECT_FALSE(Succeeded(ShellExecute(nullptr, u"runas", u"https://example.com/", nullptr, nullptr, 1)));
    ASSERT_EQ(g_opened.size(), 4u);
    EXPECT_EQ(g_opened[0], "https://example.com/a?b=1");
    EXPECT_EQ(g_opened[2].rfind("file://", 0), 0u);
    EXPECT_EQ(g_opened[2], g_opened[3]);
    std::remove(file.c_str());
    desk::SetShellOpener(nullptr);
}

// An address no program opens, or one refused, is logged without its query: it may carry a sign-on ticket.
TEST(ShellOpen, LogsAnAddressWithoutItsQuery) {
    desk::SetShellOpener([](const char*) { return false; });
    LogCapture log;
    EXPECT_FALSE(Succeeded(ShellExecute(nullptr, u"open", u"https://example.com/sso?token=s3cret#t", nullptr, nullptr, 1)));
    EXPECT_FALSE(Succeeded(ShellExecute(nullptr, u"runas", u"https://u:pw@example.com/a?sid=s3cret", nullptr, nullptr, 1)));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("failed: https://example.com/sso"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("refused (verb): https://example.com/a"), std::string::npos) << log.lines[1];
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("pw"), std::string::npos) << line;
    }
    desk::SetShellOpener(nullptr);
}

TEST(StartProcess, ArgumentsArriveUnchanged) {
    char dir[] = "/tmp/tessera-spawn-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string out = std::string(dir) + "/args.txt";
    const CString tricky = u"a blank and a \"quote\"; $HOME `x` 'y'";
    // The shell here is only the program being started: its first argument is a script that writes its
    // own arguments, one per line, exactly as received.
    DWORD pid = 0;
    ASSERT_TRUE(StartProcess(u"/bin/sh", {u"-c", u"printf '%s\\n' \"$1\" \"$2\" > \"$3\"", u"sh", tricky, u"", Utf8ToCString(out)}, &pid));
    EXPECT_GT(pid, 0u);
    std::string got;
    for (int i = 0; i < 100 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = ReadFile(out);
    }
    EXPECT_EQ(got, CStringToUtf8(tricky) + "\n\n");
    EXPECT_FALSE(StartProcess(u"/nonexistent/program", {}));
    std::remove(out.c_str());
    rmdir(dir);
}

TEST(Printing, TwoPagesWithNoPrinterMakeATwoPagePdf) {
    CString printer;
    if (GetDefaultPrinterName(printer)) GTEST_SKIP() << "this machine has a printer";
    char dir[] = "/tmp/tessera-print-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string pdf = std::string(dir) + "/out.pdf";
    const CString output = Utf8ToCString(pdf);
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC());
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = u"two pages";
    di.lpszOutput = output;
    ASSERT_GT(dc.StartDoc(&di), 0);
    const CSize page = dc.GetPageSize();
    EXPECT_GT(page.cx, 700); // A4 or Letter at 96 dpi, as the DC reports
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(dc.StartPage(), 0);
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), page.cx);
        EXPECT_EQ(dc.GetDeviceCaps(VERTRES), page.cy);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), CPrinterDC::PRINT_DPI);
        RECT r{100, 100, page.cx - 100, 400};
        dc.FillSolidRect(&r, RGB(200, 160, 64));
        dc.TextOut(120, 120, CString(i == 0 ? u"page one" : u"page two"));
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(dc.GetOutputFile(), output);
    const std::string bytes = ReadFile(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    int pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_EQ(pages, 2);
    std::remove(pdf.c_str());
    rmdir(dir);
}

TEST(Sound, NoAudioDeviceLogsOnceAndPlaysNothing) {
    LogCapture log;
    const std::string wav = CStringToUtf8(GetProgramDir()) + "missing-sound.wav";
    BOOL first = PlaySound(Utf8ToCString(wav), nullptr, SND_FILENAME | SND_ASYNC);
    BOOL second = PlaySound(Utf8ToCString(wav), nullptr, SND_FILENAME | SND_ASYNC);
    EXPECT_FALSE(first); // either no device or no such file
    EXPECT_FALSE(second);
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0)); // stopping is always fine
    int deviceLines = 0, unloaded = 0;
    for (const auto& l : log.lines) {
        deviceLines += l.find("no audio output") != std::string::npos;
        unloaded += l.find("sound library could not be loaded") != std::string::npos;
    }
    EXPECT_LE(deviceLines, 1);
    EXPECT_EQ(unloaded, 0); // the sound back end was found and asked
}

// A machine without a sound server or a runtime folder (CI, a bare X server, root): the first sounds of a fresh
// process write nothing to standard error, whatever Qt's sound back end says; the missing output is logged once.
TEST(Sound, WithoutASoundServerTheFirstSoundsOfAProcessWriteNothingToStandardError) {
    // A process started afresh (not a fork of this one): Qt's sound back end and its warnings come once a process.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("PULSE_SERVER", "unix:/nonexistent/tessera-test-sound", 1);
    EXPECT_EXIT(
        {
            // The test program's log writes to standard error: its lines are collected instead, and what is left
            // on standard error while the sounds are asked for is Qt's or its libraries' own.
            LogCapture log;
            std::FILE* err = std::tmpfile();
            std::fflush(stderr);
            const int saved = dup(STDERR_FILENO);
            dup2(fileno(err), STDERR_FILENO);
            const CString wav = GetProgramDir() + CString(u"sound/deal_build.wav");
            PlaySound(wav, nullptr, SND_FILENAME | SND_ASYNC);
            PlaySound(wav, nullptr, SND_FILENAME | SND_ASYNC);
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            int deviceLines = 0;
            for (const auto& l : log.lines)
                deviceLines += l.find("no audio output") != std::string::npos;
            std::rewind(err);
            char written[512] = {};
            const std::size_t length = std::fread(written, 1, sizeof written - 1, err);
            // What the test's output shows when this fails.
            std::fprintf(stderr, "standard error: \"%s\"; log lines of no audio output: %d\n", written, deviceLines);
            std::_Exit(length == 0 && deviceLines == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    unsetenv("PULSE_SERVER");
    if (runtime)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(SystemQueries, MachineIdAndKernelVersion) {
    const CString id = GetMachineId();
    if (!id.IsEmpty()) {
        EXPECT_EQ(id.GetLength(), 32);
    }
    DWORD major = 0, minor = 0;
    EXPECT_TRUE(GetKernelVersion(&major, &minor));
    EXPECT_GE(major, 3u);
    EXPECT_EQ(GetOsVersionText().Left(5), CString(u"Linux"));
}

TEST(Clipboard, TextRoundTrip) {
    ASSERT_TRUE(SetClipboardText(u"行情\tprice\r\n1.5"));
    EXPECT_EQ(GetClipboardText(), CString(u"行情\tprice\r\n1.5"));
}

TEST(Tray, IconIsKeptAndChangedEvenWhereTheDesktopShowsNoTray) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, u"TrayOwner", u"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    NOTIFYICONDATA nid{};
    nid.cbSize = 952;
    nid.hWnd = owner.m_hWnd;
    nid.uID = 128;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_USER + 7500;
    nid.hIcon = LoadIconResource(148);
    EXPECT_NE(nid.hIcon, nullptr);
    EXPECT_EQ(LoadIconResource(999988), nullptr);
    const std::u16string tip = u"Tessera";
    std::copy(tip.begin(), tip.end(), nid.szTip);
    Shell_NotifyIconW(NIM_ADD, &nid); // FALSE on a desktop without a tray; the icon is kept either way
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid)); // a second add of the same icon is refused
    nid.uFlags = NIF_INFO;
    const std::u16string info = u"Order filled";
    std::copy(info.begin(), info.end(), nid.szInfo);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    owner.DestroyWindow();
}

TEST(Capture, WindowAndScreenPixels) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, u"CaptureMe", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 30}, nullptr, 0));
    CBitmap shot;
    ASSERT_TRUE(CaptureWindow(wnd.m_hWnd, shot));
    EXPECT_EQ(shot.GetWidth(), 40);
    EXPECT_EQ(shot.GetHeight(), 30);
    HWND gone = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_FALSE(CaptureWindow(gone, shot));
    CBitmap screen;
    EXPECT_TRUE(CaptureScreen(screen));
    EXPECT_GT(screen.GetWidth(), 0);
}

// No session bus to reach: the program asks for none to be started for it; a given address, or a bus at the runtime
// folder's standard place, is left alone.
TEST(SessionBus, NoneIsStartedForTheProgramAndAGivenOneIsKept) {
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<bool, std::string>(v != nullptr, v ? v : "");
    };
    const auto savedAddress = saved("DBUS_SESSION_BUS_ADDRESS"), savedRuntime = saved("XDG_RUNTIME_DIR");
    char dirTemplate[] = "/tmp/tessera-bus-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    ASSERT_NE(dir, nullptr);
    const std::string socketPath = std::string(dir) + "/bus";

    const struct {
        const char* how;
        const char* address; // null: none given
        bool busSocket;
        const char* after;   // null: still none
    } cases[] = {
        {"no address, no bus", nullptr, false, "disabled:"},
        {"no address, a bus at its place", nullptr, true, nullptr},
        {"an address given", "unix:path=/nonexistent/bus", false, "unix:path=/nonexistent/bus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        int fd = -1;
        if (c.busSocket) {
            fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        }
        setenv("XDG_RUNTIME_DIR", dir, 1);
        if (c.address)
            setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        PlatformKeepFromStartingASessionBus();
        const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.after)
            EXPECT_STREQ(after, c.after);
        else
            EXPECT_EQ(after, nullptr);
        if (fd >= 0) {
            close(fd);
            unlink(socketPath.c_str());
        }
    }
    rmdir(dir);
    for (const auto& [name, value] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", savedAddress}, std::pair{"XDG_RUNTIME_DIR", savedRuntime}}) {
        if (value.first)
            setenv(name, value.second.c_str(), 1);
        else
            unsetenv(name);
    }
}
