/*
 * Drives the trade disclaimer dialog through its real modal loop and checks what it leaves behind.
 * Each dialog test hands a script to the dialog, DoModal runs it once the window is up, and the
 * script ends the dialog by a message or a key. Values read from the live window are copied into
 * locals of the test, because the window is gone when DoModal returns. Language, theme and the
 * skip flag live in singletons that outlast a test, so the fixture puts them back.
 */
#include "prefs/DlgTradeMZSM.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PrefsTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/Encoding.h"
#include "core/ColorManager.h"
#include "support/Contrast.h"

namespace {

using MZSMDlg = ScriptedSettingsDialog<CDlgTradeMZSM>;

// Gives the dialog tests real page files in the test's program folder and a cleared skip flag; the
// page-name test needs neither and stands outside this fixture.
class DlgTradeMZSMTest : public PrefsFolderTest {
protected:
    void SetUp() override {
        PrefsFolderTest::SetUp();
        // The page view shows only files inside the program folder: real copies, not a link out of it.
        const std::filesystem::path to = Path("htmlpage");
        // The error code overloads do not throw, and ec is not looked at: a page that could not be
        // copied does not stop the setup and can only show up later in a test that loads it.
        std::error_code ec;
        std::filesystem::create_directories(to, ec);
        for (const char* page : {"DisclaimerTrade", "DisclaimerTrade_white", "DisclaimerTrade_tr",
                                 "DisclaimerTrade_tr_white", "DisclaimerTrade_en", "DisclaimerTrade_en_white"})
            std::filesystem::copy_file(
                std::filesystem::path(TESSERA_APP_DIR) / "htmlpage" / (std::string(page) + ".html"),
                to / (std::string(page) + ".html"), std::filesystem::copy_options::overwrite_existing, ec);
        // Read after the base SetUp, which initialises the language when none is set yet; read
        // earlier, it could keep LANG_NONE and TearDown would restore that.
        m_nLanguage = CLangPublic::GetInstance()->m_nLangType;
        CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 0;
    }
    void TearDown() override {
        // Undone in reverse order of SetUp, while the program folder of the base class is still in
        // place.
        CLangPublic::GetInstance()->SetLanguage(m_nLanguage);
        CColorManager::GetInstance()->m_nTheme = 0;
        CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 0;
        PrefsFolderTest::TearDown();
    }
    int m_nLanguage = 0;
};

} // namespace

// The language picks the middle part of the name and the theme the end, so language 1 in white
// gives _tr_white. An unknown language such as 9999 falls back to the name without a language part
// but keeps the _white ending.
TEST(DlgTradeMZSMPages, PageByLanguageAndTheme) {
    const struct {
        int language;
        bool white;
        const char16_t* page;
    } cases[] = {
        {0, false, u"htmlpage/DisclaimerTrade.html"},         {0, true, u"htmlpage/DisclaimerTrade_white.html"},
        {1, false, u"htmlpage/DisclaimerTrade_tr.html"},      {1, true, u"htmlpage/DisclaimerTrade_tr_white.html"},
        {2, false, u"htmlpage/DisclaimerTrade_en.html"},      {2, true, u"htmlpage/DisclaimerTrade_en_white.html"},
        {9999, true, u"htmlpage/DisclaimerTrade_white.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgTradeMZSM::DisclaimerPage(c.language, c.white), CString(c.page)) << c.language << c.white;
}

// The flag needs both agreement and the tick: a ticked box left by disagree or Esc keeps 0, and
// agreeing with a clear box closes with IDOK but also keeps 0.
TEST_F(DlgTradeMZSMTest, AgreeSetsTheRunFlagOnlyWithTheBoxTicked) {
    const struct {
        const char* name;
        bool tick;
        int action; // 0 agree button, 1 disagree button, 2 Esc, 3 Enter
        INT_PTR result;
        int flag;
    } cases[] = {
        {"agree ticked", true, 0, IDOK, 1},        {"agree clear", false, 0, IDOK, 0},
        {"disagree ticked", true, 1, IDCANCEL, 0}, {"Esc ticked", true, 2, IDCANCEL, 0},
        {"Enter clear", false, 3, IDOK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, since the first case leaves 1 behind and the next ones expect 0.
        CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 0;
        MZSMDlg dlg;
        dlg.script = [&](MZSMDlg& d) {
            // The state is set directly in the control, without a click, so the case tests only
            // how the closing path reads it.
            if (c.tick)
                d.m_check.m_bChecked = TRUE;
            switch (c.action) {
            case 0:
                d.SendMessage(CDlgTradeMZSM::WM_AGREE);
                break;
            case 1:
                d.SendMessage(CDlgTradeMZSM::WM_DISAGREE);
                break;
            default:
                // Simulated keys go to the focused window, so a control of the dialog must hold
                // the focus first. Action 2 sends Esc and action 3 sends Enter, which must act as
                // the agree button does.
                d.m_btnAgree.SetFocus();
                PressKey(c.action == 2 ? VK_ESCAPE : VK_RETURN);
                break;
            }
            PumpFor(10);
        };
        // If the action did not close the dialog, the support class ends it with kStillOpen (-7)
        // after a short wait, so a broken path fails here and does not hang the run.
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer, c.flag);
    }
}

// The language changes while the dialog is open, and the dialog must follow without being
// reopened.
TEST_F(DlgTradeMZSMTest, LanguageSwitchReloadsThePage) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    MZSMDlg dlg;
    CString before, after, shown;
    dlg.script = [&](MZSMDlg& d) {
        before = d.m_page.GetLocationURL();
        CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH);
        // Gives the page view time to move to the new page before its address is read again.
        PumpFor(50);
        after = d.m_page.GetLocationURL();
        d.SendMessage(CDlgTradeMZSM::WM_DISAGREE);
    };
    dlg.DoModal();
    // Only the end of the address is compared, since the program folder differs between runs. The
    // two names cannot be mistaken for each other: "DisclaimerTrade.html" is not contained in
    // "DisclaimerTrade_en.html".
    EXPECT_NE(before.Find(u"htmlpage/DisclaimerTrade.html"), -1) << CStringToUtf8(before);
    EXPECT_NE(after.Find(u"htmlpage/DisclaimerTrade_en.html"), -1) << CStringToUtf8(after);
}

