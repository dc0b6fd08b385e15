#pragma once

// The program's skinned message box: CDlgMessage (dialog template 700) and the functions that show it.
//
// RESULTS: the skinned box answers 1 for its first button (OK, or Yes in the Yes/No layout) and for Enter,
// 2 for its second button (Cancel or No) and for Escape, and 8 when it is closed from its caption or system
// menu. It never answers IDYES (6) or IDNO (7): callers test 1, 2 and 8. The platform's plain boxes
// (AfxMessageBox, MessageBox) keep IDYES/IDNO.
//
// Flags follow the system box's type word, but only these bits count: 0x1 or 0x4 two buttons; 0x4 the
// texts "是" and "否" (the language's Yes and No) unless the caller gave both texts; 0x30 = 0x10, 0x20 or 0x30 the
// error, question or warning icon; 0x100 makes the second button the default (it has the focus as the box opens and
// Enter answers it: a question whose first answer cancels an order defaults to the one that keeps it). Interface thread
// only; the box runs its own modal loop.

#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"
#include "ui/skin/PngButtonEx.h"

// Results of the skinned box.
constexpr int MSGBOX_FIRST = 1;
constexpr int MSGBOX_SECOND = 2;
constexpr int MSGBOX_CLOSED = 8;

class CDlgMessage : public CDialog {
public:
    static constexpr UINT IDD = 700;

    // Only when both texts are given do they replace the default button texts (23711 and 23714).
    CDlgMessage(CWnd* pParent = nullptr, LPCTSTR lpszFirstText = nullptr, LPCTSTR lpszSecondText = nullptr);
    ~CDlgMessage() override;

    // Splits the message into lines and computes the window size; resizes the window when it exists.
    void LayoutText();
    // Two buttons (flags 0x1 or 0x4).
    BOOL HasTwoButtons() const;
    // The icon the flags ask for (null for none or a missing resource).
    Gdiplus::Image* GetIcon() const;

    CString m_strCaption;
    CString m_strMessage;
    std::unique_ptr<Gdiplus::Image> m_pIcons[3]; // error 501, question 502, warning 499
    CPngButtonEx m_btnFirst;
    CPngButtonEx m_btnSecond;
    UINT m_nFlags = 0;
    CFont m_fontMessage;
    int m_nHeight = 180;
    int m_nWidth = 400;
    std::vector<CString> m_arrLines;
    CString m_strFirstText;
    CString m_strSecondText;
    BOOL m_bCustomTexts = FALSE;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
};

// The box with the text, the default caption and the flags, owned by hParent (none: the class library's
// choice). Returns 1, 2 or 8 as above, never IDYES/IDNO.
int ShowMessageBox(const CString& strText, UINT nFlags = 0, HWND hParent = nullptr);
// The same with a caption in place of the parent window (an empty caption keeps the default one).
int ShowMessageBox(const CString& strText, UINT nFlags, const CString& strCaption);
// The box with a caption and no parent window. Returns 1, 2 or 8.
int ShowMessageBoxEx(const CString& strText, const CString& strCaption, UINT nFlags = 0);
// The Yes/No layout with the given button texts (both or neither replace the defaults); nUnused is ignored.
// Returns 1, 2 or 8.
int ShowConfirmBox(const CString& strText, const CString& strCaption, UINT nUnused, HWND hParent, LPCTSTR lpszFirstText,
                   LPCTSTR lpszSecondText);
// The string-table text 101 in the box with default flags and no parent (start-up's OLE failure).
int ShowOleInitFailedMessage();
