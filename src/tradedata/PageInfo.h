#pragma once

// PageInfo: one page of the quote report, as the trade session lists them and the page strip shows them.

#include "platform/String.h"

// The tab's text and its kind (a 24-bit market-list key; 255 is the watch list).
struct PageInfo {
    CString strName;
    int nKind = -1;
};
