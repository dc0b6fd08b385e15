// The order ticket: opening for a new order and for a modification, the states, the action buttons, leaving the
// ticket and the message map.

#include "trade/tickets/DlgOdd.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "session/QdConSession.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/CurrentQuote.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeListPlacement.h"
#include "trading/TradeModule.h"
#include "ui/skin/NewComboBox.h"

CDlgOdd::CDlgOdd() : IBaseSkinDialog(IDD) {
    CCommTools::ZeroStruct(&m_order);
    CCommTools::ZeroStruct(&m_modOrder);
    m_strNotSet = TicketText(43141);
}

CDlgOdd::~CDlgOdd() = default;

const TradeProduct* CDlgOdd::CurrentProduct() const {
    CTradeData* store = CTradeData::GetInstance();
    return store->FindProductByName(store->MapSymbolCode(m_strSymbol));
}

CBullionTraderDlg* CDlgOdd::Controller() {
    return dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
}

// ---- opening ---------------------------------------------------------------------------------------------------

BOOL CDlgOdd::AddProductComboBox(const OrderTicketParam& param, int, int) {
    if (m_nState == TICKET_STATE_SUBMITTING)
        return FALSE;
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductInfo(UnpackShortCode(param.nProductId));
    if (!product)
        return FALSE;
    ReleaseHeldRequest();
    m_strKeptPendingPrice.Empty();
    m_bPendingPriceTyped = FALSE;
    m_param = param;
    m_nDirection = param.nSide == 1 ? 1 : 0;
    m_strNotSet = TicketText(43141);
    m_bModify = FALSE;
    m_modOrder.id = 0;
    m_nValidity = 1;
    if (m_comboValidity.m_hWnd) {
        m_comboValidity.ResetContent();
        m_comboValidity.AddString(TicketText(62512));
        m_comboValidity.AddString(TicketText(62515));
        m_comboValidity.SetCurSel(1);
    }
    m_nDigits = product->pSymbol ? product->pSymbol->Digits : store->GetSymbolDigits(product->strTradeCode);
    if (m_radioBuy.m_hWnd) {
        m_radioBuy.SetCheck(m_nDirection == 1);
        m_radioSell.SetCheck(m_nDirection != 1);
    }
    m_bSlTpByPoints = FALSE;
    m_nPendingKind = m_nDirection == 1 ? 0 : 1;
    for (int k = 0; k < 4; ++k)
        if (m_radioKind[k].m_hWnd)
            m_radioKind[k].SetCheck(k == m_nPendingKind);
    m_nState = TICKET_STATE_INPUT;
    m_nOrderType = param.cPending ? 1 : 0;
    m_strSymbol = store->MapSymbolCode(product->strTradeCode);
    if (m_strSymbol.empty())
        m_strSymbol = product->strTradeCode;
    // A product with no pushed snapshot yet starts from the product's own prices or the quote store's.
    GetProductCurrentQuote(m_strSymbol, &m_mapQuotes, m_quote);
    m_bPriceMoved = FALSE;
    m_targetInfo = OrderTargetInfo();
    if (m_comboProduct.m_hWnd && m_comboProduct.GetCount() < static_cast<int>(store->GetProducts().size()))
        RebuildProductList();
    ApplyProduct(*product);
    if (m_comboProduct.m_hWnd) {
        const CString name = store->GetSymbolShowName(m_strSymbol);
        m_comboProduct.SetCurSel(m_comboProduct.FindStringExact(-1, name));
    }
    ResetForProduct(m_strSymbol);
    ConfigurePriceInput();
    FillLotPresets();
    LoadOrderInfo(m_strSymbol, &m_orderInfo);
    ApplyRememberedInputs(m_nOrderType == 0, TRUE);
    if (m_nOrderType == 1)
        SetDefaultPendingPrice();
    else
        UpdateDeviationBand();
    UpdateSlTpHints();
    EstimateSlTpProfit();
    if (m_hWnd) {
        // The caption is the table's one text in every language, the same after a language switch (UpdateLang): an
        // English prefix before it read "Open Position For New Order".
        SetWindowText(TicketText(46207));
        PostMessage(WM_SIZE, 0, 0);
        SetActionButtons();
        ShowControlsForState();
        UpdateSubmitImage();
        ShowWindow(SW_SHOW);
        Invalidate();
    }
    return TRUE;
}

