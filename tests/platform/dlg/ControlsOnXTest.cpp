// Clicks of the X server's own pointer (moved and pressed with xdotool, on an Xvfb of the test's own) on a dialog's
// controls: only such a click reaches a control's own widget (a combo box's drop-down, an edit's caret, an up-down
// control's arrows), which the program's synthetic clicks never do.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/ShownPixels.h"
#include "support/Pump.h"
#include "support/XDisplay.h"

namespace controlsonx {

using xdisplay::Xdotool;

// A combo box, an edit and an up-down control beside it (range 2 to 12), as a parameter window's period box.
class ClickDlg : public CDialog {
public:
    CComboBox combo;
    CEdit edit;
    CSpinButtonCtrl spin;
    BOOL Make() {
        if (!CreateIndirect(u"Clicks", 320, 160, nullptr, false)) return FALSE;
        const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        combo.Create(tab | CBS_DROPDOWNLIST, CRect(10, 10, 150, 160), this, 301);
        for (const char16_t* item : {u"XAUUSD", u"XAGUSD", u"USDCNH"}) combo.AddString(item);
        combo.SetCurSel(1);
        edit.Create(tab | WS_BORDER, CRect(10, 60, 110, 84), this, 302);
        spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS, CRect(110, 60, 130, 84), this, 303);
        spin.SetBuddy(&edit);
        spin.SetRange32(2, 12);
        edit.SetWindowText(u"8");
        return TRUE;
    }
};

std::string Text(const CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return CStringToUtf8(t);
}

bool ClickAt(const CPoint& pt) {
    return Xdotool("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1");
}

