#pragma once

// Hot keys: the 124-byte record of the per-user table (local-database blob 101), the text form of a key chord,
// and the dispatch of a function id to the window that runs it.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Types.h"

// One hot key. In blob 101 each record is 124 bytes, little-endian: nId (4), szName (20 UTF-16 units),
// szKey (40 UTF-16 units); both texts zero-terminated inside their fields.
struct HotKeyRecord {
    int nId = 0;
    char16_t szName[20] = {};
    char16_t szKey[40] = {};
};

constexpr std::size_t HOTKEY_RECORD_BYTES = 124;
constexpr int HOTKEY_NAME_MAX = 19;
constexpr int HOTKEY_KEY_MAX = 39;

// Copies text into a record field of cap units, cut so that the terminator fits.
void SetHotKeyText(char16_t* field, std::size_t cap, const CString& text);

// Record <-> blob bytes, field by field. ParseHotKeyBlob ignores a trailing partial record.
void WriteHotKeyRecord(const HotKeyRecord& rec, unsigned char* out);
HotKeyRecord ReadHotKeyRecord(const unsigned char* in);

// The key text of the chord being pressed now: modifiers "CTRL", "SHIFT", "ALT" and the key word joined by "+".
CString GetKeyName(UINT vk, LPARAM lParam);

// The lParam of a key the hot keys pass on to the business window (a typed key always carries its scan code).
constexpr LPARAM kPassedOnKeyLParam = 1;

// Business-window types the dispatch tells apart.
constexpr int BUSINESS_WND_REPORT = 1;
constexpr int BUSINESS_WND_KLINE = 2;
constexpr int BUSINESS_WND_TICK = 12;

// The windows hot keys reach. The main window and its views fill these in as they are created; a target that
// does not exist yet (null handle, empty function) makes its functions do nothing.
struct HotKeyTargets {
    HWND hMainWnd = nullptr;                    // the framework's main window
    std::function<HWND()> getActiveBusinessWnd; // the active business window, or null
    std::function<int()> getActiveBusinessType; // its type (1 report, 2 K-line view, 12 tick view)
    std::function<int()> getKLineChartType;     // current chart type of the active K-line view
    std::function<void(int)> switchKLineChart;  // CKLineView::SwitchChart on the active K-line view
    std::function<void()> runNewOrder;          // the main view's new-order command (33763)

    // Used by the key pre-translation.
    std::function<bool(HWND)> isFloatingFrame;     // a floating frame window or the full-screen floating tool bar
    std::function<bool(HWND)> keepsOwnKeys;        // a window of the active business window that takes its keys
                                                   // itself (the tile view, the full tick lists' children)
    std::function<bool(HWND)> isGridWindow;        // the program's grid control
    std::function<bool(HWND)> isGridInPlaceEditor; // the edit of a trade combo box editing a grid cell in place
    std::function<bool()> hasKeyWizard;            // the keyboard wizard dialog exists
    std::function<void(char16_t)> startKeyWizard;  // opens the keyboard wizard with the character typed
};
HotKeyTargets& GetHotKeyTargets();

// The function of the hot-key table that opens a new order (F4 by default).
constexpr int HOTKEY_NEW_ORDER = 37;

// Runs function id of the hot-key table; ids outside 1 ... 57 and ids without an action do nothing.
void DispatchHotKey(UINT id);
// Whether DispatchHotKey (id) acts on the windows as they are now: a chart's functions only while the active
// business window is a K-line view, the business window's own while one is active, the main window's always.
bool HotKeyActsNow(UINT id);
// The active business window when it is a K-line view, else null.
HWND ActiveKLineView();

// The application's key pre-translation (CTesseraApp::PreTranslateMessage calls it first): matches key chords
// against the hot-key table and dispatches them, forwards other keys to the active business window, and opens
// the keyboard wizard for typed digits and letters. TRUE when the message is to be dropped; otherwise the caller
// passes it on to the base class.
BOOL PreTranslateHotKey(MSG* pMsg);

// Private message of a business window: maximise or restore it (wParam 0 from itself).
constexpr UINT WM_BUSINESS_MAXIMIZE = WM_USER + 100;
