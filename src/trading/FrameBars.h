#pragma once

// The main frame's status bar and tool bar as the windows below the frame reach them. Each bar registers its
// operations when it is made; until then (and in a program without a frame) every call does nothing, as the
// bars' own operations do while no bar exists. Interface thread only.

#include "platform/Types.h"

struct TradeRowInfo;

namespace FrameBars {

struct StatusBarCalls {
    void (*clearMessageText)();
    void (*showMessageRecord)(const TradeRowInfo& record);
    void (*refreshMessageRecord)();
    void (*syncTimeZone)();
};
struct ToolBarCalls {
    void (*rebuild)();
    void (*setCurrentCommand)(UINT nCommand);
    void (*restoreCurrentCommand)();
};
void RegisterStatusBar(const StatusBarCalls& calls);
void RegisterToolBar(const ToolBarCalls& calls);

// The status bar: the latest trade-event message (cleared, shown, its product name in the current name mode)
// and the time-zone box set to the display time zone.
void ClearMessageText();
void ShowMessageRecord(const TradeRowInfo& record);
void RefreshMessageRecord();
void SyncTimeZone();
// The tool bar: its buttons loaded again; the lit button set to a command's, and back to the one saved.
void RebuildToolBar();
void SetCurrentCommand(UINT nCommand);
void RestoreCurrentCommand();

} // namespace FrameBars
