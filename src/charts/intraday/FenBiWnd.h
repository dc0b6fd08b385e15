#pragma once

// CFenBiWnd: the tick list, a windowless widget listing the latest ticks of one product, one per 24-pixel row
// under a 25-pixel header: time, price (coloured against the tick before it, with an up or down arrow) and, for
// product kinds other than 4 and 8, volume. It holds exactly as many ticks as fit its height, reads them from the
// tick store on every tick event, and keeps one entry of its product in the market-data subscription set for as
// long as it lives. It fills the lower part of the tick view; a double click there shows the tick view's full
// list. Interface thread only.

#include "charts/intraday/TickListPaint.h"
#include "marketdata/DetailData.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "ui/widgets/VirtualWnd.h"

class CFenBiWnd : public CVirtualWnd {
public:
    static constexpr int kHeaderHeight = 25;
    static constexpr int kRowHeight = 24;

    CFenBiWnd();
    ~CFenBiWnd() override;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnTimer(int nIDEvent) override;

    // Active and bound: loads a new page (new request) and repaints; inactive and bound: cancels the request.
    void SetActive(bool bActive);
    // Binds the list to the product, moving the subscription when the product changes, and loads its ticks.
    void SetSymbol(int nCode);
    // A tick or quote event of the code (-1: any); bRenew asks for a new request id and a renewed request.
    void OnTicksChanged(int nCode, bool bRenew);
    // Reads the newest ticks that fit, plus the one before them; false (count -1) when not active or when the
    // store or the quote has nothing.
    bool LoadTicks(bool bRenew);

    // Rows that fit the height (at least 1).
    int RowsThatFit() const;
    // The top of page row i: oldest at the top with the tick-order flag set, newest at the top otherwise.
    int RowTop(int i) const;
    int First() const { return m_page.nFirstVisible; }
    int Count() const { return m_page.nVisible; }
    const TickWindowRow& Row(int i) const { return m_page.rows[static_cast<std::size_t>(i)]; }

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bActive = false;
    bool m_bBound = false;
    int m_nCode = 0;
    int m_nDigits = 3;
    int m_nKind = 0; // the dictionary's market kind of the product
    TickWindow m_page;
    bool m_bHasPrevious = false;
    int m_nRequestId = 0;
    bool m_bReloadPending = false;

private:
    void Invalidate();
    void CancelRequest();

    TickArrows m_arrows;
    CFont m_fontHeader; // configuration font 5
    CFont m_fontTime;   // 2
    CFont m_fontValue;  // 3
};
