#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/CoreHooksSetup.h"
#include "platform/Application.h"
#include "support/TempRoot.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Every test process runs on Qt's offscreen platform with numbers formatted the C way,
// whatever the machine's display and locale.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Before any test or thread reads TMPDIR. The instance lock and socket of a terminal the tests start go to a
    // runtime folder of this process (a fixture may give one of its own): a terminal already open on the machine
    // is none of their business.
    const std::filesystem::path run = TestTempRoot() / "run";
    if (mkdir(run.c_str(), 0700) == 0)
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // The user's folders too: what the program keeps for the user (cookies, desktop entries, settings) lands in
    // this process's folder, never in the real home of whoever runs the tests. Fixtures may point them elsewhere.
    const std::filesystem::path home = TestTempRoot() / "home";
    if (mkdir(home.c_str(), 0700) == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    }
    // A test that shows a web page starts the browser engine: without its sandbox (tests may run as root) and
    // without a GPU.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    testing::InitGoogleTest(&argc, argv);
    PlatformInitApplication(argc, argv);
    // As the application object does when it is made: the configuration reaches the floors above it.
    InstallCoreHooks();
    const int status = RUN_ALL_TESTS();
    RemoveTestTempRoot();
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer gives its verdict (the exit status) at the ordinary exit; its programs start no browser engine.
    return status;
#else
    // The process ends as the program does, without static destructors: the application object lives for the whole
    // process, so Qt's threads and the browser engine's (network, compositor, GPU) still run and would use what the
    // destructors free.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check(); // what LeakSanitizer would have checked at the ordinary exit
#endif
    std::fflush(nullptr);
    _exit(status);
#endif
}
