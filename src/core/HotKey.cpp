/*
 * Keeps the user's hot-key table, names the chord of a pressed key and runs the function bound to
 * it. LoadHotKeys fills CConfig's list from the stored blob or from the defaults.
 * PreTranslateHotKey then filters each message, builds the chord with GetKeyName, finds its id
 * with FindHotKeyId and gives that to DispatchHotKey; an unbound key may go to the business window
 * and the keyboard wizard instead. The functions reach the program through the one shared
 * HotKeyTargets, whose callbacks are tested before use. Table and keyboard meet only in the
 * chord's text, so both must spell it alike.
 */
#include "core/HotKey.h"

#include <algorithm>

#include "core/Config.h"
#include "localdb/RudevaVidov.h"
#include "platform/ControlStyles.h"
#include "platform/Controls.h"
#include "platform/Wnd.h"
#include "platform/wnd/Keyboard.h"

namespace {

constexpr int kBlobHotKeys = 101;
// Counted in 16-bit units with the terminator. In a stored record the id takes bytes 0 to 3, the
// name 40 bytes from 4 and the key 80 bytes from 44, ending at 124.
constexpr int kNameUnits = 20;
constexpr int kKeyUnits = 40;

constexpr int kKeyNameMax = 50;

bool IsDown(UINT vk) {
    // The high bit tells whether the key is down; the low bit is the toggle state that IsToggled
    // reads.
    return (GetKeyState(static_cast<int>(vk)) & 0x8000) != 0;
}

// Returns the word for one key as the table spells it, or an empty text for a key it does not
// know, such as a bare modifier. Keypad digits give the same word as the main row, so both reach
// "CTRL+1".
CString KeyWord(UINT vk) {
    CString word;
    switch (vk) {
    case VK_ESCAPE:
        return u"ESC";
    case VK_END:
        return u"END";
    case VK_HOME:
        return u"HOME";
    case VK_LEFT:
        return u"LEFT";
    case VK_UP:
        return u"UP";
    case VK_RIGHT:
        return u"RIGHT";
    case VK_DOWN:
        return u"DOWN";
    case VK_INSERT:
        return u"INSERT";
    default:
        break;
    }
    if (vk >= '0' && vk <= '9')
        return CString(static_cast<char16_t>(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return CString(static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0)));
    if (vk >= 'A' && vk <= 'Z')
        return CString(static_cast<char16_t>(vk));
    if (vk >= VK_F1 && vk <= VK_F12)
        word.Format(u"F%d", static_cast<int>(vk - VK_F1 + 1));
    return word;
}

// The default table in list order (id 14, 15, 24, 26 and the others without a key have no default record).
struct DefaultHotKey {
    int id;
    const char16_t* key;
};
// An empty key keeps the function in the list without a chord. Keys such as "1+ENTER" are never
// built by GetKeyName, which puts only modifiers before a key; GetWizardHotKeys picks them out.
constexpr DefaultHotKey kDefaultTable[] = {
    {1, u"0+ENTER"},  {50, u"CTRL+1"},  {2, u"1+ENTER"}, {3, u""},        {4, u"2+ENTER"},  {5, u"3+ENTER"},
    {6, u"4+ENTER"},  {7, u"5+ENTER"},  {8, u""},        {9, u""},        {10, u"6+ENTER"}, {11, u"7+ENTER"},
    {12, u"8+ENTER"}, {13, u"D+ENTER"}, {51, u"CTRL+2"}, {16, u"CTRL+O"}, {17, u"ALT+1"},   {18, u"ALT+2"},
    {19, u"ALT+3"},   {20, u"ALT+4"},   {21, u"ALT+5"},  {22, u"CTRL+N"}, {23, u"CTRL+Q"},  {25, u"CTRL+R"},
    {27, u"CTRL+F"},  {28, u"CTRL+J"},  {29, u"CTRL+X"}, {30, u"F5"},     {33, u"F7"},      {34, u"F8"},
    {35, u"F9"},      {40, u"F11"},     {37, u"F4"},     {38, u"F12"},    {39, u"F3"},      {45, u"F2"},
    {53, u"ALT+F4"},  {49, u"ESC"},     {54, u"CTRL+S"}};

HotKeyRecord* NewRecord(int id, const CString& key, const CString& name) {
    auto* rec = new HotKeyRecord(); // owned by CConfig::m_lstHotKeys
    rec->nId = id;
    SetHotKeyText(rec->szName, kNameUnits, name);
    SetHotKeyText(rec->szKey, kKeyUnits, key);
    return rec;
}

void PostCommand(HWND hWnd, UINT command) {
    if (hWnd != nullptr)
        PostMessage(hWnd, WM_COMMAND, command, 0);
}

} // namespace

