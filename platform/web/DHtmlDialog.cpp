/*
 * Runs a dialog whose content is a local HTML page in a child HTML view. The dialog keeps the
 * page's source text beside the view, so that element contents can be read and changed there, and
 * passes changes on once the view has a window. Navigations and clicks come back through PageView
 * to the dialog's overridable handlers. A top-level navigation the dialog started is recognised by
 * its address and let through; another one is cancelled and started again through Navigate, which
 * reads the file anew and so keeps source and page together.
 */
#include "platform/DHtmlDialog.h"

#include "platform/HtmlView.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/ctrl/CtrlInternal.h"

namespace {

constexpr UINT kBrowserId = 0xE900;

// Tells whole names from parts of longer ones: "id" must not be found inside "data-id", nor the
// tag "p" in "pre".
bool IsNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
           c == u':';
}

CString Lower(CString text) {
    text.MakeLower();
    return text;
}

// The local path of a page address inside the program folder, else empty.
CString LocalPagePath(const CString& strUrl) {
    CString path = strUrl;
    if (Lower(path.Left(8)) == u"file:///")
        path = path.Mid(7);
    else if (path.Find(u"://") >= 0 || path.Left(6) == u"about:")
        return CString();
    const int cut = path.FindOneOf(u"?#");
    if (cut >= 0)
        path = path.Left(cut);
    // A relative name is taken from the program folder: page.htm?x=1 has lost its query above and
    // becomes page.htm in that folder.
    if (!path.IsEmpty() && path[0] != u'/')
        path = GetProgramDir() + path;
    const CString dir = GetProgramDir();
    // The folder is compared as text, so a path that starts with it but climbs out through /../
    // has to be refused separately.
    if (path.Left(dir.GetLength()) != dir || path.Find(u"/../") >= 0)
        return CString();
    return path;
}

bool ReadText(const CString& path, CString& text) {
    std::ifstream in(ResolvePathNative(path), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    // A byte-order mark would otherwise become the first character of the kept source.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    text = Utf8ToCString(bytes);
    return true;
}

// The value of an attribute inside a start tag [tagBegin, tagEnd), quoted or not; empty when absent.
CString AttributeValue(const CString& text, int tagBegin, int tagEnd, const char16_t* name) {
    const CString key = name;
    const CString lower = Lower(text.Mid(tagBegin, tagEnd - tagBegin));
    // A hit counts when it starts a name and an equals sign follows, with spaces allowed between;
    // else the search moves on. The name is looked up in a lowercase copy, so it must be passed in
    // lowercase, while the value is cut from the original and keeps its case.
    for (int at = lower.Find(key); at >= 0; at = lower.Find(key, at + 1)) {
        if (at == 0 || IsNameChar(lower[at - 1]))
            continue;
        int i = at + key.GetLength();
        while (i < lower.GetLength() && lower[i] == u' ')
            ++i;
        if (i >= lower.GetLength() || lower[i] != u'=')
            continue;
        ++i;
        while (i < lower.GetLength() && lower[i] == u' ')
            ++i;
        const CString raw = text.Mid(tagBegin + i, tagEnd - tagBegin - i);
        if (!raw.IsEmpty() && (raw[0] == u'"' || raw[0] == u'\'')) {
            // The value ends at the same kind of quote that opened it; without one it counts as
            // empty.
            const int close = raw.Find(raw[0], 1);
            return close < 0 ? CString() : raw.Mid(1, close - 1);
        }
        int n = 0;
        while (n < raw.GetLength() && raw[n] != u' ' && raw[n] != u'>' && raw[n] != u'/')
            ++n;
        return raw.Left(n);
    }
    return CString();
}

} // namespace

// The view of the dialog's page: navigations and clicks go to the dialog.
class CDHtmlDialog::PageView : public CHtmlView {
public:
    // Links are not captured, so a clicked link arrives as a navigation in OnBeforeNavigate2. Set
    // this early because the engine gets the routing when it starts.
    explicit PageView(CDHtmlDialog* dialog) : m_dialog(dialog) { SetClickRouting(FALSE, TRUE); }

    // The navigations the dialog itself started and the engine has not begun yet, in order (each let through once
    // asked).
    std::vector<CString> m_ownNavigations;

    void OnBeforeNavigate2(const CString& strUrl, BOOL bTopLevel, BOOL* pbCancel) override {
        if (!bTopLevel)
            return; // frames: the origin filter decides
        m_dialog->OnBeforeNavigate(strUrl, pbCancel);
        if (*pbCancel)
            return;
        const auto own = std::find(m_ownNavigations.begin(), m_ownNavigations.end(), strUrl);
        if (own != m_ownNavigations.end()) {
            // Older entries go with the match: with A, B and C waiting and B asked for, C alone
            // remains.
            m_ownNavigations.erase(m_ownNavigations.begin(), own + 1);
            return;
        }
        // Another page: the dialog loads it (and keeps its text) when it is one of the program folder, once the
        // engine has finished asking.
        *pbCancel = TRUE;
        CDHtmlDialog* dialog = m_dialog;
        const CString url = strUrl;
        // With the view's widget as context, the timer's call is dropped if that widget is
        // destroyed first.
        QTimer::singleShot(0, ctrl::PeerWidget(this), [dialog, url] { dialog->Navigate(url); });
    }
    void OnDocumentComplete(const CString& strUrl) override { m_dialog->OnDocumentComplete(strUrl); }
    void OnElementClick(const std::vector<CString>& ids) override {
        for (const CString& id : ids) {
            if (m_dialog->OnElementClick(id))
                return;
        }
    }

private:
    CDHtmlDialog* m_dialog;
};

