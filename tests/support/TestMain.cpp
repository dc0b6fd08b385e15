#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/Application.h"

// Every test process runs on Qt's offscreen platform with numbers formatted the C way,
// whatever the machine's display and locale.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    PlatformInitApplication(argc, argv);
    return RUN_ALL_TESTS();
}
