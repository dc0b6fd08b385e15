#include <gtest/gtest.h>

#include <cstdlib>

#include "ProgramFolderFixture.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"
#include "textres/TextRes.h"

namespace {

// Language tables in a folder of the test's own; the interface language starts unchosen.
class LangPublicTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        const char* locale = std::getenv("LC_ALL");
        m_savedLocale = locale ? locale : "";
        m_langDir = std::filesystem::temp_directory_path() / ("tessera-lang-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_langDir);
        WriteTable("langGB.txt", "简体");
        WriteTable("langEn.txt", "English");
        CTextRes::SetLangDir(CString(m_langDir.string()));
        CLangPublic::GetInstance()->Clear();
    }

    void TearDown() override {
        CLangPublic::GetInstance()->Clear();
        CTextRes::SetLangDir(CString());
        setenv("LC_ALL", m_savedLocale.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_langDir, ec);
        ProgramFolderFixture::TearDown();
    }

    void WriteTable(const char* name, const char* text) {
        std::ofstream(m_langDir / name, std::ios::binary) << "[strings]\n2022\t" << text << "\n";
    }

    // The language codes posted to the window so far.
    static std::vector<WPARAM> Posted(HWND hWnd) {
        std::vector<WPARAM> codes;
        MSG msg;
        while (PeekMessage(&msg, hWnd, WM_DATA_NOTIFY, WM_DATA_NOTIFY, PM_REMOVE))
            codes.push_back(msg.wParam);
        return codes;
    }

    std::filesystem::path m_langDir;
    std::string m_savedLocale;
};

class PlainWnd : public CWnd {
public:
    bool Make() { return CreateEx(0, u"Static", u"", 0, 0, 0, 10, 10, nullptr, 0) != FALSE; }
};

} // namespace

TEST_F(LangPublicTest, StartingLanguageComesFromUserIniOrTheCodePage) {
    WriteTable("langBig5.txt", "繁體");
    struct Case {
        const char* userIni;
        const char* locale;
        int type;
    } cases[] = {
        {"", "zh_CN.UTF-8", 0},                   // no nLang: code page 936 gives simplified Chinese
        {"", "zh_TW.UTF-8", 1},                   // any other code page gives traditional Chinese
        {"", "C.UTF-8", 1},                       // ... never English
        {"[INFO]\nnLang=2\n", "zh_TW.UTF-8", 2},  // a stored type is taken
        {"[INFO]\nnLang=-1\n", "zh_CN.UTF-8", 0}, // out of range: the code-page rule
    };
    for (const Case& k : cases) {
        CLangPublic::GetInstance()->Clear();
        WriteFile("UserData/User.ini", k.userIni);
        setenv("LC_ALL", k.locale, 1);
        EXPECT_TRUE(CLangPublic::GetInstance()->Init());
        EXPECT_EQ(CLangPublic::GetInstance()->m_nLangType, k.type) << k.userIni << " " << k.locale;
    }
}

TEST_F(LangPublicTest, SwitchLoadsTheTableTellsTheTextLibraryAndNotifies) {
    PlainWnd wnd;
    ASSERT_TRUE(wnd.Make());
    CLangPublic* lang = CLangPublic::GetInstance();
    lang->AddWnd(wnd.GetSafeHwnd());
    EXPECT_EQ(LoadResText(2022), CString()); // no table yet

    EXPECT_TRUE(lang->SetLanguage(2));
    EXPECT_EQ(lang->m_nLangType, 2);
    EXPECT_EQ(g_nLangType, 2);
    EXPECT_EQ(CTextRes::GetInstance()->GetLangType(), 2);
    EXPECT_EQ(LoadResText(2022), CString(u"English"));
    EXPECT_EQ(Posted(wnd), (std::vector<WPARAM>{LANG_CODE_CHANGED}));

    EXPECT_TRUE(lang->SetLanguage(2)); // already in force: nothing happens
    EXPECT_TRUE(Posted(wnd).empty());

    EXPECT_FALSE(lang->SetLanguage(1)); // traditional Chinese table missing: the language stays
    EXPECT_FALSE(lang->SetLanguage(5));
    EXPECT_EQ(lang->m_nLangType, 2);
    EXPECT_EQ(LoadResText(2022), CString(u"English"));
    EXPECT_TRUE(Posted(wnd).empty());
    EXPECT_EQ(LoadResText(999999), CString());
}

