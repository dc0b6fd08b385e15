// The grid's in-place editors driven as a user drives them: a key or a click starts the edit, characters
// and keys go to the editor, and Return, Tab, Escape, the arrows or a click elsewhere end it; what the grid
// and its owner see at each step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"
#include "src/trade/tickets/TypedFigures.h"
#include "ui/grid/GridCellCombo.h"
#include "ui/grid/InPlaceEdit.h"
#include "ui/grid/InPlaceList.h"
#include "ui/skin/NumSpinCtrl.h"

namespace {

// What an in-place editor reported to the grid.
struct EditorReport {
    UINT code;
    int row;
    int col;
    CString text;
    LPARAM lastKey;
};

// A grid that notes the notifications its in-place editors send it before handling them.
class RecordingGrid : public CGridCtrl {
public:
    std::vector<EditorReport> reports;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY) {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            if (hdr && hdr->idFrom == IDC_GRID_INPLACE_EDIT) {
                const auto* info = reinterpret_cast<const GV_DISPINFO*>(lParam);
                reports.push_back({hdr->code, info->item.row, info->item.col, info->item.strText, info->item.lParam});
            }
        }
        return CGridCtrl::WindowProc(message, wParam, lParam);
    }
    int Count(UINT code) const {
        int n = 0;
        for (const EditorReport& r : reports)
            n += r.code == code;
        return n;
    }
};

class GridEditTest : public GridUserTest<RecordingGrid> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 42));
        FillPriceGrid(grid, 30, 5); // header 24, rows of 20, columns of 72
        for (int row = 1; row < grid.GetRowCount(); ++row)
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                grid.GetCell(row, col)->SetNumericEdit(1, nullptr, 0, nullptr);
        // The range every number typed must fall in when an edit ends (0 to 0 until set: only 0 passes).
        grid.m_fNumericMin = 0.0f;
        grid.m_fNumericMax = 99999.0f;
        PumpFor(20);
        host.events.clear();
    }
    void TearDown() override { PumpFor(10); }

    // Focuses the cell with a click (which does not start an edit while edits start on a double-click).
    void Focus(int row, int col) {
        Click(Centre(row, col));
        ASSERT_EQ(grid.GetFocusCell(), CCellID(row, col));
    }
    CWnd* EditWnd(int row, int col) {
        CGridCellBase* pCell = grid.GetCell(row, col);
        return pCell ? pCell->GetEditWnd() : nullptr;
    }
    CInPlaceEdit* Editor(int row, int col) { return dynamic_cast<CInPlaceEdit*>(EditWnd(row, col)); }
    // Characters typed into the window that has the focus, as the keyboard's characters reach it.
    void Type(const std::u16string& text) {
        for (char16_t c : text) {
            CWnd* pFocus = CWnd::GetFocus();
            ASSERT_NE(pFocus, nullptr);
            pFocus->SendMessage(WM_CHAR, c, 1);
        }
        PumpFor(5);
    }
    CString EditorText(int row, int col) {
        CString text;
        if (CWnd* pEdit = EditWnd(row, col))
            pEdit->GetWindowText(text);
        return text;
    }
    // F2 on the focus cell: the editor opens with the cell's text selected.
    CInPlaceEdit* StartWithF2(int row, int col, const CString& initial) {
        grid.SetItemText(row, col, initial);
        Focus(row, col);
        Key(VK_F2);
        return Editor(row, col);
    }
};

TEST_F(GridEditTest, TypingOnTheGridOpensTheEditorAndReturnStoresTheText) {
    Focus(3, 2);
    host.events.clear();
    const CString before = grid.GetItemText(3, 2);
    Key('7');
    CInPlaceEdit* pEdit = Editor(3, 2);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_BEGINLABELEDIT), 1);
    EXPECT_EQ(grid.m_idEditCell, CCellID(3, 2));
    EXPECT_EQ(grid.m_bEditingCell, 1);
    EXPECT_TRUE(grid.GetCell(3, 2)->IsEditing());
    EXPECT_EQ(CWnd::GetFocus(), pEdit);
    // The editor lies over the cell and the first key replaced the text.
    CRect rcCell;
    grid.GetCellRect(3, 2, &rcCell);
    CRect rcEdit;
    pEdit->GetWindowRect(&rcEdit);
    grid.ScreenToClient(&rcEdit);
    EXPECT_EQ(rcEdit.TopLeft(), rcCell.TopLeft());
    EXPECT_EQ(EditorText(3, 2), CString(u"7"));
    Key('5');
    Key(VK_RETURN);
    EXPECT_EQ(grid.GetItemText(3, 2), CString(u"75"));
    EXPECT_NE(grid.GetItemText(3, 2), before);
    EXPECT_TRUE(grid.GetItemState(3, 2) & GVIS_MODIFIED);
    ASSERT_GE(grid.Count(GVN_ENDLABELEDIT), 1);
    EXPECT_EQ(grid.reports.back().lastKey, static_cast<LPARAM>(VK_RETURN));
    const GridEvent* end = host.Last(WM_NOTIFY, GVN_ENDLABELEDIT);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->row, 3);
    EXPECT_EQ(end->col, 2);
    EXPECT_EQ(EditWnd(3, 2), nullptr);
    EXPECT_FALSE(grid.GetCell(3, 2)->IsEditing());
    EXPECT_EQ(grid.m_idEditCell, CCellID());
    EXPECT_EQ(grid.m_bEditingCell, 0);
    EXPECT_EQ(CWnd::GetFocus(), &grid);
}

