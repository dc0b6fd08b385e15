/*
 * Runs the product lookup dialog on made-up categories. The fixture fills the three sources the
 * dialog draws on: symbols and sessions on the trading side, the category filing in CData, and the
 * tab list in config/qdclt.ini. All of them have to be ready before DoModal, because tabs and
 * first page are built as the dialog opens. Scripts then page, switch tabs, search or confirm by
 * message and copy out what the grid shows; members such as the tab count and the selection are
 * read from the dialog object after its window has closed.
 */
#include "prefs/DlgProduct.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "PrefsTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/Encoding.h"
#include "src/trading/TradeTestSupport.h"
#include "core/ColorManager.h"
#include "support/Contrast.h"

namespace {

using ProductDlg = ScriptedSettingsDialog<CDlgProduct>;

// Seconds since the epoch. This is 19723 whole days; the epoch was a Thursday and 19723 % 7 is 4,
// so it is midnight UTC at the start of a Monday.
constexpr std::int64_t kMonday = 1704067200;
constexpr int kMetals = 525057;
constexpr int kForex = 525058;
constexpr int kEnergy = 525060;

class DlgProductTest : public PrefsFolderTest {
protected:
    // The trade data and the categories are process-wide, so what another test left is cleared
    // first. The clock is set one minute into Monday, inside the session that AddMember gives its
    // products.
    void SetUp() override {
        PrefsFolderTest::SetUp();
        ResetTradeSide();
        CData::GetInstance()->m_fenlei.Clear();
        SetTradeTime(kMonday + 60);
    }
    void TearDown() override {
        CData::GetInstance()->m_fenlei.Clear();
        ResetTradeSide();
        PrefsFolderTest::TearDown();
    }

    // A member of the category: dictionary entry, trade product with a session all Monday, category filing.
    // Another company's member has client mask 2; an untradable one trade state 0.
    void AddMember(int key, const CString& code, bool otherCompany = false, bool tradable = true) {
        // The code id is derived from the code text, so a test can work it out again to check a
        // selection. The symbol number is a separate, running one.
        const int id = CodeIdOf(CStringToUtf8(code));
        AddDictSymbol(id, code, 2, otherCompany ? 2 : 1, u"品种");
        ZEP4_DATA_SYMBOL s = MakeSymbol(static_cast<std::uint32_t>(++m_nextSymbol), code, code);
        s.uTradeState = tradable ? 1 : 0;
        AddProduct(s);
        ZEP4_TRADETIME_INFO t;
        t.ID = m_nextSymbol;
        // Must be the number the symbol was made with, or the session would belong to another
        // product. The times are minutes of the day: 0 to 1439 covers all 24 hours.
        t.SymbolID = m_nextSymbol;
        t.DayOfWeek = 1;
        t.StartTime = 0;
        t.EndTime = 1439;
        t.Enable = 1;
        CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
        CData::GetInstance()->m_fenlei.SaveOneStock(key, code, id);
    }
    // count members "<letter>000" upward; every member whose index ends in 5 is another company's, in 7 untradable
    // when filtered is set.
    void MakeCategory(int key, char16_t letter, int count, bool filtered = false) {
        // With the filter on, each full ten loses two members, the ones ending in 5 and in 7, so
        // 100 members leave 80. The index is padded to three digits, which keeps the codes in
        // counting order.
        for (int i = 0; i < count; ++i) {
            CString code;
            code.Format(u"%c%03d", letter, i);
            AddMember(key, code, filtered && i % 10 == 5, !(filtered && i % 10 == 7));
        }
    }
    // The entries, each name also as the name of the other languages.
    void SelectBlocks(const std::string& entries) {
        std::string text = "[SELECTBLOCK]\n" + entries;
        // For each blockname line a twin with the key blocknamew is added: "blockname2=汇" also
        // gives "blocknamew2=汇". The 9 is the length of "blockname". The search runs over entries
        // while the twins go to text, so an added line is not found again.
        for (std::size_t at = 0; (at = entries.find("blockname", at)) != std::string::npos; ++at) {
            const std::size_t end = entries.find('\n', at);
            text += "blocknamew" + entries.substr(at + 9, end - at - 9) + "\n";
        }
        WriteFile("config/qdclt.ini", text);
    }

