#include "Store.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "Fixture.h"
#include "ServerLog.h"

// ---- Statement --------------------------------------------------------------------------------------------------

namespace {

// Prepared statements kept for reuse, by connection and text: an order runs a dozen statements, and parsing them
// anew each time took a fifth of the server's time per order. They are found by the address of their text (the
// callers' texts are literals), and the text is compared with the statement's own before one is reused, so a text
// built at run time that lands at a pooled address is never given the wrong statement. A statement in use is out
// of the pool, so two users never share one. A key's slot stays when its statement is taken (nullptr), so taking
// and giving back allocate nothing; the empty slots go when there are more than kMaxSlots.
struct StatementPool {
    static constexpr std::size_t kMaxIdle = 256;
    static constexpr std::size_t kMaxSlots = 1024;
    std::mutex lock;
    std::map<std::pair<sqlite3*, const char*>, sqlite3_stmt*> slots;
    std::size_t idle = 0; // slots holding a statement
};

StatementPool& Pool() {
    static auto* pool = new StatementPool; // outlives every store, whatever the order of static destruction
    return *pool;
}

void CloseConnection(sqlite3* db) {
    Statement::ForgetConnection(db);
    sqlite3_close(db);
}

} // namespace

Statement::Statement(sqlite3* db, const char* sql) : m_db(db), m_sql(sql) {
    StatementPool& pool = Pool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        const auto it = pool.slots.find({db, sql});
        if (it != pool.slots.end() && it->second) {
            sqlite3_stmt* pooled = it->second;
            it->second = nullptr;
            --pool.idle;
            if (std::strcmp(sqlite3_sql(pooled), sql) == 0) {
                m_stmt = pooled;
                return;
            }
            sqlite3_finalize(pooled); // another text once stood at this address
        }
    }
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        throw StoreError(std::string("prepare failed: ") + sqlite3_errmsg(db));
    }
}

Statement::~Statement() {
    sqlite3_reset(m_stmt);
    // A pooled statement keeps no pointer into its last user's texts.
    for (std::uint64_t kept = m_kept; kept; kept &= kept - 1)
        sqlite3_bind_null(m_stmt, std::countr_zero(kept) + 1);
    if (sqlite3_bind_parameter_count(m_stmt) > kTrackedParameters)
        sqlite3_clear_bindings(m_stmt);
    StatementPool& pool = Pool();
    {
        // m_sql serves as the key only: a text built at run time may be gone by now.
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.slots.size() > StatementPool::kMaxSlots)
            for (auto it = pool.slots.begin(); it != pool.slots.end();)
                it = it->second ? std::next(it) : pool.slots.erase(it);
        sqlite3_stmt*& slot = pool.slots.try_emplace(std::make_pair(m_db, m_sql), nullptr).first->second;
        if (!slot && pool.idle < StatementPool::kMaxIdle) {
            slot = m_stmt;
            ++pool.idle;
            return;
        }
    }
    sqlite3_finalize(m_stmt);
}

void Statement::ForgetConnection(sqlite3* db) {
    StatementPool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    for (auto it = pool.slots.begin(); it != pool.slots.end();)
        if (it->first.first == db) {
            if (it->second) {
                sqlite3_finalize(it->second);
                --pool.idle;
            }
            it = pool.slots.erase(it);
        } else {
            ++it;
        }
}

void Statement::Bound(int index) {
    if (index >= 1 && index <= kTrackedParameters)
        m_bound |= std::uint64_t{1} << (index - 1);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
    Bound(index);
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
    Bound(index);
    return *this;
}

Statement& Statement::Bind(int index, const std::string& value) {
    sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    Bound(index);
    return *this;
}

Statement& Statement::BindKept(int index, const std::string& value) {
    if (index < 1 || index > kTrackedParameters)
        return Bind(index, value);
    sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    Bound(index);
    m_kept |= std::uint64_t{1} << (index - 1);
    return *this;
}

