// The mini window's quote grid: one row per custom watch-list product (name, sell, buy, spread and up to six
// optional columns), price cells that keep the colour of their last move, the feed subscription that follows the
// rows, the column menu and the clicks that open the order ticket.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "marketdata/ServerClock.h"
#include "platform/Menu.h"
#include "textres/TextRes.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/panes/DlgMiniProduct.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"
#include "ui/skin/KBWizard.h"
#include "ui/skin/SkinButton.h"

namespace {
constexpr UINT kTextBlockName = 60066;
constexpr UINT kTextNameHeader = 40609;
constexpr UINT kResSellHeader = 339;
constexpr UINT kResBuyHeader = 338;
constexpr UINT kTextSpreadHeader = 63306;
constexpr UINT kTextContractSpec = 7510;
constexpr int kBlockKey = 0xFF; // a watch-list block, not a market list

constexpr int kHeaderBack = 95;
constexpr int kRowEven = 95;
constexpr int kRowOdd = 97;
constexpr int kBodyText = 98;
constexpr int kSelectedBack = 100;
constexpr int kPriceText = 105;
constexpr int kFlatEntry = 174;
constexpr int kGridBack = 94;
constexpr int kRowHeight = 24;
// Name, sell, buy and spread stand at columns 0 to 3 and are never removed by ApplyGridColumns;
// every column from index 4 on is an optional one.
constexpr int kFixedColumns = 4;
constexpr COLORREF kGrey = RGB(127, 127, 127);
constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr UINT kHeaderFormat = DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
// Tested as raw bits, since read as a float this pattern is a NaN, which compares unequal even to
// itself.
constexpr std::uint32_t kNoValueBits = 0xFFFFFFFFu;

// The optional columns in their fixed order: header id, header text and whether the text is a resource text.
struct OptionalColumn {
    // The same number serves as the header cell's item data and as the menu command that toggles
    // the column.
    int id;
    UINT text;
    bool resText;
};
// The order is a contract: ApplyGridColumns' wanted list, the stored flags and the index nID -
// kCmdHigh in OnGridMenuCommand all count columns in this order, so a new entry has to be added in
// each of them.
constexpr OptionalColumn kOptional[] = {
    {CDlgMiniMode::kCmdHigh, 64300, false}, {CDlgMiniMode::kCmdLow, 64303, false},
    {CDlgMiniMode::kCmdTime, 30060, false}, {CDlgMiniMode::kCmdSaleRate, 314, true},
    {CDlgMiniMode::kCmdBuyRate, 315, true}, {CDlgMiniMode::kCmdChange, 64500, false},
};

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}
// The user's habit setting picks which of the two colours stands for a rise; Rise and Fall both
// read it on each call, so a change shows with the next cell painted.
int RedForRise() {
    return CUserUsageHabit::GetInstance()->m_nUpDownColorMode;
}
COLORREF Rise() {
    return CColorManager::GetInstance()->GetUpColor(RedForRise());
}
COLORREF Fall() {
    return CColorManager::GetInstance()->GetDownColor(RedForRise());
}

CString ColumnText(const OptionalColumn& c) {
    return c.resText ? LoadResText(c.text) : PaneText(c.text);
}

// A tenth of the last shown digit: 2 digits give 0.001. Differences below it are float noise and
// do not count as a move, and a price below it counts as no price.
float Tolerance(int digits) {
    return static_cast<float>(std::pow(10.0, -(ClampDigits(digits) + 1)));
}

std::string ShortCode(int code) {
    return UnpackShortCode(static_cast<std::uint32_t>(code));
}

CString PriceText(int digits, float price) {
    if (!std::isfinite(price))
        return CString(u"---");
    CString text;
    FormatDoubleOrDash(false, text, digits, static_cast<double>(price));
    return text;
}

