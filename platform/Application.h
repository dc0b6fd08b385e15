#pragma once

// Process-wide start of the platform layer: creates the interface-thread application object once and
// starts the interface thread's message queue. The calling thread becomes the interface thread.
// Safe to call more than once; later calls return the existing state.
void PlatformInitApplication(int& argc, char** argv);

// Frees the windows destroyed so far. The toolkit frees a destroyed window's parts only on the way back to a
// running message loop; a program that never runs one (a fuzz target calling the windows in a loop) calls this
// between its rounds, with no window procedure on the stack.
void PlatformRunDeferredDeletions();

// Run by PlatformInitApplication before the toolkit starts. With no session bus to reach (no address in
// DBUS_SESSION_BUS_ADDRESS and no socket "bus" in XDG_RUNTIME_DIR), the bus library would start a bus for the program
// at its first call (a fork of the whole process running a helper), which the toolkit waits for when it first looks
// for the desktop's accessibility and tray services; a bus started so carries neither. The address is then set to
// one refused at once. An address already given, or a bus at its standard place, is left as it is.
void PlatformKeepFromStartingASessionBus();

// TRUE once PlatformInitApplication has run in this process.
bool PlatformIsInitialised();

// The program is ending: threads waiting in SendMessage give up (0), and no new cross-thread send waits.
void PlatformBeginShutdown();
