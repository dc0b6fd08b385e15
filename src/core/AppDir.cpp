/*
 * Gives callers the program folder, exactly as the platform layer reports it.
 */
#include "core/AppDir.h"

#include "platform/FileSystem.h"

CString GetAppDir() {
    return GetProgramDir();
}
