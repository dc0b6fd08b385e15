/*
 * Maps a price direction to a theme colour, reading the user's colour mode on each call so that a
 * changed habit applies at once.
 */
#include "trade/panes/DirectionColor.h"

#include "core/UserUsageHabit.h"
#include "core/ColorManager.h"

COLORREF DirectionColor(int nDirection) {
    const int redForRise = CUserUsageHabit::GetInstance()->m_nUpDownColorMode;
    if (nDirection == 1)
        return CColorManager::GetInstance()->GetUpColor(redForRise);
    if (nDirection == 2)
        return CColorManager::GetInstance()->GetDownColor(redForRise);
    return 0;
}
