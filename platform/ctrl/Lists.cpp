// Combo boxes and list boxes.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include "platform/ctrl/CtrlInternal.h"
#include "platform/wnd/WndInternal.h"

namespace {

// Paints the items of an owner-drawn list through WM_DRAWITEM and sizes them through WM_MEASUREITEM.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(CControlWnd* ctl, UINT type, const std::vector<DWORD_PTR>* data, QObject* parent)
        : QStyledItemDelegate(parent), m_ctl(ctl), m_type(type), m_data(data) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        UINT state = 0;
        if (opt.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (opt.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        if (!(opt.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
        const RECT rc{opt.rect.left(), opt.rect.top(), opt.rect.right() + 1, opt.rect.bottom() + 1};
        const int row = index.row();
        const ULONG_PTR data = row >= 0 && row < static_cast<int>(m_data->size()) ? (*m_data)[row] : 0;
        ctrl::PaintOwnerDrawItem(m_ctl, p, m_type, static_cast<UINT>(row), state, rc, data);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        if (m_height == 0) {
            m_height = static_cast<int>(ctrl::MeasureOwnerDrawItem(m_ctl, m_type, 0, 16, 0));
        }
        return QSize(opt.rect.width(), m_height);
    }
    void SetHeight(int h) { m_height = h; }

private:
    CControlWnd* m_ctl;
    UINT m_type;
    const std::vector<DWORD_PTR>* m_data;
    mutable int m_height = 0;
};

QComboBox* Combo(const CComboBox* c) { return ctrl::WidgetAs<QComboBox>(c); }
QListWidget* List(const CListBox* l) { return ctrl::WidgetAs<QListWidget>(l); }

// A combo box whose list opens on the desktop even when it holds no entry: an empty list shows as an empty box one
// entry high, and owns Esc and Enter as any open list does (the toolkit's own box shows nothing then, so the Esc meant
// for the list reached the dialog: the login window's account box, empty for a new user, ended the program).
class DesktopComboBox : public QComboBox {
public:
    explicit DesktopComboBox(QWidget* parent) : QComboBox(parent) { view()->installEventFilter(this); }
    void showPopup() override {
        m_chosenAtOpen = currentIndex();
        if (count() > 0) {
            QComboBox::showPopup();
            return;
        }
        // Only the trader's click drops an empty box down; a key the box would open it on (F4, Space, Alt+Down) is
        // left alone as before, so no empty list takes the keys meant for the window (F4 opens a ticket).
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return;
        if (!m_empty) {
            m_empty = new EmptyList(this);
        }
        m_empty->setFixedSize(width(), fontMetrics().height() + 4);
        m_empty->move(mapToGlobal(QPoint(0, height())));
        m_empty->show();
        m_empty->setFocus(Qt::PopupFocusReason);
    }
    void hidePopup() override {
        if (m_empty && m_empty->isVisible())
            m_empty->hide();
        QComboBox::hidePopup();
        // The choice the closing list makes comes right after this; then the list is over.
        QTimer::singleShot(0, this, [this] { m_chosenAtOpen = kNoList; });
    }
    bool EmptyListShown() const { return m_empty && m_empty->isVisible(); }
    // Whether the entry chosen is the one the list opened on: the entry already chosen picked again, or the list
    // closed by its arrow, which changes nothing (no CBN_SELCHANGE, as on the desktop).
    bool ChoseWhatWasChosen(int index) const { return m_chosenAtOpen != kNoList && index == m_chosenAtOpen; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == view() && e->type() == QEvent::KeyPress)
            return TypeIntoEditPart(static_cast<QKeyEvent*>(e));
        return QComboBox::eventFilter(watched, e);
    }

private:
    // While the list of a box with an edit part is open, a character, Backspace and Delete are typed into the edit
    // part as with the list closed (its own key handling, CBN_EDITUPDATE and CBN_EDITCHANGE); Esc, Enter and the
    // arrows stay with the list. Whether the key was handed on.
    bool TypeIntoEditPart(QKeyEvent* e) {
        QLineEdit* edit = lineEdit();
        if (!edit || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const bool typed = !e->text().isEmpty() && e->text().at(0).isPrint();
        if (!typed && e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Delete)
            return false;
        QKeyEvent copy(QEvent::KeyPress, e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                       e->nativeModifiers(), e->text(), e->isAutoRepeat(), e->count());
        QApplication::sendEvent(edit, &copy);
        return true;
    }

    class EmptyList : public QFrame {
    public:
        explicit EmptyList(QWidget* box) : QFrame(box, Qt::Popup) {
            setFrameShape(QFrame::Box);
            setAttribute(Qt::WA_NoMouseReplay);
            setFocusPolicy(Qt::StrongFocus);
        }

    protected:
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                e->key() == Qt::Key_F4)
                hide();
            else
                static_cast<DesktopComboBox*>(parentWidget())->TypeIntoEditPart(e);
            e->accept(); // an empty list takes every other key while it is open
        }
    };
    EmptyList* m_empty = nullptr; // owned by the box (its parent)
    static constexpr int kNoList = -2;
    int m_chosenAtOpen = kNoList; // the entry chosen when the list opened, while it is open
};

} // namespace

