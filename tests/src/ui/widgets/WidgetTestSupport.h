/*
 * Supplies the window and the widgets that the widget tests are built on. HostedScreen creates a
 * popup with a three-layer screen inside, sends it messages, forces paints and reads or writes
 * single layer pixels. RecordingWnd stands in for a real widget: calls the screen routes to it
 * become text in an EventLog shared with the test, and draws are kept apart in m_draws.
 */
#pragma once

// A screen hosted in a top-level window, and widgets that write down what reaches them.

#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "ui/widgets/VirtualScreen.h"
#include "ui/widgets/VirtualWnd.h"

using EventLog = std::vector<std::string>;

// Logs every routed operation as "<name>:<what> <args>"; on layer 0 it fills itself with m_clrBody.
class RecordingWnd : public CVirtualWnd {
public:
    // The log is borrowed and may be null, for tests that care only about drawing.
    RecordingWnd(std::string name, EventLog* log) : m_name(std::move(name)), m_log(log) {}

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override {
        m_pScreen = pScreen;
        m_cx = cx;
        m_cy = cy;
    }
    void OnSize(int cx, int cy) override {
        m_cx = cx;
        m_cy = cy;
    }
    void OnDraw(int nLayer, CDC* pDC) override {
        // Noted before the layer is looked at, so the window pass with -1 and layers without any
        // painting are recorded too.
        m_draws.push_back(nLayer);
        if (nLayer == 0)
            pDC->FillSolidRect(0, 0, m_cx, m_cy, m_clrBody);
    }
    BOOL CanFocus() override { return m_bCanFocus; }
    void OnMouseEnter() override { Log("enter"); }
    void OnMouseLeave() override { Log("leave"); }
    void OnMouseMove(int x, int y) override { Log("move", x, y); }
    void OnMouseWheel(int nDelta) override { Log("wheel " + std::to_string(nDelta)); }
    void OnLButtonDblClk(int x, int y) override { Log("dbl", x, y); }
    void OnLButtonDown(int x, int y) override { Log("ldown", x, y); }
    void OnLButtonUp(int x, int y) override { Log("lup", x, y); }
    void OnRButtonDown(int x, int y) override { Log("rdown", x, y); }
    void OnRButtonUp(int x, int y) override { Log("rup", x, y); }
    void OnKeyUp(UINT nChar) override { Log("keyup " + std::to_string(nChar)); }
    void OnChar(UINT nChar) override { Log("char " + std::to_string(nChar)); }
    void OnScroll(int nID, int nPos) override { Log("scroll " + std::to_string(nID) + " " + std::to_string(nPos)); }
    void OnTimer(int nIDEvent) override { Log("timer " + std::to_string(nIDEvent)); }
    // lParam is left out of the entry, so a test cannot check it through the log.
    void OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        Log("user " + std::to_string(message) + " " + std::to_string(wParam));
    }

    CVirtualScreen* m_pScreen = nullptr;
    int m_cx = 0;
    int m_cy = 0;
    BOOL m_bCanFocus = TRUE;
    COLORREF m_clrBody = RGB(30, 30, 30);
    std::vector<int> m_draws; // the layers OnDraw was called with, in order

private:
    void Log(const std::string& what) {
        if (m_log)
            m_log->push_back(m_name + ":" + what);
    }
    // Gives entries such as "A:move 10,10", the exact form the tests compare.
    void Log(const std::string& what, int x, int y) { Log(what + " " + std::to_string(x) + "," + std::to_string(y)); }

    std::string m_name;
    EventLog* m_log;
};

// A top-level window holding a screen of the given client size at its top-left corner, with layers 0, 1, 2.
struct HostedScreen {
    // The parent comes before the screen because the screen is its child window: members are
    // destroyed in reverse order, so the screen goes first.
    ParentWnd parent;
    CVirtualScreen screen;

    explicit HostedScreen(int width, int height) {
        parent.CreatePopup(CRect(0, 0, width, height));
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, 1);
        screen.AddLayer(0);
        screen.AddLayer(1);
        screen.AddLayer(2);
    }
    // Packs client coordinates into lParam. SendMessage returns after the screen has handled the
    // message, so the log is complete by then.
    LRESULT Send(UINT message, int x, int y, WPARAM wParam = 0) {
        return screen.SendMessage(message, wParam, PointParam(x, y));
    }
    // Paints what is pending now.
    void Paint() { screen.UpdateWindow(); }
    // A pixel of a layer, as COLORREF.
    COLORREF LayerPixel(int layer, int x, int y) {
        LayerBits bits;
        screen.GetLayerBits(layer, &bits);
        // An unknown layer or a point outside it gives a value with the top byte set, which equals
        // no RGB colour; EXPECT_EQ against a colour fails, but EXPECT_NE passes.
        if (!bits.pBits || x < 0 || y < 0 || x >= bits.nWidth || y >= bits.nHeight)
            return 0xFFFFFFFF;
        const std::uint32_t p = bits.pBits[static_cast<std::size_t>(y) * bits.nWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Writes straight into the buffer and marks nothing dirty, so the pixel lasts until that spot
    // is repainted. The layer must exist and the point must lie inside it, since neither is
    // checked here.
    void SetLayerPixel(int layer, int x, int y, COLORREF c) {
        LayerBits bits;
        screen.GetLayerBits(layer, &bits);
        bits.pBits[static_cast<std::size_t>(y) * bits.nWidth + x] =
            0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
};
