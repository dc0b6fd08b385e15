// The HTML view over the browser engine: the engine starts with the first view shown.

#include "platform/HtmlView.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>
#include <deque>

#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/ctrl/CtrlInternal.h"

namespace {

QString g_profileFolder;
QWebEngineProfile* g_profile = nullptr;

// The process's one profile, made with the first view shown. It lives as long as the process: pages of views
// destroyed late must never outlive it.
QWebEngineProfile* EngineProfile() {
    if (g_profile)
        return g_profile;
    if (g_profileFolder.isEmpty()) {
        g_profile = new QWebEngineProfile();
    } else {
        g_profile = new QWebEngineProfile(QStringLiteral("browser"));
        g_profile->setPersistentStoragePath(g_profileFolder + QStringLiteral("/storage"));
        g_profile->setCachePath(g_profileFolder + QStringLiteral("/cache"));
    }
    g_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    QObject::connect(g_profile, &QWebEngineProfile::downloadRequested, [](QWebEngineDownloadRequest* item) {
        PlatformLogAt(1, "browser: download refused: %s",
                      item->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toUtf8().constData());
        item->cancel();
    });
    return g_profile;
}

// The address for a log line: no query, fragment or user part (they may carry a session).
std::string ForLog(const QUrl& url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toStdString();
}

QString ProgramFolder() {
    QString dir = QFileInfo(ctrl::ToQ(GetProgramDir())).absoluteFilePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString OriginOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

QString ToQUrlText(const CString& text) {
    return ctrl::ToQ(text).trimmed();
}

QUrl UrlOf(const CString& text) {
    const QString t = ToQUrlText(text);
    if (t.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(t);
    return QUrl(t);
}

const char* const kLinkScript = R"JS(
(function () {
    var bridge = null, waiting = [];
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.host;
        waiting.forEach(function (f) { f(); });
        waiting = [];
    });
    function call(f) { if (bridge) f(); else waiting.push(f); }
    var options = %1;
    document.addEventListener('click', function (e) {
        var node = e.target;
        if (node && node.nodeType !== 1) node = node.parentElement;
        if (options.ids) {
            var ids = [];
            for (var n = node; n && n.nodeType === 1; n = n.parentElement) if (n.id) ids.push(n.id);
            if (ids.length) call(function () { bridge.elementClick(ids.join('\n')); });
        }
        if (options.links) {
            var a = node && node.closest ? node.closest('a') : null;
            if (!a) return;
            e.preventDefault();
            // An address with its own scheme goes as written (a scheme in capitals stays so); others resolved.
            var raw = a.getAttribute('href');
            var href = !raw ? '' : /^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(raw) ? raw : a.href;
            if (href) call(function () { bridge.linkClick(href); });
        }
    }, true);
    document.addEventListener('host-external', function (e) {
        var d = typeof e.detail === 'string' ? e.detail : '';
        var cut = d.indexOf('\n');
        if (cut > 0) call(function () { bridge.external(d.substring(0, cut), d.substring(cut + 1)); });
    });
})();
)JS";

const char* const kExternalScript = R"JS(
(function () {
    var names = %1, external = {};
    names.forEach(function (name) {
        external[name] = function (arg) {
            var text = name + '\n' + (arg === undefined ? '' : String(arg));
            document.dispatchEvent(new CustomEvent('host-external', { detail: text }));
        };
    });
    try { Object.defineProperty(window, 'external', { value: external, configurable: true }); }
    catch (e) { window.external = external; }
})();
)JS";

QString JsonText(const QJsonArray& values) {
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

} // namespace

void SetBrowserProfileFolder(const CString& strFolder) {
    g_profileFolder = ctrl::ToQ(strFolder);
}

BOOL IsBrowserEngineStarted() {
    return g_profile != nullptr;
}

// ---- the engine side of a view ----

class HtmlPage;
class HtmlBridge;

struct CHtmlView::Impl {
    struct Request {
        bool navigate = false;
        QUrl url;
        DWORD flags = 0;
        QString script;
        std::function<void(const CString&)> done;
    };

    CHtmlView* owner = nullptr;
    QPointer<QWidget> host;
    QPointer<QWebEngineView> view;
    QPointer<QWebEnginePage> page;
    std::deque<Request> pending;
    bool loading = false;
    bool complete = false;
    bool blockLogged = false;
    bool clearHistory = false;
    // The last main-frame navigation was refused (blocked or cancelled): its failed load leaves the page.
    bool refused = false;
    QUrl location;
    QStringList origins;
    QStringList external;
    bool captureLinks = true;
    bool reportIds = false;

