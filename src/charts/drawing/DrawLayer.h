#pragma once

// CDrawLayer: the drawn objects of one pane of a chart and the editing machine around them, shared by the three
// chart kinds (CFenShiDrawLayer, CKlineDrawLayer and CTickDrawLayer are its variants). A layer keeps its objects
// in anchor form (slot time, offset, price), rebuilds its painter's zones from them after every change of the
// chart's mapping, places new objects with one or two clicks, picks up and drops objects, grabs and drops one end
// of an object, erases, and writes its file after every change of its objects. What depends on the chart (slot
// grid, value axis, data, screen, file name) comes from the chart kind's operations (CDrawChartKind).
//
// Transient images (rubber band, handles, moved or resized object) are drawn NOT-XOR on the chart's direct layer
// (-1) and rely on the second drawing erasing the first; objects live on the drawing layer (1). While a rubber
// band, a picked-up object or a grabbed end exists, the pointer is clipped to the pane's plot and the chart's
// screen window holds the capture (the platform clamps only what a capturing window receives).
//
// The values shared by the five layers of one chart kind live in one DrawKindState per kind (current tool, hot
// pane, cursors, last tip) and in the kind's painter class (the hot zone: the zone last found under the pointer,
// which names the selected object). Layer source files: DrawLayer.cpp (editing), DrawLayerMenu.cpp (menu,
// properties, text, theme, tip), DrawLayerFiles.cpp (mapping and files). Interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "charts/drawing/DrawChartKind.h"
#include "charts/drawing/DrawLineObject.h"
#include "charts/drawing/DrawLineStore.h"
#include "charts/drawing/FenShiDrawLine.h"
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/Menu.h"
#include "platform/wnd/Cursor.h"

class CDlgDrawlineProprety;
class CInputText;

// Messages the layers post to the chart host view (lParam 0 unless told).
constexpr UINT WM_DRAW_SHOW_TEXT = WM_USER + 500;   // lParam: an owned CString payload to show
constexpr UINT WM_DRAW_INSERT_TEXT = WM_USER + 501; // wParam: pane index
constexpr UINT WM_DRAW_TOOL_DONE = WM_USER + 601;   // wParam: the finished tool's command (726 after a deletion)
// The palette's colour for new objects, to the host view (lParam: the colour).
constexpr UINT WM_DRAW_NEW_COLOR = WM_USER + 503;

// The K-line chart's Snail Calendar box is shown; a delete-all on the K-line and time-share charts clears it.
extern bool g_bSnailCalendarShown;

// The values one chart kind's five layers share.
struct DrawKindState {
    enum Cursor { kHover, kMove, kSelect, kErase, kDraw, kCursorCount };

    explicit DrawKindState(int& tool) : nTool(tool) {}
    int& nTool;       // the current tool: 0..32 a drawing tool, 33 the eraser, 34 none
    int nHotPane = 0; // the pane whose layer last found the pointer on an object
    HCURSOR cursors[kCursorCount] = {};
    bool bCursorsLoaded = false;
    CString strLastTip;
};

class CDrawLayer {
public:
    CDrawLayer(DrawKindState& kind, std::unique_ptr<CFenShiDrawLine> pPainter);
    virtual ~CDrawLayer();
    CDrawLayer(const CDrawLayer&) = delete;
    CDrawLayer& operator=(const CDrawLayer&) = delete;

    // Set by the host after construction: the chart's operations and the pane, also for the painter.
    void SetChartKind(CDrawChartKind* pKind, int nPane);
    CDrawChartKind* GetChartKind() const { return m_pKind; }

    // Called by the chart widget.
    virtual void Draw(CDC* pDC);
    void DrawEditing(CDC* pDC);
    // True while the layer is placing, moving, resizing or hovering.
    bool OnMouseMove(int x, int y);
    // True when the click was used.
    bool OnLButtonDown(int x, int y);
    // A press on an object or a handle dragged with the button held drops it where the button is let go.
    bool OnLButtonUp(int x, int y);
    // The pointer left the chart: a hovered object's handles and tip go.
    void OnMouseLeave();
    // Right-button release at a widget point: the object menu over a hovered object; false to let the chart
    // show its own menu.
    bool OnContextMenu(POINT pt);
    void OnDeleteKey();
    // Applies the cursor rule; false when this layer has no cursor to show.
    BOOL OnSetCursor();
    // Re-clips the pointer when the layer is placing, moving or resizing (the pointer entered the chart).
    void ClipCursorToPane();
    // Placing, moving or resizing.
    bool IsBusy() const { return m_bPlacing || m_bMoving || m_bResizing; }
    // Esc, and the chart leaving the screen: a pick-up, a grabbed end or a band in progress ends where it began
    // (the object stays where it was) and the pointer clip and the capture are released; true when an object was
    // being placed, moved or resized.
    bool CancelPointerEdit();
    // A right-click while a two-point drawing is begun and not finished: the drawing is dropped as Esc drops it (a
    // move or a grabbed end is left to the object menu); true when one was dropped.
    bool DropUnfinishedDrawing();

    // Called by the chart host view.
    void DeleteSelected();
    // Deletes every object of the pane; on the kinds that share it, it also hides the Snail Calendar box and
    // tells the drawing-tool bar when the box was shown.
    void DeleteAll();
    bool EditProperties();
    void ApplyProperties(std::int64_t tFirst, COLORREF cr, std::int64_t tSecond, double dFirstPrice,
                         double dSecondPrice);
    void InsertText();
    void OnThemeChanged();

