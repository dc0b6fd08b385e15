#pragma once

// Helpers shared by the fuzz targets over the program's input readers: a scratch folder of the process, the
// input written there as a file, and the toolkit started once on its offscreen platform for targets that need
// windows or images.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/Application.h"

namespace fuzz {

// A folder of this process's own under the temporary folder (the fuzz scripts give each run one and remove it).
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        const std::string d =
            std::filesystem::temp_directory_path().string() + "/tessera-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes the input to the named file under the scratch folder and returns its path.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchDir() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// Starts the platform (offscreen) once for the process.
inline void StartPlatform() {
    static const bool started = [] {
        static int argc = 1;
        static char name[] = "tessera-fuzz";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        PlatformInitApplication(argc, argv);
        return true;
    }();
    (void)started;
}

// Stops the run with a report when a property of the reader does not hold.
inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace fuzz
