/*
 * Checks that the text tables and menus of the three interface languages load, agree with each
 * other and follow a change of language or folder. Table points CTextRes at the folder in the
 * source tree and fetches one table; small recursive helpers walk the menu trees so that tests can
 * compare or edit them. One test parses a small file of its own instead, and another collects the
 * numbers to look up from the program's sources. The folder, the language and the log sink outlive
 * a single test, so tests set what they need and do not count on the run order.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatformLog.h"
#include "platform/Encoding.h"
#include "textres/LangTable.h"
#include "textres/TextRes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kLangDir = fs::path(TESSERA_SOURCE_DIR) / "runtime" / "files" / "lang";

// The folder is set on every call because it is static state that another test may have left
// pointing elsewhere. The table belongs to CTextRes; callers only borrow the pointer.
const CLangTable* Table(int type) {
    CTextRes::SetLangDir(CString(kLangDir.string()));
    return CTextRes::GetInstance()->GetTable(type);
}

// The ids of a menu, depth first, with "P" for a popup and "S" for a separator: the shape the menu code relies on.
void Shape(const std::vector<LangMenuItem>& items, std::string& out) {
    for (const LangMenuItem& item : items) {
        if (item.IsSeparator()) {
            // A popup holding item 10 and a separator gives "P( 10 S ) ". Texts, flags and a
            // popup's own number stay out, so tables in different languages can give equal
            // strings.
            out += "S ";
        } else if (item.IsPopup()) {
            out += "P( ";
            Shape(item.vecSubItems, out);
            out += ") ";
        } else {
            out += std::to_string(item.nID) + " ";
        }
    }
}

// Searches depth first. The numbers of popups and separators are not compared, since only a plain
// item stands for a command.
bool HasCommand(const std::vector<LangMenuItem>& items, UINT id) {
    for (const LangMenuItem& item : items) {
        if ((!item.IsPopup() && !item.IsSeparator() && item.nID == id) || HasCommand(item.vecSubItems, id))
            return true;
    }
    return false;
}

bool RemoveCommand(std::vector<LangMenuItem>& items, UINT id) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!it->IsPopup() && !it->IsSeparator() && it->nID == id) {
            // The erase invalidates the iterator, so the function returns at once. Only the first
            // match goes, and a popup emptied this way stays in its list.
            items.erase(it);
            return true;
        }
        if (RemoveCommand(it->vecSubItems, id))
            return true;
    }
    return false;
}

// Each position counts in the list as the earlier removals left it: {21, 21} takes out the items
// first at 21 and 22, while falling positions do not disturb each other. A position past the end
// stops this helper only; the calling test goes on.
void RemoveAt(std::vector<LangMenuItem>& items, std::initializer_list<int> positions) {
    for (int pos : positions) {
        ASSERT_LT(pos, static_cast<int>(items.size()));
        items.erase(items.begin() + pos);
    }
}

// The sink is a plain function without a context argument, so the captured lines need a place
// outside the test.
std::vector<std::string> g_tableLog;
void CaptureTableLog(int, const char* line) {
    g_tableLog.push_back(line);
}

TEST(TextTables, EveryLanguageHasTheSameNumbersAndMenuShapes) {
    // Read the shipped tables afresh: they must load without a single complaint.
    CTextRes::SetLangDir(CString());
    g_tableLog.clear();
    // Installed after the folder change above, so that only what the three Table calls log is
    // counted.
    SetPlatformLogSink(&CaptureTableLog);
    for (int type : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN})
        Table(type);
    SetPlatformLogSink(nullptr);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_tableLog.empty()) << g_tableLog.front();
    const CLangTable* gb = Table(LANG_TYPE_GB);
    ASSERT_TRUE(gb && gb->IsLoaded());
    for (int type : {LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        const CLangTable* other = Table(type);
        ASSERT_TRUE(other && other->IsLoaded());
        // Comparing whole sets catches a number missing on either side. Both other languages are
        // held against GB, so all three agree when this passes.
        std::set<UINT> a, b;
        for (const auto& [id, text] : gb->Strings())
            a.insert(id);
        for (const auto& [id, text] : other->Strings()) {
            b.insert(id);
            EXPECT_FALSE(text.IsEmpty()) << "empty text " << id << " in language " << type;
        }
        EXPECT_EQ(a, b) << "language " << type;
        for (UINT menu : {105u, 157u, 181u, 183u, 184u}) {
            // GetMenu gives null for a number the table lacks, so both results are checked before
            // Shape dereferences them.
            ASSERT_TRUE(gb->GetMenu(menu)) << menu;
            ASSERT_TRUE(other->GetMenu(menu)) << menu;
            std::string shapeA, shapeB;
            Shape(*gb->GetMenu(menu), shapeA);
            Shape(*other->GetMenu(menu), shapeB);
            EXPECT_EQ(shapeA, shapeB) << "menu " << menu << " language " << type;
        }
    }
}

// The chart host and the quote report edit these menus by position; the positions must land where they expect.
TEST(TextTables, ContextMenusHaveTheItemsAtThePositionsTheirEditorsUse) {
    // Only the GB table is walked here; the shape test above ties the menus of the other languages
    // to it.
    const CLangTable* gb = Table(LANG_TYPE_GB);
    ASSERT_TRUE(gb && gb->GetMenu(105) && gb->GetMenu(183) && gb->GetMenu(184) && gb->GetMenu(157));
    // K-line chart (105).
    std::vector<LangMenuItem> k = gb->GetMenu(105)->at(0).vecSubItems;
    // The list is a copy, so the edits leave the shared table as it is. Their order matters: each
    // position below is valid only after the steps before it.
    ASSERT_GT(k.size(), 10u);
    EXPECT_TRUE(k[10].IsPopup()); // indicator submenu
    ASSERT_TRUE(RemoveCommand(k, 33347));
    // Removes two neighbours: once the item at 21 is gone, the next one slides into its place.
    RemoveAt(k, {21, 21});
    ASSERT_GT(k.size(), 15u);
    ASSERT_TRUE(k[15].IsPopup()); // pane count
    for (UINT id = 33324; id <= 33330; ++id)
        EXPECT_TRUE(HasCommand(k[15].vecSubItems, id)) << id;
    // The result is ignored, so a menu without this command passes too.
    RemoveCommand(k, 33380);
    // The guard keeps resize a pure cut; on a shorter list it would append default items.
    if (k.size() > 20)
        k.resize(20);
    for (UINT id : {33350u, 33443u, 33442u})
        RemoveCommand(k, id);
    // The positions fall, so each one means the place the item had before this line.
    RemoveAt(k, {14, 13, 12, 10, 9, 8, 4, 2});
    int popups = 0;
    // Counts the top level only; popups inside popups do not add to the number.
    for (const LangMenuItem& item : k)
        popups += item.IsPopup() ? 1 : 0;
    EXPECT_GE(popups, 5); // periods, styles, indicators, scale, panes survive
    EXPECT_TRUE(HasCommand(k, 33688));
    EXPECT_TRUE(HasCommand(k, 32891));

    // Time-sharing chart (184).
    std::vector<LangMenuItem> f = gb->GetMenu(184)->at(0).vecSubItems;
    ASSERT_GT(f.size(), 6u);
    ASSERT_TRUE(f[6].IsPopup());
    // Traced by starting positions: 13 and 14 go first, then 11 down to 6, then 2 and 0. That
    // leaves 1, 3, 4, 5, 12, 15, 16 and on, so the final 5 removes 15. The popup asserted at 6 is
    // among those removed, and the one expected at 3 below started at 5.
    RemoveAt(f, {13, 13, 11, 10, 9, 8, 7, 6, 2, 0, 5});
    ASSERT_GT(f.size(), 3u);
    ASSERT_TRUE(f[3].IsPopup());
    // The number that opens the range looked for in the pane count popup of menu 105, so this
    // shows which popup was left at position 3.
    EXPECT_EQ(f[3].vecSubItems.at(0).nID, 33324u);
    for (UINT id = 33340; id <= 33346; ++id)
        EXPECT_TRUE(HasCommand(f, id)) << id;

    // Tick chart (183).
    std::vector<LangMenuItem> t = gb->GetMenu(183)->at(0).vecSubItems;
    ASSERT_GT(t.size(), 5u);
    ASSERT_TRUE(t[5].IsPopup());
    // By starting positions, 12, 13, 10 down to 5, 2 and 0 go first, leaving 1, 3, 4, 11, 14, 15,
    // 16, 17 and on. The closing 5, 5, 4 then take 15, 16 and 14, so the popup expected at 2 below
    // started at 4.
    RemoveAt(t, {12, 12, 10, 9, 8, 7, 6, 5, 2, 0, 5, 5, 4});
    ASSERT_GT(t.size(), 2u);
    ASSERT_TRUE(t[2].IsPopup());
    EXPECT_EQ(t[2].vecSubItems.at(0).nID, 33324u);
    EXPECT_TRUE(HasCommand(t, 33231));

    // Selected indicator (157) and the quote report (181).
    for (UINT id : {33415u, 33416u, 33417u})
        EXPECT_TRUE(HasCommand(gb->GetMenu(157)->at(0).vecSubItems, id)) << id;
    // Menu 181 is not part of the assertion at the top of the test, so it is checked before it is
    // dereferenced.
    ASSERT_TRUE(gb->GetMenu(181));
    for (UINT id : {50001u, 50002u, 50003u, 50006u, 50007u, 50008u, 50009u, 50010u, 50012u, 33229u, 33230u})
        EXPECT_TRUE(HasCommand(gb->GetMenu(181)->at(0).vecSubItems, id)) << id;
}

// Takes the captions of popups as well as those of the items below them, so no level of the menu
// escapes the word check.
void MenuTexts(const std::vector<LangMenuItem>& items, std::vector<CString>& out) {
    for (const LangMenuItem& item : items) {
        out.push_back(item.strText);
        MenuTexts(item.vecSubItems, out);
    }
}

// The traditional table is generated with Taiwan vocabulary; a text added by hand with mainland words, or with a
// word the conversion is known to get wrong here, shows up as a failure that names the number.
TEST(TextTables, TraditionalTableUsesTaiwanWords) {
    const CLangTable* big5 = Table(LANG_TYPE_BIG5);
    ASSERT_TRUE(big5 && big5->IsLoaded());
    // The first member is searched for as a substring, so a single character matches inside longer
    // words too. The second only appears in the failure message.
    const struct {
        const char16_t* wrong;
        const char* wanted;
    } kWords[] = {
        {u"服務器", "伺服器"}, {u"賬", "帳"},       {u"登錄", "登入"},       {u"默認", "預設"},
        {u"網絡", "網路"},     {u"爲", "為"},       {u"程式碼", "代碼"},     {u"引數", "參數"},
        {u"菜單", "選單"},     {u"最多隻", "最多只"},
    };
    // Each text travels with a label, so a failure says where it came from: the text number, or
    // the menu number for menu items.
    std::vector<std::pair<std::string, CString>> texts;
    for (const auto& [id, text] : big5->Strings())
        texts.emplace_back("text " + std::to_string(id), text);
    for (UINT menu : {105u, 157u, 181u, 183u, 184u}) {
        ASSERT_TRUE(big5->GetMenu(menu)) << menu;
        std::vector<CString> items;
        MenuTexts(*big5->GetMenu(menu), items);
        for (const CString& text : items)
            texts.emplace_back("menu " + std::to_string(menu), text);
    }
    for (const auto& [where, text] : texts)
        for (const auto& word : kWords)
            EXPECT_EQ(text.Find(word.wrong), -1)
                << where << " has a mainland word where Taiwan writes " << word.wanted
                << ": run tools/texts/make-big5.py";
    // The vocabulary really is Taiwan's, not just free of the listed words.
    EXPECT_NE(big5->GetString(33656).Find(u"伺服器"), -1);
    EXPECT_NE(big5->GetString(7021).Find(u"登入"), -1);
}

TEST(TextRes, SwitchingTheLanguageChangesTheTexts) {
    CTextRes::SetLangDir(CString(kLangDir.string()));
    CTextRes* res = CTextRes::GetInstance();
    res->SetLangType(LANG_TYPE_GB);
    // Compared with a bare 0, and further down with a bare 2, which also pins the values of the
    // language constants.
    EXPECT_EQ(res->GetLangType(), 0);
    CString gb = res->LoadStringW(2022, 1);
    res->SetLangType(LANG_TYPE_BIG5);
    CString big5 = res->LoadStringW(2022, 1);
    res->SetLangType(LANG_TYPE_EN);
    CString en = res->LoadStringW(2022, 1);
    EXPECT_EQ(res->GetLangType(), 2);
    EXPECT_EQ(gb, CString(u"5分钟"));
    EXPECT_EQ(big5, CString(u"5分鐘"));
    // The English wording is left open: it must exist and differ from the GB text.
    EXPECT_FALSE(en.IsEmpty());
    EXPECT_NE(en, gb);
    // A number the tables lack, and a language type that does not exist.
    EXPECT_TRUE(res->LoadStringW(65535, 1).IsEmpty());
    res->SetLangType(7);
    // The unknown type 7 is ignored and English, set before it, stays in force; there is no fall
    // back to the first language.
    EXPECT_EQ(res->GetLangType(), 2);
    res->SetLangType(LANG_TYPE_GB);
    // Tables that cannot be read give empty texts, not a failure; a table handed out before stays the same object
    // and follows the folder (the interface language keeps the pointer).
    const CLangTable* held = res->GetTable(LANG_TYPE_GB);
    CTextRes::SetLangDir(u"/nonexistent-folder");
    // This text was found earlier in the test, so an empty result shows that a new folder also
    // drops what was already loaded.
    EXPECT_TRUE(res->LoadStringW(2022, 1).IsEmpty());
    EXPECT_EQ(res->GetTable(LANG_TYPE_GB), held);
    EXPECT_FALSE(held->IsLoaded());
    EXPECT_TRUE(held->GetString(2022).IsEmpty());
    CTextRes::SetLangDir(CString(kLangDir.string()));
    // Read through the old pointer without another GetTable call: the held table fills again once
    // the folder is readable.
    EXPECT_EQ(held->GetString(2022), CString(u"5分钟"));
    CTextRes::SetLangDir(CString());
}

std::vector<std::string> g_log;
void Capture(int, const char* line) {
    g_log.push_back(line);
}

TEST(LangTable, ReadsEscapesAndMenusAndSkipsBadLines) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tessera-lang-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path file = fs::path(tmpl) / "langTest.txt";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before Load opens it. Binary mode keeps the mix of CRLF and LF line ends as written.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF# a table\r\n"
                                             "[strings]\r\n"
                                             "100\tline one\\nline two\\t\\\\end\r\n"
                                             "101\t  leading blanks kept\n"
                                             "100\tsecond copy of 100\n"
                                             "abc\tnot a number\n"
                                             "102 no tab\n"
                                             "70000\ttoo big for a resource number\n"
                                             "103\t"
                                          << std::string(1100, 'x')
                                          << "\n"
                                             "[menu 7]\n"
                                             "POPUP\tTop\n"
                                             "  ITEM\t10\tOne(&O)\tchecked\n"
                                             "  SEPARATOR\n"
                                             "  POPUP\tSub\tgrayed\n"
                                             "    ITEM\t11\tTwo\n"
                                             "  END\n"
                                             "  ITEM\tx\tbad id\n"
                                             "END\n"
                                             "[menu 7]\n"
                                             "ITEM\t12\tignored: repeated menu\n"
                                             "[other]\n";
    g_log.clear();
    SetPlatformLogSink(&Capture);
    CLangTable table;
    ASSERT_TRUE(table.Load(CString(file.string())));
    SetPlatformLogSink(nullptr);

    // In the file the escapes are a backslash and a letter, or two backslashes; they become a
    // newline, a tab and one backslash. The carriage return is gone, and the first copy of 100
    // wins over the second.
    EXPECT_EQ(table.GetString(100), CString(u"line one\nline two\t\\end"));
    EXPECT_EQ(table.GetString(101), CString(u"  leading blanks kept"));
    // The text of 1100 characters is cut to the limit, not dropped.
    EXPECT_EQ(table.GetString(103).GetLength(), LANG_TEXT_MAX_CHARS);
    EXPECT_FALSE(table.HasString(102));
    // Left are 100, 101 and 103; the lines with abc, 102 and 70000 add nothing.
    EXPECT_EQ(table.Strings().size(), 3u);
    EXPECT_GE(g_log.size(), 7u); // each bad line named
    const std::vector<LangMenuItem>* menu = table.GetMenu(7);
    ASSERT_TRUE(menu);
    // The second [menu 7] holds item 12 at the top level; a size of 1 shows it was not appended.
    ASSERT_EQ(menu->size(), 1u);
    const LangMenuItem& top = menu->at(0);
    EXPECT_TRUE(top.IsPopup());
    // Item 10, the separator and the Sub popup. The item with the bad id is left out without
    // ending the menu around it.
    ASSERT_EQ(top.vecSubItems.size(), 3u);
    EXPECT_EQ(top.vecSubItems[0].nID, 10u);
    EXPECT_EQ(top.vecSubItems[0].strText, CString(u"One(&O)"));
    EXPECT_TRUE(top.vecSubItems[0].nFlags & LANGMENU_CHECKED);
    EXPECT_TRUE(top.vecSubItems[1].IsSeparator());
    EXPECT_TRUE(top.vecSubItems[2].IsPopup());
    EXPECT_TRUE(top.vecSubItems[2].nFlags & LANGMENU_GRAYED);
    EXPECT_EQ(top.vecSubItems[2].vecSubItems.at(0).nID, 11u);
    EXPECT_EQ(table.GetMenu(8), nullptr);

    // A failed Load leaves an object that can still be asked and answers with empty texts.
    CLangTable missing;
    EXPECT_FALSE(missing.Load(CString((fs::path(tmpl) / "none.txt").string())));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_TRUE(missing.GetString(100).IsEmpty());
    fs::remove_all(tmpl);
}

// Every literal text number the program passes to LoadResText, LoadLangText or CTextRes::LoadStringW must be in
// all three tables. The program's sources are read as they are, so a new call with a missing number fails here.
TEST(TextTables, EveryTextNumberUsedByTheProgramResolvesInAllLanguages) {
    // Matches only a plain decimal number followed by a comma or a closing bracket:
    // LoadResText(2022, 1) yields 2022, while a call with a variable or a sum as its first
    // argument is passed over.
    const std::regex call(R"((LoadResText|LoadLangText|LoadStringW)\s*\(\s*(\d+)\s*[,)])");
    std::vector<std::pair<UINT, std::string>> used;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TESSERA_SOURCE_DIR) / "src")) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        // The file is read as one string, so a call broken across lines still matches. The string
        // must outlive the iterators below, which point into it.
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), call), end; it != end; ++it)
            used.emplace_back(static_cast<UINT>(std::stoul((*it)[2].str())), entry.path().filename().string());
    }
    for (int type : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        const CLangTable* table = Table(type);
        ASSERT_TRUE(table && table->IsLoaded());
        // Repeated numbers are kept, so each file that uses a missing one is named.
        for (const auto& [id, where] : used)
            EXPECT_TRUE(table->HasString(id)) << "text " << id << " (" << where << ") missing in language " << type;
    }
    // Puts the number of calls found into the test report, repeats included, which shows how much
    // the scan covered.
    RecordProperty("TextNumbersUsed", static_cast<int>(used.size()));
}

} // namespace
