/*
 * Draws one quick-trade tile and turns clicks on its two price buttons into orders. Quotes arrive
 * through OnMessage into UpdateQuote, which keeps the previous values in m_prev, works out digits,
 * directions and spread in m_cur, and invalidates what changed; OnDraw later paints from that
 * state alone. A press records the product shown, and the click or double click that follows goes
 * through Trade, which checks that product, the trade mode and the lots figure before it calls
 * s_tradeEntry. The lots box is a real child window of the host, so it can be absent, and
 * m_bVolumeTyped marks a figure in it that must not be overwritten.
 */
#include "quotes/TradeCell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/ClientConfig.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "core/Rounding.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/ServerClock.h"
#include "platform/ControlStyles.h"
#include "platform/Encoding.h"
#include "platform/wnd/Cursor.h"
#include "quotes/GridManager.h"
#include "quotes/RememberedLots.h"
#include "quotes/TradeVirtualWnd.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeWndEx.h"
#include "tradectrl/TypedNumber.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/skin/PublicDraw.h"

// Trade calls both order routes through this pair of pointers, the ticket in mode 0 and the
// one-click order in modes 1 and 2, so replacing the pair redirects the orders of every tile.
TileTradeEntry CTradeCell::s_tradeEntry = {&TradeModule::OpenOrderDlgForSymbol, &TradeModule::PlaceFlashOrder};

namespace {

// Theme colour entries.
constexpr int kThemeTile = 22;
constexpr int kThemeFrame = 23;
constexpr int kThemeFrameSelected = 24;
constexpr int kThemeName = 25;
constexpr int kThemeHeader = 26;
constexpr int kThemeTime = 39;
// The order matters: OnDraw passes these four entries to the lots box's SetColors in exactly this
// sequence.
constexpr int kThemeComboColors[4] = {40, 41, 42, 43};
// Style colours of the shared drawing resources: prices rise, fall, unchanged; side labels likewise.
constexpr int kStyleRise = 25;
constexpr int kStyleFall = 26;
constexpr int kStyleSame = 27;
constexpr int kStyleLabelRise = 28;
constexpr int kStyleLabelFall = 29;
constexpr int kStyleLabelSame = 30;
constexpr COLORREF kGrey = RGB(119, 119, 119);
constexpr COLORREF kWhiteThemeLabel = RGB(214, 233, 209);
constexpr COLORREF kWhiteThemePrice = RGB(255, 255, 255);
// Fonts of the shared drawing resources.
constexpr int kFontText = 2;
constexpr int kFontPriceSmall = 4;
constexpr int kFontPriceMeasure = 5;
constexpr int kFontValue = 8;
constexpr int kFontPriceBig = 23;
// Texts of the language library.
constexpr UINT kTextLast = 301;
constexpr UINT kTextHigh = 310;
constexpr UINT kTextLow = 311;
constexpr UINT kTextBuy = 338;
constexpr UINT kTextSell = 339;
constexpr UINT kTextLots = 50285;
constexpr UINT kTextClickHint = 46129;
constexpr UINT kTextDoubleClickHint = 46132;
// Pictures: header marks, and the faces of the price buttons.
constexpr int kMarkVolumeAllowed = 61;
constexpr int kMarkVolumeRefused = 62;
constexpr int kSellFaceBitmap = 11;
constexpr int kBuyFaceBitmap = 12;
constexpr int kCreateEdge = 8;
// The slicing edges for the dark theme's faces; SetFace passes 0 and 0 for the white theme's faces
// instead.
constexpr int kFaceLeftEdge = 94;
constexpr int kFaceRightEdge = 62;
// A price below this counts as not there: it is painted as dashes, and an earlier price this small
// gives no direction to compare with.
constexpr double kNearZero = 1e-6;
constexpr int kSpreadMargin = 1; // between the spread's box and the buttons' faces
// Used both when the volume is read and when a one-click figure is checked, and it matches the
// "%.2f" that presets and remembered lots are written with; change them together.
constexpr int kVolumeDecimals = 2;

// Faces by direction (rose, fell) with the rise-colour mode on; the mode off swaps rose and fell.
struct FaceSet {
    int sellRose, sellFell, sellSame, buyRose, buyFell, buySame;
};
// The members follow FaceSet's order, so a swapped number shows the wrong side or direction
// without any compile error.
constexpr FaceSet kWhiteFaces = {8, 6, 7, 12, 10, 5}; // CColorManager objects, drawn at their own size
constexpr FaceSet kDarkFaces = {3, 4, 11, 5, 6, 12};  // CPublicDraw bitmaps, sliced over the button

CFont* Font(int id) {
    CPublicDraw* draw = CPublicDraw::GetInstance();
    return draw->GetFont(id == kFontPriceBig ? draw->GetFont(nullptr, kFontPriceMeasure) : nullptr, id);
}

CString FormatDigits(double value, int digits) {
    CString text;
    FormatDoubleOrDash(true, text, digits, value);
    return text;
}

// A comparison of two prices at the display digits: 1 above, -1 below, 0 equal within the tolerance.
int ComparePrices(int digits, double a, double b) {
    return CompareRounded(digits, static_cast<float>(a), static_cast<float>(b));
}

// Turns the numeric code into the text key that the trade data's product lookups take.
std::string ShortCode(int codeId) {
    return UnpackShortCode(static_cast<std::uint32_t>(codeId));
}

// The font is put back but the text colour is not, so code that draws text after this must set its
// own colour. The rectangle is a copy, so the caller's stays as it was.
void DrawLine(CDC* pDC, const CString& text, CRect rc, UINT align, COLORREF colour, int font) {
    pDC->SetTextColor(colour);
    CFont* old = pDC->SelectObject(Font(font));
    pDC->DrawText(text, &rc, align | DT_SINGLELINE | DT_VCENTER);
    if (old)
        pDC->SelectObject(old);
}

} // namespace

CTradeCell::CTradeCell() = default;

// The lots box is a child window of the host, not of this object, so it is destroyed here while
// its wrapper still exists.
CTradeCell::~CTradeCell() {
    if (m_combo.GetSafeHwnd())
        m_combo.DestroyWindow();
}

