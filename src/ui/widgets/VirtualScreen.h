#pragma once

// CVirtualScreen: the one real child window behind every composite chart view. It owns the tree of
// windowless widgets registered on it (CVirtualWnd), paints them through a stack of off-screen layers so that
// a live overlay is redrawn without repainting what lies under it, and turns the window's mouse, key, timer,
// scroll and registered private messages into calls of the widgets' operations. It also hosts real controls
// inside widgets (moved and shown with them) and shows one tool tip for the widget under the pointer.
//
// Layers: 32-bit top-down pixel buffers of the client size, kept sorted by number (the chart views use 0 for
// the body, 1 and 2 for drawn objects and live overlays). Marking a rectangle dirty on a layer marks it on
// every layer above too; at the next WM_PAINT each dirty layer is first refreshed from the layer below inside
// its dirty region, then the widgets whose visible part meets a dirty rectangle draw on it, clipped to the
// region; then the widgets draw with layer -1 straight on the window. With two layers or more the top layer's
// pixels are the window's own retained surface, so a paint copies nothing more to the window: the whole part
// the window repaints (its dirty region and whatever the system invalidated) counts as dirty on the top layer,
// and what layer -1 drew stays on it until that part is repainted, as it stays on the window. A single layer
// keeps its own buffer, copied to the window. WM_SIZE makes every layer below the top anew, empty, of the new
// size, and marks everything dirty.
//
// Coordinates: window (client) coordinates of the screen, or widget coordinates relative to a widget's origin
// (the sum of its own and every ancestor's left and top). A widget's visible rect is its rect in window
// coordinates cut by every ancestor's and by the client area.
//
// Widgets are registered once and live as long as the screen (the screen never deletes them). Timer ids a
// widget stops with KillWndTimer are taken again before new ones. Interface thread only.

#include <map>
#include <memory>
#include <vector>

#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"
#include "ui/widgets/TitleTip.h"
#include "ui/widgets/VirtualWnd.h"

struct _ChildCtrlInfo;

// One registered widget.
struct _WndNode {
    CVirtualWnd* pWnd = nullptr;
    _WndNode* pParent = nullptr;     // null for a top-level widget
    RECT rect{};                     // relative to the parent's origin (the client area for a top-level widget)
    BOOL bVisible = FALSE;           // its own flag: shown only when it and every ancestor are visible
    std::vector<_WndNode*> children; // in order of registration
    std::vector<std::unique_ptr<_ChildCtrlInfo>> controls; // real controls hosted by this widget
    std::map<CWnd*, _ChildCtrlInfo*> controlIndex;
    std::map<int, UINT> timerIds;    // widget timer id -> screen timer id
    std::map<UINT, int> timerOwners; // screen timer id -> widget timer id
};

// One real control hosted by a widget, a child window of the screen.
struct _ChildCtrlInfo {
    _WndNode* pNode = nullptr;
    CWnd* pCtrl = nullptr;
    int nID = 0;
    RECT rect{}; // in the owning widget's coordinates
    BOOL bVisible = FALSE;
    CString strName; // given at attachment; kept, not read
};

// One drawing layer.
struct _LayerInfo {
    int nLayer = 0;
    CDC dc;
    CBitmap bitmap;  // client size, 32 bits, top-down; selected into dc for the layer's life
    int nDcUses = 0; // nesting of GetWndDC on this layer
    bool bOnWindow = false; // the top layer: dc draws on the window's surface, bitmap stays empty
    std::uint32_t* pBits = nullptr;
    std::unique_ptr<CRgn> pDirtyRgn; // null when clean
    std::vector<RECT> dirtyRects;
};

// What GetLayerBits fills; the last two fields are the callers' own and are left alone.
struct LayerBits {
    std::uint32_t* pBits = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nReserved1 = 0;
    int nReserved2 = 0;
};

class CVirtualScreen : public CWnd {
public:
    static constexpr UINT kFirstMessage = 1024; // registered messages lie above 1023
    static constexpr int kTipMaxWidth = 200;
    static constexpr int kTipDelay = 500;

    CVirtualScreen();
    ~CVirtualScreen() override;

