/*
 * Shows the account totals in a fixed grid whose even columns hold labels and odd columns values.
 * OnInitDialog builds the grid, fills it with placeholders and only then registers the window with
 * the trade-data store. An account-changed message reaching WindowProc runs UpdateAccount, which
 * recomputes the figures from the store and rewrites the cells whose text differs. UpdateLang
 * replaces the labels and ApplySkin the colours, while OnPaint draws what surrounds the grid:
 * background, separator line and close box.
 */
#include "trade/panes/DlgAccount.h"

#include <cmath>

#include "core/LangPublic.h"
#include "marketdata/State.h"
#include "platform/DC.h"
#include "platform/FixedText.h"
#include "platform/KeptMemDC.h"
#include "platform/WindowDC.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/panes/GridRefresh.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"
#include "ui/skin/SongFont.h"

namespace {
constexpr int kRows = 5, kCols = 4;
constexpr int kWidth = 550, kHeight = 250;
constexpr int kRowHeight = 35, kValueWidth = 150, kLabelWidth = 100;
constexpr COLORREF kCellBack = RGB(17, 17, 17);
constexpr COLORREF kGridLines = RGB(119, 119, 119);
constexpr COLORREF kValueText = RGB(221, 221, 221);
constexpr COLORREF kLabelText = RGB(119, 119, 119);
constexpr COLORREF kSeparator = RGB(119, 119, 119);
constexpr UINT kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
// Theme entries of the panel.
constexpr int kDialogBack = 48, kValueEntry = 98, kLabelEntry = 96;
constexpr UINT kAccountLabel = 16018, kBalanceLabel = 16021, kEquityLabel = 16024, kMarginLabel = 16027,
               kFreeLabel = 16030, kFloatingLabel = 16033, kEquityLater = 62203, kMarginLater = 16036,
               kCurrencyLater = 61578, kStopOutLater = 46156, kLevelLater = 46159, kTitleLater = 16015;
constexpr double kFloor = 0.0001;

COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// Both conditions must hold: a login flag other than 0 and 1, and a connected or reconnected
// market state. Otherwise UpdateAccount writes dashes over the amounts, so that old figures do not
// stay on screen.
bool FiguresShown() {
    CState* state = CState::GetInstance();
    const int login = state->m_nTradeLoginFlag;
    const int net = state->m_nMarketState;
    return login != 0 && login != 1 && (net == NET_STATE_CONNECTED || net == NET_STATE_RECONNECTED);
}
} // namespace

CDlgAccount::CDlgAccount() : IBaseSkinDialog(IDD) {}

void CDlgAccount::SetCell(int row, int col, const CString& text) {
    GV_ITEM item;
    item.row = row;
    item.col = col;
    // Only text and format are named in the mask, so the colours and font set on the cell
    // elsewhere are kept.
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.nFormat = kCellFormat;
    item.strText = text;
    m_gridSummary.SetItem(&item);
}

BOOL CDlgAccount::OnInitDialog() {
    IBaseSkinDialog::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    CreateSongFont(m_fontClose, -16, FW_BOLD, GB2312_CHARSET);
    // Created empty; PlaceGrid below gives it its real rectangle.
    m_gridSummary.Create(CRect(0, 0, 0, 0), this, kGridId);
    m_gridSummary.SetRowCount(kRows);
    m_gridSummary.SetColumnCount(kCols);
    m_gridSummary.SetFixedRowCount(0);
    m_gridSummary.SetFixedColumnCount(0);
    m_gridSummary.SetListMode(FALSE);
    m_gridSummary.m_bEditable = FALSE;
    m_gridSummary.SetKeepPaintedLooks(false); // UpdateAccount names the figures it changed (CGridRefresh)
    m_gridSummary.SetGridBkColor(kCellBack);
    m_gridSummary.m_crGridLineColour = kGridLines;
    PlaceGrid();
    for (int row = 0; row < kRows; ++row) {
        m_gridSummary.SetRowHeight(row, kRowHeight);
        for (int col = 0; col < kCols; ++col) {
            m_gridSummary.SetItemBkColour(row, col, kCellBack);
            m_gridSummary.SetItemFgColour(row, col, col % 2 ? kValueText : kLabelText);
            m_gridSummary.SetItemFont(row, col, &GetSkinGdiObjects().cellLogFont);
        }
    }
    // Two label and value pairs take 2 x (100 + 150) = 500 pixels, which fits the 520 that
    // PlaceGrid leaves of a client area 550 wide.
    for (int col = 0; col < kCols; ++col)
        m_gridSummary.SetColumnWidth(col, col % 2 ? kValueWidth : kLabelWidth);
    // The first text of a row goes to column 0, the second to column 2. The three literal labels
    // stay until UpdateLang replaces them with texts loaded by number.
    const CString labels[kRows][2] = {
        {PaneText(kAccountLabel), CString()},
        {CString(u"货币"), PaneText(kBalanceLabel)},
        {PaneText(kEquityLabel), PaneText(kMarginLabel)},
        {CString(u"斩仓保证金"), PaneText(kFreeLabel)},
        {PaneText(kFloatingLabel), CString(u"保证金水平")},
    };
    for (int row = 0; row < kRows; ++row) {
        SetCell(row, 0, labels[row][0]);
        SetCell(row, 2, labels[row][1]);
        SetCell(row, 1, u"0");
        // Row 0 has no second label, so its last value cell stays blank.
        SetCell(row, 3, row == 0 ? CString() : CString(u"0"));
    }
    CenterWindow();
    SetWindowText(u"账户汇总");
    // Done last, because UpdateAccount reads and writes cells and needs the rows and columns in
    // place.
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    return TRUE;
}

