#pragma once

// Process-wide start of the platform layer: creates the interface-thread application object once and
// starts the interface thread's message queue. The calling thread becomes the interface thread.
// Safe to call more than once; later calls return the existing state.
void PlatformInitApplication(int& argc, char** argv);

// TRUE once PlatformInitApplication has run in this process.
bool PlatformIsInitialised();

// The program is ending: threads waiting in SendMessage give up (0), and no new cross-thread send waits.
void PlatformBeginShutdown();
