// CKLineView: the context menus built from the language tables and every command of the chart area.

#include <algorithm>
#include <array>

#include "charts/host/ChartLineFlags.h"
#include "charts/host/IndicatorMenus.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/OfferedIndicators.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "charts/kline/ReferenceLineDlg.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "core/XmlDocument.h"
#include "formula_ui/FormulaCommands.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "marketdata/Data.h"
#include "platform/FileSystem.h"
#include "platform/Menu.h"
#include "platform/WinApp.h"
#include "platform/wnd/WorkArea.h"
#include "prefs/DlgProduct.h"
#include "textres/TextRes.h"
#include "trading/FrameBars.h"
#include "trading/TradeModule.h"
#include "ui/pane/FrameMessages.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SelectDayDlg.h"

namespace {

// Turns right clicks and menu choices into actions on the chart being shown. BuildContextMenu
// loads a pop-up from the language table, prunes, fills and ticks it for the current chart kind,
// and ShowContextMenu tracks it; the choice comes back as a command through OnCommand to
// HandleCommand. That method tries the command tables first, then the numeric ranges, the drawing
// commands and finally a switch, so an early match hides a later one. The switches behind the
// ticks live partly in the view and its charts and partly in the program-wide configuration and
// usage habits. Menu entries are addressed by position as well as by command, which makes the
// order of removals and insertions matter.
constexpr UINT kMenuKLine = 105;
constexpr UINT kMenuTimeShare = 184;
constexpr UINT kMenuTick = 183;
constexpr UINT kMenuIndicator = 157;
constexpr UINT kCmdOrder = 8000;
constexpr UINT kCmdHollowFalling = 8001;
constexpr UINT kCmdSolidRising = 8002;
constexpr UINT kCmdSmooth = 8003;
constexpr UINT kCmdPositionLines = 8004;
constexpr UINT kCmdChartMode0 = 8006;
constexpr UINT kCmdPriceLinesFirst = 40012;
constexpr UINT kCmdPriceLinesLast = 40023;
constexpr UINT WM_TOOLS_COMMAND = WM_USER + 101;

// The tool strip's command for a price-line menu command; 0 for the ids of the range that have none. The menu's
// 40012 is the bid line (captioned and ticked so) and 40013 the ask line: they go to the strip's bid-line (110)
// and ask-line (109) switches.
WPARAM ToolStripCommand(UINT id) {
    switch (id) {
    case 40012:
        return 110; // bid line
    case 40013:
        return 109; // ask line
    case 40014:
    case 40023:
        return 104; // position (deal) lines
    case 40015:
        return 111; // position-average line
    case 40016:
        return 112; // pending-order lines
    case 40017:
        return 113; // every price line off
    default:
        // 40018 to 40022 end here: HandleCommand then posts nothing to the strip and just rebuilds
        // and redraws the lines.
        return 0;
    }
}
constexpr UINT kCmdStrip = 50232;
constexpr UINT kCmdColumn = 33350;
constexpr UINT kCmdTitle = 33351;
constexpr UINT kCmdLinkage = 33349;
constexpr UINT kCmdBack = 33337;
constexpr UINT kCmdCrossHair = 33443;
constexpr UINT kCmdPalette = 33442;
constexpr UINT kCmdWatchList = 33688;
constexpr UINT kCmdCustomPeriod = 32899;
constexpr UINT kCmdPrevPeriod = 32971;
constexpr UINT kCmdNextPeriod = 33479;
// HandleCommand tests this whole range before its switch. It ends below the strip command 50232
// and the period commands 50243 to 50245, so those still reach their own branches.
constexpr UINT kFirstDynamicIndicator = 41000;
constexpr UINT kLastDynamicIndicator = 50000;
// The kSetting values are slots of CConfig::m_nIntSettings, not command numbers.
constexpr int kSettingInfoColumn = 1;
constexpr int kSettingSmooth = 14;
constexpr int kSettingHollowFalling = 17;
constexpr int kSettingSolidRising = 18;
constexpr int kSettingStrip = 20;

// Without a text resource object the caption is empty; the menus are still built, with blank
// entries.
CString Text(UINT n) {
    CTextRes* texts = CTextRes::GetInstance();
    return texts ? texts->LoadStringW(n, 1) : CString();
}

// Period commands of the context menu and the tool bar, with their K-line period codes.
struct PeriodCommand {
    UINT nCommand;
    int nPeriod;
};
// Read in both directions: HandleCommand goes from command to period, PeriodTickCommand from
// period to command, and the first match wins. The periods with a custom count are left out
// because they share the entry kCmdCustomPeriod.
constexpr std::array<PeriodCommand, 11> kPeriodCommands = {{{32891, PERIOD_MIN1},
                                                            {50243, PERIOD_MIN3},
                                                            {32890, PERIOD_MIN5},
                                                            {32889, PERIOD_MIN15},
                                                            {32888, PERIOD_MIN30},
                                                            {32892, PERIOD_MIN60},
                                                            {50244, PERIOD_HOUR2},
                                                            {50245, PERIOD_HOUR4},
                                                            {32896, PERIOD_DAY},
                                                            {32897, PERIOD_WEEK},
                                                            {32898, PERIOD_MONTH}}};

// Main-chart styles 0..6 by their commands.
constexpr std::array<UINT, 7> kStyleCommands = {33471, 33472, 33473, 33480, 33474, 33478, 33477};

// Pairs a fixed command with the formula name that HandleCommand passes to the K-line chart's
// SelectIndicator.
struct FixedIndicator {
    UINT nCommand;
    const char16_t* pszName;
};
// The gaps in the numbers matter, because this table is searched before the switch. 33267, for
// one, is the indicator-overlay switch and would never be reached if it were listed here.
constexpr FixedIndicator kFixedIndicators[] = {
    {33250, u"MA"},       {33251, u"BOLL"},     {33252, u"MIKE"},     {33253, u"BBI"},      {33254, u"VOL"},
    {33255, u"MACD"},     {33256, u"RSI"},      {33257, u"KD"},       {33258, u"KDJ"},      {33259, u"W&R"},
    {33260, u"LW&R"},     {33261, u"ARBR"},     {33262, u"BIAS"},     {33263, u"OBV"},      {33264, u"CCI"},
    {33268, u"ENV"},      {33269, u"PBX"},      {33270, u"SAR"},      {33271, u"BBIBOLL"},  {33272, u"CDP"},
    {33273, u"DKX"},      {33274, u"EXPMA"},    {33275, u"RAIL"},     {33276, u"DMA"},      {33277, u"DMI"},
    {33278, u"MTM"},      {33279, u"PRICEOSC"}, {33280, u"TRIX"},     {33281, u"DDI"},      {33282, u"VMACD"},
    {33283, u"STD"},      {33284, u"ZIG"},      {33285, u"DBCD"},     {33286, u"DPO"},      {33287, u"ROC"},
    {33288, u"SI"},       {33289, u"SLOWKD"},   {33290, u"SRDM"},     {33291, u"VROC"},     {33292, u"VRSI"},
    {33293, u"B3612"},    {33294, u"CR"},       {33295, u"PSY"},      {33296, u"VR"},       {33297, u"ASI"},
    {33298, u"PVT"},      {33299, u"SOBV"},     {33300, u"WVAD"},     {33301, u"AMOUNT"},   {33302, u"OI"},
    {33303, u"ADTM"},     {33304, u"MFI"},      {33305, u"AD"},       {33306, u"ATR"},      {33307, u"MI"},
    {33308, u"MICD"},     {33309, u"RC"},       {33310, u"RCCD"},     {33311, u"SRMI"},     {33312, u"ZDZB"},
    {33313, u"QSS"},      {33314, u"QHLSR"},    {33315, u"LONG"},     {33316, u"SHORT"},    {33318, u"波段看盘"},
    {33319, u"波段预警"}, {33321, u"ZVOL"},     {33322, u"ZAMOUNT"},  {33436, u"股市黑洞"}, {33437, u"天河彩虹"},
    {33438, u"天河飞龙"}, {33439, u"天河江龙"}, {33440, u"天河魔王"}, {33441, u"BDDTQ"},
};

// The pane-count labels: text 7166, then "+1".."+4" with text 7168.
CString PaneCountLabel(int n) {
    // n counts the first pane too, so three panes read "+2".
    if (n <= 1)
        return Text(7166);
    CString label;
    label.Format(u"+%d", n - 1);
    return label + Text(7168);
}

// Positions outside the menu are ignored, so a shorter language menu loses fewer entries instead
// of failing. A removal moves every later entry up by one, which the callers' position lists take
// into account.
void RemoveAt(CMenu* pMenu, int nPos) {
    if (pMenu && nPos >= 0 && nPos < pMenu->GetMenuItemCount())
        pMenu->DeleteMenu(static_cast<UINT>(nPos), MF_BYPOSITION);
}

// The flags passed carry no MF_CHECKED, so an entry that needs a tick is relabelled first and
// ticked afterwards.
void Relabel(CMenu* pMenu, UINT nCommand, const CString& text) {
    if (pMenu)
        pMenu->ModifyMenu(nCommand, MF_BYCOMMAND | MF_STRING, nCommand, text);
}

// Sets a tick but never clears one: with bOn false the entry stays as the menu was loaded.
void Tick(CMenu* pMenu, UINT nCommand, bool bOn = true) {
    if (pMenu && bOn)
        pMenu->CheckMenuItem(nCommand, MF_BYCOMMAND | MF_CHECKED);
}

// The pane-count submenu of the time-share and tick menus: "1" and "+1".."+4", ticked at the chart's count.
void FillIntradayPaneMenu(CMenu* pPanes, int nPanes) {
    if (!pPanes)
        return;
    // The commands are 33323 + n, so 33324 to 33328 stand for one to five panes; HandleCommand
    // subtracts 33323 to get the count back.
    for (int n = 1; n <= 5; ++n) {
        const UINT id = 33323 + static_cast<UINT>(n);
        // GetMenuState answers -1 for a command the menu does not hold. Such an entry is appended
        // and an existing one relabelled, so no count appears twice.
        if (pPanes->GetMenuState(id, MF_BYCOMMAND) != static_cast<UINT>(-1))
            Relabel(pPanes, id, PaneCountLabel(n));
        else
            pPanes->AppendMenu(MF_STRING, id, PaneCountLabel(n));
    }
    if (nPanes >= 1 && nPanes <= 5)
        Tick(pPanes, 33323 + static_cast<UINT>(nPanes));
}

// The indicator names the time-share (kind 1) or the tick chart (kind 2) offers.
std::vector<CString> IntradayNames(int nKind) {
    // Any kind other than 1 yields the tick chart's names, so callers rule out the K-line chart
    // and the full tick list beforehand.
    const std::list<CString>& list = nKind == 1 ? g_lstFenShiIndicators : g_lstTickIndicators;
    return std::vector<CString>(list.begin(), list.end());
}

// A definition may go on the time-share or tick chart when its list names it or a user made it (type 0).
bool IntradayIndicatorAllowed(int nKind, const CString& name) {
    const std::vector<CString> names = IntradayNames(nKind);
    if (std::find(names.begin(), names.end(), name) != names.end())
        return true;
    CKLineData& store = CData::GetInstance()->m_kline;
    // The lock covers the reading of the found definition as well as the search, since f is a
    // pointer got from the store.
    CMyLock lock(&store.m_lock);
    const CFormularContent* f = store.FindFormula(name);
    return f != nullptr && f->m_bSystem == 0;
}

// The file of a product's reference lines in the account's drawing folder; empty when the account name could
// leave the user data folder.
CString ReferenceLineFile(int nCodeId, CString* pFolder) {
    const CString account = CConfig::GetInstance()->GetUserName();
    // The account name becomes one folder level of the path. A separator or a dot name would
    // change the level, and an empty name would drop it, so these give an empty path that the
    // callers take as "no file".
    if (account.IsEmpty() || account.Find(u'/') >= 0 || account.Find(u'\\') >= 0 || account == u"." || account == u"..")
        return CString();
    CString folder;
    // Nothing is put between the program folder and "UserData", so GetAppDir has to end with a
    // separator. Account "demo" and product 1234 give UserData/demo/DrawLineData/1234.xml under
    // it.
    folder.Format(u"%sUserData/%s/DrawLineData", GetAppDir().GetString(), account.GetString());
    if (pFolder)
        *pFolder = folder;
    CString path;
    path.Format(u"%s/%d.xml", folder.GetString(), nCodeId);
    return path;
}

// The days items of the time-share menu: 1 day 33346, 2..6 days 33340..33344, any other count 33345.
UINT DaysCommand(int nDays) {
    // The inverse of the day commands in HandleCommand: 4 days give 33340 + 2 = 33342, and 33342
    // there gives 33342 - 33340 + 2 = 4 days.
    if (nDays == 1)
        return 33346;
    if (nDays >= 2 && nDays <= 6)
        return 33340 + static_cast<UINT>(nDays - 2);
    // The entry that opens the day dialog also takes the tick for counts without an entry of their
    // own, such as 7.
    return 33345;
}

} // namespace

