// The positions page of the trade-list pane: a row per open position, repriced by every quote push, with the
// stop levels and the pending orders' prices marked when the market comes within 20 points of them.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/Rounding.h"
#include "marketdata/Data.h"
#include "core/PriceMath.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/FixedText.h"
#include "platform/Locale.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/GridRefresh.h"
#include "tradectrl/BullionTradeWnd.h"
#include "trading/ServerRetText.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridCell.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/BaseSkinDialog.h"
#include "core/ColorManager.h"
#include "ui/skin/KBWizard.h"

using namespace IndentColumns;

namespace {
constexpr int kRowHeight = 30;
constexpr int kRowBack = 97;
constexpr int kRowText = 98;
constexpr int kSelectedBack = 100;
constexpr int kStopText = 93;
constexpr COLORREF kNearMark = RGB(221, 128, 10);
constexpr COLORREF kClickFrame = RGB(255, 0, 0);
constexpr double kNearPoints = 20.0;
constexpr double kZeroPrice = 0.001;
constexpr int kUnknownDigits = 2; // prices of a product without a symbol record

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

// Points between the market and a level, as the 20-point test compares them.
bool WithinNearPoints(double market, double level, double ratio) {
    const float distance = RoundByFormat(4, static_cast<float>(std::fabs(market - level) * ratio));
    const float limit = RoundByFormat(4, static_cast<float>(kNearPoints));
    return distance - limit <= 0.00001f;
}

// The product's prices, or the market data's when the product has none: false when neither knows the code.
bool LookUpPrices(const std::string& code, const TradeProduct* product, double& buy, double& sell,
                  const char16_t* zeroLog) {
    if (product) {
        buy = product->dBuyPrice;
        sell = product->dSellPrice;
        const bool bZero = (buy > -kZeroPrice && buy < kZeroPrice) || (sell > -kZeroPrice && sell < kZeroPrice);
        if (!bZero)
            return true;
        WriteLog(1, zeroLog, buy, sell);
    }
    CTradeData* store = CTradeData::GetInstance();
    const std::string mapped = store->MapSymbolCode(code);
    if (mapped == code)
        WriteLog(2, u"Indent: insert chicang list NOT find symbol source(%S)", code.c_str());
    SymbolInfo entry;
    if (!CData::GetInstance()->m_dict.FindByCodeText(AnsiToCString(mapped), entry)) {
        WriteLog(2, u"Indent: insert chicang list symbol(%S) GetOneStockInfo ERROR.", mapped.c_str());
        return false;
    }
    MarketQuote quote;
    if (!CData::GetInstance()->m_market.GetOneMarket(entry.nCodeId, quote, nullptr, false)) {
        WriteLog(2, u"Indent: insert chicang list dictinfo_id(%d) symbol(%S) GetOneMarket ERROR.", entry.nCodeId,
                 mapped.c_str());
        return false;
    }
    buy = quote.Buy();
    sell = quote.Sell();
    return true;
}

// The record's symbol code (the symbol field read up to its terminator, never past it).
std::string_view SymbolOf(const ZEP4_CHICANG_INDENT& record) {
    const char* text = record.symbol.c_str();
    return std::string_view(text, ::strnlen(text, record.symbol.Capacity()));
}

// The columns a quote push writes in a row of its code, and in a row whose profit converts through it.
constexpr std::uint64_t Bit(int col) {
    return std::uint64_t{1} << col;
}
constexpr std::uint64_t kQuoteColumns =
    Bit(POS_PRICE) | Bit(POS_CURRENT) | Bit(POS_STOPLOSS) | Bit(POS_TAKEPROFIT) | Bit(POS_PROFIT);
constexpr std::uint64_t kProfitColumns = Bit(POS_PROFIT);

COLORREF DifferenceColor(double difference, int digits) {
    if (PriceEquals(digits, difference, 0))
        return FlatColor();
    return difference > 0 ? RiseColor() : FallColor();
}
} // namespace

ZEP4_CHICANG_INDENT* CDlgIndent::PositionOfRow(int row) const {
    if (row < 1 || row >= m_gridChiCang.GetRowCount() || !m_gridChiCang.GetItemData(row, POS_ID))
        return nullptr;
    return CTradeData::GetInstance()->FindPositionObject(m_gridChiCang.GetItemText(row, POS_ID));
}

