// A view's printing run and its preview window.

#include "platform/PrintPreview.h"

#include <algorithm>
#include <utility>

#include "platform/ControlStyles.h"
#include "platform/DC.h"
#include "platform/PlatformLog.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SystemInfo.h"

namespace {

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr COLORREF kPageEdgeColor = RGB(64, 64, 64);

// One run of the client's pages on the DC: a preview's (kept as pictures) or a printer's.
BOOL RunPages(CPrintClient* pClient, CPrinterDC& dc, const CString& strDocName, BOOL bPreview) {
    if (!pClient)
        return FALSE;
    // A DC that already has a handle is used as it is; otherwise one is made here, of the kind
    // bPreview asks for.
    if (!dc.GetSafeHdc() && !(bPreview ? dc.CreatePreviewDC() : dc.CreatePrinterDC())) {
        PlatformLog("print: no printer DC");
        return FALSE;
    }
    CPrintInfo info;
    info.m_bPreview = bPreview;
    info.SetMaxPage(0); // stays empty unless the client counts its pages
    pClient->OnBeginPrinting(&dc, &info);
    // Measured after OnBeginPrinting, so that a page set-up the client changes there is the one
    // the rectangle reflects.
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    if (info.GetMaxPage() < info.GetMinPage()) {
        PlatformLog("print: nothing to print");
        // Once OnBeginPrinting has run, each way out calls OnEndPrinting, so the client can
        // release what it made for the run.
        pClient->OnEndPrinting(&dc, &info);
        return FALSE;
    }
    if (dc.StartDoc(strDocName) <= 0) {
        PlatformLog("print: the document cannot be started");
        pClient->OnEndPrinting(&dc, &info);
        return FALSE;
    }
    BOOL ok = TRUE;
    // Both ends are included: pages 2 to 4 make three turns. A failed StartPage or EndPage stops
    // the run, and the pages after it are not drawn.
    for (UINT page = info.GetMinPage(); ok && page <= info.GetMaxPage(); ++page) {
        if (dc.StartPage() <= 0) {
            ok = FALSE;
            break;
        }
        info.m_nCurPage = page;
        pClient->OnPrint(&dc, &info);
        ok = dc.EndPage() > 0;
    }
    pClient->OnEndPrinting(&dc, &info);
    // A document with a failed page is aborted rather than ended; a failing EndDoc also makes the
    // whole run fail.
    if (ok)
        ok = dc.EndDoc() > 0;
    else
        dc.AbortDoc();
    if (!ok)
        PlatformLog("print: printing failed");
    return ok;
}

} // namespace

BOOL PrintClientPages(CPrintClient* pClient, const CString& strDocName, CPrinterDC* pDC) {
    // Stands in when the caller gives no DC, and lives only for this call.
    CPrinterDC own;
    return RunPages(pClient, pDC ? *pDC : own, strDocName, FALSE);
}

// ---- the preview window ----------------------------------------------------------------------------------------

CPrintPreviewWnd::CPrintPreviewWnd() = default;

CPrintPreviewWnd::~CPrintPreviewWnd() {
    m_pClient = nullptr; // a client going away with its preview hears nothing more
    if (m_hWnd)
        DestroyWindow();
}

