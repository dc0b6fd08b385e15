/*
 * Fills, relabels and lays out a tabbed trading pane: five list grids, four summary grids and a
 * strip of account figures, all fed from the trade data store. Refreshes go from a grid row back
 * to its record, by the deal id in a cell or through PositionOfRow and OrderOfRow, and rewrite the
 * cells in place. The captions carry row counts, so emptying the lists is followed by
 * LayoutTabCaptions, which measures and places the tabs again. m_nCurTab picks the page: the page
 * methods set it first, then ShowPageControls shows and hides windows by it. Window messages and
 * button notifications come in through WindowProc. Window handles are tested before drawing, so
 * texts can be prepared before the window exists.
 */
#include "trade/panes/DlgIndent.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "marketdata/Dict.h"
#include "platform/FixedText.h"
#include "textres/TextRes.h"
#include "core/PriceMath.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "platform/WindowDC.h"
#include "trade/panes/AccountFigures.h"
#include "tradedata/TradeData.h"
#include "ui/skin/ToolTipTable.h"
#include "ui/grid/GridCell.h"
#include "ui/grid/GridSkin.h"
#include "ui/pane/PaneManager.h"
#include "ui/skin/BaseSkinDialog.h"
#include "core/ColorManager.h"

using namespace IndentColumns;

// One flag for the whole class, not one per pane: UpdateAccountStrip hands it to
// CheckMarginWarning on each run and ClearPane sets it back to false.
bool CDlgIndent::s_bStripMarginWarned = false;

namespace {
constexpr UINT kPositionsText = 16003, kOrdersText = 16009, kDealsText = 16006, kProfitText = 16039,
               kRealInfoText = 16012, kTotalText = 31396, kPushedMessageText = 63390;
// The position headers need no table because their text ids rise by three per column:
// RewriteHeaders reads column 2 from 29264 + 3 * 2 = 29270.
constexpr UINT kPositionHeaderText = 29264, kCloseOptionText = 7678, kModifyOrderText = 46114, kCancelOrderText = 46117;
constexpr UINT kDetailHoldingText = 25003, kDetailOrdersText = 25100, kDetailDealsText = 25200;
// Indexed by column, so the entries must keep the order of the column constants. The ids do not
// rise evenly (30156 is followed by 30603), which is why these headers need a table.
constexpr UINT kOrderHeaders[ORDER_COUNT] = {30150, 30153, 30156, 30603, 30159, 30162, 30165, 30168, 30171, 30174};
constexpr UINT kDealHeaders[DEAL_COUNT] = {30087, 30174, 30090, 30093, 30096, 30099, 30102, 31372, 30105, 30108, 61468};
constexpr UINT kWinHeaders[WIN_COUNT] = {30210, 30213, 30216, 30219, 30222, 30225, 31372, 30228, 30234, 30237, 30240, 30243};
constexpr UINT kRealInfoHeaders[REALTIME_COUNT] = {30060, 30063, 30066};
constexpr UINT kProfitSummaryHeaders[6] = {25300, 25203, 25306, 25309, 31372, 25312};
// Limit for one list of quote ids. Positions and orders each have their own list, so each may
// reach it separately.
constexpr std::size_t kMaxSubscribedCodes = 128;
constexpr int kMinTabWidth = 83, kTabPadding = 20;
constexpr UINT kScrollLeft = 6; // the scroll bar code that scrolls to the left end
constexpr UINT kHelpMessage = 0x0053; // F1 help: answered and ignored
constexpr int kUsdQuoteSide = 1; // the positions' list also counts their conversion pairs
// Theme entries of the list rows: text, selected background; a notice row's background and height.
constexpr int kRowText = 98, kSelectedBack = 100, kNoticeBack = 94;
constexpr int kNoticeRowHeight = 30;
constexpr int kNoticeMessageColumn = 2;

// The row count includes the header row, so a grid with one row is empty and gets the bare text,
// while one with four rows gets the text followed by (3).
CString Counted(UINT textId, const CtrlDll::CGridCtrl2& grid) {
    const CString text = PaneText(textId);
    if (grid.GetRowCount() <= 1)
        return text;
    CString caption;
    caption.Format(u"%s(%d)", text, grid.GetRowCount() - 1);
    return caption;
}

// Account figures count as valid only when both conditions hold: the login flag is neither 0 nor
// 1, and the market connection is up or restored. Otherwise the strip shows dashes.
bool FiguresShown() {
    CState* state = CState::GetInstance();
    const int login = state->m_nTradeLoginFlag;
    const int net = state->m_nMarketState;
    return login != 0 && login != 1 && (net == NET_STATE_CONNECTED || net == NET_STATE_RECONNECTED);
}

// Walks the deal list from the front and returns null when no deal has the id. The record stays in
// the store, so callers use the pointer at once and do not keep it.
const ZEP4_DATA_DEAL* FindDeal(std::uint32_t id) {
    for (const ZEP4_DATA_DEAL* deal : CTradeData::GetInstance()->GetDealList())
        if (deal && deal->id == id)
            return deal;
    return nullptr;
}

// Replaces what the side last added to the subscription set with the new list of quote ids.
void RenewSubscription(std::vector<int>& list, const std::vector<int>& codes, bool bConversion) {
    CDataInterface* feed = CDataInterface::GetInstance();
    SubscriptionSet& set = feed->GetSubscriptionSet();
    // The old ids must be removed before the list is overwritten, since the list is the sole
    // record here of what this side added to the shared set.
    set.Remove(bConversion, 0, list);
    list = codes;
    // With 200 codes the first 128 are kept. The list itself is cut, not just the part that is
    // added, so that the next removal names exactly what was added now.
    if (list.size() > kMaxSubscribedCodes) {
        WriteLog(1, u"Indent: %d quote codes listed, %d subscribed", static_cast<int>(list.size()),
                 static_cast<int>(kMaxSubscribedCodes));
        list.resize(kMaxSubscribedCodes);
    }
    set.Add(bConversion, 0, list);
    // Sent after both the removal and the addition, so the feed gets one combined change. It is
    // sent for an empty list too, which is how the last closed position or order drops its quotes.
    feed->SendSubscription(true);
}
// Writes the header row again: texts from the table, or first, first + 3, ... without one.
void RewriteHeaders(CtrlDll::CGridCtrl2& grid, int columns, const UINT* texts, UINT first = 0) {
    // Stops at the smaller of the two column counts, so a grid with fewer columns than the table
    // is not written past its end.
    for (int col = 0; col < columns && col < grid.GetColumnCount(); ++col)
        grid.SetItemText(0, col, PaneText(texts ? texts[col] : first + 3 * static_cast<UINT>(col)));
}

// The row's link to its deal is the id shown in the cell, so the cell must keep the plain number.
// A double holds each 32-bit id exactly; text that is not a number reads as 0.
const ZEP4_DATA_DEAL* DealOfCell(const CtrlDll::CGridCtrl2& grid, int row, int col) {
    return FindDeal(static_cast<std::uint32_t>(_wtof(grid.GetItemText(row, col))));
}
} // namespace

