// tessera-server as a process: its command line, ports, signals, folders and the determinism of its prices.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>

#include "DefaultPorts.h"
#include "MarketCatalog.h"
#include "MarketClient.h"
#include "ServerLog.h"
#include "Store.h"
#include "support/ChildProcess.h"
#include "support/DemoServer.h"
#include "wire/MarketMessages.h"

namespace {

// A listening socket on a free loopback port, held while the object lives.
struct HeldPort {
    int fd = -1;
    int port = 0;
    HeldPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 1);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~HeldPort() { close(fd); }
};

struct TempFolder {
    std::filesystem::path path = MakeTempFolder("tessera-test");
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The user a hostile program on the same machine runs as; the test makes no user of its own.
constexpr uid_t kNobody = 65534;

// Gives the entry (a link itself, not what it leads to) to nobody; false when that is not another user's here (only
// root can give an entry away, and nobody's is no other user's for nobody).
bool GiveToNobody(const std::filesystem::path& entry) {
    return geteuid() != kNobody && lchown(entry.c_str(), kNobody, kNobody) == 0;
}

std::string UserName(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return pw ? pw->pw_name : "uid " + std::to_string(uid);
}

// Starts plant in a child process of the user nobody: -1 when no other user can be taken here (not root). The child
// keeps the test's descriptors and reaches a folder through one of them, as any program of the machine reaches it by
// its path (the test's own folders are closed to other users). plant's result is the child's exit status.
pid_t StartAsNobody(const std::function<int()>& plant) {
    if (geteuid() != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(126);
        _exit(plant());
    }
    return pid;
}

// A platform started on the data folder runs and stops cleanly.
void ExpectThePlatformStartsOn(const std::filesystem::path& data) {
    DemoServer::Options o;
    o.dataDir = data;
    DemoServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    EXPECT_EQ(server.Stop(), 0);
}

// What a plant of nobody's in the folder open at folderFd achieved: 0 when every attempt was refused as it must be
// (EACCES), 1 when one got in, 2 when one failed otherwise.
int Refused(int result) {
    return result >= 0 ? 1 : errno == EACCES ? 0 : 2;
}

Json::Value Symbol(const char* name) {
    Json::Value v(Json::objectValue);
    v["symbol"] = name;
    return v;
}

Json::Value Advance(std::int64_t ms) {
    Json::Value v(Json::objectValue);
    v["advance_ms"] = Json::Int64(ms);
    return v;
}

} // namespace

TEST(ServerProcessTest, HelpAndMalformedCommandLines) {
    TempFolder cwd;
    const ServerRun help = RunServerToEnd(DemoServer::Binary(), {"--help"}, cwd.path);
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--data", "--ports", "--ports-file", "--seed", "--clock", "--start", "--test-hooks", "--log-level"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--port-base", "100"}, "unknown option --port-base"},
        {{"--clock", "fast"}, "--clock takes real, virtual or market"},
        {{"--start", "2026-03-02T08:00:00Z"}, "the virtual and the market clock only"},
        {{"--clock", "virtual", "--start", "yesterday"}, "--start takes a UTC time"},
        {{"--seed", "-3"}, "--seed needs a number"},
        {{"--log-level", "9"}, "--log-level takes 0 to 5"},
        {{"--data"}, "--data needs a value"},
    };
    for (const auto& c : bad) {
        const ServerRun run = RunServerToEnd(DemoServer::Binary(), c.args, cwd.path);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path));
}

TEST(ServerProcessTest, APortInUseStopsTheStartWithStatusOne) {
    TempFolder dir;
    HeldPort held, free1, free2;
    const int freeA = free1.port, freeB = free2.port;
    {
        // Release the two others so only the held one is taken.
        HeldPort* frees[] = {&free1, &free2};
        for (HeldPort* f : frees) {
            close(f->fd);
            f->fd = -1;
        }
    }
    const std::filesystem::path ports = dir.path / "earlier.json";
    std::ofstream(ports) << "{\"market_demo\": " << freeA << ", \"market_real\": " << held.port
                         << ", \"hooks\": " << freeB << "}\n";
    const ServerRun run = RunServerToEnd(
        DemoServer::Binary(),
        {"--ports", ports.string(), "--data", (dir.path / "data").string(), "--test-hooks", "--clock", "virtual"},
        dir.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("port " + std::to_string(held.port) + " (market_real)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("ready"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "ports.json"));

    // A ports file without a port for a listener is a broken configuration.
    std::ofstream(ports, std::ios::trunc) << "{\"market_demo\": " << freeA << "}\n";
    const ServerRun partial = RunServerToEnd(
        DemoServer::Binary(), {"--ports", ports.string(), "--data", (dir.path / "data").string()}, dir.path);
    EXPECT_EQ(partial.status, 2);
    EXPECT_NE(partial.err.find("names no port for market_real"), std::string::npos) << partial.err;

    // One nested deeper than the JSON reader goes is no ports file either.
    std::ofstream(ports, std::ios::trunc)
        << "{\"market_demo\": " << std::string(1000, '[') << std::string(1000, ']') << "}\n";
    const ServerRun deep = RunServerToEnd(
        DemoServer::Binary(), {"--ports", ports.string(), "--data", (dir.path / "data").string()}, dir.path);
    EXPECT_EQ(deep.status, 2);
    EXPECT_NE(deep.err.find("is not a JSON object of names and ports"), std::string::npos) << deep.err;
}

TEST(ServerProcessTest, StartsReadyAndStopsOnSigtermWithItsDataFolderPrivate) {
    TempFolder data;
    const std::filesystem::path dataDir = data.path / "server";
    DemoServer::Options o;
    o.dataDir = dataDir;
    DemoServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    for (const char* name : {"market_demo", "market_real", "hooks"}) {
        EXPECT_GT(server.Port(name), 0) << name;
        EXPECT_NE(server.Port(name), DefaultPort(name));
    }
    EXPECT_EQ(std::filesystem::status(dataDir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "platform.db"));
    ASSERT_TRUE(std::filesystem::exists(dataDir / "log"));
    EXPECT_FALSE(std::filesystem::is_empty(dataDir / "log"));
    EXPECT_EQ(server.Stop(), 0);
}

// An existing data folder of the server's user that only its owner reads and writes (others may enter it) keeps its
// mode, and what the server writes in it (the database, its journal, the logs, the ports file) is its user's alone
// whatever the umask.
TEST(ServerProcessTest, AnExistingDataFolderKeepsItsModeAndEveryFileInItIsPrivate) {
    TempFolder data;
    const std::filesystem::path dataDir = data.path / "open";
    std::filesystem::create_directories(dataDir);
    using std::filesystem::perms;
    const auto readable = perms::owner_all | perms::group_exec | perms::others_exec;
    std::filesystem::permissions(dataDir, readable, std::filesystem::perm_options::replace);
    const mode_t previous = umask(022);
    DemoServer::Options o;
    o.dataDir = dataDir;
    DemoServer server(o);
    std::string error;
    const bool started = server.Start(&error);
    umask(previous);
    ASSERT_TRUE(started) << error;
    EXPECT_EQ(std::filesystem::status(dataDir).permissions() & std::filesystem::perms::mask, readable);
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dataDir)) {
        ++files;
        const auto open =
            e.status().permissions() & (std::filesystem::perms::group_all | std::filesystem::perms::others_all);
        EXPECT_EQ(open, std::filesystem::perms::none) << e.path();
    }
    EXPECT_GE(files, 3);
    EXPECT_EQ(server.Stop(), 0);
}