int CKLineView::DrawToolOfCommand(UINT nCommand) {
    // The leading :: picks the catalogue's free function; without it the member would call itself
    // without end.
    return ::DrawToolOfCommand(nCommand);
}

// The drawing commands 697..733: the tool of every chart kind (see SetDrawToolOfEveryKind), the Snail Calendar
// (K-line only), delete-selected and delete-all on every pane's layer, the properties of the hot pane's object.
bool CKLineView::OnDrawingCommand(UINT id) {
    // The palette command lies outside the drawing range, so it is answered before the range test
    // below.
    if (id == kCmdPalette) {
        // The drawing-tool button shows pressed while the palette is shown: pressed again, it closes the palette
        // as its close box does.
        if (m_palette.GetSafeHwnd() && m_palette.IsWindowVisible()) {
            m_palette.OnCloseBox();
            SyncPaletteButton();
        } else {
            ShowPalette();
        }
        return true;
    }
    if (id < kDrawCmdNoTool || id > 733)
        return false;
    // -2 means that the command sets no tool, and it goes on to the switch. Any other value is
    // handed on as a tool.
    if (const int tool = DrawToolOfCommand(id); tool != -2) {
        SetDrawToolOfEveryKind(tool);
        if (id == kDrawCmdNoTool) // also what the palette's close box sends once it hid
            SyncPaletteButton();
        return true;
    }
    switch (id) {
    case kDrawCmdSnailCalendar:
        if (m_nChartKind == 0)
            m_klineLayers[0].ShowSnailCalendar();
        break;
    case kDrawCmdDeleteSelected:
    case kDrawCmdDeleteAll:
        // Objects are placed, selected and deleted on every pane of every chart kind: both reach all five layers.
        for (int p = 0; p < kPaneCount; ++p)
            if (CDrawLayer* layer = DrawLayerOf(p))
                id == kDrawCmdDeleteAll ? layer->DeleteAll() : layer->DeleteSelected();
        break;
    case kDrawCmdProperties: {
        // The hot pane is kept per layer class, not per view. For a kind without drawing layers
        // the tick class's pane is read, but DrawLayerOf then answers null and nothing is edited.
        const int pane = m_nChartKind == 0   ? CKlineDrawLayer::s_kind.nHotPane
                         : m_nChartKind == 1 ? CFenShiDrawLayer::s_kind.nHotPane
                                             : CTickDrawLayer::s_kind.nHotPane;
        if (CDrawLayer* layer = DrawLayerOf(pane))
            layer->EditProperties();
        break;
    }
    default:
        break;
    }
    // The whole drawing range counts as handled, even a number that matched no case, so it does
    // not go on to HandleCommand's switch or the base class.
    return true;
}

