// The stop-loss/take-profit dialog: loading a position and showing it, the product values, switches and default
// levels, near bounds and allowed bands, estimated profits, steps, the submit and its answer, states, closing.

#include "trade/tickets/DlgSettingStopLoseWin.h"

#include <cmath>

#include "core/LogWriter.h"
#include "core/PriceMath.h"
#include "marketdata/MoneyConversion.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "session/QdConSession.h"
#include "trade/tickets/CurrentQuote.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/ServerRetText.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kCaption = 31018;
constexpr UINT kNothingToChange = 23735;
constexpr const char16_t* kLoadingText = u"产品数据装载中...";
constexpr std::uint8_t kPositionClosed = 2;
constexpr double kMaxLevel = 999999.9999;

// The animation step of the submitting caption, shared by every instance.
unsigned g_nSubmitStep = 0;

// Prices arrive as doubles, so a level counts as not set inside a tolerance instead of by
// comparison with 0: 0.0005 is none, while 0.001 itself already counts as a level. The submit uses
// the same limit through fabs.
bool IsNone(double v) {
    return v > -0.001 && v < 0.001;
}

} // namespace

CDlgSettingStopLoseWin::CDlgSettingStopLoseWin() : IBaseSkinDialog(IDD) {
    m_strNotSet = TicketText(43141);
}

CDlgSettingStopLoseWin::~CDlgSettingStopLoseWin() = default;

// The cast yields null when there is no controller or when it is of another class, so callers test
// the result before using it.
CBullionTraderDlg* CDlgSettingStopLoseWin::Controller() {
    return dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
}

// This code is the key for product lookups and for matching quotes. A symbol without a mapping
// keeps its own name, so the result is empty only if the position's symbol is.
std::string CDlgSettingStopLoseWin::TradeCode() const {
    const std::string mapped = CTradeData::GetInstance()->MapSymbolCode(m_position.symbol.Get());
    return mapped.empty() ? std::string(m_position.symbol.Get()) : mapped;
}

// The test looks at the text alone: "0" and the not-set caption mean no level, but malformed text
// such as "2700.5.5" still passes. Its form has to be judged by LevelRefusal before GetValue is
// relied on.
bool CDlgSettingStopLoseWin::HoldsPrice(const CTradeEdit2& edit) const {
    CString text;
    if (edit.m_hWnd)
        edit.GetWindowText(text);
    text.Trim();
    return text != u"0" && text != m_strNotSet;
}

// An empty result means that the text is accepted; otherwise it is the message to show. The
// callers ask only for a level that is switched on and passes HoldsPrice, since the not-set
// caption is no number either.
CString CDlgSettingStopLoseWin::LevelRefusal(BOOL bStopLoss) const {
    const CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    CString text;
    if (edit.m_hWnd)
        edit.GetWindowText(text);
    return TypedNumberRefusal(text, m_nDigits, bStopLoss ? TEXT_BOX_STOP_LOSS : TEXT_BOX_TAKE_PROFIT);
}

// ---- loading and showing ---------------------------------------------------------------------------------------

void CDlgSettingStopLoseWin::LoadPosition(const ZEP4_CHICANG_INDENT& position, int nKind) {
    // The product comes from the position itself when it carries one, else from a lookup by mapped
    // code. It is resolved on the argument, before any member changes, so a failure leaves the
    // dialog as it was.
    CTradeData* store = CTradeData::GetInstance();
    TradeProduct* product = position.pProduct;
    if (!product) {
        const std::string mapped = store->MapSymbolCode(position.symbol.Get());
        product = store->FindProductByName(mapped.empty() ? std::string(position.symbol.Get()) : mapped);
    }
    if (!product) {
        ShowMessageBox(kLoadingText, 0, CString());
        return;
    }
    // A request under way belongs to the position already loaded. Replacing m_position now would
    // make the answer appear against another position.
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    m_nKind = nKind;
    // Figures of the previous position are cleared first. The two point distances matter most:
    // ReloadProduct writes them only when the product has a symbol record, so without this reset
    // an older product's distances would stay in force.
    m_dStopLossProfit = m_dTakeProfitProfit = 0;
    m_strStopLossProfit = m_strTakeProfitProfit = u"---";
    m_dStopLossNear = m_dTakeProfitNear = 0;
    m_strStopLossRange.Empty();
    m_strTakeProfitRange.Empty();
    m_dStopLevelPoints = m_dMaxStopPoints = 0;
    m_strNotSet = TicketText(43141);
    // The input state must be set before SetLevel runs, because SetLevel enables a box only in
    // that state.
    SetState(TICKET_STATE_INPUT);
    m_position = position;
    m_position.pProduct = product;
    // These copies let ShowDialog put the original levels back when it is called with kind -1,
    // dropping figures typed in between.
    if (nKind == -1) {
        m_dSavedStopLoss = position.stoploss;
        m_dSavedTakeProfit = position.takeprofit;
    }
    // This needs m_position in place, since the code is derived from its symbol, and it must
    // precede SetInputLimits and SetLevel, which use the digits it loads.
    ReloadProduct();
    // ReloadProduct replaces the pointer with its own lookup, which can come back null. The
    // product resolved at the top is then kept.
    if (!m_position.pProduct)
        m_position.pProduct = product;
    SetInputLimits();
    SetLevel(TRUE, IsNone(position.stoploss) ? 0 : position.stoploss);
    SetLevel(FALSE, IsNone(position.takeprofit) ? 0 : position.takeprofit);
    // The product's own quote: a pushed snapshot, else its current quote; never another product's.
    GetProductCurrentQuote(TradeCode(), &m_quotes, m_quote);
    // The bounds were already worked out inside ReloadProduct, but before the quote was fetched,
    // so they are computed again here.
    RefreshRangeTexts();
    RefreshEstimatedProfit();
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
}

