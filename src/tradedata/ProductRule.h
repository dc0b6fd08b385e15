#pragma once

// CKBItem: the display rule of a product (digits, whether it may be listed, its names and code), filled by the
// trade-data store's rule lookup (CTradeData::GetQuoteFormatRule) and read by the market-data store and the
// keyboard wizard.

#include "platform/String.h"

class CKBItem {
public:
    CKBItem() = default;
    ~CKBItem() = default;

    int m_nDigits = 2;
    int m_nShow = 0; // 1: the product may be listed
    int m_nState = 0;
    CString m_strName;
    CString m_strDispName;
    CString m_strCode;
    int m_nPipsRatio = 1;
    int m_nReserved = 0;
};