TEST_F(GridEditTest, TheFirstKeyDecidesWhatHappensToTheText) {
    struct FirstKey {
        UINT key;
        const char16_t* expected;
    };
    const FirstKey keys[] = {
        {VK_BACK, u"12."},   // the caret goes to the end and the key deletes
        {u'9', u"9"},        // a character replaces the text
        {0x4E2D, u"\u4E2D"}, // and so does one typed through the input method
        {VK_SPACE, u"12.5"}, // Space only selects everything
    };
    for (const FirstKey& k : keys) {
        SCOPED_TRACE(k.key);
        grid.SetItemText(2, 1, u"12.5");
        Focus(2, 1);
        grid.SendMessage(WM_CHAR, k.key, 1);
        PumpFor(10);
        ASSERT_NE(Editor(2, 1), nullptr);
        EXPECT_EQ(EditorText(2, 1), CString(k.expected));
        Key(VK_ESCAPE);
        EXPECT_EQ(grid.GetItemText(2, 1), CString(u"12.5"));
    }
}

TEST_F(GridEditTest, TheOwnerRefusesTheStartOrTheEnd) {
    Focus(2, 1);
    const CString before = grid.GetItemText(2, 1);
    host.notifyResult = -1; // every answer refuses
    Key('4');
    EXPECT_EQ(Editor(2, 1), nullptr);
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_BEGINLABELEDIT), 1);
    EXPECT_EQ(grid.m_bEditingCell, 0);

    host.notifyResult = 0;
    Key('4');
    ASSERT_NE(Editor(2, 1), nullptr);
    host.notifyResult = -1; // the end is refused: the old text comes back
    Key(VK_RETURN);
    EXPECT_EQ(grid.GetItemText(2, 1), before);
    EXPECT_EQ(EditWnd(2, 1), nullptr);
    EXPECT_EQ(grid.m_bEditingCell, 0);
}

TEST_F(GridEditTest, EscapePutsTheFirstTextBackAndStillReportsWithKey27) {
    CInPlaceEdit* pEdit = StartWithF2(4, 1, u"12.5");
    ASSERT_NE(pEdit, nullptr);
    Type(u"99");
    EXPECT_EQ(EditorText(4, 1), CString(u"99")); // typed over the selected figure
    Key(VK_ESCAPE);
    EXPECT_EQ(grid.GetItemText(4, 1), CString(u"12.5"));
    ASSERT_EQ(grid.Count(GVN_ENDLABELEDIT), 1);
    EXPECT_EQ(grid.reports.back().lastKey, 27);
    EXPECT_EQ(grid.reports.back().text, CString(u"12.5"));
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_ENDLABELEDIT), 0); // nothing changed, so the owner is not asked
    EXPECT_EQ(EditWnd(4, 1), nullptr);
}

TEST_F(GridEditTest, KeysStartedEditsMoveOnWithArrowsAndTabButClickStartedOnesKeepThem) {
    Focus(2, 1);
    Key('8');
    ASSERT_NE(Editor(2, 1), nullptr);
    Key(VK_RIGHT);
    EXPECT_EQ(grid.GetItemText(2, 1), CString(u"8"));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    // The next cell is edited at once, everything selected.
    CInPlaceEdit* pNext = Editor(2, 2);
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(grid.m_idEditCell, CCellID(2, 2));
    Type(u"6");
    Key(VK_TAB);
    EXPECT_EQ(grid.GetItemText(2, 2), CString(u"6"));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 3));
    ASSERT_NE(Editor(2, 3), nullptr);
    Key(VK_RETURN);
    EXPECT_EQ(Editor(2, 3), nullptr);

    // A double-click edit: the arrows move the caret and the edit goes on.
    const CPoint p = Centre(5, 1);
    Mouse(WM_LBUTTONDOWN, p.x, p.y);
    Mouse(WM_LBUTTONUP, p.x, p.y);
    Mouse(WM_LBUTTONDBLCLK, p.x, p.y);
    Mouse(WM_LBUTTONUP, p.x, p.y);
    ASSERT_NE(Editor(5, 1), nullptr);
    Key(VK_LEFT);
    EXPECT_NE(Editor(5, 1), nullptr);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(5, 1));
    // With Control held an arrow still ends it.
    Key(VK_DOWN, MK_CONTROL);
    EXPECT_EQ(Editor(5, 1), nullptr);
    ASSERT_FALSE(grid.reports.empty());
    EXPECT_EQ(grid.reports.back().lastKey, static_cast<LPARAM>(VK_DOWN));
}

