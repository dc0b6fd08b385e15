#pragma once

// CTickDrawLayer: the drawn objects of one pane of a tick chart. This far it keeps the object list that the
// chart's layout blob saves and restores, maps the objects' tick-time anchors to pixels through the chart, paints
// them as plain segments and answers the chart's input calls without taking anything (no tool is active). The
// cursors are the time-share layers' (CFenShiDrawLayer::LoadCursors).

#include <memory>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "charts/drawing/DrawTools.h"
#include "platform/DC.h"

class CTickWnd;

class CTickDrawLayer {
public:
    // Reloads the pane's objects for the chart's product (none are stored yet: the list is emptied).
    void LoadDrawLines();
    // Recomputes every object's pixel points from its anchors (the tick time plus the offset in tick steps).
    void MapObjectsToPixels();
    void Draw(CDC* pDC);
    void DrawEditing(CDC* pDC) {}
    BOOL OnSetCursor();
    void OnMouseMove(int x, int y) {}
    BOOL OnLButtonDown(int x, int y) { return FALSE; }
    void OnLButtonUp(int x, int y) {}
    BOOL ShowObjectMenu(int x, int y) { return FALSE; }
    void OnDeleteKey();
    // Placing, moving or editing an object.
    bool IsBusy() const { return m_bButtonDownBusy; }

    int GetCount() const { return static_cast<int>(m_objects.size()); }
    void Append(std::unique_ptr<CDrawLineObject> pObject) { m_objects.push_back(std::move(pObject)); }

    std::vector<std::unique_ptr<CDrawLineObject>> m_objects;
    CTickWnd* m_pChart = nullptr;
    int m_nPane = 0;
    BOOL m_bButtonDownBusy = FALSE;
    int m_nSelected = -1;
    BOOL m_bOverObject = FALSE;
    BOOL m_bOverHandle = FALSE;
    COLORREF m_crNew = RGB(255, 255, 0);
};
