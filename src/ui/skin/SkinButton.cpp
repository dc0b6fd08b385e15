/*
 * Draws the skinned push buttons, check boxes and radio buttons, and holds the click rules of the
 * last two. CSkinClickButton follows the mouse and sets m_bPressed and m_bHover; where a control
 * has looks, LookOf turns these into a number that picks a band of the strip or a flat colour, and
 * the window text goes on top. OnPaint draws into a CMemDCLy over the paint DC. When a click
 * completes, OnClickCompleted changes the state before the owner's message is posted.
 */
#include "ui/skin/SkinButton.h"

#include <algorithm>

#include "core/ColorManager.h"
#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinClickTracker.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kFlatPen = 0x9F9F9F;
constexpr COLORREF kFlatFill[3] = {0x3C3C3C, 0x5A5A5A, 0x282828}; // normal, one of pressed/hover, both
constexpr COLORREF kDisabledPen = 0xCECBCE;
constexpr COLORREF kDisabledFill = 0xF7F3F7;
// Same value as the normal fill in kFlatFill: icon pixels of this colour are skipped, so the fill
// of the current look shows through around the picture.
constexpr COLORREF kIconKey = 0x3C3C3C;
// A plain button's m_clrFill as it starts: the owner left the dark flat look.
constexpr COLORREF kPlainFill = 0x525152;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kIconRightGap = 5;
constexpr int kLeftTextIndent = 10;
constexpr int kLookDisabled = 3;
constexpr int kVerticalCellPadX = 5;
constexpr int kVerticalCellPadY = 8;
constexpr int kTurnedArrowGap = 4;

// CMySkinCheckBox
constexpr int kBoxSize = 18;
constexpr int kBoxRightWidth = 14;
constexpr int kBoxCaptionLeft = 19;
constexpr int kBoxImageInset = 2;
// CMySkinRadioButton
constexpr int kRadioCaptionLeft = 15;
constexpr int kRadioCaptionRightGap = 12;
constexpr int kRadioLeftAlignedCaption = 14;
constexpr int kRadioHighlightPad = 3;
constexpr int kRadioSquare = 12;

// A wide (East Asian) character: one stands upright in a vertical caption.
bool IsWideCharacter(char16_t c) {
    return c >= 0x2E80;
}

// A vertical caption of narrow letters reads as a word turned on its side (its last character may be a wide arrow);
// wide characters stack upright one per cell.
bool ReadsTurned(const CString& text) {
    if (text.GetLength() < 2)
        return false;
    // The loop stops before the last character, so two letters and a closing wide character still
    // read turned, while a wide character in front or in the middle makes the whole caption stack.
    for (int i = 0; i + 1 < text.GetLength(); ++i)
        if (IsWideCharacter(text[i]))
            return false;
    return true;
}

