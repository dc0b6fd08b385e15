#include "tradectrl/ImageObj.h"

#include "platform/Image.h"

BOOL CImageObj::SetImage(LPCTSTR lpszPath, int nStates, int nDirection, LPCTSTR /*lpszType*/) {
    Release();
    return Cut(lpszPath && LoadBitmapFromFile(lpszPath, m_bitmap), nStates, nDirection);
}

BOOL CImageObj::SetImage(UINT nID, int nStates, int nDirection, LPCTSTR lpszType) {
    Release();
    const char* type = nullptr;
    if (lpszType && *lpszType) {
        const CString strType = CString(lpszType).MakeUpper();
        type = strType == u"PNG" ? "PNG" : (strType == u"BITMAP" ? "BITMAP" : nullptr);
    }
    return Cut(LoadBitmapFromResource(nID, m_bitmap, type), nStates, nDirection);
}

BOOL CImageObj::Cut(BOOL bLoaded, int nStates, int nDirection) {
    if (!bLoaded) {
        Release();
        return FALSE;
    }
    m_nStates = nStates < 1 ? 1 : nStates;
    m_nDirection = nDirection == IMAGEOBJ_HORZ ? IMAGEOBJ_HORZ : IMAGEOBJ_VERT;
    return TRUE;
}

void CImageObj::Release() {
    m_bitmap.DeleteObject();
    m_nStates = 0;
    m_nDirection = IMAGEOBJ_HORZ;
}

int CImageObj::GetFrameWidth() const {
    if (IsEmpty())
        return 0;
    return m_nDirection == IMAGEOBJ_HORZ ? m_bitmap.GetWidth() / m_nStates : m_bitmap.GetWidth();
}

int CImageObj::GetFrameHeight() const {
    if (IsEmpty())
        return 0;
    return m_nDirection == IMAGEOBJ_VERT ? m_bitmap.GetHeight() / m_nStates : m_bitmap.GetHeight();
}

BOOL CImageObj::DrawPng(CDC* pDC, const RECT& rc, int nState) {
    if (!pDC || IsEmpty())
        return FALSE;
    const int cx = GetFrameWidth();
    const int cy = GetFrameHeight();
    if (cx <= 0 || cy <= 0)
        return FALSE;
    if (nState < 0 || nState >= m_nStates)
        nState = 0;
    const int xSrc = m_nDirection == IMAGEOBJ_HORZ ? cx * nState : 0;
    const int ySrc = m_nDirection == IMAGEOBJ_VERT ? cy * nState : 0;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return FALSE;
    CBitmap* pOld = memDC.SelectObject(&m_bitmap);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL bDrawn =
        pDC->AlphaBlend(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, &memDC, xSrc, ySrc, cx, cy, blend);
    memDC.SelectObject(pOld);
    return bDrawn;
}
