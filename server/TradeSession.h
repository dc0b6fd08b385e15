#pragma once

// A session of the trade servers (TradeServer.cpp and its edit hooks): the connection, the account it logged in
// and the frames the delay and swallow hooks hold back. Lives on the trade component's strand.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "PasswordChecks.h"
#include "TradeServer.h"
#include "wire/Codec.h"

struct TradeServer::Session : std::enable_shared_from_this<TradeServer::Session> {
    using FramePtr = std::shared_ptr<const std::vector<std::uint8_t>>;

    std::shared_ptr<wire::Connection> conn;
    ClientSocket client;        // conn's socket, as accepted
    ConnectionCaps::Slot slot;  // this connection's place under the caps
    std::string env;            // "demo" or "real"
    std::uint64_t instance = 0; // the client's session object
    std::int64_t accountId = 0; // 0 until logged in
    std::uint32_t userId = 0;
    int groupId = 0;
    bool visitor = false;
    std::string number;
    std::atomic<int> queued{0};
    HeldFrames* held = nullptr; // the server's: frames wait there while a batch of requests is open

    // While a login's password is checked, the session's later frames wait here, in order.
    bool loginPending = false;
    std::deque<std::shared_ptr<wire::Frame>> waiting;
    int failedLogins = 0;

    // The answers of a request under a delay or swallow fault are captured; delayed ones wait in the backlog, and
    // while any wait every later frame queues behind them, so the session's order is kept.
    bool capturing = false;
    std::vector<FramePtr> captured;
    std::deque<FramePtr> backlog;
    int holds = 0;
    // The encoded frames held while a batch of requests is open, joined (HeldBytes).
    std::vector<std::uint8_t> heldBytes;

    // Room for an answer or a one-record push, taken at once instead of growing field by field.
    static constexpr std::size_t kFrameRoom = 512;
    // Room for what a batch sends one session, taken at its first frame (eight orders' answers and pushes fit).
    static constexpr std::size_t kHeldRoom = 8192;

    template <class M> void Send(const M& msg, std::uint32_t seq) {
        if (!capturing && holds == 0 && held && held->open) {
            wire::AppendFrame(HeldBytes(), msg, seq);
            return;
        }
        std::vector<std::uint8_t> frame;
        frame.reserve(kFrameRoom);
        wire::AppendFrame(frame, msg, seq);
        Put(std::make_shared<const std::vector<std::uint8_t>>(std::move(frame)));
    }
    void Put(FramePtr frame) {
        if (capturing)
            captured.push_back(std::move(frame));
        else if (holds > 0)
            backlog.push_back(std::move(frame));
        else
            Out(std::move(frame));
    }
    void Release() {
        if (holds > 0 && --holds == 0)
            while (!backlog.empty()) {
                Out(std::move(backlog.front()));
                backlog.pop_front();
            }
    }
    void Out(FramePtr frame) {
        if (held && held->open) {
            std::vector<std::uint8_t>& bytes = HeldBytes();
            bytes.insert(bytes.end(), frame->begin(), frame->end());
        } else {
            conn->SendFrame(std::move(frame));
        }
    }
    // Where frames go while a batch is open: the server's HeldFrames lists the session with its first.
    std::vector<std::uint8_t>& HeldBytes() {
        if (heldBytes.empty()) {
            held->sessions.push_back(shared_from_this());
            heldBytes.reserve(kHeldRoom);
        }
        return heldBytes;
    }
    // Hands the held frames to the connection in one piece (after the batch's commit).
    void SendHeld() {
        conn->SendFrame(std::make_shared<const std::vector<std::uint8_t>>(std::move(heldBytes)));
        heldBytes.clear();
    }
};
