/*
 * Exercises reading, listing, writing and deleting entries of INI files through the profile calls,
 * comparing results with the exact bytes on disk. The fixture gives a test its own folder; Put and
 * Get move raw bytes past the profile code, and PathOf turns a name in that folder into the path
 * the calls take. The reading and listing tests share kSample, while the writing tests start from
 * small files of their own so that the whole result can be spelled out.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class ProfileTest : public ::testing::Test {
protected:
    // Process id and test name keep parallel runs apart. The folder is emptied first because a run
    // that was killed may have left one of the same name.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / ("tessera-profile-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The file need not exist, so this also serves for tests of missing files.
    CString PathOf(const std::string& name) const { return Utf8ToCString((m_dir / name).string()); }
    void Put(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
        // statement, so the bytes are written before the next profile call opens the file.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

// Nearly every line stands for one reading rule: matched and unmatched quotes, blanks around names
// and values, a key without an equals sign, a repeated key, and a section repeated in other letter
// case. The 300 letters of Long exceed the 260-unit size that the cases pass, so that value has to
// be cut.
const std::string kSample = "; settings of the terminal\r\n"
                            "[General]\r\n"
                            "Name = \"Quoted Value\"  \r\n"
                            "Padded=   spaced out   \r\n"
                            "Single='single'\r\n"
                            "Inner=\" keeps blanks \"\r\n"
                            "Half=\"half\r\n"
                            "Empty=\r\n"
                            "Number=12abc\r\n"
                            "Negative=-7\r\n"
                            "Word=abc\r\n"
                            "Chinese=错误报告\r\n"
                            "Long=" +
                            std::string(300, 'x') +
                            "\r\n"
                            "NoEquals\r\n"
                            "Name=second wins never\r\n"
                            "\r\n"
                            "[ Spaced Section ]\r\n"
                            "Key = v\r\n"
                            "[general]\r\n"
                            "Dup=from the second section\r\n";

} // namespace

// The size includes the closing zero: with size 5, "Quoted Value" comes back as "Quot" and the
// call returns 4. Quotes are removed as a pair, so the lone one in Half stays, and blanks inside
// quotes survive. Of two keys with the same name the first one wins.
TEST_F(ProfileTest, ReadsValuesByTheWindowsRules) {
    Put("sample.ini", kSample);
    const CString file = PathOf("sample.ini");
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* def;
        DWORD size;
        std::u16string expected;
    } cases[] = {
        {u"General", u"Name", u"d", 260, u"Quoted Value"},
        {u"GENERAL", u"name", u"d", 260, u"Quoted Value"}, // letter case of section and key
        {u"General", u"Padded", u"d", 260, u"spaced out"},
        {u"General", u"Single", u"d", 260, u"single"},
        {u"General", u"Inner", u"d", 260, u" keeps blanks "},
        {u"General", u"Half", u"d", 260, u"\"half"},
        {u"General", u"Empty", u"d", 260, u""}, // present but empty: not the default
        {u"General", u"NoEquals", u"d", 260, u""},
        {u"General", u"Chinese", u"d", 260, u"错误报告"},
        {u"General", u"Long", u"d", 260, std::u16string(259, u'x')}, // cut at the buffer
        {u"General", u"Long", u"d", 10, std::u16string(9, u'x')},
        {u"General", u"Name", u"d", 5, u"Quot"},
        {u"General", u"Missing", u"dflt", 260, u"dflt"},
        {u"General", u"Missing", u"dflt  ", 260, u"dflt"}, // trailing blanks of the default go
        {u"General", u"Missing", nullptr, 260, u""},
        {u"Nowhere", u"Name", u"dflt", 260, u"dflt"},
        {u"spaced section", u"KEY", u"d", 260, u"v"},
        {u"General", u"Dup", u"d", 260, u"d"}, // only the first section of a name is read
        {u"General", u" Name ", u"d", 260, u"Quoted Value"},
    };
    for (const Case& c : cases) {
        // Larger than the greatest size in the table, so the size argument is what cuts the text,
        // not the array.
        char16_t buf[300];
        DWORD n = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, file);
        EXPECT_EQ(std::u16string(buf), c.expected) << CStringToUtf8(c.key);
        EXPECT_EQ(n, c.expected.size()) << CStringToUtf8(c.key);
        // The overload that returns a string takes the same size and must cut at the same place as
        // the buffer form.
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, file, c.size).str(), c.expected);
    }
    char16_t buf[16];
    // A missing file acts like a missing key: the default is copied and its length, 4, returned.
    EXPECT_EQ(GetPrivateProfileString(u"General", u"Name", u"dflt", buf, 16, PathOf("missing.ini")), 4u);
    EXPECT_EQ(std::u16string(buf), u"dflt");
}

// A value with no leading number, such as abc or an empty one, gives the default 99 and not 0. The
// call's result is unsigned, hence the casts before comparing with negative numbers: -7 makes the
// trip through unsigned and back.
TEST_F(ProfileTest, ReadsLeadingDigitIntegers) {
    Put("sample.ini", kSample);
    const CString file = PathOf("sample.ini");
    struct Case {
        const char16_t* section;
        const char16_t* key;
        int expected;
    } cases[] = {
        {u"General", u"Number", 12}, {u"General", u"Negative", -7}, {u"General", u"Word", 99},
        {u"General", u"Empty", 99},  {u"General", u"Missing", 99},  {u"Nowhere", u"Number", 99},
        {u"general", u"NUMBER", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt(c.section, c.key, 99, file)), c.expected)
            << CStringToUtf8(c.key);
    Put("q.ini", "[s]\nq=\"42\"\nbig=99999999999\n");
    // The quotes are taken off before the digits are read.
    EXPECT_EQ(GetPrivateProfileInt(u"s", u"q", 0, PathOf("q.ini")), 42u);
    // Too large for 32 bits, so the value stops at the unsigned maximum.
    EXPECT_EQ(GetPrivateProfileInt(u"s", u"big", 0, PathOf("q.ini")), 4294967295u);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt(u"s", u"q", -1, PathOf("none.ini"))), -1);
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
    Put("sample.ini", kSample);
    const CString file = PathOf("sample.ini");
    // The second [general] adds no entry, since it names the same section as the first.
    EXPECT_EQ(GetPrivateProfileSectionNames(file),
              (std::vector<CString>{CString(u"General"), CString(u"Spaced Section")}));
    // Dup is absent because it stands in the repeated section, the second Name is not listed
    // again, and NoEquals counts as a key although it has no value.
    std::vector<CString> keys = GetPrivateProfileKeyNames(u"general", file);
    std::vector<CString> expected;
    for (const char16_t* k : {u"Name", u"Padded", u"Single", u"Inner", u"Half", u"Empty", u"Number", u"Negative",
                              u"Word", u"Chinese", u"Long", u"NoEquals"})
        expected.emplace_back(k);
    EXPECT_EQ(keys, expected);

    // The buffer forms: names separated by zeros, the list ended by a second zero.
    char16_t buf[64];
    DWORD n = GetPrivateProfileSectionNames(buf, 64, file);
    // "General" and its zero take 8 units, "Spaced Section" and its zero 15, together 23.
    EXPECT_EQ(n, 23u); // the final zero is not counted
    // The length is given explicitly because a string built from the pointer alone would end at
    // the first zero.
    EXPECT_EQ(std::u16string(buf, n + 1), std::u16string(u"General\0Spaced Section\0\0", 24));
    // A null section asks for the section names; below, a section with a null key asks for its key
    // names.
    n = GetPrivateProfileString(nullptr, nullptr, u"d", buf, 64, file);
    EXPECT_EQ(n, 23u);
    n = GetPrivateProfileString(u"Spaced Section", nullptr, u"d", buf, 64, file);
    EXPECT_EQ(std::u16string(buf, n + 1), std::u16string(u"Key\0\0", 5));
    // Too small: cut, still double-zero terminated, returns size - 2.
    n = GetPrivateProfileSectionNames(buf, 10, file);
    // Of the 10 units, 8 hold "General" and its separator, and the last two are the closing zeros.
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::u16string(buf, 10), std::u16string(u"General\0\0\0", 10));
    // Missing file or section: an empty list.
    n = GetPrivateProfileString(u"Nowhere", nullptr, u"d", buf, 64, file);
    // The default "d" is not used for lists, so the buffer starts with a zero.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_TRUE(GetPrivateProfileSectionNames(PathOf("missing.ini")).empty());
}

// Pins the full file after a write, byte for byte. A changed line keeps the file's spelling of the
// key (TWO is written as two=22), and untouched lines keep their blanks, quotes and comments. A
// new key goes right after the section's last key, ahead of the trailing comment. Deleting
// something that is not there succeeds and leaves the bytes as they were.
TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
    const std::string bom = "\xEF\xBB\xBF";
    // The last line has no line break on purpose. Adding a key there must first complete
    // "last=end", and the new line then ends without a break as well, whereas a new section is
    // written with one.
    const std::string original = bom + "; comment stays\r\n"
                                       "[A]\r\n"
                                       "one = 1\r\n"
                                       "two=2\r\n"
                                       "; trailing comment\r\n"
                                       "\r\n"
                                       "[B]\r\n"
                                       "x=\"quoted\"\r\n"
                                       "[C]\r\n"
                                       "last=end";
    // A null value deletes the key, and a null key deletes the whole section from its header up to
    // the next header. In the last case the carriage return and both line feeds of the value turn
    // into blanks, which is why two blanks follow the "a".
    struct Case {
        const char* what;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        std::string expected;
    } cases[] = {
        {"change a value", u"a", u"TWO", u"22",
         bom + "; comment stays\r\n[A]\r\none = 1\r\ntwo=22\r\n; trailing comment\r\n\r\n[B]\r\nx=\"quoted\"\r\n"
               "[C]\r\nlast=end"},
        {"add a key after the last key", u"A", u"three", u"3",
         bom + "; comment stays\r\n[A]\r\none = 1\r\ntwo=2\r\nthree=3\r\n; trailing comment\r\n\r\n[B]\r\n"
               "x=\"quoted\"\r\n[C]\r\nlast=end"},
        {"add a key to the last line", u"C", u"more", u"m",
         bom + "; comment stays\r\n[A]\r\none = 1\r\ntwo=2\r\n; trailing comment\r\n\r\n[B]\r\nx=\"quoted\"\r\n"
               "[C]\r\nlast=end\r\nmore=m"},
        {"add a section", u"New", u"k", u"v",
         bom + "; comment stays\r\n[A]\r\none = 1\r\ntwo=2\r\n; trailing comment\r\n\r\n[B]\r\nx=\"quoted\"\r\n"
               "[C]\r\nlast=end\r\n[New]\r\nk=v\r\n"},
        {"delete a key", u"A", u"One", nullptr,
         bom + "; comment stays\r\n[A]\r\ntwo=2\r\n; trailing comment\r\n\r\n[B]\r\nx=\"quoted\"\r\n"
               "[C]\r\nlast=end"},
        {"delete a section", u"b", nullptr, nullptr,
         bom + "; comment stays\r\n[A]\r\none = 1\r\ntwo=2\r\n; trailing comment\r\n\r\n[C]\r\nlast=end"},
        {"delete a missing key", u"A", u"none", nullptr, original},
        {"delete a missing section", u"none", nullptr, nullptr, original},
        {"a value cannot add lines", u"B", u"x", u"a\r\n[Evil]\nk=v",
         bom + "; comment stays\r\n[A]\r\none = 1\r\ntwo=2\r\n; trailing comment\r\n\r\n[B]\r\n"
               "x=a  [Evil] k=v\r\n[C]\r\nlast=end"},
    };
    for (const Case& c : cases) {
        // Written afresh for each case, so no case sees the result of the one before.
        Put("w.ini", original);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, PathOf("w.ini"))) << c.what;
        EXPECT_EQ(Get("w.ini"), c.expected) << c.what;
    }
    // A written value reads back; a deleted key gives the default.
    Put("w.ini", original);
    const CString file = PathOf("w.ini");
    EXPECT_TRUE(WritePrivateProfileString(u"B", u"x", u"新值", file));
    EXPECT_EQ(GetPrivateProfileString(u"b", u"X", u"d", file), u"新值");
    EXPECT_TRUE(WritePrivateProfileString(u"B", u"x", nullptr, file));
    EXPECT_EQ(GetPrivateProfileString(u"b", u"X", u"d", file), u"d");
    // Names with line breaks are refused and change nothing.
    const std::string before = Get("w.ini");
    EXPECT_FALSE(WritePrivateProfileString(u"A\n[B]", u"k", u"v", file));
    EXPECT_FALSE(WritePrivateProfileString(u"A", u"k\nz", u"v", file));
    // A null section is refused in the same way.
    EXPECT_FALSE(WritePrivateProfileString(nullptr, u"k", u"v", file));
    EXPECT_EQ(Get("w.ini"), before);
}

// For "last=end\r" the write supplies the missing line feed and then adds "k=v". The second case
// shows that a file using bare line feeds elsewhere is treated alike: its last line gets "\r\n",
// and the other lines keep their "\n".
TEST_F(ProfileTest, ALastLineEndedByALoneCarriageReturnKeepsItsKeyAndTheWrittenOne) {
    // The carriage return is completed to a line break, so the new line is a line of its own.
    struct Case {
        const char* what;
        std::string original;
        const char16_t* section;
        std::string expected;
        const char16_t* keptSection; // the old last line's key, still read
        const char16_t* keptKey;
    } cases[] = {
        {"add a key", "[C]\r\nlast=end\r", u"C", "[C]\r\nlast=end\r\nk=v", u"C", u"last"},
        {"add a key, lines ended by LF", "[packet]\nchannel\nbare=1\r", u"packet", "[packet]\nchannel\nbare=1\r\nk=v",
         u"packet", u"bare"},
        {"add a section", "[C]\r\nlast=end\r", u"New", "[C]\r\nlast=end\r\n[New]\r\nk=v\r\n", u"C", u"last"},
    };
    for (const Case& c : cases) {
        Put("cr.ini", c.original);
        const CString file = PathOf("cr.ini");
        EXPECT_TRUE(WritePrivateProfileString(c.section, u"k", u"v", file)) << c.what;
        EXPECT_EQ(Get("cr.ini"), c.expected) << c.what;
        EXPECT_EQ(GetPrivateProfileString(c.section, u"k", u"d", file), u"v") << c.what;
        // "missing" is the default here, so getting anything else proves the old key is still
        // found.
        EXPECT_NE(GetPrivateProfileString(c.keptSection, c.keptKey, u"missing", file), u"missing") << c.what;
    }
}

// A damaged file with a NUL byte inside a line: the name is what the C-string calls can address, and a write of
// that name replaces its line instead of adding a second key.
TEST_F(ProfileTest, ANulByteEndsTheLinesText) {
    // The length is passed because the literal holds a zero byte: 5 bytes for the header line, 12
    // for the damaged line and 9 for the last, 26 in all.
    Put("nul.ini", std::string("[C]\r\nkey\0tail=v\r\nother=1\r\n", 26));
    const CString file = PathOf("nul.ini");
    const std::vector<CString> names = GetPrivateProfileKeyNames(u"C", file);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], u"key");
    EXPECT_TRUE(WritePrivateProfileString(u"C", names[0], u"w", file));
    // The whole damaged line is replaced, including the "tail=v" behind the zero byte.
    EXPECT_EQ(Get("nul.ini"), "[C]\r\nkey=w\r\nother=1\r\n");
    EXPECT_EQ(GetPrivateProfileString(u"C", u"key", u"d", file), u"w");
    EXPECT_EQ(GetPrivateProfileString(u"C", u"other", u"d", file), u"1");
}

TEST_F(ProfileTest, WriteCreatesTheFileButNotItsFolder) {
    EXPECT_TRUE(WritePrivateProfileString(u"S", u"k", u"v", PathOf("new.ini")));
    // A new file gets plain line feeds, unlike the CRLF files above, whose line ends are
    // continued.
    EXPECT_EQ(Get("new.ini"), "[S]\nk=v\n");
    EXPECT_TRUE(WritePrivateProfileString(u"S", u"k2", u"v2", PathOf("new.ini")));
    EXPECT_EQ(Get("new.ini"), "[S]\nk=v\nk2=v2\n");
    // The missing folder makes the write fail, and no folder is made on the way.
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"v", PathOf("nofolder/new.ini")));
    EXPECT_FALSE(fs::exists(m_dir / "nofolder"));
    // Deleting from a missing file creates nothing.
    EXPECT_TRUE(WritePrivateProfileString(u"S", nullptr, nullptr, PathOf("gone.ini")));
    EXPECT_FALSE(fs::exists(m_dir / "gone.ini"));
    // Rapid writes of values of one size are all seen.
    for (int i = 0; i < 20; ++i) {
        CString v;
        v.Format(u"%02d", i);
        ASSERT_TRUE(WritePrivateProfileString(u"S", u"n", v, PathOf("new.ini")));
        ASSERT_EQ(GetPrivateProfileString(u"S", u"n", u"", PathOf("new.ini")), v);
        Put("other.ini", "[S]\nn=" + CStringToUtf8(v) + "\n");
        ASSERT_EQ(GetPrivateProfileString(u"S", u"n", u"", PathOf("other.ini")), v);
    }
}

// The first write fixes the spelling on disk. The two later ones, spelled differently, must find
// that file and add to it; on a case-sensitive file system a plain open would create three files.
TEST_F(ProfileTest, FileNamesMatchWithoutLetterCase) {
    EXPECT_TRUE(WritePrivateProfileString(u"Server", u"Addr", u"127.0.0.1", PathOf("qdsvrDemo.ini")));
    EXPECT_TRUE(WritePrivateProfileString(u"Server", u"Port", u"8000", PathOf("qdsvrdemo.ini")));
    EXPECT_TRUE(WritePrivateProfileString(u"Server", u"Name", u"demo", PathOf("QDSVRDEMO.INI")));
    // One entry proves that no second file appeared, and its name is the one from the first call.
    EXPECT_EQ(Files(), std::vector<std::string>{"qdsvrDemo.ini"});
    EXPECT_EQ(Get("qdsvrDemo.ini"), "[Server]\nAddr=127.0.0.1\nPort=8000\nName=demo\n");
    EXPECT_EQ(GetPrivateProfileInt(u"server", u"port", 0, PathOf("QdSvrDemo.Ini")), 8000u);
    // Backslashes in the path are separators.
    fs::create_directories(m_dir / "config");
    Put("config/qdclt.ini", "[X]\ny=1\n");
    // The folder is called "config" and the file "qdclt.ini", so letter case is ignored in the
    // folder part of the path as well.
    CString win = PathOf("Config") + u"\\QDCLT.ini";
    EXPECT_EQ(GetPrivateProfileInt(u"X", u"y", 0, win), 1u);
}

// Four threads add 25 different keys each to one file. A new key must leave the others in place,
// so two writers working from the same old content would lose a line, and the count would fall
// short of 100.
TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
    const CString file = PathOf("threads.ini");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value since the loop variable changes. The path is
        // shared by reference, which holds because the threads are joined before it goes out of
        // scope.
        threads.emplace_back([t, &file] {
            for (int i = 0; i < 25; ++i) {
                CString key;
                key.Format(u"k%d_%d", t, i);
                // The result is not checked here; a failed write shows up in the final count.
                WritePrivateProfileString(u"S", key, u"1", file);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(GetPrivateProfileKeyNames(u"S", file).size(), 100u);
}
