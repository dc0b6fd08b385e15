// A trader's walk, against a tessera-server of the test's own, through the product chooser, the hot keys and the
// visitor's way to an account, with input as the desktop delivers it:
// - the mini window's 更多 opens the product chooser; every block tab lists its products (codes under the code
//   heading), a product added there and confirmed shows in the watch list and the mini window's list at once; the
//   quote list's 自选产品管理 opens the same chooser filled alike;
// - the chooser's words are whole and legible in both skins and all three languages (pictures chooser-*.png);
// - F4 in the quote list and in a chart opens the order ticket (the menu shows F4 beside 新订单), F2 opens the
//   account window that the hot-key list names, F12 floats the trade list and a second F12 docks it, each key
//   typed on the X server's own keyboard (xdotool) on a display of the test's own;
// - a visitor's ticket leads to the login window, idle; its × goes back to the visitor's session, and a login
//   from it as the demo account ends with the window gone and the main window on that account.
// The suites run on an off-screen desktop of 1920 x 1080 (suites named Desktop..., see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "core/UserUsageHabit.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/panes/DlgMiniProduct.h"
#include "trade/tickets/DlgOdd.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCtrl.h"
#include "ui/pane/DragWnd.h"
#include "ui/pane/PaneManager.h"
#include "ui/skin/NewComboBox.h"

namespace {

using namespace demo_login;

const char16_t* const kWatchBlock = u"自选板块";
constexpr UINT kFirstLanguageCommand = 32860;
constexpr UINT kQuoteListManagerCommand = 50008;
constexpr UINT kNewOrderCommand = 33763;
constexpr int kAccountWindowHotKey = 45;
constexpr UINT kAccountWindowText = 16015;

CString DictCode(int code) {
    SymbolInfo info;
    return CData::GetInstance()->m_dict.GetCodeInfo(code, info) ? CString(info.szCode) : CString();
}

// The codes of a grid's data rows (column 0's data), top to bottom.
std::vector<int> RowCodes(CGridCtrl& grid) {
    std::vector<int> codes;
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
        codes.push_back(static_cast<int>(grid.GetItemData(row, 0)));
    return codes;
}

void ClickCell(CGridCtrl& grid, int row, int col) {
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(row, col, &cell));
    ClickAt(&grid, cell.CenterPoint());
}

class DesktopChoosers : public DemoLoginFixture {
protected:
    // Each tab of an open chooser, clicked: its list holds exactly the block's products that are not chosen, each
    // with its code under the code heading.
    void ExpectEveryTabFilled(CDlgMiniProduct& d) {
        ASSERT_GE(d.m_blockIds.size(), 5u) << "the shipped configuration's blocks give no tabs";
        const auto& tabs = d.m_tabBlocks.GetTabs();
        ASSERT_EQ(tabs.size(), d.m_blockIds.size());
        CFenLei& blocks = CData::GetInstance()->m_fenlei;
        for (std::size_t tab = 0; tab < tabs.size(); ++tab) {
            SCOPED_TRACE(CStringToUtf8(tabs[tab].strText));
            ClickAt(&d.m_tabBlocks, CRect(tabs[tab].rect).CenterPoint());
            ASSERT_TRUE(PumpUntil([&] { return d.m_tabBlocks.GetCurSel() == static_cast<int>(tab); }, 2000));
            std::vector<int> expected;
            std::vector<int> members;
            blocks.GetCategoryCodes(static_cast<int>(d.m_blockIds[tab]), members);
            for (int code : members)
                if (std::find(d.m_listChosen.begin(), d.m_listChosen.end(), code) == d.m_listChosen.end())
                    expected.push_back(code);
            ASSERT_FALSE(members.empty()) << "the demo platform sends no product of this block";
            PumpUntil([&] { return RowCodes(d.m_gridAll) == expected; }, 2000);
            EXPECT_EQ(RowCodes(d.m_gridAll), expected);
            for (int row = 1; row < d.m_gridAll.GetRowCount(); ++row) {
                const int code = static_cast<int>(d.m_gridAll.GetItemData(row, 0));
                EXPECT_EQ(CStringToUtf8(d.m_gridAll.GetItemText(row, 0)), CStringToUtf8(DictCode(code)));
            }
        }
        ClickAt(&d.m_tabBlocks, CRect(tabs[0].rect).CenterPoint());
        PumpUntil([&] { return d.m_tabBlocks.GetCurSel() == 0; }, 2000);
    }
};

