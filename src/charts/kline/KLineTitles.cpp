// CKLineWnd: pane titles (the indicator's name with its parameters, each line's value at the bar under the
// cross-hair, check boxes that hide a line) and the hit tests that select an indicator curve, a title or an
// overlay product.

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/intraday/ChartGeometry.h"
#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/GlobalTables.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "tradectrl/ImageObj.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

// Indexed by K-line style number; KLineStyleName guards the bounds.
const char16_t* const kStyleNames[7] = {u"K", u"BAR", u"TWR", u"OPEN", u"CLOSE", u"HIGH", u"LOW"};

// Height of one title row. The literal 16s in the layout, drawing and hit tests below stand for
// the same row, so they must change together.
constexpr int kTitleRowHeight = 16;
// A line's label beyond its words: the check box before them and a gap after.
constexpr int kLineLabelRoom = 24;
// A name's label beyond its words.
constexpr int kNameLabelRoom = 10;

// Labels that run past the plot's right edge take only the room their words need (needed, one per label), and those
// that still do not fit go on to a row below from the plot's left: no label is cut at the edge.
void FitTitleLabels(const std::vector<TitleLabel*>& labels, const std::vector<int>& needed, int left, int right) {
    // Labels run from left to right, so checking the last one is enough. If it fits, the roomier
    // widths from the layout are kept.
    if (labels.empty() || labels.back()->rect.right <= right)
        return;
    // The first label keeps its place, which on the main chart lies after the style name. Later
    // rows start at the plot's left edge.
    int x = labels.front()->rect.left;
    int top = labels.front()->rect.top;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const int w = needed[k];
        // With a plot from 0 to 400, a first label at 60 and needs of 120, 150 and 140, the first
        // two end at 180 and 330; the third would end at 470, so it starts a new row at 0. A label
        // wider than the whole plot stays at the left edge, because moving it down would gain
        // nothing.
        if (x + w > right && x > left) {
            x = left;
            top += kTitleRowHeight;
        }
        labels[k]->rect = RECT{x, top, x + w, top + kTitleRowHeight};
        x += w;
    }
}

} // namespace

// Numbers outside 0 to 6 fall back to the first name, "K".
const char16_t* KLineStyleName(int n) {
    return kStyleNames[n >= 0 && n <= 6 ? n : 0];
}

// Returns the place of the current period in the table's order, such as 0 for period 35 and 2 for
// period 1. A period not in the table gives 14, one past the last place.
int CKLineWnd::GetPeriodSlot() const {
    static const int order[14] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15};
    for (int i = 0; i < 14; ++i)
        if (order[i] == m_nPeriod)
            return i;
    return 14;
}

// Builds the name followed by its parameters, so values of 12, 26 and 9 give "(12,26,9)" after the
// name. A formula without parameters, or one no longer found, gives the bare name. Layout, drawing
// and hit tests all use this text, which keeps their widths in step.
CString CKLineWnd::SeriesTitle(const CIndicatorSeries& s) const {
    CString title = s.m_strName;
    const CFormularContent* def = CData::GetInstance()->m_kline.FindFormula(s.m_strName);
    if (def == nullptr || def->m_byParamCount == 0)
        return title;
    title += u"(";
    for (int i = 0; i < def->m_byParamCount; ++i) {
        CString value;
        // The values the computation used for this period.
        value.Format(u"%.0f", static_cast<double>(GetFormulaParamValue(i, m_nPeriod, def)));
        if (i > 0)
            title += u",";
        title += value;
    }
    title += u")";
    return title;
}

// Returns a row index into the window's bars, so there must be at least one; callers pass -1 on to
// LineText otherwise.
int CKLineWnd::TitleValueBar() const {
    const int last = First() + Count() - 1;
    if (!m_bCrossHair || m_nMouseX < 0)
        return last;
    // Each bar takes its width plus the gap. With the plot at 50, a width of 6 and a gap of 2, a
    // mouse at 90 gives 40 / 8, the fifth bar after the first visible one. A position in the blank
    // to the right of the bars falls back to the last bar.
    const int bar = (m_nMouseX - GetPlotLeft()) / (m_nBarWidth + m_nHalfGap) + First();
    return bar < First() || bar > last ? last : bar;
}

