/*
 * Counts the guards each thread holds, so that only the outermost one touches the shared mutex.
 * The count and the writer mark are per thread and need no lock. The write guard that took the
 * mutex is also the one that releases it.
 */
#include "tradedata/ProductLock.h"

#include <cassert>

namespace {

std::shared_mutex& ProductMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

thread_local int t_nDepth = 0;       // guards of either kind this thread holds
thread_local bool t_bWriter = false; // this thread holds the write lock

} // namespace

ProductReadGuard::ProductReadGuard() {
    if (t_nDepth++ == 0)
        ProductMutex().lock_shared();
}

ProductReadGuard::~ProductReadGuard() {
    if (--t_nDepth == 0)
        ProductMutex().unlock_shared();
}

ProductWriteGuard::ProductWriteGuard() {
    // Taking the exclusive lock here would wait for this thread's own shared lock.
    assert(t_nDepth == 0 || t_bWriter);
    if (t_nDepth++ == 0) {
        ProductMutex().lock();
        t_bWriter = true;
        m_bOuter = true;
    }
}

ProductWriteGuard::~ProductWriteGuard() {
    --t_nDepth;
    if (m_bOuter) {
        t_bWriter = false;
        ProductMutex().unlock();
    }
}
