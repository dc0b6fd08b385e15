// Services the trade-list pane's lists share: data notifications, the re-colouring of signed figures, the theme,
// the close mode and its button, the quick-close switch and the expand toggle.

#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Locale.h"
#include "prefs/DlgTradeMZSM.h"

#include <cmath>
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/pane/DragWnd.h"
#include "ui/pane/PaneManager.h"
#include "ui/skin/ToolTipTable.h"
#include "ui/grid/GridSkin.h"
#include "core/ColorManager.h"
#include "ui/skin/KBWizard.h"

using namespace IndentColumns;

namespace {
constexpr UINT kCodePaneState = 133, kCodeSettings = 181, kCodeAccount = 174, kCodeSymbol = 152, kCodeLoginInfo = 21;
// Unlike the codes above, this one has no case in OnDataNotify; it is what that method posts on to
// the trade controller.
constexpr UINT kCodeQuoteChanged = 1;
// A pane state that is neither of these two counts as open and not floating, so it stores
// FloatPane as 0.
constexpr int kStateFloating = 1, kStateClosed = 3;
constexpr COLORREF kProfitFrame = 0xFF00FF;
constexpr UINT kUpArrowWhite = 471, kDownArrowWhite = 472, kUpArrow = 678, kDownArrow = 679;
constexpr UINT kExpandText = 60900, kExpandProfitText = 60903;
// The grids' mouse-over picture in the white theme: the colour manager's bitmap kind 22.
constexpr unsigned int kMouseOverBitmapKind = 22;
constexpr int kButtonBack = 90, kCloseOptionText = 89, kLightButtonText = 98;
// The expand strip's face on the light theme: the pane's pale band; on the dark one the button's own dark flat look
// (its fill as a plain button starts).
constexpr int kLightStripFace = 97;
// COLORREF holds blue, green, red from the high byte down; this value and the next read the same
// in either order, which a replacement colour may not.
constexpr COLORREF kDarkStripFill = 0x525152;
constexpr COLORREF kCloseOptionDisabled = 0x646464;

// A reconnected session counts as much as a first connection. OnDataNotify uses this to decide
// whether a pane state may change the stored ClosePane setting.
bool Connected() {
    const int net = CState::GetInstance()->m_nMarketState;
    return net == NET_STATE_CONNECTED || net == NET_STATE_RECONNECTED;
}

// The reference is the habit object's own field, so memory and the stored setting change together.
// Comparing first means a repeated notification with the same state writes nothing.
void WritePaneKey(int& copy, const char16_t* key, int value) {
    if (copy == value)
        return;
    copy = value;
    CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", key, value);
}
} // namespace

// Modes 0 and 1 have their own texts; every other value, in practice the 2 set by CycleCloseMode,
// gets the third.
UINT CloseModeText(int mode) { return mode == 0 ? 63505 : (mode == 1 ? 63507 : 64103); }

// The meaning of value depends on the code: a pane state for one, a symbol id for another. Handled
// codes leave the switch by break and reach the repaint at the end; an unknown code returns at
// once without one. The result is 0 either way.
LRESULT CDlgIndent::OnDataNotify(UINT code, LPARAM value) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    switch (code) {
    case kCodePaneState:
        m_nPaneState = static_cast<int>(value);
        if (m_dlgTop.GetSafeHwnd())
            m_dlgTop.PostMessage(WM_USER + 1, kCodePaneState, value);
        // ClosePane is written only while connected, but FloatPane always. State 3 arriving
        // offline therefore sets FloatPane to 0 and leaves ClosePane as the user last had it.
        if (value == kStateClosed) {
            if (Connected())
                WritePaneKey(habit->m_bClosePane, u"ClosePane", 1);
            WritePaneKey(habit->m_bFloatPane, u"FloatPane", 0);
        } else {
            if (Connected())
                WritePaneKey(habit->m_bClosePane, u"ClosePane", 0);
            WritePaneKey(habit->m_bFloatPane, u"FloatPane", value == kStateFloating ? 1 : 0);
        }
        // The page captions are measured again too: the plain layout gives them fixed widths.
        LayoutControls();
        LayoutTabCaptions();
        break;
    case kCodeSettings:
        RecolorUpDown();
        UpdateAccountStrip();
        break;
    case kCodeAccount:
        UpdateAccountStrip();
        break;
    case kCodeLoginInfo:
        OnAccountInfoChanged();
        break;
    case DATA_CODE_DISPLAY_ZONE:
        RefreshTimeColumns();
        break;
    case kCodeSymbol: {
        const ZEP4_DATA_SYMBOL* symbol = CInterfaceSymbol::GetInstance()->Find(static_cast<std::uint32_t>(value));
        // An unknown id forwards nothing, yet the break still leads to the repaint below.
        if (!symbol)
            break;
        const TradeProduct* product = CTradeData::GetInstance()->FindProductInfoW(symbol->Name);
        CWnd* controller = TradeModule::GetInstance()->GetController();
        // The controller is given the product's nCodeId, not the symbol id that came in. Posting
        // lets this handler finish before the controller reacts.
        if (product && controller && controller->GetSafeHwnd())
            controller->PostMessage(WM_USER + 1, kCodeQuoteChanged, static_cast<LPARAM>(product->nCodeId));
        break;
    }
    default:
        return 0;
    }
    if (m_hWnd)
        Invalidate(FALSE);
    return 0;
}

