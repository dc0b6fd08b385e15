#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "SkinWndSupport.h"
#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "ui/skin/TradeCombobox.h"

namespace {

constexpr UINT kChanged = WM_USER + 931;
constexpr UINT kComboId = 3103;

// Records the box's WM_COMMAND notifications besides the posted messages.
class ComboParent : public ParentWnd {
public:
    int selChanges = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            ++selChanges;
        return ParentWnd::OnCommand(wParam, lParam);
    }
};

class Handler : public ITradeComboboxMessageHandler {
public:
    int changes = 0;
    int lastId = 0;
    void OnComboChange(int nControlId) override {
        ++changes;
        lastId = nControlId;
    }
    void OnComboKillFocus(int) override {}
};

class TradeComboboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages();
        ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 240, 80)));
        ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, CRect(10, 10, 130, 200), &parent,
                                 kComboId));
        combo.m_nNotifyMessage = kChanged;
    }
    void Numeric(int allowDot, int decimals, double max, double min) {
        combo.m_bNumeric = 1;
        combo.m_bAllowDot = allowDot;
        combo.m_nDecimals = decimals;
        combo.m_dMax = max;
        combo.m_dMin = min;
    }
    // The user's edit: the new text, then the box's edit-change notification as the control sends it.
    CString Type(const CString& text) {
        combo.SetWindowText(text);
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(kComboId, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
        PumpFor(10);
        CString now;
        combo.GetWindowText(now);
        return now;
    }
    // Accepts a text as the last valid one.
    void Start(const CString& text) {
        ASSERT_EQ(Type(text), text);
        parent.received.clear();
    }
    ComboParent parent;
    CTradeCombobox combo;
};

struct EditCase {
    const char16_t* previous; // accepted first
    const char16_t* typed;
    const char16_t* shown; // the text the box shows afterwards
    bool reported;
};

} // namespace

// Prices with 2 decimals up to 9999: what each edit leaves in the box and whether it is reported. The whole
// text counts, so a pasted or mid-text letter is refused like a typed one.
TEST_F(TradeComboboxTest, PriceValidationTable) {
    Numeric(1, 2, 9999.0, 0.0);
    const EditCase cases[] = {
        {u"12.34", u"12.345", u"12.34", false},
        {u"1000", u"10000", u"1000", false},
        {u"", u"05", u"5", true},
        {u"5", u"00", u"5", false},
        {u"5", u"00.1", u"5", false},
        {u"", u".", u"0.", false},
        {u"1.2", u"1.2.3", u"1.2", false},
        {u"5", u"", u"", true},
        {u"12", u"1a2", u"12", false},
        {u"12", u"a12", u"12", false},
        {u"12", u"12-", u"12", false},
        {u"", u"0.5", u"0.5", true},
        {u"", u"9999", u"9999", true},
        {u"7", u"0a", u"7", false},
        {u"7", u"012.5", u"7", false},
        {u"", u"12.3", u"12.3", true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.typed)));
        Start(c.previous);
        EXPECT_EQ(Type(c.typed), CString(c.shown));
        EXPECT_EQ(parent.Count(kChanged), c.reported ? 1 : 0);
        EXPECT_EQ(combo.m_strLastValid, CString(c.shown));
    }
}

// Lots: no decimal point, a minimum of 1; a value below it puts the previous text back.
TEST_F(TradeComboboxTest, LotsRangeAndPoint) {
    Numeric(0, 0, 50.0, 1.0);
    Start(u"3");
    EXPECT_EQ(Type(u"3.5"), CString(u"3"));
    EXPECT_EQ(Type(u"51"), CString(u"3"));
    EXPECT_EQ(Type(u"0"), CString(u"3"));
    EXPECT_EQ(parent.Count(kChanged), 0);
    EXPECT_EQ(Type(u"42"), CString(u"42"));
    EXPECT_EQ(parent.Count(kChanged), 1);
}

