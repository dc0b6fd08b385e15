#pragma once

// CConfig: the terminal's configuration while the program runs. The environment (demo or real) and the login
// account whose name is also the folder of the per-user files; the trade-server list and version of the server
// files; the remembered accounts of UserData/User.ini; colour schemes, fonts, integer settings, text slots, the
// K-line period list and the hot-key table kept as blobs of the local database; the theme, web-session strings
// and the flags that the login window and the session controller share. A notifying store: windows register
// with it and receive WM_USER+1 (codes 16, 17, 24) when the configuration changes.
//
// Everything runs on the user-interface thread; there is no lock.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/HotKey.h"
#include "core/TradingCalendar.h"
#include "core/DataBase.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "speedtest/SpeedTestResult.h"

// Data-change codes that CConfig posts.
constexpr WPARAM CONFIG_CODE_SCHEME_CHANGED = 16;
constexpr WPARAM CONFIG_CODE_RELOADED = 17;
constexpr WPARAM CONFIG_CODE_INDICATORS_CHANGED = 24;

constexpr int CONFIG_SCHEME_COLORS = 60;
constexpr int CONFIG_FONT_COUNT = 10;
constexpr int CONFIG_INT_SETTINGS = 50;
constexpr int CONFIG_TEXT_SLOTS = 20;
constexpr int CONFIG_USER_DB_VERSION = 9;

// One remembered account of User.ini.
struct AccountEntry {
    CString strName;
    int nCheck = 0;
    int nLang = 0;
    int nStyle = 0;
    std::uint64_t nLastTime = 0; // seconds since 1970-01-01 UTC
    CString strEncrypt;          // DES-encrypted password, upper-case hexadecimal (empty when not remembered)
};

// One K-line period of the period list (blob 106 keeps {kind, visible}).
struct PeriodEntry {
    int nKind = 0;
    int nVisible = 0;
    CString strName;
};

struct UserColorScheme {
    CString strName;
    COLORREF clr[CONFIG_SCHEME_COLORS] = {};
    int nId = 0;
    int nExtra = 0;
};

struct DefaultColorScheme {
    CString strName;
    COLORREF clr[CONFIG_SCHEME_COLORS] = {};
    int nId = 0;
};

// Result of CConfig::SetLoginAccount.
constexpr int LOGIN_ACCOUNT_SET = 1;
constexpr int LOGIN_ACCOUNT_REFUSED = 0;

class CConfig : public CDataBase {
public:
    static CConfig* GetInstance();
    // Deletes the singleton (the application's exit, after Clear).
    static void DeleteInstance();

    CConfig();
    ~CConfig() override;

    // Migration of the remembered accounts of User.ini; always true.
    bool Init() override;
    // The save sequence of shut-down.
    void Clear() override;
    // The per-user load sequence after a login; the result of LoadWatchLists.
    int LoadAll();

    // ---- account and environment --------------------------------------------------------------------------
    CString GetUserName() const { return m_strLoginAccount; }
    // Stores the account (after the shared account-name check), the encrypted password and the remember flag,
    // then reads the [NEWS] addresses and the company id. A name that fails the check is refused with a log line
    // and changes nothing: LOGIN_ACCOUNT_REFUSED; else LOGIN_ACCOUNT_SET.
    int SetLoginAccount(const CString& account, const CString& encryptedPassword, int rememberPassword);
    // The environment was chosen: sets m_bDemo and the last-environment text written to User.ini at exit.
    void SetEnvironment(bool bDemo);
    CString GetTradeServerIp() const { return m_strTradeServerIp; }
    bool IsWhiteTheme() const { return m_nStyle == 1; }
    CString GetThemeImageDir() const;
    void CycleNameMode();
    COLORREF GetChangeColor(float difference) const;
    std::list<HotKeyRecord*>& GetHotKeys(std::list<HotKeyRecord*>& out) const;

    // ---- web session ------------------------------------------------------------------------------------------
    void SetWebSession(const CString& sid, int timeLow, int timeHigh);
    CString GetWebToken(int out[2]) const;
    // The session id of the last web login and the time it was stored (seconds since 1970).
    CString GetWebSession(std::int64_t& loginTime) const {
        loginTime = m_nWebLoginTime;
        return m_strWebSid;
    }
    CString GetWebSid() const { return m_strWebSid; }
    CString GetWebToken2() const { return m_strWebToken2; }
    CString GetNewsRedirectUrl() const { return m_strNewsRedirect; }
    CString GetReportRedirectUrl() const { return m_strReportRedirect; }
    CString GetCompanyId() const { return m_strCompanyId; }

