/*
 * Defines the constant tables the charts look up, formats indicator values, and turns chart state
 * into a run of bytes and back. A state table pairs the size of each section with a function that
 * fills in its default, and the position in the table is the section index stored in the data.
 * RestoreStateSections walks a stored run, lays each payload over its default and hands the result
 * to the caller's callback; AppendStateSection writes the same head layout. The byte helpers fix
 * the order as little-endian on any machine.
 */
#include "core/GlobalTables.h"

#include <algorithm>
#include <cstring>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/NumberText.h"
#include "platform/FixedText.h"

const char16_t* const g_packageName = u"zov.oz.eredez";
const char16_t* const g_brandCode = u"RL";
const char16_t* const g_platformKey = u"wkst2";

const char16_t* const g_indicatorTreeTexts[INDICATOR_TREE_TEXT_COUNT] = {
    u"新建公式组", u"删除公式组",   u"更改组名",     u"新建公式",     u"修改公式",     u"删除公式",
    u"指标用法",   u"显示指标",     u"条件选股",     u"显示常用指标", u"显示所有指标", u"显示分类指标",
    u"条件选股",   u"条件选股测试", u"条件选股指示", u"显示指标",     u"K线组合指示"};
// Matched to the texts by position: text 0 sends 201, text 3 sends 204 and text 9 sends 210. The
// two arrays must be changed together.
const int g_indicatorTreeCommands[INDICATOR_TREE_TEXT_COUNT] = {201, 0,   0,   204, 205, 0,   0,   0,  0,
                                                                210, 211, 212, 213, 214, 215, 216, 217};

// The text is empty in every record of the three sets, so by the rule in the header the two values
// of -1 are not copied to a button.
const TitleButtonDef g_titleButtonsKLine[TITLE_BUTTONS_KLINE] = {
    {21, 302, 6140, -1, -1, u""}, {16, 186, 6125, -1, -1, u""}, {15, 185, 6124, -1, -1, u""},
    {18, 303, 6126, -1, -1, u""}, {17, 304, 6127, -1, -1, u""}, {36, 605, 6128, -1, -1, u""},
    {26, 606, 4158, -1, -1, u""}};
const TitleButtonDef g_titleButtonsFenShi[TITLE_BUTTONS_FENSHI] = {{27, 302, 6140, -1, -1, u""},
                                                                   {26, 606, 4158, -1, -1, u""}};
const TitleButtonDef g_titleButtonsTick[TITLE_BUTTONS_TICK] = {
    {34, 302, 6140, -1, -1, u""}, {29, 186, 6125, -1, -1, u""}, {28, 185, 6124, -1, -1, u""},
    {31, 303, 6126, -1, -1, u""}, {30, 304, 6127, -1, -1, u""}, {26, 606, 4158, -1, -1, u""},
    {36, 605, 6128, -1, -1, u""}};

const float g_oscillatorRefLines[5] = {0.0f, 20.0f, 50.0f, 80.0f, 100.0f};

namespace {
constexpr int P = -1; // the product's own price digits
// Must equal the length of g_oscillatorRefLines, since a record carries only this count and a bare
// pointer.
constexpr int kRef = 5;
} // namespace

