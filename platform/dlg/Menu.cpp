// Menu data by handle, CMenu editing, and pop-up tracking over QMenu.

#include <QAction>
#include <QActionGroup>
#include <QEnterEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <map>
#include <memory>
#include <vector>

#include "platform/Menu.h"
#include "platform/PlatformLog.h"
#include "platform/dlg/MenuInternal.h"

namespace {

// Keeps each menu as a list of item records in a table keyed by handle, and builds a QMenu from
// those records when a pop-up is shown. CMenu methods resolve their handle to a record, edit it
// and hold no menu data themselves. To track, Fill turns records into Qt actions, a triggered
// action stores its command id in the Tracking entry and hides the root menu, and TrackPopupMenu
// leaves its nested event loop and returns or posts that id. A sub-menu is held by handle, so it
// is looked up in the table again at each use.
struct MenuItem {
    UINT flags = 0; // MF_ bits (type and state)
    UINT id = 0;
    CString text;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;           // MF_BITMAP items
    HBITMAP checkedBitmap = nullptr;    // SetMenuItemBitmaps
    HBITMAP uncheckedBitmap = nullptr;
    bool isDefault = false;
};

// One table entry. The map holds it by unique_ptr, so a MenuData pointer stays good while other
// menus are added, and ends when its own menu is destroyed.
struct MenuData {
    std::vector<MenuItem> items;
    bool popup = true;
    CMenu* attached = nullptr;            // the object attached to the handle
    std::unique_ptr<CMenu> temporary;     // the object FromHandle made for it
    // The temporary never destroys its menu, also when the table itself goes at the program's end.
    ~MenuData() {
        // With the handle cleared, ~CMenu skips DestroyMenu, which would otherwise search the
        // table while it is being torn down.
        if (temporary) temporary->m_hMenu = nullptr;
    }
};

// Interface thread only. Handles count up from 1 and are never reused.
std::map<HMENU, std::unique_ptr<MenuData>> g_menus;
// Incremented before use, so the first handle given out is 0x4D001.
std::uintptr_t g_nextHandle = 0x4D000;

// Gives null for a null, unknown or destroyed handle, which is how the callers detect a dead menu.
// The pointer is borrowed from the table.
MenuData* DataOf(HMENU h) {
    auto it = g_menus.find(h);
    return it == g_menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
    HMENU h = reinterpret_cast<HMENU>(++g_nextHandle);
    auto d = std::make_unique<MenuData>();
    d->popup = popup;
    g_menus[h] = std::move(d);
    return h;
}

// Destroys the sub-menus too, so a sub-menu must be taken out of its parent first if it is to live
// on.
void Destroy(HMENU h) {
    auto it = g_menus.find(h);
    if (it == g_menus.end()) return;
    // The entry leaves the table before the recursion, so a handle met again further down is not
    // found and ends the descent.
    std::unique_ptr<MenuData> d = std::move(it->second);
    g_menus.erase(it);
    for (const MenuItem& item : d->items)
        if (item.sub) Destroy(item.sub);
    // The CMenu object outlives its menu. With a null handle its methods fail and its destructor
    // does nothing.
    if (d->attached) d->attached->m_hMenu = nullptr;
    // The temporary itself is deleted when d goes out of scope, so pointers to it from FromHandle
    // end here.
    if (d->temporary) d->temporary->m_hMenu = nullptr;
}

// The menu and index of an item by position, or by command id searched depth first (pop-ups included).
bool Find(HMENU h, UINT nPosition, UINT nFlags, MenuData*& owner, std::size_t& index) {
    MenuData* d = DataOf(h);
    if (!d) return false;
    // A position counts within this menu only and does not descend. Flags without MF_BYPOSITION
    // mean a search by command id.
    if (nFlags & MF_BYPOSITION) {
        if (nPosition >= d->items.size()) return false;
        owner = d;
        index = nPosition;
        return true;
    }
    for (std::size_t i = 0; i < d->items.size(); ++i) {
        // Pop-ups and separators do not match by id; with duplicate ids the first one in
        // depth-first order wins.
        if (!d->items[i].sub && !(d->items[i].flags & MF_SEPARATOR) && d->items[i].id == nPosition) {
            owner = d;
            index = i;
            return true;
        }
        // On success owner is the menu that really holds the item, perhaps a nested one, so
        // callers must edit through owner and not through their own handle.
        if (d->items[i].sub && Find(d->items[i].sub, nPosition, nFlags, owner, index)) return true;
    }
    return false;
}

MenuItem MakeItem(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    MenuItem item;
    // MF_BYPOSITION tells how to find the place, not what the item is, so it is not stored with
    // the item's state.
    item.flags = nFlags & ~(MF_BYPOSITION);
    if (nFlags & MF_POPUP) {
        item.sub = reinterpret_cast<HMENU>(nIDNewItem);
        // A pop-up has no command id; the parameter carried its menu handle instead.
        item.id = static_cast<UINT>(-1);
    } else {
        item.id = static_cast<UINT>(nIDNewItem);
    }
    // The string parameter has three meanings: the owner's data value, a bitmap handle, or text.
    // Owner-draw is tested first, so it wins when MF_BITMAP is set as well.
    if (nFlags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(lpszNewItem);
    else if (nFlags & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char16_t*>(lpszNewItem));
    else if (!(nFlags & MF_SEPARATOR) && lpszNewItem)
        item.text = CString(lpszNewItem);
    return item;
}

// A popup being inserted must exist and not already sit in this menu (no cycles).
bool ValidPopup(HMENU into, const MenuItem& item) {
    if (!item.sub) return true;
    if (!DataOf(item.sub) || item.sub == into) return false;
    return true;
}

QPixmap PixmapOf(HBITMAP h) {
    CBitmap* b = h ? CBitmap::FromHandle(h) : nullptr;
    if (!b || !b->GetBits()) return {};
    // Four bytes a pixel with no padding between rows: a bitmap 16 wide steps 64 bytes a row. The
    // QImage only borrows these bits.
    QImage img(reinterpret_cast<const uchar*>(b->GetBits()), b->GetWidth(), b->GetHeight(), b->GetWidth() * 4,
               QImage::Format_ARGB32_Premultiplied);
    // The copy owns its pixels, so the icon no longer depends on the bitmap's memory.
    return QPixmap::fromImage(img.copy());
}

// ---- tracking ----

struct Tracking {
    // Points to the QMenu on TrackPopupMenu's stack, in the same frame as this object.
    QMenu* root = nullptr;
    // 0 means nothing was chosen.
    UINT chosen = 0;
};
// Holds pointers to stack objects. A TrackPopupMenu call made while another is running adds its
// entry on top and removes it before returning.
std::vector<Tracking*> g_tracking; // innermost last

// An owner-drawn item: sized by WM_MEASUREITEM, painted by WM_DRAWITEM through a CDC.
class OwnerDrawItem : public QWidget {
public:
    OwnerDrawItem(HMENU menu, const MenuItem& item, HWND owner, QAction* action)
        : m_menu(menu), m_item(item), m_owner(owner), m_action(action) {
        setMouseTracking(true);
        // The size starts at 0 by 0, so an unanswered request can be told from an answered one
        // below.
        MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.id, 0, 0, item.data};
        CWnd* w = CWnd::FromHandle(owner);
        LRESULT handled = w ? w->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)) : 0;
        // The owner window is asked first; the menu's CMenu measures the item if the owner did not
        // handle the message or left both sizes at zero.
        if ((!handled || (!mis.itemWidth && !mis.itemHeight)) && CMenu::FromHandle(menu)) CMenu::FromHandle(menu)->MeasureItem(&mis);
        // The lower limits keep an unmeasured item visible: 0 by 0 becomes 20 by 8.
        setFixedSize(std::max<int>(static_cast<int>(mis.itemWidth), 20), std::max<int>(static_cast<int>(mis.itemHeight), 8));
    }

