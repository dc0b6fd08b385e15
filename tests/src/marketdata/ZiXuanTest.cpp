/*
 * Drives the watch-list block store CZiXuan through its result codes, ordering, notices and saved
 * blob, then checks the category store CFenLei and the buy/sell store CBuySellData. Most tests
 * build a store of their own and call it directly, comparing whole code lists so that order counts
 * as well as content. Tests of notices register a window with the store and compare what it
 * collected as pairs of message kind and value. The blob tests pass state from one login to the
 * next through the local database: Clear writes the blob and LoadBlocks, called after Init, reads
 * it back. The login and caption tests work on shared singletons, which they delete or set back at
 * the end.
 */
#include "marketdata/ZiXuan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "localdb/RudevaVidov.h"
#include "marketdata/BuySellData.h"
#include "marketdata/FenLei.h"
#include "src/core/LocalDbFixture.h"
#include "textres/TextRes.h"

namespace {

// Returns the codes in block order from a vector that starts empty, so one EXPECT_EQ checks
// content and order and nothing carries over between calls.
std::vector<int> BlockCodes(CZiXuan& z, const CString& block) {
    std::vector<int> out;
    z.GetBlockCodes(block, out);
    return out;
}

// Gives n consecutive codes: Range(100, 60) is 100 to 159. With n of 0 or less the result is
// empty.
std::vector<int> Range(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + i);
    return v;
}

} // namespace

// The limits at work are 50 codes in a block, from which the held products are exempt, and six
// blocks in all, counting the two fixed ones.
TEST(ZiXuan, BlockLimitsAndResultCodes) {
    CZiXuan z;
    ASSERT_TRUE(z.Init());
    EXPECT_EQ(z.AddCodes(ZIXUAN_WATCH_BLOCK, Range(1, 50)), ZIXUAN_OK);
    EXPECT_EQ(z.AddCode(ZIXUAN_WATCH_BLOCK, 51), ZIXUAN_FULL); // the 51st
    EXPECT_EQ(z.GetBlockSize(ZIXUAN_WATCH_BLOCK), 50);
    EXPECT_EQ(z.AddCodes(ZIXUAN_HELD_BLOCK, Range(1, 70)), ZIXUAN_OK); // held products take any number
    EXPECT_EQ(z.AddCodes(u"A", Range(1, 3)), ZIXUAN_NO_BLOCK);
    // The watch and held blocks already exist after Init, so these four bring the count to six and
    // the next AddBlock is refused.
    for (const char16_t* name : {u"A", u"B", u"C", u"D"})
        EXPECT_EQ(z.AddBlock(name), ZIXUAN_OK);
    EXPECT_EQ(z.AddBlock(u"E"), ZIXUAN_TOO_MANY_BLOCKS); // a seventh
    EXPECT_EQ(z.AddBlock(u"A"), ZIXUAN_TOO_MANY_BLOCKS); // the count is tested first
    // With D gone there are five blocks, so AddBlock gets past the count test and reports the
    // duplicate name instead.
    EXPECT_EQ(z.RemoveBlock(u"D"), ZIXUAN_OK);
    EXPECT_EQ(z.AddBlock(u"A"), ZIXUAN_NAME_EXISTS);
    // ZIXUAN_FULL does not mean that nothing was added: of the 60 codes offered to the empty
    // block, 50 go in and the rest are left out.
    EXPECT_EQ(z.AddCodes(u"A", Range(100, 60)), ZIXUAN_FULL);
    EXPECT_EQ(z.GetBlockSize(u"A"), 50);

    // The calls run while the array is being filled, in the order listed, so the order of rows
    // matters: A is refused the taken name B first, then becomes W, and only then can W be given
    // code 0. That row expects ZIXUAN_OK because a zero code is ignored rather than reported as an
    // error.
    const struct {
        int result;
        int expected;
    } cases[] = {
        {z.RemoveCode(ZIXUAN_HELD_BLOCK, 5), ZIXUAN_HELD_BY_HAND},
        {z.RemoveCode(u"Z", 5), ZIXUAN_NO_BLOCK},
        {z.RemoveBlock(ZIXUAN_WATCH_BLOCK), ZIXUAN_FIXED_BLOCK},
        {z.RemoveBlock(ZIXUAN_HELD_BLOCK), ZIXUAN_FIXED_BLOCK},
        {z.RemoveBlock(u"Z"), ZIXUAN_NO_BLOCK},
        {z.RenameBlock(ZIXUAN_WATCH_BLOCK, u"W"), ZIXUAN_FIXED_BLOCK},
        {z.RenameBlock(u"Z", u"W"), ZIXUAN_NO_BLOCK},
        {z.RenameBlock(u"A", u"B"), ZIXUAN_NAME_EXISTS},
        {z.RenameBlock(u"A", u"W"), ZIXUAN_OK},
        {z.AddCode(u"W", 0), ZIXUAN_OK},
        {z.MoveCode(u"Z", 1, 0), ZIXUAN_NO_BLOCK},
    };
    // By now all the calls have been made; the loop only compares their results, and a failure
    // names the row counted from 0.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    EXPECT_EQ(z.GetBlockSize(ZIXUAN_HELD_BLOCK), 70); // the refused removal changed nothing
    EXPECT_TRUE(z.HasBlock(u"W"));
    EXPECT_FALSE(z.HasBlock(u"A"));
}

