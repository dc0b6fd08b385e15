// Virtual keys: translation of Qt's keys, the key state the program's input has seen, key names.

#include <Qt>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "platform/wnd/Keyboard.h"
#include "platform/wnd/WndInternal.h"

namespace {

// Bit 0x80: down; bit 0x01: toggled by each press. Written on the interface thread, read from any.
std::array<std::atomic<std::uint8_t>, 256> g_keys{};

// Records one press or release in g_keys. Two presses trace as 0x00, press 0x81, auto-repeat 0x81,
// release 0x01, press 0x80, release 0x00. The load and the store are separate steps, so two
// threads writing the same key could lose a change; this relies on the single writing thread named
// above. Codes of 256 and up are dropped before they can index past the array.
void Set(UINT vk, bool down) {
    if (vk >= 256)
        return;
    std::uint8_t v = g_keys[vk].load();
    // Only the step from up to down flips the toggle. Without the 0x80 test, a held Caps Lock
    // would flip again with each auto-repeat.
    if (down && !(v & 0x80))
        v ^= 0x01;
    // The release clears just the down bit, so the toggle bit survives until the next press.
    v = down ? (v | 0x80) : (v & ~0x80);
    g_keys[vk].store(v);
}

// Scan codes of the standard keyboard (set 1); 0x100 marks an extended key.
UINT ScanOf(UINT vk) {
    // Each string follows one physical row from left to right, where set 1 numbers the keys
    // consecutively, so a key's code is its row's start plus its position. 'E' is at position 2 of
    // the second row: 0x10 + 2 = 0x12. The digits run from 1 to 0, which puts '0' at 0x0B and not
    // before '1'.
    static const char* const kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const UINT kRowStart[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; kRows[r][i]; ++i)
            if (static_cast<UINT>(kRows[r][i]) == vk)
                return kRowStart[r] + static_cast<UINT>(i);
    // F1 to F10 are consecutive (F5 is 0x3B + 4 = 0x3F), but F11 and F12 sit apart at 0x57 and
    // 0x58 and need their own cases below.
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    switch (vk) {
    case VK_ESCAPE:
        return 0x01;
    case VK_OEM_MINUS:
        return 0x0C;
    case VK_OEM_PLUS:
        return 0x0D;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_OEM_4:
        return 0x1A;
    case VK_OEM_6:
        return 0x1B;
    case VK_RETURN:
        return 0x1C;
    // The side-neutral code shares the left key's scan code. The right-hand Ctrl and Alt differ
    // from the left by the 0x100 mark, while right Shift has a plain code of its own, 0x36.
    case VK_CONTROL:
    case VK_LCONTROL:
        return 0x1D;
    case VK_OEM_1:
        return 0x27;
    case VK_OEM_7:
        return 0x28;
    case VK_OEM_3:
        return 0x29;
    case VK_SHIFT:
    case VK_LSHIFT:
        return 0x2A;
    case VK_OEM_5:
        return 0x2B;
    case VK_OEM_COMMA:
        return 0x33;
    case VK_OEM_PERIOD:
        return 0x34;
    case VK_OEM_2:
        return 0x35;
    case VK_RSHIFT:
        return 0x36;
    case VK_MULTIPLY:
        return 0x37;
    case VK_MENU:
    case VK_LMENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_NUMLOCK:
        return 0x45;
    case VK_SCROLL:
        return 0x46;
    case VK_NUMPAD7:
        return 0x47;
    case VK_NUMPAD8:
        return 0x48;
    case VK_NUMPAD9:
        return 0x49;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_NUMPAD4:
        return 0x4B;
    case VK_NUMPAD5:
        return 0x4C;
    case VK_NUMPAD6:
        return 0x4D;
    case VK_ADD:
        return 0x4E;
    case VK_NUMPAD1:
        return 0x4F;
    case VK_NUMPAD2:
        return 0x50;
    case VK_NUMPAD3:
        return 0x51;
    case VK_NUMPAD0:
        return 0x52;
    case VK_DECIMAL:
        return 0x53;
    case VK_F11:
        return 0x57;
    case VK_F12:
        return 0x58;
    // The navigation keys reuse the number pad's low bytes, and only the 0x100 mark keeps them
    // apart: Home is 0x147 and Num 7 is 0x47.
    case VK_HOME:
        return 0x147;
    case VK_UP:
        return 0x148;
    case VK_PRIOR:
        return 0x149;
    case VK_LEFT:
        return 0x14B;
    case VK_RIGHT:
        return 0x14D;
    case VK_END:
        return 0x14F;
    case VK_DOWN:
        return 0x150;
    case VK_NEXT:
        return 0x151;
    case VK_INSERT:
        return 0x152;
    case VK_DELETE:
        return 0x153;
    case VK_DIVIDE:
        return 0x135;
    case VK_RCONTROL:
        return 0x11D;
    case VK_RMENU:
        return 0x138;
    case VK_LWIN:
        return 0x15B;
    case VK_RWIN:
        return 0x15C;
    case VK_APPS:
        return 0x15D;
    // Zero means that no scan code is known, as for F13 and up.
    default:
        return 0;
    }
}

// One entry of the name table. The scan value includes the 0x100 mark, so Enter (0x1C) and Num
// Enter (0x11C) can have different names.
struct KeyName {
    UINT scan;
    const char16_t* name;
};

// Names of the keys whose name is not their character.
const KeyName kNames[] = {
    {0x01, u"Esc"},          {0x0E, u"Backspace"},     {0x0F, u"Tab"},
    {0x1C, u"Enter"},        {0x1D, u"Ctrl"},          {0x2A, u"Shift"},
    {0x36, u"Right Shift"},  {0x37, u"Num *"},         {0x38, u"Alt"},
    {0x39, u"Space"},        {0x3A, u"Caps Lock"},     {0x45, u"Pause"},
    {0x46, u"Scroll Lock"},  {0x47, u"Num 7"},         {0x48, u"Num 8"},
    {0x49, u"Num 9"},        {0x4A, u"Num -"},         {0x4B, u"Num 4"},
    {0x4C, u"Num 5"},        {0x4D, u"Num 6"},         {0x4E, u"Num +"},
    {0x4F, u"Num 1"},        {0x50, u"Num 2"},         {0x51, u"Num 3"},
    {0x52, u"Num 0"},        {0x53, u"Num Del"},       {0x57, u"F11"},
    {0x58, u"F12"},          {0x11C, u"Num Enter"},    {0x11D, u"Right Ctrl"},
    {0x135, u"Num /"},       {0x138, u"Right Alt"},    {0x145, u"Num Lock"},
    {0x147, u"Home"},        {0x148, u"Up"},           {0x149, u"Page Up"},
    {0x14B, u"Left"},        {0x14D, u"Right"},        {0x14F, u"End"},
    {0x150, u"Down"},        {0x151, u"Page Down"},    {0x152, u"Insert"},
    {0x153, u"Delete"},      {0x15B, u"Left Windows"}, {0x15C, u"Right Windows"},
    {0x15D, u"Application"},
};

// Characters of the keys named by their character, by scan code.
const char16_t* CharacterKeys() {
    // Index = scan code; 0 where the key has no character name.
    static const char16_t kChars[0x36] = {
        0,    0,    u'1', u'2', u'3',  u'4', u'5', u'6',  u'7', u'8', u'9', u'0', u'-', u'=', 0,    0,    u'Q', u'W',
        u'E', u'R', u'T', u'Y', u'U',  u'I', u'O', u'P',  u'[', u']', 0,    0,    u'A', u'S', u'D', u'F', u'G', u'H',
        u'J', u'K', u'L', u';', u'\'', u'`', 0,    u'\\', u'Z', u'X', u'C', u'V', u'B', u'N', u'M', u',', u'.', u'/'};
    // The table ends at 0x35, so a caller must check that its scan code is below 0x36 before
    // indexing.
    return kChars;
}

} // namespace

