// Remembered accounts: UserData/User.ini (shared by every user of the installation) and the per-user
// UserData/<account>/UserDataInfo.ini with the default market and trade servers.

#include <algorithm>
#include <ctime>

#include "core/AppDir.h"
#include "core/Cipher.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/IniFile.h"
#include "core/LangPublic.h"
#include "platform/FileSystem.h"

namespace {

// Reads, migrates and rewrites numbered account entries in User.ini, and keeps the per-user
// default servers in UserDataInfo.ini. Lists are read by ReadSection through a table of key names,
// so the older sections and the current one share one reader, while WriteEntry writes just the
// current names. Init copies old entries into the current section at start; after that
// LoadAccountList stops at the current section, and SaveLoginAccount and RemoveAccount change it.
// The default servers depend on m_strLoginAccount, which must be set before they are loaded or
// saved.
constexpr const char16_t* kAccountSection = u"account";
constexpr int kSectionNamesBuffer = 1024;

// Entry numbers start at 1 and follow the word directly: the word name with index 2 gives name2.
CString Key(const char16_t* word, int index) {
    CString key;
    key.Format(u"%s%d", word, index);
    return key;
}

std::uint64_t ParseTime(const CString& text) {
    std::uint64_t value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return 0; // not a number: reads as 0 and sorts last
        value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    return value;
}

CString TimeText(std::uint64_t t) {
    CString text;
    text.Format(u"%llu", static_cast<unsigned long long>(t));
    return text;
}

// Most recent first; equal times keep their order.
void SortByTime(std::list<AccountEntry>& list) {
    list.sort([](const AccountEntry& a, const AccountEntry& b) { return a.nLastTime > b.nLastTime; });
}

struct AccountKeys {
    const char16_t* count;
    const char16_t* name;
    const char16_t* check;
    const char16_t* lang;
    const char16_t* style;
    const char16_t* lastTime;
    const char16_t* encrypt;
};

constexpr AccountKeys kCurrentKeys = {u"count", u"name", u"check", u"lang", u"style", u"lasttime", u"encrypt"};
constexpr AccountKeys kOldKeys = {u"count", u"name", u"nCheck", u"nLang", u"nStyle", u"LastTime", u"Encrypt"};

// Appends the section's entries to out, then sorts the whole of out, so entries from an earlier
// call are merged with the new ones by time. A numbered entry without a name is skipped and the
// numbers after it are still read, up to count.
void ReadSection(const CString& file, const char16_t* section, const AccountKeys& keys, std::list<AccountEntry>& out) {
    const int count = IniReadInt(file, section, keys.count, 0);
    for (int i = 1; i <= count; ++i) {
        AccountEntry e;
        e.strName = IniReadString(file, section, Key(keys.name, i));
        if (e.strName.IsEmpty())
            continue;
        e.nCheck = IniReadInt(file, section, Key(keys.check, i), 0) != 0 ? 1 : 0;
        e.nLang = IniReadInt(file, section, Key(keys.lang, i), 0);
        e.nStyle = IniReadInt(file, section, Key(keys.style, i), 0);
        e.nLastTime = ParseTime(IniReadString(file, section, Key(keys.lastTime, i)));
        e.strEncrypt = IniReadString(file, section, Key(keys.encrypt, i));
        out.push_back(e);
    }
    SortByTime(out);
}

// index counts from 1. The count key is not touched here, so the caller must keep it in step, or
// ReadSection stops before the entry.
void WriteEntry(const CString& file, const CString& section, const AccountEntry& e, int index) {
    IniWriteString(file, section, Key(u"name", index), e.strName);
    IniWriteString(file, section, Key(u"check", index), e.nCheck != 0 ? u"1" : u"0");
    IniWriteInt(file, section, Key(u"lang", index), e.nLang);
    IniWriteInt(file, section, Key(u"style", index), e.nStyle);
    IniWriteString(file, section, Key(u"lasttime", index), TimeText(e.nLastTime));
    // The password is stored only when it is to be remembered.
    IniWriteString(file, section, Key(u"encrypt", index), e.nCheck != 0 ? e.strEncrypt : CString());
}

} // namespace

