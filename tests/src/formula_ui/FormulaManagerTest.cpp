/*
 * Drives the indicator management dialog for real, opening it modally and operating it from a
 * script that runs while its window exists. A scripted run selects tree items, switches tabs or
 * sends the dialog's own messages, copies what it sees into locals of the test, and ends the
 * dialog; much of the checking happens after DoModal returns. The fixture swaps in a known group
 * list and resets the remembered tab, both of which are shared state. A separate modal script
 * answers windows the dialog itself opens, such as the editor or the clash question, and message
 * boxes are checked by their recorded texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FormulaUiTestSupport.h"
#include "app/StockDoc.h"
#include "formula_ui/DocIcons.h"
#include "formula/FormulaStore.h"
#include "formula_ui/DlgFormularFugai.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/Contrast.h"
#include "textres/TextRes.h"

namespace {

using namespace formula_ui_test;

// Replaces the two steps of the dialog that would leave the test's control: import takes its path
// from importPath, and export only raises a counter.
class TestManager : public CKlineIndicatorsManage {
public:
    CString importPath;
    int exports = 0;

protected:
    // With importPath left empty the result is FALSE, so a path has to be set before WM_IMPORT is
    // sent if a file is to be read.
    BOOL ChooseImportPath(CString& strPath) override {
        strPath = importPath;
        return !importPath.IsEmpty();
    }
    void RunExport() override { ++exports; }
};
using Manager = Scripted<TestManager>;

// Walks the top level only, in display order. An item whose data is a definition gives its stored
// name; an item with no data is a group and gives its text in brackets, so "[趋势]" can't be
// mistaken for a definition of that name.
std::vector<std::string> RootNames(CKlineTreeCtl& tree) {
    std::vector<std::string> out;
    for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
        auto* f = reinterpret_cast<CFormularContent*>(tree.GetItemData(h));
        out.push_back(f ? CStringToUtf8(f->m_strName) : "[" + CStringToUtf8(tree.GetItemText(h)) + "]");
    }
    return out;
}

// Compares the definition's stored name, not the item text, because the text also carries the
// group and possibly the mark, as in "PLAIN (摆动) ". Group items are skipped and children aren't
// searched, so definitions are found only in the flat views; no match gives nullptr.
HTREEITEM FindRoot(CKlineTreeCtl& tree, const CString& name) {
    for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
        auto* f = reinterpret_cast<CFormularContent*>(tree.GetItemData(h));
        if (f && f->m_strName == name)
            return h;
    }
    return nullptr;
}

// GetWindowRect answers in screen coordinates, so the result is mapped into the dialog's client
// area, where controls can be compared with each other.
CRect ClientRectOf(CWnd& dlg, CWnd& child) {
    CRect rc;
    child.GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    return rc;
}

// The selected row of the tree as the dialog shows it: the band of rows in the highlight's colour, its words'
// contrast on it and the ink they leave there, and the item the band's middle hits.
struct SelectedRow {
    CRect band;
    double contrast = 1.0;
    int ink = 0;
    HTREEITEM hit = nullptr;
};

// Works from a capture of the whole window, so the tree's screen rectangle is first shifted by the
// window's corner to index the picture. If the capture fails or no highlighted line is found, the
// defaults come back: contrast 1.0, no ink and a null hit, which the callers' checks reject.
SelectedRow MeasureSelectedRow(CKlineIndicatorsManage& d) {
    SelectedRow row;
    Picture picture;
    if (!CaptureWindowPixels(d.m_hWnd, picture.pixels, picture.width, picture.height))
        return row;
    CRect tree;
    d.m_tree.GetWindowRect(&tree);
    CRect window;
    d.GetWindowRect(&window);
    tree.OffsetRect(-window.left, -window.top);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const int probe = tree.right - 8; // right of every item's words, inside the row
    for (int y = tree.top; y < tree.bottom; ++y)
        if (picture.At(probe, y) == highlight) {
            if (row.band.IsRectEmpty())
                row.band = CRect(tree.left + 2, y, tree.right - 2, y + 1);
            row.band.bottom = y + 1;
        }
    if (row.band.IsRectEmpty())
        return row;
    row.contrast = Contrast::OfGlyph(picture, row.band, highlight);
    // Counts only pixels that stand out from the highlight by a ratio of at least 3, so faint edge
    // pixels of the glyphs don't pass for readable text.
    row.ink = picture.Count(row.band, [&](COLORREF c) { return Contrast::Ratio(c, highlight) >= 3.0; });
    // The band is in picture coordinates, while HitTest wants the tree's client coordinates.
    // Adding the window's corner leads back to the screen, and ScreenToClient does the rest.
    CPoint middle(row.band.CenterPoint().x + window.left, row.band.CenterPoint().y + window.top);
    d.m_tree.ScreenToClient(&middle);
    row.hit = d.m_tree.HitTest(middle);
    return row;
}

// Gives each test the same two groups and puts back the shared state afterwards: the group list is
// copied before it is replaced, and the remembered tab returns to 0 so that one test's last view
// doesn't reach the next.
class FormulaManagerTest : public FormulaUiTest {
protected:
    void SetUp() override {
        FormulaUiTest::SetUp();
        savedGroups = GetFormulaGroupList(0);
        GetFormulaGroupList(0) = {u"趋势", u"摆动"};
        script.Start();
        if (g_imgDocIcons.GetImageCount() == 0)
            doc = std::make_unique<CStockDoc>(); // the shared icons the trees show
    }
    void TearDown() override {
        // The script is stopped before the globals and the base fixture are put back, the reverse
        // of the order in SetUp.
        script.Stop();
        GetFormulaGroupList(0) = savedGroups;
        g_nFormulaTab = 0;
        FormulaUiTest::TearDown();
    }
    // Four own-pane frequently used definitions, a main-chart one, a built-in and a plain one.
    void AddStandardSet() {
        // The three trailing numbers are the frequently used, main-chart and built-in marks. Four
        // marked own-pane definitions put the set exactly at the minimum the dialog keeps, so
        // un-marking one of them is refused while MAIN may still go.
        for (const char16_t* name : {u"C1", u"C2", u"C3", u"C4"})
            AddDefinition({name, u"趋势", u"", 1, 0, 0});
        AddDefinition({u"MAIN", u"趋势", u"", 1, 1, 0});
        AddDefinition({u"KDJ", u"摆动", u"", 0, 0, 1});
        AddDefinition({u"PLAIN", u"摆动", u"", 0, 0, 0});
    }
    std::vector<CString> savedGroups;
    ModalScript script;
    std::unique_ptr<CStockDoc> doc;
};

// The caption is the input that picks the mode: the default one manages, text 4151 adds and text
// 4154 removes. Each mode is checked for its tabs, its opening view, its visible buttons and their
// layout.
TEST_F(FormulaManagerTest, TheCaptionChoosesTabsViewAndButtons) {
    AddStandardSet();
    struct Case {
        const char* what;
        CString caption; // empty: the default
        std::size_t tabs;
        std::vector<std::string> roots;
        std::vector<int> shown; // visible image buttons
    };
    // Management opens on the groups, adding lists all seven definitions and removing only the
    // five marked ones. The flat lists are expected in name order, not in the order of adding: KDJ
    // comes before MAIN although it was added after it.
    const Case cases[] = {
        {"management",
         CString(),
         4,
         {"[趋势]", "[摆动]"},
         {1, 2, 4, CKlineIndicatorsManage::IDC_MODIFY, CKlineIndicatorsManage::IDC_NEW,
          CKlineIndicatorsManage::IDC_DELETE, CKlineIndicatorsManage::IDC_IMPORT, CKlineIndicatorsManage::IDC_EXPORT}},
        {"add", LoadResText(4151), 1, {"C1", "C2", "C3", "C4", "KDJ", "MAIN", "PLAIN"}, {1, 2}},
        {"remove", LoadResText(4154), 1, {"C1", "C2", "C3", "C4", "MAIN"}, {1, 2, CKlineIndicatorsManage::IDC_DELETE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 3 gives the later check for 0 its meaning, as the dialog itself has to
        // change the value. The management case also shows the grouped view despite the 3.
        g_nFormulaTab = 3;
        Manager dlg;
        if (!c.caption.IsEmpty())
            dlg.m_strCaption = c.caption;
        CString caption;
        std::vector<int> shown;
        std::vector<std::string> roots;
        CRect rcFirst, rcQuit;
        dlg.script = [&](Manager& d) {
            d.GetWindowText(caption);
            roots = RootNames(d.m_tree);
            EXPECT_FALSE(SaveWindow(d, std::string("formula_manager_mode_") + c.what).empty());
            // Visibility can only be asked while the window exists, so the ids are gathered here
            // and compared after the dialog has closed.
            for (CPngButtonEx* b : {&d.m_btnClose, &d.m_btnQuit, &d.m_btnToggle, &d.m_btnModify, &d.m_btnNew,
                                    &d.m_btnDelete, &d.m_btnImport, &d.m_btnExport})
                if (b->IsWindowVisible())
                    shown.push_back(b->GetDlgCtrlID());
            EXPECT_EQ(d.m_tab.GetTabs().size(), c.tabs);
            // The two reduced modes put their one action button above the quit button. In
            // management mode both rectangles stay empty, which is how the layout check further
            // down knows to skip that case.
            if (d.GetMode() != CKlineIndicatorsManage::MODE_MANAGE) {
                CPngButtonEx& moved = d.GetMode() == CKlineIndicatorsManage::MODE_ADD ? d.m_btnClose : d.m_btnDelete;
                rcFirst = ClientRectOf(d, moved);
                rcQuit = ClientRectOf(d, d.m_btnQuit);
                EXPECT_EQ(TextOf(&moved), LoadResText(d.GetMode() == CKlineIndicatorsManage::MODE_ADD ? 4152 : 4036));
            }
            d.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(caption, c.caption.IsEmpty() ? CTextRes::GetInstance()->LoadStringW(63513, 1) : c.caption);
        EXPECT_EQ(g_nFormulaTab, 0);
        EXPECT_EQ(roots, c.roots);
        // The ids were gathered in the order of the button list above, so both sides are sorted
        // and only the set of buttons counts.
        std::sort(shown.begin(), shown.end());
        std::vector<int> expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        if (!rcFirst.IsRectEmpty()) {
            EXPECT_EQ(rcQuit.top - rcFirst.top, 50);
            EXPECT_EQ(rcQuit.left, rcFirst.left);
        }
    }
}

// Selects a plain definition, a locked one and a group in turn within one dialog, so the controls
// must also change correctly from one selection to the next.
TEST_F(FormulaManagerTest, TheSelectionSetsTheButtonsAndTheExplanation) {
    AddStandardSet();
    CFormularContent* locked = AddDefinition({u"LOCKED", u"摆动", u"", 1});
    // A non-empty m_strLock2 makes the definition locked: Modify goes off, while Delete and the
    // toggle stay on.
    locked->m_strLock2 = u"x";
    locked->m_strExplain = u"locked one explained";
    Store().FindFormula(u"PLAIN")->m_strExplain = u"plain explained";
    struct Case {
        const char* what;
        const char16_t* select; // a definition's name, or a group's text in the grouped view
        bool deleteOn, modifyOn, toggleOn;
        CString toggleText;
        CString explain;
    };
    // The toggle's text follows the mark: 4748 for a frequently used definition, 4055 for an
    // unmarked one. A group shows 4055 as well, but with the button off and an empty explanation.
    const Case cases[] = {
        {"a plain definition", u"PLAIN", true, true, true, LoadResText(4055), u"plain explained"},
        {"a locked, frequently used one", u"LOCKED", true, false, true, LoadResText(4748), u"locked one explained"},
        {"a group", u"摆动", false, false, false, LoadResText(4055), CString()},
    };
    Manager dlg;
    std::vector<std::vector<CString>> seen;
    dlg.script = [&](Manager& d) {
        for (const Case& c : cases) {
            HTREEITEM item = nullptr;
            // Looks at the groups and one level below them, and both loops stop as soon as an item
            // is found.
            for (HTREEITEM g = d.m_tree.GetRootItem(); g && !item; g = d.m_tree.GetNextSiblingItem(g)) {
                if (d.m_tree.GetItemText(g) == CString(c.select))
                    item = g;
                // A child's text must begin with the name and a space. The space keeps a name from
                // matching a longer one: "C1 " is not the start of "C10 (趋势) ".
                for (HTREEITEM h = d.m_tree.GetChildItem(g); h && !item; h = d.m_tree.GetNextSiblingItem(h))
                    if (d.m_tree.GetItemText(h).Find(CString(c.select) + u" ") == 0)
                        item = h;
            }
            d.m_tree.SelectItem(item);
            auto on = [](CWnd& w) { return w.IsWindowEnabled() ? CString(u"on") : CString(u"off"); };
            seen.push_back({on(d.m_btnDelete), on(d.m_btnModify), on(d.m_btnToggle), TextOf(&d.m_btnToggle),
                            TextOf(d.GetDlgItem(CKlineIndicatorsManage::IDC_EXPLAIN))});
        }
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    // An assertion, since the loop below indexes seen by case number and would run past its end if
    // the script had stopped early.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        auto flag = [](bool b) { return b ? CString(u"on") : CString(u"off"); };
        EXPECT_EQ(seen[i], (std::vector<CString>{flag(cases[i].deleteOn), flag(cases[i].modifyOn),
                                                 flag(cases[i].toggleOn), cases[i].toggleText, cases[i].explain}));
    }
}

// In add mode WM_FORMULA_DLG_OK marks the selected definition and leaves the dialog open; only the
// cancel message ends it here.
TEST_F(FormulaManagerTest, AddModeMarksOneDefinitionAtATimeAndStaysOpen) {
    AddStandardSet();
    Manager dlg;
    dlg.m_strCaption = LoadResText(4151);
    bool openAfterAdd = false;
    CString text;
    COLORREF colour = 0;
    dlg.script = [&](Manager& d) {
        d.m_tree.SelectItem(FindRoot(d.m_tree, u"PLAIN"));
        d.SendMessage(WM_FORMULA_DLG_OK);
        openAfterAdd = IsWindow(d.m_hWnd);
        // The item is looked up again after the message, so the check doesn't depend on the old
        // handle still being valid.
        HTREEITEM plain = FindRoot(d.m_tree, u"PLAIN");
        text = d.m_tree.GetItemText(plain);
        colour = d.m_tree.GetItemColorFont(plain)->color;
        d.SendMessage(WM_FORMULA_DLG_OK); // already frequently used
        d.m_tree.SelectItem(nullptr);
        d.SendMessage(WM_FORMULA_DLG_OK); // nothing selected
        d.SendMessage(WM_FORMULA_DLG_CANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterAdd);
    EXPECT_EQ(Store().FindFormula(u"PLAIN")->m_bCommon, 1);
    // The expected text is the name, the group in plain brackets, a space, then the mark's text in
    // full-width brackets.
    EXPECT_EQ(text, CString(u"PLAIN (摆动) （") + LoadResText(4050) + u"）");
    EXPECT_EQ(colour, CKlineTreeCtl::CommonColor());
    // The first add is silent. The second message meets a definition already marked and gives
    // 4721, the third has no selection and gives 4720.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], LoadResText(4721));
    EXPECT_EQ(boxes.texts[1], LoadResText(4720));
}

// The minimum of four counts own-pane definitions only. C1 and C4 are each refused with 4719, and
// since a refusal changes nothing, the count is still four when MAIN is tried; MAIN goes because
// it is on the main chart.
TEST_F(FormulaManagerTest, RemoveModeKeepsFourOwnPaneCommonsButLetsAMainChartOneGo) {
    AddStandardSet();
    Manager dlg;
    dlg.m_strCaption = LoadResText(4154);
    std::vector<std::string> rootsAfter;
    dlg.script = [&](Manager& d) {
        for (const char16_t* name : {u"C1", u"C4", u"MAIN"}) {
            d.m_tree.SelectItem(FindRoot(d.m_tree, name));
            d.SendMessage(CKlineIndicatorsManage::WM_DELETE);
        }
        rootsAfter = RootNames(d.m_tree);
        d.SendMessage(WM_FORMULA_DLG_CANCEL);
    };
    dlg.DoModal();
    EXPECT_EQ(rootsAfter, (std::vector<std::string>{"C1", "C2", "C3", "C4"}));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], LoadResText(4719));
    EXPECT_EQ(boxes.texts[1], LoadResText(4719));
    ASSERT_NE(Store().FindFormula(u"MAIN"), nullptr); // unmarked, not deleted
    EXPECT_EQ(Store().FindFormula(u"MAIN")->m_bCommon, 0);
    EXPECT_EQ(Store().FindFormula(u"C1")->m_bCommon, 1);
}

// The same message has a different visible effect in each view: in the frequently used view an
// un-marked item leaves the list, in the full view it stays and its text and colour change.
TEST_F(FormulaManagerTest, TogglingTheMarkFollowsTheViewShown) {
    AddStandardSet();
    Manager dlg;
    struct Seen {
        std::vector<std::string> commonView;
        CString plainText;
        COLORREF plainColour = 0;
        CString buttonText;
    } seen;
    dlg.script = [&](Manager& d) {
        // The frequently-used view: un-marking takes the item out.
        d.m_tab.SetCurSel(2);
        PumpFor(20);
        d.m_tree.SelectItem(FindRoot(d.m_tree, u"MAIN"));
        d.SendMessage(CKlineIndicatorsManage::WM_TOGGLE_COMMON);
        d.m_tree.SelectItem(FindRoot(d.m_tree, u"C2")); // the fourth own-pane one stays
        d.SendMessage(CKlineIndicatorsManage::WM_TOGGLE_COMMON);
        seen.commonView = RootNames(d.m_tree);
        // The all view: marking and un-marking rewrite the item.
        d.m_tab.SetCurSel(1);
        PumpFor(20);
        d.m_tree.SelectItem(FindRoot(d.m_tree, u"PLAIN"));
        d.SendMessage(CKlineIndicatorsManage::WM_TOGGLE_COMMON);
        // Read between the two toggles, while PLAIN is marked, so the button must offer the
        // opposite action.
        seen.buttonText = TextOf(&d.m_btnToggle);
        d.SendMessage(CKlineIndicatorsManage::WM_TOGGLE_COMMON);
        HTREEITEM plain = FindRoot(d.m_tree, u"PLAIN");
        seen.plainText = d.m_tree.GetItemText(plain);
        seen.plainColour = d.m_tree.GetItemColorFont(plain)->color;
        // In management mode this message closes the dialog with IDOK, unlike in add mode, and the
        // tab shown at that moment is kept: g_nFormulaTab is expected to be 1.
        d.SendMessage(WM_FORMULA_DLG_OK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen.commonView, (std::vector<std::string>{"C1", "C2", "C3", "C4"}));
    EXPECT_EQ(g_nFormulaTab, 1);
    // Of the four toggles only the one on C2 raises a box, because it would leave three own-pane
    // definitions marked.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], LoadResText(4719));
    EXPECT_EQ(seen.buttonText, LoadResText(4748));
    EXPECT_EQ(seen.plainText, CString(u"PLAIN (摆动) "));
    EXPECT_EQ(seen.plainColour, CKlineTreeCtl::PlainColor());
    EXPECT_EQ(Store().FindFormula(u"PLAIN")->m_bCommon, 0);
    EXPECT_EQ(Store().FindFormula(u"MAIN")->m_bCommon, 0);
}

TEST_F(FormulaManagerTest, EnterAndDoubleClickOnTheTreeModifyButNeverClose) {
    AddStandardSet();
    AddDefinition({u"LOCKED", u"摆动"})->m_strLock2 = u"x";
    struct Case {
        const char* what;
        CString caption;
        const char16_t* selected;
        bool viaDoubleClick;
        int editors; // editor windows opened
    };
    const Case cases[] = {
        {"Enter on a definition", CString(), u"PLAIN", false, 1},
        {"double click on a definition", CString(), u"PLAIN", true, 1},
        {"Enter on a locked one", CString(), u"LOCKED", false, 0},
        {"double click on a locked one", CString(), u"LOCKED", true, 0},
        {"Enter in the add mode", LoadResText(4151), u"PLAIN", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script belongs to the fixture and outlives each case, so its count has to start
        // again from zero for the comparison with c.editors.
        script.handled = 0;
        // Cancels the editor window and reports it as handled; any other window returns false and
        // isn't counted.
        script.steps = {[](CWnd* w) {
            auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(w);
            if (editor)
                editor->SendMessage(WM_FORMULA_DLG_CANCEL);
            return editor != nullptr;
        }};
        Manager dlg;
        if (!c.caption.IsEmpty())
            dlg.m_strCaption = c.caption;
        bool open = false, modifyEnabled = true;
        dlg.script = [&](Manager& d) {
            d.m_tab.SetCurSel(1);
            PumpFor(20);
            d.m_tree.SelectItem(FindRoot(d.m_tree, c.selected));
            modifyEnabled = d.m_btnModify.IsWindowEnabled();
            if (c.viaDoubleClick) {
                NMHDR hdr{};
                // Sends the double-click notice straight to the tree's parent, so no mouse
                // position is involved.
                d.m_tree.NotifyParent(&hdr, NM_DBLCLK);
            } else {
                // Enter typed on the tree, as the keyboard delivers it.
                d.m_tree.SetFocus();
                EXPECT_TRUE(SimulateKeyInput(VK_RETURN, TRUE));
                EXPECT_TRUE(SimulateKeyInput(VK_RETURN, FALSE));
            }
            // Gives the key or the notice time to take effect, including opening and cancelling
            // the editor, before the dialog is checked for still being open.
            PumpFor(60);
            open = IsWindow(d.m_hWnd);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        EXPECT_TRUE(open);
        EXPECT_EQ(script.handled, c.editors);
        // Modify depends on the lock alone. In add mode it is hidden but still enabled for PLAIN,
        // so the absence of an editor there comes from the mode and not from the button's state.
        EXPECT_EQ(modifyEnabled, CString(c.selected) != CString(u"LOCKED"));
    }
}

TEST_F(FormulaManagerTest, ImportAsksAboutClashesAndShowsWhatCameIn) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("formula-manager-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const CString path = CString((dir / "in.xj").string().c_str());
    {
        // The file to import is written first, from two definitions on the stack. The list holds
        // plain pointers to them, so the export has to finish inside this block.
        CFormularContent a, z;
        a.m_strName = u"A1";
        a.m_strGroup = u"趋势";
        a.m_strFormula = u"x:open;";
        z.m_strName = u"Z9";
        z.m_strGroup = u"新组";
        z.m_strFormula = u"y:low;";
        std::vector<CFormularContent*> list{&a, &z};
        ASSERT_TRUE(ImportExportFnc(path, FALSE, CString(), &list));
    }
    boxes.texts.clear();
    // Added with the same name as an entry in the file but without its formula, so A1 clashes, Z9
    // doesn't, and an overwrite can be told from a skip.
    AddDefinition({u"A1", u"趋势"});
    // Answers the clash dialog by sending the command its overwrite button would send.
    script.steps = {[](CWnd* w) {
        auto* clash = dynamic_cast<CDlgFormularFugai*>(w);
        if (clash)
            clash->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFormularFugai::IDC_OVERWRITE, BN_CLICKED), 0);
        return clash != nullptr;
    }};
    Manager dlg;
    dlg.importPath = path;
    std::vector<std::string> roots;
    dlg.script = [&](Manager& d) {
        d.m_tab.SetCurSel(1);
        PumpFor(20);
        // SendMessage returns only when the import is done, with the clash question opened and
        // answered inside the call, so the tree can be read at once.
        d.SendMessage(CKlineIndicatorsManage::WM_IMPORT);
        roots = RootNames(d.m_tree);
        EXPECT_EQ(d.m_bReady, 1);
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    std::filesystem::remove_all(dir);
    // One question for two imported definitions: A1 asks, Z9 comes in silently.
    EXPECT_EQ(script.handled, 1);
    EXPECT_EQ(roots, (std::vector<std::string>{"A1", "Z9"}));
    EXPECT_EQ(Store().FindFormula(u"A1")->m_strFormula, CString(u"x:open;"));
    const auto& groups = GetFormulaGroupList(0);
    // The list began with two groups, so finding the third shows that the import also registers a
    // group it didn't know.
    EXPECT_NE(std::find(groups.begin(), groups.end(), CString(u"新组")), groups.end());
}

// Checks the drawn pixels in each theme, both in the flat view and in the opened groups:
// backgrounds, the marked colour and the legibility of the selected row.
TEST_F(FormulaManagerTest, PicturesInBothThemes) {
    AddStandardSet();
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetTheme(theme);
        Manager dlg;
        COLORREF background = 0, treeGround = 0;
        int blueInk = 0;
        dlg.script = [&](Manager& d) {
            d.m_tab.SetCurSel(1);
            PumpFor(20);
            d.m_tree.SetFocus();
            // KDJ isn't frequently used, so selecting it leaves the marked items in their own
            // colour for the count further down.
            d.m_tree.SelectItem(FindRoot(d.m_tree, u"KDJ"));
            PumpFor(20);
            EXPECT_FALSE(SaveWindow(d, theme ? "formula_manager_light" : "formula_manager_dark").empty());
            // The selected definition reads in the highlight: its name in white on the selection's blue.
            const SelectedRow kdj = MeasureSelectedRow(d);
            // The limits hold the highlight to the height of a single row; a larger band would
            // mean that more than one line of the tree is painted as selected.
            EXPECT_GE(kdj.band.Height(), 12);
            EXPECT_LE(kdj.band.Height(), 30);
            EXPECT_EQ(kdj.hit, d.m_tree.GetSelectedItem());
            EXPECT_GE(kdj.contrast, Contrast::kFigure);
            EXPECT_GT(kdj.ink, 30);
            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            ASSERT_TRUE(CaptureWindowPixels(d.m_hWnd, pixels, width, height));
            CRect rcWindow;
            d.GetWindowRect(&rcWindow);
            CPoint origin(0, 0);
            d.ClientToScreen(&origin);
            // The picture starts at the window's corner, frame included, while the control
            // rectangles are relative to the client area. These offsets join the two.
            const int ox = origin.x - rcWindow.left, oy = origin.y - rcWindow.top;
            const CRect tree = ClientRectOf(d, d.m_tree);
            const CRect explain = ClientRectOf(d, *d.GetDlgItem(CKlineIndicatorsManage::IDC_EXPLAIN));
            // Samples the dialog's ground just below the tree. Pixels are stored row by row: with
            // oy 30, bottom 400, width 600, ox 3 and left 10, the index is 432 * 600 + 17 =
            // 259217.
            const std::uint32_t p = pixels[static_cast<std::size_t>(oy + tree.bottom + 2) * width + ox + tree.left + 4];
            // A captured pixel has red in its high byte, a COLORREF in its low one, so the
            // channels are taken apart and put together again: 0x102030 becomes 0x302010.
            background = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            // Makes sure that the sampled point lies in the gap above the explanation and not on
            // that control.
            EXPECT_LT(tree.bottom + 2, explain.top);
            const std::uint32_t g = pixels[static_cast<std::size_t>(oy + tree.bottom - 4) * width + ox + tree.left + 4];
            treeGround = RGB((g >> 16) & 0xFF, (g >> 8) & 0xFF, g & 0xFF);
            // The frequently used items' text is in the marked blue inside the tree.
            const COLORREF marked = CKlineTreeCtl::CommonColor();
            for (int y = tree.top; y < tree.bottom; ++y)
                for (int x = tree.left; x < tree.right; ++x) {
                    const std::uint32_t c = pixels[static_cast<std::size_t>(oy + y) * width + ox + x];
                    // Smoothed text rarely has the exact colour, so each channel may be off by up
                    // to 39: a marked value of 120 accepts 81 to 159.
                    if (std::abs(static_cast<int>((c >> 16) & 0xFF) - GetRValue(marked)) < 40 &&
                        std::abs(static_cast<int>((c >> 8) & 0xFF) - GetGValue(marked)) < 40 &&
                        std::abs(static_cast<int>(c & 0xFF) - GetBValue(marked)) < 40)
                        ++blueInk;
                }
            // The grouped view: group items with the folder, definitions with the indicator picture.
            d.m_tab.SetCurSel(0);
            PumpFor(20);
            for (HTREEITEM h = d.m_tree.GetRootItem(); h; h = d.m_tree.GetNextSiblingItem(h))
                d.m_tree.Expand(h, TVE_EXPAND);
            EXPECT_FALSE(SaveWindow(d, theme ? "formula_manager_groups_light" : "formula_manager_groups_dark").empty());
            // The first group, selected when the view opens, shows its name while it is open.
            const SelectedRow group = MeasureSelectedRow(d);
            EXPECT_EQ(d.m_tree.GetSelectedItem(), d.m_tree.GetRootItem());
            EXPECT_EQ(group.hit, d.m_tree.GetRootItem());
            EXPECT_GE(group.contrast, Contrast::kFigure);
            EXPECT_GT(group.ink, 20);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        EXPECT_EQ(background, CColorManager::GetInstance()->GetColor(48));
        EXPECT_GT(blueInk, 30);
        // The tree on the skin's list ground, each kind of item reading on it.
        EXPECT_EQ(treeGround, CColorManager::GetInstance()->GetColor(94));
        // Every ink is measured against the ground sampled from the picture, not a looked-up
        // value, and a failure prints the colour in hexadecimal.
        for (const COLORREF ink :
             {CKlineTreeCtl::GroupColor(), CKlineTreeCtl::CommonColor(), CKlineTreeCtl::PlainColor()})
            EXPECT_GE(Contrast::Ratio(ink, treeGround), Contrast::kFigure) << std::hex << ink;
    }
}

} // namespace
