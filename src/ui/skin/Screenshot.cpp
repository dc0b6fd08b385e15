/*
 * Cuts the selected rectangle out of a capture window's picture and ends the capture. Capture
 * copies first and closes afterwards, because the picture's DC belongs to the window.
 */
#include "ui/skin/Screenshot.h"

HBITMAP CScreenshot::CopySelection(CCaptureWnd* pCaptureWnd) {
    if (!pCaptureWnd)
        return nullptr;
    const CRect rc = pCaptureWnd->GetSelectionRect();
    CDC* pPicture = pCaptureWnd->GetPictureDC();
    if (rc.IsRectEmpty() || !pPicture)
        return nullptr;
    CDC mem;
    if (!mem.CreateCompatibleDC(pPicture))
        return nullptr;
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(pPicture, rc.Width(), rc.Height()))
        return nullptr;
    CBitmap* pOld = mem.SelectObject(&bitmap);
    mem.BitBlt(0, 0, rc.Width(), rc.Height(), pPicture, rc.left, rc.top, SRCCOPY);
    // The bitmap must leave the DC before it is handed on. Detach then passes the handle to the
    // caller, so the CBitmap destructor does not delete it.
    mem.SelectObject(pOld);
    mem.DeleteDC();
    return static_cast<HBITMAP>(bitmap.Detach());
}

HBITMAP CScreenshot::Capture() {
    if (!m_pCaptureWnd)
        return nullptr;
    // A capture window closed some other way (the window manager's close) ends the capture too.
    if (!::IsWindow(m_pCaptureWnd->GetSafeHwnd())) {
        m_pCaptureWnd.reset();
        return nullptr;
    }
    HBITMAP hBitmap = CopySelection(m_pCaptureWnd.get());
    m_pCaptureWnd->SendMessage(WM_QUIT, 0, 0);
    m_pCaptureWnd.reset();
    return hBitmap;
}
