#pragma once

// Asynchronous downloads to a file. Each start hands a copy of its arguments to a new worker thread, which
// fetches the URL, replaces the target file and posts WM_DOWNLOAD_COMPLETE (core/CoreMessages.h) to the
// window: wParam 1 when the file now holds the complete reply, 0 on any failure; lParam the request type.
// The reply is written to a temporary file beside the target and renamed over it only when complete, so a
// failed download never truncates or replaces the previous good file. A window destroyed meanwhile is not
// notified. Nothing waits for a worker and nothing cancels one; a stalled transfer ends by the low-speed
// limit of HttpTimeouts.

#include <string>

#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Types.h"

class DownloadJob {
public:
    DownloadJob() = default;

    // A plain GET as the system's own downloader makes it (the proxy of the environment; a proxy's 407 gets
    // one retry with empty credentials). Succeeds only on status 200 with a positive Content-Length and a
    // body of exactly that length.
    void StartGetToFile(const CString& strUrl, const CString& strFile, int nRequestType, HWND hWnd);
    // A request through the web-service path (HttpPostJson's headers and cookie jar; the URL is also the extra
    // header line), GET or POST by bPost with the body (a form body; empty by default). Succeeds on a complete
    // reply with a status below 400; the whole body is written, zero bytes included.
    void StartPostToFile(const CString& strUrl, const CString& strFile, int nRequestType, int bPost, HWND hWnd,
                         const std::string& strBody = std::string());
    // The web windows' choice between the two: the plain GET for an "http://" address that posts nothing, the
    // web-service path for anything else.
    void StartToFile(const CString& strUrl, const CString& strFile, int nRequestType, int bPost, HWND hWnd,
                     const std::string& strBody = std::string());

    // The worker's own copy of one start.
    struct Request {
        CString strUrl;
        int bPost = 0;
        CString strFile;
        int nRequestType = 0;
        HWND hWnd = nullptr;
        std::string strBody;
    };
    // The bodies of the two workers, run on the worker thread.
    static void GetWorker(Request request);
    static void CurlWorker(Request request);
};

// Replaces the file with the bytes: written to a temporary file in the same folder, flushed, then renamed over
// the target. false (and the target untouched, the temporary file removed) on any failure.
bool ReplaceFileContents(const CString& strFile, const std::string& strBytes);