// Styles are set cell by cell, so a row needs this call after it is inserted. The back argument is
// an entry of the colour theme, not a colour value.
void StyleIndentRow(CtrlDll::CGridCtrl2& grid, int row, int height, int back) {
    CColorManager* colours = CColorManager::GetInstance();
    grid.SetRowHeight(row, height);
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
        grid.SetItemBkColour(row, col, colours->GetColor(back));
        grid.SetItemFgColour(row, col, colours->GetColor(kRowText));
        grid.SetItemSelectedBkColour(row, col, colours->GetColor(kSelectedBack));
        grid.SetItemFont(row, col, &GetSkinGdiObjects().cellLogFont);
    }
}

// Row 0 is the header and is refused like a row past the end. The result is also null when the row
// is valid but its deal is not in the store's list.
const ZEP4_DATA_DEAL* CDlgIndent::DealOfProfitRow(int row) const {
    if (row < 1 || row >= m_gridTodayWin.GetRowCount())
        return nullptr;
    return DealOfCell(m_gridTodayWin, row, WIN_DEAL);
}

CDlgIndent::CDlgIndent() : CDialog(IDD) {
    // Without a stored default the pane starts expanded; otherwise the stored choice decides. The
    // outcome is written back to the configuration so that both agree from the start.
    m_bExpand = IsDefaultIndentMissing() ? TRUE : (GetIndentExpand() ? TRUE : FALSE);
    CConfig::GetInstance()->m_bIndentExpand = m_bExpand ? 1 : 0;
    SetupGrid(&m_gridChiCang, 0, POS_COUNT, kPositionHeaderText);
    // The grid keeps a callback that captures this pane, so it must not outlive the pane: the
    // destructor takes it out again.
    m_gridChiCang.SetRowUpdater(
        [this](int row, std::uint64_t staleColumns) { BringPositionRowUpToDate(row, staleColumns); });
    SetupGridColumns(&m_gridGuaDan, ORDER_COUNT, kOrderHeaders);
    SetupGridColumns(&m_gridTodayDeal, DEAL_COUNT, kDealHeaders);
    SetupGridColumns(&m_gridTodayWin, WIN_COUNT, kWinHeaders);
    SetupGridColumns(&m_gridRealInfo, REALTIME_COUNT, kRealInfoHeaders);
    // The pages list one record a row: a click on any cell of a row selects the whole row, so that the buttons,
    // which act on the rows whose first cell is selected, find the row the trader clicked. A right-click keeps
    // selecting the row under the pointer, the row its menu acts on (list mode turns that off).
    for (CtrlDll::CGridCtrl2* page :
         {&m_gridChiCang, &m_gridGuaDan, &m_gridTodayDeal, &m_gridTodayWin, &m_gridRealInfo}) {
        page->SetListMode(TRUE);
        page->m_bFixedColumnSelection = TRUE;
    }
    // The column counts 5, 4, 3 and 6 are repeated in UpdateLang when the headers are rewritten.
    // Change them in both places, or new columns keep the old language.
    SetupGrid(&m_gridDetail[DETAIL_HOLDING], 0, 5, kDetailHoldingText);
    SetupGrid(&m_gridDetail[DETAIL_ORDERS], 0, 4, kDetailOrdersText);
    SetupGrid(&m_gridDetail[DETAIL_DEALS], 0, 3, kDetailDealsText);
    SetupGridColumns(&m_gridDetail[DETAIL_PROFIT], 6, kProfitSummaryHeaders);
    // Starting captions without counts, as the grids are still empty. LayoutTabCaptions replaces
    // them.
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i)
        m_strPageCaption[i] = PaneText(i == 0   ? kPositionsText
                                          : i == 1 ? kOrdersText
                                          : i == 2 ? kDealsText
                                          : i == 3 ? kProfitText
                                                   : kRealInfoText);
}

// The row updater goes first, so that emptying the grids cannot call back into a pane that is
// being destroyed.
CDlgIndent::~CDlgIndent() {
    m_gridChiCang.SetRowUpdater(nullptr);
    ClearGrids();
}

// ---- captions ------------------------------------------------------------------------------------------------------

