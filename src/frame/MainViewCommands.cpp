// CMainView: the commands of the main menu and of the business windows that the view answers itself beyond the
// page and layout commands: the window kinds, Back, the category tabs, the pane counts, the commands passed on to
// the active window, the dialogs and the trading module's actions; their update handlers; and the quote lists'
// watch-list commands (WM_USER+300).

#include <algorithm>
#include <iterator>
#include <list>

#include "app/TesseraApp.h"
#include "charts/host/IndicatorMenus.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/OfferedIndicators.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "frame/DrawLineBar.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "marketdata/Data.h"
#include "platform/Dialog.h"
#include "platform/wnd/Cursor.h"
#include "quotes/DlgEditBlockName.h"
#include "quotes/EditBlockStock.h"
#include "quotes/ReportView.h"
#include "trade/panes/DlgAccount.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/pane/FrameMessages.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/PageWnd.h"

namespace {

constexpr UINT kCmdBack = 32977;
// 33228 to 33237 is tested as one closed range, so 33229 and 33232 belong to it although no
// constant names them. A command added between these two ends would reach RunWindowKindCommand.
constexpr UINT kCmdQuoteList = 33228;
constexpr UINT kCmdCellWindow = 33230;
constexpr UINT kCmdTickChart = 33231;
constexpr UINT kCmdKLine = 33233;
constexpr UINT kCmdNothing = 33234;
constexpr UINT kCmdRefreshCharts = 33235;
constexpr UINT kCmdQuoteList2 = 33236;
constexpr UINT kCmdReportPage = 33237;
// The distance from this id is the number of panes less one: 33324 stands for one pane, 33326 for
// three and 33328 for five. The update handler and the rebuilt menu items both count on that.
constexpr UINT kFirstPaneCount = 33324;
constexpr UINT kLastPaneCount = 33328;
constexpr UINT kFirstCategoryCommand = 33508;
constexpr UINT kLastCategoryCommand = 33519;
constexpr UINT kFirstCategoryText = 33520;
constexpr UINT kLastCategoryText = 33530;
constexpr UINT kCmdInfoBar = 33423;
constexpr UINT kInfoBarCommand = 33350;
constexpr UINT kCmdEditColumns = 32935;
constexpr UINT kReportEditColumns = 50009;
constexpr UINT kCmdEditBlocks = 33334;
constexpr UINT kCmdAccountPanel = 33721;
constexpr UINT kCmdAccountPanel2 = 33732;
constexpr UINT kCmdNewOrder = 33763;
constexpr UINT kCmdTradeModule = 33841;
constexpr UINT kCmdReferenceLine = 32919;
constexpr UINT kCmdOverlay = 33267;
constexpr UINT kFirstAdjustment = 33245;
constexpr UINT kLastAdjustment = 33247;
constexpr int kChartKindFullTicks = 4;
constexpr WPARAM kCodeReportReload = 30;
constexpr UINT kTextSystemPageName = 4629;
constexpr int kDefaultFirstProduct = 3223601;
constexpr UINT kTextTooManyBlocks = 50031;
constexpr UINT kTextBlockFull = 50204;
constexpr UINT kTextOwnBlock = 50028;
constexpr UINT kTextHeldBlock = 50027;
// Matches the six block commands 32760-32765, each of which addresses one block by index. A larger
// limit needs more command ids too, or the blocks beyond the sixth could not be chosen.
constexpr int kMaxBlocks = 6;
constexpr UINT kNewBlockCommand = 32766;
constexpr UINT kFirstBlockCommand = 32760;
constexpr UINT kLastBlockCommand = 32765;
constexpr UINT kFirstLanguageCommand = 32860;
constexpr UINT kFirstSchemeCommand = 33211;
// Menu captions the hot-key texts know: skipped items, and the items with fixed keys.
constexpr UINT kTextSeparatorItem = 104;
constexpr UINT kTextPrintItem = 4966;
constexpr UINT kTextExitItem = 4153;
constexpr UINT kTextCloseWindowItem = 4967;
// The chart pop-up: its entries, the pane-count sub-menu's items and the indicator lists' titles.
constexpr int kPaneCountMenuPos = 9;
constexpr int kFirstRebuiltPaneItem = 2;
constexpr int kRebuiltPaneItems = 3;
constexpr int kMaxPaneCount = 5;
constexpr UINT kTextThirdPane = 2037; // 2037-2039: three, four and five panes
// Positions inside the chart pop-up, counted from 0 with separators included. An entry added to
// the pop-up ahead of one of them moves it, and these numbers have to follow.
constexpr int kSubPaneMenuPos = 3;
constexpr int kMainMenuPos = 4;
constexpr int kGroupsPos = 5;
constexpr int kFormulasPos = 6;
constexpr UINT kTextSubPaneIndicators = 4169;
constexpr UINT kTextMainIndicators = 4170;
constexpr UINT kTextIndicatorGroups = 4171;
constexpr UINT kTextOtherFormulas = 4172;
// Items the configuration takes out of the main menu.
constexpr UINT kCmdHiddenInSystem = 33212;
constexpr UINT kCmdHiddenInTrade = 33843;
constexpr UINT kCmdLiving = 33778;
constexpr UINT kCmdFinanceVideo = 33846;
constexpr int kMinItemsForRemoval = 5;
// Tab names as the quote list is asked for them, the same in every interface language.
// SelectCategoryByMenuText turns the translated captions of the menu into these two.
constexpr char16_t kOwnBlock[] = u"自选板块";
constexpr char16_t kHeldBlock[] = u"持有品种";

// Commands whose handler is the active window's: the view posts them on.
struct CommandRange {
    // Both ends belong to the range; a single command has the same id twice.
    UINT first, last;
};
constexpr UINT kFirstPeriodCommand = 32888;
constexpr UINT kLastPeriodCommand = 32899;
// 32919, 33267 and 33245-33247 are also known to OnUpdateViewCommand: the view sets their check or
// enabled state itself, while running them is left to the window they are posted to.
constexpr CommandRange kPassedOn[] = {
    {41000, 50000}, {kFirstPeriodCommand, kLastPeriodCommand}, {kFirstDrawToolCommand, kLastDrawToolCommand},
    {32919, 32919}, {33244, 33244}, {33443, 33443},
    {33267, 33267}, {33245, 33247},
};

// The account centre's actions by caption.
struct CaptionRow {
    // The caption is the argument that picks the action in the trading module, so it is a key and
    // does not follow the interface language.
    UINT command;
    const char16_t* caption;
};
constexpr CaptionRow kAccountCentre[] = {
    {33713, u"取款"}, {33714, u"更改密码"}, {33715, u"更改个人资料"}, {33716, u"合约细则"}, {33719, u"在线客服"},
};

// The report pages of the trading module by command.
struct ReportPageRow {
    // 33237 opens page 2 but is not a row here: it runs through RunWindowKindCommand, which asks
    // for an active window first. The rows of this table need none.
    UINT command;
    int page;
};
constexpr ReportPageRow kReportPages[] = {{33842, -1}, {33843, 3}, {33845, 5}, {33846, 6}};

// Commands the frame's handlers run for the view: the view's command and the frame's.
struct FrameRow {
    // The two ids may differ: 33722 reaches the frame as 51054, while 33712 keeps its number.
    UINT command;
    UINT frameCommand;
};
constexpr FrameRow kFrameHandlers[] = {{33712, 33712}, {33722, 51054}, {33723, 51055}, {33844, 33429}};

bool IsPassedOn(UINT nID) {
    for (const CommandRange& r : kPassedOn)
        if (nID >= r.first && nID <= r.last)
            return true;
    return false;
}

// Null when the view's direct parent is not the main frame, so each caller tests the result before
// using it.
CMainFrame* FrameOf(CWnd* pView) {
    return dynamic_cast<CMainFrame*>(pView->GetParent());
}

// The sub-menu of the menu (at any depth) that lists the command itself; null when none does.
CMenu* SubMenuHolding(CMenu* pMenu, UINT nID) {
    // A null menu ends the recursion: GetSubMenu gives null for an item that opens nothing. The
    // items of this level are compared before any sub-menu is entered, so of two items with the
    // same id the one higher up is found first.
    if (!pMenu)
        return nullptr;
    const int n = pMenu->GetMenuItemCount();
    for (int i = 0; i < n; ++i)
        if (pMenu->GetMenuItemID(i) == nID)
            return pMenu;
    for (int i = 0; i < n; ++i)
        if (CMenu* found = SubMenuHolding(pMenu->GetSubMenu(i), nID))
            return found;
    return nullptr;
}

int ConfiguredFirstProduct() {
    return CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"firstqueryid", kDefaultFirstProduct);
}

