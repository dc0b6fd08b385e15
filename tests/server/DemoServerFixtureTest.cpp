// The test fixture's promises about the servers it starts: none outlives the process that started it, however
// that process ends, and a stop that takes longer than its wait fails the test instead of waiting on.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/DemoServer.h"

namespace {

// True once the process is gone (or only its exit status is left).
bool Ended(pid_t pid, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, name, state;
        if (!(stat >> pidText >> name >> state) || state == "Z")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

TEST(DemoServerFixtureTest, AServerEndsWithTheTestProgramThatStartedIt) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // A test program that starts a server and dies without stopping it (as a crash or a time-out's kill).
        close(pipeFds[0]);
        DemoServer* server = new DemoServer; // never deleted: the process dies holding it
        pid_t pid = server->Start() ? server->Pid() : -1;
        const ssize_t written = write(pipeFds[1], &pid, sizeof pid);
        _exit(written == sizeof pid ? 0 : 1);
    }
    close(pipeFds[1]);
    pid_t server = -1;
    ASSERT_EQ(read(pipeFds[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    close(pipeFds[0]);
    int status = 0;
    waitpid(program, &status, 0);
    ASSERT_GT(server, 0) << "the server did not start";
    EXPECT_TRUE(Ended(server, 5000)) << "tessera-server " << server << " outlived its test program";
    if (!Ended(server, 0))
        kill(server, SIGKILL);
}

TEST(DemoServerFixtureTest, AStopPastItsWaitFailsAndKillsTheServer) {
    DemoServer::Options options;
    options.stopWaitMs = 2000;
    DemoServer server(options);
    ASSERT_TRUE(server.Start());
    const pid_t pid = server.Pid();
    kill(pid, SIGSTOP); // it cannot answer SIGTERM now
    const auto began = std::chrono::steady_clock::now();
    int status = 0;
    EXPECT_NONFATAL_FAILURE(status = server.Stop(), "after SIGTERM; killed");
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(status, -1);
    EXPECT_GE(waited, std::chrono::milliseconds(2000));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
    EXPECT_TRUE(Ended(pid, 2000));
    EXPECT_FALSE(server.Running());
}
