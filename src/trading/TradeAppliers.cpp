// Position and deal appliers of the session controller: one holding per open position with its margin and profit,
// the per-product summaries, the store's two totals, the trade-list pane's rows, the chart lines and the windows
// waiting for an answer; deals become trade-event texts and trade-event log lines.

#include <cstring>
#include <map>
#include <string_view>

#include "core/BehaviorStats.h"
#include "core/LogWriter.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/MoneyConversion.h"
#include "core/PriceMath.h"
#include "marketdata/TradingSessionChecks.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "session/QdConSession.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeEntryHelpers.h"
#include "trading/ServerRetText.h"
#include "trading/TradeMessageCenter.h"

namespace {

// Keeps the store's holdings, its two running totals, the per-product summaries, the pane's rows
// and the chart lines in step as position and deal messages arrive. OnPositionUpdate chooses by
// status between ApplyPositionUpdate and ApplyPositionClose, while FillPositionRows feeds the
// positions already in the store through ApplyPositionAdd. The margin and profit kept in a stored
// holding are what come off the totals when it changes or closes. Deals pass through
// OnPositionEvent, live or replayed, and RoutePositionEvent picks their grids. A quote reprices
// holdings through RecomputeConvertedProducts, which returns the new profit sum and leaves the
// store's total to its caller.
constexpr std::uint8_t kPositionChanged = 1;
constexpr std::uint8_t kPositionClosed = 2;
constexpr std::uint8_t kPositionLevelsCancelled6 = 6;
constexpr std::uint8_t kPositionLevelsCancelled8 = 8;
constexpr int kReasonMarketClose = 8;
constexpr int kReasonPartialClose = 128;
constexpr int kChartPositionEvent = 3;

// Both bounds are exclusive, so 0.0005 counts as zero and 0.001 does not.
bool NearZero(double v) { return v > -0.001 && v < 0.001; }

// A holding made from a received position, linked to its product.
ZEP4_CHICANG_INDENT MakeHolding(const _st_Data2_Pos& position) {
    ZEP4_CHICANG_INDENT holding;
    CCommTools::CopyStruct(&holding, &position);
    holding.pProduct = ProductOfTradeSymbol(holding.symbol.Get());
    // Needs pProduct from the line above. The code thus follows from the product alone, and
    // RecomputeConvertedProducts relies on that when it reads it from one holding for the whole
    // product.
    holding.convcodeid = static_cast<std::uint32_t>(GetUsdConversionCode(holding.pProduct));
    return holding;
}

// The amount is lots times open price, so 0.5 lots at 2000 give 1000. The profit is the holding's
// stored totalprofit, so the profit has to be recalculated before the delta is taken.
HoldingDelta DeltaOf(const ZEP4_CHICANG_INDENT& h, double sign) {
    HoldingDelta d;
    d.strCode = h.symbol.Get();
    d.nSide = h.dir;
    d.dLots = sign * h.volume;
    d.dAmount = sign * h.volume * h.openprice;
    d.dProfit = sign * h.totalprofit;
    return d;
}

// True when the pane's deal page has a row of the deal.
bool PaneListsDeal(CDlgIndent& pane, std::uint32_t id) {
    // Starts at 1, so row 0 is never compared with the deal's id.
    for (int row = 1; row < pane.m_gridTodayDeal.GetRowCount(); ++row)
        if (_wtoi64(pane.m_gridTodayDeal.GetItemText(row, IndentColumns::DEAL_ID)) == id)
            return true;
    return false;
}

// The unit conversions of one product's sides, each taken when the first holding of that side needs it: all
// holdings of a product and side convert alike at one set of prices.
class SideConversions {
public:
    // The cache holds one product at a time, and a change of product drops all its slots. A value
    // is never refreshed while the product stays the same, so an instance must not outlive one set
    // of prices; RecomputeProductHoldings makes a new one for each call.
    double Of(int dir, const TradeProduct* pProduct) {
        if (pProduct != m_pProduct) {
            m_pProduct = pProduct;
            m_known[0] = m_known[1] = m_known[2] = false;
        }
        // Directions 1 and 2 have a slot each; all other values share the third.
        const int side = dir == 1 ? 0 : dir == 2 ? 1 : 2;
        if (!m_known[side]) {
            m_value[side] = PositionUnitConversion(dir, pProduct);
            m_known[side] = true;
        }
        return m_value[side];
    }

private:
    const TradeProduct* m_pProduct = nullptr;
    double m_value[3] = {};
    bool m_known[3] = {};
};

// The holding's floating and total profit, its swap and commission rounded to cents; conversions, when given,
// supplies the unit conversion of the holding's product and side.
double RecaleHoldingProfit(ZEP4_CHICANG_INDENT& holding, SideConversions* conversions) {
    // Without a linked product the holding's fields stay untouched and the caller gets 0.
    if (!holding.pProduct || !holding.pProduct->pSymbol) {
        WriteLog(2, u"RecaleChicangProfit error.");
        return 0;
    }
    const double profit = conversions
                              ? CalcPositionProfit(holding.dir, holding.pProduct, holding.openprice, holding.volume,
                                                   conversions->Of(holding.dir, holding.pProduct))
                              : CalcPositionProfit(holding.dir, holding.pProduct, holding.openprice, holding.volume);
    // Each part is rounded before the sum, so the total agrees with the parts as stored: a profit
    // of 12.344, a swap of -0.506 and a commission of -1 become 12.34 - 0.51 - 1 = 10.83.
    holding.floatprofit = RoundToDigits(2, profit);
    holding.swap = RoundToDigits(2, holding.swap);
    holding.commission = RoundToDigits(2, holding.commission);
    holding.totalprofit = holding.floatprofit + holding.swap + holding.commission;
    return holding.totalprofit;
}

} // namespace

