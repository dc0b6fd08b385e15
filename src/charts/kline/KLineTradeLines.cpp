/*
 * Keeps a chart's list of trade lines in step with the trade-data store, along two paths. A full
 * rebuild empties the list and reads positions and orders again in time order, while a trade event
 * replaces or removes the lines of one id and appends what it makes anew. Both paths turn a store
 * row into lines through the same helpers, refresh the averages afterwards, and can end a hold
 * whose line goes away. The held line is known by id and kind, not by address, because list items
 * are destroyed and made again.
 */
#include "charts/kline/KLineTradeLines.h"

#include <cmath>
#include <map>

#include "charts/kline/KLineWnd.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "core/NumberText.h"
#include "platform/Encoding.h"
#include "platform/wnd/Cursor.h"
#include "tradedata/TradeData.h"
#include "trading/TradeEntryHelpers.h"
#include "ui/widgets/VirtualScreen.h"

TradeLineItem CKLineTradeLines::s_dragItem;

namespace {

constexpr char16_t kSettingsSection[] = u"ChartParas";

// A level is drawn only when it lies outside (-0.001, 0.001).
bool IsLevelSet(double level) {
    // Both limits count as set: 0.001 gives a line, 0.0005 and a plain 0 do not. Infinity would
    // pass here, so LinesOf tests for finite levels first.
    return level <= -0.001 || level >= 0.001;
}

bool BelongsToEvent(std::uint16_t nKind, int nEventKind) {
    // Any event kind other than 3 is taken as an order event. Line kind 5 belongs to event 7 but
    // not to event 3; the id must be compared as well, since a position and an order may carry the
    // same number.
    return nEventKind == TRADE_EVENT_POSITION ? nKind <= TRADE_LINE_POSITION_TP
                                              : nKind >= TRADE_LINE_ORDER && nKind <= TRADE_LINE_ORDER_TP;
}

// The position id of a row's id text: decimal digits only.
bool ParsePositionId(const CString& text, std::uint32_t& id) {
    const std::string digits = CStringToUtf8(text);
    // The largest 32-bit id, 4294967295, has ten digits; the length limit also keeps the sum below
    // far from overflowing 64 bits.
    if (digits.empty() || digits.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still reach 9999999999. Such an id is refused rather than cut to 32 bits,
    // where it could match another position; id stays unwritten on failure.
    if (value > 0xFFFFFFFFu)
        return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

// The main line of a position or order and its two levels, in that order; nothing when the prices are not numbers.
std::vector<TradeLineItem> LinesOf(std::uint16_t nMainKind, std::uint32_t nId, std::uint8_t nDirection, double dLots,
                                   double dPrice, std::int64_t nTime, double dStopLoss, double dTakeProfit) {
    std::vector<TradeLineItem> lines;
    if (!std::isfinite(dPrice) || !std::isfinite(dLots))
        return lines;
    TradeLineItem main;
    main.nKind = nMainKind;
    main.nDirection = nDirection;
    main.nId = nId;
    main.dLots = dLots;
    main.dPrice = dPrice;
    main.nTime = nTime;
    lines.push_back(main);
    // The level kinds are derived by adding to the main kind, so the enum must keep each main line
    // directly followed by its stop-loss and take-profit: 0 gives 1 and 2, 4 gives 5 and 6.
    const std::pair<double, std::uint16_t> levels[] = {{dStopLoss, static_cast<std::uint16_t>(nMainKind + 1)},
                                                       {dTakeProfit, static_cast<std::uint16_t>(nMainKind + 2)}};
    for (const auto& [level, kind] : levels) {
        // A level that is unset or not a number costs just its own line; the main line and the
        // other level stay.
        if (!std::isfinite(level) || !IsLevelSet(level))
            continue;
        // The copy carries over id, direction, lots and time. The shared time is what keeps a
        // level beside its main line when Rebuild sorts.
        TradeLineItem line = main;
        line.nKind = kind;
        line.dPrice = level;
        // Levels start with their label in the middle slot, while the main line keeps slot 0 at
        // the left.
        line.nLabelSlot = 1;
        lines.push_back(line);
    }
    return lines;
}

std::vector<TradeLineItem> PositionLines(const ZEP4_CHICANG_INDENT& row, int& nBad) {
    std::uint32_t id = 0;
    // A row with an unreadable id returns here, so nBad grows by one per row and never twice for
    // the same one.
    if (!ParsePositionId(row.strPosId, id)) {
        ++nBad;
        return {};
    }
    auto lines = LinesOf(TRADE_LINE_POSITION, id, row.dir, row.volume, row.openprice, row.opentime, row.stoploss,
                         row.takeprofit);
    nBad += lines.empty() ? 1 : 0;
    return lines;
}

std::vector<TradeLineItem> OrderLines(const ZEP4_DATA_ORDER& order, int& nBad) {
    auto lines = LinesOf(TRADE_LINE_ORDER, order.id, order.dir, order.volume, order.price, order.ordertime,
                         order.stoploss, order.takeprofit);
    nBad += lines.empty() ? 1 : 0;
    return lines;
}

// An order names its product by symbol text alone, unlike a position row with its pProduct, so it
// has to be looked up; the callers treat null as an unknown symbol.
const TradeProduct* OrderProduct(const ZEP4_DATA_ORDER& order) {
    return ProductOfTradeSymbol(CStringToAnsi(order.symbol));
}

} // namespace

CKLineTradeLines::CKLineTradeLines() {
    const CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    m_bShowPositionLines = habits->GetSettingInt(kSettingsSection, u"DealLine", 0) != 0 ? 1 : 0;
    m_bShowAverageLines = habits->GetSettingInt(kSettingsSection, u"DealAverageLine", 0) != 0 ? 1 : 0;
    m_bShowOrderLines = habits->GetSettingInt(kSettingsSection, u"ConsignLine", 0) != 0 ? 1 : 0;
    m_tagFont.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_SWISS, u"微软雅黑");
}

CKLineTradeLines::~CKLineTradeLines() = default;

void CKLineTradeLines::OnViewCreate(int nSlot) {
    m_nSlot = nSlot;
    // Without a valid slot the flag read by the constructor stays in force.
    if (nSlot < 1 || nSlot > 4)
        return;
    m_bShowPositionLines = CUserUsageHabit::GetInstance()->GetChartSlotBool(nSlot, u"JYX", m_bShowPositionLines != 0);
}

void CKLineTradeLines::ShowTradeLine(int bShow) {
    m_bShowPositionLines = bShow ? 1 : 0;
    // The rebuild needs a chart to know its product; without one the flag is still set and stored.
    if (m_pKLine)
        Rebuild(static_cast<std::uint32_t>(m_pKLine->m_nId));
    if (m_nSlot >= 1 && m_nSlot <= 4)
        CUserUsageHabit::GetInstance()->SetChartSlotBool(m_nSlot, u"JYX", m_bShowPositionLines != 0);
}

void CKLineTradeLines::Rebuild(std::uint32_t nCode) {
    // This destroys the items, so no pointer into the list may be kept across a rebuild.
    m_lines.clear();
    CTradeData* store = CTradeData::GetInstance();
    // Equal times keep their insertion order, so a line's levels follow it.
    std::multimap<std::int64_t, TradeLineItem> byTime;
    int bad = 0;
    int unmapped = 0;
    if (m_bShowPositionLines)
        for (const auto& [key, row] : store->GetPositionRows()) {
            // Rows without a product or of another product are passed over before they are parsed,
            // so bad counts rows of this product alone.
            if (!row || !row->pProduct || PackShortCode(row->pProduct->strQuoteCode) != nCode)
                continue;
            for (const TradeLineItem& line : PositionLines(*row, bad))
                byTime.emplace(line.nTime, line);
        }
    if (m_bShowOrderLines)
        for (const auto& [id, order] : store->GetOrders()) {
            const TradeProduct* product = order ? OrderProduct(*order) : nullptr;
            // Counted before the product filter: a symbol that cannot be resolved cannot be
            // assigned to any chart, so the figure covers the whole order store.
            unmapped += order && !product ? 1 : 0;
            if (!product || PackShortCode(product->strQuoteCode) != nCode)
                continue;
            for (const TradeLineItem& line : OrderLines(*order, bad))
                byTime.emplace(line.nTime, line);
        }
    if (bad > 0 || unmapped > 0)
        WriteLog(
            2, u"trade lines: %d positions or orders left out (id or price not a number), %d orders of unknown symbols",
            bad, unmapped);
    // The multimap hands the lines over by rising time. A position of time 100 with a stop-loss
    // and an order of time 50 come out as order, position, stop-loss.
    for (const auto& [time, line] : byTime)
        m_lines.push_back(std::make_unique<TradeLineItem>(line));
    // A line held that the rebuilt list no longer has (a trade drop emptied the store, another product is shown)
    // is let go.
    if ((m_bLineHot || m_bPickedUp) && !FindListed(s_dragItem.nId, s_dragItem.nKind))
        CancelPickUp();
    UpdateAverages(nCode);
    const TradeProduct* product = store->FindProductInfo(UnpackShortCode(nCode));
    // When the product or its symbol is unknown the previous digit count stays; DrawAverageLine
    // formats its price with it.
    if (product && product->pSymbol)
        m_nDigits = product->pSymbol->Digits;
}

// nCode is used for the averages and is not compared with the chart's product, so the caller must
// pass events of that product.
void CKLineTradeLines::OnTradeEvent(std::uint32_t nId, int nEventKind, int nEventType, std::uint32_t nCode) {
    // Each kind of line follows its own switch: a line at a price where no order stands is never shown, and an
    // order line the user switched off never appears.
    const bool shown = nEventKind == TRADE_EVENT_ORDER ? m_bShowOrderLines != 0 : m_bShowPositionLines != 0;
    switch (nEventType) {
    case TRADE_EVENT_ADDED:
        if (shown)
            AddLinesFor(nId, nEventKind, nullptr);
        break;
    case TRADE_EVENT_CHANGED:
        if (shown)
            UpdateLinesFor(nId, nEventKind);
        break;
    case TRADE_EVENT_REMOVED:
        // The hold has to end before the lines are removed, because CancelPickUp looks the item up
        // in the list to put its label back. The flags are tested first since s_dragItem is shared
        // and may describe a line held in another chart.
        if ((m_bLineHot || m_bPickedUp) && s_dragItem.nId == nId && BelongsToEvent(s_dragItem.nKind, nEventKind))
            CancelPickUp();
        // Removal does not ask for the visibility switch; with the lines hidden it simply finds
        // nothing.
        RemoveLinesFor(nId, nEventKind, nullptr);
        break;
    default:
        break;
    }
    UpdateAverages(nCode);
    InvalidateLines();
}

void CKLineTradeLines::OnTradeRecord(const void* pRecord, int nEventKind, int nFlag, std::uint32_t nCode) {
    if (!pRecord)
        return;
    std::uint32_t id = 0;
    if (nEventKind == TRADE_EVENT_POSITION) {
        // The untyped record is cast by nEventKind, so the kind must match the record's real type.
        if (!ParsePositionId(static_cast<const ZEP4_CHICANG_INDENT*>(pRecord)->strPosId, id)) {
            WriteLog(2, u"trade lines: position event with an id that is not a number left out");
            return;
        }
    } else if (nEventKind == TRADE_EVENT_ORDER) {
        id = static_cast<const ZEP4_DATA_ORDER*>(pRecord)->id;
    } else {
        return;
    }
    int type = nFlag;
    // Flag 1 can also mean a changed record. If any line of that id is already listed, the event
    // becomes a change, which avoids a second set of lines and keeps the label positions.
    if (type == TRADE_EVENT_ADDED)
        for (const auto& line : m_lines)
            if (line->nId == id && BelongsToEvent(line->nKind, nEventKind)) {
                type = TRADE_EVENT_CHANGED;
                break;
            }
    OnTradeEvent(id, nEventKind, type, nCode);
}

bool CKLineTradeLines::CancelPickUp() {
    if (!m_bLineHot && !m_bPickedUp)
        return false;
    m_bPickedUp = 0;
    m_bPreviewShown = 0;
    // Gives the mouse the whole screen again; a clip left behind would outlast the move.
    ClipCursor(nullptr);
    m_bLineHot = 0;
    m_bHandlesShown = 0; // the repaint below takes them away
    // An even count makes the next click a pick-up instead of a drop.
    m_nClickCount = 2;
    InvalidateLines();
    if (m_bLabelMove) {
        // The live move is undone: the label goes back where it was at the pick-up.
        if (TradeLineItem* item = FindListed(s_dragItem.nId, s_dragItem.nKind)) {
            item->bCustomLabel = m_current.bCustomLabel;
            item->fLabelFraction = m_current.fLabelFraction;
        }
        m_bLabelMove = 0;
    }
    return true;
}

// With event kind 3 or 7 no line has that kind itself, so the walk runs through the whole list and
// takes the main line and its levels wherever they stand.
bool CKLineTradeLines::RemoveLinesFor(std::uint32_t nId, int nEventKind, std::vector<TradeLineItem>* pSaved) {
    bool removed = false;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        const TradeLineItem& line = **it;
        const bool exact = line.nId == nId && line.nKind == nEventKind;
        if (line.nId != nId || (!exact && !BelongsToEvent(line.nKind, nEventKind))) {
            ++it;
            continue;
        }
        // Copied before the erase, which destroys the item that line refers to.
        if (pSaved)
            pSaved->push_back(line);
        it = m_lines.erase(it);
        removed = true;
        if (exact)
            break;
    }
    return removed;
}

