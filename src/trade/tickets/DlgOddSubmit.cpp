// The order ticket's submit: the checks and validation, the order of each kind, its registration and log line,
// the send timer and the time-out, the answers routed by the kind of the request the ticket holds, and leaving the
// result state.

#include <cmath>
#include <cstdlib>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/ServerClock.h"
#include "core/PriceMath.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "platform/WinApp.h"
#include "session/QdConSession.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeListPlacement.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"

namespace {

// Caps positions and pending orders together. The test is "at or above", so 60 positions with 39
// orders still allow one more, while 60 with 40 refuse it.
constexpr int kMaxOrders = 100;
constexpr UINT kCaption = 31018;
constexpr UINT kPendingPriceNotPositive = 65106;
constexpr UINT kFlagsWarning = 48;
constexpr const char16_t* kLoadingText = u"产品数据装载中...";

// A control without a window yields an empty text, so callers can read a box before it is created.
CString EditText(const CTradeEdit2& edit) {
    CString text;
    if (edit.m_hWnd)
        edit.GetWindowText(text);
    return text;
}

// The animation step of the submitting caption, shared by every ticket.
unsigned g_nSubmitStep = 0;

} // namespace

// ---- validation ------------------------------------------------------------------------------------------------

bool CDlgOdd::ValidateLots(bool bShowMessage) {
    CBullionTraderDlg* controller = Controller();
    // Without a controller or a rule for the symbol the lots pass here. This check judges the lots
    // only, and the missing rule table is refused later by CheckProductTradable.
    if (!controller)
        return true;
    auto it = controller->m_mapSymbolParams.find(m_strSymbol);
    if (it == controller->m_mapSymbolParams.end())
        return true;
    const TradeSymbolParams& params = it->second;
    if (LotsPassRule(InputNumber(m_editLots), params.dMinVolume, params.dMaxVolume, params.dVolumeStep))
        return true;
    if (bShowMessage) {
        CString text;
        // The figures go into the text as minimum, maximum and step, so the text of 31006 must
        // take them in that order.
        text.Format(TicketText(31006), params.dMinVolume, params.dMaxVolume, params.dVolumeStep);
        RefuseBoxFigure(*this, m_editLots, text);
    }
    return false;
}

// Reads the boxes in the order price, lots, stop loss, take profit and stops at the first refusal,
// so one message is shown per click. It has to run before the checks that take their values
// through InputNumber.
bool CDlgOdd::CheckNumberInputs() {
    // The text of a box is read whole: "0.50.01" or "1a" is no number, never the number its first characters make.
    // A stop box that is empty or not set holds no level and is not read; one holding anything else must be a number
    // before its band is judged.
    auto holdsStop = [this](const CTradeEdit2& edit) {
        // Invalid text counts as holding something here, unlike in HoldsLevel, so that it reaches
        // the number check and is not skipped as an unset stop.
        return edit.m_hWnd && ReadStopInput(EditText(edit), m_strNotSet) != StopInput::None;
    };
    // Each entry carries whether its box takes part in this order. The price box does so only for
    // a pending order, because a market order shows its deviation range there.
    struct NumberBox {
        CTradeEdit2* edit;
        bool inOrder;
        int decimals;
        UINT label;
    } boxes[] = {
        {&m_editPrice, m_nOrderType == 1, m_nDigits, TEXT_BOX_PRICE},
        {&m_editLots, true, kTypedNumberAnyDecimals, TEXT_BOX_LOTS}, // a lot off the step is the lot rule's to refuse
        {&m_editStopLoss, holdsStop(m_editStopLoss), m_editStopLoss.m_nDecimals, TEXT_BOX_STOP_LOSS},
        {&m_editTakeProfit, holdsStop(m_editTakeProfit), m_editTakeProfit.m_nDecimals, TEXT_BOX_TAKE_PROFIT},
    };
    for (const NumberBox& box : boxes) {
        if (!box.inOrder || !box.edit->m_hWnd)
            continue;
        const CString refusal = TypedNumberRefusal(EditText(*box.edit), box.decimals, box.label);
        if (refusal.IsEmpty())
            continue;
        WriteLog(2, u"order ticket: %s is not a number of %d decimals: \"%s\"", TicketText(box.label), box.decimals,
                 EditText(*box.edit));
        RefuseBoxFigure(*this, *box.edit, refusal);
        return false;
    }
    return true;
}

// The order of the steps matters: first that the texts are numbers, then that a pending price is
// above zero, then the lot rule. The later steps read values that only the first one has shown to
// be well formed.
bool CDlgOdd::PreSubmitChecks() {
    if (!CheckNumberInputs())
        return false;
    // The negated comparison refuses zero and negative prices, and a value that is not a number
    // too, which "<= 0" would let through.
    if (m_nOrderType == 1 && !(InputNumber(m_editPrice) > 0)) {
        RefuseBoxFigure(*this, m_editPrice, TicketText(kPendingPriceNotPositive));
        return false;
    }
    return ValidateLots(true);
}

