/*
 * Sets up and tears down a formula engine and manages the arrays of doubles it computes in.
 * CreateFormulaCompute constructs the engine, registers "sin2", adds the parameters and starts
 * Run, in that order, because names must be known before the text is processed. Arrays come from a
 * per-thread pool or the heap, circulate inside the engine through m_freeValues, and return to the
 * pool in ReleaseSeries. The row count m_nRows is the key for all of this, so it must not change
 * while the engine holds buffers.
 */
#include "formula/FormularCompute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "formula/FormulaTables.h"
#include "formula/FormulaText.h"
#include "formula/FormularContent.h"
#include "marketdata/KLineData.h"

namespace {

// Values buffers that engines of this thread left behind, kept by their row count, so that the next engine over as
// many rows neither allocates nor faults its buffers in again; "clean" ones hold the no-value marker in every slot.
// A chart that pages back and forth asks for two or three row counts in turn, so several counts are kept; past the
// byte bound the buffers of the count used longest ago go first. Engines run on one thread each; the pool is the
// thread's.
struct ValuesPool {
    // 32 MiB over all shelves of the thread: a buffer of 10,000 rows takes 80,000 bytes, so 419 of
    // them fit.
    static constexpr std::size_t kMaxBytes = std::size_t{32} << 20;
    struct Shelf {
        int nRows = 0;
        unsigned long long nLastUse = 0;
        std::vector<std::unique_ptr<double[]>> used;
        std::vector<std::unique_ptr<double[]>> clean;
        // Buffers holding one number in every slot, by the number's bits.
        std::vector<std::pair<std::uint64_t, std::unique_ptr<double[]>>> constant;
        std::size_t Bytes() const {
            return (used.size() + clean.size() + constant.size()) * static_cast<std::size_t>(nRows) * sizeof(double);
        }
    };
    std::vector<Shelf> shelves;
    // Equals the sum of Bytes() over all shelves. Taking a buffer out subtracts its size, and Make
    // adds the size before its caller stores the buffer.
    std::size_t nBytes = 0;
    unsigned long long nClock = 0;