CDrawLayer* CKLineView::DrawLayerOf(int nPane) {
    // Callers may pass a hot pane index as it stands: one outside 0 to 4 gives null instead of a
    // read past the arrays.
    if (nPane < 0 || nPane >= kPaneCount)
        return nullptr;
    switch (m_nChartKind) {
    case 0:
        return &m_klineLayers[nPane];
    case 1:
        return &m_fenshiLayers[nPane];
    case 2:
        return &m_tickLayers[nPane];
    default:
        return nullptr;
    }
}

CRect CKLineView::PalettePlace(CRect palette, bool bFirst, const CRect& link, const RECT& chartWork,
                               const RECT* pPlaceWork) {
    // A chart at its screen's right edge would put most of the palette, its close box included, off the screen: where
    // it does not fit beside the bar it opens under the bar's right end, so that it covers neither the bar's pencil,
    // which closes it again, nor the other buttons.
    if (bFirst) {
        // With a work area from 0 to 1920 and a palette 200 wide, a link button ending at 1000
        // puts the palette's left edge at 1000, level with the button. One ending at 1900 would
        // need 2100, so the palette goes below the button with its right edge at 1900 and its left
        // at 1700.
        if (link.right + palette.Width() <= chartWork.right)
            palette.OffsetRect(link.right - palette.left, link.top - palette.top);
        else
            palette.OffsetRect(std::min<int>(link.right, chartWork.right) - palette.right, link.bottom - palette.top);
    } else if (pPlaceWork != nullptr) {
        // A place the trader chose is returned untouched, even when part of the palette hangs over
        // a screen edge; it is enough that a screen holds its centre.
        return palette;
    }
    // Pulls the palette back inside the work area, with the left and top limits applied last. A
    // palette larger than the area therefore keeps its left and top edges visible. For example,
    // top 900 with height 400 in an area ending at 1040 becomes 640.
    const int x = std::max<int>(chartWork.left, std::min<int>(palette.left, chartWork.right - palette.Width()));
    const int y = std::max<int>(chartWork.top, std::min<int>(palette.top, chartWork.bottom - palette.Height()));
    palette.OffsetRect(x - palette.left, y - palette.top);
    return palette;
}

void CKLineView::ShowPalette() {
    // The full tick list has no drawing layers, so the palette would have nothing to act on.
    if (m_nChartKind == 4 || !m_palette.GetSafeHwnd())
        return;
    CRect palette;
    m_palette.GetWindowRect(&palette);
    // The chart's screen: the one that holds its title bar's link button; the primary one's work area without one.
    const CRect link = m_title.GetLinkButtonRect();
    RECT chartWork{};
    if (!GetWorkAreaAt(link.CenterPoint(), &chartWork))
        SystemParametersInfo(SPI_GETWORKAREA, 0, &chartWork, 0);
    RECT placeWork{};
    // The place counts as usable when some screen holds the palette's centre; otherwise a null
    // work area makes PalettePlace bring it back to the chart's screen.
    const bool placed = GetWorkAreaAt(palette.CenterPoint(), &placeWork) != FALSE;
    const CRect at = PalettePlace(palette, !m_bPalettePlaced, link, chartWork, placed ? &placeWork : nullptr);
    // From now on the palette reopens where it was left instead of beside the link button.
    m_bPalettePlaced = true;
    // SWP_NOSIZE makes the two zero sizes irrelevant. Neither this call nor the show below
    // activates the palette, so the keyboard stays with the chart.
    m_palette.SetWindowPos(nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_palette.ShowWindow(SW_SHOWNOACTIVATE);
    SyncPaletteButton();
}

// The state is read from the palette window rather than tracked, so this has to run after each
// show or hide; called before, it would leave the button in its old state.
void CKLineView::SyncPaletteButton() {
    m_title.m_bDrawToolBarShown = m_palette.GetSafeHwnd() && m_palette.IsWindowVisible();
    m_title.UpdateToolChecks();
}

// ---- context menus ---------------------------------------------------------------------------------------------

void CKLineView::AppendChartModeMenu(CMenu* pMenu) {
    CMenu sub;
    sub.CreatePopupMenu();
    const int mode = CUserUsageHabit::GetInstance()->m_nChartMode;
    for (int i = 0; i < 3; ++i) {
        // The commands are 8006 to 8008 and their captions lie three apart: texts 33454, 33457 and
        // 33460.
        sub.AppendMenu(MF_STRING, kCmdChartMode0 + static_cast<UINT>(i), Text(33454 + 3 * static_cast<UINT>(i)));
        sub.CheckMenuItem(kCmdChartMode0 + static_cast<UINT>(i), MF_BYCOMMAND | (i == mode ? MF_CHECKED : 0));
    }
    // Detached because the parent menu owns the pop-up from here on; otherwise the end of the
    // local CMenu would destroy it while the parent still refers to it.
    pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), Text(63511));
}

// Null also stands for the full tick list and for a view without a chart yet. Callers that read
// null as "the K-line chart" therefore check that the kind is 0 to 2 first.
CIntradayChart* CKLineView::ActiveIntradayChart() {
    if (m_nChartKind == 1)
        return &m_fenshi;
    if (m_nChartKind == 2)
        return &m_tick;
    return nullptr;
}

void CKLineView::FillTimeShareMenu(CMenu* pPopup) {
    if (CMenu* indicators = pPopup->GetSubMenu(6)) {
        const std::vector<CString> names = IntradayNames(1);
        RemoveAt(indicators, 0);
        BuildIndicatorMenu(indicators, 0, 0, 0, Text(6069), &names);
        BuildIndicatorMenu(indicators, 1, 0, 1, Text(6070), &names);
        if (const IMainView* view = GetMainView())
            view->BuildPageMenu(indicators, 2, &names);
    }
    Tick(pPopup, kCmdCrossHair, m_fenshi.m_bCrossHair != 0);
    Tick(pPopup, 33232);
    if (m_fenshi.m_bData && m_fenshi.m_nDayCount != -1 && m_fenshi.m_days.days[0].nKept[2] == 0)
        Tick(pPopup, DaysCommand(m_fenshi.m_nDays));
    // Each position applies to the menu as the earlier removals left it. The two 13s take the
    // loaded entries 13 and 14, then 11 down to 6 go, then 2 and 0, and the final 5 by then means
    // the loaded entry 15. Left over are the loaded entries 1, 3, 4, 5, 12 and those from 16 on.
    // Changing one number shifts the meaning of those after it.
    for (int pos : {13, 13, 11, 10, 9, 8, 7, 6, 2, 0, 5})
        RemoveAt(pPopup, pos);
    // Position 3 holds after the removals: it is the loaded entry 5, counted from 0.
    FillIntradayPaneMenu(pPopup->GetSubMenu(3), m_fenshi.GetPaneCount());
    Relabel(pPopup, kCmdWatchList, Text(33481));
    // The separator goes in before the order entry. Counted from the remaining entries it lands
    // after the second one; inserted after the order entry, the same position would put it one
    // entry higher.
    pPopup->InsertMenu(2, MF_BYPOSITION | MF_SEPARATOR, 0, u"");
    pPopup->InsertMenu(0, MF_BYPOSITION | MF_STRING, kCmdOrder, Text(63540));
}

