#pragma once

// The interface language: CLangPublic decides it at start-up, loads the matching language resource library,
// tells the text library and the symbol dictionary about a change and posts WM_USER+1 with code 23 to its
// registered windows. Beside it, the lookups every window uses: LoadResText (a text of the loaded language table),
// LoadLangText (a text through the text library) and LoadLangMenu (a menu of the loaded language table). The language
// tables are those of the text library (lang/langGB.txt, lang/langBig5.txt, lang/langEn.txt), each read once.
//
// User-interface thread only (the dictionary's feed callback reads m_nLangType without a lock).

#include "core/DataBase.h"
#include "platform/String.h"
#include "platform/Types.h"

class CLangTable;
class CMenu;

constexpr int LANG_SIMPLIFIED_CHINESE = 0;
constexpr int LANG_TRADITIONAL_CHINESE = 1;
constexpr int LANG_ENGLISH = 2;
constexpr int LANG_NONE = 9999;
constexpr WPARAM LANG_CODE_CHANGED = 23;

class CLangPublic : public CDataBase {
public:
    static CLangPublic* GetInstance();

    // Reads UserData/User.ini [INFO] nLang (0 to 2), else chooses by the code page (936: simplified Chinese,
    // otherwise traditional Chinese), and switches to it. Always true.
    bool Init() override;
    // Forgets the language table and deletes the singleton.
    void Clear() override;
    // Switches the language; false, with nothing changed and nobody notified, for an unknown type or a language
    // table that cannot be read.
    bool SetLanguage(int type);
    // The trader's choice of a language (the main menu's, the login window's): SetLanguage, then the language in
    // force is stored as nLang for the next start. False, with nothing stored, when the switch fails.
    bool ChooseLanguage(int type);

    int m_nLangType = LANG_NONE;

private:
    CLangPublic() = default;
};

// The language table in force (null until the first successful switch) and a copy of the language type.
extern const CLangTable* g_hLangModule;
extern int g_nLangType;

// The text of the number in the language table in force; empty when no table is in force or it lacks the number.
CString LoadResText(UINT id);
// The text of the number through the text library.
CString LoadLangText(UINT id);
// A word of the indicator store (a formula's description or group) as the interface shows it. The store keeps the
// built-in formulas' words in simplified Chinese; the texts 64800 to 64859 (and the group names 4660, 6132, 6133)
// of the simplified table hold them, and the same numbers give them in the language in force. A word none of them holds (one a user wrote) shows as stored.
CString LoadStoreWord(const CString& strStored);
// The other way, for a word the user leaves or types in a formula window: the stored form of a word the language in
// force gives to one of those texts; any other word as it is.
CString StoredStoreWord(const CString& strShown);
// The menu of the number in the language table in force, as a temporary menu object: use it at once and do not
// keep it (the next load of the same number, a language switch or Clear destroys it). Null when no table is in
// force or it lacks the menu.
CMenu* LoadLangMenu(WORD id);
