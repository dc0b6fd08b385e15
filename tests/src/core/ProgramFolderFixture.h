#pragma once

// A fixture for tests that read and write the configuration files of the program folder (the test
// executable's folder). Test cases run as separate processes at the same time, so the fixture holds an
// exclusive lock on one file for the whole test, and removes the files it names before and after.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/AppDir.h"
#include "platform/Encoding.h"

// The exclusive lock on the program folder's files, held from construction to destruction. Tests that only
// read or write there (a shared config link, setting files) hold one so that fixture tests, which empty the folder,
// wait for them.
class ProgramFolderLock {
public:
    ProgramFolderLock() {
        // Close-on-exec: a server the test starts, and outlives a crashed test, must not keep the lock.
        m_fd = ::open((CStringToUtf8(GetAppDir()) + ".config-tests.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ProgramFolderLock() {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

private:
    int m_fd = -1;
};

// Removes the files and folders tests make under the program folder (the caller holds a ProgramFolderLock). The
// demo key and the page folder too: some tests link them from the built program folder, others fill them with
// copies of their own, and a link or a folder left behind (by a test that ended early, say) would stand in the
// others' way.
inline void CleanProgramFolder() {
    const std::string dir = CStringToUtf8(GetAppDir());
    std::error_code ec;
    for (const char* p : {"config", "UserData", "ad", "public.pem", "tessera-demo.pem", "htmlpage"})
        std::filesystem::remove_all(dir + p, ec);
}

class ProgramFolderFixture : public testing::Test {
protected:
    void SetUp() override {
        m_dir = CStringToUtf8(GetAppDir());
        m_lock = std::make_unique<ProgramFolderLock>();
        Clean();
    }

    void TearDown() override {
        Clean();
        m_lock.reset();
    }

    // The test's own files and folders under the program folder.
    void Clean() { CleanProgramFolder(); }

    std::string Path(const std::string& rel) const { return m_dir + rel; }

    void WriteFile(const std::string& rel, const std::string& text) const {
        const std::filesystem::path p(Path(rel));
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    std::string ReadFile(const std::string& rel) const {
        std::ifstream in(Path(rel), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

    // Copies a shipped runtime file of the source tree into the program folder.
    void CopyShipped(const std::string& rel) const {
        const std::filesystem::path to(Path(rel));
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::string(TESSERA_SOURCE_DIR) + "/runtime/files/" + rel, to,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    std::string m_dir;
    std::unique_ptr<ProgramFolderLock> m_lock;
};