// The trader's choice is the next start's language; a switch the program makes (a start, a login link) stores nothing,
// and a choice that cannot be switched to leaves the stored one.
TEST_F(LangPublicTest, AChoiceIsStoredForTheNextStartAndNothingElseIs) {
    WriteFile("UserData/User.ini", "[INFO]\nLastEnv=demo\n");
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    const auto stored = [this] { return ReadFile("UserData/User.ini"); };
    CLangPublic* lang = CLangPublic::GetInstance();
    ASSERT_TRUE(lang->Init());
    ASSERT_TRUE(lang->SetLanguage(2));
    EXPECT_EQ(stored(), "[INFO]\nLastEnv=demo\n");

    EXPECT_TRUE(lang->ChooseLanguage(0));
    EXPECT_NE(stored().find("nLang=0"), std::string::npos) << stored();
    EXPECT_FALSE(lang->ChooseLanguage(5)); // no such language: nothing switched, nothing stored
    EXPECT_EQ(lang->m_nLangType, 0);
    EXPECT_NE(stored().find("nLang=0"), std::string::npos) << stored();
    EXPECT_TRUE(lang->ChooseLanguage(2));
    const std::string chosen = stored();
    EXPECT_NE(chosen.find("nLang=2"), std::string::npos) << chosen;
    EXPECT_NE(chosen.find("LastEnv=demo"), std::string::npos) << chosen;

    // The next start, on a simplified-Chinese desktop: English.
    lang->Clear();
    ASSERT_TRUE(CLangPublic::GetInstance()->Init());
    EXPECT_EQ(CLangPublic::GetInstance()->m_nLangType, 2);
    EXPECT_EQ(stored(), chosen);
}

TEST_F(LangPublicTest, OnlySimplifiedChineseWhenTheClientSaysSo) {
    WriteFile("config/qdclt.ini", "[FUNCCTL]\nonlychsimple=1\n");
    CLangPublic* lang = CLangPublic::GetInstance();
    EXPECT_TRUE(lang->SetLanguage(2));
    EXPECT_EQ(lang->m_nLangType, 0);
    EXPECT_EQ(LoadResText(2022), CString(u"简体"));
}

// The dictionary names products in the interface's language, at once on a switch; the header click's mode 2 gives
// English names under a Chinese interface, and a click back the Chinese ones.
TEST_F(LangPublicTest, DictionaryNamesFollowTheLanguageAndTheProductNameMode) {
    auto info = std::make_unique<SymbolInfo>();
    std::copy_n(u"黄金", 3, info->szNameGB);
    std::copy_n(u"Gold", 5, info->szNameEn);
    CDict& dict = CData::GetInstance()->m_dict;
    dict.m_mapSymbols[101] = std::move(info);
    CConfig* config = CConfig::GetInstance();
    const int mode = config->m_nNameMode;
    config->m_nNameMode = 0;
    SymbolInfo got;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
    ASSERT_TRUE(dict.GetCodeInfo(101, got));
    EXPECT_EQ(CString(got.szName), CString(u"Gold"));
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    ASSERT_TRUE(dict.GetCodeInfo(101, got));
    EXPECT_EQ(CString(got.szName), CString(u"黄金"));
    config->CycleNameMode(); // to the English names
    ASSERT_TRUE(dict.GetCodeInfo(101, got));
    EXPECT_EQ(CString(got.szName), CString(u"Gold"));
    config->CycleNameMode(); // back to the Chinese names
    ASSERT_TRUE(dict.GetCodeInfo(101, got));
    EXPECT_EQ(CString(got.szName), CString(u"黄金"));
    config->m_nNameMode = mode;
    dict.m_mapSymbols.erase(101);
}

