/*
 * Runs the modal function picker from inside its own message loop and checks its tree, its OK rule
 * and its colours. Each test gives the Scripted dialog a lambda that works on the open window, and
 * DoModal runs it. Values that vanish with the window are copied out by reference and checked
 * after DoModal returns. Expected texts come from FunctionHelpTable, so the row numbers here must
 * move with that table.
 */
#include <gtest/gtest.h>

#include "FormulaUiTestSupport.h"
#include "app/StockDoc.h"
#include "formula_ui/DocIcons.h"
#include "formula_ui/DialogEDITZBGSHS.h"
#include "formula_ui/FunctionHelp.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

using namespace formula_ui_test;

class FunctionDialogTest : public FormulaUiTest {
protected:
    // The base goes first, so images and language are in place before a document is constructed.
    // doc stays null when the shared icon list is already filled.
    void SetUp() override {
        FormulaUiTest::SetUp();
        if (g_imgDocIcons.GetImageCount() == 0)
            doc = std::make_unique<CStockDoc>();
    }
    std::unique_ptr<CStockDoc> doc;
};

// Compares whole texts among the direct children of parent only and returns the first match, or
// null. With TVI_ROOT as parent it searches the top level, where the headings stand.
HTREEITEM FindChild(CTreeCtrl& tree, HTREEITEM parent, const CString& text) {
    for (HTREEITEM h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h))
        if (tree.GetItemText(h) == text)
            return h;
    return nullptr;
}

TEST_F(FunctionDialogTest, TheTreeListsEveryFunctionSortedThenTheCategoriesInTableOrder) {
    Scripted<CDialogEDITZBGSHS> dlg;
    dlg.script = [&](Scripted<CDialogEDITZBGSHS>& d) {
        CTreeCtrl* tree = d.GetTree();
        ASSERT_NE(tree, nullptr);
        HTREEITEM all = tree->GetRootItem();
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(tree->GetItemText(all), LoadResText(4933));
        int image = 0, selected = 0;
        EXPECT_TRUE(tree->GetItemImage(all, image, selected));
        EXPECT_EQ(image, 1);
        int functions = 0;
        // Starts empty, so the first item passes. The order ignores case, and equal neighbours are
        // allowed.
        CString previous;
        for (HTREEITEM h = tree->GetChildItem(all); h; h = tree->GetNextSiblingItem(h), ++functions) {
            const CString text = tree->GetItemText(h);
            EXPECT_LE(previous.CompareNoCase(text), 0) << CStringToUtf8(text);
            previous = text;
            tree->GetItemImage(h, image, selected);
            EXPECT_EQ(image, 3);
            // Sorting breaks the link between position and table row, so each function item
            // carries its row number as item data.
            EXPECT_EQ(FunctionHelpTable[tree->GetItemData(h)].text, text);
        }
        EXPECT_EQ(functions, 214); // rows 0 to 226 less their 13 headings
        // The headings follow in table order; the distribution heading stands without its functions.
        const int headingRows[] = {0, 26, 36, 56, 69, 84, 89, 99, 115, 124, 200, 217, 226};
        // The headings are siblings of the "all functions" item, not children of it, so the walk
        // starts at its next sibling.
        HTREEITEM h = tree->GetNextSiblingItem(all);
        for (int row : headingRows) {
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(tree->GetItemText(h), FunctionHelpTable[row].text);
            // Headings carry 0. That cannot be mistaken for a function, because row 0 is itself a
            // heading.
            EXPECT_EQ(tree->GetItemData(h), 0u);
            h = tree->GetNextSiblingItem(h);
        }
        // Null after the last listed row proves that no further top-level item follows.
        EXPECT_EQ(h, nullptr);
        HTREEITEM last = tree->GetChildItem(TVI_ROOT);
        for (HTREEITEM next = last; next; next = tree->GetNextSiblingItem(next))
            last = next;
        // The last top-level item is the heading of row 226, which must have no children.
        EXPECT_FALSE(tree->ItemHasChildren(last));
        HTREEITEM reference = FindChild(*tree, TVI_ROOT, FunctionHelpTable[36].text);
        ASSERT_NE(reference, nullptr);
        // Row 36 is a heading, so the first function below it has to be the next row, 37.
        EXPECT_EQ(tree->GetItemText(tree->GetChildItem(reference)), FunctionHelpTable[37].text);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Opens a new dialog for each way of choosing. The last case keeps a heading selected and tries
// the double click and Enter on it, which must not choose anything.
TEST_F(FunctionDialogTest, OnlyAFunctionCanBeChosenWithOkEnterOrADoubleClick) {
    struct Case {
        const char* how;
        int row; // -1: choose a heading first, then try each way
        bool chosen;
    };
    const Case cases[] = {{"ok", 48, true}, {"enter", 59, true}, {"double click", 211, true}, {"heading", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Scripted<CDialogEDITZBGSHS> dlg;
        CString help;
        // Each flag starts as the opposite of what is expected, so a script that never ran fails
        // the checks below.
        BOOL okAtStart = TRUE, okOnHeading = TRUE, okOnFunction = FALSE;
        dlg.script = [&](Scripted<CDialogEDITZBGSHS>& d) {
            CTreeCtrl* tree = d.GetTree();
            okAtStart = d.m_btnOk.IsWindowEnabled();
            HTREEITEM heading = FindChild(*tree, TVI_ROOT, FunctionHelpTable[36].text);
            tree->SelectItem(heading);
            okOnHeading = d.m_btnOk.IsWindowEnabled();
            if (c.row < 0) {
                // Sends the dialog the notification a tree gives for a double click. A local
                // header is enough, since SendMessage returns only after it was handled.
                NMHDR hdr{tree->m_hWnd, CDialogEDITZBGSHS::IDC_TREE, NM_DBLCLK};
                d.SendMessage(WM_NOTIFY, CDialogEDITZBGSHS::IDC_TREE, reinterpret_cast<LPARAM>(&hdr));
                tree->SetFocus();
                // Posted, not sent, so the key passes through the message loop as a real one does;
                // the pump then gives it time to arrive.
                tree->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
                PumpFor(50);
                d.EndDialog(IDCANCEL);
                return;
            }
            HTREEITEM all = tree->GetRootItem();
            HTREEITEM item = FindChild(*tree, all, FunctionHelpTable[c.row].text);
            ASSERT_NE(item, nullptr);
            tree->SelectItem(item);
            okOnFunction = d.m_btnOk.IsWindowEnabled();
            help = TextOf(d.GetDlgItem(CDialogEDITZBGSHS::IDC_HELP_TEXT));
            if (std::string(c.how) == "ok") {
                // The press and the release hit the same point inside the button, which makes a
                // full click.
                d.m_btnOk.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 5));
                d.m_btnOk.SendMessage(WM_LBUTTONUP, 0, PointParam(5, 5));
            } else if (std::string(c.how) == "enter") {
                tree->SetFocus();
                tree->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
            } else {
                NMHDR hdr{tree->m_hWnd, CDialogEDITZBGSHS::IDC_TREE, NM_DBLCLK};
                d.SendMessage(WM_NOTIFY, CDialogEDITZBGSHS::IDC_TREE, reinterpret_cast<LPARAM>(&hdr));
            }
            PumpFor(50);
        };
        EXPECT_EQ(dlg.DoModal(), c.chosen ? IDOK : IDCANCEL);
        EXPECT_FALSE(okAtStart);
        EXPECT_FALSE(okOnHeading);
        if (c.chosen) {
            EXPECT_TRUE(okOnFunction);
            EXPECT_EQ(dlg.m_strSelected, FunctionHelpTable[c.row].text);
            CString expected = FunctionHelpTable[c.row].help;
            EXPECT_EQ(help, expected);
        }
    }
    // Covers all four passes: trying to choose a heading is ignored without a message box.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FunctionDialogTest, OkWithNothingChosenSaysSoAndStays) {
    Scripted<CDialogEDITZBGSHS> dlg;
    bool stillOpen = false;
    dlg.script = [&](Scripted<CDialogEDITZBGSHS>& d) {
        // The tree took the focus at the opening, and with it its first item (a heading): nothing chosen again.
        d.GetTree()->SelectItem(nullptr);
        // Called directly, because the button is disabled while no function is chosen. The
        // fixture's answerer closes the message box, which lets this call return.
        d.OnOK();
        stillOpen = ::IsWindow(d.m_hWnd) && d.IsWindowVisible();
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], LoadResText(4727));
}

