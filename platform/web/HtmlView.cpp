// The HTML view: the engine library is loaded and started with the first view shown. Where the engine cannot
// start, the view shows the page's own text, or why it cannot show the page, and the log says why.

#include "platform/HtmlView.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>

#include "platform/DHtmlDialog.h"
#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/ctrl/CtrlInternal.h"
#include "platform/web/HtmlEngine.h"

// Qt's own setter of the process's shared drawing context (exported by Qt GUI, declared in its private headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// Handed to the engine when a view starts, so it must be set before that.
QString g_profileFolder;
// Filled by the first successful LoadEngine and then reused by later views.
htmlengine::CreateViewFunction g_createView = nullptr;
// True once some view has got an engine; it is not reset when that view goes.
bool g_engineStarted = false;
void (*g_beforeEngineStart)() = nullptr;
BrowserProblemWords g_problemWords = nullptr;

// Why the engine did not start: the English words of the log, and what the shown words are made of.
struct StartProblem {
    // Decides whether there is a problem at all: while it is empty, the default value of kind
    // means nothing.
    QString english;
    BrowserEngineProblem kind = BrowserEngineProblem::RootWithoutSandbox;
    QString detail;
    bool IsEmpty() const { return english.isEmpty(); }
};

StartProblem Problem(BrowserEngineProblem kind, const QString& english, const QString& detail = QString()) {
    return StartProblem{english, kind, detail};
}

// The words a view shows for the problem: the program's, else the log's.
QString ShownWords(const StartProblem& problem) {
    // The program may have no words for a problem; its empty answer falls through to the English
    // ones.
    if (g_problemWords) {
        const CString words = g_problemWords(problem.kind, ctrl::FromQ(problem.detail));
        if (!words.IsEmpty())
            return ctrl::ToQ(words);
    }
    return problem.english;
}

// Passed to the engine library through Setup. The text goes in as an argument, so percent signs in
// it are not read as format directions.
void LogFromEngine(int level, const char* text) {
    PlatformLogAt(level, "%s", text);
}

// The address for a log line: no query, fragment or user part (they may carry a session).
std::string ForLog(const QUrl& url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toStdString();
}

