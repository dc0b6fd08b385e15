#pragma once

// CDlgDrawTool: the floating drawing-tool palette of a chart host view. 29 picture buttons in three groups
// ("常用", "进阶", "标记"), a colour swatch button and a close box, painted on a dialog without controls. A press
// on a tool button posts the tool's command to the active chart host view (WM_COMMAND 699 + code, 729 for
// delete-all); the close box posts 697 and hides the palette; the swatch picks the colour of new objects
// (WM_USER+503 to the active chart host view and to the palette's parent).
//
// One tool button shows pressed: the one last pressed, until the view's WM_USER+601 (ClearSelection), the close
// box or, for delete-all, the release. The Snail Calendar button shows pressed exactly while the box is shown
// (g_bSnailCalendarShown); each press of it posts 719. Interface thread only.

#include <array>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "tradectrl/ImageObj.h"
#include "ui/skin/PngButtonEx.h"

class CDlgDrawTool : public CDialog {
public:
    static constexpr UINT IDD = 595;
    static constexpr int kGroups = 3;
    static constexpr int kCodes = 29;
    static constexpr int kWidth = 396;
    static constexpr int kHeight = 78;
    // Palette codes with a meaning of their own.
    static constexpr int kCodeSnailCalendar = 20;
    static constexpr int kCodeDeleteAll = 28;

    CDlgDrawTool();
    ~CDlgDrawTool() override;

    // The palette code of a button (0 for any other pair), its command and its tooltip text number.
    static int GetButtonCode(int nGroup, int nIndex);
    static UINT CommandOfCode(int nCode);
    static UINT TooltipTextOfCode(int nCode);
    // The number of buttons of a group (0 for another group).
    static int ButtonCount(int nGroup);

    // Re-reads the 29 tooltip texts (a language change).
    void LoadTooltips();
    // Re-reads the theme's colours and every picture, then repaints (a skin change).
    void LoadImages();
    // Repaints the pressed button unpressed and forgets the pressed and the hovered button.
    void ClearSelection();
    // ClearSelection on every palette that has a window. The current tool belongs to no one chart host view: a
    // palette's button arms it for whichever chart is drawn on next, and that chart's layer may be the one that
    // spends it, so the pressed button of every palette goes with the tool.
    static void ClearEverySelection();
    // What the close box does: no tool for the active chart, and the palette hides.
    void OnCloseBox();

    // The button at a client point: false over empty space.
    bool HitButton(CPoint pt, int& nGroup, int& nIndex) const;
    const RECT& ButtonRect(int nGroup, int nIndex) const;
    // The header band's rectangle of a group's name, for a client width cx.
    RECT HeaderRect(int nGroup, int cx) const;
    int GetPressedGroup() const { return m_nPressedGroup; }
    int GetPressedIndex() const { return m_nPressedIndex; }
    COLORREF GetSwatchColor() const { return m_btnColor.m_clrSwatch; }
    const CString& GetTooltipText(int nCode) const { return m_tips[static_cast<std::size_t>(nCode)]; }
    CString GetShownTipText() const { return m_strTip; }
    CImageObj& Picture(int nGroup, int nIndex);

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // The colour dialog, overridable so that tests can script it: IDOK or IDCANCEL; the result in cr (unchanged
    // after Cancel).
    virtual INT_PTR RunColorDialog(COLORREF& cr);
    // The question before the delete-all button deletes every drawing of the chart, overridable so that tests can
    // script it: true when the trader answers yes.
    virtual bool AskDeleteAll();

private:
    void Layout(int cx);
    RECT& RectOf(int nGroup, int nIndex);
    void LoadPictures();
    void ApplyColours();
    void PostToChart(UINT message, WPARAM wParam, LPARAM lParam);
    void OnColorButton();
    void RepaintButton(int nGroup, int nIndex);
    bool IsShownPressed(int nGroup, int nIndex) const;

    std::array<CImageObj, 10> m_images0;
    std::array<CImageObj, 12> m_images1;
    std::array<CImageObj, 7> m_images2;
    std::array<RECT, 10> m_rects0{};
    std::array<RECT, 12> m_rects1{};
    std::array<RECT, 7> m_rects2{};
    CPngButtonEx m_btnClose;
    CPngButtonEx m_btnColor;
    RECT m_rcClose{};
    int m_nHoverGroup = -1;
    int m_nHoverIndex = -1;
    int m_nPressedIndex = -1;
    int m_nPressedGroup = -1;
    std::array<CString, kCodes> m_tips;
    CString m_strTip;
    CToolTipCtrl m_toolTip;
    COLORREF m_clrBack = RGB(255, 255, 255);
    COLORREF m_clrFrame = RGB(187, 198, 204);
    COLORREF m_clrHeader = RGB(0, 0, 0);
    COLORREF m_clrLine = RGB(187, 198, 204);

    // Every palette alive, for ClearEverySelection (interface thread only).
    static std::vector<CDlgDrawTool*> s_palettes;
};
