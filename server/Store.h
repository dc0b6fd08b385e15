#pragma once

// The server's database: one SQLite file (<data>/platform.db) in WAL mode. Open checks the file's integrity (a
// database that fails is moved aside with a log line and a fresh one is made; one left by a killed process is
// recovered by SQLite and used) and brings the schema to the current version in one transaction per version step.
// The log is checkpointed into the main file by a thread of the store (twice a second), never inside a commit;
// synchronous=NORMAL keeps every committed transaction across the death of the process. Its files go through a thin
// layer over the system's VFS that writes each frame of the log in one call instead of two (Store.cpp).
// Every engine event runs in one transaction (Transaction). The store belongs to the thread that calls it: the
// components reach it through their strands, and its own mutex serialises them.
// Group commit: between BeginBatch and EndBatch (one thread, one strand handler) every Transaction is a part of one
// transaction that EndBatch commits, so requests that arrived together cost one commit; their answers wait for
// EndBatch. A Transaction that fails inside a batch rolls the whole batch back: the later ones of the batch are
// refused and EndBatch reports the failure.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

class ServerLog;

// One prepared statement. Bind parameters are numbered from 1; columns from 0.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, const std::string& value);
    Statement& Bind(int index, const char* value) { return Bind(index, std::string(value)); }
    // Binds the text without a copy: value must stay as it is until the statement's last step (a field of a record
    // the caller holds, not a temporary). Unbound again when the statement is given back.
    Statement& BindKept(int index, const std::string& value);
    Statement& BindBlob(int index, const std::vector<unsigned char>& value);
    Statement& BindNull(int index);

    // Steps once: true while a row is there.
    bool Step();
    // Runs to the end (for writes); throws StoreError on failure.
    void Run();
    void Reset();
    // Finalizes the pooled statements of a connection about to close.
    static void ForgetConnection(sqlite3* db);

    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    // Parameters up to this index are tracked: a pooled statement keeps its bindings, and the first Step binds NULL
    // to those this user left unbound (instead of clearing all of them after every use). Statements with more
    // parameters are cleared after each use.
    static constexpr int kTrackedParameters = 64;
    void Bound(int index);

    sqlite3* m_db;
    const char* m_sql; // the caller's text: its address keys the statement pool
    sqlite3_stmt* m_stmt = nullptr;
    std::uint64_t m_bound = 0; // bit i - 1: parameter i bound since the statement was taken or Reset
    std::uint64_t m_kept = 0;  // bit i - 1: parameter i bound by BindKept
    bool m_stepped = false;
};

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    static constexpr int kSchemaVersion = 6;
    // Frames of the log (4 KiB pages) past which a checkpoint restarts it, once passive rounds (at most
    // kCatchUpRounds of them) have left at most kRestartLeft frames to copy; past kMaxLogFrames it restarts whatever
    // is left, so the log stays bounded however fast the writer goes.
    static constexpr int kRestartFrames = 4096;
    static constexpr int kRestartLeft = 512;
    static constexpr int kCatchUpRounds = 8;
    static constexpr int kMaxLogFrames = 8 * kRestartFrames;

    explicit Store(ServerLog& log);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (or makes) the database file. False with a message when it can't be used at all (a newer schema, a
    // folder that refuses writes); a file that fails its integrity check is moved aside and replaced. With folderFd,
    // the file of file's name in that open folder (file names it in messages): the database, its log and shared
    // memory are reached through the descriptor, wherever the folder is renamed to and whatever takes its name.
    bool Open(const std::filesystem::path& file, std::string& error, int folderFd = -1);
    // Checkpoints the log into the main file and closes.
    void Close();

    // The connection: only under Mutex() or inside Transaction (it is opened without SQLite's own locking).
    sqlite3* Handle() { return m_db; }
    // Held by Transaction; take it for reads that must not interleave with a write.
    std::recursive_mutex& Mutex() { return m_mutex; }

    // Runs fn inside one transaction under the store's mutex; a throw rolls back and rethrows. Inside a batch: a
    // part of the batch's transaction; a throw rolls back the batch, and the batch's later Transactions throw.
    void Transaction(const std::function<void(Store&)>& fn);
    // Opens a batch: takes the store's mutex until EndBatch (on the same thread); the transaction begins with the
    // first write or BeginBatchTransaction.
    void BeginBatch();
    // Inside a batch: begins its transaction now unless it has begun, so that the reads a change starts with share
    // it instead of taking the file's locks on their own. False when it could not begin (the change's own write
    // meets the same failure and reports it).
    bool BeginBatchTransaction();
    // Commits the batch's transaction (when one began) and releases the mutex. False with the reason when a change,
    // a write left for the end or the commit failed: everything of the batch is rolled back.
    bool EndBatch(std::string& error);
    // Inside a Transaction: a write of one row (key: its table and id) that a later change of the same batch may
    // write again. In a batch it runs at the batch's end, in its transaction before the commit, and a later call
    // with the same key replaces it, so that a row several changes of the batch write (an account's balance with
    // each of its orders) is written once, with its last values; outside a batch it runs at once.
    using RowKey = std::pair<const char*, std::int64_t>;
    void WriteRow(RowKey key, std::function<void(Store&)> write);
    void Exec(const char* sql);

    // True when the database holds no instruments and no accounts (a fresh one, to be filled from the fixture).
    bool IsEmpty();
    // Empties every table that the fixture and the engines fill (reset hook).
    void ClearAll();

    // Small settings (price origin, seed) in the meta table.
    std::optional<std::string> GetMeta(const std::string& key);
    void SetMeta(const std::string& key, const std::string& value);

private:
    void Migrate();
    // Checkpoints the log into the main file on a thread and connection of its own, so that no transaction waits
    // for the checkpoint's disk flushes (SQLite's own checkpoints run inside the commit that passes the limit).
    void StartCheckpoints(const std::filesystem::path& file, const std::filesystem::path& shown);
    void StopCheckpoints();
    // Inside a batch: rolls its transaction back and refuses the rest of the batch.
    void FailBatch(const std::string& why);

    ServerLog& m_log;
    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
    std::thread m_checkpointer;
    std::mutex m_checkpointLock;
    std::condition_variable m_checkpointWake;
    bool m_stopCheckpoints = false;
    enum class Batch { None, Open, Begun, Failed } m_batch = Batch::None;    // under m_mutex
    std::string m_batchError;                                                // why the batch failed
    std::vector<std::pair<RowKey, std::function<void(Store&)>>> m_rowWrites; // WriteRow's, for the batch's end
};
