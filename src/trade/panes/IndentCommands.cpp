// Commands of the trade-list grids: clicks, double-clicks and menus of the positions, pending-order and
// closed-profit grids, the pane's four action buttons, and the cancel requests that go out from here.

#include "core/Config.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "platform/Menu.h"
#include "platform/wnd/Cursor.h"
#include "session/QdConSession.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/ToolTipTable.h"
#include "web/WebMsgManager.h"

using namespace IndentColumns;

namespace {
// The ids serve both as menu item ids and as the commands OnGridCommand switches on.
// TrackPopupMenu with TPM_RETURNCMD returns the chosen id, and clicks pass the same ids directly,
// so menus and clicks meet the same checks.
constexpr UINT kCmdModify = 1377, kCmdCancel = 1378, kCmdClose = 1379, kCmdProfitNotice = 1380, kCmdStops = 1381,
               kCmdCancelAll = 1478;
constexpr UINT kCaption = 31018;
constexpr UINT kNoPositionText = 29261, kNoOrderModifyText = 46153, kNoOrderCancelText = 46144,
               kOrderCaption = 46147, kNotEnabledText = 46150, kNotTradableText = 10027, kCloseOnlyText = 30921,
               kDisabledText = 16057, kConfirmCancelText = 30999, kConfirmCancelAllText = 63000,
               kProfitNoticeText = 61993;
// The stop-level item is named by what it opens ("设置止损止盈"), not by the window's title word "持仓".
constexpr UINT kMenuModify = 46114, kMenuCancel = 46117, kMenuClose = 23340, kMenuStops = 64970;
// Started on the order ticket's own window, so the ticket receives the WM_TIMER, not this pane.
constexpr UINT kTicketTimer = 101;
// The batch close opens on gold when no position tells a product.
constexpr const char* kBatchCloseCode = "XAUUSD";
// The closed-profit grid's column whose click tells a product closed to trading.
constexpr int kClosedNoticeColumn = WIN_SWAP;
// The one answer that lets a cancel go out; any other result of the box leaves the orders alone.
constexpr UINT kBoxOk = 1;
// OK and Cancel with the question mark; Cancel, which keeps the orders, is the default answer: an Enter (or a second
// Return after a double-click) never cancels an order the trader did not mean to.
constexpr UINT kCancelQuestionFlags = 0x121;

// Looked up anew at each use. Null when there is no controller or it is of another class, so
// callers test the result before using it.
CBullionTraderDlg* Controller() {
    return dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
}

// A stored order's product symbol, mapped to its trade code.
std::string OrderCode(const ZEP4_DATA_ORDER& order) {
    return CTradeData::GetInstance()->MapSymbolCode(CStringToAnsi(order.symbol));
}

// The question before a cancel names the order: its number and its product.
CString CancelQuestion(const ZEP4_DATA_ORDER& order) {
    CString number, question;
    number.Format(u"%u", order.id);
    // The resource text has to take two strings, the number first and the product second; that is
    // why the id is turned into text beforehand. GetString gives the variadic Format plain
    // pointers.
    question.Format(PaneText(kConfirmCancelText), number.GetString(),
                    CTradeData::GetInstance()->GetSymbolShowName(CStringToAnsi(order.symbol)).GetString());
    return question;
}

// One cancel request. The same fresh sequence number goes into the stored pending request and into
// the session call, which ties the two together.
void SendCancel(CBullionTraderDlg* controller, std::uint32_t orderId) {
    CTradeData* store = CTradeData::GetInstance();
    PendingRequest request;
    request.nSequence = CTradeData::NextClientSequence();
    request.nKind = REQUEST_CANCEL_ORDER;
    // Stored before the call goes out, so that the entry is already there however soon an answer
    // comes.
    store->AddPendingRequest(request);
    if (controller && controller->GetSession())
        controller->GetSession()->CancelOrder(orderId, store->GetUser().nUserID, request.nSequence,
                                              store->GetTradeAccountID());
}
} // namespace

