// The change of season of the session table (United States daylight-saving time) for terminals logged in across it.

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ServerLog.h"
#include "Store.h"
#include "TradeClient.h"
#include "support/DemoServer.h"

namespace {

using namespace trade_test;

// The group's whole trading-time list as a terminal asks for it, page by page: id -> record.
std::map<std::uint32_t, wire::TradeTimeInfo> TradeTimeList(Client& c, std::uint32_t group) {
    std::map<std::uint32_t, wire::TradeTimeInfo> list;
    std::uint32_t offset = 0;
    for (int page = 0; page < 100; ++page) {
        c.Send(wire::ListRequest<wire::kCodeGroupTradeTimeList>{0, group, offset}, 7);
        const auto frames = c.Until(wire::kCodeGroupTradeTimeList);
        const auto* m = frames.empty() ? nullptr : Body<wire::GroupTradeTimeListPage>(frames.back());
        if (!m)
            break;
        for (const wire::TradeTimeInfo& t : m->records)
            list[t.ID] = t;
        if (m->nFinished)
            break;
        offset = m->nNextOffset;
    }
    return list;
}

// Logs in on a new session and returns the trading-time list version of the login.
std::uint64_t TradeTimeListVersion(const DemoServer& server, const char* port, std::uint8_t environment,
                                   const char* number, const char* password) {
    Client c(server.Port(port), environment, 90);
    c.Send(AccountLogin(number, password), 1);
    const auto frames = c.Until(wire::kCodeListVersion);
    const auto* versions = frames.empty() ? nullptr : Body<wire::ListVersionMessage>(frames.back());
    return versions ? versions->record.TradeTimeListVersion : 0;
}

class SeasonChangeTest : public ::testing::Test {
protected:
    // Starts the platform with its virtual clock at the UTC time; the trading-time list version of a login then.
    std::uint64_t StartAt(const char* time) {
        DemoServer::Options o;
        o.start = time;
        server = std::make_unique<DemoServer>(o);
        std::string error;
        EXPECT_TRUE(server->Start(&error)) << error;
        return TradeTimeListVersion(*server, "trade_real", 0, "81000002", "real0002");
    }
    // Starts on a summer Wednesday, takes the real group's trading-time list as a terminal stores it, stops, and
    // leaves the folder as an earlier build did (the statements run on its database); the list, empty on a failure.
    std::map<std::uint32_t, wire::TradeTimeInfo> StoredListThenFolderAsLeft(const std::vector<std::string>& asLeft) {
        std::map<std::uint32_t, wire::TradeTimeInfo> stored;
        if (StartAt("2026-07-01T08:00:00Z") == 0)
            return {};
        {
            Client c(server->Port("trade_real"), 0, 80);
            if (LogIn(c, "81000001", "real0001") == 0)
                return {};
            stored = TradeTimeList(c, 2);
        }
        EXPECT_EQ(server->Stop(), 0);
        ServerLog log;
        Store store(log);
        std::string error;
        if (!store.Open(server->DataDir() / "platform.db", error)) {
            ADD_FAILURE() << error;
            return {};
        }
        for (const std::string& statement : asLeft)
            store.Exec(statement.c_str());
        return stored;
    }
    std::unique_ptr<DemoServer> server;
};

} // namespace

