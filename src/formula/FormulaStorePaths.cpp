// The store's paths in the running program: the program folder and the configuration's login account.

#include "core/AppDir.h"
#include "core/Config.h"
#include "formula/FormulaStore.h"

FormulaStorePaths GetFormulaStorePaths() {
    FormulaStorePaths paths;
    paths.strProgramDir = GetAppDir();
    if (CConfig* pConfig = CConfig::GetInstance())
        paths.strUser = pConfig->GetUserName();
    return paths;
}

void LoadSaveFormulas(BOOL bLoad, CFormulaList& list) {
    LoadSaveFormulas(bLoad, list, GetFormulaStorePaths());
}
