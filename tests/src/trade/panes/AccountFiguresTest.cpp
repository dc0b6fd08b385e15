// The figures the account windows share: cent rounding, money texts, margin level and ratio, the masked account
// name, the refusal text of an untradable symbol and the one-shot margin warning.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/AppDir.h"
#include "core/UserUsageHabit.h"
#include "support/SoundCapture.h"
#include "trade/panes/AccountFigures.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"

namespace {

TEST(AccountFiguresTest, UpdateRoundingTruncatesAfterAddingHalfAThousandth) {
    const struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {12.3449, u"12.34"},   {12.344995, u"12.35"}, {-12.344995, u"-12.35"}, {0.0, u"0.00"},
        {-0.005, u"-0.01"},    {0.004, u"0.00"},      {1e300, u"---"},         {std::numeric_limits<double>::quiet_NaN(), u"---"},
        {std::numeric_limits<double>::infinity(), u"---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncCentsText(c.value), CString(c.text));
    }
}

// MoneyText and DashMoneyText differ where the amount would read 0.00: the first prints it, the
// second shows dashes. A small negative such as -0.004 loses its minus sign. The cent rule is not
// that of TruncCentsText: -12.345 gives -12.34 here, while TruncCentsText takes even -12.344995 to
// -12.35, so the two cannot replace each other.
TEST(AccountFiguresTest, MoneyAndDashTexts) {
    const struct {
        double value;
        const char16_t* money;
        const char16_t* dash;
    } cases[] = {
        {0.00005, u"0.00", u"---"}, {-0.004, u"0.00", u"---"},  {1234.5, u"1234.50", u"1234.50"},
        {-12.345, u"-12.34", u"-12.34"}, {0.0, u"0.00", u"---"}, {std::numeric_limits<double>::quiet_NaN(), u"---", u"---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MoneyText(c.value), CString(c.money));
        EXPECT_EQ(DashMoneyText(c.value), CString(c.dash));
    }
}

// The panel's level is equity / margin * 100, so 123.456 over 10 gives 1234.56%. A margin of
// 0.000001 counts as none and shows dashes, like a margin of 0. The last case would be 1e307
// percent, which is still finite but shows dashes too.
TEST(AccountFiguresTest, MarginLevelOfThePanelAndRatioOfTheStrip) {
    const struct {
        double equity, margin;
        const char16_t* text;
    } panel[] = {
        {1234.5, 100, u"1234.50%"}, {123.456, 10, u"1234.56%"}, {12.341, 100, u"12.34%"},
        {500, 0, u"---"},           {500, 0.000001, u"---"},     {1e300, 1e-5, u"---"},
    };
    for (const auto& c : panel) {
        SCOPED_TRACE(c.equity);
        EXPECT_EQ(PanelMarginLevelText(c.equity, c.margin), CString(c.text));
    }
    // The strip divides by the difference of its last two arguments: 1000 / (500 - 300) * 100 =
    // 500%. A difference of zero, or one as small as a millionth, shows dashes.
    EXPECT_EQ(StripMarginRatioText(1000, 500, 300), CString(u"500.00%"));
    EXPECT_EQ(StripMarginRatioText(1000, 0, 0), CString(u"---"));
    EXPECT_EQ(StripMarginRatioText(1000, 0, 0.000001), CString(u"---"));
}

// The visible parts are taken at fixed positions from the front, three characters from index 2 and
// the rest from index 9; they are not counted from the end. That is why the ten characters of
// "0001234567" leave just "7" after the asterisks. Short names must not be read past their end.
TEST(AccountFiguresTest, MaskedAccountNameTakesWhatThereIs) {
    const struct {
        const char16_t* login;
        const char16_t* text;
    } cases[] = {
        {u"8613812345678", u"138****5678(abc)"}, // "86" and 11 digits: three after the country code, the last four
        {u"ab123", u"123****(abc)"},              // 5 characters: nothing from index 9
        {u"a", u"****(abc)"},
        {u"", u"****(abc)"},
    };
    for (const auto& c : cases) {
        // The four logins have the lengths 13, 5, 1 and 0, so the length is enough to tell which
        // case failed.
        SCOPED_TRACE(testing::Message() << CString(c.login).GetLength());
        EXPECT_EQ(MaskAccountName(c.login, u"abc"), CString(c.text));
    }
    // A user record without a bracket text (the demo platform's accounts): no empty brackets.
    EXPECT_EQ(MaskAccountName(u"0001234567", u""), CString(u"012****7"));
}

// The first number decides before the second. With enable 1 the state selects the text, and states
// 1 and 7 fall back to 10027; with enable 3 the state makes no difference. 46150 needs both
// numbers to be -1, since -1 with state 0 gives 10027. State 3 has its own text under enable 1 but
// not under enable 2.
TEST(AccountFiguresTest, TradeStatusTextTable) {
    const struct {
        int enable, state;
        UINT text;
    } cases[] = {
        {1, 0, 33300}, {1, 2, 33300}, {1, 3, 30921}, {1, 1, 10027}, {1, 7, 10027},
        {3, 0, 30918}, {3, 9, 30918}, {-1, -1, 46150}, {-1, 0, 10027}, {0, 1, 10027}, {2, 3, 10027},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << "/" << c.state);
        EXPECT_EQ(TradeStatusText(c.enable, c.state), c.text);
    }
}

TEST(AccountFiguresTest, MarginWarningSoundsOncePerCrossing) {
    TradeModule* module = TradeModule::GetInstance();
    // The module is a shared singleton, so the switch is remembered here and put back after the
    // steps.
    const int savedSwitch = module->m_nSoundSwitch;
    bool latch = false;
    struct Step {
        const char* name;
        double warn, equity;
        int soundSwitch;
        bool warned, latchAfter;
    };
    // The steps run in order on one latch, so each starts from the latchAfter of the step before
    // it; moving or removing one changes what the next must expect. Equity equal to the line
    // counts as reached, and equity above it clears the latch. With a line of 0 and equity at or
    // below it, nothing is warned and the latch keeps its value, whether set or clear.
    const Step steps[] = {
        {"equity falls to the line", 50.0, 50.0, 1, true, true},
        {"stays at the line", 50.0, 50.0, 1, false, true},
        {"falls further", 50.0, 10.0, 1, false, true},
        {"rises above", 50.0, 50.01, 1, false, false},
        {"crosses again", 50.0, 50.0, 1, true, true},
        {"rises again", 50.0, 60.0, 1, false, false},
        {"crosses with sounds off: latched all the same", 50.0, 49.0, 0, true, true},
        {"sounds on again: nothing pending", 50.0, 49.0, 1, false, true},
        {"logged out, empty store 0/0", 0.0, 0.0, 1, false, true},
        {"no warning amount, negative equity", 0.0, -5.0, 1, false, true},
        {"line below equity clears", 0.0, 5.0, 1, false, false},
        {"0/0 from a clear latch never warns", 0.0, 0.0, 1, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        module->m_nSoundSwitch = s.soundSwitch;
        // Reset before the call, so that a 4 found afterwards comes from this step and not from an
        // earlier warning.
        module->m_nLastSound = -1;
        const SoundCapture sounds;
        EXPECT_EQ(CheckMarginWarning(s.warn, s.equity, latch), s.warned);
        EXPECT_EQ(latch, s.latchAfter);
        // The sound number is recorded even when the switch is off; the switch only decides
        // whether a file is played, which the check on the captured names covers.
        EXPECT_EQ(module->m_nLastSound, s.warned ? 4 : -1);
        // The sound of the program folder, only while the switch is on.
        const std::vector<CString> played = sounds.Names();
        ASSERT_EQ(played.size(), s.warned && s.soundSwitch ? 1u : 0u);
        if (!played.empty()) {
            EXPECT_EQ(played[0], GetAppDir() + u"sound/margin_warn.wav");
        }
    }
    module->m_nSoundSwitch = savedSwitch;
}

TEST(AccountFiguresTest, TheMarginWarningSoundIsShippedAsAWave) {
    std::ifstream file(std::string(TESSERA_APP_DIR) + "/sound/margin_warn.wav", std::ios::binary);
    ASSERT_TRUE(file) << "sound/margin_warn.wav is missing from the program folder";
    char header[44] = {};
    ASSERT_TRUE(file.read(header, sizeof header));
    EXPECT_EQ(std::string(header, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF size, which varies with the file, so the comparison skips them.
    // The trailing space belongs to the four-character chunk name "fmt ".
    EXPECT_EQ(std::string(header + 8, 8), "WAVEfmt ");
    file.seekg(0, std::ios::end);
    // The limit is the 44 header bytes plus 11025 bytes of sound, so the file must be longer than
    // 11069 bytes.
    EXPECT_GT(static_cast<long>(file.tellg()), 44 + 22050 / 2) << "at least half a second of sound";
}

TEST(AccountFiguresTest, UpDownColourInSinglePrecisionByTheColourMode) {
    CColorManager* colours = CColorManager::GetInstance();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const int savedMode = habit->m_nUpDownColorMode;
    const int savedTheme = colours->m_nTheme;
    struct Case {
        double value;
        int entryMode0; // the theme entry with up/down mode 0; mode 1 swaps 172 and 173
    };
    // The limit of 0.001 is strict on both sides: -0.001 is still flat and -0.0011 is not. The
    // last value fails if the comparison is done in double precision.
    const Case cases[] = {
        {250.0, 172},        {-250.004, 173}, {0.0011, 172}, {-0.0011, 173},
        {0.0004, 174},       {0.0, 174},      {-0.001, 174},
        {0.0010000001, 174}, // above 0.001 in double precision, equal to it in single
    };
    // Theme 1 has to come last, because the fixed colour checked after the loops is read with the
    // theme they leave set.
    for (int theme : {0, 1}) {
        colours->m_nTheme = theme;
        for (int mode : {0, 1}) {
            habit->m_nUpDownColorMode = mode;
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "theme " << theme << " mode " << mode << " value " << c.value);
                int entry = c.entryMode0;
                // Swapping the modes exchanges the up and down entries only; the flat entry 174 is
                // the same in both.
                if (mode && entry != 174)
                    entry = entry == 172 ? 173 : 172;
                EXPECT_EQ(GetUpDownColor(c.value), colours->GetColor(entry));
            }
        }
    }
    EXPECT_EQ(colours->GetColor(174), RGB(51, 51, 51)); // the light theme's flat colour (theme 1 last)
    habit->m_nUpDownColorMode = savedMode;
    colours->m_nTheme = savedTheme;
}

} // namespace
