/*
 * Loads the trade windows' pictures from PNG resources the first time the set is asked for, hands
 * out that one set from then on, and adds two painting helpers: a line of text and the rise/fall
 * colour test.
 */
#include "trade/tickets/TicketImages.h"

#include "core/UserUsageHabit.h"
#include "ui/skin/SkinImage.h"

TicketImages::TicketImages() {
    LoadPngResource(459, rose);
    LoadPngResource(460, fell);
    LoadPngResource(681, roseSwapped);
    LoadPngResource(680, fellSwapped);
    LoadPngResource(503, success);
    LoadPngResource(501, failure);
    LoadPngResource(499, timeout);
    const UINT ids[4] = {463, 464, 461, 462};
    for (int i = 0; i < 4; ++i)
        LoadPngResource(ids[i], radios[i]);
}

TicketImages& GetTicketImages() {
    static TicketImages images;
    return images;
}

void DrawTicketLine(CDC* pDC, CFont* pFont, const CString& text, const CRect& rc, COLORREF clr, UINT nFormat) {
    CFont* old = pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(clr);
    // DrawText takes a rectangle it may write to, so it works on a copy.
    CRect r = rc;
    pDC->DrawText(text, &r, nFormat);
    // The caller's font goes back; the background mode and text colour stay changed.
    pDC->SelectObject(old);
}

bool TicketRedForRise() {
    int theme = 0, chart = 0, mode = 0;
    CUserUsageHabit::GetInstance()->GetDefaultModes(theme, chart, mode);
    return mode != 0;
}
