/*
 * Fetches the newest public notices for a hidden browser dialog, and separately carries the login
 * window's version query. RequestLatestNotices starts the list download; its completion message
 * comes back through WindowProc to OnDownloadDone, which fills m_notices and lets
 * RequestFirstDetail ask for the first record's detail. Replies travel through files, so the
 * request type in the message decides which file is read and how. The version query uses the same
 * download job but notifies the window its caller names, and ParseVersionReply then picks the
 * reply up from its fixed file.
 */
#include "web/WebPageDlg.h"

#include <json/json.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/CoreMessages.h"
#include "core/IniFile.h"
#include "core/JsonReply.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "textres/TextRes.h"
#include "web/UrlEncode.h"
#include "web/WebPageDlg1.h"
#include "web/WebText.h"

CWebPageDlg* g_pWebPageDlg = nullptr;

namespace {

constexpr const char16_t* kReplyFile = u"config/MsgVersion.txt";
constexpr const char16_t* kPageFile = u"updateInfo.html";
// Compared byte for byte: a reply with a blank after the colon, or with another member before
// "code", counts as a failure.
constexpr const char* kSuccessPrefix = "{\"code\":\"success\""; // the first 17 characters
// Upper bound in bytes for a version reply; one of exactly 1048576 bytes still passes.
constexpr size_t kMaxReply = 1024 * 1024;

constexpr const char16_t* kPage = u"webdlg/WebPageDlg.htm";
constexpr const char16_t* kSettingsFile = u"config/webmsg_account.ini";
constexpr const char16_t* kSkipKey = u"SkipOldMsg";
constexpr const char16_t* kCaption = u"最新公告";
constexpr UINT kCloseText = 4046; // "关闭"
// Reply files of this dialog's own: the message centre's requests write theirs at the same time.
constexpr const char16_t* kListReplyFile = u"config/webmsgN.txt";
constexpr const char16_t* kDetailReplyFile = u"config/webmsgND.txt";
constexpr const char16_t* kNoticeSort = u"{\"createtime\":-1}";
// These numbers come back as the lParam of WM_DOWNLOAD_COMPLETE, where OnDownloadDone tells the
// replies apart by them.
constexpr int REQ_LATEST_DETAIL = 1;
constexpr int REQ_LATEST_LIST = 2;

// The JSON filters hold quotes, braces and colons, which would break a query string if they went
// in raw.
CString Encoded(const CString& text) {
    std::string out;
    UrlEncodeUtf8(text, out);
    return Utf8ToWide(out.c_str());
}

bool IsSuccessReply(const std::string& text) {
    return text.compare(0, std::strlen(kSuccessPrefix), kSuccessPrefix) == 0;
}

// The const reference matters: looking up a missing key then yields a null value and adds no
// member. A member that is not a string, such as "version":5, gives an empty text.
CString MemberText(const Json::Value& data, const char* key) {
    const Json::Value& v = data[key];
    return v.isString() ? Utf8ToCString(v.asString()) : CString();
}

} // namespace

CWebPageDlg::CWebPageDlg() : CDHtmlDialog(kPage) {}

CWebPageDlg::~CWebPageDlg() = default;

BOOL CWebPageDlg::OnInitDialog() {
    CDHtmlDialog::OnInitDialog();
    // The manager centres the dialog after Create returns, so the size has to be final here.
    SetWindowPos(nullptr, 0, 0, 850, 550, SWP_NOMOVE | SWP_NOOWNERZORDER);
    SetWindowText(kCaption);
    LoadSettings();
    return TRUE;
}

void CWebPageDlg::LoadSettings() {
    // The account is kept because a later click writes the setting under this name, not under
    // whatever name the configuration holds by then.
    m_strAccount = CConfig::GetInstance()->GetUserName();
    m_bSkipOldMsg = IniReadInt(GetAppDir() + kSettingsFile, m_strAccount, kSkipKey, 0) != 0 ? 1 : 0;
    RenderSkipOldMsg();
}

void CWebPageDlg::RenderSkipOldMsg() {
    // The box is rebuilt as markup from m_bSkipOldMsg, so the member is the truth and the page's
    // own tick is replaced on each call.
    CString html = m_bSkipOldMsg ? u"<div> <input type=\"checkbox\" class=\"vcen\" id=\"qd_chk1\" checked />"
                                 : u"<div> <input type=\"checkbox\" class=\"vcen\" id=\"qd_chk1\" />";
    // Language type 0 gets the simplified words, every other type the traditional ones.
    html += CTextRes::GetInstance()->GetLangType() != 0 ? u"沒有新消息時不再提示" : u"没有新消息时不再提示";
    html += u"</div>";
    SetElementHtml(u"qd_text1", html);
    SetElementHtml(u"qd_text2", HtmlEscape(LoadLangText(kCloseText))); // the page holds no words of its own
}

