/*
 * Paints a row of image buttons in one child window and turns numeric commands into changes of the
 * chart hosts, the layout tree and the user's saved settings. WindowProc passes strip commands to
 * OnCommand101; the line commands there change the shared ChartLineFlags, push the change to the
 * hosts from RegisteredChartHosts and store it. MainView() reaches the layout tree through the
 * parent window, so under a parent of another type the column and combination commands change
 * nothing. Mouse moves drive one tooltip tool that serves the whole strip.
 */
#include "frame/ToolsWnd.h"

#include <algorithm>

#include "charts/host/KLineView.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/Menu.h"
#include "platform/WindowDC.h"
#include "layout/BusinessWndTree.h"
#include "ui/pane/FrameMessages.h"
#include "frame/MainView.h"
#include "frame/ToolsView.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"

namespace {

constexpr char16_t kSection[] = u"ChartParas";
constexpr WPARAM kCodeLanguage = 23;
constexpr UINT_PTR kStripTool = 1;
constexpr int kBorderColour = 2;
constexpr WPARAM kLayoutRestore = 2;
constexpr COLORREF kLightBack = 0xFAFAFA;
constexpr COLORREF kDarkBack = 0x141414;
constexpr int kMainGridQuoteList = 0;
constexpr int kMainGridTickView = 1;

// The strip's buttons in painting order: id, picture, tip text, left edge (-1: 23 px from the right edge).
struct ButtonSpec {
    UINT id;
    const char16_t* picture;
    UINT tip;
    int left;
};
// Every loop pairs entry i with m_buttons[i], so a new button needs both an entry here and a
// larger kButtonCount.
constexpr ButtonSpec kButtons[CToolsWnd::kButtonCount] = {
    {103, u"SwichChart.png", 63511, 38},     {104, u"DealLine.png", 33445, 65},
    {105, u"KlinePos.png", 33448, 92},       {107, u"ZhiBiaoMgr.png", 63513, 119},
    {108, u"refreshdata.png", 33451, 200},   {102, u"Size_right.png", 33440, -1},
    {101, u"Size_left.png", 33439, 1},       {109, u"kline-askline.png", 33484, 146},
    {110, u"kline-bidline.png", 33487, 173}};

// The combination menu's items: text and value.
struct ComboItem {
    UINT text;
    int value;
};
// The value serves three purposes: it is the menu item's id, the choice handed to ApplyCombination
// and the number of chart hosts that GetChartCombination compares with.
constexpr ComboItem kComboItems[] = {{33454, CToolsWnd::kSingleChart},
                                     {33457, CToolsWnd::kTwoCharts},
                                     {33460, CToolsWnd::kFourCharts}};

void Store(const char16_t* key, BOOL value) {
    CUserUsageHabit::GetInstance()->SetSettingInt(kSection, key, value ? 1 : 0);
}

// The trade lines of a host's K-line chart, redrawn while the host shows it.
void ShowPositionLines(CKLineView* view, BOOL bOn) {
    // The setting reaches the host whatever it is showing; the redraw is limited to chart kind 0,
    // where the K-line chart is visible.
    view->m_tradeLines.ShowTradeLine(bOn ? 1 : 0);
    if (view->GetChartKind() == 0)
        view->m_kline.Redraw();
}

} // namespace

// Returns the hosts that currently have a window, and an empty list for a null view, so callers
// can loop without a check. The list is a snapshot of pointers the caller does not own; use it at
// once and do not keep it.
std::vector<CKLineView*> RegisteredChartHosts(CMainView* pView) {
    std::vector<CKLineView*> hosts;
    if (!pView)
        return hosts;
    for (const auto& [number, view] : pView->GetTree().GetRegisteredViews())
        if (view && view->m_hWnd)
            hosts.push_back(view);
    return hosts;
}

CToolsWnd::CToolsWnd() = default;
CToolsWnd::~CToolsWnd() = default;

BOOL CToolsWnd::Create(CWnd* pParent) {
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParent, 0);
}

CMainView* CToolsWnd::MainView() const {
    // Gives null when the parent is not a CMainView, which the callers have to expect.
    return dynamic_cast<CMainView*>(GetParent());
}

CRVWButton* CToolsWnd::FindButton(UINT nID) {
    for (CRVWButton& button : m_buttons)
        if (button.GetID() == nID)
            return &button;
    return nullptr;
}

int CToolsWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_tip.Create(this);
    m_tip.SetDelayTime(CRVWButton::kTipDelayMs);
    m_tip.Activate(TRUE);
    const CString dir = CConfig::GetInstance()->GetThemeImageDir();
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i].Create(this, kButtons[i].id, dir + kButtons[i].picture, LoadResText(kButtons[i].tip));
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    return 0;
}