// Gives "name:value", or the name alone when the line has no value at this bar. m_nEnd is
// inclusive, and the capacity check keeps the index inside the value array.
CString CKLineWnd::LineText(const CIndicatorSeries& s, const CIndicatorLine& line, int bar) const {
    const CString& name = line.m_series.m_strName;
    if (bar < line.m_series.m_nBegin || bar > line.m_series.m_nEnd || line.m_series.m_pValues == nullptr ||
        bar >= line.m_nCapacity)
        return name;
    const float v = static_cast<float>(line.m_series.m_pValues[bar]);
    CString value;
    // Indicators with display info use their own number of digits; the others are shown with the
    // product's digits, or as dashes when the value is not a number.
    if (const IndicatorDisplayInfo* info = FindIndicatorInfo(s.m_strName))
        value = FormatIndicatorValue(info->valueDigits, v, m_nDigits);
    else if (std::isnan(v))
        value = u"---";
    else
        FormatPriceText(value, m_nDigits, v, true);
    CString text;
    text.Format(u"%s:%s", name.GetString(), value.GetString());
    return text;
}

// Lays out one group of labels per main series: the name first, then one label for each line that
// HasTitleEntry accepts. Drawing and hit tests rely on that order. The first pass places
// everything in one row, and the second works out what the words need in case that row is too
// long.
void CKLineWnd::LayoutMainTitles(BOOL bKeepFlags) {
    TitleMeasure measure(m_pScreen, this, TitleFont());
    std::vector<std::vector<TitleLabel>> labels;
    const int top = m_panes.empty() ? 0 : GetPaneTop(0);
    int x = GetPlotLeft() + measure.Width(KLineStyleName(m_nKlineType)) + 30;
    // The slot only grows along the row. Lines needing 90, 160 and 80 pixels get 140, 160 and 160,
    // so small changes in a value's length seldom move the labels.
    int slot = 140;
    const int bar = Count() >= 1 ? TitleValueBar() : -1;
    for (const auto& s : m_mainSeries) {
        std::vector<TitleLabel> group;
        TitleLabel name;
        name.bIsName = 1;
        name.rect = RECT{x, top, x + measure.Width(SeriesTitle(*s)) + 30, top + 16};
        x = name.rect.right;
        group.push_back(name);
        for (int j = 0; j < s->m_result.nLineCount; ++j) {
            const CIndicatorLine& line = s->m_result.lines[j];
            if (!HasTitleEntry(line))
                continue;
            slot = std::max(slot, measure.Width(LineText(*s, line, bar)) + 40);
            TitleLabel label;
            label.rect = RECT{x, top, x + slot, top + 16};
            x = label.rect.right;
            group.push_back(label);
        }
        labels.push_back(std::move(group));
    }
    // Holds pointers into the groups, so no label may be added to them from here until the fitting
    // is done.
    std::vector<TitleLabel*> flat;
    std::vector<int> needed;
    // The room the words take in the font they are drawn in.
    TitleMeasure drawn(m_pScreen, this, &m_font);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const CIndicatorSeries& s = *m_mainSeries[k];
        std::size_t n = 0;
        flat.push_back(&labels[k][n++]);
        needed.push_back(drawn.Width(SeriesTitle(s)) + kNameLabelRoom);
        for (int j = 0; j < s.m_result.nLineCount; ++j)
            if (HasTitleEntry(s.m_result.lines[j])) {
                flat.push_back(&labels[k][n++]);
                needed.push_back(drawn.Width(LineText(s, s.m_result.lines[j], bar)) + kLineLabelRoom);
            }
    }
    FitTitleLabels(flat, needed, GetPlotLeft(), GetPlotRight());
    if (!m_panes.empty())
        GiveTitleRowsRoom(0, flat, top);
    // Carries hover and hidden states over by position, which is meaningful only while the groups
    // match. A series whose number of labels changed starts with fresh flags.
    if (bKeepFlags && labels.size() == m_titleLabels.size()) {
        for (std::size_t k = 0; k < labels.size(); ++k) {
            if (labels[k].size() != m_titleLabels[k].size())
                continue;
            for (std::size_t j = 0; j < labels[k].size(); ++j) {
                const TitleLabel& old = m_titleLabels[k][j];
                labels[k][j].bHot = old.bHot;
                labels[k][j].bIsName = old.bIsName;
                labels[k][j].bHasBox = old.bHasBox;
                labels[k][j].bShown = old.bShown;
            }
        }
    }
    m_titleLabels = std::move(labels);
}