int CDlgIndent::RuleDigits(const std::string& code, int* pScale) const {
    CTradeData* store = CTradeData::GetInstance();
    CKBItem rule;
    if (store->GetQuoteFormatRule(rule, nullptr, store->MapSymbolCode(code))) {
        if (pScale)
            *pScale = rule.m_nPipsRatio;
        return rule.m_nDigits;
    }
    // No display rule: the symbol's own digits (a 3- or 5-digit product keeps its decimals), 2 for a product the
    // store has no symbol record of. A row is written and updated by this one rule.
    if (pScale)
        *pScale = 1;
    const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(code));
    return product && product->pSymbol ? ClampDigits(product->pSymbol->Digits) : kUnknownDigits;
}

void CDlgIndent::StylePositionRow(int row) {
    m_gridChiCang.SetRowHeight(row, kRowHeight);
    for (int col = 0; col < POS_COUNT; ++col) {
        m_gridChiCang.SetItemBkColour(row, col, Theme(kRowBack));
        m_gridChiCang.SetItemFgColour(row, col, Theme(kRowText));
        m_gridChiCang.SetItemSelectedBkColour(row, col, Theme(kSelectedBack));
        m_gridChiCang.SetItemFont(row, col, &GetSkinGdiObjects().cellLogFont);
    }
    m_gridChiCang.SetCellMouseMoveShowPic(row, POS_STOPLOSS, 1);
    m_gridChiCang.SetCellMouseMoveShowPic(row, POS_TAKEPROFIT, 1);
    for (int col : {POS_CURRENT, POS_STOPLOSS, POS_TAKEPROFIT})
        m_gridChiCang.SetItemMouseOnAndClickFrame(row, col, kClickFrame);
    m_gridChiCang.SetItemUserData(row, POS_CURRENT, 4, 0);
}

void CDlgIndent::InsertChiCangList(ZEP4_CHICANG_INDENT* record) {
    if (!record)
        return;
    for (int r = 1; r < m_gridChiCang.GetRowCount(); ++r) {
        if (m_gridChiCang.GetItemText(r, POS_ID) == record->strPosId) {
            // Listed already (a list reply and an add both brought it): refreshed, never doubled, and pointed at the
            // record the store holds now.
            m_gridChiCang.SetItemData(r, POS_ID, reinterpret_cast<LPARAM>(record));
            UpdateChiCangList(record, r, 0, false);
            return;
        }
    }
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = record->symbol.Get();
    ApplyGridSkin(&m_gridChiCang, 1);

    const int digits = RuleDigits(code);
    const TradeProduct* product = record->pProduct;

    const int row = m_gridChiCang.InsertRow(u"", 1);
    m_gridChiCang.SetItemText(row, POS_ID, record->strPosId);
    m_gridChiCang.SetItemData(row, POS_ID, reinterpret_cast<LPARAM>(record));
    StylePositionRow(row);

    CString name = store->GetSymbolShowNameForLang(ProductNameLanguage(), code);
    if (name.IsEmpty()) {
        const std::size_t slash = code.rfind('/');
        name = AnsiToCString(slash == std::string::npos ? code : code.substr(slash + 1));
    }
    m_gridChiCang.SetItemText(row, POS_PRODUCT, name);
    m_gridChiCang.SetItemText(row, POS_DIRECTION, DirectionText(record->dir));
    m_gridChiCang.SetItemText(row, POS_LOTS, FixedPointText(record->volume, 2));
    m_gridChiCang.SetItemText(row, POS_PRICE, CBullionTradeWnd::FormatPrice(record->openprice, digits));

    double buy = 0, sell = 0;
    if (LookUpPrices(code, product, buy, sell, u"InsertChiCangList: 0buy=%.5f,sale=%.5f.")) {
        const bool bZero = (buy > -kZeroPrice && buy < kZeroPrice) || (sell > -kZeroPrice && sell < kZeroPrice);
        const double closing = bZero ? 0.0 : (record->dir == 1 ? sell : buy);
        if (!bZero) {
            const CString text = CBullionTradeWnd::FormatPrice(closing, digits);
            m_gridChiCang.SetItemText(row, POS_CURRENT, text);
            WriteLog(4, u"Indent : insert chicnag str=%s", text);
        }
        const double difference = record->dir == 1 ? closing - record->openprice : record->openprice - closing;
        m_gridChiCang.SetItemFgColour(row, POS_CURRENT, DifferenceColor(difference, digits));
        WriteLog(4, u"InsertChicangList: get close price str=%s", m_gridChiCang.GetItemText(row, POS_CURRENT));
    } else {
        WriteLog(2, u"InsertChiCangList: id(%s) can NOT find pingcang price.\n", record->strPosId);
    }

    m_gridChiCang.SetItemText(row, POS_SWAP, CBullionTradeWnd::FormatPrice(RoundCents(record->swap), 2));
    m_gridChiCang.SetItemText(row, POS_PROFIT, CBullionTradeWnd::FormatPrice(RoundCents(record->floatprofit), 2));
    m_gridChiCang.SetItemFgColour(row, POS_PROFIT, GetUpDownColor(record->floatprofit));
    if (std::fabs(record->stoploss) >= kZeroPrice)
        m_gridChiCang.SetItemText(row, POS_STOPLOSS, CBullionTradeWnd::FormatPrice(record->stoploss, digits));
    if (std::fabs(record->takeprofit) >= kZeroPrice)
        m_gridChiCang.SetItemText(row, POS_TAKEPROFIT, CBullionTradeWnd::FormatPrice(record->takeprofit, digits));
    MarkNearStopLevels(row, record);
    m_gridChiCang.SetItemText(row, POS_COMMISSION, CBullionTradeWnd::FormatPrice(RoundCents(record->commission), 2));
    m_gridChiCang.SetItemText(row, POS_TIME, FormatServerTime(record->opentime));

    m_gridChiCang.AutoSizeColumns(0, kAutoSizeExtra);
    if (m_gridChiCang.GetSafeHwnd())
        m_gridChiCang.Invalidate();
    RecolorPositionProfits();
    m_gridChiCang.AutoSizeColumns(0, kAutoSizeExtra);
    LayoutTabCaptions();
    UpdateSubscriptions(0);
}

