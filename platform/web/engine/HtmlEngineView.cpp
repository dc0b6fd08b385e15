// The browser engine's side of the HTML view, built as the library the view loads with its first page.

#include "platform/web/HtmlEngine.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPrinter>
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

using namespace htmlengine;

namespace {

// Builds a web engine view that reports to a Client and is driven through the View interface. The
// exported factory at the end creates it, and its constructor joins widget, page, request filter
// and web channel before anything is loaded. Events then flow outward: engine callbacks and clicks
// caught by an injected script reach the client, which decides on navigation, requests, menus and
// messages. Commands flow inward through a page pointer and do nothing once the page is gone. The
// client is borrowed throughout and must outlive the view, while the profile is shared by all
// views.
QWebEngineProfile* g_profile = nullptr;

// The process's one profile, made with the first view. It lives as long as the process: pages of views destroyed
// late must never outlive it.
QWebEngineProfile* EngineProfile(const Setup& setup) {
    // Only the first call looks at setup: the folder and log passed with later views have no
    // effect here.
    if (g_profile)
        return g_profile;
    if (setup.profileFolder.isEmpty()) {
        // A profile made without a storage name is off the record, so cookies and storage stay out
        // of the disk.
        g_profile = new QWebEngineProfile();
    } else {
        g_profile = new QWebEngineProfile(QStringLiteral("browser"));
        g_profile->setPersistentStoragePath(setup.profileFolder + QStringLiteral("/storage"));
        g_profile->setCachePath(setup.profileFolder + QStringLiteral("/cache"));
    }
    g_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    // The handler lives as long as the profile, while setup is only a reference for this call, so
    // the handler captures its own copy.
    auto log = setup.log;
    QObject::connect(g_profile, &QWebEngineProfile::downloadRequested, [log](QWebEngineDownloadRequest* item) {
        if (log) {
            // User name, password and query are cut off before the text reaches the log; the path
            // stays, so the refused file can still be recognised.
            const QString url = item->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
            log(1, ("browser: download refused: " + url).toUtf8().constData());
        }
        // Outside the test for a log, so a download is refused whether or not one was given.
        item->cancel();
    });
    return g_profile;
}

// Runs in the application world. Calls made before the channel has connected wait in a queue and
// are then sent in order. The click listener is registered for the capture phase, so it sees a
// click before handlers on the clicked element. Ids are collected from the innermost element
// outwards: a click inside "a" within "b" sends "a\nb", ahead of any link report. With links
// captured, the click's default action is cancelled even for an anchor without an address, which
// is then not reported. The %1 becomes an object literal with the two options.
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

// Runs in the page's own world, which cannot see the bridge object. Both worlds share the DOM, so
// each method sends a document event holding name, newline and argument, and the link script
// splits it at the first newline: "save\na\nb" becomes "save" with "a\nb". A missing argument
// becomes an empty string, and the page gets no return value. The %1 becomes a JSON array of
// names.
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

class HtmlPage : public QWebEnginePage {
public:
    HtmlPage(Client* client, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), m_client(client) {}

protected:
    // Returning false drops the navigation. The client learns whether a link was clicked and
    // whether the main frame is concerned, so it can treat frames differently.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return m_client->AcceptNavigation(url, type == NavigationTypeLinkClicked, isMainFrame);
    }
    void javaScriptAlert(const QUrl&, const QString& msg) override { m_client->ShowMessage(msg, false); }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override { return m_client->ShowMessage(msg, true); }
    // False counts as cancelled, so a script calling prompt() receives null.
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    Client* m_client;
};

// What the page's click listener and window.external reach; nothing else of the program is exposed.
class HtmlBridge : public QObject {
    Q_OBJECT
public:
    HtmlBridge(Client* client, QObject* parent) : QObject(parent), m_client(client) {}

public slots:
    // The injected script calls these slots by name through the channel, so a renamed slot needs
    // the same change in kLinkScript.
    void linkClick(const QString& href) {
        if (!href.isEmpty())
            m_client->LinkClick(href);
    }
    void elementClick(const QString& ids) { m_client->ElementClick(ids); }
    void external(const QString& name, const QString& argument) { m_client->External(name, argument); }

private:
    Client* m_client;
};

class EngineView : public QWebEngineView {
public:
    EngineView(Client* client, QWidget* parent) : QWebEngineView(parent), m_client(client) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        // The request can be null; both flags are then false and the client still chooses.
        const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
        const bool selection = request && !request->selectedText().isEmpty();
        const bool editable = request && request->isContentEditable();
        switch (m_client->ChooseContextMenu(selection, editable)) {
        case ContextMenu::None:
            // Accepting the event keeps it from travelling on to the parent widget, which could
            // open a menu of its own.
            e->accept();
            return;
        case ContextMenu::Custom:
            m_client->CustomContextMenu(e->globalPos());
            e->accept();
            return;
        case ContextMenu::Engine:
            QWebEngineView::contextMenuEvent(e);
            return;
        }
    }

private:
    Client* m_client;
};

// Blocks what a page fetches from outside the allowed origins.
class OriginFilter : public QWebEngineUrlRequestInterceptor {
public:
    OriginFilter(Client* client, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_client(client) {}
    // Runs for requests of the page, including what it pulls in such as images and scripts. The
    // client is told of a refused address before the request is blocked.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (m_client->IsAllowed(info.requestUrl()))
            return;
        m_client->NoteBlocked(info.requestUrl());
        info.block(true);
    }

private:
    Client* m_client;
};

