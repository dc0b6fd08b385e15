/*
 * Exercises the column titles, column widths and stock lists of CStockPublic, plus the free
 * function FitColumnWidths. Each fixture test works on a newly initialised CStockPublic, while the
 * CData behind it is shared and is not reset here. The block tests therefore file dictionary
 * entries and codes in CData first, then ask CStockPublic which of them it lists. Category lists
 * need a new Init after the filing; watch lists are read without one.
 */
#include "marketdata/StockPublic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "textres/TextRes.h"

namespace {

class StockPublicTest : public testing::Test {
protected:
    // The expected titles are English, so the English texts are loaded first. A failed assertion
    // here skips the test body, but TearDown still runs.
    void SetUp() override {
        CTextRes::SetLangDir(CString(TESSERA_SOURCE_DIR) + u"/runtime/files/lang");
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
        CStockPublic::Clear();
        m_p = CStockPublic::GetInstance();
        m_p->Init();
    }
    void TearDown() override { CStockPublic::Clear(); }
    CStockPublic* m_p = nullptr;
};

// The kind number sits in bits 16 and up of the list id: 0x080101 is kind 8.
constexpr int kKind1 = 0x010001, kKind2 = 0x020001, kKind3 = 0x030001, kKind4 = 0x040001, kKind8 = 0x080101,
              kKind9 = 0x090001;

} // namespace

TEST_F(StockPublicTest, TitleMapsFollowTheListKind) {
    EXPECT_EQ(m_p->GetColumnTitle(8, kKind4), u"Name");
    EXPECT_EQ(m_p->GetColumnTitle(2, kKind4), u"Buy"); // text 338
    EXPECT_EQ(m_p->GetColumnTitle(2, kKind1), u"Bid"); // text 302 in the maps of kinds 1, 2 and 3
    EXPECT_EQ(m_p->GetColumnTitle(3, kKind3), u"Ask");
    EXPECT_EQ(m_p->GetColumnTitle(14, kKind8), u"Change %"); // text 313 outside the master map
    EXPECT_EQ(m_p->GetColumnTitle(1536, LISTID_KIND8_FOURTH), CTextRes::GetInstance()->LoadStringW(60748));
    EXPECT_EQ(m_p->GetTitleMap(LISTID_KIND8_FOURTH).size(), 18u);
    EXPECT_EQ(m_p->GetTitleMap(LISTID_KIND8_THIRD).size(), 17u);
    EXPECT_EQ(m_p->GetTitleMap(kKind9).size(), 17u);
    EXPECT_EQ(m_p->GetTitleMap(kKind1).size(), 24u);
    EXPECT_EQ(m_p->GetTitleMap(kKind3).size(), 22u);
    EXPECT_EQ(m_p->GetColumnTitle(1046, kKind4), u""); // not in that kind's map

    // "Change" is text 304 (field 4) alone now that 312 titles the previous close.
    EXPECT_EQ(m_p->FindColumnIdByTitle(u"Change"), 4);
    // Field 0 is a valid result, so callers must test for -1 to detect a miss. The match is
    // case-sensitive.
    EXPECT_EQ(m_p->FindColumnIdByTitle(u"Code"), 0);
    EXPECT_EQ(m_p->FindColumnIdByTitle(u"code"), -1);
    EXPECT_EQ(m_p->FindColumnIdByTitle(u"No such column"), -1);

    EXPECT_EQ(m_p->GetCategoryBlocks().size(), 3u);
    ASSERT_EQ(m_p->GetWatchBlocks().size(), 1u);
    EXPECT_EQ(m_p->GetWatchBlocks()[0].nListId, 255);
}

TEST_F(StockPublicTest, DefaultColumnsAndWidthChangesUseOneListPerKind) {
    // The entry {99, 1} must be gone afterwards: the call replaces the list's content instead of
    // appending.
    ColumnList cols = {{99, 1}};
    m_p->GetDefaultColumns(LISTID_KIND8_FIRST, cols);
    EXPECT_EQ(cols, (ColumnList{{31, 35}, {8, 110}, {3, 65}, {2, 65}, {21, 45}}));
    m_p->GetDefaultColumns(kKind1, cols);
    EXPECT_EQ(cols.back(), (ColumnEntry{17, 65}));
    m_p->GetDefaultColumns(kKind2, cols);
    EXPECT_EQ(cols.front().nField, 31);
    EXPECT_EQ((++cols.begin())->nField, 8);

    // A width change of a kind-3 list comes back with that list's columns.
    m_p->SetColumnWidth(1046, 90, kKind3);
    m_p->GetDefaultColumns(kKind3, cols);
    ASSERT_EQ(cols.size(), 21u);
    EXPECT_EQ((*std::next(cols.begin(), 3)), (ColumnEntry{1046, 90}));
    // Lists of other kinds are unaffected; a field the list lacks changes nothing.
    m_p->SetColumnWidth(1046, 90, kKind9);
    m_p->SetColumnWidth(8, 150, kKind8);
    m_p->GetDefaultColumns(kKind8, cols);
    EXPECT_EQ((++cols.begin())->nWidth, 150);
    m_p->GetDefaultColumns(kKind4, cols);
    EXPECT_EQ((++cols.begin())->nWidth, 110);
    // The kind 8 columns are stored under 108, so the width of 150 set through kKind8 shows up
    // here too. A key without a list gives a null pointer.
    EXPECT_EQ(m_p->GetStoredColumns(108)->size(), 5u);
    EXPECT_EQ((++m_p->GetStoredColumns(108)->begin())->nWidth, 150);
    EXPECT_EQ(m_p->GetStoredColumns(107), nullptr);
}