void CWebPageDlg::OnSkipOldMsgClick() {
    // The member flips without asking the page. If the write below fails, the new state still
    // holds in memory and only the log tells of it.
    m_bSkipOldMsg = m_bSkipOldMsg ? 0 : 1;
    if (!IniWriteString(GetAppDir() + kSettingsFile, m_strAccount, kSkipKey, m_bSkipOldMsg ? u"1" : u"0"))
        WriteLog(1, u"CWebPageDlg SkipOldMsg not written for %s", m_strAccount.GetString());
}

void CWebPageDlg::RefreshLanguage() {
    SetWindowText(kCaption);
    RenderSkipOldMsg();
}

CString CWebPageDlg::RequestLatestNotices() {
    CWebPageDlg* dlg = g_pWebPageDlg;
    if (!dlg || !dlg->m_hWnd)
        return CString();
    // RefreshWebMsgDialogs passes over this dialog while it is hidden, so its texts catch up with
    // the current language here.
    dlg->RenderSkipOldMsg();
    dlg->ShowWindow(SW_HIDE);
    const CConfig* config = CConfig::GetInstance();
    CString doc;
    // The company id goes in without quotes, so it must be text that reads as a JSON number; an
    // empty one would leave the filter malformed.
    doc.Format(u"{\"companyId\":%s,\"type.column\":\"4\",\"lang\":\"%s\",\"channel.WKST\":\"1\"}",
               config->GetCompanyId().GetString(), CTextRes::GetInstance()->GetLangType() == 0 ? u"zh_CN" : u"zh_TW");
    CString url;
    url.Format(u"%s/queryMsg/query?_limit=10&_skip=0&_doc=%s&_sort=%s", config->GetNewsRedirectUrl().GetString(),
               Encoded(doc).GetString(), Encoded(kNoticeSort).GetString());
    dlg->StartRequest(url, GetAppDir() + kListReplyFile, REQ_LATEST_LIST);
    // The download has only been started: the notices arrive later, in OnDownloadDone.
    return CString();
}

void CWebPageDlg::StartRequest(const CString& strUrl, const CString& strFile, int nType) {
    if (!m_pDownloadJob)
        m_pDownloadJob = std::make_unique<DownloadJob>();
    // The 0 is the argument the message centre sets to 1 for a request with a body; m_hWnd makes
    // this dialog the receiver of the completion message.
    m_pDownloadJob->StartToFile(strUrl, strFile, nType, 0, m_hWnd);
}

void CWebPageDlg::RequestFirstDetail() {
    // An empty list ends the chain here, and m_strLastDetail keeps what it held.
    if (m_notices.count < 1)
        return;
    std::int64_t loginTime = 0;
    const CString sid = CConfig::GetInstance()->GetWebSession(loginTime);
    CString doc;
    // The %d takes an int, hence WebMsgId32 rather than the record's id itself.
    doc.Format(u"{\"dataid\":%d}", WebMsgId32(m_notices.records[0].dataid));
    CString url;
    url.Format(u"%s/queryMsg/query?_sid=%s&_limit=1&_skip=0&_doc=%s&_sort=%s",
               CConfig::GetInstance()->GetNewsRedirectUrl().GetString(), Encoded(sid).GetString(),
               Encoded(doc).GetString(), Encoded(kNoticeSort).GetString());
    StartRequest(url, GetAppDir() + kDetailReplyFile, REQ_LATEST_DETAIL);
}

void CWebPageDlg::OnDownloadDone(int bDone, int nType) {
    // A failed request changes nothing: the last list and the last detail stay.
    if (!bDone)
        return;
    std::printf("CWebPageDlg1 recv %d\n", nType);
    if (nType == REQ_LATEST_LIST) {
        std::string text;
        ReadWebReplyFile(kListReplyFile, text);
        if (IsSuccessReply(text))
            ParseWebMsgList(text, false, CString(), 0, nType, m_notices);
        RequestFirstDetail();
    } else if (nType == REQ_LATEST_DETAIL || (nType > 100 && nType % 100 != 0)) {
        // Besides type 2 less one, any type above 100 that is no multiple of 100 lands here: 101
        // does, 200 does not. The version query's 102 would too (102 % 100 = 2), so that query
        // must name another window as its receiver.
        std::string text;
        ReadWebReplyFile(kDetailReplyFile, text);
        // A refused reply empties the stored detail, so no older text is taken for the current
        // one.
        m_strLastDetail = IsSuccessReply(text) ? text : std::string();
    } else if (nType == 0 || nType % 100 == 0) {
        WriteLog(1, u"CWebPageDlg web login reply %d ignored", nType);
    }
}

