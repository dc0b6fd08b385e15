// The column editor's list operations and storing, the block editor's working blocks and confirmation, and the
// block name rules.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "marketdata/StockPublic.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "platform/Encoding.h"
#include "quotes/DlgEditBlockName.h"
#include "quotes/EditBlockStock.h"
#include "quotes/EditColumn.h"
#include "quotes/ReportView.h"
#include "src/trading/TradeTestSupport.h"
#include "src/frame/FrameTestSupport.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/Contrast.h"
#include "ui/skin/TabCtlBarEx.h"
#include "ui/skin/DlgMessage.h"

namespace {

// Answers the message boxes that would otherwise wait for a user. Its timer looks at the active
// window every 20 ms, and if that is a CDlgMessage it counts the box, keeps its text and closes
// it. Tests then compare boxes and texts with the refusals they expect.
struct BoxCloser : public CWnd {
    int boxes = 0;
    std::vector<CString> texts;
    void OnTimer(UINT_PTR) override {
        // The cast leaves any other active window alone, and gives null when no window is active.
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            ++boxes;
            // The text is copied before the close is sent, while the box still exists.
            texts.push_back(box->m_strMessage);
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    // The timer belongs to this window, so it can be set only after the window was created. Tests
    // assert the result, since without the closer a message box would stay open.
    bool Make() {
        if (!CreateEx(0, nullptr, u"closer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0))
            return false;
        SetTimer(1, 20);
        return true;
    }
};

std::vector<CString> Rows(std::initializer_list<const char16_t*> texts) {
    std::vector<CString> out;
    for (const char16_t* t : texts)
        out.emplace_back(t);
    return out;
}

// Gives each test fresh shared data. The market data, the trade side and the column store are
// program-wide objects, so they are reset before a test as well as after it; otherwise blocks or
// columns set by one test would show up in the next. Init() on the column store and on m_zixuan
// comes after the resets, as these would throw its result away.
class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramTexts();
        CData::DeleteInstance();
        ResetTradeSide();
        CStockPublic::Clear();
        CStockPublic::GetInstance()->Init();
        ASSERT_TRUE(CData::GetInstance()->m_zixuan.Init());
    }
    void TearDown() override {
        ResetTradeSide();
        CStockPublic::Clear();
        CData::DeleteInstance();
    }
    static CString Title(int id) { return CStockPublic::GetInstance()->GetMasterTitles().at(id); }
};

TEST_F(EditorsTest, ColumnEditorMoves) {
    struct Case {
        const char* what;
        std::vector<CString> rows;
        std::vector<int> selected;
        bool up;
        std::vector<CString> want;
    };
    // Indexes count from 0. In the first case the selected rows end up together: d goes from 3 to
    // 2, f lands right behind it at 3, and c and e follow in their old order. In the second case c
    // at index 2 does not move up, so the two rows above it keep their places.
    const Case cases[] = {
        {"rows 3 and 5 up",
         Rows({u"a", u"b", u"c", u"d", u"e", u"f"}),
         {3, 5},
         true,
         Rows({u"a", u"b", u"d", u"f", u"c", u"e"})},
        {"the third row stays", Rows({u"a", u"b", u"c", u"d"}), {2}, true, Rows({u"a", u"b", u"c", u"d"})},
        {"row 1 down", Rows({u"a", u"b", u"c"}), {1}, false, Rows({u"a", u"c", u"b"})},
        {"the last row stays", Rows({u"a", u"b", u"c"}), {2}, false, Rows({u"a", u"b", u"c"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The moves change the list in place, so each case works on its own copy.
        EditColumnRows list{c.rows, c.selected};
        if (c.up)
            CEditColumn::MoveUp(list);
        else
            CEditColumn::MoveDown(list);
        EXPECT_EQ(list.rows, c.want);
    }
}

TEST_F(EditorsTest, ColumnEditorRemoveKeepsTheFirstRowAndRefusesTheLotsColumn) {
    BoxCloser closer;
    ASSERT_TRUE(closer.Make());
    // All three rows are selected, yet the one at index 0 stays and the call still returns true.
    // The moved rows are appended after x in their old order.
    EditColumnRows chosen{Rows({u"A", u"b", u"c"}), {0, 1, 2}};
    EditColumnRows available{Rows({u"x"}), {}};
    EXPECT_TRUE(CEditColumn::MoveSelection(chosen, available, true));
    EXPECT_EQ(chosen.rows, Rows({u"A"}));
    EXPECT_EQ(available.rows, Rows({u"x", u"b", u"c"}));

    // Case-insensitive deletion, and the lots column refused with a message, nothing changed.
    EditColumnRows withLots{{CString(u"a"), Title(30), CString(u"c")}, {1}};
    EditColumnRows other{Rows({u"x"}), {}};
    EXPECT_FALSE(CEditColumn::MoveSelection(withLots, other, true));
    // Gives the closer's 20 ms timer time to run before the boxes are counted.
    PumpFor(60);
    EXPECT_EQ(closer.boxes, 1);
    EXPECT_EQ(withLots.rows.size(), 3u);
    EXPECT_TRUE(CEditColumn::ButtonsBlocked(withLots, false));
    // The refusal in the interface language.
    const int before = CLangPublic::GetInstance()->m_nLangType;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
    EXPECT_FALSE(CEditColumn::MoveSelection(withLots, other, true));
    PumpFor(60);
    // Restored before the next ASSERT, which would leave the test on failure and keep English
    // switched on.
    CLangPublic::GetInstance()->SetLanguage(before);
    ASSERT_EQ(closer.texts.size(), 2u);
    EXPECT_EQ(CStringToUtf8(closer.texts[1]), "Lots cannot be edited");
}

// Confirming unchanged gives every tab the general list's columns, widths from that list.
TEST_F(EditorsTest, ColumnEditorConfirmedUnchanged) {
    CEditColumn editor(nullptr, 0);
    std::map<int, PageInfo> tabs;
    tabs[0] = PageInfo{CString(u"贵金属"), 525057};
    tabs[1] = PageInfo{CString(ZIXUAN_WATCH_BLOCK), 255};
    // Gives key 255 a column list of its own first, so that the comparison below proves
    // ApplyColumns replaced it.
    CStockPublic::GetInstance()->SetColumns(255, {{0, 80}});
    editor.SetTabs(tabs);
    editor.ApplyColumns();
    const ColumnList& general = CReportView::GetColumnList();
    for (const int key : {525057, 255}) {
        ColumnList stored;
        CStockPublic::GetInstance()->GetDefaultColumns(key, stored);
        EXPECT_EQ(stored, general) << key;
    }
}

TEST_F(EditorsTest, BlockNameRules) {
    struct Case {
        const char16_t* typed;
        const char16_t* kept;
    };
    // The limit is 12 units, where a Chinese character counts two and a Latin letter one. Six
    // characters make 12 and stay; seven make 14 and lose the last. The letter a and six
    // characters make 13, and since half a character cannot be kept, 11 units remain.
    const Case cuts[] = {
        {u"一二三四五六", u"一二三四五六"},
        {u"一二三四五六七", u"一二三四五六"},
        {u"a一二三四五六", u"a一二三四五"}, // the sixth character would be split: dropped
        {u"abcdefghijklm", u"abcdefghijkl"},
    };
    for (const Case& c : cuts)
        EXPECT_EQ(CStringToUtf8(CDlgEditBlockName::CutName(c.typed)), CStringToUtf8(CString(c.kept)));
    EXPECT_TRUE(CDlgEditBlockName::IsAllowedName(u"Gold2板块"));
    // The character rule lets an empty name through, so a caller that needs a name must check for
    // that itself.
    EXPECT_TRUE(CDlgEditBlockName::IsAllowedName(u""));
    EXPECT_FALSE(CDlgEditBlockName::IsAllowedName(u"a b"));
    EXPECT_FALSE(CDlgEditBlockName::IsAllowedName(u"a-b"));
    // The watch list's name is taken although this test added no block.
    EXPECT_TRUE(CDlgEditBlockName::IsNameInUse(ZIXUAN_WATCH_BLOCK));
    EXPECT_FALSE(CDlgEditBlockName::IsNameInUse(u"新板块"));
}

class BlockEditorTest : public EditorsTest {
protected:
    // Enters n consecutive codes in the dictionary, each under its own number as symbol, and
    // returns them: Codes(5000, 49) gives 5000 to 5048. The entry is needed because the editor's
    // working lists leave out codes the dictionary does not know.
    static std::vector<int> Codes(int first, int n) {
        std::vector<int> codes;
        for (int i = 0; i < n; ++i) {
            const int code = first + i;
            AddDictSymbol(code, CString(std::to_string(code).c_str()).GetString(), 2);
            codes.push_back(code);
        }
        return codes;
    }
    // Gives the block's position in the store's order, or -1 if there is no such name. The tests
    // use it as m_nCurBlock and as the combo box index, so both must follow the store's order.
    static int IndexOf(const CString& name) {
        std::vector<CString> names;
        CData::GetInstance()->m_zixuan.GetBlockNames(names);
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            if (names[static_cast<std::size_t>(i)] == name)
                return i;
        return -1;
    }
};

// 49 items and three more: one is added, then the limit message, the other two stay out; a full block refuses at
// once.
TEST_F(BlockEditorTest, AddStopsAtFifty) {
    BoxCloser closer;
    ASSERT_TRUE(closer.Make());
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    const CString watch(ZIXUAN_WATCH_BLOCK);
    for (const int code : Codes(5000, 49))
        store.AddCode(watch, code);
    CEditBlockStock editor(nullptr);
    // The working lists are filled from the store here, so the 49 codes have to be stored before
    // this call.
    editor.LoadWorkingBlocks();
    editor.m_nCurBlock = IndexOf(watch);
    ASSERT_EQ(editor.WorkingList(watch)->size(), 49u);
    // The result is true although two of the three codes stay out; the call on the full block
    // below gives false.
    EXPECT_TRUE(editor.AddCodes(Codes(6000, 3), true));
    PumpFor(60);
    EXPECT_EQ(editor.WorkingList(watch)->size(), 50u);
    EXPECT_EQ(closer.boxes, 1);
    EXPECT_FALSE(editor.AddCodes(Codes(7000, 1), true));
    PumpFor(60);
    EXPECT_EQ(closer.boxes, 2);
    EXPECT_EQ(editor.WorkingList(watch)->size(), 50u);
}

// A renamed block keeps its unconfirmed edits; codes the dictionary does not know stay in the block after the
// working list's codes; the working order is what the store keeps.
TEST_F(BlockEditorTest, RenameKeepsEditsAndUnknownCodesStay) {
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    ASSERT_EQ(store.AddBlock(u"金属"), ZIXUAN_OK);
    const std::vector<int> known = Codes(100, 3);
    // The store accepts 9999 without asking the dictionary; the code only drops out when the
    // working list is built, which is why that has three entries and not four.
    ASSERT_EQ(store.AddCodes(u"金属", {100, 9999, 101, 102}), ZIXUAN_OK); // 9999: not in the dictionary
    CEditBlockStock editor(nullptr);
    editor.LoadWorkingBlocks();
    editor.m_nCurBlock = IndexOf(u"金属");
    ASSERT_EQ(editor.WorkingList(u"金属")->size(), 3u);
    EXPECT_EQ(editor.MoveToTop(2), 0); // 102, 100, 101
    // Leaves 102, 101 in the working list. Confirm puts the unknown 9999 behind them, which gives
    // the stored order checked at the end.
    EXPECT_TRUE(editor.RemoveCodes({100}));
    ASSERT_EQ(editor.RenameBlock(u"金属", u"贵金属"), ZIXUAN_OK);
    // The name is looked up in the store, so it is found only if RenameBlock writes it there at
    // once, without waiting for Confirm.
    editor.m_nCurBlock = IndexOf(u"贵金属");
    ASSERT_NE(editor.WorkingList(u"贵金属"), nullptr);
    EXPECT_EQ(editor.WorkingList(u"贵金属")->size(), 2u);
    ASSERT_TRUE(editor.Confirm());
    std::vector<int> stored;
    store.GetBlockCodes(u"贵金属", stored);
    EXPECT_EQ(stored, (std::vector<int>{102, 101, 9999}));
}

// The share of the control's pixels in the window's picture that differ from the control's top left pixel (its
// background).
double InkShare(CWnd& window, CWnd& control) {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // A failed capture counts as no ink, so the callers' check for more than 0.01 fails and does
    // not pass unseen.
    if (!CaptureWindowPixels(window.m_hWnd, pixels, width, height))
        return 0;
    CRect outer;
    window.GetWindowRect(&outer);
    CRect rc;
    control.GetWindowRect(&rc);
    // Both rectangles are in screen coordinates, while the picture starts at the window's own
    // corner. A control at 130 in a window at 100 begins at column 30.
    rc.OffsetRect(-outer.left, -outer.top);
    // Takes two pixels off each side, so that a thin border is not counted as ink.
    rc.DeflateRect(2, 2);
    // The pixels lie row by row. The mask drops the top byte, so only the colour is compared.
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu; };
    // Must come before the first pixel is read: it keeps the right and bottom edges inside the
    // picture and the area in the final division above zero.
    if (rc.IsRectEmpty() || rc.right > width || rc.bottom > height)
        return 0;
    // The reference colour is taken near the bottom right corner, which holds no text as long as
    // the rows do not fill the list.
    const std::uint32_t background = at(rc.right - 2, rc.bottom - 2);
    int ink = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            ink += at(x, y) != background ? 1 : 0;
    return static_cast<double>(ink) / (rc.Width() * rc.Height());
}

// The buttons follow the block shown: the held products take no add, remove or rename (their order can still be
// changed, and is stored); the watch list can be neither deleted nor renamed; a block of the user's allows all.
TEST_F(BlockEditorTest, ButtonsFollowTheBlockAndThePictureShowsItsSymbols) {
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    const CString watch(ZIXUAN_WATCH_BLOCK);
    const CString held(ZIXUAN_HELD_BLOCK);
    const std::vector<int> codes = Codes(300, 4);
    ASSERT_EQ(store.AddCodes(watch, codes), ZIXUAN_OK);
    store.AddBlock(held);
    ASSERT_EQ(store.AddCodes(held, {300, 301}), ZIXUAN_OK);
    ASSERT_EQ(store.AddBlock(u"金属"), ZIXUAN_OK);
    CEditBlockStock editor(nullptr);
    ASSERT_TRUE(editor.Create(CEditBlockStock::IDD, nullptr));
    // Setting the selection from code does not send CBN_SELCHANGE, so the notification is sent by
    // hand to make the editor switch blocks. A failed ASSERT in here leaves only the lambda, not
    // the test.
    const auto show = [&](const CString& block) {
        auto* combo = dynamic_cast<CComboBox*>(editor.GetDlgItem(2060));
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(IndexOf(block));
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(2060, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
        ASSERT_EQ(editor.CurrentBlock(), block);
    };
    struct Case {
        const char16_t* block;
        bool addAndRemove; // add 981, remove 978, remove all 1009
        bool rename;       // 1229
        bool remove;       // delete the block, 2058
    };
    const Case cases[] = {
        {ZIXUAN_HELD_BLOCK, false, false, false},
        {ZIXUAN_WATCH_BLOCK, true, false, false},
        {u"金属", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.block)));
        show(c.block);
        // IsWindowEnabled returns a BOOL; comparing it with FALSE makes it a bool that can be
        // matched with the expected one.
        for (const int id : {981, 978, 1009})
            EXPECT_EQ(editor.GetDlgItem(id)->IsWindowEnabled() != FALSE, c.addAndRemove) << id;
        EXPECT_EQ(editor.GetDlgItem(1229)->IsWindowEnabled() != FALSE, c.rename);
        EXPECT_EQ(editor.GetDlgItem(2058)->IsWindowEnabled() != FALSE, c.remove);
        for (const int id : {1010, 1011, 1012, 1013}) // the moves
            EXPECT_TRUE(editor.GetDlgItem(id)->IsWindowEnabled()) << id;
    }

    // A move in the held products is stored on confirmation.
    show(held);
    // Returns the row's new index. The order 300, 301 becomes 301, 300, which Confirm has to write
    // although the block takes no adds or removals.
    EXPECT_EQ(editor.MoveDown(0), 1);
    ASSERT_TRUE(editor.Confirm());
    std::vector<int> stored;
    store.GetBlockCodes(held, stored);
    EXPECT_EQ(stored, (std::vector<int>{301, 300}));

    // The picture: the watch list's four symbols in the block list.
    show(watch);
    editor.ShowWindow(SW_SHOW);
    EXPECT_FALSE(SaveWindow(editor, "quotes-block-editor").empty());
    auto* list = static_cast<CListCtrl*>(editor.GetDlgItem(1014));
    EXPECT_EQ(list->GetItemCount(), 4);
    // The item count alone would also be right for a list that draws nothing; this asks that more
    // than one pixel in a hundred differs from the background.
    EXPECT_GT(InkShare(editor, *list), 0.01);
    editor.DestroyWindow();
}

// The column editor's picture: the general list's titles on the left, the others on the right; the lots column's
// row keeps the four buttons off.
TEST_F(EditorsTest, ColumnEditorPictureShowsBothLists) {
    CEditColumn editor(nullptr, 0);
    std::map<int, PageInfo> tabs;
    tabs[0] = PageInfo{CString(u"贵金属"), 525057};
    tabs[1] = PageInfo{CString(ZIXUAN_WATCH_BLOCK), 255};
    // The tabs are handed over before the dialog is created, and the tab bar is expected to hold
    // both of them below.
    editor.SetTabs(tabs);
    ASSERT_TRUE(editor.Create(CEditColumn::IDD, nullptr));
    editor.ShowWindow(SW_SHOW);
    EXPECT_FALSE(SaveWindow(editor, "quotes-column-editor").empty());
    // Every tab's title legible, the chosen one too.
    Picture picture;
    ASSERT_TRUE(picture.Take(editor.m_hWnd, "quotes-column-editor-tabs"));
    // The bar is found under the tab control's id plus 10000, not under the id itself.
    auto* bar = dynamic_cast<CTabCtlBarEx*>(editor.GetDlgItem(CEditColumn::kTabId + 10000));
    ASSERT_NE(bar, nullptr);
    CRect at;
    bar->GetWindowRect(&at);
    // The tab rectangles are relative to the bar, so the bar's place in the editor is added to
    // each: with the bar at x = 10, a tab at 60 is looked for at 70.
    editor.ScreenToClient(&at);
    ASSERT_EQ(bar->GetTabs().size(), 2u);
    for (const auto& tab : bar->GetTabs()) {
        CRect box(tab.rect);
        box.OffsetRect(at.TopLeft());
        EXPECT_GE(Contrast::OfText(picture, box), Contrast::kText) << CStringToUtf8(tab.strText);
    }
    auto* chosen = static_cast<CListCtrl*>(editor.GetDlgItem(CEditColumn::kChosenId));
    auto* available = static_cast<CListCtrl*>(editor.GetDlgItem(CEditColumn::kAvailableId));
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(available, nullptr);
    // Index 0 is the first tab, the one shown when the editor opens, so the two controls must hold
    // exactly that tab's lists.
    EXPECT_EQ(static_cast<std::size_t>(chosen->GetItemCount()), editor.m_arrChosen[0].size());
    EXPECT_EQ(static_cast<std::size_t>(available->GetItemCount()), editor.m_arrAvailable[0].size());
    EXPECT_GT(InkShare(editor, *chosen), 0.01);
    EXPECT_GT(InkShare(editor, *available), 0.01);
    editor.DestroyWindow();
}

} // namespace