// Builds the buttons first and the lots box last. The layout runs twice: once so that AddChild
// gets real button rectangles, and again when the box has been attached and has a record to take
// its rectangle.
BOOL CTradeCell::Create(CWnd* pHost, int cx, int cy) {
    CVirtualWndBase::Create(pHost, cx, cy, nullptr);
    RefreshHeader();
    CPublicDraw* draw = CPublicDraw::GetInstance();
    const struct {
        CVirtualSkinButton& button;
        int id;
        int bitmap;
    } buttons[] = {{m_btnSell, kSellButtonId, kSellFaceBitmap}, {m_btnBuy, kBuyButtonId, kBuyFaceBitmap}};
    for (const auto& b : buttons) {
        b.button.Create(CRect(), pHost, this, b.id, this);
        if (CBitmap* face = draw->GetBitmap(nullptr, b.bitmap))
            b.button.SetSkinImage(*face, kCreateEdge, kCreateEdge);
        b.button.m_pFont = draw->GetFont(nullptr, kFontText);
    }
    // No product is shown yet, so the buttons start disabled; the first quote asks for them again
    // through EnableTradeButtons(TRUE).
    EnableTradeButtons(FALSE);
    UpdateTradeState();
    RecalcLayout();
    AddChild(&m_btnSell, m_rcSellButton);
    AddChild(&m_btnBuy, m_rcBuyButton);
    m_btnSell.OnSize(m_rcSellButton.Width(), m_rcSellButton.Height());
    m_btnBuy.OnSize(m_rcBuyButton.Width(), m_rcBuyButton.Height());
    m_btnSell.SetVisible(TRUE, TRUE);
    m_btnBuy.SetVisible(TRUE, TRUE);

    // Without a host window there is no box, and the tile still works for display; this is why the
    // other methods test the box's handle before they use it.
    if (pHost && pHost->GetSafeHwnd() &&
        m_combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(), pHost, kComboId)) {
        AttachWindow(&m_combo, CRect());
        m_combo.SetFont(draw->GetFont(nullptr, kFontText));
        // The box keeps every key as typed (its free-text mode: no key is dropped, no figure rewritten, the focus
        // stays); the figure is read whole when it is remembered and when a click trades it.
        m_combo.m_pHandler = this;
    }
    // The box was attached with an empty rectangle, and this pass gives its record the real one.
    RecalcLayout();
    Invalidate();
    if (m_combo.GetSafeHwnd())
        m_combo.SetEditSel(0, -1);
    return TRUE;
}

// Places everything from the tile's width W and height H. With W = 200 and H = 130 the sell button
// spans x 3 to 97, the buy button 103 to 197, and the spread box 86 to 114 by 93 to 109, so it
// overlaps both buttons. The button rectangles have to be set before CutSpreadNotch, which reads
// them.
void CTradeCell::RecalcLayout() {
    const int W = m_nWidth;
    const int H = m_nHeight;
    m_rcHeader.SetRect(1, 1, W - 1, 23);
    // The lots box holds a figure like "10.00" whole beside its arrow; its label moves left to leave it the room.
    m_rcVolumeLabel.SetRect(W - 94, 0, W - 66, 22);
    m_rcCombo.SetRect(W - 66, 2, W - 2, 24);
    m_rcLast.SetRect(1, 24, (W - 2) / 2, 44);
    m_rcTime.SetRect((W - 2) / 2, 24, W - 1, 44);
    m_rcSellButton.SetRect(3, 44, 97, 106);
    m_rcBuyButton.SetRect(W - 97, 44, W - 3, 106);
    m_rcSellPrice.SetRect(3, 44, 97, 79);
    m_rcBuyPrice.SetRect(W - 97, 44, W - 3, 79);
    m_rcSellLabel.SetRect(13, 82, 43, 102);
    m_rcBuyLabel.SetRect(W - 35, 82, W - 5, 102);
    m_rcLow.SetRect(3, 108, 3 + (W - 6) / 2, H - 3);
    m_rcHigh.SetRect(W - 3 - (W - 6) / 2, 108, W - 3, H - 3);
    m_rcSpread.SetRect((W - 2) / 2 - 13, H - 37, (W - 2) / 2 + 15, H - 21);
    m_btnSell.m_rect = m_rcSellButton;
    m_btnBuy.m_rect = m_rcBuyButton;
    m_btnSell.OnSize(m_rcSellButton.Width(), m_rcSellButton.Height());
    m_btnBuy.OnSize(m_rcBuyButton.Width(), m_rcBuyButton.Height());
    CutSpreadNotch(m_btnSell);
    CutSpreadNotch(m_btnBuy);
    // Only the record of the box is updated here; this method does not move the window itself.
    if (AttachedWindow* record = FindAttached(&m_combo))
        record->rect = m_rcCombo;
}

void CTradeCell::CutSpreadNotch(CVirtualSkinButton& button) {
    // The spread sits between the buttons, over their inner bottom corners: each button leaves out the part of it
    // that the spread covers, from its face and from its hit region, built at the button's own size.
    CRect notch = m_rcSpread;
    // For a 200 by 130 tile the spread box grows to 85..115 by 92..110. Cut with the sell button
    // that is 85..97 by 92..106, and in the button's own coordinates 82..94 by 48..62, its lower
    // right corner.
    notch.InflateRect(kSpreadMargin, kSpreadMargin);
    notch.IntersectRect(&notch, &button.m_rect);
    // An empty intersection stays empty after this shift, so a button the spread does not touch
    // keeps its full region.
    notch.OffsetRect(-button.m_rect.left, -button.m_rect.top);
    button.m_rcCut = notch;
    CRgn region;
    region.CreateRoundRectRgn(0, 0, button.m_rect.Width(), button.m_rect.Height(), 2, 2);
    if (!notch.IsRectEmpty()) {
        CRgn corner;
        corner.CreateRectRgnIndirect(&notch);
        region.CombineRgn(&region, &corner, RGN_DIFF);
    }
    button.SetRegion(&region);
}

// The quote message carries a MarketQuote pointer in wParam, used only during the call. A tile
// that is not visible ignores quotes, so its values stay those of the last quote it took while
// shown.
LRESULT CTradeCell::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_USER + 1 && wParam == 13)
        RefreshHeader();
    else if (message == WM_TILE_QUOTE && wParam != 0 && IsVisibleInTree())
        UpdateQuote(reinterpret_cast<const MarketQuote*>(wParam));
    return 0;
}

// This decides whether the buttons work, and it is separate from m_bVolumeAllowed, which
// UpdateTradeState takes from the symbol's own flags.
BOOL CTradeCell::IsTradable() const {
    return CTradeData::GetInstance()->GetTradeState(CStringToAnsi(m_cur.strCode), nullptr) ? TRUE : FALSE;
}

