// The login window's server lists of the account server and the start of the market-data feeds.

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/XmlDocument.h"
#include "feed/KDataInterface.h"
#include "layout/MainWindows.h"
#include "login/DlgLogin.h"
#include "marketdata/DataInterface.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "trading/TradeModule.h"

namespace {

// Text id of the message shown when the quote speed test has run and the frame still has no data
// source.
constexpr UINT kTextMarketFailed = 33659;
constexpr int kFeedListVersion = 2;
// Room for one host in a feed entry, counted in UTF-16 units. ParseServerList drops hosts of this
// length or longer, so a host from its lists leaves at least one zero unit at the end.
constexpr int kFeedHostUnits = 1024;
// The version, the demo flag and the number of entries stand before the first entry.
constexpr std::size_t kHeadWords = 3;
// One entry in 32-bit words: 1 for the kind, 512 for the 1,024 two-byte units of the host and 1
// for the port. That is 4 + 2048 + 4 = 2056 bytes, or 514 words.
constexpr std::size_t kEntryWords = 2056 / 4;
constexpr int kMaxPort = 65535;
// The account's own trade list is asked at most once a day.
constexpr long long kAccountListPeriodSeconds = 24 * 60 * 60;

// Only the first feed start of a run calls Init on the interface thread; later ones re-create the interfaces.
bool g_bFirstFeedStart = true;

// The hosts are written as values into INI files, which are read line by line. A line break inside
// a host would start a line of its own there, so codes below 0x20 and the code 0x7F are refused.
bool HasControlCharacter(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < 0x20 || text[i] == 0x7F)
            return true;
    return false;
}

// A decimal port as a plain conversion reads it (leading digits, "abc" is 0); outside 0..65535 it is 0.
int ParsePort(const CString& text) {
    long long value = 0;
    int i = 0;
    // Spaces are the one thing skipped in front. A sign ends the number at once, so "-5" gives 0,
    // while " 443x" gives 443.
    while (i < text.GetLength() && text[i] == u' ')
        ++i;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Tested after each digit, so the value cannot pass six digits and a long run of digits
        // cannot overflow it. For "70000" the fifth digit brings it to 70000 and the result is 0.
        if (value > kMaxPort)
            return 0;
    }
    return static_cast<int>(value);
}

// Replaces the section of the file by the list (the rest of the file is kept).
void WriteServerSection(const CString& file, const char16_t* section, const char16_t* hostKey,
                        const std::vector<ListedServer>& servers) {
    // A null key removes the whole section. Without this, going from five hosts to three would
    // leave host4, host5 and their ports behind.
    WritePrivateProfileString(section, nullptr, nullptr, file);
    IniWriteInt(file, section, u"count", static_cast<int>(servers.size()));
    for (std::size_t n = 0; n < servers.size(); ++n) {
        CString key;
        // Keys count from 1, so the first server is host1 with port1. The speed-test dialog reads
        // the lists back with the same numbering.
        key.Format(u"%s%d", hostKey, static_cast<int>(n + 1));
        IniWriteString(file, section, key, servers[n].strHost);
        key.Format(u"port%d", static_cast<int>(n + 1));
        IniWriteInt(file, section, key, servers[n].nPort);
    }
}

// Both modes of ParseServerList write the market list to this one file; the trade list alone has a
// version per account.
CString MarketListFile() {
    return CConfig::GetInstance()->GetEnvConfigDir() + u"/barfeed.ini";
}

} // namespace

// The reference points into the words of this record. It ends with the record, so the record must
// outlive each use of the list.
const FeedServerList& FeedServerRecord::List() const {
    return *reinterpret_cast<const FeedServerList*>(words.data());
}