TEST(ZiXuan, MovingAndSteppingThroughABlock) {
    CZiXuan z;
    z.Init();
    z.AddCodes(ZIXUAN_WATCH_BLOCK, {1, 2, 3, 4});
    // Each move acts on the result of the one before, so rows can't be reordered alone. The
    // position counts after the code is taken out: moving 1 to 2 in {1, 2, 3, 4} leaves {2, 3, 4}
    // and inserts at index 2, giving {2, 3, 1, 4}. A position past the end, such as 99, means
    // last.
    const struct {
        int code, position;
        std::vector<int> expected;
    } moves[] = {
        {4, 0, {4, 1, 2, 3}}, {4, 99, {1, 2, 3, 4}}, {1, 2, {2, 3, 1, 4}}, {9, 0, {2, 3, 1, 4}}, // not held: no change
    };
    for (const auto& m : moves) {
        EXPECT_EQ(z.MoveCode(ZIXUAN_WATCH_BLOCK, m.code, m.position), ZIXUAN_OK);
        EXPECT_EQ(BlockCodes(z, ZIXUAN_WATCH_BLOCK), m.expected) << m.code << " to " << m.position;
    }
    // The moves left the block as 2, 3, 1, 4. Stepping follows that order and not the code values,
    // so 3 is followed by 1, and 4, being last, by 2.
    EXPECT_EQ(z.GetNextCode(ZIXUAN_WATCH_BLOCK, 4), 2); // wraps
    EXPECT_EQ(z.GetPrevCode(ZIXUAN_WATCH_BLOCK, 2), 4);
    EXPECT_EQ(z.GetNextCode(ZIXUAN_WATCH_BLOCK, 3), 1);
    EXPECT_EQ(z.GetNextCode(ZIXUAN_WATCH_BLOCK, 99), 2);    // not in the block: its first code
    EXPECT_EQ(z.GetNextCode(ZIXUAN_HELD_BLOCK, 99), 99);    // empty block
    EXPECT_EQ(z.AddCode(ZIXUAN_WATCH_BLOCK, 3), ZIXUAN_OK); // already held: not added twice
    EXPECT_EQ(z.GetBlockSize(ZIXUAN_WATCH_BLOCK), 4);
    // Index 4 is one past the last of four codes; 0 stands for no code there.
    EXPECT_EQ(z.GetCodeAt(ZIXUAN_WATCH_BLOCK, 4), 0);
}

TEST(ZiXuan, ChangesAreAnnouncedByKind) {
    NotifyWnd wnd;
    ASSERT_TRUE(wnd.Make());
    CZiXuan z;
    z.AddWnd(wnd.m_hWnd);
    z.Init();
    // Take hands over the collected notices and empties the list, so anything posted during Init
    // stays out of the comparison below.
    wnd.Take();
    z.AddCode(ZIXUAN_WATCH_BLOCK, 5);
    z.MoveCode(ZIXUAN_WATCH_BLOCK, 5, 0);
    z.AddBlock(u"X");
    z.AddCode(ZIXUAN_WATCH_BLOCK, 0); // nothing to add: silent
    z.AddCode(ZIXUAN_WATCH_BLOCK, 5); // already held: silent
    // One notice for each real change, in call order: 13 for the added code, 14 for the move, 15
    // for the new block. The move is announced even though 5 was the only code and already stood
    // at position 0.
    EXPECT_EQ(wnd.Take(), (Notices{{13, 0}, {14, 0}, {15, 0}}));
    // A dictionary refresh keeps every code and tells the views to read their information again.
    z.RefreshFromDictionary();
    EXPECT_EQ(wnd.Take(), (Notices{{13, 0}}));
    EXPECT_EQ(z.GetBlockSize(ZIXUAN_WATCH_BLOCK), 1);
    z.RemoveCode(ZIXUAN_WATCH_BLOCK, 5);
    // Discards the removal's own notice, so that the empty result below speaks for the refresh
    // alone.
    wnd.Take();
    z.RefreshFromDictionary(); // no code anywhere: nothing to read again
    EXPECT_TRUE(wnd.Take().empty());
}

