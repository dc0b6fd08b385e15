// Printing of the grid: the pages are measured once for the printer DC, then each page prints a header, the
// fixed columns of its rows, the column headings, the rows that fit and a footer. Coordinates are logical
// pixels of the grid scaled onto the paper: with WYSIWYG printing the page holds what three quarters of the
// paper would show on screen (wider grids go on several pages across), otherwise the whole grid width is
// scaled onto the page.

#include <cmath>
#include <clocale>
#include <ctime>
#include <vector>

#include "platform/Desktop.h"
#include "platform/PlatformLog.h"
#include "platform/WinApp.h"
#include "platform/wnd/SystemInfo.h"
#include "ui/grid/GridCtrl.h"

namespace {


// The character cell of the printer font is measured on this text (its width / its length).
constexpr char16_t kCharSizeSample[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

constexpr UINT kHeaderTextFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// a x b / c rounded to the nearest integer; 0 when c is 0.
int MulDivRound(int a, int b, int c) {
    return c == 0 ? 0 : static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

// The first item of each page when the items nFirst..nEnd-1 of the given sizes are laid on pages of nRoom:
// an item that would pass the room starts the next page. A page takes at least one item, so an item larger
// than the room has a page of its own and the pages after it go on with the next item.
template <class SizeOf> std::vector<int> PageStarts(int nFirst, int nEnd, int nRoom, SizeOf sizeOf) {
    std::vector<int> starts{nFirst};
    long long sum = 0;
    for (int i = nFirst; i < nEnd; ++i) {
        sum += sizeOf(i);
        if (sum > nRoom && i > starts.back()) {
            starts.push_back(i);
            sum = sizeOf(i);
        }
    }
    return starts;
}

// The first row of each page down and the first column of each page across.
std::vector<int> RowPageStarts(const CGridCtrl& grid, int nPageHeight) {
    return PageStarts(grid.GetFixedRowCount(), grid.GetRowCount(), nPageHeight,
                      [&grid](int nRow) { return grid.GetRowHeight(nRow); });
}
std::vector<int> ColumnPageStarts(const CGridCtrl& grid, int nPageWidth) {
    return PageStarts(grid.GetFixedColumnCount(), grid.GetColumnCount(), nPageWidth,
                      [&grid](int nCol) { return grid.GetColumnWidth(nCol); });
}

// The window text of the nearest ancestor that has one.
CString NearestAncestorTitle(const CWnd* pWnd) {
    for (CWnd* pParent = pWnd->GetParent(); pParent; pParent = pParent->GetParent()) {
        CString text;
        pParent->GetWindowText(text);
        if (!text.IsEmpty())
            return text;
    }
    return CString();
}

// The bold variant of a font.
void CreateBoldFont(const CFont& font, CFont& bold) {
    LOGFONT lf{};
    font.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
}

void Line(CDC* pDC, int x1, int y1, int x2, int y2) {
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// A cell printed into rect: its background and colours with shaded print-out (else black text), the fixed
// cells' raised edges when the grid has lines, its image and its text. FALSE without a grid or with an empty
// rectangle.
BOOL PrintCell(CGridCellBase* pCell, CDC* pDC, CRect rect) {
    CGridCtrl* pGrid = pCell ? pCell->GetGrid() : nullptr;
    if (!pGrid || !pDC || rect.Width() <= 0 || rect.Height() <= 0)
        return FALSE;
    CGridDefaultCell* pDefault = pCell->GetDefaultCell();
    if (!pDefault)
        return FALSE;
    // Declared before the DC's state is saved: they stay alive until it is restored.
    CPen penLight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen penDark(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    const int nSaved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);

    if (pGrid->m_bShadedPrintOut) {
        const COLORREF crOwnBack = pCell->GetBackClr();
        const bool bOwnBack = crOwnBack != GRID_CLR_DEFAULT;
        bool bUseBack = true;
        COLORREF crBack = bOwnBack ? crOwnBack : pDefault->GetBackClr();
        if (!pCell->IsFixed()) {
            bUseBack = bOwnBack && crOwnBack != pDefault->GetBackClr();
            crBack = crOwnBack;
        }
        // A cell with its own background keeps its own text colour; the rest print in the default colour,
        // which reads on white paper whatever the screen theme.
        COLORREF crText = pDefault->GetTextClr();
        if (bOwnBack && pCell->GetTextClr() != GRID_CLR_DEFAULT)
            crText = pCell->GetTextClr();
        if (!bUseBack && pDC->GetDeviceCaps(NUMCOLORS) == 2)
            crText = RGB(static_cast<BYTE>(GetRValue(crText) * 0.30), static_cast<BYTE>(GetGValue(crText) * 0.59),
                         static_cast<BYTE>(GetBValue(crText) * 0.11));
        if (bUseBack) {
            CRect rectFill(rect);
            rectFill.right++;
            rectFill.bottom++;
            pDC->FillSolidRect(&rectFill, crBack);
        }
        pDC->SetTextColor(crText);
    } else {
        pDC->SetTextColor(RGB(0, 0, 0));
    }

    if (CFont* pFont = pCell->GetFontObject())
        pDC->SelectObject(pFont);

    if (pGrid->m_nGridLines != 0 && pCell->IsFixed()) {
        pDC->SelectObject(&penLight);
        pDC->MoveTo(rect.right, rect.top);
        pDC->LineTo(rect.left, rect.top);
        pDC->LineTo(rect.left, rect.bottom);
        pDC->SelectObject(&penDark);
        pDC->MoveTo(rect.right, rect.top);
        pDC->LineTo(rect.right, rect.bottom);
        pDC->LineTo(rect.left, rect.bottom);
        rect.DeflateRect(1, 1);
    }

    const int nMargin = static_cast<int>(pCell->GetMargin());
    rect.DeflateRect(nMargin, 0);
    CImageList* pImageList = pGrid->GetImageList();
    if (pImageList && pCell->GetImage() >= 0) {
        IMAGEINFO info{};
        if (pImageList->GetImageInfo(pCell->GetImage(), &info)) {
            pImageList->Draw(pDC, pCell->GetImage(), rect.TopLeft(), ILD_NORMAL);
            rect.left += info.rcImage.right - info.rcImage.left + nMargin;
        }
    }
    CString text = pCell->GetText();
    pDC->DrawText(text, &rect, pCell->GetFormat() | DT_NOPREFIX);
    pDC->RestoreDC(nSaved);
    return TRUE;
}

} // namespace

BOOL CGridCtrl::Print(CPrinterDC* pPrnDC) {
    CPrinterDC ownDC;
    CPrinterDC* pDC = pPrnDC ? pPrnDC : &ownDC;
    if (!pDC->CreatePrinterDC()) {
        PlatformLog("grid print: no printer DC");
        return FALSE;
    }
    CString docName = NearestAncestorTitle(this);
    if (docName.IsEmpty())
        docName = GetAppTitle();
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = docName;
    if (pDC->StartDoc(&di) <= 0) {
        PlatformLog("grid print: the document cannot be started");
        return FALSE;
    }

    CPrintInfo info;
    info.m_rectDraw.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    info.SetMaxPage(0); // stays 0 when the pages cannot be measured
    OnBeginPrinting(pDC, &info);
    if (info.GetMaxPage() < info.GetMinPage()) {
        PlatformLog("grid print: the pages cannot be measured");
        OnEndPrinting(pDC, &info);
        pDC->AbortDoc();
        return FALSE;
    }
    BOOL bPrintingOK = TRUE;
    for (UINT page = info.GetMinPage(); page <= info.GetMaxPage() && bPrintingOK; ++page) {
        if (pDC->StartPage() <= 0) {
            bPrintingOK = FALSE;
            break;
        }
        info.m_nCurPage = page;
        OnPrint(pDC, &info);
        bPrintingOK = pDC->EndPage() > 0;
    }
    OnEndPrinting(pDC, &info);
    if (bPrintingOK)
        bPrintingOK = pDC->EndDoc() > 0;
    else
        pDC->AbortDoc();
    if (!bPrintingOK)
        PlatformLog("grid print: printing failed");
    return bPrintingOK;
}

void CGridCtrl::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo)
        return;
    CDC* pScreenDC = GetDC();
    if (!pScreenDC)
        return;
    const CSize paperPerInch(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    const CSize screenPerInch(pScreenDC->GetDeviceCaps(LOGPIXELSX), pScreenDC->GetDeviceCaps(LOGPIXELSY));
    ReleaseDC(pScreenDC);
    m_PaperSize = CSize(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    if (paperPerInch.cx <= 0 || paperPerInch.cy <= 0 || m_PaperSize.cx <= 0 || m_PaperSize.cy <= 0) {
        PlatformLog("grid print: the printer reports no page size");
        return;
    }

    m_PrinterFont.DeleteObject();
    m_PrinterFont.CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                             CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Arial");
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);

    const CString sample(kCharSizeSample);
    m_CharSize = pDC->GetTextExtent(sample);
    m_CharSize.cx /= sample.GetLength();
    const int nMargins = (m_nLeftMargin + m_nRightMargin) * m_CharSize.cx;

    if (m_bWysiwygPrinting) {
        m_LogicalPageSize.cx = m_PaperSize.cx * screenPerInch.cx / paperPerInch.cx * 3 / 4;
        m_LogicalPageSize.cy = m_PaperSize.cy * screenPerInch.cy / paperPerInch.cy * 3 / 4;
    } else {
        m_LogicalPageSize.cx = GetVirtualWidth() + nMargins;
        m_LogicalPageSize.cy = MulDivRound(m_LogicalPageSize.cx, m_PaperSize.cy, m_PaperSize.cx);
    }

    m_nPageHeight =
        m_LogicalPageSize.cy - GetFixedRowHeight() - (m_nHeaderHeight + m_nFooterHeight + 2 * m_nGap) * m_CharSize.cy;
    const int nRowPages = static_cast<int>(RowPageStarts(*this, m_nPageHeight).size());

    m_nPageWidth = m_LogicalPageSize.cx - GetFixedColumnWidth() - nMargins;
    m_nPageMultiplier = 1;
    if (m_bWysiwygPrinting)
        m_nPageMultiplier = static_cast<int>(ColumnPageStarts(*this, m_nPageWidth).size());

    pInfo->SetMaxPage(static_cast<UINT>(nRowPages * m_nPageMultiplier));
    pInfo->m_nCurPage = 1;
    m_tPrintJob = std::time(nullptr);
    pDC->SelectObject(pOldFont);
}

void CGridCtrl::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo || !m_PrinterFont.GetSafeHandle() || pInfo->m_nCurPage < 1)
        return;
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);
    const int nMargins = (m_nLeftMargin + m_nRightMargin) * m_CharSize.cx;

    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_LogicalPageSize);
    pDC->SetViewportExt(m_PaperSize);
    pDC->SetWindowOrg(-m_nLeftMargin * m_CharSize.cx, 0);

    // The header band, the gap and the headings' room above the rows.
    pInfo->m_rectDraw.SetRect(0, 0, m_LogicalPageSize.cx - nMargins, m_nHeaderHeight * m_CharSize.cy);
    PrintHeader(pDC, pInfo);
    pDC->OffsetWindowOrg(0, -m_nHeaderHeight * m_CharSize.cy);
    pDC->OffsetWindowOrg(0, -m_nGap * m_CharSize.cy);
    pDC->OffsetWindowOrg(0, -GetFixedRowHeight());

    // The page's rows and columns: pages run across first, then down.
    const int nPage = static_cast<int>(pInfo->m_nCurPage);
    const int nMultiplier = m_nPageMultiplier > 0 ? m_nPageMultiplier : 1;
    const int nRowPage = nPage / nMultiplier + (nPage % nMultiplier > 0 ? 1 : 0);
    const int nColOffset = (nPage % nMultiplier ? nPage % nMultiplier : nMultiplier) - 1;
    const std::vector<int> rowStarts = RowPageStarts(*this, m_nPageHeight);
    m_nCurrPrintRow = nRowPage - 1 < static_cast<int>(rowStarts.size()) ? rowStarts[nRowPage - 1] : GetRowCount();
    const std::vector<int> colStarts = ColumnPageStarts(*this, m_nPageWidth);
    m_nCurrPrintCol = nColOffset < static_cast<int>(colStarts.size()) ? colStarts[nColOffset] : GetColumnCount();

    PrintFixedColumns(pDC, pInfo);

    // The headings, the fixed columns' corner included on the first page across.
    pInfo->m_rectDraw.bottom = GetFixedRowHeight();
    pDC->OffsetWindowOrg(0, GetFixedRowHeight());
    m_nPageWidth += GetFixedColumnWidth();
    if (m_nCurrPrintCol == GetFixedColumnCount()) {
        const int nPrintCol = m_nCurrPrintCol;
        m_nCurrPrintCol = 0;
        PrintColumnHeadings(pDC, pInfo);
        m_nCurrPrintCol = nPrintCol;
    } else {
        PrintColumnHeadings(pDC, pInfo);
    }
    m_nPageWidth -= GetFixedColumnWidth();
    pDC->OffsetWindowOrg(-GetFixedColumnWidth(), -GetFixedRowHeight());

    if (m_nCurrPrintRow >= GetRowCount()) {
        // No rows on this page. The printer font leaves the DC now: it is deleted when printing ends.
        pDC->SelectObject(pOldFont);
        return;
    }

    const BOOL bHorzLines = (m_nGridLines & (GVL_FIXEDHORZ | GVL_HORZ)) != 0;
    const BOOL bVertLines = (m_nGridLines & (GVL_FIXEDVERT | GVL_VERT)) != 0;
    CRect rect(0, 0, 0, -1);
    for (int nRow = m_nCurrPrintRow; nRow < GetRowCount(); ++nRow) {
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(nRow) - 1;
        if (rect.bottom > m_nPageHeight)
            break;
        rect.right = -1;
        for (int nCol = m_nCurrPrintCol; nCol < GetColumnCount(); ++nCol) {
            rect.left = rect.right + 1;
            rect.right = rect.left + GetColumnWidth(nCol) - 1;
            if (rect.right > m_nPageWidth)
                break;
            PrintCell(GetCell(nRow, nCol), pDC, rect);
            if (bHorzLines) {
                const int nOverlap = nCol == 0 ? 0 : 1;
                Line(pDC, rect.left - nOverlap, rect.bottom, rect.right, rect.bottom);
                if (nRow == 0)
                    Line(pDC, rect.left - nOverlap, rect.top, rect.right, rect.top);
            }
            if (bVertLines) {
                const int nOverlap = nRow == m_nCurrPrintRow ? 0 : 1;
                Line(pDC, rect.right, rect.top - nOverlap, rect.right, rect.bottom);
                if (nCol == 0)
                    Line(pDC, rect.left, rect.top - nOverlap, rect.left, rect.bottom);
            }
        }
    }

    // The footer band at the bottom of the logical page.
    pInfo->m_rectDraw.bottom = m_nFooterHeight * m_CharSize.cy;
    pDC->SetWindowOrg(-m_nLeftMargin * m_CharSize.cx, m_nFooterHeight * m_CharSize.cy - m_LogicalPageSize.cy);
    PrintFooter(pDC, pInfo);
    pDC->SetWindowOrg(0, 0);
    pDC->SelectObject(pOldFont);
}