// Runs all the client's pages before any window exists, so a run that fails or yields no page
// shows nothing. One object holds one preview at a time: a second call while the window is open
// returns FALSE.
BOOL CPrintPreviewWnd::Create(CPrintClient* pClient, const CString& strDocName, CWnd* pOwner) {
    if (m_hWnd || !pClient)
        return FALSE;
    CPrinterDC dc;
    if (!RunPages(pClient, dc, strDocName, TRUE))
        return FALSE;
    m_pages.clear();
    for (int i = 0; i < dc.GetPreviewPageCount(); ++i) {
        // The pages move into bitmaps of the window's own because dc ends with this call, while
        // painting needs them later.
        auto page = std::make_unique<CBitmap>();
        if (dc.GetPreviewPage(i, *page))
            m_pages.push_back(std::move(page));
    }
    if (m_pages.empty())
        return FALSE;
    // Three quarters of the work area, centred on it.
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // On a work area of 1920 x 1040 at (0, 0) the window is 1440 x 780, moved to (240, 130).
    CRect rc(0, 0, work.Width() * 3 / 4, work.Height() * 3 / 4);
    rc.OffsetRect(work.left + (work.Width() - rc.Width()) / 2, work.top + (work.Height() - rc.Height()) / 2);
    if (!CreateEx(0, nullptr, strDocName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rc, pOwner, 0)) {
        m_pages.clear();
        return FALSE;
    }
    // Set only once the window exists, so a failed creation never reaches OnEndPrintPreview
    // through OnDestroy.
    m_pClient = pClient;
    m_strDocName = strDocName;
    CRect button(kButtonGap, (kButtonBarHeight - kButtonHeight) / 2, kButtonGap + kButtonWidth,
                 (kButtonBarHeight + kButtonHeight) / 2);
    m_btnPrint.Create(u"Print", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, button, this, AFX_ID_PREVIEW_PRINT);
    button.OffsetRect(kButtonWidth + kButtonGap, 0);
    m_btnClose.Create(u"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, button, this, AFX_ID_PREVIEW_CLOSE);
    ShowWindow(SW_SHOW);
    // The desktop's focus comes along: a preview the desktop still held inactive took the first click on it for
    // bringing it forward, and Close then needed a second.
    SetForegroundWindow();
    UpdateWindow();
    return TRUE;
}

BOOL CPrintPreviewWnd::Print() {
    // A client that refuses here leaves the preview open; past this point the window closes
    // whether printing worked or not.
    if (m_pClient && !m_pClient->OnPreparePrinting())
        return FALSE;
    // Has to come before Close, since OnDestroy clears m_pClient and tells the client that the
    // preview has ended.
    const BOOL ok = m_pClient && PrintClientPages(m_pClient, m_strDocName);
    Close();
    return ok;
}

void CPrintPreviewWnd::Close() {
    if (m_hWnd)
        DestroyWindow();
}

// The bitmap stays owned by m_pages, so the pointer is good only until the window is destroyed. An
// index out of range gives null.
const CBitmap* CPrintPreviewWnd::GetPage(int nIndex) const {
    return nIndex >= 0 && nIndex < GetPageCount() ? m_pages[static_cast<size_t>(nIndex)].get() : nullptr;
}

CRect CPrintPreviewWnd::GetPageRect(int nIndex) const {
    const CBitmap* page = GetPage(nIndex);
    if (!page || !m_hWnd || page->GetWidth() <= 0 || page->GetHeight() <= 0)
        return CRect(0, 0, 0, 0);
    CRect area;
    GetClientRect(&area);
    area.top += kButtonBarHeight;
    area.DeflateRect(kMargin, kMargin);
    const int n = GetPageCount();
    // The pages stand side by side in equal slots with a margin between neighbours: 3 pages in
    // 1000 pixels with a margin of 10 get (1000 - 20) / 3 = 326 each. n is at least 1 here,
    // because GetPage found a page.
    const int slotWidth = (area.Width() - (n - 1) * kMargin) / n;
    if (slotWidth <= 0 || area.Height() <= 0)
        return CRect(0, 0, 0, 0);
    // The smaller ratio keeps the proportions and fits both ways. A 1200 x 1200 page in a slot of
    // 300 x 600 has ratios 0.25 and 0.5, so it becomes 300 x 300, with 150 pixels free above and
    // below.
    const double scale = std::min(static_cast<double>(slotWidth) / page->GetWidth(),
                                  static_cast<double>(area.Height()) / page->GetHeight());
    const int w = std::max(1, static_cast<int>(page->GetWidth() * scale));
    const int h = std::max(1, static_cast<int>(page->GetHeight() * scale));
    const int left = area.left + nIndex * (slotWidth + kMargin) + (slotWidth - w) / 2;
    const int top = area.top + (area.Height() - h) / 2;
    return CRect(left, top, left + w, top + h);
}

void CPrintPreviewWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Covers the whole client area, as OnSize invalidates it without asking for an erase.
    dc.FillSolidRect(&client, kBackColor);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    dc.SetStretchBltMode(HALFTONE);
    for (int i = 0; i < GetPageCount(); ++i) {
        const CRect rc = GetPageRect(i);
        if (rc.IsRectEmpty())
            continue;
        CRect edge = rc;
        // The page is drawn over all but the outermost pixel of this fill, which remains as its
        // frame.
        edge.InflateRect(1, 1);
        dc.FillSolidRect(&edge, kPageEdgeColor);
        CBitmap* page = m_pages[static_cast<size_t>(i)].get();
        CBitmap* old = memory.SelectObject(page);
        dc.StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &memory, 0, 0, page->GetWidth(), page->GetHeight(),
                      SRCCOPY);
        // Takes the page out of the memory DC again, so that it is not still selected when the DC
        // goes or the bitmap is freed.
        memory.SelectObject(old);
    }
}

void CPrintPreviewWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // Page sizes and positions all depend on the client size, so the newly uncovered strip alone
    // would not be enough.
    Invalidate(FALSE);
}

void CPrintPreviewWnd::OnClose() {
    Close();
}

void CPrintPreviewWnd::OnDestroy() {
    m_pages.clear();
    CWnd::OnDestroy();
    // The pointer is cleared before the call, so nothing the client does in OnEndPrintPreview can
    // bring it a second notice.
    if (CPrintClient* client = std::exchange(m_pClient, nullptr))
        client->OnEndPrintPreview();
}

BOOL CPrintPreviewWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case AFX_ID_PREVIEW_CLOSE:
        Close();
        return TRUE;
    case AFX_ID_PREVIEW_PRINT:
        // The result is dropped: the command counts as handled even when the client refuses or
        // printing fails.
        Print();
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}
