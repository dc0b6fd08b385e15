/*
 * Checks how a price is coloured against a reference price. The expected rise, fall and flat
 * colours are read from the colour manager, so the table does not depend on the palette's actual
 * values. In these rows the two colour functions differ only for an unchanged price, where one
 * gives 0 and the other the flat colour.
 */
#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "core/ColorManager.h"

TEST(ConfigColorsTest, PriceChangeColorsFollowTheTolerance) {
    CColorManager* colors = CColorManager::GetInstance();
    const COLORREF rise = colors->GetColor(172);
    const COLORREF fall = colors->GetColor(173);
    const COLORREF flat = colors->GetColor(174);
    constexpr COLORREF kGrey = 0x7F7F7F;
    struct Case {
        int mode; // the rise/fall colour convention
        int digits;
        float value;
        float reference;
        COLORREF plain;
        COLORREF orGrey;
    } cases[] = {
        {0, 2, 1.5005f, 1.5f, 0, flat}, // within 0.001: unchanged
        {0, 2, 1.502f, 1.5f, rise, rise},   {0, 2, 1.498f, 1.5f, fall, fall},
        {1, 2, 1.502f, 1.5f, fall, fall}, // the other convention swaps the colours
        {1, 2, 1.498f, 1.5f, rise, rise},   {0, 2, 1.502f, 0.0001f, kGrey, kGrey}, // no usable reference
        {0, 4, 1.00002f, 1.0f, rise, rise},                                        // 4 digits: tolerance 0.00001
        {0, 0, 10.05f, 10.0f, 0, flat},                                            // 0 digits: tolerance 0.1
    };
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // The mode lives in a singleton that outlasts this test. EXPECT_EQ does not leave the function
    // on a mismatch, so the restore below runs even after a failed row.
    const int saved = habit->m_nUpDownColorMode;
    for (const Case& k : cases) {
        habit->m_nUpDownColorMode = k.mode;
        EXPECT_EQ(GetPriceChangeColor(k.digits, k.value, k.reference), k.plain) << k.value << " " << k.reference;
        EXPECT_EQ(GetPriceChangeColorOrGrey(k.digits, k.value, k.reference), k.orGrey) << k.value;
    }
    habit->m_nUpDownColorMode = saved;
}
