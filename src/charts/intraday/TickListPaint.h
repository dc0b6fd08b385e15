#pragma once

// What the tick list of the tick view (CFenBiWnd) and the full-page tick list (CFullFenBiWnd) draw alike: the
// colour of a tick's price against the tick before it, the up and down arrows, and the texts of a row (time,
// price, volume) and of the list's title. Interface thread only.

#include <memory>

#include "marketdata/DetailData.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"

// The arrow images: PNG resources 5645 (red up), 5647 (green down), 589 (green up) and 590 (red down), 7 x 13.
constexpr UINT IDR_TICK_ARROW_UP_RED = 5645;
constexpr UINT IDR_TICK_ARROW_DOWN_GREEN = 5647;
constexpr UINT IDR_TICK_ARROW_UP_GREEN = 589;
constexpr UINT IDR_TICK_ARROW_DOWN_RED = 590;

// The four arrow images of one list, loaded at construction.
class TickArrows {
public:
    TickArrows();
    TickArrows(const TickArrows&) = delete;
    TickArrows& operator=(const TickArrows&) = delete;

    // The up arrow for a positive change in points, the down arrow for a negative one, stretched into rc; nothing
    // for no change, and nothing at all unless all four images loaded. The user's up/down colour mode picks the
    // pair: set, red up and green down; clear, green up and red down.
    void Draw(CDC* pDC, const RECT& rc, int nChangeInPoints) const;
    bool Loaded() const;

private:
    std::unique_ptr<Gdiplus::Image> m_images[4]; // 5645, 590, 589, 5647
};

// The price digits of the code's dictionary entry (the first field of its trading-session record).
int TickColorDigits(int nCode);
// The colour of price p against the previous tick's price q with d digits: a rise beyond 10^-(d + 1) is theme
// 172 (173 with the up/down colour mode set), a fall beyond it 173 (172), anything else the flat theme 174; a
// price that is not a number is flat.
COLORREF TickPriceColor(int d, float p, float q);
// "HH:MM:SS" of the tick's server time in the display time zone; a time of 0 reads "00:00:00".
CString TickTimeText(DWORD dwTime);
// The price with the product's digits; "---" for a price that is not a finite number.
CString TickPriceText(float fPrice, int nDigits);
// The volume text ("---" for a volume that is not a finite number); for product kind 1 followed by two blanks and the
// tick's flag character (two more blanks when it has none).
CString TickVolumeText(const TickRow& tick, int nKind);
// The title of the tick lists (item 10 of the client configuration's texts) with its "(GMT+d)" part, when it has
// one, showing the display time zone's offset with its sign.
CString TickListTitle();
CString ReplaceGmtPart(const CString& title, int nOffsetHours);
// Product kinds 4 and 8 list no volumes.
inline bool TickKindHasVolume(int nKind) {
    return nKind != 4 && nKind != 8;
}
