/*
 * Runs blocking HTTP transfers on libcurl easy handles, and splits or encodes query text.
 * HttpPostJson and HttpPostWithToken build their header lines and pass through RequestInto to
 * http_detail::Transfer, which sets the options, performs the request and hands the body over by
 * swap once it has succeeded. HttpPostForm sets up a handle of its own for multipart forms and
 * streams the reply to a callback. Transfers share the time-outs, copied under a mutex at set-up,
 * and the cookie file on disk, which libcurl writes when the handle is destroyed.
 */
#include "core/HttpRequest.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SystemTime.h"

namespace {

// The user agent the web services expect from this terminal.
constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1";
constexpr const char* kCookieFileName = "cookie.txt";
// Longest piece of a query text that ParseQueryString looks at.
constexpr std::size_t kMaxQueryPiece = 259;

std::mutex g_timeoutsMutex; // guards g_timeouts
HttpTimeouts g_timeouts;

// Runs curl_global_init a single time even when several threads start their first transfer
// together; both transfer functions call it before they create a handle.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl calls this once per received piece, so it appends instead of assigning. A return value
// other than the number of bytes offered would make libcurl abort the transfer with a write error.
size_t AppendBody(char* pData, size_t nSize, size_t nCount, void* pUser) {
    static_cast<std::string*>(pUser)->append(pData, nSize * nCount);
    return nSize * nCount;
}

// Creates the folder (and its parents) with mode 0700 where missing.
bool MakePrivateFolder(const std::string& strPath) {
    // Stops at each "/" and at the end of the text, making one level at a time: "/a/b" gives "/a"
    // at pos 2 and "/a/b" at pos 4. Starting at 1 skips the leading slash, which would give an
    // empty path.
    for (std::size_t pos = 1; pos <= strPath.size(); ++pos) {
        if (pos != strPath.size() && strPath[pos] != '/')
            continue;
        const std::string strPart = strPath.substr(0, pos);
        // A level that exists already is accepted and keeps its mode; 0700 applies to folders made
        // here.
        if (mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported when a plain file has that name, so the final path is checked to be
    // a folder.
    struct stat st {};
    return stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Owns one easy handle and its header list, so that early returns release both. get() is null when
// libcurl could not create the handle, and callers test it before use.
class CurlHandle {
public:
    CurlHandle() : m_p(curl_easy_init()) {}
    // The handle goes first because it still refers to the header list, which libcurl does not
    // copy.
    ~CurlHandle() {
        if (m_p)
            curl_easy_cleanup(m_p); // writes the cookie jar
        if (m_pHeaders)
            curl_slist_free_all(m_pHeaders);
    }
    // A copy would release the same handle and list twice.
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return m_p; }
    // Replaced by the result of each curl_slist_append; null means no extra headers.
    curl_slist* m_pHeaders = nullptr;

private:
    CURL* m_p;
};

// A synchronous request; on success the whole body replaces strReply. Only the body's size goes to the
// debugger output: replies of the login and back-office services carry tokens.
int RequestInto(const std::string* pHeaders, int nHeaders, const char* pszUrl, const char* pszBody, BOOL bPost,
                BOOL bCookieJar, std::string& strReply, int& nReplyLen) {
    http_detail::TransferOptions options;
    options.pHeaders = pHeaders;
    options.nHeaders = nHeaders;
    options.pszUrl = pszUrl;
    options.pszBody = pszBody;
    options.bPost = bPost;
    options.bCookieJar = bCookieJar;
    // The reply is collected apart from strReply, so a failed transfer leaves the caller's text
    // and length as they were.
    std::string strBody;
    const int nResult = http_detail::Transfer(options, strBody);
    if (nResult != 0)
        return nResult;
    CString strTrace;
    strTrace.Format(u"\r\n[post url]: %d bytes\r\n", static_cast<int>(strBody.size()));
    OutputDebugString(strTrace.GetString());
    nReplyLen = static_cast<int>(strBody.size());
    strReply.swap(strBody);
    return 0;
}

} // namespace

// Returns a copy taken under the lock, so a transfer works with one consistent set even if
// SetHttpTimeouts runs meanwhile.
HttpTimeouts GetHttpTimeouts() {
    std::lock_guard<std::mutex> lock(g_timeoutsMutex);
    return g_timeouts;
}

void SetHttpTimeouts(const HttpTimeouts& timeouts) {
    std::lock_guard<std::mutex> lock(g_timeoutsMutex);
    g_timeouts = timeouts;
}

std::string HttpCookieFilePath() {
    std::string strFolder;
    const char* pszDataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored in favour of HOME, which must be absolute too;
    // otherwise the folder would depend on the current directory.
    if (pszDataHome && pszDataHome[0] == '/') {
        strFolder = pszDataHome;
    } else {
        const char* pszHome = std::getenv("HOME");
        if (!pszHome || pszHome[0] != '/')
            return std::string();
        strFolder = std::string(pszHome) + "/.local/share";
    }
    strFolder += "/tessera";
    if (!MakePrivateFolder(strFolder))
        return std::string();
    const std::string strFile = strFolder + "/" + kCookieFileName;
    // Create it private before libcurl writes it; libcurl keeps the mode of an existing file.
    const int fd = open(strFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::string();
    // The mode given to open counts only for a new file and is reduced by the umask; this sets it
    // for an existing file as well. Without O_TRUNC, cookies already stored survive the open.
    fchmod(fd, 0600);
    close(fd);
    return strFile;
}

int http_detail::Transfer(const TransferOptions& options, std::string& strReply, TransferInfo* pInfo) {
    InitCurlOnce();
    CurlHandle handle;
    CURL* pCurl = handle.get();
    if (!pCurl)
        return CURLE_FAILED_INIT;

    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L); // worker threads: no alarm signals for name look-ups

    // curl_slist_append copies the text, but the list itself must live until the transfer is over,
    // hence its place in handle.
    for (int i = 0; i < options.nHeaders; ++i)
        if (!options.pHeaders[i].empty())
            handle.m_pHeaders = curl_slist_append(handle.m_pHeaders, options.pHeaders[i].c_str());
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, handle.m_pHeaders);
    if (options.bUserAgent)
        curl_easy_setopt(pCurl, CURLOPT_USERAGENT, kUserAgent);
    if (options.pszProxyUserPwd) {
        curl_easy_setopt(pCurl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        curl_easy_setopt(pCurl, CURLOPT_PROXYUSERPWD, options.pszProxyUserPwd);
    }

    // One call either writes or reads cookies. With the jar option, libcurl writes the file when
    // handle is destroyed on return, so a following call can read it. An empty path leaves both
    // options unset.
    if (options.bCookies) {
        const std::string strCookies = HttpCookieFilePath();
        if (!strCookies.empty())
            curl_easy_setopt(pCurl, options.bCookieJar ? CURLOPT_COOKIEJAR : CURLOPT_COOKIEFILE, strCookies.c_str());
    }

    const HttpTimeouts timeouts = GetHttpTimeouts();
    // curl_easy_setopt is variadic and reads numbers as long, which is why the fields of
    // HttpTimeouts are long.
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, timeouts.nConnectSeconds);
    if (options.kind == HttpTransferKind::Request) {
        curl_easy_setopt(pCurl, CURLOPT_TIMEOUT, timeouts.nRequestSeconds);
    } else {
        curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, timeouts.nLowSpeedBytesPerSecond);
        curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, timeouts.nLowSpeedSeconds);
        curl_easy_setopt(pCurl, CURLOPT_FAILONERROR, 1L);
    }

    curl_easy_setopt(pCurl, CURLOPT_URL, options.pszUrl ? options.pszUrl : "");
    if (options.bPost) {
        curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
        // libcurl keeps the pointer instead of copying the body, so pszBody must stay valid until
        // curl_easy_perform returns. Its length is taken up to the first zero byte.
        curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, options.pszBody ? options.pszBody : "");
    }

    std::string strBody;
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &strBody);

    const CURLcode code = curl_easy_perform(pCurl);
    // Read before the error check, so that a download refused with, say, status 404 still reports
    // that status to the caller.
    if (pInfo) {
        curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &pInfo->nStatus);
        // libcurl writes through the pointer as curl_off_t, so a variable of exactly that type is
        // passed and then converted.
        curl_off_t nLength = -1;
        curl_easy_getinfo(pCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
        pInfo->nContentLength = nLength;
    }
    if (code != CURLE_OK)
        return code;
    strReply.swap(strBody);
    return 0;
}