// ---- CComboBox ----

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CComboBox::CreatePeerWidget(QWidget* parent) {
    auto* combo = new DesktopComboBox(parent);
    const DWORD style = GetStyle();
    combo->setEditable((style & 0x3) != CBS_DROPDOWNLIST);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        combo->setItemDelegate(new OwnerDrawDelegate(this, ODT_COMBOBOX, &m_data, combo));
    return combo;
}

void CComboBox::ConnectPeer() {
    QComboBox* combo = Combo(this);
    HWND self = m_hWnd;
    // The template's height includes the dropped list; the window itself is one selection field high.
    if ((GetStyle() & 0x3) != CBS_SIMPLE) {
        RECT rc{};
        GetWindowRect(&rc);
        SetWindowPos(nullptr, 0, 0, rc.right - rc.left, combo->sizeHint().height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        combo->setMaxVisibleItems(std::max(1, static_cast<int>((rc.bottom - rc.top) / std::max(1, combo->fontMetrics().height()))));
    }
    // The click outside an open list that closes it is eaten, as on the desktop: it reaches no window under it (the
    // toolkit's X integration replays none; some others would).
    combo->view()->window()->setAttribute(Qt::WA_NoMouseReplay);
    // A choice by the user (mouse or keys) that changes the entry notifies; SetCurSel does not, nor the entry already
    // chosen picked again from the list.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this, self, combo](int index) {
        if (!IsWindow(self))
            return;
        auto* desktop = dynamic_cast<DesktopComboBox*>(combo);
        if (!(desktop && desktop->ChoseWhatWasChosen(index)))
            NotifyCommand(CBN_SELCHANGE);
        if (IsWindow(self))
            NotifyCommand(CBN_SELENDOK);
    });
    if (combo->isEditable()) {
        RECT rc{};
        GetClientRect(&rc);
        m_edit = std::make_unique<CEdit>();
        if (m_edit->CreateControl(ES_AUTOHSCROLL, rc, this, kEditId)) AdoptEdit(m_edit.get());
    }
}

void CComboBox::AdoptEdit(CEdit* pEdit) {
    QComboBox* combo = Combo(this);
    QLineEdit* edit = ctrl::WidgetAs<QLineEdit>(pEdit);
    if (!combo || !edit || !combo->isEditable()) return;
    const QString text = combo->currentText();
    const int index = combo->currentIndex();
    {
        Mute mute(this);
        combo->setLineEdit(edit); // the field the box had before goes away with this
        // A box completes nothing from its list as keys are typed ("0.5" stays "0.5", not "0.50"): what is typed
        // stays as typed.
        combo->setCompleter(nullptr);
        combo->setCurrentIndex(index);
        if (index < 0) combo->setEditText(text);
    }
    // The edit window itself stays out of sight: its field now lives inside the box.
    if (QWidget* host = wndimpl::WidgetOf(pEdit)) host->hide();
    HWND self = m_hWnd;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, self](const QString&) {
        if (!IsWindow(self)) return;
        NotifyCommand(CBN_EDITUPDATE);
        if (IsWindow(self)) NotifyCommand(CBN_EDITCHANGE);
    });
}

