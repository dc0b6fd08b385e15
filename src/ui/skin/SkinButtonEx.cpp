/*
 * Draws one push button from its state each time it repaints. CSkinClickButton tracks the mouse
 * and sets m_bHover and m_bPressed, GetStateIndex turns them and the enabled state into a number
 * from 0 to 3, and OnPaint uses that number to pick a band of the strip or, without a bitmap, a
 * pair of flat colours. The caption goes on last.
 */
#include "ui/skin/SkinButtonEx.h"

#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinClickTracker.h"
#include "ui/skin/SkinMessages.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr COLORREF kPen = RGB(159, 159, 159);
constexpr COLORREF kFillByState[3] = {RGB(60, 60, 60), RGB(90, 90, 90), RGB(40, 40, 40)};
constexpr COLORREF kDisabledPen = RGB(206, 203, 206);
constexpr COLORREF kDisabledFill = RGB(247, 243, 247);
constexpr COLORREF kIconKey = RGB(60, 60, 60);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kIconRightGap = 5;
constexpr int kLeftTextIndent = 10;

} // namespace

// A release inside completes the click whether or not hover was seen.
CSkinButtonEx::CSkinButtonEx() : CSkinClickButton(FALSE) {
    CreateSongFont(m_font, 14, FW_NORMAL);
}

CSkinButtonEx::~CSkinButtonEx() {
    DestroyWindow();
}

BOOL CSkinButtonEx::Create(LPCTSTR lpszText, const RECT& rect, CWnd* pParentWnd) {
    return CreateButton(lpszText, rect, pParentWnd, kControlId, WM_SKINBUTTONEX_CLICK);
}

int CSkinButtonEx::GetStateIndex() const {
    if (!IsWindowEnabled())
        return 3;
    if (m_bHover && m_bPressed)
        return 2;
    return (m_bHover || m_bPressed) ? 1 : 0;
}

void CSkinButtonEx::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    const int nState = GetStateIndex();

    if (!m_pStateBitmap || !m_pStateBitmap->GetSafeHandle()) {
        CPen pen(PS_SOLID, 1, nState == 3 ? kDisabledPen : kPen);
        // State 3 has to be tested before kFillByState is indexed, since the array ends at 2.
        CBrush brush(nState == 3 ? kDisabledFill : kFillByState[nState]);
        CPen* pOldPen = dc.SelectObject(&pen);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        dc.Rectangle(&rc);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
        if (m_bShowIcon && m_bmpIcon.GetSafeHandle()) {
            const int cx = m_bmpIcon.GetWidth();
            const int cy = m_bmpIcon.GetHeight();
            CDC iconDC;
            iconDC.CreateCompatibleDC(&dc);
            CBitmap* pOld = iconDC.SelectObject(&m_bmpIcon);
            dc.TransparentBlt(rc.right - cx - kIconRightGap, (rc.top + rc.bottom - cy) / 2, cx, cy, &iconDC, 0, 0, cx,
                              cy, kIconKey);
            iconDC.SelectObject(pOld);
        }
    } else {
        CDC stripDC;
        stripDC.CreateCompatibleDC(&dc);
        CBitmap* pOld = stripDC.SelectObject(m_pStateBitmap);
        // Band 2 of a strip with bands 24 high starts at row 48. The disabled state reads a fourth
        // band, so the strip needs all four.
        const int ySrc = nState * m_nBandHeight;
        if (m_nLeftMargin == 0 && m_nRightMargin == 0) {
            dc.FillSolidRect(&rc, m_clrStripBk);
            // Copied without scaling: a button taller than a band would take in rows of the band
            // below.
            dc.BitBlt(0, 0, rc.Width(), rc.Height(), &stripDC, 0, ySrc, SRCCOPY);
        } else {
            const int L = m_nLeftMargin;
            const int R = m_nRightMargin;
            const int h = rc.Height();
            // Painted first because the caps leave out their magenta pixels, and this colour then
            // shows there.
            dc.FillSolidRect(&rc, m_clrSliceBk);
            dc.TransparentBlt(0, 0, L, h, &stripDC, 0, ySrc, L, m_nBandHeight, kMagenta);
            // One column at x = L is stretched between the caps: with a width of 120 and margins
            // 10 and 12 it covers 98 pixels, and the right cap starts at 108.
            dc.StretchBlt(L, 0, rc.Width() - L - R, h, &stripDC, L, ySrc, 1, m_nBandHeight, SRCCOPY);
            dc.TransparentBlt(rc.Width() - R, 0, R, h, &stripDC, m_nStripWidth - R, ySrc, R, m_nBandHeight, kMagenta);
        }
        stripDC.SelectObject(pOld);
    }

    CString strText;
    GetWindowText(strText);
    if (!strText.IsEmpty()) {
        CRect rcText = rc;
        UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        if (m_bLeftAlign)
            rcText.left += kLeftTextIndent;
        else
            nFormat |= DT_CENTER;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(IsWindowEnabled() ? m_clrText : m_clrDisabledText);
        CFont* pOldFont = dc.SelectObject(&m_font);
        dc.DrawText(strText, &rcText, nFormat);
        dc.SelectObject(pOldFont);
    }
}