int HttpPostForm(const char* pszUrl, const std::vector<HttpFormPart>& parts, const std::vector<std::string>& headers,
                 HttpWriteCallback pfnWrite, void* pUser) {
    InitCurlOnce();
    CurlHandle handle;
    CURL* pCurl = handle.get();
    if (!pCurl)
        return CURLE_FAILED_INIT;
    // The form belongs to this function, not to CurlHandle: each exit after this point must free
    // it.
    curl_mime* pForm = curl_mime_init(pCurl);
    if (!pForm)
        return CURLE_FAILED_INIT;
    for (const HttpFormPart& part : parts) {
        curl_mimepart* p = curl_mime_addpart(pForm);
        curl_mime_name(p, part.name.c_str());
        if (part.filePath.empty()) {
            // The explicit size keeps zero bytes inside a field's value.
            curl_mime_data(p, part.value.data(), part.value.size());
        } else if (curl_mime_filedata(p, part.filePath.c_str()) != CURLE_OK) {
            curl_mime_free(pForm);
            return CURLE_READ_ERROR;
        } else {
            // Must follow curl_mime_filedata, which sets the sent name to the base name of the
            // local path; this replaces it.
            curl_mime_filename(p, part.fileName.c_str());
        }
    }
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    for (const std::string& line : headers)
        if (!line.empty())
            handle.m_pHeaders = curl_slist_append(handle.m_pHeaders, line.c_str());
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, handle.m_pHeaders);
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, kUserAgent);
    const HttpTimeouts timeouts = GetHttpTimeouts();
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, timeouts.nConnectSeconds);
    curl_easy_setopt(pCurl, CURLOPT_TIMEOUT, timeouts.nRequestSeconds);
    curl_easy_setopt(pCurl, CURLOPT_URL, pszUrl ? pszUrl : "");
    curl_easy_setopt(pCurl, CURLOPT_MIMEPOST, pForm);
    std::string strIgnored;
    // Without a write function libcurl would print the reply to standard output, so a missing
    // callback is replaced by one that collects into a discarded string.
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, pfnWrite ? pfnWrite : &AppendBody);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, pfnWrite ? pUser : &strIgnored);
    const CURLcode code = curl_easy_perform(pCurl);
    // Detaches the form before it is freed, since handle is cleaned up later, on return.
    curl_easy_setopt(pCurl, CURLOPT_MIMEPOST, nullptr); // the form outlives no transfer
    curl_mime_free(pForm);
    return code;
}

