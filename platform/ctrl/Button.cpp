// Statics and buttons.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "platform/WindowDC.h"
#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/WndInternal.h"

namespace {

// Shows static texts and buttons as windows whose visible face is a Qt widget. CreateControl makes
// the window first; the base's BuildPeer then calls CreatePeerWidget and, if a widget came back,
// ConnectPeer. After that, DefWindowProc mirrors messages such as WM_SETTEXT to the widget, while
// a Qt click enters through the handler in ConnectPeer and leaves as WM_COMMAND through
// NotifyCommand. An owner-drawn button has no widget, so m_pressed, the mouse messages and OnPaint
// do that work here.
QString MnemonicText(const CString& s) {
    // '&' marks a mnemonic in both systems; "&&" is a literal '&' in both.
    return ctrl::ToQ(s);
}

// A static's text as a label shows it.
class StaticLabel : public QLabel {
public:
    using QLabel::QLabel;
};

} // namespace

// ---- CStatic ----

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID, lpszText);
}

QWidget* CStatic::CreatePeerWidget(QWidget* parent) {
    // The type bits hold one value, not flags, so they are compared with ==; SS_LEFT is 0 and no
    // bit test could find it.
    const DWORD type = GetStyle() & SS_TYPEMASK;
    auto* label = new StaticLabel(parent);
    CString text;
    GetWindowText(text);
    label->setText(ctrl::ToQ(text));
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignTop | Qt::AlignLeft;
    if (type == SS_CENTER) align = Qt::AlignTop | Qt::AlignHCenter;
    if (type == SS_RIGHT) align = Qt::AlignTop | Qt::AlignRight;
    // Replaces only the vertical part: SS_CENTER with SS_CENTERIMAGE ends as AlignHCenter and
    // AlignVCenter.
    if (GetStyle() & SS_CENTERIMAGE) align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    label->setAlignment(align);
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME || type == SS_BLACKFRAME ||
        type == SS_GRAYFRAME || type == SS_WHITEFRAME) {
        label->setFrameStyle(QFrame::Box | QFrame::Sunken);
        // A frame type shows no text, so the caption set above is dropped from the label; all six
        // types get the same sunken box.
        label->setText(QString());
    }
    if (GetStyle() & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without SS_NOTIFY a static takes no clicks, so Qt passes the mouse to whatever lies beneath
    // the label.
    if (!(GetStyle() & SS_NOTIFY)) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void CStatic::ConnectPeer() {}

// Returns the previous handle and deletes neither bitmap. A null handle, or a bitmap without
// readable bits, clears the label.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    HBITMAP old = m_hBitmap;
    m_hBitmap = hBitmap;
    if (auto* label = ctrl::WidgetAs<QLabel>(this)) {
        CBitmap* b = hBitmap ? CBitmap::FromHandle(hBitmap) : nullptr;
        if (b && b->GetBits()) {
            QImage img(reinterpret_cast<const uchar*>(b->GetBits()), b->GetWidth(), b->GetHeight(), b->GetWidth() * 4,
                       QImage::Format_RGB32);
            // The image above only wraps the bitmap's memory (4 bytes a pixel, so 40 bytes a row
            // at width 10); the deep copy frees the label from that memory's lifetime.
            label->setPixmap(QPixmap::fromImage(img.copy()));
        } else {
            label->clear();
        }
    }
    return old;
}

// Mirrors a new text to the label, with a null pointer giving an empty one, and reports clicks if
// SS_NOTIFY is set. Nothing is swallowed: each message still goes on to the base.
LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        if (auto* label = ctrl::WidgetAs<QLabel>(this))
            label->setText(ctrl::ToQ(reinterpret_cast<LPCTSTR>(lParam)));
    }
    if ((message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) && (GetStyle() & SS_NOTIFY))
        NotifyCommand(message == WM_LBUTTONUP ? STN_CLICKED : STN_DBLCLK);
    return CControlWnd::DefWindowProc(message, wParam, lParam);
}

// ---- CButton ----

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID, lpszCaption);
}

