#pragma once

// The indicator store: the formula list, the store file "formular.dat" (with its backup) in the user's folder,
// the seed file DATA/Formular of the program folder, the export and import files, and the group table of the
// indicator dialogs. docs/formula-store.md describes the byte layouts.
//
// Everything here runs on the interface thread. Readers check every size, count and length against what is left
// of the file and stop at the first bad definition; no half-read definition enters a list.

#include <memory>
#include <vector>

#include "formula/FormularContent.h"
#include "platform/String.h"
#include "platform/Types.h"

// The bar store's list of definitions: names are unique, the list owns its definitions. The bar store holds
// one and takes its lock around these calls.
class CFormulaList {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CFormularContent* GetAt(int i) const;
    // The first definition of that name, or null.
    CFormularContent* FindFormula(const CString& strName) const;
    // Deletes a definition of the same name, then appends this one (taking it). Null is ignored.
    void AddFormula(CFormularContent* pDefinition);
    // AddFormula for the loader.
    void PutFormula(CFormularContent* pDefinition) { AddFormula(pDefinition); }
    // Removes and deletes the definition of that definition's name; false when there is none.
    bool RemoveFormula(const CFormularContent* pDefinition);
    void RemoveAll() { m_items.clear(); }
    // Moves every definition, in order, into the target (replacing ones of the same name there).
    void TransferTo(CFormulaList& target);

private:
    std::vector<std::unique_ptr<CFormularContent>> m_items;
};

// The user's answer to a name clash on import (the duplicate dialog's four buttons).
enum : int {
    FORMULA_CLASH_REPLACE = 0,
    FORMULA_CLASH_REPLACE_ALL = 1,
    FORMULA_CLASH_SKIP = 2,
    FORMULA_CLASH_STOP = 3, // also closing the dialog
};

// Asks the name-clash question of the import; the formula dialogs implement it with their duplicate dialog.
class IFormulaClashAsker {
public:
    virtual ~IFormulaClashAsker() = default;
    virtual int AskClash(const CString& strName) = 0;
};

// Where the store's files are: the program folder (with its trailing '/') and the logged-in user's name.
struct FormulaStorePaths {
    CString strProgramDir;
    CString strUser;
    CString FallbackPath() const { return strProgramDir + u"DATA/Formular"; }
    CString UserPath() const { return strProgramDir + u"UserData/" + strUser + u"/formular.dat"; }
    CString BackupPath() const { return UserPath() + u"备份"; }
};
// The program folder and the configuration's login account.
FormulaStorePaths GetFormulaStorePaths();

// Loads (bLoad TRUE) the user's formular.dat, or DATA/Formular when the user has none, into the list; or saves
// (FALSE) the list to the user's file through the backup file. A damaged store file is read up to the damage,
// unless a complete backup (left by a save that could not replace the file) is there, which is read instead. A user
// name that is not a safe folder name reads and writes nothing.
void LoadSaveFormulas(BOOL bLoad, CFormulaList& list, const FormulaStorePaths& paths);
void LoadSaveFormulas(BOOL bLoad, CFormulaList& list);
// Sets the version to write to 2; 1 when the user's file is missing, unreadable or older than version 2.
int CheckFormulaFileVersion(const FormulaStorePaths& paths);

// The store file's words written by this process: 2 once it loaded the user's own file, else 0.
int GetFormulaFileVersion();

// Writes definitions as a store file (version, -1, count, definitions), skipping those with the skip save mark.
// The seed generator writes DATA/Formular with it. FALSE when the file cannot be written.
BOOL WriteFormulaFile(const CString& strPath, const std::vector<const CFormularContent*>& definitions, int nVersion);
// Reads a store file into the list (each definition replacing one of the same name). FALSE when the file cannot
// be opened; a damaged file keeps the definitions read before the damage.
BOOL ReadFormulaFile(const CString& strPath, CFormulaList& list);

// The group table of the indicator dialogs: four lists of group names; list 0 holds the indicator kinds.
constexpr int FORMULA_GROUP_LISTS = 4;
std::vector<CString>& GetFormulaGroupList(int k);
void AddFormulaToGroup(const CString& strName, int k);
void RemoveFormulaFromGroup(const CString& strName, int k);
void RebuildFormulaGroupList(CFormulaList& list);

// Imports an export file into the list. Each definition read loses its frequently-used mark and gets the strip
// mark when bInStrip is set; a clash is asked through pAsker when bAsk is set (null asker: replace). True when
// at least one definition was imported.
bool ImportFormulasAsk(const CString& strPath, BOOL bInStrip, BOOL bAsk, CFormulaList& list,
                       IFormulaClashAsker* pAsker);
// Exports the definitions of up to three lists that carry no lock text. With bSetPassword the copies written
// for unprotected definitions carry the given password; the definitions themselves stay as they are. True when
// at least one definition was written.
bool ImportExportFnc(const CString& strPath, BOOL bSetPassword, const CString& strPassword,
                     const std::vector<CFormularContent*>* pList1,
                     const std::vector<CFormularContent*>* pList2 = nullptr,
                     const std::vector<CFormularContent*>* pList3 = nullptr);