// The mini window's 更多, then the quote list's 自选产品管理: each chooser lists every tab's products. With the watch
// list empty, 更多 starts from the quote list's products; XAUUSD taken out is offered again under the first tab, and
// added back and confirmed, the chosen products are the watch list and the mini window shows XAUUSD.
TEST_F(DesktopChoosers, EachTabListsItsProductsAndAnAddedProductShowsAtOnce) {
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CZiXuan& watch = CData::GetInstance()->m_zixuan;
    std::vector<int> stored;
    watch.GetBlockCodes(CString(kWatchBlock), stored);
    ASSERT_TRUE(stored.empty()) << "the demo account starts with an empty watch list";

    TradeModule* trade = TradeModule::GetInstance();
    auto* mini = dynamic_cast<CDlgMiniMode*>(trade->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    Click(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000)) << "no mini window came";
    PumpFor(300);

    bool added = false;
    std::vector<int> chosen;
    {
        WhenModal<CDlgMiniProduct> chooser([&](CDlgMiniProduct& d) {
            ExpectEveryTabFilled(d);
            const auto rowOf = [](CGridCtrl& grid, int code) {
                for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
                    if (static_cast<int>(grid.GetItemData(row, 0)) == code)
                        return row;
                return -1;
            };
            // XAUUSD starts chosen with the quote list's products; "<-" takes it out.
            const int chosenGold = rowOf(d.m_gridChosen, kGoldCode);
            ASSERT_GT(chosenGold, 0) << "the chooser does not start from the quote list's products";
            ClickCell(d.m_gridChosen, chosenGold, 0);
            Click(&d.m_buttonRemove);
            ASSERT_EQ(rowOf(d.m_gridChosen, kGoldCode), -1) << "<- left XAUUSD chosen";
            // XAUUSD of the first tab (贵金属), chosen with "->", confirmed.
            const int goldRow = rowOf(d.m_gridAll, kGoldCode);
            ASSERT_GT(goldRow, 0) << "XAUUSD is not offered under the first tab";
            ClickCell(d.m_gridAll, goldRow, 1);
            Click(&d.m_buttonAdd);
            const int addedRow = rowOf(d.m_gridChosen, kGoldCode);
            ASSERT_GT(addedRow, 0) << "-> did not choose XAUUSD";
            EXPECT_EQ(CStringToUtf8(d.m_gridChosen.GetItemText(addedRow, 0)), "XAUUSD");
            chosen = RowCodes(d.m_gridChosen);
            const std::vector<int> left = RowCodes(d.m_gridAll);
            EXPECT_EQ(std::find(left.begin(), left.end(), kGoldCode), left.end()) << "a chosen product still offered";
            Capture(d.m_hWnd, "chooser-mini-gold-chosen");
            Click(&d.m_buttonOK);
            // The back office is told on a worker; its end stores the block and closes the chooser.
            added = PumpUntil([&] { return !d.IsBusy(); }, 20000);
        });
        Click(&mini->m_buttonBottom); // 更多: the chooser runs modal inside this click
        PumpUntil([&] { return chooser.runs > 0; }, 5000);
        ASSERT_EQ(chooser.runs, 1) << "更多 did not open the chooser";
    }
    ASSERT_TRUE(added) << "确定 did not end the chooser";
    PumpFor(300);
    watch.GetBlockCodes(CString(kWatchBlock), stored);
    EXPECT_EQ(stored, chosen) << "the watch list does not hold the chosen products";
    const auto miniShowsGold = [&] {
        CGridCtrl& grid = mini->m_gridQuote;
        for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                if (grid.GetItemText(row, col).Find(CString(u"XAUUSD")) >= 0 ||
                    static_cast<int>(grid.GetItemData(row, col)) == kGoldCode)
                    return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(miniShowsGold, 3000)) << "the mini window's list does not show the product";
    Capture(mini->m_hWnd, "chooser-mini-window-with-gold");

    // Back in the main window, the quote list's watch-list page holds the product; its row's menu item 自选产品管理
    // opens the same chooser, filled alike, the product chosen.
    Click(&mini->m_buttonRestore);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    int watchPage = -1;
    for (const auto& [position, page] : report->m_pPageWnd->GetPages())
        if ((page.nKind & 0xFF) == kWatchListKey)
            watchPage = position;
    ASSERT_GE(watchPage, 0);
    report->m_pPageWnd->SetCurPage(watchPage);
    report->OnShowTypeInner();
    CRect cell;
    ASSERT_TRUE(PricedGoldBuyCell(report, cell)) << "the watch-list page does not show the product";
    {
        WhenModal<CDlgMiniProduct> manager([&](CDlgMiniProduct& d) {
            EXPECT_EQ(RowCodes(d.m_gridChosen), chosen);
            ExpectEveryTabFilled(d);
            Click(&d.m_buttonCancel);
        });
        MenuChooser item(kQuoteListManagerCommand);
        CPoint at = cell.CenterPoint();
        report->m_gridManager.GetGrid()->ClientToScreen(&at);
        ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, at));
        ASSERT_TRUE(SimulateMouseInput(WM_RBUTTONDOWN, at));
        ASSERT_TRUE(SimulateMouseInput(WM_RBUTTONUP, at));
        PumpUntil([&] { return manager.runs > 0; }, 5000);
        EXPECT_TRUE(item.chosen) << "the row's menu has no 自选产品管理";
        EXPECT_EQ(manager.runs, 1) << "自选产品管理 did not open the chooser";
    }
}

