#pragma once

// Texts of the trade windows by number, taken from the language library each time they are needed.

#include <vector>

#include "core/Config.h"
#include "platform/String.h"
#include "textres/TextRes.h"

inline CString TicketText(UINT nId) {
    return CTextRes::GetInstance()->LoadStringW(nId);
}

// A label and its colon: the full-width colon after a Chinese word, ": " after an English one.
inline CString TicketLabel(UINT nId) {
    return TicketText(nId) + (CTextRes::GetInstance()->GetLangType() == 2 ? u": " : u"：");
}

// The colour of the time-out notice's hint lines: cyan on the dark skin; on the white skin, where cyan reads 1.25:1,
// a deep cyan of 5.8:1.
inline COLORREF TimeoutHintColour() {
    return CConfig::GetInstance()->IsWhiteTheme() ? RGB(0, 110, 140) : RGB(0, 255, 255);
}

// The cyan lines of a time-out notice, below its red first line (text 62141): the first 5 characters of text 62144;
// its last 9 followed by text 62147; texts 62150 and 62153; the first 20 characters of text 62500; its last 8
// followed by the first 12 of text 62503; the last 6 of text 62503. The texts are worded so that each cut falls
// between words and nothing but blanks is left out.
inline std::vector<CString> TimeoutHintLines() {
    const CString t144 = TicketText(62144);
    const CString t500 = TicketText(62500);
    const CString t503 = TicketText(62503);
    return {t144.Left(5),  t144.Right(9) + TicketText(62147), TicketText(62150), TicketText(62153),
            t500.Left(20), t500.Right(8) + t503.Left(12),     t503.Right(6)};
}