    static std::unique_ptr<double[]> Pop(std::vector<std::unique_ptr<double[]>>& list) {
        if (list.empty())
            return nullptr;
        std::unique_ptr<double[]> buffer = std::move(list.back());
        list.pop_back();
        return buffer;
    }
    // Finding a shelf also counts as using it, which moves it to the back of the eviction order.
    // The pointer goes into the vector and is good only until shelves are added or erased.
    Shelf* Find(int rows) {
        for (Shelf& shelf : shelves)
            if (shelf.nRows == rows) {
                shelf.nLastUse = ++nClock;
                return &shelf;
            }
        return nullptr;
    }
    std::unique_ptr<double[]> Take(Shelf* shelf, std::vector<std::unique_ptr<double[]>>& list) {
        std::unique_ptr<double[]> buffer = Pop(list);
        if (buffer)
            nBytes -= static_cast<std::size_t>(shelf->nRows) * sizeof(double);
        return buffer;
    }
    std::unique_ptr<double[]> TakeClean(int rows) {
        Shelf* shelf = Find(rows);
        return shelf ? Take(shelf, shelf->clean) : nullptr;
    }
    std::unique_ptr<double[]> TakeUsed(int rows) {
        Shelf* shelf = Find(rows);
        return shelf ? Take(shelf, shelf->used) : nullptr;
    }
    // A buffer of any content, a used one first.
    std::unique_ptr<double[]> TakeAny(int rows) {
        Shelf* shelf = Find(rows);
        if (!shelf)
            return nullptr;
        std::unique_ptr<double[]> buffer = Take(shelf, shelf->used);
        // The clean buffer is the last resort because the caller will overwrite the content, and
        // its ready-made markers would be wasted.
        return buffer ? std::move(buffer) : Take(shelf, shelf->clean);
    }
    std::unique_ptr<double[]> TakeConstant(int rows, std::uint64_t bits) {
        Shelf* shelf = Find(rows);
        if (!shelf)
            return nullptr;
        auto it = std::find_if(shelf->constant.begin(), shelf->constant.end(),
                               [&](const auto& entry) { return entry.first == bits; });
        if (it == shelf->constant.end())
            return nullptr;
        // The buffer leaves the pool entirely, so two engines never hold the same one; it comes
        // back through GiveConstant.
        std::unique_ptr<double[]> buffer = std::move(it->second);
        shelf->constant.erase(it);
        nBytes -= static_cast<std::size_t>(rows) * sizeof(double);
        return buffer;
    }
    void GiveConstant(std::unique_ptr<double[]> buffer, int rows, std::uint64_t bits) {
        if (Shelf* shelf = Make(buffer.get(), rows))
            shelf->constant.emplace_back(bits, std::move(buffer));
    }
    void Give(std::unique_ptr<double[]> buffer, int rows, bool bClean) {
        // When Make answers null the buffer is still owned by the parameter and is freed on
        // return.
        if (Shelf* shelf = Make(buffer.get(), rows))
            (bClean ? shelf->clean : shelf->used).push_back(std::move(buffer));
    }
    // The shelf of the row count with room made for one more buffer of it (null: none kept).
    Shelf* Make(const double* buffer, int rows) {
        if (!buffer || rows <= 0)
            return nullptr;
        const std::size_t size = static_cast<std::size_t>(rows) * sizeof(double);
        if (size > kMaxBytes)
            return nullptr;
        Shelf* shelf = Find(rows);
        // Room is made from the shelves used longest ago, then from this one.
        while (nBytes + size > kMaxBytes) {
            // Eviction empties a whole shelf at a time, all three lists. The shelf being filled is
            // not a candidate; if no other shelf holds bytes, null is returned and the incoming
            // buffer is dropped, while this shelf keeps what it has.
            Shelf* oldest = nullptr;
            for (Shelf& other : shelves)
                if (&other != shelf && other.Bytes() > 0 && (!oldest || other.nLastUse < oldest->nLastUse))
                    oldest = &other;
            if (!oldest)
                return nullptr;
            nBytes -= oldest->Bytes();
            oldest->used.clear();
            oldest->clean.clear();
            oldest->constant.clear();
        }
        if (!shelf) {
            // Empty shelves are cleared away only when the row count has none of its own yet:
            // erasing moves the vector's elements, and a shelf pointer found earlier would then
            // point at the wrong one.
            std::erase_if(shelves, [](const Shelf& s) { return s.Bytes() == 0; });
            shelves.push_back(Shelf{rows, ++nClock, {}, {}, {}});
            shelf = &shelves.back();
        }
        // Counted ahead of the caller's push, so the caller must store the buffer right away or
        // the total no longer matches the shelves.
        nBytes += size;
        return shelf;
    }
};

ValuesPool& ThreadValuesPool() {
    thread_local ValuesPool pool;
    return pool;
}

// Hands an owned buffer of the row count back to the thread's pool.
void GiveToPool(ARRAY_BE& series, int nRows) {
    const int capacity = series.GetCapacity();
    std::unique_ptr<double[]> buffer = series.DetachValues();
    // A buffer of another capacity is freed here; on a shelf it would be handed out later as if it
    // had nRows slots.
    if (buffer && capacity == nRows)
        ThreadValuesPool().Give(std::move(buffer), nRows, false);
}

// A line's or variable's buffer goes back clean when only the slots recorded were written: those are marked again.
void GiveToPool(ARRAY_BE& series, CFormularComputeParent::NoValueState& state, int nRows) {
    if (!state.bClean || series.GetCapacity() != nRows || !series.m_pValues) {
        GiveToPool(series, nRows);
    } else {
        // With 1000 rows and writes recorded for 990 to 999, ten slots are refilled instead of a
        // thousand. This holds only if each write to the buffer went through NoteWritten; a slot
        // left out would reach the next engine as a number where it expects the marker.
        if (state.nFrom <= state.nTo)
            std::fill(series.m_pValues + state.nFrom, series.m_pValues + state.nTo + 1, FORMULA_NO_VALUE);
        ThreadValuesPool().Give(series.DetachValues(), nRows, true);
    }
    state = CFormularComputeParent::NoValueState{};
}

CString LowerCopy(const CString& text) {
    CString lower(text);
    lower.MakeLower();
    return lower;
}

} // namespace

