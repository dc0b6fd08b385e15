// The trade-list pane floated and docked again as a trader does it, with clicks delivered as the desktop delivers
// them, against a tessera-server of the test's own: the caption's △ floats the pane into the floating window, whose
// ▽ docks it back at the bottom of the main window; a double-click on the docked pane's caption bar floats it and
// one on the floating window's caption docks it; the floating window's × closes the pane and the ☰ of the title bar
// brings it back. The floating window's picture is left as trade-list-float-window.png. The suite runs on an
// off-screen desktop of 1920 x 1080 (suites named Desktop..., see tests/CMakeLists.txt). The tear-off runs on an X
// server of the test's own with the X server's own pointer (xdotool): there a press whose window leaves the main window
// during the drag keeps its release only when the floating window holds the mouse.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/PrintPreview.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/DemoLogin.h"
#include "support/DrawnWord.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/pane/DragWnd.h"
#include "ui/pane/PaneManager.h"

namespace {

using namespace demo_login;

constexpr UINT kPaneTitleText = 63503;

class DesktopTradeListFloat : public DemoLoginFixture {
protected:
    void SetUpPane() {
        LogInAndWaitForDictionary();
        auto* controller = dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
        ASSERT_NE(controller, nullptr);
        m_pane = controller->m_pDlgIndent;
        ASSERT_NE(m_pane, nullptr);
        m_view = m_frame->GetMainView();
        ASSERT_NE(m_view, nullptr);
        m_manager = &m_view->GetPaneManager();
        m_floating = &m_frame->GetDragWnd();
        ASSERT_EQ(m_manager->m_pFloatWnd, m_floating);
        ASSERT_TRUE(PumpUntil([&] { return Docked(); }, 10000)) << "the pane is not docked after login";
    }

    // Docked: the pane is the manager's child and shows its positions in the main window, the band kept for it at
    // the view's bottom, the floating window hidden.
    bool Docked() const {
        return m_manager->m_nState == CPaneManager::kStateDocked && m_pane->GetParent() == m_manager &&
               m_manager->m_pContent == m_pane && !m_floating->IsWindowVisible() && m_view->GetPaneHeight() > 0 &&
               m_pane->m_gridChiCang.IsWindowVisible() && m_pane->m_gridChiCang.GetTopLevelParent() == m_frame;
    }
    // Floating: the pane is the floating window's child, the floating window shown, no band kept in the main window.
    bool Floating() const {
        return m_manager->m_nState == CPaneManager::kStateFloating && m_floating->IsWindowVisible() &&
               m_pane->GetParent() == m_floating && m_floating->m_pPane == m_pane && m_manager->m_pContent == nullptr &&
               m_view->GetPaneHeight() == 0 && m_pane->m_gridChiCang.IsWindowVisible();
    }
    std::string Where() const {
        return "state " + std::to_string(m_manager->m_nState) + ", floating window " +
               (m_floating->IsWindowVisible() ? "shown" : "hidden") + ", pane's parent " +
               (m_pane->GetParent() == m_manager    ? "the pane manager"
                : m_pane->GetParent() == m_floating ? "the floating window"
                                                    : "another window") +
               ", band " + std::to_string(m_view->GetPaneHeight());
    }

    void FloatFromTheCaption() {
        Click(&m_pane->m_dlgTop.m_buttonFloat);
        ASSERT_TRUE(PumpUntil([&] { return Floating(); }, 5000)) << "△ did not float the pane: " << Where();
        PumpFor(200);
    }

    CDlgIndent* m_pane = nullptr;
    CMainView* m_view = nullptr;
    CPaneManager* m_manager = nullptr;
    CDragWnd* m_floating = nullptr;
};

// A double-click at a point of the window's client area, as the desktop delivers it: press, release, the second
// press that the desktop reports as a double-click, release.
void DoubleClickAt(CWnd* wnd, CPoint client) {
    wnd->ClientToScreen(&client);
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, client));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, client));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, client));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, client));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDBLCLK, client));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, client));
    PumpFor(20);
}

using xdisplay::MoveTo;
using xdisplay::Xdotool;

