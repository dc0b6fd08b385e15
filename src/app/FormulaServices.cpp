#include "app/FormulaServices.h"

#include "core/LangPublic.h"
#include "formula/FormulaText.h"
#include "ui/skin/DlgMessage.h"

namespace {

// The skinned box answers 1 for its first button, which the engine and the store read as "yes".
int FormulaMessageBoxThroughSkin(const CString& strText, UINT nFlags) { return ShowMessageBox(strText, nFlags); }

} // namespace

void InstallFormulaServices() {
    SetFormulaTextHook(&LoadResText);
    SetFormulaMessageBoxHook(&FormulaMessageBoxThroughSkin);
}
