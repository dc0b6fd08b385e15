// The received-command dispatcher (WM_USER+455): drains the trade-data store's queue on the interface thread, files
// each command's records, pages the lists, keeps the list-loading state, reuses or refreshes the stored group lists,
// hands request answers to the router and writes a log line per command. Server texts enter log lines only as
// arguments, never as formats.

#include <cmath>
#include <memory>
#include <vector>

#include <zlib.h>

#include "core/BehaviorStats.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "localdb/RudevaVidov.h"
#include "login/BackOfficeApi.h"
#include "login/LoginDlg.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/SystemTime.h"
#include "session/Commands.h"
#include "session/QdConSession.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "trading/FrameBars.h"

namespace {

// Stored lists of the local database.
constexpr std::size_t kInflateBufferSize = 1024000;
// StoreList writes this value into the record's nType and ReadStoredList asks for it again, so
// saving and loading must agree on it. With the login group id it selects one stored list, which
// keeps a group's symbols and trade times apart.
constexpr int kListTypeSymbols = 0;
constexpr int kListTypeTradeTimes = 1;
// The controller's status text after a cancel.
constexpr const char16_t* kTextCancelDone = u"撤单成功";

// Orders of the pending-order list that are stored: limit or stop, placed or changed.
bool IsStoredPendingOrder(const ZEP4_DATA_ORDER& order) {
    // Both conditions must hold: type 4 with status 3 passes, type 2 with status 2 does not. The
    // order list case logs a refused record but does not store it.
    return (order.type == 2 || order.type == 4) && (order.status == 1 || order.status == 3);
}

// The checksum is taken over the unpacked list bytes, both when StoreList saves and when
// ReadStoredList checks. It therefore also catches a list that inflates without error but to the
// wrong content. 0 is zlib's starting value for a new checksum.
std::uint32_t Crc32Of(const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

// The %x conversions of the log formats read an unsigned int. Passed through variable arguments, a
// bare 16-bit value would arrive as a signed int, so it is widened here first.
unsigned Code(std::uint16_t code) {
    return static_cast<unsigned>(code);
}

// A position whose lots are negative (or no number) is the server's fault: it is not filed.
// No price, lot count or amount of a position comes near this; beyond it cents would no longer be exact.
constexpr double kFigureLimit = 1e15;

// Returns false for a record that must not reach the position store, after logging the reason at
// level 2. The position list case calls it per record, so one bad position is dropped while the
// rest of its page is kept. The code parameter serves the log line alone.
bool UsablePosition(const _st_Data2_Pos& pos, std::uint16_t code) {
    // A volume that is not a number compares false here and passes on to the range test below,
    // which refuses it.
    if (pos.volume < 0) {
        WriteLog(2, u"command 0x%x: position %u of a negative volume %.2f ignored", Code(code), pos.posid, pos.volume);
        return false;
    }
    for (const double figure :
         {pos.volume, pos.price, pos.curprice, pos.stoploss, pos.takeprofit, pos.swap, pos.commission}) {
        // The test is written as "not below the limit" on purpose: a comparison with NaN is false,
        // so NaN is refused together with both infinities and with 1e15 itself. Turned round to
        // "figure >= limit", it would let NaN through.
        if (!(std::fabs(figure) < kFigureLimit)) {
            WriteLog(2, u"command 0x%x: position %u with a figure out of range (%g) ignored", Code(code), pos.posid,
                     figure);
            return false;
        }
    }
    return true;
}

// The format must take nine values in this order: code, AccID, UserID, GroupID, Status, Balance,
// Credit, Margin, Equity. The compiler cannot check a format that arrives as a parameter, so a
// changed text and this argument list have to be changed together. The account update line also
// prints Enable, which is why it does not use this helper.
void LogAccount(const char16_t* format, std::uint16_t code, const ZEP4_ACCOUNT_INFO& a) {
    WriteLog(3, format, Code(code), a.AccID, a.UserID, static_cast<int>(a.GroupID), static_cast<int>(a.Status),
             a.Balance, a.Credit, a.Margin, a.Equity);
}

// The times are cast to long long to match %lld in the callers' formats. The name goes in last, as
// a plain string argument.
void LogHoliday(const char16_t* format, std::uint16_t code, const ZEP4_HOLIDAY_INFO& h) {
    WriteLog(3, format, Code(code), static_cast<long long>(h.FromTime), static_cast<long long>(h.ToTime),
             static_cast<int>(h.Enable), h.ID, h.name.GetString());
}

void LogTradeTime(const char16_t* format, std::uint16_t code, const ZEP4_TRADETIME_INFO& t) {
    WriteLog(3, format, Code(code), static_cast<int>(t.Enable), static_cast<int>(t.SymbolID), t.ID);
}

// bWithCode must agree with the format: true for one that starts with a 0x%x code, false for one
// that starts with the group id. A mismatch would shift the arguments, so that a %s read a number
// as a pointer. The flag also picks the log level, 3 with the code and 1 without.
void LogGroup(const char16_t* format, std::uint16_t code, const ZEP4_GROUP_INFO& g, bool bWithCode) {
    if (bWithCode)
        WriteLog(3, format, Code(code), g.id, g.Name.GetString(), g.Currency.GetString(), g.Company.GetString(),
                 static_cast<int>(g.CreateUserID));
    else
        WriteLog(1, format, g.id, g.Name.GetString(), g.Currency.GetString(), g.Company.GetString(),
                 static_cast<int>(g.CreateUserID));
}

// The pips ratio logged is the field the line names: the short form or the wide one.
void LogSymbolRecord(const char16_t* format, std::uint16_t code, const ZEP4_DATA_SYMBOL& s, int pipsRatio, int level) {
    // The format takes 23 values. Contract is passed twice, first as a signed int for
    // "ContractSize" and later unsigned for "Contract", and uTradeState is passed twice as well,
    // for "Tradable" and "uTradeState". Dropping one of the apparent repeats would shift what
    // follows it. The caller picks the level: 3 for pages from the server, 1 for the stored list.
    WriteLog(level, format, Code(code), static_cast<int>(s.CompanyId), s.id, static_cast<int>(s.Contract), s.Groupid,
             s.Name.GetString(), s.Source.GetString(), static_cast<int>(s.Enable), static_cast<int>(s.Digits),
             pipsRatio, static_cast<int>(s.uTradeState), s.Contract, s.MlVolume,
             static_cast<unsigned>(s.uRange_), s.DipName.GetString(), s.StopLevel, s.MaxStopL,
             static_cast<int>(s.type), static_cast<int>(s.uTradeState), static_cast<long long>(s.starttime),
             static_cast<long long>(s.endtime), s.strBaseCurrency_.GetString(), s.strProfitCurrency_.GetString());
}

// Unlike LogTradeTime, this line carries no command code and shows the day, the start and end and
// the holiday mark. It serves the group's trade time list, whether it came in pages or from the
// local database.
void LogTradeTimeLine(const char16_t* format, const ZEP4_TRADETIME_INFO& t) {
    WriteLog(1, format, t.SymbolID, static_cast<int>(t.Enable), static_cast<unsigned>(t.DayOfWeek),
             static_cast<unsigned>(t.StartTime), static_cast<unsigned>(t.EndTime), static_cast<int>(t.Holiday));
}

// The value printed is the member Type, while IsStoredPendingOrder tests the separate member type.
// The log line therefore does not show the value on which the decision to store was made.
void LogOrder(const char16_t* format, std::uint16_t code, const ZEP4_DATA_ORDER& o, std::uint32_t seq) {
    WriteLog(3, format, Code(code), o.id, static_cast<int>(o.dir), static_cast<int>(o.status), o.symbol.GetString(),
             o.price, o.Comment.GetString(), static_cast<unsigned>(o.Type), static_cast<int>(seq),
             static_cast<int>(o.pos));
}

// The format must take fourteen values, starting with the code and ending with Profit, Swap and
// Commission. Both the single deal case and the today list case rely on this order.
void LogDeal(const char16_t* format, std::uint16_t code, const ZEP4_DATA_DEAL& d) {
    WriteLog(3, format, Code(code), d.id, d.posid, static_cast<int>(d.dr), static_cast<int>(d.Status),
             static_cast<int>(d.Reason), d.Symbol.GetString(), d.price, d.Comment.GetString(), d.ASrc, d.ADst,
             d.Profit, d.Swap, d.Commission);
}

// Called after a single trade time has been filed or removed. The depth windows are told through
// their own singleton, apart from the listeners that NotifyAll reaches; the list pages do not call
// this.
void NotifyDepthWindows() {
    CDeepReportData::GetInstance()->NotifyTradeDataChanged();
}

} // namespace

// One message may handle many commands: the loop pops until the queue gives null. A message that
// finds the queue already emptied by an earlier one just returns 0, so messages and commands need
// not match in number. Neither message parameter is read.
LRESULT CBullionTraderDlg::OnDataArrived(WPARAM, LPARAM) {
    CTradeData* pData = CTradeData::GetInstance();
    for (;;) {
        // Every command popped is destroyed before the next pop, whatever its case did.
        std::unique_ptr<zep4::CCmdBase> command(pData->PopCommand());
        if (!command)
            return 0;
        // The dispatcher borrows the pointer; ownership stays with the unique_ptr. A case that
        // needs data after it returns has to copy it, since the command is destroyed at the end of
        // this pass.
        DispatchCommand(command.get());
    }
}

// The code alone decides which class the command is cast to. The static_casts are unchecked, so a
// case label must stand with the class that is built for that code. A typical case decodes the
// record and leaves if that fails, logs it, checks whether it belongs to the session, changes the
// store, and then updates the window or tells the listeners.
void CBullionTraderDlg::DispatchCommand(zep4::CCmdBase* pCommand) {
    CTradeData* pData = CTradeData::GetInstance();
    const std::uint16_t code = pCommand->GetCode();
    // The sequence number links a record to a request of this client: the order update case looks
    // it up among the pending requests, and the deal and position cases pass it on to their
    // handlers.
    const std::uint32_t seq = pCommand->GetPacketSeq();
    switch (code) {
    case wire::kCodeKeepAliveAnswer:
        // Posted, not sent, so the handler runs from the message loop later and not in the middle
        // of this drain.
        PostMessage(WM_TRADE_KEEPALIVE_ANSWER, 0, 0);
        break;
    case wire::kCodeSettlement: {
        const auto* p = static_cast<zep4::CServerNotifySettlementAckCmd*>(pCommand);
        WriteLog(3, u"CMD_SERVER_NOTIFY_SETTLEMENT id(0x%x),weekend=%d,time=%lld.", p->GetRecordId(),
                 p->IsWeekend() ? 1 : 0, static_cast<long long>(p->GetTime()));
        // A new trading day: the pane's day lists start empty again.
        if (m_pDlgIndent && m_pDlgIndent->m_hWnd)
            m_pDlgIndent->ClearDayLists();
        break;
    }
    case wire::kCodeTradeServerTime: {
        // The first non-zero time is kept for good, as 0 stands for "none yet", while the last
        // time is overwritten by each answer. With answers 0, 1000 and 1030 the first time ends as
        // 1000 and the last as 1030.
        const std::int64_t t = static_cast<zep4::CServerGetTimeAckCmd*>(pCommand)->GetTime();
        pData->m_nLastServerTime = t;
        if (pData->m_nFirstServerTime == 0)
            pData->m_nFirstServerTime = t;
        // A zero time must not set the clock. The tick count is taken in the same call, so that
        // server time and local ticks describe the same moment.
        if (t != 0)
            SetTradeClock(t, GetTickCount());
        WriteLog(3, u"CMD_SERVER_GET_TIME(0x%x) , time = %lld .", Code(code), static_cast<long long>(t));
        break;
    }
    case wire::kCodeSymbolAdd:
    case wire::kCodeSymbolUpdate: {
        // Add and update differ in the command class, the log line and the notice code; applying
        // the record is the same for both. A record that cannot be decoded ends the case before
        // anything is logged, applied or announced.
        ZEP4_DATA_SYMBOL s;
        const bool ok = code == wire::kCodeSymbolAdd
                            ? static_cast<zep4::CSymbolAddAckCmd*>(pCommand)->GetSymbolInfo(s)
                            : static_cast<zep4::CSymbolUpdateAckCmd*>(pCommand)->GetSymbolInfo(s);
        if (!ok)
            break;
        if (code == wire::kCodeSymbolAdd)
            WriteLog(1,
                     u"CMD_SYMBOL_ADD , id = %u , Groupid = %u, Name = %s,Source = %s, Enable = %d ,Digits = %d "
                     u",LargePipsRatio = %d, Tradable = %d, Contract = %u, MlVolume = %.2f, uRange_ = %u, DipName = "
                     u"%s, spread = %d(%d),strProfitCurrency_=%s.",
                     s.id, s.Groupid, s.Name.GetString(), s.Source.GetString(), static_cast<int>(s.Enable),
                     static_cast<int>(s.Digits), static_cast<int>(s.LargePipsRatio), static_cast<int>(s.uTradeState),
                     s.Contract, s.MlVolume, static_cast<unsigned>(s.uRange_), s.DipName.GetString(),
                     static_cast<int>(s.spread), static_cast<int>(s.spreadOffset), s.strProfitCurrency_.GetString());
        else
            WriteLog(1,
                     u"CMD_SYMBOL_UPDATE , id = %u , Groupid = %u, Name = %s,Source = %s, Enable = %d ,Digits = %d "
                     u",LargePipsRatio = %d, Tradable = %d, Contract = %u, MlVolume = %.2f, uRange_ = %u, DipName = "
                     u"%s, spread = %d(%d).",
                     s.id, s.Groupid, s.Name.GetString(), s.Source.GetString(), static_cast<int>(s.Enable),
                     static_cast<int>(s.Digits), static_cast<int>(s.LargePipsRatio), static_cast<int>(s.uTradeState),
                     s.Contract, s.MlVolume, static_cast<unsigned>(s.uRange_), s.DipName.GetString(),
                     static_cast<int>(s.spread), static_cast<int>(s.spreadOffset));
        // The dialog's symbol list holds the login group's symbols, so a record of another group
        // is not applied. The notice below is sent for either, with the symbol id for listeners to
        // judge by.
        if (s.Groupid == m_uLoginGroupId)
            ApplySymbolList(s, true);
        pData->NotifyAll(0, code == wire::kCodeSymbolAdd ? TRADE_CODE_SYMBOL_ADDED : TRADE_CODE_SYMBOL_UPDATED,
                         static_cast<LPARAM>(s.id));
        break;
    }
    case wire::kCodeSymbolDelete: {
        const std::uint32_t id = static_cast<zep4::CSymbolDeleteAckCmd*>(pCommand)->GetRecordId();
        WriteLog(1, u"CMD_SYMBOL_DELETE , id = %u.", id);
        // The symbol is removed before the notice goes out, so a listener that reacts at once no
        // longer finds it. The notice carries 0 and not the id, unlike the add and update notices.
        RemoveSymbol(id);
        pData->NotifyAll(0, TRADE_CODE_SYMBOL_DELETED, 0);
        break;
    }
    case wire::kCodeGroupAdd: {
        ZEP4_GROUP_INFO g;
        if (static_cast<zep4::CGroupAddAckCmd*>(pCommand)->GetGroupInfo(g))
            LogGroup(u"CMD_GROUP_ADD(0x%x) , id = %u , Name = %s, Currency = %s, Company = %s, CreateUserID = %d.",
                     code, g, true);
        break;
    }
    case wire::kCodeGroupUpdate: {
        ZEP4_GROUP_INFO g;
        if (static_cast<zep4::CGroupUpdateAckCmd*>(pCommand)->GetGroupInfo(g)) {
            LogGroup(u"CMD_GROUP_UPDATE , id = %u , Name = %s, Currency = %s, Company = %s, CreateUserID = %d.", code,
                     g, false);
            // The stored account group is replaced only by an update of that same group, and an
            // update with an empty name is not taken over. With account group 12, an update of
            // group 15 is logged and changes nothing in the store.
            if (!g.Name.IsEmpty() && g.id == pData->GetAccountGroup().id)
                pData->SetAccountGroup(g);
        }
        // Sent whether or not the stored group was replaced, so listeners must treat it as a hint
        // to read the data again and not as proof of a change.
        pData->NotifyAll(0, TRADE_CODE_ACCOUNT_CHANGED, 0);
        break;
    }
    case wire::kCodeGroupGet: {
        ZEP4_GROUP_INFO g;
        if (!static_cast<zep4::CGroupGetAckCmd*>(pCommand)->GetGroupInfo(g))
            break;
        LogGroup(u"CMD_GROUP_GET(0x%x) , id = %u , Name = %s, Currency = %s, Company = %s, CreateUserID = %d.", code, g,
                 true);
        // The group is stored before MakeGroupType runs, which gets no argument. Its failure is
        // logged and does not hold back SetAccountGroupLoaded, so "loaded" means the group record
        // has arrived, not that its type could be made.
        pData->SetAccountGroup(g);
        if (!MakeGroupType())
            WriteLog(2, u"MakeGroupType error! Name = %s", g.Name.GetString());
        SetAccountGroupLoaded(true);
        break;
    }
    case wire::kCodeGroupSymbolList:
        OnGroupSymbolListPage(*static_cast<zep4::CGroupSymbolListAckCmd*>(pCommand));
        break;
    case wire::kCodeGroupTradeTimeList:
        OnGroupTradeTimeListPage(*static_cast<zep4::CGroupTradeTimeListAckCmd*>(pCommand));
        break;
    case wire::kCodeListVersion:
        OnListVersion(*static_cast<zep4::CGroupListVersionAckCmd*>(pCommand));
        break;
    case wire::kCodeMarginLevelAdd: {
        ZEP4_SYMBOL_MARGIN_LEVEL level;
        if (static_cast<zep4::CSymbolMarginLevelAddAckCmd*>(pCommand)->GetSymbolMarginLevel(level))
            pData->AddMarginLevel(level);
        break;
    }
    case wire::kCodeMarginLevelUpdate: {
        auto* p = static_cast<zep4::CSymbolMarginLevelUpdateAckCmd*>(pCommand);
        ZEP4_SYMBOL_MARGIN_LEVEL level;
        if (p->GetSymbolMarginLevel(level))
            pData->UpdateMarginLevel(p->GetRecordId(), level);
        break;
    }
    case wire::kCodeMarginLevelDelete:
        pData->RemoveMarginLevel(static_cast<zep4::CSymbolMarginLevelDeleteAckCmd*>(pCommand)->GetDeleteID());
        break;
    case wire::kCodeMarginLevelList: {
        auto* p = static_cast<zep4::CSymbolListMarginLevelAckCmd*>(pCommand);
        std::vector<ZEP4_SYMBOL_MARGIN_LEVEL> levels;
        if (!p->GetList(levels))
            break; // the page is dropped whole
        pData->ApplyMarginLevelList(p->IsFinish(), levels);
        // The offset in the answer is where the next page starts. This line is reached after a
        // decoded page; one that fails to decode has left the case already and also ends the
        // paging.
        if (!p->IsFinish())
            RequestNextPage(code, p->GetOffset());
        break;
    }
    case wire::kCodeMarginLevelBatch: {
        auto* p = static_cast<zep4::CSymbolMarginLevelBatchUpdateAckCmd*>(pCommand);
        std::vector<ZEP4_SYMBOL_MARGIN_LEVEL> levels;
        if (!p->GetList(levels))
            break;
        pData->ApplyMarginLevelBatch(p->GetSymbolId(), p->GetOffset(), levels);
        // The symbol id goes along as key, so that RequestNextPage keeps a separate offset for
        // each symbol. Without it the batches of two symbols would share one offset, and the
        // second would be cut off as not moving on.
        if (!p->IsFinish())
            RequestNextPage(code, p->GetOffset(), p->GetSymbolId());
        break;
    }
    case wire::kCodeLogout:
    case wire::kCodeLogout2: {
        CString comment;
        // The two logout answers are separate classes with the same content, so result and comment
        // are read per class and handled together afterwards.
        const bool first = code == wire::kCodeLogout;
        std::uint8_t result = 0;
        if (first) {
            auto* p = static_cast<zep4::CUserLogoutAckCmd*>(pCommand);
            result = p->GetResult();
            p->GetComment(comment);
        } else {
            auto* p = static_cast<zep4::CUserLogout2AckCmd*>(pCommand);
            result = p->GetResult();
            p->GetComment(comment);
        }
        WriteLog(1, first ? u"CMD_USER_LOGOUT , ret = %u, comment = %s." : u"CMD_USER_LOGOUT2 , ret = %u, comment = %s.",
                 static_cast<unsigned>(result), comment.GetString());
        // Set for whatever result the server gives: it marks that an answer came, not that the
        // logout succeeded.
        m_bLogoutAnswered = true;
        break;
    }
    case wire::kCodeLoginInfo:
        OnLoginInfo(*static_cast<zep4::CUserLoginInfoAckCmd*>(pCommand));
        break;
    case wire::kCodeAccountList: {
        std::vector<ZEP4_ACCOUNT_INFO> accounts;
        if (!static_cast<zep4::CUserAccountListAckCmd*>(pCommand)->GetList(accounts))
            break;
        pData->SetAccountList(accounts);
        for (const ZEP4_ACCOUNT_INFO& a : accounts)
            LogAccount(u"CMD_USER_ACCOUNT_LIST(0x%x) , AccID = %u, UserID = %u , GroupID = %d,Status = %d ,Balance = "
                       u"%.5f ,Credit = %.2f,Margin = %.2f,Equity = %.5f.",
                       code, a);
        break;
    }
    case wire::kCodeForcedLogout: {
        const auto* p = static_cast<zep4::CUserForceLogoutAckCmd*>(pCommand);
        // A visitor session ignores forced logouts before they are even logged.
        if (CState::GetInstance()->m_bVisitorLogin)
            break;
        WriteLog(1, u"CMD_USER_FORCE_LOGOUT, UserID = %u, Reason = %u ", p->GetUserId(), p->GetReason());
        // A forced logout naming another user than the session's is not ours.
        const std::uint32_t user = pData->GetUser().nID;
        // While the session has no user id yet (0), the forced logout is accepted. With user 7 in
        // the session, a notice for user 9 is logged and dropped, and one for user 7 ends the
        // session.
        if (user != 0 && p->GetUserId() != user) {
            WriteLog(1, u"forced logout for user %u ignored: the session's user is %u", p->GetUserId(), user);
            break;
        }
        OnKickOut(0, static_cast<int>(p->GetReason()));
        ClosePositionPane();
        break;
    }
    case wire::kCodeAccountUpdate:
    case wire::kCodeAccountGet: {
        ZEP4_ACCOUNT_INFO a;
        // The conditional picks the class that matches the code; both fill the same record, so the
        // checks below need no second copy. The two answers part again at the log line and at the
        // kick-out test.
        const bool ok = code == wire::kCodeAccountUpdate ? static_cast<zep4::CAccountUpdateAckCmd*>(pCommand)->GetInfo(a)
                                                         : static_cast<zep4::CAccountGetAckCmd*>(pCommand)->GetInfo(a);
        if (!ok)
            break;
        if (code == wire::kCodeAccountUpdate)
            WriteLog(3,
                     u"CMD_ACCOUNT_UPDATE(0x%x) , Enable = %u, AccID = %u, UserID = %u , GroupID = %d,Status = %d "
                     u",Balance = %.5f ,Credit = %.2f,Margin = %.2f,Equity = %.5f.",
                     Code(code), static_cast<unsigned>(a.Enable), a.AccID, a.UserID, static_cast<int>(a.GroupID),
                     static_cast<int>(a.Status), a.Balance, a.Credit, a.Margin, a.Equity);
        else
            LogAccount(u"CMD_ACCOUNT_GET(0x%x) , AccID = %u, UserID = %u , GroupID = %d,Status = %d ,Balance = %.5f "
                       u",Credit = %.2f,Margin = %.2f,Equity = %.5f.",
                       code, a);
        // The account list takes the record for whichever account it names. UpdateCurrentAccount
        // then tells whether it is the account in use, and only then do the listeners hear of it.
        pData->UpdateAccountInList(a);
        const bool inUse = pData->UpdateCurrentAccount(a);
        if (inUse) {
            pData->NotifyAll(0, TRADE_CODE_ACCOUNT_CHANGED, 0);
            // A disabled account ends the session only when it is the one in use and the record is
            // the answer to an account query. An update with Enable 0 refreshes the figures and
            // sends the notice but does not kick out.
            if (code == wire::kCodeAccountGet && a.Enable == 0) {
                OnKickOut(0, 2);
                ClosePositionPane();
            }
        }
        break;
    }
    case wire::kCodeOrderAdd:
    case wire::kCodeOrderUpdate: {
        ZEP4_DATA_ORDER o;
        const bool ok = code == wire::kCodeOrderAdd ? static_cast<zep4::CPendOrderAckCmd*>(pCommand)->GetOrderInfo(o)
                                                    : static_cast<zep4::COrdersUpdateAckCmd*>(pCommand)->GetOrderInfo(o);
        if (!ok)
            break;
        LogOrder(code == wire::kCodeOrderAdd
                     ? u"CMD_ORDER_ADD(0x%x) , id = %u , dr = %d,Status = %d ,Symbol = %s ,price = %.5f,Comment = %s, "
                       u"Type = %u, seq = %d, pos = %d."
                     : u"CMD_ORDER_UPDATE(0x%x) , id = %u , dr = %d,Status = %d ,Symbol = %s ,price = %.5f,Comment = "
                       u"%s, Type = %u, seq = %d, pos = %d.",
                 code, o, seq);
        // The record is logged before this check, so a foreign account's order shows in the log
        // although it changes nothing.
        if (!IsOwnAccount(o.accountid, code))
            break;
        // An update is taken if the order is already stored or if its sequence number belongs to a
        // request still pending, which covers an answer that arrives before the order is known. An
        // update for order 500 that meets neither condition is ignored. An add needs no such
        // check, since a new order is unknown by nature.
        if (code == wire::kCodeOrderUpdate && !pData->FindOrder(o.id) && !pData->FindPendingRequest(seq)) {
            WriteLog(2, u"order update 0x%x for unknown order %u ignored", Code(code), o.id);
            break;
        }
        if (code == wire::kCodeOrderAdd)
            OnOrderAdd(&o);
        else
            OnOrderUpdate(&o);
        break;
    }
    case wire::kCodeOrderDelete: {
        const auto* p = static_cast<zep4::COrderDeleteAckCmd*>(pCommand);
        WriteLog(3, u"CMD_ORDER_DELETE(0x%x) , id = %u , AccountID = %d.", Code(code), p->GetOrderId(),
                 static_cast<int>(p->GetRecordId()));
        break;
    }
    case wire::kCodeOrderList: {
        auto* p = static_cast<zep4::COrderListAckCmd*>(pCommand);
        std::vector<ZEP4_DATA_ORDER> orders;
        // A page that cannot be decoded adds no orders, but the paging below goes on, so one bad
        // page does not stop the loading of the rest.
        if (p->GetList(orders)) {
            for (const ZEP4_DATA_ORDER& o : orders) {
                WriteLog(3,
                         u"CMD_ORDER_LIST(0x%x) , id = %u , dr = %d,Status = %d ,Symbol = %s ,price = %.5f,Comment = "
                         u"%s, Type = %u.",
                         Code(code), o.id, static_cast<int>(o.dir), static_cast<int>(o.status), o.symbol.GetString(),
                         o.price, o.Comment.GetString(), static_cast<unsigned>(o.Type));
                if (IsStoredPendingOrder(o))
                    pData->AddOrUpdateOrder(o);
            }
        }
        if (!p->IsFinish()) {
            RequestNextPage(code, p->GetOffset());
        } else {
            // The order list is one of the three lists ShowMainWindow waits for, so the flag has
            // to be set before the call. The rows are filled here only when the market dictionary
            // is ready.
            m_bOrdersLoaded = true;
            ShowMainWindow();
            if (pData->IsMarketDictionaryReady())
                FillOrderRows();
        }
        break;
    }
    case wire::kCodeOrderCancel: {
        auto* p = static_cast<zep4::COrderCancelAckCmd*>(pCommand);
        WriteLog(3, u"CMD_ORDER_CANCEL(0x%x) , id = %u , AccountID = %d, Ret = %d, seq = %d.", Code(code),
                 p->GetOrderId(), static_cast<int>(p->GetRecordId()), static_cast<int>(p->GetResult()),
                 static_cast<int>(p->GetSeqValue()));
        // Same rule as for an order update: the cancel must name a stored order or answer a
        // pending request. Here the sequence value comes from the command's own field, not from
        // the packet.
        if (!pData->FindOrder(p->GetOrderId()) && !pData->FindPendingRequest(p->GetSeqValue())) {
            WriteLog(2, u"cancel of unknown order %u ignored", p->GetOrderId());
            break;
        }
        ZEP4_DATA_ORDER o;
        // The order is decoded first; its account id is looked at only if that worked. A cancel
        // that fails either test leaves the status text and the trade event log as they were.
        if (!p->GetOrderInfo(o) || !IsOwnAccount(o.accountid, code))
            break;
        OnOrderCancel(p->GetOrderId(), &o, p->GetSeqValue() == 0);
        m_strLastStatus = kTextCancelDone;
        WriteTradeEventLog();
        break;
    }
    case wire::kCodeDealAdd:
    case wire::kCodeDealUpdate: {
        ZEP4_DATA_DEAL d;
        const bool ok = code == wire::kCodeDealAdd ? static_cast<zep4::CDealAddAckCmd*>(pCommand)->GetDealInfo(d)
                                                   : static_cast<zep4::CDealUpdateAckCmd*>(pCommand)->GetDealInfo(d);
        if (!ok)
            break;
        // The line says CMD_DEAL_ADD for updates as well; the hexadecimal code tells the two
        // apart.
        LogDeal(u"CMD_DEAL_ADD(0x%x) , id = %u , posid = %u dr = %d,Status = %d, Reason = %d ,Symbol = %s ,price = "
                u"%.5f,Comment = %s, ASrc = %.5f, ADst = %.5f, \t\t\t\t\t\t\t\t\t Profit = %.2f, Swap = %.2f, Commission "
                u"= %.2f.",
                code, d);
        // The position event follows only when AddOrUpdateDeal returns true. The daily task and
        // the trade event log are served in either case.
        if (pData->AddOrUpdateDeal(d))
            OnPositionEvent(d, seq, true);
        CBackOfficeApi::GetInstance()->FinishDailyTask(d);
        WriteTradeEventLog();
        break;
    }
    case wire::kCodeDealTodayList: {
        auto* p = static_cast<zep4::CDealTodayListAckCmd*>(pCommand);
        ZEP4_DATA_DEALTODAYLIST list;
        const bool ok = p->GetList(list);
        if (ok) {
            for (const ZEP4_DATA_DEAL& d : list.deals) {
                LogDeal(u"CMD_DEAL_TODAY_LIST(0x%x) , id = %u , posid = %u dr = %d,Status = %d, Reason = %d ,Symbol = "
                        u"%s ,price = %.5f,Comment = %s, ASrc = %.5f, ADst = %.5f, Profit = %.2f, Swap = %.2f, "
                        u"Commission = %.2f.",
                        code, d);
                // Deals of the list are filed without a position event for each. ReplayTodayDeals
                // goes through them once the last page is in, which keeps the paging free of
                // window updates.
                pData->AddOrUpdateDeal(d);
                CBackOfficeApi::GetInstance()->CountTradeForTask(d);
            }
            // Runs once per decoded page, after its deals have been counted, and not once per
            // deal. The counters set next are those of the latest page.
            CBackOfficeApi::GetInstance()->PruneTaskRecords();
            pData->SetDealTodayCounters(list.PageCount, list.TotalCount);
            WriteLog(3, u"CMD_DEAL_TODAY_LIST(0x%x) size(%d) uTotal(%d)", Code(code),
                     static_cast<int>(list.PageCount), static_cast<int>(list.TotalCount));
        }
        if (!p->IsFinish()) {
            RequestNextPage(code, p->GetOffset());
        } else {
            // The deals have their own flag and are not among the lists ShowMainWindow waits for,
            // so a slow deal list does not delay the main window.
            m_bDealsLoaded = true;
            if (pData->IsMarketDictionaryReady())
                ReplayTodayDeals();
        }
        break;
    }
    case wire::kCodePositionAdd: {
        _st_Data2_Pos pos;
        if (!static_cast<zep4::CPosAddAckCmd*>(pCommand)->GetPosInfo(pos))
            break;
        WriteLog(3,
                 u"CMD_POSITION_ADD(0x%x) ,posid = %u , dr = %d,Status = %d ,volume = %.2f ,price = %.5f,time = "
                 u"%I64d,swap = %.2f ,Comment = %s, seq = %d.",
                 Code(code), pos.posid, static_cast<int>(pos.dr), static_cast<int>(pos.Status), pos.volume, pos.price,
                 static_cast<long long>(pos.time), pos.swap, pos.Comment.GetString(), static_cast<int>(seq));
        // The account check comes first, so a foreign position is refused for its account and its
        // figures are not examined.
        if (!IsOwnAccount(pos.accountid, code) || !UsablePosition(pos, code))
            break;
        ApplyPositionAdd(pos);
        pData->AddPosition(pos);
        // The report sends "1" for dr 1 and "0" for dr 2. A position with another dr value is
        // filed like the rest but not reported.
        if (pos.dr == 1 || pos.dr == 2)
            CBehaviorStats::GetInstance()->Report(STATS_CATEGORY_TRADE, STATS_ACTION_BUY, pos.dr == 1 ? "1" : "0",
                                                  std::string());
        break;
    }
    case wire::kCodePositionUpdate: {
        _st_Data2_Pos pos;
        if (!static_cast<zep4::CPosUpdateAckCmd*>(pCommand)->GetPosInfo(pos))
            break;
        WriteLog(3,
                 u"CMD_POSITION_UPDATE(0x%x) ,posid = %u , dr = %d,Status = %d ,volume = %.2f ,price = %.5f,time = "
                 u"%I64d,close_time=%I64d, swap = %.2f ,Comment = %s, seq = %d.",
                 Code(code), pos.posid, static_cast<int>(pos.dr), static_cast<int>(pos.Status), pos.volume, pos.price,
                 static_cast<long long>(pos.time), static_cast<long long>(pos.close_time), pos.swap,
                 pos.Comment.GetString(), static_cast<int>(seq));
        if (!IsOwnAccount(pos.accountid, code) || !UsablePosition(pos, code))
            break;
        // The lookup works on a copy of the whole position map, so nothing done to it reaches the
        // store. An update for a position that is not in the store is dropped and does not create
        // one.
        std::map<std::uint32_t, _st_Data2_Pos> known;
        pData->CopyPositionMap(known);
        if (known.find(pos.posid) == known.end()) {
            WriteLog(2, u"update of unknown position %u ignored", pos.posid);
            break;
        }
        // The store is updated before OnPositionUpdate runs, so what that handler reads from the
        // store is already the new state.
        pData->UpdatePosition(pos.posid, pos);
        OnPositionUpdate(pos, seq);
        break;
    }
    case wire::kCodePositionList: {
        auto* p = static_cast<zep4::CPosListAckCmd*>(pCommand);
        std::vector<_st_Data2_Pos> positions;
        // As with the orders, the paging goes on when a page cannot be decoded. An unusable record
        // is left out by itself, after it has been logged.
        if (p->GetPosList(positions)) {
            for (const _st_Data2_Pos& pos : positions) {
                WriteLog(3,
                         u"CMD_POSITION_LIST(0x%x) ,posid = %u , dr = %d,type = %d ,volume = %.2f ,price = %.5f,time = "
                         u"%I64d,swap = %.2f ,Comment = %s.",
                         Code(code), pos.posid, static_cast<int>(pos.dr), static_cast<int>(pos.Status), pos.volume,
                         pos.price, static_cast<long long>(pos.time), pos.swap, pos.Comment.GetString());
                if (UsablePosition(pos, code))
                    pData->AddPosition(pos);
            }
        }
        if (!p->IsFinish()) {
            RequestNextPage(code, p->GetOffset());
        } else {
            // On the last page the flag is set first, as ShowMainWindow tests it. The rows and
            // summaries are filled here only if the market dictionary is ready, whether or not the
            // main window could be shown yet.
            m_bPositionsLoaded = true;
            ShowMainWindow();
            if (pData->IsMarketDictionaryReady()) {
                FirstReqTick();
                FillPositionRows();
                RefreshHoldingSummaries();
            }
        }
        break;
    }
    case wire::kCodePositionHistory: {
        ZEP4_DATA_POSHISTORYLIST list;
        if (!static_cast<zep4::CPosHistoryListAckCmd*>(pCommand)->GetList(list))
            break;
        for (const _st_Data2_Pos& pos : list.positions) {
            WriteLog(3,
                     u"CMD_POSITION_HISTORY_LIST(0x%x) ,posid = %u , dr = %d,type = %d ,volume = %.2f ,price = "
                     u"%.5f,time = %I64d,swap = %.2f ,Comment = %s, seq = %d.",
                     Code(code), pos.posid, static_cast<int>(pos.dr), static_cast<int>(pos.Status), pos.volume,
                     pos.price, static_cast<long long>(pos.time), pos.swap, pos.Comment.GetString(),
                     static_cast<int>(seq));
            pData->AddPosition(pos);
        }
        break;
    }
    case wire::kCodeHolidayAdd:
    case wire::kCodeHolidayUpdate:
    case wire::kCodeHolidayGet: {
        ZEP4_HOLIDAY_INFO h;
        bool ok = false;
        const char16_t* format = nullptr;
        // The answer to a holiday query keeps this default and is announced as an addition; an
        // update alone changes it. Each of the three branches sets the format, so it is not null
        // when LogHoliday is reached.
        UINT notice = TRADE_CODE_HOLIDAY_ADDED;
        if (code == wire::kCodeHolidayAdd) {
            ok = static_cast<zep4::CHolidayAddAckCmd*>(pCommand)->GetInfo(h);
            format = u"CMD_HOLIDAY_ADD(0x%x) FromTime(%lld) ToTime(%lld) Enable(%d) ID(%u) name(%s).";
        } else if (code == wire::kCodeHolidayUpdate) {
            ok = static_cast<zep4::CHolidayUpdateAckCmd*>(pCommand)->GetInfo(h);
            format = u"CMD_HOLIDAY_UPDATE(0x%x) FromTime(%lld) ToTime(%lld) Enable(%d) ID(%u) name(%s).";
            notice = TRADE_CODE_HOLIDAY_UPDATED;
        } else {
            ok = static_cast<zep4::CHolidayGetAckCmd*>(pCommand)->GetInfo(h);
            format = u"CMD_HOLIDAY_GET(0x%x) FromTime(%lld) ToTime(%lld) Enable(%d) ID(%u) name(%s).";
        }
        if (!ok)
            break;
        LogHoliday(format, code, h);
        pData->AddOrUpdateHoliday(h);
        pData->NotifyAll(0, notice, static_cast<LPARAM>(h.ID));
        break;
    }
    case wire::kCodeHolidayList: {
        std::vector<ZEP4_HOLIDAY_INFO> holidays;
        static_cast<zep4::CHolidayListAckCmd*>(pCommand)->GetList(holidays);
        for (const ZEP4_HOLIDAY_INFO& h : holidays) {
            LogHoliday(u"CMD_HOLIDAY_LIST(0x%x) FromTime(%lld) ToTime(%lld) Enable(%d) ID(%u) name(%s).", code, h);
            // List records go into the store without a notice for each, unlike a single holiday,
            // which is announced with its id.
            pData->AddOrUpdateHoliday(h);
        }
        break;
    }
    case wire::kCodeTradeTimeAdd:
    case wire::kCodeTradeTimeUpdate:
    case wire::kCodeTradeTimeGet: {
        ZEP4_TRADETIME_INFO t;
        bool ok = false;
        const char16_t* format = nullptr;
        // Follows the holiday case: a query answer is announced as an addition. Trade times also
        // concern the depth windows, so these are told right after the store has changed and
        // before the general notice.
        UINT notice = TRADE_CODE_TRADETIME_ADDED;
        if (code == wire::kCodeTradeTimeAdd) {
            ok = static_cast<zep4::CTradeTimeAddAckCmd*>(pCommand)->GetInfo(t);
            format = u"CMD_TRADETIME_ADD(0x%x) Enable(%d) SymbolID(%d) ID(%u).";
        } else if (code == wire::kCodeTradeTimeUpdate) {
            ok = static_cast<zep4::CTradeTimeUpdateAckCmd*>(pCommand)->GetInfo(t);
            format = u"CMD_TRADETIME_UPDATE(0x%x) Enable(%d) SymbolID(%d) ID(%u).";
            notice = TRADE_CODE_TRADETIME_UPDATED;
        } else {
            ok = static_cast<zep4::CTradeTimeGetAckCmd*>(pCommand)->GetInfo(t);
            format = u"CMD_TRADETIME_GET(0x%x) Enable(%d) SymbolID(%d) ID(%u).";
        }
        if (!ok)
            break;
        LogTradeTime(format, code, t);
        pData->AddOrUpdateTradeTime(t);
        NotifyDepthWindows();
        pData->NotifyAll(0, notice, static_cast<LPARAM>(t.ID));
        break;
    }
    case wire::kCodeTradeTimeDelete: {
        const std::uint32_t id = static_cast<zep4::CTradeTimeDeleteAckCmd*>(pCommand)->GetRecordId();
        WriteLog(3, u"CMD_TRADETIME_DELETE id(%d).", static_cast<int>(id));
        // The entry is gone from the store before anyone is told, so both notices find the new
        // state. The id goes with the second one, as the record can no longer be looked up.
        pData->RemoveTradeTime(id);
        NotifyDepthWindows();
        pData->NotifyAll(0, TRADE_CODE_TRADETIME_DELETED, static_cast<LPARAM>(id));
        break;
    }
    case wire::kCodeTradeTimeList: {
        std::vector<ZEP4_TRADETIME_INFO> times;
        static_cast<zep4::CTradeTimeListAckCmd*>(pCommand)->GetList(times);
        WriteLog(3, u"CMD_TRADETIME_LIST(0x%x).", Code(code));
        for (const ZEP4_TRADETIME_INFO& t : times) {
            pData->AddOrUpdateTradeTime(t);
            LogTradeTime(u"CMD_TRADETIME_LIST(0x%x) Enable(%d) SymbolID(%d) ID(%u).", code, t);
        }
        break;
    }
    case wire::kCodeCompanyGet: {
        const auto* p = static_cast<zep4::CCompanyGetAckCmd*>(pCommand);
        TradeModule::GetInstance()->m_cCompanyValue = p->GetCompanyFlag();
        WriteLog(3, u"CMD_COMPANY_GET id(0x%x), ID=%d .", Code(code), static_cast<int>(p->GetCompanyId()));
        break;
    }
    case wire::kCodeSimpleResponse: {
        SimpleResponseInfo info;
        if (!static_cast<zep4::CSimpleResponseAckCmd*>(pCommand)->GetInfo(info))
            break;
        // The code logged is that of the request being answered, not the code of this command. The
        // server's comment is passed as an argument, so a percent sign in it is printed as it
        // stands.
        WriteLog(2, u"【SimpleResponse】cmd=0x%X,id=%u,ret=%d,Msgid=%u,comment=\"%s\"", Code(info.wAnsweredCode),
                 info.nId, static_cast<int>(info.nResult), info.nMessageId, info.strComment.GetString());
        OnSimpleResponse(info);
        break;
    }
    default:
        break; // codes without a case are dropped silently
    }
}

// Guards the single order and position records before they change anything. A record passes if the
// session has no account id yet, if the ids match, or if it carries the user's id. With account
// 5001 and user 77, records for 5001 and 77 pass and one for 6000 is logged and refused. nCode is
// used for the log line alone.
bool CBullionTraderDlg::IsOwnAccount(std::uint32_t nAccountId, std::uint16_t nCode) const {
    // Records of another account than the session's change nothing here.
    const std::uint32_t own = m_uAccountId;
    if (own == 0 || nAccountId == own)
        return true;
    CTradeData* pData = CTradeData::GetInstance();
    if (nAccountId == pData->GetUser().nID)
        return true;
    WriteLog(2, u"command 0x%x for account %u ignored: the session's account is %u", static_cast<unsigned>(nCode),
             nAccountId, own);
    return false;
}

void CBullionTraderDlg::RequestNextPage(std::uint16_t nCode, std::uint32_t nOffset, std::uint32_t nKey) {
    // A page whose next offset does not move on ends that list's paging: a bad server gets no request loop.
    const std::uint64_t list = (static_cast<std::uint64_t>(nKey) << 16) | nCode;
    // The list key joins nKey and the code, for example key 5 and code 0x0123 give 0x50123. nKey
    // is widened to 64 bits before the shift; in 32 bits its upper half would be lost, and keys 1
    // and 65537 would share one entry.
    auto it = m_lastPageOffset.find(list);
    // Offsets must grow strictly. After 100 and 200, another 200 or a 150 stops the paging, and so
    // does 0, which would start the list over. The remembered offsets last until OnLoginInfo
    // clears the map.
    if (nOffset == 0 || (it != m_lastPageOffset.end() && nOffset <= it->second)) {
        WriteLog(1, u"paging of 0x%x stopped: offset %u does not move on", static_cast<unsigned>(nCode), nOffset);
        return;
    }
    // The offset is recorded before the request is sent, so the next answer is measured against
    // it. operator[] creates the entry on the first page of a list.
    m_lastPageOffset[list] = nOffset;
    CTradeData* pData = CTradeData::GetInstance();
    // The trade account is preferred; while it is 0 the account of the login is used. Both order
    // and position pages and today's deals are asked for with this id.
    const std::uint32_t account = pData->GetTradeAccountID() ? pData->GetTradeAccountID() : m_uAccountId;
    const std::uint32_t group = pData->GetTradeAccountGroupID();
    switch (nCode) {
    case wire::kCodeOrderList:
        m_pSession->GetOrderList(0, account, nOffset);
        break;
    case wire::kCodePositionList:
        m_pSession->GetPositionList(0, account, nOffset);
        break;
    case wire::kCodeDealTodayList:
        m_pSession->GetDealTodayList(account, nOffset);
        break;
    case wire::kCodeMarginLevelList:
        m_pSession->GetMarginLevelList(0, group, nOffset);
        break;
    case wire::kCodeMarginLevelBatch:
        // Here nKey is the symbol id the batch belongs to, so it is part of the request as well as
        // of the paging key.
        m_pSession->GetMarginLevelBatchUpdateList(0, nKey, nOffset);
        break;
    case wire::kCodeGroupSymbolList:
        m_pSession->GetGroupSymbolList(0, group, nOffset);
        break;
    case wire::kCodeGroupTradeTimeList:
        // Trade times are paged for the login group, while symbols and margin levels are paged for
        // the trade account's group.
        m_pSession->GetGroupTradeTimeList(0, m_uLoginGroupId, nOffset);
        break;
    default:
        break;
    }
}

// Does nothing if the pane does not exist or has no window. The pane's window handle travels in
// the LPARAM, and the pane manager does the closing. SendMessage waits for it, so its handling is
// over when this method returns.
void CBullionTraderDlg::ClosePositionPane() {
    if (!m_pDlgIndent || !m_pDlgIndent->m_hWnd)
        return;
    if (const HWND hManager = FindPaneManagerWnd())
        ::SendMessage(hManager, WM_PANE_MANAGER, kPaneManagerClose, reinterpret_cast<LPARAM>(m_pDlgIndent->m_hWnd));
}

// ---- group lists ------------------------------------------------------------------------------------------------

void CBullionTraderDlg::OnGroupSymbolListPage(zep4::CGroupSymbolListAckCmd& command) {
    using Cmd = zep4::CGroupSymbolListAckCmd;
    const std::uint16_t code = command.GetCode();
    // Depack has to succeed before the finish mark, the counts and the records are read. A page
    // that fails leaves the completeness flag and the paging state as they were.
    if (!command.Depack())
        return;
    const bool finished = command.IsFinish();
    m_bSymbolListComplete = finished ? 1 : 0;
    // The last page alone does not make the list complete: the total it announces must equal the
    // static m_s_uRevSize. With a total of 350 against 300 the flag goes back to 0, so
    // SaveSymbolList is not called and a short list is not stored for later logins.
    if (finished && command.GetAll() != Cmd::m_s_uRevSize) {
        m_bSymbolListComplete = 0;
        WriteLog(1, u"CMD_GROUP_SYMBOL_LIST error rev Offset=%d,GetAll=%d！.", static_cast<int>(command.GetOffset()),
                 static_cast<int>(command.GetAll()));
    }
    // Pages may arrive before the version answer. Until then the next page is not requested; its
    // offset is kept in the static m_s_uOffset, and OnListVersion goes on from there if the stored
    // copy cannot be used. Saving also waits for that answer, as the stored record needs the
    // list's id and version.
    if (m_bListVersionMode) {
        if (m_bSymbolListComplete)
            SaveSymbolList();
        if (!finished)
            RequestNextPage(code, command.GetOffset());
    } else {
        Cmd::m_s_uOffset = command.GetOffset();
    }
    std::vector<ZEP4_DATA_SYMBOL> symbols;
    if (command.GetList(symbols)) {
        for (const ZEP4_DATA_SYMBOL& s : symbols)
            LogSymbolRecord(u"CMD_GROUP_SYMBOL_LIST(0x%x) , CompanyId=%d, id = %u ,ContractSize =%d, Groupid = %u, "
                            u"Name = %s,Source = %s, Enable = %d ,Digits = %d ,PipsRatio = %d, Tradable = %d, "
                            u"Contract = %u, MlVolume = %.2f, uRange_ = %u, DipName = %s, StopLevel = %u, MaxStopL = "
                            u"%u, type = %d, uTradeState = %d,starttime=%lld, endtime=%lld , strBaseCurrency_=%s, "
                            u"strProfitCurrency_=%s.",
                            code, s, static_cast<int>(s.PipsRatio), 3);
        // Each decoded page is handed on with the server's finish mark, not with the completeness
        // flag. A count mismatch therefore still ends the loading but keeps the list out of the
        // local database.
        OnAllSymbolsLoaded(symbols, finished);
    }
}

void CBullionTraderDlg::OnGroupTradeTimeListPage(zep4::CGroupTradeTimeListAckCmd& command) {
    using Cmd = zep4::CGroupTradeTimeListAckCmd;
    const std::uint16_t code = command.GetCode();
    // Works as the symbol page handler does, with its own static counters and flag, except that
    // records go straight into the store page by page and no final step follows the last page.
    if (!command.Depack())
        return;
    std::vector<ZEP4_TRADETIME_INFO> times;
    command.GetList(times);
    const bool finished = command.IsFinish();
    WriteLog(1, u"CMD_GROUP_TRADETIME_LIST count(%d),offset=%d,finished=%d", static_cast<int>(times.size()),
             static_cast<int>(command.GetOffset()), finished ? 1 : 0);
    m_bTradeTimeListComplete = finished ? 1 : 0;
    // Same completeness rule as for symbols: the last page must come with a total equal to
    // m_s_uRevSize, or the list is not saved.
    if (finished && command.GetAll() != Cmd::m_s_uRevSize) {
        m_bTradeTimeListComplete = 0;
        WriteLog(1, u"CMD_GROUP_TRADETIME_LIST error rev Offset=%d,GetAll=%d！.",
                 static_cast<int>(command.GetOffset()), static_cast<int>(command.GetAll()));
    }
    if (m_bListVersionMode) {
        if (m_bTradeTimeListComplete)
            SaveTradeTimeList();
        if (!finished) {
            WriteLog(1, u"GetGroupTradeTimeList uID(%d),goupid(%d)",
                     static_cast<int>(CTradeData::GetInstance()->GetAccountGroup().id),
                     static_cast<int>(m_uLoginGroupId));
            RequestNextPage(code, command.GetOffset());
        }
    } else {
        // Before the version answer only the offset is kept, for OnListVersion to resume from.
        // Asking for the next page here could fetch from the server what the local database
        // already holds.
        Cmd::m_s_uOffset = command.GetOffset();
    }
    CTradeData* pData = CTradeData::GetInstance();
    for (const ZEP4_TRADETIME_INFO& t : times) {
        pData->AddOrUpdateTradeTime(t);
        LogTradeTimeLine(u"TRADETIME SymbolID = %u, Enable = %d, DayOfWeek = %u, StartTime = %u, EndTime = %u, "
                         u"Holiday = %d",
                         t);
    }
}

// Fills out with the unpacked list and returns true only if the stored copy has the wanted id and
// version, can be unpacked and matches its checksum. On false the caller must not use out, which
// may already hold bytes that failed the checksum. The caller then requests the list from the
// server.
bool CBullionTraderDlg::ReadStoredList(int nType, std::uint16_t nListId, std::uint64_t nVersion,
                                       std::vector<std::uint8_t>& out) {
    CRudevaVidov* pDb = CRudevaVidov::GetInstance();
    tagTradeInfoDB record;
    record.nType = nType;
    record.nGroupId = m_uLoginGroupId;
    // The record is loaded twice. This first call has no buffer set and serves to learn id,
    // version and length. If the server announces version 13 and version 12 is stored, the method
    // ends here without reading the data.
    if (!pDb->LoadTradeInfoBlobInfo1(&record) || record.nListId != nListId || record.nVersion != nVersion ||
        record.nLength == 0)
        return false;
    // The buffer is sized from the length of the first call and has to stay alive through the
    // second one, which gets it through pData.
    std::vector<std::uint8_t> stored(record.nLength);
    record.pData = stored.data();
    if (!pDb->LoadTradeInfoBlobInfo1(&record))
        return false;
    if (record.nCompressed == 1) {
        // The unpacked size is not part of the record, so a fixed buffer of 1,024,000 bytes is
        // used. A list that needs more makes uncompress fail and is treated like a missing one.
        std::vector<std::uint8_t> inflated(kInflateBufferSize);
        // size goes in as the room available and comes out as the bytes written. The vector is cut
        // to it afterwards; otherwise the checksum would also run over the unused rest of the
        // buffer and not match.
        uLongf size = static_cast<uLongf>(inflated.size());
        if (uncompress(inflated.data(), &size, stored.data(), static_cast<uLong>(stored.size())) != Z_OK)
            return false;
        inflated.resize(size);
        out = std::move(inflated);
    } else if (record.nCompressed == 0) {
        // Stored as it is (compression would not have made it smaller).
        out = std::move(stored);
    } else {
        return false;
    }
    // Compared after unpacking, as StoreList took the checksum before packing.
    return Crc32Of(out.data(), out.size()) == record.nCrc;
}

// Packs the list and saves it under type and login group, together with the id and version that
// ReadStoredList will compare. Without a list there is nothing to save and the method returns. The
// checksum is taken from the raw bytes before packing.
void CBullionTraderDlg::StoreList(int nType, const zep4::ProtocolList* pList, std::uint16_t nListId,
                                  std::uint64_t nVersion) {
    if (!pList)
        return;
    const std::uint32_t length = pList->GetLength();
    const std::uint8_t* raw = pList->Data();
    tagTradeInfoDB record;
    record.nType = nType;
    record.nCrc = Crc32Of(raw, length);
    // The target is deliberately no larger than the source, so compress fails when packing would
    // not fit in the original size. Forty bytes that do not compress would need more than forty
    // once zlib adds its header and checksum, so they are stored raw with nCompressed 0.
    std::vector<std::uint8_t> packed(length);
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress(packed.data(), &packedSize, raw, length) == Z_OK) {
        record.nCompressed = 1;
        // pData points into packed, or in the other branch into the list's own bytes. Both must
        // stay alive until SaveTradeInfoBlobInfo1 has returned.
        record.pData = packed.data();
        record.nLength = static_cast<std::uint32_t>(packedSize);
    } else {
        record.nCompressed = 0;
        // The cast is needed because the same field is the target buffer when a list is loaded,
        // and so cannot be const.
        record.pData = const_cast<BYTE*>(raw);
        record.nLength = length;
    }
    record.nListId = nListId;
    record.nVersion = nVersion;
    record.nGroupId = m_uLoginGroupId;
    CRudevaVidov::GetInstance()->SaveTradeInfoBlobInfo1(&record);
    WriteLog(3, nType == kListTypeSymbols ? u"SaveSymbolList , total = %u, count = %d."
                                          : u"SaveTradeTimeList , total = %u, count = %d.",
             pList->GetTotal(), static_cast<int>(pList->GetCount()));
}

