/*
 * Keeps a row of fixed-width page tabs, paints it and reports tab changes to the parent window.
 * InsertPage stores a page and runs RecalcLayout, which resets the selection and the per-position
 * records and decides whether the scroll buttons show. DrawBar does the painting, called from
 * OnPaint for ordinary repaints and from RepaintNow for immediate ones. A click on a tab and
 * SelectPageByName post a message to the parent, while SetCurPage and SelectPageByKind change the
 * tab silently. The scroll messages come in through WindowProc and move m_nFirstVisible, the index
 * from which painting and hit testing both start.
 */
#include "ui/skin/PageWnd.h"

#include <algorithm>
#include <new>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinMessages.h"
#include "ui/skin/SongFont.h"

namespace {

// Colour entries of the theme.
constexpr int kColorBackground = 44;
constexpr int kColorStrip = 90;
constexpr int kColorCurrentCell = 91;
constexpr int kColorLine = 166;
constexpr int kColorText = 46;
constexpr int kColorCurrentText = 47;
// Scroll-button bitmaps (13 x 96, four looks): light theme left and right, dark theme left and right.
constexpr UINT kLightLeft = 675;
constexpr UINT kLightRight = 674;
constexpr UINT kDarkLeft = 676;
constexpr UINT kDarkRight = 677;
constexpr int kButtonOffset = 8;
constexpr int kCreateButtonWidth = 16;
// Added to the measured text width only; the cells themselves are drawn kCellWidth wide whatever
// the text.
constexpr int kTextPadding = 30;
constexpr int kFitMargin = 5;
constexpr int kWatchListSortColumn = 26;

COLORREF ThemeColor(int nIndex) {
    CColorManager* pManager = CColorManager::GetInstance();
    // Without a colour manager every entry comes out as 0, which is black.
    return pManager ? pManager->GetColor(nIndex) : 0;
}

} // namespace

CPageWnd::CPageWnd() = default;
CPageWnd::~CPageWnd() = default;

BOOL CPageWnd::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd) {
    // The redraw styles invalidate the whole strip on a change of size, since its bottom line and
    // right button depend on it.
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    return CWnd::Create(cls, lpszWindowName, dwStyle, rect, pParentWnd, kStripId);
}

int CPageWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    // These bounds are provisional: once there are pages, OnSize puts the buttons at the two ends
    // with kButtonWidth. They stay hidden until a layout finds that the tabs do not fit.
    m_btnLeft.Create(u"", CRect(0, 0, kCreateButtonWidth, rc.Height()), this, kLeftButtonId, WM_PAGEWND_SCROLL_LEFT);
    m_btnRight.Create(u"", CRect(kCreateButtonWidth, 0, 2 * kCreateButtonWidth, rc.Height()), this, kRightButtonId,
                      WM_PAGEWND_SCROLL_RIGHT);
    m_btnLeft.ShowWindow(SW_HIDE);
    m_btnRight.ShowWindow(SW_HIDE);
    // The buttons have to exist by now, because LoadSkinBitmaps hands bitmaps only to buttons that
    // have a window.
    LoadSkinBitmaps();
    CreateSongFont(m_fontNormal, 12, FW_NORMAL, GB2312_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    CreateSongFont(m_fontBold, 12, FW_BOLD, GB2312_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    return 0;
}

void CPageWnd::LoadSkinBitmaps() {
    const CConfig* pConfig = CConfig::GetInstance();
    // Style 1 is the light theme; any other style, or no configuration at all, gets the dark
    // bitmaps.
    const bool light = pConfig && pConfig->m_nStyle == 1;
    // A CBitmap holds one handle, so the old bitmap has to go before another can be loaded into
    // the same member.
    m_bmpLeft.DeleteObject();
    m_bmpRight.DeleteObject();
    m_bmpLeft.LoadBitmap(light ? kLightLeft : kDarkLeft);
    m_bmpRight.LoadBitmap(light ? kLightRight : kDarkRight);
    if (m_btnLeft.GetSafeHwnd() && m_bmpLeft.GetSafeHandle()) {
        m_btnLeft.SetBitmap(static_cast<HBITMAP>(m_bmpLeft.GetSafeHandle()), kButtonOffset, kButtonOffset, TRUE);
        m_btnLeft.Invalidate();
    }
    if (m_btnRight.GetSafeHwnd() && m_bmpRight.GetSafeHandle()) {
        m_btnRight.SetBitmap(static_cast<HBITMAP>(m_bmpRight.GetSafeHandle()), kButtonOffset, kButtonOffset, TRUE);
        m_btnRight.Invalidate();
    }
}

void CPageWnd::InsertPage(int nPosition, const CString& strName, int nKind) {
    WriteLog(1, u"InsertPage %s", strName);
    try {
        // The next free position is the number of insertions since the pages were last emptied:
        // after three insertions, -1 means position 3.
        const int position = nPosition == -1 ? static_cast<int>(m_listPages.size()) : nPosition;
        m_arrNames.push_back(strName);
        // A second page of a kind that already has a record puts that record back to the default
        // sorting, because SetPageAttr overwrites the column and order of an existing one.
        SetPageAttr(nKind, PageAttr{nKind, nKind == kWatchListKind ? kWatchListSortColumn : 0, 1});
        m_mapPages.emplace(position, PageInfo{strName, nKind}); // a taken position keeps its page
        m_listPages.push_back(strName);
    } catch (const std::bad_alloc&) {
        WriteLog(1, u"InsertPage %s: out of memory", strName);
    }
    // Runs after a failed insertion too, so that the count and the per-position records match the
    // names actually stored.
    RecalcLayout();
}

void CPageWnd::RemoveAllPages() {
    m_arrNames.clear();
    m_mapPages.clear();
    m_listPages.clear();
}

BOOL CPageWnd::HasPage(const CString& strName) const {
    return std::find(m_arrNames.begin(), m_arrNames.end(), strName) != m_arrNames.end();
}

PageInfo CPageWnd::GetCurPage() const {
    const auto it = m_mapPages.find(m_nCurPage);
    return it == m_mapPages.end() ? PageInfo{CString(), -1} : it->second;
}

void CPageWnd::SetCurPage(int nPosition) {
    m_nCurPage = nPosition;
    RepaintNow();
}

// Bytes 1 and 3 of the kind play no part: 0x020103 matches 0x020503, as both have 0x03 in byte 0
// and 0x02 in byte 2. The map is ordered by position, so the lowest matching position wins.
int CPageWnd::FindPageByKind(int nKind) const {
    for (const auto& [position, page] : m_mapPages)
        if ((page.nKind & 0xFF) == (nKind & 0xFF) && ((page.nKind >> 16) & 0xFF) == ((nKind >> 16) & 0xFF))
            return position;
    return -1;
}

void CPageWnd::SelectPageByKind(const CString& strName, int nKind) {
    const int position = FindPageByKind(nKind);
    if (position < 0) {
        // The top byte is dropped before storing; the search ignores it as well, so a later call
        // with the same kind finds this page. InsertPage ends in a layout pass, which leaves
        // position 0 current.
        InsertPage(-1, strName, nKind & 0xFFFFFF);
        return;
    }
    if (position != m_nCurPage) {
        m_nCurPage = position;
        RepaintNow();
        // RepaintNow paints the full client rectangle, including the ends where the buttons lie,
        // so the buttons are redrawn after it.
        if (m_nScrollMode) {
            m_btnLeft.Invalidate();
            m_btnLeft.UpdateWindow();
            m_btnRight.Invalidate();
            m_btnRight.UpdateWindow();
        }
    }
}

void CPageWnd::SelectPageByName(const CString& strName) {
    for (const auto& [position, page] : m_mapPages) {
        // Skipping the current page means that with two pages of one name, repeated calls switch
        // between them. If the current page is the only one of that name, nothing is repainted or
        // posted.
        if (page.strName != strName || position == m_nCurPage)
            continue;
        m_nCurPage = position;
        RepaintNow();
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_PAGEWND_PAGE_CHANGED, static_cast<WPARAM>(position), 0);
        return;
    }
}