CString CDlgIndent::GetPositionTabCaption() const { return Counted(kPositionsText, m_gridChiCang); }
CString CDlgIndent::GetOrderTabCaption() const { return Counted(kOrdersText, m_gridGuaDan); }
CString CDlgIndent::GetDealTabCaption() const { return Counted(kDealsText, m_gridTodayDeal); }
CString CDlgIndent::GetDayProfitTabCaption() const { return Counted(kProfitText, m_gridTodayWin); }

// Short captions share one minimum width and longer ones get padding: a text 60 wide gives a tab
// of 83, a text 100 wide gives 120.
int TabWidthFor(int textWidth) { return textWidth < kMinTabWidth ? kMinTabWidth : textWidth + kTabPadding; }

namespace {

// Page captions in a row too narrow for their usual widths (an 800 px pane, English words): each first gives up its
// spare width down to its text and a little margin, in proportion to what it has spare; if even that is too much,
// the row's room is shared in proportion to the texts, which the painter then cuts with an ellipsis. The captions
// thus never run under the page's buttons at the row's right end.
void FitTabsToRow(int (&widths)[INDENT_PAGE_COUNT], const int (&texts)[INDENT_PAGE_COUNT], int room) {
    constexpr int kTightMargin = 10, kLeastTab = 24;
    int total = 0, tight = 0;
    int least[INDENT_PAGE_COUNT];
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i) {
        // The smaller of the two, so tightening never widens a tab: a text of 80 has a tab of 83,
        // and 80 + 10 would be more than it has now.
        least[i] = std::min(widths[i], texts[i] + kTightMargin);
        total += widths[i];
        tight += least[i];
    }
    // Enough room leaves the usual widths as they are, and the tabs do not stretch to fill the
    // row.
    if (total <= room)
        return;
    if (tight <= room) {
        // Here spare is above zero, because total > room >= tight, so the division below is valid.
        // Example: widths 120, 120, 83, 83, 83 (489) with least widths 110, 110, 70, 70, 70 (430)
        // in a room of 450 give spare 59 and give 20. The tabs become 113, 113, 74, 74, 74,
        // together 448; rounding down keeps the sum within the room.
        const int spare = total - tight, give = room - tight;
        for (int i = 0; i < INDENT_PAGE_COUNT; ++i)
            widths[i] = least[i] + (widths[i] - least[i]) * give / spare;
        return;
    }
    // Proportional cut: with the same least widths and a room of 215, 110 becomes 110 * 215 / 430
    // = 55 and 70 becomes 35. The floor of 24 also covers a room of zero or less, which would
    // otherwise give empty or inverted tabs.
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i)
        widths[i] = std::max(kLeastTab, room > 0 ? least[i] * room / tight : 0);
}

} // namespace

// Call this after a change of row counts, language or pane size. Without a window it refreshes
// just the texts; with one it also measures them, fits the widths to the row and chains the tab
// rectangles. The first tab's left, top and bottom are taken as they stand, so they must be set
// before.
void CDlgIndent::LayoutTabCaptions() {
    m_strPageCaption[0] = GetPositionTabCaption();
    m_strPageCaption[1] = GetOrderTabCaption();
    m_strPageCaption[2] = GetDealTabCaption();
    m_strPageCaption[3] = GetDayProfitTabCaption();
    m_strPageCaption[4] = PaneText(kRealInfoText);
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    // Measured in the bold font when it exists, since the width depends on the font. The old font
    // is remembered so that it can be selected back before the device context goes away.
    CFont* old = m_fontTabBold.GetSafeHandle() ? dc.SelectObject(&m_fontTabBold) : nullptr;
    int widths[INDENT_PAGE_COUNT], texts[INDENT_PAGE_COUNT];
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i) {
        CRect measure(0, 0, 0, 0);
        dc.DrawText(m_strPageCaption[i], &measure, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
        texts[i] = measure.Width();
        // The last caption does not follow its text: it carries no count and starts from the fixed
        // minimum width.
        widths[i] = i < INDENT_PAGE_COUNT - 1 ? TabWidthFor(texts[i]) : kMinTabWidth;
    }
    // The fit covers the stretch from the first tab's left edge to the limit at the right, so it
    // must run before the rectangles are built from the widths.
    FitTabsToRow(widths, texts, TabsRightLimit() - m_rcTabs[0].left);
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i) {
        if (i > 0) {
            // Copying the left neighbour passes on top and bottom; then the new tab starts where
            // that one ends. With widths 113 and 74 and a first left of 10, the tabs span 10 to
            // 123 and 123 to 197.
            m_rcTabs[i] = m_rcTabs[i - 1];
            m_rcTabs[i].left = m_rcTabs[i - 1].right;
        }
        m_rcTabs[i].right = m_rcTabs[i].left + widths[i];
    }
    if (old)
        dc.SelectObject(old);
    // The measured captions may leave the close-mode button less room.
    if (m_buttonCloseMode.GetSafeHwnd()) {
        CRect button;
        // The window rectangle comes in screen coordinates while MoveWindow expects the pane's
        // own, hence the conversion. Top and size are kept; just the left edge follows the tabs.
        m_buttonCloseMode.GetWindowRect(&button);
        ScreenToClient(&button);
        m_buttonCloseMode.MoveWindow(CloseModeButtonLeft(), button.top, button.Width(), button.Height());
    }
    Invalidate(FALSE);
}

// ---- account strip -------------------------------------------------------------------------------------------------