void CGridCtrl::OnEndPrinting(CDC*, CPrintInfo*) {
    m_PrinterFont.DeleteObject();
    m_tPrintJob = static_cast<std::time_t>(-1);
}

void CGridCtrl::PrintFixedRowCells(int nStartColumn, int nStopColumn, int row, CRect& rect, CDC* pDC, BOOL& bFirst) {
    for (int col = nStartColumn; col <= nStopColumn; ++col) {
        rect.left = rect.right + 1;
        rect.right = rect.left + GetColumnWidth(col) - 1;
        if (rect.right > m_nPageWidth)
            break;
        PrintCell(GetCell(row, col), pDC, rect);
        if (m_nGridLines & GVL_FIXEDHORZ) {
            const int nOverlap = col == 0 ? 0 : 1;
            Line(pDC, rect.left - nOverlap, rect.bottom, rect.right, rect.bottom);
            if (row == 0)
                Line(pDC, rect.left - nOverlap, rect.top, rect.right, rect.top);
        }
        if (m_nGridLines & GVL_FIXEDVERT) {
            const int nOverlap = row == 0 ? 0 : 1;
            Line(pDC, rect.right, rect.top - nOverlap, rect.right, rect.bottom);
            if (bFirst) {
                // On the first column's own left edge, where the rows below draw theirs.
                Line(pDC, rect.left, rect.top - nOverlap, rect.left, rect.bottom);
                bFirst = FALSE;
            }
        }
    }
}

