// CKLineWnd: the layout blob. A run of typed sections (see core/GlobalTables.h):
//   0 settings (52 bytes), 1 pane (24, one per pane), 2 main-pane indicator (4 + name), 3 sub-pane indicator
//   (8 + name, one per sub-pane), 4 overlay product (4), 5 drawn object (144 + text; kept in the layout as it was
//   always written, never read back: a chart's drawings are those of its drawing file).
// Integers are 32-bit little-endian, texts UTF-16LE with a closing 0. The reader is bounded: a section whose
// lengths, type, pane or text do not fit ends the read with a log line, and what was not read keeps its
// default.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "charts/drawing/KlineDrawLayer.h"
#include "charts/intraday/LayoutBytes.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "core/GlobalTables.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

// Thirteen 4-byte fields, 13 * 4 = 52. Adding a field means changing this size, the array in
// SaveLayout and the offsets in ReadLayoutSections together.
constexpr int kSettingsSize = 52;
constexpr int kPaneSize = 24;
// The last field written starts at 136 and ends at 140; the remaining 4 bytes stay zero.
constexpr int kDrawnSize = 144;

// One buffer serves all chart windows of the process and is created on first use. It holds the
// last layout saved without a target.
std::vector<BYTE>& SharedBuffer() {
    static std::vector<BYTE> buffer;
    return buffer;
}

} // namespace

using namespace layoutbytes;

// Hands out a reference to the live buffer: the next SaveLayout(nullptr) on any chart replaces its
// contents, so a caller that needs them longer must copy.
const std::vector<BYTE>& CKLineWnd::SharedLastLayout() {
    return SharedBuffer();
}

void CKLineWnd::ClearSharedLastLayout() {
    SharedBuffer().clear();
}

// SaveLayout uses the result only to reserve memory. The figures fit 12 bytes of overhead per
// section: an overlay is 12 + 4, a drawn object 12 + 144 + 2 for the closing 0. 244 is one
// settings section (64) and five panes of 36, and 2 * 44 is four sub-pane names, so these
// constants depend on the pane count.
int CKLineWnd::GetLayoutSize(BOOL bFull) const {
    int size = 244;
    for (const auto& s : m_mainSeries)
        size += 18 + 2 * s->m_strName.GetLength();
    int names = 0;
    for (const auto& s : m_subSeries)
        names += s->m_strName.GetLength();
    size += 2 * (names + 44);
    if (bFull) {
        size += 16 * static_cast<int>(m_overlays.size());
        if (m_pDrawLayers)
            for (int p = 0; p < kPaneCount; ++p)
                for (const auto& object : m_pDrawLayers[p].Objects())
                    size += 158 + 2 * object->m_strText.GetLength();
    }
    return size;
}

// With a target it writes the full layout. With nullptr it refreshes the shared layout, which
// leaves out overlays and drawings, as those belong to one chart's product.
void CKLineWnd::SaveLayout(std::vector<BYTE>* pTarget) {
    std::vector<BYTE> out;
    out.reserve(static_cast<std::size_t>(GetLayoutSize(pTarget != nullptr)));
    BYTE settings[kSettingsSize] = {};
    // The order is the format: entry i lands at offset 4 * i, so m_bCrossHair, entry 8, is read
    // back at 32. The third entry is a fixed 0 that holds its place; removing it would shift all
    // the later fields.
    const int fields[13] = {m_nPeriod,         m_nBarWidth,          0,
                            m_nKlineType,      m_bCoordinateReverse, m_bFuTuCoordinateReverse,
                            m_nCoordinateType, m_bZhiBiaoOverlay,    m_bCrossHair,
                            m_nCustomMinutes,  m_nCustomHours,       m_nCustomDays,
                            m_bLinked};
    for (int i = 0; i < 13; ++i)
        PutInt(settings + 4 * i, fields[i]);
    AppendStateSection(out, 0, settings, kSettingsSize);
    // Pane sections come before the sub-pane indicators, and the reader relies on that: a pane
    // section resets the stack, and a sub-pane section then shows pane 1 again.
    for (int p = 0; p < kPaneCount; ++p)
        AppendPaneSection(out, 1, p, Pane(p).bVisible != 0, Pane(p).dWeight, kPaneSize);
    for (const auto& s : m_mainSeries)
        AppendNameSection(out, 2, s->m_strName);
    for (int i = 0; i < kPaneCount - 1; ++i)
        AppendSubSeriesSection(out, 3, i, m_subSeries[static_cast<std::size_t>(i)]->m_strName);
    if (pTarget == nullptr) {
        SharedBuffer() = std::move(out);
        return;
    }
    for (const auto& o : m_overlays) {
        BYTE code[4];
        PutInt(code, o->nCodeId);
        AppendStateSection(out, 4, code, 4);
    }
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            for (const auto& object : m_pDrawLayers[p].Objects()) {
                BYTE payload[kDrawnSize] = {};
                const std::vector<BYTE> text = TextBytes(object->m_strText);
                PutInt(payload, object->m_nToolType);
                PutInt(payload + 4, object->m_strText.IsEmpty() ? 0 : static_cast<int>(text.size()));
                // The font is stored only with a text; otherwise its bytes keep the zeros the
                // payload was initialised with.
                if (!object->m_strText.IsEmpty())
                    PutFont(payload + 8, object->m_font);
                PutAnchor(payload + 100, object->m_begin);
                PutAnchor(payload + 116, object->m_end);
                PutInt(payload + 132, p);
                PutInt(payload + 136, static_cast<int>(object->m_clr2)); // the chosen colour
                AppendStateSection(out, 5, payload, kDrawnSize, text.data(), static_cast<int>(text.size()));
            }
    *pTarget = std::move(out);
}