// Takes one quote in a fixed order: reset on a new symbol, copy the values, refresh what belongs
// to the product, then compare with m_prev. The comparisons need m_prev to be copied before m_cur
// is overwritten.
void CTradeCell::UpdateQuote(const MarketQuote* pQuote) {
    if (!pQuote)
        return;
    const MarketQuote& q = *pQuote;
    // A tile that showed another symbol starts over: nothing of that symbol carries into the new one's faces.
    if (m_cur.nCodeId != 0 && q.m_nCodeId != m_cur.nCodeId)
        Clear();
    CTradeData* trade = CTradeData::GetInstance();
    m_prev = m_cur;
    // A quote can have no product in the trade data; symbol is then null, and digits and pip ratio
    // are chosen from the code's text further down.
    TradeProduct* product = trade->FindProductInfo(ShortCode(q.m_nCodeId));
    const ZEP4_DATA_SYMBOL* symbol = product ? product->pSymbol : nullptr;
    const int tradeDigits = symbol ? symbol->Digits : 3;

    m_cur.nCodeId = q.m_nCodeId;
    m_cur.strCode = q.m_strCode;
    m_cur.strCode2 = q.m_strCode;
    m_cur.nTime = static_cast<std::uint32_t>(q.Time());
    m_cur.dSell = q.Sell();
    m_cur.dBuy = q.Buy();
    m_cur.nMarks = q.m_nDirections;
    m_cur.dHigh = RoundToDigits(tradeDigits, q.High());
    m_cur.dLow = RoundToDigits(tradeDigits, q.Low());
    m_cur.dClose = RoundToDigits(tradeDigits, q.PreClose());

    // Digits and pip ratio are settled once per product, not on each quote. Clear raises
    // m_bFullRefresh, so they are read again after a reset as well.
    if (m_bFullRefresh || m_cur.nCodeId != m_prev.nCodeId) {
        m_cur.strName = q.m_strName;
        if (symbol) {
            m_nDigits = symbol->Digits;
            m_nPipRatio = static_cast<int>(symbol->GetPipsRatio());
        } else {
            const CClientConfig* config = CClientConfig::GetInstance();
            const CString& code = m_cur.strCode2;
            // The default ratio of 10 stays for JPY pairs and ordinary pairs, whose last digit is
            // a tenth of a pip; the metals, oil and index codes below set it to 1.
            m_nPipRatio = 10;
            // An empty configured code is skipped, so it can never match a quote whose code is
            // empty too.
            if ((!config->m_strCodeXagusd.IsEmpty() && code == config->m_strCodeXagusd) || code == u"LLS") {
                m_nDigits = 3;
                m_nPipRatio = 1;
            } else if ((!config->m_strCodeXauusd.IsEmpty() && code == config->m_strCodeXauusd) || code == u"LLG" ||
                       code == u"CLWTI" || code == u"USDX") {
                m_nDigits = 2;
                m_nPipRatio = 1;
            } else if (code.Find(u"JPY") >= 0) {
                m_nDigits = 3;
            } else {
                m_nDigits = 5;
            }
        }
    }
    // m_bFullRefresh is lowered only here, after the block above has tested it. The typed mark
    // must fall before LoadVolumePresets, because ApplyRememberedVolume leaves a typed figure
    // alone.
    if (m_bFullRefresh || m_cur.strCode != m_prev.strCode) {
        m_bFullRefresh = 0;
        m_bVolumeTyped = 0; // another product: its own remembered lots
        EnableTradeButtons(TRUE);
        UpdateTradeState();
        LoadVolumePresets();
        RefreshHeader();
    }

    const double last = q.NewPrice();
    // Zero means no reference yet, so the first price becomes its own reference and gives no
    // direction. Later the reference moves only when the price differs at the display digits, so
    // the last direction survives repeated prices. Its sign is the opposite of the two sides'
    // directions, where 1 means rose.
    if (m_dReference == 0)
        m_dReference = last;
    const int moved = ComparePrices(m_nDigits, m_dReference, last);
    if (moved != 0) {
        m_nLastDirection = moved; // 1: fell below the reference, -1: rose above it
        m_dReference = last;
    }
    m_cur.dLast = last;

    // The pip size is the ratio times one unit of the last digit: 5 digits with ratio 10 give
    // 0.0001, so buy 1.10025 and sell 1.10010 make a spread of 1.5. A ratio of 0 would give a pip
    // of 0 and a division by zero, so 1 is used and the spread is the plain price difference.
    double pip = m_nPipRatio * std::pow(10.0, -m_nDigits);
    if (pip <= 0)
        pip = 1;
    m_cur.dSpread = (RoundToDigits(m_nDigits, m_cur.dBuy) - RoundToDigits(m_nDigits, m_cur.dSell)) / pip;

    if (m_cur.strName != m_prev.strName)
        RefreshHeader();
    if (m_cur.nTime != m_prev.nTime)
        InvalidateRect(m_rcTime);

    // The first quote of a product has no earlier price to compare, so its directions come from
    // the marks sent with the quote.
    const BOOL bFirst = m_prev.nCodeId == 0;
    // The marks hold the sell side in the second byte and the buy side in the lowest, each read as
    // a signed byte. With 0x01FF the sell byte is 1 and counts as rose, and the buy byte is -1 and
    // counts as fell.
    const struct {
        double now, before;
        int markByte;
        int& direction;
        int& changed;
        CVirtualSkinButton& button;
        BOOL bBuy;
    } sides[] = {
        {m_cur.dSell, m_prev.dSell, static_cast<std::int8_t>((m_cur.nMarks >> 8) & 0xFF), m_nSellDirection,
         m_bSellChanged, m_btnSell, FALSE},
        {m_cur.dBuy, m_prev.dBuy, static_cast<std::int8_t>(m_cur.nMarks & 0xFF), m_nBuyDirection, m_bBuyChanged,
         m_btnBuy, TRUE},
    };
    for (const auto& s : sides) {
        int direction = 0;
        if (!bFirst && std::fabs(s.before) > kNearZero)
            direction = ComparePrices(m_nDigits, s.now, s.before);
        else if (bFirst)
            direction = s.markByte > 0 ? 1 : (s.markByte < 0 ? -1 : 0);
        // An unchanged price keeps the direction and face of its last move; only a real change
        // replaces them.
        if (direction == 0)
            continue;
        s.direction = direction;
        // The changed mark stays up until EndFlash lowers it.
        s.changed = 1;
        SetFace(s.button, s.bBuy, direction);
    }

    if (m_nLastDirection != 0)
        InvalidateRect(m_rcLast);
    if (ComparePrices(m_nDigits, m_cur.dHigh, m_prev.dHigh) != 0)
        InvalidateRect(m_rcHigh);
    if (ComparePrices(m_nDigits, m_cur.dLow, m_prev.dLow) != 0)
        InvalidateRect(m_rcLow);
    if (ComparePrices(m_nDigits, m_cur.dSpread, m_prev.dSpread) != 0)
        InvalidateRect(m_rcSpread);
}

