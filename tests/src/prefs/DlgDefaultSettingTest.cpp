/*
 * Drives CDlgDefaultSetting in both its forms, a child page inside a host window and a first-run
 * pop-up run through DoModal, against an account folder that may hold a setting.ini. Page tests
 * build a PageHost and look at the selected options. Pop-up tests hand over a script that works on
 * the open dialog, leave their findings in captured locals and check them after DoModal returns. A
 * confirm reaches both the stored keys and process-wide objects (colours, configuration, habits),
 * so the fixture sets their skin values back to 0 after each test.
 */
#include "prefs/DlgDefaultSetting.h"

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"
#include "frame/MainFrame.h"
#include "core/ColorManager.h"

namespace {

using Popup = ScriptedSettingsDialog<CDlgDefaultSettingFirst>;
using D = CDlgDefaultSetting;

constexpr UINT kDefaultModeCode = 181;

// A window registered with the habits object, counting its code-181 notifications.
struct Observer : public CWnd {
    int notices = 0;
    // The window has to exist before AddWnd, because the habits object is given its handle. The
    // window is never shown; it is there to receive messages.
    Observer() {
        CreateEx(0, nullptr, u"observer", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
        CUserUsageHabit::GetInstance()->AddWnd(m_hWnd);
    }
    ~Observer() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The message is counted and still passed on, so the base class handles it as usual.
        if (message == WM_USER + 1 && wParam == kDefaultModeCode)
            ++notices;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The page as the system settings hold it: a child of a host window.
struct PageHost : public CWnd {
    // A member rather than a local, so the page object lives as long as its parent window and
    // tests can reach it through host.page.
    CDlgDefaultSetting page;
    PageHost() {
        CreateEx(0, nullptr, u"settings", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 300), nullptr, 0);
        page.Create(CDlgDefaultSetting::IDD, this);
        page.ShowWindow(SW_SHOW);
        PumpFor(30);
    }
    // The child page is destroyed before its parent; the host's DestroyWindow would otherwise take
    // the page's window down with it.
    ~PageHost() override {
        page.DestroyWindow();
        DestroyWindow();
    }
};

class DlgDefaultSettingTest : public PrefsFolderTest {
protected:
    void SetUp() override {
        PrefsFolderTest::SetUp();
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0), LOGIN_ACCOUNT_SET);
    }
    // The skin values sit in singletons that outlive a test. A confirm with the white option sets
    // two of them to 1, which would change what the next test starts from.
    void TearDown() override {
        CColorManager::GetInstance()->m_nTheme = 0;
        CConfig::GetInstance()->m_nStyle = 0;
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
        PrefsFolderTest::TearDown();
    }
    const std::string kSetting = "UserData/80001/setting.ini";
    // Reads the key back from the file itself, not from the dialog. The default text tells a
    // missing key from one that holds a value such as 0.
    CString Key(const char16_t* key) {
        return GetPrivateProfileString(u"DefaultMode", key, u"<none>", Utf8ToCString(Path(kSetting)));
    }
    // Collects the options by rising index, so an expected list must name them in that order to
    // compare equal.
    static std::vector<int> Selected(CDlgDefaultSetting& d) {
        std::vector<int> out;
        for (int i = 0; i < D::OPT_COUNT; ++i)
            if (d.IsSelected(i))
                out.push_back(i);
        return out;
    }
};

} // namespace