// Turns a Qt key into a virtual key, or 0 when there is none. Qt reports the symbol that was
// typed, so shifted symbols are folded back onto the US key that carries them: both ';' and ':'
// give VK_OEM_1. The keypad flag separates keys that Qt gives the same code on the pad and in the
// main block. The second argument is not used.
UINT wndimpl::VirtualKeyFromQt(int key, std::uint32_t, bool keypad) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    // Qt::Key_5 becomes VK_NUMPAD5 (0x65) from the pad and '5' (0x35) from the main block.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0) : static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return VK_ESCAPE;
    // Qt reports Shift+Tab as Key_Backtab, but it is the same physical key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    // The result for Shift, Ctrl and Alt does not tell left from right; NoteKey adds the left-hand
    // code when it records them.
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Meta:
        return VK_LWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    // Off the pad, '*' is Shift+8 on the US layout; the symbols below map to their digit keys in
    // the same way.
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : static_cast<UINT>('8');
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    default:
        return 0;
    }
}

// The result may carry the 0x100 mark. Shifted left by 16 it fits the layout GetKeyNameText reads:
// 0x14B becomes 0x014B0000, with 0x4B in bits 16-23 and bit 24 set.
UINT wndimpl::ScanCodeOf(UINT vk) {
    return ScanOf(vk);
}

