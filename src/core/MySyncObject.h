#pragma once

// The lock family every store, the trade-data model and the log writer guard their state with:
// an abstract synchronisation object with a time-out lock and an unlock, a re-entrant critical
// section, a counting semaphore, and the scope guard CMyLock that locks on entry and unlocks on
// every way out of its scope. Built on the standard library; usable from any thread.

#include <condition_variable>
#include <mutex>

#include "platform/Types.h"

// Time-out value meaning "wait as long as needed" (all bits set, as the platform's infinite wait).
constexpr DWORD kLockWaitForever = 0xFFFFFFFF;

class CMySyncObject {
public:
    CMySyncObject() = default;
    CMySyncObject(const CMySyncObject&) = delete;
    CMySyncObject& operator=(const CMySyncObject&) = delete;
    virtual ~CMySyncObject() = default;

    // Waits at most dwTimeout milliseconds (kLockWaitForever: no limit); true only when the object was acquired.
    virtual bool Lock(DWORD dwTimeout = kLockWaitForever) = 0;
    virtual bool Unlock(LONG lCount) = 0;
};

// Re-entrant for the owning thread: a thread holding it may lock it again and must unlock as often.
class CMyCriticalSection : public CMySyncObject {
public:
    // Waits as long as needed whatever the time-out, and always acquires.
    bool Lock(DWORD dwTimeout = kLockWaitForever) override;
    // Leaves once, whatever the count.
    bool Unlock(LONG lCount) override;

private:
    std::recursive_mutex m_mutex;
};

// Counting semaphore, created with count 0 and the maximum count 2147483647 (the trade-data model's
// received-command queue counts its entries with it).
class CMySemaphore : public CMySyncObject {
public:
    // Takes one unit when the count is above 0 within the time-out; false on time-out.
    bool Lock(DWORD dwTimeout = kLockWaitForever) override;
    // Adds lCount units; false (and no change) for a count of 0 or less or one that would pass the maximum.
    bool Unlock(LONG lCount) override;

private:
    static constexpr LONG kMaxCount = 2147483647;
    std::mutex m_mutex;              // guards m_lCount
    std::condition_variable m_ready; // signalled when units are added
    LONG m_lCount = 0;
};

// Scope guard: locks the object with an infinite wait on construction and unlocks it on Release or at
// scope exit (also while an exception unwinds), once, and only when the lock was acquired.
class CMyLock {
public:
    explicit CMyLock(CMySyncObject* pObject);
    CMyLock(const CMyLock&) = delete;
    CMyLock& operator=(const CMyLock&) = delete;
    ~CMyLock() { Release(); }

    void Release();
    bool IsAcquired() const { return m_bAcquired != 0; }

private:
    BYTE m_bArmed = 1;    // 1 while the guard is responsible for the lock
    BYTE m_bAcquired = 0; // result of the Lock call
    CMySyncObject* m_pObject;
};
