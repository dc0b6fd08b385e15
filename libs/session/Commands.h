#pragma once

// The received-command objects of the session library: one class of namespace zep4 per command code the terminal's
// dispatcher handles (47), created by the library's network thread from a decoded frame and pushed into the
// trade-data store; whoever pops one deletes it through CCmdBase.
//
// Each class keeps its message as it came off the wire and hands out the terminal's records through its
// accessors (GetInfo, GetSymbolInfo, GetOrderInfo, GetList, ...). An accessor fills its argument only when every
// record converts whole (a narrow text that does not fit its field fails it); it answers false otherwise, with a
// log line, and leaves the argument as it was. The values the terminal once read at raw offsets of the object are
// named getters: GetCode and GetPacketSeq (every command), GetRecordId, GetResult, GetTime, IsWeekend, GetReason,
// GetOrderId, IsFinish, GetOffset, GetAll, GetSymbolId, GetSeqValue, GetCompanyFlag, GetCompanyId.
//
// Paging of the two group lists (symbols, trading times): Depack adds the page's records to the static blob
// m_s_pList (ProtocolList.h) and sets m_s_uOffset (the next page's offset), m_s_uRevSize (bytes the whole list
// totals) and m_s_uAllSize (records of the whole list); GetAll is the record bytes received so far. The statics
// belong to the terminal's interface thread: only Depack and the terminal touch them; ResetPaging frees the blob
// and zeroes the counters. DecodeEx rebuilds the records from a stored blob and refuses one whose header, sizes
// or records do not check out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/String.h"
#include "session/AccountRecords.h"
#include "session/CommandsFwd.h"
#include "session/ProtocolList.h"
#include "session/RecordConvert.h"
#include "session/SymbolRecords.h"
#include "session/TradeDataBase.h"
#include "session/TradeRecords.h"
#include "wire/SessionMessages.h"
#include "wire/WireLog.h"

namespace wire {
struct Frame;
} // namespace wire

namespace zep4 {

// Copies a wire record (or list) into the terminal's; false (and a log line naming the code) when it does not
// convert whole, the target then unchanged.
namespace detail {

template <class From, class To> bool TakeRecord(std::uint16_t code, const From& from, To& to) {
    To record;
    if (!session::ConvertRecord(from, record)) {
        wire::Log(2, "session: command 0x%04X: a record does not fit the terminal's fields", code);
        return false;
    }
    to = std::move(record);
    return true;
}

template <class From, class To> bool TakeList(std::uint16_t code, const std::vector<From>& from, std::vector<To>& to) {
    std::vector<To> records(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!session::ConvertRecord(from[i], records[i])) {
            wire::Log(2, "session: command 0x%04X: record %zu of %zu does not fit the terminal's fields", code, i,
                      from.size());
            return false;
        }
    }
    to = std::move(records);
    return true;
}

} // namespace detail

// ---- commands of one record -----------------------------------------------------------------------------------

template <class Msg, class Rec> class CRecordAckCmd : public CCmdBase {
public:
    CRecordAckCmd(Msg msg, std::uint32_t seq) : CCmdBase(wire::Schema<Msg>::kCode, seq), m_msg(std::move(msg)) {}
    bool GetInfo(Rec& out) const { return detail::TakeRecord(GetCode(), m_msg.record, out); }
    const Msg& Message() const { return m_msg; }

protected:
    Msg m_msg;
};

