#include <gtest/gtest.h>

#include "LocalDbFixture.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "platform/ControlStyles.h"
#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "platform/wnd/SyntheticInput.h"

namespace {

using HotKeyTest = LocalDbFixture;

std::vector<int> Ids() {
    std::vector<int> ids;
    for (const HotKeyRecord* r : CConfig::GetInstance()->m_lstHotKeys)
        ids.push_back(r->nId);
    return ids;
}

HotKeyRecord* Find(int id) {
    for (HotKeyRecord* r : CConfig::GetInstance()->m_lstHotKeys)
        if (r->nId == id)
            return r;
    return nullptr;
}

std::vector<unsigned char> RecordBytes(int id, const char16_t* name, const char16_t* key) {
    HotKeyRecord rec;
    rec.nId = id;
    SetHotKeyText(rec.szName, 20, name);
    SetHotKeyText(rec.szKey, 40, key);
    std::vector<unsigned char> out(HOTKEY_RECORD_BYTES);
    WriteHotKeyRecord(rec, out.data());
    return out;
}

// Collects the messages posted to it.
class RecordingWnd : public CWnd {
public:
    // A pop-up, or a child of the parent.
    bool Make(CWnd* parent = nullptr) {
        return CreateEx(0, u"Static", u"", parent ? WS_CHILD : 0, 0, 0, 10, 10, parent ? parent->m_hWnd : nullptr, 0) !=
               FALSE;
    }
};

std::vector<std::pair<UINT, WPARAM>> Drain(HWND hWnd) {
    std::vector<std::pair<UINT, WPARAM>> got;
    MSG msg;
    while (PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE))
        got.emplace_back(msg.message, msg.wParam);
    return got;
}

} // namespace

TEST_F(HotKeyTest, DefaultTableWhenTheUserHasNone) {
    CConfig* c = CConfig::GetInstance();
    c->LoadHotKeys();
    const std::vector<int> expected = {1,  50, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                       51, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 28, 29, 30,
                                       33, 34, 35, 40, 37, 38, 39, 45, 53, 49, 54, 55, 56, 57};
    EXPECT_EQ(Ids(), expected);
    EXPECT_EQ(CString(Find(57)->szKey), CString(u"SHIFT+F8"));
    EXPECT_EQ(CString(Find(3)->szKey), CString());
    EXPECT_EQ(CString(Find(1)->szName), CString()); // names come with the text refresh
}

TEST_F(HotKeyTest, StoredTableGetsTheMissingRecordsAppended) {
    SaveBlob(101, RecordBytes(5, u"five", u"3+ENTER"));
    CConfig* c = CConfig::GetInstance();
    c->LoadHotKeys();
    EXPECT_EQ(Ids(), (std::vector<int>{5, 37, 54, 55, 56, 57}));
    EXPECT_EQ(CString(Find(37)->szName), CString(u"新订单"));
    EXPECT_EQ(CString(Find(37)->szKey), CString(u"F4"));
    EXPECT_EQ(CString(Find(5)->szName), CString(u"five"));

    // A blob that holds no whole record counts as none; a trailing part of a record is ignored.
    std::vector<unsigned char> blob = RecordBytes(16, u"", u"CTRL+O");
    blob.resize(HOTKEY_RECORD_BYTES + 60, 0x41);
    SaveBlob(101, blob);
    c->LoadHotKeys();
    EXPECT_EQ(Ids(), (std::vector<int>{16, 37, 54, 55, 56, 57}));
    SaveBlob(101, std::vector<unsigned char>(100, 0x41));
    c->LoadHotKeys();
    EXPECT_EQ(Ids().size(), 42u);
}

