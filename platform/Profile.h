#pragma once

// Ini files with the Windows profile functions' rules.
//
// - Sections and keys match without regard to letter case; the first section of a name and the first
//   key of a name in it are the ones read and written.
// - A missing file, section or key gives the caller's default (trailing blanks of the default removed).
// - Values are trimmed of blanks, then one pair of surrounding double or single quotes is removed.
// - Values longer than the caller's buffer are cut to nSize - 1 characters.
// - Lines starting with ';' are comments; a line with no '=' is a key with an empty value.
// - Files are UTF-8; a UTF-8 byte order mark is accepted on read and kept on write.
// - A write changes only the lines it must: every other line of the file stays byte for byte.
//   A write creates a missing file (not its folder). Line breaks in a written value become blanks,
//   so that a value can never add lines to the file; a section or key name holding a line break is refused.
// - File names go through the case-insensitive path resolver (see FileSystem.h).
// All functions are safe to call from any thread.

#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

// The value of a key, or the default. With lpKeyName null: the section's key names; with lpAppName null:
// the file's section names; each name ends with a zero and the list with a second zero.
// Returns the number of characters copied without the terminating zero; for a cut list, nSize - 2.
DWORD GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString,
                              DWORD nSize, LPCTSTR lpFileName);

// The same value as a CString, cut as a buffer of nSize characters would cut it.
CString GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPCTSTR lpFileName,
                                DWORD nSize = MAX_PATH);

// The value's leading integer ("12abc" is 12, "-3" is -3). The default when the file, section or key
// is missing or the value does not start with a number.
UINT GetPrivateProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault, LPCTSTR lpFileName);

// Sets a key. lpString null deletes the key; lpKeyName null deletes the whole section.
// Returns FALSE when the file cannot be written (for example, its folder is missing).
BOOL WritePrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName);

// The file's section names as a zero-separated, double-zero-terminated list (as GetPrivateProfileString
// with a null section).
DWORD GetPrivateProfileSectionNames(LPTSTR lpszReturnBuffer, DWORD nSize, LPCTSTR lpFileName);

// Lists as vectors, in file order, each name once.
std::vector<CString> GetPrivateProfileSectionNames(LPCTSTR lpFileName);
std::vector<CString> GetPrivateProfileKeyNames(LPCTSTR lpAppName, LPCTSTR lpFileName);

// The wide-character names of the same calls.
inline DWORD GetPrivateProfileStringW(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString,
                                      DWORD nSize, LPCTSTR lpFileName) {
    return GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}
inline UINT GetPrivateProfileIntW(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault, LPCTSTR lpFileName) {
    return GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, lpFileName);
}
inline BOOL WritePrivateProfileStringW(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName) {
    return WritePrivateProfileString(lpAppName, lpKeyName, lpString, lpFileName);
}
inline DWORD GetPrivateProfileSectionNamesW(LPTSTR lpszReturnBuffer, DWORD nSize, LPCTSTR lpFileName) {
    return GetPrivateProfileSectionNames(lpszReturnBuffer, nSize, lpFileName);
}
