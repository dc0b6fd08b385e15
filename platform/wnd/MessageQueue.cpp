// The window registry and the interface thread's message queue.
//
// Handles: slot index in the low 32 bits (plus one, so no handle is null) and the slot's generation above
// it; a slot's generation grows each time it is reused, so a dead handle never names a later window.
// Slots live in fixed chunks that are never moved, so any thread can check a handle without a lock.
//
// Queue: posters append under one mutex to an incoming vector; the interface thread swaps the whole vector
// out and works through the batch without the lock. One Qt event wakes the interface thread per batch,
// not per message, which keeps a worker's post at a lock, a push and (rarely) a wake-up.

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Messages.h"
#include "platform/wnd/WindowRegistry.h"

namespace {

// ---- registry ----

constexpr std::size_t kChunkSize = 1024;
constexpr std::size_t kMaxChunks = 4096;
constexpr std::uint64_t kRemoteBit = std::uint64_t(1) << 63;

struct Slot {
    std::atomic<std::uint64_t> handle{0}; // the live handle, 0 when the slot is free
    std::uint32_t generation = 0;         // interface thread only
    CWnd* wnd = nullptr;                  // interface thread only
};

std::array<std::atomic<Slot*>, kMaxChunks> g_chunks{};
std::size_t g_slotCount = 0;            // interface thread only
std::vector<std::uint32_t> g_freeSlots; // interface thread only

Slot* SlotOf(std::uint64_t h) {
    if (h == 0 || (h & kRemoteBit))
        return nullptr;
    std::uint64_t index = (h & 0xFFFFFFFFu) - 1;
    if (index >= kChunkSize * kMaxChunks)
        return nullptr;
    Slot* chunk = g_chunks[index / kChunkSize].load(std::memory_order_acquire);
    return chunk ? &chunk[index % kChunkSize] : nullptr;
}

bool IsLive(HWND hWnd) {
    auto h = reinterpret_cast<std::uint64_t>(hWnd);
    Slot* s = SlotOf(h);
    return s && s->handle.load(std::memory_order_acquire) == h;
}

// ---- queue ----

struct QueuedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    MessagePayload::Deleter freePayload; // null when lParam is a plain value
    DWORD time;
};

void FreePayload(const QueuedMessage& m) {
    if (m.freePayload)
        m.freePayload(reinterpret_cast<void*>(m.lParam));
}

// A SendMessage from another thread, waiting for the interface thread.
struct SendRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;
};

void Finish(SendRecord& r, LRESULT result) {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.result = result;
    r.done = true;
    r.cv.notify_all();
}

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 701);
// Messages handled per wake-up before Qt's own events (input, paint) get a turn.
constexpr std::size_t kBatchLimit = 8192;

std::mutex g_queueMutex;                          // guards g_incoming, g_sends, g_wakePosted
std::vector<QueuedMessage> g_incoming;            // posted, not yet taken by the interface thread
std::vector<std::shared_ptr<SendRecord>> g_sends; // cross-thread sends, not yet handled
bool g_wakePosted = false;
std::atomic<bool> g_shuttingDown{false};

// Interface thread only: the batch being worked through (entries before g_batchPos are done; a message
// removed by PeekMessage is left as a tombstone with a null message and window).
std::vector<QueuedMessage> g_batch;
std::size_t g_batchPos = 0;
struct HeldPayload {
    void* p = nullptr;
    MessagePayload::Deleter del = nullptr;
};
HeldPayload g_peeked; // payload of the last message removed by PeekMessage

// Messages still queued when the process ends are dropped: their payloads are freed with the queue.
struct DropPendingAtExit {
    ~DropPendingAtExit() {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        for (std::size_t i = g_batchPos; i < g_batch.size(); ++i)
            FreePayload(g_batch[i]);
        g_batch.clear();
        for (const QueuedMessage& m : g_incoming)
            FreePayload(m);
        g_incoming.clear();
        if (g_peeked.p && g_peeked.del)
            g_peeked.del(g_peeked.p);
        g_peeked = {};
    }
} g_dropPendingAtExit;

