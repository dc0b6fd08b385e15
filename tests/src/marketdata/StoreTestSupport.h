#pragma once

// Shared pieces of the market-data store tests: a fresh hub per test, dictionary entries, the machine's time
// zone set for a scope, and a window that records the WM_USER+1 notifications posted to it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "marketdata/Data.h"
#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/SystemTime.h"
#include "platform/Wnd.h"
#include "support/Pump.h"
#include "wire/MarketRecords.h"

// A window that records every WM_USER+1 (code, lParam) posted to it; records of payload-carrying codes are not
// kept (the layer frees them).
class NotifyWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> codes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DATA_NOTIFY) {
            codes.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool Make() { return CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    // Pumps the loop for what is already posted, then hands over the codes and forgets them.
    std::vector<std::pair<WPARAM, LPARAM>> Take() {
        PumpFor(30);
        auto out = std::move(codes);
        codes.clear();
        return out;
    }
};
using Notices = std::vector<std::pair<WPARAM, LPARAM>>;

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
    static void AddSymbol(int code, const CString& text, const CString& name, int marketKind, int digits, int type0 = 1,
                          int type1 = 3) {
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

// A feed page as the callback receives it: the head, then its rows right behind it.
template <class Head, class Row> class FeedPage {
public:
    FeedPage(const Head& head, const std::vector<Row>& rows)
        : m_buffer((sizeof(Head) + sizeof(Row) * rows.size()) / sizeof(std::uint32_t) + 1) {
        static_assert(sizeof(Head) % sizeof(std::uint32_t) == 0 && sizeof(Row) % sizeof(std::uint32_t) == 0);
        std::memcpy(m_buffer.data(), &head, sizeof(Head));
        if (!rows.empty())
            std::memcpy(reinterpret_cast<std::uint8_t*>(m_buffer.data()) + sizeof(Head), rows.data(),
                        sizeof(Row) * rows.size());
    }
    const Head* get() const { return reinterpret_cast<const Head*>(m_buffer.data()); }

private:
    std::vector<std::uint32_t> m_buffer;
};

// A pushed quote of a code: time, price and current volume; market kind in the type word.
inline wire::FeedQuote MakeQuote(int code, std::uint32_t t, float price, float curVolume, int kind = 4) {
    wire::FeedQuote q;
    q.nCodeId = code;
    q.nTime = static_cast<std::int32_t>(t);
    q.fPrice = price;
    q.fCurVolume = curVolume;
    q.fVolume = curVolume;
    q.dwTypeWord = static_cast<std::uint32_t>(kind) << 16;
    return q;
}
