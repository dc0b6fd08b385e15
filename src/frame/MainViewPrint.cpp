// CMainView: printing and print preview of the view's picture in grey, and a dragged region of the picture saved
// to a BMP file.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "platform/Desktop.h"
#include "platform/PrintPaper.h"
#include "platform/ToolBar.h"
#include "platform/WinApp.h"
#include "frame/BmpFile.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/ScreenCapture.h"
#include "frame/RegionCapture.h"

namespace {

constexpr int kScreenDpi = 96; // what a display DC answers when none can be had
constexpr char16_t kBmpExtension[] = u"bmp";
constexpr char16_t kBmpFilter[] = u"BMP Files (*.bmp)|*.bmp||";
// The preview's buttons, in the interface language.
constexpr UINT kTextPrint = 63834;
constexpr UINT kTextClose = 4046;
constexpr UINT kTextNoPrinter = 4753; // "没有安装打印机"

void SetButtonText(CWnd& preview, UINT nId, UINT nText) {
    const CString text = LoadResText(nText);
    if (CWnd* button = preview.GetDlgItem(static_cast<int>(nId)); button && !text.IsEmpty())
        button->SetWindowText(text);
}

// The picture with every pixel through the printed colour rule.
BOOL MakePrintPicture(const CBitmap& source, CBitmap& picture) {
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const std::uint32_t* in = source.GetBits();
    void* bits = nullptr;
    if (w <= 0 || h <= 0 || !in || !picture.CreateDIBSection(w, h, &bits) || !bits)
        return FALSE;
    const COLORREF* scheme = CConfig::GetInstance()->m_clrScheme;
    const bool bLightTheme = CConfig::GetInstance()->IsWhiteTheme();
    auto* out = static_cast<std::uint32_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t px = in[i]; // 0xAARRGGBB
        const COLORREF printed = PrintPixel(RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF), scheme, bLightTheme);
        out[i] = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(printed)) << 16) |
                 (static_cast<std::uint32_t>(GetGValue(printed)) << 8) | GetBValue(printed);
    }
    return TRUE;
}

} // namespace

// Printing without a printer says so, as the print set-up does, whichever way it was asked for (the menu, Ctrl+P,
// the preview's own Print); the preview itself needs none.
BOOL CMainView::OnPreparePrinting() {
    if (CString printer; GetDefaultPrinterName(printer))
        return TRUE;
    WriteLog(1, u"main view: no printer is installed; nothing was printed");
    ShowViewMessage(kTextNoPrinter);
    return FALSE;
}

void CMainView::OnFilePrint(BOOL bPreview) {
    if (!bPreview && !OnPreparePrinting())
        return;
    EndPrintPreview();
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (frame && frame->m_bFullScreen)
        frame->OnClosePopups(1);
    m_bDrawBarBeforePreview = frame && frame->GetToolDrawLineWnd() && frame->GetToolDrawLine().IsBarVisible();
    // The visible pop-ups over the frame stay out of the way until the printing ends.
    if (CWnd* top = GetTopLevelParent())
        for (CWnd* wnd = top->GetWindow(GW_HWNDPREV); wnd; wnd = wnd->GetWindow(GW_HWNDPREV))
            if ((wnd->GetStyle() & WS_POPUP) && wnd->IsWindowVisible())
                m_hiddenPopups.push_back(wnd->m_hWnd);
    for (HWND hWnd : m_hiddenPopups)
        ::ShowWindow(hWnd, SW_HIDE);
    if (!CaptureWindow(m_hWnd, m_bmpPrint)) {
        WriteLog(1, u"main view: the view could not be captured for printing");
        FinishPrinting();
        return;
    }
    const CString document = PrintDocumentName();
    if (!bPreview) {
        if (!PrintClientPages(this, document))
            WriteLog(1, u"main view: printing failed");
        FinishPrinting();
        return;
    }
    if (!m_wndPreview.Create(this, document, frame ? static_cast<CWnd*>(frame) : this)) {
        WriteLog(1, u"main view: the print preview could not be opened");
        FinishPrinting();
        return;
    }
    SetButtonText(m_wndPreview, AFX_ID_PREVIEW_PRINT, kTextPrint);
    SetButtonText(m_wndPreview, AFX_ID_PREVIEW_CLOSE, kTextClose);
    if (frame)
        frame->OnSetPreviewMode(TRUE);
}

