#pragma once

// Process-wide start of the platform layer: creates the interface-thread application object once and
// starts the interface thread's message queue. The calling thread becomes the interface thread.
// Safe to call more than once; later calls return the existing state.
void PlatformInitApplication(int& argc, char** argv);

// Frees the windows destroyed so far. The toolkit frees a destroyed window's parts only on the way back to a
// running message loop; a program that never runs one (a fuzz target calling the windows in a loop) calls this
// between its rounds, with no window procedure on the stack.
void PlatformRunDeferredDeletions();

// TRUE once PlatformInitApplication has run in this process.
bool PlatformIsInitialised();

// The program is ending: threads waiting in SendMessage give up (0), and no new cross-thread send waits.
void PlatformBeginShutdown();
