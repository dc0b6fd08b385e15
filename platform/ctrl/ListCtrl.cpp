// List view in report mode, over a flat tree widget.

#include <algorithm>

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "platform/ctrl/CtrlInternal.h"

namespace {

// Each row is a top-level item of the tree widget, which holds its text, check mark and selection,
// plus an entry at the same index in m_data, which holds the program's value. InsertItem,
// DeleteItem and DeleteAllItems change both stores together, because everything else relies on the
// indexes matching. What the user does arrives as widget signals, and ConnectPeer turns these into
// notifications to the parent. Painting goes through ListDelegate, which hands the row to its
// owner or asks the parent for colours first. Row calls that need the tree test it for null before
// using it.
QTreeWidget* Tree(const CListCtrl* l) { return ctrl::WidgetAs<QTreeWidget>(l); }

// Rows of an LVS_OWNERDRAWFIXED list: measured once through WM_MEASUREITEM, painted whole through
// WM_DRAWITEM; custom draw (NM_CUSTOMDRAW) lets the parent change a row's colours.
class ListDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a pointer to the control's own vector, not a copy, so a paint sees the
    // current row values. The parent must be the tree widget, since paint casts it back to one.
    ListDelegate(CListCtrl* ctl, const std::vector<DWORD_PTR>* data, QObject* parent)
        : QStyledItemDelegate(parent), m_ctl(ctl), m_data(data) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        const int row = index.row();
        // InsertItem adds the tree row before its m_data entry, so a row without an entry is given
        // 0 instead of being read past the end.
        const ULONG_PTR data = row >= 0 && row < static_cast<int>(m_data->size()) ? (*m_data)[row] : 0;
        if (m_ctl->GetStyle() & LVS_OWNERDRAWFIXED) {
            if (index.column() != 0) return; // the owner draws the whole row once
            auto* view = qobject_cast<QTreeWidget*>(parent());
            int width = 0;
            // The owner gets one rectangle for all the columns: widths of 100, 60 and 40 make it
            // 200 wide, although this call is for the cell of column 0.
            for (int c = 0; c < view->columnCount(); ++c) width += view->columnWidth(c);
            UINT state = 0;
            if (opt.state & QStyle::State_Selected) state |= ODS_SELECTED;
            if (opt.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
            // The owner gets the row in client coordinates, as GetItemRect and GetSubItemRect give it.
            const QPoint o = view->viewport()->mapTo(view, QPoint(0, 0));
            // The header gives the position of column 0 after scrolling, so the left edge goes
            // negative when the list is scrolled sideways and the drawing moves with it.
            const int left = view->header()->sectionViewportPosition(0) + o.x();
            // QRect's bottom is the last pixel inside, while a RECT ends one past it, hence the +
            // 1. A row at viewport top 40, 20 high, has bottom 59; with the viewport 24 below the
            // widget's top, rc runs from 64 to 84.
            const RECT rc{left, opt.rect.top() + o.y(), left + width, opt.rect.bottom() + 1 + o.y()};
            p->save();
            // The owner paints across all columns, so a clip left on the painter must not cut the
            // row short. The save and restore around this keep the change from reaching the next
            // cell.
            p->setClipping(false);
            // The painter works in viewport coordinates but rc is in client ones. Shifting back by
            // the same offset puts client y 64 at viewport y 40, where the row belongs.
            p->translate(-o.x(), -o.y());
            ctrl::PaintOwnerDrawItem(m_ctl, p, ODT_LISTVIEW, static_cast<UINT>(row), state, rc, data);
            p->restore();
            return;
        }
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
        cd.nmcd.rc = RECT{opt.rect.left(), opt.rect.top(), opt.rect.right() + 1, opt.rect.bottom() + 1};
        cd.nmcd.uItemState = (opt.state & QStyle::State_Selected) ? CDIS_SELECTED : 0;
        cd.nmcd.lItemlParam = static_cast<LPARAM>(data);
        // Both colours start as CLR_DEFAULT so that, after the notification, a different value
        // shows that the parent chose one.
        cd.clrText = CLR_DEFAULT;
        cd.clrTextBk = CLR_DEFAULT;
        cd.iSubItem = index.column();
        // This is sent for each cell painted, with the column in iSubItem. The result is not used
        // here, so the parent acts on the drawing only through clrText and clrTextBk.
        m_ctl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        QStyleOptionViewItem o(opt);
        // The list's text background, unless custom draw gave the row its own.
        if (cd.clrTextBk == CLR_DEFAULT && m_ctl->GetTextBkColor() != CLR_NONE && !(opt.state & QStyle::State_Selected))
            cd.clrTextBk = m_ctl->GetTextBkColor();
        // The ground is filled before the base class paints, so the text and any selection
        // highlight land on top of it. CLR_NONE leaves the view's own ground showing.
        if (cd.clrTextBk != CLR_DEFAULT && cd.clrTextBk != CLR_NONE)
            p->fillRect(opt.rect, QColor(GetRValue(cd.clrTextBk), GetGValue(cd.clrTextBk), GetBValue(cd.clrTextBk)));
        if (cd.clrText != CLR_DEFAULT) {
            const QColor c(GetRValue(cd.clrText), GetGValue(cd.clrText), GetBValue(cd.clrText));
            o.palette.setColor(QPalette::Text, c);
            // Selected rows draw their text with HighlightedText, so without this line the
            // parent's colour would be lost as soon as the row is selected.
            o.palette.setColor(QPalette::HighlightedText, c);
        }
        QStyledItemDelegate::paint(p, o, index);
    }