// The kind comes from the first argument; attr.nKind is not read. Passing column 3 and order 0 for
// a kind without a record stores column 0 and order 1 (column 26 for the watch list), and the same
// call made again then stores 3 and 0. Kinds added through InsertPage already have their record.
void CPageWnd::SetPageAttr(int nKind, const PageAttr& attr) {
    auto it = m_mapAttr.find(nKind);
    if (it != m_mapAttr.end()) {
        it->second->nSortColumn = attr.nSortColumn;
        it->second->nSortOrder = attr.nSortOrder;
        return;
    }
    m_mapAttr.emplace(
        nKind, std::make_unique<PageAttr>(PageAttr{nKind, nKind == kWatchListKind ? kWatchListSortColumn : 0, 1}));
}

PageAttr CPageWnd::GetPageAttr(int nKind) const {
    const auto it = m_mapAttr.find(nKind);
    if (it != m_mapAttr.end())
        return *it->second;
    // The caller gets column 0 and order 1 from the struct's defaults, and no record is created by
    // asking.
    PageAttr attr;
    attr.nKind = nKind;
    return attr;
}

int CPageWnd::GetTopRow(int nPosition) const {
    // The fallback of 1 equals the value RecalcLayout gives to a fresh slot, so an unknown
    // position reads like an untouched one.
    return nPosition >= 0 && nPosition < static_cast<int>(m_arrTopRow.size()) ? m_arrTopRow[nPosition] : 1;
}
void CPageWnd::SetTopRow(int nPosition, int nRow) {
    if (nPosition >= 0 && nPosition < static_cast<int>(m_arrTopRow.size()))
        m_arrTopRow[nPosition] = nRow;
}
int CPageWnd::GetRememberedItem(int nPosition) const {
    return nPosition >= 0 && nPosition < static_cast<int>(m_arrRememberedItem.size()) ? m_arrRememberedItem[nPosition]
                                                                                      : 0;
}
BOOL CPageWnd::IsItemRemembered(int nPosition) const {
    return nPosition >= 0 && nPosition < static_cast<int>(m_arrItemRemembered.size()) && m_arrItemRemembered[nPosition];
}
void CPageWnd::SetRememberedItem(int nPosition, int nItem, BOOL bRemembered) {
    // One check serves both arrays, because RecalcLayout always gives them the same length.
    if (nPosition < 0 || nPosition >= static_cast<int>(m_arrRememberedItem.size()))
        return;
    m_arrRememberedItem[nPosition] = nItem;
    m_arrItemRemembered[nPosition] = bRemembered != FALSE;
}
int CPageWnd::GetTextWidth(int nPosition) const {
    return nPosition >= 0 && nPosition < static_cast<int>(m_arrTextWidth.size()) ? m_arrTextWidth[nPosition] : 0;
}

