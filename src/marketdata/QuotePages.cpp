// The quote store's page loaders (a server list by position, a watch-list block) and the order of quote rows.
// They run on the interface thread (the first dictionary block also loads the server's lists on the feed thread);
// the store lock is held only while the position maps are read.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketData.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "tradedata/TradeData.h"

namespace {

// Reasons of the trade side's product state that keep a code among the listed ones, and the one that lists it
// after them (the product is closed now).
constexpr int kReasonClosed = 406;
bool IsListedReason(int reason) {
    return reason == 0 || reason == 2 || reason == 3 || reason == 405 || reason == 407;
}

enum class ListGroup { Listed, Closed, Left };

// Where a code goes in a server list: tradable or a listed reason first, closed after them, the rest leaves.
ListGroup CategoryGroupOf(int code) {
    int reason = 0;
    if (CTradeData::GetInstance()->GetProductState(UnpackShortCode(static_cast<std::uint32_t>(code)), &reason) ||
        IsListedReason(reason))
        return ListGroup::Listed;
    return reason == kReasonClosed ? ListGroup::Closed : ListGroup::Left;
}

// Where a code goes in a watch-list page shown with only tradable codes: tradable or reason 2 first, closed
// after them, the rest is not shown.
ListGroup BlockGroupOf(int code) {
    int reason = 0;
    if (CTradeData::GetInstance()->GetProductState(UnpackShortCode(static_cast<std::uint32_t>(code)), &reason) ||
        reason == 2)
        return ListGroup::Listed;
    return reason == kReasonClosed ? ListGroup::Closed : ListGroup::Left;
}

bool IsBlockKey(int key) {
    return (key & 0xFF) == 0xFF || ((key >> 16) & 0xFF) == 0xFF;
}

// A float to compare: an unfilled or not-a-number value sorts as the lowest, so the order stays strict.
double Comparable(float v) {
    return std::isnan(v) ? -std::numeric_limits<double>::infinity() : static_cast<double>(v);
}

// The offset a kind-bound column reads for a market kind; -1 when the row's kind has none.
int ColumnOffsetForKind(int column, int kind) {
    const bool forex = kind == 4 || kind == 8;
    switch (column) {
    case 13:
        return kind == 1 ? 28 : -1;
    case 14:
        return kind == 1 || kind == 3 ? 76 : kind == 2 ? 84 : forex ? 64 : -1;
    case 17:
        return kind == 1 || kind == 3 ? 80 : kind == 2 ? 88 : forex ? 68 : -1;
    case 276:
        return kind == 1 ? 72 : -1;
    case 277:
        return kind == 1 ? 112 : -1;
    case 278:
        return kind == 1 ? 116 : -1;
    case 279:
        return kind == 1 ? 68 : -1;
    case 280:
    case 281:
        return kind == 1 ? 104 : -1;
    case 532:
        return kind == 2 ? 64 : -1;
    case 533:
        return kind == 2 ? 72 : -1;
    default:
        return -1;
    }
}

// The offset of a column that every kind reads alike; -1 for the others.
int PlainColumnOffset(int column) {
    switch (column) {
    case 1:
        return 16;
    case 2:
        return 36;
    case 3:
        return 40;
    case 4:
        return 32;
    case 6:
        return 20;
    case 7:
        return 24;
    case 9:
        return 4;
    case 10:
        return 8;
    case 11:
        return 12;
    case 12:
        return 0;
    case 15:
        return 100;
    case 16:
        return 96;
    case 18:
        return 48;
    case 19:
        return 44;
    default:
        return -1;
    }
}

bool IsKindBoundColumn(int column) {
    return column == 13 || column == 14 || column == 17 || (column >= 276 && column <= 281) || column == 532 ||
           column == 533;
}

// Sell minus buy rounded to the product's digits (the dictionary's when the trade side has no product).
double SpreadOf(const MarketQuote& q) {
    const float buy = q.Buy();
    const float sell = q.Sell();
    if (std::isnan(buy) || std::isnan(sell))
        return -std::numeric_limits<double>::infinity();
    ProductQuoteParams product;
    int digits = -1;
    if (CTradeData::GetInstance()->GetProductQuoteParams(UnpackShortCode(static_cast<std::uint32_t>(q.m_nCodeId)),
                                                         product) &&
        product.bHasSymbol)
        digits = product.nDigits;
    else if (SymbolInfo info; CData::GetInstance()->m_dict.GetCodeInfo(q.m_nCodeId, info))
        digits = info.nDigits;
    const double spread = static_cast<double>(sell) - static_cast<double>(buy);
    return digits >= 0 ? RoundToDigits(ClampDigits(digits), spread) : spread;
}

// -1, 0 or 1: how a compares with b on the column, ascending.
int CompareColumn(const MarketQuote& a, const MarketQuote& b, int column) {
    const auto cmp = [](double x, double y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case 0: {
        const int la = a.m_strCode.GetLength();
        const int lb = b.m_strCode.GetLength();
        if (la != lb)
            return la < lb ? -1 : 1;
        return a.m_strCode.str() < b.m_strCode.str() ? -1 : (b.m_strCode.str() < a.m_strCode.str() ? 1 : 0);
    }
    case 5:
        return cmp(a.Time(), b.Time());
    case 8:
        return a.m_strName.str() < b.m_strName.str() ? -1 : (b.m_strName.str() < a.m_strName.str() ? 1 : 0);
    case QUOTE_COLUMN_SPREAD: {
        const double sa = SpreadOf(a);
        const double sb = SpreadOf(b);
        return std::fabs(sa - sb) < 1e-5 ? 0 : cmp(sa, sb);
    }
    case 26:
        return cmp(a.m_nRow, b.m_nRow);
    default:
        break;
    }
    if (const int offset = PlainColumnOffset(column); offset >= 0)
        return cmp(Comparable(a.GetFloat(offset)), Comparable(b.GetFloat(offset)));
    if (!IsKindBoundColumn(column))
        return 0;
    const int oa = ColumnOffsetForKind(column, a.m_cType[2]);
    const int ob = ColumnOffsetForKind(column, b.m_cType[2]);
    return cmp(Comparable(a.GetFloat(oa)), Comparable(b.GetFloat(ob)));
}

} // namespace

