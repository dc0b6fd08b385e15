#pragma once

// Requests to the web services over libcurl, and the query-text helpers that go with them.
//
// HttpPostJson and HttpPostWithToken block the calling thread until the reply is complete or a time-out
// ends the transfer. Each call has its own transfer handle; the only state shared between calls is the
// cookie file (HttpCookieFilePath). Certificates and host names are always verified. Reply bodies are
// never echoed anywhere (they may hold tokens); the debugger output gets only their size.

#include <map>
#include <string>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

// The time-outs of every transfer, in one place. A synchronous request ends when it cannot connect within
// nConnectSeconds or has not completed within nRequestSeconds. A download (DownloadJob) has no overall
// limit, since a large file may take long on a slow line, but ends when it moves fewer than
// nLowSpeedBytesPerSecond bytes a second for nLowSpeedSeconds.
struct HttpTimeouts {
    long nConnectSeconds = 10;
    long nRequestSeconds = 30;
    long nLowSpeedBytesPerSecond = 1;
    long nLowSpeedSeconds = 30;
};

// The time-outs in force (the defaults above unless replaced).
HttpTimeouts GetHttpTimeouts();
// Replaces the time-outs for the transfers started afterwards (tests shorten them); any thread.
void SetHttpTimeouts(const HttpTimeouts& timeouts);

// What a transfer is for: a request waited on by its caller, or a download to a file.
enum class HttpTransferKind { Request, Download };

// The cookie file every request reads or writes: "cookie.txt" in the program's data folder of the
// user ($XDG_DATA_HOME/tessera, else ~/.local/share/tessera). The folder is created readable by the
// user only, and the file is created with mode 0600 before libcurl touches it. Empty when no folder
// can be made (requests then keep no cookies).
std::string HttpCookieFilePath();

// GET (bPost 0) or POST of pszBody (bPost non-zero) to pszUrl. Headers: "Content-Type: application/json"
// when bJson is set, then the extra header line pszHeader as it stands (skipped when null or empty).
// bCookieJar set: the cookie file is written when the transfer ends; clear: it is read.
// Returns 0 on success (strReply holds every byte of the body, zero bytes included, and nReplyLen its
// length), else the libcurl code (CURLE_FAILED_INIT when no transfer could be made) with strReply and
// nReplyLen untouched. An HTTP error status is still a success here: the caller reads the body.
int HttpPostJson(const char* pszHeader, const char* pszUrl, const char* pszBody, std::string& strReply, int& nReplyLen,
                 BOOL bPost, BOOL bCookieJar, BOOL bJson);

// As HttpPostJson with the headers of the back-office services. With bJson set the headers are
// "Content-Type: application/json", "callType:APP", "Connection:keep-alive" and, unless bNoToken is set,
// "token:" + strTokenReply, after which strTokenReply is emptied (also when the request then fails); the
// extra header line always comes last. With bJson clear only the extra header line is sent. On success
// the reply replaces the content of strTokenReply.
int HttpPostWithToken(const char* pszHeader, const char* pszUrl, const char* pszBody, std::string& strTokenReply,
                      int& nReplyLen, BOOL bPost, BOOL bCookieJar, BOOL bJson, BOOL bNoToken);

// One part of a multipart form: a text field, or (filePath set) the content of a file sent under fileName.
struct HttpFormPart {
    std::string name;
    std::string value;
    std::string filePath;
    std::string fileName;
};
// Receives the reply's pieces as they arrive; returns nSize x nCount to go on.
typedef size_t (*HttpWriteCallback)(char* pData, size_t nSize, size_t nCount, void* pUser);
// POST of a multipart/form-data form with the extra header lines (libcurl writes the form and its boundary),
// under the request time-outs, with certificates and host names verified and no cookies. The reply goes to
// pfnWrite piece by piece. Returns 0 when the transfer completed, else the libcurl code (CURLE_READ_ERROR when a
// file part cannot be read).
int HttpPostForm(const char* pszUrl, const std::vector<HttpFormPart>& parts, const std::vector<std::string>& headers,
                 HttpWriteCallback pfnWrite, void* pUser);

namespace http_detail {
// One transfer, as the functions above and the download jobs make it.
struct TransferOptions {
    const std::string* pHeaders = nullptr; // header lines, in order; empty lines are skipped
    int nHeaders = 0;
    const char* pszUrl = nullptr;
    const char* pszBody = nullptr; // POST body (zero-terminated) when bPost is set
    BOOL bPost = FALSE;
    BOOL bCookies = TRUE;    // use the cookie file at all
    BOOL bCookieJar = FALSE; // write it (set) or read it (clear)
    BOOL bUserAgent = TRUE;  // send the terminal's user agent
    HttpTransferKind kind = HttpTransferKind::Request;
    // Proxy credentials "user:password" (":" for empty ones); null to send none.
    const char* pszProxyUserPwd = nullptr;
};

// What the server answered, also when the transfer failed.
struct TransferInfo {
    long nStatus = 0;              // HTTP status code, 0 when none arrived
    long long nContentLength = -1; // announced body length, -1 when none was announced
};

// 0 and the whole body in strReply on success, else the libcurl code with strReply untouched. A download
// fails on an HTTP error status (400 and up) as well, so an error page never passes for the file.
int Transfer(const TransferOptions& options, std::string& strReply, TransferInfo* pInfo = nullptr);
} // namespace http_detail

// Splits a query "k1=v1&k2=v2..." into keys and values. Each piece between "&" (at most 259 characters)
// splits at its first "=" (none: the whole piece is the key and the value is empty); a key met again keeps
// its first value. The text after the last "&" counts as a piece too, so an empty text gives one entry with
// an empty key. No percent-decoding.
std::map<std::string, std::string> ParseQueryString(const char* pszQuery);

// Percent-encoding of one query value (RFC 3986): every byte but the unreserved A-Z a-z 0-9 - . _ ~ is
// written as "%XX" with upper-case hexadecimal digits, so "&", "=", "+", "%" and non-ASCII bytes arrive
// intact.
std::string PercentEncode(const std::string& strValue);