// A data folder that another user owns, that its group or others may write to (an open, a shared sticky or a
// group-shared one), or that they may read, stops the start with status 2 and one sentence naming the folder, its
// owner and mode and what to do; nothing is written in it and its mode stays. Before, such a folder was used:
// whoever else could write into it planted links and files the platform then wrote through, and whoever could read
// it held its lock and kept the platform from starting.
TEST(ServerProcessTest, ADataFolderOthersCouldWriteToOrOpenStopsTheStartSayingWhoseItIsAndWhatToDo) {
    TempFolder dir;
    const std::string me = UserName(geteuid());
    const struct {
        mode_t mode;
        bool nobodys; // owned by nobody (only root can give it away)
        std::string problem;
        std::string remedy;
    } kCases[] = {
        {0777, false, "can be written by its group or by others", "chmod go-w "},
        {01777, false, "can be written by its group or by others", "chmod go-w "},
        {02770, false, "can be written by its group or by others", "chmod go-w "},
        {0720, false, "can be written by its group or by others", "chmod go-w "},
        {0755, false, "can be read by its group or by others, who could hold it locked", "chmod go-r "},
        {0740, false, "can be read by its group or by others, who could hold it locked", "chmod go-r "},
        {0700, true, "is not this user's (" + me + ")", "chown " + me + " "},
    };
    int run = 0;
    for (const auto& c : kCases) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
        SCOPED_TRACE(mode);
        const std::filesystem::path folder = dir.path / ("data-" + std::string(mode));
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.nobodys && !GiveToNobody(folder))
            continue; // not root: no folder of another user's can be made here
        ++run;
        const ServerRun ran =
            RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", folder.string()}, dir.path);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.out.find("ready"), std::string::npos);
        const std::string named = "the data folder " + folder.string() + " (owner " +
                                  UserName(c.nobodys ? kNobody : geteuid()) + ", mode " + mode + ") " + c.problem;
        EXPECT_NE(ran.err.find(named), std::string::npos) << ran.err;
        EXPECT_EQ(ran.err.find(named), ran.err.rfind(named)) << "said more than once: " << ran.err;
        EXPECT_NE(ran.err.find(c.remedy + folder.string()), std::string::npos) << ran.err;
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    EXPECT_GE(run, 6);
}

// A link on the way to the data folder is the user's choice (a build folder that is a link, a data folder kept on
// another disk): the platform starts on it, by an absolute or a relative path, and makes a missing data folder 0700
// in the linked place. Before, the database refused any link in its path and the start ended with status 2.
TEST(ServerProcessTest, ADataFolderReachedThroughALinkStarts) {
    TempFolder dir;
    const std::filesystem::path real = dir.path / "real";
    std::filesystem::create_directories(real / "kept");
    ::chmod((real / "kept").c_str(), 0700);
    std::filesystem::create_directory_symlink(real, dir.path / "up");
    std::filesystem::create_directory_symlink(real / "kept", dir.path / "alias");
    const struct {
        std::filesystem::path given, made;
    } kCases[] = {
        {dir.path / "up" / "data", real / "data"},
        {std::filesystem::path("up") / "relative", real / "relative"},
        {dir.path / "alias", real / "kept"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.given);
        DemoServer::Options o;
        o.dataDir = c.given;
        o.workDir = dir.path;
        DemoServer server(o);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        EXPECT_TRUE(server.Hook("price", Symbol("XAUUSD"))["ok"].asBool());
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(c.made / "platform.db"));
        EXPECT_EQ(std::filesystem::status(c.made).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
}

// A link another user planted at the data folder's name before it exists (in a shared sticky folder) is not followed:
// the start stops with status 2 and one sentence naming the link and its owner, and the folder it leads to, a private
// one of the platform's user, stays as it was. Before, the link was followed into that folder and the platform
// started there.
TEST(ServerProcessTest, ADataFolderReachedThroughAnotherUsersLinkStopsTheStart) {
    TempFolder dir;
    const std::filesystem::path shared = dir.path / "shared", own = dir.path / "private", link = shared / "data";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::filesystem::create_directory(own);
    ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(own, link);
    if (!GiveToNobody(link))
        GTEST_SKIP() << "only root can give a link to another user here";
    for (const std::filesystem::path& given : {link, link / "inner"}) {
        SCOPED_TRACE(given);
        const ServerRun ran =
            RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", given.string()}, dir.path);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.out.find("ready"), std::string::npos);
        const std::string said = "the data folder " + given.string() +
                                 " is reached through a link of another user: " + link.string() +
                                 " is a link of another user's (" + UserName(kNobody) + ")";
        EXPECT_NE(ran.err.find(said), std::string::npos) << ran.err;
        EXPECT_TRUE(std::filesystem::is_empty(own));
    }
}

// Another user swaps the data folder's name with a link of theirs to a private folder of the server's user, over and
// over (nobody exchanging the two names in the folder's parent), while the platform starts on the name again and
// again: in a shared sticky parent (the name is nobody's own folder or nobody's link) and in a group-shared one (the
// name is the platform's own data folder or nobody's link, nobody in the group). Each start is refused (the first
// for nobody's folder or link, the second for a parent where another user renames entries) and the private folder
// stays empty. Before, the path was checked by one walk and opened by another: 20 of 150 starts (sticky) and 11 of
// 100 (group-shared) ran in the private folder.
TEST(ServerProcessTest, AnotherUsersLinkSwappedInDuringStartsNeverLeadsThePlatformElsewhere) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    constexpr int kStarts = 40;
    const auto kBound = std::chrono::seconds(120);
    const struct {
        const char* parent;
        mode_t mode;
        bool ownFolder; // the data folder is the platform's own (else nobody's)
    } kCases[] = {{"sticky", 01777, false}, {"group-shared", 02770, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.parent);
        TempFolder dir;
        const std::filesystem::path shared = dir.path / "shared", own = dir.path / "private", data = shared / "data";
        std::filesystem::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), 0, kNobody), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.mode), 0);
        std::filesystem::create_directory(own);
        ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
        std::filesystem::create_directory(data);
        ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
        std::filesystem::create_directory_symlink(own, shared / "alt");
        ASSERT_TRUE(GiveToNobody(shared / "alt"));
        if (!c.ownFolder)
            ASSERT_TRUE(GiveToNobody(data));
        const int sharedFd = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int dataFd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(sharedFd, 0);
        ASSERT_GE(dataFd, 0);

        // Nobody swaps the two names until the test closes its end of the pipe; it reports how often it did.
        int stopSwapping[2], report[2];
        ASSERT_EQ(::pipe2(stopSwapping, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        ASSERT_EQ(::fcntl(stopSwapping[0], F_SETFL, O_NONBLOCK), 0);
        const pid_t swapper = StartAsNobody([&] {
            ::close(stopSwapping[1]);
            long swaps = 0;
            char byte = 0;
            while (::read(stopSwapping[0], &byte, 1) < 0 && errno == EAGAIN)
                swaps += ::renameat2(sharedFd, "data", sharedFd, "alt", RENAME_EXCHANGE) == 0;
            return ::write(report[1], &swaps, sizeof swaps) == sizeof swaps ? 0 : 1;
        });
        ASSERT_GT(swapper, 0);
        ::close(stopSwapping[0]);
        ::close(report[1]);

        int refused = 0, ranOwn = 0, ranElsewhere = 0, starts = 0;
        const auto until = std::chrono::steady_clock::now() + kBound;
        for (; starts < kStarts && std::chrono::steady_clock::now() < until; ++starts) {
            ::unlinkat(dataFd, "ports.json", 0);
            std::filesystem::remove(dir.path / "server.out"); // the last start's
            const pid_t platform = Spawn(DemoServer::Binary(), {"--ports", "auto", "--data", data.string()}, dir.path,
                                         dir.path / "server.out", dir.path / "server.err");
            bool ready = false;
            int status = -2;
            for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                 !ready && (status = WaitForChild(platform, 0)) == -2 && std::chrono::steady_clock::now() < end;
                 std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
                std::ifstream out(dir.path / "server.out");
                ready = std::string(std::istreambuf_iterator<char>(out), {}).find("ready") != std::string::npos;
            }
            // Where it ran: its own folder holds the ports file it wrote; anything in the private folder is elsewhere.
            bool elsewhere = !std::filesystem::is_empty(own);
            if (ready) {
                ::kill(platform, SIGTERM);
                status = WaitForChild(platform, 10000);
                EXPECT_EQ(status, 0);
                struct stat st {};
                const bool inItsFolder =
                    ::fstatat(dataFd, "ports.json", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
                elsewhere = elsewhere || !inItsFolder;
                ranOwn += !elsewhere;
            } else {
                EXPECT_EQ(status, 2);
                refused += status == 2 && !elsewhere;
            }
            ranElsewhere += elsewhere;
            for (const auto& e : std::filesystem::directory_iterator(own))
                std::filesystem::remove_all(e.path());
        }
        ::close(stopSwapping[1]);
        long swaps = 0;
        EXPECT_EQ(::read(report[0], &swaps, sizeof swaps), static_cast<ssize_t>(sizeof swaps));
        ::close(report[0]);
        EXPECT_EQ(WaitForChild(swapper, 10000), 0);
        EXPECT_GT(swaps, 0);
        EXPECT_EQ(ranElsewhere, 0);
        EXPECT_EQ(refused, starts);
        RecordProperty(std::string(c.parent) + "_starts", starts);
        RecordProperty(std::string(c.parent) + "_ran_in_own_folder", ranOwn);
        RecordProperty(std::string(c.parent) + "_refused", refused);
        RecordProperty(std::string(c.parent) + "_swaps", static_cast<int>(swaps));
        ::close(dataFd);
        ::close(sharedFd);
    }
}

