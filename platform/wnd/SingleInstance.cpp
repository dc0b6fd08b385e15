// The instance lock and socket, and delivery of other instances' messages.
//
// Request (little-endian): magic, kind (1 find, 2 post, 3 copy data), message, wParam (64 bits),
// dwData (64 bits), class length, title length (UTF-16 units, title 0xFFFFFFFF for "any"), data length,
// then the class and title in UTF-16LE and the data bytes. Reply: status (1 done, 0 refused or not found)
// and a 64-bit result.

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/PlatformLog.h"
#include "platform/String.h"
#include "platform/Wnd.h"
#include "platform/wnd/SingleInstance.h"
#include "platform/wnd/WindowRegistry.h"
#include "platform/wnd/WndInternal.h"

namespace {

// Keeps one process per main window class by a file lock, and lets later processes reach that
// one's windows over a Unix socket. AfxClaimSingleInstance takes the lock first and only then
// replaces the socket, whose notifiers drive OnAccept, Connection, Decode, Serve and Reply on the
// interface thread. In the asking process FindWindow turns a window it cannot find locally into a
// tagged handle backed by g_remotes, and the two wndimpl functions turn that handle back into a
// request sent through Ask. Both sides derive the lock and socket paths from the class name
// through PathFor, so they must agree on it. The allow lists have to be filled before other
// instances' posts and copy-data commands are accepted.
constexpr std::uint32_t kMagic = 0x4D525354; // "TSRM"
constexpr std::uint32_t kFind = 1, kPost = 2, kCopyData = 3;
constexpr std::uint32_t kAnyTitle = 0xFFFFFFFFu;
// 12 + 16 + 12 = 40 bytes. Encode's field order and the offsets in Decode both depend on this
// layout, so a changed field means changing all three.
constexpr std::size_t kHeaderSize = 4 * 3 + 8 * 2 + 4 * 3;
constexpr std::uint32_t kMaxNameUnits = 256;
constexpr std::uint32_t kMaxData = 64 * 1024;
constexpr int kPeerTimeoutSeconds = 5;

std::string g_mainClass; // the claimed (or looked-for) main window class, UTF-8
int g_lockFd = -1;       // held for the life of the process
pid_t g_lockPid = 0;     // the process that took the lock (a forked child has not)
// Stays -1 when the socket could not be set up, even though the lock may be held.
int g_listenFd = -1;
pid_t g_listenerPid = 0; // the process that listens (a forked child does not)
// A post is matched on the exact pair, so the same message with another wParam is refused.
std::set<std::pair<UINT, WPARAM>> g_allowedPosts;
std::set<ULONG_PTR> g_allowedCopyData;

// Holds what is needed to look the window up again, not a handle of the other process: the serving
// side repeats the search for each request.
struct RemoteTarget {
    std::string mainClass;
    std::u16string cls;
    bool anyTitle;
    std::u16string title;
};
std::vector<RemoteTarget> g_remotes; // index + 1 in the low bits of a remote handle
constexpr std::uint64_t kRemoteBit = std::uint64_t(1) << 63;

// Returns an empty string when no folder qualifies; PathFor passes that on, so the claim runs
// without a lock and Ask fails.
std::string RuntimeDir() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return xdg;
    // Without a runtime folder the lock and the socket go to the temporary folder the environment names.
    const char* tmp = std::getenv("TMPDIR");
    // With TMPDIR unset or relative and user id 1000 this gives /tmp/tessera-1000.
    std::string dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tessera-" + std::to_string(getuid());
    // The result is ignored because the folder usually exists from an earlier run; the check that
    // follows decides. That check uses lstat, so a symbolic link in the folder's place is rejected
    // rather than followed.
    mkdir(dir.c_str(), 0700);
    // A folder that is not ours, or that others may write, is not used.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return std::string();
    return dir;
}

// Replacing '/' keeps the class from naming another folder, and the 80-byte cap helps the whole
// path fit a socket address. For example "Main:Wnd/2" becomes "Main_Wnd_2", and an empty class
// becomes "main".
std::string SafeName(const std::string& cls) {
    std::string out;
    for (char c : cls)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    if (out.size() > 80)
        out.resize(80);
    return out.empty() ? std::string("main") : out;
}