// Returns false after having told the user why, and may also have closed the ticket, so a caller
// must return at once. A true result means that the product, its symbol record and its rule table
// are all present, which the order building in OnSubmitOrder relies on.
bool CDlgOdd::CheckProductTradable() {
    const TradeProduct* product = CurrentProduct();
    CBullionTraderDlg* controller = Controller();
    // The table is asked with count, because the index operator would insert an empty rule for an
    // unknown symbol and make it look loaded.
    const bool bTable = controller && controller->m_mapSymbolParams.count(m_strSymbol) != 0;
    if (!product || !product->pSymbol || !bTable) {
        // The product's rules are not loaded: nothing is sent with unset fields.
        ShowMessageBoxEx(kLoadingText, TicketText(kCaption), 0);
        return false;
    }
    // A product whose trade state left trading (0, or 2: quotes only) is gone from the rebuilt product list and
    // refused by the trade server: not tradable, as a disabled one.
    const int nTradeState = product->pSymbol->uTradeState;
    if (product->pSymbol->Enable == 0 || nTradeState == 0 || nTradeState == 2) {
        ShowMessageBoxEx(TicketText(16057), TicketText(kCaption), kFlagsWarning);
        CloseTicket();
        return false;
    }
    return true;
}

// The silent form of the band check, for colouring: no message is built.
bool CDlgOdd::IsOutOfAllowedRange(double dValue, double dReference, int nKind) {
    return CheckSlTpRange(nullptr, nKind, dReference, dValue);
}

// Returns true when the value is outside the band, so true means refuse. Without a product there
// is no band to judge by and the answer is false.
bool CDlgOdd::CheckSlTpRange(CString* pMessage, int nKind, double dReference, double dValue) {
    const TradeProduct* product = CurrentProduct();
    if (!product || !product->pSymbol)
        return false;
    const ZEP4_DATA_SYMBOL& symbol = *product->pSymbol;
    // In points mode a kind below 3 receives a count of points, not a price. With a reference of
    // 2000.00 and a point value of 0.01, a count of 150 becomes 2001.50 for the band above and
    // 1998.50 for the one below.
    if (nKind < 3 && m_bSlTpByPoints)
        dValue = nKind == BAND_ABOVE ? dReference + dValue * m_dPipValue : dReference - dValue * m_dPipValue;
    // Both distances of the symbol are turned into price units first, so the band can be compared
    // with a price directly.
    const PriceBand band =
        AllowedBand(nKind, dReference, StopDistanceToPrice(symbol.StopLevel, m_dPipValue, m_nPipsRatio),
                    StopDistanceToPrice(symbol.MaxStopL, m_dPipValue, m_nPipsRatio));
    // The text is filled whether the value passes or not, and is emptied first. Callers can
    // therefore reuse one string for several checks, or call just for the text.
    if (pMessage) {
        pMessage->Empty();
        if (nKind & BAND_PENDING)
            *pMessage = TicketText(63438);
        *pMessage += u"\r\n" + FormatBandText(m_nDigits, band);
    }
    return IsOutsideBand(m_nDigits, dValue, band);
}

// False covers an empty box, an unset one and an invalid text alike. Code that must tell an
// invalid text from no stop has to ask ReadStopInput itself, as OnSubmitOrder does before using
// this.
bool CDlgOdd::HoldsLevel(const CTradeEdit2& edit) const {
    return ReadStopInput(EditText(edit), m_strNotSet) == StopInput::Level;
}

HBRUSH CDlgOdd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The base supplies the brush, and only the text colour is changed afterwards, so the skin's
    // background stays.
    const HBRUSH brush = IBaseSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (!pDC || !pWnd)
        return brush;
    const bool bBuy = m_nDirection == 1;
    bool bOut = false;
    if (pWnd == &m_editPrice) {
        // A market order's price input holds the deviation range: never red.
        if (m_nOrderType == 1) {
            // Kinds 0 and 2 are measured from the buy quote and the others from the sell quote.
            // OnSubmitOrder makes the same choice, so the red text and the refusal agree.
            const double market = (m_nPendingKind == 0 || m_nPendingKind == 2) ? m_quote.dBuy : m_quote.dSell;
            // Before the first quote the market is 0 and no band can be judged, so the price stays
            // black.
            bOut = market > 0 &&
                   IsOutOfAllowedRange(InputNumber(m_editPrice), market, PendingPriceBandKind(m_nPendingKind));
        }
    } else if (pWnd == &m_editStopLoss || pWnd == &m_editTakeProfit) {
        const bool bLoss = pWnd == &m_editStopLoss;
        const CTradeEdit2& input = bLoss ? m_editStopLoss : m_editTakeProfit;
        const double reference = SlTpReference();
        // A buy's stop loss and a sell's take profit belong below the reference, the other two
        // above it. Comparing bLoss with bBuy yields this: both true or both false means below.
        if (HoldsLevel(input) && reference > 0)
            bOut = IsOutOfAllowedRange(InputNumber(input), reference, bLoss == bBuy ? BAND_BELOW : BAND_ABOVE);
    } else {
        return brush;
    }
    pDC->SetTextColor(bOut ? RGB(255, 0, 0) : RGB(0, 0, 0));
    return brush;
}