int HttpPostJson(const char* pszHeader, const char* pszUrl, const char* pszBody, std::string& strReply, int& nReplyLen,
                 BOOL bPost, BOOL bCookieJar, BOOL bJson) {
    // Two slots match the two possible lines; n counts those filled, so the extra header moves to
    // the front when bJson is clear.
    std::string headers[2];
    int n = 0;
    if (bJson)
        headers[n++] = "Content-Type: application/json";
    if (pszHeader)
        headers[n++] = pszHeader;
    return RequestInto(headers, n, pszUrl, pszBody, bPost, bCookieJar, strReply, nReplyLen);
}

int HttpPostWithToken(const char* pszHeader, const char* pszUrl, const char* pszBody, std::string& strTokenReply,
                      int& nReplyLen, BOOL bPost, BOOL bCookieJar, BOOL bJson, BOOL bNoToken) {
    // Five slots cover the fullest case: four fixed lines plus the extra header.
    std::string headers[5];
    int n = 0;
    if (bJson) {
        headers[n++] = "Content-Type: application/json";
        headers[n++] = "callType:APP";
        headers[n++] = "Connection:keep-alive";
        if (!bNoToken) {
            // strTokenReply carries the token in and the reply out: "abc" becomes the line
            // "token:abc" and is copied before the text is emptied.
            headers[n++] = "token:" + strTokenReply;
            strTokenReply.clear();
        }
    }
    if (pszHeader)
        headers[n++] = pszHeader;
    return RequestInto(headers, n, pszUrl, pszBody, bPost, bCookieJar, strTokenReply, nReplyLen);
}

std::map<std::string, std::string> ParseQueryString(const char* pszQuery) {
    std::map<std::string, std::string> result;
    const std::string strText = pszQuery ? pszQuery : "";
    const auto addPiece = [&result](std::string strPiece) {
        // The cut comes before the search for "=", so a separator beyond the limit is not seen and
        // the shortened piece becomes a key with an empty value.
        if (strPiece.size() > kMaxQueryPiece)
            strPiece.resize(kMaxQueryPiece);
        const std::size_t nEq = strPiece.find('=');
        if (nEq == std::string::npos)
            result.emplace(strPiece, std::string());
        else
            result.emplace(strPiece.substr(0, nEq), strPiece.substr(nEq + 1));
    };
    std::size_t nStart = 0;
    // For "a=1&b=2" the loop finds "&" at 3, adds "a=1" and sets nStart to 4; the remaining "b=2"
    // is added after the loop.
    for (std::size_t nAmp = strText.find('&'); nAmp != std::string::npos; nAmp = strText.find('&', nStart)) {
        addPiece(strText.substr(nStart, nAmp - nStart));
        nStart = nAmp + 1;
    }
    addPiece(strText.substr(nStart));
    return result;
}

std::string PercentEncode(const std::string& strValue) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string strOut;
    // Worst case: each byte becomes three characters.
    strOut.reserve(strValue.size() * 3);
    for (const char ch : strValue) {
        // Where char is signed, bytes from 0x80 up would be negative and give a wrong index into
        // kHex. As unsigned, 0xE9 splits into 14 and 9 and is written "%E9".
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            strOut.push_back(ch);
        } else {
            strOut.push_back('%');
            strOut.push_back(kHex[c >> 4]);
            strOut.push_back(kHex[c & 0x0F]);
        }
    }
    return strOut;
}