// The dictionary's first tradable product, else the configured one (an empty dictionary has none).
int FirstProductToShow() {
    const int first = CData::GetInstance()->m_dict.GetFirstQueryCode();
    return first != 0 ? first : ConfiguredFirstProduct();
}

// Deletes the command's items from the menu and every sub-menu.
void DeleteCommandEverywhere(CMenu* pMenu, UINT nID) {
    // Each pass deletes one item and the search starts again, as a command may stand in several
    // sub-menus. When a deletion fails the loop has to stop, because the same item would be found
    // again without end.
    while (CMenu* holder = SubMenuHolding(pMenu, nID))
        if (!holder->DeleteMenu(nID, MF_BYCOMMAND))
            return;
}

// The items the configuration hides leave the main menu. The system pop-up's first item goes once per loaded menu:
// every change of the active window comes here.
void TrimMainMenu(CMenu& menu, int nTradePopupPos, BOOL& bFirstItemRemoved) {
    CClientConfig* client = CClientConfig::GetInstance();
    // Removals by command can be repeated freely, since a second run finds nothing. The removal by
    // position further down would take another item on every run, which is why it alone needs a
    // flag.
    DeleteCommandEverywhere(menu.GetSubMenu(0), kCmdHiddenInSystem);
    if (CMenu* trade = menu.GetSubMenu(nTradePopupPos))
        trade->DeleteMenu(kCmdHiddenInTrade, MF_BYCOMMAND);
    // The two switches have opposite defaults: without an entry in the configuration mn_living
    // counts as 0 and its item goes, while mn_financevideo counts as 1 and its item stays.
    if (client->GetIniInt(u"FUNCCTL", u"mn_living", 0) == 0)
        DeleteCommandEverywhere(&menu, kCmdLiving);
    if (client->GetIniInt(u"FUNCCTL", u"mn_financevideo", 1) == 0)
        DeleteCommandEverywhere(&menu, kCmdFinanceVideo);
    if (!bFirstItemRemoved && client->GetIniInt(u"FUNCCTL", u"mn_rm0item", 0) != 0)
        if (CMenu* system = menu.GetSubMenu(0); system && system->GetMenuItemCount() >= kMinItemsForRemoval) {
            // The flag is set only after a deletion was made, so a system pop-up with fewer than
            // five items is looked at again on the next call.
            system->DeleteMenu(0, MF_BYPOSITION);
            bFirstItemRemoved = TRUE;
        }
}