// Clears only a tile without a product; one that has both a numeric code and a text code is left
// as it is.
void CTradeCell::Reset() {
    if (m_cur.nCodeId != 0 && !m_cur.strCode.IsEmpty())
        return;
    Clear();
}

// Returns the tile to its state before the first quote. The trade mode is kept, and m_bFullRefresh
// makes the next quote read name, digits, presets and trade state again.
void CTradeCell::Clear() {
    m_cur.Reset();
    m_prev.Reset();
    m_bFullRefresh = 1;
    m_nBuyDirection = 0;
    m_nSellDirection = 0;
    m_bBuyChanged = 0;
    m_bSellChanged = 0;
    m_nDigits = 3;
    m_nPipRatio = 0;
    m_dFlashVolume = 0;
    m_bSelected = 0;
    m_bVolumeAllowed = 0;
    m_bVolumeTyped = 0;
    m_nLastDirection = 0;
    m_dReference = 0;
    if (m_combo.GetSafeHwnd()) {
        m_combo.ResetContent();
        SetComboText(CString());
        // The box is shrunk to nothing instead of hidden, so its visibility flag in the attached
        // record does not change.
        m_combo.MoveWindow(0, 0, 0, 0, FALSE);
    }
    // This is only a request: EnableTradeButtons asks IsTradable for the now empty tile and
    // disables the buttons when the answer is no.
    EnableTradeButtons(TRUE);
    ApplyButtonFaces();
    Invalidate();
}

// TRUE does not force the buttons on. If the product is not tradable at this moment, the call
// falls through to the loop that disables them, so callers can pass TRUE whenever the state may
// have changed.
void CTradeCell::EnableTradeButtons(BOOL bEnable) {
    if (bEnable && IsTradable()) {
        for (CVirtualSkinButton* b : {&m_btnSell, &m_btnBuy}) {
            // The former state is handed to UpdateHover so that it can tell a button just enabled
            // from one that was enabled already.
            const int previous = b->m_bEnabled;
            b->m_bEnabled = 1;
            b->UpdateHover(previous);
        }
        return;
    }
    for (CVirtualSkinButton* b : {&m_btnSell, &m_btnBuy}) {
        b->m_bEnabled = 0;
        b->Invalidate();
    }
}

// Sets m_bVolumeAllowed, which enables the lots box and chooses the header mark, the hint and the
// hand cursor. Trade does not read it; a click depends on IsTradable.
void CTradeCell::UpdateTradeState() {
    const TradeProduct* product =
        m_cur.nCodeId ? CTradeData::GetInstance()->FindProductInfo(ShortCode(m_cur.nCodeId)) : nullptr;
    const ZEP4_DATA_SYMBOL* symbol = product ? product->pSymbol : nullptr;
    m_bVolumeAllowed = symbol && symbol->Enable == 1 && symbol->uTradeState == 1;
    if (m_combo.GetSafeHwnd()) {
        m_combo.EnableWindow(m_bVolumeAllowed);
        // Selecting all of a figure being typed would let the next key replace it, so a typed
        // figure keeps its caret.
        if (!m_bVolumeTyped)
            m_combo.SetEditSel(0, -1);
    }
    RefreshHeader();
}

// Picks the face from theme, side, direction and colour mode. In the dark theme a risen sell price
// shows face 3 with the mode on and face 4 with it off; a fallen one shows 4 and 3. Direction 0
// takes the neutral face in either mode.
void CTradeCell::SetFace(CVirtualSkinButton& button, BOOL bBuy, int nDirection) {
    const BOOL bWhite = CConfig::GetInstance()->IsWhiteTheme();
    const FaceSet& set = bWhite ? kWhiteFaces : kDarkFaces;
    const BOOL bModeOn = CDeepReportData::GetInstance()->m_nRiseFallColors != 0;
    int face;
    if (nDirection == 0)
        face = bBuy ? set.buySame : set.sellSame;
    else if ((nDirection > 0) == (bModeOn != FALSE))
        face = bBuy ? set.buyRose : set.sellRose;
    else
        face = bBuy ? set.buyFell : set.sellFell;
    CBitmap* bitmap = bWhite ? CColorManager::GetInstance()->GetGdiObject(face)
                             : CPublicDraw::GetInstance()->GetBitmap(nullptr, face);
    if (bWhite)
        button.SetSkinImage(bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, 0, 0);
    else
        button.SetSkinImage(bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, kFaceLeftEdge, kFaceRightEdge);
    button.Invalidate();
}

void CTradeCell::ApplyButtonFaces() {
    SetFace(m_btnSell, FALSE, m_nSellDirection);
    SetFace(m_btnBuy, TRUE, m_nBuyDirection);
}

// Lowers the changed marks and sets the faces again. The directions are not reset, so a button
// goes on showing the side's last move.
void CTradeCell::EndFlash() {
    if (m_bSellChanged) {
        m_bSellChanged = 0;
        SetFace(m_btnSell, FALSE, m_nSellDirection);
    }
    if (m_bBuyChanged) {
        m_bBuyChanged = 0;
        SetFace(m_btnBuy, TRUE, m_nBuyDirection);
    }
}

void CTradeCell::SetComboText(const CString& text) {
    m_combo.SetWindowText(text);
}

// A text that ReadTypedNumber refuses gives 0, so m_dFlashVolume does not keep a figure the box no
// longer shows.
void CTradeCell::ReadComboVolume() {
    CString text;
    if (m_combo.GetSafeHwnd())
        m_combo.GetWindowText(text);
    if (!ReadTypedNumber(text, kVolumeDecimals, false, &m_dFlashVolume))
        m_dFlashVolume = 0;
}

