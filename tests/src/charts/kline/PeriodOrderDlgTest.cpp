#include "charts/kline/PeriodOrderDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"
#include "support/Snapshot.h"

namespace {

using ScriptedOrderDlg = Scripted<CDlgZhouQiCiXu>;

// The rows as "name:flag" in list order.
std::vector<std::string> Rows(CDlgZhouQiCiXu& d) {
    std::vector<std::string> rows;
    for (int i = 0; i < d.m_list.GetCount(); ++i) {
        const auto* e = reinterpret_cast<const PeriodEntry*>(d.m_list.GetItemData(i));
        rows.push_back(CStringToUtf8(e->strName) + ":" + std::to_string(e->nVisible));
    }
    return rows;
}

void Press(CDlgZhouQiCiXu& d, int id) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// A click in the list at x of row `row`'s vertical middle (list client coordinates): the cursor goes there and,
// as the list box does on a click, a row that was not selected becomes selected and the dialog hears of the
// change; a click on the selected row changes nothing.
void ClickRow(CDlgZhouQiCiXu& d, int row, int x) {
    const int h = d.m_list.GetItemHeight(0);
    POINT pt{x, (row - d.m_list.GetTopIndex()) * h + h / 2};
    d.m_list.ClientToScreen(&pt);
    SimulateMouseInput(WM_MOUSEMOVE, pt);
    if (d.m_list.GetCurSel() != row) {
        d.m_list.SetCurSel(row);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgZhouQiCiXu::IDC_LIST, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_list.m_hWnd));
    }
    PumpFor(20);
}

std::vector<PeriodEntry> Periods(int n) {
    std::vector<PeriodEntry> list;
    for (int i = 0; i < n; ++i)
        list.push_back(PeriodEntry{i, i % 2, CString(("P" + std::to_string(i)).c_str())});
    return list;
}

std::vector<std::string> Names(const std::vector<PeriodEntry>& list) {
    std::vector<std::string> names;
    for (const PeriodEntry& e : list)
        names.push_back(CStringToUtf8(e.strName) + ":" + std::to_string(e.nVisible));
    return names;
}

class PeriodOrderDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShareProgramFolder("lang");
        if (CLangPublic::GetInstance()->m_nLangType == LANG_NONE)
            CLangPublic::GetInstance()->Init();
        RegisterResourceImages();
        saved = CConfig::GetInstance()->m_vecPeriods;
    }
    void TearDown() override { CConfig::GetInstance()->m_vecPeriods = saved; }
    std::vector<PeriodEntry> saved;
};

} // namespace

TEST_F(PeriodOrderDlgTest, MovesKeepFlagAndNameAndOnlyOkReplacesTheList) {
    struct Case {
        const char* what;
        int select; // -1: no selection
        std::vector<int> presses;
        std::vector<std::string> expected;
    } cases[] = {
        {"up", 2, {CDlgZhouQiCiXu::IDC_UP}, {"P0:0", "P2:0", "P1:1", "P3:1"}},
        {"down twice", 0, {CDlgZhouQiCiXu::IDC_DOWN, CDlgZhouQiCiXu::IDC_DOWN}, {"P1:1", "P2:0", "P0:0", "P3:1"}},
        {"first up", 0, {CDlgZhouQiCiXu::IDC_UP}, {"P0:0", "P1:1", "P2:0", "P3:1"}},
        {"last down", 3, {CDlgZhouQiCiXu::IDC_DOWN}, {"P0:0", "P1:1", "P2:0", "P3:1"}},
        {"no selection", -1, {CDlgZhouQiCiXu::IDC_UP, CDlgZhouQiCiXu::IDC_DOWN}, {"P0:0", "P1:1", "P2:0", "P3:1"}},
    };
    for (const Case& c : cases) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (ok ? " OK" : " Cancel"));
            CConfig::GetInstance()->m_vecPeriods = Periods(4);
            ScriptedOrderDlg dlg;
            std::vector<std::string> shown;
            dlg.script = [&](ScriptedOrderDlg& d) {
                d.m_list.SetCurSel(c.select);
                for (int id : c.presses)
                    Press(d, id);
                shown = Rows(d);
                d.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
            };
            EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
            EXPECT_EQ(shown, c.expected);
            EXPECT_EQ(Names(CConfig::GetInstance()->m_vecPeriods), ok ? c.expected : Names(Periods(4)));
        }
    }
}