// The closing slash matters to the prefix test in IsAllowed: without it, /opt/app2 would count as
// lying inside /opt/app.
QString ProgramFolder() {
    QString dir = QFileInfo(ctrl::ToQ(GetProgramDir())).absoluteFilePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Builds the text that allowed origins are compared by. Scheme and host are lowercased and the
// default port is filled in, so an https address without a port equals the same one with port 443.
QString OriginOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

QString ToQUrlText(const CString& text) {
    return ctrl::ToQ(text).trimmed();
}

// A leading slash marks a local path, which fromLocalFile turns into a file address; parsed as a
// plain address it would have no scheme.
QUrl UrlOf(const CString& text) {
    const QString t = ToQUrlText(text);
    if (t.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(t);
    return QUrl(t);
}

// Gives values a form that can be placed in a script: JSON quoting keeps quotes and line breaks
// inside the strings.
QString JsonText(const QJsonArray& values) {
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Compares whole words, so a longer switch that merely begins with the same letters does not
// count.
bool HasNoSandboxSwitch(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("--no-sandbox"));
}

// Why the engine cannot start in this process, or empty: the checks that the engine would otherwise answer by
// ending the process.
StartProblem EngineStartProblem() {
    std::vector<std::string> args;
    for (const QString& a : QCoreApplication::arguments())
        args.push_back(a.toStdString());
    const CString root = BrowserEngineRootProblem(geteuid() == 0, std::getenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                                  std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), args);
    if (!root.IsEmpty())
        return Problem(BrowserEngineProblem::RootWithoutSandbox, ctrl::ToQ(root));
    // A path set in the environment wins over the one in Qt's own folder, and it is then the path
    // that is checked.
    QString helper = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    if (helper.isEmpty())
        helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    if (!QFileInfo(helper).isExecutable())
        return Problem(BrowserEngineProblem::HelperMissing,
                       QStringLiteral("the engine's helper program %1 is missing").arg(helper), helper);
    return StartProblem();
}

// The engine's entry, loaded once; null with the reason when it cannot start.
htmlengine::CreateViewFunction LoadEngine(StartProblem& problem) {
    // Success is remembered but a failure is not: the next view to start runs the hook and the
    // checks again.
    if (g_createView)
        return g_createView;
    // What the program must keep is saved before anything that might end it.
    if (g_beforeEngineStart)
        g_beforeEngineStart();
    problem = EngineStartProblem();
    if (!problem.IsEmpty())
        return nullptr;
    // The engine draws with a context shared with the windows'. The application would make that context at its
    // start when asked before it is made (Qt::AA_ShareOpenGLContexts), loading the GL driver at every start of the
    // program; it is made here, as the application does, before the engine asks for it.
    if (!QOpenGLContext::globalShareContext()) {
        auto* shared = new QOpenGLContext();
        // The format has to be set before create, which makes the context from it.
        shared->setFormat(QSurfaceFormat::defaultFormat());
        shared->create();
        qt_gl_set_global_share_context(shared);
    }
    const std::string beside = CStringToUtf8(GetProgramDir()) + htmlengine::kLibraryFile;
    // The copy beside the program is tried first, then the bare name, which the system loader
    // looks up on its search path. RTLD_NOW makes unresolved symbols fail here, where dlerror can
    // still explain them, instead of at a later call.
    void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        library = dlopen(htmlengine::kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Explains the last failed dlopen, the one by bare name. dlerror may return null, in which
        // case the file name stands in for the reason.
        const char* error = dlerror();
        const QString why = QString::fromUtf8(error ? error : htmlengine::kLibraryFile);
        problem = Problem(BrowserEngineProblem::LibraryNotLoaded,
                          QStringLiteral("the engine library could not be loaded (%1)").arg(why), why);
        return nullptr;
    }
    // The library is not closed afterwards, as the entry and the views made through it need its
    // code.
    g_createView = reinterpret_cast<htmlengine::CreateViewFunction>(dlsym(library, htmlengine::kCreateViewSymbol));
    if (!g_createView) {
        const QString entry = QLatin1String(htmlengine::kCreateViewSymbol);
        problem = Problem(BrowserEngineProblem::LibraryWithoutEntry,
                          QStringLiteral("the engine library has no entry %1").arg(entry), entry);
    }
    return g_createView;
}

// The page's text as a file of the program folder holds it (UTF-8, a byte-order mark dropped); false when the
// address is no such file.
bool ReadLocalPage(const QUrl& url, QString& text) {
    if (!url.isLocalFile())
        return false;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    text = QString::fromUtf8(bytes);
    return true;
}

} // namespace

void SetBrowserProfileFolder(const CString& strFolder) {
    g_profileFolder = ctrl::ToQ(strFolder);
}

BOOL IsBrowserEngineStarted() {
    return g_engineStarted ? TRUE : FALSE;
}

// Holds one hook; a later call replaces it and null removes it.
void SetBeforeBrowserEngineStart(void (*hook)()) {
    g_beforeEngineStart = hook;
}

void SetBrowserProblemWords(BrowserProblemWords words) {
    g_problemWords = words;
}

// Returns an empty text when nothing stands against starting. As root, one of three things is
// needed: a non-empty disable variable, the switch as a word of the Chromium flags, or the switch
// as an argument of its own. Both environment texts may be null, as getenv gives them for unset
// variables.
CString BrowserEngineRootProblem(BOOL bRoot, const char* pszDisableSandbox, const char* pszChromiumFlags,
                                 const std::vector<std::string>& args) {
    if (!bRoot)
        return CString();
    if (pszDisableSandbox && *pszDisableSandbox)
        return CString();
    if (pszChromiumFlags && HasNoSandboxSwitch(QString::fromUtf8(pszChromiumFlags)))
        return CString();
    if (std::find(args.begin(), args.end(), "--no-sandbox") != args.end())
        return CString();
    return u"the browser engine does not run as root without its sandbox switch "
           u"(QTWEBENGINE_DISABLE_SANDBOX=1 or --no-sandbox)";
}

// ---- the view's side ----