LRESULT CWebPageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message still goes on to the base class afterwards.
    if (message == WM_DOWNLOAD_COMPLETE)
        OnDownloadDone(static_cast<int>(wParam), static_cast<int>(lParam));
    return CDHtmlDialog::WindowProc(message, wParam, lParam);
}

BOOL CWebPageDlg::OnElementClick(const CString& strId) {
    if (strId == u"ButtonOK") {
        OnOK();
        return TRUE;
    }
    if (strId == u"ButtonCancel") {
        OnCancel();
        return TRUE;
    }
    if (strId == u"qd_chk1") {
        OnSkipOldMsgClick();
        return TRUE;
    }
    return FALSE;
}

void CWebPageDlg::OnBeforeNavigate(const CString& strUrl, BOOL* pbCancel) {
    // The page's own actions match at the start only: an address holding one inside is an ordinary link.
    if (strUrl.Find(CommandLinkPrefix) == 0 || strUrl.Find(CloseLinkPrefix) == 0) {
        *pbCancel = TRUE;
        // Hidden, not destroyed: g_pWebPageDlg goes on pointing at this window, and later requests
        // need its handle.
        ShowWindow(SW_HIDE);
        return;
    }
    // A true result means the link has been dealt with, so the page must not load it as well.
    if (DivertPageLink(m_hWnd, strUrl, u"CWebPageDlg"))
        *pbCancel = TRUE;
}

void CWebPageDlg::OnDocumentComplete(const CString&) {
    // Done at each completed load, because a new document starts with its own styles.
    ExecScript(u"document.body.style.overflow = 'auto'");
}

void CWebPageDlg::OnClose() {
    // The owner comes to the front before this window hides; in the other order Windows would
    // choose the next active window itself. The base handler is not called, so the close ends with
    // hiding.
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    if (owner)
        owner->SetForegroundWindow();
    ShowWindow(SW_HIDE);
}

void CWebPageDlg::RequestVersionInfo(HWND hWnd) {
    CString base, companyId;
    CConfig::GetInstance()->GetNewsRedirect(base, companyId);
    CString url;
    url.Format(u"%s/queryVersion?plat_type_key=%s&company_id=%s", base.GetString(), u"wkst2", companyId.GetString());
    // ParseVersionReply looks for the reply under this same name, so a second query reuses the
    // file of the first.
    const CString file = GetAppDir() + kReplyFile;
    if (!m_pDownloadJob)
        m_pDownloadJob = std::make_unique<DownloadJob>();
    if (url.Left(7) == u"http://")
        m_pDownloadJob->StartGetToFile(url, file, WEB_REQUEST_VERSION, hWnd);
    else
        m_pDownloadJob->StartPostToFile(url, file, WEB_REQUEST_VERSION, 1, hWnd);
}

