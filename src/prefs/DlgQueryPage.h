#pragma once

// CDlgQueryPage: the page strip under a paged query list (template 33542, a borderless child dialog): first,
// previous, next and last links, the "current/count" counter, a page box with its go button and label, and the
// host's free text at the left. The bar keeps the current page and the page count; the host owns the query. The
// host writes m_nPageCount, m_strInfo, m_bBusy (and m_nCurPage = 1 for a new query) and invalidates the bar; the bar
// reports a page change by sending WM_USER+111 (wParam 1) to its parent after setting m_nCurPage. While m_bBusy is
// set every page command is dropped. Interface thread only.

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "tradectrl/TradeEdit2.h"
#include "ui/skin/SkinButton.h"

class CDlgQueryPage : public CDialog {
public:
    static constexpr UINT IDD = 33542;
    static constexpr UINT IDC_PAGE_EDIT = 1339;
    static constexpr UINT IDC_GO = 1382;
    static constexpr UINT WM_PAGE_CHANGED = WM_USER + 111; // to the parent (wParam 1); also the go button's click
    static constexpr UINT kGoBitmap = 1681;
    static constexpr COLORREF kBackground = 0xC7D0D4;
    static constexpr COLORREF kLinkHover = 0x408000;
    static constexpr COLORREF kLinkPressed = 0xFF0000;

    // The places of m_rcLinks.
    enum Place { LINK_FIRST, LINK_PREVIOUS, LINK_NEXT, LINK_LAST, PLACE_GO, PLACE_BOX, PLACE_LABEL, PLACE_COUNTER,
                 PLACE_INFO, PLACE_COUNT };
    static constexpr int kLinkCount = 4;

    CDlgQueryPage();

    // Goes to the page unless the host's query runs; the pressed look ends either way.
    void GoToPage(int nTarget);

    int m_nCurPage = 1;   // 1-based
    int m_nPageCount = 1;
    CString m_strInfo;    // the host's free text
    BOOL m_bBusy = FALSE; // the host's query runs
    int m_nGotoPage = 0;  // the page box's number

    int m_nLinkState[kLinkCount] = {-1, -1, -1, -1}; // 0 while the mouse is over the link
    BOOL m_bTracking = FALSE;
    BOOL m_bPressed = FALSE;
    RECT m_rcLinks[PLACE_COUNT] = {};

    CBitmap m_bmpGo;
    CSkinButton m_goButton;
    CFont m_fontBold;
    CTradeEdit2 m_editPage;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

private:
    LRESULT OnGoButton();
    bool AnyLinkHovered() const;
};