// A disabled combo box takes no click of the real pointer (no drop-down, no focus, no change); the same box enabled
// opens at the same click. A real click into an edit puts the caret where it lands, though the focus the program
// gave it before selected the whole text; a real click on the up arrow steps from the value shown (8 gives 9).
TEST(ControlsOnX, RealClicksOpenOnlyAnEnabledComboPlaceTheCaretAndStepTheSpinFromItsValue) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    ClickDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    PumpFor(300);
    CRect comboBox, editBox, spinBox;
    dlg.combo.GetWindowRect(&comboBox);
    dlg.edit.GetWindowRect(&editBox);
    dlg.spin.GetWindowRect(&spinBox);
    const CPoint arrow(comboBox.right - 6, comboBox.top + 8);

    dlg.combo.EnableWindow(FALSE);
    ASSERT_TRUE(ClickAt(arrow));
    PumpFor(500);
    EXPECT_FALSE(dlg.combo.GetDroppedState()) << "the disabled combo box opened";
    EXPECT_NE(CWnd::GetFocus(), &dlg.combo);
    EXPECT_EQ(dlg.combo.GetCurSel(), 1);

    dlg.combo.EnableWindow(TRUE);
    ASSERT_TRUE(ClickAt(arrow));
    EXPECT_TRUE(PumpUntil([&] { return dlg.combo.GetDroppedState() != FALSE; }, 10000))
        << "the enabled combo box did not open at the same click";
    ASSERT_TRUE(Xdotool("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !dlg.combo.GetDroppedState(); }, 10000));
    EXPECT_EQ(dlg.combo.GetCurSel(), 1);

    // The program's focus selects the whole "8"; the click after it leaves a caret and no selection.
    dlg.edit.SetFocus();
    int start = 0, end = 0;
    dlg.edit.GetSel(start, end);
    EXPECT_EQ(end - start, 1);
    ASSERT_TRUE(ClickAt(CPoint(editBox.right - 8, editBox.CenterPoint().y)));
    ASSERT_TRUE(PumpUntil(
        [&] {
            dlg.edit.GetSel(start, end);
            return CWnd::GetFocus() == &dlg.edit && start == end;
        },
        10000))
        << "the click left the text selected";
    EXPECT_EQ(start, 1); // after the digit: the click was right of it

    ASSERT_TRUE(ClickAt(CPoint(spinBox.CenterPoint().x, spinBox.top + 4)));
    EXPECT_TRUE(PumpUntil([&] { return Text(dlg.edit) == "9"; }, 10000)) << "shown: " << Text(dlg.edit);
    ASSERT_TRUE(ClickAt(CPoint(spinBox.CenterPoint().x, spinBox.bottom - 4)));
    EXPECT_TRUE(PumpUntil([&] { return Text(dlg.edit) == "8"; }, 10000)) << "shown: " << Text(dlg.edit);
    dlg.DestroyWindow();
}

// A figure typed over a box's text after the trader selected it (Ctrl+A, a double-click) or stepped it (a click on
// the up arrow, the Up key) stands whole in the box: the selection or the stepped value is replaced, nothing of it
// is left before or after the figure.
TEST(ControlsOnX, AFigureTypedAfterCtrlAADoubleClickOrAStepReplacesTheWholeText) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    ClickDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    PumpFor(300);
    CRect editBox, spinBox;
    dlg.edit.GetWindowRect(&editBox);
    dlg.spin.GetWindowRect(&spinBox);
    const CPoint intoTheBox(editBox.left + 12, editBox.CenterPoint().y);
    struct Row {
        const char* name;
        const char16_t* shown;
        std::string xdotool; // after a click into the box, which leaves a caret in it
    };
    const Row rows[] = {
        {"Ctrl+A", u"2620.5", "key ctrl+a"},
        {"a double-click", u"2620.5",
         "mousemove " + std::to_string(intoTheBox.x) + " " + std::to_string(intoTheBox.y) + " click --repeat 2 1"},
        {"a click on the up arrow", u"8",
         "mousemove " + std::to_string(spinBox.CenterPoint().x) + " " + std::to_string(spinBox.top + 4) + " click 1"},
        {"the Up key", u"8", "key Up"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dlg.edit.SetWindowText(row.shown);
        ASSERT_TRUE(ClickAt(intoTheBox));
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == &dlg.edit; }, 5000));
        PumpFor(600); // a double-click of the row is not taken for one with this click
        int start = 0, end = 0;
        dlg.edit.GetSel(start, end);
        EXPECT_EQ(start, end) << "the click selected";
        ASSERT_TRUE(Xdotool(row.xdotool));
        PumpFor(300);
        ASSERT_TRUE(Xdotool("type 15"));
        EXPECT_TRUE(PumpUntil([&] { return Text(dlg.edit) == "15"; }, 5000)) << "the box shows " << Text(dlg.edit);
        PumpFor(600);
    }
    dlg.DestroyWindow();
}

