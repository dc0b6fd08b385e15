// tools/fuzz/fuzz-inputs.sh run over a stand-in build: a build folder already configured, a ninja that builds
// nothing and a fuzz target that notes the temporary folder it was given, then ends with a chosen status. The
// run's own folder (tessera-fuzz-run-*) is gone afterwards whatever the target's status, and the script ends with
// the target's status.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

void WriteExecutable(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(FuzzInputsScript, TheRunFolderGoesWhateverTheTargetAnswers) {
    const fs::path root = TestTempRoot() / "fuzz-script";
    const fs::path checkout = root / "checkout";
    const fs::path build = checkout / "build-fuzz/program/build";
    fs::create_directories(checkout / "tools/fuzz");
    fs::copy_file(fs::path(TESSERA_SOURCE_DIR) / "tools/fuzz/fuzz-inputs.sh", checkout / "tools/fuzz/fuzz-inputs.sh");
    fs::create_directories(build / "app/lang");
    std::ofstream(build / "build.ninja") << "";
    WriteExecutable(root / "bin/ninja", "#!/bin/sh\nexit 0\n");
    const fs::path seen = root / "seen";
    // The target runs inside the run's folder, with its runtime folder made.
    WriteExecutable(build / "tools/ini-fuzz", "#!/bin/sh\nprintf %s \"$TMPDIR\" > '" + seen.string() +
                                                  "'\ntest -d \"$TMPDIR/run\" || exit 9\nexit \"$TARGET_STATUS\"\n");
    const fs::path temp = root / "tmp";
    fs::create_directories(temp);

    for (const int status : {0, 1, 3}) {
        SCOPED_TRACE(status);
        fs::remove(seen);
        const std::string command = "PATH='" + (root / "bin").string() + "':\"$PATH\" TMPDIR='" + temp.string() +
                                    "' TARGET_STATUS=" + std::to_string(status) + " sh '" +
                                    (checkout / "tools/fuzz/fuzz-inputs.sh").string() + "' ini 1 >/dev/null 2>&1";
        const int result = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(result));
        EXPECT_EQ(WEXITSTATUS(result), status);
        const std::string runFolder = ReadText(seen);
        EXPECT_EQ(fs::path(runFolder).parent_path(), temp);
        EXPECT_EQ(fs::path(runFolder).filename().string().rfind("tessera-fuzz-run-", 0), 0u) << runFolder;
        EXPECT_FALSE(fs::exists(runFolder));
        EXPECT_TRUE(fs::is_empty(temp)) << "the run left its folder";
    }
    fs::remove_all(root);
}