// Packs the sources into one flat block: three header words, then an entry of fixed size for each
// source. Two sources take 3 + 2 * 514 = 1031 words, and the second entry starts at word 517.
FeedServerRecord BuildFeedServerRecord(const std::vector<FeedSource>& sources, int bDemo) {
    FeedServerRecord record;
    // The zero filling ends each copied host, and it leaves the host empty where the name is too
    // long to be copied.
    record.words.assign(kHeadWords + kEntryWords * sources.size(), 0);
    std::uint32_t* w = record.words.data();
    w[0] = kFeedListVersion;
    w[1] = static_cast<std::uint32_t>(bDemo ? 1 : 0);
    w[2] = static_cast<std::uint32_t>(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const FeedSource& s = sources[i];
        std::uint32_t* entry = w + kHeadWords + kEntryWords * i;
        entry[0] = static_cast<std::uint32_t>(s.nKind);
        WriteLog(4, u"ip(%s) Length(%d).", s.strHost.GetString(), s.strHost.GetLength());
        if (s.strHost.GetLength() < kFeedHostUnits) {
            // 1,024 UTF-16LE units, two to a word, the rest zero.
            auto* host = reinterpret_cast<unsigned char*>(entry + 1);
            for (int k = 0; k < s.strHost.GetLength(); ++k) {
                const char16_t ch = s.strHost[k];
                // The low byte goes first whatever the byte order of the machine: the letter A
                // (0x0041) is stored as 41 00.
                host[2 * k] = static_cast<unsigned char>(ch & 0xFF);
                host[2 * k + 1] = static_cast<unsigned char>(ch >> 8);
            }
            WriteLog(4, u"OK ip(%s) port(%d).", s.strHost.GetString(), s.nPort);
        }
        // The port stands behind the host block, at word 1 + 1024 / 2 = 513, the last of the
        // entry. It is written for a host that was left out too.
        entry[1 + kFeedHostUnits / 2] = static_cast<std::uint32_t>(s.nPort);
    }
    return record;
}

// Turns the account server's XML reply into the INI files. Nothing is written before the reply has
// shown at least one trade and one market server, so a refused or partial reply leaves the earlier
// lists in place. Mode 0 replaces the trade section of the shared server file; mode 1 writes the
// account's own file and stamps it with the time. The market list is replaced in both modes.
int CDlgLogin::ParseServerList(const std::string& strReply, int nMode) {
    // The parse depends on no locale: the process's stays as it is.
    XmlDocument doc;
    doc.ParseText(Utf8ToCString(strReply));
    if (!doc.FindElement(u"Result"))
        return SERVER_LIST_NO_TRADE;
    const CString code = doc.GetAttribute(u"Code");
    if (code == u"AMS_NOT_FOUND_USER")
        return SERVER_LIST_UNKNOWN_USER;
    if (code != u"AMS_OK")
        return SERVER_LIST_REFUSED;

    std::vector<ListedServer> tradeList, market;
    int taken = 0, skipped = 0;
    while (doc.FindChildElement(u"Server")) {
        // The limit counts the servers taken, not those dropped for an unusable host. Beyond it
        // the loop runs on just to count what is left out for the log.
        if (taken == kServerListMaxEntries) {
            ++skipped;
            continue;
        }
        doc.EnterElem(); // the server's attributes
        ListedServer server;
        server.strHost = doc.GetAttribute(u"Ip");
        const CString port = doc.GetAttribute(u"Port");
        // Servers of each other type are filed as market servers.
        const bool trade = doc.GetAttribute(u"Type") == u"QDGAMESVR";
        // The parser has to be back at the level of the Server elements before the checks below,
        // because their continue goes straight to the next FindChildElement.
        doc.LeaveElem();
        if (server.strHost.IsEmpty() || server.strHost.GetLength() >= kFeedHostUnits ||
            HasControlCharacter(server.strHost)) {
            WriteLog(1, u"server list: an entry with an unusable host was skipped");
            continue;
        }
        server.nPort = ParsePort(port);
        ++taken;
        (trade ? tradeList : market).push_back(server);
    }
    if (skipped)
        WriteLog(1, u"server list: %d servers beyond the first %d were left out", skipped, kServerListMaxEntries);
    if (tradeList.empty())
        return SERVER_LIST_NO_TRADE;
    if (market.empty())
        return SERVER_LIST_NO_MARKET;

    CConfig* config = CConfig::GetInstance();
    CString tradeFile = config->GetServerIniPath();
    if (nMode == 1) {
        const CString folder = GetAppDir() + u"config/" + config->GetUserName();
        // The user name becomes part of a path. An empty name, or one that IsSafeFolderName turns
        // down, ends here before a folder is made or a file is touched.
        if (config->GetUserName().IsEmpty() || !IsSafeFolderName(config->GetUserName()))
            return SERVER_LIST_REFUSED;
        CreateDirectory(folder);
        CreateDirectory(folder + u"/real");
        CreateDirectory(folder + u"/demo");
        tradeFile = folder + u"/qdsvr.ini";
        // The per-account file is the list alone: made again whole.
        DeleteFile(tradeFile);
    }
    WriteServerSection(tradeFile, u"QDGAMESVR", u"host", tradeList);
    WriteServerSection(MarketListFile(), u"stocksvr", u"IP", market);
    // RequestAccountServerList reads this stamp to hold back the next request for a day. It is
    // written after the list because the file was deleted above.
    if (nMode == 1) {
        CString now;
        now.Format(u"%I64u", static_cast<unsigned long long>(std::time(nullptr)));
        IniWriteString(tradeFile, u"LastDownTime", u"Time", now);
    }
    return SERVER_LIST_OK;
}