CDHtmlDialog::CDHtmlDialog(const CString& strPageFile) : m_strPageFile(strPageFile) {}

// Defined here, where PageView is a complete type, as deleting the view requires.
CDHtmlDialog::~CDHtmlDialog() = default;

BOOL CDHtmlDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    m_pView = std::make_unique<PageView>(this);
    m_pView->SetAllowedOrigins(m_origins);
    m_pView->Create(WS_CHILD | WS_VISIBLE, client, this, kBrowserId);
    Navigate(m_strPageFile);
    return TRUE;
}

// A page that cannot be read leaves the current address and source as they were. TRUE means that
// the file was read, not that the view has finished loading it.
BOOL CDHtmlDialog::Navigate(const CString& strUrl) {
    const CString path = LocalPagePath(strUrl);
    CString text;
    if (path.IsEmpty() || !ReadText(path, text)) {
        const int query = strUrl.FindOneOf(u"?#");
        PlatformLogAt(1, "page not loaded: %s", CStringToUtf8(query < 0 ? strUrl : strUrl.Left(query)).c_str());
        return FALSE;
    }
    m_strUrl = path;
    m_strSource = text;
    if (m_pView && m_pView->m_hWnd) {
        // Noted before Navigate2, which may ask OnBeforeNavigate2 within the call. Without the
        // note the page would count as a foreign one and be cancelled and restarted each time.
        m_pView->m_ownNavigations.push_back(u"file://" + path);
        m_pView->Navigate2(u"file://" + path);
    }
    return TRUE;
}

// Finds the text between an element's start and end tags, [begin, end), by scanning the source.
// Both are written on success alone.
bool CDHtmlDialog::FindElement(const CString& strSource, const CString& strId, int& begin, int& end) {
    if (strId.IsEmpty())
        return false;
    const CString lower = Lower(strSource);
    for (int lt = strSource.Find(u'<'); lt >= 0; lt = strSource.Find(u'<', lt + 1)) {
        const int gt = strSource.Find(u'>', lt);
        if (gt < 0)
            return false;
        // End tags, comments and the doctype carry no id to look for.
        if (lt + 1 >= strSource.GetLength() || strSource[lt + 1] == u'/' || strSource[lt + 1] == u'!')
            continue;
        if (AttributeValue(strSource, lt, gt, u"id") != strId)
            continue;
        int n = lt + 1;
        while (n < gt && IsNameChar(lower[n]))
            ++n;
        const CString name = lower.Mid(lt + 1, n - lt - 1);
        // The matching end tag: nested elements of the same name count.
        int depth = 1;
        int at = gt + 1;
        while (depth > 0) {
            const int open = lower.Find(u"<" + name, at);
            const int close = lower.Find(u"</" + name, at);
            if (close < 0)
                return false;
            if (open >= 0 && open < close && open + 1 + name.GetLength() < lower.GetLength() &&
                !IsNameChar(lower[open + 1 + name.GetLength()])) {
                ++depth;
                at = open + 1;
                continue;
            }
            if (--depth == 0) {
                begin = gt + 1;
                end = close;
                return true;
            }
            at = close + 1;
        }
    }
    return false;
}

BOOL CDHtmlDialog::SetElementHtml(const CString& strId, const CString& strHtml) {
    int begin = 0, end = 0;
    if (!FindElement(m_strSource, strId, begin, end))
        return FALSE;
    m_strSource = m_strSource.Left(begin) + strHtml + m_strSource.Mid(end);
    if (m_pView && m_pView->m_hWnd)
        m_pView->SetElementHtml(strId, strHtml);
    return TRUE;
}

CString CDHtmlDialog::GetElementHtml(const CString& strId) const {
    int begin = 0, end = 0;
    return FindElement(m_strSource, strId, begin, end) ? m_strSource.Mid(begin, end - begin) : CString();
}

void CDHtmlDialog::ExecScript(const CString& strScript) {
    if (m_pView && m_pView->m_hWnd)
        m_pView->ExecScript(strScript);
}

void CDHtmlDialog::ScrollBodyTo(int x, int y) {
    if (m_pView && m_pView->m_hWnd)
        m_pView->ScrollBodyTo(x, y);
}

void CDHtmlDialog::SetAllowedOrigins(const std::vector<CString>& origins) {
    m_origins = origins;
    if (m_pView)
        m_pView->SetAllowedOrigins(origins);
}

void CDHtmlDialog::ClickElement(const CString& strId) {
    OnElementClick(strId);
}

void CDHtmlDialog::NavigateFromPage(const CString& strUrl) {
    BOOL cancel = FALSE;
    OnBeforeNavigate(strUrl, &cancel);
    if (!cancel)
        Navigate(strUrl);
}

// FALSE lets PageView offer the click to the next id outwards.
BOOL CDHtmlDialog::OnElementClick(const CString&) {
    return FALSE;
}

void CDHtmlDialog::OnBeforeNavigate(const CString&, BOOL*) {}

void CDHtmlDialog::OnDocumentComplete(const CString&) {}

// Sizes can arrive before OnInitDialog has made the view.
void CDHtmlDialog::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (m_pView && m_pView->m_hWnd)
        m_pView->MoveWindow(0, 0, cx, cy);
}

CHtmlView* CDHtmlDialog::GetHtmlView() const {
    return m_pView.get();
}