// The blocks written at Clear come back at the next login: the bug was that blob 100 was never read.
class ZiXuanBlobTest : public LocalDbFixture {};

TEST_F(ZiXuanBlobTest, ClearWritesOnceAndBlocksSurviveARelogin) {
    CZiXuan z;
    z.Init();
    z.AddCodes(ZIXUAN_WATCH_BLOCK, {11, 12});
    z.AddCodes(ZIXUAN_HELD_BLOCK, {99});
    const CString longName(u"名字很长的板块名字很长的板块名字很长的板块名字很长的板块"); // 28 characters
    z.AddBlock(longName);
    z.AddCode(longName, 21);
    z.Clear();
    const std::vector<unsigned char> first = LoadBlob(ZIXUAN_BLOB_TYPE);
    // The block count takes 4 bytes, each of the two saved blocks a 50-byte name and a 4-byte code
    // count, and the codes 11, 12 and 21 take 4 bytes each: 4 + 108 + 12 = 124.
    ASSERT_EQ(first.size(), 4u + 2 * 54u + 3 * 4u); // held products are not saved
    EXPECT_EQ(z.GetBlockSize(ZIXUAN_WATCH_BLOCK), 0);
    z.Clear(); // a second Clear writes nothing
    // A 4-byte marker replaces the real blob; had the next Clear written anything, the size would
    // no longer be 4. The real blob is put back afterwards for the login below.
    SaveBlob(ZIXUAN_BLOB_TYPE, {1, 0, 0, 0});
    z.Clear();
    EXPECT_EQ(LoadBlob(ZIXUAN_BLOB_TYPE).size(), 4u);
    SaveBlob(ZIXUAN_BLOB_TYPE, first);

    // The next login: the blocks come back, the watch list's codes first from the blob.
    z.Init();
    // The result counts the blocks read from the blob, here the watch list and the added one; the
    // held block exists from Init and comes back empty.
    EXPECT_EQ(z.LoadBlocks(), 2);
    EXPECT_EQ(BlockCodes(z, ZIXUAN_WATCH_BLOCK), (std::vector<int>{11, 12}));
    EXPECT_EQ(BlockCodes(z, ZIXUAN_HELD_BLOCK), std::vector<int>{});
    std::vector<CString> names;
    z.GetBlockNames(names);
    ASSERT_EQ(names.size(), 3u);
    // The first two names are the fixed blocks. 25 characters of two bytes fill the 50-byte name
    // field completely, and the cut name is the one the block answers to from now on.
    EXPECT_EQ(names[2], longName.Left(25)); // cut to 25 characters in the blob
    EXPECT_EQ(BlockCodes(z, names[2]), std::vector<int>{21});
}

