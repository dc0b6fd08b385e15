/*
 * Keeps configuration blobs, named layouts, trade lists and lot records in the tables of one
 * SQLite file. Open hands the file to OpenChecked, which connects, checks it and, when writable,
 * creates the tables; a writable file that fails is renamed and a new one started. The Put methods
 * and SaveLayoutList then follow one path: Begin, a prepared Statement, and Commit, or LogError
 * and Rollback on failure. Readers step a Statement and copy the columns out before it is
 * finalized. All of them share the connection m_db and return false while it is null.
 */
#include "localdb/LocalDbFile.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/PlatformLog.h"

namespace localdb_detail {

void (*g_pfnBeforeCommit)() = nullptr;

namespace {

// Busy wait when another connection holds the file (a second program instance on the same user).
constexpr int kBusyTimeoutMs = 2000;
// Written to the file's user_version by CreateSchema.
constexpr int kSchemaVersion = 1;

// Runs on each writable open, so every statement must tolerate existing tables. In layout_blob the
// data column may be NULL, which marks a list entry that has no blob; config_blob and trade_list
// refuse NULL. The primary keys are what the REPLACE and ON CONFLICT clauses below match on.
const char* const kSchema = "CREATE TABLE IF NOT EXISTS config_blob ("
                            " type INTEGER PRIMARY KEY, data BLOB NOT NULL);"
                            "CREATE TABLE IF NOT EXISTS layout_blob ("
                            " type INTEGER NOT NULL, name TEXT NOT NULL, id INTEGER NOT NULL,"
                            " extra INTEGER NOT NULL, position INTEGER NOT NULL, data BLOB,"
                            " PRIMARY KEY (type, name));"
                            "CREATE TABLE IF NOT EXISTS trade_list ("
                            " store TEXT NOT NULL, type INTEGER NOT NULL, group_id INTEGER NOT NULL,"
                            " crc INTEGER NOT NULL, compressed INTEGER NOT NULL, list_id INTEGER NOT NULL,"
                            " version INTEGER NOT NULL, data BLOB NOT NULL,"
                            " PRIMARY KEY (store, type, group_id));"
                            "CREATE TABLE IF NOT EXISTS hand_info ("
                            " name TEXT PRIMARY KEY, lots INTEGER NOT NULL, amount REAL NOT NULL);";

// A prepared statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves m_stmt null. The readers test Ok() first; the Put methods go on
    // without it, because binding to a null statement only returns an error code and Step then
    // reports the failure.
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* Get() const { return m_stmt; }
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void BindDouble(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }
    void Bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may go away
        // before Step.
        sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // Binding a null pointer with sqlite3_bind_blob would give NULL, and an empty vector's data()
    // may be null. NULL would break the NOT NULL columns and, in layout_blob, turn an empty blob
    // into a missing one.
    void BindBlob(int i, const void* data, int size) {
        // A zero-length blob is stored as an empty blob, not as NULL.
        if (size == 0)
            sqlite3_bind_zeroblob(m_stmt, i, 0);
        else
            sqlite3_bind_blob(m_stmt, i, data, size, SQLITE_TRANSIENT);
    }
    // SQLITE_ERROR for a null statement sends callers down the same branch as a failed step.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    std::int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::string Text(int col) const {
        // The text is fetched before its length, since fetching may convert the value and change
        // the byte count. The copy is needed because SQLite's pointer ends with the next step or
        // the finalize.
        const unsigned char* p = sqlite3_column_text(m_stmt, col);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(m_stmt, col)) : std::string();
    }
    bool IsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    std::vector<unsigned char> Blob(int col) const {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt, col));
        int n = sqlite3_column_bytes(m_stmt, col);
        // NULL and an empty blob both come back as an empty vector; a caller that must tell them
        // apart asks IsNull first.
        return p && n > 0 ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Builds a name such as user.db.damaged-20240131-090500 from the local time. If that exists, -2,
// -3 and so on are appended, so two files set aside in the same second do not overwrite each
// other; the search stops at -999.
std::string DamagedName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm tmNow{};
    localtime_r(&now, &tmNow);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &tmNow);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int i = 2; std::filesystem::exists(name, ec) && i < 1000; ++i)
        name = base + "-" + std::to_string(i);
    return name;
}

} // namespace

CLocalDbFile::~CLocalDbFile() {
    Close();
}

