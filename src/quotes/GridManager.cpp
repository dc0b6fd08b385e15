/*
 * Keeps a quote list on screen: it builds a grid's columns from a stored list, makes placeholder
 * rows, and fills those rows from a page of market data. Create must succeed first. ApplySkin then
 * stores the fonts and colours new rows use, ResetGridTitle sets up the columns, RebuildRows or
 * AdjustRowCount makes the rows, and UpdateMarketDataEx loads a page and fills them. A header
 * cell's item data holds its field id and a list row's first cell holds its quote code; lookups by
 * column, row and code rest on these two. m_curPage holds the latest page, m_prevPage the rows
 * before it.
 */
#include "quotes/GridManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "ui/skin/PublicDraw.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "platform/Profile.h"
#include "quotes/QuoteMessages.h"
#include "textres/TextRes.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridCellCombo.h"
#include "core/ColorManager.h"
#include "ui/skin/KBWizard.h"

namespace {

// The theme numbers index the colour manager through Theme(). ConfigColour() reads a different
// table, so a number from one is no use in the other.
constexpr int kThemeListBack = 94;
constexpr int kThemeAltRow = 97;
constexpr int kThemeListText = 98;
constexpr int kThemeLine2 = 99;
constexpr int kThemeSelected = 100;
constexpr int kThemeHeaderText = 88;
constexpr int kGridLineStyle = 12;
constexpr int kNoteDelay = 100;
constexpr int kCategoryPageCount = 100; // the feed is asked for 100 codes; the page keeps 64
constexpr int kSortFieldDefault = 28;
constexpr int kSortFieldTopMovers = 8;
constexpr int kBuyHintText = 46129;
constexpr int kSellHintText = 46132;

CGridCellBase* MakeComboCell() {
    return new CGridCellCombo; // owned by the grid
}

COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

COLORREF ConfigColour(int n) {
    return CConfig::GetInstance()->m_clrScheme[n];
}

// A font that cannot be had gives a zeroed LOGFONTW rather than uninitialised memory.
LOGFONTW SharedFont(int id) {
    LOGFONTW lf{};
    if (CFont* font = CPublicDraw::GetInstance()->GetFont(nullptr, id))
        font->GetLogFont(&lf);
    return lf;
}

// The trade symbol of a quote: the status's trade-symbol text after its last '/', split into the letters before
// the first digit and the number the digits after them make (1 without digits).
struct SymbolKey {
    std::u16string name;
    long long number = 1;
};

// For example "X/BTCUSD100" gives the name BTCUSD and the number 100, and "X/BTCUSD" gives BTCUSD
// and 1. Text after the digits is ignored.
SymbolKey SplitSymbol(const CString& tradeSymbol) {
    std::u16string text = tradeSymbol.str();
    const std::size_t slash = text.rfind(u'/');
    if (slash != std::u16string::npos)
        text = text.substr(slash + 1);
    SymbolKey key;
    std::size_t i = 0;
    while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9'))
        ++i;
    key.name = text.substr(0, i);
    if (i < text.size()) {
        // The bound is tested before each digit is taken, so at most ten significant digits are
        // read: 999999999 still takes one more and 1000000000 stops the loop. The number therefore
        // cannot overflow a long long.
        long long n = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && n < 1000000000LL)
            n = n * 10 + (text[i++] - u'0');
        key.number = n;
    }
    return key;
}

bool IsCoin(const std::u16string& name) {
    return name == u"BTCUSD" || name == u"ETHUSD" || name == u"LTCUSD";
}

// The answer rests on the status's m_nShow alone. pStatus hands the same status back, which spares
// RowOrder a second lookup when it also needs the symbol.
bool QuoteTradable(int code, CKBItem* pStatus = nullptr) {
    CKBItem status;
    CTradeData::GetInstance()->GetQuoteStatus(code, status);
    if (pStatus)
        *pStatus = status;
    return status.m_nShow != 0;
}

} // namespace

// Read from the settings at each call, so a change of mode shows at the next column set-up or note
// update. Mode 0 drops the lots column, and modes 1 and 2 choose the note on the price headers.
int CurrentTradeMode() {
    return CTradeData::GetInstance()->m_settings.TradeMode;
}

// The grid object exists from here on but has no window until Create. That is why many methods
// test the window handle as well as the pointer, while ApplySkin can already style a grid without
// a window.
CGridManager::CGridManager() : m_pGrid(std::make_unique<CGridCtrl>()) {
    m_curPage.Clear();
    m_prevPage.Clear();
}

CGridManager::~CGridManager() = default;

