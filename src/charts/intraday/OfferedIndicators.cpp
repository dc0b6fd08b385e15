/*
 * Gives both shared name lists their single definition; they start empty.
 */
#include "charts/intraday/OfferedIndicators.h"

std::list<CString> g_lstFenShiIndicators;
std::list<CString> g_lstTickIndicators;
