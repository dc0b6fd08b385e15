// The store file, its backup, the seed fallback, import and export, and the group table.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formula/FormulaStore.h"
#include "formula/FormulaText.h"
#include "platform/Encoding.h"

namespace {

namespace fs = std::filesystem;

// Message boxes of the store, recorded; questions get the answer set here.
std::vector<CString> g_messages;
// Number of the button the hook reports as pressed. 1 is the first button; a test that wants a
// refusal sets another number before the call.
int g_answer = 1;
// The answer is read at the moment of the call, so a test can change it between two store
// operations. Messages are kept in order, which lets tests check them by index.
int RecordMessage(const CString& text, UINT) {
    g_messages.push_back(text);
    return g_answer;
}

class FormulaStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test has a directory named after itself, so tests do not see one another's store
        // files.
        m_dir = fs::path(TESSERA_TEST_OUTPUT_DIR) / "formula-store" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Emptied before the test rather than after it: a store or backup left by an earlier run
        // would change which file LoadSaveFormulas picks, while the output of the last run stays
        // available.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "UserData" / "alice");
        fs::create_directories(m_dir / "DATA");
        m_paths.strProgramDir = Utf8ToCString(m_dir.string() + "/");
        m_paths.strUser = u"alice";
        g_messages.clear();
        g_answer = 1;
        // The hook and the two variables behind it are shared by the whole program. They are reset
        // for each test, and TearDown removes the hook so that tests outside this fixture do not
        // record into them.
        SetFormulaMessageBoxHook(&RecordMessage);
    }
    void TearDown() override { SetFormulaMessageBoxHook(nullptr); }

    CString Path(const char* name) const { return Utf8ToCString((m_dir / name).string()); }
    // A file that cannot be opened yields an empty vector, not an error.
    static std::vector<unsigned char> Bytes(const CString& path) {
        std::ifstream in(CStringToUtf8(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const CString& path, const std::vector<unsigned char>& bytes) {
        std::ofstream out(CStringToUtf8(path), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path m_dir;
    FormulaStorePaths m_paths;
};

// Returns a raw pointer that the caller must place: the tests either hand it to a CFormulaList or
// wrap it in a unique_ptr. Every field set here is one that a round trip through a file could
// lose.
CFormularContent* MakeDefinition(const char16_t* name, const char16_t* group = u"趋势型") {
    auto* d = new CFormularContent();
    d->m_strName = name;
    d->m_strFormula = u"DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);";
    d->m_strGroup = group;
    d->m_strDescription = u"平滑异同移动平均线";
    d->m_strDescriptionLang[2] = u"Moving average convergence";
    d->m_byParamCount = 2;
    d->m_strParamName[0] = u"SHORT";
    d->m_strParamName[1] = u"LONG";
    d->m_fMin[0] = 2;
    d->m_fMax[0] = 200;
    d->m_fDefault[0] = 12;
    d->m_fMin[1] = 2;
    d->m_fMax[1] = 200;
    d->m_fDefault[1] = 26;
    // Has to come before the next line, which indexes m_arrPeriodValue; that array can be empty,
    // as it is after reading an old layout file.
    d->ResetPeriodValues();
    // 30 differs from both defaults, 12 and 26, so a reader that filled in defaults would be
    // noticed.
    d->m_arrPeriodValue[1].fValue[5] = 30;
    d->m_fHorizLine[0] = 0;
    // Level 0 is a real line at zero, so unused slots need the special marker and cannot simply be
    // left at 0.
    for (int i = 1; i < FORMULA_HORIZ_LINES; ++i)
        d->m_fHorizLine[i] = FORMULA_NO_LINE;
    d->m_bCommon = 1;
    d->m_strTerm = u"中期";
    d->m_strNotes = std::u16string(300, u'n'); // a text longer than 254 characters
    return d;
}

// The pointers are borrowed from the list and stay usable only while it holds the definitions.
// Order is the list's own, which the byte comparison of two written files relies on.
std::vector<const CFormularContent*> All(const CFormulaList& list) {
    std::vector<const CFormularContent*> all;
    for (int i = 0; i < list.GetCount(); ++i)
        all.push_back(list.GetAt(i));
    return all;
}

} // namespace

TEST_F(FormulaStoreTest, StoreFileReadsBackIdentical) {
    CFormulaList list;
    list.AddFormula(MakeDefinition(u"MACD"));
    // The second definition carries the optional parts (draw style, strip flag, password) that the
    // first one lacks, so both forms pass through the same file.
    CFormularContent* styled = MakeDefinition(u"KDJ");
    styled->m_byStyle = 1;
    styled->m_pDrawStyle = std::make_unique<FormulaDrawStyle>();
    styled->m_pDrawStyle->nExtra[1] = 77;
    styled->m_bInStrip = 1;
    styled->m_bPassword = 1;
    styled->m_strPassword = u"pw";
    list.AddFormula(styled);
    // The last argument is the version, which ends up in the first byte of the file.
    ASSERT_TRUE(WriteFormulaFile(Path("a.dat"), All(list), 2));

    CFormulaList back;
    ASSERT_TRUE(ReadFormulaFile(Path("a.dat"), back));
    ASSERT_EQ(back.GetCount(), 2);
    const CFormularContent* k = back.FindFormula(u"KDJ");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->m_bInStrip, 1);
    EXPECT_EQ(k->m_strPassword, CString(u"pw"));
    ASSERT_NE(k->m_pDrawStyle, nullptr);
    EXPECT_EQ(k->m_pDrawStyle->nExtra[1], 77);
    EXPECT_EQ(k->m_arrPeriodValue[1].fValue[5], 30.0f);
    EXPECT_EQ(k->m_strNotes.GetLength(), 300);
    EXPECT_EQ(k->m_strDescriptionLang[2], CString(u"Moving average convergence"));
    EXPECT_EQ(k->m_fHorizLine[3], FORMULA_NO_LINE);
    // Out-of-range current values (never stored) read as the defaults.
    EXPECT_EQ(k->m_fCurrentValue[0], 12.0f);

    // Written again, the bytes are the same.
    ASSERT_TRUE(WriteFormulaFile(Path("b.dat"), All(back), 2));
    // Comparing whole files also covers the fields that have no check of their own above.
    EXPECT_EQ(Bytes(Path("a.dat")), Bytes(Path("b.dat")));
}

TEST_F(FormulaStoreTest, StripFlagHasItsOwnByteAfterTheParameterLimits) {
    CFormularContent* d = MakeDefinition(u"MACD");
    d->m_bInStrip = 1;
    CFormulaList list;
    list.AddFormula(d);
    ASSERT_TRUE(WriteFormulaFile(Path("s.dat"), All(list), 0));
    const std::vector<unsigned char> bytes = Bytes(Path("s.dat"));
    // Header 12 bytes, class record 22 bytes, then the 240-byte numeric block: the strip byte is its byte 200.
    constexpr std::size_t kBlock = 12 + 22;
    // The 12 bytes are version, the -1 mark and the count. The 22 bytes are FF FF, a two-byte
    // schema, a two-byte name length and the 16 letters of the class name. This check also keeps
    // the fixed offsets below inside the vector.
    ASSERT_GT(bytes.size(), kBlock + 240);
    EXPECT_EQ(bytes[kBlock + 200], 1);
    EXPECT_EQ(bytes[kBlock + 196], 0); // main-chart byte
    // The limits are untouched: parameter 0's maximum is 200.0f.
    float maximum;
    // The block starts at byte 34, which is not a multiple of four, so the float is copied out
    // instead of being read through a cast pointer.
    std::memcpy(&maximum, bytes.data() + kBlock, 4);
    EXPECT_EQ(maximum, 200.0f);
}

TEST_F(FormulaStoreTest, FirstRunLoadsTheSeedThenSavesAndLaterRunsWriteVersion2) {
    CFormulaList seed;
    seed.AddFormula(MakeDefinition(u"MACD"));
    seed.AddFormula(MakeDefinition(u"VOL", u"成交量型"));
    // Only the seed exists at this point, with neither a user file nor a backup, so the load has
    // to fall back to it.
    ASSERT_TRUE(WriteFormulaFile(m_paths.FallbackPath(), All(seed), 0));

    CFormulaList list;
    LoadSaveFormulas(TRUE, list, m_paths);
    ASSERT_EQ(list.GetCount(), 2);
    const std::vector<CString>& groups = GetFormulaGroupList(0);
    // The entry for all groups comes first, followed by the two distinct groups of the seed.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], FormulaResText(FORMULA_TEXT_ALL_GROUPS));
    LoadSaveFormulas(FALSE, list, m_paths);
    ASSERT_TRUE(fs::exists(CStringToUtf8(m_paths.UserPath())));
    // There was no earlier user file to keep, so the first save leaves no backup.
    EXPECT_FALSE(fs::exists(CStringToUtf8(m_paths.BackupPath())));
    // The first byte is the version: still 0 on the save that follows a load from the seed, and 2
    // once the list has come from the user's own file.
    EXPECT_EQ(Bytes(m_paths.UserPath())[0], 0);

    CFormulaList again;
    LoadSaveFormulas(TRUE, again, m_paths);
    ASSERT_EQ(again.GetCount(), 2);
    // The language versions survive a load and save.
    EXPECT_EQ(again.FindFormula(u"VOL")->m_strDescriptionLang[2], CString(u"Moving average convergence"));
    // A marked definition stays in the list but is left out when the file is written, so two
    // definitions become one.
    again.GetAt(0)->m_nSaveMark = FORMULA_SAVE_MARK_SKIP;
    LoadSaveFormulas(FALSE, again, m_paths);
    EXPECT_EQ(Bytes(m_paths.UserPath())[0], 2);
    CFormulaList third;
    // Read directly, not through LoadSaveFormulas, so that no backup or seed can stand in for what
    // the file holds.
    ReadFormulaFile(m_paths.UserPath(), third);
    EXPECT_EQ(third.GetCount(), 1);
}

TEST_F(FormulaStoreTest, DamagedStoreFileKeepsWhatWasReadOrUsesACompleteBackup) {
    CFormulaList list;
    list.AddFormula(MakeDefinition(u"A"));
    list.AddFormula(MakeDefinition(u"B"));
    list.AddFormula(MakeDefinition(u"C"));
    ASSERT_TRUE(WriteFormulaFile(m_paths.UserPath(), All(list), 2));
    std::vector<unsigned char> bytes = Bytes(m_paths.UserPath());
    // The count in the header still says three, so the reader meets the end of the data in the
    // middle of a definition.
    bytes.resize(bytes.size() - 40); // the third definition is cut short
    WriteBytes(m_paths.UserPath(), bytes);

    CFormulaList partial;
    LoadSaveFormulas(TRUE, partial, m_paths);
    // No backup exists yet, so the two complete definitions are better than nothing and are kept.
    EXPECT_EQ(partial.GetCount(), 2);
    EXPECT_EQ(partial.FindFormula(u"C"), nullptr);

    // The user file is still the damaged one. With a complete backup beside it, the load gives all
    // three definitions instead of the two readable ones.
    ASSERT_TRUE(WriteFormulaFile(m_paths.BackupPath(), All(list), 2));
    CFormulaList restored;
    LoadSaveFormulas(TRUE, restored, m_paths);
    EXPECT_EQ(restored.GetCount(), 3);
}

TEST_F(FormulaStoreTest, UnsafeUserNameTouchesNoFile) {
    // Joined into a path, this name would step out of UserData, so the save must write nothing.
    // The checks look in UserData itself and in the program directory.
    m_paths.strUser = u"../alice";
    CFormulaList list;
    list.AddFormula(MakeDefinition(u"A"));
    LoadSaveFormulas(FALSE, list, m_paths);
    EXPECT_FALSE(fs::exists(m_dir / "UserData" / "formular.dat"));
    EXPECT_FALSE(fs::exists(m_dir / "formular.dat"));
}

TEST_F(FormulaStoreTest, OldLayoutFileReadsFourParameters) {
    // version, count (no -1 mark), then one object in the old layout.
    std::vector<unsigned char> b;
    // Writes the low byte first: 1 becomes 01 00 00 00. The cast to unsigned keeps the shift free
    // of sign bits for negative values.
    auto i32 = [&](std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<unsigned char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
    };
    auto f32 = [&](float v) {
        std::int32_t bits;
        std::memcpy(&bits, &v, 4);
        i32(bits);
    };
    // One length byte and then the characters without a terminator, so an empty text is a single
    // zero byte. This form suits only short texts.
    auto text = [&](const char* s) { // narrow text of the old files
        b.push_back(static_cast<unsigned char>(std::strlen(s)));
        b.insert(b.end(), s, s + std::strlen(s));
    };
    i32(0);
    i32(1);
    // FF FF announces a new class, followed by schema 1 and name length 16, both low byte first.
    // The name is then copied without its terminating zero.
    b.insert(b.end(), {0xFF, 0xFF, 0x01, 0x00, 0x10, 0x00});
    const char* cls = "CFormularContent";
    b.insert(b.end(), cls, cls + 16);
    // From here on the order and width of each item are the layout itself. Nothing in the data
    // names a field, so one item too many or too few shifts everything after it.
    text(""); // lock 1
    for (float v : {5.f, 10.f, 20.f, 30.f})
        f32(v);           // defaults
    text("old");          // description
    text("MA(CLOSE,N1)"); // formula
    text("");             // explain
    // The main chart flag takes one byte, while the three flags after it take four bytes each.
    b.push_back(1);       // main chart
    i32(1);               // common
    i32(0);               // password
    i32(1);               // system
    // Four maxima of 100 come first, then four minima of 1.
    for (int k = 0; k < 8; ++k)
        f32(k < 4 ? 100.f : 1.f); // maxima, minima
    text("OLDMA");
    for (const char* n : {"N1", "N2", "N3", "N4"})
        text(n);
    b.push_back(4); // parameter count
    text("");       // password
    b.push_back(0); // further byte
    for (int k = 0; k < 7; ++k)
        f32(FORMULA_NO_LINE);
    text(""); // lock 2
    for (int k = 0; k < 4; ++k)
        f32(0);
    WriteBytes(Path("old.dat"), b);

    CFormulaList list;
    ASSERT_TRUE(ReadFormulaFile(Path("old.dat"), list));
    ASSERT_EQ(list.GetCount(), 1);
    const CFormularContent* d = list.GetAt(0);
    EXPECT_EQ(d->m_strName, CString(u"OLDMA"));
    EXPECT_EQ(d->m_byParamCount, 4);
    EXPECT_EQ(d->m_strParamName[3], CString(u"N4"));
    // The third of the defaults 5, 10, 20, 30, which shows that they were read in order and from
    // the right offset.
    EXPECT_EQ(d->m_fDefault[2], 20.0f);
    EXPECT_EQ(d->m_bMainChart, 1);
    // The old layout has no values per period, so code that uses this array must allow for it
    // being empty.
    EXPECT_TRUE(d->m_arrPeriodValue.empty());
}

TEST_F(FormulaStoreTest, ExportWithPasswordProtectsOnlyTheCopiesInTheFile) {
    std::unique_ptr<CFormularContent> a(MakeDefinition(u"A"));
    std::unique_ptr<CFormularContent> b(MakeDefinition(u"B"));
    std::unique_ptr<CFormularContent> locked(MakeDefinition(u"L"));
    // A lock text that is not empty makes the definition count as locked, and export passes it
    // over.
    locked->m_strLock1 = u"x";
    const std::vector<CFormularContent*> list1 = {a.get(), locked.get()};
    const std::vector<CFormularContent*> list2 = {b.get()};
    // The name has no extension; the export adds .fnc, as the read below shows. The definitions of
    // both lists go into one file.
    ASSERT_TRUE(ImportExportFnc(Path("out"), TRUE, u"s3cret", &list1, &list2));
    // The password belongs to the written copies, so the caller's objects must come back
    // unchanged.
    EXPECT_EQ(a->m_bPassword, 0);
    EXPECT_TRUE(a->m_strPassword.IsEmpty());
    EXPECT_EQ(b->m_bPassword, 0);
    // First the notice about the locked definition, then the report with the number written: 2 of
    // the 3 given.
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0], FormulaResText(FORMULA_TEXT_EXPORT_LOCKED));
    EXPECT_NE(CStringToUtf8(g_messages[1]).find('2'), std::string::npos);

    const std::vector<unsigned char> bytes = Bytes(Path("out.fnc"));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 2); // the locked definition is not written

    CFormulaList imported;
    // The target list is empty, so no name can clash and no asker is needed.
    EXPECT_TRUE(ImportFormulasAsk(Path("out.fnc"), FALSE, TRUE, imported, nullptr));
    ASSERT_EQ(imported.GetCount(), 2);
    EXPECT_EQ(imported.FindFormula(u"A")->m_bPassword, 1);
    EXPECT_EQ(imported.FindFormula(u"A")->m_strPassword, CString(u"s3cret"));
    // MakeDefinition sets this flag to 1, so the 0 shows that it does not survive export and
    // import.
    EXPECT_EQ(imported.FindFormula(u"A")->m_bCommon, 0);

    // An existing file is replaced only when the first button is chosen.
    g_answer = 2;
    EXPECT_FALSE(ImportExportFnc(Path("out.fnc"), FALSE, CString(), &list2));
    // An empty selection is refused, just like a declined overwrite.
    const std::vector<CFormularContent*> none;
    EXPECT_FALSE(ImportExportFnc(Path("nothing"), FALSE, CString(), &none));
}

