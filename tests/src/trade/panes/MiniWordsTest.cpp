// The mini window's account figures as a trader reads them: each painted label names the figure beside it, in the
// three interface languages, legibly in both themes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../../support/Contrast.h"
#include "../../../support/DrawnWord.h"
#include "../../../support/Picture.h"
#include "../../../support/ProgramFiles.h"
#include "../../../support/Pump.h"
#include "../../../support/TraderWords.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "session/ItemRecords.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgMiniMode.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"

namespace {

// Creates the mini window in a prepared program folder, gives the trade store known account
// figures and checks what the window paints. SetUp puts the shared singletons into a logged-in,
// connected state before the window is created, because they outlive each test; TearDown destroys
// the window first and then puts login, market state, theme, style and language back. The test
// walks two themes by three languages, repaints, takes a picture and compares it with the expected
// words, colours and contrast.
class MiniWordsTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        RegisterResourceImages();
        ShareProgramFolder("lang");
        ShareProgramFolder("img");
        CLangPublic* lang = CLangPublic::GetInstance();
        // The language object is shared by the whole process, so it is initialised only while it
        // still has no language type.
        if (lang->m_nLangType == LANG_NONE)
            lang->Init();
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"80007", u"", 0), LOGIN_ACCOUNT_SET);
        std::filesystem::create_directories(Path("UserData/80007"));
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        ASSERT_TRUE(mini.Create(CDlgMiniMode::IDD, nullptr));
    }
    void TearDown() override {
        mini.DestroyWindow();
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        CColorManager::GetInstance()->m_nTheme = 0;
        CConfig::GetInstance()->m_nStyle = 0;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    CDlgMiniMode mini;
};

// The eight rows stand in the window's own order: index k picks the word, the label box, the value
// text and the value box alike. A row moved in the table without the window's arrays would be
// compared with another figure.
TEST_F(MiniWordsTest, FigureLabelsNameTheFiguresBesideThem) {
    CItemUser user;
    user.m_szLoginName = "zhang";
    user.m_nUserID = 1;
    CTradeData::GetInstance()->SetUserFromItem(user);
    ZEP4_ACCOUNT_INFO& account = CTradeData::GetInstance()->GetAccount();
    // Only four inputs are set; the rest follow from them. Equity is 1000 + 500 = 1500, free
    // margin 1500 - 300 = 1200, and margin level 1500 / 300 = 500%.
    account.Balance = 1000;
    account.Margin = 300;
    account.StopOutAmount = 50;
    CTradeData::GetInstance()->m_dTotalFloatProfit = 500;
    const struct {
        words::Words word;
        const char* value; // empty: the account, not a figure
    } rows[] = {
        {words::kAccount, ""},          {words::kBalance, "1000.00"},
        {words::kEquity, "1500.00"},    {words::kStopOutMargin, "50.00"},
        {words::kUsedMargin, "300.00"}, {words::kFreeMargin, "1200.00"},
        {words::kFloating, "500.00"},   {words::kMarginLevel, "500.00%"},
    };
    // The expected word is drawn with these flags and compared pixel by pixel, so they have to
    // place text exactly as the window's own label painting does.
    constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
    for (int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        CConfig::GetInstance()->m_nStyle = theme;
        mini.ApplySkin();
        CDlgMiniMode::ShowMiniMode(TRUE);
        for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
            SCOPED_TRACE("theme " + std::to_string(theme) + " language " + std::to_string(lang));
            // The language is switched before the refresh and the repaint, so that the picture
            // below shows this round's words.
            CTextRes::GetInstance()->SetLangType(lang);
            mini.RefreshAccountInfo();
            mini.Invalidate();
            // UpdateWindow paints the invalidated window at once instead of leaving it to a later
            // message; the short pump then lets queued messages run before the picture is taken.
            mini.UpdateWindow();
            PumpFor(20);
            Picture p;
            ASSERT_TRUE(
                p.Take(mini.m_hWnd, "mini-words-theme" + std::to_string(theme) + "-lang" + std::to_string(lang)));
            for (std::size_t k = 0; k < 8; ++k) {
                SCOPED_TRACE(words::In(rows[k].word, LANG_TYPE_EN));
                // Zero differing pixels means the label shows this exact word, in the label font
                // and colour, with nothing cut off or drawn over it.
                EXPECT_EQ(PixelsUnlikeWord(p, mini.m_rcLabel[k], Utf8ToCString(words::In(rows[k].word, lang)),
                                           &mini.m_fontLabel, CColorManager::GetInstance()->GetColor(98), kFormat),
                          0);
                EXPECT_GE(Contrast::OfText(p, mini.m_rcLabel[k]), Contrast::kText);
                // The account row has an empty value, so only its label is checked.
                if (*rows[k].value) {
                    EXPECT_EQ(CStringToUtf8(mini.m_strValue[k]), rows[k].value);
                    EXPECT_GE(Contrast::OfText(p, mini.m_rcValue[k]), Contrast::kFigure);
                }
            }
        }
    }
}

} // namespace
