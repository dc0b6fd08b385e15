#include "platform/Application.h"

#include <QApplication>

#include "platform/wnd/WindowRegistry.h"

namespace {
QApplication* g_qtApp = nullptr;
}

void PlatformInitApplication(int& argc, char** argv) {
    if (!g_qtApp && !QApplication::instance()) {
        // Lives for the whole process: the program ends through _exit, never through static destructors.
        g_qtApp = new QApplication(argc, argv);
        // The program decides when it ends (its main frame may be hidden while the login window is closed).
        QApplication::setQuitOnLastWindowClosed(false);
    }
    wndimpl::StartMessageQueue();
}

bool PlatformIsInitialised() {
    return QApplication::instance() != nullptr;
}

void PlatformBeginShutdown() {
    wndimpl::BeginShutdown();
}