// The same race where the start must succeed: in a parent no other user can rename in, the data folder's name is a
// link of the user's own, flipped between two of the user's folders over and over while the platform starts on it
// again and again. Every start runs, and runs whole in one of the two folders (its ports file, its database and its
// log where it was told to be at one moment), never split between them nor anywhere else.
TEST(ServerProcessTest, AUsersOwnLinkFlippedDuringStartsRunsThePlatformInOneOfItsFolders) {
    constexpr int kStarts = 20;
    const auto kBound = std::chrono::seconds(90);
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    const std::filesystem::path first = dir.path / "first", second = dir.path / "second", data = dir.path / "data";
    for (const auto& folder : {first, second}) {
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    std::filesystem::create_directory_symlink(first, data);
    std::filesystem::create_directory_symlink(second, dir.path / "flip");
    const int parentFd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parentFd, 0);
    int stopFlipping[2];
    ASSERT_EQ(::pipe2(stopFlipping, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(stopFlipping[0], F_SETFL, O_NONBLOCK), 0);
    const pid_t flipper = fork();
    if (flipper == 0) {
        ::close(stopFlipping[1]);
        char byte = 0;
        while (::read(stopFlipping[0], &byte, 1) < 0 && errno == EAGAIN)
            ::renameat2(parentFd, "data", parentFd, "flip", RENAME_EXCHANGE);
        _exit(0);
    }
    ASSERT_GT(flipper, 0);
    ::close(stopFlipping[0]);

    // What a folder holds of the platform: its ports file, and how long its log folder's files are together.
    const auto logBytes = [](const std::filesystem::path& folder) {
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder / "log", ec))
            bytes += e.file_size(ec);
        return bytes;
    };
    int ran = 0, split = 0, starts = 0, ranInFirst = 0;
    const auto until = std::chrono::steady_clock::now() + kBound;
    for (; starts < kStarts && std::chrono::steady_clock::now() < until; ++starts) {
        const std::uintmax_t logged[2] = {logBytes(first), logBytes(second)};
        for (const auto& folder : {first, second})
            std::filesystem::remove(folder / "ports.json");
        std::filesystem::remove(dir.path / "server.out");
        const pid_t platform = Spawn(DemoServer::Binary(), {"--ports", "auto", "--data", data.string()}, dir.path,
                                     dir.path / "server.out", dir.path / "server.err");
        bool ready = false;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             !ready && WaitForChild(platform, 0) == -2 && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
            std::ifstream out(dir.path / "server.out");
            ready = std::string(std::istreambuf_iterator<char>(out), {}).find("ready") != std::string::npos;
        }
        if (!ready) {
            std::ifstream err(dir.path / "server.err");
            ADD_FAILURE() << "start " << starts << " did not run: " << std::string(std::istreambuf_iterator<char>(err), {});
            WaitForChild(platform, 10000);
            continue;
        }
        ::kill(platform, SIGTERM);
        EXPECT_EQ(WaitForChild(platform, 10000), 0);
        ++ran;
        const bool inFirst = std::filesystem::exists(first / "ports.json");
        const bool inSecond = std::filesystem::exists(second / "ports.json");
        const std::filesystem::path& used = inFirst ? first : second;
        const bool whole = inFirst != inSecond && std::filesystem::exists(used / "platform.db") &&
                           logBytes(used) > logged[inFirst ? 0 : 1] &&
                           logBytes(inFirst ? second : first) == logged[inFirst ? 1 : 0];
        split += !whole;
        ranInFirst += whole && inFirst;
    }
    ::close(stopFlipping[1]);
    EXPECT_EQ(WaitForChild(flipper, 10000), 0);
    ::close(parentFd);
    EXPECT_EQ(ran, starts);
    EXPECT_EQ(split, 0) << "a start wrote into both folders, or into neither";
    // Both folders were used: the link flipped under the starts.
    EXPECT_GT(ranInFirst, 0);
    EXPECT_LT(ranInFirst, ran);
    RecordProperty("starts", starts);
    RecordProperty("ran_in_first", ranInFirst);
}

