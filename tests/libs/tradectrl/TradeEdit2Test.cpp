#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "tradectrl/TradeEdit2.h"

namespace {

constexpr UINT kEditId = 1338;

// Counts the EN_CHANGE notifications that reach the parent.
class EditParent : public ParentWnd {
public:
    int changes = 0;
    CTradeEdit2* stepped = nullptr; // stepped by 0.01 on the Up and Down keys, as a ticket steps its lots
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (stepped && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) &&
            ::GetFocus() == stepped->m_hWnd) {
            if (pMsg->wParam == VK_UP)
                stepped->AddValue(0.01);
            else
                stepped->MinusValue(0.01);
        }
        return ParentWnd::PreTranslateMessage(pMsg);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE)
            ++changes;
        return ParentWnd::OnCommand(wParam, lParam);
    }
};

class TradeEdit2Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 200, 60)));
        ASSERT_TRUE(
            edit.Create(WS_CHILD | WS_VISIBLE | ES_CENTER | ES_MULTILINE, CRect(10, 10, 120, 34), &parent, kEditId));
    }
    void Range(double min, double max, int decimals, BOOL integer) {
        edit.m_dMin = min;
        edit.m_dMax = max;
        edit.m_nDecimals = decimals;
        edit.m_bInteger = integer;
    }
    // Types the characters one by one as the keyboard does.
    CString Type(const char16_t* keys) {
        edit.SetFocus();
        for (const char16_t* p = keys; *p; ++p)
            edit.SendMessage(WM_CHAR, *p, 1);
        PumpFor(5);
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    CString Text() {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    EditParent parent;
    CTradeEdit2 edit;
};

TEST_F(TradeEdit2Test, TypedTextStaysANumberInsideTheRange) {
    struct Case {
        double min, max;
        int decimals;
        BOOL integer;
        const char16_t* start;
        const char16_t* keys;
        const char16_t* shown;
    } cases[] = {
        {0, 50, 2, FALSE, u"", u"1.25", u"1.25"},
        {0, 50, 2, FALSE, u"", u"1.257", u"1.25"}, // a third decimal is refused
        {0, 50, 2, FALSE, u"", u"1a", u"1"},       // letters are refused
        {0, 50, 2, FALSE, u"", u"1..", u"1."},     // one point only
        {0, 50, 2, FALSE, u"", u"-1", u"1"},       // no minus without a negative minimum
        {0, 50, 2, FALSE, u"", u"60", u"50.00"},   // above the maximum: the maximum
        {0, 30, 0, TRUE, u"", u"2.5", u"25"},      // integer mode refuses the point
        {0, 30, 0, TRUE, u"", u"45", u"30"},
        {-999999, 999999, 1, FALSE, u"", u"-12.5", u"-12.5"},
        {-5, 5, 0, TRUE, u"", u"-9", u"-5"}, // below a negative minimum: the minimum
    };
    for (const Case& c : cases) {
        Range(c.min, c.max, c.decimals, c.integer);
        edit.SetWindowTextW(c.start);
        EXPECT_EQ(Type(c.keys), CString(c.shown)) << CStringToUtf8(CString(c.keys));
    }
}

TEST_F(TradeEdit2Test, StepsFromTheShownNumberAndEveryTextSetIsReported) {
    Range(0, 50, 2, FALSE);
    parent.changes = 0;
    edit.SetWindowTextW(u"");
    EXPECT_EQ(parent.changes, 1);
    edit.SetWindowTextW(u""); // the same text is reported again
    EXPECT_EQ(parent.changes, 2);
    edit.AddValue(0.01); // empty counts 0
    EXPECT_EQ(Text(), CString(u"0.01"));
    EXPECT_EQ(parent.changes, 3);
    edit.MinusValue(0.05); // held at the minimum
    EXPECT_EQ(Text(), CString(u"0.00"));
    edit.SetWindowTextW(u"49.995");
    edit.AddValue(0.01);
    EXPECT_EQ(Text(), CString(u"50.00"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), 50.0);

    Range(0, 30, 0, TRUE);
    edit.SetWindowTextW(u"29");
    edit.AddValue(1);
    edit.AddValue(1);
    EXPECT_EQ(Text(), CString(u"30"));
    edit.MinusValue(1.0);
    EXPECT_EQ(Text(), CString(u"29"));

    parent.changes = 0;
    Range(0, 50, 2, FALSE);
    edit.SetWindowTextW(u"1");
    parent.changes = 0;
    Type(u"x"); // a refused key changes nothing the parent hears of
    EXPECT_EQ(parent.changes, 0);
    EXPECT_EQ(Text(), CString(u"1"));
}

// The wheel over the focused input steps it as its owner steps it for the Up and Down keys, a step a notch, within its
// range; over an input without the focus it changes nothing.
TEST_F(TradeEdit2Test, TheWheelStepsTheFocusedInputAsItsOwnersArrowKeysDo) {
    Range(0, 0.25, 2, FALSE);
    parent.stepped = &edit;
    edit.SetWindowTextW(u"0.20");
    CRect box;
    edit.GetWindowRect(&box);
    auto wheel = [&](int notches) {
        SimulateMouseInput(WM_MOUSEWHEEL, box.CenterPoint(), static_cast<UINT>(MAKEWPARAM(0, notches * WHEEL_DELTA)));
        PumpFor(10);
        return Text();
    };
    parent.SetFocus();
    EXPECT_EQ(wheel(1), CString(u"0.20"));
    edit.SetFocus();
    EXPECT_EQ(wheel(2), CString(u"0.22"));
    EXPECT_EQ(wheel(-3), CString(u"0.19"));
    EXPECT_EQ(wheel(9), CString(u"0.25")); // the top of the range holds
    parent.stepped = nullptr;
}

} // namespace
