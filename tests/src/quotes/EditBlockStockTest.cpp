// The block editor's category cache: a category asked for before the market dictionary filed its members is asked
// again once they came, and a filled one is kept.

#include <gtest/gtest.h>

#include <vector>

#include "marketdata/Data.h"
#include "quotes/EditBlockStock.h"
#include "src/trading/TradeTestSupport.h"

namespace {

std::vector<int> CandidateCodes(const CEditBlockStock& editor) {
    std::vector<int> codes;
    for (const auto& record : editor.m_vecCandidates)
        codes.push_back(record.info.nCodeId);
    return codes;
}

TEST(EditBlockStockCategories, AnEmptyCategoryIsAskedAgainOnceItsMembersCame) {
    CData::DeleteInstance();
    ResetTradeSide();
    for (auto& slot : CEditBlockStock::CategoryCache())
        slot = {};
    const int key = CEditBlockStock::kCategoryTable[0].nKey;
    CEditBlockStock editor(nullptr);

    editor.ShowCategory(0); // no dictionary yet
    EXPECT_TRUE(CandidateCodes(editor).empty());

    AddDictSymbol(501, u"AAA", 2);
    AddDictSymbol(502, u"BBB", 2);
    CData::GetInstance()->m_fenlei.SaveOneStock(key, CString(u"AAA"), 501);
    CData::GetInstance()->m_fenlei.SaveOneStock(key, CString(u"BBB"), 502);
    editor.ShowCategory(0);
    EXPECT_EQ(CandidateCodes(editor), (std::vector<int>{501, 502})) << "the empty category was never asked again";

    // Kept once filled: a member filed later is not asked for (the cache lives as long as the program).
    AddDictSymbol(503, u"CCC", 2);
    CData::GetInstance()->m_fenlei.SaveOneStock(key, CString(u"CCC"), 503);
    editor.ShowCategory(0);
    EXPECT_EQ(CandidateCodes(editor), (std::vector<int>{501, 502}));

    for (auto& slot : CEditBlockStock::CategoryCache())
        slot = {};
    CData::DeleteInstance();
    ResetTradeSide();
}

} // namespace
