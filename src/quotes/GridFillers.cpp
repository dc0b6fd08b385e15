// The cell fillers of the quote grid: one row from one quote of the current page. Kinds 4 and 8 (rows with buy and
// sell prices, spread and lots) share FillRowKind4; kinds 1, 2 and 3 add volume-style columns. Each filler walks the
// grid's columns by the id in the header cell, so the columns may stand in any order. Every filled cell carries the
// quote's code id as its data.

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "ui/skin/PublicDraw.h"
#include "core/Rounding.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "quotes/GridManager.h"
#include "trade/panes/DirectionColor.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"
#include "ui/skin/KBWizard.h"

namespace {

// Equal red, green and blue bytes. It is the text colour of a quote whose value at offset 56 is 0,
// and also the fill of such a quote's buy and sell cells in kind 4 rows.
constexpr COLORREF kGrey = 0x7F7F7F;
// A COLORREF is laid out as 0x00BBGGRR, so 0xD6DED7 means red D7, green DE, blue D6.
constexpr COLORREF kLightEvenRow = 0xD6DED7;
constexpr COLORREF kLightOddRow = 0xD1D1D1;
constexpr int kThemeListBack = 94;
constexpr int kThemeAltRow = 97;
// These two are indexes into the colour table, not colours. PriceCellFill uses the same index to
// go from the current theme's entry to the light row's entry, so both rows must keep green and red
// at these positions.
constexpr int kGreenEntry = 172;
constexpr int kRedEntry = 173;
constexpr int kThemeListText = 98;
constexpr int kThemeSelected = 100;
constexpr int kThemeBuySellText = 105;
constexpr int kThemeFlat = 174;
// Values that GetProductState writes to its reason argument when it answers false. The state
// column has a text for these two; with another reason the cell stays empty.
constexpr int kReasonParticipating = 2;
constexpr int kReasonClosed = 406;
constexpr int kTextClosedKind3 = 33678;
// The trade column's marks, in the interface language: a product shown but not tradable, a product on holiday.
constexpr UINT kTextStateParticipating = 63830;
constexpr UINT kTextStateClosed = 63831;

COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

bool IsNoValue(float v) {
    return IsNoValueFloat(v);
}

CString Dash() {
    return CString(u"---");
}

// Returns a copy, so a filler fetches the font once per row and passes the same structure to
// several cells. If no font is available the structure stays zeroed.
LOGFONTW GridFont() {
    LOGFONTW lf{};
    if (CFont* font = CPublicDraw::GetInstance()->GetFont(nullptr, 2))
        font->GetLogFont(&lf);
    return lf;
}

CString DoubleOrDash(double v, int digits, bool bKeepZero = false) {
    CString s;
    FormatDoubleOrDash(bKeepZero, s, digits, v);
    return s;
}

CString PriceText(float v, int digits, bool bKeepZero = false) {
    CString s;
    FormatPriceText(s, digits, v, bKeepZero);
    return s;
}

CString VolumeText(float v) {
    CString s;
    FormatVolumeText(s, v);
    return s;
}

CString VolumeTextOrDash(float v) {
    CString s;
    FormatVolumeTextOrDash(s, v);
    return s;
}

// The ratio is a fraction: 0.0123 becomes "1.23%". The no-value mark is tested before the
// multiplication, because afterwards it would be formatted as an ordinary number.
CString Percent(float ratio) {
    if (IsNoValue(ratio))
        return Dash();
    CString s;
    s.Format(u"%.2f%%", static_cast<double>(ratio) * 100.0);
    return s;
}

// Both 0 and -1 count as no time. Month and day are not padded while the clock part is: month 3,
// day 5, seven past nine gives "3-5 09:07:00" after the year.
CString TimeText(std::int64_t t) {
    if (t == 0 || t == -1)
        return Dash();
    TimeParts p;
    ServerTimeToLocal(t, &p);
    CString s;
    s.Format(u"%d-%d-%d %02d:%02d:%02d", p.nYear, p.nMonth, p.nDay, p.nHour, p.nMinute, p.nSecond);
    return s;
}

// The zero rule of the kind 1 to 3 rows: a value that rounds to 0 at 4 decimals shows "---".
bool IsZero4(float v) {
    // Rounding comes first, so 0.00004 counts as zero, while 0.00006 becomes 0.0001 and does not.
    // The small tolerance absorbs float noise left by the rounding, and the absolute value makes
    // the sign irrelevant.
    return std::fabs(RoundByFormat(4, v)) <= 0.00001f;
}

// The fill of a buy or sell cell under its white price: the rise or fall colour, but the dark theme's green and red
// are light enough to read as text on the dark list, too light to carry white (2.7:1 and 3.2:1), so a rising or
// falling cell takes the light theme's deeper colour there (5.5:1 and 5.7:1).
COLORREF PriceCellFill(COLORREF change) {
    const CColorManager* colours = CColorManager::GetInstance();
    // A change colour of 0 means that there is no colour to paint. It passes through unchanged
    // because FillRowKind4 tests the result against 0 before filling the cell.
    if (colours->m_nTheme == 1 || change == 0)
        return change;
    // The match is by colour value, not by direction, so it holds whichever of the two colours
    // stands for a rise. A colour that equals neither entry is returned as it came.
    for (int entry : {kGreenEntry, kRedEntry})
        if (change == colours->GetColor(entry))
            return colours->m_crColor[CColorManager::kLightRow][entry];
    return change;
}

// A change-ratio text's colour: fall with a minus sign, flat when every digit is 0, rise otherwise.
COLORREF RatioTextColour(const CString& text) {
    const int redForRise = CUserUsageHabit::GetInstance()->m_nUpDownColorMode;
    // The minus sign has to be tested before the digits, since "-1.23%" also contains digits from
    // 1 to 9. "---" would count as a fall here, so the caller must keep the dash text away from
    // this function.
    if (text.Find(u'-') >= 0)
        return CColorManager::GetInstance()->GetDownColor(redForRise);
    // Works on the shown text, so the colour agrees with what the reader sees: "0.05%" has a 5 and
    // is a rise, "0.00%" has no such digit and is flat.
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] >= u'1' && text[i] <= u'9')
            return CColorManager::GetInstance()->GetUpColor(redForRise);
    return Theme(kThemeFlat);
}