// Stores the trade servers of the reply and lets the main frame test their speed. When the reply
// is missing, empty or refused, the list flag is cleared, an existing trade controller is reset
// and the result is 0.
LRESULT CDlgLogin::OnTradeServerList(const ServerListReply* pReply) {
    CConfig* config = CConfig::GetInstance();
    if (!pReply || pReply->text.empty() || ParseServerList(pReply->text, 0) != SERVER_LIST_OK) {
        config->m_bAccountServerList = 0;
        TradeModule* trade = TradeModule::GetInstance();
        if (trade->HasController())
            trade->ResetTrade();
        return 0;
    }
    config->m_bAccountServerList = 1;
    config->m_bUseBackupTradeList = 1;
    if (IMainFrame* frame = IMainFrame::Get())
        frame->StartTradeSpeedTest(1);
    WriteLog(1, u"Login With backini!");
    return 1;
}

LRESULT CDlgLogin::OnMarketServerList(const ServerListReply* pReply) {
    if (!pReply || pReply->text.empty() || ParseServerList(pReply->text, 0) != SERVER_LIST_OK) {
        OnTypeStates(LS_MARKET_CONNECT_FAILED);
        return 0;
    }
    // Posted and not called, so the feed start runs from the message loop after this handler has
    // returned.
    PostMessage(WM_LOGIN_CONTROL, LOGIN_CONTROL_START_MARKET, 0);
    WriteLog(1, u"Marekt Server Login With backini!");
    return 1;
}

// Notes in m_bLoginFromBackup whether the account's own list can be used. A reply counts when it
// parses in mode 1; without a reply, a file from an earlier download is enough. A reply that does
// not parse clears the flag even if such a file exists.
LRESULT CDlgLogin::OnAccountTradeServerList(const ServerListReply* pReply) {
    CConfig* config = CConfig::GetInstance();
    if (pReply && !pReply->text.empty()) {
        config->m_bLoginFromBackup = ParseServerList(pReply->text, 1) == SERVER_LIST_OK ? 1 : 0;
    } else {
        const CString file = GetAppDir() + u"config/" + config->GetUserName() + u"/qdsvr.ini";
        config->m_bLoginFromBackup = !config->GetUserName().IsEmpty() && PathFileExists(file) ? 1 : 0;
    }
    // The per-account list is asked after a completed hand-over: its file serves the next login. A trade test now
    // would end in a second trade start, which logs the running session out and in again.
    if (TradeModule::GetInstance()->HasController() && !TradeModule::IsNotLoggedIn()) {
        WriteLog(1, u"[login]: per-account server list kept for the next login");
        return 0;
    }
    if (IMainFrame* frame = IMainFrame::Get())
        frame->StartTradeSpeedTest(0);
    return 0;
}

LRESULT CDlgLogin::OnInitMarketData() {
    IMainFrame* frame = IMainFrame::Get();
    if (!frame)
        return 0;
    if (frame->GetDataSources().empty()) {
        if (!m_bQuoteTestStarted) {
            // Set before the test starts. The next call that still finds no source takes the error
            // path below and does not test again.
            m_bQuoteTestStarted = 1;
            frame->StartLoginQuoteSpeedTest(1);
            return 0;
        }
        SetStatusText(LoadResText(kTextMarketFailed));
        EnableLoginControls(0);
        WriteLog(4, u"ERR: test connect market server.");
        frame->ResetData();
        return 0;
    }
    std::vector<FeedSource> sources;
    for (const DataSourceEntry& e : frame->GetDataSources())
        sources.push_back(FeedSource{e.nKind, e.strHost, e.nPort});
    const FeedServerRecord record = BuildFeedServerRecord(sources, CConfig::GetInstance()->m_bDemo);
    // The same length limit as in the record: a host that was not copied there is not handed to
    // the frame either.
    for (const FeedSource& s : sources)
        if (s.strHost.GetLength() < kFeedHostUnits)
            frame->SetQuoteHost(s.strHost);
    StartFeeds(record);
    return 1;
}

