#pragma once

// The terminal's types of the session records: texts are CString (never null), fixed-width narrow texts are
// FixedText<N> (code page 936, always terminated), and the nested records are the terminal's own. The records
// themselves are defined once in libs/wire (wire/SessionRecords.h) over these types; each of the records' names
// is a struct derived from its instantiation that adds no field (so it can be declared ahead), and shares its
// field list (SESSION_RECORD_FIELDS below). The library converts them from and to the wire's UTF-8 instantiation.

#include <cstddef>

#include "platform/String.h"
#include "session/FixedText.h"
#include "wire/Schema.h"

struct ZEP4_DATA_DEAL;
struct _st_Data2_Pos;
class CItemUser;
class CItemAccout;

struct SessionText {
    using Text = CString;
    template <std::size_t N> using Narrow = FixedText<N>;
    using Deal = ZEP4_DATA_DEAL;
    using Pos = _st_Data2_Pos;
    using User = CItemUser;
    using Account = CItemAccout;
};

// A record name shares the field list of the instantiation it derives from.
#define SESSION_RECORD_FIELDS(Name, Base)                                                                              \
    template <> struct wire::Schema<Name> : wire::Schema<Base> {}