TEST_F(PeriodOrderDlgTest, CheckBoxClicksToggleOnlyWhenTheyChangeTheSelection) {
    // Twenty rows, more than the default list: every row keeps its check box.
    CConfig::GetInstance()->m_vecPeriods = Periods(20);
    CConfig::GetInstance()->AddHotKeyIfMissing(34, u"F12");
    ScriptedOrderDlg dlg;
    std::vector<int> flags;
    int rows = 0;
    CString title;
    dlg.script = [&](ScriptedOrderDlg& d) {
        rows = d.m_list.GetCount();
        d.GetWindowText(title);
        auto flag = [&](int row) { return reinterpret_cast<const PeriodEntry*>(d.m_list.GetItemData(row))->nVisible; };
        ClickRow(d, 2, 5); // the box of an unselected row: selects and toggles
        flags.push_back(flag(2));
        ClickRow(d, 2, 5); // the box of the selected row: no selection change, no toggle
        flags.push_back(flag(2));
        ClickRow(d, 3, 60); // the text of another row: selects only
        flags.push_back(flag(3));
        ClickRow(d, 4, 20); // 20 pixels in: still the box's hit area (half the strip plus 2)
        flags.push_back(flag(4));
        // A row past the first fifteen, scrolled into view.
        d.m_list.SetTopIndex(10);
        PumpFor(20);
        ClickRow(d, 17, 5);
        flags.push_back(d.m_list.GetCurSel() == 17 ? flag(17) : -1);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(rows, 20);
    EXPECT_EQ(title, LoadResText(50262));
    EXPECT_EQ(dlg.m_strHintKey, u"F12");
    // Row 2 starts off, row 3 on, row 4 off, row 17 on.
    EXPECT_EQ(flags, (std::vector<int>{1, 1, 1, 1, 0}));
    const auto& stored = CConfig::GetInstance()->m_vecPeriods;
    ASSERT_EQ(stored.size(), 20u);
    EXPECT_EQ(stored[2].nVisible, 1);
    EXPECT_EQ(stored[17].nVisible, 0);
}

TEST_F(PeriodOrderDlgTest, Picture) {
    CConfig::GetInstance()->m_vecPeriods = Periods(4);
    ScriptedOrderDlg dlg;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0, rowHeight = 0;
    std::vector<std::uint32_t> dialogPixels;
    int dw = 0, dh = 0;
    dlg.script = [&](ScriptedOrderDlg& d) {
        d.m_list.SetCurSel(1);
        d.m_list.Invalidate();
        PumpFor(40);
        rowHeight = d.m_list.GetItemHeight(0);
        CaptureWindowPixels(d.m_list.m_hWnd, pixels, width, height);
        CaptureWindowPixels(d.m_hWnd, dialogPixels, dw, dh);
        SaveSnapshot("period-order-dialog", dw, dh, dialogPixels.data(), dw * 4);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    ASSERT_GT(width, 0);
    ASSERT_GT(rowHeight, 0);
    auto rgb = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; };
    // Dark pixels of a tick in a row's box column.
    auto darkInBox = [&](int row) {
        int n = 0;
        for (int y = row * rowHeight; y < (row + 1) * rowHeight && y < height; ++y)
            for (int x = 0; x < 18 && x < width; ++x) {
                const std::uint32_t p = rgb(x, y);
                n += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
            }
        return n;
    };
    // Rows 1 and 3 are in the cycle (ticked), rows 0 and 2 are not.
    EXPECT_GT(darkInBox(1), 5);
    EXPECT_GT(darkInBox(3), 5);
    EXPECT_EQ(darkInBox(0), 0);
    EXPECT_EQ(darkInBox(2), 0);
    // The selected row's text part in the selection blue, the others white.
    auto countColour = [&](int row, std::uint32_t colour) {
        int n = 0;
        for (int y = row * rowHeight; y < (row + 1) * rowHeight && y < height; ++y)
            for (int x = 30; x < width - 30; ++x)
                n += rgb(x, y) == colour;
        return n;
    };
    EXPECT_GT(countColour(1, 0x3399FF), (width - 60) * rowHeight / 2);
    EXPECT_EQ(countColour(0, 0x3399FF), 0);
    EXPECT_GT(countColour(2, 0xFFFFFF), (width - 60) * rowHeight / 2);
}
