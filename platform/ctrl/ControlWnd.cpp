// The common base of the controls: widget life, layout, fonts, colours, key routing, notifications and
// the re-creation that lets a class take over a window made elsewhere.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/PlatformLog.h"
#include "platform/ctrl/CtrlInternal.h"
#include "platform/gdi/FontFace.h"
#include "platform/wnd/WndInternal.h"

namespace ctrl {

// The widget of a control and the filter that routes its keys and focus through the window.
struct Peer : QObject {
    CControlWnd* owner = nullptr;
    QPointer<QWidget> widget;
    // Set while an event is handed to the widget as a window's default handling.
    bool bypass = false;
    // The key event being routed through WM_KEYDOWN / WM_CHAR.
    QKeyEvent* routing = nullptr;

    bool eventFilter(QObject* watched, QEvent* e) override;
    // Hands the routed key (or a character of it) to the widget as the default handling.
    void DeliverDefaultKey(UINT message, WPARAM wParam);
    // WM_KEYDOWN (navigation keys) or WM_CHAR sent by the program, handed to the widget as typed keys.
    void DeliverSentKey(UINT message, WPARAM wParam);
    // Sizes the widget to the client area.
    void Layout();
    // Asks the parent for colours (WM_CTLCOLOR*) and applies them.
    void ApplyColors();
    // A text field shows its caret, and its selection, only while it has the focus (the selection stays drawn
    // with ES_NOHIDESEL), as on the desktop.
    void ShowFocusMarks(bool focused);
    bool selectionHidden = false;
    // The wheel turned over the widget, to the window as WM_MOUSEWHEEL (the dialog's pre-translation first).
    void ForwardWheel(QWheelEvent* we);
};

namespace {

// Whether a widget lives in a pop-up window of the toolkit (a drop-down list, a calendar).
bool InPopupList(QObject* watched) {
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->window()->windowType() == Qt::Popup;
}

bool IsTextField(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// The widget a control's key delivery hands its key to (interface thread); null outside a delivery.
QObject* g_keyTarget = nullptr;

// Marks a delivery of a key to its target widget, nesting.
class KeyTargetScope {
public:
    explicit KeyTargetScope(QObject* target) : was(g_keyTarget) { g_keyTarget = target; }
    ~KeyTargetScope() { g_keyTarget = was; }
    KeyTargetScope(const KeyTargetScope&) = delete;
    KeyTargetScope& operator=(const KeyTargetScope&) = delete;

private:
    QObject* was;
};

// The keyboard's state after a key of the desktop: its modifiers, and the key down or up.
void NoteKeyboard(const QKeyEvent* ke, bool down) {
    const Qt::KeyboardModifiers mods = ke->modifiers();
    wndimpl::NoteModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
    if (const UINT vk = wndimpl::VirtualKeyFromQt(ke->key(), ke->nativeVirtualKey(), mods & Qt::KeypadModifier))
        wndimpl::NoteKey(vk, down);
}

} // namespace

QString ToQ(const CString& s) { return QString::fromUtf16(s.GetString(), s.GetLength()); }
QString ToQ(LPCTSTR s) { return s ? QString::fromUtf16(s) : QString(); }
CString FromQ(const QString& s) {
    return CString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

QWidget* PeerWidget(const CControlWnd* c) {
    ctrl::Peer* p = c ? c->GetPeer() : nullptr;
    return p ? p->widget.data() : nullptr;
}

void ApplyColors(CControlWnd* c) {
    if (ctrl::Peer* p = c ? c->GetPeer() : nullptr) p->ApplyColors();
}

QFont FontOf(CFont* pFont) {
    LOGFONT lf{};
    if (!pFont || !pFont->GetLogFont(&lf)) return QApplication::font();
    QFont f = gdi::QtFontFor(lf);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

void Peer::Layout() {
    if (!widget || !owner->m_hWnd) return;
    RECT rc{};
    owner->GetClientRect(&rc);
    widget->setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void Peer::ApplyColors() {
    const UINT msg = owner->GetCtlColorMessage();
    // A combo box is asked itself, as its edit part asks it: a class over it may answer, else it asks its parent.
    CWnd* parent = qobject_cast<QComboBox*>(widget.data()) ? owner : owner->GetParent();
    if (!widget || !msg || !parent) return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // No text colour until the handler sets one, so that black, the device context's own, is obeyed too (a
    // control shown red goes back to black).
    dc.SetTextColor(CLR_INVALID);
    const COLORREF text0 = dc.GetTextColor(), bk0 = dc.GetBkColor();
    auto brush = reinterpret_cast<HBRUSH>(
        parent->SendMessage(msg, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(owner->m_hWnd)));
    QPalette pal = widget->palette();
    const COLORREF text = dc.GetTextColor();
    if (text != text0) {
        // A disabled control keeps the system's grey text whatever colour the parent gives, as on the desktop.
        const QColor c(GetRValue(text), GetGValue(text), GetBValue(text));
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Text, c);
            pal.setColor(group, QPalette::WindowText, c);
            pal.setColor(group, QPalette::ButtonText, c);
        }
    }
    LOGBRUSH lb{};
    CBrush* b = brush ? CBrush::FromHandle(brush) : nullptr;
    if (b && b->GetLogBrush(&lb) && lb.lbStyle == BS_SOLID) {
        const QColor c(GetRValue(lb.lbColor), GetGValue(lb.lbColor), GetBValue(lb.lbColor));
        // The frame, the arrow buttons and the scroll bars are drawn in shades of the given colour, so that a
        // dark colour gives a dark control throughout, not a dark field in a light frame.
        const QPalette shades(c, c);
        for (QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark,
                                         QPalette::Shadow, QPalette::AlternateBase})
            pal.setColor(role, shades.color(role));
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Button, c);
        widget->setAutoFillBackground(true);
    } else if (dc.GetBkColor() != bk0) {
        const COLORREF bk = dc.GetBkColor();
        pal.setColor(QPalette::Base, QColor(GetRValue(bk), GetGValue(bk), GetBValue(bk)));
    }
    // A text field without the focus hides its selection (drawn in no colour, its text as the rest).
    const QPalette plain = QApplication::palette(widget.data());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (!IsTextField(widget.data())) break;
        pal.setColor(group, QPalette::Highlight, selectionHidden ? QColor(Qt::transparent) : plain.color(group, QPalette::Highlight));
        pal.setColor(group, QPalette::HighlightedText,
                     selectionHidden ? pal.color(group, QPalette::Text) : plain.color(group, QPalette::HighlightedText));
    }
    widget->setPalette(pal);
    // A combo box's drop-down list is a window of its own, which takes no colours from the box by itself.
    if (auto* combo = qobject_cast<QComboBox*>(widget.data()))
        if (QAbstractItemView* list = combo->view())
            list->setPalette(pal);
}

