#include "platform/DHtmlDialog.h"

#include <fstream>
#include <sstream>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"

namespace {

constexpr UINT kBrowserId = 0xE900;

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
    if (!path.IsEmpty() && path[0] != u'/')
        path = GetProgramDir() + path;
    const CString dir = GetProgramDir();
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
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    text = Utf8ToCString(bytes);
    return true;
}

// The value of an attribute inside a start tag [tagBegin, tagEnd), quoted or not; empty when absent.
CString AttributeValue(const CString& text, int tagBegin, int tagEnd, const char16_t* name) {
    const CString key = name;
    const CString lower = Lower(text.Mid(tagBegin, tagEnd - tagBegin));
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

// Links become references to the id they carry (their own, or that of the first element inside them with one),
// so a click reports the id; frames become links to their address.
CString PrepareForView(const CString& source) {
    CString out;
    int pos = 0;
    for (;;) {
        const int lt = source.Find(u'<', pos);
        if (lt < 0)
            break;
        const int gt = source.Find(u'>', lt);
        if (gt < 0)
            break;
        out += source.Mid(pos, lt - pos);
        const CString tag = source.Mid(lt, gt + 1 - lt);
        const CString lower = Lower(tag);
        if (lower.Left(3) == u"<a " || lower == u"<a>") {
            CString id = AttributeValue(source, lt, gt, u"id");
            const int close = Lower(source).Find(u"</a>", gt);
            if (id.IsEmpty() && close > gt) {
                for (int at = source.Find(u'<', gt); at >= 0 && at < close; at = source.Find(u'<', at + 1)) {
                    const int end = source.Find(u'>', at);
                    id = AttributeValue(source, at, end < 0 ? close : end, u"id");
                    if (!id.IsEmpty())
                        break;
                }
            }
            const CString href = AttributeValue(source, lt, gt, u"href");
            const CString target = (href.IsEmpty() || href == u"#") && !id.IsEmpty() ? u"#" + id : href;
            out += u"<a href=\"" + target + u"\">";
        } else if (lower.Left(8) == u"<iframe ") {
            const CString src = AttributeValue(source, lt, gt, u"src");
            out += u"<p><a href=\"" + src + u"\">" + src + u"</a></p>";
        } else {
            out += tag;
        }
        pos = gt + 1;
    }
    out += source.Mid(pos);
    return out;
}

} // namespace

CDHtmlDialog::CDHtmlDialog(const CString& strPageFile) : m_strPageFile(strPageFile) {}

CDHtmlDialog::~CDHtmlDialog() = default;

BOOL CDHtmlDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    m_pBrowser = std::make_unique<CBrowserCtrl>();
    m_pBrowser->Create(WS_CHILD | WS_VISIBLE, client, this, kBrowserId);
    Navigate(m_strPageFile);
    return TRUE;
}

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
    Render();
    OnDocumentComplete(path);
    return TRUE;
}

bool CDHtmlDialog::FindElement(const CString& strSource, const CString& strId, int& begin, int& end) {
    if (strId.IsEmpty())
        return false;
    const CString lower = Lower(strSource);
    for (int lt = strSource.Find(u'<'); lt >= 0; lt = strSource.Find(u'<', lt + 1)) {
        const int gt = strSource.Find(u'>', lt);
        if (gt < 0)
            return false;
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
    Render();
    return TRUE;
}

CString CDHtmlDialog::GetElementHtml(const CString& strId) const {
    int begin = 0, end = 0;
    return FindElement(m_strSource, strId, begin, end) ? m_strSource.Mid(begin, end - begin) : CString();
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

BOOL CDHtmlDialog::OnElementClick(const CString&) {
    return FALSE;
}

void CDHtmlDialog::OnBeforeNavigate(const CString&, BOOL*) {}

void CDHtmlDialog::OnDocumentComplete(const CString&) {}

BOOL CDHtmlDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == BRN_LINKCLICK && m_pBrowser && hdr->hwndFrom == m_pBrowser->m_hWnd) {
        const CString link = m_pBrowser->GetClickedLink();
        if (link.Left(1) == u"#" && link.GetLength() > 1)
            ClickElement(link.Mid(1));
        else if (!link.IsEmpty() && link != u"#")
            NavigateFromPage(link);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDHtmlDialog::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (m_pBrowser && m_pBrowser->m_hWnd)
        m_pBrowser->MoveWindow(0, 0, cx, cy);
}

void CDHtmlDialog::Render() {
    if (!m_pBrowser || !m_pBrowser->m_hWnd)
        return;
    const int slash = m_strUrl.ReverseFind(u'/');
    m_pBrowser->SetPageHtml(PrepareForView(m_strSource), slash < 0 ? GetProgramDir() : m_strUrl.Left(slash + 1));
}
