#pragma once

// CQDStatusBar: the main frame's status bar along the bottom (control id 59393). From left to right: the latest
// trade-event message (icon, time, text), the client text of the configuration, the disclaimer link, the
// connection icon (a click opens the server speed test, its tip says whether the trade side is connected), the
// server clock in the display time zone and the time-zone box. It also keeps the name of the current layout
// page (WM_USER+10) for the page manager.
//
// One bar exists: the constructor makes it the target of the static message operations, which the session
// controller calls for every trade-event record. Interface thread only.

#include <cstdint>
#include <string>

#include "platform/CommandBars.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "tradectrl/ImageObj.h"
#include "tradectrl/TradeComboboxEx.h"

struct TradeRowInfo;

constexpr UINT WM_STATUSBAR_PAGE_NAME = WM_USER + 10;    // lParam: the page name (LPCTSTR)
constexpr UINT WM_STATUSBAR_CLEAR_TICKER = WM_USER + 198; // no ticker band is kept: answered and ignored
constexpr UINT WM_STATUSBAR_REPAINT = 1925;               // repaints the whole bar (consumed in PreTranslateMessage)

class CQDStatusBar : public CStatusBar {
public:
    static constexpr int kHeight = 30;
    static constexpr int kIconPaneWidth = 20;
    static constexpr int kZonePaneWidth = 132; // the least; wider when the longest zone name needs it
    static constexpr UINT kZoneBoxId = 3103;
    static constexpr UINT_PTR kTimerClock = 1;
    static constexpr UINT_PTR kTimerConnection = 3;
    static constexpr UINT_PTR kTimerIdle = 4;
    static constexpr UINT_PTR kTimerZoneSkin = 5;
    static constexpr UINT_PTR kConnectionTool = 1;
    static constexpr int kZoneCount = 25; // GMT-12 to GMT+12
    static constexpr COLORREF kLightZoneBack = 0xDEDEDE;

    // The areas the bar draws and answers the mouse in (client coordinates, see Layout).
    enum Area { kMessageIcon, kMessageTime, kMessageText, kClientText, kLink, kConnection, kClock, kZoneBox, kGrip,
                kAreaCount };

    CQDStatusBar();
    ~CQDStatusBar() override;

    // The panes, the timers and the data-change registrations; FALSE (one log line) when the bar has no window or
    // the panes cannot be set.
    BOOL Init();
    // The current layout page's name (the latest page under its text of the language).
    const CString& GetPageName() const { return m_strPageName; }

    // ---- trade-event messages (the session controller's calls) ----
    static void ClearMessageText();
    static void ShowMessageRecord(const TradeRowInfo& record);
    // The shown text again under the product-name display mode now in force.
    static void RefreshMessageRecord();
    // The time-zone box shows the display time zone: when it does not, that zone is selected and applied.
    static void SyncTimeZone();
    CTradeComboboxEx& GetZoneBox() { return m_wndZone; }
    // The time-zone pane's width: the longest zone name whole beside the box's drop button, and the grip.
    int GetZonePaneWidth() const { return m_nZonePaneWidth; }
    const CString& GetMessageTime() const { return m_strMessageTime; }
    const CString& GetMessageText() const { return m_strMessageText; }
    const std::string& GetMessageSymbol() const { return m_strMessageSymbol; }

    // When text begins with one of the product's names that is not the name the interface shows now (the
    // product-name mode's, CTradeMessageCenter::ProductNameIn), that name is replaced by it. TRUE when it changed.
    static BOOL SwapSymbolName(CString& text, const std::string& symbol);
    // The clock's text of a server time in the display time zone ("0" fields for time 0).
    static CString FormatClock(std::int64_t serverTime);
    // The trade side is logged in but its server connection is down.
    static bool IsTradeServerLost();
    // The connection icon shows "connected": the trade side is logged in or logging in, its data server is
    // connected, and the session controller has no window or is logged in on its trade channel.
    static BOOL IsConnectionGood();

    // How far the parts beside the message gave way to leave the message text its room (a narrow bar), each stage
    // keeping those before it: none, the gap before the client text, the client text's spare width, the client text,
    // the clock's date, the message time's date.
    enum Stage { kStageWide, kStageNoGap, kStageTightClientText, kStageNoClientText, kStageShortClock,
                 kStageShortMessageTime };
    int GetLayoutStage() const { return m_layout.stage; }

    CRect GetAreaRect(Area area) const { return m_rcArea[area]; }
    BOOL IsLinkHovered() const { return m_bHover; }
    // Text number of the connection tip now (connected or lost).
    UINT GetConnectionTipText() const { return m_nTipText; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The dialogs the connection icon and the link open (modal); tests replace them.
    virtual void OpenSpeedTest();
    virtual void OpenDisclaimer();
    // The connection tip window over a lost connection.
    virtual void ShowNetTip();

private:
    LRESULT OnDataNotify(WPARAM nCode);
    void SetPageName(const CString& strName);
    void UpdateConnectionTip();
    void InvalidateArea(Area area, BOOL bErase = TRUE);
    // The zone box's skin for the colour theme now in force.
    void SkinZoneBox();
    // The theme's status-bar background stretched over rc in nParts equal pieces side by side.
    void DrawBackground(CDC& dc, const CRect& rc, int nParts);
    void DrawTransparentBitmap(CDC& dc, CBitmap& bitmap, int x, int y);

    // Pane 0's parts at a client width: the stage reached, the clock pane's width, the message text's ends and the
    // client text's (both 0 once it gave way).
    struct Layout {
        int stage = kStageWide;
        int clockWidth = 0;
        int textLeft = 0;
        int textRight = 0;
        int clientLeft = 0;
        int clientRight = 0;
    };
    Layout LayOut(int nClientWidth, int nMessageWidth) const;
    // The clock pane's width and the areas for the bar's width and message now.
    void PlaceAreas();
    // The message text's drawn width (0 without a message).
    int MessageTextWidth();
    void MessageChanged();

    CFont m_fontLink;    // 12 px weight 520, underlined
    CFont m_fontText;    // 12 px weight 520: client text and clock
    CFont m_fontMessage; // 12 px normal: message time and text
    CBitmap m_bmpLink;   // 384, magenta keyed
    CBitmap m_bmpGrip;   // 418, magenta keyed
    CImageObj m_imgMessage[2];     // dark 500, light 592
    CImageObj m_imgConnection[4];  // dark good 594, dark lost 593, light good 597, light lost 596
    CRect m_rcArea[kAreaCount];
    BOOL m_bHover = FALSE;
    BOOL m_bTracking = FALSE;
    CToolTipCtrl m_tip;
    CTradeComboboxEx m_wndZone;
    UINT m_nTipText = 0;
    int m_nClockWidth = 0;      // the clock pane with the date
    int m_nShortClockWidth = 0; // with the time of day only
    int m_nShortTimeWidth = 0;  // the message time's area with the time of day only
    int m_nClientTextWidth = 0; // the client text in its font
    Layout m_layout;
    int m_nZonePaneWidth = kZonePaneWidth;
    void FillZoneBox(); // the zones' names in the interface's language, the display zone chosen
    int m_nSkinTheme = -1; // the colour theme the zone box was last skinned for
    CString m_strMessageTime;
    CString m_strMessageText;
    std::string m_strMessageSymbol;
    CString m_strPageName;
};