Statement& Statement::BindBlob(int index, const std::vector<unsigned char>& value) {
    sqlite3_bind_blob(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    Bound(index);
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
    Bound(index);
    return *this;
}

bool Statement::Step() {
    if (!m_stepped) {
        // A pooled statement keeps its last user's values: what this user left unbound is NULL, as in a fresh one.
        m_stepped = true;
        const int n = sqlite3_bind_parameter_count(m_stmt);
        for (int i = 1; i <= n && i <= kTrackedParameters; ++i)
            if (!(m_bound & (std::uint64_t{1} << (i - 1))))
                sqlite3_bind_null(m_stmt, i);
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw StoreError(std::string("step failed: ") + sqlite3_errmsg(m_db));
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_bound = 0;
    m_kept = 0;
    m_stepped = false;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::Double(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

std::string Statement::Text(int column) const {
    const unsigned char* t = sqlite3_column_text(m_stmt, column);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(m_stmt, column)) : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// ---- Log writes -------------------------------------------------------------------------------------------------

namespace {

// SQLite writes each frame of the log in two calls: the frame's 24-byte header, then its page right after it, frame
// after frame. The store's files go through this layer over the system's own, which gathers the frames of a commit
// and writes them in one call when the page of the commit frame (the one whose header carries the database size)
// arrives: a commit of a batch makes one system call instead of two a page, and every byte is still in the kernel's
// hands before the commit returns. Frames written before a commit (a change larger than the page cache) wait at most
// kMaxRun bytes; any other call on the file writes what waits first. A header written right after a read is SQLite
// writing the checksums of earlier frames again (no page follows it): it goes out at once.
constexpr int kFrameHeader = 24;
constexpr std::size_t kMaxRun = 1 << 20;
constexpr std::size_t kMaxWrite = 127 * 1024; // the system's file takes less than 128 KiB in one call
constexpr const char* kJoinedVfs = "tessera-joined-frames";
constexpr const char* kThroughDescriptor = "/proc/self/fd/"; // a file named through an open folder's descriptor

sqlite3_vfs* SystemVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

struct JoinedFile {
    sqlite3_file base;
    bool log = false;        // the write-ahead log (the only file whose writes are gathered)
    bool afterRead = false;  // the last call on the file was a read
    bool commitPage = false; // the run ends with a commit frame's header: its page ends the run
    sqlite3_int64 runAt = 0;
    std::vector<unsigned char> run; // frames waiting, contiguous from runAt (capacity reused)

    // The system's file lives right behind this object (szOsFile counts both).
    sqlite3_file* System() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    const sqlite3_io_methods& Io() { return *System()->pMethods; }
    int Flush() {
        commitPage = false;
        if (run.empty())
            return SQLITE_OK;
        int rc = SQLITE_OK;
        for (std::size_t at = 0; at < run.size() && rc == SQLITE_OK; at += kMaxWrite) {
            const std::size_t n = std::min(kMaxWrite, run.size() - at);
            rc = Io().xWrite(System(), run.data() + at, static_cast<int>(n), runAt + static_cast<sqlite3_int64>(at));
        }
        run.clear();
        return rc;
    }
};

JoinedFile* Joined(sqlite3_file* f) {
    return reinterpret_cast<JoinedFile*>(f);
}

int JoinedClose(sqlite3_file* f) {
    JoinedFile* j = Joined(f);
    int rc = j->Flush();
    const int closed = j->Io().xClose(j->System());
    j->~JoinedFile();
    return rc != SQLITE_OK ? rc : closed;
}

int JoinedWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    JoinedFile* j = Joined(f);
    const bool afterRead = j->afterRead;
    j->afterRead = false;
    const bool header = amount == kFrameHeader && !afterRead;
    const bool next = !j->run.empty() && offset == j->runAt + static_cast<sqlite3_int64>(j->run.size());
    // A frame's header starts or continues the run; its page only continues it.
    if (!j->log || !(next || (header && j->run.empty()))) {
        if (const int rc = j->Flush(); rc != SQLITE_OK)
            return rc;
        if (!j->log || !header)
            return j->Io().xWrite(j->System(), data, amount, offset);
    }
    if (j->run.empty())
        j->runAt = offset;
    const auto* bytes = static_cast<const unsigned char*>(data);
    j->run.insert(j->run.end(), bytes, bytes + amount);
    if (header) {
        // Bytes 4 to 7: the database's size in pages after a commit, 0 in the other frames.
        j->commitPage = (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
        return SQLITE_OK;
    }
    if (j->commitPage || j->run.size() >= kMaxRun)
        return j->Flush();
    return SQLITE_OK;
}

// The other calls write what waits first, then go to the system's file.
template <class Call> int AfterFlush(sqlite3_file* f, Call call) {
    JoinedFile* j = Joined(f);
    if (const int rc = j->Flush(); rc != SQLITE_OK)
        return rc;
    j->afterRead = false;
    return call(j->System(), j->Io());
}

const sqlite3_io_methods kJoinedMethods = {
    3,
    JoinedClose,
    [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
        const int rc = AfterFlush(
            f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xRead(s, out, amount, offset); });
        Joined(f)->afterRead = true;
        return rc;
    },
    JoinedWrite,
    [](sqlite3_file* f, sqlite3_int64 size) {
        return AfterFlush(f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xTruncate(s, size); });
    },
    [](sqlite3_file* f, int flags) {
        return AfterFlush(f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xSync(s, flags); });
    },
    [](sqlite3_file* f, sqlite3_int64* size) {
        return AfterFlush(f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xFileSize(s, size); });
    },
    [](sqlite3_file* f, int level) {
        return AfterFlush(f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xLock(s, level); });
    },
    [](sqlite3_file* f, int level) {
        return AfterFlush(f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xUnlock(s, level); });
    },
    [](sqlite3_file* f, int* out) {
        return AfterFlush(f,
                          [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xCheckReservedLock(s, out); });
    },
    [](sqlite3_file* f, int op, void* arg) {
        return AfterFlush(f,
                          [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xFileControl(s, op, arg); });
    },
    [](sqlite3_file* f) { return Joined(f)->Io().xSectorSize(Joined(f)->System()); },
    [](sqlite3_file* f) { return Joined(f)->Io().xDeviceCharacteristics(Joined(f)->System()); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return AfterFlush(
            f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xShmMap(s, page, size, extend, out); });
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return AfterFlush(
            f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xShmLock(s, offset, n, flags); });
    },
    [](sqlite3_file* f) { Joined(f)->Io().xShmBarrier(Joined(f)->System()); },
    [](sqlite3_file* f, int deleteFlag) {
        return AfterFlush(f,
                          [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xShmUnmap(s, deleteFlag); });
    },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return AfterFlush(
            f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xFetch(s, offset, amount, out); });
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
        return AfterFlush(f, [&](sqlite3_file* s, const sqlite3_io_methods& io) { return io.xUnfetch(s, offset, p); });
    },
};

int JoinedOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* j = new (file) JoinedFile;
    j->log = (flags & SQLITE_OPEN_WAL) != 0;
    j->System()->pMethods = nullptr;
    const int rc = SystemVfs(vfs)->xOpen(SystemVfs(vfs), name, j->System(), flags, outFlags);
    if (rc != SQLITE_OK || !j->System()->pMethods || j->System()->pMethods->iVersion < 3) {
        if (j->System()->pMethods)
            j->Io().xClose(j->System());
        j->~JoinedFile();
        file->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    file->pMethods = &kJoinedMethods;
    return SQLITE_OK;
}

// The name of the VFS the store opens its files with, registered once.
const char* JoinedVfsName() {
    static const char* name = [] {
        static sqlite3_vfs vfs;
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        vfs = *system;
        vfs.szOsFile = static_cast<int>(sizeof(JoinedFile)) + system->szOsFile;
        vfs.zName = kJoinedVfs;
        vfs.pNext = nullptr;
        vfs.pAppData = system;
        vfs.xOpen = JoinedOpen;
        vfs.xDelete = [](sqlite3_vfs* v, const char* n, int syncDir) {
            return SystemVfs(v)->xDelete(SystemVfs(v), n, syncDir);
        };
        vfs.xAccess = [](sqlite3_vfs* v, const char* n, int flags, int* out) {
            return SystemVfs(v)->xAccess(SystemVfs(v), n, flags, out);
        };
        // A name through an open folder's descriptor is kept as it is: the system's own layer resolves every link
        // on the way, the descriptor's too, into the folder's path, and would name the database, its log and its
        // shared memory by that path (whatever has taken it meanwhile).
        vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
            if (std::string_view(n).rfind(kThroughDescriptor, 0) != 0)
                return SystemVfs(v)->xFullPathname(SystemVfs(v), n, size, out);
            if (static_cast<int>(std::strlen(n)) >= size)
                return SQLITE_CANTOPEN;
            std::strcpy(out, n);
            return SQLITE_OK;
        };
        vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return SystemVfs(v)->xDlOpen(SystemVfs(v), n); };
        vfs.xDlError = [](sqlite3_vfs* v, int size, char* out) { SystemVfs(v)->xDlError(SystemVfs(v), size, out); };
        vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) { return SystemVfs(v)->xDlSym(SystemVfs(v), h, n); };
        vfs.xDlClose = [](sqlite3_vfs* v, void* h) { SystemVfs(v)->xDlClose(SystemVfs(v), h); };
        vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
            return SystemVfs(v)->xRandomness(SystemVfs(v), size, out);
        };
        vfs.xSleep = [](sqlite3_vfs* v, int us) { return SystemVfs(v)->xSleep(SystemVfs(v), us); };
        vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) { return SystemVfs(v)->xCurrentTime(SystemVfs(v), out); };
        vfs.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
            return SystemVfs(v)->xGetLastError(SystemVfs(v), size, out);
        };
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            return SystemVfs(v)->xCurrentTimeInt64(SystemVfs(v), out);
        };
        vfs.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
            return SystemVfs(v)->xSetSystemCall(SystemVfs(v), n, p);
        };
        vfs.xGetSystemCall = [](sqlite3_vfs* v, const char* n) {
            return SystemVfs(v)->xGetSystemCall(SystemVfs(v), n);
        };
        vfs.xNextSystemCall = [](sqlite3_vfs* v, const char* n) {
            return SystemVfs(v)->xNextSystemCall(SystemVfs(v), n);
        };
        sqlite3_vfs_register(&vfs, 0);
        return kJoinedVfs;
    }();
    return name;
}

} // namespace

// ---- Schema -----------------------------------------------------------------------------------------------------