// Two inputs as a ticket's lots and stop-loss, beside a window of the program's own (a chart the trader reads).
class TwoInputsDlg : public CDialog {
public:
    CEdit lots;
    CEdit stop;
    CStatic label;
    BOOL Make(CWnd* owner = nullptr) {
        if (!CreateIndirect(u"Ticket", 320, 160, owner, false)) return FALSE;
        const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
        lots.Create(tab, CRect(10, 10, 150, 34), this, 401);
        stop.Create(tab, CRect(10, 60, 150, 84), this, 402);
        label.Create(u"Lots", WS_CHILD | WS_VISIBLE, CRect(170, 10, 300, 34), this, 403);
        lots.SetWindowText(u"0.01");
        stop.SetWindowText(u"2600");
        return TRUE;
    }
    // Each time the lots box took the focus (its EN_SETFOCUS), whether its whole text was selected then.
    std::vector<bool> lotsFocused;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 401 && HIWORD(wParam) == EN_SETFOCUS) {
            int start = 0, end = 0;
            lots.GetSel(start, end);
            lotsFocused.push_back(start == 0 && end == lots.GetWindowTextLength());
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

class ChartLikeWnd : public CWnd {
public:
    void OnLButtonDown(UINT, CPoint) override { SetFocus(); }
};

struct Selection {
    int start = -1, end = -1;
};
Selection SelectionOf(CEdit& edit) {
    Selection s;
    edit.GetSel(s.start, s.end);
    return s;
}

// A real click into an input of a dialog that another window of the program made inactive: the dialog comes up
// with the focus in the input clicked, the caret where the click landed, and the keys typed go there (the input
// that had the focus before is left as it was). Made active another way (the program, a click on its face or on a
// label, or again after a modal box over it), the dialog gives the focus back to the input that had it, its caret
// and selection as they were: a figure half typed before a look at the chart is finished. Shift+Tab goes back.
TEST(ControlsOnX, AClickIntoAnInactiveDialogTypesIntoTheInputClickedAndOtherActivationsGiveTheFocusBack) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    TwoInputsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ChartLikeWnd chart;
    ASSERT_TRUE(chart.CreateEx(0, u"ChartLikeWnd", u"chart", WS_POPUP | WS_VISIBLE, CRect(600, 100, 900, 300), nullptr, 0));
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    dlg.lots.SetFocus();
    PumpFor(300);
    CRect lotsBox, stopBox;
    dlg.lots.GetWindowRect(&lotsBox);
    dlg.stop.GetWindowRect(&stopBox);

    ASSERT_TRUE(ClickAt(CPoint(750, 200)));
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == &chart && CWnd::GetFocus() == &chart; }, 5000));
    // The click goes right of "2600": the caret lands after it, and "5" joins it. The lots box, which had the focus
    // before, is not given it back on the way, not even for a moment with its text selected.
    dlg.lotsFocused.clear();
    ASSERT_TRUE(ClickAt(CPoint(stopBox.right - 8, stopBox.CenterPoint().y)));
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == &dlg; }, 5000));
    PumpFor(200);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.stop) << "the click gave the focus to another input";
    EXPECT_TRUE(dlg.lotsFocused.empty()) << "the lots box took the focus " << dlg.lotsFocused.size()
                                         << " time(s) during the click into the stop";
    const Selection caret = SelectionOf(dlg.stop);
    EXPECT_EQ(caret.start, 4);
    EXPECT_EQ(caret.end, 4);
    ASSERT_TRUE(Xdotool("type 5"));
    EXPECT_TRUE(PumpUntil([&] { return Text(dlg.stop) == "26005"; }, 5000)) << "the stop shows " << Text(dlg.stop);
    EXPECT_EQ(Text(dlg.lots), "0.01") << "the keys went to the input that had the focus before";

    // Made active by the program: the stop, which had the focus, gets it back with the caret after "26005".
    ASSERT_TRUE(ClickAt(CPoint(750, 200)));
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == &chart; }, 5000));
    dlg.SetActiveWindow();
    PumpFor(300);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.stop);
    const Selection back = SelectionOf(dlg.stop);
    EXPECT_EQ(back.start, 5);
    EXPECT_EQ(back.end, 5);

    // Shift+Tab goes back to the lots, Tab forward to the stop again.
    ASSERT_TRUE(Xdotool("key shift+Tab"));
    EXPECT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == &dlg.lots; }, 5000)) << "Shift+Tab did not go back";
    ASSERT_TRUE(Xdotool("key Tab"));
    EXPECT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == &dlg.stop; }, 5000)) << "Tab did not go forward";

    // A modal box over the dialog, closed with Enter by an xdotool in the background: the stop has the keys again,
    // its text selected whole, and "7" replaces it.
    ASSERT_TRUE(Xdotool("sleep 0.8 key Return &"));
    EXPECT_EQ(::MessageBox(dlg.m_hWnd, u"Please type again", u"Ticket", MB_OK), IDOK);
    PumpFor(300);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.stop) << "the dialog came back from its box without the focus in its input";
    ASSERT_TRUE(Xdotool("type 7"));
    EXPECT_TRUE(PumpUntil([&] { return Text(dlg.stop) == "7"; }, 5000)) << "the stop shows " << Text(dlg.stop);
    EXPECT_EQ(Text(dlg.lots), "0.01");

    // "0.0" typed into the lots, a look at the chart, a click back on the dialog's face, another look, a click back
    // on the label: each time the lots have the focus with the caret after "0.0", and "5" makes 0.05.
    dlg.GotoDlgCtrl(&dlg.lots);
    ASSERT_TRUE(Xdotool("type 0.0"));
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg.lots) == "0.0"; }, 5000)) << "the lots show " << Text(dlg.lots);
    CRect face, label;
    dlg.GetWindowRect(&face);
    dlg.label.GetWindowRect(&label);
    for (const CPoint& backAt : {CPoint(face.right - 20, face.bottom - 20), label.CenterPoint()}) {
        ASSERT_TRUE(ClickAt(CPoint(750, 200)));
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == &chart; }, 5000));
        ASSERT_TRUE(ClickAt(backAt));
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == &dlg; }, 5000));
        PumpFor(200);
        EXPECT_EQ(CWnd::GetFocus(), &dlg.lots);
        const Selection caret = SelectionOf(dlg.lots);
        EXPECT_EQ(caret.start, 3);
        EXPECT_EQ(caret.end, 3);
    }
    ASSERT_TRUE(Xdotool("type 5"));
    EXPECT_TRUE(PumpUntil([&] { return Text(dlg.lots) == "0.05"; }, 5000)) << "the lots show " << Text(dlg.lots);
    dlg.DestroyWindow();
    chart.DestroyWindow();
}

