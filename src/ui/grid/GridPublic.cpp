/*
 * Keeps one shared object with the header bitmaps and turns a grid into a titled list that uses
 * them. SetupGrid gives the grid pointers to the bitmap members, not copies, so the object has to
 * outlive each grid set up this way. Options are set first, then the size, then the titles and
 * colours of row 0, and the column fit comes last.
 */
#include "ui/grid/GridPublic.h"

#include <memory>

#include "ui/grid/GridCtrl.h"
#include "core/ColorManager.h"

namespace {

std::unique_ptr<CGridPublic> g_pGridPublic; // interface thread; lives until the process ends

constexpr UINT kHeaderBackBitmap = 187;
constexpr UINT kHeaderMarkBitmap = 219;
constexpr int kColorGridBack = 94;
constexpr int kColorHeaderText = 96;
constexpr int kAllBorders = 15;
constexpr int kHeaderHeight = 25;
constexpr UINT kTitleFormat = 0x8025; // centred both ways, single line, ellipsis at the end

} // namespace

CGridPublic* CGridPublic::GetInstance() {
    // Created on first use without a lock, which is why calls must stay on one thread. The
    // constructor is private, so std::make_unique could not call it.
    if (!g_pGridPublic)
        g_pGridPublic.reset(new CGridPublic);
    return g_pGridPublic.get();
}

void CGridPublic::LoadResources() {
    m_bmpHeaderBack.LoadBitmap(kHeaderBackBitmap);
    m_bmpHeaderMark.LoadBitmap(kHeaderMarkBitmap);
}

void CGridPublic::DeleteResources() {
    // Only the GDI bitmaps go; the CBitmap members that grids point to remain valid objects.
    m_bmpHeaderBack.DeleteObject();
    m_bmpHeaderMark.DeleteObject();
}

void CGridPublic::SetupGrid(const std::vector<CString>& titles, CGridCtrl* pGrid) {
    if (!pGrid || !pGrid->m_hWnd || titles.empty())
        return;
    const CColorManager* colors = CColorManager::GetInstance();
    pGrid->DeleteAllItems();
    pGrid->m_pHeaderBackBitmap = &m_bmpHeaderBack;
    pGrid->m_pIconStrip = &m_bmpHeaderMark;
    pGrid->SetGridBkColor(colors->GetColor(kColorGridBack));
    pGrid->m_bChangeMarks = FALSE;
    pGrid->SetGridLines(kAllBorders);
    pGrid->ResetScrollBars();
    pGrid->Invalidate();
    pGrid->SetSortColumn(-1);
    // A read-only list whose rows are clicked, not edited, dragged or sorted.
    pGrid->m_bEditable = FALSE;
    pGrid->m_bSingleRowSelection = FALSE;
    pGrid->m_bSortOnClick = FALSE;
    pGrid->m_bRowScrollMode = FALSE;
    pGrid->m_bScrollBarFullHeight = TRUE;
    pGrid->m_bAllowColumnResize = FALSE;
    pGrid->m_bAllowRowResize = FALSE;
    pGrid->m_bColumnDrag = FALSE;
    pGrid->m_bEnableSelection = TRUE;
    pGrid->SetListMode(TRUE);
    const int count = static_cast<int>(titles.size());
    // If a step fails, the grid keeps the options set above but gets no titles.
    if (!pGrid->SetRowCount(0) || !pGrid->SetColumnCount(count) || !pGrid->SetFixedRowCount(1) ||
        !pGrid->SetFixedColumnCount(0))
        return;
    for (int i = 0; i < count; ++i) {
        GV_ITEM item;
        item.row = 0;
        item.col = i;
        // The mask limits SetItem to text and format, so the other fields of the item keep their
        // defaults unused.
        item.mask = GVIF_TEXT | GVIF_FORMAT;
        item.nFormat = kTitleFormat;
        item.strText = titles[static_cast<std::size_t>(i)];
        pGrid->SetItem(&item);
    }
    pGrid->SetItemBkColour(0, -1, colors->GetColor(kColorGridBack));
    pGrid->SetItemFgColour(0, -1, colors->GetColor(kColorHeaderText));
    pGrid->SetRowHeight(0, kHeaderHeight);
    pGrid->ResetScrollBars();
    // Fitted last, when the titles are in place.
    pGrid->AutoFitColumns();
}
