/*
 * Screens the links of the web windows' pages and supplies the escaped text, page paths and
 * engine-problem words those windows use. A web link passes from DivertPageLink through
 * OpenWebLink to OpenAddressOrTell, with IsWebAddress as the gate, and an address logged on the
 * way first loses its query in UrlForLog. Language texts and configured addresses are fetched anew
 * at each call, with nothing kept here between calls.
 */
#include "web/WebText.h"

#include <iterator>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/XmlDocument.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kAddressNotOpenedText = 65000;
// The engine's problems in the order of BrowserEngineProblem.
constexpr UINT kBrowserProblemTexts[] = {65001, 65002, 65003, 65004};
constexpr UINT kWarningIcon = 0x30;
constexpr INT_PTR kShellOpened = 32; // ShellExecute's answers above this one are successes
} // namespace

CString HtmlEscape(const CString& text) {
    return EscapeMarkup(text, true, u"&#39;");
}

BOOL IsWebAddress(const CString& strUrl) {
    CString lower = strUrl.Left(8);
    lower.MakeLower();
    return lower.Left(7) == u"http://" || lower == u"https://";
}

BOOL OpenWebLink(HWND hOwner, const CString& strUrl) {
    if (!IsWebAddress(strUrl)) {
        WriteLog(1, u"link not opened: %s", UrlForLog(strUrl).GetString());
        return FALSE;
    }
    // Without a browser the user is told (F9's news otherwise did nothing to be seen).
    return OpenAddressOrTell(hOwner, strUrl);
}

BOOL OpenAddressOrTell(HWND hOwner, const CString& strAddress) {
    // An empty address fails silently, with neither a log line nor a box.
    if (strAddress.IsEmpty())
        return FALSE;
    // The HINSTANCE that ShellExecute returns is really an integer code, hence the cast before
    // comparing.
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecute(hOwner, u"open", strAddress, nullptr, nullptr, SW_SHOWNORMAL));
    if (result > kShellOpened)
        return TRUE;
    WriteLog(1, u"address not opened (code %d, no program to open it): %s", static_cast<int>(result),
             UrlForLog(strAddress).GetString());
    // The address as far as its query: a query may carry a sign-on ticket, and the box shows one line of it.
    CString text;
    // The language text is itself the format, so each translation must take exactly one string
    // argument.
    text.Format(LoadLangText(kAddressNotOpenedText), UrlForLog(strAddress).GetString());
    ShowMessageBox(text, kWarningIcon, hOwner);
    return FALSE;
}

CString UrlForLog(const CString& strUrl) {
    const int cut = strUrl.FindOneOf(u"?#");
    return cut < 0 ? strUrl : strUrl.Left(cut);
}

BOOL DivertPageLink(HWND hOwner, const CString& strUrl, const char16_t* pszDialog) {
    if (IsWebAddress(strUrl)) {
        OpenWebLink(hOwner, strUrl);
        // TRUE even when the shell could not open it: the view must not follow a web link in
        // either case.
        return TRUE;
    }
    CString scheme = strUrl.Left(5);
    scheme.MakeLower();
    if (scheme != u"file:" && strUrl.Find(u"://") >= 0) {
        WriteLog(1, u"%s navigation refused: %s", pszDialog, UrlForLog(strUrl).GetString());
        return TRUE;
    }
    return FALSE;
}

namespace {
constexpr int kUrlItems = 21;
}

std::vector<CString> ConfiguredWebOrigins() {
    const CConfig* config = CConfig::GetInstance();
    std::vector<CString> origins;
    std::vector<CString> urls = {config->m_strNewsRedirect, config->m_strReportRedirect, config->m_strReportUrl};
    // The [URL] items of the interface language's section (past the last item the text is empty).
    for (int item = 1; item <= kUrlItems; ++item)
        urls.push_back(CClientConfig::GetInstance()->GetUrl(item));
    // Drops empty and non-web entries; order and duplicates are kept.
    for (const CString& url : urls) {
        if (IsWebAddress(url))
            origins.push_back(url);
    }
    return origins;
}

CString BrowserProblemText(BrowserEngineProblem problem, const CString& strDetail) {
    // The unsigned cast turns a negative value into a huge index, so the one bound check catches
    // both ends.
    const auto index = static_cast<std::size_t>(problem);
    if (index >= std::size(kBrowserProblemTexts))
        return CString();
    const CString format = LoadLangText(kBrowserProblemTexts[index]);
    // A text without the placeholder, an empty one included, is returned unformatted and the
    // detail is dropped.
    if (format.Find(u"%s") < 0)
        return format;
    CString text;
    text.Format(format, strDetail.GetString());
    return text;
}

void RegisterBrowserProblemTexts() {
    // Passes the function, not its text, so the words are loaded when it is called.
    SetBrowserProblemWords(&BrowserProblemText);
}

CString LangPagePath(const CString& strStem, int nLanguage, bool bWhite) {
    const char16_t* const skin = bWhite ? u"_white.html" : u".html";
    const CString simplified = GetAppDir() + strStem + skin;
    // Any language but these two gets the simplified page, without a check that it exists.
    if (nLanguage != LANG_TRADITIONAL_CHINESE && nLanguage != LANG_ENGLISH)
        return simplified;
    const CString page = GetAppDir() + strStem + (nLanguage == LANG_ENGLISH ? u"_en" : u"_tr") + skin;
    if (PathFileExists(page))
        return page;
    WriteLog(1, u"page %s missing, the simplified one shown", page.GetString());
    return simplified;
}
