#pragma once

// CStockPublic: the report-column catalogue behind the quote lists. It keeps the title of every column field per
// kind of list (texts by number of the current language), the default column sets and widths per kind of list
// (the user's stored sets replace them after login), and the product lists of the fixed category blocks and of the
// watch-list block. FitColumnWidths spreads a column set over a list's client width.
//
// A list is identified by a 24-bit list id whose byte in bits 16 to 23 is its kind.
//
// User-interface thread only; GetBlockStocks takes the watch-list store's lock.

#include <list>
#include <map>
#include <vector>

#include "marketdata/Dict.h"
#include "platform/String.h"

// One column of a list: field and width in pixels.
struct ColumnEntry {
    int nField = 0;
    int nWidth = 0;
    bool operator==(const ColumnEntry&) const = default;
};
using ColumnList = std::list<ColumnEntry>;
using ColumnTitleMap = std::map<int, CString>;

// A category or watch-list block.
struct BlockDesc {
    int nIndex = 0;
    int nListId = 0;
    int nFlags = 0;
    CString strTitle;
};

// One product of a block (the block editor's record): the symbol information and five texts.
struct BlockStockRecord {
    SymbolInfo info;
    CString str[5];
};

// The narrow fixed column (35 pixels) that fitting never widens.
constexpr int COLUMN_FIELD_FIXED = 31;
// The three kind-8 list ids with lists of their own.
constexpr int LISTID_KIND8_FIRST = 525057;
constexpr int LISTID_KIND8_THIRD = 525059;
constexpr int LISTID_KIND8_FOURTH = 525060;

class CStockPublic {
public:
    // The catalogue, created empty on first use.
    static CStockPublic* GetInstance();
    // Empties the blocks and the title maps and deletes the catalogue; a later GetInstance makes a new one.
    static void Clear();

    // Builds the category blocks, the watch-list block, the title maps and the default column lists.
    void Init();
    // Rebuilds the nine title maps from the current language's texts.
    void LoadColumnTitles();

    const ColumnTitleMap& GetTitleMap(int nListId) const;
    // The general map of every column id's title (the quote grids title their columns from it).
    const ColumnTitleMap& GetMasterTitles() const { return m_maps[MAP_MASTER]; }
    // The field's title in the list's map; empty when the map lacks the field.
    CString GetColumnTitle(int nField, int nListId) const;
    // The field whose master title equals the text exactly (the highest field number when several do); -1.
    int FindColumnIdByTitle(const CString& strTitle) const;
    // Replaces dest by a copy of the list's column set.
    void GetDefaultColumns(int nListId, ColumnList& dest) const;
    // Replaces the list's column set by a copy of the columns (nothing is stored).
    void SetColumns(int nListId, const ColumnList& columns) { m_lists[ColumnListOf(nListId)] = columns; }
    // Sets the width of the first column of that field in the list's column set (no change without one).
    void SetColumnWidth(int nField, int nWidth, int nListId);
    // Appends a record for every code of the named watch-list block that the dictionary knows; always true.
    bool GetBlockStocks(const CString& strBlockName, std::list<BlockStockRecord>& dest) const;

    // The column set kept in the local database blob of that type (108 to 113); null for any other type.
    ColumnList* GetStoredColumns(int nBlobType);

    const std::vector<BlockDesc>& GetCategoryBlocks() const { return m_vecCategoryBlocks; }
    const std::list<BlockStockRecord>* GetCategoryStocks(int nIndex) const;
    const std::vector<BlockDesc>& GetWatchBlocks() const { return m_vecWatchBlocks; }

private:
    CStockPublic() = default;
    int TitleMapOf(int nListId) const;
    int ColumnListOf(int nListId) const;
    void BuildDefaultColumns();

    enum { MAP_MASTER, MAP_TA, MAP_TB, MAP_TC, MAP_TD, MAP_TE, MAP_TF, MAP_TG, MAP_TH, MAP_COUNT };
    enum { LIST_L1, LIST_L2, LIST_L3, LIST_L4, LIST_L5, LIST_L6, LIST_L7, LIST_L8, LIST_COUNT };

    ColumnTitleMap m_maps[MAP_COUNT];
    ColumnList m_lists[LIST_COUNT];
    std::vector<BlockDesc> m_vecCategoryBlocks;
    std::map<int, std::list<BlockStockRecord>> m_mapCategoryStocks; // by block index
    std::vector<BlockDesc> m_vecWatchBlocks;
    std::map<int, std::list<BlockStockRecord>> m_mapWatchStocks;
};

// Spreads the columns over the client width (field 31 keeps its width). False, with nothing changed, for an empty
// list, a width of 0, a list of one column, or a width that exceeds the sum by less than 1.
bool FitColumnWidths(ColumnList& columns, int nClientWidth);
