#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "LocalDbFixture.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "marketdata/StockPublic.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"

namespace {

// The column catalogue back at its built-in lists, the hub without market lists, and the log in a file of the
// test's own.
class ConfigColumnLayoutsTest : public LocalDbFixture {
protected:
    void SetUp() override {
        LocalDbFixture::SetUp();
        CStockPublic::GetInstance()->Init();
        CData::DeleteInstance(); // a hub without market lists
        m_log = m_dbDir / "log.txt";
        m_savedLogPath = g_strLogPath;
        m_savedLogLevel = g_nLogLevel;
        g_strLogPath = Utf8ToCString(m_log.string());
        g_nLogLevel = 5;
    }
    void TearDown() override {
        g_strLogPath = m_savedLogPath;
        g_nLogLevel = m_savedLogLevel;
        CData::DeleteInstance(); // a hub without market lists
        CStockPublic::GetInstance()->Init();
        LocalDbFixture::TearDown();
    }

    static ColumnList& Columns(int blob) { return *CStockPublic::GetInstance()->GetStoredColumns(blob); }

    std::string LogText() const {
        std::ifstream in(m_log, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_log;
    CString m_savedLogPath;
    int m_savedLogLevel = 0;
};

} // namespace

TEST_F(ConfigColumnLayoutsTest, SavesTheListsOfHeldMarketListsAndLoadsThemBack) {
    CData* hub = CData::GetInstance();
    hub->SetMarketListPositions(255, {});
    hub->SetMarketListPositions(0x080302, {});
    hub->SetMarketListPositions(0x7F080301, {}); // only the low 24 bits name the list
    hub->SetMarketListPositions(0x080307, {});   // a list without a layout blob

    Columns(108) = {{31, 40}, {2, -1}, {1046, 0x12345}};
    Columns(109) = {{8, 120}};
    Columns(113) = {{3, 70}, {21, 50}};
    const ColumnList untouched110 = Columns(110);
    CConfig* c = CConfig::GetInstance();
    c->SaveColumnLayouts();

    EXPECT_EQ(LoadBlob(108), Ints({31, 40, 2, -1, 1046, 0x12345}));
    EXPECT_EQ(LoadBlob(109), Ints({8, 120}));
    EXPECT_EQ(LoadBlob(113), Ints({3, 70, 21, 50}));
    // Lists whose market list the hub does not hold are not written.
    for (int blob : {110, 111, 112})
        EXPECT_TRUE(LoadBlob(blob).empty()) << blob;

    // Back to the built-in lists, then the stored layouts replace exactly the lists they hold.
    CStockPublic::GetInstance()->Init();
    for (int blob = 108; blob <= 113; ++blob)
        c->LoadColumnLayouts(blob);
    EXPECT_EQ(Columns(108), (ColumnList{{31, 40}, {2, -1}, {1046, 0x12345}}));
    EXPECT_EQ(Columns(109), (ColumnList{{8, 120}}));
    EXPECT_EQ(Columns(113), (ColumnList{{3, 70}, {21, 50}}));
    EXPECT_EQ(Columns(110), untouched110);
}

TEST_F(ConfigColumnLayoutsTest, MissingShortAndRaggedBlobs) {
    CConfig* c = CConfig::GetInstance();
    const ColumnList defaults108 = Columns(108);
    const ColumnList defaults111 = Columns(111);
    const ColumnList defaults112 = Columns(112);

    // No blob: the list keeps its defaults, silently.
    c->LoadColumnLayouts(111);
    EXPECT_EQ(Columns(111), defaults111);
    EXPECT_EQ(LogText().find("111"), std::string::npos);

    // Shorter than one record: the defaults stay and the log says why.
    SaveBlob(108, {1, 2, 3, 4});
    c->LoadColumnLayouts(108);
    EXPECT_EQ(Columns(108), defaults108);
    EXPECT_NE(LogText().find("column layout blob 108: 4 bytes"), std::string::npos) << LogText();

    // A cut last record: the whole records are taken, the rest is logged and dropped.
    std::vector<unsigned char> ragged = Ints({17, 90, 5});
    SaveBlob(112, ragged);
    c->LoadColumnLayouts(112);
    EXPECT_EQ(Columns(112), (ColumnList{{17, 90}}));
    EXPECT_NE(Columns(112), defaults112);
    EXPECT_NE(LogText().find("column layout blob 112: 12 bytes"), std::string::npos) << LogText();

    // A type outside 108 to 113 has no list and reads nothing.
    SaveBlob(114, Ints({1, 1}));
    c->LoadColumnLayouts(114);
}

TEST_F(ConfigColumnLayoutsTest, LoadAllReadsTheLayoutsAndClearSavesThem) {
    CData::GetInstance()->SetMarketListPositions(0x080305, {});
    SaveBlob(111, Ints({6, 66, 7, 77}));
    CConfig* c = CConfig::GetInstance();
    c->LoadAll();
    EXPECT_EQ(Columns(111), (ColumnList{{6, 66}, {7, 77}}));

    Columns(111).push_back({9, 99});
    c->m_bMainWindowEntered = 1;
    c->Clear();
    EXPECT_EQ(LoadBlob(111), Ints({6, 66, 7, 77, 9, 99}));
}
