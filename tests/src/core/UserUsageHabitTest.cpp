/*
 * Checks that a user's display preferences are kept in the setting.ini of the account's own folder
 * and that values out of range are refused, clamped or replaced by defaults. CUserUsageHabit is a
 * singleton that lives as long as the process, while the account comes from CConfig, so the
 * fixture logs in an account and resets the object before each test. The tests then go both ways:
 * they call a setter and read the file directly, or write the file and ask the object.
 */
#include <gtest/gtest.h>

#include "ProgramFolderFixture.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "platform/Profile.h"

namespace {

class UserUsageHabitTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        // Drops any configuration left by an earlier test, so that the login below starts from a
        // new instance. The account has to be set before any preference is used, as its number
        // names the folder below UserData.
        CConfig::DeleteInstance();
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"5001", u"", 0), LOGIN_ACCOUNT_SET);
        // The object lives to process exit: put its members back to their values at creation.
        CUserUsageHabit* u = habit();
        u->m_nTheme = u->m_nChartMode = u->m_nUpDownColorMode = 0;
        u->m_bFirstDisclaimer = 1;
        u->m_nFloatWidth = 1130;
        u->m_nFloatHeight = 320;
        // The four slots belong to views 1 to 4, so view n is kept at index n - 1.
        for (int i = 0; i < 4; ++i) {
            u->m_nKLineViewCount[i] = 2;
            u->m_nFenshiViewCount[i] = 1;
            u->m_nTickViewCount[i] = 2;
        }
    }
    void TearDown() override {
        CConfig::DeleteInstance();
        ProgramFolderFixture::TearDown();
    }
    CUserUsageHabit* habit() { return CUserUsageHabit::GetInstance(); }
    // Reads the file without going through the object under test. The fallback text tells a key
    // that is missing from one that is there but empty.
    CString Setting(const char16_t* section, const char16_t* key) {
        return GetPrivateProfileString(section, key, u"<none>", GetAppDir() + u"UserData/5001/setting.ini");
    }
};

} // namespace

TEST_F(UserUsageHabitTest, ChartModesRoundTripAndAFourChartUserKeepsTheDefaultMode) {
    struct Case {
        int mode;
        const char16_t* stored;
    } cases[] = {{0, u"1"}, {1, u"2"}, {2, u"4"}, {7, u"1"}};
    // Modes 0, 1 and 2 are stored as 1, 2 and 4. The unknown mode 7 is stored like mode 0, so it
    // reads back as 0.
    for (const Case& k : cases) {
        habit()->SetChartMode(k.mode);
        EXPECT_EQ(Setting(u"DefaultMode", u"ChartMode"), CString(k.stored));
        EXPECT_TRUE(habit()->HasChartMode()) << k.mode;
        int theme = -1, chart = -1, colors = -1;
        habit()->GetDefaultModes(theme, chart, colors);
        EXPECT_EQ(chart, k.mode == 7 ? 0 : k.mode);
    }
    // 3 is none of the stored values, so the key counts as not set although it is there.
    WriteFile("UserData/5001/setting.ini", "[DefaultMode]\nChartMode=3\n");
    EXPECT_FALSE(habit()->HasChartMode());
    std::filesystem::remove_all(Path("UserData/5001"));
    EXPECT_FALSE(habit()->HasChartMode());
}

TEST_F(UserUsageHabitTest, DefaultModeSettersStampTheTime) {
    EXPECT_TRUE(habit()->GetDisclaimerState()); // fresh account
    // Ticking "not again" does not settle the disclaimer by itself: the state stays true until
    // SetTheme below writes LastTime.
    habit()->SetDisclaimerNotShowAgain(1);
    EXPECT_TRUE(habit()->GetDisclaimerState());
    EXPECT_TRUE(habit()->GetDisclaimerNotShowAgain());
    habit()->SetTheme(1);
    EXPECT_FALSE(habit()->GetDisclaimerState());
    EXPECT_NE(Setting(u"DefaultMode", u"LastTime"), CString(u"<none>"));
    // 5 is no valid colour mode and is stored as 1.
    habit()->SetUpDownColorMode(5);
    EXPECT_EQ(Setting(u"DefaultMode", u"UpDownColorMode"), CString(u"1"));
    int theme = -1, chart = -1, colors = -1;
    habit()->GetDefaultModes(theme, chart, colors);
    EXPECT_EQ(theme, 1);
    EXPECT_EQ(colors, 1);
}

TEST_F(UserUsageHabitTest, DisclaimerTimeMarksTheFirstCall) {
    // The flag starts at 1 and survives the first call; only the second call clears it.
    habit()->UpdateDisclaimerTime();
    EXPECT_EQ(habit()->m_bFirstDisclaimer, 1);
    habit()->UpdateDisclaimerTime();
    EXPECT_EQ(habit()->m_bFirstDisclaimer, 0);
}

