#pragma once

// CTitleWnd: the bar across the top of the chart host view, a windowless widget on the host's screen that hosts
// real child buttons: five drop-down buttons on the left (product, period, main-chart style, indicators,
// price lines), a link button and, on the right, two side-panel buttons and an overflow button. The buttons
// post their click messages to the screen window; the host view turns them into calls of this bar or acts
// itself. The period button names the shown period or chart, the style button the K-line style, the product
// button the product.
//
// The host view writes the chart pointers after construction and adds the bar to its screen (OnCreate builds
// the buttons). Every button keeps a current and a previous value (-1 unset): the product code, the period
// command (1..14, 0 for a period without an entry) and the style command. Interface thread only.

#include <map>
#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/Menu.h"
#include "platform/String.h"
#include "ui/widgets/VirtualButton.h"
#include "ui/widgets/VirtualWnd.h"
#include "ui/skin/PngButtonEx.h"

class CFenShiWnd;
class CKLineWnd;
class CKLineView;
class CTickWnd;

// A product of a category of the product selector.
struct TitleProduct {
    int nCode = 0;
    int nSort = 0;
    CString strName;
};

// One windowless tool button of a chart kind's tool row, with the image strip it owns.
struct TitleTool {
    CVirtualButton button; // its image strip is shared by every title bar
    UINT nMenuText = 0;    // resource text of its overflow-menu entry
};

// One drop-down or side button of the bar with the pair of values the selectors keep.
struct TitleButton {
    CPngButtonEx button;
    int nCurrent = -1;
    int nPrevious = -1;
    // previous = current (or fallback when unset), current = value.
    void Take(int value, int fallback) {
        nPrevious = nCurrent == -1 ? fallback : nCurrent;
        nCurrent = value;
    }
};

class CTitleWnd : public CVirtualWnd, public CVirtualButtonEventHandler {
public:
    // Control ids.
    static constexpr UINT kIdOverflow = 5100;
    static constexpr UINT kIdIndicators = 5101;
    static constexpr UINT kIdLink = 5102;
    static constexpr UINT kIdProduct = 5103;
    static constexpr UINT kIdStyle = 5104;
    static constexpr UINT kIdPeriod = 5105;
    static constexpr UINT kIdPriceLines = 5106;
    static constexpr UINT kIdLeftPanel = 5200;
    static constexpr UINT kIdRightPanel = 5201;
    static constexpr int kBackgroundEntry = 50;
    static constexpr int kPeriodEntries = 14;
    static constexpr int kDayCommand = 9;
    static constexpr int kCustomCommand = 14;
    static constexpr int kFirstStyleCommand = 33471;
    static constexpr int kToolWidth = 24;
    static constexpr int kToolHeight = 22;

    CTitleWnd();
    ~CTitleWnd() override;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    void OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnButtonClick(int nID) override;

    // Layout and look.
    void Relayout();
    void LayoutControls();
    // The hidden-tool count n of the width and the tools' start the drop-downs leave: the least of 0, 2, 3, ...
    // (the side buttons go first, then the link, then the tools from the end of the row) at which the row and
    // its last button (link or overflow) fit beside the side buttons or inside the bar; the row's size + 3 when
    // none does.
    int CountHiddenTools();
    // The drop-downs right of the product's that the chart kind shows, left to right.
    std::vector<TitleButton*> DropDownsOfKind(int nKind);
    void ShowToolsForKind(int nKind);
    void UpdateButtons();
    void ApplySkin();
    void UpdateLang();

    // Period and style selectors.
    void ShowPeriodMenu(bool bRelabelOnly);
    // The period drop-down's menu (commands 1..14 + nBase) and its pick r (without the base). The caller destroys
    // the menu.
    HMENU BuildPeriodMenu(int nBase);
    void PickPeriod(int r);
    // The period box (and on the K-line chart the style box) named after what the chart shows.
    void UpdatePeriodLabel();
    void SetKLinePeriodLabel(int nPeriod, int nCount);
    void SelectPeriodCommand(int nCommand);
    void ShowStyleMenu(bool bRelabelOnly);
    // The style drop-down's menu and its pick (a style command). The caller destroys the menu.
    HMENU BuildStyleMenu();
    void PickStyle(int nCommand);
    void SetKlineTypeLabel(int nStyle);

