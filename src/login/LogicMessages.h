#pragma once

// Messages the account-centre client posts with a result record as its owned payload (the layer frees it after the
// handler; handlers never free lParam).

#include "platform/Messages.h"

constexpr UINT WM_PHONE_LOGIN_RESULT = WM_USER + 907;     // to the login window: PhoneLoginResult
constexpr UINT WM_DEMO_TO_REAL_RESULT = WM_USER + 1008;   // to the session controller: RealSwitchResult
constexpr UINT WM_REAL_TO_DEMO_RESULT = WM_USER + 1009;   // DemoSwitchResult
constexpr UINT WM_NEW_DEMO_RESULT = WM_USER + 1010;       // NewDemoResult
constexpr UINT WM_BOUND_ACCOUNTS_RESULT = WM_USER + 7703; // RealSwitchResult of query types 3 and 4
constexpr UINT WM_BIND_REAL_RESULT = WM_USER + 4301;      // BindResult; wParam the parse result
constexpr UINT WM_BIND_DEMO_RESULT = WM_USER + 4302;
// Downloads of the login-config-centre address (DownloadResult; wParam the query type).
constexpr UINT WM_CONFIG_DOWNLOAD_DEMO_TO_REAL = WM_USER + 7701;
constexpr UINT WM_CONFIG_DOWNLOAD_REAL_TO_DEMO = WM_USER + 7702;
constexpr UINT WM_CONFIG_DOWNLOAD_OPEN_REAL = WM_USER + 7704;
