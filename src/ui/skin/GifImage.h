#pragma once

// CSkinImage: a STATIC child window showing an image (PNG, GIF, ...) stretched to its size, opening a link
// when clicked; CGifImage: the same for animated images, stepping through the frames with the delays stored in
// the file on a window timer. Interface thread only.

#include <memory>
#include <vector>

#include "platform/Controls.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

class CSkinImage {
public:
    CSkinImage();
    // Destroys the window (or releases directly) and shuts the image library down.
    virtual ~CSkinImage();
    CSkinImage(const CSkinImage&) = delete;
    CSkinImage& operator=(const CSkinImage&) = delete;

    // Needs a loaded image, a live parent and no window yet: makes the STATIC child at (x, y), cx x cy (a size
    // of 0 or less takes the image's own). False on any failure.
    virtual bool Create(CWnd* pParent, int x, int y, int cx, int cy);
    // Frees the image and the frame-dimension list, empties the link and forgets the window.
    virtual void Release();
    // The derived class's messages; true when handled (the window then answers 0).
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Drops the window and the image, then loads the file. False only when no image object can be made.
    bool LoadImage(const CString& strPath);

    HWND GetSafeHwnd() const;
    Gdiplus::Image* GetImage() const { return m_pImage.get(); }

    // Opened on a click while not empty; only http and https addresses are opened.
    CString m_strLink;

protected:
    class CImageWnd;
    // The window procedure of the image window (the STATIC's own handling for what it leaves).
    LRESULT ImageWndProc(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled);

    std::unique_ptr<CImageWnd> m_pWnd;
    ULONG_PTR m_nGdiplusToken = 0;
    std::unique_ptr<Gdiplus::Image> m_pImage;
    std::vector<Gdiplus::GUID> m_vecDimensions;
};

class CGifImage : public CSkinImage {
public:
    static constexpr UINT_PTR kFrameTimer = 1;

    ~CGifImage() override;
    bool Create(CWnd* pParent, int x, int y, int cx, int cy) override;
    void Release() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT GetFrameIndex() const { return m_nFrame; }
    UINT GetFrameCount() const { return m_nFrameCount; }
    // The delay of a frame in milliseconds (0 for a frame out of range).
    UINT GetFrameDelayMs(UINT nFrame) const;

private:
    UINT m_nFrame = 0;
    UINT m_nFrameCount = 0;
    std::vector<LONG> m_vecDelays; // hundredths of a second, one per frame
};
