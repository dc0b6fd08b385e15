// Tree view over a tree widget; an item handle is the widget item's address.

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "platform/ctrl/CtrlInternal.h"

namespace {

// Puts the Win32 tree-control interface on a QTreeWidget. A handle is the item's address cast to
// HTREEITEM, and m_items holds the addresses in use, so a caller's handle is looked up there
// before it is dereferenced. Inserting adds to the set; deleting, clearing and creating a new
// widget take entries out. Caller data and image indexes are stored in column 0 under the private
// roles below. In the other direction, Qt signals and the delegate's painting become notifications
// to the parent window.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;

QTreeWidget* Tree(const CTreeCtrl* t) { return ctrl::WidgetAs<QTreeWidget>(t); }
QTreeWidgetItem* ItemOf(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM HandleOf(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }


// Custom draw: each item asks the parent (NM_CUSTOMDRAW, item pre-paint) for its text and back colours.
class TreeDelegate : public QStyledItemDelegate {
public:
    TreeDelegate(CTreeCtrl* ctl, QTreeWidget* tree) : QStyledItemDelegate(tree), m_ctl(ctl), m_tree(tree) {}
    // The parent is asked before anything is drawn: NotifyParent gets a filled structure, and the
    // colours are read back from that same structure afterwards.
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        // Counts ancestors, so a top-level item is level 0 and its grandchild is level 2.
        int level = 0;
        for (QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent()) ++level;
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
        // QRect::right() and bottom() name the last pixel inside, while RECT ends one past it: a
        // row at left 0 and 100 wide has right() 99 and needs 100 here.
        cd.nmcd.rc = RECT{opt.rect.left(), opt.rect.top(), opt.rect.right() + 1, opt.rect.bottom() + 1};
        cd.nmcd.uItemState = (opt.state & QStyle::State_Selected) ? CDIS_SELECTED : 0;
        cd.nmcd.lItemlParam = item ? static_cast<LPARAM>(item->data(0, kDataRole).toULongLong()) : 0;
        // CLR_DEFAULT marks a colour the parent did not choose; the tests after the notification
        // rely on it.
        cd.clrText = CLR_DEFAULT;
        cd.clrTextBk = CLR_DEFAULT;
        cd.iLevel = level;
        m_ctl->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        QStyleOptionViewItem o(opt);
        // Filled ahead of the base paint so that the check box, icon and text land on top of it.
        if (cd.clrTextBk != CLR_DEFAULT && cd.clrTextBk != CLR_NONE)
            p->fillRect(opt.rect, QColor(GetRValue(cd.clrTextBk), GetGValue(cd.clrTextBk), GetBValue(cd.clrTextBk)));
        if (cd.clrText != CLR_DEFAULT) {
            const QColor c(GetRValue(cd.clrText), GetGValue(cd.clrText), GetBValue(cd.clrText));
            // A selected row takes its text colour from HighlightedText, so both roles are set for
            // the parent's colour to hold in either state.
            o.palette.setColor(QPalette::Text, c);
            o.palette.setColor(QPalette::HighlightedText, c);
        }
        QStyledItemDelegate::paint(p, o, index);
    }

private:
    CTreeCtrl* m_ctl;
    // Also the delegate's QObject parent, so the delegate is destroyed together with the tree.
    QTreeWidget* m_tree;
};

} // namespace

// Only compares the address and never follows it, so a handle whose item is gone can be tested.
// TVI_ROOT is a marker, not an item, and callers that accept it must handle it first. Without a
// widget every handle is refused, so a caller that passes this check can use Tree(this) without a
// null test.
BOOL CTreeCtrl::IsOwnItem(HTREEITEM hItem) const {
    return hItem && hItem != TVI_ROOT && Tree(this) && m_items.count(hItem) != 0;
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(dwStyle, rect, pParentWnd, nID);
}