// A caption that reads turned: the word turned a quarter clockwise, read from top to bottom, and a closing wide
// character (the strip's arrow) upright below it; the whole centred both ways in rc.
void PaintTurnedCaption(CDC* pDC, const CRect& rc, const CString& strText) {
    CString word = strText;
    CString arrow;
    if (IsWideCharacter(word[word.GetLength() - 1])) {
        arrow = word.Right(1);
        word = word.Left(word.GetLength() - 1);
    }
    word.TrimRight();
    const CSize wordSize = pDC->GetTextExtent(word);
    const CSize arrowSize = arrow.IsEmpty() ? CSize(0, 0) : pDC->GetTextExtent(arrow);
    const int gap = arrow.IsEmpty() ? 0 : kTurnedArrowGap;
    // Down the button the word takes its width and the arrow its height: 60 + 4 + 12 = 76 in 100
    // pixels gives top 12. A caption longer than the button gets top 0, so it loses its end and
    // not its beginning.
    const int top = std::max(0, (rc.Height() - (wordSize.cx + gap + arrowSize.cy)) / 2);
    LOGFONT lf{};
    CFont* upright = pDC->GetCurrentFont();
    if (!upright || !upright->GetLogFont(&lf))
        return;
    // Tenths of a degree, counted counterclockwise: 2700 is 270 degrees, a quarter turn clockwise.
    // The rest of the font stays as PaintButton selected it.
    lf.lfEscapement = lf.lfOrientation = 2700;
    CFont turned;
    if (!turned.CreateFontIndirect(&lf))
        return;
    // Turned clockwise, a line's cell lies left of its starting point: the start is the cell's right edge.
    const int cellRight = (rc.Width() - wordSize.cy) / 2 + wordSize.cy;
    pDC->SelectObject(&turned);
    pDC->TextOut(cellRight, top, word);
    // Puts the upright font back both for the arrow and because turned is destroyed on return and
    // must not be selected in the DC then.
    pDC->SelectObject(upright);
    if (!arrow.IsEmpty()) {
        CRect cell(0, top + wordSize.cx + gap, rc.Width(), top + wordSize.cx + gap + arrowSize.cy);
        pDC->DrawText(arrow, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// The flat look: one rectangle, the pen and fill of the look, and the icon at the right.
void DrawFlatLook(CDC* pDC, const CRect& rc, int nLook, CBitmap& icon, BOOL bShowIcon) {
    CPen pen(PS_SOLID, 1, nLook == kLookDisabled ? kDisabledPen : kFlatPen);
    // The disabled test has to come before the index, as kFlatFill has no entry 3.
    CBrush brush(nLook == kLookDisabled ? kDisabledFill : kFlatFill[nLook]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&rc);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    if (!bShowIcon || !icon.GetSafeHandle())
        return;
    const int cx = icon.GetWidth();
    const int cy = icon.GetHeight();
    CDC iconDC;
    iconDC.CreateCompatibleDC(pDC);
    CBitmap* pOld = iconDC.SelectObject(&icon);
    pDC->TransparentBlt(rc.right - cx - kIconRightGap, rc.top + (rc.Height() - cy) / 2, cx, cy, &iconDC, 0, 0, cx, cy,
                        kIconKey);
    iconDC.SelectObject(pOld);
}

// Disabled outranks the two flags. Dragging out of a pressed button clears the hover flag, so the
// look falls from 2 to 1 and returns to 2 when the pointer comes back.
int LookOf(const CWnd& wnd, BOOL bPressed, BOOL bHover) {
    if (!wnd.IsWindowEnabled())
        return kLookDisabled;
    if (bPressed && bHover)
        return 2;
    return (bPressed || bHover) ? 1 : 0;
}

} // namespace

// ---- CSkinButton ----

CSkinButton::CSkinButton() : CSkinClickButton(TRUE) {
    CreateSongFont(m_font, 14, FW_NORMAL);
}

CSkinButton::~CSkinButton() {
    DestroyWindow();
}

BOOL CSkinButton::Create(LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT nClickMessage) {
    return CreateButton(lpszCaption, rect, pParentWnd, nID, nClickMessage);
}

// A handle that yields no bitmap leaves the former strip in place. No repaint is asked for here,
// unlike in SetText.
void CSkinButton::SetBitmap(HBITMAP hBitmap, int nOffsetX, int nOffsetY, BOOL bFourState) {
    CBitmap* pBitmap = hBitmap ? CBitmap::FromHandle(hBitmap) : nullptr;
    if (!pBitmap)
        return;
    m_pStrip = pBitmap;
    m_nOffsetX = nOffsetX;
    m_nOffsetY = nOffsetY;
    m_nStripWidth = pBitmap->GetWidth();
    m_nStripHeight = pBitmap->GetHeight();
    m_bFourState = bFourState;
}

void CSkinButton::SetText(LPCTSTR lpszText) {
    SetWindowText(lpszText);
    Invalidate();
}

void CSkinButton::SetEnabled(BOOL bEnable) {
    EnableWindow(bEnable);
    Invalidate();
}

BOOL CSkinButton::SetToolTipText(LPCTSTR lpszText) {
    return CSkinClickTracker::SetTipText(*this, m_ToolTip, lpszText);
}

int CSkinButton::GetLook() const {
    return LookOf(*this, m_bPressed, m_bHover);
}

int CSkinButton::GetStripImage() const {
    if (!m_pStrip || !m_pStrip->GetSafeHandle())
        return -1;
    const int nLook = GetLook();
    if (m_bFourState)
        return nLook;
    // Three looks cut in thirds: the disabled look shows the normal image.
    return nLook == kLookDisabled ? 0 : nLook;
}

void CSkinButton::PaintButton(CDC* pDC, const CRect& rc) {
    const int nImage = GetStripImage();
    if (nImage >= 0) {
        // A four-look strip 96 high has bands of 24, so image 2 starts at row 48; with three looks
        // the bands are 32 high. Rows left over by the division stay unused.
        const int nStateHeight = m_nStripHeight / (m_bFourState ? 4 : 3);
        CDC stripDC;
        stripDC.CreateCompatibleDC(pDC);
        CBitmap* pOld = stripDC.SelectObject(m_pStrip);
        pDC->TransparentBlt(0, 0, rc.Width(), rc.Height(), &stripDC, 0, nImage * nStateHeight, m_nStripWidth,
                            nStateHeight, kMagenta);
        stripDC.SelectObject(pOld);
    } else if (m_clrFill != kPlainFill) {
        // A fill of the owner's own (a light theme's face): the pressed and hover looks a shade darker.
        const int nLook = GetLook();
        // Look 1 gives 90 percent and look 2 gives 80, so a channel of 200 becomes 180 or 160; the
        // disabled look keeps the full fill and differs by its text colour alone.
        const int percent = nLook == kLookDisabled ? 100 : 100 - 10 * nLook;
        const auto shade = [percent](int v) { return v * percent / 100; };
        pDC->FillSolidRect(rc,
                           RGB(shade(GetRValue(m_clrFill)), shade(GetGValue(m_clrFill)), shade(GetBValue(m_clrFill))));
        CBrush frame(kFlatPen);
        pDC->FrameRect(rc, &frame);
    } else {
        DrawFlatLook(pDC, rc, GetLook(), m_bmpIcon, m_bShowIcon);
    }

    CString strText;
    GetWindowText(strText);
    // Leaving here on an empty caption also keeps the division by n and the last-character index
    // in PaintTurnedCaption from meeting a length of 0.
    if (strText.IsEmpty())
        return;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(IsWindowEnabled() ? m_clrText : m_clrDisabledText);
    CFont* pOldFont = pDC->SelectObject(TextFont());
    if (!m_bVerticalText) {
        CRect rcText = rc;
        UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        if (m_bLeftAlign)
            rcText.left += kLeftTextIndent;
        else
            nFormat |= DT_CENTER;
        pDC->DrawText(strText, &rcText, nFormat);
    } else if (ReadsTurned(strText)) {
        PaintTurnedCaption(pDC, rc, strText);
    } else {
        // One character per cell, the column centred both ways.
        const CSize extent = pDC->GetTextExtent(strText);
        const int n = strText.GetLength();
        // Three characters measuring 42 by 14 together get cells of 42 / 3 + 5 = 19 by 14 + 8 =
        // 22. The width is an average, so narrow and wide characters share one cell size.
        const int cellW = extent.cx / n + kVerticalCellPadX;
        const int cellH = extent.cy + kVerticalCellPadY;
        const int left = (rc.Width() - cellW) / 2;
        const int top = (rc.Height() - (n - 1) * cellH) / 2;
        for (int i = 0; i < n; ++i) {
            CRect rcCell(left, top + i * cellH, left + cellW, top + (i + 1) * cellH);
            pDC->DrawText(strText.Mid(i, 1), &rcCell, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL);
        }
    }
    pDC->SelectObject(pOldFont);
}

void CSkinButton::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    PaintButton(&dc, rc);
}

// ---- check boxes ----

void CSkinCheckBox::OnClickCompleted() {
    // No Invalidate is needed: Release has already asked for the repaint. The Space key in
    // PreTranslateMessage flips the member itself and doesn't pass through here.
    m_bChecked = !m_bChecked;
}

void CMySkinCheckBox::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    {
        // OnEraseBkgnd of the base paints nothing, so the whole area is filled here; a pen of the
        // same colour keeps the edge from showing.
        CPen pen(PS_SOLID, 1, m_clrBk);
        CBrush brush(m_clrBk);
        CPen* pOldPen = dc.SelectObject(&pen);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        dc.Rectangle(&rc);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
    }
    CPoint ptBox;
    CRect rcText = rc;
    if (m_bBoxLeft) {
        ptBox = CPoint(0, (rc.Height() - kBoxSize) / 2);
        rcText.left = kBoxCaptionLeft;
    } else {
        ptBox = CPoint(rc.right - kBoxRightWidth, rc.top);
        rcText.right = rc.right - kBoxRightWidth;
    }
    CString strText;
    GetWindowText(strText);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_clrBoxText);
    CFont* pOldFont = m_pCustomFont ? dc.SelectObject(m_pCustomFont) : nullptr;
    dc.DrawText(strText, &rcText, DT_SINGLELINE | DT_VCENTER);
    if (pOldFont)
        dc.SelectObject(pOldFont);
    m_ImageList.Draw(&dc, m_bChecked ? 1 : 0, CPoint(ptBox.x + kBoxImageInset, ptBox.y + kBoxImageInset),
                     ILD_TRANSPARENT);
}

