#include "ui/skin/Screenshot.h"

#include <gtest/gtest.h>

#include "SkinWndSupport.h"

namespace {

int g_nQuits = 0;

// A capture window whose picture is a memory DC with a gradient.
class TestCaptureWnd : public CCaptureWnd {
public:
    CRect m_rcSel;
    CDC m_dc;
    CBitmap m_bitmap;
    TestCaptureWnd() {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, 40, 30);
        m_dc.SelectObject(&m_bitmap);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                m_dc.SetPixel(x, y, RGB(x * 6, y * 8, 100));
    }
    CRect GetSelectionRect() const override { return m_rcSel; }
    CDC* GetPictureDC() override { return &m_dc; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_QUIT)
            ++g_nQuits;
        return CCaptureWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(ScreenshotTest, CaptureCopiesTheSelectionAndEndsTheCaptureWindow) {
    CScreenshot shot;
    EXPECT_EQ(shot.Capture(), nullptr); // no capture window: nothing happens

    g_nQuits = 0;
    auto wnd = std::make_unique<TestCaptureWnd>();
    ASSERT_TRUE(wnd->CreateEx(0, u"Capture", u"", WS_POPUP, 0, 0, 40, 30, nullptr, 0));
    wnd->m_rcSel = CRect(10, 5, 30, 20);
    shot.m_pCaptureWnd = std::move(wnd);
    HBITMAP hBitmap = shot.Capture();
    ASSERT_NE(hBitmap, nullptr);
    EXPECT_EQ(g_nQuits, 1);
    EXPECT_EQ(shot.m_pCaptureWnd, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObject(hBitmap, sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, 20);
    EXPECT_EQ(bm.bmHeight, 15);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), hBitmap);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(60, 40, 100)); // the selection's top-left pixel
    EXPECT_EQ(dc.GetPixel(19, 14), RGB(29 * 6, 19 * 8, 100));
    SelectObject(dc.GetSafeHdc(), old);
    DeleteObject(hBitmap);

    // An empty selection gives no bitmap and still ends the capture.
    auto empty = std::make_unique<TestCaptureWnd>();
    ASSERT_TRUE(empty->CreateEx(0, u"Capture", u"", WS_POPUP, 0, 0, 40, 30, nullptr, 0));
    shot.m_pCaptureWnd = std::move(empty);
    EXPECT_EQ(shot.Capture(), nullptr);
    EXPECT_EQ(g_nQuits, 2);
    EXPECT_EQ(shot.m_pCaptureWnd, nullptr);

    // A capture window whose window is gone (closed by the window manager): null, and the capture ends too.
    shot.m_pCaptureWnd = std::make_unique<TestCaptureWnd>();
    EXPECT_EQ(shot.Capture(), nullptr);
    EXPECT_EQ(shot.m_pCaptureWnd, nullptr);
}
