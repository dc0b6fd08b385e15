// The session library against the real trade server: connected directly, through an HTTP CONNECT proxy and through
// a SOCKS5 proxy with a user name and password (neither password nor token in a log line), it logs in and pages the
// group's symbol list into its blob; the last page's byte count equals the announced total and DecodeEx of the stored
// blob gives the pages' records. A trading time and a holiday sent again as they stand come out of the library as
// fetched records equal to the listed ones. The position list pages by fifty with the next page's offset.

#include <cstring>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ServerLog.h"
#include "Store.h"
#include "TradeClient.h"
#include "libs/session/SessionPeer.h"
#include "libs/session/TinyProxy.h"
#include "platform/Encoding.h"
#include "session/Commands.h"
#include "support/DemoServer.h"

using zep4::CGroupSymbolListAckCmd;

namespace {

constexpr std::uint32_t kDemoGroup = 1;
constexpr int kAddedSymbols = 80;

std::uint32_t At(const std::uint8_t* bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes + at, 4);
    return v;
}

// Takes queued commands until one of type C (the others are dropped); null when none is queued.
template <class C> std::unique_ptr<C> Take(sessiontest::RecordingStore& store) {
    while (zep4::CCmdBase* p = store.PopCommand()) {
        std::unique_ptr<zep4::CCmdBase> command(p);
        if (dynamic_cast<C*>(p))
            return std::unique_ptr<C>(static_cast<C*>(command.release()));
    }
    return nullptr;
}

} // namespace

TEST(SessionThroughServerTest, TheLibraryLogsInThroughProxiesAndPagesTheSymbolListIntoItsBlob) {
    DemoServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // Enough symbols in the group for three pages.
    for (int i = 0; i < kAddedSymbols; ++i) {
        Json::Value add;
        add["action"] = "add";
        add["group"] = kDemoGroup;
        add["symbol"] = "XAUUSD.c" + std::to_string(i);
        add["from"] = "XAUUSD";
        ASSERT_TRUE(server.Hook("symbol_edit", add)["ok"].asBool());
    }
    const auto port = static_cast<std::uint16_t>(server.Port("trade_demo"));

    const struct {
        const char* name;
        int type;
    } routes[] = {{"direct", PROXY_TYPE_NONE}, {"HTTP CONNECT", PROXY_TYPE_HTTP}, {"SOCKS5", PROXY_TYPE_SOCKS5}};
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        sessiontest::LogCapture log;
        std::unique_ptr<sessiontest::TinyProxy> proxy;
        if (route.type != PROXY_TYPE_NONE)
            proxy = std::make_unique<sessiontest::TinyProxy>(
                route.type == PROXY_TYPE_HTTP ? sessiontest::TinyProxy::Http : sessiontest::TinyProxy::Socks5);
        CGroupSymbolListAckCmd::ResetPaging();
        std::string token;
        {
            sessiontest::SessionRig rig;
            rig.session->Connect(0, u"127.0.0.1", port, route.type, u"127.0.0.1", proxy ? proxy->Port() : 0,
                                 proxy ? u"proxyuser" : u"", proxy ? u"proxy-secret-7" : u"");
            ASSERT_TRUE(rig.events.Wait("connect 0"));
            ZEP4_USERLOGIN login;
            login.SetAccountLogin(u"31000001", u"demo0001");
            rig.session->Login2(login);
            ASSERT_TRUE(rig.events.Wait("cmd 0x1218")); // the list versions end the login
            auto info = Take<zep4::CUserLoginInfoAckCmd>(rig.store);
            ASSERT_NE(info, nullptr);
            ZEP4_USERLOGININFO loginInfo;
            ASSERT_TRUE(info->GetInfo(loginInfo));
            token = loginInfo.token.c_str();
            ASSERT_EQ(token.size(), 32u);

            // Pages asked for with the offset the previous one left, as the terminal does.
            std::vector<ZEP4_DATA_SYMBOL> paged;
            std::vector<std::uint32_t> offsets;
            for (std::size_t pages = 1; pages <= 5; ++pages) {
                rig.session->GetGroupSymbolList(0, kDemoGroup, CGroupSymbolListAckCmd::m_s_uOffset);
                ASSERT_TRUE(rig.events.Wait("cmd 0x1208", pages));
                auto page = Take<CGroupSymbolListAckCmd>(rig.store);
                ASSERT_NE(page, nullptr);
                ASSERT_TRUE(page->Depack());
                std::vector<ZEP4_DATA_SYMBOL> records;
                ASSERT_TRUE(page->GetList(records));
                paged.insert(paged.end(), records.begin(), records.end());
                offsets.push_back(CGroupSymbolListAckCmd::m_s_uOffset);
                if (page->IsFinish()) {
                    EXPECT_EQ(page->GetAll(), CGroupSymbolListAckCmd::m_s_uRevSize);
                    break;
                }
            }
            const std::uint32_t total = CGroupSymbolListAckCmd::m_s_uAllSize;
            ASSERT_EQ(paged.size(), total);
            ASSERT_GT(total, 100u);
            EXPECT_EQ(offsets, (std::vector<std::uint32_t>{50, 100, total}));

            // The stored blob: length at 50, count at 58, total at 62; DecodeEx gives the pages' records.
            const zep4::ProtocolList* list = CGroupSymbolListAckCmd::m_s_pList;
            ASSERT_NE(list, nullptr);
            const std::vector<std::uint8_t> blob(list->Data(), list->Data() + list->GetLength());
            EXPECT_EQ(At(blob.data(), 50), blob.size());
            EXPECT_EQ(At(blob.data(), 58), total);
            EXPECT_EQ(At(blob.data(), 62), total);
            CGroupSymbolListAckCmd stored(0);
            ASSERT_TRUE(stored.DecodeEx(blob.data(), blob.size()));
            std::vector<ZEP4_DATA_SYMBOL> decoded;
            ASSERT_TRUE(stored.GetList(decoded));
            ASSERT_EQ(decoded.size(), paged.size());
            for (std::size_t i = 0; i < decoded.size(); ++i) {
                EXPECT_EQ(decoded[i].id, paged[i].id);
                EXPECT_EQ(decoded[i].Name, paged[i].Name);
            }
            EXPECT_EQ(decoded.back().Name, AnsiToCString("XAUUSD.c" + std::to_string(kAddedSymbols - 1)));
        }
        if (route.type == PROXY_TYPE_SOCKS5) {
            EXPECT_EQ(proxy->Opening(), "proxyuser:proxy-secret-7 127.0.0.1:" + std::to_string(port));
        } else if (route.type == PROXY_TYPE_HTTP) {
            EXPECT_EQ(proxy->Opening().rfind("CONNECT 127.0.0.1:" + std::to_string(port) + " HTTP/1.1\r\n", 0), 0u);
        }
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
            EXPECT_EQ(line.find("demo0001"), std::string::npos) << line;
            EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
    }
    CGroupSymbolListAckCmd::ResetPaging();
}

