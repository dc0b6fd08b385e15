// Trading entry functions of the session controller and the trading module: opening the order ticket, the
// one-click order, the chart lines' stop-level, edit, cancel and close actions, and the quote push to the trade
// windows. Each runs the common checks (logged in, market server connected, product tradable, no trade dialog
// submitting) before it opens anything.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/LogWriter.h"
#include "core/Rounding.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "session/QdConSession.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TradeRules.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "trading/TradeEntryHelpers.h"
#include "trading/TradeModule.h"
#include "layout/MainWindows.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SkinButton.h"

namespace {

constexpr UINT kTextNotLoggedIn = 32024;
constexpr UINT kTextNotTradable = 32030;
constexpr UINT kTextNotConnected = 60754;
constexpr UINT kTextConfirmCancel = 31015;
constexpr UINT kTextCaption = 31018;
constexpr UINT kTextLotsNotPositive = 65103;
constexpr UINT kTextProductLoading = 65104;
constexpr UINT kTextTooManyItems = 46174;
constexpr UINT kTextLotRule = 31006;
constexpr UINT kTextVisitor = 26186;
constexpr int kMaxOpenItems = 100; // positions plus pending orders
constexpr double kDefaultTicketLots = 0.1;
constexpr std::uint8_t kDictTradeProductType = 3;
constexpr std::uint16_t kLineStopLoss = 1;
constexpr std::uint16_t kLineTakeProfit = 2;
constexpr std::uint16_t kLineOrderPrice = 4;
constexpr std::uint16_t kLineOrderStopLoss = 5;
constexpr std::uint16_t kLineOrderTakeProfit = 6;
constexpr UINT kShowQuestionOkCancel = MB_OKCANCEL | MB_ICONQUESTION;

CString Text(UINT nId) { return CTextRes::GetInstance()->LoadStringW(nId); }

// The product-state refusal text of a reason.
UINT ProductStateText(int nReason) {
    switch (nReason) {
    case 0:
        return 30915;
    case 2:
        return 32030;
    case 3:
        return 30921;
    case 405:
        return 30918;
    default:
        return 10027;
    }
}

// The refusal text of a symbol that is not tradable now, by its enable flag and trade state.
UINT TradeStatusText(int nEnable, int nState) {
    if (nEnable == 1) {
        if (nState == 0 || nState == 2)
            return 33300;
        if (nState == 3)
            return 30921;
        return 10027;
    }
    if (nEnable == 3)
        return 30918;
    return 10027;
}

// The dictionary's first type byte of a code, -1 when the dictionary lacks it.
int DictTypeOf(int nCodeId) {
    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(nCodeId, info))
        return -1;
    return info.cType0;
}

std::string QuoteCodeOf(int nCodeId) { return UnpackShortCode(static_cast<std::uint32_t>(nCodeId)); }

int TicketSideOf(int nSide) { return nSide == 0 ? 1 : nSide == 1 ? 2 : 0; }

} // namespace

// ---- checks ----------------------------------------------------------------------------------------------------

void CBullionTraderDlg::PostErrorText(const CString& strText) {
    if (m_hWnd)
        PostMessageWithPayload(m_hWnd, WM_TRADE_SHOW_ERROR, 0, std::make_unique<CString>(strText));
}

void CBullionTraderDlg::PostErrorText(UINT nTextId) { PostErrorText(Text(nTextId)); }

BOOL CBullionTraderDlg::CheckLoggedIn() {
    if (IsTradeLoggedIn())
        return TRUE;
    PostErrorText(kTextNotLoggedIn);
    return FALSE;
}

BOOL CBullionTraderDlg::CheckTradeAllowed() {
    const int state = CState::GetInstance()->m_nMarketState.load();
    if (state == NET_STATE_CONNECTED || state == NET_STATE_RECONNECTED)
        return TRUE;
    PostErrorText(kTextNotConnected);
    return FALSE;
}

BOOL CBullionTraderDlg::NoTradeDialogBusy() const {
    const bool busy = (m_pDlgOdd && m_pDlgOdd->m_nState == TICKET_STATE_SUBMITTING) ||
                      (m_pDlgStopLoseWin && m_pDlgStopLoseWin->m_nState == TICKET_STATE_SUBMITTING) ||
                      (m_pDlgPingCang && m_pDlgPingCang->m_nState == TICKET_STATE_SUBMITTING);
    return busy ? FALSE : TRUE;
}

