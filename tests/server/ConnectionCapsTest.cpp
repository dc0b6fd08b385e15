// The caps on the connections a session server holds, on their own: the shared account's share of the sessions'
// places, the newest login's place, and the login deadline.

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include "ListeningSockets.h"

namespace {

// A connection under the caps: its place and whether the caps closed it.
struct Held {
    ConnectionCaps::Slot slot;
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
};

Held Connect(ConnectionCaps& caps, asio::io_context& io) {
    Held h;
    h.slot = caps.Admit(io.get_executor(), [closed = h.closed] { *closed = true; });
    return h;
}

} // namespace

// A crowd of the shared (visitor) account takes its share of the sessions' places and no more: the owners of
// other accounts still log in. Before, 1,000 visitor sessions took every place and the owner was refused.
TEST(ConnectionCapsTest, TheSharedAccountHoldsItsShareAndOwnersKeepTheRest) {
    asio::io_context io;
    ConnectionCaps caps(20, 10, 5);
    std::vector<Held> visitors;
    int in = 0;
    for (int i = 0; i < 15; ++i) {
        visitors.push_back(Connect(caps, io));
        ASSERT_TRUE(visitors.back().slot);
        in += caps.LoggedIn(visitors.back().slot, true) ? 1 : 0;
    }
    EXPECT_EQ(in, 5);
    std::vector<Held> owners;
    for (int i = 0; i < 5; ++i) {
        owners.push_back(Connect(caps, io));
        EXPECT_TRUE(caps.LoggedIn(owners.back().slot)) << i;
    }
    // Every place taken now: the next owner is refused, and nobody was closed to make room.
    owners.push_back(Connect(caps, io));
    EXPECT_FALSE(caps.LoggedIn(owners.back().slot));
    for (const Held& h : visitors)
        EXPECT_FALSE(*h.closed);
    // A visitor that leaves gives its place back to the share.
    visitors.front().slot.reset();
    Held next = Connect(caps, io);
    EXPECT_TRUE(caps.LoggedIn(next.slot, true));
}

// Where the newest login wins (the market login, which carries no credential), a login that finds every place held
// ends the oldest session and takes its place: a crowd that logged in first cannot keep a terminal out.
TEST(ConnectionCapsTest, TheNewestLoginTakesTheOldestSessionsPlace) {
    asio::io_context io;
    ConnectionCaps caps(20, 8, 0, true);
    std::vector<Held> crowd;
    for (int i = 0; i < 8; ++i) {
        crowd.push_back(Connect(caps, io));
        ASSERT_TRUE(caps.LoggedIn(crowd.back().slot));
    }
    Held terminal = Connect(caps, io);
    EXPECT_TRUE(caps.LoggedIn(terminal.slot));
    EXPECT_TRUE(*crowd[0].closed);
    for (size_t i = 1; i < crowd.size(); ++i)
        EXPECT_FALSE(*crowd[i].closed) << i;
    EXPECT_EQ(caps.Open(), 8) << "the oldest's place is given up at once, while its connection closes";
    crowd[0].slot.reset();
    EXPECT_EQ(caps.Open(), 8);
    // The terminal is no longer the newest; another login ends the next oldest, not it.
    Held another = Connect(caps, io);
    EXPECT_TRUE(caps.LoggedIn(another.slot));
    EXPECT_TRUE(*crowd[1].closed);
    EXPECT_FALSE(*terminal.closed);
}

// A connection still logging in when its login deadline comes is closed all the same (its check is then skipped).
// Before, a connection whose login was being checked at the deadline was never closed by it.
TEST(ConnectionCapsTest, TheLoginDeadlineClosesAConnectionLoggingIn) {
    asio::io_context io;
    ConnectionCaps caps(4, 4);
    Held loggingIn = Connect(caps, io), loggedIn = Connect(caps, io);
    caps.LoggingIn(loggingIn.slot, true);
    ASSERT_TRUE(caps.LoggedIn(loggedIn.slot));
    const auto until = std::chrono::steady_clock::now() + kLoginDeadline + std::chrono::seconds(30);
    while (!*loggingIn.closed && std::chrono::steady_clock::now() < until)
        io.run_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(*loggingIn.closed);
    EXPECT_FALSE(*loggedIn.closed);
    EXPECT_FALSE(caps.LoggedIn(loggingIn.slot)) << "a connection closed by the deadline does not log in";
    EXPECT_EQ(caps.Open(), 1);
}