namespace {

// Version 1: every table of the platform. The trade, message and web services fill their own tables; a later
// change is a new version step in Migrate.
const char* const kSchemaV1 = R"SQL(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE company (id INTEGER PRIMARY KEY, name TEXT NOT NULL, order_delay INTEGER NOT NULL DEFAULT 0);
CREATE TABLE trade_groups (
    id INTEGER PRIMARY KEY, env TEXT NOT NULL CHECK (env IN ('demo', 'real')), name TEXT NOT NULL,
    currency TEXT NOT NULL, level_margin INTEGER NOT NULL DEFAULT 0, company_id INTEGER NOT NULL DEFAULT 1,
    create_user_id INTEGER NOT NULL DEFAULT 0,
    symbol_list_id INTEGER NOT NULL, symbol_list_version INTEGER NOT NULL DEFAULT 1,
    time_list_id INTEGER NOT NULL, time_list_version INTEGER NOT NULL DEFAULT 1);
-- Market codes of the price feed (the dictionary) and the calendar group each follows.
CREATE TABLE instruments (
    code_id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, name TEXT NOT NULL UNIQUE,
    name_zh TEXT NOT NULL, name_tw TEXT NOT NULL, name_en TEXT NOT NULL,
    list_key INTEGER NOT NULL, type_word INTEGER NOT NULL, digits INTEGER NOT NULL,
    client_groups INTEGER NOT NULL DEFAULT 1, client_mask INTEGER NOT NULL DEFAULT 1,
    spread_points INTEGER NOT NULL, base_price REAL NOT NULL, volatility REAL NOT NULL,
    calendar_group TEXT NOT NULL, position INTEGER NOT NULL);
-- The session table: open and close of each calendar group per season and trading weekday (1 Monday .. 5 Friday),
-- minutes of the UTC day; an open after the close opens on the previous UTC day.
CREATE TABLE sessions (
    calendar_group TEXT NOT NULL, season TEXT NOT NULL CHECK (season IN ('winter', 'summer')),
    weekday INTEGER NOT NULL, open_minute INTEGER NOT NULL, close_minute INTEGER NOT NULL,
    PRIMARY KEY (calendar_group, season, weekday));
CREATE TABLE symbols (
    id INTEGER PRIMARY KEY, group_id INTEGER NOT NULL REFERENCES trade_groups(id), name TEXT NOT NULL,
    source TEXT NOT NULL, update_name TEXT NOT NULL DEFAULT '', enable INTEGER NOT NULL DEFAULT 1,
    digits INTEGER NOT NULL, contract INTEGER NOT NULL, spread INTEGER NOT NULL DEFAULT 0,
    spread_offset INTEGER NOT NULL DEFAULT 0, interest_type INTEGER NOT NULL DEFAULT 1,
    company_id INTEGER NOT NULL DEFAULT 1,
    margin_initial INTEGER NOT NULL, margin_maintenance INTEGER NOT NULL, margin_stopout INTEGER NOT NULL,
    margin_hedged INTEGER NOT NULL DEFAULT 100,
    special_margin_initial INTEGER NOT NULL DEFAULT 0, special_margin_maintenance INTEGER NOT NULL DEFAULT 0,
    special_margin_stopout INTEGER NOT NULL DEFAULT 0, special_margin_hedged INTEGER NOT NULL DEFAULT 0,
    holiday_margin_initial INTEGER NOT NULL DEFAULT 0, holiday_margin_maintenance INTEGER NOT NULL DEFAULT 0,
    holiday_margin_stopout INTEGER NOT NULL DEFAULT 0, holiday_margin_hedged INTEGER NOT NULL DEFAULT 0,
    min_volume REAL NOT NULL, volume_step REAL NOT NULL, max_volume REAL NOT NULL,
    entry_list TEXT NOT NULL DEFAULT '', ml_volume REAL NOT NULL DEFAULT 0,
    stop_level INTEGER NOT NULL DEFAULT 0, max_stop_level INTEGER NOT NULL DEFAULT 0,
    pips_ratio INTEGER NOT NULL DEFAULT 1, large_pips_ratio INTEGER NOT NULL DEFAULT 0,
    buy_rate REAL NOT NULL DEFAULT 0, sale_rate REAL NOT NULL DEFAULT 0, three_day_interest INTEGER NOT NULL DEFAULT 3,
    base_currency TEXT NOT NULL, profit_currency TEXT NOT NULL, margin_currency TEXT NOT NULL,
    trade_state INTEGER NOT NULL DEFAULT 1, start_time INTEGER NOT NULL DEFAULT 0, end_time INTEGER NOT NULL DEFAULT 0,
    range0 INTEGER NOT NULL DEFAULT 0, range4 INTEGER NOT NULL DEFAULT 0, range2 INTEGER NOT NULL DEFAULT 0,
    type INTEGER NOT NULL DEFAULT 0, dip_name TEXT NOT NULL,
    UNIQUE (group_id, name));
CREATE TABLE trade_times (
    id INTEGER PRIMARY KEY, symbol_id INTEGER NOT NULL REFERENCES symbols(id), day_of_week INTEGER NOT NULL,
    start_minute INTEGER NOT NULL, end_minute INTEGER NOT NULL, holiday INTEGER NOT NULL DEFAULT 0,
    enable INTEGER NOT NULL DEFAULT 1, exclude1 INTEGER NOT NULL DEFAULT 0, exclude2 INTEGER NOT NULL DEFAULT 0);
-- Holiday windows [from_time, to_time] (seconds, UTC) for the symbols whose name the symbols text contains.
CREATE TABLE holidays (
    id INTEGER PRIMARY KEY, from_time INTEGER NOT NULL, to_time INTEGER NOT NULL, enable INTEGER NOT NULL DEFAULT 1,
    name TEXT NOT NULL, symbols TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE margin_levels (
    id INTEGER PRIMARY KEY, symbol_id INTEGER NOT NULL REFERENCES symbols(id), range_min REAL NOT NULL,
    range_max REAL NOT NULL, margin_init INTEGER NOT NULL, margin_maint INTEGER NOT NULL,
    hedged_percent INTEGER NOT NULL DEFAULT 100, modified_time INTEGER NOT NULL DEFAULT 0,
    status INTEGER NOT NULL DEFAULT 1);
-- Passwords only as salted hashes (PasswordHash.h); phones as 11 digits.
CREATE TABLE customers (
    id INTEGER PRIMARY KEY, phone TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, uuid TEXT NOT NULL,
    zep4_customer_id INTEGER NOT NULL, zep4_demo_customer_id INTEGER NOT NULL,
    real_account TEXT NOT NULL DEFAULT '', demo_account TEXT NOT NULL DEFAULT '');
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY, number TEXT NOT NULL UNIQUE, env TEXT NOT NULL CHECK (env IN ('demo', 'real')),
    password_hash TEXT NOT NULL, customer_id INTEGER REFERENCES customers(id), phone TEXT NOT NULL DEFAULT '',
    user_id INTEGER NOT NULL, user_name TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',
    bracket_text TEXT NOT NULL DEFAULT '', group_id INTEGER NOT NULL REFERENCES trade_groups(id),
    currency TEXT NOT NULL, enabled INTEGER NOT NULL DEFAULT 1, close_only INTEGER NOT NULL DEFAULT 0,
    read_only INTEGER NOT NULL DEFAULT 0, visitor INTEGER NOT NULL DEFAULT 0,
    account_type INTEGER NOT NULL DEFAULT 0, balance REAL NOT NULL DEFAULT 0, credit REAL NOT NULL DEFAULT 0,
    bonus REAL NOT NULL DEFAULT 0, last_deal_id INTEGER NOT NULL DEFAULT 0);
-- Web sessions: sid, tokens and tickets only as digests.
CREATE TABLE web_sessions (
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id), sid_digest TEXT NOT NULL UNIQUE,
    token_digest TEXT NOT NULL DEFAULT '', ticket_digest TEXT NOT NULL DEFAULT '',
    trade_token_digest TEXT NOT NULL DEFAULT '', bo_token_digest TEXT NOT NULL DEFAULT '',
    created INTEGER NOT NULL, expiry INTEGER NOT NULL);
