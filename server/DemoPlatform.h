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

    // For a driver in the same process (the fan-out benchmark), from a thread other than Run's, once the ports file
    // is written: moves the virtual clock on by ms and returns when every component has handled the move (false
    // when the platform does not run or its clock is real); and a stop as SIGTERM makes.
    bool AdvanceClock(std::int64_t ms);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
