/*
 * Holds the settings of the running program and of the logged-in user, and builds the paths of the
 * files they come from. SetEnvironment chooses demo or real and has to come before SetLoginAccount
 * and LoadTradeServers, which read that environment's files. LoadAll then fetches the user's
 * layouts, fonts, hot keys and lists, and Clear writes them back at the end. The free functions
 * read or write single flags in the user's folder under UserData or in the common
 * config/qdsvr.ini, without keeping a copy in memory.
 */
#include "core/Config.h"

#include <cmath>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/CoreHooks.h"
#include "core/IniFile.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/SharedInstance.h"
#include "core/UserUsageHabit.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"

namespace {

// The first call may come from a network thread (the feed's login name) as well as from the interface thread.
SharedInstance<CConfig> g_config;

// Built-in default colour scheme (entries 0 to 32; the rest are black).
constexpr COLORREF kDefaultScheme[33] = {
    0x1A1A1A, 0xFF80FF, 0x0000FF, 0x0000FF, 0xD6D6D6, 0x00FFFF, 0x0000FF, 0x38BC6C, 0x5543FF, 0x00FFFF, 0xFF00FF,
    0x00FF00, 0xFFFFFF, 0xFF0000, 0x0080FF, 0x00FFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0xFF0000, 0x00FFFF, 0x00FF00,
    0xFFFFFF, 0x0000FF, 0xFF8000, 0xC080FF, 0x000000, 0xD6D6D6, 0x000000, 0xD6D6D6, 0xFF00FF, 0x00FFFF, 0xCDCDCDCD};

// A negative height asks for the height of the characters themselves rather than of the whole text
// cell.
constexpr int kFontHeight = -12;
constexpr int kFontWeight = 600;
constexpr BYTE kFontCharsetGb2312 = 134;

// Entries 35 to 37 lie beyond the 33 built-in colours, so GetChangeColor returns black until a
// scheme has filled them.
constexpr int kSchemeRise = 35;
constexpr int kSchemeFlat = 36;
constexpr int kSchemeFall = 37;

// The file common to both environments. It shares its name with the qdsvr.ini inside config/demo
// and config/real, which LoadTradeServers reads for the hosts.
CString RootServerIni() {
    return GetAppDir() + u"config/qdsvr.ini";
}

// The user name is asked for at each call, so the path moves to another folder as soon as the name
// changes.
CString SettingIniPath() {
    return GetAppDir() + u"UserData/" + CConfig::GetInstance()->GetUserName() + u"/setting.ini";
}

} // namespace

// ---- creation ------------------------------------------------------------------------------------------------

CConfig* CConfig::GetInstance() {
    // The non-throwing new makes a failed allocation yield null instead of an exception.
    return g_config.Get([] { return new (std::nothrow) CConfig(); });
}

void CConfig::DeleteInstance() {
    g_config.Delete();
}

CConfig::CConfig() {
    // Colours past the built-in 33 start as black.
    for (int i = 0; i < CONFIG_SCHEME_COLORS; ++i)
        m_clrScheme[i] = i < 33 ? kDefaultScheme[i] : 0;
    for (LOGFONTW& lf : m_lfFonts) {
        lf.lfHeight = kFontHeight;
        lf.lfWeight = kFontWeight;
        lf.lfCharSet = kFontCharsetGb2312;
    }
    // These switches start as on, and setting 15 starts at 16; LoadIntSettings runs later, from
    // LoadAll.
    for (int i : {1, 6, 8, 11, 12, 16, 18, 20})
        m_nIntSettings[i] = 1;
    m_nIntSettings[15] = 16;
    m_strTextSlots[0] = LoadResText(4662);
    m_strTextSlots[2] = LoadResText(4663);
    m_strTextSlots[3] = u"MA";
    m_strTextSlots[4] = u"MACD";
    m_strTextSlots[5] = LoadResText(4664);
    m_strTextSlots[6] = LoadResText(4665);
}

CConfig::~CConfig() {
    FreeHotKeys();
}

void CConfig::FreeHotKeys() {
    // The list owns its records. GetHotKeys hands out copies of the pointers, so such a copy must
    // not be used after this call, nor after LoadAll or Clear, which both come here.
    for (HotKeyRecord* rec : m_lstHotKeys)
        delete rec;
    m_lstHotKeys.clear();
}

