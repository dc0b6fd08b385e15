#pragma once

// CWebPageDlg1: the message centre (dialog 584, page webdlg/WebPageDlg1.htm). The left of its page lists the
// user's messages and the platform's public notices, the right shows the chosen message. It talks to the message
// service with four requests, each a download into a reply file of the program folder answered with
// WM_DOWNLOAD_COMPLETE (lParam the request type): the web login, the user's messages, the public notices and a
// message's detail. The web login keeps the session in CConfig and is repeated when the session has expired.
//
// The window draws its own caption strip (the interface's title and a close box, in the colour theme) above the page;
// the strip drags the window, and the close box and Esc hide it as the desktop's close does.
//
// One request of each kind is in flight at a time: a newer one of the same kind waits, and the reply of the older
// is dropped when it arrives, so only the newest is acted on with its own reply. Interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/DownloadJob.h"
#include "platform/DHtmlDialog.h"
#include "web/WebMsgList.h"

// Request types of the message centre (the lParam of the download completion).
constexpr int REQ_WEB_LOGIN = 0;
constexpr int REQ_DETAIL = 1;
constexpr int REQ_MY_MESSAGES = 2;
constexpr int REQ_NOTICES = 3;

// The timer that asks for the public notices after the user's messages arrived.
constexpr UINT_PTR TIMER_QUERY_NOTICES = 20151021;

// Addresses of the pages' own actions, under one reserved host that no page loads.
constexpr const char16_t* CommandLinkPrefix = u"http://tessera.invalid/command/";
constexpr const char16_t* CloseLinkPrefix = u"http://tessera.invalid/close";
constexpr const char16_t* TypeLinkPrefix = u"http://tessera.invalid/type/";
constexpr const char16_t* ShareWidgetPrefix = u"http://tessera.invalid/share/";

class CWebPageDlg1 : public CDHtmlDialog {
public:
    static constexpr UINT IDD = 584;
    // Rows above this number have no click handler.
    static constexpr int kMaxRows = 120;
    // The caption strip above the page.
    static constexpr int kCaptionHeight = 26;

    CWebPageDlg1();
    ~CWebPageDlg1() override;

    BOOL OnInitDialog() override;

    // ---- requests and session ----
    // Starts a web login; afterwards the message with that id is selected when the user's list holds it.
    void WebLogin(int nMsgId);
    // Loads both lists again (the loading list shown meanwhile) and shows the message with that id: an opening from
    // outside, and a message pushed while the centre is open, which it lists at once.
    void ReloadAt(int nMsgId);
    // A message pushed while the centre is open: the lists reload at once with it; the message being read stays in
    // the pane (only an empty pane shows the pushed one).
    void ListPushed(int nMsgId);
    // Requests the detail of item n (1-based over both lists), or logs in again when the session has expired.
    void RequestDetail(int n);
    void QueryPublicNotices(int nSkip);
    // A finished download of the request type.
    void LoginWeb(int bDone, int nType);

    // ---- lists ----
    int ParseMyMessages(const std::string& text);
    void ParseNotices(const std::string& text);
    void RenderMyMessages();
    void RenderAllLists();
    void ShowLoadingList();
    bool MarkItemRead(int n);
    CString CategoryPrefix(int nSubcolumn) const;

    // ---- detail pane ----
    void ShowRightPane(const WebMsgItem* pRecord, BOOL bNoMessage);
    bool ShowDetail(const std::string& text);

    // ---- window ----
    // The caption in the interface's language, drawn anew in the strip.
    void ShowCaption();
    void RefreshLanguage();
    void ApplyTheme();
    void LoadReadIds();
    void SetItemHtml(const CString& strId, const CString& strHtml);
    // The close box in the caption strip (client coordinates).
    CRect GetCloseBoxRect() const;

    CString m_strLang = u"zh"; // the interface's language: "zh", "tw" or "en"
    CString m_strAccount;
    HWND m_hWndTarget = nullptr;
    std::unique_ptr<DownloadJob> m_pDownload;
    WebMsgList m_myMessages;
    WebMsgList m_notices;
    int m_nSelected = -1;
    CString m_strReadIds;
    int m_nWantedId = 0;
    std::int64_t m_llExpireTime = 0;
    int m_bOpenedFromOutside = 0;
    // The item whose detail is asked for once the web login running for it has answered (0: none).
    int m_nDetailAfterLogin = 0;
    int m_nNoticeSkip = 0;
    // The message the detail pane shows (0: none, or a page without a message).
    std::int64_t m_llShownId = 0;
    // The lists reload around the message in the pane, whose detail is not asked for again.
    bool m_bKeepDetail = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;
    void OnCancel() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnElementClick(const CString& strId) override;
    void OnBeforeNavigate(const CString& strUrl, BOOL* pbCancel) override;

private:
    // One kind of request: the one in flight and the newest waiting behind it.
    struct Channel {
        bool inFlight = false;
        int inFlightType = 0;
        bool queued = false;
        int queuedType = 0;
        CString url, file;
        std::string body;
        bool post = false;
    };
    // Starts or queues a request of the type; GET for an http:// address unless a body is given.
    void StartRequest(int nType, const CString& strUrl, const CString& strFile, const std::string& strBody = {});
    void Launch(int nType, const Channel& c);
    // The reply of the type arrived: false when it is to be dropped (a newer request of its kind waits).
    bool TakeReply(int nType);
    // Starts the request waiting behind one of the type's kind.
    void LaunchQueued(int nType);
    void OnLoginReply();
    void OnListReply(int nType);
    void OnDetailReply(int nType);
    void OnItemClick(int n);
    // Asks for the detail of item n with the current session.
    void SendDetailRequest(int n);
    const WebMsgItem* ItemAt(int n) const;
    // The page is shown as text (the browser engine did not start): no frames, no element clicks.
    bool PageShownAsText() const;
    CString ThemeFile(const char16_t* pszDark, const char16_t* pszLight) const;
    // The page of the stem in the pages' language and the theme (LangPagePath).
    CString LangThemeFile(const char16_t* pszStem) const;

    Channel m_channels[4];
    CFont m_fontCaption;
    bool m_bCloseHot = false;
    bool m_bClosePressed = false;
    bool m_bTrackingLeave = false;
};