// A window shown by the program while another one has the keyboard, its input given the focus (a ticket opened from
// the floating trade list): the keys typed next go into that input, not into the input of the window underneath.
TEST(ControlsOnX, KeysTypedAfterAWindowIsShownGoToItsInputNotToTheWindowUnderneath) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    TwoInputsDlg under, shown;
    ASSERT_TRUE(under.Make());
    ASSERT_TRUE(shown.Make());
    under.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    shown.SetWindowPos(nullptr, 600, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    under.ShowWindow(SW_SHOW);
    PumpFor(200);
    CRect box;
    under.stop.GetWindowRect(&box);
    ASSERT_TRUE(ClickAt(box.CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == &under.stop; }, 5000));

    shown.ShowWindow(SW_SHOW);
    shown.GotoDlgCtrl(&shown.lots);
    PumpFor(300);
    ASSERT_TRUE(Xdotool("type 5"));
    EXPECT_TRUE(PumpUntil([&] { return Text(shown.lots) == "5"; }, 5000)) << "the input shows " << Text(shown.lots);
    EXPECT_EQ(Text(under.stop), "2600") << "the keys went to the window underneath";
    shown.DestroyWindow();
    under.DestroyWindow();
}

// A window of the program's own that owns a dialog, with an input of its own (the main window's quote list).
class OwnerWnd : public CWnd {
public:
    CEdit input;
    BOOL Make() {
        if (!CreateEx(0, u"OwnerWnd", u"owner", WS_POPUP | WS_VISIBLE, CRect(600, 400, 900, 600), nullptr, 0))
            return FALSE;
        return input.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 150, 34), this, 501);
    }
};

