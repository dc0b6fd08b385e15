// The order ticket's inputs: the remembered inputs of OrderInfo.ini, the pushed quotes, the product and its list,
// the side and pending-kind radios, the defaults, switches, points mode, steps, presets and derived texts.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/ClientConfig.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "marketdata/State.h"
#include "marketdata/TradingSessionChecks.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "platform/WindowDC.h"
#include "trade/tickets/CurrentQuote.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "ui/skin/KBWizard.h"

namespace {

double EditValue(const CTradeEdit2& edit) {
    return CDlgOdd::InputNumber(edit);
}

// A number rounded to 4 decimals in single precision, as the remembered lots are compared.
float Rounded4(double v) {
    // Going through text cuts both sides of a lot comparison to the same four decimals, so
    // 0.123456 becomes 0.1235. The inner cast to float comes first, so the rounding works on the
    // single-precision value.
    CString text;
    text.Format(u"%.4f", static_cast<double>(static_cast<float>(v)));
    return static_cast<float>(_wtof(text));
}

} // namespace

double CDlgOdd::InputNumber(const CTradeEdit2& edit) {
    // An input without a window reads as 0. The result of ReadTypedNumber is dropped below, so a
    // caller can't tell a typed zero from text that is no number. Where that matters,
    // EstimateSlTpProfit calls ReadTypedNumber itself and HoldsLevel decides for the stops.
    if (!edit.m_hWnd)
        return 0;
    CString text;
    edit.GetWindowText(text);
    // Any decimals and a sign: the input's own form is checked at submit (CheckNumberInputs).
    double value = 0;
    ReadTypedNumber(text, kTypedNumberAnyDecimals, true, &value);
    return value;
}

// ---- remembered inputs -----------------------------------------------------------------------------------------

void CDlgOdd::LoadOrderInfo(const std::string& symbol, OrderInfoRecord* pRecord) {
    if (symbol.empty() || !pRecord)
        return;
    OrderInfoFile::Load(symbol, *pRecord);
}

void CDlgOdd::SaveOrderInfo(const std::string& symbol, const OrderInfoRecord* pRecord) {
    if (symbol.empty() || !pRecord)
        return;
    // The last argument tells the save whether the ticket stands on the pending page. It has to
    // agree with the fields RememberInputs filled, which it picks by the same m_nOrderType.
    OrderInfoFile::Save(symbol, *pRecord, m_nOrderType != 0);
}

// Stores the lots text and the points switch in the fields of the current page, leaving the other
// page's fields as they were loaded. The market page's strBand isn't taken from the input here, so
// it keeps its loaded value.
void CDlgOdd::RememberInputs() {
    CString lots;
    if (m_editLots.m_hWnd)
        m_editLots.GetWindowText(lots);
    const int points = m_chkPoints.m_hWnd && m_chkPoints.m_bChecked ? 1 : 0;
    if (m_nOrderType == 0) {
        m_orderInfo.strHands = lots;
        m_orderInfo.nPips = points;
    } else {
        // "0" is the mark for nothing remembered, which ApplyRememberedInputs checks for. A
        // pending price is thus never carried over to a later ticket through this method.
        m_orderInfo.strConPrice = u"0";
        m_orderInfo.strConHands = lots;
        m_orderInfo.nConPips = points;
    }
    SaveOrderInfo(m_strSymbol, &m_orderInfo);
}

// Fills the inputs from m_orderInfo. The product's range and lot limits and the presets must
// already be in place, so ApplyProduct, FillLotPresets and LoadOrderInfo come before it.
void CDlgOdd::ApplyRememberedInputs(BOOL bMarket, BOOL bSetLots) {
    CString range;
    range.Format(u"%d", static_cast<int>(m_nMaxRange));
    if (m_editPrice.m_hWnd) {
        if (bMarket) {
            // A remembered band wider than the product now allows is replaced by the product's
            // maximum: with a maximum of 50, a remembered "80" shows as "50", while "30" is kept.
            const bool bUsable = m_orderInfo.strBand != u"0" && _wtof(m_orderInfo.strBand) <= m_nMaxRange;
            m_editPrice.SetWindowTextW(bUsable ? m_orderInfo.strBand : range);
        } else {
            m_editPrice.SetWindowTextW(m_orderInfo.strConPrice != u"0" ? m_orderInfo.strConPrice : range);
        }
    }
    const CString& hands = bMarket ? m_orderInfo.strHands : m_orderInfo.strConHands;
    const float minLots = Rounded4(m_dMinLots);
    float v = 0;
    if (hands != u"0") {
        // Remembered lots are pulled into the product's limits: with limits of 0.01 and 50, a
        // remembered 80 becomes 50 and 0.001 becomes 0.01. The margin of 0.00001 keeps
        // single-precision noise from counting as a breach when the value equals a limit.
        v = Rounded4(_wtof(hands));
        if (v < minLots - 0.00001f)
            v = minLots;
        if (v > Rounded4(m_dMaxLots) + 0.00001f)
            v = Rounded4(m_dMaxLots);
    } else {
        // With nothing remembered the smallest preset is the start value. FillLotPresets leaves
        // unused slots at 0, so with presets of 0.1, 0.5 and 1 the smallest is 0 and the product's
        // minimum goes into the box.
        v = *std::min_element(std::begin(m_fLotPresets), std::end(m_fLotPresets));
        if (Rounded4(v) < minLots - 0.00001f)
            v = minLots;
    }
    if (bSetLots && m_editLots.m_hWnd) {
        CString text;
        text.Format(u"%.2f", static_cast<double>(v));
        m_editLots.SetWindowTextW(text);
    }
    ApplyRememberedPointsMode(bMarket);
}

