// Every end-to-end test runs in a process of its own and in a program folder of its own, made before the test
// program's first look at its folder: no other test process fills, locks or empties it while it runs.

#include "support/ProgramFiles.h"

namespace {
const OwnProgramFolder g_ownProgramFolder;
}
