/*
 * Runs the custom period dialog modally and checks its number box, spin range, stored settings,
 * look and English unit names. Each test gives the dialog a script that works its controls while
 * DoModal is running and then closes it. Values are gathered in locals inside the script, because
 * the controls exist only while the dialog is open, and are mostly compared after DoModal returns.
 * Settings, theme and language live in shared singletons, so what a test changes there has to be
 * put back.
 */
#include "charts/kline/CustomPeriodDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/WindowDC.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/ProgramFiles.h"
#include "support/PlainBoxCloser.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"
#include "support/Snapshot.h"
#include "core/ColorManager.h"

namespace {

// The message the tests send to press OK. The dialog template's own IDOK button is hidden, as the
// picture test checks.
constexpr UINT kOkButtonClick = WM_USER + 111;

// The language folder is shared before Init, and Init runs only while no language is loaded, so a
// language already chosen is kept.
void UseTexts() {
    ShareProgramFolder("lang");
    if (CLangPublic::GetInstance()->m_nLangType == LANG_NONE)
        CLangPublic::GetInstance()->Init();
    RegisterResourceImages();
}

using ScriptedDlg = Scripted<CRenYiZhouqi>;

CString Number(CRenYiZhouqi& d) {
    CString text;
    d.GetDlgItemText(CRenYiZhouqi::IDC_NUMBER, text);
    return text;
}

// SetCurSel sends no CBN_SELCHANGE to the parent, so the notification is sent by hand; without it
// the dialog would not react to the new unit. Index 0 is minutes, 1 hours and 2 days.
void ChooseUnit(CRenYiZhouqi& d, int index) {
    d.m_cmbUnit.SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRenYiZhouqi::IDC_UNIT, CBN_SELCHANGE), 0);
}

// Keeps the three period settings of the shared configuration and puts them back after each test,
// in the same index order in which they were saved.
class CustomPeriodDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTexts();
        CConfig* config = CConfig::GetInstance();
        saved = {config->m_nPeriodN16, config->m_nPeriodN17, config->m_nPeriodN15};
        // 8 differs from the 10 the dialog opens with, so a box filled from the stored minutes
        // would fail the test.
        config->m_nPeriodN16 = 8;
        config->m_nPeriodN17 = 2;
        config->m_nPeriodN15 = 5;
    }
    void TearDown() override {
        CConfig* config = CConfig::GetInstance();
        config->m_nPeriodN16 = saved[0];
        config->m_nPeriodN17 = saved[1];
        config->m_nPeriodN15 = saved[2];
        // The theme goes back to 0 in both singletons, as the picture test sets both and leaves
        // them at 1.
        CColorManager::GetInstance()->m_nTheme = 0;
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
    }
    std::array<int, 3> saved{};
};

} // namespace

// The dialog opens on minutes, so the cases visit hours and days first and then minutes, which
// shows that 10 and its range come back after another unit was chosen.
TEST_F(CustomPeriodDlgTest, UnitsPresetTheNumberAndLimitTheSpin) {
    struct Case {
        int index;
        const char16_t* preset;
        int lower, upper;
    } cases[] = {{1, u"2", 1, 4}, {2, u"5", 1, 120}, {0, u"10", 1, 60}};
    ScriptedDlg dlg;
    CString first;
    std::vector<CString> presets;
    std::vector<std::pair<int, int>> ranges;
    // The script has to end the dialog itself, here with IDCANCEL, or DoModal would not return.
    dlg.script = [&](ScriptedDlg& d) {
        first = Number(d);
        for (const Case& c : cases) {
            ChooseUnit(d, c.index);
            presets.push_back(Number(d));
            int lower = 0, upper = 0;
            d.m_spin.GetRange32(lower, upper);
            ranges.emplace_back(lower, upper);
        }
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(first, u"10");
    ASSERT_EQ(presets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].index);
        EXPECT_EQ(presets[i], cases[i].preset);
        EXPECT_EQ(ranges[i], std::make_pair(cases[i].lower, cases[i].upper));
    }
    // Cancel writes nothing and reports no period.
    EXPECT_EQ(dlg.m_nResultPeriod, -1);
    EXPECT_EQ(CConfig::GetInstance()->m_nPeriodN16, 8);
    EXPECT_EQ(CConfig::GetInstance()->m_nPeriodN17, 2);
    EXPECT_EQ(CConfig::GetInstance()->m_nPeriodN15, 5);
}