TEST_F(GridEditTest, AClickInTheTextStartsTheEditWhenEditsStartOnAClick) {
    grid.m_bEditOnDblClick = FALSE;
    Click(Centre(6, 0));
    CInPlaceEdit* pEdit = Editor(6, 0);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(EditorText(6, 0), grid.GetItemText(6, 0));
    // The text opens selected: typing replaces it.
    Type(u"1");
    EXPECT_EQ(EditorText(6, 0), CString(u"1"));
    // A click on another cell ends the edit and keeps what was typed; a cell that is not editable opens
    // nothing, nor does a read-only one.
    const CString expected = EditorText(6, 0);
    grid.GetCell(9, 3)->SetNumericEdit(0, nullptr, 0, nullptr);
    Click(Centre(9, 3));
    EXPECT_EQ(EditWnd(6, 0), nullptr);
    EXPECT_EQ(grid.GetItemText(6, 0), expected);
    EXPECT_EQ(EditWnd(9, 3), nullptr);
    grid.SetItemState(8, 3, grid.GetItemState(8, 3) | GVIS_READONLY);
    Click(Centre(8, 3));
    EXPECT_EQ(EditWnd(8, 3), nullptr);
    Click(Centre(7, 3));
    EXPECT_NE(EditWnd(7, 3), nullptr);
    Key(VK_ESCAPE);
}

// The numeric rules of the editor, applied to the whole text after every character.
struct NumericCase {
    const char* name;
    GRID_EDIT_SETTINGS settings;
    const char16_t* initial;
    const char16_t* typed; // \b is Backspace
    const char16_t* expected;
};

GRID_EDIT_SETTINGS Numeric(int decimals, double min, double max, BYTE clamp = 0, BYTE point = 1) {
    GRID_EDIT_SETTINGS s;
    s.bNumberFormat = 1;
    s.bDecimalPoint = point;
    s.nDecimals = decimals;
    s.dMin = min;
    s.dMax = max;
    s.bClampToMin = clamp;
    return s;
}

GRID_EDIT_SETTINGS KeysMode() {
    GRID_EDIT_SETTINGS s;
    s.bKeysMode = 1;
    return s;
}

GRID_EDIT_SETTINGS DigitsOnly() {
    GRID_EDIT_SETTINGS s;
    s.bDigitsOnly = 1;
    return s;
}

TEST_F(GridEditTest, NumericEditorRules) {
    const NumericCase cases[] = {
        {"a zero before a digit is dropped", Numeric(2, 0, 9999), u"", u"05", u"5"},
        {"two leading zeros are refused", Numeric(2, 0, 9999), u"", u"00", u"0"},
        {"decimals are cut to the places", Numeric(2, 0, 9999), u"", u"1.234", u"1.23"},
        {"a leading point becomes 0.", Numeric(2, 0, 9999), u"", u".", u"0."},
        {"a second point is refused", Numeric(2, 0, 9999), u"", u"1.2.", u"1.2"},
        {"letters never pass", Numeric(2, 0, 9999), u"", u"1a2", u"12"},
        {"no point with 0 places", Numeric(0, 0, 9999), u"", u"1.5", u"15"},
        {"a point without points allowed", Numeric(2, 0, 9999, 0, 0), u"", u"3.1", u"31"},
        {"above the maximum shows the minimum", Numeric(2, 1, 100), u"", u"150", u"1.00"},
        {"emptied with clamp shows the minimum", Numeric(2, 1, 100, 1), u"5", u"\b", u"1.00"},
        {"emptied without clamp stays empty", Numeric(2, 1, 100), u"5", u"\b", u""},
        {"a zero before a digit above the maximum", Numeric(0, 0, 5), u"", u"08", u"0"},
        {"letters and digits in keys mode", KeysMode(), u"", u"a1-B.2", u"a1B2"},
        {"digits only", DigitsOnly(), u"", u"4.2x7", u"427"},
    };
    int n = 0;
    for (const NumericCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = 1 + n++ % 8;
        grid.GetCell(row, 1)->SetNumericEdit(1, &c.settings, 0, nullptr);
        ASSERT_NE(StartWithF2(row, 1, c.initial), nullptr);
        Type(c.typed);
        EXPECT_EQ(EditorText(row, 1), CString(c.expected));
        Key(VK_RETURN);
        EXPECT_EQ(EditWnd(row, 1), nullptr);
    }
}

