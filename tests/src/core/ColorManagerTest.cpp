#include <gtest/gtest.h>

#include <string>

#include "src/ui/skin/SkinTestSupport.h"
#include "support/Contrast.h"
#include "platform/Resources.h"
#include "core/ColorManager.h"

namespace {

// Every test leaves the shared instance as the program starts it: theme 0, built-in rise/fall colours.
class ColorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages(); // the program does this at start-up, before the manager loads its bitmaps
        m = CColorManager::GetInstance();
        ASSERT_NE(m, nullptr);
        m->m_nTheme = 0;
    }
    void TearDown() override {
        m->m_nTheme = 0;
        m->SetUpDownColors(1);
    }
    CColorManager* m = nullptr;
};

TEST_F(ColorManagerTest, OneInstance) {
    EXPECT_EQ(CColorManager::GetInstance(), m);
}

TEST_F(ColorManagerTest, EntriesOfBothThemes) {
    struct Case {
        int n;
        COLORREF dark;
        COLORREF light;
    };
    const Case cases[] = {
        {0, 0x000000, 0xFFFFFF},   {3, 0x684635, 0xFDC4B9},   {4, 0xFFFFFF, 0xFFFFFF},   {8, 0xFFFFFF, 0xC80000},
        {29, 0xFFFFFF, 0xFFFFFF},  {47, 0x5050FF, 0x333333},  {48, 0x1A1A1A, 0xFBFBFB},  {59, 0x40372F, 0xEFE7DA},
        {89, 0xDDDDDD, 0x333333},  {100, 0x424242, 0xEDDCB9}, {118, 0xFFFF00, 0x646464}, {119, 0x000000, 0xFFFFFF},
        {145, 0x0001FE, 0x38BC6A}, {166, 0x505050, 0xCBC4B9}, {171, 0xD7D1C7, 0x333333}, {174, 0xD7D1C7, 0x333333},
        {176, 0x1A1A1A, 0xF4F4F4}, {177, 0x4E4D4F, 0xE2E2E2},
    };
    for (const Case& c : cases) {
        m->m_nTheme = 0;
        EXPECT_EQ(m->GetColor(c.n), c.dark) << "entry " << c.n;
        EXPECT_EQ(m->m_crColor[0][c.n], c.dark) << "entry " << c.n;
        m->m_nTheme = 1;
        EXPECT_EQ(m->GetColor(c.n), c.light) << "entry " << c.n;
        EXPECT_EQ(m->m_crColor[CColorManager::kLightRow][c.n], c.light) << "entry " << c.n;
    }
}

TEST_F(ColorManagerTest, UnusedRowsStayWhiteAndOtherThemesReadDark) {
    for (int n = 0; n < CColorManager::kColorCount; ++n) {
        EXPECT_EQ(m->m_crColor[1][n], 0xFFFFFFu);
        EXPECT_EQ(m->m_crColor[2][n], 0xFFFFFFu);
    }
    for (int theme : {2, 3, -1, 100}) {
        m->m_nTheme = theme;
        EXPECT_EQ(m->GetColor(48), 0x1A1A1Au) << "theme " << theme;
        EXPECT_EQ(m->GetColor(8), 0xFFFFFFu) << "theme " << theme;
    }
}

