// The shipped indicator set: every definition of the text sources compiles, runs on 300 bars and survives the
// store's writer and reader; MACD, KDJ, RSI and BOLL match a computation written out here by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formula/FormulaSource.h"
#include "formula/FormulaStore.h"
#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"

namespace {

namespace fs = std::filesystem;

// Builds the same daily bars on every run. Each bar opens at the close before it, and the high
// lies at least 2 above and the low at least 1 below both open and close. The range of a bar is
// therefore never zero, which the KDJ division by highest minus lowest relies on. Bar 0 opens at
// 1800, closes at 1803 and has high 1805 and low 1799.
std::vector<BarRow> Bars(int count) {
    std::vector<BarRow> rows(static_cast<std::size_t>(count));
    double price = 1800;
    for (int i = 0; i < count; ++i) {
        BarRow& r = rows[static_cast<std::size_t>(i)];
        const double open = price;
        price += 6 * std::sin(i * 0.37) + 3 * std::cos(i * 1.3);
        r.m_dwTime = 1700000000u + static_cast<DWORD>(i) * 86400u;
        r.m_fOpen = static_cast<float>(open);
        r.m_fClose = static_cast<float>(price);
        r.m_fHigh = static_cast<float>(std::max(open, price) + 2 + (i % 3));
        r.m_fLow = static_cast<float>(std::min(open, price) - 1 - (i % 4));
        r.m_fVolume = static_cast<float>(1000 + 400 * std::sin(i * 0.7) + (i % 5) * 30);
        r.m_fAmount = r.m_fVolume * r.m_fClose;
        r.m_nVolume = static_cast<int>(r.m_fVolume);
    }
    return rows;
}

// The shipped definitions: parsed from the sources, written by the store's writer and read back.
CFormulaList& Shipped() {
    // The lambda runs once, on the first call in the process; later callers share the same list
    // object. A failed check in here is reported under whichever test called first. ASSERT macros
    // cannot be used, since they return void and the lambda must return a list.
    static CFormulaList list = [] {
        std::ifstream in(std::string(TESSERA_SOURCE_DIR) + "/src/formula/defaults/indicators.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::unique_ptr<CFormularContent>> parsed;
        CString error;
        EXPECT_TRUE(ParseFormulaSource(text, parsed, error)) << CStringToUtf8(error);
        std::vector<const CFormularContent*> all;
        // These are borrowed pointers: parsed owns the definitions and has to outlive the write
        // below.
        for (const auto& d : parsed)
            all.push_back(d.get());
        const fs::path dir = fs::path(TESSERA_TEST_OUTPUT_DIR) / "formula-defaults";
        fs::create_directories(dir);
        const CString path = Utf8ToCString((dir / "Formular").string());
        EXPECT_TRUE(WriteFormulaFile(path, all, 0));
        CFormulaList back;
        EXPECT_TRUE(ReadFormulaFile(path, back));
        // Catches definitions lost or added between the writer and the reader.
        EXPECT_EQ(back.GetCount(), static_cast<int>(parsed.size()));
        return back;
    }();
    return list;
}

// Keeps the engine alive together with its result code. The pointer returned by Line() refers into
// the engine, so it must not be used after this object is gone. result stays -1 and engine stays
// null when the definition was not found, so check result before calling Line().
struct Evaluated {
    std::unique_ptr<CFormularComputeParent> engine;
    int result = -1;
    // The name has to equal the engine's line name; a missing one gives nullptr, which ExpectClose
    // reports as a failure.
    const ARRAY_BE* Line(const char16_t* name) const {
        for (int n = 0; n < engine->m_nLineCount; ++n)
            if (engine->m_strLineName[n] == CString(name))
                return &engine->m_line[n];
        return nullptr;
    }
};

Evaluated Evaluate(const char16_t* name, const std::vector<BarRow>& rows) {
    Evaluated e;
    CFormularContent* d = Shipped().FindFormula(name);
    EXPECT_NE(d, nullptr) << CStringToUtf8(CString(name));
    if (!d)
        return e;
    FormulaComputeRequest request;
    // The index of the last bar, not the count: 299 for 300 rows.
    request.nLastIndex = static_cast<int>(rows.size()) - 1;
    request.pRows = rows.data();
    request.pDefinition = d;
    request.nPeriod = PERIOD_DAY;
    CFormularComputeParent* p = nullptr;
    e.result = CreateFormulaCompute(p, request);
    // The engine comes back through a raw pointer; taking it over here frees it with the Evaluated
    // object.
    e.engine.reset(p);
    return e;
}

// Widens the stored floats to double, so the hand computation starts from the same rounded prices
// that the engine is given in the rows.
std::vector<double> Column(const std::vector<BarRow>& rows, float BarRow::*field) {
    std::vector<double> v;
    for (const BarRow& r : rows)
        v.push_back(r.*field);
    return v;
}

// The engine's EMA: it starts at bar n - 1 of its input's first valid bar with that bar's value.
std::vector<double> Ema(const std::vector<double>& x, int first, int n) {
    // Slots before the start stay NAN, so a comparison that begins too early fails instead of
    // passing by chance. The input must hold at least first + n values. With first 0 and n 12,
    // y[11] = x[11] and y[12] = y[11] + (x[12] - y[11]) * 2 / 13.
    std::vector<double> y(x.size(), NAN);
    y[static_cast<std::size_t>(first + n - 1)] = x[static_cast<std::size_t>(first + n - 1)];
    for (std::size_t i = static_cast<std::size_t>(first + n); i < x.size(); ++i)
        y[i] = y[i - 1] + (x[i] - y[i - 1]) * 2.0 / (n + 1);
    return y;
}

// SMA(x, n, m): starts at bar first + n - 1 with the mean of the first n values.
std::vector<double> Sma(const std::vector<double>& x, int first, int n, int m) {
    // With first 0, n 3 and m 1, y[2] is the mean of x[0] to x[2] and y[3] = (y[2] * 2 + x[3]) /
    // 3. As in Ema, earlier slots stay NAN.
    std::vector<double> y(x.size(), NAN);
    const std::size_t s = static_cast<std::size_t>(first + n - 1);
    double sum = 0;
    for (std::size_t j = static_cast<std::size_t>(first); j <= s; ++j)
        sum += x[j];
    y[s] = sum / n;
    for (std::size_t i = s + 1; i < x.size(); ++i)
        y[i] = (y[i - 1] * (n - m) + x[i] * m) / n;
    return y;
}

// Checks the exact start bar, then every value from there to the end. The tolerance is 1e-7 for
// values up to 1 in size and relative above that, about 0.00018 at 1800. A null line ends this
// helper but not the calling test.
void ExpectClose(const ARRAY_BE* line, int begin, const std::vector<double>& expected, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_nBegin, begin);
    for (std::size_t i = static_cast<std::size_t>(begin); i < expected.size(); ++i)
        EXPECT_NEAR(line->m_pValues[i], expected[i], 1e-7 * std::max(1.0, std::fabs(expected[i]))) << "bar " << i;
}

} // namespace