void CKLineView::FillTickMenu(CMenu* pPopup) {
    if (CMenu* indicators = pPopup->GetSubMenu(5)) {
        const std::vector<CString> names = IntradayNames(2);
        BuildIndicatorMenu(indicators, 0, 0, 0, Text(6069), &names);
        BuildIndicatorMenu(indicators, 1, 0, 1, Text(6070), &names);
        if (const IMainView* view = GetMainView())
            view->BuildPageMenu(indicators, 2, &names);
    }
    // Traced like the time-share list: 12 and 13 go, then 10 down to 5, then 2 and 0; the two 5s
    // then take the loaded entries 15 and 16 and the final 4 takes 14. The loaded entries 1, 3, 4,
    // 11 and those from 17 on remain, so the pane menu read below at position 2 is the loaded
    // entry 4.
    for (int pos : {12, 12, 10, 9, 8, 7, 6, 5, 2, 0, 5, 5, 4})
        RemoveAt(pPopup, pos);
    FillIntradayPaneMenu(pPopup->GetSubMenu(2), m_tick.GetPaneCount());
    pPopup->InsertMenu(2, MF_BYPOSITION | MF_SEPARATOR, 0, u"");
    pPopup->InsertMenu(0, MF_BYPOSITION | MF_STRING, kCmdOrder, Text(63540));
    Relabel(pPopup, kCmdWatchList, Text(33481));
    Tick(pPopup, kCmdCrossHair, m_tick.m_bCrossHair);
    Tick(pPopup, 33231);
}

HMENU CKLineView::BuildContextMenu() {
    if (m_nChartKind < 0 || m_nChartKind > 2)
        return nullptr;
    CIntradayChart* intraday = ActiveIntradayChart();
    // A selected indicator brings up the indicator menu instead of the chart's own, so the choice
    // of menu depends on the selection as well as on the kind.
    const CString selected = intraday ? intraday->GetSelectedObjectName() : m_kline.GetSelectedObjectName();
    const UINT chartMenu = m_nChartKind == 0 ? kMenuKLine : (m_nChartKind == 1 ? kMenuTimeShare : kMenuTick);
    // The loaded menu stays the language table's; its first pop-up is taken out of it and handed on.
    CMenu* owner = LoadLangMenu(static_cast<WORD>(selected.IsEmpty() ? chartMenu : kMenuIndicator));
    if (!owner)
        return nullptr;
    CMenu* popup = owner->GetSubMenu(0);
    if (!popup)
        return nullptr;
    if (!selected.IsEmpty()) {
        if (CMenu* panes = m_nChartKind == 0 ? popup->GetSubMenu(15) : nullptr)
            while (panes->GetMenuItemCount() > 5)
                RemoveAt(panes, 5);
    } else if (intraday) {
        if (m_nChartKind == 1)
            FillTimeShareMenu(popup);
        else
            FillTickMenu(popup);
        AppendChartModeMenu(popup);
        // Deleted wherever the loaded menu has it and appended again, so that the strip entry
        // comes last with its own caption. FillTimeShareMenu and FillTickMenu must be done by now,
        // because their position lists count the menu as it was loaded.
        popup->DeleteMenu(kCmdStrip, MF_BYCOMMAND);
        popup->AppendMenu(MF_STRING, kCmdStrip, Text(64789));
    } else {
        if (CMenu* indicators = popup->GetSubMenu(10)) {
            BuildIndicatorMenu(indicators, 0, 1, 0, Text(6068), nullptr);
            BuildIndicatorMenu(indicators, 1, 0, 0, Text(6069), nullptr);
            BuildIndicatorMenu(indicators, 2, 0, 1, Text(6070), nullptr);
            if (const IMainView* view = GetMainView())
                view->BuildPageMenu(indicators, 3, nullptr);
        }
        popup->DeleteMenu(33347, MF_BYCOMMAND);
        // The same position twice: the second call takes the entry that moved into the place of
        // the first.
        RemoveAt(popup, 21);
        RemoveAt(popup, 21);
        if (CMenu* panes = popup->GetSubMenu(15)) {
            panes->DeleteMenu(33329, MF_BYCOMMAND);
            panes->DeleteMenu(33330, MF_BYCOMMAND);
            Relabel(panes, 33324, Text(7166));
            for (int n = 2; n <= 5; ++n)
                Relabel(panes, 33323 + static_cast<UINT>(n), PaneCountLabel(n));
        }
        popup->DeleteMenu(33380, MF_BYCOMMAND);
        Tick(popup, kCmdCrossHair, m_kline.m_bCrossHair);
        Tick(popup, 33371, m_kline.m_bCoordinateReverse);
        Tick(popup, 33373, m_kline.m_bFuTuCoordinateReverse);
        // Indexed by the coordinate type. The order 33365, 33370, 33369 is not ascending and has
        // to agree with HandleCommand, which turns the same commands into types 0, 1 and 2.
        static const UINT kCoordinates[] = {33365, 33370, 33369};
        if (m_kline.m_nCoordinateType >= 0 && m_kline.m_nCoordinateType <= 2)
            Tick(popup, kCoordinates[m_kline.m_nCoordinateType]);
        // A style outside 0 to 6 leaves the styles unticked; the test also keeps the index inside
        // the table.
        if (m_kline.m_nKlineType >= 0 && m_kline.m_nKlineType <= 6)
            Tick(popup, kStyleCommands[static_cast<std::size_t>(m_kline.m_nKlineType)]);
        Tick(popup, 33233);
        Tick(popup, PeriodTickCommand(m_kline.m_nPeriod));
        const int panes = m_kline.GetPaneCount();
        if (panes >= 1 && panes <= 5)
            Tick(popup, 33323 + static_cast<UINT>(panes));
        Tick(popup, 33267, m_kline.m_bZhiBiaoOverlay);
        // One of two entries gets the tick: 33362, which overlays a product, while there is an
        // overlay, and 33363, which removes them, while there is none.
        Tick(popup, m_kline.m_overlays.empty() ? 33363 : 33362);
        const int adjustment = CConfig::GetInstance()->m_nMainViewMode;
        if (adjustment >= 0 && adjustment <= 2)
            Tick(popup, 33245 + static_cast<UINT>(adjustment));
        // Cuts the menu to its first 20 entries before the program's own entries are appended;
        // done later, the cut would take those too.
        if (popup->GetMenuItemCount() > 20)
            while (popup->GetMenuItemCount() > 20)
                RemoveAt(popup, 20);
        popup->DeleteMenu(kCmdColumn, MF_BYCOMMAND);
        popup->DeleteMenu(kCmdCrossHair, MF_BYCOMMAND);
        popup->DeleteMenu(kCmdPalette, MF_BYCOMMAND);
        // Listed from high to low, so no removal shifts a position still to come. The numbers
        // count the menu after the deletions by command above, which therefore have to stay in
        // front.
        for (int pos : {14, 13, 12, 10, 9, 8, 4, 2})
            RemoveAt(popup, pos);
        popup->DeleteMenu(kCmdBack, MF_BYCOMMAND);
        popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, kCmdOrder, Text(63540));
        AppendChartModeMenu(popup);
        popup->DeleteMenu(kCmdStrip, MF_BYCOMMAND);
        popup->AppendMenu(MF_STRING, kCmdStrip, Text(64789));
        const CConfig* config = CConfig::GetInstance();
        // These three ticks show program-wide settings read as the menu is built, while the
        // position-line tick further down comes from this view's own trade lines.
        popup->AppendMenu(MF_STRING | (config->m_nIntSettings[kSettingHollowFalling] ? MF_CHECKED : 0),
                          kCmdHollowFalling, Text(5113));
        popup->AppendMenu(MF_STRING | (config->m_nIntSettings[kSettingSolidRising] ? MF_CHECKED : 0), kCmdSolidRising,
                          Text(5114));
        popup->AppendMenu(MF_STRING | (config->m_nIntSettings[kSettingSmooth] ? MF_CHECKED : 0), kCmdSmooth,
                          Text(4142));
        popup->AppendMenu(MF_STRING | (m_tradeLines.m_bShowPositionLines ? MF_CHECKED : 0), kCmdPositionLines,
                          Text(63532));
        Relabel(popup, kCmdWatchList, Text(33481));
    }
    // Done for each kind and for the indicator menu too; a command that the menu at hand lacks is
    // simply not ticked.
    Tick(popup, kCmdColumn, m_nColumnFlag != 0);
    Tick(popup, kCmdStrip, m_nStripFlag != 0);
    Tick(popup, kCmdTitle, m_nTitleFlag != 0);
    Tick(popup, kCmdLinkage, m_nStateWord != 0);
    // The handle is read before the entry leaves its owner. RemoveMenu, unlike DeleteMenu, takes
    // the pop-up out without destroying it, so the handle stays valid and the caller becomes
    // responsible for it.
    const HMENU result = owner->GetSubMenuHandle(0);
    owner->RemoveMenu(0, MF_BYPOSITION);
    return result;
}

