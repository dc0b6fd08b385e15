#pragma once

// CKlineDrawLine: the painter of one K-line chart pane. It is the drawing engine (CFenShiDrawLine) with the
// K-line chart's differences:
// - speed lines, Gann fans, regressions and cycle lines given right to left are drawn (and hit) from their left
//   point; equal points draw nothing;
// - its XOR text drawer puts the given colour XOR the background into its mask, so that a text object (whose
//   display colour is its chosen colour here) and the ratio tools' labels (handed the object's colour) show the
//   chosen colour on the current background;
// - on the main pane it draws the Snail Calendar box before the zones while the box is shown.
// Interface thread only.

#include <cstdint>

#include "charts/drawing/FenShiDrawLine.h"

// The Snail Calendar: shown while set (shared by every K-line chart), and its base time (seconds since 1970 UTC;
// 0 is the server's current time), which the K-line chart moves to the bar under its cross-hair.
extern bool g_bSnailCalendarShown;
extern std::int64_t g_tSnailCalendarBase;

class CKlineDrawLine : public CFenShiDrawLine {
public:
    // The Snail Calendar box, at the plot's top left.
    static constexpr int kCalendarWidth = 212;
    static constexpr int kCalendarHeight = 144;

    CKlineDrawLine() : CFenShiDrawLine(&s_hotZone) {}
    // The hot zone of the K-line panes.
    static CDrawLineHitZone s_hotZone;

    void DrawAll(CDC* pDC) override;
    // The date box of the Snail Calendar at the plot's top left, when its rectangle is being repainted (always
    // without a chart screen): the base date, then four columns of nine projected dates. A base of 0 is now.
    void DrawSnailCalendar(CDC* pDC, std::int64_t tBase, COLORREF cr);
    // The last 8 characters of the local date "%Y-%m-%d" of t (two-digit year); empty when the local time
    // cannot be represented.
    static CString CalendarDate(std::int64_t t);
    // The date of row r (0..8) of column c (0..3) from the base time.
    static std::int64_t CalendarCell(std::int64_t tBase, int nColumn, int nRow);
    // The time a base of 0 stands for: the server's now, the machine's before the server told its time.
    static std::int64_t CalendarNow();
    // The configured colour of the box (the tick list's time colour).
    static COLORREF CalendarColor();

protected:
    bool OrderForShape(const CDrawLineHitZone& zone, CDrawLineHitZone& ordered) const override;
    COLORREF LabelColor(COLORREF cr) const override { return cr; }
    COLORREF TextInk(COLORREF cr) const override;
};