// A value that IsNone accepts unticks the switch, disables the box and shows the not-set caption.
// The tick is stored even when the edit has no window yet; the text is written only once it has
// one.
void CDlgSettingStopLoseWin::SetLevel(BOOL bStopLoss, double dValue) {
    CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
    CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    const bool bSet = !IsNone(dValue);
    box.m_bChecked = bSet ? TRUE : FALSE;
    if (!edit.m_hWnd)
        return;
    edit.EnableWindow(bSet && m_nState == TICKET_STATE_INPUT);
    edit.SetWindowTextW(bSet ? CBullionTradeWnd::FormatPrice(dValue, m_nDigits) : m_strNotSet);
    if (box.m_hWnd)
        box.Invalidate();
}

// Besides loading a position, this runs when the shown product is reported as updated. It
// refreshes product data and bounds but leaves the typed levels alone.
void CDlgSettingStopLoseWin::ReloadProduct() {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = TradeCode();
    m_strShowName = store->GetSymbolShowName(m_position.symbol.Get());
    TradeProduct* product = store->FindProductByName(code);
    m_position.pProduct = product;
    m_strCode = Utf8ToCString(m_position.symbol.Get());
    m_fCurPrdPriceByOnePoint = store->PipsToValue(code);
    m_dPointSize = store->GetPointSize(code);
    m_nDigits = store->GetSymbolDigits(code);
    // The symbol record takes precedence over the digits the store gave above. Without a record,
    // the contract size, symbol id and stop distances keep the values they had.
    if (product && product->pSymbol) {
        const ZEP4_DATA_SYMBOL& s = *product->pSymbol;
        // StopLevel and MaxStopL are divided by the ratio to get points: a StopLevel of 50 with
        // ratio 10 gives 5 points. A ratio of 0 is taken as 1, which avoids dividing by zero and
        // leaves 50.
        const std::uint32_t ratio = s.GetPipsRatio() ? s.GetPipsRatio() : 1;
        m_nSymbolId = s.id;
        m_nDigits = s.Digits;
        m_nContract = s.Contract;
        m_dStopLevelPoints = static_cast<double>(s.StopLevel) / ratio;
        m_dMaxStopPoints = static_cast<double>(s.MaxStopL) / ratio;
    }
    RefreshRangeTexts();
    if (m_hWnd)
        Invalidate();
}

// The decimals come from m_nDigits, so this has to follow ReloadProduct whenever the product
// changes.
void CDlgSettingStopLoseWin::SetInputLimits() {
    for (CTradeEdit2* edit : {&m_editStopLoss, &m_editTakeProfit}) {
        edit->m_dMin = 0;
        edit->m_dMax = kMaxLevel;
        edit->m_nDecimals = m_nDigits;
        edit->m_bInteger = FALSE;
    }
}

// The position must have been loaded before, as the title, levels and bounds come from it. Kind -1
// restores the saved levels; other kinds show the boxes as they stand.
void CDlgSettingStopLoseWin::ShowDialog(int nKind, int nEntry) {
    m_nKind = nKind;
    if (m_hWnd)
        PostMessage(WM_SIZE, SIZE_RESTORED, 0);
    SetState(TICKET_STATE_INPUT);
    CString title;
    title.Format(u"%s #%s", TicketText(62006), m_position.strPosId);
    if (m_hWnd)
        SetWindowText(title);
    SetInputLimits();
    if (nKind == -1) {
        const bool bLoss = !IsNone(m_dSavedStopLoss), bProfit = !IsNone(m_dSavedTakeProfit);
        SetLevel(TRUE, bLoss ? m_dSavedStopLoss : 0);
        SetLevel(FALSE, bProfit ? m_dSavedTakeProfit : 0);
    }
    ShowControlsForState();
    RefreshEstimatedProfit();
    if (!m_hWnd)
        return;
    // The focus is given before the window shows: a window shown holding it keeps it, whichever box had it last.
    FocusEntry(nKind == 1 || nKind == 2 ? nKind : nEntry);
    // Centring is limited to a hidden dialog, so one already on screen stays where the user moved
    // it.
    if (!IsWindowVisible())
        CenterWindow();
    ShowWindow(SW_SHOW);
    BringWindowToTop();
}

