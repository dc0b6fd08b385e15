/*
 * Runs a chain of two downloads driven by completion messages. Start requests the list into a
 * local file; OnDownloadComplete reads it back, puts the chosen entry into the store and requests
 * the picture, whose own completion posts the window message. The request type in lParam tells the
 * two steps apart, and m_bDemo carries the environment from Start to the second step. A failed
 * download or refused list is logged and ends the chain without a message to the window.
 */
#include "login/AdPictureFetch.h"

#include <json/json.h>

#include <fstream>
#include <sstream>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/DownloadJob.h"
#include "core/JsonReply.h"
#include "core/LogWriter.h"
#include "login/DlgLogin.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::size_t kMaxListReply = 64 * 1024;

// The scheme has to stand at the very start, so an address that merely contains one further on
// does not pass.
bool IsWebAddress(const CString& s) {
    return s.Find(u"http://") == 0 || s.Find(u"https://") == 0;
}

// An http(s) address of a picture file the store names its local copy after: no query or fragment, and the text
// after the last point one of the picture extensions (the local file takes that extension).
bool IsPictureAddress(const CString& s) {
    if (!IsWebAddress(s) || s.Find(u'?') >= 0 || s.Find(u'#') >= 0)
        return false;
    const int dot = s.ReverseFind(u'.');
    if (dot < 0 || dot < s.ReverseFind(u'/'))
        return false;
    CString ext = s.Mid(dot + 1);
    ext.MakeLower();
    return ext == u"png" || ext == u"jpg" || ext == u"jpeg" || ext == u"bmp" || ext == u"gif";
}

// A missing or non-string member becomes empty text. ParseAdList accepts that for the link but
// refuses it for the picture.
CString Text(const Json::Value& v) {
    return v.isString() ? Utf8ToCString(v.asString()) : CString();
}

} // namespace

bool ParseAdList(const std::string& strReply, int nPosition, AdEntry& entry) {
    Json::Value root;
    if (strReply.size() > kMaxListReply || !ParseJsonObject(strReply, root, u"advertisement list") ||
        !root["code"].isString() || root["code"].asString() != "AMS_OK" || !root["ads"].isArray()) {
        WriteLog(1, u"advertisement list: the reply is not usable (%d bytes)", static_cast<int>(strReply.size()));
        return false;
    }
    // The first entry of the position decides: when it is refused, later entries of the same
    // position are not tried. The caller's entry is written only on success.
    for (const Json::Value& ad : root["ads"]) {
        if (!ad.isObject() || !ad["position"].isInt() || ad["position"].asInt() != nPosition)
            continue;
        AdEntry found{Text(ad["text"]), Text(ad["link"]), Text(ad["picture"])};
        if (!IsPictureAddress(found.strPicture) || (!found.strLink.IsEmpty() && !IsWebAddress(found.strLink))) {
            WriteLog(1, u"advertisement list: the entry of position %d was refused", nPosition);
            return false;
        }
        entry = found;
        return true;
    }
    WriteLog(3, u"advertisement list: no entry for position %d", nPosition);
    return false;
}

CString CAdPictureFetch::ListFile() const {
    return GetAppDir() + u"ad/list.json";
}

bool CAdPictureFetch::Start(HWND hWnd, int bDemo) {
    if (!IsLoginEnabled())
        return false;
    CString base = CClientConfig::GetInstance()->GetIniString(u"ams", u"Url", u"");
    if (!IsWebAddress(base))
        return false;
    // The path is appended with its own slash, so trailing ones are removed first.
    while (base.Right(1) == u"/")
        base = base.Left(base.GetLength() - 1);
    m_bDemo = bDemo;
    if (!PathIsDirectory(GetAppDir() + u"ad/"))
        CreateDirectory(GetAppDir() + u"ad/");
    CString url;
    url.Format(u"%s/ads?position=%d&env=%s", base.GetString(), kLoginAdPosition, bDemo ? u"demo" : u"real");
    DownloadJob().StartGetToFile(url, ListFile(), AD_REQUEST_LIST, hWnd);
    return true;
}

bool CAdPictureFetch::OnDownloadComplete(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    if (lParam == AD_REQUEST_PICTURE) {
        if (wParam)
            ::PostMessage(hWnd, WM_LOGIN_AD_PICTURE, kLoginAdPosition, 0);
        else
            WriteLog(1, u"advertisement picture: the download failed");
        return true;
    }
    if (lParam != AD_REQUEST_LIST)
        return false;
    if (!wParam) {
        WriteLog(1, u"advertisement list: the request failed");
        return true;
    }
    // The inner scope closes the stream before DeleteFile runs, since an open handle can block the
    // deletion. A file that cannot be opened gives an empty reply, which ParseAdList refuses.
    std::string reply;
    {
        std::ifstream in(CStringToUtf8(ListFile()), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        reply = s.str();
    }
    DeleteFile(ListFile());
    AdEntry entry;
    if (!ParseAdList(reply, kLoginAdPosition, entry))
        return true;
    AdPictureStore& store = AdPictureStore::GetInstance();
    // This replaces whatever the store held for the position with a single entry, before the store
    // is asked for the local path.
    store.m_mapShared[kLoginAdPosition] = {AdPictureStore::Entry{entry.strLink, entry.strText, entry.strPicture}};
    CString text, link, file;
    store.GetLocalPicturePath(kLoginAdPosition, m_bDemo, text, link, file);
    if (!file.IsEmpty())
        DownloadJob().StartGetToFile(entry.strPicture, file, AD_REQUEST_PICTURE, hWnd);
    return true;
}