// Takes the unit conversion afresh on each call, which suits single holdings; loops over a
// product's holdings share a SideConversions instead.
double RecaleChicangProfit(ZEP4_CHICANG_INDENT& holding) {
    return RecaleHoldingProfit(holding, nullptr);
}

// Writes the margin into the holding as well as returning it, so a caller can add the result to
// the total and later take the same figure off again. A holding without a linked product gets 0.
double CBullionTraderDlg::ComputeHoldingMargin(ZEP4_CHICANG_INDENT& holding) {
    if (!holding.pProduct || !holding.pProduct->pSymbol) {
        holding.margin = 0;
        return 0;
    }
    const ZEP4_DATA_SYMBOL& symbol = *holding.pProduct->pSymbol;
    // The holiday state is asked at each calculation, so the same holding can get a different
    // margin when it is computed again.
    const double perLot = IsProductOnHoliday(holding.pProduct->strQuoteCode) ? symbol.holidayMarginInitial
                                                                              : symbol.marginInitial;
    holding.margin = ScaleRoundedCents(perLot, holding.volume);
    return holding.margin;
}

void CBullionTraderDlg::AddHoldingToSummary(const ZEP4_CHICANG_INDENT& holding) {
    CTradeData::GetInstance()->AddProductInfo(DeltaOf(holding, 1));
}

void CBullionTraderDlg::RemoveHoldingFromSummary(const ZEP4_CHICANG_INDENT& holding) {
    // The delta keeps its positive sign here: the removal lies in the call, not in negative lots.
    CTradeData::GetInstance()->DeleteProductInfo(DeltaOf(holding, 1));
}

void CBullionTraderDlg::AdjustHoldingSummary(const ZEP4_CHICANG_INDENT& before, const ZEP4_CHICANG_INDENT& after) {
    // Code and side come from the new state only, so both states must belong to the same symbol
    // and side. A position going from 1.0 to 0.4 lots at 2000 gives -0.6 lots and an amount of
    // -1200.
    HoldingDelta d = DeltaOf(after, 1);
    const HoldingDelta old = DeltaOf(before, 1);
    d.dLots -= old.dLots;
    d.dAmount -= old.dAmount;
    d.dProfit -= old.dProfit;
    CTradeData::GetInstance()->AddProductInfo(d);
}

