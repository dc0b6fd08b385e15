// Every word the windows a trader opens draw, in the three interface languages, after a demo login: in English no
// Chinese (the product names too are English), in traditional Chinese no simplified-only character, in
// simplified Chinese no traditional-only one; and every word legible on what it is drawn on. The platform reports
// each run of text a window draws (platform/DrawnText.h); the child controls' and the menus' texts are read too.
// A drawn word must show whole: no ellipsis where the text was cut to its box. The page views' words (disclaimers)
// count as the window's. The print preview of the main window is read in both skins: its buttons in the language,
// every word and figure of the printed page legible on its row, and one click on Close ends it. The pages the program
// ships come in each language and hold no other language's words.
// Each window's picture is left as words-LANGUAGE-WINDOW.png, and the table of what was read is printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstring>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <typeinfo>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "charts/drawing/DlgDrawlineProprety.h"
#include "charts/host/IndicatorMenus.h"
#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "formula_ui/DlgZhibiaoSetting.h"
#include "formula_ui/FormulaCommands.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/TitlBar.h"
#include "layout/MainWindows.h"
#include "login/DialogMZSM.h"
#include "login/DlgTestServerSpeed.h"
#include "marketdata/ServerClock.h"
#include "marketdata/Data.h"
#include "platform/BrowserCtrl.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "platform/PrintPreview.h"
#include "prefs/DlgTradeMZSM.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/ProgramFiles.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCtrl.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg1.h"

using namespace demo_login;

namespace {

constexpr UINT kFirstLanguageCommand = 32860; // the system menu's language items, simplified Chinese first
constexpr UINT kSystemPageCommand = 32980;    // the window menu's system pages
constexpr UINT kSystemPage2Command = 33227;
constexpr UINT kPrintPreviewCommand = 57609;
constexpr UINT kPreviewCloseCommand = 58112;
constexpr UINT kDisclaimerCommand = 32932; // the risk notice with its OK button
constexpr UINT kTextPrint = 63834;
constexpr UINT kTextClose = 4046;

struct Language {
    int type;
    const char* name;
};
constexpr Language kLanguages[] = {
    {LANG_SIMPLIFIED_CHINESE, "simplified"}, {LANG_TRADITIONAL_CHINESE, "traditional"}, {LANG_ENGLISH, "english"}};

// The characters of one Chinese script only (tools/texts/make-script-characters.py).
struct ScriptCharacters {
    std::u16string simplifiedOnly, traditionalOnly;
};

ScriptCharacters ReadScriptCharacters() {
    ScriptCharacters out;
    std::ifstream file(std::string(TESSERA_SOURCE_DIR) + "/tests/support/script-characters.txt");
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const CString chars = Utf8ToCString(line.substr(tab + 1));
        const std::u16string text(chars.GetString(), static_cast<std::size_t>(chars.GetLength()));
        if (line.compare(0, tab, "simplified-only") == 0)
            out.simplifiedOnly = text;
        else if (line.compare(0, tab, "traditional-only") == 0)
            out.traditionalOnly = text;
    }
    return out;
}

// The texts of the language tables that end with "..." as written ("Loading..."): a drawn word ending so is whole.
std::set<std::u16string> TextsEndingInDots() {
    std::set<std::u16string> out;
    for (const char* table : {"langGB.txt", "langBig5.txt", "langEn.txt"}) {
        std::ifstream file(std::string(TESSERA_SOURCE_DIR) + "/runtime/files/lang/" + table);
        std::string line;
        while (std::getline(file, line)) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos || line.size() < tab + 4 || line.compare(line.size() - 3, 3, "...") != 0)
                continue;
            CString text = Utf8ToCString(line.substr(tab + 1));
            text.Trim();
            out.insert(std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength())));
        }
    }
    return out;
}

bool IsChinese(char16_t c) {
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xD840 && c <= 0xD87F); // the last: surrogates of ideographs
}

// While it lives: each dialog that comes up modal is handed to the reader and then cancelled, as its Cancel would.
class ModalReader : public CWnd {
public:
    explicit ModalReader(std::function<void(CWnd*)> reader) : m_reader(std::move(reader)) {
        CreateEx(0, nullptr, u"modal reader", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50, nullptr);
    }
    ~ModalReader() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int read = 0;

protected:
    void OnTimer(UINT_PTR) override {
        CWnd* active = CWnd::GetActiveWindow();
        if (m_bReading || !dynamic_cast<CDialog*>(active) || !active->IsWindowVisible() || active->m_hWnd == m_last)
            return;
        m_bReading = true;
        m_last = active->m_hWnd;
        m_reader(active);
        ++read;
        active->PostMessage(WM_COMMAND, IDCANCEL, 0);
        m_bReading = false;
    }

private:
    std::function<void(CWnd*)> m_reader;
    HWND m_last = nullptr;
    bool m_bReading = false;
};