// The item's text up to a tab character.
CString TextBeforeTab(const CString& text) {
    // Cuts the hot-key part, so "Print" plus a tab and "Ctrl+P" gives "Print". Thanks to this
    // AppendHotKeyTexts can run repeatedly over one menu without piling up keys, and captions can
    // be compared as names.
    const int tab = text.Find(u'\t');
    return tab < 0 ? text : text.Left(tab);
}

} // namespace

// Decides by the id alone and runs nothing. It has to list the same ids as OnWindowCommand, so a
// new command goes into both. The two category ranges are tested as one here because 33519 and
// 33520 adjoin.
BOOL CMainView::IsWindowCommand(UINT nID) {
    if (IsPassedOn(nID))
        return TRUE;
    for (const CaptionRow& row : kAccountCentre)
        if (row.command == nID)
            return TRUE;
    for (const ReportPageRow& row : kReportPages)
        if (row.command == nID)
            return TRUE;
    for (const FrameRow& row : kFrameHandlers)
        if (row.command == nID)
            return TRUE;
    return nID == kCmdBack || (nID >= kCmdQuoteList && nID <= kCmdReportPage) ||
           (nID >= kFirstPaneCount && nID <= kLastPaneCount) ||
           (nID >= kFirstCategoryCommand && nID <= kLastCategoryText) || nID == kCmdInfoBar || nID == kCmdEditColumns ||
           nID == kCmdEditBlocks || nID == kCmdAccountPanel || nID == kCmdAccountPanel2 || nID == kCmdNewOrder ||
           nID == kCmdTradeModule;
}

