#include "web/WebPageDlg1.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "core/AppDir.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/CoreMessages.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "platform/FileSystem.h"
#include "platform/HtmlView.h"
#include "platform/Locale.h"
#include "textres/TextRes.h"
#include "ui/skin/SongFont.h"
#include "web/UrlEncode.h"
#include "web/WebLogin.h"
#include "web/WebMsgManager.h"
#include "web/WebText.h"

namespace {

constexpr const char16_t* kPageDark = u"webdlg/WebPageDlg1.htm";
constexpr const char16_t* kPageLight = u"webdlg/WebPageDlg1_white.htm";
constexpr const char16_t* kListReplyFile = u"config/webmsg.txt";
constexpr const char16_t* kDetailReplyFile = u"config/webmsgD.txt";
constexpr const char16_t* kSortText = u"{\"updatetime\":-1}";
constexpr UINT kCaptionText = 61489;
constexpr UINT WM_BUTTON_TYPE1 = WM_USER + 502;
constexpr UINT kNoticeDelayMs = 100;
// The caption strip: the colour theme's window face and text, as the trade windows draw their captions; the close
// box turns red under the pointer.
constexpr int kCaptionFace = 0;
constexpr int kCaptionInk = 112;
constexpr COLORREF kCloseHotFace = RGB(232, 17, 35);
constexpr COLORREF kCloseHotInk = RGB(255, 255, 255);
constexpr int kCloseBoxWidth = 36;
constexpr int kCloseCrossHalf = 5;
constexpr int kCaptionTextLeft = 10;
constexpr int kCaptionFontHeight = -13;
constexpr const char16_t* kFrameFormat =
    u"<iframe id=\"mainiframe\" name=\"mainiframe\" width=\"100%%\" height=\"540\" "
    u"frameborder=\"0\" marginheight=\"0\" marginwidth=\"0\"%s src=\"%s\"></iframe>";

CString Encoded(const CString& text) {
    std::string out;
    UrlEncodeUtf8(text, out);
    return Utf8ToWide(out.c_str());
}

// The scheme, host and port of an address, lower case ("http://h:1").
CString OriginOf(const CString& url) {
    const int scheme = url.Find(u"://");
    if (scheme < 0)
        return CString();
    int end = url.FindOneOf(u"/?#");
    while (end >= 0 && end < scheme + 3)
        end = url.Find(u'/', scheme + 3);
    CString origin = end < 0 ? url : url.Left(end);
    origin.MakeLower();
    return origin;
}

CString Frame(const CString& src, bool sandboxed) {
    CString html;
    // A sandboxed frame runs no script; it keeps its own (file) origin, so that the page around it may read it.
    html.Format(kFrameFormat, sandboxed ? u" sandbox=\"allow-same-origin\"" : u"", HtmlEscape(src).GetString());
    return html;
}

// What a page file of the program folder shows: its body's inner HTML (the whole text when it has no body).
CString BodyOfPage(const CString& path) {
    std::ifstream in(ResolvePathNative(path), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    const std::size_t open = lower.find("<body");
    const std::size_t begin = open == std::string::npos ? std::string::npos : lower.find('>', open);
    const std::size_t end = lower.rfind("</body");
    if (begin != std::string::npos && end != std::string::npos && end > begin)
        text = text.substr(begin + 1, end - begin - 1);
    return Utf8ToCString(text);
}

// Whether the '<' at html[i] opens a tag as a browser reads it: followed by a letter (an element), '/' (an end tag),
// '!' (a comment) or '?'. Any other '<' ("金价 < 2000") is text.
bool OpensTag(const std::string& html, std::size_t i) {
    if (i + 1 >= html.size())
        return false;
    const char next = html[i + 1];
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!' || next == '?';
}

// A message's HTML as text for a page shown as text: its tags dropped (a line break and a paragraph's end start a new
// line), the common entities read, the rest escaped; so a message's markup can neither run nor break the page. A '<'
// that opens no tag, or one never closed by a '>', stays text.
CString MessageText(const std::string& html) {
    std::string text;
    for (std::size_t i = 0; i < html.size();) {
        const std::size_t close = html[i] == '<' && OpensTag(html, i) ? html.find('>', i) : std::string::npos;
        if (close == std::string::npos) {
            text += html[i++];
            continue;
        }
        std::string tag = html.substr(i + 1, close - i - 1);
        for (char& c : tag)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        if (tag.rfind("br", 0) == 0 || tag == "/p" || tag == "/div")
            text += '\n';
        i = close + 1;
    }
    for (const auto& [entity, ch] : {std::pair<const char*, const char*>{"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"},
                                     {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), ch);
    CString escaped = HtmlEscape(Utf8ToCString(text));
    escaped.Trim();
    escaped.Replace(u"\n", u"<br>");
    return escaped;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The pages' language tag of the interface's language.
CString InterfaceLangTag() {
    switch (CTextRes::GetInstance()->GetLangType()) {
    case LANG_TRADITIONAL_CHINESE:
        return u"tw";
    case LANG_ENGLISH:
        return u"en";
    default:
        return u"zh";
    }
}

int ChannelOf(int nType) {
    if (nType == REQ_WEB_LOGIN || (nType >= 100 && nType % 100 == 0))
        return 0;
    if (nType == REQ_MY_MESSAGES || nType == REQ_NOTICES)
        return 2; // the two lists share their reply file
    if (nType == REQ_DETAIL || nType > 100)
        return 1;
    return -1;
}

} // namespace

CWebPageDlg1::CWebPageDlg1() : CDHtmlDialog(kPageDark) {}

CWebPageDlg1::~CWebPageDlg1() = default;

BOOL CWebPageDlg1::OnInitDialog() {
    m_strLang = InterfaceLangTag();
    SetAllowedOrigins(ConfiguredWebOrigins());
    CDHtmlDialog::OnInitDialog();
    CreateSongFont(m_fontCaption, kCaptionFontHeight, FW_BOLD, GB2312_CHARSET);
    // The caption strip goes above the page, which keeps the template's size.
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + kCaptionHeight, SWP_NOMOVE | SWP_NOZORDER);
    if (CConfig::GetInstance()->IsWhiteTheme())
        Navigate(kPageLight);
    ShowCaption();
    CData::GetInstance()->AddWnd(m_hWnd);
    CUserUsageHabit::GetInstance()->AddWnd(m_hWnd);
    CConfig::GetInstance()->AddWnd(m_hWnd);
    LoadReadIds();
    ShowLoadingList();
    return TRUE;
}

// ---- requests and session ---------------------------------------------------------------------------------------

void CWebPageDlg1::StartRequest(int nType, const CString& strUrl, const CString& strFile, const std::string& strBody) {
    const int index = ChannelOf(nType);
    if (index < 0)
        return;
    Channel& c = m_channels[index];
    c.url = strUrl;
    c.file = strFile;
    c.body = strBody;
    c.post = !strBody.empty();
    if (c.inFlight) {
        // The reply in flight is dropped when it arrives; this one starts then.
        c.queued = true;
        c.queuedType = nType;
        return;
    }
    c.inFlight = true;
    c.inFlightType = nType;
    Launch(nType, c);
}

void CWebPageDlg1::Launch(int nType, const Channel& c) {
    if (!m_pDownload)
        m_pDownload = std::make_unique<DownloadJob>();
    m_pDownload->StartToFile(c.url, c.file, nType, c.post ? 1 : 0, m_hWnd, c.body);
}

bool CWebPageDlg1::TakeReply(int nType) {
    const int index = ChannelOf(nType);
    if (index < 0)
        return false;
    Channel& c = m_channels[index];
    if (!c.inFlight || c.inFlightType != nType)
        return false;
    c.inFlight = false;
    return !(c.queued && c.queuedType == nType);
}

void CWebPageDlg1::LaunchQueued(int nType) {
    const int index = ChannelOf(nType);
    if (index < 0)
        return;
    Channel& c = m_channels[index];
    if (c.inFlight || !c.queued)
        return;
    c.queued = false;
    c.inFlight = true;
    c.inFlightType = c.queuedType;
    Launch(c.queuedType, c);
}

void CWebPageDlg1::WebLogin(int nMsgId) {
    m_strLang = InterfaceLangTag(); // the language may have changed while the window was hidden
    SetAllowedOrigins(ConfiguredWebOrigins());
    m_nSelected = 0;
    m_nDetailAfterLogin = 0;
    m_nWantedId = nMsgId;
    if (!m_bKeepDetail)
        ShowRightPane(nullptr, FALSE);
    CConfig* config = CConfig::GetInstance();
    config->m_strWebToken.Empty();
    config->m_strWebToken2.Empty();
    const WebLoginRequest request = BuildSessionWebLoginRequest();
    if (request.url.IsEmpty())
        return;
    StartRequest(REQ_WEB_LOGIN, request.url, GetAppDir() + WEB_LOGIN_REPLY_FILE, request.body);
}

void CWebPageDlg1::ReloadAt(int nMsgId) {
    m_bKeepDetail = false;
    ShowLoadingList();
    m_bOpenedFromOutside = 1;
    WebLogin(nMsgId);
}

void CWebPageDlg1::ListPushed(int nMsgId) {
    if (m_llShownId == 0) {
        ReloadAt(nMsgId);
        return;
    }
    m_bKeepDetail = true;
    ShowLoadingList();
    m_bOpenedFromOutside = 1;
    // The row of the message being read is the one marked when the lists come back.
    WebLogin(WebMsgId32(m_llShownId));
}

void CWebPageDlg1::LoginWeb(int bDone, int nType) {
    const bool act = TakeReply(nType);
    if (bDone && act) {
        std::printf("CWebPageDlg1 recv %d\n", nType);
        if (nType == REQ_WEB_LOGIN || (nType >= 100 && nType % 100 == 0))
            OnLoginReply();
        else if (nType == REQ_MY_MESSAGES || nType == REQ_NOTICES)
            OnListReply(nType);
        else if (nType == REQ_DETAIL || nType > 100)
            OnDetailReply(nType);
    } else if (!bDone) {
        WriteLog(2, u"CWebPageDlg1 request type(%d) failed", nType);
    }
    LaunchQueued(nType);
}

void CWebPageDlg1::OnLoginReply() {
    std::string text;
    ReadWebReplyFile(WEB_LOGIN_REPLY_FILE, text);
    const WebLoginReply reply = ParseWebLoginReply(text);
    if (!reply.success || reply.token.IsEmpty() || reply.sid.IsEmpty()) {
        WriteLog(1, u"CWebPageDlg1 web login refused or incomplete");
        return;
    }
    if (reply.hasExpireTime)
        m_llExpireTime = reply.expireTime;
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    CConfig* config = CConfig::GetInstance();
    config->SetWebSession(reply.sid, static_cast<int>(now & 0xFFFFFFFFu), static_cast<int>(now >> 32));
    config->m_strWebToken = reply.token;
    if (!m_bOpenedFromOutside) {
        // A login for a message the user clicked: its detail follows with the new session.
        const int n = m_nDetailAfterLogin;
        m_nDetailAfterLogin = 0;
        if (n > 0)
            SendDetailRequest(n);
        return;
    }
    m_bOpenedFromOutside = 0;
    CString url;
    url.Format(u"%s/queryPrivateMsg/queryAll?_sid=%s&_trunc=-1&_limit=20&_skip=0&timeField=updatetime&sort=-1&"
               u"orderByWeight=false&channel={\"WKST\":1}&platform={\"ZEP4\":1}",
               config->GetNewsRedirectUrl().GetString(), Encoded(reply.sid).GetString());
    StartRequest(REQ_MY_MESSAGES, url, GetAppDir() + kListReplyFile);
}

void CWebPageDlg1::OnListReply(int nType) {
    std::string text;
    ReadWebReplyFile(kListReplyFile, text);
    if (text.compare(0, std::char_traits<char>::length(WEB_MSG_SUCCESS_PREFIX), WEB_MSG_SUCCESS_PREFIX) != 0) {
        WriteLog(1, u"CWebPageDlg1::LoginWeb ShowNotice2 type(%d) fail ！", nType);
        return;
    }
    if (nType == REQ_NOTICES) {
        ParseNotices(text);
        return;
    }
    m_nNoticeSkip = ParseMyMessages(text);
    if (m_myMessages.count >= 1) {
        // The message the pane shows (the one an opener asked for, else the first) is read as a clicked row is: its
        // NEW mark goes and it is stored as read.
        const int shown = std::max(m_nSelected, 1);
        if (m_nSelected > 0 || !m_bKeepDetail)
            MarkItemRead(shown);
        if (!m_bKeepDetail)
            RequestDetail(shown);
        SetTimer(TIMER_QUERY_NOTICES, kNoticeDelayMs, nullptr);
        m_nSelected = -1;
    } else if (!m_bKeepDetail) {
        ShowRightPane(nullptr, TRUE);
    }
    m_bKeepDetail = false;
}

void CWebPageDlg1::OnDetailReply(int nType) {
    std::string text;
    ReadWebReplyFile(kDetailReplyFile, text);
    if (text.compare(0, std::char_traits<char>::length(WEB_MSG_SUCCESS_PREFIX), WEB_MSG_SUCCESS_PREFIX) != 0) {
        WriteLog(1, u"CWebPageDlg1::LoginWeb ShowDetail type(%d) fail ！", nType);
        return;
    }
    ShowDetail(text);
}

void CWebPageDlg1::QueryPublicNotices(int nSkip) {
    CConfig* config = CConfig::GetInstance();
    CString doc;
    doc.Format(u"{\"companyId\":%s,\"lang\":\"%s\",\"channel.WKST\":{\"$exists\":true}}",
               config->GetCompanyId().GetString(), WebLangTag(CTextRes::GetInstance()->GetLangType()).GetString());
    CString url;
    url.Format(u"%s/queryMsg/query?_limit=100&_skip=%d&_doc=%s&_sort=%s", config->GetNewsRedirectUrl().GetString(),
               nSkip, Encoded(doc).GetString(), Encoded(kSortText).GetString());
    StartRequest(REQ_NOTICES, url, GetAppDir() + kListReplyFile);
}

const WebMsgItem* CWebPageDlg1::ItemAt(int n) const {
    if (n < 1)
        n = 1;
    if (n > m_myMessages.count) {
        const int j = n - m_myMessages.count;
        return j <= m_notices.count ? &m_notices.records[j - 1] : nullptr;
    }
    return &m_myMessages.records[n - 1];
}

void CWebPageDlg1::RequestDetail(int n) {
    if (static_cast<std::int64_t>(std::time(nullptr)) >= m_llExpireTime / 1000 - 1) {
        WebLogin(0);
        m_nDetailAfterLogin = n;
        return;
    }
    SendDetailRequest(n);
}

void CWebPageDlg1::SendDetailRequest(int n) {
    std::int64_t loginTime = 0;
    const CString sid = CConfig::GetInstance()->GetWebSession(loginTime);
    const WebMsgItem* record = ItemAt(n);
    if (!record) {
        WriteLog(2, u"CWebPageDlg1 item %d beyond the lists", n);
        return;
    }
    CString doc;
    doc.Format(u"{\"dataid\":%d}", WebMsgId32(record->dataid));
    const CString base = CConfig::GetInstance()->GetNewsRedirectUrl();
    CString url;
    if (record->column == 9)
        url.Format(u"%s/queryPrivateMsg/queryById?_sid=%s&dataid=%d", base.GetString(), Encoded(sid).GetString(),
                   WebMsgId32(record->dataid));
    else
        url.Format(u"%s/queryMsg/query?_sid=%s&_limit=10&_skip=0&_doc=%s&_sort=%s", base.GetString(),
                   Encoded(sid).GetString(), Encoded(doc).GetString(), Encoded(kSortText).GetString());
    StartRequest(REQ_DETAIL, url, GetAppDir() + kDetailReplyFile);
}

// ---- lists ----------------------------------------------------------------------------------------------------------

int CWebPageDlg1::ParseMyMessages(const std::string& text) {
    const WebMsgParseResult r = ParseWebMsgList(text, true, m_strReadIds, m_nWantedId, REQ_MY_MESSAGES, m_myMessages);
    if (r.selected > 0)
        m_nSelected = r.selected;
    RenderMyMessages();
    return r.valid ? r.entries : 0;
}

void CWebPageDlg1::ParseNotices(const std::string& text) {
    ParseWebMsgList(text, false, m_strReadIds, 0, REQ_NOTICES, m_notices);
    RenderAllLists();
}

void CWebPageDlg1::RenderMyMessages() {
    SetItemHtml(u"content-i3", RenderWebMsgRows(m_myMessages, nullptr, m_strLang, nullptr));
}

void CWebPageDlg1::RenderAllLists() {
    SetItemHtml(u"content-i3", RenderWebMsgRows(m_myMessages, &m_notices, m_strLang, nullptr));
}

void CWebPageDlg1::ShowLoadingList() {
    m_myMessages.Clear();
    SetItemHtml(u"content-i3", RenderLoadingRows(m_strLang));
    if (m_hWnd && IsWindowVisible() && !m_bKeepDetail) // a message being read stays while the lists reload
        ShowRightPane(nullptr, TRUE);
}

bool CWebPageDlg1::MarkItemRead(int n) {
    if (n < 1)
        return false;
    WebMsgList& list = n > m_myMessages.count ? m_notices : m_myMessages;
    const int pos = n > m_myMessages.count ? n - m_myMessages.count : n;
    if (pos > list.count || !list.records[pos - 1].unread)
        return false;
    WebMsgItem& record = list.records[pos - 1];
    record.unread = 0;
    // Only an opened message is stored as read: one merely listed keeps its NEW mark through every later list.
    const CString idText = ReadIdText(record.dataid);
    if (m_strReadIds.Find(idText) < 0) {
        AppendReadIds(m_strReadIds, {idText});
        SaveReadIdText(m_strAccount, m_strReadIds);
    }
    CString id;
    id.Format(u"ButtonList%d", n);
    SetItemHtml(id, RenderReadRow(record, m_strLang));
    return true;
}

CString CWebPageDlg1::CategoryPrefix(int nSubcolumn) const {
    return ::CategoryPrefix(nSubcolumn, m_strLang);
}

// ---- detail pane ----------------------------------------------------------------------------------------------------

CString CWebPageDlg1::ThemeFile(const char16_t* pszDark, const char16_t* pszLight) const {
    return GetAppDir() + (CConfig::GetInstance()->IsWhiteTheme() ? pszLight : pszDark);
}

CString CWebPageDlg1::LangThemeFile(const char16_t* pszStem) const {
    return LangPagePath(pszStem, WebMsgLanguageOfTag(m_strLang), CConfig::GetInstance()->IsWhiteTheme());
}

bool CWebPageDlg1::PageShownAsText() const {
    // Where the browser engine did not start the page is shown as text, which has no frames.
    const CHtmlView* view = GetHtmlView();
    return view && view->m_hWnd && !view->IsEngineStarted() && !view->GetShownText().IsEmpty();
}

void CWebPageDlg1::ShowRightPane(const WebMsgItem* pRecord, BOOL bNoMessage) {
    m_llShownId = pRecord ? pRecord->dataid : 0;
    CString page; // the file of the program folder the pane shows
    bool sandboxed = false;
    CString html;
    if (pRecord && pRecord->dataid > 0) {
        const CString content = Utf8ToCString(pRecord->content);
        if (content.Find(u"http://") == 0) {
            // An address is framed only on the message service's own origin; any other is a link.
            if (OriginOf(content) == OriginOf(CConfig::GetInstance()->GetNewsRedirectUrl()) && !PageShownAsText())
                html = Frame(content, false);
            else
                html.Format(u"<p><a href=\"%s\">%s</a></p>", HtmlEscape(content).GetString(),
                            HtmlEscape(content).GetString());
        } else {
            std::string text;
            std::ifstream in(
                ResolvePathNative(ThemeFile(u"webdlg/right_template.html", u"webdlg/right_template_white.html")),
                std::ios::binary);
            if (!in) {
                WriteLog(1, u"CWebPageDlg1 detail template missing");
                return;
            }
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ReplaceAll(text, "<!--QD_TITLE-->", pRecord->title);
            ReplaceAll(text, "<!--QD_DATETIME-->", pRecord->timeText);
            ReplaceAll(text, "<!--QD_CONTENT-->", pRecord->content);
            page = ThemeFile(u"webdlg/right.html", u"webdlg/right_white.html");
            if (!ReplaceFileContents(page, text)) {
                WriteLog(1, u"CWebPageDlg1 detail page not written");
                return;
            }
            // The message's own HTML runs no script and reaches neither this page nor local files.
            sandboxed = true;
        }
    } else if (bNoMessage || pRecord) {
        page = LangThemeFile(u"webdlg/right_noNews");
    } else {
        page = LangThemeFile(u"htmlpage/busy");
    }
    if (sandboxed && PageShownAsText())
        html = u"<h3>" + HtmlEscape(Utf8ToCString(pRecord->title)) + u"</h3><p class=\"time\">" +
               HtmlEscape(Utf8ToCString(pRecord->timeText)) + u"</p><p>" + MessageText(pRecord->content) + u"</p>";
    else if (!page.IsEmpty())
        html = PageShownAsText() ? BodyOfPage(page) : Frame(u"file://" + page, sandboxed);
    SetItemHtml(u"qd_right", html);
}

bool CWebPageDlg1::ShowDetail(const std::string& text) {
    WebMsgItem record;
    if (!ParseWebMsgDetail(text, &record))
        return false;
    ShowRightPane(&record, FALSE);
    return true;
}

// ---- window ---------------------------------------------------------------------------------------------------------

void CWebPageDlg1::ShowCaption() {
    const CString caption = LoadLangText(kCaptionText);
    if (caption.IsEmpty())
        return;
    SetWindowText(caption);
    // The strip is drawn by the window itself: the words shown change with its next paint.
    CRect strip;
    GetClientRect(&strip);
    strip.bottom = kCaptionHeight;
    InvalidateRect(&strip, FALSE);
}

void CWebPageDlg1::RefreshLanguage() {
    m_strLang = InterfaceLangTag();
    ShowCaption();
    if (IsWindowVisible())
        OpenMessageCentreAt(0);
}

void CWebPageDlg1::ApplyTheme() {
    Navigate(CConfig::GetInstance()->IsWhiteTheme() ? kPageLight : kPageDark);
    // The shipped page holds no words: its list says that the messages load, in the interface's words.
    SetItemHtml(u"content-i3", RenderWaitingRows(m_strLang));
    if (IsWindowVisible())
        OpenMessageCentreAt(0);
}

void CWebPageDlg1::LoadReadIds() {
    if (!m_strReadIds.IsEmpty())
        return;
    m_strAccount = CConfig::GetInstance()->GetUserName();
    m_strReadIds = LoadReadIdText(m_strAccount);
}

void CWebPageDlg1::SetItemHtml(const CString& strId, const CString& strHtml) {
    SetElementHtml(strId, strHtml);
}

LRESULT CWebPageDlg1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DOWNLOAD_COMPLETE)
        LoginWeb(static_cast<int>(wParam), static_cast<int>(lParam));
    if (message == WM_DATA_NOTIFY) {
        if (wParam == LANG_CODE_CHANGED || wParam == DATA_CODE_TIME_ZONE) {
            if (wParam == LANG_CODE_CHANGED)
                ShowCaption();
            if (IsWindowVisible())
                OpenMessageCentreAt(0);
        } else if (wParam == USAGE_CODE_DEFAULT_MODE) {
            ApplyTheme();
        }
        return 0;
    }
    return CDHtmlDialog::WindowProc(message, wParam, lParam);
}

