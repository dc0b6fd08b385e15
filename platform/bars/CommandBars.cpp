/*
 * Runs a frame window's menu bar, status bar and docked bars, and the colours they paint with.
 * Colours start in the skin manager, which lays a skin file's palette over the system colours; the
 * paint manager copies the ones the bars need, and the OnPaint methods read those copies. The
 * frame keeps a list of bars, gives each a strip of its client area and leaves the rest to the
 * active view. Layout runs at once or through a single posted message. Key messages are tried
 * against the shortcut table first, then against the menu bar's mnemonics, before the base frame
 * sees them.
 */
#include "platform/CommandBars.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/Profile.h"
#include "platform/WindowDC.h"
#include "platform/wnd/Keyboard.h"
#include "platform/wnd/SystemInfo.h"

namespace {

// The palette keys and the system colours they give.
struct PaletteKey {
    const char16_t* name;
    int index;
};
// A key that is absent from the skin file or badly written simply gets no entry, and
// GetThemeSysColor then falls back to the system colour for that index. Each index stands here
// once, so the order of the rows does not matter.
constexpr PaletteKey kPaletteKeys[] = {
    {u"Face", COLOR_BTNFACE},          {u"Text", COLOR_BTNTEXT},        {u"Window", COLOR_WINDOW},
    {u"WindowText", COLOR_WINDOWTEXT}, {u"Highlight", COLOR_HIGHLIGHT}, {u"HighlightText", COLOR_HIGHLIGHTTEXT},
    {u"Border", COLOR_BTNSHADOW},      {u"Menu", COLOR_MENU},           {u"MenuText", COLOR_MENUTEXT},
};
constexpr UINT kLayoutMessage = WM_USER + 0x7E00; // the delayed layout, private to the frame
// Added on both sides of a caption: a text 30 pixels wide makes an item of 30 + 2 * 8 = 46.
constexpr int kMenuItemPadding = 8;

// "#RRGGBB" as a colour; FALSE for anything else.
BOOL ParseColour(const CString& text, COLORREF& out) {
    if (text.GetLength() != 7 || text[0] != u'#')
        return FALSE;
    unsigned value = 0;
    for (int i = 1; i < 7; ++i) {
        const char16_t c = text[i];
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return FALSE;
        // Six hexadecimal digits fill 24 bits, so the value cannot overflow.
        value = value * 16 + digit;
    }
    // The text has red first while a COLORREF has red in its lowest byte, so the bytes are taken
    // apart and put together again: "#1A2B3C" reads as 0x1A2B3C and comes out as 0x003C2B1A. On a
    // FALSE return out is left as it was.
    out = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return TRUE;
}

// Cuts after the last slash of either kind. For "skins/Blue" cut ends at 5 and Mid(6) gives
// "Blue"; with no slash cut stays -1 and the whole text is returned; a path that ends in a slash
// gives an empty name, which LoadSkin refuses.
CString FileNameOf(const CString& path) {
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == u'/' || path[i] == u'\\')
            cut = i;
    return path.Mid(cut + 1);
}

// GetKeyState gives the state as of the last message taken from the queue, so the modifiers match
// the key message being translated even if the user has let go since. A negative result means the
// key is down. FVIRTKEY is in from the start because the lookup is by virtual key, not by
// character.
BYTE KeyModifiers() {
    BYTE mods = FVIRTKEY;
    if (GetKeyState(VK_CONTROL) < 0)
        mods |= FCONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        mods |= FSHIFT;
    if (GetKeyState(VK_MENU) < 0)
        mods |= FALT;
    return mods;
}

} // namespace

// ---- skin manager -------------------------------------------------------------------------------------------

CSkinManager* CSkinManager::GetInstance() {
    // Made at the first call and kept until the program ends; callers share it and must not delete
    // it.
    static CSkinManager manager;
    return &manager;
}