int CConfig::LoadAll() {
    // The old records are released first, so a second load, as for another user, does not mix with
    // them.
    FreeHotKeys();
    for (int blob = 108; blob <= 113; ++blob)
        LoadColumnLayouts(blob);
    LoadHotKeys();
    LoadPeriodOrder();
    RefreshTexts();
    LoadUserLayouts();
    LoadUserFonts();
    LoadIntSettings();
    LoadStringSlots();
    // Only the result of the watch lists is returned; the other loads report nothing to the
    // caller.
    return LoadWatchLists();
}

void CConfig::Clear() {
    // If the user leaves before the main window was entered, the settings here may still be plain
    // defaults, and saving them would overwrite the user's stored ones.
    if (m_bMainWindowEntered) {
        CUserUsageHabit::GetInstance()->SaveRiskNoticeFlag();
        SaveUserLayouts();
        SaveUserBlob(3, FontsToBlob());
        SaveUserBlob(4, IntSettingsToBlob());
        SaveStringSlots();
        SaveColumnLayouts();
        SetIndentExpand(m_bIndentExpand);
        // Hot keys must be saved before FreeHotKeys below empties their list.
        SaveHotKeys();
        SavePeriodOrder();
        FreeHotKeys();
        SaveUserBlob(105, IntToBlob(m_nUserDbVersion));

        SaveDefaultServers();
        SaveLoginAccount();
        const CString userIni = UserIniPath();
        // The last environment is only added to an existing user file; this step does not create
        // one.
        if (PathFileExists(userIni))
            IniWriteString(userIni, u"INFO", u"LastEnv", m_strLastEnv);
    }
    // Runs on both paths, also when nothing was saved.
    DeleteBackupServerIni();
}

int CConfig::LoadWatchLists() {
    // The hook may be unset, in which case there are no lists to load and the result is 0.
    const auto load = GetCoreHooks().loadWatchLists;
    return load ? load() : 0;
}

// ---- account and environment ---------------------------------------------------------------------------------

int CConfig::SetLoginAccount(const CString& account, const CString& encryptedPassword, int rememberPassword) {
    // The account name becomes a folder name (UserData/<account>, config/<account>) and a database name.
    if (!IsSafeFolderName(account)) {
        WriteLog(1, u"CConfig::SetLoginAccount: account name refused (not usable as a folder name)");
        // Refusal comes before any assignment, so the previous account, password and redirects
        // stay in force.
        return LOGIN_ACCOUNT_REFUSED;
    }
    m_strLoginAccount = account;
    m_strPassword = encryptedPassword;
    m_bRememberPassword = rememberPassword;

    CString env;
    // The file depends on m_bDemo, so a later SetEnvironment leaves these two redirects as they
    // were until the next login.
    env.Format(u"%sconfig/qdsvr%s.ini", GetAppDir(), m_bDemo ? u"Demo" : u"Real");
    m_strNewsRedirect = IniReadString(env, u"NEWS", u"redirect");
    m_strReportRedirect = IniReadString(env, u"NEWS", u"redirectReport");
    m_strCompanyId.Format(u"%d", CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_LOGIN_COMPANYID));
    return LOGIN_ACCOUNT_SET;
}

void CConfig::SetEnvironment(bool bDemo) {
    // Paths follow this flag from the next call on, but hosts and port already loaded stay until
    // LoadTradeServers runs again.
    m_bDemo = bDemo ? 1 : 0;
    m_strLastEnv = bDemo ? u"demo" : u"real";
}

CString GetImageDir(int kind) {
    CString dir = GetAppDir();
    // Drops one trailing slash, since the formats below add their own: "/app/" with kind 1 gives
    // "/app/img/white/", not a double slash.
    if (dir.GetLength() > 0 && dir[dir.GetLength() - 1] == u'/')
        dir = dir.Left(dir.GetLength() - 1);
    CString out;
    if (kind == 1)
        out.Format(u"%s/img/white/", dir);
    else if (kind == 2)
        out.Format(u"%s/img/black/", dir);
    else
        out.Format(u"%s/img/", dir);
    return out;
}

CString CConfig::GetThemeImageDir() const {
    return GetImageDir(m_nStyle == 1 ? 1 : 2);
}

