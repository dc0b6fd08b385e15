/*
 * Runs the CDlgZhibiaoSetting dialog against a store of formula definitions and checks how entries
 * move between its left (unmarked) and right (marked) lists. A test fills the store with
 * AddDefinition, gives the dialog a script, and calls DoModal. The script sends messages to the
 * open dialog, copies what it sees into locals and ends by closing the dialog. Most expectations
 * then run after DoModal returns, against those locals, the recorded message boxes and the store,
 * which must change on OK and stay as it was on cancel.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FormulaUiTestSupport.h"
#include "formula_ui/DlgZhibiaoSetting.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/Contrast.h"
#include "support/Pump.h"
#include "textres/TextRes.h"

namespace {

using namespace formula_ui_test;
using StripDlg = Scripted<CDlgZhibiaoSetting>;

// Reads the definitions behind the rows, through the pointer each row keeps as item data, and not
// the visible text, which also holds the group and the description. The names come back in row
// order, so a comparison checks the order too.
std::vector<std::string> Names(CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i)
        out.push_back(CStringToUtf8(reinterpret_cast<CFormularContent*>(list.GetItemData(i))->m_strName));
    return out;
}

// Returns the first row whose definition has exactly this name, or -1. List calls can take -1 with
// a meaning of their own, so a caller that may miss has to test the result first.
int IndexOf(CListCtrl& list, const CString& name) {
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (reinterpret_cast<CFormularContent*>(list.GetItemData(i))->m_strName == name)
            return i;
    return -1;
}

// Clears the whole selection first, since row -1 addresses every row in SetItemState, then adds
// the named rows one at a time. Each name must be in the list: an unknown one would pass on
// IndexOf's -1 and select all rows.
void SelectOnly(CListCtrl& list, std::initializer_list<const char16_t*> names) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (const char16_t* n : names)
        list.SetItemState(IndexOf(list, n), LVIS_SELECTED, LVIS_SELECTED);
}

// Fetches an expected text by its number from the text resource, so the tests need no second copy
// of the wording.
CString LibText(UINT n) {
    return CTextRes::GetInstance()->LoadStringW(n, 1);
}

class StripSetupTest : public FormulaUiTest {
protected:
    // The loaded list is emptied here so that entries put there by one test do not reach the next.
    // The base class cleans up last, after the store has been used.
    void TearDown() override {
        Store().m_listLoaded.RemoveAll();
        FormulaUiTest::TearDown();
    }
};

// Tries both sides of the limit. With 30 left items all move, giving 0 left and 30 + 5 = 35 right;
// with 31 nothing moves, giving 31 and 5 and one message box. The limit counts the left items
// alone: 35 entries on the right are accepted.
TEST_F(StripSetupTest, MarkAllStopsAboveThirtyLeftItems) {
    for (int n : {30, 31}) {
        SCOPED_TRACE(n);
        // Store and message boxes are shared by both passes, so they are emptied; otherwise the
        // second pass would count the first one's definitions.
        Store().m_listFormula.RemoveAll();
        boxes.texts.clear();
        // Starting the numbers at 100 gives names of equal length, F100 to F129 or F130. F100
        // exists in both passes and serves as the probe at the end.
        for (int i = 0; i < n; ++i)
            AddDefinition({CString(u"F") + CString(std::to_string(100 + i).c_str()), u"g"});
        // The trailing 1 sets the common mark, so these five start in the right list.
        for (int i = 0; i < 5; ++i)
            AddDefinition({CString(u"C") + CString(std::to_string(i).c_str()), u"g", u"", 1});
        StripDlg dlg;
        // No list can report -1 items, so a script that never ran cannot pass for an empty list.
        int left = -1, right = -1;
        dlg.script = [&](StripDlg& d) {
            d.SendMessage(CDlgZhibiaoSetting::WM_MARK_ALL);
            left = d.m_listLeft.GetItemCount();
            right = d.m_listRight.GetItemCount();
            d.SendMessage(WM_FORMULA_DLG_OK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        const bool refused = n > CDlgZhibiaoSetting::kMarkAllLimit;
        EXPECT_EQ(left, refused ? n : 0);
        EXPECT_EQ(right, refused ? 5 : n + 5);
        EXPECT_EQ(boxes.texts.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(boxes.texts[0], CString(u"显示数量超过 30 个."));
        }
        // OK writes the marks to the store, so F100 is marked only where the move took place.
        // After the refusal, OK still closes the dialog but has no new mark to write.
        EXPECT_EQ(Store().FindFormula(u"F100")->m_bCommon, refused ? 0 : 1);
    }
}

// A visible entry reads as name(group)description, so a name that itself holds a bracket, such as
// A(1), cannot be cut back out of the text reliably. With A and A(1) both in the store, a move
// that went by the text up to the first bracket would hit A instead.
TEST_F(StripSetupTest, MovesActOnEachItemsOwnDefinitionAndOnlyOkWritesBack) {
    AddDefinition({u"A(1)", u"g", u"一"});
    AddDefinition({u"A", u"g", u"二"});
    AddDefinition({u"B", u"g", u"三", 1});
    AddDefinition({u"C", u"g", u"四", 1});
    struct Case {
        const char* what;
        int mode;
        bool ok;
        std::vector<std::string> rightAfter; // in store order
        // The mark of A(1) in the store once the dialog has closed: 1 after OK, 0 after cancel.
        int commonOfA1;
    };
    const Case cases[] = {
        {"a name holding ( moves itself; OK writes back", 0, true, {"A(1)", "B"}, 1},
        {"cancel keeps the store's marks", 0, false, {"A(1)", "B"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case ends with OK and leaves A(1) marked and C unmarked in the store. All
        // three marks are set again so that the cancel case starts from the same lists.
        Store().FindFormula(u"A(1)")->m_bCommon = 0;
        Store().FindFormula(u"B")->m_bCommon = 1;
        Store().FindFormula(u"C")->m_bCommon = 1;
        StripDlg dlg;
        dlg.m_nMode = c.mode;
        std::vector<std::string> right;
        int selectedInRight = -1;
        dlg.script = [&](StripDlg& d) {
            SelectOnly(d.m_listLeft, {u"A(1)"});
            d.SendMessage(CDlgZhibiaoSetting::WM_MARK);
            // A moved entry arrives selected. The right list is kept in store order, so A(1) lands
            // in row 0, before B and C.
            selectedInRight = d.m_listRight.GetNextItem(-1, LVNI_SELECTED);
            EXPECT_EQ(d.m_listRight.GetSelectedCount(), 1);
            // A double click moves the first selected item only.
            SelectOnly(d.m_listRight, {u"C"});
            // The notification is left zeroed and so names row 0, which is A(1), while the
            // selected row is C in row 2. C is the one that moves back, which shows that the
            // selection decides and not the row in the notification.
            NMITEMACTIVATE nm{};
            d.m_listRight.NotifyParent(&nm.hdr, NM_DBLCLK);
            right = Names(d.m_listRight);
            d.SendMessage(c.ok ? WM_FORMULA_DLG_OK : WM_FORMULA_DLG_CANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), c.ok ? IDOK : IDCANCEL);
        // Marking A(1) gives A(1), B, C, and the double click takes C away again. The dialog shows
        // this result in both cases; only the store differs afterwards.
        EXPECT_EQ(right, c.rightAfter);
        EXPECT_EQ(selectedInRight, 0);
        EXPECT_EQ(Store().FindFormula(u"A(1)")->m_bCommon, c.commonOfA1);
        // A must stay unmarked throughout: it is the definition a mix-up with A(1) would have
        // marked.
        EXPECT_EQ(Store().FindFormula(u"A")->m_bCommon, 0);
        EXPECT_EQ(Store().FindFormula(u"C")->m_bCommon, c.ok ? 0 : 1);
    }
}

TEST_F(StripSetupTest, RestoreBringsBackTheLoadedMarks) {
    AddDefinition({u"A", u"g", u"", 1});
    AddDefinition({u"B", u"g", u"", 0});
    // The second pair of definitions carries the opposite marks: A is marked in the first pair and
    // B in this one. The restored list therefore tells which pair the marks came from.
    for (auto [name, common] : {std::pair{u"A", 0}, std::pair{u"B", 1}}) {
        auto* loaded = new CFormularContent();
        loaded->m_strName = name;
        loaded->m_strGroup = u"g";
        loaded->m_bCommon = common;
        // The store is handed the raw pointer and the test does not delete it.
        Store().PutFormula(loaded);
    }
    StripDlg dlg;
    std::vector<std::string> right;
    dlg.script = [&](StripDlg& d) {
        // Unmarking everything empties the right list first, so whatever stands there after the
        // restore was put there by the restore.
        d.SendMessage(CDlgZhibiaoSetting::WM_UNMARK_ALL);
        d.SendMessage(CDlgZhibiaoSetting::WM_RESTORE);
        right = Names(d.m_listRight);
        d.SendMessage(WM_FORMULA_DLG_OK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // B alone is the mark of the second pair. Going back to the marks the dialog opened with would
    // have given A.
    EXPECT_EQ(right, (std::vector<std::string>{"B"}));
    EXPECT_EQ(Store().FindFormula(u"A")->m_bCommon, 0);
    EXPECT_EQ(Store().FindFormula(u"B")->m_bCommon, 1);
}

// In mode 1 the m_bInStrip flag decides the side and not the common mark: ABC has it and stands on
// the right, Abc and Zed stand on the left. SYS, the built-in definition, appears in neither list.
TEST_F(StripSetupTest, TheStripModeListsTheUsersOwnAndSearchFindsByName) {
    AddDefinition({u"SYS", u"g", u"", 0, 0, 1});
    AddDefinition({u"Abc", u"g", u"", 0, 0, 0});
    AddDefinition({u"ABC", u"g", u"", 0, 0, 0})->m_bInStrip = 1;
    AddDefinition({u"Zed", u"g", u"", 0, 0, 0});
    StripDlg dlg;
    dlg.m_nMode = 1;
    struct Seen {
        std::vector<std::string> left, right;
        // Starts as true because false is expected later; a script that never got this far would
        // then fail the check.
        bool restoreShown = true;
        CString caption, markText;
        std::vector<int> selectedAfterSearch; // per search: the left list's selected item, or -1
    } seen;
    // In order: an empty text and an unknown name each bring a message box, "abc" selects row 0,
    // "sys" selects nothing, and "zed" selects row 1. The lower-case texts find Abc and Zed, so
    // case does not matter.
    const char16_t* searches[] = {u"", u"nothing", u"abc", u"sys", u"zed"};
    dlg.script = [&](StripDlg& d) {
        seen.left = Names(d.m_listLeft);
        seen.right = Names(d.m_listRight);
        seen.restoreShown = d.m_btnRestore.IsWindowVisible();
        d.GetWindowText(seen.caption);
        seen.markText = TextOf(&d.m_btnMark);
        for (const char16_t* s : searches) {
            // Without this an earlier hit would stay selected, and the search for "sys" would seem
            // to have found row 0, left over from "abc".
            d.m_listLeft.SetItemState(-1, 0, LVIS_SELECTED);
            d.SetDlgItemText(CDlgZhibiaoSetting::IDC_SEARCH_TEXT, s);
            d.SendMessage(CDlgZhibiaoSetting::WM_SEARCH);
            const int sel = d.m_listLeft.GetNextItem(-1, LVNI_SELECTED);
            seen.selectedAfterSearch.push_back(sel < 0 ? -1 : sel);
        }
        d.SendMessage(WM_FORMULA_DLG_CANCEL);
    };
    dlg.DoModal();
    EXPECT_EQ(seen.left, (std::vector<std::string>{"Abc", "Zed"}));
    EXPECT_EQ(seen.right, (std::vector<std::string>{"ABC"}));
    EXPECT_FALSE(seen.restoreShown);
    EXPECT_EQ(seen.caption, LibText(33391));
    EXPECT_EQ(seen.markText, LibText(60811));
    // "abc" finds the first in store order (Abc, in the left list); a built-in one selects nothing, silently.
    EXPECT_EQ(seen.selectedAfterSearch, (std::vector<int>{-1, -1, 0, -1, 1}));
    // Five searches give exactly two boxes, the first for the empty text and the second for the
    // unknown name. The count is asserted because the next lines index into the boxes.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], LibText(60802));
    EXPECT_EQ(boxes.texts[1], LibText(60805));
}

// Enter in the search box, typed through the platform's key path, searches as the search button does: the dialog
// stays open, the found definition is selected, a name not found says so.
// An entry longer than the list (an English description) is laid out whole in its column: the list's scroll bar
// brings its end in, nothing is cut.
TEST_F(StripSetupTest, EnterInTheSearchBoxSearchesAndLongEntriesAreLaidOutWhole) {
    // Abc takes row 0 so that the search has to select row 1; a default selection of the first row
    // would not pass.
    AddDefinition({u"Abc", u"Trend", u"Short"});
    AddDefinition({u"Long", u"Trend",
                   u"Moving Average Convergence Divergence, the difference of two smoothed averages of the close"});
    StripDlg dlg;
    struct Seen {
        bool openAfterEnter = false;
        int selected = -1;
        std::size_t boxesAfterMiss = 0;
        int column = 0, needed = 0;
    } seen;
    dlg.script = [&](StripDlg& d) {
        CWnd* search = d.GetDlgItem(CDlgZhibiaoSetting::IDC_SEARCH_TEXT);
        ASSERT_NE(search, nullptr);
        // Each search starts with nothing selected. The focus has to be in the edit box before the
        // key is sent, because simulated keys go to the focused window, and the pumping gives the
        // dialog time to handle them.
        const auto enterIn = [&](const char16_t* text) {
            d.m_listLeft.SetItemState(-1, 0, LVIS_SELECTED);
            search->SetWindowText(text);
            search->SetFocus();
            SimulateKeyInput(VK_RETURN, TRUE);
            SimulateKeyInput(VK_RETURN, FALSE);
            PumpFor(30);
        };
        enterIn(u"long");
        // The handle is tested first, since Enter might have closed the dialog, and a destroyed
        // window cannot be asked whether it is visible.
        seen.openAfterEnter = IsWindow(d.m_hWnd) && d.IsWindowVisible();
        seen.selected = d.m_listLeft.GetNextItem(-1, LVNI_SELECTED);
        enterIn(u"nothing");
        // The hit before this one must have shown no box, so the count is 1 after the miss.
        seen.boxesAfterMiss = boxes.texts.size();
        // The long entry's words, measured in the list's font, fit in its column.
        const int row = IndexOf(d.m_listLeft, u"Long");
        CClientDC dc(&d.m_listLeft);
        // A new device context starts with the system font, so the list's own font is selected or
        // the width would be that of other letters. The old font goes back before the context is
        // released.
        CFont* old = d.m_listLeft.GetFont() ? dc.SelectObject(d.m_listLeft.GetFont()) : nullptr;
        seen.needed = dc.GetTextExtent(d.m_listLeft.GetItemText(row, 0)).cx;
        if (old)
            dc.SelectObject(old);
        seen.column = d.m_listLeft.GetColumnWidth(0);
        EXPECT_FALSE(SaveWindow(d, "formula_strip_setup_long_entry").empty());
        d.SendMessage(WM_FORMULA_DLG_CANCEL);
    };
    dlg.DoModal();
    EXPECT_TRUE(seen.openAfterEnter);
    EXPECT_EQ(seen.selected, 1) << "Enter did not find the definition";
    ASSERT_EQ(seen.boxesAfterMiss, 1u);
    EXPECT_EQ(boxes.texts[0], LibText(60805));
    // Makes sure the entry really is long. For a short one the column check below would hold
    // without any special layout.
    EXPECT_GT(seen.needed, 300);
    // The column has to leave at least 8 pixels beyond the measured words.
    EXPECT_GE(seen.column, seen.needed + 8);
}

TEST_F(StripSetupTest, PicturesInBothThemes) {
    // MA is marked and fills the right list, KDJ the left. One row in each is enough to look for
    // text at the top and for bare ground in the middle.
    AddDefinition({u"MA", u"趋势", u"均线", 1});
    AddDefinition({u"KDJ", u"摆动", u"随机"});
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // The theme is switched before the dialog is built and stays on until the checks after
        // DoModal, so the expected colours come from the same theme as the picture.
        SetTheme(theme);
        StripDlg dlg;
        COLORREF background = 0, frame = 0, inList = 0;
        int leftInk = 0, rightInk = 0;
        const CColorManager* colours = CColorManager::GetInstance();
        dlg.script = [&](StripDlg& d) {
            d.m_listLeft.SetItemState(-1, 0, LVIS_SELECTED); // the rows in their own colours
            EXPECT_FALSE(SaveWindow(d, theme ? "formula_strip_setup_light" : "formula_strip_setup_dark").empty());
            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            ASSERT_TRUE(CaptureWindowPixels(d.m_hWnd, pixels, width, height));
            CRect rcWindow;
            d.GetWindowRect(&rcWindow);
            CPoint origin(0, 0);
            d.ClientToScreen(&origin);
            // The captured picture covers the whole window with its border and caption, while the
            // positions below are client ones. ox and oy are the distance between the two origins.
            const int ox = origin.x - rcWindow.left, oy = origin.y - rcWindow.top;
            // Picks the pixel in row oy + y and column ox + x, then reorders its channels: the
            // capture holds red in the high byte, a COLORREF in the low one. A pixel 0x112233
            // becomes RGB(0x11, 0x22, 0x33), stored as 0x332211.
            auto at = [&](int x, int y) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(oy + y) * width + ox + x];
                return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            };
            auto rectOf = [&](CWnd& w) {
                CRect rc;
                w.GetWindowRect(&rc);
                d.ScreenToClient(&rc);
                return rc;
            };
            const CRect left = rectOf(d.m_listLeft), right = rectOf(d.m_listRight);
            // One pixel left of the list lies on its frame; four pixels left is past the frame, on
            // the dialog's own ground. The middle of the list lies below its single row, so it
            // shows the empty list ground.
            frame = at(right.left - 1, right.top + 20);
            background = at(right.left - 4, right.top + 20);
            inList = at(right.left + right.Width() / 2, right.top + right.Height() / 2);
            // The first row of each list: its text in the list's colour (edges smoothed).
            auto countInk = [&](const CRect& list, COLORREF ink) {
                int n = 0;
                for (int y = list.top + 2; y < list.top + 20; ++y)
                    for (int x = list.left + 2; x < list.right - 2; ++x)
                        n += std::abs(GetRValue(at(x, y)) - GetRValue(ink)) < 24 &&
                             std::abs(GetGValue(at(x, y)) - GetGValue(ink)) < 24 &&
                             std::abs(GetBValue(at(x, y)) - GetBValue(ink)) < 24;
                return n;
            };
            leftInk = countInk(left, colours->GetColor(112));
            // Marked entries are drawn in a colour of their own, so each list is searched for a
            // different one.
            rightInk = countInk(right, FormulaMarkedTextColor());
            d.EndDialog(IDCANCEL);
        };
        dlg.DoModal();
        EXPECT_EQ(background, colours->GetColor(48));
        EXPECT_EQ(frame, colours->GetColor(166));
        EXPECT_EQ(inList, colours->GetColor(94));
        EXPECT_GT(leftInk, 5);
        EXPECT_GT(rightInk, 5);
        // Both lists' words read on their ground in either skin.
        EXPECT_GE(Contrast::Ratio(colours->GetColor(112), inList), Contrast::kFigure);
        EXPECT_GE(Contrast::Ratio(FormulaMarkedTextColor(), inList), Contrast::kFigure);
    }
}

} // namespace

// In English and in traditional Chinese every entry reads in the interface's words (the store's simplified group and
// description translated), and an entry the list cuts shows itself whole in a tip when the pointer rests on it; an
// entry the list shows whole has no tip.
TEST_F(StripSetupTest, EntriesReadInTheInterfacesWordsAndACutOneShowsWholeInATip) {
    // WVAD is the marked one and has the longest English description, which makes it the entry to
    // be cut. VOL is short and serves as the entry without a tip.
    AddDefinition({u"AD", u"成交量型", u"累积/派发线"});
    AddDefinition({u"WVAD", u"成交量型", u"威廉变异离散量", 1});
    AddDefinition({u"VOL", u"成交量型", u"成交量"});
    struct Case {
        int lang;
        const char* ad;   // the AD entry
        const char* wvad; // the WVAD entry, marked: in the right list
    };
    const Case cases[] = {
        {LANG_ENGLISH, "AD(Volume)Accumulation/Distribution",
         "WVAD(Volume)Williams Variable Accumulation/Distribution"},
        {LANG_TRADITIONAL_CHINESE, "AD(成交量型)累積/派發線", "WVAD(成交量型)威廉變異離散量"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The language has to be set before the dialog is made, as the entries are read in it once
        // the dialog is open.
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.lang));
        StripDlg dlg;
        dlg.script = [&](StripDlg& d) {
            PumpFor(50);
            const int ad = IndexOf(d.m_listLeft, u"AD"), vol = IndexOf(d.m_listLeft, u"VOL");
            const int wvad = IndexOf(d.m_listRight, u"WVAD");
            ASSERT_GE(ad, 0);
            ASSERT_GE(wvad, 0);
            EXPECT_EQ(CStringToUtf8(d.m_listLeft.GetItemText(ad, 0)), c.ad);
            EXPECT_EQ(CStringToUtf8(d.m_listRight.GetItemText(wvad, 0)), c.wvad);
            EXPECT_FALSE(SaveWindow(d, "formula_strip_setup_words_" + std::to_string(c.lang)).empty());
            // The pointer resting on an entry: a tip with the whole entry where the list cuts it, none elsewhere.
            const auto tipOver = [&](CListCtrl& list, int item) {
                // Takes down any earlier tip, so its text cannot be mistaken for this row's. The
                // second move, two pixels further on, keeps the pointer inside the same row. The
                // wait ends as soon as a text shows; where no tip is expected it runs the full
                // 1500 ms and returns an empty string.
                CRect row;
                list.GetItemRect(item, &row, LVIR_LABEL);
                list.ClientToScreen(&row);
                d.m_toolTip.Pop();
                SimulateMouseInput(WM_MOUSEMOVE, CPoint(row.left + 20, row.CenterPoint().y));
                SimulateMouseInput(WM_MOUSEMOVE, CPoint(row.left + 22, row.CenterPoint().y + 1));
                PumpUntil([&] { return !d.m_toolTip.GetShownText().IsEmpty(); }, 1500);
                return CStringToUtf8(d.m_toolTip.GetShownText());
            };
            // Measures the entry in the list's font and compares its right end with the visible
            // area, not with the column, which may be wider than the list. A label starting at 4
            // and needing 330 pixels ends at 334, so it is cut in a client area 300 wide.
            const auto cut = [&](CListCtrl& list, int item) {
                CClientDC dc(&list);
                CFont* old = list.GetFont() ? dc.SelectObject(list.GetFont()) : nullptr;
                const int needs = dc.GetTextExtent(list.GetItemText(item, 0)).cx;
                if (old)
                    dc.SelectObject(old);
                CRect client, label;
                list.GetClientRect(&client);
                list.GetItemRect(item, &label, LVIR_LABEL);
                return label.left + needs > client.right;
            };
            // The Chinese entry may fit, and then no tip is due, so the tip is only asked for
            // where the measurement says the entry is cut.
            if (cut(d.m_listRight, wvad)) {
                EXPECT_EQ(tipOver(d.m_listRight, wvad), c.wvad);
            }
            EXPECT_EQ(tipOver(d.m_listLeft, vol), "") << "a tip over an entry shown whole";
            // English has to produce a cut entry, or the tip check above would be skipped in both
            // languages unnoticed.
            if (c.lang == LANG_ENGLISH) {
                EXPECT_TRUE(cut(d.m_listRight, wvad)) << "the long English entry fits: the case shows nothing";
            }
            d.SendMessage(WM_FORMULA_DLG_CANCEL);
        };
        dlg.DoModal();
    }
}
