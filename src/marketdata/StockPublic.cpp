/*
 * Keeps what the quote lists need to draw themselves: category blocks with their products, column
 * titles, and column sets with widths. Init fills all of it, taking products from the category
 * store and dictionary in CData and titles from the text resources. After that a list id selects a
 * title map through TitleMapOf and a column set through ColumnListOf, two separate choices. The
 * column sets are shared state that width changes write to. The single instance is used without a
 * lock on the interface thread; FitColumnWidths works only on the list passed to it.
 */
#include "marketdata/StockPublic.h"

#include <memory>

#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "textres/TextRes.h"

namespace {

std::unique_ptr<CStockPublic> g_pStockPublic; // interface thread

// A title: a text of the loaded language table (R) or of the text library (T).
struct TitleSource {
    int nField;
    bool bTextLib;
    UINT nId;
};

// Every field of the master map.
constexpr TitleSource kTitles[] = {
    {0, false, 300},    {1, false, 301},     {2, false, 338},    {3, false, 339},    {4, false, 304},
    {5, false, 305},    {6, false, 306},     {7, false, 307},    {8, false, 308},    {9, false, 309},
    {10, false, 310},   {11, false, 311},    {12, false, 312},   {13, false, 327},   {14, true, 64500},
    {15, true, 62509},  {16, true, 62506},   {17, false, 319},   {18, false, 331},   {19, false, 330},
    {21, true, 63306},  {26, false, 326},    {30, true, 40621},  {31, true, 7159},   {276, false, 323},
    {277, false, 322},  {278, false, 321},   {279, false, 320},  {280, false, 318},  {281, false, 317},
    {533, false, 324},  {534, false, 50128}, {1044, false, 332}, {1046, false, 337}, {1298, false, 334},
    {1299, false, 335}, {1300, false, 336},  {1536, true, 60748}};

// Titles that differ outside the master map (field 14) and in the maps of kinds 1, 2 and 3 (fields 2 and 3).
constexpr UINT kField14Title = 313;
constexpr UINT kBidTitleByKind = 302;
constexpr UINT kAskTitleByKind = 303;

constexpr int kFieldsTA[] = {0, 8, 1, 2, 3, 30, 21, 9, 10, 11, 12, 4, 14, 5, 17, 26, 31};
constexpr int kFieldsTE[] = {0, 8, 1, 6, 2, 3, 7, 4, 14, 9, 10, 11, 12, 277, 276, 5, 26, 17, 278, 13, 279, 19, 18, 31};
constexpr int kFieldsTF[] = {0, 8, 1, 6, 2, 3, 7, 4, 14, 9, 10, 11, 532, 533, 5, 26, 17, 19, 18, 534, 31};
constexpr int kFieldsTG[] = {0, 8, 1046, 1, 6, 2, 3, 7, 4, 14, 9, 10, 11, 532, 533, 5, 26, 17, 19, 18, 534, 31};
constexpr int kFieldAdded525060 = 1536;

constexpr int kKindCategory1 = 1, kKindCategory2 = 2, kKindCategory3 = 3, kKindList4 = 4, kKindList8 = 8;

// Bits 16 to 23 of a list id hold its kind: 0x20000 gives 2, and the watch block's 255 gives 0.
int KindOf(int nListId) {
    return (nListId >> 16) & 0xFF;
}

// The base widths FitColumnWidths measures against and returns to. A field not named here counts
// as 0 there, whatever width its column set starts with.
int DefaultWidth(int nField) {
    switch (nField) {
    case 2:
    case 3:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
        return 65;
    case 8:
        return 110;
    case 21:
        return 45;
    case 5:
        return 140;
    case COLUMN_FIELD_FIXED:
        return 35;
    default:
        return 0;
    }
}

CString TitleText(const TitleSource& t) {
    return t.bTextLib ? CTextRes::GetInstance()->LoadStringW(t.nId, 1) : LoadResText(t.nId);
}

} // namespace