UINT CKLineView::PeriodTickCommand(int nPeriod) {
    // The three periods with a free count share the one entry that opens the custom-period dialog,
    // whatever the count is.
    if (nPeriod == PERIOD_NDAYS || nPeriod == PERIOD_NMINUTES || nPeriod == PERIOD_NHOURS)
        return kCmdCustomPeriod;
    for (const PeriodCommand& p : kPeriodCommands)
        if (p.nPeriod == nPeriod)
            return p.nCommand;
    return 0;
}

void CKLineView::ShowContextMenu() {
    CMenu menu;
    // A null handle fails to attach, which covers both a kind without a menu and a missing
    // language menu. Once attached, the local CMenu owns the pop-up and destroys it after
    // tracking.
    if (!menu.Attach(BuildContextMenu()))
        return;
    POINT pt{};
    GetCursorPos(&pt);
    // Without TPM_RETURNCMD the choice is sent to this view as a command and reaches HandleCommand
    // by way of OnCommand.
    menu.TrackPopupMenu(0, pt.x, pt.y, this);
}

void CKLineView::OnPaneCountMenu(int x, int y) {
    // TrackPopupMenu runs its own message loop, so a second request can arrive while the first
    // menu is still open; it is dropped.
    if (m_bPaneMenuOpen)
        return;
    POINT pt{x, y};
    ClientToScreen(&pt);
    CMenu menu;
    menu.CreatePopupMenu();
    for (int n = 1; n <= 5; ++n)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(n), PaneCountLabel(n));
    const int count = GetPaneCount();
    if (count >= 1 && count <= 5)
        menu.CheckMenuItem(static_cast<UINT>(count), MF_BYCOMMAND | MF_CHECKED);
    m_bPaneMenuOpen = TRUE;
    // The entries' numbers are the pane counts themselves. TPM_RETURNCMD with TPM_NONOTIFY returns
    // the choice here and keeps the small numbers 1 to 5 out of OnCommand. A dismissed menu gives
    // 0 and changes nothing.
    const int m = static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, this));
    m_bPaneMenuOpen = FALSE;
    if (m >= 1 && m <= 5)
        SetPaneCount(m);
    if (IsBuilt())
        m_screen.InvalidateWnd(0, &m_tick, nullptr);
}

void CKLineView::SetPaneCount(int n) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // The stored count is passed down but not up: the K-line chart's count is kept for all three
    // kinds, the time-share chart's for itself and the tick chart, and the tick chart's for
    // itself. Three panes chosen on the time-share chart therefore leave the K-line count as it
    // was.
    switch (m_nChartKind) {
    case 0:
        m_kline.SetSubPaneCount(n);
        habit->SetKLineViewCount(m_nSection, n);
        habit->SetFenshiViewCount(m_nSection, n);
        habit->SetTickViewCount(m_nSection, n);
        break;
    case 1:
        m_fenshi.SetSubPaneCount(n);
        habit->SetFenshiViewCount(m_nSection, n);
        habit->SetTickViewCount(m_nSection, n);
        break;
    case 2:
        m_tick.SetSubPaneCount(n);
        habit->SetTickViewCount(m_nSection, n);
        break;
    default:
        return;
    }
    m_tabStrip.RefreshTabs();
}

void CKLineView::SelectIndicatorByName(const CString& name) {
    if (!IsBuilt())
        return;
    // The K-line chart is given any name, while the other two take a name from their list or a
    // user's own formula. A refused name returns before the tabs are refreshed.
    if (m_nChartKind == 0) {
        m_kline.SelectIndicator(name);
    } else if ((m_nChartKind == 1 || m_nChartKind == 2) && IntradayIndicatorAllowed(m_nChartKind, name)) {
        if (m_nChartKind == 1)
            m_fenshi.SelectIndicator(name);
        else
            m_tick.SelectIndicator(name);
    } else {
        return;
    }
    m_tabStrip.RefreshTabs();
}

void CKLineView::RequestTimeShareDays(DWORD dwDay, int nDays) {
    // Works on the time-share chart even while another kind is shown: HandleCommand sets the day
    // and count this way before it switches to kind 1.
    m_fenshi.m_nDayTime = dwDay;
    m_fenshi.m_nDays = nDays;
    if (m_fenshi.RequestData(true, false))
        m_fenshi.UpdateBarInfo();
    if (IsBuilt())
        m_screen.InvalidateWnd(0, &m_fenshi, nullptr);
}

void CKLineView::ToggleCrossHair() {
    // The three charts have a cross-hair switch each, so turning it on in one leaves the others
    // alone. The full tick list has none, and the command does nothing there.
    switch (m_nChartKind) {
    case 0:
        m_kline.m_bCrossHair = !m_kline.m_bCrossHair;
        m_kline.SaveLayout(nullptr);
        m_kline.UpdateBarInfo();
        m_kline.Redraw();
        break;
    case 1:
        m_fenshi.m_bCrossHair = m_fenshi.m_bCrossHair ? 0 : 1;
        m_fenshi.SaveLayout(nullptr);
        m_fenshi.UpdateBarInfo();
        m_screen.InvalidateWnd(0, &m_fenshi, nullptr);
        break;
    case 2:
        m_tick.m_bCrossHair = !m_tick.m_bCrossHair;
        m_tick.SaveLayout(nullptr);
        m_tick.UpdateBarInfo();
        m_screen.InvalidateWnd(0, &m_tick, nullptr);
        break;
    default:
        break;
    }
}

// ---- commands ---------------------------------------------------------------------------------------------------

void CKLineView::SetMainStyleCommand(UINT nCommand) {
    for (std::size_t i = 0; i < kStyleCommands.size(); ++i)
        if (kStyleCommands[i] == nCommand)
            m_kline.SetKlineType(static_cast<int>(i));
}

void CKLineView::StepPeriod(bool bNext) {
    const std::vector<PeriodEntry>& list = CConfig::GetInstance()->m_vecPeriods;
    if (list.empty())
        return;
    const int n = static_cast<int>(list.size());
    // The tick chart stands in the period list as code 0, so stepping can pass from a K-line
    // period to the tick chart and back.
    const int current = m_nChartKind == 2 ? 0 : m_kline.m_nPeriod;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)].nKind == current) {
            at = i;
            break;
        }
    if (at < 0)
        at = bNext ? 0 : n - 1;
    int found = -1;
    for (int step = 1; step <= n; ++step) {
        // C++ keeps the sign in a remainder, hence the second + n. With 5 entries, stepping back
        // from index 0 gives -1 % 5 = -1, then 4. The last step, n, comes back to the starting
        // entry, so the search ends even if no other entry is visible; with none visible at all
        // nothing changes.
        const int i = ((at + (bNext ? step : -step)) % n + n) % n;
        if (list[static_cast<std::size_t>(i)].nVisible) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    const int code = list[static_cast<std::size_t>(found)].nKind;
    if (code == 0) {
        SwitchChart(2);
        return;
    }
    // The period is set before the switch, so the K-line chart already has it when it becomes the
    // shown one.
    m_kline.SetPeriod(code, FALSE);
    if (m_nChartKind == 2)
        SwitchChart(0);
}

