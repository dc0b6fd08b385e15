// The application object, its message loop, and the single-document trio.

#include <QApplication>

#include <algorithm>

#include "platform/Application.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "platform/wnd/WindowRegistry.h"

namespace {
// Carries the single-document program from start to exit. The CWinApp object registers itself in
// g_app when constructed; AfxWinMain then initialises the platform, calls InitInstance and runs
// Qt's event loop. Opening a document makes the template create the document, then the frame,
// whose OnCreate makes the view; a CCreateContext passed through the window creation ties the
// three together. Commands travel from the active view to its document, then the frame, then the
// application. Frames and views delete themselves with their windows, the template deletes the
// document, and the end of the main frame posts the quit message.
CWinApp* g_app = nullptr;
// Set by AfxWinMain and read later by ParseCommandLine. The argument strings stay the caller's;
// only the pointer is kept.
int g_argc = 0;
char** g_argv = nullptr;
} // namespace

CWinApp* AfxGetApp() {
    return g_app;
}
CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}
int AfxGetArgc() {
    return g_argc;
}
char** AfxGetArgv() {
    return g_argv;
}

// Needs a CWinApp that already exists, normally a global object of the program; without one the
// result is -1. When InitInstance fails, the loop is skipped, but a main window made so far is
// destroyed and ExitInstance still runs.
int AfxWinMain(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
    PlatformInitApplication(g_argc, g_argv);
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

BOOL AfxOleInit() {
    return TRUE;
}
void AfxEnableControlContainer() {}

CString GetAppTitle() {
    CWinApp* app = AfxGetApp();
    if (app && !app->m_strAppName.IsEmpty())
        return app->m_strAppName;
    return LoadResString(128);
}

// ---- CWinApp ----

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (lpszAppName)
        m_strAppName = lpszAppName;
    g_app = this;
}

CWinApp::~CWinApp() {
    // Clears the pointer only if it is still this object's, so a later constructed application
    // stays registered.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

// The exit code is the one from ExitInstance; the value of exec() is not used.
int CWinApp::Run() {
    QCoreApplication* qt = QCoreApplication::instance();
    if (qt)
        QCoreApplication::exec();
    return ExitInstance();
}

// An override has to call this version, or PlatformBeginShutdown is not reached on the way out.
int CWinApp::ExitInstance() {
    PlatformBeginShutdown();
    return 0;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg)
        return FALSE;
    HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(stop, pMsg))
        return TRUE;
    // The main window sees what its own tree did not (a message for a window of another tree).
    if (m_pMainWnd && m_pMainWnd->m_hWnd && IsWindow(pMsg->hwnd)) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        CWnd* top = target ? target->GetTopLevelParent() : nullptr;
        // Asked only for a message of another window tree: within the main window's own tree the
        // walk above has already had its turn, and a second call would handle the message twice.
        if (top != m_pMainWnd && m_pMainWnd->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nCode == CN_COMMAND && nID == ID_FILE_NEW) {
        // A non-null pHandlerInfo only asks whether the command has a handler, so TRUE is returned
        // without opening anything.
        if (!pHandlerInfo)
            OnFileNew();
        return TRUE;
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Order matters: OnFileNew and ProcessShellCommand use the first template added.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate)
        m_templates.emplace_back(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    // Starts at 1 to skip the program name. For "prog a.txt" the only call is ParseParam("a.txt",
    // FALSE, TRUE), the last argument marking the final parameter.
    for (int i = 1; i < g_argc; ++i) {
        CString param(g_argv[i]);
        BOOL flag = FALSE;
        if (!param.IsEmpty() && (param.GetString()[0] == u'-' || param.GetString()[0] == u'/')) {
            flag = TRUE;
            param = CString(param.GetString() + 1);
        }
        rCmdInfo.ParseParam(param.GetString(), flag, i == g_argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew returns nothing, so success is read from whether a main window exists
        // afterwards.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        if (m_templates.empty())
            return FALSE;
        return m_templates.front()->OpenDocumentFile(rCmdInfo.m_strFileName.GetString()) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return FALSE;
    }
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey ? CString(lpszRegistryKey) : CString();
}

void CWinApp::LoadStdProfileSettings(UINT) {}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const {
    return ::LoadCursor(nullptr, lpszCursorName);
}

// The first parameter that is not a flag becomes the file name and switches the command to
// FileOpen. Flags and further names are ignored here; an override can take them.
void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL) {
    if (bFlag || !pszParam)
        return;
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        m_nShellCommand = FileOpen;
    }
}

