#pragma once

// Helpers of the grid tests: a parent window that records what its grid tells it, a grid filled with price
// texts, and the mouse and key messages a user's hand produces.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Messages.h"
#include "platform/WindowDC.h"
#include "platform/Wnd.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "ui/grid/GridCtrl.h"

inline LPARAM XY(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

struct GridEvent {
    UINT message; // WM_NOTIFY, WM_COMMAND or a private message
    UINT code;    // the notification code for WM_NOTIFY
    int row;
    int col;
    WPARAM wParam;
    LPARAM lParam;
    int scrollMax; // WM_USER+998: the maximum of the SCROLLINFO
};

class GridHost : public CWnd {
public:
    std::vector<GridEvent> events;
    LRESULT notifyResult = 0;

    BOOL CreateHost(int width, int height) {
        return CreateEx(0, u"GridTestHost", u"grid host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                        CRect(0, 0, width, height), nullptr, 0);
    }
    int Count(UINT message, UINT code = 0) const {
        int n = 0;
        for (const GridEvent& e : events)
            n += e.message == message && (message != WM_NOTIFY || e.code == code);
        return n;
    }
    const GridEvent* Last(UINT message, UINT code = 0) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->message == message && (message != WM_NOTIFY || it->code == code))
                return &*it;
        return nullptr;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            events.push_back({message, nm->hdr.code, nm->iRow, nm->iColumn, wParam, lParam, 0});
            return notifyResult;
        }
        if (message == WM_COMMAND || message >= WM_USER) {
            GridEvent e{message, 0, -1, -1, wParam, lParam, 0};
            if (message == WM_GRID_HSCROLLINFO)
                e.scrollMax = reinterpret_cast<const SCROLLINFO*>(wParam)->nMax;
            events.push_back(e);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(128, 128, 128));
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// A price text like the quote list shows.
inline CString PriceText(int row, int col) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%d.%02d", 1000 + (row * 37 + col * 11) % 900, (row * 13 + col * 7) % 100);
    return CString(buffer);
}

// Header row plus nRows price rows of nCols columns; rising cells red, falling green.
inline void FillPriceGrid(CGridCtrl& grid, int nRows, int nCols) {
    grid.m_bAllowDraw = FALSE;
    grid.SetColumnCount(nCols);
    grid.SetRowCount(nRows + 1);
    grid.SetFixedRowCount(1);
    for (int col = 0; col < nCols; ++col) {
        CString title;
        title.Format(u"Col %d", col);
        grid.SetItemText(0, col, title);
        grid.SetItemData(0, col, col + 1);
        grid.SetColumnWidth(col, 72);
    }
    for (int row = 1; row <= nRows; ++row) {
        grid.SetRowHeight(row, 20);
        for (int col = 0; col < nCols; ++col) {
            grid.SetItemText(row, col, PriceText(row, col));
            grid.SetItemFgColour(row, col, (row + col) % 3 == 0 ? RGB(230, 50, 50) : RGB(40, 190, 90));
        }
    }
    grid.SetRowHeight(0, 24);
    grid.m_bAllowDraw = TRUE;
    grid.ResetScrollBars();
}

// The window as shown (with its children), saved as <name>.png.
inline std::string SaveGridWindow(CWnd& wnd, const std::string& name) {
    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!CaptureWindowPixels(wnd.m_hWnd, pixels, width, height))
        return std::string();
    return SaveSnapshot(name, width, height, pixels.data(), width * 4);
}

// A grid in a host window and a user's hand on it: mouse messages at client points, key presses, and the
// centres of cells.
template <class Grid = CGridCtrl>
class GridUserTest : public ::testing::Test {
protected:
    CPoint Screen(int x, int y) {
        CPoint pt(x, y);
        grid.ClientToScreen(&pt);
        return pt;
    }
    void Mouse(UINT message, int x, int y, UINT flags = 0) {
        SimulateMouseInput(message, Screen(x, y), flags);
        PumpFor(5);
    }
    void Click(int x, int y, UINT flags = 0) {
        Mouse(WM_MOUSEMOVE, x, y, flags);
        Mouse(WM_LBUTTONDOWN, x, y, flags);
        Mouse(WM_LBUTTONUP, x, y, flags);
    }
    void Click(CPoint p, UINT flags = 0) { Click(p.x, p.y, flags); }
    void Key(UINT vk, UINT flags = 0) {
        SimulateKeyInput(vk, TRUE, flags);
        SimulateKeyInput(vk, FALSE, flags);
        PumpFor(5);
    }
    // The centre of a visible cell in client coordinates.
    CPoint Centre(int row, int col) {
        CRect rc;
        EXPECT_TRUE(grid.GetCellRect(row, col, &rc));
        return rc.CenterPoint();
    }
    GridHost host;
    Grid grid;
};
