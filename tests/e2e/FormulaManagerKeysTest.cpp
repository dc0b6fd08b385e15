// The indicator manager and the formula editor as a trader meets them with the X server's own pointer and keyboard
// (xdotool, on an X server of the test's own) against a tessera-server of the test's own: Ctrl+F on the chart opens
// the manager; 新增公式 opens the editor with the keys in its name box; 确定 closes it and Esc then closes the
// manager; 修改公式 opens the editor again, Esc closes it; 修改公式 and 确定, and Esc closes the manager. The manager's
// tree reads in the skin's list colours, dark and light. The chart's indicator strip: its 设置 opens the strip
// settings with the keys in their search box, and the first click on the strip after Esc, Enter or 取消 acts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "core/UserUsageHabit.h"
#include "formula_ui/DlgZhibiaoSetting.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "frame/MainFrame.h"
#include "marketdata/Data.h"
#include "prefs/DLGKeyAngel.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/XDisplay.h"

namespace formula_manager_keys {
namespace {

using namespace demo_login;
using xdisplay::ClickWithThePointer;
using xdisplay::Xdotool;

constexpr char kName[] = "TKEYS";

void ClickOn(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    ClickWithThePointer(rc.CenterPoint());
}

// The tree's item whose text starts with the name, null when none.
HTREEITEM FindItem(CTreeCtrl& tree, HTREEITEM parent, const CString& name) {
    for (HTREEITEM h = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
        if (tree.GetItemText(h).Find(name) == 0)
            return h;
        if (HTREEITEM inner = FindItem(tree, h, name))
            return inner;
    }
    return nullptr;
}

// While it lives: the first time a dialog of class D is the active window, the script runs on it and sends its
// keys and clicks; the dialog acts on them once the script has returned (its own loop runs them). A dialog still
// open 3 seconds later is cancelled from here and counted as left open.
template <class D> class OnceOpen : public CWnd {
public:
    explicit OnceOpen(std::function<void(D&)> script) : m_script(std::move(script)) {
        CreateEx(0, nullptr, u"once open", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30, nullptr);
    }
    ~OnceOpen() override {
        if (m_hWnd)
            DestroyWindow();
    }
    bool ran = false;
    bool closed = false;   // the dialog closed by what the script sent
    bool leftOpen = false; // cancelled from here

protected:
    void OnTimer(UINT_PTR) override {
        if (m_bRunning)
            return;
        if (ran) {
            if (closed || leftOpen)
                return;
            if (!::IsWindow(m_hDialog) || !::IsWindowVisible(m_hDialog)) {
                closed = true;
            } else if (GetTickCount() - m_dwDone > 3000) {
                leftOpen = true;
                ::PostMessage(m_hDialog, WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
        auto* dialog = dynamic_cast<D*>(CWnd::GetActiveWindow());
        if (!dialog || !dialog->IsWindowVisible())
            return;
        m_bRunning = true;
        m_hDialog = dialog->m_hWnd;
        PumpFor(300); // what the dialog fills from posted messages comes first
        m_script(*dialog);
        ran = true;
        m_dwDone = GetTickCount();
        m_bRunning = false;
    }

private:
    std::function<void(D&)> m_script;
    HWND m_hDialog = nullptr;
    DWORD m_dwDone = 0;
    bool m_bRunning = false;
};

class FormulaManagerKeysOnX : public DemoLoginFixture {
protected:
    // Logs in; *pChart gets the main view's first chart.
    void LogInToTheChart(CKLineView** pChart) {
        LogInAndWaitForDictionary();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<CKLineView*> charts = ChartViews(m_frame);
        ASSERT_FALSE(charts.empty());
        *pChart = charts.front();
    }
    // Ctrl+F on the chart opens the manager.
    void OpenManager(CKLineView* chart) {
        ClickIntoChart(chart);
        Xdotool("key ctrl+f");
    }
    // 新增公式 from the manager: the name typed at once, the formula, 确定; then Esc on the manager, which closes;
    // the formula is stored.
    void AddFormulaAndCloseTheManager(CKLineView* chart) {
        CString typedName, typedFormula;
        {
            OnceOpen<CKlineDlgEditIndecator> editor([&](CKlineDlgEditIndecator& ed) {
                Xdotool(std::string("type --delay 30 ") + kName);
                PumpFor(400);
                ed.GetDlgItemText(CKlineDlgEditScreenStock::IDC_NAME, typedName);
                ed.GetDlgItemText(CKlineDlgEditScreenStock::IDC_FORMULA, typedFormula);
                ClickOn(*ed.GetDlgItem(CKlineDlgEditScreenStock::IDC_FORMULA));
                Xdotool("type --delay 30 'MA(C,5)'");
                PumpFor(300);
                ClickOn(ed.m_btnOk);
            });
            OnceOpen<CKlineIndicatorsManage> manager([&](CKlineIndicatorsManage& dlg) {
                ClickOn(dlg.m_btnNew);
                PumpUntil([&] { return (editor.closed || editor.leftOpen) && CWnd::GetActiveWindow() == &dlg; }, 20000);
                PumpFor(500);
                Xdotool("key Escape");
            });
            OpenManager(chart);
            ASSERT_TRUE(PumpUntil([&] { return manager.closed || manager.leftOpen; }, 40000)) << "no manager";
            EXPECT_EQ(CStringToUtf8(typedName), kName) << "the name typed at the opening went elsewhere";
            EXPECT_TRUE(typedFormula.IsEmpty()) << CStringToUtf8(typedFormula);
            EXPECT_TRUE(editor.closed) << "确定 left the editor open";
            EXPECT_TRUE(manager.closed) << "Esc did not close the manager after 新增公式 -> 确定";
        }
        ASSERT_NE(CData::GetInstance()->m_kline.FindFormula(CString(kName)), nullptr) << "the formula was not stored";
        PumpFor(500);
    }
};

// A point of the chart's indicator strip (strip coordinates) on the screen.
CPoint OnTheStrip(CKLineView* chart, int x, int y) {
    CZhiBiaoSwitchWnd& strip = chart->m_tabStrip;
    CPoint p(strip.m_pScreen->WndToClient(&strip, POINT{x, y}));
    strip.m_pScreen->ClientToScreen(&p);
    return p;
}

} // namespace

TEST_F(FormulaManagerKeysOnX, ANewFormulaTakesItsNameAtOnceAndEscClosesTheManagerAfterOk) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CKLineView* chart = nullptr;
    ASSERT_NO_FATAL_FAILURE(LogInToTheChart(&chart));

    ASSERT_NO_FATAL_FAILURE(AddFormulaAndCloseTheManager(chart));
}

// Esc closes the editor opened by 修改公式 (the keys in its formula box), and the manager after 修改公式 -> 确定
// (the tree's update disables 修改公式 while the keys are in it).
TEST_F(FormulaManagerKeysOnX, EscClosesTheEditorAndTheManagerAfterModifyAndOk) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CKLineView* chart = nullptr;
    ASSERT_NO_FATAL_FAILURE(LogInToTheChart(&chart));

    ASSERT_NO_FATAL_FAILURE(AddFormulaAndCloseTheManager(chart));

    // 修改公式, Esc: the editor closes; 修改公式, 确定, then Esc on the manager.
    {
        OnceOpen<CKlineDlgEditIndecator> escaped([&](CKlineDlgEditIndecator&) { Xdotool("key Escape"); });
        std::unique_ptr<OnceOpen<CKlineDlgEditIndecator>> confirmed;
        OnceOpen<CKlineIndicatorsManage> manager([&](CKlineIndicatorsManage& dlg) {
            HTREEITEM item = FindItem(dlg.m_tree, nullptr, CString(kName));
            if (!item)
                return;
            dlg.m_tree.SelectItem(item);
            PumpFor(200);
            ClickOn(dlg.m_btnModify);
            PumpUntil([&] { return (escaped.closed || escaped.leftOpen) && CWnd::GetActiveWindow() == &dlg; }, 20000);
            confirmed = std::make_unique<OnceOpen<CKlineDlgEditIndecator>>(
                [&](CKlineDlgEditIndecator& ed) { ClickOn(ed.m_btnOk); });
            PumpFor(300);
            ClickOn(dlg.m_btnModify);
            PumpUntil([&] { return (confirmed->closed || confirmed->leftOpen) && CWnd::GetActiveWindow() == &dlg; },
                      20000);
            PumpFor(500);
            Xdotool("key Escape");
        });
        OpenManager(chart);
        ASSERT_TRUE(PumpUntil([&] { return manager.closed || manager.leftOpen; }, 60000)) << "no manager";
        EXPECT_TRUE(escaped.closed) << "Esc did not close the formula editor";
        ASSERT_NE(confirmed, nullptr) << "the formula is not in the tree";
        EXPECT_TRUE(confirmed->closed) << "确定 left the editor open";
        EXPECT_TRUE(manager.closed) << "Esc did not close the manager after 修改公式 -> 确定";
    }
}

// The manager's tree in each skin: the list's ground of the skin, its group, plain and frequently-used items in
// colours that read on it at 4.5:1 or more.
TEST_F(FormulaManagerKeysOnX, TheManagersTreeReadsInTheSkinsListColours) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CKLineView* chart = nullptr;
    ASSERT_NO_FATAL_FAILURE(LogInToTheChart(&chart));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        m_frame->ApplyUserTheme();
        ASSERT_TRUE(PumpUntil([&] { return CColorManager::GetInstance()->m_nTheme == theme; }, 3000));
        const CColorManager* colours = CColorManager::GetInstance();
        COLORREF ground = 0;
        double glyphs = 0, groupGlyphs = 0;
        std::vector<std::pair<COLORREF, int>> inks; // each item colour and the pixels drawn in it
        OnceOpen<CKlineIndicatorsManage> manager([&](CKlineIndicatorsManage& dlg) {
            CRect tree;
            dlg.m_tree.GetWindowRect(&tree);
            CPoint client(0, 0);
            dlg.ClientToScreen(&client);
            tree.OffsetRect(-client.x, -client.y);
            tree.DeflateRect(3, 3);
            const std::string name = theme ? "formula-manager-tree-light" : "formula-manager-tree-dark";
            // The grouped view as it opens: the group items; then the 全部 tab clicked: every definition.
            const auto inkOf = [&](const Picture& shown, COLORREF ink) {
                return shown.Count(tree, [&](COLORREF p) {
                    // Within a smoothed stroke's reach of the ink (thin strokes of small type seldom show it whole).
                    return std::abs(GetRValue(p) - GetRValue(ink)) < 48 && std::abs(GetGValue(p) - GetGValue(ink)) < 48 &&
                           std::abs(GetBValue(p) - GetBValue(ink)) < 48;
                });
            };
            Picture groups;
            PumpUntil(
                [&] {
                    groups = Capture(dlg.m_hWnd, name + "-groups");
                    return inkOf(groups, CKlineTreeCtl::GroupColor()) > 20;
                },
                5000);
            inks.emplace_back(CKlineTreeCtl::GroupColor(), inkOf(groups, CKlineTreeCtl::GroupColor()));
            // The group names below the first (selected) row read on the ground.
            groupGlyphs = Contrast::OfGlyph(groups, CRect(tree.left, tree.top + 24, tree.right - 20, tree.bottom),
                                            Contrast::BackgroundIn(groups, tree));
            CPoint all = CRect(dlg.m_tab.GetTabs().at(1).rect).CenterPoint();
            dlg.m_tab.ClientToScreen(&all);
            ClickWithThePointer(all);
            // Until the tree shows the view in its repaint.
            Picture shown;
            PumpUntil(
                [&] {
                    shown = Capture(dlg.m_hWnd, name);
                    return dlg.m_tree.GetView() == CKlineTreeCtl::VIEW_ALL &&
                           inkOf(shown, CKlineTreeCtl::CommonColor()) > 20;
                },
                5000);
            ground = Contrast::BackgroundIn(shown, tree);
            // Below the first row (selected): the definitions' rows.
            glyphs = Contrast::OfGlyph(shown, CRect(tree.left, tree.top + 24, tree.right - 20, tree.bottom), ground);
            for (const COLORREF ink : {CKlineTreeCtl::PlainColor(), CKlineTreeCtl::CommonColor()})
                inks.emplace_back(ink, inkOf(shown, ink));
            Xdotool("key Escape");
        });
        OpenManager(chart);
        ASSERT_TRUE(PumpUntil([&] { return manager.closed || manager.leftOpen; }, 40000)) << "no manager";
        EXPECT_TRUE(manager.closed);
        EXPECT_EQ(ground, colours->GetColor(94)) << "the tree's ground is not the skin's list ground";
        EXPECT_GE(glyphs, Contrast::kFigure) << "the items read faintly";
        EXPECT_GE(groupGlyphs, Contrast::kFigure) << "the groups read faintly";
        for (const auto& [ink, pixels] : inks) {
            EXPECT_GE(Contrast::Ratio(ink, ground), Contrast::kFigure) << std::hex << ink;
            EXPECT_GT(pixels, 20) << "no item drawn in " << std::hex << ink;
        }
    }
}