protected:
    // The drawing code expects a device context, so the item is drawn into a memory bitmap first
    // and that is then painted onto the widget.
    void paintEvent(QPaintEvent*) override {
        const int w = width(), h = height();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, w, h);
        CBitmap* old = dc.SelectObject(&bmp);
        UINT state = 0;
        if (m_hover) state |= ODS_SELECTED;
        if (m_item.flags & MF_GRAYED) state |= ODS_GRAYED | ODS_DISABLED;
        if (m_item.flags & MF_CHECKED) state |= ODS_CHECKED;
        // For a menu item the window field carries the menu handle, as in Win32.
        DRAWITEMSTRUCT dis{ODT_MENU, 0, m_item.id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(m_menu), dc.GetSafeHdc(),
                           RECT{0, 0, w, h}, m_item.data};
        CWnd* owner = CWnd::FromHandle(m_owner);
        LRESULT handled = owner ? owner->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)) : 0;
        if (!handled && CMenu::FromHandle(m_menu)) CMenu::FromHandle(m_menu)->DrawItem(&dis);
        // The bitmap is taken out of the context before its bits are read and before both objects
        // are destroyed.
        dc.SelectObject(old);
        QPainter p(this);
        // Format_RGB32 ignores the alpha byte, so drawing that leaves it at zero still shows
        // opaque.
        if (const std::uint32_t* bits = bmp.GetBits())
            p.drawImage(0, 0, QImage(reinterpret_cast<const uchar*>(bits), w, h, w * 4, QImage::Format_RGB32));
    }
    void enterEvent(QEnterEvent*) override {
        // The hover state reaches the drawing code as ODS_SELECTED at the next paint.
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hover = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // The widget gets the click itself, so it triggers the action by hand and then follows the
        // same path as a text item.
        if (!(m_item.flags & MF_GRAYED) && m_action) m_action->trigger();
    }