    // Product selector. Categories come from [BLOCK] of the client configuration (255 the watch list).
    void LoadBlockConfig();
    void RebuildProductLists();
    // The non-empty categories of m_mapBySort in ascending key order.
    std::vector<std::pair<int, const std::multimap<int, TitleProduct>*>> CollectProductCategories() const;
    // The drop-down: market categories in key order, then 525059, then the watch list. The caller destroys it.
    HMENU BuildProductMenu();
    void ShowProductMenu(bool bRebuildOnly);
    // A product chosen in the drop-down: the host and, when linked, every other linked host show it.
    void ChooseProduct(int nCode);
    void UpdateProduct(int nCodeId);

    // The indicator drop-down of the chart kind shown: the pop-up whose commands go to the host; null when the
    // language tables have none. The caller destroys it.
    HMENU BuildIndicatorMenu();
    void ShowIndicatorMenu();
    // The price-line drop-down (program menu 116, or 199 with traditional captions unless the trading side
    // speaks simplified Chinese) with the chart tool strip's line switches ticked; null when the menu cannot be
    // loaded. The caller destroys it.
    HMENU BuildPriceLineMenu();
    void ShowPriceLineMenu();

    // The toggled look of the tool buttons: the drawing-tool button while the drawing-tool palette shows.
    void UpdateToolChecks();
    // The link button's window rectangle in screen coordinates; empty when the button has no window.
    CRect GetLinkButtonRect() const;
    // The tool tip of a tool id (empty for other ids).
    static CString GetToolTipText(int nID);
    // The 16 x 16 bitmap resource beside a tool's overflow-menu entry, 0 for none.
    static UINT GetMenuBitmap(int nID);
    // A time-share or tick tool's picture when the theme has no image for it: the button's two rows (normal above
    // selected) made from bitmap resource nBitmap, whose 16 x 16 states (one or two) are stacked; each state sits
    // centred on magenta, and a single state serves both rows. FALSE without the resource.
    static BOOL MakeToolRows(UINT nBitmap, CBitmap& rows);
    // The overflow menu of the hidden tools (each with its bitmap as both check marks), the link and side-panel
    // entries; null when empty. The caller destroys it.
    HMENU BuildOverflowMenu();
    // The tool row of a chart kind (null for other kinds).
    std::vector<std::unique_ptr<TitleTool>>* ToolsOfKind(int nKind);

    // The K-line period command of a period code (1..11), 0 when it has none.
    static int PeriodCommandOf(int nPeriod);
    // The K-line period code of a command 1..11, 0 for any other.
    static int PeriodOfCommand(int nCommand);
    // The caption of a period command 1..14 as the drop-down builds it.
    static CString PeriodCaption(int nCommand);

    BOOL m_bShow = TRUE;
    std::map<int, std::map<int, TitleProduct>> m_mapByCode;      // category -> code -> product
    std::map<int, std::multimap<int, TitleProduct>> m_mapBySort; // category -> sort key -> product
    std::map<int, CString> m_mapPeriodItems;
    int m_nHiddenTools = 0;
    int m_nHiddenDropDowns = 0; // drop-downs hidden from the right end of DropDownsOfKind, in the overflow menu
    int m_nToolsLeft = 0;       // where the tool row starts, 3 px after the last drop-down shown
    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CKLineWnd* m_pKLine = nullptr;
    CFenShiWnd* m_pFenShi = nullptr;
    CTickWnd* m_pTick = nullptr;
    CKLineView* m_pHost = nullptr;
    std::vector<int> m_vecLeft;
    CFont m_font;
    TitleButton m_product;
    TitleButton m_period;
    TitleButton m_style;
    TitleButton m_indicators;
    TitleButton m_priceLines;
    TitleButton m_leftPanel;
    TitleButton m_rightPanel;
    TitleButton m_overflow;
    TitleButton m_link;
    std::vector<std::unique_ptr<TitleTool>> m_lstKLineTools;
    std::vector<std::unique_ptr<TitleTool>> m_lstFenShiTools;
    std::vector<std::unique_ptr<TitleTool>> m_lstTickTools;
    BOOL m_bDrawToolBarShown = FALSE; // the drawing-tool palette shows (the host keeps it so)
    UINT m_nTitleMessage = WM_USER + 205;

private:
    int HostKind() const;
    void SetCaption(TitleButton& b, const CString& text);
    void Place(TitleButton& b, RECT rc);
    void Show(TitleButton& b, bool bShow);
    void CreateTools();
    // Points the image buttons and the tools at the current theme's images.
    void ApplyThemeImages();
    // The overflow menu's pick r (command id + 1), dispatched.
    void ShowOverflowMenu();
    // A menu bitmap of GetMenuBitmap, loaded at its first use and kept while menus may show it.
    CBitmap* MenuBitmap(UINT nID);

    std::map<UINT, CBitmap> m_menuBitmaps;
};