// A word read from a window: its text and, for a drawn one, its ink and paper.
struct ReadWord {
    CString text;
    bool drawn = false;
    COLORREF ink = 0, paper = 0;
    HWND painter = nullptr;
};

class WindowWords : public DemoLoginFixture {
protected:
    void SetUp() override {
        DemoLoginFixture::SetUp();
        ShareProgramFolder("htmlpage"); // the disclaimers' pages, in this test's own program folder
        script = ReadScriptCharacters();
        ASSERT_FALSE(script.simplifiedOnly.empty());
        ASSERT_FALSE(script.traditionalOnly.empty());
        wholeWithDots = TextsEndingInDots();
        SetDrawnTextListener([this](const DrawnTextRun& run) {
            if (run.painter && run.shown.right > run.shown.left)
                runs.push_back(run);
        });
    }
    void TearDown() override {
        SetDrawnTextListener({});
        DemoLoginFixture::TearDown();
    }

    static void InvalidateAll(CWnd* wnd) {
        wnd->Invalidate();
        for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            InvalidateAll(child);
    }
    static void ControlTexts(CWnd* wnd, std::vector<ReadWord>& out) {
        for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            if (!child->IsWindowVisible())
                continue;
            CString text;
            child->GetWindowText(text);
            // A list shows its items, not its window text.
            if (auto* list = dynamic_cast<CListCtrl*>(child))
                for (int i = 0; i < list->GetItemCount(); ++i)
                    out.push_back({list->GetItemText(i, 0)});
            else if (!text.IsEmpty())
                out.push_back({text});
            if (auto* tree = dynamic_cast<CTreeCtrl*>(child))
                TreeTexts(*tree, tree->GetRootItem(), out);
            // A page view shows its page's words.
            if (auto* page = dynamic_cast<CBrowserCtrl*>(child))
                out.push_back({page->GetPageText()});
            ControlTexts(child, out);
        }
    }
    // A tree's items, which it draws itself.
    static void TreeTexts(const CTreeCtrl& tree, HTREEITEM item, std::vector<ReadWord>& out) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            out.push_back({tree.GetItemText(item)});
            TreeTexts(tree, tree.GetChildItem(item), out);
        }
    }
    // A menu item as it reads: "&&" shows one "&", a single "&" marks the mnemonic and does not show.
    static CString ShownMenuText(const CString& text) {
        CString shown;
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] != u'&' || (i + 1 < text.GetLength() && text[++i] == u'&'))
                shown += text[i];
        return shown;
    }
    static void MenuTexts(HMENU menu, std::vector<ReadWord>& out) {
        CMenu* m = CMenu::FromHandle(menu);
        for (int i = 0; m && i < m->GetMenuItemCount(); ++i) {
            CString text;
            m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            if (!text.IsEmpty())
                out.push_back({ShownMenuText(text)});
            if (CMenu* sub = m->GetSubMenu(i))
                MenuTexts(sub->GetSafeHmenu(), out);
        }
    }

    // The names a product may show under: the ones the program's name rule gives for each product in the interface's
    // language (English names in English, which hold no Chinese).
    std::vector<CString> ProductNames() const {
        std::vector<CString> names;
        CTradeData* store = CTradeData::GetInstance();
        for (const auto& [code, product] : store->GetProducts())
            names.push_back(store->GetSymbolShowName(code));
        std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
            return a.GetLength() > b.GetLength(); // longer first, so a short name never breaks up a longer one
        });
        return names;
    }

    // What is wrong with the word in the language, empty when nothing is.
    std::string Offence(CString text, int language, const std::vector<CString>& names) const {
        for (const CString& name : names)
            if (!name.IsEmpty())
                text.Replace(name, u" ");
        for (int i = 0; i < text.GetLength(); ++i) {
            const char16_t c = text[i];
            if (language == LANG_ENGLISH && IsChinese(c))
                return "Chinese in English";
            if (language == LANG_TRADITIONAL_CHINESE && script.simplifiedOnly.find(c) != std::u16string::npos)
                return "simplified in traditional";
            if (language == LANG_SIMPLIFIED_CHINESE && script.traditionalOnly.find(c) != std::u16string::npos)
                return "traditional in simplified";
        }
        return {};
    }

    // Paints the window and everything in it afresh and reads every word, checks them and notes the window's line
    // of the table. Menu: a menu whose items belong to the window.
    void Read(CWnd* wnd, const std::string& window, HMENU menu = nullptr) {
        ASSERT_NE(wnd, nullptr) << window;
        ASSERT_TRUE(wnd->IsWindowVisible()) << window;
        const std::string name = std::string("words-") + languageName + "-" + window;
        runs.clear();
        InvalidateAll(wnd);
        PumpFor(250);
        Capture(wnd->m_hWnd, name);
        std::vector<ReadWord> words;
        for (const DrawnTextRun& run : runs)
            if (run.painter == wnd->m_hWnd || ::IsChild(wnd->m_hWnd, run.painter))
                words.push_back({run.text, true, run.ink, run.paper, run.painter});
        CString title;
        wnd->GetWindowText(title);
        if (!title.IsEmpty())
            words.push_back({title});
        ControlTexts(wnd, words);
        if (menu)
            MenuTexts(menu, words);
        Check(words, window);
    }

    // The words of a menu no window shows yet (a context menu as it is built).
    std::vector<ReadWord> ReadMenu(HMENU menu, const std::string& window) {
        EXPECT_NE(menu, nullptr) << window;
        std::vector<ReadWord> words;
        MenuTexts(menu, words);
        EXPECT_FALSE(words.empty()) << window;
        Check(words, window);
        return words;
    }

    // Checks the script of every word and the contrast of the drawn ones, and notes the window's line of the table.
    void Check(const std::vector<ReadWord>& words, const std::string& window) {
        const std::vector<CString> names = ProductNames();
        std::set<std::string> wrong, faint, cut;
        for (const ReadWord& word : words) {
            CString trimmed = word.text;
            trimmed.Trim();
            if (trimmed.IsEmpty())
                continue;
            const std::string utf8 = CStringToUtf8(trimmed);
            const std::string offence = Offence(trimmed, language, names);
            if (!offence.empty())
                wrong.insert(utf8);
            if (word.drawn && IsCut(trimmed))
                cut.insert(utf8 + " (drawn by " + Painter(word.painter) + ")");
            if (word.drawn) {
                const bool figure = std::all_of(utf8.begin(), utf8.end(),
                                                [](char c) { return std::string("0123456789.,:+-%/ ").find(c) != std::string::npos; });
                const double ratio = Contrast::Ratio(word.ink, word.paper);
                if (ratio < (figure ? Contrast::kFigure : Contrast::kText)) {
                    char note[32];
                    std::snprintf(note, sizeof note, " %.2f:1", ratio);
                    faint.insert(utf8 + note);
                }
            }
        }
        for (const std::string& w : wrong)
            ADD_FAILURE() << languageName << " / " << window << ": \"" << w << "\"";
        for (const std::string& w : faint)
            ADD_FAILURE() << languageName << " / " << window << ": faint \"" << w << "\"";
        for (const std::string& w : cut)
            ADD_FAILURE() << languageName << " / " << window << ": cut \"" << w << "\"";
        table.push_back({languageName, window, words.size(), wrong.size(), faint.size(), cut.size()});
    }

    // The class and text of the window that drew a word, to say where a fault lies.
    static std::string Painter(HWND hWnd) {
        CWnd* wnd = CWnd::FromHandle(hWnd);
        if (!wnd)
            return "?";
        CString text;
        wnd->GetWindowText(text);
        return std::string(typeid(*wnd).name()) + " \"" + CStringToUtf8(text) + "\"";
    }

    // A drawn word that its box cut short: it ends with the ellipsis the drawing put in place of the rest.
    bool IsCut(const CString& word) const {
        const std::u16string text(word.GetString(), static_cast<std::size_t>(word.GetLength()));
        const bool dots = text.size() >= 3 && text.compare(text.size() - 3, 3, u"...") == 0;
        return (dots && !wholeWithDots.count(text)) || text.find(u'\u2026') != std::u16string::npos;
    }

    struct TableRow {
        std::string language, window;
        std::size_t words, wrong, faint, cut;
    };

    void PrintTable() const {
        std::printf("%-12s %-28s %6s %6s %6s %6s\n", "language", "window", "words", "wrong", "faint", "cut");
        for (const TableRow& r : table)
            std::printf("%-12s %-28s %6zu %6zu %6zu %6zu\n", r.language.c_str(), r.window.c_str(), r.words, r.wrong,
                        r.faint, r.cut);
    }

    ScriptCharacters script;
    std::set<std::u16string> wholeWithDots;
    std::vector<DrawnTextRun> runs;
    std::vector<TableRow> table;
    int language = LANG_SIMPLIFIED_CHINESE;
    const char* languageName = "";
};

} // namespace