// Only *isForce is set on every path. The other three results are written on success alone, so a
// caller must check the return value before using them; none of the pointers may be null.
BOOL CWebPageDlg::ParseVersionReply(int nType, CString* version, CString* comment, CString* url, int* isForce) {
    *isForce = 0;
    if (nType != WEB_REQUEST_VERSION)
        return FALSE;
    const CString file = GetAppDir() + kReplyFile;
    const std::string path = CStringToUtf8(file);
    if (!PathFileExists(file))
        return FALSE;
    std::string text;
    {
        // The inner block closes the stream before DeleteFile runs, since Windows refuses to
        // delete a file that an ordinary stream holds open.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    DeleteFile(file); // deleted whenever it exists, also when it could not be read
    if (text.size() > kMaxReply || text.compare(0, std::strlen(kSuccessPrefix), kSuccessPrefix) != 0) {
        WriteLog(1, u"version reply refused (%d bytes)", static_cast<int>(text.size()));
        return FALSE;
    }
    Json::Value root;
    // Looking up "data" on the non-const root adds a null member when there is none, and isObject
    // then rejects it.
    if (!ParseJsonObject(text, root, u"version reply") || !root["data"].isObject()) {
        WriteLog(1, u"version reply is not usable JSON");
        return FALSE;
    }
    const Json::Value& data = root["data"];
    // Only a JSON string counts: "1" gives 1, while a bare 1 leaves *isForce at 0. Text without
    // leading digits also gives 0, through atoi.
    const std::string force = data["isForce"].isString() ? data["isForce"].asString() : std::string();
    if (!force.empty())
        *isForce = std::atoi(force.c_str());
    *version = MemberText(data, "version");
    *url = MemberText(data, "url");
    // Escaping comes first, or the inserted "<p/>" would itself be escaped. "a<b", CR LF, "c"
    // becomes "a&lt;b<p/>c"; a line feed on its own is left alone.
    CString page = HtmlEscape(MemberText(data, "comment"));
    page.Replace(u"\r\n", u"<p/>");
    // The page gets the escaped version, while *version keeps the plain text for the caller. The
    // write reports no result, so TRUE below speaks for the reply, not for the page.
    WriteUpdateInfoHtml(GetAppDir() + kPageFile, HtmlEscape(*version), page);
    *comment = kPageFile;
    return TRUE;
}

// Both texts are put into the markup as they are, so the caller must have escaped them.
void CWebPageDlg::WriteUpdateInfoHtml(const CString& strPath, const CString& strVersion, const CString& strComment) {
    static const char16_t* const kHead[] = {
        u"<html xmlns:v=\"urn:schemas-microsoft-com:vml\"",
        u"xmlns:o=\"urn:schemas-microsoft-com:office:office\"",
        u"xmlns:w=\"urn:schemas-microsoft-com:office:word\"",
        u"xmlns=\"http://www.w3.org/TR/REC-html40\">",
        u"<head>",
        u"<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">",
        u"<meta name=ProgId content=Word.Document>",
        u"<meta name=Generator content=\"Microsoft Word 11\">",
        u"<meta name=Originator content=\"Microsoft Word 11\">",
        u"<link rel=File-List href=\"readme_cn.files/filelist.xml\">",
        u"<title>无标题文档</title>",
        u"<style>",
        u"<!--",
        u"body { scrollbar-face-color: #cfb35d; scrollbar-highlight-color: #cfb35d; scrollbar-shadow-color: #cfb35d;",
        u"  scrollbar-base-color: #cfb35d; scrollbar-3dlight-color: #e7cd7c; scrollbar-track-color: #e7cd7c;",
        u"  scrollbar-darkshadow-color: #e7cd7c; scrollbar-arrow-color: #000000; overflow: auto; }",
        u"body { -moz-user-select: none; user-select: none; }",
        u"@font-face { font-family: 宋体; panose-1: 2 1 6 0 3 1 1 1 1 1; mso-font-charset: 134; }",
        u"@font-face { font-family: \"@宋体\"; panose-1: 2 1 6 0 3 1 1 1 1 1; mso-font-charset: 134; }",
        u"p.MsoNormal, li.MsoNormal, div.MsoNormal { font-size: 12.0pt; font-family: 宋体; }",
        u"p { margin: 3.75pt; font-size: 9.0pt; font-family: 宋体; color: #74581C; }",
        u"@page Section1 { size: 595.3pt 841.10pt; margin: 72.0pt 90.0pt 72.0pt 90.0pt; }",
        u"div.Section1 { page: Section1; }",
        u"-->",
        u"</style>",
        u"</head>",
        u"<body bgcolor=\"#FFF5D9\" lang=ZH-CN style='tab-interval:21.0pt' oncontextmenu=\"return false\">",
        u"<div class=Section1>",
    };
    CString page;
    for (const char16_t* line : kHead)
        page += CString(line) + u"\r\n";
    page += u"<p>版本号：<span lang=EN-US>\r\n" + strVersion + u"</span></p>\r\n";
    page += u"<p><span lang=EN-US>-------------------------------------------------</span></p>\r\n<p>";
    page += strComment + u"<o:p></o:p></span></p>\r\n</div>\r\n</body>\r\n</html>\r\n";
    int length = 0;
    const std::unique_ptr<char[]> bytes = WideToUtf8(page, &length);
    // Binary mode keeps the CR LF pairs as built; text mode on Windows would turn each into CR CR
    // LF. The length leaves out the terminator, so no NUL reaches the file.
    std::ofstream out(CStringToUtf8(strPath), std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.get(), length);
}

std::unique_ptr<char[]> CWebPageDlg::WideToUtf8(const CString& text, int* pLength) {
    const std::string utf8 = CStringToUtf8(text);
    // One byte more than the text, for the NUL that c_str() supplies: "金" takes 3 bytes in UTF-8,
    // so the buffer has 4 and *pLength becomes 3. The caller owns the buffer and may pass a null
    // pLength.
    auto out = std::make_unique<char[]>(utf8.size() + 1);
    std::memcpy(out.get(), utf8.c_str(), utf8.size() + 1);
    if (pLength)
        *pLength = static_cast<int>(utf8.size());
    return out;
}