void CTradeCell::LoadVolumePresets() {
    if (!m_combo.GetSafeHwnd())
        return;
    // ResetContent empties the edit field along with the list, so the remembered lots are written
    // after the presets are in.
    m_combo.ResetContent();
    const TradeProduct* product =
        m_cur.nCodeId ? CTradeData::GetInstance()->FindProductInfo(ShortCode(m_cur.nCodeId)) : nullptr;
    const ZEP4_DATA_SYMBOL* symbol = product ? product->pSymbol : nullptr;
    if (symbol)
        for (double preset : symbol->entries) {
            CString text;
            text.Format(u"%.2f", preset);
            m_combo.AddString(text);
        }
    ApplyRememberedVolume();
    // ApplyRememberedVolume returns early for a typed figure, so the box is read here once more to
    // keep m_dFlashVolume in step with it.
    ReadComboVolume();
}

// Writes the product's last lots into the box, 0.1 as "0.10", or a dash when the product is
// unknown or its state is refused. A figure the trader typed is never replaced here.
void CTradeCell::ApplyRememberedVolume() {
    if (!m_combo.GetSafeHwnd() || m_bVolumeTyped)
        return;
    CTradeData* trade = CTradeData::GetInstance();
    const std::string code = ShortCode(m_cur.nCodeId);
    TradeProduct* product = m_cur.nCodeId ? trade->FindProductInfo(code) : nullptr;
    CString text = u"-";
    if (product && trade->GetProductState(code, nullptr))
        text.Format(u"%.2f", product->dLastMarketLots);
    SetComboText(text);
    ReadComboVolume();
    m_combo.SetEditSel(0, -1);
    m_combo.Invalidate(FALSE);
}

void CTradeCell::OnComboChange(int nControlId) {
    if (nControlId != static_cast<int>(kComboId))
        return;
    // Only the trader's keys and picks reach a box that has the keys; a figure the program writes is no typing.
    if (CWnd::GetFocus() == &m_combo)
        m_bVolumeTyped = 1;
    // This runs for the program's own changes too, so the volume follows the box whoever wrote to
    // it.
    ReadComboVolume();
}

void CTradeCell::OnComboKillFocus(int nControlId) {
    if (nControlId == static_cast<int>(kComboId))
        RememberTypedVolume();
}

// Stores a typed figure in the product, so other places that read dLastMarketLots see it. The
// typed mark stays up: it falls when an order is sent, another product arrives, the tile is
// cleared or the mode gives up the box.
void CTradeCell::RememberTypedVolume() {
    if (!m_bVolumeTyped || !m_combo.GetSafeHwnd() || m_cur.nCodeId == 0)
        return;
    TradeProduct* product = CTradeData::GetInstance()->FindProductInfo(ShortCode(m_cur.nCodeId));
    if (!product)
        return;
    CString text;
    m_combo.GetWindowText(text);
    double lots = 0;
    // The same judgement as the quote list's lots cell: a figure it would refuse is not remembered (the click tells).
    if (RememberedLotsRefusal(text, *product, &lots).IsEmpty())
        product->dLastMarketLots = lots;
}

// Takes over a changed trade mode: 0 opens the order ticket, 1 trades on a click, 2 on a double
// click. Switching between 1 and 2 keeps a typed figure; any other mode hides the box and drops
// it.
void CTradeCell::ApplyTradeSettings() {
    m_nTradeMode = CTradeData::GetInstance()->m_settings.TradeMode;
    RecalcLayout();
    UpdateTradeState();
    EnableTradeButtons(TRUE);
    // A figure the trader typed stays as typed, shown and with the keys it has, while the mode keeps the box; the
    // host shows the boxes of the one-click modes again (WM_UPDATE_COMBOS).
    const bool keepTyped = m_bVolumeTyped && (m_nTradeMode == 1 || m_nTradeMode == 2);
    if (AttachedWindow* record = FindAttached(&m_combo); record && !keepTyped) {
        record->bVisible = FALSE;
        if (m_combo.GetSafeHwnd())
            m_combo.ShowWindow(SW_HIDE);
    }
    if (!keepTyped)
        m_bVolumeTyped = 0;
    RefreshHeader();
    InvalidateRect(m_rcVolumeLabel);
    if (m_combo.GetSafeHwnd() && !keepTyped)
        m_combo.SetEditSel(0, -1);
    // When a typed figure was kept this call changes nothing, because ApplyRememberedVolume tests
    // the typed mark itself.
    if (IsVisibleInTree() && m_nTradeMode != 0)
        ApplyRememberedVolume();
}

// Tests the buttons' regions, not their rectangles, so the rounded corners and the notch under the
// spread do not count. The region lies in the button's own coordinates, so the point is shifted
// first.
BOOL CTradeCell::IsOnPriceButton(CPoint pt) const {
    for (const CVirtualSkinButton* b : {&m_btnSell, &m_btnBuy})
        if (b->HasRegion() && b->IsInRegion(pt.x - b->m_rect.left, pt.y - b->m_rect.top))
            return TRUE;
    return FALSE;
}

void CTradeCell::RefreshHeader() {
    InvalidateRect(m_rcHeader);
}

// A failure gives (-1, -1). Both price buttons start at y 44, so that point is never on a button.
CPoint CTradeCell::CursorInTile() const {
    CPoint pt(-1, -1);
    CWnd* host = GetHost();
    if (!host || !host->GetSafeHwnd() || !GetCursorPos(&pt))
        return CPoint(-1, -1);
    host->ScreenToClient(&pt);
    return ClientToWidget(pt);
}

