/*
 * Shows the trade report or a news page in a skinned window around a browser view. ShowPage picks
 * the page by type: news addresses come straight from the configuration, while the report needs
 * two downloads first. WebLogin starts the login request; its WM_DOWNLOAD_COMPLETE reaches
 * WindowProc, and OnLoginReply stores the token and requests the ticket with which OnSignOnReply
 * opens the report page. m_nChain numbers these sign-ons, so replies of an overtaken one are
 * recognised and dropped. Token, session and ticket are kept in CConfig.
 */
#include "web/DlgReportHtml.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/AppDir.h"
#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CoreMessages.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "tradedata/TradeData.h"
#include "web/WebLogin.h"
#include "web/WebMsgList.h"
#include "web/WebText.h"

namespace {

// The frame's top line and the skin's caption bar (painted by the skin's dialog) above the view.
constexpr int kCaptionBand = IBaseSkinDialog::kCaptionHeight + 1;

constexpr UINT kTextTradeReport = 15003;
constexpr UINT kTextReport = 33348;
constexpr UINT kTextInstant = 46234;
constexpr UINT kTextSsjp = 46282;
constexpr UINT kTextCalendar = 62100;
constexpr UINT kTextComment = 46285;
constexpr UINT kTextVideo = 46288;
constexpr int kPictureReportIcon = 13;
constexpr int kPictureCalendarIcon = 15;
constexpr int kFuncVideo = 1;
constexpr int kConfigCalendarShellOpen = 8;

AccountCenterOpener g_accountCenterOpener = nullptr;

// Step types come in pairs: a login (0, 100, 200) is followed by its sign-on (1, 101, 201). Values
// from 2 to 99 belong to neither group, and OnDownloadDone ignores them.
bool IsLoginType(int nType) {
    return nType == 0 || (nType >= 100 && nType % 100 == 0);
}

bool IsSignOnType(int nType) {
    return nType == 1 || (nType > 100 && nType % 100 != 0);
}

// Reads a reply file and removes it, so a second completion of the same request finds nothing.
std::string TakeReplyFile(const CString& relativePath) {
    std::string text;
    ReadWebReplyFile(relativePath, text);
    DeleteFile(GetAppDir() + relativePath);
    return text;
}

// The request type of a download carries the step's type (0, 1, 100, 101, ...) in its low 16 bits and the number
// of its sign-on chain above them.
constexpr int kChainShift = 16;
// Fifteen bits keep the sign bit clear: 0x7FFF << 16 still fits a positive int. The number wraps
// after 32768 sign-ons, so whoever compares or names by it must mask it first.
constexpr unsigned kChainMask = 0x7FFF;
constexpr int kTypeMask = 0xFFFF;

// Chain 3 and type 101 give 3 * 65536 + 101 = 196709, from which StepTypeOf returns 101 and
// ChainOf 3.
int ChainRequestType(int nType, unsigned nChain) {
    return (nType & kTypeMask) | static_cast<int>((nChain & kChainMask) << kChainShift);
}

int StepTypeOf(int nRequestType) {
    return nRequestType & kTypeMask;
}

unsigned ChainOf(int nRequestType) {
    return (static_cast<unsigned>(nRequestType) >> kChainShift) & kChainMask;
}

bool VideoPagesEnabled() {
    return CClientConfig::GetInstance()->GetFuncCtl(kFuncVideo);
}

CString UrlItem(const char16_t* key) {
    return CClientConfig::GetInstance()->GetUrlString(key);
}

// The news pages by type: caption, the [URL] item of the address, and whether the video switch gates the page.
struct NewsPage {
    int nType;
    UINT nCaption;
    const char16_t* pszUrlItem;
    bool bVideo;
};
constexpr NewsPage kNewsPages[] = {
    {2, kTextInstant, u"NewsInstant", false}, {3, kTextSsjp, u"NewsSsjp", true},
    {4, kTextCalendar, u"NewsCjrl", false},   {5, kTextComment, u"NewsComment", false},
    {6, kTextVideo, u"NewsVideo", true},
};

const NewsPage* FindNewsPage(int nType) {
    for (const NewsPage& page : kNewsPages)
        if (page.nType == nType)
            return &page;
    return nullptr;
}

CString NewsPageUrl(int nType) {
    const NewsPage* page = FindNewsPage(nType);
    return page ? UrlItem(page->pszUrlItem) : CString();
}

// Numbers the report windows for their reply files.
int g_nReportWindows = 0;

} // namespace

