/*
 * Reads and writes desktop-entry files and finds the XDG base directories. A program path passes
 * through two layers of quoting: MakeExecLine quotes it as a command argument, then
 * WriteDesktopEntry escapes the whole value for the file. ReadDesktopEntryProgram undoes them in
 * reverse order, first UnescapeValue through ReadDesktopEntry, then ParseExecProgram. A change to
 * one side of either layer needs the matching change on the other.
 */
#include "core/DesktopEntry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kGroup = "[Desktop Entry]";

// A relative path counts as unset, as the XDG base directory rules require.
std::string AbsoluteEnv(const char* pszName) {
    const char* psz = std::getenv(pszName);
    return (psz && psz[0] == '/') ? std::string(psz) : std::string();
}

// The result is empty when neither the variable nor HOME holds an absolute path, so callers must
// check for that.
std::string HomeRelative(const char* pszEnv, const char* pszFallback) {
    std::string strDir = AbsoluteEnv(pszEnv);
    if (!strDir.empty())
        return strDir;
    const std::string strHome = AbsoluteEnv("HOME");
    return strHome.empty() ? std::string() : strHome + "/" + pszFallback;
}

// The escapes of a desktop-entry string value.
std::string EscapeValue(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    // Only a leading space needs the escape, because the reader skips spaces after '=' but keeps
    // those further in.
    if (!out.empty() && out[0] == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

std::string UnescapeValue(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // An unknown escape keeps its backslash, so "\;" comes through unchanged.
            out += '\\';
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::string XdgDataHome() {
    return HomeRelative("XDG_DATA_HOME", ".local/share");
}

std::string XdgConfigHome() {
    return HomeRelative("XDG_CONFIG_HOME", ".config");
}

// Takes the first absolute directory of the colon-separated list; empty and relative items are
// skipped.
std::string XdgSystemConfigDir() {
    const char* psz = std::getenv("XDG_CONFIG_DIRS");
    std::stringstream dirs(psz ? psz : "");
    std::string strDir;
    while (std::getline(dirs, strDir, ':'))
        if (!strDir.empty() && strDir[0] == '/')
            return strDir;
    return "/etc/xdg";
}

// The program /opt/a$b becomes "/opt/a\$b" with its quotes, and EscapeValue later doubles that
// backslash in the file. The field codes are appended unquoted, so their '%' keeps its meaning.
std::string MakeExecLine(const std::string& strProgram, const std::string& strFieldCodes) {
    // Quoted argument: '"', '`', '$' and '\' take a backslash; a literal '%' is written "%%".
    std::string strExec = "\"";
    for (const char c : strProgram) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            strExec += '\\';
        if (c == '%')
            strExec += '%';
        strExec += c;
    }
    strExec += '"';
    if (!strFieldCodes.empty())
        strExec += " " + strFieldCodes;
    return strExec;
}

// Extracts just the first argument; whatever follows it is ignored. On failure strProgram keeps
// its old value.
bool ParseExecProgram(const std::string& strExec, std::string& strProgram) {
    std::size_t i = strExec.find_first_not_of(" \t");
    if (i == std::string::npos)
        return false;
    std::string strArg;
    if (strExec[i] == '"') {
        bool bClosed = false;
        for (++i; i < strExec.size(); ++i) {
            const char c = strExec[i];
            if (c == '"') {
                bClosed = true;
                break;
            }
            // The character after a backslash is taken literally, so an escaped quote does not end
            // the argument.
            if (c == '\\' && i + 1 < strExec.size())
                ++i;
            strArg += strExec[i];
        }
        if (!bClosed)
            return false;
    } else {
        const std::size_t nEnd = strExec.find_first_of(" \t", i);
        strArg = strExec.substr(i, nEnd == std::string::npos ? std::string::npos : nEnd - i);
    }
    // "%%" stands for one '%'.
    std::string strOut;
    for (std::size_t k = 0; k < strArg.size(); ++k) {
        strOut += strArg[k];
        // Skips the second '%' of a pair; a single '%' stays.
        if (strArg[k] == '%' && k + 1 < strArg.size() && strArg[k + 1] == '%')
            ++k;
    }
    if (strOut.empty())
        return false;
    strProgram = strOut;
    return true;
}

// Returns whether the [Desktop Entry] group was seen, even if it holds no keys. Lines of other
// groups are ignored.
bool ReadDesktopEntry(const std::string& strPath, std::map<std::string, std::string>& keys) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        return false;
    bool bInGroup = false;
    bool bFound = false;
    std::string strLine;
    while (std::getline(in, strLine)) {
        // getline leaves the '\r' of CRLF files, which would spoil the group comparison and the
        // values.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (strLine.empty() || strLine[0] == '#')
            continue;
        if (strLine[0] == '[') {
            bInGroup = strLine == kGroup;
            bFound = bFound || bInGroup;
            continue;
        }
        const std::size_t nEq = strLine.find('=');
        if (!bInGroup || nEq == std::string::npos)
            continue;
        std::string strKey = strLine.substr(0, nEq);
        while (!strKey.empty() && strKey.back() == ' ')
            strKey.pop_back();
        const std::size_t nValue = strLine.find_first_not_of(' ', nEq + 1);
        // emplace does not overwrite, so the first of duplicate keys wins, as does an entry
        // already in the caller's map.
        keys.emplace(strKey, UnescapeValue(nValue == std::string::npos ? std::string() : strLine.substr(nValue)));
    }
    return bFound;
}

// Replaces the whole file, so keys missing from the list are lost. Keys are written unescaped, in
// the order given.
bool WriteDesktopEntry(const std::string& strPath, const std::vector<std::pair<std::string, std::string>>& keys) {
    const std::filesystem::path path(strPath);
    std::error_code ec;
    // The error code is not examined: if the directory is missing, the fopen below fails and
    // reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string strText = std::string(kGroup) + "\n";
    for (const auto& [strKey, strValue] : keys)
        strText += strKey + "=" + EscapeValue(strValue) + "\n";

    // The temporary file sits beside the target so that rename stays on one file system and swaps
    // it in one step; readers see the old file or the new one.
    const std::string strTemp = strPath + ".tmp" + std::to_string(getpid());
    FILE* pFile = std::fopen(strTemp.c_str(), "wb");
    if (!pFile)
        return false;
    const bool bWritten = std::fwrite(strText.data(), 1, strText.size(), pFile) == strText.size();
    // fclose flushes the buffer, so a full disk may show up only here.
    const bool bClosed = std::fclose(pFile) == 0;
    // The mode is set before the rename, so the file never appears under its final name with other
    // permissions.
    if (!bWritten || !bClosed || chmod(strTemp.c_str(), 0644) != 0 ||
        std::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        std::remove(strTemp.c_str());
        return false;
    }
    return true;
}

bool ReadDesktopEntryProgram(const std::string& strPath, std::string& strProgram) {
    std::map<std::string, std::string> keys;
    if (!ReadDesktopEntry(strPath, keys))
        return false;
    const auto it = keys.find("Exec");
    return it != keys.end() && ParseExecProgram(it->second, strProgram);
}
