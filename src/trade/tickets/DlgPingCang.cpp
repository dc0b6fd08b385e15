// The close-position dialog: loading a position, the remembered range, quotes and profit, the lot steps, the
// checks, the close order and its sending, the answer, the states and the closing actions, and the message map.

#include "trade/tickets/DlgPingCang.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/LogWriter.h"
#include "core/PriceMath.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MoneyConversion.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "session/QdConSession.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/CurrentQuote.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeListPlacement.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kCaption = 31018;
constexpr UINT kTextNoPositionChosen = 65101;
constexpr UINT kTextBatchInFlight = 63670; // every chosen row's close was sent and waits for its answer
constexpr UINT kTextLoading = 65104;       // "产品数据装载中..."
// The range an order carries when the product or its symbol data is not known, see AccountRange.
constexpr unsigned kOtherAccountRange = 1000;
// The upper bound of the range input when no symbol data is there to ask for the account's range.
constexpr unsigned kNoSymbolRangeMaximum = 500;
constexpr unsigned kNoSymbolCheckMaximum = 100;
constexpr std::uint8_t kCloseOrderType = 8;

// The animation step of the submitting caption, shared by every close dialog.
unsigned g_nSubmitStep = 0;

// A control whose window does not exist yet reads as empty text, so the callers need no window
// check of their own; Validate then treats the box as left blank.
CString EditText(const CWnd& edit) {
    CString text;
    if (edit.m_hWnd)
        edit.GetWindowText(text);
    return text;
}

} // namespace

CDlgPingCang::CDlgPingCang() : IBaseSkinDialog(IDD) {
    CCommTools::ZeroStruct(&m_order);
    CCommTools::ZeroStruct(&m_targetOrder);
}

CDlgPingCang::~CDlgPingCang() = default;

// Null when there is no controller or it is of another class, so the callers here test the result
// before using it.
CBullionTraderDlg* CDlgPingCang::Controller() {
    return dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
}

// Without a controller the option counts as on, which keeps AccountRange from forcing the range to
// 0.
bool CDlgPingCang::CloseOptionOn() {
    CBullionTraderDlg* controller = Controller();
    return !controller || controller->m_bCloseOption != 0;
}

// The one key under which this dialog looks up its product, its quotes and its remembered range.
// In a batch it is the chosen product's code; otherwise it is the row's symbol after mapping, or
// the raw symbol when the store has no mapping. It depends on m_bBatch and m_row, so both must be
// set before anything that calls it.
std::string CDlgPingCang::TradeCode() const {
    if (m_bBatch)
        return m_strBatchCode;
    const std::string symbol = CTradeData::GetInstance()->MapSymbolCode(m_row.symbol.Get());
    return symbol.empty() ? std::string(m_row.symbol.Get()) : symbol;
}

// Looked up anew on each call instead of being kept, so a product table that changed in between is
// followed. Null when the store has no product under the code.
const TradeProduct* CDlgPingCang::Product() const {
    CTradeData* store = CTradeData::GetInstance();
    return store->FindProductByName(TradeCode());
}

// The range that goes out with the order. Without symbol data it is 1000, with it the account's
// own range; a non-zero CloseMode with the option off overrides both with 0.
unsigned CDlgPingCang::AccountRange() const {
    const TradeProduct* product = Product();
    unsigned range = kOtherAccountRange;
    if (product && product->pSymbol)
        range = SlippageRangeForAccount(*product->pSymbol, CTradeData::GetInstance()->GetAccount().Status);
    if (CTradeData::GetInstance()->m_settings.CloseMode != 0 && !CloseOptionOn())
        range = 0;
    return range;
}

// The bound for the range input, as against AccountRange, which is what gets sent. An account
// range of 0 becomes 1 here, so the input still has an interval, 0 to 1, and the bound is never 0.
unsigned CDlgPingCang::RangeMaximum() const {
    const TradeProduct* product = Product();
    if (!product || !product->pSymbol)
        return kNoSymbolRangeMaximum;
    const unsigned range = SlippageRangeForAccount(*product->pSymbol, CTradeData::GetInstance()->GetAccount().Status);
    return range == 0 ? 1 : range;
}

// ---- loading ---------------------------------------------------------------------------------------------------

