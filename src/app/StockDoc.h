#pragma once

// CStockDoc: the single document of the program. It holds no data (the stores of the market-data and trade-data
// models do); its constructor fills the document icons that the indicator and formula dialogs show.

#include "platform/Gdi.h"
#include "platform/WinApp.h"

class CStockDoc : public CDocument {
    DECLARE_DYNCREATE(CStockDoc)

public:
    CStockDoc();

private:
    CBitmap m_bitmap; // only used while the constructor loads the icons
};