void CDlgSettingStopLoseWin::FocusEntry(int nEntry) {
    const bool bNamed = nEntry == SLTP_ENTRY_STOPLOSS || nEntry == SLTP_ENTRY_TAKEPROFIT;
    if (bNamed) {
        // The cell clicked names the level to set: an unset one is switched on with its default, as its switch does.
        const BOOL bStopLoss = nEntry == SLTP_ENTRY_STOPLOSS;
        CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
        if (!box.m_bChecked) {
            // The tick is written before the call because OnLevelSwitch does not toggle anything:
            // it reads the tick and fills or clears the box accordingly.
            box.m_bChecked = TRUE;
            if (box.m_hWnd)
                box.Invalidate();
            OnLevelSwitch(bStopLoss);
        }
    }
    CTradeEdit2* edit = nullptr;
    if (bNamed)
        edit = nEntry == SLTP_ENTRY_STOPLOSS ? &m_editStopLoss : &m_editTakeProfit;
    else if (m_editStopLoss.m_hWnd && m_editStopLoss.IsWindowEnabled())
        edit = &m_editStopLoss;
    else
        edit = &m_editTakeProfit;
    // A disabled window cannot take the focus. When neither level is set both boxes are disabled,
    // and control falls through to the switches below.
    if (edit->m_hWnd && edit->IsWindowEnabled()) {
        GotoDlgCtrl(edit);
        return;
    }
    // No level is set (the positions menu names none): the keys go to the first switch, where Space ticks it and Tab
    // moves on; a level the trader did not ask for is never switched on by the opening. A switch ticked gives the keys
    // to its box (OnLevelSwitch).
    CMySkinCheckBox& first = m_chkStopLoss.m_hWnd && m_chkStopLoss.IsWindowEnabled() ? m_chkStopLoss : m_chkTakeProfit;
    if (first.m_hWnd && first.IsWindowEnabled())
        GotoDlgCtrl(&first);
}

// ---- levels, bands and profits ---------------------------------------------------------------------------------

void CDlgSettingStopLoseWin::RefreshQuote(const TicketQuote& quote) {
    // An unusable quote is dropped before it reaches the cache, so the last good price of that
    // product stays in use.
    if (!IsUsableQuote(quote)) {
        WriteLog(2, u"stop-level dialog: quote of %s with a bad price dropped", Utf8ToCString(quote.strCode));
        return;
    }
    // Quotes of other products are kept as well: LoadPosition offers this cache when it looks for
    // the quote of the next position.
    m_quotes[quote.strCode] = quote;
    if (quote.strCode == TradeCode()) {
        m_quote = quote;
        RefreshRangeTexts();
        if (m_hWnd)
            Invalidate();
    }
    if (!m_hWnd || !IsWindowVisible() || !m_position.pProduct || !m_position.pProduct->pSymbol)
        return;
    const ZEP4_DATA_SYMBOL* symbol = m_position.pProduct->pSymbol;
    if (ClassifyUsdPair(symbol) != 3)
        return;
    // A cross pair: its profit converts through the base currency's dollar pair.
    const std::string base = CStringToUtf8(CString(symbol->strBaseCurrency_));
    CTradeData* store = CTradeData::GetInstance();
    // The conversion pair is looked up in either direction: for base EUR it is EURUSD if the store
    // has that product, otherwise USDEUR. Quotes of other pairs leave the profits untouched.
    std::string pair = base + "USD";
    if (!store->FindProductByName(pair))
        pair = "USD" + base;
    if (store->FindProductByName(pair) && quote.strCode == pair) {
        RefreshEstimatedProfit();
        Invalidate();
    }
}

// With a buy at a closing price of 2700, 5 points and 0.1 per point, d is 0.5: the stop-loss may
// be at most 2699.5 and the take-profit at least 2700.5. A sell swaps the two sides. The texts
// show the near bound alone; the maximum distance is judged in CheckLevelRange.
void CDlgSettingStopLoseWin::RefreshRangeTexts() {
    const double price = ClosingPrice();
    const double d = m_dStopLevelPoints * m_fCurPrdPriceByOnePoint;
    const bool bBuy = m_position.dir == 1;
    m_dStopLossNear = bBuy ? price - d : price + d;
    m_dTakeProfitNear = bBuy ? price + d : price - d;
    // Written as a negated comparison so that a NaN price is caught too. The near values above
    // have been assigned by then, which is why FillDefaultLevel tests the price itself before
    // using them.
    if (!(price > 0)) {
        // No price of the product: no bound is known.
        m_strStopLossRange = m_strTakeProfitRange = u"---";
        return;
    }
    m_strStopLossRange = (bBuy ? u"≤" : u"≥") + CBullionTradeWnd::FormatPrice(m_dStopLossNear, m_nDigits);
    m_strTakeProfitRange = (bBuy ? u"≥" : u"≤") + CBullionTradeWnd::FormatPrice(m_dTakeProfitNear, m_nDigits);
}

