/*
 * Opens the formula editor as a real modal dialog and drives it from a script that runs while it
 * is open. A test puts definitions into the shared store, sets the dialog's members to choose new
 * or existing, then types, presses OK or runs the formula test from inside the script. DoModal
 * returns when the dialog ends, and the store, the dialog's members and the recorded message boxes
 * are checked after that. Store, message boxes, formula tab and period keys are shared between
 * cases, so the tests reset them.
 */
#include <gtest/gtest.h>

#include "FormulaUiTestSupport.h"
#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "support/Contrast.h"
#include "support/Picture.h"
#include "ui/skin/PngButtonEx.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

using namespace formula_ui_test;

// The editor with the colour dialog answered by the test.
class Editor : public CKlineDlgEditIndecator {
public:
    // Three different channel values, so that a swap of red and blue would show in the text the
    // editor inserts.
    COLORREF picked = RGB(0x12, 0x34, 0x56);

protected:
    BOOL PickColor(COLORREF& clr) override {
        clr = picked;
        return TRUE;
    }
};

// Stores a definition with one parameter n, from 1 to 100 with default 5, and returns the store's
// entry found by its name. Tests that call it in a loop empty the list first, so the lookup cannot
// hit the entry of an earlier case.
CFormularContent* AddEditorDefinition(const char16_t* name, const char16_t* formula, int bSystem = 0) {
    auto* f = new CFormularContent;
    f->m_strName = name;
    f->m_strFormula = formula;
    f->m_bSystem = bSystem;
    // Every slot for a horizontal line has to hold the marker for "no line"; any other number, 0
    // included, would count as a line.
    std::fill(std::begin(f->m_fHorizLine), std::end(f->m_fHorizLine), FORMULA_NO_LINE);
    f->m_byParamCount = 1;
    f->m_strParamName[0] = u"n";
    f->m_fMax[0] = 100;
    f->m_fMin[0] = 1;
    f->m_fDefault[0] = 5;
    // Has to follow the parameter count and the default, since it builds the table of values per
    // period from them.
    f->ResetPeriodValues();
    Store().AddFormula(f);
    return Store().FindFormula(name);
}

// The ASSERT leaves only this helper, not the calling test, so a missing control is reported with
// its number and the script goes on to close the dialog.
void SetText(CWnd& dlg, int id, const CString& text) {
    CWnd* wnd = dlg.GetDlgItem(id);
    ASSERT_NE(wnd, nullptr) << id;
    wnd->SetWindowText(text);
}

class FormulaEditorTest : public FormulaUiTest {
protected:
    // A test below switches the formula tab, which is a global. Left at 2, it would make later new
    // definitions come up marked as frequently used.
    void TearDown() override {
        g_nFormulaTab = 0;
        FormulaUiTest::TearDown();
    }
};

TEST_F(FormulaEditorTest, OkRefusesBadNamesAndStoresGoodOnes) {
    struct Case {
        const char* what;
        const char16_t* name;
        const char16_t* formula;
        // What the message boxes return, in the order they appear. An empty list belongs to cases
        // where no question with a choice is expected, though a plain refusal may still show its
        // box.
        std::deque<int> answers;
        bool stored;
        CString message; // the first box, empty for none
    };
    // Ten characters are the longest name accepted. A formula that does not compile is not refused
    // outright: the user is asked, the first answer stores it as it is and the second goes back to
    // the editor.
    const Case cases[] = {
        {"ten characters", u"ABCDEFGHIJ", u"a:close", {}, true, u""},
        {"eleven characters", u"ABCDEFGHIJK", u"a:close", {}, false, LoadResText(4750)},
        {"STOCK FILTER with a blank", u"STOCK FILTER", u"a:close", {}, false, LoadResText(4713)},
        {"blanks only", u"   ", u"a:close", {}, false, LoadResText(4713)},
        {"a name already listed", u"TAKEN", u"a:close", {}, false, u"TAKEN" + LoadResText(4717)},
        {"a failing formula kept on the first answer", u"BAD", u"a:ma(close", {MSGBOX_FIRST}, true, LoadResText(4714)},
        {"a failing formula dropped on the second", u"BAD2", u"a:ma(close", {MSGBOX_SECOND}, false, LoadResText(4714)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store().m_listFormula.RemoveAll();
        AddEditorDefinition(u"TAKEN", u"a:open");
        boxes.texts.clear();
        boxes.answers = c.answers;
        Scripted<Editor> dlg;
        dlg.script = [&](Scripted<Editor>& d) {
            SetText(d, CKlineDlgEditScreenStock::IDC_NAME, c.name);
            d.m_editFormula.SetWindowText(c.formula);
            // SendMessage returns only after the editor has dealt with OK, so its message boxes
            // have been answered and the store is up to date on the next line.
            d.SendMessage(WM_FORMULA_DLG_OK);
            if (!c.stored)
                d.EndDialog(IDCANCEL); // OK stays open; a dialog OK should have ended runs into the watchdog
        };
        EXPECT_EQ(dlg.DoModal(), c.stored ? IDOK : IDCANCEL);
        // TAKEN is always there, so a stored definition makes two and a refused one leaves one.
        const int expectedCount = c.stored ? 2 : 1;
        EXPECT_EQ(Store().m_listFormula.GetCount(), expectedCount);
        if (c.message.IsEmpty()) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            ASSERT_FALSE(boxes.texts.empty());
            EXPECT_EQ(boxes.texts[0], c.message);
        }
        if (c.stored) {
            CFormularContent* f = Store().FindFormula(c.name);
            ASSERT_NE(f, nullptr);
            // After a successful OK the dialog points to the new entry in the store, which lets
            // its caller go on with that definition.
            EXPECT_EQ(dlg.m_pFormula, f);
            EXPECT_EQ(f->m_bSystem, 0);
            EXPECT_EQ(f->m_strFormula, CString(c.formula));
        }
    }
}