// The spread is given in the product's own price steps. A missing product or symbol, a step of
// zero or a result that is not finite shows as 0.0 rather than as dashes.
CString SpreadText(int digits, const TradeProduct* product, const MarketQuote& quote) {
    double spread = 0.0;
    if (product && product->pSymbol) {
        const double step = static_cast<double>(product->pSymbol->GetPipsRatio());
        if (step != 0.0)
            spread = PriceDiffInSteps(digits, step, quote.Buy(), quote.Sell());
    }
    if (!std::isfinite(spread))
        spread = 0.0;
    CString text;
    text.Format(u"%.01f", spread);
    return text;
}

// The offset is in bytes and the array in four-byte words, so offset 52 is word 13 and offset 64
// is word 16.
bool IsNoValueWord(const MarketQuote& quote, int offset) {
    return quote.m_aNumbers[static_cast<std::size_t>(offset / 4)] == kNoValueBits;
}

// Tells a change that rounds to nothing, such as "0.00%", from a real one by its text. An empty
// text passes as well.
bool OnlyZeros(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u'0' && text[i] != u'.' && text[i] != u'%')
            return false;
    return true;
}
} // namespace

// ---- style and columns ----------------------------------------------------------------------------------------

void CDlgMiniMode::InitGridStyle() {
    // The shared set-up turns title tips off; this grid shows the whole text of a cut cell.
    m_gridQuote.m_bTitleTips = TRUE;
    for (int row = 0; row < m_gridQuote.GetRowCount(); ++row) {
        for (int col = 0; col < m_gridQuote.GetColumnCount(); ++col) {
            m_gridQuote.SetItemBkColour(row, col, Theme(kRowOdd));
            m_gridQuote.SetItemFgColour(row, col, Theme(kBodyText));
        }
        m_gridQuote.SetRowHeight(row, kRowHeight);
    }
    m_gridQuote.SetItemFont(0, -1, &m_lfTitle);
    int high = 0, low = 0, time = 0, sale = 0, buy = 0, change = 0;
    // Only a stored choice changes the columns here; when it cannot be read the grid keeps the
    // ones it has.
    if (CUserUsageHabit::GetInstance()->GetMiniGridColumns(high, low, time, sale, buy, change))
        ApplyGridColumns(high, low, time, sale, buy, change);
}

int CDlgMiniMode::FindRowByCode(int code) const {
    // Row 0 is the header. The item data of column 0 is the link between a row and its product
    // code, so a row without it would get no pushes.
    for (int row = 1; row < m_gridQuote.GetRowCount(); ++row)
        if (static_cast<int>(m_gridQuote.GetItemData(row, 0)) == code)
            return row;
    return -1;
}

void CDlgMiniMode::SizeQuoteColumns() {
    constexpr int kColumnRoom = 20; // beside a column's words
    m_gridQuote.AutoSizeColumns(0, kColumnRoom);
}

int CDlgMiniMode::WidthForQuoteColumns() const {
    if (!m_hWnd || !m_gridQuote.m_hWnd)
        return 0;
    int columns = 0;
    // Only the fixed columns count towards the width; optional columns beyond it are left to
    // scrolling. Fixed columns of 200 in a window 260 wide with a grid client of 236 need 200 +
    // 260 - 236 = 224.
    for (int col = 0; col < std::min(kFixedColumns, m_gridQuote.GetColumnCount()); ++col)
        columns += m_gridQuote.GetColumnWidth(col);
    CRect window, grid;
    GetWindowRect(&window);
    m_gridQuote.GetClientRect(&grid);
    // What the window keeps beside the grid's client: its own margins, the grid's frame and vertical scroll bar.
    return columns + window.Width() - grid.Width();
}