int CGridManager::Create(CWnd* pParent) {
    if (!m_pGrid)
        return 0;
    if (!m_pGrid->Create(CRect(0, 0, 0, 0), pParent, kGridControlId)) {
        // With the pointer gone, the public methods that test it return early, and a further
        // Create returns 0 as well.
        m_pGrid.reset();
        return 0;
    }
    // The lots cell keeps any figure typed: the report refuses one outside the product's lot rule by name
    // (OnLotsEditEnd).
    m_pGrid->TakeAnyNumber();
    m_pParent = pParent;
    return 1;
}

// This is a plain flag, not a counter: an inner SetRedraw(TRUE) also ends the outer caller's
// pause. Switching drawing on repaints the whole grid, so a caller that wants a smaller repaint
// has to set the flag itself.
void CGridManager::SetRedraw(BOOL bAllow) {
    if (!m_pGrid)
        return;
    m_pGrid->m_bAllowDraw = bAllow;
    if (bAllow && m_pGrid->GetSafeHwnd())
        m_pGrid->Invalidate();
}

// ---- columns -----------------------------------------------------------------------------------------------

void CGridManager::ResetGridTitle(const ColumnList& columns) {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return;
    WriteLog(4, u"CGridManager::ResetGridTitle size(%d)", static_cast<int>(columns.size()));
    CGridCtrl& g = *m_pGrid;
    g.m_nListRowCount = 0;
    g.m_nFirstListRow = 0;
    // Drawing stays off until InitGridList switches it on at its end. Its early return tests the
    // same conditions as the one above, so it does not leave the grid undrawn.
    SetRedraw(FALSE);
    g.DeleteAllItems();
    g.Invalidate();
    g.m_idTopLeftCell = CCellID();
    InitGridList(columns);
    WriteLog(4, u"out CGridManager::ResetGridTitle");
}

// Returns 1 when the columns are set and 0 without a grid window. It leaves the grid with header
// rows alone; the list rows come from RebuildRows or AdjustRowCount.
int CGridManager::InitGridList(const ColumnList& columns) {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return 0;
    CGridCtrl& g = *m_pGrid;
    g.SetDefaultCellType(&MakeComboCell);
    g.SetGridBkColor(Theme(kThemeListBack));
    g.m_crGridLineColour = Theme(kThemeListBack);
    g.m_bStripeRows = 1;
    g.m_crStripeOdd = Theme(kThemeAltRow);
    g.m_crStripeEven = Theme(kThemeListBack);
    g.SetListMode(TRUE);
    g.m_bSingleRowSelection = TRUE;
    g.m_bChangeMarks = TRUE;
    g.SetGridLines(kGridLineStyle);
    WriteLog(4, u"CGridManager::InitGridList");

    // The lots column is left out in trade mode 0, whatever the stored list says.
    const bool bDropLots =
        CurrentTradeMode() == 0 &&
        std::any_of(columns.begin(), columns.end(), [](const ColumnEntry& c) { return c.nField == QCOL_LOTS; });
    const ColumnTitleMap& titles = CStockPublic::GetInstance()->GetMasterTitles();
    std::vector<ColumnEntry> shown;
    for (const ColumnEntry& c : columns) {
        if (bDropLots && c.nField == QCOL_LOTS)
            continue;
        // Stored column lists are outside input: an id without a title is left out rather than stopping the
        // set-up half way with the grid's drawing off.
        if (titles.find(c.nField) == titles.end()) {
            WriteLog(3, u"CGridManager::InitGridList: column id %d has no title, skipped", c.nField);
            continue;
        }
        shown.push_back(c);
    }
    const int nHeaderRow = g.m_nHeaderMarkRow;
    g.SetRowCount(0);
    g.SetColumnCount(static_cast<int>(shown.size()));
    // The header mark row is the last fixed row. With mark row 0 there is one fixed row and the
    // list starts at row 1, the value RebuildRows gives m_nFirstListRow.
    g.SetFixedRowCount(nHeaderRow + 1);
    g.SetFixedColumnCount(0);
    g.m_setUnsortableIds = {QCOL_LOTS};
    g.m_setLocalSortIds = {31, 30, 0, 8, 21, 2, 3, 10, 11, 5, 14};

    // The header keeps the font the skin gave it: a reload of the rows does not change how the list looks.
    const LOGFONTW lfHeader = m_lfHeader.lfFaceName[0] ? m_lfHeader : SharedFont(1);
    for (int c = 0; c < static_cast<int>(shown.size()); ++c) {
        const ColumnEntry& e = shown[static_cast<std::size_t>(c)];
        GV_ITEM item{};
        item.mask = GVIF_TEXT | GVIF_FONT;
        item.row = nHeaderRow;
        item.col = c;
        // at() cannot throw here, because ids without a title were filtered out above.
        item.strText = titles.at(e.nField);
        item.lfFont = lfHeader;
        g.SetItem(&item);
        if (e.nField == QCOL_CHANGE_RATIO)
            g.SetColumnDataType(c, GV_COL_DECIMAL);
        // From here on a column is known by this id and not by its position. Row styling, titles,
        // widths, notes and sorting read it back, so a column without it would be styled as an
        // ordinary value.
        g.SetItemData(nHeaderRow, c, e.nField);
        // A negative width means none was stored, and the column keeps the width the grid gave it.
        if (e.nWidth >= 0)
            g.SetColumnWidth(c, e.nWidth);
        if (e.nField == QCOL_LOTS)
            g.SetEditColumn(c);
    }
    g.Resort();
    g.SetGridLines(kGridLineStyle);
    g.m_crGridLineColour = Theme(kThemeListBack);
    g.m_crHeaderLineColour = Theme(kThemeListBack);
    for (const BOOL fixedRow : {TRUE, FALSE}) {
        for (const BOOL fixedCol : {TRUE, FALSE}) {
            // The default cell of the list body is skipped; its background is set in ApplySkin.
            if (!fixedRow && !fixedCol)
                continue;
            CGridDefaultCell* cell = g.GetDefaultCell(fixedRow, fixedCol);
            cell->SetBackClr(Theme(kThemeListBack));
            cell->SetTextClr(Theme(kThemeListText));
        }
    }
    SetRedraw(TRUE);
    g.ResetScrollBars();
    WriteLog(4, u"out CGridManager::InitGridList");
    return 1;
}

