#include "support/TempRoot.h"

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <system_error>

const std::filesystem::path& TestTempRoot() {
    static const std::filesystem::path root = [] {
        std::error_code ec;
        std::string folder = (std::filesystem::temp_directory_path(ec) / "tessera-test-XXXXXX").string();
        if (ec || !mkdtemp(folder.data())) {
            std::fprintf(stderr, "no temporary folder of the test program's own: temporary files go to the system's\n");
            return std::filesystem::path();
        }
        setenv("TMPDIR", folder.c_str(), 1);
        return std::filesystem::path(folder);
    }();
    return root;
}

void RemoveTestTempRoot() {
    const std::filesystem::path& root = TestTempRoot();
    std::error_code ec;
    if (!root.empty())
        std::filesystem::remove_all(root, ec);
}