// The name a list shows for a quote: the dictionary's name in the language of every window's product names.
CString QuoteName(const MarketQuote& q, const TradeProduct* product) {
    return ProductShownName(q.m_nCodeId, q.m_strName, product);
}

// Gives the buy price minus the sell price, counted in points. With a point of 0.01, prices of
// 1850.50 and 1850.00 give 50. A missing product or symbol is treated as a pips ratio of 0.
CString SpreadText(const MarketQuote& q, int digits, const TradeProduct* product) {
    const int pips = product && product->pSymbol ? static_cast<int>(product->pSymbol->GetPipsRatio()) : 0;
    double point = DivideByPowerOf10(digits, pips);
    // Keeps the divisor above zero. With a point of 1 the spread is simply the price difference.
    if (point <= 0)
        point = 1;
    // Both prices are rounded to the quote's digits before the subtraction, because dividing by a
    // small point would magnify any float noise into visible digits of the spread.
    const double spread = (RoundToDigits(digits, q.Buy()) - RoundToDigits(digits, q.Sell())) / point;
    CString text;
    FormatDoubleOrZero(text, CountExtraDigits(pips), spread);
    // Collapses "0.0" or "0.00" to a plain "0". Any other character, a minus sign included, keeps
    // the text as formatted; an empty text also ends up as "0".
    bool bOnlyZeros = true;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u'0' && text[i] != u'.')
            bOnlyZeros = false;
    return bOnlyZeros ? CString(u"0") : text;
}

} // namespace