TEST(SessionThroughServerTest, ATradingTimeAndAHolidaySentAsTheyStandReachTheLibraryAsFetchedRecords) {
    DemoServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    zep4::CGroupTradeTimeListAckCmd::ResetPaging();
    sessiontest::SessionRig rig;
    rig.Connect(0, static_cast<std::uint16_t>(server.Port("trade_demo")));
    ASSERT_TRUE(rig.events.Wait("connect 0"));
    ZEP4_USERLOGIN login;
    login.SetAccountLogin(u"31000001", u"demo0001");
    rig.session->Login2(login);
    ASSERT_TRUE(rig.events.Wait("cmd 0x1218"));

    // A trading time as the group's list gives it, and a holiday as its live add gives it.
    rig.session->GetGroupTradeTimeList(0, kDemoGroup, 0);
    ASSERT_TRUE(rig.events.Wait("cmd 0x120C"));
    auto page = Take<zep4::CGroupTradeTimeListAckCmd>(rig.store);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->Depack());
    std::vector<ZEP4_TRADETIME_INFO> times;
    ASSERT_TRUE(page->GetList(times));
    ASSERT_FALSE(times.empty());
    const ZEP4_TRADETIME_INFO listed = times.back();
    Json::Value holiday;
    holiday["action"] = "add";
    holiday["fields"]["from_time"] = Json::Int64(1772668800);
    holiday["fields"]["to_time"] = Json::Int64(1772755199);
    holiday["fields"]["name"] = "Spring";
    holiday["fields"]["symbols"] = "XAUUSD,XAGUSD";
    const Json::Value added = server.Hook("holiday_edit", holiday);
    ASSERT_TRUE(added["ok"].asBool()) << added.toStyledString();
    ASSERT_TRUE(rig.events.Wait("cmd 0x1C01"));
    auto add = Take<zep4::CHolidayAddAckCmd>(rig.store);
    ASSERT_NE(add, nullptr);
    ZEP4_HOLIDAY_INFO addedHoliday;
    ASSERT_TRUE(add->GetInfo(addedHoliday));

    // Each sent again as it stands: the library hands out the same records as fetched ones.
    Json::Value get;
    get["action"] = "get";
    get["id"] = listed.ID;
    ASSERT_TRUE(server.Hook("session_edit", get)["ok"].asBool());
    get["id"] = added["id"];
    ASSERT_TRUE(server.Hook("holiday_edit", get)["ok"].asBool());
    ASSERT_TRUE(rig.events.Wait("cmd 0x1E04"));
    ASSERT_TRUE(rig.events.Wait("cmd 0x1C04"));
    auto time = Take<zep4::CTradeTimeGetAckCmd>(rig.store);
    ASSERT_NE(time, nullptr);
    ZEP4_TRADETIME_INFO fetched;
    ASSERT_TRUE(time->GetInfo(fetched));
    EXPECT_EQ(fetched.ID, listed.ID);
    EXPECT_EQ(fetched.SymbolID, listed.SymbolID);
    EXPECT_EQ(fetched.DayOfWeek, listed.DayOfWeek);
    EXPECT_EQ(fetched.StartTime, listed.StartTime);
    EXPECT_EQ(fetched.EndTime, listed.EndTime);
    EXPECT_EQ(fetched.Enable, listed.Enable);
    auto day = Take<zep4::CHolidayGetAckCmd>(rig.store);
    ASSERT_NE(day, nullptr);
    ZEP4_HOLIDAY_INFO fetchedHoliday;
    ASSERT_TRUE(day->GetInfo(fetchedHoliday));
    EXPECT_EQ(fetchedHoliday.ID, addedHoliday.ID);
    EXPECT_EQ(fetchedHoliday.FromTime, 1772668800);
    EXPECT_EQ(fetchedHoliday.ToTime, 1772755199);
    EXPECT_EQ(fetchedHoliday.SymbolList, addedHoliday.SymbolList);
    EXPECT_EQ(fetchedHoliday.name, AnsiToCString("Spring"));
    EXPECT_EQ(fetchedHoliday.Enable, 1);
    zep4::CGroupTradeTimeListAckCmd::ResetPaging();
}

