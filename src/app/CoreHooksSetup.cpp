/*
 * Gives core its way up to the market-data store, the back-office API, the login object and the
 * product dictionary: the functions are put in one CoreHooks table, which InstallCoreHooks passes
 * to SetCoreHooks. Each hook fetches its singleton when it is called, so installing the table
 * touches none of them.
 */
#include "app/CoreHooksSetup.h"

#include "core/CoreHooks.h"
#include "login/BackOfficeApi.h"
#include "login/Logic.h"
#include "marketdata/Data.h"
#include "marketdata/StockPublic.h"

namespace {

bool GetStoredColumns(int nBlob, ColumnLayout* pOut) {
    // False means that no list exists for nBlob. A null pOut just asks that question; otherwise
    // entries are appended after what pOut already holds.
    const ColumnList* list = CStockPublic::GetInstance()->GetStoredColumns(nBlob);
    if (!list)
        return false;
    if (pOut)
        for (const ColumnEntry& e : *list)
            pOut->emplace_back(e.nField, e.nWidth);
    return true;
}

void SetStoredColumns(int nBlob, const ColumnLayout& columns) {
    ColumnList* list = CStockPublic::GetInstance()->GetStoredColumns(nBlob);
    if (!list)
        return;
    // The store's own list is rewritten in place, so an empty layout leaves it empty.
    list->clear();
    for (const auto& [field, width] : columns)
        list->push_back(ColumnEntry{field, width});
}

int LoadWatchLists() {
    CZiXuan& watch = CData::GetInstance()->m_zixuan;
    watch.AddBlock(ZIXUAN_WATCH_BLOCK);
    watch.AddBlock(ZIXUAN_HELD_BLOCK);
    // The user's own blocks as the last Clear saved them; a non-empty back-office list then replaces the
    // watch list's codes.
    watch.LoadBlocks();
    std::vector<int> codes;
    const bool ok = CBackOfficeApi::GetInstance()->ListSelfChoose(codes);
    if (ok && !codes.empty())
        watch.AddCodes(ZIXUAN_WATCH_BLOCK, codes);
    // An empty answer still counts as success; the codes from LoadBlocks then stay.
    return ok ? 1 : 0;
}

} // namespace

void InstallCoreHooks() {
    CoreHooks hooks;
    hooks.getStoredColumns = &GetStoredColumns;
    hooks.setStoredColumns = &SetStoredColumns;
    hooks.marketListKeys = [] { return CData::GetInstance()->GetMarketListKeys(); };
    hooks.loadWatchLists = &LoadWatchLists;
    hooks.enteredName = [] { return logic::GetInstance()->GetEnteredName(); };
    hooks.enteredPassword = [] { return logic::GetInstance()->GetPassword(); };
    hooks.selectNameLanguage = [](int nNameMode) {
        CData::GetInstance()->m_dict.SelectNameLanguage(ProductNameLanguage(nNameMode));
    };
    SetCoreHooks(hooks);
}