// The character rule of each mode, for typed characters and whole texts.
TEST_F(TradeComboboxTest, CharacterRuleByMode) {
    // Free text takes everything.
    EXPECT_TRUE(combo.IsTextAdmitted(u"any text, 价格"));
    combo.m_bNumeric = 1;
    EXPECT_TRUE(combo.IsCharAdmitted(u'7'));
    EXPECT_TRUE(combo.IsCharAdmitted(8));
    EXPECT_TRUE(combo.IsCharAdmitted(u'.'));
    EXPECT_FALSE(combo.IsCharAdmitted(u'a'));
    // The point allowed with 0 decimals refuses a typed point.
    combo.m_bAllowDot = 1;
    combo.m_nDecimals = 0;
    EXPECT_FALSE(combo.IsCharAdmitted(u'.'));
    // Alphanumeric: letters and digits.
    combo.m_bAlphanumeric = 1;
    EXPECT_TRUE(combo.IsTextAdmitted(u"Ab12"));
    EXPECT_FALSE(combo.IsTextAdmitted(u"Ab-12"));
    EXPECT_FALSE(combo.IsTextAdmitted(u"价"));
    // The style bit 0x2000 admits everything in alphanumeric mode ...
    combo.ModifyStyle(0, CTradeCombobox::kStyleBit2000);
    EXPECT_TRUE(combo.IsTextAdmitted(u"Ab-12"));
    // ... and outside it the numeric rule holds: digits in, letters out.
    combo.m_bAlphanumeric = 0;
    EXPECT_TRUE(combo.IsTextAdmitted(u"123"));
    EXPECT_TRUE(combo.IsCharAdmitted(8));
    EXPECT_FALSE(combo.IsTextAdmitted(u"1a"));
}

TEST_F(TradeComboboxTest, AlphanumericNumericBoxAndFreeText) {
    Numeric(0, 0, 9999.0, 0.0);
    combo.m_bAlphanumeric = 1;
    Start(u"AB12");
    EXPECT_EQ(Type(u"AB1-2"), CString(u"AB12"));
    EXPECT_EQ(parent.Count(kChanged), 0);
    // Free text: every change is reported as it stands.
    combo.m_bNumeric = 0;
    EXPECT_EQ(Type(u"x.y.z"), CString(u"x.y.z"));
    EXPECT_EQ(parent.Count(kChanged), 1);
}

// A chosen item becomes the text and the last valid text; a handler takes the reports and the parent then
// sees neither the message nor CBN_SELCHANGE.
TEST_F(TradeComboboxTest, SelectionAndHandler) {
    Numeric(1, 2, 9999.0, 0.0);
    combo.AddString(u"1.5");
    combo.AddString(u"2.25");
    combo.SetCurSel(1);
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    PumpFor(10);
    EXPECT_EQ(combo.m_strLastValid, CString(u"2.25"));
    EXPECT_EQ(parent.Count(kChanged), 1);
    EXPECT_EQ(parent.selChanges, 1);
    EXPECT_EQ(Type(u"2.255"), CString(u"2.25"));

    Handler handler;
    combo.m_pHandler = &handler;
    combo.m_nNotifyMessage = 0;
    parent.received.clear();
    combo.SetCurSel(0);
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    EXPECT_EQ(Type(u"3"), CString(u"3"));
    PumpFor(10);
    EXPECT_EQ(handler.changes, 2);
    EXPECT_EQ(handler.lastId, static_cast<int>(kComboId));
    EXPECT_EQ(parent.selChanges, 1);
    EXPECT_TRUE(parent.received.empty());
}

TEST_F(TradeComboboxTest, ColoursAndPicture) {
    SnapshotSheet sheet(2);
    const COLORREF themes[2][4] = {{RGB(42, 42, 43), RGB(230, 230, 230), RGB(90, 90, 96), RGB(0, 0, 0)},
                                   {RGB(255, 255, 255), RGB(40, 40, 40), RGB(170, 176, 184), RGB(0, 0, 0)}};
    for (const auto& t : themes) {
        combo.m_bCustomColors = 1;
        combo.SetColors(t[0], t[1], t[2], t[3]);
        EXPECT_EQ(combo.m_clrFrame, t[2]);
        combo.SetWindowText(u"1850.25");
        parent.fill = t[0] == RGB(42, 42, 43) ? RGB(30, 30, 32) : RGB(240, 240, 240);
        parent.Invalidate();
        combo.Invalidate();
        sheet.Add(parent);
        if (t[0] == RGB(42, 42, 43)) {
            // The dark colours reach the whole box: no light frame, field or arrow button is left.
            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            ASSERT_TRUE(CaptureWindowPixels(combo.m_hWnd, pixels, width, height));
            int light = 0;
            for (std::uint32_t p : pixels)
                light += std::min({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu}) > 235;
            EXPECT_EQ(light, 0);
        }
    }
    EXPECT_FALSE(sheet.Save("skin2_trade_combobox").empty());
}
