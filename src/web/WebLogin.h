#pragma once

// The web login of the message service (loginApi), one request for the report window's sign-on and the message
// centre: the parameter text (each value percent-encoded, so a password holding "&" or "=" stays one value),
// encrypted for the API user's key, Base64'd and percent-encoded, sent as the form body of a POST so that no
// address carries it; and the reading of its reply. The sign-on's next request (sso/register) and the report page
// address are built here too.

#include <cstdint>
#include <string>

#include "platform/String.h"

// The message centre's reply file of the web login, under the program folder (each report window has its own pair).
constexpr const char16_t* WEB_LOGIN_REPLY_FILE = u"config/redirect.txt";

struct WebLoginParams {
    CString userId;   // the trading login name
    CString password; // the trading password
    int langType = 0; // the text language: 0 simplified Chinese
    bool demo = false;
    CString companyId;
    std::int64_t now = 0; // seconds since 1970
};

struct WebLoginRequest {
    CString url;      // "<base>/loginApi?apiUser=<user>"; empty when the request cannot be made
    std::string body; // "param=<encoded parameter>"
};

struct WebLoginReply {
    bool success = false; // the first line holds "code":"success"
    CString token;
    CString sid;
    bool hasExpireTime = false;
    std::int64_t expireTime = 0; // milliseconds since 1970
    std::int64_t customerId = 0;
};

// "zh_CN" for the text language 0, else "zh_TW" (traditional Chinese and English alike).
CString WebLangTag(int langType);
// "userId=..&password=..&lang=..&userType=..&companyId=..&platTypeKey=wkst&timeStamp=<now>000", ANSI bytes.
std::string WebLoginParamText(const WebLoginParams& params);
// The request for the base address and API user; an empty address when the API user is no safe key name or the
// encryption gives nothing (logged).
WebLoginRequest BuildWebLoginRequest(const CString& strBaseUrl, const CString& strApiUser,
                                     const WebLoginParams& params);
// The same from the program's stores: the trade data's login name and password, the text language, the
// environment, the company id and the message service's address.
WebLoginRequest BuildSessionWebLoginRequest();

// Reads the first line of a loginApi reply (at most 1,023 bytes).
WebLoginReply ParseWebLoginReply(const std::string& text);
// The ticket of an sso/register reply (first line): empty without "code":"success" or a "data" text.
CString ParseSsoTicket(const std::string& text);

// "<base>/sso/register?_sid=..&loginname=<customer
// id>&weblinkId=WKST_REPORT&fromURL=WKST&toURL=<report>/tradeRecord.do", each value encoded.
CString BuildSsoRegisterUrl(const CString& strNewsBase, const CString& strReportBase, const CString& strSid,
                            std::int64_t customerId);
// The time-zone text of the report service: "GMT-5", "GMT+0", "GMT+8".
CString ReportTimeZoneText(int nZoneHours);
// "<report>/rgsLogin.rgs?token=<ticket>&lang=..&platform=ZEP4&service=<encoded service text>".
CString BuildReportPageUrl(const CString& strReportBase, const CString& strTicket, int langType, int nZoneHours,
                           const CString& strAccountSessionId);
