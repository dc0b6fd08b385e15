#pragma once

// One language's text table: the texts by number and the menus by number of one of the files lang/langGB.txt
// (simplified Chinese), lang/langBig5.txt (traditional Chinese) and lang/langEn.txt (English). docs/texts.md
// describes the file format.

#include <map>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

// Language types, the same numbers everywhere in the program.
constexpr int LANG_TYPE_GB = 0;
constexpr int LANG_TYPE_BIG5 = 1;
constexpr int LANG_TYPE_EN = 2;

// Texts by number hold at most this many characters (the terminator of the original buffer not counted).
constexpr int LANG_TEXT_MAX_CHARS = 1023;

// Menu item flags, with the values of the Windows menu flags so that the menu class can take them as they are.
constexpr UINT LANGMENU_GRAYED = 0x0001;
constexpr UINT LANGMENU_CHECKED = 0x0008;
constexpr UINT LANGMENU_POPUP = 0x0010;
constexpr UINT LANGMENU_SEPARATOR = 0x0800;

// One menu item: a command (id and text), a separator, or a popup with its items.
struct LangMenuItem {
    UINT nID = 0;
    CString strText;
    UINT nFlags = 0;
    std::vector<LangMenuItem> vecSubItems; // the popup's items

    bool IsPopup() const { return (nFlags & LANGMENU_POPUP) != 0; }
    bool IsSeparator() const { return (nFlags & LANGMENU_SEPARATOR) != 0; }
};

class CLangTable {
public:
    // The table file of a language type, relative to the program folder ("lang/langGB.txt"); empty for others.
    static CString FileName(int nLangType);

    // Reads a table file, replacing what was loaded. FALSE (and an empty table) when the file cannot be read.
    // Malformed lines are logged with their line number and skipped; the rest of the file is used.
    BOOL Load(const CString& strPath);
    BOOL IsLoaded() const { return m_bLoaded; }

    BOOL HasString(UINT nID) const { return m_mapStrings.count(nID) != 0; }
    // The text of the number (at most LANG_TEXT_MAX_CHARS characters); empty when the table lacks it.
    CString GetString(UINT nID) const;
    // The menu of that number: its top-level items (a context menu has one popup); null when the table lacks it.
    const std::vector<LangMenuItem>* GetMenu(UINT nID) const;

    const std::map<UINT, CString>& Strings() const { return m_mapStrings; }
    const std::map<UINT, std::vector<LangMenuItem>>& Menus() const { return m_mapMenus; }

private:
    BOOL m_bLoaded = FALSE;
    std::map<UINT, CString> m_mapStrings;
    std::map<UINT, std::vector<LangMenuItem>> m_mapMenus;
};