    // Zero in m_height means not measured yet. The first non-zero answer from the owner is kept
    // for the life of the delegate, so a height the owner changes later is not picked up.
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        if (!(m_ctl->GetStyle() & LVS_OWNERDRAWFIXED)) return QStyledItemDelegate::sizeHint(opt, index);
        if (m_height == 0) m_height = static_cast<int>(ctrl::MeasureOwnerDrawItem(m_ctl, ODT_LISTVIEW, 0, 16, 0));
        return QSize(opt.rect.width(), m_height);
    }

private:
    CListCtrl* m_ctl;
    const std::vector<DWORD_PTR>* m_data;
    mutable int m_height = 0;
};

} // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

// Most style bits are read once, here, so changing them later does not alter the widget. The
// owner-draw and sort bits are the exception, being looked up at each use. The view starts with no
// columns; InsertColumn adds them.
QWidget* CListCtrl::CreatePeerWidget(QWidget* parent) {
    auto* view = new QTreeWidget(parent);
    const DWORD style = GetStyle();
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // The view may take one row's height for all of them, which agrees with the single height that
    // ListDelegate measures.
    view->setUniformRowHeights(true);
    view->setColumnCount(0);
    view->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
    view->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(0); // columns may be as narrow as the program sets them, 0 included
    view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setFrameStyle((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    // The view does not take ownership of a delegate it is given; passing the view as parent is
    // what frees it.
    view->setItemDelegate(new ListDelegate(this, &m_data, view));
    return view;
}

// Each handler keeps a copy of the window handle and checks it before touching the control,
// because a signal may come when the window is already gone. The view is the context object, so
// the connections end with it.
void CListCtrl::ConnectPeer() {
    QTreeWidget* view = Tree(this);
    HWND self = m_hWnd;
    // A change of current row is reported as two notifications, the row left and then the row
    // entered. Going from row 2 to row 5 sends row 2 with new state 0, then row 5 with old state
    // 0. If either item is null, its half is left out.
    QObject::connect(view, &QTreeWidget::currentItemChanged, view, [this, self, view](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        if (!IsWindow(self)) return;
        auto send = [&](QTreeWidgetItem* item, UINT newState, UINT oldState) {
            NMLISTVIEW nm{};
            nm.iItem = view->indexOfTopLevelItem(item);
            nm.uNewState = newState;
            nm.uOldState = oldState;
            nm.uChanged = LVIF_STATE;
            nm.lParam = static_cast<LPARAM>(GetItemData(nm.iItem));
            NotifyParent(&nm.hdr, LVN_ITEMCHANGED);
        };
        if (before) send(before, 0, LVIS_SELECTED | LVIS_FOCUSED);
        // The parent may destroy the window while it handles the first notification, so the handle
        // is checked again before the second.
        if (now && IsWindow(self)) send(now, LVIS_SELECTED | LVIS_FOCUSED, 0);
    });
    auto click = [this, self, view](QTreeWidgetItem* item, int column, UINT code) {
        if (!IsWindow(self)) return;
        NMITEMACTIVATE nm{};
        nm.iItem = item ? view->indexOfTopLevelItem(item) : -1;
        nm.iSubItem = column;
        NotifyParent(&nm.hdr, code);
    };
    QObject::connect(view, &QTreeWidget::itemClicked, view,
                     [click](QTreeWidgetItem* i, int c) { click(i, c, NM_CLICK); });
    QObject::connect(view, &QTreeWidget::itemDoubleClicked, view,
                     [click](QTreeWidgetItem* i, int c) { click(i, c, NM_DBLCLK); });
    QObject::connect(view->header(), &QHeaderView::sectionClicked, view, [this, self](int column) {
        if (!IsWindow(self)) return;
        NMLISTVIEW nm{};
        nm.iItem = -1;
        nm.iSubItem = column;
        NotifyParent(&nm.hdr, LVN_COLUMNCLICK);
    });
    // The widget raises this signal for any change to an item's data, text included. The tests let
    // through only column 0 of a list with check boxes, and nothing while the control is muted.
    QObject::connect(view, &QTreeWidget::itemChanged, view, [this, self, view](QTreeWidgetItem* item, int column) {
        if (!IsWindow(self) || column != 0 || !(m_exLv & LVS_EX_CHECKBOXES) || m_muted) return;
        NMLISTVIEW nm{};
        nm.iItem = view->indexOfTopLevelItem(item);
        nm.uChanged = LVIF_STATE;
        // The state image index sits in bits 12 to 15 and counts from 1: unchecked is 1 << 12
        // (0x1000) and checked is 2 << 12 (0x2000). The signal does not carry the former value, so
        // the old state is taken to be the opposite one.
        nm.uNewState = (item->checkState(0) == Qt::Checked ? 2u : 1u) << 12;
        nm.uOldState = (item->checkState(0) == Qt::Checked ? 1u : 2u) << 12;
        NotifyParent(&nm.hdr, LVN_ITEMCHANGED);
    });
}

// The new value replaces all the extended bits, as there is no mask; to add one bit, combine it
// with those already set.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    const DWORD old = m_exLv;
    m_exLv = dwNewStyle;
    if (QTreeWidget* view = Tree(this)) {
        Mute mute(this);
        view->setStyleSheet((dwNewStyle & LVS_EX_GRIDLINES) ? "QTreeView::item { border-right: 1px solid #D0D4D8; "
                                                              "border-bottom: 1px solid #D0D4D8; }"
                                                            : QString());
        // A tree item shows a box only once it has a check state. Reading gives Unchecked for an
        // item that has none, so writing the value back adds the box and leaves rows that are
        // already checked as they were.
        if (dwNewStyle & LVS_EX_CHECKBOXES)
            for (int i = 0; i < view->topLevelItemCount(); ++i)
                view->topLevelItem(i)->setCheckState(0, view->topLevelItem(i)->checkState(0));
    }
    return old;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int) {
    QTreeWidget* view = Tree(this);
    if (!view) return -1;
    const int count = view->columnCount();
    // A negative index, or one past the end, appends: 9 with three columns becomes 3. The return
    // value is the index really used.
    const int at = (nCol < 0 || nCol > count) ? count : nCol;
    QTreeWidgetItem* header = view->headerItem();
    QStringList titles;
    for (int c = 0; c < count; ++c) titles << header->text(c);
    titles.insert(at, ctrl::ToQ(lpszColumnHeading));
    view->setColumnCount(count + 1);
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = view->topLevelItem(i);
        // The new column is added at the right end, and the texts then move over from right to
        // left so that none is overwritten. Inserting at 1 among three columns copies 2 to 3 and 1
        // to 2, then blanks 1.
        for (int c = count; c > at; --c) it->setText(c, it->text(c - 1));
        it->setText(at, QString());
    }
    view->setHeaderLabels(titles);
    const Qt::Alignment align = (nFormat & LVCFMT_RIGHT)    ? Qt::AlignRight
                                : (nFormat & LVCFMT_CENTER) ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
    // InsertItem copies this alignment from the header into each new row, so add the columns
    // before the rows if cells are to line up with their headings.
    header->setTextAlignment(at, align | Qt::AlignVCenter);
    if (nWidth >= 0) view->setColumnWidth(at, nWidth);
    return at;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    QTreeWidget* view = Tree(this);
    if (!view || nCol < 0 || nCol >= view->columnCount()) return FALSE;
    const int count = view->columnCount();
    QStringList titles;
    for (int c = 0; c < count; ++c)
        if (c != nCol) titles << view->headerItem()->text(c);
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = view->topLevelItem(i);
        // Here the texts move left, so the loop runs upwards. Deleting column 1 of four copies 2
        // to 1 and 3 to 2, and the spare last column is then cut off.
        for (int c = nCol; c < count - 1; ++c) it->setText(c, it->text(c + 1));
    }
    view->setColumnCount(count - 1);
    view->setHeaderLabels(titles);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    QTreeWidget* view = Tree(this);
    return view ? view->columnCount() : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    QTreeWidget* view = Tree(this);
    if (!view || nCol < 0 || nCol >= view->columnCount()) return FALSE;
    if (cx == LVSCW_AUTOSIZE)
        view->resizeColumnToContents(nCol);
    else
        view->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const {
    QTreeWidget* view = Tree(this);
    return view && nCol >= 0 && nCol < view->columnCount() ? view->columnWidth(nCol) : 0;
}

