#include "platform/Application.h"

#include <QApplication>

namespace {
QApplication* g_qtApp = nullptr;
}

void PlatformInitApplication(int& argc, char** argv) {
    if (g_qtApp || QApplication::instance())
        return;
    // Lives for the whole process: the program ends through _exit, never through static destructors.
    g_qtApp = new QApplication(argc, argv);
}

bool PlatformIsInitialised() { return QApplication::instance() != nullptr; }
