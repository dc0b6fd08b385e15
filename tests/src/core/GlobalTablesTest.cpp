/*
 * Checks how saved state sections are written, read back and defaulted, and spot-checks the
 * constant tables of indicators and title buttons. The restore tests build a byte run with
 * AppendStateSection, pass it through Restore and examine the copies its callback collected by
 * section index. A sound run yields the stored sections fitted to the sizes of the current layout;
 * a damaged one keeps what came before the damage and falls back on defaults.
 */
#include "core/GlobalTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Copies the bytes instead of casting the pointer, so the offset needs no int alignment. At least
// four bytes must remain from off to the end of the vector.
int IntAt(const std::vector<BYTE>& b, int off) {
    int v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

// What the widget was handed for each section.
struct Applied {
    std::vector<BYTE> buffer;
    std::vector<BYTE> trailing;
};

// The callback copies both byte ranges so that they can be examined after the restore has
// returned. The buffer length comes from the table entry, not from the stored payload, and a
// second call for the same index would replace the first.
std::map<int, Applied> Restore(const std::vector<BYTE>& run, const StateSectionDef* table, int n, bool* ok = nullptr) {
    std::map<int, Applied> out;
    const bool result = RestoreStateSections(run.data(), static_cast<int>(run.size()), table, n,
                                             [&](int index, BYTE* buffer, const BYTE* trailing, int nTrailing) {
                                                 out[index] = {std::vector<BYTE>(buffer, buffer + table[index].nSize),
                                                               std::vector<BYTE>(trailing, trailing + nTrailing)};
                                             });
    if (ok)
        *ok = result;
    return out;
}

std::vector<BYTE> Ints(std::initializer_list<int> values) {
    std::vector<BYTE> b(values.size() * 4);
    int i = 0;
    for (int v : values)
        std::memcpy(b.data() + 4 * i++, &v, 4);
    return b;
}

} // namespace

TEST(GlobalTablesTest, SectionsTakeTheirDefaultsForWhatTheStoredLayoutLacksAndDropTheRest) {
    std::vector<BYTE> run;
    const std::vector<BYTE> shortPayload = Ints({7});         // section 3 is 8 bytes: {1, 0} by default
    const std::vector<BYTE> longPayload = Ints({9, 8, 7, 6}); // section 2 is 4 bytes
    const std::vector<BYTE> text = {'a', 0, 'b', 0, 0, 0};
    // Section 3 goes in ahead of section 2, so the run is not in index order. Its four stored
    // bytes cover only the first int; the second comes from the default, which gives {7, 0}.
    AppendStateSection(run, 3, shortPayload.data(), 4);
    AppendStateSection(run, 2, longPayload.data(), 16, text.data(), static_cast<int>(text.size()));
    AppendStateSection(run, 42, longPayload.data(), 16); // unknown to this layout: passed over
    bool ok = false;
    auto applied = Restore(run, g_fenShiStateSections, FENSHI_STATE_SECTIONS, &ok);
    EXPECT_TRUE(ok);
    // The count is checked before the lookups because operator[] would add an empty entry for a
    // missing index.
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[3].buffer, Ints({7, 0}));
    EXPECT_EQ(applied[2].buffer, Ints({9}));
    EXPECT_EQ(applied[2].trailing, text); // the next section was found by the stored total length
}

TEST(GlobalTablesTest, ACorruptSectionEndsTheRestoreWithDefaultsInsteadOfLoopingOrReadingPastTheData) {
    const std::vector<BYTE> payload = Ints({5, 6});
    struct Case {
        const char* what;
        std::vector<BYTE> tail;
    };
    // Each tail starts with the total length, then the payload length. In {16, 8, 1, 1} the head
    // takes 12 bytes, so 8 bytes of payload would need 12 + 8 = 20, more than the 16 claimed.
    const std::vector<Case> cases = {
        {"total length 0", Ints({0, 0, 1})},
        {"total beyond the data", Ints({1000, 4, 1, 1})},
        {"payload beyond the section", Ints({16, 8, 1, 1})},
        {"negative payload", Ints({16, -4, 1, 1})},
        {"head cut short", std::vector<BYTE>{12, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> run;
        AppendStateSection(run, 0, payload.data(), 8);
        run.insert(run.end(), c.tail.begin(), c.tail.end());
        // Starts as the opposite of the expected result, so the false must come from the restore.
        bool ok = true;
        auto applied = Restore(run, g_tickStateSections, TICK_STATE_SECTIONS, &ok);
        EXPECT_FALSE(ok) << c.what;
        ASSERT_EQ(applied.size(), 3u) << c.what;
        EXPECT_EQ(IntAt(applied[0].buffer, 0), 5) << c.what; // restored before the bad section
        EXPECT_EQ(IntAt(applied[2].buffer, 0), 1) << c.what; // default {1, 0}
        EXPECT_EQ(applied.count(3), 0u) << c.what;           // drawn objects append: no blank object added
        double weight;
        std::memcpy(&weight, applied[1].buffer.data() + 8, 8);
        EXPECT_EQ(weight, 3.0) << c.what;
    }
}

TEST(GlobalTablesTest, DefaultsOfTheKLineSectionsAndTheIndicatorTable) {
    // The filler makes an int that the default function failed to write differ from the expected
    // value, zeros included.
    std::vector<BYTE> b(52, 0xEE);
    g_klineStateSections[0].pfnDefault(b.data(), 52);
    EXPECT_EQ(IntAt(b, 0), 5);
    EXPECT_EQ(IntAt(b, 4), 5);
    for (int off = 8; off < 36; off += 4)
        EXPECT_EQ(IntAt(b, off), 0);
    EXPECT_EQ(IntAt(b, 36), 8); // custom period multipliers N16, N17, N15 of the configuration
    EXPECT_EQ(IntAt(b, 40), 2);
    EXPECT_EQ(IntAt(b, 44), 5);
    EXPECT_EQ(IntAt(b, 48), 0);
    g_klineStateSections[0].pfnDefault(nullptr, 52); // a null buffer is left alone

    const IndicatorDisplayInfo* rsi = FindIndicatorInfo(u"RSI");
    ASSERT_NE(rsi, nullptr);
    ASSERT_EQ(rsi->refLineCount, 5);
    EXPECT_EQ(rsi->refLineValues[0], 0.0f);
    EXPECT_EQ(rsi->refLineValues[4], 100.0f);
    EXPECT_EQ(FindIndicatorInfo(u"rsi"), nullptr);
    EXPECT_EQ(FindIndicatorInfo(u"MYFORMULA"), nullptr);
    EXPECT_EQ(FindIndicatorInfo(u"BDDTQ")->valueDigits, 3);
    EXPECT_EQ(FindIndicatorInfo(u"MACD")->axisDigits, -1);
    EXPECT_EQ(g_titleButtonsTick[6].nKind, 36);
    EXPECT_EQ(g_titleButtonsKLine[0].nKind, 21);
}