    void Start();
    void Pump();
    void Run(Request& r);
    bool IsAllowed(const QUrl& url) const;
    void NoteBlocked(const QUrl& url);
};

class HtmlPage : public QWebEnginePage {
public:
    HtmlPage(CHtmlView::Impl* impl, QObject* parent) : QWebEnginePage(EngineProfile(), parent), m_impl(impl) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        CHtmlView* owner = m_impl->owner;
        if (isMainFrame) {
            m_impl->blockLogged = false;
            m_impl->refused = true;
        }
        // The owner sees every navigation first: addresses of the page's own actions never load.
        BOOL cancel = FALSE;
        owner->OnBeforeNavigate2(ctrl::FromQ(url.toString()), isMainFrame ? TRUE : FALSE, &cancel);
        if (cancel)
            return false;
        if (!m_impl->IsAllowed(url)) {
            m_impl->NoteBlocked(url);
            const QString scheme = url.scheme().toLower();
            if (type == NavigationTypeLinkClicked &&
                (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
                QPointer<QWebEnginePage> self(this);
                const CString link = ctrl::FromQ(url.toString());
                QMetaObject::invokeMethod(
                    this,
                    [self, owner, link] {
                        if (self)
                            owner->OnBlockedLink(link);
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }
        if (isMainFrame)
            m_impl->refused = false;
        return true;
    }
    void javaScriptAlert(const QUrl&, const QString& msg) override {
        m_impl->owner->OnShowMessage(ctrl::FromQ(msg), MB_OK | MB_ICONEXCLAMATION);
    }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override {
        return m_impl->owner->OnShowMessage(ctrl::FromQ(msg), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    CHtmlView::Impl* m_impl;
};

// What the page's click listener and window.external reach; nothing else of the program is exposed.
class HtmlBridge : public QObject {
    Q_OBJECT
public:
    HtmlBridge(CHtmlView::Impl* impl, QObject* parent) : QObject(parent), m_impl(impl) {}

public slots:
    void linkClick(const QString& href) {
        CHtmlView* owner = m_impl->owner;
        if (href.isEmpty() || !owner->m_hWnd)
            return;
        auto* text = new CString(ctrl::FromQ(href));
        if (!owner->PostMessage(WM_HTMLVIEW_CLICKLINK, reinterpret_cast<WPARAM>(text), 0))
            delete text;
    }
    void elementClick(const QString& ids) {
        std::vector<CString> list;
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            list.push_back(ctrl::FromQ(id));
        if (!list.empty())
            m_impl->owner->OnElementClick(list);
    }
    void external(const QString& name, const QString& argument) {
        if (m_impl->external.contains(name))
            m_impl->owner->OnExternalCall(ctrl::FromQ(name), ctrl::FromQ(argument));
    }

private:
    CHtmlView::Impl* m_impl;
};

class EngineView : public QWebEngineView {
public:
    EngineView(CHtmlView::Impl* impl, QWidget* parent) : QWebEngineView(parent), m_impl(impl) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
        const BOOL selection = request && !request->selectedText().isEmpty();
        const BOOL editable = request && request->isContentEditable();
        switch (ChooseHtmlContextMenu(m_impl->owner->m_nContextMenuMode, selection, editable)) {
        case HtmlContextMenu::None:
            e->accept();
            return;
        case HtmlContextMenu::Custom: {
            const QPoint p = e->globalPos();
            m_impl->owner->OnCustomContextMenu(POINT{p.x(), p.y()});
            e->accept();
            return;
        }
        case HtmlContextMenu::Engine:
            QWebEngineView::contextMenuEvent(e);
            return;
        }
    }

private:
    CHtmlView::Impl* m_impl;
};

// Blocks what a page fetches from outside the allowed origins.
class OriginFilter : public QWebEngineUrlRequestInterceptor {
public:
    OriginFilter(CHtmlView::Impl* impl, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_impl(impl) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (m_impl->IsAllowed(info.requestUrl()))
            return;
        m_impl->NoteBlocked(info.requestUrl());
        info.block(true);
    }

private:
    CHtmlView::Impl* m_impl;
};

// The control's widget: empty until it is first shown, then the engine's view over its whole area.
class LazyHost : public QWidget {
public:
    LazyHost(CHtmlView::Impl* impl, QWidget* parent) : QWidget(parent), m_impl(impl) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (!m_impl->view)
            m_impl->Start();
    }

private:
    CHtmlView::Impl* m_impl;
};

bool CHtmlView::Impl::IsAllowed(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        return path.startsWith(ProgramFolder()) && !path.contains(QStringLiteral("/../"));
    }
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true; // content of the page itself
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return origins.contains(OriginOf(url));
}

void CHtmlView::Impl::NoteBlocked(const QUrl& url) {
    if (blockLogged)
        return;
    blockLogged = true;
    PlatformLogAt(1, "browser: blocked %s", ForLog(url).c_str());
}

void CHtmlView::Impl::Start() {
    if (!host)
        return;
    auto* v = new EngineView(this, host);
    auto* p = new HtmlPage(this, v);
    QWebEngineSettings* s = p->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    p->setUrlRequestInterceptor(new OriginFilter(this, p));

    auto* channel = new QWebChannel(p);
    channel->registerObject(QStringLiteral("host"), new HtmlBridge(this, channel));
    p->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QFile api(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    api.open(QIODevice::ReadOnly);
    QWebEngineScript clicks;
    clicks.setName(QStringLiteral("clicks"));
    clicks.setWorldId(QWebEngineScript::ApplicationWorld);
    clicks.setInjectionPoint(QWebEngineScript::DocumentCreation);
    clicks.setRunsOnSubFrames(false);
    const QString options = QStringLiteral("{\"links\":%1,\"ids\":%2}")
                                .arg(captureLinks ? QStringLiteral("true") : QStringLiteral("false"),
                                     reportIds ? QStringLiteral("true") : QStringLiteral("false"));
    clicks.setSourceCode(QString::fromUtf8(api.readAll()) + QString::fromUtf8(kLinkScript).arg(options));
    p->scripts().insert(clicks);
    if (!external.isEmpty()) {
        QWebEngineScript methods;
        methods.setName(QStringLiteral("external"));
        methods.setWorldId(QWebEngineScript::MainWorld);
        methods.setInjectionPoint(QWebEngineScript::DocumentCreation);
        methods.setRunsOnSubFrames(false);
        methods.setSourceCode(QString::fromUtf8(kExternalScript).arg(JsonText(QJsonArray::fromStringList(external))));
        p->scripts().insert(methods);
    }

    QObject::connect(p, &QWebEnginePage::loadStarted, p, [this] {
        loading = true;
        complete = false;
    });
    QObject::connect(p, &QWebEnginePage::loadFinished, p, [this, p](bool ok) {
        loading = false;
        const bool refused = this->refused && !ok;
        this->refused = false;
        // A navigation still queued is the location already: the page just loaded is an older one.
        if (std::none_of(pending.begin(), pending.end(), [](const Request& r) { return r.navigate; }))
            location = p->url();
        if (clearHistory) {
            p->history()->clear();
            clearHistory = false;
        }
        if (ok) {
            complete = true;
            owner->OnDocumentComplete(ctrl::FromQ(p->url().toString()));
        } else if (refused) {
            complete = true; // a refused navigation: the page stays
        } else {
            PlatformLogAt(1, "browser: page not loaded: %s", ForLog(p->requestedUrl()).c_str());
            owner->OnNavigateError(ctrl::FromQ(p->requestedUrl().toString()));
        }
        Pump();
    });
    v->setPage(p);
    v->setContextMenuPolicy(Qt::DefaultContextMenu);
    host->layout()->addWidget(v);
    view = v;
    page = p;
    v->show();
    Pump();
}

void CHtmlView::Impl::Pump() {
    while (page && !loading && !pending.empty()) {
        Request r = std::move(pending.front());
        pending.pop_front();
        Run(r);
    }
}

void CHtmlView::Impl::Run(Request& r) {
    if (r.navigate) {
        loading = true;
        complete = false;
        clearHistory = (r.flags & navNoHistory) != 0;
        if (r.flags & (navNoReadFromCache | navNoWriteToCache)) {
            QWebEngineHttpRequest request(r.url);
            request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store"));
            request.setHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
            page->load(request);
        } else {
            page->load(r.url);
        }
        return;
    }
    auto done = std::move(r.done);
    page->runJavaScript(r.script, QWebEngineScript::ApplicationWorld, [done](const QVariant& v) {
        if (done)
            done(ctrl::FromQ(v.toString()));
    });
}

// ---- the control ----

CHtmlView::CHtmlView() : m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
}

CHtmlView::~CHtmlView() {
    // The page reports to this object while it lives: it goes first.
    if (m_impl->view)
        delete m_impl->view.data();
}

BOOL CHtmlView::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle | WS_CLIPSIBLINGS, rect, pParentWnd, nID);
}