TEST_F(FormulaEditorTest, EditingChecksClashesBuiltInsAndLocks) {
    struct Case {
        const char* what;
        const char16_t* newName;
        int bSystem;
        const char16_t* lock2;
        std::deque<int> answers;
        bool stored;
        CString message;
    };
    // A clash with another definition has its own text here, 4715, where a new definition gets
    // 4717. Keeping the name MINE is no clash with itself. Changing a built-in one asks first, and
    // only the first answer goes through.
    const Case cases[] = {
        {"another definition's name", u"OTHER", 0, u"", {}, false, u"OTHER" + LoadResText(4715)},
        {"a built-in, second answer", u"MINE", 1, u"", {MSGBOX_SECOND}, false, LoadResText(4716)},
        {"a built-in, first answer", u"MINE", 1, u"", {MSGBOX_FIRST}, true, LoadResText(4716)},
        {"locked: nothing happens", u"MINE", 0, u"lock", {}, false, u""},
        {"renamed freely", u"MINE2", 0, u"", {}, true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store().m_listFormula.RemoveAll();
        AddEditorDefinition(u"OTHER", u"a:open");
        CFormularContent* mine = AddEditorDefinition(u"MINE", u"a:ma(close,n)", c.bSystem);
        // A non-empty second lock makes the editor show an empty formula and ignore OK without any
        // message box.
        mine->m_strLock2 = c.lock2;
        boxes.texts.clear();
        boxes.answers = c.answers;
        Scripted<Editor> dlg;
        // The original name decides what the dialog edits: the definition stored under it, or a
        // new one when it is empty.
        dlg.m_strOrigName = u"MINE";
        CString shownFormula;
        dlg.script = [&](Scripted<Editor>& d) {
            // Read before anything is typed, so it holds what the editor itself put into the box
            // at opening.
            shownFormula = d.m_editFormula.GetTextRange(0, -1);
            SetText(d, CKlineDlgEditScreenStock::IDC_NAME, c.newName);
            d.SendMessage(WM_FORMULA_DLG_OK);
            if (!c.stored)
                d.EndDialog(IDCANCEL); // OK stays open; a dialog OK should have ended runs into the watchdog
        };
        EXPECT_EQ(dlg.DoModal(), c.stored ? IDOK : IDCANCEL);
        // Checked through the pointer taken before the dialog opened: an edit changes the stored
        // object in place, even when its name changes.
        EXPECT_EQ(mine->m_strName, CString(c.stored ? c.newName : u"MINE"));
        EXPECT_EQ(shownFormula, CString(*c.lock2 ? u"" : u"a:ma(close,n)"));
        if (c.message.IsEmpty()) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            ASSERT_FALSE(boxes.texts.empty());
            EXPECT_EQ(boxes.texts[0], c.message);
        }
    }
}

