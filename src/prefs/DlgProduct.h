#pragma once

// CDlgProduct: the product code table (template 181), modal. Tabs from [SELECTBLOCK] of config/qdclt.ini (at most
// 11; further visible entries are skipped with a log line), a grid of code, name and pinyin initials in pages of
// 100 category members, and a search by code, name or pinyin initials. Every page shows only the members of the
// user's companies that the trade side lists as tradable; the first page and a tab change show the members from 0
// up to the current page's end.
//
// Modes: -1 (the main menu's lookup: confirming only closes), 2 (change the chart's product), 3 (overlay a product).
// After DoModal returned IDOK in modes 2 and 3 the caller reads m_pSelected, which points into the row records the
// dialog owns until it is destroyed. Interface thread only.

#include <cstdint>
#include <list>

#include "marketdata/Dict.h"
#include "platform/Dialog.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/TabCtlBarEx.h"

class CDlgProduct : public CDialog {
public:
    static constexpr UINT IDD = 181;
    enum : UINT {
        IDC_TABS = 1025,
        IDC_GRID = 1026,
        IDC_LABEL = 1046,
        IDC_SEARCH_EDIT = 1047,
        IDC_SEARCH = 1048,
        IDC_NEXT = 2002,
        IDC_PREV = 2003,
    };
    static constexpr UINT WM_TAB_CHANGED = WM_USER + 100;
    static constexpr UINT WM_CONFIRM = WM_USER + 111;
    static constexpr UINT WM_PREV_PAGE = WM_USER + 112;
    static constexpr UINT WM_NEXT_PAGE = WM_USER + 113;
    static constexpr UINT WM_SEARCH = WM_USER + 114;
    static constexpr int kPageRows = 100;
    static constexpr int kMaxTabs = 11;

    explicit CDlgProduct(CWnd* pParent = nullptr);
    ~CDlgProduct() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    void InitGrid();
    void FillCategoryPage();
    // Widens a column whose texts do not fit it, at the cost of the others' spare room.
    void FitColumns();
    void AddProductRow(const SymbolInfo& info, const CString& strPinyin);
    void SearchProducts(const CString& strText);
    void FreeRowRecords();

    LRESULT OnTabChanged();
    LRESULT OnConfirm();
    LRESULT OnPrevPage();
    LRESULT OnNextPage();
    LRESULT OnSearch();

    CGridCtrl m_grid;
    CTabCtlBarEx m_tabBar;
    CPngButtonEx m_searchButton;
    CPngButtonEx m_prevPageButton;
    CPngButtonEx m_nextPageButton;
    CPngButtonEx m_okButton;
    CFont m_font;
    CBrush m_brLabel; // the search label's face: the dialog's background
    CRect m_rcGridFrame;
    int m_nPageStart = 0;
    std::uint32_t m_arrTabCategory[kMaxTabs] = {};
    int m_nTabCount = 0;
    int m_nCurTab = 0;
    SymbolInfo* m_pSelected = nullptr;
    std::list<SymbolInfo*> m_lstRowRecords; // owned: deleted by FreeRowRecords in the destructor
    int m_nMode = -1;
    CString m_strCaption;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

private:
    void BuildTabs();
    void SkinButton(CPngButtonEx& button);
    // Adds the members [from, to) of the category that pass the company and trade-state filters.
    void AddCategoryMembers(std::uint32_t key, int from, int to);
    std::uint32_t CurrentCategory() const;
};
