// Printing through the CDC: every page is drawn on a page-sized bitmap and handed to the printer, or to a
// PDF file when the machine has no printer; a preview keeps the pages instead.

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <vector>

#include "platform/ControlStyles.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/desk/DeskInternal.h"

// Prints by letting the caller draw on a white bitmap selected into the DC; EndPage then paints
// that bitmap on the printer or PDF, or stores it as a preview image. The order is StartDoc, a
// StartPage and EndPage pair for each page, then EndDoc or AbortDoc. The flags inDoc and inPage
// guard it, and a call out of turn returns -1. StartDoc creates the DC if there is none. The page
// layout at PRINT_DPI sets the size shared by the bitmap and the capability answers.
struct CPrinterDC::Impl {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    CBitmap page;
    // What the DC had selected before StartPage; it is put back when the page ends, so the page
    // bitmap is no longer selected when the next one replaces it.
    CBitmap* previous = nullptr;
    QString output;
    bool toPdf = false;
    bool preview = false;
    std::vector<QImage> previewPages;
    bool inDoc = false;
    bool inPage = false;
    // Pages completed in the current document; EndPage uses it to tell the first page from later
    // ones.
    int pages = 0;
    // The paintable area in pixels at PRINT_DPI, not the whole sheet.
    CSize size{0, 0};
};

BOOL GetDefaultPrinterName(CString& name) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        name.Empty();
        return FALSE;
    }
    name = desk::FromQ(info.printerName());
    return TRUE;
}

CPrinterDC::CPrinterDC() : m_impl(std::make_unique<Impl>()) {}

CPrinterDC::~CPrinterDC() {
    // A document still open is dropped, not finished.
    if (m_impl->inDoc) AbortDoc();
}

BOOL CPrinterDC::CreatePrinterDC() {
    if (m_hDC) return TRUE;
    // A preview only lays its pages out, on the PDF output's paper, whatever papers a printer offers.
    const QPrinterInfo info = m_impl->preview ? QPrinterInfo() : QPrinterInfo::defaultPrinter();
    // Without a default printer, output goes to a PDF file. A preview takes this path too, as its
    // printer info is left null on purpose.
    m_impl->toPdf = info.isNull();
    m_impl->printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                    : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (m_impl->preview) m_impl->printer->setOutputFormat(QPrinter::PdfFormat);
    m_impl->printer->setResolution(PRINT_DPI);
    m_impl->printer->setFullPage(false);
    // Full page is off, so this rectangle leaves out the margins.
    const QRect r = m_impl->printer->pageLayout().paintRectPixels(PRINT_DPI);
    m_impl->size = CSize(r.width(), r.height());
    // The DC is a memory DC: drawing reaches the printer only when EndPage copies the bitmap.
    return CreateCompatibleDC(nullptr);
}

BOOL CPrinterDC::CreatePreviewDC() {
    // An existing DC is good enough only if it was created for preview.
    if (m_hDC) return m_impl->preview;
    // Has to be set first, because CreatePrinterDC reads it to choose the paper and output format.
    m_impl->preview = true;
    return CreatePrinterDC();
}