// The strip's 设置 opens the strip settings with the keys in their search box; closed with Esc, Enter or 取消, the
// keys are back in the main window (a letter opens the wizard) and the first click on the strip acts (its mode
// buttons switch the strip's set): three times each in the dark skin, once in the light one.
TEST_F(FormulaManagerKeysOnX, TheStripSettingsTakeTheSearchAtOnceAndTheNextClickOnTheStripActs) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CKLineView* chart = nullptr;
    ASSERT_NO_FATAL_FAILURE(LogInToTheChart(&chart));
    CZhiBiaoSwitchWnd& strip = chart->m_tabStrip;
    ASSERT_NE(strip.m_pScreen, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return strip.m_rcSettings.right > strip.m_rcSettings.left; }, 10000));
    const int middle = (strip.m_rcSettings.top + strip.m_rcSettings.bottom) / 2;
    const CPoint settings = OnTheStrip(chart, (strip.m_rcSettings.left + strip.m_rcSettings.right) / 2, middle);
    const CPoint modeA = OnTheStrip(chart, CZhiBiaoSwitchWnd::kModeAEnd / 2, middle);
    const CPoint modeB = OnTheStrip(chart, (CZhiBiaoSwitchWnd::kModeBLeft + CZhiBiaoSwitchWnd::kTabLeft) / 2, middle);
    CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost();
    ASSERT_NE(wizard, nullptr);
    for (const int theme : {0, 1}) {
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        m_frame->ApplyUserTheme();
        ASSERT_TRUE(PumpUntil([&] { return CColorManager::GetInstance()->m_nTheme == theme; }, 3000));
        for (const char* close : {"Escape", "Return", "cancel"}) {
            for (int round = 0; round < (theme == 0 ? 3 : 1); ++round) {
                SCOPED_TRACE(std::to_string(theme) + " " + close + " " + std::to_string(round));
                CString searched;
                OnceOpen<CDlgZhibiaoSetting> dialog([&](CDlgZhibiaoSetting& dlg) {
                    Xdotool("type --delay 30 kdj");
                    PumpUntil(
                        [&] {
                            dlg.GetDlgItemText(CDlgZhibiaoSetting::IDC_SEARCH_TEXT, searched);
                            return searched.GetLength() >= 3;
                        },
                        3000);
                    if (std::string(close) == "cancel") {
                        ClickOn(dlg.m_btnCancel);
                    } else if (std::string(close) == "Return") {
                        // Return in the search box searches and leaves the window up; its OK closes it.
                        Xdotool("key Return");
                        PumpFor(300);
                        EXPECT_TRUE(dlg.IsWindowVisible()) << "Return in the search box closed the window";
                        ClickOn(dlg.m_btnOk);
                    } else {
                        Xdotool(std::string("key ") + close);
                    }
                });
                ASSERT_TRUE(ClickWithThePointer(settings));
                ASSERT_TRUE(PumpUntil([&] { return dialog.closed || dialog.leftOpen; }, 20000)) << "设置 opened nothing";
                EXPECT_TRUE(dialog.closed) << close << " left the strip settings open";
                EXPECT_EQ(CStringToUtf8(searched), "kdj") << "the keys typed at the opening missed the search box";
                ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == m_frame; }, 3000))
                    << "the main window did not come back";
                if (round == 0) {
                    // A wizard letter without a click: the keys are back in the main window.
                    Xdotool("type d");
                    EXPECT_TRUE(PumpUntil([&] { return wizard->IsWindowVisible(); }, 3000))
                        << "a letter after " << close << " opened no wizard";
                    Xdotool("key Escape");
                    ASSERT_TRUE(PumpUntil([&] { return !wizard->IsWindowVisible(); }, 3000));
                }
                // One click on each mode button switches the strip at once.
                const int before = strip.m_nMode;
                ASSERT_TRUE(ClickWithThePointer(before == 1 ? modeB : modeA));
                EXPECT_TRUE(PumpUntil([&] { return strip.m_nMode != before; }, 3000))
                    << "the first click on the strip after " << close << " did nothing";
                ASSERT_TRUE(ClickWithThePointer(strip.m_nMode == 1 ? modeB : modeA));
                EXPECT_TRUE(PumpUntil([&] { return strip.m_nMode == before; }, 3000));
            }
        }
    }
    Capture(chart->m_hWnd, "strip-after-settings");
}

} // namespace formula_manager_keys
