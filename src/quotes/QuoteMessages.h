#pragma once

// The private window messages of the quote report lists, named once. The grid's own notifications
// (WM_USER+994 to +999 and its resize report) are named in ui/grid/GridDefs.h; the stores' data-change
// notification WM_USER+1 in core/DataBase.h.

#include "platform/Messages.h"

// Size button of the report view: collapse or expand the main view's left column.
constexpr UINT WM_REPORT_SIZE_BUTTON = WM_USER + 101;
// To the report view itself: apply the current page (wParam the position, lParam 0). To the main view from a
// business window: replace the sender by a window of the state record's kind (lParam the record).
constexpr UINT WM_REPORT_SHOW_PAGE = WM_USER + 200;
// To the main view: the report view's commands 32760..32766 (wParam the command, lParam the selected code).
constexpr UINT WM_REPORT_FORWARD_COMMAND = WM_USER + 300;
// From the grid model after a refresh: the symbol under the selected row changed (wParam 1 or 2).
constexpr UINT WM_GRID_SELECTED_CODE_CHANGED = WM_USER + 333;
// To the report view itself: the passive refresh that serves a flush's code-1 notifications.
constexpr UINT WM_REPORT_PASSIVE_REFRESH = WM_USER + 202;
// Answered with 0 by the report view.
constexpr UINT WM_REPORT_QUERY_400 = WM_USER + 400;
// Answered with 1 by a report view that has its page strip.
constexpr UINT WM_REPORT_HAS_PAGE_STRIP = WM_USER + 700;
// From the tile host: visible range changed or settled, tile double-clicked.
constexpr UINT WM_TILE_HOST_NOTIFY = WM_USER + 5115;