    // ---- notifications ----------------------------------------------------------------------------------------
    void NotifyCode16();
    void NotifyCode17();
    void NotifyIndicatorsChanged();

    // ---- server files -----------------------------------------------------------------------------------------
    CString GetServerIniPath() const;
    // The server file of the demo (true) or the real (false) environment.
    static CString GetServerIniPathOf(bool bDemo);
    CString GetEnvConfigDir() const;
    void LoadTradeServers();
    void GetBarfeedLogLevel();
    CString GetVersionDigits() const;
    void GetNewsRedirect(CString& url, CString& companyId) const;
    void DeleteBackupServerIni() const;

    // ---- remembered accounts ----------------------------------------------------------------------------------
    int LoadUserIniInfo();
    void LoadAccountList(std::list<AccountEntry>& out) const;
    int SaveLoginAccount();
    int RemoveAccount(const CString& ignored, const CString& name);
    // The last account of the environment, kept in User.ini [REAL] or [DEMO] name (empty: none remembered).
    void SetLastRealAccount(const CString& name);
    void SetLastDemoAccount(const CString& name);
    int LoadDefaultServers();
    int SaveDefaultServers();
    void WriteAccountEntry(const AccountEntry& entry, const CString& section, int index) const;

    // ---- local-database blobs ---------------------------------------------------------------------------------
    int LoadDefaultLayouts();
    int LoadUserLayouts();
    int LoadDefaultFonts();
    int LoadUserFonts();
    int LoadIntSettings();
    int LoadStringSlots();
    void LoadPeriodOrder();
    // One report-column layout (blob 108 to 113) into its list of the column catalogue; a missing blob or one
    // shorter than a record leaves the list as it is.
    void LoadColumnLayouts(int blob);
    int CheckUserDbVersion();
    std::unique_ptr<unsigned char[]> LoadDefaultParamBlob(int& size) const;
    std::unique_ptr<unsigned char[]> LoadUserLayoutBlob(const CString& name, int& size) const;
    int SaveUserLayouts();
    int SaveStringSlots();
    void SavePeriodOrder();
    // The column lists of the market lists that the market-data hub holds, each as its blob.
    void SaveColumnLayouts();
    void RefreshTexts();
    // The period codes of the chart period list's slots in slot order (the slots that per-period indicator
    // parameters are kept in): tick, one minute, then five minutes to year. The slots after these stay unlisted.
    static std::vector<int> GetChartPeriodKeys();

    // ---- hot keys ---------------------------------------------------------------------------------------------
    void LoadHotKeys();
    void SaveHotKeys();
    int FindHotKeyId(const CString& keyText) const;
    void GetWizardHotKeys(std::list<HotKeyRecord*>& out, const CString& filter) const;
    void AddHotKeyIfMissing(int id, const CString& keyText);

    // ---- watch lists ------------------------------------------------------------------------------------------
    int LoadWatchLists();

    // ---- trading calendar (TradingCalendar.cpp) ---------------------------------------------------------------
    // Reads the calendar file of the text library's language into the season tables and m_nHistoryTime.
    void LoadTradingSessions();
    // The chart day of the symbol on that weekday: start and end hour and minute; 3:00 to 3:00 in summer and
    // 4:00 to 4:00 in winter when the symbol's group has no entry for the weekday.
    void GetSummerSession(const CString& symbol, BYTE weekday, BYTE& startHour, BYTE& startMinute, BYTE& endHour,
                          BYTE& endMinute) const;
    void GetWinterSession(const CString& symbol, BYTE weekday, BYTE& startHour, BYTE& startMinute, BYTE& endHour,
                          BYTE& endMinute) const;
    // Copies the session list of the symbol's group (summer when non-zero); out stays as it was for no group.
    void BuildSessionList(const CString& symbol, std::list<TradingSessionRecord>& out, int summer) const;
    TradingSessionSet m_summerSessions;
    TradingSessionSet m_winterSessions;
    int m_nHistoryTime = 0; // history switch time, seconds since 1970 (0 when absent)

