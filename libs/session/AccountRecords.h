#pragma once

// The records of the account and of the trade login: a trading account (ZEP4_ACCOUNT_INFO), the login request
// (ZEP4_USERLOGIN) and the login-information reply (ZEP4_USERLOGININFO).
//
// Same conventions as SymbolRecords.h: the fields are defined in wire/SessionRecords.h; texts are CString (never
// null) or bounded narrow text (FixedText<N>, code page 936, always terminated).

#include "platform/String.h"
#include "session/SessionText.h"
#include "wire/SessionRecords.h"

struct ZEP4_ACCOUNT_INFO : wire::BasicAccountInfo<SessionText> {};
struct ZEP4_USERLOGININFO : wire::BasicUserLoginInfo<SessionText> {};
SESSION_RECORD_FIELDS(ZEP4_ACCOUNT_INFO, wire::BasicAccountInfo<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_USERLOGININFO, wire::BasicUserLoginInfo<SessionText>);

// Login types of ZEP4_USERLOGIN.
constexpr std::uint8_t LOGIN_TYPE_ACCOUNT = wire::kLoginTypeAccount;
constexpr std::uint8_t LOGIN_TYPE_PHONE = wire::kLoginTypePhone;

// The trade login request.
struct ZEP4_USERLOGIN : wire::BasicUserLogin<SessionText> {
    // Fills the login: a phone login sends "86" + phone as its name and the bare number as the phone field;
    // an account login sends the account and an empty phone field. The password is kept only in this record.
    void SetAccountLogin(const CString& account, const CString& password);
    void SetPhoneLogin(const CString& phone, const CString& password);
};
SESSION_RECORD_FIELDS(ZEP4_USERLOGIN, wire::BasicUserLogin<SessionText>);
