// The period box's minute periods read as the tool bar's period buttons do, in every language ("1 Min" beside
// "1 Min", "60分钟" beside "60分钟").

#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "src/frame/FrameTestSupport.h"
#include "charts/host/TitleWnd.h"
#include "core/LangPublic.h"

TEST(PeriodWords, TheMinutePeriodsReadAsTheToolBarsButtons) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    // The period box's command, and the tool bar's text of that period (2021 "1 Min", 2022 "5 Min", ...).
    const struct {
        int command;
        UINT toolBarText;
    } periods[] = {{1, 2021}, {3, 2022}, {4, 2023}, {5, 2024}};
    for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(lang->SetLanguage(language));
        for (const auto& p : periods)
            EXPECT_EQ(CTitleWnd::PeriodCaption(p.command), LoadResText(p.toolBarText)) << p.command;
    }
    lang->SetLanguage(savedLanguage);
}