int CBullionTraderDlg::ActivateOpenTradeDialog() {
    if (m_pDlgOdd && m_pDlgOdd->m_nState == TICKET_STATE_SUBMITTING) {
        m_pDlgOdd->ShowWindow(SW_SHOW);
        m_pDlgOdd->BringWindowToTop();
        return 1;
    }
    if (m_pDlgStopLoseWin && m_pDlgStopLoseWin->m_nState == TICKET_STATE_SUBMITTING) {
        m_pDlgStopLoseWin->ShowWindow(SW_SHOW);
        m_pDlgStopLoseWin->BringWindowToTop();
        return 1;
    }
    if (m_pDlgPingCang && m_pDlgPingCang->m_nState == TICKET_STATE_SUBMITTING) {
        m_pDlgPingCang->ShowScrolledHome(SW_SHOW);
        m_pDlgPingCang->BringWindowToTop();
        return 1;
    }
    return 0;
}

// ---- the order ticket --------------------------------------------------------------------------------------------

BOOL CBullionTraderDlg::PassEntryChecks(int nCodeId) {
    if (!CheckLoggedIn() || !CheckTradeAllowed())
        return FALSE;
    if (DictTypeOf(nCodeId) == kDictTradeProductType) {
        PostErrorText(kTextNotTradable);
        return FALSE;
    }
    int reason = 0;
    if (!CTradeData::GetInstance()->GetProductState(QuoteCodeOf(nCodeId), &reason)) {
        PostErrorText(ProductStateText(reason));
        return FALSE;
    }
    if (!NoTradeDialogBusy()) {
        ActivateOpenTradeDialog();
        return FALSE;
    }
    return TRUE;
}

void CBullionTraderDlg::OpenOrderTicket(int nCodeId, int nSide, int nPending, const std::string& strSymbol) {
    if (PassEntryChecks(nCodeId))
        ShowOrderTicket(nCodeId, nSide, nPending, strSymbol);
}

void CBullionTraderDlg::ShowOrderTicket(int nCodeId, int nSide, int nPending, const std::string& strSymbol) {
    if (!m_pDlgOdd)
        return;
    OrderTicketParam param;
    param.strSymbol = strSymbol;
    param.dLots = kDefaultTicketLots;
    param.cPending = static_cast<std::uint8_t>(nPending != 0);
    param.nSide = nSide;
    param.dPrice = 0;
    param.nProductId = static_cast<std::uint32_t>(nCodeId);
    m_pDlgOdd->AddProductComboBox(param, 0, 0);
    m_pDlgOdd->ShowWindow(SW_SHOW);
    m_pDlgOdd->BringWindowToTop();
    m_pDlgOdd->FocusPriceLater();
}

// ---- the one-click order ---------------------------------------------------------------------------------------