void CDlgPingCang::FillPositions(const ZEP4_CHICANG_INDENT& row, int, int bNoAutoSubmit, double dPrice) {
    m_nSymbolId = 0;
    // While a close waits for its answer the dialog keeps the position it was sent for; loading
    // another row now would put a different position under that answer.
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    CTradeData* store = CTradeData::GetInstance();
    const std::string symbol = store->MapSymbolCode(row.symbol.Get());
    const std::string code = symbol.empty() ? std::string(row.symbol.Get()) : symbol;
    // The product the row brings wins over the lookup by name. With neither, the user is told the
    // products are loading and the previously loaded position stays as it was.
    TradeProduct* product = row.pProduct ? row.pProduct : store->FindProductByName(code);
    if (!product) {
        ShowMessageBox(TicketText(kTextLoading), 0, CString());
        return;
    }
    // The row and the batch flag are set before RangeMaximum below, which finds its product
    // through TradeCode and so reads both.
    m_row = row;
    m_row.pProduct = product;
    m_bBatch = FALSE;
    m_nContract = store->GetContractSize(code);
    // Two decimals stand in when the product has no symbol data; the lot minimum and step then
    // keep their former values.
    m_nDigits = 2;
    if (product->pSymbol) {
        const ZEP4_DATA_SYMBOL& s = *product->pSymbol;
        m_nSymbolId = s.id;
        m_nDigits = s.Digits;
        m_dMinLots = s.minVolume;
        m_dLotStep = s.volumeStep;
    }
    m_nRangeMaximum = RangeMaximum();
    // The feed subscription moves from the old product to the new one only if the code differs and
    // the window exists. Hiding the window drops it again and zeroes the code, so the next load
    // subscribes afresh.
    if (static_cast<int>(product->nCodeId) != m_nSubscribedCode && m_hWnd) {
        CDataInterface::GetInstance()->ReplaceSubscription(m_nSubscribedCode, static_cast<int>(product->nCodeId), true);
        m_nSubscribedCode = static_cast<int>(product->nCodeId);
    }
    m_bBuySide = row.dir == 1;
    // The product's own snapshot, else its current quote; the caller's price only seeds a product without any.
    if (!GetProductCurrentQuote(code, &m_quotes, m_quote) && dPrice > 0 && std::isfinite(dPrice)) {
        // A buy position is seeded on the sell side of the quote and a sell position on the buy
        // side, matching the opposite direction in which OnSubmit closes it.
        if (m_bBuySide)
            m_quote.dSell = dPrice;
        else
            m_quote.dBuy = dPrice;
    }
    m_quote.strCode = code;
    m_bPriceMoved = FALSE;
    m_dPosLots = row.volume;
    // The lots input runs from 0 to the whole position: part of it can be closed, but not more
    // than it holds.
    m_editLots.m_dMin = 0;
    m_editLots.m_dMax = m_dPosLots;
    m_editLots.m_nDecimals = 2;
    m_editLots.m_bInteger = FALSE;
    m_editRange.m_dMin = 0;
    m_editRange.m_dMax = m_nRangeMaximum;
    m_editRange.m_nDecimals = 0;
    m_editRange.m_bInteger = TRUE;
    // The size of the last decimal place: 2 digits give 0.01, 5 digits give 0.00001.
    m_dPointSize = std::pow(10.0, -m_nDigits);
    m_bSuccess = TRUE;
    m_nResult = 0;
    if (m_radioBuy.m_hWnd) {
        m_radioBuy.SetCheck(m_bBuySide);
        m_radioSell.SetCheck(!m_bBuySide);
    }
    if (m_editRange.m_hWnd)
        m_editRange.EnableWindow(TRUE);
    m_rowLots.clear(); // a batch close in flight keeps its mark: its row may show again before the answer
    if (m_grid.m_hWnd) {
        m_grid.DeleteNonFixedRows();
        m_grid.Invalidate();
    }
    CString lots;
    lots.Format(u"%.2f", row.volume);
    if (m_editLots.m_hWnd)
        m_editLots.SetWindowTextW(lots);
    // The input state has to be set before LoadCaptionAndBand, which leaves the range untouched in
    // any other state. CalcProfit comes after the lots were written, because it reads them back
    // from the box.
    SetState(TICKET_STATE_INPUT);
    LoadCaptionAndBand(row, code);
    CalcProfit();
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
    // With a non-zero CloseMode the position is closed without waiting for the button, unless the
    // caller forbids it. It still goes through OnSubmit, so the same checks apply as for a press.
    if (!bNoAutoSubmit && store->m_settings.CloseMode != 0) {
        // A close only goes out with a price: without one the dialog stays in the input state.
        if (!(ClosingPrice() > 0)) {
            WriteLog(2, u"close dialog: no price of %s, position %s not closed at once", Utf8ToCString(code),
                     row.strPosId);
            return;
        }
        // With the option off AccountRange sends 0; the box is made to show the same figure.
        if (!CloseOptionOn() && m_editRange.m_hWnd)
            m_editRange.SetWindowTextW(u"0");
        OnSubmit();
    }
}

// The window closes a position: it is titled by the position's number, as the stop-level window is.
CString CDlgPingCang::PositionCaption(const CString& positionId) {
    CString caption;
    caption.Format(u"%s #%s", TicketText(62006).GetString(), positionId.GetString());
    return caption;
}

// Picks the range to show. A remembered value above 0 comes first, then the symbol's own range.
// Without symbol data the last value shown stays for the same position, and a different one starts
// at 100. For example, a symbol range of 30 with 50 remembered shows 50; with nothing remembered
// it shows 30.
void CDlgPingCang::LoadCaptionAndBand(const ZEP4_CHICANG_INDENT& row, const std::string& symbol) {
    if (m_hWnd)
        SetWindowText(PositionCaption(row.strPosId));
    if (m_nState != TICKET_STATE_INPUT)
        return;
    const TradeProduct* product = Product();
    const std::string id = CStringToUtf8(row.strPosId);
    int value = m_nLastRangeShown;
    if (product && product->pSymbol)
        value = product->pSymbol->uRange_;
    else if (id != m_strLastRowId || std::string(row.symbol.Get()) != m_strLastRowSymbol)
        value = 100;
    m_strLastRowId = id;
    m_strLastRowSymbol = row.symbol.Get();
    const int remembered = ReadBand(symbol);
    if (remembered > 0)
        value = remembered;
    m_nLastRangeShown = value;
    CString text;
    text.Format(u"%d", value);
    if (m_editRange.m_hWnd)
        m_editRange.SetWindowTextW(text);
}

// Gives -1 when the section cannot be used or holds no range. Text that is not a number comes out
// of _wtoi as 0, and the caller takes over values above 0 only, so that leaves the default as
// well.
int CDlgPingCang::ReadBand(const std::string& section) {
    if (!OrderInfoFile::IsUsableSection(section))
        return -1;
    const CString text = OrderInfoFile::ReadKey(section, u"Band");
    // ReadKey answers "0" for a missing key as for a stored 0: both leave the default range.
    return text == u"0" ? -1 : _wtoi(text);
}

// With a non-zero CloseMode and the option off, FillPositions puts 0 into the box itself. Storing
// that would overwrite the range the user had chosen, so nothing is written.
void CDlgPingCang::WriteBand(const std::string& section, const CString& value) {
    if (section.empty())
        return;
    if (CTradeData::GetInstance()->m_settings.CloseMode != 0 && !CloseOptionOn())
        return;
    OrderInfoFile::WriteKey(section, u"Band", value);
}

void CDlgPingCang::SaveBand() {
    WriteBand(TradeCode(), EditText(m_editRange));
}

// Centres the window only when it is about to appear; one that is already open stays where the
// user moved it.
void CDlgPingCang::Present() {
    if (!m_hWnd)
        return;
    if (!IsWindowVisible())
        CenterWindow();
    ShowScrolledHome(SW_SHOW);
    BringWindowToTop();
}