CREATE TABLE orders (
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id), link_id INTEGER NOT NULL DEFAULT 0,
    position_id INTEGER NOT NULL DEFAULT 0, symbol TEXT NOT NULL, dir INTEGER NOT NULL, type INTEGER NOT NULL,
    status INTEGER NOT NULL, volume REAL NOT NULL, price REAL NOT NULL, stop_loss REAL NOT NULL DEFAULT 0,
    take_profit REAL NOT NULL DEFAULT 0, range INTEGER NOT NULL DEFAULT 0, expiry_type INTEGER NOT NULL DEFAULT 2,
    client_seq INTEGER NOT NULL DEFAULT 0, comment TEXT NOT NULL DEFAULT '', order_time INTEGER NOT NULL,
    fill_price REAL NOT NULL DEFAULT 0, fill_time INTEGER NOT NULL DEFAULT 0, updated INTEGER NOT NULL);
CREATE TABLE order_status_history (
    order_id INTEGER NOT NULL REFERENCES orders(id), time INTEGER NOT NULL, status INTEGER NOT NULL,
    comment TEXT NOT NULL DEFAULT '');
CREATE TABLE positions (
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id), symbol TEXT NOT NULL,
    dir INTEGER NOT NULL, volume REAL NOT NULL, open_price REAL NOT NULL, open_time INTEGER NOT NULL,
    stop_loss REAL NOT NULL DEFAULT 0, take_profit REAL NOT NULL DEFAULT 0, swap REAL NOT NULL DEFAULT 0,
    commission REAL NOT NULL DEFAULT 0, order_id INTEGER NOT NULL, status INTEGER NOT NULL DEFAULT 0,
    close_price REAL NOT NULL DEFAULT 0, close_time INTEGER NOT NULL DEFAULT 0, comment TEXT NOT NULL DEFAULT '',
    updated INTEGER NOT NULL);
CREATE TABLE deals (
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id), position_id INTEGER NOT NULL,
    order_id INTEGER NOT NULL, dir INTEGER NOT NULL, status INTEGER NOT NULL DEFAULT 0, reason INTEGER NOT NULL,
    symbol TEXT NOT NULL, volume REAL NOT NULL, price REAL NOT NULL, time INTEGER NOT NULL,
    open_price REAL NOT NULL DEFAULT 0, open_time INTEGER NOT NULL DEFAULT 0, profit REAL NOT NULL DEFAULT 0,
    swap REAL NOT NULL DEFAULT 0, commission REAL NOT NULL DEFAULT 0, balance_before REAL NOT NULL,
    balance_after REAL NOT NULL, comment TEXT NOT NULL DEFAULT '');
CREATE TABLE swap_rates (
    day INTEGER NOT NULL, symbol TEXT NOT NULL, long_rate REAL NOT NULL, short_rate REAL NOT NULL,
    mode INTEGER NOT NULL DEFAULT 1, PRIMARY KEY (day, symbol));
CREATE TABLE watchlists (
    account_id INTEGER NOT NULL REFERENCES accounts(id), position INTEGER NOT NULL, code_id INTEGER NOT NULL,
    PRIMARY KEY (account_id, position));
CREATE TABLE messages (
    dataid INTEGER PRIMARY KEY, account_id INTEGER REFERENCES accounts(id), column_type TEXT NOT NULL,
    subcolumn TEXT NOT NULL DEFAULT '', lang TEXT NOT NULL, company_id INTEGER NOT NULL DEFAULT 1,
    title TEXT NOT NULL, content TEXT NOT NULL, url TEXT NOT NULL DEFAULT '', isvalid INTEGER NOT NULL DEFAULT 1,
    deleted INTEGER NOT NULL DEFAULT 0, channel_wkst INTEGER NOT NULL DEFAULT 1, createtime INTEGER NOT NULL,
    updatetime INTEGER NOT NULL);
CREATE TABLE settlements (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, weekend INTEGER NOT NULL DEFAULT 0);
-- Price overrides of the hooks, kept as anchors of the simulated path (PriceSimulator.h).
CREATE TABLE price_overrides (
    id INTEGER PRIMARY KEY, code_id INTEGER NOT NULL, from_ms INTEGER NOT NULL, bid REAL NOT NULL,
    frozen INTEGER NOT NULL DEFAULT 0);
CREATE TABLE id_counters (name TEXT PRIMARY KEY, next INTEGER NOT NULL);
CREATE TABLE hook_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE INDEX orders_account ON orders(account_id, status);
CREATE INDEX positions_account ON positions(account_id, status);
CREATE INDEX deals_account_time ON deals(account_id, time);
CREATE INDEX messages_update ON messages(updatetime);
)SQL";

