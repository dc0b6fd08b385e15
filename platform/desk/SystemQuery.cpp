// The machine identifier and the kernel's version.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/utsname.h>

#include "platform/Desktop.h"

// Answers questions about the machine from its id files and from uname, holding no state between
// calls. The first id file with a well-formed first line wins. Failure reaches the caller as an
// empty string, or as FALSE with both numbers set to 0.
CString GetMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id)) {
            while (!id.empty() && (id.back() == '\r' || id.back() == ' ' || id.back() == '\n')) id.pop_back();
            // A machine id is 32 hexadecimal digits; anything else is not trusted as one.
            if (id.size() == 32 && id.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
                return CString(id);
        }
    }
    return CString();
}

BOOL GetKernelVersion(DWORD* pMajor, DWORD* pMinor) {
    utsname u{};
    unsigned major = 0, minor = 0;
    // Only the two leading numbers are read, so a release of "6.8.0-45-generic" gives 6 and 8; a
    // release without both counts as failure.
    const bool ok = uname(&u) == 0 && std::sscanf(u.release, "%u.%u", &major, &minor) == 2;
    if (pMajor) *pMajor = ok ? major : 0;
    if (pMinor) *pMinor = ok ? minor : 0;
    return ok ? TRUE : FALSE;
}

CString GetOsVersionText() {
    utsname u{};
    if (uname(&u) != 0) return CString();
    return CString(std::string(u.sysname) + " " + u.release);
}