TEST_F(GridEditTest, TheMinimumShownForAnEmptyTextIsAllSelected) {
    const GRID_EDIT_SETTINGS s = Numeric(2, 1, 100, 1);
    grid.GetCell(2, 1)->SetNumericEdit(1, &s, 0, nullptr);
    CInPlaceEdit* pEdit = StartWithF2(2, 1, u"7");
    ASSERT_NE(pEdit, nullptr);
    Type(u"\b");
    EXPECT_EQ(EditorText(2, 1), CString(u"1.00"));
    int start = -1;
    int end = -1;
    pEdit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    // The next digit replaces the selected minimum.
    Type(u"9");
    EXPECT_EQ(EditorText(2, 1), CString(u"9"));
}

TEST_F(GridEditTest, TheOwnerValidatesEachNumericChange) {
    GRID_EDIT_SETTINGS s = Numeric(2, 0, 9999);
    s.bValidateByOwner = 1;
    grid.GetCell(2, 1)->SetNumericEdit(1, &s, 0, nullptr);
    grid.m_fNumericMax = 9999.0f;
    ASSERT_NE(StartWithF2(2, 1, u""), nullptr);
    Type(u"4");
    EXPECT_EQ(EditorText(2, 1), CString(u"4"));
    EXPECT_GE(grid.Count(GVN_NUMERICEDIT), 1);
    EXPECT_EQ(grid.reports.back().text, CString(u"4"));
    EXPECT_GE(host.Count(WM_NOTIFY, GVN_NUMERICEDIT), 1);
    host.notifyResult = -1; // the owner refuses the next change: the last good text comes back
    Type(u"2");
    EXPECT_EQ(EditorText(2, 1), CString(u"4"));
    host.notifyResult = 0;
    Key(VK_RETURN);
}

// The grid's range check when an edit ends: a number more than 0.0001 outside [min, max] keeps the old
// text; anything that is not one number is not checked.
struct RangeCase {
    float fMin;
    float fMax;
    const char16_t* typed;
    const char16_t* expected;
};

TEST_F(GridEditTest, TheEndOfAnEditChecksNumbersAgainstTheGridsRange) {
    const RangeCase cases[] = {
        {0.0f, 100.0f, u"100.00005", u"100.00005"},
        {0.0f, 100.0f, u"100.0002", u"old"},
        {0.0f, 100.0f, u"-0.00005", u"-0.00005"},
        {0.0f, 100.0f, u"-1", u"old"},
        {0.0f, 100.0f, u"1e9", u"old"},
        {0.0f, 100.0f, u"abc", u"abc"},
        {0.0f, 100.0f, u"150 lots", u"150 lots"},
        // Without a range set every number but 0 is refused.
        {0.0f, 0.0f, u"5", u"old"},
        {0.0f, 0.0f, u"0", u"0"},
        {0.0f, 0.0f, u"ask", u"ask"},
    };
    int n = 0;
    for (const RangeCase& c : cases) {
        const int row = 1 + n++ % 8;
        SCOPED_TRACE(std::string(CStringToUtf8(CString(c.typed))));
        grid.m_fNumericMin = c.fMin;
        grid.m_fNumericMax = c.fMax;
        grid.SetItemText(row, 2, u"old");
        Focus(row, 2);
        Type(std::u16string(c.typed).substr(0, 1)); // the first key opens the editor
        ASSERT_NE(Editor(row, 2), nullptr);
        Type(std::u16string(c.typed).substr(1));
        Key(VK_RETURN);
        EXPECT_EQ(grid.GetItemText(row, 2), CString(c.expected));
    }
}