private:
    HMENU m_menu;
    // A copy, so the widget does not depend on the menu's item vector, which may change while the
    // menu is open.
    MenuItem m_item;
    HWND m_owner;
    // Becomes null by itself if the action is deleted before the widget.
    QPointer<QAction> m_action;
    bool m_hover = false;
};

// Adds the items of h to menu, one level deep; sub-menus are filled when they are about to open.
void Fill(QMenu* menu, HMENU h, HWND owner, Tracking* t, bool notify) {
    MenuData* d = DataOf(h);
    if (!d) return;
    // The owner may update checks, enabling and items in reply to this message, so it must be sent
    // before the items are read.
    if (notify && IsWindow(owner)) {
        ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), 0);
        // The handler may have destroyed the menu, so the earlier pointer cannot be used any more.
        d = DataOf(h);
        if (!d) return;
    }
    QActionGroup* radio = nullptr;
    for (const MenuItem& item : d->items) {
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QString text = QString::fromUtf16(item.text.GetString(), item.text.GetLength());
        const int tab = static_cast<int>(text.indexOf('\t'));
        QString shortcut;
        // "Open\tCtrl+O" has its tab at 4 and splits into the text "Open" and the shortcut
        // "Ctrl+O".
        if (tab >= 0) {
            shortcut = text.mid(tab + 1);
            text = text.left(tab);
        }
        if (item.sub) {
            QMenu* sub = menu->addMenu(text);
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            // The handle is copied for the lambda, since the item record may be gone by the time
            // the sub-menu opens.
            HMENU subHandle = item.sub;
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subHandle, owner, t, notify] {
                // Each opening refills the sub-menu from the table; without the clear its items
                // would show twice.
                sub->clear();
                Fill(sub, subHandle, owner, t, notify);
            });
            continue;
        }
        QAction* action = nullptr;
        if (item.flags & MF_OWNERDRAW) {
            auto* wa = new QWidgetAction(menu);
            // The widget action takes ownership of the widget, and the menu owns the action.
            wa->setDefaultWidget(new OwnerDrawItem(h, item, owner, wa));
            action = wa;
            menu->addAction(action);
        } else {
            action = menu->addAction(text);
            if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
            if (item.flags & MF_BITMAP) action->setIcon(QIcon(PixmapOf(item.bitmap)));
        }
        // ChooseOpenMenuItem finds the action by this value.
        action->setData(item.id);
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        const bool checked = item.flags & MF_CHECKED;
        // A bitmap set for the current state takes the place of the check mark, and of the
        // MF_BITMAP icon.
        const HBITMAP mark = checked ? item.checkedBitmap : item.uncheckedBitmap;
        if (mark && !(item.flags & MF_OWNERDRAW)) {
            action->setIcon(QIcon(PixmapOf(mark)));
        } else if (checked || (item.flags & MFT_RADIOCHECK)) {
            action->setCheckable(true);
            action->setChecked(checked);
            if (item.flags & MFT_RADIOCHECK) {
                // Made at the first radio item and shared by the later ones of this menu.
                if (!radio) radio = new QActionGroup(menu);
                radio->addAction(action);
            }
        }
        if (item.isDefault) {
            QFont f = action->font();
            f.setBold(true);
            action->setFont(f);
        }
        const UINT id = item.id;
        QObject::connect(action, &QAction::triggered, menu, [t, id] {
            // The id is stored before the menu hides, because hiding is what ends the tracking
            // loop. A trigger from code does not close a QMenu, so the root is hidden explicitly.
            t->chosen = id;
            if (t->root) t->root->hide();
        });
    }
}

} // namespace

