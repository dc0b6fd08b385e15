#pragma once

// The session library's time-outs, in one place (docs/protocol.md lists them). Tests shorten them; a connect reads
// them when it starts.

#include <chrono>

struct SessionTimeouts {
    std::chrono::milliseconds connectTimeout{10000}; // resolve, TCP connect and the proxy tunnel
    std::chrono::milliseconds helloTimeout{10000};   // the server's hello after the connect
    std::chrono::milliseconds heartbeat{10000};      // a heartbeat after this long without sending
    std::chrono::milliseconds silence{45000};        // this long without a frame drops the channel
};

// The time-outs the next Connect uses. Any thread.
SessionTimeouts GetSessionTimeouts();
void SetSessionTimeouts(const SessionTimeouts& timeouts);