void SetAccountCenterOpener(AccountCenterOpener opener) {
    g_accountCenterOpener = opener;
}

CDlgReportHtml::CDlgReportHtml() : IBaseSkinDialog(IDD) {
    m_nWindow = ++g_nReportWindows;
    CClientConfig* client = CClientConfig::GetInstance();
    // Falls back to the icon file in the application directory when no picture is configured. The
    // calendar picture has no fallback, so ShowPage tests its handle before use.
    const CString reportIcon = client->GetPicture(kPictureReportIcon);
    m_hIconReport = LoadIconFile(reportIcon.IsEmpty() ? GetAppDir() + u"img/html-logo.ico" : reportIcon);
    const CString calendarIcon = client->GetPicture(kPictureCalendarIcon);
    if (!calendarIcon.IsEmpty())
        m_hIconCalendar = LoadIconFile(calendarIcon);
}

CDlgReportHtml::~CDlgReportHtml() = default;

CString CDlgReportHtml::BusyPageUrl() {
    return u"file://" + LangPagePath(u"htmlpage/busy", CTextRes::GetInstance()->GetLangType(),
                                     CConfig::GetInstance()->IsWhiteTheme());
}

BOOL CDlgReportHtml::OnInitDialog() {
    IBaseSkinDialog::OnInitDialog();
    if (m_htmlView.CreateInPlace(IDC_HTML_VIEW, this))
        m_htmlView.m_strName = LoadLangText(kTextReport);
    SetWindowText(LoadLangText(kTextReport));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIconReport));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIconReport));
    SetWindowPos(nullptr, 0, 0, 900, 320, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow(); // no owner: the work area
    NavigateView(BusyPageUrl());
    return TRUE;
}

void CDlgReportHtml::NavigateView(const CString& strUrl) {
    if (m_htmlView.m_hWnd)
        m_htmlView.NavigateUrl(strUrl);
}

void CDlgReportHtml::ShowPage(int nType) {
    // Stored before any early return, so it names the last page asked for even if the window was
    // not shown. RefreshPage, OnSignOnReply, OnOK and OnCancel go by it.
    m_nPageType = nType;
    const CString busy = BusyPageUrl();
    switch (nType) {
    case 0:
        if (CState::GetInstance()->m_bVisitorLogin)
            return;
        SetWindowText(LoadLangText(kTextTradeReport));
        NavigateView(busy);
        // Only starts the sign-on: the window is shown at once with the busy page, and
        // OnSignOnReply loads the report when both replies are in.
        WebLogin(0);
        CBehaviorStats::GetInstance()->Report("RiskControl", "ClickTradeReport", "1", "");
        break;
    case 2:
        OpenWebLink(m_hWnd, NewsPageUrl(nType));
        return;
    case 3: {
        if (!CaptionNewsPage(nType))
            return;
        const CString url = NewsPageUrl(nType);
        if (!url.IsEmpty()) {
            NavigateView(busy);
            NavigateView(url);
        }
        break;
    }
    case 4: {
        // 0 hands the address to OpenWebLink, 1 loads it in this window, and any other value only
        // places and shows the window with the page it has.
        const int shellOpen = CClientConfig::GetInstance()->GetConfigInt(kConfigCalendarShellOpen);
        if (shellOpen == 0) {
            OpenWebLink(m_hWnd, NewsPageUrl(nType));
            return;
        }
        if (shellOpen == 1) {
            if (m_hIconCalendar) {
                SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIconCalendar));
                SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIconCalendar));
            }
            CaptionNewsPage(nType);
            NavigateView(busy);
            NavigateView(NewsPageUrl(nType));
        }
        break;
    }
    case 5:
        CaptionNewsPage(nType);
        NavigateView(NewsPageUrl(nType));
        break;
    case 6:
        if (!CaptionNewsPage(nType))
            return;
        NavigateView(busy);
        NavigateView(NewsPageUrl(nType));
        break;
    default:
        break;
    }
    Place(nType);
}

void CDlgReportHtml::Place(int nType) {
    CSize size(900, 320);
    if (nType == 0)
        size = CSize(1242, 538);
    else if (nType == 3 || nType == 5 || nType == 6)
        size = CSize(1210, 628);
    else if (nType == 4)
        size = CSize(770, 628);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow(); // no owner: the work area
    ShowWindow(SW_SHOW);
    BringWindowToTop();
}

