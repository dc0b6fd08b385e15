/*
 * Each test works as user 6001 against a database directory named from the process id and the test
 * name, so parallel processes and tests in one process don't meet. The database has to be open
 * before the login on the configuration object, and tear-down goes back in the opposite order. The
 * blob helpers reach the same open database through its singleton.
 */
#pragma once

// A fixture whose local database lives in a folder of its own (removed afterwards), with one user's database
// open and logged in as that user, so that blob tests never touch the program folder's database or each other.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFolderFixture.h"
#include "core/Config.h"
#include "localdb/RudevaVidov.h"

class LocalDbFixture : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        m_dbDir =
            std::filesystem::temp_directory_path() / ("tessera-config-" + std::to_string(::getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dbDir);
        CRudevaVidov::SetBaseDir(CString(m_dbDir.string()));
        ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(u"6001"));
        // A configuration object left from earlier would carry its state into this test, so the
        // login starts on a new one.
        CConfig::DeleteInstance();
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"6001", u"", 0), LOGIN_ACCOUNT_SET);
    }

    void TearDown() override {
        CConfig::DeleteInstance();
        CRudevaVidov::GetInstance()->CloseDb();
        CRudevaVidov::SetBaseDir(CString());
        std::error_code ec;
        // The error_code overload doesn't throw, so a failed removal can't keep the base class's
        // tear-down from running.
        std::filesystem::remove_all(m_dbDir, ec);
        ProgramFolderFixture::TearDown();
    }

    static void SaveBlob(int type, const std::vector<unsigned char>& data) {
        ASSERT_TRUE(
            CRudevaVidov::GetInstance()->SavUserConfigParamBlobInfo(type, data.data(), static_cast<int>(data.size())));
    }

    // The first call, with a null buffer, asks for the size alone; the second fills a buffer of
    // that size. A failed load and an empty blob both come back as an empty vector.
    static std::vector<unsigned char> LoadBlob(int type) {
        int size = 0;
        if (!CRudevaVidov::GetInstance()->LoadUserConfigParamBlobInfo(type, nullptr, size))
            return {};
        std::vector<unsigned char> data(static_cast<std::size_t>(size));
        CRudevaVidov::GetInstance()->LoadUserConfigParamBlobInfo(type, data.data(), size);
        return data;
    }

    // Packs each value as four bytes, lowest first: 258 becomes 02 01 00 00 and -1 becomes FF FF
    // FF FF.
    static std::vector<unsigned char> Ints(std::initializer_list<int> values) {
        std::vector<unsigned char> out;
        for (int v : values)
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<unsigned char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
        return out;
    }

    std::filesystem::path m_dbDir;
};
