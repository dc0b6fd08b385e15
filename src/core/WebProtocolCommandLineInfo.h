#pragma once

// The command line of a start through the program's URL scheme: "qdzep4://rgs", any number of '/' and
// of '?', then a query "login_name=...&pwd=...&lang=...&account_type=...&token=..." in plain text, or the
// upper-case hexadecimal AES-128-ECB ciphertext of such a query (AES key 1). A query with at least one "&"
// is plain; any other is ciphertext. Values are taken as they stand (no percent-decoding).
//
// The values only pre-fill the login window; the user still starts the login. The log never receives the
// password, the token or the ciphertext that holds them: they are masked.

#include "platform/String.h"
#include "platform/Types.h"
#include "platform/WinApp.h"

// The base's members keep their defaults: no argument is passed on to it, so the shell command stays the
// framework's new-document command.
class CWebProtocolCommandLineInfo : public CCommandLineInfo {
public:
    CWebProtocolCommandLineInfo();
    ~CWebProtocolCommandLineInfo() override = default;

    // Called by the framework's command-line parse once per argument, in order.
    void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override;

    CString m_strPwd;                   // "pwd="
    CString m_strLoginName;             // "login_name="
    CString m_strLang = u"zh_CN";       // "lang="
    CString m_strAccountType = u"real"; // "account_type="
    CString m_strToken;                 // "token="; start-up does not use it
    int bRgsLogin = 0;                  // 1 when a URL-scheme start carried both a login name and a password
};

// The text with the values of its "pwd=" and "token=" items replaced by "***" (keys matched ignoring
// case, a value running to the next '&'), for the log.
CString MaskSchemeSecrets(const CString& strText);

// true when the text is a price: digits 0 to 9 with at most one '.', and at least one digit ("1.25", "3",
// ".5"); false for "", "...", "1.2.3", "1,25" and "-3".
bool IsNumericText(const CString& strText);