void CGridCtrl::PrintColumnHeadings(CDC* pDC, CPrintInfo*) {
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);
    CRect rect(0, 0, -1, -1);
    BOOL bFirst = TRUE;
    for (int row = 0; row < GetFixedRowCount(); ++row) {
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(row) - 1;
        rect.right = -1;
        if (m_nCurrPrintCol >= GetFixedColumnCount()) {
            const BOOL bOriginalFirst = bFirst;
            PrintFixedRowCells(0, GetFixedColumnCount() - 1, row, rect, pDC, bFirst);
            bFirst = bOriginalFirst;
        }
        PrintFixedRowCells(m_nCurrPrintCol, GetColumnCount() - 1, row, rect, pDC, bFirst);
    }
    pDC->SelectObject(pOldFont);
}

void CGridCtrl::PrintFixedColumns(CDC* pDC, CPrintInfo*) {
    CFont* pOldFont = pDC->SelectObject(&m_PrinterFont);
    const BOOL bHorzLines = (m_nGridLines & (GVL_FIXEDHORZ | GVL_HORZ)) != 0;
    const BOOL bVertLines = (m_nGridLines & (GVL_FIXEDVERT | GVL_VERT)) != 0;
    BOOL bFirstTop = TRUE;
    CRect rect(0, 0, -1, 0);
    for (int col = 0; col < GetFixedColumnCount(); ++col) {
        rect.left = rect.right + 1;
        rect.right = rect.left + GetColumnWidth(col) - 1;
        rect.bottom = -1;
        for (int row = m_nCurrPrintRow; row < GetRowCount(); ++row) {
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + GetRowHeight(row) - 1;
            if (rect.bottom > m_nPageHeight)
                break;
            PrintCell(GetCell(row, col), pDC, rect);
            if (bHorzLines) {
                const int nOverlap = col == 0 ? 0 : 1;
                Line(pDC, rect.left - nOverlap, rect.bottom, rect.right, rect.bottom);
                if (bFirstTop) {
                    Line(pDC, rect.left - nOverlap, rect.top - 1, rect.right, rect.top - 1);
                    bFirstTop = FALSE;
                }
            }
            if (bVertLines) {
                const int nOverlap = row == 0 ? 0 : 1;
                Line(pDC, rect.right, rect.top - nOverlap, rect.right, rect.bottom);
                if (col == 0)
                    Line(pDC, rect.left, rect.top - nOverlap, rect.left, rect.bottom);
            }
        }
    }
    pDC->SelectObject(pOldFont);
}