// The per-position records hold one slot per page, however many pages there are.
void CPageWnd::RecalcLayout() {
    // Each pass starts over: position 0 becomes current, scrolling returns to the start, and the
    // parent's saved rows and items are replaced by defaults. Anything the parent wants to keep
    // across an InsertPage has to be read before it.
    m_nCurPage = 0;
    m_nFirstVisible = 0;
    m_nPageCount = static_cast<int>(m_arrNames.size());
    m_arrTextWidth.assign(static_cast<std::size_t>(m_nPageCount), 0);
    m_arrTopRow.assign(static_cast<std::size_t>(m_nPageCount), 1);
    m_arrRememberedItem.assign(static_cast<std::size_t>(m_nPageCount), 0);
    m_arrItemRemembered.assign(static_cast<std::size_t>(m_nPageCount), false);
    // Text cannot be measured without a window. Pages added this early keep a text width of 0, and
    // OnSize settles the scroll mode later.
    if (!GetSafeHwnd())
        return;
    int total = 0;
    {
        // The inner block gives the window DC back as soon as measuring ends; the old font is
        // selected again before that.
        CWindowDC dc(this);
        CFont* pOld = dc.SelectObject(&m_fontNormal);
        for (int i = 0; i < m_nPageCount; ++i) {
            CRect rcText(0, 0, 0, 0);
            dc.DrawText(m_arrNames[static_cast<std::size_t>(i)], &rcText, DT_CALCRECT);
            m_arrTextWidth[static_cast<std::size_t>(i)] = rcText.Width() + kTextPadding;
            total += m_arrTextWidth[static_cast<std::size_t>(i)];
        }
        dc.SelectObject(pOld);
    }
    if (m_nPageCount < 1)
        return;
    CRect rc;
    GetClientRect(&rc);
    // Three names 40 pixels wide count 70 each with the padding, 210 in all, so they fit from a
    // client width of 215 upwards.
    if (total > rc.Width() - kFitMargin) {
        m_nScrollMode = 1;
        m_btnLeft.ShowWindow(SW_SHOW);
        m_btnRight.ShowWindow(SW_SHOW);
        // The strip has just been put back to its first page, so there is nothing further left to
        // scroll to.
        m_btnLeft.SetEnabled(FALSE);
        m_btnLeft.UpdateWindow();
    } else {
        m_nScrollMode = 0;
        m_btnLeft.ShowWindow(SW_HIDE);
        m_btnRight.ShowWindow(SW_HIDE);
    }
}

void CPageWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (m_nPageCount < 1 || !m_btnLeft.GetSafeHwnd())
        return;
    m_btnLeft.MoveWindow(0, 0, kButtonWidth, cy);
    m_btnRight.MoveWindow(cx - kButtonWidth, 0, kButtonWidth, cy);
    // Here the fixed cell width counts: ten pages need 590 pixels, so a strip 600 wide hides the
    // buttons and one 580 wide shows them.
    if (m_nPageCount * kCellWidth > cx) {
        m_btnLeft.ShowWindow(SW_SHOW);
        m_btnRight.ShowWindow(SW_SHOW);
        m_nScrollMode = 1;
        // The button states are set only at the start position; a strip that is already scrolled
        // keeps the states its last scroll gave it.
        if (m_nFirstVisible == 0) {
            m_btnLeft.SetEnabled(FALSE);
            m_btnRight.SetEnabled(TRUE);
            m_btnLeft.UpdateWindow();
            m_btnRight.UpdateWindow();
        }
    } else {
        // With the buttons hidden, a remaining offset would leave the first tabs out of reach.
        m_nFirstVisible = 0;
        m_btnLeft.ShowWindow(SW_HIDE);
        m_btnRight.ShowWindow(SW_HIDE);
        m_nScrollMode = 0;
    }
}

LRESULT CPageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAGEWND_SCROLL_LEFT:
        return OnScrollLeft();
    case WM_PAGEWND_SCROLL_RIGHT:
        return OnScrollRight();
    case WM_HSCROLL:
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

LRESULT CPageWnd::OnScrollLeft() {
    // One click goes all the way back to the first page, not one cell at a time.
    m_nFirstVisible = 0;
    Invalidate();
    m_btnLeft.SetEnabled(FALSE);
    m_btnRight.SetEnabled(TRUE);
    m_btnLeft.UpdateWindow();
    m_btnRight.UpdateWindow();
    return 1;
}

