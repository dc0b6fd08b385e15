#pragma once

// The screens of the desktop, one by one.

#include "platform/Types.h"

// The work area of the screen that holds a point of the desktop; FALSE when no screen holds it.
BOOL GetWorkAreaAt(POINT pt, RECT* pWork);