std::thread::id g_interfaceThread;
QObject* g_pump = nullptr;

std::vector<MSG> g_currentMessages; // interface thread: messages being handled, innermost last

void DispatchQueued(const QueuedMessage& m);
void HandleSends();
void ProcessQueue();

class MessagePump : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        ProcessQueue();
        return true;
    }
};

void WakeLocked() {
    if (g_wakePosted || !g_pump)
        return;
    g_wakePosted = true;
    QCoreApplication::postEvent(g_pump, new QEvent(kWakeEvent));
}

bool OnInterfaceThread() {
    return std::this_thread::get_id() == g_interfaceThread;
}

void HandleSends() {
    for (;;) {
        std::shared_ptr<SendRecord> r;
        {
            std::lock_guard<std::mutex> lock(g_queueMutex);
            if (g_sends.empty())
                return;
            r = g_sends.front();
            g_sends.erase(g_sends.begin());
        }
        LRESULT result = 0;
        if (CWnd* w = wndimpl::LookupWindow(r->hwnd)) {
            MSG msg{r->hwnd, r->message, r->wParam, r->lParam, wndimpl::MessageClock(), {0, 0}};
            wndimpl::PushCurrentMessage(msg);
            result = wndimpl::CallWindowProcOf(w, r->message, r->wParam, r->lParam);
            wndimpl::PopCurrentMessage();
        }
        Finish(*r, result);
    }
}

// Takes the next message of the batch, refilling the batch from the incoming vector when it is used up.
bool NextMessage(QueuedMessage& out) {
    for (;;) {
        while (g_batchPos < g_batch.size()) {
            const QueuedMessage& m = g_batch[g_batchPos++];
            if (m.hwnd || m.message)
                return out = m, true;
        }
        g_batch.clear();
        g_batchPos = 0;
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (g_incoming.empty())
            return false;
        g_batch.swap(g_incoming);
    }
}

void ProcessQueue() {
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_wakePosted = false;
    }
    // A payload taken out by PeekMessage lives until the loop runs again.
    if (g_peeked.p && g_peeked.del)
        g_peeked.del(g_peeked.p);
    g_peeked = {};
    HandleSends();
    QueuedMessage m;
    std::size_t handled = 0;
    while (handled < kBatchLimit && NextMessage(m)) {
        DispatchQueued(m);
        ++handled;
        if ((handled & 63) == 0)
            HandleSends();
    }
    HandleSends();
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (g_batchPos < g_batch.size() || !g_incoming.empty() || !g_sends.empty())
        WakeLocked();
}

void DispatchQueued(const QueuedMessage& m) {
    if (m.message == WM_QUIT && !m.hwnd) {
        QCoreApplication::exit(static_cast<int>(m.wParam));
        return;
    }
    CWnd* w = wndimpl::LookupWindow(m.hwnd);
    if (!w) { // window gone since the post: drop
        FreePayload(m);
        return;
    }
    MSG msg{m.hwnd, m.message, m.wParam, m.lParam, m.time, {0, 0}};
    wndimpl::PushCurrentMessage(msg);
    if (!wndimpl::PreTranslateQueuedMessage(&msg)) {
        if (CWnd* again = wndimpl::LookupWindow(m.hwnd))
            wndimpl::CallWindowProcOf(again, m.message, m.wParam, m.lParam);
    }
    wndimpl::PopCurrentMessage();
    FreePayload(m);
}

