/*
 * Sets up the frame's four status panes and keeps the current layout page's name. Init needs the
 * bar's window to exist, while the name arrives later as a window message and is read through
 * GetPageName.
 */
#include "ui/frame/QDStatusBar.h"

#include <iterator>

#include "core/LangPublic.h"
#include "platform/SystemTime.h"
#include "platform/WindowDC.h"

namespace {

constexpr UINT kIndicators[] = {0, 4007, 4006, 4030};
constexpr UINT kTextLatestPage = 4630;
constexpr const char16_t* kLatestPageNames[] = {u"最新页面", u"最新頁面"};

} // namespace

BOOL CQDStatusBar::Init() {
    if (!m_hWnd || !SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return FALSE;
    // The clock pane is as wide as a local time written out, measured with the bar's DC as it comes.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The current time serves only as sample text; its zero-padded fields keep the character count
    // at 19.
    CString clock;
    clock.Format(u"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    CClientDC dc(this);
    SetPaneInfo(0, kIndicators[0], SBPS_STRETCH, 0);
    SetPaneInfo(1, kIndicators[1], SBPS_NORMAL, kIconPaneWidth);
    SetPaneInfo(2, kIndicators[2], SBPS_NORMAL, dc.GetTextExtent(clock).cx);
    SetPaneInfo(3, kIndicators[3], SBPS_NORMAL, kZonePaneWidth);
    m_nHeight = kHeight;
    m_nMinHeight = kHeight;
    return TRUE;
}

LRESULT CQDStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STATUSBAR_PAGE_NAME) {
        // The text is copied into the member, so the sender's buffer need not outlive the message;
        // a null lParam clears the name.
        m_strPageName = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        // Either Chinese spelling of the latest page is replaced by the text of the current
        // language.
        for (const char16_t* latest : kLatestPageNames)
            if (m_strPageName == latest)
                m_strPageName = LoadResText(kTextLatestPage);
        return 0;
    }
    return CStatusBar::WindowProc(message, wParam, lParam);
}