// Shows the first sub-pane with MACD if that formula exists and is marked common, otherwise with
// the store's default formula. If neither gives a name, the panes are left as they are.
void CKLineWnd::ApplyDefaultSubPane() {
    CKLineData& store = CData::GetInstance()->m_kline;
    CString name;
    const CFormularContent* macd = store.FindFormula(u"MACD");
    if (macd != nullptr && macd->m_bCommon)
        name = u"MACD";
    else if (const CFormularContent* def = store.GetDefaultSubChartFormula())
        name = def->m_strName;
    if (name.IsEmpty())
        return;
    Pane(1).bVisible = TRUE;
    auto& s = *m_subSeries[0];
    // Lines computed for another formula are freed, but an unchanged name keeps them. That matters
    // because the reader calls this once per sub-pane section.
    if (s.m_strName != name) {
        s.FreeLines();
        s.m_strName = name;
    }
    m_nSubPaneCount = GetPaneCount();
}

// First pass over a layout. It takes the settings and overlays, but uses pane and sub-pane
// sections only as a signal to set defaults; their contents are read by ApplyStoredIndicators.
// bStored tells whether the chart's own record or the shared layout is being read.
bool CKLineWnd::ReadLayoutSections(const BYTE* pBlob, int nSize, bool bStored) {
    CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    auto apply = [&](int index, BYTE* b, const BYTE* trailing, int nTrailing) {
        switch (index) {
        case 0: {
            m_nPeriod = GetInt(b);
            int w = GetInt(b + 4);
            // Widths are kept odd so that a bar has a middle pixel: 6 becomes 7 with a half gap of
            // 3, 0 becomes 1, and 80 becomes 81 and is then cut to 65.
            if (w % 2 == 0)
                ++w;
            m_nBarWidth = std::clamp(w, 1, 65);
            m_nHalfGap = m_nBarWidth / 2;
            // In a chart's own record the stored values win, and an unknown type falls back to 0.
            // For the shared layout the habits of this slot win, and the blob only supplies the
            // value for a missing or out-of-range habit.
            if (bStored) {
                m_nKlineType = GetInt(b + 12) >= 0 && GetInt(b + 12) < 7 ? GetInt(b + 12) : 0;
                m_bCoordinateReverse = GetInt(b + 16) != 0;
                m_bFuTuCoordinateReverse = GetInt(b + 20) != 0;
                m_nCoordinateType = GetInt(b + 24) == 1 ? 1 : 0;
                m_bZhiBiaoOverlay = GetInt(b + 28) != 0;
            } else {
                int type = habits->GetChartSlotInt(m_nSlot, u"KlineType", GetInt(b + 12));
                m_nKlineType = type >= 7 || type < 0 ? GetInt(b + 12) : type;
                m_bCoordinateReverse = habits->GetChartSlotBool(m_nSlot, u"CoordinateReverse", GetInt(b + 16) != 0);
                m_bFuTuCoordinateReverse =
                    habits->GetChartSlotBool(m_nSlot, u"FuTuCoordinateReverse", GetInt(b + 20) != 0);
                type = habits->GetChartSlotInt(m_nSlot, u"CoordinateType", GetInt(b + 24));
                m_nCoordinateType = type >= 2 || type < 0 ? GetInt(b + 24) : type;
                m_bZhiBiaoOverlay = habits->GetChartSlotBool(m_nSlot, u"ZhiBiaoOverlay", GetInt(b + 28) != 0);
            }
            m_bCrossHair = GetInt(b + 32) != 0;
            m_nCustomMinutes = GetInt(b + 36);
            m_nCustomHours = GetInt(b + 40);
            m_nCustomDays = GetInt(b + 44);
            m_bLinked = GetInt(b + 48) != 0;
            break;
        }
        case 1:
            ResetPaneStack(m_panes);
            break;
        case 3:
            ApplyDefaultSubPane();
            break;
        case 4: {
            auto entry = std::make_unique<OverlayEntry>();
            entry->nCodeId = GetInt(b);
            // Only the product code is stored, so the overlay starts without bars and with
            // nVisible at -1.
            entry->bars.nVisible = -1;
            m_overlays.push_back(std::move(entry));
            break;
        }
        case 5: // a drawn object: the drawing file of the product and period is the one the chart shows
            break;
        default: // type 2 is written for the record; the main-pane indicators come from the habits
            break;
        }
    };
    // Bounds of what a section may say: a known type, a drawn object's pane, texts inside the section.
    auto check = [](int index, const BYTE* payload, int nPayload, const BYTE*, int nTrailing) {
        // Returning false ends the walk. A name said to be 12 bytes long in a section with 10
        // trailing bytes is refused here, before its text is used.
        if (index < 0 || index >= KLINE_STATE_SECTIONS)
            return false;
        if (index == 2 && nPayload >= 4)
            return GetInt(payload) >= 0 && GetInt(payload) <= nTrailing;
        if (index == 3 && nPayload >= 8)
            return GetInt(payload + 4) >= 0 && GetInt(payload + 4) <= nTrailing;
        if (index == 5) {
            if (nPayload >= 8 && (GetInt(payload + 4) < 0 || GetInt(payload + 4) > nTrailing))
                return false;
            if (nPayload >= 136 && (GetInt(payload + 132) < 0 || GetInt(payload + 132) >= kPaneCount))
                return false;
        }
        return true;
    };
    return RestoreStateSections(pBlob, nSize, g_klineStateSections, KLINE_STATE_SECTIONS, apply, check);
}

