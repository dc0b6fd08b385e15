/*
 * Makes the program the current user's handler for its URL scheme in two steps: a desktop entry
 * that names the program, then a default-handler line in mimeapps.list. An entry that already runs
 * the same program ends the call before either file is written.
 */
#include "core/UrlScheme.h"

#include <filesystem>
#include <system_error>

#include "core/DesktopEntry.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/String.h"

int RegisterUrlScheme(LPCTSTR pszExePath) {
    if (!pszExePath || !pszExePath[0])
        return URL_SCHEME_FAILED;
    const std::string strProgram = Utf16ToUtf8(pszExePath);
    const std::string strDataHome = XdgDataHome();
    const std::string strConfigHome = XdgConfigHome();
    if (strDataHome.empty() || strConfigHome.empty())
        return URL_SCHEME_FAILED;
    const std::string strEntry = strDataHome + "/applications/" + kUrlSchemeEntryFile;

    std::string strRegistered;
    if (ReadDesktopEntryProgram(strEntry, strRegistered) && strRegistered == strProgram)
        return URL_SCHEME_ALREADY_REGISTERED;

    const std::string strScheme = kUrlSchemeName;
    // Serves both as the entry's MimeType and as the key in mimeapps.list, so the two files must
    // be given the same text.
    const std::string strMime = "x-scheme-handler/" + strScheme;
    if (!WriteDesktopEntry(strEntry, {{"Type", "Application"},
                                      {"Name", strScheme + "Protocol"},
                                      {"Exec", MakeExecLine(strProgram, "%u")},
                                      {"MimeType", strMime + ";"},
                                      {"NoDisplay", "true"}}))
        return URL_SCHEME_FAILED;

    // Make the entry the scheme's default handler; the rest of mimeapps.list stays as it was.
    std::error_code ec;
    // The error_code overload keeps a failure from throwing. ec is not read: the result of the
    // write below decides.
    std::filesystem::create_directories(strConfigHome, ec);
    const CString strMimeApps = Utf8ToCString(strConfigHome + "/mimeapps.list");
    if (!WritePrivateProfileString(u"Default Applications", Utf8ToCString(strMime), Utf8ToCString(kUrlSchemeEntryFile),
                                   strMimeApps))
        return URL_SCHEME_FAILED;
    return URL_SCHEME_REGISTERED;
}
