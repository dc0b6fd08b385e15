/*
 * Checks the conversion between epoch seconds and calendar fields, and a day-picking dialog that
 * uses it. The dialog test fixes the language and market clock before creating the window, reads
 * the texts and the day shown, then selects another day and reads it back as seconds. Language,
 * text directory and clock are shared settings, so the test resets them at its end.
 */
#include "ui/skin/SelectDayDlg.h"

#include <gtest/gtest.h>

#include "SkinWndSupport.h"
#include "core/LangPublic.h"
#include "marketdata/MarketTime.h"
#include "platform/SystemTime.h"
#include "textres/TextRes.h"

TEST(SelectDayDlgTest, SecondsAndCalendarFields) {
    const SYSTEMTIME st = SecondsToSystemTime(1700000000); // 2023-11-14 22:13:20 UTC, a Tuesday
    EXPECT_EQ(st.wYear, 2023);
    EXPECT_EQ(st.wMonth, 11);
    EXPECT_EQ(st.wDay, 14);
    EXPECT_EQ(st.wDayOfWeek, 2);
    EXPECT_EQ(st.wHour, 22);
    EXPECT_EQ(st.wMinute, 13);
    EXPECT_EQ(st.wSecond, 20);
    EXPECT_EQ(SystemTimeToSeconds(st), 1700000000);
    EXPECT_EQ(SecondsToSystemTime(0).wYear, 1970);
}

TEST(SelectDayDlgTest, OpensOnTheServerDayInTheLanguageTextsAndReturnsTheChosenDay) {
    CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    // Pairs the fixed time with the current tick count, so the dialog opens on 14 November 2023
    // whatever the real date.
    SetMarketClock(1700000000, GetTickCount());

    ParentWnd owner;
    ASSERT_TRUE(owner.CreatePopup(CRect(0, 0, 40, 40)));
    CSelectDayDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CSelectDayDlg::IDD, &owner));
    dlg.ShowWindow(SW_SHOW);
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, u"日期选择");
    CString ok;
    dlg.GetDlgItem(IDOK)->GetWindowText(ok);
    EXPECT_EQ(ok, u"确定");
    SYSTEMTIME shown{};
    ASSERT_TRUE(dlg.m_ctrlCalendar.GetCurSel(&shown));
    EXPECT_EQ(shown.wYear, 2023);
    EXPECT_EQ(shown.wMonth, 11);
    EXPECT_EQ(shown.wDay, 14);
    EXPECT_FALSE(SaveWindow(dlg, "select_day_dialog").empty());

    SYSTEMTIME chosen{};
    // 29 February exists only in leap years.
    chosen.wYear = 2024;
    chosen.wMonth = 2;
    chosen.wDay = 29;
    ASSERT_TRUE(dlg.m_ctrlCalendar.SetCurSel(&chosen));
    // TRUE copies from the controls into the members; m_tmSelectDay is read only after this.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(SecondsToSystemTime(dlg.m_tmSelectDay).wDay, 29);
    EXPECT_EQ(SecondsToSystemTime(dlg.m_tmSelectDay).wMonth, 2);
    dlg.DestroyWindow();
    owner.DestroyWindow();
    CLangPublic::GetInstance()->Clear();
    CTextRes::SetLangDir(CString());
    SetMarketClock(0, 0);
}
