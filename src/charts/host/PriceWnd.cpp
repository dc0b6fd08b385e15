// The right column's price ladder and its price buttons.

#include "charts/host/PriceWnd.h"

#include <cmath>

#include "charts/kline/ChartPaint.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "platform/WindowDC.h"
#include "trading/TradeModule.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kLadderRule = RGB(71, 71, 71);
constexpr UINT kTextSell = 6029;
constexpr UINT kTextBuy = 6030;
constexpr UINT kTextUnquoted = 6114; // a price of 1e9: the product has no price on that side
// Exactly representable as a float, so UpdateButtons can recognise it by comparison.
constexpr float kUnquotedPrice = 1e9f;

} // namespace

// ---- the price button ------------------------------------------------------------------------------------------

void CPriceButton::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    // Starts from a known state: a button created again forgets an earlier press or hover and
    // draws its normal face.
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bPressed = FALSE;
    m_bHover = FALSE;
}

void CPriceButton::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
}

// Does nothing until OnCreate has supplied a screen, so the button's fields may be changed and
// this called earlier.
void CPriceButton::Invalidate() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

BOOL CPriceButton::OnSetCursor(int, int) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
}

void CPriceButton::OnMouseEnter() {
    m_bHover = TRUE;
    Invalidate();
}

void CPriceButton::OnMouseLeave() {
    m_bHover = FALSE;
    Invalidate();
}

void CPriceButton::OnLButtonDown(int, int) {
    m_bPressed = TRUE;
    Invalidate();
}

void CPriceButton::OnLButtonUp(int, int) {
    // The press is cleared and the repaint requested before the handler runs, because the ladder's
    // handler goes on to open an order dialog and the button must not be left in its pressed state
    // meanwhile. m_bHover, kept by OnMouseEnter and OnMouseLeave, tells whether the release
    // happened over the button.
    m_bPressed = FALSE;
    Invalidate();
    if (m_bHover && m_pHandler)
        m_pHandler->OnPriceButton(m_nID);
}

void CPriceButton::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0 || !pDC)
        return;
    // Without a face bitmap only the text is drawn.
    if (m_bmpFace.GetSafeHandle()) {
        BITMAP info{};
        m_bmpFace.GetBitmap(&info);
        // The strip holds three equal rows: a height of 60 gives rows of 20, and FaceRow() 2
        // starts at pixel 40. The row is stretched to the button's size, and magenta pixels let
        // the background through.
        const int rowHeight = info.bmHeight / 3;
        CDC memory;
        memory.CreateCompatibleDC(pDC);
        CBitmap* old = memory.SelectObject(&m_bmpFace);
        pDC->TransparentBlt(0, 0, m_nWidth, m_nHeight, &memory, 0, FaceRow() * rowHeight, info.bmWidth, rowHeight,
                            kMagenta);
        // The face must leave the memory DC before that DC goes away, and GDI will not delete a
        // bitmap that is still selected, which ReloadButtonBitmaps later needs to do.
        memory.SelectObject(old);
    }
    if (m_strText.IsEmpty())
        return;
    MakeChartConfigFont(m_font, m_nFontIndex);
    pDC->SetBkMode(TRANSPARENT);
    CFont* old = pDC->SelectObject(&m_font);
    const CConfig* config = CConfig::GetInstance();
    // The index is a public field, so it is checked before it reaches the table; outside the range
    // the text takes the colour already set in the DC.
    if (m_nColorIndex >= 0 && m_nColorIndex < CONFIG_SCHEME_COLORS)
        pDC->SetTextColor(config->m_clrScheme[m_nColorIndex]);
    RECT rc{0, 0, m_nWidth, m_nHeight};
    pDC->DrawText(m_strText, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SelectObject(old);
}

// ---- the ladder -------------------------------------------------------------------------------------------------

CPriceWnd::CPriceWnd() = default;

CPriceWnd::~CPriceWnd() = default;

void CPriceWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    CColumnQuoteWnd::OnCreate(pScreen, cx, cy);
    m_bActive = FALSE;
    for (int i = 0; i < kLevels; ++i) {
        CPriceButton* pair[2] = {&m_btnBuy[i], &m_btnSell[i]};
        for (int side = 0; side < 2; ++side) {
            CPriceButton& b = *pair[side];
            // Buy buttons get ids 0 to 4 and sell buttons 5 to 9, so the sell button of level 1
            // has id 5. SideOfButton undoes this numbering, and the two must change together.
            b.m_nID = side == 0 ? i : i + kLevels;
            b.m_pHandler = this;
            // Releases a face left by an earlier OnCreate before a new one is loaded into the same
            // object.
            b.m_bmpFace.DeleteObject();
            b.m_bmpFace.LoadBitmap(IDB_PRICE_FACE_DARK);
            b.m_nFontIndex = 3;
            b.m_nColorIndex = kColorFlat;
            b.m_strText.Empty();
            if (m_pScreen) {
                // Added hidden and at the origin; SetSymbol shows and places the buttons once the
                // product, and with it the number of levels, is known.
                m_pScreen->AddWnd(&b, this, FALSE, RECT{0, 0, kButtonWidth, kRowHeight});
                b.Invalidate();
            }
        }
    }
}