CStockPublic* CStockPublic::GetInstance() {
    // A new instance is empty until Init has run, and that includes the one made after Clear.
    if (!g_pStockPublic)
        g_pStockPublic.reset(new CStockPublic);
    return g_pStockPublic.get();
}

void CStockPublic::Clear() {
    // This destroys the object the call runs on, so no member may be touched afterwards, and
    // pointers or references handed out earlier no longer hold.
    g_pStockPublic.reset(); // the blocks, product lists and title maps go with it
}

// Appends to the block vectors, so it is meant to run once per instance; a second run would list
// the blocks twice.
void CStockPublic::Init() {
    // Category blocks. Each product list holds, in the category store's order, the dictionary's record of every
    // code of the category (the block's list id is the category key); codes the dictionary lacks are skipped.
    const struct {
        int nIndex, nListId;
        UINT nTitle;
    } kCategories[] = {{1, 0x10000, 328}, {2, 0x20000, 123}, {3, 0x30000, 329}};
    CData* data = CData::GetInstance();
    for (const auto& c : kCategories) {
        std::list<BlockStockRecord> stocks;
        const int count = data->m_fenlei.GetCategorySize(c.nListId);
        for (int i = 0; i < count; ++i) {
            BlockStockRecord record;
            if (data->m_dict.GetCodeInfo(data->m_fenlei.GetCodeAt(c.nListId, i), record.info))
                stocks.push_back(record);
        }
        m_vecCategoryBlocks.push_back({c.nIndex, c.nListId, 0, LoadResText(c.nTitle)});
        // Stored even when empty, so GetCategoryStocks gives an empty list for a known category
        // and null only for an index not in the map.
        m_mapCategoryStocks[c.nIndex] = std::move(stocks);
    }
    constexpr int kWatchBlock = 255;
    m_vecWatchBlocks.push_back({kWatchBlock, kWatchBlock, 0, LoadResText(124)});
    m_mapWatchStocks[kWatchBlock];
    LoadColumnTitles();
    BuildDefaultColumns();
}

void CStockPublic::LoadColumnTitles() {
    for (ColumnTitleMap& m : m_maps)
        m.clear();
    // The master map has to be filled before the others, because the title lookup below copies
    // from it.
    ColumnTitleMap& master = m_maps[MAP_MASTER];
    for (const TitleSource& t : kTitles)
        master[t.nField] = TitleText(t);
    auto title = [&](int field, bool byKind) {
        if (field == 14)
            return LoadResText(kField14Title);
        if (byKind && field == 2)
            return LoadResText(kBidTitleByKind);
        if (byKind && field == 3)
            return LoadResText(kAskTitleByKind);
        // A field the master map lacks, such as 532, still gets an entry in the other maps, with
        // an empty title.
        auto it = master.find(field);
        return it == master.end() ? CString() : it->second;
    };
    auto fill = [&](ColumnTitleMap& m, const int* fields, std::size_t n, bool byKind) {
        for (std::size_t i = 0; i < n; ++i)
            m[fields[i]] = title(fields[i], byKind);
    };
    fill(m_maps[MAP_TA], kFieldsTA, std::size(kFieldsTA), false);
    fill(m_maps[MAP_TB], kFieldsTA, std::size(kFieldsTA), false);
    m_maps[MAP_TC] = m_maps[MAP_TB];
    fill(m_maps[MAP_TD], kFieldsTA, std::size(kFieldsTA), false);
    m_maps[MAP_TD][kFieldAdded525060] = title(kFieldAdded525060, false);
    fill(m_maps[MAP_TE], kFieldsTE, std::size(kFieldsTE), true);
    fill(m_maps[MAP_TF], kFieldsTF, std::size(kFieldsTF), true);
    fill(m_maps[MAP_TG], kFieldsTG, std::size(kFieldsTG), true);
    fill(m_maps[MAP_TH], kFieldsTA, std::size(kFieldsTA), false);
}

