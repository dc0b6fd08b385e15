/*
 * Finds cache files that hold stale bars and deletes them. ClearOldFiles drives the work: for each
 * folder ListFiles collects the names, DecodeFile walks the sections and bars of each file, and a
 * true result leads to removal. The names are gathered before the first deletion, so the directory
 * is not changed while it is being iterated. Failures are logged and the run goes on with the next
 * file.
 */
#include "marketdata/KDataDecode.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderBytes = 52;
constexpr std::size_t kSectionCountOffset = 40;
constexpr std::size_t kSectionBytes = 20;
constexpr std::size_t kBarCountOffset = 16;
constexpr std::size_t kBarBytes = 36;

// Builds the value byte by byte, low byte first, so neither the alignment of p nor the host's byte
// order matters: 10 0E 00 00 (hex) gives 3600.
std::uint32_t GetUInt32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A real folder (not a link to one elsewhere).
bool IsPlainFolder(const std::string& path) {
    // On an error the returned type is not directory, so a path that cannot be examined counts as
    // no folder.
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool IsCacheFileName(const std::string& name) {
    return name.size() >= 2 && (name[0] == 'K' || name[0] == 'k') && name[1] == '_';
}

} // namespace

long long SystemTimeToTime(const SYSTEMTIME& st) {
    std::tm t{};
    // The tm fields count years from 1900 and months from 0: March 2024 becomes 124 and 2.
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    // A negative value lets mktime work out whether daylight saving applies at that local time.
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t));
}

CString KDataDecode::FolderPath(bool bReal) const {
    return m_strDir + (bReal ? u"/Real" : u"/Demo");
}

void KDataDecode::ListFiles(bool bReal, std::list<CString>* pList) const {
    if (!pList)
        return;
    const std::string dir = ResolvePathNative(m_strDir);
    const std::string folder = ResolvePathNative(FolderPath(bReal));
    // The parent is tested too, because a link in its place would redirect both subfolders.
    if (!IsPlainFolder(dir) || !IsPlainFolder(folder)) {
        std::error_code ec;
        // A folder that simply does not exist returns without a log line; only something else in
        // its place is reported.
        if (fs::exists(fs::symlink_status(folder, ec)))
            WriteLog(1, u"KDataDecode: %s is not a folder of its own, not cleaned", Utf8ToCString(folder));
        return;
    }
    std::error_code ec;
    // The error-code forms do not throw on file system errors; one ends the loop and the names
    // found so far stay in the list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsCacheFileName(name))
            continue;
        std::error_code typeError;
        const fs::file_type type = it->symlink_status(typeError).type();
        if (type == fs::file_type::directory)
            continue;
        if (type != fs::file_type::regular) {
            WriteLog(1, u"KDataDecode: skip %s, not a plain file", Utf8ToCString(name));
            continue;
        }
        pList->push_back(Utf8ToCString(name));
    }
}

bool KDataDecode::DecodeFile(bool bReal, const CString& strName) const {
    const CString path = FolderPath(bReal) + u"/" + strName;
    const std::string native = ResolvePathNative(path);
    std::error_code ec;
    // The type is tested here as well, since this method can be called with a name that did not
    // come from ListFiles.
    if (fs::symlink_status(native, ec).type() != fs::file_type::regular) {
        WriteLog(1, u"KDataDecode: read file error. code=%d, file=%s", ENOENT, path);
        return false;
    }
    std::FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) {
        WriteLog(1, u"KDataDecode: read file error. code=%d, file=%s", errno, path);
        return false;
    }
    std::vector<unsigned char> data;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    try {
        // The extra byte keeps the buffer non-empty even when the size is 0 or ftell failed with
        // -1; both cases then end at the header check.
        data.assign(size > 0 ? static_cast<std::size_t>(size) + 1 : 1, 0);
    } catch (const std::bad_alloc&) {
        WriteLog(1, u"KDataDecode: new error, size=%d, file=%s", static_cast<int>(size), path);
        std::fclose(f);
        return false;
    }
    // The bounds below use the bytes actually read, which may be fewer than the size reported.
    const std::size_t length = size > 0 ? std::fread(data.data(), 1, static_cast<std::size_t>(size), f) : 0;
    std::fclose(f);

    if (length < kHeaderBytes) {
        WriteLog(1, u"KDataDecode: damaged header, size=%d, file=%s; kept", static_cast<int>(length), path);
        return false;
    }
    const int sections = data[kSectionCountOffset] | (data[kSectionCountOffset + 1] << 8);
    SYSTEMTIME st;
    GetLocalTime(&st);
    const long long now = SystemTimeToTime(st);

    bool old = false;
    std::size_t off = kHeaderBytes;
    for (int s = 0; s < sections; ++s) {
        // Every advance of off is checked first, so off never exceeds length and this unsigned
        // subtraction cannot wrap.
        if (length - off < kSectionBytes) {
            WriteLog(1, u"KDataDecode: section index=%d cut short, file=%s", s, strName);
            break;
        }
        const std::uint32_t bars = GetUInt32(data.data() + off + kBarCountOffset);
        WriteLog(1, u"KDataDecode: section index=%d, num=%d, file=%s", s, static_cast<int>(bars), strName);
        off += kSectionBytes;
        std::uint32_t b = 0;
        for (; b < bars && length - off >= kBarBytes; ++b, off += kBarBytes) {
            const std::uint32_t time = GetUInt32(data.data() + off);
            // The signed 64-bit difference makes a bar time in the future a negative age, hence
            // not old. With now at 1700000000, a bar at 1684448000 is exactly 180 days old and
            // counts. After the first hit the walk goes on, logging the remaining sections but no
            // further old bar.
            if (!old && now - static_cast<long long>(time) >= KDATA_MAX_AGE) {
                WriteLog(1, u"KDataDecode: find old data, real=%d, ntime=%d, filename=%s", bReal ? 1 : 0,
                         static_cast<int>(time), strName);
                old = true;
            }
        }
        // With 3 bars declared and 80 bytes left, two bars (72 bytes) are read and b stops at 2.
        if (b < bars)
            break; // the file ends inside this section: nothing after it is whole
    }
    return old;
}

void KDataDecode::ClearOldFiles() {
    for (bool real : {true, false}) {
        std::list<CString> names;
        ListFiles(real, &names);
        for (const CString& name : names) {
            if (!DecodeFile(real, name))
                continue;
            const CString path = FolderPath(real) + u"/" + name;
            OutputDebugString(real ? "delete kdata real file: " : "delete kdata demo file: ");
            OutputDebugString(CStringToUtf8(path).c_str());
            OutputDebugString("\r\n");
            std::error_code ec;
            // remove also returns false, without an error, when the file is already gone; that is
            // logged as Fail too.
            const bool removed = fs::remove(ResolvePathNative(path), ec) && !ec;
            WriteLog(1,
                     real ? u"KDataDecode: clear real file %s. filename=%s"
                          : u"KDataDecode: clear demo file %s. filename=%s",
                     CString(removed ? u"OK" : u"Fail"), name);
        }
    }
}
