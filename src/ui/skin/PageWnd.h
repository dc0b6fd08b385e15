#pragma once

// CPageWnd: the strip of page tabs under the quote report list. One fixed-width cell per page (a product
// category or the watch list), two small scroll buttons when the cells do not fit, and on behalf of the
// parent a sort record per page kind and a small view record per page position. A click on a tab makes it
// current and posts WM_PAGEWND_PAGE_CHANGED (position, 0) to the parent. Interface thread only.

#include <map>
#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Wnd.h"
#include "tradedata/PageInfo.h"
#include "ui/skin/SkinButton.h"

// A sort record, kept per kind.
struct PageAttr {
    int nKind = 0;
    int nSortColumn = 0;
    int nSortOrder = 1;
};

class CPageWnd : public CWnd {
public:
    static constexpr UINT kStripId = 40022;
    static constexpr UINT kLeftButtonId = 10001;
    static constexpr UINT kRightButtonId = 10002;
    static constexpr int kCellWidth = 59;
    static constexpr int kButtonWidth = 15;
    static constexpr int kWatchListKind = 255;

    CPageWnd();
    ~CPageWnd() override;

    // Creates the strip with its own window class and control id 40022.
    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd);

    // Adds a page (position -1: at the end), creates its sort record and lays the strip out.
    void InsertPage(int nPosition, const CString& strName, int nKind);
    // Empties the pages; the sort records stay.
    void RemoveAllPages();
    BOOL HasPage(const CString& strName) const;
    // The current page, or {"", -1} when the current position has none.
    PageInfo GetCurPage() const;
    // Makes the position current and repaints at once; posts nothing.
    void SetCurPage(int nPosition);
    // The position of the first page whose kind matches in bytes 0 and 2; -1 when there is none.
    int FindPageByKind(int nKind) const;
    // The first page whose kind matches in bytes 0 and 2 becomes current; without one, a new page is added.
    void SelectPageByKind(const CString& strName, int nKind);
    // The first page of that name that is not current becomes current and the parent is told.
    void SelectPageByName(const CString& strName);
    // Replaces the sort column and order of the kind's record; a kind without one gets a record with the
    // defaults (26 for the watch list, else 0; order 1).
    void SetPageAttr(int nKind, const PageAttr& attr);
    // A copy of the kind's record; only the kind is set when there is none.
    PageAttr GetPageAttr(int nKind) const;
    std::map<int, PageInfo> GetPages() const { return m_mapPages; }
    // The scroll-button bitmaps of the current theme.
    void LoadSkinBitmaps();
    // Paints the whole strip into the DC (client coordinates).
    void DrawBar(CDC* pDC);

    // The parent's view record per position (one slot per page; reads outside give 1, 0 and false, writes
    // outside are ignored).
    int GetTopRow(int nPosition) const;
    void SetTopRow(int nPosition, int nRow);
    int GetRememberedItem(int nPosition) const;
    BOOL IsItemRemembered(int nPosition) const;
    void SetRememberedItem(int nPosition, int nItem, BOOL bRemembered);

    int GetCurPosition() const { return m_nCurPage; }
    int GetFirstVisiblePage() const { return m_nFirstVisible; }
    int GetPageCount() const { return m_nPageCount; }
    BOOL IsScrollMode() const { return m_nScrollMode; }
    int GetTextWidth(int nPosition) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

    void RecalcLayout();
    LRESULT OnScrollLeft();
    LRESULT OnScrollRight();
    void RepaintNow();
    // The client rectangle shrunk by one pixel, and the left edge of the first cell.
    CRect CellArea() const;
    int FirstCellLeft() const;

    int m_nCurPage = 0;
    CFont m_fontNormal;
    CFont m_fontBold;
    std::map<int, std::unique_ptr<PageAttr>> m_mapAttr; // by kind
    CSkinButton m_btnLeft;
    CSkinButton m_btnRight;
    CBitmap m_bmpLeft;
    CBitmap m_bmpRight;
    std::vector<CString> m_arrNames;
    int m_nFirstVisible = 0;
    int m_nPageCount = 0;
    std::vector<int> m_arrTextWidth;    // measured width + 30 per position
    std::map<int, PageInfo> m_mapPages; // by position
    std::vector<CString> m_listPages;   // one entry per insertion; its length is the next position
    int m_nScrollMode = 0;
    // View records per position, sized to the pages at each layout pass.
    std::vector<int> m_arrTopRow;
    std::vector<int> m_arrRememberedItem;
    std::vector<bool> m_arrItemRemembered;
};