void CPriceWnd::OnSize(int cx, int cy) {
    CColumnQuoteWnd::OnSize(cx, cy);
    // Button positions depend on the width. Unbound there is nothing to place yet, and SetSymbol
    // lays the buttons out itself.
    if (m_bBound)
        LayoutButtons();
}

int CPriceWnd::MarketKind() {
    SymbolInfo info;
    return CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info) ? info.cMarketKind : 0;
}

int CPriceWnd::GetLevelCount() {
    const int kind = MarketKind();
    return kind == 4 || kind == 8 ? 1 : kLevels;
}

// Shared by LayoutButtons and OnDraw, which keeps buttons and labels on the same rows. With five
// levels sell 5 is at 40, sell 1 at 40 + 20 * 4 = 120, buy 1 at 140 and buy 5 at 220; with one
// level sell is at 40 and buy at 60.
int CPriceWnd::RowTop(int nSide, int nLevel) {
    const int n = GetLevelCount();
    // Sell rows from level L down to level 1, then buy rows from level 1 down to level L.
    return kHeaderHeight + kRowHeight * (nSide == 1 ? n - nLevel : n + nLevel - 1);
}

void CPriceWnd::Activate(int) {
    m_bActive = TRUE;
    if (!m_bBound)
        return;
    // The result can be ignored: LoadQuote records it in m_bQuoteLoaded, and UpdateButtons empties
    // the texts when that is false.
    LoadQuote(true);
    UpdateButtons();
    Invalidate();
}

// The product is bound first because the number of levels, and so which buttons show and where,
// follows from m_nCode. An inactive ladder gets its buttons placed but without prices; Activate
// fills them in later.
void CPriceWnd::SetSymbol(int nCode) {
    Bind(nCode);
    ShowButtons();
    LayoutButtons();
    LoadQuote(true);
    UpdateButtons();
    Invalidate();
}

void CPriceWnd::OnQuoteChanged(int nCode, bool bNewId) {
    if (!m_bBound || (nCode != -1 && nCode != m_nCode))
        return;
    LoadQuote(bNewId);
    UpdateButtons();
    Invalidate();
}

// On failure the prices in m_fBuy and m_fSell are left as they were, so they may be read only
// while m_bQuoteLoaded is true, as UpdateButtons and OnDraw do.
bool CPriceWnd::LoadQuote(bool bNewId) {
    if (!m_bActive) {
        m_bQuoteLoaded = false;
        return false;
    }
    if (bNewId)
        m_nRequestId = NextFeedRequestId();
    RequestSlot slot;
    if (!CData::GetInstance()->m_market.GetOneMarket(m_nCode, m_quote, &slot, false)) {
        m_bQuoteLoaded = false;
        return false;
    }
    m_bQuoteLoaded = true;
    m_fBuy[0][0] = FiniteOrNoValue(m_quote.Buy());
    m_fSell[0][0] = FiniteOrNoValue(m_quote.Sell());
    return true;
}

void CPriceWnd::ShowButtons() {
    if (!m_pScreen)
        return;
    const int n = GetLevelCount();
    // Goes through all five levels, not just the n in use, so that levels 2 to 5 are hidden when a
    // one-level product follows a five-level one.
    for (int i = 0; i < kLevels; ++i) {
        m_pScreen->ShowWnd(&m_btnBuy[i], i < n);
        m_pScreen->ShowWnd(&m_btnSell[i], i < n);
    }
}

void CPriceWnd::LayoutButtons() {
    if (!m_pScreen)
        return;
    const int n = GetLevelCount();
    // Puts the button's right edge 6 pixels left of the middle: at width 200 it spans 40 to 94,
    // and the volume cell in OnDraw starts at 106.
    const int left = m_nWidth / 2 - 60;
    for (int level = 1; level <= n; ++level) {
        const int sell = RowTop(1, level);
        const int buy = RowTop(0, level);
        m_pScreen->MoveWnd(&m_btnSell[level - 1], RECT{left, sell, left + kButtonWidth, sell + kRowHeight});
        m_pScreen->MoveWnd(&m_btnBuy[level - 1], RECT{left, buy, left + kButtonWidth, buy + kRowHeight});
    }
}

void CPriceWnd::UpdateButtons() {
    const int n = GetLevelCount();
    const int kind = MarketKind();
    for (int level = 1; level <= n; ++level) {
        for (int side : {1, 0}) {
            CPriceButton& b = side == 1 ? m_btnSell[level - 1] : m_btnBuy[level - 1];
            // Back to the flat colour first, so an empty, unquoted or incomparable price does not
            // keep the colour of the previous quote.
            b.m_nColorIndex = kColorFlat;
            if (m_bQuoteLoaded) {
                const float p = side == 1 ? m_fSell[level - 1][0] : m_fBuy[level - 1][0];
                // The special price counts on both sides for kind 2 but only on the buy side for
                // kind 3; elsewhere it is written out as an ordinary number.
                const bool unquotedKind = side == 1 ? kind == 2 : (kind == 2 || kind == 3);
                // Neighbouring floats near 1e9 are 64 apart, so this tolerance accepts that one
                // value and nothing next to it.
                if (unquotedKind && std::fabs(static_cast<double>(p) - kUnquotedPrice) < 1e-8) {
                    b.m_strText = LoadLangText(kTextUnquoted);
                } else {
                    FormatPriceText(b.m_strText, m_nDigits, p, false);
                    const float close = FiniteOrNoValue(m_quote.PreClose());
                    // Coloured against the previous close only when both numbers are usable.
                    if (QuoteValueUsable(p) && QuoteValueUsable(close))
                        b.m_nColorIndex = GetPriceColorIndex(p, close);
                }
            } else {
                b.m_strText.Empty();
            }
            b.Invalidate();
        }
    }
}

