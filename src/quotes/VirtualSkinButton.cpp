/*
 * Implements a push button that its parent widget draws and feeds with mouse events. The mouse
 * handlers change the pressed, hover and inside flags and invalidate the button; on the next paint
 * GetState turns the flags into a state number, by which DrawSkin or DrawFlat picks the face.
 * SetSkinImage has to come before SetRegion, which takes its size from the image. Until SetRegion
 * has been called, OnMouseMove does nothing and the button does not enter the hover state.
 */
#include "quotes/VirtualSkinButton.h"

#include "platform/wnd/Cursor.h"
#include "ui/skin/SongFont.h"

namespace {

struct FlatFace {
    COLORREF fill;
    COLORREF border;
};
// By state: normal, hover, pressed, disabled.
constexpr FlatFace kFlatFaces[4] = {{RGB(60, 60, 60), RGB(159, 159, 159)},
                                    {RGB(90, 90, 90), RGB(159, 159, 159)},
                                    {RGB(40, 40, 40), RGB(159, 159, 159)},
                                    {RGB(247, 243, 247), RGB(206, 203, 206)}};
// The same colour as the normal flat fill, so an icon drawn on that background lets the hover,
// pressed or disabled fill show through.
constexpr COLORREF kIconTransparent = RGB(60, 60, 60);
constexpr int kIconRightMargin = 5;
constexpr int kLeftAlignIndent = 10;

} // namespace

CVirtualSkinButton::CVirtualSkinButton() {
    CreateSongFont(m_font, 14, FW_NORMAL);
}

CVirtualSkinButton::~CVirtualSkinButton() = default;

BOOL CVirtualSkinButton::Create(const CRect& rect, CWnd* pHost, CVirtualWndBase* pParent, int nButtonId,
                                ISkinBtnEventHandler* pHandler) {
    CVirtualWndBase::Create(pHost, rect.Width(), rect.Height(), pParent);
    m_nButtonId = nButtonId;
    m_pHandler = pHandler;
    m_bPressed = 0;
    m_bHover = 0;
    m_strText.Empty();
    Invalidate();
    return TRUE;
}

void CVirtualSkinButton::SetSkinImage(HBITMAP hBitmap, int nLeftEdge, int nRightEdge) {
    CBitmap* bitmap = hBitmap ? CBitmap::FromHandle(hBitmap) : nullptr;
    BITMAP bm{};
    if (!bitmap || !bitmap->GetBitmap(&bm)) {
        m_pSkinImage = nullptr;
        return;
    }
    m_pSkinImage = bitmap;
    m_nLeftEdge = nLeftEdge;
    m_nRightEdge = nRightEdge;
    m_nImageWidth = bm.bmWidth;
    // A bitmap 96 px high gives states of 24 px. One lower than 4 px gives 0, and OnDraw then uses
    // the flat face.
    m_nStateHeight = bm.bmHeight / 4;
}

void CVirtualSkinButton::SetRegion(const CRgn* pRgn) {
    m_bRegion = 1;
    // A region object has to be empty before a new region is created in it, and SetRegion may be
    // called again after the image changes.
    m_rgn.DeleteObject();
    m_rgn.CreateRectRgn(0, 0, m_nImageWidth, m_nStateHeight);
    if (pRgn && pRgn->GetSafeHandle())
        m_rgn.CombineRgn(&m_rgn, pRgn, RGN_AND);
}

BOOL CVirtualSkinButton::IsInRegion(int x, int y) const {
    return !m_bRegion || m_rgn.PtInRegion(x, y);
}

// A resting cursor sends no mouse move, so one is made up from its current position, converted
// from screen to client to widget coordinates. The button is invalidated in either case, so a
// changed enabled flag shows even with the cursor elsewhere.
int CVirtualSkinButton::UpdateHover(int nPrevious) {
    CWnd* host = GetHost();
    CPoint cursor;
    if (host && host->GetSafeHwnd() && GetCursorPos(&cursor)) {
        CRect screen = WidgetRectToClient(GetClientRect());
        host->ClientToScreen(&screen);
        if (screen.PtInRect(cursor)) {
            host->ScreenToClient(&cursor);
            const CPoint pt = ClientToWidget(cursor);
            OnMouseMove(pt.x, pt.y);
        }
    }
    Invalidate();
    return nPrevious;
}

int CVirtualSkinButton::GetState() const {
    if (!m_bEnabled)
        return 3;
    // A press without hover is drawn as state 1. A button without a region shows this, since its
    // hover flag is not set.
    if (m_bPressed && m_bHover)
        return 2;
    return (m_bPressed || m_bHover) ? 1 : 0;
}

void CVirtualSkinButton::DrawFlat(CDC* pDC, const CRect& rc, int state) {
    CPen pen(PS_SOLID, 1, kFlatFaces[state].border);
    CBrush brush(kFlatFaces[state].fill);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&rc);
    // The pen and brush are put back before the local ones are destroyed, because GDI does not
    // delete an object still selected into a DC.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    BITMAP bm{};
    if (!m_bDrawIcon || !m_bmpIcon.GetSafeHandle() || !m_bmpIcon.GetBitmap(&bm))
        return;
    CDC icon;
    icon.CreateCompatibleDC(pDC);
    CBitmap* old = icon.SelectObject(&m_bmpIcon);
    // Set in from the right edge and centred in height: an icon of 10 by 16 in a button of 80 by
    // 24 goes to x = 80 - 5 - 10 = 65, y = (24 - 16) / 2 = 4.
    pDC->TransparentBlt(rc.right - kIconRightMargin - bm.bmWidth, (rc.top + rc.bottom - bm.bmHeight) / 2, bm.bmWidth,
                        bm.bmHeight, &icon, 0, 0, bm.bmWidth, bm.bmHeight, kIconTransparent);
    icon.SelectObject(old);
}

