#include <gtest/gtest.h>

#include <cstring>

#include "SessionPeer.h"
#include "session/Commands.h"

using namespace sessiontest;

namespace {

using zep4::CGroupSymbolListAckCmd;
using zep4::CGroupTradeTimeListAckCmd;

std::vector<wire::DataSymbol> Symbols(std::size_t n) {
    std::vector<wire::DataSymbol> symbols(n);
    for (std::size_t i = 0; i < n; ++i) {
        symbols[i].id = static_cast<std::uint32_t>(100 + i);
        symbols[i].Name = "SYM" + std::to_string(i);
        symbols[i].DipName = "品种" + std::to_string(i);
        symbols[i].Digits = static_cast<std::uint8_t>(i % 5);
        symbols[i].entries = {0.01, 0.1, 1};
    }
    return symbols;
}

std::uint32_t WireBytes(const std::vector<wire::DataSymbol>& records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& r : records)
        wire::EncodeFields(r, bytes);
    return static_cast<std::uint32_t>(bytes.size());
}

// The pages of a list as the server sends them: 50 records a page, each page announcing the whole list.
std::vector<wire::GroupSymbolListPage> Pages(const std::vector<wire::DataSymbol>& all) {
    std::vector<wire::GroupSymbolListPage> pages;
    for (std::size_t at = 0; at < all.size(); at += wire::kMaxPageRecords) {
        wire::GroupSymbolListPage page;
        const std::size_t end = std::min(all.size(), at + wire::kMaxPageRecords);
        page.records.assign(all.begin() + static_cast<std::ptrdiff_t>(at),
                            all.begin() + static_cast<std::ptrdiff_t>(end));
        page.nNextOffset = static_cast<std::uint32_t>(end);
        page.nFinished = end == all.size() ? 1 : 0;
        page.nTotalRecords = static_cast<std::uint32_t>(all.size());
        page.nTotalBytes = WireBytes(all);
        pages.push_back(std::move(page));
    }
    return pages;
}

std::unique_ptr<CGroupSymbolListAckCmd> PageCommand(const wire::GroupSymbolListPage& page) {
    wire::Frame frame;
    frame.wCode = wire::kCodeGroupSymbolList;
    frame.body = page;
    return std::unique_ptr<CGroupSymbolListAckCmd>(
        static_cast<CGroupSymbolListAckCmd*>(zep4::MakeCommand(std::move(frame)).release()));
}

std::uint32_t At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

class GroupList : public ::testing::Test {
protected:
    void SetUp() override {
        CGroupSymbolListAckCmd::ResetPaging();
        CGroupTradeTimeListAckCmd::ResetPaging();
    }
    void TearDown() override { SetUp(); }

    // Depacks the pages of 120 symbols and returns the stored blob's bytes.
    std::vector<std::uint8_t> Download(const std::vector<wire::DataSymbol>& all) {
        std::uint32_t lastAll = 0;
        for (const auto& page : Pages(all)) {
            auto command = PageCommand(page);
            EXPECT_TRUE(command->Depack());
            EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uOffset, page.nNextOffset);
            lastAll = command->GetAll();
            if (command->IsFinish()) {
                EXPECT_EQ(lastAll, CGroupSymbolListAckCmd::m_s_uRevSize);
            }
        }
        const zep4::ProtocolList* list = CGroupSymbolListAckCmd::m_s_pList;
        EXPECT_NE(list, nullptr);
        if (!list)
            return {};
        return std::vector<std::uint8_t>(list->Data(), list->Data() + list->GetLength());
    }
};

} // namespace

// 120 symbols in pages of 50: the statics follow the pages, the last page's GetAll equals the announced bytes, the
// blob's header holds its length at 50, its count at 58 and the total at 62, and DecodeEx of the stored blob gives
// the same records.
TEST_F(GroupList, PagesBuildTheBlobAndDecodeExGivesTheSameRecords) {
    const auto all = Symbols(120);
    const auto blob = Download(all);
    ASSERT_EQ(blob.size(), zep4::ProtocolList::kHeaderSize + WireBytes(all));
    EXPECT_EQ(At(blob, 50), blob.size());
    EXPECT_EQ(At(blob, 58), 120u);
    EXPECT_EQ(At(blob, 62), 120u);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uAllSize, 120u);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uRevSize, WireBytes(all));
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_pList->GetCount(), 120u);

    CGroupSymbolListAckCmd stored(0);
    ASSERT_TRUE(stored.DecodeEx(blob.data(), blob.size()));
    std::vector<ZEP4_DATA_SYMBOL> records;
    ASSERT_TRUE(stored.GetList(records));
    ASSERT_EQ(records.size(), 120u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].id, all[i].id);
        EXPECT_EQ(CStringToUtf8(records[i].Name), all[i].Name);
        EXPECT_EQ(CStringToUtf8(records[i].DipName), all[i].DipName);
        EXPECT_EQ(records[i].entries, all[i].entries);
    }

    CGroupSymbolListAckCmd::ResetPaging();
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_pList, nullptr);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uOffset, 0u);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uRevSize, 0u);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uAllSize, 0u);
}

// A stored blob that does not check out is refused (false, a log line), one row per fault.
TEST_F(GroupList, DecodeExRefusesACorruptedBlob) {
    const auto blob = Download(Symbols(60));
    ASSERT_FALSE(blob.empty());
    const auto with = [&](auto change) {
        auto copy = blob;
        change(copy);
        return copy;
    };
    const auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"cut by a byte", with([](auto& b) { b.pop_back(); })},
        {"a byte added", with([](auto& b) { b.push_back(0); })},
        {"length field off", with([&](auto& b) { put(b, 50, static_cast<std::uint32_t>(b.size() + 1)); })},
        {"one record more counted", with([&](auto& b) { put(b, 58, 61); })},
        {"one record fewer counted", with([&](auto& b) { put(b, 58, 59); })},
        {"a huge count", with([&](auto& b) { put(b, 58, 0xFFFFFFFFu); })},
        {"another magic", with([](auto& b) { b[0] = 'X'; })},
        {"the trading-time kind", with([&](auto& b) { put(b, 4, zep4::ProtocolList::kKindTradeTimes); })},
        {"a text length past the end",
         with([&](auto& b) { put(b, zep4::ProtocolList::kHeaderSize + 20, 0x7FFFFFFF); })},
        {"header only", std::vector<std::uint8_t>(blob.begin(), blob.begin() + 30)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CGroupSymbolListAckCmd stored(0);
        EXPECT_FALSE(stored.DecodeEx(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(log.Contains("stored list 0x1208 refused"));
        std::vector<ZEP4_DATA_SYMBOL> records;
        ASSERT_TRUE(stored.GetList(records));
        EXPECT_TRUE(records.empty());
    }
    // A symbol blob is no trading-time list.
    CGroupTradeTimeListAckCmd times(0);
    EXPECT_FALSE(times.DecodeEx(blob.data(), blob.size()));
}

// A page with more records than its list announces is refused by Depack and leaves the blob as it was.
TEST_F(GroupList, DepackRefusesAPageBeyondTheAnnouncedTotal) {
    auto pages = Pages(Symbols(60));
    ASSERT_TRUE(PageCommand(pages[0])->Depack());
    pages[1].nTotalRecords = 55; // 50 already there, 10 more announced as 5
    LogCapture log;
    EXPECT_FALSE(PageCommand(pages[1])->Depack());
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_pList->GetCount(), 50u);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uOffset, 50u);
    EXPECT_TRUE(log.Contains("list page 0x1208 refused"));
}
