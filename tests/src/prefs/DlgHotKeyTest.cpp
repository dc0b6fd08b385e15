/*
 * Tests the hot-key editor from the text rule up to the painted dialog. NormalizeHotKeyText is
 * checked by itself; the dialog tests then run CDlgHotKey on a table of five records that the
 * fixture puts into the shared configuration. Edits stay in the grid until a confirm copies them
 * to the records, so scripts read the grid while the dialog is open and the tests read the records
 * after DoModal. The second tab shows an HTML page chosen by language, which is loaded
 * asynchronously and must be waited for.
 */
#include "prefs/DlgHotKey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "charts/host/TitleWnd.h"
#include "core/ColorManager.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "support/Contrast.h"
#include "support/PlainBoxCloser.h"

namespace {

using Dlg = ScriptedSettingsDialog<CDlgHotKey>;

// Returns a heap record whose ownership passes to the list it is put in. The array sizes go along
// with the texts so that a longer text is cut to the field; a stored key takes at most 39
// characters.
HotKeyRecord* NewRecord(int id, const char16_t* name, const char16_t* key) {
    auto* record = new HotKeyRecord();
    record->nId = id;
    SetHotKeyText(record->szName, std::size(record->szName), name);
    SetHotKeyText(record->szKey, std::size(record->szKey), key);
    return record;
}

// Each interface language and its help page.
constexpr struct {
    int language;
    const char* page;
} kHelpPages[] = {{LANG_SIMPLIFIED_CHINESE, "hotkeyhelppage.html"},
                  {LANG_TRADITIONAL_CHINESE, "hotkeyhelppage_tr.html"},
                  {LANG_ENGLISH, "hotkeyhelppage_en.html"}};

// Gives the stored key as UTF-8, so that a failed comparison prints readable text.
std::string KeyOf(const HotKeyRecord* record) {
    return CStringToUtf8(CString(record->szKey));
}

// A hot-key table of the test's own in the configuration; the help pages copied into the program folder.
class DlgHotKeyTest : public PrefsFolderTest {
protected:
    // Besides copying the pages, this swaps the configuration's own records out into m_saved,
    // which is empty at this point, and fills the list with records the test may change and free.
    // The language is remembered as well, because several tests switch it.
    void SetUp() override {
        PrefsFolderTest::SetUp();
        const std::filesystem::path to = Path("htmlpage");
        std::error_code ec;
        std::filesystem::create_directories(to, ec);
        // Errors go to ec and are not checked here, so a page that could not be copied shows up in
        // the tests that load or read it.
        for (const char* page : {"hotkeyhelppage.html", "hotkeyhelppage_tr.html", "hotkeyhelppage_en.html"})
            std::filesystem::copy_file(std::filesystem::path(TESSERA_APP_DIR) / "htmlpage" / page, to / page,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        m_nLanguage = CLangPublic::GetInstance()->m_nLangType;
        auto& list = CConfig::GetInstance()->m_lstHotKeys;
        m_saved.swap(list);
        list = {NewRecord(1, u"分笔", u"0+ENTER"), NewRecord(50, u"分时图", u"CTRL+1"),
                NewRecord(22, u"数值坐标", u"ctrl+z"), NewRecord(30, u"图表切换", u"F5"),
                NewRecord(49, u"取消", u"ESC")};
    }
    // Frees the records now in the list, whichever the test left there, and then swaps the
    // configuration's own back in. In the other order the loop would delete the saved records.
    void TearDown() override {
        auto& list = CConfig::GetInstance()->m_lstHotKeys;
        for (HotKeyRecord* record : list)
            delete record;
        list.swap(m_saved);
        CLangPublic::GetInstance()->SetLanguage(m_nLanguage);
        CColorManager::GetInstance()->m_nTheme = 0;
        PrefsFolderTest::TearDown();
    }
    // Counts from 0 in list order, while the grid's row 0 is its header: Record(n) is shown in
    // grid row n + 1.
    HotKeyRecord* Record(int n) const { return *std::next(CConfig::GetInstance()->m_lstHotKeys.begin(), n); }

    std::list<HotKeyRecord*> m_saved;
    int m_nLanguage = 0;
};

} // namespace

// The accepted forms are one letter or digit with ENTER, CTRL, SHIFT or ALT with one character or
// a function key, a function key alone, and ESC alone. F12 is the last function key and F0 is
// refused. Blanks around the parts are dropped, so " alt+f1 " becomes ALT+F1, but a text of blanks
// alone counts as a cleared key and is left untouched.
TEST(NormalizeHotKeyText, AcceptsTheKeyGrammarAndStoresUpperCase) {
    const struct {
        const char16_t* typed;
        bool valid;
        const char16_t* stored; // the text after the call (unchanged when refused)
    } cases[] = {
        {u"ctrl + a", true, u"CTRL+A"},
        {u"7+enter", true, u"7+ENTER"},
        {u"f11", true, u"F11"},
        {u"esc", true, u"ESC"},
        {u"shift + f12", true, u"SHIFT+F12"},
        {u"F10", true, u"F10"},
        {u"ALT+F", true, u"ALT+F"},
        {u" alt+f1 ", true, u"ALT+F1"},
        {u"Z+Enter", true, u"Z+ENTER"},
        {u"", true, u""},
        {u"   ", true, u"   "}, // blanks: valid, kept as typed
        {u"A", false, u"A"},
        {u"ENTER", false, u"ENTER"},
        {u"CTRL+SHIFT+A", false, u"CTRL+SHIFT+A"},
        {u"ALT+F13", false, u"ALT+F13"},
        {u"CTRL+ESC", false, u"CTRL+ESC"},
        {u"F13", false, u"F13"},
        {u"F0", false, u"F0"},
        {u"ALT+ENTER", false, u"ALT+ENTER"},
        {u"+A", false, u"+A"},
        {u"CTRL+", false, u"CTRL+"},
        {u"CTRL+AB", false, u"CTRL+AB"},
        {u"12+ENTER", false, u"12+ENTER"},
        {u"CTRL+1234567890123456789012345678901234", false, u"CTRL+1234567890123456789012345678901234"},
    };
    for (const auto& c : cases) {
        // The call rewrites its argument, so each case works on a copy, and the messages print the
        // text as it was typed.
        CString text(c.typed);
        EXPECT_EQ(NormalizeHotKeyText(text), c.valid) << CStringToUtf8(CString(c.typed));
        EXPECT_EQ(text, CString(c.stored)) << CStringToUtf8(CString(c.typed));
    }
}

TEST(DlgHotKeyPages, HelpPageByLanguage) {
    EXPECT_EQ(CDlgHotKey::HelpPage(LANG_SIMPLIFIED_CHINESE), CString(u"htmlpage/hotkeyhelppage.html"));
    EXPECT_EQ(CDlgHotKey::HelpPage(LANG_TRADITIONAL_CHINESE), CString(u"htmlpage/hotkeyhelppage_tr.html"));
    EXPECT_EQ(CDlgHotKey::HelpPage(LANG_ENGLISH), CString(u"htmlpage/hotkeyhelppage_en.html"));
}

// The locals start with the opposite of what is expected, so the test also fails if the script
// never runs. Rows are one ahead of records because of the header.
TEST_F(DlgHotKeyTest, GridListsTheRecordsWithOnlyTheKeyColumnEditable) {
    Dlg dlg;
    int rows = 0;
    CString caption, header0, header1, name2, key2;
    bool nameEditable = true, keyEditable = false, headerEditable = true;
    LPARAM data4 = 0;
    dlg.script = [&](Dlg& d) {
        d.GetWindowText(caption);
        rows = d.m_grid.GetRowCount();
        header0 = d.m_grid.GetItemText(0, 0);
        header1 = d.m_grid.GetItemText(0, 1);
        name2 = d.m_grid.GetItemText(3, 0);
        // Grid row 3 is Record(2), stored in lower case. Opening the dialog does not normalise it;
        // only an edited cell goes through that.
        key2 = d.m_grid.GetItemText(3, 1);
        nameEditable = d.m_grid.IsCellEditable(2, 0);
        keyEditable = d.m_grid.IsCellEditable(2, 1);
        headerEditable = d.m_grid.IsCellEditable(0, 1);
        // The last row carries a pointer to its record as item data, which ties the row to the
        // record it shows.
        data4 = d.m_grid.GetItemData(5, 0);
        d.SendMessage(CDlgHotKey::WM_CANCEL_BUTTON);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, LoadResText(2066));
    EXPECT_EQ(rows, 6); // the header and five records in list order
    EXPECT_EQ(header0, LoadResText(2018));
    EXPECT_EQ(header1, LoadResText(2019));
    EXPECT_EQ(name2, LoadResText(2040)); // the function's name in the interface language (数值坐标)
    EXPECT_EQ(key2, CString(u"ctrl+z"));
    EXPECT_FALSE(nameEditable);
    EXPECT_TRUE(keyEditable);
    EXPECT_FALSE(headerEditable);
    // Compares addresses, not contents: the row must point at the configuration's own record and
    // not at a copy.
    EXPECT_EQ(data4, reinterpret_cast<LPARAM>(Record(4)));
}

// Each edit is ended as the grid's in-place editor ends it; the grid keeps or restores the text by the dialog's
// answer.
TEST_F(DlgHotKeyTest, EditsAreNormalisedAndDuplicatesRefused) {
    // The steps share one dialog, and each builds on the grid as the earlier ones left it.
    // SHIFT+F12 is refused in row 2 because step one has just put it in row 4. The comparison is
    // case-sensitive and follows normalising: "ctrl + 1" becomes CTRL+1 and clashes with row 2,
    // whereas CTRL+Z does not clash with the stored ctrl+z. Blank keys are exempt from the
    // duplicate check.
    const struct {
        const char* name;
        int row;
        const char16_t* typed;
        const char16_t* shown;
        UINT message; // 0: none
    } steps[] = {
        {"normalised", 4, u"shift + f12", u"SHIFT+F12", 0},
        {"not a key", 1, u"A", u"0+ENTER", 4934},
        {"another row's key", 1, u"ctrl + 1", u"0+ENTER", 50203},
        {"the key just given to row 4", 2, u"SHIFT+F12", u"CTRL+1", 50203},
        {"a stored lower-case key is no duplicate", 1, u"CTRL+Z", u"CTRL+Z", 0},
        {"cleared", 2, u"", u"", 0},
        {"cleared again elsewhere", 5, u"  ", u"  ", 0},
        {"the same blanks as another row's", 2, u"  ", u"  ", 0},
        {"a third cleared key", 4, u"", u"", 0},
    };
    Dlg dlg;
    PlainBoxCloser boxes;
    dlg.script = [&](Dlg& d) {
        for (const auto& s : steps) {
            SCOPED_TRACE(s.name);
            // Remembering the count lets each step demand exactly one new box when refused and
            // none when accepted, whatever came before it.
            const std::size_t before = boxes.texts.size();
            d.m_grid.OnEndEditCell(s.row, 1, CString(s.typed));
            PumpFor(10);
            EXPECT_EQ(d.m_grid.GetItemText(s.row, 1), CString(s.shown));
            if (s.message) {
                // An ASSERT inside the script ends only the script's function; the test goes on
                // after DoModal.
                ASSERT_EQ(boxes.texts.size(), before + 1);
                EXPECT_EQ(boxes.texts.back(), LoadResText(s.message));
            } else {
                EXPECT_EQ(boxes.texts.size(), before);
            }
        }
        d.SendMessage(CDlgHotKey::WM_CONFIRM);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Row 1 ended as CTRL+Z. The other records below follow in the same way from the last accepted
    // edit of their rows.
    EXPECT_EQ(KeyOf(Record(0)), "CTRL+Z");
    EXPECT_EQ(KeyOf(Record(1)), "  ");
    EXPECT_EQ(KeyOf(Record(2)), "ctrl+z"); // untouched rows keep their text as stored
    EXPECT_EQ(KeyOf(Record(3)), "");
    EXPECT_EQ(KeyOf(Record(4)), "  ");
}

// Typed into the key cell through the grid's own editor: the text is checked when Enter ends the edit.
TEST_F(DlgHotKeyTest, KeysTypedIntoTheCell) {
    // The edited cell is row 4, which holds F5. The first typed key replaces the old text, so F,
    // 1, 1 gives F11 and not F5F11. E, S, C are three letters, not the Esc key, and spell the key
    // that row 5 already has.
    const struct {
        const char* name;
        std::vector<UINT> keys; // typed after the cell is focused, then Enter
        const char16_t* shown;
        std::size_t boxes;
    } cases[] = {
        {"f11 shown upper case", {'F', '1', '1'}, u"F11", 0},
        {"a letter alone refused", {'Q'}, u"F5", 1},
        {"another row's key refused", {'E', 'S', 'C'}, u"F5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dlg;
        PlainBoxCloser boxes;
        CString shown;
        dlg.script = [&](Dlg& d) {
            d.m_grid.SetFocus();
            d.m_grid.SetFocusCell(4, 1);
            // Letters and digits have virtual-key codes equal to their upper-case character codes,
            // so the character constants can be pressed directly.
            for (UINT key : c.keys)
                PressKey(key);
            PressKey(VK_RETURN);
            // Leaves time for the editor to close and for a refusal's box to appear and be
            // dismissed before the cell is read.
            PumpFor(100);
            shown = d.m_grid.GetItemText(4, 1);
            d.SendMessage(CDlgHotKey::WM_CANCEL_BUTTON);
        };
        dlg.DoModal();
        EXPECT_EQ(shown, CString(c.shown));
        EXPECT_EQ(boxes.texts.size(), c.boxes);
        // This holds for the accepted F11 too: the new key was in the grid but had not reached the
        // record.
        EXPECT_EQ(KeyOf(Record(3)), "F5") << "Cancel keeps the record";
    }
}

TEST_F(DlgHotKeyTest, OnlyConfirmWritesTheRecords) {
    const struct {
        const char* name;
        int end; // 0 OK button, 1 Cancel button, 2 Esc, 3 the IDOK command
        INT_PTR result;
        bool written;
    } cases[] = {
        {"OK", 0, IDOK, true},
        {"Cancel", 1, IDCANCEL, false},
        {"Esc", 2, IDCANCEL, false},
        {"IDOK", 3, IDOK, true},
    };
    // A blank key is valid as typed; its record takes the first 39 characters.
    const CString blanks(u' ', 45);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier pass may have written both records, so they get their starting keys back
        // before the next dialog opens.
        SetHotKeyText(Record(0)->szKey, 40, u"0+ENTER");
        SetHotKeyText(Record(3)->szKey, 40, u"F5");
        Dlg dlg;
        dlg.script = [&](Dlg& d) {
            // Two rows are edited, one with an ordinary key and one with 45 blanks. Grid rows 1
            // and 4 are Record(0) and Record(3).
            d.m_grid.OnEndEditCell(1, 1, u"alt+9");
            d.m_grid.OnEndEditCell(4, 1, blanks);
            switch (c.end) {
            case 0:
                d.SendMessage(CDlgHotKey::WM_CONFIRM);
                break;
            case 1:
                d.SendMessage(CDlgHotKey::WM_CANCEL_BUTTON);
                break;
            case 2:
                d.SetFocus();
                PressKey(VK_ESCAPE);
                break;
            default:
                // Sends the command that a default button would send, which must store the edits
                // just as the dialog's own confirm message does.
                d.SendMessage(WM_COMMAND, IDOK, 0);
                break;
            }
            PumpFor(10);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(KeyOf(Record(0)), c.written ? "ALT+9" : "0+ENTER");
        EXPECT_EQ(KeyOf(Record(3)), c.written ? std::string(39, ' ') : "F5");
        // The untouched row is checked as well, so a confirm that mixes up rows is noticed.
        EXPECT_EQ(KeyOf(Record(1)), "CTRL+1");
    }
}

// Exactly one of grid and help view is visible at a time, and the switch is immediate: visibility
// is read right after the click, before the page has finished loading.
TEST_F(DlgHotKeyTest, TabsSwitchBetweenTheGridAndTheHelpPageOfTheLanguage) {
    const struct {
        int language;
        const char16_t* page;
    } cases[] = {
        {LANG_SIMPLIFIED_CHINESE, u"htmlpage/hotkeyhelppage.html"},
        {LANG_TRADITIONAL_CHINESE, u"htmlpage/hotkeyhelppage_tr.html"},
        {LANG_ENGLISH, u"htmlpage/hotkeyhelppage_en.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
        Dlg dlg;
        bool gridAtStart = false, helpAtStart = true, gridOnHelp = true, helpOnHelp = false, gridBack = false,
             helpBack = true;
        int tabOnHelp = -1, tabBack = -1;
        CString page;
        dlg.script = [&](Dlg& d) {
            gridAtStart = d.m_grid.IsWindowVisible();
            helpAtStart = d.m_helpView.IsWindowVisible();
            const CPoint help = d.m_rcTabs[1].CenterPoint();
            // Mouse messages carry client coordinates, so the centre of the tab's rectangle can be
            // sent as it is.
            d.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(help.x, help.y));
            d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(help.x, help.y));
            gridOnHelp = d.m_grid.IsWindowVisible();
            helpOnHelp = d.m_helpView.IsWindowVisible();
            tabOnHelp = d.m_nCurTab;
            // The page loads while messages are pumped. The location is read after completion, or
            // after 60 seconds at the latest.
            PumpUntil([&] { return d.m_helpView.IsDocumentComplete(); }, 60000);
            page = d.m_helpView.GetLocationURL();
            const CPoint keys = d.m_rcTabs[0].CenterPoint();
            d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(keys.x, keys.y));
            gridBack = d.m_grid.IsWindowVisible();
            helpBack = d.m_helpView.IsWindowVisible();
            tabBack = d.m_nCurTab;
            d.SendMessage(CDlgHotKey::WM_CANCEL_BUTTON);
        };
        dlg.DoModal();
        EXPECT_TRUE(gridAtStart);
        EXPECT_FALSE(helpAtStart);
        EXPECT_FALSE(gridOnHelp);
        EXPECT_TRUE(helpOnHelp);
        EXPECT_EQ(tabOnHelp, 1);
        // A search within the URL is enough, since the full address starts with the test's own
        // folder.
        EXPECT_NE(page.Find(c.page), -1) << CStringToUtf8(page);
        EXPECT_TRUE(gridBack);
        EXPECT_FALSE(helpBack);
        EXPECT_EQ(tabBack, 0);
    }
}

// In each language the list shows every function's name whole, inside its column (the stored record keeps only 19
// characters of it), and the help page names F2 as the list does (the account window the key opens).
TEST_F(DlgHotKeyTest, NamesShowWholeAndTheHelpPageAgreesOnF2) {
    auto& list = CConfig::GetInstance()->m_lstHotKeys;
    // The fixture's records are freed before the list is overwritten; TearDown deletes only what
    // the list holds at the end.
    for (HotKeyRecord* record : list)
        delete record;
    // The names start empty because the loop below fills them again for each language.
    list = {NewRecord(33, u"", u"F7"), NewRecord(45, u"", u"F2")};
    for (const auto& c : kHelpPages) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
        for (HotKeyRecord* record : list) // as the configuration names its records in the language
            SetHotKeyText(record->szName, std::size(record->szName), HotKeyNameForId(record->nId));
        Dlg dlg;
        CString maximise, account;
        int width = 0, room = 0;
        dlg.script = [&](Dlg& d) {
            maximise = d.m_grid.GetItemText(1, 0);
            account = d.m_grid.GetItemText(2, 0);
            CClientDC dc(&d.m_grid);
            // The text is measured in the grid's own font, since a fresh device context has
            // another one selected and would give a different width. The old font goes back in
            // before the context is released.
            CFont* old = d.m_grid.GetFont() ? dc.SelectObject(d.m_grid.GetFont()) : nullptr;
            width = static_cast<int>(dc.GetTextExtent(maximise).cx);
            if (old)
                dc.SelectObject(old);
            room = d.m_grid.GetColumnWidth(0);
            d.SendMessage(CDlgHotKey::WM_CANCEL_BUTTON);
        };
        dlg.DoModal();
        // The record holds a shortened name, so a match with the whole resource text shows that
        // the list does not take it from szName.
        EXPECT_EQ(maximise, LoadResText(2050));
        EXPECT_LT(width, room) << CStringToUtf8(maximise);
        EXPECT_EQ(account, LoadResText(340));
        const std::string html = ReadFile(std::string("htmlpage/") + c.page);
        // Key cell and name cell are searched as one string, so the right name standing next to
        // another key does not pass.
        const std::string f2 = "<td class=\"key\">F2</td><td>" + CStringToUtf8(account) + "</td>";
        EXPECT_NE(html.find(f2), std::string::npos) << "the help page's F2 is not " << CStringToUtf8(account);
    }
}

