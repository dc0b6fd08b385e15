#pragma once

// The user and account of the trade login reply: CItemBase (id, UUID, UUTime), CItemAccout (the trading account the
// login opened) and CItemUser (the login user: thirteen fixed-width texts, the user id and a few figures), and the
// login reply itself (LoginUserInfo). The library fills them; the trade-data store copies them into its own records.
// They are defined in wire/SessionRecords.h, where the user texts are described.

#include "session/SessionText.h"
#include "wire/SessionRecords.h"

using CItemBase = wire::ItemBase;

class CItemAccout : public wire::ItemAccout {};
class CItemUser : public wire::BasicItemUser<SessionText> {};
SESSION_RECORD_FIELDS(CItemAccout, wire::ItemAccout);
SESSION_RECORD_FIELDS(CItemUser, wire::BasicItemUser<SessionText>);

// The login reply the library hands to the login-user-info slot of its handler.
struct LoginUserInfo : wire::BasicLoginReply<SessionText> {};
SESSION_RECORD_FIELDS(LoginUserInfo, wire::BasicLoginReply<SessionText>);