void CWebPageDlg1::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TIMER_QUERY_NOTICES) {
        KillTimer(TIMER_QUERY_NOTICES);
        QueryPublicNotices(m_nNoticeSkip);
    }
    CDHtmlDialog::OnTimer(nIDEvent);
}

void CWebPageDlg1::OnClose() {
    m_nSelected = -1;
    CWnd* pOwner = GetOwner() ? GetOwner() : GetParent();
    if (pOwner)
        pOwner->SetForegroundWindow();
    ShowWindow(SW_HIDE);
}

// Esc: the window goes as with its close box.
void CWebPageDlg1::OnCancel() {
    OnClose();
}

// ---- caption strip ------------------------------------------------------------------------------------------------

CRect CWebPageDlg1::GetCloseBoxRect() const {
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - kCloseBoxWidth, 0, client.right, kCaptionHeight);
}

void CWebPageDlg1::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (CHtmlView* view = GetHtmlView(); view && view->m_hWnd)
        view->MoveWindow(0, kCaptionHeight, cx, std::max(0, cy - kCaptionHeight));
    InvalidateRect(CRect(0, 0, cx, kCaptionHeight), FALSE);
}

BOOL CWebPageDlg1::OnEraseBkgnd(CDC*) {
    return TRUE; // the strip is painted whole and the page covers the rest
}

