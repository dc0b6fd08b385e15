#pragma once

// The lock of the product tables. The product tables of the trade-data store, the symbol table and the trading
// times are rebuilt on the interface thread at every login while the feed threads look products up (digits,
// spread, tradability of a quote code). Every change takes the write guard; the lookups that feed threads call take
// the read guard and hand out values, never pointers.
//
// Both guards are re-entrant on one thread: a read guard inside a read or write guard of the same thread, and a
// write guard inside a write guard, take nothing more. A write guard must not be taken inside a read guard.

#include <shared_mutex>

class ProductReadGuard {
public:
    ProductReadGuard();
    ~ProductReadGuard();
    ProductReadGuard(const ProductReadGuard&) = delete;
    ProductReadGuard& operator=(const ProductReadGuard&) = delete;
};

class ProductWriteGuard {
public:
    ProductWriteGuard();
    ~ProductWriteGuard();
    ProductWriteGuard(const ProductWriteGuard&) = delete;
    ProductWriteGuard& operator=(const ProductWriteGuard&) = delete;

private:
    bool m_bOuter = false;
};