// The id and version come from m_listVersion, so this may run only after the version answer has
// filled it. Called earlier, it would store the list under the wrong version. The callers keep to
// this by testing m_bListVersionMode or by being OnListVersion itself.
void CBullionTraderDlg::SaveSymbolList() {
    StoreList(kListTypeSymbols, zep4::CGroupSymbolListAckCmd::m_s_pList, m_listVersion.SymbolListId,
              m_listVersion.SymbolListVersion);
}

// Follows the same precondition as SaveSymbolList, with the trade time half of the version answer.
void CBullionTraderDlg::SaveTradeTimeList() {
    StoreList(kListTypeTradeTimes, zep4::CGroupTradeTimeListAckCmd::m_s_pList, m_listVersion.TradeTimeListId,
              m_listVersion.TradeTimeListVersion);
}

void CBullionTraderDlg::OnListVersion(const zep4::CGroupListVersionAckCmd& command) {
    using SymbolCmd = zep4::CGroupSymbolListAckCmd;
    using TimeCmd = zep4::CGroupTradeTimeListAckCmd;
    // If the version answer cannot be decoded, the list version mode stays as it was and no list
    // is read, saved or requested here.
    if (!command.GetListVersionInfo(m_listVersion))
        return;
    WriteLog(1, u"CMD_GROUP_LIST_VERSION , symbol id = %u, ver=%I64u, time id = %u, ver=%I64u.",
             static_cast<unsigned>(m_listVersion.SymbolListId),
             static_cast<unsigned long long>(m_listVersion.SymbolListVersion),
             static_cast<unsigned>(m_listVersion.TradeTimeListId),
             static_cast<unsigned long long>(m_listVersion.TradeTimeListVersion));
    // Set before any request goes out, so that the pages which answer it are followed by further
    // requests and saved when complete.
    m_bListVersionMode = 1;
    CTradeData* pData = CTradeData::GetInstance();

    bool needSymbols = true;
    std::vector<std::uint8_t> bytes;
    // A symbol list that has already arrived in full is not replaced by the stored one.
    // needSymbols then stays true, which leads to the save below and not to a request.
    if (!m_bSymbolListComplete &&
        ReadStoredList(kListTypeSymbols, m_listVersion.SymbolListId, m_listVersion.SymbolListVersion, bytes)) {
        // This command object did not come from the server; it serves to decode the stored bytes
        // with the same code that reads a page.
        SymbolCmd stored(0);
        if (stored.DecodeEx(bytes.data(), bytes.size())) {
            needSymbols = false;
            std::vector<ZEP4_DATA_SYMBOL> symbols;
            if (stored.GetList(symbols)) {
                WriteLog(5, u"read SYMBOL_LIST list size = %d", static_cast<int>(symbols.size()));
                // The check applies only when some pages were received before the version answer,
                // that is with an offset above 0. If the server announced 350 symbols and the
                // stored list gives 300, the rest is requested from the current offset. The stored
                // symbols are applied all the same.
                if (SymbolCmd::m_s_uAllSize != symbols.size() && SymbolCmd::m_s_uOffset > 0) {
                    needSymbols = true;
                    WriteLog(1, u"read SYMBOL_LIST list error size all = %d !",
                             static_cast<int>(SymbolCmd::m_s_uAllSize));
                }
                for (const ZEP4_DATA_SYMBOL& s : symbols)
                    LogSymbolRecord(u"read SYMBOL_LIST(0x%x) , CompanyId=%d, id = %u ,ContractSize =%d, Groupid = "
                                    u"%u, Name = %s,Source = %s, Enable = %d ,Digits = %d ,LargePipsRatio = %d, "
                                    u"Tradable = %d, Contract = %u, MlVolume = %.2f, uRange_ = %u, DipName = %s, "
                                    u"StopLevel = %u, MaxStopL = %u, type = %d, uTradeState = %d,starttime=%lld, "
                                    u"endtime=%lld , strBaseCurrency_=%s, strProfitCurrency_=%s.",
                                    wire::kCodeListVersion, s, static_cast<int>(s.LargePipsRatio), 1);
                // The stored list arrives in one piece, so it is passed as finished.
                OnAllSymbolsLoaded(symbols, true);
            }
        }
    }
    WriteLog(1,
             u"GroupListVer: Symbol Need request Finish = %d, offset = %d, bNeedReq = %d, uID(%d),goupid(%d)",
             m_bSymbolListComplete, static_cast<int>(SymbolCmd::m_s_uOffset), needSymbols ? 1 : 0,
             static_cast<int>(pData->GetTradeAccountGroupID()), static_cast<int>(m_uLoginGroupId));
    // Two situations meet here. If the list is incomplete, it is requested from m_s_uOffset, which
    // repeats no page already received. If it was completed before the version was known, it is
    // saved now, as the page handler could not do it then.
    if (needSymbols) {
        if (!m_bSymbolListComplete)
            m_pSession->GetGroupSymbolList(0, pData->GetTradeAccountGroupID(), SymbolCmd::m_s_uOffset);
        else
            SaveSymbolList();
    }

    bool needTimes = true;
    bytes.clear();
    // Stored trade times are used only together with stored symbols. If the symbols have to come
    // from the server, the trade times are requested too, even if a matching copy exists.
    if (!needSymbols && !m_bTradeTimeListComplete &&
        ReadStoredList(kListTypeTradeTimes, m_listVersion.TradeTimeListId, m_listVersion.TradeTimeListVersion,
                       bytes)) {
        TimeCmd stored(0);
        if (stored.DecodeEx(bytes.data(), bytes.size())) {
            needTimes = false;
            std::vector<ZEP4_TRADETIME_INFO> times;
            stored.GetList(times);
            WriteLog(3, u"read TRADETIME list size = %d", static_cast<int>(times.size()));
            // Same check as for the symbols: with pages already received, a stored count that
            // differs from the announced one leads to a request for the rest, while the stored
            // entries are still filed.
            if (TimeCmd::m_s_uAllSize != times.size() && TimeCmd::m_s_uOffset > 0) {
                needTimes = true;
                WriteLog(1, u"read TRADETIME list error size all = %d !", static_cast<int>(TimeCmd::m_s_uAllSize));
            }
            for (const ZEP4_TRADETIME_INFO& t : times) {
                pData->AddOrUpdateTradeTime(t);
                LogTradeTimeLine(u"read TRADETIME SymbolID = %u, Enable = %d, DayOfWeek = %u, StartTime = %u, "
                                 u"EndTime = %u, Holiday = %d",
                                 t);
            }
        }
    }
    // The login group is preferred; the id of the account group stands in while the login group is
    // still 0.
    const std::uint32_t group = m_uLoginGroupId != 0 ? m_uLoginGroupId : pData->GetAccountGroup().id;
    WriteLog(1,
             u"GroupListVer: tradetime Need request Finish = %d, offset = %d, bNeedReq = %d, uID(%d),goupid(%d)",
             m_bTradeTimeListComplete, static_cast<int>(TimeCmd::m_s_uOffset), needTimes ? 1 : 0,
             static_cast<int>(pData->GetAccountGroup().id), static_cast<int>(group));
    // As with the symbols, an incomplete list is requested from its current offset and one that
    // was already complete is saved under the version now known.
    if (needTimes) {
        if (!m_bTradeTimeListComplete)
            m_pSession->GetGroupTradeTimeList(0, group, TimeCmd::m_s_uOffset);
        else
            SaveTradeTimeList();
    }
}