void CDlgIndent::RecolorPositionProfits() {
    for (int row = 1; row < m_gridChiCang.GetRowCount(); ++row)
        m_gridChiCang.SetItemFgColour(row, POS_PROFIT,
                                      GetUpDownColor(_wtof(m_gridChiCang.GetItemText(row, POS_PROFIT))));
}

void CDlgIndent::MarkNearStopLevels(int row, ZEP4_CHICANG_INDENT* record) {
    if (!record || !record->pProduct || !record->pProduct->pSymbol)
        return;
    const TradeProduct& product = *record->pProduct;
    m_gridChiCang.SetItemFgColour(row, POS_STOPLOSS, Theme(kStopText));
    m_gridChiCang.SetItemFgColour(row, POS_TAKEPROFIT, Theme(kStopText));
    const int d = ClampDigits(product.pSymbol->Digits);
    const std::uint32_t pips = product.pSymbol->GetPipsRatio();
    if (d == 0 || pips == 0)
        return;
    const double ratio = static_cast<double>(static_cast<std::uint64_t>(PowerOfTen(d)) / pips);
    const double market = RoundViaFormat(d, record->dir == 1 ? product.dSellPrice : product.dBuyPrice);
    const std::pair<int, double> levels[] = {{POS_STOPLOSS, record->stoploss}, {POS_TAKEPROFIT, record->takeprofit}};
    for (const auto& [col, level] : levels)
        if (level > PowerOfTen(-d) && WithinNearPoints(market, level, ratio))
            m_gridChiCang.SetItemFgColour(row, col, kNearMark);
}

void CDlgIndent::UpdateChiCangList(ZEP4_CHICANG_INDENT* record, int row, int digits, bool lookUpPrice) {
    if (!record)
        return;
    if (row == 0) {
        for (int r = 1; r < m_gridChiCang.GetRowCount(); ++r) {
            if (reinterpret_cast<ZEP4_CHICANG_INDENT*>(m_gridChiCang.GetItemData(r, POS_ID)) == record ||
                m_gridChiCang.GetItemText(r, POS_ID) == record->strPosId) {
                row = r;
                break;
            }
        }
        if (row == 0)
            return;
    }
    int scale = 1;
    const int ruleDigits = RuleDigits(record->symbol.Get(), &scale);
    RefreshPositionRow(record, row, digits == 0 ? ruleDigits : digits, lookUpPrice, ruleDigits, scale);
}