namespace {

// The keys of the main block that type a character, as the US layout places them.
struct CharacterKey {
    // The search key in TypedKeyOf and the result in VkKeyScan.
    UINT vk;
    // Qt names the key by its symbol, so the same physical key has another Qt code while Shift is
    // held.
    int qtKey, shiftedQtKey;
    char16_t ch, shiftedCh;
};
// Read in both directions: TypedKeyOf looks up by virtual key, VkKeyScan by character. Letters are
// absent because both functions compute them before searching here.
const CharacterKey kCharacterKeys[] = {
    {'0', Qt::Key_0, Qt::Key_ParenRight, u'0', u')'},
    {'1', Qt::Key_1, Qt::Key_Exclam, u'1', u'!'},
    {'2', Qt::Key_2, Qt::Key_At, u'2', u'@'},
    {'3', Qt::Key_3, Qt::Key_NumberSign, u'3', u'#'},
    {'4', Qt::Key_4, Qt::Key_Dollar, u'4', u'$'},
    {'5', Qt::Key_5, Qt::Key_Percent, u'5', u'%'},
    {'6', Qt::Key_6, Qt::Key_AsciiCircum, u'6', u'^'},
    {'7', Qt::Key_7, Qt::Key_Ampersand, u'7', u'&'},
    {'8', Qt::Key_8, Qt::Key_Asterisk, u'8', u'*'},
    {'9', Qt::Key_9, Qt::Key_ParenLeft, u'9', u'('},
    {VK_SPACE, Qt::Key_Space, Qt::Key_Space, u' ', u' '},
    {VK_OEM_1, Qt::Key_Semicolon, Qt::Key_Colon, u';', u':'},
    {VK_OEM_PLUS, Qt::Key_Equal, Qt::Key_Plus, u'=', u'+'},
    {VK_OEM_COMMA, Qt::Key_Comma, Qt::Key_Less, u',', u'<'},
    {VK_OEM_MINUS, Qt::Key_Minus, Qt::Key_Underscore, u'-', u'_'},
    {VK_OEM_PERIOD, Qt::Key_Period, Qt::Key_Greater, u'.', u'>'},
    {VK_OEM_2, Qt::Key_Slash, Qt::Key_Question, u'/', u'?'},
    {VK_OEM_3, Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, u'`', u'~'},
    {VK_OEM_4, Qt::Key_BracketLeft, Qt::Key_BraceLeft, u'[', u'{'},
    {VK_OEM_5, Qt::Key_Backslash, Qt::Key_Bar, u'\\', u'|'},
    {VK_OEM_6, Qt::Key_BracketRight, Qt::Key_BraceRight, u']', u'}'},
    {VK_OEM_7, Qt::Key_Apostrophe, Qt::Key_QuoteDbl, u'\'', u'"'},
};

// The number pad's keys with Num Lock on.
const CharacterKey kPadKeys[] = {
    {VK_MULTIPLY, Qt::Key_Asterisk, Qt::Key_Asterisk, u'*', u'*'},
    {VK_ADD, Qt::Key_Plus, Qt::Key_Plus, u'+', u'+'},
    {VK_SUBTRACT, Qt::Key_Minus, Qt::Key_Minus, u'-', u'-'},
    {VK_DECIMAL, Qt::Key_Period, Qt::Key_Period, u'.', u'.'},
    {VK_DIVIDE, Qt::Key_Slash, Qt::Key_Slash, u'/', u'/'},
};

} // namespace

