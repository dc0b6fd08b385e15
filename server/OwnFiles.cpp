#include "OwnFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string OfAnotherUser(const std::filesystem::path& path, const struct stat& st) {
    return path.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
}

} // namespace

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

int OpenOwnFile(const std::filesystem::path& file, int flags, std::string& why) {
    // Non-blocking only for the open itself: a planted FIFO without a reader would hold it for ever.
    const int fd = ::open(file.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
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
