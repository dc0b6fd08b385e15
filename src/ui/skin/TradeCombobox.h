#pragma once

// CTradeCombobox: the editable combo box for prices and lot sizes. In numeric mode every change of the text is
// checked as a whole against the number format (the characters the mode admits, one decimal point, at most
// the given decimals, the value range, no leading zeros); a text that breaks it is replaced by the last valid
// text. It paints itself flat in the owner's colours when custom colours are on, and reports changes by
// posting the owner's message to the parent or through a handler. Owners set the members directly after
// creation. Interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/String.h"

// Told of a combo box's changes instead of its parent; both receive the box's control id.
class ITradeComboboxMessageHandler {
public:
    virtual ~ITradeComboboxMessageHandler() = default;
    virtual void OnComboChange(int nControlId) = 0;
    virtual void OnComboKillFocus(int nControlId) = 0;
};

class CTradeCombobox : public CComboBox {
public:
    static constexpr DWORD kStyleBit2000 = 0x2000;
    static constexpr UINT kImageListBitmap = 484;

    CTradeCombobox();
    ~CTradeCombobox() override;

    // Background and text colours (with a new background brush), then the frame colour (with a new frame
    // brush) and the fourth colour.
    void SetColors(COLORREF clrBackground, COLORREF clrText, COLORREF clrFrame, COLORREF clrFourth);

    // Whether the text passes the character rule of the box's mode: every character when the box is not
    // numeric; letters and digits in alphanumeric mode (anything when the style has 0x2000); else digits and
    // the decimal point (refused when the point is allowed with 0 decimals).
    BOOL IsTextAdmitted(const CString& strText) const;
    // The same rule for one typed character (backspace, code 8, is always admitted in numeric mode).
    BOOL IsCharAdmitted(char16_t ch) const;

    int m_bNumeric = 0;
    int m_bAllowDot = 0;
    double m_dMax = 0.0;
    double m_dMin = 0.0;
    int m_nDecimals = 0;
    UINT m_nNotifyMessage = 0; // posted to the parent on a change; 0: none
    int m_bAlphanumeric = 0;
    int m_bAcceptMouse = 1;
    COLORREF m_clrText = RGB(255, 255, 255);
    COLORREF m_clrBackground = RGB(42, 42, 43);
    CBrush m_brBackground;
    COLORREF m_clrFrame = RGB(76, 76, 76);
    COLORREF m_clrFourth = 0;
    CBrush m_brFrame;
    ITradeComboboxMessageHandler* m_pHandler = nullptr; // not owned
    CImageList m_ImageList;
    CString m_strLastValid;
    int m_bSettingText = 0;
    int m_bCustomColors = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnKillFocus(CWnd* pNewWnd) override;

    // CBN_EDITCHANGE: the numeric checks of the new text.
    void OnEditChange();
    // CBN_SELCHANGE: TRUE when the notification is consumed (a handler is set).
    BOOL OnSelChange();
    void ReportChange();
    void RefreshChildColors();
    // Writes the text with the setting-text flag raised.
    void WriteText(const CString& strText);
    // The last valid text back into the box.
    void PutBack();
    // PutBack, then the box disabled and enabled again (which drops the keyboard focus).
    void RejectAndDrop();
};
