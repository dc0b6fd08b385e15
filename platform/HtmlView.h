#pragma once

// CHtmlView: a child control showing web pages in the browser engine.
//
// The engine starts with the first view shown (its library is loaded then): until then a view keeps what its host asks (navigations, element
// HTML, scripts) and applies it in order once it is shown; while a page loads, later requests wait for it.
// Every navigation of the page and its frames reaches OnBeforeNavigate2, which may cancel it. Pages, frames and
// everything they fetch come only from the program folder, about:blank and the origins the host allows; anything
// else is blocked with one log line per page, and a link clicked there goes to OnBlockedLink.
//
// Link clicks: with link capture on, a click inside an anchor is cancelled and its resolved href is posted to the
// view as WM_HTMLVIEW_CLICKLINK (an anchor without href hands nothing; a click outside any anchor keeps its
// default). With element clicks on, a click reports the ids of the elements around its target to OnElementClick.
// A page reaches the program only through these clicks and the window.external methods its host names.
// The view is silent (console messages and script errors dropped); alerts and confirmations go to
// OnShowMessage. Where the engine cannot start (see BrowserEngineRootProblem; its library or helper program
// missing), the view shows a page of the program folder as text and any other address with the reason, the log
// names the reason, and scripts answer empty. Interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/String.h"

// A link clicked on the page: wParam is a CString* the receiver takes and deletes; lParam is 0.
constexpr UINT WM_HTMLVIEW_CLICKLINK = 9880;

// Navigate2 flags.
constexpr DWORD navNoHistory = 0x02;
constexpr DWORD navNoReadFromCache = 0x04;
constexpr DWORD navNoWriteToCache = 0x08;

// The folder the engine keeps its profile in (cookies, storage); set before the first view is shown. Without one
// the profile lives in memory only.
void SetBrowserProfileFolder(const CString& strFolder);
// TRUE once the engine has been started in this process.
BOOL IsBrowserEngineStarted();
// Called before each attempt to load the engine (until one succeeds): the program saves there what it must not lose
// should the engine take the process down.
void SetBeforeBrowserEngineStart(void (*hook)());
// Why the engine did not start, for the words a view shows in its place.
enum class BrowserEngineProblem { RootWithoutSandbox, HelperMissing, LibraryNotLoaded, LibraryWithoutEntry };
// The words shown for a problem in the interface's language (strDetail: the program, library or entry it names);
// an empty answer keeps the log's English words. The program sets it from its language tables.
using BrowserProblemWords = CString (*)(BrowserEngineProblem problem, const CString& strDetail);
void SetBrowserProblemWords(BrowserProblemWords words);
// Why the engine cannot start for a process (bRoot: run as root) with the sandbox variable, the engine's flags
// variable and the arguments given, or empty: as root it ends the process unless its sandbox is switched off
// (QTWEBENGINE_DISABLE_SANDBOX set, or --no-sandbox among the flags or the arguments).
CString BrowserEngineRootProblem(BOOL bRoot, const char* pszDisableSandbox, const char* pszChromiumFlags,
                                 const std::vector<std::string>& args);

// What a right-click on a page shows under a view's context-menu policy (m_nContextMenuMode), given whether text
// is selected and whether the click is in an editable field.
enum class HtmlContextMenu { None, Engine, Custom };
HtmlContextMenu ChooseHtmlContextMenu(int nMode, BOOL bSelection, BOOL bEditable);

class CHtmlView : public CControlWnd {
public:
    CHtmlView();
    ~CHtmlView() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Loads the address (a web address, a file: URL or a path). navNoReadFromCache and navNoWriteToCache load it
    // past the cache; navNoHistory leaves no history entry.
    void Navigate2(const CString& strUrl, DWORD dwFlags = 0);
    void Stop();
    // Runs the script in the page (in a world of its own, sharing the document); done gets its result as text.
    void ExecScript(const CString& strScript, std::function<void(const CString&)> done = {});
    // Replaces the inner HTML of the element with the id; the text is handed to the page as data.
    void SetElementHtml(const CString& strId, const CString& strHtml);
    // Scrolls the page's body to the offset.
    void ScrollBodyTo(int x, int y);

    // The origins ("scheme://host[:port]") the page may load from besides the program folder.
    void SetAllowedOrigins(const std::vector<CString>& origins);
    // TRUE when the address may be loaded: the program folder, about:blank or an allowed origin.
    BOOL IsAllowedAddress(const CString& strUrl) const;
    // The methods a page may call on window.external (set before the first page).
    void SetExternalMethods(const std::vector<CString>& names);
    // Link capture (on by default) and element-click reports (off by default); set before the first page.
    void SetClickRouting(BOOL bCaptureLinks, BOOL bReportElementClicks);

    // Prints the page: to the default printer, or to a PDF when the machine has none (then the file
    // strPdfFile, else "print/<name>.pdf" in the program folder). FALSE when nothing could be started.
    BOOL PrintPage(const CString& strPdfFile = CString());

    CString GetLocationURL() const;
    BOOL IsDocumentComplete() const;
    // TRUE once this view's page exists in the engine (it has been shown).
    BOOL IsEngineStarted() const;
    // The text the view shows in the engine's place when the engine could not start (empty otherwise).
    CString GetShownText() const;
    // Requests waiting for the view to be shown or for a page to load.
    int GetPendingCount() const;

    // The context-menu policy: 0 none; 1 the engine's menu; 2 the engine's menu over a selection or an editable
    // field only; 3 the engine's menu over a selection, OnCustomContextMenu elsewhere.
    int m_nContextMenuMode = 1;

    QWidget* CreatePeerWidget(QWidget* parent) override;
    LPCTSTR GetControlClass() const override { return u"HtmlView"; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Platform-internal.
    struct Impl;
    Impl* GetImpl() const { return m_impl.get(); }

    // Called by the engine glue.
    // bTopLevel: FALSE for a frame of the page.
    virtual void OnBeforeNavigate2(const CString& strUrl, BOOL bTopLevel, BOOL* pbCancel);
    virtual void OnDocumentComplete(const CString& strUrl);
    // A page that failed to load (the engine shows its error page).
    virtual void OnNavigateError(const CString& strUrl);
    // The link of WM_HTMLVIEW_CLICKLINK.
    virtual void OnClickLink(const CString& strLink);
    // A page's alert (MB_OK) or confirmation (MB_OKCANCEL); returns the button pressed.
    virtual int OnShowMessage(const CString& strText, UINT nType);
    // A window.external method the host named, with its argument as text.
    virtual void OnExternalCall(const CString& strName, const CString& strArgument);
    // The ids of the elements around a click, innermost first.
    virtual void OnElementClick(const std::vector<CString>& ids);
    // A link to an address outside the allowed ones, clicked on the page; the page stays.
    virtual void OnBlockedLink(const CString& strUrl);
    // The menu of mode 3 away from a selection; TRUE when handled.
    virtual BOOL OnCustomContextMenu(POINT pt);

private:
    std::unique_ptr<Impl> m_impl;
};