void CDlgIndent::UpdateAccountStrip() {
    CTradeData* store = CTradeData::GetInstance();
    const BOOL bWasHidden = m_bAccountHide;
    // Shifted by one: before[0] holds value 1. The loop at the end relies on this when it compares
    // value k + 1 with before[k]. The copy must be taken before the values are overwritten below.
    const CString before[8] = {m_strAccountValue[1], m_strAccountValue[2], m_strAccountValue[3], m_strAccountValue[4],
                               m_strAccountValue[5], m_strAccountValue[6], m_strAccountValue[7], m_strAccountValue[8]};
    const COLORREF equityBefore = m_clrEquity, floatingBefore = m_clrFloating;
    m_bAccountHide = AccountFiguresHidden() ? TRUE : FALSE;
    const bool bShown = FiguresShown();

    const ZEP4_ACCOUNT_INFO& account = store->GetAccount();
    const TradeAccountExt& user = store->GetUser();
    const double balance = account.Balance;
    const double floating = store->m_dTotalFloatProfit;
    const double margin = account.Margin;
    const double warnLine = account.StopOutAmount;
    // The rounded figures are the ones added up for display, so that the equity and free margin
    // shown agree with the balance, floating profit and margin shown beside them.
    const double rBalance = RoundCents(balance), rFloating = RoundCents(floating), rMargin = RoundCents(margin);

    const CString dash(u"---");
    m_strAccountValue[1] = MaskAccountName(user.GetLoginNameText(), user.strShortText);
    m_strAccountValue[2] = bShown ? FixedPointText(rBalance, 2) : dash;
    m_strAccountValue[3] = bShown ? FormatFloatOrZero(2, rFloating + rBalance) : dash;
    m_clrEquity = GetUpDownColor(rBalance + rFloating - balance);

    // Works on the unrounded equity, that is balance plus floating profit, and runs whether or not
    // the figures are shown.
    CheckMarginWarning(warnLine, balance + floating, s_bStripMarginWarned);

    CString warnText;
    FormatDoubleOrDash(false, warnText, 2, RoundCents(warnLine));
    m_strAccountValue[4] = bShown ? warnText : dash;
    // An amount within 0.0001 of zero is written as a fixed 0.00, so a rounding remainder such as
    // -0.00005 does not decide the text. Free margin and floating profit below follow the same
    // rule.
    m_strAccountValue[5] = !bShown                                  ? dash
                           : (margin > -0.0001 && margin < 0.0001) ? CString(u"0.00")
                                                                   : FormatFloatOrZero(2, rMargin);
    // The unrounded value decides whether the amount counts as zero; the text itself is built from
    // the rounded parts.
    const double free = balance + floating - margin;
    m_strAccountValue[6] = !bShown                              ? dash
                           : (free > -0.0001 && free < 0.0001) ? CString(u"0.00")
                                                               : FormatFloatOrZero(2, rBalance + rFloating - rMargin);
    m_strAccountValue[7] = !bShown                                      ? dash
                           : (floating > -0.0001 && floating < 0.0001) ? CString(u"0.00")
                                                                       : FormatFloatOrZero(2, rFloating);
    m_clrFloating = GetUpDownColor(floating);
    m_strAccountValue[8] = bShown ? StripMarginRatioText(balance, floating, margin) : dash;
    // Without a window the new texts are simply kept for the first painting.
    if (!m_hWnd)
        return;
    // Only the values that look different are painted again: all of them when the masking switched, none while
    // they stay masked. The values stand one under the other: each run of changed ones is one invalidation, so
    // an unchanged value between two runs (the margin and the warning line in a push) is not drawn again.
    CRect changed(0, 0, 0, 0);
    // There are eight values, 0 to 7; the ninth pass is never a change and flushes a run that
    // reaches the last value. Example: with 2, 5 and 6 changed, pass 3 invalidates value 2 and
    // pass 7 invalidates 5 and 6 together.
    for (int k = 0; k <= 8; ++k) {
        // A colour can change while the text stays, so equity (k = 2) and floating profit (k = 6)
        // also compare their colours.
        const bool bColour = (k == 2 && m_clrEquity != equityBefore) || (k == 6 && m_clrFloating != floatingBefore);
        const bool bChanged = k < 8 && (m_bAccountHide != bWasHidden ||
                                        (!m_bAccountHide && (bColour || m_strAccountValue[k + 1] != before[k])));
        if (bChanged) {
            const CRect value = StripValueRect(k);
            // The union with an empty rectangle is the value's own, so the first change of a run
            // needs no special case.
            changed.UnionRect(&changed, &value);
        } else if (!changed.IsRectEmpty()) {
            InvalidateRect(&changed, FALSE);
            changed.SetRectEmpty();
        }
    }
}

// ---- clearing ------------------------------------------------------------------------------------------------------

void CDlgIndent::ClearGrids() {
    // The header rows stay, so headers and columns survive a clear. Redrawing is off during the
    // deletion to avoid a repaint for each removed row.
    for (CtrlDll::CGridCtrl2* grid : {&m_gridChiCang, &m_gridTodayDeal, &m_gridGuaDan, &m_gridRealInfo, &m_gridTodayWin}) {
        grid->SetRedraw(FALSE, FALSE);
        grid->DeleteNonFixedRows();
        grid->SetRedraw(TRUE, FALSE);
    }
    for (int i = 0; i < 4; ++i)
        ClearDetailGrid(i);
    // The remembered quotes go together with the rows, so rows filled later are not compared with
    // quotes from before the clear.
    m_lastQuoteByCode.clear();
    WriteLog(1, u"Clear Indent List.");
    if (m_hWnd)
        LayoutTabCaptions();
}

