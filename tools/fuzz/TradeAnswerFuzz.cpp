// libFuzzer target over the session controller's readers of what a trade server sends: order, position and deal
// events, the order, position and deal lists and their pages, the symbol and trading-time lists, account records and
// the answers to the terminal's requests. Built and run by fuzz-inputs.sh; not part of the normal build or test
// command.
//
// Each input is a run of wire frames from a trade server (at most 64), received in a session of its own: the
// controller is made once and reset before each input as a new login resets it. Each frame is decoded and made a
// command as the session library does, queued on the trade-data store, and the controller's dispatcher drains the
// queue on the controller's window, as the interface thread does after the library's notice. Whatever the frames,
// the controller returns (no exception, no crash) and the queue is empty afterwards.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "localdb/RudevaVidov.h"
#include "marketdata/Data.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "session/Commands.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "wire/Codec.h"

namespace {

constexpr std::uint32_t kLoginGroup = 7; // the group of the login: the group lists of this group are taken
constexpr int kMaxFrames = 64;

// What a new login starts from besides the controller's own reset: no group state, trade clock, dictionary or list
// paging.
void ResetTradeSide() {
    SetAccountGroupLoaded(false);
    SetGroupType(GROUP_TYPE_NONE);
    SetTradeClock(0, 0);
    CData::GetInstance()->m_dict.m_mapSymbols.clear();
    zep4::CGroupSymbolListAckCmd::ResetPaging();
    zep4::CGroupTradeTimeListAckCmd::ResetPaging();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        fuzz::StartPlatform();
        // The stored group lists go to the scratch folder's database.
        CRudevaVidov::SetBaseDir(Utf8ToCString(fuzz::ScratchDir()));
        CRudevaVidov::GetInstance()->InitTradeInfo(u"config/qdsvrdemo.ini");
        return true;
    }();
    (void)started;

    ResetTradeSide();
    BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo"); // makes the controller, later resets it
    CBullionTraderDlg* dlg = GetBullionTraderDlg();
    dlg->m_uLoginGroupId = kLoginGroup;

    CTradeData* store = CTradeData::GetInstance();
    std::size_t at = 0;
    for (int n = 0; n < kMaxFrames && size - at >= 4; ++n) {
        wire::Verdict verdict;
        const std::size_t length = wire::FrameSize(data + at, verdict);
        if (length == 0 || length > size - at)
            break;
        wire::Frame frame;
        if (wire::DecodeFrame(data + at, length, frame, wire::Sender::Server) == wire::Verdict::Ok) {
            if (std::unique_ptr<zep4::CCmdBase> command = zep4::MakeCommand(std::move(frame)))
                store->PushCommand(command.release());
        }
        at += length;
    }
    dlg->SendMessage(WM_TRADE_COMMANDS, 0, 0);
    fuzz::Check(store->PopCommand() == nullptr, "the dispatcher drains every queued command");
    AfxPumpMessages(0); // what the appliers posted to the panes and windows
    return 0;
}