struct CHtmlView::Impl final : htmlengine::Client {
    // One queued step: a navigation when navigate is set, else a script. A request to set an
    // element carries its work twice, as a script for the engine and as id and HTML for the text
    // fallback, which runs no scripts.
    struct Request {
        bool navigate = false;
        QUrl url;
        DWORD flags = 0;
        bool linkClicked = false;
        QString script;
        // An element's inner HTML to set (the script does it in the engine).
        QString elementId;
        QString elementHtml;
        std::function<void(const CString&)> done;
    };

    CHtmlView* owner = nullptr;
    // The widget tree owns the host and may destroy it before this object; the pointer then turns
    // null and Start does nothing.
    QPointer<QWidget> host;
    std::unique_ptr<htmlengine::View> engine;
    // Where the engine could not start: the page's text, or why it is not shown.
    QPointer<QTextBrowser> fallback;
    // The HTML last given to the fallback, kept so that an element's contents can be replaced in
    // it.
    QString fallbackSource;
    StartProblem problem;
    // Requests in the order they were made. They wait here until the view has been started and no
    // load is running.
    std::deque<Request> pending;
    bool loading = false;
    // Also true after a refused navigation, since the earlier page is still there; a load that
    // failed otherwise leaves it false.
    bool complete = false;
    // Keeps NoteBlocked to one log line until the next main-frame navigation.
    bool blockLogged = false;
    // Asked for by navNoHistory and carried out when the load ends.
    bool clearHistory = false;
    // The last main-frame navigation was refused (blocked or cancelled): its failed load leaves the page.
    bool refused = false;
    // Set to the new address as soon as a navigation is requested, and to the engine's own address
    // after a load when no further navigation waits.
    QUrl location;
    // Kept in the form OriginOf builds, so that a plain text comparison is enough.
    QStringList origins;
    QStringList external;
    bool captureLinks = true;
    bool reportIds = false;

    bool Started() const { return engine || fallback; }
    void Start();
    void StartFallback();
    void ShowAsText(const QUrl& url);
    void Pump();
    void Run(Request& r);

