// The desktop's pop-up rules on the platform's own controls, through the X server's own pointer and keyboard (moved,
// pressed and typed with xdotool on an Xvfb of the test's own).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/wnd/ShownPixels.h"
#include "support/Pump.h"
#include "support/XDisplay.h"

namespace popuprulesonx {

using xdisplay::Xdotool;

// A window the program draws itself (a skinned button, which acts on the press and release it gets).
class DrawnButton : public CWnd {
public:
    int presses = 0, releases = 0;
    void OnLButtonDown(UINT, CPoint) override { ++presses; }
    void OnLButtonUp(UINT, CPoint) override { ++releases; }
};

// A dialog with a plain drop-down list, an owner-drawn one (as the skinned boxes of the trade windows build theirs),
// an edit and a button; it counts what its keys and its controls told it.
class ListDlg : public CDialog {
public:
    CComboBox plain;
    CComboBox drawn;
    CEdit edit;
    CButton button;
    DrawnButton drawnButton;
    CDateTimeCtrl date;
    int oks = 0, cancels = 0, presses = 0, choices = 0;
    bool hideOnChoice = false; // a choice from a list closes the dialog (a window that acts on the choice at once)
    BOOL Make(CWnd* owner = nullptr) {
        if (!CreateIndirect(u"Lists", 360, 200, owner, false))
            return FALSE;
        const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        plain.Create(tab | CBS_DROPDOWNLIST, CRect(10, 10, 150, 160), this, 301);
        drawn.Create(tab | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(170, 10, 310, 160), this, 302);
        for (CComboBox* box : {&plain, &drawn})
            for (const char16_t* item : {u"XAUUSD", u"XAGUSD", u"USDCNH"})
                box->AddString(item);
        edit.Create(tab | WS_BORDER, CRect(10, 130, 110, 154), this, 303);
        button.Create(u"Send", tab | BS_PUSHBUTTON, CRect(200, 130, 300, 160), this, 304);
        drawnButton.CreateEx(0, u"DrawnButton", nullptr, WS_CHILD | WS_VISIBLE, CRect(120, 170, 220, 195), this, 305);
        date.Create(tab, CRect(10, 90, 150, 114), this, 306);
        return TRUE;
    }

protected:
    void OnOK() override { ++oks; }
    void OnCancel() override {
        ++cancels;
        ShowWindow(SW_HIDE);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 304 && HIWORD(wParam) == BN_CLICKED)
            ++presses;
        if ((LOWORD(wParam) == 301 || LOWORD(wParam) == 302) && HIWORD(wParam) == CBN_SELCHANGE) {
            ++choices;
            if (hideOnChoice)
                ShowWindow(SW_HIDE);
        }
        return CDialog::OnCommand(wParam, lParam);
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

// While a combo box's list is open (opened by a click of the real pointer on the box), the list owns Esc, Enter and
// the arrows, and a click outside it only closes it: Esc closes the list and nothing else (no cancel: the dialog
// stays shown and active with the keys in the box, the choice as it was); the arrows move the lit entry and Enter
// chooses it and closes the list (no OK, no default button); a click outside on a button or an edit closes the list
// and is eaten, as on the desktop (the button is not pressed, the edit does not take the keys). The keys typed after
// go into the dialog's boxes. The plain box and the owner-drawn one (whose list is made with the box) alike.
TEST(PopupRulesOnX, AnOpenListOwnsEscEnterAndTheArrowsAndAClickOutsideOnlyClosesIt) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(90000);
    ListDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    PumpFor(300);
    CRect editBox, buttonBox, drawnBox;
    dlg.edit.GetWindowRect(&editBox);
    dlg.button.GetWindowRect(&buttonBox);
    dlg.drawnButton.GetWindowRect(&drawnBox);
    struct Row {
        const char* name;
        std::string xdotool; // while the list is open on the second entry
        int chosen;          // the entry chosen after it
        bool choiceTold;     // CBN_SELCHANGE sent
    };
    const Row rows[] = {
        {"Esc", "key Escape", 1, false},
        {"Down and Enter", "key Down sleep 0.2 key Return", 2, true},
        {"Up and Enter", "key Up sleep 0.2 key Return", 0, true},
        // The entry already chosen picked again: nothing changed, nothing told.
        {"Enter on the entry already chosen", "key Return", 1, false},
        {"a click on the button outside", xdisplay::MoveTo(buttonBox.CenterPoint()) + " click 1", 1, false},
        {"a click on the edit outside", xdisplay::MoveTo(editBox.CenterPoint()) + " click 1", 1, false},
        {"a click on a drawn button outside", xdisplay::MoveTo(drawnBox.CenterPoint()) + " click 1", 1, false},
    };
    for (CComboBox* box : {&dlg.plain, &dlg.drawn}) {
        CRect boxRect;
        box->GetWindowRect(&boxRect);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(box == &dlg.plain ? "plain box, " : "owner-drawn box, ") + row.name);
            box->SetCurSel(1);
            dlg.oks = dlg.cancels = dlg.presses = dlg.choices = 0;
            dlg.drawnButton.presses = dlg.drawnButton.releases = 0;
            dlg.edit.SetWindowText(u"");
            ASSERT_TRUE(ClickAt(CPoint(boxRect.right - 6, boxRect.top + 8)));
            ASSERT_TRUE(PumpUntil([&] { return box->GetDroppedState() != FALSE; }, 10000)) << "the list did not open";
            PumpFor(200);
            ASSERT_TRUE(Xdotool(row.xdotool));
            EXPECT_TRUE(PumpUntil([&] { return !box->GetDroppedState(); }, 5000)) << "the list stayed open";
            PumpFor(400);
            EXPECT_TRUE(dlg.IsWindowVisible()) << "the dialog was hidden";
            EXPECT_EQ(dlg.cancels, 0) << "the dialog was cancelled";
            EXPECT_EQ(dlg.oks, 0) << "the dialog's OK was asked for";
            EXPECT_EQ(dlg.presses, 0) << "the button was pressed";
            EXPECT_EQ(dlg.drawnButton.presses + dlg.drawnButton.releases, 0) << "the drawn button got the click";
            EXPECT_EQ(CWnd::GetActiveWindow(), &dlg);
            EXPECT_EQ(CWnd::GetFocus(), box) << "the keys left the box";
            EXPECT_EQ(box->GetCurSel(), row.chosen);
            EXPECT_EQ(dlg.choices > 0, row.choiceTold) << dlg.choices << " choice(s) told";
            // The keys typed next are the dialog's: Tab walks on to the edit, "5" goes into it.
            dlg.GotoDlgCtrl(&dlg.edit);
            ASSERT_TRUE(Xdotool("type 5"));
            EXPECT_TRUE(PumpUntil([&] { return Text(dlg.edit) == "5"; }, 5000)) << "the edit shows " << Text(dlg.edit);
            if (!dlg.IsWindowVisible())
                dlg.ShowWindow(SW_SHOW);
            PumpFor(600); // the next click on the box is not taken for a double-click with this one
        }
    }
    // A box with no entry opens an empty list as the desktop does, and that list owns Esc and Enter too (the login
    // window's account box of a new user: Esc on it ended the program).
    for (CComboBox* box : {&dlg.plain, &dlg.drawn}) {
        box->ResetContent();
        CRect boxRect;
        box->GetWindowRect(&boxRect);
        for (const char* key : {"Escape", "Return"}) {
            SCOPED_TRACE(std::string(box == &dlg.plain ? "empty plain box, " : "empty owner-drawn box, ") + key);
            dlg.oks = dlg.cancels = 0;
            ASSERT_TRUE(ClickAt(CPoint(boxRect.right - 6, boxRect.top + 8)));
            ASSERT_TRUE(PumpUntil([&] { return box->GetDroppedState() != FALSE; }, 10000)) << "no list opened";
            PumpFor(200);
            ASSERT_TRUE(Xdotool(std::string("key ") + key));
            EXPECT_TRUE(PumpUntil([&] { return !box->GetDroppedState(); }, 5000)) << "the list stayed open";
            PumpFor(400);
            EXPECT_TRUE(dlg.IsWindowVisible()) << "the dialog was hidden";
            EXPECT_EQ(dlg.cancels, 0) << "the dialog was cancelled";
            EXPECT_EQ(dlg.oks, 0) << "the dialog's OK was asked for";
            PumpFor(600);
        }
    }
    dlg.DestroyWindow();
}