void CDlgOdd::ApplyRememberedPointsMode(BOOL bMarket) {
    const int points = bMarket ? m_orderInfo.nPips : m_orderInfo.nConPips;
    m_bSlTpByPoints = points != 0;
    // The box must be set before OnPointsSwitch runs, because that method reads the mode back from
    // the box. Without a box window it would turn the mode off again.
    if (m_chkPoints.m_hWnd)
        m_chkPoints.m_bChecked = m_bSlTpByPoints;
    if (m_bSlTpByPoints)
        OnPointsSwitch();
}

// Takes the first five lot entries of the product for the preset buttons; further entries are
// ignored. Without a current product the old presets and captions stay. The slots are zeroed first
// because ApplyRememberedInputs searches the whole array, not just the filled part.
void CDlgOdd::FillLotPresets() {
    const TradeProduct* product = CurrentProduct();
    if (!product || !product->pSymbol)
        return;
    std::fill(std::begin(m_fLotPresets), std::end(m_fLotPresets), 0.0f);
    m_nLotPresetCount = 0;
    for (double v : product->pSymbol->entries) {
        if (m_nLotPresetCount >= 5)
            break;
        m_fLotPresets[m_nLotPresetCount++] = static_cast<float>(v);
    }
    for (int i = 0; i < 5; ++i) {
        CPngButtonEx& button = m_buttonLotPreset[i];
        if (!button.m_hWnd)
            continue;
        if (i < m_nLotPresetCount) {
            button.SetWindowText(FormatLotCaption(m_fLotPresets[i]));
            button.Invalidate();
            // A refill while the ticket shows its result must not bring the preset buttons back,
            // so they get their captions but stay hidden.
            button.ShowWindow(m_nState == TICKET_STATE_RESULT ? SW_HIDE : SW_SHOW);
        } else {
            button.SetWindowText(u"");
            button.ShowWindow(SW_HIDE);
        }
    }
}

// ---- quotes ----------------------------------------------------------------------------------------------------

void CDlgOdd::RefreshQuote(const TicketQuote& quote) {
    if (!IsUsableQuote(quote)) {
        WriteLog(1, u"order ticket: quote of %S with a bad price dropped", quote.strCode.c_str());
        return;
    }
    const std::string& code = quote.strCode;
    m_mapQuotes[code] = quote;
    const bool bOwn = code == m_strSymbol;
    // The margin figure depends on this rate as well, so its quote asks for a repaint even when
    // the ticket is for another product.
    if (code == "USDCNY")
        UpdateMarginEstimate();
    if (bOwn && m_nState == TICKET_STATE_INPUT) {
        m_quote = quote;
        m_param.dPrice = m_nDirection == 1 ? quote.dBuy : quote.dSell;
        // m_mapPrevQuotes is written at the end of this method, so here it still holds the quote
        // before this one. Storing the new quote earlier would make the two equal and no move
        // would ever show.
        auto prev = m_mapPrevQuotes.find(code);
        m_bPriceMoved = FALSE;
        if (prev != m_mapPrevQuotes.end()) {
            // The move is judged by dLast, with changes up to 0.00001 counted as none. On an
            // unchanged price m_bPriceMoved goes off but m_bPriceRose keeps the last direction.
            if (quote.dLast > prev->second.dLast + 0.00001) {
                m_bPriceMoved = TRUE;
                m_bPriceRose = TRUE;
            } else if (quote.dLast < prev->second.dLast - 0.00001) {
                m_bPriceMoved = TRUE;
                m_bPriceRose = FALSE;
            }
        }
        if (m_nOrderType == 0) {
            UpdateDeviationBand();
            UpdateSlTpHints();
        }
        // A default pending price follows the market, so that it stays inside the band shown beside it.
        FollowDefaultPendingPrice();
        // On the pending page the estimate counts from the price box, so it has to come after
        // FollowDefaultPendingPrice has moved that price.
        EstimateSlTpProfit();
        if (m_hWnd && IsWindowVisible()) {
            if (m_nOrderType == 0) {
                // The direction row is drawn at once, without waiting for the paint message that
                // Invalidate leads to.
                CClientDC dc(this);
                DrawDirectionRow(&dc);
            }
            Invalidate();
        }
    }
    m_mapPrevQuotes[code] = quote;
}

// Computes and stores nothing; it only requests a repaint. Without a window there is nothing to
// do.
void CDlgOdd::UpdateMarginEstimate() {
    if (m_hWnd)
        Invalidate();
}

// ---- the product -----------------------------------------------------------------------------------------------

