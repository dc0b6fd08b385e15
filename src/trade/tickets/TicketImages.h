#pragma once

// The pictures the trade windows draw on their panels (order ticket, close, stop-loss/take-profit and one-click
// windows): loaded once, on first use, and kept for the program's life. Interface thread only.

#include "platform/GdiPlus.h"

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
