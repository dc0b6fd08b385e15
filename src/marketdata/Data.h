#pragma once

// CData: the market-data hub. It owns the market-data stores (here the symbol dictionary and the watch lists;
// the other stores join it as they are built) and lives until the application's exit deletes it.

#include "marketdata/DataBase.h"
#include "marketdata/Dict.h"
#include "marketdata/KLineData.h"
#include "marketdata/ZiXuan.h"

class CData : public CDataBase {
public:
    static CData* GetInstance();
    // The application's exit.
    static void DeleteInstance();
    virtual ~CData();

    CDict m_dict;
    CZiXuan m_zixuan;
    CKLineData m_kline;

private:
    CData() = default;
};