std::string PathFor(const std::string& cls, const char* suffix) {
    std::string dir = RuntimeDir();
    return dir.empty() ? std::string() : dir + "/tessera-" + SafeName(cls) + suffix;
}

// The kernel records these credentials for the socket's other end, so they do not rely on anything
// the peer sends.
bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// Lowest byte first whatever the machine's byte order: 65536 is written as 00 00 01 00.
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<std::uint8_t>& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Assembled byte by byte, so p needs no alignment; the caller must have checked that four bytes
// are there.
std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t GetU64(const std::uint8_t* p) {
    return std::uint64_t(GetU32(p)) | (std::uint64_t(GetU32(p + 4)) << 32);
}
void PutText(std::vector<std::uint8_t>& b, const std::u16string& s) {
    for (char16_t c : s) {
        b.push_back(static_cast<std::uint8_t>(c & 0xFF));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}
std::u16string GetText(const std::uint8_t* p, std::uint32_t units) {
    std::u16string s;
    for (std::uint32_t i = 0; i < units; ++i)
        s += static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    return s;
}

struct Request {
    std::uint32_t kind = 0;
    UINT message = 0;
    std::uint64_t wParam = 0;
    std::uint64_t dwData = 0;
    std::u16string cls;
    bool anyTitle = true;
    std::u16string title;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> Encode(const Request& r) {
    std::vector<std::uint8_t> b;
    PutU32(b, kMagic);
    PutU32(b, r.kind);
    PutU32(b, r.message);
    PutU64(b, r.wParam);
    PutU64(b, r.dwData);
    // Lengths are not limited here. A name over 256 units is refused by Decode, which drops the
    // connection without a reply, so Ask returns false.
    PutU32(b, static_cast<std::uint32_t>(r.cls.size()));
    PutU32(b, r.anyTitle ? kAnyTitle : static_cast<std::uint32_t>(r.title.size()));
    PutU32(b, static_cast<std::uint32_t>(r.data.size()));
    PutText(b, r.cls);
    if (!r.anyTitle)
        PutText(b, r.title);
    b.insert(b.end(), r.data.begin(), r.data.end());
    return b;
}

// 1: complete request in buf (consumed), 0: need more, -1: malformed.
int Decode(std::vector<std::uint8_t>& buf, Request& r) {
    // Until the whole header is in, nothing is read from it. The caller passes a fresh Request on
    // each attempt, since a later return of 0 can leave r partly filled.
    if (buf.size() < kHeaderSize)
        return 0;
    const std::uint8_t* p = buf.data();
    // The stream has no other marker to find the next request by, so a wrong magic ends the
    // connection instead of skipping ahead.
    if (GetU32(p) != kMagic)
        return -1;
    r.kind = GetU32(p + 4);
    r.message = GetU32(p + 8);
    r.wParam = GetU64(p + 12);
    r.dwData = GetU64(p + 20);
    const std::uint32_t clsUnits = GetU32(p + 28);
    const std::uint32_t titleField = GetU32(p + 32);
    const std::uint32_t dataLen = GetU32(p + 36);
    r.anyTitle = titleField == kAnyTitle;
    const std::uint32_t titleUnits = r.anyTitle ? 0 : titleField;
    // Checked before waiting for the body, so a bad length is refused at once. The largest request
    // accepted is 40 + 512 + 512 + 65536 = 66600 bytes.
    if (clsUnits > kMaxNameUnits || titleUnits > kMaxNameUnits || dataLen > kMaxData)
        return -1;
    // A class of 4 units, any title and 3 data bytes need 40 + 8 + 0 + 3 = 51 bytes.
    const std::size_t total = kHeaderSize + 2 * std::size_t(clsUnits) + 2 * std::size_t(titleUnits) + dataLen;
    if (buf.size() < total)
        return 0;
    const std::uint8_t* q = p + kHeaderSize;
    r.cls = GetText(q, clsUnits);
    q += 2 * clsUnits;
    r.title = GetText(q, titleUnits);
    q += 2 * titleUnits;
    r.data.assign(q, q + dataLen);
    // Only this request's bytes go; the start of a following one stays for the next call. It must
    // come after the copies above, as p and q point into buf.
    buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(total));
    return 1;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would by
        // default end the process. A send may take only part of the bytes, hence the loop.
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, std::uint8_t* p, std::size_t n) {
    while (n) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed before all n bytes came; a receive timeout set by Ask also
        // ends here as an error.
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

void Reply(int fd, std::uint32_t status, std::int64_t result) {
    // 4 + 8 = 12 bytes, the exact size Ask waits for.
    std::vector<std::uint8_t> b;
    PutU32(b, status);
    PutU64(b, static_cast<std::uint64_t>(result));
    WriteAll(fd, b.data(), b.size());
}

// Acts on one request of another instance (interface thread).
std::pair<std::uint32_t, std::int64_t> Serve(const Request& r) {
    CString cls(r.cls);
    CString title(r.title);
    // Looked up anew for each request, so a window closed since the other instance found it gives
    // null here and status 0.
    HWND target = wndimpl::FindWindowLocal(cls.GetString(), r.anyTitle ? nullptr : title.GetString());
    switch (r.kind) {
    case kFind:
        return {target ? 1u : 0u, 0};
    case kPost:
        // The list is checked before the target, so an unregistered message is logged as refused
        // even when no window matches.
        if (!g_allowedPosts.count({r.message, static_cast<WPARAM>(r.wParam)})) {
            PlatformLog("instance socket: refused message 0x%x (wParam %llu) from another process", r.message,
                        static_cast<unsigned long long>(r.wParam));
            return {0u, 0};
        }
        return {target && ::PostMessage(target, r.message, static_cast<WPARAM>(r.wParam), 0) ? 1u : 0u, 0};
    case kCopyData: {
        if (!g_allowedCopyData.count(static_cast<ULONG_PTR>(r.dwData))) {
            PlatformLog("instance socket: refused copy-data command %llu from another process",
                        static_cast<unsigned long long>(r.dwData));
            return {0u, 0};
        }
        if (!target)
            return {0u, 0};
        // A copy, because r is const and lpData is not. It lives until the end of this block,
        // which is enough since SendMessage returns only after the window has handled the message;
        // a receiver must copy what it wants to keep.
        std::vector<std::uint8_t> data = r.data;
        COPYDATASTRUCT cds{static_cast<ULONG_PTR>(r.dwData), static_cast<DWORD>(data.size()),
                           data.empty() ? nullptr : data.data()};
        LRESULT result = ::SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        // Status 1 says the message was delivered, even when the window's own result is 0.
        return {1u, static_cast<std::int64_t>(result)};
    }
    default:
        return {0u, 0};
    }
}

// One accepted connection: reads requests as they arrive, answers each.
class Connection {
public:
    explicit Connection(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { OnReadable(); });
    }
    ~Connection() { ::close(m_fd); }

private:
    void OnReadable();
    int m_fd;
    QSocketNotifier m_notifier;
    std::vector<std::uint8_t> m_buf;
};

// Keyed by descriptor; the map owns each connection until Drop takes it out.
std::map<int, std::unique_ptr<Connection>> g_connections; // interface thread

void Drop(int fd) {
    auto it = g_connections.find(fd);
    if (it == g_connections.end())
        return;
    // The notifier may be the caller: free the connection once the event is over.
    Connection* c = it->second.release();
    // The descriptor stays open until the queued delete runs, so accept cannot return the same
    // number for a new connection in between.
    g_connections.erase(it);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [c] { delete c; }, Qt::QueuedConnection);
}