// A last index of 0 makes Init set a row count of 1. No data object or definition is attached.
CFormularComputeParent::CFormularComputeParent(const BarRow* pRows, const CString& strText) {
    Construct();
    Init(0, 0, pRows, strText);
}

CFormularComputeParent::CFormularComputeParent(const FormulaComputeRequest& request) {
    Construct();
    // Keyword lookup is exact, so the text is lowered before it is tokenized. The definition's own
    // text stays as written.
    const CString text = request.pDefinition ? LowerCopy(request.pDefinition->m_strFormula) : CString();
    Init(request.nFirstIndex, request.nLastIndex, request.pRows, text);
    // Without a row array the data object decides the row count, replacing the one Init derived
    // from nLastIndex; no object, or a negative count, gives 0 rows. No buffers are held yet, so
    // the change is harmless.
    if (!request.pRows) {
        m_nFirst = 0;
        m_nRows = request.pDataObject ? std::max(request.pDataObject->GetCount(), 0) : 0;
    }
    // These must follow Init, whose ResetTables clears the definition, name, period and data
    // object.
    m_pDefinition = request.pDefinition;
    m_strFormulaName = request.strFormulaName;
    m_pDataObject = request.pDataObject;
    // The request's object stays with the caller; the destructor will not delete it.
    m_bOwnDataObject = FALSE;
    m_nPeriod = request.nPeriod;
    m_nCallerTag = request.nCallerTag;
}

// Reserves only avoid regrowth and set no limit. ResetTables clears these vectors, which keeps
// their capacity.
void CFormularComputeParent::Construct() {
    m_infix.reserve(FORMULA_MAX_TOKENS);
    m_infixPos.reserve(FORMULA_MAX_TOKENS);
    m_postfix.reserve(FORMULA_MAX_TOKENS);
    m_stack.reserve(64);
}

CFormularComputeParent::~CFormularComputeParent() {
    ReleaseSeries();
    if (m_bOwnDataObject)
        delete m_pDataObject; // owned only when the ownership flag says so
}

// Runs both from the destructor and from ResetTables. It relies on the counts and m_nRows still
// describing the buffers held, and leaves the engine without any of them, so pointers from
// ConstantValues end here.
void CFormularComputeParent::ReleaseSeries() {
    // Buffers are held only by the lines and variables declared and the temporaries a run reached.
    for (int i = 0; i < m_nLineCount; ++i)
        GiveToPool(m_line[i], m_lineState[i], m_nRows);
    for (int i = 0; i < m_nVarCount; ++i)
        GiveToPool(m_var[i], m_varState[i], m_nRows);
    for (int i = 0; i < m_nTempsReached; ++i)
        GiveToPool(m_temp[i], m_nRows);
    m_nTempsReached = 0;
    for (ARRAY_BE& column : m_columns)
        GiveToPool(column, m_nRows);
    for (std::unique_ptr<double[]>& buffer : m_freeValues)
        ThreadValuesPool().Give(std::move(buffer), m_nRows, false);
    m_freeValues.clear();
    for (auto& [bits, buffer] : m_constants)
        ThreadValuesPool().GiveConstant(std::move(buffer), m_nRows, bits);
    m_constants.clear();
    m_indexRows.clear();
}

