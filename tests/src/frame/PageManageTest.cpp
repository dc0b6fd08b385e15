/*
 * Drives the page manager dialog over a real view and a user database in a temporary folder, and
 * checks what its buttons do to the view's page list, the stored layouts and the dialog's own rows
 * and colours. A test fills the page list, queues answers for the message boxes and sets a script
 * that selects rows, presses buttons and reads results while DoModal runs. Most checks come after
 * DoModal returns, so the script leaves what it read in locals captured by reference. The list box
 * starts with the system row, which is not in the view's list, so row n names page n - 1 until
 * rows are moved.
 */
#include "frame/PageManage.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "core/ColorManager.h"
#include "platform/Encoding.h"
#include "support/Contrast.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"
#include "support/Snapshot.h"
#include "ui/skin/DlgMessage.h"

namespace fs = std::filesystem;

namespace {

// The page manager with its message boxes answered from a script: every text shown is recorded, and the
// answers are taken in order (1 = Yes/OK; none left: No).
class TestPageManage : public CPageManage {
public:
    using CPageManage::CPageManage;
    // Outlives the modal loop, so a test can check after DoModal how many boxes came up and in
    // which order.
    std::vector<CString> messages;
    std::deque<int> answers;

protected:
    // The flags and the caption are ignored. The text is recorded before an answer is looked up,
    // so a box nobody expected still shows up in the count.
    int ShowMessage(const CString& strText, UINT, const CString&) override {
        messages.push_back(strText);
        // This return has to come first: front() on an empty deque is undefined.
        if (answers.empty())
            return MSGBOX_SECOND;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
using ScriptedPageManage = Scripted<TestPageManage>;

// Texts are compared as UTF-8, so they can be set against plain string literals.
std::string Utf8(const CString& s) {
    return CStringToUtf8(s);
}

// The rows' entry names in list order ("*" marks the default).
std::vector<std::string> Rows(CPageManage& d) {
    std::vector<std::string> rows;
    for (int i = 0; i < d.m_list.GetCount(); ++i) {
        // The name is read through the row's entry and not from the list box's text, so the result
        // shows which page a row really points at.
        const _LayoutInfo* e = d.RowEntry(i);
        rows.push_back(Utf8(e->strName) + (e->nExtra == 1 ? "*" : ""));
    }
    return rows;
}

// Writes each page as name:id, with "*" on the default: {甲, 1, 1} becomes "甲:1*". Order, numbering
// and default mark are thus checked in one comparison.
std::vector<std::string> Pages(const CLayoutInfoList& list) {
    std::vector<std::string> out;
    for (const _LayoutInfo& p : list)
        out.push_back(Utf8(p.strName) + ":" + std::to_string(p.nId) + (p.nExtra == 1 ? "*" : ""));
    return out;
}

// SendMessage returns only after the dialog's handler has run, message boxes included, so the next
// line of a script can already read the outcome.
void Press(CPageManage& d, int id) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Setting the selection from code sends no notification, so LBN_SELCHANGE is sent by hand; without
// it the dialog would not react as it does to a click. Row -1 clears the selection and still
// notifies.
void Select(CPageManage& d, int row) {
    d.m_list.SetCurSel(row);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CPageManage::IDC_LIST, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
}

// A view with one pane (so that it can be saved), a page list and a user database in a folder of its own.
class PageManageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tessera-pages-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // The database object is shared by the whole process. It is dropped before the base folder
        // changes, so the one opened next belongs to this test's folder.
        CRudevaVidov::ReleaseInstance();
        CRudevaVidov::SetBaseDir(CString(m_dir.string()));
        ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(u"pagetest"));
        m_host = std::make_unique<ViewHost>(800, 600);
        auto* pane = m_host->MakePane();
        pane->m_nSoleRoot = 0;
        m_host->Tree().m_pRoot = pane;
    }
    void TearDown() override {
        // Undone in reverse order: the view goes while the database is still there, then the
        // database, and the folder last. The error_code form of remove_all reports a failure
        // without throwing out of the teardown.
        m_host.reset();
        CRudevaVidov::ReleaseInstance();
        CRudevaVidov::SetBaseDir(CString());
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    CMainView& View() { return m_host->view; }
    // Pages named as given, in order 1, 2, ...; the one at nDefault (-1 none) is the default.
    void SetPages(const std::vector<CString>& names, int nDefault) {
        CLayoutInfoList list;
        // Ids count from 1 while nDefault counts from 0: SetPages({甲, 乙}, 0) gives {甲, 1, 1} and
        // {乙, 2, 0}.
        for (std::size_t i = 0; i < names.size(); ++i)
            list.push_back(_LayoutInfo{names[i], static_cast<int>(i) + 1, static_cast<int>(i) == nDefault ? 1 : 0});
        View().SetPageList(list);
    }
    bool Stored(const CString& name) {
        int size = 0;
        // No buffer is passed, as only the size matters here. A layout found with size 0 counts as
        // not stored.
        return CRudevaVidov::GetInstance()->LoadUserLayoutBlobInfo(CMainView::kLayoutPageType, name, nullptr, size) &&
               size > 0;
    }
    fs::path m_dir;
    // Held by pointer so that TearDown can destroy the view at a chosen moment, before the
    // database is released.
    std::unique_ptr<ViewHost> m_host;
};

} // namespace