// True means the level lies outside its band. When the product or its symbol record cannot be
// found nothing is judged: the result is false and the message is left untouched.
bool CDlgSettingStopLoseWin::CheckLevelRange(CString* pMessage, BOOL bStopLoss, double dValue) const {
    const TradeProduct* product = CTradeData::GetInstance()->FindProductByName(TradeCode());
    if (!product || !product->pSymbol)
        return false;
    const PriceBand band =
        AllowedBand(LevelKind(bStopLoss) == kAbove ? BAND_ABOVE : BAND_BELOW, ClosingPrice(),
                    m_dStopLevelPoints * m_fCurPrdPriceByOnePoint, m_dMaxStopPoints * m_fCurPrdPriceByOnePoint);
    // The message is filled whether or not the value is outside, so it has meaning to the caller
    // only when the result is true.
    if (pMessage)
        *pMessage = TicketText(bStopLoss ? 63441 : 63447) + u"\r\n" + FormatBandText(m_nDigits, band);
    return IsOutsideBand(m_nDigits, dValue, band);
}

void CDlgSettingStopLoseWin::RefreshEstimatedProfit() {
    const bool bBuy = m_position.dir == 1;
    auto estimate = [&](const CMySkinCheckBox& box, const CTradeEdit2& edit, double& value, CString& text) {
        // The blank result is stored first, so each early return below leaves "---" and 0 in place
        // of the previous figure.
        value = 0;
        text = u"---";
        const BOOL bStopLoss = &box == &m_chkStopLoss;
        // Only a figure the submit would take shows what the position makes there: one that is no number of the
        // box's form ("-0.1", "0.50.01") or lies outside its band (on the wrong side of the price, where a stop-loss
        // would read as a gain, or a figure typed after another) shows no figure, and the submit refuses it.
        if (!box.m_bChecked || !edit.m_hWnd || !HoldsPrice(edit) || !LevelRefusal(bStopLoss).IsEmpty())
            return;
        const double x = edit.GetValue();
        if (IsNone(x) || !(ClosingPrice() > 0) || CheckLevelRange(nullptr, bStopLoss, x))
            return;
        // The level and the opening price change places for a sell, so that a gain has the same
        // sign in both directions.
        const int points = bBuy ? PriceDiffInPoints(m_nDigits, x, m_position.openprice)
                                : PriceDiffInPoints(m_nDigits, m_position.openprice, x);
        // Points are turned back into a price difference and multiplied by the size held: -1000
        // points at 2 digits is -10.00, and with volume 0.5 and a contract of 100 the amount is
        // -500 before EstimateProfit receives it.
        double amount = points * std::pow(10.0, -m_nDigits) * m_position.volume * static_cast<double>(m_nContract);
        CTradeData::GetInstance()->EstimateProfit(amount, bBuy, x, x, TradeCode());
        value = amount;
        text.Format(u"%.2f", amount);
    };
    estimate(m_chkStopLoss, m_editStopLoss, m_dStopLossProfit, m_strStopLossProfit);
    estimate(m_chkTakeProfit, m_editTakeProfit, m_dTakeProfitProfit, m_strTakeProfitProfit);
}

// The switch must already carry its new tick when this is called; the mouse, the arrows,
// FocusEntry and a typed digit share this path.
void CDlgSettingStopLoseWin::OnLevelSwitch(BOOL bStopLoss) {
    CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
    CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    if (box.m_bChecked) {
        // Enabling comes first, since the focus given below cannot go to a disabled box.
        edit.EnableWindow(TRUE);
        // The box switched on takes the keys, and its default level shows wholly selected there: the figure typed next
        // replaces it.
        if (edit.m_hWnd && IsWindowVisible() && ::GetFocus() != edit.m_hWnd)
            GotoDlgCtrl(&edit);
        FillDefaultLevel(bStopLoss);
    } else {
        edit.EnableWindow(FALSE);
        edit.SetWindowTextW(m_strNotSet);
    }
    RefreshEstimatedProfit();
    Invalidate();
}

void CDlgSettingStopLoseWin::FillDefaultLevel(BOOL bStopLoss) {
    CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    if (!(ClosingPrice() > 0)) {
        // Nothing to propose without a price of the product.
        edit.SetWindowTextW(u"");
        return;
    }
    // The near bounds are brought up to the current price just before one of them becomes the
    // default.
    RefreshRangeTexts();
    const bool bBuy = m_position.dir == 1;
    // The nearest allowed price, moved away from the market to a multiple of ten price steps.
    const bool bRoundUp = bStopLoss ? !bBuy : bBuy;
    // Rounding goes away from the price so that the result stays inside the bound. With 2 digits
    // ten steps are 0.10: for a buy, a stop-loss bound of 2699.53 becomes 2699.50 and a
    // take-profit bound of 2700.57 becomes 2700.60. A sell rounds the opposite way.
    edit.SetWindowTextW(FormatPriceRoundedToTen(bStopLoss ? m_dStopLossNear : m_dTakeProfitNear, m_nDigits, bRoundUp));
}

