/*
 * Puts waiting and waking behind the lock interface: the critical section passes straight to a
 * recursive mutex, while the semaphore keeps its count under a mutex and sleeps on a condition
 * variable until units arrive.
 */
#include "core/MySyncObject.h"

#include <chrono>

bool CMyCriticalSection::Lock(DWORD /*dwTimeout*/) {
    m_mutex.lock();
    return true;
}

bool CMyCriticalSection::Unlock(LONG /*lCount*/) {
    m_mutex.unlock();
    return true;
}

bool CMySemaphore::Lock(DWORD dwTimeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Tested again after each wake, so a spurious wake or a unit another thread took first cannot
    // drive the count below 0.
    const auto available = [this] { return m_lCount > 0; };
    if (dwTimeout == kLockWaitForever)
        m_ready.wait(lock, available);
    else if (!m_ready.wait_for(lock, std::chrono::milliseconds(dwTimeout), available))
        return false;
    --m_lCount;
    return true;
}

bool CMySemaphore::Unlock(LONG lCount) {
    if (lCount <= 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Compared by subtraction because the sum itself could overflow LONG.
        if (lCount > kMaxCount - m_lCount)
            return false;
        m_lCount += lCount;
    }
    if (lCount == 1)
        m_ready.notify_one();
    else
        m_ready.notify_all();
    return true;
}

CMyLock::CMyLock(CMySyncObject* pObject) : m_pObject(pObject) {
    m_bAcquired = (m_pObject && m_pObject->Lock(kLockWaitForever)) ? 1 : 0;
}

void CMyLock::Release() {
    if (m_bArmed && m_bAcquired)
        m_pObject->Unlock(0);
    // Disarmed here, so the destructor after an early Release does not unlock twice.
    m_bArmed = 0;
}
