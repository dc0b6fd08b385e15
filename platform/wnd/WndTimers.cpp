// Window timers, and the test clock that fires them on demand.

#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/SystemTime.h"
#include "platform/WinApp.h"
#include "platform/wnd/WndParts.h"

namespace {

// The test clock (interface thread): timers set while it is on fire only from AdvanceTestClock.
bool g_bTestClock = false;
std::vector<HWND> g_testClockWindows; // windows that set a timer of the test clock

// Delivers one WM_TIMER of the window as the message loop would.
void FireTimer(CWnd* wnd, UINT_PTR id, TIMERPROC proc) {
    // A callback's address travels in lParam. The message stays current until the callback
    // returns, and a filter that consumes it in PreTranslateQueuedMessage keeps the callback from
    // running.
    if (proc) {
        MSG m{wnd->m_hWnd, WM_TIMER, id, reinterpret_cast<LPARAM>(proc), wndimpl::MessageClock(), g_cursor};
        wndimpl::PushCurrentMessage(m);
        if (!wndimpl::PreTranslateQueuedMessage(&m))
            proc(wnd->m_hWnd, WM_TIMER, id, wndimpl::MessageClock());
        wndimpl::PopCurrentMessage();
    } else {
        DispatchAsQueued(wnd, WM_TIMER, id, 0);
    }
}

} // namespace

void WndWidget::timerEvent(QTimerEvent* e) {
    if (!wnd)
        return;
    CWnd::Impl* d = ImplOf(wnd);
    for (const TimerEntry& t : d->timers) {
        if (t.qtId != e->timerId())
            continue;
        // Id and callback are passed by value, and the loop ends right after: the handler may set
        // or kill timers, which would invalidate t and the iteration.
        FireTimer(wnd, t.id, t.proc);
        return;
    }
}

namespace wndparts {

// ---- timers ----

void KillAllTimers(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    if (d->widget)
        for (const TimerEntry& t : d->timers)
            if (t.qtId)
                d->widget->killTimer(t.qtId);
    d->timers.clear();
}

} // namespace wndparts

// ---- timers ----

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    if (!Alive(this) || !m_pImpl->widget || !AfxIsInterfaceThread())
        return 0;
    Impl* d = m_pImpl.get();
    // Setting an id that is already running replaces its timer, so a window holds at most one
    // entry per id and the wait starts over.
    for (auto it = d->timers.begin(); it != d->timers.end(); ++it) {
        if (it->id == nIDEvent) {
            if (it->qtId)
                d->widget->killTimer(it->qtId);
            d->timers.erase(it);
            break;
        }
    }
    // Windows raises elapse times below 10 ms to 10 ms.
    const UINT elapse = std::max<UINT>(nElapse, 10);
    if (g_bTestClock) {
        // With the tick count at 1000, a request for 5 ms is stored as elapse 10 and due 1010.
        d->timers.push_back(TimerEntry{nIDEvent, 0, lpfnTimer, elapse, GetTickCount64() + elapse});
        if (std::find(g_testClockWindows.begin(), g_testClockWindows.end(), m_hWnd) == g_testClockWindows.end())
            g_testClockWindows.push_back(m_hWnd);
        // A result of 0 means failure, so a timer with id 0 is reported as 1.
        return nIDEvent ? nIDEvent : 1;
    }
    int qtId = d->widget->startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
    if (!qtId)
        return 0;
    d->timers.push_back(TimerEntry{nIDEvent, qtId, lpfnTimer, elapse, 0});
    return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    if (!Alive(this) || !AfxIsInterfaceThread())
        return FALSE;
    Impl* d = m_pImpl.get();
    for (auto it = d->timers.begin(); it != d->timers.end(); ++it) {
        if (it->id == nIDEvent) {
            if (d->widget && it->qtId)
                d->widget->killTimer(it->qtId);
            d->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// ---- the test clock ----

void UseTestClock(BOOL bOn) {
    g_bTestClock = bOn != FALSE;
    HoldTickCount(bOn);
    if (!bOn)
        g_testClockWindows.clear();
}

// The elapse reported is the one in force, after the raise to 10 ms, not the one asked for.
BOOL IsTimerRunning(HWND hWnd, UINT_PTR nIDEvent, UINT* pElapse) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    for (const TimerEntry& t : ImplOf(w)->timers) {
        if (t.id == nIDEvent) {
            if (pElapse)
                *pElapse = t.elapse;
            return TRUE;
        }
    }
    return FALSE;
}

void AdvanceTestClock(DWORD dwMilliseconds) {
    // The end is fixed before any handler runs. From tick 1000, advancing by 100 with timers of 30
    // and 50 ms fires at 1030, 1050, 1060, 1090 and 1100. Each round searches afresh, so a timer
    // set by a handler also fires if it falls due by then.
    const ULONGLONG target = GetTickCount64() + dwMilliseconds;
    for (;;) {
        CWnd* next = nullptr;
        TimerEntry* due = nullptr;
        for (HWND h : g_testClockWindows) {
            CWnd* w = Live(h);
            if (!w)
                continue;
            for (TimerEntry& t : ImplOf(w)->timers) {
                // The earliest due time wins; on a tie the strict comparison keeps the entry found
                // first, by window and then by position in its list.
                if (t.qtId == 0 && t.due <= target && (!due || t.due < due->due)) {
                    next = w;
                    due = &t;
                }
            }
        }
        if (!due)
            break;
        const ULONGLONG now = GetTickCount64();
        // An entry may already be overdue; it then fires at the present tick, as the unsigned
        // difference would wrap.
        if (due->due > now)
            AdvanceTickCount(static_cast<DWORD>(due->due - now));
        due->due += due->elapse; // before the handler, which may kill or restart it
        FireTimer(next, due->id, due->proc);
        // What the handler posted is handled before the next timer falls due.
        AfxPumpMessages(0);
    }
    // Covers the stretch after the last timer, or the whole advance when none was due.
    const ULONGLONG now = GetTickCount64();
    if (target > now)
        AdvanceTickCount(static_cast<DWORD>(target - now));
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    CWnd* w = Live(hWnd);
    return w ? w->SetTimer(nIDEvent, uElapse, lpTimerFunc) : 0;
}
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    CWnd* w = Live(hWnd);
    return w ? w->KillTimer(uIDEvent) : FALSE;
}
