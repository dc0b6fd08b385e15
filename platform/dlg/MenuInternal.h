#pragma once

// Platform-internal: reaching the pop-up menu being tracked (tests choose an item the way a click does).

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace menuimpl {
// Chooses the item with the command id in the innermost open pop-up (or one of its open sub-menus), as a
// click would. FALSE when no menu is open or the item is missing, grayed or a pop-up.
bool ChooseOpenMenuItem(UINT nID);
// The pixels of the innermost open pop-up as it is drawn (32-bit, top row first). FALSE when none is open.
bool GrabOpenMenu(std::vector<std::uint32_t>& pixels, int& width, int& height);
// TRUE while TrackPopupMenu waits with its pop-up shown.
bool IsMenuOpen();
} // namespace menuimpl
