#pragma once

// The tessera-server process: sets up the data folder, log, store and fixture, binds every listener on 127.0.0.1,
// writes the ports file, prints "ready", drives the clock and runs until SIGTERM or SIGINT. Exit status: 0 after a
// clean stop, 1 when a port is taken or the process cannot run, 2 for a broken fixture, configuration or database.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServerOptions.h"

class DemoPlatform {
public:
    DemoPlatform(ServerOptions options, std::filesystem::path programDir);
    ~DemoPlatform();
    int Run();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
