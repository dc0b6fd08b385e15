/*
 * Implements a chart host window: a virtual screen on which the K-line chart, the time-share
 * chart, the tick chart and the full tick list share one area, with a title row above, a tab strip
 * below and an optional column on the right. A product change runs through SetSymbol, which moves
 * the data subscription and passes the code to the widgets, and SwitchChart decides which of the
 * kinds 0, 1, 2 and 4 is shown. Store notifications arrive as WM_DATA_NOTIFY and OnDataNotify
 * spreads them over the widgets. SaveState and RestoreState turn the view into a page record and
 * back; chart layouts that come before the widgets are built wait in m_pendingLayouts until
 * OnCreate applies them.
 */
#include "charts/host/KLineView.h"

#include <algorithm>
#include <initializer_list>

#include "charts/host/ChartLineFlags.h"
#include "charts/intraday/FenbiView.h"
#include "charts/kline/ChartPaint.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/NumberText.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularCompute.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "marketdata/BuySellData.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DetailData.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/pane/FrameMessages.h"
#include "ui/skin/DlgMessage.h"

namespace {

// Configuration int settings the view reads.
constexpr int kSettingInfoColumn = 1;
// Counts only together with kSettingInfoColumn: LayoutWidgets moves the widgets one pixel to the
// right when both are on.
constexpr int kSettingColumnLeft = 2;
constexpr int kSettingTitle = 6;
constexpr int kSettingStrip = 20;
// The bars SetRightBlank leaves free when it is switched on; switched off it sets 0.
constexpr int kRightBlankBars = 20; // the tool strip's position toggle
constexpr COLORREF kSeparatorLight = RGB(185, 196, 203);
constexpr COLORREF kSeparatorDark = RGB(53, 70, 84);

// The index goes to the settings array unchecked, so callers pass one of the kSetting constants
// above.
int ConfigInt(int n) {
    return CConfig::GetInstance()->m_nIntSettings[n];
}

} // namespace

// Shared by all views: the destructor leaves the product and period of the view closed last, and
// ShowInitialProduct prefers them to what its caller asks for. 0 means there is nothing to take
// over.
int CKLineView::s_nLastClosedProduct = 0;
int CKLineView::s_nLastClosedPeriod = 0;

// The host's OnKeyDown looks up the focused widget on this same screen. A key-down ends here and
// does not go on to the base class, so it is handled by one path only.
LRESULT CKLineScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Key-downs go to the host view, which hands them to the focused widget.
    if (message == WM_KEYDOWN) {
        if (CWnd* parent = GetParent())
            return parent->SendMessage(WM_KEYDOWN, wParam, lParam);
        return 0;
    }
    return CVirtualScreen::WindowProc(message, wParam, lParam);
}

CKLineView::CKLineView() {
    m_bHighlightActive = TRUE;
}

// Gives back the subscription the view holds (0: none), then leaves its product and period for the
// next view that calls ShowInitialProduct.
CKLineView::~CKLineView() {
    if (m_nSubscribed != 0) {
        CDataInterface* data = CDataInterface::GetInstance();
        data->RemoveSubscription(m_nSubscribed, false);
        data->SendSubscription(true);
    }
    s_nLastClosedProduct = m_nCodeId;
    s_nLastClosedPeriod = m_kline.m_nPeriod;
}

// Null when there is no parent or the parent is not a main view, so callers test the result before
// they reach for the tree.
IMainView* CKLineView::GetMainView() const {
    return dynamic_cast<IMainView*>(GetParent());
}

// ---- creation ------------------------------------------------------------------------------------------------

int CKLineView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // A result of -1 makes Windows give up the window, so none of the wiring below runs on a
    // half-made base.
    if (IBusinessWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_nColumnFlag = ConfigInt(kSettingInfoColumn);
    m_nStripFlag = ConfigInt(kSettingStrip);
    m_nTitleFlag = ConfigInt(kSettingTitle);
    // -1 stands for no chart yet: SetSymbol called without a kind then falls back to kind 0. In
    // m_nPrevChartKind it means there is no chart to go back to, and Esc is passed on to the
    // parent.
    m_nChartKind = -1;
    m_nPrevChartKind = -1;
    m_nListMode = 0;

    // Wiring: every widget learns the others it calls.
    m_title.m_pKLine = &m_kline;
    m_title.m_pFenShi = &m_fenshi;
    m_title.m_pTick = &m_tick;
    m_title.m_pHost = this;
    m_kline.m_pTradeLines = &m_tradeLines;
    m_kline.m_pZhiBiaoSwitch = &m_tabStrip;
    // The charts get the whole array, one draw layer for each pane; the SetChart calls further
    // down tie entry i to pane i of its chart.
    m_kline.m_pDrawLayers = m_klineLayers;
    m_kline.m_pTitle = &m_title;
    m_kline.m_pHost = this;
    m_kline.m_nSlot = m_nSection;
    m_kline.m_hNotify = m_hWnd;
    m_kline.m_bShowBidLine = m_bBidLine;
    m_kline.m_bShowAskLine = m_bAskLine;
    m_tradeLines.OnViewCreate(m_nSection);
    m_tradeLines.m_pKLine = &m_kline;
    m_tradeLines.m_pToolTip = &m_toolTip;
    m_tabStrip.m_pKLine = &m_kline;
    m_tabStrip.m_pFenShi = &m_fenshi;
    m_tabStrip.m_pTick = &m_tick;
    m_tabStrip.m_pHost = this;
    m_fenshi.m_pDrawLayers = m_fenshiLayers;
    m_fenshi.m_pTabStrip = &m_tabStrip;
    m_tick.m_pDrawLayers = m_tickLayers;
    m_tick.m_pTabStrip = &m_tabStrip;
    for (CIntradayChart* chart : std::initializer_list<CIntradayChart*>{&m_fenshi, &m_tick}) {
        chart->m_pHost = this;
        chart->m_nSlot = m_nSection;
        chart->m_hNotify = m_hWnd;
    }
    m_column.m_pPriceWnd = &m_priceWnd;
    m_column.m_pMarketWnd = &m_marketWnd;
    m_column.m_pBottomWnd = &m_columnTicks;
    for (int i = 0; i < kPaneCount; ++i) {
        m_klineLayers[i].SetChart(&m_kline, i);
        m_klineLayers[i].m_pToolTip = &m_toolTip;
        m_fenshiLayers[i].SetChart(&m_fenshi, i);
        m_fenshiLayers[i].m_pToolTip = &m_toolTip;
        m_tickLayers[i].SetChart(&m_tick, i);
        m_tickLayers[i].m_pToolTip = &m_toolTip;
    }

    // Starts with an empty rectangle; LayoutWidgets sizes it once OnSize comes. Every widget and
    // the tooltip hang on this screen, so a failure here fails the whole creation.
    if (!m_screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                         this, 0))
        return -1;
    m_screen.AddLayer(0);
    m_screen.AddLayer(1);
    m_screen.AddLayer(2);
    // A palette that cannot be created does not stop the view; later uses test its window handle
    // for that reason.
    if (m_palette.Create(CDlgDrawTool::IDD, this))
        m_palette.ShowWindow(SW_HIDE);

    const RECT empty{0, 0, 0, 0};
    m_screen.AddWnd(&m_title, nullptr, m_nTitleFlag, empty);
    m_screen.AddWnd(&m_titleBorder, nullptr, m_nTitleFlag, empty);
    // The charts, the strip and the full tick list go in hidden. SwitchChart later shows the
    // chosen one and, for kinds 0 to 2, the strip with it.
    m_screen.AddWnd(&m_kline, nullptr, FALSE, empty);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // The saved number of sub-panes is set before the indicators are loaded, so that the panes
    // they go into exist. Without a saved number the chart keeps the one it has. The two charts
    // below follow the same order, with 1 and 2 as their kind in the habits.
    if (habit->HasViewCount(0, m_nSection))
        m_kline.SetSubPaneCount(habit->LoadKLineViewCount(m_nSection));
    m_kline.LoadSubIndicatorHabit();
    m_screen.AddWnd(&m_fenshi, nullptr, FALSE, empty);
    if (habit->HasViewCount(1, m_nSection))
        m_fenshi.SetSubPaneCount(habit->LoadFenshiViewCount(m_nSection));
    m_fenshi.RestoreSubPaneIndicators();
    m_screen.AddWnd(&m_tick, nullptr, FALSE, empty);
    if (habit->HasViewCount(2, m_nSection))
        m_tick.SetSubPaneCount(habit->LoadTickViewCount(m_nSection));
    m_tick.RestoreSubPaneIndicators();
    m_screen.AddWnd(&m_stripBorder, nullptr, FALSE, empty);
    m_screen.AddWnd(&m_tabStrip, nullptr, FALSE, empty);
    m_screen.AddWnd(&m_fullTicks, nullptr, FALSE, empty);
    m_nColumnWidth = 0;
    // Only a view with m_bHasColumn puts the column widgets on the screen, so code that touches
    // them elsewhere tests the same flag.
    if (m_bHasColumn) {
        m_nColumnWidth = kColumnWidth;
        m_screen.AddWnd(&m_columnBorder, nullptr, m_nColumnFlag, empty);
        m_screen.AddWnd(&m_column, nullptr, m_nColumnFlag, empty);
        // If the client is not running yet, the column stays inactive until Refresh activates it.
        if (CState::GetInstance()->IsRunning())
            ActivateColumn();
    }
    // Comes after the habits were loaded, so that a layout from a page record wins over them.
    ApplyPendingLayouts();

    if (m_toolTip.Create(&m_screen, TTS_ALWAYSTIP)) {
        // One tool with id 1 stands for the whole screen; OnEnterEscKey names the same id when it
        // clears the text.
        m_toolTip.AddTool(&m_screen, u"", nullptr, 1);
        m_toolTip.Activate(FALSE); // until a layer or a trade line has a text for it
        m_toolTip.SetMaxTipWidth(200);
    }
    CopyTimeZoneToEngine();

    CData* data = CData::GetInstance();
    // Registered after all widgets are wired and placed on the screen, so that a notification
    // finds them ready in OnDataNotify.
    for (CDataBase* store :
         std::initializer_list<CDataBase*>{&data->m_market, &data->m_kline, &data->m_uptrend, &data->m_detail,
                                           &data->m_buysell, CState::GetInstance(), CLangPublic::GetInstance(),
                                           CConfig::GetInstance(), CUserUsageHabit::GetInstance(), data})
        store->AddWnd(m_hWnd);
    InstallHotKeyTargets();
    // Posted, not called: a page record restored right after creation can still set
    // m_bPageSaidChart, which makes OnRestoreHabits leave the chart alone.
    PostMessage(WM_KLV_RESTORE_HABITS, 0, 0);
    return 0;
}

