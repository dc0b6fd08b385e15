#pragma once

// CCustomListCtrl: an owner-drawn report list with striped rows (the keyboard wizard's result list, created
// with LVS_REPORT | LVS_OWNERDRAWFIXED). Every row is painted here, text only, in the first five columns.
// Interface thread only.

#include "platform/Controls.h"

class CCustomListCtrl : public CListCtrl {
public:
    static constexpr int kMaxDrawnColumns = 5;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The icon and label rectangles of a cell of the row whose rectangle is given (columns laid left to right
    // from the row's left edge; no images, so the icon part is empty). FALSE for a column the list lacks.
    BOOL GetCellRects(const RECT& rcRow, int nColumn, RECT& rcIcon, RECT& rcLabel) const;
};
