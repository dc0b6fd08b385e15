#pragma once

// CReportView: the quote report list, the business window of kind 1. This far it keeps the part of its
// state that a layout page stores and gives it back byte for byte, as a 104-byte record:
//
//   the 24-byte header (kind 1, total size 104), the strip's page position (24), 8 reserved bytes, the code in
//   the grid's focus row (36), the grid's visible-row report {first row, row count, sort column, direction}
//   (40), the selected list position (56), the first-row index (60), 28 reserved bytes, the list mode (92),
//   4 reserved bytes and the selected tile index (100).
//
// A record of another size is read into a zeroed 104-byte record first (at most 24 bytes of its base part,
// then at most 80 of what follows). It has no frame button. Until the grid and the tiles exist it paints as
// an empty pane. Interface thread only.

#include <vector>

#include "ui/frame/BusinessWnd.h"

class CReportView : public IBusinessWnd {
public:
    static constexpr int kStateSize = 104;

    CReportView();

    int GetType() override { return 1; }
    std::vector<BYTE> SaveState() override;
    void RestoreState(const BYTE* pRecord, int nSize) override;
    int GetSaveSize() override { return 1 + kStateSize; }

    // The main view's calls. 1 grid list, 0 tiles.
    void SetListMode(int nMode);
    // The strip's first page (the page strip comes with the quote lists).
    void SelectDefaultTab();
    // Selects the product in the current page.
    void SelectSymbolInBlock(int nCodeId);
    // The three category bytes of the current page (zero until the page strip exists).
    void GetCurrentTabType(BYTE cType[3]) const;
    int m_nSelectedCode = 0;
    BYTE m_cTabType[3] = {0, 0, 0};

    int m_nPagePosition = 0;
    int m_nFocusCode = 0;
    int m_visibleRows[4] = {0, 0, 0, 0}; // first row, row count, sort column id, direction
    int m_nSelectedPosition = 0;
    int m_nFirstRow = 0;
    int m_nListMode = 1; // 1 grid, 0 tiles
    int m_nSelectedTile = -1;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
};
