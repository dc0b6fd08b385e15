#pragma once

// Folders of the program folder that tests read beside their executable (the language tables, the images): a
// link to the built program folder's copy, made once; test processes that race for it all end with the link.

#include <filesystem>
#include <system_error>

#include "core/AppDir.h"
#include "platform/Encoding.h"

inline void ShareProgramFolder(const char* name) {
    const std::filesystem::path here = std::filesystem::path(CStringToUtf8(GetAppDir())) / name;
    std::error_code ec;
    if (!std::filesystem::exists(here, ec))
        std::filesystem::create_directory_symlink(std::filesystem::path(TESSERA_APP_DIR) / name, here, ec);
}
