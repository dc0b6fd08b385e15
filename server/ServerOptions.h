#pragma once

// The command line of tessera-server. Parse never exits: it answers what to do (run, print the usage, or stop with
// a message and status 2 for a malformed line).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ServerOptions {
    enum class PortMode { Default, Auto, File };
    // Market: the real clock, moved ahead at the start to the market's next open when the market is closed then.
    enum class ClockKind { Real, Virtual, Market };

    std::filesystem::path dataDir;   // --data; default "server-data" beside the executable
    PortMode portMode = PortMode::Default;
    std::filesystem::path portsIn;   // --ports FILE
    std::filesystem::path portsOut;  // --ports-file; default <data>/ports.json
    std::uint64_t seed = 1;
    ClockKind clock = ClockKind::Real;
    std::int64_t startTime = 0;      // --start, seconds since 1970 (UTC); 0 = now (market: the real time taken)
    bool testHooks = false;
    int logLevel = 3;
    std::filesystem::path rsaKey;    // --rsa-key; default keys/private.pem of the executable folder's parent
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Error } action = Action::Run;
    ServerOptions options;
    std::string error;
};

// args excludes the program name; exeDir is the folder of the executable (for the default data folder).
ParsedCommandLine ParseServerCommandLine(const std::vector<std::string>& args, const std::filesystem::path& exeDir);

// "YYYY-MM-DDTHH:MM:SSZ", "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" (UTC) or a plain number of seconds since 1970.
std::optional<std::int64_t> ParseUtcTime(const std::string& text);

const char* ServerUsage();