void CDlgAccount::PlaceGrid() {
    // A size message can arrive before the grid exists, for example from the SetWindowPos in
    // OnInitDialog. Nothing is lost by returning, since OnInitDialog calls this again after
    // creating the grid.
    if (!m_gridSummary.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // A client area of 550 x 250 gives a grid of 520 x 210 at (15, 25): 15 pixels free at the
    // left, right and bottom, and the top just below the separator line at y = 24.
    m_gridSummary.MoveWindow(15, 25, client.Width() - 30, client.Height() - 40);
}

void CDlgAccount::OnSize(UINT nType, int cx, int cy) {
    IBaseSkinDialog::OnSize(nType, cx, cy);
    // The box keeps to the right edge: at cx = 550 it spans x 530 to 545 and y 3 to 18, above the
    // separator line.
    m_rcClose = CRect(cx - 20, 3, cx - 5, 18);
    PlaceGrid();
}

void CDlgAccount::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Declared after dc so that it is destroyed first, while the paint DC it was built on still
    // exists.
    CKeptMemDC mem(&dc, client, m_bmpPaint, m_sizePaint);
    mem.FillSolidRect(client, Theme(kDialogBack));
    CPen pen(PS_SOLID, 1, kSeparator);
    CPen* old = mem.SelectObject(&pen);
    mem.MoveTo(16, 24);
    mem.LineTo(client.Width() - 29, 24);
    // The pen is destroyed before mem, and GDI cannot properly delete a pen that is still selected
    // into a DC, so the old one goes back first.
    mem.SelectObject(old);
    // A close box of its own: without a window manager the panel has no caption to close it by.
    CFont* oldFont = mem.SelectObject(&m_fontClose);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(Theme(kValueEntry));
    CRect box = m_rcClose;
    mem.DrawText(u"×", &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    mem.SelectObject(oldFont);
}

void CDlgAccount::UpdateAccount() {
    // The mini window, when there is one, is refreshed on the same notification, whether or not
    // this panel shows its figures.
    if (CDlgMiniMode* mini = CDlgMiniMode::GetInstance())
        mini->RefreshAccountInfo();
    CTradeData* store = CTradeData::GetInstance();
    const ZEP4_ACCOUNT_INFO& account = store->GetAccount();
    const TradeAccountExt& user = store->GetUser();
    const double balance = account.Balance, margin = account.Margin;
    const double warn = account.WarnAmount, stopOut = account.StopOutAmount;
    const double floating = store->m_dTotalFloatProfit;
    const double equity = balance + floating;
    const bool bShown = FiguresShown();
    const CString dash(u"---");
    // Only the figures that changed are painted again.
    CGridRefresh refresh(m_gridSummary);
    const auto write = [this, &refresh](int row, int col, const CString& text) {
        // The cell's present text serves as the record of what was last shown, so an update that
        // changes no text marks no cell for painting.
        if (m_gridSummary.GetItemText(row, col) == text)
            return;
        this->SetCell(row, col, text);
        refresh.MarkChanged(row, col);
    };

    CString name = user.GetLoginNameText();
    if (name.IsEmpty())
        name.Format(u"%d", static_cast<int>(user.nUserID));
    // The name is written even when the amounts are dashed out; a user without a login name is
    // shown by number.
    write(0, 1, name);
    write(1, 1, bShown ? store->GetAccountCurrency() : dash);
    write(1, 3, bShown ? FixedPointText(RoundCents(balance), 2) : dash);
    // Adds the rounded parts so that the shown equity equals the shown balance plus the shown
    // profit: 10.004 and 5.004 give 10.00 + 5.00 = 15.00, where the raw sum 15.008 would print as
    // 15.01.
    write(2, 1, bShown ? MoneyText(RoundCents(floating) + RoundCents(balance)) : dash);
    // Tests the unrounded equity against the stop-out amount; the latch is this panel's own, so
    // another window's warning does not silence it.
    CheckMarginWarning(stopOut, equity, m_bMarginWarned);
    write(2, 3, !bShown ? dash : (std::fabs(margin) < kFloor ? CString(u"0.00") : MoneyText(RoundCents(margin))));
    write(3, 1, bShown ? DashMoneyText(RoundCents(stopOut)) : dash);
    // The colour goes by the warning amount, not by the stop-out amount that the cell shows: with
    // a warning amount of 100, equity 100 takes the fall colour and 101 the flat one.
    refresh.SetTextColour(3, 1, bShown && warn >= equity && warn > 0.000001 ? FallColor() : FlatColor());
    const double free = balance + floating - margin;
    // The zero test uses the raw sum, because rounded parts can leave a stray cent: balance
    // 100.004, floating 0.004 and margin 100.008 leave nothing free, yet 100.00 + 0.00 - 100.01
    // would print as -0.01.
    write(3, 3, !bShown ? dash
                        : (std::fabs(free) < kFloor ? CString(u"0.00")
                                                    : MoneyText(RoundCents(balance) + RoundCents(floating) -
                                                                RoundCents(margin))));
    write(4, 1, !bShown ? dash : (std::fabs(floating) < kFloor ? CString(u"0.00") : MoneyText(RoundCents(floating))));
    refresh.SetTextColour(4, 1, floating > kFloor ? RiseColor() : (floating < -kFloor ? FallColor() : FlatColor()));
    write(4, 3, bShown ? PanelMarginLevelText(equity, margin) : dash);
}

void CDlgAccount::UpdateLang() {
    // The title and the repaint at the end are skipped while their windows do not exist.
    if (m_hWnd)
        SetWindowText(PaneText(kTitleLater));
    SetCell(0, 0, PaneText(kAccountLabel));
    SetCell(1, 0, PaneText(kCurrencyLater));
    SetCell(1, 2, PaneText(kBalanceLabel));
    SetCell(2, 0, PaneText(kEquityLater));
    SetCell(2, 2, PaneText(kMarginLater));
    SetCell(3, 0, PaneText(kStopOutLater));
    SetCell(3, 2, PaneText(kFreeLabel));
    SetCell(4, 0, PaneText(kFloatingLabel));
    SetCell(4, 2, PaneText(kLevelLater));
    if (m_gridSummary.GetSafeHwnd())
        m_gridSummary.Invalidate();
}

// Replaces the fixed colours given in OnInitDialog with those of the current theme; call it again
// after each theme change, as the cells store the colour itself.
void CDlgAccount::ApplySkin() {
    m_gridSummary.SetGridBkColor(Theme(kDialogBack));
    for (int row = 0; row < m_gridSummary.GetRowCount(); ++row)
        for (int col = 0; col < m_gridSummary.GetColumnCount(); ++col) {
            m_gridSummary.SetItemBkColour(row, col, Theme(kDialogBack));
            if (!(col == 1 && (row == 3 || row == 4))) // the stop-out and floating cells keep their sign colours
                m_gridSummary.SetItemFgColour(row, col, Theme(col % 2 ? kValueEntry : kLabelEntry));
        }
    if (m_hWnd)
        Invalidate();
}

BOOL CDlgAccount::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->wParam == VK_RETURN)
        return TRUE; // Enter is swallowed
    return IBaseSkinDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgAccount::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Each WM_USER + 1 message ends here, whatever its code, so the base class does not see it.
    if (message == WM_USER + 1) {
        if (wParam == TRADE_CODE_ACCOUNT_CHANGED)
            UpdateAccount();
        return 0;
    }
    return IBaseSkinDialog::WindowProc(message, wParam, lParam);
}