// Version 2: the trade requests that succeeded, by the sender's session object and client sequence, so that a
// request sent again after a reconnection is answered with its record instead of acting twice.
const char* const kSchemaV2 = R"SQL(
CREATE TABLE request_log (
    account_id INTEGER NOT NULL REFERENCES accounts(id), instance_id INTEGER NOT NULL, client_seq INTEGER NOT NULL,
    answered INTEGER NOT NULL, record_id INTEGER NOT NULL, time INTEGER NOT NULL,
    PRIMARY KEY (account_id, instance_id, client_seq));
)SQL";

// Version 3: the request log keeps its rows in its key's tree alone (WITHOUT ROWID): every order inserted into the
// table and into its key's index, two trees and two pages of every commit for one lookup that only the key serves.
// The rows of a version 2 file are copied over.
const char* const kSchemaV3 = R"SQL(
CREATE TABLE request_log_by_key (
    account_id INTEGER NOT NULL REFERENCES accounts(id), instance_id INTEGER NOT NULL, client_seq INTEGER NOT NULL,
    answered INTEGER NOT NULL, record_id INTEGER NOT NULL, time INTEGER NOT NULL,
    PRIMARY KEY (account_id, instance_id, client_seq)) WITHOUT ROWID;
INSERT INTO request_log_by_key (account_id, instance_id, client_seq, answered, record_id, time)
    SELECT account_id, instance_id, client_seq, answered, record_id, time FROM request_log;
DROP TABLE request_log;
ALTER TABLE request_log_by_key RENAME TO request_log;
)SQL";

// Version 4: a trading time belongs to one season of the session table (0 winter, 1 summer, United States
// daylight-saving time) or to both (-1): a time of the other season is not traded and goes to the terminal switched
// off. The rows of an older file take their season from the session table in the next step. And when an account
// was opened through the web (milliseconds of the platform clock; 0 for the fixture's), for the bounds of account
// opening and the crowd's share of the session servers' places.
const char* const kSchemaV4 = R"SQL(
ALTER TABLE trade_times ADD COLUMN season INTEGER NOT NULL DEFAULT -1;
ALTER TABLE accounts ADD COLUMN opened INTEGER NOT NULL DEFAULT 0;
CREATE INDEX accounts_opened ON accounts(opened) WHERE opened > 0;
)SQL";

// Tables the reset hook and a fresh fill empty, children first.
const char* const kTables[] = {"request_log",     "order_status_history",
                               "deals",           "positions",
                               "orders",          "watchlists",
                               "web_sessions",    "messages",
                               "swap_rates",      "settlements",
                               "margin_levels",   "trade_times",
                               "symbols",         "accounts",
                               "customers",       "trade_groups",
                               "company",         "holidays",
                               "sessions",        "instruments",
                               "price_overrides", "id_counters",
                               "hook_settings"};

// The writer's wait for a lock a checkpoint holds (the restart's): up to 2 s in steps of a tenth of a millisecond.
// SQLite's own handler sleeps 1, 2, 5, 10, 15, 20, 25 ms and so on, so a writer held back for 10 ms slept up to
// twice as long and the orders waiting behind it with it.
int WaitForLock(void*, int attempts) {
    constexpr auto kStep = std::chrono::microseconds(100);
    constexpr int kAttempts = 20000; // at least 2 s
    if (attempts >= kAttempts)
        return 0;
    std::this_thread::sleep_for(kStep);
    return 1;
}

// Version 5: each trading time still of both seasons gets the season whose sessions it was made from, as a fresh fill
// makes them (TradeTimesOf): a row of one season's sessions only is that season's, a row both make or neither (one
// edited by hand) trades in both. The step of version 4 once left every row of an older file in both seasons, and a
// file already brought to version 4 so is mended here. Each group whose rows changed gets a new trading-time list
// version, so that a terminal which stored the list before drops it at its next login.
void SeasonsFromSessions(Store& store) {
    const MarketCatalog calendar = LoadCatalog(store);
    std::map<std::string, std::map<std::tuple<int, int, int>, int>> seasons; // calendar group -> row -> season
    for (const auto& [group, bySeason] : calendar.sessions)
        for (const TradeTimeRow& row : TradeTimesOf(calendar, group))
            seasons[group][{row.dayOfWeek, row.start, row.end}] = row.season;
    sqlite3* db = store.Handle();
    Statement rows(db,
                   "SELECT t.id, i.calendar_group, t.day_of_week, t.start_minute, t.end_minute, s.group_id "
                   "FROM trade_times t JOIN symbols s ON s.id = t.symbol_id JOIN instruments i ON i.code = s.source "
                   "WHERE t.season = -1");
    std::vector<std::pair<std::int64_t, int>> changed;
    std::set<std::int64_t> groups;
    while (rows.Step()) {
        const auto group = seasons.find(rows.Text(1));
        if (group == seasons.end())
            continue;
        const auto row = group->second.find(
            {static_cast<int>(rows.Int(2)), static_cast<int>(rows.Int(3)), static_cast<int>(rows.Int(4))});
        if (row != group->second.end() && row->second >= 0) {
            changed.emplace_back(rows.Int(0), row->second);
            groups.insert(rows.Int(5));
        }
    }
    for (const auto& [id, season] : changed)
        Statement(db, "UPDATE trade_times SET season = ?2 WHERE id = ?1").Bind(1, id).Bind(2, season).Run();
    for (const std::int64_t group : groups)
        Statement(db, "UPDATE trade_groups SET time_list_version = time_list_version + 1 WHERE id = ?1")
            .Bind(1, group)
            .Run();
}

