#pragma once

// CDHtmlDialog: a dialog whose client area is a page. The page is an HTML file of the program folder (the dialog's
// page, or one navigated to later); the dialog keeps its text, replaces the inner HTML of elements by id
// (SetElementHtml: the text is data, never run), and shows it in a browser control over the whole client area.
//
// Clicks are reported by element id: a click on a link around an element with an id, or on a link or element whose
// id the page gives, reaches OnElementClick with that id; a link with any other address reaches OnBeforeNavigate,
// which may cancel it, and otherwise loads it when it is a page of the program folder. Frames are shown by their
// address as a link (the control shows no frames). Interface thread only.

#include <memory>

#include "platform/BrowserCtrl.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CDHtmlDialog : public CDialog {
public:
    // strPageFile: the page, a path under the program folder. The window is made from its template by Create.
    explicit CDHtmlDialog(const CString& strPageFile);
    ~CDHtmlDialog() override;

    BOOL OnInitDialog() override;

    // Loads a page file (a path or a file: URL inside the program folder); FALSE, and the page unchanged, for any
    // other address or a file that cannot be read.
    BOOL Navigate(const CString& strUrl);
    // Replaces the inner HTML of the element with the id; FALSE when the page has no such element.
    BOOL SetElementHtml(const CString& strId, const CString& strHtml);
    // The inner HTML of the element with the id (empty when there is none).
    CString GetElementHtml(const CString& strId) const;
    // The page's whole text as the dialog keeps it.
    CString GetPageSource() const { return m_strSource; }
    // The page file shown.
    CString GetCurrentUrl() const { return m_strUrl; }
    // A click on the element with the id, as the page reports it.
    void ClickElement(const CString& strId);
    // A navigation the page asks for (a link or a script): OnBeforeNavigate first.
    void NavigateFromPage(const CString& strUrl);

    // The inner range [begin, end) of the element with the id in the text; false when there is none.
    static bool FindElement(const CString& strSource, const CString& strId, int& begin, int& end);

protected:
    // A click on an element with an id; TRUE when handled.
    virtual BOOL OnElementClick(const CString& strId);
    // A navigation of the page; set *pbCancel to stop it.
    virtual void OnBeforeNavigate(const CString& strUrl, BOOL* pbCancel);
    // The page of a navigation was loaded.
    virtual void OnDocumentComplete(const CString& strUrl);

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void Render();

    CString m_strPageFile;
    CString m_strUrl;
    CString m_strSource;
    std::unique_ptr<CBrowserCtrl> m_pBrowser;
};