class CSymbolAddAckCmd : public CRecordAckCmd<wire::SymbolAddMessage, ZEP4_DATA_SYMBOL> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetSymbolInfo(ZEP4_DATA_SYMBOL& out) const { return GetInfo(out); }
};
class CSymbolUpdateAckCmd : public CRecordAckCmd<wire::SymbolUpdateMessage, ZEP4_DATA_SYMBOL> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetSymbolInfo(ZEP4_DATA_SYMBOL& out) const { return GetInfo(out); }
};
class CGroupAddAckCmd : public CRecordAckCmd<wire::GroupAddMessage, ZEP4_GROUP_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetGroupInfo(ZEP4_GROUP_INFO& out) const { return GetInfo(out); }
};
class CGroupUpdateAckCmd : public CRecordAckCmd<wire::GroupUpdateMessage, ZEP4_GROUP_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetGroupInfo(ZEP4_GROUP_INFO& out) const { return GetInfo(out); }
};
class CGroupGetAckCmd : public CRecordAckCmd<wire::GroupGetMessage, ZEP4_GROUP_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetGroupInfo(ZEP4_GROUP_INFO& out) const { return GetInfo(out); }
};
class CGroupListVersionAckCmd : public CRecordAckCmd<wire::ListVersionMessage, ZEP4_GROUP_LIST_VERSION_ITEM> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetListVersionInfo(ZEP4_GROUP_LIST_VERSION_ITEM& out) const { return GetInfo(out); }
};
class CSymbolMarginLevelAddAckCmd : public CRecordAckCmd<wire::MarginLevelAddMessage, ZEP4_SYMBOL_MARGIN_LEVEL> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetSymbolMarginLevel(ZEP4_SYMBOL_MARGIN_LEVEL& out) const { return GetInfo(out); }
};
class CUserLoginInfoAckCmd : public CRecordAckCmd<wire::LoginInfoMessage, ZEP4_USERLOGININFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CAccountUpdateAckCmd : public CRecordAckCmd<wire::AccountUpdateMessage, ZEP4_ACCOUNT_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CAccountGetAckCmd : public CRecordAckCmd<wire::AccountGetMessage, ZEP4_ACCOUNT_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CPendOrderAckCmd : public CRecordAckCmd<wire::OrderAddMessage, ZEP4_DATA_ORDER> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetOrderInfo(ZEP4_DATA_ORDER& out) const { return GetInfo(out); }
};
class COrdersUpdateAckCmd : public CRecordAckCmd<wire::OrderUpdateMessage, ZEP4_DATA_ORDER> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetOrderInfo(ZEP4_DATA_ORDER& out) const { return GetInfo(out); }
};
class CDealAddAckCmd : public CRecordAckCmd<wire::DealAddMessage, ZEP4_DATA_DEAL> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetDealInfo(ZEP4_DATA_DEAL& out) const { return GetInfo(out); }
};
class CDealUpdateAckCmd : public CRecordAckCmd<wire::DealUpdateMessage, ZEP4_DATA_DEAL> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetDealInfo(ZEP4_DATA_DEAL& out) const { return GetInfo(out); }
};
class CPosAddAckCmd : public CRecordAckCmd<wire::PositionAddMessage, _st_Data2_Pos> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetPosInfo(_st_Data2_Pos& out) const { return GetInfo(out); }
};
class CPosUpdateAckCmd : public CRecordAckCmd<wire::PositionUpdateMessage, _st_Data2_Pos> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetPosInfo(_st_Data2_Pos& out) const { return GetInfo(out); }
};
class CPosHistoryListAckCmd : public CRecordAckCmd<wire::PositionHistoryMessage, ZEP4_DATA_POSHISTORYLIST> {
public:
    using CRecordAckCmd::CRecordAckCmd;
    bool GetList(ZEP4_DATA_POSHISTORYLIST& out) const { return GetInfo(out); }
};
class CHolidayAddAckCmd : public CRecordAckCmd<wire::HolidayAddMessage, ZEP4_HOLIDAY_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CHolidayUpdateAckCmd : public CRecordAckCmd<wire::HolidayUpdateMessage, ZEP4_HOLIDAY_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CHolidayGetAckCmd : public CRecordAckCmd<wire::HolidayGetMessage, ZEP4_HOLIDAY_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CTradeTimeAddAckCmd : public CRecordAckCmd<wire::TradeTimeAddMessage, ZEP4_TRADETIME_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CTradeTimeUpdateAckCmd : public CRecordAckCmd<wire::TradeTimeUpdateMessage, ZEP4_TRADETIME_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};
class CTradeTimeGetAckCmd : public CRecordAckCmd<wire::TradeTimeGetMessage, ZEP4_TRADETIME_INFO> {
public:
    using CRecordAckCmd::CRecordAckCmd;
};

// ---- commands of values ---------------------------------------------------------------------------------------

// 0x1009: the keep-alive answer (the library reports it through the handler's keep-alive slot instead).
class CKeepAliveAckCmd : public CCmdBase {
public:
    explicit CKeepAliveAckCmd(std::uint32_t seq) : CCmdBase(wire::kCodeKeepAliveAnswer, seq) {}
};

