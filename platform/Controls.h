#pragma once

// The native controls: MFC-shaped classes over Qt widgets. Each control is a CWnd (its class name is the
// Windows one: "BUTTON", "EDIT", ...) with a Qt widget filling its client area. What the user does reaches
// the parent as WM_COMMAND (EN_CHANGE, BN_CLICKED, CBN_SELCHANGE, ...) or WM_NOTIFY (LVN_, TVN_, NM_, UDN_
// codes), once per change, offered first to the control itself (reflection, OnChildNotify). Keys typed into a
// control pass the dialog's PreTranslateMessage, then reach the control's WindowProc as WM_KEYDOWN/WM_CHAR,
// whose default handling types them (a subclass that does not call the base swallows them). Owner-drawn
// buttons, list boxes, list views and combo boxes ask their owner with WM_MEASUREITEM/WM_DRAWITEM and paint
// through a CDC; a control whose owner leaves WM_DRAWITEM unhandled calls its own DrawItem/MeasureItem.
// Edits, statics and list boxes ask the parent for colours with WM_CTLCOLOR*.

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/ControlStyles.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

class QWidget;
class CImageList;

// ---- notification codes ----

constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;

constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

constexpr int CBN_ERRSPACE = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

constexpr UINT NM_FIRST = 0;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

constexpr UINT LVN_FIRST = 0u - 100u;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;

constexpr UINT TVN_FIRST = 0u - 400u;
constexpr UINT TVN_SELCHANGED = TVN_FIRST - 51;
constexpr UINT TVN_ITEMEXPANDED = TVN_FIRST - 55;

constexpr UINT UDN_FIRST = 0u - 721u;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

constexpr UINT DTN_FIRST = 0u - 740u;
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST - 6;

constexpr UINT MCN_FIRST = 0u - 746u;
constexpr UINT MCN_SELCHANGE = MCN_FIRST - 3;
constexpr UINT MCN_SELECT = MCN_FIRST;

constexpr UINT EN_SELCHANGE = 0x0702; // rich edit, WM_NOTIFY
constexpr UINT EN_MSGFILTER = 0x0700;

// Scroll codes (WM_HSCROLL / WM_VSCROLL).
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;

// Button messages.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BST_PUSHED = 0x0004;
constexpr UINT BST_FOCUS = 0x0008;

// WM_GETDLGCODE answers: the keys a control keeps from its dialog.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_WANTCHARS = 0x0080;

// Check states.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

// ---- owner drawing ----

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODT_LISTVIEW = 102;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_HOTLIGHT = 0x0040;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem; // the control (for menus: the menu's owner window)
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// Custom draw (NM_CUSTOMDRAW of list views and trees).
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_SUBITEM = 0x00020000;
constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
constexpr LRESULT CDRF_NEWFONT = 0x00000002;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x00000020;
constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_FOCUS = 0x0010;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
struct NMTVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
};

// ---- the common base ----

namespace ctrl {
struct Peer;
}

// Base of the control classes: the Qt widget behind the window, notifications, colours, keys and the
// attaching of a class to a window made elsewhere.
class CControlWnd : public CWnd {
public:
    CControlWnd();
    ~CControlWnd() override;

    // A window made elsewhere (a dialog's control, a window created by another object) taken over by this
    // object: the window is made again on this object with the same class, id, text, place, styles, font and
    // sibling order (PreSubclassWindow runs first), and the old object lets it go. The handle changes.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    BOOL Attach(HWND hWndNew) { return SubclassWindow(hWndNew); }
    // Gives the window up: this object forgets it and destroys it (the window belongs to its object here).
    HWND UnsubclassWindow();
    HWND Detach() { return UnsubclassWindow(); }

