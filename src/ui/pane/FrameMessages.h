#pragma once

// The private messages, codes and control ids of the main view and its business windows.

#include "platform/Messages.h"
#include "platform/Types.h"

// A business window asks the main view for a layout change: wParam a code below, lParam the window.
constexpr UINT WM_LAYOUT_REQUEST = WM_USER + 100;
constexpr WPARAM LAYOUT_CLOSE = 0;
constexpr WPARAM LAYOUT_MAXIMIZE = 1;
constexpr WPARAM LAYOUT_RESTORE = 2;
constexpr WPARAM LAYOUT_SPLIT_HORZ = 3;
constexpr WPARAM LAYOUT_SPLIT_VERT = 4;
constexpr WPARAM LAYOUT_QUOTE_WINDOW = 5;
constexpr WPARAM LAYOUT_KLINE = 6;
constexpr WPARAM LAYOUT_TIMESHARE = 7;
constexpr WPARAM LAYOUT_TICK = 8;
constexpr WPARAM LAYOUT_KIND3 = 9;
constexpr WPARAM LAYOUT_KIND4 = 10;
constexpr WPARAM LAYOUT_BACK = 11;
constexpr WPARAM LAYOUT_CMD_33228 = 12;

// The business window's own buttons report to it: the frame button with WM_USER+100, the skin button with
// WM_USER+101.
constexpr UINT WM_FRAME_BUTTON_CLICK = WM_USER + 100;
constexpr UINT WM_SKIN_BUTTON_CLICK = WM_USER + 101;
// The report list answers this one itself.
constexpr UINT WM_REPORT_SELF_COMMAND = WM_USER + 400;
// The configuration's data-change notification; wParam 16: the colour scheme changed.
constexpr UINT WM_DATA_CHANGED = WM_USER + 1;
constexpr WPARAM DATA_CODE_SCHEME = 16;
// The status bar's page name.
constexpr UINT WM_STATUS_PAGE_NAME = WM_USER + 10;

// Commands of a business window.
constexpr UINT ID_BW_CLOSE = 33385;
constexpr UINT ID_BW_SPLIT_HORZ = 33393;
constexpr UINT ID_BW_SPLIT_VERT = 33394;
constexpr UINT ID_BW_QUOTE = 33229;
constexpr UINT ID_BW_KLINE = 33233;
constexpr UINT ID_BW_TIMESHARE = 33232;
constexpr UINT ID_BW_TICK = 33231;
constexpr UINT ID_BW_33228 = 33228;
constexpr UINT ID_BW_33236 = 33236;
constexpr UINT ID_BW_33237 = 33237;
constexpr UINT ID_BW_NEW_LEFT = 33418;
constexpr UINT ID_BW_NEW_BOTTOM = 33419;
constexpr UINT ID_BW_NEW_RIGHT = 33420;
constexpr UINT ID_BW_NEW_TOP = 33421;

// Business windows are children of the main view with this style and control id.
constexpr DWORD BUSINESS_WND_STYLE = 0x56010000;
constexpr UINT BUSINESS_WND_ID = 100;
constexpr UINT FRAME_BUTTON_ID = 5100;
constexpr UINT SKIN_BUTTON_ID = 20001;
