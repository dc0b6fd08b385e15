// The received-command dispatcher (WM_USER+455): drains the trade-data store's queue on the interface thread, files
// each command's records, pages the lists, keeps the list-loading state, reuses or refreshes the stored group lists,
// hands request answers to the router and writes a log line per command. Server texts enter log lines only as
// arguments.

#include <memory>
#include <vector>

#include <zlib.h>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "localdb/RudevaVidov.h"
#include "login/LoginDlg.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/SystemTime.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeMessages.h"

namespace {

constexpr std::size_t kInflateBufferSize = 1024000;
constexpr int kListTypeSymbols = 0;
constexpr int kListTypeTradeTimes = 1;

// Stored orders: the type and status bytes of pending orders.
bool IsStoredPendingOrder(const ZEP4_DATA_ORDER& order) {
    return (order.type == 2 || order.type == 4) && (order.status == 1 || order.status == 3);
}

std::uint32_t Crc32Of(const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

} // namespace

LRESULT CBullionTraderDlg::OnDataArrived(WPARAM, LPARAM) {
    CTradeData* pData = CTradeData::GetInstance();
    for (;;) {
        std::unique_ptr<zep4::CCmdBase> command(pData->PopCommand());
        if (!command)
            return 0;
        DispatchCommand(command.get());
    }
}

void CBullionTraderDlg::DispatchCommand(zep4::CCmdBase* pCommand) {
    CTradeData* pData = CTradeData::GetInstance();
    const std::uint16_t code = pCommand->GetCode();
    const std::uint32_t seq = pCommand->GetPacketSeq();
    switch (code) {
    case wire::kCodeKeepAliveAnswer:
        PostMessage(WM_TRADE_KEEPALIVE_ANSWER, 0, 0);
        break;
    case wire::kCodeTradeServerTime: {
        const auto* p = static_cast<zep4::CServerGetTimeAckCmd*>(pCommand);
        const std::int64_t t = p->GetTime();
        pData->m_nLastServerTime = t;
        if (pData->m_nFirstServerTime == 0)
            pData->m_nFirstServerTime = t;
        if (t != 0)
            SetTradeClock(t, GetTickCount());
        WriteLog(3, u"CMD_SERVER_GET_TIME(0x%x) , time = %lld .", static_cast<unsigned>(code),
                 static_cast<long long>(t));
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
        for (const ZEP4_ACCOUNT_INFO& a : accounts) {
            WriteLog(3,
                     u"CMD_USER_ACCOUNT_LIST(0x%x) , AccID = %u, UserID = %u , GroupID = %d,Status = %d ,Balance = "
                     u"%.5f ,Credit = %.2f,Margin = %.2f,Equity = %.5f.",
                     static_cast<unsigned>(code), a.AccID, a.UserID, static_cast<int>(a.GroupID),
                     static_cast<int>(a.Status), a.Balance, a.Credit, a.Margin, a.Equity);
        }
        break;
    }
    case wire::kCodeOrderList: {
        auto* p = static_cast<zep4::COrderListAckCmd*>(pCommand);
        std::vector<ZEP4_DATA_ORDER> orders;
        if (p->GetList(orders)) {
            for (const ZEP4_DATA_ORDER& o : orders) {
                WriteLog(3,
                         u"CMD_ORDER_LIST(0x%x) , id = %u , dr = %d,Status = %d ,Symbol = %s ,price = %.5f,Comment = "
                         u"%s, Type = %u.",
                         static_cast<unsigned>(code), o.id, static_cast<int>(o.dir), static_cast<int>(o.status),
                         o.symbol.GetString(), o.price, o.Comment.GetString(), static_cast<unsigned>(o.Type));
                if (IsStoredPendingOrder(o))
                    pData->AddOrUpdateOrder(o);
            }
        }
        if (!p->IsFinish()) {
            RequestNextPage(code, p->GetOffset());
        } else {
            m_bOrdersLoaded = true;
            ShowMainWindow();
        }
        break;
    }
    case wire::kCodePositionList: {
        auto* p = static_cast<zep4::CPosListAckCmd*>(pCommand);
        std::vector<_st_Data2_Pos> positions;
        if (p->GetPosList(positions)) {
            for (const _st_Data2_Pos& pos : positions) {
                WriteLog(3,
                         u"CMD_POSITION_LIST(0x%x) ,posid = %u , dr = %d,type = %d ,volume = %.2f ,price = "
                         u"%.5f,time = %I64d,swap = %.2f ,Comment = %s.",
                         static_cast<unsigned>(code), pos.posid, static_cast<int>(pos.dr), static_cast<int>(pos.Status),
                         pos.volume, pos.price, static_cast<long long>(pos.time), pos.swap, pos.Comment.GetString());
                pData->AddPosition(pos);
            }
        }
        if (!p->IsFinish()) {
            RequestNextPage(code, p->GetOffset());
        } else {
            m_bPositionsLoaded = true;
            ShowMainWindow();
        }
        break;
    }
    case wire::kCodeForcedLogout: {
        const auto* p = static_cast<zep4::CUserForceLogoutAckCmd*>(pCommand);
        WriteLog(1, u"CMD_USER_FORCE_LOGOUT, UserID = %u, Reason = %u ", p->GetUserId(), p->GetReason());
        if (CState::GetInstance()->m_bVisitorLogin)
            break;
        // A forced logout naming another user than the session's is not ours.
        const std::uint32_t user = pData->GetUser().nID;
        if (user != 0 && p->GetUserId() != user && p->GetUserId() != m_uAccountId) {
            WriteLog(1, u"forced logout for user %u ignored", p->GetUserId());
            break;
        }
        OnKickOut(0, static_cast<int>(p->GetReason()));
        break;
    }
    case wire::kCodeSimpleResponse: {
        SimpleResponseInfo info;
        if (!static_cast<zep4::CSimpleResponseAckCmd*>(pCommand)->GetInfo(info))
            break;
        WriteLog(2, u"【SimpleResponse】cmd=0x%X,id=%u,ret=%d,Msgid=%u,comment=\"%s\"",
                 static_cast<unsigned>(info.wAnsweredCode), info.nId, static_cast<int>(info.nResult), info.nMessageId,
                 info.strComment.GetString());
        OnSimpleResponse(info);
        break;
    }
    default:
        break; // codes without a case are dropped silently
    }
    (void)seq;
}

void CBullionTraderDlg::RequestNextPage(std::uint16_t nCode, std::uint32_t nOffset) {
    // A page whose next offset does not move on ends that list's paging: no request loop on a bad server.
    std::uint32_t& last = m_lastPageOffset[nCode];
    if (nOffset == 0 || nOffset <= last) {
        WriteLog(1, u"paging of 0x%x stopped: offset %u does not move on from %u", static_cast<unsigned>(nCode),
                 nOffset, last);
        return;
    }
    last = nOffset;
    CTradeData* pData = CTradeData::GetInstance();
    const std::uint32_t account = pData->GetTradeAccountID() ? pData->GetTradeAccountID() : m_uAccountId;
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
    default:
        break;
    }
}