    bool AcceptNavigation(const QUrl& url, bool bLinkClicked, bool bMainFrame) override;
    bool IsAllowed(const QUrl& url) const override;
    void NoteBlocked(const QUrl& url) override;
    void LoadStarted() override {
        loading = true;
        complete = false;
    }
    void LoadFinished(bool bOk) override;
    bool ShowMessage(const QString& text, bool bConfirm) override {
        if (!bConfirm) {
            owner->OnShowMessage(ctrl::FromQ(text), MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
        return owner->OnShowMessage(ctrl::FromQ(text), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    }
    void LinkClick(const QString& href) override {
        if (href.isEmpty() || !owner->m_hWnd)
            return;
        auto* text = new CString(ctrl::FromQ(href));
        // Posted instead of called, so OnClickLink runs after the engine's callback has returned.
        // The string travels with the message and WindowProc frees it; if posting fails, it has to
        // be freed here.
        if (!owner->PostMessage(WM_HTMLVIEW_CLICKLINK, reinterpret_cast<WPARAM>(text), 0))
            delete text;
    }
    void ElementClick(const QString& ids) override {
        std::vector<CString> list;
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            list.push_back(ctrl::FromQ(id));
        if (!list.empty())
            owner->OnElementClick(list);
    }
    void External(const QString& name, const QString& argument) override {
        // Names that were not given to SetExternalMethods are ignored.
        if (external.contains(name))
            owner->OnExternalCall(ctrl::FromQ(name), ctrl::FromQ(argument));
    }
    htmlengine::ContextMenu ChooseContextMenu(bool bSelection, bool bEditable) override {
        switch (ChooseHtmlContextMenu(owner->m_nContextMenuMode, bSelection, bEditable)) {
        case HtmlContextMenu::None:
            return htmlengine::ContextMenu::None;
        case HtmlContextMenu::Custom:
            return htmlengine::ContextMenu::Custom;
        case HtmlContextMenu::Engine:
            break;
        }
        return htmlengine::ContextMenu::Engine;
    }
    void CustomContextMenu(const QPoint& p) override { owner->OnCustomContextMenu(POINT{p.x(), p.y()}); }
};

// Decides on a navigation: the owner's handler comes first, then the address filter. For the main
// frame, refused is set at the start and cleared at the very end, so both early returns leave it
// set for LoadFinished.
bool CHtmlView::Impl::AcceptNavigation(const QUrl& url, bool bLinkClicked, bool bMainFrame) {
    if (bMainFrame) {
        blockLogged = false;
        refused = true;
    }
    // The owner sees every navigation first: addresses of the page's own actions never load.
    BOOL cancel = FALSE;
    owner->OnBeforeNavigate2(ctrl::FromQ(url.toString()), bMainFrame ? TRUE : FALSE, &cancel);
    if (cancel)
        return false;
    if (!IsAllowed(url)) {
        NoteBlocked(url);
        const QString scheme = url.scheme().toLower();
        if (bLinkClicked && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            // A web link that the user clicked and the filter refused is offered to the owner. The
            // call is queued so that it comes after the engine has its answer, and is dropped when
            // the host widget has gone by then.
            QPointer<QWidget> alive(host);
            CHtmlView* view = owner;
            const CString link = ctrl::FromQ(url.toString());
            QMetaObject::invokeMethod(
                host,
                [alive, view, link] {
                    if (alive)
                        view->OnBlockedLink(link);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    if (bMainFrame)
        refused = false;
    return true;
}

// Closes a load, for the engine and the fallback alike: settles the flags and the location, tells
// the owner how it ended and lets the queue go on.
void CHtmlView::Impl::LoadFinished(bool bOk) {
    loading = false;
    // A refused navigation also ends as a failed load. Remembering it here keeps it from being
    // reported as an error below.
    const bool wasRefused = refused && !bOk;
    refused = false;
    // A navigation still queued is the location already: the page just loaded is an older one.
    const QUrl loaded = engine ? engine->Url() : location;
    if (std::none_of(pending.begin(), pending.end(), [](const Request& r) { return r.navigate; }))
        location = loaded;
    // Done after the load, when the page left behind has become part of the history too.
    if (clearHistory) {
        if (engine)
            engine->ClearHistory();
        clearHistory = false;
    }
    if (bOk) {
        complete = true;
        owner->OnDocumentComplete(ctrl::FromQ(loaded.toString()));
    } else if (wasRefused) {
        complete = true; // a refused navigation: the page stays
    } else {
        // The address asked for is reported, as the engine's current one may still be that of the
        // earlier page.
        const QUrl requested = engine ? engine->RequestedUrl() : location;
        PlatformLogAt(1, "browser: page not loaded: %s", ForLog(requested).c_str());
        owner->OnNavigateError(ctrl::FromQ(requested.toString()));
    }
    // Requests held back by the load can run now, in the page it left.
    Pump();
}

// The control's widget: empty until it is first shown, then the engine's view (or the page as text) over its
// whole area.
class LazyHost : public QWidget {
public:
    LazyHost(CHtmlView::Impl* impl, QWidget* parent) : QWidget(parent), m_impl(impl) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    // Starting at the first show means that a view which stays hidden never loads the engine; its
    // requests wait in the queue. Later shows find the view started.
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (!m_impl->Started())
            m_impl->Start();
    }

private:
    CHtmlView::Impl* m_impl;
};

bool CHtmlView::Impl::IsAllowed(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    // A file must lie below the program folder. The paths are compared as text, so one containing
    // /../ is refused as well.
    if (scheme == QLatin1String("file")) {
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        return path.startsWith(ProgramFolder()) && !path.contains(QStringLiteral("/../"));
    }
    // srcdoc is the address of a frame whose content is written in the page itself.
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true; // content of the page itself
    // Schemes not named here are refused.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Web addresses need an entry from SetAllowedOrigins; with an empty list all of them are
    // refused.
    return origins.contains(OriginOf(url));
}

void CHtmlView::Impl::NoteBlocked(const QUrl& url) {
    if (blockLogged)
        return;
    blockLogged = true;
    PlatformLogAt(1, "browser: blocked %s", ForLog(url).c_str());
}

// Starts the engine or, failing that, the text fallback, then runs what was queued before the
// first show. The settings are copied into Setup here, so SetClickRouting and SetExternalMethods
// must be called earlier to reach the engine. Allowed origins can change later, because the engine
// asks IsAllowed.
void CHtmlView::Impl::Start() {
    if (!host || Started())
        return;
    if (htmlengine::CreateViewFunction create = LoadEngine(problem)) {
        htmlengine::Setup setup;
        setup.profileFolder = g_profileFolder;
        setup.captureLinks = captureLinks;
        setup.reportIds = reportIds;
        setup.external = external;
        setup.log = &LogFromEngine;
        engine.reset(create(this, setup, host));
    }
    if (engine) {
        g_engineStarted = true;
        host->layout()->addWidget(engine->Widget());
        engine->Widget()->show();
    } else {
        StartFallback();
    }
    Pump();
}

void CHtmlView::Impl::StartFallback() {
    PlatformLogAt(1, "browser: the engine did not start, pages are shown as text: %s",
                  problem.english.toUtf8().constData());
    auto* text = new QTextBrowser(host);
    // The text browser must not follow links by itself: they go to the handler below, which
    // reports them or runs them through AcceptNavigation.
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    text->setFrameShape(QFrame::NoFrame);
    QObject::connect(text, &QTextBrowser::anchorClicked, text, [this](const QUrl& link) {
        // Relative links are resolved against the current page: b.htm clicked in /opt/a.htm means
        // /opt/b.htm.
        const QUrl resolved = location.resolved(link);
        if (captureLinks) {
            LinkClick(link.scheme().isEmpty() ? resolved.toString() : link.toString());
            return;
        }
        Request r;
        r.navigate = true;
        r.linkClicked = true;
        r.url = resolved;
        Run(r);
    });
    host->layout()->addWidget(text);
    text->show();
    // From here on Started() is true, and Run takes the fallback's branch.
    fallback = text;
}

// Displays a readable page of the program folder; for other addresses it displays the reason the
// engine is missing, with the address below it. Both are escaped, so characters such as an
// ampersand appear as written.
void CHtmlView::Impl::ShowAsText(const QUrl& url) {
    QString page;
    if (!(IsAllowed(url) && ReadLocalPage(url, page))) {
        const QString address = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toHtmlEscaped();
        page = QStringLiteral("<p>%1</p><p>%2</p>").arg(ShownWords(problem).toHtmlEscaped(), address);
    }
    fallbackSource = page;
    // Lets pictures and styles named relative to the page be found beside it. It has to come
    // before setHtml, which looks them up.
    fallback->setSearchPaths({QFileInfo(url.toLocalFile()).absolutePath()});
    fallback->setHtml(page);
}

// Runs requests in order until a navigation begins to load; LoadFinished then calls it again. So
// after Navigate2 and ExecScript in a row, the script waits for the new page and does not run in
// the old one.
void CHtmlView::Impl::Pump() {
    while (Started() && !loading && !pending.empty()) {
        // Taken off the queue before it runs, because Run can lead back here through LoadFinished
        // or the owner's handlers, and the same request would then run twice.
        Request r = std::move(pending.front());
        pending.pop_front();
        Run(r);
    }
}

void CHtmlView::Impl::Run(Request& r) {
    if (fallback) {
        if (r.navigate) {
            // The fallback has no engine to ask these questions, so the steps are made by hand in
            // the engine's order: accept, load, finish. The owner gets the same calls either way.
            if (!AcceptNavigation(r.url, r.linkClicked, true)) {
                LoadFinished(false);
                return;
            }
            // Set before LoadFinished, which without an engine takes the loaded address from here.
            location = r.url;
            ShowAsText(r.url);
            LoadFinished(true);
            return;
        }
        // Scripts do not run in the fallback. Setting an element is carried out on the kept source
        // and answers "1", as the script would; other requests get an empty result.
        CString result;
        int begin = 0, end = 0;
        if (!r.elementId.isEmpty() && CDHtmlDialog::FindElement(ctrl::FromQ(fallbackSource), ctrl::FromQ(r.elementId),
                                                                begin, end)) {
            fallbackSource = fallbackSource.left(begin) + r.elementHtml + fallbackSource.mid(end);
            fallback->setHtml(fallbackSource);
            result = u"1";
        }
        if (r.done)
            r.done(result);
        return;
    }
    if (r.navigate) {
        // Set here without waiting for LoadStarted: Pump tests it as soon as Run returns, and
        // would otherwise send the next request to the old page.
        loading = true;
        complete = false;
        clearHistory = (r.flags & navNoHistory) != 0;
        // Either cache flag is enough to load past the cache.
        engine->Load(r.url, (r.flags & (navNoReadFromCache | navNoWriteToCache)) != 0);
        return;
    }
    // Moved out because the request ends with Pump's loop step, while the engine may answer later.
    auto done = std::move(r.done);
    engine->RunScript(r.script, [done](const QString& v) {
        if (done)
            done(ctrl::FromQ(v));
    });
}

// ---- the control ----

CHtmlView::CHtmlView() : m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
}

CHtmlView::~CHtmlView() {
    // The page reports to this object while it lives: it goes first.
    m_impl->engine.reset();
}

BOOL CHtmlView::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle | WS_CLIPSIBLINGS, rect, pParentWnd, nID);
}

// Makes just the empty host; the engine waits for its first show.
QWidget* CHtmlView::CreatePeerWidget(QWidget* parent) {
    auto* host = new LazyHost(m_impl.get(), parent);
    m_impl->host = host;
    return host;
}

// Queues the navigation. GetLocationURL gives the new address at once, even while the view has not
// been shown or another page is still loading.
void CHtmlView::Navigate2(const CString& strUrl, DWORD dwFlags) {
    Impl::Request r;
    r.navigate = true;
    r.url = UrlOf(strUrl);
    r.flags = dwFlags;
    m_impl->location = r.url;
    m_impl->pending.push_back(std::move(r));
    m_impl->Pump();
}

// Queued scripts stay and run later; waiting navigations alone are removed.
void CHtmlView::Stop() {
    // Requests not started yet are dropped with the load.
    m_impl->pending.erase(std::remove_if(m_impl->pending.begin(), m_impl->pending.end(),
                                         [](const Impl::Request& r) { return r.navigate; }),
                          m_impl->pending.end());
    if (m_impl->engine)
        m_impl->engine->Stop();
}

// The script waits until the view has started and no load is running, and done is called with its
// result as text. In the fallback, done gets an empty text.
void CHtmlView::ExecScript(const CString& strScript, std::function<void(const CString&)> done) {
    Impl::Request r;
    r.script = ctrl::ToQ(strScript);
    r.done = std::move(done);
    m_impl->pending.push_back(std::move(r));
    m_impl->Pump();
}

void CHtmlView::SetElementHtml(const CString& strId, const CString& strHtml) {
    Impl::Request r;
    r.elementId = ctrl::ToQ(strId);
    r.elementHtml = ctrl::ToQ(strHtml);
    // Id and HTML enter the script as one JSON array, so quotes in them cannot end the string
    // early.
    const QString args = JsonText(QJsonArray{r.elementId, r.elementHtml});
    r.script = QStringLiteral("(function (a) { var e = document.getElementById(a[0]);"
                              " if (e) e.innerHTML = a[1]; return e ? '1' : ''; })(%1)")
                   .arg(args);
    m_impl->pending.push_back(std::move(r));
    m_impl->Pump();
}

void CHtmlView::ScrollBodyTo(int x, int y) {
    ExecScript(ctrl::FromQ(QStringLiteral("window.scrollTo(%1, %2)").arg(x).arg(y)));
}

// Replaces the whole list. An entry without a host, such as a bare word, is left out; a path after
// the host is ignored, since only the origin is kept.
void CHtmlView::SetAllowedOrigins(const std::vector<CString>& origins) {
    m_impl->origins.clear();
    for (const CString& o : origins) {
        const QUrl url(ToQUrlText(o));
        if (url.isValid() && !url.host().isEmpty())
            m_impl->origins.push_back(OriginOf(url));
    }
}

// The same test the engine's requests go through, but a refusal is not logged.
BOOL CHtmlView::IsAllowedAddress(const CString& strUrl) const {
    return m_impl->IsAllowed(UrlOf(strUrl)) ? TRUE : FALSE;
}

void CHtmlView::SetExternalMethods(const std::vector<CString>& names) {
    m_impl->external.clear();
    for (const CString& n : names)
        m_impl->external.push_back(ctrl::ToQ(n));
}

void CHtmlView::SetClickRouting(BOOL bCaptureLinks, BOOL bReportElementClicks) {
    m_impl->captureLinks = bCaptureLinks != FALSE;
    m_impl->reportIds = bReportElementClicks != FALSE;
}

// Needs the engine, so a view in text fallback returns FALSE. A given file name means PDF; without
// one the default printer is used, and without a printer a PDF goes to the print folder. TRUE says
// that the job was handed over, not that it is finished.
BOOL CHtmlView::PrintPage(const CString& strPdfFile) {
    if (!m_impl->engine)
        return FALSE;
    CString printer;
    if (strPdfFile.IsEmpty() && GetDefaultPrinterName(printer)) {
        m_impl->engine->PrintTo(ctrl::ToQ(printer));
        return TRUE;
    }
    CString file = strPdfFile;
    if (file.IsEmpty()) {
        CString name = ctrl::FromQ(m_impl->engine->Title());
        // The title becomes a file name, so one that is unfit for that is replaced by "page".
        if (!IsSafeFolderName(name))
            name = u"page";
        CreateDirectory(GetProgramDir() + u"print");
        file = GetProgramDir() + u"print/" + name + u".pdf";
    }
    m_impl->engine->PrintToPdf(ctrl::ToQ(file));
    return TRUE;
}

CString CHtmlView::GetLocationURL() const {
    return ctrl::FromQ(m_impl->location.toString());
}

// Waiting requests count too: a queued script makes this FALSE although the page itself has
// loaded.
BOOL CHtmlView::IsDocumentComplete() const {
    return m_impl->complete && m_impl->pending.empty();
}

// Speaks for this view; IsBrowserEngineStarted speaks for the process.
BOOL CHtmlView::IsEngineStarted() const {
    return m_impl->engine ? TRUE : FALSE;
}

// Empty unless the view is in text fallback.
CString CHtmlView::GetShownText() const {
    return m_impl->fallback ? ctrl::FromQ(m_impl->fallback->toPlainText()) : CString();
}

int CHtmlView::GetPendingCount() const {
    return static_cast<int>(m_impl->pending.size());
}

LRESULT CHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HTMLVIEW_CLICKLINK) {
        // Takes over the string LinkClick allocated, so it is freed however the handler ends.
        std::unique_ptr<CString> link(reinterpret_cast<CString*>(wParam));
        if (link)
            OnClickLink(*link);
        return 0;
    }
    return CControlWnd::WindowProc(message, wParam, lParam);
}

// Leaving the cancel flag alone lets the navigation go on to the address filter.
void CHtmlView::OnBeforeNavigate2(const CString&, BOOL, BOOL*) {}

void CHtmlView::OnDocumentComplete(const CString&) {}

void CHtmlView::OnNavigateError(const CString&) {}

void CHtmlView::OnClickLink(const CString&) {}

// An override must return IDOK to confirm; ShowMessage takes any other value as a refusal.
int CHtmlView::OnShowMessage(const CString& strText, UINT nType) {
    return MessageBox(m_hWnd, strText, nullptr, nType);
}

void CHtmlView::OnExternalCall(const CString&, const CString&) {}

void CHtmlView::OnElementClick(const std::vector<CString>&) {}

void CHtmlView::OnBlockedLink(const CString&) {}

// Mode 0 has no menu, mode 2 has the engine's over a selection or an editable field, and mode 3
// has the engine's over a selection and the owner's elsewhere. Other values give the engine's. In
// mode 3 bEditable plays no part: an input field without a selection gets the custom menu.
HtmlContextMenu ChooseHtmlContextMenu(int nMode, BOOL bSelection, BOOL bEditable) {
    switch (nMode) {
    case 0:
        return HtmlContextMenu::None;
    case 2:
        return bSelection || bEditable ? HtmlContextMenu::Engine : HtmlContextMenu::None;
    case 3:
        return bSelection ? HtmlContextMenu::Engine : HtmlContextMenu::Custom;
    default:
        return HtmlContextMenu::Engine;
    }
}

BOOL CHtmlView::OnCustomContextMenu(POINT) {
    return FALSE;
}