// A dialog owned by a window, shown, typed into and closed (hidden by Esc, hidden by the program, or destroyed), then
// shown again: after each close the keys typed go to the owner's input that had them, never to nobody; at each
// showing the dialog's first input has them, whatever had them when it closed.
TEST(ControlsOnX, AClosedDialogGivesTheKeysToItsOwnerAndTakesThemInItsFirstInputAtEachShowing) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make());
    owner.SetActiveWindow();
    owner.input.SetFocus();
    PumpFor(300);
    enum class Close { kEsc, kHidden, kDestroyed };
    for (const Close close : {Close::kEsc, Close::kHidden, Close::kEsc, Close::kDestroyed}) {
        SCOPED_TRACE(static_cast<int>(close));
        TwoInputsDlg dlg;
        ASSERT_TRUE(dlg.Make(&owner));
        dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        for (int opening = 0; opening < 2; ++opening) {
            dlg.ShowWindow(SW_SHOW);
            PumpFor(300);
            EXPECT_EQ(CWnd::GetFocus(), &dlg.lots) << "opening " << opening;
            ASSERT_TRUE(Xdotool("type 3"));
            EXPECT_TRUE(PumpUntil([&] { return Text(dlg.lots) == "3"; }, 5000)) << "the lots show " << Text(dlg.lots);
            dlg.GotoDlgCtrl(&dlg.stop); // the focus elsewhere when it closes
            owner.input.SetWindowText(u"");
            if (close == Close::kEsc)
                ASSERT_TRUE(Xdotool("key Escape"));
            else if (close == Close::kHidden)
                dlg.ShowWindow(SW_HIDE);
            else
                dlg.DestroyWindow();
            ASSERT_TRUE(PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000));
            EXPECT_EQ(CWnd::GetActiveWindow(), &owner);
            EXPECT_EQ(CWnd::GetFocus(), &owner.input);
            ASSERT_TRUE(Xdotool("type 4"));
            EXPECT_TRUE(PumpUntil([&] { return Text(owner.input) == "4"; }, 5000)) << "the keys went to nobody";
            if (close == Close::kDestroyed)
                break;
            dlg.lots.SetWindowText(u"0.01");
        }
    }
    owner.DestroyWindow();
}

// A click of the real pointer on a disabled control of an inactive dialog (a stop box not yet ticked, a window the
// program draws itself): the dialog becomes active and keeps the keys in the input that had them; the window that was
// active gets none.
TEST(ControlsOnX, AClickOnADisabledControlActivatesItsDialogAndKeepsTheKeysInside) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    TwoInputsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ChartLikeWnd drawn; // a control the program draws itself
    ASSERT_TRUE(drawn.CreateEx(0, u"ChartLikeWnd", nullptr, WS_CHILD | WS_VISIBLE, CRect(170, 10, 260, 84), &dlg, 403));
    ChartLikeWnd chart;
    ASSERT_TRUE(chart.CreateEx(0, u"ChartLikeWnd", u"chart", WS_POPUP | WS_VISIBLE, CRect(600, 100, 900, 300), nullptr, 0));
    CEdit chartInput; // where a chart's keys would show (its keyboard wizard)
    ASSERT_TRUE(chartInput.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 34), &chart, 601));
    dlg.ShowWindow(SW_SHOW);
    dlg.stop.EnableWindow(FALSE);
    drawn.EnableWindow(FALSE);
    PumpFor(300);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.lots);
    CRect chartInputBox;
    chartInput.GetWindowRect(&chartInputBox);
    for (CWnd* disabled : {static_cast<CWnd*>(&dlg.stop), static_cast<CWnd*>(&drawn)}) {
        SCOPED_TRACE(disabled->GetDlgCtrlID());
        dlg.lots.SetWindowText(u"0.01");
        dlg.GotoDlgCtrl(&dlg.lots); // whole, as the dialog finds it again
        chartInput.SetWindowText(u"");
        ASSERT_TRUE(ClickAt(chartInputBox.CenterPoint()));
        ASSERT_TRUE(
            PumpUntil([&] { return CWnd::GetActiveWindow() == &chart && CWnd::GetFocus() == &chartInput; }, 5000));
        CRect box;
        disabled->GetWindowRect(&box);
        ASSERT_TRUE(ClickAt(box.CenterPoint()));
        EXPECT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == &dlg; }, 5000)) << "the dialog was not activated";
        PumpFor(200);
        EXPECT_EQ(CWnd::GetFocus(), &dlg.lots);
        ASSERT_TRUE(Xdotool("type 32.3"));
        EXPECT_TRUE(PumpUntil([&] { return Text(dlg.lots) == "32.3"; }, 5000)) << "the lots show " << Text(dlg.lots);
        EXPECT_EQ(Text(chartInput), "") << "the keys went into the window underneath";
        EXPECT_EQ(Text(dlg.stop), "2600");
    }
    dlg.DestroyWindow();
    chart.DestroyWindow();
}

