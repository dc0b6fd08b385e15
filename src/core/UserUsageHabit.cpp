/*
 * Reads and writes the view settings of one user in an ini file inside a folder named after the
 * account. The general getters give the caller's default while that folder is missing, and the
 * general setters create it first. Some setters also keep the value in a member, and the view
 * counts and the float size use that member to write only on a change. The three default-mode
 * setters end in StampDefaultMode, which stores the time and then notifies the windows.
 */
#include "core/UserUsageHabit.h"

#include <ctime>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "platform/FileSystem.h"

namespace {

// Passed as the default when a text key is probed: getting it back means that the key is missing.
// A stored text equal to it would count as missing too.
constexpr const char16_t* kSentinel = u"Vosmar";
// The lower bounds in SetFloatSize, equal to the initial values of m_nFloatWidth and
// m_nFloatHeight.
constexpr int kMinFloatWidth = 1130;
constexpr int kMinFloatHeight = 320;
// Must stay outside the stored codes 1, 2 and 4, or a missing key would look like a stored chart
// mode.
constexpr int kChartModeProbe = 100;
// Flag writes only "0" or "1", so reading 99 shows that the disclaimer key is missing.
constexpr int kNotShowProbe = 99;
// Indexed by the CHART_KIND_ constants. The numbers match the initial values of the three
// view-count arrays, which SetViewCount relies on.
constexpr int kDefaultViewCount[3] = {2, 1, 2};

// Folds any nonzero value to "1", so 5 and -1 are both stored as "1".
CString Flag(int v) {
    return v != 0 ? CString(u"1") : CString(u"0");
}

// Slot 3 gives "Chart3". The callers check the range 1 to 4 before they build the name.
CString ChartSlotSection(int slot) {
    CString section;
    section.Format(u"Chart%d", slot);
    return section;
}

CString Now64() {
    CString t;
    t.Format(u"%lld", static_cast<long long>(std::time(nullptr)));
    return t;
}

} // namespace

// The language runs the initialisation of a local static once, on the first call. Nothing deletes
// the object, so no destructor runs at exit.
CUserUsageHabit* CUserUsageHabit::GetInstance() {
    static CUserUsageHabit* s_instance = new CUserUsageHabit(); // lives until the process ends
    return s_instance;
}

CString CUserUsageHabit::UserFolder() const {
    // No separator is added after GetAppDir(), so that text has to end in one.
    return GetAppDir() + u"UserData/" + CConfig::GetInstance()->GetUserName();
}
CString CUserUsageHabit::SettingFile() const {
    return UserFolder() + u"/setting.ini";
}
bool CUserUsageHabit::FolderExists() const {
    return PathIsDirectory(UserFolder()) != FALSE;
}
void CUserUsageHabit::EnsureFolder() const {
    if (!FolderExists())
        CreateDirectory(UserFolder());
}

// Without the user's folder the file is not consulted at all.
int CUserUsageHabit::GetSettingInt(const char16_t* section, const char16_t* key, int def) const {
    return FolderExists() ? IniReadInt(SettingFile(), section, key, def) : def;
}

// The folder is made before the write. These setters return nothing, so a caller does not learn
// whether the value was stored.
void CUserUsageHabit::SetSettingInt(const char16_t* section, const char16_t* key, int value) const {
    EnsureFolder();
    IniWriteInt(SettingFile(), section, key, value);
}

CString CUserUsageHabit::GetSettingString(const char16_t* section, const char16_t* key, const char16_t* def) const {
    return FolderExists() ? IniReadString(SettingFile(), section, key, def) : CString(def);
}

void CUserUsageHabit::SetSettingString(const char16_t* section, const char16_t* key, const CString& value) const {
    EnsureFolder();
    IniWriteString(SettingFile(), section, key, value);
}

// ---- default mode --------------------------------------------------------------------------------------------

void CUserUsageHabit::StampDefaultMode() {
    // Callers have already run EnsureFolder. Besides recording the time, this key is the mark that
    // GetDisclaimerState looks for.
    IniWriteString(SettingFile(), u"DefaultMode", u"LastTime", Now64());
    // Sent last, so a window that reads the file in response finds the new value.
    NotifyWnds(USAGE_CODE_DEFAULT_MODE, 0);
}

// The member keeps the number as given while the file gets 0 or 1: SetTheme(3) leaves 3 in
// m_nTheme and stores "1".
void CUserUsageHabit::SetTheme(int theme) {
    m_nTheme = theme;
    EnsureFolder();
    IniWriteString(SettingFile(), u"DefaultMode", u"Theme", Flag(theme));
    StampDefaultMode();
}

