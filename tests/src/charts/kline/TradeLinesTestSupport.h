#pragma once

// What the trade-line tests share: positions and orders filed in the trade-data store, an overlay whose pop-up
// menus answer from a script, and a K-line chart of the trade product with its overlay on a bare screen, as the
// chart host builds them.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "KLineTestSupport.h"
#include "charts/kline/KLineTradeLines.h"
#include "platform/Menu.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/TradeTestSupport.h"
#include "support/ProgramFiles.h"

namespace tradelinetest {

inline ZEP4_CHICANG_INDENT* AddPosition(const char16_t* id, TradeProduct* product, std::int64_t time, double price,
                                        double sl = 0, double tp = 0, std::uint8_t dir = 1, double lots = 1) {
    ZEP4_CHICANG_INDENT row;
    row.strPosId = id;
    row.pProduct = product;
    row.opentime = time;
    row.openprice = price;
    row.stoploss = sl;
    row.takeprofit = tp;
    row.dir = dir;
    row.volume = lots;
    return CTradeData::GetInstance()->AddPositionObject(row);
}

inline void AddOrder(std::uint32_t id, const char16_t* symbol, std::int64_t time, double price, double sl = 0,
                     double tp = 0, std::uint8_t dir = 2, double lots = 0.5) {
    ZEP4_DATA_ORDER order;
    order.id = id;
    order.symbol = symbol;
    order.ordertime = time;
    order.price = price;
    order.stoploss = sl;
    order.takeprofit = tp;
    order.dir = dir;
    order.volume = lots;
    order.type = 2;
    order.status = 1;
    CTradeData::GetInstance()->AddOrUpdateOrder(order);
}

// The overlay with its pop-up menus scripted: each menu shown is written down (its items' texts, a submenu's items
// as "parent>item", checked items with a trailing "*") and answered with the next scripted command (0 when none).
class ScriptedLines : public CKLineTradeLines {
public:
    std::vector<std::vector<std::string>> menus;
    std::deque<UINT> answers;

protected:
    UINT TrackMenu(CMenu* pMenu, POINT) override {
        std::vector<std::string> items;
        Collect(pMenu, "", items);
        menus.push_back(items);
        if (answers.empty())
            return 0;
        const UINT answer = answers.front();
        answers.pop_front();
        return answer;
    }

private:
    static void Collect(CMenu* pMenu, const std::string& prefix, std::vector<std::string>& items) {
        for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
            CString text;
            pMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            const std::string name = prefix + CStringToUtf8(text);
            if (CMenu* sub = pMenu->GetSubMenu(i)) {
                Collect(sub, name + ">", items);
                continue;
            }
            const bool checked = (pMenu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
            items.push_back(name + (checked ? "*" : ""));
        }
    }
};

// A trade product whose quote code is the chart's product, 120 daily bars around 1250 on the chart, and the
// overlay's images from the built program folder. Holds the program folder's lock: the overlay reads and writes
// the user's settings there.
class TradeLinesChartTest : public klinetest::ChartTest {
protected:
    void SetUp() override {
        m_lock = std::make_unique<ProgramFolderLock>();
        ResetTradeSide();
        ChartTest::SetUp();
        ShareProgramFolder("img");
        product = AddProduct(MakeSymbol(1, u"XAUUSD", u"101", 2));
        ASSERT_NE(product, nullptr);
        klinetest::FileBars(klinetest::kCode, PERIOD_DAY,
                            klinetest::WaveRows(klinetest::kStart - 120 * 86400, 86400, 120));
        LoadTradeLineResources();
    }
    void TearDown() override {
        FreeTradeLineResources();
        ChartTest::TearDown();
        ResetTradeSide();
        m_lock.reset();
    }
    static CTradeData& Store() { return *CTradeData::GetInstance(); }
    TradeProduct* product = nullptr;

private:
    std::unique_ptr<ProgramFolderLock> m_lock;
};

// The chart of the trade product on a bare screen with the overlay linked as the host view links it.
struct LinesOnChart {
    klinetest::HostedChart h;
    ScriptedLines lines;

    explicit LinesOnChart(int width = 900, int height = 520, bool positions = true, bool orders = true,
                          bool averages = false)
        : h(width, height) {
        lines.m_bShowPositionLines = positions ? 1 : 0;
        lines.m_bShowOrderLines = orders ? 1 : 0;
        lines.m_bShowAverageLines = averages ? 1 : 0;
        h.chart.m_pTradeLines = &lines;
        lines.m_pKLine = &h.chart;
        h.chart.m_nRightBlank = 0;
        h.Show(); // the product change rebuilds the lines
        h.Paint();
    }
    CKLineWnd& Chart() { return h.chart; }
    int Y(double price) const { return lines.PriceToY(price); }
    const TradeLineItem* Find(std::uint16_t kind, std::uint32_t id) const {
        for (const auto& item : lines.m_lines)
            if (item->nKind == kind && item->nId == id)
                return item.get();
        return nullptr;
    }
    // Input as the screen delivers it (the chart fills the screen, so widget and window points are the same).
    void Move(int x, int y) { h.host.Send(WM_MOUSEMOVE, x, y); }
    void Click(int x, int y) {
        h.host.Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        h.host.Send(WM_LBUTTONUP, x, y);
    }
    void RightClick(int x, int y) {
        h.host.Send(WM_RBUTTONDOWN, x, y, MK_RBUTTON);
        h.host.Send(WM_RBUTTONUP, x, y);
    }
    void Paint() { h.host.Paint(); }
};

} // namespace tradelinetest
