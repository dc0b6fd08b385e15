#include "OwnFiles.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::string OfAnotherUser(const std::filesystem::path& path, const struct stat& st) {
    return path.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
}

std::string UserName(uid_t uid) {
    const struct passwd* pw = ::getpwuid(uid);
    return pw ? std::string(pw->pw_name) : "uid " + std::to_string(uid);
}

// "path (owner name, mode 0755)".
std::string Described(const std::filesystem::path& path, const struct stat& st) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return path.string() + " (owner " + UserName(st.st_uid) + ", mode " + mode + ")";
}

// Whether gid is the user's own group, that no one else is in: the user's primary group, named after the user, with
// no other member and no other user's primary group.
bool GroupOfTheUserAlone(gid_t gid, uid_t uid) {
    const struct passwd* pw = ::getpwuid(uid);
    if (!pw || pw->pw_gid != gid)
        return false;
    const std::string user = pw->pw_name; // getpwent below reuses getpwuid's record
    const struct group* gr = ::getgrgid(gid);
    if (!gr || user != gr->gr_name)
        return false;
    for (char** member = gr->gr_mem; *member; ++member)
        if (user != *member)
            return false;
    bool alone = true;
    ::setpwent();
    while (const struct passwd* other = ::getpwent())
        if (other->pw_gid == gid && other->pw_uid != uid) {
            alone = false;
            break;
        }
    ::endpwent();
    return alone;
}

// Whether the folder open at fd (O_PATH) has an access list beyond its mode: its group bits are then the list's
// mask, which may grant other users. Unknown counts as one.
bool HasAccessList(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return ::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0 ||
           (errno != ENODATA && errno != ENOTSUP);
}

// Why another user could rename the entries of the folder open at fd (shown), and so put another folder in the
// place of one the walk takes: empty when no one but root and this user can. A folder of another user's can be
// made writable by its owner at any time; one its group or others may write to lets them rename its entries, unless
// it is sticky (there each entry is renamed only by its owner, and the walk takes only entries of root's or this
// user's) or it is this user's with a group of this user's alone.
std::string OthersCouldRename(int fd, const std::filesystem::path& shown, const std::filesystem::path& data) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return "cannot examine " + shown.string() + " on the way to the data folder " + data.string() + ": " +
               std::strerror(errno);
    const uid_t me = ::geteuid();
    const std::string reached =
        "the data folder " + data.string() + " is reached through the folder " + Described(shown, st);
    if (st.st_uid != me && st.st_uid != 0)
        return reached + ", another user's, who could rename what is in it and put another folder in the data folder's "
                         "place: start with a --data folder whose every folder on the way is this user's or root's";
    const bool sticky = st.st_mode & S_ISVTX;
    const bool othersWrite = st.st_mode & S_IWOTH;
    const bool groupWrites =
        (st.st_mode & S_IWGRP) && !(st.st_uid == me && GroupOfTheUserAlone(st.st_gid, me) && !HasAccessList(fd));
    if (!sticky && (othersWrite || groupWrites))
        return reached +
               ", which its group or others may write to: another user could rename what is in it and put another "
               "folder in the data folder's place; let its owner alone write to it (chmod go-w " +
               shown.string() + "), make it sticky (chmod +t " + shown.string() +
               ") or start with another --data folder";
    return {};
}