// Arrow keys and the repeat timer both step through here, one point size at a time. The band is
// not checked on a step; a level outside it turns red in OnCtlColor and is refused at the submit.
void CDlgSettingStopLoseWin::StepLevel(BOOL bStopLoss, BOOL bUp) {
    CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
    CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    if (!edit.m_hWnd)
        return;
    if (!box.m_bChecked || !HoldsPrice(edit) || IsNone(edit.GetValue())) {
        // An unset level has nothing to step: the arrow starts it at its default, as its switch does.
        box.m_bChecked = TRUE;
        if (box.m_hWnd)
            box.Invalidate();
        OnLevelSwitch(bStopLoss);
        return;
    }
    if (bStopLoss)
        WriteLog(1, u"bCheckPips=%d, m_fCurPrdPriceByOnePoint=%f", 0, m_fCurPrdPriceByOnePoint);
    if (bUp)
        edit.AddValue(m_dPointSize);
    else
        edit.MinusValue(m_dPointSize);
}

// ---- submit and answer -----------------------------------------------------------------------------------------

void CDlgSettingStopLoseWin::OnSubmitChange() {
    // One button and the Enter key serve several states, so the state is sorted out first: a
    // request under way ignores the press, and a result page is left or taken back to input before
    // anything is sent.
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    CBullionTraderDlg* controller = Controller();
    if (m_nState == TICKET_STATE_RESULT) {
        if (m_nResult == 0) {
            ShowWindow(SW_HIDE);
            return;
        }
        // After a refusal the controller's trade dialog is tried first. If it does not come up,
        // this dialog returns to input with the typed levels intact and the keys in the box that
        // had them at the submit.
        if (m_nResult != TICKET_RESULT_TIMEOUT) {
            if (controller && controller->ActivateOpenTradeDialog())
                return;
            SetState(TICKET_STATE_INPUT);
            ShowControlsForState();
            FocusEntry(m_nSubmitEntry);
            Invalidate();
            return;
        }
    }
    if (CState::GetInstance()->m_bVisitorLogin) {
        ShowMessageBoxEx(TicketText(26186), TicketText(kCaption), 0);
        return;
    }
    CTradeData* store = CTradeData::GetInstance();
    // The request starts from the store's present record, not from the copy taken at loading, so
    // the comparison below is with the current levels. A position no longer in the store ends the
    // submit here.
    _st_Data2_Pos copy;
    if (!store->FindPositionByIdText(m_position.strPosId, copy))
        return;
    const bool bLossOn = m_chkStopLoss.m_bChecked && HoldsPrice(m_editStopLoss);
    const bool bProfitOn = m_chkTakeProfit.m_bChecked && HoldsPrice(m_editTakeProfit);
    // A ticked level is read whole before its band is judged: "2700.5.5" is refused by name, never set as 2700.50,
    // and a ticked box left empty holds no number either. A zero stays a level not set.
    for (CTradeEdit2* edit : {&m_editStopLoss, &m_editTakeProfit}) {
        const bool bLoss = edit == &m_editStopLoss;
        const CString refusal = (bLoss ? bLossOn : bProfitOn) ? LevelRefusal(bLoss) : CString();
        if (refusal.IsEmpty())
            continue;
        CString text;
        edit->GetWindowText(text);
        WriteLog(2, u"stop-level dialog: %s is not a number of %d decimals: \"%s\"",
                 TicketText(bLoss ? TEXT_BOX_STOP_LOSS : TEXT_BOX_TAKE_PROFIT), m_nDigits, text);
        RefuseBoxFigure(*this, *edit, refusal);
        return;
    }
    // A level that is switched off becomes 0, the value that also stands for no level in the
    // request.
    const double loss = bLossOn ? m_editStopLoss.GetValue() : 0;
    const double profit = bProfitOn ? m_editTakeProfit.GetValue() : 0;
    const bool bAnyLevel = (bLossOn && std::fabs(loss) >= 0.001) || (bProfitOn && std::fabs(profit) >= 0.001);
    CString message;
    if (bLossOn || bProfitOn) {
        if (!(ClosingPrice() > 0)) {
            // Without a price the band would be judged around 0.
            ShowMessageBoxEx(kLoadingText, TicketText(kCaption), 0);
            return;
        }
    }
    if (bAnyLevel) {
        if (bLossOn && CheckLevelRange(&message, TRUE, loss)) {
            RefuseBoxFigure(*this, m_editStopLoss, message);
            return;
        }
        if (bProfitOn && CheckLevelRange(&message, FALSE, profit)) {
            RefuseBoxFigure(*this, m_editTakeProfit, message);
            return;
        }
        // The comparison is made at the product's digits, so a difference too small to be shown
        // does not count as a change.
        if (PriceEquals(m_nDigits, copy.stoploss, loss) && PriceEquals(m_nDigits, copy.takeprofit, profit)) {
            ShowMessageBoxEx(TicketText(kNothingToChange), TicketText(kCaption), 0);
            return;
        }
        // Both levels travel in one request. With only the take-profit switched on, the stop-loss
        // goes out as 0 and an existing one is removed.
        copy.stoploss = loss;
        copy.takeprofit = profit;
    } else {
        // With no level wanted, there is something to send only if the position still has one;
        // both are then cleared.
        if (IsNone(copy.stoploss) && IsNone(copy.takeprofit)) {
            ShowMessageBoxEx(TicketText(kNothingToChange), TicketText(kCaption), 0);
            return;
        }
        copy.stoploss = 0;
        copy.takeprofit = 0;
    }
    copy.accountid = store->GetTradeAccountID();
    // The focus has to be read now: ShowControlsForState below moves the keys away and disables
    // the boxes. The entry is remembered for the way back from a refused change.
    const HWND focus = ::GetFocus();
    m_nSubmitEntry = focus == m_editStopLoss.m_hWnd     ? SLTP_ENTRY_STOPLOSS
                     : focus == m_editTakeProfit.m_hWnd ? SLTP_ENTRY_TAKEPROFIT
                                                        : SLTP_ENTRY_FIRST;
    // The sequence number ties the answer to this request, and the request is entered as pending
    // before it is sent, so an answer cannot come ahead of its entry.
    m_nRequestSeq = CTradeData::NextClientSequence();
    store->AddPendingRequest(PendingRequest{m_nRequestSeq, REQUEST_STOP_CHANGE});
    m_request = copy;
    if (CQdConSession* session = controller ? controller->GetSession() : nullptr)
        session->UpdatePosition(copy, m_nRequestSeq);
    else
        WriteLog(1, u"stop-level dialog: no session to send request %u", m_nRequestSeq);
    SetState(TICKET_STATE_SUBMITTING);
    ShowControlsForState();
    // An answer has 60 seconds; the caption moves every 300 ms meanwhile. Closing is blocked while
    // submitting, so this limit is what ends the wait when no answer comes.
    SetTimer(SLTP_TIMER_TIMEOUT, 60000);
    SetTimer(SLTP_TIMER_ANIMATION, 300);
    Invalidate();
}

