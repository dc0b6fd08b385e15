/*
 * Drives dialog controls, menus, tool tips and data exchange from outside and checks what comes
 * back. Tests typically build a dialog in code, send messages or simulated input, then read the
 * outcome through the control classes, through recorded notifications or from the pixels of a
 * captured picture. The shared dialog creates the controls under fixed ids and keeps every
 * recorded notification in vectors; derived dialogs add one hook and pass the call on. Posted
 * messages, timers and simulated input need the pump before their effect is checked. Menu tests
 * act from a timer callback, because tracking a menu blocks the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/wnd/Keyboard.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/wnd/WorkArea.h"
#include "support/Snapshot.h"

namespace {

// The two fills differ from each other, so a sampled pixel tells which kind of owner-drawn item
// painted it. OnDrawItem picks between them by CtlType.
constexpr COLORREF kRowColour = RGB(200, 160, 64);
constexpr COLORREF kMenuColour = RGB(43, 58, 74);

// A combo box that handles its own CBN_EDITCHANGE and lets the parent see it too.
class ReflectingCombo : public CComboBox {
public:
    // Borrowed pointer to the dialog's order vector. It must be set before the combo can send
    // CBN_EDITCHANGE, because OnChildNotify uses it without a null check.
    std::vector<std::string>* log = nullptr;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITCHANGE) log->push_back("combo");
        // FALSE leaves the notification unhandled, so it goes on to the parent. The order test
        // needs an entry from both.
        return FALSE;
    }
};

// A dialog made in code holding one of every control, recording what reaches it.
class ControlsDlg : public CDialog {
public:
    // One notification: the sending control's id and its code. The same shape serves WM_COMMAND
    // and WM_NOTIFY.
    struct Note {
        UINT id, code;
    };
    // Grows for the life of the dialog. Tests that count from a certain moment clear it first,
    // since setup by code can notify as well.
    std::vector<Note> commands;
    std::vector<Note> notifies;
    // Written both by the reflecting combo, through its log pointer, and by OnCommand, so the
    // sequence of entries shows who was told first. It is declared before the combo and therefore
    // outlives it.
    std::vector<std::string> order;
    // Copies taken during the draw call. The ids, item data and rectangles stay meaningful
    // afterwards; the device context inside does not.
    std::vector<DRAWITEMSTRUCT> drawn;
    // Copied before OnMeasureItem writes its answer, so an entry holds what the caller passed in,
    // not the size that was returned.
    std::vector<MEASUREITEMSTRUCT> measured;

    // The control objects are members so that they outlive their windows: tests destroy the dialog
    // window while these objects still exist.
    CStatic label, group;
    CButton push, check, radio1, radio2, ownerButton;
    CEdit edit, multi;
    CComboBox dropList;
    ReflectingCombo dropDown;
    CListBox list;
    CListCtrl report, ownerReport;
    CTreeCtrl tree;
    CRichEditCtrl rich;
    CSpinButtonCtrl spin;
    CScrollBar scroll;
    CDateTimeCtrl date;
    CMonthCalCtrl month;
    CProgressCtrl progress;
    CToolTipCtrl tip;

    // Call it once before touching any control. It leaves showing the window to the test, so
    // contents can be set up first.
    BOOL Make() {
        if (!CreateIndirect(u"Every control", 10, 10, nullptr, false)) return FALSE;
        // Dialog units, turned into pixels by MapDialogRect. The furthest controls end at x 395
        // and y 200, so 400 by 215 leaves a margin around them; the empty strip at the bottom is
        // where the colour test samples the dialog's own background.
        RECT all{0, 0, 400, 215};
        MapDialogRect(&all);
        MoveWindow(0, 0, all.right, all.bottom);
        // Takes a position and a size in dialog units, where RECT wants two corners. For example
        // r(40, 16, 80, 12) becomes {40, 16, 120, 28} before it is mapped to pixels.
        auto r = [this](int x, int y, int cx, int cy) {
            RECT rc{x, y, x + cx, y + cy};
            MapDialogRect(&rc);
            return rc;
        };
        const DWORD vis = WS_CHILD | WS_VISIBLE;
        group.Create(u"Order", vis | SS_LEFT, r(7, 4, 120, 8), this, 1000);
        label.Create(u"Price:", vis | SS_LEFT, r(7, 18, 30, 8), this, 1001);
        edit.Create(vis | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, r(40, 16, 80, 12), this, 1002);
        spin.Create(vis | UDS_SETBUDDYINT | UDS_ARROWKEYS, r(121, 16, 10, 12), this, 1003);
        // The buddy has to exist already, so the edit is created first. With UDS_SETBUDDYINT the
        // spin writes its position into that edit as text.
        spin.SetBuddy(&edit);
        spin.SetRange32(0, 10);
        // As with Windows combo boxes, the height of 60 includes the dropped list. The closed box
        // takes only its field's height, which is why the row of buttons at y 52 can lie inside
        // this rectangle.
        dropList.Create(vis | WS_TABSTOP | CBS_DROPDOWNLIST, r(7, 34, 80, 60), this, 1004);
        // Set before Create, so that no notification can meet a null log.
        dropDown.log = &order;
        dropDown.Create(vis | WS_TABSTOP | CBS_DROPDOWN, r(92, 34, 80, 60), this, 1005);
        // The id IDOK together with the default style makes this the button that Enter presses.
        // The test of the key-keeping edit counts its clicks.
        push.Create(u"Submit", vis | WS_TABSTOP | BS_DEFPUSHBUTTON, r(7, 52, 50, 14), this, IDOK);
        check.Create(u"Stop-loss", vis | WS_TABSTOP | BS_AUTOCHECKBOX, r(62, 52, 60, 12), this, 1006);
        // WS_GROUP starts the radio group here, and the next button joins it by leaving the style
        // out. The ids 1007 and 1008 are consecutive because CheckRadioButton works on a range of
        // ids.
        radio1.Create(u"Buy", vis | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, r(125, 52, 30, 12), this, 1007);
        radio2.Create(u"Sell", vis | BS_AUTORADIOBUTTON, r(157, 52, 30, 12), this, 1008);
        // It has no caption of its own; its face is painted through OnDrawItem, so its draws land
        // in the drawn vector beside those of list rows and menu items.
        ownerButton.Create(u"", vis | BS_OWNERDRAW, r(190, 52, 40, 14), this, 1009);
        list.Create(vis | WS_BORDER | LBS_NOTIFY, r(7, 70, 60, 50), this, 1010);
        report.Create(vis | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, r(72, 70, 150, 50), this, 1011);
        // Fixed owner drawing means one height for all rows, asked for through OnMeasureItem
        // instead of being derived from the font.
        ownerReport.Create(vis | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, r(227, 70, 168, 50), this, 1012);
        tree.Create(vis | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES, r(7, 124, 100, 60), this, 1013);
        rich.Create(vis | WS_BORDER | ES_MULTILINE, r(112, 124, 110, 60), this, 1014);
        multi.Create(vis | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, r(227, 124, 70, 28), this, 1015);
        scroll.Create(vis | SBS_HORZ, r(227, 156, 70, 10), this, 1016);
        date.Create(vis | WS_TABSTOP, r(227, 170, 70, 14), this, 1017);
        progress.Create(vis, r(7, 190, 100, 10), this, 1018);
        month.Create(vis, r(240, 4, 155, 62), this, 1019);
        // Created without any tools. A test adds the ones it needs and shortens the delay before
        // relaying mouse messages.
        tip.Create(this, TTS_BALLOON);
        // The controls are gone through by base pointer to give them the dialog's font. FALSE
        // leaves out a repaint for each one.
        for (CWnd* w : std::initializer_list<CWnd*>{&group, &label, &edit, &dropList, &dropDown, &push, &check, &radio1, &radio2,
                                                    &list, &report, &ownerReport, &tree, &rich, &multi, &date})
            w->SetFont(GetDialogFont(), FALSE);
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // For a control's notification lParam is the control's window handle; menu commands carry
        // zero there. Those are therefore left out of this record, and MenuOwner collects them
        // instead.
        if (lParam) {
            commands.push_back({LOWORD(wParam), HIWORD(wParam)});
            if (HIWORD(wParam) == CBN_EDITCHANGE) order.push_back("parent");
        }
        // The base class runs after the recording, so a command it acts on, such as IDOK, has been
        // counted by then.
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Custom draw requests come with painting, so their number depends on how often a control
        // repaints. Leaving them out keeps the record to events a test can count.
        if (hdr->code != NM_CUSTOMDRAW) notifies.push_back({static_cast<UINT>(hdr->idFrom), hdr->code});
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // Answers with sizes the tests look for later: 120 by 24 for a menu item, height 18 for
    // anything else. The struct is recorded first, as it arrived.
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis) override {
        measured.push_back(*mis);
        if (mis->CtlType == ODT_MENU) {
            mis->itemWidth = 120;
            mis->itemHeight = 24;
        } else {
            // Only the height is given here, since a list view row is as wide as its columns.
            mis->itemHeight = 18;
        }
    }
    // Paints a flat fill with the item number on top. The flat fill is what makes single pixels
    // worth testing; a selected item turns white and would not match either constant.
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis) override {
        drawn.push_back(*dis);
        CDC* dc = CDC::FromHandle(dis->hDC);
        const COLORREF fill = dis->CtlType == ODT_MENU ? kMenuColour : kRowColour;
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(255, 255, 255) : fill);
        dc->SetBkMode(1);
        dc->SetTextColor(RGB(255, 255, 255));
        CString text;
        text.Format(u"owner-drawn %u", dis->itemID);
        // A copy, so that the inset of 4 pixels moves the text without altering the caller's
        // rectangle.
        RECT rc = dis->rcItem;
        rc.left += 4;
        dc->DrawText(text, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }

    int Count(UINT id, UINT code) const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of entries matching both id and
        // code. Notifications from before the last clear are not included.
        for (const Note& c : commands) n += c.id == id && c.code == code;
        return n;
    }
    int CountNotify(UINT id, UINT code) const {
        int n = 0;
        for (const Note& c : notifies) n += c.id == id && c.code == code;
        return n;
    }
};

// Turns a pixel of the capture into a COLORREF. The bitmap has red in bits 16 to 23 while COLORREF
// has it lowest, so 0x00C8A040 becomes RGB(200, 160, 64). Rows are exactly the bitmap's width
// apart, with no padding. There is no range check, so x and y must lie inside the bitmap.
COLORREF PixelAt(const CBitmap& bmp, int x, int y) {
    const std::uint32_t p = bmp.GetBits()[static_cast<std::size_t>(y) * bmp.GetWidth() + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Pumps several rounds instead of one, so that messages posted while others are handled, and short
// timers such as the tool tip's delay, also get their turn.
void Pump() {
    for (int i = 0; i < 5; ++i) AfxPumpMessages(10);
}

} // namespace

// The controls are worked in sequence on one dialog, and the steps build on each other: the edit
// holds "7" until the spin at the end overwrites it.
TEST(Controls, TypingChoosingAndCheckingNotifyTheParentOnceWithTheirCodes) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);

    // Typing one character in the edit: one EN_CHANGE; the text reads back.
    dlg.edit.SendMessage(WM_CHAR, u'7', 1);
    EXPECT_EQ(dlg.Count(1002, EN_CHANGE), 1);
    CString text;
    dlg.edit.GetWindowText(text);
    EXPECT_EQ(text, CString(u"7"));
    // Setting items programmatically does not notify; a user's choice does, once.
    dlg.dropList.AddString(u"XAUUSD");
    // The second item gives the Down key somewhere to go from index 0.
    dlg.dropList.AddString(u"XAGUSD");
    dlg.dropList.SetCurSel(0);
    EXPECT_EQ(dlg.Count(1004, CBN_SELCHANGE), 0);
    // Sending the key straight to the combo stands for the user's choice: the selection moves from
    // 0 to 1 and is notified, unlike SetCurSel.
    dlg.dropList.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(dlg.Count(1004, CBN_SELCHANGE), 1);
    EXPECT_EQ(dlg.dropList.GetCurSel(), 1);
    // A click on an automatic check box checks it and reports BN_CLICKED once.
    dlg.check.SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.Count(1006, BN_CLICKED), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1006), static_cast<UINT>(BST_CHECKED));
    // A state set by code must not look like a click, so the count stays at 1.
    dlg.CheckDlgButton(1006, BST_UNCHECKED);
    EXPECT_EQ(dlg.Count(1006, BN_CLICKED), 1);
    // Radio buttons of one group exclude each other.
    dlg.radio1.SendMessage(BM_CLICK);
    dlg.radio2.SendMessage(BM_CLICK);
    // radio1 is cleared by the click on radio2, not by its own, which shows that the pair forms
    // one group.
    EXPECT_EQ(dlg.radio1.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dlg.radio2.GetCheck(), BST_CHECKED);
    // A spin click asks the parent first (UDN_DELTAPOS), then moves its buddy's number.
    dlg.spin.SetPos32(3);
    dlg.spin.Step(+1);
    // SetPos32 sends no UDN_DELTAPOS, so the single one comes from Step. From 3 the step leads to
    // 4, inside the range of 0 to 10, and the buddy's old text "7" is replaced.
    EXPECT_EQ(dlg.CountNotify(1003, UDN_DELTAPOS), 1);
    dlg.edit.GetWindowText(text);
    EXPECT_EQ(text, CString(u"4"));
    // An owner-drawn button clicks through its window's mouse messages.
    dlg.ownerButton.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // The click is complete only on release, and both messages fall at the same point inside the
    // button.
    dlg.ownerButton.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(dlg.Count(1009, BN_CLICKED), 1);
    dlg.DestroyWindow();
}

// The character is sent to the combo itself and still ends in its text, so the box passes typing
// on to its field. That one change has to produce exactly two entries, the control's before the
// parent's.
TEST(Controls, ReflectedEditChangeReachesTheComboBeforeTheParent) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.dropDown.SendMessage(WM_CHAR, u'A', 1);
    // Asserted before indexing, since a missing entry would make the reads below run past the
    // vector's end.
    ASSERT_EQ(dlg.order.size(), 2u);
    EXPECT_EQ(dlg.order[0], "combo");
    EXPECT_EQ(dlg.order[1], "parent");
    CString text;
    dlg.dropDown.GetWindowText(text);
    EXPECT_EQ(text, CString(u"A"));
    dlg.DestroyWindow();
}

// Follows one answer all the way through: the height of 18 given in OnMeasureItem must come back
// as the height of each rectangle passed to OnDrawItem, and the fill must then be found in the
// capture.
TEST(Controls, OwnerDrawnListViewRowsAreMeasuredAndDrawnByTheOwner) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ownerReport.InsertColumn(0, u"Symbol", LVCFMT_LEFT, 80);
    dlg.ownerReport.InsertColumn(1, u"Price", LVCFMT_RIGHT, 80);
    for (int i = 0; i < 3; ++i) dlg.ownerReport.InsertItem(i, u"row");
    dlg.ShowWindow(SW_SHOW);
    CBitmap shot;
    // Capturing paints the window, so the drawn vector is read only after this call.
    ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, shot));
    ASSERT_FALSE(dlg.measured.empty());
    EXPECT_EQ(dlg.measured.front().CtlType, ODT_LISTVIEW);
    EXPECT_EQ(dlg.measured.front().CtlID, 1012u);
    std::vector<UINT> rows;
    // Other owner-drawn items, such as the button with id 1009, are recorded in the same vector,
    // hence the filter by type and id.
    for (const auto& d : dlg.drawn)
        if (d.CtlType == ODT_LISTVIEW && d.CtlID == 1012) {
            rows.push_back(d.itemID);
            EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 18);
        }
    // At least three instead of exactly three, because rows may be painted more than once. The
    // first three still have to come in order from the top.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], 0u);
    EXPECT_EQ(rows[1], 1u);
    EXPECT_EQ(rows[2], 2u);
    // What the owner drew is on screen: the first row's left part has its colour.
    RECT item{};
    // The rectangle is relative to the list, so the list's own place within the dialog is added
    // before sampling. The point lies 2 pixels under the row's top, above the vertically centred
    // text, so that it meets the fill and not a letter.
    ASSERT_TRUE(dlg.ownerReport.GetItemRect(1, &item, 0));
    RECT rc{};
    dlg.ownerReport.GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    EXPECT_EQ(PixelAt(shot, rc.left + item.left + 120, rc.top + item.top + 2), kRowColour);
    dlg.DestroyWindow();
}

// Fills every control with visible content, saves one picture of them together, then reads the
// contents back through the classes. The read-backs need no drawing, so they can tell a storage
// fault from a painting fault.
TEST(Controls, EveryControlRenders) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.edit.SetWindowText(u"1923.50");
    dlg.multi.SetWindowText(u"line one\r\nline two");
    dlg.dropList.AddString(u"XAUUSD");
    dlg.dropList.SetCurSel(0);
    dlg.dropDown.AddString(u"0.10");
    dlg.dropDown.SetWindowText(u"0.10");
    dlg.check.SetCheck(BST_CHECKED);
    dlg.radio1.SetCheck(BST_CHECKED);
    for (const char16_t* s : {u"Gold", u"Silver", u"Platinum"}) dlg.list.AddString(s);
    // The list has no sorting style, so the strings keep their insertion order and index 1 is
    // "Silver".
    dlg.list.SetCurSel(1);
    dlg.report.InsertColumn(0, u"Symbol", LVCFMT_LEFT, 70);
    dlg.report.InsertColumn(1, u"Bid", LVCFMT_RIGHT, 60);
    dlg.report.InsertItem(0, u"XAUUSD");
    dlg.report.SetItemText(0, 1, u"1923.50");
    dlg.report.InsertItem(1, u"XAGUSD");
    dlg.report.SetItemText(1, 1, u"23.41");
    dlg.ownerReport.InsertColumn(0, u"Owner-drawn", LVCFMT_LEFT, 160);
    dlg.ownerReport.InsertItem(0, u"a");
    dlg.ownerReport.InsertItem(1, u"b");
    HTREEITEM metals = dlg.tree.InsertItem(u"Metals");
    dlg.tree.InsertItem(u"Gold", metals);
    dlg.tree.InsertItem(u"Silver", metals);
    // Without the expansion the two children would exist but not appear in the picture.
    dlg.tree.Expand(metals, TVE_EXPAND);
    dlg.rich.SetWindowText(u"Bold and red");
    CHARFORMAT cf{};
    // The mask names the fields of the struct that count; a colour without CFM_COLOR would be
    // ignored. Only characters 0 to 3, "Bold", are selected when it is applied.
    cf.dwMask = CFM_BOLD | CFM_COLOR;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(200, 0, 0);
    dlg.rich.SetSel(0, 4);
    dlg.rich.SetSelectionCharFormat(cf);
    // As in Windows edits, a start of -1 drops the selection, so the highlight does not hide the
    // red text in the picture.
    dlg.rich.SetSel(-1, 0);
    // In order: size, mask, minimum 0, maximum 100, page 20, position 40. With a page of 20 the
    // furthest reachable position is 100 - 20 + 1 = 81, so 40 is kept as it is.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 40, 0};
    dlg.scroll.SetScrollInfo(&si);
    dlg.progress.SetPos(60);
    // The third field is the day of the week and the fourth the day of the month: this is
    // Saturday, 2 March 2024. That is why the read-back further down expects wDay to be 2 and not
    // 6.
    SYSTEMTIME st{2024, 3, 6, 2, 9, 30, 0, 0};
    dlg.date.SetTime(&st);
    dlg.month.SetCurSel(&st);
    dlg.ShowWindow(SW_SHOW);
    Pump();
    CBitmap shot;
    ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, shot));
    // The last argument is the distance between rows in bytes: four bytes for each pixel and no
    // padding.
    const std::string path = SaveSnapshot("dialog-every-control", shot.GetWidth(), shot.GetHeight(), shot.GetBits(), shot.GetWidth() * 4);
    EXPECT_FALSE(path.empty());
    // Read-backs through the classes.
    CString s;
    dlg.list.GetText(1, s);
    EXPECT_EQ(s, CString(u"Silver"));
    EXPECT_EQ(dlg.report.GetItemText(1, 1), CString(u"23.41"));
    EXPECT_EQ(dlg.tree.GetItemText(dlg.tree.GetChildItem(metals)), CString(u"Gold"));
    EXPECT_EQ(dlg.rich.GetTextRange(0, 4), CString(u"Bold"));
    CHARFORMAT got{};
    // A single character inside the formatted stretch, so the answer describes one uniform format.
    // The rest of the text is neither bold nor red.
    dlg.rich.SetSel(1, 2);
    dlg.rich.GetSelectionCharFormat(got);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    EXPECT_EQ(got.crTextColor, RGB(200, 0, 0));
    dlg.multi.GetWindowText(s);
    EXPECT_EQ(s, CString(u"line one\r\nline two"));
    SYSTEMTIME back{};
    EXPECT_EQ(dlg.date.GetTime(&back), GDT_VALID);
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wDay, 2);
    dlg.DestroyWindow();
}

// Takes over a control that came from a dialog template. The rectangle, the text and the place
// among the children must be unchanged, which shows that the same window lives on under another
// object.
TEST(Controls, SubclassDlgItemMovesTheWindowToTheNewObject) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(100, nullptr));
    CStatic mine;
    CWnd* before = dlg.GetDlgItem(4079);
    ASSERT_NE(before, nullptr);
    // Measured before the takeover, while the first object still stands for the window. Afterwards
    // the id leads to the new object.
    const RECT r0 = [&] {
        RECT r{};
        before->GetWindowRect(&r);
        return r;
    }();
    ASSERT_TRUE(mine.SubclassDlgItem(4079, &dlg));
    EXPECT_EQ(dlg.GetDlgItem(4079), &mine);
    RECT r1{};
    mine.GetWindowRect(&r1);
    EXPECT_EQ(r1.left, r0.left);
    EXPECT_EQ(r1.bottom, r0.bottom);
    CString text;
    mine.GetWindowText(text);
    // Nothing in the test sets this text; it comes from the template and so must have survived the
    // change of object.
    EXPECT_EQ(text, CString(u"Version V_20160429"));
    // Still first in the tab and z-order.
    EXPECT_EQ(dlg.GetWindow(GW_CHILD), &mine);
    // The window is destroyed here while the CStatic still exists; being declared later, that
    // object goes out of scope before the dialog does.
    dlg.DestroyWindow();
}

// ---- menus ----

namespace {

// Records commands that come from no control, which are those with a zero lParam, and passes
// everything on, so that ControlsDlg still notes the others. A chosen menu item is seen here only
// if it was really sent to the owner.
struct MenuOwner : public ControlsDlg {
    std::vector<UINT> received;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (!lParam) received.push_back(LOWORD(wParam));
        return ControlsDlg::OnCommand(wParam, lParam);
    }
};

// A timer procedure receives no pointer of the caller's, so the action to run while a menu is open
// travels through this global. Set it before starting the timer, and clear it before the locals
// its lambda captured go out of scope.
std::function<void()> g_whileOpen;
// The timer is stopped before the callback runs, so the callback acts once for each SetTimer, also
// when it takes longer than the interval.
void OpenMenuTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hwnd, id);
    if (g_whileOpen) g_whileOpen();
}

} // namespace

// One menu is edited step by step, so each expected position depends on all edits before it.
// Written as ids, with a dash for the separator and P for the pop-up, it starts as 100, 101, -,
// 102, P.
TEST(Menus, EditsByPositionAndByIdWithChecksAndStates) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, u"Buy");
    menu.AppendMenu(MF_STRING, 101, u"Sell");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 102, u"Close");
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 200, u"1 minute");
    sub.AppendMenu(MF_STRING, 201, u"5 minutes");
    // Detach gives the handle to the parent menu, which owns it from here on. Otherwise the
    // destructor of sub would destroy a pop-up that is still in use.
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"Period"));
    EXPECT_EQ(menu.GetMenuItemCount(), 5);

    // Gives 100, 110, 101, -, 102, P, so the pop-up moves to position 5.
    ASSERT_TRUE(menu.InsertMenu(1, MF_BYPOSITION | MF_STRING, 110, u"Pending"));
    EXPECT_EQ(menu.GetMenuItemID(1), 110u);
    EXPECT_EQ(menu.GetMenuItemID(2), 101u);
    // The search by command goes into pop-ups, where it finds 200. The new item therefore lands
    // there, and the top level keeps its six entries.
    ASSERT_TRUE(menu.InsertMenu(200, MF_BYCOMMAND | MF_STRING, 199, u"Tick")); // before an item of the pop-up
    EXPECT_EQ(menu.GetSubMenu(5)->GetMenuItemID(0), 199u);
    // Leaves 100, 110, -, 102, P, and position 2 now holds the separator, which has no id.
    ASSERT_TRUE(menu.RemoveMenu(101, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuItemID(2), 0u); // the separator moved up
    // Leaves 110, -, 102, P. The pop-up is now at position 3, where the later calls look for it.
    ASSERT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
    EXPECT_EQ(menu.GetMenuItemID(0), 110u);
    // An unknown id is reported as a failure and removes nothing.
    EXPECT_FALSE(menu.RemoveMenu(999, MF_BYCOMMAND));
    // The id changes along with the text, so the item must be looked up as 103 from here on.
    ASSERT_TRUE(menu.ModifyMenu(102, MF_BYCOMMAND | MF_STRING, 103, u"Close all"));
    CString s;
    menu.GetMenuString(103, s, MF_BYCOMMAND);
    EXPECT_EQ(s, CString(u"Close all"));
    // The return value is the state before the call, so the first call answers unchecked and the
    // second, which removes the mark, answers checked.
    EXPECT_EQ(menu.CheckMenuItem(201, MF_BYCOMMAND | MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(menu.CheckMenuItem(201, MF_BYCOMMAND | MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
    // Checks 200 and clears the others in the range 199 to 201, all of them in the pop-up, found
    // by command from the top-level menu.
    EXPECT_TRUE(menu.CheckMenuRadioItem(199, 201, 200, MF_BYCOMMAND));
    EXPECT_TRUE(menu.GetMenuState(200, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(menu.GetMenuState(201, MF_BYCOMMAND) & MF_CHECKED);
    // This also returns the previous state, so enabled is the answer to the call that grays the
    // item.
    EXPECT_EQ(menu.EnableMenuItem(110, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
    EXPECT_TRUE(menu.GetMenuState(110, MF_BYCOMMAND) & MF_GRAYED);
    // For a pop-up the count of its items is in the high byte and the flags are in the low one:
    // 199, 200 and 201 give 3 << 8.
    EXPECT_EQ(menu.GetMenuState(3, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (3 << 8))); // three items inside
    // Only four items are left, so position 9 does not exist, which is answered with all bits set.
    EXPECT_EQ(menu.GetMenuState(9, MF_BYPOSITION), static_cast<UINT>(-1));
    // The handle is taken while the pop-up still hangs in the menu. DeleteMenu destroys the pop-up
    // along with its item, whereas RemoveMenu would only detach it.
    HMENU popup = menu.GetSubMenuHandle(3);
    ASSERT_TRUE(IsMenu(popup));
    ASSERT_TRUE(menu.DeleteMenu(3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(popup));

    CMenu loaded;
    ASSERT_TRUE(loaded.LoadMenu(129));
    EXPECT_EQ(loaded.GetMenuItemCount(), 5);
    loaded.GetMenuString(0, s, MF_BYPOSITION);
    EXPECT_EQ(s, CString(u"系统"));
    CMenu* system = loaded.GetSubMenu(0);
    // The last item is found from the count, so the check holds however many items stand before
    // it.
    EXPECT_EQ(system->GetMenuItemID(system->GetMenuItemCount() - 1), 57665u); // exit comes last
    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(999990));
}

// A menu still alive at the program's end with a temporary object from FromHandle (as the language menus
// and their pop-ups are) is freed once: the program ends normally.
TEST(MenusDeathTest, ATemporaryObjectLeftAtTheEndFreesItsMenuOnce) {
    // The statement runs in a child process, because it has to reach the real end of a program.
    // std::exit destroys static objects but no locals, so the detached menu and the temporary
    // object are dealt with there. A second free would end the process abnormally instead of with
    // code 0.
    EXPECT_EXIT(
        {
            CMenu menu;
            menu.CreatePopupMenu();
            CMenu sub;
            sub.CreatePopupMenu();
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"sub");
            const HMENU kept = menu.Detach();
            CMenu::FromHandle(kept)->GetSubMenu(0)->AppendMenu(MF_STRING, 5, u"item");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Tracks the same menu three times: with the command returned, with it sent to the owner, and
// closed without a choice. The timer is started before each call, since TrackPopupMenu returns
// only when the menu has closed.
TEST(Menus, TrackPopupMenuReturnsOrPostsTheChosenCommand) {
    MenuOwner owner;
    ASSERT_TRUE(owner.Make());
    owner.ShowWindow(SW_SHOW);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 300, u"Market order");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 301, u"Disabled");
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 310, u"Line");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"Draw");

    bool wasOpen = false;
    // Runs from the timer inside the menu's own message loop. The refused choice must leave the
    // menu open, or the second choice would have nothing to act on. Item 310 is in a pop-up that
    // was never opened, and is still found.
    g_whileOpen = [&] {
        wasOpen = menuimpl::IsMenuOpen();
        EXPECT_FALSE(menuimpl::ChooseOpenMenuItem(301)); // grayed
        EXPECT_TRUE(menuimpl::ChooseOpenMenuItem(310));
    };
    ::SetTimer(owner.m_hWnd, 77, 30, &OpenMenuTimer);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 50, 50, &owner), 310);
    EXPECT_TRUE(wasOpen);
    // Pumped before checking for silence, so that a command wrongly posted would have arrived.
    Pump();
    EXPECT_TRUE(owner.received.empty()); // TPM_RETURNCMD sends nothing

    g_whileOpen = [&] { menuimpl::ChooseOpenMenuItem(300); };
    ::SetTimer(owner.m_hWnd, 77, 30, &OpenMenuTimer);
    // Without TPM_RETURNCMD the result only says that tracking worked. The command itself reaches
    // the owner through the message queue, hence the pump before the check.
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 50, 50, &owner));
    Pump();
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0], 300u);

    // Closing the menu without choosing must give 0, the value that stands for no command.
    g_whileOpen = [&] { EndMenu(); };
    ::SetTimer(owner.m_hWnd, 77, 30, &OpenMenuTimer);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, &owner), 0);
    // The lambdas refer to locals of this test, so none may stay behind in the global.
    g_whileOpen = nullptr;
    owner.DestroyWindow();
}

TEST(Menus, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    MenuOwner owner;
    ASSERT_TRUE(owner.Make());
    owner.ShowWindow(SW_SHOW);
    CMenu menu;
    menu.CreatePopupMenu();
    // With MF_OWNERDRAW the text argument is no string but a value of the program's own. It is
    // never followed as a pointer and has to come back unchanged as itemData when the item is
    // measured and drawn.
    menu.AppendMenu(MF_OWNERDRAW, 400, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(0xABCD)));
    menu.AppendMenu(MF_STRING, 401, u"Plain");
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    g_whileOpen = [&] {
        // The picture is taken before the choice, because choosing closes the menu.
        menuimpl::GrabOpenMenu(pixels, w, h);
        menuimpl::ChooseOpenMenuItem(400);
    };
    ::SetTimer(owner.m_hWnd, 77, 30, &OpenMenuTimer);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 40, 40, &owner), 400);
    g_whileOpen = nullptr;
    bool measuredMenu = false, drewMenu = false;
    // Looks for a match instead of taking the first entry, because the list view's rows are
    // measured through the same handler.
    for (const auto& m : owner.measured)
        if (m.CtlType == ODT_MENU && m.itemID == 400 && m.itemData == 0xABCD) measuredMenu = true;
    for (const auto& d : owner.drawn)
        if (d.CtlType == ODT_MENU && d.itemID == 400 && d.itemData == 0xABCD) {
            drewMenu = true;
            // This is the size given in OnMeasureItem, so a wider menu would show up here as a
            // failure.
            EXPECT_EQ(d.rcItem.right - d.rcItem.left, 120);
            EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 24);
        }
    EXPECT_TRUE(measuredMenu);
    EXPECT_TRUE(drewMenu);
    // The owner's colour is in the menu's picture.
    ASSERT_GT(w, 0);
    int owned = 0;
    // The upper byte is masked off and the expected value put together in the bitmap's order, red
    // highest: RGB(43, 58, 74) is compared as 0x2B3A4A.
    for (std::uint32_t p : pixels) owned += (p & 0xFFFFFF) == ((GetRValue(kMenuColour) << 16) | (GetGValue(kMenuColour) << 8) | GetBValue(kMenuColour));
    // The item covers 120 * 24 = 2880 pixels. Requiring more than 1200 leaves room for the text
    // drawn over the fill.
    EXPECT_GT(owned, 120 * 10);
    SaveSnapshot("menu-owner-drawn", w, h, pixels.data(), w * 4);
    owner.DestroyWindow();
}

// ---- colours, tool tips, data exchange ----

namespace {

// Colours one particular edit and the dialog's background, and notes each kind of colour request.
// Everything else gets a null brush and so keeps the colours it would have had anyway.
class ColourDlg : public ControlsDlg {
public:
    // The brushes are members because OnCtlColor hands out only their handles, which must stay
    // valid while the control paints with them.
    CBrush editBrush{RGB(255, 0, 0)};
    CBrush dlgBrush{RGB(0, 0, 255)};
    std::vector<UINT> asked;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override {
        asked.push_back(nCtlColor);
        // Comparing the object as well as the type leaves out the multi-line edit, which asks with
        // the same code.
        if (nCtlColor == CTLCOLOR_EDIT && pWnd == &edit) {
            pDC->SetTextColor(RGB(255, 255, 255));
            return editBrush;
        }
        if (nCtlColor == CTLCOLOR_DLG) return dlgBrush;
        return nullptr;
    }
};

// Ties four members to controls by id. DoDataExchange is written once for both directions; the
// exchange object decides whether values go to the controls or come from them. The initial values
// differ from an untouched control's, so a transfer that did nothing would be noticed.
class DdxDlg : public ControlsDlg {
public:
    CString price = u"1923.5";
    int stop = 1;
    int side = 1;
    int lots = 3;
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 1002, price);
        DDX_Check(pDX, 1006, stop);
        // The value is the index within the group that starts at this id: 0 for Buy, 1 for Sell.
        DDX_Radio(pDX, 1007, side);
        // The integer form converts between number and text, so 3 is shown as "3" and "12" is read
        // back as 12.
        DDX_Text(pDX, 1015, lots);
    }
};

} // namespace

TEST(Controls, ParentGivesTheColoursOfEditsAndOfTheDialog) {
    ColourDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    dlg.Invalidate();
    dlg.UpdateWindow();
    Pump();
    CBitmap shot;
    ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, shot));
    RECT rc{};
    dlg.edit.GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    // The edit is empty, so a point near its right end at half height shows bare background. The
    // next sample lies in the bottom left corner of the dialog, below the last control.
    EXPECT_EQ(PixelAt(shot, rc.right - 6, (rc.top + rc.bottom) / 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(shot, 2, shot.GetHeight() - 3), RGB(0, 0, 255));
    // Edits and the dialog are proved by their pixels; for static text it is enough that the
    // question was asked.
    EXPECT_NE(std::find(dlg.asked.begin(), dlg.asked.end(), CTLCOLOR_STATIC), dlg.asked.end());
    dlg.DestroyWindow();
}

namespace {

// Edits and combo boxes on a dark dialog that gives them dark colours and amber text.
class DarkDlg : public CDialog {
public:
    static constexpr COLORREF kBack = RGB(30, 30, 30);
    static constexpr COLORREF kText = RGB(255, 200, 0);
    // Kept for the life of the dialog, since its handle is given to the controls each time they
    // ask.
    CBrush brush{kBack};
    CEdit edit;
    CComboBox dropDown, dropList;
    BOOL Make() {
        if (!CreateIndirect(u"Dark", 10, 10, nullptr, false)) return FALSE;
        MoveWindow(0, 0, 300, 120);
        const DWORD vis = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        edit.Create(vis | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 140, 32), this, 1002);
        edit.SetWindowText(u"1923.50");
        dropDown.Create(vis | CBS_DROPDOWN, CRect(10, 45, 140, 200), this, 1005);
        dropList.Create(vis | CBS_DROPDOWNLIST, CRect(150, 45, 280, 200), this, 1004);
        // Both boxes get a chosen item, because the test looks for text in the given colour inside
        // each control.
        for (CComboBox* c : {&dropDown, &dropList}) {
            c->AddString(u"XAUUSD");
            c->SetCurSel(0);
        }
        return TRUE;
    }
    // Answers every request alike, whichever control asks, so any part that shows another colour
    // did not take what it was given.
    HBRUSH OnCtlColor(CDC* pDC, CWnd*, UINT) override {
        pDC->SetTextColor(kText);
        pDC->SetBkColor(kBack);
        return brush;
    }
};

} // namespace

// Native controls drawn in the colours their parent gives: field, frame and arrow button dark, the text amber,
// and no focus ring of the toolkit's own (the focused edit looks like the others).
TEST(Controls, GivenDarkColoursReachTheWholeControlWithoutAFocusRing) {
    DarkDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    dlg.edit.SetFocus();
    dlg.edit.SetSel(7, 7); // the caret, not the selection the focus gave
    dlg.Invalidate();
    dlg.UpdateWindow();
    Pump();
    CBitmap shot;
    ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, shot));
    // Counts three kinds of pixel inside each control, instead of sampling points, so that a stray
    // light frame or button is found wherever it lies.
    for (CWnd* control : std::initializer_list<CWnd*>{&dlg.edit, &dlg.dropDown, &dlg.dropList}) {
        SCOPED_TRACE(control->GetDlgCtrlID());
        // Inside the window's own edge (drawn in the system's edge colours, as a window border is).
        CRect rc;
        control->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        // Shrinking by 2 pixels on each side leaves the border out of the counts.
        rc.DeflateRect(2, 2);
        // The thresholds separate the dialog's two colours from what should not be there. The
        // background RGB(30, 30, 30) counts as none of the three, and the text RGB(255, 200, 0)
        // counts only as amber, since its blue of 0 keeps its darkest channel at 0.
        int light = 0, blue = 0, amber = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const COLORREF p = PixelAt(shot, x, y);
                const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
                light += std::min({r, g, b}) > 110;     // white or light grey: a light frame, field or button
                blue += b > r + 60 && b > 120;          // a focus ring in the selection colour
                amber += r > 200 && g > 150 && b < 60;  // the given text colour
            }
        EXPECT_LE(light, rc.Height()); // at most the focused edit's caret, one column
        EXPECT_EQ(blue, 0);
        // Needed beside the other two checks, as a control painted entirely black would pass
        // those.
        EXPECT_GT(amber, 10);
    }
    std::vector<std::uint32_t> pixels(shot.GetBits(), shot.GetBits() + shot.GetWidth() * shot.GetHeight());
    SaveSnapshot("controls-dark-colours", shot.GetWidth(), shot.GetHeight(), pixels.data(), shot.GetWidth() * 4);
    dlg.DestroyWindow();
}

// The colours the platform chooses for text on a background read at 4.5:1 or better.
TEST(Controls, SystemTextColoursReadAtFourAndAHalfToOne) {
    // Relative luminance between 0 for black and 1 for white; the three weights add up to 1. Each
    // channel is made linear before weighting, since stored values are not proportional to light.
    auto luminance = [](COLORREF c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
    };
    const struct {
        int text, back;
    } kPairs[] = {
        {COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT}, {COLOR_GRAYTEXT, COLOR_BTNFACE}, {COLOR_GRAYTEXT, COLOR_WINDOW},
        {COLOR_WINDOWTEXT, COLOR_WINDOW},       {COLOR_BTNTEXT, COLOR_BTNFACE},  {COLOR_MENUTEXT, COLOR_MENU},
        {COLOR_INFOTEXT, COLOR_INFOBK},
    };
    for (const auto& pair : kPairs) {
        const double a = luminance(GetSysColor(pair.text)), b = luminance(GetSysColor(pair.back));
        // The lighter colour goes on top, so the ratio is at least 1 whichever of text and
        // background is lighter. Black on white gives 1.05 / 0.05 = 21, and the 0.05 also prevents
        // a division by zero.
        const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(ratio, 4.5) << "text colour " << pair.text << " on " << pair.back;
    }
}

// A dialog made in code, nothing in it.
class EmptyDlg : public CDialog {
public:
    // Much cheaper than the full dialog; the tests that use it add one control and set the size
    // themselves.
    BOOL Make() { return CreateIndirect(u"Fonts", 10, 10, nullptr, false); }
};

TEST(Controls, WmSetFontTakesTheFontByItsHandle) {
    // The rows of the label that hold dark ink, after WM_SETFONT with a font's handle of the given height.
    auto inkRows = [](int pixels) {
        EmptyDlg dlg;
        EXPECT_TRUE(dlg.Make());
        dlg.MoveWindow(0, 0, 200, 120);
        CStatic label;
        label.Create(u"HHHH", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 190, 110), &dlg, 1001);
        CFont font;
        // A negative height asks for the height of the characters, not of the whole line cell,
        // which is what the expected row counts rest on.
        font.CreateFont(-pixels, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
        // The label receives only a handle, so the font object has to live until the label has
        // been painted. It goes out of scope after the window is destroyed.
        label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font)), TRUE);
        dlg.ShowWindow(SW_SHOW);
        dlg.Invalidate();
        dlg.UpdateWindow();
        Pump();
        CBitmap shot;
        int rows = 0;
        if (CaptureWindow(dlg.m_hWnd, shot)) {
            // The scan covers the label's rectangle and is also held to the size of the capture,
            // so PixelAt is not asked for a point outside it.
            for (int y = 10; y < 110 && y < shot.GetHeight(); ++y) {
                bool ink = false;
                for (int x = 10; x < 190 && x < shot.GetWidth() && !ink; ++x)
                    ink = GetRValue(PixelAt(shot, x, y)) < 100;
                // A row counts once however many dark pixels it has; the inner loop stops at the
                // first.
                rows += ink;
            }
        }
        dlg.DestroyWindow();
        return rows;
    };
    const int small = inkRows(10);
    const int large = inkRows(40);
    // If the handle were ignored, both calls would count the same rows and could not satisfy both
    // sets of bounds. By the proportion of 29 to 40, a 10-pixel font gives about 7 rows, which
    // lies between 5 and 12.
    EXPECT_GE(small, 5);
    EXPECT_LE(small, 12);
    EXPECT_GE(large, 25); // a capital of a 40-pixel font stands about 29 pixels high
}

TEST(Controls, TheCalendarSpeaksTheInterfaceLanguage) {
    // The same month drawn under each language: the month and weekday names change with it.
    auto picture = [](ResourceLanguage lang, const char* name) {
        // Set before the control is created, so that names it might look up at creation already
        // follow the language.
        SetResourceLanguage(lang);
        EmptyDlg dlg;
        EXPECT_TRUE(dlg.Make());
        dlg.MoveWindow(0, 0, 260, 200);
        CMonthCalCtrl month;
        month.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 190), &dlg, 2054);
        SYSTEMTIME day{};
        day.wYear = 2024;
        day.wMonth = 4;
        day.wDay = 10;
        month.SetCurSel(&day);
        dlg.ShowWindow(SW_SHOW);
        dlg.UpdateWindow();
        Pump();
        CBitmap shot;
        std::vector<std::uint32_t> pixels;
        if (CaptureWindow(dlg.m_hWnd, shot)) {
            pixels.assign(shot.GetBits(), shot.GetBits() + shot.GetWidth() * shot.GetHeight());
            SaveSnapshot(name, shot.GetWidth(), shot.GetHeight(), shot.GetBits(), shot.GetWidth() * 4);
        }
        dlg.DestroyWindow();
        return pixels;
    };
    const auto english = picture(ResourceLanguage::English, "calendar_english");
    const auto chinese = picture(ResourceLanguage::SimplifiedChinese, "calendar_chinese");
    // English is drawn a second time after Chinese, to show that the picture can be repeated and
    // that switching back works. Without this the difference from Chinese could be mere chance in
    // the drawing.
    const auto english2 = picture(ResourceLanguage::English, "calendar_english_again");
    // The language is shared state outside this test, so it is put back before any assertion can
    // leave the function.
    SetResourceLanguage(ResourceLanguage::Neutral);
    // Two failed captures would also compare equal, hence this check first.
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(english, english2); // the same language draws the same picture
    EXPECT_NE(english, chinese);
}

// Goes through the life of a tip using relayed messages built by hand: rest, press, leave, and a
// text that becomes empty. Showing needs a pump because it waits for the delay; hiding is checked
// at once, without one.
TEST(Controls, ToolTipShowsTheToolUnderTheRelayedMouse) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(dlg.tip.AddTool(&dlg.push, u"Send the order"));
    const RECT area{0, 0, 20, 20};
    // A tool can also be an area of a window: this one covers 20 by 20 pixels at the dialog's
    // corner and is addressed later by its id, 5.
    ASSERT_TRUE(dlg.tip.AddTool(&dlg, u"Corner", &area, 5));
    EXPECT_EQ(dlg.tip.GetToolCount(), 2);
    // A short delay, so that the tip comes up within one call of Pump.
    dlg.tip.SetDelayTime(TTDT_INITIAL, 5);
    // The position in lParam is relative to the window named in the message, here the button, as
    // for a real mouse message.
    MSG m{dlg.push.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    dlg.tip.RelayEvent(&m);
    Pump();
    EXPECT_EQ(dlg.tip.GetShownText(), CString(u"Send the order"));
    EXPECT_TRUE(dlg.tip.IsWindowVisible());
    m.message = WM_LBUTTONDOWN;
    dlg.tip.RelayEvent(&m);
    EXPECT_TRUE(dlg.tip.GetShownText().IsEmpty());
    EXPECT_FALSE(dlg.tip.IsWindowVisible());
    MSG corner{dlg.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 0, {0, 0}};
    dlg.tip.RelayEvent(&corner);
    Pump();
    EXPECT_EQ(dlg.tip.GetShownText(), CString(u"Corner"));
    // Outside the 20 by 20 area, though still a message for the same window. Leaving the area must
    // take the tip down without waiting for a timer.
    corner.lParam = MAKELPARAM(300, 300);
    dlg.tip.RelayEvent(&corner);
    EXPECT_TRUE(dlg.tip.GetShownText().IsEmpty());
    // A tool whose text is empty shows no box, and a shown tip whose text goes empty goes.
    dlg.tip.UpdateTipText(u"", &dlg, 5);
    corner.lParam = MAKELPARAM(3, 3);
    dlg.tip.RelayEvent(&corner);
    Pump();
    EXPECT_FALSE(dlg.tip.IsShown());
    EXPECT_FALSE(dlg.tip.IsWindowVisible());
    // Shows the button's tip again, so that its text can be emptied while the box is on screen;
    // the area's tip was emptied while hidden.
    m.message = WM_MOUSEMOVE;
    dlg.tip.RelayEvent(&m);
    Pump();
    ASSERT_TRUE(dlg.tip.IsWindowVisible());
    // The button was added without an id of its own, so it is addressed with 0.
    dlg.tip.UpdateTipText(u"", &dlg.push, 0);
    EXPECT_FALSE(dlg.tip.IsWindowVisible());
    dlg.DestroyWindow();
}

// The tip's box once the mouse rested at (x, y) of the window; a press then takes the tip away.
CRect TipShownAt(CToolTipCtrl& tip, HWND hWnd, int x, int y) {
    MSG m{hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {0, 0}};
    tip.RelayEvent(&m);
    // The initial delay has to pass here, so callers set a short one beforehand.
    Pump();
    CRect rc;
    tip.GetWindowRect(&rc);
    // The rectangle is read before this press. Hiding the tip lets the next call start with none
    // on screen.
    m.message = WM_LBUTTONDOWN;
    tip.RelayEvent(&m);
    return rc;
}

// A tip shown by a pointer at the screen's right and bottom edges stays whole on that screen: it ends at the right
// edge and stands above the pointer at the bottom; away from the edges it is below and right of the pointer.
TEST(Controls, ToolTipStaysWholeOnTheScreenUnderThePointer) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    RECT work{};
    ASSERT_TRUE(GetWorkAreaAt(POINT{10, 10}, &work));
    CRect own;
    dlg.GetWindowRect(&own);
    // Puts the dialog's lower right corner on that of the work area, so a point near the corner of
    // the client area is also near the edges of the screen.
    dlg.MoveWindow(work.right - own.Width(), work.bottom - own.Height(), own.Width(), own.Height());
    dlg.ShowWindow(SW_SHOW);
    CRect client;
    dlg.GetClientRect(&client);
    // One tool covers the whole client area, so the same tip can be asked for at any point of it.
    ASSERT_TRUE(dlg.tip.AddTool(&dlg, u"Right Indent of a long tip", &client, 7));
    dlg.tip.SetDelayTime(TTDT_INITIAL, 5);
    const auto shownAt = [&](int x, int y) { return TipShownAt(dlg.tip, dlg.m_hWnd, x, y); };
    const CRect corner = shownAt(client.right - 2, client.bottom - 2);
    EXPECT_LE(corner.right, work.right) << "cut at the right edge";
    EXPECT_LE(corner.bottom, work.bottom) << "cut at the bottom";
    EXPECT_GE(corner.left, work.left);
    EXPECT_GE(corner.top, work.top);
    // Converted to screen coordinates, because the tip's rectangle is in those.
    CPoint pointer(client.right - 2, client.bottom - 2);
    dlg.ClientToScreen(&pointer);
    // Ending above the pointer is what keeps the tip from covering it: near the lower edge there
    // is no room underneath, and pushing the box up only just enough would lay it over the
    // pointer.
    EXPECT_LT(corner.bottom, pointer.y) << "the tip covers the pointer";
    CPoint inside(2, 2);
    const CRect free = shownAt(inside.x, inside.y);
    dlg.ClientToScreen(&inside);
    // Away from the edges the box starts 12 pixels right of the pointer and 20 below it.
    EXPECT_EQ(free.TopLeft(), CPoint(inside.x + 12, inside.y + 20));
    dlg.DestroyWindow();
}

// With a maximum width, a tip that fits on one line keeps its words on one line; a longer one wraps at that width.
TEST(Controls, ToolTipWrapsOnlyPastItsMaximumWidth) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    dlg.tip.SetMaxTipWidth(200);
    dlg.tip.SetDelayTime(TTDT_INITIAL, 5);
    // Gives the button's tool a new text and returns the size of the box that shows it. The tool
    // has to be added before the first call, which is why AddTool stands between this and its
    // uses.
    auto shownSize = [&](const CString& text) {
        dlg.tip.UpdateTipText(text, &dlg.push, 0);
        return TipShownAt(dlg.tip, dlg.push.m_hWnd, 5, 5).Size();
    };
    ASSERT_TRUE(dlg.tip.AddTool(&dlg.push, u"x"));
    const CSize oneLine = shownSize(u"删除划线");
    const CSize shortWords = shownSize(u"斐波纳奇周期线");
    // Equal height means the same number of lines. The first text has four characters and the
    // second seven, so the second box must also be wider, which shows that it was measured anew.
    EXPECT_EQ(shortWords.cy, oneLine.cy) << "a tip narrower than its maximum was wrapped";
    EXPECT_GT(shortWords.cx, oneLine.cx);
    const CSize wrapped = shownSize(u"线性回归带：沿着一段行情画出回归线和它上下两条平行的通道线，看价格偏离趋势有多远");
    // The maximum applies to the text, so 8 pixels are allowed on top for the box's margins.
    EXPECT_LE(wrapped.cx, 200 + 8);
    // Two lines share one pair of margins, so the box may be up to 8 pixels lower than twice the
    // height of a one-line box.
    EXPECT_GE(wrapped.cy, 2 * oneLine.cy - 8) << "a tip past its maximum width was not wrapped";
    dlg.DestroyWindow();
}

// First checks members to controls with UpdateData(FALSE), then changes every control and checks
// the way back with UpdateData(TRUE).
TEST(Controls, UpdateDataMovesValuesBothWays) {
    DdxDlg dlg;
    ASSERT_TRUE(dlg.Make());
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    CString s;
    dlg.GetDlgItemText(1002, s);
    EXPECT_EQ(s, CString(u"1923.5"));
    EXPECT_EQ(dlg.IsDlgButtonChecked(1006), static_cast<UINT>(BST_CHECKED));
    // Index 1 in the member means the second button of the group.
    EXPECT_EQ(dlg.radio2.GetCheck(), BST_CHECKED);
    dlg.GetDlgItemText(1015, s);
    EXPECT_EQ(s, CString(u"3"));
    dlg.SetDlgItemText(1002, u"1930.25");
    dlg.CheckDlgButton(1006, BST_UNCHECKED);
    // The first two arguments give the range and the third the button to check, so Buy is chosen
    // and the index read back is 0.
    dlg.CheckRadioButton(1007, 1008, 1007);
    dlg.SetDlgItemText(1015, u"12");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.price, CString(u"1930.25"));
    EXPECT_EQ(dlg.stop, 0);
    EXPECT_EQ(dlg.side, 0);
    EXPECT_EQ(dlg.lots, 12);
    BOOL ok = FALSE;
    EXPECT_EQ(dlg.GetDlgItemInt(1015, &ok), 12u);
    EXPECT_TRUE(ok);
    // The digits at the front are not enough: a text that is not wholly a number must set the flag
    // to FALSE.
    dlg.SetDlgItemText(1015, u"12x");
    dlg.GetDlgItemInt(1015, &ok);
    EXPECT_FALSE(ok);
    dlg.DestroyWindow();
}

namespace {

// An in-place editor's shape: digits only, and every key kept from the dialog.
class DigitsEdit : public CEdit {
public:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        // 8 is the backspace character, let through so that text can still be deleted. Any other
        // character is dropped by not calling the base class.
        if ((nChar >= '0' && nChar <= '9') || nChar == 8) CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // This answer tells the dialog's keyboard handling to leave the keys to the control, so
        // Enter does not press the default button.
        if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(Controls, SubclassedEditFiltersCharactersAndKeepsKeysFromTheDialog) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    DigitsEdit digits;
    ASSERT_TRUE(digits.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 110, 30}, &dlg, 2000));
    // Of the four characters only 1 and 2 reach the base class.
    for (char16_t c : std::u16string(u"a1b2")) digits.SendMessage(WM_CHAR, c, 1);
    CString text;
    digits.GetWindowText(text);
    EXPECT_EQ(text, CString(u"12"));
    digits.SendMessage(WM_CHAR, 8, 1);
    digits.GetWindowText(text);
    EXPECT_EQ(text, CString(u"1"));
    MSG enter{digits.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // The walk goes from the message's window up through its parents, offering each the key. FALSE
    // means that none of them took it, so it would go on to the edit as usual.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(nullptr, &enter));
    EXPECT_EQ(dlg.Count(IDOK, BN_CLICKED), 0);
    // The same key for an ordinary edit, as a comparison: here the dialog does take it.
    MSG plain{dlg.edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &plain));
    dlg.DestroyWindow();
}

// An edit's limit restricts what a person types, as a Windows edit's does: text set by code is kept whole, a longer
// text can be shortened but not lengthened by typing, and a digits-only edit keeps its rule under the limit.
TEST(Controls, AnEditLimitStopsTypingButKeepsTextSetByCode) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    CEdit limited;
    // The password style changes what is shown, not what is stored, so GetWindowText still returns
    // the real characters.
    ASSERT_TRUE(limited.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 110, 30}, &dlg, 2001));
    limited.SetLimitText(4);
    CString text;
    for (char16_t c : std::u16string(u"abcdef")) limited.SendMessage(WM_CHAR, c, 1);
    limited.GetWindowText(text);
    EXPECT_EQ(text, CString(u"abcd")) << "typing stops at the limit";

    const CString longText(u"p@ss-word-of-23-letters");
    ASSERT_EQ(longText.GetLength(), 23);
    limited.SetWindowText(longText);
    limited.GetWindowText(text);
    EXPECT_EQ(text, longText) << "text set by code is kept whole";
    // The text holds 23 characters against a limit of 4, so typing is refused. The limit is
    // compared with the length reached and does not cut what is already there.
    limited.SendMessage(WM_CHAR, u'x', 1);
    limited.GetWindowText(text);
    EXPECT_EQ(text, longText) << "a longer text is not lengthened by typing";
    limited.SendMessage(WM_CHAR, 8, 1);
    limited.GetWindowText(text);
    EXPECT_EQ(text, longText.Left(22)) << "but may be shortened";
    // The length is 22, still far above the limit, so not even a part of the insertion is
    // accepted.
    limited.ReplaceSel(u"12345");
    limited.GetWindowText(text);
    EXPECT_EQ(text, longText.Left(22)) << "an insertion cannot grow it either";

    // Limits set before and after the window exists, with the digits rule.
    CEdit digits;
    // The limit is given to an object that has no window yet, and must take effect once the window
    // is created.
    digits.SetLimitText(3);
    ASSERT_TRUE(digits.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, RECT{10, 40, 110, 60}, &dlg, 2002));
    // The letters are refused by the style and 4 by the limit, as 1, 2 and 3 have already filled
    // it.
    for (char16_t c : std::u16string(u"1a2b3c4")) digits.SendMessage(WM_CHAR, c, 1);
    digits.GetWindowText(text);
    EXPECT_EQ(text, CString(u"123"));
    // Zero takes the limit away instead of allowing no characters.
    digits.SetLimitText(0);
    digits.SendMessage(WM_CHAR, u'4', 1);
    digits.GetWindowText(text);
    EXPECT_EQ(text, CString(u"1234")) << "no limit once it is taken away";
    dlg.DestroyWindow();
}

namespace {

// A dialog that notes, at each EN_CHANGE of its edits, whether the edit says it was changed by the user.
class ModifyNoteDlg : public ControlsDlg {
public:
    // One entry for each change notice, read from the edit during the notice itself. Asking
    // afterwards could miss a flag that is right only later.
    std::vector<bool> modified;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The code alone is tested, and the cast then leaves out any sender that is not a CEdit.
        if (HIWORD(wParam) == EN_CHANGE)
            if (auto* e = dynamic_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
                modified.push_back(e->GetModify() != FALSE);
        return ControlsDlg::OnCommand(wParam, lParam);
    }
};

} // namespace

// As on the desktop, an edit's text set by code is no change of the user's, also while its parent hears of it; what
// the user types is.
TEST(Controls, TextSetByCodeIsNoChangeOfTheUsersEvenInItsChangeNotice) {
    ModifyNoteDlg dlg;
    ASSERT_TRUE(dlg.Make());
    for (CEdit* edit : {&dlg.edit, &dlg.multi}) {
        SCOPED_TRACE(edit->GetDlgCtrlID());
        // Typing comes first so that the modified flag is already set. The text set by code then
        // has to clear it, not just leave it alone.
        edit->SendMessage(WM_CHAR, u'7', 1);
        EXPECT_TRUE(edit->GetModify());
        // Drops the entry made by typing, so the next one must come from SetWindowText.
        dlg.modified.clear();
        edit->SetWindowText(u"1929.90");
        ASSERT_FALSE(dlg.modified.empty());
        EXPECT_FALSE(dlg.modified.back()) << "told of the change as the user's";
        EXPECT_FALSE(edit->GetModify());
        edit->SendMessage(WM_CHAR, u'5', 1);
        ASSERT_FALSE(dlg.modified.empty());
        EXPECT_TRUE(dlg.modified.back());
    }
    dlg.DestroyWindow();
}

// ES_UPPERCASE and ES_LOWERCASE turn every letter that enters the edit to their case, typed or set by code, and the
// caret stays where the typing goes on.
TEST(Controls, TheCaseStylesTurnEveryLetterThatEntersTheEdit) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    // Each case types one text and sets another. The third has neither style and shows that
    // letters keep their case without them.
    const struct {
        DWORD style;
        const char16_t* typed;
        const char16_t* set;
        const char16_t* shown;      // after typing
        const char16_t* shownSet;   // after the text set by code
    } cases[] = {
        {ES_UPPERCASE, u"rsi1", u"d+Enter", u"RSI1", u"D+ENTER"},
        {ES_LOWERCASE, u"RsI1", u"D+Enter", u"rsi1", u"d+enter"},
        {0, u"RsI1", u"D+Enter", u"RsI1", u"D+Enter"},
    };
    UINT id = 2100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        CEdit edit;
        // Every case creates a fresh edit under an id of its own, so no caret or text is carried
        // over.
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | c.style, RECT{10, 10, 110, 30}, &dlg, id++));
        for (char16_t ch : std::u16string(c.typed)) edit.SendMessage(WM_CHAR, ch, 1);
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString(c.shown));
        // The caret goes on where it was: a letter typed after the first goes in the middle.
        edit.SetSel(1, 1);
        // Typed behind the first letter: "RSI1" becomes "RXSI1", and without a style "RsI1"
        // becomes "RxsI1". A caret moved to the end by the change of case would put the letter
        // there instead.
        edit.SendMessage(WM_CHAR, u'x', 1);
        edit.GetWindowText(text);
        CString expected(c.shown);
        expected.Insert(1, c.style == ES_UPPERCASE ? u'X' : u'x');
        EXPECT_EQ(text, expected);
        edit.SetWindowText(c.set);
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString(c.shownSet));
        edit.DestroyWindow();
    }
    dlg.DestroyWindow();
}

namespace {

// A dialog that counts the key messages reaching its own window.
class KeyCountDlg : public ControlsDlg {
public:
    // Counts only what arrives at the dialog's own window. A key that a control handles leaves
    // both at zero; one that it passes up to its parent is counted.
    int chars = 0, keys = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CHAR) ++chars;
        if (message == WM_KEYDOWN) ++keys;
        return ControlsDlg::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(Controls, AReadOnlyEditKeepsItsTextAndPassesNoKeyToTheDialog) {
    KeyCountDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    dlg.edit.SetWindowText(u"1.25");
    dlg.edit.SetReadOnly(TRUE);
    dlg.edit.SetFocus();
    Pump();
    // Setting the text sends a change notice of its own, so the record is emptied before the keys
    // that must cause none.
    dlg.commands.clear();
    // Sent by the program: a character, a backspace and a navigation key.
    dlg.edit.SendMessage(WM_CHAR, u'7', 1);
    dlg.edit.SendMessage(WM_CHAR, 8, 1);
    dlg.edit.SendMessage(WM_KEYDOWN, VK_LEFT, 1);
    // Typed on the keyboard.
    SimulateKeyInput('7', TRUE);
    // Simulated input goes through the message queue, unlike the messages sent above, so it needs
    // the pump before the text is read.
    SimulateKeyInput('7', FALSE);
    Pump();
    CString text;
    dlg.edit.GetWindowText(text);
    EXPECT_EQ(text, CString(u"1.25"));
    EXPECT_EQ(dlg.chars, 0);
    EXPECT_EQ(dlg.keys, 0);
    EXPECT_EQ(dlg.Count(1002, EN_CHANGE), 0);
    // Writable again, the same character types where the left arrow put the caret.
    dlg.edit.SetReadOnly(FALSE);
    dlg.edit.SendMessage(WM_CHAR, u'7', 1);
    dlg.edit.GetWindowText(text);
    // The left arrow worked although the edit was read-only: it put the caret before the last
    // digit, so 7 goes between 2 and 5.
    EXPECT_EQ(text, CString(u"1.275"));
    dlg.DestroyWindow();
}

TEST(Controls, APriceTypedKeyByKeyIntoAClickedEditReadsBackWhole) {
    // The keys are virtual key codes, not characters. For digits of the main block both have the
    // same value; the pad, the period and the minus have codes of their own and must be
    // translated.
    const struct {
        const char* how;
        std::vector<UINT> keys;
        const char16_t* text;
    } cases[] = {
        {"main block", {'1', '9', '7', '0', '0', VK_OEM_PERIOD, '5', '0'}, u"19700.50"},
        {"number pad", {VK_NUMPAD1, VK_NUMPAD9, VK_NUMPAD7, VK_NUMPAD0, VK_NUMPAD0, VK_DECIMAL, VK_NUMPAD5, VK_NUMPAD0},
         u"19700.50"},
        {"signed", {VK_OEM_MINUS, '0', VK_OEM_PERIOD, '2', '5'}, u"-0.25"},
        {"signed on the pad", {VK_SUBTRACT, VK_NUMPAD3}, u"-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ControlsDlg dlg;
        ASSERT_TRUE(dlg.Make());
        dlg.ShowWindow(SW_SHOW);
        Pump();
        CRect box;
        dlg.edit.GetWindowRect(&box);
        // The focus comes from a click in the middle of the edit, not from SetFocus, and is
        // checked before any key is sent.
        SimulateMouseInput(WM_LBUTTONDOWN, box.CenterPoint());
        SimulateMouseInput(WM_LBUTTONUP, box.CenterPoint());
        ASSERT_EQ(CWnd::GetFocus(), &dlg.edit);
        // Each key is pressed and released once, so a character delivered twice would show as a
        // doubled digit.
        for (UINT key : c.keys) {
            ASSERT_TRUE(SimulateKeyInput(key, TRUE));
            ASSERT_TRUE(SimulateKeyInput(key, FALSE));
        }
        Pump();
        CString text;
        dlg.edit.GetWindowText(text);
        EXPECT_EQ(text, CString(c.text));
        dlg.DestroyWindow();
    }
}

TEST(Controls, AKeyToAnEditableComboTypesOnceOrStopsAtItsLockedFieldAndPassesNoKeyToTheDialog) {
    // Three ways for a key to arrive: a WM_CHAR sent to the box, a WM_KEYDOWN sent to it, and
    // simulated keyboard input that is translated on its way. The key field is a character for the
    // first and a virtual key for the other two.
    enum How { Sent, SentKeyDown, Typed };
    const struct {
        How how;
        UINT key;
        // The steps share one box, so each text builds on the one before. From "1.25" with the
        // caret at its end, 7 gives "1.257" and backspace takes it away; after the left arrow, 9
        // gives "1.295".
        const char16_t* text; // the box's text after the key, when its field takes typing
    } steps[] = {
        {Sent, u'7', u"1.257"},           {Sent, 8, u"1.25"},
        {SentKeyDown, VK_LEFT, u"1.25"},  {Sent, u'9', u"1.295"},
        {SentKeyDown, VK_HOME, u"1.295"}, {Typed, '4', u"41.295"},
        {SentKeyDown, VK_END, u"41.295"}, {Typed, VK_BACK, u"41.29"},
        {Typed, VK_LEFT, u"41.29"},       {Typed, '0', u"41.209"},
    };
    const struct {
        DWORD kind;
        BOOL readOnly;
    } boxes[] = {{CBS_DROPDOWN, FALSE}, {CBS_DROPDOWN, TRUE}, {CBS_SIMPLE, FALSE}, {CBS_SIMPLE, TRUE}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(testing::Message() << "kind " << b.kind << " read-only " << b.readOnly);
        KeyCountDlg dlg;
        ASSERT_TRUE(dlg.Make());
        CComboBox box;
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.kind, CRect(10, 200, 150, 300), &dlg, 1099));
        box.AddString(u"1.25");
        box.AddString(u"2.50");
        // The field is a child window of the box. The read-only state is set on that child, not on
        // the box.
        auto* field = dynamic_cast<CEdit*>(box.GetDlgItem(CComboBox::kEditId));
        ASSERT_NE(field, nullptr);
        field->SetReadOnly(b.readOnly);
        dlg.ShowWindow(SW_SHOW);
        box.SetWindowText(u"1.25");
        box.SetFocus();
        Pump();
        // The text and the focus were set by code; anything that caused in the record is dropped
        // here.
        dlg.commands.clear();
        for (const auto& s : steps) {
            SCOPED_TRACE(testing::Message() << "key " << s.key << " how " << s.how);
            // The count and the text are taken before each step, so the check is about this key
            // alone.
            const int before = dlg.Count(1099, CBN_EDITCHANGE);
            CString was;
            box.GetWindowText(was);
            if (s.how == Sent)
                box.SendMessage(WM_CHAR, s.key, 1);
            if (s.how == SentKeyDown)
                box.SendMessage(WM_KEYDOWN, s.key, 1);
            if (s.how == Typed) {
                SimulateKeyInput(s.key, TRUE);
                SimulateKeyInput(s.key, FALSE);
                Pump();
            }
            CString text;
            box.GetWindowText(text);
            EXPECT_EQ(text, b.readOnly ? CString(u"1.25") : CString(s.text));
            // Exactly one notification when the text changed and none otherwise, which covers
            // caret keys and the locked field alike. A character handled by both the box and its
            // field would show here as two.
            EXPECT_EQ(dlg.Count(1099, CBN_EDITCHANGE) - before, text != was ? 1 : 0);
            EXPECT_EQ(dlg.chars, 0);
            EXPECT_EQ(dlg.keys, 0);
        }
        dlg.DestroyWindow();
    }
}

TEST(Controls, ComboEditPartIsAChildWindowAClassCanTakeOver) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    CWnd* part = dlg.dropDown.GetDlgItem(CComboBox::kEditId);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetClassName(), CString(u"EDIT"));
    EXPECT_EQ(dlg.dropList.GetDlgItem(CComboBox::kEditId), nullptr); // a drop list has no edit part
    DigitsEdit digits;
    // The parent given is the combo box, not the dialog, because the field is the box's child.
    ASSERT_TRUE(digits.SubclassDlgItem(CComboBox::kEditId, &dlg.dropDown));
    EXPECT_EQ(dlg.dropDown.GetDlgItem(CComboBox::kEditId), &digits);
    // Sent to the box, yet filtered by the class that took over its field: x and y are dropped.
    for (char16_t c : std::u16string(u"x4y2")) dlg.dropDown.SendMessage(WM_CHAR, c, 1);
    CString text;
    dlg.dropDown.GetWindowText(text);
    EXPECT_EQ(text, CString(u"42"));
    digits.GetWindowText(text);
    EXPECT_EQ(text, CString(u"42"));
    // Only the two accepted digits count as changes; the refused letters notify nobody.
    EXPECT_EQ(std::count(dlg.order.begin(), dlg.order.end(), std::string("parent")), 2);
    // Text set by code does not pass through OnChar, so the period is accepted although the class
    // would refuse it when typed.
    dlg.dropDown.SetWindowText(u"0.5");
    digits.GetWindowText(text);
    EXPECT_EQ(text, CString(u"0.5"));
    dlg.DestroyWindow();
}

namespace {

// Colours tree items of level 1 green and list row 1 blue by writing into the notification's
// struct, and counts how often each control asks. The record in ControlsDlg leaves these
// notifications out, so the counters are kept here.
class CustomDrawDlg : public ControlsDlg {
public:
    int treeAsks = 0, listAsks = 0;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == NM_CUSTOMDRAW && hdr->idFrom == 1013) {
            // The tree's and the list's structs both begin with an NMHDR, so the code and id can
            // be examined before casting to the larger type that fits the sender.
            auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
            ++treeAsks;
            if (cd->iLevel == 1) cd->clrTextBk = RGB(0, 160, 0);
        }
        if (hdr->code == NM_CUSTOMDRAW && hdr->idFrom == 1011) {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            ++listAsks;
            if (cd->nmcd.dwItemSpec == 1) cd->clrTextBk = RGB(0, 0, 160);
        }
        return ControlsDlg::OnNotify(wParam, lParam, pResult);
    }
};

} // namespace

TEST(Controls, CustomDrawLetsTheParentColourTreeAndListItems) {
    CustomDrawDlg dlg;
    ASSERT_TRUE(dlg.Make());
    HTREEITEM root = dlg.tree.InsertItem(u"Metals");
    dlg.tree.InsertItem(u"Gold", root);
    // Opened so that the child is visible and has to be drawn; the tree must then ask at least
    // twice.
    dlg.tree.Expand(root, TVE_EXPAND);
    dlg.report.InsertColumn(0, u"Symbol", LVCFMT_LEFT, 100);
    dlg.report.InsertItem(0, u"XAUUSD");
    dlg.report.InsertItem(1, u"XAGUSD");
    dlg.ShowWindow(SW_SHOW);
    CBitmap shot;
    ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, shot));
    EXPECT_GE(dlg.treeAsks, 2);
    EXPECT_GE(dlg.listAsks, 2);
    RECT list{}, row{};
    dlg.report.GetWindowRect(&list);
    dlg.ScreenToClient(&list);
    ASSERT_TRUE(dlg.report.GetItemRect(1, &row, 0));
    // Near the right end and the top of row 1, away from its text, so the pixel shows the
    // background colour written by the parent.
    EXPECT_EQ(PixelAt(shot, list.left + row.right - 3, list.top + row.top + 2), RGB(0, 0, 160));
    dlg.DestroyWindow();
}

TEST(Controls, TreeHandlesOfDeletedItemsAreRefused) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    HTREEITEM metals = dlg.tree.InsertItem(u"Metals");
    HTREEITEM gold = dlg.tree.InsertItem(u"Gold", metals);
    HTREEITEM silver = dlg.tree.InsertItem(u"Silver", metals, gold);
    dlg.tree.SetItemData(silver, 42);
    EXPECT_EQ(dlg.tree.GetNextSiblingItem(gold), silver);
    EXPECT_EQ(dlg.tree.GetItemData(silver), 42u);
    EXPECT_EQ(dlg.tree.GetCount(), 3u);
    // Deleting the parent takes both children with it, so the count goes from 3 to 0 and all three
    // handles are out of date.
    ASSERT_TRUE(dlg.tree.DeleteItem(metals));
    EXPECT_EQ(dlg.tree.GetCount(), 0u);
    // Old handles are used on purpose from here on. Each call has to recognise them and answer
    // with empty text, zero, FALSE or null.
    EXPECT_TRUE(dlg.tree.GetItemText(gold).IsEmpty());
    EXPECT_EQ(dlg.tree.GetItemData(silver), 0u);
    EXPECT_FALSE(dlg.tree.SetItemText(silver, u"x"));
    EXPECT_EQ(dlg.tree.InsertItem(u"orphan", gold), nullptr);
    EXPECT_FALSE(dlg.tree.DeleteItem(gold));
    dlg.DestroyWindow();
}

TEST(Controls, TreeItemsKeepTheirImagesAndSortOneLevelIgnoringCase) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1));
    CBitmap strip;
    // A strip of 32 by 16 pixels holds two images of 16 by 16, so Add takes in both and returns
    // the index of the first, 0.
    ASSERT_TRUE(strip.CreateBitmap(32, 16, 1, 32, nullptr));
    ASSERT_EQ(images.Add(&strip, CLR_NONE), 0);
    dlg.tree.SetImageList(&images, TVSIL_NORMAL);
    EXPECT_EQ(dlg.tree.GetImageList(TVSIL_NORMAL), &images);
    // The parent gets image 1 and its children 0 with 1 when selected, so the two numbers cannot
    // be mixed up unnoticed.
    HTREEITEM metals = dlg.tree.InsertItem(u"Metals", 1, 1);
    for (const char16_t* name : {u"silver", u"Gold", u"copper", u"Aluminium"})
        dlg.tree.InsertItem(name, 0, 1, metals);
    // Before sorting, the first child is "silver", so b and a become its children. After sorting
    // it is the fourth, which is why it is looked up three siblings further on.
    HTREEITEM inner = dlg.tree.GetChildItem(metals);
    dlg.tree.InsertItem(u"b", inner);
    dlg.tree.InsertItem(u"a", inner);
    ASSERT_TRUE(dlg.tree.SortChildren(metals));
    std::vector<CString> order;
    for (HTREEITEM h = dlg.tree.GetChildItem(metals); h; h = dlg.tree.GetNextSiblingItem(h))
        order.push_back(dlg.tree.GetItemText(h));
    // With case taken into account the capitals would come first and "Gold" would precede
    // "copper".
    EXPECT_EQ(order, (std::vector<CString>{u"Aluminium", u"copper", u"Gold", u"silver"}));
    // One level only: the grandchildren keep their order.
    HTREEITEM silver = dlg.tree.GetNextSiblingItem(dlg.tree.GetNextSiblingItem(dlg.tree.GetNextSiblingItem(
        dlg.tree.GetChildItem(metals))));
    EXPECT_EQ(dlg.tree.GetItemText(dlg.tree.GetChildItem(silver)), CString(u"b"));
    int image = -1, selected = -1;
    EXPECT_TRUE(dlg.tree.GetItemImage(silver, image, selected));
    EXPECT_EQ(image, 0);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(dlg.tree.GetItemImage(metals, image, selected));
    EXPECT_EQ(image, 1);
    // An address that belongs to no item stands in for a bad handle and must be refused.
    EXPECT_FALSE(dlg.tree.SortChildren(reinterpret_cast<HTREEITEM>(&images)));
    dlg.DestroyWindow();
}

TEST(Controls, SortedListsPlaceRowsByTextAndTreesTellWhereAPointLies) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    CListCtrl sorted;
    ASSERT_TRUE(sorted.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SORTASCENDING, CRect(0, 0, 200, 120), &dlg, 3001));
    sorted.InsertColumn(0, u"", LVCFMT_LEFT, 180);
    for (const char16_t* name : {u"silver", u"Gold", u"copper", u"Aluminium"}) {
        const int at = sorted.InsertItem(0, name); // the index asked for is not where a sorted list puts it
        // The first letter is stored with the row at the index returned. Later each row's data is
        // compared with its text, which shows that the two move together when rows are placed
        // above.
        sorted.SetItemData(at, static_cast<DWORD_PTR>(name[0]));
    }
    std::vector<CString> order;
    for (int i = 0; i < sorted.GetItemCount(); ++i) {
        order.push_back(sorted.GetItemText(i, 0));
        EXPECT_EQ(sorted.GetItemData(i), static_cast<DWORD_PTR>(order.back()[0]));
    }
    EXPECT_EQ(order, (std::vector<CString>{u"Aluminium", u"copper", u"Gold", u"silver"}));

    CTreeCtrl boxes;
    ASSERT_TRUE(boxes.Create(WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_LINESATROOT,
                             CRect(0, 130, 200, 250), &dlg, 3002));
    HTREEITEM metals = boxes.InsertItem(u"Metals with a long label");
    boxes.InsertItem(u"Gold", metals);
    Pump();
    // Along the first row: the expander's indent, then the check box, then the label; nothing below the items.
    std::vector<UINT> parts;
    for (int x = 0; x < 200; ++x) {
        UINT flags = 0;
        HTREEITEM hit = boxes.HitTest(CPoint(x, 5), &flags);
        if (hit != metals)
            continue;
        // A value is noted only when it differs from the last one, so the 200 samples shrink to
        // the sequence of parts passed on the way.
        if (parts.empty() || parts.back() != flags)
            parts.push_back(flags);
    }
    EXPECT_EQ(parts, (std::vector<UINT>{TVHT_ONITEMINDENT, TVHT_ONITEMSTATEICON, TVHT_ONITEMLABEL}));
    UINT flags = 0;
    // Inside the control, whose height is 120, but below its two rows.
    EXPECT_EQ(boxes.HitTest(CPoint(50, 110), &flags), nullptr);
    EXPECT_EQ(flags, TVHT_NOWHERE);
    dlg.DestroyWindow();
}

TEST(Controls, RichEditFormatsChangeNoTextAndWaitForRedrawingToComeBack) {
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    // A rich edit sends EN_CHANGE only when asked to. Without this the count of zero at the end
    // would prove nothing.
    dlg.rich.SetEventMask(ENM_CHANGE);
    dlg.rich.SetWindowText(u"gold silver");
    dlg.commands.clear();
    // Reads the colour by selecting the character, so it moves the selection. Check the selection
    // before calling it.
    auto colourAt = [&](int i) {
        dlg.rich.SetSel(i, i + 1);
        CHARFORMAT cf{};
        dlg.rich.GetSelectionCharFormat(cf);
        return cf.crTextColor;
    };
    CHARFORMAT red{};
    red.dwMask = CFM_COLOR;
    red.crTextColor = RGB(255, 0, 0);
    CHARFORMAT blue = red;
    blue.crTextColor = RGB(0, 0, 255);

    // With redrawing off the changes and the selection stay with the control until it is back on.
    dlg.rich.SetSel(2, 2);
    dlg.rich.SendMessage(WM_SETREDRAW, FALSE, 0);
    dlg.rich.SetSel(0, 4);
    dlg.rich.SetSelectionCharFormat(red);
    dlg.rich.SetSel(5, 11);
    dlg.rich.SetSelectionCharFormat(blue);
    long start = -1, end = -1;
    // Asked while redrawing is off: the control has to answer with the selection set last, even
    // though nothing has been drawn.
    dlg.rich.GetSel(start, end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 11);
    dlg.rich.SetSel(3, 3);
    dlg.rich.SendMessage(WM_SETREDRAW, TRUE, 0);
    dlg.rich.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    // Character 1 lies in the stretch 0 to 4 and character 7 in 5 to 11, so both formats given
    // while redrawing was off must have been kept.
    EXPECT_EQ(colourAt(1), RGB(255, 0, 0));
    EXPECT_EQ(colourAt(7), RGB(0, 0, 255));
    // Neither way of colouring is a change of the text.
    dlg.rich.SetSel(0, 4);
    dlg.rich.SetSelectionCharFormat(blue);
    // A late notification would need the message loop to arrive, so it gets its chance before the
    // count.
    Pump();
    EXPECT_EQ(dlg.Count(1014, EN_CHANGE), 0);
    EXPECT_EQ(dlg.rich.GetTextRange(0, -1), CString(u"gold silver"));
    dlg.DestroyWindow();
}

// A click on an edit of a top-level window that is not active activates that window and puts the keys in the
// edit, as on a desktop: here a dialog hidden and shown again while another window of the program is active.
TEST(Controls, AClickIntoAnInactiveWindowsEditActivatesItAndTypesThere) {
    CWnd main;
    // A pop-up without a parent is a top-level window, so it and the dialog compete for
    // activation.
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
    CEdit mainEdit;
    ASSERT_TRUE(mainEdit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 600, 200, 624), &main, 5000));
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Make());
    // Only the position is used; SWP_NOSIZE makes the zero width and height count for nothing.
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    auto clickInto = [](CEdit& edit) {
        CRect box;
        edit.GetWindowRect(&box);
        SimulateMouseInput(WM_MOUSEMOVE, box.CenterPoint());
        SimulateMouseInput(WM_LBUTTONDOWN, box.CenterPoint());
        SimulateMouseInput(WM_LBUTTONUP, box.CenterPoint());
        Pump();
    };
    auto type = [](const char* text) {
        for (; *text; ++text) {
            // VkKeyScan returns the key in the low byte and the shift state in the high one. Only
            // the key is used, so the texts must need no Shift; digits, the period and the minus
            // meet that here.
            const UINT key = static_cast<UINT>(VkKeyScan(static_cast<TCHAR>(*text)) & 0xFF);
            // An assertion inside this lambda leaves only the lambda, not the test.
            ASSERT_TRUE(SimulateKeyInput(key, TRUE));
            ASSERT_TRUE(SimulateKeyInput(key, FALSE));
        }
        Pump();
    };
    auto text = [](const CEdit& edit) {
        CString t;
        edit.GetWindowText(t);
        return CStringToUtf8(t);
    };
    main.SetActiveWindow();
    dlg.ShowWindow(SW_SHOW);
    Pump();
    clickInto(dlg.edit);
    type("1");
    EXPECT_EQ(text(dlg.edit), "1");
    dlg.ShowWindow(SW_HIDE);
    Pump();

    // Shown again and left for the other window, or shown without being activated.
    for (const int show : {SW_SHOW, SW_SHOWNA}) {
        SCOPED_TRACE(show == SW_SHOW ? "shown, then the other window clicked" : "shown without activation");
        dlg.edit.SetWindowText(u"");
        mainEdit.SetWindowText(u"");
        // With the dialog hidden, this makes the other window active before the dialog is shown
        // again.
        clickInto(mainEdit);
        EXPECT_EQ(CWnd::GetActiveWindow(), &main);
        EXPECT_EQ(CWnd::GetFocus(), &mainEdit);
        dlg.ShowWindow(show);
        Pump();
        // SW_SHOW activates the dialog, so the other window has to be clicked again. SW_SHOWNA
        // leaves the activation alone, and so reaches the same state directly.
        if (show == SW_SHOW)
            clickInto(mainEdit);
        ASSERT_EQ(CWnd::GetActiveWindow(), &main);

        clickInto(dlg.edit);
        EXPECT_EQ(CWnd::GetActiveWindow(), &dlg);
        EXPECT_EQ(CWnd::GetFocus(), &dlg.edit);
        type("19700.50");
        EXPECT_EQ(text(dlg.edit), "19700.50");
        // Keys that went on to the window active before would show up here.
        EXPECT_EQ(text(mainEdit), "");

        // And back: the other window's edit takes the activation and the keys.
        clickInto(mainEdit);
        EXPECT_EQ(CWnd::GetActiveWindow(), &main);
        type("-3");
        EXPECT_EQ(text(mainEdit), "-3");
        EXPECT_EQ(text(dlg.edit), "19700.50");
        // Hidden again, so that the next round starts from the same state.
        dlg.ShowWindow(SW_HIDE);
        Pump();
    }
    dlg.DestroyWindow();
    main.DestroyWindow();
}

// A disabled control, or an enabled one in a disabled dialog, takes no click, no typed key, no wheel and no focus
// (the focus it held is lost, and the program cannot give it back); enabled again, the same input works.
TEST(Controls, ADisabledComboOrEditTakesNoClickNoKeyAndNoWheel) {
    for (const bool dialogDisabled : {false, true}) {
        SCOPED_TRACE(dialogDisabled ? "the dialog disabled" : "the controls disabled");
        ControlsDlg dlg;
        ASSERT_TRUE(dlg.Make());
        for (const char16_t* item : {u"XAUUSD", u"XAGUSD", u"USDCNH"}) dlg.dropList.AddString(item);
        // The middle one of three items, so a move either way would be noticed.
        dlg.dropList.SetCurSel(1);
        dlg.edit.SetWindowText(u"1.25");
        dlg.ShowWindow(SW_SHOW);
        Pump();
        // The edit holds the focus when it is disabled, which is what makes the check for a lost
        // focus mean something.
        dlg.edit.SetFocus();
        // One switch for both cases, so the same steps run whether the controls or only their
        // dialog are disabled.
        auto enable = [&](BOOL on) {
            if (dialogDisabled) {
                dlg.EnableWindow(on);
            } else {
                dlg.dropList.EnableWindow(on);
                dlg.edit.EnableWindow(on);
            }
            Pump();
        };
        enable(FALSE);
        EXPECT_EQ(CWnd::GetFocus(), nullptr);
        dlg.commands.clear();

        CRect comboBox, editBox;
        dlg.dropList.GetWindowRect(&comboBox);
        dlg.edit.GetWindowRect(&editBox);
        // 6 pixels from the right edge and 8 below the top, which is on the arrow of the closed
        // box and not on its text.
        const CPoint arrow(comboBox.right - 6, comboBox.top + 8), field = editBox.CenterPoint();
        auto click = [](POINT pt) {
            SimulateMouseInput(WM_MOUSEMOVE, pt);
            SimulateMouseInput(WM_LBUTTONDOWN, pt);
            SimulateMouseInput(WM_LBUTTONUP, pt);
            Pump();
        };
        auto type = [](std::initializer_list<UINT> keys) {
            for (UINT key : keys) {
                SimulateKeyInput(key, TRUE);
                SimulateKeyInput(key, FALSE);
            }
            Pump();
        };
        auto wheel = [](POINT pt, int notches) {
            // The distance travels in the high word as a multiple of WHEEL_DELTA. A negative one
            // turns the wheel towards the user, which would choose the next item.
            ASSERT_TRUE(SimulateMouseInput(WM_MOUSEWHEEL, pt, static_cast<UINT>(MAKEWPARAM(0, notches * WHEEL_DELTA))));
            Pump();
        };
        // The whole state is checked after each kind of input, so a failure names the input that
        // got through.
        auto unchanged = [&](const char* after) {
            SCOPED_TRACE(after);
            CString text;
            dlg.edit.GetWindowText(text);
            EXPECT_EQ(CStringToUtf8(text), "1.25");
            EXPECT_EQ(dlg.dropList.GetCurSel(), 1);
            EXPECT_FALSE(dlg.dropList.GetDroppedState());
            EXPECT_EQ(CWnd::GetFocus(), nullptr);
            EXPECT_EQ(dlg.Count(1004, CBN_SELCHANGE), 0);
            EXPECT_EQ(dlg.Count(1002, EN_CHANGE), 0);
        };
        dlg.edit.SetFocus();
        // A program's SetFocus to a disabled control must have no effect, so the focus stays with
        // no window.
        dlg.dropList.SetFocus();
        unchanged("the focus given by the program");
        // A synthetic click reaches the windows, not a combo box's own widget: it checks the focus and the
        // notifications here; whether the box opens is looked at with the X server's own pointer (ControlsOnX).
        click(arrow);
        unchanged("a click at the combo's arrow");
        type({VK_DOWN, VK_END, '7'});
        unchanged("keys after the click");
        wheel(arrow, -1);
        unchanged("the wheel over the combo");
        click(field);
        type({'7', VK_BACK, VK_HOME, '3'});
        unchanged("keys after a click into the edit");

        enable(TRUE);
        // The same points and keys as before, now with effect: this shows that the earlier input
        // was aimed correctly and was refused only because of the disabled state.
        click(arrow);
        EXPECT_EQ(CWnd::GetFocus(), &dlg.dropList);
        type({VK_DOWN});
        EXPECT_EQ(dlg.dropList.GetCurSel(), 2);
        // Down went from 1 to 2, and one notch away from the user goes back to 1. Each is a choice
        // of the user's, hence two notifications.
        wheel(arrow, 1);
        EXPECT_EQ(dlg.dropList.GetCurSel(), 1);
        EXPECT_EQ(dlg.Count(1004, CBN_SELCHANGE), 2);
        click(field);
        EXPECT_EQ(CWnd::GetFocus(), &dlg.edit);
        type({VK_END, '7'});
        CString text;
        dlg.edit.GetWindowText(text);
        EXPECT_EQ(CStringToUtf8(text), "1.257");
        dlg.DestroyWindow();
    }
}

// A disabled edit or combo box shows its text in the system's grey, not in the colour its parent gives.
TEST(Controls, ADisabledEditOrComboIsDrawnInGreyWhateverTextColourItsParentGives) {
    DarkDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    // The drop-down box stays enabled for comparison. Its amber text shows that the parent's
    // colour was given, so its absence in the other two is due to their being disabled.
    dlg.edit.EnableWindow(FALSE);
    dlg.dropList.EnableWindow(FALSE);
    dlg.Invalidate();
    dlg.UpdateWindow();
    Pump();
    CBitmap shot;
    ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, shot));
    std::vector<std::uint32_t> pixels(shot.GetBits(), shot.GetBits() + shot.GetWidth() * shot.GetHeight());
    SaveSnapshot("controls-disabled-on-dark", shot.GetWidth(), shot.GetHeight(), pixels.data(), shot.GetWidth() * 4);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    for (CWnd* control : std::initializer_list<CWnd*>{&dlg.edit, &dlg.dropList, &dlg.dropDown}) {
        SCOPED_TRACE(control->GetDlgCtrlID());
        CRect rc;
        control->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        rc.DeflateRect(2, 2);
        int amber = 0, greyText = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const COLORREF p = PixelAt(shot, x, y);
                const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
                amber += r > 200 && g > 150 && b < 60;
                // Each channel may differ by up to 11 from the system's grey, which takes in
                // slight variations in how the letters are drawn.
                greyText += std::abs(r - GetRValue(grey)) < 12 && std::abs(g - GetGValue(grey)) < 12 &&
                            std::abs(b - GetBValue(grey)) < 12;
            }
        if (control->IsWindowEnabled()) {
            EXPECT_GT(amber, 10);
        } else {
            EXPECT_EQ(amber, 0);
            // Missing amber alone would also fit a control that drew no text, so some grey has to
            // be found too.
            EXPECT_GT(greyText, 10);
        }
    }
    dlg.DestroyWindow();
}
