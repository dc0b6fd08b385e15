// The back office's daily task against the platform's back office: which deals of today's list count, what the
// pruning keeps, which new deals are reported (at most three products until the next pruning) and what is written
// to [BOAddr] IntegralTask, over a trade-data store with known products.

#include <map>

#include "LoginWebTestSupport.h"
#include "platform/Profile.h"
#include "session/TradeRecords.h"
#include "src/trading/TradeTestSupport.h"

using namespace logintest;

namespace {

constexpr std::int64_t kMarch1 = 1772323200, kMarch2 = 1772409600, kMarch3 = 1772496000; // 00:00 UTC
constexpr std::int32_t kDay1 = 20260301, kDay2 = 20260302, kDay3 = 20260303;

struct Deal {
    const char16_t* symbol;
    std::uint8_t reason;
    std::int64_t time;
};

ZEP4_DATA_DEAL MakeDeal(const Deal& d) {
    ZEP4_DATA_DEAL deal;
    deal.Symbol = d.symbol;
    deal.Reason = d.reason;
    deal.dealtime = d.time;
    return deal;
}

class BackOfficeTaskTest : public LoginWebTest {
protected:
    void SetUp() override {
        LoginWebTest::SetUp();
        ResetTradeSide();
        // Products by id: 11 gold, 12 silver, 13 euro, 14 pound.
        AddProduct(MakeSymbol(11, u"XAUUSD", u"101"));
        AddProduct(MakeSymbol(12, u"XAGUSD", u"102"));
        AddProduct(MakeSymbol(13, u"EURUSD", u"201", 5));
        AddProduct(MakeSymbol(14, u"GBPUSD", u"202", 5));
        bo->m_mapTask.clear();
        bo->m_nLatestDealDay = 0;
    }
    void TearDown() override {
        bo->m_mapTask.clear();
        bo->m_nLatestDealDay = 0;
        ResetTradeSide();
        LoginWebTest::TearDown();
    }
    // The task reports the platform has received since the mark.
    int TaskPostsSince(std::uint64_t mark) {
        Json::Value body(Json::objectValue);
        body["since"] = Json::UInt64(mark);
        int n = 0;
        const Json::Value journal = server.Hook("journal", body);
        for (const Json::Value& e : journal["entries"])
            n += e["service"].asString() == "bo" && e["path"].asString() == "task";
        return n;
    }
    std::uint64_t Mark() { return server.Hook("journal")["mark"].asUInt64(); }
    std::string IntegralTask() {
        return CStringToAnsi(
            GetPrivateProfileString(u"BOAddr", u"IntegralTask", u"", AnsiToCString(Path("config/qdclt.ini"))));
    }

    CBackOfficeApi* bo = CBackOfficeApi::GetInstance();
};

} // namespace

TEST_F(BackOfficeTaskTest, TodaysDealsCountByProductAndDayAndThePruneKeepsTheLatestDay) {
    const struct {
        const char* what;
        std::vector<Deal> deals;
        std::map<std::int32_t, std::int32_t> kept;
        std::int32_t latest;
    } cases[] = {
        {"client deals of two days: the older day is pruned",
         {{u"XAUUSD", 1, kMarch1 + 3600}, {u"XAUUSD", 1, kMarch2 + 60}, {u"EURUSD", 1, kMarch1 + 7200}},
         {{11, kDay2}},
         kDay2},
        {"closes and system deals do not count",
         {{u"XAGUSD", 8, kMarch2}, {u"XAGUSD", 64, kMarch2}, {u"EURUSD", 1, kMarch2 + 86399}},
         {{13, kDay2}},
         kDay2},
        {"an unknown product moves the latest day all the same",
         {{u"XAUUSD", 1, kMarch2}, {u"NOSUCH", 1, kMarch3}},
         {},
         kDay3},
        {"the later of two days of one product is kept",
         {{u"XAGUSD", 1, kMarch2}, {u"XAGUSD", 1, kMarch1}},
         {{12, kDay2}},
         kDay2},
        {"no deals", {}, {}, 0},
    };
    for (const auto& c : cases) {
        bo->m_mapTask.clear();
        bo->m_nLatestDealDay = 0;
        for (const Deal& d : c.deals)
            bo->CountTradeForTask(MakeDeal(d));
        bo->PruneTaskRecords();
        EXPECT_EQ(bo->m_mapTask, c.kept) << c.what;
        EXPECT_EQ(bo->m_nLatestDealDay, c.latest) << c.what;
    }

    // The demo environment counts nothing.
    CConfig::GetInstance()->m_bDemo = 1;
    bo->m_mapTask.clear();
    bo->m_nLatestDealDay = 0;
    bo->CountTradeForTask(MakeDeal({u"XAUUSD", 1, kMarch2}));
    EXPECT_TRUE(bo->m_mapTask.empty());
    EXPECT_EQ(bo->m_nLatestDealDay, 0);
}

TEST_F(BackOfficeTaskTest, NewDealsReportAtMostThreeProductsAndTheMapIsWrittenInKeyOrder) {
    bo->Login("81000001", "real0001", 1);
    ASSERT_FALSE(bo->GetToken().empty());
    bo->CountTradeForTask(MakeDeal({u"XAUUSD", 1, kMarch2}));
    bo->PruneTaskRecords();

    // Each new deal in turn: reported or not, and the map afterwards.
    const struct {
        Deal deal;
        bool reported;
        std::size_t entries;
    } steps[] = {
        {{u"XAUUSD", 1, kMarch2 + 10}, false, 1}, // counted already today
        {{u"XAGUSD", 8, kMarch2 + 20}, false, 1}, // a close
        {{u"NOSUCH", 1, kMarch2 + 30}, false, 1}, // no such product
        {{u"EURUSD", 1, kMarch2 + 40}, true, 2},
        {{u"XAGUSD", 1, kMarch2 + 50}, true, 3},  // the map held two entries: still reported
        {{u"GBPUSD", 1, kMarch2 + 60}, false, 3}, // three: no more until the next pruning
    };
    for (const auto& s : steps) {
        const std::uint64_t mark = Mark();
        bo->FinishDailyTask(MakeDeal(s.deal));
        EXPECT_EQ(TaskPostsSince(mark), s.reported ? 1 : 0) << CStringToAnsi(s.deal.symbol);
        EXPECT_EQ(bo->m_mapTask.size(), s.entries) << CStringToAnsi(s.deal.symbol);
    }
    EXPECT_EQ(IntegralTask(), "11;20260302|12;20260302|13;20260302");

    // A refused report leaves the map as it was.
    bo->m_mapTask.erase(12);
    ASSERT_TRUE(Fault("/bo/v2/score/task/everyday/finished", "code_error")["ok"].asBool());
    bo->FinishDailyTask(MakeDeal({u"GBPUSD", 1, kMarch2 + 70}));
    EXPECT_EQ(bo->m_mapTask.count(14), 0u);
    EXPECT_EQ(IntegralTask(), "11;20260302|12;20260302|13;20260302");
}