// A descriptor closed when it goes out of scope unless released.
struct Held {
    int fd = -1;
    Held() = default;
    explicit Held(int f) : fd(f) {}
    Held(const Held&) = delete;
    Held& operator=(Held&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Held() {
        if (fd >= 0)
            ::close(fd);
    }
    int Release() { return std::exchange(fd, -1); }
};

constexpr int kMaxLinks = 40; // as the system allows on one path

// Walks path from the root (or the working folder) a name at a time, each opened relative to the one before without
// following a link, so what is checked is what the walk ends on whatever is renamed or planted meanwhile. A link is
// followed (its target walked the same way) only when it is this user's or root's: whoever owns a link decides where
// it leads. The last name is made 0700 when missing, the names before it as the umask gives, each in its parent's
// descriptor. The folder's descriptor, opened for reading, with the path walked (links resolved) in shown; -1 with
// the reason otherwise.
int WalkToFolder(const std::filesystem::path& path, std::filesystem::path& shown, std::string& why) {
    std::vector<std::string> ahead; // the names still to walk, the next one last
    const auto push = [&](const std::filesystem::path& p) {
        std::vector<std::string> names;
        for (const auto& name : p.relative_path())
            names.push_back(name.string());
        ahead.insert(ahead.end(), names.rbegin(), names.rend());
    };
    const auto fromRoot = [&](std::filesystem::path& at) {
        at = "/";
        return Held(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    };
    Held at;
    if (path.is_absolute()) {
        at = fromRoot(shown);
    } else {
        std::error_code ec;
        shown = std::filesystem::current_path(ec);
        at = Held(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (at.fd < 0) {
        why = "cannot open the folder the data folder " + path.string() + " is found from: " + std::strerror(errno);
        return -1;
    }
    push(path);
    for (int links = 0; !ahead.empty();) {
        const std::string name = ahead.back();
        ahead.pop_back();
        if (name.empty() || name == ".")
            continue;
        const bool last = ahead.empty();
        // What the walk takes from this folder stays what it is only when no one else can rename its entries.
        why = OthersCouldRename(at.fd, shown, path);
        if (!why.empty())
            return -1;
        Held next(::openat(at.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0 && errno == ENOENT && name != "..") {
            // Made where the walk stands; what another process put there meanwhile is opened and checked instead.
            if (::mkdirat(at.fd, name.c_str(), last ? 0700 : 0777) != 0 && errno != EEXIST) {
                why = "cannot make the data folder " + (shown / name).string() + ": " + std::strerror(errno);
                return -1;
            }
            next = Held(::openat(at.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat st {};
        if (next.fd < 0 || ::fstat(next.fd, &st) != 0) {
            why = "cannot open " + (shown / name).string() + " on the way to the data folder " + path.string() + ": " +
                  std::strerror(errno);
            return -1;
        }
        if (S_ISDIR(st.st_mode)) {
            at = std::move(next);
            shown = name == ".." ? shown.parent_path() : shown / name;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            why = "the data folder " + path.string() + " is not a folder: " + (shown / name).string() + " is not one";
            return -1;
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            why = "the data folder " + path.string() +
                  " is reached through a link of another user: " + (shown / name).string() +
                  " is a link of another user's (" + UserName(st.st_uid) +
                  "), who could lead the platform into any folder of this user's: start with a path without it "
                  "(--data)";
            return -1;
        }
        // The link's own text, read from the link that was checked (not by its name again).
        char target[PATH_MAX];
        const ssize_t n = ::readlinkat(next.fd, "", target, sizeof target - 1);
        if (n <= 0 || ++links > kMaxLinks) {
            why = "cannot follow the link " + (shown / name).string() + " on the way to the data folder " +
                  path.string() + ": " + (n <= 0 ? std::strerror(errno) : "too many links");
            return -1;
        }
        const std::filesystem::path to(std::string(target, static_cast<std::size_t>(n)));
        if (to.is_absolute()) {
            at = fromRoot(shown);
            if (at.fd < 0) {
                why = "cannot open / on the way to the data folder " + path.string() + ": " + std::strerror(errno);
                return -1;
            }
        }
        push(to);
    }
    // The folder itself, for reading: "." of the descriptor the walk ended on, not its name.
    const int fd = ::openat(at.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        why = "cannot open the data folder " + path.string() + ": " + std::strerror(errno);
    return fd;
}

} // namespace

std::filesystem::path OwnDataFolder(const std::filesystem::path& given, std::string& why, int& folderFd) {
    folderFd = -1;
    const std::filesystem::path folder = given.has_filename() ? given : given.parent_path();
    std::filesystem::path real;
    Held opened(WalkToFolder(folder, real, why));
    struct stat st {};
    if (opened.fd < 0)
        return {};
    if (::fstat(opened.fd, &st) != 0) {
        why = "cannot examine the data folder " + folder.string() + ": " + std::strerror(errno);
        return {};
    }
    const std::string me = UserName(::geteuid());
    const std::string named = "the data folder " + Described(real, st);
    if (st.st_uid != ::geteuid()) {
        why = named + " is not this user's (" + me +
              "), and its owner could plant what the platform writes through: "
              "start with a folder of this user's own (--data) or give it to this user (chown " +
              me + " " + real.string() + ")";
        return {};
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        why = named +
              " can be written by its group or by others, who could plant what the platform writes "
              "through: let its owner alone write to it (chmod go-w " +
              real.string() + ") or start with another --data folder";
        return {};
    }
    // Whoever can open the folder can take its lock (the platform's) first.
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        why = named +
              " can be read by its group or by others, who could hold it locked and keep the platform from "
              "starting: let its owner alone read it (chmod go-r " +
              real.string() + ") or start with another --data folder";
        return {};
    }
    folderFd = opened.Release();
    return real;
}

std::string NotOwnEntry(const std::filesystem::path& path, bool folder, int folderFd) {
    struct stat st {};
    if (::fstatat(folderFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::string() : path.string() + " cannot be examined: " + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return path.string() + " is a link";
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return path.string() + (folder ? " is not a folder" : " is not a plain file");
    if (st.st_uid != ::geteuid())
        return OfAnotherUser(path, st);
    return {};
}

int OpenOwnFolder(const std::filesystem::path& folder, std::string& why, int parentFd) {
    if (::mkdirat(parentFd, folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = folder.string() + ": " + std::strerror(errno);
        return -1;
    }
    const int fd = ::openat(parentFd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        const bool seen = ::fstatat(parentFd, folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        why = seen && S_ISLNK(st.st_mode)    ? folder.string() + " is a link"
              : seen && !S_ISDIR(st.st_mode) ? folder.string() + " is not a folder"
                                             : folder.string() + ": " + std::strerror(error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        why = folder.string() + ": " + std::strerror(errno);
    else if (st.st_uid != ::geteuid())
        why = OfAnotherUser(folder, st);
    else
        return fd;
    ::close(fd);
    return -1;
}

int OpenOwnFile(const std::filesystem::path& file, int flags, std::string& why, int folderFd) {
    // Non-blocking only for the open itself: a planted FIFO without a reader would hold it for ever.
    const int fd =
        ::openat(folderFd, file.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        why = errno == ELOOP ? file.string() + " is a link" : file.string() + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = file.string() + " is not a plain file";
    else if (st.st_uid != ::geteuid())
        why = OfAnotherUser(file, st);
    else if (st.st_nlink != 1)
        why = file.string() + " has another name as well";
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        return fd;
    else
        why = file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
}
