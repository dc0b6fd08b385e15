/*
 * Turns the argument list into a ServerOptions or a reason to stop, without printing or exiting.
 * ParseServerCommandLine sets the defaults, walks the arguments once from left to right and stops
 * at the first error or request for help. Checks that depend on two options wait until the loop
 * has ended, so the order of options on the line does not matter to them. ParseUtcTime and
 * ParseInt convert the values and accept or refuse a text without a message of their own; the
 * caller words the error.
 */
#include "ServerOptions.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace {

// Succeeds only when the number takes up the whole text: "12x", " 12", "+12" and an empty text
// fail, as does a value too large for long long. A leading minus is accepted, so callers check the
// range.
bool ParseInt(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

} // namespace

const char* ServerUsage() {
    return "Usage: tessera-server [options]\n"
           "Runs the demo trading platform on 127.0.0.1 for the Tessera terminal.\n"
           "\n"
           "  --data DIR           folder of the database, the log and the ports file\n"
           "                       (default: server-data beside the executable; created with mode 0700)\n"
           "  --ports default|auto|FILE\n"
           "                       default: the ports of docs/demo-platform.md; auto: free ports from the system;\n"
           "                       FILE: the ports file of an earlier run. A port in use stops the start.\n"
           "  --ports-file FILE    where to write the ports once every listener is bound (default DIR/ports.json)\n"
           "  --seed N             seed of the price simulator (default 1)\n"
           "  --clock real|virtual|market\n"
           "                       the clock everything runs from (default real); market: the real clock while\n"
           "                       the metals trade, moved ahead to their next open when they do not at the start\n"
           "  --start TIME         start of the virtual clock, UTC (YYYY-MM-DDTHH:MM:SSZ or seconds); with the\n"
           "                       market clock, the real time it takes at the start instead of the system's\n"
           "  --test-hooks         serve the test hooks on the hooks port (loopback only)\n"
           "  --log-level N        1 (errors only) to 5 (everything); default 3\n"
           "  --rsa-key FILE       private key of the web login's parameters (PEM)\n"
           "                       (default: keys/private.pem in the folder above the executable's)\n"
           "  --help               this text\n"
           "\n"
           "Prints \"ready\" once every listener is bound; SIGTERM or SIGINT stops it cleanly.\n";
}

std::optional<std::int64_t> ParseUtcTime(const std::string& text) {
    long long secs = 0;
    // Digits alone are taken as seconds, so "20260302" is not a date. "2026-03-02" fails here
    // because parsing stops at the first dash.
    if (ParseInt(text, secs))
        return secs;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail[4] = {};
    // The separator is matched but not counted, so a date alone gives 3, a full time 6, and a full
    // time with something after it 7.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d%3s", &y, &mo, &d, &h, &mi, &s, tail);
    const bool dateOnly = n == 3 && text.size() == 10;
    // A zone offset such as "+01:00" leaves "+01" in tail and is refused; only Z may follow the
    // seconds.
    const bool full = n == 6 || (n == 7 && std::string(tail) == "Z");
    if (!dateOnly && !full)
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 1970)
        return std::nullopt;
    std::tm tm{};
    // tm counts years from 1900 and months from 0: March 2026 is 126 and 2. timegm reads the
    // fields as UTC, where mktime would apply the machine's time zone.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<std::int64_t>(timegm(&tm));
}

ParsedCommandLine ParseServerCommandLine(const std::vector<std::string>& args, const std::filesystem::path& exeDir) {
    ParsedCommandLine r;
    ServerOptions& o = r.options;
    o.dataDir = exeDir / "server-data";
    // For an executable in /opt/t/bin this is /opt/t/keys/private.pem.
    o.rsaKey = exeDir.parent_path() / "keys" / "private.pem";
    // A flag of its own, because "--start 0" leaves startTime equal to its default.
    bool startGiven = false;
    auto fail = [&](const std::string& message) {
        r.action = ParsedCommandLine::Action::Error;
        r.error = message;
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns at once: arguments after it are not looked at, but an error before it has
        // already won.
        if (a == "--help" || a == "-h") {
            r.action = ParsedCommandLine::Action::Help;
            return r;
        }
        if (a == "--test-hooks") {
            o.testHooks = true;
            continue;
        }
        static const char* const kWithValue[] = {"--data",  "--ports", "--ports-file", "--seed",
                                                 "--clock", "--start", "--log-level",
                                                 "--rsa-key"};
        bool known = false;
        for (const char* k : kWithValue)
            known = known || a == k;
        // Tested before the value is fetched, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (!known)
            return fail("unknown option " + a + " (see --help)");
        if (i + 1 >= args.size())
            return fail(a + " needs a value");
        // The next argument is taken as the value whatever it looks like: "--data --seed" names a
        // folder "--seed". When an option is repeated, the last value stands.
        const std::string& v = args[++i];
        long long n = 0;
        if (a == "--data") {
            if (v.empty())
                return fail("--data needs a folder");
            o.dataDir = v;
        } else if (a == "--ports") {
            if (v == "default")
                o.portMode = ServerOptions::PortMode::Default;
            else if (v == "auto")
                o.portMode = ServerOptions::PortMode::Auto;
            else {
                // Any other word is a file name. A later "--ports auto" changes portMode but
                // leaves portsIn filled, so portMode decides whether portsIn counts.
                o.portMode = ServerOptions::PortMode::File;
                o.portsIn = v;
            }
        } else if (a == "--ports-file") {
            if (v.empty())
                return fail("--ports-file needs a file name");
            o.portsOut = v;
        } else if (a == "--seed") {
            if (!ParseInt(v, n) || n < 0)
                return fail("--seed needs a number of 0 or more, not '" + v + "'");
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--clock") {
            if (v == "real")
                o.clock = ServerOptions::ClockKind::Real;
            else if (v == "virtual")
                o.clock = ServerOptions::ClockKind::Virtual;
            else if (v == "market")
                o.clock = ServerOptions::ClockKind::Market;
            else
                return fail("--clock takes real, virtual or market, not '" + v + "'");
        } else if (a == "--start") {
            const auto t = ParseUtcTime(v);
            if (!t)
                return fail("--start takes a UTC time such as 2026-03-02T08:00:00Z, not '" + v + "'");
            o.startTime = *t;
            startGiven = true;
        } else if (a == "--log-level") {
            if (!ParseInt(v, n) || n < 0 || n > 5)
                return fail("--log-level takes 0 to 5, not '" + v + "'");
            o.logLevel = static_cast<int>(n);
        } else if (a == "--rsa-key") {
            if (v.empty())
                return fail("--rsa-key needs a file name");
            o.rsaKey = v;
        }
    }
    if (startGiven && o.clock == ServerOptions::ClockKind::Real)
        return fail("--start applies to the virtual and the market clock only (--clock virtual or market)");
    // Filled in after the loop because --data may follow --ports-file or stand alone: "--data
    // /srv/t" gives /srv/t/ports.json.
    if (o.portsOut.empty())
        o.portsOut = o.dataDir / "ports.json";
    return r;
}
