// The configuration's colours that come from the current colour theme: the default colour schemes and the
// rise/fall colours of prices.

#include <cmath>
#include <cstring>

#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "localdb/RudevaVidov.h"
#include "core/ColorManager.h"

namespace {

constexpr int kBlobColorScheme = 2;
constexpr COLORREF kGrey = 0x7F7F7F;
constexpr int kThemeRiseColor = 172;
constexpr int kThemeFallColor = 173;
constexpr int kThemeFlatColor = 174;

} // namespace

// Rebuilds the default scheme list from the stored colour blobs. A scheme with an empty blob ends
// the load with 0: the schemes before it stay in the list and m_clrScheme is not touched. With no
// layouts at all the result is still 1, and m_clrScheme keeps its colours.
int CConfig::LoadDefaultLayouts() {
    m_lstDefaultSchemes.clear();
    CLayoutInfoList layouts;
    CRudevaVidov::GetInstance()->LoadDefaultAllLayoutBlobInfo(kBlobColorScheme, layouts);
    CColorManager* colors = CColorManager::GetInstance();
    for (const _LayoutInfo& info : layouts) {
        const std::vector<unsigned char> blob = ReadLayoutBlob(false, kBlobColorScheme, info.strName);
        if (blob.empty())
            return 0;
        DefaultColorScheme rec;
        rec.strName = info.strName;
        rec.nId = info.nId;
        ColorsFromBlob(blob, rec.clr);
        // The overrides must follow ColorsFromBlob, or the blob's own values would replace them.
        rec.clr[0] = colors->GetColor(48);
        rec.clr[24] = rec.clr[28] = colors->GetColor(21);
        rec.clr[30] = colors->GetColor(29);
        // COLORREF holds blue, green, red from the high byte down, so 0x38BC6C is a green (red 6C,
        // green BC, blue 38) and 0x5543FF a red.
        rec.clr[8] = rec.clr[35] = 0x38BC6C;
        rec.clr[9] = rec.clr[37] = 0x5543FF;
        rec.clr[5] = 0xD6D6D6;
        m_lstDefaultSchemes.push_back(rec);
    }
    if (!m_lstDefaultSchemes.empty())
        std::memcpy(m_clrScheme, m_lstDefaultSchemes.front().clr, sizeof(m_clrScheme));
    return 1;
}

// ---- price colours -------------------------------------------------------------------------------------------

namespace {

// 0 flat, 1 rise, -1 fall, 2 no usable reference.
int PriceDirection(int digits, float value, float reference) {
    // A tenth of the last shown digit, which absorbs float rounding: with digits 2 it is 0.001, so
    // 10.01 against 10.00 is a rise.
    const float t = static_cast<float>(std::pow(10.0, -(digits + 1)));
    // A zero, negative or tiny reference counts as no price to compare with.
    if (t > reference)
        return 2;
    const float d = value - reference;
    if (d > t)
        return 1;
    if (d < -t)
        return -1;
    return 0;
}

COLORREF ThemeColor(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

// Expects 1 or -1; callers handle 0 and 2 first, since 0 would get the fall colour here.
COLORREF DirectionColor(int direction) {
    const bool swapped = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
    if (direction > 0)
        return ThemeColor(swapped ? kThemeFallColor : kThemeRiseColor);
    return ThemeColor(swapped ? kThemeRiseColor : kThemeFallColor);
}

} // namespace

COLORREF GetPriceChangeColor(int digits, float value, float reference) {
    const int dir = PriceDirection(digits, value, reference);
    if (dir == 2)
        return kGrey;
    // Flat is plain 0 (black) here, while GetPriceChangeColorOrGrey takes it from the theme.
    return dir == 0 ? 0 : DirectionColor(dir);
}

COLORREF GetPriceChangeColorOrGrey(int digits, float value, float reference) {
    const int dir = PriceDirection(digits, value, reference);
    if (dir == 2)
        return kGrey;
    return dir == 0 ? ThemeColor(kThemeFlatColor) : DirectionColor(dir);
}
