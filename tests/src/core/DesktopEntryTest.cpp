/*
 * Checks the reading and writing of desktop entry files and the lookup of the XDG folders they
 * live in. A program path is turned into an Exec line, stored with other keys, read back and
 * parsed into the path again, and each stage has to return exactly what went in.
 */
#include "core/DesktopEntry.h"

#include <gtest/gtest.h>

#include "XdgHomeFixture.h"

using DesktopEntryFileTest = XdgHomeFixture;

TEST_F(DesktopEntryFileTest, FoldersComeFromTheXdgVariablesWithTheirFallbacks) {
    EXPECT_EQ(XdgDataHome(), Data().string());
    EXPECT_EQ(XdgConfigHome(), Config().string());
    EXPECT_EQ(XdgSystemConfigDir(), System().string());
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    // The relative entry is passed over and the first absolute one is taken.
    setenv("XDG_CONFIG_DIRS", "relative:/etc/first:/etc/second", 1);
    EXPECT_EQ(XdgDataHome(), (m_root / "home" / ".local/share").string());
    EXPECT_EQ(XdgConfigHome(), (m_root / "home" / ".config").string());
    EXPECT_EQ(XdgSystemConfigDir(), "/etc/first");
    unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(XdgSystemConfigDir(), "/etc/xdg");
}

TEST(DesktopEntryTest, ExecLinesKeepAwkwardPathsIntact) {
    // Spaces, quotes, dollar signs, backticks, percent signs and backslashes have a meaning of
    // their own in an Exec line, so MakeExecLine has to escape them and ParseExecProgram has to
    // undo exactly that.
    for (const std::string strPath :
         {"/usr/bin/tessera", "/home/a b/t\"q\"/x", "/tmp/$HOME/`id`/50%/back\\slash", "/路径/程序"}) {
        std::string strBack;
        ASSERT_TRUE(ParseExecProgram(MakeExecLine(strPath, "%u"), strBack)) << strPath;
        EXPECT_EQ(strBack, strPath);
    }
    std::string strOut;
    EXPECT_FALSE(ParseExecProgram("", strOut));
    EXPECT_FALSE(ParseExecProgram("\"/unterminated", strOut));
    ASSERT_TRUE(ParseExecProgram("/usr/bin/prog --flag %U", strOut));
    EXPECT_EQ(strOut, "/usr/bin/prog");
}

TEST_F(DesktopEntryFileTest, RoundTripsThroughTheFileAndRefusesOtherFiles) {
    const std::string strPath = (Data() / "x" / "e.desktop").string();
    const std::string strExec = MakeExecLine("/a\\b c/p", "%u");
    // The leading space, tab and newline would be lost or split the line if the value were written
    // unescaped.
    ASSERT_TRUE(WriteDesktopEntry(strPath, {{"Name", " lead\tand\nlines"}, {"Exec", strExec}}));
    std::map<std::string, std::string> keys;
    ASSERT_TRUE(ReadDesktopEntry(strPath, keys));
    EXPECT_EQ(keys["Name"], " lead\tand\nlines");
    EXPECT_EQ(keys["Exec"], strExec);
    std::string strProgram;
    ASSERT_TRUE(ReadDesktopEntryProgram(strPath, strProgram));
    EXPECT_EQ(strProgram, "/a\\b c/p");

    std::ofstream(Data() / "other.desktop") << "[Other Group]\nExec=/x\n";
    EXPECT_FALSE(ReadDesktopEntryProgram((Data() / "other.desktop").string(), strProgram));
    EXPECT_FALSE(ReadDesktopEntryProgram((Data() / "missing.desktop").string(), strProgram));
}