// The keys of the editor, pressed through the platform's key path where the editor puts them as it opens: the
// formula box of a stored definition, the name box of a new one. Esc cancels the editor, Enter in the name box is its OK.
TEST_F(FormulaEditorTest, EscCancelsTheEditorAndEnterInTheNameBoxIsItsOk) {
    struct Case {
        const char* what;
        const char16_t* origName;
        int focusId;
        UINT key;
        int result;
    };
    const Case cases[] = {
        {"Esc on a stored definition", u"MINE", CKlineDlgEditScreenStock::IDC_FORMULA, VK_ESCAPE, IDCANCEL},
        {"Esc on a new definition", u"", CKlineDlgEditScreenStock::IDC_NAME, VK_ESCAPE, IDCANCEL},
        {"Enter in the name box", u"MINE", CKlineDlgEditScreenStock::IDC_NAME, VK_RETURN, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store().m_listFormula.RemoveAll();
        AddEditorDefinition(u"MINE", u"a:ma(close,n)");
        Scripted<Editor> dlg;
        dlg.m_strOrigName = c.origName;
        CWnd* focusAtOpening = nullptr;
        dlg.script = [&](Scripted<Editor>& d) {
            // Taken before the script moves the focus, so that it records the editor's own choice.
            // Only its address is compared later, and dlg is still alive then.
            focusAtOpening = CWnd::GetFocus();
            // Sets the focus explicitly so that each case sends its key to the intended box. Enter
            // is tried in the name box of a stored definition, whose name and formula are valid,
            // so that OK has nothing to refuse.
            if (CWnd* box = d.GetDlgItem(c.focusId))
                box->SetFocus();
            SimulateKeyInput(c.key, TRUE);
            SimulateKeyInput(c.key, FALSE);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        if (*c.origName)
            EXPECT_EQ(focusAtOpening, &dlg.m_editFormula);
    }
}

// A built-in definition's description and group show in the interface's language; saving keeps the store's own
// (simplified) words unless the user typed others.
TEST_F(FormulaEditorTest, BuiltInWordsShowInTheLanguageAndAreStoredInTheirOwnForm) {
    struct Case {
        const char* what;
        // With null the script does not touch the control. The editor then has to notice that the
        // English words on display are only a translation and must not be written over the stored
        // Chinese ones.
        const char16_t* typedDescription; // null: left as shown
        const char16_t* shownDescription;
        const char16_t* shownGroup;
        const char16_t* storedDescription;
    };
    const Case cases[] = {
        {"left as shown", nullptr, u"Moving Average Convergence Divergence", u"Trend", u"平滑异同移动平均线"},
        {"typed anew", u"My own words", u"Moving Average Convergence Divergence", u"Trend", u"My own words"},
    };
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store().m_listFormula.RemoveAll();
        // The 1 marks the definition as built in, which is what makes its description and group
        // appear translated. It also brings up the question answered below.
        CFormularContent* macd = AddEditorDefinition(u"MACD", u"a:ma(close,n)", 1);
        macd->m_strDescription = u"平滑异同移动平均线";
        macd->m_strGroup = u"趋势型";
        boxes.texts.clear();
        boxes.answers = {MSGBOX_FIRST}; // yes, change the built-in definition
        Scripted<Editor> dlg;
        dlg.m_strOrigName = u"MACD";
        CString description, group;
        dlg.script = [&](Scripted<Editor>& d) {
            d.GetDlgItemText(CKlineDlgEditScreenStock::IDC_DESCRIPTION, description);
            d.GetDlgItemText(CKlineDlgEditScreenStock::IDC_GROUP, group);
            if (c.typedDescription)
                SetText(d, CKlineDlgEditScreenStock::IDC_DESCRIPTION, c.typedDescription);
            d.SendMessage(WM_FORMULA_DLG_OK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(description, CString(c.shownDescription));
        EXPECT_EQ(group, CString(c.shownGroup));
        EXPECT_EQ(macd->m_strDescription, CString(c.storedDescription));
        // The group is not retyped in either case, so it keeps its stored form even when the
        // description is replaced.
        EXPECT_EQ(macd->m_strGroup, CString(u"趋势型"));
    }
}

TEST_F(FormulaEditorTest, ParametersLinesAndThePerPeriodTable) {
    struct Row {
        const char16_t* name;
        const char16_t* max;
        const char16_t* min;
        const char16_t* def;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        const char16_t* lines;
        int count;
        // The table survives as long as the parameters keep their number and names. Changing a
        // limit leaves it alone; renaming n or adding m builds it anew from the defaults.
        bool rebuilt; // the per-period table back to the defaults
        std::vector<float> horizLines;
    };
    // In the third case the empty second row ends the list, so m in the third row is lost and the
    // count stays 1. Its lines are separated by CR LF instead of a semicolon and are still read as
    // 20 and 80.
    const Case cases[] = {
        {"a maximum changed keeps the table", {{u"n", u"50", u"1", u"5"}}, u"1;2", 1, false, {1, 2}},
        {"a renamed parameter rebuilds it", {{u"len", u"100", u"1", u"5"}}, u"", 1, true, {}},
        {"a gap drops the later row",
         {{u"n", u"100", u"1", u"5"}, {u"", u"", u"", u""}, {u"m", u"9", u"1", u"2"}},
         u"20\r\n80",
         1,
         false,
         {20, 80}},
        {"a second parameter rebuilds it",
         {{u"n", u"100", u"1", u"5"}, {u"m", u"9", u"1", u"2"}},
         u"1;2;3;4;5;6;7",
         2,
         true,
         {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store().m_listFormula.RemoveAll();
        CFormularContent* f = AddEditorDefinition(u"P", u"a:ma(close,n)");
        // A value of its own in one slot, different from the default 5, makes a rebuilt table
        // visible: slot 3 reads 5 again after a rebuild and 33 otherwise.
        f->m_arrPeriodValue[0].fValue[3] = 33.0f;
        Scripted<Editor> dlg;
        dlg.m_strOrigName = u"P";
        dlg.script = [&](Scripted<Editor>& d) {
            for (std::size_t r = 0; r < c.rows.size(); ++r) {
                // The four control numbers of a row come in the order name, maximum, minimum,
                // default, the same as in Row.
                const auto& ids = CKlineDlgEditScreenStock::kParamIds[r];
                SetText(d, ids[0], c.rows[r].name);
                SetText(d, ids[1], c.rows[r].max);
                SetText(d, ids[2], c.rows[r].min);
                SetText(d, ids[3], c.rows[r].def);
            }
            SetText(d, CKlineDlgEditScreenStock::IDC_LINES, c.lines);
            // The formula has to compile in every case or OK would ask about it. With one
            // parameter it uses none at all, so renaming n to len does not break it; with two it
            // uses both n and m.
            d.m_editFormula.SetWindowText(c.count == 2 ? u"a:ma(close,n)+m" : u"a:ma(close,5)");
            d.SendMessage(WM_FORMULA_DLG_OK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(f->m_byParamCount, c.count);
        ASSERT_EQ(static_cast<int>(f->m_arrPeriodValue.size()), c.count);
        EXPECT_EQ(f->m_arrPeriodValue[0].fValue[3], c.rebuilt ? 5.0f : 33.0f);
        // Goes through all slots and not just the given ones, so lines left over from an earlier
        // state would be found too.
        for (std::size_t i = 0; i < FORMULA_HORIZ_LINES; ++i)
            EXPECT_EQ(f->m_fHorizLine[i], i < c.horizLines.size() ? c.horizLines[i] : FORMULA_NO_LINE) << i;
        // No case touches the term, so the editor stores this same value each time.
        EXPECT_EQ(f->m_strTerm, CString(u"中期"));
    }
}

// A default changed in the editor is what the charts draw with: every period still at the old default takes the
// new one (an own indicator made with 10 and edited to 14 before its first use draws with 14 on every period); a
// value set for one period in the parameter window stays.
TEST_F(FormulaEditorTest, AChangedDefaultReachesThePeriodsThatKeptTheOldOne) {
    struct Case {
        const char* what;
        const char16_t* typed; // the default typed
        float typedValue;
        // The editor cannot tell a value set by hand from an untouched one when both equal the old
        // default. With 5 the slot follows the new default, with 33 it stays.
        float ownValue;          // slot 3's value before, set for that period alone unless it is the old default 5
        float expectedElsewhere; // what the chart reads on every other period
        float expectedSlot3;
    };
    const Case cases[] = {
        {"never set for a period", u"14", 14.0f, 5.0f, 14.0f, 14.0f},
        {"one period set on its own", u"14", 14.0f, 33.0f, 14.0f, 33.0f},
        {"the default unchanged", u"5", 5.0f, 33.0f, 5.0f, 33.0f},
    };
    // The place of a period in this list is its slot in the table, counted from 0: period 30 is
    // slot 3, the one given its own value above.
    SetFormulaPeriodKeys({1, 5, 15, 30, 60});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store().m_listFormula.RemoveAll();
        CFormularContent* f = AddEditorDefinition(u"MOM1", u"a:close-ref(close,n)");
        f->m_arrPeriodValue[0].fValue[3] = c.ownValue;
        Scripted<Editor> dlg;
        dlg.m_strOrigName = u"MOM1";
        dlg.script = [&](Scripted<Editor>& d) {
            SetText(d, CKlineDlgEditScreenStock::kParamIds[0][3], c.typed);
            d.SendMessage(WM_FORMULA_DLG_OK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(f->m_fDefault[0], c.typedValue);
        // 1440 is not among the keys and has no slot of its own, so it shows that a period outside
        // the list reads the default.
        for (const int period : {1, 5, 15, 60, 1440})
            EXPECT_EQ(GetFormulaParamValue(0, period, f), c.expectedElsewhere) << period;
        EXPECT_EQ(GetFormulaParamValue(0, 30, f), c.expectedSlot3);
    }
    // The keys are global, so they are emptied again for the tests that follow.
    SetFormulaPeriodKeys({});
}

// The count covers definitions that are frequently used and drawn in a pane of their own. The
// change is therefore (isCommon and not isMain) minus (wasCommon and not wasMain): marked before
// and after but moved to the main chart, {1, 0, 1, 1}, gives 0 - 1 = -1.
TEST_F(FormulaEditorTest, FrequentlyUsedOwnPaneCount) {
    struct Case {
        int wasCommon, wasMain, isCommon, isMain, change;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 1}, {0, 1, 1, 1, 0},  {0, 0, 0, 0, 0}, {1, 0, 0, 0, -1}, {1, 1, 0, 1, 0},
        {1, 0, 1, 0, 0}, {1, 0, 1, 1, -1}, {1, 1, 1, 0, 1}, {1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wasCommon << c.wasMain << c.isCommon << c.isMain);
        Store().m_listFormula.RemoveAll();
        CFormularContent* f = AddEditorDefinition(u"C", u"a:ma(close,n)");
        f->m_bCommon = c.wasCommon;
        f->m_bMainChart = static_cast<BYTE>(c.wasMain);
        Scripted<Editor> dlg;
        dlg.m_strOrigName = u"C";
        // The caller hands in the present count and reads the corrected one after OK. Starting
        // from 6 rather than 0 shows that the editor adjusts the number and does not count afresh.
        dlg.m_nCommonSubCount = 6;
        dlg.script = [&](Scripted<Editor>& d) {
            static_cast<CButton*>(d.GetDlgItem(CKlineDlgEditScreenStock::IDC_COMMON))
                ->SetCheck(c.isCommon ? BST_CHECKED : BST_UNCHECKED);
            static_cast<CButton*>(d.GetDlgItem(CKlineDlgEditScreenStock::IDC_MAIN_CHART))
                ->SetCheck(c.isMain ? BST_CHECKED : BST_UNCHECKED);
            // The two placement buttons are set one by one to opposite states, so that exactly one
            // of them is checked when OK reads them.
            static_cast<CButton*>(d.GetDlgItem(CKlineDlgEditScreenStock::IDC_OWN_PANE))
                ->SetCheck(c.isMain ? BST_UNCHECKED : BST_CHECKED);
            d.SendMessage(WM_FORMULA_DLG_OK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nCommonSubCount, 6 + c.change);
        EXPECT_EQ(f->m_bCommon, c.isCommon);
    }
}

TEST_F(FormulaEditorTest, ANewDefinitionFromTheFrequentlyUsedViewComesMarked) {
    // Tab 2 is the view of frequently used formulas. It is set before the dialog opens, because
    // the mark and the disabled check box are already looked at in the script.
    g_nFormulaTab = 2;
    Scripted<Editor> dlg;
    BOOL boxEnabled = TRUE;
    dlg.script = [&](Scripted<Editor>& d) {
        boxEnabled = d.GetDlgItem(CKlineDlgEditScreenStock::IDC_COMMON)->IsWindowEnabled();
        SetText(d, CKlineDlgEditScreenStock::IDC_NAME, u"NEWONE");
        d.m_editFormula.SetWindowText(u"a:close");
        d.SendMessage(WM_FORMULA_DLG_OK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The box is disabled, so the user cannot take the mark off while adding from this view, and
    // the stored definition must carry it.
    EXPECT_FALSE(boxEnabled);
    ASSERT_NE(Store().FindFormula(u"NEWONE"), nullptr);
    EXPECT_EQ(Store().FindFormula(u"NEWONE")->m_bCommon, 1);
}

TEST_F(FormulaEditorTest, TheTestNamesTheFaultAndPutsTheFocusOnIt) {
    struct Case {
        const char* what;
        int row;
        const char16_t* def;
        const char16_t* lines;
        const char16_t* formula;
        // The code leads to the control: 14 is row 1, column 4, and 64 is row 6, column 4, whose
        // edit box is on the second page. 1002 leads to the lines box, and a code below the
        // parameter range, here 4 for the unclosed bracket, is a place in the formula.
        int code;
        int focusId; // 0: the formula box
        int page;
    };
    const Case cases[] = {
        {"passes", 0, u"5", u"", u"a:ma(close,n)", -1, 0, 0},
        {"default outside, row 1", 0, u"500", u"", u"a:ma(close,n)", 14, 944, 0},
        {"default outside, row 6: the second page", 5, u"500", u"", u"a:ma(close,n)", 64, 940, 1},
        {"a letter in the lines", 0, u"5", u"1;a", u"a:ma(close,n)", 1002, CKlineDlgEditScreenStock::IDC_LINES, 0},
        {"compile fault: the engine's place", 0, u"5", u"", u"a:ma(close,n", 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted<Editor> dlg;
        CString status;
        CWnd* focus = nullptr;
        CWnd* expectedFocus = nullptr;
        long caret = -1, caretEnd = -1;
        dlg.script = [&](Scripted<Editor>& d) {
            // All rows up to the tested one are filled, because an empty name would end the list
            // early. The earlier rows get the valid default 5, so the only parameter fault is in
            // the last one, where 500 exceeds the maximum of 100.
            for (int r = 0; r <= c.row; ++r) {
                d.m_strParam.cell[r][0] = r == 0 ? u"n" : CString(u"p") + CString(static_cast<char16_t>(u'0' + r));
                d.m_strParam.cell[r][1] = u"100";
                d.m_strParam.cell[r][2] = u"1";
                d.m_strParam.cell[r][3] = r == c.row ? c.def : u"5";
            }
            // Moves the table from the member into the edit boxes. The script writes to the member
            // because row 6 belongs to the second page, which is not the one showing when the
            // dialog opens.
            d.UpdateData(FALSE);
            SetText(d, CKlineDlgEditScreenStock::IDC_LINES, c.lines);
            d.m_editFormula.SetWindowText(c.formula);
            d.SendMessage(CKlineDlgEditScreenStock::WM_TEST);
            status = TextOf(d.GetDlgItem(CKlineDlgEditScreenStock::IDC_STATUS));
            // Focus, caret and page are read while the dialog is still open; after EndDialog the
            // controls no longer have them.
            focus = CWnd::GetFocus();
            expectedFocus = c.focusId ? d.GetDlgItem(c.focusId) : &d.m_editFormula;
            d.m_editFormula.GetSel(caret, caretEnd);
            // The page number and the tab bar are separate states and have to change together when
            // a fault is on the other page.
            EXPECT_EQ(d.m_nParamPage, c.page);
            EXPECT_EQ(d.m_tabParams.GetCurSel(), c.page);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        EXPECT_EQ(dlg.m_nErrorPos, c.code);
        EXPECT_EQ(status, c.code == -1 ? LoadResText(4918) : dlg.m_strError);
        EXPECT_EQ(focus, expectedFocus);
        // Only a fault in the formula moves the caret, and it becomes a plain caret without a
        // selection: both ends equal the code.
        if (c.focusId == 0 && c.code != -1) {
            EXPECT_EQ(caret, c.code);
            EXPECT_EQ(caretEnd, c.code);
        }
    }
}

// 测试 on an empty formula gives its own verdict, whatever the test before it said.
TEST_F(FormulaEditorTest, TheTestOfAnEmptyFormulaNamesItWhateverCameBefore) {
    const struct {
        const char* what;
        const char16_t* before;
        UINT beforeText; // 0: the engine's own message
    } cases[] = {
        {"after a pass", u"a:ma(close,5)", 4918},
        {"after a fault", u"a:ma(close,5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted<Editor> dlg;
        CString first, second;
        dlg.script = [&](Scripted<Editor>& d) {
            d.m_editFormula.SetWindowText(c.before);
            d.SendMessage(CKlineDlgEditScreenStock::WM_TEST);
            first = TextOf(d.GetDlgItem(CKlineDlgEditScreenStock::IDC_STATUS));
            // Only blanks, which count as an empty formula. The same dialog is used for both
            // tests, so a verdict or fault place kept from the first one would show up in the
            // second.
            d.m_editFormula.SetWindowText(u"  ");
            d.SendMessage(CKlineDlgEditScreenStock::WM_TEST);
            second = TextOf(d.GetDlgItem(CKlineDlgEditScreenStock::IDC_STATUS));
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        if (c.beforeText)
            EXPECT_EQ(CStringToUtf8(first), CStringToUtf8(LoadResText(c.beforeText)));
        else
            EXPECT_FALSE(first.IsEmpty());
        EXPECT_EQ(CStringToUtf8(second), CStringToUtf8(LoadResText(4931)));
        EXPECT_NE(dlg.m_nErrorPos, -1);
    }
}

TEST_F(FormulaEditorTest, TypingColoursEveryTokenAndKeepsTheCaret) {
    // A number, operators, a declared variable, a colour literal, functions, a parameter, a trailing ";".
    const char16_t* formula = u"x:=close*2+ma(close,n);a:x,colorff0000;";
    CFormularContent* f = AddEditorDefinition(u"COL", u"a:close");
    (void)f;
    Scripted<Editor> dlg;
    dlg.m_strOrigName = u"COL";
    std::vector<COLORREF> colours, afterIncomplete;
    long selStart = -1, selEnd = -1;
    const int length = CString(formula).GetLength();
    // Selects the single character and reads its format, which moves the selection. The caret
    // therefore has to be read before the first call and put back before typing goes on.
    auto colourOf = [](CRichEditFormular& box, int i) {
        box.SetSel(i, i + 1);
        CHARFORMAT cf{};
        box.GetSelectionCharFormat(cf);
        return cf.crTextColor;
    };
    dlg.script = [&](Scripted<Editor>& d) {
        d.m_editFormula.SetWindowText(u"");
        d.m_editFormula.SetFocus();
        // Sends the characters one at a time, as a keyboard would, so the editor recolours after
        // each and passes through many texts that do not compile. The caret must still be at the
        // end when all are in.
        for (const char16_t* p = formula; *p; ++p)
            d.m_editFormula.SendMessage(WM_CHAR, *p, 1);
        d.m_editFormula.GetSel(selStart, selEnd);
        for (int i = 0; i < length; ++i)
            colours.push_back(colourOf(d.m_editFormula, i));
        d.Invalidate();
        EXPECT_FALSE(SaveWindow(d, "formula_editor_dark").empty());
        // An incomplete statement keeps the colours of the last text that compiled.
        d.m_editFormula.SetSel(length, length);
        d.m_editFormula.SendMessage(WM_CHAR, u'+', 1);
        // Stops at the old length, so the added plus sign is left out and the two lists can be
        // compared directly.
        for (int i = 0; i < length; ++i)
            afterIncomplete.push_back(colourOf(d.m_editFormula, i));
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    EXPECT_EQ(selStart, length);
    EXPECT_EQ(selEnd, length);
    EXPECT_EQ(afterIncomplete, colours);
    // Against the engine's own record of the same text.
    CString lower = formula;
    RegisterSin2Function();
    CFormularCompute engine(nullptr, lower);
    // Has to be set before Compile, which is when the tokens are recorded.
    engine.m_bRecordTokens = TRUE;
    // The same parameter and default as in the stored definition COL; without it the engine would
    // not know the name n.
    engine.AddParameter(u"n", 5);
    engine.Compile();
    ASSERT_EQ(engine.m_nErrorPos, -1);
    // The loop below indexes the list by text position, so a script that did not run or a text
    // that came out shorter has to stop the test here.
    ASSERT_EQ(colours.size(), static_cast<std::size_t>(CString(formula).GetLength()));
    for (int j = 0; j < engine.m_nTokenCount; ++j) {
        // A token's colour runs from its start to the start of the next one, and the last token's
        // to the end of the text. In "x:=close" that makes x one character, the assignment two and
        // close the rest.
        const int start = engine.m_arrTokens[static_cast<std::size_t>(j)].nPos;
        const int end = j + 1 < engine.m_nTokenCount ? engine.m_arrTokens[static_cast<std::size_t>(j) + 1].nPos
                                                     : static_cast<int>(colours.size());
        COLORREF expected = 0;
        ASSERT_TRUE(GetFormulaTokenColor(engine.m_arrTokens[static_cast<std::size_t>(j)].nClass, expected));
        for (int i = start; i < end; ++i)
            EXPECT_EQ(colours[static_cast<std::size_t>(i)], expected) << "character " << i;
    }
}

TEST_F(FormulaEditorTest, ARefusedParameterNameSaysSoAtEveryChangeAndColoursNothing) {
    AddEditorDefinition(u"R", u"a:close");
    // Written straight into the store, because the editor would refuse a parameter named like the
    // function ma when it is typed and confirmed.
    Store().FindFormula(u"R")->m_strParamName[0] = u"ma";
    Scripted<Editor> dlg;
    dlg.m_strOrigName = u"R";
    std::size_t afterOpen = 0;
    dlg.script = [&](Scripted<Editor>& d) {
        afterOpen = boxes.texts.size();
        d.m_editFormula.SetFocus();
        d.m_editFormula.SetSel(-1, -1);
        d.m_editFormula.SendMessage(WM_CHAR, u'+', 1);
        d.m_editFormula.SendMessage(WM_CHAR, u'1', 1);
        // Gives pending messages and timers time to run, so a box that came late or twice would
        // still be in the count below.
        PumpFor(80);
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    EXPECT_EQ(afterOpen, 1u); // the first colouring at the opening
    // One box at the opening and one for each of the two characters typed: 1 + 2 = 3.
    ASSERT_EQ(boxes.texts.size(), 3u);
    for (const CString& text : boxes.texts)
        EXPECT_EQ(text, LoadResText(4718));
}

TEST_F(FormulaEditorTest, InsertColourAndPicture) {
    for (int theme = 0; theme < 2; ++theme) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        Store().m_listFormula.RemoveAll();
        AddEditorDefinition(u"PIC", u"a:ma(close,n);");
        Scripted<Editor> dlg;
        dlg.m_strOrigName = u"PIC";
        CString text;
        COLORREF background = 0, frame = 0;
        dlg.script = [&](Scripted<Editor>& d) {
            // The password edit masks what it shows.
            EXPECT_TRUE(d.GetDlgItem(CKlineDlgEditScreenStock::IDC_PASSWORD)->GetStyle() & ES_PASSWORD);
            // Offset 13 lies between the closing bracket and the semicolon of "a:ma(close,n);", so
            // the colour has to be put inside the statement and not after it.
            d.m_editFormula.SetSel(13, 13);
            d.SendMessage(CKlineDlgEditScreenStock::WM_INSERT_COLOR);
            text = d.m_editFormula.GetTextRange(0, -1);
            d.Invalidate();
            EXPECT_FALSE(SaveWindow(d, theme ? "formula_editor_light" : "formula_editor_dark2").empty());
            CRect rcWindow, rcClient;
            d.GetWindowRect(&rcWindow);
            CPoint origin(0, 0);
            d.ClientToScreen(&origin);
            // The captured picture starts at the corner of the whole window, frame and title
            // included, while the probe points are meant from the client area. This offset
            // converts one into the other.
            const int ox = origin.x - rcWindow.left, oy = origin.y - rcWindow.top;
            background = WindowPixel(d, ox + 3, oy + 3);
            frame = WindowPixel(d, ox + 11, oy + 180);
            // The parameter pages' tab bar follows the skin: the selected tab's words read on its own ground, as
            // do the labels on the dialog's.
            Picture picture;
            ASSERT_TRUE(CaptureWindowPixels(d.m_hWnd, picture.pixels, picture.width, picture.height));
            // Takes the rectangle by value, so the caller's copy stays as it is. It goes from the
            // control's coordinates to the screen and from there to the picture's own corner.
            auto inWindow = [&](CWnd& control, CRect rc) {
                control.ClientToScreen(&rc);
                rc.OffsetRect(-rcWindow.left, -rcWindow.top);
                return rc;
            };
            CRect tab = inWindow(d.m_tabParams, CRect(d.m_tabParams.GetTabs()[0].rect));
            // Drawn in by two pixels on each side, so the tab's border does not get into the
            // search for the ground colour.
            tab.DeflateRect(2, 2);
            const COLORREF selFill = CColorManager::GetInstance()->GetColor(91);
            EXPECT_EQ(Contrast::BackgroundIn(picture, tab), selFill);
            // The words are measured against the ground the tab should have, so text drawn in a
            // colour too close to it fails even when the ground itself is right.
            EXPECT_GE(Contrast::OfGlyph(picture, tab, selFill), Contrast::kFigure);
            CWnd* label = d.GetDlgItem(1054);
            ASSERT_NE(label, nullptr);
            CRect rcLabel;
            label->GetClientRect(&rcLabel);
            const CRect labelBox = inWindow(*label, rcLabel);
            EXPECT_EQ(Contrast::BackgroundIn(picture, labelBox), CColorManager::GetInstance()->GetColor(48));
            EXPECT_GE(Contrast::OfGlyph(picture, labelBox, CColorManager::GetInstance()->GetColor(48)),
                      Contrast::kFigure);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        // A COLORREF holds blue in the high byte and red in the low one, so the picked colour
        // 0x12, 0x34, 0x56 is written as 563412. The editor adds the comma itself.
        EXPECT_EQ(text, CString(u"a:ma(close,n),COLOR563412;"));
        // The expected colours are looked up while this pass's theme is still in force; each pass
        // of the loop compares with its own skin.
        EXPECT_EQ(background, CColorManager::GetInstance()->GetColor(48));
        EXPECT_EQ(frame, CColorManager::GetInstance()->GetColor(166));
    }
}

} // namespace

// Every label, check box, radio and button of the editor shows its words whole in the three interface languages:
// the width the platform measures for the words in the control's font (plus the check mark's room on check
// boxes and radios, and the edges of a push button) fits the control.
TEST_F(FormulaEditorTest, EveryWordFitsItsControlInEveryLanguage) {
    constexpr int kMarkRoom = 20;   // check box or radio mark and its gap before the words
    constexpr int kButtonEdges = 6; // a push button's frame and padding, both sides
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        Scripted<Editor> dlg;
        int measured = 0;
        dlg.script = [&](Scripted<Editor>& d) {
            // Walks the dialog's direct children in window order, so a control added later is
            // measured without being listed here.
            for (CWnd* child = d.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
                CString word;
                child->GetWindowText(word);
                if (!child->IsWindowVisible() || word.IsEmpty())
                    continue;
                auto* image = dynamic_cast<CPngButtonEx*>(child); // draws its words centred, cut with an ellipsis
                const bool label = dynamic_cast<CStatic*>(child) != nullptr;
                auto* button = dynamic_cast<CButton*>(child);
                // Edit boxes and other controls with content of their own are passed over, since
                // their text may be longer than the box.
                if (!label && !button && !image)
                    continue;
                // The low bits of the style are a button type only on a button; on a label they
                // mean something else, which is why the next line asks for button first.
                const DWORD type = child->GetStyle() & BS_TYPEMASK;
                const bool marked = button && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX ||
                                               type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON);
                CClientDC dc(child);
                // The width depends on the font: an image button draws with its own, other
                // controls with the one set on them, or the dialog's if none is set.
                CFont* font = image ? image->m_pTextFont : child->GetFont() ? child->GetFont() : d.GetFont();
                CFont* old = dc.SelectObject(font);
                // A check box whose words take 40 pixels needs 40 + 20 = 60, a push button with
                // the same words 46, a label or an image button just the 40.
                const int needs = dc.GetTextExtent(word).cx + (label || image ? 0 : marked ? kMarkRoom : kButtonEdges);
                // The old font goes back in before the device context is released at the end of
                // the block, so that it does not go away with the control's font still selected.
                dc.SelectObject(old);
                CRect rc;
                child->GetClientRect(&rc);
                EXPECT_LE(needs, rc.Width()) << "cut: " << CStringToUtf8(word);
                ++measured;
            }
            PumpFor(50);
            Picture shown;
            EXPECT_TRUE(shown.Take(d.m_hWnd, "formula-editor-words-" + std::to_string(lang)));
            d.SendMessage(WM_FORMULA_DLG_CANCEL);
        };
        dlg.DoModal();
        // Guards against an empty pass: if the walk found no controls, the width checks would
        // never have run and the test would succeed without proving anything.
        EXPECT_GE(measured, 20);
    }
}

// 测试 on a formula that calls an unknown function: the status line names the function as typed and where it stands,
// whole in its line in the three interface languages, and the caret stands at the name.
TEST_F(FormulaEditorTest, TheTestNamesAnUnknownFunctionWholeInTheStatusLine) {
    SetFormulaTextHook(&LoadResText); // the engine's texts by number, as the program sets them
    const CString formula = u"ZZ:MA(CLOSE,5)-MA(CLOSE,20);YY:FOO(CLOSE);";
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(lang);
        EXPECT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        Scripted<Editor> dlg;
        dlg.script = [&](Scripted<Editor>& d) {
            d.m_editFormula.SetWindowText(formula);
            // Calls the test directly instead of sending the message, on the same code path the
            // status line and the caret depend on.
            d.TestFormula();
            CWnd* status = d.GetDlgItem(CKlineDlgEditScreenStock::IDC_STATUS);
            ASSERT_NE(status, nullptr);
            CString shown;
            status->GetWindowText(shown);
            EXPECT_NE(shown.Find(u"FOO"), -1) << CStringToUtf8(shown);
            // The message counts from 1 and the caret from 0, so the same place is 32 in the text
            // and 31 in the selection checked further down.
            EXPECT_NE(shown.Find(u"32"), -1) << CStringToUtf8(shown);
            EXPECT_EQ(shown.Find(LoadResText(FORMULA_TEXT_BAD_COLOR)), -1) << CStringToUtf8(shown);
            // Measured with the status line's own font, or the dialog's if it has none. The
            // message grows with the name and differs by language, so each of the three is checked
            // for being cut.
            CClientDC dc(status);
            CFont* old = dc.SelectObject(status->GetFont() ? status->GetFont() : d.GetFont());
            const int needs = dc.GetTextExtent(shown).cx;
            dc.SelectObject(old);
            CRect rc;
            status->GetClientRect(&rc);
            EXPECT_LE(needs, rc.Width()) << "cut: " << CStringToUtf8(shown);
            long from = -1, to = -1;
            d.m_editFormula.GetSel(from, to);
            EXPECT_EQ(from, 31);
            PumpFor(50);
            Picture picture;
            EXPECT_TRUE(picture.Take(d.m_hWnd, "formula-editor-unknown-function-" + std::to_string(lang)));
            d.SendMessage(WM_FORMULA_DLG_CANCEL);
        };
        dlg.DoModal();
    }
    // The hook is global and the fixture does not remove it, so the test does.
    SetFormulaTextHook(nullptr);
}

// In the traditional interface the editor's words are in traditional characters, a new definition's and an edited
// one's alike: the group box names the all-indicators group 全部指標 (the store keeps its simplified form), the
// parameter page tabs and the labels read 參數, none holds a simplified character.
TEST_F(FormulaEditorTest, TheTraditionalEditorShowsNoSimplifiedCharacter) {
    // Simplified characters whose traditional form differs, among those the editor's words use.
    const std::u16string simplified = u"参数组标图设选择认线删码输说释颜测试显叠预称确种态价额总项关闭页";
    EXPECT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_TRADITIONAL_CHINESE));
    AddEditorDefinition(u"OLD", u"a:ma(close,n)");
    // One hit is enough to fail a text. The characters in the list are single UTF-16 units, so
    // comparing unit by unit finds them.
    const auto simplifiedIn = [&](const CString& text) {
        for (int i = 0; i < text.GetLength(); ++i)
            if (simplified.find(text[i]) != std::u16string::npos)
                return true;
        return false;
    };
    // The empty name opens a new definition, which gets its group from the dialog member set
    // below; OLD takes it from the store. Both ways have to end in the same translated words.
    for (const char16_t* orig : {u"", u"OLD"}) {
        SCOPED_TRACE(orig[0] ? "an edited definition" : "a new definition");
        Store().FindFormula(u"OLD")->m_strGroup = u"全部指标";
        Scripted<Editor> dlg;
        dlg.m_strOrigName = orig;
        dlg.m_strGroup = u"全部指标"; // the stored form the formula manager hands a new definition
        dlg.script = [&](Scripted<Editor>& d) {
            CString group;
            d.GetDlgItem(CKlineDlgEditScreenStock::IDC_GROUP)->GetWindowText(group);
            EXPECT_EQ(CStringToUtf8(group), "全部指標");
            int seen = 0;
            for (CWnd* child = d.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
                CString text;
                child->GetWindowText(text);
                // The formula box is left out because it holds the definition's own text and not
                // words of the interface.
                if (!child->IsWindowVisible() || text.IsEmpty() || child == &d.m_editFormula)
                    continue;
                ++seen;
                EXPECT_FALSE(simplifiedIn(text)) << CStringToUtf8(text);
            }
            // The tab captions are kept in the tab control's list and not as child windows, so the
            // walk above does not see them.
            for (const auto& tab : d.m_tabParams.GetTabs()) {
                ++seen;
                EXPECT_FALSE(simplifiedIn(tab.strText)) << CStringToUtf8(tab.strText);
            }
            EXPECT_GE(seen, 20);
            d.SendMessage(WM_FORMULA_DLG_CANCEL);
        };
        dlg.DoModal();
    }
}