// The chooser in the dark and the light skin, in each language: the block tabs, the headings and the watch-list label
// whole and at least 3:1 against what they stand on.
TEST_F(DesktopChoosers, EveryWordWholeAndLegibleInBothSkinsAndThreeLanguages) {
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    std::vector<DrawnTextRun> runs;
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.painter && run.shown.right > run.shown.left)
            runs.push_back(run);
    });
    struct Language {
        int type;
        const char* name;
    } const languages[] = {{0, "simplified"}, {1, "traditional"}, {2, "english"}};
    for (const int theme : {0, 1}) {
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        m_frame->ApplyUserTheme();
        ASSERT_TRUE(PumpUntil([&] { return CColorManager::GetInstance()->m_nTheme == theme; }, 3000));
        for (const Language& language : languages) {
            const std::string name = std::string(theme ? "light-" : "dark-") + language.name;
            SCOPED_TRACE(name);
            m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + static_cast<UINT>(language.type), 0);
            ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language.type; }, 5000));
            WhenModal<CDlgMiniProduct> chooser([&](CDlgMiniProduct& d) {
                for (int row = 1; row < d.m_gridAll.GetRowCount(); ++row) // a row on the right too
                    if (static_cast<int>(d.m_gridAll.GetItemData(row, 0)) == kGoldCode) {
                        d.m_gridAll.SetFocusCell(row, 0);
                        d.SendMessage(WM_USER + 113, 0, 0); // "->"
                    }
                runs.clear();
                for (CWnd* part : {static_cast<CWnd*>(&d), static_cast<CWnd*>(&d.m_tabBlocks),
                                   static_cast<CWnd*>(&d.m_gridAll), static_cast<CWnd*>(&d.m_gridChosen)}) {
                    part->Invalidate();
                    part->UpdateWindow();
                }
                PumpFor(200);
                const Picture shown = Capture(d.m_hWnd, "chooser-" + name);
                // Drawn words: tabs, headings and rows, whole (nothing clipped or cut short) and legible.
                std::set<std::string> words;
                for (const DrawnTextRun& run : runs) {
                    if (run.painter != d.m_tabBlocks.m_hWnd && run.painter != d.m_gridAll.m_hWnd &&
                        run.painter != d.m_gridChosen.m_hWnd)
                        continue;
                    const std::string text = CStringToUtf8(run.text);
                    words.insert(text);
                    EXPECT_EQ(CRect(run.shown), CRect(run.box)) << "cut: " << text;
                    EXPECT_EQ(text.find("…"), std::string::npos) << "shortened: " << text;
                    // The tabs 4.5:1, as the figures: their words are what the trader picks by.
                    EXPECT_GE(Contrast::Ratio(run.ink, run.paper),
                              run.painter == d.m_tabBlocks.m_hWnd ? Contrast::kFigure : Contrast::kText)
                        << text;
                }
                for (const auto& tab : d.m_tabBlocks.GetTabs()) {
                    EXPECT_TRUE(words.count(CStringToUtf8(tab.strText)))
                        << "tab not drawn: " << CStringToUtf8(tab.strText);
                    CRect bar;
                    d.m_tabBlocks.GetClientRect(&bar);
                    EXPECT_LE(tab.rect.right, bar.right) << "tab past the bar: " << CStringToUtf8(tab.strText);
                }
                for (const UINT heading : {101u, 102u})
                    EXPECT_TRUE(words.count(CStringToUtf8(LoadResText(heading)))) << heading;
                // The watch-list label: its ink inside its own box, not touching its edges, and legible.
                CWnd* label = d.GetDlgItem(-1);
                ASSERT_NE(label, nullptr);
                CString text;
                label->GetWindowText(text);
                EXPECT_EQ(text, CTextRes::GetInstance()->LoadStringW(60778));
                const CRect box = RectIn(label, &d);
                EXPECT_GE(Contrast::OfText(shown, box), Contrast::kText) << "the watch-list label is faint";
                const COLORREF paper = Contrast::BackgroundIn(shown, box);
                CRect ink(box.right, box.bottom, box.left, box.top);
                for (int y = box.top; y < box.bottom; ++y)
                    for (int x = box.left; x < box.right; ++x)
                        if (Contrast::Ratio(shown.At(x, y), paper) >= 2.0) {
                            ink.left = std::min(ink.left, static_cast<LONG>(x));
                            ink.right = std::max(ink.right, static_cast<LONG>(x + 1));
                            ink.top = std::min(ink.top, static_cast<LONG>(y));
                            ink.bottom = std::max(ink.bottom, static_cast<LONG>(y + 1));
                        }
                ASSERT_LT(ink.left, ink.right) << "no label drawn";
                EXPECT_GT(ink.top, box.top) << "the label's top is cut";
                EXPECT_LT(ink.bottom, box.bottom) << "the label's bottom is cut";
                EXPECT_LT(ink.right, box.right) << "the label's end is cut";
                Click(&d.m_buttonCancel);
            });
            std::vector<IBusinessWnd*> lists;
            CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
            ASSERT_FALSE(lists.empty());
            lists.front()->SendMessage(WM_COMMAND, kQuoteListManagerCommand, 0);
            EXPECT_EQ(chooser.runs, 1);
        }
    }
    SetDrawnTextListener({});
}