TEST_F(GridEditTest, ANumericCellCarriesASpinWithTheCellsRange) {
    GRID_NUMERIC_RANGE range;
    range.dMin = 1.0;
    range.dMax = 50.0;
    range.dStep = 0.5;
    grid.GetCell(3, 1)->SetNumericEdit(1, nullptr, 1, &range);
    CInPlaceEdit* pEdit = StartWithF2(3, 1, u"12.5");
    ASSERT_NE(pEdit, nullptr);
    CNumSpinCtrl* pSpin = pEdit->GetSpin();
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(pSpin->GetBuddy(), pEdit);
    EXPECT_DOUBLE_EQ(pSpin->m_dMinVal, 1.0);
    EXPECT_DOUBLE_EQ(pSpin->m_dMaxVal, 50.0);
    EXPECT_DOUBLE_EQ(pSpin->m_dStep, 0.5);
    EXPECT_EQ(EditorText(3, 1), CString(u"12.5"));
    // The spin sits at the editor's right, within the cell.
    CRect rcCell;
    grid.GetCellRect(3, 1, &rcCell);
    CRect rcEdit;
    CRect rcSpin;
    pEdit->GetWindowRect(&rcEdit);
    pSpin->GetWindowRect(&rcSpin);
    grid.ScreenToClient(&rcEdit);
    grid.ScreenToClient(&rcSpin);
    EXPECT_EQ(rcEdit.left, rcCell.left);
    EXPECT_EQ(rcSpin.left, rcEdit.right);
    EXPECT_EQ(rcSpin.right, rcCell.right);
    // Its up arrow steps the value.
    const HWND hSpin = pSpin->m_hWnd;
    pSpin->Step(+1);
    EXPECT_EQ(EditorText(3, 1), CString(u"13"));
    Key(VK_RETURN);
    EXPECT_EQ(grid.GetItemText(3, 1), CString(u"13"));
    EXPECT_FALSE(IsWindow(hSpin)); // it closed with the editor

    // A text outside the range starts the spin at the minimum.
    grid.GetCell(4, 1)->SetNumericEdit(1, nullptr, 1, &range);
    pEdit = StartWithF2(4, 1, u"80");
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(EditorText(4, 1), CString(u"1"));
    Key(VK_ESCAPE);
}

TEST_F(GridEditTest, AnEditorOpenWhenItsRowGoesOrTheWindowsCloseLeavesNothingBehind) {
    ASSERT_NE(StartWithF2(2, 1, u"3"), nullptr);
    const HWND hEdit = EditWnd(2, 1)->m_hWnd;
    grid.DeleteRow(2);
    PumpFor(10);
    EXPECT_FALSE(IsWindow(hEdit));
    EXPECT_EQ(grid.Count(GVN_ENDLABELEDIT), 0);

    GRID_NUMERIC_RANGE range;
    grid.GetCell(5, 1)->SetNumericEdit(1, nullptr, 1, &range);
    CInPlaceEdit* pEdit = StartWithF2(5, 1, u"3");
    ASSERT_NE(pEdit, nullptr);
    ASSERT_NE(pEdit->GetSpin(), nullptr);
    const HWND hSpin = pEdit->GetSpin()->m_hWnd;
    host.DestroyWindow(); // the grid's window and both editor windows go first, the grid object later
    EXPECT_FALSE(IsWindow(hSpin));
}

TEST_F(GridEditTest, AnOpenEditorLooksLikeTheCell) {
    GRID_NUMERIC_RANGE range;
    range.dMax = 9999.0;
    grid.GetCell(6, 3)->SetNumericEdit(1, nullptr, 1, &range);
    grid.SetColumnWidth(3, 90);
    grid.Invalidate();
    PumpFor(20);
    ASSERT_NE(StartWithF2(6, 3, u"25"), nullptr);
    Type(u"7");
    const std::string path = SaveGridWindow(host, "grid_inplace_edit");
    EXPECT_FALSE(path.empty());
    Key(VK_RETURN);
    EXPECT_EQ(grid.GetItemText(6, 3), CString(u"7"));
}

// ---- combo cells ----

class GridComboTest : public GridEditTest {
protected:
    void SetUp() override {
        GridEditTest::SetUp();
        for (int row = 1; row <= 3; ++row) {
            auto* pCombo = new CGridCellCombo;
            pCombo->SetGrid(&grid);
            pCombo->SetOptions({CString(u"Buy"), CString(u"Sell"), CString(u"Close all positions")});
            pCombo->SetText(u"Buy");
            pCombo->SetNumericEdit(1, nullptr, 0, nullptr);
            ASSERT_TRUE(grid.SetCell(row, 4, pCombo));
        }
        grid.SetColumnWidth(4, 90);
        grid.Invalidate();
        PumpFor(20);
    }
    CInPlaceList* List(int row) {
        auto* pCombo = dynamic_cast<CGridCellCombo*>(grid.GetCell(row, 4));
        CWnd* pEdit = pCombo ? pCombo->GetEditWnd() : nullptr;
        return pEdit ? dynamic_cast<CInPlaceList*>(pEdit->GetParent()) : nullptr;
    }
};

