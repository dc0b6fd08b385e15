// The browser control over Qt's rich-text browser: local pages only.

#include "platform/BrowserCtrl.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QUrl>

#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/WindowRegistry.h"

namespace {

// Routes the page's mouse buttons through the window's message path; a swallowed right button also swallows
// the context menu that follows it. Owned by the control: the page widget may outlive it (deleted later), and a
// filter left on it would reach a control that is gone.
class MouseRoute : public QObject {
public:
    explicit MouseRoute(CBrowserCtrl* owner) : m_owner(owner) {}

    bool eventFilter(QObject*, QEvent* e) override {
        if (!m_owner->m_hWnd)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            UINT message = 0;
            const bool press = e->type() == QEvent::MouseButtonPress;
            if (me->button() == Qt::RightButton)
                message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            else if (me->button() == Qt::LeftButton)
                message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            else
                return false;
            const QPoint p = me->position().toPoint();
            MSG m{m_owner->m_hWnd, message, 0, MAKELPARAM(p.x(), p.y()), 0, {p.x(), p.y()}};
            wndimpl::PushCurrentMessage(m);
            const bool consumed = wndimpl::PreTranslateQueuedMessage(&m) != FALSE;
            wndimpl::PopCurrentMessage();
            if (me->button() == Qt::RightButton)
                m_bRightSwallowed = consumed;
            return consumed;
        }
        case QEvent::ContextMenu:
            return m_bRightSwallowed;
        default:
            return false;
        }
    }

private:
    CBrowserCtrl* m_owner;
    bool m_bRightSwallowed = false;
};

} // namespace

CBrowserCtrl::CBrowserCtrl() = default;

CBrowserCtrl::~CBrowserCtrl() = default;

BOOL CBrowserCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CBrowserCtrl::CreatePeerWidget(QWidget* parent) {
    auto* view = new QTextBrowser(parent);
    view->setOpenLinks(false); // no navigation away and no new windows
    view->setOpenExternalLinks(false);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

void CBrowserCtrl::ConnectPeer() {
    auto* view = ctrl::WidgetAs<QTextBrowser>(this);
    if (!view)
        return;
    m_mouseRoute = std::make_unique<MouseRoute>(this);
    view->viewport()->installEventFilter(m_mouseRoute.get());
}

BOOL CBrowserCtrl::Navigate(const CString& strUrl) {
    auto* view = ctrl::WidgetAs<QTextBrowser>(this);
    m_strLocation = strUrl;
    m_bComplete = FALSE;
    if (!view)
        return FALSE;
    const QString text = ctrl::ToQ(strUrl);
    const QUrl url = text.contains(QStringLiteral("://")) ? QUrl(text) : QUrl::fromLocalFile(text);
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
        view->clear();
        return FALSE;
    }
    view->setSource(url, QTextDocument::HtmlResource);
    m_bComplete = TRUE;
    NMHDR hdr{};
    NotifyParent(&hdr, BRN_DOCUMENTCOMPLETE);
    return TRUE;
}

CString CBrowserCtrl::GetPageText() const {
    auto* view = ctrl::WidgetAs<QTextBrowser>(this);
    return view ? ctrl::FromQ(view->toPlainText()) : CString();
}
