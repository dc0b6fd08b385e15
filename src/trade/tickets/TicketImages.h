#pragma once

// What the trade windows (order ticket, close, stop-loss/take-profit and one-click windows) draw their panels with:
// the pictures, loaded once on first use and kept for the program's life, and one line of text. Interface thread
// only.

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"

struct TicketImages {
    Gdiplus::Image* rose = nullptr; // the price tile's up and down arrows, and their swapped-colour forms
    Gdiplus::Image* fell = nullptr;
    Gdiplus::Image* roseSwapped = nullptr;
    Gdiplus::Image* fellSwapped = nullptr;
    Gdiplus::Image* success = nullptr; // the result headings
    Gdiplus::Image* failure = nullptr;
    Gdiplus::Image* timeout = nullptr; // also the waiting heading
    Gdiplus::Image* radios[4] = {};    // the radio faces
    TicketImages();
};

TicketImages& GetTicketImages();

// One line of text in the font and colour, transparent; by default vertically centred, left-aligned and cut with an
// ellipsis.
constexpr UINT kTicketLineFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT;
void DrawTicketLine(CDC* pDC, CFont* pFont, const CString& text, const CRect& rc, COLORREF clr,
                    UINT nFormat = kTicketLineFormat);

// The user's rise/fall colour mode: true when rising values are drawn red (colour entry 173) and falling green.
bool TicketRedForRise();
