#pragma once

// The login window's advertisement picture from the account server. With [source] LoginEnable set and an account
// server address ([ams] Url of qdclt.ini), Start asks GET <ams>/ads?position=1000&env=demo|real on a download
// worker; the first entry of the reply ({"code":"AMS_OK","ads":[{"position","text","link","picture"}]}) goes into
// the advertisement store, and its picture is downloaded to the store's local file. When the picture is in place
// the window gets WM_USER+9400 with wParam 1000, whose handler reads the store. The login window owns a
// CAdPictureFetch and hands it every WM_DOWNLOAD_COMPLETE first (OnDownloadComplete says whether it was its own).

#include <string>

#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Types.h"

constexpr int kLoginAdPosition = 1000; // the login window's picture in the advertisement store

// Download request types of the fetch (WM_DOWNLOAD_COMPLETE's lParam).
constexpr int AD_REQUEST_LIST = 9401;
constexpr int AD_REQUEST_PICTURE = 9402;

// One advertisement of a list reply.
struct AdEntry {
    CString strText;
    CString strLink;
    CString strPicture;
};

// The entry of the position in a list reply: false (logged) for a reply that is not the account server's JSON,
// holds no entry of the position, or whose picture is not an http(s) address of a .png, .jpg, .jpeg, .bmp or
// .gif file, or whose link is neither empty nor an http(s) address.
bool ParseAdList(const std::string& strReply, int nPosition, AdEntry& entry);

class CAdPictureFetch {
public:
    // Starts the list request when the login window shows advertisements; false when it does not or has no
    // account server address.
    bool Start(HWND hWnd, int bDemo);
    // A finished download: true when it was one of the fetch's (handled here), false for anyone else's.
    bool OnDownloadComplete(HWND hWnd, WPARAM wParam, LPARAM lParam);

private:
    CString ListFile() const;
    int m_bDemo = 0;
};
