/*
 * Turns log calls into stamped lines in a dated file, or on standard error when no file can be
 * used, and limits how often similar lines appear. Write and Printf drop lines above the level and
 * pass the rest to WriteKind, which takes the mutex and counts each line against its kind.
 * WriteLine then escapes and stamps the text, after RollIfNeeded has settled which file is open.
 * The mutex is not recursive, so code that already holds it calls WriteLine and not Write.
 */
#include "ServerLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <vector>

#include "OwnFiles.h"

namespace {

constexpr std::int64_t kWindowMs = 60000;
constexpr std::size_t kMaxKinds = 4096;

// Steady time measures the rate windows, so setting the wall clock, or replacing it through
// SetClock, neither cuts a window short nor stretches it.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ServerLog::~ServerLog() {
    // Close comes first: the counts it writes may need a file opened relative to m_dirFd.
    Close();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

void ServerLog::Open(const std::filesystem::path& dir, int level) {
    std::error_code ec;
    if (dir.has_parent_path())
        std::filesystem::create_directories(dir.parent_path(), ec);
    const std::filesystem::path parent = dir.has_parent_path() ? dir.parent_path() : ".";
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Open(parentFd, dir, level);
    if (parentFd >= 0)
        ::close(parentFd);
}

void ServerLog::Open(int parentFd, const std::filesystem::path& dir, int level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_level = level;
    m_refused = false;
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    std::string why;
    m_dirFd = parentFd >= 0 ? OpenOwnFolder(dir.filename(), why, parentFd) : -1;
    if (parentFd < 0)
        why = dir.parent_path().string() + ": " + std::strerror(errno);
    // An empty m_dir is what WritesFiles and RollIfNeeded read as having no folder to write in.
    m_dir = m_dirFd >= 0 ? dir : std::filesystem::path();
    if (m_dirFd < 0)
        std::fprintf(stderr, "tessera-server: the log folder %s (%s); the log goes to standard error\n", dir.c_str(),
                     why.c_str());
}

bool ServerLog::WritesFiles() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_dir.empty();
}

// Writes the counts still held back, then closes the file. The folder stays open, so a later line
// opens the day's file again and appends to it.
void ServerLog::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [kind, k] : m_kinds)
        if (k.leftOut > 0)
            WriteLine(2, std::to_string(k.leftOut) + " more lines like this were left out: " + Escaped(kind));
    m_kinds.clear();
    if (m_out)
        std::fclose(m_out);
    m_out = nullptr;
}

std::filesystem::path ServerLog::CurrentFile() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file;
}

std::string ServerLog::Escaped(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        // Characters that end a line or turn its direction for other readers: C1 controls (U+0085 among them),
        // U+2028, U+2029, and the bidirectional embeddings, overrides and isolates.
        std::uint32_t special = 0;
        if (u == 0xC2 && i + 1 < text.size()) {
            const auto v = static_cast<unsigned char>(text[i + 1]);
            if (v >= 0x80 && v <= 0x9F)
                special = v;
        } else if (u == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x81) {
            // Bytes E2 80 A8 give 0x2000 | 0 | 0x28 = 0x2028; E2 81 A6 give 0x2000 | 0x40 | 0x26 =
            // 0x2066.
            const std::uint32_t cp = 0x2000u | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                     (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if ((cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069))
                special = cp;
        }
        if (special) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(special >> shift) & 15];
            // The loop's own step passes the lead byte; this passes the one or two bytes after it.
            i += special < 0x100 ? 1 : 2;
            continue;
        }
        if (u >= 0x20 && u != 0x7F) {
            out += text[i];
            continue;
        }
        switch (u) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

void ServerLog::MovePartsAside() {
    const std::string base = m_file.filename().string();
    auto part = [&](int i) { return base + "." + std::to_string(i); };
    ::unlinkat(m_dirFd, part(kPartsKept).c_str(), 0);
    // Highest number first, so that no part is overwritten before it has moved: .3 becomes .4, .2
    // becomes .3, .1 becomes .2, and then the current file becomes .1. A missing part only makes
    // its own rename fail.
    for (int i = kPartsKept - 1; i >= 1; --i)
        ::renameat(m_dirFd, part(i).c_str(), m_dirFd, part(i + 1).c_str());
    ::renameat(m_dirFd, base.c_str(), m_dirFd, part(1).c_str());
}