void CDlgOdd::ApplyProduct(const TradeProduct& product) {
    CTradeData* store = CTradeData::GetInstance();
    const ZEP4_DATA_SYMBOL* symbol = product.pSymbol;
    if (!symbol)
        return;
    // The mapped code is the key for quotes, remembered inputs and point values. If the mapping
    // gives nothing, the symbol's own name serves as the key.
    m_strSymbol = TextAfterSlashA(store->MapSymbolCode(CStringToAnsi(symbol->Name)));
    if (m_strSymbol.empty())
        m_strSymbol = CStringToAnsi(symbol->Name);
    m_nDigits = symbol->Digits;
    // The ratio divides the stop distances below, so a ratio of 0 is replaced by 1.
    m_nPipsRatio = symbol->GetPipsRatio() != 0 ? symbol->GetPipsRatio() : 1;
    m_dMinLots = symbol->minVolume;
    m_dMaxLots = symbol->maxVolume;
    m_dLotStep = symbol->volumeStep;
    // The platform's distance is divided by the pips ratio: a StopLevel of 30 with a ratio of 10
    // gives 3. Multiplied by m_dPipValue, say 0.1, this is a price distance of 0.3, the form in
    // which the default levels and hints use it. The cast keeps the fraction, so 25 gives 2.5.
    m_dMinStopDist = static_cast<double>(symbol->StopLevel) / m_nPipsRatio;
    m_dMaxStopDist = static_cast<double>(symbol->MaxStopL) / m_nPipsRatio;
    m_nMaxRange = symbol->uRange_ != 0 ? symbol->uRange_ : 1;
    m_nContract = symbol->Contract;
    m_dPipValue = store->PipsToValue(m_strSymbol);
    m_dPointSize = store->GetPointSize(m_strSymbol);
    // The ticket's quote subscription follows the applied product (released when the ticket hides).
    const int code = static_cast<int>(product.nCodeId);
    // Applying the same product again, as a rule update does, leaves the subscription alone. The
    // old code is handed over together with the new one, so m_nSubscribedCode must change only
    // after the call.
    if (code != m_nSubscribedCode && m_hWnd) {
        CDataInterface::GetInstance()->ReplaceSubscription(m_nSubscribedCode, code, true);
        m_nSubscribedCode = code;
    }
    if (m_editLots.m_hWnd) {
        m_editLots.m_nDecimals = 2;
        m_editLots.m_dMin = 0;
        m_editLots.m_dMax = m_dMaxLots > 0 ? m_dMaxLots : 99999;
    }
    // On the market page this box holds the accepted deviation, not a price, hence the range as
    // its maximum. The pending page's limits come from ConfigurePriceInput.
    if (m_nOrderType == 0 && m_editPrice.m_hWnd)
        m_editPrice.m_dMax = m_nMaxRange;
}

// One box serves two purposes: a price with the product's decimals on the pending page, a whole
// number of deviation points on the market page.
void CDlgOdd::ConfigurePriceInput() {
    if (!m_editPrice.m_hWnd)
        return;
    if (m_nOrderType == 1) {
        m_editPrice.m_bInteger = FALSE;
        m_editPrice.m_nDecimals = m_nDigits;
        m_editPrice.m_dMin = 0;
        m_editPrice.m_dMax = 99999.999;
    } else {
        m_editPrice.m_bInteger = TRUE;
        m_editPrice.m_nDecimals = 0;
        m_editPrice.m_dMin = 0;
        m_editPrice.m_dMax = m_nMaxRange;
        CString text;
        text.Format(u"%d", static_cast<int>(m_nMaxRange));
        // This overwrites whatever the box held, so a remembered band has to be applied after this
        // call, as OnProductSelChange does.
        m_editPrice.SetWindowTextW(text);
    }
}

void CDlgOdd::ConfigureSlTpInputs() {
    if (!m_editStopLoss.m_hWnd)
        return;
    for (CTradeEdit2* edit : {&m_editStopLoss, &m_editTakeProfit}) {
        edit->m_bInteger = FALSE;
        if (m_bSlTpByPoints) {
            edit->m_nDecimals = PointDecimals(m_nPipsRatio);
            // Points may be negative: a level on the far side of the reference converts to a
            // negative count in PriceToPointsTexts. A price may not, so the other branch starts at
            // 0.
            edit->m_dMin = -999999;
            edit->m_dMax = edit == &m_editStopLoss ? 999999 : 999999.9999;
        } else {
            edit->m_nDecimals = m_nDigits;
            edit->m_dMin = 0;
            edit->m_dMax = 999999.9999;
        }
    }
    // The points switch is usable while at least one of the two stops is on. OnSlTpSwitch and
    // ArmFromInput repeat this rule whenever they change a stop's switch.
    if (m_chkPoints.m_hWnd)
        m_chkPoints.EnableWindow(m_chkStopLoss.m_bChecked || m_chkTakeProfit.m_bChecked);
}

// Selects a product as if the trader had picked it. A name that isn't found, or a product that
// isn't in the list, leaves the ticket unchanged.
void CDlgOdd::SelectProductByName(const std::string& symbol) {
    if (m_nState != TICKET_STATE_INPUT || !m_comboProduct.m_hWnd)
        return;
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(symbol));
    if (!product || !product->pSymbol)
        return;
    const DWORD_PTR id = product->pSymbol->id;
    for (int i = 0; i < m_comboProduct.GetCount(); ++i)
        if (m_comboProduct.GetItemData(i) == id) {
            // SetCurSel sends no selection message to the parent, so the handler has to be called
            // by hand for the ticket to follow the list.
            m_comboProduct.SetCurSel(i);
            OnProductSelChange();
            return;
        }
}