    // The item's owner-draw hooks, called when the owner leaves WM_DRAWITEM / WM_MEASUREITEM unhandled (and
    // by a dialog's default OnDrawItem).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Platform-internal.
    ctrl::Peer* GetPeer() const { return m_peer.get(); }
    // Sends WM_COMMAND with the code to the parent (reflected first). Skipped while notifications are muted.
    void NotifyCommand(UINT nCode);
    // Sends WM_NOTIFY with the header (filled here) to the parent; returns the handler's result.
    LRESULT NotifyParent(NMHDR* pHdr, UINT nCode);
    // Creates the control's Qt widget; called after the window exists (and again after a re-creation).
    virtual QWidget* CreatePeerWidget(QWidget* parent) = 0;
    // Called once the peer exists: connects the widget's signals to the notifications.
    virtual void ConnectPeer() {}
    // The class name of windows of this kind ("EDIT", ...).
    virtual LPCTSTR GetControlClass() const = 0;
    // TRUE when keys go through WM_KEYDOWN/WM_CHAR (text controls).
    virtual BOOL RoutesKeys() const { return FALSE; }
    // The colour message asked of the parent (0: none).
    virtual UINT GetCtlColorMessage() const { return 0; }
    BOOL CreateControl(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, LPCTSTR lpszText = nullptr,
                       DWORD dwExStyle = 0);

protected:
    // Makes the widget (after the window exists).
    void BuildPeer();
    // While muted, programmatic changes send no notification (as Windows does for EN_CHANGE of SetWindowText
    // only when the text is unchanged; CB_/LB_ calls never notify).
    struct Mute {
        explicit Mute(CControlWnd* w);
        ~Mute();
        CControlWnd* w;
        bool was;
    };
    bool m_muted = false;

private:
    friend struct ctrl::Peer;
    std::unique_ptr<ctrl::Peer> m_peer;
};

// ---- statics and buttons ----

class CStatic : public CControlWnd {
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
    // SS_BITMAP statics: the bitmap shown (not owned); returns the previous one.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const { return m_hBitmap; }
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"STATIC"; }
    UINT GetCtlColorMessage() const override { return WM_CTLCOLORSTATIC; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HBITMAP m_hBitmap = nullptr;
};

class CButton : public CControlWnd {
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"BUTTON"; }
    UINT GetCtlColorMessage() const override { return WM_CTLCOLORBTN; }
    void OnPaint() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_ownerCheck = 0;
    bool m_pressed = false;
};

// ---- edits ----

class CEdit : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
        SetSel(static_cast<SHORT>(LOWORD(dwSelection)), static_cast<SHORT>(HIWORD(dwSelection)), bNoScroll);
    }
    void GetSel(int& nStartChar, int& nEndChar) const;
    DWORD GetSel() const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL Undo();
    void SetLimitText(UINT nMax);
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetPasswordChar(TCHAR ch);
    void SetMargins(UINT nLeft, UINT nRight);
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    // TRUE for an edit of a dialog that is not a text area taking Enter (ES_MULTILINE with ES_WANTRETURN): given
    // the focus by the dialog's opening, Tab, GotoDlgCtrl, WM_NEXTDLGCTL or a SetFocus of the program, it selects
    // its whole text, so that what is typed replaces it. A click places the caret where it lands; the focus given
    // back when its window is made active again finds the caret and the selection as they were.
    BOOL SelectsAllOnFocus() const;
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"EDIT"; }
    BOOL RoutesKeys() const override { return TRUE; }
    UINT GetCtlColorMessage() const override {
        return (GetStyle() & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_limit = 0;
    // The selection (or the caret, start == end) when the focus left, given back with the focus.
    int m_keptSelStart = 0;
    int m_keptSelEnd = 0;
};

// ---- lists ----

class CComboBox : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int AddString(LPCTSTR lpszString);
    int InsertString(int nIndex, LPCTSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetLBText(int nIndex, LPTSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;
    int FindString(int nStartAfter, LPCTSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszString);
    BOOL SetEditSel(int nStartChar, int nEndChar);
    BOOL LimitText(int nMaxChars);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    int SetDroppedWidth(UINT nWidth);
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"COMBOBOX"; }
    BOOL RoutesKeys() const override { return (GetStyle() & 0x3) != CBS_DROPDOWNLIST; }
    UINT GetCtlColorMessage() const override { return WM_CTLCOLOREDIT; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The edit part of a drop-down combo: a child EDIT window with this id, whose widget is the box's
    // text field (a class takes it over with SubclassDlgItem(kEditId, &combo)).
    static constexpr UINT kEditId = 1001;
    // Platform-internal: makes the edit window's widget the box's text field.
    void AdoptEdit(CEdit* pEdit);

private:
    std::vector<DWORD_PTR> m_data;
    std::unique_ptr<CEdit> m_edit; // the edit part made with the box
};

class CListBox : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int AddString(LPCTSTR lpszItem);
    int InsertString(int nIndex, LPCTSTR lpszItem);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetText(int nIndex, LPTSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    int GetSelCount() const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"LISTBOX"; }
    UINT GetCtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }

private:
    std::vector<DWORD_PTR> m_data;
};