// ---- CDocument ----

CDocument::~CDocument() = default;

BOOL CDocument::OnNewDocument() {
    return TRUE;
}

// Reads no file: it takes the path as title and resets the document through OnNewDocument. Loading
// the contents is left to an override.
BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    if (lpszPathName)
        SetTitle(lpszPathName);
    return OnNewDocument();
}

void CDocument::OnCloseDocument() {
    // Iterates over a copy, because destroying a frame ends its view, and the view's destructor
    // erases it from m_views.
    std::vector<CView*> views = m_views;
    for (CView* v : views) {
        CWnd* frame = v->m_hWnd ? v->GetTopLevelParent() : nullptr;
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
    }
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle ? CString(lpszTitle) : CString();
}

void CDocument::AddView(CView* pView) {
    // A view is listed once at most, so UpdateAllViews does not update it twice.
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
    if (pView && pView->m_pDocument == this)
        pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, void* pHint) {
    // The copy keeps the loop's iterators valid if an OnUpdate adds or removes views. The sender
    // is skipped; with a null sender every view is updated.
    for (CView* v : std::vector<CView*>(m_views))
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CView ----

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::OnDraw(CDC*) {}

void CView::OnPaint() {
    // The DC must outlive OnDraw: its constructor takes the invalid region and its destructor ends
    // the paint and flushes the surface to the screen.
    CPaintDC dc(this);
    OnDraw(&dc);
}

// Goes through OnUpdate with no sender and no hint, so a view that overrides only OnUpdate also
// gets its first fill.
void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, void*) {
    Invalidate(TRUE);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CLIPSIBLINGS;
    if (!cs.lpszClass)
        cs.lpszClass = u"AfxFrameOrView";
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // lpCreateParams is the context that CreateView handed to CreateEx. The view joins the
    // document before the base OnCreate, so a derived OnCreate that calls this one first can use
    // GetDocument() afterwards.
    auto* ctx = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (ctx && ctx->m_pCurrentDoc)
        ctx->m_pCurrentDoc->AddView(this);
    return CWnd::OnCreate(lpCreateStruct);
}