void CDlgIndent::RefreshPositionRow(ZEP4_CHICANG_INDENT* record, int row, int digits, bool lookUpPrice, int ruleDigits,
                                    int scale, bool quoteOnly) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string code = record->symbol.Get();
    // A record linked to its product (as the store links it: the product of its mapped symbol) needs no lookup.
    const TradeProduct* product =
        record->pProduct ? record->pProduct : store->FindProductByName(store->MapSymbolCode(code));

    if (lookUpPrice) {
        double buy = 0, sell = 0;
        if (!LookUpPrices(code, product, buy, sell, u"UpdateChiCangList: 0buy=%.5f,sale=%.5f.")) {
            WriteLog(2, u"indent4: ERROR bOK.");
        } else if (PriceEquals(digits, buy, 0) || PriceEquals(digits, sell, 0)) {
            WriteLog(2, u"update chicang: more than one price is ZEOR. buy_price=%.5f, sale_price=%.5f, scale=%d", buy,
                     sell, digits);
        } else {
            const CString text = CBullionTradeWnd::FormatPrice(record->dir == 1 ? sell : buy, digits);
            SetPositionText(row, POS_CURRENT, text);
            WriteLog(2, u"update chicang:buy_price=%.5f, sale_price=%.5f, close_pirce=%s", buy, sell, text);
        }
    }

    const double tolerance = PowerOfTen(-(digits + 1));
    double closing = 0;
    if (product && !(std::fabs(product->dBuyPrice) < tolerance || std::fabs(product->dSellPrice) < tolerance))
        closing = record->dir == 1 ? product->dSellPrice : product->dBuyPrice;
    if (digits == 0 || digits == 1) {
        SetPositionColour(row, POS_CURRENT, GetUpDownColor(record->floatprofit));
    } else {
        const double difference = record->dir == 1 ? closing - record->openprice : record->openprice - closing;
        SetPositionColour(row, POS_CURRENT, DifferenceColor(difference, digits));
    }

    // A quote moves none of the lots, swap and commission: a push leaves them as the record's last update wrote them.
    if (!quoteOnly) {
        SetPositionText(row, POS_LOTS, FixedPointText(record->volume, 2));
        SetPositionText(row, POS_SWAP, TruncCentsText(record->swap));
        SetPositionText(row, POS_COMMISSION, TruncCentsText(record->commission));
    }
    SetPositionText(row, POS_PROFIT, TruncCentsText(record->floatprofit));
    SetPositionColour(row, POS_PROFIT, GetUpDownColor(record->floatprofit));

    const std::pair<int, double> levels[] = {{POS_STOPLOSS, record->stoploss}, {POS_TAKEPROFIT, record->takeprofit}};
    for (const auto& [col, level] : levels) {
        if (level <= PowerOfTen(-digits)) {
            SetPositionColour(row, col, Theme(kStopText));
            SetPositionText(row, col, u"");
            continue;
        }
        bool bNear = false;
        if (scale != 0 && product) {
            double distance = 0;
            if (product->pSymbol) {
                const double ratio = static_cast<double>(static_cast<std::uint64_t>(PowerOfTen(ruleDigits)) /
                                                         static_cast<std::uint64_t>(scale > 0 ? scale : 1));
                const double market = RoundViaFormat(ClampDigits(product->pSymbol->Digits),
                                                     record->dir == 1 ? product->dSellPrice : product->dBuyPrice);
                distance = std::fabs(market - level) * ratio;
            }
            bNear = WithinNearPoints(distance, 0, 1);
        }
        SetPositionColour(row, col, bNear ? kNearMark : Theme(kStopText));
        SetPositionText(row, col, CBullionTradeWnd::FormatPrice(level, digits));
    }
    // Inside a quote push the widths are taken once for all its rows: the same widths, since nothing is drawn
    // in between.
    if (!m_pPositionRefresh)
        m_gridChiCang.AutoSizeColumns(0, kAutoSizeExtra);
    if (m_gridChiCang.GetSafeHwnd())
        m_gridChiCang.RedrawRow(row);
}

