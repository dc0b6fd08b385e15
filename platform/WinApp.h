#pragma once

// The application object and the document / frame / view trio.
//
// One CWinApp-derived object is built when the program loads; AfxWinMain starts the platform, runs its
// InitInstance, then Run (the interface thread's message loop) and ExitInstance. Every queued message
// (posted, input, timer, paint) passes the application's PreTranslateMessage first; the base walks the
// target window and its parents.

#include <memory>
#include <vector>

#include "platform/Wnd.h"

class CDocument;
class CView;
class CFrameWnd;
class CDocTemplate;

// Creation of a class by name (the document template makes its document, frame and view this way).
struct CRuntimeClass {
    const char* m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define DECLARE_DYNCREATE(class_name)                                                                                  \
public:                                                                                                                \
    static CCmdTarget* CreateObject();                                                                                 \
    static const CRuntimeClass class##class_name;

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    CCmdTarget* class_name::CreateObject() {                                                                           \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    const CRuntimeClass class_name::class##class_name = {#class_name, &class_name::CreateObject};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

// What the frame needs to build its view.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// Standard command ids.
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
// The id of the view inside its frame.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// Frame style: the document's name goes into the frame's title.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00040000;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    // A fresh, empty document. The base clears nothing and answers TRUE.
    virtual BOOL OnNewDocument();
    // The document named by the path; the base has no data of its own and starts empty.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual void OnCloseDocument();

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    const std::vector<CView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, void* pHint = nullptr);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CString m_strTitle;
    CDocTemplate* m_pDocTemplate = nullptr;

private:
    std::vector<CView*> m_views;
};

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Drawing of the view, on the paint DC or a printer DC.
    virtual void OnDraw(CDC* pDC);
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, void* pHint);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    void PostNcDestroy() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CDocument* m_pDocument = nullptr;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;

    // Creates the frame as a top-level window (class from PreCreateWindow, "AfxFrameOrView" by default),
    // then its view from the context.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CDocument* GetActiveDocument() const;
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Places the view over the client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnClose() override;
    void OnNcDestroy() override;
    void PostNcDestroy() override;
    // Commands go to the active view, then the frame, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    UINT m_nIDHelp = 0;

private:
    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr;
};

class CDocTemplate : public CCmdTarget {
public:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    UINT GetResourceID() const { return m_nIDResource; }

protected:
    CDocument* CreateNewDocument();
    CFrameWnd* CreateNewFrame(CDocument* pDoc);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
};

// One document at a time: a second "new" re-initialises the same document.
class CSingleDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;

private:
    CDocument* m_pOnlyDoc = nullptr; // owned
};

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;
    // One argument; flags (starting with '-' or '/') come without their sign.
    virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bShowSplash = TRUE;
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The interface thread's message loop; returns ExitInstance's result.
    virtual int Run();
    virtual int ExitInstance();
    // Every queued message, before its window gets it; TRUE consumes it. The base asks the target window
    // and its parents, then the main window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    void AddDocTemplate(CDocTemplate* pTemplate); // the application owns it
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    virtual void OnFileNew();
    // Registry and recent-file settings have no place here; kept for the start-up sequence's calls.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;

    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CString m_strAppName;
    CString m_strRegistryKey;

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The application's title: the application object's name, else string 128 (the program's name).
CString GetAppTitle();
// The program's arguments as AfxWinMain received them.
int AfxGetArgc();
char** AfxGetArgv();
// The start-up sequence's component-object and control-container set-up: nothing needs them here, so they
// succeed at once.
BOOL AfxOleInit();
void AfxEnableControlContainer();

// Starts the platform and runs the application object's life: InitInstance, then Run (or ExitInstance
// when InitInstance fails). Returns the exit code.
int AfxWinMain(int argc, char** argv);
