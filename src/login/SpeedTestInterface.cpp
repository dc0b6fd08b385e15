/*
 * Defines the shared speed test pointer, which starts out null.
 */
#include "login/SpeedTestInterface.h"

ITestServerPerformance* g_pTestServerPerformance = nullptr;