// Both a real answer and the timeout arrive here; the timeout passes a null position, which leaves
// m_pos unchanged. The animation timer is not stopped here but ends itself at its next tick, on
// seeing the result state.
void CDlgSettingStopLoseWin::OnSetAnswer(const _st_Data2_Pos* pPosition, int nResult) {
    if (nResult != TICKET_RESULT_TIMEOUT && m_hWnd)
        KillTimer(SLTP_TIMER_TIMEOUT);
    if (pPosition)
        m_pos = *pPosition;
    // The result must be stored before ShowControlsForState, which chooses the buttons and
    // captions by it.
    m_nResult = nResult;
    SetState(TICKET_STATE_RESULT);
    PlayTradeSound(u"pl_set.wav", 3);
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
}

void CDlgSettingStopLoseWin::OnPositionUpdate(const _st_Data2_Pos& position) {
    CString id;
    id.Format(u"%d", static_cast<int>(position.posid));
    // The ids are compared as decimal text because the loaded position keeps its id as a string.
    // Updates that do not close this position are ignored.
    if (position.Status == kPositionClosed && id == m_position.strPosId && m_hWnd)
        ShowWindow(SW_HIDE);
}

// ---- states and closing ----------------------------------------------------------------------------------------

void CDlgSettingStopLoseWin::SetState(int nState) {
    m_nState = nState;
}