// Gives the first four characters of the buy text in mode 1 or the sell text in mode 2, and an
// empty string in other modes, which SetBuySellNotes takes as no note.
CString CGridManager::BuySellNote() {
    const int mode = CurrentTradeMode();
    if (mode != 1 && mode != 2)
        return CString();
    const CString text = CTextRes::GetInstance()->LoadStringW(mode == 1 ? kBuyHintText : kSellHintText, 1);
    return text.Left(4);
}

// Puts the same note on both the buy and the sell header, since the note depends on the trade mode
// and not on the column. The grid pointer is not tested here, so the caller must have done so.
void CGridManager::SetBuySellNotes(const CString& note) {
    CGridCtrl& g = *m_pGrid;
    for (int c = 0; c < g.GetColumnCount(); ++c) {
        const LPARAM id = g.GetItemData(g.m_nHeaderMarkRow, c);
        if (id == QCOL_BUY || id == QCOL_SELL)
            g.SetItemNote(-1, c, !note.IsEmpty(), note, kNoteDelay);
    }
}

// Looks each title up again by the id in its header cell, so rows, widths and sorting stay as they
// are. A column whose id has no title keeps its present text.
void CGridManager::RefreshTitles() {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return;
    CGridCtrl& g = *m_pGrid;
    SetRedraw(FALSE);
    const ColumnTitleMap& titles = CStockPublic::GetInstance()->GetMasterTitles();
    for (int c = 0; c < g.GetColumnCount(); ++c) {
        const auto it = titles.find(static_cast<int>(g.GetItemData(g.m_nHeaderMarkRow, c)));
        if (it != titles.end())
            g.SetItemText(g.m_nHeaderMarkRow, c, it->second);
    }
    SetBuySellNotes(BuySellNote());
    SetRedraw(TRUE);
    g.ResetScrollBars();
    g.Invalidate();
}

// Entries are matched by field id, so their order need not be that of the grid and entries for
// columns not shown do no harm. Of several entries for one id the first with a width of zero or
// more counts; a column without one keeps its width.
void CGridManager::ApplyColumnWidths(const ColumnList& columns) {
    if (!m_pGrid)
        return;
    CGridCtrl& g = *m_pGrid;
    for (int c = 0; c < g.GetColumnCount(); ++c) {
        const LPARAM id = g.GetItemData(g.m_nHeaderMarkRow, c);
        for (const ColumnEntry& e : columns)
            if (e.nField == id && e.nWidth >= 0) {
                g.SetColumnWidth(c, e.nWidth);
                break;
            }
    }
}

// Gives a new row its look before any quote fills it. m_lfPrice and m_crVolume are values
// ApplySkin stores, so it has to run before rows are made. The header row gets background and
// height alone.
void CGridManager::InitRowStyle(int row) {
    CGridCtrl& g = *m_pGrid;
    const LOGFONTW lfValue = SharedFont(2);
    const LOGFONTW lfCode = lfValue;
    if (row != g.m_nHeaderMarkRow) {
        for (int c = 0; c < g.GetColumnCount(); ++c) {
            CGridCellBase* header = g.GetCell(g.m_nHeaderMarkRow, c);
            // A column without a header cell counts as id -1 and takes the default style.
            const int id = header ? static_cast<int>(header->GetData()) : -1;
            switch (id) {
            case QCOL_CODE:
            case QCOL_NAME:
                g.SetItemFont(row, c, &lfCode);
                g.SetItemFgColour(row, c, ConfigColour(28));
                break;
            // The price columns get a font but no text colour here.
            case QCOL_BUY:
            case QCOL_SELL:
                g.SetItemFont(row, c, &m_lfPrice);
                break;
            case QCOL_TIME:
            case QCOL_ROW_NUMBER:
                g.SetItemFont(row, c, &lfValue);
                g.SetItemFgColour(row, c, ConfigColour(30));
                break;
            case QCOL_CUR_VOLUME:
            case QCOL_VOLUME:
            case QCOL_AMOUNT:
            case 533:
                g.SetItemFont(row, c, &lfValue);
                g.SetItemFgColour(row, c, m_crVolume);
                break;
            default:
                g.SetItemFont(row, c, &lfValue);
                g.SetItemFgColour(row, c, ConfigColour(32));
                break;
            }
        }
    }
    for (int c = 0; c < g.GetColumnCount(); ++c)
        g.SetItemBkColour(row, c, Theme(kThemeAltRow));
    g.SetRowHeight(row, kRowHeight);
}