// Second pass, for a chart's own record only: it takes the pane states and indicator names that
// the first pass skipped. Main-pane names are collected and put in place only after the walk
// succeeds, so a failed walk keeps the indicators the habits gave.
void CKLineWnd::ApplyStoredIndicators(const BYTE* pBlob, int nSize) {
    CKLineData& store = CData::GetInstance()->m_kline;
    std::vector<CString> mainNames;
    bool panesStored = false;
    auto apply = [&](int index, BYTE* b, const BYTE* trailing, int nTrailing) {
        if (index == 1) {
            const int p = GetInt(b);
            // Pane 0 is skipped as well as bad indices: the main pane keeps the visibility and
            // weight from the reset.
            if (p < 1 || p >= kPaneCount)
                return;
            panesStored = true;
            Pane(p).bVisible = GetInt(b + 4) != 0;
            // A weight that is zero, negative or not finite is ignored and the pane keeps its
            // earlier one, since the weights share out the height.
            if (const double weight = GetDouble(b + 8); std::isfinite(weight) && weight > 0.0)
                Pane(p).dWeight = weight;
        } else if (index == 2) {
            const CString name = BytesText(trailing, std::min(GetInt(b), nTrailing));
            // A formula that has since been deleted or renamed is dropped quietly; the other
            // indicators are still restored.
            if (!name.IsEmpty() && store.FindFormula(name) != nullptr)
                mainNames.push_back(name);
        } else if (index == 3) {
            const int i = GetInt(b);
            const CString name = BytesText(trailing, std::min(GetInt(b + 4), nTrailing));
            if (i < 0 || i >= kPaneCount - 1 || name.IsEmpty() || store.FindFormula(name) == nullptr)
                return;
            auto& s = *m_subSeries[static_cast<std::size_t>(i)];
            if (s.m_strName != name) {
                s.FreeLines();
                s.m_strName = name;
            }
        }
    };
    auto check = [](int index, const BYTE* payload, int nPayload, const BYTE*, int nTrailing) {
        if (index == 2 && nPayload >= 4)
            return GetInt(payload) >= 0 && GetInt(payload) <= nTrailing;
        if (index == 3 && nPayload >= 8)
            return GetInt(payload + 4) >= 0 && GetInt(payload + 4) <= nTrailing;
        return index >= 0 && index < KLINE_STATE_SECTIONS;
    };
    // Only a walk that read the whole record is believed; a damaged one keeps the panes the sections' defaults gave.
    std::vector<std::pair<BOOL, double>> before;
    for (const auto& pane : m_panes)
        before.emplace_back(pane->bVisible, pane->dWeight);
    if (!RestoreStateSections(pBlob, nSize, g_klineStateSections, KLINE_STATE_SECTIONS, apply, check)) {
        // Visibility and weight go back to the values copied before the walk, pane by pane in the
        // same order.
        for (std::size_t p = 0; p < m_panes.size(); ++p)
            std::tie(m_panes[p]->bVisible, m_panes[p]->dWeight) = before[p];
        return;
    }
    // The stored list replaces the one from the habits completely, even when it is empty: a chart
    // saved without main-pane indicators comes back without them.
    m_mainSeries.clear();
    for (const CString& name : mainNames)
        m_mainSeries.push_back(std::make_unique<CIndicatorSeries>(name));
    if (panesStored)
        m_nSubPaneCount = GetPaneCount();
}

