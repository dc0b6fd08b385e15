#pragma once

// The received-command classes of Commands.h by name, for headers that only pass them by pointer or reference (the
// session controller's, included all over the terminal): Commands.h brings every session message of the wire with
// it, which their includers need not compile.

namespace wire {
template <class P> struct BasicSimpleResponse;
} // namespace wire
struct SessionText;

// The terminal's simple-response record (wire/SessionMessages.h): answered code, id, result, comment, message id.
using SimpleResponseInfo = wire::BasicSimpleResponse<SessionText>;

namespace zep4 {
class CCmdBase;
class ProtocolList;
class CGroupListVersionAckCmd;
class CUserLoginInfoAckCmd;
class CGroupSymbolListAckCmd;
class CGroupTradeTimeListAckCmd;
} // namespace zep4
