#include "DemoPlatform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <json/reader.h>
#include <json/writer.h>

#include "DefaultPorts.h"
#include "Fixture.h"
#include "JsonText.h"
#include "ListeningSockets.h"
#include "MarketServer.h"
#include "MessageServer.h"
#include "OwnFiles.h"
#include "PlatformContext.h"
#include "TradeComponent.h"
#include "TradeServer.h"
#include "WebServer.h"
#include "wire/WireLog.h"

namespace {

constexpr int kPoolThreads = 3;
constexpr const char* kDatabaseFile = "platform.db"; // in the data folder, with SQLite's -wal and -shm beside it
constexpr const char* kPortsFile = "ports.json";     // the default ports file, in the data folder
constexpr int kRealClockStepMs = 100;                // the real clock's driver wakes this often
constexpr std::int64_t kVirtualStepMs = 1000;        // a virtual advance is replayed in steps of at most this
constexpr int kHistoryDays = 400;                    // price history before the first start
constexpr const char* kMarketClockSymbol = "XAUUSD"; // the market clock opens the metals' market
constexpr int kMarketClockSearchDays = 31;           // how far ahead the market clock looks for an open market
constexpr std::int64_t kLastClockTime = 253402300799; // 9999-12-31 23:59:59 UTC, the last time --start takes
// A stop lets the pool run until every listener, connection and timer is gone; past this it is cut short (a delay
// hook's answer still waiting, ...), well within the 2 s a stop is promised in.
constexpr auto kStopDrain = std::chrono::milliseconds(800);

// "2026-12-25 20:30 UTC"
std::string UtcText(std::int64_t t) {
    const std::time_t secs = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
    return text;
}

// "2 days 3 h 5 min", "40 min"
std::string DurationText(std::int64_t seconds) {
    const std::int64_t minutes = (seconds + 59) / 60;
    std::string out;
    if (minutes >= 1440)
        out += std::to_string(minutes / 1440) + (minutes / 1440 == 1 ? " day " : " days ");
    if (minutes % 1440 >= 60)
        out += std::to_string(minutes % 1440 / 60) + " h ";
    if (minutes % 60 || out.empty())
        out += std::to_string(minutes % 60) + " min ";
    out.pop_back();
    return out;
}

// The wire layer's log lines go to the server log (the sink is a plain function), limited by their format: a
// peer's port or version in a line does not make it a kind of its own.
std::atomic<ServerLog*> g_wireLog{nullptr};
void WireLogSink(int level, const char* kind, const char* line) {
    if (ServerLog* log = g_wireLog.load())
        log->Write(level, kind, line);
}

struct PortError {
    int status;
    std::string message;
};

// Reads the ports file of an earlier run: a JSON object of names to ports.
std::map<std::string, int> ReadPortsFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw PortError{2, "cannot read the ports file " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    Json::Value root;
    std::string errors;
    if (!ParseJsonText(Json::CharReaderBuilder(), text.str(), root, errors) || !root.isObject())
        throw PortError{2, "the ports file " + file.string() + " is not a JSON object of names and ports"};
    std::map<std::string, int> ports;
    for (const std::string& name : root.getMemberNames()) {
        const Json::Value& v = root[name];
        if (!v.isInt() || v.asInt() < 1 || v.asInt() > 65535)
            throw PortError{2, "the ports file " + file.string() + " gives " + name + " no port from 1 to 65535"};
        ports[name] = v.asInt();
    }
    return ports;
}

// Writes file (a name in the open folder folderFd, shown in messages as folderShown / file) by a temporary file of its
// own renamed over it.
bool WriteFileAtomically(int folderFd, const std::filesystem::path& folderShown, const std::string& file,
                         const std::string& text, std::string& error) {
    const std::string tmp = file + ".tmp-" + std::to_string(::getpid());
    {
        // A file of that name left by a run killed at this point goes first; one of another user's stays and
        // refuses the write.
        ::unlinkat(folderFd, tmp.c_str(), 0);
        std::string why;
        const int fd = OpenOwnFile(tmp, O_EXCL, why, folderFd);
        std::FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
        if (!f) {
            if (fd >= 0)
                ::close(fd);
            error = "cannot write " + (why.empty() ? (folderShown / tmp).string() : why);
            return false;
        }
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                        ::fsync(fileno(f)) == 0;
        std::fclose(f);
        if (!ok) {
            error = "cannot write " + (folderShown / tmp).string();
            ::unlinkat(folderFd, tmp.c_str(), 0);
            return false;
        }
    }
    if (::renameat(folderFd, tmp.c_str(), folderFd, file.c_str()) != 0) {
        error = "cannot rename " + (folderShown / tmp).string() + " to " + (folderShown / file).string() + ": " +
                std::strerror(errno);
        ::unlinkat(folderFd, tmp.c_str(), 0);
        return false;
    }
    return true;
}

// The process that holds the flock on the open file fd, from the system's table of locks; empty when the table does
// not tell.
std::string LockHolder(int fd) {
    struct stat st {};
    std::ifstream locks("/proc/locks");
    if (::fstat(fd, &st) != 0 || !locks)
        return {};
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:56789 0 EOF"; a waiter's line has "->" after the number.
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (fields >> number >> kind >> mode >> access >> pid >> file && kind == "FLOCK" && file == device)
            return pid;
    }
    return {};
}