void CToolsWnd::OnDestroy() {
    if (m_tip.m_hWnd)
        m_tip.DestroyWindow();
    CWnd::OnDestroy();
}

void CToolsWnd::LoadTipTexts() {
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i].SetTipText(LoadResText(kButtons[i].tip));
    // Forgetting the shown text and removing the tool makes the next mouse move over a button
    // register the tip again in the new language. Without this, an unchanged m_strTip could keep
    // the old tool alive.
    m_strTip.Empty();
    if (m_tip.m_hWnd)
        m_tip.DelTool(this, kStripTool);
}

void CToolsWnd::ApplyTheme(BOOL bLight) {
    m_clrBack = bLight ? kLightBack : kDarkBack;
    const CString dir = CConfig::GetInstance()->GetThemeImageDir();
    // Pictures are reloaded even before the window exists; only the repaint needs a handle.
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i].SetImage(dir + kButtons[i].picture);
    if (m_hWnd)
        Invalidate();
}

// ---- layout and painting --------------------------------------------------------------------------------------

void CToolsWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < kButtonCount; ++i) {
        const int left = kButtons[i].left;
        // A negative left edge means anchored to the right: in a client 400 px wide the button
        // starts at 377. These buttons also sit one pixel lower than the rest.
        if (left < 0)
            m_buttons[i].MoveButton(CRect(client.right - 23, 1, client.right - 23 + kButtonSize, 1 + kButtonSize));
        else
            m_buttons[i].MoveButton(CRect(left, 0, left + kButtonSize, kButtonSize));
    }
}

void CToolsWnd::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paint, client);
    dc.FillSolidRect(&client, m_clrBack);
    CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(kBorderColour));
    CBrush brush(m_clrBack);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(&client);
    // The old pen and brush go back before the local ones are destroyed, since a GDI object must
    // not be deleted while selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    for (CRVWButton& button : m_buttons)
        button.Draw(&dc);
}

// ---- mouse ----------------------------------------------------------------------------------------------------

void CToolsWnd::OnMouseMove(UINT nFlags, CPoint point) {
    // A leave request lasts for one leave, so it is made on the first move of each visit;
    // OnMouseLeave clears the flag.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTracking = TRUE;
        Invalidate();
    }
    CString text;
    for (const CRVWButton& button : m_buttons)
        if (button.HitTest(point))
            text = button.GetTipText();
    // The tool is replaced when the text changes and not on every move, so a waiting or visible
    // tip is left undisturbed while the pointer stays on one button. Between buttons the text is
    // empty and no tool is registered.
    if (text != m_strTip && m_tip.m_hWnd) {
        m_tip.DelTool(this, kStripTool);
        if (!text.IsEmpty()) {
            CRect client;
            GetClientRect(&client);
            m_tip.AddTool(this, text, &client, kStripTool);
        }
    }
    m_strTip = text;
    CWnd::OnMouseMove(nFlags, point);
}

void CToolsWnd::OnMouseLeave() {
    m_bTracking = FALSE;
    for (CRVWButton& button : m_buttons)
        button.ResetHover();
    Invalidate();
    // The strip hides itself here because the band's ShowStrip(FALSE) leaves it visible while the
    // pointer is on it.
    ShowWindow(SW_HIDE);
}