// A dialog with a drop-down box that has an edit part (the login window's account box, a tile's lots box); it counts
// what the box told it and the keys that reached it.
class EditableListDlg : public CDialog {
public:
    CComboBox box;
    int oks = 0, cancels = 0, keys = 0, editChanges = 0, editUpdates = 0;
    BOOL Make() {
        if (!CreateIndirect(u"Editable list", 240, 160, nullptr, false))
            return FALSE;
        box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(10, 10, 150, 130), this, 401);
        for (const char16_t* item : {u"1.25", u"2.50", u"5.00"})
            box.AddString(item);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CHAR || message == WM_KEYDOWN)
            ++keys;
        return CDialog::WindowProc(message, wParam, lParam);
    }

protected:
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 401 && HIWORD(wParam) == CBN_EDITCHANGE)
            ++editChanges;
        if (LOWORD(wParam) == 401 && HIWORD(wParam) == CBN_EDITUPDATE)
            ++editUpdates;
        return CDialog::OnCommand(wParam, lParam);
    }
};

// While the list of a box with an edit part is open (opened by a click of the real pointer on its arrow), a
// character, Backspace and Delete are typed into the edit part as with the list closed: its text changes,
// CBN_EDITUPDATE and CBN_EDITCHANGE are told, the list stays open. Esc closes the list and nothing else, the arrows
// move its light and Enter chooses the lit entry. No key reaches the dialog (no OK, no cancel).
TEST(PopupRulesOnX, TypingWhileAnEditableBoxsListIsOpenGoesToItsEditPartAndTheListKeepsEscEnterAndTheArrows) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(90000);
    EditableListDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    PumpFor(300);
    CRect boxRect;
    dlg.box.GetWindowRect(&boxRect);
    const struct Row {
        const char* name;
        const char* xdotool;
        int caret;        // where the caret stands in "2.50" while the list is open
        const char* text; // the box's text after the keys
        bool open;        // the list still open after them
        int edits;        // CBN_EDITCHANGE (and CBN_EDITUPDATE) told
    } rows[] = {
        {"digit", "key 7", 4, "2.507", true, 1},
        {"letter", "key a", 4, "2.50a", true, 1},
        {"Backspace", "key BackSpace", 4, "2.5", true, 1},
        {"Delete", "key Delete", 0, ".50", true, 1},
        {"two digits", "type 35", 4, "2.5035", true, 2},
        {"Esc", "key Escape", 4, "2.50", false, 0},
        {"Enter on the lit entry", "key Return", 4, "2.50", false, 0},
        {"Up and Enter", "key Up sleep 0.2 key Return", 4, "1.25", false, 0},
        {"Down and Enter", "key Down sleep 0.2 key Return", 4, "5.00", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dlg.box.SetCurSel(1);
        ASSERT_TRUE(ClickAt(CPoint(boxRect.right - 6, boxRect.top + 8)));
        ASSERT_TRUE(PumpUntil([&] { return dlg.box.GetDroppedState() != FALSE; }, 10000)) << "the list did not open";
        PumpFor(200);
        dlg.box.SetEditSel(row.caret, row.caret);
        dlg.oks = dlg.cancels = dlg.keys = dlg.editChanges = dlg.editUpdates = 0;
        ASSERT_TRUE(Xdotool(row.xdotool));
        if (row.open)
            EXPECT_TRUE(PumpUntil([&] { return Text(dlg.box) == row.text; }, 5000))
                << "the box reads " << Text(dlg.box);
        else
            EXPECT_TRUE(PumpUntil([&] { return !dlg.box.GetDroppedState(); }, 5000)) << "the list stayed open";
        PumpFor(300);
        EXPECT_EQ(Text(dlg.box), row.text);
        EXPECT_EQ(dlg.box.GetDroppedState() != FALSE, row.open);
        EXPECT_EQ(dlg.editChanges, row.edits);
        EXPECT_EQ(dlg.editUpdates, row.edits);
        EXPECT_EQ(dlg.keys, 0) << "a key reached the dialog";
        EXPECT_EQ(dlg.oks + dlg.cancels, 0) << "the dialog was answered";
        EXPECT_TRUE(dlg.IsWindowVisible());
        if (dlg.box.GetDroppedState()) {
            ASSERT_TRUE(Xdotool("key Escape"));
            EXPECT_TRUE(PumpUntil([&] { return !dlg.box.GetDroppedState(); }, 5000));
        }
        PumpFor(600); // the next click on the box is not taken for a double-click with this one
    }
    // The empty list of a box with no entry (the login window's account box of a new user) types into the edit part
    // the same way, and Esc still closes it alone.
    dlg.box.ResetContent();
    dlg.box.SetWindowText(u"2.50");
    ASSERT_TRUE(ClickAt(CPoint(boxRect.right - 6, boxRect.top + 8)));
    ASSERT_TRUE(PumpUntil([&] { return dlg.box.GetDroppedState() != FALSE; }, 10000)) << "no empty list opened";
    PumpFor(200);
    dlg.box.SetEditSel(4, 4);
    dlg.editChanges = dlg.keys = 0;
    ASSERT_TRUE(Xdotool("key BackSpace sleep 0.1 key 7"));
    EXPECT_TRUE(PumpUntil([&] { return Text(dlg.box) == "2.57"; }, 5000)) << "the empty box reads " << Text(dlg.box);
    EXPECT_TRUE(dlg.box.GetDroppedState()) << "typing closed the empty list";
    EXPECT_EQ(dlg.editChanges, 2);
    ASSERT_TRUE(Xdotool("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !dlg.box.GetDroppedState(); }, 5000)) << "the empty list stayed open";
    PumpFor(300);
    EXPECT_EQ(Text(dlg.box), "2.57");
    EXPECT_EQ(dlg.keys, 0) << "a key reached the dialog";
    EXPECT_EQ(dlg.oks + dlg.cancels, 0) << "the dialog was answered";
    dlg.DestroyWindow();
}

// A date picker's calendar, opened by a click of the real pointer on its arrow, owns Esc as a list does: Esc closes
// it and the dialog stays shown (an Esc that reached the dialog would cancel it); a click outside on a drawn button
// closes it and is eaten. With nothing open, Esc is the dialog's again.
TEST(PopupRulesOnX, ADatePickersOpenCalendarOwnsEscAndAClickOutsideOnlyClosesIt) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(90000);
    ListDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    PumpFor(300);
    CRect dateBox, drawnBox;
    dlg.date.GetWindowRect(&dateBox);
    dlg.drawnButton.GetWindowRect(&drawnBox);
    const CPoint arrow(dateBox.right - 6, dateBox.CenterPoint().y);
    for (const std::string& close :
         {std::string("key Escape"), xdisplay::MoveTo(drawnBox.CenterPoint()) + " click 1"}) {
        SCOPED_TRACE(close);
        ASSERT_TRUE(ClickAt(arrow));
        PumpFor(600);
        ASSERT_TRUE(Xdotool(close));
        PumpFor(600);
        EXPECT_TRUE(dlg.IsWindowVisible()) << "the dialog was cancelled";
        EXPECT_EQ(dlg.cancels, 0);
        EXPECT_EQ(dlg.drawnButton.presses + dlg.drawnButton.releases, 0) << "the drawn button got the click";
        EXPECT_EQ(CWnd::GetActiveWindow(), &dlg);
        PumpFor(400);
    }
    ASSERT_TRUE(Xdotool("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return dlg.cancels == 1; }, 5000)) << "Esc with nothing open did not reach the dialog";
    dlg.DestroyWindow();
}

// A window the program draws itself that takes the keys (the main window's chart, whose keyboard wizard reads what is
// typed); it keeps the characters it got.
class KeysWnd : public CWnd {
public:
    std::string typed;
    int keyDowns = 0;
    void OnChar(UINT nChar, UINT, UINT) override {
        if (nChar >= 0x20 && nChar < 0x7F)
            typed += static_cast<char>(nChar);
    }
    void OnKeyDown(UINT, UINT, UINT) override { ++keyDowns; }
};

// A window of the program's own that owns a dialog, as the main window: a chart and an input (the one-click strip's
// lots box).
class OwnerWnd : public CWnd {
public:
    CEdit input;
    KeysWnd chart;
    BOOL Make() {
        if (!CreateEx(0, u"OwnerWnd", u"owner", WS_POPUP | WS_VISIBLE, CRect(600, 400, 900, 600), nullptr, 0))
            return FALSE;
        return input.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 150, 34), this, 501) &&
               chart.CreateEx(0, u"KeysWnd", nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 50, 290, 190), this, 502);
    }
};