// What the X server holds of a window for its window manager, read through a connection of the test's own.
class XWindowHints {
public:
    XWindowHints() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XWindowHints() { xcb_disconnect(m_connection); }
    XWindowHints(const XWindowHints&) = delete;
    XWindowHints& operator=(const XWindowHints&) = delete;

    // WM_HINTS' input field: whether the window asks the window manager for the keyboard (true when it says nothing).
    bool TakesInput(HWND hWnd) {
        const std::vector<std::uint32_t> hints = Property(hWnd, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
        constexpr std::uint32_t kInputHint = 1;
        return hints.size() < 2 || !(hints[0] & kInputHint) || hints[1] != 0;
    }
    // _NET_WM_USER_TIME: 0 asks the window manager not to activate the window as it maps; -1 when it is not set.
    long long UserTime(HWND hWnd) {
        const std::vector<std::uint32_t> time = Property(hWnd, Atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL);
        return time.empty() ? -1 : time[0];
    }
    // The X window that has the keyboard.
    std::uint32_t InputFocus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr), &std::free);
        return focus ? focus->focus : 0;
    }

private:
    xcb_atom_t Atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    std::vector<std::uint32_t> Property(HWND hWnd, xcb_atom_t name, xcb_atom_t type) {
        const auto window = static_cast<xcb_window_t>(DesktopWindowId(hWnd));
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 16), nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    xcb_connection_t* m_connection;
};

// While the trader types into a dialog, a notice (WS_EX_NOACTIVATE, shown with SW_SHOWNOACTIVATE) and a tip (shown
// with SW_SHOWNA) come up: the window manager is told that neither is to be activated as it maps, and that the notice
// never takes the keyboard; the X server's keyboard stays with the dialog and the keys typed go on into its box.
TEST(ControlsOnX, AWindowShownWithoutActivationTellsTheWindowManagerAndLeavesTheKeyboard) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    TwoInputsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.GotoDlgCtrl(&dlg.lots);
    XWindowHints x;
    const auto dialogWindow = static_cast<std::uint32_t>(DesktopWindowId(dlg.m_hWnd));
    ASSERT_TRUE(PumpUntil([&] { return x.InputFocus() == dialogWindow; }, 5000)) << "the dialog has no keyboard";
    ASSERT_TRUE(Xdotool("type 0."));
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg.lots) == "0."; }, 5000)) << "the lots show " << Text(dlg.lots);

    CWnd notice, tip;
    ASSERT_TRUE(notice.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, u"notice", WS_POPUP,
                                CRect(900, 700, 1200, 900), nullptr, 0));
    ASSERT_TRUE(tip.CreateEx(0, nullptr, u"tip", WS_POPUP, CRect(500, 100, 600, 130), nullptr, 0));
    notice.ShowWindow(SW_SHOWNOACTIVATE);
    tip.ShowWindow(SW_SHOWNA);
    PumpFor(500);
    EXPECT_FALSE(x.TakesInput(notice.m_hWnd)) << "the notice asks for the keyboard";
    EXPECT_EQ(x.UserTime(notice.m_hWnd), 0) << "the notice may be activated as it maps";
    EXPECT_EQ(x.UserTime(tip.m_hWnd), 0) << "the tip may be activated as it maps";
    EXPECT_TRUE(x.TakesInput(dlg.m_hWnd));
    EXPECT_EQ(x.InputFocus(), dialogWindow) << "the keyboard left the dialog";
    EXPECT_EQ(CWnd::GetActiveWindow(), &dlg);
    ASSERT_TRUE(Xdotool("type 05"));
    EXPECT_TRUE(PumpUntil([&] { return Text(dlg.lots) == "0.05"; }, 5000)) << "the lots show " << Text(dlg.lots);

    // The tip shown again the plain way is a window like any other: activated, nothing holds it back.
    tip.ShowWindow(SW_HIDE);
    tip.ShowWindow(SW_SHOW);
    PumpFor(300);
    EXPECT_NE(x.UserTime(tip.m_hWnd), 0);
    EXPECT_EQ(CWnd::GetActiveWindow(), &tip);
    tip.DestroyWindow();
    notice.DestroyWindow();
    dlg.DestroyWindow();
}