// Goes further than ClearGrids: the notice line, the account texts and the margin warning flag are
// reset too, so nothing of the previous state stays on the strip.
void CDlgIndent::ClearPane() {
    ClearGrids();
    m_strLastNotice.Empty();
    m_strLastNoticeTime.Empty();
    for (CString& value : m_strAccountValue)
        value.Empty();
    s_bStripMarginWarned = false;
    // ClearGrids skips this step when there is no window; repeated here, it takes the counts out
    // of the caption texts in that case as well.
    LayoutTabCaptions();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Switches the language in place: the rows stay, and their words are written again from the
// records. The order matters: headers and cell texts first, then the column widths fitted to them,
// and the layout last.
void CDlgIndent::UpdateLang() {
    SetWindowText(PaneText(63503));
    // Buttons and the caption bar.
    SetCloseModeCaption(CTradeData::GetInstance()->m_settings.CloseMode);
    UpdateExpandButtonText();
    const struct {
        CPngButtonEx* button;
        UINT text;
    } buttons[] = {{&m_buttonCloseOption, kCloseOptionText},
                   {&m_buttonModifyOrder, kModifyOrderText},
                   {&m_buttonCancelOrder, kCancelOrderText}};
    // The language may change before the buttons are created, so each is tested for a window
    // first.
    for (const auto& b : buttons)
        if (b.button->GetSafeHwnd()) {
            b.button->SetWindowText(PaneText(b.text));
            b.button->Invalidate();
        }
    if (m_buttonCloseAll.GetSafeHwnd()) {
        m_buttonCloseAll.SetWindowText(PaneText(INDENT_BATCH_CLOSE_TEXT));
        m_buttonCloseAll.Invalidate();
    }
    if (m_dlgTop.GetSafeHwnd())
        m_dlgTop.Invalidate();
    // Floating, the pane's name is the floating window's caption, drawn by that window.
    constexpr int kFloating = 1; // m_nPaneState's floating
    // The floating state is tested as well because the pane has a parent while docked too, and
    // that parent does not draw the pane's name.
    if (CWnd* frame = GetParent(); frame && m_nPaneState == kFloating)
        frame->Invalidate(FALSE);

    // Headers.
    RewriteHeaders(m_gridChiCang, POS_COUNT, nullptr, kPositionHeaderText);
    RewriteHeaders(m_gridGuaDan, ORDER_COUNT, kOrderHeaders);
    RewriteHeaders(m_gridTodayDeal, DEAL_COUNT, kDealHeaders);
    RewriteHeaders(m_gridTodayWin, WIN_COUNT, kWinHeaders);
    RewriteHeaders(m_gridDetail[DETAIL_HOLDING], 5, nullptr, kDetailHoldingText);
    RewriteHeaders(m_gridDetail[DETAIL_ORDERS], 4, nullptr, kDetailOrdersText);
    RewriteHeaders(m_gridDetail[DETAIL_DEALS], 3, nullptr, kDetailDealsText);
    RewriteHeaders(m_gridDetail[DETAIL_PROFIT], 6, kProfitSummaryHeaders);
    // Runs after the headers are rewritten, which would otherwise overwrite any header text it
    // sets.
    ApplyCommissionName();

    // Names and words of the rows; a row without its record is skipped.
    RefreshProductNames();
    for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row)
        if (const ZEP4_CHICANG_INDENT* record = PositionOfRow(row))
            m_gridChiCang.SetItemText(row, POS_DIRECTION, DirectionText(record->dir));
    CtrlDll::CGridCtrl2& holding = m_gridDetail[DETAIL_HOLDING];
    // The last row of this summary is its total, which RefreshDetailNames leaves out, so its word
    // is set here. A count of 1 means just the header, and the last row would then be row 0.
    if (m_gridChiCang.GetRowCount() > 1 && holding.GetRowCount() > 1)
        holding.SetItemText(holding.GetRowCount() - 1, 0, PaneText(kTotalText));
    for (int row = 1; row < m_gridGuaDan.GetRowCount(); ++row)
        if (const ZEP4_DATA_ORDER* order = OrderOfRow(row))
            RelabelOrderRow(row, *order);
    for (int row = 1; row < m_gridTodayDeal.GetRowCount(); ++row)
        if (const ZEP4_DATA_DEAL* deal = DealOfCell(m_gridTodayDeal, row, DEAL_ID))
            RelabelDealRow(row, *deal);
    for (int row = 1; row < m_gridTodayWin.GetRowCount(); ++row)
        if (const ZEP4_DATA_DEAL* deal = DealOfCell(m_gridTodayWin, row, WIN_DEAL))
            m_gridTodayWin.SetItemText(row, WIN_DIRECTION, DirectionText(deal->dr));

    // The notices in the new language.
    RewriteHeaders(m_gridRealInfo, REALTIME_COUNT, kRealInfoHeaders);
    RebuildRealInfoRows();
    // The summaries and the notices fit their columns to the new headers too ("Commission" was cut to "Commis..."
    // in a column fitted to its Chinese header); the layout fits the four lists.
    for (CtrlDll::CGridCtrl2* grid : {&m_gridDetail[DETAIL_HOLDING], &m_gridDetail[DETAIL_ORDERS],
                                      &m_gridDetail[DETAIL_DEALS], &m_gridDetail[DETAIL_PROFIT], &m_gridRealInfo})
        grid->AutoSizeColumns(0, kAutoSizeExtra);
    RelayoutAndRepaint();
}

// Notices hold their text for each language and a raw time, so both a language change and a time
// change are handled by building the rows again. Each one is inserted at the top: a list of A, B,
// C ends up as C, B, A, and C is also the last notice kept.
void CDlgIndent::RebuildRealInfoRows() {
    if (m_gridRealInfo.GetRowCount() <= 1)
        return;
    m_gridRealInfo.DeleteNonFixedRows();
    // A local list of its own, so the addresses passed to AddRealInfoRow stay valid throughout the
    // loop.
    const std::list<TradeRowInfo> notices = CTradeMessageCenter::GetInstance()->GetMessages();
    for (const TradeRowInfo& notice : notices)
        AddRealInfoRow(&notice);
}