// Chooses the name in steps: the dictionary's name in the interface's product language, then for
// some English names the contract text, and strName when the code is not in the dictionary or the
// chosen name is empty. The product may be null; that just skips the contract step.
CString ProductShownName(int nCodeId, const CString& strName, const TradeProduct* product) {
    SymbolInfo info;
    if (!CData::GetInstance()->m_dict.GetCodeInfo(nCodeId, info))
        return strName;
    const int language = ProductNameLanguage();
    CString name = language == 1   ? CString(info.szNameBig5)
                   : language == 2 ? CString(info.szNameEn)
                                   : CString(info.szName);
    // For symbols of type 2 the English dictionary name is replaced by one built from the quote
    // code. If the code cannot be formatted as a contract, the part after its slash is used.
    if (language == 2 && product && product->pSymbol && product->pSymbol->type == 2) {
        CString contract;
        const CString code = AnsiToCString(product->strQuoteCode);
        if (FormatContractName(code, contract))
            name = contract;
        else
            name = TextAfterSlash(code);
    }
    return name.IsEmpty() ? strName : name;
}

// The row is the grid's row, while index selects the quote in m_curPage.rows and, for the buy and
// sell columns, its earlier state in m_prevPage.rows. The index is used unchecked, so it must be
// valid in both pages, and both must hold the same symbol there. Whatever depends on the quote
// alone is looked up once, before the column loop.
void CGridManager::FillRowKind4(int row, int index) {
    CGridCtrl& g = *m_pGrid;
    if (row >= g.GetRowCount())
        return;
    const MarketQuote& q = m_curPage.rows[index];
    CKBItem status;
    CTradeData* trade = CTradeData::GetInstance();
    trade->GetQuoteStatus(q.m_nCodeId, status);
    const int digits = status.m_nDigits;
    const std::string shortCode = UnpackShortCode(static_cast<std::uint32_t>(q.m_nCodeId));
    // May be null for a quote without a product, so each column that reads the product tests it
    // first and otherwise falls back to a dash or an empty value.
    TradeProduct* product = trade->FindProductInfo(shortCode);
    const bool bActive = q.GetInt(56) != 0;
    const bool bLight = CConfig::GetInstance()->IsWhiteTheme();
    const COLORREF activeColour = bActive ? Theme(kThemeListText) : kGrey;
    const LOGFONTW gridFont = GridFont();
    g.SetRowHeight(row, kRowHeight);

    for (int c = 0; c < g.GetColumnCount(); ++c) {
        CGridCellBase* header = g.GetCell(g.m_nHeaderMarkRow, c);
        // A missing header cell gives -1, which ends in the default branch and shows a dash.
        const int id = header ? static_cast<int>(header->GetData()) : -1;
        g.SetItemData(row, c, q.m_nCodeId);
        // Buy and sell cells are left out of the row striping because their background carries the
        // colour of the last price move. It has to survive from one fill to the next, and the code
        // below reads it back.
        if (id != QCOL_BUY && id != QCOL_SELL) {
            COLORREF back;
            if (row % 2 == 0)
                back = bLight ? kLightEvenRow : Theme(kThemeAltRow);
            else
                back = bLight ? kLightOddRow : Theme(kThemeListBack);
            g.SetItemBkColour(row, c, back);
        }
        g.SetItemSelectedBkColour(row, c, Theme(kThemeSelected));
        switch (id) {
        case QCOL_CODE:
            g.SetItemText(row, c, TextAfterSlash(status.m_strName));
            g.SetItemFgColour(row, c, activeColour);
            break;
        case QCOL_NAME:
            // The name depends on the status name as well: when that has nothing after its slash
            // the cell stays blank, even if the quote has a name of its own.
            g.SetItemText(row, c, TextAfterSlash(status.m_strName).IsEmpty() ? CString() : QuoteName(q, product));
            g.SetItemFgColour(row, c, activeColour);
            g.SetItemFont(row, c, &gridFont);
            break;
        case QCOL_LAST: {
            // The old text must be read before the new one is written. Comparing shown texts
            // instead of raw prices means a move below the displayed digits sets no mark: with 4
            // digits, 1.23451 and 1.23449 both show 1.2345.
            const CString previous = g.GetItemText(row, c);
            const CString text = DoubleOrDash(q.NewPrice(), digits);
            if (!previous.IsEmpty() && bActive) {
                // "---" parses as 0, so a change from the dash to a price, or back, counts as a
                // change too.
                const double was = std::atof(CStringToUtf8(previous).c_str());
                const double now = std::atof(CStringToUtf8(text).c_str());
                if (was > now + 0.000001 || now - 0.000001 > was)
                    g.SetItemChangeMark(row, c);
            }
            g.SetItemText(row, c, text);
            g.SetItemFgColour(row, c, bActive ? GetPriceChangeColor(2, q.NewPrice(), q.PreClose()) : kGrey);
            break;
        }
        case QCOL_BUY:
        case QCOL_SELL: {
            const int offset = id == QCOL_BUY ? 36 : 40;
            const float price = q.GetFloat(offset);
            const float old = m_prevPage.rows[index].GetFloat(offset);
            g.ClearItemHighlight(row, c);
            g.SetItemText(row, c, DoubleOrDash(price, digits));
            g.SetItemFgColour(row, c, Theme(kThemeBuySellText));
            if (bActive) {
                // Grey until a previous price exists (the reference is below the tolerance).
                const COLORREF colour = GetPriceChangeColor(digits, price, old);
                // A colour other than 0 means the price moved against the previous page: the cell
                // is painted and the direction remembered. With 0 the remembered direction
                // decides, so a cell keeps its colour while the price stands still.
                if (colour != 0) {
                    g.SetItemBkColour(row, c, PriceCellFill(colour));
                    // The direction is stored under the code id alone, so buy and sell share it.
                    // If buy moves and sell does not, a sell column standing to the right of buy
                    // takes buy's new direction in the same pass.
                    SetChangeDirection(price, old, q.m_nCodeId, digits);
                } else {
                    // The remembered colour goes through PriceCellFill as well, so that it can be
                    // compared with the background already in the cell. With no remembered
                    // direction the background is left as it is.
                    const COLORREF last = PriceCellFill(DirectionColor(GetChangeDirection(q.m_nCodeId)));
                    if (last != 0 && last != g.GetItemBkColour(row, c))
                        g.SetItemBkColour(row, c, last);
                }
            } else {
                g.SetItemBkColour(row, c, kGrey);
            }
            // White stands on a rise, fall or grey cell; on the row's own background a price takes the list's ink.
            if (g.GetItemBkColour(row, c) == Theme(kThemeAltRow))
                g.SetItemFgColour(row, c, activeColour);
            g.SetItemFont(row, c, &m_lfPrice);
            break;
        }
        case QCOL_LOTS: {
            int reason = 0;
            CString text = Dash();
            // Lots are shown just when the product exists and its state check answers true;
            // otherwise the dash stays. The reason is required by the call but not used here.
            if (product && trade->GetProductState(shortCode, &reason))
                text.Format(u"%.2f", product->dLastMarketLots);
            g.SetItemText(row, c, text);
            g.SetItemFgColour(row, c, Theme(kThemeListText));
            break;
        }
        case QCOL_SPREAD:
            g.SetItemText(row, c, SpreadText(q, digits, product));
            g.SetItemFgColour(row, c, activeColour);
            g.SetItemFont(row, c, &gridFont);
            break;
        case QCOL_OPEN:
            g.SetItemText(row, c, DoubleOrDash(q.Open(), digits));
            g.SetItemFgColour(row, c, bActive ? GetPriceChangeColor(2, q.Open(), q.PreClose()) : kGrey);
            break;
        case QCOL_HIGH:
        case QCOL_LOW: {
            const float v = id == QCOL_HIGH ? q.High() : q.Low();
            g.SetItemText(row, c, DoubleOrDash(v, digits));
            g.SetItemFgColour(row, c,
                              bActive ? GetPriceChangeColorOrGrey(digits, v, q.PreClose()) : Theme(kThemeListText));
            g.SetItemFont(row, c, &gridFont);
            break;
        }
        case QCOL_PRECLOSE:
            g.SetItemText(row, c, DoubleOrDash(q.PreClose(), digits));
            g.SetItemFgColour(row, c, bActive ? GetPriceChangeColor(2, q.PreClose(), q.PreClose()) : kGrey);
            break;
        case QCOL_CHANGE:
            g.SetItemText(row, c, IsNoValue(q.Change()) ? Dash() : DoubleOrDash(q.Change(), digits, true));
            g.SetItemFgColour(row, c, bActive ? CConfig::GetInstance()->GetChangeColor(q.Change()) : kGrey);
            break;
        case QCOL_CHANGE_RATIO: {
            // In kind 4 rows offset 64 is the change ratio and 68 the amplitude. FillRowKindN
            // reads offset 64 as a price for kinds 2 and 3, so offsets must not be carried over
            // from one kind to another.
            const CString text = Percent(q.GetFloat(64));
            g.SetItemText(row, c, text);
            // The dash is excluded first because RatioTextColour would read its minus signs as a
            // fall.
            g.SetItemFgColour(row, c, bActive && text != Dash() ? RatioTextColour(text) : kGrey);
            break;
        }
        case QCOL_AMPLITUDE: {
            const CString text = Percent(q.GetFloat(68));
            g.SetItemText(row, c, text);
            g.SetItemFgColour(
                row, c, bActive && text != Dash() ? CConfig::GetInstance()->GetChangeColor(q.GetFloat(68)) : kGrey);
            break;
        }
        case QCOL_RATE_163:
        case QCOL_RATE_171: {
            CString text = Dash();
            // These rates are already percentages and are not multiplied: 1.5 shows "1.50%",
            // whereas Percent would turn 1.5 into "150.00%".
            if (product && product->pSymbol)
                text.Format(u"%.2f%%", id == QCOL_RATE_163 ? product->pSymbol->buyRate : product->pSymbol->saleRate);
            g.SetItemText(row, c, text);
            g.SetItemFgColour(row, c, activeColour);
            g.SetItemFont(row, c, &gridFont);
            break;
        }
        case QCOL_TIME:
            g.SetItemText(row, c, TimeText(q.Time()));
            g.SetItemFgColour(row, c, Theme(kThemeListText));
            g.SetItemFont(row, c, &gridFont);
            break;
        case QCOL_ROW_NUMBER: {
            CString text;
            text.Format(u"%d", q.m_nRow);
            g.SetItemText(row, c, text);
            g.SetItemFgColour(row, c, activeColour);
            break;
        }
        case QCOL_STATE: {
            // Starts empty, so a product whose state check answers true shows nothing in this
            // column.
            CString text;
            int reason = 0;
            if (!trade->GetProductState(shortCode, &reason)) {
                if (reason == kReasonParticipating)
                    text = LoadResText(kTextStateParticipating);
                else if (reason == kReasonClosed)
                    text = LoadResText(kTextStateClosed);
            }
            g.SetItemText(row, c, text);
            g.SetItemFgColour(row, c, Theme(kThemeListText));
            g.SetItemFont(row, c, &gridFont);
            break;
        }
        case QCOL_SYMBOL_TIME: {
            const std::int64_t t = product && product->pSymbol ? product->pSymbol->endtime : 0;
            g.SetItemText(row, c, t != 0 ? TimeText(t) : Dash());
            g.SetItemFgColour(row, c, activeColour);
            break;
        }
        case QCOL_DASH:
            g.SetItemText(row, c, Dash());
            break;
        default:
            g.SetItemText(row, c, Dash());
            g.SetItemFgColour(row, c, activeColour);
            break;
        }
    }
}

