// The table of window classes (interface thread). A window created with an unknown class name behaves as
// one of the class library's plain windows ("AfxWnd").

#include <map>
#include <memory>
#include <string>

#include "platform/Wnd.h"
#include "platform/wnd/WndInternal.h"

namespace {

// The name pointer in wc refers to the string held beside it, so an entry must stay at one address
// and must not be copied.
struct ClassEntry {
    WNDCLASS wc{};
    std::u16string name;
};

// Keyed by the lower-case name; entries never move, so their name pointers stay valid.
std::map<std::u16string, std::unique_ptr<ClassEntry>>& Table() {
    static std::map<std::u16string, std::unique_ptr<ClassEntry>> table;
    return table;
}

// Folds only the letters A to Z, so "AfxWnd" becomes "afxwnd" and other characters stay as they
// are. The name must not be null; Find filters that out before calling.
std::u16string Key(LPCTSTR name) {
    std::u16string k(name);
    for (char16_t& c : k)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return k;
}

// The index is stored plus one so that colour 0 does not turn into a null brush. BrushColour takes
// the one off again.
HBRUSH SysColourBrush(int index) {
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

// Copies the name before keeping a pointer to it, so the caller's string may go away afterwards.
// An entry with the same key would be replaced and its pointers lost, which is why callers look
// the name up with Find first.
ClassEntry* Add(const WNDCLASS& wc) {
    auto e = std::make_unique<ClassEntry>();
    e->name = wc.lpszClassName;
    e->wc = wc;
    e->wc.lpszClassName = e->name.c_str();
    e->wc.lpszMenuName = nullptr;
    ClassEntry* raw = e.get();
    Table()[Key(wc.lpszClassName)] = std::move(e);
    return raw;
}

void AddBuiltIns() {
    static bool done = false;
    if (done)
        return;
    done = true;
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    Add(WNDCLASS{CS_DBLCLKS | CS_SAVEBITS, nullptr, 0, 0, nullptr, nullptr, arrow, SysColourBrush(COLOR_BTNFACE),
                 nullptr, u"#32770"});
    Add(WNDCLASS{CS_DBLCLKS, nullptr, 0, 0, nullptr, nullptr, arrow, nullptr, nullptr, u"AfxWnd"});
    Add(WNDCLASS{CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, 0, 0, nullptr, nullptr, arrow,
                 SysColourBrush(COLOR_WINDOW), nullptr, u"AfxFrameOrView"});
}

// The built-in classes are added before the first lookup, so they are present before a caller can
// register a name of its own. A number passed in place of a name finds nothing.
const ClassEntry* Find(LPCTSTR name) {
    AddBuiltIns();
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    auto it = Table().find(Key(name));
    return it == Table().end() ? nullptr : it->second.get();
}

} // namespace

// The reference is good even for an unknown or null name, because Find has put "AfxWnd" in the
// table by then and entries are not removed.
const WNDCLASS& wndimpl::ClassOf(LPCTSTR lpszClassName) {
    const ClassEntry* e = Find(lpszClassName);
    return e ? e->wc : Find(u"AfxWnd")->wc;
}

// Values 1 to 31 are read as system colours 0 to 30; larger ones are taken as real brushes. Only a
// solid brush has a single colour to give, and on FALSE the caller's colour is left as it was.
bool wndimpl::BrushColour(HBRUSH hbr, COLORREF& colour) {
    const auto v = reinterpret_cast<std::uintptr_t>(hbr);
    if (!hbr)
        return false;
    if (v <= 31) { // a system colour index plus one
        colour = GetSysColor(static_cast<int>(v) - 1);
        return true;
    }
    CBrush* brush = CBrush::FromHandle(hbr);
    LOGBRUSH lb{};
    if (!brush || !brush->GetLogBrush(&lb) || lb.lbStyle != BS_SOLID)
        return false;
    colour = lb.lbColor;
    return true;
}

// Refuses null, numeric, empty and already known names. The result is built from the table's size
// after adding: with just the three built-in classes before it, the first class gets 0xC004.
ATOM RegisterClass(const WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
        !*lpWndClass->lpszClassName || Find(lpWndClass->lpszClassName))
        return 0;
    Add(*lpWndClass);
    return static_cast<ATOM>(0xC000 + Table().size());
}

// The copied name pointer still refers to the table's own string, so the caller must not free or
// change it.
BOOL GetClassInfo(HINSTANCE, LPCTSTR lpClassName, WNDCLASS* lpWndClass) {
    const ClassEntry* e = Find(lpClassName);
    if (!e || !lpWndClass)
        return FALSE;
    *lpWndClass = e->wc;
    return TRUE;
}

// The class name is made from the four arguments, so equal arguments share one class. Style 3 with
// null handles gives "Afx:3:0:0:0". The returned pointer belongs to the table entry and not to the
// local string, so it outlives the call.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    const std::string name = "Afx:" + std::to_string(nClassStyle) + ":" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(hCursor)) + ":" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(hbrBackground)) + ":" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(hIcon));
    const std::u16string wide(name.begin(), name.end());
    if (const ClassEntry* e = Find(wide.c_str()))
        return e->wc.lpszClassName;
    return Add(WNDCLASS{nClassStyle, nullptr, 0, 0, nullptr, hIcon, hCursor, hbrBackground, nullptr, wide.c_str()})
        ->wc.lpszClassName;
}
