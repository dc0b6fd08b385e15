#pragma once

// A window's picture as the tests see it: its 32-bit pixels (0x00RRGGBB, top-down) with the colour at a point and
// counts of pixels inside boxes. Boxes are in the window's coordinates and clipped to the picture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/wnd/SyntheticInput.h"
#include "Snapshot.h"

struct Picture {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;

    // Captures the window as it stands and leaves it as NAME.png; false when the window could not be captured.
    bool Take(HWND hWnd, const std::string& name) {
        if (!CaptureWindowPixels(hWnd, pixels, width, height))
            return false;
        SaveSnapshot(name, width, height, pixels.data(), width * 4);
        return true;
    }

    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF At(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // Pixels inside the box for which match(COLORREF) holds.
    template <class Match> int Count(const CRect& box, Match match) const {
        const int top = std::max(0, static_cast<int>(box.top));
        const int bottom = std::min(height, static_cast<int>(box.bottom));
        const int left = std::max(0, static_cast<int>(box.left));
        const int right = std::min(width, static_cast<int>(box.right));
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += match(At(x, y)) ? 1 : 0;
        return n;
    }
    // Pixels inside the box of exactly the colour.
    int Count(const CRect& box, COLORREF colour) const {
        return Count(box, [colour](COLORREF c) { return c == colour; });
    }
    // Pixels inside the box that differ from the background: what was drawn there.
    int InkIn(const CRect& box, COLORREF background) const {
        return Count(box, [background](COLORREF c) { return c != background; });
    }

    // The number of distinct colours inside the box, sampled every other pixel both ways (a box where nothing was
    // drawn has one).
    int ColoursIn(const CRect& box) const {
        std::vector<COLORREF> seen;
        for (int y = std::max(0, static_cast<int>(box.top)); y < std::min(height, static_cast<int>(box.bottom)); y += 2)
            for (int x = std::max(0, static_cast<int>(box.left)); x < std::min(width, static_cast<int>(box.right));
                 x += 2)
                if (std::find(seen.begin(), seen.end(), At(x, y)) == seen.end())
                    seen.push_back(At(x, y));
        return static_cast<int>(seen.size());
    }

    bool operator==(const Picture& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    // The first pixel that differs, as "x,y" ("size" when the sizes differ, empty when none does).
    std::string FirstDifference(const Picture& other) const {
        if (width != other.width || height != other.height)
            return "size";
        for (std::size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != other.pixels[i])
                return std::to_string(i % width) + "," + std::to_string(i / width);
        return {};
    }
};

// The boxes (of 40 x 20 px) where two pictures of one size differ, e.g. what the desktop shows of a window against a
// full render of it: their count and the first corners; empty when none differs. A part of a window that no paint
// reached shows there as the backing store's old or unfilled pixels.
inline std::string DifferingBoxes(const Picture& shown, const Picture& rendered) {
    std::string boxes;
    int count = 0;
    for (int by = 0; by < shown.height; by += 20)
        for (int bx = 0; bx < shown.width; bx += 40) {
            bool differs = false;
            for (int y = by; y < std::min(by + 20, shown.height) && !differs; ++y)
                for (int x = bx; x < std::min(bx + 40, shown.width) && !differs; ++x)
                    differs = shown.At(x, y) != rendered.At(x, y);
            if (differs && ++count <= 12)
                boxes += " " + std::to_string(bx) + "," + std::to_string(by);
        }
    return count == 0 ? std::string() : std::to_string(count) + " boxes:" + boxes;
}