// The scroll messages are posted, so the grid handles them from the message loop once the window
// has been shown, instead of before.
void CDlgPingCang::ShowScrolledHome(int nCmdShow) {
    if (m_bBatch && m_grid.m_hWnd) {
        m_grid.PostMessage(WM_VSCROLL, SB_TOP, 0);
        m_grid.PostMessage(WM_HSCROLL, CLOSEPOS_SCROLL_LEFT, 0);
    }
    if (m_hWnd)
        ShowWindow(nCmdShow);
}

// Sets the focus at once and again from a 1 ms timer, in case the messages still waiting move it
// away. The timer's handler leaves the focus alone if it has gone to the grid meanwhile.
void CDlgPingCang::FocusInputLater() {
    if (!m_hWnd)
        return;
    FocusInput();
    SetTimer(CLOSEPOS_TIMER_FOCUS, 1);
}

// Does nothing outside the input state. For a single position it selects the whole lots text, so
// the first key typed replaces the figure; a hidden or disabled box is left alone.
void CDlgPingCang::FocusInput() {
    if (!m_hWnd || m_nState != TICKET_STATE_INPUT)
        return;
    if (!m_bBatch) {
        if (m_editLots.m_hWnd && m_editLots.IsWindowVisible() && m_editLots.IsWindowEnabled()) {
            m_editLots.SetFocus();
            m_editLots.SetSel(0, -1);
        }
        return;
    }
    FocusBatchLots();
}

// ---- quotes and profit -----------------------------------------------------------------------------------------

void CDlgPingCang::RefreshQuote(const TicketQuote& quote) {
    // A bad price is stopped before it reaches m_quotes, since the profit and later loads read
    // from that map.
    if (!IsUsableQuote(quote)) {
        WriteLog(2, u"close dialog: quote of %s with a bad price dropped", Utf8ToCString(quote.strCode));
        return;
    }
    const std::string& code = quote.strCode;
    // Quotes of other products are kept too, in whatever state the dialog is, so a position loaded
    // later can find a price in this map.
    m_quotes[code] = quote;
    const std::string own = TradeCode();
    // A batch window opened before the products came is filled with them at the first quote, this one included.
    if (!m_bBatch) {
        // In a single close the price on show is replaced in the input state only: it stands still
        // while an order is being sent and on the result page.
        if (own == code && m_nState == TICKET_STATE_INPUT) {
            m_quote = quote;
            CalcProfit();
            if (m_hWnd)
                Invalidate();
        }
    } else if (!RefillBatchProductsWhenStale() && code == m_strBatchCode) {
        m_quote = quote;
        PlaceBatchQuoteRow();
        UpdateBatchBand();
        UpdateBatchTotals();
        if (m_hWnd)
            Invalidate();
    }
    if (m_nState != TICKET_STATE_INPUT)
        return;
    if (code == own) {
        // Compares with the previous quote and therefore has to run before m_prevQuotes is
        // overwritten below; afterwards the quote would be compared with itself and never show a
        // move.
        UpdatePriceMove(code);
        if (m_hWnd)
            Invalidate();
    }
    m_prevQuotes[code] = quote;
}

// Sets the direction mark from the last price of the two newest quotes. A difference within
// 0.00001 counts as no move, so rounding noise does not flip the mark: 1.23450 to 1.23460 is up,
// 1.23450 to 1.234505 is unmoved. Without an earlier quote there is nothing to compare, and the
// mark is cleared.
void CDlgPingCang::UpdatePriceMove(const std::string& code) {
    auto now = m_quotes.find(code);
    auto before = m_prevQuotes.find(code);
    if (now == m_quotes.end() || before == m_prevQuotes.end()) {
        m_bPriceMoved = FALSE;
        return;
    }
    const double fresh = now->second.dLast, old = before->second.dLast;
    if (fresh > old + 0.00001) {
        m_bPriceMoved = TRUE;
        m_bPriceUp = TRUE;
    } else if (fresh < old - 0.00001) {
        m_bPriceMoved = TRUE;
        m_bPriceUp = FALSE;
    } else {
        m_bPriceMoved = FALSE;
    }
}

// Reads the lots box by the same rules as a send, but shows no message, so it can run at each
// keystroke and quote. It also refuses more than the position holds: with 0.50 lots, 0.60 gives
// false. On false dLots stays 0.
bool CDlgPingCang::TakenLots(double& dLots) {
    dLots = 0;
    const CString typed = EditText(m_editLots);
    if (!TypedNumberRefusal(typed, m_editLots.m_nDecimals, TEXT_BOX_LOTS).IsEmpty())
        return false;
    const double value = TypedNumberOrZero(typed);
    if (value > m_dPosLots + 0.0001 || !CheckLotStep(TradeCode(), value, false))
        return false;
    dLots = value;
    return true;
}

// Works for a single position with a known quote. m_bProfitShown tells a profit of 0 apart from no
// profit at all, so both are cleared before the early return.
void CDlgPingCang::CalcProfit() {
    m_dProfit = 0;
    m_bProfitShown = false;
    if (m_bBatch || !m_quotes.count(TradeCode()))
        return;
    // A figure the window would refuse, or more lots than the position holds, closes nothing: no profit is shown.
    double lots = 0;
    m_bProfitShown = TakenLots(lots);
    if (m_bProfitShown)
        m_dProfit = CalcPositionProfit(m_row.dir, Product(), m_row.openprice, lots);
    if (m_hWnd)
        Invalidate();
}

// Runs when the symbol's data changed while the window is open. It takes over the new digits, lot
// limits and range bound but leaves the typed figures as they are, then recalculates the profit
// from them.
void CDlgPingCang::ReloadProduct() {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = TradeCode();
    m_nContract = store->GetContractSize(code);
    TradeProduct* product = store->FindProductByName(code);
    m_row.pProduct = product;
    if (product && product->pSymbol) {
        const ZEP4_DATA_SYMBOL& s = *product->pSymbol;
        m_nSymbolId = s.id;
        m_nDigits = s.Digits;
        m_dMinLots = s.minVolume;
        m_dLotStep = s.volumeStep;
        m_nRangeMaximum = RangeMaximum();
        m_editRange.m_dMax = m_nRangeMaximum;
    }
    m_dPointSize = std::pow(10.0, -m_nDigits);
    CalcProfit();
    if (m_hWnd)
        Invalidate();
}