void CKLineWnd::RestoreLayout(const BYTE* pBlob, int nSize) {
    m_mainSeries.clear();
    // m_pSelSeries is a plain pointer into the list just cleared. A selection in the main pane
    // would dangle, so it is dropped before anything can read it.
    if (m_nSelPane == 0) {
        m_nSelPane = -1;
        m_pSelSeries = nullptr;
    }
    LoadLayout(pBlob, nSize);
    SaveLayout(nullptr);
}

// Takes the first source available: the chart's own record, then the shared layout, then
// configuration and habits. Whichever it was, the splitters, the active sub-pane and the pane
// layout are brought into line at the end.
void CKLineWnd::LoadLayout(const BYTE* pBlob, int nSize) {
    if (pBlob != nullptr && nSize > 0) {
        ReadLayoutSections(pBlob, nSize, true);
        // The order matters: the habits fill the main-pane indicators first, and the stored names
        // then replace them if the record reads through to its end.
        LoadMainIndicatorHabit();
        ApplyStoredIndicators(pBlob, nSize);
    } else if (!SharedBuffer().empty()) {
        // Reads from a copy because SaveLayout(nullptr) replaces the shared buffer, which would
        // pull the bytes away from a walk in progress.
        const std::vector<BYTE> copy = SharedBuffer();
        ReadLayoutSections(copy.data(), static_cast<int>(copy.size()), false);
        LoadMainIndicatorHabit();
    } else {
        const CConfig* config = CConfig::GetInstance();
        CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
        m_nPeriod = PERIOD_DAY;
        m_nCustomMinutes = config->m_nPeriodN16;
        m_nCustomHours = config->m_nPeriodN17;
        m_nCustomDays = config->m_nPeriodN15;
        m_bLinked = FALSE;
        // Width 5 and half gap 2 follow the reader's rule: odd, with the gap at half the width
        // rounded down.
        m_nBarWidth = 5;
        m_nHalfGap = 2;
        const int type = habits->GetChartSlotInt(m_nSlot, u"KlineType", 0);
        m_nKlineType = type >= 7 || type < 0 ? 0 : type;
        m_bCoordinateReverse = habits->GetChartSlotBool(m_nSlot, u"CoordinateReverse", false);
        m_bFuTuCoordinateReverse = habits->GetChartSlotBool(m_nSlot, u"FuTuCoordinateReverse", false);
        const int axis = habits->GetChartSlotInt(m_nSlot, u"CoordinateType", 0);
        m_nCoordinateType = axis >= 2 || axis < 0 ? 0 : axis;
        m_bZhiBiaoOverlay = habits->GetChartSlotBool(m_nSlot, u"ZhiBiaoOverlay", false);
        LoadMainIndicatorHabit();
        m_bCrossHair = FALSE;
        ResetPaneStack(m_panes);
        ApplyDefaultSubPane();
        // The defaults become the shared layout, so the next chart without a record starts from
        // them and does not come through this branch.
        SaveLayout(nullptr);
    }
    if (m_pScreen)
        for (int p = 1; p < kPaneCount; ++p)
            m_pScreen->ShowWnd(&Pane(p).splitter, Pane(p).bVisible);
    // The first visible sub-pane becomes the active one; -1 stays when all of them are hidden.
    m_nActiveSubPane = -1;
    for (int p = 1; p < kPaneCount; ++p)
        if (Pane(p).bVisible) {
            m_nActiveSubPane = p;
            break;
        }
    // Runs last because the heights depend on the visibility and weights settled above.
    LayoutPanes();
}