TEST_F(WindowWords, EveryWindowInEveryLanguage) {
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CTradeData* store = CTradeData::GetInstance();
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !controller->GetSessionToken().IsEmpty(); }, 10000));
    // A trader's small screen, not the 800-pixel test screen: the page's charts share what the quote list and the
    // tick view leave.
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    PumpFor(500);

    for (const Language& each : kLanguages) {
        language = each.type;
        languageName = each.name;
        SCOPED_TRACE(languageName);
        m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + static_cast<UINT>(language), 0);
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000));
        PumpFor(300);

        // The one-click order and its result. The server's clock moves on first: a fill no later than the login's
        // server time makes no trade-event text, and the status bar and the live-info page show those texts.
        Json::Value step;
        step["advance_ms"] = 2000;
        ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
        const int positionsBefore = store->GetPositionCount();
        ASSERT_TRUE(controller->SubmitFlashOrder(kGoldCode, 1, 0, 0.1));
        CDlgFlashTradeShow* flash = controller->m_pDlgFlashTrade;
        ASSERT_NE(flash, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() > positionsBefore; }, 20000));
        PumpFor(300);
        if (flash->IsWindowVisible())
            Read(flash, "one-click-result");
        else
            ADD_FAILURE() << "the one-click result did not stay";
        flash->ShowWindow(SW_HIDE);

        // The order ticket, market and pending, and expanded.
        for (const int pending : {0, 1}) {
            controller->OpenOrderTicket(kGoldCode, 1, pending, "XAUUSD");
            CDlgOdd* ticket = controller->m_pDlgOdd;
            ASSERT_NE(ticket, nullptr);
            ASSERT_TRUE(PumpUntil([&] { return ticket->IsWindowVisible() != FALSE; }, 5000));
            Read(ticket, pending ? "ticket-pending" : "ticket-market");
            if (!ticket->m_bExpanded)
                Click(&ticket->m_buttonMore);
            PumpFor(200);
            Read(ticket, pending ? "ticket-pending-expanded" : "ticket-market-expanded");
            Click(&ticket->m_buttonMore);
            ticket->ShowWindow(SW_HIDE);
        }

        // The stop-loss and take-profit window of the newest position.
        std::uint32_t positionId = 0;
        for (const auto& [key, row] : store->GetPositionRows())
            positionId = std::max(positionId, static_cast<std::uint32_t>(std::stoul(CStringToUtf8(row->strPosId))));
        ASSERT_NE(positionId, 0u);
        controller->OpenOrderEditFromChart(kGoldCode, positionId, 0);
        CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
        ASSERT_NE(stops, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() != FALSE; }, 5000));
        Read(stops, "stop-loss-take-profit");
        stops->ShowWindow(SW_HIDE);

        // The batch-close window over the product's buy positions.
        CDlgPingCang* close = controller->m_pDlgPingCang;
        ASSERT_NE(close, nullptr);
        close->OpenBatchClose("XAUUSD", TRUE);
        close->Present();
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() != FALSE; }, 5000));
        PumpFor(200);
        Read(close, "batch-close");
        close->ShowWindow(SW_HIDE);

        // A pending order sent from the ticket, and the window that changes it.
        {
            const std::size_t ordersBefore = store->GetOrders().size();
            controller->OpenOrderTicket(kGoldCode, 1, 1, "XAUUSD");
            CDlgOdd* ticket = controller->m_pDlgOdd;
            ASSERT_TRUE(PumpUntil([&] { return ticket->IsWindowVisible() != FALSE; }, 5000));
            Click(&ticket->m_buttonSubmit);
            ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000));
            ASSERT_TRUE(PumpUntil([&] { return store->GetOrders().size() > ordersBefore; }, 20000));
            Read(ticket, "ticket-pending-result");
            Click(&ticket->m_buttonCancel);
            PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000);
            const std::uint32_t orderId = store->GetOrders().rbegin()->first;
            controller->OpenOrderEditFromChart(kGoldCode, orderId, 4);
            ASSERT_TRUE(PumpUntil([&] { return ticket->IsWindowVisible() && ticket->m_bModify; }, 5000));
            PumpFor(200);
            Read(ticket, "modify");
            Click(&ticket->m_buttonCancel);
            PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000);
        }

        // The close window from the position's row, and its answer.
        const ZEP4_CHICANG_INDENT* position = store->FindPositionObject(Utf8ToCString(std::to_string(positionId)));
        ASSERT_NE(position, nullptr);
        close->FillPositions(*position, 0, 1, 0); // as the positions' menu does
        close->Present();
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() != FALSE; }, 5000));
        Read(close, "close");
        const int positionsNow = store->GetPositionCount();
        Click(&close->m_buttonSubmit);
        ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 20000));
        ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() < positionsNow; }, 20000));
        Read(close, "close-result");
        Click(&close->m_buttonCancel); // 查看当日盈亏: the close window goes and the list shows the day's closed profit
        EXPECT_TRUE(PumpUntil([&] { return !close->IsWindowVisible() && pane->m_nCurTab == INDENT_PAGE_PROFIT; }, 5000))
            << "the close window's second button did not show the day's closed profit";

        // The trade-list pane's pages.
        for (int page = 0; page < INDENT_PAGE_COUNT; ++page) {
            ClickAt(pane, pane->m_rcTabs[page].CenterPoint());
            PumpFor(200);
            Read(pane, "trade-list-page-" + std::to_string(page));
        }
        ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());

        // The main window: title, menu bar, tool bar, pages, status bar (with the trade messages of the orders above).
        Read(m_frame, "main-window", m_frame->GetMainView()->GetMainMenu());

        // The mini mode from the title bar's button, its product chooser, and back.
        auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
        ASSERT_NE(mini, nullptr);
        Click(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
        ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000));
        PumpFor(300);
        Read(mini, "mini-mode");
        {
            ModalReader reader([&](CWnd* dialog) { Read(dialog, "mini-product"); });
            mini->SendMessage(WM_USER + 2107, 0, 0); // its bottom button
            EXPECT_EQ(reader.read, 1) << "the mini mode's product chooser did not come";
        }
        Click(&mini->m_buttonRestore);
        ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
        PumpFor(300);

        // The message window (its text page where no web engine runs).
        controller->OpenMessageCentre(0);
        ASSERT_NE(g_pWebPageDlg1, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return g_pWebPageDlg1->IsWindowVisible() != FALSE; }, 5000));
        PumpFor(500);
        Read(g_pWebPageDlg1, "messages");
        g_pWebPageDlg1->ShowWindow(SW_HIDE);

        // The chart's drawing palette.
        std::vector<IBusinessWnd*> charts;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 2, charts);
        auto* chart = charts.empty() ? nullptr : dynamic_cast<CKLineView*>(charts.front());
        ASSERT_NE(chart, nullptr);
        chart->ShowPalette();
        PumpFor(200);
        Read(&chart->m_palette, "drawing-palette");
        chart->m_palette.ShowWindow(SW_HIDE);

        // The chart's right-click menu.
        HMENU chartMenu = chart->BuildContextMenu();
        ASSERT_NE(chartMenu, nullptr);
        ReadMenu(chartMenu, "chart-menu");

        // The charts' indicator menus: the definitions' descriptions and their groups come from the indicator store.
        {
            CMenu menus;
            ASSERT_TRUE(menus.CreatePopupMenu());
            BuildIndicatorMenu(&menus, 0, 0, 0, u"", nullptr);
            BuildIndicatorMenu(&menus, 1, 1, 0, u"", nullptr);
            BuildIndicatorMenu(&menus, 2, 0, 1, u"", nullptr);
            const std::vector<ReadWord> words = ReadMenu(menus.GetSafeHmenu(), "indicator-menus");
            EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const ReadWord& w) {
                return w.text.Find(u"W&R ") == 0;
            })) << "no menu item reads W&R";
        }

        // The quote list's own menu.
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        auto* report = lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
        ASSERT_NE(report, nullptr);
        {
            CMenu menu;
            ASSERT_TRUE(menu.CreatePopupMenu());
            report->BuildGridMenu(menu);
            ReadMenu(menu.GetSafeHmenu(), "quote-list-menu");
        }

        // The modal windows: the settings, the indicator manager, the contract window.
        // A parameter window labels a parameter with a word of the language, not with the formula's identifier.
        const struct {
            const char* name;
            std::function<void()> open;
            const char16_t* parameters = nullptr; // the definition whose parameters the window lists
            bool page = false;                     // the window shows a page, which must have words
        } modals[] = {
            {"settings", [&] { m_frame->SendMessage(WM_COMMAND, 32933, 0); }},
            {"indicator-manager", [&] { m_frame->SendMessage(WM_COMMAND, 33333, 0); }},
            {"contract", [&] { ShowContractSpecifications(kGoldCode); }},
            {"about",
             [&] {
                 CAboutDlg about;
                 about.DoModal();
             }},
            {"disclaimer", [&] { m_frame->SendMessage(WM_COMMAND, kDisclaimerCommand, 0); }, nullptr, true},
            {"speed-test",
             [&] {
                 CDlgTestServerSpeed speed(m_frame);
                 speed.DoModal();
             }},
            {"trade-disclaimer",
             [&] {
                 CDlgTradeMZSM disclaimer;
                 disclaimer.DoModal();
             },
             nullptr, true},
            {"product", [&] { m_frame->SendMessage(WM_COMMAND, 32967, 0); }},
            {"line-properties",
             [&] {
                 CDlgDrawlineProprety dialog(m_frame);
                 dialog.m_nToolType = 0; // a straight line between two points
                 dialog.m_tFirst = GetServerTime();
                 dialog.m_tSecond = dialog.m_tFirst + 3600;
                 dialog.m_dFirstPrice = 2650;
                 dialog.m_dSecondPrice = 2660;
                 dialog.DoModal();
             }},
            {"macd-parameters", [&] { RunIndicatorCommand(FORMULA_CMD_PARAMS, u"MACD", m_frame); }, u"MACD"},
            {"rsi-parameters", [&] { RunIndicatorCommand(FORMULA_CMD_PARAMS, u"RSI", m_frame); }, u"RSI"},
            {"formula-editor", [&] { RunIndicatorCommand(FORMULA_CMD_EDIT, u"MACD", m_frame); }},
            {"strip-settings",
             [&] {
                 CDlgZhibiaoSetting strip(m_frame);
                 strip.DoModal();
             }},
        };
        for (const auto& modal : modals) {
            ModalReader reader([&](CWnd* dialog) {
                Read(dialog, modal.name);
                if (modal.page) {
                    CString words;
                    for (CWnd* child = dialog->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
                        if (auto* page = dynamic_cast<CBrowserCtrl*>(child); page && page->IsWindowVisible())
                            words += page->GetPageText();
                    words.Trim();
                    EXPECT_GT(words.GetLength(), 40) << languageName << " / " << modal.name << ": the page is empty";
                }
                if (!modal.parameters)
                    return;
                const CFormularContent* f = CData::GetInstance()->m_kline.m_listFormula.FindFormula(modal.parameters);
                ASSERT_NE(f, nullptr) << modal.name;
                std::vector<ReadWord> labels;
                ControlTexts(dialog, labels);
                for (int i = 0; i < f->m_byParamCount; ++i)
                    for (const ReadWord& label : labels)
                        EXPECT_NE(label.text.CompareNoCase(f->m_strParamName[i]), 0)
                            << languageName << " / " << modal.name << ": labelled \"" << CStringToUtf8(label.text)
                            << "\"";
            });
            modal.open();
            EXPECT_EQ(reader.read, 1) << modal.name << " did not come";
        }

        // Each page of the main window: the two system pages from the menu, the saved ones; then the first system
        // page again, whose chart hosts serve the next language.
        const struct {
            UINT command;
            const char* name;
        } systemPages[] = {{kSystemPage2Command, "page-system-2"}, {kSystemPageCommand, "page-system"}};
        for (const auto& page : systemPages) {
            m_frame->SendMessage(WM_COMMAND, page.command, 0);
            PumpFor(400);
            Read(m_frame, page.name, m_frame->GetMainView()->GetMainMenu());
        }
        CMainView* view = m_frame->GetMainView();
        for (std::size_t page = 0; page < view->GetPageList().size(); ++page) {
            ASSERT_EQ(view->LoadPageFromMenu(IMainView::kFirstPageMenuCommand + static_cast<UINT>(page)), 1);
            PumpFor(400);
            Read(m_frame, "page-" + std::to_string(page));
        }
        m_frame->SendMessage(WM_COMMAND, kSystemPageCommand, 0);
        PumpFor(400);
    }

    PrintTable();
}

