#pragma once

// CZhiBiaoSwitchWnd: the one-line indicator tab strip under the chart of the chart host view. At its left two
// mode buttons choose which set of indicators the strip offers (A: the first button, B: the second); then one
// 60-pixel tab per offered indicator, the ones on the chart highlighted, an overflow button ">>" when the tabs
// do not fit, and a settings button. The same strip serves whichever chart the host shows. Interface thread
// only.

#include <vector>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/widgets/VirtualWnd.h"

class CFenShiWnd;
class CKLineWnd;
class CKLineView;
class CTickWnd;

struct ZhiBiaoTab {
    CString strName;
    int bPricePane = 0;
    int bSelected = 0;
};

class CZhiBiaoSwitchWnd : public CVirtualWnd {
public:
    static constexpr int kHitOrigin = 159;
    static constexpr int kTabLeft = 158;
    static constexpr int kTabWidth = 60;
    static constexpr int kTabStep = 61;
    static constexpr int kModeAEnd = 75;  // button A: 0..75
    static constexpr int kModeBLeft = 76; // button B: 76..158
    static constexpr int kEntryBackground = 59;
    static constexpr int kEntrySelected = 61;
    static constexpr int kEntryText = 64;
    static constexpr int kEntrySelectedText = 65;
    static constexpr int kSettingsWidth = 49;

    CZhiBiaoSwitchWnd();

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override { m_pScreen = pScreen; }
    void OnSize(int cx, int cy) override;
    BOOL CanFocus() override { return TRUE; }
    void OnDraw(int nLayer, CDC* pDC) override;
    void OnLButtonDown(int x, int y) override;
    // A press and release on the settings button opens the indicator settings.
    void OnLButtonUp(int x, int y) override;

    // Rebuilds the tabs for the chart shown and repaints the strip: the definitions of the mode (A: the
    // frequently used ones; B: the strip-marked ones made by the user), sorted by name.
    void RefreshTabs();
    // 1 mode A, 0 mode B: the K-line chart learns it, the tabs are rebuilt.
    void SetMode(int nMode);
    // A click on tab nIndex: puts its indicator on the chart, or takes a price-pane one off.
    void ClickTab(int nIndex);
    // The tab under x (-1 left of the tabs); not checked against the tab count.
    int HitTab(int x) const;
    // With f = (width - 158 - w) / 61 slots, w what the settings button's caption needs beyond its 49 pixels: all
    // tabs below f, else f - 2 and the overflow button.
    int DrawnTabCount() const;
    bool HasOverflow() const;
    // Fills an empty pop-up with the tabs that are not drawn: command i + 1 for tab i, checked when selected.
    void BuildOverflowMenu(CMenu& menu) const;

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CKLineWnd* m_pKLine = nullptr;
    CFenShiWnd* m_pFenShi = nullptr;
    CTickWnd* m_pTick = nullptr;
    CKLineView* m_pHost = nullptr;
    std::vector<ZhiBiaoTab> m_tabs;
    int m_nMode = 1; // 1 mode A, 0 mode B
    RECT m_rcSettings{};
    int m_nSettingsWidth = kSettingsWidth; // its caption's width in the strip's font and language, at the least 49
    RECT m_rcOverflow{};
    CFont m_font;

private:
    void OpenSettings();
    bool m_bSettingsPressed = false;
    int SlotCount() const;
};