BOOL CBullionTraderDlg::SubmitFlashOrder(int nCodeId, int nSide, std::uint16_t nSlippage, double dLots) {
    // The common checks run here too: a one-click order is a request like any other.
    if (!CheckLoggedIn() || !CheckTradeAllowed())
        return FALSE;
    if (CState::GetInstance()->m_bVisitorLogin) {
        // A visitor may not trade: nothing is sent.
        ShowMessageBoxEx(Text(kTextVisitor), Text(kTextCaption), 0);
        return FALSE;
    }
    CTradeData* store = CTradeData::GetInstance();
    int reason = 0;
    if (!store->GetProductState(QuoteCodeOf(nCodeId), &reason)) {
        PostErrorText(ProductStateText(reason));
        return FALSE;
    }
    if (store->GetPositionCount() + static_cast<int>(store->GetOrders().size()) >= kMaxOpenItems) {
        CString text;
        text.Format(Text(kTextTooManyItems).GetString(), kMaxOpenItems);
        IMainFrame* pFrame = IMainFrame::Get();
        const CWnd* frameWnd = pFrame ? pFrame->GetFrameWnd() : nullptr;
        const HWND hOwner = frameWnd && frameWnd->IsWindowVisible() ? frameWnd->m_hWnd : m_hWnd;
        ::MessageBox(hOwner, text.GetString(), Text(kTextCaption).GetString(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    const float lots = RoundByFormat(4, static_cast<float>(dLots));
    if (!(lots - RoundByFormat(4, 0.0f) > 0.00001f)) {
        ShowMessageBox(Text(kTextLotsNotPositive));
        return FALSE;
    }
    const TradeProduct* product = store->FindProductInfo(QuoteCodeOf(nCodeId));
    if (!product || !product->pSymbol || !m_pDlgFlashTrade)
        return FALSE;
    const ZEP4_DATA_SYMBOL& symbol = *product->pSymbol;
    // The order ticket's lot rule: lots below the minimum or off the step would only be refused by the server.
    if (auto rule = m_mapSymbolParams.find(CStringToUtf8(CString(symbol.Name))); rule != m_mapSymbolParams.end()) {
        const TradeSymbolParams& params = rule->second;
        if (!LotsPassRule(lots, params.dMinVolume, params.dMaxVolume, params.dVolumeStep)) {
            CString text;
            text.Format(Text(kTextLotRule).GetString(), params.dMinVolume, params.dMaxVolume, params.dVolumeStep);
            ShowMessageBoxEx(text, Text(kTextCaption), 0);
            return FALSE;
        }
    }
    ZEP4_DATA_ORDER order;
    CCommTools::ZeroStruct(&order);
    order.accountid = store->GetUser().nUserID;
    order.dir = static_cast<std::uint8_t>(nSide);
    order.type = 1;
    order.status = 1;
    order.symbol = symbol.Name;
    // The lots are judged in single precision; the order carries the four decimals they round to, not the float's
    // binary neighbour (0.05f is 0.0500000007).
    order.volume = std::round(static_cast<double>(lots) * 1e4) / 1e4;
    order.range = nSlippage;
    double price = nSide == 1 ? product->dBuyPrice : product->dSellPrice;
    if (!(price > 0)) {
        // No quote pushed to the trade windows yet: the quote store may already hold one.
        MarketQuote quote;
        if (CData::GetInstance()->m_market.GetOneMarket(static_cast<int>(product->nCodeId), quote, nullptr, false))
            price = nSide == 1 ? quote.Buy() : quote.Sell();
    }
    order.price = RoundViaFormat(symbol.Digits, price);
    if (!(order.price > 0)) {
        // No price of the product anywhere: the order would go out at 0.
        WriteLog(2, u"one-click order for %s refused: no quote yet", CString(symbol.Name));
        ShowMessageBoxEx(Text(kTextProductLoading), Text(kTextCaption), 0);
        return FALSE;
    }
    order.Type = 1;
    store->SaveOrderHands(lots, symbol.Source);
    return m_pDlgFlashTrade->ShowAndSubmit(&order);
}

void CBullionTraderDlg::RequestAllOrders() {
    if (!m_hWnd)
        return;
    // The session is dropped and logged in again: the reset empties the store and the trade-list pane, and the new
    // login files every list and builds its rows afresh. Asking the lists again on the running session would file
    // the positions in the store while their rows, built once per login, stayed as they were. The loss is handled
    // before the connect, so the reconnect runs at once instead of after the loss's countdown.
    OnChannelLost(0, 0);
    if (m_pStatusButton && m_pStatusButton->m_hWnd)
        m_pStatusButton->ShowWindow(SW_HIDE);
    OnStartConnect(0, 0);
    Invalidate();
    WriteLog(1, u"Request all indent list.");
}

// ---- chart lines -----------------------------------------------------------------------------------------------

void CBullionTraderDlg::OpenSlTpFromChart(int nCodeId, std::uint32_t nId, std::uint16_t nKind, double dValue) {
    if (!PassEntryChecks(nCodeId))
        return;
    CTradeData* store = CTradeData::GetInstance();
    if (nKind < kLineOrderPrice) {
        const ZEP4_CHICANG_INDENT* held = store->FindPositionObject(PositionKey(nId));
        if (!held || !m_pDlgStopLoseWin)
            return;
        ZEP4_CHICANG_INDENT copy = *held;
        if (nKind == kLineStopLoss)
            copy.stoploss = dValue;
        else if (nKind == kLineTakeProfit)
            copy.takeprofit = dValue;
        m_pDlgStopLoseWin->LoadPosition(copy, nKind);
        m_pDlgStopLoseWin->ShowDialog(nKind);
        return;
    }
    const ZEP4_DATA_ORDER* stored = store->FindOrder(nId);
    if (!stored || !m_pDlgOdd)
        return;
    ZEP4_DATA_ORDER copy = *stored;
    if (nKind == kLineOrderPrice)
        copy.price = dValue;
    else if (nKind == kLineOrderStopLoss)
        copy.stoploss = dValue;
    else if (nKind == kLineOrderTakeProfit)
        copy.takeprofit = dValue;
    m_pDlgOdd->FillFromOrder(copy, nKind);
    m_pDlgOdd->ShowWindow(SW_SHOW);
    m_pDlgOdd->BringWindowToTop();
    m_pDlgOdd->FocusPriceLater();
}

void CBullionTraderDlg::OpenOrderEditFromChart(int nCodeId, std::uint32_t nId, std::uint16_t nKind) {
    if (!PassEntryChecks(nCodeId))
        return;
    CTradeData* store = CTradeData::GetInstance();
    if (nKind < kLineOrderPrice) {
        const ZEP4_CHICANG_INDENT* held = store->FindPositionObject(PositionKey(nId));
        if (!held || !m_pDlgStopLoseWin)
            return;
        m_pDlgStopLoseWin->LoadPosition(*held, -1);
        m_pDlgStopLoseWin->ShowDialog(-1);
        return;
    }
    const ZEP4_DATA_ORDER* stored = store->FindOrder(nId);
    if (!stored || !m_pDlgOdd)
        return;
    m_pDlgOdd->FillFromOrder(*stored, -1);
    m_pDlgOdd->ShowWindow(SW_SHOW);
    m_pDlgOdd->BringWindowToTop();
    m_pDlgOdd->FocusPriceLater();
}

void CBullionTraderDlg::CancelOrderFromChart(int, std::uint32_t nId, std::uint16_t nKind) {
    CTradeData* store = CTradeData::GetInstance();
    if (nKind == kLineOrderPrice) {
        // The common checks run here too: a cancel is a request like any other.
        if (!CheckLoggedIn() || !CheckTradeAllowed())
            return;
        CloseOtherDialogs();
        if (ShowMessageBox(Text(kTextConfirmCancel), kShowQuestionOkCancel, Text(kTextCaption)) != MSGBOX_FIRST)
            return;
        const std::uint32_t sequence = CTradeData::NextClientSequence();
        store->AddPendingRequest({sequence, REQUEST_CANCEL_ORDER});
        if (CQdConSession* session = GetSession())
            session->CancelOrder(nId, store->GetUser().nUserID, sequence, store->GetTradeAccountGroupID());
        return;
    }
    if (nKind != 0)
        return;
    const ZEP4_CHICANG_INDENT* held = store->FindPositionObject(PositionKey(nId));
    if (!held)
        return;
    const std::string symbol = held->symbol.Get();
    if (store->IsSymbolTradable(symbol)) {
        if (!NoTradeDialogBusy()) {
            ActivateOpenTradeDialog();
        } else if (CheckTradeAllowed() && m_pDlgPingCang) {
            m_pDlgPingCang->FillPositions(*held, 0, 1, 0.0);
            m_pDlgPingCang->Present();
        }
        return;
    }
    int enable = 0;
    int state = 0;
    store->GetSymbolTradeStatus(symbol, enable, state);
    ShowMessageBox(Text(TradeStatusText(enable, state)), MB_ICONEXCLAMATION, Text(kTextCaption));
}

// ---- quotes to the trade windows ---------------------------------------------------------------------------------

void CBullionTraderDlg::PushQuoteToTradeWindows(int nCodeId) {
    CTradeData* store = CTradeData::GetInstance();
    std::vector<TradeProduct*> products;
    for (const auto& [code, product] : store->GetProducts())
        if (product && (nCodeId == 0 || static_cast<int>(product->nCodeId) == nCodeId))
            products.push_back(product);
    for (TradeProduct* product : products) {
        MarketQuote quote;
        if (!CData::GetInstance()->m_market.GetOneMarket(static_cast<int>(product->nCodeId), quote, nullptr, false))
            continue;
        product->dBuyPrice = quote.Buy();
        product->dSellPrice = quote.Sell();
        product->dLastPrice = quote.NewPrice();
        product->bQuoted = true;
        // The holdings this quote prices, directly or through a conversion, take their new profit; the store's
        // total follows by the difference.
        const int code = static_cast<int>(product->nCodeId);
        double before = 0;
        for (const auto& [key, other] : store->GetProducts())
            if (other && (other == product ||
                          (!other->positions.empty() && static_cast<int>(other->positions.front()->convcodeid) == code)))
                for (const ZEP4_CHICANG_INDENT* holding : other->positions)
                    before += holding->totalprofit;
        store->m_dTotalFloatProfit += RecomputeConvertedProducts(product, code, 0) - before;

        TicketQuote ticketQuote;
        ticketQuote.strCode = product->strTradeCode;
        ticketQuote.dLast = quote.NewPrice();
        ticketQuote.dBuy = quote.Buy();
        ticketQuote.dSell = quote.Sell();
        ticketQuote.dHigh = quote.High();
        ticketQuote.dLow = quote.Low();
        ticketQuote.nTime = static_cast<std::uint32_t>(quote.Time());
        if (m_pDlgOdd)
            m_pDlgOdd->RefreshQuote(ticketQuote);
        if (m_pDlgPingCang)
            m_pDlgPingCang->RefreshQuote(ticketQuote);
        if (m_pDlgIndent)
            m_pDlgIndent->OnQuoteUpdate(&ticketQuote, static_cast<int>(product->nCodeId), product->strTradeCode);
        if (m_pDlgStopLoseWin)
            m_pDlgStopLoseWin->RefreshQuote(ticketQuote);
        if (m_pDlgIndent)
            m_pDlgIndent->RefreshHoldingSummary(product->strTradeCode);
    }
    if (m_pDlgAccount)
        m_pDlgAccount->UpdateAccount();
    // The pane and its grids invalidate what the push changed in them; nothing else of the pane changes.
    if (m_pDlgIndent)
        m_pDlgIndent->UpdateAccountStrip();
}

// ---- the trading module's entry functions ------------------------------------------------------------------------

void TradeModule::OpenOrderDlgForSymbol(int nCodeId, int nSide, double dPending) {
    CBullionTraderDlg* pDlg = GetBullionTraderDlg();
    if (!pDlg || !pDlg->m_hWnd)
        return;
    if (DictTypeOf(nCodeId) < 0)
        return;
    std::string symbol;
    const bool bMapped = CodeIdToTradeSymbol(nCodeId, symbol);
    if (bMapped && DictTypeOf(nCodeId) == kDictTradeProductType) {
        ShowMessageBox(Text(kTextNotTradable), 0);
        return;
    }
    pDlg->OpenOrderTicket(nCodeId, TicketSideOf(nSide), static_cast<int>(dPending), bMapped ? symbol : std::string());
}

bool TradeModule::PlaceFlashOrder(int nCodeId, int nSide, std::uint16_t nSlippage, double dLots) {
    CBullionTraderDlg* pDlg = GetBullionTraderDlg();
    if (!pDlg || !pDlg->m_hWnd)
        return false;
    if (DictTypeOf(nCodeId) < 0)
        return false;
    std::string symbol;
    if (CodeIdToTradeSymbol(nCodeId, symbol) && DictTypeOf(nCodeId) == kDictTradeProductType) {
        ShowMessageBox(Text(kTextNotTradable), 0);
        return false;
    }
    return pDlg->SubmitFlashOrder(nCodeId, TicketSideOf(nSide), nSlippage, dLots) != FALSE;
}

bool TradeModule::IsNotLoggedIn() {
    CBullionTraderDlg* pDlg = GetBullionTraderDlg();
    return pDlg && pDlg->m_hWnd && !pDlg->IsTradeLoggedIn();
}