TEST_F(HotKeyTest, RecordsAreStoredFieldByField) {
    CConfig* c = CConfig::GetInstance();
    c->LoadHotKeys();
    SetHotKeyText(c->m_lstHotKeys.front()->szName, 20, u"一二三四五六七八九十一二三四五六七八九十");
    c->SaveHotKeys();
    const std::vector<unsigned char> blob = LoadBlob(101);
    ASSERT_EQ(blob.size(), 42 * HOTKEY_RECORD_BYTES);
    EXPECT_EQ(blob[0], 1); // id 1, little-endian
    EXPECT_EQ(blob[44], '0');
    EXPECT_EQ(blob[46], '+');
    EXPECT_EQ(blob[4 + 38], 0); // the name keeps its terminator: 19 characters at most
    EXPECT_EQ(blob[4 + 39], 0);

    CConfig::DeleteInstance();
    CConfig::GetInstance()->m_strLoginAccount = u"6001";
    CConfig::GetInstance()->LoadHotKeys();
    EXPECT_EQ(CString(CConfig::GetInstance()->m_lstHotKeys.front()->szName).GetLength(), 19);
    EXPECT_EQ(Ids().size(), 42u);
}

TEST_F(HotKeyTest, FindingIdsByKeyTextOrName) {
    CConfig* c = CConfig::GetInstance();
    c->LoadHotKeys();
    SetHotKeyText(Find(40)->szName, 20, u"Full Screen");
    struct Case {
        const char16_t* text;
        int id;
    } cases[] = {{u"ctrl+o", 16}, {u"CTRL+O", 16}, {u"", 0}, {u"CTRL+G", 0}, {u"full screen", 40}, {u"F4", 37}};
    for (const Case& k : cases)
        EXPECT_EQ(c->FindHotKeyId(k.text), k.id) << CStringToUtf8(CString(k.text));
}

TEST_F(HotKeyTest, WizardOffersTypedSequencesOnly) {
    CConfig* c = CConfig::GetInstance();
    c->LoadHotKeys();
    SetHotKeyText(Find(22)->szKey, 40, u"CTRL+ENTER");
    std::list<HotKeyRecord*> out;
    c->GetWizardHotKeys(out, u"1");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->nId, 2);
    EXPECT_EQ(CString(out.front()->szKey), CString(u"1+ENTER"));

    c->GetWizardHotKeys(out, u"");
    std::vector<int> ids;
    for (const HotKeyRecord* r : out)
        ids.push_back(r->nId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5, 6, 7, 10, 11, 12, 13})); // not CTRL+ENTER, not empty keys
    c->GetWizardHotKeys(out, u"D");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->nId, 13);
}

TEST_F(HotKeyTest, KeyNamesWithoutModifiers) {
    struct Case {
        UINT vk;
        const char16_t* text;
    } cases[] = {{'O', u"O"},         {VK_F5, u"F5"},     {VK_NUMPAD7, u"7"}, {'3', u"3"},
                 {VK_ESCAPE, u"ESC"}, {VK_HOME, u"HOME"}, {VK_TAB, u""},      {VK_F10, u"F10"}};
    for (const Case& k : cases)
        EXPECT_EQ(GetKeyName(k.vk, 0), CString(k.text)) << k.vk;
}

TEST_F(HotKeyTest, DispatchReachesTheTargetsThatExist) {
    RecordingWnd frame, kline;
    ASSERT_TRUE(frame.Make());
    ASSERT_TRUE(kline.Make());
    int activeType = BUSINESS_WND_KLINE;
    int newOrders = 0;
    int switchedTo = -1;
    HotKeyTargets& t = GetHotKeyTargets();
    t.hMainWnd = frame.GetSafeHwnd();
    t.getActiveBusinessWnd = [&] { return kline.GetSafeHwnd(); };
    t.getActiveBusinessType = [&] { return activeType; };
    t.getKLineChartType = [] { return 0; };
    t.switchKLineChart = [&](int type) { switchedTo = type; };
    t.runNewOrder = [&] { ++newOrders; };

    DispatchHotKey(16); // Ctrl+O
    EXPECT_EQ(Drain(frame), (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, 32933}}));
    DispatchHotKey(18); // Alt+2 to the active K-line view
    EXPECT_EQ(Drain(kline), (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, 33325}}));
    activeType = BUSINESS_WND_REPORT;
    DispatchHotKey(18); // not a K-line view: nothing
    EXPECT_TRUE(Drain(kline).empty());
    DispatchHotKey(30); // F5: Enter to the active business window, whatever its type
    EXPECT_EQ(Drain(kline), (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_RETURN}}));
    DispatchHotKey(37); // F4
    EXPECT_EQ(newOrders, 1);
    DispatchHotKey(53); // Alt+F4 closes the main frame
    EXPECT_EQ(Drain(frame), (std::vector<std::pair<UINT, WPARAM>>{{WM_CLOSE, 0}}));
    activeType = BUSINESS_WND_KLINE;
    DispatchHotKey(51);
    EXPECT_EQ(switchedTo, 4);
    for (UINT none : {0u, 14u, 26u, 49u, 58u, 99u})
        DispatchHotKey(none);
    EXPECT_TRUE(Drain(frame).empty());
    EXPECT_TRUE(Drain(kline).empty());

    t = HotKeyTargets();
    DispatchHotKey(16); // no main window yet: nothing happens
    DispatchHotKey(37);
    EXPECT_EQ(newOrders, 1);
}