bool Matches(const QueuedMessage& m, HWND hWnd, UINT lo, UINT hi) {
    if (!m.hwnd && !m.message)
        return false;
    if (hWnd && m.hwnd != hWnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

BOOL Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, MessagePayload::Deleter del) {
    QueuedMessage m{hWnd, message, wParam, lParam, del, wndimpl::MessageClock()};
    if (!IsLive(hWnd) || !g_pump) {
        FreePayload(m);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_incoming.push_back(m);
    WakeLocked();
    return TRUE;
}

} // namespace

// ---- registry interface ----

HWND wndimpl::RegisterWindow(CWnd* pWnd) {
    std::uint32_t index;
    if (!g_freeSlots.empty()) {
        index = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        if (g_slotCount >= kChunkSize * kMaxChunks)
            return nullptr;
        index = static_cast<std::uint32_t>(g_slotCount++);
        auto& chunk = g_chunks[index / kChunkSize];
        if (!chunk.load(std::memory_order_relaxed))
            chunk.store(new Slot[kChunkSize], std::memory_order_release); // lives for the process
    }
    Slot& s = g_chunks[index / kChunkSize].load(std::memory_order_relaxed)[index % kChunkSize];
    s.generation = (s.generation + 1) & 0x7FFFFFFFu;
    if (s.generation == 0)
        s.generation = 1;
    s.wnd = pWnd;
    std::uint64_t h = (std::uint64_t(s.generation) << 32) | (std::uint64_t(index) + 1);
    s.handle.store(h, std::memory_order_release);
    return reinterpret_cast<HWND>(h);
}

void wndimpl::UnregisterWindow(HWND hWnd) {
    auto h = reinterpret_cast<std::uint64_t>(hWnd);
    Slot* s = SlotOf(h);
    if (!s || s->handle.load(std::memory_order_relaxed) != h)
        return;
    s->handle.store(0, std::memory_order_release);
    s->wnd = nullptr;
    g_freeSlots.push_back(static_cast<std::uint32_t>((h & 0xFFFFFFFFu) - 1));
}

CWnd* wndimpl::LookupWindow(HWND hWnd) {
    auto h = reinterpret_cast<std::uint64_t>(hWnd);
    Slot* s = SlotOf(h);
    if (!s || s->handle.load(std::memory_order_relaxed) != h)
        return nullptr;
    return s->wnd;
}

bool wndimpl::IsRemoteHandle(HWND hWnd) {
    return (reinterpret_cast<std::uint64_t>(hWnd) & kRemoteBit) != 0;
}

void wndimpl::StartMessageQueue() {
    if (g_pump)
        return;
    g_interfaceThread = std::this_thread::get_id();
    g_pump = new MessagePump; // lives for the process
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { BeginShutdown(); });
}

void wndimpl::BeginShutdown() {
    g_shuttingDown.store(true);
    std::vector<std::shared_ptr<SendRecord>> waiting;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        waiting.swap(g_sends);
    }
    for (auto& r : waiting)
        Finish(*r, 0);
}

DWORD wndimpl::MessageClock() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void wndimpl::PushCurrentMessage(const MSG& msg) {
    g_currentMessages.push_back(msg);
}
void wndimpl::PopCurrentMessage() {
    if (!g_currentMessages.empty())
        g_currentMessages.pop_back();
}

// ---- public interface ----

BOOL IsWindow(HWND hWnd) {
    return IsLive(hWnd) ? TRUE : FALSE;
}

BOOL AfxIsInterfaceThread() {
    return g_pump && OnInterfaceThread() ? TRUE : FALSE;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wndimpl::IsRemoteHandle(hWnd))
        return wndimpl::PostRemoteMessage(hWnd, message, wParam, lParam);
    return Post(hWnd, message, wParam, lParam, nullptr);
}

