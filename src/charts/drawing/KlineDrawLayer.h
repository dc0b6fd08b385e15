#pragma once

// CKlineDrawLayer: the drawn objects of one pane of a K-line chart. This far it keeps the object list that the
// chart's layout blob saves and restores, maps the objects' anchors to pixels through the chart, and answers
// the chart's input and paint calls without taking anything (no tool is active).

#include <memory>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "charts/drawing/DrawTools.h"
#include "platform/DC.h"

class CKLineWnd;

class CKlineDrawLayer {
public:
    // Reloads the pane's objects for the chart's product and period (none are stored yet).
    void LoadDrawLines() {}
    // Recomputes every object's pixel points from its anchors.
    void MapObjectsToPixels();
    void Draw(CDC* pDC) {}
    void DrawEditing(CDC* pDC) {}
    BOOL OnSetCursor() { return FALSE; }
    void OnMouseMove(int x, int y) {}
    BOOL OnLButtonDown(int x, int y) { return FALSE; }
    void OnLButtonUp(int x, int y) {}
    BOOL ShowObjectMenu(int x, int y) { return FALSE; }
    void OnDeleteKey() {}
    void ClipCursorToPane() {}
    // Starts a text entry on the pane (the palette's text tool).
    void InsertText() {}

    int GetCount() const { return static_cast<int>(m_objects.size()); }
    void Append(std::unique_ptr<CDrawLineObject> pObject) { m_objects.push_back(std::move(pObject)); }

    // The tool the K-line layers place next (g_nKlineDrawTool), set by the drawing-tool commands.
    static inline int& s_nCurrentTool = g_nKlineDrawTool;

    std::vector<std::unique_ptr<CDrawLineObject>> m_objects;
    CKLineWnd* m_pChart = nullptr;
    int m_nPane = 0;
    BOOL m_bButtonDownBusy = FALSE; // placing, moving or editing an object
    BOOL m_bSelected = FALSE;
    COLORREF m_clrNewObject = RGB(255, 0, 0); // the colour of objects drawn from now on
};
