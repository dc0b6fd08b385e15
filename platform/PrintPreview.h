#pragma once

// A view's printing and print preview, the class library's way cut to what the program uses. A window that prints
// gives its pages through CPrintClient. PrintClientPages runs them onto the printer (the default printer, or a PDF
// under "print/" of the program folder when the machine has none). CPrintPreviewWnd draws the same pages into a
// preview and shows them, scaled, in a top-level window of its own with "Print" and "Close": Close (or the command
// AFX_ID_PREVIEW_CLOSE sent to it) ends the preview, Print prints the pages and then ends it.
//
// Interface thread only.

#include <memory>
#include <vector>

#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"

// The preview's commands.
constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300; // 58112
constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;

class CPrintClient {
public:
    virtual ~CPrintClient() = default;
    // The DC of a run is ready (pInfo->m_bPreview tells a preview's from a printer's): the client sets its paper up
    // (CPrinterDC::ResetDC) and its page range (SetMaxPage; the range starts empty, and a run without a page
    // prints nothing).
    virtual void OnBeginPrinting(CPrinterDC* pDC, CPrintInfo* pInfo) = 0;
    // Page pInfo->m_nCurPage into pInfo->m_rectDraw (the page's printable area, printer pixels).
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) = 0;
    // The run is over, its pages printed, kept for the preview, or failed.
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    // The preview window was closed.
    virtual void OnEndPrintPreview() {}
    // Whether a printing run may start: FALSE stops it before anything is printed (the client has told the user
    // why, a missing printer for one). The preview's Print asks it first.
    virtual BOOL OnPreparePrinting() { return TRUE; }
};

// Runs the client's pages through pDC as a printing run (null: a printer DC of its own). FALSE when nothing was
// printed: no DC, the document cannot be started, the client gives no page, or a page fails (one log line).
BOOL PrintClientPages(CPrintClient* pClient, const CString& strDocName, CPrinterDC* pDC = nullptr);

class CPrintPreviewWnd : public CWnd {
public:
    static constexpr int kButtonBarHeight = 36;
    static constexpr int kMargin = 16;
    static constexpr COLORREF kBackColor = RGB(128, 128, 128);

    CPrintPreviewWnd();
    ~CPrintPreviewWnd() override;

    // Draws the client's pages into a preview and shows them in a top-level window owned by pOwner's top-level
    // window. FALSE, without a window, when a preview is already open or no page could be drawn.
    BOOL Create(CPrintClient* pClient, const CString& strDocName, CWnd* pOwner);
    // The same pages on the printer (a new printing run of the client), then the preview ends. FALSE when the
    // printing failed; when the client refuses the run (OnPreparePrinting) nothing is printed and the preview stays.
    BOOL Print();
    // Ends the preview: the window goes and the client hears OnEndPrintPreview once.
    void Close();

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // Page nIndex as drawn (printer pixels); null for a page that is not there.
    const CBitmap* GetPage(int nIndex) const;
    // Where page nIndex shows, client coordinates: the pages side by side, each as large as fits, centred.
    CRect GetPageRect(int nIndex) const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT nType, int cx, int cy) override;
    void OnClose() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CPrintClient* m_pClient = nullptr; // null once the client heard the preview's end
    CString m_strDocName;
    std::vector<std::unique_ptr<CBitmap>> m_pages;
    CButton m_btnPrint;
    CButton m_btnClose;
};
