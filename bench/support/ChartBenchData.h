#pragma once

// What the chart benchmarks load before they measure: a fresh hub holding one product (code kBenchCode, two
// digits) with the indicator definitions they draw, and runs of bars, minutes and ticks following a smooth wave
// with a ripple.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "formula/FormulaSource.h"
#include "marketdata/Data.h"
#include "marketdata/MarketTime.h"
#include "marketdata/TradeSessions.h"

namespace chartbench {

constexpr int kBenchCode = 3223601;
constexpr DWORD kBenchToday = 1705363200u; // 2024-01-16, the trading day of the minutes and ticks

// VOL with two averages and MACD: the lower panes every chart benchmark shows.
inline const char kVolMacd[] = R"([VOL]
common=1
param=M1,1,300,5
param=M2,1,300,10
formula=VOL,VOLSTICK;
formula=MAVOL1:MA(VOL,M1);
formula=MAVOL2:MA(VOL,M2);
[MACD]
common=1
param=SHORT,2,200,12
param=LONG,2,200,26
param=MID,2,200,9
lines=0
formula=DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);
formula=DEA:EMA(DIF,MID);
formula=MACD:(DIF-DEA)*2,COLORSTICK;
)";

// Drops the hub and makes a fresh one holding the product and the definitions of each given source.
inline void ResetHub(std::initializer_list<const char*> formulaSources) {
    CData::DeleteInstance();
    CData* data = CData::GetInstance();
    auto info = std::make_unique<SymbolInfo>();
    info->nCodeId = kBenchCode;
    info->cMarketKind = 4;
    info->nDigits = 2;
    info->szCode[0] = u'X';
    data->m_dict.m_mapSymbols[kBenchCode] = std::move(info);
    data->SaveCodeTime(kBenchCode, 0);
    for (const char* source : formulaSources) {
        std::vector<std::unique_ptr<CFormularContent>> defs;
        CString error;
        ParseFormulaSource(source, defs, error);
        for (auto& d : defs)
            data->m_kline.AddFormula(d.release());
    }
}

// Stores n bars of the period, the first at nStart and one every nStep seconds.
inline void SaveWaveBars(int nPeriod, DWORD nStart, DWORD nStep, int bars) {
    std::vector<std::uint32_t> page((sizeof(wire::BarPage) + sizeof(wire::BarPageRow) * bars) / 4 + 1);
    auto* head = reinterpret_cast<wire::BarPage*>(page.data());
    *head = wire::BarPage{};
    head->nCodeId = kBenchCode;
    head->nPeriod = static_cast<std::uint32_t>(nPeriod);
    head->nCount = static_cast<std::uint32_t>(bars);
    auto* rows = reinterpret_cast<wire::BarPageRow*>(head + 1);
    for (int i = 0; i < bars; ++i) {
        const float c = 1800.0f + 30.0f * std::sin(i / 40.0f) + 5.0f * std::sin(i / 3.0f);
        rows[i] = wire::BarPageRow{};
        rows[i].nTime = nStart + static_cast<std::uint32_t>(i) * nStep;
        rows[i].fOpen = c - 1.0f + static_cast<float>(i % 3);
        rows[i].fHigh = c + 3.0f;
        rows[i].fLow = c - 3.0f;
        rows[i].fClose = c;
        rows[i].fVolume = 100.0f + static_cast<float>((i * 37) % 300);
        rows[i].fAmount = rows[i].fVolume * c;
    }
    CData::GetInstance()->m_kline.SaveKLinePage(kBenchCode, nPeriod, head);
}

// Sets the market clock to the morning after the bench day, so that every stored day is over, and stores the
// minutes of the bench day and of the days before it, days in all, each 1,440 minutes.
inline void SaveWaveMinutes(int days) {
    constexpr DWORD kDay = 86400u;
    CData* data = CData::GetInstance();
    SetMarketClock(kBenchToday + kDay + 3600, GetTickCount());
    for (int d = days - 1; d >= 0; --d) {
        const DWORD day = kBenchToday - static_cast<DWORD>(d) * kDay;
        const DWORD base = IsUptrendOneDayShift() ? day - kDay : day;
        std::vector<std::uint32_t> page((sizeof(wire::UptrendPage) + sizeof(wire::UptrendPageRow) * 1440) / 4 + 1);
        auto* head = reinterpret_cast<wire::UptrendPage*>(page.data());
        *head = wire::UptrendPage{};
        head->nCodeId = kBenchCode;
        head->nDay = day;
        head->fClose = 1800.0f;
        head->nCount = 1440;
        auto* rows = reinterpret_cast<wire::UptrendPageRow*>(head + 1);
        for (int i = 1; i <= 1440; ++i) {
            const float c = 1800.0f + 10.0f * std::sin((i + d * 1440) / 40.0f) + 2.0f * std::sin(i / 3.0f);
            rows[i - 1] = wire::UptrendPageRow{base + static_cast<std::uint32_t>(i) * 60, c, c,
                                               100.0f + static_cast<float>((i * 37) % 300)};
        }
        data->m_uptrend.SaveUptrendPage(kBenchCode, day, head);
    }
}

// Stores n ticks of the bench day, one every 3 seconds, ids 1 to n.
inline void SaveWaveTicks(int n) {
    std::vector<std::uint32_t> page((sizeof(wire::TickPage) + sizeof(wire::TickPageEntry) * n) / 4 + 1);
    auto* head = reinterpret_cast<wire::TickPage*>(page.data());
    *head = wire::TickPage{};
    head->nCodeId = kBenchCode;
    head->nCount = static_cast<std::uint32_t>(n);
    auto* rows = reinterpret_cast<wire::TickPageEntry*>(head + 1);
    for (int i = 0; i < n; ++i) {
        const float c = 1800.0f + 10.0f * std::sin(i / 40.0f) + 2.0f * std::sin(i / 3.0f);
        rows[i] = wire::TickPageEntry{kBenchToday + static_cast<std::uint32_t>(i) * 3, c,
                                      1.0f + static_cast<float>((i * 37) % 30), 0, static_cast<std::uint32_t>(i + 1)};
    }
    CData::GetInstance()->m_detail.SaveTickPage(kBenchCode, head);
}

} // namespace chartbench