namespace {

// A visible, active main window with a K-line view as the active business window, the default table loaded.
class HotKeyPreTranslateTest : public HotKeyTest {
protected:
    void SetUp() override {
        HotKeyTest::SetUp();
        CConfig::GetInstance()->LoadHotKeys();
        ASSERT_TRUE(m_frame.CreateEx(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
        ASSERT_TRUE(m_view.Make(&m_frame));
        ASSERT_TRUE(m_other.Make(&m_frame));
        SetActiveWindow(m_frame.GetSafeHwnd());
        HotKeyTargets& t = GetHotKeyTargets();
        t = HotKeyTargets();
        t.hMainWnd = m_frame.GetSafeHwnd();
        t.getActiveBusinessWnd = [this] { return m_view.GetSafeHwnd(); };
        t.getActiveBusinessType = [] { return BUSINESS_WND_KLINE; };
        t.runNewOrder = [this] { ++m_newOrders; };
        t.hasKeyWizard = [] { return true; };
        t.startKeyWizard = [this](char16_t ch) { m_wizard += ch; };
        t.isGridWindow = [this](HWND h) { return h == m_other.GetSafeHwnd(); };
    }
    void TearDown() override {
        GetHotKeyTargets() = HotKeyTargets();
        HotKeyTest::TearDown();
    }

    BOOL Key(UINT vk, LPARAM lParam = 0, UINT message = WM_KEYDOWN, HWND hWnd = nullptr) {
        MSG msg{};
        msg.hwnd = hWnd ? hWnd : m_frame.GetSafeHwnd();
        msg.message = message;
        msg.wParam = vk;
        msg.lParam = lParam;
        return PreTranslateHotKey(&msg);
    }

    RecordingWnd m_frame, m_view, m_other;
    int m_newOrders = 0;
    CString m_wizard;
};

} // namespace

TEST_F(HotKeyPreTranslateTest, ChordsDispatchAndOtherKeysGoToTheBusinessWindow) {
    if (GetActiveWindow() != m_frame.GetSafeHwnd())
        GTEST_SKIP() << "this display cannot activate a window";
    EXPECT_FALSE(Key(VK_F4)); // F4: the new-order command, and the key still reaches its window
    EXPECT_EQ(m_newOrders, 1);
    EXPECT_TRUE(Drain(m_view).empty());

    EXPECT_FALSE(Key('G')); // no record uses it: forwarded with lParam 1, and the wizard opens with it
    EXPECT_EQ(Drain(m_view), (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'G'}}));
    EXPECT_EQ(m_wizard, CString(u"G"));

    EXPECT_FALSE(Key('G', 1)); // a key the program posted itself is not forwarded again
    EXPECT_TRUE(Drain(m_view).empty());

    // A key typed into the K-line view or a window inside it reaches the view already: no copy (one Enter, one step).
    RecordingWnd screen;
    ASSERT_TRUE(screen.Make(&m_view));
    m_wizard.Empty();
    EXPECT_FALSE(Key(VK_RETURN, 0, WM_KEYDOWN, m_view.GetSafeHwnd()));
    EXPECT_FALSE(Key(VK_RETURN, 0, WM_KEYDOWN, screen.GetSafeHwnd()));
    EXPECT_FALSE(Key('G', 0, WM_KEYDOWN, screen.GetSafeHwnd()));
    EXPECT_TRUE(Drain(m_view).empty());
    EXPECT_EQ(m_wizard, CString(u"G")); // the wizard still opens with a letter typed into the chart

