/*
 * Checks the JSON bodies of fault hooks and hands out the stored faults to matching requests.
 * ParseSessionFault and ParseRefuseMs report a bad body through error, and Take searches the
 * stored list and uses up one count per match.
 */
#include "SessionFaults.h"

#include "Hooks.h"

std::optional<SessionFault> ParseSessionFault(const Json::Value& body, bool reject, std::string& error) {
    SessionFault f;
    std::int64_t code = 0, count = 1, delay = 0, result = 0;
    HookInt(body, "code", code, error);
    HookInt(body, "count", count, error);
    HookInt(body, "delay_ms", delay, error);
    HookInt(body, "result", result, error);
    // The four reads share one error text, tested once here; error must therefore be empty on
    // entry, or a good body is refused.
    if (!error.empty())
        return std::nullopt;
    if (code < 0 || code > 0xFFFF) {
        error = "\"code\" is a request code (0 for any)";
        return std::nullopt;
    }
    if (count < 1 || count > 100000) {
        error = "\"count\" is 1 to 100,000";
        return std::nullopt;
    }
    f.code = static_cast<std::uint16_t>(code);
    f.count = static_cast<int>(count);
    f.env = body.get("env", "").asString();
    if (!f.env.empty() && f.env != "demo" && f.env != "real") {
        error = "\"env\" is demo or real";
        return std::nullopt;
    }
    if (body.isMember("account") && !body["account"].isString()) {
        error = "\"account\" is an account number as text";
        return std::nullopt;
    }
    f.account = body.get("account", "").asString();
    // reject decides first, so a "swallow" in a reject body has no effect; a swallow in turn skips
    // the range check of "delay_ms".
    if (reject) {
        if (result < 1 || result > 0xFFFF) {
            error = "\"result\" is a result code, 1 to 65,535";
            return std::nullopt;
        }
        f.kind = SessionFault::kReject;
        f.result = static_cast<std::uint32_t>(result);
        f.comment = body.get("comment", "").asString();
    } else if (body.get("swallow", false).asBool()) {
        f.kind = SessionFault::kSwallow;
    } else {
        if (delay < 0 || delay > 600000) {
            error = "\"delay_ms\" is 0 to 600,000";
            return std::nullopt;
        }
        f.kind = SessionFault::kDelay;
        f.delayMs = delay;
    }
    return f;
}

std::optional<SessionFault> SessionFaults::Take(std::uint16_t code, const std::string& env, const std::string& account,
                                                const std::string& loginName) {
    // Faults are tried in the order they were added, so an older broad one is used up before a
    // newer exact one.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if ((it->code && it->code != code) || (!it->env.empty() && it->env != env))
            continue;
        if (!it->account.empty() && it->account != account && it->account != loginName)
            continue;
        // Copied before the count drops, since erasing frees the entry. With a count of 2, the
        // first call leaves 1 and the second removes the fault.
        SessionFault f = *it;
        if (--it->count <= 0)
            m_faults.erase(it);
        return f;
    }
    return std::nullopt;
}

// Use refuseMs only when this returns true: after a range error it still holds the refused number.
bool ParseRefuseMs(const Json::Value& body, std::int64_t& refuseMs, std::string& error) {
    refuseMs = 0;
    HookInt(body, "refuse_ms", refuseMs, error);
    if (!error.empty())
        return false;
    if (refuseMs < 0 || refuseMs > 3600000) {
        error = "\"refuse_ms\" is 0 to 3,600,000";
        return false;
    }
    return true;
}
