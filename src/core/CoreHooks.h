#pragma once

// The calls of the configuration and language singletons into the floors above core. The application registers
// them when it is made (app/CoreHooksSetup.h), before any configuration is read, and so does every test program;
// a call not registered does nothing and answers nothing (no list, no keys, 0, empty texts).

#include <utility>
#include <vector>

#include "platform/String.h"

// A report-column layout: (field, width in pixels) per column, in column order.
using ColumnLayout = std::vector<std::pair<int, int>>;

struct CoreHooks {
    // The column catalogue's stored list of a layout blob (108-113): false when it keeps none for the blob; else
    // the list's columns go to pOut when given.
    bool (*getStoredColumns)(int nBlob, ColumnLayout* pOut) = nullptr;
    // The column catalogue's stored list of the blob (when it keeps one) becomes these columns.
    void (*setStoredColumns)(int nBlob, const ColumnLayout& columns) = nullptr;
    // The keys of the market lists the market-data store holds.
    std::vector<int> (*marketListKeys)() = nullptr;
    // The watch lists after a login (the user's blocks, then the back office's list): 1 when the back office
    // answered, else 0.
    int (*loadWatchLists)() = nullptr;
    // The name and the password entered at the login.
    CString (*enteredName)() = nullptr;
    CString (*enteredPassword)() = nullptr;
    // The product dictionary names products by the product-name mode (0 simplified, 1 traditional, 2 English).
    void (*selectNameLanguage)(int nNameMode) = nullptr;
};

void SetCoreHooks(const CoreHooks& hooks);
const CoreHooks& GetCoreHooks();
