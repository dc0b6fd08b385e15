// The column editor's list operations and storing, the block editor's working blocks and confirmation, and the
// block name rules.

#include <gtest/gtest.h>

#include <vector>

#include "core/StockPublic.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "platform/Encoding.h"
#include "quotes/DlgEditBlockName.h"
#include "quotes/EditBlockStock.h"
#include "quotes/EditColumn.h"
#include "quotes/ReportView.h"
#include "src/trading/TradeTestSupport.h"
#include "src/ui/frame/FrameTestSupport.h"
#include "ui/skin/DlgMessage.h"

namespace {

struct BoxCloser : public CWnd {
    int boxes = 0;
    void OnTimer(UINT_PTR) override {
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            ++boxes;
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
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
    EditColumnRows chosen{Rows({u"A", u"b", u"c"}), {0, 1, 2}};
    EditColumnRows available{Rows({u"x"}), {}};
    EXPECT_TRUE(CEditColumn::MoveSelection(chosen, available, true));
    EXPECT_EQ(chosen.rows, Rows({u"A"}));
    EXPECT_EQ(available.rows, Rows({u"x", u"b", u"c"}));

    // Case-insensitive deletion, and the lots column refused with a message, nothing changed.
    EditColumnRows withLots{{CString(u"a"), Title(30), CString(u"c")}, {1}};
    EditColumnRows other{Rows({u"x"}), {}};
    EXPECT_FALSE(CEditColumn::MoveSelection(withLots, other, true));
    PumpFor(60);
    EXPECT_EQ(closer.boxes, 1);
    EXPECT_EQ(withLots.rows.size(), 3u);
    EXPECT_TRUE(CEditColumn::ButtonsBlocked(withLots, false));
}

// Confirming unchanged gives every tab the general list's columns, widths from that list.
TEST_F(EditorsTest, ColumnEditorConfirmedUnchanged) {
    CEditColumn editor(nullptr, 0);
    std::map<int, PageInfo> tabs;
    tabs[0] = PageInfo{CString(u"贵金属"), 525057};
    tabs[1] = PageInfo{CString(ZIXUAN_WATCH_BLOCK), 255};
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
    const Case cuts[] = {
        {u"一二三四五六", u"一二三四五六"},
        {u"一二三四五六七", u"一二三四五六"},
        {u"a一二三四五六", u"a一二三四五"}, // the sixth character would be split: dropped
        {u"abcdefghijklm", u"abcdefghijkl"},
    };
    for (const Case& c : cuts)
        EXPECT_EQ(CStringToUtf8(CDlgEditBlockName::CutName(c.typed)), CStringToUtf8(CString(c.kept)));
    EXPECT_TRUE(CDlgEditBlockName::IsAllowedName(u"Gold2板块"));
    EXPECT_TRUE(CDlgEditBlockName::IsAllowedName(u""));
    EXPECT_FALSE(CDlgEditBlockName::IsAllowedName(u"a b"));
    EXPECT_FALSE(CDlgEditBlockName::IsAllowedName(u"a-b"));
    EXPECT_TRUE(CDlgEditBlockName::IsNameInUse(ZIXUAN_WATCH_BLOCK));
    EXPECT_FALSE(CDlgEditBlockName::IsNameInUse(u"新板块"));
}

class BlockEditorTest : public EditorsTest {
protected:
    static std::vector<int> Codes(int first, int n) {
        std::vector<int> codes;
        for (int i = 0; i < n; ++i) {
            const int code = first + i;
            AddDictSymbol(code, CString(std::to_string(code).c_str()).GetString(), 2);
            codes.push_back(code);
        }
        return codes;
    }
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
    editor.LoadWorkingBlocks();
    editor.m_nCurBlock = IndexOf(watch);
    ASSERT_EQ(editor.WorkingList(watch)->size(), 49u);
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
    ASSERT_EQ(store.AddCodes(u"金属", {100, 9999, 101, 102}), ZIXUAN_OK); // 9999: not in the dictionary
    CEditBlockStock editor(nullptr);
    editor.LoadWorkingBlocks();
    editor.m_nCurBlock = IndexOf(u"金属");
    ASSERT_EQ(editor.WorkingList(u"金属")->size(), 3u);
    EXPECT_EQ(editor.MoveToTop(2), 0); // 102, 100, 101
    EXPECT_TRUE(editor.RemoveCodes({100}));
    ASSERT_EQ(editor.RenameBlock(u"金属", u"贵金属"), ZIXUAN_OK);
    editor.m_nCurBlock = IndexOf(u"贵金属");
    ASSERT_NE(editor.WorkingList(u"贵金属"), nullptr);
    EXPECT_EQ(editor.WorkingList(u"贵金属")->size(), 2u);
    ASSERT_TRUE(editor.Confirm());
    std::vector<int> stored;
    store.GetBlockCodes(u"贵金属", stored);
    EXPECT_EQ(stored, (std::vector<int>{102, 101, 9999}));
}

} // namespace
