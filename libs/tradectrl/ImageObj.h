#pragma once

// CImageObj: an image strip holding one look per state of a control, side by side or stacked, drawn with
// its alpha into any rectangle. Controls draw state 0 normal, 1 pressed or checked, 2 hover, 3 disabled.

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"

// Strip directions for SetImage.
constexpr int IMAGEOBJ_VERT = 0; // frames top to bottom
constexpr int IMAGEOBJ_HORZ = 1; // frames left to right (the program's strips)

class CImageObj {
public:
    CImageObj() = default;
    ~CImageObj() = default;
    CImageObj(const CImageObj&) = delete;
    CImageObj& operator=(const CImageObj&) = delete;

    // Loads the strip from an image file or from image resource nID, cut into nStates equal frames along
    // nDirection. lpszType names the resource type ("png", "bitmap"; null tries both); a file's format is
    // told by its content. TRUE when it loaded; on failure the object is empty and draws nothing.
    BOOL SetImage(LPCTSTR lpszPath, int nStates, int nDirection = IMAGEOBJ_HORZ, LPCTSTR lpszType = nullptr);
    BOOL SetImage(UINT nID, int nStates, int nDirection = IMAGEOBJ_HORZ, LPCTSTR lpszType = nullptr);
    // Draws frame nState scaled into rc, blended by its alpha. A state outside the strip draws frame 0.
    // FALSE (nothing drawn) without a DC or an image.
    BOOL DrawPng(CDC* pDC, const RECT& rc, int nState);
    // Forgets the image.
    void Release();

    BOOL IsEmpty() const { return m_bitmap.GetSafeHandle() == nullptr; }
    int GetStateCount() const { return m_nStates; }
    // The size of one frame (0 when empty).
    int GetFrameWidth() const;
    int GetFrameHeight() const;

private:
    BOOL Cut(BOOL bLoaded, int nStates, int nDirection);

    CBitmap m_bitmap; // premultiplied alpha
    int m_nStates = 0;
    int m_nDirection = IMAGEOBJ_HORZ;
};
