#pragma once

// What the time-share chart tests share: the K-line chart fixture (a fresh hub with the product, the shipped
// indicator definitions, a plain chart scheme), minute pages filed through the time-share store, and a
// time-share chart hosted on a bare screen.

#include <cmath>
#include <functional>

#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/intraday/ChartGeometry.h"
#include "charts/intraday/FenShiWnd.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "marketdata/MarketTime.h"
#include "marketdata/TradeSessions.h"
#include "src/charts/kline/KLineTestSupport.h"
#include "textres/TextRes.h"

namespace fenshitest {

using klinetest::kCode;
constexpr DWORD kToday = 1705363200u; // 2024-01-16 00:00 UTC, a trading day stamp
constexpr DWORD kDaySeconds = 86400u;

// A colour of the current theme, and one of the chart scheme.
inline COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}
inline COLORREF Chart(int n) {
    return CConfig::GetInstance()->m_clrScheme[n];
}
// A price that rises by a cent from one tick to the next.
inline float Rising(int id) {
    return 100.0f + 0.01f * static_cast<float>(id);
}

// The time the minute slots of a day count from (a day earlier while the "uptrend-1day" switch is on).
inline DWORD SlotBase(DWORD day) {
    return IsUptrendOneDayShift() ? day - kDaySeconds : day;
}

// Files one trading day of the product: minutes 1 .. n - 1 after the day's 00:00 (each stamped with its end)
// priced by the function of the minute index, with the reference price and the step-up and step-down days. The
// store opens the day with the reference price as its minute 0, so the day holds n points.
inline void FileDay(DWORD day, float close, int n, const std::function<float(int)>& price, DWORD stepUp = 0,
                    DWORD stepDown = 0, float volume = 10.0f) {
    std::vector<wire::UptrendPageRow> rows;
    for (int i = 1; i < n; ++i) {
        wire::UptrendPageRow r;
        r.nTime = SlotBase(day) + static_cast<DWORD>(i) * 60u;
        r.fPrice = price(i);
        r.fAverage = r.fPrice;
        r.fVolume = volume + static_cast<float>(i % 7);
        rows.push_back(r);
    }
    wire::UptrendPage head;
    head.nCodeId = kCode;
    head.nDay = day;
    head.fClose = close;
    head.nKept[1] = stepUp;
    head.nKept[2] = stepDown;
    head.nCount = static_cast<std::uint32_t>(rows.size());
    const FeedPage<wire::UptrendPage, wire::UptrendPageRow> page(head, rows);
    ASSERT_TRUE(CData::GetInstance()->m_uptrend.SaveUptrendPage(kCode, day, page.get()));
}

// A gentle wave around the reference.
inline float Wave(int i) {
    return 100.0f + 0.3f * static_cast<float>(std::sin(i / 40.0));
}

constexpr DWORD kFirstTick = kToday + 8 * 3600; // 08:00 of the trading day

// Files ticks firstId .. firstId + n - 1 of the product, one every 20 seconds, priced by the function of the tick
// id, with volumes 1 to 5 unless a volume function is given.
inline void FileTicks(int n, const std::function<float(int)>& price, int firstId = 1,
                      const std::function<float(int)>& volume = nullptr, int code = kCode) {
    std::vector<wire::TickPageEntry> rows;
    for (int id = firstId; id < firstId + n; ++id) {
        wire::TickPageEntry e;
        e.nTime = kFirstTick + static_cast<DWORD>(id) * 20u;
        e.fPrice = price(id);
        e.fVolume = volume ? volume(id) : 1.0f + static_cast<float>(id % 5);
        e.nIndex = static_cast<std::uint32_t>(id);
        rows.push_back(e);
    }
    wire::TickPage head;
    head.nCodeId = static_cast<std::uint32_t>(code);
    head.nCount = static_cast<std::uint32_t>(rows.size());
    const FeedPage<wire::TickPage, wire::TickPageEntry> page(head, rows);
    ASSERT_TRUE(CData::GetInstance()->m_detail.SaveTickPage(code, page.get()));
}

// Theme 0 with the plain dark chart scheme, theme 1 with a light one.
inline void SetChartTheme(int theme) {
    klinetest::SetChartScheme();
    klinetest::SetTheme(theme);
    if (theme == 1) {
        CConfig* config = CConfig::GetInstance();
        config->m_clrScheme[0] = RGB(255, 255, 255);
        config->m_clrScheme[2] = RGB(220, 220, 220);
        config->m_clrScheme[3] = RGB(60, 60, 60);
        config->m_clrScheme[20] = RGB(40, 90, 160);
        config->m_clrScheme[36] = RGB(60, 60, 60);
    }
}

class FenShiTest : public klinetest::ChartTest {
protected:
    void SetUp() override {
        klinetest::ChartTest::SetUp();
        CFenShiWnd::ClearLayoutTemplate();
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        // The morning after the trading day: the days the tests file are over, so the store keeps them whole.
        SetMarketClock(kToday + kDaySeconds + 3600, GetTickCount());
    }
    void TearDown() override {
        CFenShiWnd::ClearLayoutTemplate();
        CTextRes::SetLangDir(CString());
        klinetest::ChartTest::TearDown();
    }
    // Today and the six days before it, each a wave of 1,441 minutes.
    static void FileWeek() {
        for (int d = 6; d >= 0; --d)
            FileDay(kToday - static_cast<DWORD>(d) * kDaySeconds, 100.0f, 1441, Wave);
    }
};

// A time-share chart on a bare screen, with its five drawing layers.
struct HostedFenShi {
    HostedScreen host;
    CFenShiWnd chart;
    CFenShiDrawLayer layers[CFenShiWnd::kPaneCount];
    HostedFenShi(int width, int height) : host(width, height) {
        chart.m_pDrawLayers = layers;
        for (int p = 0; p < CFenShiWnd::kPaneCount; ++p)
            layers[p].SetChart(&chart, p);
        host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, width, height});
    }
    // Shows the product, active, with two price decimals and n days.
    void Show(int days = 1) {
        chart.SetActive(true);
        chart.SetSymbol(kCode);
        chart.m_nDigits = 2;
        chart.m_nDays = days;
        chart.RequestData(true, true);
        chart.ComputeIndicatorsOnce();
        chart.UpdateBarInfo();
    }
    void Paint() {
        host.screen.InvalidateWnd(0, &chart, nullptr);
        host.Paint();
    }
    COLORREF Pixel(int layer, int x, int y) { return host.LayerPixel(layer, x, y); }
    // The snapped pixel of a price in pane 0 and of a point index.
    int Y(double price, int pane = 0) const { return RoundToPixel(static_cast<float>(chart.ValueToY(pane, price))); }
    int X(int i) const { return RoundToPixel(static_cast<float>(chart.IndexToX(i))); }
};

} // namespace fenshitest