void CKLineView::ToggleStrip() {
    m_nStripFlag = m_nStripFlag ? 0 : 1;
    ShowStrip(m_nStripFlag);
    // The flag goes into the configuration as well as the view, so the choice is not tied to this
    // chart alone. The layout follows because the strip's height is given to or taken from the
    // chart.
    CConfig::GetInstance()->m_nIntSettings[kSettingStrip] = m_nStripFlag;
    LayoutWidgets();
}

BOOL CKLineView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // HandleCommand works on the bare number, so menus, buttons and posted commands are treated
    // alike; what it refuses goes to the base class.
    if (HandleCommand(id))
        return TRUE;
    return IBusinessWnd::OnCommand(wParam, lParam);
}

// True means that the command was taken, even if the current chart kind made it do nothing; false
// passes it on. A new case in the switch needs a number outside the tables and ranges tested
// before it, or it is never reached.
bool CKLineView::HandleCommand(UINT id) {
    CConfig* config = CConfig::GetInstance();
    for (const PeriodCommand& p : kPeriodCommands)
        if (p.nCommand == id) {
            m_kline.SetPeriod(p.nPeriod, TRUE);
            SwitchChart(0);
            FrameBars::SetCurrentCommand(p.nCommand);
            return true;
        }
    for (const FixedIndicator& f : kFixedIndicators)
        if (f.nCommand == id) {
            m_kline.SelectIndicator(f.pszName);
            m_tabStrip.RefreshTabs();
            return true;
        }
    for (std::size_t i = 0; i < kStyleCommands.size(); ++i)
        if (kStyleCommands[i] == id) {
            m_kline.SetKlineType(static_cast<int>(i));
            return true;
        }
    if (id >= kFirstDynamicIndicator && id <= kLastDynamicIndicator) {
        if (m_nChartKind < 0 || m_nChartKind > 2)
            return true;
        // The entries the context menu of the kind shows, made again to find the command's name.
        CMenu scratch;
        scratch.CreatePopupMenu();
        // Three blank entries provide the positions 0 to 2 at which the indicator groups are
        // built.
        for (int i = 0; i < 3; ++i)
            scratch.AppendMenu(MF_STRING, 0, u"");
        if (m_nChartKind == 0) {
            // The arguments match those of BuildContextMenu, so a command leads back to the
            // caption the trader saw. A change to the groups in one place needs the same change in
            // the other.
            BuildIndicatorMenu(&scratch, 0, 1, 0, Text(6068), nullptr);
            BuildIndicatorMenu(&scratch, 1, 0, 0, Text(6069), nullptr);
            BuildIndicatorMenu(&scratch, 2, 0, 1, Text(6070), nullptr);
        } else {
            const std::vector<CString> names = IntradayNames(m_nChartKind);
            int pos = 0;
            if (m_nChartKind == 1)
                BuildIndicatorMenu(&scratch, pos++, 1, 0, Text(6068), &names);
            BuildIndicatorMenu(&scratch, pos++, 0, 0, Text(6069), &names);
            BuildIndicatorMenu(&scratch, pos, 0, 1, Text(6070), &names);
        }
        CString text;
        if (FindMenuText(&scratch, id, text)) {
            // The indicator's name is the caption up to its first blank; a caption without one is
            // taken whole.
            const int blank = text.Find(u' ');
            SelectIndicatorByName(blank < 0 ? text : text.Left(blank));
        }
        return true;
    }
    if (id >= IMainView::kFirstPageMenuCommand && id <= IMainView::kLastPageMenuCommand) {
        // Showing a page destroys this view: the main view does it once this command has returned.
        if (IMainView* view = GetMainView())
            view->GetViewWnd()->PostMessage(WM_COMMAND, id, 0);
        return true;
    }
    if (OnDrawingCommand(id))
        return true;
    if (id >= 33324 && id <= 33328) {
        // 33326 gives 3 panes.
        SetPaneCount(static_cast<int>(id) - 33323);
        return true;
    }
    if (id >= 32760 && id <= 32766) {
        // Posted, not sent, so the parent acts after this handler has returned; it receives the
        // command and the view's product.
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_USER + 300, id, m_nCodeId);
        return true;
    }
    if (id >= 9513 && id <= 9518) {
        // The title bar's button numbers lie 9500 below the commands, so 9513 to 9518 press
        // buttons 13 to 18.
        m_title.OnButtonClick(static_cast<int>(id) - 9500);
        return true;
    }
    // Taken without any action, which keeps these numbers from the base class.
    if ((id >= 9600 && id <= 9620) || id == 33352)
        return true;
    switch (id) {
    case kCmdBack:
        OnEnterEscKey(0);
        return true;
    case 33233:
        SwitchChart(0);
        return true;
    case 33232:
        // Goes back to one day, the current one, so a past day or a longer span chosen earlier
        // does not stay when the time-share chart is asked for by name.
        RequestTimeShareDays(0, 1);
        SwitchChart(1);
        return true;
    case 33231:
        SwitchChart(2);
        return true;
    case 33380:
        // The day comes from the K-line chart's cursor and is set before the switch, so the
        // time-share chart opens on that day.
        RequestTimeShareDays(m_kline.GetCursorDayTime(), 1);
        SwitchChart(1);
        return true;
    case 33346:
    case 33340:
    case 33341:
    case 33342:
    case 33343:
    case 33344:
        // 33343 gives 33343 - 33340 + 2 = 5 days; 33346 lies outside that sequence and stands for
        // one.
        RequestTimeShareDays(0, id == 33346 ? 1 : static_cast<int>(id) - 33340 + 2);
        return true;
    case 33345: {
        CSelectDayDlg dlg(this);
        // Dividing by 86400 and multiplying again cuts the time of day and leaves the start of the
        // day in seconds: 100000 becomes 86400.
        if (dlg.DoModal() == IDOK)
            RequestTimeShareDays(static_cast<DWORD>(dlg.m_tmSelectDay / 86400 * 86400), 1);
        return true;
    }
    case 33244:
        ChooseProduct();
        return true;
    case 33362: {
        CDlgProduct dlg(this);
        dlg.m_nMode = 3;
        if (dlg.DoModal() == IDOK && dlg.m_pSelected)
            m_kline.SetOverlayProduct(dlg.m_pSelected->nCodeId);
        return true;
    }
    case kCmdOrder:
        TradeModule::OpenOrderDlgForSymbol(m_nCodeId, 0, 0);
        return true;
    case 32919:
        EditReferenceLines();
        return true;
    case kCmdWatchList:
        CData::GetInstance()->m_zixuan.AddCode(u"自选板块", m_nCodeId);
        return true;
    case 5005:
        Refresh();
        return true;
    case 5004:
        m_title.OnButtonClick(26);
        return true;
    case kCmdCustomPeriod: {
        CRenYiZhouqi dlg(this);
        if (dlg.DoModal() == IDOK) {
            m_kline.SetPeriod(dlg.m_nResultPeriod, TRUE);
            SwitchChart(0);
            FrameBars::SetCurrentCommand(kCmdCustomPeriod);
            if (IMainFrame* frame = IMainFrame::Get())
                frame->SaveLatestPage(); // the custom count outlives a kill, as the formula dialogs' OK does
        } else {
            m_title.UpdatePeriodLabel(); // what the chart shows, not the box's previous entry
            FrameBars::RestoreCurrentCommand();
        }
        return true;
    }
    case kCmdPrevPeriod:
    // Elsewhere than on the K-line and tick charts the command is taken but does nothing, since
    // the time-share chart has no period to step.
    case kCmdNextPeriod:
        if (m_nChartKind == 0 || m_nChartKind == 2)
            StepPeriod(id == kCmdNextPeriod);
        return true;
    case 32975:
    case 32976:
        StepIndicator(id == 32976);
        return true;
    case 33267:
        if (m_nChartKind == 0)
            m_kline.SetIndicatorOverlay(!m_kline.m_bZhiBiaoOverlay);
        else if (m_nChartKind == 1)
            m_fenshi.SetMultiOverlay(m_fenshi.m_bMultiOverlay ? 0 : 1);
        else
            return true;
        m_tabStrip.RefreshTabs();
        return true;
    case FORMULA_CMD_PARAMS:
    case FORMULA_CMD_EDIT:
    case FORMULA_CMD_EXPLAIN: {
        // The indicator selected in the chart shown; recomputed after a first-button answer.
        const CIndicatorSeries* selected = m_nChartKind == 0   ? m_kline.m_pSelSeries
                                           : m_nChartKind == 1 ? m_fenshi.m_pSelSeries
                                           : m_nChartKind == 2 ? m_tick.m_pSelSeries
                                                               : nullptr;
        // Without a selected indicator nothing is run. A cancelled dialog leaves the chart alone,
        // because the recalculation depends on the command's answer.
        if (selected && RunIndicatorCommand(id, selected->m_strName, this)) {
            if (m_nChartKind == 0)
                m_kline.RecalcSelectedIndicator();
            else if (m_nChartKind == 1)
                m_fenshi.RecalcSelectedIndicator();
            else
                m_tick.RecalcSelectedIndicator();
            if (id == FORMULA_CMD_EDIT) {
                // The main menu's chart pop-up lists the formulas: it goes, to be built again on activation.
                if (IMainView* main = GetMainView())
                    main->ResetChartPopup();
                IBusinessWnd::SetActiveBusinessWnd(this);
            }
        }
        return true;
    }
    case 33415:
        if (m_nChartKind > 2 || m_nChartKind < 0)
            return true;
        // Deletes on answer 1 alone; any other way of closing the box leaves the indicator.
        if (ShowMessageBox(Text(6075), 0x24, CString()) != 1)
            return true;
        // The tab strip is the chart's own setting, changed only by its 指标栏: a deletion leaves it as it is, on
        // this chart and on the charts made later.
        if (m_nChartKind == 0)
            m_kline.DeleteSelectedIndicator();
        else if (m_nChartKind == 1)
            m_fenshi.DeleteSelectedIndicator();
        else
            m_tick.DeleteSelectedIndicator();
        m_tabStrip.RefreshTabs();
        LayoutWidgets();
        return true;
    case kCmdCrossHair:
        ToggleCrossHair();
        return true;
    case 33371:
        if (m_nChartKind == 0)
            m_kline.SetCoordinateReverse(!m_kline.m_bCoordinateReverse);
        return true;
    case 33373:
        // Reversing the sub-panes while neither part is reversed also reverses the main pane, so
        // the trader is asked first, and a refusal leaves both as they were. With either of them
        // already reversed, the sub-pane switch turns over without a question.
        if (!m_kline.m_bCoordinateReverse && !m_kline.m_bFuTuCoordinateReverse) {
            if (ShowMessageBox(Text(6076), 4, CString()) != 1)
                return true;
            m_kline.SetCoordinateReverse(TRUE);
        }
        m_kline.SetSubPaneReverse(!m_kline.m_bFuTuCoordinateReverse);
        return true;
    case 33365:
    case 33370:
    case 33369:
        if (m_nChartKind == 0)
            m_kline.SetCoordinateType(id == 33365 ? 0 : (id == 33370 ? 1 : 2));
        return true;
    case 33347:
        m_kline.m_bLinked = !m_kline.m_bLinked;
        // Ending the link also drops a synchronisation still waiting, so it cannot be carried out
        // afterwards.
        if (!m_kline.m_bLinked)
            m_kline.m_bSyncPending = FALSE;
        return true;
    case 33363:
        m_kline.RemoveAllOverlays();
        return true;
    case 33245:
    case 33246:
    case 33247:
        // The price-adjustment mode; the K-line chart asks for its bars again.
        config->m_nMainViewMode = static_cast<int>(id) - 33245;
        m_kline.SetActive(TRUE);
        return true;
    case kCmdColumn:
        if (m_nChartKind == 4)
            return true;
        m_nColumnFlag = m_nColumnFlag ? 0 : 1;
        // The flag turns over and is stored in any case, but the column's widgets are touched only
        // in a view that has a column.
        if (m_bHasColumn) {
            m_screen.ShowWnd(&m_columnBorder, m_nColumnFlag);
            m_screen.ShowWnd(&m_column, m_nColumnFlag);
        }
        config->m_nIntSettings[kSettingInfoColumn] = m_nColumnFlag;
        LayoutWidgets();
        return true;
    case kCmdStrip:
        if (m_nChartKind != 4)
            ToggleStrip();
        return true;
    case kCmdTitle:
        // Unlike the strip and the column, the title row's state is kept in the view and not
        // written to the configuration here.
        m_nTitleFlag = m_nTitleFlag ? 0 : 1;
        m_screen.ShowWnd(&m_titleBorder, m_nTitleFlag);
        m_screen.ShowWnd(&m_title, m_nTitleFlag);
        LayoutWidgets();
        return true;
    case kCmdLinkage:
        // The linkage is held in several places that have to agree: the view's state word, the
        // main view's tree, which ChooseProduct asks for the linked views, and the chart slot's
        // habit. The title bar is updated last, from the new state.
        m_nStateWord = m_nStateWord ? 0 : 1;
        if (IMainView* view = GetMainView())
            view->GetTree().SetLinked(this, m_nStateWord != 0);
        CUserUsageHabit::GetInstance()->SetChartSlotBool(m_nSection, u"Linkage", m_nStateWord != 0);
        m_title.UpdateButtons();
        return true;
    case kCmdHollowFalling:
    case kCmdSolidRising:
    case kCmdSmooth: {
        const int setting = id == kCmdHollowFalling ? kSettingHollowFalling
                                                    : (id == kCmdSolidRising ? kSettingSolidRising : kSettingSmooth);
        config->m_nIntSettings[setting] = config->m_nIntSettings[setting] ? 0 : 1;
        // Nothing is redrawn here: the setting belongs to the whole program, and the charts learn
        // of it through the notification, so it has to be stored first.
        config->NotifyCode16();
        return true;
    }
    case kCmdPriceLinesFirst:
    case 40013:
    case 40014:
    case 40015:
    case 40016:
    case 40017:
    case 40018:
    case 40019:
    case 40020:
    case 40021:
    case 40022:
    case kCmdPriceLinesLast: {
        // The tool strip keeps the switches and tells every chart host; this view then draws its lines again.
        const IMainView* main = GetMainView();
        HWND strip = main ? main->GetToolStripWnd() : nullptr;
        // The strip's window may be gone although the main view still has its handle; it is then
        // treated like a page without a strip.
        if (strip && !::IsWindow(strip))
            strip = nullptr;
        if (id == 40014 || id == kCmdPriceLinesLast) {
            // The trade lines turn over as this chart shows them, like the context menu's 持仓线: through the strip's
            // switch when it turns them the same way, on this chart alone when there is no strip or the strip's
            // switch stands otherwise (a page without the strip).
            const BOOL on = m_tradeLines.m_bShowPositionLines ? FALSE : TRUE;
            // The strip turns its own switch over, so it helps only when its state differs from
            // the wanted one. If this chart shows the lines and the strip's switch is on, the
            // command turns both off. If the strip's switch is already off, the command would turn
            // it on, so the lines are hidden on this chart alone.
            if (strip && GetChartLineFlags().bDealLine != on)
                ::PostMessage(strip, WM_TOOLS_COMMAND, ToolStripCommand(id), 0);
            else
                m_tradeLines.ShowTradeLine(on);
        } else if (const WPARAM command = ToolStripCommand(id); command != 0 && strip) {
            ::PostMessage(strip, WM_TOOLS_COMMAND, command, 0);
        }
        if (m_nChartKind == 0) {
            // The lines are built anew for the chart's product before the redraw, which would
            // otherwise paint the old set.
            m_tradeLines.Rebuild(static_cast<std::uint32_t>(m_kline.m_nId));
            m_kline.Redraw();
        }
        return true;
    }
    case kCmdPositionLines:
        // Changes this chart's lines directly and never goes through the tool strip, unlike 40014.
        m_tradeLines.ShowTradeLine(m_tradeLines.m_bShowPositionLines ? 0 : 1);
        if (m_nChartKind == 0)
            m_kline.Redraw();
        return true;
    case 8006:
    case 8007:
    case 8008:
        // 8006 to 8008 are kCmdChartMode0 plus the mode 0 to 2. The mode is stored before the
        // message is posted, so it is in place when the frame handles it.
        CUserUsageHabit::GetInstance()->SetChartMode(static_cast<int>(id) - 8006);
        // Applying the mode destroys chart hosts, this one perhaps: the main frame applies it once this handler
        // has returned.
        if (CWnd* frame = AfxGetMainWnd(); frame && frame->GetSafeHwnd() && frame->IsWindowVisible())
            frame->PostMessage(WM_FRAME_APPLY_CHART_MODE, 0, 0);
        return true;
    default:
        return false;
    }
}

