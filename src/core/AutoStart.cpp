/*
 * Registers the program to start with the session by writing desktop entries into autostart
 * folders. EnableAutoStart reads the switch and the name, tries the machine-wide entry through
 * SetRunValue and falls back to CreateStartupShortcut. EntryPath turns each name into a path and
 * answers a refused name with an empty string, which callers must test before touching a file. The
 * files themselves are the only state kept here.
 */
#include "core/AutoStart.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Config.h"
#include "core/DesktopEntry.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

constexpr const char* kEntryExtension = ".desktop";

std::string SystemAutostartDir() {
    return XdgSystemConfigDir() + "/autostart";
}

// The user's autostart folder; empty when the user has no configuration folder.
std::string UserAutostartDir() {
    // An empty configuration folder must stay empty; appending to it would give "/autostart" at
    // the file system root.
    const std::string strConfig = XdgConfigHome();
    return strConfig.empty() ? std::string() : strConfig + "/autostart";
}

// The entry's path in the folder, or empty when the folder or the name is unusable.
std::string EntryPath(const std::string& strDir, const CString& strName) {
    if (strDir.empty() || !IsSafeFolderName(strName))
        return std::string();
    // With the default system folder, the name "Quotes" gives "/etc/xdg/autostart/Quotes.desktop".
    return strDir + "/" + CStringToUtf8(strName) + kEntryExtension;
}

bool IsFile(const std::string& strPath) {
    std::error_code ec;
    // The error_code form makes a file system error count as "no file" instead of throwing.
    return !strPath.empty() && std::filesystem::is_regular_file(strPath, ec);
}

// true when the entry runs this program.
bool RunsThisProgram(const std::string& strEntry, const CString& strExe) {
    CString strTarget;
    return ResolveShortcutTarget(Utf8ToCString(strEntry), strTarget) && strTarget.CompareNoCase(strExe) == 0;
}

} // namespace

void EnableAutoStart() {
    // The returned pointer is dropped; the call is made before the autorun flag and name are read.
    CConfig::GetInstance();
    if (!GetAutoRunFlag())
        return;
    const CString strName = GetAutoRunName();
    if (!SetRunValue(strName))
        CreateStartupShortcut(strName);
}

CString GetRunKeyPath() {
    return Utf8ToCString(SystemAutostartDir());
}

bool SetRunValue(const CString& strName) {
    const std::string strEntry = EntryPath(SystemAutostartDir(), strName);
    if (strEntry.empty())
        return false;
    const CString strExe = GetModuleFilePath();
    // Checking first lets this succeed for a user who may not write the folder, provided the entry
    // is already right. An entry of this name that runs something else is overwritten.
    if (RunsThisProgram(strEntry, strExe))
        return true;
    return WriteDesktopEntry(strEntry, {{"Type", "Application"},
                                        {"Name", CStringToUtf8(strName)},
                                        {"Exec", MakeExecLine(CStringToUtf8(strExe), std::string())}});
}

bool RemoveRunValue(const CString& strName) {
    const std::string strEntry = EntryPath(SystemAutostartDir(), strName);
    // std::remove gives 0 on success, so an entry that did not exist also returns false.
    return !strEntry.empty() && std::remove(strEntry.c_str()) == 0;
}

bool GetRunKeyValue(const CString& strName) {
    // Tests that the file exists, not which program it runs.
    return IsFile(EntryPath(SystemAutostartDir(), strName));
}

bool CreateStartupShortcut(const CString& strName) {
    const std::string strCommon = EntryPath(SystemAutostartDir(), strName);
    const std::string strUser = EntryPath(UserAutostartDir(), strName);
    // The system folder path is never empty, so an empty path here means that the name was
    // refused.
    if (strCommon.empty())
        return false;
    const CString strTarget = GetModuleFilePath();
    // "/opt/app/run" has its last slash at 8, which gives "/opt/app". Without a slash ReverseFind
    // returns -1, and the limit of 0 makes the folder empty.
    const CString strFolder = strTarget.Left(std::max(strTarget.ReverseFind(u'/'), 0));

    CreateShortcut(strTarget, strFolder, Utf8ToCString(strCommon));
    // CreateShortcut returns TRUE even when writing failed, so the file's presence decides. An
    // older entry that could not be rewritten counts too.
    if (IsFile(strCommon))
        return true;
    if (strUser.empty())
        return false;
    if (IsFile(strUser))
        return true;
    CreateShortcut(strTarget, strFolder, Utf8ToCString(strUser));
    return IsFile(strUser);
}

BOOL RemoveStartupShortcuts(const CString& strName) {
    for (const std::string& strDir : {SystemAutostartDir(), UserAutostartDir()}) {
        const std::string strEntry = EntryPath(strDir, strName);
        if (!strEntry.empty())
            std::remove(strEntry.c_str());
    }
    return FALSE;
}

bool HasStartupShortcut() {
    const CString strExe = GetModuleFilePath();
    for (const std::string& strDir : {SystemAutostartDir(), UserAutostartDir()}) {
        std::error_code ec;
        if (strDir.empty() || !std::filesystem::is_directory(strDir, ec))
            continue;
        // Construction and increment both report through ec, so an unreadable folder ends its own
        // scan without throwing and the next folder is still tried.
        for (std::filesystem::directory_iterator it(strDir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& path = it->path();
            // The cheap tests come first, so that only regular .desktop files are opened and
            // parsed. The entry's name does not matter, just its target.
            if (path.extension() == kEntryExtension && IsFile(path.string()) && RunsThisProgram(path.string(), strExe))
                return true;
        }
    }
    return false;
}

BOOL CreateShortcut(const CString& strTarget, const CString& strWorkingDir, const CString& strLinkPath) {
    const std::filesystem::path link(CStringToUtf8(strLinkPath));
    WriteDesktopEntry(link.string(), {{"Type", "Application"},
                                      {"Name", link.stem().string()},
                                      {"Exec", MakeExecLine(CStringToUtf8(strTarget), std::string())},
                                      {"Path", CStringToUtf8(strWorkingDir)}});
    return TRUE;
}

bool ResolveShortcutTarget(const CString& strLinkPath, CString& strTarget) {
    std::string strProgram;
    if (!ReadDesktopEntryProgram(CStringToUtf8(strLinkPath), strProgram))
        return false;
    strTarget = Utf8ToCString(strProgram);
    // Reached after a successful read; on failure the caller's strTarget is left unchanged.
    return true;
}
