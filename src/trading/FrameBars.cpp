/*
 * Passes each call on to a function pointer in one of two file-level tables, which the bars fill
 * at registration, so callers need no knowledge of the bar classes.
 */
#include "trading/FrameBars.h"

namespace FrameBars {

namespace {
// Zero-initialised, so the null tests below hold before registration.
StatusBarCalls g_status{};
ToolBarCalls g_tool{};
} // namespace

void RegisterStatusBar(const StatusBarCalls& calls) {
    // Replaces the whole table; a member left null disables just that call.
    g_status = calls;
}

void RegisterToolBar(const ToolBarCalls& calls) {
    g_tool = calls;
}

void ClearMessageText() {
    if (g_status.clearMessageText)
        g_status.clearMessageText();
}

void ShowMessageRecord(const TradeRowInfo& record) {
    if (g_status.showMessageRecord)
        g_status.showMessageRecord(record);
}

void RefreshMessageRecord() {
    if (g_status.refreshMessageRecord)
        g_status.refreshMessageRecord();
}

void SyncTimeZone() {
    if (g_status.syncTimeZone)
        g_status.syncTimeZone();
}

void RebuildToolBar() {
    if (g_tool.rebuild)
        g_tool.rebuild();
}

void SetCurrentCommand(UINT nCommand) {
    if (g_tool.setCurrentCommand)
        g_tool.setCurrentCommand(nCommand);
}

void RestoreCurrentCommand() {
    if (g_tool.restoreCurrentCommand)
        g_tool.restoreCurrentCommand();
}

} // namespace FrameBars
