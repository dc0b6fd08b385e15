// A modal box over a press, and a window left for a menu, a language switch or another dialog, through the X server's
// own pointer and keyboard (xdotool) on an X server of the test's own, against a tessera-server of the test's own.
// A box that comes while 确定 is held ends that press: the release that follows closes nothing. Back from the main
// window's menu, a language switch or the settings dialog, a trade window's box is as the trader left it (the caret
// where it stood, nothing selected) with the keys in it: the figure typed on finishes the half typed one. What the
// windows send is checked against the platform's records.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "frame/MainFrame.h"
#include "platform/CommandBars.h"
#include "platform/Menu.h"
#include "prefs/DLGKeyAngel.h"
#include "prefs/DlgSysSetting.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "ui/grid/InPlaceEdit.h"
#include "ui/skin/DlgMessage.h"

namespace press_under_box_on_x {

using demo_login::Capture;
using demo_login::MenuChooser;
using trader_on_x::StoredPosition;
using xkeys::Keys;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

constexpr int kLotsColumn = 2;                // the batch window's column of the lots to close
constexpr UINT kFirstLanguageCommand = 32860; // the system menu's language items, simplified Chinese first
constexpr int kLanguages = 3;
constexpr UINT kSystemSettings = 32933; // 选项 on the main window's menu

// A window as a failure names it: its class and its top-level window's caption.
std::string WindowName(CWnd* w) {
    if (!w)
        return "none";
    CWnd* top = w->GetTopLevelParent();
    return std::string(typeid(*w).name()) + " of \"" + (top ? Text(*top) : "") + "\"";
}

CString T(UINT id) {
    return CTextRes::GetInstance()->LoadStringW(id);
}

class DesktopPressUnderBoxOnX : public trader_on_x::TraderOnXFixture {
protected:
    CMenuBar* MenuBar() const { return m_frame->GetTitleBar().GetMenuBar(); }
    // The centre of the menu bar's title of pop-up nPopup, on the screen.
    CPoint TitleOnScreen(int nPopup) const {
        CRect title = MenuBar()->GetItemRect(nPopup);
        MenuBar()->ClientToScreen(&title);
        return title.CenterPoint();
    }
    // The menu bar's pop-up that holds the command.
    int PopupHolding(UINT command) const {
        CMenu* bar = CMenu::FromHandle(MenuBar()->GetMenu());
        for (int i = 0; bar && i < bar->GetMenuItemCount(); ++i)
            if (CMenu* popup = bar->GetSubMenu(i); popup && popup->GetMenuState(command, MF_BYCOMMAND) != UINT(-1))
                return i;
        return -1;
    }
    // A click of the pointer on a menu bar title and the command chosen in the pop-up that opens.
    void ChooseWithThePointer(UINT command) {
        const int popup = PopupHolding(command);
        ASSERT_GE(popup, 0) << "no pop-up of the menu bar holds " << command;
        MenuChooser chooser(command);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(TitleOnScreen(popup)));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "the menu did not open";
        PumpFor(500);
    }
    int language = 0;
};

// The ways a trader leaves a window and comes back to it with no click on it.
enum class Away { MenuTitleAndEsc, LanguageSwitch, SettingsDialog };
struct AwayCase {
    const char* what;
    Away away;
};
const AwayCase kAways[] = {
    {"the 系统 menu title clicked, Esc", Away::MenuTitleAndEsc},
    {"系统 → 语言 → another language", Away::LanguageSwitch},
    {"选项 opened and closed by Esc", Away::SettingsDialog},
};

class DesktopPressUnderBoxOnXAway : public DesktopPressUnderBoxOnX {
protected:
    // Leaves the active trade window the way given; the desktop brings it back when the menu or dialog is done.
    void GoAwayAndBack(const AwayCase& c) {
        switch (c.away) {
        case Away::MenuTitleAndEsc:
            // The menu runs its own loop from the press: the Esc is typed in the background meanwhile.
            ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(TitleOnScreen(0)) + " click 1 sleep 1 key Escape &"));
            PumpFor(2500);
            break;
        case Away::LanguageSwitch:
            language = (language + 1) % kLanguages;
            ASSERT_NO_FATAL_FAILURE(ChooseWithThePointer(kFirstLanguageCommand + static_cast<UINT>(language)));
            break;
        case Away::SettingsDialog: {
            WhenModal<CDlgSysSetting> settings([](CDlgSysSetting& dlg) {
                EXPECT_TRUE(xdisplay::Xdotool("key Escape"));
                PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
            });
            ASSERT_NO_FATAL_FAILURE(ChooseWithThePointer(kSystemSettings));
            ASSERT_TRUE(PumpUntil([&] { return settings.runs > 0; }, 10000)) << "选项 opened no dialog";
            PumpFor(500);
            break;
        }
        }
    }
    // The window is active again, its box keeps the figure with the caret after it and nothing selected, and has the
    // keys.
    static void ExpectBoxAsLeft(CWnd* window, CEdit& box, const std::string& figure) {
        EXPECT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == window; }, 5000))
            << "the window is not active again";
        EXPECT_EQ(CWnd::GetFocus(), &box) << "the keys are not in the box but with " << WindowName(CWnd::GetFocus())
                                          << ", the active window " << WindowName(CWnd::GetActiveWindow());
        EXPECT_EQ(Text(box), figure);
        int start = -1, end = -1;
        box.GetSel(start, end);
        const int after = static_cast<int>(figure.size());
        EXPECT_TRUE(start == after && end == after)
            << "the caret moved or text is selected: " << start << " to " << end;
    }
};

