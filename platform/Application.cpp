#include "platform/Application.h"

#include <QApplication>
#include <QRegularExpression>

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/PlatformLog.h"
#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/WindowRegistry.h"

namespace {
QApplication* g_qtApp = nullptr;

// Qt's own messages (a missing runtime folder, no sound server, a font fallback) belong in the program's log,
// not on its standard error; each distinct text is logged once, so a repeated warning cannot flood the log.
// Qt names an address it could not open whole; its query and fragment (a session or token) are left out of the log.
QString WithoutQueries(const QString& message) {
    static const QRegularExpression address(QStringLiteral(R"((\b[a-zA-Z][a-zA-Z0-9+.-]*://[^\s'"?#]*)[?#][^\s'"]*)"));
    QString text = message;
    text.replace(address, QStringLiteral("\\1 (query left out)"));
    return text;
}

void RouteQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const std::string text = WithoutQueries(message).toStdString();
    if (type == QtFatalMsg) {
        // Qt ends the process right after this returns: the log may never be written.
        std::fprintf(stderr, "qt: %s\n", text.c_str());
        return;
    }
    static std::mutex lock;
    static std::unordered_set<std::string> seen; // guarded by lock; Qt may warn from any thread
    constexpr std::size_t kMaxRemembered = 512;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (seen.count(text))
            return;
        if (seen.size() < kMaxRemembered)
            seen.insert(text);
    }
    // Warnings are written at every log level: they are what a user's log is read for, and each text comes once.
    const int level = type == QtCriticalMsg || type == QtWarningMsg ? 1 : type == QtInfoMsg ? 4 : 5;
    PlatformLogAt(level, "qt: %s", text.c_str());
}
} // namespace

void PlatformKeepFromStartingASessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        struct stat st {};
        if (::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    PlatformLog("desktop: no session bus; none is started for the program");
}

void PlatformInitApplication(int& argc, char** argv) {
    if (!g_qtApp && !QApplication::instance()) {
        PlatformKeepFromStartingASessionBus();
        qInstallMessageHandler(&RouteQtMessage);
        // Lives for the whole process: the program ends through _exit, never through static destructors.
        g_qtApp = new QApplication(argc, argv);
        // Qt has just taken the user's locale for every category: numbers go back to "C", so that no
        // C library call in the process reads or writes a decimal comma.
        std::setlocale(LC_NUMERIC, "C");
        // The program decides when it ends (its main frame may be hidden while the login window is closed).
        QApplication::setQuitOnLastWindowClosed(false);
        ctrl::InstallControlStyle();
    }
    wndimpl::StartMessageQueue();
}

void PlatformRunDeferredDeletions() {
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool PlatformIsInitialised() {
    return QApplication::instance() != nullptr;
}

void PlatformBeginShutdown() {
    wndimpl::BeginShutdown();
}
