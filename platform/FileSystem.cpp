/*
 * Turns program paths, which may use backslashes and any letter case, into real UTF-8 paths on a
 * case-sensitive file system, and runs the file operations on them. The operations first pass
 * their names through ResolvePathNative, which searches folders only when the exact spelling is
 * absent, so reads and writes reach the same entry. The functions about the program's own location
 * start from the /proc/self/exe link, and one shared override string can replace its folder.
 * Failures come back as FALSE, 0 or an empty string, and the std::filesystem calls take an
 * error_code so that they report errors without throwing.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Encoding.h"

namespace {

constexpr int kMaxFolderNameLength = 64;

// Uses lstat, so a symbolic link counts as existing even when its target is gone. IsDir below uses
// stat and follows the link instead.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Entries of the folder whose name equals name without regard to case; the first in byte order wins
// so that the choice is stable when several spellings exist.
bool IsAscii(const std::string& s) {
    // The cast matters where char is signed: byte 0xE5 would be negative there and pass as less
    // than 0x80.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool EqualNoCaseAscii(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Sets found only when it returns true. A folder that cannot be opened gives false, just like one
// with no match.
bool FindNoCase(const std::string& folder, const std::string& name, std::string& found) {
    // The folder is empty when the first component of a relative path is being looked up, which
    // means the current folder.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    const CString wanted = Utf8ToCString(name);
    const bool asciiName = IsAscii(name);
    bool any = false;
    while (dirent* e = ::readdir(dir)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        // Two ASCII names compare byte by byte; any other pair as text.
        const bool same = asciiName && IsAscii(entry) ? EqualNoCaseAscii(entry, name)
                                                      : Utf8ToCString(entry).CompareNoCase(wanted) == 0;
        // readdir promises no order, so the smallest name is kept: with "Data" and "DATA" both
        // present, "DATA" wins because 'A' (0x41) sorts before 'a' (0x61).
        if (same && (!any || entry < found)) {
            found = entry;
            any = true;
        }
    }
    ::closedir(dir);
    return any;
}

// The folder PlaceProgramInFolder gave; empty: the executable's own.
std::string& ProgramFolderOverride() {
    static std::string folder;
    return folder;
}

std::string ExeLink() {
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so its return value is the only length there is.
    buf.resize(static_cast<std::size_t>(n));
    const std::string& folder = ProgramFolderOverride();
    if (!folder.empty())
        return folder + buf.substr(buf.rfind('/') + 1);
    return buf;
}

} // namespace

// Tries the exact spelling first, then searches part by part. For "\srv\Data\A.txt" when only
// /srv/data/a.txt exists, the prefix "/srv/Data" fails and "/srv" is found, so the search starts
// at "Data", picks "data", then "a.txt", and returns "/srv/data/a.txt".
std::string ResolvePathNative(const CString& path) {
    CString slashed(path);
    slashed.Replace(u'\\', u'/');
    std::string given = CStringToUtf8(slashed);
    // Besides giving the exact spelling priority, this return guarantees that given is not empty
    // for given[0] and given.back() below.
    if (given.empty() || Exists(given))
        return given;

    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= given.size()) {
        std::size_t next = given.find('/', pos);
        if (next == std::string::npos)
            next = given.size();
        // Empty pieces are dropped, so "a//b" splits into "a" and "b".
        if (next > pos)
            parts.push_back(given.substr(pos, next - pos));
        pos = next + 1;
    }
    std::string out = given[0] == '/' ? "/" : "";
    // The longest leading part that exists as given stays as given: only what follows it is looked for.
    std::size_t first = 0;
    // Counts k down from parts.size() - 1 to 1. The full path is left out because it was already
    // found missing, and a single component skips the loop.
    for (std::size_t k = parts.size(); k-- > 1;) {
        std::string prefix = out;
        for (std::size_t i = 0; i < k; ++i)
            prefix += parts[i] + (i + 1 < k ? "/" : "");
        if (Exists(prefix)) {
            out = prefix + '/';
            first = k;
            break;
        }
    }
    bool lost = false; // once a component has no match, the rest is kept as given
    for (std::size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = out + part;
        // "." and ".." must not reach FindNoCase: it skips those entries, so they would be marked
        // lost and end the search for the components after them.
        if (!lost && part != "." && part != ".." && !Exists(candidate)) {
            std::string found;
            if (FindNoCase(out, part, found))
                candidate = out + found;
            else
                lost = true;
        }
        out = candidate;
        if (i + 1 < parts.size())
            out += '/';
    }
    if (given.back() == '/' && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

CString ResolvePath(const CString& path) {
    return Utf8ToCString(ResolvePathNative(path));
}

DWORD GetModuleFileName(HANDLE hModule, LPTSTR lpFilename, DWORD nSize) {
    if (!lpFilename || nSize == 0)
        return 0;
    std::u16string path = Utf8ToUtf16(ExeLink());
    if (path.empty()) {
        lpFilename[0] = 0;
        return 0;
    }
    // Equality counts as too long because the zero needs a place: a 10-unit path with nSize 10
    // yields 9 units, the zero and a return value of 10.
    if (path.size() >= nSize) {
        std::copy_n(path.data(), nSize - 1, lpFilename);
        lpFilename[nSize - 1] = 0;
        return nSize;
    }
    std::copy(path.begin(), path.end(), lpFilename);
    lpFilename[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

CString GetModuleFilePath() {
    return Utf8ToCString(ExeLink());
}

void PlaceProgramInFolder(const std::string& folder) {
    std::string& placed = ProgramFolderOverride();
    placed = folder;
    // ExeLink joins this folder and the file name directly, so the slash must be there. An empty
    // folder stays empty, which switches the override off.
    if (!placed.empty() && placed.back() != '/')
        placed += '/';
}

CString GetProgramDir() {
    // Tested before the cached value below, so an override set after an earlier call still takes
    // effect.
    if (!ProgramFolderOverride().empty())
        return Utf8ToCString(ProgramFolderOverride());
    static const CString dir = [] {
        std::string exe = ExeLink();
        std::size_t slash = exe.rfind('/');
        return Utf8ToCString(slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1));
    }();
    return dir;
}

BOOL PathFileExists(LPCTSTR pszPath) {
    if (!pszPath || !*pszPath)
        return FALSE;
    struct stat st {};
    // stat follows links, so a link whose target is missing gives FALSE here although Exists
    // accepts it.
    return ::stat(ResolvePathNative(pszPath).c_str(), &st) == 0 ? TRUE : FALSE;
}

BOOL PathIsDirectory(LPCTSTR pszPath) {
    if (!pszPath || !*pszPath)
        return FALSE;
    return IsDir(ResolvePathNative(pszPath)) ? TRUE : FALSE;
}

BOOL CreateDirectory(LPCTSTR lpPathName, LPVOID lpSecurityAttributes) {
    if (!lpPathName || !*lpPathName)
        return FALSE;
    std::string path = ResolvePathNative(lpPathName);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The final state decides, not ec or the return value, because create_directories returns
    // false for a folder that was already there.
    return IsDir(path) ? TRUE : FALSE;
}

BOOL DeleteFile(LPCTSTR lpFileName) {
    if (!lpFileName || !*lpFileName)
        return FALSE;
    std::string path = ResolvePathNative(lpFileName);
    if (IsDir(path))
        return FALSE;
    return ::unlink(path.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName) {
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName)
        return FALSE;
    std::string from = ResolvePathNative(lpExistingFileName);
    std::string to = ResolvePathNative(lpNewFileName);
    // The check has to come before the rename, since a POSIX rename silently replaces an existing
    // file. As the destination is resolved too, a name that differs only in case from an existing
    // entry counts as taken.
    if (!Exists(from) || Exists(to))
        return FALSE;
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (!ec)
        return TRUE;
    // Only a move between file systems goes on to the copy, and only for non-folders, because
    // copy_file does not copy folder trees.
    if (ec != std::errc::cross_device_link || IsDir(from))
        return FALSE;
    // Another file system: copy, then remove the original.
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec) || ec)
        return FALSE;
    std::filesystem::remove(from, ec);
    return TRUE;
}

BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName)
        return FALSE;
    std::string from = ResolvePathNative(lpExistingFileName);
    std::string to = ResolvePathNative(lpNewFileName);
    if (IsDir(from) || IsDir(to))
        return FALSE;
    std::error_code ec;
    // With none, copy_file reports an existing destination as an error, which becomes FALSE below.
    auto options =
        bFailIfExists ? std::filesystem::copy_options::none : std::filesystem::copy_options::overwrite_existing;
    bool copied = std::filesystem::copy_file(from, to, options, ec);
    return copied && !ec ? TRUE : FALSE;
}

bool IsSafeFolderName(const CString& name) {
    if (name.IsEmpty() || name.GetLength() > kMaxFolderNameLength)
        return false;
    if (name == u"." || name == u"..")
        return false;
    for (char16_t c : name.str()) {
        if (c == u'/' || c == u'\\')
            return false;
        // Covers the control characters below 0x20, DEL, and the range 0x80 to 0x9F; a space
        // (0x20) and 0xA0 pass.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            return false;
    }
    return true;
}
