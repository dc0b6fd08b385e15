#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::size_t kMaxCachedFiles = 64;
const char kUtf8Bom[] = "\xEF\xBB\xBF";
// The blanks trimmed around names and values.
const char16_t kBlanks[] = u" \t";

struct Line {
    std::size_t start; // first byte of the line
    std::size_t end;   // end of its text (before "\r\n" or "\n")
    std::size_t next;  // first byte of the next line
};

struct Entry {
    CString folded; // key in lower case, for matching
    CString key;    // key as written in the file
    CString value;  // trimmed and unquoted
    std::size_t line;
};

struct Section {
    CString folded;
    CString name;
    std::size_t header;  // line of "[name]"
    std::size_t endLine; // first line after the section
    std::size_t lastKeyLine;
    std::vector<Entry> entries;
};

struct IniFile {
    std::string bytes;
    std::size_t bodyStart = 0; // after the byte order mark
    std::vector<Line> lines;
    std::vector<Section> sections;
    std::string eol = "\n"; // the file's own line break, for inserted lines
};

CString Folded(const CString& s) {
    CString f(s);
    f.MakeLower();
    return f;
}

// Removes one pair of matching surrounding quotes.
CString Unquoted(const CString& v) {
    int n = v.GetLength();
    if (n >= 2 && (v[0] == u'"' || v[0] == u'\'') && v[n - 1] == v[0])
        return v.Mid(1, n - 2);
    return v;
}

std::shared_ptr<IniFile> Parse(std::string bytes) {
    auto ini = std::make_shared<IniFile>();
    ini->bytes = std::move(bytes);
    const std::string& b = ini->bytes;
    if (b.compare(0, 3, kUtf8Bom) == 0)
        ini->bodyStart = 3;
    bool eolKnown = false;
    for (std::size_t pos = ini->bodyStart; pos < b.size();) {
        std::size_t nl = b.find('\n', pos);
        Line line{pos, nl == std::string::npos ? b.size() : nl, nl == std::string::npos ? b.size() : nl + 1};
        if (line.end > line.start && b[line.end - 1] == '\r')
            --line.end;
        if (!eolKnown && nl != std::string::npos) {
            ini->eol = line.end < nl ? "\r\n" : "\n";
            eolKnown = true;
        }
        ini->lines.push_back(line);
        pos = line.next;
    }
    for (std::size_t i = 0; i < ini->lines.size(); ++i) {
        const Line& line = ini->lines[i];
        std::string_view raw = std::string_view(b).substr(line.start, line.end - line.start);
        // Names and values reach the callers as C strings: a NUL byte ends the line's text, so every name listed
        // can be looked up and written by that name.
        raw = raw.substr(0, raw.find('\0'));
        CString text = Utf8ToCString(raw);
        text.Trim(kBlanks);
        if (text.IsEmpty() || text[0] == u';')
            continue;
        if (text[0] == u'[') {
            int close = text.Find(u']');
            if (close > 0) {
                if (!ini->sections.empty())
                    ini->sections.back().endLine = i;
                Section s;
                s.name = text.Mid(1, close - 1).Trim(kBlanks);
                s.folded = Folded(s.name);
                s.header = i;
                s.endLine = ini->lines.size();
                s.lastKeyLine = i;
                ini->sections.push_back(std::move(s));
                continue;
            }
        }
        if (ini->sections.empty())
            continue; // text before the first section belongs to none
        Entry e;
        int eq = text.Find(u'=');
        e.key = eq >= 0 ? text.Left(eq).TrimRight(kBlanks) : text;
        if (e.key.IsEmpty())
            continue;
        e.folded = Folded(e.key);
        e.value = eq >= 0 ? Unquoted(text.Mid(eq + 1).TrimLeft(kBlanks)) : CString();
        e.line = i;
        Section& s = ini->sections.back();
        s.lastKeyLine = i;
        s.entries.push_back(std::move(e));
    }
    return ini;
}

// One lock for every profile call: reads see whole writes, and two writers never lose each other's change.
std::mutex& ProfileMutex() {
    static std::mutex m;
    return m;
}

// Parsed files by path. A file is read on every call (so a change made by anyone is always seen) and
// parsed again only when its bytes differ from the cached ones. Under ProfileMutex.
std::map<std::string, std::shared_ptr<const IniFile>>& Cache() {
    static std::map<std::string, std::shared_ptr<const IniFile>> cache;
    return cache;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    char buf[16384];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The parsed file, or null when it is missing or unreadable. Called under ProfileMutex.
std::shared_ptr<const IniFile> Load(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return nullptr;
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it != cache.end() && it->second->bytes == bytes)
        return it->second;
    std::shared_ptr<const IniFile> ini = Parse(std::move(bytes));
    if (cache.size() >= kMaxCachedFiles)
        cache.clear();
    cache[path] = ini;
    return ini;
}

std::shared_ptr<const IniFile> LoadLocked(LPCTSTR lpFileName) {
    if (!lpFileName || !*lpFileName)
        return nullptr;
    std::string path = ResolvePathNative(lpFileName);
    std::lock_guard<std::mutex> lock(ProfileMutex());
    return Load(path);
}

