#include "marketdata/KLineData.h"

bool CKLineData::GetFormulaNameMap(const CString& strText, std::map<CString, std::pair<CString, CString>>& mapOut) {
    CMyLock lock(&m_lock);
    for (int i = 0; i < m_listFormula.GetCount() && mapOut.size() < kFormulaSearchMax; ++i) {
        const CFormularContent* p = m_listFormula.GetAt(i);
        if (p && p->m_strName.Find(strText.GetString()) >= 0)
            mapOut.emplace(p->m_strName, std::make_pair(p->m_strName, p->m_strDescription));
    }
    return true;
}
