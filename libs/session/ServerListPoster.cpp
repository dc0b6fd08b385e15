/*
 * Asks a web server for a server list without blocking the caller. RequestServerList checks the
 * address, builds the URL and starts a detached thread; there Fetch runs the transfer, Collect
 * gathers the body, and the result is posted to the window. A failure at any stage of Fetch ends
 * as an empty text.
 */
#include "session/ServerListPoster.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr long kConnectSeconds = 10;
constexpr long kRequestSeconds = 30;

// Works byte by byte, so a space becomes %20 and a two-byte UTF-8 character becomes two escapes.
// The unsigned char keeps bytes from 0x80 up at two hex digits.
std::string Encode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool IsWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // libcurl may deliver the body in several pieces, so the limit applies to the running total;
    // returning fewer bytes than offered makes curl_easy_perform fail.
    if (reply->size() + bytes > kServerListReplyMax)
        return 0; // ends the transfer: too long to be a list
    reply->append(data, bytes);
    return bytes;
}

std::string Fetch(const std::string& url) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return std::string();
    std::string reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which does not suit a worker thread.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Limits the whole transfer, connecting included.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kRequestSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        return std::string();
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // An error page also arrives as a completed transfer, so its body is dropped here.
    return status == 200 ? reply : std::string();
}

} // namespace

std::string ServerListUrl(const std::string& strBaseUrl, const std::string& strAccount, bool bDemo, int nKind) {
    std::string base = strBaseUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/servers?account=" + Encode(strAccount) + "&env=" + (bDemo ? "demo" : "real") +
           "&kind=" + std::to_string(nKind);
}

BOOL RequestServerList(const std::string& strBaseUrl, const std::string& strAccount, bool bDemo, int nKind, HWND hWnd,
                       UINT nMessage) {
    if (!IsWebAddress(strBaseUrl))
        return FALSE;
    const std::string url = ServerListUrl(strBaseUrl, strAccount, bDemo, nKind);
    // Captures by value because the thread outlives this call.
    std::thread([url, hWnd, nMessage] {
        auto reply = std::make_unique<ServerListReply>();
        reply->text = Fetch(url);
        PostMessageWithPayload(hWnd, nMessage, 0, std::move(reply));
    }).detach();
    return TRUE;
}