// Holds widget and page through guarded pointers, because the Qt parent may destroy the widget
// before this object. They then turn null, which is why the methods test them first.
class EngineHtmlView : public View {
public:
    EngineHtmlView(Client* client, const Setup& setup, QWidget* parent) {
        m_view = new EngineView(client, parent);
        // The page is a child of the widget and dies with it, while the profile it uses stays.
        auto* p = new HtmlPage(client, EngineProfile(setup), m_view);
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
        // Set on the page and not on the shared profile, so each view filters by its own client.
        p->setUrlRequestInterceptor(new OriginFilter(client, p));

        auto* channel = new QWebChannel(p);
        // The name must match channel.objects.host in kLinkScript.
        channel->registerObject(QStringLiteral("host"), new HtmlBridge(client, channel));
        // The channel's transport appears only in this world, so the click script must be put into
        // the same one; scripts of the page itself cannot reach the bridge.
        p->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
        QFile api(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        api.open(QIODevice::ReadOnly);
        QWebEngineScript clicks;
        clicks.setName(QStringLiteral("clicks"));
        clicks.setWorldId(QWebEngineScript::ApplicationWorld);
        clicks.setInjectionPoint(QWebEngineScript::DocumentCreation);
        clicks.setRunsOnSubFrames(false);
        const QString options = QStringLiteral("{\"links\":%1,\"ids\":%2}")
                                    .arg(setup.captureLinks ? QStringLiteral("true") : QStringLiteral("false"),
                                         setup.reportIds ? QStringLiteral("true") : QStringLiteral("false"));
        // The channel library comes first because the link script uses QWebChannel at once. The
        // arg() call applies to the link script alone, so percent signs in the library are left
        // untouched.
        clicks.setSourceCode(QString::fromUtf8(api.readAll()) + QString::fromUtf8(kLinkScript).arg(options));
        p->scripts().insert(clicks);
        // Without names nothing is injected, and window.external stays as the engine provides it.
        if (!setup.external.isEmpty()) {
            QWebEngineScript methods;
            methods.setName(QStringLiteral("external"));
            methods.setWorldId(QWebEngineScript::MainWorld);
            methods.setInjectionPoint(QWebEngineScript::DocumentCreation);
            methods.setRunsOnSubFrames(false);
            const QJsonArray names = QJsonArray::fromStringList(setup.external);
            methods.setSourceCode(QString::fromUtf8(kExternalScript)
                                      .arg(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact))));
            p->scripts().insert(methods);
        }
        // The page is also the context object, so these connections end with it and the captured
        // client is not called afterwards.
        QObject::connect(p, &QWebEnginePage::loadStarted, p, [client] { client->LoadStarted(); });
        QObject::connect(p, &QWebEnginePage::loadFinished, p, [client](bool ok) { client->LoadFinished(ok); });
        m_view->setPage(p);
        m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
        m_page = p;
    }
    // The page reports to its client while it lives: it goes with the view.
    ~EngineHtmlView() override { delete m_view.data(); }

    QWidget* Widget() override { return m_view; }

    void Load(const QUrl& url, bool bPastCache) override {
        if (!m_page)
            return;
        if (!bPastCache) {
            m_page->load(url);
            return;
        }
        // Request headers ask for a fresh copy from the server; the shared profile's cache is not
        // emptied, so other views keep theirs.
        QWebEngineHttpRequest request(url);
        request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store"));
        request.setHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
        m_page->load(request);
    }
    void RunScript(const QString& script, std::function<void(const QString&)> done) override {
        // Without a page, done is not called, so a caller must not wait for it unconditionally.
        if (!m_page)
            return;
        // The script shares the DOM with the page but not its script variables. The result arrives
        // later, after this method has returned, and a value with no text form, such as an object,
        // comes back as an empty string.
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [done](const QVariant& v) {
            if (done)
                done(v.toString());
        });
    }
    void Stop() override {
        if (m_page)
            m_page->triggerAction(QWebEnginePage::Stop);
    }
    void ClearHistory() override {
        if (m_page)
            m_page->history()->clear();
    }
    QUrl Url() const override { return m_page ? m_page->url() : QUrl(); }
    QUrl RequestedUrl() const override { return m_page ? m_page->requestedUrl() : QUrl(); }
    QString Title() const override { return m_page ? m_page->title() : QString(); }
    void PrintTo(const QString& printerName) override {
        if (!m_view)
            return;
        // Printing goes on after print() returns, so the printer must live on the heap until
        // printFinished. The connection fires once: otherwise a second print job would run this
        // handler again and delete the same printer twice.
        auto* device = new QPrinter(QPrinter::HighResolution);
        device->setPrinterName(printerName);
        QWebEngineView* v = m_view.data();
        QObject::connect(
            v, &QWebEngineView::printFinished, v, [device](bool) { delete device; }, Qt::SingleShotConnection);
        v->print(device);
    }
    void PrintToPdf(const QString& file) override {
        if (m_page)
            m_page->printToPdf(file);
    }

private:
    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
};

} // namespace

extern "C" __attribute__((visibility("default"))) View* TesseraCreateHtmlView(Client* client, const Setup& setup,
                                                                               QWidget* parent) {
    // The caller receives a new object; deleting it also deletes the widget if that still exists.
    // C linkage keeps the symbol's name plain for lookup in the loaded library.
    return new EngineHtmlView(client, setup, parent);
}

#include "HtmlEngineView.moc"
