// The colours, arrows and texts the two tick lists share.

#include "charts/intraday/TickListPaint.h"

#include <cmath>
#include <iterator>

#include "core/ClientConfig.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "marketdata/ServerClock.h"
#include "marketdata/TradeSessions.h"
#include "core/ColorManager.h"
#include "ui/skin/SkinImage.h"

namespace {

// Draw picks images by position in this list: even slots point up and odd slots point down.
// Reordering the ids means changing the indexes in Draw as well.
constexpr UINT kArrowIds[4] = {IDR_TICK_ARROW_UP_RED, IDR_TICK_ARROW_DOWN_RED, IDR_TICK_ARROW_UP_GREEN,
                               IDR_TICK_ARROW_DOWN_GREEN};

bool RedForRise() {
    return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
}

} // namespace

TickArrows::TickArrows() {
    for (int i = 0; i < 4; ++i) {
        Gdiplus::Image* image = nullptr;
        // The slot's unique_ptr takes ownership of the loaded image. A failed load leaves the slot
        // null, which Loaded reports as false.
        if (LoadPngResource(kArrowIds[i], image))
            m_images[i].reset(image);
    }
}

bool TickArrows::Loaded() const {
    for (const auto& image : m_images)
        if (!image || image->GetLastStatus() != Gdiplus::Ok)
            return false;
    return true;
}

void TickArrows::Draw(CDC* pDC, const RECT& rc, int nChangeInPoints) const {
    if (nChangeInPoints == 0 || !Loaded())
        return;
    // [0] 5645 red up, [1] 590 red down, [2] 589 green up, [3] 5647 green down.
    const bool up = nChangeInPoints > 0;
    // Rise and fall take slots 0 and 3 with the colour mode set, and slots 2 and 1 with it clear.
    // A change of -5 with the mode set therefore draws slot 3.
    Gdiplus::Image* image =
        RedForRise() ? (up ? m_images[0] : m_images[3]).get() : (up ? m_images[2] : m_images[1]).get();
    DrawPngImageStretched(pDC, image, rc.left, rc.top, rc.right, rc.bottom);
}

int TickColorDigits(int nCode) {
    TradeSessionRecord record;
    CData::GetInstance()->GetTradeSessions(0, nCode, &record);
    return record.nType;
}

COLORREF TickPriceColor(int d, float p, float q) {
    CColorManager* colours = CColorManager::GetInstance();
    // With d = 2 the threshold is 0.001, so 1.25 to 1.26 gets a colour, while the tiny difference
    // that float storage leaves between equal prices stays flat.
    const double t = std::pow(10.0, -(d + 1));
    const double change = static_cast<double>(p) - static_cast<double>(q);
    if (!std::isfinite(change) || std::fabs(change) <= t)
        return colours->GetColor(174);
    const bool rise = change > 0;
    if (RedForRise())
        return colours->GetColor(rise ? 173 : 172);
    return colours->GetColor(rise ? 172 : 173);
}

CString TickTimeText(DWORD dwTime) {
    TimeParts parts;
    if (dwTime != 0)
        ServerTimeToLocal(dwTime, &parts);
    CString text;
    text.Format(u"%02d:%02d:%02d", parts.nHour, parts.nMinute, parts.nSecond);
    return text;
}

CString TickPriceText(float fPrice, int nDigits) {
    CString text(u"---");
    if (std::isfinite(fPrice))
        FormatPriceText(text, nDigits, fPrice, false);
    return text;
}

CString TickVolumeText(const TickRow& tick, int nKind) {
    CString text(u"---");
    if (std::isfinite(tick.fVolume))
        FormatVolumeText(text, tick.fVolume);
    // These blanks follow the volume for every kind. Only kind 1 goes on to add the flag.
    text += u"  ";
    if (nKind == 1) {
        // Only the low byte of nValue is the flag: 0x0141 gives the character 0x41, 'A'.
        const char16_t flag = static_cast<char16_t>(tick.nValue & 0xFF);
        if (flag == 0)
            text += u"  ";
        else
            text += CString(flag);
    }
    return text;
}

CString ReplaceGmtPart(const CString& title, int nOffsetHours) {
    constexpr char16_t pattern[] = u"(GMT+d)";
    const int at = title.Find(pattern);
    if (at < 0)
        return title;
    CString zone;
    zone.Format(u"(GMT%+d)", nOffsetHours);
    // The array size counts the terminating zero, so 8 - 1 skips the 7 characters of the pattern.
    // Everything after it in the title is kept, and an offset of 2 reads "(GMT+2)".
    return title.Left(at) + zone + title.Mid(at + static_cast<int>(std::size(pattern)) - 1);
}

CString TickListTitle() {
    return ReplaceGmtPart(CClientConfig::GetInstance()->GetText(10), GetDisplayTimeZone());
}
