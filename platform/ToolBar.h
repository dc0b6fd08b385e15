#pragma once

// Tool bars of the command-bar layer: a row (or rows) of buttons with images from an image list and optional
// captions right of the images (the list style), docked along the top of a CBarFrameWnd or floating in a small
// frame of its own. Buttons come from a tool-bar resource of res/ (ids and a picture strip) or from a list of
// ids; they can be hidden, wrapped (a new row starts after them) and pressed (TB_PRESSBUTTON). A click sends the
// button's command to the owner as WM_COMMAND; with CBRS_TOOLTIPS the tip of the button under the pointer is asked
// from the owner with WM_NOTIFY TTN_NEEDTEXTW, the resource text of the command being the default.
//
// Interface thread only.

#include <functional>
#include <vector>

#include "platform/CommandBars.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/ToolBarResource.h"

// Tool-bar control styles.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;
// Bar styles beyond those of CommandBars.h.
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0002;
constexpr DWORD CBRS_FLOATING = 0x0001;
// Button styles (GetButtonStyle / SetButtonStyle).
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_AUTOSIZE = 0x0010;
constexpr UINT TBBS_PRESSED = 0x00020000;
constexpr UINT TBBS_HIDDEN = 0x00080000;
constexpr UINT TBBS_WRAPPED = 0x00200000;
// Messages of the tool-bar control.
constexpr UINT TB_PRESSBUTTON = WM_USER + 3; // wParam the command, LOWORD(lParam) pressed or not

// The tip text asked of the owner (WM_NOTIFY, idFrom = the button's command). The owner sets lpszText (kept by the
// caller only until the handler returns, so it copies it into szText when it cannot keep it alive) or szText.
constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(-530);
struct NMTTDISPINFOW {
    NMHDR hdr;
    LPCTSTR lpszText;
    char16_t szText[80];
    UINT uFlags;
};

class CFloatBarFrame;

class CToolBar : public CControlBar {
public:
    static constexpr int kSeparatorWidth = 8;
    static constexpr int kListTextGap = 30; // a list-style button with a caption: its text extent + this

    CToolBar();
    ~CToolBar() override;

    // A child bar of the parent, docked at the top unless the style says CBRS_ALIGN_BOTTOM. The frame lays it out.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_CONTROLBAR_FIRST);
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                UINT nID = AFX_IDW_CONTROLBAR_FIRST) {
        return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
    }

    // The buttons and images of tool-bar resource nIDResource; FALSE (buttons unchanged) when there is none.
    BOOL LoadToolBar(UINT nIDResource);
    // Buttons from ids (0 = separator); image i goes to the i-th button that is not a separator. A null array
    // makes nIDCount empty buttons, to be set with SetButtonInfo.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    CSize GetButtonSize() const { return m_sizeButton; }
    CSize GetImageSize() const { return m_sizeImage; }
    DWORD GetControlStyle() const { return m_dwCtrlStyle; }
    void ModifyControlStyle(DWORD dwRemove, DWORD dwAdd) { m_dwCtrlStyle = (m_dwCtrlStyle & ~dwRemove) | dwAdd; }

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
    CString GetButtonText(int nIndex) const;
    // Hides or shows the button of the command; FALSE when there is none.
    BOOL HideButton(UINT nID, BOOL bHide = TRUE);
    BOOL IsButtonHidden(UINT nID) const;
    BOOL IsButtonPressed(UINT nID) const;
    // The button's rectangle in the bar's client coordinates (empty for a hidden button).
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    // The button under a client point, or -1 (separators and hidden buttons are never hit).
    int HitTest(CPoint point) const;

    // The images (not owned; the owner keeps the list alive while the bar uses it).
    void SetImageList(CImageList* pImageList) { m_pImageList = pImageList; }
    CImageList* GetImageList() const { return m_pImageList ? m_pImageList : m_ownImages.get(); }

    // Where commands and tip requests go (default: the frame the bar was made in).
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    CWnd* GetBarOwner() const;
    // The tip of button nIndex as the owner gives it (TTN_NEEDTEXTW), else the command's resource text after its
    // "\n", else empty.
    CString GetTipText(int nIndex) const;

    // Lays the buttons out in rows (a wrapped button ends its row) and answers the size they take.
    CSize CalcLayout();
    int CalcHeight() const override;

    // Floating: the small frame the bar sits in once floated (null while docked).
    CFloatBarFrame* GetFloatingFrame() const { return m_pFloatFrame.get(); }
    BOOL IsFloating() const { return m_pFloatFrame != nullptr; }
    // Moves the bar into a floating frame whose client top-left is at the screen point; the frame shows as the
    // bar does.
    void Float(CPoint ptScreen);
    // Shows or hides the bar, or its floating frame.
    void ShowBar(BOOL bShow, BOOL bDelay = TRUE);
    BOOL IsBarVisible() const;
    // The docking sides the bar accepts (0: it never docks).
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    DWORD GetDockingStyle() const { return m_dwDockStyle; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnSize(UINT nType, int cx, int cy) override;

    // Draws button nIndex (face, image, caption) at its rectangle; the bar's own look.
    virtual void DrawButton(CDC* pDC, int nIndex, bool bHot, bool bPressed);
    // The width a button takes in the layout.
    virtual int ButtonWidth(int nIndex, CDC* pDC) const;

    struct Button {
        UINT nID = 0;
        UINT nStyle = TBBS_BUTTON;
        int iImage = -1;
        CString text;
        CRect rect;
    };
    std::vector<Button> m_buttons;
    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    DWORD m_dwCtrlStyle = TBSTYLE_FLAT;
    int m_nHot = -1;
    int m_nPressed = -1;
    BOOL m_bTracking = FALSE;

private:
    void UpdateTip(int nIndex);

    CImageList* m_pImageList = nullptr;
    std::unique_ptr<CImageList> m_ownImages;
    CWnd* m_pOwner = nullptr;
    std::unique_ptr<CFloatBarFrame> m_pFloatFrame;
    std::unique_ptr<CToolTipCtrl> m_pTip;
    DWORD m_dwDockStyle = CBRS_ALIGN_ANY;
    int m_nTipButton = -1;
};

// The small frame of a floating tool bar: a tool window with the bar's title whose client area is the bar. Its
// window procedure can be hooked: the hook sees every message first and passes it on (maybe changed) through the
// procedure it was given. WM_CLOSE hides the frame.
class CFloatBarFrame : public CWnd {
public:
    using NextProc = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
    using FrameProc = std::function<LRESULT(CFloatBarFrame*, UINT, WPARAM, LPARAM, const NextProc&)>;

    explicit CFloatBarFrame(CToolBar* pBar) : m_pBar(pBar) {}
    BOOL Create(CWnd* pOwner, CPoint ptScreen);
    // The bar's size changed: the frame fits around it.
    void FitBar(CSize size);
    // Puts a procedure in front of the frame's own; answers the one it replaced (empty for none).
    FrameProc SubclassFrameProc(FrameProc proc);
    CToolBar* GetBar() const { return m_pBar; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OwnProc(UINT message, WPARAM wParam, LPARAM lParam);

    CToolBar* m_pBar;
    FrameProc m_proc;
    bool m_bInProc = false;
};
