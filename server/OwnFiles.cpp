#include "OwnFiles.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The first link on the way to path, resolved as the system resolves it, that belongs to neither this user nor root
// (empty when there is none): whoever owns a link decides where it leads.
std::string LinkOfAnotherUser(const std::filesystem::path& path) {
    std::vector<std::string> ahead; // the names still to walk, the next one last
    auto push = [&](const std::filesystem::path& p) {
        std::vector<std::string> names;
        for (const auto& name : p.relative_path())
            names.push_back(name.string());
        ahead.insert(ahead.end(), names.rbegin(), names.rend());
    };
    std::error_code ec;
    std::filesystem::path at = std::filesystem::absolute(path, ec).root_path();
    push(std::filesystem::absolute(path, ec));
    for (int links = 0; !ahead.empty();) {
        const std::string name = ahead.back();
        ahead.pop_back();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            at = at.parent_path();
            continue;
        }
        const std::filesystem::path next = at / name;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0)
            return {}; // the rest is made by the platform, or the start fails on it
        if (!S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return next.string() + " is a link of another user's (" + UserName(st.st_uid) + ")";
        std::error_code readError;
        const std::filesystem::path target = std::filesystem::read_symlink(next, readError);
        if (readError || ++links > 40)
            return {}; // realpath fails on it
        if (target.is_absolute())
            at = target.root_path();
        push(target);
    }
    return {};
}

} // namespace

std::filesystem::path OwnDataFolder(const std::filesystem::path& given, std::string& why, int& folderFd) {
    folderFd = -1;
    const std::filesystem::path folder = given.has_filename() ? given : given.parent_path();
    const auto throughLink = [&] {
        const std::string link = LinkOfAnotherUser(folder);
        if (!link.empty())
            why = "the data folder " + folder.string() + " is reached through a link of another user: " + link +
                  ", who could lead the platform into any folder of this user's: start with a path without it "
                  "(--data)";
        return !link.empty();
    };
    if (throughLink())
        return {};
    std::error_code ec;
    if (folder.has_parent_path())
        std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make the data folder " + folder.string() + ": " + std::strerror(errno);
        return {};
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real) {
        why = "cannot find the data folder " + folder.string() + ": " + std::strerror(errno);
        return {};
    }
    const int fd = ::open(real.get(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool examined = fd >= 0 && ::fstat(fd, &st) == 0;
    const int error = errno;
    // Kept only when every check below holds.
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
    } opened{fd};
    if (!examined) {
        why = error == ENOTDIR ? "the data folder " + folder.string() + " is not a folder"
                               : "cannot open the data folder " + folder.string() + ": " + std::strerror(error);
        return {};
    }
    const std::string me = UserName(::geteuid());
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    const std::string named =
        "the data folder " + std::string(real.get()) + " (owner " + UserName(st.st_uid) + ", mode " + mode + ")";
    if (st.st_uid != ::geteuid()) {
        why = named + " is not this user's (" + me +
              "), and its owner could plant what the platform writes through: "
              "start with a folder of this user's own (--data) or give it to this user (chown " +
              me + " " + real.get() + ")";
        return {};
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        why = named +
              " can be written by its group or by others, who could plant what the platform writes "
              "through: let its owner alone write to it (chmod go-w " +
              std::string(real.get()) + ") or start with another --data folder";
        return {};
    }
    // A link planted while the folder was made and resolved.
    if (throughLink())
        return {};
    folderFd = std::exchange(opened.fd, -1);
    return real.get();
}

std::string NotOwnEntry(const std::filesystem::path& path, bool folder) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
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