    EXPECT_TRUE(Key(VK_F10));                                       // F10 is dropped
    EXPECT_FALSE(Key(VK_UP, 0, WM_KEYDOWN, m_other.GetSafeHwnd())); // Up in a grid stays with the grid
    EXPECT_EQ(Drain(m_view), (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_F10}}));

    GetHotKeyTargets().isGridInPlaceEditor = [this](HWND h) { return h == m_other.GetSafeHwnd(); };
    m_wizard.Empty();
    EXPECT_FALSE(Key('5', 0, WM_KEYDOWN, m_other.GetSafeHwnd())); // editing a cell: neither forwarded nor wizard
    EXPECT_TRUE(Drain(m_view).empty());
    EXPECT_TRUE(m_wizard.IsEmpty());

    GetHotKeyTargets().keepsOwnKeys = [](HWND) { return true; };
    EXPECT_FALSE(Key(VK_F4)); // keys of a window that takes its own input are left alone
    EXPECT_EQ(m_newOrders, 1);
}

TEST_F(HotKeyPreTranslateTest, NothingHappensWhileTheMainWindowIsHiddenOrNotActive) {
    m_frame.ShowWindow(SW_HIDE);
    EXPECT_FALSE(Key(VK_F4));
    EXPECT_EQ(m_newOrders, 0);
    GetHotKeyTargets().hMainWnd = nullptr;
    EXPECT_FALSE(Key(VK_F4));
    EXPECT_EQ(m_newOrders, 0);
    EXPECT_TRUE(Drain(m_view).empty());
}

// A key typed into a box of a dialog (a ticket's stop box) while the main window is still the active one: it is the
// box's, not a hot key's, the business window's or the keyboard wizard's.
TEST_F(HotKeyPreTranslateTest, KeysOfADialogsBoxStayWithTheBox) {
    RecordingWnd dialog, box;
    ASSERT_TRUE(dialog.CreateEx(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, m_frame.m_hWnd, 0));
    ASSERT_TRUE(box.Make(&dialog));
    SetActiveWindow(m_frame.GetSafeHwnd());
    for (UINT vk : {UINT('1'), UINT('G'), UINT(VK_F4), UINT(VK_F10)}) {
        SCOPED_TRACE(vk);
        EXPECT_FALSE(Key(vk, 0, WM_KEYDOWN, box.m_hWnd));
    }
    EXPECT_TRUE(m_wizard.IsEmpty());
    EXPECT_EQ(m_newOrders, 0);
    EXPECT_TRUE(Drain(m_view).empty());
    EXPECT_TRUE(Drain(m_frame).empty());
}