void Peer::ShowFocusMarks(bool focused) {
    QWidget* w = widget.data();
    if (!IsTextField(w)) return;
    // A multi-line field left with its caret drawn still showed it after the focus had gone.
    if (auto* lines = qobject_cast<QPlainTextEdit*>(w)) lines->setCursorWidth(focused ? 1 : 0);
    if (auto* rich = qobject_cast<QTextEdit*>(w)) rich->setCursorWidth(focused ? 1 : 0);
    const bool hide = !focused && !(owner->GetStyle() & ES_NOHIDESEL);
    if (hide == selectionHidden) return;
    selectionHidden = hide;
    ApplyColors();
}

void Peer::ForwardWheel(QWheelEvent* we) {
    const int delta = we->angleDelta().y();
    HWND self = owner->m_hWnd;
    if (!delta) return;
    const QPoint g = we->globalPosition().toPoint();
    WORD keys = 0;
    if (we->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (we->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    const WPARAM wp = MAKEWPARAM(keys, static_cast<WORD>(delta));
    const LPARAM lp = MAKELPARAM(static_cast<WORD>(g.x()), static_cast<WORD>(g.y()));
    MSG m{self, WM_MOUSEWHEEL, wp, lp, 0, {g.x(), g.y()}};
    wndimpl::PushCurrentMessage(m);
    const bool consumed = wndimpl::PreTranslateQueuedMessage(&m);
    wndimpl::PopCurrentMessage();
    if (!consumed && IsWindow(self)) ::SendMessage(self, WM_MOUSEWHEEL, wp, lp);
}

bool Peer::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut && watched == widget.data() && owner->m_hWnd) ShowFocusMarks(false);
    if (e->type() == QEvent::FocusIn && watched == widget.data() && owner->m_hWnd) ShowFocusMarks(true);
    if (bypass || !owner->m_hWnd) return false;
    switch (e->type()) {
    case QEvent::Wheel: {
        // A widget that has no use for the wheel (a one-line edit, a multi-line edit without a vertical scroll bar,
        // which never scrolls, an up-down control's arrows) hands it to the window: a spin's buddy steps the spin,
        // others pass it to their parent. The toolkit passes on only the desktop's own wheel events.
        QWidget* w = widget.data();
        const bool unused = qobject_cast<QLineEdit*>(w) || dynamic_cast<CSpinButtonCtrl*>(owner) ||
                            (qobject_cast<QPlainTextEdit*>(w) && !(owner->GetStyle() & WS_VSCROLL));
        if (!unused || !owner->IsWindowEnabled()) return false;
        ForwardWheel(static_cast<QWheelEvent*>(e));
        return true;
    }
    case QEvent::FocusIn: {
        if (CWnd::GetFocus() != owner && wndimpl::KeysStayWithModalBox(owner)) return false;
        // The toolkit handing its focus back to a widget of a window that is hidden by now (a list closing over a
        // dialog hidden meanwhile) moves no focus: a window that is not shown never holds the keys.
        if (wndimpl::InHiddenWindow(owner)) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (CWnd::GetFocus() != owner && reason == Qt::PopupFocusReason && wndimpl::ActivateForFocusHandedBack(owner))
            return false;
        // The desktop's activation of the control's window: an old one the layer has left since moves nothing; else
        // the window is made active again and its box keeps its caret and selection, as any window coming back.
        if (CWnd::GetFocus() != owner && reason == Qt::ActiveWindowFocusReason &&
            (wndimpl::StaleDesktopActivation(owner) || wndimpl::ActivateForFocusHandedBack(owner) ||
             wndimpl::GiveFocusBackOnDesktopActivation(owner)))
            return false;
        if (CWnd::GetFocus() != owner) {
            owner->SetFocus();
            if (widget && !widget->hasFocus()) {
                bypass = true;
                widget->setFocus(Qt::OtherFocusReason);
                bypass = false;
            }
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The desktop's click on the control's editor reaches the editor itself, not the window: it activates the
        // control's top-level window here, as a click on the window does. The toolkit has put its focus on the
        // widget the click gives it before this filter runs, in a window it may not yet see active: the activation
        // gives the layer's focus to that widget's window, not back to the one that had it.
        QWidget* taker = wndimpl::ClickFocusWidget(qobject_cast<QWidget*>(watched));
        wndimpl::ActivateForPress(owner, taker ? wndimpl::WindowOfWidget(taker) : nullptr);
        return false;
    }
    case QEvent::KeyRelease: {
        // The keyboard's state follows the keys a control's editor gets (Shift held for Shift+Tab), as it does for
        // the keys a window gets.
        auto* ke = static_cast<QKeyEvent*>(e);
        NoteKeyboard(ke, false);
        return false;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        NoteKeyboard(ke, true);
        // An open list owns the keys, as on the desktop: a key for the drop-down list a control opened (a combo
        // box's list, a date picker's calendar: a pop-up window of the toolkit) is the list's own to handle. Esc
        // closes it and nothing else, Enter chooses the lit entry, the arrows move in it; the window's
        // pre-translation (a dialog's Enter and Esc, the program's hot keys) never sees it; a box with an edit part
        // types its characters into the edit part (DesktopComboBox). The list of a box is made with the box, so
        // this filter watches it too.
        if (InPopupList(watched)) return false;
        // A delivered key its target did not use, passed on to the widgets around it (a read-only field's
        // character reaching its combo box): the widget's own handling may still use it, but it is not routed
        // through the window again, which would hand it straight back to the target.
        if (g_keyTarget && watched != g_keyTarget)
            return false;
        const UINT vk = wndimpl::VirtualKeyFromQt(ke->key(), ke->nativeVirtualKey(), ke->modifiers() & Qt::KeypadModifier);
        HWND self = owner->m_hWnd;
        const LPARAM lp = 1 | (static_cast<LPARAM>(wndimpl::ScanCodeOf(vk) & 0xFF) << 16);
        if (vk) {
            const CWnd* keysWereIn = wndimpl::FocusTopLevel();
            MSG m{self, WM_KEYDOWN, vk, lp, 0, {0, 0}};
            wndimpl::PushCurrentMessage(m);
            const bool consumed = wndimpl::PreTranslateQueuedMessage(&m);
            wndimpl::PopCurrentMessage();
            // F4 opened the ticket with the keys while a drop-down box of the main window had them: the box does not
            // act on it too (it dropped its list in the window left, and the keyboard stayed with that list).
            if (consumed || wndimpl::KeysWentToAnotherWindow(keysWereIn)) return true;
        }
        if (!IsWindow(self)) return true;
        if (!owner->RoutesKeys()) return false;
        // The key goes through the window procedure; the default handling types it.
        routing = ke;
        if (vk) ::SendMessage(self, WM_KEYDOWN, vk, lp);
        const bool textual = !ke->text().isEmpty() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                             ke->text().at(0).isPrint();
        if (textual)
            for (QChar c : ke->text())
                if (IsWindow(self)) ::SendMessage(self, WM_CHAR, c.unicode(), lp);
        if (IsWindow(self)) routing = nullptr;
        return true;
    }
    default:
        return false;
    }
}

void Peer::DeliverDefaultKey(UINT message, WPARAM wParam) {
    if (!routing || !widget) return;
    QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget.data();
    const bool textual = !routing->text().isEmpty() &&
                         !(routing->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && routing->text().at(0).isPrint();
    bypass = true;
    wndimpl::ControlKeyScope scope;
    KeyTargetScope targetScope(target);
    if (message == WM_KEYDOWN && !textual) {
        QKeyEvent copy(QEvent::KeyPress, routing->key(), routing->modifiers(), routing->text());
        QApplication::sendEvent(target, &copy);
    } else if (message == WM_CHAR) {
        const QChar c(static_cast<char16_t>(wParam));
        QKeyEvent ch(QEvent::KeyPress, routing->key(), routing->modifiers(), QString(c));
        QApplication::sendEvent(target, &ch);
    }
    bypass = false;
}

void Peer::DeliverSentKey(UINT message, WPARAM wParam) {
    if (!widget) return;
    QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget.data();
    static const struct {
        UINT vk;
        int key;
    } kKeys[] = {{VK_LEFT, Qt::Key_Left},   {VK_RIGHT, Qt::Key_Right}, {VK_UP, Qt::Key_Up},
                 {VK_DOWN, Qt::Key_Down},   {VK_HOME, Qt::Key_Home},   {VK_END, Qt::Key_End},
                 {VK_PRIOR, Qt::Key_PageUp}, {VK_NEXT, Qt::Key_PageDown}, {VK_DELETE, Qt::Key_Delete},
                 {VK_BACK, Qt::Key_Backspace}, {VK_SPACE, Qt::Key_Space}};
    bypass = true;
    wndimpl::ControlKeyScope scope;
    KeyTargetScope targetScope(target);
    if (message == WM_KEYDOWN) {
        for (const auto& k : kKeys)
            if (k.vk == wParam) {
                QKeyEvent ke(QEvent::KeyPress, k.key, Qt::NoModifier, k.vk == VK_SPACE ? QString(" ") : QString());
                QApplication::sendEvent(target, &ke);
                QKeyEvent up(QEvent::KeyRelease, k.key, Qt::NoModifier);
                QApplication::sendEvent(target, &up);
                break;
            }
    } else if (message == WM_CHAR) {
        const QChar c(static_cast<char16_t>(wParam));
        if (c == QChar(8)) {
            QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(target, &bs);
        } else if (c.isPrint()) {
            QKeyEvent ke(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &ke);
        }
    }
    bypass = false;
}

void PaintOwnerDrawItem(CControlWnd* ctl, QPainter* painter, UINT ctlType, UINT itemID, UINT state, const RECT& rcItem,
                        ULONG_PTR itemData) {
    const int w = rcItem.right - rcItem.left, h = rcItem.bottom - rcItem.top;
    if (w <= 0 || h <= 0) return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, w, h);
    CBitmap* old = dc.SelectObject(&bmp);
    dc.SetViewportOrg(-rcItem.left, -rcItem.top);
    if (CFont* f = ctl->GetFont()) dc.SelectObject(f);
    DRAWITEMSTRUCT dis{ctlType, static_cast<UINT>(ctl->GetDlgCtrlID()), itemID, ODA_DRAWENTIRE, state, ctl->m_hWnd,
                       dc.GetSafeHdc(), rcItem, itemData};
    CWnd* owner = ctl->GetParent();
    HWND self = ctl->m_hWnd;
    LRESULT handled = owner ? owner->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis)) : 0;
    if (!handled && IsWindow(self)) ctl->DrawItem(&dis);
    dc.SelectObject(old);
    const std::uint32_t* bits = bmp.GetBits();
    if (!bits) return;
    QImage img(reinterpret_cast<const uchar*>(bits), w, h, w * 4, QImage::Format_RGB32);
    painter->drawImage(QPoint(rcItem.left, rcItem.top), img);
}

