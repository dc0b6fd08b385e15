/*
 * Sends usage events to a statistics service without making the caller wait for the network. The
 * single instance reads the service address and the fixed fields from ini files when it is
 * constructed. Report builds the complete query on the calling thread and hands it to a detached
 * worker, which posts it once and logs a failure. A counter shared with the workers tells
 * WaitForReports and the destructor when all requests have ended.
 */
#include "core/BehaviorStats.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "core/AppDir.h"
#include "core/Cipher.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "core/LogWriter.h"
#include "core/TextConvert.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/wnd/SystemInfo.h"

namespace {

constexpr std::size_t kMachineIdLength = 32;
const std::string kAccountType = "1";

// The environment and the login account of the trading session, which name the user in every report but
// the anonymous start-up event: the configuration's demo flag and the trade-data store's login name. The
// trade-data store is not part of the program yet; until it is, reports name no account.
void GetSessionUser(bool& bDemo, std::string& strAccount) {
    const CConfig* pConfig = CConfig::GetInstance();
    // Without a configuration object the session counts as not demo.
    bDemo = pConfig && pConfig->m_bDemo != 0;
    strAccount.clear();
}

CString ConfigFile(const char16_t* pszName) {
    return GetAppDir() + u"config/" + pszName;
}

std::string ReadIniAnsi(const char16_t* pszSection, const char16_t* pszKey, const char16_t* pszFile) {
    // A missing key reads as empty, which the constructor uses to decide on its own defaults.
    return CStringToAnsi(GetPrivateProfileString(pszSection, pszKey, u"", ConfigFile(pszFile)));
}

} // namespace

// Held through shared_ptr by the reporter and by each record, so the mutex and the condition stay
// alive for whichever side finishes last.
struct CBehaviorStats::InFlight {
    std::mutex lock;
    std::condition_variable idle; // signalled when nCount drops to 0
    int nCount = 0;               // guarded by lock
};

namespace {

// One event on its way: the service address and the query, owned by the worker, and the reporter's count
// of workers in flight.
struct StatsRecord {
    std::string strHost;
    std::string strQuery;
    std::shared_ptr<CBehaviorStats::InFlight> pInFlight;
};

void BehaviorStatsThreadProc(std::unique_ptr<StatsRecord> pRecord) {
    // The worker reads its record and no member of the reporter, so later changes to the reporter
    // cannot affect a request under way.
    const std::string strUrl = pRecord->strHost + "?" + pRecord->strQuery;
    std::string strReply;
    int nLength = 0;
    const int nResult =
        HttpPostJson(pRecord->strHost.c_str(), strUrl.c_str(), nullptr, strReply, nLength, FALSE, TRUE, FALSE);
    if (nResult != 0)
        WriteLog(1, u"CBehaviorStats curl error(%d)", nResult);
    // Last: after this the worker touches nothing but its own record.
    std::lock_guard<std::mutex> lock(pRecord->pInFlight->lock);
    // Counting down under the lock keeps a waiter from missing the signal between its test and its
    // sleep. The lock is released before pRecord is destroyed, so the mutex still exists at that
    // point.
    if (--pRecord->pInFlight->nCount == 0)
        pRecord->pInFlight->idle.notify_all();
}

} // namespace

std::string GetMachineGuid(const std::string& strFile) {
    std::ifstream in(strFile);
    std::string strLine;
    if (!in || !std::getline(in, strLine))
        return std::string();
    // Trailing white space, such as a carriage return, would otherwise spoil the length test. The
    // cast is needed because isspace is undefined for negative char values.
    while (!strLine.empty() && std::isspace(static_cast<unsigned char>(strLine.back())))
        strLine.pop_back();
    // Exactly 32 hexadecimal digits are accepted; a 36-character form with dashes gives an empty
    // id.
    if (strLine.size() != kMachineIdLength)
        return std::string();
    for (const char c : strLine)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::string();
    return strLine;
}

std::string GetClientVersion() {
    const CString strFile = ConfigFile(u"qdsvr.ini");
    CString strVersion;
    // Each missing number defaults to 1, so without the file the version is "1.1.1".
    strVersion.Format(u"%d.%d.%d", static_cast<int>(GetPrivateProfileInt(u"Version", u"Major", 1, strFile)),
                      static_cast<int>(GetPrivateProfileInt(u"Version", u"Minor", 1, strFile)),
                      static_cast<int>(GetPrivateProfileInt(u"Version", u"ThirdVer", 1, strFile)));
    return CStringToAnsi(strVersion);
}

CBehaviorStats* CBehaviorStats::GetInstance() {
    // Constructed on the first call and destroyed at program exit, when the destructor waits for
    // running requests.
    static CBehaviorStats s_instance;
    return &s_instance;
}

