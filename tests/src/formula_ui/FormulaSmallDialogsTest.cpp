/*
 * Drives three small modal dialogs from inside their own modal loops: a password prompt, a notes
 * box and a period picker. Each test puts a lambda into a Scripted dialog before DoModal; the
 * lambda sends the input while the dialog is up, and the results are checked after DoModal
 * returns. Message boxes raised on the way are dealt with by the fixture's BoxCloser, which polls
 * on a timer and records their texts. The theme, language and text directory are process-wide
 * settings, so SetUp establishes them and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula_ui/DialogGSGLMM.h"
#include "formula_ui/DialogLOGGSSM.h"
#include "formula_ui/KlineDlgCanUsedPeriod.h"
#include "platform/ControlStyles.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/ScriptedDialog.h"
#include "textres/TextRes.h"
#include "core/ColorManager.h"
#include "ui/skin/DlgMessage.h"

namespace {

// Closes every skinned message box that comes up, from its caption, and keeps its text.
struct BoxCloser : public CWnd {
    // In order of appearance. Tests clear it before each case, so its size tells how many boxes
    // that case raised.
    std::vector<CString> texts;
    // The code that raised the box is held up until the box goes away, so the closing has to come
    // from a timer dispatched meanwhile.
    void OnTimer(UINT_PTR) override {
        // The cast picks out message boxes; when the dialog under test is the active window the
        // tick does nothing.
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            // Read before closing, since SendMessage returns only after the close has been
            // handled.
            texts.push_back(box->m_strMessage);
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
};

// Sends the text one WM_CHAR at a time, so the edit's own input handling applies, which
// SetWindowText would bypass. The characters go in at the caret and add to what is already there.
void Type(CWnd* edit, const CString& text) {
    // A failed ASSERT returns from this helper only; the calling script carries on.
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    for (int i = 0; i < text.GetLength(); ++i)
        edit->SendMessage(WM_CHAR, text[i], 1);
}

// A missing control gives an empty string, so the caller's comparison fails instead of
// dereferencing null.
CString TextOf(CWnd* wnd) {
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    return text;
}

class FormulaSmallDialogsTest : public ::testing::Test {
protected:
    // The text directory is set before the language is chosen, and both before a dialog is made,
    // because the expected strings are looked up with LoadResText.
    void SetUp() override {
        RegisterResourceImages();
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
        // Never shown: it has no WS_VISIBLE and exists to own the polling timer.
        ASSERT_TRUE(closer.CreateEx(0, nullptr, u"closer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        closer.SetTimer(1, 30);
    }
    // The timer goes before its window. Theme, language and directory are reset because they live
    // in singletons and statics that outlast the test.
    void TearDown() override {
        closer.KillTimer(1);
        closer.DestroyWindow();
        SetTheme(0);
        CLangPublic::GetInstance()->Clear();
        CTextRes::SetLangDir(CString());
    }
    // The theme is held in two singletons; setting both keeps them in agreement.
    static void SetTheme(int theme) {
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
    }
    BoxCloser closer;
};

TEST_F(FormulaSmallDialogsTest, PasswordMustMatchExactlyAndAWrongOneKeepsTheDialogOpen) {
    struct Case {
        const char16_t* password;
        const char16_t* typed;
        bool accepted;
    };
    // "gold9" against "Gold9" shows that case counts. An empty password is matched by empty input
    // and by nothing else here: "x" is refused.
    const Case cases[] = {
        {u"Gold9", u"Gold9", true}, {u"Gold9", u"gold9", false}, {u"Gold9", u"GOLD9", false},
        {u"", u"", true},           {u"", u"x", false},          {u"Gold9", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.password)) + " / " + CStringToUtf8(CString(c.typed)));
        // The script takes a non-empty list as the sign of a refusal, so texts from the previous
        // case must not remain.
        closer.texts.clear();
        Scripted<CDialogGSGLMM> dlg;
        dlg.m_strPassword = c.password;
        bool masked = false;
        dlg.script = [&](Scripted<CDialogGSGLMM>& d) {
            CWnd* edit = d.GetDlgItem(CDialogGSGLMM::IDC_PASSWORD);
            masked = edit && (edit->GetStyle() & ES_PASSWORD) != 0;
            // The test has not set the focus yet, so this checks that the dialog itself opens with
            // it in the edit.
            EXPECT_EQ(CWnd::GetFocus(), edit);
            Type(edit, c.typed);
            // SendMessage returns after the command is handled, including the life of a message
            // box, so the texts can be examined right away.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            if (!closer.texts.empty()) {
                // Refused: the focus is back in the edit and the right password still opens.
                EXPECT_EQ(CWnd::GetFocus(), edit);
                // Type adds at the caret, so the wrong text must go first. For the empty password,
                // clearing is itself the right answer and Type then sends nothing.
                edit->SetWindowText(u"");
                Type(edit, c.password);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
        };
        // Refused cases end in IDOK too, because the script retries with the right password.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(masked);
        if (c.accepted) {
            EXPECT_TRUE(closer.texts.empty());
        } else {
            // Exactly one box: the refusal raised it and the retry added none.
            ASSERT_EQ(closer.texts.size(), 1u);
            EXPECT_EQ(closer.texts[0], LoadResText(4728));
        }
    }
}

TEST_F(FormulaSmallDialogsTest, PasswordDialogTexts) {
    Scripted<CDialogGSGLMM> dlg;
    CString caption, label, ok;
    // The texts are copied out here because the controls are gone once DoModal returns.
    dlg.script = [&](Scripted<CDialogGSGLMM>& d) {
        d.GetWindowText(caption);
        label = TextOf(d.GetDlgItem(CDialogGSGLMM::IDC_LABEL));
        ok = TextOf(d.GetDlgItem(IDOK));
        Type(d.GetDlgItem(CDialogGSGLMM::IDC_PASSWORD), u"secret");
        EXPECT_FALSE(SaveWindow(d, "formula_password_dialog").empty());
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, LoadResText(4156));
    EXPECT_EQ(label, LoadResText(4157));
    EXPECT_EQ(ok, LoadResText(4649));
}

// m_strText carries the text in and out. It may change only when the dialog ends with OK.
TEST_F(FormulaSmallDialogsTest, NotesBoxKeepsTheEditOnlyOnOkThroughItsImageButtons) {
    struct Case {
        BYTE readOnly;
        // Selects the caption: 0 goes with text 4074, 1 with 4078.
        int explain;
        bool ok;
        const char16_t* expected;
        UINT caption;
    };
    const Case cases[] = {
        {FALSE, 0, true, u"MA line+ cross", 4074},
        {FALSE, 1, false, u"MA line", 4078}, // typed into, then cancelled: the caller's text stays
        {TRUE, 1, true, u"MA line", 4078},   // read-only: nothing can be typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Scripted<CDialogLOGGSSM> dlg;
        dlg.m_bReadOnly = c.readOnly;
        dlg.m_bExplainCaption = c.explain;
        dlg.m_strText = u"MA line";
        CString caption;
        dlg.script = [&](Scripted<CDialogLOGGSSM>& d) {
            d.GetWindowText(caption);
            CEdit* box = dynamic_cast<CEdit*>(d.GetDlgItem(CDialogLOGGSSM::IDC_TEXT));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ((box->GetStyle() & ES_READONLY) != 0, c.readOnly != 0);
            // The read-only case types nothing, so its OK shows the text coming back as it went
            // in.
            if (!c.readOnly) {
                // "MA line" has 7 characters, so 7,7 puts the caret at its end and typing gives
                // "MA line+ cross".
                box->SetSel(7, 7);
                Type(box, u"+ cross");
            }
            EXPECT_TRUE(d.m_btnOk.IsWindowVisible());
            EXPECT_TRUE(d.m_btnCancel.IsWindowVisible());
            CPngButtonEx& button = c.ok ? d.m_btnOk : d.m_btnCancel;
            // Press and release at the same point inside the button, so its own mouse handling
            // produces the click instead of a ready-made WM_COMMAND.
            button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 5));
            button.SendMessage(WM_LBUTTONUP, 0, PointParam(5, 5));
            PumpFor(30);
        };
        EXPECT_EQ(dlg.DoModal(), c.ok ? IDOK : IDCANCEL);
        EXPECT_EQ(dlg.m_strText, CString(c.expected));
        EXPECT_EQ(caption, LoadResText(c.caption));
    }
}

TEST_F(FormulaSmallDialogsTest, NotesBoxPaintsTheThemeBackgroundInBothThemes) {
    for (int theme = 0; theme < 2; ++theme) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        Scripted<CDialogLOGGSSM> dlg;
        dlg.m_bReadOnly = FALSE;
        dlg.m_strText = u"用法：MA(CLOSE,5)";
        COLORREF corner = 0;
        dlg.script = [&](Scripted<CDialogLOGGSSM>& d) {
            d.Invalidate();
            EXPECT_FALSE(SaveWindow(d, theme ? "formula_notes_box_light" : "formula_notes_box_dark").empty());
            CRect rc;
            d.GetClientRect(&rc);
            // Three pixels in from the bottom left corner. The bottom edge is exclusive: with a
            // client height of 200 this is row 197.
            CPoint pt(rc.left + 3, rc.bottom - 3);
            d.ClientToScreen(&pt);
            CRect rcWindow;
            d.GetWindowRect(&rcWindow);
            // The pixel is wanted relative to the whole window, frame included, so the client
            // point goes to screen coordinates and the window's origin is subtracted.
            corner = WindowPixel(d, pt.x - rcWindow.left, pt.y - rcWindow.top);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        // Looked up while the theme of this pass is still set, so each pass compares with its own
        // theme's colour.
        EXPECT_EQ(corner, CColorManager::GetInstance()->GetColor(48));
    }
}

TEST_F(FormulaSmallDialogsTest, UsablePeriodsNeedAtLeastOneTickedPeriod) {
    BYTE periods[CKlineDlgCanUsedPeriod::kPeriodCount] = {};
    // Slots 3 and 9 are the ones behind the two boxes expected ticked below, 895 and 873; 1031 is
    // checked as one that must stay clear.
    periods[3] = 1;
    periods[9] = 1;
    for (int theme = 0; theme < 2; ++theme) {
        SetTheme(theme);
        closer.texts.clear();
        Scripted<CKlineDlgCanUsedPeriod> dlg;
        dlg.SetPeriods(periods);
        CString caption;
        bool refused = false;
        dlg.script = [&](Scripted<CKlineDlgCanUsedPeriod>& d) {
            d.GetWindowText(caption);
            EXPECT_EQ(d.IsDlgButtonChecked(895), 1u);
            EXPECT_EQ(d.IsDlgButtonChecked(873), 1u);
            EXPECT_EQ(d.IsDlgButtonChecked(1031), 0u);
            EXPECT_FALSE(SaveWindow(d, theme ? "formula_periods_light" : "formula_periods_dark").empty());
            // With both cleared nothing is ticked, so the OK that follows must be refused with
            // text 4709.
            d.CheckDlgButton(895, 0);
            d.CheckDlgButton(873, 0);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Still running after OK means that the dialog did not accept the empty choice.
            refused = d.IsModalRunning() != FALSE;
            d.CheckDlgButton(1137, 1); // only "any days"
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(refused);
        ASSERT_EQ(closer.texts.size(), 1u);
        EXPECT_EQ(closer.texts[0], LoadResText(4709));
        EXPECT_EQ(caption, LoadResText(4075));
        BYTE out[CKlineDlgCanUsedPeriod::kPeriodCount];
        // Filled with 9, a value that is neither 0 nor 1, so a slot GetPeriods fails to write
        // shows up in the loop below.
        std::fill(std::begin(out), std::end(out), BYTE(9));
        dlg.GetPeriods(out);
        // Box 1137 was the last one ticked and belongs to slot 13. The others must be 0, including
        // 3 and 9, which were set at the start.
        for (int i = 0; i < CKlineDlgCanUsedPeriod::kPeriodCount; ++i)
            EXPECT_EQ(out[i], i == 13 ? 1 : 0) << i;
    }
}

} // namespace