// The targets are shared by the whole program and each new view installs the same functions again.
// They capture no view but look up the active window when the key is pressed, so none of them
// outlives the view it acts on. With no chart host active the kind reads as -1 and a switch does
// nothing.
void CKLineView::InstallHotKeyTargets() {
    // The hot keys act on the active business window when it is a chart host.
    HotKeyTargets& targets = GetHotKeyTargets();
    targets.getKLineChartType = [] {
        auto* view = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd());
        return view ? view->GetChartKind() : -1;
    };
    targets.switchKLineChart = [](int nKind) {
        if (auto* view = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd()))
            view->SwitchChart(nKind);
    };
}

// The formula engine's time zone is one global for all charts. It is copied at creation and again
// on KLV_CODE_TIME_BASIS, before the charts update.
void CKLineView::CopyTimeZoneToEngine() {
    g_nFormulaTimeZone = GetDisplayTimeZone();
}

LRESULT CKLineView::OnRestoreHabits() {
    if (m_bPageSaidChart) {
        WriteLog(5, u"CKLineView: slot %d keeps the period and overlays of its page over the habits", m_nSection);
        return 0;
    }
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const int minuteType = habit->GetChartSlotInt(m_nSection, u"MinuteType", -1);
    // The default -1 and any number outside 1 to 14 leave the period as it is.
    if (minuteType >= 1 && minuteType <= 14)
        m_title.SelectPeriodCommand(minuteType);
    const int overlay = habit->GetChartSlotInt(m_nSection, u"OverlayID", 0);
    // An overlay already on the chart is kept; the saved one fills only an empty list.
    if (overlay > 0 && m_kline.m_overlays.empty())
        m_kline.SetOverlayProduct(overlay);
    return 0;
}

void CKLineView::OnDestroy() {
    // Drawing edits are ended first, while the window and its screen still exist.
    for (int kind = 0; kind <= 2; ++kind)
        CancelPointerEdits(kind);
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.DestroyWindow();
    // The link state and the handle are read before the base class handles the destruction,
    // because they decide what happens after it.
    const BOOL linked = m_nStateWord != 0;
    HWND self = m_hWnd;
    IBusinessWnd::OnDestroy();
    // The hot keys act on the active business window, so a view being destroyed must not stay
    // registered as that window.
    if (IBusinessWnd::GetActiveBusinessWnd() == this)
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
    if (linked)
        if (IMainView* view = GetMainView())
            if (self)
                view->GetTree().SetLinked(this, FALSE);
}

// ---- layout and look -----------------------------------------------------------------------------------------

void CKLineView::OnSize(UINT nType, int cx, int cy) {
    IBusinessWnd::OnSize(nType, cx, cy);
    LayoutWidgets();
}

// Maps a kind to its widget. Kind 3 does not exist and -1 means none, so both give null and
// callers test for it.
CVirtualWnd* CKLineView::ChartOfKind(int nKind) {
    switch (nKind) {
    case 0:
        return &m_kline;
    case 1:
        return &m_fenshi;
    case 2:
        return &m_tick;
    case 4:
        return &m_fullTicks;
    default:
        return nullptr;
    }
}

void CKLineView::SetChartActive(int nKind, bool bActive) {
    switch (nKind) {
    case 0:
        m_kline.SetActive(bActive ? TRUE : FALSE);
        break;
    case 1:
        m_fenshi.SetActive(bActive);
        break;
    case 2:
        m_tick.SetActive(bActive);
        break;
    case 4:
        m_fullTicks.SetActive(bActive);
        break;
    default:
        break;
    }
}

void CKLineView::ShowStrip(BOOL bShow) {
    m_screen.ShowWnd(&m_stripBorder, bShow);
    m_screen.ShowWnd(&m_tabStrip, bShow);
}

