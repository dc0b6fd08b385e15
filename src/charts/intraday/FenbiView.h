#pragma once

// CFenbiView: the tick view, the business window of kind 12 beside the main chart host of the default page. On one
// virtual screen (layers 0, 1, 2) it shows the one-click trade panel above the tick list of the product chosen
// elsewhere in the program; on request (a double click on the list, the frame button) the full-page tick list
// replaces both and the pane is maximised to the whole main view. It routes the stores' notifications (WM_USER+1)
// to its widgets and can collapse its pane to a sliver.
//
// Modes: 3 the full list is shown; any other value (-1 after creation, 4 after leaving the full list) the panel
// and the tick list.
//
// State record: 136 bytes, the 24-byte header (kind 12, node index, base size 24, total size 136, maximised flag,
// second state word), then 112 zero bytes that are not read back. The product is not stored: a restored view
// shows the first-query product. Interface thread only.

#include <vector>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenBiWnd.h"
#include "charts/intraday/FullFenBiWnd.h"
#include "platform/Controls.h"
#include "trade/tickets/TradeWndEx.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/skin/PngButtonEx.h"

// The collapse button's id and click message.
constexpr UINT IDC_FENBI_COLLAPSE = 1001;
constexpr UINT WM_FENBI_COLLAPSE = WM_USER + 101;
// Posted to the view by its first layout folded to a pixel when its own button made the stored fold.
constexpr UINT WM_FENBI_RESTORE_FOLD = WM_USER + 102;
// The setting beside MainGrid/FenbiViewShow that says how the stored fold was made: kSliverWidth by the view's own
// button, 1 by the chart's side button (the start folds the view to a pixel; the view widens it to its sliver).
constexpr const char16_t* kTickViewFoldSetting = u"FenbiViewFold";
// The trade-data event of a changed trade symbol (lParam: the symbol number).
constexpr WPARAM FENBI_CODE_SYMBOL_CHANGED = 152;

class CFenbiView : public IBusinessWnd, public CVirtualSplitterWndEventHandler {
public:
    static constexpr int kType = 12;
    static constexpr int kStateSize = 136;
    static constexpr int kPanelHeight = 230;
    static constexpr int kDatedPanelHeight = 250; // a dated product's panel shows its expiry row
    static constexpr int kFullListMode = 3;
    static constexpr int kPanelMode = 4;
    // The collapse button: one 22 x 22 state of its picture strip, in the view's top-left corner 1 pixel in. A
    // folded view keeps a sliver just wide enough for it, so the same button unfolds it.
    static constexpr int kCollapseButtonSize = 22;
    static constexpr int kSliverWidth = kCollapseButtonSize + 2;

    int GetType() override { return kType; }
    std::vector<BYTE> SaveState() override;
    // Takes the header, then binds the view to the first-query product.
    void RestoreState(const BYTE* pRecord, int nSize) override;
    int GetSaveSize() override { return 1 + kStateSize; }
    // 0 within 5000 ms of the last refresh; else activates the shown lists and the panel again.
    BOOL Refresh() override;
    void ApplySkin() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetSymbol(int nCodeId);
    void SetSymbolWithKind(int nCodeId, const BYTE cType[3]);
    int GetSymbol() const { return m_nCodeId; }
    // Places the screen 1 pixel inside the client area, the panel over the tick list and the full list over both,
    // and shows the widgets of the mode; places the collapse button and gives it the look of the pane's state (a
    // folded pane shows the button alone).
    void RecalcWidgets();
    // The full list, or back to the panel and the tick list.
    void ToggleFullList();
    void SetMode(int nMode);
    int GetMode() const { return m_nMode; }
    LRESULT OnDataNotify(WPARAM nCode, LPARAM lParam);
    // Collapses the main view's tick-view pane to a sliver, or expands it again; stores whether it is shown and that
    // its own button folded it.
    void OnCollapseToggle();
    void OnSplitterMoved(int nID) override;

    int m_nCodeId = 0;
    int m_nProductFlag = 0; // 1: a dated product, whose panel is taller
    BYTE m_cType[4] = {0, 0, 0, 0};
    CKLineScreen m_screen;
    CFullFenBiWnd m_fullList;
    CTradeWndEx m_tradeWnd;
    CFenBiWnd m_tickList;
    CToolTipCtrl m_toolTip;
    int m_nPanelRight = 0;
    int m_nMode = -1;
    CPngButtonEx m_btnCollapse;
    BYTE m_bViewCollapsed = 0;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsBuilt() const { return m_screen.GetSafeHwnd() != nullptr; }
    // 1 when the product's trade symbol is a dated contract.
    static int ProductFlagOf(int nCodeId);
    // The business window's maximise or restore, whichever it is not now.
    void ToggleMaximized();
    void LoadCollapseImage();
    // The pane folded to a pixel at the start, where the stored fold was made with this view's button: the sliver
    // with the button comes back, as it was made.
    void RestoreOwnFold();
    bool m_bFoldSeen = false; // the first layout folded has been looked at
    // The collapse button's colours and picture for the theme and the fold.
    void ApplyCollapseLook();
};
