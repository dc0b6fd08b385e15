/*
 * Reads a row of picture buttons from the server file, fits it to the window width and paints it
 * by hand. LoadButtons fills parallel vectors in which one index means the same button; ApplyTheme
 * then supplies the pictures, so it has to run after loading. A resize sets a pixel budget,
 * Collapse moves what does not fit into a map sorted by command, and Restore brings back what fits
 * again. The static operations work on the one bar registered in Create and do nothing before
 * that. The current index is passed on to the main view.
 */
#include "frame/QDToolBar.h"

#include <algorithm>

#include "charts/host/KLineView.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/State.h"
#include "platform/Image.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "trading/FrameBars.h"
#include "frame/MainView.h"
#include "core/ColorManager.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr char16_t kSection[] = u"COMMONTOOLBAR";
constexpr int kImageSize = 15;
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr COLORREF kPressedKey = 0xC0C0C0;
constexpr int kBackEntry = 9;
constexpr int kTextEntry = 10;
constexpr int kPressedBitmap = 3;
// Picture and caption offsets inside a button: a 15 px picture starting at 4 ends at 19, which
// leaves 7 px before the caption at 26.
constexpr int kImageLeft = 4;
constexpr int kImageTop = 5;
constexpr int kTextLeft = 26;
constexpr int kTextTop = 4;
constexpr int kSliceWidth = 4;
constexpr int kFontHeight = 12;
constexpr BYTE kFontCharset = 120;
// Added to the current button's index for the main view: button 11 is stored there as 20.
constexpr int kViewIndexOffset = 9;
// Both ends are inclusive button indexes; releasing the mouse on one of these makes it current.
constexpr int kFirstCurrentOnRelease = 12;
constexpr int kLastCurrentOnRelease = 17;

// Links a chart period to its button and command. nIndex counts the loaded buttons from 0, so the
// rows hold only while the server file shows its buttons in the matching order.
struct PeriodRow {
    int nPeriod;
    int nIndex;
    UINT nCommand;
};
// Several periods may share a button: 7, 15, 16 and 17 all give index 9 and command 32891.
constexpr PeriodRow kPeriodRows[] = {
    {1, 11, 32889}, {2, 12, 32888}, {3, 13, 32892}, {4, 14, 32896}, {5, 15, 32897},  {6, 16, 32898},
    {7, 9, 32891},  {15, 9, 32891}, {16, 9, 32891}, {17, 9, 32891}, {35, 10, 32890},
};

// Without a language object the interface counts as simplified Chinese, so captions still have a
// source.
bool InterfaceIsSimplified() {
    const CLangPublic* lang = CLangPublic::GetInstance();
    return !lang || lang->m_nLangType == 0;
}

// Null when the main window is no frame or its active view is of another class; callers must test
// the result.
CMainView* MainView() {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CMainView*>(frame->GetActiveView()) : nullptr;
}

} // namespace

CQDToolBar* CQDToolBar::s_pToolBar = nullptr;

// Hands static functions to FrameBars, so its callers need no pointer to the bar. They test
// s_pToolBar themselves, which stays null until Create succeeds.
CQDToolBar::CQDToolBar() {
    FrameBars::RegisterToolBar({&Rebuild, &SetCurrentCommand, &RestoreCurrentCommand});
}

// Clears the pointer only when it is this object's, so destroying a bar that never became the
// registered one leaves the other reachable.
CQDToolBar::~CQDToolBar() {
    if (s_pToolBar == this)
        s_pToolBar = nullptr;
}

BOOL CQDToolBar::Create(CFrameWnd* pFrame) {
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!CreateEx(pFrame, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TRANSPARENT, style, CRect(0, 0, 0, 0),
                  AFX_IDW_CONTROLBAR_FIRST))
        return FALSE;
    s_pToolBar = this;
    // The font must exist before any caption is measured: CaptionWidth and OnPaint both select
    // m_font themselves.
    CreateSongFont(m_font, -kFontHeight, FW_NORMAL, kFontCharset, DEFAULT_QUALITY, DEFAULT_PITCH);
    SetFont(&m_font, FALSE);
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    CState::GetInstance()->AddWnd(m_hWnd);
    LoadButtons();
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetSizes(CSize(23, 23), CSize(16, 16));
    return TRUE;
}