// A data folder is used only when no one but root and the server's user can rename the entries of a folder on the way
// to it, a link's target's included: in a group-shared parent (2770 root:nogroup) holding root's data folder, nobody,
// in that group, moves it aside and puts root's own folder or root's own link to a private folder in its place; a
// parent of nobody's; a link of root's into the group-shared folder. Each start stops with status 2 and one sentence
// naming the folder that allows it and what to do, and root's folders stay as they were. A sticky parent and one
// writable by root's group alone hold. Before, the walk took folders and links by their owner and checked only the
// last folder: the start ran in root's `backups` and made its database, ports file and log there (13 of 20 starts in a
// loop ran in the private folder through root's own link).
TEST(ServerProcessTest, AFolderOnTheWayWhoseEntriesAnotherUserCanRenameStopsTheStart) {
    if (geteuid() != 0 || !getpwuid(kNobody))
        GTEST_SKIP() << "only root can start a process of another user (nobody) and give folders away";
    TempFolder dir;
    const std::filesystem::path shared = dir.path / "shared", backups = shared / "backups", vault = dir.path / "vault",
                                theirs = dir.path / "theirs", up = dir.path / "up";
    for (const auto& folder : {shared, shared / "data", backups, vault, theirs, theirs / "data"}) {
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    std::ofstream(backups / "kept") << "root's";
    std::filesystem::create_directory_symlink(vault, shared / "current");
    std::filesystem::create_directory_symlink(shared, up);
    ASSERT_EQ(::chown(shared.c_str(), 0, kNobody), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
    const int sharedFd = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(sharedFd, 0);
    // Nobody's renames in the shared folder, as the group allows them.
    const auto asNobody = [&](std::vector<std::pair<const char*, const char*>> renames) {
        const pid_t pid = StartAsNobody([&] {
            for (const auto& [from, to] : renames)
                if (::renameat(sharedFd, from, sharedFd, to) != 0)
                    return 1;
            return 0;
        });
        return WaitForChild(pid, 10000);
    };
    const std::string groupShared = "is reached through the folder " + shared.string() + " (owner root, mode 2770), " +
                                    "which its group or others may write to: another user could rename what is in "
                                    "it and put another folder in the data folder's place; let its owner alone write "
                                    "to it (chmod go-w " +
                                    shared.string() + ")";
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> renames; // nobody's, before the start
        std::filesystem::path given;
        std::string said;
        const char* backupsAt; // the name root's backups have then
    } kCases[] = {
        {"root's backups moved to the name",
         {{"data", "aside"}, {"backups", "data"}},
         shared / "data",
         groupShared,
         "data"},
        {"root's link moved to the name",
         {{"data", "backups"}, {"current", "data"}},
         shared / "data",
         groupShared,
         "backups"},
        {"through root's link into the shared folder", {}, up / "backups", groupShared, "backups"},
        {"in a folder of nobody's",
         {},
         theirs / "data",
         "is reached through the folder " + theirs.string() + " (owner " + UserName(kNobody) +
             ", mode 0755), another user's, who could rename what is in it",
         "backups"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(asNobody(c.renames), 0);
        const ServerRun ran =
            RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", c.given.string()}, dir.path);
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.out.find("ready"), std::string::npos);
        EXPECT_NE(ran.err.find("the data folder " + c.given.string() + " " + c.said), std::string::npos) << ran.err;
        EXPECT_TRUE(std::filesystem::is_empty(vault));
        EXPECT_TRUE(std::filesystem::is_empty(theirs / "data"));
        std::vector<std::string> keptHas;
        for (const auto& e : std::filesystem::directory_iterator(shared / c.backupsAt))
            keptHas.push_back(e.path().filename().string());
        EXPECT_EQ(keptHas, std::vector<std::string>{"kept"}) << "root's backups were written into";
    }
    ::close(sharedFd);

    // What holds: the data folder's parent sticky (each entry renamed only by its owner), or writable by root's own
    // group, which no one else is in.
    for (const mode_t mode : {mode_t{01777}, mode_t{0775}}) {
        char named[8];
        std::snprintf(named, sizeof named, "%04o", static_cast<unsigned>(mode));
        SCOPED_TRACE(named);
        const std::filesystem::path parent = dir.path / named;
        std::filesystem::create_directory(parent);
        ASSERT_EQ(::chown(parent.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(parent.c_str(), mode), 0);
        DemoServer::Options o;
        o.dataDir = parent / "data";
        DemoServer server(o);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(parent / "data" / "platform.db"));
    }
}

// One platform a data folder: a second start on the folder a running one uses stops with status 1 and one sentence
// naming the folder and the running platform's process, and changes nothing; once the first is killed (SIGKILL, no
// chance to clean up) a start on the folder goes at once, the system having released the lock. Before, both ran:
// both answered logins and took orders for the same accounts, and one failed a commit on a duplicate deal id.
TEST(ServerProcessTest, ASecondPlatformOnADataFolderInUseIsRefusedUntilTheFirstEnds) {
    TempFolder dir;
    const std::filesystem::path data = dir.path / "data", portsFile = data / "ports.json";
    const pid_t first = Spawn(DemoServer::Binary(), {"--ports", "auto", "--data", data.string()}, dir.path,
                              dir.path / "first.out", dir.path / "first.err");
    bool ready = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !ready && std::chrono::steady_clock::now() < until && WaitForChild(first, 0) == -2;
         std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        ready = std::filesystem::is_regular_file(portsFile);
    ASSERT_TRUE(ready);
    const auto log = std::filesystem::directory_iterator(data / "log")->path();
    const auto logBytes = std::filesystem::file_size(log);

    // By its name, and after whatever the folder's user removes or renames in it or of it: the lock is the folder's
    // own (before, removing platform.lock, which stayed after every stop with the last process id in it, let a
    // second platform start beside the first).
    const std::filesystem::path moved = dir.path / "moved";
    for (const std::filesystem::path& given : {data, moved}) {
        SCOPED_TRACE(given);
        if (given == moved) {
            for (const auto& e : std::filesystem::directory_iterator(data))
                if (e.is_regular_file() && e.path().filename().string().rfind("platform.db", 0) != 0)
                    std::filesystem::remove(e.path());
            std::filesystem::rename(data, moved);
        }
        const ServerRun second =
            RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", given.string()}, dir.path);
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.out.find("ready"), std::string::npos);
        const std::string said = "the data folder " + std::filesystem::canonical(given).string() +
                                 " is in use by the platform running as process " + std::to_string(first) + ":";
        EXPECT_NE(second.err.find(said), std::string::npos) << second.err;
        EXPECT_EQ(std::filesystem::file_size(given / "log" / log.filename()), logBytes)
            << "the second start wrote into the running one's log";
    }

    ::kill(first, SIGKILL);
    WaitForChild(first, 10000);
    DemoServer::Options o;
    o.dataDir = moved;
    DemoServer again(o);
    std::string error;
    ASSERT_TRUE(again.Start(&error)) << error;
    EXPECT_TRUE(again.Hook("price", Symbol("XAUUSD"))["ok"].asBool());
    EXPECT_EQ(again.Stop(), 0);
}

