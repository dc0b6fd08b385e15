#pragma once

// CQDToolBar: the main window's tool bar, a row of flat buttons with a small picture and a caption right of it,
// all taken from the server file's [COMMONTOOLBAR] section (captions: "buttonname" simplified Chinese, "buttonnamet"
// traditional Chinese when given, "buttonnamew" the other languages). Buttons that do not fit the frame's width are
// hidden and offered in a pop-up behind the last button (the overflow button, command 33430); hidden buttons come back
// in ascending command order as room returns. The bar keeps the index of the current button (the chart period in force)
// and tells the main view. There is one tool bar in the program, reached through the static operations. Interface
// thread only.

#include <map>
#include <memory>
#include <vector>

#include "platform/Menu.h"
#include "platform/ToolBar.h"

class CFrameWnd;

class CQDToolBar : public CToolBar {
public:
    static constexpr UINT kOverflowCommand = 33430;
    static constexpr UINT kPeriodCommand = 33479;
    static constexpr int kOverflowWidth = 30;
    static constexpr int kNoFitBelow = 115;    // narrower clients fit nothing
    static constexpr int kReservedWidth = 225; // the part of the client that is not for buttons
    static constexpr int kStartIndex = 15;

    struct OverflowEntry {
        UINT nID = 0;
        CRect rect;
        CString caption;
    };

    CQDToolBar();
    ~CQDToolBar() override;

    // The frame's top tool bar; FALSE when the window cannot be made.
    BOOL Create(CFrameWnd* pFrame);
    // Rebuilds the buttons from the server file's [COMMONTOOLBAR] section.
    void LoadButtons();
    // After a login: buttons again, fitted to the width, in the look of the configured theme.
    static void Rebuild();
    // Every button's picture from its light (bLight) or dark image; magenta is transparent.
    void ApplyTheme(BOOL bLight);
    static void SetCurrentCommand(UINT nCommand);
    static void RestoreCurrentCommand();
    // Captions of the current language (no fitting again).
    static void ResetCaptions();
    static CQDToolBar* GetInstance() { return s_pToolBar; }

    // Fitting to a client width: the budget, then hiding from the first button that does not fit and showing
    // hidden ones again in ascending command order while they fit.
    void FitToWidth(int nClientWidth);
    int GetBudget() const { return m_nBudget; }
    const std::map<UINT, OverflowEntry>& GetOverflow() const { return m_overflow; }
    BOOL HasOverflow() const { return m_bOverflow; }
    // The overflow pop-up under the overflow button; the chosen command goes to the owner.
    void ShowOverflowMenu();
    // Fills the pop-up of the hidden buttons (ascending command order).
    void BuildOverflowMenu(CMenu& menu);

    // The main view's current period as the tool bar's index and the period command re-issued (command 33479);
    // FALSE for a period without a button.
    static BOOL PeriodButton(int nPeriod, int& nIndex, UINT& nCommand);
    // Command 33479: with a chart host active, the main view gets the command of the row of its K-line period and
    // the row's button becomes current. FALSE when nothing was sent (no bar, no main view, no active chart host,
    // or a period without a row).
    static BOOL OnPeriodCommand();

    const std::vector<UINT>& GetIds() const { return m_ids; }
    const std::vector<CString>& GetCaptions() const { return m_captions; }
    const std::vector<CString>& GetSecondCaptions() const { return m_captionsW; }
    const std::vector<CString>& GetImagePaths(BOOL bLight) const { return bLight ? m_lightImages : m_darkImages; }
    int GetCurrentIndex() const { return m_nCurrent; }

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    int ButtonWidth(int nIndex, CDC* pDC) const override;

private:
    void Collapse();
    void Restore();
    void ApplyCaptions();
    CString CaptionOf(int nIndex) const;
    int CaptionWidth(const CString& caption) const;
    void TellMainView();

    static CQDToolBar* s_pToolBar;

    std::vector<UINT> m_ids;
    std::vector<CString> m_captions;
    std::vector<CString> m_captionsW;
    std::vector<CString> m_captionsT; // traditional Chinese ("buttonnamet" keys), empty where the file has none
    std::vector<CRect> m_rects;
    std::vector<CString> m_lightImages;
    std::vector<CString> m_darkImages;
    std::vector<std::unique_ptr<CBitmap>> m_bitmaps;
    CImageList m_imageList;
    std::map<UINT, OverflowEntry> m_overflow;
    BOOL m_bOverflow = FALSE;
    CRect m_rcOverflow;
    int m_nBudget = 0;
    int m_nCurrent = kStartIndex;
    int m_nSaved = kStartIndex;
    int m_nPressedIndex = -1;
    BOOL m_bPressed = FALSE;
    BOOL m_bMouseTracking = FALSE;
    CFont m_font;
};