// Keys are numbered from 1 and reading ends at the first number without a positive id: with
// buttonid1, buttonid2 and buttonid4 present, the fourth is not reached. The bitmaps stay empty
// here until ApplyTheme fills them.
void CQDToolBar::LoadButtons() {
    m_ids.clear();
    m_captions.clear();
    m_captionsW.clear();
    m_captionsT.clear();
    m_rects.clear();
    m_lightImages.clear();
    m_darkImages.clear();
    m_bitmaps.clear();
    const CString file = CConfig::GetInstance()->GetServerIniPath();
    const CString imageDir = GetAppDir() + u"img/";
    auto key = [](const char16_t* name, int n) {
        CString k;
        k.Format(u"%s%d", name, n);
        return k;
    };
    // An absent key gives an empty path instead of the bare image directory, which ApplyTheme
    // takes as "no picture".
    auto image = [&](const char16_t* name, int n) {
        const CString value = GetPrivateProfileString(kSection, key(name, n), u"", file);
        return value.IsEmpty() ? CString() : imageDir + value;
    };
    for (int n = 1;; ++n) {
        const int id = GetPrivateProfileInt(kSection, key(u"buttonid", n), 0, file);
        if (id < 1)
            break;
        // A button not marked as shown is skipped in every vector, so it takes no index although
        // its number is used up. A missing buttonshow key counts as not shown.
        if (GetPrivateProfileInt(kSection, key(u"buttonshow", n), 0, file) == 0)
            continue;
        m_ids.push_back(static_cast<UINT>(id));
        m_captions.push_back(GetPrivateProfileString(kSection, key(u"buttonname", n), u"", file));
        m_captionsW.push_back(GetPrivateProfileString(kSection, key(u"buttonnamew", n), u"", file));
        m_captionsT.push_back(GetPrivateProfileString(kSection, key(u"buttonnamet", n), u"", file));
        m_rects.emplace_back();
        m_lightImages.push_back(image(u"buttonimage_white", n));
        m_darkImages.push_back(image(u"buttonimage_black", n));
        m_bitmaps.push_back(std::make_unique<CBitmap>());
    }
    // The overflow button is always last when there are buttons; the fitting loops rely on this
    // and stop one short of the end.
    if (!m_ids.empty()) {
        m_ids.push_back(kOverflowCommand);
        m_captions.emplace_back();
        m_captionsW.emplace_back();
        m_captionsT.emplace_back();
        m_rects.emplace_back();
        m_lightImages.push_back(imageDir + u"toolbar/white/more.bmp");
        m_darkImages.push_back(imageDir + u"toolbar/black/more.bmp");
        m_bitmaps.push_back(std::make_unique<CBitmap>());
    }
    SetButtons(m_ids.data(), static_cast<int>(m_ids.size()));
    ApplyCaptions();
    // The overflow button is left out of automatic sizing because ButtonWidth gives it a fixed
    // width.
    for (int i = 0; i + 1 < GetCount(); ++i)
        SetButtonStyle(i, GetButtonStyle(i) | TBBS_AUTOSIZE);
    SetImageList(&m_imageList);
    if (!m_ids.empty()) {
        const int last = GetCount() - 1;
        SetButtonText(last, u"");
        SetButtonStyle(last, GetButtonStyle(last) & ~TBBS_AUTOSIZE);
    }
}

// Order matters: the old overflow entries go before fitting, since their commands may no longer
// exist, and the pictures come last because LoadButtons leaves them empty. Fitting uses the budget
// of the latest resize.
void CQDToolBar::Rebuild() {
    CQDToolBar* bar = s_pToolBar;
    if (!bar || !bar->m_hWnd)
        return;
    bar->m_bitmaps.clear();
    bar->LoadButtons();
    bar->m_overflow.clear();
    bar->Collapse();
    bar->Restore();
    bar->ApplyTheme(CConfig::GetInstance()->m_nStyle == 1);
}