// 0x100C: settlement id, weekend flag, settlement time.
class CServerNotifySettlementAckCmd : public CCmdBase {
public:
    CServerNotifySettlementAckCmd(const wire::SettlementNotice& msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeSettlement, seq), m_msg(msg) {}
    std::uint32_t GetRecordId() const { return m_msg.nId; }
    bool IsWeekend() const { return m_msg.nWeekend != 0; }
    std::int64_t GetTime() const { return m_msg.nTime; }

private:
    wire::SettlementNotice m_msg;
};

// 0x100D: the server time.
class CServerGetTimeAckCmd : public CCmdBase {
public:
    CServerGetTimeAckCmd(const wire::ServerTimeAnswer& msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeTradeServerTime, seq), m_nTime(msg.nTime) {}
    std::int64_t GetTime() const { return m_nTime; }

private:
    std::int64_t m_nTime;
};

// 0x1103, 0x1222, 0x1E03: the id of what was removed.
template <std::uint16_t C> class CDeleteAckCmd : public CCmdBase {
public:
    CDeleteAckCmd(const wire::DeleteMessage<C>& msg, std::uint32_t seq) : CCmdBase(C, seq), m_nId(msg.nId) {}
    std::uint32_t GetRecordId() const { return m_nId; }
    std::uint32_t GetDeleteID() const { return m_nId; }

private:
    std::uint32_t m_nId;
};
using CSymbolDeleteAckCmd = CDeleteAckCmd<wire::kCodeSymbolDelete>;
using CSymbolMarginLevelDeleteAckCmd = CDeleteAckCmd<wire::kCodeMarginLevelDelete>;
using CTradeTimeDeleteAckCmd = CDeleteAckCmd<wire::kCodeTradeTimeDelete>;

// 0x1221: the tier's id and the tier.
class CSymbolMarginLevelUpdateAckCmd : public CCmdBase {
public:
    CSymbolMarginLevelUpdateAckCmd(wire::MarginLevelUpdateMessage msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeMarginLevelUpdate, seq), m_msg(std::move(msg)) {}
    std::uint32_t GetRecordId() const { return m_msg.nId; }
    bool GetSymbolMarginLevel(ZEP4_SYMBOL_MARGIN_LEVEL& out) const {
        return detail::TakeRecord(GetCode(), m_msg.level, out);
    }

private:
    wire::MarginLevelUpdateMessage m_msg;
};

// 0x1308 and 0x1315: the answers to LogOut2.
template <std::uint16_t C> class CLogoutAckCmd : public CCmdBase {
public:
    CLogoutAckCmd(wire::LogoutAnswer<C> msg, std::uint32_t seq) : CCmdBase(C, seq), m_msg(std::move(msg)) {}
    std::uint8_t GetResult() const { return m_msg.cResult; }
    bool GetComment(CString& out) const;

private:
    wire::LogoutAnswer<C> m_msg;
};
using CUserLogoutAckCmd = CLogoutAckCmd<wire::kCodeLogout>;
using CUserLogout2AckCmd = CLogoutAckCmd<wire::kCodeLogout2>;

// 0x130A: the user's accounts.
class CUserAccountListAckCmd : public CCmdBase {
public:
    CUserAccountListAckCmd(wire::AccountListMessage msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeAccountList, seq), m_msg(std::move(msg)) {}
    bool GetList(std::vector<ZEP4_ACCOUNT_INFO>& out) const { return detail::TakeList(GetCode(), m_msg.accounts, out); }

private:
    wire::AccountListMessage m_msg;
};

// 0x1316: user id and reason.
class CUserForceLogoutAckCmd : public CCmdBase {
public:
    CUserForceLogoutAckCmd(const wire::ForcedLogoutMessage& msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeForcedLogout, seq), m_msg(msg) {}
    std::uint32_t GetRecordId() const { return m_msg.nUserId; }
    std::uint32_t GetUserId() const { return m_msg.nUserId; }
    std::uint32_t GetReason() const { return m_msg.nReason; }

private:
    wire::ForcedLogoutMessage m_msg;
};

// 0x1703: account id and order id.
class COrderDeleteAckCmd : public CCmdBase {
public:
    COrderDeleteAckCmd(const wire::OrderDeleteMessage& msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeOrderDelete, seq), m_msg(msg) {}
    std::uint32_t GetRecordId() const { return m_msg.nAccountId; }
    std::uint32_t GetOrderId() const { return m_msg.nOrderId; }

private:
    wire::OrderDeleteMessage m_msg;
};