void CKLineTradeLines::AddLinesFor(std::uint32_t nId, int nEventKind, const std::vector<TradeLineItem>* pSaved) {
    CTradeData* store = CTradeData::GetInstance();
    std::vector<TradeLineItem> lines;
    int bad = 0;
    // The lines are made from what the store holds now, not from event data; a record that is no
    // longer there adds nothing.
    if (nEventKind <= TRADE_EVENT_POSITION) {
        CString idText;
        idText.Format(u"%u", nId);
        const ZEP4_CHICANG_INDENT* row = store->FindPositionObject(idText);
        if (row && row->pProduct)
            lines = PositionLines(*row, bad);
    } else if (nEventKind <= TRADE_EVENT_ORDER) {
        const ZEP4_DATA_ORDER* order = store->FindOrder(nId);
        if (order && OrderProduct(*order))
            lines = OrderLines(*order, bad);
    }
    if (bad > 0)
        WriteLog(2, u"trade lines: event for %u left out (id or price not a number)", nId);
    // A line found again by kind and id takes over its former label place. A level set for the
    // first time has no match and keeps the default slot.
    for (TradeLineItem& line : lines) {
        if (pSaved)
            for (const TradeLineItem& old : *pSaved)
                if (old.nKind == line.nKind && old.nId == line.nId) {
                    line.nLabelSlot = old.nLabelSlot;
                    line.bCustomLabel = old.bCustomLabel;
                    line.fLabelFraction = old.fLabelFraction;
                    break;
                }
        m_lines.push_back(std::make_unique<TradeLineItem>(line));
    }
}