void CDlgMiniMode::FitWidthToQuoteColumns() {
    const int need = WidthForQuoteColumns();
    CRect window;
    GetWindowRect(&window);
    // The window is only ever widened here, so a width the user dragged larger stays. The 0 for a
    // missing grid window ends here too.
    if (need <= window.Width())
        return;
    // Docked at the right edge the window grows to the left, so that it stays at that edge.
    const int left = m_nDockSide == kDockRight ? window.right - need : window.left;
    SetWindowPos(nullptr, left, window.top, need, window.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

int CDlgMiniMode::FindColumnById(int id) const {
    // The fixed columns are skipped because their header data holds no optional id. An index found
    // here is good only until a column is deleted, as those to its right then move down by one.
    for (int col = 0; col < m_gridQuote.GetColumnCount(); ++col)
        if (col >= kFixedColumns && static_cast<int>(m_gridQuote.GetItemData(0, col)) == id)
            return col;
    return -1;
}

// Brings the grid's optional columns in line with the six flags by adding or deleting just those
// that differ. A new column goes behind the last one, so High switched on after Time stands to the
// right of Time; that is why the cells are filled by the header's id and not by position.
void CDlgMiniMode::ApplyGridColumns(BOOL bHigh, BOOL bLow, BOOL bTime, BOOL bSaleRate, BOOL bBuyRate, BOOL bChange) {
    const BOOL wanted[] = {bHigh, bLow, bTime, bSaleRate, bBuyRate, bChange};
    m_gridQuote.SetRedraw(FALSE);
    bool appended = false;
    for (std::size_t i = 0; i < std::size(kOptional); ++i) {
        // Looked up afresh in each pass, because an earlier pass may have deleted a column and
        // shifted the rest.
        const int present = FindColumnById(kOptional[i].id);
        if (wanted[i] && present < 0) {
            const int col = m_gridQuote.GetColumnCount();
            m_gridQuote.SetColumnCount(col + 1);
            GV_ITEM item;
            item.row = 0;
            item.col = col;
            item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_PARAM;
            item.nFormat = kHeaderFormat;
            item.strText = ColumnText(kOptional[i]);
            item.lParam = kOptional[i].id;
            m_gridQuote.SetItem(&item);
            appended = true;
        } else if (!wanted[i] && present >= 0) {
            m_gridQuote.DeleteColumn(present);
        }
    }
    SizeQuoteColumns();
    // The colours are set over all optional columns, since a column just added has none of the row
    // stripes yet.
    for (int col = kFixedColumns; col < m_gridQuote.GetColumnCount(); ++col) {
        for (int row = 0; row < m_gridQuote.GetRowCount(); ++row) {
            m_gridQuote.SetItemFgColour(row, col, Theme(kBodyText));
            m_gridQuote.SetItemBkColour(row, col, Theme(row % 2 ? kRowOdd : kRowEven));
            m_gridQuote.SetItemSelectedBkColour(row, col, Theme(kSelectedBack));
        }
    }
    m_gridQuote.SetItemFont(0, -1, &m_lfTitle);
    // Only a new column has empty cells to fill; a deletion leaves the remaining texts valid.
    if (appended)
        RefreshAllRows();
    // Measured again because RefreshAllRows has just put texts into the new columns, and these can
    // be wider than their headers.
    SizeQuoteColumns();
    // Redrawing was turned off at the top, so a return added in between would leave the grid
    // frozen.
    m_gridQuote.SetRedraw(TRUE, TRUE);
    FitWidthToQuoteColumns();
}

// ---- price marks and colours ----------------------------------------------------------------------------------

void CDlgMiniMode::RecordPriceMark(int code, float fNew, float fPrevious, int digits) {
    // The marks are 0 for none, 1 for a rise and 2 for a fall. With 2 digits, going from 1.10 to
    // 1.12 exceeds the tolerance of 0.001 and gives 1.
    const float t = Tolerance(digits);
    int mark = 0;
    if (fNew - fPrevious > t)
        mark = 1;
    else if (fPrevious - fNew > t)
        mark = 2;
    // Without an earlier price the first one would look like a rise from zero, so it gets no mark.
    if (fPrevious < t)
        mark = 0;
    // One mark is kept per code, not per side. A new code that finds the table full is not
    // recorded, and GetPriceMark then gives 0 for it.
    for (PriceMark& entry : m_priceMarks) {
        if (entry.code == code) {
            entry.mark = mark;
            return;
        }
        if (entry.code == 0) { // entries fill from the front and are never removed
            entry.code = code;
            entry.mark = mark;
            return;
        }
    }
}

int CDlgMiniMode::GetPriceMark(int code) const {
    for (const PriceMark& entry : m_priceMarks)
        if (entry.code == code)
            return entry.mark;
    // An unknown code and a code without a move give the same answer.
    return 0;
}

// 0 stands for "no colour" and callers test for it, so a rise or fall colour of pure black would
// be taken as none.
COLORREF CDlgMiniMode::PriceMarkColor(int mark) {
    if (mark == 1)
        return Rise();
    if (mark == 2)
        return Fall();
    return 0;
}

COLORREF CDlgMiniMode::PriceColorAgainstReference(float value, float reference, int digits) {
    const float t = Tolerance(digits);
    // Without a reference price there is nothing to compare with, hence grey instead of a rise
    // from zero.
    if (reference < t)
        return kGrey;
    if (value - reference > t)
        return Rise();
    if (value - reference < -t)
        return Fall();
    // Within the tolerance the value counts as flat and takes the plain text colour of the theme.
    // A value that is not a number also ends here, as both comparisons fail for it.
    return CConfig::GetInstance()->IsWhiteTheme() ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// ---- rows -----------------------------------------------------------------------------------------------------

namespace {
// The quote kept for a code (null when none): the cache is keyed by code, so any number of rows fits it.
const MarketQuote* CachedQuote(const std::array<MarketQuote, CDlgMiniMode::kQuoteCacheSize>& cache, int code) {
    // Empty slots carry code 0, so asking for code 0 must not match one of them. The pointer leads
    // into the cache itself: a later StoreQuote for the same code changes what it shows.
    for (const MarketQuote& q : cache)
        if (q.m_nCodeId == code && code != 0)
            return &q;
    return nullptr;
}

void StoreQuote(std::array<MarketQuote, CDlgMiniMode::kQuoteCacheSize>& cache, const MarketQuote& quote) {
    for (MarketQuote& q : cache) {
        // Taking the first empty slot is right only because slots fill from the front and are
        // emptied all together; clearing a single one could leave a code in the cache twice. With
        // no slot left the quote is not kept.
        if (q.m_nCodeId == quote.m_nCodeId || q.m_nCodeId == 0) {
            q = quote;
            return;
        }
    }
}
} // namespace

void CDlgMiniMode::WriteOptionalColumns(int row, const MarketQuote& quote, int digits) {
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductInfo(ShortCode(quote.m_nCodeId));
    const ZEP4_DATA_SYMBOL* symbol = product ? product->pSymbol : nullptr;
    for (int col = kFixedColumns; col < m_gridQuote.GetColumnCount(); ++col) {
        // The header cell says what the column shows, so the order in which columns were added
        // does not matter here.
        const int id = static_cast<int>(m_gridQuote.GetItemData(0, col));
        CString text;
        COLORREF colour = Theme(kBodyText);
        switch (id) {
        case kCmdHigh:
        case kCmdLow: {
            const float v = id == kCmdHigh ? quote.High() : quote.Low();
            text = PriceText(digits, v);
            colour = PriceColorAgainstReference(v, quote.PreClose(), digits);
            break;
        }
        case kCmdTime:
            // The bits are tested before the conversion, which would otherwise turn the no-value
            // pattern into a date.
            if (IsNoValueWord(quote, 52)) {
                text = u"---";
            } else {
                TimeParts parts{};
                ServerTimeToLocal(static_cast<std::uint32_t>(quote.Time()), &parts);
                text.Format(u"%d-%d-%d %02d:%02d:%02d", parts.nYear, parts.nMonth, parts.nDay, parts.nHour,
                            parts.nMinute, parts.nSecond);
            }
            break;
        case kCmdSaleRate:
        case kCmdBuyRate:
            if (symbol)
                text.Format(u"%.2f%%", id == kCmdSaleRate ? symbol->saleRate : symbol->buyRate);
            else
                text = u"---";
            break;
        case kCmdChange: {
            // The change comes as a fraction: 0.0123 is shown as "1.23%".
            const float ratio = quote.GetFloat(64);
            if (IsNoValueWord(quote, 64) || !std::isfinite(ratio))
                text = u"---";
            else
                text.Format(u"%.2f%%", static_cast<double>(ratio) * 100.0);
            // While the word at offset 56 is zero, the text keeps the plain body colour whatever
            // the ratio is.
            if (quote.GetInt(56) != 0 && text != u"---") {
                // The colour follows the rounded text and not the ratio, so a rise of 0.00001,
                // shown as "0.00%", gets the flat colour.
                if (text[0] == u'-')
                    colour = Fall();
                else if (OnlyZeros(text))
                    colour = Theme(kFlatEntry);
                else
                    colour = Rise();
            }
            break;
        }
        default:
            // Goes on to the next column, past the write below, so a column with an unknown id
            // keeps its cell.
            continue;
        }
        GV_ITEM item;
        item.row = row;
        item.col = col;
        item.mask = GVIF_TEXT | GVIF_FORMAT;
        item.nFormat = kCellFormat;
        item.strText = text;
        m_gridQuote.SetItem(&item);
        m_gridQuote.SetItemFgColour(row, col, colour);
    }
}

// Fills one row from a quote in two ways. On a push (bRebuild false) the prices are compared with
// the cached quote to find a new move; on a rebuild the cache already holds this very quote, so
// the colour comes from the stored mark.
void CDlgMiniMode::WriteRow(int row, const MarketQuote& quote, bool bRebuild) {
    const int code = quote.m_nCodeId;
    CTradeData* store = CTradeData::GetInstance();
    CKBItem status;
    store->GetQuoteStatus(code, status);
    const int digits = status.m_nDigits;
    const std::string shortCode = ShortCode(code);
    const TradeProduct* product = store->FindProductInfo(shortCode);
    // On a push this has to be the quote before the new one, which holds only as long as the
    // callers store the new quote after the row is written.
    const MarketQuote* previous = CachedQuote(m_quoteCache, code);

    m_gridQuote.SetItemText(row, 0, store->GetSymbolShowNameForLang(ProductNameLanguage(), shortCode));
    // The order matches the grid: sell at column 1, buy at column 2.
    const float prices[2] = {quote.Sell(), quote.Buy()};
    for (int side = 0; side < 2; ++side) {
        const int col = 1 + side;
        const float price = prices[side];
        m_gridQuote.SetItemText(row, col, PriceText(digits, price));
        if (bRebuild) {
            // Against the quote just stored: no new move, only the stored mark or grey.
            const int mark = GetPriceMark(code);
            if (price < Tolerance(digits) || !std::isfinite(price) || mark == 0) {
                m_gridQuote.SetItemBkColour(row, col, kGrey);
                // Passing the same price twice makes the difference zero, which resets the code's
                // mark to 0.
                if (price < Tolerance(digits))
                    RecordPriceMark(code, price, price, digits);
            } else {
                m_gridQuote.SetItemBkColour(row, col, PriceMarkColor(mark));
            }
        } else {
            // A code without a cached quote is compared with 0, and RecordPriceMark gives that
            // case no mark.
            const float was = previous ? (side == 0 ? previous->Sell() : previous->Buy()) : 0.0f;
            const COLORREF c = GetPriceChangeColor(digits, price, was);
            if (c != 0) {
                m_gridQuote.SetItemBkColour(row, col, c);
                RecordPriceMark(code, price, was, digits);
            } else if (const COLORREF markColour = PriceMarkColor(GetPriceMark(code))) {
                // No new move: the cell keeps the colour of its last one. Without a mark either,
                // the background stays as it is.
                m_gridQuote.SetItemBkColour(row, col, markColour);
            }
        }
        // The price reads at 4.5:1 on its move's colour or the grey: the text colour goes toward black or white
        // until it does. Chosen, the cell keeps that colour (the row's other cells show the choice), so its price
        // reads there too rather than white on the light skin's light blue.
        const COLORREF fill = m_gridQuote.GetItemBkColour(row, col);
        m_gridQuote.SetItemFgColour(row, col, LegibleOnFill(Theme(kPriceText), fill));
        m_gridQuote.SetItemSelectedBkColour(row, col, fill);
        // A rebuild runs with redrawing off and paints the whole grid at its end, so single cells
        // are painted on pushes only.
        if (!bRebuild)
            m_gridQuote.RedrawCell(row, col);
    }
    m_gridQuote.SetItemText(row, 3, SpreadText(digits, product, quote));
    m_gridQuote.SetItemFgColour(row, 3, Theme(kBodyText));
    WriteOptionalColumns(row, quote, digits);
}

void CDlgMiniMode::UpdateProductRow(int row, const MarketQuote& quote) {
    // Keeps a quote from being written over the header or past the last row.
    if (row <= 0 || row >= m_gridQuote.GetRowCount())
        return;
    WriteRow(row, quote, false);
    m_gridQuote.RedrawRow(row);
}

void CDlgMiniMode::OnQuoteUpdate(int code) {
    const int row = FindRowByCode(code);
    if (row <= 0)
        return;
    MarketQuote quote;
    // When no quote can be had, both the row and the cache stay as they were.
    if (!CData::GetInstance()->m_market.GetOneMarket(code, quote, nullptr, false))
        return;
    // The row comes first and the cache second. The other way round, WriteRow would compare the
    // quote with itself and no price would ever show a move.
    UpdateProductRow(row, quote);
    StoreQuote(m_quoteCache, quote);
}

void CDlgMiniMode::RefreshAllRows() {
    for (int row = 1; row < m_gridQuote.GetRowCount(); ++row) {
        MarketQuote quote;
        const int code = static_cast<int>(m_gridQuote.GetItemData(row, 0));
        // The quotes written here are not put into the cache, so the next push is still compared
        // with the quote stored before.
        if (CData::GetInstance()->m_market.GetOneMarket(code, quote, nullptr, false))
            UpdateProductRow(row, quote);
    }
}

void CDlgMiniMode::LoadListedQuotes(MarketQuotePage& page, bool bRequest) {
    CData* hub = CData::GetInstance();
    hub->m_market.LoadBlockQuotes(LoadLangText(kTextBlockName), kBlockKey, page, nullptr, 0, bRequest, false);
    if (page.nCount > 0)
        return;
    // Ends with the first page that yields a row; the block key is passed over because that list
    // has just come back empty.
    for (int i = 0; i < hub->m_nReportPageCount && page.nCount == 0; ++i) {
        const int key = hub->m_nReportPageKeys[i];
        std::vector<int> codes;
        if (key == kBlockKey || !hub->m_fenlei.GetCategoryCodes(key, codes))
            continue;
        for (const int code : codes) {
            // Two limits apply: the number of products a user may choose, and the room in
            // page.rows, which the next line would otherwise overrun.
            if (page.nCount >= CDlgMiniProduct::kMaxChosen || page.nCount >= kQuotePageRows)
                break;
            if (!IsQuoteCodeTradable(code))
                continue;
            MarketQuote& quote = page.rows[page.nCount];
            // A product whose quote has not come yet shows its name and dashes until its first push.
            hub->m_market.GetOneMarket(code, quote, nullptr, false);
            // The slot counts only when the code was filled in; if not, the next product writes
            // over it.
            if (quote.m_nCodeId == code)
                ++page.nCount;
        }
    }
    if (page.nCount > 0)
        WriteLog(1, u"CDlgMiniMode: the watch list is empty, the quote list's first page shows (%d)", page.nCount);
}

void CDlgMiniMode::RefreshCustomProductList() {
    if (!m_gridQuote.m_hWnd)
        return;
    auto page = std::make_unique<MarketQuotePage>();
    LoadListedQuotes(*page, true);

    // Redrawing stays off until all rows are in, and every path from here on must reach the call
    // that turns it on again.
    m_gridQuote.SetRedraw(FALSE);
    m_gridQuote.DeleteNonFixedRows();
    m_gridQuote.SetGridBkColor(Theme(kGridBack));
    m_gridQuote.m_crWindowColour = Theme(kGridBack);
    // The header row outlives the deletion above, so its colours and texts are written again; a
    // new theme or language reaches it this way.
    if (m_gridQuote.GetRowCount() > 0) {
        for (int col = 0; col < m_gridQuote.GetColumnCount(); ++col) {
            m_gridQuote.SetItemBkColour(0, col, Theme(kHeaderBack));
            m_gridQuote.SetItemFgColour(0, col, Theme(kBodyText));
        }
        m_gridQuote.SetItemText(0, 0, PaneText(kTextNameHeader));
        m_gridQuote.SetItemText(0, 1, LoadResText(kResSellHeader));
        m_gridQuote.SetItemText(0, 2, LoadResText(kResBuyHeader));
        m_gridQuote.SetItemText(0, 3, PaneText(kTextSpreadHeader));
    }
    WriteLog(1, u"CDlgMiniMode::RefreshCustomProductList 自选num=%d\n", page->nCount);

    SubscriptionSet& subscriptions = CDataInterface::GetInstance()->GetSubscriptionSet();
    const std::vector<int> previous = m_listSubscribed;
    // The old codes have to be taken out before the list is cleared, because m_listSubscribed is
    // the only record here of what this grid subscribed to.
    subscriptions.Remove(false, 0, previous);
    m_listSubscribed.clear();
    // Emptied so that the slots are free for the new rows. The price marks are not cleared, which
    // is how a rebuilt row can still show its last move.
    m_quoteCache = {};

    CTradeData* store = CTradeData::GetInstance();
    for (int i = 0; i < page->nCount && i < kQuotePageRows; ++i) {
        const MarketQuote& quote = page->rows[i];
        const int code = quote.m_nCodeId;
        if (code == 0)
            continue;
        CKBItem status;
        store->GetQuoteStatus(code, status);
        // A product flagged as not shown gets neither a row nor a subscription.
        if (status.m_nShow == 0) {
            WriteLog(1, u"CDlgMiniMode: code %d is not shown", code);
            continue;
        }
        m_listSubscribed.push_back(code);
        const int row = m_gridQuote.InsertRow(u"");
        // Set before anything looks the row up: pushes, menu and clicks all find the product
        // through this value.
        m_gridQuote.SetItemData(row, 0, code);
        // Stored before WriteRow so that the first push after the rebuild has a quote to be
        // compared with.
        StoreQuote(m_quoteCache, quote);
        m_gridQuote.SetRowHeight(row, kRowHeight);
        m_gridQuote.SetItemFont(row, -1, &m_lfRow);
        for (int col = 0; col < m_gridQuote.GetColumnCount(); ++col) {
            m_gridQuote.SetItemFgColour(row, col, Theme(kBodyText));
            m_gridQuote.SetItemBkColour(row, col, Theme(row % 2 ? kRowOdd : kRowEven));
            // The optional cells get their format together with their text in
            // WriteOptionalColumns.
            if (col < kFixedColumns) {
                GV_ITEM item;
                item.row = row;
                item.col = col;
                item.mask = GVIF_FORMAT;
                item.nFormat = kCellFormat;
                m_gridQuote.SetItem(&item);
            }
        }
        m_gridQuote.SetItemSelectedBkColour(row, -1, Theme(kSelectedBack));
        WriteRow(row, quote, true);
    }

    SizeQuoteColumns();
    m_gridQuote.SetRedraw(TRUE, TRUE);
    m_gridQuote.Invalidate(FALSE);
    FitWidthToQuoteColumns();

    // Only the codes that got a row are added, and the one send comes after both the removal and
    // the addition, so it covers the two changes together.
    subscriptions.Add(false, 0, m_listSubscribed);
    CDataInterface::GetInstance()->SendSubscription(true);
}

// ---- menu and clicks ------------------------------------------------------------------------------------------

void CDlgMiniMode::BuildGridMenu(CMenu& menu) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdContractSpec, PaneText(kTextContractSpec));
    for (const OptionalColumn& c : kOptional)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(c.id), ColumnText(c));
    // The contract item works on the focused row and is greyed on the header, without a row, and
    // for a code that IsTradeProductCode accepts.
    const int row = m_gridQuote.GetFocusCell().row;
    bool enable = row > 0 && row < m_gridQuote.GetRowCount();
    if (enable && IsTradeProductCode(static_cast<int>(m_gridQuote.GetItemData(row, 0))))
        enable = false;
    menu.EnableMenuItem(kCmdContractSpec, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    // The ticks show which columns the grid has now, not what is stored for the user.
    for (const OptionalColumn& c : kOptional)
        menu.CheckMenuItem(static_cast<UINT>(c.id),
                           MF_BYCOMMAND | (FindColumnById(c.id) >= 0 ? MF_CHECKED : MF_UNCHECKED));
}

void CDlgMiniMode::OnGridRightClick() {
    CSkinMenu menu;
    BuildGridMenu(menu);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The cursor position is already in screen coordinates, as the menu needs it; the chosen
    // command goes to this window.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CDlgMiniMode::OnGridMenuCommand(UINT nID) {
    if (nID < kCmdContractSpec || nID > kCmdChange)
        return; // 4001 and 4009: nothing, and nothing is written
    int flags[6] = {};
    const bool stored =
        CUserUsageHabit::GetInstance()->GetMiniGridColumns(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
    // When the choice could not be read, all flags are still 0, and toggling one column would take
    // the other optional ones away.
    if (!stored) // without the user's folder the toggles act on what the grid shows
        for (std::size_t i = 0; i < std::size(kOptional); ++i)
            flags[i] = FindColumnById(kOptional[i].id) >= 0 ? 1 : 0;
    if (nID == kCmdContractSpec) {
        const int row = m_gridQuote.GetFocusCell().row;
        if (row > 0 && row < m_gridQuote.GetRowCount())
            ShowContractSpecifications(static_cast<int>(m_gridQuote.GetItemData(row, 0)));
    } else {
        // Needs the ids to run without a gap in the order of kOptional: kCmdTime, two after
        // kCmdHigh, gives index 2.
        const std::size_t i = nID - kCmdHigh;
        flags[i] = flags[i] ? 0 : 1;
        ApplyGridColumns(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
    }
    // Written back only if reading worked; otherwise the toggle lasts no longer than the grid's
    // present columns.
    if (stored)
        CUserUsageHabit::GetInstance()->SetMiniGridColumns(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
}

int CDlgMiniMode::ChosenCode() const {
    const CCellID focus = m_gridQuote.GetFocusCell();
    // Focus alone is not a choice, the cell must be selected too. The 0 for "nothing chosen"
    // cannot be mistaken for a product, since rows with code 0 are never inserted.
    if (focus.row <= 0 || focus.row >= m_gridQuote.GetRowCount() || !m_gridQuote.IsCellSelected(focus.row, focus.col))
        return 0;
    return static_cast<int>(m_gridQuote.GetItemData(focus.row, 0));
}

void CDlgMiniMode::OnGridClick(int row, int col) {
    if (row == 0 && col == 0) {
        CConfig::GetInstance()->CycleNameMode();
        // The session controller's refresh of the trade windows would rebuild this grid too; it is not built yet,
        // so the grid takes the new names itself.
        RefreshCustomProductList();
        return;
    }
    // Of the product rows only the two price cells react; a click on the name, the spread or an
    // optional column does nothing.
    if (row <= 0 || row >= m_gridQuote.GetRowCount() || (col != 1 && col != 2))
        return;
    const int code = static_cast<int>(m_gridQuote.GetItemData(row, 0));
    MarketQuote quote;
    // The quote itself is not used: fetching it only makes sure that there is one before the
    // ticket opens. A click on sell passes 1 and a click on buy passes 0.
    if (CData::GetInstance()->m_market.GetOneMarket(code, quote, nullptr, false))
        TradeModule::OpenOrderDlgForSymbol(code, col == 1 ? 1 : 0, 0);
}
