#pragma once

// ProxySetting: the proxy of the trade and message connections, section [SetWeb] of the environment's server file
// (CConfig::GetServerIniPath). The session controller loads it before each connect; nothing caches it, so a change
// saved by the proxy dialog takes effect at the next connection attempt.
//
// The password is kept DES-encrypted in the file, as the remembered login passwords are, behind a marker so that
// the clear value an older file holds is still read (and written encrypted at the next save). This keeps the value
// from being read at a glance; it does not protect it from someone who holds the program folder with its key file.
// The password is handed to the session library only and never logged.

#include <cstdint>

#include "platform/String.h"

struct ProxySetting {
    // Reads [SetWeb] nType (default 0), Addr (default empty: no traffic goes to an address the user did not type),
    // Port (default 8080), Name and Password (each up to 259 characters); sets loaded to 1. Cannot fail: values
    // that do not parse read as the integer parse of the profile functions gives them ("abc" is 0).
    void Load();
    // The same from a given server file.
    void LoadFrom(const CString& strFile);

    // The stored form of a password and back: the marker and the encrypted text; a value without the marker is a
    // clear password of an older file. An empty password stays empty.
    static CString EncodePassword(const CString& strPassword);
    static CString DecodePassword(const CString& strStored);

    std::int32_t loaded = 0;
    std::int32_t nType = 0;
    std::int32_t Port = 0;
    CString Addr;
    CString Name;
    CString Password;
};
