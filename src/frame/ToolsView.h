#pragma once

// CToolsView: the chart tool strip's business window (kind 13), a band 3 px high over the main chart host of the
// default page, without a frame button. It owns the strip (CToolsWnd), a child of the main view laid over it and
// shown when the mouse enters the band or comes near it, and has the two loaders of the chart line switches the strip
// shares with the chart hosts (charts/host/ChartLineFlags.h) from the user's "ChartParas" settings. Interface thread
// only.

#include "charts/host/ChartLineFlags.h"
#include "frame/ToolsWnd.h"
#include "ui/pane/BusinessWnd.h"

class CToolsView : public IBusinessWnd {
public:
    static constexpr int kFixedHeight = 3;

    CToolsView();
    int GetType() override { return 13; }

    // "BidPrice" and "AskPrice", each with the current switch as default.
    static void LoadPriceLineFlags();
    // "DealLine", "DealAverageLine" and "ConsignLine", default 0.
    static void LoadDealLineFlags();

    // The strip's theme, then the base look.
    void ApplySkin() override;
    CToolsWnd& GetStrip() { return m_wndStrip; }
    // Shows the strip over the band and brings it to the top, or hides it unless the pointer is on it (then it
    // hides itself when the pointer leaves it). The main view's hover test asks for either with WM_USER+1001
    // (wParam 0 show, 1 hide), so the strip also comes over a maximised chart host.
    void ShowStrip(BOOL bShow);

    // The strip's window, which takes the chart hosts' line commands as WM_USER+101; null until it exists.
    HWND m_hStrip = nullptr;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    CToolsWnd m_wndStrip;
    BOOL m_bLeaveTracking = FALSE;
};
