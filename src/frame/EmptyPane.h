#pragma once

// CEmptyPane: the business window of a pane that shows nothing yet (kind 0): a new page, a split, a window added at an
// edge of the view, a saved page's empty pane. Over its frame it says what it is and how a chart comes into it: a
// click on it, then the main menu's 窗口 -> K线图 (the menu's own words, in the interface's language; the main view
// repaints the empty panes when it loads the menu of another language). Interface thread only.

#include "ui/pane/BusinessWnd.h"

class CEmptyPane : public IBusinessWnd {
public:
    // The hint's two lines: what the pane is, and the way to fill it with the main menu's words (empty when the view
    // has no main menu).
    static CString HintTitle();
    static CString HintWay(HMENU hMainMenu);

protected:
    void OnPaint() override;
};