// F4, "0.0" typed into the ticket's lots; the main window's menu, a language switch or the settings dialog; "5": the
// lots read 0.05 and Enter buys 0.05 (the box used to read "5" and buy 5.00 lots), the keys never in the keyboard
// wizard.
TEST_F(DesktopPressUnderBoxOnXAway, BackFromAMenuASwitchOrADialogTheTicketFinishesTheHalfTypedFigure) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    for (const AwayCase& c : kAways) {
        SCOPED_TRACE(c.what);
        const std::size_t before = Record().OpenPositions().size();
        ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
        Keys("F4");
        CDlgOdd* ticket = controller->m_pDlgOdd;
        ASSERT_TRUE(
            PumpUntil([&] { return ticket && ticket->IsWindowVisible() && CWnd::GetActiveWindow() == ticket; }, 5000))
            << "F4 opened no ticket";
        PumpFor(200);
        ASSERT_EQ(CWnd::GetFocus(), &ticket->m_editLots);
        TypeKeys("0.0");
        ASSERT_EQ(Text(ticket->m_editLots), "0.0");
        ASSERT_NO_FATAL_FAILURE(GoAwayAndBack(c));
        ExpectBoxAsLeft(ticket, ticket->m_editLots, "0.0");
        TypeKeys("5");
        CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost();
        EXPECT_FALSE(wizard && wizard->IsWindowVisible()) << "the keys went into the keyboard wizard";
        EXPECT_EQ(Text(ticket->m_editLots), "0.05") << "the figure was replaced";
        Capture(ticket->m_hWnd, std::string("press-under-box-ticket-") + std::to_string(&c - kAways));
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000)) << "no position";
        EXPECT_NEAR(Record().OpenPositions().back().volume, 0.05, 1e-9);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }
}

// The close window: "0.0", away and back, "1", Enter closes 0.01. The stop window: "25", away and back, "90", Enter
// sets the stop-loss at 2590.
TEST_F(DesktopPressUnderBoxOnXAway, BackFromAMenuASwitchOrADialogTheCloseAndStopWindowsFinishTheHalfTypedFigure) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(600000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.10");
    ASSERT_NE(id, 0);
    double held = 0.10;
    for (const AwayCase& c : kAways) {
        SCOPED_TRACE(std::string("the close window, ") + c.what);
        CDlgPingCang* close = OpenCloseWindow(id);
        ASSERT_NE(close, nullptr);
        TypeKeys("0.0");
        ASSERT_EQ(Text(close->m_editLots), "0.0");
        ASSERT_NO_FATAL_FAILURE(GoAwayAndBack(c));
        ExpectBoxAsLeft(close, close->m_editLots, "0.0");
        TypeKeys("1");
        EXPECT_EQ(Text(close->m_editLots), "0.01") << "the figure was replaced";
        Keys("Return");
        held = std::round((held - 0.01) * 100) / 100;
        EXPECT_TRUE(PumpUntil([&] { return Holds({held}); }, 20000)) << "the platform holds " << Held();
        PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 5000);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    }
    int level = 2600;
    for (const AwayCase& c : kAways) {
        SCOPED_TRACE(std::string("the stop window, ") + c.what);
        CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_STOPLOSS);
        ASSERT_NE(stops, nullptr) << "the stop window did not come";
        ASSERT_EQ(CWnd::GetFocus(), &stops->m_editStopLoss);
        level -= 10;
        const std::string head = std::to_string(level).substr(0, 2), tail = std::to_string(level).substr(2);
        TypeKeys(head);
        ASSERT_EQ(Text(stops->m_editStopLoss), head);
        ASSERT_NO_FATAL_FAILURE(GoAwayAndBack(c));
        ExpectBoxAsLeft(stops, stops->m_editStopLoss, head);
        TypeKeys(tail);
        EXPECT_EQ(Text(stops->m_editStopLoss), std::to_string(level)) << "the figure was replaced";
        Keys("Return");
        EXPECT_TRUE(PumpUntil(
            [&] {
                const std::vector<StoredPosition> open = Record().OpenPositions();
                return open.size() == 1 && std::abs(open[0].stopLoss - level) < 1e-9;
            },
            20000))
            << "the platform's stop-loss is " << Record().OpenPositions()[0].stopLoss;
        PumpUntil([&] { return !stops->IsWindowVisible(); }, 3000);
        if (stops->IsWindowVisible())
            Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
    }
}

