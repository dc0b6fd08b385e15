#pragma once

// The records of the account and of the trade login: a trading account (ZEP4_ACCOUNT_INFO), the login request
// (ZEP4_USERLOGIN) and the login-information reply (ZEP4_USERLOGININFO).
//
// Same conventions as SymbolRecords.h: fields in the record's order and widths with their byte offsets, texts as
// CString (never null) or as bounded narrow text (char[n], code page 936, always terminated).

#include <cstdint>

#include "platform/String.h"
#include "session/FixedText.h"

// One trading account of the user.
struct ZEP4_ACCOUNT_INFO {
    std::uint32_t AccID = 0;   // 0: account id
    std::uint32_t UUID = 0;    // 4
    std::int64_t UUTime = 0;   // 8
    std::uint32_t UserID = 0;  // 16
    std::uint32_t GroupID = 0; // 20: trading group (chooses the symbol and trading-time lists)
    std::uint8_t Enable = 0;   // 24: 1 enabled
    std::uint8_t CloseOnly = 0; // 25: 1 the account may only close positions
    double Balance = 0;         // 26
    double Credit = 0;          // 34
    double Bonus = 0;           // 42
    double Equity = 0;          // 50
    double Margin = 0;          // 58: used margin
    double WarnAmount = 0;      // 66: margin warning line
    double StopOutAmount = 0;   // 74: stop-out line (the margin warning sounds when it reaches the equity)
    double FreeMargin = 0;      // 82
    double MarginLevel = 0;     // 90
    double dReserved98 = 0;     // 98
    std::uint8_t Status = 0;    // 106: account type; 0, 2 and 4 choose a symbol's slippage range
    std::uint32_t LastDealID = 0;      // 107
    std::uint32_t nReserved111[5] = {}; // 111
    CString strReserved131[2];          // 131
    double dReserved139[3] = {};        // 139
    std::uint16_t nReserved163 = 0;     // 163
    CString strReserved165;             // 165
};

// Login types of ZEP4_USERLOGIN.
constexpr std::uint8_t LOGIN_TYPE_ACCOUNT = 0;
constexpr std::uint8_t LOGIN_TYPE_PHONE = 3;

// The trade login request.
struct ZEP4_USERLOGIN {
    std::uint8_t LoginType = LOGIN_TYPE_ACCOUNT; // 0: 0 account number, 3 mobile phone
    std::uint32_t nZero1 = 0;                    // 1
    CString LoginName;  // 5: the account number, or "86" followed by the phone number
    CString Phone;      // 9: the phone number of a phone login (the login name again), else empty
    CString Password;   // 13
    std::uint8_t cOne17 = 1; // 17
    CString strEmpty18;      // 18
    CString Mac;             // 22: first adapter's hardware address, "%02X-...", empty when unreadable
    std::uint32_t CompanyId = 0; // 26
    std::uint32_t nZero30 = 0;   // 30
    std::uint8_t cZero34 = 0;    // 34
    std::int64_t LocalTime = 0;  // 35: local time of the request, seconds since 1970

    // Fills the login: a phone login sends "86" + phone as its name and the bare number as the phone field;
    // an account login sends the account and an empty phone field. The password is kept only in this record.
    void SetAccountLogin(const CString& account, const CString& password);
    void SetPhoneLogin(const CString& phone, const CString& password);
};

// The login-information reply (command 0x1309).
struct ZEP4_USERLOGININFO {
    std::uint32_t id = 0;       // 0
    std::uint8_t ret = 0;       // 4: result
    FixedText<64> comment;      // 5
    FixedText<136> token;       // 69: the session token
    std::uint32_t AccID = 0;    // 205
    std::uint32_t nReserved209[4] = {}; // 209
    std::uint32_t GroupID = 0;          // 225
    FixedText<21> phone;                // 229: the customer's phone
};
