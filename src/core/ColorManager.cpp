/*
 * Keeps the colour table and skin bitmaps of both themes in memory and works out whether one
 * colour can be read on another. The first GetInstance call fills rows 0 and 3 of the table from
 * the built-in lists and loads the bitmaps; from then on a lookup only picks a row by m_nTheme.
 * SetUpDownColors rewrites the rise and fall entries in place, and GetUpColor and GetDownColor
 * read them back through GetColor, so they follow both the theme and the chosen pair.
 * ContrastRatio and LegibleOnFill use no manager state and work on any two colours.
 */
#include "core/ColorManager.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kColorCount = CColorManager::kColorCount;

// Built-in colours, entry by entry; entries 4, 5, 27..38, 45, 113, 114, 143 and 144 are white in both
// themes, and entry 8 is white in the dark one, as the table starts out.
static constexpr COLORREF kDarkColors[kColorCount] = {
    0x000000, 0x000000, 0x2F2D2B, 0x684635, 0xFFFFFF, 0xFFFFFF, 0x3D3D3D, 0xB2B2B2, // 0
    0xFFFFFF, 0x242424, 0xCCCCCC, 0x333333, 0xCCCCCC, 0xFFFFFF, 0xCCCCCC, 0x00FE00, // 8
    0x0001FE, 0xCCCCCC, 0x212121, 0x000000, 0xFFFFFF, 0x1A1A1A, 0x171717, 0x494A4A, // 16
    0x477CA1, 0xD6D6D6, 0x2E2E2E, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, // 24
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x777777, // 32
    0x2B2A2A, 0xFFFFFF, 0x4C4C4C, 0xCDCDCD, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x5050FF, // 40
    0x1A1A1A, 0x2F2D2B, 0x1A1A1A, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x2F2F2F, 0x141414, // 48
    0xCCCCCC, 0xFFFFFF, 0xFFFFFF, 0x40372F, 0x000000, 0x7A5E43, 0x000000, 0x3091B5, // 56
    0xC8C8C8, 0xFFFFFF, 0x565451, 0xEC8541, 0x38BC6C, 0x47CB7B, 0xFFFFFF, 0x000000, // 64
    0xFF901E, 0x0000FF, 0x32CD32, 0x9314FF, 0x3F85CD, 0xD1CE00, 0xCC3299, 0x00D7FF, // 72
    0xFFFFFF, 0xFFFFFF, 0x1A1A1A, 0x51FEFF, 0xCCCCCC, 0xCCCCCC, 0x282828, 0x2F2F2F, // 80
    0xCCCCCC, 0xDDDDDD, 0x2F2F2F, 0x1A1A1A, 0xDDDDDD, 0xFFFFFF, 0x1A1A1A, 0x1A1A1A, // 88
    0x8C8C8C, 0x1E1E1E, 0xD6D6D6, 0x343434, 0x424242, 0xD6D6D6, 0x38BC6C, 0x5566FF, // 96
    0xCCCCCC, 0xFFFFFF, 0x00FFFF, 0x1A1A1A, 0x2E2E2E, 0x1A1A1A, 0x808080, 0xFFFFFF, // 104
    0xEEEEEE, 0xFFFFFF, 0xFFFFFF, 0x38BC6A, 0x5043FF, 0xDDDDDD, 0xFFFF00, 0x000000, // 112
    0x6291FF, 0xFCB253, 0x1A1A1A, 0xC8C8C8, 0xFFFFFF, 0xCCCCCC, 0xCCCCCC, 0x00FF00, // 120
    0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x1A1A1A, 0xC8C8C8, 0xFFFFFF, 0x8C8C8C, 0xFFFFFF, // 128
    0x00FF00, 0x0000FF, 0x8C8C8C, 0xFFFFFF, 0x111111, 0xDDDDDD, 0x777777, 0xFFFFFF, // 136
    0xFFFFFF, 0x0001FE, 0x00FE00, 0xFFFFFF, 0x111111, 0x2F2F2F, 0x1A1A1A, 0x999999, // 144
    0xFFFFFF, 0xC2C2C2, 0xC2C2C2, 0xD6D6D6, 0x333333, 0x1A1A1A, 0xCCCCCC, 0xCCCCCC, // 152
    0xCCCCCC, 0xCCCCCC, 0x31B443, 0x5A5AF5, 0xCCCCCC, 0x2F2820, 0x505050, 0x999999, // 160
    0x292219, 0x322A20, 0x40372F, 0xD7D1C7, 0x31B443, 0x5A5AF5, 0xD7D1C7, 0xDDDDDD, // 168
    0x1A1A1A, 0x4E4D4F,                                                             // 176
};
// Entry n must serve the same purpose as entry n of the dark list, since a theme switch changes
// the row and not the index: entry 0 is black there and white here. The byte order is blue, green,
// red, so 0xC80000 at entry 8 is a blue. A list that is too short would still compile, with its
// last entries black.
static constexpr COLORREF kLightColors[kColorCount] = {
    0xFFFFFF, 0xFFFFFF, 0xCBC4B9, 0xFDC4B9, 0xFFFFFF, 0xFFFFFF, 0xF9F6F1, 0x000000, // 0
    0xC80000, 0xECE8E2, 0x000000, 0xDFD2C8, 0x333333, 0x333333, 0x333333, 0x1D9738, // 8
    0x0001FE, 0xCCCCCC, 0xAAAAAA, 0xFFFFFF, 0xEDDCB9, 0xEEEEEE, 0xFFFFFF, 0xCCCCCC, // 16
    0x548CAC, 0x000000, 0xF4F4F4, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, // 24
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x333333, // 32
    0xFFFFFF, 0x333333, 0xAAAAAA, 0x333333, 0xDDDDDD, 0xFFFFFF, 0x333333, 0x333333, // 40
    0xFBFBFB, 0xE8E8E8, 0xF9F6F1, 0x000000, 0xFFFFFF, 0xFA0000, 0xCCC6BB, 0xFDFCFB, // 48
    0x666666, 0x333333, 0x808080, 0xEFE7DA, 0xFFFFFF, 0xAE9C7C, 0xFFFFFF, 0x3091B5, // 56
    0x000000, 0xFFFFFF, 0xC8C8C8, 0xEE8541, 0x158E34, 0x249D43, 0x1A1A1A, 0xFFFFFF, // 64
    0xFF901E, 0x0000FF, 0x32CD32, 0x9314FF, 0x3F85CD, 0xD1CE00, 0xCC3299, 0x00D7FF, // 72
    0x333333, 0x000000, 0xF7F7F7, 0x333333, 0x333333, 0x333333, 0xECE8E2, 0xF9F6F1, // 80
    0x333333, 0x333333, 0xE6E3DD, 0xFFFFFF, 0x333333, 0x333333, 0xFFFFFF, 0xFFFFFF, // 88
    0x333333, 0xF1EFEB, 0x333333, 0xCBC4B9, 0xEDDCB9, 0xFFFFFF, 0x31B443, 0x3232D7, // 96
    0x333333, 0xFFFFFF, 0x0072C8, 0xFFFFFF, 0xEFE7DA, 0xFFFFFF, 0x808080, 0x666666, // 104
    0x333333, 0xFFFFFF, 0xFFFFFF, 0x009600, 0x0000FF, 0x000000, 0x646464, 0xFFFFFF, // 112
    0x608BEE, 0xEDA74C, 0xFFFFFF, 0x333333, 0x333333, 0x333333, 0x333333, 0x009600, // 120
    0x3232D7, 0x000000, 0x333333, 0xFFFFFF, 0x333333, 0x333333, 0x333333, 0x000000, // 128
    0x009600, 0x3232D7, 0x333333, 0x333333, 0xFFFFFF, 0x666666, 0x333333, 0xFFFFFF, // 136
    0xFFFFFF, 0x38BC6A, 0x4E3DF3, 0x666666, 0xFFFFFF, 0xEEEEEE, 0xFFFFFF, 0x666666, // 144
    0x333333, 0x333333, 0x333333, 0x333333, 0xBBBBBB, 0xFFFFFF, 0x333333, 0x333333, // 152
    0xFFFFFF, 0x333333, 0x267A14, 0x2828C4, 0x333333, 0xF9F6F1, 0xCBC4B9, 0x999999, // 160
    0xFBFAF7, 0xF2F0EB, 0xEFE7DA, 0x333333, 0x267A14, 0x2828C4, 0x333333, 0x000000, // 168
    0xF4F4F4, 0xE2E2E2,                                                             // 176
};