void CBullionTraderDlg::OnLoginInfo(const zep4::CUserLoginInfoAckCmd& command) {
    m_bListVersionMode = 0;
    m_bSymbolListComplete = 0;
    m_bTradeTimeListComplete = 0;
    m_lastPageOffset.clear();
    zep4::CGroupSymbolListAckCmd::ResetPaging();
    zep4::CGroupTradeTimeListAckCmd::ResetPaging();
    CRudevaVidov::GetInstance()->InitTradeInfo(CConfig::GetInstance()->GetServerIniPath());
    ZEP4_USERLOGININFO info;
    if (!command.GetInfo(info))
        return;
    OnLoginResult(info.ret, &info);
    WriteLog(1, u"CMD_USER_LOGIN_INFO , ret = %u,id=%d, AccID = %u, GroupID = %u,token=%s,comment=%s.",
             static_cast<unsigned>(info.ret), static_cast<int>(info.id), info.AccID, info.GroupID, u"***",
             info.comment.c_str());
    SetTimer(TIMER_DEVICE_REPORT, 10);
}

void CBullionTraderDlg::ShowMainWindow() {
    WriteLog(1, u"ShowMainWindow");
    if (!m_bSymbolsLoaded || !m_bPositionsLoaded || !m_bOrdersLoaded || m_bMainShown)
        return;
    m_bMainShown = true;
    CLoginDlg* pLogin = GetTradeLoginDlg();
    if (pLogin && pLogin->m_hWnd)
        pLogin->ShowWindow(SW_HIDE);
    if (m_bSwitching)
        m_bSwitching = 0;
    else
        CConfig::GetInstance()->SaveLoginAccount();
    m_nLoginMode = 2;
    if (pLogin)
        pLogin->SetLoginMode(2);
    PostMessage(WM_TRADE_MAIN_SHOWN, 0, 0);
    ConnectMessageChannel();
    SetTimer(TIMER_TRADE_SERVER_CLOCK, 500);
    SetTimer(TIMER_SESSION_CLOCK, 500);
    SetTimer(TIMER_GET_SERVER_TIME, 30000);
}
