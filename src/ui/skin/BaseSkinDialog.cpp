/*
 * Keeps one shared set of skin images and fonts and paints the dialogs with it. InitSkinGdiObjects
 * has to run before the first paint, since the drawing code reads g_skin directly; a font that was
 * not created is skipped and the DC keeps its own. In the dialog, OnSize places the close box, and
 * the mouse handlers turn moves and clicks into m_nHotItem and m_bPressed and invalidate the
 * window. OnPaint then redraws the whole frame from those fields, so the handlers draw nothing
 * themselves.
 */
#include "ui/skin/BaseSkinDialog.h"

#include "platform/Locale.h"
#include "platform/WindowDC.h"
#include "tradectrl/TypedNumber.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kCloseBoxBitmap = 33522;
constexpr UINT kUpArrowBitmap = 643;
constexpr UINT kDownArrowBitmap = 642;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDialogFill = 0xC7D0D4;
constexpr COLORREF kCaptionFill = 0xA54932;
constexpr COLORREF kCaptionLine = 0xC7D0D4;
constexpr COLORREF kSpinLine = 0x994101;
constexpr COLORREF kSpinDisabledFill = 0xC8D0D4;
constexpr int kCaptionTextIndent = 10;
constexpr int kCloseRight = 20;
constexpr int kCloseTop = 3;
constexpr int kCloseRightEnd = 5;
constexpr int kCloseBottom = 18;
constexpr int kPanelInset = 7;
constexpr int kPanelTop = 45;
constexpr int kSpinArrowsWidth = 13;
constexpr int kDownArrowTop = 10;
constexpr int kCloseBoxItem = 0;

SkinGdiObjects g_skin; // interface thread only

// Add cuts the bitmap into images cx wide and makes the crMask pixels transparent. If the bitmap
// does not load, the list exists but holds no image.
void MakeImageList(CImageList& list, int cx, int cy, int nGrow, UINT nBitmap, COLORREF crMask) {
    list.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 0, nGrow);
    CBitmap bitmap;
    if (bitmap.LoadBitmap(nBitmap))
        list.Add(&bitmap, crMask);
}

} // namespace

SkinGdiObjects& GetSkinGdiObjects() {
    return g_skin;
}

// Frees first, so a second call rebuilds the set instead of creating over live handles. The log
// fonts are read back last, from the finished fonts.
void InitSkinGdiObjects() {
    FreeSkinGdiObjects();
    MakeImageList(g_skin.closeBox, 16, 16, 3, kCloseBoxBitmap, kWhite);
    MakeImageList(g_skin.upArrow, 12, 10, 2, kUpArrowBitmap, kBlack);
    MakeImageList(g_skin.downArrow, 12, 10, 2, kDownArrowBitmap, kBlack);
    CreateSongFont(g_skin.captionFont, 13, FW_BOLD);
    CreateSongFont(g_skin.textFont1, 14, FW_NORMAL);
    CreateSongFont(g_skin.textFont2, 14, FW_NORMAL);
    g_skin.textFont2.GetLogFont(&g_skin.secondLogFont);
    g_skin.textFont1.GetLogFont(&g_skin.cellLogFont);
}

void FreeSkinGdiObjects() {
    g_skin.closeBox.DeleteImageList();
    g_skin.upArrow.DeleteImageList();
    g_skin.downArrow.DeleteImageList();
    g_skin.captionFont.DeleteObject();
    g_skin.textFont1.DeleteObject();
    g_skin.textFont2.DeleteObject();
    g_skin.secondLogFont = LOGFONT{};
    g_skin.cellLogFont = LOGFONT{};
}