std::function<void()> g_whileMenuOpen;
void WhileMenuOpen(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hwnd, id);
    if (g_whileMenuOpen) g_whileMenuOpen();
}
// A box the X keys never reached: closed by the program after a while, so the test ends and says so.
bool g_boxLeftOpen = false;
void CloseLeftOpenBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hwnd, id);
    if (CWnd* box = CWnd::GetActiveWindow(); box && box->m_hWnd != hwnd) {
        g_boxLeftOpen = true;
        box->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

// A box that comes while a pop-up menu is open (a menu bar's title clicked while the message bringing a refusal
// waited) takes the keys of the X keyboard: Enter chooses its default button, Esc cancels it, and the menu closes
// having chosen nothing. The box showed under the open menu, which kept the keys: Enter and Esc did nothing.
TEST(ControlsOnX, ABoxThatComesWhileAMenuIsOpenTakesTheKeys) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    TwoInputsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    PumpFor(200);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 300, u"Log out");
    menu.AppendMenu(MF_STRING, 301, u"Exit");
    const struct {
        const char* key;
        int answer;
    } ways[] = {{"Return", IDOK}, {"Escape", IDCANCEL}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.key);
        bool menuWasOpen = false;
        int answer = 0;
        g_boxLeftOpen = false;
        g_whileMenuOpen = [&] {
            menuWasOpen = menuimpl::IsMenuOpen();
            ASSERT_TRUE(Xdotool(std::string("sleep 0.8 key ") + way.key + " &"));
            ::SetTimer(dlg.m_hWnd, 78, 8000, &CloseLeftOpenBox);
            answer = ::MessageBox(dlg.m_hWnd, u"Not a number", u"Close", MB_OKCANCEL);
            ::KillTimer(dlg.m_hWnd, 78);
        };
        ::SetTimer(dlg.m_hWnd, 77, 300, &WhileMenuOpen);
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 120, 120, &dlg), 0) << "the menu chose an item";
        EXPECT_TRUE(menuWasOpen);
        EXPECT_FALSE(g_boxLeftOpen) << "the box did not take the key";
        EXPECT_EQ(answer, way.answer);
        EXPECT_FALSE(menuimpl::IsMenuOpen());
    }
    g_whileMenuOpen = nullptr;
    dlg.DestroyWindow();
}

// A push button, a check box and an up-down control's edit (range 0 to 1000, from 500), each of which a box comes
// over while the X pointer holds it down.
class HeldDlg : public CDialog {
public:
    CButton push;
    CButton check;
    CEdit edit;
    CSpinButtonCtrl spin;
    int clicks = 0; // BN_CLICKED of the push button and the check box
    BOOL Make() {
        if (!CreateIndirect(u"Held", 320, 160, nullptr, false)) return FALSE;
        const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        push.Create(u"Send", tab | BS_PUSHBUTTON, CRect(10, 10, 110, 40), this, 501);
        check.Create(u"Stop-loss", tab | BS_AUTOCHECKBOX, CRect(130, 10, 250, 40), this, 502);
        edit.Create(tab | WS_BORDER, CRect(10, 60, 110, 84), this, 503);
        spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS, CRect(110, 60, 130, 84), this, 504);
        spin.SetBuddy(&edit);
        spin.SetRange32(0, 1000);
        edit.SetWindowText(u"500");
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if ((LOWORD(wParam) == 501 || LOWORD(wParam) == 502) && HIWORD(wParam) == BN_CLICKED) ++clicks;
        return CDialog::OnCommand(wParam, lParam);
    }
};