// Adds a product if it has a known quote code, is marked to be shown, may be traded and is in its
// trading session now. FALSE covers a refused product as well as one already listed, so repeated
// calls make no duplicates. The item data holds the symbol id, by which the list is searched
// everywhere.
BOOL CDlgOdd::AddProductToList(const TradeProduct& product) {
    const ZEP4_DATA_SYMBOL* symbol = product.pSymbol;
    if (!symbol || !m_comboProduct.m_hWnd)
        return FALSE;
    const int codeId = static_cast<int>(product.nCodeId);
    if (!CData::GetInstance()->m_dict.HasCode(codeId))
        return FALSE;
    CKBItem rule;
    CTradeData* store = CTradeData::GetInstance();
    if (!store->GetQuoteStatus(codeId, rule) || rule.m_nShow == 0)
        return FALSE;
    if (symbol->uTradeState != 1 || !IsInTradingSessionNow(symbol->id))
        return FALSE;
    for (int i = 0; i < m_comboProduct.GetCount(); ++i)
        if (m_comboProduct.GetItemData(i) == symbol->id)
            return FALSE;
    const CString name =
        store->GetSymbolShowName(CStringToAnsi(symbol->Name));
    int position = m_comboProduct.GetCount();
    if (CClientConfig::GetInstance()->GetIniInt(u"FUNCCTL", u"orderlist-sequence", 1) != 0 && symbol->type != 2) {
        // Dated contracts (type 2) gather at the end of the list.
        const CInterfaceSymbol* table = CInterfaceSymbol::GetInstance();
        // An undated product goes in front of the first dated one: with A, B and a dated contract
        // listed, the new one gets position 2 and the contract moves to 3. With the setting off,
        // or for a dated contract, the entry goes to the end.
        for (int i = 0; i < m_comboProduct.GetCount(); ++i) {
            const ZEP4_DATA_SYMBOL* listed = table->Find(static_cast<std::uint32_t>(m_comboProduct.GetItemData(i)));
            if (listed && listed->type == 2) {
                position = i;
                break;
            }
        }
    }
    const int index = m_comboProduct.InsertString(position, name);
    m_comboProduct.SetItemData(index, symbol->id);
    return TRUE;
}

// Refills the list and selects without calling OnProductSelChange, so the inputs stay as they are.
void CDlgOdd::RebuildProductList() {
    if (!m_comboProduct.m_hWnd)
        return;
    const int selected = m_comboProduct.GetCurSel();
    // The id is read before ResetContent, which drops the items with their data. It is the
    // fallback when the ticket has no current product.
    const DWORD_PTR selectedId = selected >= 0 ? m_comboProduct.GetItemData(selected) : 0;
    m_comboProduct.ResetContent();
    for (const auto& [code, product] : CTradeData::GetInstance()->GetProducts())
        if (product)
            AddProductToList(*product);
    // Only the ticket's own product is selected again: a list showing another product than the one the order is
    // built for would mislead.
    const TradeProduct* own = CurrentProduct();
    const DWORD_PTR ownId = own && own->pSymbol ? own->pSymbol->id : selectedId;
    // If the wanted product did not get back into the list, for example because its session has
    // ended, the list stays without a selection while the ticket keeps its product.
    m_comboProduct.SetCurSel(-1);
    for (int i = 0; i < m_comboProduct.GetCount(); ++i)
        if (m_comboProduct.GetItemData(i) == ownId) {
            m_comboProduct.SetCurSel(i);
            break;
        }
}

// Moves the whole ticket to the selected product, in a fixed order: rules first, then box limits
// and presets, then the remembered inputs that are checked against them, then the quote, and last
// the texts derived from all of these.
void CDlgOdd::OnProductSelChange() {
    const int selected = m_comboProduct.GetCurSel();
    if (selected < 0 || m_nState != TICKET_STATE_INPUT)
        return;
    const ZEP4_DATA_SYMBOL* symbol =
        CInterfaceSymbol::GetInstance()->Find(static_cast<std::uint32_t>(m_comboProduct.GetItemData(selected)));
    if (!symbol)
        return;
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductInfoW(symbol->Source);
    if (!product)
        return;
    ApplyProduct(*product);
    m_strKeptPendingPrice.Empty();
    // A price typed for the former product says nothing about this one, so it must not stop the
    // default from following the new market.
    m_bPendingPriceTyped = FALSE;
    ResetForProduct(m_strSymbol);
    ConfigurePriceInput();
    FillLotPresets();
    LoadOrderInfo(m_strSymbol, &m_orderInfo);
    ApplyRememberedInputs(m_nOrderType == 0, TRUE);
    GetProductCurrentQuote(m_strSymbol, &m_mapQuotes, m_quote);
    m_bPriceMoved = FALSE;
    if (m_nOrderType == 1) {
        // This replaces the price text that ApplyRememberedInputs wrote, and it needs the quote
        // fetched just above.
        SetDefaultPendingPrice();
    } else {
        UpdateDeviationBand();
        UpdateSlTpHints();
    }
    EstimateSlTpProfit();
    ConfigureSlTpInputs();
    if (m_hWnd)
        Invalidate();
}

// ---- side, kind and defaults -----------------------------------------------------------------------------------

void CDlgOdd::OnSideRadio(BOOL bBuy) {
    // Throughout the ticket 1 is a buy and 0 a sell.
    m_nDirection = bBuy ? 1 : 0;
    if (m_radioBuy.m_hWnd) {
        m_radioBuy.SetCheck(bBuy);
        m_radioSell.SetCheck(!bBuy);
    }
    AfterSideChange();
}

void CDlgOdd::OnKindRadio(int nKind) {
    m_nPendingKind = nKind;
    // The side follows from the kind, so this has to come before AfterSideChange, which computes
    // with m_nDirection.
    OnPendingKindChange();
    for (int k = 0; k < 4; ++k)
        if (m_radioKind[k].m_hWnd)
            m_radioKind[k].SetCheck(k == nKind);
    AfterSideChange();
}

void CDlgOdd::OnPendingKindChange() {
    // Kinds 0 and 2 are buys, 1 and 3 sells. A value outside 0 to 3 leaves the side as it was.
    if (m_nPendingKind >= 0 && m_nPendingKind <= 3)
        m_nDirection = (m_nPendingKind == 0 || m_nPendingKind == 2) ? 1 : 0;
    // A change of kind replaces a typed price too, since the default lies elsewhere for each kind,
    // and from then on the price follows the market again.
    if (m_nOrderType == 1)
        SetDefaultPendingPrice();
}