void CDlgOdd::FillFromOrder(const ZEP4_DATA_ORDER& order, int nMode) {
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    ReleaseHeldRequest();
    m_strKeptPendingPrice.Empty();
    m_bPendingPriceTyped = FALSE;
    CTradeData* store = CTradeData::GetInstance();
    // The stored order stays as it is; a dragged value only goes into its input.
    const ZEP4_DATA_ORDER* stored = store->FindOrder(order.id);
    m_modOrder = stored ? *stored : order;
    const double price = order.price;
    const double stopLoss = order.stoploss;
    const double takeProfit = order.takeprofit;
    (void)nMode;
    m_bModify = TRUE;
    m_nOrderType = 1;
    m_strSymbol = TextAfterSlashA(store->MapSymbolCode(CStringToAnsi(order.symbol)));
    m_nState = TICKET_STATE_INPUT;
    m_nDirection = order.dir == ORDER_DIR_BUY ? 1 : 0;
    m_nValidity = order.Type == 1 ? 0 : 1;
    if (m_comboValidity.m_hWnd) {
        m_comboValidity.ResetContent();
        m_comboValidity.AddString(TicketText(62512));
        m_comboValidity.AddString(TicketText(62515));
        m_comboValidity.SetCurSel(m_nValidity);
    }
    if (m_comboProduct.m_hWnd && m_comboProduct.GetCount() == 0)
        RebuildProductList();
    if (const TradeProduct* product = CurrentProduct(); product && product->pSymbol) {
        ApplyProduct(*product);
        if (m_comboProduct.m_hWnd) {
            const CString name = store->GetSymbolShowName(m_strSymbol);
            m_comboProduct.SetCurSel(m_comboProduct.FindStringExact(-1, name));
        }
    } else {
        m_nDigits = store->GetSymbolDigits(m_strSymbol);
    }
    GetProductCurrentQuote(m_strSymbol, &m_mapQuotes, m_quote);
    m_nOrderKind = order.type;
    m_nPendingKind = PendingKindOfOrder(order.type, order.dir);
    for (int k = 0; k < 4; ++k)
        if (m_radioKind[k].m_hWnd)
            m_radioKind[k].SetCheck(k == m_nPendingKind);
    ConfigurePriceInput();
    if (m_editPrice.m_hWnd)
        m_editPrice.SetWindowTextW(CBullionTradeWnd::FormatPrice(price, m_nDigits));
    CString lots;
    lots.Format(u"%.2f", order.volume);
    if (m_editLots.m_hWnd)
        m_editLots.SetWindowTextW(lots);

    // Stop-loss and take-profit of the order: switched on when set.
    const bool bPoints = m_modOrder.usedip != 0;
    const bool bHasLoss = std::abs(stopLoss) >= 0.001 || (bPoints && m_modOrder.losspoint != 0);
    const bool bHasProfit = std::abs(takeProfit) >= 0.001 || (bPoints && m_modOrder.winpoint != 0);
    m_bSlTpByPoints = bPoints ? TRUE : FALSE;
    if (m_chkPoints.m_hWnd)
        m_chkPoints.m_bChecked = m_bSlTpByPoints;
    if (m_chkStopLoss.m_hWnd) {
        m_chkStopLoss.m_bChecked = bHasLoss;
        m_chkTakeProfit.m_bChecked = bHasProfit;
        m_chkStopLoss.Invalidate(); // a ticket already open would keep showing the switches it had
        m_chkTakeProfit.Invalidate();
    }
    ConfigureSlTpInputs();
    auto levelText = [&](double value, std::uint16_t points) {
        CString text;
        if (bPoints) {
            if (points == 0)
                return m_strNotSet;
            text.Format(u"%d", static_cast<int>(points));
            return text;
        }
        if (value > -0.001 && value < 0.001)
            return m_strNotSet;
        if (std::abs(value) < std::pow(10.0, -(m_nDigits + 1)))
            return CString(u"---");
        return CBullionTradeWnd::FormatPrice(value + std::pow(10.0, -(m_nDigits + 2)), m_nDigits);
    };
    if (m_editStopLoss.m_hWnd) {
        m_editStopLoss.SetWindowTextW(bHasLoss ? levelText(stopLoss, m_modOrder.losspoint) : m_strNotSet);
        m_editTakeProfit.SetWindowTextW(bHasProfit ? levelText(takeProfit, m_modOrder.winpoint) : m_strNotSet);
    }
    m_targetInfo = OrderTargetInfo();
    EstimateSlTpProfit();
    if (m_hWnd) {
        CString caption;
        caption.Format(u"%s #%d", TicketText(46201).Left(4), static_cast<int>(m_modOrder.id));
        SetWindowText(caption);
        PostMessage(WM_SIZE, 0, 0);
        SetActionButtons();
        ShowControlsForState();
        UpdateSubmitImage();
        ShowWindow(SW_SHOW);
        Invalidate();
    }
}