void SetHotKeyText(char16_t* field, std::size_t cap, const CString& text) {
    // The whole field is cleared, not just ended, because every unit of it goes into the stored
    // record. The text is cut to cap - 1 units so the terminator stays; cap must be at least 1.
    std::fill(field, field + cap, u'\0');
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), cap - 1);
    std::copy(text.GetString(), text.GetString() + n, field);
}

void WriteHotKeyRecord(const HotKeyRecord& rec, unsigned char* out) {
    const auto id = static_cast<std::uint32_t>(rec.nId);
    // Id and texts are written low byte first, byte by byte, so the stored form does not depend on
    // the machine; ReadHotKeyRecord reverses exactly this layout.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((id >> (8 * i)) & 0xFF);
    auto putText = [](const char16_t* field, int units, unsigned char* p) {
        for (int i = 0; i < units; ++i) {
            p[2 * i] = static_cast<unsigned char>(field[i] & 0xFF);
            p[2 * i + 1] = static_cast<unsigned char>(field[i] >> 8);
        }
    };
    putText(rec.szName, kNameUnits, out + 4);
    putText(rec.szKey, kKeyUnits, out + 44);
}

HotKeyRecord ReadHotKeyRecord(const unsigned char* in) {
    HotKeyRecord rec;
    rec.nId = static_cast<int>(static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                               (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24));
    // Each text is taken up to its terminator inside its field; the last unit always stays the terminator.
    auto getText = [](const unsigned char* p, int units, char16_t* field) {
        for (int i = 0; i < units - 1; ++i) {
            const auto c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
            if (c == 0)
                break;
            field[i] = c;
        }
    };
    getText(in + 4, kNameUnits, rec.szName);
    getText(in + 44, kKeyUnits, rec.szKey);
    return rec;
}

// ---- the table in CConfig ------------------------------------------------------------------------------------

void CConfig::LoadHotKeys() {
    // The old records are released first, so loading again does not double the list. Pointers
    // given out by GetWizardHotKeys must not be used after this.
    FreeHotKeys();
    const std::vector<unsigned char> blob = LoadUserBlob(kBlobHotKeys);
    // Leftover bytes shorter than one record are ignored.
    for (std::size_t off = 0; off + HOTKEY_RECORD_BYTES <= blob.size(); off += HOTKEY_RECORD_BYTES)
        m_lstHotKeys.push_back(new HotKeyRecord(ReadHotKeyRecord(blob.data() + off)));
    if (m_lstHotKeys.empty()) {
        for (const DefaultHotKey& d : kDefaultTable)
            m_lstHotKeys.push_back(NewRecord(d.id, d.key, CString()));
    } else if (std::none_of(m_lstHotKeys.begin(), m_lstHotKeys.end(),
                            [](const HotKeyRecord* r) { return r->nId == HOTKEY_NEW_ORDER; })) {
        // Added at the end, so a chord the user already bound to F4 is found first.
        m_lstHotKeys.push_back(NewRecord(HOTKEY_NEW_ORDER, u"F4", u"新订单"));
    }
    // These run for stored and default tables alike, and an id already present keeps its own
    // chord. The default table has 54 but not 55 to 57, which come only from here.
    AddHotKeyIfMissing(54, u"CTRL+S");
    AddHotKeyIfMissing(55, u"HOME");
    AddHotKeyIfMissing(56, u"END");
    AddHotKeyIfMissing(57, u"SHIFT+F8");
}

void CConfig::AddHotKeyIfMissing(int id, const CString& keyText) {
    for (const HotKeyRecord* r : m_lstHotKeys) {
        if (r->nId == id)
            return;
    }
    m_lstHotKeys.push_back(NewRecord(id, keyText, CString()));
}

void CConfig::SaveHotKeys() {
    std::vector<unsigned char> data(m_lstHotKeys.size() * HOTKEY_RECORD_BYTES);
    std::size_t off = 0;
    // List order is kept on purpose: when two records share a chord, FindHotKeyId returns the
    // earlier one.
    for (const HotKeyRecord* r : m_lstHotKeys) {
        WriteHotKeyRecord(*r, data.data() + off);
        off += HOTKEY_RECORD_BYTES;
    }
    CRudevaVidov::GetInstance()->SavUserConfigParamBlobInfo(kBlobHotKeys, data.data(), static_cast<int>(data.size()));
}