// The common check before a position or order command. It asks in turn whether the product is
// tradable, whether another trade dialog is open, and whether the controller allows trading. A
// false result needs no further message for the first two: the user has seen a box, or the open
// dialog has been activated. bPriceCell changes only the wording of the first refusal.
bool CDlgIndent::TradeGate(const std::string& symbol, bool bPriceCell) {
    CTradeData* store = CTradeData::GetInstance();
    if (!store->IsSymbolTradable(symbol)) {
        // Preset to -1, which stays recognisable if the store fills in nothing.
        int enable = -1, state = -1;
        store->GetSymbolTradeStatus(symbol, enable, state);
        // Enable 1 with state 3 means close only. From the price cell that pair shows the
        // close-only text under the not-tradable caption; with bPriceCell false the same pair gets
        // TradeStatusText and the usual caption.
        const bool bCloseOnly = bPriceCell && enable == 1 && state == 3;
        ShowMessageBoxEx(PaneText(bCloseOnly ? kCloseOnlyText : TradeStatusText(enable, state)),
                         PaneText(bCloseOnly ? kNotTradableText : kCaption), 0x30);
        return false;
    }
    // With no controller the gate lets the command through, so callers must still test the
    // controller before they use its dialogs.
    CBullionTraderDlg* controller = Controller();
    if (!controller)
        return true;
    // False here means that a trade dialog is already open: that one is activated and the new
    // command is dropped.
    if (!controller->NoTradeDialogBusy()) {
        controller->ActivateOpenTradeDialog();
        return false;
    }
    return controller->CheckTradeAllowed() != FALSE;
}

// Loads a pending order into the shared order ticket and shows it. The ticket belongs to the
// controller; nothing is created here.
void CDlgIndent::OpenOrderTicketForModify(const ZEP4_DATA_ORDER& order) {
    CBullionTraderDlg* controller = Controller();
    if (!controller || !controller->m_pDlgOdd)
        return;
    CDlgOdd* ticket = controller->m_pDlgOdd;
    // Filled before it is shown, so that the ticket does not come up with the values it held
    // before.
    ticket->FillFromOrder(order, -1);
    if (ticket->GetSafeHwnd()) {
        ticket->ShowWindow(SW_SHOW);
        ticket->BringWindowToTop();
        // With a period of 1 ms the timer fires only after this handler has returned to the
        // message loop, when the ticket is already shown.
        ticket->SetTimer(kTicketTimer, 1, nullptr);
    }
}

// Runs a command on the row of the grid's focus cell. The id carries no row, so a caller must
// first set the focus cell to the row it means; otherwise the command falls on whichever row had
// the focus before. Only the profit notice needs no row.
void CDlgIndent::OnGridCommand(UINT id) {
    CTradeData* store = CTradeData::GetInstance();
    CBullionTraderDlg* controller = Controller();
    switch (id) {
    case kCmdProfitNotice:
        ShowMessageBoxEx(PaneText(kProfitNoticeText), PaneText(kCaption), 0x31);
        return;
    case kCmdStops:
    case kCmdClose: {
        ZEP4_CHICANG_INDENT* position = PositionOfRow(m_gridChiCang.GetFocusCell().row);
        // The gate comes before the controller test, so a product that cannot be traded is
        // reported even when there is no dialog to open.
        if (!position || !TradeGate(position->symbol.Get()) || !controller)
            return;
        if (id == kCmdStops) {
            if (controller->m_pDlgStopLoseWin && controller->m_pDlgStopLoseWin->GetSafeHwnd()) {
                controller->m_pDlgStopLoseWin->LoadPosition(*position, -1);
                controller->m_pDlgStopLoseWin->ShowDialog(-1);
            }
        } else if (controller->m_pDlgPingCang) {
            // This route passes no price (0, with the flag before it at 1). The price cell and the
            // close button pass the flag 0 and the current closing price.
            controller->m_pDlgPingCang->FillPositions(*position, 0, 1, 0);
            controller->m_pDlgPingCang->Present();
        }
        return;
    }
    case kCmdModify:
    case kCmdCancel:
    case kCmdCancelAll: {
        // Cancel-all starts from the focused order too: without one it does nothing, and that
        // order's product is the one the gate checks.
        const ZEP4_DATA_ORDER* order = OrderOfRow(m_gridGuaDan.GetFocusCell().row);
        if (!order)
            return;
        const std::string code = OrderCode(*order);
        // Read separately because TradeGate answers only yes or no, and the modify branch needs to
        // tell close-only apart.
        int enable = -1, state = -1;
        store->GetSymbolTradeStatus(code, enable, state);
        if (!TradeGate(code))
            return;
        if (id == kCmdModify) {
            // A close-only product that got through the gate still may not have its orders
            // modified; cancelling them goes on below.
            if (enable == 1 && state == 3)
                ShowMessageBoxEx(PaneText(kCloseOnlyText), PaneText(kCaption), 0x30);
            else
                OpenOrderTicketForModify(*order);
            return;
        }
        if (controller)
            controller->CloseOtherDialogs();
        // Copied before the question: the box runs a message loop, in which the store may change
        // or drop the order, so the pointer is not used after it.
        const std::uint32_t orderId = order->id;
        if (ShowMessageBoxEx(id == kCmdCancel ? CancelQuestion(*order) : PaneText(kConfirmCancelAllText),
                             PaneText(kCaption), kCancelQuestionFlags) != kBoxOk)
            return;
        if (id == kCmdCancel) {
            SendCancel(controller, orderId);
            return;
        }
        std::vector<std::uint32_t> ids; // the orders' map is ordered by id: ascending
        // Gathered after the answer, so orders that arrived while the question stood are included.
        // Copying the ids first keeps the sending loop off the store's map.
        for (const auto& [orderKey, stored] : store->GetOrders())
            ids.push_back(orderKey);
        for (std::uint32_t each : ids)
            SendCancel(controller, each);
        return;
    }
    default:
        return;
    }
}

