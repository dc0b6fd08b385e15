#pragma once

// A drawing layer on the test chart kind, on a widget that fills a virtual screen of 500 x 320 whose parent
// stands in for the chart host view and writes down what the layer posts to it. The layer's dialogs are
// scripted by the test.

#include <functional>
#include <string>
#include <vector>

#include "charts/drawing/DlgDrawlineProprety.h"
#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "src/charts/drawing/TestChartKind.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/Pump.h"
#include "charts/drawing/InputText.h"
#include "ui/widgets/VirtualScreen.h"
#include "ui/widgets/VirtualWnd.h"

namespace drawtest {

// The host view: records every posted message, and the text of the show-text message while it is handled.
class HostWnd : public ParentWnd {
public:
    std::vector<std::string> shownTexts;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DRAW_SHOW_TEXT && lParam != 0)
            shownTexts.push_back(CStringToUtf8(*reinterpret_cast<const CString*>(lParam)));
        return ParentWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> ToolDone() const {
        std::vector<WPARAM> out;
        for (const Posted& p : received)
            if (p.message == WM_DRAW_TOOL_DONE)
                out.push_back(p.wParam);
        return out;
    }
};

// The chart: its body on layer 0, the drawn objects on layer 1, the transient images on the window.
class ChartWidget : public CVirtualWnd {
public:
    CDrawLayer* pLayer = nullptr;
    void OnDraw(int nLayer, CDC* pDC) override {
        if (nLayer == 0)
            pDC->FillSolidRect(0, 0, 500, 320, DrawBackgroundColor());
        else if (nLayer == 1 && pLayer)
            pLayer->Draw(pDC);
        else if (nLayer == -1 && pLayer)
            pLayer->DrawEditing(pDC);
    }
};

// The layer with its dialogs replaced by scripts (a script returns the dialog's result).
class ScriptedLayer : public CDrawLayer {
public:
    using CDrawLayer::CDrawLayer;
    std::function<INT_PTR(CDlgDrawlineProprety&)> properties;
    std::function<INT_PTR(CInputText&)> textEntry;

protected:
    INT_PTR RunPropertiesDialog(CDlgDrawlineProprety& dlg) override { return properties ? properties(dlg) : IDCANCEL; }
    INT_PTR RunTextEntry(CInputText& dlg) override { return textEntry ? textEntry(dlg) : IDCANCEL; }
};

struct LayerRig {
    HostWnd host;
    CVirtualScreen screen;
    TestChartKind kind;
    ChartWidget widget;
    int tool = kDrawToolNone;
    DrawKindState state{tool};
    ScriptedLayer layer{state, std::make_unique<CFenShiDrawLine>()};

    explicit LayerRig(int pane = 0) {
        host.CreatePopup(CRect(0, 0, 500, 320));
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 320), &host, 1);
        screen.AddLayer(0);
        screen.AddLayer(1);
        widget.pLayer = &layer;
        screen.AddWnd(&widget, nullptr, TRUE, RECT{0, 0, 500, 320});
        kind.pScreen = &screen;
        kind.pWidget = &widget;
        layer.SetChartKind(&kind, pane);
        CFenShiDrawLine::s_hotZone = CDrawLineHitZone{};
        Paint();
    }
    void Paint() {
        screen.InvalidateWnd(0, &widget, nullptr);
        screen.UpdateWindow();
    }
    // The window's pixels (what the screen shows, transient images included).
    std::vector<std::uint32_t> Window() {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        CaptureWindowPixels(screen.m_hWnd, pixels, w, h);
        return pixels;
    }
    COLORREF LayerPixel(int nLayer, int x, int y) {
        LayerBits bits;
        screen.GetLayerBits(nLayer, &bits);
        const std::uint32_t p = bits.pBits[static_cast<std::size_t>(y) * bits.nWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void Click(int x, int y) {
        layer.OnLButtonDown(x, y);
        layer.OnLButtonUp(x, y);
    }
    // Handles what the layer posted.
    void Pump() { PumpFor(20); }
    // A placed object of a tool: armed, clicked (twice for a two-click tool) and pumped.
    void Place(int type, POINT p1, POINT p2 = {}) {
        tool = type;
        Click(p1.x, p1.y);
        if (!IsOneClickTool(type)) {
            layer.OnMouseMove(p2.x, p2.y);
            Click(p2.x, p2.y);
        }
        Pump();
    }
};

} // namespace drawtest
