/*
 * Checks that GetAppDir gives the folder of the running executable, taken independently from
 * /proc/self/exe, as a non-empty path ending in a slash.
 */
#include "core/AppDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Encoding.h"

TEST(AppDirTest, IsTheRunningProgramsFolderWithATrailingSlash) {
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    const CString strDir = GetAppDir();
    ASSERT_FALSE(strDir.IsEmpty());
    EXPECT_EQ(strDir.GetAt(strDir.GetLength() - 1), u'/');
    EXPECT_EQ(std::filesystem::canonical(CStringToUtf8(strDir)), exe.parent_path());
}
