#pragma once

// The platform writes only into folders and files of its own user, and never through a link: its data folder may
// lie in a folder other local users write to (a shared sticky one), where they could plant a folder of theirs or a
// link to another file of the server's user under a name the platform writes.

#include <filesystem>
#include <string>

// Why the platform may not write into the entry at path (a link, another kind than expected, another user's); empty
// when the entry is its own of the expected kind, or missing.
std::string NotOwnEntry(const std::filesystem::path& path, bool folder);

// Opens file for writing (flags: O_APPEND or O_EXCL; created 0600 when missing) without following a link, and only
// when it is a plain file of the server's user with no other name; -1 with the reason otherwise. Never O_TRUNC: the
// file is looked at only once it is open.
int OpenOwnFile(const std::filesystem::path& file, int flags, std::string& why);