// Places every widget from the client size, the title and strip flags and the column. It does
// nothing before the screen is built, and it can be called again whenever one of these inputs
// changes.
void CKLineView::LayoutWidgets() {
    if (!IsBuilt())
        return;
    CRect client;
    GetClientRect(&client);
    const int H = client.Height() - 2;
    // A one-pixel frame stays free around the screen: a client of 802 by 602 gives a screen of 800
    // by 600 at (1, 1). The clamp to 0 keeps a tiny window from asking for a negative size.
    m_screen.MoveWindow(1, 1, std::max(client.Width() - 2, 0), std::max(H, 0), TRUE);
    // The column, when shown, takes the right of the screen; everything else lays out in what is left.
    const int W = client.Width() - 2 - (ColumnShown() ? m_nColumnWidth + 1 : 0);
    // With m_nColumnWidth at 200, for example, a client 802 wide gives W = 802 - 2 - 201 = 599:
    // the separator takes 599 to 600 and the column 600 to 800.
    if (ColumnShown()) {
        m_screen.MoveWnd(&m_columnBorder, RECT{W, 0, W + 1, H});
        m_screen.MoveWnd(&m_column, RECT{W + 1, 0, W + 1 + m_nColumnWidth, H});
    }

    m_title.m_bShow = ConfigInt(kSettingTitle) != 0;
    const int t = m_nTitleFlag ? 1 : 0;
    const int s = m_nStripFlag ? 1 : 0;
    // Only kinds 0 to 2 carry the strip. The full tick list of kind 4 runs down to the bottom edge
    // instead, and at -1 there is nothing to show yet.
    if (m_nChartKind >= 0 && m_nChartKind <= 2) {
        ShowStrip(s);
        if (CVirtualWnd* chart = ChartOfKind(m_nChartKind))
            m_screen.ShowWnd(chart, TRUE);
    }
    const bool shifted = ConfigInt(kSettingInfoColumn) && ConfigInt(kSettingColumnLeft) && W > 0;
    RECT chart{};
    if (!shifted) {
        m_screen.MoveWnd(&m_title, RECT{0, 0, W, 24});
        m_screen.MoveWnd(&m_titleBorder, RECT{0, 24, W, 25});
        chart = RECT{0, 25 * t, W, 25 * t + H - 24 * t - 22 * s};
        m_screen.MoveWnd(&m_tabStrip, RECT{0, H - 22, W, H});
    } else {
        const int dx = m_nChartKind == 4 ? 0 : 1;
        m_screen.MoveWnd(&m_title, RECT{dx, 0, W + dx, 24});
        m_screen.MoveWnd(&m_titleBorder, RECT{dx, 24, W + dx, 25});
        // With H = 600 and both title and strip on, the chart runs from 25 to 577 and the strip
        // from 578 to 600. Without the title the chart starts at 0, without the strip it ends at
        // 600.
        chart = RECT{1, 25 * t, W + 1, H - 23 * s};
        m_screen.MoveWnd(&m_tabStrip, RECT{1, H - 22, W + 1, H});
    }
    // All three charts get the same rectangle, also the hidden ones, so a switch between the
    // K-line and the tick chart needs no new layout.
    for (CVirtualWnd* wnd : std::initializer_list<CVirtualWnd*>{&m_kline, &m_fenshi, &m_tick})
        m_screen.MoveWnd(wnd, chart);
    m_screen.MoveWnd(&m_fullTicks, RECT{0, 25 * t, W, H});
}

int CKLineView::GetPaneCount() {
    switch (m_nChartKind) {
    case 0:
        return m_kline.GetPaneCount();
    case 1:
        return m_fenshi.GetPaneCount();
    case 2:
        return m_tick.GetPaneCount();
    default:
        return 0;
    }
}

// Also runs on KLV_CODE_CONFIG, as a change of theme may come with any change of the
// configuration. Hidden charts and their layers are told too, so that they look right when they
// are next shown.
void CKLineView::ApplySkin() {
    if (IsBuilt()) {
        m_title.ApplySkin();
        m_titleBorder.m_clrLine = CConfig::GetInstance()->IsWhiteTheme() ? kSeparatorLight : kSeparatorDark;
        m_screen.InvalidateWnd(0, &m_titleBorder, nullptr);
        m_kline.ApplySplitterTheme();
        m_tick.ApplySkin();
        m_fenshi.ApplySkin();
        m_tradeLines.ApplySkin();
        if (m_bHasColumn)
            m_priceWnd.ReloadButtonBitmaps();
        for (CKlineDrawLayer& layer : m_klineLayers)
            layer.OnThemeChanged();
        for (CFenShiDrawLayer& layer : m_fenshiLayers)
            layer.OnThemeChanged();
        for (CTickDrawLayer& layer : m_tickLayers)
            layer.OnThemeChanged();
        if (m_palette.GetSafeHwnd())
            m_palette.LoadImages();
    }
    IBusinessWnd::ApplySkin();
}

void CKLineView::OnTradeEvent(const void* pRecord, int nKind, int nFlag) {
    m_tradeLines.OnTradeRecord(pRecord, nKind, nFlag, static_cast<std::uint32_t>(m_kline.m_nId));
}

void CKLineView::RebuildTradeLines() {
    m_tradeLines.Rebuild(static_cast<std::uint32_t>(m_kline.m_nId));
    if (IsBuilt())
        m_screen.InvalidateWnd(1, &m_kline, nullptr);
}

// The view keeps the switch in its own member, from which OnCreate sets the K-line chart, and sets
// all three charts, so the line stays the same when the kind changes. Only the chart on screen is
// repainted.
void CKLineView::ShowBidLine(BOOL bShow) {
    m_bBidLine = bShow;
    m_kline.m_bShowBidLine = bShow;
    m_fenshi.m_bShowBidLine = bShow ? 1 : 0;
    m_tick.m_bShowBidLine = bShow != 0;
    InvalidateActiveChart();
}

void CKLineView::ShowAskLine(BOOL bShow) {
    m_bAskLine = bShow;
    m_kline.m_bShowAskLine = bShow;
    m_fenshi.m_bShowAskLine = bShow ? 1 : 0;
    m_tick.m_bShowAskLine = bShow != 0;
    InvalidateActiveChart();
}

// Works on the shown chart alone, and only for kinds 0 and 2. The new number of blank bars needs a
// new pane layout before the repaint, hence the order of the calls.
void CKLineView::SetRightBlank(BOOL bOn) {
    const int n = bOn ? kRightBlankBars : 0;
    if (m_nChartKind == 0) {
        m_kline.SetRightBlankBars(n);
        m_kline.LayoutPanes();
        m_kline.Redraw();
    } else if (m_nChartKind == 2) {
        m_tick.SetRightBlankBars(n);
        m_tick.RecalcPaneLayout();
        if (IsBuilt())
            m_screen.InvalidateWnd(0, &m_tick, nullptr);
    }
}

void CKLineView::InvalidateActiveChart() {
    if (!IsBuilt())
        return;
    if (m_nChartKind == 0)
        m_screen.InvalidateWnd(2, &m_kline, nullptr);
    else if (CVirtualWnd* chart = ChartOfKind(m_nChartKind))
        m_screen.InvalidateWnd(0, chart, nullptr);
}

void CKLineView::ShowDealAverageLine() {
    ApplyTradeLineSwitch(m_tradeLines.m_bShowAverageLines, GetChartLineFlags().bDealAverageLine);
}

void CKLineView::ShowConsignLine() {
    ApplyTradeLineSwitch(m_tradeLines.m_bShowOrderLines, GetChartLineFlags().bConsignLine);
}

void CKLineView::OnTradeButton() {
    TradeModule::RunStringCommand(std::string());
}

// The flag is a reference to a member of m_tradeLines, so it must be written before Rebuild, which
// works on that object. While pane 0 is missing or hidden the flag keeps its value; the chart is
// redrawn either way.
void CKLineView::ApplyTradeLineSwitch(int& overlayFlag, BOOL bOn) {
    if (!m_kline.m_panes.empty() && m_kline.m_panes[0]->bVisible) {
        overlayFlag = bOn ? 1 : 0;
        m_tradeLines.Rebuild(static_cast<std::uint32_t>(m_kline.m_nId));
    }
    if (IsBuilt())
        m_kline.Redraw();
}

// ---- focus, keys and messages --------------------------------------------------------------------------------