TEST_F(ZiXuanBlobTest, DamagedBlobsAreReadUpToTheDamage) {
    // One good block {"A": 1, 2}, then the damage.
    auto block = [](const char16_t* name, std::vector<int> codes, int count) {
        // The name field is zero-padded, two bytes a character with the low byte first. Only low
        // bytes are written, so names here must be ASCII and at most 25 characters. The count is
        // passed apart from the codes so that a case can claim more codes than it carries.
        std::vector<unsigned char> out(50, 0);
        for (std::size_t i = 0; name[i]; ++i)
            out[2 * i] = static_cast<unsigned char>(name[i]);
        auto n = LocalDbFixture::Ints({count});
        out.insert(out.end(), n.begin(), n.end());
        for (int c : codes) {
            auto b = LocalDbFixture::Ints({c});
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    };
    auto blob = [&](int blocks, std::vector<std::vector<unsigned char>> parts) {
        // The block count is written as given, whatever the number of parts: blob(3, {good})
        // claims three blocks and holds one.
        std::vector<unsigned char> out = Ints({blocks});
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const auto good = block(u"A", {1, 2}, 2);
    // Loading stops at the first bad block and keeps those before it. A bad block is dropped
    // whole, not shortened: B with 51 codes does not come back with 50. The huge count checks the
    // length arithmetic, since 0x7FFFFFFF times 4 bytes wraps to -4 in 32 bits. In the last case
    // four blocks fit beside the two fixed ones, so E and F are left out.
    const struct {
        const char* what;
        std::vector<unsigned char> data;
        std::vector<CString> names; // blocks after the load
    } cases[] = {
        {"short count", {1, 0}, {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK}},
        {"negative count", Ints({-1}), {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK}},
        {"count past the end", blob(3, {good}), {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK, u"A"}},
        {"block over 50 codes",
         blob(2, {good, block(u"B", Range(1, 51), 51)}),
         {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK, u"A"}},
        {"codes past the end", blob(2, {good, block(u"B", {1}, 5)}), {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK, u"A"}},
        {"name cut short",
         blob(2, {good, std::vector<unsigned char>(30, 0x41)}),
         {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK, u"A"}},
        {"huge code count", blob(1, {block(u"B", {}, 0x7FFFFFFF)}), {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK}},
        {"more blocks than fit",
         blob(6, {good, block(u"B", {}, 0), block(u"C", {}, 0), block(u"D", {}, 0), block(u"E", {}, 0),
                  block(u"F", {}, 0)}),
         {ZIXUAN_WATCH_BLOCK, ZIXUAN_HELD_BLOCK, u"A", u"B", u"C", u"D"}},
    };
    for (const auto& c : cases) {
        // A new store for each case keeps blocks loaded by one from showing up in the next.
        CZiXuan z;
        z.Init();
        SaveBlob(ZIXUAN_BLOB_TYPE, c.data);
        z.LoadBlocks();
        std::vector<CString> names;
        z.GetBlockNames(names);
        EXPECT_EQ(names, c.names) << c.what;
        // Cases with only the fixed blocks have no A to look at; in the others the good block must
        // have kept both its codes.
        if (names.size() > 2) {
            EXPECT_EQ(BlockCodes(z, u"A"), (std::vector<int>{1, 2})) << c.what;
        }
    }
}

TEST_F(ZiXuanBlobTest, LoginReadsTheBlobBeforeTheBackOfficeList) {
    // Drops the shared instance so that the login below fills a new one; the delete at the end
    // keeps its codes from reaching other tests.
    CData::DeleteInstance();
    SaveBlob(ZIXUAN_BLOB_TYPE, [] {
        std::vector<unsigned char> out = Ints({1});
        std::vector<unsigned char> name(50, 0);
        const std::u16string n = ZIXUAN_WATCH_BLOCK;
        for (std::size_t i = 0; i < n.size(); ++i) {
            // Both bytes of each character are written, low byte first, because the watch block's
            // name is not plain ASCII.
            name[2 * i] = static_cast<unsigned char>(n[i] & 0xFF);
            name[2 * i + 1] = static_cast<unsigned char>(n[i] >> 8);
        }
        out.insert(out.end(), name.begin(), name.end());
        // The leading 2 is the block's code count; 31 and 32 are the codes themselves.
        for (int v : {2, 31, 32}) {
            auto b = Ints({v});
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }());
    CConfig::GetInstance()->LoadWatchLists(); // no back-office service here: the blob's codes stay
    CZiXuan& z = CData::GetInstance()->m_zixuan;
    EXPECT_EQ(BlockCodes(z, ZIXUAN_WATCH_BLOCK), (std::vector<int>{31, 32}));
    EXPECT_TRUE(z.HasBlock(ZIXUAN_HELD_BLOCK));
    CData::DeleteInstance();
}

TEST(FenLei, CategoriesKeepCodeTextOrderWithoutDuplicates) {
    CFenLei f;
    f.SaveOneStock(0x1080301, u"XAUUSD", 3);
    f.SaveOneStock(0x080301, u"AGTD", 2);
    f.SaveOneStock(0x080301, u"XAUUSD", 3); // the same pair again
    f.SaveOneStock(0x080301, u"AUTD", 1);
    std::vector<int> codes;
    EXPECT_TRUE(f.GetCategoryCodes(0x080301, codes));
    // Sorted by code text, AGTD, AUTD, XAUUSD, which matches neither the order of saving (3, 2, 1)
    // nor the numbers. XAUUSD appears once although it was saved again.
    EXPECT_EQ(codes, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(f.GetCategorySize(0x080301), 3);
    EXPECT_EQ(f.GetCodeAt(0x080301, 1), 1);
    EXPECT_EQ(f.GetCodeAt(0x080301, 3), 0);
    EXPECT_TRUE(f.ContainsCode(0x080301, 3));
    EXPECT_FALSE(f.ContainsCode(0x080302, 3));
    EXPECT_FALSE(f.GetCategoryCodes(0x080302, codes));
    EXPECT_EQ(f.GetCategorySize(0x080302), 0);
    f.Clear();
    EXPECT_EQ(f.GetCategorySize(0x080301), 0);
}

TEST(BuySellData, HalvesAccumulateAndEveryArrivalPosts12) {
    NotifyWnd wnd;
    ASSERT_TRUE(wnd.Make());
    CBuySellData store;
    store.AddWnd(wnd.m_hWnd);
    std::uint8_t buy[40], sell[40];
    // Different fill bytes for the two halves make a swapped or wrongly copied half show up in the
    // checks below.
    std::fill(std::begin(buy), std::end(buy), 0xB1);
    std::fill(std::begin(sell), std::end(sell), 0x5E);
    BuySellEntry entry;
    EXPECT_TRUE(store.OnBuySell(7, 0, buy, sell)); // no flag: a zeroed record
    ASSERT_TRUE(store.GetBuySell(7, entry));
    EXPECT_EQ(entry.nFlags, 0u);
    EXPECT_EQ(entry.buy[0], 0);
    store.OnBuySell(7, BUYSELL_HAS_BUY, buy, sell);
    // The caller's buy buffer is zeroed before the sell-only call, so buy[39] can read 0xB1 below
    // only if the store kept its own copy and left that half alone.
    std::fill(std::begin(buy), std::end(buy), 0x00);
    store.OnBuySell(7, BUYSELL_HAS_SELL, buy, sell); // sell only: the buy half stays
    ASSERT_TRUE(store.GetBuySell(7, entry));
    EXPECT_EQ(entry.nFlags, BUYSELL_HAS_BUY | BUYSELL_HAS_SELL);
    EXPECT_EQ(entry.buy[39], 0xB1);
    EXPECT_EQ(entry.sell[0], 0x5E);
    // Three arrivals give three notices, each carrying code 7; the one without flags is announced
    // too.
    EXPECT_EQ(wnd.Take(), (Notices{{12, 7}, {12, 7}, {12, 7}}));
    store.Clear();
    EXPECT_FALSE(store.GetBuySell(7, entry));
}

// The watch list's caption in the interface language (text 60066) names the watch list "自选板块".
TEST(ZiXuan, TheCaptionOfEachLanguageAddressesTheWatchList) {
    CTextRes::SetLangDir(AnsiToCString(std::string(TESSERA_APP_DIR) + "/lang"));
    CTextRes* texts = CTextRes::GetInstance();
    // The language belongs to the shared CTextRes, so it is remembered here and set back after the
    // loop.
    const int saved = texts->GetLangType();
    for (int language : {0, 1, 2}) {
        texts->SetLangType(language);
        const CString caption = texts->LoadStringW(60066, 1);
        ASSERT_FALSE(caption.IsEmpty()) << language;
        CZiXuan z;
        ASSERT_TRUE(z.Init());
        // An unknown block name would give ZIXUAN_NO_BLOCK, so ZIXUAN_OK means the caption was
        // accepted as a block; finding code 7 under ZIXUAN_WATCH_BLOCK then shows that it is the
        // same block.
        EXPECT_EQ(z.AddCode(caption, 7), ZIXUAN_OK) << language;
        EXPECT_TRUE(z.ContainsCode(ZIXUAN_WATCH_BLOCK, 7)) << language;
        EXPECT_TRUE(z.HasBlock(caption)) << language;
    }
    texts->SetLangType(saved);
}