const Section* FindSection(const IniFile* ini, const CString& name) {
    if (!ini)
        return nullptr;
    CString folded = Folded(CString(name).Trim(kBlanks));
    for (const Section& s : ini->sections)
        if (s.folded == folded)
            return &s;
    return nullptr;
}

const Entry* FindEntry(const Section* s, const CString& key) {
    if (!s)
        return nullptr;
    CString folded = Folded(CString(key).Trim(kBlanks));
    for (const Entry& e : s->entries)
        if (e.folded == folded)
            return &e;
    return nullptr;
}

DWORD CopyText(const CString& text, LPTSTR buf, DWORD nSize) {
    DWORD n = static_cast<DWORD>(text.GetLength());
    if (n > nSize - 1)
        n = nSize - 1;
    std::char_traits<char16_t>::copy(buf, text.GetString(), n);
    buf[n] = 0;
    return n;
}

// A list of names, each followed by a zero, then one more zero; a list too long for the buffer is cut
// and still ends with two zeros.
DWORD CopyList(const std::vector<CString>& names, LPTSTR buf, DWORD nSize) {
    std::u16string all;
    for (const CString& n : names) {
        all += n.str();
        all.push_back(0);
    }
    if (all.size() + 1 <= nSize) {
        std::char_traits<char16_t>::copy(buf, all.data(), all.size());
        buf[all.size()] = 0;
        return static_cast<DWORD>(all.size());
    }
    if (nSize < 2) {
        buf[0] = 0;
        return 0;
    }
    std::char_traits<char16_t>::copy(buf, all.data(), nSize - 2);
    buf[nSize - 2] = 0;
    buf[nSize - 1] = 0;
    return nSize - 2;
}

std::vector<CString> SectionNames(const IniFile* ini) {
    std::vector<CString> names;
    if (!ini)
        return names;
    std::vector<CString> seen;
    for (const Section& s : ini->sections) {
        bool dup = false;
        for (const CString& f : seen)
            dup = dup || f == s.folded;
        if (!dup) {
            seen.push_back(s.folded);
            names.push_back(s.name);
        }
    }
    return names;
}

std::vector<CString> KeyNames(const Section* s) {
    std::vector<CString> names;
    if (!s)
        return names;
    std::vector<CString> seen;
    for (const Entry& e : s->entries) {
        bool dup = false;
        for (const CString& f : seen)
            dup = dup || f == e.folded;
        if (!dup) {
            seen.push_back(e.folded);
            names.push_back(e.key);
        }
    }
    return names;
}

// The value of a key, or null when the file, section or key is missing.
bool LookUp(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpFileName, CString& value) {
    std::shared_ptr<const IniFile> ini = LoadLocked(lpFileName);
    const Entry* e = FindEntry(FindSection(ini.get(), lpAppName), lpKeyName);
    if (!e)
        return false;
    value = e->value;
    return true;
}

CString DefaultText(LPCTSTR lpDefault) {
    CString d(lpDefault);
    d.TrimRight(u" \t");
    return d;
}

bool HasLineBreak(LPCTSTR s) {
    for (; s && *s; ++s)
        if (*s == u'\r' || *s == u'\n')
            return true;
    return false;
}

// Writes the bytes over the file through a temporary file in the same folder, so that a failure half
// way leaves the old file whole. Falls back to writing in place when the folder takes no new file.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    static std::atomic<unsigned> counter{0};
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    std::string tmp = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool inPlace = fd < 0;
    if (inPlace) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
    } else if (existed) {
        [[maybe_unused]] int r = ::fchmod(fd, st.st_mode & 07777);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    bool ok = ::close(fd) == 0 && done == bytes.size();
    if (inPlace)
        return ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(tmp.c_str());
    return false;
}

bool FolderExists(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

DWORD GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString,
                              DWORD nSize, LPCTSTR lpFileName) {
    if (!lpReturnedString || nSize == 0)
        return 0;
    if (!lpAppName) {
        std::shared_ptr<const IniFile> ini = LoadLocked(lpFileName);
        return CopyList(SectionNames(ini.get()), lpReturnedString, nSize);
    }
    if (!lpKeyName) {
        std::shared_ptr<const IniFile> ini = LoadLocked(lpFileName);
        return CopyList(KeyNames(FindSection(ini.get(), lpAppName)), lpReturnedString, nSize);
    }
    CString value;
    if (!LookUp(lpAppName, lpKeyName, lpFileName, value))
        value = DefaultText(lpDefault);
    return CopyText(value, lpReturnedString, nSize);
}

CString GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPCTSTR lpFileName,
                                DWORD nSize) {
    CString value;
    if (!lpAppName || !lpKeyName || !LookUp(lpAppName, lpKeyName, lpFileName, value))
        value = DefaultText(lpDefault);
    if (nSize == 0)
        return CString();
    if (static_cast<DWORD>(value.GetLength()) > nSize - 1)
        return value.Left(static_cast<int>(nSize - 1));
    return value;
}