// A click of the X server's pointer at a point.
void ClickWithThePointer(CPoint pt) {
    ASSERT_TRUE(xdisplay::ClickWithThePointer(pt));
}

TEST_F(DesktopTradeListFloat, APaneTornOffByItsCaptionFollowsThePointerAndItsDockButtonDocksIt) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(180000);
    SetUpPane();
    if (HasFatalFailure())
        return;

    // The docked pane's caption pressed and dragged 300 px up: torn off, the floating window follows the pointer,
    // and the release ends the drag.
    CRect bar;
    m_pane->m_dlgTop.GetWindowRect(&bar);
    const CPoint press(bar.left + 300, bar.top + 10);
    ASSERT_TRUE(Xdotool(MoveTo(press) + " mousedown 1"));
    PumpFor(200);
    CPoint at = press;
    for (int step = 0; step < 10; ++step) {
        at.y -= 30;
        ASSERT_TRUE(Xdotool(MoveTo(at)));
        PumpFor(60);
    }
    ASSERT_TRUE(Xdotool("mouseup 1"));
    PumpFor(300);
    EXPECT_TRUE(PumpUntil([&] { return Floating(); }, 5000)) << "the drag did not tear the pane off: " << Where();
    EXPECT_FALSE(m_floating->m_bDragging) << "the release did not end the drag";
    EXPECT_NE(CWnd::GetCapture(), m_floating);
    CRect placed;
    m_floating->GetWindowRect(&placed);
    EXPECT_TRUE(placed.PtInRect(at)) << "the floating window did not follow the pointer";

    // ▽ clicked: docked again.
    CRect dock;
    m_floating->m_btnDock.GetWindowRect(&dock);
    ClickWithThePointer(dock.CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return Docked(); }, 5000)) << "▽ did not dock the torn-off pane: " << Where();
}

// The print preview, chosen from the system menu, hides the floating window and shows it again when its Close button
// is clicked; the next click on the floating window's ▽ docks the pane (a real click of the X server's pointer on each:
// the menu bar's press, whose release the menu takes, must not keep the mouse for the menu bar).
TEST_F(DesktopTradeListFloat, DockButtonDocksAfterThePrintPreviewClosesOverTheFloatingWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(180000);
    SetUpPane();
    if (HasFatalFailure())
        return;
    CRect box;
    m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kTradeList].GetWindowRect(&box);
    ClickWithThePointer(box.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return Floating(); }, 5000)) << "☰ did not float the pane: " << Where();
    PumpFor(200);

    // The system menu's Print Preview: the menu opens on the press of the bar's first item.
    CMenuBar* bar = m_frame->GetCommandBars()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    box = bar->GetItemRect(0);
    bar->ClientToScreen(&box);
    // The menu runs its own loop from the press: the choice is typed by an xdotool in the background meanwhile.
    ASSERT_TRUE(Xdotool(MoveTo(box.CenterPoint()) + " click 1 sleep 1 key v &"));
    const CPrintPreviewWnd& preview = m_view->GetPrintPreview();
    ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd != nullptr; }, 5000)) << "the preview did not open";
    EXPECT_FALSE(m_floating->IsWindowVisible()) << "the preview did not hide the floating window";
    PumpFor(300);
    const HWND close = ::GetDlgItem(preview.m_hWnd, AFX_ID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr);
    ::GetWindowRect(close, &box);
    ClickWithThePointer(box.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd == nullptr; }, 5000)) << "Close did not end the preview";
    ASSERT_TRUE(PumpUntil([&] { return Floating(); }, 5000)) << "the floating window is not back: " << Where();
    PumpFor(200);

    m_floating->m_btnDock.GetWindowRect(&box);
    ClickWithThePointer(box.CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return Docked(); }, 5000)) << "▽ did not dock after the preview: " << Where();
}

