/*
 * Tests the formula tree against the definition store: filling its views, deleting, creating and
 * modifying definitions, and exporting ticked ones. Tests add definitions to the store and then
 * call FillTree; a later change made directly in the store shows after the items are deleted and
 * the tree is filled again. Formula items carry a CFormularContent pointer as item data and group
 * items carry 0, which is how the helpers tell them apart. Nothing waits for a user: queued script
 * steps handle the modal dialogs, queued answers the message boxes, and an override the save
 * dialog. The group list is shared state that the fixture saves and restores.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FormulaUiTestSupport.h"
#include "formula/FormulaStore.h"
#include "formula/FormulaText.h"
#include "formula_ui/DialogGSGLMM.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineTreeCtl.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

using namespace formula_ui_test;

// A tree whose export file is chosen by the test (empty: the save dialog cancelled).
class TestTree : public CKlineTreeCtl {
public:
    CString exportPath;
    // On a cancel strPath is left as it was.
    BOOL ChooseExportPath(CString& strPath) override {
        if (exportPath.IsEmpty())
            return FALSE;
        strPath = exportPath;
        return TRUE;
    }
};

class FormulaTreeTest : public FormulaUiTest {
protected:
    void SetUp() override {
        FormulaUiTest::SetUp();
        // GetFormulaGroupList returns a reference to the shared list. The copy is taken before the
        // two test groups replace it, and TearDown writes it back.
        savedGroups = GetFormulaGroupList(0);
        GetFormulaGroupList(0) = {u"趋势", u"摆动"};
        parent.CreatePopup(CRect(0, 0, 420, 360));
        tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES,
                    CRect(0, 0, 400, 340), &parent, 1001);
        script.Start();
        // The process id keeps test processes running at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("formula-tree-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    // The script stops before the windows go, and the group list is restored before the base
    // fixture is torn down.
    void TearDown() override {
        script.Stop();
        tree.DestroyWindow();
        parent.DestroyWindow();
        GetFormulaGroupList(0) = savedGroups;
        std::filesystem::remove_all(dir);
        FormulaUiTest::TearDown();
    }
    // The tree as lines: root items, their children indented by two blanks.
    std::vector<std::string> Lines() {
        // Walks two levels, which is as deep as the views go: groups with formulas below, or
        // formulas at the root. UTF-8 strings let gtest print a readable difference.
        std::vector<std::string> out;
        for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
            out.push_back(CStringToUtf8(tree.GetItemText(root)));
            for (HTREEITEM child = tree.GetChildItem(root); child; child = tree.GetNextSiblingItem(child))
                out.push_back("  " + CStringToUtf8(tree.GetItemText(child)));
        }
        return out;
    }
    // Compares the definition's name and not the item text, because the text also holds the group
    // or description, depending on the view. Returns null when the current view does not list the
    // name.
    HTREEITEM Find(const CString& name) {
        for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
            // Roots are checked too, since flat views have formulas there. A group item's 0
            // becomes a null pointer and is skipped.
            auto* f = reinterpret_cast<CFormularContent*>(tree.GetItemData(root));
            if (f && f->m_strName == name)
                return root;
            for (HTREEITEM child = tree.GetChildItem(root); child; child = tree.GetNextSiblingItem(child)) {
                auto* g = reinterpret_cast<CFormularContent*>(tree.GetItemData(child));
                if (g && g->m_strName == name)
                    return child;
            }
        }
        return nullptr;
    }
    std::vector<CString> savedGroups;
    ParentWnd parent;
    TestTree tree;
    ModalScript script;
    std::filesystem::path dir;
};

TEST_F(FormulaTreeTest, EachViewListsItsDefinitionsWithTheirTextsColoursAndImages) {
    // The three numbers mark a definition as frequently used, as belonging to the main pane, and
    // as built in. MA, MACD and MINE have the first mark, so view 2 lists them; MINE and ODD lack
    // the third, so view 3 lists them.
    AddDefinition({u"MA", u"趋势", u"均线", 1, 1, 1});
    AddDefinition({u"MACD", u"趋势", u"平滑", 1, 0, 1});
    AddDefinition({u"KDJ", u"摆动", u"随机", 0, 0, 1});
    CFormularContent* mine = AddDefinition({u"MINE", u"", u"自编", 1, 0, 0});
    AddDefinition({u"ODD", u"其他", u"外组", 0, 0, 0});
    // The suffix expected on frequently used definitions, in full-width brackets.
    const std::string common = "（" + CStringToUtf8(LoadResText(4050)) + "）";
    const std::string all = CStringToUtf8(LoadResText(4660));

    struct Case {
        int view;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // An empty group is filed (and stored) as 4660; a group not listed goes under the last group.
        {0,
         {"趋势", "  MA 均线" + common, "  MACD 平滑" + common, "摆动", "  KDJ 随机", "  MINE 自编" + common,
          "  ODD 外组"}},
        {1,
         {"KDJ (摆动) 随机", "MA (趋势) 均线" + common, "MACD (趋势) 平滑" + common, "MINE (" + all + ") 自编" + common,
          "ODD (其他) 外组"}},
        {2, {"MA (趋势) 均线" + common, "MACD (趋势) 平滑" + common, "MINE (" + all + ") 自编" + common}},
        {3, {"MINE (" + all + ") 自编" + common, "ODD (其他) 外组"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // FillTree runs once per view on the same tree, so the items of the previous view are
        // removed first.
        tree.DeleteAllItems();
        tree.FillTree(true, c.view);
        EXPECT_EQ(Lines(), c.lines);
        // Own-pane frequently used definitions are counted in every view, shown or not.
        EXPECT_EQ(tree.m_nCommonSubCount, 2);
        // Filling the tree writes to the definition itself: MINE was added with an empty group and
        // now has one.
        EXPECT_EQ(mine->m_strGroup, LoadResText(4660));
        for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
            // Flat views have no group items, so there this is false for each root.
            const bool group = tree.GetItemData(root) == 0;
            int image = -1, selected = -1;
            ASSERT_TRUE(tree.GetItemImage(root, image, selected));
            EXPECT_EQ(image, group ? CKlineTreeCtl::kGroupImage : CKlineTreeCtl::kFormulaImage);
            if (group) {
                EXPECT_EQ(tree.GetItemColorFont(root)->color, CKlineTreeCtl::GroupColor());
            }
        }
        // Marked items are blue, the others black.
        HTREEITEM mineItem = Find(u"MINE");
        ASSERT_NE(mineItem, nullptr);
        EXPECT_EQ(tree.GetItemColorFont(mineItem)->color, CKlineTreeCtl::CommonColor());
        // ODD is not frequently used and therefore absent from view 2, where Find gives null and
        // the colour check is passed over.
        if (HTREEITEM odd = Find(u"ODD")) {
            EXPECT_EQ(tree.GetItemColorFont(odd)->color, CKlineTreeCtl::PlainColor());
        }
    }
    // ODD's unlisted group was shown under the last one but was not added to the list.
    EXPECT_EQ(GetFormulaGroupList(0).size(), 2u);
}

TEST_F(FormulaTreeTest, AnEmptyGroupListStartsWithTheAllGroup) {
    // With no groups at all FillTree has to supply one, and KDJ, whose own group is not listed,
    // ends up under it.
    GetFormulaGroupList(0).clear();
    AddDefinition({u"KDJ", u"摆动"});
    tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
    const std::string all = CStringToUtf8(LoadResText(4660));
    // The blank after the name is part of the item text even when the description is empty.
    EXPECT_EQ(Lines(), (std::vector<std::string>{all, "  KDJ "}));
}

TEST_F(FormulaTreeTest, AnEmptyGroupIsStoredInTheStoresFormAndShownInTheInterfaceLanguage) {
    CFormularContent* mine = AddDefinition({u"MINE", u"", u"自编"});
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        const std::string all = CStringToUtf8(LoadResText(4660));
        // The store lists its all-group in the interface language.
        GetFormulaGroupList(0) = {LoadResText(4660), u"摆动"};
        // The previous pass stored a group name in the definition, so it is emptied again to
        // repeat the filing in this language.
        mine->m_strGroup.Empty();
        tree.DeleteAllItems();
        tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
        // The stored name stays the same in the three languages; only the displayed one, checked
        // next, follows the interface.
        EXPECT_EQ(CStringToUtf8(mine->m_strGroup), "全部指标");
        EXPECT_EQ(Lines(), (std::vector<std::string>{all, "  MINE 自编", "摆动"}));
        tree.DeleteAllItems();
        tree.FillTree(true, CKlineTreeCtl::VIEW_ALL);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"MINE (" + all + ") 自编"}));
    }
    // The loop ends in English, so the fixture's language is put back.
    CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE);
}

// The store written and read again (a restart) in each language: the group list starts with the all-group in the
// store's own form, so it is one group, named in the interface's language, with its definitions under it; a list
// that holds the group in both forms (an earlier version's) still shows it once.
TEST_F(FormulaTreeTest, TheAllGroupIsOneGroupAfterARestartInEveryLanguage) {
    SetFormulaTextHook(&LoadResText); // the store's texts by number, as the program sets them
    AddDefinition({u"MINE", u"", u"自编"});
    AddDefinition({u"KDJ", u"摆动"});
    // The directory is given with its trailing slash; the second member matches the folder created
    // under UserData.
    const FormulaStorePaths paths{CString((dir.string() + "/").c_str()), u"trader"};
    std::filesystem::create_directories(dir / "UserData" / "trader");
    tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED); // files MINE under the all-group
    // FALSE writes the list to the files, TRUE reads it back, as in the loop below.
    LoadSaveFormulas(FALSE, Store().m_listFormula, paths);

    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        const std::string all = CStringToUtf8(LoadResText(4660));
        // Emptied first, so the two definitions counted below must have come from the file.
        Store().m_listFormula.RemoveAll();
        LoadSaveFormulas(TRUE, Store().m_listFormula, paths);
        ASSERT_EQ(Store().m_listFormula.GetCount(), 2);
        EXPECT_EQ(CStringToUtf8(GetFormulaGroupList(0).front()), "全部指标");
        const std::vector<std::string> expected{all, "  MINE 自编", "摆动", "  KDJ "};
        tree.DeleteAllItems();
        tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
        EXPECT_EQ(Lines(), expected);

        // Puts the interface's name in front of the stored one. In Simplified Chinese the two are
        // the same text, so that pass covers a plain duplicate.
        GetFormulaGroupList(0).insert(GetFormulaGroupList(0).begin(), LoadResText(4660));
        tree.DeleteAllItems();
        tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
        EXPECT_EQ(Lines(), expected);
    }
    CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE);
    // The hook is a global setting and would otherwise stay in place for later tests.
    SetFormulaTextHook(nullptr);
}

TEST_F(FormulaTreeTest, DeletionRefusesBuiltInsAndTheLastFourOwnPaneCommonsAndAsksFirst) {
    // Four frequently used definitions outside the main pane, exactly the number that may not
    // shrink. MAIN is frequently used as well but belongs to the main pane, so it is not counted
    // and can go.
    for (const char16_t* name : {u"C1", u"C2", u"C3", u"C4"})
        AddDefinition({name, u"趋势", u"", 1, 0, 0});
    AddDefinition({u"MAIN", u"趋势", u"", 1, 1, 0});
    AddDefinition({u"BUILTIN", u"趋势", u"", 0, 0, 1});
    AddDefinition({u"PLAIN", u"摆动", u"", 0, 0, 0});

    struct Case {
        const char16_t* name;
        // True passes null, so the selected item is meant and the user is asked; false passes the
        // item itself and no question appears.
        bool interactive;
        std::deque<int> answers;
        // 1 when deleted, 2 when refused as built in, 0 when refused for the count or not
        // confirmed.
        int result;
        std::vector<UINT> texts; // the message boxes shown, in order
        int countAfter;
    };
    // The rows share one store, so order matters: PLAIN outlives two unconfirmed attempts and is
    // deleted by the last row. C2 shows that the count rule, with its message, also holds without
    // interaction.
    const Case cases[] = {
        {u"BUILTIN", true, {}, 2, {4724}, 4},
        {u"C1", true, {}, 0, {4719}, 4},
        {u"C2", false, {}, 0, {4719}, 4},
        {u"PLAIN", true, {MSGBOX_SECOND}, 0, {4725}, 4},
        {u"PLAIN", true, {MSGBOX_CLOSED}, 0, {4725}, 4},
        {u"MAIN", true, {MSGBOX_FIRST}, 1, {4725}, 4},
        {u"PLAIN", false, {}, 1, {}, 4},
    };
    tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.name)));
        boxes.texts.clear();
        boxes.answers = c.answers;
        HTREEITEM item = Find(c.name);
        ASSERT_NE(item, nullptr);
        tree.SelectItem(item);
        const int before = Store().m_listFormula.GetCount();
        EXPECT_EQ(tree.DeleteFormula(c.interactive ? nullptr : item), c.result);
        ASSERT_EQ(boxes.texts.size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(boxes.texts[i], LoadResText(c.texts[i]));
        // Only result 1 may shorten the store; the next two lines check that store and tree agree
        // on whether the name is still there.
        EXPECT_EQ(Store().m_listFormula.GetCount(), before - (c.result == 1 ? 1 : 0));
        EXPECT_EQ(Store().FindFormula(c.name) == nullptr, c.result == 1);
        EXPECT_EQ(Find(c.name) == nullptr, c.result == 1);
        EXPECT_EQ(tree.m_nCommonSubCount, c.countAfter);
    }
    // A fifth own-pane one lets one of the five go; the count follows.
    AddDefinition({u"C5", u"趋势", u"", 1, 0, 0});
    // C5 went straight into the store, so the tree must be refilled before the count becomes 5.
    tree.DeleteAllItems();
    tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
    EXPECT_EQ(tree.m_nCommonSubCount, 5);
    // Passes the item, so no confirmation is needed; 5 - 1 = 4 is still allowed.
    EXPECT_EQ(tree.DeleteFormula(Find(u"C1")), 1);
    EXPECT_EQ(tree.m_nCommonSubCount, 4);
    EXPECT_EQ(GetFormulaGroupList(0).size(), 2u); // the group stays, even when empty
}

// The editor's steps: name and formula typed, then OK or Cancel.
std::function<bool(CWnd*)> EditorStep(const char16_t* name, bool ok) {
    // The lambda keeps the name as a bare pointer, so callers pass literals, which outlive the
    // dialog.
    return [name, ok](CWnd* w) {
        auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(w);
        // False tells that this window is not the one the step is for.
        if (!editor)
            return false;
        if (!ok) {
            editor->SendMessage(WM_FORMULA_DLG_CANCEL);
            return true;
        }
        // A null name leaves the one already in the dialog, which is how the Modify cases use it.
        if (name)
            editor->SetDlgItemText(CKlineDlgEditScreenStock::IDC_NAME, name);
        editor->m_editFormula.SetWindowText(u"a:ma(close,5);");
        editor->SendMessage(WM_FORMULA_DLG_OK);
        return true;
    };
}

// Types the password before Cancel as well, so a case can show that the right password without OK
// does not lead on to the editor.
std::function<bool(CWnd*)> PasswordStep(const char16_t* typed, bool ok) {
    return [typed, ok](CWnd* w) {
        auto* dlg = dynamic_cast<CDialogGSGLMM*>(w);
        if (!dlg)
            return false;
        dlg->SetDlgItemText(CDialogGSGLMM::IDC_PASSWORD, typed);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
        return true;
    };
}

TEST_F(FormulaTreeTest, NewFilesUnderTheChosenGroupAndModifyPassesThePasswordFirst) {
    AddDefinition({u"KDJ", u"摆动"});
    CFormularContent* secret = AddDefinition({u"SECRET", u"摆动"});
    // The flag and the text are set together to make the definition ask for its password.
    secret->m_bPassword = 1;
    secret->m_strPassword = u"pw";
    CFormularContent* locked = AddDefinition({u"LOCKED", u"摆动"});
    // A non-empty value here makes ModifyFormula fail without opening a window, as the LOCKED row
    // shows.
    locked->m_strLock2 = u"x";
    tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);

    // New, with the group item 摆动 selected: the definition is filed there, sorted among its siblings.
    HTREEITEM group = tree.GetChildItem(TVI_ROOT);
    // The second root is the second entry of the group list set up by the fixture.
    group = tree.GetNextSiblingItem(group);
    tree.SelectItem(group);
    script.steps = {EditorStep(u"AAA", true)};
    EXPECT_TRUE(tree.NewFormula());
    CFormularContent* made = Store().FindFormula(u"AAA");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_strGroup, CString(u"摆动"));
    // The first child is now AAA, ahead of KDJ, LOCKED and SECRET, which were there before it.
    EXPECT_EQ(CStringToUtf8(tree.GetItemText(tree.GetChildItem(group))), "AAA ");

    struct Case {
        const char16_t* name;
        std::vector<std::function<bool(CWnd*)>> steps;
        bool changed;
        int dialogs; // modal windows the script met
    };
    // With the right password and OK the editor follows, making two windows; cancelling the
    // password ends it after one. KDJ has no password, so the editor is its first window.
    const Case cases[] = {
        {u"SECRET", {PasswordStep(u"pw", false)}, false, 1},
        {u"SECRET", {PasswordStep(u"pw", true), EditorStep(nullptr, false)}, false, 2},
        {u"SECRET", {PasswordStep(u"pw", true), EditorStep(nullptr, true)}, true, 2},
        {u"LOCKED", {}, false, 0},
        {u"KDJ", {EditorStep(nullptr, true)}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.name)));
        script.steps.assign(c.steps.begin(), c.steps.end());
        // Reset so that the number compared below belongs to this case and not to the earlier
        // ones.
        script.handled = 0;
        tree.SelectItem(Find(c.name));
        EXPECT_EQ(tree.ModifyFormula(), c.changed);
        EXPECT_EQ(script.handled, c.dialogs);
        // A step left over would mean that an expected window never came up.
        EXPECT_TRUE(script.steps.empty());
        EXPECT_EQ(Store().FindFormula(c.name)->m_strFormula, CString(c.changed ? u"a:ma(close,5);" : u"a:close;"));
        // Back to the starting formula, so the next case on the same definition can tell a change
        // from none.
        Store().FindFormula(c.name)->m_strFormula = u"a:close;";
    }
}

TEST_F(FormulaTreeTest, ExportWritesTheTickedDefinitionsUnderGroupsOnly) {
    AddDefinition({u"MA", u"趋势"});
    AddDefinition({u"KDJ", u"摆动"});
    AddDefinition({u"RSI", u"摆动"});
    const std::string base = (dir / "out").string();

    struct Case {
        const char* what;
        int view;
        std::vector<const char16_t*> ticked;
        std::string typed; // the path the save dialog gives; empty: cancelled
        bool result;
        std::string written; // the file expected; empty: none
        std::vector<const char16_t*> inFile;
    };
    // The first row ticks KDJ before MA but expects MA first: the file follows the tree's order,
    // not the ticking order. A cancelled save dialog still returns true, while having nothing to
    // export returns false. The numbered names keep one row's file from being taken for another's.
    const Case cases[] = {
        {"no dot gets .xj", 0, {u"KDJ", u"MA"}, base + "1", true, base + "1.xj", {u"MA", u"KDJ"}},
        {"a dot is kept", 0, {u"RSI"}, base + "2.fx", true, base + "2.fx", {u"RSI"}},
        {"cancelled", 0, {u"RSI"}, "", true, "", {}},
        {"nothing ticked", 0, {}, base + "3", false, "", {}},
        {"a flat view exports nothing", 1, {u"MA"}, base + "4", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.DeleteAllItems();
        tree.FillTree(true, c.view);
        for (const char16_t* name : c.ticked)
            tree.SetCheck(Find(name), TRUE);
        // Handed to the TestTree override, which reports a cancel when it is empty.
        tree.exportPath = CString(c.typed.c_str());
        EXPECT_EQ(tree.ExportTicked(FALSE, CString()), c.result);
        if (c.written.empty()) {
            // The typed names in these rows have no dot, so a file written by mistake would carry
            // the added extension.
            EXPECT_FALSE(std::filesystem::exists(c.typed + ".xj"));
            continue;
        }
        CFormulaList read;
        // Reads the file back through the import code, so the names and their order are checked
        // without relying on the file format.
        ASSERT_TRUE(ImportFormulasAsk(CString(c.written.c_str()), FALSE, FALSE, read, nullptr));
        ASSERT_EQ(read.GetCount(), static_cast<int>(c.inFile.size()));
        for (std::size_t i = 0; i < c.inFile.size(); ++i)
            EXPECT_EQ(read.GetAt(static_cast<int>(i))->m_strName, CString(c.inFile[i]));
    }
}

TEST_F(FormulaTreeTest, ANewPasswordProtectsTheExportedCopiesOnly) {
    CFormularContent* ma = AddDefinition({u"MA", u"趋势"});
    tree.FillTree(true, CKlineTreeCtl::VIEW_GROUPED);
    tree.SetCheck(Find(u"MA"), TRUE);
    // No dot in the name, so the file is read back below as pw.xj.
    tree.exportPath = CString((dir / "pw").string().c_str());
    EXPECT_TRUE(tree.ExportTicked(TRUE, u"s3cret"));
    CFormulaList read;
    ASSERT_TRUE(ImportFormulasAsk(CString((dir / "pw.xj").string().c_str()), FALSE, FALSE, read, nullptr));
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetAt(0)->m_bPassword, 1);
    EXPECT_EQ(read.GetAt(0)->m_strPassword, CString(u"s3cret"));
    // The definition in the store keeps no flag and no password: they were set on what was
    // written, not on the original.
    EXPECT_EQ(ma->m_bPassword, 0);
    EXPECT_TRUE(ma->m_strPassword.IsEmpty());
}

} // namespace