// Goes the other way from VirtualKeyFromQt: from a virtual key and the Shift state to the Qt key,
// whether it is on the pad, and the character typed (0 for none). An unknown key gives an empty
// result.
wndimpl::TypedKey wndimpl::TypedKeyOf(UINT vk, bool shift) {
    // Virtual keys of letters are capitals, so without Shift the character is moved to lower case:
    // 'G' gives 0x47 - 0x41 + 0x61 = 'g'. The Caps Lock toggle is not consulted.
    if (vk >= 'A' && vk <= 'Z')
        return {Qt::Key_A + static_cast<int>(vk - 'A'), false, shift ? char16_t(vk) : char16_t(vk - 'A' + 'a')};
    for (const CharacterKey& k : kCharacterKeys)
        if (k.vk == vk)
            return {shift ? k.shiftedQtKey : k.qtKey, false, shift ? k.shiftedCh : k.ch};
    // Shift has no effect on the pad's digits or on its operators below.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return {Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0), true, char16_t(u'0' + (vk - VK_NUMPAD0))};
    for (const CharacterKey& k : kPadKeys)
        if (k.vk == vk)
            return {k.qtKey, true, k.ch};
    if (vk >= VK_F1 && vk <= VK_F12)
        return {Qt::Key_F1 + static_cast<int>(vk - VK_F1), false, 0};
    // Return is handled ahead of the list below because it carries a character, and the list's
    // keys are returned with none.
    if (vk == VK_RETURN)
        return {Qt::Key_Return, false, u'\r'};
    static const int kKeys[] = {Qt::Key_Escape, Qt::Key_Tab,  Qt::Key_Backspace, Qt::Key_Insert,   Qt::Key_Delete,
                                Qt::Key_Home,   Qt::Key_End,  Qt::Key_Left,      Qt::Key_Up,       Qt::Key_Right,
                                Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Shift,   Qt::Key_Control,
                                Qt::Key_Alt};
    // Searches by running each candidate through VirtualKeyFromQt, so the pairs are kept in one
    // place. A sided code such as VK_LSHIFT finds nothing, since that function yields only
    // VK_SHIFT.
    for (int k : kKeys)
        if (VirtualKeyFromQt(k, 0, false) == vk)
            return {k, false, 0};
    return {};
}

// The pad is not searched, so '+' comes out as Shift with the main-block key, 0x1BB, and not as
// VK_ADD.
SHORT VkKeyScan(TCHAR ch) {
    if (ch >= u'a' && ch <= u'z')
        return static_cast<SHORT>('A' + (ch - u'a'));
    // Capital letters equal their virtual keys, so only the Shift flag is added: 'A' gives 0x141.
    if (ch >= u'A' && ch <= u'Z')
        return static_cast<SHORT>(0x100 | ch);
    for (const CharacterKey& k : kCharacterKeys) {
        // The unshifted character is tested first, which matters for the space: both of its
        // columns match, and it must come out without Shift.
        if (k.ch == ch)
            return static_cast<SHORT>(k.vk);
        if (k.shiftedCh == ch)
            return static_cast<SHORT>(0x100 | k.vk);
    }
    if (ch == u'\r')
        return static_cast<SHORT>(VK_RETURN);
    return -1;
}

// Records a key and, for the side-neutral modifiers, the left-hand key too, so that a query for
// VK_LSHIFT also gets an answer. The copying goes one way: noting VK_LSHIFT by itself leaves
// VK_SHIFT unchanged.
void wndimpl::NoteKey(UINT vk, bool down) {
    Set(vk, down);
    switch (vk) {
    case VK_SHIFT:
        Set(VK_LSHIFT, down);
        break;
    case VK_CONTROL:
        Set(VK_LCONTROL, down);
        break;
    case VK_MENU:
        Set(VK_LMENU, down);
        break;
    default:
        break;
    }
}