// Searches depth first and stops at the first match. An entry that opens a sub-menu is searched,
// not compared, as it has no command of its own. On failure text keeps what the caller had in it.
bool CKLineView::FindMenuText(CMenu* pMenu, UINT nCommand, CString& text) {
    if (!pMenu)
        return false;
    for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        if (CMenu* sub = pMenu->GetSubMenu(i)) {
            if (FindMenuText(sub, nCommand, text))
                return true;
        } else if (pMenu->GetMenuItemID(i) == nCommand) {
            pMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            return true;
        }
    }
    return false;
}

void CKLineView::StepIndicator(bool bAscending) {
    if (m_nChartKind < 0 || m_nChartKind > 2)
        return;
    CIntradayChart* intraday = ActiveIntradayChart();
    const CString current = intraday ? intraday->GetActivePaneIndicatorName() : m_kline.GetActivePaneIndicatorName();
    if (current.IsEmpty())
        return;
    std::vector<CString> names;
    {
        CKLineData& store = CData::GetInstance()->m_kline;
        // The names are copied under the lock, which is released before any chart is told to
        // select one. Main-chart definitions are left out, so stepping goes through sub-pane
        // indicators.
        CMyLock lock(&store.m_lock);
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
            if (const CFormularContent* f = store.m_listFormula.GetAt(i); f && !f->m_bMainChart)
                names.push_back(f->m_strName);
    }
    if (intraday) {
        // On the time-share and tick charts only the names of their list take part.
        const std::vector<CString> offered = IntradayNames(m_nChartKind);
        // A user's own formula drops out here unless the list names it, although
        // SelectIndicatorByName would accept it on these charts.
        std::erase_if(names, [&offered](const CString& n) {
            return std::find(offered.begin(), offered.end(), n) == offered.end();
        });
    }
    if (names.empty())
        return;
    std::sort(names.begin(), names.end());
    // Sorted by name, so "next" means the alphabetical neighbour and not the order of the formula
    // store.
    auto it = std::find(names.begin(), names.end(), current);
    std::size_t next = 0;
    // A current indicator that is not among the names, such as a main-chart one, starts the walk
    // at the first or last name. Otherwise it wraps round: stepping down from index 0 of 3 gives
    // (0 + 3 - 1) % 3 = 2. The size is added before the 1 is taken away because the index is
    // unsigned.
    if (it == names.end())
        next = bAscending ? 0 : names.size() - 1;
    else if (bAscending)
        next = (static_cast<std::size_t>(it - names.begin()) + 1) % names.size();
    else
        next = (static_cast<std::size_t>(it - names.begin()) + names.size() - 1) % names.size();
    if (m_nChartKind == 1)
        m_fenshi.SelectIndicator(names[next]);
    else if (m_nChartKind == 2)
        m_tick.SelectIndicator(names[next]);
    else
        m_kline.SelectIndicator(names[next]);
    m_tabStrip.RefreshTabs();
}