namespace {

// The main window's print preview in one skin, in each language: the preview's buttons read in the language and
// show whole, every word and figure the main view draws reads on the printed page against its row, and one click on
// Close ends the preview.
class PrintPreviewWords : public WindowWords {
protected:
    void ReadInEachLanguage(int theme) {
        LogInInTheme(theme);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(CColorManager::GetInstance()->m_nTheme, theme);
        PumpFor(500);
        CMainView* view = m_frame->GetMainView();
        ASSERT_NE(view, nullptr);
        const std::string skin = theme ? "light" : "dark";
        for (const Language& each : kLanguages) {
            language = each.type;
            languageName = each.name;
            SCOPED_TRACE(languageName);
            m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + static_cast<UINT>(language), 0);
            ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000));
            PumpFor(300);

            // The words the main view draws, where they stand in the view.
            runs.clear();
            InvalidateAll(m_frame);
            PumpFor(400);
            std::vector<DrawnTextRun> viewWords;
            for (DrawnTextRun run : runs) {
                CWnd* painter = CWnd::FromHandle(run.painter);
                CRect box(run.shown);
                if (!painter || !painter->IsWindowVisible() || box.IsRectEmpty() ||
                    !(run.painter == view->m_hWnd || ::IsChild(view->m_hWnd, run.painter)))
                    continue;
                painter->ClientToScreen(&box);
                view->ScreenToClient(&box);
                run.shown = box;
                viewWords.push_back(run);
            }

