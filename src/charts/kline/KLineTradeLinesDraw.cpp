// The trade lines' drawing: the lines with their label boxes on layer 1, the price tags on layer 2, the drag
// preview and hover handles on the screen itself, the geometry the hit tests share, and the process-wide images
// and cursors.

#include <algorithm>
#include <array>
#include <climits>

#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineTradeLinesShared.h"
#include "charts/kline/KLineWnd.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "ui/skin/PublicDraw.h"
#include "core/NumberText.h"
#include "platform/wnd/Cursor.h"
#include "tradectrl/ImageObj.h"
#include "core/ColorManager.h"

namespace {

constexpr int kLineFont = 17;
constexpr int kColourTagText = 52;
constexpr int kSettingAxisRight = 12;
constexpr int kSettingLabelsRight = 8;
constexpr COLORREF kBuyFill = RGB(224, 77, 77);
constexpr COLORREF kSellFill = RGB(58, 113, 144);
constexpr COLORREF kAverageColour = RGB(255, 128, 192);
constexpr COLORREF kLotsLight = RGB(50, 50, 50);
constexpr COLORREF kLotsDark = RGB(205, 205, 205);
constexpr COLORREF kPreviewNumber = RGB(255, 0, 0);
constexpr DWORD kDash[2] = {7, 4}; // pixels on, off
constexpr UINT kTextBuy = 23413;
constexpr UINT kTextSell = 23410;
constexpr UINT kTextStopLoss = 30015;
constexpr UINT kTextTakeProfit = 30018;
constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// The five images, in load order, and the three cursors.
enum { kFrameWhite, kFrameBlack, kSetButton, kFrameMoveWhite, kFrameMoveBlack, kImageCount };
// Indexed by the enum above; the table in LoadTradeLineResources must list its files in the same
// order.
std::array<CImageObj, kImageCount> g_images;
bool g_bResourcesLoaded = false;

CImageObj& FrameImage(bool bPreview) {
    // The theme is read at each call, so a theme change shows at the next paint without loading
    // images again.
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    if (bPreview)
        return g_images[white ? kFrameMoveWhite : kFrameMoveBlack];
    return g_images[white ? kFrameWhite : kFrameBlack];
}

CString SideText(std::uint16_t nKind, std::uint16_t nDirection) {
    // A level is named by its kind whatever its direction; the direction still decides the fill
    // colour behind the text.
    if (nKind == TRADE_LINE_POSITION_SL || nKind == TRADE_LINE_ORDER_SL)
        return LoadLangText(kTextStopLoss);
    if (nKind == TRADE_LINE_POSITION_TP || nKind == TRADE_LINE_ORDER_TP)
        return LoadLangText(kTextTakeProfit);
    return LoadLangText(nDirection == 1 ? kTextBuy : kTextSell);
}

COLORREF ValueTextColour(bool bPreview) {
    // A preview takes the light grey under either theme, because its text is composed on black and
    // then XORed: 205 over a white pixel of 255 leaves 50, which is the dark grey of the normal
    // label.
    return CConfig::GetInstance()->IsWhiteTheme() && !bPreview ? kLotsLight : kLotsDark;
}

// The label box's content at box: settings button (not in a preview), the side field and the value field.
void DrawBoxContent(CDC* pDC, const RECT& box, bool bPreview, int nButtonState, const CString& side, bool bBuyFill,
                    const CString& value) {
    FrameImage(bPreview).DrawPng(pDC, box, 0);
    if (!bPreview)
        g_images[kSetButton].DrawPng(pDC, RECT{box.left + 1, box.top + 1, box.left + 19, box.bottom - 1}, nButtonState);
    // The texts are measured with the font selected in pDC, so the caller must select it first.
    // With the box at 0 and a side text 24 pixels wide, the side field runs from 19 to 49 and the
    // value field starts at 49.
    RECT field{box.left + 19, box.top, box.left + 19 + pDC->GetTextExtent(side).cx + 6, box.bottom};
    // A preview leaves out the solid fill, as it would be XORed onto the chart as a block.
    if (!bPreview)
        pDC->FillSolidRect(&field, bBuyFill ? kBuyFill : kSellFill);
    pDC->SetTextColor(RGB(255, 255, 255));
    pDC->DrawText(side, &field, kCentred);
    field.left = field.right;
    field.right = field.left + pDC->GetTextExtent(value).cx + 3;
    pDC->SetTextColor(ValueTextColour(bPreview));
    pDC->DrawText(value, &field, kCentred);
}

// A memory bitmap the size of rect, black, for composing what is then XOR-copied onto the target.
struct XorCanvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld = nullptr;
    int cx, cy;
    // At least one pixel each way, so that an empty text still gets a usable bitmap.
    XorCanvas(CDC* pTarget, int width, int height) : cx(std::max(width, 1)), cy(std::max(height, 1)) {
        dc.CreateCompatibleDC(pTarget);
        // Made compatible with the target, not with the new memory DC: that one starts with a
        // monochrome bitmap and would give a canvas without colours.
        bitmap.CreateCompatibleBitmap(pTarget, cx, cy);
        pOld = dc.SelectObject(&bitmap);
        // Black is zero, and XOR with zero changes nothing, so only what is drawn on the canvas
        // alters the target.
        dc.FillSolidRect(0, 0, cx, cy, RGB(0, 0, 0));
        dc.SetBkMode(TRANSPARENT);
    }
    // The bitmap member is destroyed before the DC, and GDI does not delete a bitmap that is still
    // selected, so the old one goes back first.
    ~XorCanvas() { dc.SelectObject(pOld); }
    // The part of the canvas placed at (x, y) that lies inside clip, XOR-copied onto the target.
    void CopyTo(CDC* pTarget, int x, int y, const RECT& clip) {
        // The clipping is worked out here and does not rely on a clip region in the target. A
        // canvas 133 wide placed at x 100 with the clip starting at 120 is copied from its column
        // 20 on, to columns 120 up to 233.
        const int left = std::max<int>(x, clip.left);
        const int top = std::max<int>(y, clip.top);
        const int right = std::min<int>(x + cx, clip.right);
        const int bottom = std::min<int>(y + cy, clip.bottom);
        // No common area means no copy; negative sizes would make BitBlt mirror the image.
        if (right > left && bottom > top)
            pTarget->BitBlt(left, top, right - left, bottom - top, &dc, left - x, top - y, SRCINVERT);
    }
};