void CConfig::CycleNameMode() {
    // In effect a toggle between mode 2 and one other: 0, 2, 0 normally, or 1, 2, 1 when the
    // language type is 1. An unexpected value falls back to 0.
    if (m_nNameMode == 0 || m_nNameMode == 1)
        m_nNameMode = 2;
    else if (m_nNameMode == 2)
        m_nNameMode = CLangPublic::GetInstance()->m_nLangType == 1 ? 1 : 0;
    else
        m_nNameMode = 0;
    // Called after the change, so the hook receives the new mode.
    if (const auto select = GetCoreHooks().selectNameLanguage)
        select(m_nNameMode);
}

COLORREF CConfig::GetChangeColor(float difference) const {
    // Differences within a millionth of zero count as flat, so rounding noise of a subtraction
    // does not colour an unchanged price. A NaN fails both tests and is flat too.
    if (difference > 1e-6f)
        return m_clrScheme[kSchemeRise];
    if (difference < -1e-6f)
        return m_clrScheme[kSchemeFall];
    return m_clrScheme[kSchemeFlat];
}

std::list<HotKeyRecord*>& CConfig::GetHotKeys(std::list<HotKeyRecord*>& out) const {
    out = m_lstHotKeys;
    return out;
}

// ---- web session ---------------------------------------------------------------------------------------------

void CConfig::SetWebSession(const CString& sid, int timeLow, int timeHigh) {
    m_strWebSid = sid;
    // Each half passes through an unsigned 32-bit type first; a negative low half would otherwise
    // spread its sign over the high half. High 1 and low -1 give 0x1FFFFFFFF. GetWebToken splits
    // the value again, low half in out[0].
    m_nWebLoginTime = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(timeHigh)) << 32) | static_cast<std::uint32_t>(timeLow));
}

CString CConfig::GetWebToken(int out[2]) const {
    const auto t = static_cast<std::uint64_t>(m_nWebLoginTime);
    out[0] = static_cast<int>(static_cast<std::uint32_t>(t & 0xFFFFFFFFu));
    out[1] = static_cast<int>(static_cast<std::uint32_t>(t >> 32));
    return m_strWebToken;
}

// ---- notifications -------------------------------------------------------------------------------------------

void CConfig::NotifyAll(WPARAM code) {
    NotifyWnds(code, 0);
}
void CConfig::NotifyCode16() {
    NotifyAll(CONFIG_CODE_SCHEME_CHANGED);
}
void CConfig::NotifyCode17() {
    NotifyAll(CONFIG_CODE_RELOADED);
}
void CConfig::NotifyIndicatorsChanged() {
    NotifyAll(CONFIG_CODE_INDICATORS_CHANGED);
}

// ---- per-user small files ------------------------------------------------------------------------------------

int GetOrderInfo(const CString& symbol, int& band, double& hands, int& pips) {
    const CString file = GetAppDir() + u"UserData/" + CConfig::GetInstance()->GetUserName() + u"/OrderInfo.ini";
    band = _wtoi(IniReadString(file, symbol, u"Band", u"0"));
    hands = _wtof(IniReadString(file, symbol, u"Hands", u"0"));
    // A missing, zero or unreadable lot size becomes 0.01, so callers never get less than that.
    // The other two values are passed on unchecked.
    if (hands < 0.01)
        hands = 0.01;
    pips = IniReadInt(file, symbol, u"nPips", 0);
    return 1;
}

void SetIndentExpand(int flag) {
    const CString file = SettingIniPath();
    // The user's folder may not exist yet, and the INI write below needs it.
    CreateDirectory(GetAppDir() + u"UserData/" + CConfig::GetInstance()->GetUserName());
    IniWriteString(file, u"DefaultIndent", u"btnExpand", flag ? u"1" : u"0");
}

bool GetIndentExpand() {
    return IniReadInt(SettingIniPath(), u"DefaultIndent", u"btnExpand", 0) != 0;
}

bool IsDefaultIndentMissing() {
    // Tells "never stored" from "stored as 0", which GetIndentExpand reports alike.
    return !HasIniSection(SettingIniPath(), u"DefaultIndent");
}

CString GetStartupDir() {
    return GetAppDir();
}

// ---- server files --------------------------------------------------------------------------------------------

std::int64_t ComposeVersion(int major, int minor, int thirdVer) {
    const std::int64_t maj = static_cast<std::uint16_t>(major);
    const std::int64_t min = static_cast<std::uint16_t>(minor);
    // 2, 3 and 15 give (2 * 65536 + 3) * 100 + 15 = 13107515. The numbers sort like versions only
    // while the third part is 0 to 99: 1, 0, 100 equals 1, 1, 0. The sum is 64-bit because large
    // major numbers exceed 32 bits.
    return (maj * 65536 + min) * 100 + thirdVer;
}