BOOL CSkinManager::LoadSkin(LPCTSTR lpszSkinPath, LPCTSTR) {
    // Only the last part of the path counts; the directory the caller gives is dropped and the
    // skin is looked for in the styles folder. A null path becomes an empty name.
    const CString name = FileNameOf(lpszSkinPath ? CString(lpszSkinPath) : CString());
    if (name.IsEmpty())
        return FALSE;
    // The name is joined on directly, so a folder held in m_strFolder has to end in a separator.
    const CString folder = m_strFolder.IsEmpty() ? GetProgramDir() + u"toolkit/styles/" : m_strFolder;
    const CString file = folder + name + u".ini";
    // The palette is gathered here first, so a skin that yields nothing leaves the colours and the
    // name in use untouched.
    std::vector<std::pair<int, COLORREF>> colors;
    for (const PaletteKey& key : kPaletteKeys) {
        COLORREF c = 0;
        // The default is an empty text, which ParseColour rejects, so a missing file, section or
        // key all end the same way: no entry for that colour. One good colour is enough for the
        // skin to load.
        if (ParseColour(GetPrivateProfileString(u"Colors", key.name, u"", file.GetString()), c))
            colors.emplace_back(key.index, c);
    }
    if (colors.empty()) {
        PlatformLog("skin: no palette for the skin; the current look stays");
        return FALSE;
    }
    m_colors = std::move(colors);
    m_strSkinName = name;
    return TRUE;
}

COLORREF CSkinManager::GetThemeSysColor(int nIndex) const {
    // A linear search is enough for a list no longer than kPaletteKeys. With no skin loaded the
    // list is empty and every index goes to the system.
    for (const auto& [index, colour] : m_colors)
        if (index == nIndex)
            return colour;
    return GetSysColor(nIndex);
}

CRect CSkinManager::GetFrameBorders(DWORD, DWORD) const {
    // Both arguments are ignored: a skin changes colours only and adds no border of its own to a
    // frame.
    return CRect(0, 0, 0, 0);
}

void CSkinManager::Reset() {
    // With the list empty, GetThemeSysColor answers with plain system colours again. The paint
    // manager's copies do not change until RefreshMetrics runs.
    m_colors.clear();
    m_strSkinName.Empty();
}

// ---- paint manager ------------------------------------------------------------------------------------------

CBarPaintManager* CBarPaintManager::GetInstance() {
    static CBarPaintManager manager;
    return &manager;
}

void CBarPaintManager::SetTheme(int nTheme) {
    // The number is only stored here; the colours read next come from the skin and the system and
    // do not depend on it.
    m_nTheme = nTheme;
    RefreshMetrics();
}

// Takes copies, so after LoadSkin, Reset or a change of the system colours the bars go on painting
// with the former values until this runs again. It does not repaint anything itself.
void CBarPaintManager::RefreshMetrics() {
    const CSkinManager* skin = CSkinManager::GetInstance();
    m_clrBarFace = skin->GetThemeSysColor(COLOR_MENU);
    m_clrBarText = skin->GetThemeSysColor(COLOR_MENUTEXT);
    m_clrHotFace = skin->GetThemeSysColor(COLOR_HIGHLIGHT);
    m_clrHotText = skin->GetThemeSysColor(COLOR_HIGHLIGHTTEXT);
    m_clrBorder = skin->GetThemeSysColor(COLOR_BTNSHADOW);
}

// ---- accelerators -------------------------------------------------------------------------------------------

BOOL CShortcutManager::SetAccelerators(UINT nIDResource) {
    // The former table is dropped even when the new one is not found; m_pTable is then null and
    // the lookups below answer 0, meaning no command.
    m_pTable = FindAcceleratorTable(nIDResource);
    return m_pTable != nullptr;
}

WORD CShortcutManager::FindCommand(const MSG* pMsg) const {
    // Keys pressed together with Alt arrive as WM_SYSKEYDOWN, so both messages must be let through
    // for shortcuts with Alt to work. Key releases and characters are left out, or one press could
    // fire twice.
    if (!m_pTable || !pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN))
        return 0;
    return FindCommand(static_cast<UINT>(pMsg->wParam), KeyModifiers());
}