// At the change of season (07:00 UTC of the second Sunday of March here) the sessions logged in get each trading
// time of one season of their group again (0x1E02), switched on or off for the new season: the list such a terminal
// holds is then the list a new login gets, of both environments. The change is a new version of every group's list,
// once: the logins after it and after a restart a week later see the same version. Before, a terminal logged in
// across the change kept last week's list all week (300 minutes listed open that the engine refused, 300 listed
// closed that it would take), and the version moved only at the first login after the change.
TEST_F(SeasonChangeTest, SessionsLoggedInAcrossTheChangeGetTheNewSeasonsTimesAndTheListANewVersion) {
    const std::uint64_t before = StartAt("2026-03-08T06:58:00Z"); // two minutes before summer time begins
    ASSERT_GT(before, 0u);

    const struct {
        const char* port;
        std::uint8_t environment;
        const char* number;
        const char* password;
        std::uint32_t group;
    } kSessions[] = {{"trade_demo", 1, "31000001", "demo0001", 1}, {"trade_real", 0, "81000001", "real0001", 2}};
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::map<std::uint32_t, wire::TradeTimeInfo>> held; // what each terminal holds
    for (const auto& s : kSessions) {
        clients.push_back(std::make_unique<Client>(server->Port(s.port), s.environment, 70 + clients.size()));
        ASSERT_NE(LogIn(*clients.back(), s.number, s.password), 0u) << s.number;
        held.push_back(TradeTimeList(*clients.back(), s.group));
        ASSERT_FALSE(held.back().empty()) << s.number;
    }

    Json::Value threeMinutes(Json::objectValue);
    threeMinutes["advance_ms"] = 3 * 60 * 1000;
    ASSERT_TRUE(server->Hook("clock", threeMinutes)["ok"].asBool());
    for (size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(kSessions[i].number);
        // The pushes went out before the clock hook answered: a list asked for now comes after them.
        const std::map<std::uint32_t, wire::TradeTimeInfo> winter = held[i];
        clients[i]->Send(wire::ListRequest<wire::kCodeGroupTradeTimeList>{0, kSessions[i].group, 0}, 8);
        int pushed = 0, switched = 0;
        for (const wire::Frame& f : clients[i]->Until(wire::kCodeGroupTradeTimeList))
            if (const auto* m = Body<wire::TradeTimeUpdateMessage>(f)) {
                ++pushed;
                EXPECT_EQ(f.nSeq, 0u);
                switched += winter.at(m->record.ID).Enable != m->record.Enable;
                held[i][m->record.ID] = m->record;
            }
        const auto summer = TradeTimeList(*clients[i], kSessions[i].group);
        ASSERT_EQ(summer.size(), held[i].size());
        for (const auto& [id, t] : summer) {
            EXPECT_EQ(held[i].at(id).Enable, t.Enable) << id;
            EXPECT_EQ(held[i].at(id).StartTime, t.StartTime) << id;
        }
        EXPECT_GT(switched, 0);
        EXPECT_LT(pushed, static_cast<int>(summer.size())); // the times of both seasons are not sent again
        RecordProperty(std::string("pushed_") + kSessions[i].number, pushed);
    }

    const std::uint64_t after = TradeTimeListVersion(*server, "trade_real", 0, "81000002", "real0002");
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(TradeTimeListVersion(*server, "trade_real", 0, "81000002", "real0002"), after);
    clients.clear();
    EXPECT_EQ(server->Stop(), 0);
    std::string error;
    ASSERT_TRUE(server->Restart("2026-03-15T07:01:00Z", &error)) << error;
    EXPECT_EQ(TradeTimeListVersion(*server, "trade_real", 0, "81000002", "real0002"), after);
}

// A platform stopped across the change finds it at its start: the first login after it sees a new version, once.
TEST_F(SeasonChangeTest, AChangeWhileThePlatformWasStoppedIsANewVersionOnce) {
    const std::uint64_t before = StartAt("2026-10-31T12:00:00Z"); // the Saturday before winter time returns
    ASSERT_GT(before, 0u);
    EXPECT_EQ(server->Stop(), 0);
    std::string error;
    ASSERT_TRUE(server->Restart("2026-11-02T08:00:00Z", &error)) << error;
    EXPECT_EQ(TradeTimeListVersion(*server, "trade_real", 0, "81000002", "real0002"), before + 1);
    EXPECT_EQ(TradeTimeListVersion(*server, "trade_real", 0, "81000002", "real0002"), before + 1);
}