LRESULT CPageWnd::OnScrollRight() {
    CRect rc;
    GetClientRect(&rc);
    const int usable = rc.Width() - kFitMargin;
    // Goes straight to the last pages: with 20 pages and a client width of 305, usable is 300,
    // five cells fit and the first visible page is 15. If not even one cell fits, the quotient is
    // 0 and the lower bound of the two keeps the last page visible; the next line covers the case
    // of more room than pages.
    m_nFirstVisible = std::min(m_nPageCount - usable / kCellWidth, m_nPageCount - 1);
    m_nFirstVisible = std::max(m_nFirstVisible, 0);
    Invalidate();
    // In that example the remaining five cells take 295 of 300 pixels, so the end is reached and
    // the right button is disabled.
    if ((m_nPageCount - m_nFirstVisible) * kCellWidth < usable) {
        m_btnRight.SetEnabled(FALSE);
        m_btnLeft.SetEnabled(TRUE);
        m_btnRight.UpdateWindow();
        m_btnLeft.UpdateWindow();
    } else if (!m_btnLeft.IsWindowEnabled()) {
        m_btnLeft.SetEnabled(TRUE);
        m_btnLeft.UpdateWindow();
    }
    return 1;
}

CRect CPageWnd::CellArea() const {
    CRect rc;
    GetClientRect(&rc);
    // The pixel left free on each side keeps the cell fills off the lines that DrawBar draws at
    // the top and bottom.
    rc.DeflateRect(1, 1);
    return rc;
}

int CPageWnd::FirstCellLeft() const {
    // Painting and hit testing both start here, so a change moves the tabs and their click areas
    // together. In scroll mode the first cell starts at 16, past the left button, and the second
    // at 75.
    return CellArea().left + (m_nScrollMode ? kButtonWidth : 0);
}

void CPageWnd::DrawBar(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, ThemeColor(kColorBackground));
    CBrush strip(ThemeColor(kColorStrip));
    pDC->FillRect(&rc, &strip);
    CPen pen(PS_SOLID, 1, ThemeColor(kColorLine));
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(rc.left, rc.top);
    pDC->LineTo(rc.right, rc.top);
    pDC->MoveTo(rc.left, rc.bottom - 1);
    pDC->LineTo(rc.right, rc.bottom - 1);
    const CRect area = CellArea();
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOldFont = pDC->GetCurrentFont();
    int left = FirstCellLeft();
    for (int i = std::max(m_nFirstVisible, 0); i < m_nPageCount; ++i) {
        CRect cell(left, area.top, left + kCellWidth, area.bottom);
        if (i == m_nCurPage)
            pDC->FillSolidRect(&cell, ThemeColor(kColorCurrentCell));
        // The separator lies on the first pixel column of the next cell, so the fill of a current
        // cell covers the separator on its left.
        pDC->MoveTo(cell.right, cell.top);
        pDC->LineTo(cell.right, cell.bottom);
        const bool current = i == m_nCurPage;
        pDC->SelectObject(current ? &m_fontBold : &m_fontNormal);
        pDC->SetTextColor(ThemeColor(current ? kColorCurrentText : kColorText));
        pDC->DrawText(m_arrNames[static_cast<std::size_t>(i)], &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        left += kCellWidth;
    }
    // The pen is a local object and must be out of the DC before it is destroyed at the end of
    // this method.
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

void CPageWnd::RepaintNow() {
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Declared after the client DC, so it is destroyed first, while that DC still exists.
    CMemDCLy mem(&dc, rc);
    DrawBar(&mem);
}

void CPageWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    DrawBar(&mem);
}

BOOL CPageWnd::OnEraseBkgnd(CDC*) {
    // DrawBar fills the entire client area, so erasing beforehand would only add flicker.
    return TRUE;
}

void CPageWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    const CRect area = CellArea();
    int left = FirstCellLeft();
    for (int i = std::max(m_nFirstVisible, 0); i < m_nPageCount; ++i, left += kCellWidth) {
        const CRect cell(left, area.top, left + kCellWidth, area.bottom);
        if (!cell.PtInRect(point))
            continue;
        m_nCurPage = i;
        // Posted even when the clicked tab was already current, unlike in SelectPageByName. Being
        // posted, the message is handled after this method has returned.
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_PAGEWND_PAGE_CHANGED, static_cast<WPARAM>(i), 0);
        break;
    }
    Invalidate();
    CWnd::OnLButtonDown(nFlags, point);
}

void CPageWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    if (GetCapture() == this)
        ReleaseCapture();
    CWnd::OnLButtonUp(nFlags, point);
}
