#pragma once

// Device contexts on a window's retained surface.
//
// CPaintDC is for WM_PAINT: it takes the window's invalid region, clips to it, has the background erased
// (WM_ERASEBKGND) when the invalidation asked for it, and puts the painted part on screen when it ends.
// CClientDC (and CWnd::GetDC) draws on the client area outside WM_PAINT; what it drew is on screen when it
// is released, before control returns to the message loop. Coordinates are client coordinates.
// CWindowDC (and CWnd::GetWindowDC) draws relative to the window's top-left corner; the layer draws the
// border of a bordered window itself, so only the client part takes the drawing.

#include "platform/DC.h"
#include "platform/Wnd.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};
    HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

    HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

    HWND m_hWnd = nullptr;
};

// Handle-level painting: BeginPaint fills the record and returns its DC (the caller ends with EndPaint).
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