namespace menuimpl {

// Searches the innermost open menu level by level and triggers the first enabled item with this
// id, as a click would.
bool ChooseOpenMenuItem(UINT nID) {
    if (g_tracking.empty()) return false;
    Tracking* t = g_tracking.back();
    std::vector<QMenu*> menus{t->root};
    // Goes by index because the vector grows inside the loop, which would invalidate iterators.
    for (std::size_t i = 0; i < menus.size(); ++i) {
        for (QAction* a : menus[i]->actions()) {
            if (a->menu()) {
                // A sub-menu's items exist once it has been filled; fill it as opening it would.
                if (a->menu()->actions().isEmpty()) emit a->menu()->aboutToShow();
                menus.push_back(a->menu());
            } else if (!a->isSeparator() && a->data().toUInt() == nID && a->isEnabled()) {
                a->trigger();
                return true;
            }
        }
    }
    return false;
}

bool IsMenuOpen() { return !g_tracking.empty() && g_tracking.back()->root->isVisible(); }

bool GrabOpenMenu(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (g_tracking.empty()) return false;
    const QImage img = g_tracking.back()->root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    width = img.width();
    height = img.height();
    pixels.resize(static_cast<std::size_t>(width) * height);
    // Copied row by row, as image rows may have their own stride while the result is packed: in a
    // menu 100 wide, pixel (3, 2) lands at index 203.
    for (int y = 0; y < height; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(img.constScanLine(y)), width, pixels.data() + static_cast<std::size_t>(y) * width);
    return true;
}

} // namespace menuimpl

// ---- CMenu ----

CMenu::CMenu() = default;

// Destroys the menu this object still holds, sub-menus included. Call Detach first if the menu
// must outlive the object.
CMenu::~CMenu() {
    if (m_hMenu) DestroyMenu();
}

BOOL CMenu::CreateMenu() {
    // An object holds one menu at a time. Testing before NewMenu also avoids leaving an unused
    // menu in the table.
    if (m_hMenu) return FALSE;
    return Attach(NewMenu(false));
}

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu) return FALSE;
    return Attach(NewMenu(true));
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    const MenuTemplate* t = FindMenuTemplate(nIDResource);
    return t ? LoadMenuIndirect(t) : FALSE;
}