int CConfig::FindHotKeyId(const CString& keyText) const {
    // Without this test an empty text would match the first record that has no chord or no name.
    if (keyText.IsEmpty())
        return 0;
    CString wanted = keyText;
    wanted.MakeUpper();
    for (const HotKeyRecord* r : m_lstHotKeys) {
        CString key(r->szKey);
        CString name(r->szName);
        // Either the chord or the name may match, without regard to case, and the first record
        // wins. Upper-casing works on copies, so the stored spelling stays. A result of 0 means no
        // match, so no record can usefully have id 0.
        if (key.MakeUpper() == wanted || name.MakeUpper() == wanted)
            return r->nId;
    }
    return 0;
}

// Collects the records that are typed as text and then Enter. The list receives borrowed pointers;
// the records still belong to CConfig.
void CConfig::GetWizardHotKeys(std::list<HotKeyRecord*>& out, const CString& filter) const {
    out.clear();
    for (HotKeyRecord* r : m_lstHotKeys) {
        CString k(r->szKey);
        k.MakeUpper();
        const int e = k.Find(u"ENTER");
        if (e <= 0)
            continue;
        // Cuts the '+' as well: in "1+ENTER" the word is found at 2, which leaves "1". A lone
        // modifier in front is a held chord, not typed text, and is passed over.
        const CString p = k.Left(e - 1);
        if (p == u"CTRL" || p == u"ALT" || p == u"SHIFT")
            continue;
        // The filter matches anywhere in the prefix, not just at its start. The prefix is upper
        // case, so the filter must be too.
        if (filter.IsEmpty() || p.Find(filter.GetString()) >= 0)
            out.push_back(r);
    }
}

// ---- chords and dispatch -------------------------------------------------------------------------------------

CString GetKeyName(UINT vk, LPARAM lParam) {
    CString text;
    // Modifiers always come in the order CTRL, SHIFT, ALT. Ctrl+Shift+1 gives "CTRL+SHIFT+1", and
    // a record spelled "SHIFT+CTRL+1" would not be found.
    if (IsDown(VK_CONTROL))
        text = u"CTRL";
    if (IsDown(VK_SHIFT))
        text += text.IsEmpty() ? u"SHIFT" : u"+SHIFT";
    if (IsDown(VK_MENU))
        text += text.IsEmpty() ? u"ALT" : u"+ALT";
    const CString word = KeyWord(vk);
    if (!text.IsEmpty() && !word.IsEmpty())
        text += u"+";
    text += word;
    char16_t name[kKeyNameMax + 1] = {};
    GetKeyNameText(static_cast<LONG>(lParam), name, kKeyNameMax);
    CString system(name);
    system.MakeUpper();
    // KeyWord does not know these three keys, so they are recognised by the system's name and only
    // with a modifier: plain Enter yields an empty text and so has no hot key. The name's case
    // does not matter to the lookup.
    if (!text.IsEmpty() && (system == u"PAGE UP" || system == u"PAGE DOWN" || system == u"ENTER"))
        text += CString(u"+") + CString(name);
    return text;
}

HotKeyTargets& GetHotKeyTargets() {
    // Created on first use and returned by reference, so whoever fills it in and all readers here
    // share the same object.
    static HotKeyTargets s_targets;
    return s_targets;
}

namespace {

HWND ActiveBusinessWnd() {
    const HotKeyTargets& t = GetHotKeyTargets();
    return t.getActiveBusinessWnd ? t.getActiveBusinessWnd() : nullptr;
}

// K-line view commands by function id.
constexpr std::pair<UINT, UINT> kKLineCommands[] = {
    {1, 33231},  {2, 32891},  {3, 50243},  {4, 32890},  {5, 32889},  {6, 32888},  {7, 32892},  {8, 50244},
    {9, 50245},  {10, 32896}, {11, 32897}, {12, 32898}, {13, 32899}, {15, 32895}, {17, 33324}, {18, 33325},
    {19, 33326}, {20, 33327}, {21, 33328}, {22, 33365}, {23, 33370}, {24, 33369}, {25, 33371}, {29, 33442},
    {34, 33479}, {50, 33232}, {55, 32975}, {56, 32976}, {57, 32971}};

// Main frame commands by function id.
constexpr std::pair<UINT, UINT> kFrameCommands[] = {{16, 32933}, {27, 33333}, {28, 33454}, {35, 33237}, {38, 33722},
                                                    {39, 33723}, {40, 33226}, {44, 33702}, {45, 33732}, {46, 33700},
                                                    {47, 33651}, {52, 33210}, {54, 32974}};

constexpr int kChartFullTickList = 4;

} // namespace

