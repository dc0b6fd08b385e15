#include "app/ConsoleOptions.h"
#include "app/TesseraApp.h"

// Written at every build (tools/builddate).
extern const char kTesseraBuildDate[];
extern const char kTesseraBuildTime[];

int main(int argc, char** argv) {
    SetBuildDateText(kTesseraBuildDate, kTesseraBuildTime);
    // SIGTERM is taken by a thread of its own, which every later thread must leave it to.
    CTesseraApp::WatchTermination();
    // The application object, built before the platform starts (the framework finds it through AfxGetApp).
    CTesseraApp theApp;
    theApp.HandleConsoleOptions(argc, argv);
    return AfxWinMain(argc, argv);
}