void Connection::OnReadable() {
    std::uint8_t chunk[4096];
    // One read per notification: the notifier fires again while bytes remain, so a 10000-byte
    // request needs at least three reads and gathers in m_buf.
    ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // The object outlives this call until the queued delete, and a closed socket stays
        // readable, so the notifier would keep firing if left on. Zero bytes is also the normal
        // end of a connection, as Ask closes after one reply.
        m_notifier.setEnabled(false);
        Drop(m_fd);
        return;
    }
    m_buf.insert(m_buf.end(), chunk, chunk + n);
    // One read can complete several requests; they are answered in order until Decode wants more
    // bytes.
    for (;;) {
        Request r;
        int got = Decode(m_buf, r);
        if (got == 0)
            return;
        if (got < 0) {
            PlatformLog("instance socket: malformed request dropped");
            m_notifier.setEnabled(false);
            Drop(m_fd);
            return;
        }
        auto [status, result] = Serve(r);
        Reply(m_fd, status, result);
    }
}

void OnAccept() {
    // The listening socket is non-blocking too, so a client that has already gone gives an error
    // here instead of stalling the interface thread.
    int fd = ::accept4(g_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    if (!PeerIsSameUser(fd)) {
        PlatformLog("instance socket: connection from another user refused");
        ::close(fd);
        return;
    }
    g_connections[fd] = std::make_unique<Connection>(fd);
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // A path as long as sun_path is refused as well, leaving room for the final zero that memset
    // put there.
    if (path.empty() || path.size() >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// Sends one request to the instance that serves mainClass; false when none answers.
bool Ask(const std::string& mainClass, const Request& r, std::uint32_t& status, std::int64_t& result) {
    sockaddr_un addr{};
    if (!MakeAddress(PathFor(mainClass, ".sock"), addr))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The limit holds for each send or receive call, not for the whole exchange. Without it a hung
    // instance would block the caller for good.
    timeval tv{kPeerTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    // Checked before anything is sent, so another user's process never gets the request.
    if (ok && !PeerIsSameUser(fd)) {
        PlatformLog("instance socket: the listening process belongs to another user");
        ok = false;
    }
    std::vector<std::uint8_t> bytes = Encode(r);
    std::uint8_t reply[12];
    ok = ok && WriteAll(fd, bytes.data(), bytes.size()) && ReadAll(fd, reply, sizeof(reply));
    ::close(fd);
    if (!ok)
        return false;
    status = GetU32(reply);
    result = static_cast<std::int64_t>(GetU64(reply + 4));
    return true;
}

std::string Utf8(LPCTSTR s) {
    return s ? QString::fromUtf16(s).toStdString() : std::string();
}

// Handle 0x8000000000000001 stands for g_remotes[0]. Index 0 is never given out, and local handles
// without the top bit yield null. The pointer is into the vector, so it must not be kept across a
// FindWindow that adds an entry.
const RemoteTarget* RemoteOf(HWND h) {
    auto v = reinterpret_cast<std::uint64_t>(h);
    if (!(v & kRemoteBit))
        return nullptr;
    std::uint64_t index = (v & ~kRemoteBit);
    if (index == 0 || index > g_remotes.size())
        return nullptr;
    return &g_remotes[index - 1];
}

Request TargetRequest(const RemoteTarget& t, std::uint32_t kind) {
    Request r;
    r.kind = kind;
    r.cls = t.cls;
    r.anyTitle = t.anyTitle;
    r.title = t.title;
    return r;
}

} // namespace

BOOL AfxClaimSingleInstance(LPCTSTR lpszMainWndClass) {
    // Set before any return, so that after a failed claim FindWindow still knows whose socket to
    // ask.
    g_mainClass = Utf8(lpszMainWndClass);
    // A repeated claim in the same process succeeds at once. A forked child inherits g_lockFd but
    // not the process id, so it goes on to try for itself and fails while the parent's lock is
    // held.
    if (g_lockFd >= 0 && g_lockPid == getpid())
        return TRUE;
    const std::string lockPath = PathFor(g_mainClass, ".lock");
    // Trouble with the folder or the lock file does not stop the program from starting: it returns
    // TRUE, though nothing then keeps a second instance out.
    if (lockPath.empty()) {
        PlatformLog("single instance: no private runtime folder; running without the instance lock");
        return TRUE;
    }
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        PlatformLog("single instance: lock file cannot be opened (%s)", std::strerror(errno));
        return TRUE;
    }
    // LOCK_NB makes a later instance fail at once instead of waiting. The kernel releases the lock
    // when its holder dies, so a lock file left on disk blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return FALSE;
    }
    g_lockFd = fd;
    g_lockPid = getpid();
    // The lock is ours, so a socket file left behind by a crashed instance is stale.
    const std::string sockPath = PathFor(g_mainClass, ".sock");
    ::unlink(sockPath.c_str());
    sockaddr_un addr{};
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0 || !MakeAddress(sockPath, addr) || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(s, 8) != 0) {
        // The lock is kept, so this is still the one instance, but others cannot reach its
        // windows.
        PlatformLog("single instance: socket cannot listen (%s)", std::strerror(errno));
        if (s >= 0)
            ::close(s);
        return TRUE;
    }
    ::chmod(sockPath.c_str(), 0600);
    g_listenFd = s;
    g_listenerPid = getpid();
    auto* notifier = new QSocketNotifier(s, QSocketNotifier::Read); // lives for the process
    QObject::connect(notifier, &QSocketNotifier::activated, [] { OnAccept(); });
    return TRUE;
}