// Sets the caption and answers whether the page may be loaded: FALSE for a type without a row, and
// for a video page while the switch is off, whose caption is set all the same.
BOOL CDlgReportHtml::CaptionNewsPage(int nType) {
    const NewsPage* page = FindNewsPage(nType);
    if (!page)
        return FALSE;
    SetWindowText(LoadLangText(page->nCaption));
    return !page->bVideo || VideoPagesEnabled();
}

// Loads the current page again without resizing or showing the window. For the report this means a
// whole new sign-on, which overtakes one still running.
void CDlgReportHtml::RefreshPage() {
    if (m_nPageType == 0) {
        SetWindowText(LoadLangText(kTextTradeReport));
        WebLogin(0);
    } else {
        if (!CaptionNewsPage(m_nPageType))
            return;
        NavigateView(NewsPageUrl(m_nPageType));
    }
    Invalidate();
}

void CDlgReportHtml::ResetReport() {
    m_bReportShown = 0;
    NavigateView(BusyPageUrl());
}

// Window 2 in chain 5 uses config/redirect-report2-5.txt for the login and
// config/redirect1-report2-5.txt for the sign-on. The window number keeps two report windows
// apart; the mask makes the name match the chain number read back from a reply, so chain 32769 is
// written as 1 in both places.
CString CDlgReportHtml::ReplyFileName(bool bSignOn, unsigned nChain) const {
    CString name;
    name.Format(bSignOn ? u"config/redirect1-report%d-%u.txt" : u"config/redirect-report%d-%u.txt", m_nWindow,
                nChain & kChainMask);
    return name;
}

CString CDlgReportHtml::WebLogin(int nType) {
    CConfig* config = CConfig::GetInstance();
    // The old session and tokens go first, so a sign-on that fails leaves none from an earlier
    // login behind.
    config->SetWebSession(CString(), 0, 0);
    config->m_strWebToken.Empty();
    config->m_strWebToken2.Empty();
    // A new chain: whatever an earlier one of this window still brings is dropped.
    ++m_nChain;
    const WebLoginRequest request = BuildSessionWebLoginRequest();
    if (!request.url.IsEmpty())
        StartRequest(request.url, GetAppDir() + ReplyFileName(false, m_nChain), ChainRequestType(nType, m_nChain),
                     request.body);
    return CString();
}

void CDlgReportHtml::StartRequest(const CString& strUrl, const CString& strFile, int nType,
                                  const std::string& strBody) {
    if (!m_pDownload)
        m_pDownload = std::make_unique<DownloadJob>();
    m_pDownload->StartToFile(strUrl, strFile, nType, strBody.empty() ? 0 : 1, m_hWnd, strBody);
}

LRESULT CDlgReportHtml::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The chain test has to come first: the reply handlers build file names from m_nChain, so a
    // late reply would otherwise be handled with the newest chain's file. It applies to failed
    // downloads too; for those of the newest chain, wParam 0 then skips the handlers.
    if (message == WM_DOWNLOAD_COMPLETE && !IsNewestChain(static_cast<int>(lParam)))
        return IBaseSkinDialog::WindowProc(message, wParam, lParam);
    if (message == WM_DOWNLOAD_COMPLETE && wParam != 0 && !OnDownloadDone(StepTypeOf(static_cast<int>(lParam))))
        return 0;
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = CPoint(300, 200);
    }
    return IBaseSkinDialog::WindowProc(message, wParam, lParam);
}

bool CDlgReportHtml::IsNewestChain(int nRequestType) {
    const unsigned chain = ChainOf(nRequestType);
    // m_nChain counts on unmasked while the reply carries 15 bits, so both sides are compared
    // masked.
    if (chain == (m_nChain & kChainMask))
        return true;
    // An earlier chain's reply (the account it signed on for may be gone): its file goes, nothing else changes.
    WriteLog(2, u"CDlgReportHtml: reply of an earlier sign-on (type %d) dropped", StepTypeOf(nRequestType));
    DeleteFile(GetAppDir() + ReplyFileName(IsSignOnType(StepTypeOf(nRequestType)), chain));
    return false;
}

