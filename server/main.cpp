#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoPlatform.h"
#include "ServerOptions.h"

// tessera-server: the demo trading platform on loopback (DemoPlatform.h).
int main(int argc, char** argv) {
    // Every client holds a descriptor, however little it sends: the listeners' own caps, not the default soft limit
    // of descriptors, decide how many are held.
    // What the platform writes (its database, the database's journal, the logs, the ports file) is its user's
    // alone, whatever umask it was started with.
    umask(077);
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(argv[0]);
    const std::filesystem::path programDir = exe.parent_path();

    const ParsedCommandLine parsed = ParseServerCommandLine(std::vector<std::string>(argv + 1, argv + argc), programDir);
    if (parsed.action == ParsedCommandLine::Action::Help) {
        std::fputs(ServerUsage(), stdout);
        return 0;
    }
    if (parsed.action == ParsedCommandLine::Action::Error) {
        std::fprintf(stderr, "tessera-server: %s\n", parsed.error.c_str());
        return 2;
    }
    DemoPlatform platform(parsed.options, programDir);
    return platform.Run();
}