// No other user can keep the platform from starting by holding its data folder locked: nobody opens a readable (0755)
// data folder of root's and locks it, as `flock -n <data> sleep 30` does; the start stops with status 2 saying the
// folder can be read by others and what to do, never naming nobody's process as the platform. With the folder
// tightened (0700) while nobody still holds it, the start stops with status 1 naming the process and saying it is no
// platform; once nobody lets go, nobody cannot open the folder again and the platform starts. Before, the 0755 folder
// was accepted and root's start ended with status 1 naming nobody's process as "the platform".
TEST(ServerProcessTest, AnotherUserCannotHoldTheDataFolderLockedNorPassForThePlatform) {
    if (geteuid() != 0 || !getpwuid(kNobody))
        GTEST_SKIP() << "only root can start a process of another user (nobody)";
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0); // nobody may look the data folder up in it
    const std::filesystem::path data = dir.path / "data";
    std::filesystem::create_directory(data);
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    const int dirFd = ::open(dir.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    int locked[2], letGo[2];
    ASSERT_EQ(::pipe2(locked, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(letGo, O_CLOEXEC), 0);
    // Nobody locks the folder, holds it until the test closes its end of letGo, then tries to open it again: 0 when
    // that is refused (EACCES).
    const pid_t holder = StartAsNobody([&] {
        ::close(letGo[1]);
        const int fd = ::openat(dirFd, "data", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (::write(locked[1], &held, 1) != 1)
            return 2;
        char byte = 0;
        while (::read(letGo[0], &byte, 1) > 0) {
        }
        ::close(fd);
        return Refused(::openat(dirFd, "data", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    });
    ASSERT_GT(holder, 0);
    ::close(letGo[0]);
    ::close(locked[1]);
    char held = 0;
    ASSERT_EQ(::read(locked[0], &held, 1), 1);
    ::close(locked[0]);
    ASSERT_EQ(held, 'y') << "nobody could not lock the readable folder";

    const auto start = [&] {
        return RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", data.string()}, dir.path);
    };
    const ServerRun readable = start();
    EXPECT_EQ(readable.status, 2);
    EXPECT_NE(readable.err.find("the data folder " + data.string() +
                                " (owner root, mode 0755) can be read by its group or by others, who could hold it "
                                "locked and keep the platform from starting: let its owner alone read it (chmod go-r " +
                                data.string() + ")"),
              std::string::npos)
        << readable.err;
    EXPECT_EQ(readable.err.find("the platform running as"), std::string::npos) << readable.err;

    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    const ServerRun stillHeld = start();
    EXPECT_EQ(stillHeld.status, 1);
    EXPECT_NE(stillHeld.err.find("the data folder " + data.string() + " is locked by process " +
                                 std::to_string(holder) + " ("),
              std::string::npos)
        << stillHeld.err;
    EXPECT_NE(stillHeld.err.find("), which is not a platform: end it"), std::string::npos) << stillHeld.err;
    EXPECT_EQ(stillHeld.err.find("the platform running as"), std::string::npos) << stillHeld.err;
    EXPECT_TRUE(std::filesystem::is_empty(data));

    ::close(letGo[1]);
    EXPECT_EQ(WaitForChild(holder, 10000), 0) << "nobody opened the 0700 folder";
    ::close(dirFd);
    ExpectThePlatformStartsOn(data);
}

// A program of nobody's named like the platform is not called the platform: nobody opens a readable (0755) data
// folder (an older build's), locks it and runs a set-user-root program through a link named tessera-server, keeping
// the lock; root tightens the folder to 0700 as the first refusal says, and its start is refused naming the process
// as no platform. Before, the process's name and its owner (root, by the set-user bit) passed it for the platform.
TEST(ServerProcessTest, AProgramOfAnotherUserNamedLikeThePlatformIsNotCalledThePlatform) {
    if (geteuid() != 0 || !getpwuid(kNobody))
        GTEST_SKIP() << "only root can start a process of another user (nobody)";
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
    const std::filesystem::path data = dir.path / "data";
    std::filesystem::create_directory(data);
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    // A set-user-root program that waits, and a link to it named as the platform is.
    const std::filesystem::path program = dir.path / "waiter";
    std::filesystem::copy_file("/bin/sleep", program);
    ASSERT_EQ(::chmod(program.c_str(), 04755), 0);
    const std::filesystem::path link = dir.path / "tessera-server";
    std::filesystem::create_symlink(program.filename(), link);
    const int dirFd = ::open(dir.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    int locked[2];
    ASSERT_EQ(::pipe2(locked, O_CLOEXEC), 0);
    const pid_t holder = StartAsNobody([&] {
        const int fd = ::openat(dirFd, "data", O_RDONLY | O_DIRECTORY); // kept across the exec
        const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (::write(locked[1], &held, 1) != 1 || held != 'y')
            return 2;
        // Through the folder's descriptor: the test's own temporary root is closed to nobody.
        char* const args[] = {const_cast<char*>("tessera-server"), const_cast<char*>("60"), nullptr};
        char* const noEnvironment[] = {nullptr};
        ::syscall(SYS_execveat, dirFd, "tessera-server", args, noEnvironment, 0);
        return 3;
    });
    ASSERT_GT(holder, 0);
    ::close(locked[1]);
    char held = 0;
    ASSERT_EQ(::read(locked[0], &held, 1), 1);
    ::close(locked[0]);
    ASSERT_EQ(held, 'y') << "nobody could not lock the readable folder";
    // Once the link runs, the process is named tessera-server; it runs as root only where set-user programs work.
    std::string name;
    for (int i = 0; i < 500 && name != "tessera-server"; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        std::getline(std::ifstream("/proc/" + std::to_string(holder) + "/comm"), name);
    ASSERT_EQ(name, "tessera-server");
    struct stat proc {};
    ASSERT_EQ(::stat(("/proc/" + std::to_string(holder)).c_str(), &proc), 0);
    if (proc.st_uid != 0) {
        ::kill(holder, SIGKILL);
        WaitForChild(holder, 10000);
        ::close(dirFd);
        GTEST_SKIP() << "set-user programs do not run as their owner in " << dir.path;
    }

    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    const ServerRun refused = RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", data.string()}, dir.path);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the data folder " + data.string() + " is locked by process " + std::to_string(holder) +
                               " (tessera-server), which is not a platform: end it"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("the platform running as"), std::string::npos) << refused.err;

    ::kill(holder, SIGKILL);
    WaitForChild(holder, 10000);
    ::close(dirFd);
    ExpectThePlatformStartsOn(data);
}

TEST(ServerProcessTest, ASigtermClosesEveryServersListenersAndConnectionsBeforeThePoolEnds) {
    DemoServer server;
    ASSERT_TRUE(server.Start());
    // A logged-in market client with an answer held back for ten minutes, and connections past their hello to the
    // trade and message ports: each server has listeners and connections, the market one a timer too, to end.
    MarketClient market(server.Port("market_demo"));
    ASSERT_TRUE(market.Hello());
    ASSERT_TRUE(market.Send(wire::LoginMessage{"31000001"}, 1));
    ASSERT_TRUE(market.NextOf(wire::kCodeDictionary));
    Json::Value delay(Json::objectValue);
    delay["request"] = "bar_request";
    delay["delay_ms"] = 600000;
    ASSERT_TRUE(server.Hook("market_delay", delay)["ok"].asBool());
    wire::BarRequest bars;
    bars.nId = 9;
    bars.nCodeId = static_cast<std::int32_t>(PackCodeText("101"));
    bars.nPeriod = 1;
    bars.sCount = 10;
    ASSERT_TRUE(market.Send(bars, 9));
    std::vector<std::unique_ptr<MarketClient>> sessions;
    for (const char* port : {"trade_demo", "message_demo", "trade_real", "message_real"}) {
        sessions.push_back(std::make_unique<MarketClient>(server.Port(port)));
        ASSERT_TRUE(sessions.back()->Hello(wire::kSideSession)) << port; // taken by the server
    }
    const std::filesystem::path log = server.DataDir() / "log";

    EXPECT_EQ(server.Stop(), 0);
    for (const auto& c : sessions)
        EXPECT_TRUE(c->ClosedByPeer(100));
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(log)) {
        std::ifstream in(e.path());
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    // Each server's Stop ran, and the pool ended by running out of work: nothing was left open or pending.
    EXPECT_NE(text.find("Market: stopped, connections closed: 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Message: stopped, connections closed: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Stop: every listener, connection and timer ended in"), std::string::npos) << text;
    EXPECT_EQ(text.find("work still pending"), std::string::npos) << text;
}

TEST(ServerProcessTest, ARunInAnEmptyWorkingFolderLeavesItEmpty) {
    TempFolder cwd;
    DemoServer::Options o;
    o.workDir = cwd.path;
    DemoServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    EXPECT_TRUE(server.Hook("clock", Advance(5000))["ok"].asBool());
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path));
}

TEST(ServerProcessTest, TheSameSeedAndClockGiveTheSamePricesAcrossServersAndRestarts) {
    const char* symbols[] = {"XAUUSD", "XAGUSD", "EURUSD", "USDJPY", "HK50", "USDCNY"};
    auto prices = [&](DemoServer& s) {
        std::vector<std::string> out;
        for (int step = 0; step < 3; ++step) {
            EXPECT_TRUE(s.Hook("clock", Advance(37000))["ok"].asBool());
            for (const char* sym : symbols) {
                const Json::Value q = s.Hook("price", Symbol(sym));
                EXPECT_TRUE(q["ok"].asBool()) << q.toStyledString();
                out.push_back(std::string(sym) + " " + q["time"].asString() + " " + q["bid"].asString() + " " +
                              q["ask"].asString() + " " + q["index"].asString());
            }
        }
        return out;
    };
    DemoServer a, b;
    DemoServer::Options other;
    other.seed = 2;
    DemoServer c(other);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    ASSERT_TRUE(c.Start());
    const auto pa = prices(a);
    EXPECT_EQ(pa, prices(b));
    EXPECT_NE(pa, prices(c));

    // A price override survives a crash: kill -9 and a restart on the same folder give the same prices.
    Json::Value set = Symbol("XAUUSD");
    set["bid"] = 2700.55;
    ASSERT_TRUE(a.Hook("price", set)["ok"].asBool());
    a.Hook("clock", Advance(90000));
    const Json::Value before = a.Hook("price", Symbol("EURUSD"));
    const Json::Value goldBefore = a.Hook("price", Symbol("XAUUSD"));
    a.Kill();
    DemoServer::Options same;
    same.dataDir = a.DataDir();
    same.start = "2026-03-02T08:03:21Z"; // where a stood: 08:00:00 + 3 x 37 s + 90 s
    DemoServer restarted(same);
    ASSERT_TRUE(restarted.Start());
    const Json::Value after = restarted.Hook("price", Symbol("EURUSD"));
    const Json::Value goldAfter = restarted.Hook("price", Symbol("XAUUSD"));
    EXPECT_EQ(before["bid"], after["bid"]);
    EXPECT_EQ(before["index"], after["index"]);
    EXPECT_EQ(goldBefore["bid"], goldAfter["bid"]);
    EXPECT_EQ(goldBefore["index"], goldAfter["index"]);
}

TEST(ServerProcessTest, ADamagedDatabaseIsMovedAsideAndAFreshOneUsed) {
    TempFolder data;
    const std::filesystem::path dir = data.path / "d";
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    std::ofstream(dir / "platform.db", std::ios::binary) << std::string(8192, 'x');
    DemoServer::Options o;
    o.dataDir = dir;
    DemoServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    EXPECT_TRUE(server.Hook("price", Symbol("XAUUSD"))["ok"].asBool());
    EXPECT_EQ(server.Stop(), 0);
    bool aside = false;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        aside = aside || e.path().filename().string().rfind("platform.db.bad-", 0) == 0;
    EXPECT_TRUE(aside);
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(dir / "log")) {
        std::ifstream in(e.path());
        log.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("fails its integrity check"), std::string::npos) << log;
}

TEST(ServerProcessTest, ABrokenFixtureOrVisitorFileStopsTheStartNamingFileAndLine) {
    const std::string deepDigits = "\"digits\": " + std::string(1000, '[') + std::string(1000, ']');
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"server/calendar.json", "\"winter\": [\"23:00\", \"22:00\"]", "\"winter\": [\"24:00\", \"22:00\"]",
         "server/calendar.json:5: a time of day \"HH:MM\" is expected"},
        {"server/instruments.json", "\"digits\": 3", "\"digits\": 3,,", "server/instruments.json:4: not valid JSON"},
        // Nested deeper than the JSON reader goes: the reader names no line.
        {"server/instruments.json", "\"digits\": 3", deepDigits.c_str(), "server/instruments.json: not valid JSON"},
        {"server/accounts.json", "\"group\": 2, \"user_name\": \"Demo One\"",
         "\"group\": 1, \"user_name\": \"Demo One\"",
         "server/accounts.json:13: group 1 is not a group of the real environment"},
        {"config/visitor.ini", "Password=guest888", "Password=Guest 888", "config/visitor.ini:5: [Visitor] Password"},
    };
    for (const auto& c : cases) {
        TempFolder program;
        std::filesystem::copy_file(DemoServer::Binary(), program.path / "tessera-server");
        std::filesystem::create_directories(program.path / "config");
        std::filesystem::copy(DemoServer::ProgramDir() / "server", program.path / "server");
        std::filesystem::copy_file(DemoServer::ProgramDir() / "config" / "visitor.ini",
                                   program.path / "config" / "visitor.ini");
        const std::filesystem::path target = program.path / c.file;
        std::ifstream in(target);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.file << ": " << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        std::ofstream(target, std::ios::trunc) << text;

        const ServerRun run =
            RunServerToEnd(program.path / "tessera-server",
                           {"--ports", "auto", "--data", (program.path / "data").string()}, program.path);
        EXPECT_EQ(run.status, 2) << c.file;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(program.path / "data" / "platform.db")) << c.file;
    }
}