CString CConfig::GetServerIniPath() const {
    return GetServerIniPathOf(m_bDemo != 0);
}

CString CConfig::GetServerIniPathOf(bool bDemo) {
    CString path;
    path.Format(u"%sconfig/qdsvr%s.ini", GetAppDir(), bDemo ? u"demo" : u"real");
    return path;
}

CString CConfig::GetEnvConfigDir() const {
    CString path;
    path.Format(u"%sconfig/%s", GetAppDir(), m_bDemo ? u"demo" : u"real");
    // No slash at the end, so callers add one before the file name.
    return path;
}

void CConfig::LoadTradeServers() {
    const CString file = GetEnvConfigDir() + u"/qdsvr.ini";
    m_nTradeServerCount = IniReadInt(file, u"QDTRADESVR", u"count", 1);
    m_vecTradeServerHosts.clear();
    for (int i = 1; i <= m_nTradeServerCount; ++i) {
        CString key;
        key.Format(u"host%d", i);
        m_vecTradeServerHosts.push_back(IniReadString(file, u"QDTRADESVR", key, u"0.0.0.0"));
    }
    m_nTradeServerPort = static_cast<WORD>(IniReadInt(file, u"QDTRADESVR", u"port", 0));
    m_strReportUrl = IniReadString(file, u"REPORT", u"URL");

    // The version comes from the common file, so it is the same in demo and real.
    const CString root = RootServerIni();
    m_nVersion = ComposeVersion(IniReadInt(root, u"Version", u"Major", 0), IniReadInt(root, u"Version", u"Minor", 0),
                                IniReadInt(root, u"Version", u"ThirdVer", 0));
}

void CConfig::GetBarfeedLogLevel() {
    // Stores the level in the member instead of returning it; 0 when the file or key is missing.
    m_nClientLogLevel = IniReadInt(GetEnvConfigDir() + u"/barfeed.ini", u"log", u"client_loglevel", 0);
}

CString CConfig::GetVersionDigits() const {
    const CString root = RootServerIni();
    CString text;
    // The parts are joined without separators: 1, 2, 3 gives "123". Both 1, 12, 3 and 11, 2, 3
    // give "1123", so use ComposeVersion to compare versions.
    text.Format(u"%d%d%d", IniReadInt(root, u"Version", u"Major", 0), IniReadInt(root, u"Version", u"Minor", 0),
                IniReadInt(root, u"Version", u"ThirdVer", 0));
    return text;
}

void CConfig::GetNewsRedirect(CString& url, CString& companyId) const {
    // Reads the real environment's file even during a demo session, unlike the redirect kept by
    // SetLoginAccount.
    url = IniReadString(GetAppDir() + u"config/qdsvrReal.ini", u"NEWS", u"redirect");
    companyId.Format(u"%d", CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_LOGIN_COMPANYID));
}

void CConfig::DeleteBackupServerIni() const {
    DeleteFile(GetAppDir() + u"config/qdsvrback.ini");
}

void SetAutoRunFlag(int flag) {
    // Only the choice is recorded here, as "1" for any non-zero flag; this call does not register
    // anything with the system.
    IniWriteString(RootServerIni(), u"system", u"autorun", flag != 0 ? u"1" : u"0");
}
bool GetAutoRunFlag() {
    return IniReadInt(RootServerIni(), u"system", u"autorun", 0) != 0;
}
void SetTrayFlag(int flag) {
    IniWriteString(RootServerIni(), u"system", u"tray", flag != 0 ? u"1" : u"0");
}
bool GetTrayFlag() {
    return IniReadInt(RootServerIni(), u"system", u"tray", 0) != 0;
}
int GetLockFlag() {
    // Returned as the raw number, not reduced to true or false like the two flags above.
    return IniReadInt(RootServerIni(), u"system", u"lock", 0);
}

CString GetAutoRunName() {
    CString name = IniReadString(RootServerIni(), u"system", u"autorun_name");
    if (name.IsEmpty())
        name = IniReadString(GetAppDir() + u"config/qdclt.ini", u"TEXT", u"main-title");
    return name;
}
