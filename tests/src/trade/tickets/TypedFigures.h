#pragma once

// The figures a trader may type into any number box of the trade windows, and what each box must make of them:
// refused as no number, with the box named, or taken whole (never the number its first characters make).

#include <string>

#include "platform/Encoding.h"
#include "platform/String.h"
#include "platform/Wnd.h"
#include "platform/wnd/Keyboard.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "textres/TextRes.h"

namespace typed_figures {

struct Figure {
    const char16_t* text;
    // One number in a box that takes decimals: "0.5". Every other figure is no number in any box (" 0.5 " too: a
    // blank is no part of a figure); "0.5" is none in a whole-number box. The empty text is no number unless the
    // box's empty text means "not set" (a stop level).
    bool numberWithDecimals;
};

inline constexpr Figure kFigures[] = {
    {u"0.50.01", false}, {u"1e2", false},  {u"0x10", false},   {u"0,5", false}, {u"５", false},
    {u" 0.5 ", false},   {u"-0.1", false}, {u"0.5abc", false}, {u"", false},   {u"0.5", true},
};

// "The Lots box does not hold a number. Please type it again." in the program's language, for the box's name.
inline CString NotANumber(UINT nBoxName) {
    CString text;
    text.Format(CTextRes::GetInstance()->LoadStringW(63630), CTextRes::GetInstance()->LoadStringW(nBoxName));
    return text;
}

// The box's text erased key by key (End, then Backspace for each character), then the figure typed key by key into
// the window that has the keys, as the keyboard types them (Shift held for a shifted character); a character no key of
// the layout types ("５") comes as an input method gives it, one WM_CHAR, and so does a blank: the layer's synthetic
// Space key types two into a text box (the X keyboard's types one, as DesktopMalformedNumbersOnX shows).
inline void TypeOverWithKeys(const char16_t* text) {
    auto press = [](UINT vk, UINT flags = 0) {
        SimulateKeyInput(vk, TRUE, flags);
        SimulateKeyInput(vk, FALSE, flags);
    };
    CWnd* focus = CWnd::GetFocus();
    CString held;
    if (focus)
        focus->GetWindowText(held);
    press(VK_END);
    for (int i = 0; i < held.GetLength(); ++i)
        press(VK_BACK);
    for (const char16_t* c = text; *c; ++c) {
        const SHORT scan = *c < 0x80 && *c != u' ' ? VkKeyScan(static_cast<TCHAR>(*c)) : -1;
        if (scan == -1) {
            if (CWnd* now = CWnd::GetFocus())
                now->SendMessage(WM_CHAR, *c, 1);
        } else if (scan & 0x100) {
            SimulateKeyInput(VK_SHIFT, TRUE, MK_SHIFT);
            press(static_cast<UINT>(scan & 0xFF), MK_SHIFT);
            SimulateKeyInput(VK_SHIFT, FALSE);
        } else {
            press(static_cast<UINT>(scan & 0xFF));
        }
        PumpFor(5);
    }
    PumpFor(20);
}

inline std::string Shown(const char16_t* text) {
    return "\"" + CStringToUtf8(CString(text)) + "\"";
}

} // namespace typed_figures