UINT MeasureOwnerDrawItem(CControlWnd* ctl, UINT ctlType, UINT itemID, UINT fallbackHeight, ULONG_PTR itemData) {
    MEASUREITEMSTRUCT mis{ctlType, static_cast<UINT>(ctl->GetDlgCtrlID()), itemID, 0, fallbackHeight, itemData};
    CWnd* owner = ctl->GetParent();
    HWND self = ctl->m_hWnd;
    LRESULT handled =
        owner ? owner->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis)) : 0;
    if (!handled && IsWindow(self)) ctl->MeasureItem(&mis);
    return mis.itemHeight ? mis.itemHeight : fallbackHeight;
}

} // namespace ctrl

CControlWnd::CControlWnd() = default;

CControlWnd::~CControlWnd() {
    if (m_peer) {
        m_peer->owner = nullptr;
        m_peer.reset();
    }
}

CControlWnd::Mute::Mute(CControlWnd* w) : w(w), was(w->m_muted) { w->m_muted = true; }
CControlWnd::Mute::~Mute() { w->m_muted = was; }

BOOL CControlWnd::CreateControl(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, LPCTSTR lpszText,
                                DWORD dwExStyle) {
    if (!pParentWnd) return FALSE;
    if (!CreateEx(dwExStyle, GetControlClass(), lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID)) return FALSE;
    BuildPeer();
    return TRUE;
}