// Makes room below the first title row for the rows that wrapped. It stores the wish in
// nTitleWanted, lays the panes out again if this one is too low, then grants as many rows as leave
// a readable plot. The labels must already be placed relative to top.
void CKLineWnd::GiveTitleRowsRoom(int p, const std::vector<TitleLabel*>& labels, int top) {
    int bottom = top + kTitleRowHeight;
    for (const TitleLabel* label : labels)
        bottom = std::max(bottom, static_cast<int>(label->rect.bottom));
    CChartPane& pane = Pane(p);
    // Counts only the rows after the first: labels on two rows want 16 pixels, labels on one row
    // want 0.
    const int wanted = bottom - (top + kTitleRowHeight);
    if (wanted != pane.nTitleWanted) {
        pane.nTitleWanted = wanted;
        if (pane.bVisible && pane.nHeight < pane.MinHeight() && m_nHeight > 0) {
            // Too low for its rows and a plot: the stack is laid out again (this pane's top may move with it).
            const int before = pane.Top();
            LayoutPanes();
            // The labels were placed for the old pane top, so they move by the same distance as
            // the pane.
            const int dy = pane.Top() - before;
            for (TitleLabel* label : labels) {
                label->rect.top += dy;
                label->rect.bottom += dy;
            }
            top += dy;
        }
    }
    // A pane too low for all its rows keeps a plot a trader can read, half the pane and never less than the plot of a
    // pane of least height; the rows below those it has room for above that plot are not shown (a price pane with
    // BOLL's two rows in a small chart kept a plot of some 25 pixels).
    const int plotWithoutRows = GetPanePlotHeight(p) + pane.nTitleExtra;
    // GetPanePlotHeight already excludes the rows granted earlier, which is why nTitleExtra was
    // added back above. In a pane 200 high where half the height is the larger limit, a plot of
    // 174 has 74 pixels to spare, which is room for 4 rows.
    const int readable = std::max(kMinPaneHeight - 26, pane.nHeight / 2);
    const int rows = std::max(0, plotWithoutRows - readable) / kTitleRowHeight;
    const int extra = std::min(wanted, rows * kTitleRowHeight);
    // Labels below the granted rows shrink to an empty rectangle. The drawing code skips those,
    // and a main title with such a rectangle cannot be hit.
    for (TitleLabel* label : labels)
        if (label->rect.bottom > top + kTitleRowHeight + extra)
            label->rect = RECT{label->rect.left, label->rect.top, label->rect.left, label->rect.top};
    // An unchanged height needs no new range and no full repaint, which matters because titles are
    // laid out often.
    if (extra == pane.nTitleExtra)
        return;
    pane.nTitleExtra = extra;
    pane.nRepaintFrom = kPaneRepaintAll;
    if (HasBars())
        RecalcPaneRange(p); // the grid and the drawn objects' pixels follow the plot's new top
}

// Works like LayoutMainTitles for a single series, but gives every line a fixed slot of 140 until
// the row overflows. The name serves only to check that the formula exists; the text comes from
// the pane's own series.
void CKLineWnd::LayoutSubPaneTitles(const CString& name, int p, BOOL bKeepFlags) {
    if (p < 1 || p >= kPaneCount || CData::GetInstance()->m_kline.FindFormula(name) == nullptr)
        return;
    const CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
    TitleMeasure measure(m_pScreen, this, TitleFont());
    const int top = GetPaneTop(p);
    std::vector<TitleLabel> labels;
    TitleLabel head;
    head.bIsName = 1;
    int x = GetPlotLeft();
    head.rect = RECT{x, top, x + measure.Width(SeriesTitle(s)) + 30, top + 16};
    x = head.rect.right;
    labels.push_back(head);
    const int bar = Count() >= 1 ? TitleValueBar() : -1;
    TitleMeasure drawn(m_pScreen, this, &m_font);
    std::vector<int> needed{drawn.Width(SeriesTitle(s)) + kNameLabelRoom};
    for (int j = 0; j < s.m_result.nLineCount; ++j) {
        if (!HasTitleEntry(s.m_result.lines[j]))
            continue;
        TitleLabel label;
        label.rect = RECT{x, top, x + 140, top + 16};
        x += 140;
        labels.push_back(label);
        needed.push_back(drawn.Width(LineText(s, s.m_result.lines[j], bar)) + kLineLabelRoom);
    }
    std::vector<TitleLabel*> flat;
    for (TitleLabel& label : labels)
        flat.push_back(&label);
    FitTitleLabels(flat, needed, GetPlotLeft(), GetPlotRight());
    GiveTitleRowsRoom(p, flat, top);
    // A reference to the pane's own list: the flags are read from it first, then the new labels
    // replace it.
    std::vector<TitleLabel>& old = Pane(p).titleButtons;
    if (bKeepFlags && old.size() == labels.size())
        for (std::size_t j = 0; j < labels.size(); ++j) {
            labels[j].bHot = old[j].bHot;
            labels[j].bIsName = old[j].bIsName;
            labels[j].bHasBox = old[j].bHasBox;
            labels[j].bShown = old[j].bShown;
        }
    old = std::move(labels);
}