// Works from the texts shown in the cells, not from the store, so a colour always agrees with the
// figure beside it. _wtof stops at the first character that cannot belong to a number and gives 0
// for blank text, so these columns must stay free of thousands separators. Row 0 is the header.
void CDlgIndent::RecolorUpDown() {
    CTradeData* store = CTradeData::GetInstance();
    for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row) {
        m_gridChiCang.SetItemFgColour(row, POS_PROFIT, SignColor(_wtof(m_gridChiCang.GetItemText(row, POS_PROFIT))));
        if (const ZEP4_CHICANG_INDENT* record = PositionOfRow(row)) {
            const double current = _wtof(m_gridChiCang.GetItemText(row, POS_CURRENT));
            const double open = _wtof(m_gridChiCang.GetItemText(row, POS_PRICE));
            // Positive d means the price moved in the position's favour. With dir 2, an open price
            // of 1900.50 and a current one of 1899.00 give d = 1.50 and the rise colour, although
            // the price fell.
            const double d = record->dir == 1 ? current - open : open - current;
            // Differences smaller than t count as no movement. If RuleDigits gives 2, t is 0.01,
            // so a d of 0.004 takes the flat colour and 0.05 the rise colour.
            const double t = std::pow(10.0, -RuleDigits(record->symbol.Get()));
            m_gridChiCang.SetItemFgColour(row, POS_CURRENT,
                                          d > -t && d < t ? FlatColor() : (d > 0 ? RiseColor() : FallColor()));
        }
        if (m_gridChiCang.GetSafeHwnd()) {
            m_gridChiCang.RedrawCell(row, POS_PROFIT);
            m_gridChiCang.RedrawCell(row, POS_CURRENT);
        }
    }
    (void)store;
    for (int row = 1; row < m_gridTodayWin.GetRowCount(); ++row)
        m_gridTodayWin.SetItemFgColour(row, WIN_PROFIT, SignColor(_wtof(m_gridTodayWin.GetItemText(row, WIN_PROFIT))));
    CtrlDll::CGridCtrl2& summary = m_gridDetail[DETAIL_PROFIT];
    for (int row = 1; row < summary.GetRowCount(); ++row)
        summary.SetItemFgColour(row, 5, SignColor(_wtof(summary.GetItemText(row, 5))));
}