void CDlgOdd::AfterSideChange() {
    // A stop typed or filled before stays as it is: a level is only ever what the trader typed or switched on (a
    // level on the wrong side of the new side is drawn red and refused at submit).
    if (m_nOrderType == 0) {
        UpdateDeviationBand();
        UpdateSlTpHints();
    }
    EstimateSlTpProfit();
    UpdateSubmitImage();
    if (m_hWnd)
        Invalidate();
}

void CDlgOdd::SetDefaultPendingPrice() {
    const double price = DefaultPendingPrice(m_nPendingKind, m_quote.dBuy, m_quote.dSell, m_dMinStopDist * m_dPipValue);
    // Marks the price as a default, so that FollowDefaultPendingPrice may move it with later
    // quotes. StepPrice sets the flag again.
    m_bPendingPriceTyped = FALSE;
    if (m_editPrice.m_hWnd)
        m_editPrice.SetWindowTextW(CBullionTradeWnd::FormatPrice(price, m_nDigits));
}

void CDlgOdd::FollowDefaultPendingPrice() {
    // A market order, an order being changed and a price of the trader's own are left alone; the
    // last of these is why the flag must be set as soon as the trader touches the price.
    if (m_nOrderType != 1 || m_bModify || m_bPendingPriceTyped || !m_editPrice.m_hWnd)
        return;
    const double price = DefaultPendingPrice(m_nPendingKind, m_quote.dBuy, m_quote.dSell, m_dMinStopDist * m_dPipValue);
    const CString text = CBullionTradeWnd::FormatPrice(price, m_nDigits);
    CString shown;
    m_editPrice.GetWindowText(shown);
    // Comparing the formatted texts avoids rewriting the box when a quote changes nothing within
    // the shown digits.
    if (text == shown)
        return;
    // A caret the trader placed in the box stays where it was.
    const bool bFocused = CWnd::GetFocus() == &m_editPrice;
    int start = 0, end = 0;
    if (bFocused)
        m_editPrice.GetSel(start, end);
    m_editPrice.SetWindowTextW(text);
    if (bFocused)
        m_editPrice.SetSel(start, end);
}

double CDlgOdd::SlTpReference() const {
    // The platform measures a market order's stops from the price its position will close at.
    if (m_nOrderType == 0)
        return m_nDirection == 1 ? m_quote.dSell : m_quote.dBuy;
    // On the pending page the levels count from the price in the box, whether default or typed, so
    // whatever changes that text must be followed by a new estimate.
    return EditValue(m_editPrice);
}

// Writes the nearest allowed levels. With a reference of 2000.00 and a distance of 0.30, a buy
// gets a stop-loss of about 1999.70 and a take-profit of about 2000.30, a sell the reverse. A stop
// whose switch is off is skipped, so the switch has to be on before the call.
void CDlgOdd::FillDefaultSlTp(BOOL bStopLoss, BOOL bTakeProfit) {
    if (!m_editStopLoss.m_hWnd)
        return;
    const double reference = SlTpReference();
    const double d = m_dMinStopDist * m_dPipValue;
    const bool bBuy = m_nDirection == 1;
    // The last argument is true for the level above the reference and false for the one below it,
    // so it swaps with the side.
    const CString stopLoss = FormatPriceRoundedToTen(bBuy ? reference - d : reference + d, m_nDigits, !bBuy);
    const CString takeProfit = FormatPriceRoundedToTen(bBuy ? reference + d : reference - d, m_nDigits, bBuy);
    CString points;
    CString format;
    // Builds the format in two steps: the doubled percent sign survives, so one decimal gives
    // "%.1f". In points mode both stops get the same unsigned distance, because the side is put in
    // when points become a price.
    format.Format(u"%%.%df", PointDecimals(m_nPipsRatio));
    points.Format(format, m_dMinStopDist);
    if (bStopLoss && m_chkStopLoss.m_bChecked)
        m_editStopLoss.SetWindowTextW(m_bSlTpByPoints ? points : stopLoss);
    if (bTakeProfit && m_chkTakeProfit.m_bChecked)
        m_editTakeProfit.SetWindowTextW(m_bSlTpByPoints ? points : takeProfit);
}

// Runs after the switch has changed and brings the input in line with it; the box's state is the
// order, the text the result.
void CDlgOdd::OnSlTpSwitch(BOOL bStopLoss) {
    CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
    CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    if (!box.m_hWnd)
        return;
    // A typed level stays in the input either way: the switch alone says whether it goes with the order.
    if (box.m_bChecked) {
        // Just one of the two flags is true here, so the other stop's text isn't touched even if
        // its switch is on.
        if (!HoldsLevel(edit))
            FillDefaultSlTp(bStopLoss, !bStopLoss);
        // A default that is no level (no price yet) leaves the switch off.
        if (!HoldsLevel(edit)) {
            box.m_bChecked = FALSE;
            box.Invalidate();
        } else if (edit.m_hWnd && edit.IsWindowVisible() && edit.IsWindowEnabled() && m_hWnd && IsWindowVisible()) {
            // The level switched on takes the keys with its figure selected, as the stop window's switch does: the
            // level typed next replaces the default (left on the switch, the keys went nowhere and Enter sent the
            // default the trader had not typed).
            GotoDlgCtrl(&edit);
            edit.SetSel(0, -1);
        }
    } else if (!HoldsLevel(edit)) {
        // With the switch off, a leftover that is no level gives way to the unset text.
        edit.SetWindowTextW(m_strNotSet);
    }
    m_chkPoints.EnableWindow(m_chkStopLoss.m_bChecked || m_chkTakeProfit.m_bChecked);
    if (m_nOrderType == 0)
        UpdateSlTpHints();
    EstimateSlTpProfit();
    Invalidate();
}

