/*
 * Checks the dialog that edits an indicator's parameters, above all which stored value an edit
 * ends up in. AddParamDefinition puts a definition named PMA into the bar store, a Scripted
 * ParamDialog opens on it with a chosen chart kind and period, and the script types values and
 * sends OK or a key. Afterwards the tests read the definition itself: m_arrPeriodValue has one row
 * per parameter and one column per period, and m_fDefault holds the defaults. The period keys must
 * be set before a dialog opens, which the fixture does.
 */
#include <gtest/gtest.h>

#include "FormulaUiTestSupport.h"
#include "core/Config.h"
#include "formula_ui/KlineDlgChangeIndexParam.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

using namespace formula_ui_test;

// The dialog on a chart of a given kind and period instead of the active chart host view.
class ParamDialog : public CKlineDlgChangeIndexParam {
public:
    // 0 is a K-line chart and 1 a time-share chart. Both fields must be set before DoModal.
    int kind = 0;
    // A period code, not a column number; 1 stands for 5 minutes.
    int period = 1;

protected:
    // Takes the place of looking up the active chart, so no chart window is needed.
    void ReadActiveChart() override {
        m_nChartKind = kind;
        m_nPeriodCode = period;
    }
};

// Builds PMA with 0 to 3 parameters; a higher count would run past the names array. The defaults
// are 5, 6 and 7. With period rows, column 2 (5 minutes) holds 20, 21 and 22 instead, so a test
// can tell a period value from a default.
CFormularContent* AddParamDefinition(int params, bool periodRows = true) {
    auto* f = new CFormularContent;
    f->m_strName = u"PMA";
    f->m_byParamCount = static_cast<BYTE>(params);
    const char16_t* names[] = {u"n", u"m", u"k"};
    for (int i = 0; i < params; ++i) {
        f->m_strParamName[i] = names[i];
        // The limits are fractions on purpose of the checks: a clamped value keeps 100.7, while
        // the spin range shows whole numbers.
        f->m_fMin[i] = 1.5f;
        f->m_fMax[i] = 100.7f;
        f->m_fDefault[i] = 5.0f + static_cast<float>(i);
    }
    if (periodRows) {
        // Creates the rows, so it has to run before column 2 is written; without it the table is
        // empty.
        f->ResetPeriodValues();
        for (int i = 0; i < params; ++i)
            f->m_arrPeriodValue[static_cast<std::size_t>(i)].fValue[2] = 20.0f + static_cast<float>(i);
    }
    f->m_strFormula = u"a:ma(close,n)";
    Store().AddFormula(f);
    // Looked up by name, so callers get the entry the store answers with, also when a loop adds
    // PMA again.
    return Store().FindFormula(u"PMA");
}

// The chart's per-period columns as the program sets them at start.
class ParamDialogTest : public FormulaUiTest {
protected:
    void SetUp() override {
        FormulaUiTest::SetUp();
        SetFormulaPeriodKeys(CConfig::GetChartPeriodKeys());
    }
    void TearDown() override {
        // The keys are global, so they are emptied again for the tests that follow.
        SetFormulaPeriodKeys({});
        FormulaUiTest::TearDown();
    }
};

TEST_F(ParamDialogTest, PeriodCodesGiveTheirSlotAndSuffix) {
    struct Case {
        int code;
        int slot;
        CString suffix;
    };
    // The slot is not the column that OK writes to: code 35 has slot 0 here but column 1 in the
    // storing test, and daily (5) has slot 8 but column 6. An unknown code gives -1 and still a
    // suffix.
    const Case cases[] = {
        {35, 0, u"(1分)"},
        {1, 2, u"(5分)"},
        {4, 5, u"(60分)"},
        {37, 6, u"(" + LoadResText(2026) + u")"},
        {5, 8, u"(" + LoadResText(2028) + u")"},
        {15, 13, u"(" + LoadResText(50227) + u")"},
        {99, -1, u"(" + LoadResText(50229) + u")"},
    };
    for (const Case& c : cases) {
        CString suffix;
        EXPECT_EQ(GetActivePeriodSlot(c.code, &suffix), c.slot) << c.code;
        EXPECT_EQ(suffix, c.suffix) << c.code;
    }
    // English names a minute period in English.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
    CString suffix;
    GetActivePeriodSlot(35, &suffix);
    EXPECT_EQ(suffix, CString(u"(1 min)"));
    GetActivePeriodSlot(4, &suffix);
    EXPECT_EQ(suffix, CString(u"(60 min)"));
}

