/*
 * Makes the process's temporary folder once, on first use, and removes test folders after copying
 * out their logs. The root goes through the same removal as a folder a single test made, so its
 * remaining logs are kept too. File system errors here are mostly passed over, so clean-up does
 * not fail a test.
 */
#include "support/TempRoot.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>

const std::filesystem::path& TestTempRoot() {
    static const std::filesystem::path root = [] {
        std::error_code ec;
        std::string folder = (std::filesystem::temp_directory_path(ec) / "tessera-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so folder holds the real name afterwards. On failure
        // the root stays an empty path, which RemoveTestFolder ignores.
        if (ec || !mkdtemp(folder.data())) {
            std::fprintf(stderr, "no temporary folder of the test program's own: temporary files go to the system's\n");
            return std::filesystem::path();
        }
        setenv("TMPDIR", folder.c_str(), 1);
        return std::filesystem::path(folder);
    }();
    return root;
}

namespace {

bool IsLogFile(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return file.extension() == ".log" || file.parent_path().filename() == "log" || name == "server.err" ||
           name == "server.out";
}

void KeepLogsOf(const std::filesystem::path& folder) {
    const char* keepIn = std::getenv("TESSERA_TEST_LOG_DIR");
    if (!keepIn || !*keepIn)
        return;
    // Numbers the calls within this process: the second call in process 812 copies to 812-2, apart
    // from other calls and processes.
    static std::atomic<int> kept{0};
    const std::filesystem::path to =
        std::filesystem::path(keepIn) / (std::to_string(getpid()) + "-" + std::to_string(++kept));
    std::error_code ec;
    // A failed copy does not end the walk, because increment resets ec before the condition reads
    // it.
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Links lead to the built program's shared folders: their logs are searched where they are.
        if (it->is_symlink(ec)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || !IsLogFile(it->path()))
            continue;
        // Keeping the relative path stops logs of the same name in different subfolders from
        // overwriting each other.
        const std::filesystem::path target = to / std::filesystem::relative(it->path(), folder, ec);
        std::filesystem::create_directories(target.parent_path(), ec);
        std::filesystem::copy_file(it->path(), target, std::filesystem::copy_options::overwrite_existing, ec);
    }
}

} // namespace

void RemoveTestFolder(const std::filesystem::path& folder) {
    if (folder.empty())
        return;
    // Must come before remove_all, which deletes the logs.
    KeepLogsOf(folder);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void RemoveTestTempRoot() {
    RemoveTestFolder(TestTempRoot());
}