int CComboBox::AddString(LPCTSTR lpszString) {
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    Mute mute(this);
    int at = c->count();
    if (GetStyle() & CBS_SORT) {
        const QString s = ctrl::ToQ(lpszString);
        at = 0;
        while (at < c->count() && QString::compare(c->itemText(at), s, Qt::CaseInsensitive) <= 0) ++at;
    }
    return InsertString(at, lpszString);
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) {
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    Mute mute(this);
    const int at = (nIndex < 0 || nIndex > c->count()) ? c->count() : nIndex;
    const QString keep = c->isEditable() ? c->currentText() : QString();
    const int cur = c->currentIndex();
    c->insertItem(at, ctrl::ToQ(lpszString));
    m_data.insert(m_data.begin() + at, 0);
    // Windows keeps no selection until one is made; Qt selects the first item it gets.
    if (cur < 0) c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(keep);
    return at;
}

int CComboBox::DeleteString(UINT nIndex) {
    QComboBox* c = Combo(this);
    if (!c || static_cast<int>(nIndex) >= c->count()) return CB_ERR;
    Mute mute(this);
    c->removeItem(static_cast<int>(nIndex));
    m_data.erase(m_data.begin() + nIndex);
    return c->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* c = Combo(this)) {
        Mute mute(this);
        c->clear();
        if (c->isEditable()) c->setEditText(QString());
    }
    m_data.clear();
}

int CComboBox::GetCount() const {
    QComboBox* c = Combo(this);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    QComboBox* c = Combo(this);
    return c ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    Mute mute(this);
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const {
    QComboBox* c = Combo(this);
    if (!c || nIndex < 0 || nIndex >= c->count() || !lpszText) return CB_ERR;
    const QString s = c->itemText(nIndex);
    std::copy_n(reinterpret_cast<const char16_t*>(s.utf16()), s.size(), lpszText);
    lpszText[s.size()] = 0;
    return static_cast<int>(s.size());
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    QComboBox* c = Combo(this);
    rString = (c && nIndex >= 0 && nIndex < c->count()) ? ctrl::FromQ(c->itemText(nIndex)) : CString();
}

int CComboBox::GetLBTextLen(int nIndex) const {
    QComboBox* c = Combo(this);
    return (c && nIndex >= 0 && nIndex < c->count()) ? static_cast<int>(c->itemText(nIndex).size()) : CB_ERR;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_data.size())) return CB_ERR;
    m_data[nIndex] = dwItemData;
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_data.size())) return static_cast<DWORD_PTR>(CB_ERR);
    return m_data[nIndex];
}

int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const {
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    const QString s = ctrl::ToQ(lpszString);
    const int n = c->count();
    for (int k = 1; k <= n; ++k) {
        const int i = (nStartAfter + k + n) % n;
        if (c->itemText(i).startsWith(s, Qt::CaseInsensitive)) return i;
    }
    return CB_ERR;
}

