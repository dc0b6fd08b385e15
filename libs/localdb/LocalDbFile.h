#pragma once

// One SQLite file of the local database: the shipped default part, one user's part, or the store of the cached
// trade lists. Every file has the same tables (see docs/localdb.md); each caller uses the ones it needs.
//
// Blobs are kept as the caller's bytes, never interpreted. Every write runs in its own transaction, so a process
// that dies in the middle of a save leaves the previous value in place.
//
// A file that SQLite cannot read as a database, or that fails the quick integrity check on opening, is moved
// aside (renamed "<file>.damaged-<date>-<time>"), logged, and replaced by an empty database. A read-only file
// (the shipped default part) is never moved: it is logged and treated as empty.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace localdb_detail {

// Called inside every blob save after the new bytes are written and before the transaction commits; null in
// normal runs. Tests set it to end a child process there, which is how a crash in the middle of a save looks.
extern void (*g_pfnBeforeCommit)();

// One element of a layout list as stored: name (UTF-8) and the two integers of the list element.
struct LayoutRow {
    std::string name;
    int id = 0;
    int extra = 0;
};

// One stored trade list with its tag fields.
struct TradeListRow {
    std::uint32_t crc = 0;
    std::uint16_t compressed = 0;
    std::uint16_t listId = 0;
    std::uint64_t version = 0;
    std::vector<unsigned char> data;
};

class CLocalDbFile {
public:
    CLocalDbFile() = default;
    ~CLocalDbFile();
    CLocalDbFile(const CLocalDbFile&) = delete;
    CLocalDbFile& operator=(const CLocalDbFile&) = delete;

    // Opens (creating when writable and missing) the file at utf8Path. Returns false when the file cannot be
    // used at all (a read-only file that is missing or damaged, or a folder that cannot be written).
    bool Open(const std::string& utf8Path, bool readOnly);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Configuration blobs by type. Get returns false when the blob is missing or cannot be read.
    bool GetConfigBlob(int type, std::vector<unsigned char>& out);
    bool PutConfigBlob(int type, const void* data, int size);

    // Named layout blobs by type and name.
    bool GetLayoutBlob(int type, const std::string& name, std::vector<unsigned char>& out);
    bool PutLayoutBlob(int type, const std::string& name, int id, int extra, const void* data, int size);
    bool DeleteLayoutBlob(int type, const std::string& name);
    // Every layout of the type, in list order (the order of the last list save, new names after it).
    bool ListLayouts(int type, std::vector<LayoutRow>& out);
    // Stores the list order and the two integers of every element. Names without a stored blob are kept as list
    // entries without a blob; stored layouts missing from the list keep their blobs and follow the list's order.
    bool SaveLayoutList(int type, const std::vector<LayoutRow>& list);

    // Cached trade lists by store key, list type and group.
    bool GetTradeList(const std::string& store, int type, std::uint32_t group, TradeListRow& out);
    bool PutTradeList(const std::string& store, int type, std::uint32_t group, const TradeListRow& row);

    // The user's lot record by name.
    bool PutHandInfo(const std::string& name, int lots, double amount);

private:
    bool OpenChecked(const std::string& utf8Path, bool readOnly);
    bool CreateSchema();
    bool Exec(const char* sql);
    bool Begin();
    bool Commit();
    void Rollback();
    void LogError(const char* what);

    sqlite3* m_db = nullptr;
    std::string m_path;
};

} // namespace localdb_detail