// Steps the lots and stops at the ends instead of passing them. Up ends at the position: holding
// 0.25 with a step of 0.10, 0.20 goes to 0.25. Down ends at the minimum: with minimum and step
// 0.10, 0.15 goes to 0.10. A position smaller than the minimum, say 0.05, stays at 0.05, so it can
// still be closed whole.
void CDlgPingCang::StepLots(BOOL bUp) {
    if (!m_editLots.m_hWnd)
        return;
    const double value = m_editLots.GetValue();
    CString text;
    if (bUp) {
        if (m_dPosLots < value + m_dLotStep) {
            text.Format(u"%.2f", m_dPosLots);
            m_editLots.SetWindowTextW(text);
        } else {
            m_editLots.AddValue(m_dLotStep);
        }
        return;
    }
    if (std::fabs(value - m_dMinLots) < 0.001)
        return;
    if (m_dMinLots > value - m_dLotStep + 0.0001) {
        text.Format(u"%.2f", std::min(m_dPosLots, m_dMinLots));
        m_editLots.SetWindowTextW(text);
    } else {
        m_editLots.MinusValue(m_dLotStep);
    }
}

void CDlgPingCang::StepRange(BOOL bUp) {
    if (!m_editRange.m_hWnd || m_nState != TICKET_STATE_INPUT)
        return;
    if (bUp)
        m_editRange.AddValue(1);
    else
        m_editRange.MinusValue(1);
}

// ---- checks ----------------------------------------------------------------------------------------------------

bool CDlgPingCang::CheckLotStep(const std::string& symbol, double dLots, bool bShowMessages) {
    CBullionTraderDlg* controller = Controller();
    double step = 0.05;
    bool bKnown = false;
    if (controller) {
        auto it = controller->m_mapSymbolParams.find(symbol);
        if (it != controller->m_mapSymbolParams.end()) {
            step = it->second.dVolumeStep;
            bKnown = true;
        }
    }
    if (!bKnown)
        return true; // a close must stay possible while the product table lacks the product
    // Tests for a whole number of steps with a tolerance, as the division is not exact. With step
    // 0.10, 0.30 gives q near 3 and n = 3, which passes; 0.25 gives q = 2.5 and n = 3, which is
    // outside q + 0.001 and is refused. A step of practically 0 makes q and n 0, so any lots from
    // 0.0001 up pass. Lots of 0 are refused in either case.
    const double q = std::fabs(step) < 0.000001 ? 0 : dLots / step;
    const int n = static_cast<int>(q + 0.501);
    if (q - 0.001 < n && n < q + 0.001 && dLots >= 0.0001)
        return true;
    if (bShowMessages) {
        CString text;
        text.Format(TicketText(31000), step);
        // Off the lot step: the figure back to the lots, as a malformed one.
        Refuse(text, m_bBatch ? nullptr : &m_editLots);
    }
    return false;
}

// Shows a refusal with the flag up, so a send asked from the box's own message loop is turned away
// by OnSubmit. The former flag value is put back rather than false: called from within OnSubmit,
// the flag must stay up until that send decision ends.
void CDlgPingCang::Refuse(const CString& text, CWnd* pBox) {
    const bool before = m_bRefusing;
    m_bRefusing = true;
    if (pBox)
        RefuseBoxFigure(*pBox, text);
    else
        ShowMessageBoxEx(text, TicketText(kCaption), 0);
    DropSendsAskedMeanwhile();
    m_bRefusing = before;
}

void CDlgPingCang::DropSendsAskedMeanwhile() {
    // 确定's release that landed while a box showed posted its click: it is not handled once the box is gone.
    MSG msg;
    // The filter takes out this window's submit messages alone; everything else stays queued in
    // its order.
    while (m_hWnd && ::PeekMessage(&msg, m_hWnd, WM_CLOSEPOS_SUBMIT, WM_CLOSEPOS_SUBMIT, PM_REMOVE))
        WriteLog(2, u"close dialog: a send asked while a box showed is dropped");
}

// Checks the figures of a send: lots and lot step for a single position, the range in both modes.
// It returns at the first one refused, so one message shows at a time. With bShowMessages false it
// decides the same way without a box.
bool CDlgPingCang::Validate(bool bShowMessages) {
    if (!m_bBatch && !m_row.pProduct)
        return true;
    // Each box is read whole, in its own form: "0.50.01" closes nothing, never the 0.50 its first characters make.
    auto refused = [&](CTradeEdit2& edit, int nDecimals, UINT nBoxName) {
        const CString refusal = TypedNumberRefusal(EditText(edit), nDecimals, nBoxName);
        if (refusal.IsEmpty())
            return false;
        WriteLog(2, u"close dialog: %s is not a number of %d decimals: \"%s\"", TicketText(nBoxName), nDecimals,
                 EditText(edit));
        if (bShowMessages)
            Refuse(refusal, &edit);
        return true;
    };
    if (!m_bBatch && refused(m_editLots, m_editLots.m_nDecimals, TEXT_BOX_LOTS))
        return false;
    if (!m_bBatch && !CheckLotStep(TradeCode(), TypedNumberOrZero(EditText(m_editLots)), bShowMessages))
        return false;
    // The range input is bounded by the account's range; it is checked against the same bound.
    const unsigned maximum = m_bBatch ? RangeMaximum() : m_nRangeMaximum;
    CString text = EditText(m_editRange);
    // A blank range gets its own message before the number check, which would otherwise answer for
    // it.
    if (text.Trim().IsEmpty()) {
        if (bShowMessages)
            ShowMessageBox(TicketText(30684), 0, CString());
        return false;
    }
    if (refused(m_editRange, 0, TEXT_BOX_RANGE))
        return false;
    const double value = TypedNumberOrZero(EditText(m_editRange));
    // The small allowance keeps a figure equal to the bound from failing on rounding. With a bound
    // of 30, 30 passes and 31 is refused with the interval 0 to 30 in the message.
    if (value < 0 || value > maximum + 0.0001) {
        if (bShowMessages) {
            CString message;
            message.Format(u"%s(%d %d)", TicketText(30693), 0, static_cast<int>(maximum + 0.501));
            Refuse(message, nullptr);
        }
        return false;
    }
    return true;
}

