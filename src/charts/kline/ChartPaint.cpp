/*
 * Supplies the fonts, colours, cursor, icons and boxes the charts paint with, along with tip
 * updating and line extension. Most colours are looked up by entry number in CColorManager when a
 * function runs, while CConfig supplies the font table and the label fill. What is made once
 * stays: images and the drag cursor in function statics, configured fonts and the dialog brush in
 * objects the caller owns. The two box painters put the previous pen and brush back into the
 * caller's DC but leave their own text colour set.
 */
#include "charts/kline/ChartPaint.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/AppDir.h"
#include "core/BitmapHelpers.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "platform/Dialog.h"
#include "platform/wnd/Cursor.h"
#include "tradedata/TradeData.h"
#include "ui/skin/KBWizard.h"
#include "ui/widgets/VirtualScreen.h"

void MakeProofQualityFont(CFont& font, int nHeight, const char16_t* pszFace) {
    LOGFONTW lf{};
    lf.lfHeight = nHeight;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = 136;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    // At most 31 characters are copied, so a longer face name is cut and the last element of the
    // zeroed array stays as terminator.
    for (int i = 0; i < 31 && pszFace[i]; ++i)
        lf.lfFaceName[i] = pszFace[i];
    font.CreateFontIndirect(&lf);
}

void MakeChartConfigFont(CFont& font, int index) {
    // A font that already exists wins over the table, so a changed configuration shows only after
    // the caller has deleted the font.
    if (font.GetSafeHandle() != nullptr)
        return;
    const LOGFONTW& lf = CConfig::GetInstance()->m_lfFonts[index];
    // An entry counts as set only with both a height and a face name; otherwise the plain font
    // below is built.
    if (lf.lfHeight != 0 && lf.lfFaceName[0] != 0) {
        font.CreateFontIndirect(&lf);
        return;
    }
    LOGFONTW plain{};
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the whole cell.
    plain.lfHeight = -12;
    plain.lfWeight = FW_NORMAL;
    plain.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Microsoft YaHei";
    std::copy(std::begin(face), std::end(face), plain.lfFaceName);
    font.CreateFontIndirect(&plain);
}

bool PointerOverWnd(CVirtualScreen* pScreen, CVirtualWnd* pWnd) {
    POINT at{};
    if (pScreen == nullptr || pWnd == nullptr || !pScreen->GetSafeHwnd() || !::GetCursorPos(&at))
        return false;
    CRect visible(pScreen->GetVisibleRect(pWnd));
    pScreen->ClientToScreen(&visible);
    // The rectangle alone is not enough: another window may cover the screen at this point, and
    // then the pointer is not over the widget.
    return visible.PtInRect(at) != FALSE && ::WindowFromPoint(at) == pScreen->GetSafeHwnd();
}

int ChartProductDigits(int nId) {
    CKBItem rule;
    // An unknown product gives 3 silently; only a stored value out of range is logged.
    if (!CTradeData::GetInstance()->GetQuoteStatus(nId, rule))
        return 3;
    if (rule.m_nDigits < 0 || rule.m_nDigits > 10) {
        WriteLog(2, u"chart: code %d has %d price decimals; 3 used", nId, rule.m_nDigits);
        return 3;
    }
    return rule.m_nDigits;
}

HCURSOR HorizontalDragCursor() {
    static HCURSOR cursor = nullptr;
    if (cursor == nullptr) {
        cursor = LoadCursorFromFile(GetAppDir() + u"cursor/hLeftright.cur");
        if (cursor == nullptr) {
            WriteLog(2, u"chart: cursor hLeftright.cur missing; the standard left-right cursor is used");
            // The fallback fills the static too, so the file is not tried again and the log line
            // is written once.
            cursor = LoadCursor(nullptr, IDC_SIZEWE);
        }
    }
    return cursor;
}

COLORREF ChartUpColor() {
    CColorManager* c = CColorManager::GetInstance();
    // ChartDownColor takes the same two entries the other way round, so a change here must be
    // mirrored there.
    return CUserUsageHabit::GetInstance()->m_nUpDownColorMode ? c->GetColor(173) : c->GetColor(172);
}

COLORREF ChartDownColor() {
    CColorManager* c = CColorManager::GetInstance();
    return CUserUsageHabit::GetInstance()->m_nUpDownColorMode ? c->GetColor(172) : c->GetColor(173);
}

void SetChartTip(CToolTipCtrl* pTip, CWnd* pScreen, UINT_PTR nTool, const CString& text, const RECT& rcTool) {
    if (!pTip || !pTip->GetSafeHwnd() || !pScreen)
        return;
    pTip->UpdateTipText(text, pScreen, nTool);
    pTip->SetToolRect(pScreen, nTool, &rcTool);
    // Activate switches the whole tip control, not just nTool, so an empty text silences its other
    // tools as well.
    pTip->Activate(text.IsEmpty() ? FALSE : TRUE);
}

