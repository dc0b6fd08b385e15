#pragma once

// Texts of the trade windows by number, taken from the language library each time they are needed.

#include "platform/String.h"
#include "textres/TextRes.h"

inline CString TicketText(UINT nId) {
    return CTextRes::GetInstance()->LoadStringW(nId);
}