// Works the other way round from OnSlTpSwitch: the text decides the switch. It leaves the text,
// the hints and the profit figures as they are.
void CDlgOdd::ArmFromInput(BOOL bStopLoss) {
    CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
    const CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    if (!box.m_hWnd || !edit.m_hWnd)
        return;
    // A figure on its way (a malformed or not yet whole one) leaves the switch as the trader set it: the send judges
    // the figure and refuses it by the box's name. Only a level typed arms it and only a cleared box disarms it.
    CString text;
    edit.GetWindowText(text);
    const StopInput input = ReadStopInput(text, m_strNotSet);
    if (input != StopInput::Level && input != StopInput::None)
        return;
    const BOOL bArmed = input == StopInput::Level ? TRUE : FALSE;
    if (box.m_bChecked == bArmed)
        return;
    box.m_bChecked = bArmed;
    box.Invalidate();
    if (m_chkPoints.m_hWnd)
        m_chkPoints.EnableWindow(m_chkStopLoss.m_bChecked || m_chkTakeProfit.m_bChecked);
}

void CDlgOdd::OnPointsSwitch() {
    m_bSlTpByPoints = m_chkPoints.m_hWnd && m_chkPoints.m_bChecked;
    // The decimals and limits of the new mode are set before the converted figures are written
    // into the boxes.
    ConfigureSlTpInputs();
    if (m_bSlTpByPoints)
        PriceToPointsTexts();
    else
        PointsToPriceTexts();
    if (m_nOrderType == 0)
        UpdateSlTpHints();
    if (m_hWnd)
        Invalidate();
}

// Expects prices in the boxes and turns them into distances from the reference. For a buy at
// reference 2000.00 with a pip value of 0.1, a stop-loss of 1998.50 becomes 15 and a take-profit
// of 2003.00 becomes 30. A pip value of 0 would divide by zero, so the texts then stay as they
// are.
void CDlgOdd::PriceToPointsTexts() {
    if (!m_editStopLoss.m_hWnd || m_dPipValue == 0)
        return;
    const double reference = SlTpReference();
    const bool bBuy = m_nDirection == 1;
    CString format;
    format.Format(u"%%.%df", PointDecimals(m_nPipsRatio));
    for (int i = 0; i < 2; ++i) {
        CTradeEdit2& edit = i == 0 ? m_editStopLoss : m_editTakeProfit;
        const BOOL bOn = i == 0 ? m_chkStopLoss.m_bChecked : m_chkTakeProfit.m_bChecked;
        if (!bOn)
            continue;
        CString text;
        edit.GetWindowText(text);
        const double value = InputNumber(edit);
        // A zero is not converted, or it would turn into the whole reference price counted in
        // points. An empty or unset box shows the unset text, a typed zero shows "0".
        if (std::fabs(Rounded4(value)) < 0.00001) {
            edit.SetWindowTextW(text.IsEmpty() || text == m_strNotSet ? m_strNotSet : CString(u"0"));
            continue;
        }
        const bool bBelow = (i == 0) == bBuy; // a buy's stop-loss and a sell's take-profit lie below
        const double points = bBelow ? (reference - value) / m_dPipValue : (value - reference) / m_dPipValue;
        CString out;
        out.Format(format, points);
        edit.SetWindowTextW(out);
    }
}

// The reverse of PriceToPointsTexts, and it does nothing while the points box is still checked.
// The distance is added to or taken from the reference by side and stop.
void CDlgOdd::PointsToPriceTexts() {
    if (!m_editStopLoss.m_hWnd || (m_chkPoints.m_hWnd && m_chkPoints.m_bChecked))
        return;
    const double reference = SlTpReference();
    const bool bBuy = m_nDirection == 1;
    CString format;
    format.Format(u"%%.%df", m_nDigits);
    for (int i = 0; i < 2; ++i) {
        CTradeEdit2& edit = i == 0 ? m_editStopLoss : m_editTakeProfit;
        const BOOL bOn = i == 0 ? m_chkStopLoss.m_bChecked : m_chkTakeProfit.m_bChecked;
        if (!bOn)
            continue;
        CString text;
        edit.GetWindowText(text);
        const double points = static_cast<float>(InputNumber(edit));
        if (std::fabs(Rounded4(points)) < 0.00001) {
            edit.SetWindowTextW(text.IsEmpty() || text == m_strNotSet ? m_strNotSet : CString(u"0"));
            continue;
        }
        const bool bBelow = (i == 0) == bBuy;
        const double price =
            bBelow ? std::fabs(points * m_dPipValue - reference) : std::fabs(points * m_dPipValue + reference);
        CString out;
        out.Format(format, price);
        edit.SetWindowTextW(out);
    }
}

// ---- derived texts ---------------------------------------------------------------------------------------------

void CDlgOdd::UpdateDeviationBand() {
    m_strDeviationBand.Empty();
    const TradeProduct* product = CurrentProduct();
    if (!product || !product->pSymbol)
        return;
    const unsigned points = SlippageRangeForAccount(*product->pSymbol, CTradeData::GetInstance()->GetAccount().Status);
    if (points == 0) { // the platform checks no deviation: the order fills at any price
        m_strDeviationBand = TicketText(64973);
        return;
    }
    const double reference = m_nDirection == 1 ? m_quote.dBuy : m_quote.dSell;
    // The range is in units of the last digit: 50 points with 2 digits are 0.50, so a reference of
    // 2000.00 shows as 1999.50 to 2000.50.
    const double span = points * std::pow(10.0, -m_nDigits);
    m_strDeviationBand.Format(u"(%s - %s)", CBullionTradeWnd::FormatPrice(reference - span, m_nDigits),
                              CBullionTradeWnd::FormatPrice(reference + span, m_nDigits));
}

