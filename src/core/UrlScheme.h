#pragma once

// Registration of the program's URL scheme "qdzep4" for the current user, as a desktop entry that handles
// "x-scheme-handler/qdzep4": $XDG_DATA_HOME/applications/qdzep4.desktop (named after the scheme, its Name
// "qdzep4Protocol", its Exec the quoted program path followed by the URL), made the scheme's default handler
// in $XDG_CONFIG_HOME/mimeapps.list.

#include "platform/Types.h"

// Scheme name, and the desktop entry's file name.
constexpr const char* kUrlSchemeName = "qdzep4";
constexpr const char* kUrlSchemeEntryFile = "qdzep4.desktop";

// Results of RegisterUrlScheme.
constexpr int URL_SCHEME_FAILED = 0;
constexpr int URL_SCHEME_REGISTERED = 1;
constexpr int URL_SCHEME_ALREADY_REGISTERED = 2;

// 1 when the scheme was registered now, 2 when the entry already exists and runs this program (nothing is
// written), 0 on failure (no path, no user folders, a file that cannot be written). An entry that runs
// another program (a moved installation) is replaced.
int RegisterUrlScheme(LPCTSTR pszExePath);