TEST_F(DlgHotKeyTest, PictureOfBothTabsInBothThemes) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CColorManager::GetInstance()->m_nTheme = theme;
        const CColorManager* colours = CColorManager::GetInstance();
        Dlg dlg;
        Picture keys, help;
        CRect tabs[2], content, ok, cancel, client;
        dlg.script = [&](Dlg& d) {
            PumpFor(60);
            d.GetClientRect(&client);
            tabs[0] = d.m_rcTabs[0];
            tabs[1] = d.m_rcTabs[1];
            content = d.m_rcContent;
            // GetWindowRect answers in screen coordinates; the conversion makes the boxes
            // comparable with the client rectangle.
            d.m_btnOk.GetWindowRect(&ok);
            d.ScreenToClient(&ok);
            d.m_btnCancel.GetWindowRect(&cancel);
            d.ScreenToClient(&cancel);
            keys.Take(d.m_hWnd, theme ? "hotkeys-white" : "hotkeys-black");
            d.ShowTab(1);
            // A complete document is not yet a painted one, hence the extra 300 ms before the
            // picture is taken.
            PumpUntil([&] { return d.m_helpView.IsDocumentComplete(); }, 60000);
            PumpFor(300);
            help.Take(d.m_hWnd, theme ? "hotkeys-help-white" : "hotkeys-help-black");
            d.SendMessage(CDlgHotKey::WM_CANCEL_BUTTON);
        };
        dlg.DoModal();
        ASSERT_GT(keys.width, 0);
        ASSERT_GT(help.width, 0);
        // The tabs are 60 by 25 and touch each other, and the content starts where they end, at y
        // 35. The rectangles below hang on the right and bottom edges of the client area, so they
        // follow the dialog's size.
        EXPECT_EQ(tabs[0], CRect(15, 10, 75, 35));
        EXPECT_EQ(tabs[1], CRect(75, 10, 135, 35));
        EXPECT_EQ(content, CRect(15, 35, client.right - 15, client.bottom - 40));
        EXPECT_EQ(ok, CRect(client.right - 170, client.bottom - 30, client.right - 100, client.bottom - 10));
        EXPECT_EQ(cancel, CRect(client.right - 90, client.bottom - 30, client.right - 20, client.bottom - 10));

        const COLORREF background = colours->GetColor(48);
        const COLORREF strip = colours->GetColor(90);
        const COLORREF current = colours->GetColor(91);
        const COLORREF frame = colours->GetColor(166);
        // The current tab's fill, the other tab in the strip's colour, the outline and the content's frame.
        EXPECT_EQ(keys.At(18, 13), current);
        EXPECT_EQ(keys.At(78, 13), strip);
        EXPECT_EQ(help.At(18, 13), strip);
        EXPECT_EQ(help.At(78, 13), current);
        for (const Picture* pic : {&keys, &help}) {
            EXPECT_EQ(pic->At(5, 5), background);
            EXPECT_EQ(pic->At(40, 10), frame);
            EXPECT_EQ(pic->At(15, 20), frame);
            EXPECT_EQ(pic->At(135, 20), frame);
            // The frame lies just outside the content: x is 14 where the content starts at 15, and
            // on the other sides the exclusive right and bottom edges are the frame's own pixels.
            EXPECT_EQ(pic->At(14, content.bottom - 5), frame);
            EXPECT_EQ(pic->At(content.right, content.top + 50), frame);
            EXPECT_EQ(pic->At(content.left + 50, content.bottom), frame);
            // Both captions are written inside their tabs.
            for (const CRect& tab : tabs) {
                // The fill depends on which tab is current, so it is sampled from the tab itself.
                // The counted area stays one pixel inside, which keeps the outline from passing as
                // ink.
                const COLORREF fill = pic->At(tab.left + 2, tab.top + 2);
                EXPECT_GT(pic->InkIn(CRect(tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom - 1), fill), 10);
            }
        }
        // The grid on the first tab: a row's background right of its key text.
        EXPECT_EQ(keys.At(content.left + 240 + 200, content.top + 25 + 2 * 23 + 12), colours->GetColor(94));
        // The help page's ground on the second tab: white in the light skin, the dark skin's ground in the dark one,
        // its words legible on it.
        const COLORREF page = help.At(content.right - 30, content.bottom - 30);
        EXPECT_EQ(page, theme ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x1A, 0x1A, 0x1A));
        const CRect words(content.left + 10, content.top + 10, content.left + 200, content.top + 40);
        EXPECT_GE(Contrast::OfText(help, words), Contrast::kText) << "the help page's heading";
    }
}