    // Mapping and files. The objects live in the store of the pane's file, shared with every other layer that shows
    // that file; a save writes the whole list and has the others map and repaint.
    virtual void MapObjectsToPixels();
    void SaveDrawLines();
    // The objects of the file of the chart's product: those of the layers already showing it, else the file's. The
    // file is their one owner: a chart restored from a page or the start page shows it too (a page's own copy of
    // the objects is never read back).
    void LoadDrawLines();
    // Another layer changed the objects of the shared file: map them again and repaint.
    void OnStoreChanged();

    // Editing steps, open for the chart kinds.
    void FinishPlacing();
    void ShowTip(bool bShow, int x, int y);
    // Posts WM_USER+601 with the command of the tool type (0 for a type without one).
    void PostToolCommand(int nType);

    // The five cursors of the kind from the program's cursor folder, once; a missing file gives the arrow
    // cursor and one log line.
    static void LoadCursors(DrawKindState& kind);
    static void DestroyCursors(DrawKindState& kind);

    int GetCount() const { return static_cast<int>(Objects().size()); }
    // The pane's objects in creation and file order; the chart layout readers append to it.
    DrawLineList& Objects() { return m_pStore->Objects(); }
    const DrawLineList& Objects() const { return m_pStore->Objects(); }
    const CDrawLineStore& LineStore() const { return *m_pStore; }
    void Append(std::unique_ptr<CDrawLineObject> pObject) { Objects().push_back(std::move(pObject)); }
    CFenShiDrawLine* GetPainter() const { return m_pPainter.get(); }
    DrawKindState& Kind() const { return m_kind; }

    int m_nPane = 0;
    POINT m_ptBegin{};     // placing: first point; moving: where the object was picked up
    POINT m_ptEnd{};       // placing: end of the rubber band; moving: the pointer's position
    POINT m_ptEditBegin{}; // moving: the pick-up point; resizing: the begin point being edited
    POINT m_ptEditEnd{};   // moving: the drop point; resizing: the end point being edited
    BOOL m_bPlacing = FALSE;
    BOOL m_bHover = FALSE;
    BOOL m_bMoving = FALSE;
    BOOL m_bHandlesShown = FALSE;
    BOOL m_bResizing = FALSE;
    CDrawLineHitZone m_hoverZone;
    int m_nResizeEnd = 0;
    POINT m_ptLastMouse{};
    CMenu m_menu;
    BOOL m_bGhostShown = FALSE;
    int m_nPlaceClicks = 0;
    int m_nMoveClicks = 0;
    int m_nResizeClicks = 0;
    CToolTipCtrl* m_pToolTip = nullptr; // the host view's, shared, not owned
    COLORREF m_crNew = kDrawColourNotSet;
    CDrawLineText m_text;
    COLORREF m_crText = RGB(255, 0, 0);

protected:
    // The modal dialogs, overridable so that tests can script them.
    virtual INT_PTR RunPropertiesDialog(CDlgDrawlineProprety& dlg);
    virtual INT_PTR RunTextEntry(CInputText& dlg);
    // The display colour of an object from its chosen colour: the XOR colour for texts and arrows.
    virtual COLORREF DisplayColorOf(int nType, COLORREF crChosen) const;
    // Whether this kind's delete-all hides the Snail Calendar box (the K-line and time-share charts).
    virtual bool ClearsSnailCalendar() const { return true; }
    // A newly placed object's points before its anchors are taken (a chart kind may reorder them).
    virtual void OrderPoints(CDrawLineObject& o) const {}
    // The objects the last mapping pass placed, with their points on this pane: the objects' own points are those of
    // the last layer that mapped them, which may be another chart's.
    struct Mapped {
        CDrawLineObject* pObject;
        POINT pt1;
        POINT pt2;
    };
    std::vector<Mapped> m_mapped;
    CDrawLineHitZone& HotZone() const { return m_pPainter->HotZone(); }
    CVirtualScreen* Screen() const;
    CVirtualWnd* Widget() const;
    RECT PlotRect() const;
    void Invalidate();

private:
    int Tool() const { return m_kind.nTool; }
    // The tool is spent or dropped: none is current for this kind, nor for the other kinds it waited on.
    void DropTool();
    void ClipPointer();
    void ReleasePointerClip();
    // Drops a grab, a pick-up or a band in progress and gives the pointer back: what comes next (the object
    // menu, a dialog) takes the clicks.
    void EndPointerEdit();
    bool DropMoved(POINT pt);
    bool SelectAt(POINT pt);
    void ForgetHover();
    void ApplyPropertiesTo(CDrawLineObject& o, std::int64_t tFirst, COLORREF cr, std::int64_t tSecond,
                           double dFirstPrice, double dSecondPrice);
    bool Holds(const CDrawLineObject* o) const;
    void PostToHost(UINT message, WPARAM wParam);
    CDrawLineObject* FindSelected();
    void DrawRubberBand(CDC* pDC);
    void SetAnchorsFromPoints(CDrawLineObject& o) const;

    DrawKindState& m_kind;
    std::unique_ptr<CFenShiDrawLine> m_pPainter;
    CDrawChartKind* m_pKind = nullptr;
    // The screen window that took the capture while the pointer is clipped (null when not clipped): kept, not
    // asked of the chart kind again, which a derived layer's destructor has already taken down.
    HWND m_hClipScreen = nullptr;
    std::shared_ptr<CDrawLineStore> m_pStore;
    void BindStore(std::shared_ptr<CDrawLineStore> pStore);
};