// The defaults add up to 35 + 110 + 65 = 210, which leaves 190 of 400. Field 31 keeps its 35 and
// the other two get 95 each: 205 and 160.
TEST(FitColumnWidthsTest, SpreadsTheWidthAndLeavesDegenerateListsAlone) {
    ColumnList cols = {{31, 35}, {8, 110}, {3, 65}};
    EXPECT_TRUE(FitColumnWidths(cols, 400));
    EXPECT_EQ(cols, (ColumnList{{31, 35}, {8, 205}, {3, 160}}));

    // Wider than the client: defaults plus an equal share of what the defaults leave.
    cols = {{31, 35}, {8, 300}, {3, 300}};
    // The current widths of 300 are dropped: 300 - 210 leaves 90, so 45 for each of the two
    // columns.
    EXPECT_TRUE(FitColumnWidths(cols, 300));
    EXPECT_EQ(cols, (ColumnList{{31, 35}, {8, 110 + 45}, {3, 65 + 45}}));
    cols = {{31, 35}, {8, 300}, {3, 300}};
    EXPECT_TRUE(FitColumnWidths(cols, 100)); // defaults already wider: share 0
    EXPECT_EQ(cols, (ColumnList{{31, 35}, {8, 110}, {3, 65}}));

    // Left unchanged with a false result: no columns, a single column, and columns that already
    // add up to the client width (50 + 50 = 100).
    const ColumnList cases[] = {{}, {{8, 110}}, {{8, 50}, {3, 50}}};
    const int widths[] = {400, 400, 100};
    for (int i = 0; i < 3; ++i) {
        ColumnList c = cases[i];
        EXPECT_FALSE(FitColumnWidths(c, widths[i])) << i;
        EXPECT_EQ(c, cases[i]) << i;
    }
    ColumnList c = {{31, 35}, {8, 110}};
    EXPECT_FALSE(FitColumnWidths(c, 0));
}

TEST_F(StockPublicTest, BlockStocksAreTheWatchListCodesTheDictionaryKnows) {
    CData* data = CData::GetInstance();
    {
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = 7001;
        // The sizeof of the literal includes its terminator, which reading szCode back as a string
        // relies on.
        std::memcpy(info->szCode, u"XAUUSD", sizeof(u"XAUUSD"));
        CMyLock lock(&data->m_dict.m_lock);
        data->m_dict.m_mapSymbols[7001] = std::move(info);
    }
    data->m_zixuan.AddBlock(u"Metals");
    data->m_zixuan.AddCodes(u"Metals", {7001, 7002});
    std::list<BlockStockRecord> out;
    EXPECT_TRUE(m_p->GetBlockStocks(u"Metals", out));
    ASSERT_EQ(out.size(), 1u); // 7002 is not in the dictionary
    EXPECT_EQ(CString(out.front().info.szCode), u"XAUUSD");
    // An unknown block also returns true and leaves the list as it was, so the one entry is from
    // the call before. The result alone doesn't tell whether the block exists.
    EXPECT_TRUE(m_p->GetBlockStocks(u"No block", out));
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(StockPublicTest, CategoryBlocksListTheCategoryCodesTheDictionaryKnowsInTheStoresOrder) {
    CData* data = CData::GetInstance();
    // Code 7103 is filed in a category but is missing from the dictionary; 7105 has a key that
    // none of the three blocks uses. Neither may appear in a list.
    const struct {
        int code;
        const char16_t* text;
        int key;
        bool known;
    } filed[] = {{7101, u"XAUUSD", 0x10000, true}, {7102, u"XAGUSD", 0x10000, true}, {7103, u"AAA", 0x10000, false},
                 {7104, u"EURUSD", 0x20000, true}, {7105, u"XPTUSD", 0x40000, true}};
    for (const auto& f : filed) {
        if (f.known) {
            auto info = std::make_unique<SymbolInfo>();
            info->nCodeId = f.code;
            std::memcpy(info->szCode, f.text, (std::char_traits<char16_t>::length(f.text) + 1) * sizeof(char16_t));
            CMyLock lock(&data->m_dict.m_lock);
            data->m_dict.m_mapSymbols[f.code] = std::move(info);
        }
        data->m_fenlei.SaveOneStock(f.key, f.text, f.code);
    }
    // The instance from SetUp was initialised before these codes were filed, so a new one is built
    // and m_p fetched again.
    CStockPublic::Clear();
    m_p = CStockPublic::GetInstance();
    m_p->Init();

    // XAGUSD comes first although XAUUSD was filed earlier and has the lower code id, so neither
    // of those sets the order. The third block, 0x30000, has no codes and gives an empty list, not
    // a null pointer.
    const std::vector<std::vector<CString>> expected = {{u"XAGUSD", u"XAUUSD"}, {u"EURUSD"}, {}};
    ASSERT_EQ(m_p->GetCategoryBlocks().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const BlockDesc& block = m_p->GetCategoryBlocks()[i];
        EXPECT_EQ(block.nListId, 0x10000 * static_cast<int>(i + 1));
        const std::list<BlockStockRecord>* stocks = m_p->GetCategoryStocks(block.nIndex);
        ASSERT_NE(stocks, nullptr);
        std::vector<CString> codes;
        for (const BlockStockRecord& r : *stocks)
            codes.emplace_back(r.info.szCode);
        EXPECT_EQ(codes, expected[i]) << "block " << block.nIndex;
    }

    // CData outlives the test and TearDown clears only CStockPublic, so the filed codes are
    // removed here. Erasing 7103, which was never in the map, does nothing.
    data->m_fenlei.Clear();
    CMyLock lock(&data->m_dict.m_lock);
    for (const auto& f : filed)
        data->m_dict.m_mapSymbols.erase(f.code);
}
