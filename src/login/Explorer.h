#pragma once

// CExplorer: the page view of the login phase's dialogs over the platform's browser control. It shows only files
// inside the program folder, and swallows the right button, so that a page shows no context menu. Interface
// thread only.

#include "platform/BrowserCtrl.h"
#include "platform/String.h"

class CExplorer : public CBrowserCtrl {
public:
    // Shows the file (a path or a "file://" address) when it lies inside the program folder; FALSE otherwise
    // (nothing is shown and a line is logged).
    BOOL Navigate(const CString& strUrl);
    // The check Navigate makes, on the address decoded as the view reads it ("%2e%2e" is "..").
    static BOOL IsInsideProgramFolder(const CString& strUrl);
    // The path of the file the address names when it lies inside the program folder; empty otherwise (another
    // scheme, a broken escape, a path that leads out). Judged first on the path as written with "." and ".." taken
    // away (the answer then follows the folder's own links when it is opened), else on the path with every link
    // resolved (the folder named by another of its names).
    static CString ResolveProgramFile(const CString& strUrl);

    BOOL PreTranslateMessage(MSG* pMsg) override;
};