// ---- radio button ----

void CMySkinRadioButton::SetCheck(BOOL bCheck) {
    if (IsChecked() == (bCheck != FALSE))
        return;
    if (bCheck)
        m_nState = m_nState == 2 ? 3 : 1;
    else
        m_nState = m_nState == 3 ? 2 : 0;
    Invalidate();
}

BOOL CMySkinRadioButton::OnEraseBkgnd(CDC* pDC) {
    // Goes past CSkinClickButton's handler, which reports the background done without painting, to
    // the one of CWnd.
    return CWnd::OnEraseBkgnd(pDC);
}

void CMySkinRadioButton::OnLButtonDown(UINT nFlags, CPoint point) {
    // With no press recorded, OnLButtonUp finds m_bPressed clear and posts no click either.
    if (m_nState == 2 || m_nState == 3)
        return; // disabled looks take no clicks at all
    CSkinButton::OnLButtonDown(nFlags, point);
}

void CMySkinRadioButton::OnClickCompleted() {
    // A second click on a checked button changes nothing, yet the owner still gets its message.
    // Unchecking the others of a group is left to SetCheck(FALSE) calls.
    if (m_nState == 0) {
        m_nState = 1;
        Invalidate();
    }
}

void CMySkinRadioButton::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    {
        CPen pen(PS_SOLID, 1, m_clrFill);
        CBrush brush(m_clrFill);
        CPen* pOldPen = dc.SelectObject(&pen);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        dc.Rectangle(&rc);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
    }
    CRect rcText = rc;
    if (m_bLeftAlign) {
        rcText.left = kRadioLeftAlignedCaption;
    } else {
        rcText.left = kRadioCaptionLeft;
        rcText.right -= kRadioCaptionRightGap;
    }
    CString strText;
    GetWindowText(strText);
    CFont* pOldFont = dc.SelectObject(TextFont());
    dc.SetBkMode(TRANSPARENT);
    // A checked caption stands on its highlight: its ink deepened or lightened until it reads there.
    dc.SetTextColor(IsChecked() ? LegibleOnFill(m_clrDisabledText, m_clrHighlight) : m_clrText);
    if (IsChecked() && !strText.IsEmpty()) {
        // A caption 40 by 14 starting at x = 15 in a button 20 high gets a bar from x = 12, y = 3,
        // 46 wide and 14 high. It has to be filled before the text is drawn over it.
        const CSize extent = dc.GetTextExtent(strText);
        const int top = rcText.top + (rcText.Height() - extent.cy) / 2;
        dc.FillSolidRect(rcText.left - kRadioHighlightPad, top, extent.cx + 2 * kRadioHighlightPad, extent.cy,
                         m_clrHighlight);
    }
    dc.DrawText(strText, &rcText, DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(pOldFont);
    if (m_bLeftAlign)
        dc.FillSolidRect(0, (rc.Height() - kRadioSquare) / 2, kRadioSquare, kRadioSquare, kWhite);
    // The mask keeps the index within the four images whatever an owner wrote into m_nState.
    DrawPngImage(&dc, m_pStateImages[m_nState & 3], 0, (rc.Height() - kRadioSquare) / 2);
}