void CKLineView::OnSetFocus(CWnd* pOldWnd) {
    IBusinessWnd::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
    // The screen takes the real focus, so key-downs go to it and come back through
    // CKLineScreen::WindowProc to OnKeyDown below.
    if (IsBuilt())
        m_screen.SetFocus();
}

void CKLineView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (IsBuilt())
        if (CVirtualWnd* focus = m_screen.GetFocusWnd())
            focus->OnKeyDown(nChar);
    // Calls CWnd directly and so passes over IBusinessWnd: the focused widget has already had the
    // key.
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Folds the quote list or the tick view to a width of one pixel, or opens it again, and saves the
// result in the user's habits.
void CKLineView::TogglePane(bool bQuoteList) {
    IMainView* view = GetMainView();
    if (!view)
        return;
    CBusinessWndTree& tree = view->GetTree();
    // While one window is maximized the side panes are out of sight, so the command first asks for
    // the normal layout and folds nothing.
    if (tree.m_pMaximizedWnd) {
        view->GetViewWnd()->PostMessage(WM_LAYOUT_REQUEST, LAYOUT_RESTORE,
                                        reinterpret_cast<LPARAM>(tree.m_pMaximizedWnd));
        return;
    }
    IBusinessWnd* pane = bQuoteList ? tree.m_pReportView : tree.m_pTickView;
    if (!pane) {
        // A page built from its record names no columns: its first quote list or tick view is the one.
        constexpr int kQuoteListType = 1;
        std::vector<IBusinessWnd*> found;
        CBusinessWndTree::CollectWndsOfType(tree.m_pRoot, bQuoteList ? kQuoteListType : CFenbiView::kType, found);
        if (found.empty())
            return;
        pane = found.front();
    }
    // The width is parked while the pane is folded: 240 goes to m_nSavedWidth and m_nFixedWidth
    // becomes 1; the next call puts 240 back. Both members and the flag have to change together,
    // or the saved width would be overwritten with 1.
    if (pane->m_bCollapsed) {
        pane->m_nFixedWidth = pane->m_nSavedWidth;
        pane->m_bCollapsed = 0;
    } else {
        pane->m_nSavedWidth = pane->m_nFixedWidth;
        pane->m_nFixedWidth = 1;
        pane->m_bCollapsed = 1;
    }
    tree.RecalcLayout(pane->m_pParent ? pane->m_pParent : nullptr);
    tree.RecalcLayout(nullptr);
    // The habits store whether the pane is shown, the opposite of m_bCollapsed.
    const int shown = pane->m_bCollapsed ? 0 : 1;
    if (bQuoteList) {
        CUserUsageHabit::GetInstance()->SetMainGridShow(0, shown);
    } else {
        CUserUsageHabit::GetInstance()->SetSettingInt(u"MainGrid", u"FenbiViewShow", shown);
        CUserUsageHabit::GetInstance()->SetSettingInt(u"MainGrid", kTickViewFoldSetting, 1); // a pixel's fold
    }
}

BOOL CKLineView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        // Esc belongs to the focused chart (cross-hair off, back to the previous kind); the business window's
        // own Esc handling never sees it. A drawing picked up, an end grabbed or a band being drawn takes it first:
        // the edit ends where it began and the chart stays.
        if (CancelPointerEdits(m_nChartKind))
            return TRUE;
        // Only an Esc aimed at the screen reaches the focused widget; one for another child window
        // ends here as well.
        if (IsBuilt() && pMsg->hwnd == m_screen.GetSafeHwnd())
            if (CVirtualWnd* focus = m_screen.GetFocusWnd())
                focus->OnKeyDown(VK_ESCAPE);
        return TRUE;
    }
    if (IsBuilt() && pMsg->hwnd == m_screen.GetSafeHwnd()) {
        // The tooltip sees the mouse only through this relay, so it comes before the switch, whose
        // cases return.
        if (m_toolTip.GetSafeHwnd())
            m_toolTip.RelayEvent(pMsg);
        // PreTranslateMessage sees queued messages only, so the WM_TITLE_ messages must be posted
        // to the screen; one that is sent would go past this switch. Each case returns TRUE, which
        // keeps the message from being dispatched as well.
        switch (pMsg->message) {
        case WM_TITLE_DRAW_TOOL:
            m_title.OnButtonClick(26);
            return TRUE;
        case WM_TITLE_REFRESH:
            Refresh();
            return TRUE;
        case WM_TITLE_OVERFLOW:
            m_title.OnButtonClick(CTitleWnd::kIdOverflow);
            return TRUE;
        case WM_TITLE_LINK:
            SendMessage(WM_COMMAND, 33349, 0);
            return TRUE;
        case WM_TITLE_INDICATORS:
            m_title.ShowIndicatorMenu();
            return TRUE;
        case WM_TITLE_PRODUCT:
            m_title.ShowProductMenu(false);
            return TRUE;
        case WM_TITLE_STYLE:
            m_title.ShowStyleMenu(false);
            return TRUE;
        case WM_TITLE_PERIOD:
            m_title.ShowPeriodMenu(false);
            return TRUE;
        case WM_TITLE_PRICE_LINES:
            m_title.ShowPriceLineMenu();
            return TRUE;
        case WM_TITLE_USER_MESSAGE:
            m_title.OnUserMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
            return TRUE;
        case WM_TITLE_LEFT_PANEL:
            TogglePane(true);
            return TRUE;
        case WM_TITLE_RIGHT_PANEL:
            TogglePane(false);
            return TRUE;
        default:
            break;
        }
    }
    return IBusinessWnd::PreTranslateMessage(pMsg);
}

