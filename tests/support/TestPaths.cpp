/*
 * Hands the tests three folder paths fixed by macros at compile time.
 */
#include "support/TestPaths.h"

const char* TestAppDir() {
    return TESSERA_BUILD_APP_DIR;
}

const char* TestSourceDir() {
    return TESSERA_BUILD_SOURCE_DIR;
}

const char* TestOutputDir() {
    return TESSERA_BUILD_TEST_OUTPUT_DIR;
}
