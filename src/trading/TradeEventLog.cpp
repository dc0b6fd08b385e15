// The trade-event log of the session controller: "output.txt" in the program folder, written only when the marker
// "openoutput.txt" lies there, code page 936 with CR LF; it always holds the brief of the latest trade event.

#include <cstdio>
#include <ctime>

#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgPingCang.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"

namespace {

// The two writer values are kept apart from the marker values below; a field holding neither of
// its two values counts as not decided yet.
constexpr int kWriterOn = 1000;
constexpr int kWriterOff = -1000;
constexpr int kMarkerPresent = 1;
constexpr int kMarkerAbsent = -1;
constexpr UINT kTextSell = 23410; // the closed position's direction in the close line
constexpr UINT kTextBuy = 23413;

std::string LogPath() { return ResolvePathNative(GetAppDir() + u"output.txt"); }

// Reads row 1 and leaves row 0 out. A grid with one row or none gives empty text, so its fields
// still appear in the line, as name="".
CString Cell(const CtrlDll::CGridCtrl2& grid, int nCol) {
    return grid.GetRowCount() > 1 ? grid.GetItemText(1, nCol) : CString();
}

// prefix, then for each field: ,name="value"
CString BriefLine(const char16_t* prefix, const CString& account, const CtrlDll::CGridCtrl2& grid,
                  std::initializer_list<std::pair<const char16_t*, int>> fields) {
    // With prefix P, account 7 and one field 手数 whose cell holds 0.50, the line becomes
    // P,交易账号="7",手数="0.50". The number beside each name is the grid column, so a change to a
    // pane's columns must be followed in the callers' lists.
    CString line = prefix;
    line.AppendFormat(u",交易账号=\"%s\"", account);
    for (const auto& [name, col] : fields)
        line.AppendFormat(u",%s=\"%s\"", name, Cell(grid, col));
    return line;
}

} // namespace

// The disk is asked once and the answer kept in m_nTradeLogMarker, so a marker file added or
// deleted later changes nothing while that field holds 1 or -1.
bool CBullionTraderDlg::IsTradeLogEnabled() {
    if (m_nTradeLogMarker == kMarkerPresent)
        return true;
    if (m_nTradeLogMarker == kMarkerAbsent)
        return false;
    const bool bPresent = PathFileExists((GetAppDir() + u"openoutput.txt").GetString());
    m_nTradeLogMarker = bPresent ? kMarkerPresent : kMarkerAbsent;
    return bPresent;
}

// Settles the writer state from the marker on the first call and afterwards answers from the field
// alone. The writing functions ask here first, so with logging off no file is touched.
bool CBullionTraderDlg::IsTradeLogWriting() {
    if (m_nTradeLogWriter != kWriterOn && m_nTradeLogWriter != kWriterOff)
        m_nTradeLogWriter = IsTradeLogEnabled() ? kWriterOn : kWriterOff;
    return m_nTradeLogWriter == kWriterOn;
}

// Opens, appends and closes for each line, so no handle is held between events. A file that cannot
// be opened drops the line silently.
void CBullionTraderDlg::WriteTradeLogLine(const CString& strText, bool bHeader) {
    if (!IsTradeLogWriting())
        return;
    CString header;
    if (bHeader) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The stamp takes 19 characters and a terminator, which fits the 32 bytes. It is local
        // time of the computer, not server time.
        char stamp[32] = {};
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        header.Format(u"[%s] 交易简述：", CString(stamp));
    }
    CString line;
    // The text goes in as an argument and not as the format, so a percent sign in it is written as
    // it stands. Without bHeader the first part is empty.
    line.Format(u"%s%s\r\n", header, strText);
    const std::string bytes = CStringToAnsi(line);
    // Binary mode keeps the CR LF made above byte for byte.
    std::FILE* f = std::fopen(LogPath().c_str(), "ab");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Opening for writing cuts the file to zero length, and creates an empty one if there was none.
void CBullionTraderDlg::ClearTradeLog() {
    if (!IsTradeLogWriting())
        return;
    if (std::FILE* f = std::fopen(LogPath().c_str(), "wb"))
        std::fclose(f);
}

