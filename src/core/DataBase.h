#pragma once

// CDataBase: the base of every store and notifying singleton. It keeps the windows that want to hear about
// changes and tells them with WM_USER+1 (wParam: the event code, lParam: its argument); windows then pull
// copies through the store's getters.
//
// Threads: stores notify from the feed libraries' threads and from the interface thread, while windows
// register on the interface thread; the window list is therefore guarded by its own lock (never held while
// posting). Windows that were destroyed are skipped and dropped from the list, so no message goes to a
// window that is gone.

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/MySyncObject.h"
#include "platform/Messages.h"

// The data-change notification: wParam is the event code, lParam its argument.
constexpr UINT WM_DATA_NOTIFY = WM_USER + 1;

// Event code of NotifyRefresh: all quotes are invalid, windows request and redraw everything.
constexpr UINT kNotifyRefreshAll = 29;

class CDataBase {
public:
    CDataBase() = default;
    CDataBase(const CDataBase&) = delete;
    CDataBase& operator=(const CDataBase&) = delete;
    virtual ~CDataBase() = default;

    // The base has nothing to set up or free: Init answers true, Clear does nothing.
    virtual bool Init();
    virtual void Clear();

    // Appends the window (no duplicate check: a window registered twice hears each code twice).
    void AddWnd(HWND hWnd);
    // Posts WM_USER+1 (code, lParam) to each registered live window in registration order; returns the
    // result of the last post (TRUE when there was none to make).
    BOOL NotifyWnds(UINT nCode, LPARAM lParam);
    // The same, for callers that pass a leading argument the notification does not use.
    BOOL NotifyWnds(int /*unused*/, UINT nCode, LPARAM lParam) { return NotifyWnds(nCode, lParam); }
    // NotifyWnds(29, 0).
    BOOL NotifyRefresh();
    // Posts a copy of the record to each registered live window as the owned payload of WM_USER+1 (code);
    // the layer frees each copy after the window's handler, or when the message is dropped.
    template <class T> BOOL NotifyWndsWithRecord(UINT nCode, const T& record) {
        BOOL result = TRUE;
        if (!HasWnds())
            return result;
        for (HWND h : GetWndList())
            result = PostMessageWithPayload(h, WM_DATA_NOTIFY, nCode, std::make_unique<T>(record));
        return result;
    }

    // The registered windows that still exist, in registration order (a copy: safe on any thread).
    std::vector<HWND> GetWndList() const;
    int GetWndCount() const;

private:
    // Whether any window is registered, read without the lock: the stores notify on every quote, mostly with
    // no window listening to them.
    bool HasWnds() const { return m_nWnds.load(std::memory_order_acquire) != 0; }

    mutable CMyCriticalSection m_wndLock; // guards m_wndList
    mutable std::vector<HWND> m_wndList;  // pruned of destroyed windows whenever it is read
    mutable std::atomic<std::size_t> m_nWnds{0}; // m_wndList's size, written under the lock
};
