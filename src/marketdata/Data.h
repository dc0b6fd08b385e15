#pragma once

// CData: the market-data hub. It owns the market-data stores (here the symbol dictionary and the watch lists;
// the other stores join it as they are built) and lives until the application's exit deletes it.

#include <map>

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
    // Market-list key (24 bits; 255 is the watch-list page) to the position of each code id in that list.
    std::map<int, std::map<int, int>> m_mapMarketList;

private:
    CData() = default;
};