void CUserUsageHabit::SetChartMode(int mode) {
    m_nChartMode = mode;
    EnsureFolder();
    // The file holds 1, 2 or 4 for the modes 0, 1 and 2, and any other mode is stored as "1".
    // GetDefaultModes turns the codes back, so the two mappings must change together.
    IniWriteString(SettingFile(), u"DefaultMode", u"ChartMode", mode == 1 ? u"2" : (mode == 2 ? u"4" : u"1"));
    StampDefaultMode();
}

void CUserUsageHabit::SetUpDownColorMode(int mode) {
    m_nUpDownColorMode = mode;
    EnsureFolder();
    IniWriteString(SettingFile(), u"DefaultMode", u"UpDownColorMode", Flag(mode));
    StampDefaultMode();
}

// Answers from the file, not from the members that the setters keep. All three outputs are set on
// both paths.
void CUserUsageHabit::GetDefaultModes(int& theme, int& chartMode, int& upDownColorMode) const {
    if (!FolderExists()) {
        theme = chartMode = upDownColorMode = 0;
        return;
    }
    const CString file = SettingFile();
    theme = IniReadInt(file, u"DefaultMode", u"Theme", 0) != 0 ? 1 : 0;
    upDownColorMode = IniReadInt(file, u"DefaultMode", u"UpDownColorMode", 0) != 0 ? 1 : 0;
    // A missing key reads as 1 and so gives mode 0. An unknown code such as 3 also ends up as mode
    // 0.
    const int stored = IniReadInt(file, u"DefaultMode", u"ChartMode", 1);
    chartMode = stored == 2 ? 1 : (stored == 4 ? 2 : 0);
}

bool CUserUsageHabit::HasChartMode() const {
    if (!FolderExists())
        return false;
    // Every code that SetChartMode writes ("1", "2", "4") counts as a stored chart mode.
    const int stored = IniReadInt(SettingFile(), u"DefaultMode", u"ChartMode", kChartModeProbe);
    return stored == 1 || stored == 2 || stored == 4;
}

// ---- disclaimers and notices ---------------------------------------------------------------------------------

bool CUserUsageHabit::GetDisclaimerState() const {
    // The result is true until both marks are in the file: an answer under NotShowAgain and a
    // stamped default mode.
    if (!FolderExists())
        return true;
    const CString file = SettingFile();
    // Only the presence of the key counts here: a stored "0" is an answer as well.
    const bool answered = IniReadInt(file, u"MZSM", u"NotShowAgain", kNotShowProbe) != kNotShowProbe;
    const bool stamped = !IniReadString(file, u"DefaultMode", u"LastTime").IsEmpty();
    return !(answered && stamped);
}

bool CUserUsageHabit::GetDisclaimerNotShowAgain() const {
    return IniReadInt(SettingFile(), u"MZSM", u"NotShowAgain", 0) != 0;
}

void CUserUsageHabit::SetDisclaimerNotShowAgain(int flag) const {
    EnsureFolder();
    IniWriteString(SettingFile(), u"MZSM", u"NotShowAgain", Flag(flag));
}

// Works out whether this is the first time, then stores the current time.
void CUserUsageHabit::UpdateDisclaimerTime() {
    EnsureFolder();
    const CString file = SettingFile();
    // Has to be read before the new time is written below, otherwise the flag would never become
    // 1. A second call finds the stored time and sets it to 0.
    m_bFirstDisclaimer = IniReadInt(file, u"MZSM", u"LastTime", 0) == 0 ? 1 : 0;
    CString now;
    now.Format(u"%ld", static_cast<long>(std::time(nullptr)));
    IniWriteString(file, u"MZSM", u"LastTime", now);
}

void CUserUsageHabit::LoadRiskNoticeFlag() {
    m_bRiskNoticeNoShow = IniReadInt(SettingFile(), u"FXSM", u"NoShowAgain", 0);
}

// Writes whatever the member holds, so the caller sets m_bRiskNoticeNoShow first.
void CUserUsageHabit::SaveRiskNoticeFlag() const {
    EnsureFolder();
    IniWriteString(SettingFile(), u"FXSM", u"NoShowAgain", Flag(m_bRiskNoticeNoShow));
}

// ---- time zone, mini mode, main view -------------------------------------------------------------------------

int CUserUsageHabit::GetTimeZone() const {
    // The client configuration supplies the default at each call, so a user without a stored zone
    // follows that setting.
    const int def = CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_GMT_TIMEZONE);
    return IniReadInt(SettingFile(), u"GMT", u"TimeZone", def);
}