// Builds the tree from a flat list in which each item gives its depth. The stack entry at index n
// is the menu that receives items of depth n.
BOOL CMenu::LoadMenuIndirect(const MenuTemplate* pTemplate) {
    if (m_hMenu || !pTemplate) return FALSE;
    HMENU root = NewMenu(false);
    std::vector<HMENU> stack{root};
    for (int i = 0; i < pTemplate->itemCount; ++i) {
        const MenuItemTemplate& it = pTemplate->items[i];
        // An item may go one level deeper only straight after a pop-up, or stay at or above the
        // current level. A first item of depth 1 is refused, as the stack holds only the root.
        if (it.depth < 0 || it.depth >= static_cast<int>(stack.size())) {
            PlatformLog("menu %u: bad item depth at %d", pTemplate->id, i);
            // Sub-menus made so far already hang in their parents' items, so destroying the root
            // frees them all.
            Destroy(root);
            return FALSE;
        }
        // Closes the deeper levels. For File at 0, Open at 1 and Help at 0, the stack is {root,
        // File} when Open is added and is cut to {root} for Help.
        stack.resize(static_cast<std::size_t>(it.depth) + 1);
        MenuData* d = DataOf(stack.back());
        if (it.flags & MF_POPUP) {
            HMENU sub = NewMenu(true);
            MenuItem item = MakeItem(it.flags, reinterpret_cast<UINT_PTR>(sub), it.text);
            d->items.push_back(item);
            stack.push_back(sub);
        } else {
            d->items.push_back(MakeItem(it.flags, it.id, it.text));
        }
    }
    return Attach(root);
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detached first, with the handle kept in a local: if this object is the table's temporary,
    // Destroy deletes it, so no member may be read afterwards.
    HMENU h = Detach();
    Destroy(h);
    return TRUE;
}

// Links both ways: the object gets the handle and the table gets the object, which FromHandle then
// returns.
BOOL CMenu::Attach(HMENU hMenu) {
    MenuData* d = DataOf(hMenu);
    if (!d || m_hMenu) return FALSE;
    m_hMenu = hMenu;
    d->attached = this;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    // A temporary is not recorded as attached, so for it the table's link stays as it is.
    if (MenuData* d = DataOf(h); d && d->attached == this) d->attached = nullptr;
    m_hMenu = nullptr;
    return h;
}

// Returns the attached object if there is one, otherwise a temporary made once and kept with the
// menu. The table owns the temporary; callers must not delete it.
CMenu* CMenu::FromHandle(HMENU hMenu) {
    MenuData* d = DataOf(hMenu);
    if (!d) return nullptr;
    if (d->attached) return d->attached;
    if (!d->temporary) {
        d->temporary = std::make_unique<CMenu>();
        d->temporary->m_hMenu = hMenu; // not attached: the temporary never destroys the menu
    }
    return d->temporary.get();
}

// After success a sub-menu is destroyed together with this menu. A CMenu still attached to the
// sub-menu would destroy it in its own destructor, so Detach it.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    MenuData* d = DataOf(m_hMenu);
    if (!d) return FALSE;
    MenuItem item = MakeItem(nFlags, nIDNewItem, lpszNewItem);
    if (!ValidPopup(m_hMenu, item)) return FALSE;
    d->items.push_back(item);
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    // The bitmap handle travels through the string parameter and MakeItem casts it back. Only the
    // handle is kept; PixmapOf looks it up at each fill.
    return AppendMenu(nFlags | MF_BITMAP, nIDNewItem,
                      reinterpret_cast<LPCTSTR>(pBmp ? static_cast<HBITMAP>(*pBmp) : nullptr));
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    MenuData* d = DataOf(m_hMenu);
    if (!d) return FALSE;
    MenuItem item = MakeItem(nFlags, nIDNewItem, lpszNewItem);
    if (!ValidPopup(m_hMenu, item)) return FALSE;
    if (nFlags & MF_BYPOSITION) {
        // A position past the end (or -1) appends, as on Windows.
        const std::size_t at = nPosition >= d->items.size() ? d->items.size() : nPosition;
        d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return TRUE;
    }
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nPosition, MF_BYCOMMAND, owner, index)) return FALSE;
    // By command, the new item goes before the one found, in whichever nested menu holds that one.
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), item);
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nPosition, nFlags, owner, index)) return FALSE;
    MenuItem item = MakeItem(nFlags, nIDNewItem, lpszNewItem);
    if (!ValidPopup(m_hMenu, item)) return FALSE;
    MenuItem& old = owner->items[index];
    // Replacing a pop-up with something else destroys the old pop-up (Windows keeps no orphan).
    if (old.sub && old.sub != item.sub) Destroy(old.sub);
    // MakeItem leaves the mark bitmaps null, so they are carried over from the old item.
    item.checkedBitmap = old.checkedBitmap;
    item.uncheckedBitmap = old.uncheckedBitmap;
    old = item;
    return TRUE;
}