TEST_F(GridComboTest, TheListOffersTheChoicesAndReturnStoresTheText) {
    Focus(2, 4);
    Key(VK_F2);
    CInPlaceList* pList = List(2);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetCount(), 3);
    EXPECT_EQ(pList->GetCurSel(), 0);
    CString text;
    pList->GetWindowText(text);
    EXPECT_EQ(text, CString(u"Buy"));
    EXPECT_EQ(pList->GetDlgCtrlID(), static_cast<int>(IDC_GRID_INPLACE_EDIT));
    // The box covers the cell: its selection field is as high as the row.
    CRect rcBox;
    pList->GetWindowRect(&rcBox);
    grid.ScreenToClient(&rcBox);
    CRect rcCell;
    grid.GetCellRect(2, 4, &rcCell);
    EXPECT_EQ(rcBox.TopLeft(), rcCell.TopLeft());
    EXPECT_EQ(rcBox.Height(), rcCell.Height());
    EXPECT_FALSE(SaveGridWindow(host, "grid_inplace_list").empty());
    // The dropped list is as wide as the widest choice with room for a scroll bar, at most 200 pixels.
    EXPECT_GT(pList->GetDroppedWidthForChoices(), 0);
    EXPECT_LE(pList->GetDroppedWidthForChoices(), 200);
    pList->SetCurSel(1);
    pList->SetWindowText(u"Sell");
    Key(VK_RETURN);
    EXPECT_EQ(grid.GetItemText(2, 4), CString(u"Sell"));
    ASSERT_FALSE(grid.reports.empty());
    EXPECT_EQ(grid.reports.back().lastKey, static_cast<LPARAM>(VK_RETURN));
    EXPECT_EQ(List(2), nullptr);
    EXPECT_FALSE(grid.GetCell(2, 4)->IsEditing());
}

// Every figure typed key by key into the list's edit part stays as typed, and Enter hands exactly that text to the
// grid: the owner reads the figure, the box never rewrites it.
TEST_F(GridComboTest, TheListKeepsEveryKeyTyped) {
    std::vector<const char16_t*> texts;
    for (const auto& figure : typed_figures::kFigures)
        texts.push_back(figure.text);
    texts.push_back(u"100");
    texts.push_back(u"0.05");
    for (const char16_t* text : texts) {
        SCOPED_TRACE(typed_figures::Shown(text));
        const CString before = grid.GetItemText(2, 4);
        Focus(2, 4);
        Key(VK_F2);
        CInPlaceList* pList = List(2);
        ASSERT_NE(pList, nullptr);
        typed_figures::TypeOverWithKeys(text);
        CString shown;
        pList->GetWindowText(shown);
        EXPECT_EQ(CStringToUtf8(shown), CStringToUtf8(CString(text))) << "a key was dropped or the figure rewritten";
        Key(VK_RETURN);
        EXPECT_EQ(List(2), nullptr);
        // A number below the grid's range (the minus figure) is the grid's to keep out: the cell keeps its text.
        const bool belowRange = CString(text) == u"-0.1";
        EXPECT_EQ(CStringToUtf8(grid.GetItemText(2, 4)), CStringToUtf8(belowRange ? before : CString(text)));
    }
}

TEST_F(GridComboTest, EscapeKeepsTheTextAndAClickElsewhereEndsTheList) {
    Focus(1, 4);
    Key(VK_F2);
    CInPlaceList* pList = List(1);
    ASSERT_NE(pList, nullptr);
    pList->SetWindowText(u"Sell");
    Key(VK_ESCAPE);
    EXPECT_EQ(grid.GetItemText(1, 4), CString(u"Buy"));
    EXPECT_EQ(grid.reports.back().lastKey, 27);
    EXPECT_EQ(List(1), nullptr);

    Focus(3, 4);
    Key(VK_F2);
    pList = List(3);
    ASSERT_NE(pList, nullptr);
    pList->SetWindowText(u"Close all positions");
    Click(Centre(8, 1));
    EXPECT_EQ(List(3), nullptr);
    EXPECT_EQ(grid.GetItemText(3, 4), CString(u"Close all positions"));
}

TEST_F(GridComboTest, ADropDownListHasNoEditPartAndStillEndsOnItsKeys) {
    auto* pCombo = dynamic_cast<CGridCellCombo*>(grid.GetCell(2, 4));
    ASSERT_NE(pCombo, nullptr);
    pCombo->SetStyle(CBS_DROPDOWNLIST);
    Focus(2, 4);
    Key(VK_F2);
    EXPECT_TRUE(pCombo->IsEditing());
    EXPECT_EQ(pCombo->GetEditWnd(), nullptr);
    auto* pList = dynamic_cast<CInPlaceList*>(CWnd::GetFocus());
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetCurSel(), 0);
    pList->SetCurSel(1);
    Key(VK_TAB);
    EXPECT_FALSE(pCombo->IsEditing());
    EXPECT_EQ(grid.GetItemText(2, 4), CString(u"Sell"));
    EXPECT_EQ(grid.reports.back().lastKey, static_cast<LPARAM>(VK_TAB));
}

