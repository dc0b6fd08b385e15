#pragma once

// The feed's time-outs, in one place (docs/protocol.md lists them). Tests shorten them; an interface reads them
// when Init starts it.

#include <chrono>

struct FeedTimeouts {
    std::chrono::milliseconds retryInterval{3000};  // after a loss the server list is tried again this often
    std::chrono::milliseconds failAfter{120000};    // no server for this long after a loss: state 4
    std::chrono::milliseconds connectTimeout{5000}; // one connect, hello included
    std::chrono::milliseconds heartbeat{10000};     // a heartbeat after this long without sending
    std::chrono::milliseconds silence{30000};       // this long without a frame is a loss
};

// The time-outs the next Init uses. Any thread.
FeedTimeouts GetFeedTimeouts();
void SetFeedTimeouts(const FeedTimeouts& timeouts);
