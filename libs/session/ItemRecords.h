#pragma once

// The user and account of the trade login reply: CItemBase (id, UUID, UUTime), CItemAccout (the trading account the
// login opened) and CItemUser (the login user: thirteen fixed-width texts, the user id and a few figures), and the
// login reply itself (LoginUserInfo). The library fills them; the trade-data store copies them into its own records.
//
// What the user texts hold: text 1 the login name, text 2 the user name, text 3 the phone number (digits, without
// the country code 86), text 4 the e-mail address, the short text the name shown in brackets after the masked
// account; texts 5 to 13 are empty.

#include <cstdint>

#include "session/FixedText.h"

class CItemBase {
public:
    CItemBase() = default;
    CItemBase(const CItemBase& other) = default;
    CItemBase& operator=(const CItemBase& other) = default;
    virtual ~CItemBase() = default;

    std::uint32_t GetID() const { return m_nID; }
    std::uint32_t GetUUID() const { return m_nUUID; }
    std::int64_t GetUUTime() const { return m_nUUTime; }

    std::int64_t m_nUUTime = 0;
    std::uint32_t m_nID = 0;
    std::uint32_t m_nUUID = 0;
};

class CItemAccout : public CItemBase {
public:
    CItemAccout() = default;
    CItemAccout(const CItemAccout& other) = default;
    CItemAccout& operator=(const CItemAccout& other) = default;
    ~CItemAccout() override = default;

    // Each getter returns its field unchanged.
    std::uint32_t GetUserID() const { return m_nUserID; }
    std::uint32_t GetGroupID() const { return m_nGroupID; }
    std::uint8_t GetEnable() const { return m_cEnable; }
    std::uint8_t IsCloseOnly() const { return m_cCloseOnly; }
    double GetBalance() const { return m_dBalance; }
    double GetCredit() const { return m_dCredit; }
    double GetBonus() const { return m_dBonus; }
    double GetEquity() const { return m_dEquity; }
    double GetMargin() const { return m_dMargin; }
    double GetFreeMargin() const { return m_dFreeMargin; }
    double GetMarginLevel() const { return m_dMarginLevel; }
    std::uint8_t GetStatus() const { return m_cStatus; }
    std::uint32_t GetLastDealID() const { return m_nLastDealID; }

    std::uint32_t m_nUserID = 0;
    std::uint32_t m_nGroupID = 0;
    std::uint8_t m_cEnable = 0;
    std::uint8_t m_cCloseOnly = 0; // any value other than 0 means close only
    double m_dBalance = 0;
    double m_dCredit = 0;
    double m_dBonus = 0;
    double m_dEquity = 0;
    double m_dMargin = 0;
    double m_dFreeMargin = 0;
    double m_dMarginLevel = 0;
    std::uint8_t m_cStatus = 0;
    std::uint32_t m_nLastDealID = 0;
    std::uint32_t m_nReserved[2] = {};
};

class CItemUser : public CItemBase {
public:
    CItemUser() = default;
    CItemUser(const CItemUser& other) = default;
    CItemUser& operator=(const CItemUser& other) = default;
    ~CItemUser() override = default;

    FixedText<21> m_szLoginName; // text 1
    FixedText<64> m_szUserName;  // text 2
    FixedText<33> m_szPhone;     // text 3
    FixedText<33> m_szEmail;     // text 4
    FixedText<33> m_szText5;
    FixedText<64> m_szText6;
    FixedText<128> m_szText7;
    FixedText<64> m_szText8;
    FixedText<64> m_szText9;
    FixedText<64> m_szText10;
    FixedText<64> m_szText11;
    FixedText<32> m_szText12;
    FixedText<256> m_szText13;
    std::uint32_t m_nUserID = 0;  // accountid of every order, argument of CancelOrder and KeepLive
    FixedText<16> m_szShortText;  // shown in brackets after the masked account
    std::uint32_t m_nFigures[2] = {};
    std::uint8_t m_cFlags[3] = {};
    std::uint32_t m_nReserved[2] = {};
};

// The login reply the library hands to the login-user-info slot of its handler.
struct LoginUserInfo {
    std::uint32_t id = 0;
    std::uint8_t result = 0;
    CItemUser user;
    CItemAccout account;
};