void CBullionTraderDlg::ApplyPositionAdd(const _st_Data2_Pos& position) {
    CTradeData* store = CTradeData::GetInstance();
    ZEP4_CHICANG_INDENT holding = MakeHolding(position);
    RecaleChicangProfit(holding);
    // Stands before any total, row or summary is touched, so a position that arrives twice is
    // counted once.
    if (store->FindPositionObject(holding.strPosId))
        return; // already held: the list and an add both brought it
    ZEP4_CHICANG_INDENT* stored = store->AddPositionObject(holding);
    if (m_pDlgIndent)
        m_pDlgIndent->InsertChiCangList(stored);
    TellChartLines(stored->pProduct, stored, kChartPositionEvent, 1);
    // m_dProfitTotal2 carries the sum of margins, whatever its name says. Margin and profit are
    // computed on the stored object, not on the local one, because an update or close later
    // subtracts what that object holds.
    store->m_dProfitTotal2 += ComputeHoldingMargin(*stored);
    store->m_dTotalFloatProfit += RecaleChicangProfit(*stored);
    AddHoldingToSummary(*stored);
    if (m_pDlgIndent)
        m_pDlgIndent->RefreshHoldingSummary(CStringToAnsi(position.symbol));
    if (m_pDlgPingCang)
        m_pDlgPingCang->OnPositionsChanged();
    // At most one of the two windows gets the answer, and the order ticket is asked first.
    if (m_pDlgOdd && m_pDlgOdd->HoldsPosition(position.posid))
        m_pDlgOdd->OnHeldPositionEvent(*stored);
    else if (m_pDlgFlashTrade && m_pDlgFlashTrade->m_order.pos == position.posid)
        m_pDlgFlashTrade->OnOrderAnswer(stored, 0);
    if (m_pDlgIndent) {
        m_pDlgIndent->UpdateAccountStrip();
        if (m_pDlgIndent->m_hWnd)
            m_pDlgIndent->Invalidate();
    }
    if (m_pDlgOdd)
        m_pDlgOdd->UpdateMarginEstimate();
    RebuildChartTradeLines();
}

void CBullionTraderDlg::ApplyPositionUpdate(const _st_Data2_Pos& position) {
    CTradeData* store = CTradeData::GetInstance();
    ZEP4_CHICANG_INDENT fresh = MakeHolding(position);
    ZEP4_CHICANG_INDENT* stored = store->FindPositionObject(fresh.strPosId);
    if (!stored)
        return; // no holding: neither total nor summary changes
    // Has to be a copy: stored is used again below as the updated holding, while the old margin,
    // profit and lots are still needed for the differences.
    const ZEP4_CHICANG_INDENT before = *stored;
    store->m_dProfitTotal2 -= before.margin;
    store->m_dTotalFloatProfit -= before.totalprofit;
    // The old figures are already off, so only the difference remains: with a total of 1200, a
    // margin going from 500 to 200 leaves 900. Both calls also fill fresh, which must happen
    // before it is written to the store.
    store->m_dProfitTotal2 += ComputeHoldingMargin(fresh);
    store->m_dTotalFloatProfit += RecaleChicangProfit(fresh);
    AdjustHoldingSummary(before, fresh);
    store->UpdatePositionObject(fresh);
    if (m_pDlgIndent) {
        m_pDlgIndent->UpdateChiCangList(stored, 0, 0, false);
        m_pDlgIndent->RefreshHoldingSummary(CStringToAnsi(position.symbol));
    }
    TellChartLines(stored->pProduct, stored, kChartPositionEvent, 1);
    if (m_pDlgOdd)
        m_pDlgOdd->UpdateMarginEstimate();
    RebuildChartTradeLines();
}