TEST(ServerProcessTest, TheFirstSeedStaysWithTheDataFolder) {
    TempFolder data;
    DemoServer::Options o;
    o.dataDir = data.path / "d";
    std::string first;
    {
        DemoServer server(o);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.Hook("clock", Advance(37000))["ok"].asBool());
        first = server.Hook("price", Symbol("XAUUSD"))["bid"].asString();
        EXPECT_EQ(server.Stop(), 0);
    }
    o.seed = 2;
    DemoServer again(o);
    ASSERT_TRUE(again.Start());
    // The clock goes on from where the first start stopped, 37 s after the start.
    EXPECT_EQ(again.Hook("price", Symbol("XAUUSD"))["bid"].asString(), first);
    EXPECT_NE(again.StandardError().find("prices come from seed 1; --seed 2 is not used"), std::string::npos)
        << again.StandardError();
    // The reset hook fills the database again and keeps the seed.
    ASSERT_TRUE(again.Hook("reset")["ok"].asBool());
    EXPECT_EQ(again.Stop(), 0);
    DemoServer third(o);
    ASSERT_TRUE(third.Start());
    EXPECT_NE(third.StandardError().find("prices come from seed 1"), std::string::npos);
}

namespace {

// Sets a value of the meta table of a stopped platform's store.
void PlantMeta(const std::filesystem::path& dataDir, const std::string& key, const std::string& value) {
    std::string error;
    ServerLog log;
    Store store(log);
    ASSERT_TRUE(store.Open(dataDir / "platform.db", error)) << error;
    store.SetMeta(key, value);
    store.Close();
}

} // namespace