CBehaviorStats::CBehaviorStats(std::string strMachineIdFile)
    : m_strMachineIdFile(std::move(strMachineIdFile)), m_pInFlight(std::make_shared<InFlight>()) {
    // An empty host turns reporting off: Report returns at once.
    m_strHost = ReadIniAnsi(u"risk", u"host", u"qdclt.ini");
    m_strDeviceId = GetMachineGuid(m_strMachineIdFile);
    m_strChannel = ReadIniAnsi(u"packet", u"channel", u"custom.ini");
    if (m_strChannel.empty())
        m_strChannel = "default";
    m_strBusinessPlatform = ReadIniAnsi(u"risk", u"BusinessPlatform", u"qdclt.ini");
    if (m_strBusinessPlatform.empty())
        m_strBusinessPlatform = "4";
    m_strPlatformVersion = GetClientVersion();
}

std::string CBehaviorStats::BuildQuery(const std::string& strCategory, const std::string& strAction,
                                       const std::string& strValue, const std::string& strLabel) const {
    std::string strUserType = "1";
    std::string strAccount;
    // The start-up event keeps user type "1" and an empty account; all other events take the type
    // from the session, "2" for demo and "3" otherwise.
    if (!(strCategory == STATS_CATEGORY_MAIN && strAction == STATS_ACTION_START)) {
        bool bDemo = false;
        GetSessionUser(bDemo, strAccount);
        strUserType = bDemo ? "2" : "3";
    }
    const std::string strResolution =
        std::to_string(GetSystemMetrics(SM_CXFULLSCREEN)) + "*" + std::to_string(GetSystemMetrics(SM_CYFULLSCREEN));

    // The table order is the order in the query. It stores pointers, some to locals and
    // parameters, so it must not outlive this call.
    const std::pair<const char*, const std::string*> fields[] = {
        {"logType", &m_strLogType},
        {"deviceId", &m_strDeviceId},
        {"deviceType", &m_strDeviceType},
        {"userType", &strUserType},
        {"platformType", &m_strPlatformType},
        {"platformName", &m_strPlatformName},
        {"accountType", &kAccountType},
        {"account", &strAccount},
        {"channel", &m_strChannel},
        {"businessPlatform", &m_strBusinessPlatform},
        {"platformVersion", &m_strPlatformVersion},
        {"deviceResolution", &strResolution},
        {"eventCategory", &strCategory},
        {"eventAction", &strAction},
        {"eventValue", &strValue},
        {"eventLabel", &strLabel},
        {"AccountSessionID", &m_strAccountSessionId},
    };
    std::string strQuery;
    for (const auto& [pszKey, pValue] : fields) {
        if (!strQuery.empty())
            strQuery += '&';
        strQuery += pszKey;
        strQuery += '=';
        // Values are encoded so that an '&' or '=' inside one cannot split the query. Empty values
        // are still sent, as "account=".
        strQuery += PercentEncode(*pValue);
    }
    return strQuery;
}

void CBehaviorStats::Report(const std::string& strCategory, const std::string& strAction, const std::string& strValue,
                            const std::string& strLabel) {
    if (m_strHost.empty())
        return;
    if (m_strDeviceId.empty()) {
        // The id may have been unavailable at construction, so it is read again for each event
        // until it is found; until then events are dropped.
        m_strDeviceId = GetMachineGuid(m_strMachineIdFile);
        if (m_strDeviceId.empty())
            return;
    }
    auto pRecord = std::make_unique<StatsRecord>();
    pRecord->strHost = m_strHost;
    pRecord->strQuery = BuildQuery(strCategory, strAction, strValue, strLabel);
    pRecord->pInFlight = m_pInFlight;
    {
        // The count must rise before the thread starts. Otherwise a waiter could see 0 while a
        // request is about to run, or a fast worker could count down first.
        std::lock_guard<std::mutex> lock(m_pInFlight->lock);
        ++m_pInFlight->nCount;
    }
    std::thread(&BehaviorStatsThreadProc, std::move(pRecord)).detach();
}

BOOL CBehaviorStats::WaitForReports(DWORD dwMilliseconds) {
    std::unique_lock<std::mutex> lock(m_pInFlight->lock);
    // The condition is tested before sleeping and again at the time-out, so 0 milliseconds simply
    // asks whether requests are running. FALSE cancels nothing; the workers carry on.
    return m_pInFlight->idle.wait_for(lock, std::chrono::milliseconds(dwMilliseconds),
                                      [this] { return m_pInFlight->nCount == 0; })
               ? TRUE
               : FALSE;
}

CBehaviorStats::~CBehaviorStats() {
    // Each request ends within the HTTP time-outs, so this wait is bounded.
    std::unique_lock<std::mutex> lock(m_pInFlight->lock);
    m_pInFlight->idle.wait(lock, [this] { return m_pInFlight->nCount == 0; });
}

void CBehaviorStats::SetAccountSession(const std::string& strSession) {
    m_strAccountSession = strSession;
    // BuildQuery sends this hash, not the session text itself. Queries built earlier keep the
    // previous value.
    m_strAccountSessionId = CStringToAnsi(Md5Hex(AnsiToCString(strSession)));
}
