#include <string>
#include <vector>

#include "app/ConsoleOptions.h"
#include "app/TesseraApp.h"
#include "platform/PlatformLog.h"

// Written at every build (tools/builddate).
extern const char kTesseraBuildDate[];
extern const char kTesseraBuildTime[];

int main(int argc, char** argv) {
    // The program reads a copy of its command line: the process's own loses a link's password at once.
    static std::vector<std::string> kept(argv, argv + argc);
    static std::vector<char*> args;
    for (std::string& arg : kept)
        args.push_back(arg.data());
    args.push_back(nullptr);
    HideUrlSchemeSecrets(argc, argv);
    argv = args.data();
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