// The return value is the row's real index, which in a sorted list can differ from nItem. Use it
// for the SetItemText and SetItemData calls that follow.
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
    QTreeWidget* view = Tree(this);
    if (!view) return -1;
    Mute mute(this);
    const int count = view->topLevelItemCount();
    int at = (nItem < 0 || nItem > count) ? count : nItem;
    // A sorted list places the row by its text (letter case ignored), whatever index it is given.
    const DWORD sorted = GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
    if (sorted) {
        const QString text = ctrl::ToQ(lpszItem);
        at = 0;
        while (at < count) {
            const int c = view->topLevelItem(at)->text(0).compare(text, Qt::CaseInsensitive);
            // The search stops at the first row that belongs after the new one, so equal texts
            // keep their order of insertion. Adding "mango" to apple, Mango, pear in ascending
            // order passes Mango and stops at 2. If both sort bits are set, ascending wins.
            if (sorted & LVS_SORTASCENDING ? c > 0 : c < 0) break;
            ++at;
        }
    }
    auto* item = new QTreeWidgetItem();
    item->setText(0, ctrl::ToQ(lpszItem));
    for (int c = 0; c < view->columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(view->headerItem()->textAlignment(c)));
    if (m_exLv & LVS_EX_CHECKBOXES) item->setCheckState(0, Qt::Unchecked);
    view->insertTopLevelItem(at, item);
    // The entry goes in at the same index as the row, or every later row would show its
    // neighbour's value. Inserting at 1 turns {10, 20} into {10, 0, 20}.
    m_data.insert(m_data.begin() + at, 0);
    return at;
}