void CView::PostNcDestroy() {
    // Views are made by their frame through dynamic creation and end with their window.
    delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---- CFrameWnd ----

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = u"AfxFrameOrView";
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       CCreateContext* pContext) {
    // The member is set only while CreateEx runs, since the context may be a local of the caller,
    // as it is in CreateNewFrame.
    m_pCreateContext = pContext;
    BOOL ok = CreateEx(0, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect, pParentWnd, 0, pContext);
    m_pCreateContext = nullptr;
    return ok;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString title;
    if (CWinApp* app = AfxGetApp())
        title = app->m_strAppName;
    CRect rc;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
    // Takes an eighth off each side, leaving three quarters, centred: a 1920x1040 work area loses
    // 240 and 130 per side and gives a 1440x780 frame.
    rc.DeflateRect(rc.Width() / 8, rc.Height() / 8);
    return Create(nullptr, title.GetString(), dwDefaultStyle, rc, pParentWnd, pContext);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto* ctx = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    // The view is made while the frame itself is still being created. If that fails, -1 makes the
    // frame's creation fail too.
    return OnCreateClient(lpCreateStruct, ctx) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    auto* view = dynamic_cast<CView*>(pContext->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    CRect client;
    GetClientRect(&client);
    // The view deletes itself with its window (PostNcDestroy), also when creation fails.
    if (!view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, client, this, nID, pContext)) {
        if (!view->m_hWnd)
            delete view;
        return nullptr;
    }
    // Only the first view becomes active; later ones do not replace it.
    if (!m_pViewActive)
        m_pViewActive = view;
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL) {
    m_pViewActive = pViewNew;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

// The order counts: views get their initial update and then their final size before the window is
// shown, so the first paint finds them ready.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    // Covers a view that was not made through CreateView, by looking for the child with the first
    // pane's ID.
    if (!m_pViewActive) {
        if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
            m_pViewActive = dynamic_cast<CView*>(pane);
    }
    if (pDoc)
        for (CView* v : std::vector<CView*>(pDoc->GetViews()))
            if (v->m_hWnd && v->GetTopLevelParent() == this)
                v->OnInitialUpdate();
    RecalcLayout();
    if (bMakeVisible) {
        CWinApp* app = AfxGetApp();
        // The start-up show command applies to the main window only, which is why OpenDocumentFile
        // sets m_pMainWnd before calling this.
        int cmd = app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW;
        ShowWindow(cmd);
        UpdateWindow();
    }
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_pViewActive || !m_pViewActive->m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // The active view alone fills the whole client area; other children are not moved.
    m_pViewActive->MoveWindow(&client, TRUE);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no usable client area, and laying out then would shrink the view to
    // it.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

// Hands the focus on to the view, so that keys typed into the frame reach it.
void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    CWinApp* app = AfxGetApp();
    if (doc && app && app->m_pMainWnd == this) {
        // Closing through the document also takes down its views in other frames. This frame
        // deletes itself on the way, so no member may be touched after the call.
        doc->OnCloseDocument(); // destroys this frame
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnNcDestroy() {
    CWinApp* app = AfxGetApp();
    // Has to come before the base call, while the frame still exists and can be compared. Clearing
    // m_pMainWnd keeps AfxGetMainWnd from returning a dead window.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    m_pViewActive = nullptr;
    CWnd::OnNcDestroy();
}

void CFrameWnd::PostNcDestroy() {
    // Frames are made by the document template through dynamic creation and end with their window.
    delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The first to return TRUE ends the routing. ID_FILE_NEW, for instance, reaches the
    // application's own handling only if view, document and frame all leave it.
    if (m_pViewActive && m_pViewActive->m_hWnd && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---- templates ----

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = m_pDocClass ? dynamic_cast<CDocument*>(m_pDocClass->CreateObject()) : nullptr;
    if (doc)
        doc->m_pDocTemplate = this;
    return doc;
}

// The context can be a local because LoadFrame creates the windows before it returns. By then a
// CView made from it has joined pDoc through CView::OnCreate.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc) {
    CCreateContext ctx;
    ctx.m_pCurrentDoc = pDoc;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pNewDocTemplate = this;
    auto* frame = m_pFrameClass ? dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject()) : nullptr;
    if (!frame)
        return nullptr;
    ctx.m_pCurrentFrame = frame;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
        if (!frame->m_hWnd)
            delete frame; // never had a window, so PostNcDestroy will not run
        return nullptr;
    }
    return frame;
}

CSingleDocTemplate::~CSingleDocTemplate() {
    delete m_pOnlyDoc;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CWinApp* app = AfxGetApp();
    // Later opens reuse the one document and its frame. No initial update follows, so the document
    // has to refresh its views itself; on failure the result is null but document and frame stay.
    if (m_pOnlyDoc) {
        BOOL ok = lpszPathName ? m_pOnlyDoc->OnOpenDocument(lpszPathName) : m_pOnlyDoc->OnNewDocument();
        return ok ? m_pOnlyDoc : nullptr;
    }
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    CFrameWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    BOOL ok = lpszPathName ? doc->OnOpenDocument(lpszPathName) : doc->OnNewDocument();
    if (!ok) {
        // The frame goes before the document, because the view's destructor still calls RemoveView
        // on it.
        frame->DestroyWindow();
        delete doc;
        return nullptr;
    }
    m_pOnlyDoc = doc;
    // The first frame becomes the main window, unless InitInstance has already set another.
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(doc, bMakeVisible);
    return doc;
}