QWidget* CButton::CreatePeerWidget(QWidget* parent) {
    const DWORD type = GetStyle() & BS_TYPEMASK;
    CString text;
    GetWindowText(text);
    switch (type) {
    case BS_OWNERDRAW:
        return nullptr; // painted by the owner through WM_DRAWITEM
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(MnemonicText(text), parent);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(MnemonicText(text), parent);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(MnemonicText(text), parent);
        radio->setAutoExclusive(false); // groups are the dialog's WS_GROUP runs, not Qt's parent
        return radio;
    }
    default: {
        auto* push = new QPushButton(MnemonicText(text), parent);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        // Inside a QDialog Qt makes push buttons auto-default, so one could become the default by
        // taking the focus; only BS_DEFPUSHBUTTON may decide that.
        push->setAutoDefault(false);
        return push;
    }
    }
}

void CButton::ConnectPeer() {
    auto* button = ctrl::WidgetAs<QAbstractButton>(this);
    if (!button || ctrl::WidgetAs<QGroupBox>(this)) return;
    HWND self = m_hWnd;
    // The handle is captured by value so that the window can be checked before any member is
    // touched. The button as context object ends the connection when the widget dies.
    QObject::connect(button, &QAbstractButton::clicked, button, [this, self, button]() {
        if (!IsWindow(self)) return;
        // Read at each click, not at connection, because SetButtonStyle can change the type later.
        const DWORD type = GetStyle() & BS_TYPEMASK;
        auto* check = qobject_cast<QCheckBox*>(button);
        if (check && (type == BS_CHECKBOX || type == BS_3STATE)) {
            // Plain check boxes only report the click; the owner sets the state.
            Mute mute(this);
            // Qt has already toggled the box when clicked arrives. With m_ownerCheck at
            // BST_UNCHECKED the box has just become checked, and this puts it back before
            // BN_CLICKED goes out.
            check->setCheckState(m_ownerCheck == BST_CHECKED         ? Qt::Checked
                                 : m_ownerCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                     : Qt::Unchecked);
        }
        if (type == BS_RADIOBUTTON) {
            Mute mute(this);
            qobject_cast<QRadioButton*>(button)->setChecked(m_ownerCheck == BST_CHECKED);
        }
        if (type == BS_AUTORADIOBUTTON) {
            // Checking a radio button clears the others of its group (the siblings up to the next WS_GROUP).
            SetCheck(BST_CHECKED);
            CWnd* parent = GetParent();
            auto isAutoRadio = [](CWnd* w) {
                auto* b = dynamic_cast<CButton*>(w);
                return b && (b->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
            };
            // Walks back up to and including the window that carries WS_GROUP; a button that
            // carries it itself starts the group and has nothing to visit. For A (WS_GROUP), B, C,
            // D (WS_GROUP), a click on C clears B and A here, and the forward loop stops at D
            // without touching it.
            for (CWnd* w = (GetStyle() & WS_GROUP) ? nullptr : GetWindow(GW_HWNDPREV); w && parent;
                 w = (w->GetStyle() & WS_GROUP) ? nullptr : w->GetWindow(GW_HWNDPREV))
                if (isAutoRadio(w)) static_cast<CButton*>(w)->SetCheck(BST_UNCHECKED);
            for (CWnd* w = GetWindow(GW_HWNDNEXT); w && !(w->GetStyle() & WS_GROUP); w = w->GetWindow(GW_HWNDNEXT))
                if (isAutoRadio(w)) static_cast<CButton*>(w)->SetCheck(BST_UNCHECKED);
        }
        // Comes after the Mute scopes have closed, since a muted control sends nothing, and last,
        // since the parent may destroy this window while handling it.
        NotifyCommand(BN_CLICKED);
    });
}

// The widget is the authority for check boxes and radio buttons, because a user's click changes it
// without updating m_ownerCheck. Other types return the last value given to SetCheck.
int CButton::GetCheck() const {
    if (auto* check = ctrl::WidgetAs<QCheckBox>(this)) {
        switch (check->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    if (auto* radio = ctrl::WidgetAs<QRadioButton>(this)) return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return m_ownerCheck;
}

// Stores the value for every type, as the click handler restores plain boxes from it, then updates
// the widget muted so that a change by the program sends no notification.
void CButton::SetCheck(int nCheck) {
    m_ownerCheck = nCheck;
    Mute mute(this);
    if (auto* check = ctrl::WidgetAs<QCheckBox>(this))
        check->setCheckState(nCheck == BST_CHECKED         ? Qt::Checked
                             : nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
    else if (auto* radio = ctrl::WidgetAs<QRadioButton>(this))
        radio->setChecked(nCheck == BST_CHECKED);
    else
        Invalidate();
}

// Combines the check value with the state flags: checked (1) and pushed (4) give 5.
UINT CButton::GetState() const {
    UINT s = static_cast<UINT>(GetCheck());
    if (auto* b = ctrl::WidgetAs<QAbstractButton>(this)) {
        if (b->isDown()) s |= BST_PUSHED;
        if (b->hasFocus()) s |= BST_FOCUS;
    } else if (m_pressed) {
        s |= BST_PUSHED;
    }
    return s;
}

// Changes the look only: setDown emits no click. m_pressed is kept too, for buttons without a
// widget.
void CButton::SetState(BOOL bHighlight) {
    if (auto* b = ctrl::WidgetAs<QAbstractButton>(this))
        b->setDown(bHighlight);
    m_pressed = bHighlight;
    Invalidate();
}

UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }

// Swaps the type bits and leaves the other styles alone. The existing widget is kept; a push
// button only gains or loses its default mark.
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    ModifyStyle(BS_TYPEMASK, nStyle & BS_TYPEMASK);
    if (auto* push = ctrl::WidgetAs<QPushButton>(this)) push->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    if (bRedraw) Invalidate();
}

void CButton::OnPaint() {
    if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW) {
        CControlWnd::OnPaint();
        return;
    }
    CPaintDC dc(this);
    RECT rc{};
    GetClientRect(&rc);
    UINT state = 0;
    if (m_pressed) state |= ODS_SELECTED;
    if (!IsWindowEnabled()) state |= ODS_DISABLED;
    if (CWnd::GetFocus() == this) state |= ODS_FOCUS;
    if (CFont* f = GetFont()) dc.SelectObject(f);
    DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID()), 0, ODA_DRAWENTIRE, state, m_hWnd,
                       dc.GetSafeHdc(), rc, 0};
    HWND self = m_hWnd;
    CWnd* owner = GetParent();
    // The parent draws first; a zero answer, or no parent, falls back to DrawItem. The handle is
    // checked again because the parent's handler may have destroyed the window.
    LRESULT handled = owner ? owner->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis)) : 0;
    if (!handled && IsWindow(self)) DrawItem(&dis);
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_GETCHECK: return GetCheck();
    case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
    case BM_GETSTATE: return GetState();
    case BM_SETSTATE: SetState(static_cast<BOOL>(wParam)); return 0;
    case BM_SETSTYLE: SetButtonStyle(static_cast<UINT>(wParam), static_cast<BOOL>(lParam)); return 0;
    case BM_CLICK:
        if (!IsWindowEnabled()) return 0;
        if (auto* b = ctrl::WidgetAs<QAbstractButton>(this))
            b->click();
        else
            NotifyCommand(BN_CLICKED);
        return 0;
    case WM_SETTEXT:
        if (auto* b = ctrl::WidgetAs<QAbstractButton>(this)) b->setText(ctrl::ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        if (auto* g = ctrl::WidgetAs<QGroupBox>(this)) g->setTitle(ctrl::ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if ((GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
            m_pressed = true;
            // The capture brings the release here even when the mouse has left the button. A
            // double click counts as a further press, so fast clicking loses none.
            SetCapture();
            Invalidate();
            UpdateWindow();
            return 0;
        }
        break;
    case WM_CANCELMODE:
        // A box came over the press: the button comes up and its release is no click (the capture goes back after).
        if ((GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW && m_pressed) {
            m_pressed = false;
            Invalidate();
        }
        wndimpl::EndToolkitPress(ctrl::PeerWidget(this));
        return 0;
    case WM_LBUTTONUP:
        if ((GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW && m_pressed) {
            // Cleared before the notification, so that the parent's handler finds the button up.
            m_pressed = false;
            ReleaseCapture();
            Invalidate();
            RECT rc{};
            GetClientRect(&rc);
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // A release outside cancels the click. The right and bottom edges are exclusive: at
            // width 80, x = 79 clicks, while 80 or -3 does not.
            if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) NotifyCommand(BN_CLICKED);
            return 0;
        }
        break;
    default:
        break;
    }
    return CControlWnd::DefWindowProc(message, wParam, lParam);
}