// ---- submit ----------------------------------------------------------------------------------------------------

void CDlgOdd::OnSubmitOrder() {
    // A second click while a request is under way is dropped, so it cannot register another
    // request.
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    if (CState::GetInstance()->m_bVisitorLogin) {
        // A visitor may not trade; the server would refuse with 102 too.
        ShowMessageBoxEx(TicketText(26186), TicketText(kCaption), 0);
        return;
    }
    if (!PreSubmitChecks())
        return;
    // In the result state the same button sends nothing: it brings the ticket back to input, and
    // the next order needs another click.
    if (m_nState == TICKET_STATE_RESULT) {
        LeaveResultState();
        return;
    }
    // Must come before the order is built, since the new-order branches below read the symbol's
    // name and digits without testing the pointer.
    if (!CheckProductTradable())
        return;
    CTradeData* store = CTradeData::GetInstance();
    // Only a new order adds to the count, so a pending order can still be changed when the account
    // is at the limit.
    if (!m_bModify && store->GetPositionCount() + static_cast<int>(store->GetOrders().size()) >= kMaxOrders) {
        CString text;
        text.Format(TicketText(46174), kMaxOrders);
        CWnd* main = AfxGetMainWnd();
        // The box belongs to the main window when that is visible, and otherwise to the ticket.
        const HWND owner = main && main->IsWindowVisible() ? main->m_hWnd : m_hWnd;
        MessageBoxW(owner, text, TicketText(kCaption), MB_ICONWARNING);
        return;
    }
    const bool bBuy = m_nDirection == 1;
    const double marketPrice = bBuy ? m_quote.dBuy : m_quote.dSell;
    if (m_nOrderType == 0 && !(marketPrice > 0)) {
        // No price of the product yet: a market order would go out at 0.
        ShowMessageBoxEx(kLoadingText, TicketText(kCaption), 0);
        return;
    }
    const double typedPrice = InputNumber(m_editPrice);
    // The stops of a pending order are judged from the price it is to be opened at, not from the
    // current quote.
    const double reference = m_nOrderType == 0 ? SlTpReference() : typedPrice;
    CString message;
    if (m_nOrderType == 1) {
        const double market = (m_nPendingKind == 0 || m_nPendingKind == 2) ? m_quote.dBuy : m_quote.dSell;
        // True means that the typed price is outside its band; the allowed band is by then in the
        // message.
        if (CheckSlTpRange(&message, PendingPriceBandKind(m_nPendingKind), market, typedPrice)) {
            RefuseBoxFigure(*this, m_editPrice, message);
            return;
        }
    }
    // A stop input holding a text no order can carry is refused, never sent as no stop.
    for (CTradeEdit2* input : {&m_editTakeProfit, &m_editStopLoss}) {
        if (ReadStopInput(EditText(*input), m_strNotSet) != StopInput::Invalid)
            continue;
        const bool bLoss = input == &m_editStopLoss;
        // Called for its band text alone: the value 0 is a placeholder and the result is not used.
        CheckSlTpRange(&message, bLoss == bBuy ? BAND_BELOW : BAND_ABOVE, reference, 0);
        RefuseBoxFigure(*this, *input, TicketText(bLoss ? 63441 : 63447) + message);
        return;
    }
    // A level takes part only when its check box is ticked and its box holds a level. A figure
    // left in an unticked box is neither judged against the band nor sent.
    const bool bTakeProfit = m_chkTakeProfit.m_hWnd && m_chkTakeProfit.m_bChecked && HoldsLevel(m_editTakeProfit);
    const bool bStopLoss = m_chkStopLoss.m_hWnd && m_chkStopLoss.m_bChecked && HoldsLevel(m_editStopLoss);
    // A buy takes profit above the reference and stops its loss below it; a sell has the two sides
    // swapped.
    if (bTakeProfit &&
        CheckSlTpRange(&message, bBuy ? BAND_ABOVE : BAND_BELOW, reference, InputNumber(m_editTakeProfit))) {
        RefuseBoxFigure(*this, m_editTakeProfit, TicketText(63447) + message);
        return;
    }
    if (bStopLoss &&
        CheckSlTpRange(&message, bBuy ? BAND_BELOW : BAND_ABOVE, reference, InputNumber(m_editStopLoss))) {
        RefuseBoxFigure(*this, m_editStopLoss, TicketText(63441) + message);
        return;
    }

    const TradeProduct* product = CurrentProduct();
    const ZEP4_DATA_SYMBOL* symbol = product ? product->pSymbol : nullptr;
    const ZEP4_ACCOUNT_INFO& account = store->GetAccount();
    const TradeAccountExt& user = store->GetUser();
    ZEP4_DATA_ORDER order;
    // Fields that a branch does not set must be 0: a new order keeps id 0, and FillOrderLevels can
    // return early and leave both stops untouched.
    CCommTools::ZeroStruct(&order);
    order.groupid = account.GroupID;
    const double lots = InputNumber(m_editLots);
    int kind = REQUEST_MARKET_ORDER;

    if (m_bModify) {
        // The order may have been filled or removed while the ticket was open, so it is looked up
        // again and nothing is sent for one the store no longer has.
        const ZEP4_DATA_ORDER* stored = store->FindOrder(m_modOrder.id);
        if (!stored) {
            ShowMessageBoxEx(TicketText(46141), TicketText(kCaption), kFlagsWarning);
            return;
        }
        kind = REQUEST_ORDER_CHANGE;
        // What identifies the order and fixes its side and type comes from m_modOrder; only lots,
        // price and stops are taken from the inputs.
        order.id = m_modOrder.id;
        order.UUID = m_modOrder.UUID;
        order.UUTime = m_modOrder.UUTime;
        order.linkid = m_modOrder.id;
        order.type = m_modOrder.type;
        order.dir = m_modOrder.dir;
        order.symbol = m_modOrder.symbol;
        order.Type = m_modOrder.Type;
        order.accextid = user.nID;
        order.accountid = user.nUserID;
        order.status = 1;
        order.volume = lots;
        order.price = typedPrice;
        FillOrderLevels(order, symbol);
        // A tenth of the last shown digit: with 2 digits the tolerance is 0.001, so 2000.00
        // against 2000.01 is a change, while floating-point noise is not.
        const double tolerance = std::pow(10.0, -(m_nDigits + 1));
        const bool bSame = std::fabs(order.price - stored->price) < tolerance &&
                           std::fabs(lots - stored->volume) < 0.001 &&
                           std::fabs(order.stoploss - stored->stoploss) < tolerance &&
                           std::fabs(order.takeprofit - stored->takeprofit) < tolerance;
        // An unchanged order is not sent. The comparison needs the levels from FillOrderLevels,
        // and it returns before a sequence number is drawn, so no request is left registered.
        if (bSame) {
            ShowMessageBox(TicketText(46180), 0, CString());
            return;
        }
    } else if (m_nOrderType == 0) {
        RememberInputs();
        const unsigned range = symbol ? SlippageRangeForAccount(*symbol, account.Status) : 1000;
        // The range used is stored as text with the remembered inputs of the product, and the same
        // number goes into the order below.
        m_orderInfo.strBand.Format(u"%u", range);
        SaveOrderInfo(m_strSymbol, &m_orderInfo);
        order.accextid = user.nID;
        order.accountid = user.nUserID;
        order.type = ORDER_TYPE_MARKET;
        order.status = 1;
        order.dir = bBuy ? ORDER_DIR_BUY : ORDER_DIR_SELL;
        order.symbol = symbol->Name;
        order.volume = lots;
        order.range = static_cast<std::uint16_t>(range);
        order.price = RoundViaFormat(symbol->Digits, marketPrice);
        order.Type = 1;
        // CurrentProduct hands out a const pointer; the cast lets the lots of the last market
        // order be noted on the product record itself.
        if (TradeProduct* p = const_cast<TradeProduct*>(product))
            p->dLastMarketLots = lots;
        FillOrderLevels(order, symbol);
    } else {
        RememberInputs();
        kind = REQUEST_PENDING_ORDER;
        // Fills both type and side from the pending kind. It has to precede FillOrderLevels, which
        // reads the side to place the stops, and m_nDirection follows from it.
        PendingKindToOrder(m_nPendingKind, order.type, order.dir);
        m_nDirection = order.dir == ORDER_DIR_BUY ? 1 : 0;
        order.accextid = user.nID;
        order.accountid = user.nUserID;
        order.status = 1;
        order.symbol = symbol->Name;
        order.volume = lots;
        order.price = RoundViaFormat(symbol->Digits, typedPrice);
        // A validity choice of 0 gives Type 1, any other choice Type 2.
        order.Type = m_nValidity != 0 ? 2 : 1;
        FillOrderLevels(order, symbol);
    }

    // Drawn after every refusal above, so a refused click leaves nothing behind. The request is
    // registered with its kind before it is sent, so an answer finds it in the store.
    order.seq = CTradeData::NextClientSequence();
    store->AddPendingRequest(PendingRequest{order.seq, kind});
    const char16_t* format =
        kind == REQUEST_MARKET_ORDER
            ? u"【市价下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,price=%.6f,usedip=%d,"
              u"stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d"
        : kind == REQUEST_PENDING_ORDER
            ? u"【挂单下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,Type=%d,price=%.6f,usedip=%d,"
              u"stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d"
            : u"【修改挂单】accountid=%d,dir=%d,utype=%d,status=%d,symbol=%s,volume=%.2f,Type=%d,price=%.6f,usedip=%d,"
              u"stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d";
    // The seventh figure is the range for a market order and Type for the other two kinds,
    // matching the format chosen above. The arguments must keep the order of all three formats.
    WriteLog(3, format, static_cast<int>(order.accountid), static_cast<int>(order.dir), static_cast<int>(order.type),
             static_cast<int>(order.status), CString(order.symbol), order.volume,
             kind == REQUEST_MARKET_ORDER ? static_cast<int>(order.range) : static_cast<int>(order.Type), order.price,
             order.usedip ? 1 : 0, order.stoploss, order.takeprofit, static_cast<int>(order.losspoint),
             static_cast<int>(order.winpoint));
    // Nothing has gone out yet: this holds the order, and the send timer passes it to the session.
    EnterSubmitting(order, kind);
}