// Builds the image list anew in button order, since OnPaint draws image i for button i. The loaded
// bitmaps are also kept in m_bitmaps, where the overflow menu takes its pictures from.
void CQDToolBar::ApplyTheme(BOOL bLight) {
    const std::vector<CString>& paths = bLight ? m_lightImages : m_darkImages;
    m_imageList.DeleteImageList();
    m_imageList.Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 0, 2);
    for (std::size_t i = 0; i < m_bitmaps.size(); ++i) {
        auto bitmap = std::make_unique<CBitmap>();
        // A missing picture leaves the button's bitmap empty; the list keeps its place with a blank image.
        if (paths[i].IsEmpty() || !LoadBitmapFromFile(paths[i], *bitmap))
            bitmap = std::make_unique<CBitmap>();
        if (bitmap->GetSafeHandle()) {
            m_imageList.Add(bitmap.get(), kTransparent);
        } else {
            CBitmap blank;
            // Every pixel is the magenta key colour, so the mask makes the whole image
            // transparent. Its red and blue are equal, so their byte order makes no difference.
            std::vector<std::uint32_t> pixels(kImageSize * kImageSize, 0x00FF00FF);
            blank.CreateBitmap(kImageSize, kImageSize, 1, 32, pixels.data());
            m_imageList.Add(&blank, kTransparent);
        }
        m_bitmaps[i] = std::move(bitmap);
    }
    SetImageList(&m_imageList);
    Invalidate();
}

// An index outside the loaded buttons gives an empty caption. Traditional Chinese falls back to
// the second caption when its own is empty.
CString CQDToolBar::CaptionOf(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_captions.size()))
        return CString();
    const auto i = static_cast<std::size_t>(nIndex);
    if (InterfaceIsSimplified())
        return m_captions[i];
    // Traditional Chinese takes its own caption where the file gives one; the other languages share the second.
    const CLangPublic* lang = CLangPublic::GetInstance();
    if (lang && lang->m_nLangType == LANG_TRADITIONAL_CHINESE && i < m_captionsT.size() && !m_captionsT[i].IsEmpty())
        return m_captionsT[i];
    return m_captionsW[i];
}

void CQDToolBar::ApplyCaptions() {
    for (int i = 0; i < GetCount(); ++i)
        SetButtonText(i, CaptionOf(i));
}

void CQDToolBar::ResetCaptions() {
    if (CQDToolBar* bar = s_pToolBar; bar && bar->m_hWnd) {
        bar->ApplyCaptions();
        bar->Invalidate();
    }
}

// Measures with the bar's own font, the one OnPaint draws with; without a window the width is 0.
int CQDToolBar::CaptionWidth(const CString& caption) const {
    if (!m_hWnd)
        return 0;
    CClientDC dc(const_cast<CQDToolBar*>(this));
    dc.SelectObject(const_cast<CFont*>(&m_font));
    return dc.GetTextExtent(caption).cx;
}

// The overflow button has no caption to size it, and Collapse and Restore reserve exactly this
// width for it.
int CQDToolBar::ButtonWidth(int nIndex, CDC* pDC) const {
    if (GetItemID(nIndex) == kOverflowCommand)
        return kOverflowWidth;
    return CToolBar::ButtonWidth(nIndex, pDC);
}

// ---- fitting ------------------------------------------------------------------------------------------------

void CQDToolBar::FitToWidth(int nClientWidth) {
    // Too narrow a client leaves the earlier budget and buttons as they are. A width from 115 to
    // 225 passes this test but is stopped by the next one, as no budget remains. A width of 1000
    // gives a budget of 775.
    if (nClientWidth < kNoFitBelow)
        return;
    const int budget = nClientWidth - kReservedWidth;
    if (budget <= 0)
        return;
    m_nBudget = budget;
    Collapse();
    Restore();
}

// Hides from the first button whose right edge leaves no room for the overflow button. With a
// budget of 775, an edge at 745 still fits and one at 746 does not. Everything after that button
// is hidden too, even if narrower, so the visible row has no gaps from this pass.
void CQDToolBar::Collapse() {
    bool hiddenBefore = false;
    for (int i = 0; i + 1 < GetCount(); ++i) {
        CRect rc;
        GetItemRect(i, &rc);
        if (hiddenBefore || m_nBudget < rc.right + kOverflowWidth) {
            const UINT id = GetItemID(i);
            HideButton(id, TRUE);
            m_overflow[id] = OverflowEntry{id, rc, CaptionOf(i)};
            m_bOverflow = TRUE;
            hiddenBefore = true;
        }
    }
}