void CDlgIndent::OnQuoteUpdate(const TicketQuote* quote, int quoteId, std::string code) {
    if (!quote)
        return;
    RepricePositionRows(quote, quoteId, code);
    MarkNearOrderPrices(code);
}

bool CDlgIndent::PositionRowIndexHolds() const {
    const PositionRowIndex& index = m_positionRowIndex;
    return index.bBuilt && index.storeVersion == CTradeData::GetInstance()->GetPositionRowsVersion() &&
           index.cellsVersion == m_gridChiCang.GetCellsVersion();
}

std::vector<int> CDlgIndent::BuildPositionRowIndex() {
    // A row's record is the item data of its id column, taken as it stands while the store holds that address
    // under the row's id. The addresses at hand are the products' lists of their positions; a row whose record is
    // not among them (the store replaced it when a new list brought the same id, or its product is not linked) is
    // looked up by its id and pointed at what the store holds now; a row whose record is gone is left alone.
    CTradeData* store = CTradeData::GetInstance();
    std::vector<const ZEP4_CHICANG_INDENT*> live;
    live.reserve(store->GetPositionRows().size());
    for (const auto& [key, product] : store->GetProducts())
        if (product)
            live.insert(live.end(), product->positions.begin(), product->positions.end());
    std::sort(live.begin(), live.end());
    PositionRowIndex index;
    std::vector<int> repointed;
    const int rows = m_gridChiCang.GetRowCount();
    for (int row = 1; row < rows; ++row) {
        const CGridCellBase* idCell = m_gridChiCang.GetCell(row, POS_ID);
        auto* stored = idCell ? reinterpret_cast<ZEP4_CHICANG_INDENT*>(idCell->GetData()) : nullptr;
        if (!stored)
            continue;
        const bool bListed = std::binary_search(live.begin(), live.end(), stored);
        if (!bListed || !idCell->HasText(stored->strPosId)) {
            stored = PositionOfRow(row);
            if (!stored)
                continue;
            m_gridChiCang.SetItemData(row, POS_ID, reinterpret_cast<LPARAM>(stored));
            repointed.push_back(row);
        }
        const bool bUnlisted = !std::binary_search(live.begin(), live.end(), stored);
        index.bySymbol[std::string(SymbolOf(*stored))].push_back({row, stored, bUnlisted});
        index.byConversion[static_cast<int>(stored->convcodeid)].push_back({row, stored, bUnlisted});
    }
    index.storeVersion = store->GetPositionRowsVersion();
    index.cellsVersion = m_gridChiCang.GetCellsVersion(); // after the walk's own repointing
    index.bBuilt = true;
    m_positionRowIndex = std::move(index);
    return repointed;
}

