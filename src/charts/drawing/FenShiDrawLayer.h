#pragma once

// CFenShiDrawLayer: the drawn objects of one pane of a time-share chart. This far it keeps the object list that
// the chart's layout blob saves and restores, maps the objects' minute anchors to pixels through the chart, paints
// them as plain segments, and answers the chart's input calls without taking anything (no tool is active). The
// five drawing cursors are loaded once for the program (LoadCursors).

#include <memory>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "charts/drawing/DrawTools.h"
#include "platform/DC.h"
#include "platform/wnd/Cursor.h"

class CFenShiWnd;

class CFenShiDrawLayer {
public:
    // Reloads the pane's objects for the chart's product (none are stored yet: the list is emptied).
    void LoadDrawLines();
    // Recomputes every object's pixel points from its anchors (the minute time plus the offset in minutes).
    void MapObjectsToPixels();
    void Draw(CDC* pDC);
    void DrawEditing(CDC* pDC) {}
    // Sets the cursor from the layer's state; false when the layer has nothing to show.
    BOOL OnSetCursor();
    void OnMouseMove(int x, int y) {}
    BOOL OnLButtonDown(int x, int y) { return FALSE; }
    void OnLButtonUp(int x, int y) {}
    BOOL OnContextMenu(int x, int y) { return FALSE; }
    void OnDeleteKey();
    // Busy: placing, moving or editing an object, an object selected, or the pointer over a handle.
    bool IsBusy() const { return m_bButtonDownBusy || m_nSelected >= 0 || m_bOverHandle; }

    int GetCount() const { return static_cast<int>(m_objects.size()); }
    void Append(std::unique_ptr<CDrawLineObject> pObject) { m_objects.push_back(std::move(pObject)); }

    // The five cursors of the drawing tools from the program's cursor folder; a missing file gives the arrow
    // cursor and one log line.
    static void LoadCursors();
    enum Cursor { kHover, kMove, kSelect, kErase, kDraw, kCursorCount };
    static HCURSOR GetCursor(int n);

    std::vector<std::unique_ptr<CDrawLineObject>> m_objects;
    CFenShiWnd* m_pChart = nullptr;
    int m_nPane = 0;
    BOOL m_bButtonDownBusy = FALSE; // placing, moving or editing an object
    int m_nSelected = -1;           // index of the selected object
    BOOL m_bOverObject = FALSE;
    BOOL m_bOverHandle = FALSE;
    COLORREF m_crNew = RGB(255, 255, 0);
};