namespace {

class ScriptedAsker : public IFormulaClashAsker {
public:
    explicit ScriptedAsker(std::vector<int> answers) : m_answers(std::move(answers)) {}
    int AskClash(const CString& strName) override {
        m_asked.push_back(strName);
        // The name is recorded first, so the first call has size 1 and takes answer 0. Once the
        // script has run out the answer is to stop, so an unexpected extra question ends the
        // import and still shows up in m_asked.
        return m_asked.size() <= m_answers.size() ? m_answers[m_asked.size() - 1] : FORMULA_CLASH_STOP;
    }
    std::vector<int> m_answers;
    std::vector<CString> m_asked;
};

} // namespace

TEST_F(FormulaStoreTest, ImportAsksOnClashesAndSetsTheStripFlag) {
    std::unique_ptr<CFormularContent> a(MakeDefinition(u"A")), b(MakeDefinition(u"B")), c(MakeDefinition(u"C"));
    a->m_strFormula = u"NEW";
    b->m_strFormula = u"NEW";
    c->m_strFormula = u"NEW";
    const std::vector<CFormularContent*> all = {a.get(), b.get(), c.get()};
    ASSERT_TRUE(ImportExportFnc(Path("x.xj"), FALSE, CString(), &all));

    // Builds a fresh list for each block, because an import alters the one it is given. The texts
    // OLD and NEW tell which definition survived.
    auto existing = [] {
        CFormulaList list;
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            CFormularContent* d = MakeDefinition(name);
            d->m_strFormula = u"OLD";
            list.AddFormula(d);
        }
        return list;
    };
    {
        CFormulaList list = existing();
        ScriptedAsker asker({FORMULA_CLASH_REPLACE_ALL});
        EXPECT_TRUE(ImportFormulasAsk(Path("x.xj"), TRUE, TRUE, list, &asker));
        // One question for three clashes: the first answer settles the rest.
        EXPECT_EQ(asker.m_asked.size(), 1u);
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            EXPECT_EQ(list.FindFormula(name)->m_strFormula, CString(u"NEW"));
            EXPECT_EQ(list.FindFormula(name)->m_bInStrip, 1);
        }
    }
    {
        CFormulaList list = existing();
        // The answers go to A, B and C in file order. Stopping at C does not undo the replacement
        // of B, and the import still reports success because something was taken over.
        ScriptedAsker asker({FORMULA_CLASH_SKIP, FORMULA_CLASH_REPLACE, FORMULA_CLASH_STOP});
        EXPECT_TRUE(ImportFormulasAsk(Path("x.xj"), FALSE, TRUE, list, &asker));
        EXPECT_EQ(list.FindFormula(u"A")->m_strFormula, CString(u"OLD"));
        EXPECT_EQ(list.FindFormula(u"B")->m_strFormula, CString(u"NEW"));
        EXPECT_EQ(list.FindFormula(u"C")->m_strFormula, CString(u"OLD"));
        // The second argument is FALSE here, so the strip flag stays off; the block above passes
        // TRUE and gets 1.
        EXPECT_EQ(list.FindFormula(u"B")->m_bInStrip, 0);
    }
    {
        CFormulaList list = existing();
        ScriptedAsker asker({FORMULA_CLASH_STOP});
        // Stopped at the first question, nothing was imported, hence FALSE.
        EXPECT_FALSE(ImportFormulasAsk(Path("x.xj"), FALSE, TRUE, list, &asker));
        EXPECT_EQ(list.FindFormula(u"A")->m_strFormula, CString(u"OLD"));
    }
    // Earlier exports and imports in this test may have left messages, and the count below must
    // cover only the missing file.
    g_messages.clear();
    CFormulaList list;
    EXPECT_FALSE(ImportFormulasAsk(Path("missing.fnc"), FALSE, TRUE, list, nullptr));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], Path("missing.fnc") + FormulaResText(FORMULA_TEXT_IMPORT_OPEN_FAILED));
}

