#pragma once

// The figures a trader may type into any number box of the trade windows, and what each box must make of them:
// refused as no number, with the box named, or taken whole (never the number its first characters make).

#include <string>

#include "platform/Encoding.h"
#include "platform/String.h"
#include "textres/TextRes.h"

namespace typed_figures {

struct Figure {
    const char16_t* text;
    // One number in a box that takes decimals: " 0.5 " (the blanks around it are dropped). Every other figure is no
    // number in any box; " 0.5 " is none in a whole-number box. The empty text is no number unless the box's empty
    // text means "not set" (a stop level).
    bool numberWithDecimals;
};

inline constexpr Figure kFigures[] = {
    {u"0.50.01", false}, {u"1e2", false},  {u"0x10", false},   {u"0,5", false}, {u"５", false},
    {u" 0.5 ", true},    {u"-0.1", false}, {u"0.5abc", false}, {u"", false},
};

// "The Lots box does not hold a number. Please type it again." in the program's language, for the box's name.
inline CString NotANumber(UINT nBoxName) {
    CString text;
    text.Format(CTextRes::GetInstance()->LoadStringW(63630), CTextRes::GetInstance()->LoadStringW(nBoxName));
    return text;
}

inline std::string Shown(const char16_t* text) {
    return "\"" + CStringToUtf8(CString(text)) + "\"";
}

} // namespace typed_figures
