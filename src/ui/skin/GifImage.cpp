/*
 * Shows an image in a STATIC child window and steps through animated files on a window timer. The
 * calls go LoadImage, then the link, then Create, because LoadImage empties the link and Create
 * picks the window style by it. Window messages pass through CImageWnd to ImageWndProc, which
 * offers those outside its own cases to the virtual HandleMessage, where CGifImage advances the
 * frame. Destroying the window runs the virtual Release, so the image, link and timer go with it.
 */
#include "ui/skin/GifImage.h"

#include <cstring>

#include "core/LogWriter.h"
#include "platform/Desktop.h"
#include "platform/WindowDC.h"

namespace {

constexpr UINT kMsPerDelayUnit = 10;

// Only web addresses leave the program from an image click.
bool IsWebLink(const CString& link) {
    CString lower = link;
    lower.MakeLower();
    return lower.Find(u"http://") == 0 || lower.Find(u"https://") == 0;
}

} // namespace

// The STATIC window of a CSkinImage: its messages go to the image object first.
class CSkinImage::CImageWnd : public CWnd {
public:
    explicit CImageWnd(CSkinImage* pOwner) : m_pOwner(pOwner) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        bool handled = false;
        const LRESULT result = m_pOwner ? m_pOwner->ImageWndProc(message, wParam, lParam, handled) : 0;
        return handled ? result : CWnd::WindowProc(message, wParam, lParam);
    }
    CSkinImage* m_pOwner;
};

CSkinImage::CSkinImage() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_nGdiplusToken, &input, nullptr);
}

CSkinImage::~CSkinImage() {
    if (m_pWnd && ::IsWindow(m_pWnd->GetSafeHwnd()))
        m_pWnd->DestroyWindow();
    // The image has to be freed before GdiplusShutdown, so this cannot be left to the member's own
    // destructor.
    CSkinImage::Release();
    Gdiplus::GdiplusShutdown(m_nGdiplusToken);
}

HWND CSkinImage::GetSafeHwnd() const {
    return m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr;
}

bool CSkinImage::LoadImage(const CString& strPath) {
    if (m_pWnd && ::IsWindow(m_pWnd->GetSafeHwnd()))
        m_pWnd->DestroyWindow(); // its WM_DESTROY releases everything
    else
        Release();
    // FromFile gives an object even for a missing or damaged file; Create finds that out through
    // GetLastStatus.
    m_pImage.reset(Gdiplus::Image::FromFile(strPath.GetString()));
    return m_pImage != nullptr;
}

bool CSkinImage::Create(CWnd* pParent, int x, int y, int cx, int cy) {
    if (!m_pImage || m_pImage->GetLastStatus() != Gdiplus::Ok || !pParent || !::IsWindow(pParent->GetSafeHwnd()) ||
        (m_pWnd && ::IsWindow(m_pWnd->GetSafeHwnd())))
        return false;
    const UINT count = m_pImage->GetFrameDimensionsCount();
    m_vecDimensions.assign(count, Gdiplus::GUID{});
    if (count && m_pImage->GetFrameDimensionsList(m_vecDimensions.data(), count) != Gdiplus::Ok)
        return false;
    if (cx <= 0)
        cx = static_cast<int>(m_pImage->GetWidth());
    if (cy <= 0)
        cy = static_cast<int>(m_pImage->GetHeight());
    DWORD style = WS_CHILD | WS_VISIBLE | SS_BLACKFRAME;
    // Without SS_NOTIFY a STATIC lets mouse input fall through to its parent, so a link set only
    // after Create brings no clicks.
    if (!m_strLink.IsEmpty())
        style |= SS_NOTIFY;
    auto wnd = std::make_unique<CImageWnd>(this);
    if (!wnd->CreateEx(WS_EX_NOPARENTNOTIFY, u"STATIC", u"", style, CRect(x, y, x + cx, y + cy), pParent, 0xFFFF))
        return false;
    m_pWnd = std::move(wnd);
    return true;
}

void CSkinImage::Release() {
    m_pImage.reset();
    m_vecDimensions.clear();
    m_strLink.Empty();
    if (m_pWnd && !::IsWindow(m_pWnd->GetSafeHwnd()))
        m_pWnd.reset(); // forget a window that is gone; a live one is being destroyed by its owner
}

bool CSkinImage::HandleMessage(UINT, WPARAM, LPARAM) {
    return false;
}