// OK stores into the column the chart computes the period with (the chart reads it back), for the period the
// caption names; the other columns and the other parameter's values stay.
TEST_F(ParamDialogTest, OkStoresWhereTheChartReadsItsValues) {
    struct Case {
        const char* what;
        int kind;
        int period;
        bool allPeriods;
        const char16_t* shown; // first edit when the dialog opens
        CString captionEnd;
        int column; // where 42 goes; -1: nowhere
    };
    const Case cases[] = {
        {"K-line, 5 minutes: column 2", 0, 1, false, u"20", u"(5分)", 2},
        {"K-line, daily: column 6", 0, 5, false, u"5", u"(" + LoadResText(2028) + u")", 6},
        {"K-line, one minute: column 1", 0, 35, false, u"5", u"(1分)", 1},
        {"K-line, a period without a slot: nothing stored", 0, 99, false, u"0", u"(" + LoadResText(50229) + u")",
         -1},
        {"K-line, all periods", 0, 1, true, u"20", u"(5分)", -1},
        {"time-share: the defaults", 1, 1, false, u"5", u"(" + LoadResText(50229) + u")", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new definition for each case, so values stored by the case before cannot show up.
        CFormularContent* f = AddParamDefinition(2);
        Scripted<ParamDialog> dlg;
        dlg.kind = c.kind;
        dlg.period = c.period;
        dlg.m_strIndicator = u"PMA";
        CString shown, caption;
        bool allPeriodsShown = false;
        dlg.script = [&](Scripted<ParamDialog>& d) {
            shown = TextOf(d.GetDlgItem(995));
            d.GetWindowText(caption);
            allPeriodsShown = d.m_chkAllPeriods.IsWindowVisible() != FALSE;
            EXPECT_TRUE(d.GetDlgItem(989)->IsWindowVisible());
            EXPECT_FALSE(d.GetDlgItem(987)->IsWindowVisible()); // a third row does not exist
            // All periods is switched on before the edits are filled, so the values typed below
            // are the ones OK stores.
            if (c.allPeriods)
                d.SendMessage(CKlineDlgChangeIndexParam::WM_ALL_PERIODS);
            d.GetDlgItem(995)->SetWindowText(u"42");
            d.GetDlgItem(989)->SetWindowText(u"21"); // inside the limits where a period shows 0
            d.SendMessage(WM_FORMULA_DLG_OK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(shown, CString(c.shown));
        // The caption is the indicator's name, a fixed text and the period's suffix.
        EXPECT_EQ(caption, u"PMA" + LoadResText(4747) + c.captionEnd);
        EXPECT_EQ(allPeriodsShown, c.kind == 0);
        const FLOAT11& row = f->m_arrPeriodValue[0];
        for (int slot = 0; slot < FORMULA_PERIOD_SLOTS; ++slot) {
            // Untouched, the row holds 20 in column 2 and 5 elsewhere. A K-line case puts 42 into
            // its one column, or into all of them with all periods; daily, for instance, changes
            // column 6 only. Time-share changes none.
            float expected = slot == 2 ? 20.0f : 5.0f;
            if (c.kind == 0 && (c.allPeriods || slot == c.column))
                expected = 42.0f;
            EXPECT_EQ(row.fValue[slot], expected) << slot;
        }
        if (c.column >= 0) {
            // Reads the value back by period code, the way the chart does, so storing and reading
            // must agree on the column.
            EXPECT_EQ(GetFormulaParamValue(0, c.period, f), 42.0f) << "the chart's value of the period";
            EXPECT_EQ(f->m_arrPeriodValue[1].fValue[c.column], 21.0f);
        }
        // A time-share chart keeps its value in the default, which a K-line chart leaves at 5.
        EXPECT_EQ(f->m_fDefault[0], c.kind == 0 ? 5.0f : 42.0f);
        EXPECT_EQ(f->m_arrPeriodValue[1].fValue[2], 21.0f); // the second parameter's value of 5 minutes stays
    }
}

// Keys typed as a person types them into the first value's box: Enter applies what was typed, Esc leaves the
// stored value as it was; both close the window.
TEST_F(ParamDialogTest, EnterAppliesAndEscCancels) {
    const struct {
        UINT key;
        INT_PTR result;
        float stored; // the first parameter's value of 5 minutes afterwards
    } cases[] = {{VK_RETURN, IDOK, 7.0f}, {VK_ESCAPE, IDCANCEL, 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CFormularContent* f = AddParamDefinition(2);
        Scripted<ParamDialog> dlg;
        dlg.period = 1; // 5 minutes
        dlg.m_strIndicator = u"PMA";
        CString typed;
        dlg.script = [&](Scripted<ParamDialog>& d) {
            // Moving the focus this way selects the edit's text, so the typed 7 replaces 20
            // instead of being added to it.
            d.GotoDlgCtrl(d.GetDlgItem(995));
            for (const UINT key : {UINT('7'), c.key}) {
                // Read just before the closing key, because the edit is gone once the window
                // closes.
                if (key == c.key)
                    typed = TextOf(d.GetDlgItem(995));
                ASSERT_TRUE(SimulateKeyInput(key, TRUE));
                ASSERT_TRUE(SimulateKeyInput(key, FALSE));
                // Simulated keys go through the message queue, so they need a moment before the
                // edit is read or the next key follows.
                PumpFor(20);
            }
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(typed, CString(u"7")) << "the typed 7 replaces the value";
        EXPECT_EQ(f->m_arrPeriodValue[0].fValue[2], c.stored);
    }
}

TEST_F(ParamDialogTest, AValueOutsideTheLimitsAsksAndTheSecondAnswerClamps) {
    struct Case {
        const char16_t* typed;
        int answer;
        int result;
        float stored;
    };
    // The limits are 1.5 and 100.7: with the second answer 500 is stored as 100.7 and -3 as 1.5.
    // With the first answer nothing is stored and 20 stays.
    const Case cases[] = {
        {u"500", MSGBOX_SECOND, IDOK, 100.7f},
        {u"-3", MSGBOX_SECOND, IDOK, 1.5f},
        {u"500", MSGBOX_FIRST, -1, 20.0f}, // back to the edit; the dialog stays (ended by the script's watchdog)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.typed)));
        CFormularContent* f = AddParamDefinition(2);
        boxes.texts.clear();
        // Queued before the dialog opens, because the answerer takes it from its timer as soon as
        // the box appears.
        boxes.answers = {c.answer};
        Scripted<ParamDialog> dlg;
        dlg.m_strIndicator = u"PMA";
        bool focusBack = false;
        dlg.script = [&](Scripted<ParamDialog>& d) {
            d.GetDlgItem(995)->SetWindowText(c.typed);
            d.SendMessage(WM_FORMULA_DLG_OK);
            // The message above returns only after the box was answered, so the focus seen here is
            // the one the dialog set afterwards.
            focusBack = CWnd::GetFocus() == d.GetDlgItem(995);
            if (c.result != IDOK)
                d.EndDialog(-1);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        ASSERT_EQ(boxes.texts.size(), 1u);
        CString question;
        // The question names the parameter counted from 1, so the first edit gives 1.
        question.Format(u"%s%d%s", LoadResText(4758), 1, LoadResText(4759));
        EXPECT_EQ(boxes.texts[0], question);
        EXPECT_EQ(f->m_arrPeriodValue[0].fValue[2], c.stored);
        if (c.answer == MSGBOX_FIRST) {
            EXPECT_TRUE(focusBack);
        }
    }
}

TEST_F(ParamDialogTest, RowsTheTableLacksReadAsTheDefaultAndAreAddedBeforeStoring) {
    // Passing false leaves out the period rows, so the dialog has only the defaults 5 and 6 to
    // show.
    CFormularContent* f = AddParamDefinition(2, false);
    ASSERT_TRUE(f->m_arrPeriodValue.empty());
    Scripted<ParamDialog> dlg;
    dlg.m_strIndicator = u"PMA";
    CString first, second;
    dlg.script = [&](Scripted<ParamDialog>& d) {
        first = TextOf(d.GetDlgItem(995));
        second = TextOf(d.GetDlgItem(989));
        d.GetDlgItem(989)->SetWindowText(u"9");
        d.SendMessage(WM_FORMULA_DLG_OK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(first, CString(u"5"));
    EXPECT_EQ(second, CString(u"6"));
    ASSERT_EQ(f->m_arrPeriodValue.size(), 2u);
    EXPECT_EQ(f->m_arrPeriodValue[0].fValue[2], 5.0f);
    EXPECT_EQ(f->m_arrPeriodValue[1].fValue[2], 9.0f);
    // The added row is filled with the default 6 before 9 goes into column 2, so the other periods
    // keep a usable value.
    EXPECT_EQ(f->m_arrPeriodValue[1].fValue[0], 6.0f);
}

TEST_F(ParamDialogTest, WithoutParametersItSaysSoAndEndsWithZero) {
    AddParamDefinition(0);
    Scripted<ParamDialog> dlg;
    dlg.m_strIndicator = u"PMA";
    // No script is needed: the dialog ends by itself after the fixture has answered its message
    // box.
    EXPECT_EQ(dlg.DoModal(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"PMA" + LoadResText(4710));
}

TEST_F(ParamDialogTest, RestoreSizeSpinAndPicture) {
    // Two parameters are shown in theme 0 and three in theme 1, so both layouts and both themes
    // are covered in two passes.
    for (int params : {2, 3}) {
        SCOPED_TRACE(params);
        SetTheme(params == 3 ? 1 : 0);
        CFormularContent* f = AddParamDefinition(params);
        Scripted<ParamDialog> dlg;
        dlg.m_strIndicator = u"PMA";
        int lower = 0, upper = 0;
        CString restored;
        int heightOverAnchor = 0;
        COLORREF background = 0, hiddenRow = 0;
        dlg.script = [&](Scripted<ParamDialog>& d) {
            d.m_spins[0].GetRange32(lower, upper);
            for (std::size_t k = 0; k < CKlineDlgChangeIndexParam::kRows; ++k) {
                const bool shown = static_cast<int>(k) < params;
                // Rows past the parameter count must be hidden as a whole: edit, spin and label.
                EXPECT_EQ(d.m_edits[k].IsWindowVisible() != FALSE, shown) << k;
                EXPECT_EQ(d.m_spins[k].IsWindowVisible() != FALSE, shown) << k;
                EXPECT_EQ(d.GetDlgItem(CKlineDlgChangeIndexParam::kLabelIds[k])->IsWindowVisible() != FALSE, shown);
            }
            // 77 differs from both the stored 20 and the default 5, so reading 5 afterwards proves
            // the restore.
            d.GetDlgItem(995)->SetWindowText(u"77");
            d.SendMessage(CKlineDlgChangeIndexParam::WM_ALL_PERIODS);
            d.SendMessage(CKlineDlgChangeIndexParam::WM_RESTORE_DEFAULTS);
            restored = TextOf(d.GetDlgItem(995));
            CRect rcWindow, rcAnchor;
            d.GetWindowRect(&rcWindow);
            // The lowest visible control depends on the row count, and the window's height is
            // measured from its bottom edge.
            d.GetDlgItem(params == 3 ? 979 : CKlineDlgChangeIndexParam::IDC_RESTORE)->GetWindowRect(&rcAnchor);
            heightOverAnchor = rcWindow.bottom - rcAnchor.bottom;
            d.Invalidate();
            EXPECT_FALSE(SaveWindow(d, params == 3 ? "formula_params_light" : "formula_params_dark").empty());
            // Lies 4 pixels below the anchor, within the 51 pixel strip that is checked below.
            background = WindowPixel(d, 8, rcAnchor.bottom - rcWindow.top + 4);
            // The fourth row's edit is hidden: the dialog's background shows where it lies.
            CRect rcHidden;
            // A hidden window still has a rectangle, which gives the place to sample.
            d.GetDlgItem(982)->GetWindowRect(&rcHidden);
            hiddenRow =
                WindowPixel(d, rcHidden.CenterPoint().x - rcWindow.left, rcHidden.CenterPoint().y - rcWindow.top);
            // Cancelled, so the 5 found in the definition afterwards cannot come from OK.
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        // The spin works in whole numbers: 1.5 becomes 1 and 100.7 becomes 100.
        EXPECT_EQ(lower, 1);
        EXPECT_EQ(upper, 100);
        EXPECT_EQ(restored, CString(u"5"));
        // Restore with all periods ticked writes the defaults at once.
        EXPECT_EQ(f->m_arrPeriodValue[0].fValue[2], 5.0f);
        EXPECT_EQ(heightOverAnchor, 26 + 25);
        EXPECT_EQ(background, CColorManager::GetInstance()->GetColor(48));
        EXPECT_EQ(hiddenRow, CColorManager::GetInstance()->GetColor(48));
    }
}

} // namespace