void CPriceWnd::RedrawAll() {
    if (!m_pScreen)
        return;
    for (int i = 0; i < kLevels; ++i) {
        m_btnBuy[i].Invalidate();
        m_btnSell[i].Invalidate();
    }
    // The whole ladder, as far as it shows: the screen marks nothing for a hidden widget or parent.
    Invalidate();
}

// Only swaps the bitmaps and requests no repaint; RedrawAll does that. The old face is deleted
// first because each CBitmap holds a single handle.
void CPriceWnd::ReloadButtonBitmaps() {
    const UINT face = CConfig::GetInstance()->IsWhiteTheme() ? IDB_PRICE_FACE_LIGHT : IDB_PRICE_FACE_DARK;
    for (int i = 0; i < kLevels; ++i)
        for (CPriceButton* b : {&m_btnBuy[i], &m_btnSell[i]}) {
            b->m_bmpFace.DeleteObject();
            b->m_bmpFace.LoadBitmap(face);
        }
}

int CPriceWnd::SideOfButton(int nID) {
    if (nID >= 0 && nID < kLevels)
        return 0;
    if (nID >= kLevels && nID < 2 * kLevels)
        return 1;
    return -1;
}

void CPriceWnd::OnPriceButton(int nID) {
    const int side = SideOfButton(nID);
    // An id that belongs to no button opens nothing.
    if (side < 0)
        return;
    TradeModule::OpenOrderDlgForSymbol(m_nCode, side, 0);
}

// Paints the background, name, labels and volumes; the prices are missing here because each
// button, a widget of its own, draws its text itself.
void CPriceWnd::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0 || !pDC)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    const int w = m_nWidth;
    pDC->FillSolidRect(0, 0, w, m_nHeight, colours->GetColor(82));
    pDC->FillSolidRect(0, 40, w, 1, kLadderRule);
    // With five levels this is the border between sell and buy rows, 40 + 5 * 20. A one-level
    // ladder is 80 pixels high, so there the line falls below it.
    pDC->FillSolidRect(0, 140, w, 1, kLadderRule);
    if (!m_bBound)
        return;
    MakeChartConfigFont(m_fontHeader, 4);
    MakeChartConfigFont(m_fontLabel, 2);
    MakeChartConfigFont(m_fontValue, 3);
    pDC->SetBkMode(TRANSPARENT);

    SymbolInfo info;
    const bool known = CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info);
    CString name;
    if (known)
        name.Format(u"%s", info.szName);
    CFont* old = pDC->SelectObject(&m_fontHeader);
    pDC->SetTextColor(colours->GetColor(83));
    RECT header{0, 0, w, kHeaderHeight};
    // A name wider than the panel is aligned left so that its beginning stays readable; centred,
    // it would be cut at both ends. The measurement needs the header font, which is why that is
    // selected before.
    const UINT align = pDC->GetTextExtent(name).cx > w ? DT_LEFT : DT_CENTER;
    pDC->DrawText(name, &header, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    const int n = GetLevelCount();
    const int kind = known ? info.cMarketKind : 0;
    const bool volumes = m_bQuoteLoaded && kind != 4 && kind != 8;
    // Indexed by side, so buy must stay at 0 and sell at 1.
    const CString labels[2] = {LoadLangText(kTextBuy), LoadLangText(kTextSell)};
    CString volume;
    for (int level = 1; level <= n; ++level) {
        for (int side : {1, 0}) {
            const int y = RowTop(side, level);
            pDC->SelectObject(&m_fontLabel);
            pDC->SetTextColor(colours->GetColor(84));
            RECT label{6, y, w / 2 - 6, y + kRowHeight};
            pDC->DrawText(labels[side], &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (!volumes)
                continue;
            FormatVolumeText(volume, side == 1 ? m_fSell[level - 1][1] : m_fBuy[level - 1][1]);
            pDC->SelectObject(&m_fontValue);
            // Uses 2 * (w / 2) rather than w, so an odd width of 201 ends the cell at 194 just as
            // 200 does, in line with the right column of CMarketWnd. The text colour is not
            // changed, so volumes appear in the label colour.
            RECT cell{w / 2 + 6, y, 2 * (w / 2) - 6, y + kRowHeight};
            pDC->DrawText(volume, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        }
    }
    // Puts back the font the DC came with, so none of the ladder's own fonts stays selected in it.
    pDC->SelectObject(old);
}
