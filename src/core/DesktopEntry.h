#pragma once

// Desktop-entry files in the freedesktop.org format: where the program registers its URL scheme
// handler, its start with the session and its shortcuts. Paths are UTF-8 std::string, as the system
// takes them. Stateless; any thread.

#include <map>
#include <string>
#include <vector>

// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither gives an absolute path.
std::string XdgDataHome();
// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither gives an absolute path.
std::string XdgConfigHome();
// The first absolute folder of $XDG_CONFIG_DIRS, else /etc/xdg: the machine-wide configuration.
std::string XdgSystemConfigDir();

// The Exec value that runs the program with the given extra field codes (such as "%u"): the program's path
// quoted and escaped by the Exec rules, so blanks, quotes, '$', '%' and '\' in the path are safe.
std::string MakeExecLine(const std::string& strProgram, const std::string& strFieldCodes);
// The program (first argument) of an Exec value, unquoted; false when the value is empty or malformed.
bool ParseExecProgram(const std::string& strExec, std::string& strProgram);

// The keys of the [Desktop Entry] group, values unescaped; false when the file cannot be read or has no
// such group.
bool ReadDesktopEntry(const std::string& strPath, std::map<std::string, std::string>& keys);
// Writes a [Desktop Entry] group with the keys in the given order (values escaped), replacing the file as a
// whole: written to a temporary file beside it and renamed, so a reader never sees half a file. Creates the
// folder when missing. Mode 0644. false on any failure (the old file, if any, is left as it was).
bool WriteDesktopEntry(const std::string& strPath, const std::vector<std::pair<std::string, std::string>>& keys);

// The program that the entry's Exec key runs; false when the file is not a readable entry with an Exec key.
bool ReadDesktopEntryProgram(const std::string& strPath, std::string& strProgram);
