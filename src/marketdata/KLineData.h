#pragma once

// The bar store's row format and period codes: the vocabulary shared by the bar store, the charts and the
// formula engine. The store itself (CKLineData) is built with the market-data model; this header holds what
// the rows and periods are.

#include <cstdint>
#include <map>
#include <utility>

#include "core/MySyncObject.h"
#include "formula/FormulaStore.h"
#include "marketdata/DataBase.h"
#include "platform/String.h"
#include "platform/Types.h"

// One bar, oldest first in every row array. Filled and read field by field; never copied as raw memory.
struct BarRow {
    DWORD m_dwTime = 0; // seconds since 1970 (UTC), the end of the bar's interval
    float m_fOpen = 0.0f;
    float m_fHigh = 0.0f;
    float m_fLow = 0.0f;
    float m_fClose = 0.0f;
    float m_fVolume = 0.0f;
    float m_fAmount = 0.0f;      // turnover of the bar
    std::int32_t m_nVolume = -1; // the feed's volume truncated to an integer; -1 for a bar opened from quotes
    DWORD m_dwLive = 0;          // 1 for a bar opened or updated from pushed quotes and for derived bars
};

// Period codes.
enum : int {
    PERIOD_NONE = -1,
    PERIOD_MIN5 = 1,
    PERIOD_MIN15 = 2,
    PERIOD_MIN30 = 3,
    PERIOD_MIN60 = 4,
    PERIOD_DAY = 5,
    PERIOD_WEEK = 6,
    PERIOD_MONTH = 7,
    PERIOD_YEAR = 8,
    PERIOD_NDAYS = 15,
    PERIOD_NMINUTES = 16,
    PERIOD_NHOURS = 17,
    PERIOD_TICK = 25, // tick data ("hsdata")
    PERIOD_MIN1 = 35,
    PERIOD_MIN3 = 36,  // chart alias of 16 with multiplier 3
    PERIOD_HOUR2 = 37, // chart alias of 17 with multiplier 2
    PERIOD_HOUR4 = 38, // chart alias of 17 with multiplier 4
};

// The bar store. So far it holds the list of indicator definitions and the formula search of the type-to-find
// pop-up; the bars join it with the rest of the market-data model.
class CKLineData : public CDataBase {
public:
    // Maximum number of entries GetFormulaNameMap collects.
    static constexpr std::size_t kFormulaSearchMax = 50;

    // Adds, for every definition whose name contains the text, name -> {name, description}, in list order,
    // stopping once the map holds 50 entries. Always true.
    bool GetFormulaNameMap(const CString& strText, std::map<CString, std::pair<CString, CString>>& mapOut);

    CFormulaList m_listFormula; // the definitions, guarded by m_lock
    CMyCriticalSection m_lock;
};