CString CConfig::UserIniPath() const {
    return GetAppDir() + u"UserData/User.ini";
}

CString CConfig::UserFolder() const {
    return GetAppDir() + u"UserData/" + m_strLoginAccount;
}

bool HasIniSection(const CString& file, const CString& section) {
    char16_t buffer[kSectionNamesBuffer] = {};
    const DWORD len = GetPrivateProfileSectionNames(buffer, kSectionNamesBuffer, file);
    // The names come back one after another, each closed by a null, and an empty name ends the
    // list. With REAL and account in the file, pos goes from 0 to 5 (four letters and the null)
    // and then finds account.
    int pos = 0;
    while (pos < static_cast<int>(len) && pos < kSectionNamesBuffer && buffer[pos] != 0) {
        const CString name(buffer + pos);
        if (name.CompareNoCase(section) == 0)
            return true;
        pos += name.GetLength() + 1;
    }
    return false;
}

void CConfig::ReadAccountSection(std::list<AccountEntry>& out) const {
    ReadSection(UserIniPath(), kAccountSection, kCurrentKeys, out);
}

void CConfig::ReadOldAccountSections(int demo, std::list<AccountEntry>& out) const {
    ReadSection(UserIniPath(), demo ? u"Demo" : u"Real", kOldKeys, out);
}

// The current section wins as soon as it exists, even with no entries, and the old sections are
// then ignored. Without it both old sections are merged by time; demo entries come first among
// equal times because they are read first.
void CConfig::LoadAccountList(std::list<AccountEntry>& out) const {
    out.clear();
    if (HasIniSection(UserIniPath(), kAccountSection)) {
        ReadAccountSection(out);
        return;
    }
    ReadOldAccountSections(1, out);
    ReadOldAccountSections(0, out);
}

bool CConfig::Init() {
    const CString file = UserIniPath();
    if (HasIniSection(file, kAccountSection))
        return true;
    std::list<AccountEntry> list;
    LoadAccountList(list);
    int index = 0;
    for (const AccountEntry& e : list)
        WriteAccountEntry(e, kAccountSection, ++index);
    // Needed for the write of count: when the folder is missing there is no User.ini, so the loop
    // above had nothing to write. count is written even when it is 0, which creates the section
    // and keeps the next start from repeating the migration.
    CreateDirectory(GetAppDir() + u"UserData");
    IniWriteInt(file, kAccountSection, u"count", index);
    return true;
}

void CConfig::WriteAccountEntry(const AccountEntry& entry, const CString& section, int index) const {
    WriteEntry(UserIniPath(), section, entry, index);
}

void WriteIniListSection(const CString& file, const CString& section, const std::list<AccountEntry>& list) {
    const int count = static_cast<int>(list.size());
    IniWriteInt(file, section, u"count", count);
    if (count < 1)
        WritePrivateProfileString(section, nullptr, nullptr, file);
    int index = 0;
    for (const AccountEntry& e : list) {
        if (!e.strName.IsEmpty())
            WriteEntry(file, section, e, ++index);
    }
}

int CConfig::LoadUserIniInfo() {
    const CString file = UserIniPath();
    m_strRealName = IniReadString(file, u"REAL", u"name");
    m_strDemoName = IniReadString(file, u"DEMO", u"name");
    m_nRealCheck = IniReadInt(file, u"REAL", u"nCheck", 0);
    m_nDemoCheck = IniReadInt(file, u"DEMO", u"nCheck", 0);
    // The unsigned cast turns a negative value into a large one, so one comparison covers both
    // ends: 0 and 1 are kept, while -1 and 5 both become 1.
    const auto style = static_cast<unsigned>(IniReadInt(file, u"INFO", u"nStyle", 0));
    m_nStyle = style <= 1 ? static_cast<int>(style) : 1;
    return 1;
}