void CDlgOdd::FillOrderLevels(ZEP4_DATA_ORDER& order, const ZEP4_DATA_SYMBOL* pSymbol) {
    // Stays 0 in points mode too, because the levels are always filled in as prices and the counts
    // only accompany them.
    order.usedip = 0;
    const bool bLoss = m_chkStopLoss.m_hWnd && m_chkStopLoss.m_bChecked;
    const bool bProfit = m_chkTakeProfit.m_hWnd && m_chkTakeProfit.m_bChecked;
    // An unticked stop counts as 0, whatever its box still shows.
    const double loss = bLoss ? InputNumber(m_editStopLoss) : 0;
    const double profit = bProfit ? InputNumber(m_editTakeProfit) : 0;
    // Figures under 0.001 count as no stop. When neither stop is set, the zeroed fields of the
    // order stay as they are.
    if ((!bLoss && !bProfit) || (std::fabs(loss) < 0.001 && std::fabs(profit) < 0.001))
        return;
    if (!m_bSlTpByPoints) {
        order.stoploss = loss;
        order.takeprofit = profit;
    } else {
        // Point counts are measured from the price the band check and the estimate use: a market order's position
        // closes at the other side of the quote, and the platform checks its stops from there.
        const bool bBuy = order.dir == ORDER_DIR_BUY;
        const double reference = SlTpReference();
        // For a buy at a reference of 2000.00 with a point value of 0.01, a loss of 150 gives
        // 1998.50; for a sell it gives 2001.50. Each stop is tested on its own, since a count of 0
        // would otherwise place it at the reference itself.
        if (loss >= 0.001)
            order.stoploss = bBuy ? reference - loss * m_dPipValue : reference + loss * m_dPipValue;
        if (profit >= 0.001)
            order.takeprofit = bBuy ? reference + profit * m_dPipValue : reference - profit * m_dPipValue;
        const std::uint32_t ratio = pSymbol ? pSymbol->GetPipsRatio() : 0;
        // The count loses its fraction before it is scaled: 150.7 with a ratio of 10 gives 1500. A
        // ratio of 0 counts as 1, so the count is not wiped out.
        order.losspoint = static_cast<std::uint16_t>(static_cast<int>(loss) * (ratio ? ratio : 1));
        order.winpoint = static_cast<std::uint16_t>(static_cast<int>(profit) * (ratio ? ratio : 1));
    }
    // Rounded last, so prices typed directly and prices worked out from points end with the digits
    // of the symbol.
    if (pSymbol) {
        order.stoploss = RoundViaFormat(pSymbol->Digits, order.stoploss);
        order.takeprofit = RoundViaFormat(pSymbol->Digits, order.takeprofit);
    }
}