// A box of the main window that has the keys (the one-click strip's lots, a tile's volume) keeps every key it types
// with: no digit or letter opens the keyboard wizard or reaches the business window, and Ctrl+A stays the box's
// selection. A key the box does nothing with goes on (F4 still opens a ticket), and a box that takes no typing (read
// only, disabled, a drop-down list) leaves the wizard as it is.
TEST_F(HotKeyPreTranslateTest, ABoxWithTheKeysKeepsEveryKeyItTypesWith) {
    if (GetActiveWindow() != m_frame.GetSafeHwnd())
        GTEST_SKIP() << "this display cannot activate a window";
    CEdit lots, readOnly, disabled;
    CComboBox volume, list;
    ASSERT_TRUE(lots.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 16), &m_view, 11));
    ASSERT_TRUE(readOnly.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(0, 20, 40, 36), &m_view, 12));
    ASSERT_TRUE(disabled.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(0, 40, 40, 56), &m_view, 13));
    ASSERT_TRUE(volume.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(50, 0, 100, 80), &m_view, 14));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(110, 0, 160, 80), &m_view, 15));
    // Each key on its own: left to the box (not swallowed), and neither the wizard, the business window, the main
    // window nor a hot key got anything of it.
    const auto keptByTheBox = [&](CWnd* box, UINT vk) -> ::testing::AssertionResult {
        m_wizard.Empty();
        const int orders = m_newOrders;
        if (Key(vk, 0, WM_KEYDOWN, box->m_hWnd))
            return ::testing::AssertionFailure() << "the key was swallowed before the box";
        if (!m_wizard.IsEmpty())
            return ::testing::AssertionFailure() << "the keyboard wizard opened with " << CStringToUtf8(m_wizard);
        if (m_newOrders != orders)
            return ::testing::AssertionFailure() << "a hot key acted";
        if (!Drain(m_view).empty())
            return ::testing::AssertionFailure() << "the key was passed to the business window";
        if (!Drain(m_frame).empty())
            return ::testing::AssertionFailure() << "the main window got a command";
        return ::testing::AssertionSuccess();
    };
    for (CWnd* box : std::initializer_list<CWnd*>{&lots, &volume}) {
        for (UINT vk :
             {UINT('1'), UINT('0'), UINT('E'), UINT(VK_NUMPAD5), UINT(VK_OEM_PERIOD), UINT(VK_OEM_COMMA),
              UINT(VK_OEM_MINUS), UINT(VK_SPACE), UINT(VK_BACK), UINT(VK_DELETE), UINT(VK_LEFT), UINT(VK_END)}) {
            SCOPED_TRACE(vk);
            EXPECT_TRUE(keptByTheBox(box, vk));
        }
        // Ctrl+A, C, V, X and Z are the box's editing, not the table's chords.
        ASSERT_TRUE(SimulateKeyInput(VK_CONTROL, TRUE, MK_CONTROL));
        for (UINT vk : {UINT('A'), UINT('C'), UINT('V'), UINT('X'), UINT('Z')}) {
            SCOPED_TRACE(vk);
            EXPECT_TRUE(keptByTheBox(box, vk));
        }
        ASSERT_TRUE(SimulateKeyInput(VK_CONTROL, FALSE, 0));
    }

    // A key the box does nothing with goes on: F4 opens a ticket.
    EXPECT_FALSE(Key(VK_F4, 0, WM_KEYDOWN, lots.m_hWnd));
    EXPECT_EQ(m_newOrders, 1);
    // The same digit typed where no box takes it opens the wizard: what the box kept above was the box's doing.
    for (CWnd* box : std::initializer_list<CWnd*>{&readOnly, &disabled, &list}) {
        m_wizard.Empty();
        EXPECT_FALSE(Key('7', 0, WM_KEYDOWN, box->m_hWnd));
        EXPECT_EQ(m_wizard, CString(u"7"));
    }
    Drain(m_view);
    Drain(m_frame);
}

TEST_F(HotKeyPreTranslateTest, ModifierChords) {
    if (GetActiveWindow() != m_frame.GetSafeHwnd())
        GTEST_SKIP() << "this display cannot activate a window";
    // Hold Ctrl (then Shift) the way the keyboard does, and read the chord of the next key.
    ASSERT_TRUE(SimulateKeyInput(VK_CONTROL, TRUE, MK_CONTROL));
    EXPECT_EQ(GetKeyName('O', 0), CString(u"CTRL+O"));
    EXPECT_FALSE(Key('O')); // Ctrl+O: the options command of the main frame
    EXPECT_EQ(Drain(m_frame), (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, 32933}}));
    m_wizard.Empty();
    EXPECT_FALSE(Key('G')); // Ctrl+G: no record, forwarded; no wizard while Ctrl is down
    EXPECT_EQ(Drain(m_view), (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'G'}}));
    EXPECT_TRUE(m_wizard.IsEmpty());
    ASSERT_TRUE(SimulateKeyInput(VK_CONTROL, FALSE, 0));
    ASSERT_TRUE(SimulateKeyInput(VK_SHIFT, TRUE, MK_SHIFT));
    EXPECT_EQ(GetKeyName(VK_F8, 0), CString(u"SHIFT+F8"));
    EXPECT_FALSE(Key('1')); // Shift+1 does not open the wizard
    EXPECT_TRUE(m_wizard.IsEmpty());
    ASSERT_TRUE(SimulateKeyInput(VK_SHIFT, FALSE, 0));
    EXPECT_EQ(GetKeyName('1', 0), CString(u"1"));
    EXPECT_FALSE(Key('1'));
    EXPECT_EQ(m_wizard, CString(u"1"));
    Drain(m_frame);
    Drain(m_view);
}
