#pragma once

// CDlgMiniMode: the compact window of mini mode (dialog 630, frameless, 240 x 560), shown instead of the main frame
// while mini mode is on. From the top: a title strip (logo or title text and four caption buttons), the account
// figures in three or eight rows with three side buttons, a quote grid of the custom watch-list products and a
// bottom button that runs the product chooser. Dragged to the left, right or top edge of the screen it docks and
// slides out of view until the mouse comes back.
//
// One instance per run, made hidden by the trading module's start; the module keeps its pointer
// (TradeModule::m_pMiniModeWnd). The figures live in MiniModeFigures.cpp, the quote grid in MiniModeGrid.cpp, the
// docking geometry in MiniModeDock.*. Interface thread only.

#include <array>
#include <memory>
#include <vector>

#include "marketdata/MarketData.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "trade/panes/MiniModeDock.h"
#include "ui/grid/GridCtrl2.h"
#include "ui/skin/PngButtonEx.h"

class CDlgMiniMode : public CDialog {
public:
    static constexpr UINT IDD = 630;
    static constexpr UINT kGridId = 6003;
    static constexpr int kFigureRows = 8;
    static constexpr int kQuoteCacheSize = 64;
    static constexpr int kPriceMarkSlots = 100;
    // Grid menu commands (4001 and 4009 do nothing).
    static constexpr UINT kCmdContractSpec = 4002;
    static constexpr UINT kCmdHigh = 4003;
    static constexpr UINT kCmdLow = 4004;
    static constexpr UINT kCmdTime = 4005;
    static constexpr UINT kCmdSaleRate = 4006;
    static constexpr UINT kCmdBuyRate = 4007;
    static constexpr UINT kCmdChange = 4008;
    // Timers of the edge docking: the leave watch and the slide.
    static constexpr UINT_PTR kTimerLeaveWatch = 1;
    static constexpr UINT_PTR kTimerSlide = 2;

    CDlgMiniMode();
    ~CDlgMiniMode() override;

    // The window the trading module made, or null.
    static CDlgMiniMode* GetInstance();
    // Enters (TRUE) or leaves mini mode on the single instance: task-bar entry and icon, the windows swapped,
    // the figures and the grid refreshed. Nothing without an instance.
    static void ShowMiniMode(BOOL bEnter);
    // The first switch in either direction centres the window; tests start a run again with TRUE.
    static void ResetFirstSwitch(BOOL bFirst = TRUE);

    // Main window shown and this one hidden (FALSE) or the other way (TRUE), through the session controller's
    // switch; a switch the controller refuses changes no window. True when the windows were switched.
    bool ShowModeWindows(BOOL bMini);
    // Posted by the placement that shows the trade list floating while this window shows: once the list has shown,
    // this window goes back above it with the keys, unless another shown window (a result page, a box) has them.
    static constexpr UINT kMsgTakeKeysBack = WM_USER + 2109;
    void TakeKeysBack();
    void ApplySkin();
    void NotifySwitchAccount();
    // WM_USER+1: a data-change code (lParam the quote code of codes 1 and 4).
    LRESULT OnDataUpdate(WPARAM wParam, LPARAM lParam);

    // ---- account figures (MiniModeFigures.cpp) ----
    void RefreshAccountInfo();
    void DrawFigureRows(CDC* pDC);

