// The drawing layer's mapping pass (anchors to the painter's zones) and its file.

#include "charts/drawing/DrawLayer.h"

#include <unordered_set>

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
    // The object the hot zone names on this pane before the pass (by this pane's points: the objects' own may be
    // another chart's).
    const CDrawLineObject* hot = FindSelected();
    m_mapped.clear();
    // An anchor whose slot is not among the chart's data leaves its object without a zone (kept, not drawn).
    for (auto& o : Objects()) {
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
        if (o.get() == hot) {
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
        m_mapped.push_back(Mapped{o.get(), b, e});
        const CDrawLineText text{o->m_strText, o->m_font};
        m_pPainter->AddZone(b, e, o->m_nToolType, o->m_clr, o->m_strText.IsEmpty() ? nullptr : &text);
    }
}

void CDrawLayer::SaveDrawLines() {
    // A layer that had no file when it last loaded (no product yet) brings what it drew to its file's list, beside
    // what the file holds.
    const CString path = m_pKind ? m_pKind->GetFilePath(m_nPane) : CString();
    if (m_pStore->Path().IsEmpty() && !path.IsEmpty()) {
        const std::shared_ptr<CDrawLineStore> own = m_pStore;
        BindStore(CDrawLineStore::Open(path));
        for (auto& o : own->Objects())
            Objects().push_back(std::move(o));
        MapObjectsToPixels();
    }
    m_pStore->Save(this);
}

void CDrawLayer::BindStore(std::shared_ptr<CDrawLineStore> pStore) {
    if (pStore == m_pStore)
        return;
    m_pStore->Detach(this);
    m_mapped.clear();
    m_pStore = std::move(pStore);
    m_pStore->Attach(this);
}

void CDrawLayer::LoadDrawLines() {
    const CString path = m_pKind ? m_pKind->GetFilePath(m_nPane) : CString();
    // Another product's objects: nothing of the last one stays hovered.
    ForgetHover();
    // Let go first: a store no other layer holds is read from its file again.
    BindStore(CDrawLineStore::Private());
    BindStore(CDrawLineStore::Open(path));
    for (auto& o : Objects())
        o->m_clr = DisplayColorOf(o->m_nToolType, o->m_clr2);
    MapObjectsToPixels();
}

void CDrawLayer::OnStoreChanged() {
    // Objects another layer erased leave this pane's list of placed ones, also when there is nothing to map on.
    std::unordered_set<const CDrawLineObject*> held;
    for (const auto& o : Objects())
        held.insert(o.get());
    std::erase_if(m_mapped, [&](const Mapped& m) { return !held.contains(m.pObject); });
    MapObjectsToPixels();
    Invalidate();
}