LRESULT CKLineView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DATA_NOTIFY:
        return OnDataNotify(wParam, lParam);
    case WM_KLV_RESTORE_HABITS:
        return OnRestoreHabits();
    case WM_KLV_SHOW_TEXT:
        // The text is the message's owned payload: shown here, freed by the platform.
        if (lParam != 0)
            ShowMessageBox(*reinterpret_cast<const CString*>(lParam), 0, CString());
        return 0;
    case WM_KLV_INSERT_TEXT:
        // wParam is unsigned, so an index of -1 becomes a huge number and this single test turns
        // it away too.
        if (wParam < static_cast<WPARAM>(kPaneCount))
            if (CDrawLayer* layer = DrawLayerOf(static_cast<int>(wParam)))
                layer->InsertText();
        return 0;
    case WM_KLV_PANE_MENU:
        OnPaneCountMenu(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_KLV_DRAW_COLOR:
        // Set in the layers of all three charts, so the chosen colour still holds after a change
        // of pane or chart kind.
        for (int p = 0; p < kPaneCount; ++p) {
            m_klineLayers[p].m_crNew = static_cast<COLORREF>(lParam);
            m_fenshiLayers[p].m_crNew = static_cast<COLORREF>(lParam);
            m_tickLayers[p].m_crNew = static_cast<COLORREF>(lParam);
        }
        return 0;
    case WM_KLV_CLEAR_PALETTE:
        CDlgDrawTool::ClearEverySelection();
        return 0;
    case WM_SHOWWINDOW:
        // wParam is 0 when the window is being hidden. The palette is a window of its own and is
        // hidden along with the view, and its button has to follow.
        if (!wParam && m_palette.GetSafeHwnd() && m_palette.IsWindowVisible()) {
            m_palette.ShowWindow(SW_HIDE);
            SyncPaletteButton();
        }
        return IBusinessWnd::WindowProc(message, wParam, lParam);
    default:
        return IBusinessWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- products and chart kinds ----------------------------------------------------------------------------------

void CKLineView::SetSymbol(int nCodeId, const BYTE cMarket[3], int nChartKind) {
    // Swaps the held code for the new one in a single call and does nothing when it stays the
    // same, so the view holds one subscription at a time. m_nSubscribed is what the destructor
    // gives back.
    if (nCodeId != m_nSubscribed) {
        CDataInterface::GetInstance()->ReplaceSubscription(m_nSubscribed, nCodeId, false);
        m_nSubscribed = nCodeId;
    }
    m_nCodeId = nCodeId;
    std::copy(cMarket, cMarket + 3, m_cMarket);
    // Before the widgets exist only the members above are set, so the code and its market are
    // remembered all the same.
    if (IsBuilt()) {
        m_kline.SetProduct(nCodeId);
        m_fenshi.SetSymbol(nCodeId);
        m_tick.SetSymbol(nCodeId);
        m_fullTicks.SetSymbol(nCodeId);
        if (m_bHasColumn)
            SetColumnSymbol(nCodeId);
        m_tabStrip.RefreshTabs();
        m_title.UpdateButtons();
    }
    // -1 keeps the chart on screen; only a view that has none yet opens the K-line chart.
    if (nChartKind != -1)
        SwitchChart(nChartKind);
    else if (m_nChartKind == -1)
        SwitchChart(0);
    if (IsBuilt())
        m_title.UpdateProduct(nCodeId);
}

// Counts the choice before showing the product. ShowProduct and FollowSymbol change the product
// without counting.
void CKLineView::SelectProduct(int nCodeId, const BYTE cMarket[3]) {
    ++m_nProductChoices;
    ShowProduct(nCodeId, cMarket);
}

void CKLineView::ShowProduct(int nCodeId, const BYTE cMarket[3]) {
    m_nCodeId = nCodeId;
    // A null key, or one whose three bytes are all 0, leaves the market held so far in place.
    if (cMarket && (cMarket[0] || cMarket[1] || cMarket[2]))
        std::copy(cMarket, cMarket + 3, m_cMarket);
    // SetSymbol copies its argument into m_cMarket; the local copy keeps that from being a copy of
    // the member onto itself.
    const BYTE key[3] = {m_cMarket[0], m_cMarket[1], m_cMarket[2]};
    SetSymbol(nCodeId, key, -1);
    if (IsBuilt())
        m_title.UpdateProduct(nCodeId);
}

void CKLineView::FollowSymbol(int nCodeId, const BYTE* pType) {
    BYTE key[3] = {m_cMarket[0], m_cMarket[1], m_cMarket[2]};
    if (pType)
        std::copy(pType, pType + 3, key);
    ShowProduct(nCodeId, key);
}

// Opens a view on its first product. Unlike SetSymbol it prefers what the view closed last was
// showing: after a view on product 7 was closed, a call with 12 opens 7, and with nothing to take
// over it opens 12.
void CKLineView::ShowInitialProduct(int nCodeId, const BYTE cMarket[3], int nChartKind) {
    const int product = s_nLastClosedProduct != 0 ? s_nLastClosedProduct : nCodeId;
    // The view takes the subscription of what it shows, as SetSymbol does, so that it gets its own quotes and
    // its destructor releases the code it holds.
    if (product != m_nSubscribed) {
        CDataInterface::GetInstance()->ReplaceSubscription(m_nSubscribed, product, false);
        m_nSubscribed = product;
    }
    m_nCodeId = product;
    if (cMarket)
        std::copy(cMarket, cMarket + 3, m_cMarket);
    if (IsBuilt()) {
        m_kline.SetProduct(product);
        m_fenshi.SetSymbol(product);
        m_tick.SetSymbol(product);
        m_fullTicks.SetSymbol(product);
        m_tabStrip.RefreshTabs();
        // The period is set after the product, and 0 leaves the chart's own period.
        if (s_nLastClosedPeriod != 0)
            m_kline.SetPeriod(s_nLastClosedPeriod, TRUE);
    }
    if (nChartKind != -1)
        SwitchChart(nChartKind);
    else if (m_nChartKind == -1)
        SwitchChart(0);
    if (IsBuilt()) {
        m_title.UpdateProduct(product);
        m_title.UpdateButtons();
    }
}

// Hides the old chart, shows the new one and remembers the old kind for Esc. Asking for the kind
// already shown returns at once, so the way back is not lost.
void CKLineView::SwitchChart(int nKind) {
    if (nKind == m_nChartKind)
        return;
    const int old = m_nChartKind;
    // A chart leaving the screen keeps no hold on the pointer.
    CancelPointerEdits(old);
    if (IsBuilt()) {
        if (CVirtualWnd* chart = ChartOfKind(old)) {
            // The old chart is made inactive and hidden before the new one is shown, so two charts
            // are not active at once.
            SetChartActive(old, false);
            m_screen.ShowWnd(chart, FALSE);
            ShowStrip(FALSE);
        }
    }
    m_nPrevChartKind = old;
    m_nChartKind = nKind;
    const bool running = CState::GetInstance()->IsRunning();
    if (IsBuilt()) {
        // Kind 4 shows the full tick list over the chart area (laid out for it under the title row). Leaving the
        // area empty, as a view without the right column would, answers the user's own command (the hot key, the
        // chart menu) with a blank pane; the list is what the command names, so it is shown.
        if (CVirtualWnd* chart = ChartOfKind(nKind)) {
            m_screen.ShowWnd(chart, TRUE);
            m_screen.SetFocusWnd(chart); // hiding the old chart gave up its focus
            // A view made before the client runs shows its chart inactive; Refresh activates the
            // shown kind later.
            if (running)
                SetChartActive(nKind, true);
            if (nKind != 4)
                ShowStrip(m_nStripFlag ? TRUE : FALSE);
        }
    }
    // Kind 4 has no strip and its own rectangle, so entering and leaving it both need a new
    // layout; going to kind 1 lays out as well.
    if (m_nPrevChartKind == 4 || nKind == 4 || nKind == 1)
        LayoutWidgets();
    // The full tick list is no place to go back to: after 0, 4, 2 the previous kind would be 4 and
    // becomes -1, so the next Esc goes to the parent.
    if (m_nPrevChartKind == 4)
        m_nPrevChartKind = -1;
    if (IsBuilt()) {
        m_title.UpdateButtons();
        m_tabStrip.RefreshTabs();
        m_title.UpdatePeriodLabel();
        // The hot keys ask for the active business window, so from here on they act on this view.
        IBusinessWnd::SetActiveBusinessWnd(this);
    }
}

// Ends the pointer edit in each layer of the given kind and tells whether there was one. The loop
// does not stop at the first hit, so no pane keeps an edit. Kinds 4 and -1 have no layers and give
// false.
bool CKLineView::CancelPointerEdits(int nKind) {
    bool cancelled = false;
    for (int p = 0; p < kPaneCount; ++p) {
        CDrawLayer* layer = nKind == 0   ? static_cast<CDrawLayer*>(&m_klineLayers[p])
                            : nKind == 1 ? static_cast<CDrawLayer*>(&m_fenshiLayers[p])
                            : nKind == 2 ? static_cast<CDrawLayer*>(&m_tickLayers[p])
                                         : nullptr;
        if (layer && layer->CancelPointerEdit())
            cancelled = true;
    }
    return cancelled;
}

// Enter goes round the charts 0, 1, 2 and back to 0. Esc goes back one step, and with no step left
// it asks the parent to go back.
void CKLineView::OnEnterEscKey(int bEnter) {
    if (bEnter) {
        switch (m_nChartKind) {
        case 0:
            // The time-share chart opens on the day under the K-line chart's cursor (0: the current day), one
            // day only.
            m_fenshi.m_nDayTime = m_kline.GetCursorDayTime();
            m_fenshi.m_nDays = 1;
            // The day and the number of days are set before the request, and the request comes
            // before the switch, so the chart is already on the chosen day when it appears.
            if (m_fenshi.RequestData(true, false))
                m_fenshi.UpdateBarInfo();
            if (IsBuilt())
                m_screen.InvalidateWnd(0, &m_fenshi, nullptr);
            SwitchChart(1);
            break;
        case 1:
            SwitchChart(2);
            break;
        case 2:
            SwitchChart(0);
            break;
        default:
            break;
        }
        // The tooltip's text belonged to the chart just left, so it is emptied.
        SetChartTip(&m_toolTip, &m_screen, 1, CString(), RECT{});
        return;
    }
    if (m_nPrevChartKind == -1) {
        // Posted, so that the key is fully handled before the parent changes the layout around
        // this view.
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_LAYOUT_REQUEST, LAYOUT_BACK, reinterpret_cast<LPARAM>(this));
        return;
    }
    // SwitchChart stores the kind it leaves, so the reset must come after it. From 0, Enter gives
    // kind 1 with 0 behind it; Esc returns to 0 and would leave 1 behind, but the reset makes the
    // next Esc go to the parent instead of swinging between the two.
    SwitchChart(m_nPrevChartKind);
    m_nPrevChartKind = -1;
}