// The row stays where it is even in a sorted list, since texts are compared only in InsertItem.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    QTreeWidget* view = Tree(this);
    if (!view || nItem < 0 || nItem >= view->topLevelItemCount() || nSubItem < 0) return FALSE;
    Mute mute(this);
    view->topLevelItem(nItem)->setText(nSubItem, ctrl::ToQ(lpszText));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    QTreeWidget* view = Tree(this);
    if (!view || nItem < 0 || nItem >= view->topLevelItemCount() || nSubItem < 0) return CString();
    return ctrl::FromQ(view->topLevelItem(nItem)->text(nSubItem));
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    if (nItem < 0 || nItem >= static_cast<int>(m_data.size())) return FALSE;
    m_data[nItem] = dwData;
    return TRUE;
}

// An index out of range gives 0, the same as a row whose data was never set.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    return nItem >= 0 && nItem < static_cast<int>(m_data.size()) ? m_data[nItem] : 0;
}

BOOL CListCtrl::DeleteItem(int nItem) {
    QTreeWidget* view = Tree(this);
    if (!view || nItem < 0 || nItem >= view->topLevelItemCount()) return FALSE;
    Mute mute(this);
    // takeTopLevelItem only detaches the item and passes ownership to the caller, hence the
    // delete. Later rows move up by one, so a loop that deletes several should run from the last
    // to the first.
    delete view->takeTopLevelItem(nItem);
    m_data.erase(m_data.begin() + nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    QTreeWidget* view = Tree(this);
    if (!view) return FALSE;
    Mute mute(this);
    view->clear();
    m_data.clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    QTreeWidget* view = Tree(this);
    return view ? view->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    QTreeWidget* view = Tree(this);
    if (!view) return FALSE;
    Mute mute(this);
    auto apply = [&](int i) {
        QTreeWidgetItem* it = view->topLevelItem(i);
        if (nMask & LVIS_SELECTED) it->setSelected(nState & LVIS_SELECTED);
        // NoUpdate moves the focus without touching the selection, keeping the two bits
        // independent. Clearing LVIS_FOCUSED does nothing; the focus leaves a row when another
        // receives it.
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED)) view->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    };
    // Index -1 means every row, so SetItemState(-1, 0, LVIS_SELECTED) clears the selection. It
    // succeeds on an empty list too.
    if (nItem == -1) {
        for (int i = 0; i < view->topLevelItemCount(); ++i) apply(i);
        return TRUE;
    }
    if (nItem < 0 || nItem >= view->topLevelItemCount()) return FALSE;
    apply(nItem);
    return TRUE;
}

