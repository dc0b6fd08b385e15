#pragma once

// IBusinessWnd: a pane of the main view (quote list, chart host, tick view, tool strip or empty pane), a child
// window that is at the same time a leaf of the main view's split tree (ITreeNode). The base is the empty
// pane: it draws its frame, carries the frame button (maximise / restore) and the hidden skin button (close),
// saves and restores a 24-byte state record, and asks the main view for layout changes by posting
// WM_LAYOUT_REQUEST with a code. Later kinds override GetType, SaveState, RestoreState, Refresh and ApplySkin.
//
// One business window per process is the active one (SetActiveBusinessWnd); a destroyed window is never
// left as the active one nor in any layout tree's registries (it tells them when it goes). Interface thread
// only.

#include <list>
#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/skin/TreeNode.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

class IBusinessWnd;

// The window that holds the business windows (the main view): told when the active business window changes.
class IBusinessWndHost {
public:
    virtual void OnActiveWndChanged() = 0;

protected:
    ~IBusinessWndHost() = default;
};

class IBusinessWnd : public CWnd, public ITreeNode {
public:
    static constexpr DWORD kRefreshIntervalMs = 5000;
    static constexpr int kFrameButtonSize = 14;

    IBusinessWnd();
    ~IBusinessWnd() override;

    // Makes the window as a child of pParent (style 0x56010000 unless given) with the control id.
    BOOL CreatePane(CWnd* pParent, const RECT& rect, UINT nID, DWORD dwStyle = 0x56010000);

    // ---- the business window's own operations ----
    // 0 empty pane, 1 quote list, 2 chart host, 12 tick view, 13 tool strip.
    virtual int GetType() { return 0; }
    // A new record of this window's state (the base: the 24-byte header). Empty when it cannot be made.
    virtual std::vector<BYTE> SaveState();
    // Takes the maximised flag and the second word of a record of nSize bytes (one whose base size is not
    // 24 is read into a zeroed header first), re-skins and lays the node out. Nothing for a null record.
    virtual void RestoreState(const BYTE* pRecord, int nSize);
    // TRUE at most once per 5000 ms (the tick difference taken unsigned).
    virtual BOOL Refresh();
    virtual void ApplySkin();

    // ---- ITreeNode ----
    int IsLeaf() override { return 1; }
    void RecalcLayout() override;
    int Show(int nCmdShow) override;
    int GetSaveSize() override;
    int Save(BYTE* pBuffer, int& nIndex) override;
    int ActivateFirst() override;

    // Makes pWnd the process's active business window (null: none) and returns the previous one.
    static IBusinessWnd* SetActiveBusinessWnd(IBusinessWnd* pWnd);
    static IBusinessWnd* GetActiveBusinessWnd();
    // Called with every business window that goes; the layout trees set it when the first of them is made.
    using ForgetHook = void (*)(IBusinessWnd* pWnd);
    static void SetForgetHook(ForgetHook hook);

    // The Back history: earlier contents of this pane, newest last.
    std::list<std::vector<BYTE>>& GetStateHistory();
    void FreeStateHistory() { m_pStateHistory.reset(); }
    BOOL HasStateHistory() const { return m_pStateHistory != nullptr; }

    // The time the last refresh was allowed (GetTickCount), for the owners of the clock in tests.
    DWORD m_dwLastRefresh = 0;
    CFont m_fontTitle;
    BOOL m_bTracking = FALSE;
    BOOL m_bDrawFrame = TRUE;
    BOOL m_bHighlightActive = FALSE; // chart hosts: the frame takes the active colour while active
    CRect m_rcButtons[2];            // frame button, skin button: hover tracking
    int m_nHoverButton = -1;
    BOOL m_bPressed = FALSE;
    int m_nSoleRoot = 1; // 0 while the window is the only node of the tree
    BOOL m_bHasFrameButton = TRUE;
    CPngButtonEx m_btnFrame; // 5100, maximise / restore
    CSkinButton m_btnSkin;   // 20001, close; hidden
    int m_nMaximized = 0;
    int m_nStateWord = 0; // chart hosts: the linkage flag
    CRect m_rcMarker;     // the report kind's frame marker
    BOOL m_bMarker = FALSE;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Posts WM_LAYOUT_REQUEST with the code to the parent (the main view).
    void PostRequest(WPARAM nCode);
    // Draws the frame and (report kind) the marker into pDC over rcClient.
    void DrawFrame(CDC* pDC, const CRect& rcClient);
    // The window leaves the active slot and every layout tree.
    void Forget();

private:
    std::unique_ptr<std::list<std::vector<BYTE>>> m_pStateHistory;
};

// The resources all business windows share, loaded when the main view is made and freed with it: the image
// list of 24 x 16 images from bitmap 133 (magenta keyed) and bitmaps 136 to 138.
struct BusinessWndResources {
    CImageList imageList;
    CBitmap bitmaps[3]; // 136, 137, 138
};
void LoadBusinessWndResources();
void FreeBusinessWndResources();
// Null while not loaded.
BusinessWndResources* GetBusinessWndResources();