// Bitmap resources of kinds 0..4: dark theme, light theme.
constexpr UINT kThemedBitmaps[CColorManager::kThemeKinds][2] = {
    {483, 423}, {380, 394}, {400, 403}, {406, 631}, {399, 631}};
// Kinds 5..12, then 14..22.
constexpr UINT kSingleBitmapIds[CColorManager::kSingleBitmaps] = {
    53002, 53001, 53000, 53003, 53006, 53005, 53004, 53007, 53104, 53102, 53103, 53105, 53106, 636, 581, 53108, 582};
// Kind 13 has no bitmap; it leaves a hole in the numbering that GetGdiObject has to step over.
constexpr unsigned int kNoBitmapKind = 13;
constexpr unsigned int kKindCount = 23;

// The rise/fall entries and their two colour pairs, per theme row: each colour reads at 4.5:1 or more on its
// theme's list rows (0x1A1A1A and 0x1E1E1E dark; white and 0xF1EFEB light). The reds and greens keep their hue,
// lighter on the dark rows, deeper on the light ones.
constexpr int kRiseEntries[2] = {162, 172};
// Rise entries hold the greens and fall entries the reds, whichever of them the user sees as
// rising; that choice is made in GetUpColor and GetDownColor.
constexpr int kFallEntries[2] = {163, 173};
// These equal entries 162 and 172 of the built-in lists, as kFallBright equals 163 and 173. Change
// both places together, or SetUpDownColors with a non-zero flag will no longer restore the
// built-in look.
constexpr COLORREF kRiseBright[2] = {0x31B443, 0x267A14};
constexpr COLORREF kFallBright[2] = {0x5A5AF5, 0x2828C4};
constexpr COLORREF kRiseDeep[2] = {0x24A03E, 0x1E781E};
constexpr COLORREF kFallDeep[2] = {0x5454F0, 0x1E1EB4};
constexpr int kGreenEntry = 172;
constexpr int kRedEntry = 173;

