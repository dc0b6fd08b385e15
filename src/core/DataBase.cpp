/*
 * Keeps a list of windows and posts change codes to them. AddWnd and GetWndList update the atomic
 * count under the lock, so NotifyWnds can return early without locking when it is zero; otherwise
 * it posts from a pruned copy.
 */
#include "core/DataBase.h"

#include <algorithm>

bool CDataBase::Init() {
    return true;
}

void CDataBase::Clear() {}

void CDataBase::AddWnd(HWND hWnd) {
    CMyLock lock(&m_wndLock);
    m_wndList.push_back(hWnd);
    m_nWnds.store(m_wndList.size(), std::memory_order_release);
}

std::vector<HWND> CDataBase::GetWndList() const {
    CMyLock lock(&m_wndLock);
    // Pruning works in a const method because list and count are mutable; remove_if keeps
    // registration order.
    m_wndList.erase(std::remove_if(m_wndList.begin(), m_wndList.end(), [](HWND h) { return !IsWindow(h); }),
                    m_wndList.end());
    m_nWnds.store(m_wndList.size(), std::memory_order_release);
    return m_wndList;
}

int CDataBase::GetWndCount() const {
    return static_cast<int>(GetWndList().size());
}

BOOL CDataBase::NotifyWnds(UINT nCode, LPARAM lParam) {
    BOOL result = TRUE;
    if (!HasWnds())
        return result;
    // Posted outside the list lock; a window destroyed in between makes its post fail, which is harmless.
    for (HWND h : GetWndList())
        result = PostMessage(h, WM_DATA_NOTIFY, nCode, lParam);
    return result;
}

BOOL CDataBase::NotifyRefresh() {
    return NotifyWnds(kNotifyRefreshAll, 0);
}
