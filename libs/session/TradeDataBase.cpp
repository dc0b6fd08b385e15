/*
 * Stores the login name and hands it out by value.
 */
#include "session/TradeDataBase.h"

CString CTradeDataBase::GetLoginName() const {
    return m_strLoginName;
}

void CTradeDataBase::SetLoginName(const CString& name) {
    m_strLoginName = name;
}