int CFormularComputeParent::ExtraFunction(ExtFuncContext* /*pContext*/, int /*nIndex*/) {
    return 0;
}

void CFormularComputeParent::ResetTables() {
    m_strError = u" ";
    m_nErrorPos = -1;
    m_bDeploy = 0;
    // Must come before the counts below are zeroed: its loops run up to them and would otherwise
    // skip the buffers of the old lines and variables.
    ReleaseSeries();
    m_keptWindows.clear();
    for (int i = 0; i < FORMULA_MAX_LINES; ++i) {
        m_line[i].ResetAttributes();
        m_strLineName[i].Empty();
        m_nLineType[i] = 0;
        m_nLineColor[i] = -1;
        m_nLineThick[i] = 1;
    }
    m_nLineCount = 0;
    m_nCurStatement = -1;
    for (int i = 0; i < FORMULA_MAX_VARIABLES; ++i) {
        m_var[i].ResetAttributes();
        m_strVarName[i].Empty();
    }
    for (ARRAY_BE& temp : m_temp)
        temp.ResetAttributes();
    m_nVarCount = m_nFloatCount = m_nIntCount = m_nTempCount = m_nParamCount = 0;
    m_nRefCount = m_nDrawTextCount = m_nColorCount = 0;
    m_infix.clear();
    m_infixPos.clear();
    m_postfix.clear();
    m_stack.clear();
    // Names of an earlier text would point at tables that are empty now.
    m_nameMap.clear();
    m_refArgMap.clear();
    m_arrTokens.clear();
    m_nTokenCount = 0;
    m_bRunning = FALSE;
    m_bCompiled = false;
    m_nCompiledLines = 0;
    // Deleted before the pointer is overwritten, and the flag is cleared below so the destructor
    // does not delete it again.
    if (m_bOwnDataObject)
        delete m_pDataObject;
    m_pDataObject = nullptr;
    m_bOwnDataObject = FALSE;
    m_pDefinition = nullptr;
    m_strFormulaName.Empty();
    m_nPeriod = -1;
}

// Turns "a{x}b" into "a", three blanks and "b": the length is unchanged, so positions in m_strText
// still match the source given.
void CFormularComputeParent::Init(int nFirst, int nLast, const BarRow* pRows, const CString& strText) {
    ResetTables();

    // Comments in braces become blanks; a "{" without a "}" after it stays (and fails to compile).
    std::u16string text = strText.str();
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = text.find(u'{', from);
        if (open == std::u16string::npos)
            break;
        // The first "}" ends a comment, so comments do not nest: in "{a{b}c}" the first five
        // characters are blanked and "c}" remains.
        const std::size_t close = text.find(u'}', open);
        if (close == std::u16string::npos)
            break;
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(open),
                  text.begin() + static_cast<std::ptrdiff_t>(close) + 1, u' ');
        from = close;
    }
    m_strText = CString(std::move(text));
    m_pRows = pRows;
    // Added in 64 bits because the largest int plus one would overflow. A last index of 99 gives
    // 100 rows, -1 gives 0.
    const long long rows = static_cast<long long>(nLast) + 1;
    m_nRows = static_cast<int>(std::clamp(rows, 0LL, static_cast<long long>(INT32_MAX)));
    m_nFirst = std::max(nFirst, 0);
    InitKeywordTables();
}

// Answers 0 when added, 1 when the parameter or constant table is full, and 2 when the name is
// already a keyword or an earlier parameter. Nothing is stored on failure.
int CFormularComputeParent::AddParameter(const CString& strName, float fValue) {
    if (m_nParamCount >= FORMULA_MAX_PARAMS || m_nFloatCount >= FORMULA_MAX_FLOATS)
        return 1;
    int nCode = 0;
    if (IsKnownName(strName, nCode))
        return 2;
    // A parameter becomes a named constant: its code is FT_FLOAT plus its slot in m_fConst. With
    // two constants already stored it gets FT_FLOAT + 2, and the value must go into that same
    // slot.
    m_nameMap[strName.str()] = FT_FLOAT + m_nFloatCount;
    m_fConst[m_nFloatCount++] = fValue;
    m_strParamName[m_nParamCount++] = strName;
    return 0;
}