TEST_F(ColorManagerTest, RiseAndFallFollowThePreferenceAndTheFlag) {
    // Built-in, then either pair of the flag: rise and fall swap with the red-for-rise preference, and each reads
    // as a figure on its theme's list rows (list background 94, alternate row 97).
    const auto legible = [this](const char* pair) {
        for (int theme : {0, 1}) {
            m->m_nTheme = theme;
            SCOPED_TRACE(std::string(pair) + " theme " + std::to_string(theme));
            const COLORREF green = m->GetUpColor(0), red = m->GetDownColor(0);
            EXPECT_NE(green, red);
            EXPECT_EQ(m->GetUpColor(1), red);
            EXPECT_EQ(m->GetDownColor(1), green);
            EXPECT_GT(GetGValue(green), GetRValue(green));
            EXPECT_GT(GetRValue(red), GetGValue(red));
            EXPECT_EQ(m->GetColor(162), green);
            EXPECT_EQ(m->GetColor(163), red);
            for (int back : {94, 97}) {
                EXPECT_GE(Contrast::Ratio(green, m->GetColor(back)), Contrast::kFigure) << back;
                EXPECT_GE(Contrast::Ratio(red, m->GetColor(back)), Contrast::kFigure) << back;
            }
            EXPECT_EQ(m->GetColor(174), theme == 1 ? 0x333333u : 0xD7D1C7u); // unchanged value untouched
        }
    };
    legible("built-in");
    const COLORREF builtIn[2] = {m->m_crColor[0][173], m->m_crColor[CColorManager::kLightRow][173]};
    m->SetUpDownColors(0);
    legible("deep");
    EXPECT_NE(m->m_crColor[0][173], builtIn[0]);
    m->SetUpDownColors(7);
    legible("bright");
    EXPECT_EQ(m->m_crColor[0][173], builtIn[0]);
    EXPECT_EQ(m->m_crColor[CColorManager::kLightRow][173], builtIn[1]);
}

TEST_F(ColorManagerTest, BitmapKinds) {
    // The light theme's check-box marks (kind 19) are among the program's images.
    CBitmap* marks = m->GetGdiObject(19);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->GetWidth(), 28);
    EXPECT_EQ(marks->GetHeight(), 14);
    EXPECT_EQ(m->GetGdiObject(13), nullptr);
    EXPECT_EQ(m->GetGdiObject(23), nullptr);
    EXPECT_EQ(m->GetGdiObject(1000), nullptr);
    // Theme-independent kinds are distinct objects that do not change with the theme.
    for (unsigned kind = 5; kind < 23; ++kind) {
        if (kind == 13)
            continue;
        CBitmap* dark = m->GetGdiObject(kind);
        ASSERT_NE(dark, nullptr) << kind;
        m->m_nTheme = 1;
        EXPECT_EQ(m->GetGdiObject(kind), dark) << kind;
        m->m_nTheme = 0;
        for (unsigned other = 5; other < kind; ++other) {
            if (other != 13) {
                EXPECT_NE(m->GetGdiObject(other), dark) << kind << " " << other;
            }
        }
    }
    // Theme kinds: the light element differs from the dark one; any other theme value reads the dark one.
    for (unsigned kind = 0; kind < 5; ++kind) {
        CBitmap* dark = m->GetGdiObject(kind);
        m->m_nTheme = 1;
        CBitmap* light = m->GetGdiObject(kind);
        m->m_nTheme = 5;
        EXPECT_EQ(m->GetGdiObject(kind), dark);
        EXPECT_NE(light, dark);
        m->m_nTheme = 0;
    }
}

// Both tables as swatches, entry N at column N % 20 and row N / 20; dark theme on the left, light on the right.
TEST_F(ColorManagerTest, Snapshot) {
    constexpr int kCell = 14;
    constexpr int kCols = 20;
    constexpr int kRows = (CColorManager::kColorCount + kCols - 1) / kCols;
    const int themeWidth = kCols * kCell + 10;
    Canvas canvas(2 * themeWidth + 10, kRows * kCell + 20, RGB(128, 128, 128));
    int differing = 0;
    for (int theme = 0; theme < 2; ++theme) {
        m->m_nTheme = theme;
        for (int n = 0; n < CColorManager::kColorCount; ++n) {
            const int x = 10 + theme * themeWidth + (n % kCols) * kCell;
            const int y = 10 + (n / kCols) * kCell;
            canvas.dc()->FillSolidRect(x, y, kCell - 1, kCell - 1, m->GetColor(n));
            // What the two halves show: each theme reads its own row of the table.
            EXPECT_EQ(m->GetColor(n), m->m_crColor[theme == 1 ? CColorManager::kLightRow : 0][n]) << n;
            if (theme == 1)
                differing += m->m_crColor[0][n] != m->m_crColor[CColorManager::kLightRow][n];
        }
    }
    m->m_nTheme = 0;
    EXPECT_GT(differing, CColorManager::kColorCount / 2); // the themes differ in most entries
    EXPECT_FALSE(canvas.save("skin_colour_themes").empty());
}

} // namespace