// The command name of process pid ("self" for this one); empty when it cannot be read.
std::string CommandName(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// The real user id of process pid ("self" for this one), from its status; none when it cannot be read.
std::optional<uid_t> RealUser(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/status");
    for (std::string line; std::getline(in, line);) {
        unsigned long uid = 0;
        if (std::sscanf(line.c_str(), "Uid: %lu", &uid) == 1)
            return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

// Whether process pid is a platform: this program by its executable (the same file, whatever name or link it was
// started through), run by this process's real user. A program of another user's that is named like it, or set-user
// to ours, is not.
bool IsPlatform(const std::string& pid) {
    struct stat theirs {}, ours {};
    if (::stat(("/proc/" + pid + "/exe").c_str(), &theirs) != 0 || ::stat("/proc/self/exe", &ours) != 0)
        return false;
    const std::optional<uid_t> user = RealUser(pid);
    return theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino && user && *user == ::getuid();
}

// The path of process pid's program file as the system names it ("self" for this one): "<path> (deleted)" once the
// file was replaced or removed; empty when it cannot be read.
std::string ProgramPath(const std::string& pid) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/" + pid + "/exe", ec);
    return ec ? std::string() : target.string();
}

// Whether process pid is a platform of another build: run by this process's real user from a program file at this
// program's path that has since been replaced (a rebuild writes a new file there).
bool IsPlatformOfAnotherBuild(const std::string& pid) {
    const std::string ours = ProgramPath("self");
    const std::optional<uid_t> user = RealUser(pid);
    return !ours.empty() && ProgramPath(pid) == ours + " (deleted)" && user && *user == ::getuid();
}

} // namespace

struct DemoPlatform::Impl {
    // A descriptor closed when the platform goes, after every component that may use it.
    struct Descriptor {
        int fd = -1;
        ~Descriptor() {
            if (fd >= 0)
                ::close(fd);
        }
    };
    ~Impl() {
        if (ctx)
            ctx->passwordChecks.Stop(); // before the services its callbacks reach into
    }

    // The data folder as it was checked, locked (flock) while the platform runs: the lock is the folder's own, which no
    // removal or rename of a file undoes, and the system releases it when the process ends, however it ends.
    Descriptor dataFolder;
    bool portsInDataFolder = false; // the ports file is the data folder's own, written through its descriptor
    ServerOptions options;
    std::filesystem::path programDir;
    ServerLog log;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Store> store;
    asio::io_context io{kPoolThreads};
    asio::io_context tradeIo{1};
    // Keeps the trade thread running while it is idle (it listens on nothing); released by Shutdown.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> tradeWork;
    std::unique_ptr<PlatformContext> ctx;
    std::unique_ptr<HookServer> hooks;
    std::unique_ptr<WebServer> web;
    std::vector<std::unique_ptr<PlatformComponent>> components;
    std::vector<asio::strand<asio::io_context::executor_type>> strands; // one per component
    FixtureData shipped;
    std::unique_ptr<asio::steady_timer> clockTimer;
    std::int64_t clockDrivenMs = 0; // the time every component has caught up to
    std::int64_t clockAheadSeconds = 0, clockMovedFrom = 0; // what the start did to the clock (PlatformContext)
    std::mutex clockMutex;          // one clock move at a time
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false}; // from the ports file's writing to the stop
    std::unique_ptr<asio::signal_set> signals;
    std::mutex poolMutex; // guards poolEnded; poolChanged is told of it and of a stop
    std::condition_variable poolChanged;
    int poolEnded = 0;            // threads of the pool and the trade thread whose run() returned
    std::int64_t priceOrigin = 0; // the first day of the simulated history (stored in the meta table)

    int Fail(int status, const std::string& message) {
        std::fprintf(stderr, "tessera-server: %s\n", message.c_str());
        if (log.WritesFiles()) // before that the log's lines go to standard error too: the sentence once
            log.Write(1, "Start failed: " + message);
        return status;
    }

    // The data folder: its user's alone (OwnFiles.h), reached through its descriptor and named by its real path.
    bool MakeDataDir(std::string& error) {
        const std::filesystem::path real = OwnDataFolder(options.dataDir, error, dataFolder.fd);
        if (real.empty())
            return false;
        portsInDataFolder = options.portsOut == options.dataDir / kPortsFile;
        if (portsInDataFolder)
            options.portsOut = real / kPortsFile;
        options.dataDir = real;
        // What an earlier owner, or a mode since tightened, left under a name the platform writes stops the start.
        const std::pair<std::string, bool> written[] = {{"log", true},
                                                        {"uploads", true},
                                                        {kDatabaseFile, false},
                                                        {std::string(kDatabaseFile) + "-wal", false},
                                                        {std::string(kDatabaseFile) + "-shm", false},
                                                        {std::string(kDatabaseFile) + "-journal", false}};
        for (const auto& [name, folder] : written) {
            const std::string why = NotOwnEntry(name, folder, dataFolder.fd);
            if (!why.empty()) {
                error = "the data folder " + real.string() + " holds what the server may not write into: " + why +
                        "; remove it or start with another --data folder";
                return false;
            }
        }
        return true;
    }

    // One platform a data folder: a second one on it would answer logins and take orders for the same accounts.
    bool LockDataDir(std::string& error) {
        if (::flock(dataFolder.fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        const std::string folder = "the data folder " + options.dataDir.string();
        if (errno != EWOULDBLOCK) {
            error = "cannot lock " + folder + ": " + std::strerror(errno);
            return false;
        }
        // Named as the platform only when it is one: the user's own `flock`, or a process that opened the folder
        // before its mode was tightened, may hold it too.
        const std::string pid = LockHolder(dataFolder.fd);
        if (pid.empty())
            error = folder + " is locked by another process: stop it, or start this one with another --data folder";
        else if (IsPlatform(pid))
            error = folder + " is in use by the platform running as process " + pid +
                    ": stop it, or start this one with another --data folder";
        else if (IsPlatformOfAnotherBuild(pid))
            error = folder + " is in use by a platform of another build running as process " + pid +
                    " (its program file was replaced since it started): stop it, or start this one with another " +
                    "--data folder";
        else
            error = folder + " is locked by process " + pid + " (" + CommandName(pid) +
                    "), which is not a platform: end it, or start this one with another --data folder";
        return false;
    }

    std::shared_ptr<PriceSimulator> MakeSimulator() {
        auto catalog = std::make_shared<const MarketCatalog>(LoadCatalog(*store));
        auto sim = std::make_shared<PriceSimulator>(options.seed, priceOrigin, catalog);
        std::vector<PriceAnchor> anchors;
        {
            std::lock_guard<std::recursive_mutex> lock(store->Mutex());
            Statement st(store->Handle(), "SELECT code_id, from_ms, bid, frozen FROM price_overrides ORDER BY id");
            while (st.Step()) {
                PriceAnchor a;
                a.codeId = static_cast<std::uint32_t>(st.Int(0));
                a.time = st.Int(1) / 1000;
                const Instrument* inst = catalog->Find(a.codeId);
                a.bid = PriceSimulator::ToPoints(st.Double(2), inst ? inst->digits : 0);
                a.frozen = st.Int(3) != 0;
                anchors.push_back(a);
            }
        }
        sim->SetAnchors(anchors);
        return sim;
    }

    // The time the trade engine ran to, as the store holds it (0: none yet); false with the reason when the stored
    // value is not a time of the clock's range (what --start takes).
    bool ReadEngineTime(std::int64_t& ranTo, std::string& error) {
        ranTo = 0;
        const std::optional<std::string> stored = store->GetMeta("engine_time");
        if (!stored)
            return true;
        if (ParseWhole(*stored, ranTo) && ranTo >= 0 && ranTo <= kLastClockTime)
            return true;
        std::string shown = stored->substr(0, 40);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                c = '?';
        error = "the stored engine time '" + shown + (stored->size() > 40 ? "..." : "") + "' (key engine_time of " +
                "the table meta in " + (options.dataDir / kDatabaseFile).string() +
                ") is not a time from 1970-01-01 to 9999-12-31 UTC in seconds: mend or delete the key, or start " +
                "on another data folder (--data)";
        return false;
    }

    // Every start goes on from where the platform stopped: whatever the clock, it never starts behind the time the
    // trade engine ran to (an earlier start's market clock moved ahead, a virtual clock run forward), so no order is
    // stamped or dealt before one the store already holds and the engine never waits for the clock in silence.
    // The market clock: the real clock when the metals trade, else moved ahead to their next open, so a trader can
    // deal on any day and at any hour. Says what it did.
    void StartClock(std::int64_t startNow, std::int64_t ranTo) {
        std::string note;
        std::int64_t platformNow = std::max(startNow, ranTo);
        const std::string ranAhead = "the demo platform ran to " + UtcText(ranTo) + " before, ahead of the " +
                                     (clock->IsVirtual() ? "start " : "real time ") + UtcText(startNow);
        const std::string fresh = "; a platform on a new data folder (--data) starts from the ";
        if (options.clock == ServerOptions::ClockKind::Market) {
            const MarketCatalog catalog = LoadCatalog(*store);
            const Instrument* metal = catalog.FindByName(kMarketClockSymbol);
            if (!metal && !catalog.instruments.empty())
                metal = &catalog.instruments.front();
            const std::int64_t from = platformNow;
            const std::optional<std::int64_t> open =
                metal ? catalog.NextTradingTime(*metal, from, kMarketClockSearchDays * 86400LL) : std::nullopt;
            if (!open) {
                note = "the market clock found no trading time in the next " + std::to_string(kMarketClockSearchDays) +
                       " days; the platform runs on the real clock" +
                       (ranTo > startNow ? ", from where it stopped, " + UtcText(ranTo) : std::string());
            } else if (ranTo > startNow) {
                platformNow = *open;
                note = ranAhead + ", so its market goes on from where it stopped" +
                       (*open == from ? ""
                                      : ", closed then (a weekend, a holiday or the daily break), from its next open") +
                       ": it runs on a clock " + DurationText(platformNow - startNow) + " ahead, from " +
                       UtcText(platformNow) + fresh + "real time";
            } else if (*open == startNow) {
                log.Printf(2, "Market clock: the market is open at the real time %s", UtcText(startNow).c_str());
            } else {
                platformNow = *open;
                note = "the market is closed at the real time " + UtcText(startNow) +
                       " (a weekend, a holiday or the daily break), so the demo platform's market runs on a clock " +
                       DurationText(platformNow - startNow) + " ahead, from " + UtcText(platformNow) +
                       ", where it is open; start it with --clock real for the real clock";
            }
        } else if (ranTo > startNow) {
            note =
                ranAhead + (clock->IsVirtual() ? ", so its virtual clock goes on from there" + fresh + "--start time"
                                               : ", so its real clock goes on from where it stopped, " +
                                                     DurationText(ranTo - startNow) + " ahead" + fresh + "real time");
        }
        if (clock->IsVirtual()) {
            if (platformNow != startNow)
                clock->SetMs(platformNow * 1000);
        } else { // the offset so far takes the system clock to the real time taken (--start); the move adds to it
            clock->SetOffsetMs(clock->OffsetMs() + (platformNow - startNow) * 1000);
        }
        clockDrivenMs = clock->NowMs();
        if (!clock->IsVirtual()) {
            clockAheadSeconds = platformNow - startNow;
            clockMovedFrom = platformNow;
        }
        if (!note.empty()) {
            std::fprintf(stderr, "tessera-server: %s\n", note.c_str());
            log.Write(2, note);
        }
    }

    // The price origin, and the seed the data folder's prices come from: stored by the first start, kept by every
    // later one (another --seed would price the stored history, and the orders on it, anew). False with the reason
    // when a stored value is not a number.
    bool ReadStoredNumbers(std::string& error) {
        const std::string origin = store->GetMeta("price_origin").value_or("0");
        if (!ParseWhole(origin, priceOrigin)) {
            error = "the stored price origin '" + origin + "' is not a number";
            return false;
        }
        const std::optional<std::string> seed = store->GetMeta("seed");
        if (!seed) {
            store->SetMeta("seed", std::to_string(options.seed));
            return true;
        }
        std::int64_t stored = 0;
        if (!ParseWhole(*seed, stored) || stored < 0) {
            error = "the stored seed '" + *seed + "' is not a number";
            return false;
        }
        if (static_cast<std::uint64_t>(stored) != options.seed) {
            const std::string note = "the data folder's prices come from seed " + *seed + "; --seed " +
                                     std::to_string(options.seed) + " is not used";
            std::fprintf(stderr, "tessera-server: %s\n", note.c_str());
            log.Write(1, note);
            options.seed = static_cast<std::uint64_t>(stored);
        }
        return true;
    }

    static bool ParseWhole(const std::string& text, std::int64_t& out) {
        const char* end = text.data() + text.size();
        const auto [p, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc() && p == end && !text.empty();
    }

    // Lets every component catch up with the clock, in steps, each step finished by all before the next.
    void DriveClock(std::int64_t toMs, bool wait) {
        std::lock_guard<std::mutex> lock(clockMutex);
        while (clockDrivenMs < toMs && !stopping) {
            const std::int64_t from = clockDrivenMs;
            const std::int64_t to = clock->IsVirtual() ? std::min(toMs, from + kVirtualStepMs) : toMs;
            clock->SetMs(to);
            std::vector<std::future<void>> pending;
            for (size_t i = 0; i < components.size(); ++i) {
                auto done = std::make_shared<std::promise<void>>();
                pending.push_back(done->get_future());
                PlatformComponent* c = components[i].get();
                asio::post(strands[i], [c, from, to, done] { c->OnClock(from, to, [done] { done->set_value(); }); });
            }
            if (wait)
                for (auto& f : pending)
                    while (f.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                        if (stopping)
                            return;
            clockDrivenMs = to;
        }
    }

    void ScheduleRealClock() {
        clockTimer->expires_after(std::chrono::milliseconds(kRealClockStepMs));
        clockTimer->async_wait([this](const std::error_code& ec) {
            if (ec || stopping)
                return;
            // Runs on a pool thread; the wait keeps steps in order and is short (each step is one tick interval).
            DriveClock(clock->NowMs(), true);
            ScheduleRealClock();
        });
    }

    void RegisterPlatformHooks() {
        hooks->Register("clock", [this](const Json::Value& body) {
            HookResult r;
            std::string error;
            std::int64_t advance = 0;
            const bool hasAdvance = HookInt(body, "advance_ms", advance, error);
            const bool hasSet = body.isMember("set");
            if (!error.empty())
                return HookResult::Fail(error);
            if ((hasAdvance || hasSet) && !clock->IsVirtual())
                return HookResult::Fail("the clock is real: start with --clock virtual to move it");
            std::int64_t target = clock->NowMs();
            if (hasSet) {
                const auto t = body["set"].isString() ? ParseUtcTime(body["set"].asString()) : std::nullopt;
                if (!t)
                    return HookResult::Fail("\"set\" takes a UTC time such as 2026-03-02T08:00:00Z");
                target = *t * 1000;
            }
            if (hasAdvance) {
                if (advance < 0 || advance > 400LL * 86400 * 1000)
                    return HookResult::Fail("\"advance_ms\" must be from 0 to 400 days");
                target += advance;
            }
            if (target < clock->NowMs()) {
                // Backwards: jump without replaying anything.
                std::lock_guard<std::mutex> lock(clockMutex);
                clock->SetMs(target);
                clockDrivenMs = target;
            } else {
                DriveClock(target, true);
            }
            r.data["now_ms"] = Json::Int64(clock->NowMs());
            return r;
        });
        hooks->Register("price", [this](const Json::Value& body) {
            auto sim = ctx->Simulator();
            const MarketCatalog& cat = sim->Catalog();
            if (!body["symbol"].isString())
                return HookResult::Fail("\"symbol\" names an instrument (e.g. XAUUSD)");
            const Instrument* inst = cat.FindByName(body["symbol"].asString());
            if (!inst)
                return HookResult::Fail("no instrument " + body["symbol"].asString());
            const std::int64_t nowMs = clock->NowMs();
            if (body.isMember("bid")) {
                if (!body["bid"].isNumeric() || body["bid"].asDouble() <= 0)
                    return HookResult::Fail("\"bid\" must be a positive price");
                const bool frozen = body.get("freeze", false).asBool();
                store->Transaction([&](Store& s) {
                    Statement(s.Handle(), "INSERT INTO price_overrides (code_id, from_ms, bid, frozen) "
                                          "VALUES (?1, ?2, ?3, ?4)")
                        .Bind(1, static_cast<std::int64_t>(inst->codeId))
                        .Bind(2, (nowMs + 999) / 1000 * 1000)
                        .Bind(3, body["bid"].asDouble())
                        .Bind(4, frozen ? 1 : 0)
                        .Run();
                });
                std::vector<PriceAnchor> anchors = sim->Anchors();
                anchors.push_back(PriceAnchor{inst->codeId, (nowMs + 999) / 1000,
                                              PriceSimulator::ToPoints(body["bid"].asDouble(), inst->digits), frozen});
                sim->SetAnchors(anchors);
                const std::int64_t second = (nowMs + 999) / 1000;
                bool driven = false;
                {
                    std::lock_guard<std::mutex> lock(clockMutex);
                    driven = second * 1000 <= clockDrivenMs;
                }
                if (driven)
                    for (size_t i = 0; i < components.size(); ++i) {
                        PlatformComponent* c = components[i].get();
                        asio::post(strands[i], [c, code = inst->codeId, second] { c->OnPriceAnchor(code, second); });
                    }
                log.Printf(3, "Price of %s set to %.*f%s from %lld ms", inst->name.c_str(), inst->digits,
                           body["bid"].asDouble(), frozen ? " (frozen)" : "", static_cast<long long>(nowMs));
            }
            const int k = cat.IndexOf(inst->codeId);
            const SimQuote q = sim->QuoteAt(k, nowMs / 1000);
            HookResult r;
            r.data["symbol"] = inst->name;
            r.data["time"] = Json::Int64(q.last.time);
            r.data["bid"] = PriceSimulator::ToPrice(q.last.bid, inst->digits);
            r.data["ask"] = PriceSimulator::ToPrice(q.last.ask, inst->digits);
            r.data["index"] = q.last.index;
            return r;
        });
        hooks->Register("journal", [this](const Json::Value& body) {
            HookResult r;
            std::string error;
            std::int64_t since = 0;
            if (HookInt(body, "since", since, error))
                r.data["entries"] = ctx->journal.Since(static_cast<std::uint64_t>(std::max<std::int64_t>(0, since)));
            else if (!error.empty())
                return HookResult::Fail(error);
            r.data["mark"] = Json::UInt64(ctx->journal.Mark());
            return r;
        });
        hooks->Register("password_checks", [this](const Json::Value&) {
            HookResult r;
            r.data["hashed"] = Json::UInt64(ctx->passwordChecks.Hashed());
            r.data["skipped"] = Json::UInt64(ctx->passwordChecks.Skipped());
            r.data["paced"] = Json::UInt64(ctx->passwordChecks.Paced());
            r.data["stood_in"] = Json::UInt64(ctx->passwordChecks.StoodIn());
            return r;
        });
        hooks->Register("reset", [this](const Json::Value& body) {
            FixtureData data = shipped;
            FixtureError error;
            if (body.isMember("fixture") && !ApplyFixtureBody(body["fixture"], data, error))
                return HookResult::Fail("fixture: " + error.Text());
            for (auto& c : components)
                c->Reset();
            if (web)
                web->Reset();
            store->ClearAll();
            WriteFixture(*store, data);
            ctx->SetOpening(data.opening);
            ctx->SetSimulator(MakeSimulator());
            ctx->journal.Clear();
            log.Write(2, "Reset: the database was filled again from the fixture");
            return HookResult{};
        });
    }

    int Run() {
        const auto started = std::chrono::steady_clock::now();
        std::string error;
        if (!MakeDataDir(error))
            return Fail(2, error);
        if (!LockDataDir(error))
            return Fail(1, error);
        log.Open(dataFolder.fd, options.dataDir / "log", options.logLevel);
        g_wireLog = &log;
        wire::SetKindLogSink(&WireLogSink);
        static const char* const kClockNames[] = {"real", "virtual", "market"};
        log.Printf(2, "tessera-server starting: data %s, seed %llu, %s clock", options.dataDir.c_str(),
                   static_cast<unsigned long long>(options.seed), kClockNames[static_cast<int>(options.clock)]);
        const std::int64_t startMs = options.startTime ? options.startTime * 1000 : Clock::SystemNowMs();
        clock = std::make_unique<Clock>(
            options.clock == ServerOptions::ClockKind::Virtual ? Clock::Kind::Virtual : Clock::Kind::Real, startMs);
        if (options.clock == ServerOptions::ClockKind::Market)
            clock->SetOffsetMs(startMs - Clock::SystemNowMs()); // the real time taken, until the store is read
        clockDrivenMs = clock->NowMs();

        FixtureError fixtureError;
        if (!LoadFixture(programDir / "server", programDir / "config" / "visitor.ini", shipped, fixtureError))
            return Fail(2, fixtureError.Text());

        store = std::make_unique<Store>(log);
        if (!store->Open(options.dataDir / kDatabaseFile, error, dataFolder.fd))
            return Fail(2, error);
        try {
            if (store->IsEmpty()) {
                WriteFixture(*store, shipped);
                log.Write(2, "Empty database filled from the fixture");
            }
            std::int64_t ranTo = 0;
            if (!ReadEngineTime(ranTo, error))
                return Fail(2, "database: " + error);
            StartClock(startMs / 1000, ranTo);
            if (!store->GetMeta("price_origin"))
                store->SetMeta("price_origin", std::to_string(UtcDayOf(clock->Now()) - kHistoryDays * 86400LL));
            if (!ReadStoredNumbers(error))
                return Fail(2, "database: " + error);
        } catch (const StoreError& e) {
            return Fail(2, std::string("database: ") + e.what());
        }
        ctx = std::make_unique<PlatformContext>(options, log, *clock, *store, io, tradeIo);
        ctx->dataFolder = dataFolder.fd;
        ctx->clockAheadSeconds = clockAheadSeconds;
        ctx->clockMovedFrom = clockMovedFrom;
        ctx->SetOpening(shipped.opening);
        if (options.testHooks)
            ctx->journal.Enable();
        ctx->SetSimulator(MakeSimulator());
        ctx->reloadSimulator = [this] { ctx->SetSimulator(MakeSimulator()); };

        components.push_back(std::make_unique<MarketServer>(*ctx));
        auto trade = std::make_unique<TradeComponent>(*ctx);
        ctx->accountOpened = [engine = trade.get()](std::int64_t accountId) {
            engine->Run([accountId](TradeEngine& e) {
                e.LoadAccount(accountId);
                return std::vector<EngineEvent>{};
            });
        };
        components.push_back(std::make_unique<TradeServer>(*ctx, *trade));
        components.push_back(std::move(trade));
        components.push_back(std::make_unique<MessageServer>(*ctx));
        for (size_t i = 0; i < components.size(); ++i)
            strands.push_back(asio::make_strand(io));

        // Ports: every listener bound before anything is announced.
        std::map<std::string, int> fromFile;
        try {
            if (options.portMode == ServerOptions::PortMode::File)
                fromFile = ReadPortsFile(options.portsIn);
        } catch (const PortError& e) {
            return Fail(e.status, e.message);
        }
        auto portFor = [&](const std::string& name, int def) -> int {
            switch (options.portMode) {
            case ServerOptions::PortMode::Default:
                return def;
            case ServerOptions::PortMode::Auto:
                return 0;
            case ServerOptions::PortMode::File: {
                const auto it = fromFile.find(name);
                if (it == fromFile.end())
                    throw PortError{2, "the ports file " + options.portsIn.string() + " names no port for " + name};
                return it->second;
            }
            }
            return def;
        };
        Json::Value portsJson(Json::objectValue);
        std::vector<std::vector<asio::ip::tcp::acceptor>> bound(components.size());
        try {
            for (size_t i = 0; i < components.size(); ++i)
                for (const auto& spec : components[i]->Ports()) {
                    const int port = portFor(spec.name, spec.defaultPort);
                    asio::ip::tcp::acceptor acceptor(io);
                    const asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"),
                                                     static_cast<unsigned short>(port));
                    std::string error;
                    if (!Listen(io, ep, acceptor, error))
                        throw PortError{1, "port " + std::to_string(port) + " (" + spec.name +
                                               ") on 127.0.0.1 is in use or refused: " + error};
                    portsJson[spec.name] = acceptor.local_endpoint().port();
                    bound[i].push_back(std::move(acceptor));
                }
            web = std::make_unique<WebServer>(*ctx, programDir, options.rsaKey);
            {
                const int port = portFor("web", DefaultPort("web"));
                if (!web->Bind(port))
                    throw PortError{1, "port " + std::to_string(port) + " (web) on 127.0.0.1 is in use"};
                portsJson["web"] = web->Port();
            }
            if (options.testHooks) {
                hooks = std::make_unique<HookServer>(log);
                const int port = portFor("hooks", DefaultPort("hooks"));
                if (!hooks->Bind(port))
                    throw PortError{1, "port " + std::to_string(port) + " (hooks) on 127.0.0.1 is in use"};
                portsJson["hooks"] = hooks->Port();
            }
        } catch (const PortError& e) {
            return Fail(e.status, e.message);
        }

        {
            std::map<std::string, int> listening;
            for (const std::string& name : portsJson.getMemberNames())
                listening[name] = portsJson[name].asInt();
            web->SetPorts(listening);
        }
        if (hooks) {
            RegisterPlatformHooks();
            for (auto& c : components)
                c->RegisterHooks(*hooks);
            web->RegisterHooks(*hooks);
        }
        for (size_t i = 0; i < components.size(); ++i)
            components[i]->Start(std::move(bound[i]));

        signals = std::make_unique<asio::signal_set>(io, SIGINT, SIGTERM);
        signals->async_wait([this](const std::error_code& ec, int signal) {
            if (ec)
                return;
            log.Printf(2, "Signal %d: stopping", signal);
            Shutdown();
        });
        clockTimer = std::make_unique<asio::steady_timer>(io);
        if (!clock->IsVirtual())
            ScheduleRealClock();

        auto work = asio::make_work_guard(io);
        tradeWork.emplace(tradeIo.get_executor());
        std::vector<std::thread> pool;
        auto runPool = [this](asio::io_context& context) {
            context.run();
            std::lock_guard<std::mutex> lock(poolMutex);
            ++poolEnded;
            poolChanged.notify_all();
        };
        for (int i = 0; i < kPoolThreads; ++i)
            pool.emplace_back(runPool, std::ref(io));
        pool.emplace_back(runPool, std::ref(tradeIo));
        if (hooks)
            hooks->Start();
        web->Start();

        running = true;
        Json::StreamWriterBuilder wb;
        wb["indentation"] = "  ";
        const std::string portsText = Json::writeString(wb, portsJson) + "\n";
        const bool written = portsInDataFolder
                                 ? WriteFileAtomically(dataFolder.fd, options.dataDir, kPortsFile, portsText, error)
                                 : WriteFileAtomically(AT_FDCWD, {}, options.portsOut.string(), portsText, error);
        if (!written) {
            work.reset();
            Shutdown();
            JoinPool(pool);
            return Fail(1, error);
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        log.Printf(2, "Ready in %lld ms; ports %s", static_cast<long long>(ms),
                   Json::writeString(compact, portsJson).c_str());
        std::printf("ready\n");
        std::fflush(stdout);

        work.reset();
        JoinPool(pool);
        ctx->passwordChecks.Stop(); // its callbacks reach into the services
        if (hooks)
            hooks->Stop();
        web->Stop();
        components.clear();
        store->Close();
        log.Write(2, "Stopped");
        g_wireLog = nullptr;
        return 0;
    }

    // Closes the listeners and connections of every server, each by its own Stop, and wakes JoinPool. The pool keeps
    // running meanwhile, so that what each Stop hands to its strands runs too.
    void Shutdown() {
        if (stopping.exchange(true))
            return;
        running = false;
        // The hooks' thread may be inside a clock move that waits on the pool: stop the HTTP side from outside it.
        if (hooks)
            hooks->StopListening();
        if (web)
            web->StopListening();
        if (clockTimer)
            clockTimer->cancel();
        if (signals) {
            std::error_code ignored;
            signals->cancel(ignored);
        }
        for (auto& c : components)
            c->Stop();
        tradeWork.reset(); // after the stops: what they handed to the trade thread still runs
        std::lock_guard<std::mutex> lock(poolMutex);
        poolChanged.notify_all();
    }

    // Waits for the pool: until a stop, then until the pool has run out of work, at most kStopDrain.
    void JoinPool(std::vector<std::thread>& pool) {
        {
            std::unique_lock<std::mutex> lock(poolMutex);
            const int threads = static_cast<int>(pool.size());
            poolChanged.wait(lock, [&] { return stopping || poolEnded == threads; });
            const auto asked = std::chrono::steady_clock::now();
            if (poolChanged.wait_for(lock, kStopDrain, [&] { return poolEnded == threads; })) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
                log.Printf(2, "Stop: every listener, connection and timer ended in %lld ms",
                           static_cast<long long>(ms.count()));
            } else {
                log.Printf(2, "Stop: work still pending after %lld ms is dropped",
                           static_cast<long long>(kStopDrain.count()));
                io.stop();
                tradeIo.stop();
            }
        }
        for (auto& t : pool)
            t.join();
    }
};

DemoPlatform::DemoPlatform(ServerOptions options, std::filesystem::path programDir) : m(std::make_unique<Impl>()) {
    m->options = std::move(options);
    m->programDir = std::move(programDir);
}

DemoPlatform::~DemoPlatform() = default;

int DemoPlatform::Run() {
    return m->Run();
}

bool DemoPlatform::AdvanceClock(std::int64_t ms) {
    if (!m->running || !m->clock->IsVirtual() || ms < 0)
        return false;
    m->DriveClock(m->clock->NowMs() + ms, true);
    return true;
}

void DemoPlatform::Stop() {
    if (m->running)
        m->Shutdown();
}
