#pragma once

// CDHtmlDialog: a dialog whose client area is a page. The page is an HTML file of the program folder (the dialog's
// page, or one navigated to later), shown in an HTML view over the whole client area; the browser engine starts
// when the dialog is first shown, and what the dialog asks before is applied then, in order.
//
// The dialog keeps the page's text as it set it: SetElementHtml replaces the inner HTML of an element by id there
// and in the page (handed to the page as data, never run as script), GetElementHtml reads it back.
// Clicks reach OnElementClick with the id of each element around the click, innermost first, until one is
// handled; the listener sits on the document, so elements set later report too. Every navigation of the page
// itself reaches OnBeforeNavigate, which may cancel it; one that goes on loads only a page of the program folder.
// Frames load from the program folder and the allowed origins only. Interface thread only.

#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/String.h"

class CHtmlView;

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
    // The inner HTML of the element with the id, as the dialog set it (empty when there is none).
    CString GetElementHtml(const CString& strId) const;
    // The page's whole text as the dialog keeps it.
    CString GetPageSource() const { return m_strSource; }
    // The page file shown.
    CString GetCurrentUrl() const { return m_strUrl; }
    // Runs a script in the page (after the page has loaded).
    void ExecScript(const CString& strScript);
    // Scrolls the page's body to the offset.
    void ScrollBodyTo(int x, int y);
    // The web origins frames of the page may load from.
    void SetAllowedOrigins(const std::vector<CString>& origins);
    // The view showing the page (null before the window exists).
    CHtmlView* GetHtmlView() const;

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

    void OnSize(UINT nType, int cx, int cy) override;

private:
    class PageView;
    friend class PageView;

    CString m_strPageFile;
    CString m_strUrl;
    CString m_strSource;
    std::vector<CString> m_origins;
    std::unique_ptr<PageView> m_pView;
};