void CUserUsageHabit::SetTimeZone(int hours) const {
    EnsureFolder();
    IniWriteInt(SettingFile(), u"GMT", u"TimeZone", hours);
}

namespace {
// The order must match the out and in arrays of the two methods below, since the index alone ties
// a key to its parameter.
constexpr const char16_t* kMiniKeys[6] = {u"HighPrice", u"LowPrice", u"Time", u"SaleRate", u"BuyRate", u"Zhangdie"};
}

bool CUserUsageHabit::GetMiniGridColumns(int& high, int& low, int& time, int& saleRate, int& buyRate,
                                         int& zhangdie) const {
    // On false the six outputs are left as they were, so the caller has to bring its own defaults.
    if (!FolderExists())
        return false;
    int* out[6] = {&high, &low, &time, &saleRate, &buyRate, &zhangdie};
    for (int i = 0; i < 6; ++i)
        *out[i] = IniReadInt(SettingFile(), u"MiniGridTitle", kMiniKeys[i], 0) != 0 ? 1 : 0;
    return true;
}

// Does not create the folder: while it is missing, nothing is stored.
void CUserUsageHabit::SetMiniGridColumns(int high, int low, int time, int saleRate, int buyRate, int zhangdie) const {
    if (!FolderExists())
        return;
    const int in[6] = {high, low, time, saleRate, buyRate, zhangdie};
    for (int i = 0; i < 6; ++i)
        IniWriteString(SettingFile(), u"MiniGridTitle", kMiniKeys[i], Flag(in[i]));
}

// Kind 0 is the report view and kind 1 the other pane. Any other kind is ignored.
void CUserUsageHabit::SetMainGridShow(int kind, int flag) const {
    if (kind != 0 && kind != 1)
        return;
    SetSettingString(u"MainGrid", kind == 0 ? u"ReportViewShow" : u"FenbiViewShow", Flag(flag));
}

// Raises both values to their minimum first, then writes only what changed. With the initial
// members, 1000 by 400 becomes 1130 by 400, and only the height is written.
void CUserUsageHabit::SetFloatSize(int width, int height) {
    width = width < kMinFloatWidth ? kMinFloatWidth : width;
    height = height < kMinFloatHeight ? kMinFloatHeight : height;
    if (width != m_nFloatWidth) {
        m_nFloatWidth = width;
        SetSettingInt(u"IndentInfo", u"FloatWidth", width);
    }
    if (height != m_nFloatHeight) {
        m_nFloatHeight = height;
        SetSettingInt(u"IndentInfo", u"FloatHeight", height);
    }
}

// ---- chart views ---------------------------------------------------------------------------------------------

CString ChartSectionName(int kind) {
    // These texts are section names in the setting file, so changing one orphans the stored
    // values. Callers use the empty result as their test for an unknown kind.
    switch (kind) {
    case CHART_KIND_KLINE:
        return u"klineChart";
    case CHART_KIND_FENSHI:
        return u"fenshiChart";
    case CHART_KIND_TICK:
        return u"tickChart";
    default:
        return CString();
    }
}

// The default of -1 makes a missing key fail the test, as does a stored 0 or a negative number.
bool CUserUsageHabit::HasViewCount(int kind, int slot) const {
    const CString section = ChartSectionName(kind);
    if (section.IsEmpty() || slot < 1 || slot > 4)
        return false;
    CString key;
    key.Format(u"%s%d", u"ViewCount", slot);
    return GetSettingInt(section, key, -1) > 0;
}

// kind indexes the default table unchecked, so it must be 0 to 2; the three wrappers pass
// constants. A slot outside 1 to 4 gives the default and leaves the members alone.
int CUserUsageHabit::LoadViewCount(int kind, int slot, int* members) {
    const int def = kDefaultViewCount[kind];
    if (slot < 1 || slot > 4)
        return def;
    CString key;
    key.Format(u"%s%d", u"ViewCount", slot);
    int count = GetSettingInt(ChartSectionName(kind), key, def);
    // A stored count outside 1 to 5 is replaced: 9 in the "klineChart" section loads as 2.
    if (count < 1 || count > 5)
        count = def;
    members[slot - 1] = count;
    return count;
}

// A count equal to the member is not written, even when the file has no such key. A later load
// still gives the right number, because the initial members equal the load defaults.
void CUserUsageHabit::SetViewCount(int kind, int slot, int count, int* members) {
    if (slot < 1 || slot > 4 || count < 1 || count > 5 || members[slot - 1] == count)
        return;
    members[slot - 1] = count;
    CString key;
    key.Format(u"%s%d", u"ViewCount", slot);
    SetSettingInt(ChartSectionName(kind), key, count);
}