void CControlWnd::BuildPeer() {
    QWidget* host = wndimpl::WidgetOf(this);
    if (!host) return;
    m_peer = std::make_unique<ctrl::Peer>();
    m_peer->owner = this;
    Mute mute(this);
    QWidget* w = CreatePeerWidget(host);
    if (w) {
        m_peer->widget = w;
        w->installEventFilter(m_peer.get());
        for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(m_peer.get());
        if (CFont* f = GetFont()) w->setFont(ctrl::FontOf(f));
        // The window's own surface is not shown under the widget: the widget paints the control's face.
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
        m_peer->Layout();
        w->show();
        // Made disabled, or inside a disabled parent.
        wndimpl::SyncHostedWidgets(this);
        ConnectPeer();
        m_peer->ShowFocusMarks(w->hasFocus());
        m_peer->ApplyColors();
    }
}

LRESULT CControlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The parent is asked for the colours each time the control is drawn, as on Windows, also when a class over
    // the control paints it itself.
    if (message == WM_PAINT && m_peer) m_peer->ApplyColors();
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CControlWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (m_peer) m_peer->Layout();
        break;
    case WM_SETFONT:
        if (m_peer && m_peer->widget)
            m_peer->widget->setFont(ctrl::FontOf(CFont::FromHandle(reinterpret_cast<HFONT>(wParam))));
        break;
    case WM_SETFOCUS:
        if (m_peer && m_peer->widget && !m_peer->widget->hasFocus()) {
            m_peer->bypass = true;
            m_peer->widget->setFocus(Qt::OtherFocusReason);
            m_peer->bypass = false;
        }
        break;
    case WM_KEYDOWN:
    case WM_CHAR:
        // The buddy of an up-down control with UDS_ARROWKEYS: Up and Down step the control.
        if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN))
            if (CSpinButtonCtrl* spin = CSpinButtonCtrl::ArrowKeysSpinOf(m_hWnd)) {
                spin->Step(wParam == VK_UP ? +1 : -1);
                return 0;
            }
        if (m_peer && m_peer->routing) {
            m_peer->DeliverDefaultKey(message, wParam);
            return 0;
        }
        // A key sent by the program acts as the same key typed.
        if (m_peer) m_peer->DeliverSentKey(message, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel over the buddy of an up-down control with UDS_ARROWKEYS steps the control.
        if (CSpinButtonCtrl* spin = CSpinButtonCtrl::ArrowKeysSpinOf(m_hWnd))
            return spin->SendMessage(message, wParam, lParam);
        break;
    case WM_NCDESTROY:
        // The widget goes with the window.
        if (m_peer) m_peer->widget = nullptr;
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CControlWnd::NotifyCommand(UINT nCode) {
    if (m_muted || !m_hWnd) return;
    CWnd* parent = GetParent();
    if (!parent) return;
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CControlWnd::NotifyParent(NMHDR* pHdr, UINT nCode) {
    if (m_muted || !m_hWnd) return 0;
    CWnd* parent = GetParent();
    if (!parent) return 0;
    pHdr->hwndFrom = m_hWnd;
    pHdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    pHdr->code = nCode;
    return parent->SendMessage(WM_NOTIFY, pHdr->idFrom, reinterpret_cast<LPARAM>(pHdr));
}

BOOL CControlWnd::SubclassWindow(HWND hWnd) {
    CWnd* old = CWnd::FromHandle(hWnd);
    if (!old || old == this || m_hWnd) return FALSE;
    CWnd* parent = old->GetParent();
    if (!parent) return FALSE;
    // Gather what the window is, then make it again on this object in the same place.
    CString text;
    old->GetWindowText(text);
    RECT rc{};
    old->GetWindowRect(&rc);
    parent->ScreenToClient(&rc);
    const DWORD style = old->GetStyle(), exStyle = old->GetExStyle();
    const UINT id = static_cast<UINT>(old->GetDlgCtrlID());
    CFont* font = old->GetFont();
    CWnd* above = old->GetWindow(GW_HWNDPREV);
    // Its own visibility: a dialog subclasses its controls before it is shown itself.
    const BOOL visible = (style & WS_VISIBLE) ? TRUE : FALSE;
    const BOOL hadFocus = CWnd::GetFocus() == old;
    // A control object of ours keeps its items: they go with the window only through their texts and the
    // class's own state, which the caller re-fills in OnInitDialog, as after a creation.
    old->DestroyWindow();
    PreSubclassWindow();
    if (!CreateEx(exStyle, GetControlClass(), text, (style & ~WS_VISIBLE) | WS_CHILD, rc, parent, id)) {
        PlatformLog("controls: re-creating window %u for a new class failed", id);
        return FALSE;
    }
    if (font) SetFont(font, FALSE);
    BuildPeer();
    // A combo box's edit part is the box's text field: the box takes the new window's field.
    if (auto* combo = dynamic_cast<CComboBox*>(parent); combo && id == CComboBox::kEditId)
        if (auto* edit = dynamic_cast<CEdit*>(this)) combo->AdoptEdit(edit);
    SetWindowPos(above ? above : &CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (visible) ShowWindow(SW_SHOWNA);
    if (hadFocus) SetFocus();
    return TRUE;
}

BOOL CControlWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    CWnd* item = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CControlWnd::UnsubclassWindow() {
    HWND h = m_hWnd;
    if (h) DestroyWindow();
    return h;
}