// Goes from the general to the particular: whole-grid skins first, then the frames, arrows and
// signed colours of single cells, which have to stand on top of the skin.
void CDlgIndent::ApplySkin() {
    SetAccountHidePicture();
    SetDepositPicture();
    for (CtrlDll::CGridCtrl2* grid : {&m_gridChiCang, &m_gridTodayDeal, &m_gridGuaDan, &m_gridTodayWin, &m_gridRealInfo})
        ApplyGridSkin(grid, 0);
    for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row)
        for (int col : {POS_STOPLOSS, POS_TAKEPROFIT})
            m_gridChiCang.SetItemMouseOnAndClickFrame(row, col, kProfitFrame);
    for (int row = 1; row < m_gridTodayWin.GetRowCount(); ++row)
        m_gridTodayWin.SetItemFgColour(row, WIN_PROFIT,
                                       GetUpDownColor(_wtof(m_gridTodayWin.GetItemText(row, WIN_PROFIT))));
    // The two theme fields are numbered differently: in the usage habits 0 is the light theme, in
    // CColorManager 1 is. Do not compare one with the other's value.
    const bool bDark = CUserUsageHabit::GetInstance()->m_nTheme != 0;
    for (int row = 1; row < m_gridGuaDan.GetRowCount(); ++row)
        m_gridGuaDan.SetCellTextLeftRightImage(row, ORDER_PRICE, bDark ? kUpArrow : kUpArrowWhite,
                                               bDark ? kDownArrow : kDownArrowWhite);
    ApplyGridSkin(&m_gridDetail[DETAIL_ORDERS], 0);
    ApplyGridSkin(&m_gridDetail[DETAIL_DEALS], 0);
    // Column 4 is the floating profit, coloured by sign when the summary rows are written.
    // RecolorUpDown below does not visit this grid, so a colour overwritten here would not come
    // back from it.
    ApplyGridSkinExceptColumn(&m_gridDetail[DETAIL_HOLDING], 4);
    ApplyGridSkinExceptColumn(&m_gridDetail[DETAIL_PROFIT], 5);
    // Both grids borrow the same raw pointer, either to a member of this pane or to a bitmap
    // obtained from the colour manager. Neither grid may delete it, and the bitmap must outlive
    // their use of it.
    CBitmap* mouseOver = bDark ? CColorManager::GetInstance()->GetGdiObject(kMouseOverBitmapKind) : &m_bmpBack;
    m_gridChiCang.m_pBitmap = mouseOver;
    m_gridGuaDan.m_pBitmap = mouseOver;
    for (CPngButtonEx* button : {&m_buttonModifyOrder, &m_buttonCancelOrder, &m_buttonCloseMode, &m_buttonCloseOption})
        button->m_clrBk = CColorManager::GetInstance()->GetColor(kButtonBack);
    // White captions on the dark theme's buttons; on the light theme's pale ones the caption text colour.
    for (CPngButtonEx* button : {&m_buttonModifyOrder, &m_buttonCancelOrder, &m_buttonCloseMode})
        button->m_clrText = CColorManager::GetInstance()->m_nTheme == 1
                                ? CColorManager::GetInstance()->GetColor(kLightButtonText)
                                : RGB(255, 255, 255);
    m_buttonCloseOption.m_clrText = CColorManager::GetInstance()->GetColor(kCloseOptionText);
    m_buttonCloseOption.m_clrDisabledText = kCloseOptionDisabled;
    const bool bLight = CColorManager::GetInstance()->m_nTheme == 1;
    m_buttonExpand.m_clrFill = bLight ? CColorManager::GetInstance()->GetColor(kLightStripFace) : kDarkStripFill;
    m_buttonExpand.m_clrText = bLight ? CColorManager::GetInstance()->GetColor(kLightButtonText) : RGB(255, 255, 255);
    if (m_buttonExpand.GetSafeHwnd())
        m_buttonExpand.Invalidate();
    m_dlgTop.ApplyButtonTheme();
    // A floating pane's frame takes the theme too: its caption strip and buttons at once, its layout through the
    // pane manager.
    if (m_nPaneState == kStateFloating) {
        // The parent need not be a CDragWnd even in the floating state; the cast then gives null
        // and only the frame's part is skipped.
        if (auto* frame = dynamic_cast<CDragWnd*>(GetParent())) {
            frame->ApplyButtonTheme();
            frame->Invalidate();
        }
        if (CPaneManager* manager = CPaneManager::GetInstance(); manager && manager->GetSafeHwnd())
            manager->PostMessage(WM_PANE_MANAGER_REQUEST, PANE_RELAYOUT, reinterpret_cast<LPARAM>(m_hWnd));
    }
    // Has to follow the grid skins above, so that the sign colours are the last ones set on the
    // profit and price cells.
    RecolorUpDown();
    // The account column's coloured figures (net value, floating profit) take the new theme's colours.
    UpdateAccountStrip();
    if (m_hWnd)
        Invalidate();
}

// Changes only what is displayed; the callers store and save the mode themselves. The caption is
// kept in the member even when the button has no window yet, and it doubles as the tooltip text.
// Each call also hides the close option button.
void CDlgIndent::SetCloseModeCaption(int mode) {
    m_strCloseModeCaption = PaneText(CloseModeText(mode));
    if (m_buttonCloseMode.GetSafeHwnd()) {
        m_buttonCloseMode.SetWindowText(m_strCloseModeCaption);
        m_buttonCloseMode.Invalidate();
    }
    if (m_buttonCloseOption.GetSafeHwnd())
        m_buttonCloseOption.ShowWindow(SW_HIDE);
    UpdateToolTipText(this, m_strCloseModeCaption);
}