BOOL CPrinterDC::ResetDC(const DEVMODE* lpDevMode) {
    // Refused inside a page, whose bitmap already has the old size; between pages the new size
    // applies from the next StartPage.
    if (!lpDevMode || !m_impl->printer || m_impl->inPage) return FALSE;
    QPrinter& p = *m_impl->printer;
    if (lpDevMode->dmFields & DM_ORIENTATION)
        p.setPageOrientation(lpDevMode->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    if ((lpDevMode->dmFields & DM_PAPERSIZE) && lpDevMode->dmPaperSize == DMPAPER_USER &&
        (lpDevMode->dmFields & DM_PAPERLENGTH) && (lpDevMode->dmFields & DM_PAPERWIDTH)) {
        if (lpDevMode->dmPaperWidth <= 0 || lpDevMode->dmPaperLength <= 0) {
            PlatformLog("print: paper of %d x %d tenths of a millimetre refused", lpDevMode->dmPaperWidth,
                        lpDevMode->dmPaperLength);
            return FALSE;
        }
        // Upright, the width runs across and the length down: a landscape page turns it.
        const QSizeF mm(lpDevMode->dmPaperWidth / 10.0, lpDevMode->dmPaperLength / 10.0);
        p.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        // A paper of the program's own measure is printed whole, without the printer's margins.
        p.setFullPage(true);
    } else if (lpDevMode->dmFields & DM_PAPERSIZE) {
        PlatformLog("print: paper %d is not offered; the paper stays", lpDevMode->dmPaperSize);
    }
    // Orientation, paper and margins may all have changed, so the drawing size is read again.
    const QRect r = p.pageLayout().paintRectPixels(PRINT_DPI);
    m_impl->size = CSize(r.width(), r.height());
    return TRUE;
}

int CPrinterDC::StartDoc(LPCTSTR lpszDocName) {
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

int CPrinterDC::StartDoc(const DOCINFO* lpDocInfo) {
    if (!m_hDC && !CreatePrinterDC()) return -1;
    if (m_impl->inDoc) return -1;
    // A preview needs no painter or output file; starting one discards the pages of the preview
    // before it.
    if (m_impl->preview) {
        m_impl->previewPages.clear();
        m_impl->inDoc = true;
        m_impl->pages = 0;
        return 1;
    }
    QString name = lpDocInfo && lpDocInfo->lpszDocName ? desk::ToQ(CString(lpDocInfo->lpszDocName)) : QString("document");
    m_impl->printer->setDocName(name);
    // An explicit output file forces PDF even when a printer exists.
    if (lpDocInfo && lpDocInfo->lpszOutput && *lpDocInfo->lpszOutput) {
        m_impl->output = desk::ToQ(ResolvePath(CString(lpDocInfo->lpszOutput)));
        m_impl->toPdf = true;
    } else if (m_impl->toPdf) {
        // The name becomes a file name: keep it to one plain component.
        QString file = name;
        // Separators, wildcards and control characters become underscores: "a/b: c" turns into
        // "a_b_ c".
        file.replace(QRegularExpression("[/\\\\:*?\"<>|\\x00-\\x1f]"), "_");
        // "." and ".." name folders, so like an empty name they fall back to a fixed one.
        if (file.isEmpty() || file == "." || file == "..") file = "document";
        const QString dir = desk::ToQ(GetProgramDir()) + "print";
        QDir().mkpath(dir);
        // A file name holds at most 255 bytes: keep the name within 200 bytes of UTF-8, whole characters only.
        constexpr int kMaxNameBytes = 200;
        // The limit is in bytes but cutting is by UTF-16 unit, so the size is measured again after
        // each cut, and a surrogate pair goes as a whole. 150 letters of two bytes each, 300
        // bytes, are cut to 100.
        while (file.toUtf8().size() > kMaxNameBytes)
            file.chop(file.size() >= 2 && file.at(file.size() - 1).isLowSurrogate() ? 2 : 1);
        m_impl->output = dir + "/" + file + ".pdf";
    }
    if (m_impl->toPdf) {
        m_impl->printer->setOutputFormat(QPrinter::PdfFormat);
        m_impl->printer->setOutputFileName(m_impl->output);
        PlatformLog("print: no printer; writing %s", m_impl->output.toUtf8().constData());
    }
    m_impl->painter = std::make_unique<QPainter>();
    // On failure inDoc stays false, so the page calls are refused and StartDoc can be tried again.
    if (!m_impl->painter->begin(m_impl->printer.get())) {
        PlatformLog("print: cannot start the document");
        m_impl->painter.reset();
        return -1;
    }
    m_impl->inDoc = true;
    m_impl->pages = 0;
    return 1;
}

int CPrinterDC::StartPage() {
    if (!m_impl->inDoc || m_impl->inPage) return -1;
    // Each page gets a new bitmap, which is how a size changed by ResetDC takes effect.
    m_impl->page.DeleteObject();
    if (!m_impl->page.CreateCompatibleBitmap(this, m_impl->size.cx, m_impl->size.cy)) return -1;
    m_impl->previous = SelectObject(&m_impl->page);
    // The page starts white whatever mapping and clipping the previous page left behind.
    const int saved = SaveDC();
    SelectClipRgn(nullptr);
    SetMapMode(MM_TEXT);
    SetWindowOrg(0, 0);
    SetViewportOrg(0, 0);
    RECT all{0, 0, m_impl->size.cx, m_impl->size.cy};
    FillSolidRect(&all, RGB(255, 255, 255));
    RestoreDC(saved);
    m_impl->inPage = true;
    return 1;
}

int CPrinterDC::EndPage() {
    if (!m_impl->inPage) return -1;
    if (m_impl->preview) {
        // Kept as an image of its own because the page bitmap is deleted at the next StartPage.
        m_impl->previewPages.push_back(desk::ImageFromBitmap(m_impl->page).copy());
    } else {
        // begin() has already opened the first sheet, so a new one is requested only from the
        // second page on.
        if (m_impl->pages > 0 && !m_impl->printer->newPage()) return -1;
        const QImage img = desk::ImageFromBitmap(m_impl->page);
        // Printer and bitmap share PRINT_DPI, so the page goes over pixel for pixel from the
        // corner of the paintable area.
        m_impl->painter->drawImage(QPoint(0, 0), img);
    }
    if (m_impl->previous) SelectObject(m_impl->previous);
    m_impl->previous = nullptr;
    m_impl->inPage = false;
    ++m_impl->pages;
    return 1;
}

int CPrinterDC::EndDoc() {
    if (!m_impl->inDoc) return -1;
    // A page left open is completed rather than lost.
    if (m_impl->inPage) EndPage();
    if (m_impl->preview) {
        m_impl->inDoc = false;
        return 1;
    }
    // The document is closed whether or not this succeeds; failure shows only in the return value.
    const bool ok = m_impl->painter->end();
    m_impl->painter.reset();
    m_impl->inDoc = false;
    return ok ? 1 : -1;
}

int CPrinterDC::AbortDoc() {
    if (!m_impl->inDoc) return -1;
    // The unfinished page is deselected without being painted or added to the preview.
    if (m_impl->inPage && m_impl->previous) SelectObject(m_impl->previous);
    m_impl->inPage = false;
    if (m_impl->preview) {
        m_impl->inDoc = false;
        return 1;
    }
    m_impl->printer->abort();
    if (m_impl->painter && m_impl->painter->isActive()) m_impl->painter->end();
    m_impl->painter.reset();
    m_impl->inDoc = false;
    return 1;
}

CSize CPrinterDC::GetPageSize() const { return m_impl->size; }

int CPrinterDC::GetDeviceCaps(int nIndex) const {
    constexpr int kRasterPrinter = 2; // TECHNOLOGY of a printer
    const QPrinter* p = m_impl->printer.get();
    // Before the DC is created there is no layout to report, so the base class answers.
    if (!p) return CDC::GetDeviceCaps(nIndex);
    const QRect paper = p->pageLayout().fullRectPixels(PRINT_DPI);
    const QRect paint = p->pageLayout().paintRectPixels(PRINT_DPI);
    switch (nIndex) {
    case TECHNOLOGY: return kRasterPrinter;
    case HORZRES: return m_impl->size.cx;
    case VERTRES: return m_impl->size.cy;
    case LOGPIXELSX:
    case LOGPIXELSY: return PRINT_DPI;
    // Converts pixels to whole millimetres, rounding down: PRINT_DPI pixels are one inch, 254 /
    // 10, and give 25.
    case HORZSIZE: return m_impl->size.cx * 254 / (PRINT_DPI * 10);
    case VERTSIZE: return m_impl->size.cy * 254 / (PRINT_DPI * 10);
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    // The distance from the sheet's edge to the paintable area, which is 0 once ResetDC has chosen
    // full page.
    case PHYSICALOFFSETX: return paint.left();
    case PHYSICALOFFSETY: return paint.top();
    case NUMCOLORS: return p->colorMode() == QPrinter::GrayScale ? 2 : -1;
    default: return CDC::GetDeviceCaps(nIndex);
    }
}

CString CPrinterDC::GetOutputFile() const { return desk::FromQ(m_impl->output); }

int CPrinterDC::GetPreviewPageCount() const { return static_cast<int>(m_impl->previewPages.size()); }

// Pages count from 0 and stay available after EndDoc, until the next preview document starts.
BOOL CPrinterDC::GetPreviewPage(int nIndex, CBitmap& bitmap) const {
    if (nIndex < 0 || nIndex >= GetPreviewPageCount()) return FALSE;
    return desk::BitmapFromImage(m_impl->previewPages[static_cast<size_t>(nIndex)], bitmap);
}

int DoPrintSetupDialog(CWnd*) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no printer there is nothing to set up, and the caller sees the same result as for a
    // cancelled dialog.
    if (info.isNull()) {
        PlatformLog("print setup: no printer");
        return IDCANCEL;
    }
    QPrinter printer(info);
    QPageSetupDialog dlg(&printer);
    return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