// List view (report view).
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x00000002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr DWORD LVS_EX_HIDELABELS = 0x00020000;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVSCW_AUTOSIZE = -1;
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

typedef void* POSITION;

class CListCtrl : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const { return m_exLv; }
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    int InsertItem(int nItem, LPCTSTR lpszItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    int GetNextItem(int nItem, int nFlags) const;
    int GetSelectedCount() const;
    int GetSelectionMark() const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL GetCheck(int nItem) const;
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // Report-view geometry in client coordinates. A cell is its column's width on the row; its icon part starts
    // at the cell's left edge and is as wide as one image of the small image list when the list has one and
    // the cell may show an image (column 0, or any column with LVS_EX_SUBITEMIMAGES), else empty; the label is
    // the rest of the cell. LVIR_BOUNDS of column 0 is the whole row. GetItemRect takes column 0's parts.
    // FALSE for a row, column or area the list does not have.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    // LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE. The list does not own the image list; rows carry no images, so
    // the small list only sizes the icon part of the cells. Returns the list installed before, or null.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    COLORREF SetBkColor(COLORREF cr);
    COLORREF SetTextColor(COLORREF cr);
    // The fill behind the rows' text (CLR_NONE: the list's background shows).
    COLORREF SetTextBkColor(COLORREF cr);
    COLORREF GetTextBkColor() const { return m_clrTextBk; }
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"SysListView32"; }

private:
    DWORD m_exLv = 0;
    COLORREF m_clrTextBk = CLR_NONE;
    std::vector<DWORD_PTR> m_data;
    CImageList* m_imageLists[3] = {}; // by LVSIL_*
};

// Tree view.
struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE));
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

struct TVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEW* LPNMTREEVIEW;

class CTreeCtrl : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    // An item showing image nImage of the normal image list (nSelectedImage while it is selected).
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // The list is not owned; it must outlive the tree or be set back to null.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    // Sorts the item's children (TVI_ROOT: the top-level items) by their text, letter case ignored; one level.
    BOOL SortChildren(HTREEITEM hItem);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL GetCheck(HTREEITEM hItem) const;
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem);
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    UINT GetCount() const;
    BOOL EnsureVisible(HTREEITEM hItem);
    // The item at a point in client coordinates and where on it the point lies (TVHT_ONITEMSTATEICON: its check
    // box, TVHT_ONITEMICON, TVHT_ONITEMLABEL, TVHT_ONITEMINDENT; TVHT_NOWHERE and null below the items).
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"SysTreeView32"; }

private:
    // A handle is trusted only while its item is in this tree.
    BOOL IsOwnItem(HTREEITEM hItem) const;
    std::unordered_set<const void*> m_items;
    CImageList* m_pImageList = nullptr;
};

// ---- rich edit ----

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_STRIKEOUT = 0x0008;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;

struct CHARFORMAT {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight; // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[LF_FACESIZE];
};
typedef CHARFORMAT CHARFORMAT2;

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};
struct SELCHANGE {
    NMHDR nmhdr;
    CHARRANGE chrg;
    WORD seltyp;
};

class CRichEditCtrl : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(long nStartChar, long nEndChar);
    void GetSel(long& nStartChar, long& nEndChar) const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetSelectionCharFormat(CHARFORMAT& cf);
    BOOL SetDefaultCharFormat(CHARFORMAT& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    int CharFromPos(CPoint pt) const;
    CPoint PosFromChar(UINT nChar) const;
    int GetTextLength() const;
    CString GetTextRange(int nFirst, int nLast) const;
    int LineFromChar(int nIndex) const;
    int GetLineCount() const;
    BOOL Undo();
    BOOL CanUndo() const;
    void EmptyUndoBuffer();
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    DWORD SetEventMask(DWORD dwEventMask);
    DWORD GetEventMask() const { return m_eventMask; }
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"RichEdit20W"; }
    BOOL RoutesKeys() const override { return TRUE; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD m_eventMask = 0;
};

// ---- small controls ----

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;