// The batch window with one 0.05 position (then three): "0,01" typed into the first row, 确定 pressed and held; the
// refusal names the box and Return closes it while the button is still down; the release closes nothing. It used to
// close the refused rows whole.
TEST_F(DesktopPressUnderBoxOnX, ABoxOverAHeld确定EndsThePressAndItsReleaseSendsNothing) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const CString notANumber = [] {
        CString text;
        text.Format(T(63630), T(61524));
        return text;
    }();
    std::vector<double> held;
    for (int rows : {1, 3}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        held = Volumes(); // a failure before may have closed some
        while (static_cast<int>(held.size()) < rows) {
            ASSERT_NE(Buy("0.05"), 0);
            held.push_back(0.05);
        }
        ASSERT_TRUE(Holds(held));
        CDlgPingCang* batch = OpenBatch(rows);
        ASSERT_NE(batch, nullptr);
        TypeKeys("0,01");
        ASSERT_NE(Editor(batch), nullptr) << "the keys typed at once opened no editor on the first row's lots";
        CRect ok;
        batch->m_buttonSubmit.GetWindowRect(&ok);
        // The trader reads the refusal and answers it with Return, the button still held.
        std::vector<CString> refusals;
        WhenModal<CDlgMessage> answerer([&](CDlgMessage& box) {
            refusals.push_back(box.m_strMessage);
            EXPECT_TRUE(xdisplay::Xdotool("key Return"));
            PumpUntil([&] { return !box.IsWindowVisible(); }, 3000);
        });
        ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(ok.CenterPoint()) + " mousedown 1"));
        ASSERT_TRUE(PumpUntil([&] { return answerer.runs > 0; }, 5000)) << "no refusal came";
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0], notANumber);
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == batch; }, 5000)) << "the refusal stayed";
        PumpFor(300);
        ASSERT_TRUE(xdisplay::Xdotool("mouseup 1"));
        PumpFor(3000);
        EXPECT_TRUE(Holds(held)) << "the release closed something: the platform holds " << Held();
        EXPECT_TRUE(batch->m_sentRows.empty()) << "the release sent closes";
        EXPECT_TRUE(batch->IsWindowVisible());
        EXPECT_EQ(batch->m_grid.GetItemText(1, kLotsColumn), CString(u"0.05")) << "the row's lots were not put back";
        Capture(batch->m_hWnd, "press-under-box-batch-" + std::to_string(rows));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));
    }
}

// The batch window of one 0.05 position, "0.0" typed into its row, Return: the refusal comes. While
// it shows, a click on the batch window's face and "2": the click takes nothing (the box stays the active
// window with the keys) and "2" goes nowhere behind the box; nothing is sent. The click used to give the batch window
// the keys, and the "2" went into the row behind the box.
TEST_F(DesktopPressUnderBoxOnX, AClickOnTheWindowUnderARefusalTakesNothingAndTheBoxKeepsTheKeys) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NE(Buy("0.05"), 0);
    CDlgPingCang* batch = OpenBatch(1);
    ASSERT_NE(batch, nullptr);
    TypeKeys("0.0");
    ASSERT_NE(Editor(batch), nullptr) << "the keys typed at once opened no editor on the first row's lots";
    ASSERT_EQ(Text(*Editor(batch)), "0.0");
    std::vector<CString> refusals;
    bool activeAfterClick = false, activeAfterKey = false;
    WhenModal<CDlgMessage> answerer([&](CDlgMessage& box) {
        refusals.push_back(box.m_strMessage);
        // A point of the batch window's face that the box does not cover.
        CRect face, over;
        batch->GetWindowRect(&face);
        face.DeflateRect(12, 40, 12, 12);
        box.GetWindowRect(&over);
        CPoint at(-1, -1);
        for (const CPoint p :
             {face.TopLeft(), CPoint(face.right, face.top), CPoint(face.left, face.bottom), face.BottomRight()})
            if (!over.PtInRect(p))
                at = p;
        ASSERT_NE(at.x, -1) << "the box covers the batch window";
        ASSERT_TRUE(xdisplay::ClickWithThePointer(at));
        PumpFor(300);
        activeAfterClick = CWnd::GetActiveWindow() == &box;
        EXPECT_TRUE(xdisplay::Xdotool("type --delay 30 2"));
        PumpFor(300);
        activeAfterKey = CWnd::GetActiveWindow() == &box && box.IsWindowVisible();
    });
    // Return sends the half-typed figure: the refusal comes (a figure is judged at the send).
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return answerer.runs > 0; }, 5000)) << "no refusal came";
    PumpFor(500);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(activeAfterClick) << "the click under the box took the activation";
    EXPECT_TRUE(activeAfterKey) << "the box lost the keys";
    CInPlaceEdit* editor = Editor(batch);
    const std::string row = editor ? Text(*editor) : CStringToUtf8(batch->m_grid.GetItemText(1, kLotsColumn));
    EXPECT_EQ(row.find('2'), std::string::npos) << "the key typed under the box went into the row: " << row;
    EXPECT_TRUE(Holds({0.05})) << "the platform holds " << Held();
    EXPECT_TRUE(batch->m_sentRows.empty()) << "the batch window sent closes";
    Capture(batch->m_hWnd, "press-under-box-click-under-refusal");
    Keys("Escape");
    if (batch->IsWindowVisible())
        Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !batch->IsWindowVisible(); }, 5000));
}

} // namespace press_under_box_on_x
