// The right column's quote panel: its rows per product kind, their texts and colours, and painting.

#include "charts/host/MarketWnd.h"

#include <span>

#include "charts/kline/ChartPaint.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"

namespace {

// Positions in the quote's number block (four bytes each).
constexpr int kClose = 0;
constexpr int kOpen = 1;
constexpr int kHigh = 2;
constexpr int kLow = 3;
constexpr int kPrice = 4;
constexpr int kCurVolume = 5;
constexpr int kVolume = 6;
constexpr int kAmount = 7;
constexpr int kChange = 8;
// The only number here read as an integer: OnQuoteChanged takes it with GetInt at byte 52 (4 *
// 13), while BuildRows reads its numbers as floats.
constexpr int kTime = 13;

enum class Fmt { Price, Change, Ratio, Ratio100, Volume, VolumeOrDash, TwoDecimals, OneDecimal, Percent };
enum class Clr { VsClose, Sign, RatioSign, Volume, Default };

// One table line: the text id of the label, the index of the number in the quote (BuildRows
// multiplies it by four to get the byte offset), how the number is written and how it is coloured.
// The order of a table is the order on screen, since OnDraw puts even entries in the left column
// and odd ones in the right.
struct RowRule {
    UINT nLabel;
    int nNumber;
    Fmt fmt;
    Clr clr;
};

constexpr RowRule kKind4Rows[] = {
    {6031, kPrice, Fmt::Price, Clr::VsClose}, {6032, kChange, Fmt::Change, Clr::Sign},
    {6033, kClose, Fmt::Price, Clr::Default}, {6034, 16, Fmt::Ratio, Clr::RatioSign},
    {6035, 17, Fmt::Ratio100, Clr::Volume},   {6036, kOpen, Fmt::Price, Clr::VsClose},
    {6037, kHigh, Fmt::Price, Clr::VsClose},  {6038, kLow, Fmt::Price, Clr::VsClose},
};
constexpr RowRule kKind1Rows[] = {
    {6039, kPrice, Fmt::Price, Clr::VsClose},        {6040, 21, Fmt::Price, Clr::VsClose},
    {6041, kChange, Fmt::Change, Clr::Sign},         {6042, kClose, Fmt::Price, Clr::Default},
    {6043, 19, Fmt::Ratio, Clr::RatioSign},          {6044, kOpen, Fmt::Price, Clr::VsClose},
    {6045, kVolume, Fmt::Volume, Clr::Volume},       {6046, kHigh, Fmt::Price, Clr::VsClose},
    {6047, kCurVolume, Fmt::Volume, Clr::Volume},    {6048, kLow, Fmt::Price, Clr::VsClose},
    {6049, kAmount, Fmt::VolumeOrDash, Clr::Volume}, {6050, 17, Fmt::TwoDecimals, Clr::Volume},
    {6051, 28, Fmt::OneDecimal, Clr::Volume},        {6052, 18, Fmt::Percent, Clr::Volume},
};
// The numbers above index 13 mean different things per kind, so a row cannot be copied between
// tables by its label alone: text 6055 reads number 23 here and 21 in kind 3, and text 6058 reads
// 21 here and 19 there.
constexpr RowRule kKind2Rows[] = {
    {6053, kPrice, Fmt::Price, Clr::VsClose}, {6054, kCurVolume, Fmt::Volume, Clr::Volume},
    {6055, 23, Fmt::Price, Clr::VsClose},     {6056, kChange, Fmt::Change, Clr::Sign},
    {6057, kClose, Fmt::Price, Clr::Default}, {6058, 21, Fmt::Ratio, Clr::RatioSign},
    {6059, kOpen, Fmt::Price, Clr::VsClose},  {6060, kHigh, Fmt::Price, Clr::VsClose},
    {6061, kLow, Fmt::Price, Clr::VsClose},   {6062, kVolume, Fmt::Volume, Clr::Volume},
    {6063, 18, Fmt::Volume, Clr::Volume},     {6064, 19, Fmt::Volume, Clr::Volume},
};
// Kind 3: kind 2's first eleven labels over numbers of their own.
constexpr RowRule kKind3Rows[] = {
    {6053, kPrice, Fmt::Price, Clr::VsClose}, {6054, kCurVolume, Fmt::Volume, Clr::Volume},
    {6055, 21, Fmt::Price, Clr::VsClose},     {6056, kChange, Fmt::Change, Clr::Sign},
    {6057, kClose, Fmt::Price, Clr::Default}, {6058, 19, Fmt::Ratio, Clr::RatioSign},
    {6059, kOpen, Fmt::Price, Clr::VsClose},  {6060, kHigh, Fmt::Price, Clr::VsClose},
    {6061, kLow, Fmt::Price, Clr::VsClose},   {6062, kVolume, Fmt::Volume, Clr::Volume},
    {6063, 18, Fmt::Volume, Clr::Volume},
};

// The span points into the constant tables above, so it stays valid after the return. An unlisted
// kind gives an empty span, which GetHeight turns into 0 and BuildRows into no rows.
std::span<const RowRule> RowsOfKind(int nKind) {
    switch (nKind) {
    case 1:
        return kKind1Rows;
    case 2:
        return kKind2Rows;
    case 3:
        return kKind3Rows;
    case 4:
    case 8:
        return kKind4Rows;
    default:
        return {};
    }
}

// BuildRows also compares a finished text with this one to see that a change has no value, so the
// text written and the text compared must both come from here.
CString Dash() {
    return CString(u"---");
}

// Takes a value already in percent: 1.5 gives "1.50%". Callers holding a fraction multiply by 100
// first.
CString PercentText(double v) {
    CString s;
    s.Format(u"%0.2f%%", v);
    return s;
}

} // namespace

