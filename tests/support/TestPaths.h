#pragma once

// The folders of the build the tests use: the built program folder, the checkout, and the folder tests leave their
// pictures and files in. The build includes this header in every test source (tests/CMakeLists.txt) and compiles
// only support/TestPaths.cpp with the paths themselves, so every other test source compiles the same in every clone
// and a clone in another folder takes it from the compiler cache.
const char* TestAppDir();
const char* TestSourceDir();
const char* TestOutputDir();

#define TESSERA_APP_DIR TestAppDir()
#define TESSERA_SOURCE_DIR TestSourceDir()
#define TESSERA_TEST_OUTPUT_DIR TestOutputDir()