TEST_F(DlgTradeMZSMTest, DragsByAnyPointOutsideItsControls) {
    MZSMDlg dlg;
    LRESULT hit = 0;
    CRect rc;
    dlg.script = [&](MZSMDlg& d) {
        d.GetWindowRect(&rc);
        // WM_NCHITTEST takes screen coordinates, so the window rectangle is used unconverted. The
        // point five pixels in from the top left corner lies on bare dialog face, and the answer
        // HTCAPTION lets the system move the window as if by a title bar.
        hit = d.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.left + 5, rc.top + 5));
        d.SendMessage(CDlgTradeMZSM::WM_DISAGREE);
    };
    dlg.DoModal();
    EXPECT_EQ(hit, HTCAPTION);
    EXPECT_EQ(rc.Width(), CDlgTradeMZSM::kWidth);
    EXPECT_EQ(rc.Height(), CDlgTradeMZSM::kHeight);
}

TEST_F(DlgTradeMZSMTest, PictureInBothThemes) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // Set before the dialog is constructed, so that it comes up in this theme and needs no
        // switch while open.
        CColorManager::GetInstance()->m_nTheme = theme;
        MZSMDlg dlg;
        Picture pic;
        CString page;
        CRect agree, check;
        bool templateButtonsVisible = true;
        dlg.script = [&](MZSMDlg& d) {
            // Comes on top of the 20 ms the support class waits before the script, so that the
            // page has been drawn when the picture is taken.
            PumpFor(80);
            pic.Take(d.m_hWnd, theme ? "trade-disclaimer-white" : "trade-disclaimer-black");
            page = d.m_strPage;
            agree = ItemRect(d, CDlgTradeMZSM::IDC_AGREE);
            check = ItemRect(d, CDlgTradeMZSM::IDC_CHECK);
            // The OK and Cancel buttons of the dialog template must both stay hidden; one visible
            // button is enough to make this true and fail the check below.
            templateButtonsVisible = d.GetDlgItem(IDOK)->IsWindowVisible() || d.GetDlgItem(IDCANCEL)->IsWindowVisible();
            d.SendMessage(CDlgTradeMZSM::WM_DISAGREE);
        };
        dlg.DoModal();
        ASSERT_EQ(pic.width, CDlgTradeMZSM::kWidth);
        EXPECT_NE(page.Find(theme ? u"DisclaimerTrade_en_white.html" : u"DisclaimerTrade_en.html"), -1);
        // The first title in entry 175 near (40, 65).
        const COLORREF title = CColorManager::GetInstance()->GetColor(175);
        // Counts exact matches of the title colour in an area of 162 by 19 pixels. Smoothed letter
        // edges have mixed colours and do not count, so the limit is only 10.
        int titleInk = 0;
        for (int y = 63; y < 82; ++y)
            for (int x = 38; x < 200; ++x)
                titleInk += pic.At(x, y) == title;
        EXPECT_GT(titleInk, 10);
        // The page from (32, 85): its own background colour below its text.
        EXPECT_EQ(pic.At(CDlgTradeMZSM::kWidth - 50, 300), theme ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x2A, 0x2E, 0x35));
        EXPECT_FALSE(templateButtonsVisible);
        EXPECT_EQ(agree.left, 295);
        EXPECT_EQ(agree.top, CDlgTradeMZSM::kHeight - 65);
        // The tick box stands just before its words, not at the far end of the wide control.
        const COLORREF face = Contrast::BackgroundIn(pic, check);
        // Counts pixels by contrast with the control's own background, not by colour, so the same
        // limits hold in the dark and the white theme.
        const auto inked = [&](const CRect& box) {
            return pic.Count(box, [&](COLORREF c) { return Contrast::Ratio(c, face) >= 1.5; });
        };
        // The first 18 pixels must hold the box and the stretch from 19 to 60 the start of the
        // words, while the last 16 must be blank. Together the three checks fix the side on which
        // the box is drawn.
        EXPECT_GT(inked(CRect(check.left, check.top, check.left + 18, check.bottom)), 20) << "no box at the left";
        EXPECT_GT(inked(CRect(check.left + 19, check.top, check.left + 60, check.bottom)), 20) << "no words by it";
        EXPECT_EQ(inked(CRect(check.right - 16, check.top, check.right, check.bottom)), 0) << "a box at the far end";
    }
}