// A box over a press of the X pointer ends it, whichever window the box is for (the pressed one's dialog, disabled
// under it, or another window, a notice of the main window's): a push button held while a box comes, the box
// answered by Return, then released sends no BN_CLICKED; a check box likewise keeps its mark; an up-down arrow held
// steps until the box comes and not after, the button still held and then released. Under another window's box the
// release clicked, and the arrow went on stepping until it.
TEST(ControlsOnX, ABoxOverAHeldButtonCheckBoxOrArrowEndsThePressWithoutAClick) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(120000);
    OwnerWnd other;
    ASSERT_TRUE(other.Make());
    HeldDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const auto centre = [](CWnd& w) {
        CRect rc;
        w.GetWindowRect(&rc);
        return rc.CenterPoint();
    };
    const auto moveTo = [](CPoint pt) { return "mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y); };
    for (CWnd* owner : {static_cast<CWnd*>(&dlg), static_cast<CWnd*>(&other)}) {
        SCOPED_TRACE(owner == &dlg ? "the box of the dialog" : "the box of another window");
        dlg.ShowWindow(SW_SHOW);
        dlg.SetActiveWindow();
        dlg.clicks = 0;
        dlg.check.SetCheck(BST_UNCHECKED);
        dlg.edit.SetWindowText(u"500");
        PumpFor(300);
        // A box comes while the button is held, answered by Return half a second on; true when the Return closed it.
        const auto boxWhileHeld = [&] {
            g_boxLeftOpen = false;
            EXPECT_TRUE(Xdotool("sleep 0.5 key Return &"));
            ::SetTimer(dlg.m_hWnd, 78, 8000, &CloseLeftOpenBox);
            const int answer = ::MessageBox(owner->m_hWnd, u"Not a number", u"Close", MB_OK);
            ::KillTimer(dlg.m_hWnd, 78);
            return answer == IDOK && !g_boxLeftOpen;
        };
        for (CButton* button : {&dlg.push, &dlg.check}) {
            SCOPED_TRACE(button == &dlg.push ? "the push button" : "the check box");
            ASSERT_TRUE(Xdotool(moveTo(centre(*button)) + " mousedown 1"));
            PumpFor(300);
            EXPECT_TRUE(boxWhileHeld()) << "the box did not take the Return";
            PumpFor(300);
            ASSERT_TRUE(Xdotool("mouseup 1"));
            PumpFor(500);
            EXPECT_EQ(dlg.clicks, 0) << "the release after the box clicked";
            EXPECT_EQ(dlg.check.GetCheck(), BST_UNCHECKED);
        }
        // The same press with no box: a click.
        dlg.SetActiveWindow();
        ASSERT_TRUE(ClickAt(centre(dlg.check)));
        EXPECT_TRUE(PumpUntil([&] { return dlg.clicks == 1; }, 5000));
        EXPECT_EQ(dlg.check.GetCheck(), BST_CHECKED);

        dlg.SetActiveWindow();
        CRect spinBox;
        dlg.spin.GetWindowRect(&spinBox);
        ASSERT_TRUE(Xdotool(moveTo(CPoint(spinBox.CenterPoint().x, spinBox.top + 4)) + " mousedown 1"));
        ASSERT_TRUE(PumpUntil([&] { return std::stoi(Text(dlg.edit)) > 502; }, 5000))
            << "the held arrow does not repeat";
        EXPECT_TRUE(boxWhileHeld()) << "the box did not take the Return";
        const std::string atTheBox = Text(dlg.edit);
        PumpFor(1500);
        EXPECT_EQ(Text(dlg.edit), atTheBox) << "the arrow stepped on under and after the box";
        ASSERT_TRUE(Xdotool("mouseup 1"));
        PumpFor(500);
        EXPECT_EQ(Text(dlg.edit), atTheBox) << "the release stepped";
    }
    dlg.DestroyWindow();
    other.DestroyWindow();
}

} // namespace controlsonx