// Start value of the whole table, and the lasting value of rows 1 and 2.
constexpr COLORREF kFill = 0xFFFFFF;

CColorManager* g_pColorManager = nullptr; // interface thread only

} // namespace

CColorManager* CColorManager::GetInstance() {
    if (!g_pColorManager)
        g_pColorManager = new (std::nothrow) CColorManager();
    return g_pColorManager;
}

CColorManager::CColorManager() {
    // The array has no initial values of its own and LoadDefaultColors writes only two of the four
    // rows, so without this loop rows 1 and 2 would hold garbage.
    for (auto& row : m_crColor)
        for (COLORREF& c : row)
            c = kFill;
    LoadDefaultColors();
}

void CColorManager::LoadDefaultColors() {
    for (int n = 0; n < kColorCount; ++n) {
        m_crColor[0][n] = kDarkColors[n];
        m_crColor[kLightRow][n] = kLightColors[n];
    }
    // A bitmap that does not load stays empty; GetGdiObject still hands out the (empty) object.
    for (int k = 0; k < kThemeKinds; ++k) {
        // Rows 0 to 2 get the dark bitmap and row 3 the light one, the same row layout as in the
        // colour table.
        for (int e = 0; e < kLightRow; ++e)
            m_bmpThemed[k][e].LoadBitmap(kThemedBitmaps[k][0]);
        m_bmpThemed[k][kLightRow].LoadBitmap(kThemedBitmaps[k][1]);
    }
    for (int i = 0; i < kSingleBitmaps; ++i)
        m_bmpSingle[i].LoadBitmap(kSingleBitmapIds[i]);
}

