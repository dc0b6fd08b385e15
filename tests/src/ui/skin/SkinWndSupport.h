#pragma once

// Window helpers of the skin tests: a parent that records the messages its controls post, pumping, and a
// picture of a window with its children.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/WindowDC.h"
#include "platform/Wnd.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

inline LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// A top-level window filled with one colour that records the messages from WM_USER up.
class ParentWnd : public CWnd {
public:
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> received;
    COLORREF fill = RGB(40, 40, 40);

    BOOL CreatePopup(const RECT& rc) {
        return CreateEx(0, u"SkinTestParent", u"parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rc, nullptr, 0);
    }
    int Count(UINT message) const {
        int n = 0;
        for (const Posted& p : received)
            n += p.message == message;
        return n;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER) {
            received.push_back(Posted{message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, fill);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// Paints whatever is pending and saves the window (with its children) as <name>.png.
inline std::string SaveWindow(CWnd& wnd, const std::string& name) {
    PumpFor(20);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!CaptureWindowPixels(wnd.m_hWnd, pixels, width, height))
        return std::string();
    return SaveSnapshot(name, width, height, pixels.data(), width * 4);
}

// The colour at (x, y) of the window as shown.
inline COLORREF WindowPixel(CWnd& wnd, int x, int y) {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!CaptureWindowPixels(wnd.m_hWnd, pixels, width, height) || x >= width || y >= height)
        return 0xFFFFFFFF;
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Pictures of several windows laid into one sheet, row by row.
class SnapshotSheet {
public:
    explicit SnapshotSheet(int columns) : m_columns(columns) {}
    // Takes a picture of the window as it is now.
    void Add(CWnd& wnd) {
        PumpFor(20);
        Picture p;
        if (CaptureWindowPixels(wnd.m_hWnd, p.pixels, p.width, p.height))
            m_pictures.push_back(std::move(p));
    }
    std::string Save(const std::string& name) const {
        constexpr int kGap = 8;
        int cellW = 0;
        int cellH = 0;
        for (const Picture& p : m_pictures) {
            cellW = std::max(cellW, p.width);
            cellH = std::max(cellH, p.height);
        }
        const int count = static_cast<int>(m_pictures.size());
        const int rows = (count + m_columns - 1) / m_columns;
        const int width = kGap + m_columns * (cellW + kGap);
        const int height = kGap + rows * (cellH + kGap);
        std::vector<std::uint32_t> sheet(static_cast<std::size_t>(width) * height, 0xFF808080u);
        for (int i = 0; i < count; ++i) {
            const Picture& p = m_pictures[static_cast<std::size_t>(i)];
            const int x0 = kGap + (i % m_columns) * (cellW + kGap);
            const int y0 = kGap + (i / m_columns) * (cellH + kGap);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    sheet[static_cast<std::size_t>(y0 + y) * width + x0 + x] =
                        p.pixels[static_cast<std::size_t>(y) * p.width + x] | 0xFF000000u;
        }
        return SaveSnapshot(name, width, height, sheet.data(), width * 4);
    }

private:
    int m_columns;
    std::vector<Picture> m_pictures;
};
