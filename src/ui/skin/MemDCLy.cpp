#include "ui/skin/MemDCLy.h"

CMemDCLy::CMemDCLy(CDC* pTargetDC, const RECT& rect, BOOL /*bUnused*/)
    : m_pBitmap(std::make_unique<CBitmap>()), m_pTargetDC(pTargetDC), m_rect(rect) {
    CreateCompatibleDC(pTargetDC);
    // An empty rectangle makes no bitmap: nothing is selected and the final copy does nothing.
    if (m_pBitmap->CreateCompatibleBitmap(pTargetDC, rect.right - rect.left, rect.bottom - rect.top))
        m_pOldBitmap = SelectObject(m_pBitmap.get());
}

CMemDCLy::~CMemDCLy() {
    if (m_pTargetDC && m_pBitmap->GetSafeHandle())
        m_pTargetDC->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, this, 0, 0,
                            SRCCOPY);
    if (m_pOldBitmap)
        SelectObject(m_pOldBitmap);
    m_pBitmap->DeleteObject();
    DeleteDC();
}
