#pragma once

// Small text helpers of the web windows.

#include <vector>

#include "platform/HtmlView.h"
#include "platform/Messages.h"
#include "platform/String.h"

// Text escaped for HTML element content and quoted attribute values.
CString HtmlEscape(const CString& text);

// TRUE when the text is an address of the http or https scheme (the scheme in any case), the only links the web
// windows hand to the shell.
BOOL IsWebAddress(const CString& strUrl);
// Opens a web address with the shell, telling the user as OpenAddressOrTell does when no program opens it; any
// other link is dropped with a log line (FALSE).
BOOL OpenWebLink(HWND hOwner, const CString& strUrl);
// Opens an address (a web page, or a file or folder of the program's) with the desktop's opener. When no program
// can be started for it, the user is told in a message box that names the address (without its query), and the log
// says so. FALSE then.
BOOL OpenAddressOrTell(HWND hOwner, const CString& strAddress);
// The address without its query and fragment, for log lines (queries carry session ids and tickets).
CString UrlForLog(const CString& strUrl);
// Where a web dialog's page may go once the dialog's own actions are matched: a web address opens with the shell,
// a local file loads, any other scheme is refused with a log line naming the dialog. TRUE when the view must not
// follow the link.
BOOL DivertPageLink(HWND hOwner, const CString& strUrl, const char16_t* pszDialog);
// The web addresses of the current environment's server file (the news and report services, the [URL] items of
// the interface language): the origins the web windows' pages may load from besides the program folder.
std::vector<CString> ConfiguredWebOrigins();

// A page of the program folder in an interface language: the stem ("htmlpage/busy") with "_tr" for traditional
// Chinese (1) or "_en" for English (2), then "_white" in the light skin, then ".html" (htmlpage/busy_en_white.html).
// The full path. When the language's page is missing, the simplified Chinese page of the skin, and the log names the
// missing file.
CString LangPagePath(const CString& strStem, int nLanguage, bool bWhite = false);

// The words a web view shows in the interface's language when the browser engine cannot start (detail: the program,
// library or entry the problem names); empty when the language tables have none.
CString BrowserProblemText(BrowserEngineProblem problem, const CString& strDetail);
// Gives the web views those words; the application calls it at its start.
void RegisterBrowserProblemTexts();