int CFormularComputeParent::Push(int nCode) {
    m_stack.push_back(nCode);
    return nCode;
}

// An empty stack answers 0 instead of failing, the same answer a pushed 0 would give.
int CFormularComputeParent::Pop() {
    if (m_stack.empty())
        return 0;
    const int nCode = m_stack.back();
    m_stack.pop_back();
    return nCode;
}

// The buffer's content is unspecified: it may hold numbers of an earlier step or another engine,
// so a slot must be written before it is read.
BOOL CFormularComputeParent::AcquireValues(ARRAY_BE& series) {
    if (series.m_pValues && series.GetCapacity() >= m_nRows)
        return TRUE;
    // Every buffer in m_freeValues has exactly m_nRows slots, because ReleaseValues lets no other
    // in; that is why the count can be passed on unchecked.
    if (!m_freeValues.empty()) {
        series.AdoptValues(std::move(m_freeValues.back()), m_nRows);
        m_freeValues.pop_back();
        return TRUE;
    }
    // A clean buffer is left for the lines of the next engine, which would have to mark a used one.
    if (std::unique_ptr<double[]> buffer = ThreadValuesPool().TakeUsed(m_nRows)) {
        series.AdoptValues(std::move(buffer), m_nRows);
        return TRUE;
    }
    return series.AllocValues(m_nRows);
}

// The engine keeps ownership, and one array serves every use of the same number, so callers must
// not write to it: the change would show in the other uses and travel to the pool under the old
// number. Null means the allocation failed.
double* CFormularComputeParent::ConstantValues(double value) {
    // Compared as bits because == treats 0.0 and -0.0 as equal and never matches a NaN with
    // itself.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (auto& [kept, buffer] : m_constants)
        if (kept == bits)
            return buffer.get();
    ValuesPool& pool = ThreadValuesPool();
    std::unique_ptr<double[]> buffer = pool.TakeConstant(m_nRows, bits);
    if (!buffer) {
        buffer = pool.TakeAny(m_nRows);
        if (!buffer)
            buffer.reset(new (std::nothrow) double[static_cast<std::size_t>(m_nRows)]);
        if (!buffer)
            return nullptr;
        std::fill(buffer.get(), buffer.get() + m_nRows, value);
    }
    // Growth of m_constants moves the owning pointers but not the arrays, so addresses handed out
    // earlier stay good.
    m_constants.emplace_back(bits, std::move(buffer));
    return m_constants.back().second.get();
}

// Compares addresses, not contents: an ordinary buffer that happens to hold one number throughout
// is not a constant.
bool CFormularComputeParent::IsConstantValues(const double* pValues) const {
    return pValues != nullptr && std::any_of(m_constants.begin(), m_constants.end(),
                                             [&](const auto& entry) { return entry.second.get() == pValues; });
}

BOOL CFormularComputeParent::AllocNoValues(ARRAY_BE& series, NoValueState& state) {
    state = NoValueState{};
    ValuesPool& pool = ThreadValuesPool();
    std::unique_ptr<double[]> buffer = pool.TakeClean(m_nRows);
    if (!buffer) {
        buffer = pool.TakeAny(m_nRows);
        if (buffer)
            std::fill(buffer.get(), buffer.get() + m_nRows, FORMULA_NO_VALUE);
    }
    if (!buffer) {
        // A fresh buffer counts as clean without a fill here, so this relies on AllocValues
        // leaving the marker in each slot.
        if (!series.AllocValues(m_nRows))
            return FALSE;
    } else {
        series.FreeValues();
        series.AdoptValues(std::move(buffer), m_nRows);
    }
    state.bClean = m_nRows > 0;
    return TRUE;
}

