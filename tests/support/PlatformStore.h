#pragma once

// Reads a demo platform's database file (read-only; the platform may be running).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>

// Per client sequence: the orders the store holds and the deals made by them.
inline std::map<std::uint32_t, std::pair<int, int>> StoredOrdersAndDeals(const std::filesystem::path& database) {
    std::map<std::uint32_t, std::pair<int, int>> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT o.client_seq, COUNT(DISTINCT o.id), COUNT(d.id) FROM orders o "
                       "LEFT JOIN deals d ON d.order_id = o.id WHERE o.client_seq > 0 GROUP BY o.client_seq",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out[static_cast<std::uint32_t>(sqlite3_column_int64(st, 0))] = {sqlite3_column_int(st, 1),
                                                                        sqlite3_column_int(st, 2)};
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The database open for reading while the platform runs; Query hands each row of a statement to row. A file that
// cannot be opened, or a statement the database refuses, fails the test.
class PlatformDatabase {
public:
    explicit PlatformDatabase(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "the platform's database " << file << " could not be opened";
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~PlatformDatabase() { sqlite3_close(m_db); }
    PlatformDatabase(const PlatformDatabase&) = delete;
    PlatformDatabase& operator=(const PlatformDatabase&) = delete;

    template <class Row> void Query(const char* sql, Row row) const {
        sqlite3_stmt* st = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "query failed: " << sql;
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    }

private:
    sqlite3* m_db = nullptr;
};