// sqlite3_close_v2 accepts a connection that still has a live statement and frees it when that
// statement is finalized. OpenChecked relies on this: it calls Close while its check statement is
// still in scope.
void CLocalDbFile::Close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool CLocalDbFile::Open(const std::string& utf8Path, bool readOnly) {
    // An object can be reused for another file; the old connection goes first. m_path is set
    // before any step that can fail, because LogError prints it.
    Close();
    m_path = utf8Path;
    std::error_code ec;
    // Tested here so that a missing read-only file is logged as missing and not as damaged.
    if (readOnly && !std::filesystem::exists(utf8Path, ec)) {
        PlatformLogAt(1, "localdb: %s is missing", utf8Path.c_str());
        return false;
    }
    if (OpenChecked(utf8Path, readOnly))
        return true;
    if (readOnly) {
        PlatformLogAt(1, "localdb: %s is damaged and is not used", utf8Path.c_str());
        return false;
    }
    // A damaged file: keep it for inspection under another name and start an empty one.
    std::string aside = DamagedName(utf8Path);
    // OpenChecked has closed its connection by now, so the file is not held open during the
    // rename.
    std::filesystem::rename(utf8Path, aside, ec);
    if (ec) {
        PlatformLogAt(1, "localdb: %s is damaged and cannot be moved aside (%s)", utf8Path.c_str(), ec.message().c_str());
        return false;
    }
    // A journal left beside the damaged file belongs to it, not to the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // If SQLite found the old journal beside the new file it could replay foreign pages into
        // it. The side files get the same new name, so the set stays together for inspection.
        if (std::filesystem::exists(utf8Path + suffix, ec))
            std::filesystem::rename(utf8Path + suffix, aside + suffix, ec);
    }
    PlatformLogAt(1, "localdb: %s was damaged; moved aside to %s and replaced by an empty database", utf8Path.c_str(),
           aside.c_str());
    // The path is free now, so this open creates the file and its tables.
    if (OpenChecked(utf8Path, false))
        return true;
    PlatformLogAt(1, "localdb: cannot create %s", utf8Path.c_str());
    return false;
}

bool CLocalDbFile::OpenChecked(const std::string& utf8Path, bool readOnly) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // SQLite does no locking of its own for this connection, so one object must not be used by two
    // threads at once. CRudevaVidov holds its mutex around each call.
    flags |= SQLITE_OPEN_NOMUTEX;
    // A failed open usually still hands back a connection: LogError reads the message from it, and
    // Close has to release it.
    if (sqlite3_open_v2(utf8Path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        LogError("open");
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // A file that is not a database fails here already; a damaged one fails the check.
    {
        // quick_check answers a single row "ok" for a sound file and rows describing the problems
        // otherwise. The inner block finalizes the statement before CreateSchema changes the file.
        Statement check(m_db, "PRAGMA quick_check");
        if (!check.Ok() || check.Step() != SQLITE_ROW || check.Text(0) != "ok") {
            LogError("check");
            Close();
            return false;
        }
    }
    // A read-only file gets no tables. If it lacks one, preparing a statement on that table fails
    // and the getter returns false.
    if (!readOnly && !CreateSchema()) {
        Close();
        return false;
    }
    return true;
}

bool CLocalDbFile::CreateSchema() {
    if (!Exec(kSchema))
        return false;
    std::string pragma = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    return Exec(pragma.c_str());
}

bool CLocalDbFile::Exec(const char* sql) {
    // Lets Begin fail cleanly when no file is open.
    if (!m_db)
        return false;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        LogError("exec");
        return false;
    }
    return true;
}

// IMMEDIATE takes the write lock at the start. Waiting for another connection then happens here,
// within the busy time-out, and not halfway through a save.
bool CLocalDbFile::Begin() {
    return Exec("BEGIN IMMEDIATE");
}

bool CLocalDbFile::Commit() {
    if (g_pfnBeforeCommit)
        g_pfnBeforeCommit();
    // A COMMIT that fails, for instance because the file is busy, can leave the transaction open;
    // without the rollback the next Begin would fail.
    if (Exec("COMMIT"))
        return true;
    Rollback();
    return false;
}

void CLocalDbFile::Rollback() {
    // SQLite ends the transaction itself after some errors, such as a full disk. Autocommit is
    // then on again, and a ROLLBACK would only add another error.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void CLocalDbFile::LogError(const char* what) {
    PlatformLogAt(1, "localdb: %s failed on %s: %s", what, m_path.c_str(), m_db ? sqlite3_errmsg(m_db) : "no database");
}