// Each pair is a field and its starting width. SetColumnWidth and holders of a GetStoredColumns
// pointer change these sets in place; running this again puts the starting widths back.
void CStockPublic::BuildDefaultColumns() {
    const ColumnList common = {{31, 35}, {8, 110}, {3, 65}, {2, 65}, {21, 45}};
    m_lists[LIST_L1] = common;
    m_lists[LIST_L2] = common;
    m_lists[LIST_L3] = common;
    m_lists[LIST_L4] = {{31, 35}, {8, 110}, {2, 65}, {3, 65}, {21, 45}};
    m_lists[LIST_L5] = {{31, 35}, {8, 110}, {2, 65}, {3, 65}, {17, 65}};
    m_lists[LIST_L6] = common;
    m_lists[LIST_L7] = common;
    m_lists[LIST_L8] = {{0, 80}, {31, 35}, {8, 205}, {1046, 65}, {1, 65},   {6, 65},  {2, 65},
                        {3, 65}, {19, 65}, {18, 65}, {7, 65},    {4, 65},   {14, 65}, {17, 65},
                        {9, 65}, {10, 65}, {11, 65}, {534, 65},  {532, 65}, {5, 150}, {26, 65}};
}

// Particular ids are tested before the kind, since the kind switch would otherwise decide for
// them.
int CStockPublic::TitleMapOf(int nListId) const {
    switch (nListId) {
    case LISTID_KIND8_FIRST:
        return MAP_TA;
    case LISTID_KIND8_THIRD:
        return MAP_TC;
    case LISTID_KIND8_FOURTH:
        return MAP_TD;
    default:
        break;
    }
    switch (KindOf(nListId)) {
    case kKindList4:
        return MAP_TA;
    case kKindList8:
        return MAP_TB;
    case kKindCategory1:
        return MAP_TE;
    case kKindCategory2:
        return MAP_TF;
    case kKindCategory3:
        return MAP_TG;
    default:
        return MAP_TH;
    }
}

// Kind-3 lists take L8 (whose fields are those of their title map) both for their column set and for width
// changes, so a width the user sets is the width the list gets back.
int CStockPublic::ColumnListOf(int nListId) const {
    // Some ids share a set: LISTID_KIND8_FIRST and the kind-4 lists both use L1, so a width
    // changed through one shows in the other.
    switch (nListId) {
    case LISTID_KIND8_FIRST:
        return LIST_L1;
    case LISTID_KIND8_THIRD:
        return LIST_L3;
    case LISTID_KIND8_FOURTH:
        return LIST_L6;
    default:
        break;
    }
    switch (KindOf(nListId)) {
    case kKindList4:
        return LIST_L1;
    case kKindList8:
        return LIST_L2;
    case kKindCategory2:
        return LIST_L4;
    case kKindCategory1:
        return LIST_L5;
    case kKindCategory3:
        return LIST_L8;
    default:
        return LIST_L7;
    }
}

const ColumnTitleMap& CStockPublic::GetTitleMap(int nListId) const {
    return m_maps[TitleMapOf(nListId)];
}

CString CStockPublic::GetColumnTitle(int nField, int nListId) const {
    const ColumnTitleMap& m = GetTitleMap(nListId);
    auto it = m.find(nField);
    return it == m.end() ? CString() : it->second;
}

// Searches the master map alone, so a title used only in another map, such as a by-kind one for
// field 2 or 3, gives -1.
int CStockPublic::FindColumnIdByTitle(const CString& strTitle) const {
    int found = -1;
    for (const auto& [field, title] : m_maps[MAP_MASTER])
        if (title == strTitle)
            found = field; // ascending order: the highest field number is the last match
    return found;
}