TEST_F(GridComboTest, TheDropButtonShowsOnlyOnAnEditableCellLargeEnough) {
    auto buttonPixel = [this](int row) {
        CRect rc;
        grid.GetCellRect(row, 4, &rc);
        CClientDC dc(&grid);
        return dc.GetPixel(rc.right - 2, rc.top + 2);
    };
    grid.RedrawRow(1);
    EXPECT_EQ(buttonPixel(1), static_cast<COLORREF>(0x2B2A2A));
    grid.SetItemText(1, 3, u"Buy");
    const CSize comboExtent = grid.GetCell(1, 4)->GetCellExtent(nullptr);
    const CSize plainExtent = grid.GetCell(1, 3)->GetCellExtent(nullptr);
    EXPECT_EQ(comboExtent.cx, plainExtent.cx + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_GE(comboExtent.cy, GetSystemMetrics(SM_CYHSCROLL));
    // Not taller than a horizontal scroll bar: no button.
    grid.SetRowHeight(2, GetSystemMetrics(SM_CYHSCROLL));
    grid.Invalidate();
    PumpFor(20);
    grid.RedrawRow(2);
    EXPECT_NE(buttonPixel(2), static_cast<COLORREF>(0x2B2A2A));
    // Read-only: no button.
    grid.SetItemState(3, 4, grid.GetItemState(3, 4) | GVIS_READONLY);
    grid.RedrawRow(3);
    EXPECT_NE(buttonPixel(3), static_cast<COLORREF>(0x2B2A2A));
}

// ---- title tip ----

class GridTitleTipTest : public GridEditTest {
protected:
    void SetUp() override {
        GridEditTest::SetUp();
        grid.SetItemText(3, 1, u"A name far too long for its column");
        grid.SetItemText(4, 1, u"Gold");
        grid.SetFocus();
        PumpFor(10);
    }
};

TEST_F(GridTitleTipTest, ATextThatDoesNotFitShowsItsTipUntilThePointerLeaves) {
    const CPoint p = Centre(3, 1);
    Mouse(WM_MOUSEMOVE, p.x, p.y);
    ASSERT_TRUE(grid.m_TitleTip.GetSafeHwnd() != nullptr);
    EXPECT_TRUE(grid.m_TitleTip.IsWindowVisible());
    EXPECT_EQ(grid.m_TitleTip.GetShownText(), CString(u" A name far too long for its column "));
    EXPECT_EQ(CWnd::GetCapture(), &grid.m_TitleTip);
    // It stands over the cell's text, wider than the cell.
    CRect rcTip;
    grid.m_TitleTip.GetWindowRect(&rcTip);
    CRect rcCell;
    grid.GetCellRect(3, 1, &rcCell);
    grid.ClientToScreen(&rcCell);
    EXPECT_EQ(rcTip.TopLeft(), rcCell.TopLeft());
    EXPECT_GT(rcTip.Width(), rcCell.Width());

    // The picture: the grid with the tip laid over it where it stands.
    std::vector<std::uint32_t> gridPixels;
    std::vector<std::uint32_t> tipPixels;
    int gw = 0, gh = 0, tw = 0, th = 0;
    PumpFor(20);
    ASSERT_TRUE(CaptureWindowPixels(host.m_hWnd, gridPixels, gw, gh));
    ASSERT_TRUE(CaptureWindowPixels(grid.m_TitleTip.m_hWnd, tipPixels, tw, th));
    CRect rcHost;
    host.GetWindowRect(&rcHost);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const int hx = rcTip.left - rcHost.left + x;
            const int hy = rcTip.top - rcHost.top + y;
            if (hx >= 0 && hy >= 0 && hx < gw && hy < gh)
                gridPixels[static_cast<size_t>(hy) * gw + hx] = tipPixels[static_cast<size_t>(y) * tw + x];
        }
    EXPECT_FALSE(SaveSnapshot("grid_title_tip", gw, gh, gridPixels.data(), gw * 4).empty());

    // Moving off the text hides it and gives the move back to the grid.
    const CPoint q = Centre(8, 3);
    Mouse(WM_MOUSEMOVE, q.x, q.y);
    PumpFor(10);
    EXPECT_FALSE(grid.m_TitleTip.IsWindowVisible());
    EXPECT_NE(CWnd::GetCapture(), &grid.m_TitleTip);
}