// No row gives false without a log line, since a missing blob is normal; other codes are logged.
// out changes only when the result is true.
bool CLocalDbFile::GetConfigBlob(int type, std::vector<unsigned char>& out) {
    Statement st(m_db, "SELECT data FROM config_blob WHERE type = ?1");
    if (!st.Ok())
        return false;
    st.Bind(1, type);
    int rc = st.Step();
    if (rc == SQLITE_ROW) {
        out = st.Blob(0);
        return true;
    }
    if (rc != SQLITE_DONE)
        LogError("read");
    return false;
}

bool CLocalDbFile::PutConfigBlob(int type, const void* data, int size) {
    // Begin comes last, so refused arguments never leave a transaction open. Null data is accepted
    // with size 0.
    if (!m_db || size < 0 || (size > 0 && !data) || !Begin())
        return false;
    Statement st(m_db, "INSERT OR REPLACE INTO config_blob (type, data) VALUES (?1, ?2)");
    st.Bind(1, type);
    st.BindBlob(2, data, size);
    if (st.Step() != SQLITE_DONE) {
        // Logged before Rollback, which would replace the connection's last error message.
        LogError("write");
        Rollback();
        return false;
    }
    return Commit();
}

bool CLocalDbFile::GetLayoutBlob(int type, const std::string& name, std::vector<unsigned char>& out) {
    Statement st(m_db, "SELECT data FROM layout_blob WHERE type = ?1 AND name = ?2");
    if (!st.Ok())
        return false;
    st.Bind(1, type);
    st.Bind(2, name);
    int rc = st.Step();
    // A row whose data is NULL is a list entry saved without a blob and counts as missing, with no
    // log line. A stored empty blob still returns true with an empty vector.
    if (rc == SQLITE_ROW && !st.IsNull(0)) {
        out = st.Blob(0);
        return true;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        LogError("read");
    return false;
}

bool CLocalDbFile::PutLayoutBlob(int type, const std::string& name, int id, int extra, const void* data, int size) {
    if (!m_db || size < 0 || (size > 0 && !data) || !Begin())
        return false;
    // A new name goes to the end of the list; a stored one keeps its place.
    Statement st(m_db, "INSERT INTO layout_blob (type, name, id, extra, position, data) VALUES (?1, ?2, ?3, ?4,"
                       " (SELECT IFNULL(MAX(position), 0) + 1 FROM layout_blob WHERE type = ?1), ?5)"
                       " ON CONFLICT (type, name) DO UPDATE SET id = excluded.id, extra = excluded.extra,"
                       " data = excluded.data");
    // With positions 1, 2 and 5 stored for the type, a new name gets 6; the first name of a type
    // gets 0 + 1 = 1. For a stored name the update leaves position out, which is what keeps its
    // place.
    st.Bind(1, type);
    st.Bind(2, name);
    st.Bind(3, id);
    st.Bind(4, extra);
    st.BindBlob(5, data, size);
    if (st.Step() != SQLITE_DONE) {
        LogError("write");
        Rollback();
        return false;
    }
    return Commit();
}

// A single statement without Begin is its own transaction in SQLite. Removing a row leaves a gap
// in the positions, which does no harm because they are only sorted by.
bool CLocalDbFile::DeleteLayoutBlob(int type, const std::string& name) {
    Statement st(m_db, "DELETE FROM layout_blob WHERE type = ?1 AND name = ?2");
    if (!st.Ok())
        return false;
    st.Bind(1, type);
    st.Bind(2, name);
    if (st.Step() != SQLITE_DONE) {
        LogError("delete");
        return false;
    }
    // A name that was not stored changes 0 rows and gives false, without a log line.
    return sqlite3_changes(m_db) > 0;
}

bool CLocalDbFile::ListLayouts(int type, std::vector<LayoutRow>& out) {
    out.clear();
    // rowid settles the order of rows with equal positions.
    Statement st(m_db, "SELECT name, id, extra FROM layout_blob WHERE type = ?1 ORDER BY position, rowid");
    if (!st.Ok())
        return false;
    st.Bind(1, type);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW)
        out.push_back(LayoutRow{st.Text(0), static_cast<int>(st.Int(1)), static_cast<int>(st.Int(2))});
    if (rc != SQLITE_DONE) {
        LogError("list");
        // A list that broke off halfway is dropped, so the caller never takes a partial list for
        // the whole.
        out.clear();
        return false;
    }
    return true;
}

