#pragma once

// CMainView: the main window's view, tiled by the business windows of its layout tree. This part of it holds
// the tree and the page state: the user's page list (at most 100 entries), the name of the page shown, the
// new-layout flag and the snapshot of the page as last shown, and the page operations: saving the tree as a
// layout blob, loading one, clearing the layout, and the page-list queries.
//
// The layout blob is a pre-order dump of the tree: per node a tag byte, 1 for a business window followed by
// its state record (as long as the record's total-size field), any other value for a split followed by the
// 40-byte split record and the two subtrees. Blobs come from files the user keeps, so the reader is bounded:
// every record must lie inside the blob (a window record at least 24 bytes), a split must have a direction
// 0-3 and a finite ratio, and the tree at most kMaxLayoutDepth levels. A bad record or a window that cannot
// be made fails the whole load: nothing made so far is left, the view stays empty, one log line says why and
// LoadLayout answers 0 so that the caller can fall back.
//
// Interface thread only.

#include <functional>
#include <vector>

#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "localdb/RudevaVidov.h"
#include "platform/Menu.h"
#include "platform/PrintPreview.h"
#include "platform/String.h"
#include "platform/WinApp.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/pane/PaneManager.h"
#include "ui/skin/Screenshot.h"

class IBusinessWnd;
class CSeparateBar;
class CToolsView;
class CKLineView;
class CReportView;
class CDialog;
class CCmdUI;

