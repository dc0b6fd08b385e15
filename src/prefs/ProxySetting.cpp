/*
 * Fills the proxy fields from the server file and converts the password between its clear and
 * stored forms. The prefix alone decides how a stored value is read, so encoding and decoding must
 * agree on it.
 */
#include "prefs/ProxySetting.h"

#include "core/Cipher.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "platform/Profile.h"

namespace {
constexpr const char16_t* kSection = u"SetWeb";
constexpr int kDefaultPort = 8080;
// Marks a password stored encrypted. A clear password never starts with it in a file this program wrote.
constexpr const char16_t* kEncryptedMark = u"{DES}";
} // namespace

void ProxySetting::Load() {
    LoadFrom(CConfig::GetInstance()->GetServerIniPath());
}

void ProxySetting::LoadFrom(const CString& strFile) {
    // Set before any value is read, so it tells that a load ran, not that a proxy is configured.
    loaded = 1;
    nType = static_cast<std::int32_t>(GetPrivateProfileInt(kSection, u"nType", 0, strFile));
    Addr = GetPrivateProfileString(kSection, u"Addr", u"", strFile);
    Port = static_cast<std::int32_t>(GetPrivateProfileInt(kSection, u"Port", kDefaultPort, strFile));
    Name = GetPrivateProfileString(kSection, u"Name", u"", strFile);
    Password = DecodePassword(GetPrivateProfileString(kSection, u"Password", u"", strFile));
}

CString ProxySetting::EncodePassword(const CString& strPassword) {
    if (strPassword.IsEmpty())
        return CString();
    const CString cipher = EncryptString(strPassword);
    if (cipher.IsEmpty()) {
        // No usable key: storing nothing is safer than storing the clear text.
        WriteLog(1, u"proxy password not stored: it could not be encrypted");
        return CString();
    }
    return CString(kEncryptedMark) + cipher;
}

CString ProxySetting::DecodePassword(const CString& strStored) {
    const CString mark(kEncryptedMark);
    // A value shorter than the mark also differs from it and comes back unchanged as clear text.
    if (strStored.Left(mark.GetLength()) != mark)
        return strStored;
    const CString hex = strStored.Mid(mark.GetLength());
    const CString clear = DecryptString(hex);
    // The mark with nothing behind it gives an empty password without a log line; only text that
    // decrypts to nothing is reported.
    if (clear.IsEmpty() && !hex.IsEmpty())
        WriteLog(1, u"proxy password unreadable in the server file: an empty one is used");
    return clear;
}
