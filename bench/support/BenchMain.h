#pragma once

// The main of the benchmarks that need the platform (windows, the interface thread's message queue): the platform
// starts first, so the calling thread becomes the interface thread; then setUp, for what the benchmarks read beside
// the executable; then the benchmarks the command line names.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "core/AppDir.h"
#include "platform/Application.h"
#include "platform/Encoding.h"

template <class SetUp> int RunPlatformBenchmarks(int argc, char** argv, SetUp setUp) {
    PlatformInitApplication(argc, argv);
    setUp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int RunPlatformBenchmarks(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv, [] {});
}

// The built program folder's runtime folders (build/app/img, ...), seen from the benchmark's folder as an installed
// program sees its own: a link each, made once.
inline void ShowProgramFolders(std::initializer_list<const char*> names) {
    const std::filesystem::path here = std::filesystem::path(CStringToUtf8(GetAppDir()));
    std::error_code ec;
    for (const char* name : names)
        if (!std::filesystem::exists(here / name, ec))
            std::filesystem::create_directory_symlink(here / ".." / "app" / name, here / name, ec);
}