void CWebPageDlg1::OnPaint() {
    CPaintDC dc(this);
    CRect strip;
    GetClientRect(&strip);
    strip.bottom = kCaptionHeight;
    const CColorManager* colours = CColorManager::GetInstance();
    const COLORREF ink = colours->GetColor(kCaptionInk);
    dc.FillSolidRect(&strip, colours->GetColor(kCaptionFace));
    const CRect box = GetCloseBoxRect();
    CString caption;
    GetWindowText(caption);
    CRect text(kCaptionTextLeft, 0, box.left - 4, kCaptionHeight);
    CFont* pOldFont = m_fontCaption.GetSafeHandle() ? dc.SelectObject(&m_fontCaption) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(ink);
    dc.DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (pOldFont)
        dc.SelectObject(pOldFont);
    if (m_bCloseHot)
        dc.FillSolidRect(&box, kCloseHotFace);
    CPen pen(PS_SOLID, 1, m_bCloseHot ? kCloseHotInk : ink);
    CPen* pOldPen = dc.SelectObject(&pen);
    const CPoint c = box.CenterPoint();
    // A line leaves out its last pixel: each stroke ends one past the cross's corner.
    dc.MoveTo(c.x - kCloseCrossHalf, c.y - kCloseCrossHalf);
    dc.LineTo(c.x + kCloseCrossHalf + 1, c.y + kCloseCrossHalf + 1);
    dc.MoveTo(c.x + kCloseCrossHalf, c.y - kCloseCrossHalf);
    dc.LineTo(c.x - kCloseCrossHalf - 1, c.y + kCloseCrossHalf + 1);
    dc.SelectObject(pOldPen);
}