// Brings the stored mouse buttons in line with the given state, writing only those that differ. A
// button that went down counts as a press and flips its toggle bit.
void wndimpl::NoteButtons(bool left, bool right, bool middle) {
    if (((g_keys[VK_LBUTTON].load() & 0x80) != 0) != left)
        Set(VK_LBUTTON, left);
    if (((g_keys[VK_RBUTTON].load() & 0x80) != 0) != right)
        Set(VK_RBUTTON, right);
    if (((g_keys[VK_MBUTTON].load() & 0x80) != 0) != middle)
        Set(VK_MBUTTON, middle);
}

// Corrections go through NoteKey and not Set, so the left-hand codes follow. A modifier already in
// the right state is left alone.
void wndimpl::NoteModifiers(bool shift, bool control, bool alt) {
    // Modifiers pressed while another window of the desktop had the keyboard show up on the next event.
    if (((g_keys[VK_SHIFT].load() & 0x80) != 0) != shift)
        NoteKey(VK_SHIFT, shift);
    if (((g_keys[VK_CONTROL].load() & 0x80) != 0) != control)
        NoteKey(VK_CONTROL, control);
    if (((g_keys[VK_MENU].load() & 0x80) != 0) != alt)
        NoteKey(VK_MENU, alt);
}

namespace {
int g_controlKeyDepth = 0; // the interface thread's nesting of ControlKeyScope
} // namespace

// Marks a stretch of code during which InControlKeyDelivery answers true. A count is kept instead
// of a flag so that the end of an inner scope does not end the outer one.
wndimpl::ControlKeyScope::ControlKeyScope() {
    ++g_controlKeyDepth;
}

// Runs on each way out of the scope, an exception included, so the count stays balanced.
wndimpl::ControlKeyScope::~ControlKeyScope() {
    --g_controlKeyDepth;
}

bool wndimpl::InControlKeyDelivery() {
    return g_controlKeyDepth > 0;
}

// A stored 0x81 (down, toggled) comes back as 0x8001, which is negative as a SHORT. Codes outside
// 0 to 255 read as up and untoggled.
SHORT GetKeyState(int nVirtKey) {
    if (nVirtKey < 0 || nVirtKey >= 256)
        return 0;
    std::uint8_t v = g_keys[static_cast<std::size_t>(nVirtKey)].load();
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

// Reads the same table as GetKeyState but leaves the toggle bit out, so the result is either 0 or
// 0x8000.
SHORT GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey >= 256)
        return 0;
    return static_cast<SHORT>((g_keys[static_cast<std::size_t>(vKey)].load() & 0x80) ? 0x8000 : 0);
}

// Tries three sources in order, each only if the ones before found nothing: the name table, the F1
// to F10 range, then the character table.
int GetKeyNameText(LONG lParam, LPTSTR lpString, int cchSize) {
    if (!lpString || cchSize <= 0)
        return 0;
    UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    // The extended flag becomes the 0x100 mark used in kNames: 0x01490000 gives 0x149, "Page Up",
    // where 0x00490000 gives "Num 9".
    if (lParam & (1L << 24))
        scan |= 0x100;
    std::u16string name;
    for (const KeyName& k : kNames)
        if (k.scan == scan)
            name = k.name;
    // The "F" goes in only while the name is still empty, that is, before the first digit: 0x44
    // gives "10", built up as "F1" and then "F10".
    if (name.empty() && scan >= 0x3B && scan <= 0x44)
        for (char c : std::to_string(scan - 0x3B + 1))
            name += (name.empty() ? std::u16string(u"F") : std::u16string()) + char16_t(c);
    // The bound keeps the index inside the table and also rules out extended codes, which start at
    // 0x100.
    if (name.empty() && scan < 0x36 && CharacterKeys()[scan])
        name = std::u16string(1, CharacterKeys()[scan]);
    if (name.empty()) {
        lpString[0] = 0;
        return 0;
    }
    // One place is kept for the terminator, which copy() does not write. With cchSize 5, "Page Up"
    // is cut to "Page" and 4 is returned; with cchSize 1 the string is empty and the result is 0,
    // as for an unknown key.
    int n = std::min(static_cast<int>(name.size()), cchSize - 1);
    name.copy(lpString, static_cast<std::size_t>(n));
    lpString[n] = 0;
    return n;
}
