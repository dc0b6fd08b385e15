/*
 * Exercises the formula edit box: finding the word at a character position, the delayed tip for
 * that word, and the edit menu. The fixture puts the box into a visible popup host and loads the
 * function help before any test looks for a tip. Tip tests switch to a test clock and advance it
 * by hand, so delays can be checked to the millisecond. The menu test uses a one-shot timer
 * instead, because it has to act while the menu is holding up the calling code.
 */
#include <gtest/gtest.h>

#include "FormulaUiTestSupport.h"
#include "formula_ui/FunctionHelp.h"
#include "formula_ui/RichEditFormular.h"
#include "platform/Desktop.h"
#include "platform/Menu.h"
#include "platform/dlg/MenuInternal.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

using namespace formula_ui_test;

// Global because the timer procedure is a plain function and has no way to receive a capture.
std::function<void()> g_whileOpen;
// Kills its timer before doing anything else, so that it fires once for each time it is set, even
// if the callback takes long.
void OpenMenuTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hwnd, id);
    if (g_whileOpen)
        g_whileOpen();
}

class FormulaTextBoxTest : public FormulaUiTest {
protected:
    // The base fixture comes first. A failed ASSERT here ends the setup, and gtest then skips the
    // test body.
    void SetUp() override {
        FormulaUiTest::SetUp();
        LoadFunctionHelpTexts();
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"formula box host", WS_POPUP | WS_VISIBLE, CRect(100, 100, 520, 300),
                                  nullptr, 0));
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_BORDER, CRect(5, 5, 410, 190), &host, 922));
    }
    // Returns to the real clock first, then removes windows from the inside out: tip, box, host.
    // The tip has a window only after a mouse move has made one, hence the handle check.
    void TearDown() override {
        UseTestClock(FALSE);
        box.m_tip.Hide();
        if (box.m_tip.m_hWnd)
            box.m_tip.DestroyWindow();
        box.DestroyWindow();
        host.DestroyWindow();
        FormulaUiTest::TearDown();
    }
    // The middle of character i, in the box's client coordinates.
    CPoint At(int i) {
        // Averages the left edges of characters i and i + 1: edges at 20 and 28 give x = 24. Both
        // must be on the same line, or the average falls somewhere else.
        const CPoint left = box.PosFromChar(static_cast<UINT>(i));
        const CPoint right = box.PosFromChar(static_cast<UINT>(i + 1));
        return CPoint((left.x + right.x) / 2, left.y + 4);
    }
    CWnd host;
    CRichEditFormular box;
};