LRESULT CWebPageDlg1::OnNcHitTest(CPoint point) {
    CPoint client = point;
    ScreenToClient(&client);
    if (client.y >= 0 && client.y < kCaptionHeight && !GetCloseBoxRect().PtInRect(client))
        return HTCAPTION;
    return CDHtmlDialog::OnNcHitTest(point);
}

void CWebPageDlg1::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_bTrackingLeave = TrackMouseEvent(&tme) != FALSE;
    }
    const bool hot = GetCloseBoxRect().PtInRect(point) != FALSE;
    if (hot != m_bCloseHot) {
        m_bCloseHot = hot;
        InvalidateRect(GetCloseBoxRect(), FALSE);
    }
    CDHtmlDialog::OnMouseMove(nFlags, point);
}

void CWebPageDlg1::OnMouseLeave() {
    m_bTrackingLeave = false;
    if (m_bCloseHot && !m_bClosePressed) {
        m_bCloseHot = false;
        InvalidateRect(GetCloseBoxRect(), FALSE);
    }
    CDHtmlDialog::OnMouseLeave();
}

void CWebPageDlg1::OnLButtonDown(UINT nFlags, CPoint point) {
    if (GetCloseBoxRect().PtInRect(point)) {
        m_bClosePressed = true;
        SetCapture();
    }
    CDHtmlDialog::OnLButtonDown(nFlags, point);
}

