#pragma once

// CNewPopDlg: the small top-most window of one pushed notice (dialog 585, 300 x 165 pixels at the work area's
// bottom right): the category as caption, the title, three lines of the notice's text and a drawn button that
// opens the notice's link (or the message centre at the notice), reports the click and closes the window.
//
// Its words (caption and button) follow a language switch, and it repaints in the new skin after a theme switch
// (WM_USER+1 codes 23 of the language and 16 of the configuration).
//
// Every open pop-up is in one registry (window handle to object) under a lock. The session controller creates a
// pop-up with new when a notice arrives and none is open, reuses the oldest one otherwise, and on WM_USER+500
// (the pop-up's window handle value in wParam) calls CloseNoticePopup, which destroys and deletes it. Interface
// thread only.

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"

struct MessagePushRecord;

class CNewPopDlg : public CDialog {
public:
    static constexpr UINT IDD = 585;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 165;

    CNewPopDlg();
    ~CNewPopDlg() override;

    // Fills the pop-up from the notice and shows it top-most. The first argument is not used.
    void ShowNotice(const CString& strUnused, const MessagePushRecord& notice);
    // The plain text of a notice's HTML and the button label of the pop-up's language.
    void HtmlToText(const CString& strHtml, CString& strText, CString& strLabel) const;
    // The third line's text: its first 20 characters, cut before a blank at index 11 to 19, and "...".
    static CString ThirdLineText(const CString& strLine);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int m_nMsgId = 0;
    CString m_strTitle;
    CString m_strText;
    CString m_strTime; // the date part of the notice time
    CString m_strLinkLabel;
    CString m_strUrl;
    int m_nIndex = -1; // pop-ups registered when this one initialised
    int m_nLang = 0;   // the language of the pop-up's words
    int m_nSubColumn = 0; // the notice's category
    DWORD m_dwShowTick = 0;

protected:
    void OnPaint() override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnClose() override;

private:
    void DrawTextLines(CDC* pDC);
    // Caption and button label in the language, then a repaint.
    void ApplyLanguage(int nLang);

    CFont m_fontTitle;
    CFont m_fontSmall;
    CFont m_fontText;
    CRgn m_rgnButton;
};

// The registered pop-up shown first (smallest show tick), or null.
CNewPopDlg* FindOldestNoticePopup();
// Destroys and deletes the pop-up of the window; nothing for a null or unknown handle.
void CloseNoticePopup(HWND hWnd);
// Destroys and deletes every registered pop-up.
void CloseAllNoticePopups();
// The caption of the notice's category.
CString GetNoticeCategoryTitle(const MessagePushRecord& notice);
// The caption of a category (subcolumn) in a language (0 to 2; any other value as 0).
CString GetNoticeCategoryTitle(int nSubColumn, int nLang);