// Steps to the next or previous product of the current list, skipping codes for which the trade
// data has no product, and shows it here or in all linked views.
void CKLineView::NextSymbol(int bNext) {
    const int start = m_nCodeId;
    CData* data = CData::GetInstance();
    // Packs the three market bytes with the first one lowest: 1, 3, 1 gives 1 + 768 + 65536 =
    // 66305.
    const int key = m_cMarket[0] | (m_cMarket[1] << 8) | (m_cMarket[2] << 16);
    int product = m_nCodeId;
    int first = 0;
    for (;;) {
        const int before = product;
        int candidate = 0;
        // A list mode other than 0 walks the watch list named by m_strListName; 0 walks the
        // tradable codes of the view's own market.
        if (m_nListMode != 0)
            candidate = bNext ? data->m_zixuan.GetNextCode(m_strListName, product)
                              : data->m_zixuan.GetPrevCode(m_strListName, product);
        else
            candidate = bNext ? data->m_fenlei.GetNextTradableCode(product, key)
                              : data->m_fenlei.GetPrevTradableCode(product, key);
        product = candidate;
        // A step that stands still, or one that comes round to the start, ends the search with
        // that code.
        if (candidate == before || candidate == start)
            break;
        // A list that never comes back to the start (a watch list without the product) ends after one cycle.
        if (first == 0)
            first = candidate;
        else if (candidate == first)
            break;
        if (CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(candidate))))
            break;
    }
    // A code of 0 means the list gave nothing, so the configured first product is taken.
    if (product == 0)
        product = CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"firstqueryid", kDefaultFirstQueryId);
    const BYTE market[3] = {m_cMarket[0], m_cMarket[1], m_cMarket[2]};
    IMainView* view = GetMainView();
    // m_nStateWord is 0 for a view that is not linked; it then changes alone.
    if (m_nStateWord == 0 || !view) {
        SetSymbol(product, market, -1);
        return;
    }
    // The views are copied out first, so the loop does not walk the tree's own collection while
    // SetSymbol and ShowSymbol run.
    std::vector<CKLineView*> linked;
    for (const auto& entry : view->GetTree().GetLinkedViews())
        linked.push_back(entry.second);
    for (CKLineView* other : linked) {
        // The list goes along with the product, so the next step walks the same list from
        // whichever linked view it is made.
        other->m_nListMode = m_nListMode;
        other->m_strListName = m_strListName;
        other->SetSymbol(product, market, -1);
        if (TradeModule::GetInstance()->HasController())
            view->ShowSymbol(product, 0);
    }
}

BOOL CKLineView::Refresh() {
    // When the base class declines the refresh nothing is cleared or asked for.
    if (!IBusinessWnd::Refresh())
        return 0;
    if (m_bHasColumn && IsBuilt())
        ActivateColumn();
    if (m_nCodeId == 0) {
        // A view without a product gets the configured first one; the empty key makes ShowProduct
        // keep the market it has.
        const BYTE none[3] = {0, 0, 0};
        ShowProduct(CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"firstqueryid", kDefaultFirstQueryId),
                    none);
    }
    if (m_nChartKind == 0 && IsBuilt()) {
        const int period = m_kline.m_nPeriod;
        // Only the three periods with a count of their own have an N; for all others the bars are
        // cleared under 0.
        const int n =
            (period == PERIOD_NMINUTES || period == PERIOD_NHOURS || period == PERIOD_NDAYS) ? m_kline.GetCustomN() : 0;
        // The stored bars go before the chart is made active again, so that it asks for new ones
        // and does not go on with the old.
        CData::GetInstance()->m_kline.ClearData(m_nCodeId, period, n);
        m_kline.ResetAnchor();
        m_kline.SetActive(TRUE);
    } else if (m_nChartKind == 1) {
        CData::GetInstance()->m_uptrend.ClearData(m_nCodeId);
        if (IsBuilt())
            m_fenshi.SetActive(true);
    } else if (m_nChartKind == 2 && IsBuilt()) {
        m_tick.SetActive(true);
    }
    return 1;
}

// ---- data notifications ------------------------------------------------------------------------------------------

