#pragma once

// ProxySetting: the proxy of the trade and message connections, section [SetWeb] of the environment's server file
// (CConfig::GetServerIniPath). The session controller loads it before each connect. The password is handed to the
// session library only; it is never logged.

#include <cstdint>

#include "platform/String.h"

struct ProxySetting {
    // Reads [SetWeb] nType (default 0), Addr, Port (default 8080), Name and Password; sets loaded to 1.
    void Load();
    // The same from a given server file.
    void LoadFrom(const CString& strFile);

    std::int32_t loaded = 0;
    std::int32_t nType = 0;
    std::int32_t Port = 0;
    CString Addr;
    CString Name;
    CString Password;
};