class CMainView : public CView,
                  public CPrintClient,
                  public IBusinessWndHost,
                  public IPaneManagerHost,
                  public IMainView {
    DECLARE_DYNCREATE(CMainView)

public:
    static constexpr int kMaxLayoutDepth = 32;
    static constexpr int kLayoutPageType = 1;
    static constexpr UINT kTextNewLayout = 4628;
    static constexpr UINT kTextLatestPage = 4630;
    static constexpr UINT kTextMenuLoadFailed = 5008;
    static constexpr int kTradePopupPos = 2;
    static constexpr int kMinLeftWidth = 400;
    static constexpr int kTickViewWidth = 300;
    static constexpr UINT kTextSystemPage = 7156;
    static constexpr UINT kTextSystemPage2 = 7154;

    CMainView();
    ~CMainView() override;

    CWnd* GetViewWnd() override { return this; }
    HWND GetToolStripWnd() const override;
    CBusinessWndTree& GetTree() override { return m_wndTree; }
    ITreeNode* GetRoot() const { return m_wndTree.m_pRoot; }

    // The tree as a layout blob (empty without a root).
    std::vector<BYTE> BuildLayoutBlob();
    // Stores the tree as the page; the blob's size goes to *pSize. 0 without a root, else the database's
    // answer.
    int SaveLayout(const CString& strName, int nOrder, int nFlag, int* pSize);
    // Shows the page of the blob: 1, or 0 (the view left empty, one log line) for a blob that does not read.
    int LoadLayout(const BYTE* pBlob, int nSize);
    // One node at nOffset and its subtree (nOffset moves past it); null, with nothing left behind, when a
    // record is bad or a window cannot be made. pWhy names the first fault.
    ITreeNode* LoadLayoutNode(const BYTE* pBlob, int nSize, int& nOffset, int nDepth, const char16_t** pWhy);
    // A business window of the record's kind (1 quote list, 2 chart host, 12 tick view, 13 chart tool strip, any
    // other an empty pane), made as a child of the view and given the record. Null when its window cannot be made.
    IBusinessWnd* CreateBusinessWnd(const BYTE* pRecord, int nSize);
    // Destroys every window of the tree and forgets the maximised and active windows.
    void ClearLayout();
    // Keeps a copy of the page as now shown, with the view's page name.
    void SnapshotLayout();

    // ---- page entries of the chart menus ----
    void BuildPageMenu(CMenu* pMenu, int nPos, const std::vector<CString>* pNames) const override;
    // Shows the page of a page-menu command: 1; 0 when the page is gone or does not read (the page shown then
    // stays, one log line). Chart hosts post the command here, as showing a page destroys them.
    int LoadPageFromMenu(UINT nID);

    // The order of the named page, or the number of pages when none has the name.
    int GetPageOrder(const CString& strName) const;
    // 1 when a page has the name: it becomes the default page and every other page stops being one.
    int SetDefaultPage(const CString& strName);
    void SetPageList(const CLayoutInfoList& lst);
    const CLayoutInfoList& GetPageList() const { return m_lstPages; }
    // The page list itself, for the page manager (which orders, renames and deletes entries in place).
    CLayoutInfoList& PageList() { return m_lstPages; }
    // The first page stored as the latest page is shown under its localised name.
    void LocalizeLatestPageName() override;
    // The latest page's stored names and its name (text 4630) in each interface language.
    static BOOL IsLatestPageName(const CString& strName);
    // Reads the user's page list from the local database (after login).
    void LoadPageList() override;

    // The main menu of the interface language: menu 129 (simplified Chinese), 1426 (traditional) or 1427
    // (English). FALSE, with message text 5008, when none loads (the view is then not made).
    BOOL LoadLangMainMenu() override;
    HMENU GetMainMenu() const { return m_menuMain.m_hMenu; }
    // The position of the trade pop-up in the main menu.
    int GetTradePopupPos() const { return m_nTradePopupPos; }
    // The chart pop-up (a menu the main frame keeps) goes in behind the second pop-up under the caption and the
    // pop-ups behind it move one position on. FALSE without a main menu or while one is in.
    BOOL InsertChartPopup(HMENU hPopup, const CString& strCaption);
    // The chart pop-up leaves the main menu (its menu stays the frame's) and the positions move back.
    void RemoveChartPopup();
    void ResetChartPopup() override;
    // The chart pop-up's position in the main menu, -1 while it is out.
    int GetChartPopupPos() const { return m_nChartPopupPos; }

    // ---- default pages and the product shown ----
    // The built-in arrangement: the quote list at the left, the main chart host with the tool strip over it and
    // the tick view at the right.
    void InitDefaultPage();
    // The system page, from the System Page command and at a start without a kept one, takes the user's chart mode
    // (one, two or four charts) as the default page does; its first chart host becomes the main one that the
    // arrangements split.
    void ApplyChartModeToSystemPage();
    // The second arrangement: the quote list above four chart hosts. The main chart host is made before the
    // split that needs it.
    void InitDefaultPage2();
    // After login: the page marked as default, else the system page as the trader left it, else the system page,
    // else the built-in page. A page that cannot be shown falls back to the next (one log line).
    void LoadStartupPage();
    // While the system page of the start is shown: keeps it as it stands, for the next start (kept apart from the
    // page list). The frame calls it as it closes; the view before another page takes its place.
    void SaveStartPage();
    // "New Layout": one empty pane as the page, named as a new layout, the new-layout flag set.
    void NewLayout();
    // The system page (the second arrangement's fallback when bSecond), after asking whether a new layout is to
    // be saved.
    void ShowSystemPage(BOOL bSecond);
    // The view's commands (pages, layout editing, period order): TRUE when nID is one, after running it.
    BOOL RunViewCommand(UINT nID);
    static BOOL IsViewCommand(UINT nID);
    // A product chosen anywhere: the first quote list selects it (unless bKeepList), the first tick view shows
    // it, and every linked chart host, or one that shows no product yet, follows it (with the quote list's
    // category bytes when there is exactly one quote list), whether or not the page has a tick view.
    void ShowSymbol(int nCodeId, int bKeepList) override;
    // Every business window under the node takes the current look (the frame's colour schemes and skins).
    static void ReskinTree(ITreeNode* pNode);
    // Every chart host renews its data subscription: switched to no product and back to its own (its period
    // stays). The session controller calls it.
    void RefreshKLineSymbols();
    // After the data was reloaded: the first tick view shows its product again, every chart host hears code 38
    // and the first quote list code 1 (WM_USER+1, posted).
    void RefreshSymbolViews() override;
    // The first quote list refreshes and hears code 17.
    void RefreshReportView();
    // The chart hosts of the page, in tree order.
    void CollectKLineViews(std::vector<CKLineView*>& out);
    // Hands the view's menu to the frame's menu bar and lays the frame out again.
    void RefreshFrameLayout() override;
    // The status bar shows the page name (the view keeps what it told it).
    void TellStatusBarPageName(const CString& strName);
    // The name the status bar shows: the page shown now.
    const CString& GetStatusPageName() const { return m_strStatusPageName; }
    // The page manager (commands 33205 and 33206): save mode or manage mode. Its DoModal result.
    INT_PTR OpenPageManager(BOOL bSaveMode);

    // WM_USER+1 of the language and configuration stores: 15 the chart hosts refresh, 16 repaint, 23 the language
    // changed (menus, the latest page's name), 25 and 29 the main chart host reloads.
    LRESULT OnDataNotify(WPARAM nCode);

    // ---- the docked pane area and the edge strips ----
    // The docked band's height (0: none): the tree keeps it free, the pane manager fills it.
    void SetBottomReserve(int nHeight) override;
    // Edge strips and the pane area for the client rectangle and the band's height; the pane manager is placed
    // (shown only with a band) and the tree laid out.
    void LayoutPaneArea();
    CPaneManager& GetPaneManager() { return m_wndPaneManager; }
    int GetPaneHeight() const { return m_nPaneHeight; }

    // ---- layout editing ----
    // A business window's layout request (WM_USER+100); pWnd null for a window no longer in the tree.
    LRESULT OnLayoutRequest(WPARAM nCode, IBusinessWnd* pWnd);
    // The window leaves the tree (its sibling takes the split's place); a window stays active.
    void CloseBusinessWnd(IBusinessWnd* pWnd);
    // A new empty pane beside the window (direction 1 below, 0 beside); null, with text 4735, for a window lower
    // (1) or narrower (0) than 100 px.
    IBusinessWnd* SplitBusinessWnd(int nDirection, IBusinessWnd* pWnd);
    // The window replaced by one of the kind (1 quote list, 2 chart host; others none) with its state kept for
    // Back; a window of that kind takes the record itself. The new window or null.
    IBusinessWnd* ReplaceWndWithHistory(IBusinessWnd* pWnd, int nKind, const BYTE* pRecord, int nSize);
    IBusinessWnd* ReplaceWnd(IBusinessWnd* pWnd, int nKind, const BYTE* pRecord, int nSize);
    // The category tabs a quote list of the main view carries beside its [BLOCK] pages: the default page's, a
    // restored one's and one put in place of another window alike.
    static void AddDefaultCategoryTabs(CReportView* pReport);
    // The window's last Back entry comes back; without one a window that is no quote list becomes one.
    void GoBack(IBusinessWnd* pWnd);
    LRESULT OnOpenState(IBusinessWnd* pWnd, const BYTE* pRecord, int nSize);
    // A new pane at an edge (strip 0 left, 1 bottom, 2 right, 3 top) with the share dRatio of the first child.
    void AddEdgePane(double dRatio, int nStrip);
    // Commands 33208-33210, 33229 and 33418-33421; FALSE for others.
    BOOL OnLayoutCommand(UINT nID);
    static BOOL IsLayoutCommand(UINT nID);
    static constexpr int kFirstPageCommand = 40000;
    int m_nPageCounter = kFirstPageCommand;
    // The main frame's every mouse move: the chart tool strip shows while the pointer is over its place.
    void OnToolsHover(CPoint ptScreen);
    // Stands in for the message box when set (its answer); unset, the skinned box shows.
    std::function<int(const CString&)> m_fnMessageBox;

    // The active business window changed: the chart pop-up comes into the main menu for a chart host (with the
    // chart's pane counts and indicator lists) and goes for any other window; the items the configuration hides
    // leave the menu.
    void OnActiveWndChanged() override;
    // The chart pop-up for the active chart host's chart (bTimeShare: a time-share or tick chart), built again
    // only when that chart's kind is not the one last built.
    void UpdateChartMenus(int bTimeShare);

    // ---- commands of the main menu and the business windows ----
    // The window kinds, Back, the category tabs, the pane counts, the commands passed on to the active window,
    // the dialogs and the trading module's actions: TRUE when nID is one, after running it.
    BOOL OnWindowCommand(UINT nID);
    static BOOL IsWindowCommand(UINT nID);
    // The update handlers of the overlay switch, the reference line, the price adjustment and the pane counts;
    // FALSE for other commands.
    BOOL OnUpdateViewCommand(UINT nID, CCmdUI* pCmdUI);
    // A watch-list command of a quote list (WM_USER+300): 32766 a new block, 32760-32765 the product into that
    // block. 1.
    LRESULT OnWatchListCommand(WPARAM nCommand, int nCodeId);
    // The product a new order opens with: the active quote list's selected product, else the first linked chart
    // host's, else the configured first product.
    int NewOrderProduct();
    // The 124-byte record that opens a chart host of the chart kind in the window's place: the active quote
    // list's product and tab, a record of kind 3's product, else the first product to show.
    std::vector<BYTE> ChartRecordFor(IBusinessWnd* pWnd, int nChartKind);
    // The text the pane-count sub-menu marks last.
    const CString& GetMarkedPaneCount() const { return m_strMarkedPaneCount; }
    // After a language change or a login: the main menu again with its hot-key texts, the language's item and
    // the frame's colour scheme checked.
    void ReloadMainMenu() override;
    // Every item of the menu and its sub-menus shows its hot key after a tab: a hot key of the user's list by the
    // item's name, else the fixed keys of print, exit and close window.
    static void AppendHotKeyTexts(CMenu* pMenu);
    // Stands in for the modal dialogs the commands open when set (its result); unset, they run modally.
    std::function<INT_PTR(CDialog&)> m_fnRunDialog;

    // ---- printing (57607, 57609) and the picture of the view (33775) ----
    // Prints the view's picture in grey, or previews it: in full screen the floating bar slides out, the visible
    // pop-ups over the frame hide until the printing ends and the client area is captured. The page is landscape;
    // a preview's paper is the view's size. An open preview ends first. Printing without a printer installed shows
    // text 4753 and prints nothing; the preview needs no printer.
    void OnFilePrint(BOOL bPreview);
    // Ends an open print preview (the frame's close command).
    void EndPrintPreview();
    const CPrintPreviewWnd& GetPrintPreview() const { return m_wndPreview; }
    // The pop-ups hidden for the printing in progress.
    const std::vector<HWND>& GetHiddenPopups() const { return m_hiddenPopups; }
    // The printed picture's scale factors (printer over screen resolution) of the last run.
    double GetPrintScaleX() const { return m_dPrintScaleX; }
    double GetPrintScaleY() const { return m_dPrintScaleY; }
    // "Save picture to file": a region capture of the client area as shown begins (CRegionCapture); the user
    // drags the region. FALSE when none could begin (one log line) or one runs already.
    BOOL StartPictureCapture();
    // Ends the running capture. With bSave the dragged region goes into a BMP file the user chooses; FALSE when
    // nothing was written: no capture, an empty region, cancelled, or a file that cannot be written (one log line).
    BOOL EndPictureCapture(BOOL bSave);
    // A region capture runs while its window lives (closed by the window manager, it runs no more).
    BOOL IsCapturingPicture() const {
        return m_screenshot.m_pCaptureWnd && ::IsWindow(m_screenshot.m_pCaptureWnd->GetSafeHwnd());
    }
    // Stands in for the save dialog when set: TRUE and the path for OK. Unset, the dialog asks.
    std::function<BOOL(CString&)> m_fnChooseSaveFile;

    void OnBeginPrinting(CPrinterDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrintPreview() override;
    BOOL OnPreparePrinting() override;

    CString m_strPageName;
    int m_bNewLayout = 0;
    std::vector<BYTE> m_snapshot;
    CString m_strSnapshotName;
    int m_nChartMenuKind = -1;
    CSeparateBar* m_pHoverBar = nullptr;
    CToolsView* m_pToolsView = nullptr; // the default page's tool strip (null once the layout is cleared)
    BOOL m_bControlBar = FALSE;         // a drawing command showed the frame's drawing-tool bar
    int m_nToolBarIndex = 0;            // the main tool bar's current button + 9, as the tool bar tells it

    // Left, bottom, right and top edge strips (index 0-3), in client coordinates.
    CRect m_rcStrips[4];
    CRect m_rcPaneArea;
    BOOL m_bPaneFloating = FALSE;

    // Dragging: the hovered strip (-1 none) and bar, the drag in progress.
    int m_nHoverStrip = -1;
    BOOL m_bDragging = FALSE;
    int m_nDragPos = 0;
    BOOL m_bTracking = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnSize(UINT nType, int cx, int cy) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The gaps between the business windows (the split bars, the edge strips) in the theme's colour entry 2.
    void OnDraw(CDC* pDC) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A drawing command (699-729) shows the frame's drawing-tool bar when it is hidden, then goes on as routed.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

private:
    int ShowViewMessage(UINT nTextId);
    int ShowViewText(const CString& strText);
    INT_PTR RunViewDialog(CDialog& dlg);
    void RunWindowKindCommand(UINT nID);
    void BackCommand();
    void SelectCategoryByCommand(UINT nID);
    void SelectCategoryByMenuText(UINT nID);
    void MarkPaneCount(UINT nID);
    void ShowAccountPanel();
    IBusinessWnd* FindRequestWnd(LPARAM lParam);
    void ShowQuoteWindow(IBusinessWnd* pWnd);
    void UpdateHover(CPoint ptClient);
    int HoverDirection() const;
    void DrawTrackLine();
    BOOL BeginDrag();
    void DragTo(CPoint ptClient);
    void EndDrag();
    // The printing is over: the captured picture goes and the hidden pop-ups come back.
    void FinishPrinting();
    CString PrintDocumentName() const;

    // A loaded page's panes of the default page take what their records do not hold: the tree's quote list and
    // tick view, the tool strip, their fixed sizes and shown state from the user's settings, the tick view's
    // product from the page's linked charts.
    void TakeDefaultPagePanes();
    // The system page as the trader left it, whatever its number of charts: FALSE when none is kept or it does not
    // read.
    BOOL LoadStartPage();
    // A loaded page without a main chart host takes its first one: FALSE when it has none.
    BOOL TakeMainChartHost();

    CBusinessWndTree m_wndTree;
    CMenu m_menuMain;
    BOOL m_bStartPageShown = FALSE; // the system page of the start is the page shown
    int m_nTradePopupPos = kTradePopupPos;
    int m_nChartPopupPos = -1;
    CLayoutInfoList m_lstPages;
    CString m_strStatusPageName;
    int m_nPaneHeight = 0;
    int m_nDragDirection = 0;
    int m_nDragStart = 0;
    int m_nDragStrip = -1;
    CSeparateBar* m_pDragBar = nullptr;
    CPaneManager m_wndPaneManager;
    BOOL m_bPageListLoaded = FALSE; // the list is written back only when it was read
    CString m_strMarkedPaneCount;
    BOOL m_bFirstItemRemoved = FALSE; // the configuration's removal of the system pop-up's first item ran
    CBitmap m_bmpPrint;               // the client area captured for the printing in progress
    std::vector<HWND> m_hiddenPopups; // hidden for it, shown again at its end
    BOOL m_bDrawBarBeforePreview = FALSE; // the drawing-tool bar showed when the preview began
    CScreenshot m_screenshot;         // the running region capture of "save picture to file"
    double m_dPrintScaleX = 1.0;
    double m_dPrintScaleY = 1.0;
    CPrintPreviewWnd m_wndPreview;
    // The product ShowSymbol last gave each linked chart host of the page, with the host's count of the trader's
    // choices then: a host showing another, or chosen in since, keeps its product against the quote list's own picks.
    // Keyed by the host's window handle, which no later window takes (a new host may take a gone host's address).
    struct GivenProduct {
        HWND host;
        int code;
        int choices;
    };
    std::vector<GivenProduct> m_givenProducts;
};