// 0x1709: account id, order id, result, the sequence value (0: cancelled by the system) and the cancelled order.
class COrderCancelAckCmd : public CCmdBase {
public:
    COrderCancelAckCmd(wire::OrderCancelMessage msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeOrderCancel, seq), m_msg(std::move(msg)) {}
    std::uint32_t GetRecordId() const { return m_msg.nAccountId; }
    std::uint32_t GetOrderId() const { return m_msg.nOrderId; }
    std::uint8_t GetResult() const { return m_msg.cResult; }
    std::uint32_t GetSeqValue() const { return m_msg.nSeqValue; }
    bool GetOrderInfo(ZEP4_DATA_ORDER& out) const { return detail::TakeRecord(GetCode(), m_msg.order, out); }

private:
    wire::OrderCancelMessage m_msg;
};

// 0x2304: the company flag (order-sending delay in whole seconds) and the company id.
class CCompanyGetAckCmd : public CCmdBase {
public:
    CCompanyGetAckCmd(const wire::CompanyMessage& msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeCompanyGet, seq), m_msg(msg) {}
    std::uint8_t GetCompanyFlag() const { return m_msg.cFlag; }
    std::uint32_t GetCompanyId() const { return m_msg.nCompanyId; }

private:
    wire::CompanyMessage m_msg;
};

// 0x4001: the simple response.
class CSimpleResponseAckCmd : public CCmdBase {
public:
    CSimpleResponseAckCmd(wire::SimpleResponse msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeSimpleResponse, seq), m_msg(std::move(msg)) {}
    bool GetInfo(SimpleResponseInfo& out) const { return detail::TakeRecord(GetCode(), m_msg, out); }

private:
    wire::SimpleResponse m_msg;
};

// ---- pages ----------------------------------------------------------------------------------------------------

// A page whose page value is the next page's offset: margin levels (0x1224), pending orders (0x1705), positions
// (0x1905).
template <class Msg, class Rec> class CPageAckCmd : public CCmdBase {
public:
    CPageAckCmd(Msg msg, std::uint32_t seq) : CCmdBase(wire::Schema<Msg>::kCode, seq), m_msg(std::move(msg)) {}
    bool GetList(std::vector<Rec>& out) const { return detail::TakeList(GetCode(), m_msg.records, out); }
    bool IsFinish() const { return m_msg.nFinished != 0; }
    std::uint32_t GetOffset() const { return m_msg.nNextOffset; }

protected:
    Msg m_msg;
};

class CSymbolListMarginLevelAckCmd : public CPageAckCmd<wire::MarginLevelListPage, ZEP4_SYMBOL_MARGIN_LEVEL> {
public:
    using CPageAckCmd::CPageAckCmd;
};
class COrderListAckCmd : public CPageAckCmd<wire::OrderListPage, ZEP4_DATA_ORDER> {
public:
    using CPageAckCmd::CPageAckCmd;
};
class CPosListAckCmd : public CPageAckCmd<wire::PositionListPage, _st_Data2_Pos> {
public:
    using CPageAckCmd::CPageAckCmd;
    bool GetPosList(std::vector<_st_Data2_Pos>& out) const { return GetList(out); }
};

// 0x1807: a page of today's deals (with its count, total and time).
class CDealTodayListAckCmd : public CCmdBase {
public:
    CDealTodayListAckCmd(wire::DealTodayListPage msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeDealTodayList, seq), m_msg(std::move(msg)) {}
    bool GetList(ZEP4_DATA_DEALTODAYLIST& out) const { return detail::TakeRecord(GetCode(), m_msg.list, out); }
    bool IsFinish() const { return m_msg.nFinished != 0; }
    std::uint32_t GetOffset() const { return m_msg.nNextOffset; }
    std::int64_t GetTime() const { return m_msg.nTime; }

private:
    wire::DealTodayListPage m_msg;
};

