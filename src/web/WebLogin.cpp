/*
 * Builds the addresses and the form body of a sign-on chain and picks the values out of its
 * replies by plain text search. The login reply gives a sid and a customer id, which the register
 * address takes; the register reply gives a ticket, which the report page address takes. Nothing
 * is sent here, so the caller carries each value to the next step. The session variant only
 * collects the login values from the program's singletons and passes them on.
 */
#include "web/WebLogin.h"

#include <ctime>

#include "core/Cipher.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "login/Logic.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "tradedata/TradeData.h"
#include "web/UrlEncode.h"

namespace {

constexpr std::size_t kFirstLineBytes = 1023;

// Cuts at the line feed or at 1023 bytes, whichever comes first; a text without a line feed counts
// as one line. The carriage return of a CR LF pair is dropped too.
std::string FirstLine(const std::string& text) {
    const std::size_t end = text.find('\n');
    std::string line = text.substr(0, std::min(end == std::string::npos ? text.size() : end, kFirstLineBytes));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The text after the key up to the next quotation mark; empty when either is missing.
std::string QuotedAfter(const std::string& line, const std::string& key) {
    // The key is matched as exact text and ends in the opening quotation mark, so a null value is
    // not found and reads as empty.
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t end = line.find('"', start);
    return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

// The decimal number after the key; absent when the key is missing.
bool NumberAfter(const std::string& line, const std::string& key, std::int64_t& value) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return false;
    // strtoll stops at the comma or brace after the digits and gives 0 when no number follows.
    // With the key missing, value keeps what the caller put there.
    value = std::strtoll(line.c_str() + at + key.size(), nullptr, 10);
    return true;
}

// ANSI bytes, unlike EncodedUtf8, so a Chinese character can give other escapes here than in the
// addresses.
std::string EncodeValue(const CString& value) {
    return UrlEncodeBytes(CStringToAnsi(value));
}

CString EncodedUtf8(const CString& value) {
    std::string out;
    UrlEncode(value, out);
    return Utf8ToWide(out.c_str());
}

} // namespace

CString WebLangTag(int langType) {
    return langType == 0 ? u"zh_CN" : u"zh_TW";
}

std::string WebLoginParamText(const WebLoginParams& p) {
    // The time is turned into milliseconds as text: 1700000000 is written as 1700000000000.
    return "userId=" + EncodeValue(p.userId) + "&password=" + EncodeValue(p.password) +
           "&lang=" + CStringToAnsi(WebLangTag(p.langType)) + "&userType=" + (p.demo ? "demo" : "real") +
           "&companyId=" + EncodeValue(p.companyId) + "&platTypeKey=wkst&timeStamp=" + std::to_string(p.now) + "000";
}

WebLoginRequest BuildWebLoginRequest(const CString& strBaseUrl, const CString& strApiUser,
                                     const WebLoginParams& params) {
    WebLoginRequest request;
    const std::string param = logic::EncryptCenterParam(WebLoginParamText(params), CStringToAnsi(strApiUser));
    // Address and body are filled only past this point, so a failed request has both empty.
    if (param.empty()) {
        WriteLog(1, u"web login parameter could not be made");
        return request;
    }
    request.url = strBaseUrl + u"/loginApi?apiUser=" + Utf8ToWide(UrlEncodeBytes(CStringToUtf8(strApiUser)).c_str());
    request.body = "param=" + param;
    return request;
}

WebLoginRequest BuildSessionWebLoginRequest() {
    CConfig* config = CConfig::GetInstance();
    CTradeData* trade = CTradeData::GetInstance();
    WebLoginParams params;
    params.userId = trade->GetLoginName();
    params.password = trade->GetLoginPassword();
    params.langType = CTextRes::GetInstance()->GetLangType();
    params.demo = config->m_bDemo != 0;
    params.companyId = config->GetCompanyId();
    params.now = static_cast<std::int64_t>(std::time(nullptr));
    return BuildWebLoginRequest(config->GetNewsRedirectUrl(), logic::GetLoginName(), params);
}

WebLoginReply ParseWebLoginReply(const std::string& text) {
    WebLoginReply reply;
    const std::string line = FirstLine(text);
    // Without the marker no value is read, and a failed login leaves each field at its default.
    if (line.find("\"code\":\"success\"") == std::string::npos)
        return reply;
    reply.success = true;
    reply.token = AnsiToCString(QuotedAfter(line, "\"token\":\""));
    reply.sid = AnsiToCString(QuotedAfter(line, "\"sid\":\""));
    reply.hasExpireTime = NumberAfter(line, "\"expireTime\":", reply.expireTime);
    NumberAfter(line, "\"zep4CustomerId\":", reply.customerId);
    return reply;
}

CString ParseSsoTicket(const std::string& text) {
    const std::string line = FirstLine(text);
    if (line.find("\"code\":\"success\"") == std::string::npos)
        return CString();
    return AnsiToCString(QuotedAfter(line, "\"data\":\""));
}

CString BuildSsoRegisterUrl(const CString& strNewsBase, const CString& strReportBase, const CString& strSid,
                            std::int64_t customerId) {
    CString customer;
    customer.Format(u"%I64d", customerId);
    // The encoder escapes the underscore as well, so WKST_REPORT is sent as WKST%5FREPORT.
    return strNewsBase + u"/sso/register?_sid=" + EncodedUtf8(strSid) + u"&loginname=" + EncodedUtf8(customer) +
           u"&weblinkId=" + EncodedUtf8(u"WKST_REPORT") + u"&fromURL=" + EncodedUtf8(u"WKST") + u"&toURL=" +
           EncodedUtf8(strReportBase + u"/tradeRecord.do");
}

CString ReportTimeZoneText(int nZoneHours) {
    CString text;
    // %d writes the minus sign itself; only zero and positive hours need the plus.
    text.Format(nZoneHours < 0 ? u"GMT%d" : u"GMT+%d", nZoneHours);
    return text;
}

CString BuildReportPageUrl(const CString& strReportBase, const CString& strTicket, int langType, int nZoneHours,
                           const CString& strAccountSessionId) {
    CString service = strReportBase + u"/tradeRecord.do?locale=zh_CN&timeZones=" + ReportTimeZoneText(nZoneHours);
    const CString digest = strAccountSessionId.IsEmpty() ? CString() : Md5Hex(strAccountSessionId);
    if (!digest.IsEmpty())
        service += u"&AccountSessionID=" + digest;
    service += u"&deviceType=WKST";
    // The service text is an address with its own query. Encoding it whole turns its "&" into %26
    // and its "=" into %3D, so it stays one value and does not split into parameters of the outer
    // address.
    return strReportBase + u"/rgsLogin.rgs?token=" + strTicket + u"&lang=" + WebLangTag(langType) +
           u"&platform=ZEP4&service=" + EncodedUtf8(service);
}
