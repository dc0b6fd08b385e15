/*
 * Every receive goes through Next, which cuts frames out of a byte buffer and reads the socket
 * only when the buffer holds no whole frame. NextOf, Hello and ClosedByPeer are loops or checks on
 * top of it, each with its own deadline. Hello must succeed before a login is sent, and the login
 * is left to the caller.
 */
#pragma once

// A blocking test client of the market server: raw frames over a loopback socket, so tests see exactly what the
// server sends and in which order.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

#include "wire/Codec.h"

class MarketClient {
public:
    explicit MarketClient(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A refused connect does not throw; it only leaves the flag false, so a test can check for
        // the refusal.
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~MarketClient() {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    MarketClient(const MarketClient&) = delete;
    MarketClient& operator=(const MarketClient&) = delete;

    bool Connected() const { return m_connected; }

    template <class M> bool Send(const M& msg, std::uint32_t seq = 0) {
        return SendBytes(wire::EncodeFrame(msg, seq));
    }
    bool SendBytes(const std::vector<std::uint8_t>& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a
        // SIGPIPE that would end the test program.
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // hello (market side unless told), then the login.
    bool Hello(std::uint8_t side = wire::kSideMarket) {
        wire::HelloMessage h;
        h.cSide = side;
        h.cEnvironment = 1;
        if (!Send(h))
            return false;
        auto reply = Next(2000);
        return reply && reply->wCode == wire::kCodeHello;
    }

    // The next frame other than a heartbeat, or none when nothing came within timeoutMs or the peer closed.
    std::optional<wire::Frame> Next(int timeoutMs = 2000) {
        // The deadline is checked only after the buffer yields no frame, so a frame already
        // buffered is returned even with a time-out of 0.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            if (m_buffer.size() >= 4) {
                wire::Verdict v{};
                const std::size_t size = wire::FrameSize(m_buffer.data(), v);
                if (size == 0)
                    return std::nullopt;
                if (m_buffer.size() >= size) {
                    wire::Frame f;
                    const wire::Verdict d = wire::DecodeFrame(m_buffer.data(), size, f);
                    // Erased before the verdict is looked at, so a frame that fails to decode is
                    // not met again by the next call.
                    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
                    if (d != wire::Verdict{})
                        return std::nullopt;
                    if (f.wCode == wire::kCodeHeartbeat)
                        continue;
                    return f;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            // At least 1 ms is left here, which matters because a zero SO_RCVTIMEO means waiting
            // without limit. 1500 ms becomes 1 s and 500000 µs.
            timeval tv{static_cast<time_t>(left.count() / 1000), static_cast<suseconds_t>((left.count() % 1000) * 1000)};
            setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::uint8_t chunk[65536];
            const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
            if (n == 0) {
                m_closed = true;
                return std::nullopt;
            }
            if (n < 0)
                continue; // time-out: the loop ends on the deadline
            // One read may bring several frames or part of one; what is left over stays for later
            // calls.
            m_buffer.insert(m_buffer.end(), chunk, chunk + n);
        }
    }

    // Frames until one with the code arrives (others are kept in `skipped`).
    std::optional<wire::Frame> NextOf(std::uint16_t code, int timeoutMs = 2000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            auto f = Next(static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count()));
            if (!f)
                return std::nullopt;
            if (f->wCode == code)
                return f;
            // Later calls do not search the frames set aside here, so a test that wants one must
            // look in the vector itself.
            skipped.push_back(std::move(*f));
        }
        return std::nullopt;
    }

    // True once the server closed the connection.
    bool ClosedByPeer(int timeoutMs = 2000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Frames that arrive during this wait are discarded, not added to skipped.
        while (!m_closed && std::chrono::steady_clock::now() < end)
            Next(50);
        return m_closed;
    }

    std::vector<wire::Frame> skipped;

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    std::vector<std::uint8_t> m_buffer;
};