std::string TimeSuffix() {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

} // namespace

// ---- Store ------------------------------------------------------------------------------------------------------

Store::Store(ServerLog& log) : m_log(log) {}

Store::~Store() {
    Close();
}

bool Store::Open(const std::filesystem::path& shown, std::string& error, int folderFd) {
    const std::filesystem::path file =
        folderFd < 0 ? shown : std::filesystem::path(kThroughDescriptor + std::to_string(folderFd)) / shown.filename();
    // SQLite counts every allocation under a process-wide mutex for statistics nothing here reads: off, when the
    // library has not started yet (once it has, the setting is refused and counting stays on).
    static const int memoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)memoryStatistics;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // No locking of SQLite's own per call: every use of the connection holds m_mutex (Transaction, Mutex()).
        // No link anywhere on the way (SQLite's own check), unless through the data folder's descriptor, which the
        // platform opened walking its path without following another user's link.
        if (sqlite3_open_v2(file.c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                            JoinedVfsName()) != SQLITE_OK) {
            error = "cannot open the database " + shown.string() + ": " + (m_db ? sqlite3_errmsg(m_db) : "no memory");
            CloseConnection(m_db);
            m_db = nullptr;
            return false;
        }
        sqlite3_busy_handler(m_db, WaitForLock, nullptr);
        std::string verdict;
        {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            else
                verdict = sqlite3_errmsg(m_db);
            sqlite3_finalize(st);
        }
        if (verdict == "ok")
            break;
        CloseConnection(m_db);
        m_db = nullptr;
        if (attempt == 1) {
            error = "a fresh database " + shown.string() + " fails its check: " + verdict;
            return false;
        }
        const std::string bad = ".bad-" + TimeSuffix(), aside = file.string() + bad;
        m_log.Printf(1, "Database %s fails its integrity check (%s): moved aside to %s%s, starting a fresh one",
                     shown.c_str(), verdict.c_str(), shown.c_str(), bad.c_str());
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        for (const char* suffix : {"-wal", "-shm"})
            std::filesystem::rename(file.string() + suffix, aside + suffix, ec);
        if (std::filesystem::exists(file)) {
            error = "cannot move the damaged database " + shown.string() + " aside";
            return false;
        }
    }
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA wal_autocheckpoint=0"); // StartCheckpoints does it
        Exec("PRAGMA foreign_keys=ON");
        Migrate();
    } catch (const StoreError& e) {
        error = e.what();
        CloseConnection(m_db);
        m_db = nullptr;
        return false;
    }
    StartCheckpoints(file, shown);
    return true;
}

void Store::StartCheckpoints(const std::filesystem::path& file, const std::filesystem::path& shown) {
    StopCheckpoints();
    m_stopCheckpoints = false;
    m_checkpointer = std::thread([this, file, shown] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, JoinedVfsName()) !=
            SQLITE_OK) {
            m_log.Printf(1, "Database %s: no connection for checkpoints (%s); the log is checkpointed at close only",
                         shown.c_str(), db ? sqlite3_errmsg(db) : "no memory");
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 100);
        // A connection that has read nothing does not know the file is in WAL mode, and its checkpoints do nothing:
        // the log then grew without end (a gigabyte in seconds of orders) and every write extended the file.
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        std::unique_lock<std::mutex> hold(m_checkpointLock);
        while (!m_checkpointWake.wait_for(hold, std::chrono::milliseconds(500), [this] { return m_stopCheckpoints; })) {
            hold.unlock();
            // Passive: copies what no reader still needs and never blocks the writer; the writer starts the log
            // from its beginning again once all of it is in the main file. Under a steady stream of writes that
            // moment never comes: past kRestartFrames a restart holds the writers back until the log is in the main
            // file and starts it again, so the next writer writes into the file's blocks instead of extending it.
            // Passive rounds first copy what came meanwhile until little is left, so the restart holds the writer
            // back only for that little and the syncs, not for the copy of the whole log (which stalled the orders
            // for up to a tenth of a second twice a second); a log past kMaxLogFrames is restarted regardless.
            int frames = 0, copied = 0, rc = SQLITE_OK;
            // One passive round; the frames it found past what the round before had copied.
            const auto passive = [&] {
                const int before = copied;
                rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
                return frames - before;
            };
            int fresh = passive();
            for (int round = 0;
                 rc == SQLITE_OK && frames > kRestartFrames && fresh > kRestartLeft && round < kCatchUpRounds; ++round)
                fresh = passive();
            if (rc == SQLITE_OK && frames > kRestartFrames && (fresh <= kRestartLeft || frames > kMaxLogFrames))
                rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                m_log.Printf(1, "Database checkpoint failed: %s", sqlite3_errmsg(db));
            hold.lock();
        }
        sqlite3_close(db);
    });
}

void Store::StopCheckpoints() {
    if (!m_checkpointer.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_checkpointLock);
        m_stopCheckpoints = true;
    }
    m_checkpointWake.notify_all();
    m_checkpointer.join();
}

void Store::Close() {
    StopCheckpoints();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_db)
        return;
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    Statement::ForgetConnection(m_db);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Store::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError(text);
    }
}

