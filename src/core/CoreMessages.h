#pragma once

// Private window messages of the application core.

#include "platform/Messages.h"

// A download job has ended: wParam 1 when the target file now holds the complete reply, 0 when the download
// failed (the previous file is untouched); lParam the caller's request type. Posted by the job's worker.
constexpr UINT WM_DOWNLOAD_COMPLETE = WM_USER + 200;