CFont* LineFont() {
    // Fetched from CPublicDraw for both measuring and drawing, on the target as well as on a
    // canvas, so that the measured sizes fit the drawn text.
    return CPublicDraw::GetInstance()->GetFont(nullptr, kLineFont);
}

} // namespace

// ---- process-wide resources --------------------------------------------------------------------------------

HCURSOR g_tradeLineCursors[kTradeLineCursorCount] = {};

void LoadTradeLineResources() {
    if (g_bResourcesLoaded)
        return;
    // Set before the loading, so a file that fails is not tried again until FreeTradeLineResources
    // clears the flag.
    g_bResourcesLoaded = true;
    // The position in this table is the index into g_tradeLineCursors.
    const char16_t* const cursors[kTradeLineCursorCount] = {u"hover.cur", u"hmove.cur", u"hselect.cur"};
    for (int i = 0; i < kTradeLineCursorCount; ++i) {
        g_tradeLineCursors[i] = LoadCursorFromFile(GetAppDir() + u"cursor/DealLine/" + cursors[i]);
        if (!g_tradeLineCursors[i])
            WriteLog(2, u"trade lines: cursor %s missing; the arrow is used", cursors[i]);
    }
    struct Image {
        int nDir;
        const char16_t* name;
        int nStates;
    };
    // The order must follow the image enum. Directory 1 serves the white theme, 2 the black one
    // and 0 both. The button has two states side by side, plain and hovered.
    const Image images[kImageCount] = {{1, u"KLineOrderFrame.png", 1},
                                       {2, u"KLineOrderFrame.png", 1},
                                       {0, u"KLineOrderSet.png", 2},
                                       {1, u"KLineOrderFrameMove.png", 1},
                                       {2, u"KLineOrderFrameMove.png", 1}};
    for (int i = 0; i < kImageCount; ++i) {
        const CString path = GetImageDir(images[i].nDir) + images[i].name;
        if (!g_images[static_cast<std::size_t>(i)].SetImage(path, images[i].nStates, IMAGEOBJ_HORZ, u"png"))
            WriteLog(2, u"trade lines: image %s missing; nothing is drawn for it", path);
    }
}

void FreeTradeLineResources() {
    for (HCURSOR& cursor : g_tradeLineCursors) {
        if (cursor)
            DestroyCursor(cursor);
        // The cleared handle keeps a second call from destroying the cursor twice, and the flag
        // reset below lets a later load start afresh.
        cursor = nullptr;
    }
    for (CImageObj& image : g_images)
        image.Release();
    g_bResourcesLoaded = false;
}

// ---- geometry ------------------------------------------------------------------------------------------------

