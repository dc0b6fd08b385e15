#pragma once

// Folders of the program folder that tests read beside their executable (the language tables, the images): a
// link to the built program folder's copy, made once; test processes that race for it all end with the link.
//
// OwnProgramFolder gives a test process a program folder of its own instead of the executable's (which every test
// program of the build shares): a fresh folder in the process's temporary folder (support/TempRoot.h), removed with
// it when the test program ends. End-to-end tests, which run a process each, hold one in a static object, so that no
// other process fills, locks or empties their folder. A test
// that runs a second program on its own folder names it in kProgramFolderVariable for that child, which then takes
// it as it is and leaves it in place.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "support/TempRoot.h"

inline void ShareProgramFolder(const char* name) {
    const std::filesystem::path here = std::filesystem::path(CStringToUtf8(GetAppDir())) / name;
    std::error_code ec;
    if (!std::filesystem::exists(here, ec))
        std::filesystem::create_directory_symlink(std::filesystem::path(TESSERA_APP_DIR) / name, here, ec);
}

inline constexpr const char* kProgramFolderVariable = "TESSERA_TEST_PROGRAM_FOLDER";

class OwnProgramFolder {
public:
    OwnProgramFolder() {
        if (const char* given = std::getenv(kProgramFolderVariable); given && *given) {
            PlaceProgramInFolder(given);
            return;
        }
        // Made before main: the temporary folder of the process is asked for here first.
        std::string folder = (TestTempRoot() / "tessera-program-XXXXXX").string();
        if (mkdtemp(folder.data()))
            PlaceProgramInFolder(folder);
    }
    OwnProgramFolder(const OwnProgramFolder&) = delete;
    OwnProgramFolder& operator=(const OwnProgramFolder&) = delete;
};

// Runs this test executable again as a second program on this process's program folder: the child sees
// `variable`=1, runs the tests `filter` selects and has a runtime folder of its own. Returns its exit status (-1 when
// it could not be started) and fills `output` with what it printed. A child still running after timeoutSeconds (a
// start and a login, whose own waits end within about a minute even under a sanitizer) is ended by timeout(1), its
// status is not 0 and `output` ends with a line that says so.
inline int RunSecondProgram(const char* variable, const std::string& filter, std::string& output,
                            int timeoutSeconds = 180) {
    output.clear();
    std::string run = (std::filesystem::temp_directory_path() / "tessera-second-run-XXXXXX").string();
    if (!mkdtemp(run.data()))
        return -1;
    int status = -1;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) {
        const std::string command = std::string(variable) + "=1 " + kProgramFolderVariable + "='" +
                                    CStringToUtf8(GetAppDir()) + "' XDG_RUNTIME_DIR=" + run +
                                    " timeout --kill-after=10 " + std::to_string(timeoutSeconds) + " '" + self +
                                    "' --gtest_filter=" + filter + " 2>&1";
        if (FILE* child = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, child))
                output += buffer;
            status = pclose(child);
        }
        // timeout(1)'s statuses: 124 after its TERM, 137 after the KILL that follows.
        if (WIFEXITED(status) && (WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 137))
            output += "\nthe second program still ran after " + std::to_string(timeoutSeconds) + " s and was ended\n";
    }
    RemoveTestFolder(run);
    return status;
}