WORD CShortcutManager::FindCommand(UINT nVirtKey, BYTE modifiers) const {
    // FVIRTKEY is added here too, so a caller may pass just the Ctrl, Shift and Alt flags.
    return m_pTable ? FindAcceleratorCommand(m_pTable, nVirtKey, static_cast<BYTE>(modifiers | FVIRTKEY)) : 0;
}

// ---- control bars -------------------------------------------------------------------------------------------

void CControlBar::ShowBar(BOOL bShow, BOOL bDelay) {
    // SW_SHOWNA shows the bar without taking activation from the window in use. The visibility has
    // to change before the layout below, because RepositionBars gives room only to bars whose
    // WS_VISIBLE is set.
    ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    auto* frame = dynamic_cast<CBarFrameWnd*>(GetParent());
    if (!frame)
        return;
    // The delayed form lets several bars be shown or hidden in a row at the cost of one layout.
    if (bDelay)
        frame->DelayRecalcLayout();
    else
        frame->RecalcLayout();
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // Without an alignment the bar docks at the bottom and the other style bits are dropped; with
    // one, only the alignment and the top border flag are kept.
    m_dwBarStyle = dwStyle & CBRS_ALIGN_ANY ? (dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_TOP)) : CBRS_BOTTOM;
    m_nHeight = 22;
    const DWORD style = WS_CHILD | (dwStyle & WS_VISIBLE);
    // The width of 100 is provisional: the frame's layout gives the bar its real width. A parent
    // that is not a CBarFrameWnd does no such layout and has to place the bar itself.
    if (!CreateEx(0, nullptr, u"", style, CRect(0, 0, 100, m_nHeight), pParentWnd, nID))
        return FALSE;
    if (auto* frame = dynamic_cast<CBarFrameWnd*>(pParentWnd))
        frame->AddControlBar(this);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    if (!lpIDArray || nIDCount <= 0)
        return FALSE;
    // All panes are replaced, so texts, styles and widths set earlier are lost. Call this before
    // SetPaneInfo and SetPaneText, which ignore an index that has no pane yet.
    m_panes.assign(static_cast<std::size_t>(nIDCount), Pane{});
    for (int i = 0; i < nIDCount; ++i)
        m_panes[static_cast<std::size_t>(i)].nID = lpIDArray[i];
    return TRUE;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cx = std::max(0, cxWidth);
    // The whole bar is redrawn because a new width or stretch style moves the other panes as well.
    // Without a window the values are just kept for the first paint.
    if (m_hWnd)
        Invalidate();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cx;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_panes[static_cast<std::size_t>(nIndex)].text = lpszNewText ? CString(lpszNewText) : CString();
    // A text never changes the pane's width, so only that pane's rectangle needs to be redrawn.
    if (bUpdate && m_hWnd) {
        CRect rc;
        GetItemRect(nIndex, &rc);
        InvalidateRect(&rc);
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].text : CString();
}

// Fixed panes keep their widths; the stretching ones share what is left.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    CRect client;
    GetClientRect(&client);
    int fixed = 0;
    int stretching = 0;
    for (const Pane& pane : m_panes) {
        if (pane.nStyle & SBPS_STRETCH)
            ++stretching;
        else
            fixed += pane.cx;
    }
    // With a client width of 500, fixed panes of 60 and 40 and two stretching panes, 400 is left
    // and each stretching pane gets 200. The division drops any remainder, which stays unused at
    // the right. When the fixed panes alone are wider than the bar, the stretching ones shrink to
    // 0 rather than going negative.
    const int spare = std::max(0, client.Width() - fixed);
    int x = client.left;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = m_panes[static_cast<std::size_t>(i)];
        const int cx = (pane.nStyle & SBPS_STRETCH) ? spare / std::max(1, stretching) : pane.cx;
        // The panes before the wanted one must be walked because their widths give its x. An index
        // outside the range is never met and yields the empty rectangle below.
        if (i == nIndex) {
            *lpRect = CRect(x, client.top, x + cx, client.bottom);
            return;
        }
        x += cx;
    }
    *lpRect = CRect(0, 0, 0, 0);
}

void CStatusBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const CBarPaintManager* paint = CBarPaintManager::GetInstance();
    dc.FillSolidRect(&client, paint->m_clrBarFace);
    // The line along the top goes on after the background, which would otherwise cover it.
    dc.FillSolidRect(client.left, client.top, client.Width(), 1, paint->m_clrBorder);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(paint->m_clrBarText);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    for (int i = 0; i < GetCount(); ++i) {
        CRect rc;
        GetItemRect(i, &rc);
        // Keeps the text 4 pixels away from the pane's left and right edges.
        rc.DeflateRect(4, 0);
        dc.DrawText(m_panes[static_cast<std::size_t>(i)].text, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

// ---- menu bar -----------------------------------------------------------------------------------------------

BOOL CMenuBar::Create(CWnd* pFrame, LPCTSTR lpszTitle) {
    // Kept apart from the window's parent: TrackPopup uses m_pFrame as the pop-up's owner, so
    // commands still reach the frame if the bar is moved into another window.
    m_pFrame = pFrame;
    m_strTitle = lpszTitle ? CString(lpszTitle) : CString();
    return CreateEx(0, nullptr, m_strTitle.GetString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, kBarHeight), pFrame,
                    AFX_IDW_CONTROLBAR_FIRST + 0x80);
}

void CMenuBar::SetMenu(HMENU hMenu) {
    // The handle is only borrowed. CCommandBars owns the menu and must keep it alive as long as
    // the bar shows it. The hot index is cleared because it counted positions in the former menu.
    m_hMenu = hMenu;
    m_nHot = -1;
    if (m_hWnd)
        Invalidate();
}

int CMenuBar::GetItemCount() const {
    CMenu* menu = m_hMenu ? CMenu::FromHandle(m_hMenu) : nullptr;
    // With no menu the count is 0, so painting, hit testing and the mnemonic search all loop over
    // nothing and need no check of their own.
    return menu ? menu->GetMenuItemCount() : 0;
}

CString CMenuBar::ItemText(int nIndex) const {
    CString text;
    if (CMenu* menu = m_hMenu ? CMenu::FromHandle(m_hMenu) : nullptr)
        menu->GetMenuString(static_cast<UINT>(nIndex), text, MF_BYPOSITION);
    return text;
}

CRect CMenuBar::GetItemRect(int nIndex) const {
    if (!m_hWnd || nIndex < 0 || nIndex >= GetItemCount())
        return CRect(0, 0, 0, 0);
    // Measures with a DC of its own, as this is called outside painting too. The font must be the
    // one OnPaint selects, or the captions would not fit their rectangles.
    CClientDC dc(const_cast<CMenuBar*>(this));
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    CRect client;
    GetClientRect(&client);
    // Each call adds up the widths from the left edge. Captions 20 and 30 pixels wide give items
    // from 2 to 38 and from 38 to 84, with the padding counted on both sides.
    int x = client.left + 2;
    for (int i = 0; i <= nIndex; ++i) {
        CString text = ItemText(i);
        // The mnemonic mark is not drawn as a character, so it must not count in the width.
        text.Remove(u'&');
        const int cx = dc.GetTextExtent(text).cx + 2 * kMenuItemPadding;
        if (i == nIndex)
            return CRect(x, client.top, x + cx, client.bottom);
        x += cx;
    }
    return CRect(0, 0, 0, 0);
}

int CMenuBar::HitTest(CPoint point) const {
    // PtInRect leaves out the right and bottom edges, so a point on the border between two items
    // belongs to the right one alone.
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemRect(i).PtInRect(point))
            return i;
    return -1;
}