void CDlgSettingStopLoseWin::ShowControlsForState() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    auto show = [](CWnd& wnd, bool bShow) { wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE); };
    const bool bInput = m_nState == TICKET_STATE_INPUT;
    // The keys are moved to the window before any control is disabled or hidden; otherwise they
    // could be left with a control that no longer accepts them.
    if (!bInput)
        KeepKeysInWindow(*this);
    const bool bResult = m_nState == TICKET_STATE_RESULT;
    const bool bTimeout = bResult && m_nResult == TICKET_RESULT_TIMEOUT;
    // The switches and boxes stay visible but disabled while submitting, and disappear only on the
    // result page.
    for (CWnd* wnd : std::initializer_list<CWnd*>{&m_chkStopLoss, &m_chkTakeProfit, &m_editStopLoss, &m_editTakeProfit})
        show(*wnd, !bResult);
    m_chkStopLoss.EnableWindow(bInput);
    m_chkTakeProfit.EnableWindow(bInput);
    m_editStopLoss.EnableWindow(bInput && m_chkStopLoss.m_bChecked);
    m_editTakeProfit.EnableWindow(bInput && m_chkTakeProfit.m_bChecked);
    // Input and an answered result use the two buttons; submitting and a timeout use the single
    // status button. The two sets are never shown together.
    show(m_buttonSubmit, bInput || (bResult && !bTimeout));
    show(m_buttonCancel, bInput || (bResult && !bTimeout));
    show(m_buttonStatus, m_nState == TICKET_STATE_SUBMITTING || bTimeout);
    // The status button merely displays the moving caption while submitting and can be pressed
    // only after a timeout.
    m_buttonStatus.EnableButton(bTimeout);
    if (bInput) {
        m_buttonSubmit.SetWindowText(TicketText(23711));
        m_buttonCancel.SetWindowText(TicketText(23714));
    } else if (bTimeout) {
        m_buttonStatus.SetWindowText(TicketText(23711));
    } else if (bResult) {
        m_buttonSubmit.SetWindowText(m_nResult == 0 ? TicketText(61533).Left(2) : TicketText(TEXT_BACK_BUTTON));
        m_buttonCancel.SetWindowText(TicketText(61539));
    }
    // A caption set on a button is drawn only at its next paint.
    for (CPngButtonEx* button : {&m_buttonSubmit, &m_buttonCancel, &m_buttonStatus})
        button->Invalidate();
    Invalidate();
}

// Unlike OnCancel, this puts the dialog back into the input state before hiding it and asks for no
// orders.
void CDlgSettingStopLoseWin::OnCancelButton() {
    SetState(TICKET_STATE_INPUT);
    ShowControlsForState();
    ShowWindow(SW_HIDE);
}

void CDlgSettingStopLoseWin::RequestAllOrders() {
    if (CBullionTraderDlg* controller = Controller())
        controller->RequestAllOrders();
}

// The base handler is not called, since it would end the dialog; what Enter does depends on the
// state.
void CDlgSettingStopLoseWin::OnOK() {
    OnEnterKey();
}

void CDlgSettingStopLoseWin::OnEnterKey() {
    // A timeout has to be diverted here: OnSubmitChange does not return for that result and would
    // go on to send the change again.
    if (m_nState == TICKET_STATE_RESULT && m_nResult == TICKET_RESULT_TIMEOUT)
        OnCancel();
    else
        OnSubmitChange();
}

void CDlgSettingStopLoseWin::OnCancel() {
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    // After a timeout it is unknown whether the change took effect, so the orders are requested
    // afresh. The state is tested too because m_nResult keeps its last value: an old timeout must
    // not cause a request when the dialog is closed from input.
    if (m_nState != TICKET_STATE_INPUT && m_nResult == TICKET_RESULT_TIMEOUT)
        RequestAllOrders();
    ShowWindow(SW_HIDE);
}

// ---- messages --------------------------------------------------------------------------------------------------

LRESULT CDlgSettingStopLoseWin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SLTP_SUBMIT:
        OnSubmitChange();
        return 0;
    case WM_SLTP_CANCEL:
        OnCancelButton();
        return 0;
    case WM_SLTP_STOPLOSS:
    case WM_SLTP_TAKEPROFIT:
        OnLevelSwitch(message == WM_SLTP_STOPLOSS);
        return 0;
    case WM_SLTP_STATUS:
        if (m_nState == TICKET_STATE_RESULT)
            OnCancel();
        return 0;
    case WM_USER + 1:
        // The message names a product by id in lParam, and only the one shown matters. A hidden
        // dialog skips it and picks up the product's data at the next LoadPosition.
        if (IsWindowVisible() && lParam != 0 && static_cast<std::uint32_t>(lParam) == m_nSymbolId) {
            if (wParam == TRADE_CODE_SYMBOL_UPDATED)
                ReloadProduct();
            else if (wParam == 181)
                Invalidate();
        }
        return 0;
    case WM_COMMAND: {
        // 4050 is the stop-loss box and 4051 the take-profit box; commands of other controls go on
        // to the base class.
        const UINT id = LOWORD(wParam);
        if (id != 4050 && id != 4051)
            break;
        CTradeEdit2& edit = id == 4050 ? m_editStopLoss : m_editTakeProfit;
        CString text;
        edit.GetWindowText(text);
        switch (HIWORD(wParam)) {
        case EN_SETFOCUS:
            // The not-set text makes room for the level typed. A figure the trader typed stays whatever it reads
            // (a "0.0" half typed when the window is left and made active again, a refused figure to be typed over).
            if (text.Trim() == m_strNotSet)
                edit.SetWindowTextW(u"");
            return 0;
        case EN_KILLFOCUS:
            // A box left empty gets the not-set caption back, so that HoldsPrice reads it as no
            // level. The tick is not changed by this.
            text.Trim();
            if (text.IsEmpty())
                edit.SetWindowTextW(m_strNotSet);
            return 0;
        case EN_CHANGE:
            RefreshRangeTexts();
            RefreshEstimatedProfit();
            Invalidate();
            return 0;
        default:
            return 0;
        }
    }
    default:
        break;
    }
    return IBaseSkinDialog::WindowProc(message, wParam, lParam);
}

