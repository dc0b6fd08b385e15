/*
 * Opens the formula dialogs modally for two groups of commands: the manager's modes, and actions
 * on one named indicator looked up in the bar store. Caption, name, text and counts are put into a
 * dialog before DoModal, and the caller learns the outcome from the return value. None of the
 * command functions here calls SaveFormulaStore directly.
 */
#include "formula_ui/FormulaCommands.h"

#include "core/LangPublic.h"
#include "formula/FormulaStore.h"
#include "formula_ui/DialogGSGLMM.h"
#include "formula_ui/DialogLOGGSSM.h"
#include "formula_ui/KlineDlgChangeIndexParam.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "formula_ui/KlineTreeCtl.h"
#include "marketdata/Data.h"

// The lock object lives to the end of the function, so the list is written with the bar store's
// lock held.
void SaveFormulaStore() {
    CKLineData& bars = CData::GetInstance()->m_kline;
    CMyLock lock(&bars.m_lock);
    LoadSaveFormulas(FALSE, bars.m_listFormula);
}

bool IsFormulaManagerCommand(UINT nCommand) {
    return nCommand == FORMULA_CMD_MANAGE || nCommand == FORMULA_CMD_MANAGE_MENU ||
           nCommand == FORMULA_CMD_ADD_COMMON || nCommand == FORMULA_CMD_REMOVE_COMMON;
}

void RunFormulaManager(UINT nCommand, CWnd* pParent) {
    CKlineIndicatorsManage dlg(pParent);
    // The two plain manage commands match neither test and keep the caption the dialog was built
    // with.
    if (nCommand == FORMULA_CMD_ADD_COMMON)
        dlg.m_strCaption = LoadResText(CKlineIndicatorsManage::kTextAddMode);
    else if (nCommand == FORMULA_CMD_REMOVE_COMMON)
        dlg.m_strCaption = LoadResText(CKlineIndicatorsManage::kTextRemoveMode);
    dlg.DoModal();
}

bool RunIndicatorCommand(UINT nCommand, const CString& strIndicator, CWnd* pParent) {
    CFormularContent* f = CData::GetInstance()->m_kline.FindFormula(strIndicator);
    if (!f)
        return false;
    switch (nCommand) {
    case FORMULA_CMD_PARAMS: {
        CKlineDlgChangeIndexParam dlg(pParent);
        dlg.m_strIndicator = strIndicator;
        return dlg.DoModal() == IDOK;
    }
    case FORMULA_CMD_EDIT: {
        // The password is asked before the editor exists; any result but IDOK ends the command.
        if (f->m_bPassword) {
            CDialogGSGLMM password(pParent);
            password.m_strPassword = f->m_strPassword;
            if (password.DoModal() != IDOK)
                return false;
        }
        CKlineDlgEditIndecator editor(pParent);
        editor.m_strOrigName = strIndicator;
        CFormulaList& list = CData::GetInstance()->m_kline.m_listFormula;
        // Null entries are skipped because IsCommonOwnPane takes a reference.
        for (int i = 0; i < list.GetCount(); ++i)
            if (const CFormularContent* g = list.GetAt(i); g && IsCommonOwnPane(*g))
                ++editor.m_nCommonSubCount;
        return editor.DoModal() == IDOK;
    }
    case FORMULA_CMD_EXPLAIN: {
        // What is typed here is not kept.
        CDialogLOGGSSM dlg(pParent);
        dlg.m_bReadOnly = FALSE;
        dlg.m_bExplainCaption = 1;
        dlg.m_strText = f->m_strExplain;
        dlg.DoModal();
        return false;
    }
    default:
        return false;
    }
}