void CGridManager::FillRowKind1(int row, int index) {
    FillRowKindN(row, index, 1);
}

void CGridManager::FillRowKind2(int row, int index) {
    FillRowKindN(row, index, 2);
}

void CGridManager::FillRowKind3(int row, int index) {
    FillRowKindN(row, index, 3);
}

// Shared by kinds 1, 2 and 3; the kind decides which columns have a value and from which offset it
// is read. Unlike FillRowKind4 it sets neither row height nor backgrounds, and it takes code and
// name directly from the quote.
void CGridManager::FillRowKindN(int row, int index, int kind) {
    CGridCtrl& g = *m_pGrid;
    if (row >= g.GetRowCount())
        return;
    const MarketQuote& q = m_curPage.rows[index];
    CKBItem status;
    CTradeData* trade = CTradeData::GetInstance();
    trade->GetQuoteStatus(q.m_nCodeId, status);
    const int digits = status.m_nDigits;
    const bool bActive = q.GetInt(56) != 0;
    const float preClose = q.PreClose();
    // Ratio offsets of the kind.
    const int ratioOffset = kind == 2 ? 84 : 76;
    const int amplitudeOffset = kind == 2 ? 88 : 80;
    // Found by code id, not by index, so the two pages may list their symbols in a different
    // order. It is null when the previous page lacks the symbol.
    const MarketQuote* previous = PreviousQuoteOf(q.m_nCodeId);

    // The changed-volume colour: the value differs from the same symbol's value in the previous page.
    const auto volumeColour = [&](int offset) {
        if (!bActive)
            return kGrey;
        // Without an earlier value there is nothing to compare, so a symbol that has just appeared
        // is not coloured as changed.
        if (!previous)
            return m_crVolume;
        // Both values are rounded to 4 decimals before comparing, so 1.20001 and 1.20004 count as
        // equal.
        const float now = RoundByFormat(4, q.GetFloat(offset));
        const float was = RoundByFormat(4, previous->GetFloat(offset));
        return std::fabs(now - was) > 0.00001f ? m_crChangedVolume : m_crVolume;
    };
    const auto priceColour = [&](float v) { return bActive ? GetPriceChangeColor(2, v, preClose) : kGrey; };
    const COLORREF otherColour = bActive ? m_crOther : kGrey;

    for (int c = 0; c < g.GetColumnCount(); ++c) {
        CGridCellBase* header = g.GetCell(g.m_nHeaderMarkRow, c);
        const int id = header ? static_cast<int>(header->GetData()) : -1;
        g.SetItemData(row, c, q.m_nCodeId);
        // Every column starts as a dash in the general colour, and the cases replace what they
        // have a value for. A case that does not apply to the kind just breaks and leaves the
        // dash.
        CString text = Dash();
        COLORREF colour = otherColour;
        switch (id) {
        case QCOL_CODE:
            text = q.m_strCode;
            colour = bActive ? m_crCode : kGrey;
            break;
        case QCOL_NAME:
            text = q.m_strName;
            colour = bActive ? m_crCode : kGrey;
            break;
        case QCOL_LAST: {
            if (!IsZero4(q.NewPrice()))
                text = PriceText(q.NewPrice(), digits);
            // Reads the text of the last fill, which is still in the cell because the new text is
            // written after the switch. A zero price is a dash on both sides and parses as 0, so
            // it sets no mark while it stays zero.
            const CString previousText = g.GetItemText(row, c);
            if (!previousText.IsEmpty() && bActive) {
                const double was = std::atof(CStringToUtf8(previousText).c_str());
                const double now = std::atof(CStringToUtf8(text).c_str());
                if (was > now + 0.000001 || now - 0.000001 > was)
                    g.SetItemChangeMark(row, c);
            }
            colour = priceColour(q.NewPrice());
            break;
        }
        case QCOL_BUY:
        case QCOL_SELL: {
            const float v = q.GetFloat(id == QCOL_BUY ? 36 : 40);
            if (!IsZero4(v))
                text = PriceText(v, digits);
            colour = priceColour(v);
            g.SetItemFont(row, c, &m_lfPrice);
            g.SetItemFlashMark(row, c);
            break;
        }
        case QCOL_CHANGE:
            // The change is shown only beside a last price. With a last price of 0, a change of
            // -12.5 would just reflect the missing price, so the cell keeps its dash.
            if (!IsZero4(q.NewPrice()) && !IsZero4(q.Change()))
                text = PriceText(q.Change(), digits, true);
            colour = bActive ? CConfig::GetInstance()->GetChangeColor(q.Change()) : kGrey;
            break;
        case QCOL_OPEN:
        case QCOL_HIGH:
        case QCOL_LOW: {
            const float v = q.GetFloat(id == QCOL_OPEN ? 4 : id == QCOL_HIGH ? 8 : 12);
            if (!IsZero4(v))
                text = PriceText(v, digits);
            colour = priceColour(v);
            break;
        }
        case QCOL_PRECLOSE:
            // The previous close belongs to this column id in kind 1 and to id 532 in kinds 2 and
            // 3. The id that does not fit the kind shows a dash.
            if (kind == 1) {
                text = PriceText(preClose, digits);
                colour = priceColour(preClose);
            }
            break;
        case 532:
            if (kind != 1) {
                text = PriceText(preClose, digits);
                colour = priceColour(preClose);
            }
            break;
        case 534:
            if (kind != 1) {
                if (!IsZero4(q.GetFloat(64)))
                    text = PriceText(q.GetFloat(64), digits);
                colour = priceColour(q.GetFloat(64));
            }
            break;
        case QCOL_TIME:
            text = TimeText(q.Time());
            colour = bActive ? m_crTime : kGrey;
            break;
        case QCOL_ROW_NUMBER:
            text.Format(u"%d", q.m_nRow);
            colour = bActive ? m_crTime : kGrey;
            break;
        case QCOL_CUR_VOLUME:
            text = VolumeText(q.GetFloat(20));
            colour = volumeColour(20);
            break;
        case QCOL_VOLUME:
            text = kind == 1 ? VolumeText(q.Volume()) : VolumeTextOrDash(q.Volume());
            colour = volumeColour(24);
            break;
        case QCOL_AMOUNT:
            if (kind == 1) {
                text = VolumeTextOrDash(q.Amount());
                colour = volumeColour(28);
            }
            break;
        case 533:
            // For kinds 2 and 3 offset 72 is a volume; for kind 1 the same offset feeds column 276
            // as a plain number.
            if (kind != 1) {
                text = VolumeText(q.GetFloat(72));
                colour = volumeColour(72);
            }
            break;
        case QCOL_VALUE_48:
        case QCOL_VALUE_44:
            text = VolumeText(q.GetFloat(id == QCOL_VALUE_48 ? 48 : 44));
            colour = bActive ? m_crTurnover : kGrey;
            break;
        case QCOL_CHANGE_RATIO:
        case QCOL_AMPLITUDE: {
            const float ratio = q.GetFloat(id == QCOL_CHANGE_RATIO ? ratioOffset : amplitudeOffset);
            // The zero test applies to the fraction, before it is turned into a percentage:
            // 0.00004 would print as "0.00%" and shows the dash instead, while 0.0001 prints
            // "0.01%". A missing last price also leaves the dash.
            if (!IsNoValue(ratio) && !IsZero4(q.NewPrice()) && !IsZero4(ratio))
                text = Percent(ratio);
            colour = bActive ? CConfig::GetInstance()->GetChangeColor(ratio) : kGrey;
            break;
        }
        case QCOL_STATE:
            if (kind != 1) {
                // Clears the default dash, so that a tradable product has an empty cell as in the
                // kind 4 rows.
                text.Empty();
                int reason = 0;
                if (!trade->GetProductState(UnpackShortCode(static_cast<std::uint32_t>(q.m_nCodeId)), &reason)) {
                    if (reason == kReasonParticipating)
                        text = LoadResText(kTextStateParticipating);
                    else if (reason == kReasonClosed)
                        text = LoadResText(kTextStateClosed);
                }
                colour = Theme(kThemeListText);
            }
            break;
        case 276:
        case 279:
            // Only the no-value mark leaves the dash here, so a real 0 prints as "0.00". Column
            // 277 below differs and shows the dash for 0.
            if (kind == 1 && !IsNoValue(q.GetFloat(id == 276 ? 72 : 68)))
                text.Format(u"%.2f", static_cast<double>(q.GetFloat(id == 276 ? 72 : 68)));
            break;
        case 277:
            if (kind == 1 && !IsZero4(q.GetFloat(112)))
                text.Format(u"%.2f", static_cast<double>(q.GetFloat(112)));
            break;
        case 280:
        case 281:
            if (kind == 1) {
                const float v = q.GetFloat(id == 280 ? 104 : 108);
                text = PriceText(v, digits);
                colour = priceColour(v);
            }
            break;
        case 1046:
            // The quote store keeps no open flag for these rows: they show the closed text.
            if (kind == 3)
                text = LoadResText(kTextClosedKind3);
            break;
        default:
            break;
        }
        // The single place where text and colour reach the grid, so a new case needs only to set
        // the two variables.
        g.SetItemText(row, c, text);
        g.SetItemFgColour(row, c, colour);
    }
}