void CVirtualSkinButton::DrawSkin(CDC* pDC, const CRect& rc, int state) {
    CDC skin;
    skin.CreateCompatibleDC(pDC);
    CBitmap* old = skin.SelectObject(m_pSkinImage);
    // With states 24 px high, the pressed state (2) starts at row 48.
    const int top = state * m_nStateHeight;
    if (m_nLeftEdge > 0 || m_nRightEdge > 0) {
        const int middle = rc.Width() - m_nLeftEdge - m_nRightEdge;
        if (m_nLeftEdge > 0)
            pDC->TransparentBlt(rc.left, rc.top, m_nLeftEdge, rc.Height(), &skin, 0, top, m_nLeftEdge, m_nStateHeight,
                                kTransparent);
        // The middle is one image column stretched: a width of 100 with edges of 8 leaves 84 px,
        // filled from column 8. It is copied as it is, so magenta is transparent only in the
        // edges. A button no wider than its edges has no middle.
        if (middle > 0)
            pDC->StretchBlt(rc.left + m_nLeftEdge, rc.top, middle, rc.Height(), &skin, m_nLeftEdge, top, 1,
                            m_nStateHeight, SRCCOPY);
        if (m_nRightEdge > 0)
            pDC->TransparentBlt(rc.right - m_nRightEdge, rc.top, m_nRightEdge, rc.Height(), &skin,
                                m_nImageWidth - m_nRightEdge, top, m_nRightEdge, m_nStateHeight, kTransparent);
    } else {
        pDC->TransparentBlt(rc.left, rc.top, m_nImageWidth, m_nStateHeight, &skin, 0, top, m_nImageWidth,
                            m_nStateHeight, kTransparent);
    }
    skin.SelectObject(old);
}

void CVirtualSkinButton::OnDraw(CDC* pDC) {
    if (!pDC)
        return;
    const CRect rc(0, 0, m_nWidth, m_nHeight);
    const int state = GetState();
    // The cut-out applies to the face alone; the clip is restored before the text, which may run
    // across it.
    const int saved = m_rcCut.IsRectEmpty() ? 0 : pDC->SaveDC();
    if (saved)
        pDC->ExcludeClipRect(&m_rcCut);
    if (m_pSkinImage && m_nStateHeight > 0)
        DrawSkin(pDC, rc, state);
    else
        DrawFlat(pDC, rc, state);
    if (saved)
        pDC->RestoreDC(saved);
    if (m_strText.IsEmpty())
        return;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_bEnabled ? m_clrText : m_clrTextDisabled);
    // Falls back to the button's own font when the owner set none or its font has no handle.
    CFont* old = pDC->SelectObject(m_pFont && m_pFont->GetSafeHandle() ? m_pFont : &m_font);
    CRect text = rc;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (m_bLeftAlign) {
        text.left += kLeftAlignIndent;
        format |= DT_LEFT;
    } else {
        format |= DT_CENTER;
    }
    pDC->DrawText(m_strText, &text, format);
    pDC->SelectObject(old);
}

// Leaving also drops the press, so a later release does not click even if the pointer has come
// back.
void CVirtualSkinButton::OnMouseLeave() {
    if (!m_bInside)
        return;
    m_bInside = 0;
    m_bPressed = 0;
    m_bHover = 0;
    Invalidate();
}

void CVirtualSkinButton::OnMouseMove(int x, int y) {
    if (!m_bRegion)
        return;
    if (!m_rgn.PtInRegion(x, y)) {
        OnMouseLeave();
        return;
    }
    if (m_bInside)
        return;
    m_bInside = 1;
    if (!m_bHover) {
        m_bHover = 1;
        Invalidate();
    }
    // The region takes the image's size and can reach past the widget's rectangle; hover is not
    // kept for a point out there.
    if (!GetClientRect().PtInRect(CPoint(x, y))) {
        m_bHover = 0;
        Invalidate();
    }
}

void CVirtualSkinButton::OnLButtonDown(int x, int y) {
    if (!IsInRegion(x, y) || !m_bEnabled)
        return;
    m_bPressed = 1;
    Invalidate();
}

void CVirtualSkinButton::OnLButtonUp(int x, int y) {
    if (!m_bPressed)
        return;
    // A release anywhere ends the press; only one inside the region and the rectangle clicks.
    m_bPressed = 0;
    if (IsInRegion(x, y) && GetClientRect().PtInRect(CPoint(x, y)) && m_pHandler && m_bEnabled)
        m_pHandler->OnSkinBtnClick(m_nButtonId);
    Invalidate();
}

// The second press of a double click arrives here and does not set m_bPressed, so the release
// after it causes no further click.
void CVirtualSkinButton::OnLButtonDblClk(int x, int y) {
    if (!IsInRegion(x, y) || !m_bEnabled)
        return;
    if (GetClientRect().PtInRect(CPoint(x, y)) && m_pHandler)
        m_pHandler->OnSkinBtnDblClick(m_nButtonId);
}