TEST(FormulaDefaultsTest, EveryShippedIndicatorCompilesAndRuns) {
    // The two default indicator lists, and the names of the chart's indicator display table.
    const std::vector<const char16_t*> required = {
        u"VOL",   u"MACD",  u"KD",   u"KDJ",  u"OBV",  u"RSI",    u"W&R",    u"LW&R",     u"PSY",  u"ASI",
        u"ROC",   u"B3612", u"BIAS", u"DDI",  u"DMI",  u"DMA",    u"MTM",    u"PRICEOSC", u"STD",  u"TRIX",
        u"VMACD", u"CCI",   u"DBCD", u"DPO",  u"SI",   u"SLOWKD", u"SRDM",   u"VROC",     u"VRSI", u"ARBR",
        u"CR",    u"PSY",   u"VR",   u"PVT",  u"SOBV", u"WVAD",   u"AMOUNT", u"MFI",      u"ATR",  u"AD",
        u"MI",    u"MICD",  u"RC",   u"RCCD", u"SRMI", u"ZDZB",   u"MA",     u"EXPMA",    u"BOLL"};
    // Looks for names missing from the set; the loop below covers whatever the set holds,
    // including names not listed here.
    for (const char16_t* name : required)
        EXPECT_NE(Shipped().FindFormula(name), nullptr) << CStringToUtf8(CString(name));

    const std::vector<BarRow> rows = Bars(300);
    for (int i = 0; i < Shipped().GetCount(); ++i) {
        CFormularContent* d = Shipped().GetAt(i);
        SCOPED_TRACE(CStringToUtf8(d->m_strName));
        // Must come before the check of m_bCompileFailed, so that the flag is read after this
        // compile.
        d->TestCompile();
        EXPECT_FALSE(d->m_bCompileFailed);
        Evaluated e = Evaluate(d->m_strName.GetString(), rows);
        ASSERT_EQ(e.result, 0) << CStringToUtf8(e.engine->m_strError);
        ASSERT_GT(e.engine->m_nLineCount, 0);
        for (int n = 0; n < e.engine->m_nLineCount; ++n) {
            const ARRAY_BE& line = e.engine->m_line[n];
            EXPECT_TRUE(line.IsValidRange(300)) << "line " << n;
            // Looks at the last bar, where 300 bars should have carried every indicator past its
            // warm-up.
            EXPECT_TRUE(std::isfinite(line.m_pValues[299])) << "line " << n;
        }
    }
}

