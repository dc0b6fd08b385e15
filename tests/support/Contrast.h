#pragma once

// How legible a text is: the contrast ratio of its ink against its background by the WCAG 2 formula, from 1 (the
// same colour) to 21 (black on white). A trader's words need at least 3:1, prices and figures 4.5:1.

#include <cmath>
#include <map>
#include <tuple>

#include "Picture.h"

namespace Contrast {

constexpr double kText = 3.0;   // labels, headers, captions
constexpr double kFigure = 4.5; // prices and figures

// Relative luminance of an sRGB colour.
inline double Luminance(COLORREF c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

inline double Ratio(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the box have: the background a text stands on.
inline COLORREF BackgroundIn(const Picture& picture, const CRect& box) {
    std::map<COLORREF, int> counts;
    for (int y = std::max(0, static_cast<int>(box.top)); y < std::min(picture.height, static_cast<int>(box.bottom));
         ++y)
        for (int x = std::max(0, static_cast<int>(box.left)); x < std::min(picture.width, static_cast<int>(box.right));
             ++x)
            ++counts[picture.At(x, y)];
    COLORREF best = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            best = colour;
            most = n;
        }
    return best;
}

// The contrast of the text drawn inside the box against the box's background: the ratio of the ink pixel that
// stands out most (a glyph's full-strength stroke; smoothed edge pixels stand out less). 1 when nothing is drawn.
inline double OfText(const Picture& picture, const CRect& box) {
    const COLORREF background = BackgroundIn(picture, box);
    double best = 1.0;
    picture.Count(box, [&](COLORREF c) {
        best = std::max(best, Ratio(c, background));
        return false;
    });
    return best;
}

// The contrast a picture's glyph holds against the background it stands on, measured on the glyph's stroke: a
// smoothed pixel lies between the background and its ink, so its difference from the background points at that ink;
// the stroke is the ink that most of the glyph's pixels point at, and its contrast is that of its strongest pixel.
// A few pixels of another ink (an accent dot) therefore never carry a faint stroke. 1 when nothing is drawn.
inline double OfGlyph(const Picture& picture, const CRect& box, COLORREF background) {
    constexpr double kNoise = 8.0; // differences below this are the background's own grain
    struct Ink {
        int pixels = 0;
        double reach = 0.0;
        COLORREF strongest = 0;
    };
    std::map<std::tuple<long, long, long>, Ink> inks;
    picture.Count(box, [&](COLORREF c) {
        const double dr = GetRValue(c) - GetRValue(background), dg = GetGValue(c) - GetGValue(background),
                     db = GetBValue(c) - GetBValue(background);
        const double reach = std::sqrt(dr * dr + dg * dg + db * db);
        if (reach < kNoise)
            return false;
        Ink& ink = inks[{std::lround(dr / reach * 4), std::lround(dg / reach * 4), std::lround(db / reach * 4)}];
        ++ink.pixels;
        if (reach > ink.reach) {
            ink.reach = reach;
            ink.strongest = c;
        }
        return false;
    });
    const Ink* stroke = nullptr;
    for (const auto& [direction, ink] : inks)
        if (!stroke || ink.pixels > stroke->pixels)
            stroke = &ink;
    return stroke ? Ratio(stroke->strongest, background) : 1.0;
}

} // namespace Contrast