void MarketQuotePage::Clear() {
    for (MarketQuote& row : rows) {
        row.m_aNumbers.fill(0);
        row.m_nCodeId = 0;
        row.m_bValid = 0;
    }
    nCount = 0;
}

bool QuoteRowBefore(const MarketQuote& a, const MarketQuote& b, int nSortKey) {
    const bool flagA = a.GetInt(56) != 0;
    const bool flagB = b.GetInt(56) != 0;
    if (flagA != flagB)
        return flagA;
    const int column = nSortKey & 0xFFFF;
    const bool ascending = ((nSortKey >> 16) & 0xFFFF) == 1;
    if (IsKindBoundColumn(column)) {
        const bool hasA = ColumnOffsetForKind(column, a.m_cType[2]) >= 0;
        const bool hasB = ColumnOffsetForKind(column, b.m_cType[2]) >= 0;
        if (hasA != hasB)
            return hasA;
        if (!hasA)
            return false;
    }
    const int order = CompareColumn(a, b, column);
    return ascending ? order < 0 : order > 0;
}

void CMarketData::LoadCategoryQuotes(int key, int column, int direction, int count, MarketQuotePage& page,
                                     RequestSlot* pSlot, bool bRequest) {
    page.Clear();
    count = std::clamp(count, 0, kQuotePageRows);
    const bool bDescending = direction == 2;
    // The spread is not sorted by the server: the rows come by code order (column 0) and are sorted here. The
    // page is asked for by that column too, so that its answer fills the positions read here.
    const int storedColumn = column == QUOTE_COLUMN_SPREAD ? 0 : column;
    const int listSize = CategorySize(key);

    std::map<int, int> positions; // position -> code
    bool bHasMap = false;
    {
        CMyLock lock(&m_lock);
        const auto list = m_mapPages.find(key & 0xFFFFFF);
        if (list != m_mapPages.end()) {
            const auto col = list->second.find(storedColumn);
            if (col != list->second.end()) {
                positions = col->second;
                bHasMap = true;
            }
        }
    }

    if (bHasMap) {
        if ((key & 0xFFFFFF) != MARKET_LIST_UNFILTERED && !positions.empty()) {
            // The codes the trade side refuses leave the list; those closed now follow the others.
            std::vector<int> listed;
            std::vector<int> closed;
            const auto take = [&listed, &closed](int code) {
                switch (CategoryGroupOf(code)) {
                case ListGroup::Listed:
                    listed.push_back(code);
                    break;
                case ListGroup::Closed:
                    closed.push_back(code);
                    break;
                case ListGroup::Left:
                    break;
                }
            };
            const int start = bDescending ? positions.rbegin()->first : positions.begin()->first;
            if (bDescending)
                for (auto it = positions.rbegin(); it != positions.rend(); ++it)
                    take(it->second);
            else
                for (const auto& entry : positions)
                    take(entry.second);
            std::map<int, int> renumbered;
            std::map<int, int> hubPositions; // code -> position
            int position = start;
            for (const std::vector<int>* group : {&listed, &closed}) {
                for (const int code : *group) {
                    renumbered[position] = code;
                    hubPositions[code] = position;
                    position += bDescending ? -1 : 1;
                }
            }
            positions.swap(renumbered);
            CData::GetInstance()->SetMarketListPositions(key & 0xFFFFFF, hubPositions);
        }
        for (int i = 0; i < count; ++i) {
            MarketQuote& row = page.rows[i];
            row.m_bValid = 0;
            row.m_nRow = i + 1;
            const int position = bDescending ? listSize - i - 1 : i;
            const auto it = positions.find(position);
            if (it == positions.end())
                continue;
            row.m_nCodeId = it->second;
            GetOneMarket(it->second, row, pSlot, false);
        }
        if (column == QUOTE_COLUMN_SPREAD) {
            const int sorted = std::min(listSize, kQuotePageRows);
            const int sortKey = QUOTE_COLUMN_SPREAD | (direction << 16);
            std::stable_sort(page.rows, page.rows + sorted, [sortKey](const MarketQuote& a, const MarketQuote& b) {
                return QuoteRowBefore(a, b, sortKey);
            });
        }
        page.nCount = count;
    }
    if (bRequest && pSlot != nullptr)
        CDataInterface::GetInstance()->RequestMarketPage(key, storedColumn, direction, count, *pSlot);
}

