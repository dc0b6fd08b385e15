/*
 * Checks the platform file layer that lets Windows-style paths, with backslashes and differing
 * letter case, find files on a case-sensitive file system. The fixture builds a small tree of
 * mixed-case names for each of its tests and deletes it afterwards. Paths go in through Dir() as
 * CString, and the outcome is compared with Native() or looked up with std::filesystem, which does
 * no case folding of its own and so shows the name really on disk. Two further tests need no tree:
 * one covers the program's own path, the other folder names.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests that run at the same time apart; the remove_all
        // after it clears what an earlier run with the same id left.
        m_dir = fs::temp_directory_path() / ("tessera-fs-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Img" / "Skin");
        std::ofstream(m_dir / "Img" / "Skin" / "Button.PNG") << "png";
        std::ofstream(m_dir / "qdsvrDemo.ini") << "[a]\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    CString Dir() const { return Utf8ToCString(m_dir.string()); }
    std::string Native(const std::string& rel) const { return (m_dir / rel).string(); }

    fs::path m_dir;
};

} // namespace

TEST_F(FileSystemTest, ResolvesNamesWithoutLetterCase) {
    struct Case {
        const char16_t* given;
        std::string resolved;
    } cases[] = {
        {u"/img/skin/button.png", "Img/Skin/Button.PNG"},
        {u"/IMG/SKIN/BUTTON.PNG", "Img/Skin/Button.PNG"},
        {u"\\img\\Skin\\button.png", "Img/Skin/Button.PNG"},
        {u"/Img/Skin/Button.PNG", "Img/Skin/Button.PNG"},
        {u"/QDSVRDEMO.INI", "qdsvrDemo.ini"},
        {u"/img/skin/new.png", "Img/Skin/new.png"},       // a new file goes into the existing folders
        {u"/img/NewFolder/x.png", "Img/NewFolder/x.png"}, // missing parts are kept as given
        {u"/img/", "Img/"},
        {u"/Img/skin/BUTTON.png", "Img/Skin/Button.PNG"},                 // the start exists as given
        {u"/Img/Skin/../skin/button.png", "Img/Skin/../Skin/Button.PNG"}, // a step back, then a name to find
        {u"/Img/Skin/Button.PNG/more", "Img/Skin/Button.PNG/more"},       // below a file: kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePathNative(Dir() + c.given), Native(c.resolved)) << CStringToUtf8(c.given);
    // Relative names resolve from the current folder.
    const fs::path old = fs::current_path();
    // The current folder belongs to the process, so it is put back before TearDown deletes the
    // tree.
    fs::current_path(m_dir);
    EXPECT_EQ(ResolvePathNative(u"img\\skin\\BUTTON.png"), "Img/Skin/Button.PNG");
    EXPECT_TRUE(PathFileExists(u"IMG/Skin"));
    fs::current_path(old);
}

TEST_F(FileSystemTest, FileFunctionsGoThroughTheResolver) {
    EXPECT_TRUE(PathFileExists(Dir() + u"/img/skin/BUTTON.png"));
    EXPECT_TRUE(PathIsDirectory(Dir() + u"/IMG"));
    EXPECT_FALSE(PathIsDirectory(Dir() + u"/qdsvrdemo.ini"));
    EXPECT_FALSE(PathFileExists(Dir() + u"/nothing"));
    EXPECT_FALSE(PathFileExists(nullptr));

    // The steps build on each other: copy.ini made here is overwritten, moved to moved.ini and
    // deleted below. TRUE as the third argument refuses an existing destination.
    EXPECT_TRUE(CopyFile(Dir() + u"/QDSVRDEMO.ini", Dir() + u"/copy.ini", TRUE));
    EXPECT_FALSE(CopyFile(Dir() + u"/qdsvrdemo.ini", Dir() + u"/COPY.INI", TRUE)); // exists in another case
    EXPECT_TRUE(CopyFile(Dir() + u"/qdsvrdemo.ini", Dir() + u"/COPY.INI", FALSE));
    // The overwrite went into copy.ini; a second file differing only in case would mean the
    // destination was not resolved.
    EXPECT_FALSE(fs::exists(m_dir / "COPY.INI"));
    EXPECT_FALSE(MoveFile(Dir() + u"/copy.ini", Dir() + u"/QdSvrDemo.ini")); // the destination exists
    EXPECT_TRUE(MoveFile(Dir() + u"/Copy.ini", Dir() + u"/moved.ini"));
    EXPECT_TRUE(fs::exists(m_dir / "moved.ini"));
    EXPECT_FALSE(fs::exists(m_dir / "copy.ini"));
    EXPECT_FALSE(DeleteFile(Dir() + u"/img")); // folders are not files
    EXPECT_TRUE(DeleteFile(Dir() + u"/MOVED.INI"));
    EXPECT_FALSE(DeleteFile(Dir() + u"/moved.ini"));

    // Missing parents are created too, and the later call on an existing folder also counts as
    // success.
    EXPECT_TRUE(CreateDirectory(Dir() + u"/UserData/abc/KData"));
    EXPECT_TRUE(fs::is_directory(m_dir / "UserData" / "abc" / "KData"));
    EXPECT_TRUE(CreateDirectory(Dir() + u"/userdata/ABC")); // already there, in another case
    EXPECT_FALSE(fs::exists(m_dir / "userdata"));
}

TEST(FileSystem, ProgramFileAndFolder) {
    char16_t buf[1024];
    DWORD n = GetModuleFileName(nullptr, buf, 1024);
    ASSERT_GT(n, 0u);
    const CString path(buf, static_cast<int>(n));
    EXPECT_EQ(path, GetModuleFilePath());
    EXPECT_EQ(path[0], u'/');
    EXPECT_TRUE(PathFileExists(path));
    const CString dir = GetProgramDir();
    EXPECT_EQ(dir.Right(1), u"/");
    EXPECT_EQ(path.Left(dir.GetLength()), dir);
    // No slash follows the folder part, so the folder is the one that holds the program and not
    // one higher up.
    EXPECT_EQ(path.Find(u'/', dir.GetLength()), -1);
    // A short buffer holds the start of the path, ends with a zero, and the call says it was cut.
    char16_t small[5];
    // Five is the buffer size, not the path length: four characters and the zero.
    EXPECT_EQ(GetModuleFileName(nullptr, small, 5), 5u);
    EXPECT_EQ(std::u16string(small), path.Left(4).str());
}

// A name must be a single path part without separators or control characters, 0x7F included; 64
// characters pass and 65 do not. The row with an embedded zero needs CString to keep the full
// length, since cut at the zero it would be a plain "a", which is accepted.
TEST(FileSystem, SafeFolderNames) {
    struct Case {
        std::u16string name;
        bool safe;
    } cases[] = {
        {u"demo001", true},
        {u"13800138000", true},
        {u"张三", true},
        {u"a.b", true},
        {u"", false},
        {u".", false},
        {u"..", false},
        {u"../x", false},
        {u"a/b", false},
        {u"a\\b", false},
        {u"a\nb", false},
        {u"a\tb", false},
        {std::u16string(1, char16_t(0x7F)), false},
        {std::u16string(u"a") + char16_t(0) + u"b", false},
        {std::u16string(64, u'x'), true},
        {std::u16string(65, u'x'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeFolderName(CString(c.name)), c.safe) << CStringToUtf8(CString(c.name));
}