// A data folder that the earlier build brought to version 4 with every trading time of both seasons: the start mends
// the rows to what a fresh fill makes, and a terminal that stored its list before gets a new version at its next
// login and then lists the fresh fill's hours. Before, every row stayed of both seasons on this build, and the version
// stayed the same, so the terminal kept listing hours the platform refused until the next change of season.
TEST_F(SeasonChangeTest, AFolderLeftWithEveryTimeInBothSeasonsIsMendedAndTheTerminalGetsANewList) {
    const auto fresh = StoredListThenFolderAsLeft({"UPDATE trade_times SET season = -1", "PRAGMA user_version=4",
                                                   "UPDATE trade_groups SET time_list_version = 1"});
    ASSERT_FALSE(fresh.empty());
    std::string error;
    ASSERT_TRUE(server->Restart("", &error)) << error;
    EXPECT_GT(TradeTimeListVersion(*server, "trade_real", 0, "81000002", "real0002"), 1u);
    Client c(server->Port("trade_real"), 0, 81);
    ASSERT_NE(LogIn(c, "81000001", "real0001"), 0u);
    const auto mended = TradeTimeList(c, 2);
    ASSERT_EQ(mended.size(), fresh.size());
    int off = 0;
    for (const auto& [id, t] : fresh) {
        EXPECT_EQ(mended.at(id).Enable, t.Enable) << id;
        EXPECT_EQ(mended.at(id).StartTime, t.StartTime) << id;
        off += t.Enable == 0;
    }
    EXPECT_GT(off, 0) << "the winter times are listed switched off";
}

// A data folder that an earlier build's step to version 4 brought up (each trading time already of its season, every
// list still at version 1), at version 4 and as this build's step to version 5 left it: the start gives every group's
// list a new version, so a terminal that stored its list of version 1 gets the new one at its next login; a second
// start bumps nothing. Before, such a folder found nothing to mend and kept version 1, and the terminal kept showing
// hours the platform refuses until the next change of season.
TEST_F(SeasonChangeTest, AFolderWhoseSeasonsAnEarlierBuildSetGetsEveryListANewVersionOnce) {
    const auto groupVersions = [&] {
        std::map<std::int64_t, std::int64_t> versions;
        ServerLog log;
        Store store(log);
        std::string error;
        EXPECT_TRUE(store.Open(server->DataDir() / "platform.db", error)) << error;
        Statement groups(store.Handle(), "SELECT id, time_list_version FROM trade_groups");
        while (groups.Step())
            versions[groups.Int(0)] = groups.Int(1);
        return versions;
    };
    for (const int older : {4, 5}) {
        SCOPED_TRACE("version " + std::to_string(older));
        // The seasons set, every list at version 1.
        const auto fresh = StoredListThenFolderAsLeft(
            {"UPDATE trade_groups SET time_list_version = 1", "PRAGMA user_version=" + std::to_string(older)});
        ASSERT_FALSE(fresh.empty());
        std::string error;
        ASSERT_TRUE(server->Restart("", &error)) << error;
        // The terminal stored the list of version 1; its next login names a newer one, and the list it then asks for
        // is the season's.
        for (const auto& [port, environment, number, password] :
             {std::tuple{"trade_real", 0, "81000002", "real0002"}, std::tuple{"trade_demo", 1, "31000001", "demo0001"}})
            EXPECT_GT(TradeTimeListVersion(*server, port, environment, number, password), 1u) << port;
        {
            Client c(server->Port("trade_real"), 0, 81);
            ASSERT_NE(LogIn(c, "81000001", "real0001"), 0u);
            const auto listed = TradeTimeList(c, 2);
            ASSERT_EQ(listed.size(), fresh.size());
            for (const auto& [id, t] : fresh)
                EXPECT_EQ(listed.at(id).Enable, t.Enable) << id;
        }
        EXPECT_EQ(server->Stop(), 0);
        const auto brought = groupVersions();
        ASSERT_FALSE(brought.empty());
        for (const auto& [group, version] : brought)
            EXPECT_GT(version, 1) << "group " << group;

        ASSERT_TRUE(server->Restart("", &error)) << error;
        EXPECT_EQ(server->Stop(), 0);
        EXPECT_EQ(groupVersions(), brought) << "a second start bumped a version";
    }
}