void CDlgOdd::UpdateSlTpHints() {
    m_strStopLossHint.Empty();
    m_strTakeProfitHint.Empty();
    // The hints are price limits and mean nothing beside a point count, so both stay empty in
    // points mode.
    if (m_bSlTpByPoints)
        return;
    const double d = m_dMinStopDist * m_dPipValue;
    const double reference = SlTpReference();
    if (m_nDirection == 1) {
        // For a buy at reference 2000.00 and a distance of 0.30 the hints are ≤1999.70 and
        // ≥2000.30; for a sell the two signs and limits change places.
        m_strStopLossHint = u"≤" + CBullionTradeWnd::FormatPrice(reference - d, m_nDigits);
        m_strTakeProfitHint = u"≥" + CBullionTradeWnd::FormatPrice(reference + d, m_nDigits);
    } else {
        m_strStopLossHint = u"≥" + CBullionTradeWnd::FormatPrice(reference + d, m_nDigits);
        m_strTakeProfitHint = u"≤" + CBullionTradeWnd::FormatPrice(reference - d, m_nDigits);
    }
}

// Recomputes the profit shown for each stop. Both figures start at 0 and "---", and they stay so
// unless the switch is on and all the figures can be used; that way no amount from earlier inputs
// is left standing.
void CDlgOdd::EstimateSlTpProfit() {
    const double lots = EditValue(m_editLots);
    const double reference = SlTpReference();
    const bool bBuy = m_nDirection == 1;
    // The lots, and on the pending page and the change-order ticket the price the levels count from, are read as the
    // submit reads them: a figure it would refuse ("0x10", "0,5", "-0.1") gives no profit at all.
    const auto taken = [](const CTradeEdit2& edit, int nDecimals) {
        CString text;
        if (edit.m_hWnd)
            edit.GetWindowText(text);
        double value = 0;
        return ReadTypedNumber(text, nDecimals, false, &value) && value > 0;
    };
    const bool bFiguresTaken =
        taken(m_editLots, kTypedNumberAnyDecimals) && (m_nOrderType == 0 || taken(m_editPrice, m_nDigits));
    // The figure runs from the price the order opens at; the band and the point count from the reference.
    const double entry = m_nOrderType == 0 ? (bBuy ? m_quote.dBuy : m_quote.dSell) : reference;
    for (int i = 0; i < 2; ++i) {
        double& value = i == 0 ? m_dStopLossProfit : m_dTakeProfitProfit;
        CString& text = i == 0 ? m_strStopLossProfit : m_strTakeProfitProfit;
        value = 0;
        text = u"---";
        const CMySkinCheckBox& box = i == 0 ? m_chkStopLoss : m_chkTakeProfit;
        const CTradeEdit2& edit = i == 0 ? m_editStopLoss : m_editTakeProfit;
        if (!box.m_hWnd || !box.m_bChecked || !bFiguresTaken)
            continue;
        // Only a figure the submit would take shows a profit: one that is no number of the box's form ("-0.1",
        // "0.50.01") shows none, as a level outside its band, which is no exit of this order (a stop-loss on the
        // profit side would read as a gain).
        double typed = 0;
        CString typedText;
        edit.GetWindowText(typedText);
        // The sign is not accepted here, and a figure below 0.001 counts as no level.
        if (!ReadTypedNumber(typedText, edit.m_nDecimals, false, &typed) || std::fabs(typed) < 0.001)
            continue;
        const bool bBelow = (i == 0) == bBuy; // a buy's stop-loss and a sell's take-profit lie below
        // Without a reference price there is no band to measure against, so the check is left out.
        if (reference > 0 && IsOutOfAllowedRange(typed, reference, bBelow ? BAND_BELOW : BAND_ABOVE))
            continue;
        double exit = typed;
        if (m_bSlTpByPoints) {
            exit = bBelow ? reference - typed * m_dPipValue : reference + typed * m_dPipValue;
        }
        const double unit = std::pow(10.0, -m_nDigits);
        const double diff = bBuy ? (exit - entry) / unit : (entry - exit) / unit;
        // Rounding to whole points removes floating-point noise before it is multiplied up. For a
        // buy of 0.1 lots from 2000.50 to 2003.50 with 2 digits and a contract of 100, the
        // difference is 300 points and the amount 0.1 * 300 * 100 * 0.01 = 30.
        double amount = lots * std::round(diff) * m_nContract * unit;
        CTradeData::GetInstance()->EstimateProfit(amount, bBuy, entry, exit, m_strSymbol);
        value = amount;
        text.Format(u"%.2f", amount);
    }
}

// ---- steps, presets, expand ------------------------------------------------------------------------------------

void CDlgOdd::StepPrice(BOOL bUp) {
    if (!m_editPrice.m_hWnd)
        return;
    // Stepping counts as typing: the next quote must not replace the price the trader has just
    // stepped to.
    if (m_nOrderType == 1)
        m_bPendingPriceTyped = TRUE;
    // The pending price moves by the product's point size, the market page's deviation by 1, as
    // that box takes whole numbers.
    const double step = m_nOrderType == 1 ? m_dPointSize : 1.0;
    bUp ? m_editPrice.AddValue(step) : m_editPrice.MinusValue(step);
}

