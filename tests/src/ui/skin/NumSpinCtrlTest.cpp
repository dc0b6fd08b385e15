#include <gtest/gtest.h>

#include "SkinWndSupport.h"
#include "platform/Controls.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "ui/skin/NumSpinCtrl.h"

namespace {

class NumSpinCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 200, 60)));
        ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 90, 32), &parent, 501));
    }
    // A spin next to the edit with the given style, range and step.
    void Make(DWORD style, double min, double max, double step) {
        spin.m_dMinVal = min;
        spin.m_dMaxVal = max;
        spin.m_dStep = step;
        ASSERT_TRUE(spin.Create(WS_VISIBLE | style, CRect(90, 10, 106, 32), &parent, 502));
        spin.SetBuddy(&edit);
        spin.ApplyRange();
    }
    // One arrow click from the given buddy text; returns the new buddy text.
    CString Click(const CString& from, int delta) {
        edit.SetWindowText(from);
        spin.Step(delta);
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    ParentWnd parent;
    CEdit edit;
    CNumSpinCtrl spin;
};

} // namespace

TEST_F(NumSpinCtrlTest, IntegerRangeFromStep) {
    Make(0, 0.0, 1.0, 0.001);
    EXPECT_EQ(spin.m_nIntRange, 1000);
    int lo = -1, hi = -1;
    spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1000);
    spin.m_dStep = 0.00001;
    spin.ApplyRange();
    EXPECT_EQ(spin.m_nIntRange, 32767);
    // A step of 0 (owners call ApplyRange right after changing it) keeps the range it had.
    spin.m_dStep = 0.0;
    spin.ApplyRange();
    EXPECT_EQ(spin.m_nIntRange, 32767);
    spin.GetRange32(lo, hi);
    EXPECT_EQ(hi, 32767);
}

TEST_F(NumSpinCtrlTest, FormatValue) {
    struct Case {
        int decimals;
        int trim;
        double value;
        const char16_t* text;
    } cases[] = {
        {2, 1, 1.5, u"1.5"},         {2, 0, 1.5, u"1.50"},       {2, 1, 2.0, u"2"},
        {3, 1, 1e20, u"1e+20"},      {3, 0, 1e20, u"1.000e+20"}, {-1, 1, 0.1 + 0.2, u"0.3"},
        {2, 1, 1850.25, u"1850.25"}, {0, 1, 12.0, u"12"},        {2, 1, 0.0, u"0"},
    };
    for (const Case& c : cases) {
        spin.m_nDecimals = c.decimals;
        spin.m_bTrimTrailingZeros = c.trim;
        EXPECT_EQ(spin.FormatValue(c.value), CString(c.text)) << c.decimals << " " << c.value;
    }
}

// Decimal steps, the clamps at both ends, wrapping, the tolerance at the limit and the start value.
TEST_F(NumSpinCtrlTest, ArrowStepsAndClamps) {
    Make(0, 0.0, 100.0, 1.0);
    EXPECT_EQ(Click(u"100", +1), CString(u"100"));
    EXPECT_EQ(Click(u"99.0000000001", +1), CString(u"100"));
    EXPECT_EQ(Click(u"0", -1), CString(u"0"));
    EXPECT_EQ(Click(u"57", -1), CString(u"56"));

    spin.m_dStep = 0.01;
    spin.m_nDecimals = 2;
    spin.ApplyRange();
    EXPECT_EQ(Click(u"1.23", +1), CString(u"1.24"));
    EXPECT_EQ(Click(u"1.23", -1), CString(u"1.22"));
    EXPECT_EQ(Click(u"0.005", -1), CString(u"0"));
    EXPECT_EQ(Click(u"99.999", +1), CString(u"100"));
    EXPECT_EQ(Click(u"abc", +1), CString(u"0.01"));
}

TEST_F(NumSpinCtrlTest, WrapAndStartValue) {
    Make(UDS_WRAP, 0.0, 100.0, 1.0);
    EXPECT_EQ(Click(u"100", +1), CString(u"0"));
    EXPECT_EQ(Click(u"0", -1), CString(u"100"));
    spin.m_dMaxVal = 9999.0;
    spin.m_dStartValue = 1850.5;
    spin.ApplyRange();
    EXPECT_EQ(Click(u"", +1), CString(u"1851.5"));
    EXPECT_EQ(Click(u"0", -1), CString(u"1849.5"));
    EXPECT_EQ(Click(u"1851.5", +1), CString(u"1852.5"));
}

// With UDS_ARROWKEYS the Up and Down keys typed into the buddy and the wheel over it step from the value it shows
// (typed there or set), by the real step and within the range.
TEST_F(NumSpinCtrlTest, ArrowKeysAndWheelStepFromTheTypedValue) {
    Make(UDS_ARROWKEYS, 0.0, 10.0, 1.0);
    spin.m_nDecimals = 2;
    CRect box;
    edit.GetWindowRect(&box);
    auto text = [&] {
        CString t;
        edit.GetWindowText(t);
        return t;
    };
    struct Case {
        const char16_t* shown;
        UINT key;    // VK_UP or VK_DOWN, or 0 for the wheel
        int notches; // of the wheel
        const char16_t* after;
    } cases[] = {
        {u"8", VK_UP, 0, u"9"},       {u"8.5", VK_UP, 0, u"9.5"},   {u"8.5", VK_DOWN, 0, u"7.5"},
        {u"9.5", VK_UP, 0, u"10"},    {u"10", VK_UP, 0, u"10"},     {u"0.5", VK_DOWN, 0, u"0"},
        {u"4.25", 0, 2, u"6.25"},     {u"4.25", 0, -1, u"3.25"},    {u"9", 0, 3, u"10"},
    };
    edit.SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.shown)));
        edit.SetWindowText(c.shown);
        if (c.key)
            edit.SendMessage(WM_KEYDOWN, c.key, 1);
        else
            SimulateMouseInput(WM_MOUSEWHEEL, box.CenterPoint(), static_cast<UINT>(MAKEWPARAM(0, c.notches * WHEEL_DELTA)));
        PumpFor(10);
        EXPECT_EQ(text(), CString(c.after));
    }
}

// The integer position mirrors where the value lies in the range.
TEST_F(NumSpinCtrlTest, SetPosMirrorsTheValue) {
    Make(0, 0.0, 10.0, 0.5);
    EXPECT_EQ(spin.m_nIntRange, 20);
    spin.SetPos(2.5);
    EXPECT_EQ(spin.GetPos32(), 5);
    EXPECT_DOUBLE_EQ(spin.GetPos(), 2.5);
    spin.SetPos(-1.0);
    EXPECT_EQ(spin.GetPos32(), 0);
    spin.SetPos(11.0);
    EXPECT_EQ(spin.GetPos32(), 20);
    // A new range positions from the buddy's text and leaves the text as the user wrote it.
    edit.SetWindowText(u"5.50");
    spin.ApplyRange();
    EXPECT_EQ(spin.GetPos32(), 11);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(u"5.50"));
    // A spin without a buddy reads 0 and writes nothing.
    CNumSpinCtrl lone;
    EXPECT_EQ(lone.GetPos(), 0.0);
    lone.SetPos(3.0);
    spin.m_nDecimals = 2;
    spin.SetPos(7.5);
    EXPECT_FALSE(SaveWindow(parent, "skin2_num_spin").empty());
}