// A switch to English while the list floats: the floating window's caption says "Trade List" at once (it kept 交易列表
// until the next start: nothing repainted it).
TEST_F(DesktopTradeListFloat, TheFloatingCaptionFollowsALanguageSwitch) {
    SetUpPane();
    if (HasFatalFailure())
        return;
    FloatFromTheCaption();
    if (HasFatalFailure())
        return;
    PumpFor(300);
    CLangPublic* lang = CLangPublic::GetInstance();
    const int before = lang->m_nLangType;
    ASSERT_NE(before, LANG_ENGLISH);
    std::vector<CString> painted;
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.painter == m_floating->m_hWnd)
            painted.push_back(run.text);
    });
    ASSERT_TRUE(lang->SetLanguage(LANG_ENGLISH));
    PumpUntil([&] { return std::find(painted.begin(), painted.end(), CString(u"Trade List")) != painted.end(); }, 3000);
    SetDrawnTextListener({});
    EXPECT_NE(std::find(painted.begin(), painted.end(), CString(u"Trade List")), painted.end())
        << "the floating caption was not drawn again in English";
    Capture(m_floating->m_hWnd, "trade-list-float-window-english");
    lang->SetLanguage(before);
    PumpFor(200);
}

TEST_F(DesktopTradeListFloat, DockButtonAndCaptionDoubleClicksMoveThePaneCloseAndTitleBarBringItBack) {
    SetUpPane();
    if (HasFatalFailure())
        return;

    // △ on the pane's caption floats it; the floating window shows its caption, ▽ and ×.
    FloatFromTheCaption();
    if (HasFatalFailure())
        return;
    const Picture shown = Capture(m_floating->m_hWnd, "trade-list-float-window");
    ASSERT_GT(shown.width, 0);
    const CString title = CTextRes::GetInstance()->LoadStringW(kPaneTitleText, 1);
    EXPECT_TRUE(title == CString(u"Trade List") || title == CString(u"交易列表"))
        << CStringToUtf8(title);
    EXPECT_EQ(PixelsUnlikeWord(shown, CRect(10, 5, 90, 25), title, &m_floating->m_font,
                               CColorManager::GetInstance()->GetColor(88), DT_VCENTER | DT_SINGLELINE),
              0)
        << "the floating caption does not read " << CStringToUtf8(title);
    for (CWnd* button : {static_cast<CWnd*>(&m_floating->m_btnDock), static_cast<CWnd*>(&m_floating->m_btnClose)}) {
        const CRect box = RectIn(button, m_floating);
        EXPECT_LT(box.top, CDragWnd::kCaptionHeight);
        EXPECT_GT(shown.ColoursIn(box), 2) << "no ink on a button of the floating caption";
    }

    // ▽ of the floating window docks it.
    Click(&m_floating->m_btnDock);
    EXPECT_TRUE(PumpUntil([&] { return Docked(); }, 5000)) << "▽ did not dock the pane: " << Where();

    // A double-click on the docked pane's caption bar floats it, a double-click on the floating window's caption
    // docks it again.
    DoubleClickAt(&m_pane->m_dlgTop, CPoint(200, 10));
    EXPECT_TRUE(PumpUntil([&] { return Floating(); }, 5000)) << "the bar's double-click did not float: " << Where();
    if (!Floating())
        FloatFromTheCaption();
    if (HasFatalFailure())
        return;
    PumpFor(200);
    DoubleClickAt(m_floating, CPoint(300, CDragWnd::kCaptionHeight / 2));
    EXPECT_TRUE(PumpUntil([&] { return Docked(); }, 5000))
        << "the floating caption's double-click did not dock: " << Where();
    if (!Docked())
        Click(&m_floating->m_btnDock);
    ASSERT_TRUE(PumpUntil([&] { return Docked(); }, 5000)) << Where();

    // Floated again: × of the floating window closes the pane, ☰ of the title bar brings it back.
    FloatFromTheCaption();
    if (HasFatalFailure())
        return;
    Click(&m_floating->m_btnClose);
    EXPECT_TRUE(PumpUntil(
        [&] { return m_manager->m_nState == CPaneManager::kStateClosed && !m_floating->IsWindowVisible(); }, 5000))
        << "× did not close the pane: " << Where();
    EXPECT_FALSE(m_pane->IsWindowVisible());
    Click(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kTradeList]);
    EXPECT_TRUE(PumpUntil([&] { return Docked(); }, 5000)) << "☰ did not bring the pane back: " << Where();
}

} // namespace
