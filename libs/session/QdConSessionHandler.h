#pragma once

// IQdConSessionHandler: what the trading-session library (QdConSession.h) calls back on its network thread, slot by
// slot. Kept apart from the session object so that a handler's header (the session controller's, included all over
// the terminal) does not bring in the session's threads, locks and records.

#include <cstdint>

struct LoginUserInfo;

// The session's handler. Slots in order; all run on the session's network thread.
class IQdConSessionHandler {
public:
    // 1: the channel is connected (the terminal logs in next).
    virtual void OnConnect(int nChannel) = 0;
    // 2: the connect failed (refused, unreachable, the proxy refused, or timed out).
    virtual void OnConnectFail(int nChannel) = 0;
    // 3: a connected channel was lost (closed by the server, a malformed frame, silence, an I/O error).
    virtual void OnDisconnect(int nChannel) = 0;
    // 4: an error code of the library (not used by this library: its failures come as slots 2 and 3).
    virtual void OnError(int nCode) = 0;
    // 5: the message server's answer to LoginMsgSvr (channel 1; 0 accepted).
    virtual void OnLoginResult(int nChannel, std::uint8_t cResult) = 0;
    // 6: a keep-alive was answered on the channel.
    virtual void OnKeepAlive(int nChannel) = 0;
    // 7: a command was queued in the trade-data store.
    virtual void OnCommandsQueued() = 0;
    // 8: the login reply of a successful trade login (flag 0; nValue is not used). The handler owns pInfo (delete).
    // It comes before the 0x1309 of the same login is queued.
    virtual void OnLoginUserInfo(int nFlag, int nValue, LoginUserInfo* pInfo) = 0;
    // 9: a pushed message: its kind and its UTF-8 JSON text, zero-terminated. The handler owns pszJson (delete[]).
    virtual void OnMessagePush(int nKind, char* pszJson) = 0;

protected:
    virtual ~IQdConSessionHandler() = default;
};
