// libFuzzer target over the demo platform's web services as a client reaches them: the input is the bytes one
// connection sends (request lines, headers, bodies; pipelined requests alike), written to the listener of a web
// server that runs in this process on a free loopback port over the shipped fixture; the connection's sending side
// is then closed and its answer read to the end. Built and run by fuzz-inputs.sh web-request; not part of the
// normal build or test command.
//
// Whatever the bytes, the server answers or closes the connection (no crash, no hang past the listener's time-outs)
// and whatever it writes begins with an HTTP/1.1 status line.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Clock.h"
#include "Fixture.h"
#include "FuzzSupport.h"
#include "PlatformContext.h"
#include "ServerLog.h"
#include "Store.h"
#include "WebServer.h"

namespace {

// The web server and what it shares with the platform's other parts, made once for the process.
struct WebPlatform {
    WebPlatform() {
        const std::filesystem::path programDir = TESSERA_APP_DIR;
        options.dataDir = fuzz::ScratchDir() + "/server-data";
        options.logLevel = 1;
        std::filesystem::create_directories(options.dataDir);
        log.Open(options.dataDir / "log", options.logLevel);
        FixtureData fixture;
        FixtureError fixtureError;
        fuzz::Check(LoadFixture(programDir / "server", programDir / "config" / "visitor.ini", fixture, fixtureError),
                    "the shipped fixture loads");
        std::string error;
        fuzz::Check(store.Open(options.dataDir / "platform.db", error), "the database opens");
        if (store.IsEmpty())
            WriteFixture(store, fixture);
        ctx = std::make_unique<PlatformContext>(options, log, clock, store, io, tradeIo);
        web = std::make_unique<WebServer>(*ctx, programDir, TESSERA_RSA_PRIVATE_KEY);
        fuzz::Check(web->Bind(0), "the web listener binds a loopback port");
        web->Start();
        // The platform's pool: the web services' timers (a login of an unknown name is answered after a check's
        // time) run on it. It lives as long as the process.
        std::thread([this] { io.run(); }).detach();
    }

    ServerOptions options;
    ServerLog log;
    Clock clock{Clock::Kind::Real, Clock::SystemNowMs()};
    Store store{log};
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    asio::io_context tradeIo; // the web services send nothing to the trade thread
    std::unique_ptr<PlatformContext> ctx;
    std::unique_ptr<WebServer> web;
};

// Sends the bytes on a new connection, closes its sending side and reads the answer until the server closes.
std::string Exchange(int port, const std::uint8_t* data, std::size_t size) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    fuzz::Check(fd >= 0, "a socket is made");
    // Far past the listener's own read and write time-outs (2 s and 5 s), which a loaded machine stretches; a server
    // that holds the connection longer is a finding.
    timeval wait{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    fuzz::Check(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
                "the web listener takes a connection");
    // The server may answer and close before it has read everything (a refused request line): a failed send ends
    // the sending, not the run.
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) // libFuzzer's time-out alarm
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != ECONNRESET) {
            std::fprintf(stderr, "after %zu bytes of answer: %s\n", answer.size(), std::strerror(errno));
            fuzz::Check(false, "the server closes the connection within its time-outs");
        }
        break;
    }
    ::close(fd);
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static WebPlatform* const platform = new WebPlatform; // lives as long as the process, as the listener's threads
    const std::string answer = Exchange(platform->web->Port(), data, size);
    fuzz::Check(answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0, "an answer begins with its status line");
    return 0;
}