void CDlgOdd::EnterSubmitting(const ZEP4_DATA_ORDER& order, int nKind) {
    // The ticket holds its own copy: it is what the timer sends later, and what the answers are
    // routed by until the request is released.
    m_order = order;
    (void)nKind; // kept in the order: HeldKind()
    m_bHeldAnswered = false;
    m_submitStart = SubmitTicksNow();
    // Marks the held order as not yet sent; the first send tick that finds the delay passed clears
    // it.
    m_bSendPending = TRUE;
    m_nState = TICKET_STATE_SUBMITTING;
    m_bSubmitBusy = TRUE;
    // Without a window there are no controls to update and no timers to set.
    if (!m_hWnd)
        return;
    KillTimer(TICKET_TIMER_TIMEOUT);
    UpdateSubmitImage();
    SetActionButtons();
    m_buttonStatus.SetWindowText(TicketText(64759) + u".  ");
    ShowControlsForState();
    Invalidate();
    // Ticks every 300 ms, both to send the order once its delay has passed and to move the caption
    // on. The time-out beside it ends the wait after 60 seconds.
    SetTimer(TICKET_TIMER_SEND, 300);
    SetTimer(TICKET_TIMER_TIMEOUT, 60000);
}

void CDlgOdd::OnSendTimer() {
    // The answer handlers leave this timer running. The first tick in the result state stops it
    // and sets the caption's step back for the next request.
    if (m_nState == TICKET_STATE_RESULT) {
        KillTimer(TICKET_TIMER_SEND);
        SetActionButtons();
        g_nSubmitStep = 0;
        return;
    }
    // The timer goes on ticking after the send, so the pending flag is what limits an order to one
    // send. It is cleared before the session is called.
    if (SendDelayPassed(m_submitStart) && m_bSendPending && m_nState == TICKET_STATE_SUBMITTING) {
        m_bSendPending = FALSE;
        CBullionTraderDlg* controller = Controller();
        if (CQdConSession* session = controller ? controller->GetSession() : nullptr) {
            // A change of an existing order and a new order take different session calls, though
            // both use the same held structure.
            if (m_bModify)
                session->UpdateOrder(m_order);
            else
                session->PendOrder(0, m_order);
        } else {
            // The order is not tried again, as its flag is already cleared; the ticket then stays
            // in the submitting state until the time-out.
            WriteLog(1, u"order ticket: no session to send request %u", m_order.seq);
        }
    }
    AdvanceSubmitCaption(m_buttonStatus, g_nSubmitStep);
}

