#include "web/NewPopDlg.h"

#include <map>

#include "core/BehaviorStats.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/MySyncObject.h"
#include "platform/CommandBars.h"
#include "platform/DC.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "platform/wnd/Cursor.h"
#include "platform/wnd/SystemInfo.h"
#include "trading/MessagePushRecord.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "ui/skin/SongFont.h"
#include "textres/TextRes.h"
#include "web/WebMsgList.h"
#include "web/WebMsgManager.h"
#include "web/WebText.h"

namespace {

// The pop-up's colours in the dark skin, and in the light one (its face and ink those of the skinned message box).
struct PopupColours {
    COLORREF background, titleInk, textInk, button;
};
constexpr PopupColours kDarkColours{RGB(26, 26, 26), RGB(215, 215, 215), RGB(153, 153, 153), RGB(73, 71, 73)};
constexpr PopupColours kLightColours{RGB(251, 251, 251), RGB(51, 51, 51), RGB(85, 85, 85), RGB(226, 226, 226)};

const PopupColours& CurrentColours() {
    const CColorManager* colours = CColorManager::GetInstance();
    return colours && colours->IsLightTheme() ? kLightColours : kDarkColours;
}
const CRect kTitleRect(10, 13, 285, 32);
const CRect kLineRects[3] = {CRect(13, 54, 285, 72), CRect(13, 72, 285, 90), CRect(13, 90, 285, 110)};
const CRect kButtonRect(214, 110, 285, 132);
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX | DT_EDITCONTROL;
constexpr int kThirdLineChars = 20;
constexpr UINT kTextDetails = 52018;

// The registry of open pop-ups; g_csPopups guards lookups and removals (registration at initialisation runs on
// the interface thread without it).
std::map<HWND, CNewPopDlg*> g_popups;
CMyCriticalSection g_csPopups;

CString TrimLeadingBreaks(CString text) {
    text.TrimLeft(u'\r');
    text.TrimLeft(u'\n');
    return text;
}

// Removes every piece from the opening text through the first closing text after it; stops at an opening
// without a closing.
void RemoveElements(CString& text, const char16_t* open, const char16_t* close) {
    for (;;) {
        const int start = text.Find(open);
        if (start < 0)
            return;
        const int end = text.Find(close, start);
        if (end < 0)
            return;
        text.Delete(start, end + CString(close).GetLength() - start);
    }
}

// The button's label in the notice's language (which is the interface's: the session controller drops a notice
// of another language).
CString NoticeLabel(int nLang) {
    const CLangTable* table = CTextRes::GetInstance()->GetTable(nLang >= 0 && nLang <= 2 ? nLang : 0);
    const CString label = table ? table->GetString(kTextDetails) : CString();
    if (label.IsEmpty())
        WriteLog(1, u"notice pop-up: text %u missing in language %d", kTextDetails, nLang);
    return label;
}

// How far the main window's status bar reaches up into the corner (screen coordinates) the pop-up would take: the
// pop-up goes that much higher, so that it leaves the status bar's clock and connection state in sight.
int StatusBarOverlap(const CRect& corner) {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->IsWindowVisible() || main->IsIconic())
        return 0;
    CWnd* bar = main->GetDlgItem(AFX_IDW_STATUS_BAR);
    if (!bar || !bar->IsWindowVisible())
        return 0;
    CRect rect;
    bar->GetWindowRect(&rect);
    CRect overlap;
    if (!overlap.IntersectRect(&rect, &corner))
        return 0;
    return corner.bottom - rect.top;
}

} // namespace

CNewPopDlg::CNewPopDlg() {
    CreateSongFont(m_fontTitle, 12, FW_BOLD);
    CreateSongFont(m_fontSmall, 12, FW_NORMAL);
    CreateSongFont(m_fontText, 12, FW_NORMAL);
    m_rgnButton.CreateRoundRectRgn(kButtonRect.left, kButtonRect.top, kButtonRect.right, kButtonRect.bottom, 2, 2);
}

CNewPopDlg::~CNewPopDlg() {
    m_nIndex = -1;
}