// The text of the menu item with the command, searched through the sub-menus; empty when none.
CString MenuItemText(CMenu* menu, UINT command) {
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        if (CMenu* sub = menu->GetSubMenu(i)) {
            const CString text = MenuItemText(sub, command);
            if (!text.IsEmpty())
                return text;
        } else if (menu->GetMenuItemID(i) == command) {
            CString text;
            menu->GetMenuString(i, text, MF_BYPOSITION);
            return text;
        }
    }
    return CString();
}

using xdisplay::Xdotool;

// A key pressed and released on the X server's keyboard.
void PressKey(const std::string& key) {
    ASSERT_TRUE(Xdotool("key " + key));
    PumpFor(300);
}

class DesktopChoosersKeys : public DemoLoginFixture {};

// F4 in the quote list and in a chart opens the order ticket, as the Trade menu's 新订单 F4 says; F2 opens the account
// window that the hot-key list names; F12 floats the trade list and a second F12 docks it again. In each language the
// menu and the hot-key list say the same.
TEST_F(DesktopChoosersKeys, F4F2AndF12DoWhatTheMenuAndTheHotKeyListSay) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CMainView* view = m_frame->GetMainView();

    // What the menu and the hot-key list say, in each language.
    for (const int language : {1, 2, 0}) {
        SCOPED_TRACE(language);
        m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + static_cast<UINT>(language), 0);
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000));
        PumpFor(300);
        const CString item = MenuItemText(CMenu::FromHandle(view->GetMainMenu()), kNewOrderCommand);
        EXPECT_GE(item.Find(u"\tF4"), 1) << "新订单 without F4: " << CStringToUtf8(item);
        std::list<HotKeyRecord*> keys;
        CConfig::GetInstance()->GetHotKeys(keys);
        const auto named = [&](const char16_t* key) {
            for (const HotKeyRecord* record : keys)
                if (CString(record->szKey) == CString(key))
                    return std::make_pair(record->nId, CString(record->szName));
            return std::make_pair(0, CString());
        };
        EXPECT_EQ(named(u"F4").first, 37);
        EXPECT_EQ(CStringToUtf8(named(u"F4").second) + "\tF4", CStringToUtf8(item));
        const auto f2 = named(u"F2");
        EXPECT_EQ(f2.first, kAccountWindowHotKey);
        for (const char16_t* transfer : {u"银行", u"銀行", u"Bank", u"转", u"轉"})
            EXPECT_LT(f2.second.Find(transfer), 0) << "F2 is listed as " << CStringToUtf8(f2.second);
        ASSERT_NE(controller->m_pDlgAccount, nullptr);
        CString title;
        controller->m_pDlgAccount->GetWindowText(title);
        EXPECT_EQ(CStringToUtf8(f2.second), CStringToUtf8(title)) << "the list does not name the account window";
    }

    // F4 in the quote list: its gold row clicked with the pointer, then the key.
    std::vector<IBusinessWnd*> lists, charts;
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), 1, lists);
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), 2, charts);
    ASSERT_FALSE(lists.empty());
    ASSERT_FALSE(charts.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    CRect cell;
    ASSERT_TRUE(PricedGoldBuyCell(report, cell));
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    CPoint namePoint(cell.left - 150 > 5 ? cell.left - 150 : 5, cell.CenterPoint().y); // the row, left of the prices
    grid->ClientToScreen(&namePoint);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(namePoint));
    if (controller->m_pDlgOdd && controller->m_pDlgOdd->IsWindowVisible())
        controller->m_pDlgOdd->ShowWindow(SW_HIDE); // a click on a price cell opens the ticket by itself
    ASSERT_EQ(IBusinessWnd::GetActiveBusinessWnd(), report) << "the click did not make the quote list active";
    PressKey("F4");
    CDlgOdd* ticket = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 5000))
        << "F4 in the quote list opened no ticket";
    if (ticket)
        ticket->ShowWindow(SW_HIDE);

    // F4 in the chart.
    CRect chart;
    charts.front()->GetWindowRect(&chart);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(chart.CenterPoint()));
    ASSERT_EQ(IBusinessWnd::GetActiveBusinessWnd(), charts.front()) << "the click did not make the chart active";
    PressKey("F4");
    EXPECT_TRUE(PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 5000))
        << "F4 in the chart opened no ticket";
    if (ticket)
        ticket->ShowWindow(SW_HIDE);

    // F2: the account window.
    ASSERT_TRUE(xdisplay::ClickWithThePointer(chart.CenterPoint()));
    PressKey("F2");
    EXPECT_TRUE(
        PumpUntil([&] { return controller->m_pDlgAccount && controller->m_pDlgAccount->IsWindowVisible(); }, 5000))
        << "F2 opened no account window";
    if (controller->m_pDlgAccount)
        controller->m_pDlgAccount->ShowWindow(SW_HIDE);

    // F12 twice: the docked trade list floats, then docks again.
    CPaneManager& manager = view->GetPaneManager();
    CDragWnd& floating = m_frame->GetDragWnd();
    ASSERT_TRUE(PumpUntil([&] { return manager.m_nState == CPaneManager::kStateDocked; }, 10000));
    ASSERT_TRUE(xdisplay::ClickWithThePointer(chart.CenterPoint()));
    PressKey("F12");
    EXPECT_TRUE(
        PumpUntil([&] { return manager.m_nState == CPaneManager::kStateFloating && floating.IsWindowVisible(); }, 5000))
        << "F12 did not float the trade list";
    PressKey("F12");
    EXPECT_TRUE(
        PumpUntil([&] { return manager.m_nState == CPaneManager::kStateDocked && !floating.IsWindowVisible(); }, 5000))
        << "a second F12 did not dock the trade list (active window "
        << (CWnd::GetActiveWindow() == &floating ? "the floating window" : "another") << ")";
}