int CMenuBar::FindMnemonic(TCHAR ch) const {
    const CString wanted = CString(ch).MakeUpper();
    for (int i = 0; i < GetItemCount(); ++i) {
        const CString text = ItemText(i);
        const int amp = text.Find(u'&');
        // The letter after the first ampersand is compared without regard to case: for "E&xit"
        // both x and X match. The length test covers an ampersand at the very end, and when two
        // items share a letter the leftmost wins.
        if (amp >= 0 && amp + 1 < text.GetLength() && CString(text[amp + 1]).MakeUpper() == wanted)
            return i;
    }
    return -1;
}

BOOL CMenuBar::TrackPopup(int nIndex) {
    CMenu* menu = m_hMenu ? CMenu::FromHandle(m_hMenu) : nullptr;
    CMenu* popup = menu ? menu->GetSubMenu(nIndex) : nullptr;
    // An item that is a plain command has no sub-menu; nothing opens and FALSE is returned.
    if (!popup || !m_pFrame)
        return FALSE;
    CRect rc = GetItemRect(nIndex);
    ClientToScreen(&rc);
    m_nHot = nIndex;
    Invalidate();
    // Paints the highlight now, before the call below enters the menu's own message loop and stays
    // there until the menu closes.
    UpdateWindow();
    // The frame's update handlers run first (WM_INITMENUPOPUP); the chosen command is posted to the frame.
    const BOOL chosen = popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, rc.left, rc.bottom, m_pFrame);
    m_nHot = -1;
    // Messages were handled while the menu was open, so the bar's window is tested again before it
    // is redrawn.
    if (m_hWnd)
        Invalidate();
    return chosen;
}

void CMenuBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const CBarPaintManager* paint = CBarPaintManager::GetInstance();
    dc.FillSolidRect(&client, paint->m_clrBarFace);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect rc = GetItemRect(i);
        const bool hot = i == m_nHot;
        if (hot)
            dc.FillSolidRect(&rc, paint->m_clrHotFace);
        dc.SetTextColor(hot ? paint->m_clrHotText : paint->m_clrBarText);
        const CString text = ItemText(i);
        // The text still has its ampersand here: DrawText turns it into the underline of the
        // mnemonic.
        dc.DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CMenuBar::OnLButtonDown(UINT, CPoint point) {
    const int index = HitTest(point);
    if (index >= 0)
        TrackPopup(index);
}

void CMenuBar::OnMouseMove(UINT, CPoint point) {
    const int index = HitTest(point);
    // The mouse moves far more often than the hot item changes, so the bar is redrawn only on a
    // change. Leaving the items for an empty part of the bar gives -1 and clears the highlight.
    if (index != m_nHot) {
        m_nHot = index;
        Invalidate();
    }
}

// ---- the site -----------------------------------------------------------------------------------------------

CMenuBar* CCommandBars::SetMenu(UINT nIDResource, LPCTSTR lpszTitle) {
    CMenu menu;
    if (!menu.LoadMenu(nIDResource))
        return nullptr;
    // The new menu is loaded and the new bar created before anything old is given up, so a failure
    // at either step returns with the current menu and bar still in place.
    auto bar = std::make_unique<CMenuBar>();
    if (!bar->Create(m_pFrame, lpszTitle))
        return nullptr;
    m_menuResource.DestroyMenu();
    // Detach passes ownership to m_menuResource; without it the local CMenu would destroy the menu
    // on return while the bar still uses it.
    m_menuResource.Attach(menu.Detach());
    bar->SetMenu(m_menuResource.m_hMenu);
    m_pMenuBar = std::move(bar);
    return m_pMenuBar.get();
}

void CCommandBars::RedrawCommandBars() {
    if (m_pMenuBar && m_pMenuBar->m_hWnd)
        m_pMenuBar->Invalidate();
    // The child windows are told as if the system colours had changed, so those that keep colours
    // of their own can pick up new ones.
    if (m_pFrame && m_pFrame->m_hWnd)
        m_pFrame->SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, FALSE);
}

// ---- the frame ----------------------------------------------------------------------------------------------

CBarFrameWnd::CBarFrameWnd() = default;
CBarFrameWnd::~CBarFrameWnd() = default;

