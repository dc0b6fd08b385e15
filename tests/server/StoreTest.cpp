// The store's schema and checks, and the password and token digests it keeps.

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "PasswordHash.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "Store.h"
#include "support/DemoServer.h"

namespace {

// Opens the store at file and fills it from the shipped fixture (a test failure when either fails).
void OpenFilled(Store& store, const std::filesystem::path& file) {
    std::string error;
    ASSERT_TRUE(store.Open(file, error)) << error;
    const std::filesystem::path runtime = std::filesystem::path(TESSERA_SOURCE_DIR) / "runtime" / "files";
    FixtureData data;
    FixtureError fe;
    ASSERT_TRUE(LoadFixture(runtime / "server", runtime / "config" / "visitor.ini", data, fe)) << fe.Text();
    WriteFixture(store, data);
}

// Takes the version-4 columns away again (inside a transaction), as an older file lacks them.
void DropVersionFour(Store& s) {
    s.Exec("ALTER TABLE trade_times DROP COLUMN season");
    s.Exec("DROP INDEX accounts_opened");
    s.Exec("ALTER TABLE accounts DROP COLUMN opened");
}

// Opens the older file at file, which the opening brings to the current version (a test failure otherwise).
void OpenBroughtUp(Store& store, const std::filesystem::path& file) {
    std::string error;
    ASSERT_TRUE(store.Open(file, error)) << error;
    Statement version(store.Handle(), "PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Int(0), Store::kSchemaVersion);
}

struct TempDir {
    std::filesystem::path path = MakeTempFolder("tessera-store");
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
} // namespace

TEST(StoreTest, AFreshDatabaseHasTheWholeSchemaInWalModeAndTakesTheFixtureOnce) {
    const TempDir temp;
    const std::filesystem::path& dir = temp.path;
    ServerLog log;
    {
        Store store(log);
        std::string error;
        ASSERT_TRUE(store.Open(dir / "p.db", error)) << error;
        {
            Statement mode(store.Handle(), "PRAGMA journal_mode");
            ASSERT_TRUE(mode.Step());
            EXPECT_EQ(mode.Text(0), "wal");
            Statement version(store.Handle(), "PRAGMA user_version");
            ASSERT_TRUE(version.Step());
            EXPECT_EQ(version.Int(0), Store::kSchemaVersion);
        }
        for (const char* table : {"company",
                                  "trade_groups",
                                  "instruments",
                                  "sessions",
                                  "symbols",
                                  "trade_times",
                                  "holidays",
                                  "margin_levels",
                                  "customers",
                                  "accounts",
                                  "web_sessions",
                                  "orders",
                                  "order_status_history",
                                  "positions",
                                  "deals",
                                  "swap_rates",
                                  "watchlists",
                                  "messages",
                                  "settlements",
                                  "price_overrides",
                                  "id_counters",
                                  "hook_settings"}) {
            Statement st(store.Handle(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
            st.Bind(1, table);
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.Int(0), 1) << table;
        }
        EXPECT_TRUE(store.IsEmpty());
        const std::filesystem::path runtime = std::filesystem::path(TESSERA_SOURCE_DIR) / "runtime" / "files";
        FixtureData data;
        FixtureError fe;
        ASSERT_TRUE(LoadFixture(runtime / "server", runtime / "config" / "visitor.ini", data, fe)) << fe.Text();
        WriteFixture(store, data);
        EXPECT_FALSE(store.IsEmpty());
        // Passwords only as hashes that verify; the visitor account comes from config/visitor.ini.
        int visitors = 0;
        Statement acc(store.Handle(), "SELECT number, password_hash, visitor FROM accounts ORDER BY number");
        while (acc.Step()) {
            const std::string hash = acc.Text(1);
            EXPECT_EQ(hash.find("demo000"), std::string::npos);
            EXPECT_EQ(hash.rfind("pbkdf2-sha256$", 0), 0u);
            if (acc.Int(2)) {
                ++visitors;
                EXPECT_EQ(acc.Text(0), "300000888");
                EXPECT_TRUE(PasswordHash::Verify("guest888", hash));
            }
        }
        EXPECT_EQ(visitors, 1);
        acc.Reset();
        // A second fill of a filled database breaks a unique key and changes nothing.
        EXPECT_THROW(WriteFixture(store, data), StoreError);
        Statement count(store.Handle(), "SELECT COUNT(*) FROM accounts");
        ASSERT_TRUE(count.Step());
        EXPECT_EQ(static_cast<size_t>(count.Int(0)), data.accounts.size());
    }
    // A database of a newer schema is refused rather than used.
    {
        Store store(log);
        std::string error;
        ASSERT_TRUE(store.Open(dir / "p.db", error));
        store.Exec("PRAGMA user_version=99");
    }
    Store newer(log);
    std::string error;
    EXPECT_FALSE(newer.Open(dir / "p.db", error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

// A file of schema version 2 (the request log as a table with a separate key) is brought to the current version at
// its opening with every logged request kept, and the log is then a table of its key alone. The reset's emptying of
// every table also empties a log that names accounts (it once deleted the accounts first, which their foreign key
// refused, so a reset after any order failed).
TEST(StoreTest, AVersionTwoRequestLogIsKeptAcrossTheStepToItsKeyedFormAndEmptiedWithTheAccounts) {
    const TempDir temp;
    const std::filesystem::path file = temp.path / "p.db";
    ServerLog log;
    std::int64_t accountId = 0;
    {
        Store store(log);
        ASSERT_NO_FATAL_FAILURE(OpenFilled(store, file));
        {
            Statement account(store.Handle(), "SELECT MIN(id) FROM accounts");
            ASSERT_TRUE(account.Step());
            accountId = account.Int(0);
        }
        // The log as version 2 made it, with two requests of one sender.
        store.Transaction([&](Store& s) {
            s.Exec("DROP TABLE request_log");
            s.Exec("CREATE TABLE request_log (account_id INTEGER NOT NULL REFERENCES accounts(id), instance_id INTEGER "
                   "NOT NULL, client_seq INTEGER NOT NULL, answered INTEGER NOT NULL, record_id INTEGER NOT NULL, time "
                   "INTEGER NOT NULL, PRIMARY KEY (account_id, instance_id, client_seq))");
            for (int seq : {7, 8})
                Statement(s.Handle(), "INSERT INTO request_log VALUES (?1, 4242, ?2, 5889, ?3, 1700000000)")
                    .Bind(1, accountId)
                    .Bind(2, seq)
                    .Bind(3, 100 + seq)
                    .Run();
            // Nor had version 2 the later steps.
            DropVersionFour(s);
            s.Exec("PRAGMA user_version=2");
        });
    }
    Store store(log);
    ASSERT_NO_FATAL_FAILURE(OpenBroughtUp(store, file));
    {
        Statement form(store.Handle(), "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'request_log'");
        ASSERT_TRUE(form.Step());
        EXPECT_NE(form.Text(0).find("WITHOUT ROWID"), std::string::npos) << form.Text(0);
        Statement rows(store.Handle(), "SELECT client_seq, answered, record_id, time FROM request_log WHERE "
                                       "account_id = ?1 AND instance_id = 4242 ORDER BY client_seq");
        rows.Bind(1, accountId);
        for (int seq : {7, 8}) {
            ASSERT_TRUE(rows.Step()) << seq;
            EXPECT_EQ(rows.Int(0), seq);
            EXPECT_EQ(rows.Int(1), 5889);
            EXPECT_EQ(rows.Int(2), 100 + seq);
            EXPECT_EQ(rows.Int(3), 1700000000);
        }
        EXPECT_FALSE(rows.Step());
    }
    ASSERT_NO_THROW(store.ClearAll());
    EXPECT_TRUE(store.IsEmpty());
    Statement left(store.Handle(), "SELECT COUNT(*) FROM request_log");
    ASSERT_TRUE(left.Step());
    EXPECT_EQ(left.Int(0), 0);
}

// A file of schema version 3 (trading times without a season), and one of version 4 as the first step to it left
// every file it brought up (each row in both seasons), are brought to the current version with each trading time in
// the season whose sessions it comes from, as a fresh fill makes it; a row edited by hand that matches neither
// season's sessions trades in both, and every row is kept. Each group whose rows were mended gets a new version of its
// trading-time list, and every group one more (the last step's), so a terminal drops the list it stored. Before, every
// row of such a file stayed a time of both seasons (300 minutes a week listed open that the engine refused), and where
// rows were mended the list's version stayed the same.
TEST(StoreTest, AnOlderFileGivesEachTradingTimeTheSeasonOfItsSessionsAndTheListsANewVersion) {
    for (const int older : {3, 4}) {
        SCOPED_TRACE("version " + std::to_string(older));
        const TempDir temp;
        const std::filesystem::path file = temp.path / "p.db";
        ServerLog log;
        std::map<std::int64_t, std::int64_t> fresh;        // trading time -> season, as the fill made it
        std::map<std::int64_t, std::int64_t> listVersions; // group -> trading-time list version before
        std::set<std::int64_t> seasonalGroups;             // groups with a time of one season in the fresh fill
        std::int64_t edited = 0;
        {
            Store store(log);
            ASSERT_NO_FATAL_FAILURE(OpenFilled(store, file));
            store.Transaction([&](Store& s) {
                // A trading time the operator added, on a Saturday no session has.
                s.Exec("INSERT INTO trade_times (symbol_id, day_of_week, start_minute, end_minute) "
                       "SELECT MIN(id), 6, 0, 59 FROM symbols");
                edited = sqlite3_last_insert_rowid(s.Handle());
                Statement times(s.Handle(), "SELECT id, season FROM trade_times");
                while (times.Step())
                    fresh[times.Int(0)] = times.Int(1);
                Statement groups(s.Handle(), "SELECT id, time_list_version FROM trade_groups");
                while (groups.Step())
                    listVersions[groups.Int(0)] = groups.Int(1);
                Statement seasonal(s.Handle(), "SELECT DISTINCT s.group_id FROM trade_times t JOIN symbols s ON "
                                               "s.id = t.symbol_id WHERE t.season >= 0");
                while (seasonal.Step())
                    seasonalGroups.insert(seasonal.Int(0));
                // The file as that version left it.
                if (older == 3)
                    DropVersionFour(s);
                else
                    s.Exec("UPDATE trade_times SET season = -1");
                s.Exec(("PRAGMA user_version=" + std::to_string(older)).c_str());
            });
        }
        ASSERT_EQ(fresh[edited], -1);
        std::map<std::int64_t, int> seasons; // season -> rows of the fresh fill
        for (const auto& [id, season] : fresh)
            ++seasons[season];
        ASSERT_GT(seasons[0], 0);
        ASSERT_GT(seasons[1], 0);
        ASSERT_GT(seasons[-1], 1);
        ASSERT_FALSE(seasonalGroups.empty());

        Store store(log);
        ASSERT_NO_FATAL_FAILURE(OpenBroughtUp(store, file));
        std::map<std::int64_t, std::int64_t> migrated;
        Statement times(store.Handle(), "SELECT id, season FROM trade_times");
        while (times.Step())
            migrated[times.Int(0)] = times.Int(1);
        EXPECT_EQ(migrated, fresh);
        Statement groups(store.Handle(), "SELECT id, time_list_version FROM trade_groups");
        while (groups.Step())
            EXPECT_EQ(groups.Int(1), listVersions[groups.Int(0)] + 1 + (seasonalGroups.count(groups.Int(0)) ? 1 : 0))
                << "group " << groups.Int(0);
        RecordProperty("trading_times", static_cast<int>(migrated.size()));
    }
}

// Statements are pooled for reuse: one left in the middle of its rows or with values bound starts afresh when the
// same text is asked for again (what its new user leaves unbound is NULL), and a store closed and opened again on the
// same file works with new statements.
TEST(StoreTest, ReusedStatementsStartAfreshAndSurviveReopening) {
    const TempDir temp;
    ServerLog log;
    for (int round = 0; round < 2; ++round) {
        Store store(log);
        std::string error;
        ASSERT_TRUE(store.Open(temp.path / "p.db", error)) << error;
        const char* rows = "SELECT value FROM (SELECT 1 AS value UNION ALL SELECT 2 UNION ALL SELECT 3) ORDER BY value";
        {
            Statement first(store.Handle(), rows);
            ASSERT_TRUE(first.Step());
            ASSERT_TRUE(first.Step());
            EXPECT_EQ(first.Int(0), 2);
        }
        {
            Statement again(store.Handle(), rows);
            ASSERT_TRUE(again.Step());
            EXPECT_EQ(again.Int(0), 1) << "round " << round;
        }
        {
            Statement bound(store.Handle(), "SELECT ?1");
            bound.Bind(1, 5);
            ASSERT_TRUE(bound.Step());
            EXPECT_EQ(bound.Int(0), 5);
        }
        Statement unbound(store.Handle(), "SELECT ?1");
        ASSERT_TRUE(unbound.Step());
        EXPECT_TRUE(unbound.IsNull(0));
        // A parameter the next user leaves unbound is NULL, not the last user's value.
        const char* pair = "SELECT ?1, ?2";
        {
            Statement both(store.Handle(), pair);
            both.Bind(1, 7).Bind(2, std::string("eight"));
            ASSERT_TRUE(both.Step());
        }
        {
            Statement secondOnly(store.Handle(), pair);
            secondOnly.Bind(2, 9);
            ASSERT_TRUE(secondOnly.Step());
            EXPECT_TRUE(secondOnly.IsNull(0));
            EXPECT_EQ(secondOnly.Int(1), 9);
        }
        // A text bound without a copy is read as it is; once its statement is given back, neither the next user
        // that leaves it unbound nor one that binds a number sees anything of it (its buffer is gone by then).
        {
            auto kept = std::make_unique<std::string>(40, 'k');
            {
                Statement text(store.Handle(), pair);
                text.BindKept(1, *kept).Bind(2, 1);
                ASSERT_TRUE(text.Step());
                EXPECT_EQ(text.Text(0), std::string(40, 'k'));
            }
            kept.reset();
            Statement after(store.Handle(), pair);
            after.Bind(2, 2);
            ASSERT_TRUE(after.Step());
            EXPECT_TRUE(after.IsNull(0));
        }
        // Two users of one text at once get statements of their own.
        Statement other(store.Handle(), rows);
        ASSERT_TRUE(other.Step());
        Statement second(store.Handle(), rows);
        ASSERT_TRUE(second.Step());
        ASSERT_TRUE(other.Step());
        EXPECT_EQ(other.Int(0), 2);
        EXPECT_EQ(second.Int(0), 1);
    }
}

// Group commit: the transactions of a batch are parts of one transaction. Another connection sees none of the batch
// before EndBatch and all of it after; a change that throws takes the whole batch with it: the batch's later changes
// are refused and EndBatch reports the failure.
TEST(StoreTest, ABatchCommitsItsChangesTogetherOrNoneWhenOneFails) {
    const TempDir temp;
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(temp.path / "p.db", error)) << error;
    const auto othersSee = [&](const char* key) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((temp.path / "p.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        bool found = false;
        {
            Statement st(db, "SELECT 1 FROM meta WHERE key = ?1");
            st.Bind(1, key);
            found = st.Step();
        }
        Statement::ForgetConnection(db);
        sqlite3_close(db);
        return found;
    };
    store.BeginBatch();
    store.Transaction([](Store& s) { s.SetMeta("first", "1"); });
    store.Transaction([](Store& s) { s.SetMeta("second", "2"); });
    EXPECT_FALSE(othersSee("first"));
    ASSERT_TRUE(store.EndBatch(error)) << error;
    EXPECT_TRUE(othersSee("first"));
    EXPECT_TRUE(othersSee("second"));

    store.BeginBatch();
    store.Transaction([](Store& s) { s.SetMeta("third", "3"); });
    EXPECT_THROW(store.Transaction([](Store& s) {
        s.SetMeta("fourth", "4");
        throw StoreError("refused");
    }),
                 StoreError);
    bool ran = false;
    EXPECT_THROW(store.Transaction([&](Store&) { ran = true; }), StoreError);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(store.BeginBatchTransaction());
    EXPECT_FALSE(store.EndBatch(error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    for (const char* key : {"third", "fourth"}) {
        EXPECT_FALSE(othersSee(key)) << key;
        EXPECT_FALSE(store.GetMeta(key)) << key;
    }
    // After the batch, transactions are whole transactions again.
    store.Transaction([](Store& s) { s.SetMeta("fifth", "5"); });
    EXPECT_TRUE(othersSee("fifth"));
}

// Rows written again and again in a batch (an account's balance with each of its orders) are written once, at the
// batch's end with their last values, inside the batch's transaction; a batch that fails writes none of them, and a
// write at the end that fails takes the batch with it. Outside a batch the write is made at once.
TEST(StoreTest, ARowWrittenByManyChangesOfABatchIsWrittenOnceWithItsLastValues) {
    const TempDir temp;
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(temp.path / "p.db", error)) << error;
    std::map<std::string, int> writes; // row -> times written
    const auto writeRow = [&](Store& s, const char* key, std::int64_t id, const std::string& value) {
        s.WriteRow({"meta", id}, [&writes, key, value](Store& w) {
            ++writes[key];
            w.SetMeta(key, value);
        });
    };

    store.BeginBatch();
    for (const char* value : {"1", "2", "3"})
        store.Transaction([&](Store& s) {
            writeRow(s, "a", 1, value);
            writeRow(s, "b", 2, std::string("b") + value);
        });
    EXPECT_TRUE(writes.empty()); // nothing before the batch's end
    ASSERT_TRUE(store.EndBatch(error)) << error;
    EXPECT_EQ(writes, (std::map<std::string, int>{{"a", 1}, {"b", 1}}));
    EXPECT_EQ(store.GetMeta("a"), "3");
    EXPECT_EQ(store.GetMeta("b"), "b3");

    // A failed batch: its rows are not written.
    writes.clear();
    store.BeginBatch();
    store.Transaction([&](Store& s) { writeRow(s, "c", 3, "lost"); });
    EXPECT_THROW(store.Transaction([](Store&) { throw StoreError("refused"); }), StoreError);
    EXPECT_FALSE(store.EndBatch(error));
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(store.GetMeta("c"));

    // A write at the end that fails: the batch's changes are rolled back and EndBatch says why.
    store.BeginBatch();
    store.Transaction([&](Store& s) {
        s.SetMeta("d", "kept only with the batch");
        s.WriteRow({"meta", 4}, [](Store&) { throw StoreError("disk full"); });
    });
    EXPECT_FALSE(store.EndBatch(error));
    EXPECT_NE(error.find("disk full"), std::string::npos) << error;
    EXPECT_FALSE(store.GetMeta("d"));

    // Outside a batch: at once, inside the transaction.
    writes.clear();
    store.Transaction([&](Store& s) {
        writeRow(s, "e", 5, "now");
        EXPECT_EQ(writes["e"], 1);
    });
    EXPECT_EQ(store.GetMeta("e"), "now");
}

// The store's checkpoints reach the main file: the schema written at the opening leaves the log for the database
// file within a few of the checkpointer's half-second rounds (they once did nothing, and the log grew without end).
TEST(StoreTest, TheLogIsCheckpointedIntoTheMainFile) {
    const TempDir temp;
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(temp.path / "p.db", error)) << error;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::file_size(temp.path / "p.db") <= 4096 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(std::filesystem::file_size(temp.path / "p.db"), 4096u);
}

// Under a stream of changes that never pauses, the checkpoints still start the log again from its beginning (the
// log's header counts its restarts), every change is committed, and the stream's last change is read back.
TEST(StoreTest, TheLogStartsAgainUnderAStreamOfChangesThatNeverPauses) {
    const TempDir temp;
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(temp.path / "p.db", error)) << error;
    const auto restarts = [&] {
        // Bytes 12 to 15 of the log's header: its checkpoint sequence, one up at each restart (big-endian).
        std::ifstream in(temp.path / "p.db-wal", std::ios::binary);
        unsigned char header[16] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        return in ? (std::uint32_t{header[12]} << 24 | std::uint32_t{header[13]} << 16 |
                     std::uint32_t{header[14]} << 8 | header[15])
                  : 0u;
    };
    const std::string filler(1000, 'x');
    const std::uint32_t first = restarts();
    int changes = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (restarts() < first + 2 && std::chrono::steady_clock::now() < end) {
        store.BeginBatch();
        for (int i = 0; i < 20; ++i, ++changes)
            store.Transaction(
                [&](Store& s) { s.SetMeta("k" + std::to_string(changes % 500), filler + std::to_string(changes)); });
        ASSERT_TRUE(store.EndBatch(error)) << error;
    }
    EXPECT_GE(restarts(), first + 2) << changes << " changes";
    EXPECT_EQ(store.GetMeta("k" + std::to_string((changes - 1) % 500)), filler + std::to_string(changes - 1));
}

// The store joins the frames of a commit into one write. The files as a kill leaves them (copied while the store is
// open, without its shared-memory index, so the log is read back from its frames and their checksums) hold every
// committed change, alone, in a batch, or larger than the page cache (its pages go to the log before the commit and
// are written again there, with the checksums of the frames after them), and pass the integrity check.
TEST(StoreTest, TheLogAsAKillLeavesItHoldsEveryCommittedChange) {
    const TempDir temp;
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(temp.path / "p.db", error)) << error;
    constexpr int kChanges = 300;
    const auto value = [](int i) { return std::string(static_cast<std::size_t>(1 + i * 37 % 5000), 'a' + i % 26); };
    for (int i = 0; i < kChanges; ++i) {
        const bool batched = i % 3 == 0;
        if (batched)
            store.BeginBatch();
        store.Transaction([&](Store& s) { s.SetMeta("k" + std::to_string(i), value(i)); });
        if (batched) {
            ASSERT_TRUE(store.EndBatch(error)) << error;
        }
    }
    constexpr int kLarge = 150, kWrittenAgain = 30;
    const auto large = [](int i, int round) { return std::string(3000, static_cast<char>('A' + (i + round) % 26)); };
    store.Exec("PRAGMA cache_size=10");
    store.Transaction([&](Store& s) {
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < (round == 0 ? kLarge : kWrittenAgain); ++i)
                s.SetMeta("large" + std::to_string(i), large(i, round));
    });
    const std::filesystem::path left = temp.path / "left";
    std::filesystem::create_directory(left);
    for (const char* suffix : {"", "-wal"})
        std::filesystem::copy_file(temp.path / (std::string("p.db") + suffix), left / (std::string("p.db") + suffix));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((left / "p.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    {
        Statement check(db, "PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.Text(0), "ok");
        Statement read(db, "SELECT value FROM meta WHERE key = ?1");
        int found = 0;
        for (int i = 0; i < kChanges; ++i) {
            read.Reset();
            read.Bind(1, "k" + std::to_string(i));
            found += read.Step() && read.Text(0) == value(i);
        }
        EXPECT_EQ(found, kChanges);
        found = 0;
        for (int i = 0; i < kLarge; ++i) {
            read.Reset();
            read.Bind(1, "large" + std::to_string(i));
            found += read.Step() && read.Text(0) == large(i, i < kWrittenAgain ? 1 : 0);
        }
        EXPECT_EQ(found, kLarge);
    }
    Statement::ForgetConnection(db);
    sqlite3_close(db);
}

TEST(StoreTest, PasswordHashesAreSaltedAndOnlyTheRightPasswordVerifies) {
    const std::string a = PasswordHash::Make("demo0001", 1000);
    const std::string b = PasswordHash::Make("demo0001", 1000);
    EXPECT_NE(a, b); // salted
    EXPECT_TRUE(PasswordHash::Verify("demo0001", a));
    const char* wrong[] = {"demo0002", "", "demo00011", "DEMO0001"};
    for (const char* w : wrong)
        EXPECT_FALSE(PasswordHash::Verify(w, a)) << w;
    const char* malformed[] = {"",
                               "demo0001",
                               "pbkdf2-sha256$0$00$00",
                               "md5$1000$aa$bb",
                               "pbkdf2-sha256$1000$zz$00",
                               "pbkdf2-sha256$1000$0011$0011"};
    for (const char* m : malformed)
        EXPECT_FALSE(PasswordHash::Verify("demo0001", m)) << m;
    EXPECT_EQ(PasswordHash::Digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ServerOptionsTest, CommandLinesAndTimes) {
    const auto r = ParseServerCommandLine({"--ports", "auto", "--seed", "42", "--clock", "virtual", "--start",
                                           "2026-03-02T08:00:00Z", "--test-hooks", "--log-level", "5"},
                                          "/opt/app");
    ASSERT_EQ(r.action, ParsedCommandLine::Action::Run);
    EXPECT_EQ(r.options.portMode, ServerOptions::PortMode::Auto);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.startTime, 1772438400);
    EXPECT_TRUE(r.options.testHooks);
    EXPECT_EQ(r.options.dataDir, std::filesystem::path("/opt/app/server-data"));
    EXPECT_EQ(r.options.portsOut, std::filesystem::path("/opt/app/server-data/ports.json"));

    const auto f = ParseServerCommandLine({"--ports", "old.json", "--data", "d"}, "/x");
    EXPECT_EQ(f.options.portMode, ServerOptions::PortMode::File);
    EXPECT_EQ(f.options.portsIn, std::filesystem::path("old.json"));
    EXPECT_EQ(f.options.portsOut, std::filesystem::path("d/ports.json"));

    const struct {
        const char* text;
        std::int64_t value; // -1: refused
    } times[] = {{"2026-03-02T08:00:00Z", 1772438400},
                 {"2026-03-02 08:00:00", 1772438400},
                 {"2026-03-02", 1772409600},
                 {"1772438400", 1772438400},
                 {"2026-13-02", -1},
                 {"2026-03-02T25:00:00Z", -1},
                 {"2026-03-02T08:00:00+08", -1},
                 {"", -1}};
    for (const auto& t : times) {
        const auto v = ParseUtcTime(t.text);
        EXPECT_EQ(v ? *v : -1, t.value) << t.text;
    }
}
