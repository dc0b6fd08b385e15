#pragma once

// The seam between the HTML view and the browser engine. The engine lives in a library of its own,
// libtessera_webengine.so in the program folder, loaded with the first view shown, so that a process that shows no
// page never maps it. Both sides are built together from this header. Interface thread only.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace htmlengine {

enum class ContextMenu { None, Engine, Custom };

// What the engine asks of its view.
class Client {
public:
    // A navigation of the page (bMainFrame) or one of its frames; false cancels it.
    virtual bool AcceptNavigation(const QUrl& url, bool bLinkClicked, bool bMainFrame) = 0;
    // Whether the page may load or fetch the address; a refused one is noted once per page.
    virtual bool IsAllowed(const QUrl& url) const = 0;
    virtual void NoteBlocked(const QUrl& url) = 0;
    virtual void LoadStarted() = 0;
    virtual void LoadFinished(bool bOk) = 0;
    // An alert (bConfirm false) or a confirmation; true when confirmed.
    virtual bool ShowMessage(const QString& text, bool bConfirm) = 0;
    virtual void LinkClick(const QString& href) = 0;
    // The ids of the elements around a click, innermost first, one a line.
    virtual void ElementClick(const QString& ids) = 0;
    virtual void External(const QString& name, const QString& argument) = 0;
    virtual ContextMenu ChooseContextMenu(bool bSelection, bool bEditable) = 0;
    virtual void CustomContextMenu(const QPoint& globalPos) = 0;

protected:
    ~Client() = default;
};

struct Setup {
    // The profile's folder (cookies, storage); empty: in memory only. Read with the first view.
    QString profileFolder;
    bool captureLinks = true;
    bool reportIds = false;
    // The window.external methods.
    QStringList external;
    // The program's log.
    void (*log)(int level, const char* text) = nullptr;
};

// One page in the engine, shown in Widget().
class View {
public:
    virtual ~View() = default;
    virtual QWidget* Widget() = 0;
    // bPastCache: load past the HTTP cache.
    virtual void Load(const QUrl& url, bool bPastCache) = 0;
    virtual void RunScript(const QString& script, std::function<void(const QString&)> done) = 0;
    virtual void Stop() = 0;
    virtual void ClearHistory() = 0;
    virtual QUrl Url() const = 0;
    virtual QUrl RequestedUrl() const = 0;
    virtual QString Title() const = 0;
    virtual void PrintTo(const QString& printerName) = 0;
    virtual void PrintToPdf(const QString& file) = 0;
};

// The library's one entry: a view under the parent widget.
using CreateViewFunction = View* (*)(Client* client, const Setup& setup, QWidget* parent);
constexpr const char* kLibraryFile = "libtessera_webengine.so";
constexpr const char* kCreateViewSymbol = "TesseraCreateHtmlView";

} // namespace htmlengine
