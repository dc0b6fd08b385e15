#pragma once

// CXInfoTip: a balloon tip. A borderless top-most pop-up shaped as a rounded rectangle with a pointer at its
// lower right, showing an optional icon and a multi-line text; the pointer's tip touches a given screen
// point. Timer 100 shows it, timer 101 then polls the cursor every 500 ms and hides it on the first move.
// Interface thread only.

#include <map>
#include <memory>

#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"
#include "platform/Wnd.h"

class CXInfoTip : public CWnd {
public:
    static constexpr UINT_PTR kShowTimer = 100;
    static constexpr UINT_PTR kHideTimer = 101;
    static constexpr UINT kPollInterval = 500;

    struct TipToolInfo {
        CString strText;
        HICON hIcon = nullptr;
    };

    CXInfoTip();
    ~CXInfoTip() override;

    // Creates the hidden pop-up with the tip's own window class.
    BOOL Create(CWnd* pParentWnd);
    // Stores the icon (an image resource by number, as the desktop layer hands icons out); its size is twice
    // its hot spot, the centre of the image. Null clears it.
    void SetIcon(HICON hIcon);
    // Stores the point and the text and starts the show timer (the show delay).
    void Show(const CString& strText, POINT ptScreen);
    void SetFont(CFont* pFont) { m_pFont = pFont; }

    // The window shape for the current text and icon: the body is W x H, the window W x (H + 25).
    CSize GetBodySize();

    LPCTSTR m_lpszClass = nullptr;
    int m_nShowDelay = 500;
    POINT m_ptOrigin{};
    CString m_strText;
    UINT_PTR m_nTimer = 0;
    HICON m_hIcon = nullptr;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    CFont m_font;
    CFont* m_pFont = nullptr;
    std::map<HWND, TipToolInfo> m_mapTools;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

    // The body rectangle (text measured in the tip's font) and the window region.
    CRect MeasureBody(CDC* pDC);
    void MakeShape(CRgn& rgn, const CRect& body);

    std::unique_ptr<Gdiplus::Image> m_pIconImage;
};