// Only the selected and focused bits are ever reported; the check mark is read through GetCheck.
UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    QTreeWidget* view = Tree(this);
    if (!view || nItem < 0 || nItem >= view->topLevelItemCount()) return 0;
    UINT s = 0;
    if (view->topLevelItem(nItem)->isSelected()) s |= LVIS_SELECTED;
    if (view->currentItem() == view->topLevelItem(nItem)) s |= LVIS_FOCUSED;
    return s & nMask;
}

// The search begins after nItem, so -1 starts at the top. LVNI_SELECTED is the only flag examined.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    QTreeWidget* view = Tree(this);
    if (!view) return -1;
    for (int i = nItem + 1; i < view->topLevelItemCount(); ++i)
        if (!(nFlags & LVNI_SELECTED) || view->topLevelItem(i)->isSelected()) return i;
    return -1;
}

int CListCtrl::GetSelectedCount() const {
    QTreeWidget* view = Tree(this);
    return view ? static_cast<int>(view->selectedItems().size()) : 0;
}

int CListCtrl::GetSelectionMark() const {
    QTreeWidget* view = Tree(this);
    return view && view->currentItem() ? view->indexOfTopLevelItem(view->currentItem()) : -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int i = GetNextItem(-1, LVNI_SELECTED);
    // A position is the row index plus one, so that row 0 is distinct from the null that ends the
    // walk.
    return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(i + 1));
}

// Returns the row that pos stands for and moves pos to the next selected one. With rows 0 and 3
// selected, pos starts at 1; the first call returns 0 and sets pos to 4, the second returns 3 and
// sets it to null. Test pos before each call: a null one returns -1 and starts the walk again.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int i = static_cast<int>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(next + 1));
    return i;
}