TEST_F(UserUsageHabitTest, FloatSizeIsClampedAndWrittenOnlyWhenItChanges) {
    // The held size must differ from the clamped one. With the initial 1130 by 320 the call below
    // would change nothing, and nothing would be written.
    habit()->m_nFloatWidth = 0;
    habit()->m_nFloatHeight = 0;
    habit()->SetFloatSize(800, 200);
    EXPECT_EQ(habit()->m_nFloatWidth, 1130);
    EXPECT_EQ(habit()->m_nFloatHeight, 320);
    EXPECT_EQ(Setting(u"IndentInfo", u"FloatWidth"), CString(u"1130"));
    // With the file gone, any write would create it again. Its absence after the same call shows
    // that an unchanged size is not written.
    std::filesystem::remove(Path("UserData/5001/setting.ini"));
    habit()->SetFloatSize(800, 200);
    EXPECT_FALSE(Exists("UserData/5001/setting.ini"));
    // Only the width changes: 200 is raised to 320, which is already held, so FloatHeight is not
    // written.
    habit()->SetFloatSize(1500, 200);
    EXPECT_EQ(Setting(u"IndentInfo", u"FloatWidth"), CString(u"1500"));
    EXPECT_EQ(Setting(u"IndentInfo", u"FloatHeight"), CString(u"<none>"));
}

TEST_F(UserUsageHabitTest, ViewCountsOutsideTheRangeGiveTheKindsDefault) {
    // 0, 6 and 9 lie outside the allowed range, 4 lies inside. An outside value gives 2 for the
    // klineChart section and 1 for fenshiChart.
    WriteFile("UserData/5001/setting.ini", "[klineChart]\nViewCount1=0\nViewCount2=6\nViewCount3=4\n"
                                           "[fenshiChart]\nViewCount1=9\n");
    EXPECT_EQ(habit()->LoadKLineViewCount(1), 2);
    EXPECT_EQ(habit()->LoadKLineViewCount(2), 2);
    EXPECT_EQ(habit()->LoadKLineViewCount(3), 4);
    EXPECT_EQ(habit()->m_nKLineViewCount[2], 4);
    EXPECT_EQ(habit()->LoadFenshiViewCount(1), 1);
    // There is no view 5, so the default comes back without any slot being used.
    EXPECT_EQ(habit()->LoadTickViewCount(5), 2);
    EXPECT_FALSE(habit()->HasViewCount(0, 1));
    EXPECT_TRUE(habit()->HasViewCount(0, 3));
    EXPECT_FALSE(habit()->HasViewCount(3, 3));
    // 6 is refused and the 0 in the file stays; 5 below is the largest count these cases accept.
    habit()->SetKLineViewCount(1, 6);
    EXPECT_EQ(Setting(u"klineChart", u"ViewCount1"), CString(u"0"));
    habit()->SetKLineViewCount(1, 5);
    EXPECT_EQ(Setting(u"klineChart", u"ViewCount1"), CString(u"5"));
}

TEST_F(UserUsageHabitTest, IndicatorSentinelIsExact) {
    // The two main chart values differ only in the case of the first letter. The capitalised one
    // means "no indicator", the other passes as an ordinary name.
    WriteFile("UserData/5001/setting.ini", "[klineChart]\nZhuTuZhiBiao1=Vosmar\nZhuTuZhiBiao2=vosmar\n"
                                           "FuTuZhiBiao1_2=MACD\n");
    EXPECT_FALSE(habit()->HasMainChartIndicator(1));
    EXPECT_TRUE(habit()->HasMainChartIndicator(2));
    EXPECT_FALSE(habit()->HasMainChartIndicator(3));
    EXPECT_FALSE(habit()->HasMainChartIndicator(5));
    // The arguments are kind, view and position: kind 0 reads the klineChart section, and view 1
    // with position 2 gives the key FuTuZhiBiao1_2.
    EXPECT_TRUE(habit()->HasSubChartIndicator(0, 1, 2));
    EXPECT_EQ(habit()->GetSubChartIndicator(0, 1, 2), CString(u"MACD"));
    habit()->SetSubChartIndicator(2, 4, 4, u"KDJ");
    EXPECT_EQ(habit()->GetSubChartIndicator(2, 4, 4), CString(u"KDJ"));
    // View 5 is out of range, so the call must write nothing.
    habit()->SetSubChartIndicator(2, 5, 1, u"RSI");
    EXPECT_EQ(Setting(u"tickChart", u"FuTuZhiBiao5_1"), CString(u"<none>"));
}

TEST_F(UserUsageHabitTest, MiniColumnsNeedTheUserFolder) {
    // The 9s show which outputs a call touches: all six become 0 when the folder exists without a
    // file, and f[0] keeps its 9 when the folder is missing.
    int f[6] = {9, 9, 9, 9, 9, 9};
    std::filesystem::create_directories(Path("UserData/5001"));
    EXPECT_TRUE(habit()->GetMiniGridColumns(f[0], f[1], f[2], f[3], f[4], f[5]));
    for (int v : f)
        EXPECT_EQ(v, 0);
    std::filesystem::remove_all(Path("UserData/5001"));
    f[0] = 9;
    EXPECT_FALSE(habit()->GetMiniGridColumns(f[0], f[1], f[2], f[3], f[4], f[5]));
    EXPECT_EQ(f[0], 9);
    // Saving must not bring back a user folder that has been removed.
    habit()->SetMiniGridColumns(1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(Exists("UserData/5001"));
}