// ---- submit ----------------------------------------------------------------------------------------------------

void CDlgPingCang::OnSubmit() {
    if (m_bRefusing) {
        // A press whose release landed on the refusal, a key or a message while it shows: the refusal stands.
        WriteLog(3, u"close dialog: a send asked while a refusal shows; nothing sent");
        return;
    }
    // On the result page the same button means leaving it, so the press goes to LeaveResult and
    // sends nothing. During a send a further press only redraws the controls, which keeps one
    // order from going out twice.
    if (m_nState == TICKET_STATE_RESULT) {
        LeaveResult();
        return;
    }
    if (m_nState == TICKET_STATE_SUBMITTING) {
        ShowControlsForState();
        return;
    }
    // Every box this decision shows is a refusal: while one is up nothing asks for a send again.
    m_bRefusing = true;
    // Its destructor runs at each return below, so no path leaves the flag up and blocks later
    // sends. Queued submits are removed first and the flag lowered after, so a click made while a
    // box showed does not count as a new send.
    struct Done {
        CDlgPingCang& dialog;
        ~Done() {
            dialog.DropSendsAskedMeanwhile();
            dialog.m_bRefusing = false;
        }
    } done{*this};
    if (CState::GetInstance()->m_bVisitorLogin) {
        ShowMessageBoxEx(TicketText(26186), TicketText(kCaption), 0);
        return;
    }
    if (m_bBatch && m_batchCodes.empty()) {
        // Opened before the trade session's products came: there is nothing to close yet, and the window fills itself
        // once they come (RefillBatchProductsWhenStale).
        WriteLog(2, u"close dialog: a batch send before the products came; nothing sent");
        ShowMessageBoxEx(TicketText(kTextLoading), TicketText(kCaption), 0);
        return;
    }
    std::map<CString, double> figures; // batch rows: position id and the lots shown
    // The lots of the rows are taken before the common checks, and the same figures are handed to
    // SendBatchClose, so what is sent is what was read here.
    if (m_bBatch && !BatchFiguresShown(figures))
        return;
    if (!Validate(true))
        return;
    const std::string code = TradeCode();
    // Stored once the checks have passed, and as a plain whole number: a refused range is never
    // remembered here.
    if (!m_bBatch)
        WriteBand(code, [&] {
            CString value;
            value.Format(u"%d", static_cast<int>(TypedNumberOrZero(EditText(m_editRange))));
            return value;
        }());
    // The order carries the account's range; the figure in the box is checked and remembered but
    // does not enter the order.
    const unsigned range = AccountRange();
    const TradeProduct* product = Product();
    double price = ClosingPrice();
    // Written as a negation so that NaN is caught along with 0 and negative prices.
    if (!(price > 0)) {
        // Without a price of the product the close would go out at 0.
        ShowMessageBoxEx(TicketText(kTextLoading), TicketText(kCaption), 0);
        return;
    }
    // Brought to the symbol's number of digits, so the price sent has no more decimals than the
    // product is quoted in.
    if (product && product->pSymbol)
        price = RoundViaFormat(product->pSymbol->Digits, price);
    if (m_bBatch) {
        switch (SendBatchClose(price, range, figures)) {
        case BatchSend::NoneChosen:
            ShowMessageBox(TicketText(kTextNoPositionChosen), 0, CString());
            break;
        case BatchSend::AllInFlight:
            ShowMessageBox(TicketText(kTextBatchInFlight), 0, CString());
            break;
        case BatchSend::Sent:
            break;
        }
        return;
    }
    CTradeData* store = CTradeData::GetInstance();
    const TradeAccountExt& user = store->GetUser();
    const double lots = TypedNumberOrZero(EditText(m_editLots)); // read whole by Validate
    // The position number is held as text and the order needs it as a number; text that does not
    // start with digits gives 0.
    const std::uint32_t posId =
        static_cast<std::uint32_t>(std::strtoul(CStringToUtf8(m_row.strPosId).c_str(), nullptr, 10));
    ZEP4_DATA_ORDER order;
    CCommTools::ZeroStruct(&order);
    order.id = posId;
    order.linkid = posId;
    order.accountid = user.nUserID;
    order.pos = posId;
    // Closing means trading the opposite way: a buy position (dir 1) goes out as a sell, a sell
    // position as a buy.
    order.dir = m_row.dir == 1 ? ORDER_DIR_SELL : ORDER_DIR_BUY;
    order.type = kCloseOrderType;
    order.status = 1;
    order.symbol = Utf8ToCString(m_row.symbol.Get());
    order.volume = lots;
    order.price = price;
    order.accextid = user.nID;
    order.range = static_cast<std::uint16_t>(range);
    order.Type = 1;
    order.seq = CTradeData::NextClientSequence();
    // Recorded under the order's sequence number before anything is sent, so the request is
    // already known when its answer arrives.
    store->AddPendingRequest(PendingRequest{order.seq, REQUEST_CLOSE_POSITION});
    // Kept for the status text in OnCloseAnswer, as the lots box may have changed by then.
    m_dCloseLots = lots;
    WriteLog(4,
             u"【市价平仓】id=%d,posid=%d,accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,"
             u"price=%.6f\n",
             static_cast<int>(order.linkid), static_cast<int>(order.pos), static_cast<int>(order.accountid),
             static_cast<int>(order.dir), static_cast<int>(order.type), static_cast<int>(order.status),
             CString(order.symbol), order.volume, static_cast<int>(order.range), order.price);
    // The order is copied into a member because it does not go out here: OnSendTimer sends m_order
    // after the delay, when this local is gone.
    m_order = order;
    CCommTools::ZeroStruct(&m_targetOrder);
    m_targetPos = _st_Data2_Pos();
    StartSubmitting();
}