// Throws the list rows away and makes n new ones with placeholder text. AdjustRowCount is the
// gentler way, as it keeps the rows that can stay. With n at zero or below the list is left empty.
void CGridManager::RebuildRows(int n) {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return;
    CGridCtrl& g = *m_pGrid;
    g.DeleteNonFixedRows();
    SetRedraw(FALSE);
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            const int row = g.InsertRow(u"---", -1);
            if (row < 0) {
                // Drawing has to be switched on again before leaving, or the grid would stay
                // frozen.
                SetRedraw(TRUE);
                return;
            }
            InitRowStyle(row);
        }
        SetBuySellNotes(BuySellNote());
    }
    g.m_nListRowCount = n;
    g.m_nFirstListRow = 1;
    const CString ini = GetAppDir() + u"config/qdclt.ini";
    // The setting is read at each rebuild and counts as 0 when the file or key is missing, which
    // leaves the sort column alone. Otherwise the first column becomes the sort column and the
    // grid reports its first list row and its number of list rows.
    if (GetPrivateProfileInt(u"FUNCCTL", u"grid-sort", 0, ini) != 0 && g.GetColumnCount() > 0) {
        const int old = g.m_nSortColumn;
        g.m_nSortColumn = 0;
        if (old >= 0)
            g.RedrawCell(g.m_nHeaderMarkRow, old);
        const LPARAM id = g.GetItemData(g.m_nHeaderMarkRow, 0);
        // -1 stands for a header cell without a field id, and the sort mark then keeps its old
        // value.
        if (id != -1)
            g.m_nSortMark = static_cast<int>(id);
        g.ReportVisibleRows(g.m_nFirstListRow, g.GetRowCount() - g.GetFixedRowCount());
    }
    SetRedraw(TRUE);
    g.ResetScrollBars();
    g.Invalidate();
}

// Brings the number of list rows to m_nListRowCount by adding or deleting at the end, so the rows
// in between keep their content. With one header row, a target of 20 and 18 list rows, two rows
// are added and the grid ends with 21.
void CGridManager::AdjustRowCount() {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return;
    CGridCtrl& g = *m_pGrid;
    // RebuildRows stores its argument as it comes, so the count may be negative; it is taken as an
    // empty list.
    const int target = std::max(g.m_nListRowCount, 0);
    SetRedraw(FALSE);
    bool bAdded = false;
    while (g.GetRowCount() - g.GetFixedRowCount() < target) {
        const int row = g.InsertRow(u"---", -1);
        // Without the break a failing insert would loop for ever, as the row count would not move.
        // The delete loop below leaves on failure for the same reason.
        if (row < 0)
            break;
        InitRowStyle(row);
        for (int c = 0; c < g.GetColumnCount(); ++c)
            g.SetItemText(row, c, u"---");
        g.RedrawRow(row);
        bAdded = true;
    }
    if (bAdded)
        SizeRows();
    while (g.GetRowCount() - g.GetFixedRowCount() > target)
        if (!g.DeleteRow(g.GetRowCount() - 1))
            break;
    SetRedraw(TRUE);
    g.ResetScrollBars();
    g.Invalidate();
}

// The header rows take the height of their font. A list row keeps the height the row style and the fillers give
// it: sized to its font here, every row would move back at the next refresh, and the rows below it with it.
void CGridManager::SizeRows() {
    CGridCtrl& g = *m_pGrid;
    for (int r = 0; r < g.GetRowCount(); ++r) {
        // A hidden row has height 0, and sizing it would make it visible again.
        if (g.GetRowHeight(r) <= 0)
            continue; // hidden
        if (r < g.GetFixedRowCount())
            g.AutoSizeRow(r, FALSE);
        else
            g.SetRowHeight(r, kRowHeight);
    }
}