HBRUSH CDlgSettingStopLoseWin::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The base class runs first, so the text colour chosen below is the one that remains.
    const HBRUSH brush = IBaseSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    const bool bLoss = pWnd == &m_editStopLoss;
    if (pDC && (bLoss || pWnd == &m_editTakeProfit)) {
        // A price outside its band is typed in red; nothing is blocked here.
        const CTradeEdit2& input = bLoss ? m_editStopLoss : m_editTakeProfit;
        const bool bOut = HoldsPrice(input) && ClosingPrice() > 0 && CheckLevelRange(nullptr, bLoss, input.GetValue());
        pDC->SetTextColor(bOut ? RGB(255, 0, 0) : RGB(0, 0, 0));
    }
    return brush;
}

BOOL CDlgSettingStopLoseWin::PreTranslateMessage(MSG* pMsg) {
    constexpr UINT kHotKeyMessage = 0x0312;
    // 0x0312 is WM_HOTKEY; it is swallowed here and goes no further.
    if (pMsg->message == kHotKeyMessage)
        return TRUE;
    // Space on a result page acts as its Enter: no control of the page takes the keys.
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || (pMsg->wParam == VK_SPACE && m_nState == TICKET_STATE_RESULT))) {
        // Enter is taken before the base class sees it, as standard dialog handling would
        // otherwise press the default or focused button.
        OnEnterKey();
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) &&
        m_nState == TICKET_STATE_INPUT) {
        // The arrows act only while one of the boxes has the keys. The message is not consumed and
        // still reaches the base class below.
        const HWND focus = ::GetFocus();
        if (focus == m_editStopLoss.m_hWnd || focus == m_editTakeProfit.m_hWnd)
            StepLevel(focus == m_editStopLoss.m_hWnd, pMsg->wParam == VK_UP);
    }
    // A figure typed on a switch (the keys rest there when no level is set) is a level asked for: the switch ticks,
    // its box takes the keys with the default selected, and the key typed replaces the default there.
    if (pMsg->message == WM_CHAR && m_nState == TICKET_STATE_INPUT &&
        (pMsg->hwnd == m_chkStopLoss.m_hWnd || pMsg->hwnd == m_chkTakeProfit.m_hWnd) &&
        ((pMsg->wParam >= u'0' && pMsg->wParam <= u'9') || pMsg->wParam == u'.')) {
        const BOOL bStopLoss = pMsg->hwnd == m_chkStopLoss.m_hWnd;
        CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
        CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
        if (!box.m_bChecked) {
            box.m_bChecked = TRUE;
            box.Invalidate();
            OnLevelSwitch(bStopLoss);
        } else if (edit.m_hWnd && edit.IsWindowEnabled()) {
            // A level that is already on keeps its figure and only receives the keys; filling in
            // the default again would discard what the trader had set.
            GotoDlgCtrl(&edit);
        }
        // The character is passed on only once the box really has the focus. Otherwise it is
        // dropped, as the message counts as handled either way.
        if (edit.m_hWnd && ::GetFocus() == edit.m_hWnd)
            edit.SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    return IBaseSkinDialog::PreTranslateMessage(pMsg);
}

void CDlgSettingStopLoseWin::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case SLTP_TIMER_REPEAT:
        // The comparisons rely on the order of the hit codes: both stop-loss arrows come before
        // both take-profit arrows, with up ahead of down in the stop-loss pair. Codes outside that
        // range do not step.
        if (m_nState == TICKET_STATE_INPUT && m_nPressedCode >= SLTP_HIT_STOPLOSS_UP &&
            m_nPressedCode <= SLTP_HIT_TAKEPROFIT_DOWN)
            StepLevel(m_nPressedCode <= SLTP_HIT_STOPLOSS_DOWN,
                      m_nPressedCode == SLTP_HIT_STOPLOSS_UP || m_nPressedCode == SLTP_HIT_TAKEPROFIT_UP);
        return;
    case SLTP_TIMER_TIMEOUT:
        // A window timer repeats until it is killed, so both are stopped here. The state test then
        // guards against a tick that was already queued when the answer came.
        KillTimer(SLTP_TIMER_TIMEOUT);
        KillTimer(SLTP_TIMER_ANIMATION);
        if (m_nState == TICKET_STATE_SUBMITTING)
            OnSetAnswer(nullptr, TICKET_RESULT_TIMEOUT);
        return;
    case SLTP_TIMER_ANIMATION: {
        if (m_nState == TICKET_STATE_RESULT) {
            KillTimer(SLTP_TIMER_ANIMATION);
            // The step is reset so that the next submit starts its caption from the beginning.
            g_nSubmitStep = 0;
            return;
        }
        AdvanceSubmitCaption(m_buttonStatus, g_nSubmitStep);
        return;
    }
    default:
        IBaseSkinDialog::OnTimer(nIDEvent);
        return;
    }
}
