// The drawn-line properties dialog: the time of day by the chart's period, the cut prices, the one-point layout,
// Cancel, and its picture in both themes.

#include "charts/drawing/DlgDrawlineProprety.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "core/ColorManager.h"

namespace {

// Private message that starts the script: OnInitDialog posts it and WindowProc answers it before
// the base class can see it.
constexpr UINT kRunScript = WM_APP + 62;
// 2023-11-14 22:13:57 UTC: a time with seconds (the local zone differs from UTC by whole minutes).
constexpr std::int64_t kTime = 1700000037;

// The dialog runs the test's script once its modal loop is up; the script ends it.
class ScriptedDlg : public CDlgDrawlineProprety {
public:
    std::function<void(ScriptedDlg&)> script;
    // The message is posted, not sent, so it waits in the queue until OnInitDialog has returned
    // and the modal loop fetches it. Sent directly, the script would run in the middle of the
    // initialisation.
    BOOL OnInitDialog() override {
        const BOOL result = CDlgDrawlineProprety::OnInitDialog();
        PostMessage(kRunScript);
        return result;
    }
    // Pumping first lets messages that are already waiting be handled before the script reads the
    // dialog. With no script set nothing here closes the dialog, and DoModal would not return.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunScript) {
            PumpFor(20);
            if (script)
                script(*this);
            return 0;
        }
        return CDlgDrawlineProprety::WindowProc(message, wParam, lParam);
    }
    CString Item(UINT id) {
        CString text;
        GetDlgItemText(id, text);
        return text;
    }
    // A control that does not exist counts as not shown. IsWindowVisible also asks for visible
    // parents, so the answer is meaningful only while the dialog itself is on screen.
    bool Shown(UINT id) {
        CWnd* w = GetDlgItem(id);
        return w && w->IsWindowVisible();
    }
};

class DlgDrawlinePropretyTest : public testing::Test {
protected:
    // The language folder is static state of CTextRes: it has to be set before a dialog loads its
    // texts, and TearDown sets it back so that it does not leak into other tests.
    void SetUp() override {
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        RegisterResourceImages();
    }
    void TearDown() override { CTextRes::SetLangDir(CString()); }
};

} // namespace

TEST_F(DlgDrawlinePropretyTest, TimeOfDayByPeriod) {
    struct Case {
        int period;
        int seconds; // of 10:11:12
    };
    // 10:11:12 is 10 x 3600 + 11 x 60 + 12 = 36672 seconds. Periods 1, 4, 16, 35 and 36 drop the
    // 12 seconds, periods 17, 37 and 38 drop the minutes as well, and the others listed keep the
    // full time.
    const Case cases[] = {{1, 36660},  {4, 36660},  {16, 36660}, {35, 36660}, {36, 36660}, {17, 36000}, {37, 36000},
                          {38, 36000}, {-1, 36672}, {5, 36672},  {8, 36672},  {15, 36672}, {6, 36672}};
    for (const Case& c : cases)
        EXPECT_EQ(CDlgDrawlineProprety::TimeOfDayOffset(c.period, 10, 11, 12), c.seconds) << c.period;
}

