#pragma once

// Platform-internal: the opener ShellExecute hands an allowed target to (a web address or a file: URL,
// UTF-8). The desktop's opener by default; tests put their own in to see what would be opened.

namespace desk {
typedef bool (*ShellOpener)(const char* url);
// Null restores the desktop's opener. Returns the previous one.
ShellOpener SetShellOpener(ShellOpener opener);
} // namespace desk