void CKLineView::ChooseProduct() {
    CDlgProduct dlg(this);
    dlg.m_nMode = 2;
    // Code -1 counts as no choice, like a cancelled dialog.
    if (dlg.DoModal() != IDOK || !dlg.m_pSelected || dlg.m_pSelected->nCodeId == -1)
        return;
    const SymbolInfo chosen = *dlg.m_pSelected;
    const BYTE key[3] = {chosen.cType0, chosen.cType1, chosen.cMarketKind};
    std::vector<CKLineView*> views{this};
    IMainView* main = GetMainView();
    if (m_nStateWord != 0 && main) {
        // In linkage the tree's list replaces this view instead of adding to it, so the view gets
        // the product by being one of the linked views, and gets it once.
        views.clear();
        for (const auto& entry : main->GetTree().GetLinkedViews())
            views.push_back(entry.second);
    }
    for (CKLineView* view : views) {
        view->m_nListMode = 0;
        // The chart kind -1 lets each view keep the kind it shows, so linked charts follow the
        // product but not each other's kind.
        view->SetSymbol(chosen.nCodeId, key, -1);
        if (main && TradeModule::GetInstance()->HasController())
            main->ShowSymbol(chosen.nCodeId, 0);
    }
}

void CKLineView::EditReferenceLines() {
    // Tested before the dialog opens, so the trader does not enter prices that could not be
    // stored.
    if (ReferenceLineFile(m_nCodeId, nullptr).IsEmpty()) {
        WriteLog(2, u"CKLineView: no reference lines without a usable account name");
        return;
    }
    // The dialog starts from what the file holds now, not from prices the chart read earlier. A
    // cancelled dialog writes nothing.
    m_kline.LoadReferenceLines(); // the file's prices
    CReferenceLineDlg dlg(this);
    dlg.m_nCodeId = m_nCodeId;
    dlg.m_vecPrice = m_kline.m_refPrices;
    if (dlg.DoModal() == IDOK)
        WriteReferenceLines(dlg.m_vecPrice);
}

bool CKLineView::WriteReferenceLines(const std::vector<float>& prices) {
    CString folder;
    const CString path = ReferenceLineFile(m_nCodeId, &folder);
    if (path.IsEmpty())
        return false;
    CString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    for (const float price : prices) {
        CString line;
        // %f writes six decimals whatever the product's own precision is: 12.5 becomes
        // "12.500000".
        line.Format(u"<ReferenceLine price=\"%f\"/>", static_cast<double>(price));
        text += line;
    }
    // One call makes one folder level, so the three run from the outside in: UserData, the
    // account's folder, which is the path cut at its last slash, and DrawLineData. Folders that
    // exist already do no harm, as the results are not looked at; a missing one shows up as a
    // failed write.
    CreateDirectory((GetAppDir() + u"UserData").GetString());
    CreateDirectory(folder.Left(folder.ReverseFind(u'/')).GetString());
    CreateDirectory(folder.GetString());
    CString status;
    const bool written = XmlDocument::SaveFileText(path, text, status);
    if (!written)
        WriteLog(1, u"CKLineView: reference lines of code %d not written: %s", m_nCodeId, status.GetString());
    // Read back after a failed write too, so the chart shows the lines the file really holds and
    // not the ones the trader wanted to store.
    m_kline.LoadReferenceLines();
    m_kline.Redraw();
    return written;
}
