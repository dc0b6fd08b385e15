#pragma once

// Faults the hooks put into the trade and message servers' sessions: the next N requests matching a request code,
// an environment and an account are answered late (delay), never answered (swallow) or refused with a result code
// (reject); and how long a drop hook refuses connects (ListeningSockets closes the sockets).
//
// Threading: a SessionFaults object belongs to its server's strand.

#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include <json/value.h>

struct SessionFault {
    enum Kind { kDelay, kSwallow, kReject };
    Kind kind = kDelay;
    std::uint16_t code = 0; // 0: any request
    std::string env;        // empty: both environments
    std::string account;    // empty: any session; else the logged-in account number or the login's name
    int count = 1;
    std::int64_t delayMs = 0;
    std::uint32_t result = 0; // reject
    std::string comment;      // reject
};

// Reads a hook's body: "code" (a request code, 0 or absent for any), "env" ("demo", "real" or absent), "account"
// (a number), "count" (1 to 100,000); for delay "delay_ms" (0 to 600,000) or "swallow": true; for reject
// "result" (1 to 65,535) and "comment".
std::optional<SessionFault> ParseSessionFault(const Json::Value& body, bool reject, std::string& error);

class SessionFaults {
public:
    void Add(SessionFault fault) { m_faults.push_back(std::move(fault)); }
    // The first fault matching the request, counted down (and forgotten when used up).
    std::optional<SessionFault> Take(std::uint16_t code, const std::string& env, const std::string& account,
                                     const std::string& loginName);
    void Clear() { m_faults.clear(); }

private:
    std::list<SessionFault> m_faults;
};

// Reads "refuse_ms" (absent: 0) of a drop hook's body: 0 to 3,600,000.
bool ParseRefuseMs(const Json::Value& body, std::int64_t& refuseMs, std::string& error);
