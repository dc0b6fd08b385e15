/*
 * Tests how the program registers itself to start with the desktop session, by way of .desktop
 * files in a machine-wide and a per-user autostart folder. The first fixture calls the single
 * functions and reads the files they leave, covering creation, detection by program path,
 * replacement, refusal of bad names and removal. The second writes INI settings into the program
 * folder and runs EnableAutoStart, which should try the machine-wide folder first and fall back to
 * the user's. Both fixtures compare the entries with the path of the running test executable.
 */
#include "core/AutoStart.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "ProgramFolderFixture.h"
#include "XdgHomeFixture.h"
#include "core/DesktopEntry.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

class AutoStartTest : public XdgHomeFixture {
protected:
    std::filesystem::path SystemEntry(const char* pszName) const {
        return System() / "autostart" / (std::string(pszName) + ".desktop");
    }
    std::filesystem::path UserEntry(const char* pszName) const {
        return Config() / "autostart" / (std::string(pszName) + ".desktop");
    }
    // A file where the machine-wide autostart folder should be: nothing can be written there, as for an
    // ordinary user (the tests may run with rights that ignore folder permissions).
    void MakeSystemFolderUnwritable() const { std::ofstream(System() / "autostart") << "not a folder"; }
    // The name inside the entry comes from the file name, so Tessera.desktop gets Name=Tessera.
    // ASSERT_TRUE returns only from this helper: after a failed write the calling test records the
    // failure but carries on.
    static void WriteEntryFor(const std::filesystem::path& path, const std::string& strProgram) {
        ASSERT_TRUE(WriteDesktopEntry(
            path.string(),
            {{"Type", "Application"}, {"Name", path.stem().string()}, {"Exec", MakeExecLine(strProgram, "")}}));
    }

    const std::string m_strExe = CStringToUtf8(GetModuleFilePath());
};

// An entry that is missing or names no program gives "(none)", so a failed comparison shows that
// text beside the expected path.
std::string ProgramOf(const std::filesystem::path& path) {
    std::string strProgram;
    return ReadDesktopEntryProgram(path.string(), strProgram) ? strProgram : std::string("(none)");
}

} // namespace

TEST_F(AutoStartTest, TheMachineWideEntryIsCreatedDetectedAndRemoved) {
    EXPECT_EQ(CStringToUtf8(GetRunKeyPath()), (System() / "autostart").string());
    EXPECT_FALSE(GetRunKeyValue(u"Tessera"));
    EXPECT_FALSE(HasStartupShortcut());

    ASSERT_TRUE(SetRunValue(u"Tessera"));
    EXPECT_EQ(ProgramOf(SystemEntry("Tessera")), m_strExe);
    EXPECT_TRUE(GetRunKeyValue(u"Tessera"));
    EXPECT_TRUE(HasStartupShortcut());
    EXPECT_FALSE(std::filesystem::exists(UserEntry("Tessera")));

    EXPECT_TRUE(RemoveRunValue(u"Tessera"));
    // With the entry already gone there is nothing to remove, and the answer turns false.
    EXPECT_FALSE(RemoveRunValue(u"Tessera"));
    EXPECT_FALSE(GetRunKeyValue(u"Tessera"));
    EXPECT_FALSE(HasStartupShortcut());
}

