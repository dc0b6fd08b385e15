#pragma once

// CToolsView: the chart tool strip's business window (kind 13), a band 3 px high over the main chart host of the
// default page. This far it holds its place in the layout (no frame button) and the program-wide chart line
// switches it shares with the chart hosts, with their two loaders from the user's "ChartParas" settings; the
// strip of buttons comes with the frame's commands. Interface thread only.

#include "ui/frame/BusinessWnd.h"

// The chart line switches (section "ChartParas" of the user's settings).
struct ChartLineFlags {
    BOOL bDealLine = FALSE;        // "DealLine"
    BOOL bDealAverageLine = FALSE; // "DealAverageLine"
    BOOL bConsignLine = FALSE;     // "ConsignLine"
    BOOL bBidLine = FALSE;         // "BidPrice"
    BOOL bAskLine = FALSE;         // "AskPrice"
};
ChartLineFlags& GetChartLineFlags();

class CToolsView : public IBusinessWnd {
public:
    static constexpr int kFixedHeight = 3;

    CToolsView();
    int GetType() override { return 13; }

    // "BidPrice" and "AskPrice", each with the current switch as default.
    static void LoadPriceLineFlags();
    // "DealLine", "DealAverageLine" and "ConsignLine", default 0.
    static void LoadDealLineFlags();

    // The strip's own window (CToolsWnd), which takes the price-line commands as WM_USER+101; null until it exists.
    HWND m_hStrip = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
};
