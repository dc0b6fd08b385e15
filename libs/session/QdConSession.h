#pragma once

// The trading-session library: CQdConSession keeps the connection to a trade server (channel 0) and to a message
// server (channel 1) and IQdConSessionHandler (QdConSessionHandler.h) receives what happens on them. Calls return
// nothing; outcomes come through the handler's slots or as command objects (Commands.h) queued in the trade-data
// store.
//
// Threads: each session object runs one network thread for both channels. Every handler slot and every call into
// the trade-data store happens on that thread; the terminal's slots only post. Per received command the store's
// PushCommand comes first, then slot 7. After Disconnect(channel) returns no slot of that channel is called any
// more; after Close returns none at all (Close joins the thread). The public calls may come from any thread; they
// are queued to the network thread in call order.
//
// Orders exactly once: the hello of both channels carries the object's random instance id. Every order request
// (PendOrder, UpdateOrder, CancelOrder, UpdatePosition) is kept until its simple response arrives; when a later
// login of the same account on this object succeeds, the unanswered ones are sent again with their client
// sequences, before anything else the terminal asks (the server answers a repeat with the first answer and does
// not act twice). LogOut2, Close or a login of another account drop them with a log line.
//
// No password (login or proxy) and no token ever reaches a log line.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/String.h"
#include "session/AccountRecords.h"
#include "session/ItemRecords.h"
#include "session/QdConSessionHandler.h"
#include "session/TradeDataBase.h"
#include "session/TradeRecords.h"

namespace wire {
class Connection;
struct Frame;
} // namespace wire

// How Connect reaches the server (the [SetWeb] nType of the server file): directly, through an HTTP proxy's
// CONNECT, or through a SOCKS5 proxy. Any other value connects directly, with a log line.
enum PROXY_TYPE : int {
    PROXY_TYPE_NONE = 0,
    PROXY_TYPE_HTTP = 1,
    PROXY_TYPE_SOCKS5 = 2,
};

class CQdConSession {
public:
    // A new session object for the handler; the caller owns it (delete, which closes it first).
    static CQdConSession* Open(IQdConSessionHandler* pHandler);
    ~CQdConSession();
    CQdConSession(const CQdConSession&) = delete;
    CQdConSession& operator=(const CQdConSession&) = delete;

    // The store that receives the commands and the identity values of a login.
    void SetTradeData(CTradeDataBase* pTradeData);

    // Connects channel 0 (trade) or 1 (message) to host:port, through the proxy unless nProxyType is 0. Slot 1
    // or 2 follows. A channel already connected is closed first, silently.
    void Connect(int nChannel, const CString& strHost, std::uint16_t nPort, int nProxyType, const CString& strProxyHost,
                 std::uint16_t nProxyPort, const CString& strProxyUser, const CString& strProxyPassword);

    // The trade login (channel 0): 0x1307 for an account login, 0x1314 for a phone login. Interface thread: the
    // login name, identity texts and password go into the trade-data store on the caller's thread.
    void Login2(const ZEP4_USERLOGIN& login);
    // The message-channel login: 1, the web login's time, the web session id, the login name, the company id as
    // text and "demo" or "real". Slot 5 follows.
    void LoginMsgSvr(int nOne, std::int64_t nWebLoginTime, const std::string& strSessionId,
                     const std::string& strLoginName, const std::string& strCompanyId,
                     const std::string& strEnvironment);
    // Clears what the library keeps of the last login request (its login name, kept for log lines).
    void InitLoginInfo();

    // Keep-alives: KeepLive on the trade channel (with the user id), Keepalive on the given channel. Slot 6.
    void KeepLive(std::uint32_t nUserId, int nChannel);
    void Keepalive(int nChannel);
    // 0x100D follows, queued.
    void GetServerTime(int nZero);

    // Lists, answered by queued pages. Offsets are record indexes.
    void GetOrderList(int nZero, std::uint32_t nAccountId, std::uint32_t nOffset);
    void GetPositionList(int nZero, std::uint32_t nAccountId, std::uint32_t nOffset);
    void GetDealTodayList(std::uint32_t nAccountId, std::uint32_t nOffset);
    void GetGroupSymbolList(int nZero, std::uint32_t nGroupId, std::uint32_t nOffset);
    void GetGroupTradeTimeList(int nZero, std::uint32_t nGroupId, std::uint32_t nOffset);
    void GetMarginLevelList(int nZero, std::uint32_t nGroupId, std::uint32_t nOffset);
    void GetMarginLevelBatchUpdateList(int nZero, std::uint32_t nSymbolId, std::uint32_t nOffset);