BOOL CBarFrameWnd::InitCommandBars() {
    // A second call is refused, so the existing site with its menu bar and shortcuts is not thrown
    // away.
    if (m_pCommandBars)
        return FALSE;
    m_pCommandBars = std::make_unique<CCommandBars>(this);
    return TRUE;
}

CString CBarFrameWnd::CommandBarsFile(LPCTSTR lpszProfileName) {
    return GetProgramDir() + u"UserData/" + CString(lpszProfileName) + u".ini";
}

BOOL CBarFrameWnd::SaveCommandBars(LPCTSTR lpszProfileName) {
    if (!lpszProfileName || !*lpszProfileName)
        return FALSE;
    const CString file = CommandBarsFile(lpszProfileName);
    CreateDirectory(GetProgramDir() + u"UserData");
    BOOL ok = TRUE;
    int index = 0;
    // Writes one bar as a section named by a running number: Bar0, Bar1 and so on. A bar without a
    // window is passed over before the number is taken, so the numbers have no gaps.
    auto saveBar = [&](CWnd* bar, LPCTSTR side) {
        if (!bar || !bar->m_hWnd)
            return;
        CString section;
        section.Format(u"Bar%d", index++);
        CRect rc;
        bar->GetWindowRect(&rc);
        // The place is stored relative to the parent's client area, so it does not depend on where
        // the frame is on the screen.
        if (CWnd* parent = bar->GetParent())
            parent->ScreenToClient(&rc);
        CString place;
        place.Format(u"%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
        CString id;
        id.Format(u"%d", bar->GetDlgCtrlID());
        // After the first failed write, ok stops the later ones from being tried, and the function
        // returns FALSE.
        ok = ok && WritePrivateProfileString(section, u"Id", id, file);
        ok = ok && WritePrivateProfileString(section, u"Visible", bar->IsWindowVisible() ? u"1" : u"0", file);
        ok = ok && WritePrivateProfileString(section, u"Side", side, file);
        ok = ok && WritePrivateProfileString(section, u"Place", place, file);
    };
    if (m_pCommandBars)
        saveBar(m_pCommandBars->GetMenuBar(), u"top");
    for (CControlBar* bar : m_bars)
        saveBar(bar, bar->IsDockedBottom() ? u"bottom" : u"top");
    CString count;
    // By now index equals the number of sections made, so a count of 3 stands for Bar0 to Bar2.
    count.Format(u"%d", index);
    ok = ok && WritePrivateProfileString(u"CommandBars", u"Count", count, file);
    if (!ok)
        PlatformLog("command bars: the bars' state could not be written");
    return ok;
}

void CBarFrameWnd::AddControlBar(CControlBar* pBar) {
    // A bar is listed only once, otherwise the layout would take its height off the client area
    // twice. The order of adding is the order of layout: the first top bar lies highest, the first
    // bottom bar lowest.
    if (pBar && std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end())
        m_bars.push_back(pBar);
}

void CBarFrameWnd::RemoveControlBar(CControlBar* pBar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), pBar), m_bars.end());
}