// Moves to the submitting page and leaves the sending to the timer. m_bSendPending says the order
// is still to go out. A timeout timer left from an earlier send is stopped first, or it could end
// this one too soon.
void CDlgPingCang::StartSubmitting() {
    m_submitStart = SubmitTicksNow();
    m_bSendPending = TRUE;
    SetState(TICKET_STATE_SUBMITTING);
    ShowControlsForState();
    if (!m_hWnd)
        return;
    KillTimer(CLOSEPOS_TIMER_TIMEOUT);
    m_buttonStatus.SetWindowText(TicketText(64759) + u".  ");
    Invalidate();
    SetTimer(CLOSEPOS_TIMER_SEND, 300);
}

// Ticks every 300 ms, both to animate the caption and to send the order once the delay has passed.
// It goes on ticking after the send, until the result state stops it.
void CDlgPingCang::OnSendTimer() {
    if (m_nState == TICKET_STATE_RESULT) {
        KillTimer(CLOSEPOS_TIMER_SEND);
        g_nSubmitStep = 0;
        return;
    }
    if (SendDelayPassed(m_submitStart) && m_bSendPending) {
        // Cleared before the send, so later ticks do not send the order again. The 60 seconds for
        // the answer count from here, not from the press. Without a session nothing goes out, and
        // the same timeout ends the waiting.
        m_bSendPending = FALSE;
        SetTimer(CLOSEPOS_TIMER_TIMEOUT, 60000);
        CBullionTraderDlg* controller = Controller();
        if (CQdConSession* session = controller ? controller->GetSession() : nullptr)
            session->PendOrder(0, m_order);
        else
            WriteLog(1, u"close dialog: no session to send request %u", m_order.seq);
    }
    AdvanceSubmitCaption(m_buttonStatus, g_nSubmitStep);
}

// Ends the waiting with a result of its own. If the answer came first the state is no longer
// submitting, and only the timers are stopped. A timeout does not tell whether the position was
// closed, which is why OnCancel asks for the orders again.
void CDlgPingCang::OnTimeout() {
    KillTimer(CLOSEPOS_TIMER_TIMEOUT);
    KillTimer(CLOSEPOS_TIMER_SEND);
    if (m_nState != TICKET_STATE_SUBMITTING)
        return;
    m_bSendPending = FALSE;
    m_bSuccess = FALSE;
    m_nResult = TICKET_RESULT_TIMEOUT;
    SetState(TICKET_STATE_RESULT);
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
}

// ---- answers ---------------------------------------------------------------------------------------------------

void CDlgPingCang::OnCloseAnswer(const _st_Data2_Pos* pPosition, int nResult) {
    ShowControlsForState();
    // An answer is taken only while one is awaited. One that comes after the timeout leaves the
    // timeout page as it is.
    if (m_nState != TICKET_STATE_SUBMITTING)
        return;
    if (m_hWnd) {
        // The send timer is left running on purpose of its own check: its next tick finds the
        // result state, stops itself and resets the caption step.
        KillTimer(CLOSEPOS_TIMER_TIMEOUT);
    }
    m_bSendPending = FALSE;
    // An answer without a position leaves the former m_pos in place.
    if (pPosition)
        m_pos = *pPosition;
    m_nResult = nResult;
    // Success and result code have to be set before SetState, which picks the button captions from
    // them.
    m_bSuccess = nResult == 0;
    CBullionTraderDlg* controller = Controller();
    if (m_bSuccess)
        ShowPositionList();
    SaveBand();
    PlayTradeSound(u"deal_close.wav", 1);
    SetState(TICKET_STATE_RESULT);
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
    if (m_bSuccess && controller) {
        CTradeData* store = CTradeData::GetInstance();
        CString text;
        text.Format(u"平仓成功,交易账号=\"%s\",订单号=\"%d\",方向=\"%s\",手数=\"%.2f\",产品=\"%s\"，价格=\"%f\"",
                    store->GetLoginName(), static_cast<int>(m_pos.orderid), TicketText(m_pos.dr == 2 ? 23410 : 23413),
                    m_dCloseLots, store->GetSymbolShowNameW(CString(m_pos.symbol)), m_pos.curprice);
        controller->m_strLastStatus = text;
    }
    m_targetOrder.id = 0;
    m_targetOrder.pos = 0;
    m_targetPos.posid = 0;
}

// The deal brings the volume actually dealt, which replaces the one from the answer; the other
// position fields stay.
void CDlgPingCang::OnCloseDeal(const ZEP4_DATA_DEAL& deal) {
    m_deal = deal;
    m_pos.volume = deal.volume;
    if (m_hWnd)
        Invalidate();
}

// ---- states and closing actions --------------------------------------------------------------------------------