// The hour's period reads in the list and on the help page as the chart's period box and the tool bar name it
// ("60 Min", not "1 Hour"), in each language.
TEST_F(DlgHotKeyTest, TheHourReadsAsTheToolBarNamesIt) {
    constexpr int kHourRecord = 7;  // "5+ENTER"
    constexpr int kHourCommand = 6; // the period box's 60 minutes
    for (const auto& c : kHelpPages) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
        // Looked up by the record's id in the language just set; none of the fixture's records is
        // involved.
        const CString name = HotKeyNameForId(kHourRecord);
        EXPECT_EQ(name, CTitleWnd::PeriodCaption(kHourCommand)) << CStringToUtf8(name);
        const std::string html = ReadFile(std::string("htmlpage/") + c.page);
        const std::string key = "<td class=\"key\">5+ENTER</td><td>";
        const std::size_t row = html.find(key);
        // Has to hold before the position is used: adding the key's length to npos would wrap
        // round to a small, wrong offset.
        ASSERT_NE(row, std::string::npos);
        const std::size_t at = row + key.size();
        // Cuts out the text between the end of the key's markup and the next closing cell tag.
        const std::string cell = html.substr(at, html.find("</td>", at) - at);
        // rfind with position 0 can match only at the start, so this asks whether the cell begins
        // with 60.
        EXPECT_EQ(cell.rfind("60", 0), 0u) << "the help page names the hour " << cell;
    }
}