void CBullionTraderDlg::ApplyPositionClose(const _st_Data2_Pos& position) {
    CTradeData* store = CTradeData::GetInstance();
    ZEP4_CHICANG_INDENT closing = MakeHolding(position);
    RecaleChicangProfit(closing);
    ZEP4_CHICANG_INDENT* stored = store->FindPositionObject(closing.strPosId);
    // The totals give back the figures of the stored holding, since those were added to them, and
    // not the ones just calculated for the closing message.
    if (stored) {
        // A close without a holding leaves the totals and the summary alone: its values belong to no holding.
        store->m_dProfitTotal2 -= stored->margin;
        store->m_dTotalFloatProfit -= stored->totalprofit;
        CDeepReportData::GetInstance()->NotifyTradeDataChanged();
        // Must come before the removal, because stored points at the object that is about to leave
        // the store. The last argument is 0 for a close, where an add or update passes 1.
        TellChartLines(stored->pProduct, stored, kChartPositionEvent, 0);
        store->RemovePositionObject(closing.strPosId);
        // Repeated adding and subtracting of doubles leaves residue (0.1 + 0.2 - 0.3 is not
        // exactly 0), so the totals restart from a true zero once no position is left.
        if (store->GetPositionRows().empty()) {
            store->m_dProfitTotal2 = 0;
            store->m_dTotalFloatProfit = 0;
        }
        RemoveHoldingFromSummary(closing);
    }
    // Runs even when no holding was found, so a row of that id does not outlive its position.
    if (m_pDlgIndent) {
        m_pDlgIndent->RemoveChiCangList(&closing.strPosId);
        m_pDlgIndent->RefreshHoldingSummary(CStringToAnsi(position.symbol));
    }
    if (m_pDlgOdd)
        m_pDlgOdd->UpdateMarginEstimate();
    RebuildChartTradeLines();
}

void CBullionTraderDlg::OnPositionUpdate(const _st_Data2_Pos& position, std::uint32_t nSequence) {
    CTradeData* store = CTradeData::GetInstance();
    // Holdings are found by this text key, while the store's raw positions go by the numeric
    // posid. A close or change has to reach both, as FillPositionRows builds holdings from the raw
    // ones.
    const CString id = PositionKey(position.posid);
    switch (position.Status) {
    case kPositionClosed:
        store->RemovePosition(position.posid);
        ApplyPositionClose(position);
        if (m_pDlgStopLoseWin && m_pDlgStopLoseWin->IsWindowVisible())
            m_pDlgStopLoseWin->OnPositionUpdate(position);
        CBehaviorStats::GetInstance()->Report("Trade", "Sell", position.dr == 1 ? "0" : "1", "");
        break;
    case kPositionChanged:
        // The levels are compared before ApplyPositionUpdate overwrites the held ones; afterwards
        // old and new would be equal and no message would go out. The comparison uses the symbol's
        // digits, so differences beyond them do not count.
        if (const ZEP4_CHICANG_INDENT* held = store->FindPositionObject(id)) {
            const int digits = store->GetSymbolDigits(held->symbol.Get());
            if (!PriceEquals(digits, held->stoploss, position.stoploss) ||
                !PriceEquals(digits, held->takeprofit, position.takeprofit))
                CTradeMessageCenter::GetInstance()->OnStopLevelsChanged(held, &position, nSequence != 0);
        }
        store->UpdatePosition(position.posid, position);
        ApplyPositionUpdate(position);
        break;
    case kPositionLevelsCancelled6:
    case kPositionLevelsCancelled8:
        if (const ZEP4_CHICANG_INDENT* held = store->FindPositionObject(id)) {
            // Announces a cancel only when both levels arrive as zero and at least one was set
            // before. ApplyPositionUpdate then stores the zeros, so a repeat of the same message
            // stays silent.
            if (NearZero(position.stoploss) && NearZero(position.takeprofit) &&
                (!NearZero(held->stoploss) || !NearZero(held->takeprofit)))
                CTradeMessageCenter::GetInstance()->OnStopLevelsCancelled(held, &position);
        }
        ApplyPositionUpdate(position);
        break;
    // An unlisted status changes no holding, but the window notifications after the switch still
    // run.
    default:
        break;
    }
    // The close dialog's close, whole or partial, visible or not.
    if (m_pDlgPingCang && m_pDlgPingCang->HoldsRequest(nSequence) &&
        (position.Status == kPositionClosed || position.Status == kPositionChanged))
        m_pDlgPingCang->OnCloseAnswer(&position, 0);
    if (m_pDlgPingCang)
        m_pDlgPingCang->OnPositionsChanged();
    // The stop-level dialog's own request, visible or not.
    if (m_pDlgStopLoseWin && m_pDlgStopLoseWin->HoldsRequest(nSequence))
        m_pDlgStopLoseWin->OnSetAnswer(&position, 0);
    if (m_pDlgOdd)
        m_pDlgOdd->UpdateMarginEstimate();
    RebuildChartTradeLines();
}

