/*
 * Fetches a URL on a detached worker thread, replaces a file with the reply and posts the outcome
 * to a window. A start packs its arguments into a Request that the thread owns, so the caller's
 * strings may go at once. Both workers hold the reply in memory, judge it, replace the file and
 * then notify; the plain GET judges by status and length, the other worker by the transfer's
 * result alone. As the file is renamed into place before the message is posted, a handler told of
 * success finds the new contents.
 */
#include "core/DownloadJob.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "core/CoreMessages.h"
#include "core/HttpRequest.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

constexpr long kStatusOk = 200;
constexpr long kStatusProxyAuthRequired = 407;

// The one way a worker reaches its window: posted, and only while the window lives.
void NotifyWindow(HWND hWnd, bool bSuccess, int nRequestType) {
    if (IsWindow(hWnd))
        PostMessage(hWnd, WM_DOWNLOAD_COMPLETE, bSuccess ? 1 : 0, static_cast<LPARAM>(nRequestType));
}

bool WriteAll(int fd, const std::string& strBytes) {
    std::size_t nDone = 0;
    // write() may take fewer bytes than it was given, so each round goes on from nDone. A signal
    // that arrives before a byte is written only repeats the call, and empty bytes succeed without
    // a write.
    while (nDone < strBytes.size()) {
        const ssize_t n = write(fd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ReplaceFileContents(const CString& strFile, const std::string& strBytes) {
    if (strFile.IsEmpty())
        return false;
    // The process id and this counter keep the temporary names of parallel workers and of several
    // running programs apart; O_EXCL below makes open() fail rather than share a file that already
    // exists.
    static std::atomic<unsigned> s_nCounter{0};
    const std::string strTarget = ResolvePathNative(strFile);
    const std::string strTemp =
        strTarget + ".part" + std::to_string(getpid()) + "-" + std::to_string(s_nCounter.fetch_add(1));
    const int fd = open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The data reaches the disk before the rename, so the target's name does not move to a file
    // whose bytes are still pending. close() runs after a failed write too, so the descriptor is
    // not leaked.
    const bool bWritten = WriteAll(fd, strBytes) && fsync(fd) == 0;
    const bool bClosed = close(fd) == 0;
    if (!bWritten || !bClosed || std::rename(strTemp.c_str(), strTarget.c_str()) != 0) {
        std::remove(strTemp.c_str());
        return false;
    }
    return true;
}

void DownloadJob::StartGetToFile(const CString& strUrl, const CString& strFile, int nRequestType, HWND hWnd) {
    std::thread(&DownloadJob::GetWorker, Request{strUrl, 0, strFile, nRequestType, hWnd, std::string()}).detach();
}

void DownloadJob::StartPostToFile(const CString& strUrl, const CString& strFile, int nRequestType, int bPost, HWND hWnd,
                                  const std::string& strBody) {
    std::thread(&DownloadJob::CurlWorker, Request{strUrl, bPost, strFile, nRequestType, hWnd, strBody}).detach();
}

void DownloadJob::StartToFile(const CString& strUrl, const CString& strFile, int nRequestType, int bPost, HWND hWnd,
                              const std::string& strBody) {
    if (!bPost && strUrl.Find(u"http://") == 0)
        StartGetToFile(strUrl, strFile, nRequestType, hWnd);
    else
        StartPostToFile(strUrl, strFile, nRequestType, bPost, hWnd, strBody);
}

void DownloadJob::GetWorker(Request request) {
    const std::string strUrl = CStringToUtf8(request.strUrl);
    http_detail::TransferOptions options;
    options.pszUrl = strUrl.c_str();
    options.bCookies = FALSE;
    options.bUserAgent = FALSE;
    options.kind = HttpTransferKind::Download;

    std::string strBody;
    http_detail::TransferInfo info;
    int nResult = http_detail::Transfer(options, strBody, &info);
    if (info.nStatus == kStatusProxyAuthRequired) {
        // One retry with empty proxy credentials, as the system's downloader does.
        options.pszProxyUserPwd = ":";
        // Cleared so that the second judgement cannot rest on the status or length of the 407
        // reply.
        info = http_detail::TransferInfo();
        nResult = http_detail::Transfer(options, strBody, &info);
    }
    // A reply without a positive length fails even on status 200, and so does one cut short: 1000
    // bytes announced and 980 received leave the old file in place.
    const bool bComplete = nResult == 0 && info.nStatus == kStatusOk && info.nContentLength > 0 &&
                           static_cast<long long>(strBody.size()) == info.nContentLength;
    NotifyWindow(request.hWnd, bComplete && ReplaceFileContents(request.strFile, strBody), request.nRequestType);
}

void DownloadJob::CurlWorker(Request request) {
    const std::string strUrl = CStringToAnsi(request.strUrl);
    // The options hold bare pointers to this array, strUrl and the request's body, so all three
    // must live until Transfer returns.
    const std::string headers[] = {strUrl};
    http_detail::TransferOptions options;
    options.pHeaders = headers;
    options.nHeaders = 1;
    options.pszUrl = strUrl.c_str();
    options.pszBody = request.strBody.c_str();
    options.bPost = request.bPost ? TRUE : FALSE;
    options.bCookieJar = TRUE;
    options.kind = HttpTransferKind::Download;

    std::string strBody;
    const bool bComplete = http_detail::Transfer(options, strBody) == 0;
    NotifyWindow(request.hWnd, bComplete && ReplaceFileContents(request.strFile, strBody), request.nRequestType);
}