void CWebPageDlg1::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bClosePressed) {
        m_bClosePressed = false;
        ReleaseCapture();
        m_bCloseHot = false;
        InvalidateRect(GetCloseBoxRect(), FALSE);
        // The press and the release both on the box: the window goes as with the desktop's close.
        if (GetCloseBoxRect().PtInRect(point))
            SendMessage(WM_CLOSE, 0, 0);
        return;
    }
    CDHtmlDialog::OnLButtonUp(nFlags, point);
}

BOOL CWebPageDlg1::OnElementClick(const CString& strId) {
    if (strId == u"ButtonOK") {
        OnOK();
        return TRUE;
    }
    if (strId == u"ButtonCancel") {
        OnCancel();
        return TRUE;
    }
    if (strId == u"ButtonType1") {
        if (IsWindow(m_hWndTarget))
            ::SendMessage(m_hWndTarget, WM_BUTTON_TYPE1, 0, 0);
        return TRUE;
    }
    if (strId == u"ButtonType2" || strId == u"ButtonType3")
        return TRUE;
    if (strId.Left(10) == u"ButtonList") {
        const CString digits = strId.Mid(10);
        const int n = _wtoi(digits);
        CString canonical;
        canonical.Format(u"%d", n);
        if (n >= 1 && n <= kMaxRows && canonical == digits) {
            OnItemClick(n);
            return TRUE;
        }
    }
    return FALSE; // no other element reaches the dialog
}

