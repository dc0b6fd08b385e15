#pragma once

// CBrowserCtrl: a child control that shows a page: it navigates to an address, tells its parent when the page is
// complete (WM_NOTIFY BRN_DOCUMENTCOMPLETE), and passes its mouse input through the normal message path first
// (PreTranslateMessage of its window and its parents), so that an owner can swallow a button: a swallowed right
// button shows no context menu. It opens no new windows and starts no downloads. A dialog's control (a STATIC of
// the template) is taken over with SubclassDlgItem.
//
// This build shows local HTML pages and the pictures they name (file addresses); an address of another scheme is
// refused and leaves the page empty. Interface thread only.

#include <memory>

#include "platform/Controls.h"
#include "platform/String.h"

class QObject;

// WM_NOTIFY code of a finished navigation (the NMHDR's idFrom is the control's id).
constexpr UINT BRN_DOCUMENTCOMPLETE = 0u - 900u;

class CBrowserCtrl : public CControlWnd {
public:
    CBrowserCtrl();
    ~CBrowserCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Shows the page of the address ("file:///..." or a plain path). FALSE for an address it cannot show.
    BOOL Navigate(const CString& strUrl);
    // The address of the page shown (empty before the first navigation).
    CString GetLocationURL() const { return m_strLocation; }
    // TRUE once the page of the last navigation is complete.
    BOOL IsDocumentComplete() const { return m_bComplete; }
    // The page's text as shown (tests, accessibility).
    CString GetPageText() const;

    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"BrowserCtrl"; }

private:
    CString m_strLocation;
    BOOL m_bComplete = FALSE;
    // The filter that routes the page's mouse buttons; it goes with the control.
    std::unique_ptr<QObject> m_mouseRoute;
};
