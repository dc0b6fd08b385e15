#pragma once

// Start with the user's session, over the XDG autostart folders:
// - the machine-wide autostart folder (the first folder of $XDG_CONFIG_DIRS, /etc/xdg by default, plus
//   "/autostart") takes the place of both the machine-wide run list and the all-users startup folder;
//   ordinary users may not write it;
// - the user's autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default) takes the place
//   of the user's startup folder.
// An entry is the desktop-entry file "<name>.desktop" whose Exec runs the program. The registration name
// must be usable as a file name (IsSafeFolderName); any other name (an empty one included) is refused.
// Failures are swallowed: the functions return false and log nothing.

#include "platform/String.h"
#include "platform/Types.h"

// Start-up step: when the autorun switch of config/qdsvr.ini is on, makes sure the program starts with the
// session under the registration name (autorun_name): the machine-wide entry when it can be written, else a
// startup entry.
void EnableAutoStart();

// The machine-wide autostart folder (the run list's place).
CString GetRunKeyPath();
// Makes the machine-wide entry of that name run this program; true when it already did (path compared
// ignoring case) or was written.
bool SetRunValue(const CString& strName);
// Deletes the machine-wide entry; true when it was deleted.
bool RemoveRunValue(const CString& strName);
// true when the machine-wide entry exists.
bool GetRunKeyValue(const CString& strName);

// Makes sure a startup entry exists: writes the machine-wide one (whether or not it exists); when that file
// does not exist afterwards, the user's one is written unless it exists. true when one exists at the end.
bool CreateStartupShortcut(const CString& strName);
// Deletes the entry of that name from both folders; failures are ignored. Always 0.
BOOL RemoveStartupShortcuts(const CString& strName);
// true when an entry in the machine-wide or the user's autostart folder runs this program (path compared
// ignoring case).
bool HasStartupShortcut();

// Writes a desktop entry at the link path that runs the target in the working folder. Always 1.
BOOL CreateShortcut(const CString& strTarget, const CString& strWorkingDir, const CString& strLinkPath);
// The program that a desktop entry runs; false when the file is not a readable entry with an Exec key.
bool ResolveShortcutTarget(const CString& strLinkPath, CString& strTarget);