// The pane and the trade controller each hold a copy of this flag. Change it through this method,
// or the two drift apart; without a controller only the pane's copy is set.
void CDlgIndent::SetCloseOption(std::uint8_t value) {
    m_bCloseOption = value;
    if (CBullionTraderDlg* controller = GetBullionTraderDlg())
        controller->m_bCloseOption = value;
}

// Brings the button in line with a mode that is already in the settings. It also switches the
// close option on, whatever it was before.
void CDlgIndent::RefreshCloseModeButton() {
    CTradeData* store = CTradeData::GetInstance();
    SetCloseModeCaption(store->m_settings.CloseMode);
    store->SaveTradeSetting();
    SetCloseOption(1);
    if (m_hWnd)
        Invalidate();
}

// The order is 0, 2, 1 and back to 0; any unexpected value also goes to 0. OnCloseModeButton deals
// with mode 1 itself, so from there only the steps 0 to 2 and 2 to 1 are taken here.
void CDlgIndent::CycleCloseMode() {
    CTradeData* store = CTradeData::GetInstance();
    const int mode = store->m_settings.CloseMode;
    const int next = mode == 0 ? 2 : (mode == 2 ? 1 : 0);
    store->m_settings.CloseMode = next;
    SetCloseModeCaption(next);
    store->SaveTradeSetting();
}

// Leaving mode 1 needs no consent and returns 1. The other steps need the disclaimer accepted or
// the skip habit set, and return 0 even when the user declines. Starting at 0, three clicks give
// 2, 1 and 0, and only the first two can ask.
LRESULT CDlgIndent::OnCloseModeButton() {
    CTradeData* store = CTradeData::GetInstance();
    if (store->m_settings.CloseMode == 1) {
        store->m_settings.CloseMode = 0;
        SetCloseModeCaption(0);
        store->SaveTradeSetting();
        return 1;
    }
    if (CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer) {
        CycleCloseMode();
        return 0;
    }
    if (RunTradeDisclaimer() == IDOK)
        CycleCloseMode();
    return 0;
}

// A callback, when set, replaces the dialog and must return IDOK to consent. Any other result,
// including DoModal's failure values, leaves the close mode unchanged.
int CDlgIndent::RunTradeDisclaimer() {
    if (m_fnTradeDisclaimer)
        return m_fnTradeDisclaimer();
    CDlgTradeMZSM disclaimer; // its "do not show again" box starts clear
    return static_cast<int>(disclaimer.DoModal());
}

void CDlgIndent::OnQuickCloseToggle() {
    SetCloseOption(m_bCloseOption ? 0 : 1);
    if (m_hWnd)
        Invalidate();
}

void CDlgIndent::UpdateExpandButtonText() {
    CString caption;
    // The first text is itself the format string and takes the second as its argument, so each
    // translation must keep exactly one string placeholder. Call this after m_bExpand or m_nCurTab
    // has changed, since both choose the texts.
    caption.Format(PaneText(m_bExpand ? 64770 : 64771),
                   PaneText(m_nCurTab == INDENT_PAGE_PROFIT ? kExpandProfitText : kExpandText));
    m_strExpandCaption = caption;
    if (m_buttonExpand.GetSafeHwnd()) {
        m_buttonExpand.SetText(caption);
        m_buttonExpand.Invalidate();
    }
}

// The flag is flipped first because the steps after it, down to the button text, work from the new
// state.
LRESULT CDlgIndent::OnExpandButton() {
    m_bExpand = !m_bExpand;
    LayoutControls();
    LayoutTabCaptions();
    for (int i = 0; i < 4; ++i) {
        // The order and deal grids are hidden in both directions; only the holding and profit
        // summaries open with the strip.
        const bool bShow = m_bExpand && (i == DETAIL_HOLDING || i == DETAIL_PROFIT);
        if (m_gridDetail[i].GetSafeHwnd())
            m_gridDetail[i].ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        if (bShow)
            m_gridDetail[i].AutoSizeColumns(0, kAutoSizeExtra);
    }
    ShowPageControls();
    UpdateExpandButtonText();
    // CollapseDetailsWhenFlat clears this same setting, so the stored state follows an automatic
    // collapse as well as a click.
    CConfig::GetInstance()->m_bIndentExpand = m_bExpand ? 1 : 0;
    return 0;
}