int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    const QString s = ctrl::ToQ(lpszFind);
    const int n = c->count();
    for (int k = 1; k <= n; ++k) {
        const int i = (nIndexStart + k + n) % n;
        if (QString::compare(c->itemText(i), s, Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString) {
    const int i = FindString(nStartAfter, lpszString);
    return i == CB_ERR ? CB_ERR : SetCurSel(i);
}

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
    QComboBox* c = Combo(this);
    if (!c || !c->lineEdit()) return FALSE;
    QLineEdit* e = c->lineEdit();
    const int len = static_cast<int>(e->text().size());
    if (nStartChar < 0) {
        e->deselect();
        return TRUE;
    }
    const int end = (nEndChar < 0 || nEndChar > len) ? len : nEndChar;
    e->setSelection(std::min(nStartChar, len), end - std::min(nStartChar, len));
    return TRUE;
}

BOOL CComboBox::LimitText(int nMaxChars) {
    QComboBox* c = Combo(this);
    if (!c || !c->lineEdit()) return FALSE;
    c->lineEdit()->setMaxLength(nMaxChars > 0 ? nMaxChars : 32767);
    return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt) {
    if (QComboBox* c = Combo(this)) {
        if (bShowIt) {
            NotifyCommand(CBN_DROPDOWN);
            c->showPopup();
        } else {
            c->hidePopup();
        }
    }
}

BOOL CComboBox::GetDroppedState() const {
    QComboBox* c = Combo(this);
    if (auto* desktop = dynamic_cast<DesktopComboBox*>(c); desktop && desktop->EmptyListShown())
        return TRUE;
    return c && c->view() && c->view()->isVisible();
}

int CComboBox::SetDroppedWidth(UINT nWidth) {
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    c->view()->setMinimumWidth(static_cast<int>(nWidth));
    return static_cast<int>(nWidth);
}

int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    // Index -1 is the selection field: the box itself is that high.
    if (nIndex == -1) {
        RECT rc{};
        GetWindowRect(&rc);
        SetWindowPos(nullptr, 0, 0, rc.right - rc.left, static_cast<int>(cyItemHeight), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    if (auto* d = dynamic_cast<OwnerDrawDelegate*>(c->itemDelegate())) d->SetHeight(static_cast<int>(cyItemHeight));
    return 0;
}

int CComboBox::GetItemHeight(int) const {
    QComboBox* c = Combo(this);
    if (!c || !c->view()) return CB_ERR;
    return c->view()->sizeHintForRow(0) > 0 ? c->view()->sizeHintForRow(0) : c->fontMetrics().height() + 2;
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        // Characters are the edit part's to type (and its class's to filter).
        if (CWnd* edit = GetDlgItem(kEditId)) return edit->SendMessage(message, wParam, lParam);
        break;
    case WM_SETTEXT:
        if (QComboBox* c = Combo(this); c && c->isEditable()) {
            Mute mute(this);
            c->setEditText(ctrl::ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        }
        break;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (QComboBox* c = Combo(this)) {
            const CString text = ctrl::FromQ(c->currentText());
            CControlWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // The colours of the box's own parts (its edit, its list, its frame) are the parent's to give.
        if (CWnd* parent = GetParent()) return parent->SendMessage(message, wParam, lParam);
        break;
    case WM_SETFOCUS:
        CControlWnd::DefWindowProc(message, wParam, lParam);
        NotifyCommand(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        CControlWnd::DefWindowProc(message, wParam, lParam);
        NotifyCommand(CBN_KILLFOCUS);
        return 0;
    default:
        break;
    }
    return CControlWnd::DefWindowProc(message, wParam, lParam);
}

// ---- CListBox ----

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CListBox::CreatePeerWidget(QWidget* parent) {
    auto* list = new QListWidget(parent);
    const DWORD style = GetStyle();
    list->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    list->setFrameStyle((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        list->setItemDelegate(new OwnerDrawDelegate(this, ODT_LISTBOX, &m_data, list));
        list->setUniformItemSizes(true);
    }
    return list;
}

void CListBox::ConnectPeer() {
    QListWidget* list = List(this);
    HWND self = m_hWnd;
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, self]() {
        if (IsWindow(self) && (GetStyle() & LBS_NOTIFY)) NotifyCommand(LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this, self](QListWidgetItem*) {
        if (IsWindow(self) && (GetStyle() & LBS_NOTIFY)) NotifyCommand(LBN_DBLCLK);
    });
}

int CListBox::AddString(LPCTSTR lpszItem) {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    int at = l->count();
    if (GetStyle() & LBS_SORT) {
        const QString s = ctrl::ToQ(lpszItem);
        at = 0;
        while (at < l->count() && QString::compare(l->item(at)->text(), s, Qt::CaseInsensitive) <= 0) ++at;
    }
    return InsertString(at, lpszItem);
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    Mute mute(this);
    const int at = (nIndex < 0 || nIndex > l->count()) ? l->count() : nIndex;
    l->insertItem(at, ctrl::ToQ(lpszItem));
    m_data.insert(m_data.begin() + at, 0);
    return at;
}

int CListBox::DeleteString(UINT nIndex) {
    QListWidget* l = List(this);
    if (!l || static_cast<int>(nIndex) >= l->count()) return LB_ERR;
    Mute mute(this);
    delete l->takeItem(static_cast<int>(nIndex));
    m_data.erase(m_data.begin() + nIndex);
    return l->count();
}

void CListBox::ResetContent() {
    if (QListWidget* l = List(this)) {
        Mute mute(this);
        l->clear();
    }
    m_data.clear();
}

int CListBox::GetCount() const {
    QListWidget* l = List(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    const auto sel = l->selectedItems();
    return sel.isEmpty() ? LB_ERR : l->row(sel.first());
}

int CListBox::SetCurSel(int nSelect) {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    Mute mute(this);
    l->clearSelection();
    if (nSelect < 0 || nSelect >= l->count()) return nSelect < 0 ? 0 : LB_ERR;
    l->setCurrentRow(nSelect);
    l->item(nSelect)->setSelected(true);
    return nSelect;
}

int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const {
    QListWidget* l = List(this);
    if (!l || nIndex < 0 || nIndex >= l->count() || !lpszBuffer) return LB_ERR;
    const QString s = l->item(nIndex)->text();
    std::copy_n(reinterpret_cast<const char16_t*>(s.utf16()), s.size(), lpszBuffer);
    lpszBuffer[s.size()] = 0;
    return static_cast<int>(s.size());
}

void CListBox::GetText(int nIndex, CString& rString) const {
    QListWidget* l = List(this);
    rString = (l && nIndex >= 0 && nIndex < l->count()) ? ctrl::FromQ(l->item(nIndex)->text()) : CString();
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_data.size())) return LB_ERR;
    m_data[nIndex] = dwItemData;
    return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_data.size())) return static_cast<DWORD_PTR>(LB_ERR);
    return m_data[nIndex];
}

int CListBox::GetSel(int nIndex) const {
    QListWidget* l = List(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    return l->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect) {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    Mute mute(this);
    if (nIndex == -1) {
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(bSelect);
        return 0;
    }
    if (nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    l->item(nIndex)->setSelected(bSelect);
    return 0;
}

int CListBox::GetSelCount() const {
    QListWidget* l = List(this);
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    const QString s = ctrl::ToQ(lpszFind);
    const int n = l->count();
    for (int k = 1; k <= n; ++k) {
        const int i = (nIndexStart + k + n) % n;
        if (QString::compare(l->item(i)->text(), s, Qt::CaseInsensitive) == 0) return i;
    }
    return LB_ERR;
}

int CListBox::SetItemHeight(int, UINT cyItemHeight) {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    if (auto* d = dynamic_cast<OwnerDrawDelegate*>(l->itemDelegate()))
        d->SetHeight(static_cast<int>(cyItemHeight));
    else
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSizeHint(QSize(0, static_cast<int>(cyItemHeight)));
    l->doItemsLayout();
    return 0;
}

int CListBox::GetItemHeight(int) const {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    const int h = l->sizeHintForRow(0);
    return h > 0 ? h : l->fontMetrics().height() + 2;
}

int CListBox::GetTopIndex() const {
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    QListWidgetItem* top = l->itemAt(2, 2);
    return top ? l->row(top) : 0;
}

int CListBox::SetTopIndex(int nIndex) {
    QListWidget* l = List(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    l->scrollToItem(l->item(nIndex), QAbstractItemView::PositionAtTop);
    return 0;
}
