#pragma once

// The command-bar layer of the main frame, our own small toolkit: a frame with a command-bars site
// (CBarFrameWnd::InitCommandBars), a menu bar made from a menu (its pop-ups open on a click or on Alt with the
// mnemonic, run the owner's update handlers first and send their commands to the frame; its window can be
// re-parented into a caption bar), accelerators translated before the frame's messages, a skin manager whose
// palettes are ours (the program folder's toolkit/styles/<skin file>.ini, keyed by the skin's file name), a
// paint manager whose theme recolours the bars, the bars' state saved to UserData/<profile>.ini, a docking-pane
// manager that holds no panes, and the frame's bar layout (control bars docked at the top and the bottom,
// repositioned around the view). docs/command-bars.md says what it offers and what it does not reproduce.
//
// Interface thread only.

#include <memory>
#include <vector>

#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/String.h"
#include "platform/WinApp.h"

// ---- skin manager -------------------------------------------------------------------------------------------

// Colours of a skin palette, by system-colour index (COLOR_*).
class CSkinManager {
public:
    static CSkinManager* GetInstance();

    // Selects the palette named by the skin file (toolkit/styles/<file name>.ini of the program folder, the file
    // name taken without its folder). The skin file itself is not read. FALSE, and the current look kept, when
    // there is no such palette or it holds no colour.
    BOOL LoadSkin(LPCTSTR lpszSkinPath, LPCTSTR lpszIniName);
    // The palette's colour of a system-colour index; the system's own colour where the palette has none.
    COLORREF GetThemeSysColor(int nIndex) const;
    // The file name of the selected skin (empty: none).
    const CString& GetSkinName() const { return m_strSkinName; }
    // The schema's frame borders for a style: none, the frame draws its own.
    CRect GetFrameBorders(DWORD dwStyle, DWORD dwExStyle) const;
    // Where palettes are looked for (default: the program folder's toolkit/styles/).
    void SetStylesFolder(const CString& strFolder) { m_strFolder = strFolder; }
    // Back to no palette.
    void Reset();

private:
    CString m_strFolder;
    CString m_strSkinName;
    std::vector<std::pair<int, COLORREF>> m_colors;
};

// ---- paint manager ------------------------------------------------------------------------------------------

// The bars' colours: a theme number and the metrics taken from the skin palette.
class CBarPaintManager {
public:
    static CBarPaintManager* GetInstance();
    void SetTheme(int nTheme);
    int GetTheme() const { return m_nTheme; }
    // Takes the bars' colours from the skin manager again.
    void RefreshMetrics();

    COLORREF m_clrBarFace = RGB(240, 240, 240);
    COLORREF m_clrBarText = RGB(0, 0, 0);
    COLORREF m_clrHotFace = RGB(0, 120, 215);
    COLORREF m_clrHotText = RGB(255, 255, 255);
    COLORREF m_clrBorder = RGB(160, 160, 160);

private:
    int m_nTheme = 0;
};

// ---- accelerators -------------------------------------------------------------------------------------------

class CShortcutManager {
public:
    // The accelerator table of res/; FALSE when there is none.
    BOOL SetAccelerators(UINT nIDResource);
    // The command of a key message (WM_KEYDOWN / WM_SYSKEYDOWN with the keyboard's modifier state), or 0.
    WORD FindCommand(const MSG* pMsg) const;
    // The command of a key with modifiers (FCONTROL, FSHIFT, FALT), or 0.
    WORD FindCommand(UINT nVirtKey, BYTE modifiers) const;

private:
    const AcceleratorTable* m_pTable = nullptr;
};

// ---- control bars -------------------------------------------------------------------------------------------

// Ids of the frame's bars (the frame repositions the bars of this range).
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800; // 59392
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;  // 59647
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;       // 59393
// Docking sides and abilities of a bar.
constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0800;
constexpr DWORD CBRS_SIZE_FIXED = 0x0004;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
// The docking and floating flags of a command bar (all 31 together: it neither docks nor floats).
constexpr DWORD BAR_FLAGS_ALL = 31;

// A bar docked along the top or the bottom of its frame, laid out by the frame in the order made.
class CControlBar : public CWnd {
public:
    // The height the bar asks for along its side.
    virtual int CalcHeight() const { return m_nHeight; }
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }
    BOOL IsDockedBottom() const { return (m_dwBarStyle & CBRS_ALIGN_BOTTOM) != 0; }
    // Shows or hides the bar and lays the frame out again after the current message (delayed layout).
    void ShowBar(BOOL bShow, BOOL bDelay = TRUE);

    int m_nHeight = 24;
    int m_nMinHeight = 0;

protected:
    DWORD m_dwBarStyle = CBRS_TOP;
};

// A status bar: panes of fixed widths, the stretching pane taking what is left; texts drawn left in each pane.
class CStatusBar : public CControlBar {
public:
    static constexpr UINT SBPS_NORMAL = 0;
    static constexpr UINT SBPS_STRETCH = 0x08000000;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // Panes from ids (their text empty); FALSE for no panes.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    // The pane's rectangle in the bar's client coordinates.
    void GetItemRect(int nIndex, LPRECT lpRect) const;

protected:
    void OnPaint() override;

private:
    struct Pane {
        UINT nID = 0;
        UINT nStyle = 0;
        int cx = 0;
        CString text;
    };
    std::vector<Pane> m_panes;
};

