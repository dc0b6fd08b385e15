#pragma once

// What the trade lines' drawing and mouse files share: colours and sizes, the cursors, and the handle areas.

#include "charts/kline/KLineTradeLines.h"
#include "platform/Types.h"
#include "platform/wnd/Cursor.h"

constexpr COLORREF kTradeLineColour = RGB(236, 122, 0);
constexpr COLORREF kTradeLinePreviewColour = RGB(255, 0, 255);
constexpr int kTradeLineBoxWidth = 123;

// Loaded by LoadTradeLineResources; null when a file was missing.
enum { kTradeLineCursorHover, kTradeLineCursorMove, kTradeLineCursorSelect, kTradeLineCursorCount };
extern HCURSOR g_tradeLineCursors[kTradeLineCursorCount];

// The left handle (label x + 12 .. + 18) or the right one (end x - 24 .. - 18), 6 pixels high around the line,
// grown by nGrow on every side.
inline CRect TradeLineHandle(const TradeLineItem& item, bool bRight, int nGrow) {
    const CRect rc = bRight ? CRect(item.nEndX - 24, item.nEndY - 3, item.nEndX - 18, item.nEndY + 3)
                            : CRect(item.nLabelX + 12, item.nLineY - 3, item.nLabelX + 18, item.nLineY + 3);
    return CRect(rc.left - nGrow, rc.top - nGrow, rc.right + nGrow, rc.bottom + nGrow);
}
