#pragma once

// CTextRes: the user-visible texts by number in the current language. It reads the language tables of the
// program folder's lang/ (see LangTable.h); each table is read once, on first use.

#include <memory>
#include <mutex>

#include "platform/String.h"
#include "platform/Types.h"
#include "textres/LangTable.h"

class CTextRes {
public:
    // The process-wide object (never null).
    static CTextRes* GetInstance();
    // The folder holding the tables (with or without a trailing '/'): the program folder's lang/ unless set.
    // Tests point it elsewhere; changing it reads the tables read so far again from the new folder, in the same
    // objects (setting the same folder again does nothing).
    static void SetLangDir(const CString& strDir);

    // The text of the number in the current language; empty when the table lacks it (or cannot be read).
    // nFlag is 1 at every call site and changes nothing.
    CString LoadStringW(UINT nID, int nFlag = 1);
    // Sets the current language: 0 simplified Chinese, 1 traditional Chinese, 2 English; other values are ignored.
    void SetLangType(int nLangType);
    // The current language type (0 until set).
    int GetLangType();
    // The table of a language type, read on first use; null for an unknown type. The object lives as long as the
    // process; SetLangDir changes its texts.
    const CLangTable* GetTable(int nLangType);

private:
    CTextRes() = default;
    const CLangTable* TableLocked(int nLangType);
    static CString TablePath(int nLangType);

    std::mutex m_lock; // guards everything below
    int m_nLangType = LANG_TYPE_GB;
    std::unique_ptr<CLangTable> m_tables[3];
};
