#pragma once

// CPublicDraw: the fonts (by font id), the fixed colour table (by colour id) and the skin bitmaps (by bitmap id)
// shared by the lists, panes, tickets and chart lines, with the list style of ApplyGridStyle. Also the two drawing
// helpers DrawTextItem and DrawLineWithPen. Created on first use, kept until the process ends; user-interface
// thread only.

#include <map>
#include <memory>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CGridCtrl;

class CPublicDraw {
public:
    static CPublicDraw* GetInstance();

    // The font of the id (ids 1, 2 and 10 follow the language of the moment), or the fallback for ids without a
    // font (11 to 14, and ids outside 0 to 23).
    CFont* GetFont(CFont* pFallback, int nFontId);
    // The colour of the id (0 to 38; 12 and 13 read the configuration's colour scheme at every call); 0 outside.
    COLORREF GetStyleColor(int nColorId) const;
    // The bitmap of the id (0 to 98), or the fallback for the ids without one and for ids outside the table.
    CBitmap* GetBitmap(CBitmap* pFallback, int nBitmapId);
    // Gives a list the product-information style (header bitmap, stripes, lines, colours, font).
    void ApplyGridStyle(CGridCtrl* pGrid);

    // F1 to F22 of the font table, index 0 unused.
    static constexpr int FONT_SLOTS = 23;
    static constexpr int BITMAP_IDS = 99;

private:
    CPublicDraw();
    CFont m_fonts[FONT_SLOTS];
    std::map<int, std::unique_ptr<CBitmap>> m_bitmaps; // by bitmap id; ids without a bitmap are absent
};

// One text in a rectangle (alignment 0 right, 2 centre, other left; font 0 to 5 of DrawTextItem's fonts; word
// wrap non-zero breaks words instead of one line).
struct DrawTextItemDef {
    CString strText;
    RECT rect{};
    int nAlign = 0;
    int nFont = 0;
    BYTE bWordWrap = 0;
};

void DrawTextItem(const DrawTextItemDef& item, COLORREF color, CDC* pDC);
// A one-pixel solid line of the colour from (x1, y1) to (x2, y2); the previous pen is put back.
void DrawLineWithPen(CDC* pDC, COLORREF color, int x1, int y1, int x2, int y2);