// Sets the sort column, direction and mark by field id, and redraws the two header cells
// concerned. It does not reorder any rows. Direction 1 is ascending, any other value descending.
void CGridManager::SetSortColumn(int id, int direction) {
    if (!m_pGrid)
        return;
    CGridCtrl& g = *m_pGrid;
    int found = -2;
    // The search starts at -1, which has no header cell and so counts as id -1. Asking for id -1
    // thus ends there with a negative result, and like an unknown id it leaves the sorting
    // unchanged.
    for (int c = -1; c < g.GetColumnCount(); ++c) {
        CGridCellBase* header = c < 0 ? nullptr : g.GetCell(g.m_nHeaderMarkRow, c);
        const int data = header ? static_cast<int>(header->GetData()) : -1;
        if (data == id) {
            found = c;
            break;
        }
    }
    if (found < 0)
        return;
    g.m_bAscending = direction == 1;
    const int old = g.m_nSortColumn;
    if (old >= 0 && g.GetSafeHwnd())
        g.RedrawCell(g.m_nHeaderMarkRow, old);
    g.m_nSortColumn = found;
    if (g.GetSafeHwnd())
        g.RedrawCell(g.m_nHeaderMarkRow, found);
    const LPARAM data = g.GetItemData(g.m_nHeaderMarkRow, found);
    if (data != -1)
        g.m_nSortMark = static_cast<int>(data);
}

// Reads colours and fonts anew, stores them for the rows made later, and restyles the cells that
// already exist. It works without a window; sizing and repainting are then skipped.
void CGridManager::ApplySkin() {
    if (!m_pGrid)
        return;
    CGridCtrl& g = *m_pGrid;
    SetRedraw(FALSE);
    m_crHeaderText = Theme(kThemeHeaderText);
    m_crCode = ConfigColour(28);
    m_crTime = ConfigColour(30);
    m_crVolume = ConfigColour(31);
    m_crChangedVolume = ConfigColour(33);
    m_crOther = ConfigColour(32);
    m_crTurnover = ConfigColour(29);
    m_crMarkFill = ConfigColour(34);
    CConfig* config = CConfig::GetInstance();
    m_lfValue = config->m_lfFonts[9];
    m_lfCode = config->m_lfFonts[7];
    m_lfPrice = SharedFont(8);
    m_lfHeader = config->m_lfFonts[6];
    g.GetDefaultCell(FALSE, FALSE)->SetSelBackClr(Theme(kThemeSelected));
    g.GetDefaultCell(FALSE, FALSE)->SetBackClr(Theme(kThemeListBack)); // an empty grid shows the list background
    g.GetDefaultCell(TRUE, FALSE)->SetSelBackClr(Theme(kThemeSelected));
    g.GetDefaultCell(FALSE, TRUE)->SetSelBackClr(Theme(kThemeSelected));
    g.SetGridBkColor(Theme(kThemeListBack));
    g.m_crGridLineColour = Theme(kThemeListBack);
    g.m_crHeaderLineColour = Theme(kThemeLine2);
    g.m_crChangeMarkColour = m_crMarkFill;
    // Rows above the header mark row, if there are some, are not touched. The column cases must
    // agree with those in InitRowStyle, or a new row would look different from one restyled here.
    for (int r = g.m_nHeaderMarkRow; r < g.GetRowCount(); ++r) {
        for (int c = 0; c < g.GetColumnCount(); ++c) {
            if (r < g.GetFixedRowCount()) {
                g.SetItemFgColour(r, c, m_crHeaderText);
                g.SetItemFont(r, c, &m_lfHeader);
                g.SetItemBkColour(r, c, Theme(kThemeAltRow));
                continue;
            }
            switch (g.GetItemData(g.m_nHeaderMarkRow, c)) {
            case QCOL_CODE:
            case QCOL_NAME:
                g.SetItemFont(r, c, &m_lfCode);
                g.SetItemFgColour(r, c, m_crCode);
                break;
            case QCOL_BUY:
            case QCOL_SELL:
                g.SetItemFont(r, c, &m_lfPrice);
                break;
            case QCOL_TIME:
            case QCOL_ROW_NUMBER:
                g.SetItemFont(r, c, &m_lfValue);
                g.SetItemFgColour(r, c, m_crTime);
                break;
            case QCOL_CUR_VOLUME:
            case QCOL_VOLUME:
            case QCOL_AMOUNT:
            case 533:
                g.SetItemFont(r, c, &m_lfValue);
                g.SetItemFgColour(r, c, m_crVolume);
                break;
            default:
                g.SetItemFont(r, c, &m_lfValue);
                g.SetItemFgColour(r, c, m_crOther);
                break;
            }
            g.SetItemBkColour(r, c, Theme(kThemeAltRow));
        }
    }
    // Sizing comes after the fonts are set, because the header rows take their height from them.
    if (g.GetSafeHwnd())
        SizeRows();
    SetRedraw(TRUE);
    if (g.GetSafeHwnd()) {
        g.ResetScrollBars();
        g.Invalidate();
    }
}

