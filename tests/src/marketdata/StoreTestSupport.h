#pragma once

// Shared pieces of the market-data store tests: a fresh hub per test, dictionary entries, the machine's time
// zone set for a scope, and a window that records the WM_USER+1 notifications posted to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "marketdata/Data.h"
#include "platform/String.h"

template <std::size_t N> void SetSymbolText(char16_t (&field)[N], const CString& text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    for (std::size_t i = 0; i + 1 < N && i < static_cast<std::size_t>(text.GetLength()); ++i)
        field[i] = text[static_cast<int>(i)];
}

// Sets TZ for the scope (the bar store reads local-clock minutes and hours).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_bHad = old != nullptr;
        if (old)
            m_strOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_bHad)
            setenv("TZ", m_strOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_bHad = false;
    std::string m_strOld;
};

class StoreTestBase : public ::testing::Test {
protected:
    void SetUp() override { CData::DeleteInstance(); }
    void TearDown() override { CData::DeleteInstance(); }
    // A dictionary entry with its type bytes {type0, type1, market kind} and digits.
    static void AddSymbol(int code, const CString& text, const CString& name, int marketKind, int digits,
                          int type0 = 1, int type1 = 3) {
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = code;
        info->cType0 = static_cast<std::uint8_t>(type0);
        info->cType1 = static_cast<std::uint8_t>(type1);
        info->cMarketKind = static_cast<std::uint8_t>(marketKind);
        info->nDigits = digits;
        SetSymbolText(info->szCode, text);
        SetSymbolText(info->szName, name);
        SetSymbolText(info->szNameGB, name);
        CData::GetInstance()->m_dict.m_mapSymbols[code] = std::move(info);
    }
};
