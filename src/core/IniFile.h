#pragma once

// Key-by-key access to the configuration's ini files with the profile functions' rules: the caller's default
// when the file, section or key is missing; strings through a 260-character buffer (at most 259 survive);
// integers as the profile functions read them; integers written as "%d".

#include "platform/Profile.h"
#include "platform/String.h"
#include "platform/Types.h"

inline CString IniReadString(const CString& file, const char16_t* section, const char16_t* key,
                             const char16_t* def = u"") {
    return GetPrivateProfileString(section, key, def, file);
}

inline int IniReadInt(const CString& file, const char16_t* section, const char16_t* key, int def) {
    return static_cast<int>(GetPrivateProfileInt(section, key, def, file));
}

inline BOOL IniWriteString(const CString& file, const char16_t* section, const char16_t* key, const CString& value) {
    return WritePrivateProfileString(section, key, value, file);
}

inline BOOL IniWriteInt(const CString& file, const char16_t* section, const char16_t* key, int value) {
    CString text;
    text.Format(u"%d", value);
    return WritePrivateProfileString(section, key, text, file);
}