void CDlgPingCang::SetState(int nState) {
    // The state is kept even without a window, so FillPositions can prepare the dialog before it
    // is created; the captions and the size follow only where the controls exist.
    m_nState = nState;
    if (m_grid.m_hWnd)
        m_grid.m_bEditable = nState == TICKET_STATE_INPUT;
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    ShowStateCaptions();
    SetWindowPos(nullptr, 0, 0, m_bBatch ? kBatchWidth : kWidth, m_bBatch ? kBatchHeight : kHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Captions depend on the result as well as the state. After a timeout only the status button gets
// one, because ShowControlsForState hides the other two on that page.
void CDlgPingCang::ShowStateCaptions() {
    if (!m_buttonSubmit.m_hWnd)
        return;
    const int nState = m_nState;
    if (nState != TICKET_STATE_RESULT) {
        m_buttonSubmit.SetWindowText(TicketText(23711));
        m_buttonCancel.SetWindowText(TicketText(23714));
    } else if (m_bSuccess) {
        m_buttonSubmit.SetWindowText(TicketText(61533));
        m_buttonCancel.SetWindowText(TicketText(61536));
    } else if (m_nResult == TICKET_RESULT_TIMEOUT) {
        m_buttonStatus.SetWindowText(TicketText(23711));
    } else {
        m_buttonSubmit.SetWindowText(TicketText(TEXT_BACK_BUTTON));
        m_buttonCancel.SetWindowText(TicketText(61539));
    }
    // A caption set on a button is drawn only at its next paint.
    for (CPngButtonEx* button : {&m_buttonSubmit, &m_buttonCancel, &m_buttonStatus})
        button->Invalidate();
}

// Derives what is visible and enabled from state, result and batch flag alone, so it can be called
// again at any time. Submit and cancel show for input and for an answered result; the status
// button takes their place while sending and after a timeout.
void CDlgPingCang::ShowControlsForState() {
    if (!m_hWnd || !m_buttonSubmit.m_hWnd)
        return;
    auto show = [](CWnd& wnd, bool bShow) { wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE); };
    const bool bInput = m_nState == TICKET_STATE_INPUT;
    const bool bSubmitting = m_nState == TICKET_STATE_SUBMITTING;
    const bool bTimeout = m_nState == TICKET_STATE_RESULT && m_nResult == TICKET_RESULT_TIMEOUT && !m_bSuccess;
    const bool bResult = m_nState == TICKET_STATE_RESULT;
    show(m_buttonSubmit, bInput || (bResult && !bTimeout));
    show(m_buttonCancel, bInput || (bResult && !bTimeout));
    show(m_buttonStatus, bSubmitting || bTimeout);
    // While sending the status button is just a caption; after a timeout it can be pressed and
    // leads to OnCancel.
    m_buttonStatus.EnableButton(bTimeout);
    show(m_editLots, !bResult);
    m_editLots.EnableWindow(bInput && !m_bBatch);
    // The range input is never shown; it keeps the keys and the value.
    show(m_editRange, false);
    m_editRange.EnableWindow(bInput);
    // The two direction marks show the position's side and are never enabled: the side comes from
    // the loaded row, not from the user.
    for (CMySkinRadioButton* radio : {&m_radioBuy, &m_radioSell}) {
        show(*radio, !bResult);
        radio->EnableWindow(FALSE);
        const BOOL bChecked = radio->IsChecked();
        radio->m_nState = bChecked ? 3 : 2;
        radio->Invalidate();
    }
    const bool bBatchInput = m_bBatch && !bResult;
    show(m_comboProduct, bBatchInput);
    m_comboProduct.EnableWindow(FALSE);
    show(m_comboBatchProduct, bBatchInput);
    m_comboBatchProduct.EnableWindow(bInput);
    show(m_radioBuyPositions, bBatchInput);
    show(m_radioSellPositions, bBatchInput);
    m_radioBuyPositions.EnableWindow(bInput);
    m_radioSellPositions.EnableWindow(bInput);
    show(m_grid, bBatchInput);
    m_grid.EnableWindow(bBatchInput);
    Invalidate();
}

// What the submit button does on the result page. After success the position list comes up and the
// window hides. A timeout is left through the status button instead, so nothing happens here.
// After a refusal the input page returns with its figures, unless the controller could bring an
// open trade dialog forward.
void CDlgPingCang::LeaveResult() {
    CBullionTraderDlg* controller = Controller();
    if (m_bSuccess) {
        ShowPositionList();
        if (m_hWnd)
            ShowWindow(SW_HIDE);
        return;
    }
    if (m_nResult == TICKET_RESULT_TIMEOUT)
        return;
    if (controller && controller->ActivateOpenTradeDialog())
        return;
    SetState(TICKET_STATE_INPUT);
    ShowControlsForState();
    if (m_hWnd)
        Invalidate();
    // The button that brought the input page back is hidden with the page it was on: the keys go to the lots.
    FocusInput();
}

void CDlgPingCang::OnCancelButton() {
    // After a close the button reads 查看当日盈亏: the trade list's page of the day's closed profit.
    if (m_nState == TICKET_STATE_RESULT && m_bSuccess)
        ShowTradeListAfterClose();
    m_targetOrder.id = 0;
    m_targetOrder.pos = 0;
    m_targetPos.posid = 0;
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

void CDlgPingCang::RequestAllOrders() {
    if (CBullionTraderDlg* controller = Controller())
        controller->RequestAllOrders();
}

// The default button's path, limited to the input state so that it cannot leave a result page.
void CDlgPingCang::OnOK() {
    if (m_nState == TICKET_STATE_INPUT)
        OnSubmit();
}

// The window cannot be closed while an answer is awaited. Leaving a timeout requests the orders
// again, since the close may have gone through without its answer being seen.
void CDlgPingCang::OnCancel() {
    if (m_nState == TICKET_STATE_SUBMITTING)
        return;
    if (m_nState == TICKET_STATE_RESULT && m_nResult == TICKET_RESULT_TIMEOUT && !m_bSuccess)
        RequestAllOrders();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

// ---- messages --------------------------------------------------------------------------------------------------

LRESULT CDlgPingCang::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSEPOS_SUBMIT:
        OnSubmit();
        return 0;
    case WM_CLOSEPOS_CANCEL:
        OnCancelButton();
        return 0;
    case WM_CLOSEPOS_STATUS:
        if (m_nState == TICKET_STATE_RESULT)
            OnCancel();
        return 0;
    case WM_CLOSEPOS_BUY_SIDE:
        // Both marks are reduced to one question, whether the buy side is on, so the sell mark's
        // state is passed negated.
        OnBatchSide(m_radioBuyPositions.IsChecked());
        return 0;
    case WM_CLOSEPOS_SELL_SIDE:
        OnBatchSide(!m_radioSellPositions.IsChecked());
        return 0;
    case WM_CLOSEPOS_CELL_EDITED:
        // The rows wait until the figure is taken, its refusal box closed included: the row stays the one it names.
        // A send may have taken it already.
        TakePendingEdits();
        if (m_bRebuildAfterEdit && m_bBatch && !m_grid.m_bEditingCell && !EditPending())
            RebuildBatchRows(); // the rows' change that came while the lots were typed
        return 0;
    case WM_CLOSEPOS_BATCH_INPUT:
        if (m_bBatch && m_nState == TICKET_STATE_INPUT) {
            if (m_bRebuildAfterEdit && !m_grid.m_bEditingCell && !EditPending())
                RebuildBatchRows(); // the edit is over (Esc, Tab, a click elsewhere): the rows' change shows
            else
                UpdateBatchTotals();
        }
        return 0;
    case WM_USER + 1:
        // The message names a symbol by its id. Zero is left out because m_nSymbolId is 0 when no
        // symbol data was loaded, and the two would otherwise match.
        if (IsWindowVisible() && lParam != 0 && static_cast<std::uint32_t>(lParam) == m_nSymbolId) {
            if (wParam == TRADE_CODE_SYMBOL_UPDATED)
                ReloadProduct();
            else if (wParam == 181)
                Invalidate();
        }
        return 0;
    case WM_SHOWWINDOW:
        // Hiding ends the quote subscription and forgets a pressed arrow, so neither outlives the
        // visible window. The code is zeroed so that a second hide does not unsubscribe again and
        // the next load subscribes anew.
        if (!wParam) {
            m_nPressedCode = CLOSEPOS_HIT_NONE;
            if (m_nSubscribedCode != 0) {
                CDataInterface* feed = CDataInterface::GetInstance();
                feed->RemoveSubscription(m_nSubscribedCode, true);
                feed->SendSubscription(true);
                m_nSubscribedCode = 0;
            }
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) {
            // A change of the lots moves the profit, in the input state of a single close only; in
            // a batch the range is what the band depends on.
            if (LOWORD(wParam) == CLOSEPOS_ID_LOTS && !m_bBatch && m_nState == TICKET_STATE_INPUT) {
                CalcProfit();
                Invalidate();
            } else if (LOWORD(wParam) == CLOSEPOS_ID_RANGE && m_bBatch) {
                UpdateBatchBand();
                Invalidate();
            }
            return 0;
        }
        if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == CLOSEPOS_ID_BATCH_PRODUCT) {
            OnBatchProductChange();
            GiveKeysToRowsAfterSwitch();
            return 0;
        }
        break;
    default:
        break;
    }
    return IBaseSkinDialog::WindowProc(message, wParam, lParam);
}

