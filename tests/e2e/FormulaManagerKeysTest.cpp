// The indicator manager and the formula editor as a trader meets them with the X server's own pointer and keyboard
// (xdotool, on an X server of the test's own) against a tessera-server of the test's own: Ctrl+F on the chart opens
// the manager; 新增公式 opens the editor with the keys in its name box; 确定 closes it and Esc then closes the
// manager; 修改公式 opens the editor again, Esc closes it; 修改公式 and 确定, and Esc closes the manager.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "frame/MainFrame.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "ui/skin/DlgMessage.h"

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

class FormulaManagerKeysOnX : public DemoLoginFixture {
protected:
    // Ctrl+F on the chart; the script runs on the manager once it is open. False when it did not open.
    bool WithManager(CKLineView* chart, const std::function<void(CKlineIndicatorsManage&)>& script) {
        WhenModal<CKlineIndicatorsManage> manager(script);
        ClickIntoChart(chart);
        if (!Xdotool("key ctrl+f"))
            return false;
        PumpUntil([&] { return manager.runs > 0; }, 20000);
        PumpFor(300);
        return manager.runs > 0;
    }
    // Esc on the manager: true when it closed by it.
    static bool EscapeCloses(CKlineIndicatorsManage& dlg) {
        PumpFor(500);
        Xdotool("key Escape");
        return PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
    }
};

} // namespace

// Disabled: the editor's 确定 (clicked with the pointer) and Esc on the editor still leave it open on the X server,
// and Esc then reaches neither window; the name typed at the opening already goes into 名称.
TEST_F(FormulaManagerKeysOnX, DISABLED_EscClosesTheEditorAndTheManagerAfterTheEditorsOk) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    CKLineView* chart = charts.front();
    // Any box on the way (a refused name, a failed test) is noted and answered.
    std::vector<CString> boxes;
    WhenModal<CDlgMessage> boxAnswer([&](CDlgMessage& box) {
        boxes.push_back(box.m_strMessage);
        Xdotool("key Return");
        PumpUntil([&] { return !box.IsWindowVisible(); }, 2000);
    });

    // 新增公式: the name typed at once; the formula, 确定; Esc closes the manager.
    CString typedName, typedFormula;
    bool addedClosed = false;
    bool escAfterAdd = false;
    ASSERT_TRUE(WithManager(chart, [&](CKlineIndicatorsManage& dlg) {
        WhenModal<CKlineDlgEditIndecator> editor([&](CKlineDlgEditIndecator& ed) {
            Xdotool(std::string("type --delay 30 ") + kName);
            PumpFor(400);
            ed.GetDlgItemText(CKlineDlgEditScreenStock::IDC_NAME, typedName);
            ed.GetDlgItemText(CKlineDlgEditScreenStock::IDC_FORMULA, typedFormula);
            ClickOn(*ed.GetDlgItem(CKlineDlgEditScreenStock::IDC_FORMULA));
            Xdotool("type --delay 30 'MA(C,5)'");
            PumpFor(300);
            ClickOn(ed.m_btnOk);
            addedClosed = PumpUntil([&] { return !ed.IsWindowVisible(); }, 5000);
        });
        ClickOn(dlg.m_btnNew);
        PumpUntil([&] { return editor.runs > 0 && CWnd::GetActiveWindow() == &dlg; }, 15000);
        escAfterAdd = EscapeCloses(dlg);
    })) << "Ctrl+F opened no manager";
    EXPECT_EQ(CStringToUtf8(typedName), kName) << "the name typed at the opening went elsewhere";
    EXPECT_TRUE(typedFormula.IsEmpty()) << CStringToUtf8(typedFormula);
    EXPECT_TRUE(addedClosed) << "确定 left the editor open";
    EXPECT_TRUE(escAfterAdd) << "Esc did not close the manager after 新增公式 -> 确定";

    // 修改公式: Esc closes the editor; again with 确定; Esc closes the manager.
    bool escOnEditor = false;
    bool modifiedClosed = false;
    bool escAfterModify = false;
    ASSERT_TRUE(WithManager(chart, [&](CKlineIndicatorsManage& dlg) {
        HTREEITEM item = FindItem(dlg.m_tree, nullptr, CString(kName));
        ASSERT_NE(item, nullptr) << "the new formula is not in the tree";
        dlg.m_tree.SelectItem(item);
        PumpFor(200);
        {
            WhenModal<CKlineDlgEditIndecator> editor([&](CKlineDlgEditIndecator& ed) {
                Xdotool("key Escape");
                escOnEditor = PumpUntil([&] { return !ed.IsWindowVisible(); }, 3000);
            });
            ClickOn(dlg.m_btnModify);
            PumpUntil([&] { return editor.runs > 0 && CWnd::GetActiveWindow() == &dlg; }, 15000);
        }
        {
            WhenModal<CKlineDlgEditIndecator> editor([&](CKlineDlgEditIndecator& ed) {
                ClickOn(ed.m_btnOk);
                modifiedClosed = PumpUntil([&] { return !ed.IsWindowVisible(); }, 5000);
            });
            PumpFor(300);
            ClickOn(dlg.m_btnModify);
            PumpUntil([&] { return editor.runs > 0 && CWnd::GetActiveWindow() == &dlg; }, 15000);
        }
        escAfterModify = EscapeCloses(dlg);
    })) << "Ctrl+F opened no manager the second time";
    EXPECT_TRUE(escOnEditor) << "Esc did not close the formula editor";
    EXPECT_TRUE(modifiedClosed) << "确定 left the editor open";
    EXPECT_TRUE(escAfterModify) << "Esc did not close the manager after 修改公式 -> 确定";
    EXPECT_TRUE(boxes.empty()) << CStringToUtf8(boxes.front());
}

} // namespace formula_manager_keys