namespace {

// The check box and hover images of the titles, one set per theme (white theme: index 0).
struct TitleImages {
    // Two pictures side by side: 0 is the empty box and 1 the ticked one.
    CImageObj box[2];
    CImageObj frame[2];
    // Set on the first attempt, whether or not the pictures could be read.
    bool loaded = false;
};
// Created on first use and shared by all K-line windows.
TitleImages& Images() {
    static TitleImages images;
    return images;
}

} // namespace

// Draws one line's label: the hover frame if the mouse is on it, the check box, then the text. A
// hidden line shows its name with dashes in place of the value, so it can still be found and
// switched on again.
void DrawPaneTitleLabel(CDC* pDC, const TitleLabel& label, const CString& text, const CString& hiddenName, COLORREF clr,
                        bool white) {
    RECT rc = label.rect;
    TitleImages& images = Images();
    const int set = white ? 0 : 1;
    if (label.bHasBox) {
        if (label.bHot)
            images.frame[set].DrawPng(pDC, rc, 0);
        // A box of 10 by 10 pixels, set one pixel below the middle. In a row of 16 it runs from 4
        // to 14 below the top.
        const RECT box{rc.left + 3, rc.top + (rc.bottom - rc.top - 10) / 2 + 1, rc.left + 13,
                       rc.top + (rc.bottom - rc.top - 10) / 2 + 11};
        // When the picture cannot be drawn, a frame in the line's colour stands in, with a filled
        // square inside for a shown line.
        if (!images.box[set].DrawPng(pDC, box, label.bShown ? 1 : 0)) {
            CBrush brush(clr);
            pDC->FrameRect(&box, &brush);
            if (label.bShown) {
                const RECT inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
                pDC->FillSolidRect(&inner, clr);
            }
        }
        // The text starts 14 pixels into the label, which fits in the 24 that kLineLabelRoom sets
        // aside.
        rc.left = box.right + 1;
    }
    CString shown = text;
    if (!label.bShown)
        shown.Format(u"%s:%s", hiddenName.GetString(), u"---");
    pDC->SetTextColor(clr);
    pDC->DrawText(shown, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
}

// Loads both themes at once, so a change of theme needs no reload. The flag is set before loading,
// so missing files are not tried again at each call.
void CKLineWnd::LoadPaneImages() {
    TitleImages& images = Images();
    if (images.loaded)
        return;
    images.loaded = true;
    for (int set = 0; set < 2; ++set) {
        const CString dir = GetImageDir(set + 1);
        images.box[set].SetImage((dir + u"ZhiBiaoCheckBok.png").GetString(), 2, IMAGEOBJ_HORZ, u"png");
        images.frame[set].SetImage((dir + u"ZhiBiaoFrame.png").GetString(), 1, IMAGEOBJ_HORZ, u"png");
    }
}

// Draws the style name, then one of two kinds of title: the indicators with their values, or, as
// soon as there is an overlay, a caption and the overlay products' names. HitTestSelection makes
// the same distinction, so a click can select only what is displayed here.
void CKLineWnd::DrawMainTitle(CDC* pDC) {
    if (!m_bData || !Pane(0).bVisible)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    const int top = GetPaneTop(0);
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(colours->GetColor(51));
    RECT band{GetPlotLeft(), top, GetPlotRight(), top + 16};
    pDC->DrawText(CString(KLineStyleName(m_nKlineType)), &band, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    const int styleWidth = pDC->GetTextExtent(CString(KLineStyleName(m_nKlineType))).cx;
    if (m_overlays.empty()) {
        const int bar = Count() >= 1 ? TitleValueBar() : -1;
        for (std::size_t k = 0; k < m_mainSeries.size(); ++k) {
            const CIndicatorSeries& s = *m_mainSeries[k];
            // The labels date from the last layout, so there may be fewer of them than series. A
            // series without labels is not drawn.
            const std::vector<TitleLabel>* labels = k < m_titleLabels.size() ? &m_titleLabels[k] : nullptr;
            if (labels == nullptr || labels->empty())
                continue;
            RECT rc = (*labels)[0].rect;
            if (CRect(rc).IsRectEmpty())
                continue; // a row the pane has no room for
            pDC->SetTextColor(colours->GetColor(51));
            pDC->DrawText(SeriesTitle(s), &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
            // Label 0 is the name. Filtering with HasTitleEntry as the layout did keeps n on the
            // label that belongs to line j.
            std::size_t n = 1;
            for (int j = 0; j < s.m_result.nLineCount && n < labels->size(); ++j) {
                const CIndicatorLine& line = s.m_result.lines[j];
                if (!HasTitleEntry(line))
                    continue;
                const TitleLabel& label = (*labels)[n++];
                if (!CRect(label.rect).IsRectEmpty()) // empty: a row the pane has no room for
                    DrawPaneTitleLabel(pDC, label, LineText(s, line, bar), line.m_series.m_strName,
                                       static_cast<COLORREF>(line.m_nColor), white);
            }
        }
    } else {
        // HitTestOverlayTitle repeats these steps, including the gaps of 30; a change to one must
        // be made in the other.
        int x = GetPlotLeft() + styleWidth + 30;
        const CString caption = LoadLangText(6077);
        RECT rc{x, top, GetPlotRight(), top + 16};
        pDC->SetTextColor(colours->GetColor(51));
        pDC->DrawText(caption, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        x += pDC->GetTextExtent(caption).cx + 30;
        const CConfig* config = CConfig::GetInstance();
        for (std::size_t k = 0; k < m_overlays.size(); ++k) {
            SymbolInfo info;
            CString name;
            if (CData::GetInstance()->m_dict.GetCodeInfo(m_overlays[k]->nCodeId, info))
                name = info.szName;
            RECT nameRc{x, top, GetPlotRight(), top + 16};
            // Overlay k takes scheme colour 12 + k. Further overlays share the last colour instead
            // of reading past the array.
            pDC->SetTextColor(config->m_clrScheme[std::min<std::size_t>(12 + k, CONFIG_SCHEME_COLORS - 1)]);
            pDC->DrawText(name, &nameRc, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            x += pDC->GetTextExtent(name).cx + 30;
        }
    }
    // The earlier font has to go back in, since a font still selected into a device context must
    // not be deleted.
    pDC->SelectObject(old);
}

// Draws the title of one sub pane, with its line values taken at the same bar as in the main
// titles.
void CKLineWnd::DrawSubPaneTitle(CDC* pDC, CIndicatorSeries* pSeries, int p) {
    if (!m_bData || !Pane(p).bVisible || pSeries == nullptr ||
        CData::GetInstance()->m_kline.FindFormula(pSeries->m_strName) == nullptr)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    const std::vector<TitleLabel>& labels = Pane(p).titleButtons;
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(colours->GetColor(51));
    const int top = GetPaneTop(p);
    RECT rc{GetPlotLeft(), top, GetPlotRight(), top + 16};
    const CString title = SeriesTitle(*pSeries);
    pDC->DrawText(title, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // Before the first layout there are no labels, so the place after the title is measured from
    // the text itself.
    int x = labels.empty() ? GetPlotLeft() + pDC->GetTextExtent(title).cx + 30 : labels[0].rect.right;
    const int bar = Count() >= 1 ? TitleValueBar() : -1;
    const bool volume = pSeries->m_strName == u"VOL" || pSeries->m_strName == u"AMOUNT";
    // These two can have no computed lines, in which case the value is read straight from the bar.
    // With lines, the loop below shows them instead.
    if (volume && pSeries->m_result.nLineCount == 0 && bar >= 0) {
        CString value;
        CString text;
        if (pSeries->m_strName == u"VOL") {
            FormatVolumeText(value, Row(bar).m_fVolume);
            text.Format(u"VOL:%s", value.GetString());
        } else {
            FormatVolumeTextOrDash(value, Row(bar).m_fAmount);
            text.Format(u"AMOUNT:%s", value.GetString());
        }
        RECT vr{x, top, GetPlotRight(), top + 16};
        pDC->SetTextColor(CConfig::GetInstance()->m_clrScheme[12]);
        pDC->DrawText(text, &vr, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
    // Label 0 is the title, which was already drawn above.
    std::size_t n = 1;
    for (int j = 0; j < pSeries->m_result.nLineCount && n < labels.size(); ++j) {
        const CIndicatorLine& line = pSeries->m_result.lines[j];
        if (!HasTitleEntry(line))
            continue;
        const TitleLabel& label = labels[n++];
        if (!CRect(label.rect).IsRectEmpty()) // empty: a row the pane has no room for
            DrawPaneTitleLabel(pDC, label, LineText(*pSeries, line, bar), line.m_series.m_strName,
                               static_cast<COLORREF>(line.m_nColor), white);
    }
    pDC->SelectObject(old);
}

// ---- hit tests -------------------------------------------------------------------------------------------------

void CKLineWnd::HitTestSelection(int x, int y) {
    m_pSelOverlay = nullptr;
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    int pane = -1;
    int area = -1;
    if (!HasBars() || !HitTest(m_nMouseX, m_nMouseY, pane, area))
        return;
    if (pane >= 1) {
        CIndicatorSeries* s = m_subSeries[static_cast<std::size_t>(pane - 1)].get();
        if (HitTestSeriesCurves(s, pane, x, y) || HitTestSubPaneTitle(s, pane, x, y)) {
            m_nSelPane = pane;
            m_pSelSeries = s;
        }
        // A click anywhere in a sub pane makes it the active one, even if it hits no curve.
        // SelectIndicator puts the next sub indicator there.
        SetActiveSubPane(pane);
        return;
    }
    // Area 1 is treated as the title row and area 3 as the plot.
    if (area == 1) {
        if (m_overlays.empty()) {
            if (CIndicatorSeries* s = HitTestMainTitle(x, y)) {
                m_nSelPane = 0;
                m_pSelSeries = s;
            }
        } else {
            m_pSelOverlay = HitTestOverlayTitle(x, y);
        }
    } else if (area == 3) {
        if (m_overlays.empty()) {
            // Where curves cross, the first series in the list wins.
            for (auto& s : m_mainSeries)
                if (HitTestSeriesCurves(s.get(), 0, x, y)) {
                    m_nSelPane = 0;
                    m_pSelSeries = s.get();
                    break;
                }
        } else {
            for (std::size_t k = 0; k < m_overlays.size(); ++k)
                if (m_overlays[k]->bars.nVisible >= 1 &&
                    HitTestOverlayBars(m_overlays[k].get(), static_cast<int>(k), x, y)) {
                    m_pSelOverlay = m_overlays[k].get();
                    break;
                }
        }
    }
}

// Tests the point against the shapes of each line, using the same value-to-pixel conversion
// throughout. Curves count as hit within 5 pixels, while columns must contain the point.
BOOL CKLineWnd::HitTestSeriesCurves(CIndicatorSeries* pSeries, int p, int x, int y) {
    if (pSeries == nullptr || !HasBars())
        return FALSE;
    const int W = m_nBarWidth;
    auto Y = [&](double v) { return SnapToInteger(ValueToY(ToAxisValue(static_cast<float>(v), p, -1), p)); };
    auto xc = [&](int i) { return IndexToX(i) + W / 2; };
    // Values below zero put the top under the bottom, hence the swap. Both y limits are included,
    // so a column of no height can still be hit on its one row of pixels.
    auto inRect = [&](int l, int t, int r, int b) {
        if (t > b)
            std::swap(t, b);
        return x >= l && x < r && y >= t && y <= b;
    };
    const bool volume = pSeries->m_strName == u"VOL" || pSeries->m_strName == u"AMOUNT";
    const int y0 = Y(0.0);
    // Volume and amount columns come from the bars themselves and reach from the value to the zero
    // line.
    if (volume)
        for (int i = First(); i < First() + Count(); ++i) {
            const double v = pSeries->m_strName == u"VOL" ? Row(i).m_fVolume : Row(i).m_fAmount;
            if (inRect(IndexToX(i), Y(v), IndexToX(i) + W, y0))
                return TRUE;
        }
    for (int j = 0; j < pSeries->m_result.nLineCount; ++j) {
        const CIndicatorLine& line = pSeries->m_result.lines[j];
        const ARRAY_BE& s = line.m_series;
        // The range from a up to but not including e is where the visible bars and the line's
        // valid values overlap. With bars 100 to 199 visible and values from 120 to 250, it is 120
        // to 200.
        const int a = std::max(First(), s.m_nBegin);
        const int e = std::min(s.m_nEnd + 1, First() + Count());
        if (a >= e || s.m_pValues == nullptr)
            continue;
        const double* v = s.m_pValues;
        // Style 0 takes its shape from the series kind; the other styles draw one mark per bar and
        // are tested further down.
        if (line.m_nDrawStyle == 0) {
            if (s.m_nKind == SERIES_KIND_LINE) {
                // Both ends must be finite, so a gap in the values cannot be hit.
                for (int i = a; i + 1 < e; ++i)
                    if (std::isfinite(v[i]) && std::isfinite(v[i + 1]) &&
                        DistanceToSegment(x, y, xc(i), Y(v[i]), xc(i + 1), Y(v[i + 1])) <= 5)
                        return TRUE;
            } else if (s.m_nKind == SERIES_KIND_SEGMENTS || s.m_nKind == SERIES_KIND_PARTLINE) {
                // The loose values come in pairs, one segment each, and a last value without a
                // partner is ignored. Both ends must lie in range before any extension.
                for (std::size_t k = 0; k + 1 < s.m_arrLoose.size(); k += 2) {
                    const LooseValue& p1 = s.m_arrLoose[k];
                    const LooseValue& p2 = s.m_arrLoose[k + 1];
                    if (p1.nIndex < a || p1.nIndex >= e || p2.nIndex < a || p2.nIndex >= e)
                        continue;
                    // What is drawn: a "drawline" segment reaches as far as its option extends it.
                    POINT from{xc(p1.nIndex), Y(p1.dValue)};
                    POINT to{xc(p2.nIndex), Y(p2.dValue)};
                    if (s.m_nKind == SERIES_KIND_SEGMENTS)
                        ExtendDrawLineSegment(s.m_strName, xc(First()), xc(First() + Count() - 1), from, to);
                    if (DistanceToSegment(x, y, from.x, from.y, to.x, to.y) <= 5)
                        return TRUE;
                }
            } else if (s.m_nKind == SERIES_KIND_POLYLINE) {
                const LooseValue* prev = nullptr;
                // Joins each point to the previous one in range, so bars between two points do not
                // break the line.
                for (const LooseValue& pt : s.m_arrLoose) {
                    if (pt.nIndex < a || pt.nIndex >= e)
                        continue;
                    if (prev &&
                        DistanceToSegment(x, y, xc(prev->nIndex), Y(prev->dValue), xc(pt.nIndex), Y(pt.dValue)) <= 5)
                        return TRUE;
                    prev = &pt;
                }
            } else if (s.m_nKind == SERIES_KIND_STICKS) {
                for (const LooseValue& pt : s.m_arrLoose) {
                    if (pt.nIndex < a || pt.nIndex >= e)
                        continue;
                    // The width may be given for each bar, with at least 1 pixel, and the stick is
                    // centred on its bar: 3 wide on a bar of 7 starts 2 pixels in.
                    int w = 1;
                    if (pt.nIndex < static_cast<int>(s.m_arrAux1.size()))
                        w = std::max(1, static_cast<int>(s.m_arrAux1[static_cast<std::size_t>(pt.nIndex)]));
                    const int left = IndexToX(pt.nIndex) + (W - w) / 2;
                    // Indexing v here is within bounds because nIndex was checked against a and e.
                    if (inRect(left, Y(v[pt.nIndex]), left + w, Y(pt.dValue)))
                        return TRUE;
                }
            }
            continue;
        }
        for (int i = a; i < e; ++i) {
            if (!std::isfinite(v[i]))
                continue;
            switch (line.m_nDrawStyle) {
            case 1:
                // Columns stand on the bottom of the plot, not on the zero line. Volume is left
                // out because its columns were tested above.
                if (!volume && inRect(IndexToX(i), Y(v[i]), IndexToX(i) + W, GetPanePlotBottom(p)))
                    return TRUE;
                break;
            case 3:
                if (PointDistance(x, y, xc(i), Y(v[i])) <= 5)
                    return TRUE;
                break;
            // Sticks from the value to the zero line, with the same 5 pixel tolerance as the
            // curves.
            case 4:
            case 6:
                if (DistanceToSegment(x, y, xc(i), Y(v[i]), xc(i), y0) <= 5)
                    return TRUE;
                break;
            default:
                break;
            }
        }
    }
    return FALSE;
}

// Only the words of the title on the first row count; the line labels after them do not select the
// series.
BOOL CKLineWnd::HitTestSubPaneTitle(CIndicatorSeries* pSeries, int p, int x, int y) {
    if (pSeries == nullptr)
        return FALSE;
    TitleMeasure measure(m_pScreen, this, TitleFont());
    const int top = GetPaneTop(p);
    return x >= GetPlotLeft() && x < GetPlotLeft() + measure.Width(SeriesTitle(*pSeries)) && y >= top && y < top + 16;
}

// Finds the main series whose name is under the point. Stops at the shorter of the two lists,
// since the labels may lag behind the series.
CIndicatorSeries* CKLineWnd::HitTestMainTitle(int x, int y) {
    TitleMeasure measure(m_pScreen, this, TitleFont());
    for (std::size_t k = 0; k < m_mainSeries.size() && k < m_titleLabels.size(); ++k) {
        if (m_titleLabels[k].empty())
            continue;
        // A name may stand on a row below the first when the titles are too long for one.
        const RECT& rc = m_titleLabels[k][0].rect;
        if (x >= rc.left && x < rc.left + measure.Width(SeriesTitle(*m_mainSeries[k])) && y >= rc.top && y < rc.bottom)
            return m_mainSeries[k].get();
    }
    return nullptr;
}

// Walks along the row with the offsets DrawMainTitle uses: style name, caption, then each product,
// with 30 pixels after each. The gaps themselves select nothing.
OverlayEntry* CKLineWnd::HitTestOverlayTitle(int x, int y) {
    TitleMeasure measure(m_pScreen, this, TitleFont());
    const int top = GetPaneTop(0);
    if (y < top || y >= top + 16)
        return nullptr;
    int left = GetPlotLeft() + measure.Width(KLineStyleName(m_nKlineType)) + 30;
    left += measure.Width(LoadLangText(6077)) + 30;
    for (auto& o : m_overlays) {
        // An unknown product has an empty name of no width, so it cannot be hit but still takes up
        // its gap, as it does when drawn.
        SymbolInfo info;
        CString name;
        if (CData::GetInstance()->m_dict.GetCodeInfo(o->nCodeId, info))
            name = info.szName;
        const int w = measure.Width(name);
        if (x >= left && x < left + w)
            return o.get();
        left += w + 30;
    }
    return nullptr;
}

// Finds the overlay bar under the point by walking both bar lists in time order. The overlay index
// j only moves forward, so this is a single pass and both lists must be sorted by time.
BOOL CKLineWnd::HitTestOverlayBars(OverlayEntry* pEntry, int k, int x, int y) {
    const BarWindow& o = pEntry->bars;
    int j = o.nFirstVisible;
    const int jEnd = o.nFirstVisible + o.nVisible;
    for (int i = First(); i < First() + Count() && j < jEnd; ++i) {
        // Skips overlay bars that have no main bar at their time, as these have no place on the
        // axis.
        while (j < jEnd && CompareBarTimes(o.rows[static_cast<std::size_t>(j)].m_dwTime, Row(i).m_dwTime) < 0)
            ++j;
        if (j >= jEnd)
            break;
        // The overlay lacks this main bar. With main bars at 10:00, 10:05 and 10:10 and overlay
        // bars at 10:00 and 10:10, the 10:05 bar is passed over and j waits for 10:10.
        if (CompareBarTimes(o.rows[static_cast<std::size_t>(j)].m_dwTime, Row(i).m_dwTime) > 0)
            continue;
        const BarRow& r = o.rows[static_cast<std::size_t>(j)];
        // Prices go through the scale of overlay k, which need not match the main product's. The
        // whole width of the bar counts, from high to low, not just the thin wick.
        const int top = PriceY(r.m_fHigh, k);
        const int bottom = PriceY(r.m_fLow, k);
        if (x >= IndexToX(i) && x < IndexToX(i) + m_nBarWidth && y >= std::min(top, bottom) &&
            y <= std::max(top, bottom))
            return TRUE;
    }
    return FALSE;
}