LRESULT CKLineView::OnDataNotify(WPARAM nCode, LPARAM lParam) {
    // Stores may notify before the widgets are built or when they are gone; such a message is
    // dropped.
    if (!IsBuilt())
        return 0;
    const int code = static_cast<int>(lParam);
    // The column hears the notification before the charts do, and the switch below does not serve
    // it again.
    if (m_bHasColumn)
        NotifyColumn(nCode, code);
    switch (nCode) {
    case KLV_CODE_QUOTE:
    case KLV_CODE_QUOTE2:
        m_fenshi.UpdateData(code, 0);
        m_kline.UpdateData(code, FALSE);
        m_tick.UpdateData(code, false);
        break;
    case KLV_CODE_BARS:
        m_kline.UpdateData(code, FALSE);
        break;
    case KLV_CODE_MINUTES:
        m_fenshi.UpdateData(code, 0);
        break;
    case KLV_CODE_TICKS:
        m_tick.UpdateData(code, false);
        m_fullTicks.OnTicksChanged(code, false);
        break;
    case DETAIL_CODE_NEW_PRICE:
        m_fullTicks.OnTicksChanged(code, false);
        break;
    case KLV_CODE_REFRESH_ONE:
        m_tick.UpdateData(code, false);
        m_fenshi.UpdateData(code, 0);
        m_kline.UpdateData(code, FALSE);
        break;
    case KLV_CODE_BLOCKS:
    case KLV_CODE_DICTIONARY:
        m_title.LoadBlockConfig();
        m_title.RebuildProductLists();
        break;
    case KLV_CODE_CONFIG:
        // The strip stays the chart's own (its page keeps it); the configuration's is what a new chart starts with.
        m_nColumnFlag = ConfigInt(kSettingInfoColumn);
        m_nTitleFlag = 1;
        LayoutWidgets();
        m_screen.InvalidateWnd(0, &m_title, nullptr);
        m_kline.OnConfigChanged();
        m_fenshi.RefreshLineColors();
        m_tick.RefreshLineColors();
        m_screen.InvalidateWnd(0, &m_tabStrip, nullptr);
        ApplySkin();
        break;
    case KLV_CODE_LANGUAGE:
        if (m_palette.GetSafeHwnd()) {
            m_palette.LoadTooltips();
            m_palette.Invalidate();
        }
        m_title.UpdateLang();
        m_kline.UpdateBarInfo();
        m_kline.Redraw();
        m_fenshi.UpdateBarInfo();
        m_screen.InvalidateWnd(0, &m_fenshi, nullptr);
        m_tick.UpdateBarInfo();
        m_screen.InvalidateWnd(0, &m_tick, nullptr);
        m_fullTicks.UpdateButtonTexts();
        m_screen.InvalidateWnd(0, &m_tabStrip, nullptr);
        break;
    case KLV_CODE_FORMULAS:
        m_kline.OnFormulasChanged();
        m_fenshi.OnFormulasChanged();
        m_tick.OnFormulasChanged();
        m_tabStrip.RefreshTabs();
        break;
    case KLV_CODE_RELOAD:
        // A reload is not about one product, so the view passes its own code and not the one in
        // lParam.
        m_kline.UpdateData(m_nCodeId, TRUE);
        // Only the shown time-share chart asks again: a hidden one stays inactive.
        if (m_nChartKind == 1)
            m_fenshi.SetActive(true);
        m_tick.UpdateData(m_nCodeId, true);
        m_fullTicks.OnTicksChanged(m_nCodeId, false);
        break;
    case KLV_CODE_DROP_PRODUCT:
        // A product that is dropped matters only to a view that shows it. The view first tries the
        // next one in its list; if it is still on the same code afterwards, it falls back to the
        // first product of the dictionary.
        if (code == m_nCodeId) {
            NextSymbol(1);
            if (m_nCodeId == code) {
                const int first = CData::GetInstance()->m_dict.GetFirstQueryCode();
                SymbolInfo info;
                BYTE key[3] = {0, 0, 0};
                if (CData::GetInstance()->m_dict.GetCodeInfo(first, info)) {
                    key[0] = info.cType0;
                    key[1] = info.cType1;
                    key[2] = info.cMarketKind;
                }
                // The state word and the tree's list of linked views have to agree: NextSymbol
                // tests the one and then walks the other.
                m_nStateWord = 1;
                if (IMainView* view = GetMainView())
                    view->GetTree().SetLinked(this, TRUE);
                ShowInitialProduct(first, key, -1);
            }
        }
        break;
    case KLV_CODE_PRODUCT_LISTS:
        m_title.RebuildProductLists();
        break;
    case KLV_CODE_TIME_BASIS:
        // The engine gets the new time zone first, because the updates that follow compute with
        // it.
        CopyTimeZoneToEngine();
        m_fenshi.UpdateData(m_nCodeId, 0);
        m_kline.UpdateData(m_nCodeId, FALSE);
        m_tick.UpdateData(m_nCodeId, false);
        m_kline.Redraw();
        m_screen.InvalidateWnd(0, &m_fenshi, nullptr);
        m_screen.InvalidateWnd(0, &m_tick, nullptr);
        break;
    case KLV_CODE_USER_SETTING:
        m_kline.OnUsageHabitChanged();
        break;
    default:
        break;
    }
    return 0;
}

void CKLineView::ActivateColumn() {
    m_priceWnd.Activate(1);
    m_marketWnd.Activate(1);
    m_columnTicks.SetActive(true);
}

void CKLineView::SetColumnSymbol(int nCodeId) {
    m_priceWnd.SetSymbol(nCodeId);
    m_marketWnd.SetSymbol(nCodeId);
    m_columnTicks.SetSymbol(nCodeId);
    // The ladder and the panel change height with the product.
    m_column.RecalcLayout();
}

// Called by OnDataNotify only for a built view that has the column. Codes not listed here do not
// concern it.
void CKLineView::NotifyColumn(WPARAM nCode, int nProduct) {
    switch (nCode) {
    case KLV_CODE_QUOTE:
    case KLV_CODE_QUOTE2:
    case KLV_CODE_REFRESH_ONE:
        m_priceWnd.OnQuoteChanged(nProduct, false);
        m_marketWnd.OnQuoteChanged(nProduct, false);
        m_columnTicks.OnTicksChanged(nProduct, false);
        break;
    case BUYSELL_CODE_CHANGED:
        m_priceWnd.OnQuoteChanged(nProduct, false);
        break;
    case KLV_CODE_TICKS:
    case DETAIL_CODE_NEW_PRICE:
        m_columnTicks.OnTicksChanged(nProduct, false);
        break;
    case KLV_CODE_RELOAD:
        // As in OnDataNotify, a reload works on the view's own product and asks for a full update.
        m_priceWnd.OnQuoteChanged(m_nCodeId, true);
        m_marketWnd.OnQuoteChanged(m_nCodeId, true);
        m_columnTicks.OnTicksChanged(m_nCodeId, true);
        break;
    case KLV_CODE_CONFIG:
        m_priceWnd.RedrawAll();
        m_marketWnd.BuildRows();
        m_screen.InvalidateWnd(0, &m_marketWnd, nullptr);
        break;
    case KLV_CODE_LANGUAGE:
        m_priceWnd.UpdateButtons();
        m_screen.InvalidateWnd(0, &m_priceWnd, nullptr);
        m_marketWnd.BuildRows();
        m_screen.InvalidateWnd(0, &m_marketWnd, nullptr);
        break;
    default:
        break;
    }
}

// ---- state record ------------------------------------------------------------------------------------------------

std::vector<BYTE> CKLineView::SaveChartLayout(int i) {
    // A view not built yet gives back the bytes it was handed, so saving a page that was never
    // shown loses nothing of its layouts.
    if (!IsBuilt())
        return m_pendingLayouts[i];
    std::vector<BYTE> layout;
    switch (i) {
    case 0:
        // The buffer is sized first and SaveLayout then fills it, so both must speak of the same
        // layout.
        layout.assign(static_cast<std::size_t>(m_kline.GetLayoutSize(TRUE)), 0);
        m_kline.SaveLayout(&layout);
        break;
    case 1:
        layout.assign(static_cast<std::size_t>(m_fenshi.GetLayoutSize(true)), 0);
        m_fenshi.SaveLayout(&layout);
        break;
    default:
        layout.assign(static_cast<std::size_t>(m_tick.GetLayoutSize(true)), 0);
        m_tick.SaveLayout(&layout);
        break;
    }
    return layout;
}

void CKLineView::RestoreChartLayout(int i, const BYTE* pData, int nLength) {
    if (!IsBuilt()) {
        // The bytes belong to the caller's record, so they are copied to last until
        // ApplyPendingLayouts.
        m_pendingLayouts[i].assign(pData, pData + nLength);
        return;
    }
    switch (i) {
    case 0:
        m_kline.RestoreLayout(pData, nLength);
        break;
    case 1:
        m_fenshi.RestoreLayout(pData, nLength);
        break;
    default:
        // The tick chart takes the layout, then makes it the program's last tick layout.
        m_tick.ApplyLayout(pData, nLength);
        m_tick.SaveLayout(nullptr);
        break;
    }
}

// Runs once the screen is built; earlier, RestoreChartLayout would only put the bytes back into
// the same slot.
void CKLineView::ApplyPendingLayouts() {
    for (int i = 0; i < kLayoutCount; ++i) {
        std::vector<BYTE> layout;
        // The swap empties the slot before the layout is applied, so it cannot be applied a second
        // time.
        layout.swap(m_pendingLayouts[i]);
        if (!layout.empty())
            RestoreChartLayout(i, layout.data(), static_cast<int>(layout.size()));
    }
}

