#pragma once

// The records of the drawing tools. CDrawLineObject is one object drawn by the user on a chart pane (a line, a
// channel, a text ...), anchored to slot times and prices so that it follows zoom and scroll; its pixel points
// are derived from the anchors by the layer's mapping pass. CDrawLineHitZone is the pixel-only copy of an
// object that the painter draws and hit-tests. Plain values: copying copies every field.

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"

// A text with its font (the text tool's text).
struct CDrawLineText {
    CString text;
    LOGFONTW font{};
};

// One end of a drawn object: the time key of a chart slot, a signed distance from that slot in slots
// (only its integer part counts once mapped) and the price at the point's height.
struct DrawLineAnchor {
    DWORD dwTime = 0;
    double dOffset = 0.0;
    float fPrice = 0.0f;
};
// The name the chart layout readers use for the anchor.
using DrawAnchor = DrawLineAnchor;

// Magenta: the colour of a new object record, of new objects until the palette gives one, and of the selection
// handles. Nothing treats it as "missing": an object of this colour is drawn magenta.
constexpr COLORREF kDrawColourNotSet = RGB(255, 0, 255);

class CDrawLineObject {
public:
    int m_nToolType = 0; // the tool type (DrawTools.h)
    POINT m_pt1{};       // begin point, pane pixels, from the begin anchor
    POINT m_pt2{};       // end point, pane pixels, from the end anchor (unused for one-click tools)
    CString m_strText;   // the text tool's text; empty for other tools
    LOGFONTW m_font{};   // the text tool's font; all zero for other tools
    DrawLineAnchor m_begin;
    DrawLineAnchor m_end;
    COLORREF m_clr = kDrawColourNotSet;  // display colour handed to the painter (chosen colour XOR the
                                         // background for the XOR-drawn texts and arrows)
    COLORREF m_clr2 = kDrawColourNotSet; // the colour the user chose ("color" in the object's file)
};

// One entry of the painter's display list. Two zones are equal when their type and both points are equal.
struct CDrawLineHitZone {
    int nType = 0;
    POINT pt1{};
    POINT pt2{};
    COLORREF crColor = 0;
    CDrawLineText text;

    bool SameAs(const CDrawLineHitZone& other) const {
        return nType == other.nType && pt1.x == other.pt1.x && pt1.y == other.pt1.y && pt2.x == other.pt2.x &&
               pt2.y == other.pt2.y;
    }
    bool SameAs(const CDrawLineObject& o) const {
        return nType == o.m_nToolType && pt1.x == o.m_pt1.x && pt1.y == o.m_pt1.y && pt2.x == o.m_pt2.x &&
               pt2.y == o.m_pt2.y;
    }
};
