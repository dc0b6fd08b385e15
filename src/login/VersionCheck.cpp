/*
 * Requests the newest version, offers an update and hands it to a separate updater program. Start
 * sends the request; OnUpdateCheck reads a reply, compares its version with the running one, asks
 * the user and launches the updater, then ends the process. A reply may instead ask for a later
 * retry, which is granted once. PostStartReport is independent of this: it posts a description of
 * the program and its campaign values to the log service.
 */
#include "login/VersionCheck.h"

#include <unistd.h>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Wnd.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kTextCaption = 61680;
constexpr UINT kTextOffer = 61683;
constexpr UINT kTextForced = 61686;
constexpr int kForceUpdate = 2;
constexpr int kForceRetry = 99;
constexpr const char16_t* kUpdater = u"Update";
constexpr const char* kPackageName = "zov.oz.eredez";

int IniInt(const CString& file, const char16_t* section, const char16_t* key) {
    return static_cast<int>(GetPrivateProfileInt(section, key, 0, file));
}

// Quotes and backslashes get a backslash in front; control characters are dropped, not escaped.
// The cast to unsigned keeps bytes from 0x80 up, which would be negative where char is signed and
// so be lost from UTF-8 text.
std::string JsonEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out;
}

} // namespace

// atoi stops at the first character that is no digit, so each part ends at its dot: "3.12.5" gives
// 3, 12 and 5, and "3.12" gives 3, 12 and 0. Text without a dot yields 0.
std::int64_t VersionNumberOf(const CString& version) {
    const std::string text = CStringToAnsi(version);
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        return 0;
    const size_t dot2 = text.find('.', dot + 1);
    const int a = std::atoi(text.c_str());
    const int b = std::atoi(text.c_str() + dot + 1);
    const int c = dot2 == std::string::npos ? 0 : std::atoi(text.c_str() + dot2 + 1);
    return ComposeVersion(a, b, c);
}

std::string BuildStartReportBody() {
    const CString ini = GetAppDir() + u"config/qdsvr.ini";
    // The parts are joined without dots, so 3, 12 and 5 become "3125"; a missing key counts as 0.
    // This text is not the composed number used for comparing versions.
    const std::string version = std::to_string(IniInt(ini, u"Version", u"Major")) +
                                std::to_string(IniInt(ini, u"Version", u"Minor")) +
                                std::to_string(IniInt(ini, u"Version", u"ThirdVer"));
    const std::string regReal = CStringToAnsi(
        GetPrivateProfileString(u"URL", u"RegReal", u"", GetAppDir() + u"config/qdsvrReal.ini").Left(260));
    // The campaign values come from the query part of the registration address. Without a question
    // mark the whole text is parsed.
    const size_t q = regReal.find('?');
    const std::map<std::string, std::string> params =
        ParseQueryString(q == std::string::npos ? regReal.c_str() : regReal.c_str() + q + 1);
    // A missing parameter becomes an empty string, so the body has the same fields every time.
    auto utm = [&](const char* key) {
        const auto it = params.find(key);
        return JsonEscape(it == params.end() ? std::string() : it->second);
    };
    return std::string("{\"package_name\":\"") + kPackageName + "\",\"version\":\"" + version + "\",\"source\" : \"" +
           utm("utm_source") + "\",\"deviceType\" : \"Wkst\",\"media\" : \"" + utm("utm_medium") +
           "\",\"brand_series\" : \"" + utm("utm_campaign") + "\",\"brand_word\" : \"" + utm("utm_content") +
           "\",\"key_word\" : \"" + utm("utm_term") + "\",\"deviceModel\" : \"\"}";
}

void CVersionCheck::Start(HWND hWnd) {
    // Without the message service's address there is nobody to ask.
    CString base, companyId;
    CConfig::GetInstance()->GetNewsRedirect(base, companyId);
    if (base.Left(7) != u"http://" && base.Left(8) != u"https://") {
        WriteLog(1, u"version check: no message service address");
        return;
    }
    m_webPage.RequestVersionInfo(hWnd);
}

