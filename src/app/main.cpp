#include "app/ConsoleOptions.h"
#include "app/TesseraApp.h"
#include "platform/PlatformLog.h"

// Written at every build (tools/builddate).
extern const char kTesseraBuildDate[];
extern const char kTesseraBuildTime[];

int main(int argc, char** argv) {
    SetBuildDateText(kTesseraBuildDate, kTesseraBuildTime);
    // The platform's lines of the first moments (images loaded before the log opens) go to the daily log.
    HoldPlatformLogUntilSink();
    // SIGTERM is taken by a thread of its own, which every later thread must leave it to.
    CTesseraApp::WatchTermination();
    // The application object, built before the platform starts (the framework finds it through AfxGetApp).
    CTesseraApp theApp;
    theApp.HandleConsoleOptions(argc, argv);
    return AfxWinMain(argc, argv);
}