TEST(FormulaDefaultsTest, MacdKdjRsiAndBollMatchAHandComputation) {
    const std::vector<BarRow> rows = Bars(300);
    const std::vector<double> close = Column(rows, &BarRow::m_fClose);
    const std::vector<double> high = Column(rows, &BarRow::m_fHigh);
    const std::vector<double> low = Column(rows, &BarRow::m_fLow);
    const std::size_t count = rows.size();

    // MACD(12, 26, 9)
    {
        // e26 has its first value at bar 25, so dif is NAN before that, and its average over 9
        // starts at 25 + 9 - 1 = 33. These are the start bars expected below.
        const std::vector<double> e12 = Ema(close, 0, 12), e26 = Ema(close, 0, 26);
        std::vector<double> dif(count), macd(count);
        for (std::size_t i = 0; i < count; ++i)
            dif[i] = e12[i] - e26[i];
        const std::vector<double> dea = Ema(dif, 25, 9);
        for (std::size_t i = 0; i < count; ++i)
            macd[i] = (dif[i] - dea[i]) * 2;
        Evaluated e = Evaluate(u"MACD", rows);
        ASSERT_EQ(e.result, 0);
        ExpectClose(e.Line(u"dif"), 25, dif, "DIF");
        ExpectClose(e.Line(u"dea"), 33, dea, "DEA");
        ExpectClose(e.Line(u"macd"), 33, macd, "MACD");
    }
    // KDJ(9, 3, 3): the highest high and lowest low over the last nine bars (fewer at the start).
    {
        std::vector<double> rsv(count), j(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The window is bars i - 8 to i. Near the start it is cut at bar 0: bar 3 uses bars 0
            // to 3. The + 1 below is there because the end iterator is exclusive.
            const std::size_t from = i >= 8 ? i - 8 : 0;
            const double hh =
                *std::max_element(high.begin() + static_cast<long>(from), high.begin() + static_cast<long>(i) + 1);
            const double ll =
                *std::min_element(low.begin() + static_cast<long>(from), low.begin() + static_cast<long>(i) + 1);
            rsv[i] = (close[i] - ll) / (hh - ll) * 100;
        }
        // k starts at 0 + 3 - 1 = 2. d smooths k, so it is told to start from bar 2 and has its
        // first value at bar 4; j needs both and starts there too.
        const std::vector<double> k = Sma(rsv, 0, 3, 1);
        const std::vector<double> d = Sma(k, 2, 3, 1);
        for (std::size_t i = 0; i < count; ++i)
            j[i] = 3 * k[i] - 2 * d[i];
        Evaluated e = Evaluate(u"KDJ", rows);
        ASSERT_EQ(e.result, 0);
        ExpectClose(e.Line(u"k"), 2, k, "K");
        ExpectClose(e.Line(u"d"), 4, d, "D");
        ExpectClose(e.Line(u"j"), 4, j, "J");
    }
    // RSI(6, 12, 24)
    {
        // Bar 0 has no previous close and stays NAN, so both averages below take 1 as their first
        // valid bar.
        std::vector<double> up(count, NAN), move(count, NAN);
        for (std::size_t i = 1; i < count; ++i) {
            up[i] = std::max(close[i] - close[i - 1], 0.0);
            move[i] = std::fabs(close[i] - close[i - 1]);
        }
        Evaluated e = Evaluate(u"RSI", rows);
        ASSERT_EQ(e.result, 0);
        const int periods[3] = {6, 12, 24};
        const char16_t* names[3] = {u"rsi1", u"rsi2", u"rsi3"};
        for (int k = 0; k < 3; ++k) {
            const std::vector<double> a = Sma(up, 1, periods[k], 1), b = Sma(move, 1, periods[k], 1);
            std::vector<double> rsi(count);
            for (std::size_t i = 0; i < count; ++i)
                rsi[i] = a[i] / b[i] * 100;
            // The start bar is 1 + period - 1, which is the period itself: 6, 12 and 24.
            ExpectClose(e.Line(names[k]), periods[k], rsi, "RSI");
        }
    }
    // BOLL(20, 2): the mean and the sample standard deviation of the last twenty closes.
    {
        // Bars 0 to 18 stay 0 here, not NAN, as a full window of twenty closes first exists at bar
        // 19.
        std::vector<double> mid(count), upper(count), lower(count);
        for (std::size_t i = 19; i < count; ++i) {
            double sum = 0;
            for (std::size_t t = i - 19; t <= i; ++t)
                sum += close[t];
            const double mean = sum / 20;
            double dev = 0;
            for (std::size_t t = i - 19; t <= i; ++t)
                dev += (close[t] - mean) * (close[t] - mean);
            // Divides by 19, one less than the twenty values, as the sample form requires;
            // dividing by 20 would narrow both bands.
            const double sd = std::sqrt(dev / 19);
            mid[i] = mean;
            upper[i] = mean + 2 * sd;
            lower[i] = mean - 2 * sd;
        }
        Evaluated e = Evaluate(u"BOLL", rows);
        ASSERT_EQ(e.result, 0);
        ExpectClose(e.Line(u"boll"), 19, mid, "BOLL");
        ExpectClose(e.Line(u"ub"), 19, upper, "UB");
        ExpectClose(e.Line(u"lb"), 19, lower, "LB");
    }
}

// The seed store in the program folder is the store writer's output for these sources.
TEST(FormulaDefaultsTest, SeedStoreHoldsTheShippedSet) {
    const fs::path seed = fs::path(TESSERA_APP_DIR) / "DATA" / "Formular";
    // A build that has not run that target skips the test rather than failing it.
    if (!fs::exists(seed))
        GTEST_SKIP() << "the seed store is written by the tessera_formula_seed_file target";
    CFormulaList list;
    ASSERT_TRUE(ReadFormulaFile(Utf8ToCString(seed.string()), list));
    // The equal count complements the loop, which looks up just the names found in the seed and
    // would not notice one that is absent from it.
    EXPECT_EQ(list.GetCount(), Shipped().GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        const CFormularContent* d = list.GetAt(i);
        const CFormularContent* s = Shipped().FindFormula(d->m_strName);
        ASSERT_NE(s, nullptr);
        // Compares formula text and parameter count by name, so the order of the two lists does
        // not matter.
        EXPECT_EQ(d->m_strFormula, s->m_strFormula);
        EXPECT_EQ(d->m_byParamCount, s->m_byParamCount);
    }
}
