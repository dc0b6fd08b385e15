#pragma once

// Helpers of the skin tests: a memory canvas to draw on and read back.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "support/Snapshot.h"

// A memory DC on a width x height bitmap, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = 0xFFFFFF) : m_width(width), m_height(height) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, width, height);
        m_pOld = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~Canvas() { m_dc.SelectObject(m_pOld); }
    CDC* dc() { return &m_dc; }
    COLORREF at(int x, int y) const {
        const std::uint32_t p = m_bitmap.GetBits()[static_cast<std::size_t>(y) * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // The rows [top, bottom) hold some pixel other than the colour.
    bool anyOther(int left, int top, int right, int bottom, COLORREF colour) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (at(x, y) != colour)
                    return true;
        return false;
    }
    std::string save(const std::string& name) const {
        return SaveSnapshot(name, m_width, m_height, m_bitmap.GetBits(), m_width * 4);
    }

private:
    int m_width;
    int m_height;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOld = nullptr;
};
