#pragma once

// CGridPublic: the header bitmaps shared by the program's grid controls (background 187, mark strip 219), and
// SetupGrid, which turns an empty grid into a titled read-only list. Created by start-up, never deleted; the main
// window's close deletes the bitmaps (DeleteResources). User-interface thread only.

#include <vector>

#include "platform/Gdi.h"
#include "platform/String.h"

class CGridCtrl;

class CGridPublic {
public:
    static CGridPublic* GetInstance();
    // Loads the two bitmaps.
    void LoadResources();
    // Deletes the bitmaps' GDI objects; the object stays.
    void DeleteResources();
    // Empties the grid and gives it one 25-pixel header row of the titles, as a read-only list. Nothing happens
    // for a null grid, a grid without a window or no titles.
    void SetupGrid(const std::vector<CString>& titles, CGridCtrl* pGrid);

    CBitmap m_bmpHeaderBack; // resource 187
    CBitmap m_bmpHeaderMark; // resource 219: three 13 x 13 check boxes side by side (ticked, empty, disabled)

private:
    CGridPublic() = default;
};
