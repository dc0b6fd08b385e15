// How a dialog's edits take the focus and the keys: the whole text selected when the dialog opens, by Tab and by the
// program, the caret and selection kept when the dialog is made active again,
// Tab and Shift+Tab over every tab stop, Enter and Esc, up-down controls stepping from the value shown, and one
// caret and one selection on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/wnd/Keyboard.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/WhenModal.h"

namespace dialogfocus {

// The order ticket's template: four centred multi-line number boxes (1557, 1338, 4050, 4051) with WS_TABSTOP. The
// texts are set while the dialog is made, as a ticket's data exchange does.
class NumberBoxesDlg : public CDialog {
public:
    std::vector<UINT> commands;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetDlgItemText(1557, u"30");
        SetDlgItemText(1338, u"0.20");
        SetDlgItemText(4050, u"1925.00");
        SetDlgItemText(4051, u"1940.00");
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == BN_CLICKED) commands.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override {}     // Enter and Esc are only noted here
    void OnCancel() override {}
    CEdit& Box(UINT id) { return *dynamic_cast<CEdit*>(GetDlgItem(static_cast<int>(id))); }
};

std::string Text(const CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return CStringToUtf8(t);
}

std::pair<int, int> Sel(const CEdit& e) {
    int s = 0, t = 0;
    e.GetSel(s, t);
    return {s, t};
}

void Pump() { PumpFor(40); }

void Key(UINT vk, bool shift = false) {
    if (shift) SimulateKeyInput(VK_SHIFT, TRUE, MK_SHIFT);
    SimulateKeyInput(vk, TRUE, shift ? MK_SHIFT : 0);
    SimulateKeyInput(vk, FALSE, shift ? MK_SHIFT : 0);
    if (shift) SimulateKeyInput(VK_SHIFT, FALSE);
    Pump();
}

void Type(const char* text) {
    for (; *text; ++text) {
        const UINT key = static_cast<UINT>(VkKeyScan(static_cast<TCHAR>(*text)) & 0xFF);
        SimulateKeyInput(key, TRUE);
        SimulateKeyInput(key, FALSE);
    }
    Pump();
}

void Wheel(POINT pt, int notches) {
    SimulateMouseInput(WM_MOUSEWHEEL, pt, static_cast<UINT>(MAKEWPARAM(0, notches * WHEEL_DELTA)));
    Pump();
}

CPoint Centre(const CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r.CenterPoint();
}

