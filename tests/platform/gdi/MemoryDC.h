#pragma once

// A memory DC on a white bitmap, for pixel-by-pixel checks.

#include <cstdint>
#include <vector>

#include "platform/DC.h"
#include "platform/Gdi.h"

struct MemoryDC {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    int width, height;

    MemoryDC(int w, int h, COLORREF background = RGB(255, 255, 255)) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, background);
    }
    ~MemoryDC() { dc.SelectObject(old); }

    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    std::vector<std::uint32_t> Pixels() const {
        return std::vector<std::uint32_t>(bitmap.GetBits(), bitmap.GetBits() + width * height);
    }
    // Device pixel (x, y) of the bitmap, whatever the DC's clip and mapping.
    COLORREF Raw(int x, int y) const {
        std::uint32_t p = bitmap.GetBits()[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Device pixels differing from the colour.
    int CountNot(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += Raw(x, y) != c;
        return n;
    }
    // Deterministic multicoloured content, so raster operations have something to work on.
    void FillNoise() {
        std::uint32_t v = 12345;
        std::uint32_t* bits = bitmap.GetBits();
        for (int i = 0; i < width * height; ++i) {
            v = v * 1103515245u + 12345u;
            bits[i] = 0xFF000000u | (v >> 8);
        }
    }
};