CMarketWnd::CMarketWnd() = default;

CMarketWnd::~CMarketWnd() = default;

void CMarketWnd::Activate(int) {
    // Must be set before LoadQuote, which refuses to load for an inactive panel.
    m_bActive = TRUE;
    if (m_bBound && LoadQuote(true))
        BuildRows();
    Invalidate();
}

void CMarketWnd::SetSymbol(int nCode) {
    Bind(nCode);
    // Clears the old product's rows at once, because BuildRows runs only after a successful load;
    // otherwise a failed load or an inactive panel would leave the previous product's values under
    // the new code.
    m_rows.clear();
    if (LoadQuote(true))
        BuildRows();
}

// Events for other products are dropped here, before any quote is read. If the load fails the rows
// built earlier stay as they are, since only a successful load rebuilds them.
void CMarketWnd::OnQuoteChanged(int nCode, bool bForce) {
    if (!m_bBound || (nCode != -1 && nCode != m_nCode))
        return;
    // The event's quote falling on a whole hour renews the subscription as well.
    bool renew = bForce;
    // A look at the quote through a local copy, without a slot or a renewal, so m_quote is still
    // untouched when the decision is made. A time of 36000 divides evenly by 3600 and renews;
    // 36001 does not. With bForce set the look is skipped, as the answer is already known.
    MarketQuote event;
    if (!renew && CData::GetInstance()->m_market.GetOneMarket(m_nCode, event, nullptr, false))
        renew = event.GetInt(4 * kTime) % 3600 == 0;
    if (LoadQuote(renew))
        BuildRows();
    Invalidate();
}

// Fills m_quote and keeps m_bQuoteLoaded equal to the returned result on every path, so BuildRows
// can rely on the flag. An inactive panel asks for nothing and counts as not loaded.
bool CMarketWnd::LoadQuote(bool bRenew) {
    if (!m_bActive) {
        m_bQuoteLoaded = false;
        return false;
    }
    RequestSlot slot;
    // The slot carries both the id still outstanding and its successor, so the old id has to be
    // copied before m_nRequestId is overwritten. The new id is kept even when the call below
    // fails. Without a renewal the slot goes out with its default contents.
    if (bRenew) {
        slot.nOutstandingId = m_nRequestId;
        slot.nNextId = NextFeedRequestId();
        m_nRequestId = slot.nNextId;
    }
    if (!CData::GetInstance()->m_market.GetOneMarket(m_nCode, m_quote, &slot, bRenew)) {
        m_bQuoteLoaded = false;
        return false;
    }
    m_bQuoteLoaded = true;
    return true;
}

int CMarketWnd::GetHeight() {
    SymbolInfo info;
    if (!m_bBound || !CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info))
        return 0;
    const int n = static_cast<int>(RowsOfKind(info.cMarketKind).size());
    // Rounds up so that an odd last row gets a line of its own: 11 rows give (11 + 1) / 2 = 6
    // lines, 120 pixels. The height depends on the kind alone, not on whether a quote is loaded.
    return (n + 1) / 2 * kLineHeight;
}

COLORREF CMarketWnd::GetChangeColor(float v, float ref) {
    return CConfig::GetInstance()->m_clrScheme[GetPriceColorIndex(v, ref)];
}