BOOL MessagePayload::PostOwned(HWND hWnd, UINT message, WPARAM wParam, void* payload, Deleter del) {
    if (wndimpl::IsRemoteHandle(hWnd)) { // a heap object cannot cross to another process
        if (del && payload)
            del(payload);
        return FALSE;
    }
    return Post(hWnd, message, wParam, reinterpret_cast<LPARAM>(payload), payload ? del : nullptr);
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wndimpl::IsRemoteHandle(hWnd))
        return wndimpl::SendRemoteMessage(hWnd, message, wParam, lParam);
    if (!IsLive(hWnd) || !g_pump)
        return 0;
    if (OnInterfaceThread()) {
        CWnd* w = wndimpl::LookupWindow(hWnd);
        return w ? wndimpl::CallWindowProcOf(w, message, wParam, lParam) : 0;
    }
    auto r = std::make_shared<SendRecord>();
    r->hwnd = hWnd;
    r->message = message;
    r->wParam = wParam;
    r->lParam = lParam;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (g_shuttingDown.load())
            return 0;
        g_sends.push_back(r);
        WakeLocked();
    }
    std::unique_lock<std::mutex> lock(r->mutex);
    r->cv.wait(lock, [&] { return r->done; });
    return r->result;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg || !g_pump || !OnInterfaceThread())
        return FALSE;
    HandleSends();
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    QueuedMessage found{};
    bool have = false;
    for (std::size_t i = g_batchPos; i < g_batch.size() && !have; ++i) {
        if (Matches(g_batch[i], hWnd, wMsgFilterMin, wMsgFilterMax)) {
            found = g_batch[i];
            have = true;
            if (remove)
                g_batch[i].hwnd = nullptr, g_batch[i].message = 0, g_batch[i].freePayload = nullptr;
        }
    }
    if (!have) {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        for (std::size_t i = 0; i < g_incoming.size(); ++i) {
            if (Matches(g_incoming[i], hWnd, wMsgFilterMin, wMsgFilterMax)) {
                found = g_incoming[i];
                have = true;
                if (remove)
                    g_incoming.erase(g_incoming.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (!have)
        return FALSE;
    if (remove) {
        if (g_peeked.p && g_peeked.del)
            g_peeked.del(g_peeked.p);
        g_peeked = {found.freePayload ? reinterpret_cast<void*>(found.lParam) : nullptr, found.freePayload};
        if (g_peeked.p) { // freed at the loop's next turn unless dispatched first
            std::lock_guard<std::mutex> lock(g_queueMutex);
            WakeLocked();
        }
    }
    *lpMsg = MSG{found.hwnd, found.message, found.wParam, found.lParam, found.time, {0, 0}};
    return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg || !OnInterfaceThread())
        return 0;
    HeldPayload owned;
    if (g_peeked.p && reinterpret_cast<LPARAM>(g_peeked.p) == lpMsg->lParam) {
        owned = g_peeked;
        g_peeked = {};
    }
    if (lpMsg->message == WM_QUIT && !lpMsg->hwnd) {
        QCoreApplication::exit(static_cast<int>(lpMsg->wParam));
        return 0;
    }
    LRESULT result = 0;
    if (CWnd* w = wndimpl::LookupWindow(lpMsg->hwnd)) {
        wndimpl::PushCurrentMessage(*lpMsg);
        result = wndimpl::CallWindowProcOf(w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
        wndimpl::PopCurrentMessage();
    }
    if (owned.p && owned.del)
        owned.del(owned.p);
    return result;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

void PostQuitMessage(int nExitCode) {
    if (!g_pump)
        return;
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_incoming.push_back(
        QueuedMessage{nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0, nullptr, wndimpl::MessageClock()});
    WakeLocked();
}

LONG GetMessageTime() {
    return g_currentMessages.empty() ? static_cast<LONG>(wndimpl::MessageClock())
                                     : static_cast<LONG>(g_currentMessages.back().time);
}

DWORD GetMessagePos() {
    POINT pt = g_currentMessages.empty() ? POINT{0, 0} : g_currentMessages.back().pt;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

void AfxPumpMessages(DWORD dwMaxWaitMs) {
    if (!g_pump || !OnInterfaceThread())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (dwMaxWaitMs == 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(dwMaxWaitMs), &loop, &QEventLoop::quit);
    loop.exec();
}