QWidget* CHtmlView::CreatePeerWidget(QWidget* parent) {
    auto* host = new LazyHost(m_impl.get(), parent);
    m_impl->host = host;
    return host;
}

void CHtmlView::Navigate2(const CString& strUrl, DWORD dwFlags) {
    Impl::Request r;
    r.navigate = true;
    r.url = UrlOf(strUrl);
    r.flags = dwFlags;
    m_impl->location = r.url;
    m_impl->pending.push_back(std::move(r));
    m_impl->Pump();
}

void CHtmlView::Stop() {
    // Requests not started yet are dropped with the load.
    m_impl->pending.erase(std::remove_if(m_impl->pending.begin(), m_impl->pending.end(),
                                         [](const Impl::Request& r) { return r.navigate; }),
                          m_impl->pending.end());
    if (m_impl->page)
        m_impl->page->triggerAction(QWebEnginePage::Stop);
}

void CHtmlView::ExecScript(const CString& strScript, std::function<void(const CString&)> done) {
    Impl::Request r;
    r.script = ctrl::ToQ(strScript);
    r.done = std::move(done);
    m_impl->pending.push_back(std::move(r));
    m_impl->Pump();
}

void CHtmlView::SetElementHtml(const CString& strId, const CString& strHtml) {
    const QString args = JsonText(QJsonArray{ctrl::ToQ(strId), ctrl::ToQ(strHtml)});
    ExecScript(ctrl::FromQ(QStringLiteral("(function (a) { var e = document.getElementById(a[0]);"
                                          " if (e) e.innerHTML = a[1]; return e ? '1' : ''; })(%1)")
                               .arg(args)));
}