CBitmap* CColorManager::GetGdiObject(unsigned int nKind) {
    // The argument is unsigned, so a negative number passed in becomes a huge one and ends at the
    // null return below.
    if (nKind < static_cast<unsigned int>(kThemeKinds))
        return &m_bmpThemed[nKind][m_nTheme == 1 ? kLightRow : 0];
    if (nKind == kNoBitmapKind || nKind >= kKindCount)
        return nullptr;
    // Closes the hole at 13: kinds 5 to 12 map to 0 to 7, and kinds 14 to 22 to 8 to 16. Kind 14,
    // for example, gives 14 - 5 - 1 = 8.
    const unsigned int index = nKind < kNoBitmapKind ? nKind - kThemeKinds : nKind - kThemeKinds - 1;
    return &m_bmpSingle[index];
}

void CColorManager::SetUpDownColors(int nFlag) {
    // Both themes are rewritten at once, so a later theme switch needs no second call. Windows
    // show the new colours only when they next paint.
    for (int row : {0, kLightRow}) {
        const int theme = row == kLightRow ? 1 : 0;
        for (int n : kRiseEntries)
            m_crColor[row][n] = nFlag ? kRiseBright[theme] : kRiseDeep[theme];
        for (int n : kFallEntries)
            m_crColor[row][n] = nFlag ? kFallBright[theme] : kFallDeep[theme];
    }
}

COLORREF CColorManager::GetUpColor(int nRedForRise) const {
    // In the dark theme with the bright pair, 0 gives entry 172 = 0x31B443, a green, and non-zero
    // gives entry 173 = 0x5A5AF5, a red. GetDownColor returns the other one of the two.
    return GetColor(nRedForRise ? kRedEntry : kGreenEntry);
}

COLORREF CColorManager::GetDownColor(int nRedForRise) const {
    return GetColor(nRedForRise ? kGreenEntry : kRedEntry);
}

namespace {

// Relative luminance of an sRGB colour.
double Luminance(COLORREF c) {
    // Undoes the sRGB curve: a straight line near black, a power curve above. Averaging the raw
    // byte values instead would misjudge the brightness of middle tones.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1; green counts most and blue
    // least.
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

} // namespace

double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Adding 0.05
    // avoids a division by zero for black: white on black is 1.05 / 0.05 = 21, and equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF LegibleOnFill(COLORREF ink, COLORREF fill) {
    constexpr double kFigureContrast = 4.5;
    // At a fill luminance of 0.18 white reaches 1.05 / 0.23 = 4.57 and black 0.23 / 0.05 = 4.6.
    // Whichever side of the limit the fill lies on, the target chosen here can pass 4.5; moving
    // the limit far would break that.
    const bool darkFill = Luminance(fill) < 0.18;
    const int target = darkFill ? 255 : 0;
    COLORREF c = ink & 0xFFFFFF;
    // The contrast is tested before each mix, so an ink that already reads is returned as it is,
    // apart from its cleared top byte. Step 16 lands exactly on white or black, so the loop ends
    // with a legible colour at the latest there.
    for (int step = 1; step <= 16 && ContrastRatio(c, fill) < kFigureContrast; ++step) {
        // Each step mixes from the original ink, not from the last result, so the sixteenths do
        // not compound. A channel of 90 going to 255 becomes 90 + 165 * 1 / 16 = 100 at step 1 and
        // 255 at step 16.
        auto toward = [&](int v) { return v + (target - v) * step / 16; };
        c = RGB(toward(GetRValue(ink)), toward(GetGValue(ink)), toward(GetBValue(ink)));
    }
    return c;
}
