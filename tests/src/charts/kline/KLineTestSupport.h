#pragma once

// What the K-line chart tests share: a fresh market-data hub with one product, the shipped indicator
// definitions, bars filed through the bar store, and a chart hosted on a bare screen.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "formula/FormulaSource.h"
#include "marketdata/Data.h"
#include "src/marketdata/StoreTestSupport.h"
#include "src/ui/widgets/WidgetTestSupport.h"
#include "core/ColorManager.h"
#include "support/Contrast.h"

namespace klinetest {

constexpr int kCode = 3223601;
constexpr int kOther = 3223602;
constexpr DWORD kStart = 1705276800u; // 2024-01-15 00:00 UTC

// A bar row of the feed.
inline wire::BarPageRow FeedRow(DWORD t, float open, float high, float low, float close, float volume = 100.0f) {
    wire::BarPageRow r;
    r.nTime = t;
    r.fOpen = open;
    r.fHigh = high;
    r.fLow = low;
    r.fClose = close;
    r.fVolume = volume;
    r.fAmount = volume * close;
    return r;
}

// n bars every step seconds: a slow wave around 1250 so that rising and falling bars alternate in runs.
inline std::vector<wire::BarPageRow> WaveRows(DWORD first, DWORD step, int n) {
    std::vector<wire::BarPageRow> rows;
    for (int i = 0; i < n; ++i) {
        const float base = 1250.0f + 20.0f * static_cast<float>(std::sin(i / 9.0)) + 0.05f * static_cast<float>(i % 7);
        const float open = base - ((i / 3) % 2 == 0 ? 3.0f : -3.0f);
        const float close = base;
        rows.push_back(FeedRow(first + static_cast<DWORD>(i) * step, open, std::max(open, close) + 2.0f,
                               std::min(open, close) - 2.0f, close, 100.0f + static_cast<float>((i * 37) % 200)));
    }
    return rows;
}

inline void FileBars(int code, int period, const std::vector<wire::BarPageRow>& rows) {
    wire::BarPage head;
    head.nCodeId = static_cast<std::uint32_t>(code);
    head.nPeriod = static_cast<std::uint32_t>(period);
    head.nCount = static_cast<std::uint32_t>(rows.size());
    const FeedPage<wire::BarPage, wire::BarPageRow> page(head, rows);
    ASSERT_TRUE(CData::GetInstance()->m_kline.SaveKLinePage(code, period, page.get()));
}

// The shipped indicator definitions into the bar store.
inline void LoadShippedFormulas() {
    std::ifstream in(std::string(TESSERA_SOURCE_DIR) + "/src/formula/defaults/indicators.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::unique_ptr<CFormularContent>> defs;
    CString error;
    ASSERT_TRUE(ParseFormulaSource(text.str(), defs, error));
    for (auto& d : defs)
        CData::GetInstance()->m_kline.AddFormula(d.release());
}

// Chart colours of a plain scheme, so that pictures show grids and texts.
inline void SetChartScheme() {
    CConfig* config = CConfig::GetInstance();
    for (int i = 0; i < CONFIG_SCHEME_COLORS; ++i)
        config->m_clrScheme[i] = RGB(128, 128, 128);
    config->m_clrScheme[0] = RGB(26, 26, 26);
    config->m_clrScheme[2] = RGB(70, 70, 70);
    config->m_clrScheme[3] = RGB(200, 200, 200);
    config->m_clrScheme[4] = RGB(90, 90, 90);
    config->m_clrScheme[12] = RGB(230, 200, 40);
    config->m_clrScheme[13] = RGB(40, 200, 230);
    config->m_clrScheme[20] = RGB(30, 60, 30);
    config->m_clrScheme[36] = RGB(200, 200, 200);
    config->m_clrScheme[37] = RGB(40, 170, 40);
    config->m_nIntSettings[8] = 1;
    config->m_nIntSettings[12] = 1;
    config->m_nIntSettings[14] = 0;
    config->m_nIntSettings[17] = 0;
    config->m_nIntSettings[18] = 0;
}

inline void SetTheme(int theme) {
    CConfig::GetInstance()->m_nStyle = theme;
    CColorManager::GetInstance()->m_nTheme = theme;
}

// A fresh hub with the product (and a second one), the shipped formulas, the plain scheme and no shared layout.
class ChartTest : public StoreTestBase {
protected:
    void SetUp() override {
        StoreTestBase::SetUp();
        CKLineWnd::ClearSharedLastLayout();
        SetChartScheme();
        SetTheme(0);
        AddSymbol(kCode, u"XAU", u"Gold", 4, 2);
        AddSymbol(kOther, u"XAG", u"Silver", 4, 2);
        CData::GetInstance()->SaveCodeTime(kCode, 0);
        CData::GetInstance()->SaveCodeTime(kOther, 0);
        LoadShippedFormulas();
    }
    void TearDown() override {
        CKLineWnd::ClearSharedLastLayout();
        StoreTestBase::TearDown();
    }
};

// The contrast of each hover box row's text against the box as layer 2 of the screen shows it: the box at the
// origin, width wide, one row of the height of "0" in the font per item; the frame is left out.
inline std::vector<double> HoverRowContrasts(HostedScreen& host, POINT origin, int width, CFont& font,
                                             std::size_t rows) {
    LayerBits bits;
    host.screen.GetLayerBits(2, &bits);
    Picture picture;
    if (!bits.pBits)
        return {};
    picture.width = bits.nWidth;
    picture.height = bits.nHeight;
    picture.pixels.assign(bits.pBits, bits.pBits + static_cast<std::size_t>(bits.nWidth) * bits.nHeight);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    const int hl = dc.GetTextExtent(CString(u"0")).cy;
    dc.SelectObject(old);
    std::vector<double> out;
    for (std::size_t i = 0; i < rows; ++i) {
        const int top = origin.y + hl * static_cast<int>(i);
        out.push_back(Contrast::OfText(picture, CRect(origin.x + 1, std::max(top, origin.y + 1), origin.x + width - 1,
                                                      std::min(top + hl, origin.y + hl * static_cast<int>(rows) - 1))));
    }
    return out;
}

// A chart that notes the layers it paints.
class SpyChart : public CKLineWnd {
public:
    void OnDraw(int nLayer, CDC* pDC) override {
        draws.push_back(nLayer);
        CKLineWnd::OnDraw(nLayer, pDC);
    }
    std::vector<int> draws;
};

// A chart on a bare screen of the given size.
struct HostedChart {
    HostedScreen host;
    SpyChart chart;
    HostedChart(int width, int height) : host(width, height) {
        host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, width, height});
    }
    // Shows the product, active.
    void Show(int code = kCode) {
        chart.SetActive(TRUE);
        chart.SetProduct(code);
        if (!chart.m_bIndicatorsReady && chart.m_bars.nVisible > 0) {
            chart.m_bIndicatorsReady = 1;
            chart.RecalcAllIndicators();
        }
    }
    void Paint() {
        chart.Redraw();
        host.screen.InvalidateWnd(2, &chart, nullptr);
        host.Paint();
    }
    COLORREF Pixel(int layer, int x, int y) { return host.LayerPixel(layer, x, y); }
};

} // namespace klinetest
