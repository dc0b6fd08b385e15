#pragma once

// CFenbiView: the tick view, the business window of kind 12 beside the main chart host of the default page. This
// far it keeps what the main view asks of it: the product it shows (SetSymbol, SetSymbolWithKind with the
// product's three type bytes) and its 136-byte state record (the 24-byte header, then 112 zero bytes that are
// not read back; the product is not stored). The one-click trade panel and the tick lists come with the tick
// charts; until then it paints as an empty pane. Interface thread only.

#include <vector>

#include "ui/frame/BusinessWnd.h"

class CFenbiView : public IBusinessWnd {
public:
    static constexpr int kStateSize = 136;

    int GetType() override { return 12; }
    std::vector<BYTE> SaveState() override;
    int GetSaveSize() override { return 1 + kStateSize; }

    void SetSymbol(int nCodeId);
    void SetSymbolWithKind(int nCodeId, const BYTE cType[3]);
    int GetSymbol() const { return m_nCodeId; }

    int m_nCodeId = 0;
    BYTE m_cType[4] = {0, 0, 0, 0};
};
