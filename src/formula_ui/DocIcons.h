#pragma once

// The four document icons the indicator and formula trees show, 16 x 16 and masked; filled by the document's
// constructor (CStockDoc). Interface thread only.

#include "platform/Gdi.h"

extern CImageList g_imgDocIcons;