TEST(ServerProcessTest, AStoredNumberThatIsNotOneStopsTheStartWithItsReason) {
    for (const char* key : {"price_origin", "seed"}) {
        TempFolder data;
        DemoServer::Options o;
        o.dataDir = data.path / "d";
        {
            DemoServer server(o);
            ASSERT_TRUE(server.Start());
            EXPECT_EQ(server.Stop(), 0);
        }
        PlantMeta(o.dataDir, key, "12abc");
        const ServerRun run = RunServerToEnd(
            DemoServer::Binary(),
            {"--ports", "auto", "--data", o.dataDir.string(), "--ports-file", (data.path / "ports.json").string()},
            data.path);
        EXPECT_EQ(run.status, 2) << key;
        EXPECT_NE(run.err.find("is not a number"), std::string::npos) << key << ": " << run.err;
    }
}

// What was planted in the data folder before the start under a name the platform writes (by an earlier owner of the
// folder, or while its mode let others in) is never written through. A log folder of another user's (with the day's
// log a link to a private file of the server's user) or a link where the database goes stops the start with status 2
// and a message naming it; a link planted in the platform's own log folder is left alone and the lines go to
// standard error. The linked file stays as it was (before, the platform appended its log to it, peers' text
// included). Only the first case needs root (to give a folder away).
TEST(ServerProcessTest, WhatAnotherUserPlantedInTheDataFolderIsNeverWrittenThrough) {
    TempFolder dir;
    const std::filesystem::path own = dir.path / "own", victim = dir.path / "private.txt";
    std::ofstream(victim) << "the server user's own\n";
    ::chmod(victim.c_str(), 0600);
    const std::string before = "the server user's own\n";
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    gmtime_r(&now, &day);
    char dayLog[16];
    std::strftime(dayLog, sizeof dayLog, "%Y%m%d.log", &day);

    const struct {
        const char* what;
        std::function<bool()> plant; // false: the case cannot be set up here
        int status;
        const char* said;
    } kCases[] = {
        {"another user's log folder",
         [&] {
             std::filesystem::create_directory(own / "log");
             ::chmod((own / "log").c_str(), 0777);
             std::filesystem::create_symlink(victim, own / "log" / dayLog);
             return GiveToNobody(own / "log" / dayLog) && GiveToNobody(own / "log");
         },
         2, "belongs to another user (uid 65534); remove it or start with another --data folder"},
        {"a link where the database goes",
         [&] {
             std::filesystem::create_symlink(victim, own / "platform.db");
             return true;
         },
         2, "platform.db is a link; remove it"},
        {"a link in the platform's own log folder",
         [&] {
             std::filesystem::create_directory(own / "log");
             ::chmod((own / "log").c_str(), 0700);
             std::filesystem::create_symlink(victim, own / "log" / dayLog);
             return true;
         },
         0, "is a link; the day's lines go to standard error"},
    };
    int run = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(own);
        std::filesystem::create_directory(own);
        ::chmod(own.c_str(), 0700);
        if (!c.plant())
            continue; // not root: no folder of another user's can be made here
        ++run;
        ServerRun ran;
        if (c.status == 0) {
            DemoServer::Options o;
            o.dataDir = own;
            DemoServer server(o);
            std::string error;
            ASSERT_TRUE(server.Start(&error)) << error;
            EXPECT_EQ(server.Stop(), 0);
            ran.status = 0;
            ran.err = server.StandardError();
        } else {
            ran = RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", own.string()}, dir.path);
            EXPECT_EQ(ran.out.find("ready"), std::string::npos);
        }
        EXPECT_EQ(ran.status, c.status);
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
    }
    EXPECT_GE(run, 2);
    std::filesystem::remove_all(own);
}