// Each check can end the click without an order: the button and the product's tradability, the
// spread, the product pressed on, the mode, and last the lots figure.
void CTradeCell::Trade(int nButtonId, BOOL bDouble) {
    if ((nButtonId != kBuyButtonId && nButtonId != kSellButtonId) || !IsTradable())
        return;
    // The spread lies over the buttons' inner corners, and a click there belongs to neither side.
    if (m_rcSpread.PtInRect(CursorInTile()))
        return;
    // A quote for another product can arrive between press and release. The trader aimed at the
    // old one, so the click is dropped and logged.
    if (m_cur.nCodeId != m_nPressedCode) {
        WriteLog(2, u"CTradeCell: a price click trades nothing: pressed on code %d, the tile now shows %d",
                 static_cast<int>(m_nPressedCode), static_cast<int>(m_cur.nCodeId));
        return;
    }
    const int side = nButtonId == kBuyButtonId ? 0 : 1;
    // The ticket is opened before any lots figure is read, so what stands in the box does not
    // matter in mode 0.
    if (m_nTradeMode == 0) {
        s_tradeEntry.pfnOpenOrder(m_cur.nCodeId, side, 0);
        return;
    }
    // Lets through only a single click in mode 1 and a double click in mode 2. In mode 2 the
    // single click reported before the double one ends here, and so does the double click in mode
    // 1.
    if ((m_nTradeMode != 1 || bDouble) && (m_nTradeMode != 2 || !bDouble))
        return;
    // The host still holds the mouse from the click: whatever box the order brings (a refusal, the lot rule) takes the
    // pointer, so the trader's first click on its button closes it.
    if (CWnd::GetCapture())
        ReleaseCapture();
    // The volume is read whole as it stands at the click: a figure that is no number of lots sends nothing.
    if (m_combo.GetSafeHwnd() && RefusedOneClickFigure(m_combo, kVolumeDecimals, TEXT_BOX_LOTS))
        return;
    // The figure has to be remembered before the order goes out: success lowers the typed mark,
    // and RememberTypedVolume does nothing without it.
    ReadComboVolume();
    RememberTypedVolume();
    // A figure the order's own checks refuse (the lot rule) goes back to the volume box selected, as a malformed one
    // does: the next digit replaces it there instead of reaching the tile host.
    const HWND hCombo = m_combo.GetSafeHwnd();
    if (s_tradeEntry.pfnFlashOrder(m_cur.nCodeId, side, 0, m_dFlashVolume))
        m_bVolumeTyped = 0; // sent: the box is the product's again
    else if (hCombo)
        GiveFigureBack(m_combo, hCombo);
}

void CTradeCell::OnSkinBtnClick(int nButtonId) {
    Trade(nButtonId, FALSE);
}

void CTradeCell::OnSkinBtnDblClick(int nButtonId) {
    Trade(nButtonId, TRUE);
}

// The layout comes after the base class has handled the new size, since RecalcLayout works from
// m_nWidth and m_nHeight and not from the arguments.
void CTradeCell::OnSize(int cx, int cy) {
    Invalidate();
    CVirtualWndBase::OnSize(cx, cy);
    if (m_combo.GetSafeHwnd() && !m_bVolumeTyped) {
        m_combo.SetEditSel(0, -1);
        m_combo.Invalidate(FALSE);
    }
    RecalcLayout();
}

// Selection only changes the frame's colour in OnDraw; it plays no part in trading.
BOOL CTradeCell::OnSelect() {
    m_bSelected = 1;
    Invalidate();
    return TRUE;
}

BOOL CTradeCell::OnDeselect() {
    m_bSelected = 0;
    Invalidate();
    return TRUE;
}

void CTradeCell::OnMouseMove(int x, int y) {
    const CPoint pt(x, y);
    // Only a CTradeVirtualWnd host can show the hint; under any other host the move just goes on
    // to the base class.
    auto* host = dynamic_cast<CTradeVirtualWnd*>(GetHost());
    const BOOL bOnButton = m_rcSellButton.PtInRect(pt) || m_rcBuyButton.PtInRect(pt);
    if (host) {
        if (!bOnButton || m_rcSpread.PtInRect(pt)) {
            host->ShowTip(FALSE, CString(), CRect());
        } else if (m_nTradeMode == 1 || m_nTradeMode == 2) {
            // The hint appears only where one-click volume is allowed, 20 pixels below the pointer
            // in a box of 60 by 20, and is cut to the text's first four characters.
            if (m_bVolumeAllowed) {
                const CString hint = LoadLangText(m_nTradeMode == 1 ? kTextClickHint : kTextDoubleClickHint).Left(4);
                const CPoint at = WidgetToClient(pt);
                host->ShowTip(TRUE, hint, CRect(at.x, at.y + 20, at.x + 60, at.y + 40));
            } else {
                host->ShowTip(FALSE, CString(), CRect());
            }
        }
    }
    CVirtualWndBase::OnMouseMove(x, y);
}

void CTradeCell::OnLButtonDown(int x, int y) {
    // Noted before the base class passes the press on, so Trade can compare it with the product
    // shown at the click. Asking for the buttons again here brings their state up to date before
    // the button sees the press.
    m_nPressedCode = m_cur.nCodeId;
    EnableTradeButtons(TRUE);
    CVirtualWndBase::OnLButtonDown(x, y);
}

void CTradeCell::OnSkinChanged() {
    Invalidate();
}

// The hand shows only where a one-click order can start: on a button, off the spread, in mode 1 or
// 2, with volume allowed. FALSE leaves the cursor to the caller.
BOOL CTradeCell::OnSetCursor(CWnd*, UINT, UINT) {
    const CPoint pt = CursorInTile();
    const BOOL bOnButton = m_rcSellButton.PtInRect(pt) || m_rcBuyButton.PtInRect(pt);
    if (!bOnButton || m_rcSpread.PtInRect(pt) || !m_bVolumeAllowed || (m_nTradeMode != 1 && m_nTradeMode != 2))
        return FALSE;
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return TRUE;
}

// ---- colours ----

COLORREF CTradeCell::GetPriceColor(int nDirection) const {
    // With the colour mode on, a positive direction takes kStyleFall and a negative one
    // kStyleRise; with it off they change places. Direction 0 takes the unchanged style in both
    // modes.
    const BOOL bModeOn = CDeepReportData::GetInstance()->m_nRiseFallColors != 0;
    int id = kStyleSame;
    if (nDirection != 0)
        id = ((nDirection > 0) != (bModeOn != FALSE)) ? kStyleRise : kStyleFall;
    return CPublicDraw::GetInstance()->GetStyleColor(id);
}

COLORREF CTradeCell::GetSideLabelColor(int nDirection) const {
    // The same choice as GetPriceColor, made from the label styles.
    const BOOL bModeOn = CDeepReportData::GetInstance()->m_nRiseFallColors != 0;
    int id = kStyleLabelSame;
    if (nDirection != 0)
        id = ((nDirection > 0) != (bModeOn != FALSE)) ? kStyleLabelRise : kStyleLabelFall;
    return CPublicDraw::GetInstance()->GetStyleColor(id);
}

// High and low are coloured by where they stand against the previous close, not by their last
// move.
COLORREF CTradeCell::GetLevelColor(double dValue) const {
    return GetPriceColor(ComparePrices(m_nDigits, dValue, m_cur.dClose));
}

// ---- painting ----