// ---- refresh -----------------------------------------------------------------------------------------------

std::vector<int> CGridManager::RowOrder(int kind) {
    std::vector<int> order;
    order.reserve(kQuotePageRows);
    if (kind != kCoinListKey) {
        for (int i = 0; i < kQuotePageRows; ++i)
            if (m_curPage.rows[i].m_nCodeId != 0 && QuoteTradable(m_curPage.rows[i].m_nCodeId))
                order.push_back(i);
        return order;
    }
    struct Entry {
        int index;
        SymbolKey key;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < kQuotePageRows; ++i) {
        CKBItem status;
        if (m_curPage.rows[i].m_nCodeId == 0 || !QuoteTradable(m_curPage.rows[i].m_nCodeId, &status))
            continue;
        const SymbolKey key = SplitSymbol(status.m_strName);
        // Of two quotes with the same symbol the later one in page order stays.
        const auto same = std::find_if(entries.begin(), entries.end(), [&key](const Entry& e) {
            return e.key.name == key.name && e.key.number == key.number;
        });
        // The earlier entry is erased and the new one appended, so a name and number pair is held
        // once and the sort below meets no equal keys.
        if (same != entries.end())
            entries.erase(same);
        entries.push_back({i, key});
    }
    // The three coin names come first, in alphabetical order, then the other names. Within a name
    // the numbers are compared as numbers, so BTCUSD5 stands before BTCUSD10, which a text
    // comparison would reverse.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const bool coinA = IsCoin(a.key.name);
        const bool coinB = IsCoin(b.key.name);
        if (coinA != coinB)
            return coinA;
        if (a.key.name != b.key.name)
            return a.key.name < b.key.name;
        return a.key.number < b.key.number;
    });
    for (const Entry& e : entries)
        order.push_back(e.index);
    return order;
}