// Opens the close ticket for the first selected row that has a position with a product. Row 0 is
// the header. The message at the end appears only when no selected row qualifies.
LRESULT CDlgIndent::OnClosePosButton() {
    for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row) {
        if (!m_gridChiCang.IsCellSelected(row, 0))
            continue;
        ZEP4_CHICANG_INDENT* position = PositionOfRow(row);
        // A selected row without a position or product is passed over, since the prices below are
        // read through pProduct; a later selected row may still serve.
        if (!position || !position->pProduct)
            continue;
        // A refusal ends the command; the other selected rows are not tried, which would bring one
        // message after another.
        if (!TradeGate(position->symbol.Get()))
            return 0;
        CBullionTraderDlg* controller = Controller();
        if (controller && controller->m_pDlgPingCang) {
            // The closing price: a buy closes at the sell price, a sell at the buy price.
            const double price = position->dir == 1 ? position->pProduct->dSellPrice : position->pProduct->dBuyPrice;
            // With a sell price of 2650.10 and a buy price of 2650.40, a position with dir 1 opens
            // the ticket at 2650.10 and any other at 2650.40.
            controller->m_pDlgPingCang->FillPositions(*position, 0, 0, price);
            controller->m_pDlgPingCang->Present();
        }
        return 0;
    }
    ShowMessageBoxEx(PaneText(kNoPositionText), PaneText(kCaption), 0x30);
    return 0;
}

// Opens the batch close. TradeGate is not asked here, only whether another trade dialog is open,
// because the product is merely the one the dialog starts on.
LRESULT CDlgIndent::OnCloseAllButton() {
    CBullionTraderDlg* controller = Controller();
    if (!controller)
        return 0;
    if (!controller->NoTradeDialogBusy()) {
        controller->ActivateOpenTradeDialog();
        return 0;
    }
    CDlgPingCang* close = controller->m_pDlgPingCang;
    if (!close)
        return 0;
    // The batch opens on a product and side the trader holds: those of the chosen position row, else of the top row.
    const ZEP4_CHICANG_INDENT* held = nullptr;
    // The loop ends at the first selected row that yields a position; a selected row without one
    // does not stop the search.
    for (int row = 1; row < m_gridChiCang.GetRowCount() && !held; ++row)
        if (m_gridChiCang.IsCellSelected(row, 0))
            held = PositionOfRow(row);
    // Still null when the top row holds no position; the default code then stands.
    if (!held)
        held = PositionOfRow(1);
    std::string code = kBatchCloseCode;
    if (held) {
        // When the store has no trade code for the symbol, the position's own symbol is used, so
        // the dialog is not opened on an empty code.
        code = CTradeData::GetInstance()->MapSymbolCode(held->symbol.Get());
        if (code.empty())
            code = held->symbol.Get();
    }
    // TRUE stands for the buy side. It is also passed when nothing is held, so an empty grid opens
    // on the default code and buy.
    close->OpenBatchClose(code, !held || held->dir == 1 ? TRUE : FALSE);
    close->Present();
    close->FocusInputLater(); // the first row's lots, now and once the dialog is up
    return 0;
}

// Switches off the positions grid's tool tip, if it has one, so that it does not stay up over the
// ticket or message a click on the price brings.
void CDlgIndent::EndPriceTip() {
    if (CToolTipCtrl* tip = FindToolTip(m_gridChiCang.GetSafeHwnd()))
        tip->Activate(FALSE);
}