RECT CKLineTradeLines::ComputePlotRect() const {
    // Without a pane the rectangle is empty, so clipping to it leaves nothing to draw.
    if (!m_pKLine || m_pKLine->m_panes.empty())
        return RECT{};
    const int L = m_pKLine->GetPlotLeft();
    const int T = m_pKLine->GetPaneTop(0);
    const int H = m_pKLine->GetPaneBottom(0) - T;
    const int W = m_pKLine->m_nWidth;
    const int top = m_pKLine->GetPanePlotTop(0);
    // T + H is the pane's bottom again, so this edge agrees with the one in IsInBand; change both
    // together. A pane from 0 to 400 has its lower plot edge at 390.
    return RECT{L, top, L + W - CKLineWnd::kAxisWidth, T + H - 10};
}

int CKLineTradeLines::PriceToY(double dPrice) const {
    if (!m_pKLine || m_pKLine->m_panes.empty())
        return INT_MIN;
    // The price is first turned into the main pane's axis value and then into a y; it passes
    // through a float, which holds about seven significant digits.
    const double value = m_pKLine->ToAxisValue(static_cast<float>(dPrice), 0, -1);
    return CKLineWnd::SnapToInteger(m_pKLine->ValueToY(value, 0));
}

bool CKLineTradeLines::IsInBand(int y) const {
    if (!m_pKLine || m_pKLine->m_panes.empty())
        return false;
    // Both edges are excluded. With a plot top of 25 and a pane bottom of 400, the rows 26 to 389
    // pass.
    return y > m_pKLine->GetPanePlotTop(0) && y < m_pKLine->GetPaneBottom(0) - 10;
}

int CKLineTradeLines::LabelAnchor(int nSlot, bool bCustom, float fFraction) const {
    const RECT plot = ComputePlotRect();
    const int width = plot.right - plot.left;
    if (bCustom)
        return static_cast<int>(static_cast<float>(width) * fFraction);
    // The anchor is the right end of a line's label box and the start of the line itself. For a
    // plot from 0 to 719 the slots give 124, 359 and 586; the left slot leaves room for the box
    // before the anchor, and an unknown slot falls back to it.
    switch (nSlot) {
    case 1:
        return plot.left + width / 2;
    case 2:
        return plot.right - 133;
    default:
        return plot.left + 124;
    }
}

// ---- layer 1 -------------------------------------------------------------------------------------------------

void CKLineTradeLines::DrawLines(CDC* pDC) {
    // Stored even when there is nothing to draw, because the hit tests and the handles depend on
    // it.
    m_rcPlot = ComputePlotRect();
    // The saved state takes the clip region away again at the end, so whatever is painted next on
    // this DC is not cut to the plot.
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&m_rcPlot);
    // Later items cover earlier ones where boxes meet; the averages come last and the buy side
    // lies on top.
    for (const auto& item : m_lines)
        DrawLine(pDC, *item, kTradeLineColour, false);
    if (m_bShowAverageLines) {
        DrawAverageLine(pDC, m_sellAverage);
        DrawAverageLine(pDC, m_buyAverage);
    }
    pDC->RestoreDC(saved);
}