BOOL CDlgPingCang::PreTranslateMessage(MSG* pMsg) {
    if (m_nState == TICKET_STATE_RESULT && m_nResult == TICKET_RESULT_TIMEOUT && !m_bSuccess && m_tooltip.m_hWnd &&
        pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST) {
        m_tooltip.SetMaxTipWidth(240);
        m_tooltip.SetDelayTime(TTDT_AUTOPOP, 30000);
        m_tooltip.RelayEvent(pMsg);
    }
    // Noted before the key or click is handled, because handling it may end the edit and with it
    // the evidence that the rows had changed underneath.
    if (m_bBatch && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_LBUTTONDOWN))
        m_bPressOnChangedRows = (m_grid.m_bEditingCell || EditPending()) && m_bRowsChangedUnderEdit;
    // Enter is swallowed in every state, so the base class never sees it; while a send is under
    // way it has no effect at all.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        // Enter in a batch row's lots editor too: the send takes the figure in the editor first.
        if (m_nState != TICKET_STATE_SUBMITTING)
            OnSubmit();
        return TRUE;
    }
    // A key or a click on the batch page: the totals follow the figure typed into a row, and the rows that changed
    // while it was typed show once the edit is over. Posted, it is handled after the key's characters.
    if (m_bBatch && m_nState == TICKET_STATE_INPUT &&
        (pMsg->message == WM_KEYDOWN || pMsg->message == WM_LBUTTONUP || pMsg->message == WM_MOUSEWHEEL))
        PostMessage(WM_CLOSEPOS_BATCH_INPUT, 0, 0);
    // The arrow keys step the box that has the focus. The message still goes on to the base class
    // afterwards.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) &&
        m_nState == TICKET_STATE_INPUT) {
        const BOOL bUp = pMsg->wParam == VK_UP;
        const HWND focus = ::GetFocus();
        if (focus == m_editLots.m_hWnd && !m_bBatch)
            StepLots(bUp);
        else if (focus == m_editRange.m_hWnd)
            StepRange(bUp);
    }
    return IBaseSkinDialog::PreTranslateMessage(pMsg);
}

void CDlgPingCang::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case CLOSEPOS_TIMER_SEND:
        OnSendTimer();
        return;
    case CLOSEPOS_TIMER_TIMEOUT:
        OnTimeout();
        return;
    case CLOSEPOS_TIMER_FOCUS:
        KillTimer(CLOSEPOS_TIMER_FOCUS);
        // Unless the trader has put the keys elsewhere in the window since (a click on a row, its editor).
        if (const HWND focus = ::GetFocus();
            focus != m_grid.m_hWnd && !(m_grid.m_hWnd && ::IsChild(m_grid.m_hWnd, focus)))
            FocusInput();
        return;
    // Repeats the step while an arrow is held; m_nPressedCode names which one. In a batch the lots
    // arrows are left out, since the lots belong to the rows there.
    case CLOSEPOS_TIMER_REPEAT:
        if (m_nState != TICKET_STATE_INPUT)
            return;
        if (!m_bBatch && (m_nPressedCode == CLOSEPOS_HIT_LOTS_UP || m_nPressedCode == CLOSEPOS_HIT_LOTS_DOWN))
            StepLots(m_nPressedCode == CLOSEPOS_HIT_LOTS_UP);
        else if (m_nPressedCode == CLOSEPOS_HIT_RANGE_UP || m_nPressedCode == CLOSEPOS_HIT_RANGE_DOWN)
            StepRange(m_nPressedCode == CLOSEPOS_HIT_RANGE_UP);
        return;
    default:
        IBaseSkinDialog::OnTimer(nIDEvent);
        return;
    }
}