    // ---- quote grid (MiniModeGrid.cpp) ----
    // The products of the list, for this window and for the chooser of its bottom button: the custom watch-list
    // block's; while the block holds none (a new account's), the products of the main quote list's first market
    // page, as the trader sees them there (at most as many as the chooser takes), until products are chosen. With
    // bRequest the block's quotes are asked for.
    static void LoadListedQuotes(MarketQuotePage& page, bool bRequest);
    void InitGridStyle();
    void RefreshCustomProductList();
    void OnQuoteUpdate(int code);
    int FindRowByCode(int code) const;
    int FindColumnById(int id) const;
    // The quote columns as wide as their words and the room beside them.
    void SizeQuoteColumns();
    // The window width at which the grid shows its name, sell, buy and spread columns whole (0 before the grid is
    // made); a narrower window is widened to it once its columns are sized to their words.
    int WidthForQuoteColumns() const;
    void FitWidthToQuoteColumns();
    void UpdateProductRow(int row, const MarketQuote& quote);
    void ApplyGridColumns(BOOL bHigh, BOOL bLow, BOOL bTime, BOOL bSaleRate, BOOL bBuyRate, BOOL bChange);
    void RefreshAllRows();
    void RecordPriceMark(int code, float fNew, float fPrevious, int digits);
    int GetPriceMark(int code) const;
    static COLORREF PriceMarkColor(int mark);
    static COLORREF PriceColorAgainstReference(float value, float reference, int digits);
    // The grid menu with its items' states (the caller tracks and deletes it).
    void BuildGridMenu(CMenu& menu);
    void OnGridClick(int row, int col);
    // The product of the row the trader chose (lit) in the list, 0 when no row is chosen.
    int ChosenCode() const;
    void OnGridRightClick();
    void OnGridMenuCommand(UINT nID);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- members, in the window's order ----
    CtrlDll::CGridCtrl2 m_gridQuote;
    CRect m_rcTitle;
    CRect m_rcClose, m_rcMinimize, m_rcRestore;
    CRect m_rcHide, m_rcDeposit, m_rcExpand;
    CRect m_rcGrid, m_rcBottom;
    CRect m_rcListPane;
    CPngButtonEx m_buttonClose, m_buttonMinimize, m_buttonRestore, m_buttonBottom;
    CPngButtonEx m_buttonHide, m_buttonDeposit, m_buttonExpand, m_buttonListPane;
    std::array<CRect, kFigureRows> m_rcLabel, m_rcValue;
    BOOL m_bExpanded = TRUE;
    BOOL m_bAccountHide = FALSE;
    COLORREF m_clrNetValue = 0;
    COLORREF m_clrFloating = 0;
    std::unique_ptr<Gdiplus::Image> m_pLogo;
    BOOL m_bShowLogo = TRUE;
    CFont m_fontTitle, m_fontLabel, m_fontValue, m_fontRow;
    LOGFONTW m_lfTitle{}, m_lfRow{};
    std::array<CString, kFigureRows> m_strValue;
    std::vector<int> m_listSubscribed;
    std::array<MarketQuote, kQuoteCacheSize> m_quoteCache;
    struct PriceMark {
        int code = 0;
        int mark = 0;
    };
    std::array<PriceMark, kPriceMarkSlots> m_priceMarks{};
    BOOL m_bStretched = FALSE;
    BOOL m_bTracking = FALSE;
    int m_nNormalHeight = 400;
    int m_nTaskbarHeight = 30;
    int m_nEdge = 2;
    int m_nStrip = kMiniDockStrip;
    int m_nDockSide = kDockNone;
    BOOL m_bInPlace = TRUE;
    BOOL m_bSlidingOut = FALSE;

    // Set by the first refresh that finds the net value at or below the warning level, cleared by the first that
    // finds it above; this window's own (the other account windows keep theirs).
    static bool s_bMarginWarned;

protected:
    BOOL OnInitDialog() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CreateButtons();
    void InstallButtonPictures(bool bWhite);
    void SetBigIcon();
    void LoadLogo(bool bWhite);
    void LeaveMiniMode();
    void OnHideButton();
    void OnDepositButton();
    void OnExpandButton();
    void OnMoving(RECT* pRect);
    void OnSizing(UINT nEdge, RECT* pRect);
    MiniDockScreen DockScreen() const;
    MiniDockState DockState() const;
    void KeepDockState(const MiniDockState& state);
    int GridTop() const;
    // Writes one data row of the grid from a quote (columns 0..3 and the optional ones).
    void WriteRow(int row, const MarketQuote& quote, bool bRebuild);
    void WriteOptionalColumns(int row, const MarketQuote& quote, int digits);
};