// Each macro supplies the last two fields of a record, so a count cannot be paired with the wrong
// pointer.
#define TESSERA_REF kRef, g_oscillatorRefLines
#define TESSERA_NOREF 0, nullptr
// The KD record, for example, gives no decimals on the axis, two in the read-out, and reference
// lines at 0, 20, 50, 80 and 100.
const IndicatorDisplayInfo g_indicatorDisplayTable[INDICATOR_DISPLAY_COUNT] = {
    {u"DDI", 2, 4, TESSERA_NOREF},   {u"DMI", 0, 2, TESSERA_NOREF},    {u"DMA", P, P, TESSERA_NOREF},
    {u"MACD", P, P, TESSERA_NOREF},  {u"MTM", P, P, TESSERA_NOREF},    {u"PRICEOSC", 1, 2, TESSERA_NOREF},
    {u"STD", 2, 4, TESSERA_NOREF},   {u"TRIX", 2, 4, TESSERA_NOREF},   {u"VMACD", 0, 2, TESSERA_NOREF},
    {u"BIAS", 1, 2, TESSERA_NOREF},  {u"B3612", P, P, TESSERA_NOREF},  {u"CCI", 0, 2, TESSERA_NOREF},
    {u"DBCD", 3, 4, TESSERA_NOREF},  {u"DPO", 2, 4, TESSERA_NOREF},    {u"KD", 0, 2, TESSERA_REF},
    {u"KDJ", 0, 2, TESSERA_REF},     {u"LW&R", 0, 2, TESSERA_REF},     {u"SI", 0, 2, TESSERA_NOREF},
    {u"ROC", 0, 2, TESSERA_NOREF},   {u"RSI", 0, 2, TESSERA_REF},      {u"SLOWKD", 0, 2, TESSERA_REF},
    {u"SRDM", 2, 4, TESSERA_NOREF},  {u"VROC", 0, 2, TESSERA_NOREF},   {u"VRSI", 0, 2, TESSERA_REF},
    {u"W&R", 0, 2, TESSERA_REF},     {u"ARBR", 0, 2, TESSERA_NOREF},   {u"CR", 0, 2, TESSERA_NOREF},
    {u"PSY", 2, 2, TESSERA_NOREF},   {u"VR", 0, 2, TESSERA_NOREF},     {u"ASI", P, P, TESSERA_NOREF},
    {u"OBV", 0, 2, TESSERA_NOREF},   {u"PVT", 0, 2, TESSERA_NOREF},    {u"SOBV", 0, 2, TESSERA_NOREF},
    {u"WVAD", 0, 2, TESSERA_NOREF},  {u"AMOUNT", 0, 2, TESSERA_NOREF}, {u"MFI", 0, 2, TESSERA_REF},
    {u"OI", 0, 2, TESSERA_NOREF},    {u"VOL", 0, 2, TESSERA_NOREF},    {u"ATR", P, P, TESSERA_NOREF},
    {u"AD", 0, 2, TESSERA_NOREF},    {u"MI", P, P, TESSERA_NOREF},     {u"MICD", P, P, TESSERA_NOREF},
    {u"RC", 1, 2, TESSERA_NOREF},    {u"RCCD", 2, 4, TESSERA_NOREF},   {u"SRMI", 2, 4, TESSERA_NOREF},
    {u"ZDZB", 2, 4, TESSERA_NOREF},  {u"QHLSR", 1, 2, TESSERA_NOREF},  {u"QSS", 3, 4, TESSERA_NOREF},
    {u"SHORT", 0, 2, TESSERA_NOREF}, {u"LONG", 0, 2, TESSERA_NOREF},   {u"BDDTQ", 2, 3, TESSERA_NOREF}};
#undef TESSERA_REF
#undef TESSERA_NOREF

// The result points into the constant table: it stays valid for the whole run and must not be
// deleted. Callers have to handle null.
const IndicatorDisplayInfo* FindIndicatorInfo(const CString& name) {
    for (const IndicatorDisplayInfo& info : g_indicatorDisplayTable)
        if (name == info.name)
            return &info;
    return nullptr;
}