// A key that is missing or not a number falls back to black, chart 1 and red-down. A chart mode
// without an option of its own does too: ChartMode=3 selects chart 1, while 2 and 4 select their
// own options.
TEST_F(DlgDefaultSettingTest, PreselectionFromTheStoredModes) {
    const struct {
        const char* name;
        std::string file; // empty: no setting.ini
        std::vector<int> selected;
    } cases[] = {
        {"no setting.ini", "", {D::OPT_BLACK, D::OPT_CHART1, D::OPT_RED_DOWN}},
        {"chart mode 3", "[DefaultMode]\nChartMode=3\n", {D::OPT_BLACK, D::OPT_CHART1, D::OPT_RED_DOWN}},
        {"chart mode 2", "[DefaultMode]\nChartMode=2\nTheme=1\n", {D::OPT_WHITE, D::OPT_CHART2, D::OPT_RED_DOWN}},
        {"chart mode 4",
         "[DefaultMode]\nChartMode=4\nUpDownColorMode=1\n",
         {D::OPT_BLACK, D::OPT_CHART4, D::OPT_RED_UP}},
        {"not numbers",
         "[DefaultMode]\nChartMode=x\nTheme=white\nUpDownColorMode=?\n",
         {D::OPT_BLACK, D::OPT_CHART1, D::OPT_RED_DOWN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0), LOGIN_ACCOUNT_SET);
        // The file must be in place before PageHost is built, since the page takes its selection
        // from it while it is being created.
        if (!c.file.empty())
            WriteFile(kSetting, c.file);
        PageHost host;
        EXPECT_EQ(Selected(host.page), c.selected);
        EXPECT_TRUE(host.page.GetStyle() & WS_CHILD);
        EXPECT_FALSE(host.page.m_btnConfirm.IsWindowVisible()) << "the page has no confirm button";
    }
}

// Choosing an option clears the others of its own group and leaves the other two groups alone, so
// three options stay selected after each step. White is sent twice to show that a second click
// does not switch it off.
TEST_F(DlgDefaultSettingTest, OptionGroupsActAsRadioButtons) {
    PageHost host;
    std::vector<std::vector<int>> after;
    for (int option : {D::OPT_WHITE, D::OPT_WHITE, D::OPT_CHART4, D::OPT_CHART1, D::OPT_RED_UP, D::OPT_BLACK}) {
        // The option's index is carried in the message number itself, as an offset from
        // WM_FIRST_OPTION.
        host.page.SendMessage(D::WM_FIRST_OPTION + static_cast<UINT>(option));
        after.push_back(Selected(host.page));
    }
    const std::vector<std::vector<int>> expected = {
        {D::OPT_WHITE, D::OPT_CHART1, D::OPT_RED_DOWN}, {D::OPT_WHITE, D::OPT_CHART1, D::OPT_RED_DOWN},
        {D::OPT_WHITE, D::OPT_CHART4, D::OPT_RED_DOWN}, {D::OPT_WHITE, D::OPT_CHART1, D::OPT_RED_DOWN},
        {D::OPT_WHITE, D::OPT_CHART1, D::OPT_RED_UP},   {D::OPT_BLACK, D::OPT_CHART1, D::OPT_RED_UP},
    };
    EXPECT_EQ(after, expected);
}

// Three pop-ups that confirm or close in different ways run on one account; the file's state after
// each shows what was written.
TEST_F(DlgDefaultSettingTest, ConfirmRewritesTheThreeKeysAndSwitchesTheTheme) {
    Observer observer;
    Popup keys;
    keys.m_bFirstRun = 1;
    keys.script = [&](Popup& d) {
        // Focus goes to the dialog first so that the key presses are delivered to it.
        d.SetFocus();
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
    };
    EXPECT_EQ(keys.DoModal(), kStillOpen) << "Enter and Esc do nothing";
    EXPECT_FALSE(Exists(kSetting));

    Popup popup;
    popup.m_bFirstRun = 1;
    popup.script = [&](Popup& d) {
        d.SendMessage(D::WM_FIRST_OPTION + D::OPT_WHITE);
        d.SendMessage(D::WM_FIRST_OPTION + D::OPT_CHART4);
        d.SendMessage(D::WM_APPLY);
    };
    EXPECT_EQ(popup.DoModal(), IDOK);
    // Lets messages that were posted during the confirm arrive before the notices are counted.
    PumpFor(30);
    EXPECT_EQ(Key(u"Theme"), CString(u"1"));
    EXPECT_EQ(Key(u"ChartMode"), CString(u"4"));
    EXPECT_EQ(Key(u"UpDownColorMode"), CString(u"0"));
    EXPECT_NE(Key(u"LastTime"), CString(u"<none>"));
    EXPECT_EQ(CColorManager::GetInstance()->m_nTheme, 1);
    EXPECT_EQ(CConfig::GetInstance()->m_nStyle, 1);
    // One confirm gives three notices. The observer was also registered during the first pop-up,
    // so the total shows that Enter and Esc sent none.
    EXPECT_EQ(observer.notices, 3);

    // Confirming without a change still writes all three keys.
    WriteFile(kSetting, "[DefaultMode]\nTheme=1\nChartMode=4\n");
    Popup again;
    again.m_bFirstRun = 1;
    again.script = [&](Popup& d) { d.SendMessage(D::WM_APPLY); };
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(Key(u"UpDownColorMode"), CString(u"0"));
    EXPECT_NE(Key(u"LastTime"), CString(u"<none>"));

    // Closing the pop-up any other way stores nothing.
    Clean();
    ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0), LOGIN_ACCOUNT_SET);
    Popup closed;
    closed.m_bFirstRun = 1;
    closed.script = [&](Popup& d) {
        d.SendMessage(D::WM_FIRST_OPTION + D::OPT_WHITE);
        d.SendMessage(WM_CLOSE);
    };
    closed.DoModal();
    EXPECT_FALSE(Exists(kSetting));
}