void CDlgIndent::RepricePositionRows(const TicketQuote* quote, int quoteId, const std::string& code) {
    // The rows of the code and of the quote id come from the index; the walk over every row runs only when the rows
    // or the store's records changed since it last ran.
    std::vector<int> repointed;
    if (!PositionRowIndexHolds())
        repointed = BuildPositionRowIndex();
    std::vector<PositionRowRef> none;
    const auto symbolRows = m_positionRowIndex.bySymbol.find(code);
    const auto conversionRows = m_positionRowIndex.byConversion.find(quoteId);
    std::vector<PositionRowRef>& reprice = symbolRows == m_positionRowIndex.bySymbol.end() ? none : symbolRows->second;
    std::vector<PositionRowRef>& convert =
        conversionRows == m_positionRowIndex.byConversion.end() ? none : conversionRows->second;
    // A row out of view is repriced from this quote when it is next needed.
    m_lastQuoteByCode.insert_or_assign(code, *quote);
    // Only the cells whose texts or colours the push changed are painted again (the whole grid when a column's
    // width changed).
    CGridRefresh refresh(m_gridChiCang);
    m_pPositionRefresh = &refresh;
    int scale = 1;
    const int ruleDigits = RuleDigits(code, &scale); // every row of the code has the code's display rule
    // Only the rows in view are written now; the others are marked stale, and the grid has them written when they
    // come into view or anything reads them (BringPositionRowUpToDate).
    int firstInView = 0;
    int lastInView = -1;
    if (m_gridChiCang.GetSafeHwnd() && m_gridChiCang.IsWindowVisible()) {
        const CCellRange view = m_gridChiCang.GetVisibleNonFixedCellRange();
        firstInView = view.GetMinRow();
        lastInView = view.GetMaxRow();
    }
    const auto inView = [firstInView, lastInView](int row) { return row >= firstInView && row <= lastInView; };
    // A row an earlier push marked keeps its marks until the grid clears some: it is not marked again.
    const auto markStale = [this](PositionRowRef& ref, std::uint64_t columns) {
        const std::uint64_t cleared = m_gridChiCang.GetStaleMarksCleared();
        const std::uint64_t marked = ref.marksCleared == cleared ? ref.markedColumns : 0;
        if ((marked & columns) != columns)
            m_gridChiCang.MarkRowStale(ref.row, columns);
        ref.markedColumns = marked | columns;
        ref.marksCleared = cleared;
    };
    // Row by row, as the walk meets them: a row of the code is repriced, another one converting through the quote id
    // takes its new profit (a row of the code converting through it is in both lists).
    auto r = reprice.begin();
    auto c = convert.begin();
    while (r != reprice.end() || c != convert.end()) {
        if (c == convert.end() || (r != reprice.end() && r->row <= c->row)) {
            const bool bWhole =
                r->bUnlisted || std::find(repointed.begin(), repointed.end(), r->row) != repointed.end();
            if (!bWhole && !inView(r->row)) {
                markStale(*r, kQuoteColumns);
            } else {
                r->markedColumns = 0;
                // The open price moves with neither the quote nor the push: its text is written again only when the
                // record's open price or the code's display rule changed since this row's last push wrote it.
                const bool bOpenPrice =
                    bWhole || r->openDigitsShown != ruleDigits || r->openPriceShown != r->record->openprice;
                RepricePositionRow(quote, r->record, r->row, ruleDigits, scale, !bWhole, bOpenPrice);
                r->openPriceShown = r->record->openprice;
                r->openDigitsShown = ruleDigits;
            }
            if (c != convert.end() && c->row == r->row)
                ++c;
            ++r;
        } else {
            if (inView(c->row)) {
                RefreshProfitCell(c->record, c->row);
                c->markedColumns = 0;
            } else {
                markStale(*c, kProfitColumns);
            }
            ++c;
        }
    }
    m_pPositionRefresh = nullptr;
    // Only the columns in which a changed text measures otherwise are sized again: a column's width follows from its
    // cells' extents, so the others keep the width the last sizing gave them, the width a sizing would give now.
    if (!reprice.empty() && refresh.ColumnsToSize())
        m_gridChiCang.AutoSizeColumns(0, kAutoSizeExtra, refresh.ColumnsToSize());
}

void CDlgIndent::BringPositionRowUpToDate(int row, std::uint64_t staleColumns) {
    // The store's record of the row's id (a row whose record is gone keeps what it shows, as a push leaves it).
    ZEP4_CHICANG_INDENT* record = PositionOfRow(row);
    if (!record)
        return;
    // A row a push of its code left behind takes that code's last quote, as the push would have given it; a row only
    // a conversion left behind takes its profit.
    const auto quote = (staleColumns & kQuoteColumns & ~kProfitColumns) ? m_lastQuoteByCode.find(SymbolOf(*record))
                                                                        : m_lastQuoteByCode.end();
    const auto write = [&] {
        if (quote != m_lastQuoteByCode.end()) {
            int scale = 1;
            const int digits = RuleDigits(quote->first, &scale);
            RepricePositionRow(&quote->second, record, row, digits, scale, true, true);
        } else {
            RefreshProfitCell(record, row);
        }
    };
    // Inside a push the push's refresh takes the changes; else a refresh of its own paints the changed cells and
    // sizes the columns whose texts now measure otherwise.
    if (m_pPositionRefresh) {
        write();
        return;
    }
    CGridRefresh refresh(m_gridChiCang);
    m_pPositionRefresh = &refresh;
    write();
    m_pPositionRefresh = nullptr;
    if (refresh.ColumnsToSize())
        m_gridChiCang.AutoSizeColumns(0, kAutoSizeExtra, refresh.ColumnsToSize());
}

void CDlgIndent::ApplyQuoteToPositionRow(const TicketQuote* quote, ZEP4_CHICANG_INDENT* stored, int row) {
    if (!quote || !stored)
        return;
    int scale = 1;
    const int digits = RuleDigits(stored->symbol.Get(), &scale);
    RepricePositionRow(quote, stored, row, digits, scale);
}