    // Orders, answered by a queued simple response (and the commands they cause). The client sequence is the
    // order's seq (PendOrder, UpdateOrder) or the argument.
    void PendOrder(int nZero, const ZEP4_DATA_ORDER& order);
    // Several orders at once (a batch close, orders sent together): as PendOrder each, in their order, with one
    // hand-over to the network thread and one write for all of them instead of a wake-up of that thread each, which
    // could send the first alone while the caller was still handing over the rest.
    void PendOrders(int nZero, const std::vector<ZEP4_DATA_ORDER>& orders);
    void UpdateOrder(const ZEP4_DATA_ORDER& order);
    void CancelOrder(std::uint32_t nOrderId, std::uint32_t nUserId, std::uint32_t nSeq, std::uint32_t nExtra);
    void UpdatePosition(const _st_Data2_Pos& position, std::uint32_t nSeq);

    // Ends the trade login (the server takes the account from the session; both values are only passed on).
    void LogOut2(std::uint32_t nId, std::uint32_t nCompanyId);
    // Closes the channel; no slot of it comes after this returns.
    void Disconnect(int nChannel);
    // Closes both channels and joins the network thread; no slot comes after this returns.
    void Close();

    // The random instance id the hellos carry.
    std::uint64_t GetInstanceId() const { return m_nInstance; }

private:
    struct Channel;
    struct PendingRequest {
        std::uint16_t wCode = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> frame;
    };

    explicit CQdConSession(IQdConSessionHandler* pHandler);

    template <class F> void Post(F&& f);
    // Runs f (a slot call) unless the channel (-1: none) was disconnected since gen or the session closed.
    template <class F> void Deliver(int nChannel, std::uint32_t gen, F&& f);
    template <class M> bool SendOn(int nChannel, const M& msg, std::uint32_t seq);
    bool SendFrameOn(int nChannel, std::shared_ptr<const std::vector<std::uint8_t>> frame, const char* what);
    void KeepOrder(std::uint32_t seq, std::uint16_t code, std::shared_ptr<const std::vector<std::uint8_t>> frame);
    // An order of PendOrder as the request KeepOrder keeps and sends.
    static PendingRequest OrderRequest(int nZero, const ZEP4_DATA_ORDER& order);
    void DropPending(const char* why);

    void StartConnect(int nChannel, std::uint32_t gen, std::string host, std::uint16_t port, int proxyType,
                      std::string proxyHost, std::uint16_t proxyPort, std::string proxyUser, std::string proxyPassword);
    void OnFrame(int nChannel, std::uint32_t gen, wire::Frame& frame);
    void OnLoginReply(std::uint32_t gen, wire::Frame& frame);
    void OnClosed(int nChannel, std::uint32_t gen, int reason);
    void CloseChannel(int nChannel);

    IQdConSessionHandler* m_pHandler;
    const std::uint64_t m_nInstance;

    // Guards the slot calls against Disconnect and Close (recursive: a slot may call Disconnect).
    std::recursive_mutex m_deliverLock;
    std::atomic<std::uint32_t> m_generation[2] = {0, 0}; // written under m_deliverLock
    std::atomic<bool> m_closed{false};                   // written under m_deliverLock
    std::atomic<CTradeDataBase*> m_pTradeData{nullptr};

    struct Io;
    std::unique_ptr<Io> m_io;
    std::thread m_thread;

    // Network thread only.
    std::unique_ptr<Channel> m_channels[2];
    std::map<std::uint32_t, PendingRequest> m_pending; // client sequence -> unanswered order request
    std::uint32_t m_nPendingAccount = 0; // account the unanswered orders were sent for (0: none logged in)
    std::string m_strLoginName;          // of the last Login2, for log lines
};

// Order-record helpers of the trading windows.
class CCommTools {
public:
    // Clears an order record: every field the caller does not set afterwards goes out as 0 (texts empty).
    static void ZeroStruct(ZEP4_DATA_ORDER* pOrder);
    // Fills a position's display row from a received position: id text, symbol, lots, commission, open time and
    // price, swap, direction, stop-loss and take-profit. The figures the terminal computes stay as they were.
    static void CopyStruct(ZEP4_CHICANG_INDENT* pRow, const _st_Data2_Pos* pPosition);
};