// TRUE says that the id belongs to this method, not that something happened: with no active window
// many of the commands do nothing and still answer TRUE, so that the command is not routed
// further.
BOOL CMainView::OnWindowCommand(UINT nID) {
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    // An active window whose handle is gone counts as none, as a message could not be posted to
    // it.
    if (active && !active->GetSafeHwnd())
        active = nullptr;
    if (nID >= kFirstPaneCount && nID <= kLastPaneCount) {
        // The command is posted, so the chart changes its panes after this method has returned.
        // MarkPaneCount therefore marks the item that was chosen and does not ask the chart for
        // its count.
        if (active)
            active->PostMessage(WM_COMMAND, nID, 0);
        MarkPaneCount(nID);
        return TRUE;
    }
    if (IsPassedOn(nID)) {
        IBusinessWnd* target = active;
        // A period acts on the active chart, or on the chart last used while another window is active, whichever
        // page is shown and however it came.
        if (nID >= kFirstPeriodCommand && nID <= kLastPeriodCommand && !dynamic_cast<CKLineView*>(active))
            if (CKLineView* chart = m_wndTree.PeriodTarget())
                target = chart;
        // When PeriodTarget has no chart to offer, a period command still goes to the active
        // window, whatever its kind.
        if (target)
            target->PostMessage(WM_COMMAND, nID, 0);
        return TRUE;
    }
    for (const CaptionRow& row : kAccountCentre)
        if (row.command == nID) {
            TradeModule::DoAccountCenterMenu(row.caption);
            return TRUE;
        }
    for (const ReportPageRow& row : kReportPages)
        if (row.command == nID) {
            OpenReportPage(row.page);
            return TRUE;
        }
    for (const FrameRow& row : kFrameHandlers)
        if (row.command == nID) {
            if (CMainFrame* frame = FrameOf(this))
                frame->OnFrameCommand(row.frameCommand);
            return TRUE;
        }
    if (nID >= kCmdQuoteList && nID <= kCmdReportPage) {
        RunWindowKindCommand(nID);
        return TRUE;
    }
    if (nID >= kFirstCategoryCommand && nID <= kLastCategoryCommand) {
        SelectCategoryByCommand(nID);
        return TRUE;
    }
    if (nID >= kFirstCategoryText && nID <= kLastCategoryText) {
        SelectCategoryByMenuText(nID);
        return TRUE;
    }
    switch (nID) {
    case kCmdBack:
        BackCommand();
        break;
    case kCmdInfoBar:
        // The window knows this command under another number, so the id is translated (33423 to
        // 33350) and not passed on as it came.
        if (active)
            active->PostMessage(WM_COMMAND, kInfoBarCommand, 0);
        break;
    case kCmdEditColumns:
        // Type 1 is a quote list; for any other window the command does nothing.
        if (active && active->GetType() == 1)
            active->PostMessage(WM_COMMAND, kReportEditColumns, 0);
        break;
    case kCmdEditBlocks: {
        CEditBlockStock dlg(this);
        RunViewDialog(dlg);
        break;
    }
    case kCmdAccountPanel:
    case kCmdAccountPanel2:
        ShowAccountPanel();
        break;
    case kCmdNewOrder:
        TradeModule::OpenOrderDlgForSymbol(NewOrderProduct(), 0, 0);
        break;
    case kCmdTradeModule:
        TradeModule::GetInstance();
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

// Callers read the dialog's fields after it closes, as OnWatchListCommand does with the block
// name. A function standing in for DoModal must fill the dialog it is handed before it answers
// IDOK.
INT_PTR CMainView::RunViewDialog(CDialog& dlg) {
    if (m_fnRunDialog)
        return m_fnRunDialog(dlg);
    return dlg.DoModal();
}

// ---- window kinds and Back ----------------------------------------------------------------------------------

std::vector<BYTE> CMainView::ChartRecordFor(IBusinessWnd* pWnd, int nChartKind) {
    // A quote list with no row selected hands on the first product to show.
    if (auto* report = dynamic_cast<CReportView*>(pWnd)) {
        const int code = report->GetCurrentSymbol();
        return report->BuildChartRecord(code != 0 ? code : FirstProductToShow(), nChartKind);
    }
    // Not a quote list: the record is put together field by field. The total size must equal the
    // length of the buffer returned below, and the maximised state and state word are copied so
    // that the chart host takes them over from the window it replaces.
    BusinessWndState s;
    s.nKind = 2;
    s.nTotalSize = BusinessWndState::kProductSize;
    s.nMaximized = pWnd->m_nMaximized;
    s.nStateWord = pWnd->m_nStateWord;
    s.nChartKind = nChartKind;
    s.nListMode = 0;
    // What the window itself would save may already name a product. It is used only when it is
    // long enough to be read as a product record, reads without error and is of kind 3.
    const std::vector<BYTE> own = pWnd->SaveState();
    BusinessWndState held;
    if (own.size() >= static_cast<std::size_t>(BusinessWndState::kProductSize) &&
        held.ReadProduct(own.data(), own.size()) && held.nKind == 3) {
        // A record of kind 3 hands its product on.
        s.nCodeId = held.nCodeId;
        std::copy(std::begin(held.cMarket), std::end(held.cMarket), s.cMarket);
    } else {
        s.nCodeId = FirstProductToShow();
        SymbolInfo info;
        // For a code the dictionary does not know, the market bytes keep the initial values of the
        // record.
        if (CData::GetInstance()->m_dict.GetCodeInfo(s.nCodeId, info)) {
            s.cMarket[0] = info.cType0;
            s.cMarket[1] = info.cType1;
            s.cMarket[2] = info.cMarketKind;
        }
    }
    std::vector<BYTE> record(BusinessWndState::kProductSize, 0);
    s.WriteProduct(record.data());
    return record;
}

// Every command here, including 33235 and 33237 which leave the active window alone, needs an
// active window that has a handle and a state to save. Without one nothing happens.
void CMainView::RunWindowKindCommand(UINT nID) {
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    if (!active || !active->GetSafeHwnd() || active->SaveState().empty())
        return;
    CMainFrame* frame = FrameOf(this);
    switch (nID) {
    case kCmdQuoteList:
    case kCmdQuoteList2:
        if (frame && frame->m_bFullScreen)
            frame->OnClosePopups(1);
        break;
    case kCmdCellWindow:
        // The type test is what makes the static_cast valid. In the other branch the active window
        // is replaced by a new quote list, so the code goes on with the returned pointer and not
        // with the old one.
        if (active->GetType() == 1)
            static_cast<CReportView*>(active)->SetListMode(0);
        else if (IBusinessWnd* list = ReplaceWndWithHistory(active, 1, nullptr, 0))
            static_cast<CReportView*>(list)->SetListMode(0);
        m_wndTree.RecalcLayout(nullptr);
        break;
    case kCmdTickChart:
    case 33232:
    case kCmdKLine: {
        // The ids run against the chart kinds: 33233 gives 0, 33232 gives 1 and 33231 gives 2. The
        // three ids must stay consecutive for this subtraction to hold.
        const int chartKind = static_cast<int>(kCmdKLine - nID);
        if (active->GetType() == 2) {
            // A chart host switches its own kind on the posted command. It is not replaced, so
            // this method adds no entry to the window's history.
            active->PostMessage(WM_COMMAND, nID, 0);
            break;
        }
        // Taken before the replacement, because the record is built from the state and the product
        // of the window that is about to be replaced.
        const std::vector<BYTE> record = ChartRecordFor(active, chartKind);
        if (IBusinessWnd* chart = ReplaceWndWithHistory(active, 2, record.data(), static_cast<int>(record.size())))
            static_cast<CKLineView*>(chart)->SwitchChart(chartKind);
        break;
    }
    case kCmdNothing:
        break;
    case kCmdRefreshCharts:
        for (const auto& [number, chart] : m_wndTree.GetRegisteredViews())
            chart->Refresh();
        break;
    case kCmdReportPage:
        OpenReportPage(2);
        break;
    default: // 33229, the quote window, is a layout command
        break;
    }
}

// Back has two levels for a chart host: first the chart kind shown before, then the window's own
// history. Other windows have the history alone.
void CMainView::BackCommand() {
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    if (!active || !active->GetSafeHwnd())
        return;
    auto* chart = dynamic_cast<CKLineView*>(active);
    if (!chart) {
        GoBack(active);
        return;
    }
    const int previous = chart->m_nPrevChartKind;
    // Kind 4 is left for the earlier kind, or for kind 0 when none is recorded, and never reaches
    // the window history from here.
    if (chart->GetChartKind() == kChartKindFullTicks) {
        chart->SwitchChart(previous >= 0 ? previous : 0);
    } else if (previous < 0) {
        // Posted and not run at once, so the window is replaced after the current command has
        // finished. The receiver gets the window as a pointer in the LPARAM.
        PostMessage(WM_LAYOUT_REQUEST, LAYOUT_BACK, reinterpret_cast<LPARAM>(active));
    } else {
        chart->SwitchChart(previous);
        // Cleared after the switch, so the next Back does not toggle between two charts. With kind
        // 0 shown and 1 recorded, the first Back shows kind 1 and the second goes to the window
        // history.
        chart->m_nPrevChartKind = -1;
    }
}

// ---- category tabs and pane counts --------------------------------------------------------------------------

void CMainView::SelectCategoryByCommand(UINT nID) {
    auto* report = dynamic_cast<CReportView*>(IBusinessWnd::GetActiveBusinessWnd());
    if (!report || !report->GetSafeHwnd() || !report->m_pPageWnd || !report->m_pPageWnd->GetSafeHwnd())
        return;
    // The twelve commands pick the strip's tabs by position (33508 the first); a position without a tab does nothing.
    const int position = static_cast<int>(nID - kFirstCategoryCommand);
    // 33510 asks for position 2 and therefore needs a strip of at least three tabs.
    if (position >= report->m_pPageWnd->GetPageCount())
        return;
    report->m_pPageWnd->SetCurPage(position);
    // Sent after the tab has changed, so the reload finds the new tab current; being sent and not
    // posted, it is done when the command returns.
    report->SendMessage(WM_DATA_CHANGED, kCodeReportReload, 0);
}

void CMainView::SelectCategoryByMenuText(UINT nID) {
    auto* report = dynamic_cast<CReportView*>(IBusinessWnd::GetActiveBusinessWnd());
    if (!report || !report->GetSafeHwnd() || !report->m_pPageWnd || !report->m_pPageWnd->GetSafeHwnd())
        return;
    CString text;
    // The command number says nothing about the tab, so the caption of its menu item serves as the
    // name. Without a main menu, or when the item is missing or has no text, there is no name to
    // look for and nothing is selected.
    if (!m_menuMain.m_hMenu || m_menuMain.GetMenuString(nID, text, MF_BYCOMMAND) <= 0)
        return;
    text = TextBeforeTab(text);
    if (text == LoadResText(kTextOwnBlock))
        text = kOwnBlock;
    else if (text == LoadResText(kTextHeldBlock))
        text = kHeldBlock;
    report->m_pPageWnd->SelectPageByName(text);
}

void CMainView::MarkPaneCount(UINT nID) {
    // The chart pop-up is part of the main menu only while it is shown there. When it is out, no
    // sub-menu holds the command and no mark is set.
    CMenu* sub = m_menuMain.m_hMenu ? SubMenuHolding(&m_menuMain, nID) : nullptr;
    if (!sub)
        return;
    CString text;
    sub->GetMenuString(nID, text, MF_BYCOMMAND);
    if (text == u"系统页面" || text == u"系統頁面")
        text = LoadResText(kTextSystemPageName);
    else if (IsLatestPageName(text))
        text = LoadResText(kTextLatestPage);
    // Every item is written, the unmarked ones too, so that the earlier mark goes and the sub-menu
    // behaves like a group of radio items. The comparison is by the whole text, hot-key part
    // included.
    const int n = sub->GetMenuItemCount();
    for (int i = 0; i < n; ++i) {
        CString item;
        sub->GetMenuString(static_cast<UINT>(i), item, MF_BYPOSITION);
        sub->CheckMenuItem(static_cast<UINT>(i), MF_BYPOSITION | (item == text ? MF_CHECKED : MF_UNCHECKED));
    }
    // The marked name is kept for the menu only: the page shown keeps its own name in the status bar.
    m_strMarkedPaneCount = text;
    RefreshFrameLayout();
}

// ---- update handlers ----------------------------------------------------------------------------------------

BOOL CMainView::OnUpdateViewCommand(UINT nID, CCmdUI* pCmdUI) {
    auto* chart = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd());
    if (chart && !chart->GetSafeHwnd())
        chart = nullptr;
    // -1 stands for no usable chart host; it equals no chart kind, so the tests below need no
    // further check for null.
    const int chartKind = chart ? chart->GetChartKind() : -1;
    // The overlay switch is kept separately per chart kind: kind 0 reads the K-line chart's and
    // kind 1 the time-share chart's. Any other kind shows the item unchecked.
    if (nID == kCmdOverlay) {
        BOOL on = FALSE;
        if (chartKind == 0)
            on = chart->m_kline.m_bZhiBiaoOverlay;
        else if (chartKind == 1)
            on = chart->m_fenshi.m_bMultiOverlay;
        pCmdUI->SetCheck(on ? 1 : 0);
        return TRUE;
    }
    if (nID == kCmdReferenceLine) {
        pCmdUI->Enable(chartKind == 0);
        return TRUE;
    }
    if (nID >= kFirstAdjustment && nID <= kLastAdjustment) {
        // The price adjustment comes from the configuration and not from the active chart: mode 0
        // checks 33245 and mode 2 checks 33247.
        pCmdUI->SetCheck(CConfig::GetInstance()->m_nMainViewMode == static_cast<int>(nID - kFirstAdjustment) ? 1 : 0);
        return TRUE;
    }
    if (nID >= kFirstPaneCount && nID <= kLastPaneCount) {
        const int panes = chart ? chart->GetPaneCount() : 0;
        // With three panes 33326 is checked, as 33326 - 33324 is 2. Without a chart host the count
        // is 0 and no item is checked.
        pCmdUI->SetCheck(panes > 0 && static_cast<int>(nID - kFirstPaneCount) == panes - 1 ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

// ---- trading --------------------------------------------------------------------------------------------------

int CMainView::NewOrderProduct() {
    // A quote list with no row selected reports product 0, and the search goes on with the linked
    // chart host.
    if (auto* report = dynamic_cast<CReportView*>(IBusinessWnd::GetActiveBusinessWnd()); report && report->m_hWnd)
        if (const int code = report->GetCurrentSymbol(); code != 0)
            return code;
    if (CKLineView* linked = m_wndTree.FindKLineView(); linked && linked->m_nCodeId != 0)
        return linked->m_nCodeId;
    // The last resort is the configured product directly; the dictionary's first product, which
    // FirstProductToShow prefers, is not asked for here.
    return ConfiguredFirstProduct();
}

// The panel belongs to the trading controller and is only shown here, never made. Before the
// controller and the panel's window exist the command does nothing.
void CMainView::ShowAccountPanel() {
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    if (!controller || !controller->m_pDlgAccount || !controller->m_pDlgAccount->GetSafeHwnd())
        return;
    CDlgAccount* panel = controller->m_pDlgAccount;
    panel->CenterWindow(GetParent());
    panel->ShowWindow(SW_SHOW);
    panel->BringWindowToTop();
}

// ---- the quote lists' watch-list commands ---------------------------------------------------------------------

LRESULT CMainView::OnWatchListCommand(WPARAM nCommand, int nCodeId) {
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    if (nCommand == kNewBlockCommand) {
        CDlgEditBlockName dlg(GetParent() ? GetParent() : this);
        dlg.m_nMode = 0;
        if (RunViewDialog(dlg) != IDOK)
            return 1;
        // The names are read after the dialog has closed, because the blocks may change while its
        // message loop runs. With six blocks already there, the name just entered is dropped and a
        // message shown.
        std::vector<CString> names;
        store.GetBlockNames(names);
        if (static_cast<int>(names.size()) >= kMaxBlocks) {
            ShowViewMessage(kTextTooManyBlocks);
            return 1;
        }
        const CString name = dlg.GetName();
        // An empty name or one already in use is dropped without a message. The product of the
        // request is not put into the new block.
        if (!name.IsEmpty() && !store.HasBlock(name))
            store.AddBlock(name);
        return 1;
    }
    if (nCommand >= kFirstBlockCommand && nCommand <= kLastBlockCommand) {
        std::vector<CString> names;
        store.GetBlockNames(names);
        // The range test above keeps this subtraction from wrapping below zero. 32762 gives index
        // 2, the third name in the order GetBlockNames returns; a command beyond the last block is
        // ignored.
        const std::size_t index = nCommand - kFirstBlockCommand;
        if (index < names.size() && store.AddCode(names[index], nCodeId) == ZIXUAN_FULL) {
            CString text;
            text.Format(LoadResText(kTextBlockFull), CEditBlockStock::kBlockCapacity);
            ShowViewText(text);
        }
    }
    return 1;
}

// ---- the main menu ----------------------------------------------------------------------------------------------

void CMainView::ReloadMainMenu() {
    if (!LoadLangMainMenu())
        return;
    // The empty panes' hint names the menu's items: it reads as the menu now does.
    std::vector<IBusinessWnd*> empty;
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 0, empty);
    for (IBusinessWnd* pane : empty)
        pane->Invalidate();
    AppendHotKeyTexts(&m_menuMain);
    CMenu* system = m_menuMain.GetSubMenu(0);
    if (!system)
        return;
    // The languages are expected as the first entry of the system pop-up, and their commands
    // follow the language number from 32860 on. A number outside the known languages checks
    // nothing.
    const int language = CLangPublic::GetInstance()->m_nLangType;
    if (CMenu* languages = system->GetSubMenu(0);
        languages && language >= LANG_SIMPLIFIED_CHINESE && language <= LANG_ENGLISH)
        languages->CheckMenuItem(kFirstLanguageCommand + static_cast<UINT>(language), MF_BYCOMMAND | MF_CHECKED);
    if (CMainFrame* frame = FrameOf(this)) {
        // The command is 33211 plus the scheme's number. Scheme 1 is thus 33212, an item
        // TrimMainMenu takes out of this pop-up, so the search may find no holder and then nothing
        // is checked.
        const UINT scheme = kFirstSchemeCommand + static_cast<UINT>(frame->m_nColorScheme);
        if (CMenu* holder = SubMenuHolding(system, scheme))
            holder->CheckMenuItem(scheme, MF_BYCOMMAND | MF_CHECKED);
    }
}

void CMainView::AppendHotKeyTexts(CMenu* pMenu) {
    if (!pMenu)
        return;
    std::list<HotKeyRecord*> hotKeys;
    CConfig::GetInstance()->GetHotKeys(hotKeys);
    const CString skipped = LoadResText(kTextSeparatorItem);
    const struct {
        CString caption;
        const char16_t* key;
    } fixedKeys[] = {
        {LoadResText(kTextPrintItem), u"\tCtrl+P"},
        {LoadResText(kTextExitItem), u"\tCtrl+Alt+X"},
        {LoadResText(kTextCloseWindowItem), u"\tCtrl+F4"},
    };
    const int n = pMenu->GetMenuItemCount();
    for (int i = 0; i < n; ++i) {
        // An item that opens a sub-menu gets no key text of its own; only the items inside it do.
        if (CMenu* sub = pMenu->GetSubMenu(i)) {
            AppendHotKeyTexts(sub);
            continue;
        }
        const UINT id = pMenu->GetMenuItemID(i);
        CString text;
        pMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        CString name = TextBeforeTab(text);
        // A separator has id 0 and is left alone, as are items without a caption and those with
        // the text reserved for skipping.
        if (id == 0 || name.IsEmpty() || name == skipped)
            continue;
        // These two captions are replaced by the name their hot key is listed under. The item then
        // shows that name even when no hot key is found, and a second run finds it already
        // renamed.
        if (name == u"启用")
            name = u"坐标反转";
        else if (name == u"啟用")
            name = u"座標反轉";
        // The frame's own accelerators come first: in English the exit hot key's name ("Exit", Alt+F4, which
        // closes the frame through its close handler) is the exit item's caption too.
        CString shown = name;
        const auto fixed = std::find_if(std::begin(fixedKeys), std::end(fixedKeys), [&name](const auto& entry) {
            return !entry.caption.IsEmpty() && name == entry.caption;
        });
        const auto hotKey = std::find_if(hotKeys.begin(), hotKeys.end(), [&name](const HotKeyRecord* record) {
            return record && name == CString(record->szName);
        });
        if (fixed != std::end(fixedKeys))
            shown = name + fixed->key;
        else if (hotKey != hotKeys.end())
            shown = name + u"\t" + CString((*hotKey)->szKey);
        // The text starts from the bare name, so a key that has left the user's list also
        // disappears from the item. Items that already read as they should are not touched.
        if (shown != text) {
            // ModifyMenu sets the item's flags anew, so the checked and greyed states are read
            // first and handed back; otherwise every run would clear the check marks.
            const UINT state = pMenu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
            pMenu->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED)), id,
                              shown);
        }
    }
}