void CTradeCell::SplitPriceText(const CString& text, int nPipRatio, CString& head, CString& big, CString& tail) {
    // The ratio's digit count less one is the length of the small tail: ratio 10 gives 1, ratio 1
    // gives 0. So "1.10025" with ratio 10 splits into "1.10", "02" and "5", and "150.256" into
    // "150.", "25" and "6".
    int n = static_cast<int>(std::to_string(std::abs(nPipRatio)).size()) - 1;
    const int length = text.GetLength();
    const int L = length - n;
    int k = L - 2;
    int bigCount = 2;
    head.Empty();
    big.Empty();
    tail.Empty();
    // A text too short for two big digits before the tail goes whole into the tail.
    if (k < 0) {
        tail = text;
        return;
    }
    // A decimal point inside the tail takes no digit's place, so the tail grows by one: "1234.5"
    // with ratio 100 becomes "1", "23" and "4.5".
    if (n > 0 && text.Right(n).Find(u'.') >= 0) {
        ++n;
        --k;
    } else if (text.Left(L).Right(2).Find(u'.') >= 0) {
        // A point inside the big part widens it to three characters, so two digits still stand
        // out: "1234.5" with ratio 1 becomes "123" and "4.5".
        --k;
        bigCount = 3;
    }
    // The step back over the point can take the start to -1 for a very short text.
    k = std::max(k, 0);
    big = text.Mid(k, bigCount);
    head = text.Left(k);
    if (n > 0)
        tail = text.Right(n);
}

// Lays out the three parts side by side, centred in the rectangle, in the text colour the caller
// has set. Without a price each part becomes dashes, but the places still come from the formatted
// number.
void CTradeCell::DrawPrice(CDC* pDC, double dPrice, const CRect& rect) {
    const BOOL bNone = dPrice < kNearZero;
    const CString text = FormatDigits(dPrice, m_nDigits);
    CString head, big, tail;
    SplitPriceText(text, m_nPipRatio, head, big, tail);

    CFont* old = pDC->SelectObject(Font(kFontPriceSmall));
    const CSize headSize = pDC->GetTextExtent(head);
    const CSize tailSize = pDC->GetTextExtent(tail);
    // Widths come from the measuring font while the big digits are drawn with kFontPriceBig, so
    // the two fonts have to stay close in width.
    pDC->SelectObject(Font(kFontPriceMeasure));
    const CSize bigSize = pDC->GetTextExtent(big);
    const int total = headSize.cx + 1 + bigSize.cx + 1 + tailSize.cx;
    const int height = std::max(bigSize.cy, (tail.IsEmpty() ? headSize.cy : tailSize.cy) + 16);
    int x0 = rect.left + rect.Width() / 2 - total / 2;
    // Moves the block left when centring leaves too little room at the right. In a rectangle from
    // 3 to 97 with total 80 and tail 6, the start is 10, and 10 - 6 + 17 + 80 = 101 passes 97;
    // spare is 3, so the start becomes 4. With no spare room it stays centred.
    const int spare = rect.Width() - total - 17 + tailSize.cx;
    if (x0 - tailSize.cx + 17 + total > rect.right && spare > 0)
        x0 = rect.left + spare / 2;
    const int top = rect.top + rect.Height() / 2 - height / 2;
    const int bottom = top + height;
    const UINT format = DT_SINGLELINE | DT_BOTTOM | DT_LEFT | DT_NOCLIP;

    pDC->SelectObject(Font(kFontPriceSmall));
    CRect rcHead(x0, top, x0 + headSize.cx + 1, bottom);
    pDC->DrawText(bNone ? CString(u"-") : head, &rcHead, format);
    const int tailX = x0 + headSize.cx + 1 + bigSize.cx + 1;
    CRect rcTail(tailX, top, tailX + tailSize.cx + 1, bottom);
    pDC->DrawText(bNone ? CString(u"-") : tail, &rcTail, format);
    pDC->SelectObject(Font(kFontPriceBig));
    const int bigX = x0 + headSize.cx + 3;
    // The text is aligned to the bottom, so this rectangle, five pixels deeper, sets the big
    // digits' cell lower than that of the small parts.
    CRect rcBig(bigX, top + 1, bigX + bigSize.cx + 4, bottom + 1 + 4);
    pDC->DrawText(bNone ? CString(u"--") : big, &rcBig, format);
    if (old)
        pDC->SelectObject(old);
}