void StepSpinEdit(CWnd* pEdit, BOOL bUp, int nDecimals, double dStep) {
    if (!pEdit)
        return;
    CString strText;
    pEdit->GetWindowText(strText);
    CString strFormat;
    // The doubled percent sign leaves a single one, so nDecimals 2 gives the format %.2f and 1.5
    // is written 1.50.
    strFormat.Format(u"%%.%df", nDecimals);
    CString strValue;
    if (strText.IsEmpty()) {
        if (bUp) {
            strValue.Format(strFormat, 0.0);
            pEdit->SetWindowText(strValue);
        }
        return;
    }
    const double dValue = TypedNumberOrZero(strText);
    // From 0.01 with step 0.01, one press down writes 0.00; the next lands here and clears the
    // edit.
    if (dValue == 0.0 && !bUp) {
        pEdit->SetWindowText(u"");
        return;
    }
    strValue.Format(strFormat, bUp ? dValue + dStep : dValue - dStep);
    pEdit->SetWindowText(strValue);
}

void DrawSkinText(CWnd* pWnd, const CString& strText, const RECT& rect, COLORREF clrText, CDC* pDC, int nFontChoice,
                  BOOL bLeftAlign) {
    std::unique_ptr<CClientDC> clientDC;
    if (!pDC) {
        if (!pWnd || !pWnd->m_hWnd)
            return;
        clientDC = std::make_unique<CClientDC>(pWnd);
        pDC = clientDC.get();
    }
    CFont* pFont = nFontChoice == 1 ? &g_skin.captionFont : (nFontChoice == 2 ? &g_skin.textFont2 : &g_skin.textFont1);
    CFont* pOldFont = pFont->GetSafeHandle() ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    RECT rc = rect;
    pDC->DrawText(strText, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (bLeftAlign ? 0 : DT_CENTER));
    // The shared font must not stay selected: FreeSkinGdiObjects deletes it, and a caller's DC
    // outlives this call. The text colour and background mode are left changed.
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

IBaseSkinDialog::IBaseSkinDialog(UINT nIDTemplate, CWnd*) : CDialog(nIDTemplate, nullptr) {
    m_rcClose.SetRectEmpty();
    CreateSongFont(m_fontSkin, 8, FW_BOLD);
}

IBaseSkinDialog::~IBaseSkinDialog() = default;

BOOL IBaseSkinDialog::OnInitDialog() {
    m_nHotItem = -1;
    m_bTracking = FALSE;
    m_bPressed = FALSE;
    m_rcClose.SetRectEmpty();
    return CDialog::OnInitDialog();
}

void IBaseSkinDialog::OnOK() {
    ShowWindow(SW_HIDE);
}

void IBaseSkinDialog::OnCancel() {
    ShowWindow(SW_HIDE);
}

BOOL IBaseSkinDialog::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void IBaseSkinDialog::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    // Built after paintDC and therefore destroyed before it, while the DC it was given still
    // exists.
    CMemDCLy dc(&paintDC, rc);
    DrawSkinFrame(&dc, kDialogFill, TRUE);
}