void CDlgIndent::RelayoutAndRepaint() {
    if (m_hWnd)
        LayoutControls();
    LayoutTabCaptions();
    // The notice grid is not in this list; AddRealInfoRow repaints it as its rows are added.
    for (CtrlDll::CGridCtrl2* grid : {&m_gridChiCang, &m_gridGuaDan, &m_gridTodayDeal, &m_gridTodayWin,
                                      &m_gridDetail[0], &m_gridDetail[1], &m_gridDetail[2], &m_gridDetail[3]})
        if (grid->GetSafeHwnd())
            grid->Invalidate();
    if (m_hWnd)
        Invalidate(FALSE);
}

// The cells hold finished text, so when times are to be shown differently they are formatted again
// from the raw times in the records. A row whose record is not found keeps its old text.
void CDlgIndent::RefreshTimeColumns() {
    for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row)
        if (const ZEP4_CHICANG_INDENT* record = PositionOfRow(row))
            m_gridChiCang.SetItemText(row, POS_TIME, FormatServerTime(record->opentime));
    for (int row = 1; row < m_gridGuaDan.GetRowCount(); ++row)
        if (const ZEP4_DATA_ORDER* order = OrderOfRow(row))
            m_gridGuaDan.SetItemText(row, ORDER_TIME, FormatServerTime(order->ordertime));
    for (int row = 1; row < m_gridTodayDeal.GetRowCount(); ++row)
        if (const ZEP4_DATA_DEAL* deal = DealOfCell(m_gridTodayDeal, row, DEAL_ID))
            m_gridTodayDeal.SetItemText(row, DEAL_TIME, FormatServerTime(deal->dealtime));
    for (int row = 1; row < m_gridTodayWin.GetRowCount(); ++row)
        if (const ZEP4_DATA_DEAL* deal = DealOfCell(m_gridTodayWin, row, WIN_DEAL)) {
            m_gridTodayWin.SetItemText(row, WIN_OPENTIME, FormatServerTime(deal->opentime));
            m_gridTodayWin.SetItemText(row, WIN_CLOSETIME, FormatServerTime(deal->dealtime));
        }
    RebuildRealInfoRows();
    RelayoutAndRepaint();
}

// Empties just the lists that cover the day, deals and closed profit, with the profit summary.
// Positions, pending orders and notices stay, and the captions are laid out again to drop the
// counts.
void CDlgIndent::ClearDayLists() {
    for (CtrlDll::CGridCtrl2* grid : {&m_gridTodayDeal, &m_gridTodayWin}) {
        grid->SetRedraw(FALSE, FALSE);
        grid->DeleteNonFixedRows();
        grid->SetRedraw(TRUE, FALSE);
    }
    ClearDetailGrid(DETAIL_PROFIT);
    LayoutTabCaptions();
}

// Adds the notice directly under the header, so the latest is on top, and keeps its time and text
// as the pane's last notice. A null notice changes nothing.
void CDlgIndent::AddRealInfoRow(const TradeRowInfo* notice) {
    if (!notice)
        return;
    const int lang = CTextRes::GetInstance()->GetLangType();
    // A pushed message's type is the message reminder's word, in the language shown.
    const CString title = notice->nMessageId ? PaneText(kPushedMessageText) : notice->Type(lang);
    const CString& message = notice->Content(lang);
    const CString time = FormatServerTime(notice->time);
    const int row = m_gridRealInfo.InsertRow(u"", 1);
    m_gridRealInfo.SetItemText(row, 0, time);
    m_gridRealInfo.SetItemText(row, 1, title);
    m_gridRealInfo.SetItemText(row, 2, message);
    // The message id travels with the first cell, so the notice behind a row can be told later
    // from the row itself. An id of 0 marks a notice that is not a pushed message.
    m_gridRealInfo.SetItemData(row, 0, notice->nMessageId);
    StyleIndentRow(m_gridRealInfo, row, kNoticeRowHeight, kNoticeBack);
    // The message reads from its left edge.
    if (CGridCellBase* cell = m_gridRealInfo.GetCell(row, kNoticeMessageColumn))
        cell->SetFormat(cell->GetFormat() & ~static_cast<DWORD>(DT_CENTER));
    m_gridRealInfo.AutoSizeColumns(0, kAutoSizeExtra);
    if (m_gridRealInfo.GetSafeHwnd()) {
        // Posted rather than sent, so the scroll to the top is handled after the current work,
        // when the new row is in place.
        m_gridRealInfo.PostMessage(WM_VSCROLL, SB_TOP, 0);
        m_gridRealInfo.Invalidate();
    }
    ApplyGridSkin(&m_gridRealInfo, 0);
    m_strLastNoticeTime = time;
    m_strLastNotice.Format(u"  %s", message);
}

// Returns the five lists to their top left corner and then applies the given show command to the
// pane. Grids without a window are passed over.
void CDlgIndent::ScrollAllGridsHome(int nCmdShow) {
    for (CtrlDll::CGridCtrl2* grid : {&m_gridChiCang, &m_gridTodayDeal, &m_gridGuaDan, &m_gridTodayWin, &m_gridRealInfo}) {
        if (!grid->GetSafeHwnd())
            continue;
        grid->PostMessage(WM_HSCROLL, kScrollLeft, 0);
        grid->PostMessage(WM_VSCROLL, SB_TOP, 0);
    }
    if (m_hWnd)
        ShowWindow(nCmdShow);
}

// ---- pages ---------------------------------------------------------------------------------------------------------

void CDlgIndent::ShowPositionPage() {
    // Set before the calls below, since ShowPageControls decides by the current page what is
    // visible.
    m_nCurTab = INDENT_PAGE_POSITIONS;
    UpdateExpandButtonText();
    ShowPageControls();
    if (m_hWnd)
        Invalidate();
}

