#pragma once

// CScreenshot: turns the selected part of a capture window into a bitmap. The main view keeps one; the main
// frame asks it for the bitmap when a capture ends. A capture runs while a capture window is attached; the
// capture window offers its selection rectangle and a DC holding the picture, and ends itself on WM_QUIT.
// Interface thread only.

#include <memory>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

// What a capture window gives the screenshot.
class CCaptureWnd : public CWnd {
public:
    // The selection, client coordinates.
    virtual CRect GetSelectionRect() const = 0;
    // The DC holding the picture the selection is cut from (the window keeps it).
    virtual CDC* GetPictureDC() = 0;
};

class CScreenshot : public CCmdTarget {
public:
    CScreenshot() = default;
    ~CScreenshot() override = default;

    // Ends the capture: the selection as a new bitmap (the caller deletes it; null when there is no capture
    // window, its window is gone, or the selection is empty), then WM_QUIT to the capture window and the window
    // object deleted (also when its window is gone). With no capture window nothing changes.
    HBITMAP Capture();
    // The selection of the capture window's picture copied into a new bitmap; null for an empty selection.
    static HBITMAP CopySelection(CCaptureWnd* pCaptureWnd);

    std::unique_ptr<CCaptureWnd> m_pCaptureWnd; // the running capture, owned; null when none runs
};
