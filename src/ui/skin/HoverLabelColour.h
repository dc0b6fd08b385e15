#pragma once

// The amber of the chart hover boxes' change-ratio and amplitude labels.

#include "core/ColorManager.h"

// RGB(199,142,31) on the dark box; on the light box's near-white fill that amber reads under 3:1, so the light
// theme takes a deeper one (4.5:1).
inline COLORREF HoverAmberLabel() {
    return CColorManager::GetInstance()->m_nTheme == 1 ? RGB(160, 105, 0) : RGB(199, 142, 31);
}