TEST_F(LangPublicTest, MenusComeFromTheTableInForce) {
    std::ofstream(m_langDir / "langEn.txt", std::ios::binary)
        << "[strings]\n2022\tEnglish\n[menu 157]\nPOPUP\tChart\n  ITEM\t33416\tParameters\n  SEPARATOR\n"
           "  POPUP\tMore\tgrayed\n    ITEM\t33415\tDelete\tchecked\n  END\nEND\n";
    // A table an earlier test of this process read stays loaded: pointing the library elsewhere and back reads it
    // again with the menus.
    CTextRes::SetLangDir(CString());
    CTextRes::SetLangDir(CString(m_langDir.string()));
    EXPECT_EQ(LoadLangMenu(157), nullptr); // no table in force
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
    EXPECT_EQ(LoadLangMenu(999), nullptr);
    CMenu* menu = LoadLangMenu(157);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 1);
    CMenu* popup = menu->GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_EQ(popup->GetMenuItemID(0), 33416u);
    CString text;
    popup->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString(u"Parameters"));
    EXPECT_NE(popup->GetMenuState(2, MF_BYPOSITION) & MF_GRAYED, 0u);
    CMenu* more = popup->GetSubMenu(2);
    ASSERT_NE(more, nullptr);
    EXPECT_NE(more->GetMenuState(33415, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // Loading the number again replaces the previous menu, which is destroyed.
    const HMENU first = menu->GetSafeHmenu();
    CMenu* again = LoadLangMenu(157);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(IsMenu(first));
    EXPECT_TRUE(IsMenu(again->GetSafeHmenu()));
}

TEST_F(LangPublicTest, StoreWordsShowInTheLanguageInForceAndAreStoredAsTheyCame) {
    const char* tables[][2] = {{"langGB.txt", "64801\t趋势型\n64807\t平滑异同移动平均线\n"},
                               {"langBig5.txt", "64801\t趨勢型\n64807\t平滑異同移動平均線\n"},
                               {"langEn.txt", "64801\tTrend\n64807\tMoving Average Convergence Divergence\n"}};
    for (const auto& [name, texts] : tables)
        std::ofstream(m_langDir / name, std::ios::binary) << "[strings]\n2022\tx\n" << texts;
    CTextRes::SetLangDir(CString());
    CTextRes::SetLangDir(CString(m_langDir.string()));
    const struct {
        int language;
        const char16_t* group;
        const char16_t* description;
    } cases[] = {
        {LANG_SIMPLIFIED_CHINESE, u"趋势型", u"平滑异同移动平均线"},
        {LANG_TRADITIONAL_CHINESE, u"趨勢型", u"平滑異同移動平均線"},
        {LANG_ENGLISH, u"Trend", u"Moving Average Convergence Divergence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
        EXPECT_EQ(LoadStoreWord(u"趋势型"), CString(c.group));
        EXPECT_EQ(LoadStoreWord(u"平滑异同移动平均线"), CString(c.description));
        // A word the user wrote shows and is kept as written.
        EXPECT_EQ(LoadStoreWord(u"我的指标"), CString(u"我的指标"));
        EXPECT_EQ(StoredStoreWord(u"我的指标"), CString(u"我的指标"));
        EXPECT_EQ(LoadStoreWord(u""), CString());
        // What the window showed, or typed in its language, goes back to the store's own form.
        EXPECT_EQ(StoredStoreWord(c.group), CString(u"趋势型"));
        EXPECT_EQ(StoredStoreWord(c.description), CString(u"平滑异同移动平均线"));
    }
}
