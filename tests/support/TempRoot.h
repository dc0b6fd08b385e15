#pragma once

// Every temporary file and folder of a test process lives in one folder of its own, which the test program removes
// when it ends. Test programs end with _exit (support/TestMain.cpp), so no static destructor would remove what a
// test left for "later"; and a test that died half-way leaves nothing outside this folder either.
//
// The first call makes the folder under the system's temporary folder and points TMPDIR at it, so that
// std::filesystem::temp_directory_path(), mkdtemp templates built from it and every child process (servers, second
// programs) put their files inside. Safe to call before main (static objects) and from any thread.
#include <filesystem>

const std::filesystem::path& TestTempRoot();

// Removes the folder and everything in it. Called once, by the test program's main, after the last test.
void RemoveTestTempRoot();

// Removes a folder a test made. When TESSERA_TEST_LOG_DIR names a folder, every log the folder holds (files named
// *.log, files under a folder named log, a server's standard output and error) is first copied there, under a
// folder of its own, so that a search of the run's logs (tools/check/secrets-in-logs.sh) sees what the tests wrote.
void RemoveTestFolder(const std::filesystem::path& folder);