// Each case presses OK twice in one dialog: first with a number just outside the unit's range or
// an empty box, then with one at a limit of the range.
TEST_F(CustomPeriodDlgTest, OkStoresTheNumberOfItsUnitAndRefusesOutOfRange) {
    struct Case {
        int index;
        const char16_t* refused; // typed first: refused with a message, the dialog stays open
        const char16_t* accepted;
        int period;
        int CConfig::*field;
        int value;
    } cases[] = {
        {0, u"61", u"60", PERIOD_NMINUTES, &CConfig::m_nPeriodN16, 60},
        {1, u"5", u"4", PERIOD_NHOURS, &CConfig::m_nPeriodN17, 4},
        {2, u"0", u"120", PERIOD_NDAYS, &CConfig::m_nPeriodN15, 120},
        {1, u"", u"1", PERIOD_NHOURS, &CConfig::m_nPeriodN17, 1}, // an empty box is not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CConfig* config = CConfig::GetInstance();
        // Read anew for each case because earlier cases store values: the last case starts from
        // the 4 hours stored by the second one, not from the fixture's 2.
        const int before = config->*c.field;
        // Closes the message box that the refusal opens and keeps its text, so the script can go
        // on to the second press.
        PlainBoxCloser closer;
        ScriptedDlg dlg;
        bool openAfterRefusal = false;
        int storedAfterRefusal = -1;
        dlg.script = [&](ScriptedDlg& d) {
            ChooseUnit(d, c.index);
            d.SetDlgItemText(CRenYiZhouqi::IDC_NUMBER, c.refused);
            d.SendMessage(kOkButtonClick, 0, 0);
            openAfterRefusal = d.IsModalRunning() && ::IsWindow(d.m_hWnd);
            storedAfterRefusal = config->*c.field;
            d.SetDlgItemText(CRenYiZhouqi::IDC_NUMBER, c.accepted);
            d.SendMessage(kOkButtonClick, 0, 0);
        };
        // The script never cancels, so IDOK can come only from the accepted press.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Exactly one box: the refused number raised it and the accepted one raised none.
        EXPECT_EQ(closer.texts.size(), 1u);
        EXPECT_TRUE(openAfterRefusal);
        EXPECT_EQ(storedAfterRefusal, before);
        EXPECT_EQ(dlg.m_nResultPeriod, c.period);
        EXPECT_EQ(config->*c.field, c.value);
    }
    // Reopening starts at 10 minutes again, not at the value just stored.
    ScriptedDlg again;
    CString shown;
    again.script = [&](ScriptedDlg& d) {
        shown = Number(d);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    again.DoModal();
    EXPECT_EQ(shown, u"10");
}

TEST_F(CustomPeriodDlgTest, PictureInBothThemes) {
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        // Read after the theme is set, since the colour depends on it.
        const COLORREF back = CColorManager::GetInstance()->GetColor(48);
        ScriptedDlg dlg;
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        CRect ok, label;
        bool templateOkHidden = false;
        dlg.script = [&](ScriptedDlg& d) {
            // Lets the dialog paint before its pixels are captured.
            PumpFor(40);
            CaptureWindowPixels(d.m_hWnd, pixels, width, height);
            SaveSnapshot(theme ? "custom-period-dialog-light" : "custom-period-dialog-dark", width, height,
                         pixels.data(), width * 4);
            // The rectangles are taken while the window still exists and turned into client
            // coordinates, in which the captured pixels are looked up below.
            d.GetDlgItem(IDOK)->GetWindowRect(&ok);
            d.GetDlgItem(CRenYiZhouqi::IDC_LABEL)->GetWindowRect(&label);
            d.ScreenToClient(&ok);
            d.ScreenToClient(&label);
            templateOkHidden = !d.GetDlgItem(IDOK)->IsWindowVisible();
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
        dlg.DoModal();
        ASSERT_GT(width, 0);
        // Captured pixels hold red in the high byte, a COLORREF in the low one: 0x00C86414 becomes
        // RGB(200, 100, 20).
        auto at = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        // Counts the pixels that differ from the background, with the rectangle clipped to the
        // captured picture.
        auto inkIn = [&](CRect rc) {
            int n = 0;
            for (int y = std::max(0, static_cast<int>(rc.top)); y < rc.bottom && y < height; ++y)
                for (int x = std::max(0, static_cast<int>(rc.left)); x < rc.right && x < width; ++x)
                    n += at(x, y) != back;
            return n;
        };
        EXPECT_TRUE(templateOkHidden);
        // The background of the theme around the controls, the label's text and the image button on it.
        EXPECT_EQ(at(3, height - 3), back);
        EXPECT_EQ(at(width / 2, 3), back);
        EXPECT_GT(inkIn(label), 10);
        // The label is drawn transparently: past its text the label shows the dialog's background.
        EXPECT_EQ(at(label.right - 2, label.top + 1), back);
        // The button's image has to cover more than half of its rectangle, whereas a few pixels of
        // text are enough for the label.
        EXPECT_GT(inkIn(ok), ok.Width() * ok.Height() / 2);
        // The strip left of the label holds no control, so a single foreign pixel there fails.
        EXPECT_EQ(inkIn(CRect(0, 0, label.left - 2, height)), 0);
    }
}

// In English each unit of the list shows its whole word in the list's box, beside the drop arrow (the words were
// "Custom minutes" and the box showed "Custom mi").
TEST_F(CustomPeriodDlgTest, TheUnitsShowWholeInEnglish) {
    CLangPublic* lang = CLangPublic::GetInstance();
    const int before = lang->m_nLangType;
    ASSERT_TRUE(lang->SetLanguage(LANG_ENGLISH));
    ScriptedDlg dlg;
    std::vector<CString> words;
    std::vector<int> widths;
    int room = 0;
    dlg.script = [&](ScriptedDlg& d) {
        PumpFor(40);
        CRect box;
        d.m_cmbUnit.GetClientRect(&box);
        room = box.Width() - GetSystemMetrics(SM_CXVSCROLL) - 4; // the drop arrow and the text's margins
        CClientDC dc(&d.m_cmbUnit);
        // Measures with the list's own font; a new device context would otherwise use its default
        // font and give other widths.
        CFont* old = dc.SelectObject(d.m_cmbUnit.GetFont());
        for (int i = 0; i < d.m_cmbUnit.GetCount(); ++i) {
            CString word;
            d.m_cmbUnit.GetLBText(i, word);
            words.push_back(word);
            widths.push_back(dc.GetTextExtent(word).cx);
        }
        dc.SelectObject(old);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would then run in English.
    lang->SetLanguage(before);
    ASSERT_EQ(words, (std::vector<CString>{u"Minutes", u"Hours", u"Days"}));
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_LE(widths[i], room) << CStringToUtf8(words[i]) << " is cut";
}