TEST_F(FormulaTextBoxTest, TheWordUnderThePositionTakesTheArgumentOfTheSixQuoteFunctions) {
    // 0         1         2         3         4         5
    // 0123456789012345678901234567890123456789012345678901234567
    // ma(close,5)+MAX(c,1)+BIDPRICE(2)+DYNAINFO(7)+周期 + 12
    box.SetWindowText(u"ma(close,5)+MAX(c,1)+BIDPRICE(2)+DYNAINFO(7)+周期 + 12");
    struct Case {
        int pos;
        const char16_t* word;
    };
    // Position 13 gives MAX without its argument, while 21 and 28, the first and last letters of
    // BIDPRICE, give "BIDPRICE(2)". Position 45 gives a single Chinese character, not the pair.
    // The text has 52 characters, so 52 is just past the end and 200 far beyond; both give an
    // empty word.
    const Case cases[] = {
        {0, u"ma"},           {1, u"ma"},           {3, u"close"}, {2, u""},  {13, u"MAX"}, {21, u"BIDPRICE(2)"},
        {28, u"BIDPRICE(2)"}, {33, u"DYNAINFO(7)"}, {45, u"周"},   {48, u""}, {50, u"12"},  {52, u""},
        {200, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.GetWordAt(c.pos), CString(c.word)) << c.pos;
}

TEST_F(FormulaTextBoxTest, TheTipShowsTheRowOfTheWord200MillisecondsAfterTheMouseStops) {
    box.SetWindowText(u"a:ma(close,5)+max(c,1)+bidprice(2);");
    box.SetFocus();
    // From here time moves by AdvanceTestClock, which makes the 199 and 1 millisecond steps below
    // exact.
    UseTestClock(TRUE);
    box.SendMessage(WM_MOUSEMOVE, 0, PointParam(At(2).x, At(2).y)); // makes the tip window
    ASSERT_NE(box.m_tip.m_hWnd, nullptr);
    struct Case {
        int pos;
        const char16_t* first; // null: no tip
        const char16_t* second;
    };
    // Position 2 is in "ma", 15 in "max" and 27 in "bidprice". The names are typed in lower case
    // but the tip shows them in upper case.
    const Case cases[] = {
        {2, u"MA(X,N)", u"计算X的N天移动平均值"},
        {15, u"MAX(X,N)", u"较大值"},
        {27, u"BIDPRICE(2)", u"委买价2"},
        {13, nullptr, nullptr}, // "+"
        {11, nullptr, nullptr}, // the number 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        // Otherwise a tip left from the previous case would fail the check at 199 milliseconds.
        box.m_tip.Hide();
        box.SendMessage(WM_MOUSEMOVE, 0, PointParam(At(c.pos).x, At(c.pos).y));
        // 199 + 1 = 200: one millisecond early there must be no tip, and the next one brings it.
        AdvanceTestClock(199);
        EXPECT_FALSE(box.m_tip.IsWindowVisible());
        AdvanceTestClock(1);
        EXPECT_EQ(box.m_tip.IsWindowVisible() != FALSE, c.first != nullptr);
        if (!c.first)
            continue;
        ASSERT_EQ(box.m_tip.GetLines().size(), 2u);
        EXPECT_EQ(box.m_tip.GetLines()[0], CString(c.first));
        EXPECT_EQ(box.m_tip.GetLines()[1], CString(c.second));
        CRect rc;
        box.m_tip.GetWindowRect(&rc);
        CPoint mouse = At(c.pos);
        box.ClientToScreen(&mouse);
        // The tip's corner lies 15 pixels right of and below the mouse, in screen coordinates: a
        // mouse at (300, 200) puts it at (315, 215).
        EXPECT_EQ(rc.TopLeft(), CPoint(mouse.x + 15, mouse.y + 15));
    }
}

TEST_F(FormulaTextBoxTest, AKeyHidesTheTipAndReachesTheBox) {
    box.SetWindowText(u"a:ma(close,5);");
    box.SetFocus();
    // A known caret position, so that the effect of the key can be read from the selection later.
    box.SetSel(0, 0);
    UseTestClock(TRUE);
    box.SendMessage(WM_MOUSEMOVE, 0, PointParam(At(2).x, At(2).y));
    // Repeats the move, as in the test above: the first one makes the tip window, the second is
    // the one whose delay is waited out.
    box.SendMessage(WM_MOUSEMOVE, 0, PointParam(At(2).x, At(2).y));
    AdvanceTestClock(200);
    ASSERT_TRUE(box.m_tip.IsWindowVisible());
    EXPECT_FALSE(SaveWindow(box.m_tip, "formula_tip").empty());
    EXPECT_EQ(WindowPixel(box.m_tip, 1, 1), RGB(255, 255, 220));
    // Posted, not sent, so the key passes through the message queue as a real one does; PumpFor
    // then lets it be handled.
    box.PostMessage(WM_KEYDOWN, VK_RIGHT, 0);
    PumpFor(30);
    EXPECT_FALSE(box.m_tip.IsWindowVisible());
    long start = -1, end = -1;
    box.GetSel(start, end);
    // The caret went from 0 to 1, so the key was not swallowed by hiding the tip.
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
}

TEST_F(FormulaTextBoxTest, EditMenuEnablesWhatCanActAndItsCommandsEdit) {
    box.SetWindowText(u"a:ma(close,5);");
    // With an empty clipboard the first Paste must be disabled; the Cut further down fills it for
    // the last one.
    SetClipboardText(u"");
    struct Case {
        long selStart, selEnd;
        UINT command;
        bool enabled;
        const char16_t* after;
    };
    // The rows build on each other, so their order matters. Clearing 0 to 2 removes "a:", cutting
    // 0 to 2 then takes "ma" and leaves "(close,5);", and pasting at 0 puts "ma" back.
    const Case cases[] = {
        {0, 0, ID_FORMULA_EDIT_PASTE, false, u"a:ma(close,5);"},
        {0, 0, ID_FORMULA_EDIT_CLEAR, false, u"a:ma(close,5);"},
        {0, 2, ID_FORMULA_EDIT_CLEAR, true, u"ma(close,5);"},
        {0, 0, ID_FORMULA_EDIT_SELECT_ALL, true, u"ma(close,5);"},
        {0, 2, ID_FORMULA_EDIT_CUT, true, u"(close,5);"},
        {0, 0, ID_FORMULA_EDIT_PASTE, true, u"ma(close,5);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        box.SetSel(c.selStart, c.selEnd);
        bool chosen = false;
        // Choose the item while the menu is open; a grayed item cannot be chosen, and the menu is closed.
        g_whileOpen = [&] {
            chosen = menuimpl::ChooseOpenMenuItem(c.command);
            // Without this a refused item would leave the menu open and ShowEditMenu would not
            // return.
            if (!chosen)
                EndMenu();
        };
        ::SetTimer(host.m_hWnd, 77, 30, &OpenMenuTimer);
        // Holds up the test until the menu closes, which is why the timer is set beforehand.
        box.ShowEditMenu(CPoint(150, 150));
        // Lets messages still queued after the menu closes be handled before the text is read.
        PumpFor(20);
        EXPECT_EQ(chosen, c.enabled);
        EXPECT_EQ(box.GetTextRange(0, -1), CString(c.after));
    }
}

} // namespace