// Takes the item out but leaves its sub-menu alive in the table. Get the handle beforehand to
// reuse or destroy it.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nPosition, nFlags, owner, index)) return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nPosition, nFlags, owner, index)) return FALSE;
    // Read before the erase, which ends the item record.
    HMENU sub = owner->items[index].sub;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (sub) Destroy(sub);
    return TRUE;
}

// nCheck carries both the search mode and the new state. Returns the earlier MF_CHECKED bit, or -1
// if the item is not found.
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nIDCheckItem, nCheck, owner, index)) return static_cast<UINT>(-1);
    MenuItem& item = owner->items[index];
    const UINT was = item.flags & MF_CHECKED;
    item.flags = (item.flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return was;
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    MenuData* d = DataOf(m_hMenu);
    if (!d) return FALSE;
    bool found = false;
    if (nFlags & MF_BYPOSITION) {
        for (UINT p = nIDFirst; p <= nIDLast && p < d->items.size(); ++p) {
            MenuItem& item = d->items[p];
            // For the range 100 to 102 with 101 chosen, all three get the radio mark and only 101
            // is checked.
            item.flags = (item.flags & ~MF_CHECKED) | MFT_RADIOCHECK | (p == nIDItem ? MF_CHECKED : 0);
            found = found || p == nIDItem;
        }
        return found;
    }
    for (UINT id = nIDFirst; id <= nIDLast; ++id) {
        MenuData* owner = nullptr;
        std::size_t index = 0;
        // Gaps in the id range are skipped; the result is true only if nIDItem itself was found.
        if (!Find(m_hMenu, id, MF_BYCOMMAND, owner, index)) continue;
        MenuItem& item = owner->items[index];
        item.flags = (item.flags & ~MF_CHECKED) | MFT_RADIOCHECK | (id == nIDItem ? MF_CHECKED : 0);
        found = found || id == nIDItem;
    }
    return found;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nIDEnableItem, nEnable, owner, index)) return static_cast<UINT>(-1);
    MenuItem& item = owner->items[index];
    const UINT was = item.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item.
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return was;
}

BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nPosition, nFlags, owner, index)) return FALSE;
    // A null bitmap brings back the ordinary mark for that state.
    owner->items[index].uncheckedBitmap = pBmpUnchecked ? static_cast<HBITMAP>(*pBmpUnchecked) : nullptr;
    owner->items[index].checkedBitmap = pBmpChecked ? static_cast<HBITMAP>(*pBmpChecked) : nullptr;
    return TRUE;
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) {
    MenuData* d = DataOf(m_hMenu);
    if (!d) return FALSE;
    // Cleared before the search, so -1 just removes this menu's default.
    for (auto& item : d->items) item.isDefault = false;
    if (uItem == static_cast<UINT>(-1)) return TRUE;
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND, owner, index)) return FALSE;
    owner->items[index].isDefault = true;
    return TRUE;
}

// 0 can mean either no such item or an item without data.
ULONG_PTR CMenu::GetMenuItemData(UINT nPosition, UINT nFlags) const {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    return Find(m_hMenu, nPosition, nFlags, owner, index) ? owner->items[index].data : 0;
}

int CMenu::GetMenuItemCount() const {
    MenuData* d = DataOf(m_hMenu);
    return d ? static_cast<int>(d->items.size()) : -1;
}

