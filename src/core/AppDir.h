#pragma once

// The program folder, root of nearly every file path of the program.

#include "platform/String.h"

// Folder of the running executable, in its long form, with its trailing '/'.
CString GetAppDir();
