#pragma once

// CDragCellMoveWnd: the translucent pop-up that carries the picture of a quote row or tile dragged out of the
// report view. It follows the pointer once the pointer has left the 5-pixel start box; on the release it looks
// for a drop target under the pointer (a child window of the main view of a registered class) and glides onto
// the target's centre, fading out, then hands the target to its handler (DropCell); without a target it glides
// back to where the row was. The glide runs on timer 100 every 15 ms: the speed falls by one pixel per tick,
// so the picture covers about the distance, and its alpha falls from 178 by the fade step.
//
// The alpha is composited by the program (layered window attributes). Interface thread only.

#include <vector>

#include "ui/grid/DragShowWnd.h"

class IDragMoveCellHander;

class CDragCellMoveWnd : public CDragShowWnd {
public:
    static constexpr UINT_PTR kGlideTimer = 100;
    static constexpr UINT kGlideTimerMs = 15;
    static constexpr BYTE kAlpha = 178;
    // Whether a window is of a drop-target class.
    using TargetClass = bool (*)(CWnd* pWnd);

    // Registers a drop-target class. Mode 1: the target is a child window of the main view; the only mode
    // this program uses.
    void AddTargetClass(TargetClass pClass, int nMode);
    // One pointer move (screen coordinates); TRUE while the drag owns the moves.
    BOOL DragTo(int x, int y);
    // Ends the drag: hidden at once when cancelled, else the glide onto the target under the point or back.
    void EndDrag(int bCancel, int x, int y);
    // The first window of a registered class under the point (screen coordinates); null when none.
    HWND FindTarget(int x, int y) const;
    HWND FindTargetWindow(TargetClass pClass, int nMode, int x, int y) const;
    // Starts the glide of the window's top-left to the destination (screen coordinates).
    void FlyTo(CPoint destination);
    // Hides the window, puts the alpha back and stops a glide.
    void Reset();

    void OnTimer(UINT_PTR nIDEvent) override;

    IDragMoveCellHander* m_pHandler = nullptr; // receives DropCell; not owned
    CWnd* m_pMainView = nullptr;               // where the targets live; not owned
    HWND m_hTarget = nullptr;
    int m_nGlideX = 0;
    int m_nGlideY = 0;
    int m_nFadeStep = 0;
    int m_nTick = 0;
    int m_nAlpha = kAlpha;

private:
    struct Target {
        TargetClass pClass;
        int nMode;
    };
    std::vector<Target> m_targets;
    void SetAlpha(int nAlpha);
};