// The rows are 0 system, 1 默认, 2 latest, 3 显示中, 4 旧页, 5 末页. The first four cases must be refused
// without a question; the last two use the same row and differ only in the answer.
TEST_F(PageManageTest, DeleteRefusesTheDefaultSystemLatestAndShownPages) {
    const CString latest = LoadResText(4630);
    struct Case {
        const char* what;
        int row;
        std::vector<int> answers;
        UINT refusal; // 0: the question is asked
        bool deleted;
    } cases[] = {
        {"the default page", 1, {}, 4631, false},      {"the system row", 0, {}, 4632, false},
        {"the latest page", 2, {}, 4633, false},       {"the page shown now", 3, {}, 4738, false},
        {"answered no", 4, {MSGBOX_SECOND}, 0, false}, {"answered yes", 4, {MSGBOX_FIRST}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPages({u"默认", latest, u"显示中", u"旧页", u"末页"}, 0);
        // Stored afresh for each case. The check of Stored at the end then tells a deletion that
        // reached the database from one that only removed the row.
        ASSERT_TRUE(View().SaveLayout(u"旧页", 4, 0, nullptr));
        // This name is what makes row 3 the page shown now.
        View().TellStatusBarPageName(u"显示中");
        ScriptedPageManage dlg(&View());
        dlg.m_bSaveMode = 0;
        dlg.answers.assign(c.answers.begin(), c.answers.end());
        std::vector<std::string> rows;
        dlg.script = [&](ScriptedPageManage& d) {
            Select(d, c.row);
            Press(d, CPageManage::IDC_DELETE);
            rows = Rows(d);
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        // One box per case: either the refusal or the question, never one after the other.
        ASSERT_EQ(dlg.messages.size(), 1u);
        if (c.refusal)
            EXPECT_EQ(dlg.messages[0], LoadResText(c.refusal));
        else
            EXPECT_EQ(dlg.messages[0], LoadResText(4739) + u"旧页" + LoadResText(4740) + u"?");
        const std::vector<std::string> before = {
            Utf8(LoadResText(4629)), "默认*", Utf8(latest), "显示中", "旧页", "末页"};
        std::vector<std::string> after = before;
        // Index 4 counts the system row, so it is 旧页, the fourth page of the view's list.
        after.erase(after.begin() + 4);
        // The rows after the deleted one still name their own entries of the view's list.
        EXPECT_EQ(rows, c.deleted ? after : before);
        // The view's list does not hold the system row: five pages make six rows. The script ends
        // with IDCANCEL, so a deletion stands even when the dialog is cancelled.
        EXPECT_EQ(View().GetPageList().size(), c.deleted ? 4u : 5u);
        EXPECT_EQ(Stored(u"旧页"), !c.deleted);
    }
}

TEST_F(PageManageTest, DeletingANameListedTwiceRemovesBothRowsAndKeepsTheRestPointingRight) {
    View().SetPageList({{u"甲", 1, 0}, {u"重", 2, 0}, {u"乙", 3, 0}, {u"重", 4, 0}, {u"丙", 5, 0}});
    ScriptedPageManage dlg(&View());
    dlg.m_bSaveMode = 0;
    dlg.answers = {MSGBOX_FIRST};
    std::vector<std::string> rows;
    dlg.script = [&](ScriptedPageManage& d) {
        // Row 2 is the first 重; the second one, in row 4, is never selected and must go with it.
        Select(d, 2);
        Press(d, CPageManage::IDC_DELETE);
        rows = Rows(d);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // No page carries the default flag, so the system row has the mark.
    EXPECT_EQ(rows, (std::vector<std::string>{Utf8(LoadResText(4629)) + "*", "甲", "乙", "丙"}));
    // The ids close up after the deletion: 乙 goes from 3 to 2 and 丙 from 5 to 3.
    EXPECT_EQ(Pages(View().GetPageList()), (std::vector<std::string>{"甲:1", "乙:2", "丙:3"}));
}

// After a deletion the name box names the row selected then, as a click on it would; nothing selected leaves it
// empty. It never keeps the deleted page's name.
TEST_F(PageManageTest, DeletingMovesTheNameBoxToTheSelectedRow) {
    View().SetPageList({{u"甲", 1, 0}, {u"乙", 2, 0}, {u"丙", 3, 0}});
    ScriptedPageManage dlg(&View());
    dlg.m_bSaveMode = 0;
    dlg.answers = {MSGBOX_FIRST};
    CString before, after, selected;
    dlg.script = [&](ScriptedPageManage& d) {
        Select(d, 2);
        d.GetDlgItemText(CPageManage::IDC_PAGE_NAME, before);
        Press(d, CPageManage::IDC_DELETE);
        d.GetDlgItemText(CPageManage::IDC_PAGE_NAME, after);
        // RowEntry gives null when no row is selected. The name then stays empty, which is what
        // the box must hold too, so one comparison covers both outcomes.
        if (const _LayoutInfo* row = d.RowEntry(d.m_list.GetCurSel()))
            selected = row->strName;
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    // Shows that selecting the row had filled the box; otherwise the next check would also pass on
    // a box that never held the name.
    EXPECT_EQ(Utf8(before), "乙");
    EXPECT_NE(Utf8(after), "乙") << "the deleted page's name stayed";
    EXPECT_EQ(Utf8(after), Utf8(selected));
}

// A move swaps the selected row with its neighbour, the system row included, but only the pages'
// order is kept. Moving 丙 up twice gives system, 丙, 甲, 乙 and so 丙:1, 甲:2, 乙:3; moving the system
// row down twice gives 甲, 乙, system, 丙 and leaves the pages' order alone.
TEST_F(PageManageTest, ManageModeOrdersThePagesWithoutTheSystemRowOnlyOnOk) {
    struct Case {
        const char* what;
        int select;
        std::vector<int> presses;
        bool ok;
        std::vector<std::string> pages;
    } cases[] = {
        {"first page up over the system row", 1, {CPageManage::IDC_UP}, true, {"甲:1", "乙:2", "丙:3"}},
        {"system row down twice", 0, {CPageManage::IDC_DOWN, CPageManage::IDC_DOWN}, true, {"甲:1", "乙:2", "丙:3"}},
        {"last page up twice", 3, {CPageManage::IDC_UP, CPageManage::IDC_UP}, true, {"丙:1", "甲:2", "乙:3"}},
        {"first page down", 1, {CPageManage::IDC_DOWN}, true, {"乙:1", "甲:2", "丙:3"}},
        {"the system row up", 0, {CPageManage::IDC_UP}, true, {"甲:1", "乙:2", "丙:3"}},
        {"the last row down", 3, {CPageManage::IDC_DOWN}, true, {"甲:1", "乙:2", "丙:3"}},
        {"cancelled", 1, {CPageManage::IDC_DOWN}, false, {"甲:7", "乙:8", "丙:9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ids start at 7, so the renumbering from 1 on OK can be told from a cancelled dialog,
        // which leaves 7, 8 and 9.
        View().SetPageList({{u"甲", 7, 0}, {u"乙", 8, 0}, {u"丙", 9, 0}});
        ScriptedPageManage dlg(&View());
        dlg.m_bSaveMode = 0;
        dlg.script = [&](ScriptedPageManage& d) {
            Select(d, c.select);
            // The row is selected once, before the presses, so a second press moves the same page
            // only if the selection travels with it.
            for (int id : c.presses)
                Press(d, id);
            d.SendMessage(WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
        };
        EXPECT_EQ(dlg.DoModal(), c.ok ? IDOK : IDCANCEL);
        EXPECT_EQ(Pages(View().GetPageList()), c.pages);
    }
}

TEST_F(PageManageTest, TheDefaultMarkGoesToOnePageOrToTheSystemRow) {
    struct Case {
        const char* what;
        int select; // -1 none
        std::vector<std::string> pages;
        bool systemDefault;
        bool refused;
    } cases[] = {
        {"a page", 2, {"甲:1", "乙:2*"}, false, false},
        {"the system row clears every flag", 0, {"甲:1", "乙:2"}, true, false},
        {"no row", -1, {"甲:1*", "乙:2"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPages({u"甲", u"乙"}, 0);
        ScriptedPageManage dlg(&View());
        dlg.m_bSaveMode = 0;
        CString systemText;
        dlg.script = [&](ScriptedPageManage& d) {
            Select(d, c.select);
            Press(d, CPageManage::IDC_SET_DEFAULT);
            // The system row's own text tells whether it is the default: text 4638 when it is,
            // 4629 when not.
            d.m_list.GetText(0, systemText);
            // Ended with IDCANCEL on purpose: unlike the order of the pages, the default mark
            // takes effect at once.
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        EXPECT_EQ(Pages(View().GetPageList()), c.pages);
        // The system row is not in the view's list, so its flag is read from the dialog.
        EXPECT_EQ(dlg.m_sysRow.nExtra, c.systemDefault ? 1 : 0);
        EXPECT_EQ(systemText, LoadResText(c.systemDefault ? 4638 : 4629));
        EXPECT_EQ(dlg.messages, c.refused ? std::vector<CString>{LoadResText(5044)} : std::vector<CString>{});
    }
}

// A result of 0 means the name is accepted. The first case has text 4627 behind other characters,
// so it need not be the whole name; 我的页面 begins with the same two characters and passes, so they
// are not the reason for the refusal.
TEST_F(PageManageTest, PageNamesWithAFixedMeaningAreRefused) {
    const std::pair<CString, UINT> cases[] = {
        {u"我的" + LoadResText(4627), 4634}, {LoadResText(4629), 4741}, {LoadResText(4630), 4635},
        {LoadResText(4628), 4636},           {CString(), 4742},         {u"我的页面", 0},
    };
    for (const auto& [name, refusal] : cases) {
        SCOPED_TRACE(Utf8(name));
        EXPECT_EQ(CPageManage::CheckPageName(name), refusal);
    }
}

// A result of -1 means OK left the dialog open. With a row selected and a new name typed, the
// replace question comes first: yes on P2 keeps two pages, no adds a third. Yes on the system row
// is still refused with 4741, hence the two texts {0, 4741}.
TEST_F(PageManageTest, SaveModeStoresNewOverwrittenAndReplacedPages) {
    struct Case {
        const char* what;
        int pages;  // pages named P1..Pn before
        int select; // -1 none
        CString typed;
        std::vector<int> answers;
        int result;              // DoModal
        std::vector<UINT> texts; // the message texts shown, in order (0: the replace question)
        const char* lastPage;    // the page list's last entry afterwards
        int count;
    } cases[] = {
        {"a new page", 2, -1, u"新的", {}, IDOK, {}, "新的:2", 3},
        {"an existing name, yes keeps its order", 3, -1, u"P1", {MSGBOX_FIRST}, IDOK, {4743}, "P3:3", 3},
        {"an existing name, no stays open", 3, -1, u"P1", {MSGBOX_SECOND}, -1, {4743}, "P3:3", 3},
        {"a selected page replaced", 2, 2, u"新名", {MSGBOX_FIRST}, IDOK, {0}, "新名:2", 2},
        {"a selected page not replaced", 2, 2, u"新名", {MSGBOX_SECOND}, IDOK, {0}, "新名:2", 3},
        {"the selected system row cannot be replaced", 2, 0, u"新名", {MSGBOX_FIRST}, -1, {0, 4741}, "P2:2", 2},
        {"the 101st page", 100, -1, u"多余", {}, -1, {4746}, "P100:100", 100},
        {"a refused name", 1, -1, LoadResText(4630), {}, -1, {4635}, "P1:1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CString> names;
        for (int i = 1; i <= c.pages; ++i)
            names.push_back(CString(("P" + std::to_string(i)).c_str()));
        SetPages(names, -1);
        // Set beforehand, so that a save can be seen to clear it and a refused one to leave it
        // alone.
        View().m_bNewLayout = 1;
        ScriptedPageManage dlg(&View());
        dlg.answers.assign(c.answers.begin(), c.answers.end());
        dlg.script = [&](ScriptedPageManage& d) {
            // Selecting comes before typing, because a newly selected row puts its own name into
            // the name box and would replace the typed one.
            if (c.select >= 0)
                Select(d, c.select);
            d.SetDlgItemText(CPageManage::IDC_PAGE_NAME, c.typed);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        ASSERT_EQ(dlg.messages.size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            if (c.texts[i] == 0) {
                // The question names the row to be replaced, not the typed name. The cases select
                // row 0, the system row, or row 2, which is P2.
                const CString name = c.select == 0 ? LoadResText(4629) : CString(u"P2");
                EXPECT_EQ(dlg.messages[i], LoadResText(5078) + name + u"，" + LoadResText(5079) + u"。");
            } else {
                EXPECT_EQ(dlg.messages[i], LoadResText(c.texts[i]));
            }
        }
        const CLayoutInfoList& pages = View().GetPageList();
        ASSERT_EQ(static_cast<int>(pages.size()), c.count);
        // The last entry is wrapped in a list of one so that Pages can format it.
        EXPECT_EQ(Pages({pages.back()}), std::vector<std::string>{c.lastPage});
        if (c.result == IDOK) {
            EXPECT_TRUE(Stored(c.typed));
            EXPECT_EQ(View().GetStatusPageName(), c.typed);
            EXPECT_EQ(View().m_bNewLayout, 0);
        } else {
            EXPECT_EQ(View().m_bNewLayout, 1);
        }
    }
}

TEST_F(PageManageTest, SaveModeLayoutAndANewLayoutsName) {
    // Text 4628 is a name CheckPageName refuses, yet the box is expected to start with it.
    View().TellStatusBarPageName(LoadResText(4628));
    ScriptedPageManage dlg(&View());
    CString typed, caption, ok, cancel;
    // Both start as the opposite of what is expected, so the test fails if the script never runs.
    bool upShown = true, cancelShown = false;
    CRect rcOk, rcDefault;
    dlg.script = [&](ScriptedPageManage& d) {
        d.GetDlgItemText(CPageManage::IDC_PAGE_NAME, typed);
        d.GetWindowText(caption);
        d.GetDlgItemText(IDOK, ok);
        d.GetDlgItemText(IDCANCEL, cancel);
        upShown = d.GetDlgItem(CPageManage::IDC_UP)->IsWindowVisible();
        cancelShown = d.GetDlgItem(IDCANCEL)->IsWindowVisible();
        // Both rectangles are in screen coordinates, so only their difference counts, wherever the
        // dialog opens.
        d.GetDlgItem(IDOK)->GetWindowRect(&rcOk);
        d.GetDlgItem(CPageManage::IDC_SET_DEFAULT)->GetWindowRect(&rcDefault);
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    EXPECT_EQ(typed, LoadResText(4628));
    EXPECT_EQ(caption, LoadResText(4181));
    EXPECT_EQ(ok, LoadResText(4649));
    EXPECT_EQ(cancel, LoadResText(2062));
    EXPECT_FALSE(upShown);
    EXPECT_TRUE(cancelShown);
    // The default button sits 130 px left of OK on its row.
    EXPECT_EQ(rcDefault.left, rcOk.left - 130);
    EXPECT_EQ(rcDefault.top, rcOk.top);
}

// The manager in each skin: the face, the list's rows and the labels in the skin's colours, every text at 4.5:1 or
// more on its ground; the selected row in the selection blue, the default page's row in its own blue.
TEST_F(PageManageTest, PictureInBothSkins) {
    // The default is index 1, 乙页面, which is row 2 of the list; the script selects row 3, 丙页面.
    SetPages({u"甲页面", u"乙页面", u"丙页面"}, 1);
    CColorManager* colours = CColorManager::GetInstance();
    const int theme = colours->m_nTheme;
    for (const int light : {1, 0}) {
        SCOPED_TRACE(light ? "light skin" : "dark skin");
        // Set before the colours are asked for and before the dialog is made, as both depend on
        // it.
        colours->m_nTheme = light;
        const COLORREF back = CPageManage::BackColour(), text = CPageManage::TextColour();
        const COLORREF defaultText = light ? CPageManage::kDefaultText : CPageManage::kDarkDefaultText;
        EXPECT_GE(Contrast::Ratio(text, back), 4.5);
        EXPECT_GE(Contrast::Ratio(defaultText, back), 4.5);
        EXPECT_GE(Contrast::Ratio(RGB(0, 0, 0), CPageManage::kSelectedBack), 4.5);
        // Contrast alone would pass with ground and text exchanged; this ties a bright ground to
        // the light skin.
        EXPECT_EQ(light != 0, Contrast::Luminance(back) > 0.5) << "the ground is not the skin's";
        for (const int saveMode : {0, 1}) {
            ScriptedPageManage dlg(&View());
            dlg.m_bSaveMode = saveMode;
            Picture list, whole;
            CRect label;
            int rowHeight = 0;
            dlg.script = [&](ScriptedPageManage& d) {
                Select(d, 3);
                d.m_list.Invalidate();
                // Lets the pending paint messages run, so the picture shows the new selection.
                PumpFor(40);
                rowHeight = d.m_list.GetItemHeight(0);
                d.GetDlgItem(CPageManage::IDC_NAME_LABEL)->GetWindowRect(&label);
                // The picture is addressed in the dialog's own coordinates, while GetWindowRect
                // gives screen ones.
                d.ScreenToClient(&label);
                CaptureWindowPixels(d.m_list.m_hWnd, list.pixels, list.width, list.height);
                whole.Take(d.m_hWnd,
                           std::string("page-manager-") + (saveMode ? "save-" : "") + (light ? "light" : "dark"));
                d.EndDialog(IDCANCEL);
            };
            dlg.DoModal();
            ASSERT_GT(list.width, 0);
            ASSERT_GT(rowHeight, 0);
            // Ink of a colour: the text's own pixels and the smoothed ones nearest it.
            const auto near = [](COLORREF colour) {
                return [colour](COLORREF c) {
                    // The three channel differences are added up. For black, RGB(29, 29, 29) gives
                    // 87 and counts, RGB(30, 30, 30) gives 90 and does not.
                    return std::abs(GetRValue(c) - GetRValue(colour)) + std::abs(GetGValue(c) - GetGValue(colour)) +
                               std::abs(GetBValue(c) - GetBValue(colour)) <
                           90;
                };
            };
            // The face in the skin's ground, the name label's words in its text colour.
            EXPECT_EQ(whole.At(3, whole.height - 3), back);
            EXPECT_GT(whole.Count(label, near(text)), 5) << "the label's words are not in the skin's text colour";
            // Pixels of a colour in a row, right of the list's border and left of its scroll bar.
            const auto row = [&](int r) {
                // With rows 20 px high, row 2 covers y from 42 up to 60. A row reaching past the
                // window is cut at the list's height, so no pixel outside the picture is read.
                return CRect(2, r * rowHeight + 2, list.width - 20, std::min((r + 1) * rowHeight, list.height));
            };
            // Row 3 is selected: its ground is the selection blue, the others' the skin's ground.
            EXPECT_GT(list.Count(row(3), CPageManage::kSelectedBack), row(3).Width() * row(3).Height() / 2);
            for (int r : {0, 1, 2}) {
                EXPECT_EQ(list.Count(row(r), CPageManage::kSelectedBack), 0) << r;
                // Half is enough, since the letters cover part of the ground.
                EXPECT_GT(list.Count(row(r), back), row(r).Width() * row(r).Height() / 2) << r;
            }
            // The default page (row 2) in its blue, the system row and the other page in the text colour.
            EXPECT_GT(list.Count(row(2), near(defaultText)), 10);
            // This also needs the smoothed edges of the blue letters to stay at least 90 away from
            // the text colour.
            EXPECT_EQ(list.Count(row(2), near(text)), 0);
            EXPECT_GT(list.InkIn(row(0), back), 20);
            EXPECT_GE(list.Count(row(0), near(text)), 3);
            EXPECT_EQ(list.Count(row(0), near(defaultText)), 0);
            EXPECT_GT(list.InkIn(row(1), back), 20);
            EXPECT_GE(list.Count(row(1), near(text)), 3);
            // Below the last row the list is empty.
            EXPECT_EQ(list.InkIn(row(5), back), 0);
        }
    }
    // The colour manager is shared by the process and the loop ends on the dark skin, so later
    // tests would inherit it.
    colours->m_nTheme = theme;
}

// A page saved as new leaves the entries the rows point at where they are: every row still reads its page (the
// list, full before, would otherwise move its entries).
TEST_F(PageManageTest, APageSavedAsNewKeepsTheRowsPointingAtTheirPages) {
    CLayoutInfoList list;
    for (int i = 1; i <= 4; ++i)
        list.push_back(_LayoutInfo{CString(("P" + std::to_string(i)).c_str()), i, 0});
    list.shrink_to_fit(); // full: a push would move the entries
    View().SetPageList(list);
    // The view keeps its own list, whose capacity may differ from the one handed over. With room
    // to spare, the push below would move nothing and the test would not reach the case it is for.
    View().PageList().shrink_to_fit();
    ScriptedPageManage dlg(&View());
    std::vector<std::string> rowsAfter;
    dlg.script = [&](ScriptedPageManage& d) {
        // A save as new appends the page to the view's list while the rows are shown.
        d.m_pView->PageList().push_back(_LayoutInfo{u"P5", 5, 0});
        // Read while the dialog is still open, since the rows and their entries belong to it.
        rowsAfter = Rows(d);
        d.EndDialog(IDCANCEL);
    };
    dlg.DoModal();
    // P5 is in the view's list but has no row, because nothing refilled the list box after the
    // push.
    EXPECT_EQ(rowsAfter, (std::vector<std::string>{Utf8(LoadResText(4629)) + "*", "P1", "P2", "P3", "P4"}));
    EXPECT_EQ(View().GetPageList().size(), 5u);
}