void CDlgOdd::StepLots(BOOL bUp) {
    if (!m_editLots.m_hWnd)
        return;
    // The lots of an existing order can't be changed on this ticket, so the step only makes sure
    // the box is disabled.
    if (m_bModify) {
        m_editLots.EnableWindow(FALSE);
        return;
    }
    if (bUp) {
        m_editLots.AddValue(m_dLotStep);
        return;
    }
    const double value = EditValue(m_editLots);
    // Stepping down goes through LotsStepDown, which is given the product's minimum. When it
    // returns the same value the text is left alone, so it isn't reformatted for nothing.
    const double next = LotsStepDown(value, m_dMinLots, m_dLotStep);
    if (next == value)
        return;
    CString text;
    text.Format(u"%.2f", next);
    m_editLots.SetWindowTextW(text);
}

void CDlgOdd::StepStopLoss(BOOL bUp) {
    StepStopLevel(TRUE, bUp);
}

void CDlgOdd::StepTakeProfit(BOOL bUp) {
    StepStopLevel(FALSE, bUp);
}

void CDlgOdd::StepStopLevel(BOOL bStopLoss, BOOL bUp) {
    CMySkinCheckBox& box = bStopLoss ? m_chkStopLoss : m_chkTakeProfit;
    CTradeEdit2& edit = bStopLoss ? m_editStopLoss : m_editTakeProfit;
    if (!box.m_hWnd || !edit.m_hWnd)
        return;
    if (!HoldsLevel(edit)) {
        // An unset stop has nothing to step: the arrow starts it at its default level, as its switch does.
        box.m_bChecked = TRUE;
        box.Invalidate();
        OnSlTpSwitch(bStopLoss);
        return;
    }
    // A level kept in the box with its switch off isn't part of the order, so the arrows don't
    // move it.
    if (!box.m_bChecked)
        return;
    const double step = m_bSlTpByPoints ? 1.0 : m_dPointSize;
    bUp ? edit.AddValue(step) : edit.MinusValue(step);
}

void CDlgOdd::OnLotPreset(int nIndex) {
    // Slots past the loaded count hold 0 and are refused.
    if (nIndex < 0 || nIndex >= m_nLotPresetCount || !m_editLots.m_hWnd)
        return;
    CString text;
    // A preset below the product's minimum is raised to it: 0.01 with a minimum of 0.10 enters
    // 0.10.
    text.Format(u"%.2f", std::max(m_dMinLots, static_cast<double>(m_fLotPresets[nIndex])));
    // The lots box takes the keys from the preset button first: the preset then shows wholly selected there and the
    // figure typed next replaces it, instead of going to the button.
    if (m_editLots.IsWindowVisible() && m_editLots.IsWindowEnabled())
        GotoDlgCtrl(&m_editLots);
    m_editLots.SetWindowTextW(text);
}

void CDlgOdd::OnMoreLess() {
    // A visitor login can't open the expanded part.
    if (CState::GetInstance()->m_bVisitorLogin)
        return;
    m_bExpanded = !m_bExpanded;
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, kWidth, m_bExpanded ? kExpandedHeight : kHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Runs after m_bExpanded has changed, so that the controls shown match the new height.
    ShowControlsForState();
}

// ---- trade-data events -----------------------------------------------------------------------------------------

void CDlgOdd::OnDataChanged(WPARAM nCode, LPARAM lParam) {
    switch (nCode) {
    case TRADE_CODE_SYMBOL_UPDATED: {
        // The product's rules changed: limits, distances, digits, ranges and derived texts follow; the inputs are
        // the user's and stay, and a submitting or answered ticket is left alone.
        if (m_nState != TICKET_STATE_INPUT)
            return;
        const TradeProduct* product = CurrentProduct();
        // For this code lParam is the id of the changed symbol, and only a match with the ticket's
        // own product touches the limits and texts.
        if (product && product->pSymbol && product->pSymbol->id == static_cast<std::uint32_t>(lParam)) {
            ApplyProduct(*product);
            if (m_nOrderType == 1 && m_editPrice.m_hWnd) {
                // Just the decimals are refreshed. ConfigurePriceInput isn't used in this handler
                // because on the market page it would overwrite the trader's deviation; there
                // ApplyProduct has already set the new maximum.
                m_editPrice.m_nDecimals = m_nDigits;
            }
            ConfigureSlTpInputs();
            if (m_nOrderType == 0) {
                UpdateDeviationBand();
                UpdateSlTpHints();
            }
            EstimateSlTpProfit();
            if (m_hWnd)
                Invalidate();
        } else if (const ZEP4_DATA_SYMBOL* symbol =
                       CInterfaceSymbol::GetInstance()->Find(static_cast<std::uint32_t>(lParam));
                   symbol && symbol->type == 2 && symbol->uTradeState == 1) {
            // An update of another product matters only if it is a dated contract that may now be
            // traded: it joins the list without a rebuild, and AddProductToList turns it away if
            // it is already there.
            if (const TradeProduct* added = CTradeData::GetInstance()->FindProductInfoW(symbol->Source))
                AddProductToList(*added);
        }
        return;
    }
    case TRADE_CODE_SYMBOL_ADDED:
    case TRADE_CODE_SYMBOL_DELETED:
    case TRADE_CODE_TRADETIME_ADDED:
    case TRADE_CODE_HOLIDAY_UPDATED:
    case TRADE_CODE_HOLIDAY_ADDED:
    case 160:
        UpdateLang();
        return;
    case 181:
        if (m_hWnd)
            Invalidate();
        return;
    default:
        return;
    }
}