// Works from the text left in m_strLastStatus: the first of three success phrases found there
// decides which lines replace the file. Any other text is left in place and the file stays
// untouched.
void CBullionTraderDlg::WriteTradeEventLog() {
    if (!IsTradeLogWriting())
        return;
    const CString account = CTradeData::GetInstance()->GetLoginName();
    CString& last = m_strLastStatus;
    if (!m_pDlgIndent) {
        return;
    }
    const CDlgIndent& pane = *m_pDlgIndent;
    // All four lines are built before the status is looked at; each branch then writes the ones
    // that belong to its event.
    const CString position = BriefLine(u"仓位动态-持仓", account, pane.m_gridChiCang,
                                       {{u"单号", 11}, {u"方向", 1}, {u"手数", 2}, {u"产品", 0}, {u"价格", 3},
                                        {u"止盈", 6}, {u"止损", 5}});
    const CString deal = BriefLine(u"仓位动态-当日成交", account, pane.m_gridTodayDeal,
                                   {{u"单号", 0}, {u"方向", 5}, {u"手数", 6}, {u"产品", 2}, {u"价格", 8}, {u"类别", 4}});
    const CString profit = BriefLine(u"仓位动态-当日盈亏", account, pane.m_gridTodayWin,
                                     {{u"持仓单号", 9}, {u"方向", 1}, {u"手数", 2}, {u"产品", 0}, {u"开仓价", 3},
                                      {u"平仓价", 4}, {u"盈亏", 7}});
    const CString realTime = BriefLine(u"仓位动态-实时动态", account, pane.m_gridRealInfo,
                                       {{u"时间", 0}, {u"状态", 1}, {u"信息", 2}});
    if (last.Find(u"市价开仓成功") >= 0) {
        ClearTradeLog();
        WriteTradeLogLine(last, true);
        WriteTradeLogLine(position, true);
        WriteTradeLogLine(deal, true);
        WriteTradeLogLine(realTime, true);
        // Emptying the status marks the event as logged. Otherwise the next call would find the
        // same phrase and rewrite the file.
        last.Empty();
    } else if (last.Find(u"平仓成功") >= 0) {
        ClearTradeLog();
        WriteTradeLogLine(last, true);
        WriteTradeLogLine(profit, true);
        WriteTradeLogLine(deal, true);
        WriteTradeLogLine(realTime, true);
        last.Empty();
    } else if (last.Find(u"撤单成功") >= 0) {
        // A cancelled order leaves only the live-status line; the status text itself is not
        // written.
        ClearTradeLog();
        WriteTradeLogLine(realTime, true);
        last.Empty();
    }
}

// Logs a close from the deal itself and does not read or empty m_strLastStatus. The account is the
// numeric trade account id here, whereas WriteTradeEventLog puts the login name.
void CBullionTraderDlg::WriteCloseLog(const ZEP4_DATA_DEAL& deal) {
    CTradeData* store = CTradeData::GetInstance();
    const int accountId = static_cast<int>(store->GetTradeAccountID());
    // The deal's own position: a sell deal closed a buy position.
    const UINT direction = deal.dr == 1 ? kTextSell : kTextBuy;
    CString line;
    line.Format(u"平仓成功,交易账号=\"%d\",订单号=\"%d\",方向=\"%s\",手数=\"%.2f\",产品=\"%s\"，价格=\"%f\"", accountId,
                static_cast<int>(deal.posid), CTextRes::GetInstance()->LoadStringW(direction), deal.volume,
                store->GetSymbolShowNameW(deal.Symbol), deal.price);
    ClearTradeLog();
    // Written before the pane is checked, so the close is on file even when there are no grids to
    // read.
    WriteTradeLogLine(line, true);
    if (!m_pDlgIndent)
        return;
    const CDlgIndent& pane = *m_pDlgIndent;
    CString profit, dealLine, realTime;
    profit.Format(u"仓位动态-当日盈亏,交易账号=\"%d\",产品=\"%s\",方向=\"%s\",手数=\"%s\",开仓价=\"%s\",平仓价=\"%s\","
                  u"盈亏=\"%s\"",
                  accountId, Cell(pane.m_gridTodayWin, 0), Cell(pane.m_gridTodayWin, 1),
                  Cell(pane.m_gridTodayWin, 2), Cell(pane.m_gridTodayWin, 3), Cell(pane.m_gridTodayWin, 4),
                  Cell(pane.m_gridTodayWin, 7));
    dealLine.Format(u"仓位动态-当日成交,交易账号=\"%d\",单号=\"%s\",方向=\"%s\",手数=\"%s\",产品=\"%s\",价格=\"%s\","
                    u"类别=\"%s\"",
                    accountId, Cell(pane.m_gridTodayDeal, 0), Cell(pane.m_gridTodayDeal, 5),
                    Cell(pane.m_gridTodayDeal, 6), Cell(pane.m_gridTodayDeal, 2), Cell(pane.m_gridTodayDeal, 8),
                    Cell(pane.m_gridTodayDeal, 4));
    realTime.Format(u"仓位动态-实时动态,交易账号=\"%d\",时间=\"%s\",状态=\"%s\",信息=\"%s\"", accountId,
                    Cell(pane.m_gridRealInfo, 0), Cell(pane.m_gridRealInfo, 1), Cell(pane.m_gridRealInfo, 2));
    WriteTradeLogLine(profit, true);
    WriteTradeLogLine(dealLine, true);
    WriteTradeLogLine(realTime, true);
}