BOOL CListCtrl::GetCheck(int nItem) const {
    QTreeWidget* view = Tree(this);
    return view && nItem >= 0 && nItem < view->topLevelItemCount() && view->topLevelItem(nItem)->checkState(0) == Qt::Checked;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck) {
    QTreeWidget* view = Tree(this);
    if (!view || nItem < 0 || nItem >= view->topLevelItemCount()) return FALSE;
    Mute mute(this);
    view->topLevelItem(nItem)->setCheckState(0, fCheck ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL) {
    QTreeWidget* view = Tree(this);
    if (!view || nItem < 0 || nItem >= view->topLevelItemCount()) return FALSE;
    view->scrollToItem(view->topLevelItem(nItem));
    return TRUE;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    if (!lpRect)
        return FALSE;
    // The result goes through a local, so the caller's rectangle is left untouched on failure.
    CRect rc;
    if (!GetSubItemRect(nItem, 0, static_cast<int>(nCode), rc))
        return FALSE;
    *lpRect = rc;
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
    QTreeWidget* view = Tree(this);
    if (!view || iItem < 0 || iItem >= view->topLevelItemCount() || iSubItem < 0 || iSubItem >= view->columnCount())
        return FALSE;
    if (nArea != LVIR_BOUNDS && nArea != LVIR_ICON && nArea != LVIR_LABEL)
        return FALSE;
    // The row in client coordinates: the viewport's rows moved by the frame and the header above them.
    const QRect row = view->visualItemRect(view->topLevelItem(iItem));
    const QPoint o = view->viewport()->mapTo(view, QPoint(0, 0));
    const int top = row.top() + o.y();
    const int bottom = row.bottom() + 1 + o.y();
    const int left = view->header()->sectionViewportPosition(iSubItem) + o.x();
    const int right = left + view->columnWidth(iSubItem);
    if (nArea == LVIR_BOUNDS) {
        // The bounds of column 0 stand for the whole row. With widths 100, 60 and 40 and a left
        // edge of 1, column 0 gives 1 to 201, while column 1 gives 101 to 161.
        if (iSubItem == 0) {
            int width = 0;
            for (int c = 0; c < view->columnCount(); ++c)
                width += view->columnWidth(c);
            ref.SetRect(left, top, left + width, bottom);
        } else {
            ref.SetRect(left, top, right, bottom);
        }
        return TRUE;
    }
    // Without a usable small image list, or in a later column without LVS_EX_SUBITEMIMAGES, the
    // width stays 0: the icon area is empty and the label takes the whole cell.
    int iconWidth = 0;
    const CImageList* small = m_imageLists[LVSIL_SMALL];
    if (small && small->GetSafeHandle() && (iSubItem == 0 || (m_exLv & LVS_EX_SUBITEMIMAGES))) {
        int cx = 0;
        int cy = 0;
        if (small->GetIconSize(&cx, &cy))
            iconWidth = cx;
    }
    // A cell from 101 to 161 with a 16-pixel icon splits at 117. In a column only 10 wide the
    // split is held at 111, so the label becomes empty instead of turning inside out.
    const int iconRight = std::min(left + iconWidth, right);
    if (nArea == LVIR_ICON)
        ref.SetRect(left, top, iconRight, bottom);
    else
        ref.SetRect(iconRight, top, right, bottom);
    return TRUE;
}

// The type is an index into m_imageLists, so it is checked first. Only the pointer is stored, so
// the list must outlive its use here. Null comes back both for a bad type and when no list was set
// before.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    if (nImageListType < LVSIL_NORMAL || nImageListType > LVSIL_STATE)
        return nullptr;
    CImageList* old = m_imageLists[nImageListType];
    m_imageLists[nImageListType] = pImageList;
    return old;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const {
    if (nImageListType < LVSIL_NORMAL || nImageListType > LVSIL_STATE)
        return nullptr;
    return m_imageLists[nImageListType];
}

COLORREF CListCtrl::SetBkColor(COLORREF cr) {
    if (QTreeWidget* view = Tree(this)) {
        QPalette p = view->palette();
        p.setColor(QPalette::Base, QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
        view->setPalette(p);
    }
    return cr;
}

COLORREF CListCtrl::SetTextBkColor(COLORREF cr) {
    const COLORREF old = m_clrTextBk;
    m_clrTextBk = cr;
    // The text ground is applied by the delegate during painting, not through the palette, so the
    // viewport has to be told to repaint.
    if (QTreeWidget* view = Tree(this)) view->viewport()->update();
    return old;
}

COLORREF CListCtrl::SetTextColor(COLORREF cr) {
    if (QTreeWidget* view = Tree(this)) {
        QPalette p = view->palette();
        // This is the default for unselected text; a colour from custom draw replaces it in the
        // delegate's copy of the options, for that cell only.
        p.setColor(QPalette::Text, QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
        view->setPalette(p);
    }
    return cr;
}