TEST_F(FormulaStoreTest, DamagedImportKeepsWhatCameBeforeTheDamage) {
    std::unique_ptr<CFormularContent> a(MakeDefinition(u"A")), b(MakeDefinition(u"B")), c(MakeDefinition(u"C"));
    const std::vector<CFormularContent*> all = {a.get(), b.get(), c.get()};
    ASSERT_TRUE(ImportExportFnc(Path("good.fnc"), FALSE, CString(), &all));
    const std::vector<unsigned char> good = Bytes(Path("good.fnc"));

    struct Damage {
        const char* what;
        std::vector<unsigned char> bytes;
        // Number of definitions expected in the list afterwards; it also decides the expected
        // return value.
        int kept;
    };
    std::vector<Damage> cases;
    {
        std::vector<unsigned char> cut = good;
        // The last 100 bytes belong to the third definition, so two remain whole.
        cut.resize(cut.size() - 100);
        cases.push_back({"cut inside the third", cut, 2});
    }
    {
        std::vector<unsigned char> more = good;
        // The true count is 3. The reader takes those three and then finds no fourth.
        more[0] = 9; // declares more definitions than it holds
        cases.push_back({"count too large", more, 3});
    }
    {
        std::vector<unsigned char> huge = good;
        // Low byte first this gives 0x7FFFFFFF. The count cannot be relied on for sizing anything;
        // the data itself decides where reading ends.
        huge[0] = 0xFF;
        huge[1] = 0xFF;
        huge[2] = 0xFF;
        huge[3] = 0x7F; // a count of two thousand million
        cases.push_back({"huge count", huge, 3});
    }
    {
        // The first text of the second definition claims 0xFFFFFFFF characters.
        std::vector<unsigned char> lie = good;
        const std::size_t second = good.size() / 3 + 8; // somewhere before the second definition's texts
        for (std::size_t p = second; p + 6 < lie.size(); ++p) {
            // FF FE FF marks a wide text and 01 is its length, so this looks for a one-character
            // text such as the name B.
            if (lie[p] == 0xFF && lie[p + 1] == 0xFE && lie[p + 2] == 0xFF && lie[p + 3] == 0x01 && p > 300) {
                lie[p + 2] = 0xFF;
                lie[p + 3] = 0xFF;
                lie[p + 4] = 0xFF;
                lie.insert(lie.begin() + static_cast<long>(p) + 5, {0xFF, 0xFF, 0xFF, 0xFF});
                break;
            }
        }
        cases.push_back({"text longer than the file", lie, 1});
    }
    // Count 1, four zero bytes, then the tag 0x1234 where a class record would open with FF FF. No
    // definition can be read.
    cases.push_back({"bad class tag", {1, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12}, 0});
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        WriteBytes(Path("bad.fnc"), d.bytes);
        g_messages.clear();
        CFormulaList list;
        // The import succeeds exactly when at least one definition was kept, even though the
        // damage is reported in each case.
        EXPECT_EQ(ImportFormulasAsk(Path("bad.fnc"), FALSE, FALSE, list, nullptr), d.kept > 0);
        EXPECT_EQ(list.GetCount(), d.kept);
        ASSERT_FALSE(g_messages.empty());
        EXPECT_EQ(g_messages[0], FormulaResText(FORMULA_TEXT_IMPORT_DAMAGED));
    }
}