COLORREF PixelAt(const CBitmap& bmp, int x, int y) {
    const std::uint32_t p = bmp.GetBits()[static_cast<std::size_t>(y) * bmp.GetWidth() + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Every way a dialog or the program moves the focus to an edit selects its whole text, so that a typed lot size
// replaces the one shown instead of joining it; a click puts the caret where it lands; made active again, the
// dialog gives the edit back its caret and selection as they were, so that a figure half typed is finished.
TEST(DialogFocus, MovingTheFocusSelectsTheWholeTextAndMakingTheDialogActiveAgainKeepsTheCaret) {
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_POPUP | WS_VISIBLE, CRect(600, 0, 800, 100), nullptr, 0));
    NumberBoxesDlg dlg;
    ASSERT_TRUE(dlg.Create(1657, nullptr));
    CEdit& price = dlg.Box(1557);
    CEdit& lots = dlg.Box(1338);
    CEdit& loss = dlg.Box(4050);
    dlg.ShowWindow(SW_SHOW);
    Pump();
    // Made: the first tab stop has the focus and its whole text.
    ASSERT_EQ(CWnd::GetFocus(), &price);
    EXPECT_EQ(Sel(price), std::make_pair(0, 2));

    struct Way {
        const char* name;
        std::function<void()> give; // gives the lots box the focus, the price box holding it before
    };
    const Way ways[] = {
        {"Tab", [&] { Key(VK_TAB); }},
        {"Shift+Tab from the stop-loss box",
         [&] {
             loss.SetFocus();
             Key(VK_TAB, true);
         }},
        {"GotoDlgCtrl", [&] { dlg.GotoDlgCtrl(&lots); }},
        {"SetFocus by the program", [&] { lots.SetFocus(); }},
        {"the program fills the box after focusing it",
         [&] {
             lots.SetWindowText(u"");
             lots.SetFocus();
             lots.SetWindowText(u"0.10");
             lots.SetWindowText(u"0.20");
         }},
        {"WM_NEXTDLGCTL with the box",
         [&] { dlg.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(lots.m_hWnd), 1); }},
        {"WM_NEXTDLGCTL next", [&] { dlg.SendMessage(WM_NEXTDLGCTL, 0, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        lots.SetWindowText(u"0.20");
        price.SetFocus();
        lots.SetSel(0, 0); // the caret at the start, nothing selected: the focus must select
        way.give();
        Pump();
        ASSERT_EQ(CWnd::GetFocus(), &lots);
        EXPECT_EQ(Sel(lots), std::make_pair(0, 4));
        Type("1");
        EXPECT_EQ(Text(lots), "1");
    }

    // Made active again after another window: the lots box has the focus back as the trader left it.
    struct Kept {
        const char* name;
        int start, end; // the selection when the dialog was left (start == end: a caret)
        const char* typed;
        const char* shows;
    };
    const Kept kept[] = {
        {"a figure half typed", 3, 3, "5", "0.05"},
        {"the caret inside the figure", 1, 1, "9", "09.0"},
        {"a part selected", 2, 3, "7", "0.7"},
        {"the whole selected", 0, 3, "1", "1"},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.name);
        lots.SetWindowText(u"0.0");
        lots.SetFocus();
        lots.SetSel(k.start, k.end);
        other.SetActiveWindow();
        Pump();
        ASSERT_NE(CWnd::GetFocus(), &lots);
        dlg.SetActiveWindow();
        Pump();
        ASSERT_EQ(CWnd::GetFocus(), &lots);
        EXPECT_EQ(Sel(lots), std::make_pair(k.start, k.end));
        Type(k.typed);
        EXPECT_EQ(Text(lots), k.shows);
    }

    // Shown again after hiding, the dialog opens as it did first: its first tab stop has the focus and its whole text,
    // not the box that had it when the dialog hid.
    lots.SetFocus();
    dlg.ShowWindow(SW_HIDE);
    Pump();
    price.SetSel(0, 0);
    dlg.ShowWindow(SW_SHOW);
    Pump();
    ASSERT_EQ(CWnd::GetFocus(), &price);
    EXPECT_EQ(Sel(price), std::make_pair(0, 2));

    // A real click puts the caret where it lands: ClicksOnX.AClickPlacesTheCaretAndAnArrowStepsFromTheValueShown.
    dlg.DestroyWindow();
    other.DestroyWindow();
}

// A timer's callback: answers the box that is the active window with OK.
void AnswerTheActiveBox(HWND hWnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hWnd, id);
    ::EndDialog(::GetActiveWindow(), IDOK);
}

// A modal dialog and a message box owned by a window that is never shown (the session's controller window): when
// they end, the activation and the keys go to the shown window, into the input that had them, not to the hidden
// owner (where F4 and every other key would reach nobody).
TEST(DialogFocus, AModalEndWhoseOwnerIsHiddenGivesTheKeysBackToTheShownWindow) {
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CEdit input;
    ASSERT_TRUE(input.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 10, 120, 32), &main, 1));
    CWnd controller;
    ASSERT_TRUE(controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const auto expectTheKeysInTheMainWindow = [&] {
        EXPECT_EQ(CWnd::GetActiveWindow(), &main);
        EXPECT_EQ(CWnd::GetFocus(), &input);
    };
    main.SetActiveWindow();
    input.SetFocus();
    Pump();
    {
        SCOPED_TRACE("a modal dialog cancelled");
        WhenModal<CDialog> modal([](CDialog& dlg) { EXPECT_EQ(CWnd::GetActiveWindow(), &dlg); });
        CDialog dlg(1657, &controller);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(modal.runs, 1);
        expectTheKeysInTheMainWindow();
    }
    {
        SCOPED_TRACE("a message box answered");
        ::SetTimer(main.m_hWnd, 1, 300, &AnswerTheActiveBox);
        EXPECT_EQ(::MessageBox(controller.m_hWnd, u"Password", u"Switch", MB_OK), IDOK);
        expectTheKeysInTheMainWindow();
    }
    controller.DestroyWindow();
    main.DestroyWindow();
}