void CDlgOdd::ResetForProduct(const std::string& symbol) {
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(symbol));
    if (product && !product->pSymbol)
        m_nDigits = store->GetSymbolDigits(symbol);
    if (m_nOrderType == 1)
        ConfigurePriceInput();
    m_bSlTpByPoints = FALSE;
    if (m_chkStopLoss.m_hWnd) {
        m_chkStopLoss.m_bChecked = FALSE;
        m_chkTakeProfit.m_bChecked = FALSE;
        m_chkPoints.m_bChecked = FALSE;
        m_chkStopLoss.Invalidate();
        m_chkTakeProfit.Invalidate();
    }
    ConfigureSlTpInputs();
    if (m_editStopLoss.m_hWnd) {
        m_editStopLoss.SetWindowTextW(m_strNotSet);
        m_editTakeProfit.SetWindowTextW(m_strNotSet);
    }
    if (m_nOrderType == 0) {
        UpdateDeviationBand();
        UpdateSlTpHints();
    }
    EstimateSlTpProfit();
    if (m_hWnd)
        Invalidate();
}

void CDlgOdd::FocusPriceLater() {
    if (!m_hWnd)
        return;
    FocusFirstInput();
    SetTimer(TICKET_TIMER_FOCUS, 1);
}

void CDlgOdd::FocusFirstInput(bool bOnlyWhenAway) {
    // A market order's price input (its deviation) is hidden: the lots take the focus instead. A hidden input that
    // held the focus would keep it from the inputs the trader clicks into next, and the keys typed would be lost.
    CTradeEdit2& input = m_editPrice.m_hWnd && m_editPrice.IsWindowVisible() ? m_editPrice : m_editLots;
    if (!input.m_hWnd || (bOnlyWhenAway && ::GetFocus() == input.m_hWnd))
        return;
    // Through the dialog's own focus call, which selects the whole text: the first key typed replaces the preset
    // instead of joining it ("1" before "0.20" made 10.20), however the ticket was opened.
    GotoDlgCtrl(&input);
    input.SetSel(0, -1);
}

// ---- states and buttons ----------------------------------------------------------------------------------------

void CDlgOdd::SetActionButtons() {
    if (!m_buttonSubmit.m_hWnd)
        return;
    // A caption set on a button is drawn only at its next paint: each set repaints it.
    auto show = [](CPngButtonEx& button, BOOL bShow, const CString& caption) {
        button.SetWindowText(caption);
        button.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        button.Invalidate(); // a shown button keeps its old caption on screen otherwise
    };
    m_nCancelTag = 0;
    switch (m_nState) {
    case TICKET_STATE_INPUT:
        show(m_buttonSubmit, TRUE, TicketText(23711));
        show(m_buttonCancel, TRUE, TicketText(23714));
        m_buttonStatus.ShowWindow(SW_HIDE);
        break;
    case TICKET_STATE_SUBMITTING:
        m_buttonSubmit.ShowWindow(SW_HIDE);
        m_buttonCancel.ShowWindow(SW_HIDE);
        m_buttonStatus.ShowWindow(SW_SHOW);
        m_buttonStatus.EnableButton(FALSE);
        break;
    default:
        if (m_bSuccess) {
            m_buttonStatus.ShowWindow(SW_HIDE);
            if (m_nOrderType == 0) {
                show(m_buttonSubmit, TRUE, TicketText(61542));
                show(m_buttonCancel, TRUE, TicketText(61533));
            } else if (!m_bModify) {
                show(m_buttonSubmit, TRUE, TicketText(61542));
                show(m_buttonCancel, TRUE, TicketText(61545));
            } else {
                show(m_buttonSubmit, TRUE, TicketText(61533).Left(2));
                show(m_buttonCancel, TRUE, TicketText(61539));
            }
        } else if (m_nResult == TICKET_RESULT_TIMEOUT) {
            m_buttonSubmit.ShowWindow(SW_HIDE);
            m_buttonCancel.ShowWindow(SW_HIDE);
            show(m_buttonStatus, TRUE, TicketText(23711));
            m_buttonStatus.EnableButton(TRUE);
        } else {
            m_buttonStatus.ShowWindow(SW_HIDE);
            show(m_buttonSubmit, TRUE, TicketText(50330));
            if (m_nResult == 39 && !CConfig::GetInstance()->m_bDemo) {
                show(m_buttonCancel, TRUE, TicketText(7072));
                m_nCancelTag = 100;
            } else {
                show(m_buttonCancel, TRUE, TicketText(61539));
            }
        }
        for (CPngButtonEx& preset : m_buttonLotPreset)
            if (preset.m_hWnd)
                preset.ShowWindow(SW_HIDE);
        break;
    }
    const BOOL bVisitor = CState::GetInstance()->m_bVisitorLogin != 0;
    if (bVisitor) {
        m_buttonSubmit.ShowWindow(SW_HIDE);
        m_buttonCancel.ShowWindow(SW_HIDE);
        m_buttonStatus.ShowWindow(SW_HIDE);
    }
    m_buttonLogin.ShowWindow(bVisitor ? SW_SHOW : SW_HIDE);
}