void AfxAllowRemoteMessage(UINT message, WPARAM wParam) {
    g_allowedPosts.insert({message, wParam});
}
void AfxAllowRemoteCopyData(ULONG_PTR dwData) {
    g_allowedCopyData.insert(dwData);
}

HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName) {
    if (HWND local = wndimpl::FindWindowLocal(lpClassName, lpWindowName))
        return local;
    // Without a class there is no search to send, as a request always names one.
    if (!lpClassName)
        return nullptr;
    // A claimed class names the socket, while lpClassName says which window to look for there.
    // After claiming "Main", a search for "Tool" asks Main's socket for a Tool window; with no
    // claim it asks Tool's own socket.
    RemoteTarget t{g_mainClass.empty() ? Utf8(lpClassName) : g_mainClass, CString(lpClassName).str(),
                   lpWindowName == nullptr, lpWindowName ? CString(lpWindowName).str() : std::u16string()};
    // Our own listening socket answers for our own windows, which were looked at already.
    if (g_listenFd >= 0 && g_listenerPid == getpid() && t.mainClass == g_mainClass)
        return nullptr;
    std::uint32_t status = 0;
    std::int64_t result = 0;
    if (!Ask(t.mainClass, TargetRequest(t, kFind), status, result) || status != 1)
        return nullptr;
    // Entries are never removed, so earlier handles keep their index; finding the same window
    // twice gives two handles. The size after the push is the new entry's index + 1, as RemoteOf
    // expects.
    g_remotes.push_back(t);
    return reinterpret_cast<HWND>(kRemoteBit | g_remotes.size());
}