// A number of 1 to 60 and a name of at most 4 characters, exchanged as a parameter window's fields.
class CheckedDlg : public CDialog {
public:
    CEdit number, name;
    int value = 0;
    CString text;
    BOOL Make() {
        if (!CreateIndirect(u"Period", 300, 120, nullptr, false))
            return FALSE;
        const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
        return number.Create(tab, CRect(10, 10, 90, 32), this, 601) &&
               name.Create(tab, CRect(10, 40, 90, 62), this, 602);
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 601, value);
        DDV_MinMaxInt(pDX, value, 1, 60);
        DDX_Text(pDX, 602, text);
        DDV_MaxChars(pDX, text, 4);
    }
};

struct Refusal {
    DataCheck check;
    int low, high;
    CWnd* dialog;
};
std::vector<Refusal> g_refusals;

// What the data exchange refuses goes to the program's hook (which words it in the interface language), with what
// was refused and the dialog to show it over; the exchange fails and the field refused has the focus, its whole text
// selected, so the figure typed next replaces the refused one.
TEST(DialogFocus, ARefusedFieldIsToldThroughTheProgramsHookAndTakesTheFocusWhole) {
    SetDataCheckMessageHook([](DataCheck check, int low, int high, CWnd* dialog) {
        g_refusals.push_back({check, low, high, dialog});
    });
    CheckedDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    Pump();
    struct Case {
        const char16_t* number;
        const char16_t* name;
        DataCheck check;
        int low, high;
        CEdit* field;
    } cases[] = {
        {u"99", u"ab", DataCheck::kIntegerRange, 1, 60, &dlg.number},
        {u"0", u"ab", DataCheck::kIntegerRange, 1, 60, &dlg.number},
        {u"x", u"ab", DataCheck::kInteger, 0, 0, &dlg.number},
        {u"30", u"abcdef", DataCheck::kMaxChars, 4, 0, &dlg.name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.number)) + " " + CStringToUtf8(CString(c.name)));
        dlg.number.SetWindowText(c.number);
        dlg.name.SetWindowText(c.name);
        (c.field == &dlg.number ? dlg.name : dlg.number).SetFocus();
        g_refusals.clear();
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        ASSERT_EQ(g_refusals.size(), 1u);
        EXPECT_EQ(g_refusals[0].check, c.check);
        EXPECT_EQ(g_refusals[0].low, c.low);
        EXPECT_EQ(g_refusals[0].high, c.high);
        EXPECT_EQ(g_refusals[0].dialog, &dlg);
        EXPECT_EQ(CWnd::GetFocus(), c.field);
        EXPECT_EQ(Sel(*c.field), std::make_pair(0, c.field->GetWindowTextLength()));
    }
    dlg.number.SetWindowText(u"30");
    dlg.name.SetWindowText(u"ab");
    g_refusals.clear();
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_TRUE(g_refusals.empty());
    EXPECT_EQ(dlg.value, 30);
    SetDataCheckMessageHook(nullptr);
    dlg.DestroyWindow();
}

// A dialog with a mix of controls for the Tab walk: tab stops, a hidden one, a disabled one, a static, a window of
// the program's own that takes the focus, and a page (WS_EX_CONTROLPARENT) with two edits of its own.
class MixedDlg : public CDialog {
public:
    CEdit first, hidden, pageA, pageB;
    CButton ok, disabled, cancel;
    CStatic label;
    CComboBox combo;
    CWnd own, page;
    std::vector<UINT> commands;
    BOOL Make() {
        if (!CreateIndirect(u"Tabs", 420, 220, nullptr, false)) return FALSE;
        const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        first.Create(tab | WS_BORDER, CRect(10, 10, 110, 32), this, 101);
        label.Create(u"Lots", WS_CHILD | WS_VISIBLE, CRect(120, 10, 170, 32), this, 102);
        hidden.Create((tab & ~WS_VISIBLE) | WS_BORDER, CRect(180, 10, 280, 32), this, 103);
        combo.Create(tab | CBS_DROPDOWNLIST, CRect(10, 40, 110, 140), this, 104);
        combo.AddString(u"XAUUSD");
        combo.SetCurSel(0);
        own.CreateEx(0, nullptr, u"", tab, CRect(120, 40, 170, 62), this, 105);
        page.CreateEx(WS_EX_CONTROLPARENT, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 70, 300, 110), this, 106);
        pageA.Create(tab | WS_BORDER, CRect(0, 0, 100, 22), &page, 107);
        pageB.Create(tab | WS_BORDER, CRect(110, 0, 210, 22), &page, 108);
        disabled.Create(u"Off", tab | WS_DISABLED | BS_PUSHBUTTON, CRect(10, 120, 90, 146), this, 109);
        ok.Create(u"OK", tab | BS_PUSHBUTTON, CRect(100, 120, 180, 146), this, IDOK);
        cancel.Create(u"Cancel", tab | BS_PUSHBUTTON, CRect(190, 120, 270, 146), this, IDCANCEL);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == BN_CLICKED) commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Tab walks every shown and enabled tab stop in the children's order, into a page of controls, and round; Shift+Tab