BOOL CDlgReportHtml::OnDownloadDone(int nType) {
    std::printf("CDlgReportHtml recv %d\n", nType);
    if (IsLoginType(nType))
        OnLoginReply(nType);
    else if (IsSignOnType(nType))
        return OnSignOnReply(nType);
    return TRUE;
}

void CDlgReportHtml::OnLoginReply(int nType) {
    const WebLoginReply reply = ParseWebLoginReply(TakeReplyFile(ReplyFileName(false, m_nChain)));
    // A missing token or session id ends the chain like a refusal: no second request, and the view
    // stays as it is.
    if (!reply.success || reply.token.IsEmpty() || reply.sid.IsEmpty()) {
        WriteLog(1, u"CDlgReportHtml web login refused or incomplete");
        return;
    }
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    CConfig* config = CConfig::GetInstance();
    // The time is stored as low and high 32 bits: 5000000000 becomes 705032704 and 1. From 2^31 on
    // the low half can be a negative int with the same bits, so a reader must take it as unsigned
    // before joining the halves.
    config->SetWebSession(reply.sid, static_cast<int>(now & 0xFFFFFFFFu), static_cast<int>(now >> 32));
    config->m_strWebToken = reply.token;
    const CString url =
        BuildSsoRegisterUrl(config->GetNewsRedirectUrl(), config->GetReportRedirectUrl(), reply.sid, reply.customerId);
    StartRequest(url, GetAppDir() + ReplyFileName(true, m_nChain),
                 ChainRequestType(nType == 0 ? 1 : nType + 1, m_nChain), std::string());
}

BOOL CDlgReportHtml::OnSignOnReply(int nType) {
    const CString ticket = ParseSsoTicket(TakeReplyFile(ReplyFileName(true, m_nChain)));
    if (ticket.IsEmpty()) {
        WriteLog(1, u"CDlgReportHtml sign-on refused");
        return TRUE;
    }
    CConfig* config = CConfig::GetInstance();
    config->m_strWebToken2 = ticket;
    // For types above 100 the opener takes over, if one is set; the ticket is stored before the
    // call, so it is in CConfig by then.
    if (nType > 100) {
        if (g_accountCenterOpener)
            g_accountCenterOpener(nType);
        return FALSE;
    }
    // The user may have gone to a news page while the sign-on ran, and the report must not replace
    // it. The ticket is kept anyway.
    if (m_nPageType != 0 || !m_htmlView.m_hWnd)
        return TRUE;
    const CString url =
        BuildReportPageUrl(config->GetReportRedirectUrl(), ticket, CTextRes::GetInstance()->GetLangType(),
                           GetDisplayTimeZone(), CTradeData::GetInstance()->GetAccountSessionId());
    // The address carries the ticket and the session: only its place goes to the log.
    WriteLog(1, u"CDlgReportHtml report page %s", UrlForLog(url).GetString());
    m_htmlView.NavigateUrl(url);
    m_bReportShown = 1;
    return TRUE;
}

// OnOK and OnCancel never call the base, which would end the dialog; a news page is hidden, the
// trade report stays.
void CDlgReportHtml::OnOK() {
    if (m_nPageType != 0)
        ShowWindow(SW_HIDE);
}

void CDlgReportHtml::OnCancel() {
    if (m_nPageType != 0)
        ShowWindow(SW_HIDE);
}

void CDlgReportHtml::OnClose() {
    if (m_htmlView.m_hWnd) {
        m_htmlView.Stop();
        m_htmlView.NavigateUrl(u"about:blank");
        m_htmlView.NavigateUrl(LangPagePath(u"htmlpage/busy", CTextRes::GetInstance()->GetLangType()));
    }
    ShowWindow(SW_HIDE);
}

void CDlgReportHtml::OnSize(UINT nType, int cx, int cy) {
    IBaseSkinDialog::OnSize(nType, cx, cy);
    // A 15 x 15 box: at a width of 900 it spans (880, 3) to (895, 18).
    m_rcClose = CRect(cx - 20, 3, cx - 5, 18);
    // The view leaves the skin's caption bar free: its close box is the window's one way to be closed (no desktop
    // frame is asked for, and the trade report keeps Enter and Esc for its page).
    if (m_htmlView.m_hWnd)
        m_htmlView.MoveWindow(0, kCaptionBand, cx, std::max(cy - kCaptionBand, 0));
    Invalidate();
}
