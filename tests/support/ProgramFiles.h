#pragma once

// Folders of the program folder that tests read beside their executable (the language tables, the images): a
// link to the built program folder's copy, made once; test processes that race for it all end with the link.
//
// OwnProgramFolder gives a test process a program folder of its own instead of the executable's (which every test
// program of the build shares): a fresh temporary folder, removed with the object. End-to-end tests, which run a
// process each, hold one in a static object, so that no other process fills, locks or empties their folder. A test
// that runs a second program on its own folder names it in kProgramFolderVariable for that child, which then takes
// it as it is and leaves it in place.

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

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
        std::string folder = (std::filesystem::temp_directory_path() / "tessera-program-XXXXXX").string();
        if (mkdtemp(folder.data())) {
            m_folder = folder;
            PlaceProgramInFolder(folder);
        }
    }
    ~OwnProgramFolder() {
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }
    OwnProgramFolder(const OwnProgramFolder&) = delete;
    OwnProgramFolder& operator=(const OwnProgramFolder&) = delete;

private:
    std::filesystem::path m_folder;
};