    static std::vector<CString> Codes(CDlgProduct& d) {
        std::vector<CString> out;
        // Starts at row 1 because row 0 is the header; a grid with nothing but its header gives an
        // empty list.
        for (int row = 1; row < d.m_grid.GetRowCount(); ++row)
            out.push_back(d.m_grid.GetItemText(row, 0));
        return out;
    }
    // Builds a code with the same format as MakeCategory, so expected values can be written as a
    // letter and an index.
    static CString Code(char16_t letter, int i) {
        CString code;
        code.Format(u"%c%03d", letter, i);
        return code;
    }
    // Goes on counting over all categories of a test, so two symbols never share a number.
    int m_nextSymbol = 0;
};

} // namespace

TEST_F(DlgProductTest, TabsFromTheSelectBlockSection) {
    // A blockid that is 0, missing or not a number ends the reading, even if good entries follow.
    // An entry with blockshow 0 is merely passed over. Metals and forex keep their tabs without a
    // single member, whereas 525061 needs a tradable one; that is why energy gets three members
    // before the loop.
    const struct {
        const char* name;
        std::string entries;
        std::vector<std::uint32_t> categories;
        std::vector<const char16_t*> titles;
    } cases[] = {
        {"first blockid 0", "blockid1=0\nblockid2=525057\n", {}, {}},
        {"no blockid at all", "blockshow1=1\n", {}, {}},
        {"blockshow 0 skipped, later entries read",
         "blockid1=525057\nblockshow1=0\nblockname1=一\nblockid2=525058\nblockname2=二\nblockid3=525060\nblockname3="
         "三\n",
         {kForex, kEnergy},
         {u"二", u"三"}},
        {"a category with nothing tradable is left out, the two fixed ones never",
         "blockid1=525061\nblockname1=空\nblockid2=525057\nblockname2=金\nblockid3=525058\nblockname3=汇\n",
         {kMetals, kForex},
         {u"金", u"汇"}},
        {"not a number ends the list", "blockid1=abc\nblockid2=525057\n", {}, {}},
    };
    MakeCategory(kEnergy, u'E', 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectBlocks(c.entries);
        ProductDlg dlg;
        std::vector<CString> titles;
        int rows = -1;
        dlg.script = [&](ProductDlg& d) {
            for (const auto& tab : d.m_tabBar.GetTabs())
                titles.push_back(tab.strText);
            // The header is not counted, so an empty list gives 0. The start value of -1 would
            // show that the script did not run.
            rows = d.m_grid.GetRowCount() - 1;
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
        dlg.DoModal();
        // An ASSERT, because the loop below indexes the dialog's categories and the titles by this
        // count.
        ASSERT_EQ(dlg.m_nTabCount, static_cast<int>(c.categories.size()));
        for (std::size_t i = 0; i < c.categories.size(); ++i) {
            EXPECT_EQ(dlg.m_arrTabCategory[i], c.categories[i]);
            EXPECT_EQ(titles[i], CString(c.titles[i]));
        }
        if (c.categories.empty()) {
            EXPECT_EQ(rows, 0) << "no tabs: an empty list";
        }
    }
}

TEST_F(DlgProductTest, AtMostElevenTabs) {
    std::string entries;
    // Twelve entries alternate between two categories, so a category may stand on several tabs.
    // The names T1 to T12 tell them apart: the twelfth is dropped and the first is kept.
    for (int n = 1; n <= 12; ++n)
        entries += "blockid" + std::to_string(n) + "=" + std::to_string(n % 2 ? kMetals : kForex) + "\nblockname" +
                   std::to_string(n) + "=T" + std::to_string(n) + "\n";
    SelectBlocks(entries);
    ProductDlg dlg;
    dlg.script = [&](ProductDlg& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
    dlg.DoModal();
    EXPECT_EQ(dlg.m_nTabCount, CDlgProduct::kMaxTabs);
    EXPECT_EQ(dlg.m_tabBar.GetTabs().size(), 11u);
    EXPECT_EQ(dlg.m_tabBar.GetTabs().back().strText, CString(u"T11"));
}

TEST_F(DlgProductTest, PagingThroughACategory) {
    // Each step: the rows shown (first and last code, count) and the states of previous and next.
    struct Step {
        UINT message; // 0: the first display
        int first, last, rows;
        bool prev, next;
    };
    const struct {
        // The sizes sit on both sides of a page border. 100 members fit one page, 101 need a
        // second page with a single row, and 200 end exactly with page two, where next must
        // already be disabled.
        int size;
        std::vector<Step> steps;
    } cases[] = {
        {100, {{0, 0, 99, 100, false, false}}},
        {101,
         {{0, 0, 99, 100, false, true},
          {CDlgProduct::WM_NEXT_PAGE, 100, 100, 1, true, false},
          {CDlgProduct::WM_PREV_PAGE, 0, 99, 100, false, true}}},
        {200, {{0, 0, 99, 100, false, true}, {CDlgProduct::WM_NEXT_PAGE, 100, 199, 100, true, false}}},
        {250,
         {{0, 0, 99, 100, false, true},
          {CDlgProduct::WM_NEXT_PAGE, 100, 199, 100, true, true},
          {CDlgProduct::WM_NEXT_PAGE, 200, 249, 50, true, false},
          {CDlgProduct::WM_PREV_PAGE, 100, 199, 100, true, true},
          {CDlgProduct::WM_PREV_PAGE, 0, 99, 100, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The categories grow from case to case, so members left from the one before would spoil
        // the counts. The clock is set again after the reset.
        ResetTradeSide();
        SetTradeTime(kMonday + 60);
        CData::GetInstance()->m_fenlei.Clear();
        MakeCategory(kMetals, u'A', c.size);
        SelectBlocks("blockid1=525057\nblockname1=金\n");
        ProductDlg dlg;
        dlg.script = [&](ProductDlg& d) {
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                const Step& s = c.steps[i];
                SCOPED_TRACE(testing::Message() << "step " << i);
                if (s.message) {
                    // The dialog answers 1 to a page message it has handled.
                    EXPECT_EQ(d.SendMessage(s.message), 1);
                }
                const std::vector<CString> codes = Codes(d);
                ASSERT_EQ(static_cast<int>(codes.size()), s.rows);
                EXPECT_EQ(codes.front(), Code(u'A', s.first));
                EXPECT_EQ(codes.back(), Code(u'A', s.last));
                EXPECT_EQ(d.m_prevPageButton.IsWindowEnabled(), s.prev);
                EXPECT_EQ(d.m_nextPageButton.IsWindowEnabled(), s.next);
            }
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
        dlg.DoModal();
    }
}

TEST_F(DlgProductTest, EveryPageShowsOnlyTheUsersTradableMembers) {
    // Pages are cut from the unfiltered category, and the filter thins each one out: 100, 100 and
    // 50 members leave 80, 80 and 40. Filtering first would have given two full pages of 100.
    MakeCategory(kMetals, u'A', 250, true);
    SelectBlocks("blockid1=525057\nblockname1=金\n");
    ProductDlg dlg;
    std::vector<std::vector<CString>> pages;
    dlg.script = [&](ProductDlg& d) {
        pages.push_back(Codes(d));
        d.SendMessage(CDlgProduct::WM_NEXT_PAGE);
        pages.push_back(Codes(d));
        d.SendMessage(CDlgProduct::WM_NEXT_PAGE);
        pages.push_back(Codes(d));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), 80u);
    EXPECT_EQ(pages[1].size(), 80u);
    EXPECT_EQ(pages[2].size(), 40u);
    for (const auto& page : pages)
        for (const CString& code : page) {
            // Drops the letter and reads the index back from the code, for example 15 from A015.
            const int n = std::stoi(CStringToUtf8(code.Mid(1)));
            EXPECT_NE(n % 10, 5) << CStringToUtf8(code) << " belongs to another company";
            EXPECT_NE(n % 10, 7) << CStringToUtf8(code) << " is not tradable";
        }
}

// The page start survives a tab change. After two next-page steps it is 200, and the new tab is
// filled from its first member up to the end of that page, 200 + 100, which gives all 300 rows.
TEST_F(DlgProductTest, TabChangeOnPageThreeShowsTheNewTabUpToThePageEnd) {
    MakeCategory(kMetals, u'A', 300);
    MakeCategory(kForex, u'F', 300);
    SelectBlocks("blockid1=525057\nblockname1=金\nblockid2=525058\nblockname2=汇\n");
    ProductDlg dlg;
    std::vector<CString> codes;
    int start = -1;
    BOOL prev = FALSE;
    dlg.script = [&](ProductDlg& d) {
        d.SendMessage(CDlgProduct::WM_NEXT_PAGE);
        d.SendMessage(CDlgProduct::WM_NEXT_PAGE);
        d.m_tabBar.SetCurSel(1);
        // Gives the tab bar's notice time to reach the dialog and the grid time to be refilled.
        PumpFor(20);
        codes = Codes(d);
        start = d.m_nPageStart;
        prev = d.m_prevPageButton.IsWindowEnabled();
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    ASSERT_EQ(codes.size(), 300u);
    EXPECT_EQ(codes.front(), Code(u'F', 0));
    EXPECT_EQ(codes.back(), Code(u'F', 299));
    EXPECT_EQ(start, 200);
    EXPECT_TRUE(prev);
}

// A small first category leaves next-page disabled; the larger category of another tab gives it back, and a small
// one takes it away again.
TEST_F(DlgProductTest, NextPageFollowsTheCategoryOfTheTab) {
    MakeCategory(kMetals, u'A', 20);
    MakeCategory(kForex, u'F', 150);
    SelectBlocks("blockid1=525057\nblockname1=金\nblockid2=525058\nblockname2=汇\n");
    ProductDlg dlg;
    std::vector<bool> next;
    std::vector<CString> secondPage;
    dlg.script = [&](ProductDlg& d) {
        next.push_back(d.m_nextPageButton.IsWindowEnabled() != FALSE);
        d.m_tabBar.SetCurSel(1);
        PumpFor(20);
        next.push_back(d.m_nextPageButton.IsWindowEnabled() != FALSE);
        d.SendMessage(CDlgProduct::WM_NEXT_PAGE);
        secondPage = Codes(d);
        // Back to page one before the tab changes, because the page start is carried over to the
        // next tab.
        d.SendMessage(CDlgProduct::WM_PREV_PAGE);
        d.m_tabBar.SetCurSel(0);
        PumpFor(20);
        next.push_back(d.m_nextPageButton.IsWindowEnabled() != FALSE);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    EXPECT_EQ(next, (std::vector<bool>{false, true, false}));
    // 150 members leave 50 for the second page, starting with F100.
    ASSERT_EQ(secondPage.size(), 50u);
    EXPECT_EQ(secondPage.front(), Code(u'F', 100));
}

TEST_F(DlgProductTest, Search) {
    MakeCategory(kMetals, u'A', 150);
    SelectBlocks("blockid1=525057\nblockname1=金\n");
    MessageBoxCloser closer;
    ProductDlg dlg;
    std::vector<CString> afterWide, found, refilled;
    BOOL prevAfter = TRUE, nextAfter = TRUE;
    dlg.script = [&](ProductDlg& d) {
        // Text with a wide character is refused with a message and the list stays as it is. The
        // same text without it, in lower case, finds the upper-case codes.
        d.SetDlgItemText(CDlgProduct::IDC_SEARCH_EDIT, u"a01黄");
        d.SendMessage(CDlgProduct::WM_SEARCH);
        afterWide = Codes(d);
        d.SetDlgItemText(CDlgProduct::IDC_SEARCH_EDIT, u"a01");
        d.SendMessage(CDlgProduct::WM_SEARCH);
        found = Codes(d);
        // Results are not paged, so both buttons are off, although the category of 150 had a next
        // page before the search.
        prevAfter = d.m_prevPageButton.IsWindowEnabled();
        nextAfter = d.m_nextPageButton.IsWindowEnabled();
        d.SetDlgItemText(CDlgProduct::IDC_SEARCH_EDIT, u"");
        // An empty search brings back the normal first page, here 100 of the 150 members.
        d.SendMessage(CDlgProduct::WM_SEARCH);
        refilled = Codes(d);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    ASSERT_EQ(closer.texts.size(), 1u);
    EXPECT_EQ(closer.texts[0], LoadResText(4936));
    EXPECT_EQ(afterWide.size(), 100u) << "the grid is left as it was";
    // Letter codes all have the key 0: every match (A010 to A019) is listed, in the order found.
    ASSERT_EQ(found.size(), 10u);
    std::set<CString> unique(found.begin(), found.end());
    EXPECT_EQ(unique.size(), 10u);
    for (const CString& code : found)
        EXPECT_EQ(code.Find(u"A01"), 0) << CStringToUtf8(code);
    EXPECT_FALSE(prevAfter);
    EXPECT_FALSE(nextAfter);
    EXPECT_EQ(refilled.size(), 100u);
}

TEST_F(DlgProductTest, ConfirmByMode) {
    MakeCategory(kMetals, u'A', 5);
    SelectBlocks("blockid1=525057\nblockname1=金\n");
    // Mode -1 serves for looking only: a confirm closes the dialog without a selection and a
    // double click is ignored. Modes 2 and 3 need a row; without one the dialog shows a message
    // and stays open. Member indexes are one less than grid rows, so a double click on row 3
    // selects A002.
    const struct {
        int mode;
        bool doubleClick;
        int focusRow;
        INT_PTR result;
        int selectedIndex; // -1: none
        bool message;
    } cases[] = {
        {-1, true, 2, kStillOpen, -1, false}, // a double click does nothing
        {-1, false, 0, IDOK, -1, false},      // confirm only closes
        {2, true, 3, IDOK, 2, false},         // double click confirms the row
        {3, false, 1, IDOK, 0, false},        // the OK button
        {2, false, -1, kStillOpen, -1, true}, // no row chosen: text 4937, still open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " row " << c.focusRow << " dbl " << c.doubleClick);
        // Made anew for each case, so its list of texts starts empty and the count below belongs
        // to this case alone.
        MessageBoxCloser closer;
        ProductDlg dlg;
        dlg.m_nMode = c.mode;
        CString caption;
        dlg.script = [&](ProductDlg& d) {
            d.GetWindowText(caption);
            // Row and column -1 together leave the grid without a focused cell.
            d.m_grid.SetFocusCell(c.focusRow, c.focusRow < 0 ? -1 : 0);
            if (c.doubleClick) {
                // The notification is built by hand as the grid would send it to its parent, with
                // the clicked row in iRow.
                NM_GRIDVIEW nm{};
                nm.hdr.hwndFrom = d.m_grid.m_hWnd;
                nm.hdr.idFrom = CDlgProduct::IDC_GRID;
                nm.hdr.code = NM_DBLCLK;
                nm.iRow = c.focusRow;
                d.SendMessage(WM_NOTIFY, CDlgProduct::IDC_GRID, reinterpret_cast<LPARAM>(&nm));
            } else {
                d.SendMessage(CDlgProduct::WM_CONFIRM);
            }
            PumpFor(30);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(caption, LoadResText(c.mode == 2 ? 4941 : c.mode == 3 ? 4942 : 107));
        if (c.selectedIndex >= 0) {
            ASSERT_NE(dlg.m_pSelected, nullptr);
            EXPECT_EQ(CString(dlg.m_pSelected->szCode), Code(u'A', c.selectedIndex));
            EXPECT_EQ(dlg.m_pSelected->nCodeId, CodeIdOf(CStringToUtf8(Code(u'A', c.selectedIndex))));
        } else {
            EXPECT_EQ(dlg.m_pSelected, nullptr);
        }
        // The count is checked for the silent cases too, so an unexpected message box makes them
        // fail.
        ASSERT_EQ(closer.texts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(closer.texts[0], LoadResText(4937));
        }
    }
}

TEST_F(DlgProductTest, Picture) {
    MakeCategory(kMetals, u'A', 30);
    SelectBlocks("blockid1=525057\nblockname1=贵金属\nblockid2=525058\nblockname2=外汇\n");
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // Set before the dialog is built, so that its controls are created and painted in the skin
        // under test.
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        ProductDlg dlg;
        Picture pic;
        CRect frame, tabs;
        std::vector<CRect> words; // the tabs' and the buttons' boxes
        dlg.script = [&](ProductDlg& d) {
            PumpFor(50);
            pic.Take(d.m_hWnd, theme ? "product-lookup-white" : "product-lookup-black");
            frame = d.m_rcGridFrame;
            tabs = ItemRect(d, CDlgProduct::IDC_TABS);
            for (const auto& tab : d.m_tabBar.GetTabs()) { // the face inside the tab's edge
                // Tab rectangles are relative to the tab bar, so its corner is added to get dialog
                // coordinates, which are those of the picture.
                CRect face = CRect(tab.rect) + tabs.TopLeft();
                face.DeflateRect(2, 2);
                words.push_back(face);
            }
            // The order counts: the two tabs come first and the label last, and the checks below
            // rely on words[0], words[1] and words.back().
            for (int id : {static_cast<int>(IDOK), static_cast<int>(CDlgProduct::IDC_SEARCH),
                           static_cast<int>(CDlgProduct::IDC_PREV), static_cast<int>(CDlgProduct::IDC_NEXT),
                           static_cast<int>(CDlgProduct::IDC_LABEL)})
                words.push_back(ItemRect(d, id));
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        };
        dlg.DoModal();
        ASSERT_GT(pic.width, 0);
        const COLORREF frameColour = CColorManager::GetInstance()->GetColor(166);
        // The frame is painted one pixel outside the stored rectangle on the left; at the bottom
        // the exclusive edge is already the frame's line.
        EXPECT_EQ(pic.At(frame.left - 1, frame.top + frame.Height() / 2), frameColour);
        EXPECT_EQ(pic.At(frame.left + frame.Width() / 2, frame.bottom), frameColour);
        EXPECT_EQ(pic.At(3, pic.height - 3), CColorManager::GetInstance()->GetColor(48));
        EXPECT_EQ(tabs.top, 10);
        EXPECT_EQ(tabs.Height(), 25);
        // The selected tab, the other tab, the buttons and the search label read on their faces; the label stands on
        // the dialog's background.
        ASSERT_EQ(words.size(), 7u);
        EXPECT_EQ(Contrast::BackgroundIn(pic, words.back()), CColorManager::GetInstance()->GetColor(48));
        for (const CRect& box : words)
            EXPECT_GE(Contrast::OfText(pic, box), Contrast::kText)
                << box.left << "," << box.top << " " << box.Width() << "x" << box.Height();
        // The tabs' words in the dialog's normal type: 4.5:1 and characters at least 10 pixels high (the small
        // type they had drew them 7 pixels high).
        for (std::size_t t = 0; t < 2; ++t) {
            const CRect& box = words[t];
            EXPECT_GE(Contrast::OfText(pic, box), Contrast::kFigure) << "tab " << t;
            const COLORREF face = Contrast::BackgroundIn(pic, box);
            // Starts as an empty span turned inside out, so a box without any visible word gives a
            // negative height and fails.
            int top = box.bottom, bottom = box.top;
            // A row counts once one of its pixels stands out from the face by a contrast of 2 or
            // more. As bottom is exclusive, words on rows 14 to 23 measure 24 - 14 = 10.
            for (int y = box.top; y < box.bottom; ++y)
                if (pic.Count(CRect(box.left, y, box.right, y + 1),
                              [&](COLORREF c) { return Contrast::Ratio(c, face) >= 2.0; }) > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            EXPECT_GE(bottom - top, 10) << "tab " << t << ": its words are small";
        }
    }
    CColorManager::GetInstance()->m_nTheme = 0;
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
}

// A code longer than its column widens the column at the cost of the others' spare room, so it shows whole; short
// codes keep the table's own widths.
TEST_F(DlgProductTest, AColumnWidensForItsLongestText) {
    MakeCategory(kMetals, u'A', 3);
    SelectBlocks("blockid1=525057\nblockname1=贵金属\n");
    ProductDlg dlg;
    std::vector<int> shortCodes, longCode;
    dlg.script = [&](ProductDlg& d) {
        for (int col = 0; col < 3; ++col)
            shortCodes.push_back(d.m_grid.GetColumnWidth(col));
        // The long text is put straight into the cell, so FitColumns has to be called by hand to
        // share out the widths again.
        d.m_grid.SetItemText(1, 0, u"Gold in Offshore CNY");
        d.FitColumns();
        for (int col = 0; col < 3; ++col)
            longCode.push_back(d.m_grid.GetColumnWidth(col));
        // The grid's own sizing gives the width the text needs. It changes the column, so it runs
        // after the fitted widths have been recorded.
        d.m_grid.AutoSizeColumn(0, 3, FALSE);
        const int needed = d.m_grid.GetColumnWidth(0);
        EXPECT_GE(longCode[0], needed) << "the code does not fit its column";
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    EXPECT_EQ(shortCodes, (std::vector<int>{80, 150, 150}));
    ASSERT_EQ(longCode.size(), 3u);
    EXPECT_GT(longCode[0], 80);
    // 80 + 150 + 150 is 380: what the first column gains, the other two give up, and the grid
    // keeps its total width.
    EXPECT_EQ(longCode[0] + longCode[1] + longCode[2], 380);
}