class DesktopChoosersVisitor : public DemoLoginFixture {
protected:
    // The gold ticket from the quote list's buy price, clicked.
    CDlgOdd* GoldTicket(CBullionTraderDlg* controller) {
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        auto* report = lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
        CRect cell;
        if (!report || !PricedGoldBuyCell(report, cell)) {
            ADD_FAILURE() << "no priced gold row";
            return nullptr;
        }
        ClickAt(report->m_gridManager.GetGrid(), cell.CenterPoint());
        CDlgOdd* ticket = nullptr;
        if (!PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 5000))
            ADD_FAILURE() << "no ticket";
        return ticket;
    }
    // The ticket's 确定 of a visitor: the login window, shown idle over the running main window.
    void LoginFromTicket(CBullionTraderDlg* controller, const char* picture) {
        CDlgOdd* ticket = GoldTicket(controller);
        ASSERT_NE(ticket, nullptr);
        ASSERT_TRUE(ticket->m_buttonLogin.IsWindowVisible()) << "a visitor's ticket offers no login";
        Click(&ticket->m_buttonLogin);
        ASSERT_TRUE(PumpUntil([&] { return m_login->IsWindowVisible() != FALSE; }, 5000)) << "no login window";
        PumpFor(300);
        const Picture shown = Capture(m_login->m_hWnd, picture);
        EXPECT_FALSE(m_login->IsBusy()) << "the login window came busy";
        EXPECT_TRUE(m_login->GetStatusText().IsEmpty())
            << "the last attempt's line stayed: " << CStringToUtf8(m_login->GetStatusText());
        CWnd* button = m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsWindowEnabled());
        // On screen as at the start: the login button's face, and empty fields.
        const CRect face = RectIn(button, m_login);
        EXPECT_EQ(Contrast::BackgroundIn(shown, face), Contrast::BackgroundIn(m_idle, face)) << "登录 looks grey";
        CWnd* password = m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD));
        ASSERT_NE(password, nullptr);
        CString typed;
        password->GetWindowText(typed);
        EXPECT_TRUE(typed.IsEmpty()) << "the visitor's password is still in the field";
        EXPECT_TRUE(m_frame->IsWindowVisible());
    }
    // The program's start, and the login window's visitor link clicked: the main window on the visitor's session,
    // its trade session logged in. Null (with a failure) when it did not come.
    CBullionTraderDlg* StartAsVisitor() {
        if (!StartTerminal()) {
            ADD_FAILURE() << "no login window";
            return nullptr;
        }
        m_idle = Capture(m_login->m_hWnd, "choosers-login-window-at-start");
        WriteFile("UserData/" + CStringToUtf8(GetVisitorAccount()) + "/setting.ini",
                  "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\n");
        WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
                  "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\n");
        ClickAt(m_login, m_login->GetRegion(CDlgLogin::REGION_VISITOR).CenterPoint());
        if (!MainWindowCame()) {
            ADD_FAILURE() << "no main window: " << CStringToUtf8(m_login->GetStatusText());
            return nullptr;
        }
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        if (!controller || !PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000) ||
            CState::GetInstance()->m_bVisitorLogin != 1) {
            ADD_FAILURE() << "the visitor's session did not log in";
            return nullptr;
        }
        return controller;
    }
    // From the visitor's ticket, the login window and a login as the demo account typed into it: the window goes,
    // the main window trades on that account.
    void LogInOverTheVisitor(CBullionTraderDlg* controller, const char* picture) {
        LoginFromTicket(controller, picture);
        if (HasFatalFailure())
            return;
        auto* account = m_login->GetAccountBox();
        account->SetWindowText(u"");
        Click(account);
        Type(kAccount);
        CWnd* password = m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD));
        password->SetWindowText(u"");
        Click(password);
        Type(kPassword);
        // The visitor's session refreshes its positions a few seconds after its login; due while this login
        // connects, it must not reach the new connection (the server refuses a request before the login, which
        // fails the login).
        controller->SetTimer(TIMER_POSITION_REFRESH, 40, nullptr);
        Click(m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON)));
        EXPECT_TRUE(PumpUntil([&] { return !m_login->IsWindowVisible() && !m_login->IsBusy(); }, 30000))
            << "the login window kept spinning: " << CStringToUtf8(m_login->GetStatusText());
        EXPECT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000));
        EXPECT_EQ(CStringToUtf8(CConfig::GetInstance()->GetUserName()), kAccount);
        EXPECT_EQ(CState::GetInstance()->m_bVisitorLogin, 0);
        EXPECT_TRUE(m_frame->IsWindowVisible());
    }
    Picture m_idle; // the login window as the program's start shows it
};