BOOL CNewPopDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nIndex = static_cast<int>(g_popups.size());
    g_popups[m_hWnd] = this;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    if (m_nIndex == 0) {
        const CRect corner(work.right - kWidth, work.bottom - kHeight, work.right, work.bottom);
        SetWindowPos(nullptr, corner.left, corner.top - StatusBarOverlap(corner), kWidth, kHeight, SWP_NOOWNERZORDER);
    }
    SetWindowText(u"最新公告2");
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    CConfig::GetInstance()->AddWnd(m_hWnd);
    // A notice never takes the activation or the keys from the window the trader is typing in, shown or clicked.
    ModifyStyleEx(0, WS_EX_NOACTIVATE);
    // The template's button stays hidden; a child made hidden in a dialog not yet shown must be hidden once
    // explicitly, or the platform shows it with the dialog.
    if (CWnd* pButton = GetDlgItem(IDOK)) {
        pButton->ShowWindow(SW_SHOWNA);
        pButton->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CNewPopDlg::ShowNotice(const CString&, const MessagePushRecord& notice) {
    m_dwShowTick = GetTickCount();
    SetWindowText(GetNoticeCategoryTitle(notice));
    m_nLang = notice.lang;
    m_nSubColumn = notice.subcolumn;
    m_nMsgId = notice.dataid;
    m_strTitle = notice.title;
    m_strTime = notice.updatetime;
    const int blank = m_strTime.Find(u' ');
    if (blank >= 0)
        m_strTime = m_strTime.Left(blank);
    HtmlToText(notice.description, m_strText, m_strLinkLabel);
    m_strUrl = notice.url;
    ModifyStyleEx(0, WS_EX_TOPMOST);
    SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
    ShowWindow(SW_SHOWNOACTIVATE);
}

void CNewPopDlg::HtmlToText(const CString& strHtml, CString& strText, CString& strLabel) const {
    strLabel = NoticeLabel(m_nLang);
    CString text = strHtml;
    // A line break however the notice writes it.
    for (const char16_t* lineBreak : {u"<br/>", u"<br />", u"<br>", u"<BR/>", u"<BR />", u"<BR>"})
        text.Replace(lineBreak, u"\n");
    text.Replace(u"<p>", u"");
    text.Replace(u"</p>", u"");
    text.Replace(u"&nbsp;", u" ");
    RemoveElements(text, u"<img", u"/>");
    const int link = text.Find(u"<a ");
    const int close = link < 0 ? -1 : text.Find(u'>', link);
    if (close >= 0) {
        text.Delete(link, close + 1 - link);
        text.Replace(u"</a>", u"");
    }
    strText = text;
}

CString CNewPopDlg::ThirdLineText(const CString& strLine) {
    CString line = strLine.Left(kThirdLineChars);
    const int blank = line.ReverseFind(u' ');
    if (blank >= 11 && blank <= 19)
        line = line.Left(blank);
    return line + u"...";
}

void CNewPopDlg::DrawTextLines(CDC* pDC) {
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
        CString line = TrimLeadingBreaks(m_strText.Mid(pos));
        if (line.IsEmpty())
            return;
        // The characters trimmed count as drawn, so the next line starts after them too.
        pos = m_strText.GetLength() - line.GetLength();
        if (i == 2)
            line = ThirdLineText(line);
        CRect rc = kLineRects[i];
        DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 0, 0, 0, 0};
        pDC->DrawTextEx(line, &rc, kTextFormat, &params);
        pos += static_cast<int>(params.uiLengthDrawn);
    }
}

void CNewPopDlg::OnPaint() {
    CPaintDC dc(this);
    const PopupColours& colours = CurrentColours();
    dc.FillSolidRect(0, 0, kWidth, kHeight, colours.background);
    CFont* pOld = dc.SelectObject(&m_fontTitle);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colours.titleInk);
    CRect rcTitle = kTitleRect;
    dc.DrawText(TrimLeadingBreaks(m_strTitle), &rcTitle, DT_CENTER | kTextFormat);
    dc.SelectObject(&m_fontText);
    dc.SetTextColor(colours.textInk);
    DrawTextLines(&dc);
    CBrush button(colours.button);
    dc.FillRgn(&m_rgnButton, &button);
    dc.SetTextColor(colours.titleInk);
    CRect rcLabel = kButtonRect;
    dc.DrawText(m_strLinkLabel, &rcLabel, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(pOld);
}