void ExtendDrawLineSegment(const CString& option, int xFirst, int xLast, POINT& from, POINT& to) {
    // The original ends are copied because from and to are overwritten below, and both extensions
    // must use the same slope.
    const int x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
    if (x1 == x2)
        return;
    // Rows come clamped to +-2e9: their difference and the extended row need 64 bits, and the row drawn is held
    // to the same range.
    auto at = [&](int x) {
        // Multiplying before dividing keeps the slope's fraction. From (10,100) to (20,120),
        // column 0 gives 100 + (-20)(-10)/(-10) = 80 and column 30 gives 140.
        const long long y = y1 + (static_cast<long long>(y1) - y2) * (static_cast<long long>(x) - x1) /
                                     (static_cast<long long>(x1) - x2);
        return POINT{x, static_cast<int>(std::clamp(y, -2000000000LL, 2000000000LL))};
    };
    if (option == u"10" || option == u"11")
        from = at(xFirst);
    if (option == u"1" || option == u"11")
        to = at(xLast);
}

namespace {

constexpr UINT kFormulaIconStrip = 4468; // the fourteen "drawicon" icons, icon 1 first
constexpr int kFormulaIconSize = 15;
constexpr int kFormulaIconCount = 14;
constexpr UINT kMarkIconMode1 = 269;
constexpr UINT kMarkIconMode2 = 268;

// A program image, loaded at its first use and kept for the process (interface thread only). A missing image is
// logged once and leaves the bitmap empty, which draws nothing.
CBitmap* ChartImage(UINT nId) {
    // Map nodes do not move when others are added, so pointers handed out earlier stay valid.
    static std::map<UINT, CBitmap> images;
    auto [it, added] = images.try_emplace(nId);
    if (added && !it->second.LoadBitmap(nId))
        WriteLog(2, u"chart image %d is missing", static_cast<int>(nId));
    return it->second.GetSafeHandle() ? &it->second : nullptr;
}

void DrawImagePart(CDC* pDC, CBitmap* pImage, int x, int y, const CRect& part) {
    if (pDC && pImage)
        DrawTransparentBitmap(pDC, pImage, CRect(x, y, x + part.Width(), y + part.Height()), part, TRUE, 0, 0, FALSE,
                              0);
}

} // namespace

void DrawFormulaIcon(CDC* pDC, int nIcon, int x, int y) {
    // Icon 3 gives k = 2 and columns 30 to 45 of the strip; icon 20 is clamped to 14 and gives 195
    // to 210.
    const int k = std::clamp(nIcon, 1, kFormulaIconCount) - 1;
    DrawImagePart(pDC, ChartImage(kFormulaIconStrip), x, y,
                  CRect(k * kFormulaIconSize, 0, (k + 1) * kFormulaIconSize, kFormulaIconSize));
}

void DrawBarMarkIcon(CDC* pDC, int nMode, int x, int y) {
    if (nMode != 1 && nMode != 2)
        return;
    CBitmap* image = ChartImage(nMode == 1 ? kMarkIconMode1 : kMarkIconMode2);
    // The size is read from the image here, before DrawImagePart makes its own null check.
    if (image)
        DrawImagePart(pDC, image, x, y, CRect(0, 0, image->GetWidth(), image->GetHeight()));
}

HBRUSH ChartDialogCtlColor(CBrush& back, CDC* pDC, UINT nCtlColor) {
    constexpr int kEntryBackground = 48;
    constexpr int kEntryText = 89;
    // The brush keeps the colour it was made with. The caller owns it and must keep it alive while
    // the dialog paints with the returned handle.
    if (!back.GetSafeHandle())
        back.CreateSolidBrush(CColorManager::GetInstance()->GetColor(kEntryBackground));
    if (nCtlColor == CTLCOLOR_DLG)
        return back;
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(CColorManager::GetInstance()->GetColor(kEntryText));
        return back;
    }
    return nullptr;
}

void DrawChartLabelBox(CDC* pDC, const RECT& box, const CString& text) {
    CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(69));
    const COLORREF fillColour = CConfig::GetInstance()->m_clrScheme[20];
    CBrush fill(fillColour);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&fill);
    pDC->RoundRect(box.left, box.top, box.right, box.bottom, 2, 2);
    // The old objects go back first, since GDI does not delete a pen or brush that is still
    // selected when the locals are destroyed.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    pDC->SetTextColor(LegibleOnFill(CColorManager::GetInstance()->GetColor(52), fillColour)); // a figure on the box
    RECT rc = box;
    pDC->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawHoverInfoBox(CDC* pDC, CFont* pFont, POINT origin, int nWidth, const std::vector<HoverInfoItem>& items) {
    // The font must be selected before measuring, because the height of "0" sets every row and the
    // box.
    CFont* old = pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    const int hl = pDC->GetTextExtent(CString(u"0")).cy;
    // With rows of 14, three items at y 100 give a box from 100 to 142 and rows starting at 100,
    // 114 and 128.
    const RECT box{origin.x, origin.y, origin.x + nWidth, origin.y + hl * static_cast<int>(items.size())};
    CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(54));
    const COLORREF fillColour = CColorManager::GetInstance()->GetColor(55);
    CBrush fill(fillColour);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&fill);
    pDC->Rectangle(&box);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    for (std::size_t i = 0; i < items.size(); ++i) {
        RECT row{box.left, box.top + hl * static_cast<int>(i), box.right, box.top + hl * static_cast<int>(i + 1)};
        pDC->SetTextColor(LegibleOnFill(items[i].clr, fillColour));
        pDC->DrawText(items[i].strText, &row, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SelectObject(old);
}