// walks back. Enter presses the default button (IDOK, or the one SetDefID names), Esc cancels.
TEST(DialogFocus, TabWalksEveryTabStopInOrderAndEnterAndEscPressTheDialogsButtons) {
    MixedDlg dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    dlg.first.SetFocus();
    Pump();
    const std::vector<CWnd*> walk = {&dlg.first, &dlg.combo, &dlg.own, &dlg.pageA, &dlg.pageB, &dlg.ok, &dlg.cancel};
    for (std::size_t i = 1; i <= walk.size(); ++i) {
        Key(VK_TAB);
        EXPECT_EQ(CWnd::GetFocus(), walk[i % walk.size()]) << "Tab " << i;
    }
    for (std::size_t i = 1; i <= walk.size(); ++i) {
        Key(VK_TAB, true);
        EXPECT_EQ(CWnd::GetFocus(), walk[(walk.size() * 2 - i) % walk.size()]) << "Shift+Tab " << i;
    }
    // The hidden edit shown and the button enabled: they take their turns.
    dlg.hidden.ShowWindow(SW_SHOW);
    dlg.disabled.EnableWindow(TRUE);
    dlg.first.SetFocus();
    Key(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.hidden);
    dlg.pageB.SetFocus();
    Key(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.disabled);

    dlg.first.SetFocus();
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    dlg.SetDefID(105); // a window of the program's own as the default button
    Key(VK_RETURN);
    EXPECT_EQ(dlg.commands, (std::vector<UINT>{IDOK, IDCANCEL, 105}));
    dlg.DestroyWindow();
}

// An edit with an up-down control beside it (UDS_SETBUDDYINT | UDS_ARROWKEYS), range 2 to 12, as a parameter
// window's period box.
class SpinDlg : public CDialog {
public:
    CEdit edit;
    CSpinButtonCtrl spin;
    BOOL Make(DWORD spinStyle) {
        if (!CreateIndirect(u"Spin", 300, 120, nullptr, false)) return FALSE;
        edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 90, 32), this, 201);
        spin.Create(WS_CHILD | WS_VISIBLE | spinStyle, CRect(90, 10, 106, 32), this, 202);
        spin.SetBuddy(&edit);
        spin.SetRange32(2, 12); // the position stays at 0 until something is stepped: the buddy's text counts
        edit.SetWindowText(u"8");
        return TRUE;
    }
};