// Loads a page, works out the row order, fills the grid rows and moves the selection along with
// its quote. With active set it also registers a new feed request; otherwise no slot is passed and
// m_request stays unchanged. Without a visible-row record nothing is loaded.
void CGridManager::UpdateMarketDataEx(const PageInfo& page, const VisibleRowInfo* pVisible, int active) {
    WriteLog(5, u"CGridManager::UpdateMarketDataEx(). Active:%d", active);
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return;
    CGridCtrl& g = *m_pGrid;
    if (!pVisible)
        pVisible = g.GetVisibleRowInfo();
    if (!pVisible)
        return;
    // Copied because the pointer may be to the grid's own record, which can change while the rows
    // are worked on.
    const VisibleRowInfo visible = *pVisible;

    m_curPage.nCount = 0;
    RequestSlot slot;
    // The slot carries the request still outstanding, with its type, along with the id for the new
    // one.
    if (active) {
        slot.nOutstandingId = m_request.nOutstandingId;
        slot.nTypeWord = m_request.nTypeWord;
        slot.nNextId = NextFeedRequestId();
    }
    const int newId = slot.nNextId;
    // The copy must come before the load, which overwrites m_curPage; afterwards the old values
    // would be lost to PreviousQuoteOf and to the comparison below. The count was zeroed just
    // before, so it is the rows of m_prevPage that matter.
    m_prevPage = m_curPage;

    CMarketData& market = CData::GetInstance()->m_market;
    // The watch list is loaded by name. Top movers use their own sort field and a fixed direction
    // of 2, so the direction in the visible-row record affects the other categories alone.
    if (page.nKind == kWatchListKey)
        market.LoadBlockQuotes(page.strName, page.nKind, m_curPage, active ? &slot : nullptr, 0, active != 0, true);
    else if (page.nKind == kTopMoversListKey)
        market.LoadCategoryQuotes(page.nKind, kSortFieldTopMovers, 2, kCategoryPageCount, m_curPage,
                                  active ? &slot : nullptr, active != 0);
    else
        market.LoadCategoryQuotes(page.nKind, kSortFieldDefault, visible.nDirection, kCategoryPageCount, m_curPage,
                                  active ? &slot : nullptr, active != 0);

    // The selection as it was, by row and by the code the row carried.
    int nRememberedRow = -1;
    int nRememberedCode = 0;
    // This has to be read before the rows are filled, while the grid still shows the old page. A
    // selection scrolled above the visible range is not remembered.
    const CCellRange selected = g.GetSelectedCellRange();
    const CCellRange shown = g.GetVisibleNonFixedCellRange();
    if (selected.IsValid() && shown.IsValid() && selected.GetMinRow() >= shown.GetMinRow() &&
        selected.GetMinRow() <= g.m_nListRowCount) {
        nRememberedRow = selected.GetMinRow();
        nRememberedCode = g.GetCell(nRememberedRow, 0) ? CodeOfRow(nRememberedRow) : -1;
    }
    if (active) {
        m_request.nOutstandingId = newId;
        m_request.nTypeWord = page.nKind;
    }

    const std::vector<int> order = RowOrder(page.nKind);
    // The grid still has the old codes but m_curPage is already the new page. The result is
    // therefore the selected quote if it is still on the page, and null if it has gone.
    const MarketQuote* pSelected = GetSelectedQuote();
    const int nSelectedCode = pSelected ? pSelected->m_nCodeId : 0;

    std::vector<int> heights(static_cast<std::size_t>(g.GetRowCount()));
    for (int r = 0; r < g.GetRowCount(); ++r)
        heights[static_cast<std::size_t>(r)] = g.GetRowHeight(r);
    SetRedraw(FALSE);
    int row = g.GetFixedRowCount();
    int nReselect = -1;
    for (const int i : order) {
        const MarketQuote& q = m_curPage.rows[i];
        // The three type bytes form one key with the first lowest: 1, 2 and 3 give 1 + 512 +
        // 196608 = 197121. The watch list may mix types and skips this test.
        const int listKey = q.m_cType[0] | (q.m_cType[1] << 8) | (q.m_cType[2] << 16);
        if (page.nKind != kWatchListKey && page.nKind != listKey)
            continue;
        // The selection follows the code and not the row number: a quote that moves from row 3 to
        // row 5 is selected at row 5.
        if (nSelectedCode != 0 && q.m_nCodeId == nSelectedCode)
            nReselect = row;
        if (row == nRememberedRow && m_pParent) {
            // The old and new quotes are compared by page slot, while the remembered row is a grid
            // row. If row 1 carried code 501 and its slot changes from 501 to 730, the parent gets
            // the message with 1; if the row had no code yet, it gets 2. Posting queues the
            // message, so the parent does not handle it in the middle of the fill.
            const int oldCode = m_prevPage.rows[i].m_bValid ? m_prevPage.rows[i].m_nCodeId : 0;
            const int newCode = q.m_bValid ? q.m_nCodeId : 0;
            if (newCode != oldCode && newCode != -1) {
                if (nRememberedCode == 0)
                    m_pParent->PostMessage(WM_GRID_SELECTED_CODE_CHANGED, 2, 0);
                else if (nRememberedCode != newCode && nRememberedRow == 1)
                    m_pParent->PostMessage(WM_GRID_SELECTED_CODE_CHANGED, 1, 0);
            }
        }
        UpdateRow(row, i, q.m_cType[2]);
        ++row;
    }
    // A refresh repaints only the cells whose look changed; a row whose height the fill changed moved the cells
    // below it, looks unchanged, so then the whole grid is repainted.
    g.m_bAllowDraw = TRUE;
    bool bMoved = false;
    for (int r = 0; r < g.GetRowCount() && !bMoved; ++r)
        bMoved = g.GetRowHeight(r) != heights[static_cast<std::size_t>(r)];
    if (bMoved)
        g.Invalidate();
    else
        g.InvalidateChangedCells();
    if (g.GetRowCount() > g.GetFixedRowCount() && nReselect >= 0) {
        // nReselect counts filled rows, which can be more than the grid has. The first list row is
        // then selected instead.
        if (nReselect >= g.GetRowCount())
            nReselect = g.GetFixedRowCount();
        g.SelectRows(CCellID(nReselect, 0), TRUE, TRUE);
        g.SetFocusCell(nReselect, 0);
    }
}

// Picks the filler by the third type byte of the quote; 4 and 8 share one. For an unknown kind the
// row keeps its content and is merely redrawn. The index is a page slot and the row a grid row,
// and the two often differ.
void CGridManager::UpdateRow(int row, int index, int kind) {
    if (!m_pGrid || index < 0 || index >= kQuotePageRows)
        return;
    switch (kind) {
    case 1:
        FillRowKind1(row, index);
        break;
    case 2:
        FillRowKind2(row, index);
        break;
    case 3:
        FillRowKind3(row, index);
        break;
    case 4:
    case 8:
        FillRowKind4(row, index);
        break;
    default:
        break;
    }
    if (m_pGrid->GetSafeHwnd())
        m_pGrid->RedrawRow(row);
}

// Id 0 means that no request is outstanding. The stored request is cleared even when there is no
// market interface to tell, so a second call does nothing.
void CGridManager::CancelRequest() {
    if (m_request.nOutstandingId == 0)
        return;
    if (CDataInterface::GetInstance()->GetMarketInterface()) {
        WriteLog(3, u"REQ Cancel, ID:%d, CodeID:%d.", m_request.nOutstandingId, 0);
        CDataInterface::GetInstance()->CancelMarketRequest({m_request.nTypeWord, 0, m_request.nOutstandingId});
    }
    m_request.nOutstandingId = 0;
    m_request.nTypeWord = 0;
}