TEST_F(AutoStartTest, AnEntryForThisProgramInOtherLetterCaseIsKeptAnotherIsReplaced) {
    std::string strUpper = m_strExe;
    for (char& c : strUpper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The same path in capitals must count as this program. The whole text is compared afterwards,
    // so even a rewrite that only changed the letter case of Exec would be noticed.
    WriteEntryFor(SystemEntry("Tessera"), strUpper);
    const std::string strBefore = ReadText(SystemEntry("Tessera"));
    EXPECT_TRUE(SetRunValue(u"Tessera"));
    EXPECT_EQ(ReadText(SystemEntry("Tessera")), strBefore);

    // A path that differs in more than letter case belongs to another installation, and the entry
    // is overwritten with the running program.
    WriteEntryFor(SystemEntry("Tessera"), "/old/install/tessera");
    EXPECT_TRUE(SetRunValue(u"Tessera"));
    EXPECT_EQ(ProgramOf(SystemEntry("Tessera")), m_strExe);
}

TEST_F(AutoStartTest, WithoutTheMachineWideFolderTheUsersStartupEntryIsWrittenOnce) {
    MakeSystemFolderUnwritable();
    // The machine-wide write fails because autostart is a plain file here; CreateStartupShortcut
    // then succeeds through the user's folder.
    EXPECT_FALSE(SetRunValue(u"Tessera"));
    ASSERT_TRUE(CreateStartupShortcut(u"Tessera"));

    std::map<std::string, std::string> keys;
    ASSERT_TRUE(ReadDesktopEntry(UserEntry("Tessera").string(), keys));
    EXPECT_EQ(ProgramOf(UserEntry("Tessera")), m_strExe);
    EXPECT_EQ(keys["Path"], std::filesystem::path(m_strExe).parent_path().string());
    EXPECT_EQ(keys["Name"], "Tessera");

    // Found in the user's folder too.
    EXPECT_TRUE(HasStartupShortcut());
    EXPECT_FALSE(GetRunKeyValue(u"Tessera"));

    // An existing user entry is left as it is.
    const auto written = std::filesystem::last_write_time(UserEntry("Tessera"));
    EXPECT_TRUE(CreateStartupShortcut(u"Tessera"));
    EXPECT_EQ(std::filesystem::last_write_time(UserEntry("Tessera")), written);

    // FALSE is expected although the next check finds the user's entry gone, so the result does
    // not tell whether a file was deleted.
    EXPECT_EQ(RemoveStartupShortcuts(u"Tessera"), FALSE);
    EXPECT_FALSE(std::filesystem::exists(UserEntry("Tessera")));
    EXPECT_FALSE(HasStartupShortcut());
}

TEST_F(AutoStartTest, AWritableMachineWideFolderGetsTheStartupEntry) {
    ASSERT_TRUE(CreateStartupShortcut(u"Tessera"));
    EXPECT_EQ(ProgramOf(SystemEntry("Tessera")), m_strExe);
    EXPECT_FALSE(std::filesystem::exists(UserEntry("Tessera")));
    // A second entry is put in the user's folder by hand, since CreateStartupShortcut wrote only
    // the machine-wide one; a single removal call must clear both.
    WriteEntryFor(UserEntry("Tessera"), m_strExe);
    RemoveStartupShortcuts(u"Tessera");
    EXPECT_FALSE(std::filesystem::exists(SystemEntry("Tessera")));
    EXPECT_FALSE(std::filesystem::exists(UserEntry("Tessera")));
}

TEST_F(AutoStartTest, OnlyEntriesThatRunThisProgramCount) {
    WriteEntryFor(UserEntry("Other"), "/usr/bin/other-program");
    WriteEntryFor(Config() / "autostart" / "Tessera.txt", m_strExe); // not a desktop entry's name
    // A folder whose name ends in .desktop and a file without valid content must both be passed
    // over without disturbing the search.
    std::filesystem::create_directories(Config() / "autostart" / "Folder.desktop");
    std::ofstream(Config() / "autostart" / "Broken.desktop") << "garbage\n";
    EXPECT_FALSE(HasStartupShortcut());
    // The file name plays no part in detection: this entry counts because its Exec line runs the
    // test executable.
    WriteEntryFor(UserEntry("Renamed"), m_strExe);
    EXPECT_TRUE(HasStartupShortcut());
}

TEST_F(AutoStartTest, NamesThatAreNoFileNamesAreRefused) {
    // An empty name, one with a slash, and the two dot names would give no proper file name or
    // could point outside the autostart folder. They must be refused before anything is created,
    // which is why neither autostart folder may exist at the end.
    for (const char16_t* pszName : {u"", u"a/b", u"..", u"."}) {
        EXPECT_FALSE(SetRunValue(pszName));
        EXPECT_FALSE(GetRunKeyValue(pszName));
        EXPECT_FALSE(RemoveRunValue(pszName));
        EXPECT_FALSE(CreateStartupShortcut(pszName));
        RemoveStartupShortcuts(pszName);
    }
    EXPECT_FALSE(std::filesystem::exists(System() / "autostart"));
    EXPECT_FALSE(std::filesystem::exists(Config() / "autostart"));
    // The removal calls with ".." and "." must not have taken the parent folder away.
    EXPECT_TRUE(std::filesystem::exists(System()));
}

TEST_F(AutoStartTest, ShortcutsRoundTripTheirTarget) {
    const CString strLink = Utf8ToCString((Data() / "links" / "My App.desktop").string());
    // The spaces in folder and program name test the quoting of the Exec line: without it the
    // target would be cut at "/opt/My".
    EXPECT_EQ(CreateShortcut(u"/opt/My App/bin/run me", u"/opt/My App/bin", strLink), TRUE);
    CString strTarget;
    ASSERT_TRUE(ResolveShortcutTarget(strLink, strTarget));
    EXPECT_EQ(strTarget, u"/opt/My App/bin/run me");
    EXPECT_FALSE(ResolveShortcutTarget(Utf8ToCString((Data() / "none.desktop").string()), strTarget));
    // Writing into a place that cannot hold a file still answers 1.
    EXPECT_EQ(CreateShortcut(u"/x", u"/", Utf8ToCString((Data() / "links" / "My App.desktop" / "x").string())), TRUE);
}

namespace {

// The autorun switches in the program folder's config/qdsvr.ini, with the desktop folders of the test's own.
class EnableAutoStartTest : public ProgramFolderFixture {
protected:
    // The desktop folders are set up after the program folder and given back before it, so the two
    // fixtures nest and each restores what it found.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        m_xdg.emplace();
    }
    void TearDown() override {
        m_xdg.reset();
        ProgramFolderFixture::TearDown();
    }
    std::filesystem::path SystemEntry(const char* pszName) const {
        return m_xdg->System() / "autostart" / (std::string(pszName) + ".desktop");
    }
    std::filesystem::path UserEntry(const char* pszName) const {
        return m_xdg->Config() / "autostart" / (std::string(pszName) + ".desktop");
    }

    // Held in an optional so that its lifetime can begin in SetUp and end in TearDown rather than
    // with the fixture object.
    std::optional<ScopedXdgHome> m_xdg;
    const std::string m_strExe = CStringToUtf8(GetModuleFilePath());
};

} // namespace

