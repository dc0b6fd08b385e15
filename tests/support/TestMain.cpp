#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/Application.h"

// Every test process runs on Qt's offscreen platform with numbers formatted the C way,
// whatever the machine's display and locale.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A test that shows a web page starts the browser engine: without its sandbox (tests may run as root) and
    // without a GPU.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    testing::InitGoogleTest(&argc, argv);
    PlatformInitApplication(argc, argv);
    return RUN_ALL_TESTS();
}