BOOL CToolsWnd::PreTranslateMessage(MSG* pMsg) {
    // Escape is swallowed so that it goes no further through the dispatch while it is meant for
    // this window.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return TRUE;
    // The buttons are no windows of their own here, so they get the mouse messages by relay, each
    // testing them against its own rectangle.
    for (CRVWButton& button : m_buttons)
        button.RelayEvent(pMsg);
    if (m_tip.m_hWnd)
        m_tip.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- commands -------------------------------------------------------------------------------------------------

void CToolsWnd::SetDealLine(BOOL bOn) {
    ChartLineFlags& flags = GetChartLineFlags();
    // The shared flag is set before the hosts are told, so anything that reads it during their
    // redraw sees the new state.
    flags.bDealLine = bOn;
    const std::vector<CKLineView*> hosts = RegisteredChartHosts(MainView());
    for (CKLineView* view : hosts)
        ShowPositionLines(view, bOn);
    Store(u"DealLine", bOn);
    // The consign line follows the deal line in both directions, overwriting whatever command 112
    // had set.
    flags.bConsignLine = flags.bDealLine;
    for (CKLineView* view : hosts)
        view->ShowConsignLine();
    Store(u"ConsignLine", flags.bConsignLine);
}

void CToolsWnd::SetDealAverageLine(BOOL bOn) {
    // ShowDealAverageLine takes no argument, so the shared flag has to hold the new value before
    // the hosts are called.
    GetChartLineFlags().bDealAverageLine = bOn;
    for (CKLineView* view : RegisteredChartHosts(MainView()))
        view->ShowDealAverageLine();
    Store(u"DealAverageLine", bOn);
}

void CToolsWnd::ResetLines() {
    ChartLineFlags& flags = GetChartLineFlags();
    m_bDealToggle = FALSE;
    // Assigning a fresh struct puts every switch back to its default in one step, before the hosts
    // are updated.
    flags = ChartLineFlags{};
    for (CKLineView* view : RegisteredChartHosts(MainView())) {
        view->ShowAskLine(FALSE);
        view->ShowBidLine(FALSE);
        ShowPositionLines(view, FALSE);
        view->ShowDealAverageLine();
        view->ShowConsignLine();
    }
    // "DealLine" stays as stored: the deal line comes back after a restart when it was on.
    for (const char16_t* key : {u"AskPrice", u"BidPrice", u"DealAverageLine", u"ConsignLine"})
        Store(key, FALSE);
}

void CToolsWnd::OnCommand101(UINT nCommand) {
    ChartLineFlags& flags = GetChartLineFlags();
    switch (nCommand) {
    case 101:
        ToggleColumn(kColumnQuoteList);
        return;
    case 102:
        ToggleColumn(kColumnTickView);
        return;
    case 103:
        ShowCombinationMenu();
        return;
    case 104:
        // The deal line and the average line exclude each other: switching one on here or in
        // command 111 switches the other off. Switching one off leaves the other as it is.
        if (flags.bDealLine) {
            SetDealLine(FALSE);
        } else {
            SetDealLine(TRUE);
            SetDealAverageLine(FALSE);
        }
        return;
    case 105:
        TogglePosition();
        return;
    case 107:
        // Posted and not sent, so the strip's own handler finishes before the main window acts on
        // it.
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(WM_COMMAND, kIndicatorManagerCommand, 0);
        return;
    case 108:
        for (CKLineView* view : RegisteredChartHosts(MainView()))
            view->Refresh();
        return;
    case 109:
        // The shared flag is flipped once, ahead of the loop, so all hosts end in the same state
        // even if they differed before.
        flags.bAskLine = !flags.bAskLine;
        for (CKLineView* view : RegisteredChartHosts(MainView()))
            view->ShowAskLine(flags.bAskLine);
        Store(u"AskPrice", flags.bAskLine);
        return;
    case 110:
        flags.bBidLine = !flags.bBidLine;
        for (CKLineView* view : RegisteredChartHosts(MainView()))
            view->ShowBidLine(flags.bBidLine);
        Store(u"BidPrice", flags.bBidLine);
        return;
    case 111:
        if (flags.bDealAverageLine) {
            SetDealAverageLine(FALSE);
        } else {
            // This also switches the consign line off, because SetDealLine carries it along.
            SetDealLine(FALSE);
            SetDealAverageLine(TRUE);
        }
        return;
    case 112:
        // Changes the consign line alone, so it can differ from the deal line until SetDealLine
        // next runs.
        flags.bConsignLine = !flags.bConsignLine;
        for (CKLineView* view : RegisteredChartHosts(MainView()))
            view->ShowConsignLine();
        Store(u"ConsignLine", flags.bConsignLine);
        return;
    case 113:
        ResetLines();
        return;
    default:
        return;
    }
}

void CToolsWnd::ToggleDeal() {
    ChartLineFlags& flags = GetChartLineFlags();
    m_bDealToggle = !m_bDealToggle;
    // The toggle is kept apart from the shared flag, and the setting is written just when they
    // differ. With the toggle off and the deal line already on, the first call makes both TRUE,
    // stores nothing and still passes the state to the hosts.
    if (m_bDealToggle != flags.bDealLine) {
        flags.bDealLine = m_bDealToggle;
        Store(u"DealLine", flags.bDealLine);
    }
    for (CKLineView* view : RegisteredChartHosts(MainView()))
        ShowPositionLines(view, m_bDealToggle);
}

void CToolsWnd::TogglePosition() {
    // Held in this object and not stored here, unlike the line switches.
    m_bPositionToggle = !m_bPositionToggle;
    for (CKLineView* view : RegisteredChartHosts(MainView()))
        view->SetRightBlank(m_bPositionToggle);
}

void CToolsWnd::ToggleColumn(WPARAM nColumn) {
    CMainView* view = MainView();
    if (!view)
        return;
    CBusinessWndTree& tree = view->GetTree();
    // While a window is maximised the command asks for its restoration and leaves the column
    // alone; a further command is needed to fold it.
    if (tree.m_pMaximizedWnd) {
        view->PostMessage(WM_LAYOUT_REQUEST, kLayoutRestore, reinterpret_cast<LPARAM>(tree.m_pMaximizedWnd));
        return;
    }
    IBusinessWnd* column = nColumn == kColumnTickView ? tree.m_pTickView : tree.m_pReportView;
    if (!column)
        return;
    ITreeNode* node = column;
    const BOOL collapsing = !node->m_bCollapsed;
    if (collapsing) {
        // The width is saved before it is overwritten: a 240 px column keeps 240 in m_nSavedWidth
        // and shrinks to 1, and unfolding copies the 240 back. Reversing the two assignments would
        // save 1 and lose the real width.
        node->m_nSavedWidth = node->m_nFixedWidth;
        node->m_bCollapsed = 1;
        node->m_nFixedWidth = 1;
    } else {
        node->m_nFixedWidth = node->m_nSavedWidth;
        node->m_bCollapsed = 0;
    }
    // The column's own content is laid out first, then its parent, so that the neighbours take up
    // or give back the changed width.
    tree.RecalcLayout(node);
    if (node->m_pParent)
        tree.RecalcLayout(node->m_pParent);
    CUserUsageHabit::GetInstance()->SetMainGridShow(
        nColumn == kColumnTickView ? kMainGridTickView : kMainGridQuoteList, collapsing ? 0 : 1);
    if (collapsing)
        Invalidate();
}

int CToolsWnd::GetChartCombination(CMainView* pView) {
    // Any other number of hosts, such as three or none, gives 0, and the menu then shows no tick.
    const int hosts = static_cast<int>(RegisteredChartHosts(pView).size());
    return hosts == kSingleChart || hosts == kTwoCharts || hosts == kFourCharts ? hosts : 0;
}

BOOL CToolsWnd::ApplyCombination(int nChoice) {
    CMainView* view = MainView();
    if (!view)
        return FALSE;
    CBusinessWndTree& tree = view->GetTree();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    switch (nChoice) {
    case kSingleChart:
        tree.RemoveAllButMain();
        habit->SetChartMode(0);
        break;
    case kTwoCharts:
        tree.BuildChartLayout1();
        habit->SetChartMode(1);
        break;
    case kFourCharts:
        tree.BuildChartLayout2();
        habit->SetChartMode(2);
        break;
    // A dismissed menu ends up here with 0, so neither the layout, the stored chart mode nor the
    // list of choices changes.
    default:
        return FALSE;
    }
    // Keeps the two latest choices, oldest first; after single, two and four charts the list holds
    // two and four. Choosing the same layout twice records it twice.
    m_lastChoices.push_back(nChoice);
    if (m_lastChoices.size() > 2)
        m_lastChoices.erase(m_lastChoices.begin());
    return TRUE;
}

int CToolsWnd::TrackCombinationMenu(CMenu& menu, CPoint point) {
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, and
    // TPM_NONOTIFY keeps the owner from getting messages about it.
    return static_cast<int>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, this));
}