// Returns -1 for a row without a deal, 0 for a product closed to trading, otherwise the store's
// state. The two callers rely on -1 and 0 being different: a row without a deal stays silent, a
// closed product gets the message.
int CDlgIndent::ProfitRowTradeState(int row) const {
    const ZEP4_DATA_DEAL* deal = DealOfProfitRow(row);
    if (!deal)
        return -1;
    int enable = -1, state = -1;
    CTradeData::GetInstance()->GetSymbolTradeStatus(CStringToAnsi(deal->Symbol), enable, state);
    return state < 0 ? 0 : state; // a symbol the store does not know counts as closed to trading
}

void CDlgIndent::OnTodayWinGridClick(int row, int col) {
    if (col != kClosedNoticeColumn || ProfitRowTradeState(row) != 0)
        return;
    ShowMessageBoxEx(PaneText(kDisabledText), PaneText(kCaption), 0x30);
}

// No deal: nothing happens. State 0: the disabled message. Any other state: a menu whose single
// item leads to the profit notice.
void CDlgIndent::OnTodayWinGridRClick(int row) {
    const int state = ProfitRowTradeState(row);
    if (state < 0)
        return;
    if (state == 0) {
        ShowMessageBox(PaneText(kDisabledText), 0);
        return;
    }
    CSkinMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(0, kCmdProfitNotice, PaneText(kMenuClose));
    CPoint at;
    ::GetCursorPos(&at);
    // Returns 0 when the menu is dismissed without a choice, hence the test before the command
    // runs.
    const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, this);
    if (chosen)
        OnGridCommand(chosen);
}

namespace {
// Finds the order through the id shown in its row. _wtof gives a double, which holds every 32-bit
// id exactly, so 4000000000 comes through whole. Only the first selected row counts: if its order
// is no longer stored the result is null, as when nothing is selected.
const ZEP4_DATA_ORDER* FirstSelectedOrder(const CtrlDll::CGridCtrl2& grid) {
    for (int row = 1; row < grid.GetRowCount(); ++row)
        if (grid.IsCellSelected(row, 0))
            return CTradeData::GetInstance()->FindOrder(static_cast<std::uint32_t>(_wtof(grid.GetItemText(row, ORDER_ID))));
    return nullptr;
}
} // namespace

// Works on the selected row, not the focus cell, and makes its own checks instead of calling
// TradeGate, so that each refusal has its own text. An open trade dialog comes first: it is
// activated before the selection is even looked at.
LRESULT CDlgIndent::OnModifyOrderButton() {
    CBullionTraderDlg* controller = Controller();
    if (controller && !controller->NoTradeDialogBusy()) {
        controller->ActivateOpenTradeDialog();
        return 0;
    }
    const ZEP4_DATA_ORDER* order = FirstSelectedOrder(m_gridGuaDan);
    if (!order) {
        ShowMessageBoxEx(PaneText(kNoOrderModifyText), PaneText(kOrderCaption), 0);
        return 0;
    }
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = OrderCode(*order);
    if (store->GetSymbolEnableState(code) != 1) {
        ShowMessageBoxEx(PaneText(kNotEnabledText), PaneText(kCaption), 0);
        return 0;
    }
    // The null argument leaves out the detailed state; only the yes or no matters here.
    if (!store->GetTradeState(code, nullptr)) {
        ShowMessageBoxEx(PaneText(kNotTradableText), PaneText(kCaption), 0x30);
        return 0;
    }
    if (controller && !controller->CheckTradeAllowed())
        return 0;
    OpenOrderTicketForModify(*order);
    return 0;
}