void CBullionTraderDlg::OnPositionEvent(const ZEP4_DATA_DEAL& deal, std::uint32_t nSequence, bool bLive) {
    CTradeData* store = CTradeData::GetInstance();
    // Called for replayed deals too, ahead of the check that keeps the pane from listing a deal
    // twice.
    CTradeMessageCenter::GetInstance()->OnTradeEvent(&deal);
    // One row per deal: one pushed after a login comes again in the replay of the day's deals.
    if (!m_pDlgIndent || !PaneListsDeal(*m_pDlgIndent, deal.id))
        RoutePositionEvent(deal.Reason, &deal);
    const bool bClose = deal.Reason == kReasonMarketClose || deal.Reason == kReasonPartialClose;
    if (bClose && m_pDlgPingCang && m_pDlgPingCang->HoldsRequest(nSequence))
        m_pDlgPingCang->OnCloseDeal(deal);
    // Only a live deal sets the balance. A replayed one carries the balance of its own moment, and
    // taking it over would put an older figure in the account.
    if (bLive) {
        store->GetAccount().Balance = deal.ADst;
        store->NotifyAll(0, TRADE_CODE_ACCOUNT_CHANGED, 0);
    }
    if (IsTradeLogEnabled() && deal.Reason == kReasonMarketClose)
        WriteCloseLog(deal);
}

double CBullionTraderDlg::RecomputeProductHoldings(TradeProduct* pProduct, double dTotals, bool bRebuildSummary,
                                                   bool bAddToStore) {
    if (!pProduct)
        return dTotals;
    CTradeData* store = CTradeData::GetInstance();
    // The summary has to be empty before the loop refills it, or each holding would be counted
    // again on top of its earlier share.
    if (bRebuildSummary)
        store->ClearOneProductInfo(pProduct->strTradeCode);
    SideConversions conversions;
    // The summary of the product's own code, just cleared, takes each side's holdings as one delta: summed here in the
    // holdings' order from zero, as the summary would have summed them one by one, so the same figures to the bit
    // (a holding filed under another code goes to that code's summary on its own).
    HoldingDelta sides[2];
    // Tells a side without holdings from one whose sums happen to be 0, so an empty side sends no
    // delta.
    int counted[2] = {0, 0};
    for (ZEP4_CHICANG_INDENT* holding : pProduct->positions) {
        // Must precede the summing below, which reads the totalprofit this call sets. The new
        // profits are added onto dTotals, so the caller can chain several products into one sum.
        const double profit = RecaleHoldingProfit(*holding, &conversions);
        ComputeHoldingMargin(*holding);
        dTotals += profit;
        if (bRebuildSummary) {
            // The length is bounded by the field's capacity, so a symbol that fills the whole
            // field without a terminator is not read past its end.
            const std::string_view code(holding->symbol.c_str(),
                                        ::strnlen(holding->symbol.c_str(), holding->symbol.Capacity()));
            if (code == pProduct->strTradeCode) {
                // DeltaOf's figures at the sign 1, which leaves each of them as it is.
                const int k = holding->dir == 2 ? 1 : 0;
                sides[k].dLots += holding->volume;
                sides[k].dAmount += holding->volume * holding->openprice;
                sides[k].dProfit += holding->totalprofit;
                ++counted[k];
            } else {
                AddHoldingToSummary(*holding);
            }
        }
        // Adds the new profit without taking the old one off, so a caller passing true must have
        // removed the product's earlier share from the store's total.
        if (bAddToStore)
            store->m_dTotalFloatProfit += RoundToDigits(2, profit);
    }
    for (int k = 0; k < 2; ++k)
        if (counted[k] > 0) {
            sides[k].strCode = pProduct->strTradeCode;
            sides[k].nSide = k == 1 ? 2 : 1;
            store->AddProductInfo(sides[k]);
        }
    return dTotals;
}

