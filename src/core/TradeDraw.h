#pragma once

// CTradeDraw: the fonts with which the trading windows draw text, created once and shared (numbers 0 to 6).
// Users reach it through g_pTradeDraw, which CTradeDraw::GetInstance sets. User-interface thread only.

#include "platform/Gdi.h"

class CTradeDraw {
public:
    static constexpr int FONT_COUNT = 7;

    // Creates the holder on the first call; later calls do nothing.
    static void GetInstance();
    virtual ~CTradeDraw();

    // The font of that number (0 to 6), owned by the holder.
    CFont* GetFont(int nIndex);
    // Deletes the font objects.
    void Release();

private:
    CTradeDraw();
    CFont m_fonts[FONT_COUNT];
};

// The holder; null until CTradeDraw::GetInstance. Lives until the process ends.
extern CTradeDraw* g_pTradeDraw;