TEST_F(FunctionDialogTest, PictureInBothThemes) {
    for (int theme = 0; theme < 2; ++theme) {
        SCOPED_TRACE(theme);
        // The theme is set before the dialog is constructed; TearDown puts it back to 0.
        SetTheme(theme);
        Scripted<CDialogEDITZBGSHS> dlg;
        COLORREF background = 0;
        dlg.script = [&](Scripted<CDialogEDITZBGSHS>& d) {
            CTreeCtrl* tree = d.GetTree();
            HTREEITEM item = FindChild(*tree, tree->GetRootItem(), FunctionHelpTable[48].text);
            tree->Expand(tree->GetRootItem(), TVE_EXPAND);
            tree->SelectItem(item);
            d.Invalidate();
            EXPECT_FALSE(
                SaveWindow(d, theme ? "formula_insert_function_light" : "formula_insert_function_dark").empty());
            // Between the tree and the help box: the dialog's own background.
            CRect rcTree, rcWindow;
            tree->GetWindowRect(&rcTree);
            d.GetWindowRect(&rcWindow);
            // WindowPixel is given positions relative to the window's corner, so the screen
            // coordinates are shifted by it. The point lies 3 pixels right of the tree and 20
            // below its top.
            background = WindowPixel(d, rcTree.right - rcWindow.left + 3, rcTree.top - rcWindow.top + 20);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        EXPECT_EQ(background, CColorManager::GetInstance()->GetColor(48));
    }
}

} // namespace