// Keeps one span around all writes: 10 to 20 and then 50 to 60 become 10 to 60. Slots in the gap
// are marked again needlessly, but none that was recorded is missed.
void CFormularComputeParent::NoteWritten(NoValueState& state, int nFrom, int nTo) {
    if (nFrom > nTo)
        return;
    if (state.nFrom > state.nTo) {
        state.nFrom = nFrom;
        state.nTo = nTo;
    } else {
        state.nFrom = std::min(state.nFrom, nFrom);
        state.nTo = std::max(state.nTo, nTo);
    }
}

void CFormularComputeParent::GiveNoValuesBack(ARRAY_BE& series, NoValueState& state) {
    GiveToPool(series, state, m_nRows);
}

// Keeps the buffer inside the engine for the next AcquireValues; it reaches the thread's pool only
// in ReleaseSeries.
void CFormularComputeParent::ReleaseValues(ARRAY_BE& series) {
    const int capacity = series.GetCapacity();
    std::unique_ptr<double[]> buffer = series.DetachValues();
    if (buffer && capacity == m_nRows)
        m_freeValues.push_back(std::move(buffer));
}

// Answers 0 on success and 1 for a bad index or a failed Assign. In the latter case the target's
// range and strName have already been changed.
int CFormularComputeParent::GetLine(int& n, ARRAY_BE& target, CString& strName) {
    if (n < 0 || n >= m_nLineCount)
        return 1;
    const ARRAY_BE& line = m_line[n];
    target.m_nBegin = line.m_nBegin;
    target.m_nEnd = line.m_nEnd;
    strName = m_strLineName[n];
    return target.Assign(line) == 0 ? 0 : 1;
}

int CFormularCompute::ExtraFunction(ExtFuncContext* pContext, int nIndex) {
    if (nIndex != FT_SIN2 - FT_EXT_FIRST || !pContext)
        return 0;
    const ARRAY_BE& arg = pContext->args[0];
    ARRAY_BE& out = pContext->output;
    // Set before the checks, so the output's start follows the argument's even when there is
    // nothing to compute.
    out.m_nBegin = arg.m_nBegin;
    if (!arg.m_pValues || !out.m_pValues || arg.m_nBegin < 0)
        return 0;
    // The shortest of the three sizes limits the loop: 100 rows with an output of 80 slots stop at
    // index 79. Slots before the argument's start are left untouched.
    const int last = std::min({pContext->nRows, arg.GetCapacity(), out.GetCapacity()}) - 1;
    for (int i = arg.m_nBegin; i <= last; ++i)
        out.m_pValues[i] = std::sin(arg.m_pValues[i]);
    return 0;
}

// The caller takes ownership of the engine. pEngine is null only when construction threw; when Run
// fails it still points to the engine, which must be deleted all the same.
int CreateFormulaCompute(CFormularComputeParent*& pEngine, const FormulaComputeRequest& request) {
    pEngine = nullptr;
    CFormularComputeParent* pNew = nullptr;
    try {
        pNew = new CFormularCompute(request);
    } catch (...) {
        return FORMULA_RUN_FAILED;
    }
    RegisterSin2Function();
    pEngine = pNew;
    if (CFormularContent* pDefinition = request.pDefinition) {
        // The stored count is limited to the size of the parameter table before it serves as an
        // index.
        const int count = std::clamp(static_cast<int>(pDefinition->m_byParamCount), 0, FORMULA_MAX_PARAMS);
        for (int i = 0; i < count; ++i) {
            // Lowered in the definition itself, not in a copy, so that the name matches the
            // lower-case formula text.
            pDefinition->m_strParamName[i].MakeLower();
            pNew->AddParameter(pDefinition->m_strParamName[i], GetFormulaParamValue(i, request.nPeriod, pDefinition));
        }
    }
    return pNew->Run();
}
