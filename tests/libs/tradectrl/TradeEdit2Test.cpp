#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    std::function<void(UINT)> onKey; // each key-down its key handling sees
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (onKey && pMsg->message == WM_KEYDOWN)
            onKey(static_cast<UINT>(pMsg->wParam));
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

// Every key stays as typed, whatever figure the keys make and whatever the box's form and range: the owner's reader
// judges the figure, so no key is dropped and no figure becomes the maximum. Each key reaches the parent as a change.
TEST_F(TradeEdit2Test, EveryKeyStaysAsTyped) {
    struct Case {
        double min, max;
        int decimals;
        BOOL integer;
        const char16_t* keys;
    } cases[] = {
        {0, 50, 2, FALSE, u"1.25"},   {0, 50, 2, FALSE, u"1.257"}, {0, 50, 2, FALSE, u"0.50.01"},
        {0, 50, 2, FALSE, u"1e2"},    {0, 50, 2, FALSE, u"0x10"},  {0, 50, 2, FALSE, u"0,5"},
        {0, 50, 2, FALSE, u"-0.1"},   {0, 50, 2, FALSE, u"100"},   {0, 50, 2, FALSE, u"0.5abc"},
        {0, 50, 2, FALSE, u"\uff15"}, {0, 30, 0, TRUE, u"2.5"},    {-5, 5, 0, TRUE, u"-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.keys)));
        Range(c.min, c.max, c.decimals, c.integer);
        edit.SetWindowTextW(u"");
        parent.changes = 0;
        EXPECT_EQ(Type(c.keys), CString(c.keys));
        EXPECT_EQ(parent.changes, CString(c.keys).GetLength());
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

// A step of the input that has the keys (its owner's Up and Down keys, the wheel, an owner's own step such as an arrow
// beside it) leaves the new value wholly selected wherever the caret stood, so the figure typed next replaces it:
// "0.02", a step up, "1" reads "1", never "10.03".
TEST_F(TradeEdit2Test, AStepLeavesTheNewValueWhollySelectedSoTheNextFigureReplacesIt) {
    Range(0, 50, 2, FALSE);
    parent.stepped = &edit;
    CRect box;
    edit.GetWindowRect(&box);
    const struct Way {
        const char* name;
        std::function<void()> step;
        const char16_t* stepped;
    } ways[] = {
        {"the Up key",
         [] {
             SimulateKeyInput(VK_UP, TRUE);
             SimulateKeyInput(VK_UP, FALSE);
         },
         u"0.03"},
        {"the Down key",
         [] {
             SimulateKeyInput(VK_DOWN, TRUE);
             SimulateKeyInput(VK_DOWN, FALSE);
         },
         u"0.01"},
        {"the wheel",
         [&] { SimulateMouseInput(WM_MOUSEWHEEL, box.CenterPoint(), static_cast<UINT>(MAKEWPARAM(0, WHEEL_DELTA))); },
         u"0.03"},
        {"the owner's step", [&] { edit.AddValue(0.01); }, u"0.03"},
        {"the owner's own text", [&] { edit.SetWindowTextW(u"0.03"); }, u"0.03"},
    };
    for (const Way& way : ways) {
        for (int caret : {0, 2, 4}) {
            SCOPED_TRACE(std::string(way.name) + ", the caret at " + std::to_string(caret));
            edit.SetWindowTextW(u"0.02");
            edit.SetFocus();
            edit.SetSel(caret, caret);
            way.step();
            PumpFor(10);
            ASSERT_EQ(Text(), CString(way.stepped));
            int start = -1, end = -1;
            edit.GetSel(start, end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, 4);
            edit.SendMessage(WM_CHAR, u'1', 1);
            EXPECT_EQ(Text(), CString(u"1"));
        }
    }
    parent.stepped = nullptr;
}

// An input whose owner has no window to see its keys (the one-click strip) steps through its own step function: the
// Up and Down keys and the wheel's notches reach it as +1 and -1 and no further (the parent's key handling never sees
// them), the stepped value wholly selected; a disabled input or one without the function leaves the keys alone.
TEST_F(TradeEdit2Test, AnOwnersStepFunctionTakesTheArrowKeysAndTheWheel) {
    Range(0, 50, 2, FALSE);
    std::vector<int> steps;
    edit.m_fnStep = [&](int direction) {
        steps.push_back(direction);
        edit.AddValue(0.01 * direction);
    };
    int parentSaw = 0;
    parent.onKey = [&](UINT vk) { parentSaw += vk == VK_UP || vk == VK_DOWN; };
    CRect box;
    edit.GetWindowRect(&box);
    edit.SetWindowTextW(u"0.05");
    edit.SetFocus();
    edit.SetSel(4, 4);
    SimulateKeyInput(VK_UP, TRUE);
    SimulateKeyInput(VK_UP, FALSE);
    SimulateKeyInput(VK_DOWN, TRUE);
    SimulateKeyInput(VK_DOWN, FALSE);
    SimulateKeyInput(VK_DOWN, TRUE);
    SimulateKeyInput(VK_DOWN, FALSE);
    SimulateMouseInput(WM_MOUSEWHEEL, box.CenterPoint(), static_cast<UINT>(MAKEWPARAM(0, 2 * WHEEL_DELTA)));
    PumpFor(10);
    EXPECT_EQ(steps, (std::vector<int>{1, -1, -1, 1, 1}));
    EXPECT_EQ(Text(), CString(u"0.06"));
    EXPECT_EQ(parentSaw, 0) << "the parent's key handling saw an arrow the input took";
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    edit.SendMessage(WM_CHAR, u'4', 1);
    EXPECT_EQ(Text(), CString(u"4"));

    edit.EnableWindow(FALSE);
    SimulateKeyInput(VK_UP, TRUE);
    SimulateKeyInput(VK_UP, FALSE);
    PumpFor(10);
    EXPECT_EQ(steps.size(), 5u) << "a disabled input stepped";
    edit.EnableWindow(TRUE);
    edit.m_fnStep = nullptr;
    edit.SetFocus();
    const int before = parentSaw;
    SimulateKeyInput(VK_UP, TRUE);
    SimulateKeyInput(VK_UP, FALSE);
    PumpFor(10);
    EXPECT_EQ(parentSaw, before + 1) << "without a step function the arrow did not pass on to the owner";
    parent.onKey = nullptr;
}

} // namespace