    // ---- members (declaration order as the configuration defines them) ----------------------------------------
    int m_bIndentExpand = 0;
    CString m_strLastEnv;
    int m_nNameMode = 0;
    int m_bLoginFromBackup = 0;
    int m_bUseBackupTradeList = 0;
    int m_bTradeListExhausted = 0;
    int m_bAccountServerList = 0;
    CString m_strLoginAccount;
    int m_bFixedTradeServer = 0;
    CString m_strTradeServerIp;
    // The last results of the trade servers' speed test, in the test's order of preference (interface thread).
    SpeedTestResultList m_tradeSpeedResults;
    CString m_strPassword;
    int m_bRememberPassword = 0;
    int m_nPeriodN16 = 8;
    int m_nPeriodN15 = 5;
    int m_nPeriodN17 = 2;
    int m_nMainViewMode = 0;
    int m_nTradeServerCount = 0;
    std::vector<CString> m_vecTradeServerHosts;
    WORD m_nTradeServerPort = 0;
    // (Major x 65536 + Minor) x 100 + ThirdVer: does not fit 32 bits once Major is 328 or more.
    std::int64_t m_nVersion = 0;
    CString m_strNewestVersion; // the version text of the last usable version reply
    int m_nClientLogLevel = 0;
    CString m_strReportUrl;
    std::list<HotKeyRecord*> m_lstHotKeys; // records owned by the list: freed by the next load, Clear or the end
    std::list<UserColorScheme> m_lstUserSchemes;
    std::list<DefaultColorScheme> m_lstDefaultSchemes;
    int m_nSchemeId = 0;
    COLORREF m_clrScheme[CONFIG_SCHEME_COLORS] = {};
    LOGFONTW m_lfFonts[CONFIG_FONT_COUNT] = {};
    int m_nIntSettings[CONFIG_INT_SETTINGS] = {};
    CString m_strTextSlots[CONFIG_TEXT_SLOTS];
    CString m_strRealName;
    CString m_strDemoName;
    int m_nRealCheck = 0;
    int m_nDemoCheck = 0;
    int m_nStyle = 0;
    int m_nTickOrder = 0; // tick lists put the oldest tick first (top, or first column) when set
    int m_nMarkIconMode = 0; // the K-line chart's marked-bar icons: 0 off, 1 or 2 (the icon drawn)
    BYTE m_bDemo = 0;
    int m_nUserDbVersion = 0;
    BYTE m_bMainWindowEntered = 0;
    std::vector<PeriodEntry> m_vecPeriods;
    CString m_strDefaultMarketIp;
    CString m_strDefaultTradeIp;
    WORD m_nDefaultMarketPort = 0;
    WORD m_nDefaultTradePort = 0;
    CString m_strNewsRedirect;
    CString m_strReportRedirect;
    CString m_strWebSid;
    CString m_strWebToken;
    CString m_strWebToken2;
    std::int64_t m_nWebLoginTime = 0;
    CString m_strCompanyId = u"1";

private:
    void FreeHotKeys();
    void ReadAccountSection(std::list<AccountEntry>& out) const;
    void ReadOldAccountSections(int demo, std::list<AccountEntry>& out) const;
    CString UserIniPath() const;
    CString UserFolder() const;
    void NotifyAll(WPARAM code);
    // Blob helpers: the user configuration blob of a type (empty when absent), and its save.
    static std::vector<unsigned char> LoadUserBlob(int type);
    static std::vector<unsigned char> LoadDefaultBlob(int type);
    static BOOL SaveUserBlob(int type, const std::vector<unsigned char>& data);
    static std::vector<unsigned char> ReadLayoutBlob(bool user, int type, const CString& name);
    static void ColorsFromBlob(const std::vector<unsigned char>& blob, COLORREF* clr);
    std::vector<unsigned char> FontsToBlob() const;
    std::vector<unsigned char> IntSettingsToBlob() const;
    void FontsFromBlob(const std::vector<unsigned char>& blob);
};

// The text for a hot-key id (the record's display name before it is cut to its field).
CString HotKeyNameForId(int id);
// Four little-endian bytes of an int (blob 105).
std::vector<unsigned char> IntToBlob(int value);

// The composed client version of [Version] Major, Minor and ThirdVer (Major and Minor cut to 16 bits).
std::int64_t ComposeVersion(int major, int minor, int thirdVer);

CString GetImageDir(int kind);
COLORREF GetPriceChangeColor(int digits, float value, float reference);
COLORREF GetPriceChangeColorOrGrey(int digits, float value, float reference);
int GetOrderInfo(const CString& symbol, int& band, double& hands, int& pips);
void SetIndentExpand(int flag);
bool GetIndentExpand();
bool IsDefaultIndentMissing();
CString GetStartupDir();
bool HasIniSection(const CString& file, const CString& section);
void WriteIniListSection(const CString& file, const CString& section, const std::list<AccountEntry>& list);

// [system] switches of config/qdsvr.ini.
void SetAutoRunFlag(int flag);
bool GetAutoRunFlag();
void SetTrayFlag(int flag);
bool GetTrayFlag();
int GetLockFlag();
CString GetAutoRunName();