TEST_F(GridTitleTipTest, TwoQuickPressesOnTheTipAreADoubleClickThatEdits) {
    // The clock stands still unless the test moves it: the presses are as far apart as each case says.
    struct Case {
        DWORD gapMs;
        bool edits;
    };
    const DWORD dbl = GetDoubleClickTime();
    struct HeldClock {
        HeldClock() { HoldTickCount(TRUE); }
        ~HeldClock() { HoldTickCount(FALSE); }
    } held;
    for (const Case& c : {Case{0, true}, Case{dbl, true}, Case{dbl + 1, false}}) {
        const CPoint p = Centre(3, 1);
        Mouse(WM_MOUSEMOVE, p.x, p.y);
        ASSERT_TRUE(grid.m_TitleTip.IsWindowVisible());
        Mouse(WM_LBUTTONDOWN, p.x, p.y);
        Mouse(WM_LBUTTONUP, p.x, p.y);
        EXPECT_EQ(Editor(3, 1), nullptr);
        AdvanceTickCount(c.gapMs);
        Mouse(WM_MOUSEMOVE, p.x + 1, p.y);
        ASSERT_TRUE(grid.m_TitleTip.IsWindowVisible());
        Mouse(WM_LBUTTONDOWN, p.x + 1, p.y);
        Mouse(WM_LBUTTONUP, p.x + 1, p.y);
        PumpFor(10);
        EXPECT_EQ(Editor(3, 1) != nullptr, c.edits) << "gap " << c.gapMs; // the grid edits on a double-click
        EXPECT_FALSE(grid.m_TitleTip.IsWindowVisible());
        if (Editor(3, 1))
            Key(VK_ESCAPE);
        AdvanceTickCount(10 * dbl); // the next case's first press is no double-click
        const CPoint away = Centre(8, 3);
        Mouse(WM_MOUSEMOVE, away.x, away.y);
    }
}

TEST_F(GridTitleTipTest, TheWheelOverTheTipScrollsTheGrid) {
    const CPoint p = Centre(3, 1);
    Mouse(WM_MOUSEMOVE, p.x, p.y);
    ASSERT_TRUE(grid.m_TitleTip.IsWindowVisible());
    const CCellID topLeft = grid.GetTopleftNonFixedCell();
    const CPoint screen = Screen(p.x, p.y);
    grid.m_TitleTip.PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                                MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    PumpFor(30);
    EXPECT_FALSE(grid.m_TitleTip.IsWindowVisible());
    EXPECT_GT(grid.GetTopleftNonFixedCell().row, topLeft.row);
}

TEST_F(GridTitleTipTest, AFittingTextOrTipsSwitchedOffShowNothing) {
    const CPoint p = Centre(4, 1);
    Mouse(WM_MOUSEMOVE, p.x, p.y);
    EXPECT_FALSE(grid.m_TitleTip.GetSafeHwnd() && grid.m_TitleTip.IsWindowVisible());
    grid.m_bTitleTips = FALSE;
    const CPoint q = Centre(3, 1);
    Mouse(WM_MOUSEMOVE, q.x, q.y);
    EXPECT_FALSE(grid.m_TitleTip.GetSafeHwnd() && grid.m_TitleTip.IsWindowVisible());
}

TEST_F(GridTitleTipTest, AClickOnTheTipReachesTheGridAndAnEditHidesIt) {
    const CPoint p = Centre(3, 1);
    Mouse(WM_MOUSEMOVE, p.x, p.y);
    ASSERT_TRUE(grid.m_TitleTip.IsWindowVisible());
    host.events.clear();
    Mouse(WM_LBUTTONDOWN, p.x, p.y);
    PumpFor(10);
    Mouse(WM_LBUTTONUP, p.x, p.y);
    EXPECT_FALSE(grid.m_TitleTip.IsWindowVisible());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
    EXPECT_TRUE(grid.IsCellSelected(3, 1));
    // The tip never takes the activation from the grid's window.
    EXPECT_EQ(CWnd::GetActiveWindow(), &host);
    EXPECT_EQ(CWnd::GetFocus(), &grid);
    EXPECT_GE(host.Count(WM_NOTIFY, NM_CLICK), 1);

    // Shown again, then an edit starts: the tip goes.
    const CPoint q = Centre(5, 2);
    Mouse(WM_MOUSEMOVE, q.x, q.y);
    Mouse(WM_MOUSEMOVE, p.x, p.y);
    ASSERT_TRUE(grid.m_TitleTip.IsWindowVisible());
    grid.OnEditCell(3, 1, CPoint(-1, -1), VK_LBUTTON);
    EXPECT_FALSE(grid.m_TitleTip.IsWindowVisible());
    EXPECT_NE(CWnd::GetCapture(), &grid.m_TitleTip);
    ASSERT_NE(Editor(3, 1), nullptr);
    // No tip over a cell being edited.
    Mouse(WM_MOUSEMOVE, p.x + 1, p.y);
    EXPECT_FALSE(grid.m_TitleTip.IsWindowVisible());
    Key(VK_ESCAPE);
}

} // namespace
