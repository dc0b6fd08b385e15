#pragma once

// Registers the configuration's and the language's calls into the floors above core (core/CoreHooks.h): the report-
// column catalogue and the market lists of the market-data store, the watch lists after a login, the login's entered
// name and password, and the product dictionary's name language. The application object does it when it is made;
// a test program does it before its tests run.
void InstallCoreHooks();
