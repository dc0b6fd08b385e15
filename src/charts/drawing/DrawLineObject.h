#pragma once

// CDrawLineObject: one object drawn by the user on a chart pane (a line, a channel, a text ...), anchored to
// bar times and prices so that it follows zoom and scroll. The pixel points are derived from the anchors.

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"

// One end of a drawn object: a bar time, an offset in bar slots from it and a price.
struct DrawAnchor {
    DWORD dwTime = 0;
    double dOffset = 0.0;
    float fPrice = 0.0f;
};

constexpr COLORREF kDrawColourNotSet = RGB(255, 0, 255);

class CDrawLineObject {
public:
    int m_nToolType = 0;
    POINT m_pt1{};
    POINT m_pt2{};
    CString m_strText;
    LOGFONTW m_font{};
    DrawAnchor m_begin;
    DrawAnchor m_end;
    COLORREF m_clr = kDrawColourNotSet;
    COLORREF m_clr2 = kDrawColourNotSet;
};