// ---- CButtonEx ----

CButtonEx::CButtonEx() : CSkinClickButton(TRUE) {
    CreateSongFont(m_font, 14, FW_NORMAL);
}

CButtonEx::~CButtonEx() {
    DestroyWindow();
}

BOOL CButtonEx::Create(LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT nClickMessage) {
    return CreateButton(lpszCaption, rect, pParentWnd, nID, nClickMessage);
}

int CButtonEx::GetStripImage() const {
    const int nLook = LookOf(*this, m_bPressed, m_bHover);
    return nLook == kLookDisabled ? 0 : nLook;
}

void CButtonEx::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    if (m_pStrip && m_pStrip->GetSafeHandle()) {
        const int nStateHeight = m_nStripHeight / 3;
        const int ySrc = GetStripImage() * nStateHeight;
        const int L = m_nLeftCap;
        const int R = m_nRightCap;
        CDC stripDC;
        stripDC.CreateCompatibleDC(&dc);
        CBitmap* pOld = stripDC.SelectObject(m_pStrip);
        // The caps keep their width and the single column at x = L fills what lies between: a
        // button 100 wide with caps 6 and 8 has its middle from 6 to 92. All three slices stretch
        // to the button's height.
        dc.StretchBlt(0, 0, L, rc.Height(), &stripDC, 0, ySrc, L, nStateHeight, SRCCOPY);
        dc.StretchBlt(L, 0, rc.Width() - L - R, rc.Height(), &stripDC, L, ySrc, 1, nStateHeight, SRCCOPY);
        dc.StretchBlt(rc.Width() - R, 0, R, rc.Height(), &stripDC, m_nStripWidth - R, ySrc, R, nStateHeight, SRCCOPY);
        stripDC.SelectObject(pOld);
    } else {
        // LookOf is asked directly since GetStripImage folds the disabled look into 0, and the
        // flat face has colours for it.
        DrawFlatLook(&dc, rc, LookOf(*this, m_bPressed, m_bHover), m_bmpIcon, m_bShowIcon);
    }
    CString strText;
    GetWindowText(strText);
    if (strText.IsEmpty())
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(IsWindowEnabled() ? m_clrText : m_clrDisabledText);
    CFont* pOldFont = dc.SelectObject(m_pCustomFont ? m_pCustomFont : &m_font);
    CRect rcText = rc;
    if (m_bLeftAlign)
        rcText.left += kLeftTextIndent;
    // Wrapped text is centred vertically by its measured height.
    CRect rcCalc = rcText;
    dc.DrawText(strText, &rcCalc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_END_ELLIPSIS);
    if (rcCalc.Height() < rcText.Height()) {
        rcText.top += (rcText.Height() - rcCalc.Height()) / 2;
        rcText.bottom = rcText.top + rcCalc.Height();
    }
    dc.DrawText(strText, &rcText, DT_WORDBREAK | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
    dc.SelectObject(pOldFont);
}
