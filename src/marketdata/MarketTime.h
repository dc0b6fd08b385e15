#pragma once

// The market clock: the server time (seconds since 1970-01-01 00:00 UTC) of the feed's last server-time
// callback and the machine's tick count when it arrived; between callbacks it runs on the tick count. Both
// start at 0. Set on the feed's thread, read anywhere.

#include "platform/Types.h"

// Keeps the server time and the tick count at its arrival.
void SetMarketClock(DWORD dwServerTime, DWORD dwTickCount);
// The server time last received plus the whole seconds the tick count has advanced since (unsigned).
DWORD GetMarketTime();

// Seconds added to a market time before its calendar fields are taken in UTC. The feed's server-time callback
// sets it; it starts at 0.
void SetCalendarOffset(int nSeconds);
int GetCalendarOffset();