// The visitor's ticket brings the login window up idle; its × goes back to the visitor's session with the program
// running; from it again, a login as the demo account ends with the window gone and the main window on the account.
TEST_F(DesktopChoosersVisitor, TheTicketsLoginCancelsBackToTheSessionAndLogsInOverIt) {
    const std::string visitor = CStringToUtf8(GetVisitorAccount());
    CBullionTraderDlg* controller = StartAsVisitor();
    ASSERT_NE(controller, nullptr);
    // The link read as what it does.
    EXPECT_EQ(CStringToUtf8(CTextRes::GetInstance()->LoadStringW(60736)),
              CLangPublic::GetInstance()->m_nLangType == 2   ? "Visitor Login"
              : CLangPublic::GetInstance()->m_nLangType == 1 ? "遊客登入"
                                                             : "游客登录");

    // × of the login window: the visitor's session again, the program running.
    LoginFromTicket(controller, "choosers-visitor-login-window");
    if (HasFatalFailure())
        return;
    ClickAt(m_login, m_login->GetRegion(CDlgLogin::REGION_CLOSE).CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return !m_login->IsWindowVisible(); }, 3000)) << "× left the login window";
    PumpFor(1500);
    ASSERT_TRUE(::IsWindow(m_frame->m_hWnd)) << "× ended the program";
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_EQ(CState::GetInstance()->m_bVisitorLogin, 1);
    EXPECT_EQ(CStringToUtf8(CConfig::GetInstance()->GetUserName()), visitor);
    EXPECT_TRUE(controller->IsTradeLoggedIn());

    // Again, and a login as the demo account, whose own chart mode is four charts where the visitor's page has one:
    // the window goes, the main window trades on that account, and the page stays as the trader left it (a chart mode
    // arranges the charts only when it is chosen).
    EXPECT_EQ(ChartViews(m_frame).size(), 1u) << "the visitor's layout is not one chart";
    WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nChartMode=4\nLastTime=1772438400\n");
    LogInOverTheVisitor(controller, "choosers-visitor-login-window-again");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(PumpUntil([] { return OwnLogText().find("over the running session") != std::string::npos; }, 5000));
    PumpFor(1000);
    EXPECT_EQ(ChartViews(m_frame).size(), 1u)
        << "the login over the session rebuilt the page: " << ChartViews(m_frame).size() << " charts";
    Capture(m_frame->m_hWnd, "choosers-visitor-then-account-main-window");
}

// The trade product of a quote row: its trade symbol's name, empty when the row's product does not trade now.
std::string TradableSymbolOf(int code) {
    CTradeData* store = CTradeData::GetInstance();
    const std::string shortCode = UnpackShortCode(static_cast<std::uint32_t>(code));
    const TradeProduct* product = store->FindProductInfo(shortCode);
    SymbolInfo info;
    if (!product || !product->pSymbol || !store->GetProductState(shortCode, nullptr) ||
        !CData::GetInstance()->m_dict.GetCodeInfo(code, info) ||
        !store->GetTradeState(CStringToAnsi(CString(info.szCode)), nullptr))
        return std::string();
    return CStringToUtf8(CString(product->pSymbol->Name));
}

// What reaches the trading module's ticket entry from the quote list: (code, side) of each call, passed on.
std::vector<std::pair<int, int>> g_ticketEntries;
void RecordTicketEntry(int code, int side, double pending) {
    g_ticketEntries.emplace_back(code, side);
    TradeModule::OpenOrderDlgForSymbol(code, side, pending);
}

// Open positions of the demo account on the platform, by symbol and side.
std::map<std::pair<std::string, int>, int> OpenPositions(const std::filesystem::path& database) {
    std::map<std::pair<std::string, int>, int> out;
    PlatformDatabase db(database);
    db.Query("SELECT p.symbol, p.dir FROM positions p JOIN accounts a ON a.id = p.account_id "
             "WHERE a.number = '31000001' AND p.status = 0",
             [&](sqlite3_stmt* st) {
                 ++out[{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1)}];
             });
    return out;
}