void CDlgLogin::StartFeeds(const FeedServerRecord& record) {
    CDataInterface* feed = CDataInterface::GetInstance();
    if (g_bFirstFeedStart) {
        // Cleared before the call, so a start that comes in while Initialize is still running
        // takes the restart path.
        g_bFirstFeedStart = false;
        feed->Initialize(record.List());
        return;
    }
    // Each re-creation runs on a worker with its own copy of the record, which it frees.
    WriteLog(1, u"CDataInterface::Initialize start.");
    feed->Restart(record.List());
    WriteLog(1, u"CDataInterface::Initialize end.");
}

// Puts the picked server in front as kind 1 and keeps the others behind it in their order. A
// listed entry is dropped when both host and port match: with A:1, B:2 and A:3 listed and A:3
// picked, the result is A:3, A:1, B:2.
std::vector<FeedSource> PickedQuoteSourceFirst(const std::vector<FeedSource>& listed, const CString& strHost,
                                               int nPort) {
    std::vector<FeedSource> sources{FeedSource{1, strHost, nPort}};
    for (const FeedSource& s : listed)
        if (s.strHost != strHost || s.nPort != nPort)
            sources.push_back(s);
    return sources;
}

void CDlgLogin::UseQuoteServer(const CString& strHost, int nPort) {
    IMainFrame* frame = IMainFrame::Get();
    if (!frame)
        return;
    std::vector<FeedSource> listed;
    for (const DataSourceEntry& e : frame->GetDataSources())
        listed.push_back(FeedSource{e.nKind, e.strHost, e.nPort});
    const std::vector<FeedSource> sources = PickedQuoteSourceFirst(listed, strHost, nPort);
    const FeedServerRecord record = BuildFeedServerRecord(sources, CConfig::GetInstance()->m_bDemo);
    for (const FeedSource& s : sources)
        if (s.strHost.GetLength() < kFeedHostUnits)
            frame->SetQuoteHost(s.strHost);
    // This counts as the first start as well: a later StartFeeds then calls Restart and not
    // Initialize.
    g_bFirstFeedStart = false;
    WriteLog(1, u"CDataInterface::Initialize start.");
    CDataInterface::GetInstance()->Restart(record.List());
    WriteLog(1, u"CDataInterface::Initialize end.");
}

// TRUE means the request was started; the reply is to come to this window as
// WM_LOGIN_ACCOUNT_TRADE_LIST. FALSE covers an unusable account name, a list less than a day old,
// no configured address and a request that could not start.
BOOL CDlgLogin::RequestAccountServerList() {
    CConfig* config = CConfig::GetInstance();
    const CString account = config->GetUserName();
    if (account.IsEmpty() || !IsSafeFolderName(account))
        return FALSE;
    const CString file = GetAppDir() + u"config/" + account + u"/qdsvr.ini";
    const long long last = IniReadString(file, u"LastDownTime", u"Time").IsEmpty()
                               ? 0
                               : std::atoll(CStringToUtf8(IniReadString(file, u"LastDownTime", u"Time")).c_str());
    const long long now = static_cast<long long>(std::time(nullptr));
    // The list is asked again once 86,400 seconds have passed; at 86,399 it is not. A stamp that
    // lies in the future, as after the clock was set back, does not block the request, and neither
    // does a missing one, which reads as 0.
    if (last > 0 && now >= last && now - last < kAccountListPeriodSeconds)
        return FALSE;
    const CString base = CClientConfig::GetInstance()->GetIniString(u"ams", u"Url", u"");
    if (base.IsEmpty())
        return FALSE;
    const BOOL started = RequestServerList(CStringToUtf8(base), CStringToUtf8(account), config->m_bDemo != 0,
                                           SERVER_LIST_KIND_ACCOUNT, m_hWnd, WM_LOGIN_ACCOUNT_TRADE_LIST);
    if (!started)
        WriteLog(1, u"server list: the account server's address is not a web address");
    return started;
}

// The address and port are in the config before ReconnectNow, which gets no server passed to it.
// The port is kept in 16 bits, so it must lie in 0..65535: 65537 would be stored as 1.
void CDlgLogin::UseTradeServer(const CString& strHost, int nPort) {
    CConfig* config = CConfig::GetInstance();
    config->m_bFixedTradeServer = 1;
    config->m_strTradeServerIp = strHost;
    config->m_nTradeServerPort = static_cast<WORD>(nPort);
    TradeModule::GetInstance()->ReconnectNow();
}
