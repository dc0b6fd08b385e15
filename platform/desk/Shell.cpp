// Shell open after a scheme check, and programs started with an argument list.

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/desk/DeskInternal.h"
#include "platform/desk/ShellOpener.h"

extern char** environ;

namespace {

bool DesktopOpen(const char* url) { return QDesktopServices::openUrl(QUrl(QString::fromUtf8(url))); }

std::atomic<desk::ShellOpener> g_opener{&DesktopOpen};

// The canonical program folder, with its trailing '/'.
QString ProgramFolder() {
    QString dir = QFileInfo(desk::ToQ(GetProgramDir())).canonicalFilePath();
    return dir.endsWith('/') ? dir : dir + '/';
}

// The local file a target names (a path or a file: URL), resolved case-insensitively and made canonical
// (links and ".." taken out); empty when it does not exist.
QString LocalFileOf(const QString& target) {
    QString path = target;
    if (target.startsWith("file:", Qt::CaseInsensitive)) path = QUrl(target).toLocalFile();
    if (path.isEmpty()) return {};
    if (QDir::isRelativePath(path)) path = desk::ToQ(GetProgramDir()) + path;
    path = desk::ToQ(ResolvePath(desk::FromQ(path)));
    return QFileInfo(path).canonicalFilePath();
}

// What the opener gets for an allowed target, or empty when the target is refused.
QString AllowedUrl(const QString& target) {
    const QString t = target.trimmed();
    if (t.isEmpty()) return {};
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if ((scheme == "http" || scheme == "https") && url.isValid() && !url.host().isEmpty()) return url.toString();
    // A Windows drive letter is no scheme; anything else with a scheme but file: is refused.
    if (!scheme.isEmpty() && scheme != "file") return {};
    const QString file = LocalFileOf(t);
    if (file.isEmpty() || !file.startsWith(ProgramFolder())) return {};
    return QUrl::fromLocalFile(file).toString();
}

// A target as the log may name it: a web address's query and fragment carry sign-on tickets and session ids.
std::string TargetForLog(const QString& target) {
    const QUrl url(target.trimmed());
    if (url.isValid() && (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()))
        return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString().toStdString() +
               " (query left out)";
    return target.toStdString();
}

} // namespace

namespace desk {
ShellOpener SetShellOpener(ShellOpener opener) { return g_opener.exchange(opener ? opener : &DesktopOpen); }
} // namespace desk

BOOL IsShellOpenAllowed(const CString& target) { return !AllowedUrl(desk::ToQ(target)).isEmpty(); }

HINSTANCE ShellExecute(HWND, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR, int) {
    const CString verb = lpOperation ? CString(lpOperation) : CString();
    const CString target = lpFile ? CString(lpFile) : CString();
    auto refuse = [&](const char* why, int code) {
        PlatformLog("shell open refused (%s): %s", why, TargetForLog(desk::ToQ(target)).c_str());
        return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
    };
    if (!verb.IsEmpty() && verb.CompareNoCase(u"open") != 0) return refuse("verb", SE_ERR_NOASSOC);
    if (lpParameters && *lpParameters) return refuse("parameters", SE_ERR_ACCESSDENIED);
    const QString url = AllowedUrl(desk::ToQ(target));
    if (url.isEmpty()) return refuse("not http, https or a file in the program folder", SE_ERR_ACCESSDENIED);
    if (!g_opener.load()(url.toUtf8().constData())) {
        PlatformLog("shell open failed: %s", TargetForLog(url).c_str());
        return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(SE_ERR_NOASSOC));
    }
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}

BOOL StartProcess(const CString& program, const std::vector<CString>& arguments, DWORD* pProcessId) {
    QString path = desk::ToQ(program);
    if (QDir::isRelativePath(path)) path = desk::ToQ(GetProgramDir()) + path;
    const std::string exe = ResolvePathNative(desk::FromQ(path));
    std::vector<std::string> args;
    args.push_back(exe);
    for (const CString& a : arguments) args.push_back(CStringToUtf8(a));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        PlatformLog("start of %s failed: %s", exe.c_str(), std::strerror(rc));
        return FALSE;
    }
    if (pProcessId) *pProcessId = static_cast<DWORD>(pid);
    // The program runs on its own; its exit status is collected so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return TRUE;
}
