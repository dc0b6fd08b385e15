#pragma once

// The server's log: one file a day under <data>/log (named YYYYMMDD.log after the wall-clock date), one line per
// call: "YYYY-MM-DD HH:MM:SS.mmm [level] text". Level 1 is the most important, 5 the most talkative; lines above
// the configured level are dropped. Passwords and tokens are never handed to it. Thread-safe: every call takes the
// log's mutex, so lines from the pool threads never interleave.
//
// Bounds, since peers decide much of what is logged:
// - a line is always one line: control characters in the text (a peer's name holding "\n" or NUL) are written
//   escaped, as \n, \r, \t or \xNN, and the characters that end or turn lines elsewhere (U+0085, U+2028,
//   U+2029, the bidirectional overrides, the other C1 controls) as \uXXXX;
// - a line of one kind (one format, or one text for Write) is written at most 20 times a minute; the rest are
//   counted, and the count is written with the kind's next line after the minute (or at Close). Past 4,096 kinds
//   the table is emptied, its counts written first as one line;
// - a day's file that passes 16 MiB is moved to YYYYMMDD.log.1 (older parts shift to .2 … .4, the fifth goes)
//   and a fresh file begins.
// The folder and the files are written only when they are the server's user's own and no link; otherwise the lines go
// to standard error. The folder is checked once, when the log opens, and kept open: each day's file and each part
// is then opened, renamed and removed relative to it, never by its path, so a folder on the way renamed or swapped
// for a link later (by whoever can write into the data folder) leads the log nowhere else.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class ServerLog {
public:
    static constexpr int kLinesPerKindPerMinute = 20;
    static constexpr std::uintmax_t kFileBytes = 16u << 20;
    static constexpr int kPartsKept = 4; // older parts of a day beside the current file

    ServerLog() = default;
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // Starts writing under dir (created when missing). Before Open, lines go to standard error only.
    void Open(const std::filesystem::path& dir, int level);
    // The same, dir's last name taken in the open folder parentFd (the data folder as it was checked).
    void Open(int parentFd, const std::filesystem::path& dir, int level);
    void Close();
    int Level() const { return m_level; }
    // Tests: another size at which a file moves aside.
    void SetFileBytes(std::uintmax_t bytes) { m_fileBytes = bytes; }
    // Tests: the wall clock that names the day's file and stamps the lines.
    void SetClock(std::function<std::chrono::system_clock::time_point()> now) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = std::move(now);
    }

    void Write(int level, const std::string& text);
    // A line limited as one of kind (a format its text was made from) rather than by its whole text.
    void Write(int level, const std::string& kind, const std::string& text);
    // printf-style convenience; its lines are counted by format.
    void Printf(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The newest file written (empty before Open).
    std::filesystem::path CurrentFile() const;
    // Whether lines go to files (after an Open that found its folder usable) rather than to standard error.
    bool WritesFiles() const;

    // text with every control character written as an escape.
    static std::string Escaped(const std::string& text);

private:
    struct Kind {
        std::int64_t windowStart = 0; // steady ms
        int written = 0;
        int leftOut = 0;
    };
    void WriteKind(int level, const std::string& kind, const std::string& text);
    void WriteLine(int level, const std::string& text); // under m_mutex
    void RollIfNeeded(const std::string& day, std::size_t lineBytes);
    void MovePartsAside();

    mutable std::mutex m_mutex;
    std::filesystem::path m_dir; // for the names in messages; empty when the folder is not the log's to write
    int m_dirFd = -1;            // the folder as it was checked
    std::filesystem::path m_file;
    std::string m_day;
    std::FILE* m_out = nullptr;
    bool m_refused = false; // the day's file is not one the log may write (a link, another user's): standard error
    std::uintmax_t m_written = 0; // bytes in the current file
    std::uintmax_t m_fileBytes = kFileBytes;
    std::map<std::string, Kind> m_kinds; // bounded: emptied (its counts written) when it passes 4,096 kinds
    int m_level = 3;
    std::function<std::chrono::system_clock::time_point()> m_now = [] { return std::chrono::system_clock::now(); };
};