            // The view as it shows: a word is judged in print where it reads on screen (a word drawn turned, such
            // as a vertical caption, has no ink in its upright box).
            const Picture screen = Capture(view->m_hWnd, "words-" + std::string(languageName) + "-print-view-" + skin);

            // The preview from the system menu, as a trader opens it.
            ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kPrintPreviewCommand));
            const CPrintPreviewWnd& preview = view->GetPrintPreview();
            ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd != nullptr; }, 5000)) << "no preview";
            PumpFor(300);
            CWnd* previewWnd = CWnd::FromHandle(preview.m_hWnd);
            Read(previewWnd, "print-preview-" + skin);
            CWnd* print = previewWnd->GetDlgItem(static_cast<int>(AFX_ID_PREVIEW_PRINT));
            CWnd* close = previewWnd->GetDlgItem(static_cast<int>(AFX_ID_PREVIEW_CLOSE));
            ASSERT_NE(print, nullptr);
            ASSERT_NE(close, nullptr);
            for (const auto& [button, text] : {std::pair{print, kTextPrint}, std::pair{close, kTextClose}}) {
                CString shown;
                button->GetWindowText(shown);
                EXPECT_EQ(shown, LoadResText(text));
                CClientDC dc(button);
                CFont* old = dc.SelectObject(button->GetFont());
                CRect box;
                button->GetClientRect(&box);
                EXPECT_LT(dc.GetTextExtent(shown).cx, box.Width() - 4) << CStringToUtf8(shown) << " does not fit";
                dc.SelectObject(old);
            }

            // The printed page: each word against its row.
            const Picture printed = PreviewPage(preview, "words-" + std::string(languageName) + "-print-page-" + skin);
            ASSERT_GT(printed.width, 0);
            std::set<std::string> faint;
            int read = 0;
            for (const DrawnTextRun& run : viewWords) {
                CString text = run.text;
                text.Trim();
                CRect box;
                box.IntersectRect(CRect(run.shown), CRect(0, 0, printed.width, printed.height));
                if (text.IsEmpty() || box.Width() < 3 || box.Height() < 6)
                    continue;
                const std::string utf8 = CStringToUtf8(text);
                const bool figure = std::all_of(utf8.begin(), utf8.end(), [](char c) {
                    return std::string("0123456789.,:+-%/ ").find(c) != std::string::npos;
                });
                const double threshold = figure ? Contrast::kFigure : Contrast::kText;
                if (Contrast::OfText(screen, box) < threshold)
                    continue;
                const double ratio = Contrast::OfText(printed, box);
                ++read;
                if (ratio < threshold) {
                    char note[64];
                    std::snprintf(note, sizeof note, " %.2f:1 at %ld,%ld", ratio, static_cast<long>(box.left),
                                  static_cast<long>(box.top));
                    faint.insert(utf8 + note);
                }
            }
            EXPECT_GT(read, 40) << "too few words read from the view";
            for (const std::string& w : faint)
                ADD_FAILURE() << languageName << " / printed page " << skin << ": faint \"" << w << "\"";
            table.push_back({languageName, "print-page-" + skin, static_cast<std::size_t>(read), 0, faint.size(), 0});

            // Ended by its close command here; a click of the pointer on Close is the next test's.
            m_frame->SendMessage(WM_COMMAND, kPreviewCloseCommand, 0);
            EXPECT_TRUE(PumpUntil([&] { return preview.m_hWnd == nullptr; }, 3000));
        }
        PrintTable();
    }
};

