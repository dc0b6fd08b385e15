#pragma once

// Usage statistics: each reported event (logging in, quitting, opening positions, clicking pushed messages,
// opening consultation and report pages) becomes one HTTP GET to the statistics service, sent on a worker
// thread of its own; nothing waits for it or reads its reply. The service address is [risk] "host" of
// config/qdclt.ini; when it is empty, reporting is off. Every value of the query is percent-encoded, so a
// value holding "&", "=" or a link arrives intact.
//
// The reporter counts its workers in flight: WaitForReports lets the program's end give the quit event a
// short time to leave, and the destructor waits for the workers so none outlives the log it writes to.

#include <memory>
#include <string>

#include "platform/Types.h"

// The usage-event vocabulary.
inline const std::string STATS_CATEGORY_MAIN = "Main";
inline const std::string STATS_CATEGORY_TRADE = "Trade";
inline const std::string STATS_CATEGORY_ADVISORY = "Advisory";
inline const std::string STATS_CATEGORY_RISKCONTROL = "RiskControl";
inline const std::string STATS_ACTION_START = "Start"; // with "Main": the anonymous start-up event
inline const std::string STATS_ACTION_LOGIN = "Login";
inline const std::string STATS_ACTION_LOGOUT = "Logout";
inline const std::string STATS_ACTION_QUIT = "Quit";
inline const std::string STATS_ACTION_CLICKPUSH = "ClickPush";
inline const std::string STATS_ACTION_BUY = "Buy";
inline const std::string STATS_ACTION_SELL = "Sell";
inline const std::string STATS_ACTION_BEGIN = "Begin";
inline const std::string STATS_ACTION_CLICKTRADEREPORT = "ClickTradeReport";
inline const std::string STATS_ACTION_CLICKTRADEREPORT1 = "ClickTradeReport1";
inline const std::string STATS_ACTION_CLICKTRADEREPORT2 = "ClickTradeReport2";
inline const std::string STATS_ACTION_CLICKTRADEREPORT3 = "ClickTradeReport3";
inline const std::string STATS_ACTION_CLICKTRADEREPORT4 = "ClickTradeReport4";
inline const std::string STATS_ACTION_CLICKINCOMEMONEY = "ClickIncomeMoney";
inline const std::string STATS_VALUE_LIVE800 = "Live800";
inline const std::string STATS_VALUE_QQ = "QQ";
// Used elsewhere in the program: the package name of the start log and device update, the brand code and
// the platform word.
inline const std::string STATS_PACKAGE_NAME = "zov.oz.eredez";
inline const std::string STATS_BRAND_CODE = "RL";
inline const std::string STATS_PLATFORM_WORD = "wkst2";

// The file holding the machine identifier.
constexpr const char* kMachineIdFile = "/etc/machine-id";

// The machine identifier: the 32 hexadecimal digits of the file's first line; empty when the file is
// missing or holds anything else.
std::string GetMachineGuid(const std::string& strFile = kMachineIdFile);

// "%d.%d.%d" of [Version] Major, Minor and ThirdVer of config/qdsvr.ini, each 1 when missing.
std::string GetClientVersion();

class CBehaviorStats {
public:
    // The program's reporter, created on first use.
    static CBehaviorStats* GetInstance();

    // Reads the configuration of the program folder and the machine identifier from strMachineIdFile.
    explicit CBehaviorStats(std::string strMachineIdFile = kMachineIdFile);
    ~CBehaviorStats();
    CBehaviorStats(const CBehaviorStats&) = delete;
    CBehaviorStats& operator=(const CBehaviorStats&) = delete;

    // Builds the query of one event and sends it on a worker thread of its own. Does nothing when the
    // service address is empty or no machine identifier can be read. Values are ANSI bytes. Interface thread.
    void Report(const std::string& strCategory, const std::string& strAction, const std::string& strValue,
                const std::string& strLabel);

    // Keeps the session text of the trade login and its digest text, carried as "AccountSessionID" from
    // then on. Interface thread.
    void SetAccountSession(const std::string& strSession);

    // Waits at most dwMilliseconds until no report of this reporter is in flight. TRUE when none is left.
    BOOL WaitForReports(DWORD dwMilliseconds);

    // The workers in flight, shared with each worker so it can say it is done.
    struct InFlight;

private:
    // The query of one event, every value percent-encoded, in the service's order.
    std::string BuildQuery(const std::string& strCategory, const std::string& strAction, const std::string& strValue,
                           const std::string& strLabel) const;

    const std::string m_strMachineIdFile;
    std::string m_strHost; // fixed after construction: read by the workers
    std::string m_strLogType = "3";
    std::string m_strDeviceId;
    std::string m_strDeviceType = "WKST";
    std::string m_strPlatformType = "ZEP4";
    std::string m_strPlatformName = "zep4";
    std::string m_strChannel;
    std::string m_strBusinessPlatform;
    std::string m_strPlatformVersion;
    std::string m_strAccountSession;   // interface thread only
    std::string m_strAccountSessionId; // interface thread only
    std::shared_ptr<InFlight> m_pInFlight;
};