UINT GetPrivateProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault, LPCTSTR lpFileName) {
    CString value;
    if (!lpAppName || !lpKeyName || !LookUp(lpAppName, lpKeyName, lpFileName, value))
        return static_cast<UINT>(nDefault);
    const char16_t* p = value.GetString();
    while (*p == u' ' || *p == u'\t')
        ++p;
    bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    if (*p < u'0' || *p > u'9')
        return static_cast<UINT>(nDefault);
    long long v = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        if (v <= static_cast<long long>(UINT_MAX))
            v = v * 10 + (*p - u'0');
    if (negative)
        v = -v;
    if (v > static_cast<long long>(UINT_MAX))
        v = UINT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<UINT>(v);
}

BOOL WritePrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName) {
    if (!lpAppName || !lpFileName || !*lpFileName)
        return FALSE;
    if (HasLineBreak(lpAppName) || HasLineBreak(lpKeyName))
        return FALSE;
    CString section = CString(lpAppName).Trim(kBlanks);
    CString key = CString(lpKeyName).Trim(kBlanks);
    if (lpKeyName && key.IsEmpty())
        return FALSE;
    CString value(lpString);
    value.Replace(u'\r', u' ');
    value.Replace(u'\n', u' ');

    std::string path = ResolvePathNative(lpFileName);
    std::lock_guard<std::mutex> lock(ProfileMutex());
    // A link is followed, so that the file it points to is changed and the link stays.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    std::shared_ptr<const IniFile> ini = Load(path);
    const bool deleting = !lpKeyName || !lpString;
    if (!ini) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            return FALSE; // there but unreadable: never overwrite it
        if (deleting)
            return TRUE; // nothing to delete
        if (!FolderExists(path))
            return FALSE;
        ini = Parse(std::string());
    }
    const std::string& b = ini->bytes;
    const std::string& eol = ini->eol;
    std::string out;

    if (!lpKeyName) {
        // Delete every section of that name, from its header to the next section.
        CString folded = Folded(section);
        std::size_t from = 0;
        bool any = false;
        for (const Section& s : ini->sections) {
            if (s.folded != folded)
                continue;
            std::size_t begin = ini->lines[s.header].start;
            std::size_t end = s.endLine < ini->lines.size() ? ini->lines[s.endLine].start : b.size();
            out.append(b, from, begin - from);
            from = end;
            any = true;
        }
        if (!any)
            return TRUE;
        out.append(b, from, std::string::npos);
    } else {
        const Section* s = FindSection(ini.get(), section);
        const std::string keyLine = CStringToUtf8(key) + "=" + CStringToUtf8(value);
        if (!lpString) {
            // Delete the key (every line of that name in the section).
            if (!FindEntry(s, key))
                return TRUE;
            CString folded = Folded(key);
            std::size_t from = 0;
            for (const Entry& e : s->entries) {
                if (e.folded != folded)
                    continue;
                const Line& line = ini->lines[e.line];
                out.append(b, from, line.start - from);
                from = line.next;
            }
            out.append(b, from, std::string::npos);
        } else if (const Entry* e = FindEntry(s, key)) {
            // Replace the key's line, keeping the key as the file spells it and the line's own line break.
            const Line& line = ini->lines[e->line];
            out.append(b, 0, line.start);
            out += CStringToUtf8(e->key) + "=" + CStringToUtf8(value);
            out.append(b, line.end, std::string::npos);
        } else if (s) {
            // A new key after the section's last key (or its header).
            const Line& after = ini->lines[s->lastKeyLine];
            out.append(b, 0, after.next);
            if (b[after.next - 1] == '\n')
                out += keyLine + eol;
            else if (after.end < after.next) // the file's last line, ended by a lone carriage return
                out += "\n" + keyLine;
            else // the file's last line, without a line break
                out += eol + keyLine;
            out.append(b, after.next, std::string::npos);
        } else {
            // A new section at the end of the file.
            out = b;
            if (out.size() > ini->bodyStart && out.back() != '\n')
                out += out.back() == '\r' ? std::string("\n") : eol;
            out += "[" + CStringToUtf8(section) + "]" + eol + keyLine + eol;
        }
    }
    if (out == b && !b.empty())
        return TRUE;
    return WriteFileBytes(path, out) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionNames(LPTSTR lpszReturnBuffer, DWORD nSize, LPCTSTR lpFileName) {
    if (!lpszReturnBuffer || nSize == 0)
        return 0;
    std::shared_ptr<const IniFile> ini = LoadLocked(lpFileName);
    return CopyList(SectionNames(ini.get()), lpszReturnBuffer, nSize);
}

std::vector<CString> GetPrivateProfileSectionNames(LPCTSTR lpFileName) {
    std::shared_ptr<const IniFile> ini = LoadLocked(lpFileName);
    return SectionNames(ini.get());
}

std::vector<CString> GetPrivateProfileKeyNames(LPCTSTR lpAppName, LPCTSTR lpFileName) {
    if (!lpAppName)
        return {};
    std::shared_ptr<const IniFile> ini = LoadLocked(lpFileName);
    return KeyNames(FindSection(ini.get(), lpAppName));
}
