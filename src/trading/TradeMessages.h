#pragma once

// The private messages and timer ids of the session controller, each named once. Handler slots of the session
// library only post these; everything they start runs on the interface thread.

#include "platform/Messages.h"

// ---- messages of the session controller -------------------------------------------------------------------------
constexpr UINT WM_TRADE_DATA_NOTIFY = WM_USER + 1;        // data-change notification of the stores (code in wParam)
constexpr UINT WM_TRADE_LOGIN_PROGRESS = WM_USER + 107;   // login progress to the login window
constexpr UINT WM_TRADE_WND_ORDER = WM_USER + 111;        // the trade window asks for an order ticket
constexpr UINT WM_TRADE_LOG_DOWNLOAD = WM_USER + 200;     // download jobs of the trade-event log
constexpr UINT WM_TRADE_SPEED_RESULT = WM_USER + 222;     // trade-server speed results
constexpr UINT WM_TRADE_STATUS_BUTTON = WM_USER + 398;    // the status button was clicked
constexpr UINT WM_TRADE_WINDOWS_CLOSED = WM_USER + 397;   // a trade drop closed a trade window: the trader is told
constexpr UINT WM_TRADE_SHOW_ERROR = WM_USER + 399;       // lParam: owned CString shown in a message box
constexpr UINT WM_TRADE_MAIN_SHOWN = WM_USER + 400;       // the main window was shown (nothing while embedded)
constexpr UINT WM_TRADE_CONNECT = WM_USER + 401;          // wParam 0 connect, 1 cancel
constexpr UINT WM_TRADE_KEEPALIVE_ANSWER = WM_USER + 402; // wParam channel
constexpr UINT WM_TRADE_CONNECT_RESULT = WM_USER + 404;   // channel 0; lParam 0 connected, 1 failed
constexpr UINT WM_TRADE_LOST = WM_USER + 405;             // channel 0 lost
constexpr UINT WM_TRADE_LOGIN_REPLY = WM_USER + 406;      // lParam: owned LoginUserInfo
constexpr UINT WM_TRADE_KICKOUT = WM_USER + 407;          // forced logout (kind, code)
constexpr UINT WM_MSG_CONNECT_RESULT = WM_USER + 441;     // channel 1; lParam 0 connected, 1 failed
constexpr UINT WM_MSG_LOST = WM_USER + 442;               // channel 1 lost
constexpr UINT WM_MSG_LOGIN_REPLY = WM_USER + 443;        // lParam: the result byte
constexpr UINT WM_TRADE_COMMANDS = WM_USER + 455;         // commands were queued in the trade-data store
constexpr UINT WM_TRADE_MESSAGE_PUSH = WM_USER + 456;     // wParam kind, lParam: owned JSON text
constexpr UINT WM_PUSH_CLOSE = WM_USER + 500;             // a pop-up notice closed; wParam points at its handle
constexpr UINT WM_PANE_MANAGER = WM_USER + 620;           // to the pane manager: 1 float, 2 dock, 3 close
constexpr WPARAM kPaneManagerFloat = 1;
constexpr WPARAM kPaneManagerDock = 2;
constexpr WPARAM kPaneManagerClose = 3;
// The pane manager is the main view's child with this control id.
constexpr int kPaneManagerId = 1;
constexpr UINT WM_TRADE_AFTER_LOGIN = WM_USER + 799;      // the application entered its main window
constexpr UINT WM_TRADE_EVENT_RECORD = WM_USER + 3201;    // wParam: a trade-event record

// The ranges of queued channel messages a disconnect removes.
constexpr UINT WM_TRADE_CHANNEL0_FIRST = WM_USER + 403;
constexpr UINT WM_TRADE_CHANNEL0_LAST = WM_USER + 439;
constexpr UINT WM_TRADE_CHANNEL1_FIRST = WM_USER + 440;
constexpr UINT WM_TRADE_CHANNEL1_LAST = WM_USER + 453;

// ---- timers of the session controller ---------------------------------------------------------------------------
constexpr UINT_PTR TIMER_TRADE_SERVER_CLOCK = 100; // 500 ms: server clock of the trade window
constexpr UINT_PTR TIMER_GET_SERVER_TIME = 101;    // 30 s: asks the server time
constexpr UINT_PTR TIMER_SESSION_CLOCK = 103;      // 500 ms: the session clock
constexpr UINT_PTR TIMER_TRADE_LOGIN = 200;        // 15 s: trade login time-out
constexpr UINT_PTR TIMER_MSG_LOGIN = 201;          // 15 s: message login (no action)
constexpr UINT_PTR TIMER_TRADE_COUNTDOWN = 203;    // 1 s: trade reconnect countdown
constexpr UINT_PTR TIMER_TRADE_KEEPALIVE = 204;    // 10 s
constexpr UINT_PTR TIMER_MSG_KEEPALIVE = 205;      // 10 s
constexpr UINT_PTR TIMER_MSG_COUNTDOWN = 206;      // 1 s: message reconnect countdown
constexpr UINT_PTR TIMER_LIVE_REMINDER = 300;      // live-programme reminder
constexpr UINT_PTR TIMER_MSG_WEB_SESSION = 301;    // 1 s: waits for the web session of the message login
constexpr UINT_PTR TIMER_DEVICE_REPORT = 310;      // 10 ms, once: the device report
constexpr UINT_PTR TIMER_APPLY_USER_THEME = 311;   // 300 ms, once: the user's theme after a login information
constexpr UINT_PTR TIMER_HOST_VISIBLE = 401;       // 1 s: stops once the host window is visible
constexpr UINT_PTR TIMER_POSITION_REFRESH = 501;   // 3 s, once: the position list again

constexpr UINT kTradeLoginTimeoutMs = 15000;
constexpr UINT kKeepAlivePeriodMs = 10000;
constexpr DWORD kKeepAliveLostMs = 179999; // lost when the last answer is older than this
constexpr int kMessageCountdownSeconds = 30;
constexpr int kTradeRetryCountdownSeconds = 10;
