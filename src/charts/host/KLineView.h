#pragma once

// CKLineView: the chart host, the business window of kind 2 that shows one product as a K-line, time-share
// or tick chart. This far it keeps what the main view's layout tree reads and writes: its chart slot
// (Chart1..Chart4), the product and its market key, the chart kind and the one before it, the flags of its
// strips, the list it follows and the saved layouts of its three charts, and it saves and restores its state
// record byte for byte:
//
//   the 124-byte product form (BusinessWndState, kind 2, offset 24 holding 124), then three chart layouts,
//   each a 32-bit byte count and that many bytes; total size 136 + the three counts.
//
// The linkage flag is the business window's second state word; restoring a record enters the view in, or
// takes it out of, its main view's linked chart hosts. Until the charts exist the view paints as an empty
// pane. Interface thread only.

#include <vector>

#include "platform/String.h"
#include "ui/frame/BusinessWnd.h"

class CKLineView : public IBusinessWnd {
public:
    static constexpr int kFixedSize = 124;
    static constexpr int kLayoutCount = 3; // K-line, time-share, tick chart

    CKLineView();

    int GetType() override { return 2; }
    // 136 + the three layout sizes.
    std::vector<BYTE> SaveState() override;
    void RestoreState(const BYTE* pRecord, int nSize) override;
    // 137 + the three layout sizes.
    int GetSaveSize() override;

    // Shows the product (with its market key) in the chart kind; bKeepDrawings keeps the drawn objects of the
    // restored layouts.
    void SetSymbol(int nCodeId, const BYTE cMarket[3], int nChartKind, int bKeepDrawings);
    // Switches the chart kind, remembering the one before.
    void ShowChartKind(int nChartKind);
    // The view's command to show another chart kind (0 K-line, 1 time-share, 2 tick chart).
    void SwitchChart(int nChartKind) { ShowChartKind(nChartKind); }
    // Follows a product chosen elsewhere, with its category bytes (null: the ones it has), keeping its chart kind.
    void FollowSymbol(int nCodeId, const BYTE* pType);
    void ShowBidLine(BOOL bShow) { m_bBidLine = bShow; }
    void ShowAskLine(BOOL bShow) { m_bAskLine = bShow; }
    // Trade events and rebuilds of the chart's price and order lines; the lines come with the K-line chart.
    void OnTradeEvent(const void* pRecord, int nKind, int nFlag) {}
    void RebuildTradeLines() {}

    int m_nSection = 0; // chart slot 1-4
    int m_nCodeId = 0;
    BYTE m_cMarket[3] = {0, 0, 0};
    int m_nChartKind = 0;
    int m_nPrevChartKind = -1;
    int m_nColumnFlag = 1;
    int m_nListMode = 0;
    CString m_strListName;
    int m_nStripFlag = 1;
    int m_nTitleFlag = 1;
    BOOL m_bKeepDrawings = FALSE;
    BOOL m_bBidLine = FALSE;
    BOOL m_bAskLine = FALSE;
    std::vector<BYTE> m_layouts[kLayoutCount]; // the saved layouts of the three charts
};