// A shipped page's words: its text outside tags, styles and scripts.
std::u16string PageWords(const std::string& html) {
    std::string text;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        text += html.substr(at, open == std::string::npos ? std::string::npos : open - at);
        if (open == std::string::npos)
            break;
        std::size_t close = html.find('>', open);
        if (close == std::string::npos)
            break;
        for (const char* block : {"style", "script"})
            if (html.compare(open + 1, std::strlen(block), block) == 0) {
                const std::size_t end = html.find(std::string("</") + block, close);
                close = end == std::string::npos ? html.size() - 1 : html.find('>', end);
            }
        at = close + 1;
        text += ' ';
    }
    const CString words = Utf8ToCString(text);
    return std::u16string(words.GetString(), static_cast<std::size_t>(words.GetLength()));
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

COLORREF HexColour(const std::string& hex) {
    const unsigned long v = std::stoul(hex, nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

} // namespace

TEST_F(PrintPreviewWords, DarkSkin) {
    ASSERT_NO_FATAL_FAILURE(ReadInEachLanguage(0));
}

TEST_F(PrintPreviewWords, LightSkin) {
    ASSERT_NO_FATAL_FAILURE(ReadInEachLanguage(1));
}

// The preview chosen from the system menu with the X server's own pointer and keyboard in the dark skin, the trade
// list docked: one click of the pointer on Close ends it.
TEST_F(PrintPreviewWords, OneClickOfThePointerOnCloseEndsThePreview) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(180000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    PumpFor(500);
    CMainView* view = m_frame->GetMainView();
    ASSERT_NE(view, nullptr);
    CMenuBar* bar = m_frame->GetTitleBar().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    CRect box = bar->GetItemRect(0);
    bar->ClientToScreen(&box);
    const auto moveTo = [](CPoint pt) { return "mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y); };
    // The menu runs its own loop from the press: the choice is typed by an xdotool in the background meanwhile.
    ASSERT_TRUE(xdisplay::Xdotool(moveTo(box.CenterPoint()) + " click 1 sleep 1 key v &"));
    const CPrintPreviewWnd& preview = view->GetPrintPreview();
    ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd != nullptr; }, 5000)) << "the preview did not open";
    PumpFor(300);
    const HWND close = ::GetDlgItem(preview.m_hWnd, AFX_ID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr);
    ::GetWindowRect(close, &box);
    // Straight from the menu to the button, and pressed at once.
    ASSERT_TRUE(xdisplay::Xdotool(moveTo(box.CenterPoint()) + " click 1"));
    EXPECT_TRUE(PumpUntil([&] { return preview.m_hWnd == nullptr; }, 3000)) << "the first click on Close was lost";
    if (preview.m_hWnd)
        m_frame->SendMessage(WM_COMMAND, kPreviewCloseCommand, 0);
}