// Numbers the given names first, then the stored names the list leaves out. With A, B, C, D stored
// and the list C, A, the result is C 1, A 2, B 3, D 4. All rows change in one transaction, so a
// failure keeps the old order.
bool CLocalDbFile::SaveLayoutList(int type, const std::vector<LayoutRow>& list) {
    std::vector<LayoutRow> stored;
    if (!ListLayouts(type, stored) || !Begin())
        return false;
    std::map<std::string, int> position;
    int next = 1;
    for (const LayoutRow& row : list) {
        // A repeated name keeps its first place and uses up no number: A, B, A gives A 1 and B 2.
        // The later row still sets id and extra.
        if (position.emplace(row.name, next).second)
            ++next;
    }
    bool ok = true;
    for (const LayoutRow& row : list) {
        Statement st(m_db, "INSERT INTO layout_blob (type, name, id, extra, position, data)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, NULL) ON CONFLICT (type, name) DO UPDATE SET"
                           " id = excluded.id, extra = excluded.extra, position = excluded.position");
        // A new name is inserted with NULL data. For a stored one the update does not mention
        // data, so its blob survives.
        st.Bind(1, type);
        st.Bind(2, row.name);
        st.Bind(3, row.id);
        st.Bind(4, row.extra);
        st.Bind(5, position[row.name]);
        // After the first failure the remaining rows are no longer stepped.
        ok = ok && st.Step() == SQLITE_DONE;
    }
    // stored is in the old list order, so the leftover layouts keep their order among themselves.
    for (const LayoutRow& row : stored) {
        if (position.count(row.name))
            continue;
        Statement st(m_db, "UPDATE layout_blob SET position = ?3 WHERE type = ?1 AND name = ?2");
        st.Bind(1, type);
        st.Bind(2, row.name);
        st.Bind(3, next++);
        ok = ok && st.Step() == SQLITE_DONE;
    }
    if (!ok) {
        LogError("write list");
        Rollback();
        return false;
    }
    return Commit();
}

bool CLocalDbFile::GetTradeList(const std::string& store, int type, std::uint32_t group, TradeListRow& out) {
    Statement st(m_db, "SELECT crc, compressed, list_id, version, data FROM trade_list"
                       " WHERE store = ?1 AND type = ?2 AND group_id = ?3");
    if (!st.Ok())
        return false;
    st.Bind(1, store);
    st.Bind(2, type);
    st.Bind(3, group);
    int rc = st.Step();
    if (rc == SQLITE_ROW) {
        out.crc = static_cast<std::uint32_t>(st.Int(0));
        out.compressed = static_cast<std::uint16_t>(st.Int(1));
        out.listId = static_cast<std::uint16_t>(st.Int(2));
        // SQLite integers are signed 64-bit. The version is stored with the same bits, so a value
        // above the signed maximum is negative in the table and comes back unchanged through this
        // cast.
        out.version = static_cast<std::uint64_t>(st.Int(3));
        out.data = st.Blob(4);
        return true;
    }
    if (rc != SQLITE_DONE)
        LogError("read");
    return false;
}

bool CLocalDbFile::PutTradeList(const std::string& store, int type, std::uint32_t group, const TradeListRow& row) {
    if (!m_db || !Begin())
        return false;
    // REPLACE swaps the whole row, so the tag fields and the data always come from the same save.
    Statement st(m_db, "INSERT OR REPLACE INTO trade_list (store, type, group_id, crc, compressed, list_id,"
                       " version, data) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    st.Bind(1, store);
    st.Bind(2, type);
    st.Bind(3, group);
    st.Bind(4, row.crc);
    st.Bind(5, row.compressed);
    st.Bind(6, row.listId);
    st.Bind(7, static_cast<std::int64_t>(row.version));
    st.BindBlob(8, row.data.data(), static_cast<int>(row.data.size()));
    if (st.Step() != SQLITE_DONE) {
        LogError("write");
        Rollback();
        return false;
    }
    return Commit();
}

// One row per name; saving again replaces both lots and amount.
bool CLocalDbFile::PutHandInfo(const std::string& name, int lots, double amount) {
    if (!m_db || !Begin())
        return false;
    Statement st(m_db, "INSERT OR REPLACE INTO hand_info (name, lots, amount) VALUES (?1, ?2, ?3)");
    st.Bind(1, name);
    st.Bind(2, lots);
    st.BindDouble(3, amount);
    if (st.Step() != SQLITE_DONE) {
        LogError("write");
        Rollback();
        return false;
    }
    return Commit();
}

} // namespace localdb_detail