LRESULT CVersionCheck::OnUpdateCheck(CWnd* pLoginWnd, LPARAM lParam) {
    if (lParam == 0)
        return 0;
    CString version, comment, url;
    int force = 0;
    if (!CWebPageDlg::ParseVersionReply(static_cast<int>(lParam), &version, &comment, &url, &force)) {
        // An unusable reply also ends a pending retry, since a window timer repeats until it is
        // killed.
        if (pLoginWnd)
            pLoginWnd->KillTimer(TIMER_VERSION_RETRY);
        return 0;
    }
    if (force == kForceRetry) {
        // The service asks to be asked again later (the reply reader sets the value only on a usable reply): one
        // retry per run, no offer.
        if (pLoginWnd)
            pLoginWnd->KillTimer(TIMER_VERSION_RETRY);
        // Nothing here clears the flag, so a second retry reply from the service ends without a
        // new timer.
        if (!m_bRetried && pLoginWnd) {
            m_bRetried = TRUE;
            pLoginWnd->SetTimer(TIMER_VERSION_RETRY, kVersionRetryMs, nullptr);
        }
        return 0;
    }
    CConfig* config = CConfig::GetInstance();
    // Stored before the comparison, so the newest version is known even when no offer follows.
    config->m_strNewestVersion = version;
    // Both numbers are 64-bit compositions, so a major version past 327 still compares right.
    if (VersionNumberOf(version) <= config->m_nVersion)
        return 0;
    const bool forced = force == kForceUpdate;
    const CString text = LoadLangText(forced ? kTextForced : kTextOffer);
    const CString caption = LoadLangText(kTextCaption);
    const UINT flags = forced ? 0 : 1;
    const int answer = m_pfnAsk ? m_pfnAsk(text, caption, flags) : ShowMessageBoxEx(text, caption, flags);
    // Only answer 1 accepts an optional update. A forced one goes on whatever the answer is.
    if (answer != 1 && !forced)
        return 0;

    // Only a web address is handed to the updater.
    const CString safeUrl = (url.Left(7) == u"http://" || url.Left(8) == u"https://") ? url : CString();
    m_strUpdater = GetAppDir() + kUpdater;
    CString lang, ver, address, restart, note;
    lang.Format(u"-lang:%d", CLangPublic::GetInstance()->m_nLangType);
    ver.Format(u"-version:%s", version.GetString());
    address.Format(u"-url:%s", safeUrl.GetString());
    TCHAR path[1024] = {};
    GetModuleFileName(nullptr, path, 1023);
    CString exe(path);
    // Only the file name is passed on: "/opt/app/prog" has its last slash at 8, so the text from 9
    // on is "prog".
    const int slash = exe.ReverseFind(u'/');
    restart.Format(u"-restart_exe:%s", slash < 0 ? u"tessera" : exe.Mid(slash + 1).GetString());
    note.Format(u"-comment:%s", comment.GetString());
    m_updaterArgs = {u"-first", lang, ver, address, restart, note};
    WriteLog(1, u"update: %s %s %s %s %s %s", m_strUpdater.GetString(), m_updaterArgs[0].GetString(), lang.GetString(),
             ver.GetString(), address.GetString(), restart.GetString());
    // With no updater present the program keeps running, and the log entry is the only trace of
    // the accepted offer.
    if (!PathFileExists(m_strUpdater)) {
        WriteLog(1, u"update: no updater in the program folder; version %s is offered at %s", version.GetString(),
                 safeUrl.GetString());
        return 0;
    }
    // The process may end only after the updater has started; on failure the user keeps a running
    // program.
    if (!StartProcess(m_strUpdater, m_updaterArgs)) {
        WriteLog(1, u"update: the updater could not be started");
        return 0;
    }
    // A replaced exit function may return, and the handler then ends normally with 0.
    if (m_pfnExit)
        m_pfnExit(0);
    else
        _exit(0); // ends at once, without the normal shut-down: the updater replaces the files
    return 0;
}

void CVersionCheck::PostStartReport() {
    const CString base = GetPrivateProfileString(u"log", u"Url", u"", GetAppDir() + u"config/qdclt.ini").Left(260);
    const std::string url = CStringToUtf8(base) + "/public/app/startLog";
    const std::string body = BuildStartReportBody();
    std::string reply;
    int len = 0;
    // The outcome is only logged, so a failed report does not affect the caller, and the reply
    // text is discarded.
    const int rc = HttpPostJson(nullptr, url.c_str(), body.c_str(), reply, len, TRUE, TRUE, TRUE);
    WriteLog(1, u"Login before log (%d)", rc);
}