// The lParam is dropped, and Serve posts 0 in its place. TRUE means the other instance accepted
// the post, not that its window has handled it.
BOOL wndimpl::PostRemoteMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM) {
    const RemoteTarget* t = RemoteOf(hWnd);
    if (!t)
        return FALSE;
    Request r = TargetRequest(*t, kPost);
    r.message = message;
    r.wParam = wParam;
    std::uint32_t status = 0;
    std::int64_t result = 0;
    return Ask(t->mainClass, r, status, result) && status == 1 ? TRUE : FALSE;
}

LRESULT wndimpl::SendRemoteMessage(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    const RemoteTarget* t = RemoteOf(hWnd);
    // Only WM_COPYDATA carries its data along; another message sent to a remote handle returns 0
    // without asking.
    if (!t || message != WM_COPYDATA || !lParam)
        return 0;
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The same limit as in Decode, so 65536 bytes pass and 65537 return 0 without a connection. A
    // null lpData is accepted only with a zero length.
    if (cds->cbData > kMaxData || (cds->cbData && !cds->lpData))
        return 0;
    Request r = TargetRequest(*t, kCopyData);
    r.message = WM_COPYDATA;
    r.dwData = cds->dwData;
    const auto* bytes = static_cast<const std::uint8_t*>(cds->lpData);
    r.data.assign(bytes, bytes + cds->cbData);
    std::uint32_t status = 0;
    std::int64_t result = 0;
    // A result of 0 can mean a refusal, a timeout or the window's own answer; the caller cannot
    // tell them apart.
    return Ask(t->mainClass, r, status, result) && status == 1 ? static_cast<LRESULT>(result) : 0;
}
