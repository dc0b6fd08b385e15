#pragma once

// CTGraphics: one-pixel anti-aliased straight lines written straight into a 32-bit layer buffer (bytes blue,
// green, red, 0 per pixel, rows of m_nWidth pixels from the top), without the device's line drawing. The
// caller sets the five fields (the buffer belongs to the screen) and flushes pending device drawing first.
// Coordinates are shifted by the offsets before they are looked up; pixels outside the buffer are skipped.

#include <cstdint>

#include "platform/Types.h"

class CDC;

class CTGraphics {
public:
    virtual ~CTGraphics() = default;

    // Both endpoints get the colour; every inner column (mostly horizontal) or row (mostly vertical) gets two
    // pixels mixed with the colour by the fraction of the exact position.
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF colour);

    std::uint32_t* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;

private:
    void SetPoint(int x, int y, std::uint32_t pixel);
    // The pixel mixed with the colour: keeps f of the old value.
    static void Mix(std::uint32_t& p, std::uint32_t pixel, float f);
};

// The graphics over the bitmap selected into pDC, shifted as the DC shifts its drawing (the screen's layer DCs
// put a widget's origin there), with pending device drawing flushed; no buffer when the DC holds no bitmap.
CTGraphics DCGraphics(CDC* pDC);