namespace {

// Goes through an unsigned value so that negative numbers shift by their bit pattern. 300 is
// stored as 2C 01 00 00.
void PutInt(BYTE* p, int value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would not fit a
// signed int shifted by 24.
int GetInt(const BYTE* p) {
    return static_cast<int>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                            (std::uint32_t(p[3]) << 24));
}

void PutDouble(BYTE* p, double value) {
    std::uint64_t bits;
    // Copies the bit pattern; reading the double through an integer pointer would break the
    // language's aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(bits >> (8 * i));
}

// Fills with zeros, then the given leading ints.
void Ints(BYTE* p, int size, std::initializer_list<int> values) {
    // The size is not checked against the values: the caller must give at least 4 bytes for each
    // int.
    std::memset(p, 0, static_cast<std::size_t>(size));
    int off = 0;
    for (int v : values) {
        PutInt(p + off, v);
        off += 4;
    }
}

// {a, b, weight as a double}: the pane layout sections.
void PaneDefault(BYTE* p, int size, int a, int b, double weight) {
    // The weight follows the two ints at byte 8, so a section needs at least 16 bytes. In the
    // 24-byte K-line section the last 8 stay zero.
    Ints(p, size, {a, b});
    PutDouble(p + 8, weight);
}

// The colour takes bytes 136 to 139 of the 144-byte section; everything else in its default is
// zero.
constexpr int kDrawnObjectColourOffset = 136;
constexpr int kDrawnObjectColour = 0x00FF00FF;

void DefPane013(BYTE* p, int size) {
    if (p)
        PaneDefault(p, size, 0, 1, 3.0);
}
void DefZero2(BYTE* p, int size) {
    if (p)
        Ints(p, size, {0, 0});
}
void DefZero(BYTE* p, int size) {
    if (p)
        Ints(p, size, {0});
}
void DefOneZero(BYTE* p, int size) {
    if (p)
        Ints(p, size, {1, 0});
}
void DefDrawnObject(BYTE* p, int size) {
    if (!p)
        return;
    std::memset(p, 0, static_cast<std::size_t>(size));
    PutInt(p + kDrawnObjectColourOffset, kDrawnObjectColour);
}
void DefKLinePeriods(BYTE* p, int size) {
    if (!p)
        return;
    const CConfig* config = CConfig::GetInstance();
    // Thirteen ints fill the 52 bytes exactly. The three configured periods land at positions 9 to
    // 11 in the order N16, N17, N15, and are read at the time of the call, so this default follows
    // the current settings.
    Ints(p, size, {5, 5, 0, 0, 0, 0, 0, 0, 0, config->m_nPeriodN16, config->m_nPeriodN17, config->m_nPeriodN15, 0});
}
void DefTickPane(BYTE* p, int size) {
    if (p)
        PaneDefault(p, size, 0, 0, 1.0);
}

} // namespace

// The position is the index written into saved data, so reordering entries would apply old
// sections to the wrong part. A section can grow at its end: a shorter stored payload leaves the
// default in the new tail.
const StateSectionDef g_fenShiStateSections[FENSHI_STATE_SECTIONS] = {
    {16, DefPane013}, {8, DefZero2}, {4, DefZero, true}, {8, DefOneZero}, {144, DefDrawnObject, true}};
const StateSectionDef g_klineStateSections[KLINE_STATE_SECTIONS] = {{52, DefKLinePeriods}, {24, DefPane013},
                                                                    {4, DefZero},          {8, DefOneZero},
                                                                    {4, DefZero, true},    {144, DefDrawnObject, true}};
// The tick chart's sections 1 to 3 reuse the time-share chart's default makers.
const StateSectionDef g_tickStateSections[TICK_STATE_SECTIONS] = {
    {16, DefTickPane}, {16, DefPane013}, {8, DefOneZero}, {144, DefDrawnObject, true}};

namespace {

// "%0.2f" of v with trailing zeros and a trailing point removed.
CString TrimmedTwoDecimals(double v) {
    CString text;
    text.Format(u"%0.2f", v);
    // "1.50" becomes "1.5" and "2.00" becomes "2". The format always writes a point, which stops
    // the loop, so "100.00" gives "100" and keeps its own zeros.
    while (text.GetLength() > 0 && text[text.GetLength() - 1] == u'0')
        text.Delete(text.GetLength() - 1);
    if (text.GetLength() > 0 && text[text.GetLength() - 1] == u'.')
        text.Delete(text.GetLength() - 1);
    return text;
}

} // namespace

CString FormatIndicatorValue(int nMode, float value, int nDigits) {
    CString text;
    if (nMode == -1) {
        if (IsNoValueFloat(value))
            return CString(u"---");
        // Values within 1e-8 of zero are shown as plain zero, so a tiny negative remainder gets no
        // minus sign.
        return FixedPointText(value > -1e-8f && value < 1e-8f ? 0.0 : static_cast<double>(value),
                              std::clamp(nDigits, 0, 10));
    }
    if (nMode == -2) {
        FormatVolumeText(text, value);
        return text;
    }
    if (nMode == -3) {
        FormatVolumeTextOrDash(text, value);
        return text;
    }
    const double v = value > -1e-8f && value < 1e-8f ? 0.0 : static_cast<double>(value);
    const double magnitude = v < 0 ? -v : v;
    // The unit is chosen before rounding: 2500000 gives "2.5M", 1234 gives "1.23K" and 999999
    // gives "1000K".
    if (magnitude >= 1000000.0)
        return TrimmedTwoDecimals(v / 1000000.0) + u"M";
    if (magnitude >= 1000.0)
        return TrimmedTwoDecimals(v / 1000.0) + u"K";
    return FixedPointText(v, std::clamp(nMode, 0, 10));
}