int CKLineView::GetSaveSize() {
    // One byte more than the record SaveState returns: the fixed part, then for each layout a
    // count of 4 bytes and its data.
    int n = 1 + kFixedSize + 4 * kLayoutCount;
    if (IsBuilt())
        return n + m_kline.GetLayoutSize(TRUE) + m_fenshi.GetLayoutSize(true) + m_tick.GetLayoutSize(true);
    for (const auto& layout : m_pendingLayouts)
        n += static_cast<int>(layout.size());
    return n;
}

std::vector<BYTE> CKLineView::SaveState() {
    // The layouts are collected first, because the total size stands in the header that is written
    // before them.
    std::vector<BYTE> layouts[kLayoutCount];
    for (int i = 0; i < kLayoutCount; ++i)
        layouts[i] = SaveChartLayout(i);

    BusinessWndState state;
    state.nKind = GetType();
    state.nTotalSize = kFixedSize + 4 * kLayoutCount;
    for (const auto& layout : layouts)
        state.nTotalSize += static_cast<int>(layout.size());
    state.nMaximized = m_nMaximized;
    state.nStateWord = m_nStateWord;
    state.nCodeId = m_nCodeId;
    std::copy(m_cMarket, m_cMarket + 3, state.cMarket);
    state.nChartKind = m_nChartKind;
    state.nColumnFlag = m_nColumnFlag;
    state.nReserved44 = 0;
    state.nListMode = m_nListMode;
    state.SetListName(m_strListName);
    state.nStripFlag = m_nStripFlag;
    state.nTitleFlag = m_nTitleFlag;
    std::vector<BYTE> out(static_cast<std::size_t>(state.nTotalSize), 0);
    state.WriteProduct(out.data());
    std::size_t at = kFixedSize;
    // Layouts of 10, 0 and 30 bytes take 14, 4 and 34 bytes here. An empty one still writes its
    // count, so that the reader can tell the layouts apart by their order.
    for (const auto& layout : layouts) {
        PutStateInt(out.data() + at, static_cast<int>(layout.size()));
        std::copy(layout.begin(), layout.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 4));
        at += 4 + layout.size();
    }
    return out;
}

// Reads a page record in steps: the base part, the link, the view's own fields over defaults, the
// chart layouts and last the product. Each step stays inside the nSize bytes handed over, whatever
// the record says about itself.
void CKLineView::RestoreState(const BYTE* pRecord, int nSize) {
    if (!pRecord || nSize < BusinessWndState::kHeaderSize)
        return;
    IBusinessWnd::RestoreState(pRecord, nSize);
    // The base class has just read m_nStateWord, and the tree is brought into line with it.
    if (IMainView* view = GetMainView())
        view->GetTree().SetLinked(this, m_nStateWord != 0);

    BusinessWndState header;
    header.ReadHeader(pRecord, static_cast<std::size_t>(nSize));
    if (header.nKind == 0) {
        // An empty state: the first product of the dictionary.
        const int first = CData::GetInstance()->m_dict.GetFirstQueryCode();
        SymbolInfo info;
        BYTE key[3] = {0, 0, 0};
        if (CData::GetInstance()->m_dict.GetCodeInfo(first, info)) {
            key[0] = info.cType0;
            key[1] = info.cType1;
            key[2] = info.cMarketKind;
        }
        SetSymbol(first, key, 0);
        return;
    }
    // Defaults, then the record's header and at most 100 bytes of its view part over them.
    BusinessWndState local;
    local.nCodeId = 1;
    local.cMarket[0] = 1;
    local.cMarket[1] = 3;
    local.cMarket[2] = 1;
    local.nChartKind = 0;
    local.nColumnFlag = ConfigInt(kSettingInfoColumn);
    local.nListMode = 0;
    local.nStripFlag = ConfigInt(kSettingStrip);
    local.nTitleFlag = ConfigInt(kSettingTitle);
    BYTE merged[kFixedSize];
    local.WriteProduct(merged);
    // The record's own total is believed only as far as the bytes handed over reach; one no larger than the header
    // (a damaged total, down to the most negative one) holds nothing more.
    const int total = std::min(header.nTotalSize, nSize);
    // The check at the top has made sure that nSize covers the header.
    std::copy(pRecord, pRecord + BusinessWndState::kHeaderSize, merged);
    if (total <= BusinessWndState::kHeaderSize)
        return;
    // With 12 bytes after the header 12 are copied and the fields beyond keep their defaults; a
    // longer record stops at kFixedSize, where merged ends.
    const int count = std::min(total - BusinessWndState::kHeaderSize, kFixedSize - BusinessWndState::kHeaderSize);
    std::copy(pRecord + BusinessWndState::kHeaderSize, pRecord + BusinessWndState::kHeaderSize + count,
              merged + BusinessWndState::kHeaderSize);
    local.ReadProduct(merged, sizeof merged);
    // In this field and the four flags below, -1 means that the page has no say and the view keeps
    // its own value.
    if (local.nChartKind == -1)
        local.nChartKind = m_nChartKind;
    // -1 may pass, for a view that has no chart yet: SetSymbol then opens kind 0. A 3, for
    // example, is logged and becomes 0.
    if (local.nChartKind != 0 && local.nChartKind != 1 && local.nChartKind != 2 && local.nChartKind != 4 &&
        local.nChartKind != -1) {
        WriteLog(1, u"CKLineView: a page names chart kind %d; the K-line chart is shown", local.nChartKind);
        local.nChartKind = 0;
    }
    if (local.nColumnFlag == -1)
        local.nColumnFlag = m_nColumnFlag;
    if (local.nListMode == -1)
        local.nListMode = m_nListMode;
    if (local.nStripFlag == -1)
        local.nStripFlag = m_nStripFlag;
    if (local.nTitleFlag == -1)
        local.nTitleFlag = m_nTitleFlag;
    m_nColumnFlag = local.nColumnFlag;
    m_nStripFlag = local.nStripFlag;
    m_nTitleFlag = local.nTitleFlag;
    if (IsBuilt()) {
        ShowStrip(m_nStripFlag && local.nChartKind != 4);
        m_screen.ShowWnd(&m_titleBorder, m_nTitleFlag);
        m_screen.ShowWnd(&m_title, m_nTitleFlag);
        LayoutWidgets();
    }
    m_nListMode = local.nListMode;
    m_strListName = local.GetListName();

    // The chart layouts, each read only while its count lies inside what is left of the record.
    const int sectionStart = local.nPartSize;
    if (sectionStart >= BusinessWndState::kHeaderSize && sectionStart < total) {
        int at = sectionStart;
        for (int i = 0; i < kLayoutCount; ++i) {
            if (total - at < 4)
                break;
            const int length = GetStateInt(pRecord + at);
            // The count is compared with what is left, not added to at, so a huge value cannot
            // overflow. With total 200 and at 150, up to 46 bytes are accepted. A bad count ends
            // the loop, since the place of the next layout is then unknown.
            if (length < 0 || length > total - at - 4) {
                WriteLog(1, u"CKLineView: chart layout %d of a page claims %d bytes, %d left; ignored", i, length,
                         total - at - 4);
                break;
            }
            RestoreChartLayout(i, pRecord + at + 4, length);
            // Only a K-line layout sets this: the period and overlays that OnRestoreHabits would
            // load belong to that chart.
            if (i == 0 && length > 0)
                m_bPageSaidChart = true;
            at += 4 + length;
        }
    } else if (sectionStart != total) {
        WriteLog(1, u"CKLineView: a page's chart section starts at %d of %d bytes; no chart layout read", sectionStart,
                 total);
    }
    // Comes after the layouts, so that the charts take the product with their restored settings in
    // place.
    SetSymbol(local.nCodeId, local.cMarket, local.nChartKind);
    // The title's boxes name what the restored layout shows (its period and its style), not what they held before.
    if (IsBuilt())
        m_title.UpdatePeriodLabel();
}