// A dialog hidden while it is active, its keys in an edit or in an open list (a trade window that a dropped session
// closes), or hidden by its own list's choice (Enter in the list), or given the focus by the program while hidden: it
// holds the keys no longer. The activation and the desktop's keyboard pass to its owner, whose chart or input had the
// keys before; the characters, Enter and Esc typed after go there, and the hidden dialog gets none of them (no
// OK, no cancel, nothing typed into its edit).
TEST(PopupRulesOnX, AHiddenDialogHoldsNoKeysAndTheKeysTypedAfterGoToTheShownWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(120000);
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make());
    owner.SetActiveWindow();
    PumpFor(300);
    ListDlg dlg;
    ASSERT_TRUE(dlg.Make(&owner));
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    enum class Hidden { kEditHadTheKeys, kPlainListOpen, kDrawnListOpen, kByTheChoiceOfItsList, kThenGivenTheFocus };
    for (CWnd* keysBefore : {static_cast<CWnd*>(&owner.input), static_cast<CWnd*>(&owner.chart)}) {
        for (const Hidden hidden : {Hidden::kEditHadTheKeys, Hidden::kPlainListOpen, Hidden::kDrawnListOpen,
                                    Hidden::kByTheChoiceOfItsList, Hidden::kThenGivenTheFocus}) {
            SCOPED_TRACE(std::string(keysBefore == &owner.chart ? "the owner's chart, " : "the owner's input, ") +
                         std::to_string(static_cast<int>(hidden)));
            keysBefore->SetFocus();
            PumpFor(100);
            dlg.oks = dlg.cancels = dlg.choices = 0;
            dlg.hideOnChoice = hidden == Hidden::kByTheChoiceOfItsList;
            dlg.drawn.SetCurSel(0);
            dlg.edit.SetWindowText(u"0.05");
            owner.input.SetWindowText(u"");
            owner.chart.typed.clear();
            dlg.ShowWindow(SW_SHOW);
            dlg.SetActiveWindow();
            dlg.GotoDlgCtrl(&dlg.edit);
            PumpFor(300);
            ASSERT_EQ(CWnd::GetActiveWindow(), &dlg);
            CComboBox* box = hidden == Hidden::kPlainListOpen                                              ? &dlg.plain
                             : hidden == Hidden::kDrawnListOpen || hidden == Hidden::kByTheChoiceOfItsList ? &dlg.drawn
                                                                                                           : nullptr;
            if (box) {
                CRect rc;
                box->GetWindowRect(&rc);
                ASSERT_TRUE(ClickAt(CPoint(rc.right - 6, rc.top + 8)));
                ASSERT_TRUE(PumpUntil([&] { return box->GetDroppedState() != FALSE; }, 10000))
                    << "the list did not open";
                PumpFor(200);
            }
            if (hidden == Hidden::kByTheChoiceOfItsList) {
                ASSERT_TRUE(Xdotool("key Down sleep 0.2 key Return"));
                ASSERT_TRUE(PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000)) << "the choice did not close it";
                EXPECT_EQ(dlg.choices, 1);
            } else {
                dlg.ShowWindow(SW_HIDE);
            }
            if (hidden == Hidden::kThenGivenTheFocus)
                dlg.edit.SetFocus();
            PumpFor(400);
            if (box) {
                EXPECT_FALSE(box->GetDroppedState()) << "the hidden dialog's list stayed open";
            }
            EXPECT_EQ(CWnd::GetActiveWindow(), &owner);
            const auto shown = [&] { return keysBefore == &owner.chart ? owner.chart.typed : Text(owner.input); };
            ASSERT_TRUE(Xdotool("type 4"));
            EXPECT_TRUE(PumpUntil([&] { return shown() == "4"; }, 5000)) << "the owner shows \"" << shown() << '"';
            EXPECT_EQ(CWnd::GetFocus(), keysBefore) << "the keys are not where they were before the dialog";
            ASSERT_TRUE(Xdotool("key Return sleep 0.2 key Escape sleep 0.2 type 7"));
            EXPECT_TRUE(PumpUntil([&] { return shown() == "47"; }, 5000)) << "the owner shows \"" << shown() << '"';
            EXPECT_EQ(dlg.oks, 0) << "the hidden dialog took Enter";
            EXPECT_EQ(dlg.cancels, 0) << "the hidden dialog took Esc";
            EXPECT_EQ(Text(dlg.edit), "0.05") << "the keys were typed into the hidden dialog";
            EXPECT_FALSE(dlg.IsWindowVisible());
        }
    }
    dlg.DestroyWindow();
    owner.DestroyWindow();
}

