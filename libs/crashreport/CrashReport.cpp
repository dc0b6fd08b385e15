#include "crashreport/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/PlatformLog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

// Everything the handler reads is prepared here beforehand, in fixed buffers: the handler itself only uses
// async-signal-safe calls (open, write, close, time, getpid, backtrace after its first use, signal, raise).
char g_reportPrefix[2048]; // "<program folder>log/crash-"
char g_header[4096];       // title, product, subject and address lines
volatile sig_atomic_t g_writeBacktrace = 1;
// A stack of its own for the handler, so that a stack overflow can still be reported.
alignas(16) char g_altStack[64 * 1024];

std::mutex g_textLock; // guards the texts below and the rebuilding of g_header (normal threads only)
std::string g_title = "error report";
std::string g_product;
std::string g_subject;
std::string g_address;

void CopyTo(char* dst, std::size_t cap, const std::string& src) {
    std::size_t n = src.size() < cap - 1 ? src.size() : cap - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Code page 936 text to UTF-8 for the report.
std::string FromAnsi(const char* text) {
    return text ? Utf16ToUtf8(AnsiToUtf16(text)) : std::string();
}

void RebuildHeader() {
    std::string header = g_title + "\n";
    if (!g_product.empty())
        header += "product: " + g_product + "\n";
    if (!g_subject.empty())
        header += "subject: " + g_subject + "\n";
    if (!g_address.empty())
        header += "report to: " + g_address + "\n";
    CopyTo(g_header, sizeof(g_header), header);
}

// Async-signal-safe helpers.
void WriteText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(fd, text, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Writes v in the given base into buf (at least 24 bytes) and returns buf.
char* FormatNumber(char* buf, unsigned long long v, unsigned base) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = "0123456789abcdef"[v % base];
        v /= base;
    } while (v && n < 23);
    for (int i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    buf[n] = '\0';
    return buf;
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    int savedErrno = errno;
    char pid[24], now[24], num[24];
    FormatNumber(pid, static_cast<unsigned long long>(getpid()), 10);
    FormatNumber(now, static_cast<unsigned long long>(time(nullptr)), 10);

    char path[sizeof(g_reportPrefix) + 64];
    std::size_t len = std::strlen(g_reportPrefix);
    std::memcpy(path, g_reportPrefix, len);
    path[len] = '\0';
    std::strcat(path, pid);
    std::strcat(path, "-");
    std::strcat(path, now);
    std::strcat(path, ".txt");
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = STDERR_FILENO;

    WriteText(fd, g_header);
    WriteText(fd, "signal: ");
    WriteText(fd, FormatNumber(num, static_cast<unsigned>(sig), 10));
    WriteText(fd, " (");
    WriteText(fd, SignalName(sig));
    WriteText(fd, ")\n");
    if (info && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)) {
        WriteText(fd, "address: 0x");
        WriteText(fd, FormatNumber(num, reinterpret_cast<unsigned long long>(info->si_addr), 16));
        WriteText(fd, "\n");
    }
    WriteText(fd, "process: ");
    WriteText(fd, pid);
    WriteText(fd, "\ntime: ");
    WriteText(fd, now);
    WriteText(fd, "\n");
    if (g_writeBacktrace) {
        void* frames[kMaxFrames];
        int count = backtrace(frames, kMaxFrames);
        WriteText(fd, "backtrace:\n");
        backtrace_symbols_fd(frames, count, fd);
    }
    if (fd != STDERR_FILENO)
        close(fd);

    // End by the same signal: default action, raised again (it arrives once this handler returns).
    signal(sig, SIG_DFL);
    errno = savedErrno;
    raise(sig);
}

} // namespace

int Install(int nFlags, const char* pszAddress, const char* pszSubject) {
    {
        std::lock_guard<std::mutex> guard(g_textLock);
        g_address = FromAnsi(pszAddress);
        g_subject = FromAnsi(pszSubject);
        RebuildHeader();
    }
    CString logDir = GetProgramDir() + u"log";
    CreateDirectory(logDir);
    CopyTo(g_reportPrefix, sizeof(g_reportPrefix), ResolvePathNative(logDir) + "/crash-");

    // backtrace() loads its unwinder on first use, which allocates: do that now, not inside the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t alt{};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof(g_altStack);
    sigaltstack(&alt, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &action, nullptr);
    PlatformLogAt(1, "crash reporter installed (flags %d), reports go to %s", nFlags, g_reportPrefix);
    return 1;
}

int SetReportOptions(int nOption, const char* pszValue) {
    std::lock_guard<std::mutex> guard(g_textLock);
    switch (nOption) {
    case CRASH_OPTION_TITLE:
        g_title = FromAnsi(pszValue);
        break;
    case CRASH_OPTION_PRODUCT:
        g_product = FromAnsi(pszValue);
        break;
    default:
        return 0;
    }
    RebuildHeader();
    return 1;
}

int SetReportOptions(int nOption, int nValue) {
    if (nOption != CRASH_OPTION_BACKTRACE)
        return 0;
    g_writeBacktrace = nValue != 0 ? 1 : 0;
    return 1;
}