// HTCAPTION as the hit-test answer makes Windows treat a press there as one on a title bar, which
// is how a window without a caption is dragged. Over an option the answer must differ, or a click
// would start a drag instead of selecting.
TEST_F(DlgDefaultSettingTest, PopupDragsByAnEmptySpotOnly) {
    Popup popup;
    popup.m_bFirstRun = 1;
    LRESULT empty = 0, onOption = 0;
    popup.script = [&](Popup& d) {
        CPoint spot(200, 120), option(50, 50);
        // WM_NCHITTEST carries screen coordinates, so both client points are converted before they
        // are packed.
        d.ClientToScreen(&spot);
        d.ClientToScreen(&option);
        empty = d.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(spot.x, spot.y));
        onOption = d.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(option.x, option.y));
        d.EndDialog(IDCANCEL);
    };
    popup.DoModal();
    EXPECT_EQ(empty, HTCAPTION);
    EXPECT_NE(onOption, HTCAPTION);
}

TEST_F(DlgDefaultSettingTest, PicturesOfThePageAndThePopup) {
    for (const int theme : {0, 1})
        for (const int firstRun : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "theme " << theme << " first run " << firstRun);
            // Colours are looked up by the colour manager's skin, and the habits object keeps its
            // own copy of the number; both are set before the dialog is built so that they agree.
            CColorManager::GetInstance()->m_nTheme = theme;
            CUserUsageHabit::GetInstance()->m_nTheme = theme;
            Picture pic;
            CRect confirm;
            // Gives four names, for example default-mode-popup-white for the first-run form in
            // theme 1.
            const std::string name =
                std::string("default-mode-") + (firstRun ? "popup-" : "page-") + (theme ? "white" : "black");
            if (firstRun) {
                Popup dlg;
                dlg.m_bFirstRun = 1;
                dlg.script = [&](Popup& d) {
                    PumpFor(50);
                    // The picture and the button's box are taken while the window still exists;
                    // after EndDialog there would be nothing left to measure.
                    pic.Take(d.m_hWnd, name.c_str());
                    confirm = ItemRect(d, D::IDC_CONFIRM);
                    d.EndDialog(IDCANCEL);
                };
                dlg.DoModal();
            } else {
                PageHost host;
                pic.Take(host.page.m_hWnd, name.c_str());
            }
            ASSERT_EQ(pic.width, D::kWidth);
            const CColorManager* colours = CColorManager::GetInstance();
            EXPECT_EQ(pic.At(200, 110), colours->GetColor(168)) << "the skin band";
            EXPECT_EQ(pic.At(200, 125), colours->GetColor(169)) << "the option band";
            if (firstRun) {
                // Columns 0 and 1 are both sampled, so a frame only one pixel wide fails.
                EXPECT_EQ(pic.At(0, 120), RGB(0xBB, 0xC6, 0xCC)) << "the frame";
                EXPECT_EQ(pic.At(1, 120), RGB(0xBB, 0xC6, 0xCC));
                EXPECT_EQ(pic.At(pic.width - 8, pic.height - 20), colours->GetColor(170)) << "the bottom strip";
                EXPECT_EQ(confirm.right, D::kWidth - 14);
                // The highlighted middle piece of the hint line.
                int highlight = 0;
                // Counts strongly blue pixels with little red near the bottom edge. White text
                // does not count because its red is 0xFF, nor does a dark ground, whose blue stays
                // under the limit.
                for (int y = pic.height - 25; y < pic.height - 2; ++y)
                    for (int x = 10; x < 280; ++x)
                        highlight += GetBValue(pic.At(x, y)) > 0xC0 && GetRValue(pic.At(x, y)) < 0x80;
                EXPECT_GT(highlight, 5);
            } else {
                // The page has no bottom strip: the option band's colour is still found 10 pixels
                // above its lower edge.
                EXPECT_EQ(pic.At(200, pic.height - 10), colours->GetColor(169));
            }
        }
}

