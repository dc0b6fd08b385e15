// A window's styles, class name, text, font and icons.

#include <QIcon>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/wnd/WndParts.h"

namespace {

// Icons loaded from files: a handle is the address of its entry, kept for the run.
std::vector<std::unique_ptr<QIcon>> g_fileIcons;

} // namespace

namespace wndparts {

// The handle is only compared as an address and never followed, so a stale or foreign value gives
// null instead of a bad read. A null handle matches nothing, because the list holds only real
// entries.
const QIcon* IconOf(HICON hIcon) {
    for (const auto& icon : g_fileIcons)
        if (reinterpret_cast<HICON>(icon.get()) == hIcon)
            return icon.get();
    return nullptr;
}

} // namespace wndparts

// ---- styles ----

DWORD CWnd::GetStyle() const {
    return Alive(this) ? m_pImpl->style : 0;
}
DWORD CWnd::GetExStyle() const {
    return Alive(this) ? m_pImpl->exStyle : 0;
}

// Bits are removed before they are added, so a bit named in both dwRemove and dwAdd ends up set.
// The result tells whether the stored style differs from the one at entry, and is FALSE too when
// the window dies on the way.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    if (!Alive(this))
        return FALSE;
    DWORD old = m_pImpl->style;
    // Visibility and enabling keep going through their own calls.
    DWORD next = (old & ~dwRemove) | dwAdd;
    if ((next ^ old) & WS_VISIBLE) {
        ShowWindow((next & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    }
    if ((next ^ old) & WS_DISABLED)
        EnableWindow((next & WS_DISABLED) ? FALSE : TRUE);
    // Showing, hiding or enabling can end this window's life, so it is checked again before its
    // state is touched.
    if (!Alive(this))
        return FALSE;
    // The visible and disabled bits come from the style as it stands now, not from next, so
    // whatever ShowWindow and EnableWindow left there is kept.
    m_pImpl->style = (next & ~(WS_VISIBLE | WS_DISABLED)) | (m_pImpl->style & (WS_VISIBLE | WS_DISABLED));
    // The client area shrinks or grows with the border. For a child with WS_EX_CLIENTEDGE, adding
    // WS_BORDER takes the inset from 2 to 3, and the surface must be resized to match before it is
    // drawn again.
    int inset = ComputeInset(m_pImpl->style, m_pImpl->exStyle);
    if (inset != m_pImpl->inset) {
        m_pImpl->inset = inset;
        ResizeSurface(this);
        if (m_pImpl->widget)
            m_pImpl->widget->update();
        Invalidate();
    }
    // Move, size and order are masked out whatever the caller passes, so the zero coordinates and
    // the null window have no effect.
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return old != m_pImpl->style;
}

// Works like ModifyStyle, but no bit here has a call of its own that stores it: the new value is
// stored first, and the desktop, the inset and the painting are then brought in line with it.
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    if (!Alive(this))
        return FALSE;
    DWORD old = m_pImpl->exStyle;
    DWORD next = (old & ~dwRemove) | dwAdd;
    m_pImpl->exStyle = next;
    if (((old ^ next) & WS_EX_TOPMOST) && !(m_pImpl->style & WS_CHILD))
        SetWindowPos((next & WS_EX_TOPMOST) ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // A tool window has no task-bar entry; an app window has one. The desktop takes the change when the window
    // is shown next (a shown window is put up again at once).
    if (((old ^ next) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW)) && !(m_pImpl->style & WS_CHILD) && m_pImpl->widget) {
        // WS_EX_APPWINDOW wins when both bits are set, the same rule HasTaskbarEntry applies.
        const bool tool = (next & WS_EX_TOOLWINDOW) && !(next & WS_EX_APPWINDOW);
        // Read before the flag changes, because Qt hides a widget whose window flags are altered.
        const bool shown = m_pImpl->widget->isVisible();
        m_pImpl->widget->setWindowFlag(Qt::Tool, tool);
        if (shown)
            m_pImpl->widget->show();
    }
    int inset = ComputeInset(m_pImpl->style, m_pImpl->exStyle);
    if (inset != m_pImpl->inset) {
        m_pImpl->inset = inset;
        ResizeSurface(this);
        if (m_pImpl->widget)
            m_pImpl->widget->update();
        Invalidate();
    }
    if ((old ^ next) & WS_EX_LAYERED)
        Invalidate();
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return old != next;
}

