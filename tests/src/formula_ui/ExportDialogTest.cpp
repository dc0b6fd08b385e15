/*
 * Drives the formula export dialog through scripts that run while it is open. The fixture fills
 * the store with three definitions in two groups, and the tests find their tree items by text,
 * then tick, select or confirm them. Scripts mostly record what they see into variables of the
 * test, which are compared once DoModal has returned. The group list and the text hook are shared
 * by the whole process, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "FormulaUiTestSupport.h"
#include "formula/FormulaStore.h"
#include "formula/FormulaText.h"
#include "formula_ui/ExportFormular.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

using namespace formula_ui_test;

// Supplies the export path directly so that no save dialog opens; an empty path acts as a
// cancelled one.
class TestExport : public CExportFormular {
public:
    CString path;

protected:
    BOOL ChooseExportPath(CString& strPath) override {
        strPath = path;
        return !path.IsEmpty();
    }
};
using ExportDlg = Scripted<TestExport>;

// Looks through the groups and their children in tree order. A group must match in full, but a
// child only has to begin with the text, since its label may go on after the name. The first match
// wins, so a name that begins another one can find the wrong item; null means no match.
HTREEITEM FindItem(CTreeCtrl& tree, const CString& text) {
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
        if (tree.GetItemText(root) == text)
            return root;
        for (HTREEITEM child = tree.GetChildItem(root); child; child = tree.GetNextSiblingItem(child))
            if (tree.GetItemText(child).Find(text) == 0)
                return child;
    }
    return nullptr;
}

// A point of the item's check box in the tree's client coordinates, found by the tree's own hit test.
bool CheckBoxPoint(CTreeCtrl& tree, HTREEITEM item, CPoint& out) {
    CRect rc;
    tree.GetClientRect(&rc);
    // Scans row by row, over the left half only, and stops at the first pixel that the tree
    // reports as this item's box. That pixel lies on the box's edge, so the result is moved two
    // pixels inwards: a first hit at (20, 36) gives (22, 38).
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right / 2; ++x) {
            UINT flags = 0;
            if (tree.HitTest(CPoint(x, y), &flags) == item && (flags & TVHT_ONITEMSTATEICON)) {
                out = CPoint(x + 2, y + 2);
                return true;
            }
        }
    return false;
}

class ExportDialogTest : public FormulaUiTest {
protected:
    void SetUp() override {
        FormulaUiTest::SetUp();
        // GetFormulaGroupList hands out the shared list itself, so a copy is taken before the next
        // line overwrites it.
        savedGroups = GetFormulaGroupList(0);
        GetFormulaGroupList(0) = {u"趋势", u"摆动"};
        AddDefinition({u"MA", u"趋势", u"均线"});
        AddDefinition({u"KDJ", u"摆动", u"随机"});
        AddDefinition({u"RSI", u"摆动", u"强弱"});
        SetFormulaTextHook(&LoadResText); // the store's texts by number, as the program sets them
    }
    void TearDown() override {
        SetFormulaTextHook(nullptr);
        GetFormulaGroupList(0) = savedGroups;
        FormulaUiTest::TearDown();
    }
    std::vector<CString> savedGroups;
};

TEST_F(ExportDialogTest, AGroupsBoxPassesItsStateToEverythingUnderIt) {
    ExportDlg dlg;
    struct Seen {
        bool found = false;
        std::vector<int> afterTick, afterUntick, afterLabelClick;
    } seen;
    dlg.script = [&](ExportDlg& d) {
        CTreeCtrl& tree = d.m_tree;
        HTREEITEM group = FindItem(tree, u"摆动");
        CPoint box;
        seen.found = CheckBoxPoint(tree, group, box);
        // Lists the boxes of KDJ and RSI, then that of MA, which belongs to the other group and
        // shows whether a click reaches too far.
        auto children = [&] {
            std::vector<int> out;
            for (HTREEITEM c = tree.GetChildItem(group); c; c = tree.GetNextSiblingItem(c))
                out.push_back(tree.GetCheck(c));
            out.push_back(tree.GetCheck(FindItem(tree, u"MA")));
            return out;
        };
        auto clickAt = [&](CPoint client, BOOL groupState) {
            CPoint screen = client;
            // A plain NMHDR carries no position, so the cursor is moved to the spot to let the
            // dialog tell a click on the box from one on the label.
            tree.ClientToScreen(&screen);
            SetCursorPos(screen.x, screen.y);
            tree.SetCheck(group, groupState); // the box takes its state as the click lands
            NMHDR hdr{};
            d.m_tree.NotifyParent(&hdr, NM_CLICK);
        };
        clickAt(box, TRUE);
        seen.afterTick = children();
        clickAt(box, FALSE);
        seen.afterUntick = children();
        // All boxes are clear at this point. Ticking KDJ alone makes the two outcomes differ:
        // passing the group's state on would give 1, 1, 0, while leaving the children alone gives
        // 1, 0, 0.
        tree.SetCheck(FindItem(tree, u"KDJ"), TRUE);
        clickAt(CPoint(box.x + 60, box.y), TRUE); // on the group's text: its box alone
        seen.afterLabelClick = children();
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    // Without a box found, the click positions mean nothing and the lists below prove nothing.
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.afterTick, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(seen.afterUntick, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(seen.afterLabelClick, (std::vector<int>{1, 0, 0}));
}

TEST_F(ExportDialogTest, SelectionShowsTheDefinitionAndResetsThePasswordBox) {
    CFormularContent* secret = AddDefinition({u"SECRET", u"摆动", u"暗"});
    secret->m_bPassword = 1;
    secret->m_strPassword = u"pw";
    AddDefinition({u"LOCK", u"摆动", u"锁"})->m_strLock1 = u"x";
    ExportDlg dlg;
    // One action on the dialog and the four control contents expected after it; the script records
    // them in this same order.
    struct Step {
        const char* what;
        const char16_t* select; // item text start; null: type the password, then OK with nothing ticked
        CString password, formula, description, setPassword;
    };
    // Each step first types a password and ticks the set-password box, then selects.
    std::vector<Step> steps = {
        {"typed, then a definition", u"KDJ", CString(), u"a:close;", u"随机", CString()},
        {"a protected one", u"SECRET", CString(), LoadResText(4661), u"暗", CString()},
        {"a locked one", u"LOCK", CString(), CString(), u"锁", CString()},
        {"OK with nothing ticked reads the password", nullptr, u"pw1", CString(), CString(), u"ticked"},
        {"kept for a definition", u"MA", u"pw1", u"a:close;", u"均线", u"ticked"},
        {"emptied by a group", u"趋势", CString(), CString(), CString(), u"ticked"},
    };
    std::vector<std::vector<CString>> seen;
    // Starts as true so that the check below fails if the script never gets to read the real
    // state.
    bool fullEncryptShown = true;
    CString caption;
    dlg.script = [&](ExportDlg& d) {
        d.GetWindowText(caption);
        fullEncryptShown = d.GetDlgItem(CExportFormular::IDC_FULL_ENCRYPT)->IsWindowVisible() ||
                           d.GetDlgItem(CExportFormular::IDC_FULL_ENCRYPT_LABEL)->IsWindowVisible();
        auto* setPassword = dynamic_cast<CButton*>(d.GetDlgItem(CExportFormular::IDC_SET_PASSWORD));
        ASSERT_NE(setPassword, nullptr);
        for (const Step& s : steps) {
            d.SetDlgItemText(CExportFormular::IDC_NEW_PASSWORD, u"pw1");
            setPassword->SetCheck(BST_CHECKED);
            if (s.select) {
                d.m_tree.SelectItem(FindItem(d.m_tree, s.select));
            } else {
                // With nothing ticked in the tree, OK shows a message and leaves the dialog open,
                // so the remaining steps can go on.
                d.SendMessage(WM_FORMULA_DLG_OK);
            }
            seen.push_back({TextOf(d.GetDlgItem(CExportFormular::IDC_NEW_PASSWORD)),
                            TextOf(d.GetDlgItem(CExportFormular::IDC_FORMULA)),
                            TextOf(d.GetDlgItem(CExportFormular::IDC_DESCRIPTION)),
                            setPassword->GetCheck() == BST_CHECKED ? CString(u"ticked") : CString()});
        }
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, LoadResText(5012));
    EXPECT_FALSE(fullEncryptShown);
    ASSERT_EQ(seen.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        if (!steps[i].select)
            continue; // the OK step itself
        EXPECT_EQ(seen[i][0], steps[i].password);
        EXPECT_EQ(seen[i][1], steps[i].formula);
        EXPECT_EQ(seen[i][2], steps[i].description);
        EXPECT_EQ(seen[i][3], steps[i].setPassword);
    }
    // One message in all, from the single OK step; the selections raise none.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], LoadResText(4940));
}

TEST_F(ExportDialogTest, OkExportsTheTickedDefinitionsAndCloses) {
    const auto dir = std::filesystem::temp_directory_path() / ("formula-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The cancelled round comes second and has no path, so the file read below is the one from the
    // first round.
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        ExportDlg dlg;
        // The name is given without an extension and read back as two.xj, so the export has to add
        // it.
        dlg.path = cancelled ? CString() : CString((dir / "two").string().c_str());
        dlg.script = [&](ExportDlg& d) {
            d.m_tree.SetCheck(FindItem(d.m_tree, u"KDJ"), TRUE);
            d.m_tree.SetCheck(FindItem(d.m_tree, u"MA"), TRUE);
            d.SendMessage(WM_FORMULA_DLG_OK);
        };
        // A cancelled save dialog still closes: something was ticked.
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    // Starting from an empty list, no name can clash, which is why the import gets no dialog to
    // ask with. RSI was never ticked, so two definitions come back.
    CFormulaList read;
    EXPECT_TRUE(ImportFormulasAsk(CString((dir / "two.xj").string().c_str()), FALSE, FALSE, read, nullptr));
    EXPECT_EQ(read.GetCount(), 2);
    std::filesystem::remove_all(dir);
}

TEST_F(ExportDialogTest, PicturesInBothThemes) {
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // The theme is set before the dialog is built, and the expected colour is looked up while
        // that theme is still in force.
        SetTheme(theme);
        ExportDlg dlg;
        COLORREF background = 0;
        dlg.script = [&](ExportDlg& d) {
            d.m_tree.SelectItem(FindItem(d.m_tree, u"KDJ"));
            EXPECT_FALSE(SaveWindow(d, theme ? "formula_export_light" : "formula_export_dark").empty());
            CRect tree;
            d.m_tree.GetWindowRect(&tree);
            d.ScreenToClient(&tree);
            // Four pixels to the right of the tree and four above its lower edge, where the
            // dialog's own background shows.
            CPoint at(tree.right + 4, tree.bottom - 4);
            CRect rcWindow;
            d.GetWindowRect(&rcWindow);
            CPoint origin(0, 0);
            d.ClientToScreen(&origin);
            // WindowPixel counts from the window's corner, so the client area's offset is added to
            // the point.
            background = WindowPixel(d, origin.x - rcWindow.left + at.x, origin.y - rcWindow.top + at.y);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        EXPECT_EQ(background, CColorManager::GetInstance()->GetColor(48));
    }
}

} // namespace
