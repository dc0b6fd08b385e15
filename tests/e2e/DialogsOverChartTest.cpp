// Dialogs opened over the K-line chart as a trader opens them, on an X server of the test's own without a window
// manager (as the demo runs headless), against a tessera-server of the test's own: while the hot-key list or the
// formula manager is open, the screen around it shows the chart as it was before it opened (the candles' ink in a
// band around the dialog, every pixel outside the dialog's rectangle as before); the dialog's edge, which no window
// manager draws there, stands out all around it, so that its margins, of the chart's colour, are seen as the
// dialog's and not as chart with its candles gone; once closed, the chart is whole again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "frame/MainFrame.h"
#include "prefs/DlgHotKey.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"

namespace {

using namespace demo_login;
using xdisplay::ClickWithThePointer;
using xdisplay::Xdotool;

constexpr UINT kHotKeysCommand = 32936; // System -> Hot Keys
constexpr int kBand = 120;              // how far around the dialog the candles are looked at

// The screen as the X server shows it.
struct Screen {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::uint32_t ToRgb(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

Screen GrabScreen(const std::string& name) {
    xdisplay::XConnection x;
    Screen s;
    Picture shot = x.Screen();
    s.pixels = std::move(shot.pixels);
    s.width = shot.width;
    s.height = shot.height;
    std::vector<std::uint32_t> opaque(s.pixels);
    for (std::uint32_t& p : opaque)
        p |= 0xFF000000u;
    if (!opaque.empty())
        SaveSnapshot(name, s.width, s.height, opaque.data(), s.width * 4);
    return s;
}

class DialogsOverChartOnX : public DemoLoginFixture {
protected:
    // The main chart as a K-line chart with its candles on screen.
    CKLineView* KLineChartWithCandles() {
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        if (charts.empty())
            return nullptr;
        CKLineView* view = charts.front();
        const auto candles = [&] {
            return view->GetChartKind() == 0 && view->m_kline.m_bData && view->m_kline.m_bars.nVisible > 0;
        };
        if (!PumpUntil(candles, 30000))
            return nullptr;
        PumpFor(1500);
        return view;
    }
};

struct DialogCase {
    const char* name;
    // Opens the dialog as a trader does, running `whileOpen` on it once it is shown; false when it did not open.
    std::function<bool(CMainFrame*, CKLineView*, const std::function<void(CWnd&)>&)> open;
};

const DialogCase kDialogs[] = {
    {"hot-key-list",
     [](CMainFrame* frame, CKLineView*, const std::function<void(CWnd&)>& whileOpen) {
         WhenModal<CDlgHotKey> script([&](CDlgHotKey& dlg) { whileOpen(dlg); });
         if (!ChooseFromSystemMenu(frame, kHotKeysCommand))
             return false;
         PumpUntil([&] { return script.runs > 0; }, 10000);
         return script.runs > 0;
     }},
    {"formula-manager",
     [](CMainFrame*, CKLineView* chart, const std::function<void(CWnd&)>& whileOpen) {
         WhenModal<CKlineIndicatorsManage> script([&](CKlineIndicatorsManage& dlg) { whileOpen(dlg); });
         CRect rc;
         chart->GetWindowRect(&rc);
         if (!ClickWithThePointer(CPoint(rc.left + 40, rc.bottom - 40)) || !Xdotool("key ctrl+f"))
             return false;
         PumpUntil([&] { return script.runs > 0; }, 10000);
         return script.runs > 0;
     }},
};

} // namespace

TEST_F(DialogsOverChartOnX, TheCandlesAroundAnOpenDialogStayAndItsEdgeShows) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CKLineView* chart = KLineChartWithCandles();
    ASSERT_NE(chart, nullptr) << "no K-line chart with candles";
    const std::uint32_t edge = ToRgb(GetSysColor(COLOR_WINDOWFRAME));

    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        PumpFor(1000);
        const std::string name = std::string("dialog-over-chart-") + c.name;
        const Screen before = GrabScreen(name + "-before");
        ASSERT_FALSE(before.pixels.empty());
        CRect dialogRect;
        Screen shown;
        ASSERT_TRUE(c.open(m_frame, chart, [&](CWnd& dlg) {
            PumpFor(1000);
            dlg.GetWindowRect(&dialogRect);
            shown = GrabScreen(name + "-shown");
        })) << "the dialog did not open";
        ASSERT_FALSE(shown.pixels.empty());
        PumpFor(1000);
        const Screen after = GrabScreen(name + "-closed");
        ASSERT_FALSE(after.pixels.empty());

        // Around the dialog: the candles' ink as before, every pixel as before.
        CRect chartRect;
        chart->GetWindowRect(&chartRect);
        CRect band = dialogRect;
        band.InflateRect(kBand, kBand);
        band.IntersectRect(&band, &chartRect);
        const std::uint32_t background = before.At(chartRect.left + 2, chartRect.top + chartRect.Height() / 2);
        int changed = 0, inkBefore = 0, inkShown = 0;
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = band.left; x < band.right; ++x) {
                if (dialogRect.PtInRect(CPoint(x, y)))
                    continue;
                changed += before.At(x, y) != shown.At(x, y);
                inkBefore += before.At(x, y) != background;
                inkShown += shown.At(x, y) != background;
            }
        EXPECT_GT(inkBefore, 1000) << "no candles around the dialog's place";
        EXPECT_EQ(inkShown, inkBefore);
        EXPECT_EQ(changed, 0) << "pixels around the dialog changed while it was open";

        // The dialog's edge stands out from the chart, all around it: its face has the chart's colour, and its
        // margins would pass for the chart's own with the candles gone.
        int edgeMissing = 0;
        for (int x = dialogRect.left; x < dialogRect.right; ++x)
            edgeMissing += (shown.At(x, dialogRect.top) != edge) + (shown.At(x, dialogRect.bottom - 1) != edge);
        for (int y = dialogRect.top; y < dialogRect.bottom; ++y)
            edgeMissing += (shown.At(dialogRect.left, y) != edge) + (shown.At(dialogRect.right - 1, y) != edge);
        EXPECT_EQ(edgeMissing, 0) << "pixels of the dialog's edge are not the window frame's colour";
        EXPECT_NE(background, edge);

        // Closed: the chart is whole again where the dialog was.
        int notBack = 0;
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = band.left; x < band.right; ++x)
                notBack += before.At(x, y) != after.At(x, y);
        EXPECT_EQ(notBack, 0) << "the chart did not come back where the dialog was";
    }
}
