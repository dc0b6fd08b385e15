#pragma once

// The program's file, its folder, and file functions over a case-insensitive view of the file system.
//
// The program was written for a case-insensitive file system and builds paths with backslashes.
// Every function here takes such paths: '\' is read as '/', and a name whose exact spelling does not
// exist is looked up component by component without regard to letter case, for writes as well, so
// "qdsvrDemo.ini" and "qdsvrdemo.ini" always reach one file. A relative path is relative to the
// current folder.

#include <string>

#include "platform/String.h"
#include "platform/Types.h"

// Full path of the running executable. Copies at most nSize - 1 characters and a terminating zero;
// returns the count copied, or nSize when the path was cut, or 0 on failure. hModule is ignored.
DWORD GetModuleFileName(HANDLE hModule, LPTSTR lpFilename, DWORD nSize);

// Full path of the running executable.
CString GetModuleFilePath();

// Folder of the running executable, with its trailing '/'.
CString GetProgramDir();

// For tests that need a program folder of their own: from now on the executable is taken to live in folder (its
// file name kept), for GetProgramDir, GetModuleFileName and GetModuleFilePath alike. Call it before anything keeps
// a path of the program folder.
void PlaceProgramInFolder(const std::string& folder);

// The path to use on disk for the given name: separators as '/', and every component that does not
// exist as spelt replaced by an existing entry of the same name in another letter case. Components
// with no match at all are kept as given (so a new file is created under the name the caller gave).
CString ResolvePath(const CString& path);
// The same, as the UTF-8 bytes the system calls (fopen, open, ...) take.
std::string ResolvePathNative(const CString& path);

// TRUE when a file or folder of that name exists.
BOOL PathFileExists(LPCTSTR pszPath);
// TRUE when a folder of that name exists.
BOOL PathIsDirectory(LPCTSTR pszPath);

// Creates the folder and any missing parent folders. TRUE when the folder exists afterwards.
BOOL CreateDirectory(LPCTSTR lpPathName, LPVOID lpSecurityAttributes = nullptr);
// Deletes a file (not a folder). FALSE when it is missing or cannot be deleted.
BOOL DeleteFile(LPCTSTR lpFileName);
// Moves or renames a file or folder; fails when the destination already exists.
BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName);
// Copies a file; with bFailIfExists an existing destination makes it fail, otherwise it is overwritten.
BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists);

// The wide-character names of the same calls.
inline DWORD GetModuleFileNameW(HANDLE hModule, LPTSTR lpFilename, DWORD nSize) {
    return GetModuleFileName(hModule, lpFilename, nSize);
}
inline BOOL PathFileExistsW(LPCTSTR pszPath) {
    return PathFileExists(pszPath);
}
inline BOOL CreateDirectoryW(LPCTSTR lpPathName, LPVOID lpSecurityAttributes = nullptr) {
    return CreateDirectory(lpPathName, lpSecurityAttributes);
}
inline BOOL DeleteFileW(LPCTSTR lpFileName) {
    return DeleteFile(lpFileName);
}
inline BOOL MoveFileW(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName) {
    return MoveFile(lpExistingFileName, lpNewFileName);
}
inline BOOL CopyFileW(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists) {
    return CopyFile(lpExistingFileName, lpNewFileName, bFailIfExists);
}

// The one check for a login account name that becomes a folder or database name: not empty, at most
// 64 characters, no '/' or '\', not "." or "..", and no control characters.
bool IsSafeFolderName(const CString& name);
