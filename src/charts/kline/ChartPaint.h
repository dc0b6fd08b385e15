#pragma once

// Painting pieces shared by the K-line, time-share and tick charts: the configured chart fonts, the rise and fall
// colours, the rounded label box of the price tags and cross-hair labels, the hover information box, the title
// zones of a pane with their check box and hover images, and the measuring of title texts on the layer-2 DC.

#include <vector>

#include "charts/kline/ChartPane.h"
#include "marketdata/IndicatorLine.h"
#include "core/ColorManager.h" // LegibleOnFill
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/wnd/Cursor.h"
#include "ui/widgets/VirtualScreen.h"

class CVirtualScreen;
class CVirtualWnd;

// The ends a segment of a "drawline" series is drawn between: option "10" extends it left to xFirst, "1" right
// to xLast, "11" both ways, along its own slope; a segment whose two points share a column has no slope and stays
// as it is. The painter draws and the hit test measures this one segment.
// The chart host's shared tip shows the text for the tool's rectangle; with no text it shows nothing (the tool
// covers the chart's whole screen, and an active tool without text would pop up an empty box at the pointer).
void SetChartTip(CToolTipCtrl* pTip, CWnd* pScreen, UINT_PTR nTool, const CString& text, const RECT& rcTool);

void ExtendDrawLineSegment(const CString& option, int xFirst, int xLast, POINT& from, POINT& to);

// Icon n of the formulas' "drawicon" (1..14; below 1 the first, above 14 the last), 15 x 15 with its top-left
// corner at (x, y), drawn with its alpha.
void DrawFormulaIcon(CDC* pDC, int nIcon, int x, int y);
// The marked-bar icon of the mark mode (1 or 2), 16 x 13 with its top-left corner at (x, y); nothing for another
// mode.
void DrawBarMarkIcon(CDC* pDC, int nMode, int x, int y);

// One row of the hover information box.
struct HoverInfoItem {
    CString strText;
    COLORREF clr = 0;
};

// A font of the configuration's font table (2 the chart font, 3 the title font), or a plain 12-pixel one when
// the table holds none. Made once: a font that exists is kept.
void MakeChartConfigFont(CFont& font, int index);
// A normal-weight Swiss font of the Big5 character set in proof quality, nHeight pixels high (the charts' and the
// chart dialogs' own fonts).
void MakeProofQualityFont(CFont& font, int nHeight, const char16_t* pszFace);
// The product's price decimals from the trade data's quote-status record, 3 when the store does not know the
// product; a value outside 0..10 is not a digit count and gives 3 as well (with a log line).
int ChartProductDigits(int nId);
// The horizontal-drag cursor of the charts' time and date axes, read once from "cursor/hLeftright.cur" in the
// program folder; the standard left-right cursor (and one log line) when that file is missing or unreadable.
HCURSOR HorizontalDragCursor();
// Whether the desktop's pointer stands over the widget's visible part. A widget can be told the pointer left while
// it is still over it (a tip window shown beside the pointer): what goes with the pointer stays then.
bool PointerOverWnd(CVirtualScreen* pScreen, CVirtualWnd* pWnd);
// The rise and fall colours with the user's red-for-rise preference.
COLORREF ChartUpColor();
COLORREF ChartDownColor();
// A label: rounded box (2 x 2) framed in entry 69, filled with chart colour 20, the text centred in entry 52.
void DrawChartLabelBox(CDC* pDC, const RECT& box, const CString& text);
// A charts' dialog's face and labels in the skin's entry colours: the brush for the dialog and its static labels
// (made on the first call into back, which may come before the dialog's own initialisation), null for any other
// control, which keeps its own colours.
HBRUSH ChartDialogCtlColor(CBrush& back, CDC* pDC, UINT nCtlColor);
// The hover box at the origin, nWidth wide and one row (the height of "0" in the font) per item, framed in
// entry 54 and filled with entry 55; each item centred in its row in its own colour, made legible on the fill
// (LegibleOnFill).
void DrawHoverInfoBox(CDC* pDC, CFont* pFont, POINT origin, int nWidth, const std::vector<HoverInfoItem>& items);
// One title zone: the hover image when hot, the check box (checked while the line is shown), then the text; a
// hidden line reads "name:---".
void DrawPaneTitleLabel(CDC* pDC, const TitleLabel& label, const CString& text, const CString& hiddenName, COLORREF clr,
                        bool white);

// A line has a title entry unless a drawing function (sticks, texts, icons ...) made it.
inline bool HasTitleEntry(const CIndicatorLine& line) {
    return line.m_nDrawStyle != 0 || line.m_series.m_nKind == SERIES_KIND_LINE;
}

// Measures texts in a font on the widget's layer-2 DC; without a screen, 7 pixels a character.
class TitleMeasure {
public:
    TitleMeasure(CVirtualScreen* pScreen, CVirtualWnd* pWnd, CFont* pFont) : m_pScreen(pScreen) {
        m_pDC = pScreen ? pScreen->GetWndDC(2, pWnd) : nullptr;
        if (m_pDC)
            m_pOld = m_pDC->SelectObject(pFont);
    }
    ~TitleMeasure() {
        if (m_pDC) {
            m_pDC->SelectObject(m_pOld);
            m_pScreen->ReleaseWndDC(2, m_pDC);
        }
    }
    TitleMeasure(const TitleMeasure&) = delete;
    TitleMeasure& operator=(const TitleMeasure&) = delete;
    int Width(const CString& text) const { return m_pDC ? m_pDC->GetTextExtent(text).cx : 7 * text.GetLength(); }

private:
    CVirtualScreen* m_pScreen;
    CDC* m_pDC = nullptr;
    CFont* m_pOld = nullptr;
};