void CDlgOdd::OnTimeout() {
    // Windows timers repeat until killed, so both are stopped first, even when an answer has
    // already ended the wait.
    KillTimer(TICKET_TIMER_TIMEOUT);
    KillTimer(TICKET_TIMER_SEND);
    if (m_nState != TICKET_STATE_SUBMITTING)
        return;
    m_bSendPending = FALSE;
    // The result view follows the kind of the request that was sent, not the present inputs. For a
    // pending kind the digits are read again from the dictionary, with 2 when the product is not
    // found.
    if (HeldKind() == REQUEST_MARKET_ORDER) {
        m_nOrderType = 0;
    } else {
        SymbolInfo entry;
        const TradeProduct* product = CurrentProduct();
        m_nDigits = product && CData::GetInstance()->m_dict.GetCodeInfo(static_cast<int>(product->nCodeId), entry)
                        ? entry.nDigits
                        : 2;
        m_nOrderType = 1;
    }
    m_bSuccess = FALSE;
    // A time-out says only that no answer came, not that the order failed. The held sequence
    // number is kept, and an answer arriving in the result state can still replace this result.
    m_nResult = TICKET_RESULT_TIMEOUT;
    m_nState = TICKET_STATE_RESULT;
    m_bSubmitBusy = FALSE;
    UpdateSubmitImage();
    SetActionButtons();
    ShowControlsForState();
    Invalidate();
}

// ---- answers ---------------------------------------------------------------------------------------------------

void CDlgOdd::OnMarketOrderAnswer(const ZEP4_CHICANG_INDENT* pRow, int nResult) {
    // Answers are taken while submitting and also in the result state, so a late one corrects a
    // time-out. Once the ticket is back at input they are ignored and cannot disturb the next
    // order.
    if (m_nState == TICKET_STATE_INPUT)
        return;
    if (m_hWnd) {
        KillTimer(TICKET_TIMER_TIMEOUT);
    }
    m_bSendPending = FALSE;
    m_nOrderType = 0;
    m_nResult = nResult;
    m_bSuccess = nResult == 0;
    CTradeData* store = CTradeData::GetInstance();
    // The result details are filled only from a real position row; a refusal, or a success without
    // a record, leaves them as they were.
    if (m_bSuccess && pRow)
        m_targetInfo.FillFromPosition(*pRow, ProductNameLanguage());
    RememberInputs();
    PlayTradeSound(u"deal_build.wav", 0);
    m_nState = TICKET_STATE_RESULT;
    m_bSubmitBusy = FALSE;
    if (m_hWnd) {
        UpdateSubmitImage();
        SetActionButtons();
        ShowControlsForState();
        Invalidate();
    }
    CBullionTraderDlg* controller = Controller();
    if (m_bSuccess && pRow && controller && controller->IsTradeLogEnabled()) {
        CString text;
        text.Format(
            u"市价开仓成功,交易账号=\"%s\",订单号=\"%s\",方向=\"%s\",手数=\"%f\",产品=\"%s\",价格=\"%f\",止盈=\"%f\","
            u"止损=\"%f\"",
            store->GetLoginName(), pRow->strPosId, TicketText(pRow->dir == 2 ? 23410 : 23413), pRow->volume,
            m_targetInfo.strDisplayName, pRow->openprice, pRow->takeprofit, pRow->stoploss);
        // Kept as the controller's last status here, while the pending order answer writes its
        // lines to the trade log directly.
        controller->m_strLastStatus = text;
    }
    // A market order leaves no pending order to change, so the reference to one is cleared.
    m_modOrder.id = 0;
    m_modOrder.pos = 0;
}

