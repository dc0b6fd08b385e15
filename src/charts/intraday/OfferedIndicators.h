#pragma once

// The indicator names offered on the time-share and on the tick chart: filled by the application's start-up from
// the default indicator lists, read by the charts' indicator menus and switch strip. Interface thread only.

#include <list>

#include "platform/String.h"

extern std::list<CString> g_lstFenShiIndicators;
extern std::list<CString> g_lstTickIndicators;