void CToolsWnd::ShowCombinationMenu() {
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const int current = GetChartCombination(MainView());
    for (const ComboItem& item : kComboItems)
        menu.AppendMenu(MF_STRING | (item.value == current ? MF_CHECKED : MF_UNCHECKED),
                        static_cast<UINT_PTR>(item.value), LoadResText(item.text));
    const CRVWButton* button = FindButton(103);
    // The menu opens one pixel below button 103. Should that button not be found, it opens at the
    // strip's top left corner.
    CPoint point(button ? button->GetRect().left : 0, button ? button->GetRect().bottom + 1 : 0);
    ClientToScreen(&point);
    ApplyCombination(TrackCombinationMenu(menu, point));
}

LRESULT CToolsWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_STRIP_COMMAND:
        OnCommand101(LOWORD(wParam));
        return 0;
    case WM_STRIP_COMBINATION:
        ShowCombinationMenu();
        return 0;
    case WM_STRIP_DEAL_TOGGLE:
        ToggleDeal();
        return 0;
    case WM_STRIP_POSITION:
        TogglePosition();
        return 0;
    case WM_STRIP_RESERVED:
        return 0;
    case WM_STRIP_COLUMN:
        // ToggleColumn takes every value other than kColumnTickView for the quote list, so unknown
        // values are stopped here.
        if (wParam == kColumnTickView || wParam == kColumnQuoteList)
            ToggleColumn(wParam);
        return 0;
    case WM_USER + 1:
        // Other codes on this message are swallowed with 0 and do not reach the base class.
        if (wParam == kCodeLanguage)
            LoadTipTexts();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