// Straight after a login over the visitor's session, straight after a switch of the language, and with the switch
// arriving while the button is held on a price, a press and a release of the X server's own pointer (xdotool, on an X
// server of the test's own) on each row's sell price open the ticket on that row's product and no other; "1" and Enter
// on silver's ticket sell silver on the platform.
TEST_F(DesktopChoosersVisitor, EachRowsPriceOpensThatRowsProductAfterALoginOverTheVisitorAndALanguageSwitch) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CBullionTraderDlg* controller = StartAsVisitor();
    ASSERT_NE(controller, nullptr);
    LogInOverTheVisitor(controller, "quote-click-visitor-login-window");
    if (HasFatalFailure())
        return;
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
    auto* report = lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    CRect goldCell;
    ASSERT_TRUE(PricedGoldBuyCell(report, goldCell)) << "the account's list shows no priced gold";
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    // The sell price's column as the list shows it now (a language's columns may stand in another order).
    const auto sellColumn = [&] {
        int column = -1;
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            column = grid->GetItemData(grid->m_nHeaderMarkRow, c) == QCOL_SELL ? c : column;
        return column;
    };
    ASSERT_GE(sellColumn(), 0);

    // Each shown row whose product trades now: pressed on its sell price, `held` run while the button is down, then
    // released. The ticket that opens holds the pressed row's product; a row whose product changed under the pointer
    // opens nothing. Returns how many tickets opened, and leaves silver's ticket open when `keepSilver`.
    CDlgOdd* silverTicket = nullptr;
    struct RestoreEntry {
        ~RestoreEntry() { CReportView::s_pfnOpenOrderTicket = &TradeModule::OpenOrderDlgForSymbol; }
    } restoreEntry;
    CReportView::s_pfnOpenOrderTicket = &RecordTicketEntry;
    const auto clickEachRow = [&](const std::function<void()>& held, bool keepSilver, const std::string& what) {
        SCOPED_TRACE(what);
        int opened = 0;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
            const int code = report->m_gridManager.CodeOfRow(row);
            const std::string symbol = code > 0 ? TradableSymbolOf(code) : std::string();
            CRect cell;
            CRect client;
            grid->GetClientRect(&client);
            if (symbol.empty() || !grid->GetCellRect(row, sellColumn(), &cell) || cell.bottom > client.bottom)
                continue;
            SCOPED_TRACE(symbol);
            // A price of a quote not filled yet opens nothing: the row's quote comes first (slow after a login on a
            // busy machine).
            EXPECT_TRUE(PumpUntil(
                [&] {
                    const MarketQuote* q = report->m_gridManager.QuoteOfCode(code);
                    return q && q->m_bValid;
                },
                20000))
                << "the row's quote never came";
            CPoint at = cell.CenterPoint();
            grid->ClientToScreen(&at);
            if (!xdisplay::Xdotool(xdisplay::MoveTo(at) + " mousedown 1")) {
                ADD_FAILURE() << "the pointer could not be pressed";
                return opened;
            }
            const CGridCellBase* pressed = grid->GetCell(row, sellColumn());
            PumpFor(60);
            if (held)
                held();
            // The row still shows the product pressed, on the very cell pressed (a page rebuilt under the pointer
            // makes new cells: the grid then reports no click at all), from the press until the release arrived.
            const auto stillPressed = [&] {
                return report->m_gridManager.CodeOfRow(row) == code && grid->GetCell(row, sellColumn()) == pressed;
            };
            bool kept = stillPressed();
            g_ticketEntries.clear();
            EXPECT_TRUE(xdisplay::Xdotool("mouseup 1"));
            // The release reaches the program when the X server hands it on, late on a busy machine (a list
            // rebuilt meanwhile, as the first rows after a login can be, takes the click with its old cells).
            if (kept)
                PumpUntil([&] { return !g_ticketEntries.empty() || !stillPressed(); }, 3000);
            PumpFor(60);
            kept = kept && stillPressed();
            // The click hands the trade entry the pressed row's product and nothing else.
            for (const auto& entry : g_ticketEntries)
                EXPECT_EQ(entry.first, code) << "a click on " << symbol << " reached the entry with another product";
            if (kept) {
                EXPECT_EQ(g_ticketEntries, (std::vector<std::pair<int, int>>{{code, 1}}))
                    << "the click did not hand the row's product to the entry";
            }
            CDlgOdd* ticket = nullptr;
            const bool shown =
                !g_ticketEntries.empty() &&
                PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 3000);
            if (kept) {
                EXPECT_TRUE(shown) << "no ticket opened";
            }
            if (!shown)
                continue;
            ++opened;
            EXPECT_EQ(static_cast<int>(ticket->m_param.nProductId), code)
                << "a click on " << symbol << " opened the ticket of code " << ticket->m_param.nProductId;
            const TradeProduct* product =
                CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(code)));
            if (!product || !product->pSymbol) {
                ADD_FAILURE() << "the row's product left the store";
                continue;
            }
            EXPECT_EQ(ticket->m_strSymbol, CTradeData::GetInstance()->MapSymbolCode(product->strTradeCode));
            EXPECT_EQ(ticket->m_nDirection, 0) << "a sell price opened a buy ticket";
            const int chosen = ticket->m_comboProduct.GetCurSel();
            if (chosen >= 0) {
                EXPECT_EQ(ticket->m_comboProduct.GetItemData(chosen), product->pSymbol->id)
                    << "the product box shows another product";
            }
            if (keepSilver && symbol.find("XAG") != std::string::npos && !silverTicket) {
                silverTicket = ticket;
                return opened;
            }
            ticket->ShowWindow(SW_HIDE);
        }
        return opened;
    };
    const auto switchTo = [&](int language) {
        m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + static_cast<UINT>(language), 0);
    };

    // Straight after the login over the visitor's session.
    EXPECT_GE(clickEachRow({}, false, "after the login"), 2);
    // Straight after each switch (the language's rebuild still running while the rows are clicked).
    for (const int language : {2, 1}) {
        switchTo(language);
        EXPECT_GE(clickEachRow({}, false, "after a switch to language " + std::to_string(language)), 2);
    }
    // The switch while the button is down on the price: the rows rebuilt under the pointer open no ticket, or the
    // row's own.
    int language = 0;
    clickEachRow(
        [&] {
            language = language == 0 ? 2 : 0;
            switchTo(language);
            PumpFor(200);
        },
        false, "a switch while the button is down");
    // Simplified Chinese, as the trader had it: silver's sell price, "1" and Enter.
    switchTo(0);
    ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == 0; }, 5000));
    const auto before = OpenPositions(m_server.DataDir() / "platform.db");
    clickEachRow({}, true, "silver in simplified Chinese");
    ASSERT_NE(silverTicket, nullptr) << "no silver row to trade";
    Capture(silverTicket->m_hWnd, "quote-click-silver-ticket");
    const std::string silver = CStringToUtf8(CString(
        CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(silverTicket->m_param.nProductId))->pSymbol->Name));
    Type("1");
    ASSERT_TRUE(SimulateKeyInput(VK_RETURN, TRUE));
    ASSERT_TRUE(SimulateKeyInput(VK_RETURN, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return silverTicket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(silverTicket->m_bSuccess) << "refused with " << silverTicket->m_nResult;
    // One sell of silver more on the platform, and nothing else changed.
    constexpr int kSellSide = 2;
    auto expected = before;
    ++expected[std::make_pair(silver, kSellSide)];
    EXPECT_TRUE(PumpUntil([&] { return OpenPositions(m_server.DataDir() / "platform.db") == expected; }, 10000))
        << "the platform's positions are not the silver sell alone";
}

// In mini mode the visitor's ticket, from the mini window's price, brings the login window; its × and then Esc each go
// back to the visitor's session in the mini window, the program running.
TEST_F(DesktopChoosersVisitor, TheLoginFromTheMiniWindowCancelsBackToTheVisitorsSession) {
    CBullionTraderDlg* controller = StartAsVisitor();
    ASSERT_NE(controller, nullptr);
    auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 10000));
    CData::GetInstance()->m_zixuan.AddCodes(LoadLangText(60066), {kGoldCode}); // gold in the watch list
    Click(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() && !m_frame->IsWindowVisible(); }, 5000))
        << "no mini window came";
    CGridCtrl& grid = mini->m_gridQuote;
    int goldRow = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
                if (static_cast<int>(grid.GetItemData(row, 0)) == kGoldCode)
                    goldRow = row;
            return goldRow > 0;
        },
        20000))
        << "the mini window lists no gold";
    struct Way {
        const char* name;
        std::function<void()> cancel;
    } const ways[] = {
        {"the window's ×", [&] { ClickAt(m_login, m_login->GetRegion(CDlgLogin::REGION_CLOSE).CenterPoint()); }},
        {"Esc",
         [&] {
             m_login->SetFocus();
             SimulateKeyInput(VK_ESCAPE, TRUE);
             SimulateKeyInput(VK_ESCAPE, FALSE);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        CDlgOdd* ticket = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                CRect cell;
                if (!grid.GetCellRect(goldRow, 2, &cell))
                    return false;
                ClickAt(&grid, cell.CenterPoint());
                return PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 1000);
            },
            20000))
            << "the mini window's price opened no ticket";
        ASSERT_TRUE(ticket->m_buttonLogin.IsWindowVisible()) << "a visitor's ticket offers no login";
        Click(&ticket->m_buttonLogin);
        ASSERT_TRUE(PumpUntil([&] { return m_login->IsWindowVisible() != FALSE; }, 5000)) << "no login window";
        PumpFor(300);
        Capture(m_login->m_hWnd, std::string("mini-visitor-login-window-") + (way.name[0] == 'E' ? "esc" : "x"));
        way.cancel();
        EXPECT_TRUE(PumpUntil([&] { return !m_login->IsWindowVisible(); }, 3000)) << "the login window stayed";
        PumpFor(1500);
        ASSERT_TRUE(::IsWindow(m_frame->m_hWnd)) << "the program ended";
        EXPECT_TRUE(mini->IsWindowVisible()) << "the mini window went";
        EXPECT_FALSE(m_frame->IsWindowVisible());
        EXPECT_EQ(CState::GetInstance()->m_bVisitorLogin, 1);
        EXPECT_EQ(CStringToUtf8(CConfig::GetInstance()->GetUserName()), CStringToUtf8(GetVisitorAccount()));
        EXPECT_TRUE(controller->IsTradeLoggedIn());
        if (ticket->IsWindowVisible())
            ticket->ShowWindow(SW_HIDE);
    }
    Capture(mini->m_hWnd, "mini-visitor-after-cancel");
}

} // namespace