// 0x1C05 and 0x1E05: whole lists.
class CHolidayListAckCmd : public CCmdBase {
public:
    CHolidayListAckCmd(wire::HolidayListMessage msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeHolidayList, seq), m_msg(std::move(msg)) {}
    bool GetList(std::vector<ZEP4_HOLIDAY_INFO>& out) const { return detail::TakeList(GetCode(), m_msg.holidays, out); }

private:
    wire::HolidayListMessage m_msg;
};
class CTradeTimeListAckCmd : public CCmdBase {
public:
    CTradeTimeListAckCmd(wire::TradeTimeListMessage msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeTradeTimeList, seq), m_msg(std::move(msg)) {}
    bool GetList(std::vector<ZEP4_TRADETIME_INFO>& out) const { return detail::TakeList(GetCode(), m_msg.times, out); }

private:
    wire::TradeTimeListMessage m_msg;
};

// 0x3207: the tiers of one symbol.
class CSymbolMarginLevelBatchUpdateAckCmd : public CCmdBase {
public:
    CSymbolMarginLevelBatchUpdateAckCmd(wire::MarginLevelBatchPage msg, std::uint32_t seq)
        : CCmdBase(wire::kCodeMarginLevelBatch, seq), m_msg(std::move(msg)) {}
    bool GetList(std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& out) const {
        return detail::TakeList(GetCode(), m_msg.levels, out);
    }
    std::uint32_t GetSymbolId() const { return m_msg.nSymbolId; }
    bool IsFinish() const { return m_msg.nFinished != 0; }
    std::uint32_t GetOffset() const { return m_msg.nOffset; }

private:
    wire::MarginLevelBatchPage m_msg;
};

// 0x1208 and 0x120C: a page of a group list, with the paging statics (see the top of this file).
template <class Page, class Rec, class List> class CGroupListAckCmd : public CCmdBase {
public:
    CGroupListAckCmd(Page msg, std::uint32_t seq) : CCmdBase(wire::Schema<Page>::kCode, seq), m_msg(std::move(msg)) {}
    // For DecodeEx: an empty command (the argument is 0).
    explicit CGroupListAckCmd(int) : CCmdBase(wire::Schema<Page>::kCode, 0) {}

    // Adds the page to m_s_pList and updates the statics; false when the page does not fit the list announced
    // (more records than its total, or past the blob's size cap).
    bool Depack();
    // The page's records (after DecodeEx: the stored list's).
    bool GetList(std::vector<Rec>& out) const { return detail::TakeList(GetCode(), m_msg.records, out); }
    bool IsFinish() const { return m_msg.nFinished != 0; }
    std::uint32_t GetOffset() const { return m_msg.nNextOffset; }
    // Record bytes of the list received so far, this page included (set by Depack).
    std::uint32_t GetAll() const { return m_uAll; }
    // Rebuilds the records of a stored blob; false (with a log line) when it does not check out.
    bool DecodeEx(const void* pData, std::size_t nSize);

    // Frees the blob and zeroes the counters.
    static void ResetPaging();

    static List* m_s_pList;
    static std::uint32_t m_s_uOffset;
    static std::uint32_t m_s_uRevSize;
    static std::uint32_t m_s_uAllSize;

private:
    Page m_msg;
    std::uint32_t m_uAll = 0;
};

template <class Page, class Rec, class List> List* CGroupListAckCmd<Page, Rec, List>::m_s_pList = nullptr;
template <class Page, class Rec, class List> std::uint32_t CGroupListAckCmd<Page, Rec, List>::m_s_uOffset = 0;
template <class Page, class Rec, class List> std::uint32_t CGroupListAckCmd<Page, Rec, List>::m_s_uRevSize = 0;
template <class Page, class Rec, class List> std::uint32_t CGroupListAckCmd<Page, Rec, List>::m_s_uAllSize = 0;

class CGroupSymbolListAckCmd
    : public CGroupListAckCmd<wire::GroupSymbolListPage, ZEP4_DATA_SYMBOL, ProtocolGroupSymbolList> {
public:
    using CGroupListAckCmd::CGroupListAckCmd;
};
class CGroupTradeTimeListAckCmd
    : public CGroupListAckCmd<wire::GroupTradeTimeListPage, ZEP4_TRADETIME_INFO, ProtocolGroupTradeTimeList> {
public:
    using CGroupListAckCmd::CGroupListAckCmd;
};

// The command object of a decoded frame from a trade server, or null when the terminal does not dispatch its
// code (the library's own answers: login reply, keep-alive, message channel).
std::unique_ptr<CCmdBase> MakeCommand(wire::Frame&& frame);

} // namespace zep4