void CGridCtrl::GetPrintHeaderTexts(CString& strCentre, CString& strRight) const {
    strCentre = NearestAncestorTitle(this);
    strRight = GetAppTitle();
}

void CGridCtrl::GetPrintFooterTexts(const CPrintInfo* pInfo, CString& strLeft, CString& strRight) const {
    strLeft.Format(u"Page %d of %d", static_cast<int>(pInfo->m_nCurPage), static_cast<int>(pInfo->GetMaxPage()));
    strRight.Empty();
    // One time for every page of the job, taken when it began (the present moment outside a job).
    const std::time_t when = m_tPrintJob != static_cast<std::time_t>(-1) ? m_tPrintJob : std::time(nullptr);
    if (when == static_cast<std::time_t>(-1))
        return;
    // The C library's own format, whatever language the interface or the user's locale speaks.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::tm local{};
    char buffer[128];
    if (cLocale && localtime_r(&when, &local) && strftime_l(buffer, sizeof buffer, "%c", &local, cLocale) > 0)
        strRight = CString(buffer);
    else
        strRight = u"Invalid DateTime";
}

void CGridCtrl::PrintHeader(CDC* pDC, CPrintInfo* pInfo) {
    CString strCentre;
    CString strRight;
    GetPrintHeaderTexts(strCentre, strRight);
    CFont boldFont;
    CreateBoldFont(m_PrinterFont, boldFont);
    CFont* pOldFont = pDC->SelectObject(&boldFont);
    const int nOldBkMode = pDC->SetBkMode(TRANSPARENT);

    CRect rc(pInfo->m_rectDraw);
    if (!strCentre.IsEmpty())
        pDC->DrawText(strCentre, &rc, DT_CENTER | kHeaderTextFormat);
    if (!strRight.IsEmpty())
        pDC->DrawText(strRight, &rc, DT_RIGHT | kHeaderTextFormat);

    pDC->SetBkMode(nOldBkMode);
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    Line(pDC, rc.left, rc.bottom, rc.right, rc.bottom);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldFont);
}

void CGridCtrl::PrintFooter(CDC* pDC, CPrintInfo* pInfo) {
    CString strLeft;
    CString strRight;
    GetPrintFooterTexts(pInfo, strLeft, strRight);

    CRect rc(pInfo->m_rectDraw);
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    Line(pDC, rc.left, rc.top, rc.right, rc.top);
    pDC->SelectObject(pOldPen);

    CFont boldFont;
    CreateBoldFont(m_PrinterFont, boldFont);
    CFont* pOldFont = pDC->SelectObject(&boldFont);
    const int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->SetTextColor(RGB(0, 0, 0));
    if (!strLeft.IsEmpty())
        pDC->DrawText(strLeft, &rc, DT_LEFT | kHeaderTextFormat);
    if (!strRight.IsEmpty())
        pDC->DrawText(strRight, &rc, DT_RIGHT | kHeaderTextFormat);
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldBkMode);
    pDC->SelectObject(pOldFont);
}