// Unlike the other page methods, this one also lays out the controls and captions before showing
// them.
void CDlgIndent::ShowOrderPage() {
    m_nCurTab = INDENT_PAGE_ORDERS;
    LayoutControls();
    LayoutTabCaptions();
    ShowPageControls();
    UpdateExpandButtonText();
    if (m_hWnd)
        Invalidate();
}

void CDlgIndent::ShowProfitPage() {
    m_nCurTab = INDENT_PAGE_PROFIT;
    UpdateExpandButtonText();
    ShowPageControls();
    if (m_hWnd)
        Invalidate();
}

// The expand button is hidden on this page, so its text is not refreshed here.
void CDlgIndent::ShowRealInfoPage() {
    m_nCurTab = INDENT_PAGE_REALINFO;
    ShowPageControls();
    if (m_hWnd)
        Invalidate();
}

void CDlgIndent::ShowPageControls() {
    // The order must match the page numbers and the captions, because the position in this array
    // is compared with m_nCurTab.
    CtrlDll::CGridCtrl2* pages[INDENT_PAGE_COUNT] = {&m_gridChiCang, &m_gridGuaDan, &m_gridTodayDeal, &m_gridTodayWin,
                                                     &m_gridRealInfo};
    for (int i = 0; i < INDENT_PAGE_COUNT; ++i)
        if (pages[i]->GetSafeHwnd())
            pages[i]->ShowWindow(i == m_nCurTab ? SW_SHOW : SW_HIDE);
    // Each button belongs to certain pages: closing to positions, modify and cancel to orders,
    // expanding to positions and profit. The close option button is hidden on each page.
    const bool bPositions = m_nCurTab == INDENT_PAGE_POSITIONS, bOrders = m_nCurTab == INDENT_PAGE_ORDERS;
    const struct {
        CWnd* button;
        bool bShow;
    } buttons[] = {{&m_buttonExpand, bPositions || m_nCurTab == INDENT_PAGE_PROFIT},
                   {&m_buttonCloseMode, bPositions},
                   {&m_buttonModifyOrder, bOrders},
                   {&m_buttonCancelOrder, bOrders},
                   {&m_buttonCloseOption, false},
                   {&m_buttonCloseAll, bPositions}};
    for (const auto& b : buttons)
        if (b.button->GetSafeHwnd())
            b.button->ShowWindow(b.bShow ? SW_SHOW : SW_HIDE);
    // Just two pages have a visible summary, positions and profit; on the others all four are
    // hidden. While the pane is collapsed, their visibility is not touched here.
    if (m_bExpand) {
        for (int i = 0; i < 4; ++i) {
            const bool bShow = (m_nCurTab == INDENT_PAGE_POSITIONS && i == DETAIL_HOLDING) ||
                               (m_nCurTab == INDENT_PAGE_PROFIT && i == DETAIL_PROFIT);
            if (m_gridDetail[i].GetSafeHwnd())
                m_gridDetail[i].ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        }
    }
}


// Messages answered in full return at once. Those that break out of the switch go on to the dialog
// class as well, which the grid tip messages and WM_DESTROY need.
LRESULT CDlgIndent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kHelpMessage:
        return TRUE;
    case WM_USER + 1: {
        // The notification is handled first, so the state is already up to date when the floating
        // window's position is checked.
        const LRESULT result = OnDataNotify(static_cast<UINT>(wParam), lParam);
        // Told it floats, the pane lies in the floating window by now (the manager tells it before it moves it).
        if (wParam == PANE_STATE_REPORT && lParam == CPaneManager::kStateFloating)
            KeepFloatingWindowOnScreen();
        return result;
    }
    case WM_USER + 511:
        return OnClosePosButton();
    case WM_USER + 512:
        return OnCloseAllButton();
    case WM_USER + 513:
        return OnModifyOrderButton();
    case WM_USER + 514:
        return OnCancelOrderButton();
    case WM_USER + 515:
        return OnCloseModeButton();
    case WM_USER + 516:
        OnQuickCloseToggle();
        return 0;
    case WM_USER + 517:
        return OnAccountHideButton();
    case WM_USER + 518:
        return OnDepositButton();
    case CtrlDll::WM_GRID_CELLTIP_ENTER:
    case CtrlDll::WM_GRID_CELLTIP_LEAVE:
        // The prices' tip shows only while a close mode other than 0 makes a price click close.
        if (CToolTipCtrl* tip = FindToolTip(m_gridChiCang.GetSafeHwnd()))
            tip->Activate(message == CtrlDll::WM_GRID_CELLTIP_ENTER &&
                          CTradeData::GetInstance()->m_settings.CloseMode != 0);
        break;
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its child windows are destroyed, so the grid's handle
        // can still be used to find its tip.
        RemoveToolTip(m_gridChiCang.GetSafeHwnd());
        break;
    case WM_USER + 520:
        return OnExpandButton();
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Commands from 1377 to 1381 and 1478 go to the grid command handler and stop there; other
        // ids are left to the dialog class.
        if ((id >= 1377 && id <= 1381) || id == 1478) {
            OnGridCommand(id);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}


// ---- names ---------------------------------------------------------------------------------------------------------

void CDlgIndent::RefreshProductNames() {
    RefreshPositionNames();
    RefreshOrderNames();
    RefreshDealNames();
    RefreshDayProfitNames();
    RefreshDetailNames();
    RefreshDayProfitSummaryNames();
}

void CDlgIndent::RefreshPositionNames() {
    CTradeData* store = CTradeData::GetInstance();
    const int language = ProductNameLanguage();
    for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row) {
        const ZEP4_CHICANG_INDENT* record = PositionOfRow(row);
        if (!record)
            break;
        m_gridChiCang.SetItemText(row, POS_PRODUCT, store->GetSymbolShowNameForLang(language, record->symbol.Get()));
    }
}