// ---- login information and the main window ----------------------------------------------------------------------

void CBullionTraderDlg::OnLoginInfo(const zep4::CUserLoginInfoAckCmd& command) {
    // A new login starts the lists afresh. The flags, the remembered offsets and the static paging
    // state of both list classes must go first: with an old offset of 200 left in the map, a new
    // list whose first page points to 100 would be stopped as not moving on. This happens even if
    // the answer then cannot be decoded.
    m_bListVersionMode = 0;
    m_bSymbolListComplete = 0;
    m_bTradeTimeListComplete = 0;
    m_lastPageOffset.clear();
    zep4::CGroupSymbolListAckCmd::ResetPaging();
    zep4::CGroupTradeTimeListAckCmd::ResetPaging();
    // The local database is prepared here, ahead of the version answer that makes OnListVersion
    // read the stored lists.
    CRudevaVidov::GetInstance()->InitTradeInfo(CConfig::GetInstance()->GetServerIniPath());
    ZEP4_USERLOGININFO info;
    if (!command.GetInfo(info))
        return;
    // The result is passed on whatever its value, so OnLoginResult has to deal with refusals too.
    // It gets the address of a local record and must copy what it wants to keep.
    OnLoginResult(info.ret, &info);
    // The token is a secret of the session: the line names it only as "***".
    WriteLog(1, u"CMD_USER_LOGIN_INFO , ret = %u,id=%d, AccID = %u, GroupID = %u,token=%s,comment=%s.",
             static_cast<unsigned>(info.ret), static_cast<int>(info.id), info.AccID, info.GroupID, u"***",
             info.comment.c_str());
    SetTimer(TIMER_DEVICE_REPORT, 10);
}