// Runs after Collapse and adds up the widths in use before trying the hidden buttons.
void CQDToolBar::Restore() {
    int sum = 0;
    for (int i = 0; i + 1 < GetCount(); ++i) {
        CRect rc;
        GetItemRect(i, &rc);
        sum += rc.Width();
    }
    // The map is sorted by command id, and the first entry that does not fit ends the loop. Each
    // restored button is charged 30 px extra: with budget 775, 600 in use and a width of 60, 90 is
    // below 175, so it returns and the sum becomes 690. A second such button needs 90 of the
    // remaining 85 and stays hidden.
    for (auto it = m_overflow.begin(); it != m_overflow.end();) {
        const int width = CaptionWidth(it->second.caption) + kListTextGap;
        if (width + kOverflowWidth >= m_nBudget - sum)
            break;
        HideButton(it->first, FALSE);
        sum += width + kOverflowWidth;
        it = m_overflow.erase(it);
    }
    m_bOverflow = !m_overflow.empty();
    if (GetCount() > 0) {
        // The rectangle is read after the visibility changes, because ShowOverflowMenu places the
        // pop-up by it.
        HideButton(kOverflowCommand, !m_bOverflow);
        GetItemRect(GetCount() - 1, &m_rcOverflow);
    }
}

void CQDToolBar::BuildOverflowMenu(CMenu& menu) {
    for (const auto& [id, entry] : m_overflow) {
        if (id == kOverflowCommand)
            continue;
        menu.AppendMenu(MF_STRING, id, entry.caption);
        // The map is keyed by command while the pictures go by button position, hence the lookup.
        // The menu merely borrows the bitmaps, so they must outlive it.
        const int index = CommandToIndex(id);
        if (index >= 0 && static_cast<std::size_t>(index) < m_bitmaps.size()) {
            const CBitmap* bitmap = m_bitmaps[static_cast<std::size_t>(index)].get();
            if (bitmap->GetSafeHandle())
                menu.SetMenuItemBitmaps(id, MF_BYCOMMAND, bitmap, bitmap);
        }
    }
}

void CQDToolBar::ShowOverflowMenu() {
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    BuildOverflowMenu(menu);
    CPoint corner(m_rcOverflow.left, m_rcOverflow.bottom);
    ClientToScreen(&corner);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, corner.x, corner.y, GetBarOwner());
}

void CQDToolBar::OnSize(UINT nType, int cx, int cy) {
    // The base class handles the size first, as fitting then reads the button rectangles.
    CToolBar::OnSize(nType, cx, cy);
    FitToWidth(cx);
}

// ---- current command ----------------------------------------------------------------------------------------