void Store::Transaction(const std::function<void(Store&)>& fn) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_batch != Batch::None) {
        if (!BeginBatchTransaction())
            throw StoreError(m_batch == Batch::Failed
                                 ? "an earlier change of the batch failed (" + m_batchError + ")"
                                 : std::string("the batch's transaction did not begin: ") + sqlite3_errmsg(m_db));
        // No savepoint of its own: SQLite copied every page a change touched aside for it, a tenth of an order's
        // time. A change that fails takes the whole batch with it (EndBatch reports it).
        try {
            fn(*this);
        } catch (const std::exception& e) {
            FailBatch(e.what());
            throw;
        } catch (...) {
            FailBatch("unknown error");
            throw;
        }
        return;
    }
    Exec("BEGIN IMMEDIATE");
    try {
        fn(*this);
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Store::FailBatch(const std::string& why) {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); // fails harmlessly when SQLite rolled back already
    m_batch = Batch::Failed;
    m_batchError = why;
    m_rowWrites.clear();
}

void Store::WriteRow(RowKey key, std::function<void(Store&)> write) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_batch != Batch::Begun) {
        write(*this);
        return;
    }
    for (auto& [k, w] : m_rowWrites)
        if (k.second == key.second && std::strcmp(k.first, key.first) == 0) { // the same table named from anywhere
            w = std::move(write);
            return;
        }
    m_rowWrites.emplace_back(key, std::move(write));
}

bool Store::BeginBatchTransaction() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_batch == Batch::Failed)
        return false;
    if (m_batch != Batch::Open)
        return true;
    try {
        Statement(m_db, "BEGIN IMMEDIATE").Run();
    } catch (const StoreError&) {
        return false;
    }
    m_batch = Batch::Begun;
    return true;
}

void Store::BeginBatch() {
    m_mutex.lock();
    m_batch = Batch::Open;
}

bool Store::EndBatch(std::string& error) {
    const Batch batch = m_batch;
    m_batch = Batch::None;
    bool ok = true;
    if (batch == Batch::Failed) {
        error = "a change failed (" + m_batchError + "); the batch was rolled back";
        ok = false;
    } else if (batch == Batch::Begun) {
        try {
            for (const auto& [key, write] : m_rowWrites)
                write(*this);
        } catch (const std::exception& e) {
            error = std::string("a write of the batch's end failed (") + e.what() + "); the batch was rolled back";
            ok = false;
        }
        char* message = nullptr;
        if (!ok) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "unknown error";
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            ok = false;
        }
        sqlite3_free(message);
    }
    m_rowWrites.clear();
    m_mutex.unlock();
    return ok;
}

void Store::Migrate() {
    int version = 0;
    {
        Statement st(m_db, "PRAGMA user_version");
        if (st.Step())
            version = static_cast<int>(st.Int(0));
    }
    if (version > kSchemaVersion)
        throw StoreError("the database has schema version " + std::to_string(version) + ", newer than this server's " +
                         std::to_string(kSchemaVersion));
    if (version < 1) {
        Transaction([](Store& s) {
            s.Exec(kSchemaV1);
            s.Exec("PRAGMA user_version=1");
        });
        m_log.Write(2, "Database schema created (version 1)");
    }
    if (version < 2) {
        Transaction([](Store& s) {
            s.Exec(kSchemaV2);
            s.Exec("PRAGMA user_version=2");
        });
        m_log.Write(2, "Database schema brought to version 2");
    }
    if (version < 3) {
        Transaction([](Store& s) {
            s.Exec(kSchemaV3);
            s.Exec("PRAGMA user_version=3");
        });
        m_log.Write(2, "Database schema brought to version 3");
    }
    if (version < 4) {
        Transaction([](Store& s) {
            s.Exec(kSchemaV4);
            s.Exec("PRAGMA user_version=4");
        });
        m_log.Write(2, "Database schema brought to version 4");
    }
    if (version < 5) {
        Transaction([](Store& s) {
            SeasonsFromSessions(s);
            s.Exec("PRAGMA user_version=5");
        });
        m_log.Write(2, "Database schema brought to version 5");
    }
    if (version < 6) {
        // Version 6: every group's trading-time list gets a new version, once. An earlier build's step to version 4
        // gave the rows their seasons but no list a new version, so the step to version 5 found nothing to mend in
        // such a file and bumped nothing: a terminal that stored the list before kept hours the platform refuses.
        Transaction([](Store& s) {
            s.Exec("UPDATE trade_groups SET time_list_version = time_list_version + 1");
            s.Exec("PRAGMA user_version=6");
        });
        m_log.Write(2, "Database schema brought to version 6");
    }
}

bool Store::IsEmpty() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement st(m_db, "SELECT (SELECT COUNT(*) FROM instruments) + (SELECT COUNT(*) FROM accounts)");
    return st.Step() && st.Int(0) == 0;
}

void Store::ClearAll() {
    Transaction([](Store& s) {
        for (const char* t : kTables)
            s.Exec((std::string("DELETE FROM ") + t).c_str());
        s.Exec("DELETE FROM meta WHERE key NOT IN ('price_origin', 'seed')"); // the history's prices stay
    });
}

std::optional<std::string> Store::GetMeta(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement st(m_db, "SELECT value FROM meta WHERE key = ?1");
    st.Bind(1, key);
    if (st.Step())
        return st.Text(0);
    return std::nullopt;
}

void Store::SetMeta(const std::string& key, const std::string& value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement st(m_db, "INSERT INTO meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    st.Bind(1, key).Bind(2, value);
    st.Run();
}