int CUserUsageHabit::LoadKLineViewCount(int slot) {
    return LoadViewCount(CHART_KIND_KLINE, slot, m_nKLineViewCount);
}
int CUserUsageHabit::LoadFenshiViewCount(int slot) {
    return LoadViewCount(CHART_KIND_FENSHI, slot, m_nFenshiViewCount);
}
int CUserUsageHabit::LoadTickViewCount(int slot) {
    return LoadViewCount(CHART_KIND_TICK, slot, m_nTickViewCount);
}
void CUserUsageHabit::SetKLineViewCount(int slot, int count) {
    SetViewCount(CHART_KIND_KLINE, slot, count, m_nKLineViewCount);
}
void CUserUsageHabit::SetFenshiViewCount(int slot, int count) {
    SetViewCount(CHART_KIND_FENSHI, slot, count, m_nFenshiViewCount);
}
void CUserUsageHabit::SetTickViewCount(int slot, int count) {
    SetViewCount(CHART_KIND_TICK, slot, count, m_nTickViewCount);
}

namespace {
// n = 2 gives "ZhuTuZhiBiao2".
CString MainIndicatorKey(int n) {
    CString key;
    key.Format(u"%s%d", u"ZhuTuZhiBiao", n);
    return key;
}
// n = 1 and m = 3 give "FuTuZhiBiao1_3". The underscore keeps the two numbers apart.
CString SubIndicatorKey(int n, int m) {
    CString key;
    key.Format(u"%s%d_%d", u"FuTuZhiBiao", n, m);
    return key;
}
} // namespace

// Tells a missing key from a stored one, which the empty default of GetMainChartIndicator cannot
// do.
bool CUserUsageHabit::HasMainChartIndicator(int n) const {
    if (n < 1 || n > 4)
        return false;
    return GetSettingString(u"klineChart", MainIndicatorKey(n), kSentinel) != CString(kSentinel);
}

CString CUserUsageHabit::GetMainChartIndicator(int n) const {
    if (n < 1 || n > 4)
        return CString();
    return GetSettingString(u"klineChart", MainIndicatorKey(n), u"");
}

// Both n and m run from 1 to 4, and an unknown kind counts as not stored.
bool CUserUsageHabit::HasSubChartIndicator(int kind, int n, int m) const {
    const CString section = ChartSectionName(kind);
    if (section.IsEmpty() || n < 1 || n > 4 || m < 1 || m > 4)
        return false;
    return GetSettingString(section, SubIndicatorKey(n, m), kSentinel) != CString(kSentinel);
}

CString CUserUsageHabit::GetSubChartIndicator(int kind, int n, int m) const {
    const CString section = ChartSectionName(kind);
    if (section.IsEmpty() || n < 1 || n > 4 || m < 1 || m > 4)
        return CString();
    return GetSettingString(section, SubIndicatorKey(n, m), u"");
}

// Goes straight to the file. No member mirrors the indicators, so the next get reads the new name.
void CUserUsageHabit::SetSubChartIndicator(int kind, int n, int m, const CString& name) const {
    const CString section = ChartSectionName(kind);
    if (section.IsEmpty() || n < 1 || n > 4 || m < 1 || m > 4)
        return;
    SetSettingString(section, SubIndicatorKey(n, m), name);
}

bool CUserUsageHabit::GetChartSlotBool(int slot, const char16_t* key, bool def) const {
    if (slot < 1 || slot > 4)
        return def;
    // The default travels as 1 or 0, and any nonzero stored number reads as true.
    return GetSettingInt(ChartSlotSection(slot), key, def ? 1 : 0) != 0;
}

// Stored as the text "1" or "0", which GetChartSlotBool reads back as a number. A slot outside 1
// to 4 is dropped silently.
void CUserUsageHabit::SetChartSlotBool(int slot, const char16_t* key, bool flag) const {
    if (slot >= 1 && slot <= 4)
        SetSettingString(ChartSlotSection(slot), key, Flag(flag ? 1 : 0));
}

int CUserUsageHabit::GetChartSlotInt(int slot, const char16_t* key, int def) const {
    if (slot < 1 || slot > 4)
        return def;
    return GetSettingInt(ChartSlotSection(slot), key, def);
}

void CUserUsageHabit::SetChartSlotInt(int slot, const char16_t* key, int value) const {
    if (slot >= 1 && slot <= 4)
        SetSettingInt(ChartSlotSection(slot), key, value);
}