// Null covers all the cases in which a K-line command has no receiver: no business window, no way
// to ask its type, or another type. PostCommand drops a command for null.
HWND ActiveKLineView() {
    const HotKeyTargets& t = GetHotKeyTargets();
    const HWND hWnd = ActiveBusinessWnd();
    if (hWnd == nullptr || !t.getActiveBusinessType || t.getActiveBusinessType() != BUSINESS_WND_KLINE)
        return nullptr;
    return hWnd;
}

void DispatchHotKey(UINT id) {
    HotKeyTargets& t = GetHotKeyTargets();
    // An id found in this table ends the search even when no K-line view is active; the command is
    // then simply dropped. Function 50, for example, posts command 33232 to the view.
    for (const auto& [fn, cmd] : kKLineCommands) {
        if (fn == id) {
            PostCommand(ActiveKLineView(), cmd);
            return;
        }
    }
    for (const auto& [fn, cmd] : kFrameCommands) {
        if (fn == id) {
            PostCommand(t.hMainWnd, cmd);
            return;
        }
    }
    switch (id) {
    case 30:
        if (const HWND hWnd = ActiveBusinessWnd())
            PostMessage(hWnd, WM_KEYDOWN, VK_RETURN, kPassedOnKeyLParam);
        break;
    case 33:
        if (const HWND hWnd = ActiveBusinessWnd())
            PostMessage(hWnd, WM_BUSINESS_MAXIMIZE, 0, 0);
        break;
    case HOTKEY_NEW_ORDER:
        if (t.runNewOrder)
            t.runNewOrder();
        break;
    case 51:
        // Nothing is switched when the chart already shows this type.
        if (ActiveKLineView() != nullptr && t.getKLineChartType && t.switchKLineChart &&
            t.getKLineChartType() != kChartFullTickList)
            t.switchKLineChart(kChartFullTickList);
        break;
    case 53:
        if (t.hMainWnd != nullptr)
            PostMessage(t.hMainWnd, WM_CLOSE, 0, 0);
        break;
    default:
        break; // ids without an action, and ids outside the table
    }
}

// Tells whether DispatchHotKey would have a receiver for the id, without running anything. It
// repeats that method's tables and cases, so a new function has to be added to both.
bool HotKeyActsNow(UINT id) {
    const HotKeyTargets& t = GetHotKeyTargets();
    for (const auto& [fn, cmd] : kKLineCommands)
        if (fn == id)
            return ActiveKLineView() != nullptr;
    for (const auto& [fn, cmd] : kFrameCommands)
        if (fn == id)
            return t.hMainWnd != nullptr;
    switch (id) {
    case 30:
    case 33:
        return ActiveBusinessWnd() != nullptr;
    case HOTKEY_NEW_ORDER:
        return static_cast<bool>(t.runNewOrder);
    case 51:
        return ActiveKLineView() != nullptr && t.getKLineChartType && t.switchKLineChart;
    case 53:
        return t.hMainWnd != nullptr;
    default:
        return false;
    }
}

// ---- the application's key pre-translation -------------------------------------------------------------------

namespace {

bool IsToggled(UINT vk) {
    return (GetKeyState(static_cast<int>(vk)) & 1) != 0;
}

// The wizard's character for a digit or letter key, or 0.
char16_t WizardChar(UINT vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return static_cast<char16_t>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0));
    return 0;
}

// Whether the window is a box the trader types into: an enabled text control (an edit, a combo box with an edit
// field, a rich edit) that is not read-only.
bool IsTypingBox(HWND hWnd) {
    auto* control = dynamic_cast<CControlWnd*>(CWnd::FromHandle(hWnd));
    if (!control || !control->RoutesKeys() || !control->IsWindowEnabled())
        return false;
    // ES_READONLY is an edit style, so the bit is tested only on controls that are not combo
    // boxes.
    return dynamic_cast<CComboBox*>(control) || !(control->GetStyle() & ES_READONLY);
}

// Whether a text box does something with the key: a character typed without Ctrl or Alt, the keys that erase or move
// the caret along the line, and Ctrl's selection, copy, cut, paste and undo.
bool BoxTakesKey(UINT vk) {
    if (IsDown(VK_MENU))
        return false;
    switch (vk) {
    case VK_BACK:
    case VK_DELETE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        break;
    }
    // The erasing and caret keys have returned above, so the box keeps them with Ctrl as well. Of
    // the Ctrl chords on letters only these five stay in the box: Ctrl+O still acts as a hot key
    // there, while Ctrl+X cuts.
    if (IsDown(VK_CONTROL))
        return vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Z';
    return vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
           (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || (vk >= VK_OEM_1 && vk <= VK_OEM_3) ||
           (vk >= VK_OEM_4 && vk <= VK_OEM_7);
}

} // namespace

