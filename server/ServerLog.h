#pragma once

// The server's log: one file a day under <data>/log (named YYYYMMDD.log after the wall-clock date), one line per
// call: "YYYY-MM-DD HH:MM:SS.mmm [level] text". Level 1 is the most important, 5 the most talkative; lines above
// the configured level are dropped. Passwords and tokens are never handed to it. Thread-safe: every call takes the
// log's mutex, so lines from the pool threads never interleave.

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

class ServerLog {
public:
    ServerLog() = default;
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // Starts writing under dir (created when missing). Before Open, lines go to standard error only.
    void Open(const std::filesystem::path& dir, int level);
    void Close();
    int Level() const { return m_level; }

    void Write(int level, const std::string& text);
    // printf-style convenience.
    void Printf(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The newest file written (empty before Open).
    std::filesystem::path CurrentFile() const;

private:
    void RollIfNeeded(const std::string& day);

    mutable std::mutex m_mutex;
    std::filesystem::path m_dir;
    std::filesystem::path m_file;
    std::string m_day;
    std::FILE* m_out = nullptr;
    int m_level = 3;
};
