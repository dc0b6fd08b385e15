#pragma once

// CCustomListCtrl: an owner-drawn report list with striped rows (the keyboard wizard's result list, created
// with LVS_REPORT | LVS_OWNERDRAWFIXED). Every row is painted here, text only, in the first five columns.
// Interface thread only.

#include "platform/Controls.h"

class CCustomListCtrl : public CListCtrl {
public:
    static constexpr int kMaxDrawnColumns = 5;

    // Paints the row: its stripe or highlight, then each cell's text in the label part of the cell (as
    // GetSubItemRect gives it), for the cells whose icon and label parts the list can give.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
