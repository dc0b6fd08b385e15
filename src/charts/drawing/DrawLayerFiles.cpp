// The drawing layer's mapping pass (anchors to the painter's zones) and its file.

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawLineFile.h"
#include "charts/drawing/DrawTools.h"
#include "core/LogWriter.h"
#include "platform/FileSystem.h"

namespace {

constexpr int kArrowHalfWidth = 8;

} // namespace

void CDrawLayer::MapObjectsToPixels() {
    if (m_pKind == nullptr || !m_pKind->HasData())
        return;
    m_pPainter->ClearZones();
    // An anchor whose slot is not among the chart's data leaves its object without a zone (kept, not drawn).
    for (auto& o : m_objects) {
        const bool one = IsOneClickTool(o->m_nToolType);
        if (!m_pKind->NormalizeAnchor(o->m_begin) || (!one && !m_pKind->NormalizeAnchor(o->m_end)))
            continue;
        POINT b{}, e = o->m_pt2;
        if (!m_pKind->AnchorToPoint(o->m_begin, m_nPane, b) || (!one && !m_pKind->AnchorToPoint(o->m_end, m_nPane, e)))
            continue;
        b.x = m_pKind->SnapMappedX(b.x);
        e.x = m_pKind->SnapMappedX(e.x);
        if (IsArrowTool(o->m_nToolType))
            b.x -= kArrowHalfWidth;
        if (HotZone().SameAs(*o)) {
            // The hovered or picked-up object follows the new mapping (a tick moves the scale by a pixel or two):
            // its handles, their hit rectangles and the image a move draws stay on the line.
            const bool hovered = m_hoverZone.SameAs(HotZone());
            HotZone().pt1 = b;
            HotZone().pt2 = e;
            if (hovered) {
                m_hoverZone.pt1 = b;
                m_hoverZone.pt2 = e;
                m_pPainter->DrawHandles(nullptr, HotZone());
            }
        }
        o->m_pt1 = b;
        o->m_pt2 = e;
        const CDrawLineText text{o->m_strText, o->m_font};
        m_pPainter->AddZone(b, e, o->m_nToolType, o->m_clr, o->m_strText.IsEmpty() ? nullptr : &text);
    }
}

void CDrawLayer::SaveDrawLines() {
    if (m_pKind == nullptr)
        return;
    const CString path = m_pKind->GetFilePath(m_nPane);
    if (path.IsEmpty())
        return;
    // A file that loaded with errors is kept beside itself before it is first written over.
    if (m_bRewriteBad) {
        m_bRewriteBad = false;
        if (PathFileExists(path) && !CopyFile(path, path + u".bad", FALSE))
            WriteLog(2, u"drawn objects: %s could not be copied aside", path);
    }
    if (!WriteDrawLineFile(path, FormatDrawLines(m_objects)))
        WriteLog(2, u"drawn objects: %s could not be written", path);
}

void CDrawLayer::LoadDrawLines() {
    m_objects.clear();
    m_bRewriteBad = false;
    const CString path = m_pKind ? m_pKind->GetFilePath(m_nPane) : CString();
    if (!path.IsEmpty()) {
        DrawLineReadReport report;
        ReadDrawLineFile(path, m_objects, report);
        if (report.nErrors > 0) {
            WriteLog(2, u"drawn objects: %s has %d faults (first: %s); what could be read is kept", path,
                     report.nErrors, report.strFirst);
            m_bRewriteBad = true;
        }
    }
    for (auto& o : m_objects)
        o->m_clr = DisplayColorOf(o->m_nToolType, o->m_clr2);
    MapObjectsToPixels();
}