bool RestoreStateSections(const BYTE* pData, int nLength, const StateSectionDef* pTable, int nTableSize,
                          const StateSectionApplier& apply, const StateSectionCheck& check) {
    std::vector<bool> applied(static_cast<std::size_t>(nTableSize), false);
    auto applyOne = [&](int index, const BYTE* payload, int nPayload, const BYTE* trailing, int nTrailing) {
        const StateSectionDef& def = pTable[index];
        std::vector<BYTE> buffer(static_cast<std::size_t>(def.nSize));
        def.pfnDefault(buffer.data(), def.nSize);
        // A short payload keeps the default in its tail and a long one is cut: 12 stored bytes in
        // a 16-byte section leave the last 4 at their default.
        const int n = nPayload < def.nSize ? nPayload : def.nSize;
        if (n > 0)
            std::memcpy(buffer.data(), payload, static_cast<std::size_t>(n));
        // The buffer is freed when this lambda returns and the trailing data lies inside pData, so
        // the callback must copy what it wants to keep.
        apply(index, buffer.data(), trailing, nTrailing);
        applied[static_cast<std::size_t>(index)] = true;
    };

    int pos = 0;
    const int length = pData ? nLength : 0;
    while (pos < length) {
        const int left = length - pos;
        const BYTE* p = pData + pos;
        // With fewer than 12 bytes left the head is not read at all; the zeros only stand in until
        // the test below rejects the section.
        const int total = left >= STATE_SECTION_HEAD ? GetInt(p) : 0;
        const int payload = left >= STATE_SECTION_HEAD ? GetInt(p + 4) : 0;
        const int index = left >= STATE_SECTION_HEAD ? GetInt(p + 8) : 0;
        // The order matters. Once total is known to be at least 12, the subtraction cannot go
        // negative and pos is sure to advance; the caller's check comes last, when its pointers
        // are known to lie inside the data. A total of 40 with a payload of 24 leaves 4 trailing
        // bytes.
        if (left < STATE_SECTION_HEAD || total < STATE_SECTION_HEAD || total > left || payload < 0 ||
            payload > total - STATE_SECTION_HEAD ||
            (check && !check(index, p + STATE_SECTION_HEAD, payload, p + STATE_SECTION_HEAD + payload,
                             total - STATE_SECTION_HEAD - payload))) {
            WriteLog(1, u"chart state: bad section at byte %d of %d (length %d, payload %d); defaults for the rest",
                     pos, length, total, payload);
            // Sections applied before the bad one keep their stored values; only the remaining
            // ones that do not append get defaults.
            for (int i = 0; i < nTableSize; ++i)
                if (!applied[static_cast<std::size_t>(i)] && !pTable[i].bAppends)
                    applyOne(i, nullptr, 0, nullptr, 0);
            return false;
        }
        // An unknown index is stepped over by its total length, so the sections behind it are
        // still read.
        if (index >= 0 && index < nTableSize)
            applyOne(index, p + STATE_SECTION_HEAD, payload, p + STATE_SECTION_HEAD + payload,
                     total - STATE_SECTION_HEAD - payload);
        pos += total;
    }
    // Nothing is filled in on this path: null data or a length of zero returns true without one
    // call to apply.
    return true;
}

void AppendStateSection(std::vector<BYTE>& out, int nIndex, const BYTE* pPayload, int nPayload, const BYTE* pTrailing,
                        int nTrailing) {
    BYTE head[STATE_SECTION_HEAD];
    // The total counts the head itself: a payload of 16 without trailing data is stored as 28, the
    // form RestoreStateSections expects.
    PutInt(head, STATE_SECTION_HEAD + nPayload + nTrailing);
    PutInt(head + 4, nPayload);
    PutInt(head + 8, nIndex);
    out.insert(out.end(), head, head + STATE_SECTION_HEAD);
    if (nPayload > 0)
        out.insert(out.end(), pPayload, pPayload + nPayload);
    if (nTrailing > 0)
        out.insert(out.end(), pTrailing, pTrailing + nTrailing);
}