void CMainView::EndPrintPreview() {
    m_wndPreview.Close();
}

void CMainView::OnBeginPrinting(CPrinterDC* pDC, CPrintInfo* pInfo) {
    int screenX = kScreenDpi;
    int screenY = kScreenDpi;
    if (CDC* screen = GetDC()) {
        screenX = std::max(screen->GetDeviceCaps(LOGPIXELSX), 1);
        screenY = std::max(screen->GetDeviceCaps(LOGPIXELSY), 1);
        ReleaseDC(screen);
    }
    m_dPrintScaleX = static_cast<double>(pDC->GetDeviceCaps(LOGPIXELSX)) / screenX;
    m_dPrintScaleY = static_cast<double>(pDC->GetDeviceCaps(LOGPIXELSY)) / screenY;
    // A preview's paper is the view's size.
    const DEVMODE mode = pInfo->m_bPreview
                             ? PreviewPaper(m_bmpPrint.GetWidth(), m_bmpPrint.GetHeight(), screenX, screenY)
                             : LandscapePaper();
    pDC->ResetDC(&mode);
    if (m_bmpPrint.GetSafeHandle())
        pInfo->SetMaxPage(1);
}

void CMainView::OnPrint(CDC* pDC, CPrintInfo*) {
    CBitmap picture;
    if (!MakePrintPicture(m_bmpPrint, picture))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = memory.SelectObject(&picture);
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    pDC->StretchBlt(0, 0, static_cast<int>(w * m_dPrintScaleX), static_cast<int>(h * m_dPrintScaleY), &memory, 0, 0,
                    w, h, SRCCOPY);
    memory.SelectObject(old);
}

void CMainView::OnEndPrintPreview() {
    FinishPrinting();
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (!frame)
        return;
    frame->OnSetPreviewMode(FALSE);
    if (!frame->GetToolDrawLineWnd())
        return;
    CToolBar& bar = frame->GetToolDrawLine();
    // Back as it was before the preview: a bar the trader had closed stays closed.
    bar.ShowBar(frame->IsWindowVisible() && m_bDrawBarBeforePreview, FALSE);
    // The bar shown is the view's shown bar (a chart's kind change keeps it), and it takes the focus: Esc closes it.
    if (bar.IsBarVisible()) {
        m_bControlBar = TRUE;
        if (CFloatBarFrame* floating = bar.GetFloatingFrame(); floating && floating->m_hWnd)
            floating->SetFocus();
    }
}

void CMainView::FinishPrinting() {
    m_bmpPrint.DeleteObject();
    for (HWND hWnd : std::exchange(m_hiddenPopups, {}))
        if (::IsWindow(hWnd))
            ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
}

// The document is the main window's title (the program's name without one).
CString CMainView::PrintDocumentName() const {
    CString name;
    if (CWnd* top = GetTopLevelParent())
        top->GetWindowText(name);
    return name.IsEmpty() ? GetAppTitle() : name;
}

BOOL CMainView::StartPictureCapture() {
    if (IsCapturingPicture())
        return FALSE;
    m_screenshot.Capture(); // drops a capture whose window was closed some other way
    auto capture = std::make_unique<CRegionCapture>();
    if (!capture->Start(this)) {
        WriteLog(1, u"main view: no region capture of the view could begin");
        return FALSE;
    }
    m_screenshot.m_pCaptureWnd = std::move(capture);
    return TRUE;
}

BOOL CMainView::EndPictureCapture(BOOL bSave) {
    if (!IsCapturingPicture())
        return FALSE;
    CBitmap picture;
    picture.Attach(m_screenshot.Capture());
    if (!bSave || !picture.GetSafeHandle())
        return FALSE;
    CString path;
    if (m_fnChooseSaveFile) {
        if (!m_fnChooseSaveFile(path))
            return FALSE;
    } else {
        CFileDialog dlg(FALSE, kBmpExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kBmpFilter, this);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        path = dlg.GetPathName();
    }
    if (!SaveBitmapToBmpFile(static_cast<HBITMAP>(picture.GetSafeHandle()), path)) {
        WriteLog(1, u"main view: the picture could not be written to %s", path.GetString());
        return FALSE;
    }
    return TRUE;
}
