#include <gtest/gtest.h>

#include <typeindex>

#include "FrameTestSupport.h"
#include "core/UserUsageHabit.h"
#include "login/DialogMZSM.h"
#include "login/DlgTestServerSpeed.h"
#include "prefs/DlgHotKey.h"
#include "prefs/DlgProduct.h"
#include "prefs/DlgSysSetting.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "support/WebLogFile.h"
#include "frame/MainFrame.h"
#include "frame/ToolsWnd.h"

namespace {

// A frame that records the dialogs its commands would run instead of running them.
class DialogFrame : public CMainFrame {
public:
    std::vector<std::type_index> dialogs; // the dialogs' classes
    std::vector<CWnd*> owners;
    std::vector<int> productModes;
    INT_PTR RunModalDialog(CDialog& dlg) override {
        dialogs.emplace_back(typeid(dlg));
        owners.push_back(dlg.m_pParentWnd);
        if (auto* product = dynamic_cast<CDlgProduct*>(&dlg))
            productModes.push_back(product->m_nMode);
        return IDCANCEL;
    }
};

struct DialogFrameHost {
    DialogFrame& frame = *new DialogFrame; // deletes itself with its window
    CMainView* view = new CMainView;       // deletes itself with its window
    DialogFrameHost() {
        UseProgramTexts();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1200, 760));
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST);
        frame.SetActiveView(view, FALSE);
        frame.RecalcLayout();
    }
    ~DialogFrameHost() {
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
        view->ClearLayout();
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
    DialogFrameHost(const DialogFrameHost&) = delete;
    DialogFrameHost& operator=(const DialogFrameHost&) = delete;
};

// The commands that open another subsystem's dialog: which dialog, modal under which owner.
TEST(FrameDialogCommands, EachCommandOpensItsDialog) {
    DialogFrameHost host;
    struct Case {
        UINT command;
        std::type_index dialog;
        bool ownedByFrame;
    };
    const std::type_index speedTest = typeid(CDlgTestServerSpeed);
    const std::type_index settings = typeid(CDlgSysSetting);
    const std::type_index product = typeid(CDlgProduct);
    const std::type_index disclaimer = typeid(CDialogMZSM);
    const std::type_index hotKeys = typeid(CDlgHotKey);
    const Case cases[] = {{33738, speedTest, true}, {32933, settings, true},  {51062, settings, false},
                          {33773, settings, false}, {32967, product, true},   {32932, disclaimer, true},
                          {32936, hotKeys, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.frame.dialogs.clear();
        host.frame.owners.clear();
        host.frame.SendMessage(WM_COMMAND, c.command, 0);
        ASSERT_EQ(host.frame.dialogs.size(), 1u);
        EXPECT_EQ(host.frame.dialogs[0], c.dialog);
        EXPECT_EQ(host.frame.owners[0], c.ownedByFrame ? static_cast<CWnd*>(&host.frame) : nullptr);
    }
    EXPECT_EQ(host.frame.productModes, std::vector<int>{-1}); // every category
}

// After the hot-key dialog the main menu's items show their keys again (the exit and print items their fixed ones).
TEST(FrameDialogCommands, HotKeyDialogPutsTheKeysIntoTheMenu) {
    DialogFrameHost host;
    CMenu* menu = CMenu::FromHandle(host.view->GetMainMenu());
    ASSERT_NE(menu, nullptr);
    CString exit;
    menu->GetMenuString(57665, exit, MF_BYCOMMAND);
    EXPECT_EQ(exit.Find(u'\t'), -1);
    host.frame.SendMessage(WM_COMMAND, 32936, 0);
    menu->GetMenuString(57665, exit, MF_BYCOMMAND);
    EXPECT_EQ(exit, LoadResText(4153) + u"\tCtrl+Alt+X");
    CString print;
    menu->GetMenuString(57607, print, MF_BYCOMMAND);
    EXPECT_EQ(print, LoadResText(4966) + u"\tCtrl+P");
}

class FrameChartMode : public ProgramFolderFixture {};

// The user's chart mode becomes the view's arrangement of one, two or four chart hosts; an arrangement already in
// place is kept as it is.
TEST_F(FrameChartMode, ApplyChartModeBuildsTheArrangement) {
    DialogFrameHost host;
    host.view->MoveWindow(0, 0, 1200, 700);
    host.view->InitDefaultPage();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const int before = habit->m_nChartMode;
    struct Case {
        int mode;
        int combination;
    };
    const Case cases[] = {{1, 2}, {2, 4}, {2, 4}, {0, 1}, {0, 1}, {7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::vector<CKLineView*> hostsBefore = RegisteredChartHosts(host.view);
        habit->m_nChartMode = c.mode;
        host.frame.ApplyChartMode();
        EXPECT_EQ(CToolsWnd::GetChartCombination(host.view), c.combination);
        if (static_cast<int>(hostsBefore.size()) == c.combination) {
            EXPECT_EQ(RegisteredChartHosts(host.view), hostsBefore); // nothing rebuilt
        }
    }
    habit->m_nChartMode = before;
}

} // namespace