// ---- menu bar -----------------------------------------------------------------------------------------------

// A bar showing the pop-ups of a menu side by side. A click on a title, or Alt with its mnemonic, opens the pop-up
// under it for the frame: the frame's update handlers run first (WM_INITMENUPOPUP) and the chosen command goes
// to the frame as WM_COMMAND. The menu is not owned: whoever hands it over keeps it alive.
class CMenuBar : public CWnd {
public:
    static constexpr int kBarHeight = 22;

    BOOL Create(CWnd* pFrame, LPCTSTR lpszTitle);
    void SetMenu(HMENU hMenu);
    HMENU GetMenu() const { return m_hMenu; }
    const CString& GetTitle() const { return m_strTitle; }
    // The docking and floating flags (BAR_FLAGS_ALL: none of them) and the gripper.
    void SetFlags(DWORD dwRemove, DWORD dwAdd) { m_dwFlags = (m_dwFlags & ~dwRemove) | dwAdd; }
    DWORD GetFlags() const { return m_dwFlags; }
    void ShowGripper(BOOL bShow) { m_bGripper = bShow; }
    BOOL HasGripper() const { return m_bGripper; }

    int GetItemCount() const;
    // The title of a pop-up, in the bar's client coordinates.
    CRect GetItemRect(int nIndex) const;
    // The pop-up whose title is under the point, or -1.
    int HitTest(CPoint point) const;
    // The pop-up whose title carries the mnemonic (the letter after '&'), or -1.
    int FindMnemonic(TCHAR ch) const;
    // Opens pop-up nIndex under its title and waits until it closes; TRUE when a command was chosen.
    BOOL TrackPopup(int nIndex);
    int GetHotItem() const { return m_nHot; }

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    CString ItemText(int nIndex) const;

    CWnd* m_pFrame = nullptr;
    HMENU m_hMenu = nullptr;
    CString m_strTitle;
    DWORD m_dwFlags = 0;
    BOOL m_bGripper = TRUE;
    int m_nHot = -1;
};

// ---- the site -----------------------------------------------------------------------------------------------

class CCommandBars {
public:
    explicit CCommandBars(CWnd* pFrame) : m_pFrame(pFrame) {}

    // The menu bar from a menu resource (or the menu given), with its title; null when the menu cannot be made.
    CMenuBar* SetMenu(UINT nIDResource, LPCTSTR lpszTitle);
    CMenuBar* GetMenuBar() const { return m_pMenuBar.get(); }
    CShortcutManager* GetShortcutManager() { return &m_shortcuts; }
    CBarPaintManager* GetPaintManager() const { return CBarPaintManager::GetInstance(); }
    // Repaints every bar.
    void RedrawCommandBars();

private:
    CWnd* m_pFrame;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    CMenu m_menuResource; // the resource menu the bar was made from, until the owner hands over another
    CShortcutManager m_shortcuts;
};

// The frame's docking-pane manager: the program creates no docking panes, so it holds none.
class CDockingPaneManager {
public:
    // Whether the window is a docking pane's mini frame: never.
    BOOL IsMiniFrame(HWND) const { return FALSE; }
    int GetPaneCount() const { return 0; }
};

// ---- the frame ----------------------------------------------------------------------------------------------

class CBarFrameWnd : public CFrameWnd {
public:
    CBarFrameWnd();
    ~CBarFrameWnd() override;

    // The command-bars site; FALSE when it exists already.
    BOOL InitCommandBars();
    CCommandBars* GetCommandBars() const { return m_pCommandBars.get(); }
    CShortcutManager* GetShortcutManager() { return m_pCommandBars ? m_pCommandBars->GetShortcutManager() : nullptr; }
    CDockingPaneManager* GetDockingPaneManager() { return &m_paneManager; }
    // Stores each bar's visibility and place under the profile name in UserData/<profile>.ini of the program
    // folder; FALSE when the file cannot be written.
    BOOL SaveCommandBars(LPCTSTR lpszProfileName);
    static CString CommandBarsFile(LPCTSTR lpszProfileName);

    // Bars docked in the frame (the frame does not own them).
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // Lays the visible bars of the id range out along their sides and gives the view what is left.
    void RepositionBars(UINT nIDFirst, UINT nIDLast);
    // Lays the frame out again after the current message.
    void DelayRecalcLayout();
    void RecalcLayout(BOOL bNotify = TRUE) override;
    // The part of the client area that the view gets.
    CRect GetViewRect() const { return m_rcView; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Runs the update handlers of the pop-up's items (CCmdUI) before it opens.
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

private:
    std::unique_ptr<CCommandBars> m_pCommandBars;
    CDockingPaneManager m_paneManager;
    std::vector<CControlBar*> m_bars;
    CRect m_rcView;
    BOOL m_bLayoutPending = FALSE;
};