TEST(SessionThroughServerTest, PositionsComeInPagesOfFiftyCarryingTheNextOffset) {
    // 120 open positions put in the store while the platform is down (one account may hold only 100 by trading).
    const std::filesystem::path data = MakeTempFolder("tessera-position-pages");
    DemoServer::Options options;
    options.dataDir = data;
    {
        DemoServer first(options);
        std::string error;
        ASSERT_TRUE(first.Start(&error)) << error;
        // The price the positions open at, kept in the store: no stop-out at the next start.
        ASSERT_TRUE(trade_test::FreezeGold(first));
        EXPECT_EQ(first.Stop(), 0);
    }
    {
        ServerLog log;
        Store store(log);
        std::string error;
        ASSERT_TRUE(store.Open(data / "platform.db", error)) << error;
        store.Transaction([](Store& s) {
            for (int i = 0; i < 120; ++i)
                Statement(s.Handle(), "INSERT INTO positions (account_id, symbol, dir, volume, open_price, open_time, "
                                      "order_id, updated) SELECT id, 'XAUUSD', 1, 0.1, 2650.0, 1772438400, ?1, "
                                      "1772438400 FROM accounts WHERE number = '31000001'")
                    .Bind(1, 9000 + i)
                    .Run();
        });
    }
    DemoServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    trade_test::Client c(server.Port("trade_demo"));
    const wire::LoginReply login = trade_test::LogInReply(c, "31000001", "demo0001");
    ASSERT_NE(login.account.m_nID, 0u);

    const struct {
        std::uint32_t offset;
        std::size_t records;
        std::uint32_t next;
        std::uint32_t finished;
    } pages[] = {{0, 50, 50, 0}, {50, 50, 100, 0}, {100, 20, 120, 1}, {120, 0, 120, 1}};
    for (const auto& p : pages) {
        c.Send(wire::ListRequest<wire::kCodePositionList>{0, login.account.m_nID, p.offset}, 0);
        const auto frames = c.Until(wire::kCodePositionList);
        ASSERT_FALSE(frames.empty()) << p.offset;
        const auto* page = trade_test::Body<wire::PositionListPage>(frames.back());
        EXPECT_EQ(page->records.size(), p.records) << p.offset;
        EXPECT_EQ(page->nNextOffset, p.next) << p.offset;
        EXPECT_EQ(page->nFinished, p.finished) << p.offset;
        if (!page->records.empty()) {
            EXPECT_EQ(page->records.front().orderid, 9000 + p.offset) << p.offset;
        }
    }
    EXPECT_EQ(server.Stop(), 0);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