// Works on the summary of positions. Its rows stand for a product and a side, not for a single
// record, so both come from the key attached to the row.
void CDlgIndent::RefreshDetailNames() {
    CTradeData* store = CTradeData::GetInstance();
    const int language = ProductNameLanguage();
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_HOLDING];
    // Leaves out the header and the total in the last row. With just a header the bound is 0 and
    // the loop does not run.
    for (int row = 1; row < grid.GetRowCount() - 1; ++row) {
        // The item data is a pointer to the row's key, so the key must live as long as the row. A
        // row without one keeps its text.
        const auto* key = reinterpret_cast<const HoldingRowKey*>(grid.GetItemData(row, 0));
        if (!key)
            continue;
        grid.SetItemText(row, 0, store->GetSymbolShowNameForLang(language, key->symbol));
        grid.SetItemText(row, 1, DirectionText(key->side));
    }
}

void CDlgIndent::RefreshOrderNames() {
    CTradeData* store = CTradeData::GetInstance();
    const int language = ProductNameLanguage();
    for (int row = 1; row < m_gridGuaDan.GetRowCount(); ++row) {
        const ZEP4_DATA_ORDER* order = OrderOfRow(row);
        if (!order)
            break;
        // Orders hold their symbol as a CString, while the name lookup takes narrow text, hence
        // the conversion. Deals are handled in the same way.
        m_gridGuaDan.SetItemText(row, ORDER_PRODUCT,
                                 store->GetSymbolShowNameForLang(language, CStringToAnsi(order->symbol)));
    }
}

void CDlgIndent::RefreshDealNames() {
    CTradeData* store = CTradeData::GetInstance();
    const int language = ProductNameLanguage();
    for (int row = 1; row < m_gridTodayDeal.GetRowCount(); ++row) {
        // The row is matched to its deal by the id in the cell, so the lookup still works when
        // rows and deal list are in different orders.
        const ZEP4_DATA_DEAL* deal = FindDeal(static_cast<std::uint32_t>(_wtof(m_gridTodayDeal.GetItemText(row, DEAL_ID))));
        if (!deal)
            break;
        m_gridTodayDeal.SetItemText(row, DEAL_PRODUCT,
                                    store->GetSymbolShowNameForLang(language, CStringToAnsi(deal->Symbol)));
    }
}

void CDlgIndent::RefreshDayProfitNames() {
    CTradeData* store = CTradeData::GetInstance();
    const int language = ProductNameLanguage();
    for (int row = 1; row < m_gridTodayWin.GetRowCount(); ++row) {
        const ZEP4_DATA_DEAL* deal = FindDeal(static_cast<std::uint32_t>(_wtof(m_gridTodayWin.GetItemText(row, WIN_DEAL))));
        if (!deal)
            break;
        m_gridTodayWin.SetItemText(row, WIN_PRODUCT,
                                   store->GetSymbolShowNameForLang(language, CStringToAnsi(deal->Symbol)));
    }
}

// Same scheme as RefreshDetailNames, with a summary item behind each row; here the word of the
// total row is renewed as well.
void CDlgIndent::RefreshDayProfitSummaryNames() {
    CTradeData* store = CTradeData::GetInstance();
    const int language = ProductNameLanguage();
    CtrlDll::CGridCtrl2& grid = m_gridDetail[DETAIL_PROFIT];
    for (int row = 1; row < grid.GetRowCount() - 1; ++row) {
        const auto* item = reinterpret_cast<const DayProfitSummaryItem*>(grid.GetItemData(row, 0));
        if (!item)
            continue;
        grid.SetItemText(row, 0, store->GetSymbolShowNameForLang(language, CStringToAnsi(item->symbol)));
        grid.SetItemText(row, 1, DirectionText(item->direction));
    }
    // Without this test an empty summary would have its header overwritten, as the last row would
    // be row 0.
    if (grid.GetRowCount() > 1)
        grid.SetItemText(grid.GetRowCount() - 1, 0, PaneText(kTotalText));
}

// ---- subscriptions -------------------------------------------------------------------------------------------------

void CDlgIndent::UpdateSubscriptions(int which) {
    CTradeData* store = CTradeData::GetInstance();
    // Renews the list of the page being shown in any case, and the other one on request: 0 asks
    // for positions, 1 for orders. With the orders page open and 0 passed, both parts run.
    if (m_nCurTab == INDENT_PAGE_POSITIONS || which == 0) {
        std::vector<int> codes;
        for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row)
            if (const ZEP4_CHICANG_INDENT* record = PositionOfRow(row); record && record->pProduct)
                codes.push_back(static_cast<int>(record->pProduct->nCodeId));
        RenewSubscription(m_listPositionQuoteIds, codes, kUsdQuoteSide != 0);
    }
    // A separate test rather than an else, since one call may have to renew both lists.
    if (m_nCurTab == INDENT_PAGE_ORDERS || which == 1) {
        std::vector<int> codes;
        for (int row = 1; row < m_gridGuaDan.GetRowCount(); ++row) {
            const ZEP4_DATA_ORDER* order = OrderOfRow(row);
            if (!order)
                continue;
            // The order's symbol is mapped to the product code before the search. An order whose
            // product is not found adds no quote id, and the rest of the list is still built.
            if (const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(CStringToAnsi(order->symbol))))
                codes.push_back(static_cast<int>(product->nCodeId));
        }
        // Orders subscribe without the conversion flag that the positions use, and keep their own
        // list, so renewing one side does not name the other side's ids.
        RenewSubscription(m_listOrderQuoteIds, codes, false);
    }
}