double CBullionTraderDlg::RecomputeConvertedProducts(TradeProduct* pProduct, int nConversionCode, double dTotal) {
    // The quoted product goes first and is skipped in the loop, so its holdings enter the sum
    // once. PushQuoteToTradeWindows subtracts the same holdings' earlier sum: 30 before and 42
    // after move the store's total by 12.
    dTotal = RecomputeProductHoldings(pProduct, dTotal, true, false);
    for (const auto& [code, other] : CTradeData::GetInstance()->GetProducts()) {
        if (!other || other == pProduct || other->positions.empty())
            continue;
        // The first holding speaks for all of its product, and the empty test above makes front()
        // valid.
        if (static_cast<int>(other->positions.front()->convcodeid) == nConversionCode)
            dTotal = RecomputeProductHoldings(other, dTotal, true, false);
    }
    return dTotal;
}

void CBullionTraderDlg::FillOrderRows() {
    if (m_bOrdersFilled)
        return;
    // Set before the pane is checked, so a call without a pane also uses up the one fill until
    // ClearFillerFlags.
    m_bOrdersFilled = true;
    if (!m_pDlgIndent)
        return;
    for (const auto& [id, order] : CTradeData::GetInstance()->GetOrders())
        m_pDlgIndent->InsertOrderRow(*order);
}

void CBullionTraderDlg::FillPositionRows() {
    if (m_bPositionsFilled)
        return;
    m_bPositionsFilled = true;
    // The loop runs over its own copy, so changes to the store's map while ApplyPositionAdd calls
    // windows and chart lines cannot invalidate the iteration.
    std::map<std::uint32_t, _st_Data2_Pos> positions;
    CTradeData::GetInstance()->CopyPositionMap(positions);
    for (const auto& [id, position] : positions) {
        ApplyPositionAdd(position);
        if (m_pDlgIndent)
            m_pDlgIndent->RefreshHoldingSummary(CStringToAnsi(position.symbol));
    }
    if (m_pDlgIndent)
        m_pDlgIndent->LayoutTabCaptions();
}

void CBullionTraderDlg::ReplayTodayDeals() {
    if (m_bDealsReplayed)
        return;
    m_bDealsReplayed = true;
    // The vector is a copy but its pointers still refer to the store's deals, which must stay
    // alive until the loop ends.
    const std::vector<ZEP4_DATA_DEAL*> deals = CTradeData::GetInstance()->GetDealList();
    for (const ZEP4_DATA_DEAL* deal : deals)
        if (deal)
            OnPositionEvent(*deal, 0, false);
}

// Only lets the three fillers run again; it removes no rows, so those have to be cleared
// separately before a refill.
void CBullionTraderDlg::ClearFillerFlags() {
    m_bOrdersFilled = false;
    m_bPositionsFilled = false;
    m_bDealsReplayed = false;
}

void CBullionTraderDlg::RoutePositionEvent(int nKind, const void* pRecord) {
    // The cast is unchecked: the record must be a ZEP4_DATA_DEAL whatever the kind.
    const auto* pDeal = static_cast<const ZEP4_DATA_DEAL*>(pRecord);
    if (!pDeal || !m_pDlgIndent)
        return;
    switch (nKind) {
    case 1:
    case 2:
    case 4:
        m_pDlgIndent->InsertDealRow(*pDeal);
        break;
    // These kinds are listed in the day-profit grid as well as the deal grid. Matching is by exact
    // value, not by bit: 160, which is 128 + 32, passes because it has its own case, while 8 + 128
    // = 136 would fall to the default and only be logged.
    case 8:
    case 16:
    case 32:
    case 64:
    case 128:
    case 160:
        m_pDlgIndent->InsertDealRow(*pDeal);
        m_pDlgIndent->InsertDayProfitRow(*pDeal);
        break;
    default:
        WriteLog(2, u"deal %u of an unknown reason %d is not listed", pDeal->id, nKind);
        break;
    }
}
