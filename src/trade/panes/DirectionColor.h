#pragma once

// The colour of a price direction as the account panes and the quote lists show it.

#include "platform/Types.h"

// 1 (rise) the rise colour, 2 (fall) the fall colour of the current theme (theme colours 172 and 173, swapped
// by the red-for-rise habit); any other direction 0.
COLORREF DirectionColor(int nDirection);
