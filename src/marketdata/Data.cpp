#include "marketdata/Data.h"

namespace {
CData* g_pData = nullptr;
}

CData* CData::GetInstance() {
    if (g_pData == nullptr)
        g_pData = new CData(); // owned by the singleton variable; deleted by DeleteInstance
    return g_pData;
}

void CData::DeleteInstance() {
    delete g_pData;
    g_pData = nullptr;
}

CData::~CData() = default;