// nMaxCount includes the closing zero. With "AfxWnd" and a count of 4, three characters are
// copied, "Afx" is left in the buffer and 3 is returned; a count of 1 gives an empty string and 0.
int CWnd::GetClassName(LPTSTR lpClassName, int nMaxCount) const {
    if (!Alive(this) || !lpClassName || nMaxCount <= 0)
        return 0;
    int len = std::min(nMaxCount - 1, m_pImpl->className.GetLength());
    std::copy(m_pImpl->className.GetString(), m_pImpl->className.GetString() + len, lpClassName);
    lpClassName[len] = 0;
    return len;
}

CString CWnd::GetClassName() const {
    return Alive(this) ? m_pImpl->className : CString();
}

// ---- text and font ----

void CWnd::SetWindowText(LPCTSTR lpszString) {
    // The text travels as a message, so the window's own WM_SETTEXT handling decides what is kept.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return Alive(this) ? static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, nMaxCount,
                                                                               reinterpret_cast<LPARAM>(lpszStringBuf)))
                       : 0;
}

// Asks for the length first, then fetches into a buffer with one extra place for the closing zero
// and trims it to what was really copied. For "Hello" that is 5, a buffer of 6, then 5 again. A
// dead window gives an empty string.
void CWnd::GetWindowText(CString& rString) const {
    int n = GetWindowTextLength();
    std::u16string buf(static_cast<std::size_t>(n) + 1, u'\0');
    int got = GetWindowText(buf.data(), n + 1);
    buf.resize(static_cast<std::size_t>(std::max(0, got)));
    rString = CString(std::move(buf));
}

int CWnd::GetWindowTextLength() const {
    return Alive(this) ? static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// Only the handle is sent, not the CFont object; a null pFont sends a null handle.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    HFONT h = pFont ? static_cast<HFONT>(*pFont) : nullptr;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(h), bRedraw);
}

CFont* CWnd::GetFont() const {
    if (!Alive(this))
        return nullptr;
    auto h = reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT, 0, 0));
    return h ? CFont::FromHandle(h) : nullptr;
}

int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount) {
    CWnd* w = Live(hWnd);
    return w ? w->GetClassName(lpClassName, nMaxCount) : 0;
}

// TRUE means only that the window was alive to receive the text; the answer to the message is not
// looked at.
BOOL SetWindowText(HWND hWnd, LPCTSTR lpString) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->SetWindowText(lpString);
    return TRUE;
}
int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount) {
    CWnd* w = Live(hWnd);
    return w ? w->GetWindowText(lpString, nMaxCount) : 0;
}
int GetWindowTextLength(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->GetWindowTextLength() : 0;
}

// Each successful call adds a new entry, so loading one path twice gives two different handles. An
// empty path or an unusable file gives null and adds nothing.
HICON LoadIconFile(LPCTSTR lpszPath) {
    if (!lpszPath || !*lpszPath)
        return nullptr;
    const CString resolved = ResolvePath(CString(lpszPath));
    auto icon = std::make_unique<QIcon>(QString::fromStdU16String(resolved.str()));
    // A QIcon made from a file name can be non-null even when the file is missing or unreadable,
    // so the list of sizes is tested as well.
    if (icon->isNull() || icon->availableSizes().isEmpty())
        return nullptr;
    g_fileIcons.push_back(std::move(icon));
    // The vector may move its pointers as it grows, but the QIcon they own stays put, so handles
    // already given out remain valid.
    return reinterpret_cast<HICON>(g_fileIcons.back().get());
}

BOOL HasTaskbarEntry(HWND hWnd) {
    CWnd* w = Live(hWnd);
    if (!w || (ImplOf(w)->style & WS_CHILD))
        return FALSE;
    const DWORD ex = ImplOf(w)->exStyle;
    return (ex & WS_EX_APPWINDOW) || !(ex & WS_EX_TOOLWINDOW) ? TRUE : FALSE;
}