// The arrows, the Up and Down keys and the wheel step from the value the box shows, set or typed, by one within the
// range; the first click on the up arrow of a box showing 8 gives 9 (not the range's bottom). A step leaves the new
// value selected whole, so that a figure typed after it replaces it.
TEST(DialogFocus, UpDownStepsFromTheValueShownByArrowKeyAndWheelWithinItsRange) {
    SpinDlg dlg;
    ASSERT_TRUE(dlg.Make(UDS_SETBUDDYINT | UDS_ARROWKEYS));
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    Pump();
    // The arrows as their clicks step (a click of the X server's own pointer: ClicksOnX).
    dlg.spin.Step(+1);
    EXPECT_EQ(Text(dlg.edit), "9");
    dlg.spin.Step(-1);
    dlg.spin.Step(-1);
    EXPECT_EQ(Text(dlg.edit), "7");

    struct Step {
        const char* shown; // typed into the box
        std::function<void()> act;
        const char* after;
    } steps[] = {
        {"5", [] { Key(VK_UP); }, "6"},
        {"5", [] { Key(VK_DOWN); }, "4"},
        {"10", [&] { Wheel(Centre(dlg.edit), 1); }, "11"},
        {"10", [&] { Wheel(Centre(dlg.spin), -2); }, "8"},
        {"12", [] { Key(VK_UP); }, "12"},    // the top of the range holds
        {"2", [&] { dlg.spin.Step(-1); }, "2"}, // and the bottom
        {"1,1", [] { Key(VK_DOWN); }, "10"}, // thousands separators read as the desktop's control reads them
        {"40", [] { Key(VK_DOWN); }, "11"},  // above the range: stepped from the top
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.shown) + " " + s.after);
        dlg.edit.SetFocus();
        dlg.edit.SetSel(0, -1);
        Type(s.shown);
        ASSERT_EQ(Text(dlg.edit), s.shown);
        s.act();
        EXPECT_EQ(Text(dlg.edit), s.after);
        if (std::string(s.after) == s.shown)
            continue; // held at the range's end: nothing stepped
        EXPECT_EQ(Sel(dlg.edit), std::make_pair(0, static_cast<int>(std::string(s.after).size())));
        Type("3");
        EXPECT_EQ(Text(dlg.edit), "3");
    }
    dlg.DestroyWindow();

    // Without UDS_ARROWKEYS the keys stay the edit's and the wheel does not step.
    SpinDlg plain;
    ASSERT_TRUE(plain.Make(UDS_SETBUDDYINT));
    plain.ShowWindow(SW_SHOW);
    plain.SetActiveWindow();
    plain.edit.SetFocus();
    Pump();
    Key(VK_UP);
    Wheel(Centre(plain.edit), 1);
    EXPECT_EQ(Text(plain.edit), "8");
    plain.spin.Step(+1);
    EXPECT_EQ(Text(plain.edit), "9");
    plain.DestroyWindow();
}

// The pixels of a box on a capture of its dialog.
struct BoxInk {
    int caret = 0;     // dark pixels in a thin upright run: a caret (the text is drawn in no such run)
    int selected = 0;  // pixels in the selection colour
    int ink = 0;       // dark pixels
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1; // the ink's bounds, in the box
};

BoxInk LookAt(const CBitmap& shot, const CDialog& dlg, const CWnd& box) {
    CRect r;
    box.GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    BoxInk out;
    auto dark = [&](int x, int y) {
        const COLORREF p = PixelAt(shot, x, y);
        return GetRValue(p) + GetGValue(p) + GetBValue(p) < 200;
    };
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF p = PixelAt(shot, x, y);
            const int red = GetRValue(p), blue = GetBValue(p);
            out.selected += blue > red + 60 && blue > 120;
            if (!dark(x, y)) continue;
            ++out.ink;
            out.left = std::min(out.left, x - r.left);
            out.right = std::max(out.right, x - r.left);
            out.top = std::min(out.top, y - r.top);
            out.bottom = std::max(out.bottom, y - r.top);
        }
    // A caret: a column with dark pixels over most of the line's height and light columns on both sides.
    for (int x = r.left + 1; x < r.right - 1; ++x) {
        int run = 0, best = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            run = dark(x, y) && !dark(x - 1, y) && !dark(x + 1, y) ? run + 1 : 0;
            best = std::max(best, run);
        }
        if (best >= 12) out.caret += best;
    }
    return out;
}

