#pragma once

// CTradeMessageCenter: turns trade events (deals, pending orders placed, changed and cancelled, stop levels set and
// removed, failed requests) into one-line texts in each interface language, worded by the language tables (the
// simplified, traditional and English tables, whatever the language in force), keeps them in its message
// list for the login and sends each new one to the registered windows with WM_USER+3201 (wParam: the address of
// a copy the receiver must copy from; lParam 0). Interface thread only: every caller runs there and the send is
// synchronous.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/String.h"
#include "platform/Messages.h"
#include "platform/Types.h"
#include "session/TradeRecords.h"
#include "trading/TradeMessages.h"

// One trade-event text.
struct TradeRowInfo {
    std::int64_t time = 0; // seconds: the deal, order or position time, or the server time for failures
    std::uint8_t kind = 0; // event kind code (TRADE_EVENT_*)
    CString strType;       // simplified Chinese, e.g. "市价开仓"
    CString strContent;
    CString strTypeBig5; // the two texts in traditional Chinese
    CString strContentBig5;
    CString strTypeEn; // the two texts in English
    CString strContentEn;
    std::string strSymbol; // trade symbol code; empty for request failures
    int nMessageId = 0;    // a message pushed by the message server: its data id (0: a trade event)

    // The texts of an interface language (0 simplified, 1 traditional, 2 English; another type reads simplified).
    const CString& Type(int nLangType) const;
    const CString& Content(int nLangType) const;
};

// Event kinds of a text.
constexpr std::uint8_t TRADE_EVENT_MARKET_OPEN = 1;
constexpr std::uint8_t TRADE_EVENT_MARKET_CLOSE = 2;
constexpr std::uint8_t TRADE_EVENT_PARTIAL_CLOSE = 3;
constexpr std::uint8_t TRADE_EVENT_STOP_LEVELS = 8;
constexpr std::uint8_t TRADE_EVENT_STOP_LOSS_CLOSE = 9;
constexpr std::uint8_t TRADE_EVENT_TAKE_PROFIT_CLOSE = 10;
constexpr std::uint8_t TRADE_EVENT_SYSTEM_CLOSE = 15;
constexpr std::uint8_t TRADE_EVENT_PENDING = 16;
constexpr std::uint8_t TRADE_EVENT_PENDING_FILLED = 17;
constexpr std::uint8_t TRADE_EVENT_PENDING_MODIFIED = 18;
constexpr std::uint8_t TRADE_EVENT_CANCEL_FAILED = 19;

class CTradeMessageCenter {
public:
    // Made on first use, kept until exit.
    static CTradeMessageCenter* GetInstance();

    // The name of a deal's reason byte in a language: 1 "市价开仓", 2 and 4 "挂单开仓", 8 "市价平仓", 16 "止损平仓",
    // 32 "止盈平仓", 64 "系统平仓", 128 "部分平仓" in simplified Chinese; empty for another reason.
    static CString GetDealKindName(int nReason, int nLangType = 0);

    // A new deal; deals not later than the session's first server time make no text.
    void OnTradeEvent(const ZEP4_DATA_DEAL* pDeal);
    // A failed request of pending-request kind 1..9, at the session's server time or at the time given; nothing for
    // result 0 or another kind.
    void OnRequestFailed(int nResult, int nKind);
    void OnRequestFailed(int nResult, int nKind, std::int64_t time);
    void OnPendingOrderAdded(const ZEP4_DATA_ORDER* pOrder);
    void OnPendingOrderModified(const ZEP4_DATA_ORDER* pNew, const ZEP4_DATA_ORDER* pOld);
    // bySystem: the cancel did not come from a request of this client.
    void OnOrderCancelled(const ZEP4_DATA_ORDER* pOrder, int nStatus, bool bySystem);
    // The held position before the update and the received one; byUser: the change answered our own request.
    void OnStopLevelsChanged(const ZEP4_CHICANG_INDENT* pHolding, const _st_Data2_Pos* pPosition, bool byUser);
    void OnStopLevelsCancelled(const ZEP4_CHICANG_INDENT* pHolding, const _st_Data2_Pos* pPosition);

    // Appends a copy; Broadcast sends the newest record to every registered window that is still a window.
    void AddMessage(const TradeRowInfo& record);
    void Broadcast();

    // The product's name as the texts of a language show it: the name of the product-name mode, in the script of
    // a Chinese interface while that mode is Chinese. Empty for an empty code.
    static CString ProductNameIn(int nLangType, const std::string& productCode);

    // Registered once, never removed.
    void AddWindow(HWND hWnd);
    // Logout and account switch.
    void ClearMessages();

    const std::list<TradeRowInfo>& GetMessages() const { return m_listMessages; }
    const TradeRowInfo* GetLatest() const { return m_listMessages.empty() ? nullptr : &m_listMessages.back(); }

private:
    CTradeMessageCenter() = default;
    // The common tail of every text: keep, send.
    void Publish(TradeRowInfo& record);

    std::list<TradeRowInfo> m_listMessages; // newest last
    std::vector<HWND> m_listWnds;
};