void CDlgOdd::CloseTicket() {
    ReleaseHeldRequest();
    m_nState = TICKET_STATE_INPUT;
    m_bSubmitBusy = FALSE;
    UpdateSubmitImage();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_modOrder.id = 0;
}

void CDlgOdd::OnCancelButton() {
    if (m_nState == TICKET_STATE_RESULT) {
        if (m_bSuccess) {
            m_nOrderType == 0 ? ShowPositionList() : ShowPendingOrderList();
        } else if (m_nCancelTag == 100) {
            // The deposit page of the account centre; the ticket keeps showing the result.
            const CString deposit(u"存款");
            m_fnAccountCenterMenu ? m_fnAccountCenterMenu(deposit) : TradeModule::DoAccountCenterMenu(deposit);
            return;
        }
    }
    CloseTicket();
}

void CDlgOdd::OnStatusButton() {
    if (m_nState != TICKET_STATE_RESULT)
        return;
    OnCancel();
}

void CDlgOdd::OnCancel() {
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    if (m_nState != TICKET_STATE_INPUT && m_nResult == TICKET_RESULT_TIMEOUT)
        RequestAllTradeLists();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

void CDlgOdd::OnResultEnter() {
    // As the close window's Enter: a success or a time-out closes the page as its 确定 does, a refusal goes back to
    // the inputs (返回). Never a new order: that takes 继续下单.
    if (m_bSuccess)
        OnCancelButton();
    else if (m_nResult == TICKET_RESULT_TIMEOUT)
        OnStatusButton();
    else
        LeaveResultState();
}

void CDlgOdd::OnOK() {
    // Enter submits in the input state only.
    if (m_nState == TICKET_STATE_INPUT)
        OnSubmitOrder();
}

BOOL CDlgOdd::PreTranslateMessage(MSG* pMsg) {
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(pMsg);
    // The program's hot keys never act while the ticket has the keys.
    constexpr UINT kHotKeyMessage = 0x0312;
    if (pMsg->message == kHotKeyMessage)
        return TRUE;
    // Space on a result page acts as its Enter: no control of the page takes the keys.
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || (pMsg->wParam == VK_SPACE && m_nState == TICKET_STATE_RESULT))) {
        if (m_nState == TICKET_STATE_SUBMITTING)
            return FALSE;
        if (m_nState == TICKET_STATE_INPUT)
            OnSubmitOrder();
        else
            OnResultEnter();
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) &&
        m_nState == TICKET_STATE_INPUT) {
        const BOOL bUp = pMsg->wParam == VK_UP;
        const HWND focus = ::GetFocus();
        if (focus == m_editPrice.m_hWnd)
            StepPrice(bUp);
        else if (focus == m_editLots.m_hWnd)
            StepLots(bUp);
        else if (focus == m_editStopLoss.m_hWnd)
            StepStopLoss(bUp);
        else if (focus == m_editTakeProfit.m_hWnd)
            StepTakeProfit(bUp);
    }
    // Keys typed into the ticket stay in it: the program's hot keys and keyboard wizard never see them.
    return IBaseSkinDialog::PreTranslateMessage(pMsg);
}

// The visitor's way to an account of its own: the login window, emptied for a new login.
void CDlgOdd::ShowLoginWindow() {
    CLoginWndManager* holder = CLoginWndManager::GetInstance();
    CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
    if (!login || !login->m_hWnd) {
        WriteLog(1, u"order ticket: no login window to show");
        return;
    }
    login->PrepareForShow();
    if (CNewComboBox* accounts = login->GetAccountBox(); accounts && accounts->m_hWnd)
        accounts->ResetContent();
    login->m_strAccount.Empty();
    login->m_strPassword.Empty();
    login->UpdateData(FALSE); // the fields too: a password typed after the visitor's must not follow it
    login->ShowWindow(SW_SHOW);
    login->Invalidate();
}