void IBaseSkinDialog::DrawSkinFrame(CDC* pDC, COLORREF clrFill, BOOL bInnerPanel) {
    CRect rc;
    GetClientRect(&rc);
    {
        CPen pen(PS_SOLID, 1, kBlack);
        CBrush brush(clrFill);
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        pDC->Rectangle(&rc);
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
    DrawSkinCaption(pDC);
    const int nImage = m_nHotItem != kCloseBoxItem ? 0 : (m_bPressed ? 2 : 1);
    g_skin.closeBox.Draw(pDC, nImage, m_rcClose.TopLeft(), ILD_TRANSPARENT);
    // For a 300 x 200 client area the panel spans 7 to 293 across and 45 to 193 down, clear of the
    // caption, which ends at 20.
    if (bInnerPanel) {
        CBrush black(kBlack);
        CBrush* pOldBrush = pDC->SelectObject(&black);
        pDC->Rectangle(rc.left + kPanelInset, rc.top + kPanelTop, rc.right - kPanelInset, rc.bottom - kPanelInset);
        pDC->SelectObject(pOldBrush);
    }
}

void IBaseSkinDialog::DrawSkinCaption(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    CRect rcCaption(rc.left + 1, rc.top + 1, rc.right - 1, rc.top + IBaseSkinDialog::kCaptionHeight + 1);
    CPen pen(PS_SOLID, 1, kCaptionLine);
    CBrush brush(kCaptionFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&rcCaption);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);

    CString strText;
    GetWindowText(strText);
    rcCaption.left += kCaptionTextIndent;
    pDC->SetTextColor(kWhite);
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOldFont = g_skin.captionFont.GetSafeHandle() ? pDC->SelectObject(&g_skin.captionFont) : nullptr;
    pDC->DrawText(strText, &rcCaption, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

void IBaseSkinDialog::DrawSkinSpinEdit(CWnd* pEdit, CDC* pDC, int n) {
    if (!pEdit || !pEdit->IsWindowVisible())
        return;
    CRect rc;
    pEdit->GetWindowRect(&rc);
    ScreenToClient(&rc);
    const BOOL bEnabled = pEdit->IsWindowEnabled();
    CPen pen(PS_SOLID, 1, kSpinLine);
    CBrush brush(bEnabled ? kWhite : kSpinDisabledFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    // The frame lies one pixel outside the edit and reaches round the arrows: with the edit ending
    // at x 150, they fill 150 to 161 and the frame's right line is at 162.
    pDC->Rectangle(rc.left - 1, rc.top - 1, rc.right + kSpinArrowsWidth, rc.bottom + 1);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    // The base class sets only hot items -1 and 0, so an arrow looks pressed only when the derived
    // dialog sets n or n + 1 along with m_bPressed.
    const int nUp = (!bEnabled || (m_nHotItem == n && m_bPressed)) ? 0 : 1;
    const int nDown = (!bEnabled || (m_nHotItem == n + 1 && m_bPressed)) ? 0 : 1;
    g_skin.upArrow.Draw(pDC, nUp, CPoint(rc.right, rc.top), ILD_TRANSPARENT);
    g_skin.downArrow.Draw(pDC, nDown, CPoint(rc.right, rc.top + kDownArrowTop), ILD_TRANSPARENT);
}

void IBaseSkinDialog::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    CRect rc;
    GetClientRect(&rc);
    // At a client width of 300 this is x 280 to 295 and y 3 to 18, inside the caption bar.
    m_rcClose.SetRect(rc.right - kCloseRight, kCloseTop, rc.right - kCloseRightEnd, kCloseBottom);
}

LRESULT IBaseSkinDialog::OnNcHitTest(CPoint point) {
    CPoint pt = point;
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    // Answering HTCAPTION lets Windows drag the dialog. The close box is left out because its
    // clicks must arrive as client messages, or the button handlers below would not see them.
    if (pt.y >= rc.top && pt.y < rc.top + IBaseSkinDialog::kCaptionHeight && pt.x >= rc.left && pt.x < rc.right &&
        !m_rcClose.PtInRect(pt))
        return HTCAPTION;
    return CDialog::OnNcHitTest(point);
}

void IBaseSkinDialog::OnMouseMove(UINT nFlags, CPoint point) {
    // A leave request serves once, so OnMouseLeave clears m_bTracking and the next move asks
    // again.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_bTracking = TRUE;
        Invalidate(FALSE);
    }
    // This also puts a derived dialog's hot number back to -1 when the pointer is off the close
    // box.
    const int nHot = m_rcClose.PtInRect(point) ? kCloseBoxItem : -1;
    if (nHot != m_nHotItem) {
        m_nHotItem = nHot;
        Invalidate(FALSE);
    }
    CDialog::OnMouseMove(nFlags, point);
}

// No mouse capture is taken, so a release outside the window does not arrive here; the press is
// dropped as the pointer leaves.
void IBaseSkinDialog::OnMouseLeave() {
    m_bTracking = FALSE;
    m_nHotItem = -1;
    m_bPressed = FALSE;
    Invalidate(FALSE);
    CDialog::OnMouseLeave();
}

void IBaseSkinDialog::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_nHotItem == kCloseBoxItem) {
        m_bPressed = TRUE;
        Invalidate(FALSE);
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void IBaseSkinDialog::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bPressed) {
        m_bPressed = FALSE;
        Invalidate(FALSE);
        // The press counts only if the pointer is still on the box; sliding off before the release
        // cancels it.
        if (m_nHotItem == kCloseBoxItem)
            ShowWindow(SW_HIDE);
    }
    CDialog::OnLButtonUp(nFlags, point);
}