void CGridManager::RepaintRows() {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return;
    m_pGrid->ResetScrollBars();
    m_pGrid->Invalidate();
}

void CGridManager::Repaint() {
    RepaintRows();
}

// ---- queries -----------------------------------------------------------------------------------------------

int CGridManager::CodeOfRow(int row) const {
    if (!m_pGrid || row < m_pGrid->GetFixedRowCount() || row >= m_pGrid->GetRowCount() ||
        m_pGrid->GetColumnCount() == 0)
        return 0;
    return static_cast<int>(m_pGrid->GetItemData(row, 0));
}

// The selected row must lie between the first visible row and the last list row, otherwise the
// result is null. The pointer leads into m_curPage, whose content the next UpdateMarketDataEx
// replaces, so it should not be kept across a refresh.
const MarketQuote* CGridManager::GetSelectedQuote() {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return nullptr;
    CGridCtrl& g = *m_pGrid;
    const CCellRange selected = g.GetSelectedCellRange();
    const CCellRange shown = g.GetVisibleNonFixedCellRange();
    if (!selected.IsValid() || !shown.IsValid() || selected.GetMinRow() < shown.GetMinRow() ||
        selected.GetMinRow() > g.m_nListRowCount)
        return nullptr;
    return QuoteOfCode(CodeOfRow(selected.GetMinRow()));
}

// Codes below 1 are turned away first, because empty slots have code 0 and would match.
const MarketQuote* CGridManager::QuoteOfCode(int code) {
    if (!m_pGrid || code < 1)
        return nullptr;
    for (const MarketQuote& q : m_curPage.rows) {
        if (q.m_nCodeId != code)
            continue;
        return &q;
    }
    return nullptr;
}

// The result is a grid row with the header rows counted in, so the first list row under one header
// is 1 and not 0. -1 means that no row carries the code.
int CGridManager::IndexOfRow(int code, int select) {
    if (!m_pGrid || !m_pGrid->GetSafeHwnd())
        return -1;
    for (int r = std::max(1, m_pGrid->GetFixedRowCount()); r < m_pGrid->GetRowCount(); ++r) {
        if (CodeOfRow(r) != code)
            continue;
        if (select)
            m_pGrid->SelectRow(r);
        return r;
    }
    return -1;
}

// The list is filled in either case. The result tells whether its length equals the number of list
// rows: 12 codes against 13 rows with one header give 0, any other count gives -1, as does a
// missing grid.
int CGridManager::CollectTradableCodes(std::vector<int>& list) {
    list.clear();
    for (const MarketQuote& q : m_curPage.rows)
        if (q.m_nCodeId != 0 && QuoteTradable(q.m_nCodeId))
            list.push_back(q.m_nCodeId);
    if (!m_pGrid)
        return -1;
    return static_cast<int>(list.size()) != m_pGrid->GetRowCount() - m_pGrid->GetFixedRowCount() ? -1 : 0;
}

// 1 is up and 2 is down; 0 means no change or a code without an entry.
int CGridManager::GetChangeDirection(int code) const {
    for (const ChangeDirection& e : m_directions)
        if (e.nCode != 0 && e.nCode == code)
            return e.nDirection;
    return 0;
}

void CGridManager::SetChangeDirection(float value, float reference, int code, int digits) {
    float tolerance;
    // Both branches work out 10 to the power -(digits + 1). With digits at -2 the second one gives
    // a tolerance of 10.
    if (digits + 1 >= 0)
        tolerance = static_cast<float>(std::pow(10.0, -(digits + 1)));
    else
        tolerance = static_cast<float>(std::pow(10.0, std::abs(digits + 1)));
    int direction = 0;
    // A reference below the tolerance, such as 0, is no usable base for comparison, and the
    // direction stays 0.
    if (!(reference < tolerance)) {
        const float d = value - reference;
        if (d > tolerance)
            direction = 1;
        else if (d < -tolerance)
            direction = 2;
    }
    int used = 0;
    for (ChangeDirection& e : m_directions) {
        if (e.nCode == 0)
            continue;
        ++used;
        if (e.nCode == code) {
            e.nDirection = direction;
            return;
        }
    }
    // Used entries are packed from the front, so their number is also the index of the first free
    // one. When the table is full a new code is dropped, while codes already in it are still
    // updated.
    if (used < kDirectionEntries)
        m_directions[used] = {code, direction};
}

// Searches by code because a quote may sit in another slot than in the page before. Code 0 marks
// an empty slot and gives null, as does a quote that is new on the page.
const MarketQuote* CGridManager::PreviousQuoteOf(int code) const {
    if (code == 0)
        return nullptr;
    for (const MarketQuote& q : m_prevPage.rows)
        if (q.m_nCodeId == code)
            return &q;
    return nullptr;
}