// ---- the chart pop-up ---------------------------------------------------------------------------------------

void CMainView::OnActiveWndChanged() {
    CMainFrame* frame = FrameOf(this);
    auto* chart = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd());
    if (chart && !chart->GetSafeHwnd())
        chart = nullptr;
    // Set only for chart hosts, so the tree still knows the last one after another kind of window
    // has become active.
    if (chart)
        m_wndTree.m_pLastKLineView = chart;
    if (!chart) {
        if (frame && GetChartPopupPos() >= 0)
            frame->ShowChartPopup(false);
        // Forgets the kind last built, so the next chart host that becomes active builds its menus
        // again even when its chart is of the same kind.
        m_nChartMenuKind = -1;
        if (frame && frame->GetToolDrawLineWnd() && frame->GetToolDrawLine().IsBarVisible())
            frame->GetToolDrawLine().ShowBar(FALSE);
    } else {
        // The pop-up stays in the main menu while a chart host is active: the pane-count commands mark its items.
        if (frame)
            frame->ShowChartPopup(true);
        // Read after the pop-up has gone into the main menu, which UpdateChartMenus needs to find
        // it. Kinds other than 0 to 2 leave the lists as they were last built.
        const int kind = chart->GetChartKind();
        if (kind == 0)
            UpdateChartMenus(0);
        else if (kind == 1 || kind == 2)
            UpdateChartMenus(1);
        RefreshFrameLayout();
    }
    // Comes last because showing or hiding the chart pop-up moves the trade pop-up, whose position
    // is read for this call.
    TrimMainMenu(m_menuMain, GetTradePopupPos(), m_bFirstItemRemoved);
}