LRESULT CDlgOdd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TICKET_SUBMIT:
        if (m_nState == TICKET_STATE_RESULT) {
            if (PreSubmitChecks())
                LeaveResultState();
        } else {
            OnSubmitOrder();
        }
        return 0;
    case WM_TICKET_CANCEL:
        OnCancelButton();
        return 0;
    case WM_TICKET_STATUS:
        OnStatusButton();
        return 0;
    case WM_TICKET_LOGIN:
        ShowWindow(SW_HIDE);
        ShowLoginWindow();
        return 0;
    case WM_TICKET_BUY:
    case WM_TICKET_SELL:
        OnSideRadio(message == WM_TICKET_BUY);
        return 0;
    case WM_TICKET_KIND_BUYLIMIT:
        OnKindRadio(0);
        return 0;
    case WM_TICKET_KIND_SELLLIMIT:
        OnKindRadio(1);
        return 0;
    case WM_TICKET_KIND_BUYSTOP:
        OnKindRadio(2);
        return 0;
    case WM_TICKET_KIND_SELLSTOP:
        OnKindRadio(3);
        return 0;
    case WM_TICKET_STOPLOSS:
    case WM_TICKET_TAKEPROFIT:
        OnSlTpSwitch(message == WM_TICKET_STOPLOSS);
        return 0;
    case WM_TICKET_POINTS:
        OnPointsSwitch();
        return 0;
    case WM_TICKET_MORE:
        OnMoreLess();
        return 0;
    case WM_USER + 1:
        OnDataChanged(wParam, lParam);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam) {
            m_nPressedCode = -1;
            if (m_nSubscribedCode != 0) {
                CDataInterface* feed = CDataInterface::GetInstance();
                feed->RemoveSubscription(m_nSubscribedCode, true);
                feed->SendSubscription(true);
                m_nSubscribedCode = 0;
            }
        }
        break;
    case WM_COMMAND:
        switch (HIWORD(wParam)) {
        case EN_CHANGE:
            // An input keeps what is typed into it whole; the submit refuses a text that is no number
            // (CheckNumberInputs).
            if (LOWORD(wParam) == 4050 || LOWORD(wParam) == 4051)
                ArmFromInput(LOWORD(wParam) == 4050);
            if (LOWORD(wParam) == 1557 && m_nOrderType == 1 && m_editPrice.GetModify())
                m_bPendingPriceTyped = TRUE;
            if (m_nState == TICKET_STATE_INPUT) {
                if (m_nOrderType == 0) {
                    UpdateSlTpHints();
                    UpdateDeviationBand();
                }
                EstimateSlTpProfit();
                // Every typed value can move another input in or out of its band: the three ask their colours
                // again (a control takes them when it is drawn).
                for (CTradeEdit2* edit : {&m_editPrice, &m_editStopLoss, &m_editTakeProfit})
                    if (edit->m_hWnd)
                        edit->SendMessage(WM_PAINT);
                Invalidate();
            }
            return 0;
        case EN_SETFOCUS:
        case EN_KILLFOCUS:
            if (LOWORD(wParam) == 4050 || LOWORD(wParam) == 4051) {
                CTradeEdit2& edit = LOWORD(wParam) == 4050 ? m_editStopLoss : m_editTakeProfit;
                CString text;
                edit.GetWindowText(text);
                text.Trim();
                if (HIWORD(wParam) == EN_SETFOCUS) {
                    if (text == m_strNotSet || text == u"没有设置")
                        edit.SetWindowTextW(u"");
                } else if (text.IsEmpty() || text == u"0") {
                    edit.SetWindowTextW(m_strNotSet);
                }
            }
            return 0;
        case CBN_SELCHANGE:
            if (LOWORD(wParam) == 1119)
                OnProductSelChange();
            else if (LOWORD(wParam) == 1120)
                m_nValidity = std::max(0, m_comboValidity.GetCurSel());
            return 0;
        default:
            break;
        }
        break;
    default:
        if (message >= WM_TICKET_PRESET1 && message < WM_TICKET_PRESET1 + 5) {
            OnLotPreset(static_cast<int>(message - WM_TICKET_PRESET1));
            return 0;
        }
        break;
    }
    return IBaseSkinDialog::WindowProc(message, wParam, lParam);
}