// Lines are replaced rather than edited because a change can add or take away levels. The new
// items have new addresses and go to the end of the list.
void CKLineTradeLines::UpdateLinesFor(std::uint32_t nId, int nEventKind) {
    std::vector<TradeLineItem> saved;
    RemoveLinesFor(nId, nEventKind, &saved);
    AddLinesFor(nId, nEventKind, &saved);
}

void CKLineTradeLines::UpdateAverages(std::uint32_t nCode) {
    // Resetting first means each early return below leaves zero lots, which DrawAverageLine skips.
    m_buyAverage = TradeLineAverage{};
    m_sellAverage = TradeLineAverage{};
    m_buyAverage.fLabelFraction = m_sellAverage.fLabelFraction = 1.0f;
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductInfo(UnpackShortCode(nCode));
    if (!product || product->positions.empty())
        return;
    const HoldingEntry* holding = store->FindHolding(product->strTradeCode);
    if (!holding)
        return;
    // An amount of 3.36 over 3 lots gives 1.12. Lots too close to zero give 0 instead of a
    // division that blows up.
    auto average = [](double lots, double amount) { return std::fabs(lots) < 1e-6 ? 0.0 : amount / lots; };
    m_buyAverage.nSide = 1;
    m_buyAverage.dLots = holding->dBuyLots;
    m_buyAverage.dPrice = average(holding->dBuyLots, holding->dBuyAmount);
    m_sellAverage.nSide = 2;
    m_sellAverage.dLots = holding->dSellLots;
    m_sellAverage.dPrice = average(holding->dSellLots, holding->dSellAmount);
}

void CKLineTradeLines::InvalidateLines() {
    // Both pointers are tested, so events may arrive while the overlay has no chart or the chart
    // no screen.
    if (m_pKLine && m_pKLine->m_pScreen)
        m_pKLine->m_pScreen->InvalidateWnd(1, m_pKLine, nullptr);
}
