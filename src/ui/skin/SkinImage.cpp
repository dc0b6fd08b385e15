/*
 * Loads images through GDI+, draws them on a device context and breaks text into fixed-height
 * lines; these helpers keep nothing between calls. The scroll-bar skin is the exception: its
 * memory DC, colours and loaded mark live in file-level variables. SetScrollSkinBitmap refills
 * them all, while ReleaseScrollSkinDC drops just the DC.
 */
#include "ui/skin/SkinImage.h"

#include <cstdint>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Image.h"

namespace {

constexpr int kWrappedLineHeight = 20;

// Scroll-bar skin holder (interface thread only).
HDC g_hScrollSkinDC = nullptr;
int g_nScrollSkinLoaded = 0;
COLORREF g_crScrollSkin[4] = {};
// A COLORREF holds blue, green and red from the high byte down, so 0xEAE6F9 below is red F9, green
// E6, blue EA.
constexpr COLORREF kScrollGrey[4] = {0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0x737373};
constexpr COLORREF kScrollViolet[4] = {0xEAE6F9, 0xD6D2F4, 0xC6C1F0, 0x827ED0};

} // namespace

int LoadImageFile(const CString& strPath, Gdiplus::Image*& pImage) {
    pImage = nullptr;
    if (strPath.IsEmpty() || !PathFileExists(strPath))
        return 0;
    pImage = Gdiplus::Image::FromFile(strPath);
    return 1;
}

int LoadPngResource(UINT nID, Gdiplus::Image*& pImage) {
    std::vector<std::uint8_t> bytes;
    if (!FindImageResource(nID, "PNG", bytes) || bytes.empty())
        return 0;
    pImage = Gdiplus::Image::FromMemory(bytes.data(), bytes.size());
    return 1;
}

void DrawPngImage(CDC* pDC, Gdiplus::Image* pImage, int x, int y) {
    if (!pDC || !pImage)
        return;
    Gdiplus::Graphics graphics(pDC->GetSafeHdc());
    // The pixel size is passed because GDI+ would otherwise scale by the resolution stored in the
    // image.
    graphics.DrawImage(pImage, x, y, static_cast<INT>(pImage->GetWidth()), static_cast<INT>(pImage->GetHeight()));
}

void DrawPngImageStretched(CDC* pDC, Gdiplus::Image* pImage, int left, int top, int right, int bottom) {
    if (!pDC || !pImage)
        return;
    Gdiplus::Graphics graphics(pDC->GetSafeHdc());
    graphics.DrawImage(pImage, Gdiplus::Rect(left, top, right - left, bottom - top), 0, 0,
                       static_cast<INT>(pImage->GetWidth()), static_cast<INT>(pImage->GetHeight()), Gdiplus::UnitPixel);
}

void DrawWrappedText(CDC* pDC, const CString& strText, const RECT& rect) {
    if (!pDC)
        return;
    // Whole lines only: a rectangle 50 high gives 50 / 20 = 2 lines and leaves 10 pixels empty.
    const int nLines = (rect.bottom - rect.top) / kWrappedLineHeight;
    if (nLines < 1)
        return;
    const int nLength = strText.GetLength();
    int nPos = 0;
    for (int i = 1; i <= nLines && nPos < nLength; ++i) {
        RECT rcLine = {rect.left, rect.top + kWrappedLineHeight * (i - 1), rect.right,
                       rect.top + kWrappedLineHeight * i};
        CString strRest = strText.Mid(nPos);
        if (i == nLines) {
            pDC->DrawText(strRest, &rcLine, DT_END_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX | DT_EXTERNALLEADING);
            break;
        }
        DRAWTEXTPARAMS params = {sizeof(DRAWTEXTPARAMS), 0, 0, 0, 0};
        pDC->DrawTextEx(strRest, &rcLine, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXTERNALLEADING, &params);
        // DrawTextEx has put the number of characters that fitted into uiLengthDrawn, so the next
        // line starts at the first one not yet drawn.
        nPos += static_cast<int>(params.uiLengthDrawn);
    }
}

int ReleaseScrollSkinDC() {
    if (!g_hScrollSkinDC)
        return 0;
    DeleteDC(g_hScrollSkinDC);
    g_hScrollSkinDC = nullptr;
    return 1;
}

int SetScrollSkinBitmap(HBITMAP hBitmap, int nFlag) {
    // A bitmap can be selected into one DC at a time, so the old DC goes first and the same bitmap
    // may be passed again.
    ReleaseScrollSkinDC();
    g_hScrollSkinDC = CreateCompatibleDC(nullptr);
    if (g_hScrollSkinDC)
        SelectObject(g_hScrollSkinDC, hBitmap);
    g_nScrollSkinLoaded = 1;
    const COLORREF* colours = nFlag ? kScrollGrey : kScrollViolet;
    for (int i = 0; i < 4; ++i)
        g_crScrollSkin[i] = colours[i];
    return 1;
}
