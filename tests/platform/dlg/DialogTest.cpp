/*
 * Checks dialogs built from templates, the nesting and results of modal loops, and message boxes.
 * A modal call blocks the test, so whatever must happen while the window is open is scheduled
 * first: TimedDialog starts a timer of its own in OnInitDialog, while for message boxes Later sets
 * one on a hidden window. The callbacks run inside the modal loop, find the open window through
 * DialogsInZOrder or the dialog passed to them, and must bring about its end, or the blocked call
 * does not return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/dlg/MenuInternal.h"
#include "support/Snapshot.h"

namespace {

// Runs fn from the message loop after ms milliseconds (through a timer on a hidden helper window).
struct Later {
    // Slots are emptied after use but not erased, so a timer id keeps pointing at its own
    // function.
    static inline std::vector<std::function<void()>> pending;
    static void Proc(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(hwnd, id);
        // The function is taken out of the list before it runs, because it may call Run, and a
        // push_back can move the vector's elements.
        auto fn = pending[id - 1];
        pending[id - 1] = nullptr;
        if (fn) fn();
    }
    // Made on first use, and made again if its window has been destroyed meanwhile.
    static CWnd& Host() {
        static CWnd host;
        if (!host.m_hWnd) host.CreateEx(0, u"TestHost", u"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
        return host;
    }
    // The timer id is the list's size after the push, so ids start at 1 and Proc subtracts 1: the
    // first function has id 1 and slot 0. Locals that fn captures by reference must live until it
    // has run; the modal call that follows in each test sees to that.
    static void Run(UINT ms, std::function<void()> fn) {
        pending.push_back(std::move(fn));
        ::SetTimer(Host().m_hWnd, pending.size(), ms, &Proc);
    }
};

// The "#32770" windows among the top-level windows, in z-order (top first).
std::vector<HWND> DialogsInZOrder() {
    std::vector<HWND> out;
    // The lambda captures nothing, so that it converts to a plain callback; the vector travels
    // through the LPARAM instead. Returning TRUE keeps the enumeration going.
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            char16_t cls[32] = {};
            GetClassName(h, cls, 32);
            if (CString(cls) == CString(u"#32770") && IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

// The pixel size behind dialog units: the average width of the 52 letters, rounded to the nearest
// pixel, and the font's height. A text 338 pixels wide gives 338 / 26 = 13, then (13 + 1) / 2 = 7.
SIZE BaseUnits(const char16_t* face, int points) {
    CFont font;
    font.CreatePointFont(points * 10, face);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&font);
    const CSize ext = dc.GetTextExtent(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    return SIZE{(ext.cx / 26 + 1) / 2, tm.tmHeight};
}

RECT ChildRect(CWnd* parent, CWnd* child) {
    RECT r{};
    child->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
}

} // namespace

TEST(DialogTemplate, ControlsSitWhereTheDialogUnitArithmeticPutsThem) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(100, nullptr));
    const SIZE bu = BaseUnits(u"MS Shell Dlg", 8);
    ASSERT_GT(bu.cx, 0);
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height; halves round away from zero.
    auto px = [&](int v) { return static_cast<LONG>(std::lround(v * bu.cx / 4.0)); };
    auto py = [&](int v) { return static_cast<LONG>(std::lround(v * bu.cy / 8.0)); };
    RECT client{};
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.right, px(235));
    EXPECT_EQ(client.bottom, py(55));
    struct Case {
        // Position and size in dialog units, as the template is expected to hold them.
        int id, x, y, cx, cy;
    } cases[] = {{4079, 40, 10, 135, 8}, {4084, 40, 25, 119, 8}, {IDOK, 178, 7, 50, 16}};
    for (const Case& c : cases) {
        CWnd* w = dlg.GetDlgItem(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        const RECT r = ChildRect(&dlg, w);
        EXPECT_EQ(r.left, px(c.x)) << c.id;
        EXPECT_EQ(r.top, py(c.y)) << c.id;
        // The far edge is converted as one sum, since rounding position and size apart can differ
        // by a pixel: at a base width of 7, 178 + 50 gives 399, but 312 + 88 gives 400.
        EXPECT_EQ(r.right, px(c.x + c.cx)) << c.id;
        EXPECT_EQ(r.bottom, py(c.y + c.cy)) << c.id;
    }
    EXPECT_EQ(dlg.GetClassName(), CString(u"#32770"));
    EXPECT_FALSE(dlg.IsWindowVisible()); // the template has no WS_VISIBLE
    CString text;
    dlg.GetDlgItemText(4079, text);
    EXPECT_EQ(text, CString(u"Version V_20160429"));
    dlg.SetDlgItemText(4084, u"second line");
    dlg.GetDlgItemText(4084, text);
    EXPECT_EQ(text, CString(u"second line"));
    EXPECT_EQ(dlg.GetDefID(), static_cast<DWORD>(IDOK));
    dlg.DestroyWindow();
}

TEST(DialogTemplate, MissingTemplateFailsPlainly) {
    CDialog dlg(999991);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(999992));
}

namespace {

// A modal dialog that acts by itself 20 ms after it opens. With a callback, the callback has to
// get the dialog ended and m_result is not returned; without one, it ends with m_result. A result
// of -2 is a switch: the dialog ends with 7 while still initialising.
class TimedDialog : public CDialog {
public:
    TimedDialog(int result, std::function<void(TimedDialog*)> onTimer = nullptr)
        : CDialog(100), m_result(result), m_onTimer(std::move(onTimer)) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (m_result == -2) EndDialog(7); // ended before the loop runs
        else SetTimer(1, 20);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        // Stopped first, so that a callback running a nested loop is not entered again by the same
        // timer.
        KillTimer(id);
        if (m_onTimer)
            m_onTimer(this);
        else
            EndDialog(m_result);
    }
    int m_result;
    std::function<void(TimedDialog*)> m_onTimer;
};

} // namespace

TEST(ModalDialog, ReturnsWhatEndDialogWasGiven) {
    TimedDialog a(42);
    EXPECT_EQ(a.DoModal(), 42);
    EXPECT_EQ(a.m_hWnd, nullptr);
    TimedDialog b(-2);
    EXPECT_EQ(b.DoModal(), 7);
}

TEST(ModalDialog, EnterPressesTheDefaultButtonAndEscapeCancels) {
    TimedDialog enter(0, [](TimedDialog* d) {
        // Addressed to a child control, so the walk has to climb from there to the dialog, which
        // handles the key.
        MSG m{d->GetDlgItem(4079)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &m));
    });
    EXPECT_EQ(enter.DoModal(), IDOK);
    TimedDialog escape(0, [](TimedDialog* d) {
        MSG m{d->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &m));
    });
    EXPECT_EQ(escape.DoModal(), IDCANCEL);
}

// The inner DoModal runs inside the outer dialog's timer callback. Both dialogs are ended from the
// innermost loop, yet the outer call can return only once the inner one has and the callback is
// done, so "inner" is recorded first.
TEST(ModalDialog, NestedLoopsEndedFromOutsideReturnInnermostFirst) {
    std::vector<std::pair<std::string, INT_PTR>> returns;
    int seen = 0;
    TimedDialog outer(0, [&](TimedDialog*) {
        TimedDialog inner(0, [&](TimedDialog*) {
            // The re-login path: walk the windows in z-order and end every running dialog with 1013.
            std::vector<HWND> dialogs = DialogsInZOrder();
            seen = static_cast<int>(dialogs.size());
            for (HWND h : dialogs) EXPECT_TRUE(::EndDialog(h, 1013));
        });
        returns.emplace_back("inner", inner.DoModal());
    });
    returns.emplace_back("outer", outer.DoModal());
    EXPECT_EQ(seen, 2);
    ASSERT_EQ(returns.size(), 2u);
    EXPECT_EQ(returns[0], std::make_pair(std::string("inner"), INT_PTR(1013)));
    EXPECT_EQ(returns[1], std::make_pair(std::string("outer"), INT_PTR(1013)));
}

TEST(MessageBoxTest, YesNoAnswersAndIsDetectableWhileOpen) {
    for (int answer : {IDYES, IDNO}) {
        // Stays -1 if the callback never ran, which the check for 1 then reveals.
        int openSeen = -1;
        Later::Run(20, [&] {
            openSeen = GetOpenMessageBoxCount();
            std::vector<HWND> boxes = DialogsInZOrder();
            ASSERT_FALSE(boxes.empty());
            // A plain box is a dialog window but no object of the dialog class.
            EXPECT_EQ(dynamic_cast<CDialog*>(CWnd::FromHandle(boxes.front())), nullptr);
            CBitmap shot;
            if (answer == IDYES && CaptureWindow(boxes.front(), shot))
                SaveSnapshot("message-box-yes-no", shot.GetWidth(), shot.GetHeight(), shot.GetBits(), shot.GetWidth() * 4);
            ::SendMessage(boxes.front(), WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        });
        EXPECT_EQ(AfxMessageBox(u"Switch the account?", MB_YESNO | MB_ICONQUESTION), answer);
        EXPECT_EQ(openSeen, 1);
        EXPECT_EQ(GetOpenMessageBoxCount(), 0);
    }
    // Escape on a Yes/No box does nothing; on an OK/Cancel box it cancels.
    Later::Run(20, [&] {
        HWND box = DialogsInZOrder().front();
        MSG esc{box, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        CWnd::WalkPreTranslateTree(nullptr, &esc);
        // Still open after Escape, so the box needs the IDNO command below to let MessageBox
        // return.
        EXPECT_TRUE(IsWindow(box));
        ::SendMessage(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    });
    EXPECT_EQ(MessageBox(nullptr, u"text", u"caption", MB_YESNO), IDNO);
    Later::Run(20, [&] {
        HWND box = DialogsInZOrder().front();
        MSG esc{box, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        CWnd::WalkPreTranslateTree(nullptr, &esc);
    });
    EXPECT_EQ(MessageBox(nullptr, u"text", nullptr, MB_OKCANCEL), IDCANCEL);
    // Ended from outside, as the trade reset ends the dialogs it finds.
    Later::Run(20, [&] { EXPECT_TRUE(::EndDialog(DialogsInZOrder().front(), IDCANCEL)); });
    // The result given to EndDialog comes back as it is, even though an MB_OK box has no Cancel
    // button.
    EXPECT_EQ(AfxMessageBox(u"Order sent.", MB_OK), IDCANCEL);
}
