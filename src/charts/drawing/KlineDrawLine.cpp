#include "charts/drawing/KlineDrawLine.h"

#include <ctime>
#include <utility>

#include "charts/drawing/DrawChartKind.h"
#include "charts/drawing/DrawTools.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/ServerClock.h"
#include "ui/widgets/VirtualScreen.h"

CDrawLineHitZone CKlineDrawLine::s_hotZone;
std::int64_t g_tSnailCalendarBase = 0;

namespace {

constexpr int kCalendarColumns = 4;
constexpr int kCalendarRows = 9;
constexpr int kCalendarCellWidth = 53;
constexpr int kCalendarLine = 13;
constexpr std::int64_t kDay = 86400;
// The configuration colour of the tick list's time column, which the box is drawn in.
constexpr int kCalendarSchemeColor = 5;

// Days from the previous row's date (from the base for the first row), per column.
constexpr int kCycleDays[kCalendarRows][kCalendarColumns] = {
    {25, 29, 87, 58}, {10, 12, 37, 24}, {8, 10, 28, 19},   {13, 15, 44, 30},  {15, 17, 52, 34},
    {19, 23, 69, 46}, {25, 29, 86, 57}, {31, 37, 109, 73}, {40, 47, 140, 93},
};
// The column titles (Sun, Moon, Mer2, Mer1) in the interface's language.
constexpr UINT kCycleTitleTexts[kCalendarColumns] = {64960, 64961, 64962, 64963};

bool IsFanOrCycle(int nType) {
    return nType == 5 || nType == 7 || nType == 11 || nType == 12 || nType == 14;
}

} // namespace

bool CKlineDrawLine::OrderForShape(const CDrawLineHitZone& zone, CDrawLineHitZone& ordered) const {
    if (!IsFanOrCycle(zone.nType) || zone.pt2.x >= zone.pt1.x)
        return false;
    ordered = zone;
    std::swap(ordered.pt1, ordered.pt2);
    return true;
}

COLORREF CKlineDrawLine::TextInk(COLORREF cr) const {
    return XorColor(cr, DrawBackgroundColor());
}

void CKlineDrawLine::DrawAll(CDC* pDC) {
    if (g_bSnailCalendarShown && GetPane() == 0)
        DrawSnailCalendar(pDC, g_tSnailCalendarBase, CalendarColor());
    CFenShiDrawLine::DrawAll(pDC);
}

COLORREF CKlineDrawLine::CalendarColor() {
    const CConfig* config = CConfig::GetInstance();
    return config ? config->m_clrScheme[kCalendarSchemeColor] : RGB(192, 192, 192);
}

CString CKlineDrawLine::CalendarDate(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    if (localtime_r(&tt, &parts) == nullptr)
        return CString();
    char text[64] = {};
    if (std::strftime(text, sizeof(text), "%Y-%m-%d", &parts) == 0)
        return CString();
    const CString date(text);
    return date.GetLength() > 8 ? date.Right(8) : date;
}

// The chart's bars are stamped by the server's clock, which runs apart from the machine's (a demo platform's
// clock may stand months away): the calendar counts from the server's now, the machine's only before the server
// has told its time.
std::int64_t CKlineDrawLine::CalendarNow() {
    const std::int64_t server = GetServerTime();
    return server > 0 ? server : static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t CKlineDrawLine::CalendarCell(std::int64_t tBase, int nColumn, int nRow) {
    std::int64_t t = tBase;
    for (int r = 0; r <= nRow && r < kCalendarRows; ++r)
        t += kCycleDays[r][nColumn] * kDay;
    return t;
}

void CKlineDrawLine::DrawSnailCalendar(CDC* pDC, std::int64_t tBase, COLORREF cr) {
    if (pDC == nullptr)
        return;
    const int left = GetPlotRect().left, top = GetPlotRect().top;
    RECT box{left, top, left + kCalendarWidth, top + kCalendarHeight};
    if (CDrawChartKind* chart = GetChart()) {
        CVirtualScreen* screen = chart->GetScreen();
        if (screen && !screen->IsWndDirty(1, chart->GetWidget(), &box))
            return;
    }
    // On the chart's ground: the candles under the box do not run through the dates.
    pDC->FillSolidRect(&box, DrawBackgroundColor());
    CPen pen(PS_SOLID, 1, cr);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
    pDC->Rectangle(&box);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);

    CFont font;
    CFont* oldFont = font.CreateFontIndirect(&GetLabelFont()) ? pDC->SelectObject(&font) : nullptr;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    // The dates are figures: they read on the box's ground whatever colour the scheme gives the calendar.
    const COLORREF oldColour = pDC->SetTextColor(LegibleOnFill(cr, DrawBackgroundColor()));
    constexpr UINT kCell = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    const std::int64_t base = tBase != 0 ? tBase : CalendarNow();
    RECT header{left, top, left + kCalendarWidth, top + kCalendarLine};
    pDC->DrawText(CalendarDate(base), &header, kCell);
    for (int c = 0; c < kCalendarColumns; ++c) {
        const int x = left + kCalendarCellWidth * c;
        RECT title{x, top + kCalendarLine, x + kCalendarCellWidth, top + 2 * kCalendarLine};
        pDC->DrawText(LoadLangText(kCycleTitleTexts[c]), &title, kCell);
        for (int r = 0; r < kCalendarRows; ++r) {
            const int y = top + 2 * kCalendarLine + kCalendarLine * r;
            RECT cell{x, y, x + kCalendarCellWidth, y + kCalendarLine};
            pDC->DrawText(CalendarDate(CalendarCell(base, c, r)), &cell, kCell);
        }
    }
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
    if (oldFont)
        pDC->SelectObject(oldFont);
}
