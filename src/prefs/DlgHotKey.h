#pragma once

// CDlgHotKey: the hot-key settings (template 182), modal. Two drawn tabs: a grid of the configuration's hot keys
// (function name, key text; only the key column edits) and a help page describing the default keys. A typed key is
// checked against the key grammar (NormalizeHotKeyText), shown in upper case, and refused when another function
// already has it; an empty key is always accepted. OK copies the grid's key texts into the configuration's records
// (the program's key handling uses them at once) and stores them at once; Cancel changes nothing.
// Interface thread only.

#include "core/HotKey.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/PngButtonEx.h"
#include "web/QDHtmlView.h"

// Checks a typed key text and puts it in its stored form: trimmed, upper case, "MODIFIER+KEY" without blanks
// around the "+". The forms taken: CTRL, ALT or SHIFT with a digit, a letter or F1-F12; a digit or letter with
// ENTER; F1-F12 or ESC alone. An empty (or blank) text is valid and stays as typed. FALSE leaves the text alone.
bool NormalizeHotKeyText(CString& strText);

class CDlgHotKey : public CDialog {
public:
    static constexpr UINT IDD = 182;
    enum : UINT { IDC_TABS = 1027, IDC_HELP_PAGE = 2034, IDC_GRID = 33464 };
    static constexpr UINT WM_CONFIRM = WM_USER + 111;
    static constexpr UINT WM_CANCEL_BUTTON = WM_USER + 112;

    explicit CDlgHotKey(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // IDOK: the same as the OK button.
    void OnOK() override;

    void SetupGrid();
    void FillHotKeys();
    void AddHotKeyRow(HotKeyRecord* pRecord);
    // The grid's end of an edit: 0 accepts the text, -1 refuses it (the grid puts the previous text back).
    LRESULT OnEndEdit(int nRow, int nCol);
    void OnConfirm();
    // Shows the grid (0) or the help page (1).
    void ShowTab(int nTab);

    // The help page of the interface language, relative to the program folder.
    static CString HelpPage(int nLanguage);

    CGridCtrl m_grid;
    CFont m_font;
    LOGFONTW m_logFont{};
    CCjrlView m_helpView;
    CRect m_rcTabs[2];
    CRect m_rcContent;
    int m_nHoverTab = -1;
    int m_nCurTab = 0;
    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

private:
    void SkinButton(CPngButtonEx& button);
    int TabAt(CPoint point) const;
};
