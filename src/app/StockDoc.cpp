/*
 * Fills the shared image list g_imgDocIcons while the document is constructed.
 */
#include "app/StockDoc.h"

#include "formula_ui/DocIcons.h"

IMPLEMENT_DYNCREATE(CStockDoc, CDocument)

namespace {
constexpr int kIconSize = 16;
constexpr int kInitialIcons = 21;
constexpr int kIconGrowth = 2;
constexpr COLORREF kIconMask = 0xFFFFFF;
constexpr UINT kDocIcons[] = {148, 150, 149, 156};
} // namespace

CStockDoc::CStockDoc() {
    g_imgDocIcons.Create(kIconSize, kIconSize, ILC_COLOR | ILC_MASK, kInitialIcons, kIconGrowth);
    for (UINT id : kDocIcons) {
        m_bitmap.LoadBitmap(id);
        g_imgDocIcons.Add(&m_bitmap, kIconMask);
        // The image list keeps its own copy, so the bitmap is freed for the next LoadBitmap.
        m_bitmap.DeleteObject();
    }
}
