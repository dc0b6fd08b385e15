// libFuzzer target over the formula compiler (and the evaluator behind it). Built and run by fuzz-formula.sh;
// not part of the normal build or test command.
//
// Each input is taken as UTF-8 formula text, folded to lower case as every caller does, and
//   1. compiled by an engine in its compile-only form with token recording on, and
//   2. compiled and run by an engine over 16 bar rows with one declared parameter.
// Any crash, sanitizer report, hang or out-of-range error position is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"

namespace {

constexpr int ROWS = 16;

const BarRow* FixtureRows() {
    static BarRow rows[ROWS];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < ROWS; ++i) {
            rows[i].m_dwTime = 1712741415u + static_cast<DWORD>(i) * 86400u;
            rows[i].m_fOpen = 10.0f + static_cast<float>(i % 5);
            rows[i].m_fClose = 10.0f + static_cast<float>((i * 7) % 6);
            rows[i].m_fHigh = 17.0f;
            rows[i].m_fLow = 9.0f;
            rows[i].m_fVolume = static_cast<float>(100 * i);
            rows[i].m_nVolume = i % 3 == 0 ? -1 : 100 * i;
        }
        made = true;
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    CString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    text.MakeLower();
    RegisterSin2Function();

    {
        CFormularCompute engine(nullptr, text);
        engine.AddParameter(u"n", 5.0f);
        engine.m_bRecordTokens = TRUE;
        engine.Compile();
        if (engine.m_nErrorPos < -1 || engine.m_nErrorPos > text.GetLength())
            std::abort();
        for (int i = 0; i < engine.m_nTokenCount; ++i)
            if (engine.m_arrTokens[static_cast<std::size_t>(i)].nPos < 0 ||
                engine.m_arrTokens[static_cast<std::size_t>(i)].nPos >= text.GetLength())
                std::abort();
    }
    {
        CFormularCompute engine(nullptr, CString());
        engine.Init(2, ROWS - 1, FixtureRows(), text);
        engine.m_nPeriod = PERIOD_DAY;
        engine.AddParameter(u"n", 3.0f);
        engine.Run();
        ARRAY_BE target;
        double values[ROWS];
        target.AttachValues(values, ROWS);
        CString name;
        for (int n = 0; n < engine.m_nLineCount; ++n) {
            int line = n;
            engine.GetLine(line, target, name);
        }
    }
    return 0;
}