LRESULT CNewPopDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DATA_NOTIFY) {
        if (wParam == LANG_CODE_CHANGED) {
            ApplyLanguage(CLangPublic::GetInstance()->m_nLangType);
        } else if (wParam == CONFIG_CODE_SCHEME_CHANGED) {
            // The colours are the theme's of the moment the pop-up paints.
            Invalidate(FALSE);
            UpdateWindow();
        }
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CNewPopDlg::ApplyLanguage(int nLang) {
    if (nLang < 0 || nLang > 2)
        return;
    m_nLang = nLang;
    m_strLinkLabel = NoticeLabel(nLang);
    SetWindowText(GetNoticeCategoryTitle(m_nSubColumn, nLang));
    Invalidate(FALSE);
    UpdateWindow();
}

void CNewPopDlg::OnMouseMove(UINT nFlags, CPoint point) {
    ::SetCursor(LoadCursor(nullptr, kButtonRect.PtInRect(point) ? IDC_HAND : IDC_ARROW));
    CDialog::OnMouseMove(nFlags, point);
}

void CNewPopDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    if (kButtonRect.PtInRect(point)) {
        CString id;
        id.Format(u"%d", m_nMsgId);
        if (!m_strUrl.IsEmpty()) {
            OpenWebLink(m_hWnd, m_strUrl);
            CBehaviorStats::GetInstance()->Report("Main", "ClickPush", CStringToAnsi(id), CStringToAnsi(m_strUrl));
        } else {
            TradeModule::GetInstance();
            OpenMessageCentreAt(m_nMsgId);
            CBehaviorStats::GetInstance()->Report("Main", "ClickPush", CStringToAnsi(id), "");
        }
        SendMessage(WM_CLOSE, 0, 0);
        return;
    }
    CDialog::OnLButtonUp(nFlags, point);
}

void CNewPopDlg::OnClose() {
    // The owner closes the pop-up through the registry; the handle travels by value.
    CWnd* pOwner = GetParent();
    if (!pOwner)
        pOwner = AfxGetMainWnd();
    if (pOwner && pOwner->m_hWnd && pOwner->m_hWnd != m_hWnd) {
        pOwner->PostMessage(WM_PUSH_CLOSE, reinterpret_cast<WPARAM>(m_hWnd), 0);
        return;
    }
    // No owner to close it: hidden, it stays registered and the next notice reuses it.
    WriteLog(2, u"notice pop-up without owner hidden");
    ShowWindow(SW_HIDE);
}

CNewPopDlg* FindOldestNoticePopup() {
    CMyLock lock(&g_csPopups);
    CNewPopDlg* oldest = nullptr;
    for (const auto& entry : g_popups)
        if (!oldest || entry.second->m_dwShowTick < oldest->m_dwShowTick)
            oldest = entry.second;
    return oldest;
}

void CloseNoticePopup(HWND hWnd) {
    if (!hWnd)
        return;
    CNewPopDlg* pDlg = nullptr;
    {
        CMyLock lock(&g_csPopups);
        const auto it = g_popups.find(hWnd);
        if (it == g_popups.end())
            return;
        pDlg = it->second;
        g_popups.erase(it);
    }
    if (pDlg->m_hWnd)
        pDlg->DestroyWindow();
    delete pDlg; // the pop-ups are made with new by the session controller; the registry owns them
}

void CloseAllNoticePopups() {
    std::map<HWND, CNewPopDlg*> popups;
    {
        CMyLock lock(&g_csPopups);
        popups.swap(g_popups);
    }
    for (const auto& entry : popups) {
        if (entry.second->m_hWnd)
            entry.second->DestroyWindow();
        delete entry.second;
    }
}

CString GetNoticeCategoryTitle(const MessagePushRecord& notice) {
    return GetNoticeCategoryTitle(notice.subcolumn, notice.lang);
}

CString GetNoticeCategoryTitle(int nSubColumn, int nLang) {
    static const char16_t* const kLatest[3] = {u"最新公告", u"最新公告", u"Latest Notice"};
    const int language = nLang >= 0 && nLang <= 2 ? nLang : 0;
    const CString name = CategoryName(nSubColumn, language);
    return name.IsEmpty() ? CString(kLatest[language]) : name;
}
