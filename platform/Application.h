#pragma once

// Process-wide start of the platform layer: creates the interface-thread application object once.
// Safe to call more than once; later calls return the existing state.
void PlatformInitApplication(int& argc, char** argv);

// TRUE once PlatformInitApplication has run in this process.
bool PlatformIsInitialised();