void CStockPublic::GetDefaultColumns(int nListId, ColumnList& dest) const {
    const ColumnList& source = m_lists[ColumnListOf(nListId)];
    // dest may be the stored set itself, reached through GetStoredColumns; then there is nothing
    // to copy.
    if (&dest != &source)
        dest = source;
}

void CStockPublic::SetColumnWidth(int nField, int nWidth, int nListId) {
    for (ColumnEntry& c : m_lists[ColumnListOf(nListId)])
        if (c.nField == nField) {
            c.nWidth = nWidth;
            return;
        }
}

// Gives direct access to a stored set, so writes through the pointer change what GetDefaultColumns
// returns. L5 and L8 have no type here, and an unknown type gives null, which the caller has to
// check.
ColumnList* CStockPublic::GetStoredColumns(int nBlobType) {
    switch (nBlobType) {
    case 108:
        return &m_lists[LIST_L2];
    case 109:
        return &m_lists[LIST_L1];
    case 110:
        return &m_lists[LIST_L6];
    case 111:
        return &m_lists[LIST_L4];
    case 112:
        return &m_lists[LIST_L3];
    case 113:
        return &m_lists[LIST_L7];
    default:
        return nullptr;
    }
}

const std::list<BlockStockRecord>* CStockPublic::GetCategoryStocks(int nIndex) const {
    auto it = m_mapCategoryStocks.find(nIndex);
    return it == m_mapCategoryStocks.end() ? nullptr : &it->second;
}

// Appends to dest without emptying it first, skips codes the dictionary lacks, and returns true
// even for an empty block.
bool CStockPublic::GetBlockStocks(const CString& strBlockName, std::list<BlockStockRecord>& dest) const {
    CData* data = CData::GetInstance();
    const int count = data->m_zixuan.GetBlockSize(strBlockName);
    for (int i = 0; i < count; ++i) {
        BlockStockRecord record;
        if (data->m_dict.GetCodeInfo(data->m_zixuan.GetCodeAt(strBlockName, i), record.info))
            dest.push_back(record);
    }
    return true;
}

// Stretches the columns to the client width, or takes them back to their base widths when they
// have outgrown it. Returns true when widths were written and false when the list was left alone.
// The column COLUMN_FIELD_FIXED keeps its width, and the divisor n - 1 leaves it out of the
// sharing.
bool FitColumnWidths(ColumnList& columns, int nClientWidth) {
    long long sum = 0, defaults = 0;
    for (const ColumnEntry& c : columns) {
        sum += c.nWidth;
        defaults += DefaultWidth(c.nField);
    }
    const long long n = static_cast<long long>(columns.size());
    // A single column has nothing to share the width with.
    if (n == 0 || nClientWidth == 0 || n == 1)
        return false;
    const long long width = nClientWidth;
    if (sum < width || defaults >= sum) {
        // Columns at or below their base widths that already fill the client are not squeezed
        // further.
        if (width - sum < 1)
            return false;
        // With a fixed column of 35 and others of 110, 65, 65 and 45, the sum is 320; a client
        // width of 400 adds 80 / 4 = 20 to each of the four. The division drops a remainder, so a
        // few pixels may stay unused.
        const long long add = (width - sum) / (n - 1);
        for (ColumnEntry& c : columns)
            if (c.nField != COLUMN_FIELD_FIXED)
                c.nWidth = static_cast<int>(c.nWidth + add);
    } else {
        // Reached when the columns fill the client and exceed their base widths. If they were
        // dragged to 500 with bases of 320 and a client width of 400, each gets its base plus 80 /
        // 4 = 20. When the bases alone fill the client, the share is 0 and the list may stay wider
        // than the window.
        const long long share = defaults < width ? (width - defaults) / (n - 1) : 0;
        for (ColumnEntry& c : columns)
            if (c.nField != COLUMN_FIELD_FIXED)
                c.nWidth = static_cast<int>(share + DefaultWidth(c.nField));
    }
    return true;
}
