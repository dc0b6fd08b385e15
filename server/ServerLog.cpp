#include "ServerLog.h"

#include <chrono>
#include <cstdarg>
#include <ctime>
#include <vector>

ServerLog::~ServerLog() {
    Close();
}

void ServerLog::Open(const std::filesystem::path& dir, int level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dir = dir;
    m_level = level;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
}

void ServerLog::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_out)
        std::fclose(m_out);
    m_out = nullptr;
}

std::filesystem::path ServerLog::CurrentFile() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file;
}

void ServerLog::RollIfNeeded(const std::string& day) {
    if (m_out && day == m_day)
        return;
    if (m_out)
        std::fclose(m_out);
    m_out = nullptr;
    m_day = day;
    if (m_dir.empty())
        return;
    m_file = m_dir / (day + ".log");
    m_out = std::fopen(m_file.c_str(), "a");
}

void ServerLog::Write(int level, const std::string& text) {
    if (level > m_level)
        return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char day[16], stamp[40];
    std::strftime(day, sizeof day, "%Y%m%d", &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);

    std::lock_guard<std::mutex> lock(m_mutex);
    RollIfNeeded(day);
    std::FILE* out = m_out ? m_out : stderr;
    std::fprintf(out, "%s.%03d [%d] %s\n", stamp, millis, level, text.c_str());
    std::fflush(out);
}

void ServerLog::Printf(int level, const char* format, ...) {
    if (level > m_level)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(n > 0 ? n + 1 : 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    Write(level, buffer.data());
}
