#include "ui/skin/KBWizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/wnd/Keyboard.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"

namespace {

template <std::size_t N> void SetText(char16_t (&field)[N], const char16_t* text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    for (std::size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = text[i];
}

void AddSymbol(int id, const char16_t* code, const char16_t* name) {
    auto info = std::make_unique<SymbolInfo>();
    info->nCodeId = id;
    SetText(info->szCode, code);
    SetText(info->szName, name);
    SetText(info->szNameGB, name);
    CData::GetInstance()->m_dict.m_mapSymbols[id] = std::move(info);
}

// The dialog that hosts the wizard: records the confirmations.
class HostWnd : public ParentWnd {};

class KBWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_nLang = g_nLangType;
        g_nLangType = LANG_SIMPLIFIED_CHINESE;
        CDict& dict = CData::GetInstance()->m_dict;
        dict.m_mapSymbols.clear();
        AddSymbol(101, u"XAUUSD", u"现货黄金");
        AddSymbol(102, u"XAGUSD", u"现货白银");
        AddSymbol(103, u"AU(T+D)", u"黄金延期");
        AddSymbol(104, u"LLG", u"伦敦金");
        AddSymbol(105, u"1810", u"长江单号");
        AddSymbol(106, u"USDJPY", u"美元 日元");
        for (int i = 0; i < 20; ++i) {
            CString code;
            code.Format(u"9Q%c", static_cast<char16_t>(u'A' + i));
            AddSymbol(200 + i, code.GetString(), u"测试品种");
        }

        auto* formula = new CFormularContent;
        formula->m_strName = u"1810X";
        formula->m_strDescription = u"测试指标";
        CData::GetInstance()->m_kline.m_listFormula.AddFormula(formula);
        auto* rsi = new CFormularContent;
        rsi->m_strName = u"RSI1";
        rsi->m_strDescription = u"相对强弱";
        CData::GetInstance()->m_kline.m_listFormula.AddFormula(rsi);

        m_hotKey = new HotKeyRecord;
        m_hotKey->nId = 2;
        SetHotKeyText(m_hotKey->szName, 20, u"一分钟线");
        SetHotKeyText(m_hotKey->szKey, 40, u"1+ENTER");
        CConfig::GetInstance()->m_lstHotKeys.push_back(m_hotKey);

        // Every product listed, whatever the trade side knows (the rule itself is tested apart).
        CKBWizard::SetQuoteFormatRule([](const std::string&, CKBItem& item, int) {
            item.m_nShow = 1;
            return true;
        });
        RegisterResourceImages(); // the program does this at start-up
        ASSERT_TRUE(host.CreatePopup(CRect(0, 0, 170, 230)));
        ASSERT_EQ(wizard.Create(CRect(0, 0, 170, 230), &host), 1);
        // Typed over a chart: its hot keys and indicators act there.
        m_savedTargets = GetHotKeyTargets();
        ServeWindowOfType(BUSINESS_WND_KLINE);
    }
    void ServeWindowOfType(int nType) {
        HotKeyTargets& targets = GetHotKeyTargets();
        targets.hMainWnd = host.m_hWnd;
        targets.getActiveBusinessWnd = [this] { return host.m_hWnd; };
        targets.getActiveBusinessType = [nType] { return nType; };
    }
    void TearDown() override {
        GetHotKeyTargets() = m_savedTargets;
        CKBWizard::SetQuoteFormatRule(nullptr);
        wizard.DestroyWindow();
        host.DestroyWindow();
        CConfig::GetInstance()->m_lstHotKeys.remove(m_hotKey);
        delete m_hotKey;
        CData::GetInstance()->m_kline.m_listFormula.RemoveAll();
        CData::GetInstance()->m_dict.m_mapSymbols.clear();
        g_nLangType = m_nLang;
    }

    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < wizard.m_list.GetItemCount(); ++i)
            rows.push_back(CStringToUtf8(wizard.m_list.GetItemText(i, 0)));
        return rows;
    }
    void Type(const char16_t* text) {
        host.ShowWindow(SW_SHOW);
        wizard.SetInputText(text);
    }
    void Key(UINT vk) {
        MSG msg{wizard.m_edit.m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
        wizard.PreTranslateMessage(&msg);
    }

    HostWnd host;
    CKBWizard wizard;
    HotKeyRecord* m_hotKey = nullptr;
    int m_nLang = 0;
    HotKeyTargets m_savedTargets;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(KBWizardTest, HotKeysThenFormulasThenProducts) {
    Type(u"1");
    EXPECT_EQ(Rows(), (Strings{"一分钟线", "1810X", "RSI1", "1810"}));
    EXPECT_EQ(wizard.m_list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(wizard.GetSelState(), -1);
    EXPECT_EQ(wizard.GetSelText(), u"一分钟线");
    EXPECT_EQ(wizard.m_list.GetItemText(1, 1), u"测试指标");
    EXPECT_EQ(wizard.m_list.GetColumnWidth(1), CKBWizard::kNameWidthFew);

    // A row whose code equals the typed text is selected.
    Type(u"1810");
    EXPECT_EQ(Rows(), (Strings{"1810X", "1810"}));
    EXPECT_EQ(wizard.GetSelState(), 1);
    EXPECT_EQ(wizard.GetSelItem(), 105u);
    EXPECT_EQ(wizard.GetSelText(), u""); // a product row has no command text
    Key(VK_UP);
    EXPECT_EQ(wizard.GetSelState(), 0);
    EXPECT_EQ(wizard.GetSelText(), u"1810X");

    // Many entries narrow the name column.
    Type(u"9Q");
    EXPECT_EQ(wizard.m_list.GetItemCount(), 20);
    EXPECT_EQ(wizard.m_list.GetColumnWidth(1), CKBWizard::kNameWidthMany);
}

// Over a quote list only what acts there is offered: no chart period (D and Enter, 1 and Enter), no indicator; the
// main window's functions and the products are.
TEST_F(KBWizardTest, OverAQuoteListOnlyWhatActsThereIsOffered) {
    HotKeyRecord customPeriod;
    customPeriod.nId = 13;
    SetHotKeyText(customPeriod.szName, 20, u"任意周期");
    SetHotKeyText(customPeriod.szKey, 40, u"D+ENTER");
    HotKeyRecord pageSetting; // a main-window function given a letter key by the user
    pageSetting.nId = 35;
    SetHotKeyText(pageSetting.szName, 20, u"系统设置");
    SetHotKeyText(pageSetting.szKey, 40, u"D+F+ENTER");
    CConfig::GetInstance()->m_lstHotKeys.push_back(&customPeriod);
    CConfig::GetInstance()->m_lstHotKeys.push_back(&pageSetting);
    AddSymbol(301, u"DXY", u"美元指数");
    // The rows that are no product, in order; every product row comes after them.
    const auto commandRows = [&] {
        Strings rows;
        for (int i = 0; i < wizard.m_list.GetItemCount(); ++i) {
            const DWORD_PTR data = wizard.m_list.GetItemData(i);
            if (data == CKBWizard::kHotKeyRow || data == CKBWizard::kFormulaRow) {
                EXPECT_EQ(static_cast<int>(rows.size()), i) << "a command after a product";
                rows.push_back(CStringToUtf8(wizard.m_list.GetItemText(i, 0)));
            }
        }
        return rows;
    };
    const struct {
        int type;
        const char16_t* typed;
        Strings commands;
        std::string first;
    } cases[] = {
        {BUSINESS_WND_KLINE, u"d", {"任意周期", "系统设置"}, "任意周期"},
        {BUSINESS_WND_REPORT, u"d", {"系统设置"}, "系统设置"},
        {BUSINESS_WND_TICK, u"d", {"系统设置"}, "系统设置"},
        {BUSINESS_WND_KLINE, u"1", {"一分钟线", "1810X", "RSI1"}, "一分钟线"},
        {BUSINESS_WND_REPORT, u"1", {}, "1810"},
        {BUSINESS_WND_REPORT, u"dxy", {}, "DXY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + CStringToUtf8(CString(c.typed)));
        ServeWindowOfType(c.type);
        Type(u"");
        Type(c.typed);
        EXPECT_EQ(commandRows(), c.commands);
        EXPECT_EQ(CStringToUtf8(wizard.m_list.GetItemText(0, 0)), c.first);
        EXPECT_EQ(wizard.m_list.GetNextItem(-1, LVNI_SELECTED), 0) << "the first row is not selected";
    }
    // No business window active: only the main window's functions.
    GetHotKeyTargets().getActiveBusinessWnd = nullptr;
    Type(u"");
    Type(u"d");
    EXPECT_EQ(commandRows(), Strings{"系统设置"});
    CConfig::GetInstance()->m_lstHotKeys.remove(&customPeriod);
    CConfig::GetInstance()->m_lstHotKeys.remove(&pageSetting);
}

// Letters show in the search box as they were typed (small letters small), and small letters find the capital keys
// of letter hot keys, the built-in formulas and the products' codes; a code typed in small letters selects its row.
TEST_F(KBWizardTest, TypedLettersStayAsTypedAndFindLetterHotKeysAndFormulas) {
    HotKeyRecord customPeriod;
    customPeriod.nId = 13;
    SetHotKeyText(customPeriod.szName, 20, u"任意周期");
    SetHotKeyText(customPeriod.szKey, 40, u"D+ENTER");
    CConfig::GetInstance()->m_lstHotKeys.push_back(&customPeriod);
    const struct {
        const char16_t* typed;
        std::string first; // hot keys come first, then formulas, then products
        std::string selected;
    } cases[] = {
        {u"d", "任意周期", "任意周期"}, {u"D", "任意周期", "任意周期"}, {u"r", "RSI1", "RSI1"},
        {u"rsi", "RSI1", "RSI1"},       {u"xau", "XAUUSD", "XAUUSD"},   {u"llg", "LLG", "LLG"},
        {u"Xau", "XAUUSD", "XAUUSD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.typed)));
        host.ShowWindow(SW_SHOW);
        wizard.m_edit.SetWindowText(u"");
        for (const char16_t* p = c.typed; *p; ++p)
            wizard.m_edit.SendMessage(WM_CHAR, *p, 1);
        CString shown;
        wizard.m_edit.GetWindowText(shown);
        EXPECT_EQ(shown, CString(c.typed));
        const Strings rows = Rows();
        EXPECT_TRUE(!rows.empty() && rows.front() == c.first) << (rows.empty() ? "no rows" : rows.front());
        const int selected = wizard.m_list.GetNextItem(-1, LVNI_SELECTED);
        ASSERT_GE(selected, 0);
        EXPECT_EQ(CStringToUtf8(wizard.m_list.GetItemText(selected, 0)), c.selected);
    }
    // Enter on the hot key's row hands its name over for the command.
    host.ShowWindow(SW_SHOW);
    wizard.m_edit.SetWindowText(u"");
    wizard.m_edit.SendMessage(WM_CHAR, u'd', 1);
    EXPECT_EQ(wizard.GetSelState(), -1);
    EXPECT_EQ(wizard.GetSelText(), u"任意周期");
    CConfig::GetInstance()->m_lstHotKeys.remove(&customPeriod);
}

TEST_F(KBWizardTest, PinyinCodeAndNameMatching) {
    Type(u"HJ");
    EXPECT_EQ(Rows(), (Strings{"XAUUSD", "AU(T+D)"})); // 现货黄金, 黄金延期; equal keys in code-id order
    EXPECT_EQ(wizard.m_list.GetItemText(0, 1), u"现货黄金");
    Type(u"C");
    EXPECT_NE(std::find(Rows().begin(), Rows().end(), "1810"), Rows().end()); // 长 reads chang and zhang
    Type(u"ZJDH");
    EXPECT_EQ(Rows(), (Strings{"1810"}));
    Type(u"CJSH"); // 单 reads dan, chan and shan
    EXPECT_EQ(Rows(), (Strings{"1810"}));
    Type(u"MYRY"); // the name's space is passed over
    EXPECT_EQ(Rows(), (Strings{"USDJPY"}));
    Type(u"MY RY"); // ... or matched by a typed space
    EXPECT_EQ(Rows(), (Strings{"USDJPY"}));
    Type(u"USD"); // codes, case-insensitive
    EXPECT_EQ(Rows(), (Strings{"XAUUSD", "XAGUSD", "USDJPY"}));
    Type(u"黄金"); // Chinese: names only
    EXPECT_EQ(Rows(), (Strings{"XAUUSD", "AU(T+D)"}));
    Type(u"AU/"); // punctuation: not a code search, and no name holds it
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(wizard.GetSelState(), -1);
    EXPECT_EQ(wizard.GetSelItem(), 0u);
    Type(u"ＨＪ"); // full-width letters: names only
    EXPECT_TRUE(Rows().empty());

}

// The names a product is shown under are Chinese in every interface language: pinyin, the shown name and the English
// name find it in each, in either case, as the code does.
TEST_F(KBWizardTest, PinyinAndNamesFindProductsInEveryLanguage) {
    for (auto& [id, info] : CData::GetInstance()->m_dict.m_mapSymbols)
        if (id == 101)
            SetText(info->szNameEn, u"Spot Gold");
    const struct {
        const char16_t* typed;
        Strings rows;
    } cases[] = {
        {u"xhhj", {"XAUUSD"}},          // pinyin initials, as typed
        {u"XHHJ", {"XAUUSD"}},          // ... or in capitals
        {u"spot", {"XAUUSD"}},          // the English name
        {u"Spot g", {"XAUUSD"}},
        {u"现货", {"XAUUSD", "XAGUSD"}}, // the shown name
        {u"xau", {"XAUUSD"}},           // the code
    };
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        g_nLangType = lang;
        for (const auto& c : cases) {
            Type(c.typed);
            EXPECT_EQ(Rows(), c.rows) << "language " << lang << ": " << CStringToUtf8(CString(c.typed));
        }
    }
}

TEST_F(KBWizardTest, RuleLookupHidesProducts) {
    CKBWizard::SetQuoteFormatRule([](const std::string& code, CKBItem& item, int) {
        item.m_nShow = code == "XAGUSD" ? 0 : 1;
        return code != "LLG"; // no rule for LLG: listed
    });
    Type(u"XA");
    EXPECT_EQ(Rows(), (Strings{"XAUUSD"}));
    Type(u"LLG");
    EXPECT_EQ(Rows(), (Strings{"LLG"}));
}

TEST_F(KBWizardTest, TheTradeStoresRuleListsOnlyProducts) {
    CKBWizard::SetQuoteFormatRule(nullptr); // the trade-data store's rule
    CData::GetInstance()->m_dict.m_mapSymbols[101]->nClientMask = 1;
    ZEP4_DATA_SYMBOL gold;
    gold.id = 1;
    gold.Name = u"XAUUSD";
    gold.DipName = u"XAUUSD";
    gold.Source = AnsiToCString(UnpackShortCode(101)); // the quote code of code id 101
    CInterfaceSymbol::GetInstance()->Add(gold);
    CTradeData::GetInstance()->MapProduct(gold);
    Type(u"XA");
    EXPECT_EQ(Rows(), (Strings{"XAUUSD"})); // XAGUSD is no product of the session: hidden
    CTradeData::DeleteInstance();
    CInterfaceSymbol::GetInstance()->Clear();
}

TEST_F(KBWizardTest, KeysMouseAndHiding) {
    Type(u"JPY");
    ASSERT_EQ(wizard.m_list.GetItemCount(), 1);
    Type(u"USD");
    ASSERT_EQ(wizard.m_list.GetItemCount(), 3);
    Key(VK_UP); // from row 0 to the last row
    EXPECT_EQ(wizard.m_list.GetNextItem(-1, LVNI_SELECTED), 2);
    Key(VK_DOWN); // from the last row to row 0
    EXPECT_EQ(wizard.m_list.GetNextItem(-1, LVNI_SELECTED), 0);
    Key(VK_RETURN);
    EXPECT_EQ(host.Count(WM_KBWIZARD_CONFIRM), 1);

    NMHDR hdr{wizard.m_list.m_hWnd, CKBWizard::kListId, NM_DBLCLK};
    LRESULT result = 1;
    EXPECT_TRUE(wizard.OnNotify(CKBWizard::kListId, reinterpret_cast<LPARAM>(&hdr), &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_EQ(host.Count(WM_KBWIZARD_CONFIRM), 2);

    // Clearing the edit hides the host and keeps the rows.
    Type(u"USD");
    wizard.m_edit.SetWindowText(u"");
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_EQ(wizard.m_list.GetItemCount(), 3);

    // With an empty list the arrows select nothing.
    Type(u"QQQQ");
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_EQ(wizard.m_list.GetNextItem(-1, LVNI_SELECTED), -1);
}

TEST_F(KBWizardTest, ListStylesAndImageList) {
    const DWORD style = wizard.m_list.GetStyle();
    for (DWORD bit : {LVS_REPORT, LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_OWNERDRAWFIXED, LVS_NOCOLUMNHEADER,
                      static_cast<DWORD>(WS_BORDER)})
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    EXPECT_EQ(wizard.m_list.GetExtendedStyle(), LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_HIDELABELS);

    // Six 10 x 10 glyphs, magenta keyed out, installed as the small image list.
    CImageList* images = wizard.m_list.GetImageList(LVSIL_SMALL);
    ASSERT_EQ(images, &wizard.m_imageList);
    ASSERT_EQ(images->GetImageCount(), 6);
    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(images->GetIconSize(&cx, &cy));
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 10);
    const COLORREF under = RGB(10, 200, 90);
    Canvas canvas(60, 10, under);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(images->Draw(canvas.dc(), i, CPoint(i * 10, 0), ILD_NORMAL));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(canvas.at(i * 10, 0), under) << i; // the corners are background: transparent
        EXPECT_EQ(canvas.at(i * 10 + 9, 9), under) << i;
        EXPECT_TRUE(canvas.anyOther(i * 10, 0, i * 10 + 10, 10, under)) << i; // each has a glyph
    }
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 10; ++y)
            ASSERT_NE(canvas.at(x, y), RGB(255, 0, 255)) << x << "," << y;
    EXPECT_FALSE(canvas.save("kb_wizard_images").empty());

    // No row shows an image, but every cell keeps room for one: the texts stand 10 pixels in.
    Type(u"1");
    ASSERT_GT(wizard.m_list.GetItemCount(), 0);
    for (int column = 0; column < 2; ++column) {
        CRect cell;
        CRect label;
        ASSERT_TRUE(wizard.m_list.GetSubItemRect(0, column, LVIR_BOUNDS, cell));
        ASSERT_TRUE(wizard.m_list.GetSubItemRect(0, column, LVIR_LABEL, label));
        EXPECT_EQ(label.left, cell.left + 10) << column;
    }
}

TEST_F(KBWizardTest, Snapshot) {
    Type(u"HJ");
    EXPECT_EQ(WindowPixel(host, 0, 0), CKBWizard::kFrameColour);
    EXPECT_FALSE(SaveWindow(host, "kb_wizard_hj").empty());
    Type(u"1");
    EXPECT_FALSE(SaveWindow(host, "kb_wizard_1").empty());
}