LRESULT CSkinImage::ImageWndProc(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    switch (message) {
    case WM_PAINT: {
        // Made even without an image: the paint DC validates the window, and WM_PAINT would
        // otherwise keep coming.
        CPaintDC dc(m_pWnd.get());
        if (m_pImage) {
            CRect rc;
            m_pWnd->GetClientRect(&rc);
            Gdiplus::Graphics graphics(dc.GetSafeHdc());
            graphics.DrawImage(m_pImage.get(), 0, 0, rc.Width(), rc.Height());
        }
        return 0;
    }
    case WM_SETCURSOR:
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    // Painting covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONUP:
        if (!m_strLink.IsEmpty()) {
            if (IsWebLink(m_strLink))
                ShellExecute(nullptr, u"open", m_strLink.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
            else
                WriteLog(2, u"CSkinImage: link not opened, not a web address: %s", m_strLink.GetString());
        }
        // Left unhandled so that the STATIC gets the click as well.
        bHandled = false;
        return 0;
    case WM_DESTROY:
        m_pImage.reset();
        m_vecDimensions.clear();
        m_strLink.Empty();
        // The handle is still valid during WM_DESTROY, so Release keeps the CImageWnd object whose
        // WindowProc is running; a later Release or Create drops it.
        Release();
        bHandled = false;
        return 0;
    default:
        if (HandleMessage(message, wParam, lParam))
            return 0;
        bHandled = false;
        return 0;
    }
}

// The window must go while the object is still a CGifImage: from the base destructor, the virtual
// Release would no longer reach the timer code.
CGifImage::~CGifImage() {
    if (m_pWnd && ::IsWindow(m_pWnd->GetSafeHwnd()))
        m_pWnd->DestroyWindow();
    CGifImage::Release();
}

UINT CGifImage::GetFrameDelayMs(UINT nFrame) const {
    return nFrame < m_vecDelays.size() ? static_cast<UINT>(m_vecDelays[nFrame]) * kMsPerDelayUnit : 0;
}

bool CGifImage::Create(CWnd* pParent, int x, int y, int cx, int cy) {
    if (!CSkinImage::Create(pParent, x, y, cx, cy))
        return false;
    // Counts frames in the first dimension, the one HandleMessage selects from.
    m_nFrameCount = m_vecDimensions.empty() ? 0 : m_pImage->GetFrameCount(&m_vecDimensions[0]);
    if (m_nFrameCount == 0)
        return false;
    if (m_nFrameCount == 1)
        return true;
    const UINT size = m_pImage->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
    if (size < sizeof(Gdiplus::PropertyItem))
        return false;
    // The item's value points into this same buffer, so the buffer must live until the delays are
    // copied.
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (m_pImage->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) != Gdiplus::Ok ||
        item->type != Gdiplus::PropertyTagTypeLong || !item->value)
        return false;
    // One 32-bit delay per frame; a short property gives the missing frames no delay of their own.
    const std::size_t n = item->length / sizeof(LONG);
    m_vecDelays.assign(m_nFrameCount, 0);
    // Bounded by both counts: 12 bytes hold 3 delays, and with 5 frames the last two stay 0.
    for (std::size_t i = 0; i < n && i < m_nFrameCount; ++i)
        std::memcpy(&m_vecDelays[i], static_cast<const unsigned char*>(item->value) + i * sizeof(LONG), sizeof(LONG));
    m_nFrame = 0;
    // A stored delay of 10 becomes 100 ms.
    m_pWnd->SetTimer(kFrameTimer, GetFrameDelayMs(0));
    return true;
}

bool CGifImage::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || wParam != kFrameTimer || !m_pImage || m_nFrameCount == 0 || m_vecDimensions.empty())
        return CSkinImage::HandleMessage(message, wParam, lParam);
    m_nFrame = (m_nFrame + 1) % m_nFrameCount;
    // The frame is selected before the repaint, as WM_PAINT draws whichever frame is active.
    m_pImage->SelectActiveFrame(&m_vecDimensions[0], m_nFrame);
    // Setting a timer with the same id replaces the running one, which gives each frame its own
    // delay.
    m_pWnd->SetTimer(kFrameTimer, GetFrameDelayMs(m_nFrame));
    m_pWnd->Invalidate(FALSE);
    m_pWnd->UpdateWindow();
    return true;
}

void CGifImage::Release() {
    // Comes before the base Release, which may drop m_pWnd.
    if (m_pWnd && ::IsWindow(m_pWnd->GetSafeHwnd()))
        m_pWnd->KillTimer(kFrameTimer);
    m_vecDelays.clear();
    m_nFrame = 0;
    m_nFrameCount = 0;
    CSkinImage::Release();
}
