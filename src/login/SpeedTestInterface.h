#pragma once

// The server speed test's interface: made by the application's start-up, null before it and after exit. The
// login and the main frame ask it for the fastest servers. Interface thread only.

class ITestServerPerformance;

extern ITestServerPerformance* g_pTestServerPerformance;