void CKLineTradeLines::DrawLine(CDC* pDC, TradeLineItem& item, COLORREF colour, bool bPreview) {
    const int y0 = PriceToY(item.dPrice);
    // The test uses the price's own y, even for an item whose drawn y is frozen.
    if (!IsInBand(y0))
        return;
    CFont* pOldFont = pDC->SelectObject(LineFont());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CPen pen;
    // A position's open line is solid; levels and orders are dashed so that they can be told apart
    // from it.
    if (item.nKind == TRADE_LINE_POSITION) {
        pen.CreatePen(PS_SOLID, 1, colour);
    } else {
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        // Flat caps keep the dashes at their given length, so the pattern repeats every 11 pixels;
        // other caps would grow into the gaps.
        pen.CreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &brush, 2, kDash);
    }
    CPen* pOldPen = pDC->SelectObject(&pen);

    const RECT plot = ComputePlotRect();
    const int x = LabelAnchor(item.nLabelSlot, item.bCustomLabel != 0, item.fLabelFraction);
    int y = y0;
    // A normal paint writes the fresh y back to the item for the hit tests. A frozen item goes the
    // other way and dictates the y that is drawn.
    if (!item.bFrozenY)
        item.nLineY = item.nEndY = y;
    else
        y = item.nLineY;
    item.nLabelX = x;
    item.nEndX = plot.right;
    pDC->MoveTo(x, y);
    pDC->LineTo(plot.right, y);

    CString number;
    number.Format(u"#%d", static_cast<int>(item.nId));
    const CSize numberSize = pDC->GetTextExtent(number);
    if (!bPreview) {
        pDC->SetTextColor(colour);
        RECT rc{x, y - numberSize.cy, x + numberSize.cx, y};
        pDC->DrawText(number, &rc, kCentred);
    } else {
        // The raster operation of a DC acts on pens and brushes but not on text, so a preview's
        // number is composed on a canvas and XOR-copied; a second identical copy removes it.
        XorCanvas canvas(pDC, numberSize.cx, numberSize.cy);
        // A new memory DC does not take over the target's font, and with its default font the text
        // would not match the size measured above.
        canvas.dc.SelectObject(LineFont());
        canvas.dc.SetTextColor(kPreviewNumber);
        RECT rc{0, 0, numberSize.cx, numberSize.cy};
        canvas.dc.DrawText(number, &rc, kCentred);
        canvas.CopyTo(pDC, x, y - numberSize.cy, plot);
    }

    item.nBoxLeft = x - kTradeLineBoxWidth;
    // Ten pixels above and below the line make the height of 20 that the preview canvas below
    // uses.
    item.nBoxTop = y - 10;
    item.nBoxRight = x;
    item.nBoxBottom = y + 10;
    // Id and kind must both match, since a main line and its levels share one id and only one
    // button may light up.
    const bool hover = m_nButtonKind == item.nKind && m_nButtonId == item.nId;
    CString lots;
    FormatDoubleOrDash(false, lots, 2, item.dLots);
    const CString side = SideText(item.nKind, item.nDirection);
    if (!bPreview) {
        DrawBoxContent(pDC, RECT{item.nBoxLeft, item.nBoxTop, item.nBoxRight, item.nBoxBottom}, false, hover ? 1 : 0,
                       side, item.nDirection == 1, lots);
    } else {
        XorCanvas canvas(pDC, kTradeLineBoxWidth, 20);
        canvas.dc.SetROP2(R2_NOTXORPEN);
        canvas.dc.SelectObject(LineFont());
        DrawBoxContent(&canvas.dc, RECT{0, 0, kTradeLineBoxWidth, 20}, true, 0, side, item.nDirection == 1, lots);
        canvas.CopyTo(pDC, item.nBoxLeft, item.nBoxTop, plot);
    }
    // The old pen must be back before the local pen goes out of scope, as GDI does not delete a
    // selected object.
    pDC->SelectObject(pOldPen);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(pOldFont);
}