TEST(FormulaGroupTest, GroupsAreSortedAndUnique) {
    // The table outlives the test, so it is cleared first. The reference remains good throughout,
    // since adding and removing edit this same vector.
    std::vector<CString>& g = GetFormulaGroupList(1);
    g.clear();
    AddFormulaToGroup(u"b", 1);
    AddFormulaToGroup(u"a", 1);
    AddFormulaToGroup(u"c", 1);
    AddFormulaToGroup(u"a", 1);
    AddFormulaToGroup(CString(), 1);
    // Five calls leave a, b and c: the second a is a duplicate and the empty name is ignored.
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0], CString(u"a"));
    EXPECT_EQ(g[2], CString(u"c"));
    RemoveFormulaFromGroup(u"b", 1);
    EXPECT_EQ(g.size(), 2u);

    CFormulaList list;
    CFormularContent* d = new CFormularContent();
    d->m_strName = u"X";
    d->m_strGroup = u"均线型";
    d->m_strDescription = u"desc";
    list.AddFormula(d);
    // Besides rebuilding table 0, this copies the plain description and group into language slot 0
    // of each definition.
    RebuildFormulaGroupList(list);
    // The entry for all groups plus the single group used.
    ASSERT_EQ(GetFormulaGroupList(0).size(), 2u);
    EXPECT_EQ(d->m_strDescriptionLang[0], CString(u"desc"));
    EXPECT_EQ(d->m_strGroupLang[0], CString(u"均线型"));
}

TEST(FormulaListTest, NamesAreUniqueAndADefinitionIsHeldOnce) {
    CFormulaList list;
    CFormularContent* first = MakeDefinition(u"A");
    list.AddFormula(first);
    // Adding the same pointer again must leave one entry, and a null pointer is ignored.
    list.AddFormula(first);
    list.AddFormula(nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    CFormularContent* second = MakeDefinition(u"A");
    // Another object with the same name takes the place of the old one, so first must not be used
    // from here on.
    list.AddFormula(second);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), second);
    list.AddFormula(MakeDefinition(u"B"));
    // Removal goes by pointer; the search by name afterwards confirms that only A is gone.
    EXPECT_TRUE(list.RemoveFormula(second));
    EXPECT_EQ(list.FindFormula(u"A"), nullptr);
    EXPECT_NE(list.FindFormula(u"B"), nullptr);
}