BOOL CQDToolBar::PeriodButton(int nPeriod, int& nIndex, UINT& nCommand) {
    // For a period without a row both output values stay untouched, so callers must check the
    // result.
    for (const PeriodRow& row : kPeriodRows) {
        if (row.nPeriod == nPeriod) {
            nIndex = row.nIndex;
            nCommand = row.nCommand;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CQDToolBar::OnPeriodCommand() {
    CQDToolBar* bar = s_pToolBar;
    CMainView* view = MainView();
    auto* chart = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd());
    int index = 0;
    UINT command = 0;
    if (!bar || !view || !chart || !PeriodButton(chart->m_kline.m_nPeriod, index, command))
        return FALSE;
    // SendMessage returns after the view has handled the command, so the index set next wins over
    // one set during handling. m_nSaved is not changed here.
    view->SendMessage(WM_COMMAND, command, 0);
    bar->m_nCurrent = index;
    bar->TellMainView();
    if (bar->m_hWnd)
        bar->Invalidate();
    return TRUE;
}

void CQDToolBar::TellMainView() {
    if (CMainView* view = MainView()) {
        view->m_nToolBarIndex = m_nCurrent + kViewIndexOffset;
        view->Invalidate();
    }
}

void CQDToolBar::SetCurrentCommand(UINT nCommand) {
    CQDToolBar* bar = s_pToolBar;
    if (!bar)
        return;
    // Sets the saved index along with the current one; clicks and period commands change only the
    // current one, which is what lets RestoreCurrentCommand return to this button.
    bar->m_nCurrent = bar->m_nSaved = bar->CommandToIndex(nCommand);
    if (bar->m_hWnd && bar->IsWindowVisible())
        bar->Invalidate();
    bar->TellMainView();
}

void CQDToolBar::RestoreCurrentCommand() {
    CQDToolBar* bar = s_pToolBar;
    if (!bar)
        return;
    bar->m_nCurrent = bar->m_nSaved;
    if (bar->m_hWnd)
        bar->Invalidate();
    bar->TellMainView();
}

// ---- paint and mouse ----------------------------------------------------------------------------------------

void CQDToolBar::OnPaint() {
    CPaintDC paintDC(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paintDC, client);
    CColorManager* colours = CColorManager::GetInstance();
    dc.FillSolidRect(&client, colours->GetColor(kBackEntry));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&m_font);
    dc.SetTextColor(colours->GetColor(kTextEntry));
    // Shared by the normal pass and the pressed button, so both place picture and caption alike.
    auto drawFace = [&](int i, const CRect& rc) {
        m_imageList.Draw(&dc, i, CPoint(rc.left + kImageLeft, rc.top + kImageTop), ILD_TRANSPARENT);
        if (GetItemID(i) == kOverflowCommand)
            return;
        CRect text(rc.left + kTextLeft, rc.top + kTextTop, rc.right, rc.bottom);
        dc.DrawText(CaptionOf(i), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    };
    for (int i = 0; i < GetCount(); ++i) {
        CRect rc;
        GetItemRect(i, &rc);
        if (static_cast<std::size_t>(i) < m_rects.size())
            m_rects[static_cast<std::size_t>(i)] = rc;
        if (!rc.IsRectEmpty())
            drawFace(i, rc);
    }
    // The index may be negative or out of date after a rebuild, so it is checked against the
    // present count.
    if (m_bPressed && m_nPressedIndex >= 0 && m_nPressedIndex < GetCount()) {
        CRect rc;
        GetItemRect(m_nPressedIndex, &rc);
        if (CBitmap* pressed = colours->GetGdiObject(kPressedBitmap); pressed && pressed->GetSafeHandle()) {
            const int w = pressed->GetWidth();
            // The bitmap holds two states one above the other; the lower half is the one drawn, so
            // h is both the source's top and its height.
            const int h = pressed->GetHeight() / 2;
            CDC src;
            src.CreateCompatibleDC(&dc);
            CBitmap* old = src.SelectObject(pressed);
            const int top = rc.top + 2;
            const int height = rc.bottom - top;
            // Three slices keep the 4 px edges unstretched in width: on an 80 px button the middle
            // covers 72 px. The picture and caption are drawn again afterwards because the slices
            // cover them.
            dc.TransparentBlt(rc.left, top, kSliceWidth, height, &src, 0, h, kSliceWidth, h, kPressedKey);
            dc.TransparentBlt(rc.left + kSliceWidth, top, rc.Width() - 2 * kSliceWidth, height, &src, kSliceWidth, h,
                              w - 2 * kSliceWidth, h, kPressedKey);
            dc.TransparentBlt(rc.right - kSliceWidth, top, kSliceWidth, height, &src, w - kSliceWidth, h, kSliceWidth,
                              h, kPressedKey);
            src.SelectObject(old);
        }
        drawFace(m_nPressedIndex, rc);
    }
    // The index lasts for one paint; a mouse press or move has to set it again for the pressed
    // face to appear.
    m_nPressedIndex = -1;
}

void CQDToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
    m_nPressedIndex = HitTest(point);
    m_bPressed = TRUE;
    Invalidate();
    CToolBar::OnLButtonDown(nFlags, point);
}

void CQDToolBar::OnLButtonUp(UINT nFlags, CPoint point) {
    m_bPressed = FALSE;
    const int index = HitTest(point);
    // The current index changes before the base class handles the release, so command handling
    // started there already sees the new one.
    if (index >= kFirstCurrentOnRelease && index <= kLastCurrentOnRelease)
        m_nCurrent = index;
    CToolBar::OnLButtonUp(nFlags, point);
}

void CQDToolBar::OnMouseMove(UINT nFlags, CPoint point) {
    const int index = HitTest(point);
    // While the button is held, the pressed face follows the mouse to the button under it; between
    // buttons the index is left alone.
    if (index >= 0) {
        m_nPressedIndex = index;
        Invalidate();
    }
    if (!m_bMouseTracking)
        m_bMouseTracking = TRUE;
    CToolBar::OnMouseMove(nFlags, point);
}

void CQDToolBar::OnMouseLeave() {
    m_bMouseTracking = FALSE;
    // Takes the pressed face off when the mouse leaves; m_bPressed itself stays set until a
    // release reaches the bar.
    m_nPressedIndex = -1;
    Invalidate();
    CToolBar::OnMouseLeave();
}
