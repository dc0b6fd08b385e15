#pragma once

// A program folder of its own for the built terminal a test starts as a child process. The terminal keeps its
// settings, its daily log and its caches beside its executable, and finds that folder through /proc/self/exe: run
// from the built program folder it would fill that folder, which every test program of the build shares.
//
// The folder is fresh, in the test program's temporary folder (support/TempRoot.h), and removed with this object.
// The executable is a hard link of the built one (a copy where the file system cannot link: a symbolic link would
// lead /proc/self/exe back to the built folder); the folders and files the terminal only reads are links to the
// built program folder's; the folders it rewrites (its configuration, the seed data, the web windows' pages) are
// copies; log/ is empty, as shipped; what it makes itself (UserData/, the caches) it makes here.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/SystemTime.h"
#include "support/TempRoot.h"

class SpawnedProgramFolder {
public:
    SpawnedProgramFolder() {
        std::string folder = (TestTempRoot() / "tessera-spawned-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        m_folder = folder;
        namespace fs = std::filesystem;
        const fs::path built = TESSERA_APP_DIR;
        std::error_code ec;
        fs::create_hard_link(built / "tessera", Executable(), ec);
        if (ec)
            fs::copy_file(built / "tessera", Executable(), ec);
        for (const char* name : {"config", "DATA", "webdlg"})
            fs::copy(built / name, m_folder / name, fs::copy_options::recursive, ec);
        // The log writer never makes its folder: the program folder ships an empty one.
        fs::create_directory(m_folder / "log", ec);
        for (const char* name : {"img", "lang", "toolkit", "cursor", "sound", "htmlpage"})
            fs::create_directory_symlink(built / name, m_folder / name, ec);
        // The libraries loaded beside the executable, the keys, the pictures.
        for (const fs::directory_entry& entry : fs::directory_iterator(built, ec)) {
            const fs::path extension = entry.path().extension();
            if (entry.is_regular_file(ec) &&
                (extension == ".so" || extension == ".pem" || extension == ".gif" || extension == ".bmp"))
                fs::create_symlink(entry.path(), m_folder / entry.path().filename(), ec);
        }
    }
    ~SpawnedProgramFolder() {
        RemoveTestFolder(m_folder);
    }
    SpawnedProgramFolder(const SpawnedProgramFolder&) = delete;
    SpawnedProgramFolder& operator=(const SpawnedProgramFolder&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path Executable() const { return m_folder / "tessera"; }
    // The daily log the terminal started from programFolder writes today.
    static std::filesystem::path TodaysLogFile(const std::filesystem::path& programFolder) {
        SYSTEMTIME st;
        GetLocalTime(&st);
        return programFolder / "log" /
               (std::to_string(st.wYear) + "-" + std::to_string(st.wMonth) + "-" + std::to_string(st.wDay) + ".txt");
    }
    std::filesystem::path TodaysLogFile() const { return TodaysLogFile(m_folder); }

private:
    std::filesystem::path m_folder;
};