void CKLineTradeLines::DrawAverageLine(CDC* pDC, TradeLineAverage& average) {
    // Also catches the reset state of UpdateAverages, whose zero lots mean that the side has no
    // position or no product was found.
    if (average.dLots < 0.001)
        return;
    const int y0 = PriceToY(average.dPrice);
    if (!IsInBand(y0) || average.nLabelSlot < 0 || average.nLabelSlot > 2)
        return;
    CPen pen(PS_SOLID, 1, kAverageColour);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CFont* pOldFont = pDC->SelectObject(LineFont());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const RECT plot = ComputePlotRect();
    const int x = LabelAnchor(average.nLabelSlot, average.bCustomLabel != 0, average.fLabelFraction);
    int y = y0;
    if (!average.bFrozenY)
        average.nLineY = average.nEndY = y;
    else
        y = average.nLineY;
    average.nLabelX = x;
    average.nEndX = plot.right;
    pDC->MoveTo(x, y);
    pDC->LineTo(plot.right, y);
    // The average's box is 133 wide and reaches 10 pixels past its anchor.
    average.nBoxLeft = x - kTradeLineBoxWidth;
    average.nBoxTop = y - 10;
    average.nBoxRight = x + 10;
    average.nBoxBottom = y + 10;
    CString price;
    // The value field shows the average price here, where a trade line shows its lots.
    FormatDoubleOrDash(false, price, m_nDigits, average.dPrice);
    DrawBoxContent(pDC, RECT{average.nBoxLeft, average.nBoxTop, average.nBoxRight, average.nBoxBottom}, false, 0,
                   LoadLangText(average.nSide == 1 ? kTextBuy : kTextSell), average.nSide == 1, price);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

// ---- layer 2 -------------------------------------------------------------------------------------------------

void CKLineTradeLines::DrawPriceTags(CDC* pDC) {
    if (m_lines.empty() || !m_pKLine || m_pKLine->m_panes.empty())
        return;
    CFont* pOldFont = pDC->SelectObject(&m_tagFont);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(CColorManager::GetInstance()->GetColor(kColourTagText));
    const CConfig* config = CConfig::GetInstance();
    // The two settings choose between four places for the tag: one for where the axis stands, one
    // for where its labels go.
    const bool axisRight = config->m_nIntSettings[kSettingAxisRight] != 0;
    const bool labelsRight = config->m_nIntSettings[kSettingLabelsRight] != 0;
    const int top = m_pKLine->GetPanePlotTop(0);
    const int bottom = m_pKLine->GetPaneBottom(0) - 10;
    for (const auto& item : m_lines) {
        // The y is computed anew instead of taken from the item, so this layer does not depend on
        // layer 1 having been painted first.
        const int y = PriceToY(item->dPrice);
        if (!(y > top && y <= bottom)) // the tag's band includes its lower edge
            continue;
        CString text;
        FormatPriceText(text, m_pKLine->m_nDigits, static_cast<float>(item->dPrice), false);
        const CSize size = pDC->GetTextExtent(text);
        const int height = size.cy + 3;
        // The tag is centred on the line: a text 20 high gives a height of 23, and at y 100 the
        // tag runs from 89 to 112. The height is added to the top, so the odd pixel is not lost in
        // the halving.
        RECT tag{0, y - height / 2, 0, y - height / 2 + height};
        // With the axis at the right the tag starts at a fixed left edge and grows rightwards. In
        // the other two cases the text width is subtracted, so the text size must be known before
        // this point.
        if (axisRight && labelsRight)
            tag.left = m_pKLine->GetAxisLeft() + 7;
        else if (axisRight)
            tag.left = m_pKLine->GetPlotLeft();
        else if (labelsRight)
            tag.left = m_pKLine->GetPlotRight() - size.cx;
        else
            tag.left = m_pKLine->GetAxisRight() - 7 - size.cx;
        tag.right = tag.left + size.cx;
        // A tag that would stick out is moved, not cut, so its text stays whole: with a top of 25,
        // a tag from 20 to 43 becomes 25 to 48. It then no longer sits centred on its line.
        if (tag.top < top) {
            tag.bottom += top - tag.top;
            tag.top = top;
        } else if (tag.bottom > bottom) {
            tag.top -= tag.bottom - bottom;
            tag.bottom = bottom;
        }
        // Added after the placement, so the extra width goes to the right side in all four cases;
        // the text is centred in the widened box.
        tag.right += 5;
        // The rounded rectangle of 2 x 2 corners in one colour for pen and brush leaves no corner pixel out: its
        // pixels are those of the filled box, which is drawn much faster.
        pDC->FillSolidRect(&tag, kTradeLineColour);
        pDC->DrawText(text, &tag, kCentred);
    }
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(pOldFont);
}

// ---- layer -1 ------------------------------------------------------------------------------------------------

void CKLineTradeLines::DrawDirect(CDC* pDC) {
    // NOT-XOR shows the pen's own colour on white, and drawing the same shape again restores the
    // pixels, so no layer has to be repainted.
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    // The preview is m_current moved by the mouse's way since the pick-up: picked up at y 200 with
    // the mouse now at 230, it is drawn 30 lower. A label move changes the listed item live and
    // needs no preview.
    if (m_bPreviewShown && m_bPickedUp && !m_bLabelMove)
        DrawShifted(pDC, m_current, m_ptCurrent.x - m_ptPickUp.x, m_ptCurrent.y - m_ptPickUp.y);
    if (m_bLineHot && !m_bLabelMove && m_bHandlesShown)
        DrawHandles(pDC, m_current);
    pDC->SetROP2(oldRop);
}

void CKLineTradeLines::DrawHandles(CDC* pDC, const TradeLineItem& item) {
    // Uses the plot of the last layer 1 paint rather than a fresh one, so that drawing and erasing
    // are cut by the same rectangle between two paints.
    const RECT plot = m_rcPlot;
    CPen pen(PS_SOLID, 1, kTradeLineColour);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // An empty brush leaves the inside of a handle alone; a filled one would invert the chart
    // beneath it.
    CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
    // Set here as well as in DrawDirect, so the method does not depend on the mode its caller left
    // in the DC.
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    const CRect handles[2] = {TradeLineHandle(item, false, 0), TradeLineHandle(item, true, 0)};
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && handles[0] == handles[1])
            break; // both at one place: drawn once, or the second drawing would erase the first
        CRect part;
        // A handle wholly outside the plot is skipped. One that is partly outside gets its outline
        // drawn around the visible part.
        if (part.IntersectRect(&handles[i], &plot))
            pDC->Rectangle(&part);
    }
    pDC->SetROP2(oldRop);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}
