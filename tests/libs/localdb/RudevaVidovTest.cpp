/*
 * Exercises the local database of user settings, page layouts and trade lists against real files
 * in a temporary program folder. The fixture points the CRudevaVidov singleton at that folder, and
 * the tests save blobs, release the instance and open it again to see what really reached the
 * disk. Expected contents come from a seeded byte pattern, so a mixed-up or cut blob does not
 * compare equal. Further cases cover a process that dies inside a save, damaged files, refused
 * account names and the separation of the shipped defaults from user data.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatformLog.h"
#include "localdb/LocalDbFile.h"
#include "localdb/RudevaVidov.h"
#include "platform/Encoding.h"

namespace fs = std::filesystem;

namespace {

// Shared by the whole program because the sink is a plain function; SetUp() empties it so that a
// test sees just its own lines.
std::vector<std::string> g_logLines;
void CaptureLog(int, const char* line) {
    g_logLines.push_back(line);
}

std::vector<unsigned char> Pattern(int size, int seed) {
    std::vector<unsigned char> v(size);
    // The i >> 8 term keeps the pattern from repeating every 256 bytes, as 31 * 256 is a multiple
    // of 256. With seed 1, byte 0 is 7, byte 1 is 38 and byte 256 is 8 instead of 7 again, so a
    // block copied to the wrong offset shows up.
    for (int i = 0; i < size; ++i)
        v[i] = static_cast<unsigned char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return v;
}

// Reads a user configuration blob the way the callers do: size first, then the bytes.
bool ReadUserBlob(int type, std::vector<unsigned char>& out) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    int size = 0;
    if (!db->LoadUserConfigParamBlobInfo(type, nullptr, size))
        return false;
    // The 0xEE filler makes bytes that the load reports but does not write differ from the
    // expected pattern.
    out.assign(size, 0xEE);
    // For a blob of zero bytes data() may be null, which makes this a second size query; it still
    // has to succeed with size 0.
    return db->LoadUserConfigParamBlobInfo(type, out.data(), size) && size == static_cast<int>(out.size());
}

bool ReadUserLayout(int type, const CString& name, std::vector<unsigned char>& out) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    int size = 0;
    if (!db->LoadUserLayoutBlobInfo(type, name, nullptr, size))
        return false;
    out.assign(size, 0xEE);
    return db->LoadUserLayoutBlobInfo(type, name, out.data(), size) && size == static_cast<int>(out.size());
}

// A program folder of its own for each test: the shipped default part and an empty UserData/.
class LocalDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tessera-localdb-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::create_directories(m_dir / "DATA");
        fs::create_directories(m_dir / "UserData");
        fs::copy_file(fs::path(TESSERA_APP_DIR) / "DATA" / "default.db", m_dir / "DATA" / "default.db");
        // Drops an instance left from earlier use before the folder changes, so that the next
        // GetInstance() starts with the new base folder.
        CRudevaVidov::ReleaseInstance();
        CRudevaVidov::SetBaseDir(CString(m_dir.string()));
        g_logLines.clear();
        SetPlatformLogSink(&CaptureLog);
    }
    void TearDown() override {
        // The hook is global and would otherwise fire in the saves of later tests.
        localdb_detail::g_pfnBeforeCommit = nullptr;
        // The database is closed before its folder is deleted below.
        CRudevaVidov::ReleaseInstance();
        CRudevaVidov::SetBaseDir(CString());
        SetPlatformLogSink(nullptr);
        std::error_code ec;
        // The error code overload does not throw, so a failed clean-up does not turn into a test
        // failure.
        fs::remove_all(m_dir, ec);
    }
    // Closes everything, as a program end does, and opens the user again.
    void Restart(const char16_t* user) {
        // Pointers obtained from GetInstance() before this call are stale afterwards, which is why
        // the tests fetch db again. A failed ASSERT in here leaves this helper but not the calling
        // test.
        CRudevaVidov::ReleaseInstance();
        ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(user));
    }
    fs::path m_dir;
};

TEST_F(LocalDbTest, ConfigBlobsOfEveryTypeRoundTripAndSurviveARestart) {
    // Every user configuration blob the program stores, with the size of its layout.
    const std::vector<std::pair<int, int>> kinds = {{3, 920},        {4, 200}, {5, 10240}, {100, 4 + 54 * 2 + 4 * 7},
                                                    {101, 124 * 42}, {105, 4}, {106, 120}, {108, 64},
                                                    {109, 80},       {110, 8}, {111, 16},  {112, 0},
                                                    {113, 40}};
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    ASSERT_TRUE(db->OpenDb(u"8800123"));
    // The type doubles as the seed, so blobs stored under swapped types would not match. Type 112
    // has size 0: an empty blob must be stored and found again, not treated as missing.
    for (auto [type, size] : kinds) {
        auto bytes = Pattern(size, type);
        EXPECT_TRUE(db->SavUserConfigParamBlobInfo(type, bytes.data(), size)) << type;
    }
    // The first pass reads in the session that saved, the second after a restart, so the second
    // one can only succeed with data from the file.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto [type, size] : kinds) {
            std::vector<unsigned char> read;
            ASSERT_TRUE(ReadUserBlob(type, read)) << type;
            EXPECT_EQ(read, Pattern(size, type)) << type;
        }
        Restart(u"8800123");
    }
    // A save replaces the whole blob, a shorter one included.
    db = CRudevaVidov::GetInstance();
    // Type 106 held 120 bytes until now. Reading back exactly 8 shows that neither the old length
    // nor the old tail is left.
    auto shorter = Pattern(8, 1);
    ASSERT_TRUE(db->SavUserConfigParamBlobInfo(106, shorter.data(), 8));
    std::vector<unsigned char> read;
    ASSERT_TRUE(ReadUserBlob(106, read));
    EXPECT_EQ(read, shorter);
}

TEST_F(LocalDbTest, MissingBlobsSmallBuffersAndClosedDatabasesGiveZero) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    int size = 77;
    unsigned char buffer[16];
    // No user database open yet.
    EXPECT_FALSE(db->LoadUserConfigParamBlobInfo(105, nullptr, size));
    EXPECT_FALSE(db->SavUserConfigParamBlobInfo(105, buffer, 4));
    // The list starts with a stale entry to show that a failed load clears it too, so a caller
    // cannot go on with old entries.
    CLayoutInfoList list{_LayoutInfo{u"stale", 1, 1}};
    EXPECT_FALSE(db->LoadUserAllLayoutBlobInfo(1, list));
    EXPECT_TRUE(list.empty());

    ASSERT_TRUE(db->OpenDb(u"8800123"));
    EXPECT_FALSE(db->LoadUserConfigParamBlobInfo(105, nullptr, size));
    EXPECT_FALSE(db->LoadUserLayoutBlobInfo(6, u"fullscreen", nullptr, size));
    EXPECT_FALSE(db->LoadDefaultConfigParamBlobInfo(4, nullptr, size));
    EXPECT_FALSE(db->LoadDefaultLayoutBlobInfo(2, u"no such scheme", nullptr, size));
    EXPECT_FALSE(db->DelUserLayoutBlobInfo(1, u"no such page"));
    // With a database open, having no layouts is a success with an empty list; false is what the
    // same call gave above with no database open.
    EXPECT_TRUE(db->LoadUserAllLayoutBlobInfo(1, list));
    EXPECT_TRUE(list.empty());

    // A buffer smaller than the blob: nothing copied, the size needed reported.
    auto bytes = Pattern(12, 3);
    ASSERT_TRUE(db->SavUserConfigParamBlobInfo(4, bytes.data(), 12));
    // The stored blob begins with 3 * 7 = 21, so a partial copy would change the 0xAB checked
    // below.
    std::memset(buffer, 0xAB, sizeof(buffer));
    size = 8;
    EXPECT_FALSE(db->LoadUserConfigParamBlobInfo(4, buffer, size));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(buffer[0], 0xAB);
    // A larger buffer takes the stored bytes and says how many.
    size = sizeof(buffer);
    EXPECT_TRUE(db->LoadUserConfigParamBlobInfo(4, buffer, size));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 12), bytes);
    // Nonsense arguments are refused.
    EXPECT_FALSE(db->SavUserConfigParamBlobInfo(4, nullptr, 12));
    EXPECT_FALSE(db->SavUserConfigParamBlobInfo(4, buffer, -1));
}

TEST_F(LocalDbTest, LayoutBlobsAndListsRoundTripForEveryKind) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    ASSERT_TRUE(db->OpenDb(u"trader01"));
    // Pages (type 1: order and default flag), colour schemes (type 2: theme and extra), the full-screen hint (6).
    auto page1 = Pattern(171, 1), page2 = Pattern(300, 2), latest = Pattern(41, 3);
    // The two numbers after the name come back as nId and nExtra of the list entry, so "Charts" is
    // listed with 2 and 1.
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(1, u"行情页", 1, 0, page1.data(), 171));
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(1, u"Charts", 2, 1, page2.data(), 300));
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(1, u"最新页面", 3, 0, latest.data(), 41));
    auto dark = Pattern(240, 4), light = Pattern(240, 5);
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(2, u"深色", 0, 7, dark.data(), 240));
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(2, u"浅色", 1, 8, light.data(), 240));
    // The initializer sets the other 127 bytes to zero. All 128 are stored, and the check further
    // down reads the blob as a string that ends at the first zero.
    char hint[128] = "0";
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(6, u"fullscreen", 0, 0, hint, 128));

    Restart(u"trader01");
    db = CRudevaVidov::GetInstance();
    CLayoutInfoList pages, schemes;
    ASSERT_TRUE(db->LoadUserAllLayoutBlobInfo(1, pages));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].strName, CString(u"行情页"));
    EXPECT_EQ(pages[1].strName, CString(u"Charts"));
    EXPECT_EQ(pages[1].nId, 2);
    EXPECT_EQ(pages[1].nExtra, 1);
    EXPECT_EQ(pages[2].strName, CString(u"最新页面"));
    ASSERT_TRUE(db->LoadUserAllLayoutBlobInfo(2, schemes));
    ASSERT_EQ(schemes.size(), 2u);
    EXPECT_EQ(schemes[1].strName, CString(u"浅色"));
    EXPECT_EQ(schemes[1].nId, 1);
    EXPECT_EQ(schemes[1].nExtra, 8);

    std::vector<unsigned char> read;
    ASSERT_TRUE(ReadUserLayout(1, u"Charts", read));
    EXPECT_EQ(read, page2);
    ASSERT_TRUE(ReadUserLayout(2, u"深色", read));
    EXPECT_EQ(read, dark);
    ASSERT_TRUE(ReadUserLayout(6, u"fullscreen", read));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read.data())), "0");
    // Names are exact: another kind or another spelling is another blob.
    int size = 0;
    EXPECT_FALSE(db->LoadUserLayoutBlobInfo(2, u"Charts", nullptr, size));
    // "charts" does not find "Charts": the lookup distinguishes upper and lower case.
    EXPECT_FALSE(db->LoadUserLayoutBlobInfo(1, u"charts", nullptr, size));

    // The page manager's list save: new order, one default, a renamed entry that has no blob yet.
    CLayoutInfoList changed = {_LayoutInfo{u"最新页面", 1, 0}, _LayoutInfo{u"行情页", 2, 1},
                               _LayoutInfo{u"Charts", 3, 0}};
    // The entries carry name, nId and nExtra but no blob bytes, so this save changes order and
    // flags without passing any contents.
    ASSERT_TRUE(db->SaveUserAllLayoutBlobInfo(1, changed));
    // Deleting first makes the following save a new entry. It stores 171 bytes where "Charts" had
    // 300, so a leftover of the old blob would be noticed.
    ASSERT_TRUE(db->DelUserLayoutBlobInfo(1, u"Charts"));
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(1, u"Charts", 3, 0, page1.data(), 171)); // saved again: goes last
    Restart(u"trader01");
    db = CRudevaVidov::GetInstance();
    // pages still holds the three entries of the first load; a size of 3 again shows that a load
    // replaces the list and does not append to it.
    ASSERT_TRUE(db->LoadUserAllLayoutBlobInfo(1, pages));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].strName, CString(u"最新页面"));
    EXPECT_EQ(pages[0].nId, 1);
    EXPECT_EQ(pages[1].strName, CString(u"行情页"));
    EXPECT_EQ(pages[1].nExtra, 1);
    EXPECT_EQ(pages[2].strName, CString(u"Charts"));
    ASSERT_TRUE(ReadUserLayout(1, u"Charts", read));
    EXPECT_EQ(read, page1);
    // A saved blob keeps its place in the list when it is saved again.
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(1, u"最新页面", 1, 0, page2.data(), 300));
    ASSERT_TRUE(db->LoadUserAllLayoutBlobInfo(1, pages));
    EXPECT_EQ(pages[0].strName, CString(u"最新页面"));
}

TEST_F(LocalDbTest, DefaultPartIsShippedAndUntouchedByUserSaves) {
    // No user is opened for the first half of this test: the default part can be read without one.
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    // Fonts: 10 LOGFONTW of 92 bytes, height -12, weight 600, character set 134.
    int size = 0;
    ASSERT_TRUE(db->LoadDefaultConfigParamBlobInfo(3, nullptr, size));
    ASSERT_EQ(size, 920);
    std::vector<unsigned char> fonts(size);
    ASSERT_TRUE(db->LoadDefaultConfigParamBlobInfo(3, fonts.data(), size));
    std::int32_t height, weight;
    // Looks at the last of the ten fonts, which starts at 9 * 92 = 828. In LOGFONTW the height is
    // at offset 0, the weight at 16 and the character set at 23, so the weight is read from byte
    // 844. Copying avoids a misaligned read from the byte buffer.
    std::memcpy(&height, &fonts[92 * 9], 4);
    std::memcpy(&weight, &fonts[92 * 9 + 16], 4);
    EXPECT_EQ(height, -12);
    EXPECT_EQ(weight, 600);
    EXPECT_EQ(fonts[92 * 9 + 23], 134);
    // The system page: a split (tag 0) over two windows.
    ASSERT_TRUE(db->LoadDefaultConfigParamBlobInfo(1, nullptr, size));
    std::vector<unsigned char> page(size);
    ASSERT_TRUE(db->LoadDefaultConfigParamBlobInfo(1, page.data(), size));
    EXPECT_EQ(page[0], 0);
    EXPECT_EQ(page[41], 1);
    // Colour schemes: one per theme, 240 bytes each.
    CLayoutInfoList schemes;
    ASSERT_TRUE(db->LoadDefaultAllLayoutBlobInfo(2, schemes));
    ASSERT_EQ(schemes.size(), 2u);
    EXPECT_EQ(schemes[0].nId, 0);
    EXPECT_EQ(schemes[1].nId, 1);
    for (const auto& s : schemes) {
        // size still holds the result of the previous query; with a null buffer it is purely an
        // output.
        ASSERT_TRUE(db->LoadDefaultLayoutBlobInfo(2, s.strName, nullptr, size));
        EXPECT_EQ(size, 240);
    }

    // A user's saves of the same types stay in the user's part.
    ASSERT_TRUE(db->OpenDb(u"8800123"));
    auto userFonts = Pattern(920, 9);
    ASSERT_TRUE(db->SavUserConfigParamBlobInfo(3, userFonts.data(), 920));
    // Uses the name of a shipped scheme on purpose: the same type and name must be able to exist
    // in both parts side by side.
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(2, schemes[0].strName, 0, 0, userFonts.data(), 240));
    ASSERT_TRUE(db->SavUserConfigParamBlobInfo(1, userFonts.data(), 100));
    std::vector<unsigned char> again(920);
    size = 920;
    ASSERT_TRUE(db->LoadDefaultConfigParamBlobInfo(3, again.data(), size));
    EXPECT_EQ(again, fonts);
    ASSERT_TRUE(db->LoadDefaultConfigParamBlobInfo(1, nullptr, size));
    EXPECT_EQ(size, static_cast<int>(page.size()));
    CLayoutInfoList userSchemes;
    ASSERT_TRUE(db->LoadUserAllLayoutBlobInfo(2, userSchemes));
    // One entry, although the default part lists two schemes: the user's list is not merged with
    // the defaults.
    EXPECT_EQ(userSchemes.size(), 1u);
    ASSERT_TRUE(db->LoadDefaultAllLayoutBlobInfo(2, schemes));
    EXPECT_EQ(schemes.size(), 2u);
    // And a user's part starts without the default blobs.
    ASSERT_TRUE(db->OpenDb(u"8800124"));
    EXPECT_FALSE(db->LoadUserConfigParamBlobInfo(3, nullptr, size));
}

TEST_F(LocalDbTest, ASaveInterruptedBeforeCommitLeavesTheOldBlob) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    ASSERT_TRUE(db->OpenDb(u"8800123"));
    auto oldBlob = Pattern(200, 1), newBlob = Pattern(200, 2);
    ASSERT_TRUE(db->SavUserConfigParamBlobInfo(4, oldBlob.data(), 200));
    ASSERT_TRUE(db->SavUserLayoutBlobInfo(1, u"page", 1, 0, oldBlob.data(), 200));
    // Closed before fork() because an open SQLite connection must not be carried into a child
    // process.
    CRudevaVidov::ReleaseInstance();

    // The child dies inside each save, after the new bytes are written and before they are committed.
    for (int which = 0; which < 2; ++which) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CRudevaVidov* child = CRudevaVidov::GetInstance();
            if (!child->OpenDb(u"8800123"))
                _exit(3);
            // Installed after OpenDb so that it fires in the save under test and not in a commit
            // made while opening. It is set in the child's copy of memory, so the parent's hook
            // stays null.
            localdb_detail::g_pfnBeforeCommit = [] { _exit(0); };
            if (which == 0)
                child->SavUserConfigParamBlobInfo(4, newBlob.data(), 200);
            else
                child->SavUserLayoutBlobInfo(1, u"page", 9, 9, newBlob.data(), 200);
            // _exit skips destructors and exit handlers, so the child neither closes the database
            // in an orderly way nor runs the parent's test clean-up. The status tells the cases
            // apart: 0 from the hook, 3 for a failed open, 4 for a save that returned.
            _exit(4); // not reached when the hook ran
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // Without this check a child that never reached the commit would leave the old blob in
        // place and the test would pass for the wrong reason.
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }

    // This open finds the file as the two dead children left it, so it also covers recovery from
    // an unfinished transaction.
    ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(u"8800123"));
    std::vector<unsigned char> read;
    ASSERT_TRUE(ReadUserBlob(4, read));
    EXPECT_EQ(read, oldBlob);
    ASSERT_TRUE(ReadUserLayout(1, u"page", read));
    EXPECT_EQ(read, oldBlob);
    CLayoutInfoList pages;
    ASSERT_TRUE(CRudevaVidov::GetInstance()->LoadUserAllLayoutBlobInfo(1, pages));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].nId, 1);
    // The next save works as usual.
    ASSERT_TRUE(CRudevaVidov::GetInstance()->SavUserConfigParamBlobInfo(4, newBlob.data(), 200));
    ASSERT_TRUE(ReadUserBlob(4, read));
    EXPECT_EQ(read, newBlob);
}

TEST_F(LocalDbTest, ADamagedDatabaseIsMovedAsideAndReplacedByAnEmptyOne) {
    fs::create_directories(m_dir / "UserData" / "8800123");
    const std::string garbage(5000, 'x');
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the database opens it.
    std::ofstream(m_dir / "UserData" / "8800123" / "localdb.db", std::ios::binary) << garbage;
    // The shipped default part damaged too: it is read-only, so it is logged and treated as empty.
    std::ofstream(m_dir / "DATA" / "default.db", std::ios::binary | std::ios::trunc) << "SQLite format 3";

    CRudevaVidov* db = CRudevaVidov::GetInstance();
    // Opening reports success despite the damage: the user goes on with an empty database, as the
    // failing load and the working save below show.
    ASSERT_TRUE(db->OpenDb(u"8800123"));
    int size = 0;
    EXPECT_FALSE(db->LoadUserConfigParamBlobInfo(3, nullptr, size));
    EXPECT_FALSE(db->LoadDefaultConfigParamBlobInfo(3, nullptr, size));
    auto bytes = Pattern(16, 1);
    ASSERT_TRUE(db->SavUserConfigParamBlobInfo(3, bytes.data(), 16));

    int aside = 0;
    for (const auto& entry : fs::directory_iterator(m_dir / "UserData" / "8800123")) {
        // The rest of the name after the prefix is left open, so the test looks for the prefix and
        // expects exactly one such file with its contents unchanged.
        if (entry.path().filename().string().rfind("localdb.db.damaged-", 0) == 0) {
            ++aside;
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration.
            std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, garbage);
        }
    }
    EXPECT_EQ(aside, 1);
    EXPECT_TRUE(fs::exists(m_dir / "DATA" / "default.db"));
    bool logged = false;
    for (const auto& line : g_logLines)
        logged = logged || line.find("moved aside") != std::string::npos;
    EXPECT_TRUE(logged);

    // Shows that the replacement is a lasting database and not just one kept in memory.
    Restart(u"8800123");
    std::vector<unsigned char> read;
    ASSERT_TRUE(ReadUserBlob(3, read));
    EXPECT_EQ(read, bytes);
}

TEST_F(LocalDbTest, UnsafeAccountNamesAreRefusedAndDeleteTouchesOnlyTheDatabase) {
    // Another user's database and a file beside the users' folder that a bad name could reach.
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    ASSERT_TRUE(db->OpenDb(u"victim"));
    ASSERT_TRUE(db->SavUserConfigParamBlobInfo(105, "\x09\0\0\0", 4));
    // Closed but still the last user opened, which matters for the first DelUserDb() in the loop
    // below.
    ASSERT_TRUE(db->CloseDb());
    std::ofstream(m_dir / "UserData" / "User.ini") << "[INFO]\n";

    const std::vector<CString> bad = {
        CString(),        CString(u"."),    CString(u".."),   CString(u"../victim"), CString(u"a/b"),
        CString(u"a\\b"), CString(u"x\ny"), CString(u"x\ty"), CString(u"/etc"),      CString(std::u16string(65, u'a'))};
    for (const CString& name : bad) {
        EXPECT_FALSE(db->OpenDb(name)) << CStringToUtf8(name);
        // A refused open must also forget the previous user. If "victim" were still selected here,
        // this call would delete that user's database.
        EXPECT_FALSE(db->DelUserDb());
        int size = 0;
        EXPECT_FALSE(db->SavUserConfigParamBlobInfo(105, "\x01\0\0\0", 4));
        EXPECT_FALSE(db->LoadUserConfigParamBlobInfo(105, nullptr, size));
    }
    EXPECT_TRUE(fs::exists(m_dir / "UserData" / "victim" / "localdb.db"));
    EXPECT_TRUE(fs::exists(m_dir / "UserData" / "User.ini"));
    // "a/b" must be turned down before a folder is made for its first part.
    EXPECT_FALSE(fs::exists(m_dir / "UserData" / "a"));

    // Discarding a user's database removes the database file only; the folder and its other files stay.
    std::ofstream(m_dir / "UserData" / "victim" / "setting.ini") << "[x]\n";
    ASSERT_TRUE(db->OpenDb(u"victim"));
    ASSERT_TRUE(db->CloseDb());
    // Works after CloseDb() because closing keeps the user selected; in the loop above it was the
    // refused open that cleared the selection.
    ASSERT_TRUE(db->DelUserDb());
    EXPECT_FALSE(fs::exists(m_dir / "UserData" / "victim" / "localdb.db"));
    EXPECT_TRUE(fs::exists(m_dir / "UserData" / "victim" / "setting.ini"));
    // Opening again creates a new database, and the value saved for type 105 is gone from it.
    ASSERT_TRUE(db->OpenDb(u"victim"));
    int size = 0;
    EXPECT_FALSE(db->LoadUserConfigParamBlobInfo(105, nullptr, size));
}

TEST_F(LocalDbTest, TradeListsAreKeptPerServerSetTypeAndGroup) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    tagTradeInfoDB info;
    info.nType = 0;
    info.nGroupId = 12;
    EXPECT_FALSE(db->LoadTradeInfoBlobInfo1(&info)); // nothing selected yet
    // Selects the store by the settings file. No user database is open in this test, so trade
    // lists do not depend on one.
    ASSERT_TRUE(db->InitTradeInfo(u"/opt/tessera/config\\qdsvrdemo.ini"));
    EXPECT_FALSE(db->LoadTradeInfoBlobInfo1(&info));

    auto symbols = Pattern(5000, 1);
    tagTradeInfoDB save;
    save.nType = 0;
    // Has its top bit set, so storing it as a signed 32-bit number without converting back would
    // show. The version below has different bytes throughout, so a cut to 32 bits would show too.
    save.nCrc = 0xCAFEBABE;
    save.nCompressed = 1;
    save.pData = symbols.data();
    save.nLength = 5000;
    save.nListId = 7;
    save.nVersion = 0x0123456789ABCDEFull;
    save.nGroupId = 12;
    ASSERT_TRUE(db->SaveTradeInfoBlobInfo1(&save));

    // Same file, other spelling: the same store. Ask for the fields, then the bytes.
    ASSERT_TRUE(db->InitTradeInfo(u"/opt/tessera/config/QDSVRDEMO.ini"));
    tagTradeInfoDB load;
    load.nType = 0;
    load.nGroupId = 12;
    // pData is null here, so the call fills in the fields and the length without copying the list.
    ASSERT_TRUE(db->LoadTradeInfoBlobInfo1(&load));
    EXPECT_EQ(load.nCrc, 0xCAFEBABEu);
    EXPECT_EQ(load.nCompressed, 1);
    EXPECT_EQ(load.nLength, 5000u);
    EXPECT_EQ(load.nListId, 7);
    EXPECT_EQ(load.nVersion, 0x0123456789ABCDEFull);
    std::vector<unsigned char> buffer(load.nLength);
    // With a buffer set, nLength changes its role: it now tells the call how much room there is.
    load.pData = buffer.data();
    ASSERT_TRUE(db->LoadTradeInfoBlobInfo1(&load));
    EXPECT_EQ(buffer, symbols);
    // A buffer shorter than the list is refused.
    load.nLength = 100;
    EXPECT_FALSE(db->LoadTradeInfoBlobInfo1(&load));

    // Other type, other group, other server set: nothing stored.
    tagTradeInfoDB other;
    // Each lookup differs from the saved list in one part of the key: first type 1, then group 13,
    // then the other settings file with type 0 and group 12 restored.
    other.nType = 1;
    other.nGroupId = 12;
    EXPECT_FALSE(db->LoadTradeInfoBlobInfo1(&other));
    other.nType = 0;
    other.nGroupId = 13;
    EXPECT_FALSE(db->LoadTradeInfoBlobInfo1(&other));
    ASSERT_TRUE(db->InitTradeInfo(u"/opt/tessera/config/qdsvrreal.ini"));
    other.nGroupId = 12;
    EXPECT_FALSE(db->LoadTradeInfoBlobInfo1(&other));

    // Kept across a restart.
    CRudevaVidov::ReleaseInstance();
    db = CRudevaVidov::GetInstance();
    ASSERT_TRUE(db->InitTradeInfo(u"/opt/tessera/config/qdsvrdemo.ini"));
    // Back to a pure query, so the 100 set earlier does not count as a capacity and the stored
    // length replaces it.
    load.pData = nullptr;
    ASSERT_TRUE(db->LoadTradeInfoBlobInfo1(&load));
    EXPECT_EQ(load.nLength, 5000u);
}

TEST_F(LocalDbTest, LotRecordNeedsAnOpenUserDatabase) {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    // The same call with the same arguments fails before OpenDb and succeeds after it, so the open
    // database makes the difference. An empty name is accepted; only the results of the calls are
    // checked, and nothing is read back.
    EXPECT_FALSE(db->SaveUserHandInfo(CString(), 0, 0.0));
    ASSERT_TRUE(db->OpenDb(u"8800123"));
    EXPECT_TRUE(db->SaveUserHandInfo(CString(), 0, 0.0));
    EXPECT_TRUE(db->SaveUserHandInfo(u"XAUUSD", 3, 0.5));
}

} // namespace
