#pragma once

// The platform keeps its data in a folder of its own user that no one else may write to, and writes only into
// folders and files of its own user there, never through a link: anyone who could write into the folder could plant
// a folder of theirs or a link to another file of the server's user under a name the platform writes, or hold the
// database's journal open before the platform makes it.

#include <fcntl.h>

#include <filesystem>
#include <string>

// The data folder, made 0700 when missing (its parents as the umask gives). The given path is walked once, a name at
// a time, each opened relative to the one before without following a link: a link on the way is followed only when it
// is the user's own or the system's (root's), the user's choice; a link of another user's could lead the platform
// into any folder of its user, and is refused. Every folder the walk looks a name up in (the links' targets' too)
// must be one whose entries no one but root and the user can rename: root's or the user's, and neither its group nor
// others may write to it unless it is sticky or the user's with a group of the user's alone; else another user could
// move a folder of the user's into the place of one on the way. Empty, with one sentence naming the folder (or the
// link), its owner and mode and what to do, unless that holds and the walk ends on a folder of the server's user
// that neither its group nor others may write to or read (whoever can open it can take the platform's lock on it);
// otherwise the path walked (links resolved), for messages. folderFd is then the folder the walk ended on
// (close-on-exec): what the platform makes inside is reached through it, whatever is later renamed or planted on the
// way to the folder; nothing is looked up by the folder's name again.
std::filesystem::path OwnDataFolder(const std::filesystem::path& folder, std::string& why, int& folderFd);

// Why the platform may not write into the entry at path (a link, another kind than expected, another user's); empty
// when the entry is its own of the expected kind, or missing. A relative name is taken in the open folder folderFd.
std::string NotOwnEntry(const std::filesystem::path& path, bool folder, int folderFd = AT_FDCWD);

// Opens folder (made 0700 when missing) without following a link, and only when it is a folder of the server's user;
// -1 with the reason otherwise. What is made inside is then opened relative to it (OpenOwnFile's folderFd). A
// relative name is taken in the open folder parentFd.
int OpenOwnFolder(const std::filesystem::path& folder, std::string& why, int parentFd = AT_FDCWD);

// Opens file for writing (flags: O_APPEND or O_EXCL; created 0600 when missing) without following a link, and only
// when it is a plain file of the server's user with no other name; -1 with the reason otherwise. Never O_TRUNC: the
// file is looked at only once it is open. A relative name is taken in the open folder folderFd.
int OpenOwnFile(const std::filesystem::path& file, int flags, std::string& why, int folderFd = AT_FDCWD);
