#pragma once

// CQDStatusBar: the main frame's status bar along the bottom (control id 59393). This far it holds what the frame's
// creation and layout need: its window, its height and one stretching pane; the page name, the ticker, the
// connection light and the clock come with the status bar's own work.

#include "platform/CommandBars.h"

class CQDStatusBar : public CStatusBar {
public:
    static constexpr int kHeight = 22;

    // The panes; FALSE when the bar has no window.
    BOOL Init();
};