// Paints from back to front: fills, header, values, buttons, then the texts lying on the buttons,
// and the frame last. It changes no quote state, so it may run at any time between quotes.
void CTradeCell::OnDraw(CDC* pDC) {
    if (!pDC)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    CPublicDraw* draw = CPublicDraw::GetInstance();
    const CRect rc(0, 0, m_nWidth, m_nHeight);
    CTradeData* trade = CTradeData::GetInstance();
    const std::string code = CStringToAnsi(m_cur.strCode);

    // 1 means the quote code maps to no trade code, 2 that the product's state is refused; either
    // greys the name. The four codes named below are exempt and stay at 0.
    int state = 0;
    if (!code.empty() && code != "CLWTI" && code != "USDX" && code != "USDCNY" && code != "USDHKD") {
        if (trade->MapQuoteCode(code).empty())
            state = 1;
        else if (!trade->GetProductState(ShortCode(m_cur.nCodeId), nullptr))
            state = 2;
    }

    pDC->FillSolidRect(&rc, colours->GetColor(kThemeTile));
    pDC->FillSolidRect(&m_rcHeader, colours->GetColor(kThemeHeader));
    pDC->SetBkMode(TRANSPARENT);

    // Header: the volume mark and the name.
    int nameLeft = m_rcHeader.left + 8;
    if (CBitmap* mark = draw->GetBitmap(nullptr, m_bVolumeAllowed ? kMarkVolumeAllowed : kMarkVolumeRefused)) {
        BITMAP bm{};
        if (mark->GetSafeHandle() && mark->GetBitmap(&bm)) {
            nameLeft += bm.bmWidth + 4; // the name follows the mark instead of covering it
            CDC src;
            src.CreateCompatibleDC(pDC);
            CBitmap* oldBmp = src.SelectObject(mark);
            pDC->TransparentBlt(m_rcHeader.left + 8, m_rcHeader.top + m_rcHeader.Height() / 2 - 5, bm.bmWidth,
                                bm.bmHeight, &src, 0, 0, bm.bmWidth, bm.bmHeight, RGB(255, 0, 255));
            // A bitmap can be selected into only one device context at a time, so the shared mark
            // is released before the temporary context goes.
            src.SelectObject(oldBmp);
        }
    }
    const BOOL bGreyName = state != 0 || IsTradeProductCode(m_cur.nCodeId);
    CRect rcName = m_rcHeader;
    rcName.left = nameLeft;
    // The name in the language of the moment (a language switch repaints the tiles), as the quote list names it.
    const CString name = ProductShownName(m_cur.nCodeId, m_cur.strName,
                                          CTradeData::GetInstance()->FindProductInfo(ShortCode(m_cur.nCodeId)));
    DrawLine(pDC, name, rcName, DT_LEFT, bGreyName ? kGrey : colours->GetColor(kThemeName), kFontText);

    // Last price.
    CRect rcLastLabel = m_rcLast;
    rcLastLabel.left += 8;
    DrawLine(pDC, LoadLangText(kTextLast), rcLastLabel, DT_LEFT, kGrey, kFontText);
    CRect rcLastValue = m_rcLast;
    rcLastValue.left += 38;
    const int lastStyle = m_nLastDirection == 1 ? kStyleRise : (m_nLastDirection == -1 ? kStyleFall : kStyleSame);
    // The unchanged style's light grey is for the dark theme; on a light tile the price takes the name's ink.
    // The rise and fall styles are bright for the dark theme: on a light tile they are deepened until they read.
    const COLORREF tile = colours->GetColor(kThemeTile);
    const COLORREF lastColour = lastStyle == kStyleSame && CConfig::GetInstance()->IsWhiteTheme()
                                    ? colours->GetColor(kThemeName)
                                    : LegibleOnFill(draw->GetStyleColor(lastStyle), tile);
    // A last price near zero means none has arrived, so a dash stands in for 0.
    DrawLine(pDC, m_cur.dLast < kNearZero ? CString(u"-") : FormatDigits(m_cur.dLast, m_nDigits), rcLastValue, DT_LEFT,
             lastColour, kFontValue);

    // Time.
    CString time = u"-";
    // The server's time is turned into local time at painting, so m_cur.nTime stays comparable
    // with the next quote's.
    if (m_cur.nTime != 0) {
        TimeParts parts;
        ServerTimeToLocal(m_cur.nTime, &parts);
        time.Format(u"%02d:%02d:%02d", parts.nHour, parts.nMinute, parts.nSecond);
    }
    CRect rcTime = m_rcTime;
    rcTime.right -= 8;
    DrawLine(pDC, time, rcTime, DT_RIGHT, colours->GetColor(kThemeTime), kFontText);

    // Volume label (the box itself is a window of its own).
    if (m_nTradeMode == 1 || m_nTradeMode == 2) {
        DrawLine(pDC, LoadLangText(kTextLots), m_rcVolumeLabel, DT_LEFT, kGrey, kFontText);
        // The colours are handed over at each painting in these modes, which lets the box follow a
        // theme change.
        if (m_combo.GetSafeHwnd())
            m_combo.SetColors(colours->GetColor(kThemeComboColors[0]), colours->GetColor(kThemeComboColors[1]),
                              colours->GetColor(kThemeComboColors[2]), colours->GetColor(kThemeComboColors[3]));
    }

    // The buttons, buy first, then the side labels and prices over them.
    for (CVirtualSkinButton* b : {&m_btnBuy, &m_btnSell}) {
        if (!b->IsVisible())
            continue;
        // A button draws from its own origin (0, 0), so the viewport is moved to its corner and
        // then put back for the tile's own drawing.
        const CPoint oldOrg = pDC->OffsetViewportOrg(b->m_rect.left, b->m_rect.top);
        b->OnDraw(pDC);
        pDC->SetViewportOrg(oldOrg.x, oldOrg.y);
    }
    const BOOL bWhite = CConfig::GetInstance()->IsWhiteTheme();
    const struct {
        UINT label;
        const CRect& labelRect;
        const CRect& priceRect;
        double price;
        int direction;
    } sides[] = {{kTextSell, m_rcSellLabel, m_rcSellPrice, m_cur.dSell, m_nSellDirection},
                 {kTextBuy, m_rcBuyLabel, m_rcBuyPrice, m_cur.dBuy, m_nBuyDirection}};
    for (const auto& s : sides) {
        // The white theme uses fixed text colours here, so the direction shows only in the
        // button's face; the dark theme colours the text as well.
        DrawLine(pDC, LoadLangText(s.label), s.labelRect, DT_LEFT,
                 bWhite ? kWhiteThemeLabel : GetSideLabelColor(s.direction), kFontText);
        // This has to follow DrawLine, which leaves its own text colour set, since DrawPrice uses
        // whatever colour it finds.
        pDC->SetTextColor(bWhite ? kWhiteThemePrice : GetPriceColor(s.direction));
        DrawPrice(pDC, s.price, s.priceRect);
    }

    // Low and high.
    CRect rcLowLabel = m_rcLow;
    rcLowLabel.left += 8;
    rcLowLabel.bottom += 2;
    DrawLine(pDC, LoadLangText(kTextLow), rcLowLabel, DT_LEFT, kGrey, kFontText);
    CRect rcLowValue = rcLowLabel;
    rcLowValue.left = m_rcLow.left + 36;
    // The level colour is adjusted by LegibleOnFill against the tile's fill, because the same
    // styles serve both themes.
    DrawLine(pDC, m_cur.dLow < kNearZero ? CString(u"-") : FormatDigits(m_cur.dLow, m_nDigits), rcLowValue, DT_LEFT,
             LegibleOnFill(GetLevelColor(m_cur.dLow), tile), kFontValue);
    CRect rcHighValue = m_rcHigh;
    rcHighValue.left += 28;
    rcHighValue.right -= 8;
    rcHighValue.bottom += 2;
    DrawLine(pDC, m_cur.dHigh < kNearZero ? CString(u"-") : FormatDigits(m_cur.dHigh, m_nDigits), rcHighValue, DT_LEFT,
             LegibleOnFill(GetLevelColor(m_cur.dHigh), tile), kFontValue);
    CRect rcHighLabel = m_rcHigh;
    rcHighLabel.bottom += 2;
    DrawLine(pDC, LoadLangText(kTextHigh), rcHighLabel, DT_LEFT, kGrey, kFontText);

    // Spread.
    CString spread;
    // One decimal shows tenths of a pip, such as 1.5. It is drawn after the buttons because it
    // sits in the notches cut from them.
    spread.Format(u"%.1f", m_cur.dSpread);
    DrawLine(pDC, spread, m_rcSpread, DT_CENTER, kGrey, kFontText);

    // Frame.
    CBrush frame(colours->GetColor(m_bSelected ? kThemeFrameSelected : kThemeFrame));
    // Drawn last so that none of the fills or faces above covers the border.
    pDC->FrameRect(&rc, &frame);
}