// The ticket's three number boxes in a row of a dialog, each sized as the ticket sizes them (104 x 22 pixels) with
// its 16-pixel bold font.
class ThreeBoxesDlg : public NumberBoxesDlg {
public:
    CFont font;
    void Lay() {
        font.CreateFont(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
        int y = 10;
        for (UINT id : {1338u, 4050u, 4051u}) {
            Box(id).SetFont(&font);
            Box(id).MoveWindow(20, y, 104, 22);
            y += 30;
        }
        Box(1557).ShowWindow(SW_HIDE);
        MoveWindow(0, 0, 200, 110);
    }
};

// One caret on screen, in the focused box; a box the focus left shows its text plain (its selection hidden), and the
// box shows its text whole and centred whatever was stepped or wheeled into it.
TEST(DialogFocus, OnlyTheFocusedBoxShowsACaretOrASelectionAndEveryBoxShowsItsWholeText) {
    ThreeBoxesDlg dlg;
    ASSERT_TRUE(dlg.Create(1657, nullptr));
    dlg.Lay();
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    CEdit* boxes[3] = {&dlg.Box(1338), &dlg.Box(4050), &dlg.Box(4051)};
    // Each box in turn had the focus with its text selected, then a caret.
    for (CEdit* box : boxes) {
        box->SetFocus();
        Pump();
    }
    boxes[0]->SetFocus(); // the lots: all selected
    Pump();
    CBitmap shot;
    auto capture = [&] {
        dlg.Invalidate();
        dlg.UpdateWindow();
        Pump();
        return CaptureWindow(dlg.m_hWnd, shot) != FALSE;
    };
    ASSERT_TRUE(capture());
    std::vector<std::uint32_t> pixels(shot.GetBits(), shot.GetBits() + shot.GetWidth() * shot.GetHeight());
    SaveSnapshot("dialog-focus-selected-lots", shot.GetWidth(), shot.GetHeight(), pixels.data(), shot.GetWidth() * 4);
    EXPECT_GT(LookAt(shot, dlg, *boxes[0]).selected, 40);
    for (CEdit* box : {boxes[1], boxes[2]}) {
        const BoxInk look = LookAt(shot, dlg, *box);
        EXPECT_EQ(look.selected, 0) << box->GetDlgCtrlID();
        EXPECT_EQ(look.caret, 0) << box->GetDlgCtrlID();
        EXPECT_GT(look.ink, 20) << box->GetDlgCtrlID();
    }

    // The caret blinks: it is looked for until it shows, and in the other boxes never.
    boxes[1]->SetFocus();
    boxes[1]->SetSel(0, 0); // before the centred text, clear of its ink
    bool caretSeen = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!capture()) return false;
            for (CEdit* box : {boxes[0], boxes[2]}) {
                const BoxInk look = LookAt(shot, dlg, *box);
                EXPECT_EQ(look.caret, 0) << box->GetDlgCtrlID();
                EXPECT_EQ(look.selected, 0) << box->GetDlgCtrlID();
            }
            caretSeen = LookAt(shot, dlg, *boxes[1]).caret > 0;
            return caretSeen;
        },
        5000));
    pixels.assign(shot.GetBits(), shot.GetBits() + shot.GetWidth() * shot.GetHeight());
    SaveSnapshot("dialog-focus-caret-in-stop-loss", shot.GetWidth(), shot.GetHeight(), pixels.data(), shot.GetWidth() * 4);

    // The lots box keeps its whole text in sight, centred: set by the program, after the wheel and the Up and Down
    // keys (looked at with the focus in the next box, so that neither caret nor selection hides the text).
    CEdit& lots = *boxes[0];
    ASSERT_TRUE(capture());
    const BoxInk before = LookAt(shot, dlg, lots);
    for (const auto& act : std::vector<std::function<void()>>{
             [&] { lots.SetWindowText(u"0.50"); }, [&] { Wheel(Centre(lots), -3); }, [&] { Key(VK_UP); },
             [&] { Key(VK_DOWN); }, [&] { lots.SetWindowText(u"0.52"); }}) {
        lots.SetFocus();
        lots.SetSel(4, 4);
        act();
        boxes[1]->SetFocus();
        ASSERT_TRUE(capture());
        const BoxInk look = LookAt(shot, dlg, lots);
        EXPECT_GT(look.ink, 20);
        EXPECT_EQ(look.top, before.top) << "the line moved up or down";
        EXPECT_LT(std::abs((look.left + look.right) - 104), 8) << "the text is not centred";
        EXPECT_LT(look.bottom, 22);
    }
    pixels.assign(shot.GetBits(), shot.GetBits() + shot.GetWidth() * shot.GetHeight());
    SaveSnapshot("dialog-focus-lots-after-steps", shot.GetWidth(), shot.GetHeight(), pixels.data(), shot.GetWidth() * 4);
    dlg.DestroyWindow();
}

} // namespace dialogfocus