void CMarketData::LoadBlockQuotes(const CString& strBlock, int key, MarketQuotePage& page, RequestSlot* pSlot,
                                  int nFirstRow, bool bRequest, bool bOnlyTradable) {
    page.Clear();
    if (!IsBlockKey(key))
        return;
    CData* data = CData::GetInstance();
    std::vector<int> codes;
    data->m_zixuan.GetBlockCodes(strBlock, codes);
    const int n = static_cast<int>(codes.size());

    std::vector<MarketQuote> rows(static_cast<std::size_t>(n));
    std::vector<int> listed;
    std::vector<int> closed;
    std::vector<wire::QuoteListItem> items;
    std::map<int, int> watchPositions; // code -> row
    for (int i = 0; i < n; ++i) {
        const int code = codes[i];
        MarketQuote& row = rows[i];
        if (bOnlyTradable) {
            switch (BlockGroupOf(code)) {
            case ListGroup::Listed:
                listed.push_back(i);
                break;
            case ListGroup::Closed:
                closed.push_back(i);
                break;
            case ListGroup::Left:
                break;
            }
        }
        row.m_nCodeId = code;
        row.m_nRow = i + 1;
        row.m_bValid = GetOneMarket(code, row, pSlot, false) ? 1 : 0;
        if (row.m_bValid)
            watchPositions[code] = i;
        SymbolInfo info;
        const int typeWord = data->m_dict.GetCodeInfo(code, info) ? static_cast<int>(KindWordOf(info)) : 0;
        items.push_back({code, typeWord});
    }
    data->SetMarketListPositions(MARKET_LIST_WATCH, watchPositions);

    if (bRequest && pSlot != nullptr) {
        CDataInterface* feed = CDataInterface::GetInstance();
        if (pSlot->nOutstandingId != 0)
            feed->CancelMarketRequest({pSlot->nTypeWord, 0, pSlot->nOutstandingId});
        const int id = pSlot->nNextId++;
        pSlot->nOutstandingId = id;
        feed->RequestQuoteList(items, id);
    }

    int copied = 0;
    const auto copyRow = [&page, &copied, nFirstRow](const MarketQuote& row) {
        if (copied >= kQuotePageRows || !row.m_bValid)
            return;
        page.rows[copied] = row;
        page.rows[copied].m_nRow = nFirstRow + copied + 1;
        ++copied;
    };
    if (bOnlyTradable) {
        for (const std::vector<int>* group : {&listed, &closed})
            for (const int i : *group)
                copyRow(rows[i]);
    } else {
        for (int i = std::max(nFirstRow, 0); i < n; ++i)
            copyRow(rows[i]);
    }
    page.nCount = copied;
}