// Shows the trading side once symbols, positions and orders are all loaded. The lists may finish
// in any sequence: the last page of orders and of positions each call this, and a call that finds
// one of the flags still unset does nothing but log. If positions finish first and symbols are
// still loading, that call returns early.
void CBullionTraderDlg::ShowMainWindow() {
    WriteLog(1, u"ShowMainWindow");
    if (!m_bSymbolsLoaded || !m_bPositionsLoaded || !m_bOrdersLoaded || m_bMainShown)
        return;
    // Set before the work starts, so a further call, even one made from within the steps below,
    // returns at the test above.
    m_bMainShown = true;
    CLoginDlg* pLogin = GetTradeLoginDlg();
    if (pLogin && pLogin->m_hWnd)
        pLogin->ShowWindow(SW_HIDE);
    // After an account switch only the switching mark is cleared; the login account is saved for
    // an ordinary login alone.
    if (m_bSwitching)
        m_bSwitching = 0;
    else
        CConfig::GetInstance()->SaveLoginAccount();
    if (m_bSwitchPending)
        OnSwitchAccountDone();
    FrameBars::RebuildToolBar();
    // The mode is kept twice, in this dialog and in the login dialog if there is one, and the two
    // have to be changed together.
    m_nLoginMode = 2;
    if (pLogin)
        pLogin->SetLoginMode(2);
    // Posted, so the receiver runs from the message loop after the channel and the timers below
    // have been set up, provided nothing in between handles messages itself.
    PostMessage(WM_TRADE_MAIN_SHOWN, 0, 0);
    ConnectMessageChannel();
    // The timers start only now, with the main window's data loaded: two at half a second and one
    // at thirty seconds. As the method passes its first test only once, they are not set again by
    // later list pages.
    SetTimer(TIMER_TRADE_SERVER_CLOCK, 500);
    SetTimer(TIMER_SESSION_CLOCK, 500);
    SetTimer(TIMER_GET_SERVER_TIME, 30000);
}