TEST_F(EnableAutoStartTest, TheSwitchOffWritesNothing) {
    // The second text leaves autorun out altogether: a missing switch counts as off, just like 0.
    for (const char* pszIni : {"[system]\nautorun=0\nautorun_name=Tessera\n", "[system]\nautorun_name=Tessera\n"}) {
        WriteFile("config/qdsvr.ini", pszIni);
        EnableAutoStart();
        EXPECT_FALSE(std::filesystem::exists(m_xdg->System() / "autostart"));
        EXPECT_FALSE(std::filesystem::exists(m_xdg->Config() / "autostart"));
    }
}

TEST_F(EnableAutoStartTest, TheSwitchOnWritesTheMachineWideEntryElseTheUsersOne) {
    WriteFile("config/qdsvr.ini", "[system]\nautorun=1\nautorun_name=Tessera Desk\n");
    EnableAutoStart();
    EXPECT_EQ(ProgramOf(SystemEntry("Tessera Desk")), m_strExe);
    EXPECT_FALSE(std::filesystem::exists(UserEntry("Tessera Desk")));

    // Clears the first result and puts a plain file in its place, so the second run cannot write
    // machine-wide and must take the user's folder.
    std::filesystem::remove_all(m_xdg->System() / "autostart");
    std::ofstream(m_xdg->System() / "autostart") << "not a folder"; // as for an ordinary user
    EnableAutoStart();
    EXPECT_EQ(ProgramOf(UserEntry("Tessera Desk")), m_strExe);
    EXPECT_TRUE(HasStartupShortcut());
}

TEST_F(EnableAutoStartTest, TheMainTitleNamesTheEntryWhenNoNameIsSetAndNoNameWritesNothing) {
    // An empty autorun_name makes main-title from qdclt.ini the entry's name, here
    // Terminal.desktop.
    WriteFile("config/qdsvr.ini", "[system]\nautorun=1\nautorun_name=\n");
    WriteFile("config/qdclt.ini", "[TEXT]\nmain-title=Terminal\n");
    EnableAutoStart();
    EXPECT_EQ(ProgramOf(SystemEntry("Terminal")), m_strExe);

    // The earlier entry is removed first; otherwise the absence of the folder could not show that
    // a run with neither name wrote nothing.
    std::filesystem::remove_all(m_xdg->System() / "autostart");
    WriteFile("config/qdclt.ini", "[TEXT]\n");
    EnableAutoStart();
    EXPECT_FALSE(std::filesystem::exists(m_xdg->System() / "autostart"));
    EXPECT_FALSE(std::filesystem::exists(m_xdg->Config() / "autostart"));
}
