/*
 * Checks the settings that CConfig keeps as numbered binary records: periods, integers, fonts, a
 * version, text slots and colour schemes. The usual path is to store bytes with SaveBlob or a
 * CConfig save method, delete the instance and load into a new one, so that the result comes from
 * the record and not from memory. A new instance does not carry over the login account, so 6001 is
 * set again before loading. Several cases feed blobs that are missing, short or cut inside an
 * element. The last test covers the product-name mode instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "LocalDbFixture.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/LangPublic.h"

namespace {
using ConfigBlobsTest = LocalDbFixture;

// Leaves out strName, whose text comes from the language resources, so that order and visibility
// compare as plain numbers.
std::vector<std::pair<int, int>> Periods() {
    std::vector<std::pair<int, int>> out;
    for (const PeriodEntry& e : CConfig::GetInstance()->m_vecPeriods)
        out.emplace_back(e.nKind, e.nVisible);
    return out;
}
} // namespace

TEST_F(ConfigBlobsTest, PeriodListDefaultsAndStoredOrder) {
    CConfig* c = CConfig::GetInstance();
    c->LoadPeriodOrder();
    const std::vector<std::pair<int, int>> defaults = {{0, 0}, {35, 1}, {36, 1}, {1, 1},  {2, 1},
                                                       {3, 1}, {4, 1},  {37, 1}, {38, 1}, {5, 1},
                                                       {6, 1}, {7, 1},  {16, 0}, {17, 0}, {15, 0}};
    EXPECT_EQ(Periods(), defaults);

    // The three stored pairs replace the whole built-in list, and kinds missing from the blob are
    // not added back. Kind 8 is kept although it has no name of its own; it gets the fallback
    // text.
    SaveBlob(106, Ints({1, 1, 37, 0, 8, 1}));
    c->LoadPeriodOrder();
    c->RefreshTexts();
    ASSERT_EQ(Periods(), (std::vector<std::pair<int, int>>{{1, 1}, {37, 0}, {8, 1}}));
    EXPECT_EQ(c->m_vecPeriods[0].strName, LoadResText(2022));
    EXPECT_EQ(c->m_vecPeriods[1].strName, CString(u"120") + LoadResText(50265));
    EXPECT_EQ(c->m_vecPeriods[2].strName, CString(u"未知周期"));

    // A trailing partial entry is ignored; the list saves back as pairs.
    SaveBlob(106, Ints({2, 1, 3}));
    c->LoadPeriodOrder();
    EXPECT_EQ(Periods(), (std::vector<std::pair<int, int>>{{2, 1}}));
    c->SavePeriodOrder();
    EXPECT_EQ(LoadBlob(106), Ints({2, 1}));
}

TEST_F(ConfigBlobsTest, IntegerSettingsForceTheirFixedElements) {
    CConfig* c = CConfig::GetInstance();
    std::vector<int> all(50, 7);
    // Element 6 is stored as 0 but must load as 1, while its neighbour 7 keeps the stored 7.
    all[6] = 0;
    std::vector<unsigned char> blob;
    for (int v : all)
        for (unsigned char b : Ints({v}))
            blob.push_back(b);
    SaveBlob(4, blob);
    EXPECT_EQ(c->LoadIntSettings(), 1);
    EXPECT_EQ(c->m_nIntSettings[6], 1);
    EXPECT_EQ(c->m_nIntSettings[7], 7);

    CConfig::DeleteInstance();
    c = CConfig::GetInstance();
    c->m_strLoginAccount = u"6001";
    // Element 0 loads as stored, and element 1 is forced from 0 to 1.
    SaveBlob(4, Ints({5, 0}));
    c->LoadIntSettings();
    EXPECT_EQ(c->m_nIntSettings[0], 5);
    EXPECT_EQ(c->m_nIntSettings[1], 1);
    EXPECT_EQ(c->m_nIntSettings[15], 16); // beyond the blob: unchanged
}

TEST_F(ConfigBlobsTest, FontsReadWhatTheBlobHolds) {
    CConfig* c = CConfig::GetInstance();
    EXPECT_EQ(c->LoadUserFonts(), 0); // no blob: nothing changes
    EXPECT_EQ(c->m_lfFonts[9].lfHeight, -12);

    CConfig::DeleteInstance();
    c = CConfig::GetInstance();
    c->m_strLoginAccount = u"6001";
    LOGFONTW three[3] = {};
    for (int i = 0; i < 3; ++i) {
        three[i].lfHeight = -20 - i;
        three[i].lfWeight = 700;
        three[i].lfFaceName[0] = u'宋';
        c->m_lfFonts[i] = three[i];
    }
    // Save the three through the configuration's own writer, then keep only their bytes.
    c->Clear(); // not entered: saves nothing
    EXPECT_TRUE(LoadBlob(3).empty());
    // Clear writes the fonts only while this flag is set. The call above left m_lfFonts in memory,
    // so the second one can still save them. The record holds 920 bytes, which is 10 fonts of 92
    // bytes each.
    c->m_bMainWindowEntered = 1;
    c->Clear();
    std::vector<unsigned char> blob = LoadBlob(3);
    ASSERT_EQ(blob.size(), 920u);
    blob.resize(3 * 92 + 50); // three whole fonts and part of a fourth
    SaveBlob(3, blob);

    CConfig::DeleteInstance();
    c = CConfig::GetInstance();
    c->m_strLoginAccount = u"6001";
    EXPECT_EQ(c->LoadUserFonts(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c->m_lfFonts[i].lfHeight, -20 - i);
        EXPECT_EQ(c->m_lfFonts[i].lfWeight, 700);
        EXPECT_EQ(c->m_lfFonts[i].lfFaceName[0], u'宋');
    }
    // Slot 3 had only 50 of its 92 bytes in the blob and keeps its default instead of taking part
    // of a font. Slot 9 reads -14 here but -12 above, where there was no blob at all, so a blob
    // that ends before slot 9 does not leave it at -12.
    EXPECT_EQ(c->m_lfFonts[3].lfHeight, -12);
    EXPECT_EQ(c->m_lfFonts[9].lfHeight, -14);
    EXPECT_EQ(c->m_lfFonts[9].lfWeight, 400);
}

TEST_F(ConfigBlobsTest, DatabaseVersion) {
    struct Case {
        // The result is 1 when the stored version is below 9 or cannot be read, and the value then
        // becomes 9. The blob {1, 2} is shorter than an integer and counts as unreadable. A newer
        // version such as 12 is kept, not lowered.
        std::vector<unsigned char> blob;
        int result;
        int value;
    } cases[] = {{{}, 1, 9}, {Ints({4}), 1, 9}, {Ints({9}), 0, 9}, {Ints({12}), 0, 12}, {{1, 2}, 1, 9}};
    for (const Case& k : cases) {
        CConfig::DeleteInstance();
        CConfig::GetInstance()->m_strLoginAccount = u"6001";
        // Blobs outlive the instance, so the case without one has to run first; later it would
        // find the record of an earlier case.
        if (!k.blob.empty())
            SaveBlob(105, k.blob);
        EXPECT_EQ(CConfig::GetInstance()->CheckUserDbVersion(), k.result);
        EXPECT_EQ(CConfig::GetInstance()->m_nUserDbVersion, k.value);
    }
}

TEST_F(ConfigBlobsTest, TextSlotsAreAnsiInFixedFields) {
    CConfig* c = CConfig::GetInstance();
    c->m_strTextSlots[0] = u"均线";
    // Each slot has a field of 512 bytes, so the 10240 bytes hold 20 slots. These 600 characters
    // are cut to 511 plus a zero: the field of slot 1 starts at byte 512, with its last x at 512 +
    // 510.
    c->m_strTextSlots[1] = CString(std::u16string(600, u'x'));
    EXPECT_EQ(c->SaveStringSlots(), 1);
    const std::vector<unsigned char> blob = LoadBlob(5);
    ASSERT_EQ(blob.size(), 10240u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data()), 4), "\xBE\xF9\xCF\xDF"); // GBK
    EXPECT_EQ(blob[512 + 510], 'x');
    EXPECT_EQ(blob[512 + 511], 0);

    CConfig::DeleteInstance();
    c = CConfig::GetInstance();
    c->m_strLoginAccount = u"6001";
    EXPECT_EQ(c->LoadStringSlots(), 1);
    EXPECT_EQ(c->m_strTextSlots[0], CString(u"均线"));
    EXPECT_EQ(c->m_strTextSlots[1].GetLength(), 511);
    EXPECT_EQ(c->m_strTextSlots[3], CString(u"MA"));
    EXPECT_EQ(c->m_strTextSlots[7], CString()); // stored empty

    // A short blob leaves the slots beyond its end alone.
    CConfig::DeleteInstance();
    c = CConfig::GetInstance();
    c->m_strLoginAccount = u"6001";
    // The field of slot 0 is filled with 512 letters and has no terminating zero, yet the loader
    // stops at 511 characters. Slot 3 would start at byte 1536, past the end.
    SaveBlob(5, std::vector<unsigned char>(600, 'a'));
    c->LoadStringSlots();
    EXPECT_EQ(c->m_strTextSlots[0].GetLength(), 511);
    EXPECT_EQ(c->m_strTextSlots[3], CString(u"MA"));
}

TEST_F(ConfigBlobsTest, UserColorSchemesRoundTrip) {
    CConfig* c = CConfig::GetInstance();
    EXPECT_EQ(c->LoadUserLayouts(), 0);
    UserColorScheme s;
    s.strName = u"mine";
    s.nId = 1;
    s.nExtra = 3;
    // Gives 60 different colours, with each channel staying inside its byte: the last, at i = 59,
    // is 0x3B76B1. A shifted or shortened table would therefore show in the final check.
    for (int i = 0; i < 60; ++i)
        s.clr[i] = static_cast<COLORREF>(0x010203 * i);
    c->m_lstUserSchemes.push_back(s);
    EXPECT_EQ(c->SaveUserLayouts(), 1);

    CConfig::DeleteInstance();
    c = CConfig::GetInstance();
    c->m_strLoginAccount = u"6001";
    c->m_nStyle = 1;
    EXPECT_EQ(c->LoadUserLayouts(), 1);
    ASSERT_EQ(c->m_lstUserSchemes.size(), 1u);
    EXPECT_EQ(c->m_lstUserSchemes.front().nExtra, 3);
    // Loading also makes the scheme current: its id lands in m_nSchemeId and its colours in
    // m_clrScheme.
    EXPECT_EQ(c->m_nSchemeId, 1);
    EXPECT_EQ(c->m_clrScheme[59], static_cast<COLORREF>(0x010203 * 59));
}

namespace {
// The hook lambda captures nothing, so it reports through this variable. The value -1 is not a
// mode used in the cases and means that the hook has not run.
int g_selectedNames = -1;
} // namespace

// The product names after a language switch depend on the new language only: English after traditional Chinese
// shows the same (simplified) names as English after simplified Chinese, and the dictionary is told each time.
TEST_F(ConfigBlobsTest, NameModeAfterALanguageSwitchFollowsTheNewLanguageOnly) {
    CConfig* c = CConfig::GetInstance();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int languageBefore = lang->m_nLangType;
    const int modeBefore = c->m_nNameMode;
    const CoreHooks hooksBefore = GetCoreHooks();
    CoreHooks hooks = hooksBefore;
    hooks.selectNameLanguage = [](int mode) { g_selectedNames = mode; };
    SetCoreHooks(hooks);
    // Modes 0 and 1 follow the new language: 1 for language 1, otherwise 0. Mode 2 is kept in
    // every case listed. Going from 1 to 2, mode 1 becomes 0 but mode 2 stays 2.
    const struct {
        int from, to, mode, expected;
    } cases[] = {
        {1, 2, 1, 0}, {0, 2, 0, 0}, {2, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 2, 2, 2}, {0, 2, 2, 2}, {2, 0, 2, 2},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::to_string(t.from) + " to " + std::to_string(t.to) + ", mode " + std::to_string(t.mode));
        lang->m_nLangType = t.from;
        c->m_nNameMode = t.mode;
        // This first refresh runs under the starting language, so that the second one meets a
        // change. The marker is reset in between, so only the second refresh can satisfy the
        // check, even where the mode stays the same, as from 0 to 2 with mode 0.
        c->RefreshTexts();
        lang->m_nLangType = t.to;
        g_selectedNames = -1;
        c->RefreshTexts();
        EXPECT_EQ(c->m_nNameMode, t.expected);
        EXPECT_EQ(g_selectedNames, t.expected);
    }
    // The hooks and the language are shared with other tests, so they are put back by hand. The
    // loop uses EXPECT, which carries on after a failure; an ASSERT would return early and skip
    // these lines.
    SetCoreHooks(hooksBefore);
    lang->m_nLangType = languageBefore;
    c->m_nNameMode = modeBefore;
}