void CWebPageDlg1::OnItemClick(int n) {
    if (m_myMessages.count >= 1) {
        MarkItemRead(n);
        RequestDetail(n);
    } else {
        ShowRightPane(nullptr, TRUE);
    }
}

void CWebPageDlg1::OnBeforeNavigate(const CString& strUrl, BOOL* pbCancel) {
    // A link within the page ("#ButtonList3") loads nothing; a page shown as text tells a row's click this way only
    // (the browser engine reports the click of the row's element itself).
    const int hash = strUrl.Find(u'#');
    if (hash >= 0 && (strUrl.Left(hash) == u"file://" + GetCurrentUrl() || strUrl.Left(hash) == GetCurrentUrl())) {
        *pbCancel = TRUE;
        const CString fragment = strUrl.Mid(hash + 1);
        if (PageShownAsText() && fragment.Left(10) == u"ButtonList")
            OnElementClick(fragment);
        return;
    }
    // The page's own actions match at the start only, so an address that merely holds one inside stays a link.
    for (const char16_t* prefix : {CommandLinkPrefix, TypeLinkPrefix, ShareWidgetPrefix}) {
        if (strUrl.Find(prefix) == 0) {
            *pbCancel = TRUE;
            return;
        }
    }
    if (strUrl.Find(CloseLinkPrefix) == 0) {
        // The page's close (and its Esc): as the close box.
        *pbCancel = TRUE;
        OnClose();
        return;
    }
    if (DivertPageLink(m_hWnd, strUrl, u"CWebPageDlg1"))
        *pbCancel = TRUE;
}