// While the platform runs, another user of the machine finds no way into its data folder: nobody's plants of an
// uploads link, of the database's journal and shared-memory files and of a ports file are refused, in the folder
// opened to everyone (before, in a folder others could write to, another user won the race for platform.db-wal in 5
// of 8 starts and for -shm in 7 of 8 and read the platform's writes through the descriptor they kept; a start on a
// folder others may write to is now refused, ADataFolderOthersCouldWriteTo...). What is planted anyway is never
// written through: an uploads link planted after the start (by the folder's
// owner, or by nobody once the folder is opened to everyone while the platform runs) makes an unauthenticated upload
// fail with the link's target untouched (before, the platform chmod-ed it 0700: as root any path), and a ports file
// planted as a link is replaced, its target unchanged. The cases of another user need root; the rest run without.
TEST(ServerProcessTest, WhatIsPlantedWhileThePlatformRunsIsNeverWrittenThrough) {
    TempFolder dir;
    const std::filesystem::path data = dir.path / "data", victim = dir.path / "victim",
                                victimFile = dir.path / "victim.json", portsFile = data / "ports.json";
    std::filesystem::create_directory(data);
    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    std::filesystem::create_directory(victim);
    ASSERT_EQ(::chmod(victim.c_str(), 0755), 0);
    const std::string victimText = "the server user's own\n";
    std::ofstream(victimFile) << victimText;
    std::filesystem::create_symlink(victimFile, portsFile);
    const int folder = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    // The platform with its ports file where it writes it by default, in its data folder.
    pid_t platform = -1;
    auto start = [&] {
        platform = Spawn(DemoServer::Binary(),
                         {"--ports", "auto", "--data", data.string(), "--test-hooks", "--clock", "virtual"}, dir.path,
                         dir.path / "server.out", dir.path / "server.err");
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < until && WaitForChild(platform, 0) == -2;
             std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
            struct stat st {};
            if (::lstat(portsFile.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return true;
        }
        return false;
    };
    auto standardError = [&] {
        std::ifstream in(dir.path / "server.err");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto stop = [&] {
        ::kill(platform, SIGTERM);
        EXPECT_EQ(WaitForChild(platform, 10000), 0) << standardError();
    };
    ASSERT_TRUE(start()) << standardError();
    {
        std::ifstream in(victimFile);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), victimText);
    }
    Json::Value ports;
    {
        std::ifstream in(portsFile);
        ASSERT_TRUE(Json::Reader().parse(in, ports)) << "the ports file";
    }
    const int web = ports["web"].asInt();
    ASSERT_GT(web, 0);
    auto upload = [&] {
        httplib::Client client("127.0.0.1", web);
        client.set_read_timeout(10, 0);
        const auto r = client.Post("/log/public/app/uploadLog",
                                   "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"log.zip\"\r\n\r\n"
                                   "PK\r\n--b--\r\n",
                                   "multipart/form-data; boundary=b");
        Json::Value answer;
        return r && Json::Reader().parse(r->body, answer) ? answer["code"].asString() : std::string("no answer");
    };
    auto victimUntouched = [&] {
        struct stat st {};
        return ::stat(victim.c_str(), &st) == 0 && (st.st_mode & 07777) == 0755 && std::filesystem::is_empty(victim);
    };

    // Nobody's plants in the running platform's folder, opened to everyone (as its owner may do while it runs; in the
    // folder as started, 0700, the system refuses every plant whatever the platform does): the files the platform
    // made are its user's alone.
    ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    pid_t planter = StartAsNobody([&] {
        int result = Refused(::openat(folder, "platform.db-wal", O_RDWR | O_CREAT | O_NOFOLLOW, 0666));
        result |= Refused(::openat(folder, "platform.db-shm", O_RDWR | O_CREAT | O_NOFOLLOW, 0666));
        result |= Refused(::openat(folder, "ports.json", O_WRONLY | O_CREAT | O_NOFOLLOW, 0666));
        return result;
    });
    if (planter > 0) {
        EXPECT_EQ(WaitForChild(planter, 10000), 0);
    }
    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);

    // An upload makes its folder; one planted as a link by the folder's owner is neither changed nor written into.
    EXPECT_EQ(upload(), "0");
    std::filesystem::remove_all(data / "uploads");
    std::filesystem::create_directory_symlink(victim, data / "uploads");
    EXPECT_EQ(upload(), "2");
    EXPECT_TRUE(victimUntouched());

    // The folder opened to everyone while the platform runs: nobody's link there is not followed either.
    std::filesystem::remove(data / "uploads");
    ASSERT_EQ(::chmod(data.c_str(), 01777), 0);
    planter = StartAsNobody([&] { return ::symlinkat(victim.c_str(), folder, "uploads") == 0 ? 0 : 1; });
    if (planter > 0) {
        EXPECT_EQ(WaitForChild(planter, 10000), 0);
        EXPECT_EQ(upload(), "2");
        EXPECT_TRUE(victimUntouched());
        std::filesystem::remove(data / "uploads");
    }
    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    stop();
    ::close(folder);
}

// A stored engine time that is not a time of the clock's range (what --start takes: 1970 to 9999) stops the start
// with status 2 and a message naming the database and the key, whatever the clock; before, 'abc' ended the start in
// an uncaught exception, and a number past the range overflowed the clock into a year far before 1970 and left a
// platform that SIGTERM did not end. The last second of the range starts on every clock, and SIGTERM ends it.
TEST(ServerProcessTest, AStoredEngineTimeOutsideTheClocksRangeStopsTheStartWithTheFileAndKeyNamed) {
    TempFolder data;
    DemoServer::Options o;
    o.dataDir = data.path / "d";
    {
        DemoServer server(o);
        ASSERT_TRUE(server.Start());
        EXPECT_EQ(server.Stop(), 0);
    }
    auto plant = [&](const std::string& value) { PlantMeta(o.dataDir, "engine_time", value); };
    const std::vector<std::vector<std::string>> clocks = {
        {"--clock", "real"}, {"--clock", "virtual", "--start", "2026-03-02T08:00:00Z"}, {"--clock", "market"}};
    for (const char* value : {"abc", "", "12abc", "-1", "253402300800", "9223372036854775807", "99999999999999999999"})
        for (const auto& clock : clocks) {
            SCOPED_TRACE(std::string("'") + value + "', " + clock[1]);
            plant(value);
            std::vector<std::string> args = {"--ports",          "auto",         "--data",
                                             o.dataDir.string(), "--ports-file", (data.path / "ports.json").string()};
            args.insert(args.end(), clock.begin(), clock.end());
            const ServerRun run = RunServerToEnd(DemoServer::Binary(), args, data.path);
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_NE(run.err.find("engine_time"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find((o.dataDir / "platform.db").string()), std::string::npos) << run.err;
        }
    for (const auto& clock : clocks) {
        SCOPED_TRACE(clock[1]);
        plant("253402300799");
        DemoServer::Options last = o;
        last.virtualClock = false;
        last.extraArgs = clock;
        DemoServer server(last);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        EXPECT_GE(server.Hook("clock")["now_ms"].asInt64() / 1000, 253402300799) << "the clock went back";
        EXPECT_EQ(server.Stop(), 0);
    }
}

// A platform still running from an earlier build (its program file replaced by a rebuild, so that its /proc/N/exe
// names a removed file) holds the data folder: the next start names it a platform of another build with its process,
// not "not a platform: end it" as before.
TEST(ServerProcessTest, APlatformOfAnEarlierBuildHoldingTheFolderIsNamedAPlatformOfAnotherBuild) {
    TempFolder dir;
    const std::filesystem::path program = dir.path / "app", data = dir.path / "data", ports = dir.path / "ports.json";
    std::filesystem::create_directory(program);
    for (const auto& entry : std::filesystem::directory_iterator(DemoServer::ProgramDir()))
        if (entry.path().filename() != "tessera-server" && entry.path().filename() != "server-data")
            std::filesystem::create_symlink(entry.path(), program / entry.path().filename());
    std::filesystem::copy_file(DemoServer::Binary(), program / "tessera-server");
    const pid_t first =
        Spawn(program / "tessera-server",
              {"--ports", "auto", "--ports-file", ports.string(), "--data", data.string(), "--clock", "virtual"},
              dir.path, dir.path / "first.out", dir.path / "first.err");
    ASSERT_GT(first, 0);
    for (int i = 0; i < 600 && !std::filesystem::exists(ports); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(ports)) << "the first platform did not get ready";
    // The rebuild: a new program file where the running one was.
    std::filesystem::copy_file(DemoServer::Binary(), program / "tessera-server.new");
    std::filesystem::rename(program / "tessera-server.new", program / "tessera-server");

    const ServerRun refused =
        RunServerToEnd(program / "tessera-server", {"--ports", "auto", "--data", data.string()}, dir.path);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the data folder " + data.string() + " is in use by a platform of another build " +
                               "running as process " + std::to_string(first)),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("not a platform"), std::string::npos) << refused.err;
    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitForChild(first, 10000), 0);
}
