/*
 * Runs the resource generator as a separate program on small .res sources and checks its exit
 * code, its messages and the C++ text it writes. Generate does the work for both tests: it builds
 * a folder, starts the tool with the folder and an output path, waits, and brings back everything
 * in a GenResult before the folder is deleted. One test feeds it faulty sources and looks for the
 * file and line in the message. The other feeds it one source with several kinds of resource and
 * searches the output for exact fragments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// POSIX leaves this declaration to the program; posix_spawn gets it so that the tool inherits the
// environment of the test.
extern char** environ;

namespace {

// Runs the resource generator on a folder holding one .res file; returns its exit code and what it said.
struct GenResult {
    // Stays -1 when the tool can't be started, and is -1 again when a signal ends it, so neither
    // passes for a real exit code.
    int code = -1;
    std::string said;
    std::string output;
};

GenResult Generate(const std::string& source) {
    // The process number keeps test processes running at the same time apart. Calls within one
    // process share the folder, so it is emptied first: an out.cpp left by an earlier run would
    // look like output of this one.
    const fs::path dir = fs::temp_directory_path() / ("tessera-resgen-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "img");
    // The unnamed streams close at the end of their statements, so both files are complete on disk
    // before the tool starts.
    std::ofstream(dir / "test.res") << source;
    std::ofstream(dir / "img" / "dot.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#C8A040"/></svg>)";
    const std::string tool = (fs::path(TESSERA_APP_DIR).parent_path() / "tools" / "tessera_resgen").string();
    const std::string out = (dir / "out.cpp").string(), err = (dir / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 of the child, its standard error, goes to a file, which can be read after the
    // exit without a pipe that might fill up.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv wants writable char pointers, so the arguments are copied into strings that outlive the
    // spawn.
    std::string a0 = tool, a1 = dir.string(), a2 = out;
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    GenResult r;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // A file that was never written reads as empty text: the insertion fails, but str() still
    // returns an empty string.
    std::stringstream e, o;
    e << std::ifstream(err).rdbuf();
    o << std::ifstream(out).rdbuf();
    r.said = e.str();
    r.output = o.str();
    fs::remove_all(dir);
    return r;
}

} // namespace

TEST(ResGen, FaultsFailWithFileAndLine) {
    struct Case {
        const char* source;
        // Only part of what the tool must say; it is searched for, so other text may stand around
        // it.
        const char* said;
    } cases[] = {
        {"strings neutral\n  1 \"a\"\n  1 \"b\"\nend\n", "test.res:3: string neutral 1 is already defined at test.res:2"},
        {"dialog 5\n  size 10 10\n  control EDIT 7 \"x\" 1 2 3\nend\n", "test.res:3: expected: control"},
        {"dialog 5\n  caption \"open\nend\n", "test.res:2: unterminated text"},
        {"dialog 5\n  caption \"x\"\n", "test.res:1: dialog without end"},
        {"dialog 5\nend\n", "test.res:1: dialog without a size"},
        {"menu 1\n  item \"a\" 2 bold\nend\n", "test.res:2: unknown item flag 'bold'"},
        {"accelerators 1\n  key F5 2\nend\n", "test.res:2: the key is \"A\" or a VK_ name"},
        {"strings klingon\nend\n", "test.res:1: unknown language 'klingon'"},
        {"image 1 0 16 dot.svg\n", "test.res:1: image size out of range"},
        {"image 1 16 16 missing.svg\n", "test.res:1: cannot read SVG missing.svg"},
        {"dialog 5\n  size 10 10\n  style WS_POPUP | 1a\nend\n", "test.res:3: bad style '1a'"},
        {"ribbon 1\n", "test.res:1: unknown resource kind 'ribbon'"},
        {"toolbar 1 16\n", "test.res:1: expected: toolbar ID WIDTH HEIGHT"},
        {"toolbar 1 16 16\n  button 0 dot.svg\nend\n", "test.res:2: a button's command is 1 to 65535"},
        {"toolbar 1 16 16\n  separator\nend\n", "test.res:1: a tool bar has at least one button"},
        {"toolbar 1 16 16\n  button 5 dot.svg\n", "test.res:1: toolbar without end"},
        {"image 2 16 16 dot.svg\ntoolbar 2 16 16\n  button 5 dot.svg\nend\n",
         "test.res:2: image 2 is already defined at test.res:1"},
        {"strings neutral\n  x \"a\"\nend\n", "test.res:2: bad number 'x'"},
    };
    for (const Case& c : cases) {
        const GenResult r = Generate(c.source);
        EXPECT_EQ(r.code, 1) << c.source;
        EXPECT_NE(r.said.find(c.said), std::string::npos) << c.source << "\nsaid: " << r.said;
        EXPECT_TRUE(r.output.empty()) << "a failed run leaves no output";
    }
}

TEST(ResGen, WritesTextsAsEscapedLiteralsAndStylesAsExpressions) {
    const GenResult r = Generate("# a comment\n"
                           "strings zh-CN\n  7 \"价格\\t\\\"1\\\" #2\"  # trailing comment\nend\n"
                           "dialog 9\n  size 20 10\n  control BUTTON 1 \"OK\" 1 2 3 4 style BS_DEFPUSHBUTTON exstyle WS_EX_CLIENTEDGE\n"
                           "  control STATIC -1 \"a\" 0 0 1 1 style ~WS_VISIBLE\nend\n"
                           "image 3 4 4 background #FFFFFF dot.svg dot.svg\n"
                           "toolbar 4 16 15\n  button 5 dot.svg\n  separator\n  button 6 dot.svg\nend\n");
    ASSERT_EQ(r.code, 0) << r.said;
    // The literal is closed after \x09 and opened again, because a hex escape in C++ swallows
    // every hex digit after it. The # inside the quotes is text, the one after them starts a
    // comment.
    EXPECT_NE(r.output.find(R"({7, u"\u4EF7\u683C\x09" u"\"1\" #2"})"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("static_cast<DWORD>(BS_DEFPUSHBUTTON)"), std::string::npos);
    EXPECT_NE(r.output.find("static_cast<DWORD>(WS_EX_CLIENTEDGE)"), std::string::npos);
    // A style written with ~ becomes a mask that takes the bit out of the value, where a plain
    // name adds one.
    EXPECT_NE(r.output.find("& ~static_cast<DWORD>(WS_VISIBLE)"), std::string::npos);
    EXPECT_NE(r.output.find("{3, kImage3, sizeof kImage3, 2}"), std::string::npos);
    // A tool bar: its commands with 0 for the separator, and its pictures as the image of its number.
    EXPECT_NE(r.output.find("kToolBar4Commands[] = {5, 0, 6, }"), std::string::npos) << r.output;
    // The 3 counts the separator's 0 among the commands; the image below has only 2 frames, as a
    // separator has no picture.
    EXPECT_NE(r.output.find("{4, 16, 15, kToolBar4Commands, 3}"), std::string::npos);
    EXPECT_NE(r.output.find("{4, kImage4, sizeof kImage4, 2}"), std::string::npos);
}