void CMainView::UpdateChartMenus(int bTimeShare) {
    auto* chart = dynamic_cast<CKLineView*>(IBusinessWnd::GetActiveBusinessWnd());
    if (!chart || !chart->GetSafeHwnd())
        return;
    const int kind = chart->GetChartKind();
    // Only a change of kind rebuilds the menus. A different number of panes in a chart of the same
    // kind does not pass this point.
    if (kind == m_nChartMenuKind)
        return;
    ::ClipCursor(nullptr);
    CMenu* popup = GetChartPopupPos() >= 0 ? m_menuMain.GetSubMenu(GetChartPopupPos()) : nullptr;
    if (CMenu* counts = popup ? popup->GetSubMenu(kPaneCountMenuPos) : nullptr) {
        // Deletes at position 2 each time, as the items behind move up. The first two items always
        // stay, and the size test ends the loop when fewer than three were added before.
        for (int i = 0; i < kRebuiltPaneItems && counts->GetMenuItemCount() > kFirstRebuiltPaneItem; ++i)
            counts->DeleteMenu(kFirstRebuiltPaneItem, MF_BYPOSITION);
        const int panes = chart->GetPaneCount();
        // A K-line chart is offered all five pane counts whatever it shows now; the other kinds
        // are offered no more than the panes they have.
        const int count = kind == 0 ? kMaxPaneCount : panes;
        // Two panes need no more items; three add one; the K-line chart's five add three.
        if (count == 3)
            counts->AppendMenu(MF_STRING, kFirstPaneCount + 2, LoadResText(kTextThirdPane));
        if (count == kMaxPaneCount)
            for (UINT i = 0; i < 3; ++i)
                counts->AppendMenu(MF_STRING, kFirstPaneCount + 2 + i, LoadResText(kTextThirdPane + i));
        // A K-line chart showing four panes has the count 5 here and gets position 3 checked. The
        // bounds keep the position inside the sub-menu.
        if (count != 2 && count != 3 && panes >= 1 && panes <= counts->GetMenuItemCount()) {
            counts->CheckMenuItem(static_cast<UINT>(panes - 1), MF_BYPOSITION | MF_CHECKED);
            RefreshFrameLayout();
        }
    }
    AppendHotKeyTexts(&m_menuMain);
    if (CMainFrame* frame = FrameOf(this); frame && frame->GetToolDrawLineWnd())
        frame->GetToolDrawLine().ShowBar(m_bControlBar);
    if (popup)
        popup->EnableMenuItem(kMainMenuPos, MF_BYPOSITION | (bTimeShare ? MF_GRAYED : MF_ENABLED));
    if (popup && kind >= 0 && kind <= 2) {
        std::vector<CString> names;
        if (kind == 1)
            names.assign(g_lstFenShiIndicators.begin(), g_lstFenShiIndicators.end());
        else if (kind == 2)
            names.assign(g_lstTickIndicators.begin(), g_lstTickIndicators.end());
        // Null means no restriction, for the K-line chart. Otherwise it points to the local list
        // of names, which lives only to the end of this block.
        const std::vector<CString>* restriction = kind == 0 ? nullptr : &names;
        BuildIndicatorMenu(popup->GetSubMenu(kSubPaneMenuPos), 0, 0, 0, LoadResText(kTextSubPaneIndicators),
                           restriction);
        BuildIndicatorMenu(popup->GetSubMenu(kMainMenuPos), 1, 1, 0, LoadResText(kTextMainIndicators), restriction);
        BuildIndicatorMenu(popup, kGroupsPos, 0, 1, LoadResText(kTextIndicatorGroups), restriction);
        BuildFormulaMenu(popup, kFormulasPos, LoadResText(kTextOtherFormulas));
    }
    RefreshFrameLayout();
    // Recorded even when the pop-up was not in the main menu. A caller therefore has to put the
    // pop-up in first, as a later call for the same kind returns at once.
    m_nChartMenuKind = kind;
}
