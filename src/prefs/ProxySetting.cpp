#include "prefs/ProxySetting.h"

#include "core/Config.h"
#include "platform/Profile.h"

namespace {
constexpr const char16_t* kSection = u"SetWeb";
constexpr const char16_t* kDefaultAddress = u"127.0.0.1";
constexpr int kDefaultPort = 8080;
} // namespace

void ProxySetting::Load() {
    LoadFrom(CConfig::GetInstance()->GetServerIniPath());
}

void ProxySetting::LoadFrom(const CString& strFile) {
    nType = static_cast<std::int32_t>(GetPrivateProfileInt(kSection, u"nType", 0, strFile));
    Addr = GetPrivateProfileString(kSection, u"Addr", kDefaultAddress, strFile);
    Port = static_cast<std::int32_t>(GetPrivateProfileInt(kSection, u"Port", kDefaultPort, strFile));
    Name = GetPrivateProfileString(kSection, u"Name", u"", strFile);
    Password = GetPrivateProfileString(kSection, u"Password", u"", strFile);
    loaded = 1;
}