    // Makes layer nLayer in sorted place unless it exists, and marks the whole client area dirty on it.
    void AddLayer(int nLayer);
    // Registers the widget under pParent (null: top level), calls its OnCreate and marks it dirty on layer 0
    // when shown. A widget is registered once.
    void AddWnd(CVirtualWnd* pWnd, CVirtualWnd* pParent, BOOL bVisible, RECT rect);
    // New rect (parent coordinates): OnSize, old and new place dirty on layer 0, hosted controls moved.
    void MoveWnd(CVirtualWnd* pWnd, RECT rect);
    // The widget's own visibility; hiding clears the press, last release, focus and hover it (or a
    // descendant) held.
    void ShowWnd(CVirtualWnd* pWnd, BOOL bShow);
    // Only when no widget has the focus yet.
    void SetFocusWnd(CVirtualWnd* pWnd);
    // Marks the widget (or a part of it, widget coordinates) dirty on nLayer and every layer above.
    void InvalidateWnd(int nLayer, CVirtualWnd* pWnd, const RECT* pPart);
    // Marks rect (window coordinates) dirty on nLayer and every layer above; nothing for a missing layer.
    void AddDirtyRect(int nLayer, RECT rect);
    // Whether the widget (or the part) must be painted on nLayer now.
    BOOL IsWndDirty(int nLayer, CVirtualWnd* pWnd, const RECT* pPart);
    // The layer's pixels and the client size (null and 0 when the layer does not exist).
    void GetLayerBits(int nLayer, LayerBits* pBits);
    RECT GetWndRect(CVirtualWnd* pWnd);
    POINT GetWndOrigin(CVirtualWnd* pWnd);
    RECT GetVisibleRect(CVirtualWnd* pWnd);
    POINT WndToClient(CVirtualWnd* pWnd, POINT pt);
    POINT ClientToWnd(CVirtualWnd* pWnd, POINT pt);
    // A DC for drawing the widget outside WM_PAINT: layer -1 the window's own (drawn at once), else the
    // layer's, shown at the next paint. Nested calls on a layer share the first call's clip and origin.
    CDC* GetWndDC(int nLayer, CVirtualWnd* pWnd);
    void ReleaseWndDC(int nLayer, CDC* pDC);
    // Starts (or restarts) the widget's timer nID; its ticks reach the widget's OnTimer(nID). Returns the
    // window's timer result.
    UINT SetWndTimer(CVirtualWnd* pWnd, int nID, UINT nElapse);
    // Stops the widget's timer nID and frees its window timer id; FALSE when it was not running.
    BOOL KillWndTimer(CVirtualWnd* pWnd, int nID);
    // Routes the message *pMessage to the widget's OnUserMessage. A freed number replaces *pMessage; otherwise
    // *pMessage stays and the bound of routed numbers moves above it.
    void RegisterMessage(CVirtualWnd* pWnd, UINT* pMessage);
    void AttachChildControl(CVirtualWnd* pWnd, CWnd* pCtrl, int nID, BOOL bVisible, CString strName, RECT rect);
    void MoveChildControl(CVirtualWnd* pWnd, CWnd* pCtrl, RECT rect);
    // Sets (or with the empty text clears) the tool tip shown over the hover widget.
    void SetTipText(CString strText);

    // The widget receiving focus input, the pressed one and the one under the pointer (null: none).
    CVirtualWnd* GetFocusWnd() const;
    CVirtualWnd* GetPressedWnd() const;
    CVirtualWnd* GetHoverWnd() const;
    // The layer numbers in their order.
    std::vector<int> GetLayerNumbers() const;
    CString GetTipText() const { return m_strTipText; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnCaptureChanged(CWnd* pWnd) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

private:
    _WndNode* FindNode(CVirtualWnd* pWnd) const;
    _LayerInfo* FindLayer(int nLayer) const;
    static BOOL IsShown(const _WndNode* pNode);
    static POINT NodeOrigin(const _WndNode* pNode);
    RECT NodeVisibleRect(const _WndNode* pNode) const;
    RECT ClientRect() const;
    // The rectangle InvalidateWnd and IsWndDirty work on (window coordinates).
    RECT PartRect(const _WndNode* pNode, const RECT* pPart) const;
    BOOL IsNodeDirty(const _LayerInfo* pLayer, const _WndNode* pNode) const;
    // A layer with a buffer of its own, or (bOnWindow) one that draws on the window's surface once attached.
    std::unique_ptr<_LayerInfo> MakeLayer(int nLayer, bool bOnWindow) const;
    // The top layer when it lives on the window's surface (two layers or more), else null.
    _LayerInfo* TopOnWindow() const;
    // Makes the top layer (and only it) live on the window, remaking a layer that changes place as dirty.
    void FitLayerBuffers();
    // Points the top layer at the surface a DC of the window draws on (the surface changes with the size).
    void AttachSurface(_LayerInfo* pTop, CDC* pWindowDC) const;
    void AttachSurfaceNow();
    void PaintNodes(const std::vector<_WndNode*>& nodes, _LayerInfo* pLayer, CDC* pDC, int nLayer);
    _WndNode* HitTest(const std::vector<_WndNode*>& nodes, POINT pt) const;
    void CancelPointer();
    void UpdateCursor();
    void MoveControls(_WndNode* pNode);
    void ShowControls(_WndNode* pNode);
    void OnScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    std::vector<std::unique_ptr<_WndNode>> m_allNodes; // owns the nodes, in order of registration
    std::map<CVirtualWnd*, _WndNode*> m_nodeMap;
    std::vector<_WndNode*> m_roots;
    _WndNode* m_pPressed = nullptr;
    _WndNode* m_pLastReleased = nullptr;
    _WndNode* m_pFocus = nullptr;
    std::map<int, _ChildCtrlInfo*> m_controlMap;
    std::map<UINT, _WndNode*> m_timerMap;
    UINT m_nNextTimerId = 1;
    std::vector<UINT> m_freeTimerIds;
    std::map<UINT, _WndNode*> m_messageMap;
    UINT m_nMessageBound = kFirstMessage;
    std::vector<UINT> m_freeMessages;
    BOOL m_bTrackingLeave = FALSE;
    BOOL m_bInside = FALSE;
    _WndNode* m_pHover = nullptr;
    BOOL m_bLeftDown = FALSE;
    BOOL m_bRightDown = FALSE;
    int m_nLastX = -1;
    int m_nLastY = -1;
    std::vector<std::unique_ptr<_LayerInfo>> m_layers; // ascending layer number; the last is the top
    int m_nLowestDirty = -1;
    CtrlDll3::CTitleTip m_titleTip;
    CToolTipCtrl m_toolTip;
    CString m_strTipText;
};
