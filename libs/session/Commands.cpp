/*
 * Turns decoded frames into command objects and handles the paged group lists. MakeCommand picks
 * the class by frame code and moves the frame's body into it. For the two group lists, Depack then
 * encodes a page's records back into wire form and appends them to a static list shared by the
 * commands of that list type; DecodeEx goes the other way, from stored bytes to records.
 * ResetPaging has to run before a fresh download, or its pages are added to the old list.
 */
#include "session/Commands.h"
#include "wire/Codec.h"

namespace zep4 {

// Defined here and not in the header, so it links only for the two logout codes instantiated
// further down.
template <std::uint16_t C> bool CLogoutAckCmd<C>::GetComment(CString& out) const {
    return session::detail::ConvertValue(m_msg.strComment, out);
}

template <class Page, class Rec, class List> bool CGroupListAckCmd<Page, Rec, List>::Depack() {
    // The records are encoded again with the same field layout that DecodeEx reads back. They are
    // read but not moved, so GetList still works after Depack.
    std::vector<std::uint8_t> bytes;
    for (const auto& record : m_msg.records)
        wire::EncodeFields(record, bytes);
    const auto count = static_cast<std::uint32_t>(m_msg.records.size());
    if (!m_s_pList)
        m_s_pList = new List(); // owned by the statics: ResetPaging (or the terminal) frees it
    // The sum is taken in 64 bits so that it cannot wrap. With 900 records held and 200 arriving
    // against an announced 1000, 1100 > 1000 refuses the page; exactly 1000 passes. The total
    // comes from the page at hand, and a page delivered twice counts twice.
    if (static_cast<std::uint64_t>(m_s_pList->GetCount()) + count > m_msg.nTotalRecords) {
        wire::Log(2, "session: list page 0x%04X refused: %u records after %u of an announced %u", GetCode(), count,
                  m_s_pList->GetCount(), m_msg.nTotalRecords);
        return false;
    }
    if (!m_s_pList->Append(bytes.data(), bytes.size(), count)) {
        wire::Log(2, "session: list page 0x%04X refused: the list would pass %zu bytes", GetCode(),
                  ProtocolList::kMaxLength);
        return false;
    }
    // Reached only once the page is appended, so after a refused page the counters still describe
    // the last accepted one. The byte and record sizes are the announced totals, while m_uAll is
    // what this command saw received; later pages do not change it.
    m_s_pList->SetTotal(m_msg.nTotalRecords);
    m_s_uOffset = m_msg.nNextOffset;
    m_s_uRevSize = m_msg.nTotalBytes;
    m_s_uAllSize = m_msg.nTotalRecords;
    m_uAll = m_s_pList->GetRecordBytes();
    return true;
}

// Works on the command's own message and leaves the paging statics alone. The message is written
// only after the last check, so a refused blob leaves the earlier records in place.
template <class Page, class Rec, class List>
bool CGroupListAckCmd<Page, Rec, List>::DecodeEx(const void* pData, std::size_t nSize) {
    const std::uint8_t* records = nullptr;
    std::size_t recordBytes = 0;
    std::uint32_t count = 0;
    // An empty temporary list supplies the expected kind, so each instantiation checks the header
    // against its own list type.
    const std::uint32_t kind = List().GetKind();
    if (!ProtocolList::CheckHeader(static_cast<const std::uint8_t*>(pData), nSize, kind, records, recordBytes, count)) {
        wire::Log(2, "session: stored list 0x%04X refused: its header does not match its %zu bytes", GetCode(), nSize);
        return false;
    }
    // Each record takes at least its fixed fields, so a count the bytes cannot hold is refused before sizing.
    using WireRecord = typename decltype(m_msg.records)::value_type;
    // The product is formed in 64 bits so a huge count cannot wrap past the test. If a record took
    // at least 10 bytes, a count of 1000 would need 10000 and be refused for a 400-byte blob.
    if (static_cast<std::uint64_t>(count) * wire::detail::MinWireSize<WireRecord>() > recordBytes) {
        wire::Log(2, "session: stored list 0x%04X refused: %u records cannot fit %zu bytes", GetCode(), count,
                  recordBytes);
        return false;
    }
    wire::Reader reader(records, recordBytes);
    std::vector<WireRecord> decoded(count);
    // The reader is not tested per record; the single check after the loop covers a failure in any
    // of them.
    for (auto& record : decoded)
        wire::DecodeFields(reader, record);
    // Count and bytes must agree exactly: bytes left over are refused just like a record cut
    // short.
    if (!reader.Ok() || reader.Left() != 0) {
        wire::Log(2, "session: stored list 0x%04X refused: its records do not decode (%s)", GetCode(),
                  reader.Ok() ? "bytes after the last record" : wire::VerdictText(reader.GetVerdict()));
        return false;
    }
    m_msg.records = std::move(decoded);
    // A stored list is whole, so it reports itself finished. The next offset is not set here and
    // means nothing for a rebuilt list.
    m_msg.nFinished = 1;
    m_msg.nTotalRecords = count;
    m_msg.nTotalBytes = static_cast<std::uint32_t>(recordBytes);
    return true;
}

// Each list type has its own statics, so resetting the symbols leaves the trading times alone.
// Clearing the pointer makes the next Depack allocate a new list; pointers to the old one kept
// elsewhere dangle from here on.
template <class Page, class Rec, class List> void CGroupListAckCmd<Page, Rec, List>::ResetPaging() {
    delete m_s_pList;
    m_s_pList = nullptr;
    m_s_uOffset = 0;
    m_s_uRevSize = 0;
    m_s_uAllSize = 0;
}

// The member bodies live in this file, so a further page type or logout code needs its own line
// here to link.
template class CGroupListAckCmd<wire::GroupSymbolListPage, ZEP4_DATA_SYMBOL, ProtocolGroupSymbolList>;
template class CGroupListAckCmd<wire::GroupTradeTimeListPage, ZEP4_TRADETIME_INFO, ProtocolGroupTradeTimeList>;
template class CLogoutAckCmd<wire::kCodeLogout>;
template class CLogoutAckCmd<wire::kCodeLogout2>;

namespace {

// Moves the message out of the frame's body. std::get throws std::bad_variant_access when the body
// holds another type, so the decoder must have stored the type that belongs to the code.
template <class Cmd, class Msg> std::unique_ptr<CCmdBase> Make(wire::Message& body, std::uint32_t seq) {
    return std::make_unique<Cmd>(std::move(std::get<Msg>(body)), seq);
}

} // namespace

// Consumes the frame's body for a code it knows; the caller must be ready for a null result.
std::unique_ptr<CCmdBase> MakeCommand(wire::Frame&& frame) {
    wire::Message& body = frame.body;
    const std::uint32_t seq = frame.nSeq;
    using namespace wire;
    switch (frame.wCode) {
    case kCodeKeepAliveAnswer:
        return std::make_unique<CKeepAliveAckCmd>(seq);
    // A command's own code comes from its class, not from the frame, so label, class and message
    // type must be changed together.
    case kCodeSettlement:
        return Make<CServerNotifySettlementAckCmd, SettlementNotice>(body, seq);
    case kCodeTradeServerTime:
        return Make<CServerGetTimeAckCmd, ServerTimeAnswer>(body, seq);
    case kCodeSymbolAdd:
        return Make<CSymbolAddAckCmd, SymbolAddMessage>(body, seq);
    case kCodeSymbolUpdate:
        return Make<CSymbolUpdateAckCmd, SymbolUpdateMessage>(body, seq);
    case kCodeSymbolDelete:
        return Make<CSymbolDeleteAckCmd, SymbolDeleteMessage>(body, seq);
    case kCodeGroupAdd:
        return Make<CGroupAddAckCmd, GroupAddMessage>(body, seq);
    case kCodeGroupUpdate:
        return Make<CGroupUpdateAckCmd, GroupUpdateMessage>(body, seq);
    case kCodeGroupGet:
        return Make<CGroupGetAckCmd, GroupGetMessage>(body, seq);
    // Creating a group-list command does not touch the paging statics; the page joins the list
    // only when Depack is called.
    case kCodeGroupSymbolList:
        return Make<CGroupSymbolListAckCmd, GroupSymbolListPage>(body, seq);
    case kCodeGroupTradeTimeList:
        return Make<CGroupTradeTimeListAckCmd, GroupTradeTimeListPage>(body, seq);
    case kCodeListVersion:
        return Make<CGroupListVersionAckCmd, ListVersionMessage>(body, seq);
    case kCodeMarginLevelAdd:
        return Make<CSymbolMarginLevelAddAckCmd, MarginLevelAddMessage>(body, seq);
    case kCodeMarginLevelUpdate:
        return Make<CSymbolMarginLevelUpdateAckCmd, MarginLevelUpdateMessage>(body, seq);
    case kCodeMarginLevelDelete:
        return Make<CSymbolMarginLevelDeleteAckCmd, MarginLevelDeleteMessage>(body, seq);
    case kCodeMarginLevelList:
        return Make<CSymbolListMarginLevelAckCmd, MarginLevelListPage>(body, seq);
    case kCodeLogout:
        return Make<CUserLogoutAckCmd, LogoutMessage>(body, seq);
    case kCodeLoginInfo:
        return Make<CUserLoginInfoAckCmd, LoginInfoMessage>(body, seq);
    case kCodeAccountList:
        return Make<CUserAccountListAckCmd, AccountListMessage>(body, seq);
    case kCodeLogout2:
        return Make<CUserLogout2AckCmd, Logout2Message>(body, seq);
    case kCodeForcedLogout:
        return Make<CUserForceLogoutAckCmd, ForcedLogoutMessage>(body, seq);
    case kCodeAccountUpdate:
        return Make<CAccountUpdateAckCmd, AccountUpdateMessage>(body, seq);
    case kCodeAccountGet:
        return Make<CAccountGetAckCmd, AccountGetMessage>(body, seq);
    case kCodeOrderAdd:
        return Make<CPendOrderAckCmd, OrderAddMessage>(body, seq);
    case kCodeOrderUpdate:
        return Make<COrdersUpdateAckCmd, OrderUpdateMessage>(body, seq);
    case kCodeOrderDelete:
        return Make<COrderDeleteAckCmd, OrderDeleteMessage>(body, seq);
    case kCodeOrderList:
        return Make<COrderListAckCmd, OrderListPage>(body, seq);
    case kCodeOrderCancel:
        return Make<COrderCancelAckCmd, OrderCancelMessage>(body, seq);
    case kCodeDealAdd:
        return Make<CDealAddAckCmd, DealAddMessage>(body, seq);
    case kCodeDealUpdate:
        return Make<CDealUpdateAckCmd, DealUpdateMessage>(body, seq);
    case kCodeDealTodayList:
        return Make<CDealTodayListAckCmd, DealTodayListPage>(body, seq);
    case kCodePositionAdd:
        return Make<CPosAddAckCmd, PositionAddMessage>(body, seq);
    case kCodePositionUpdate:
        return Make<CPosUpdateAckCmd, PositionUpdateMessage>(body, seq);
    case kCodePositionList:
        return Make<CPosListAckCmd, PositionListPage>(body, seq);
    case kCodePositionHistory:
        return Make<CPosHistoryListAckCmd, PositionHistoryMessage>(body, seq);
    case kCodeHolidayAdd:
        return Make<CHolidayAddAckCmd, HolidayAddMessage>(body, seq);
    case kCodeHolidayUpdate:
        return Make<CHolidayUpdateAckCmd, HolidayUpdateMessage>(body, seq);
    case kCodeHolidayGet:
        return Make<CHolidayGetAckCmd, HolidayGetMessage>(body, seq);
    case kCodeHolidayList:
        return Make<CHolidayListAckCmd, HolidayListMessage>(body, seq);
    case kCodeTradeTimeAdd:
        return Make<CTradeTimeAddAckCmd, TradeTimeAddMessage>(body, seq);
    case kCodeTradeTimeUpdate:
        return Make<CTradeTimeUpdateAckCmd, TradeTimeUpdateMessage>(body, seq);
    case kCodeTradeTimeDelete:
        return Make<CTradeTimeDeleteAckCmd, TradeTimeDeleteMessage>(body, seq);
    case kCodeTradeTimeGet:
        return Make<CTradeTimeGetAckCmd, TradeTimeGetMessage>(body, seq);
    case kCodeTradeTimeList:
        return Make<CTradeTimeListAckCmd, TradeTimeListMessage>(body, seq);
    case kCodeCompanyGet:
        return Make<CCompanyGetAckCmd, CompanyMessage>(body, seq);
    case kCodeMarginLevelBatch:
        return Make<CSymbolMarginLevelBatchUpdateAckCmd, MarginLevelBatchPage>(body, seq);
    case kCodeSimpleResponse:
        return Make<CSimpleResponseAckCmd, SimpleResponse>(body, seq);
    default:
        return nullptr;
    }
}

} // namespace zep4