// A language switch re-captions the confirm button only; the option captions keep the texts of the opening.
TEST_F(DlgDefaultSettingTest, LanguageSwitchRecaptionsTheConfirmButton) {
    CLangPublic* lang = CLangPublic::GetInstance();
    const int language = lang->m_nLangType;
    ASSERT_TRUE(lang->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    // LoadResText answers in the language now set, so the Chinese caption is fetched here and the
    // English one after the switch made in the script.
    const CString chineseConfirm = LoadResText(4649);
    Popup popup;
    popup.m_bFirstRun = 1;
    CString confirmBefore, confirmAfter, optionBefore, optionAfter;
    popup.script = [&](Popup& d) {
        d.m_btnConfirm.GetWindowText(confirmBefore);
        d.m_options[D::OPT_CHART1].GetWindowText(optionBefore);
        lang->SetLanguage(LANG_ENGLISH);
        PumpFor(30);
        d.m_btnConfirm.GetWindowText(confirmAfter);
        d.m_options[D::OPT_CHART1].GetWindowText(optionAfter);
        d.EndDialog(IDCANCEL);
    };
    popup.DoModal();
    const CString englishConfirm = LoadResText(4649);
    // The former language is put back before the first check on the captions, because a failing
    // ASSERT leaves the test at once.
    lang->SetLanguage(language);
    ASSERT_NE(chineseConfirm, englishConfirm);
    EXPECT_EQ(confirmBefore, chineseConfirm);
    EXPECT_EQ(confirmAfter, englishConfirm);
    EXPECT_EQ(optionAfter, optionBefore);
}

// With the main window up and shown, confirming the pop-up applies the chosen skin to it.
TEST_F(DlgDefaultSettingTest, ConfirmReskinsTheShownMainWindow) {
    CWinApp app;
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600)));
    // Makes the frame the application's main window, where a confirm looks for something to
    // reskin.
    app.m_pMainWnd = &frame;
    // The hidden pass must come first. It expects the scheme to be still 0, and the shown pass
    // then moves the same frame to 1.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        frame.ShowWindow(shown ? SW_SHOW : SW_HIDE);
        Popup popup;
        popup.m_bFirstRun = 1;
        popup.script = [&](Popup& d) {
            d.SendMessage(D::WM_FIRST_OPTION + D::OPT_WHITE);
            d.SendMessage(D::WM_APPLY);
        };
        EXPECT_EQ(popup.DoModal(), IDOK);
        EXPECT_EQ(frame.m_nColorScheme, shown ? 1 : 0);
    }
    // The application's pointer is cleared before the window goes, since destroying the window
    // also deletes the frame object.
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
    CConfig::GetInstance()->m_nSchemeId = 0;
}