// -1 stands for a bad position or a pop-up, and 0 for a separator.
UINT CMenu::GetMenuItemID(int nPos) const {
    MenuData* d = DataOf(m_hMenu);
    if (!d || nPos < 0 || nPos >= static_cast<int>(d->items.size())) return static_cast<UINT>(-1);
    const MenuItem& item = d->items[nPos];
    if (item.sub) return static_cast<UINT>(-1);
    if (item.flags & MF_SEPARATOR) return 0;
    return item.id;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (!Find(m_hMenu, nID, nFlags, owner, index)) return static_cast<UINT>(-1);
    const MenuItem& item = owner->items[index];
    UINT state = item.flags & ~MF_POPUP;
    if (item.sub) {
        MenuData* sub = DataOf(item.sub);
        // A pop-up reports its item count above the low byte: three items and no other flags give
        // 0x310.
        state = (item.flags & 0xFF) | MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    // Emptied first, so a failed search does not leave the caller's old text behind.
    rString.Empty();
    if (!Find(m_hMenu, nIDItem, nFlags, owner, index)) return 0;
    rString = owner->items[index].text;
    return rString.GetLength();
}

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
    CString s;
    GetMenuString(nIDItem, s, nFlags);
    // Without a usable buffer the full length is returned, so a caller can ask for the size first.
    if (!lpString || nMaxCount <= 0) return s.GetLength();
    // One place is kept for the terminator: "Options" with nMaxCount 5 gives "Opti" and returns 4.
    const int n = std::min(s.GetLength(), nMaxCount - 1);
    std::copy_n(s.GetString(), n, lpString);
    lpString[n] = 0;
    return n;
}

HMENU CMenu::GetSubMenuHandle(int nPos) const {
    MenuData* d = DataOf(m_hMenu);
    if (!d || nPos < 0 || nPos >= static_cast<int>(d->items.size())) return nullptr;
    return d->items[nPos].sub;
}

// Null when the position is bad or the item has no sub-menu, since FromHandle finds no entry for a
// null handle.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(GetSubMenuHandle(nPos)); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    if (!DataOf(hMenu) || !IsWindow(hWnd)) return FALSE;
    // Declared before the menu, so it is destroyed after it; the actions' lambdas hold a pointer
    // to it.
    Tracking t;
    QMenu menu;
    t.root = &menu;
    const bool notify = !(uFlags & TPM_NONOTIFY);
    Fill(&menu, hMenu, hWnd, &t, notify);
    if (menu.actions().isEmpty()) return FALSE;
    QEventLoop loop;
    // Queued, because on a click QMenu hides before the action is triggered. The quit then runs
    // after the chosen id has been stored.
    QObject::connect(&menu, &QMenu::aboutToHide, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QPoint at(x, y);
    const QSize size = menu.sizeHint();
    // The point names the aligned edge: with x 300 and a width of 120, right alignment starts at
    // 180 and centring at 240.
    if (uFlags & TPM_RIGHTALIGN) at.rx() -= size.width();
    else if (uFlags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
    if (uFlags & TPM_BOTTOMALIGN) at.ry() -= size.height();
    else if (uFlags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
    // Registered before it shows, so EndMenu and the menuimpl functions can reach it while the
    // loop runs.
    g_tracking.push_back(&t);
    menu.popup(at);
    // If the menu did not stay open, no later hide would end the loop, so it is not entered.
    if (menu.isVisible()) loop.exec();
    g_tracking.pop_back();
    const UINT chosen = t.chosen;
    // The caller gets the id itself here, and no WM_COMMAND is posted.
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // The window may have been destroyed while the loop ran. Posting lets this call return before
    // the command is handled.
    if (chosen && IsWindow(hWnd)) PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

BOOL DestroyMenu(HMENU hMenu) {
    if (!DataOf(hMenu)) return FALSE;
    Destroy(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) { return DataOf(hMenu) != nullptr; }

BOOL EndMenu() {
    // Every open pop-up: one opened from a menu bar's title holds the keyboard and the pointer (its grab) until it
    // hides, whichever loop runs above its own.
    bool open = false;
    for (Tracking* t : g_tracking) {
        // The choice is dropped before hiding, so the tracking calls that end here report nothing
        // chosen. Each hide makes the matching loop quit.
        t->chosen = 0;
        open = open || t->root->isVisible();
        t->root->hide();
    }
    return open ? TRUE : FALSE;
}
