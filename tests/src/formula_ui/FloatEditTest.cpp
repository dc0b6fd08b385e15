/*
 * Tests an edit control that lets only a signed decimal number be typed. Characters are sent one
 * at a time as WM_CHAR to a real control in a popup parent, and the resulting text and the number
 * of beeps are compared with a table. Text that is set by the program or pasted skips the filter.
 */
#include "formula_ui/FloatEdit.h"

#include <gtest/gtest.h>

#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

class FloatEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 200, 60)));
        ASSERT_TRUE(edit.Create(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, CRect(10, 10, 150, 34), &parent, 1000));
        edit.SetFocus();
    }
    void TearDown() override {
        edit.DestroyWindow();
        parent.DestroyWindow();
    }
    CString Text() const {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    ParentWnd parent;
    CFloatEdit edit;
};

TEST_F(FloatEditTest, TypedCharactersAreFilteredToASignedDecimalNumber) {
    struct Case {
        const char16_t* start; // set by the program
        int caret;
        const char16_t* typed;
        const char16_t* expected;
        int beeps;
    };
    // Refusals come in two kinds: a misplaced or second minus sign vanishes silently, while other
    // refused characters beep once each. Typing "a +e" after "1" thus gives four beeps and leaves
    // "1". Backspace on an empty field is silent too.
    const Case cases[] = {
        {u"12", 2, u"3", u"123", 0},    {u"", 0, u"-1.5", u"-1.5", 0},
        {u"12", 1, u"-", u"12", 0},     // a sign inside the number goes in and out again
        {u"12", 0, u"-", u"-12", 0},    // in front it stays
        {u"-12", 3, u"-", u"-12", 0},   // a second sign is dropped without a sound
        {u"12.5", 4, u".", u"12.5", 1}, // a second point beeps, also in text the program set
        {u"12", 2, u".5", u"12.5", 0},  {u"1", 1, u"a +e", u"1", 4}, // letters, space and "+" beep
        {u"125", 3, u"\b", u"12", 0},                                // Backspace
        {u"-7", 2, u"\b\b\b", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.start)) + " + " + CStringToUtf8(CString(c.typed)));
        edit.SetWindowText(c.start);
        edit.SetSel(c.caret, c.caret);
        // The beep counter keeps running from case to case, so only the difference counts.
        const int beepsBefore = GetMessageBeepCount();
        for (const char16_t* p = c.typed; *p; ++p)
            edit.SendMessage(WM_CHAR, *p, 1);
        EXPECT_EQ(Text(), CString(c.expected));
        EXPECT_EQ(GetMessageBeepCount() - beepsBefore, c.beeps);
    }
}

TEST_F(FloatEditTest, PastedTextIsNotFiltered) {
    // Holds an inner sign, a second point and a letter, all of which typing would refuse.
    ASSERT_TRUE(SetClipboardText(u"1-2.3.4x"));
    edit.SetWindowText(u"");
    const int beepsBefore = GetMessageBeepCount();
    edit.Paste();
    EXPECT_EQ(Text(), CString(u"1-2.3.4x"));
    EXPECT_EQ(GetMessageBeepCount(), beepsBefore);
}

} // namespace