void CDlgIndent::RepricePositionRow(const TicketQuote* quote, ZEP4_CHICANG_INDENT* stored, int row, int digits,
                                    int scale, bool quoteOnly, bool bOpenPrice) {
    const double current = stored->dir == 1 ? quote->dSell : quote->dBuy;
    const double tolerance = PowerOfTen(-(digits + 1));
    // The current price's colour is the row update's (below), from the product's prices.
    const CString text = CBullionTradeWnd::FormatPrice(current, digits);
    SetPositionText(row, POS_CURRENT, text);
    WriteLog(4, u"update MarketChicangList:curprice=%.5f, close_pirce=%s", current, text);
    if (bOpenPrice)
        SetPositionText(row, POS_PRICE, CBullionTradeWnd::FormatPrice(stored->openprice, digits));
    RefreshPositionRow(stored, row, digits, std::fabs(current) < tolerance, digits, scale, quoteOnly);
}

void CDlgIndent::RefreshProfitCell(ZEP4_CHICANG_INDENT* stored, int row) {
    if (!stored)
        return;
    SetPositionText(row, POS_PROFIT, TruncCentsText(stored->floatprofit));
    SetPositionColour(row, POS_PROFIT, GetUpDownColor(stored->floatprofit));
    if (m_gridChiCang.GetSafeHwnd())
        m_gridChiCang.RedrawCell(row, POS_PROFIT);
}

void CDlgIndent::SetPositionText(int row, int col, const CString& text) {
    if (m_pPositionRefresh)
        m_pPositionRefresh->SetText(row, col, text);
    else if (m_gridChiCang.GetItemText(row, col) != text)
        m_gridChiCang.SetItemText(row, col, text);
}

void CDlgIndent::SetPositionColour(int row, int col, COLORREF colour) {
    if (m_pPositionRefresh)
        m_pPositionRefresh->SetTextColour(row, col, colour);
    else
        m_gridChiCang.SetItemFgColour(row, col, colour);
}

void CDlgIndent::MarkNearOrderPrices(std::string code) {
    CTradeData* store = CTradeData::GetInstance();
    CGridRefresh refresh(m_gridGuaDan);
    for (int row = 1; row < m_gridGuaDan.GetRowCount(); ++row) {
        const ZEP4_DATA_ORDER* order = OrderOfRow(row);
        if (!order || CStringToAnsi(order->symbol) != code)
            continue;
        if (const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(code)))
            refresh.SetTextColour(row, ORDER_PRICE, NearOrderPriceColour(order, product));
    }
}

void CDlgIndent::MarkNearOrderPrice(int row, const ZEP4_DATA_ORDER* order, const TradeProduct* product) {
    m_gridGuaDan.SetItemFgColour(row, ORDER_PRICE, NearOrderPriceColour(order, product));
}

COLORREF CDlgIndent::NearOrderPriceColour(const ZEP4_DATA_ORDER* order, const TradeProduct* product) {
    if (!order || !product || !product->pSymbol || product->pSymbol->GetPipsRatio() == 0)
        return Theme(kRowText);
    const int d = ClampDigits(product->pSymbol->Digits);
    const double ratio =
        static_cast<double>(static_cast<std::uint64_t>(PowerOfTen(d)) / product->pSymbol->GetPipsRatio());
    const double market = RoundViaFormat(d, order->dir == 1 ? product->dBuyPrice : product->dSellPrice);
    return WithinNearPoints(market, order->price, ratio) ? kNearMark : Theme(kRowText);
}

bool CDlgIndent::RemoveChiCangList(const CString* id) {
    bool bRemoved = false;
    if (id) {
        CtrlDll::_GV_ITEM item;
        item.row = 0;
        item.col = POS_ID;
        item.strText = *id;
        if (m_gridChiCang.FindItem(&item)) {
            m_gridChiCang.DeleteRow(item.row);
            if (m_gridChiCang.GetSafeHwnd())
                m_gridChiCang.Invalidate();
            WriteLog(3, u"RemoveChiCangList: indent_id=%s", *id);
            bRemoved = true;
        }
    }
    LayoutTabCaptions();
    UpdateSubscriptions(0);
    CollapseDetailsWhenFlat();
    return bRemoved;
}
