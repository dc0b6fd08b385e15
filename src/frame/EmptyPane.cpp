/*
 * Paints a two-line hint in the middle of a pane that has no content. OnPaint draws the frame
 * first, then takes the first line from HintTitle and the second from HintWay, which builds it
 * from words of the parent view's main menu. Texts and fonts are made afresh at each paint, so a
 * repaint is enough to show a changed menu or language.
 */
#include "frame/EmptyPane.h"

#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "frame/MainView.h"
#include "platform/DC.h"
#include "platform/Menu.h"
#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextTitle = 65341;    // "空白窗口"
constexpr UINT kTextWay = 65342;      // "点击此处，再选 %s → %s，放入图表"
constexpr UINT kKLineCommand = 33233; // 窗口 -> K线图
constexpr int kWindowPopup = 1;       // the main menu's 窗口
constexpr int kEntryInk = 112;        // the skin's list and caption text
constexpr int kLineGap = 6;
constexpr int kMargin = 8;

// A menu word without its access key: "K-line Chart(&K)" reads "K-line Chart", "&Print..." "Print...".
CString MenuWord(CString word) {
    const int key = word.Find(u"(&");
    // A "(&" at position 0 is not cut, since that would leave no word: "(&K)" ends as "(K)". The
    // closing bracket must be the last character, so text behind it is never lost.
    if (key > 0 && word.Right(1) == u")")
        word = word.Left(key);
    word.Replace(u"&", u"");
    word.Trim();
    return word;
}

} // namespace

CString CEmptyPane::HintTitle() {
    return LoadLangText(kTextTitle);
}

CString CEmptyPane::HintWay(HMENU hMainMenu) {
    CMenu* menu = hMainMenu ? CMenu::FromHandle(hMainMenu) : nullptr;
    if (!menu)
        return CString();
    CString window, chart;
    // The pop-up is found by its place in the bar, the chart entry by its command id, which
    // Windows also looks for in the sub-menus.
    menu->GetMenuString(kWindowPopup, window, MF_BYPOSITION);
    menu->GetMenuString(kKLineCommand, chart, MF_BYCOMMAND);
    if (window.IsEmpty() || chart.IsEmpty())
        return CString();
    CString way;
    way.Format(LoadLangText(kTextWay), MenuWord(window).GetString(), MenuWord(chart).GetString());
    return way;
}

void CEmptyPane::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    CMemDCLy mem(&dc, rc);
    if (!m_bDrawFrame)
        mem.BitBlt(0, 0, rc.Width(), rc.Height(), &dc, 0, 0, SRCCOPY);
    DrawFrame(&mem, rc);
    auto* view = dynamic_cast<CMainView*>(GetParent());
    const CString title = HintTitle();
    const CString way = HintWay(view ? view->GetMainMenu() : nullptr);
    if (title.IsEmpty() && way.IsEmpty())
        return;
    CFont titleFont, wayFont;
    CreateSongFont(titleFont, -16, FW_BOLD, GB2312_CHARSET);
    CreateSongFont(wayFont, -13, FW_NORMAL, GB2312_CHARSET);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(CColorManager::GetInstance()->GetColor(kEntryInk));
    // Both lines centred in the pane, each cut with an ellipsis where the pane is narrower.
    CRect area(rc);
    area.DeflateRect(kMargin, kMargin);
    CFont* old = mem.SelectObject(&titleFont);
    const int titleHeight = mem.GetTextExtent(title).cy;
    mem.SelectObject(&wayFont);
    const int wayHeight = way.IsEmpty() ? 0 : mem.GetTextExtent(way).cy;
    // Centres title, gap and second line as one block. With an area from 8 to 292 and text heights
    // 16 and 13, top is 8 + (284 - 16 - 6 - 13) / 2 = 132; the second line starts at 154.
    const int top = area.top + (area.Height() - titleHeight - kLineGap - wayHeight) / 2;
    constexpr UINT kFormat = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    mem.SelectObject(&titleFont);
    CRect line(area.left, top, area.right, top + titleHeight);
    mem.DrawText(title, &line, kFormat);
    if (!way.IsEmpty()) {
        mem.SelectObject(&wayFont);
        line = CRect(area.left, line.bottom + kLineGap, area.right, line.bottom + kLineGap + wayHeight);
        mem.DrawText(way, &line, kFormat);
    }
    // Both fonts are locals that are destroyed before mem, so neither may still be selected into
    // it then.
    mem.SelectObject(old);
}