// TRUE swallows the message; FALSE lets it go on to the window it was meant for, which is also the
// result after a hot key has run.
BOOL PreTranslateHotKey(MSG* pMsg) {
    HotKeyTargets& t = GetHotKeyTargets();
    const HWND active = GetActiveWindow();
    if (pMsg == nullptr || active == nullptr || t.hMainWnd == nullptr)
        return FALSE;
    const auto mainOrFloating = [&t](HWND h) { return h == t.hMainWnd || (t.isFloatingFrame && t.isFloatingFrame(h)); };
    if (!mainOrFloating(active))
        return FALSE;
    // A key belongs to the window it is typed into: one for a dialog's box (a ticket's stop box) goes to that box,
    // also while the main window is the active one (a click straight into a box's editor does not activate its
    // dialog), and never to the hot keys or the keyboard wizard.
    if (CWnd* target = CWnd::FromHandle(pMsg->hwnd)) {
        const CWnd* top = target->GetTopLevelParent();
        if (top && !mainOrFloating(top->m_hWnd))
            return FALSE;
    }
    if (!IsWindowVisible(t.hMainWnd))
        return FALSE;
    if (IsDown(VK_MENU) && pMsg->wParam == 'R')
        return TRUE;
    // Both messages are needed: chords with Alt, such as "ALT+1", and F10 arrive as WM_SYSKEYDOWN.
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
        return FALSE;
    const HWND business = ActiveBusinessWnd();
    // From here on a live business window is required, even for functions whose command goes to
    // the main frame.
    if (business == nullptr || !IsWindow(business))
        return FALSE;
    if (t.keepsOwnKeys && t.keepsOwnKeys(pMsg->hwnd))
        return FALSE;
    // A box that has the keys keeps each key it types with (a digit into the one-click strip's lots): no hot key, no
    // business window and no keyboard wizard takes it. Keys a box does nothing with (F4, Enter, Esc) go on.
    if (pMsg->message == WM_KEYDOWN && IsTypingBox(pMsg->hwnd) && BoxTakesKey(static_cast<UINT>(pMsg->wParam)))
        return FALSE;

    const UINT vk = static_cast<UINT>(pMsg->wParam);
    const CString key = GetKeyName(vk, pMsg->lParam);
    const int id = CConfig::GetInstance()->FindHotKeyId(key);
    bool gridEditing = false;
    if (id != 0) {
        DispatchHotKey(static_cast<UINT>(id));
    } else {
        gridEditing = t.isGridInPlaceEditor && t.isGridInPlaceEditor(pMsg->hwnd);
        // A chart's own windows hand their key-downs to its view already: a copy would move it twice (Enter
        // stepping K-line -> time-share -> tick chart in one press).
        const bool reachesChart =
            ActiveKLineView() == business && (pMsg->hwnd == business || IsChild(business, pMsg->hwnd));
        // The keys that must not be copied to the business window. A posted copy passes through
        // this function again, and its marker lParam stops it from being posted a second time;
        // Escape stays with the window it was pressed in.
        const bool ownKey = vk == VK_ESCAPE || pMsg->lParam == kPassedOnKeyLParam || reachesChart ||
                            ((vk == VK_UP || vk == VK_DOWN) && t.isGridWindow && t.isGridWindow(pMsg->hwnd));
        if (!ownKey && !gridEditing)
            PostMessage(business, WM_KEYDOWN, vk, kPassedOnKeyLParam);
    }
    // Swallowed only after the business window got its copy or the hot key ran, because by default
    // the system answers F10 by activating the menu bar.
    if (vk == VK_F10)
        return TRUE;
    if (pMsg->message == WM_SYSKEYDOWN && key == u"ALT+F4")
        return TRUE; // the system's close is not run; the table's function 53 closes the main frame

    const char16_t ch = WizardChar(vk);
    // Only a key without a function starts the wizard, so a bound chord never opens it as well.
    // Text typed into a grid's editor is left alone.
    if (id == 0 && ch != 0 && !gridEditing && t.hasKeyWizard && t.hasKeyWizard() && t.startKeyWizard &&
        !IsDown(VK_CONTROL) && !IsDown(VK_MENU)) {
        const bool mainDigit = vk >= '0' && vk <= '9';
        const bool keypad = vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9;
        // Shift with a main-row digit types a symbol, and the keypad gives digits only with Num
        // Lock on, so neither case counts as a digit. Letters start the wizard with or without
        // Shift.
        if ((!mainDigit || !IsDown(VK_SHIFT)) && (!keypad || IsToggled(VK_NUMLOCK)))
            t.startKeyWizard(ch);
    }
    return FALSE;
}