void CMarketWnd::BuildRows() {
    m_rows.clear();
    SymbolInfo info;
    // A product the dictionary lacks becomes kind 0, which has no table, so the list ends up
    // empty.
    const int kind = CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info) ? info.cMarketKind : 0;
    const COLORREF normal = CColorManager::GetInstance()->GetColor(104);
    const COLORREF volumeColour = CConfig::GetInstance()->m_clrScheme[6];
    // Price and close are read once ahead of the loop because rows of other numbers depend on
    // them: the price decides whether change and ratio are shown, the close is the reference for
    // colours.
    const float price = FiniteOrNoValue(m_quote.GetFloat(4 * kPrice));
    const float close = FiniteOrNoValue(m_quote.GetFloat(4 * kClose));
    for (const RowRule& rule : RowsOfKind(kind)) {
        MarketRow row;
        row.strLabel = LoadLangText(rule.nLabel);
        // The starting colour. Volume rows keep it, and the other rules replace it further down
        // only when there is something to compare.
        row.clrValue = rule.clr == Clr::Volume ? volumeColour : normal;
        if (!m_bQuoteLoaded) {
            m_rows.push_back(row);
            continue;
        }
        const float v = FiniteOrNoValue(m_quote.GetFloat(4 * rule.nNumber));
        const bool noPrice = !QuoteValueUsable(price);
        CString& text = row.strValue;
        switch (rule.fmt) {
        case Fmt::Price:
            FormatPriceText(text, m_nDigits, v, false);
            break;
        case Fmt::Change:
            // A change is meaningless without a usable price, so it becomes a dash even if the
            // quote carries a number for it.
            if (noPrice || IsNoValueFloat(v))
                text = Dash();
            else
                FormatPriceText(text, m_nDigits, v, true);
            break;
        case Fmt::Ratio:
            // The quote holds a fraction here: 0.0123 is shown as "1.23%". Like the change, it
            // needs a usable price.
            text = noPrice || IsNoValueFloat(v) ? Dash() : PercentText(static_cast<double>(v) * 100.0);
            break;
        // Scaled like Ratio, but independent of the price: only its own missing value gives a
        // dash.
        case Fmt::Ratio100:
            text = IsNoValueFloat(v) ? Dash() : PercentText(static_cast<double>(v) * 100.0);
            break;
        case Fmt::Volume:
            FormatVolumeText(text, v);
            break;
        case Fmt::VolumeOrDash:
            FormatVolumeTextOrDash(text, v);
            break;
        case Fmt::TwoDecimals:
            if (IsNoValueFloat(v))
                text = Dash();
            else
                text.Format(u"%0.2f", static_cast<double>(v));
            break;
        // Rounds a positive value to one decimal by adding half a step and cutting off the rest:
        // 12.36 becomes 12.41, then 124.1, 124 and 12.4, while 12.34 ends at 12.3. The format then
        // has nothing left to round.
        case Fmt::OneDecimal:
            if (!QuoteValueUsable(v))
                text = Dash();
            else
                text.Format(u"%0.1f", std::trunc((static_cast<double>(v) + 0.05) * 10.0) / 10.0);
            break;
        // Unlike the two ratio formats this number is already in percent, so 3.5 is shown as
        // "3.50%" without scaling.
        case Fmt::Percent:
            text = IsNoValueFloat(v) ? Dash() : PercentText(static_cast<double>(v));
            break;
        }
        // Runs after the text is made, because the Sign rule looks at the text.
        switch (rule.clr) {
        case Clr::VsClose:
            // Both sides must be usable; otherwise the row keeps the normal colour instead of
            // showing a rise or fall against a missing close.
            if (QuoteValueUsable(v) && QuoteValueUsable(close))
                row.clrValue = GetChangeColor(v, close);
            break;
        case Clr::Sign:
            // The dash covers both reasons for a missing change, no price and no value, so neither
            // has to be tested again.
            if (text != Dash())
                row.clrValue = GetChangeColor(v, 0.0f);
            break;
        case Clr::RatioSign:
            // A ratio of exactly zero matches neither branch and keeps the normal colour.
            if (v > 0.0f)
                row.clrValue = CConfig::GetInstance()->m_clrScheme[35];
            else if (v < 0.0f)
                row.clrValue = CConfig::GetInstance()->m_clrScheme[37];
            break;
        case Clr::Volume:
        case Clr::Default:
            break;
        }
        m_rows.push_back(row);
    }
}

void CMarketWnd::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0 || !pDC)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    // Filled before the bound check, so an unbound panel still paints its background over whatever
    // was there.
    pDC->FillSolidRect(0, 0, m_nWidth, m_nHeight, colours->GetColor(82));
    if (!m_bBound)
        return;
    MakeChartConfigFont(m_fontLabel, 2);
    MakeChartConfigFont(m_fontValue, 3);
    pDC->SetBkMode(TRANSPARENT);
    // The font found in the DC is remembered and put back at the end, so the DC does not keep one
    // of this panel's member fonts selected.
    CFont* old = pDC->SelectObject(&m_fontLabel);
    const int half = m_nWidth / 2;
    const COLORREF labelColour = colours->GetColor(84);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int column = static_cast<int>(i % 2);
        const int line = static_cast<int>(i / 2);
        // Each column is half the width with a 6-pixel margin on both sides: at width 200 the left
        // cell spans 6 to 94 and the right one 106 to 194. Label and value share the cell, one
        // aligned left and the other right.
        const int left = column * half + 6;
        RECT rc{left, kLineHeight * line, left + half - 12, kLineHeight * line + kLineHeight};
        pDC->SelectObject(&m_fontLabel);
        pDC->SetTextColor(labelColour);
        pDC->DrawText(m_rows[i].strLabel, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        pDC->SelectObject(&m_fontValue);
        pDC->SetTextColor(m_rows[i].clrValue);
        // DT_NOCLIP lets a value wider than its cell run out of it rather than lose digits.
        pDC->DrawText(m_rows[i].strValue, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    }
    pDC->SelectObject(old);
}