void CBarFrameWnd::RepositionBars(UINT nIDFirst, UINT nIDLast) {
    if (!m_hWnd)
        return;
    // Starts as the whole client area and loses a strip for each bar. In a client area 600 high, a
    // top bar of 28 and a bottom bar of 22 leave the view the rows from 28 to 578.
    CRect rest;
    GetClientRect(&rest);
    // A menu bar still in the frame (not re-parented into a caption bar) takes the top row.
    if (CMenuBar* menuBar = m_pCommandBars ? m_pCommandBars->GetMenuBar() : nullptr) {
        if (menuBar->m_hWnd && menuBar->GetParent() == this && (menuBar->GetStyle() & WS_VISIBLE)) {
            menuBar->MoveWindow(rest.left, rest.top, rest.Width(), CMenuBar::kBarHeight, TRUE);
            rest.top += CMenuBar::kBarHeight;
        }
    }
    for (CControlBar* bar : m_bars) {
        // The bar's own visibility: a frame made hidden lays its bars out too.
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE) || bar->GetParent() != this)
            continue;
        const UINT id = static_cast<UINT>(bar->GetDlgCtrlID());
        // Bars whose id lies outside the given range are neither moved nor given room.
        if (id < nIDFirst || id > nIDLast)
            continue;
        const int cy = std::max(bar->CalcHeight(), bar->m_nMinHeight);
        if (bar->IsDockedBottom()) {
            bar->MoveWindow(rest.left, rest.bottom - cy, rest.Width(), cy, TRUE);
            rest.bottom -= cy;
        } else {
            bar->MoveWindow(rest.left, rest.top, rest.Width(), cy, TRUE);
            rest.top += cy;
        }
    }
    // In a very small frame the bars can use more height than there is; the view then gets a
    // height of 0 instead of a negative one.
    if (rest.bottom < rest.top)
        rest.bottom = rest.top;
    m_rcView = rest;
    if (CView* view = GetActiveView(); view && view->m_hWnd)
        view->MoveWindow(&rest, TRUE);
}

void CBarFrameWnd::RecalcLayout(BOOL) {
    // Cleared first, so a layout asked for while this one runs is posted anew, and a message still
    // in the queue finds nothing left to do.
    m_bLayoutPending = FALSE;
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
}

void CBarFrameWnd::DelayRecalcLayout() {
    // However many requests come before the message is handled, one message is posted and one
    // layout follows. Without a window there is nothing to post to, and the flag must stay clear
    // or later requests would be swallowed.
    if (m_bLayoutPending || !m_hWnd)
        return;
    m_bLayoutPending = TRUE;
    PostMessage(kLayoutMessage);
}

void CBarFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL) {
    if (!pPopupMenu)
        return;
    const int count = pPopupMenu->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = pPopupMenu->GetMenuItemID(i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // separators and sub-menus
        // A fresh object for each item, so what one command's handler sets cannot carry over to
        // the next. The item is addressed by position throughout, which keeps two items with the
        // same id apart.
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nIndexMax = static_cast<UINT>(count);
        ui.m_pMenu = pPopupMenu;
        ui.DoUpdate(this, FALSE);
        // What the handlers set goes onto the item.
        if (ui.m_nEnabledState >= 0)
            pPopupMenu->EnableMenuItem(static_cast<UINT>(i),
                                       MF_BYPOSITION | (ui.m_nEnabledState ? MF_ENABLED : MF_GRAYED));
        if (ui.m_nCheckState >= 0)
            pPopupMenu->CheckMenuItem(static_cast<UINT>(i),
                                      MF_BYPOSITION | (ui.m_nCheckState ? MF_CHECKED : MF_UNCHECKED));
        if (ui.m_bTextSet)
            pPopupMenu->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, id, ui.m_strText.GetString());
    }
}

BOOL CBarFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (m_pCommandBars && pMsg) {
        // Accelerators go to the frame as commands.
        if (const WORD cmd = m_pCommandBars->GetShortcutManager()->FindCommand(pMsg)) {
            // Sent rather than posted: the command has been carried out by the time the key
            // message is reported as handled.
            SendMessage(WM_COMMAND, cmd, 0);
            return TRUE;
        }
        // Alt with a pop-up's mnemonic opens it.
        if (pMsg->message == WM_SYSCHAR) {
            CMenuBar* bar = m_pCommandBars->GetMenuBar();
            const int index = bar ? bar->FindMnemonic(static_cast<TCHAR>(pMsg->wParam)) : -1;
            // The key counts as used once an item matches, whether or not a command is then
            // chosen, so it does not go on to the base class.
            if (index >= 0) {
                bar->TrackPopup(index);
                return TRUE;
            }
        }
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

LRESULT CBarFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLayoutMessage) {
        // A direct RecalcLayout may have run since the message was posted; the flag is then clear
        // and the layout is not repeated.
        if (m_bLayoutPending)
            RecalcLayout();
        return 0;
    }
    if (message == WM_INITMENUPOPUP) {
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
