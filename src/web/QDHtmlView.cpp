/*
 * Puts a web view where a dialog's placeholder control was and decides what becomes of the links,
 * alerts and script calls its pages produce. Creation ends in a virtual setup step, in which a
 * derived view sets its context menu mode and may load a first page. Clicked links must pass the
 * web link test, then go, depending on the view, to the default browser, the same view or the
 * parent window.
 */
#include "web/QDHtmlView.h"

#include <memory>

#include "core/AppDir.h"
#include "core/LogWriter.h"
#include "platform/WinApp.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"
#include "web/WebText.h"

CString GetHtmlPageDir() {
    return GetAppDir() + u"htmlpage";
}

CString GetCalendarPagePath() {
    return LangPagePath(u"htmlpage/cjrl", CTextRes::GetInstance()->GetLangType());
}

BOOL IsWebLinkText(const CString& strLink) {
    return strLink.Left(4) == u"http" ? TRUE : FALSE;
}

// ---- CQDHtmlView ----

CQDHtmlView::CQDHtmlView() {
    m_nContextMenuMode = 1;
}

BOOL CQDHtmlView::CreateInPlace(UINT nID, CWnd* pParent) {
    CWnd* placeholder = pParent ? pParent->GetDlgItem(nID) : nullptr;
    if (!placeholder)
        return FALSE;
    CRect rect;
    placeholder->GetWindowRect(&rect);
    pParent->ScreenToClient(&rect);
    placeholder->DestroyWindow();
    // Set before the setup step below, which may already navigate: CReportHtmlView loads the
    // calendar page there.
    SetAllowedOrigins(ConfiguredWebOrigins());
    if (!Create(WS_CHILD | WS_VISIBLE, rect, pParent, nID))
        return FALSE;
    OnInitialUpdate();
    return TRUE;
}

void CQDHtmlView::NavigateUrl(const CString& strUrl) {
    Navigate2(strUrl, navNoHistory | navNoReadFromCache | navNoWriteToCache);
}

void CQDHtmlView::OnClickLink(const CString& strLink) {
    if (m_bOpenLinksInBrowser && IsWebLinkText(strLink) && strLink.GetLength() > 7)
        OpenWebLink(m_hWnd, strLink);
}

int CQDHtmlView::OnShowMessage(const CString& strText, UINT nType) {
    const int button = ShowMessageBoxEx(strText, m_strName, nType);
    // Any result but the first button counts as cancel.
    return button == MSGBOX_FIRST ? IDOK : IDCANCEL;
}

void CQDHtmlView::OnBlockedLink(const CString& strUrl) {
    OpenWebLink(m_hWnd, strUrl);
}

// ---- the calendar views ----

CCalendarHtmlView::CCalendarHtmlView() {
    SetExternalMethods({u"GetMoreNews", u"ClickItem"});
}

void CCalendarHtmlView::OnInitialUpdate() {
    // Replaces the 1 set by the base constructor.
    m_nContextMenuMode = 0;
}

void CCalendarHtmlView::OnExternalCall(const CString& strName, const CString&) {
    if (strName != u"GetMoreNews")
        return; // ClickItem takes its number and does nothing
    CWnd* main = AfxGetMainWnd();
    if (main && ::IsWindow(main->m_hWnd))
        Navigate2(GetCalendarPagePath());
}

LRESULT CCalendarHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The low word is the command id; the high word differs between menu and accelerator, so it is
    // left out.
    if (message == WM_COMMAND && LOWORD(wParam) == ID_FILE_PRINT) {
        PrintPage();
        return 0;
    }
    return CQDHtmlView::WindowProc(message, wParam, lParam);
}

void CReportHtmlView::OnInitialUpdate() {
    CCalendarHtmlView::OnInitialUpdate();
    Navigate2(GetCalendarPagePath());
}

void CReportHtmlView::OnClickLink(const CString& strLink) {
    if (!IsWebLinkText(strLink))
        return;
    // A site the environment does not name is no page of this window: the default browser shows it.
    if (IsAllowedAddress(strLink))
        NavigateUrl(strLink);
    else
        OpenWebLink(m_hWnd, strLink);
}

void CCjrlView::OnClickLink(const CString& strLink) {
    CWnd* parent = GetParent();
    if (!IsWebLinkText(strLink) || !parent)
        return;
    // The post returns before the parent reads the text, so it lives on the heap. Ownership passes
    // only when the post succeeds; otherwise the pointer frees it here.
    auto text = std::make_unique<CString>(strLink);
    if (parent->PostMessage(WM_HTMLVIEW_CLICKLINK, reinterpret_cast<WPARAM>(text.get()), 0))
        text.release();
}