// OK returns the pickers' times by the period and the prices as the edits show them, cut at seven decimals.
TEST_F(DlgDrawlinePropretyTest, OkReturnsTimesByPeriodAndCutPrices) {
    struct Case {
        int period;
        std::int64_t expected;
        bool pickersEnabled;
    };
    // kTime % 60 is 57, so period 16 returns 1700000037 - 57 = 1699999980. Period -1 keeps the
    // seconds, and period 5 has its pickers disabled and returns the times unchanged.
    const Case cases[] = {{16, kTime - kTime % 60, true}, {-1, kTime, true}, {5, kTime, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        ScriptedDlg dlg;
        dlg.m_nPeriodCode = c.period;
        dlg.m_nToolType = 0;
        dlg.m_tFirst = kTime;
        dlg.m_tSecond = kTime + 3600;
        // The eighth decimal is 8, so cutting gives 1.1234567 where rounding would give 1.1234568;
        // the value tells the two apart.
        dlg.m_dFirstPrice = 1.123456789;
        dlg.m_dSecondPrice = 3245.5;
        bool enabled = true;
        CString first, second, caption;
        // The controls exist only while the dialog is open, so the script copies their state into
        // locals for the checks after DoModal. The click comes last because it ends the dialog.
        dlg.script = [&](ScriptedDlg& d) {
            enabled = d.GetDlgItem(CDlgDrawlineProprety::IDC_FIRST_TIME)->IsWindowEnabled() != FALSE;
            first = d.Item(CDlgDrawlineProprety::IDC_FIRST_PRICE);
            second = d.Item(CDlgDrawlineProprety::IDC_SECOND_PRICE);
            d.GetWindowText(caption);
            d.SendMessage(CDlgDrawlineProprety::WM_OK_CLICK);
        };
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(enabled, c.pickersEnabled);
        EXPECT_EQ(dlg.m_tFirst, c.expected);
        EXPECT_EQ(dlg.m_tSecond, c.expected + 3600);
        EXPECT_EQ(first, CString(u"1.1234567"));
        EXPECT_EQ(second, CString(u"3245.5"));
        EXPECT_DOUBLE_EQ(dlg.m_dFirstPrice, 1.1234567);
        EXPECT_EQ(caption, LoadResText(50251));
    }
}

// With the chart's decimals the prices show as the chart prints them, and every row label stands whole in its
// rectangle in the three languages.
TEST_F(DlgDrawlinePropretyTest, PricesWithTheChartsDecimalsAndWholeLabels) {
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        // The language belongs to a singleton, so it is chosen before the dialog is built and put
        // back to 0 after the loop.
        CTextRes::GetInstance()->SetLangType(lang);
        ScriptedDlg dlg;
        dlg.m_nPeriodCode = 16;
        dlg.m_nToolType = 0;
        dlg.m_tFirst = kTime;
        dlg.m_tSecond = kTime + 600;
        // With two decimals this rounds to 20963.21, where a cut would show 20963.20.
        dlg.m_dFirstPrice = 20963.205f; // a float price: 20963.2050781...
        dlg.m_dSecondPrice = 20970.5f;
        dlg.m_nPriceDigits = 2;
        CString first, second;
        std::vector<int> room, needed;
        dlg.script = [&](ScriptedDlg& d) {
            first = d.Item(CDlgDrawlineProprety::IDC_FIRST_PRICE);
            second = d.Item(CDlgDrawlineProprety::IDC_SECOND_PRICE);
            // The widths are measured in the dialog's own label font, since the default font of
            // the DC would give other extents. The old font goes back before the DC is released.
            CClientDC dc(&d);
            CFont* old = dc.SelectObject(&d.m_labelFont);
            const UINT numbers[6] = {50246, 50247, 50248, 50249, 50247, 50248};
            for (int i = 0; i < 6; ++i) {
                room.push_back(d.m_rcLabels[i].right - d.m_rcLabels[i].left);
                needed.push_back(dc.GetTextExtent(CTextRes::GetInstance()->LoadStringW(numbers[i])).cx);
            }
            dc.SelectObject(old);
            d.Invalidate();
            d.UpdateWindow();
            PumpFor(30);
            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            // The picture is a by-product: a failed capture skips the saving and does not fail the
            // test.
            if (CaptureWindowPixels(d.m_hWnd, pixels, width, height))
                SaveSnapshot("drawing-properties-language-" + std::to_string(lang), width, height, pixels.data(),
                             width * 4);
            d.SendMessage(CDlgDrawlineProprety::WM_CANCEL_CLICK);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(first, CString(u"20963.21"));
        EXPECT_EQ(second, CString(u"20970.50"));
        // Guards the indexing below, and fails if the script did not run.
        ASSERT_EQ(room.size(), 6u);
        for (int i = 0; i < 6; ++i)
            EXPECT_GE(room[i], needed[i]) << "label " << i;
    }
    CTextRes::GetInstance()->SetLangType(0);
}

// One-point tools: the second row is hidden and the dialog is shorter; Cancel returns Cancel.
TEST_F(DlgDrawlinePropretyTest, OnePointLayoutAndCancel) {
    // Indexed by type == 22: element 0 is the two-point height, element 1 the one-point height.
    int heights[2] = {};
    for (int type : {0, 22}) {
        ScriptedDlg dlg;
        dlg.m_nPeriodCode = 16;
        dlg.m_nToolType = type;
        dlg.m_tFirst = kTime;
        // Both start at the opposite of the one-point result, so a script that did not run cannot
        // pass.
        bool secondShown = true, firstShown = false;
        dlg.script = [&](ScriptedDlg& d) {
            CRect rc;
            d.GetWindowRect(&rc);
            heights[type == 22] = rc.Height();
            secondShown = d.Shown(CDlgDrawlineProprety::IDC_SECOND_PRICE);
            firstShown = d.Shown(CDlgDrawlineProprety::IDC_FIRST_PRICE);
            d.SendMessage(CDlgDrawlineProprety::WM_CANCEL_CLICK);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(firstShown);
        EXPECT_EQ(secondShown, type != 22) << type;
        EXPECT_EQ(dlg.m_bOnePoint, type == 22 ? TRUE : FALSE);
    }
    EXPECT_LT(heights[1], heights[0] - 20);
}

// The dialog in both themes: the background is theme colour 48; the picture is saved for looking at.
TEST_F(DlgDrawlinePropretyTest, PictureInBothThemes) {
    for (int theme : {0, 1}) {
        // The theme is held by two singletons; both are set before the dialog exists and both
        // return to 0 after the loop.
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        ScriptedDlg dlg;
        dlg.m_nPeriodCode = 16;
        dlg.m_tFirst = kTime;
        dlg.m_tSecond = kTime + 600;
        dlg.m_dFirstPrice = 1925.25;
        dlg.m_dSecondPrice = 1931.5;
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        dlg.script = [&](ScriptedDlg& d) {
            d.Invalidate();
            d.UpdateWindow();
            PumpFor(30);
            CaptureWindowPixels(d.m_hWnd, pixels, width, height);
            d.SendMessage(CDlgDrawlineProprety::WM_CANCEL_CLICK);
        };
        dlg.DoModal();
        ASSERT_GT(width, 0);
        SaveSnapshot(theme ? "drawing-properties-light" : "drawing-properties-dark", width, height, pixels.data(),
                     width * 4);
        // Takes a pixel three in from the edge. It is packed as 0xRRGGBB while a COLORREF keeps
        // red in the low byte, so the channels are taken apart and rebuilt: 0x112233 becomes
        // RGB(0x11, 0x22, 0x33).
        const std::uint32_t p = pixels[static_cast<std::size_t>(height - 3) * width + 3];
        EXPECT_EQ(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), CColorManager::GetInstance()->GetColor(48))
            << theme;
    }
    CColorManager::GetInstance()->m_nTheme = 0;
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
}