// Takes the same steps as the modify button, but asks IsSymbolTradable where that one asks
// GetTradeState, and puts the question before anything is sent.
LRESULT CDlgIndent::OnCancelOrderButton() {
    CBullionTraderDlg* controller = Controller();
    if (controller && !controller->NoTradeDialogBusy()) {
        controller->ActivateOpenTradeDialog();
        return 0;
    }
    const ZEP4_DATA_ORDER* order = FirstSelectedOrder(m_gridGuaDan);
    if (!order) {
        ShowMessageBoxEx(PaneText(kNoOrderCancelText), PaneText(kOrderCaption), 0);
        return 0;
    }
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = OrderCode(*order);
    if (store->GetSymbolEnableState(code) != 1) {
        ShowMessageBoxEx(PaneText(kNotEnabledText), PaneText(kCaption), 0);
        return 0;
    }
    if (!store->IsSymbolTradable(code)) {
        ShowMessageBoxEx(PaneText(kNotTradableText), PaneText(kCaption), 0x30);
        return 0;
    }
    if (controller && !controller->CheckTradeAllowed())
        return 0;
    // Done only after every check has passed, so a refused cancel leaves the other dialogs open.
    if (controller)
        controller->CloseOtherDialogs();
    const std::uint32_t orderId = order->id;
    if (ShowMessageBoxEx(CancelQuestion(*order), PaneText(kCaption), kCancelQuestionFlags) == kBoxOk)
        SendCancel(controller, orderId);
    return 0;
}