void CConfig::SetLastRealAccount(const CString& name) {
    m_strRealName = name;
    CreateDirectory(GetAppDir() + u"UserData");
    IniWriteString(UserIniPath(), u"REAL", u"name", name);
}

void CConfig::SetLastDemoAccount(const CString& name) {
    m_strDemoName = name;
    CreateDirectory(GetAppDir() + u"UserData");
    IniWriteString(UserIniPath(), u"DEMO", u"name", name);
}

// The entry takes its name and password from the login hooks, not from m_strLoginAccount, which is
// just tested for being set. A name already listed is overwritten in its own slot; a new one goes
// to count + 1 and raises count. The slot's position does not matter, since readers sort by time.
int CConfig::SaveLoginAccount() {
    if (GetUserName().IsEmpty())
        return 0;
    const CString file = UserIniPath();
    const CoreHooks& hooks = GetCoreHooks();
    const CString name = hooks.enteredName ? hooks.enteredName() : CString();

    const int count = IniReadInt(file, kAccountSection, u"count", 0);
    int k = 0;
    for (int i = 1; i <= count; ++i) {
        if (IniReadString(file, kAccountSection, Key(u"name", i)) == name) {
            k = i;
            break;
        }
    }
    CreateDirectory(GetAppDir() + u"UserData");
    if (k == 0) {
        k = count + 1;
        IniWriteInt(file, kAccountSection, u"count", k);
    }
    AccountEntry e;
    e.strName = name;
    e.nLastTime = static_cast<std::uint64_t>(std::time(nullptr));
    e.nLang = CLangPublic::GetInstance()->m_nLangType;
    e.nStyle = m_nStyle;
    e.nCheck = m_bRememberPassword != 0 ? 1 : 0;
    if (e.nCheck)
        e.strEncrypt = EncryptString(hooks.enteredPassword ? hooks.enteredPassword() : CString());
    WriteEntry(file, kAccountSection, e, k);
    return 1;
}

int CConfig::RemoveAccount(const CString& /*ignored*/, const CString& name) {
    std::list<AccountEntry> list;
    LoadAccountList(list);
    auto it = std::find_if(list.begin(), list.end(), [&](const AccountEntry& e) { return e.strName == name; });
    if (it == list.end())
        return 1; // User.ini stays byte for byte as it was
    list.erase(it);
    const CString file = UserIniPath();
    // The section goes first because the list is now shorter: with three accounts cut to two,
    // name3 and its companions would otherwise stay behind the new entries 1 and 2.
    WritePrivateProfileString(kAccountSection, nullptr, nullptr, file);
    WriteIniListSection(file, kAccountSection, list);
    return 1;
}

int CConfig::LoadDefaultServers() {
    const CString file = UserFolder() + u"/UserDataInfo.ini";
    m_strDefaultMarketIp = IniReadString(file, u"DefaultMarket", u"Ip");
    m_nDefaultMarketPort = static_cast<WORD>(IniReadInt(file, u"DefaultMarket", u"Port", 0));
    m_strDefaultTradeIp = IniReadString(file, u"DefaultTrade", u"Ip");
    m_nDefaultTradePort = static_cast<WORD>(IniReadInt(file, u"DefaultTrade", u"Port", 0));
    return 1;
}

int CConfig::SaveDefaultServers() {
    // Without an account UserFolder would be UserData itself, and the file would belong to no
    // user.
    if (m_strLoginAccount.IsEmpty())
        return 0;
    const CString file = UserFolder() + u"/UserDataInfo.ini";
    CreateDirectory(UserFolder());
    IniWriteString(file, u"DefaultMarket", u"Ip", m_strDefaultMarketIp);
    IniWriteInt(file, u"DefaultMarket", u"Port", m_nDefaultMarketPort);
    IniWriteString(file, u"DefaultTrade", u"Ip", m_strDefaultTradeIp);
    return IniWriteInt(file, u"DefaultTrade", u"Port", m_nDefaultTradePort);
}