void ServerLog::RollIfNeeded(const std::string& day, std::size_t lineBytes) {
    // An empty file does not count as full, so a line longer than the whole limit still goes out
    // in one piece.
    const bool full = m_out && m_written > 0 && m_written + lineBytes > m_fileBytes;
    // A refused file is not tried again until the day changes or Open runs, which also keeps the
    // message below from repeating with every line.
    if ((m_out || m_refused) && day == m_day && !full)
        return;
    if (m_out)
        std::fclose(m_out);
    m_out = nullptr;
    m_day = day;
    if (m_dir.empty())
        return;
    m_file = m_dir / (day + ".log");
    if (full)
        MovePartsAside();
    // Never through a link or into a file of another user's, and only in the folder as it was checked.
    std::string why;
    const int fd = OpenOwnFile(m_file.filename(), O_APPEND, why, m_dirFd);
    // On success the stream owns fd. If fdopen fails, fd is closed below and m_refused stays
    // false, so the next line tries again.
    m_out = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    struct stat st {};
    // A file begun by an earlier run the same day counts with the size it already has.
    m_written = m_out && ::fstat(fd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    m_refused = fd < 0;
    if (m_refused)
        std::fprintf(stderr, "tessera-server: the log file in %s: %s; the day's lines go to standard error\n",
                     m_dir.c_str(), why.c_str());
    else if (!m_out)
        ::close(fd);
}

void ServerLog::WriteLine(int level, const std::string& text) {
    const auto now = m_now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char day[16], stamp[40];
    std::strftime(day, sizeof day, "%Y%m%d", &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);

    const std::string escaped = Escaped(text);
    // The stamp, level and line end take 29 bytes with a one-digit level, so 32 errs slightly
    // towards rolling early.
    RollIfNeeded(day, escaped.size() + 32);
    std::FILE* out = m_out ? m_out : stderr;
    const int n = std::fprintf(out, "%s.%03d [%d] %s\n", stamp, millis, level, escaped.c_str());
    // Flushed line by line, so a crash of the process does not lose lines already logged.
    std::fflush(out);
    if (out == m_out && n > 0)
        m_written += static_cast<std::uintmax_t>(n);
}

void ServerLog::WriteKind(int level, const std::string& kind, const std::string& text) {
    // Read before the lock, so another thread may have set a later windowStart meanwhile; the
    // difference is then negative and the line counts as inside the window.
    const std::int64_t now = SteadyMs();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kinds.size() >= kMaxKinds && !m_kinds.count(kind)) {
        // Too many kinds to follow: the counts held back so far are written before the table is emptied.
        long long leftOut = 0;
        int kinds = 0;
        for (const auto& entry : m_kinds)
            if (entry.second.leftOut > 0) {
                leftOut += entry.second.leftOut;
                ++kinds;
            }
        if (leftOut > 0)
            WriteLine(2, std::to_string(leftOut) + " more lines of " + std::to_string(kinds) +
                             " kinds were left out in the last minute");
        m_kinds.clear();
    }
    Kind& k = m_kinds[kind];
    // A window begins with the first line after the old one ran out, not on the clock's minute. Of
    // 25 lines in one window, 20 are written and 5 counted; the next line after it is preceded by
    // the count of 5.
    if (now - k.windowStart >= kWindowMs) {
        if (k.leftOut > 0)
            WriteLine(level,
                      std::to_string(k.leftOut) + " more lines like the next one were left out in the last minute");
        k = Kind{now, 0, 0};
    }
    if (k.written >= kLinesPerKindPerMinute) {
        ++k.leftOut;
        return;
    }
    ++k.written;
    WriteLine(level, text);
}

void ServerLog::Write(int level, const std::string& text) {
    if (level > m_level)
        return;
    WriteKind(level, text, text);
}

void ServerLog::Write(int level, const std::string& kind, const std::string& text) {
    if (level > m_level)
        return;
    WriteKind(level, kind, text);
}

void ServerLog::Printf(int level, const char* format, ...) {
    if (level > m_level)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and the second pass gets
    // the untouched one.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // The measured length leaves out the closing NUL: a text of 5 characters needs 6 bytes. An
    // empty text or a failed measurement gets one byte.
    std::vector<char> buffer(n > 0 ? n + 1 : 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    WriteKind(level, format, buffer.data());
}
