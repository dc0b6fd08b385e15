#include "platform/Application.h"

#include <QApplication>

#include <clocale>

#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/WindowRegistry.h"

namespace {
QApplication* g_qtApp = nullptr;
}

void PlatformInitApplication(int& argc, char** argv) {
    if (!g_qtApp && !QApplication::instance()) {
        // The browser engine shares its drawing contexts with the windows' (to be set before the application).
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

bool PlatformIsInitialised() {
    return QApplication::instance() != nullptr;
}

void PlatformBeginShutdown() {
    wndimpl::BeginShutdown();
}
