#pragma once

// What the chart host tests share: the K-line test data (a hub with two products, the shipped formulas, the
// plain chart scheme) and a chart host made as a child of a recording parent window.

#include <filesystem>
#include <memory>

#include "charts/host/KLineView.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/charts/kline/KLineTestSupport.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

namespace hosttest {

using namespace klinetest;

// The configuration switches the view copies at creation: information column, column left, title, strip.
inline void SetHostFlags(int infoColumn, int columnLeft, int title, int strip) {
    CConfig* config = CConfig::GetInstance();
    config->m_nIntSettings[1] = infoColumn;
    config->m_nIntSettings[2] = columnLeft;
    config->m_nIntSettings[6] = title;
    config->m_nIntSettings[20] = strip;
}

// Each test starts from no stored habits (pane counts, indicators, periods of the chart slots).
inline void ResetUserSettings() {
    std::error_code ec;
    std::filesystem::remove(CStringToUtf8(CUserUsageHabit::GetInstance()->SettingFile()), ec);
}

// A chart test for chart hosts: the program folder held (its user settings file, which other tests empty), no
// stored habits, the host switches the tests expect (no column, title and strip shown) and the market running.
class HostFixture : public ChartTest {
protected:
    ProgramFolderLock m_folderLock;
    void SetUp() override {
        ChartTest::SetUp();
        ShareProgramFolder("img"); // the title bar's buttons draw the theme's pictures
        ResetUserSettings();
        SetHostFlags(0, 0, 1, 1);
        CState::GetInstance()->SetRunning(true);
    }
    void TearDown() override {
        CState::GetInstance()->SetRunning(false);
        SetHostFlags(1, 0, 1, 1);
        ChartTest::TearDown();
    }
};

// A chart host of client size width x height in a recording top-level parent.
struct HostedView {
    ParentWnd parent;
    CKLineView* view = nullptr; // its window is destroyed, then the view deleted, by the fixture

    // hasColumn: a view with the right column (a flag the program never sets).
    HostedView(int width, int height, int slot = 1, bool hasColumn = false) {
        parent.CreatePopup(CRect(0, 0, width, height));
        view = new CKLineView();
        view->m_nSection = slot;
        view->m_bHasColumn = hasColumn ? 1 : 0;
        view->CreatePane(&parent, CRect(0, 0, width, height), 100);
    }
    ~HostedView() {
        if (view) {
            if (view->GetSafeHwnd())
                view->DestroyWindow();
            delete view;
        }
    }
    HostedView(const HostedView&) = delete;
    HostedView& operator=(const HostedView&) = delete;

    RECT Rect(CVirtualWnd* pWnd) { return view->m_screen.GetWndRect(pWnd); }
    void Show(int code) {
        const BYTE key[3] = {1, 3, 4};
        view->SetSymbol(code, key, -1);
        CKLineWnd& chart = view->m_kline;
        if (!chart.m_bIndicatorsReady && chart.m_bars.nVisible > 0) {
            chart.m_bIndicatorsReady = 1;
            chart.RecalcAllIndicators();
        }
    }
    int BackRequests() const {
        int n = 0;
        for (const auto& p : parent.received)
            n += p.message == WM_USER + 100 && p.wParam == 11;
        return n;
    }
};

// A widget shows on its screen: a repaint of it leaves it dirty only when it and its ancestors are visible.
inline bool IsShownOnScreen(CVirtualScreen& screen, CVirtualWnd* pWnd) {
    screen.UpdateWindow();
    screen.InvalidateWnd(0, pWnd, nullptr);
    return screen.IsWndDirty(0, pWnd, nullptr) != FALSE;
}

// Pixels of a window as drawn on the screen, saved under the name.
struct Shown {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    COLORREF At(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int InkIn(const CRect& rc, COLORREF background) const {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += At(x, y) != background;
        return n;
    }
    int CountOf(const CRect& rc, COLORREF colour) const {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
};

inline Shown Capture(CWnd& wnd, const std::string& name) {
    PumpFor(30);
    Shown s;
    CaptureWindowPixels(wnd.m_hWnd, s.pixels, s.width, s.height);
    SaveSnapshot(name, s.width, s.height, s.pixels.data(), s.width * 4);
    return s;
}

} // namespace hosttest