QWidget* CTreeCtrl::CreatePeerWidget(QWidget* parent) {
    m_items.clear(); // a new widget: no handle of an earlier one is valid
    auto* tree = new QTreeWidget(parent);
    const DWORD style = GetStyle();
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(style & TVS_LINESATROOT);
    tree->setFrameStyle((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    // setItemDelegate does not take ownership; the delegate is freed through its parent, the tree.
    tree->setItemDelegate(new TreeDelegate(this, tree));
    return tree;
}

// The tree is the context object of each connection, so the handlers go when it goes. The window
// handle is captured by value, which lets a handler check that the window still exists before it
// uses the control.
void CTreeCtrl::ConnectPeer() {
    QTreeWidget* tree = Tree(this);
    HWND self = m_hWnd;
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this, self](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        if (!IsWindow(self)) return;
        NMTREEVIEW nm{};
        // Either item may be null, for instance when the selection is cleared; that side then
        // carries a null handle and data 0.
        nm.itemOld.hItem = HandleOf(before);
        nm.itemOld.lParam = before ? static_cast<LPARAM>(before->data(0, kDataRole).toULongLong()) : 0;
        nm.itemNew.hItem = HandleOf(now);
        nm.itemNew.lParam = now ? static_cast<LPARAM>(now->data(0, kDataRole).toULongLong()) : 0;
        NotifyParent(&nm.hdr, TVN_SELCHANGED);
    });
    // Shared by both signals below; the action field tells the parent which of the two happened.
    auto expanded = [this, self](QTreeWidgetItem* item, UINT action) {
        if (!IsWindow(self)) return;
        NMTREEVIEW nm{};
        nm.action = action;
        nm.itemNew.hItem = HandleOf(item);
        nm.itemNew.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toULongLong());
        NotifyParent(&nm.hdr, TVN_ITEMEXPANDED);
    };
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [expanded](QTreeWidgetItem* i) { expanded(i, TVE_EXPAND); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [expanded](QTreeWidgetItem* i) { expanded(i, TVE_COLLAPSE); });
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [this, self](QTreeWidgetItem*, int) {
        NMHDR h{};
        if (IsWindow(self)) NotifyParent(&h, NM_CLICK);
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [this, self](QTreeWidgetItem*, int) {
        NMHDR h{};
        if (IsWindow(self)) NotifyParent(&h, NM_DBLCLK);
    });
}

// A null parent counts as TVI_ROOT, while an unknown parent handle makes the insertion fail with
// null.
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    QTreeWidget* tree = Tree(this);
    if (!tree) return nullptr;
    if (hParent != TVI_ROOT && hParent && !IsOwnItem(hParent)) return nullptr;
    Mute mute(this);
    auto* item = new QTreeWidgetItem(QStringList(ctrl::ToQ(lpszItem)));
    // Setting a state is what makes Qt show a check box; HitTest later looks for this same value.
    if (GetStyle() & TVS_CHECKBOXES) item->setCheckState(0, Qt::Unchecked);
    QTreeWidgetItem* parent = (hParent == TVI_ROOT || !hParent) ? nullptr : ItemOf(hParent);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    // Appends unless told otherwise, which is also what an unknown hInsertAfter gets. With
    // children A, B and C, inserting after B gives 1 + 1 = 2, between B and C. If hInsertAfter
    // sits under another parent the lookup gives -1, so the item goes to 0, the front.
    int at = count;
    if (hInsertAfter == TVI_FIRST)
        at = 0;
    else if (hInsertAfter != TVI_LAST && IsOwnItem(hInsertAfter))
        at = (parent ? parent->indexOfChild(ItemOf(hInsertAfter)) : tree->indexOfTopLevelItem(ItemOf(hInsertAfter))) + 1;
    if (parent)
        parent->insertChild(at, item);
    else
        tree->insertTopLevelItem(at, item);
    // From here on IsOwnItem accepts the handle.
    m_items.insert(item);
    return HandleOf(item);
}

// The icon is made once, at insertion, so the image list has to be set beforehand. Both indexes
// are stored even without a list, and the item is still inserted when no pixels can be had; only
// nImage is drawn here.
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    HTREEITEM h = InsertItem(lpszItem, hParent, hInsertAfter);
    if (!h) return nullptr;
    QTreeWidgetItem* item = ItemOf(h);
    Mute mute(this);
    item->setData(0, kImageRole, nImage);
    item->setData(0, kSelectedImageRole, nSelectedImage);
    std::vector<std::uint32_t> pixels;
    int cx = 0, cy = 0;
    if (m_pImageList && m_pImageList->GetIconSize(&cx, &cy) && m_pImageList->GetImagePixels(nImage, pixels)) {
        // The QImage merely borrows the vector's memory, four bytes to a pixel; copy() detaches it
        // before the vector goes out of scope.
        const QImage image(reinterpret_cast<const uchar*>(pixels.data()), cx, cy, cx * 4,
                           QImage::Format_ARGB32_Premultiplied);
        item->setIcon(0, QIcon(QPixmap::fromImage(image.copy())));
        // Icon size belongs to the whole tree, so the latest image inserted sets it for every row.
        if (Tree(this)) Tree(this)->setIconSize(QSize(cx, cy));
    }
    return h;
}

