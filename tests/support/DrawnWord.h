#pragma once

// Reading a painted word back from a window's picture: the word is drawn again, in the window's font, colour and
// format, on the background the box shows, and compared with the box pixel by pixel. For labels a window paints
// itself (no control holds their text).

#include <cstdlib>
#include <utility>
#include <vector>

#include "Contrast.h"
#include "Picture.h"
#include "platform/DC.h"
#include "platform/Gdi.h"

// The pixels of the box that differ from the word drawn there: 0 when the box shows exactly that word.
inline int PixelsUnlikeWord(const Picture& picture, const CRect& box, const CString& word, CFont* font, COLORREF ink,
                            UINT format) {
    const int width = box.Width(), height = box.Height();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, Contrast::BackgroundIn(picture, box));
    CFont* oldFont = dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(ink);
    CRect at(0, 0, width, height);
    dc.DrawText(word, &at, format);
    int unlike = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (box.left + x < picture.width && box.top + y < picture.height)
                unlike += dc.GetPixel(x, y) != picture.At(box.left + x, box.top + y) ? 1 : 0;
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
    return unlike;
}

// The runs of columns of the band that hold the ink of a text (pixels nearer the ink than the band's background),
// joined across gaps of up to joinGap columns (the gaps inside a word): one run per label of a row of labels.
inline std::vector<std::pair<int, int>> TextInkRuns(const Picture& picture, const CRect& band, COLORREF ink,
                                                   int joinGap) {
    const COLORREF background = Contrast::BackgroundIn(picture, band);
    const auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    std::vector<std::pair<int, int>> runs;
    for (int x = band.left; x < band.right; ++x) {
        const bool text = picture.Count(CRect(x, band.top, x + 1, band.bottom), [&](COLORREF p) {
            return p != background && distance(p, ink) < distance(p, background);
        }) > 0;
        if (!text)
            continue;
        if (!runs.empty() && x - runs.back().second <= joinGap + 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}