void CHtmlView::ScrollBodyTo(int x, int y) {
    ExecScript(ctrl::FromQ(QStringLiteral("window.scrollTo(%1, %2)").arg(x).arg(y)));
}

void CHtmlView::SetAllowedOrigins(const std::vector<CString>& origins) {
    m_impl->origins.clear();
    for (const CString& o : origins) {
        const QUrl url(ToQUrlText(o));
        if (url.isValid() && !url.host().isEmpty())
            m_impl->origins.push_back(OriginOf(url));
    }
}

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

BOOL CHtmlView::PrintPage(const CString& strPdfFile) {
    if (!m_impl->page)
        return FALSE;
    CString printer;
    if (strPdfFile.IsEmpty() && GetDefaultPrinterName(printer)) {
        auto* device = new QPrinter(QPrinter::HighResolution);
        device->setPrinterName(ctrl::ToQ(printer));
        QWebEngineView* v = m_impl->view.data();
        QObject::connect(
            v, &QWebEngineView::printFinished, v, [device](bool) { delete device; }, Qt::SingleShotConnection);
        m_impl->view->print(device);
        return TRUE;
    }
    CString file = strPdfFile;
    if (file.IsEmpty()) {
        CString name = ctrl::FromQ(m_impl->page->title());
        if (!IsSafeFolderName(name))
            name = u"page";
        CreateDirectory(GetProgramDir() + u"print");
        file = GetProgramDir() + u"print/" + name + u".pdf";
    }
    m_impl->page->printToPdf(ctrl::ToQ(file));
    return TRUE;
}

CString CHtmlView::GetLocationURL() const {
    return ctrl::FromQ(m_impl->location.toString());
}

BOOL CHtmlView::IsDocumentComplete() const {
    return m_impl->complete && m_impl->pending.empty();
}

BOOL CHtmlView::IsEngineStarted() const {
    return m_impl->page ? TRUE : FALSE;
}

int CHtmlView::GetPendingCount() const {
    return static_cast<int>(m_impl->pending.size());
}

LRESULT CHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HTMLVIEW_CLICKLINK) {
        std::unique_ptr<CString> link(reinterpret_cast<CString*>(wParam));
        if (link)
            OnClickLink(*link);
        return 0;
    }
    return CControlWnd::WindowProc(message, wParam, lParam);
}

void CHtmlView::OnBeforeNavigate2(const CString&, BOOL, BOOL*) {}

void CHtmlView::OnDocumentComplete(const CString&) {}

void CHtmlView::OnNavigateError(const CString&) {}

void CHtmlView::OnClickLink(const CString&) {}

int CHtmlView::OnShowMessage(const CString& strText, UINT nType) {
    return MessageBox(m_hWnd, strText, nullptr, nType);
}

void CHtmlView::OnExternalCall(const CString&, const CString&) {}

void CHtmlView::OnElementClick(const std::vector<CString>&) {}

void CHtmlView::OnBlockedLink(const CString&) {}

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

#include "HtmlView.moc"