void CDlgOdd::OnPendingOrderAnswer(const ZEP4_DATA_ORDER* pOrder, int nResult, BOOL bModify) {
    if (m_nState == TICKET_STATE_INPUT)
        return;
    if (m_hWnd)
        KillTimer(TICKET_TIMER_TIMEOUT);
    m_bSendPending = FALSE;
    // Set from the kind of the answered request, because LeaveResultState later chooses its way by
    // this flag.
    m_bModify = bModify;
    m_nOrderType = 1;
    m_nResult = nResult;
    m_bSuccess = nResult == 0;
    CTradeData* store = CTradeData::GetInstance();
    if (m_bSuccess && pOrder) {
        // Must run before the log lines below, which take the product's display name from the
        // details filled here.
        m_targetInfo.FillFromOrder(*pOrder, CurrentProduct(), ProductNameLanguage());
        // The changed order keeps its placing time; the result tells when the change was made: the trade server's
        // time at its answer.
        if (bModify && GetServerTime() > 0)
            m_targetInfo.nTime = GetServerTime();
        CBullionTraderDlg* controller = Controller();
        if (controller && controller->IsTradeLogEnabled()) {
            const CString side = TicketText(pOrder->dir == 2 ? 23410 : 23413);
            CString text;
            text.Format(
                u"挂单成功,交易账号=\"%s\",订单号=\"%u\",方向=\"%s\",手数=\"%f\",产品=\"%s\",价格=\"%f\",止盈=\"%f\","
                u"止损=\"%f\"",
                store->GetLoginName(), pOrder->id, side, pOrder->volume, m_targetInfo.strDisplayName, pOrder->price,
                pOrder->takeprofit, pOrder->stoploss);
            controller->WriteTradeLogLine(text, true);
            // The pending row as the pane formats it, from the answered order itself.
            CString lots;
            lots.Format(u"%.2f", pOrder->volume);
            // Formatted with the ticket's digits, so this line shows the price as the list does,
            // while the line before it prints the raw number.
            const CString price = CBullionTradeWnd::FormatPrice(pOrder->price, m_nDigits);
            CString row;
            row.Format(u"仓位动态-挂单,交易账号=\"%s\",订单号=\"%u\",方向=\"%s\",手数=\"%s\",产品=\"%s\",价格=\"%s\","
                       u"类型=\"%s\",有效期=\"%s\"",
                       store->GetLoginName(), pOrder->id, side, lots, m_targetInfo.strDisplayName, price,
                       CString(pOrder->type == ORDER_TYPE_STOP ? u"停损" : u"限价"),
                       TicketText(pOrder->Type == 1 ? 62512 : 62515));
            controller->WriteTradeLogLine(row, true);
        }
    }
    RememberInputs();
    PlayTradeSound(u"pending_order.wav", 2);
    m_nState = TICKET_STATE_RESULT;
    m_bSubmitBusy = FALSE;
    if (m_hWnd) {
        UpdateSubmitImage();
        SetActionButtons();
        ShowControlsForState();
        Invalidate();
    }
}

// Handles an answer that carries only a result code. A refusal still goes through after an answer
// with a record; only a bare success is dropped then, as it would add nothing.
void CDlgOdd::OnHeldRequestAnswer(int nResult) {
    // A success without a record after the request's answer with a record changes nothing.
    if (nResult == 0 && m_bHeldAnswered)
        return;
    CTradeMessageCenter::GetInstance()->OnRequestFailed(nResult, HeldKind());
    if (HeldKind() == REQUEST_MARKET_ORDER)
        OnMarketOrderAnswer(nullptr, nResult);
    else if (HeldKind() == REQUEST_PENDING_ORDER || HeldKind() == REQUEST_ORDER_CHANGE)
        OnPendingOrderAnswer(nullptr, nResult, HeldKind() == REQUEST_ORDER_CHANGE);
}