// A window whose F4 opens its dialog with the keys, as the main window's hot key opens the ticket; the key goes on
// after that, as the program's hot keys let it. It has a drop-down box (the status bar's time-zone box), an input and a
// chart.
class HotKeyWnd : public OwnerWnd {
public:
    CComboBox zones;
    ListDlg* opens = nullptr; // null: F4 opens nothing
    BOOL Make() {
        if (!OwnerWnd::Make() || !zones.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                                               CRect(160, 10, 290, 160), this, 503))
            return FALSE;
        for (const char16_t* zone : {u"GMT+7", u"GMT+8", u"GMT+9"})
            zones.AddString(zone);
        zones.SetCurSel(1);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (opens && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F4) {
            opens->ShowWindow(SW_SHOW);
            opens->SetActiveWindow();
            opens->GotoDlgCtrl(&opens->edit);
        }
        return FALSE;
    }
};

// | the keys in the window            | F4 opens          | after F4                                                  |
// |-----------------------------------|-------------------|-----------------------------------------------------------|
// | its drop-down box, its input, its | the dialog, with  | the key is over: the box drops no list, the chart hears   |
// | chart                             | the keys          | no F4; the dialog is active on the X server too, and the  |
// |                                   |                   | "7" typed next goes into its edit                         |
// | its drop-down box                 | nothing           | the box's own F4: its list drops                          |
// The box's list dropped by the F4 that had opened the dialog held the X server's keyboard in the window left, and the
// keys typed next reached neither window.
TEST(PopupRulesOnX, AKeyWhosePreTranslationHandsTheKeysToAnotherWindowGoesNoFurther) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(90000);
    HotKeyWnd owner;
    ASSERT_TRUE(owner.Make());
    ListDlg dlg;
    ASSERT_TRUE(dlg.Make(&owner));
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    xdisplay::XConnection x;
    ASSERT_TRUE(x.Ok());
    struct Row {
        const char* name;
        CWnd* keys;
        bool opens;
    };
    const Row rows[] = {
        {"the drop-down box", &owner.zones, true},
        {"the input", &owner.input, true},
        {"the chart", &owner.chart, true},
        {"the drop-down box, F4 opening nothing", &owner.zones, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.opens = row.opens ? &dlg : nullptr;
        owner.SetActiveWindow();
        row.keys->SetFocus();
        owner.chart.keyDowns = 0;
        dlg.edit.SetWindowText(u"");
        PumpFor(300);
        ASSERT_EQ(CWnd::GetFocus(), row.keys);
        ASSERT_TRUE(Xdotool("key F4"));
        PumpFor(500);
        if (!row.opens) {
            EXPECT_TRUE(PumpUntil([&] { return owner.zones.GetDroppedState() != FALSE; }, 5000))
                << "the box's own F4 dropped no list";
            ASSERT_TRUE(Xdotool("key Escape"));
            EXPECT_TRUE(PumpUntil([&] { return !owner.zones.GetDroppedState(); }, 5000));
            continue;
        }
        EXPECT_FALSE(owner.zones.GetDroppedState()) << "F4 dropped the box's list as well";
        EXPECT_EQ(owner.chart.keyDowns, 0) << "the chart heard F4 as well";
        EXPECT_EQ(CWnd::GetActiveWindow(), &dlg);
        EXPECT_EQ(CWnd::GetFocus(), &dlg.edit);
        const std::uint32_t dialogWindow = x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(dlg.m_hWnd)));
        EXPECT_TRUE(PumpUntil([&] { return x.TopOf(x.InputFocus()) == dialogWindow; }, 5000))
            << "the X server's keyboard is not the dialog's";
        ASSERT_TRUE(Xdotool("type 7"));
        EXPECT_TRUE(PumpUntil([&] { return Text(dlg.edit) == "7"; }, 5000)) << "the edit shows " << Text(dlg.edit);
        dlg.ShowWindow(SW_HIDE);
        PumpFor(300);
    }
    dlg.DestroyWindow();
    owner.DestroyWindow();
}

} // namespace popuprulesonx
