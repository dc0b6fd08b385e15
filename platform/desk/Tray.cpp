// The tray icon: one QSystemTrayIcon per (window, id), its clicks posted to the window as the callback
// message, balloons shown as the tray's messages.

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <utility>

#include "platform/Desktop.h"
#include "platform/PlatformLog.h"
#include "platform/Resources.h"
#include "platform/desk/DeskInternal.h"

namespace {

// Keeps tray icons in a map keyed by window and id, and turns clicks on them and their balloons
// into messages posted to that window. Shell_NotifyIcon adds, changes or removes an entry, and
// Apply takes over only the fields whose flags are set. The signal handlers hold the key, not the
// entry: they look it up at each signal, so they use the current callback message and do nothing
// once the entry is gone. An icon must be added before it can be modified or deleted.
struct TrayEntry {
    std::unique_ptr<QSystemTrayIcon> icon;
    UINT callback = 0;
};

// Interface thread only.
std::map<std::pair<HWND, UINT>, TrayEntry> g_icons;
bool g_loggedNoTray = false;

// The handle is a resource id in pointer form, as LoadIconResource makes it, so it must not be
// dereferenced. Id 0, or an id without an image, gives an empty icon.
QIcon IconOf(HICON hIcon) {
    const UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(hIcon));
    const BYTE* data = nullptr;
    std::size_t size = 0;
    QPixmap pm;
    if (id && FindResourceImage(id, &data, &size)) pm.loadFromData(data, static_cast<uint>(size), "PNG");
    return QIcon(pm);
}

// The bound matters when a fixed-size field is filled to its end and has no terminating zero.
QString Text(const WCHAR* s, std::size_t max) {
    std::size_t n = 0;
    while (n < max && s[n]) ++n;
    return QString::fromUtf16(s, static_cast<qsizetype>(n));
}

void Apply(TrayEntry& e, HWND hWnd, UINT uID, const NOTIFYICONDATA& d) {
    // Taken first, so that a balloon in the same call is already announced through the new
    // callback message.
    if (d.uFlags & NIF_MESSAGE) e.callback = d.uCallbackMessage;
    if (d.uFlags & NIF_ICON) e.icon->setIcon(IconOf(d.hIcon));
    if (d.uFlags & NIF_TIP) e.icon->setToolTip(Text(d.szTip, 128));
    if (d.uFlags & NIF_INFO) {
        QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
        switch (d.dwInfoFlags & 0x3) {
        case NIIF_INFO: kind = QSystemTrayIcon::Information; break;
        case NIIF_WARNING: kind = QSystemTrayIcon::Warning; break;
        case NIIF_ERROR: kind = QSystemTrayIcon::Critical; break;
        default: break;
        }
        const QString info = Text(d.szInfo, 256);
        if (!info.isEmpty()) {
            // A timeout of 0 becomes 10000 milliseconds.
            e.icon->showMessage(Text(d.szInfoTitle, 64), info, kind, d.uTimeout ? static_cast<int>(d.uTimeout) : 10000);
            if (e.callback) PostMessage(hWnd, e.callback, uID, NIN_BALLOONSHOW);
        }
    }
}

} // namespace

HICON LoadIconResource(UINT nID) {
    if (!FindResourceImage(nID, nullptr, nullptr)) return nullptr;
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(nID));
}

BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData) {
    if (!lpData) return FALSE;
    const HWND hWnd = lpData->hWnd;
    const UINT uID = lpData->uID;
    const auto key = std::make_pair(hWnd, uID);
    auto it = g_icons.find(key);
    switch (dwMessage) {
    case NIM_ADD: {
        // A second add for the same window and id is refused and leaves the existing icon as it
        // was.
        if (it != g_icons.end() || !IsWindow(hWnd)) return FALSE;
        TrayEntry& e = g_icons[key];
        e.icon = std::make_unique<QSystemTrayIcon>();
        QSystemTrayIcon* icon = e.icon.get();
        QObject::connect(icon, &QSystemTrayIcon::activated, [hWnd, uID](QSystemTrayIcon::ActivationReason why) {
            auto found = g_icons.find(std::make_pair(hWnd, uID));
            if (found == g_icons.end() || !found->second.callback) return;
            const UINT cb = found->second.callback;
            switch (why) {
            case QSystemTrayIcon::Trigger:
                // Qt reports a click as one signal, while the window gets the press and the
                // release as two messages, in that order.
                PostMessage(hWnd, cb, uID, WM_LBUTTONDOWN);
                PostMessage(hWnd, cb, uID, WM_LBUTTONUP);
                break;
            case QSystemTrayIcon::DoubleClick: PostMessage(hWnd, cb, uID, WM_LBUTTONDBLCLK); break;
            case QSystemTrayIcon::Context:
                PostMessage(hWnd, cb, uID, WM_RBUTTONDOWN);
                PostMessage(hWnd, cb, uID, WM_RBUTTONUP);
                break;
            default: break;
            }
        });
        QObject::connect(icon, &QSystemTrayIcon::messageClicked, [hWnd, uID]() {
            auto found = g_icons.find(std::make_pair(hWnd, uID));
            if (found != g_icons.end() && found->second.callback)
                PostMessage(hWnd, found->second.callback, uID, NIN_BALLOONUSERCLICK);
        });
        Apply(e, hWnd, uID, *lpData);
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            if (!g_loggedNoTray) {
                g_loggedNoTray = true;
                PlatformLog("tray: the desktop has no tray; the icon is kept but not shown");
            }
            // The entry stays in the map despite the FALSE, so NIM_MODIFY and NIM_DELETE still
            // find it and another NIM_ADD is refused.
            return FALSE;
        }
        icon->show();
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == g_icons.end()) return FALSE;
        Apply(it->second, hWnd, uID, *lpData);
        return TRUE;
    case NIM_DELETE:
        if (it == g_icons.end()) return FALSE;
        it->second.icon->hide();
        g_icons.erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}