// Swaps the pointer only: items already inserted keep the icons they have. A null result means
// either an unsupported list type or that no list was set before.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    if (nImageListType != TVSIL_NORMAL) return nullptr;
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    return old;
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const {
    return nImageListType == TVSIL_NORMAL ? m_pImageList : nullptr;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    if (!IsOwnItem(hItem)) return FALSE;
    // An item inserted without images reports 0 for both, since a missing value converts to 0.
    nImage = ItemOf(hItem)->data(0, kImageRole).toInt();
    nSelectedImage = ItemOf(hItem)->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

// Orders the direct children only, ignoring case. The items are detached and put back, not
// recreated, so their handles stay valid. The sort is stable: "b", "A", "a" becomes "A", "a", "b".
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) {
    QTreeWidget* tree = Tree(this);
    if (!tree || (hItem != TVI_ROOT && hItem && !IsOwnItem(hItem))) return FALSE;
    Mute mute(this);
    // The invisible root lets the top level be sorted by the same code as any other branch.
    QTreeWidgetItem* parent = (hItem == TVI_ROOT || !hItem) ? tree->invisibleRootItem() : ItemOf(hItem);
    QList<QTreeWidgetItem*> children = parent->takeChildren();
    std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    parent->addChildren(children);
    return TRUE;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    if (hItem == TVI_ROOT) return DeleteAllItems();
    if (!IsOwnItem(hItem)) return FALSE;
    Mute mute(this);
    // Gathers the item and all its descendants. The vector grows during the walk, so it is read by
    // index: push_back may move the storage and would break an iterator. For A with children B and
    // C, and D under B, it ends as A, B, C, D.
    std::vector<QTreeWidgetItem*> gone{ItemOf(hItem)};
    for (std::size_t i = 0; i < gone.size(); ++i)
        for (int c = 0; c < gone[i]->childCount(); ++c) gone.push_back(gone[i]->child(c));
    // The handles must leave the set along with the items, because deleting an item deletes its
    // whole subtree.
    for (QTreeWidgetItem* i : gone) m_items.erase(i);
    delete ItemOf(hItem);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    QTreeWidget* tree = Tree(this);
    if (!tree) return FALSE;
    Mute mute(this);
    tree->clear();
    m_items.clear();
    return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    return IsOwnItem(hItem) ? ctrl::FromQ(ItemOf(hItem)->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    if (!IsOwnItem(hItem)) return FALSE;
    ItemOf(hItem)->setText(0, ctrl::ToQ(lpszItem));
    return TRUE;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    if (!IsOwnItem(hItem)) return FALSE;
    // Stored as a 64-bit value so that a pointer passed as item data survives unshortened.
    ItemOf(hItem)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

// 0 stands for an unknown handle as well as for data that was never set.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    return IsOwnItem(hItem) ? static_cast<DWORD_PTR>(ItemOf(hItem)->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const {
    return IsOwnItem(hItem) && ItemOf(hItem)->checkState(0) == Qt::Checked;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
    if (!IsOwnItem(hItem)) return FALSE;
    // An item that had no check box gains one here, because it now has a check state.
    ItemOf(hItem)->setCheckState(0, fCheck ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    if (!IsOwnItem(hItem)) return FALSE;
    QTreeWidgetItem* i = ItemOf(hItem);
    // Any code other than TVE_EXPAND and TVE_TOGGLE collapses the item.
    const bool open = nCode == TVE_EXPAND || (nCode == TVE_TOGGLE && !i->isExpanded());
    i->setExpanded(open);
    return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    QTreeWidget* tree = Tree(this);
    if (!tree) return FALSE;
    // Null is a valid request and clears the current item; TVI_ROOT is refused by the check
    // further down.
    if (!hItem) {
        tree->setCurrentItem(nullptr);
        return TRUE;
    }
    if (!IsOwnItem(hItem)) return FALSE;
    tree->setCurrentItem(ItemOf(hItem));
    return TRUE;
}

// Qt's current item plays the part of the selected one, matching SelectItem and the signal used in
// ConnectPeer.
HTREEITEM CTreeCtrl::GetSelectedItem() const {
    QTreeWidget* tree = Tree(this);
    return tree ? HandleOf(tree->currentItem()) : nullptr;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    QTreeWidget* tree = Tree(this);
    return tree && tree->topLevelItemCount() ? HandleOf(tree->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
    if (hItem == TVI_ROOT || !hItem) return GetRootItem();
    return IsOwnItem(hItem) && ItemOf(hItem)->childCount() ? HandleOf(ItemOf(hItem)->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const {
    QTreeWidget* tree = Tree(this);
    if (!IsOwnItem(hItem)) return nullptr;
    QTreeWidgetItem* i = ItemOf(hItem);
    // Top-level items have no parent item, so their position and count come from the tree itself.
    QTreeWidgetItem* p = i->parent();
    const int at = p ? p->indexOfChild(i) : tree->indexOfTopLevelItem(i);
    const int n = p ? p->childCount() : tree->topLevelItemCount();
    if (at + 1 >= n) return nullptr;
    return HandleOf(p ? p->child(at + 1) : tree->topLevelItem(at + 1));
}

// Null for a top-level item as well as for an unknown handle.
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
    return IsOwnItem(hItem) ? HandleOf(ItemOf(hItem)->parent()) : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    return IsOwnItem(hItem) && ItemOf(hItem)->childCount() > 0;
}

// Walks the whole tree on each call, items under collapsed branches included, so the cost grows
// with the item count.
UINT CTreeCtrl::GetCount() const {
    QTreeWidget* tree = Tree(this);
    UINT n = 0;
    if (tree)
        for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    QTreeWidget* tree = Tree(this);
    if (!IsOwnItem(hItem)) return FALSE;
    tree->scrollToItem(ItemOf(hItem));
    return TRUE;
}

// Takes a point in the tree widget's coordinates and works out which part of the row is under it.
// Without an item there, the result is null and TVHT_NOWHERE.
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    QTreeWidget* tree = Tree(this);
    UINT flags = TVHT_NOWHERE;
    HTREEITEM hit = nullptr;
    if (tree) {
        // itemAt and visualItemRect work in viewport coordinates, which the frame shifts against
        // those of the widget.
        const QPoint inView = tree->viewport()->mapFrom(tree, QPoint(pt.x, pt.y));
        if (QTreeWidgetItem* item = tree->itemAt(inView)) {
            hit = HandleOf(item);
            const QRect row = tree->visualItemRect(item);
            // The parts of the row as the item delegate lays them out: check box, icon, text.
            QStyleOptionViewItem opt;
            opt.initFrom(tree->viewport());
            opt.rect = row;
            opt.font = tree->font();
            opt.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
            opt.features = QStyleOptionViewItem::HasDisplay;
            if (!item->icon(0).isNull()) opt.features |= QStyleOptionViewItem::HasDecoration;
            // Mirrors InsertItem and SetCheck: a stored check state means that the row shows a
            // box.
            if (item->data(0, Qt::CheckStateRole).isValid()) opt.features |= QStyleOptionViewItem::HasCheckIndicator;
            opt.text = item->text(0);
            opt.icon = item->icon(0);
            QStyle* style = tree->style();
            const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree);
            const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, tree);
            // Left to right: indent, check box, icon, label (a margin before a part counts as the indent).
            const bool hasCheck = opt.features & QStyleOptionViewItem::HasCheckIndicator;
            const bool hasIcon = opt.features & QStyleOptionViewItem::HasDecoration;
            // The tests run left to right and the first match wins. With the row from 16, the box
            // at 20 to 32 and the icon at 36 to 51: x 18 is indent, 25 is the state icon, 34 is
            // already the icon, and 60 is the label. Everything right of the last part also counts
            // as the label.
            if (inView.x() < row.left() || (hasCheck && inView.x() < check.left()))
                flags = TVHT_ONITEMINDENT;
            else if (hasCheck && inView.x() <= check.right())
                flags = TVHT_ONITEMSTATEICON;
            else if (hasIcon && inView.x() <= icon.right())
                flags = TVHT_ONITEMICON;
            else
                flags = TVHT_ONITEMLABEL;
        }
    }
    if (pFlags) *pFlags = flags;
    return hit;
}