// An up-down control. Before each step it takes its position from its buddy's text when it has UDS_SETBUDDYINT (a
// whole number, thousands separators allowed; other text leaves the position as it was), so that it steps from the
// value shown, typed or set. With UDS_ARROWKEYS the Up and Down keys typed into the buddy and the wheel over the
// buddy or the control step it too (one step a notch).
class CSpinButtonCtrl : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange32(int& nLower, int& nUpper) const;
    int SetPos(int nPos) { return SetPos32(nPos); }
    int GetPos() const { return GetPos32(); }
    int SetPos32(int nPos);
    int GetPos32() const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    // Steps as a click on an arrow does (+1 up, -1 down): UDN_DELTAPOS first, which may refuse it.
    void Step(int nDelta);
    // Platform-internal: the live up-down control with UDS_ARROWKEYS whose buddy is the window, or null.
    static CSpinButtonCtrl* ArrowKeysSpinOf(HWND hBuddy);
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"msctls_updown32"; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The position the buddy's text gives (UDS_SETBUDDYINT), else the one kept.
    int PosFromBuddy() const;
    int m_lower = 0, m_upper = 100, m_pos = 0;
    HWND m_buddy = nullptr;
};

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

class CScrollBar : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetScrollPos() const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"SCROLLBAR"; }
};

constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};

class CDateTimeCtrl : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL SetTime(const SYSTEMTIME* pTimeNew);
    DWORD GetTime(SYSTEMTIME* pTimeDest) const;
    // Display format in the system's picture letters ("yyyy-MM-dd", "HH:mm:ss").
    BOOL SetFormat(LPCTSTR pstrFormat);
    BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"SysDateTimePick32"; }
};

struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

class CMonthCalCtrl : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL SetCurSel(const SYSTEMTIME* pDateTime);
    BOOL GetCurSel(SYSTEMTIME* pDateTime) const;
    BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
    QWidget* CreatePeerWidget(QWidget* parent) override;
    void ConnectPeer() override;
    LPCTSTR GetControlClass() const override { return u"SysMonthCal32"; }
};

class CProgressCtrl : public CControlWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
    QWidget* CreatePeerWidget(QWidget* parent) override;
    LPCTSTR GetControlClass() const override { return u"msctls_progress32"; }

private:
    int m_step = 10;
};

// Tool tips: tools are windows or rectangles of a window; RelayEvent feeds the mouse messages the owner
// sees, and the tip of the tool under the mouse pops up after the initial delay.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTI_NONE = 0;
constexpr UINT TTI_INFO = 1;
constexpr UINT TTI_WARNING = 2;
constexpr UINT TTI_ERROR = 3;
constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

class CToolTipCtrl : public CControlWnd {
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;
    // A tool tip belongs to pParentWnd; TTS_BALLOON draws it as a balloon.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    // A tool that is the whole of pWnd and whose mouse messages reach the tip without RelayEvent (the tool
    // subclasses its window). DelTool, or the tip's destruction, ends the relay.
    BOOL AddSubclassedTool(CWnd* pWnd, LPCTSTR lpszText);
    // A title line above the text, with an icon before it: TTI_NONE, TTI_INFO, TTI_WARNING or TTI_ERROR.
    BOOL SetTitle(UINT uIcon, LPCTSTR lpszTitle);
    // The icon and title set (TTI_NONE and empty until SetTitle).
    UINT GetTitleIcon() const;
    CString GetTitle() const;
    // The tip window shows now.
    BOOL IsShown() const;
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    int GetToolCount() const;
    void RelayEvent(LPMSG lpMsg);
    void Activate(BOOL bActivate);
    void SetDelayTime(DWORD dwDuration, int iTime);
    void SetDelayTime(UINT nDelay) { SetDelayTime(TTDT_INITIAL, static_cast<int>(nDelay)); }
    int SetMaxTipWidth(int iWidth);
    void SetTipBkColor(COLORREF clr);
    void SetTipTextColor(COLORREF clr);
    void Pop();
    // The text shown now (empty while hidden).
    CString GetShownText() const;
    QWidget* CreatePeerWidget(QWidget* parent) override;
    LPCTSTR GetControlClass() const override { return u"tooltips_class32"; }

private:
    struct Tools;
    std::unique_ptr<Tools> m_tools;
};

// Makes the control object for a window class of a dialog template ("EDIT", "BUTTON", ...); null for a
// class this layer does not know.
std::unique_ptr<CControlWnd> CreateControlForClass(const CString& className);