// Routes the grids' notifications by control id, then by code and cell. The positions and
// pending-order grids (1370, 1372) end here whatever the code; from the other grids only the
// clicks named below are taken, and the rest goes to the base class.
BOOL CDlgIndent::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* info = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
    if (!info)
        return CDialog::OnNotify(wParam, lParam, pResult);
    const UINT id = static_cast<UINT>(info->hdr.idFrom);
    const UINT code = info->hdr.code;
    const int row = info->iRow, col = info->iColumn;
    CBullionTraderDlg* controller = Controller();
    // Mode 2 closes from the price cell on a double-click, any other mode on a single click; the
    // two branches below test it in opposite ways.
    const int closeMode = CTradeData::GetInstance()->m_settings.CloseMode;
    if (id == 1375 && code == NM_CLICK) {
        OnAccountGridClick(row, col);
        return TRUE;
    }
    if (id == 1370) {
        if (code == NM_CLICK && row == 0 && col == 0) {
            CConfig::GetInstance()->CycleNameMode();
            RefreshTradeWindows();
        } else if (code == NM_CLICK && row > 0 && col == POS_CURRENT) {
            EndPriceTip();
            ZEP4_CHICANG_INDENT* position = PositionOfRow(row);
            // The gate stands before the mode test, so a refusal is told on the single click in
            // either mode. The pProduct test guards the price read below.
            if (position && TradeGate(position->symbol.Get(), true) && closeMode != 2 && controller &&
                controller->m_pDlgPingCang && position->pProduct) {
                const double price =
                    position->dir == 1 ? position->pProduct->dSellPrice : position->pProduct->dBuyPrice;
                controller->m_pDlgPingCang->FillPositions(*position, 0, 0, price);
                controller->m_pDlgPingCang->Present();
            }
        } else if (code == NM_CLICK && row > 0 && (col == POS_STOPLOSS || col == POS_TAKEPROFIT)) {
            ZEP4_CHICANG_INDENT* position = PositionOfRow(row);
            // Here the dialog is tested before the gate, so without a stop-level window no message
            // appears.
            if (position && controller && controller->m_pDlgStopLoseWin &&
                controller->m_pDlgStopLoseWin->GetSafeHwnd() && TradeGate(position->symbol.Get())) {
                controller->m_pDlgStopLoseWin->LoadPosition(*position, -1);
                // The keys go to the level of the cell clicked.
                controller->m_pDlgStopLoseWin->ShowDialog(
                    -1, col == POS_STOPLOSS ? SLTP_ENTRY_STOPLOSS : SLTP_ENTRY_TAKEPROFIT);
            }
        } else if (code == NM_DBLCLK && row > 0) {
            ZEP4_CHICANG_INDENT* position = PositionOfRow(row);
            // A double-click on the price of a row without a position falls to the branch below,
            // where OnGridCommand finds no position and does nothing.
            if (col == POS_CURRENT && position) {
                EndPriceTip();
                if (TradeGate(position->symbol.Get()) && closeMode == 2 && controller &&
                    controller->m_pDlgPingCang && position->pProduct) {
                    const double price =
                        position->dir == 1 ? position->pProduct->dSellPrice : position->pProduct->dBuyPrice;
                    controller->m_pDlgPingCang->FillPositions(*position, 0, 0, price);
                    controller->m_pDlgPingCang->Present();
                }
            } else if (col != POS_STOPLOSS && col != POS_TAKEPROFIT) {
                // OnGridCommand reads the focus cell, so it is moved to the clicked row first. The
                // stop-level columns are left out because a single click there already opens their
                // own dialog.
                m_gridChiCang.SetFocusCell(row, col);
                OnGridCommand(kCmdClose);
            }
        } else if (code == CtrlDll::GVN_CELLBUTTON && row > 0 && col == POS_ID) {
            m_gridChiCang.SetFocusCell(row, col);
            OnGridCommand(kCmdClose);
        } else if (code == NM_RCLICK && row > 0 && PositionOfRow(row)) {
            // Set before the menu opens, so that the chosen command acts on the row under the
            // mouse.
            m_gridChiCang.SetFocusCell(row, col);
            CSkinMenu menu;
            menu.CreatePopupMenu();
            menu.AppendMenu(0, kCmdClose, PaneText(kMenuClose));
            menu.AppendMenu(MF_SEPARATOR, 0, u"");
            menu.AppendMenu(0, kCmdStops, PaneText(kMenuStops));
            CPoint at;
            ::GetCursorPos(&at);
            const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, this);
            if (chosen)
                OnGridCommand(chosen);
        }
        *pResult = 0;
        return TRUE;
    }
    if (id == 1372) {
        if (code == NM_CLICK && row == 0 && col == 0) {
            CConfig::GetInstance()->CycleNameMode();
            RefreshTradeWindows();
        } else if (code == NM_CLICK && row > 0 && col >= ORDER_PRICE && col <= ORDER_TAKEPROFIT) {
            // The range test needs the columns from ORDER_PRICE to ORDER_TAKEPROFIT to stay
            // together in the enumeration. A click on one of them modifies the order; a
            // double-click outside them asks to cancel it.
            m_gridGuaDan.SetFocusCell(row, col);
            OnGridCommand(kCmdModify);
        } else if ((code == NM_DBLCLK && row > 0 && (col < ORDER_PRICE || col > ORDER_TAKEPROFIT)) ||
                   (code == CtrlDll::GVN_CELLBUTTON && row > 0 && col == ORDER_ID)) {
            m_gridGuaDan.SetFocusCell(row, col);
            OnGridCommand(kCmdCancel);
        } else if (code == NM_RCLICK && row > 0) {
            const ZEP4_DATA_ORDER* order = OrderOfRow(row);
            CTradeData* store = CTradeData::GetInstance();
            const TradeProduct* product = order ? store->FindProductByName(OrderCode(*order)) : nullptr;
            // No menu for orders with status 2 or 5, nor for a product the store does not know.
            if (order && order->status != 2 && order->status != 5 && product) {
                // Tested ahead of the gate, so that a disabled product gets this text and not the
                // gate's.
                if (product->pSymbol && product->pSymbol->Enable == 0) {
                    ShowMessageBoxEx(PaneText(kDisabledText), PaneText(kCaption), 0x30);
                } else if (TradeGate(OrderCode(*order))) {
                    m_gridGuaDan.SetFocusCell(row, col);
                    CSkinMenu menu;
                    menu.CreatePopupMenu();
                    menu.AppendMenu(0, kCmdModify, PaneText(kMenuModify));
                    menu.AppendMenu(0, kCmdCancel, PaneText(kMenuCancel));
                    CPoint at;
                    ::GetCursorPos(&at);
                    const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, this);
                    if (chosen)
                        OnGridCommand(chosen);
                }
            }
        }
        *pResult = 0;
        return TRUE;
    }
    if ((id == 1371 && code == NM_CLICK && row == 0 && col == DEAL_PRODUCT) ||
        (id == 1373 && code == NM_CLICK && row == 0 && col == 0)) {
        // The name mode is one setting for the whole program, so the trade windows are refreshed
        // together after the change.
        CConfig::GetInstance()->CycleNameMode();
        RefreshTradeWindows();
        *pResult = 0;
        return TRUE;
    }
    if (id == 1374 && row > 0 && code == NM_CLICK) {
        // A pushed message's row opens the message centre at the message.
        if (const auto messageId = static_cast<int>(m_gridRealInfo.GetItemData(row, 0)))
            OpenMessageCentreAt(messageId);
        *pResult = 0;
        return TRUE;
    }
    if (id == 1373 && row > 0 && (code == NM_CLICK || code == NM_RCLICK)) {
        if (code == NM_CLICK)
            OnTodayWinGridClick(row, col);
        else
            OnTodayWinGridRClick(row);
        // Tested after the call because the box or menu opened there runs a message loop, in which
        // the grid's window may go away.
        if (m_gridTodayWin.GetSafeHwnd())
            m_gridTodayWin.Invalidate();
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}