void CDlgOdd::OnHeldOrderEvent(const ZEP4_DATA_ORDER& order) {
    // Remembered for every kind, so the ticket refers to the order as the server last reported it.
    m_modOrder = order;
    if (HeldKind() == REQUEST_PENDING_ORDER || HeldKind() == REQUEST_ORDER_CHANGE) {
        // Status 1 or 3 means that the order stands in the book. Any other status, 2 for example,
        // is shown as a failure with the result -1 and does not mark the request as answered.
        const bool bInBook = order.status == 1 || order.status == 3;
        m_bHeldAnswered = bInBook;
        OnPendingOrderAnswer(&order, bInBook ? 0 : -1, HeldKind() == REQUEST_ORDER_CHANGE);
    }
}

void CDlgOdd::OnHeldPositionEvent(const ZEP4_CHICANG_INDENT& row) {
    // A position row answers a market order only; for a held pending order or a change it is not
    // the answer and is ignored.
    if (HeldKind() != REQUEST_MARKET_ORDER)
        return;
    m_bHeldAnswered = true;
    OnMarketOrderAnswer(&row, 0);
}

void CDlgOdd::ReleaseHeldRequest() {
    // Clearing the sequence number alone lets go of the request; the other fields of the held
    // order stay until the next submit overwrites them.
    m_order.seq = 0;
    m_bHeldAnswered = false;
}

void CDlgOdd::LeaveResultState() {
    // Released first, so later events are no longer matched to the finished request while the
    // ticket is being set up again.
    ReleaseHeldRequest();
    if (m_bModify) {
        // A successful change shows the pending list and hides the ticket. A refused one keeps the
        // ticket open for another try, and after a time-out neither is done.
        if (m_bSuccess) {
            ShowPendingOrderList();
            if (m_hWnd)
                ShowWindow(SW_HIDE);
        } else if (m_nResult != TICKET_RESULT_TIMEOUT) {
            LayoutControls();
            FillLotPresets();
            ConfigureSlTpInputs();
        }
    } else if (m_bSuccess) {
        // The next order of the product starts with its stops off and unset (the lots and a typed pending price
        // stay): nothing of the last order's levels is armed for it unseen. The points mode stays, as a ticket
        // opened afresh takes it: a count typed as points never goes out as a price.
        ResetForProduct(m_strSymbol);
        // Has to follow the reset, which would otherwise undo it. The argument tells whether the
        // ticket is on a market order.
        ApplyRememberedPointsMode(m_nOrderType == 0);
        LayoutControls();
        FillLotPresets();
        ConfigureSlTpInputs();
    } else if (m_nResult == TICKET_RESULT_TIMEOUT) {
        // After a time-out it is not known whether the order was placed, so the lists are
        // requested again to show the true state, and the ticket is hidden.
        RequestAllTradeLists();
        if (m_hWnd)
            ShowWindow(SW_HIDE);
    } else {
        // After a refusal the inputs are not reset, so the user can correct the figure and submit
        // again.
        LayoutControls();
        FillLotPresets();
    }
    // From here the answer handlers turn answers away, so the state changes only after the
    // branches above have read the old result.
    m_nState = TICKET_STATE_INPUT;
    m_nResult = 0;
    UpdateSubmitImage();
    SetActionButtons();
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
    // The next order is typed at once: the keys go to its first input, not to the button just clicked.
    if (m_hWnd && IsWindowVisible())
        FocusFirstInput();
}

void CDlgOdd::RequestAllTradeLists() {
    if (CBullionTraderDlg* controller = Controller())
        controller->RequestAllOrders();
}

void CDlgOdd::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case TICKET_TIMER_SEND:
        OnSendTimer();
        return;
    case TICKET_TIMER_TIMEOUT:
        OnTimeout();
        return;
    case TICKET_TIMER_FOCUS:
        // Killed at once, so the focus is set a single time and later typing is not interrupted.
        KillTimer(TICKET_TIMER_FOCUS);
        FocusFirstInput(true);
        return;
    case TICKET_TIMER_REPEAT:
        // Codes 50 to 57 are four pairs of step buttons: price, lots, stop loss and take profit,
        // with the even code stepping up. Code 53 gives (53 - 50) / 2 = 1 and is odd, so it steps
        // the lots down.
        if (m_nPressedCode >= 50 && m_nPressedCode <= 57) {
            const BOOL bUp = (m_nPressedCode % 2) == 0;
            switch ((m_nPressedCode - 50) / 2) {
            case 0:
                StepPrice(bUp);
                break;
            case 1:
                StepLots(bUp);
                break;
            case 2:
                StepStopLoss(bUp);
                break;
            default:
                StepTakeProfit(bUp);
                break;
            }
        }
        return;
    case TICKET_TIMER_LOTS_HELD:
        // The timer lives only while code 52, the lots up button, is both pressed and under the
        // pointer; losing either one ends it.
        if (m_nPressedCode != 52 || m_nHotCode != 52)
            KillTimer(TICKET_TIMER_LOTS_HELD);
        return;
    default:
        IBaseSkinDialog::OnTimer(nIDEvent);
        return;
    }
}