// Every page the program ships (htmlpage/, the message centre's webdlg/, any other folder) that holds words comes in
// the three languages (in the light skin too wherever the simplified page does), holds no word of another language,
// and its words read on its ground. A page the program fills with its words itself holds none.
TEST(ShippedPages, EveryPageInEachLanguageAndNoOther) {
    const ScriptCharacters script = ReadScriptCharacters();
    ASSERT_FALSE(script.simplifiedOnly.empty());
    const std::filesystem::path root = std::filesystem::path(TESSERA_SOURCE_DIR) / "runtime" / "files";
    std::set<std::string> names; // paths under root
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".html" || entry.path().extension() == ".htm")
            names.insert(entry.path().lexically_relative(root).string());
    ASSERT_GT(names.size(), 10u);
    EXPECT_TRUE(names.count("webdlg/WebPageDlg1.htm")) << "the message centre's pages are read too";
    int read = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string extension = std::filesystem::path(name).extension().string();
        std::string stem = name.substr(0, name.size() - extension.size());
        const bool white = EndsWith(stem, "_white");
        if (white)
            stem.resize(stem.size() - 6);
        int pageLanguage = LANG_SIMPLIFIED_CHINESE;
        if (EndsWith(stem, "_tr") || EndsWith(stem, "_en")) {
            pageLanguage = EndsWith(stem, "_tr") ? LANG_TRADITIONAL_CHINESE : LANG_ENGLISH;
            stem.resize(stem.size() - 3);
        }
        std::ifstream file(root / name, std::ios::binary);
        const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::u16string words = PageWords(html);
        if (std::all_of(words.begin(), words.end(), [](char16_t c) { return c <= u' '; }))
            continue; // a page without words
        ++read;
        if (pageLanguage == LANG_SIMPLIFIED_CHINESE) {
            for (const char* twin : {"_tr", "_en"}) {
                EXPECT_TRUE(names.count(stem + twin + (white ? "_white" : "") + extension)) << "no " << twin << " page";
            }
        }
        std::u16string wrong;
        for (const char16_t c : words)
            if ((pageLanguage == LANG_ENGLISH && IsChinese(c)) ||
                (pageLanguage == LANG_TRADITIONAL_CHINESE && script.simplifiedOnly.find(c) != std::u16string::npos) ||
                (pageLanguage == LANG_SIMPLIFIED_CHINESE && script.traditionalOnly.find(c) != std::u16string::npos))
                wrong += c;
        EXPECT_TRUE(wrong.empty()) << "words of another language: " << CStringToUtf8(CString(wrong.c_str()));
        // The page's text colour against its background (the body's, the first each names).
        std::smatch ink, ground;
        ASSERT_TRUE(std::regex_search(html, ink, std::regex(R"((^|[^-])color:\s*#([0-9A-Fa-f]{6}))")));
        ASSERT_TRUE(std::regex_search(html, ground, std::regex(R"(background(-color)?:\s*#([0-9A-Fa-f]{6}))")));
        EXPECT_GE(Contrast::Ratio(HexColour(ink[2]), HexColour(ground[2])), Contrast::kText);
    }
    EXPECT_GT(read, 10);
}
