#pragma once

// Texts of the trade windows by number, taken from the language library each time they are needed.

#include <vector>

#include "core/Config.h"
#include "platform/String.h"
#include "textres/TextRes.h"
#include "tradectrl/TypedNumber.h"

inline CString TicketText(UINT nId) {
    return CTextRes::GetInstance()->LoadStringW(nId);
}

// A label and its colon: the full-width colon after a Chinese word, ": " after an English one.
inline CString TicketLabel(UINT nId) {
    return TicketText(nId) + (CTextRes::GetInstance()->GetLangType() == 2 ? u": " : u"：");
}

// The button of a failure page that goes back to the input ("返回" in Chinese, "Back" in English).
constexpr UINT TEXT_BACK_BUTTON = 63766;

// The names of the trade windows' number boxes, as the refusal of a box that holds no number names them.
constexpr UINT TEXT_BOX_PRICE = 46210;
constexpr UINT TEXT_BOX_LOTS = 61524;
constexpr UINT TEXT_BOX_STOP_LOSS = 46162;
constexpr UINT TEXT_BOX_TAKE_PROFIT = 46165;
constexpr UINT TEXT_BOX_RANGE = 61521;

// The refusal of a box whose text is not one number of the box's form (ReadTypedNumber, no sign), naming the box:
// "The Lots box does not hold a number. Please type it again.", or for a number with more decimals than a box with
// decimals takes the text that says so (a whole-number box, a range, holds no number then). Empty when the text is
// such a number.
inline CString TypedNumberRefusal(const CString& text, int nDecimals, UINT nBoxName) {
    constexpr UINT kNotANumber = 63630;
    constexpr UINT kTooManyDecimals = 63631;
    CString refusal;
    if (ReadTypedNumber(text, nDecimals, false))
        return refusal;
    if (nDecimals > 0 && ReadTypedNumber(text, kTypedNumberAnyDecimals, false))
        refusal.Format(TicketText(kTooManyDecimals), TicketText(nBoxName), nDecimals);
    else
        refusal.Format(TicketText(kNotANumber), TicketText(nBoxName));
    return refusal;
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
