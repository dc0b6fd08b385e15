// What the trade windows say after the platform acted, checked against the platform's own records: a partial close's
// window and result page name the position by its own number and side, and its status line names the deal by the
// number and the side the platform gave it; the change-order window shows a stop the order holds with its switch on,
// and 確定 keeps it; the stop window shows a five-figure price's bounds whole; the connection tip is opaque; the
// account window closes by its own box and by Esc. Every step is a click or a key as the desktop delivers them; the
// pictures are left as trade-results-*.png.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "login/DlgNetTip.h"
#include "login/LoginWndManager.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "session/QdConSession.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/PlainBoxCloser.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/XDisplay.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessageCenter.h"

// A namespace of its own: the folder's tests are compiled together.
namespace trade_results {

using namespace demo_login;

constexpr double kGoldBid = 2650.00;
constexpr UINT kCloseCommand = 1379;  // the positions menu's 平仓
constexpr UINT kModifyCommand = 1377; // the pending-order menu's 修改
constexpr UINT kStopsCommand = 1381;  // the positions menu's 设置止损止盈
constexpr UINT kFirstLanguageCommand = 32860; // the language menu's simplified Chinese

void Key(UINT key) {
    SimulateKeyInput(key, TRUE);
    SimulateKeyInput(key, FALSE);
    PumpFor(20);
}

// A right-click on the cell, as the desktop delivers it.
void RightClickCell(CGridCtrl& grid, int row, int col) {
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(row, col, &cell));
    ClickAt(&grid, cell.CenterPoint());
    CPoint screen = cell.CenterPoint();
    grid.ClientToScreen(&screen);
    SimulateMouseInput(WM_RBUTTONDOWN, screen);
    SimulateMouseInput(WM_RBUTTONUP, screen);
}

// The platform's database while it runs: the day's deals of a position, and the stop-loss of a pending order.
class PlatformRecord : public PlatformDatabase {
public:
    using PlatformDatabase::PlatformDatabase;
    struct Deal {
        long long id = 0;
        int dir = 0;
        double volume = 0;
        double price = 0;
    };
    std::vector<Deal> DealsOf(const std::string& position) const {
        std::vector<Deal> out;
        const std::string sql =
            "SELECT id, dir, volume, price FROM deals WHERE position_id = " + position + " ORDER BY id";
        Query(sql.c_str(), [&](sqlite3_stmt* st) {
            out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), sqlite3_column_double(st, 2),
                           sqlite3_column_double(st, 3)});
        });
        return out;
    }
    double PriceOf(std::uint32_t order) const {
        double price = -1;
        const std::string sql = "SELECT price FROM orders WHERE id = " + std::to_string(order);
        Query(sql.c_str(), [&](sqlite3_stmt* st) { price = sqlite3_column_double(st, 0); });
        return price;
    }
    double StopLossOf(std::uint32_t order) const {
        double stop = -1;
        const std::string sql = "SELECT stop_loss FROM orders WHERE id = " + std::to_string(order);
        Query(sql.c_str(), [&](sqlite3_stmt* st) { stop = sqlite3_column_double(st, 0); });
        return stop;
    }
};

class DesktopTradeResults : public DemoLoginFixture {
protected:
    void SetUp() override {
        DemoLoginFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kGoldBid));
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 30000));
        m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
        // The words below are the simplified ones.
        m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand, 0);
        ASSERT_TRUE(PumpUntil([] { return CLangPublic::GetInstance()->m_nLangType == 0; }, 5000));
        PumpFor(300);
    }
    PlatformRecord Record() const { return PlatformRecord(m_server.DataDir() / "platform.db"); }

    // An order of the account through the session, as a ticket sends it.
    void Send(ZEP4_DATA_ORDER order, const char16_t* symbol = u"XAUUSD") {
        order.status = 1;
        order.symbol = symbol;
        order.range = 100;
        order.Type = 1;
        order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
        order.accextid = CTradeData::GetInstance()->GetUser().nID;
        order.seq = CTradeData::NextClientSequence();
        controller->GetSession()->PendOrder(0, order);
    }
    int PositionRow(const std::string& id) const {
        for (int r = 1; r < pane->m_gridChiCang.GetRowCount(); ++r)
            if (CStringToUtf8(pane->m_gridChiCang.GetItemText(r, IndentColumns::POS_ID)) == id)
                return r;
        return -1;
    }

    CBullionTraderDlg* controller = nullptr;
    CDlgIndent* pane = nullptr;
};


// A sell of 1 lot, half of it closed from the positions menu's 平仓 with "0.5" and Enter. The platform's close is a
// buy deal of its own number: the window and its result page name the position (its number and its sell side), the
// status line and the trade messages in all three languages name the deal by its number and its own buy side.
TEST_F(DesktopTradeResults, APartialCloseNamesThePositionAndTheDealAsThePlatformHasThem) {
    ZEP4_DATA_ORDER sell;
    CCommTools::ZeroStruct(&sell);
    sell.type = 1;
    sell.dir = ORDER_DIR_SELL;
    sell.volume = 1.0;
    sell.price = CTradeData::GetInstance()->FindProductByName("XAUUSD")->dSellPrice;
    Send(sell);
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() == 2; }, 10000)) << "no position row came";
    const std::string position = CStringToUtf8(pane->m_gridChiCang.GetItemText(1, IndentColumns::POS_ID));
    ASSERT_EQ(Record().DealsOf(position).size(), 1u);

    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_NE(close, nullptr);
    {
        MenuChooser chooser(kCloseCommand);
        ASSERT_NO_FATAL_FAILURE(RightClickCell(pane->m_gridChiCang, 1, 1));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no menu with 平仓 came";
    }
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() != FALSE; }, 5000));
    CString caption;
    close->GetWindowText(caption);
    EXPECT_EQ(CStringToUtf8(caption), "持仓 #" + position) << "the window is not titled by the position";

    std::vector<DrawnTextRun> runs;
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.painter == close->m_hWnd)
            runs.push_back(run);
    });
    // The demo account's range is 0 points, which the platform takes as no limit: the band says any price.
    close->Invalidate();
    close->UpdateWindow();
    bool anyPrice = false;
    for (const DrawnTextRun& run : runs)
        anyPrice = anyPrice || run.text == CString(u"价格区间(不限)");
    EXPECT_TRUE(anyPrice) << "the price band of a range of 0 points does not read as any price";
    Capture(close->m_hWnd, "trade-results-close-input");

    Click(&close->m_editLots);
    Key(VK_END);
    for (int i = 0; i < 8; ++i)
        Key(VK_BACK);
    Type("0.5");
    runs.clear();
    Key(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(close->m_bSuccess) << "refused with " << close->m_nResult;

    // The platform: the close is a buy deal of half the lots, under a number of its own.
    std::vector<PlatformRecord::Deal> deals;
    ASSERT_TRUE(PumpUntil([&] { return (deals = Record().DealsOf(position)).size() == 2; }, 10000));
    const PlatformRecord::Deal& closing = deals[1];
    EXPECT_EQ(closing.dir, 1) << "the platform's close of a sell is no buy";
    EXPECT_NEAR(closing.volume, 0.5, 1e-9);
    const std::string price = CStringToUtf8(CBullionTradeWnd::FormatPrice(closing.price, 2));
    const std::string deal = std::to_string(closing.id);

    // The result page: the position's number and side, the lots closed at the deal's price.
    ASSERT_TRUE(PumpUntil(
        [&] {
            close->Invalidate();
            close->UpdateWindow();
            std::set<std::string> words;
            for (const DrawnTextRun& run : runs)
                words.insert(CStringToUtf8(run.text));
            return words.count("卖 0.50手 已平仓 @" + price) > 0;
        },
        5000))
        << "the result page does not say the sell position's 0.50 lots closed at " << price;
    std::set<std::string> words;
    for (const DrawnTextRun& run : runs)
        words.insert(CStringToUtf8(run.text));
    SetDrawnTextListener(nullptr);
    const std::string product = CStringToUtf8(CTradeData::GetInstance()->GetSymbolShowName("XAUUSD"));
    EXPECT_TRUE(words.count(product + "  持仓 #" + position)) << "the result page does not name position " << position;
    for (const std::string& word : words)
        EXPECT_EQ(word.find("订单"), std::string::npos) << "the result page calls the position an order: " << word;
    Capture(close->m_hWnd, "trade-results-partial-close");

    // The status line and the trade messages in each language: the deal by its number and its own side.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const TradeRowInfo* latest = CTradeMessageCenter::GetInstance()->GetLatest();
            return latest && latest->kind == TRADE_EVENT_PARTIAL_CLOSE;
        },
        10000))
        << "no partial-close message came";
    const TradeRowInfo& message = *CTradeMessageCenter::GetInstance()->GetLatest();
    const std::string said[3] = {"(#" + deal + " 买入 0.50手 @" + price + ")", "(#" + deal + " 買入 0.50手 @" + price + ")",
                                 "(#" + deal + " Buy 0.50 lots @" + price + ")"};
    for (int lang = 0; lang < 3; ++lang) {
        const std::string content = CStringToUtf8(message.Content(lang));
        EXPECT_NE(content.find(said[lang]), std::string::npos) << content;
        EXPECT_NE(content.find("#" + position), std::string::npos) << content;
    }
    const std::string line = CStringToUtf8(m_frame->GetStatusBar().GetMessageText());
    EXPECT_NE(line.find(said[0]), std::string::npos) << "the status line says " << line;
    Click(&close->m_buttonCancel);
}

// A pending sell with a stop-loss, changed from the pending-order menu's 修改 while a new-order ticket stands open:
// the stop-loss switch shows on (its picture that of a ticked switch, not the new order's unticked one), the input
// shows the platform's level, and 確定 leaves the platform with that level.
TEST_F(DesktopTradeResults, TheChangeOrderWindowShowsTheOrdersStopSwitchedOn) {
    SkinnedBoxClicker boxes;
    PlainBoxCloser plain;
    const double bid = CTradeData::GetInstance()->FindProductByName("XAUUSD")->dSellPrice;
    ZEP4_DATA_ORDER limit;
    CCommTools::ZeroStruct(&limit);
    limit.type = ORDER_TYPE_LIMIT;
    limit.dir = ORDER_DIR_SELL;
    limit.volume = 0.5;
    limit.price = bid + 80;
    limit.stoploss = bid + 95;
    Send(limit);
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 2; }, 10000)) << "no order row came";
    ASSERT_TRUE(PumpUntil([&] { return !CTradeData::GetInstance()->GetOrders().empty(); }, 5000));
    const std::uint32_t orderId = CTradeData::GetInstance()->GetOrders().begin()->first;
    const double platformStop = Record().StopLossOf(orderId);
    ASSERT_NEAR(platformStop, bid + 95, 0.001);

    // A new order's ticket, expanded: its stop-loss switch off.
    CDlgOdd* ticket = controller->m_pDlgOdd;
    ASSERT_NE(ticket, nullptr);
    m_frame->PostMessage(WM_COMMAND, 33763, 0); // 交易 → 新订单
    ASSERT_TRUE(PumpUntil([&] { return ticket->IsWindowVisible() != FALSE; }, 5000));
    if (!ticket->m_bExpanded)
        Click(&ticket->m_buttonMore);
    ASSERT_TRUE(ticket->m_bExpanded);
    ASSERT_FALSE(ticket->m_chkStopLoss.m_bChecked);
    // The demo account's range is 0 points, which the platform takes as no limit: the deviation says any price.
    EXPECT_EQ(CStringToUtf8(ticket->m_strDeviationBand), "不限");
    const Picture off = Capture(ticket->m_chkStopLoss.m_hWnd, "trade-results-new-order-stop-switch");

    {
        MenuChooser chooser(kModifyCommand);
        ASSERT_NO_FATAL_FAILURE(RightClickCell(pane->m_gridGuaDan, 1, 1));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no menu with 修改 came";
    }
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_bModify && ticket->IsWindowVisible(); }, 5000));
    if (!ticket->m_bExpanded)
        Click(&ticket->m_buttonMore);
    PumpFor(200);
    Capture(ticket->m_hWnd, "trade-results-change-order");
    const Picture on = Capture(ticket->m_chkStopLoss.m_hWnd, "trade-results-change-order-stop-switch");
    EXPECT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    EXPECT_TRUE(on.pixels != off.pixels) << "the switch of the order's stop-loss is drawn off";
    CString shown;
    ticket->m_editStopLoss.GetWindowText(shown);
    EXPECT_EQ(shown, CBullionTradeWnd::FormatPrice(platformStop, 2));
    EXPECT_TRUE(ticket->m_editStopLoss.IsWindowEnabled());

    // A click turns it off, and the picture is the unticked one; a second click on again, then 確定.
    Click(&ticket->m_chkStopLoss);
    PumpFor(100);
    EXPECT_TRUE(Capture(ticket->m_chkStopLoss.m_hWnd, "trade-results-change-order-stop-off").pixels == off.pixels)
        << "the switch turned off is not drawn as a new order's";
    Click(&ticket->m_chkStopLoss);
    PumpFor(100);
    ASSERT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    // 確定 with nothing changed is answered that the order did not change; a price one step lower goes out with the
    // stop-loss as shown.
    Click(&ticket->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return boxes.texts.size() + plain.texts.size() == 1; }, 5000));
    EXPECT_EQ(boxes.texts.empty() ? plain.texts[0] : boxes.texts[0], CTextRes::GetInstance()->LoadStringW(46180)); // "订单没有改变"
    boxes.texts.clear();
    plain.texts.clear();
    CRect price;
    ticket->m_editPrice.GetWindowRect(&price);
    ticket->ScreenToClient(&price);
    ClickAt(ticket, CPoint(price.right + 6, price.bottom - 5)); // the price's down arrow
    Click(&ticket->m_buttonSubmit);
    const auto told = [&] {
        std::string all;
        for (const CString& text : boxes.texts)
            all += " / " + CStringToUtf8(text);
        for (const CString& text : plain.texts)
            all += " / " + CStringToUtf8(text);
        return all;
    };
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000))
        << "no answer came" << told();
    ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    EXPECT_NEAR(Record().StopLossOf(orderId), platformStop, 0.001) << "確定 changed the order's stop-loss";
    EXPECT_NEAR(Record().PriceOf(orderId), bid + 80 - 0.01, 0.001) << "the changed price did not go out";
    Click(&ticket->m_buttonCancel);
    EXPECT_EQ(told(), "") << "a message came";
}

// A buy of gold in offshore yuan (prices of five whole figures, two decimals), its stop levels opened from the
// positions menu's item that names them: the window is titled by the position, and both near bounds show whole, with
// the product's two decimals.
TEST_F(DesktopTradeResults, TheStopWindowShowsTheBoundsOfAFiveFigurePriceWhole) {
    const TradeProduct* product = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            product = CTradeData::GetInstance()->FindProductByName("XAUCNH");
            return product && product->dBuyPrice > 10000;
        },
        20000));
    ZEP4_DATA_ORDER buy;
    CCommTools::ZeroStruct(&buy);
    buy.type = 1;
    buy.dir = 1;
    buy.volume = 0.1;
    buy.price = product->dBuyPrice;
    Send(buy, u"XAUCNH");
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() == 2; }, 10000)) << "no position row came";
    const std::string position = CStringToUtf8(pane->m_gridChiCang.GetItemText(1, IndentColumns::POS_ID));
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_NE(stops, nullptr);
    {
        MenuChooser chooser(kStopsCommand);
        ASSERT_NO_FATAL_FAILURE(RightClickCell(pane->m_gridChiCang, 1, 1));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no menu with 设置止损止盈 came";
    }
    ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() != FALSE; }, 5000));
    CString caption;
    stops->GetWindowText(caption);
    EXPECT_EQ(CStringToUtf8(caption), "持仓 #" + position);
    std::vector<DrawnTextRun> runs;
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.painter == stops->m_hWnd)
            runs.push_back(run);
    });
    stops->Invalidate();
    stops->UpdateWindow();
    SetDrawnTextListener(nullptr);
    Capture(stops->m_hWnd, "trade-results-stops-five-figures");
    for (const CString& bound : {stops->m_strStopLossRange, stops->m_strTakeProfitRange}) {
        const std::string text = CStringToUtf8(bound);
        EXPECT_EQ(text.size() - text.find('.'), 3u) << "not two decimals: " << text;
        bool drawn = false;
        for (const DrawnTextRun& run : runs)
            if (run.text == bound) {
                drawn = true;
                EXPECT_EQ(CRect(run.shown), CRect(run.box)) << "cut: " << text;
            }
        EXPECT_TRUE(drawn) << "not drawn: " << text;
    }
    Click(&stops->m_buttonCancel);
}

// The connection tip over the main window is opaque: inside its bubble, where no line is written, it shows its own
// face and nothing of the grid under it; its lines read 4.5:1 on that face.
TEST_F(DesktopTradeResults, TheConnectionTipHidesWhatLiesUnderIt) {
    CDlgNetTip* tip = CLoginWndManager::GetInstance()->GetNetTip();
    ASSERT_NE(tip, nullptr);
    m_frame->PlaceNetTip();
    tip->Show(1, 0);
    ASSERT_TRUE(PumpUntil([&] { return tip->IsWindowVisible() != FALSE; }, 3000));
    PumpFor(300);
    const Picture shown = Capture(tip->m_hWnd, "trade-results-connection-tip");
    const COLORREF face = CColorManager::GetInstance()->GetColor(19);
    const CRect empty(125, 22, shown.width - 8, shown.height - 28); // right of the lines, below the close button
    ASSERT_GT(empty.Width(), 0);
    EXPECT_EQ(shown.Count(empty, [&](COLORREF c) { return c != face; }), 0) << "something shows through the tip";
    for (int line = 0; line < 3; ++line)
        EXPECT_GE(Contrast::OfText(shown, CRect(10, 10 + 25 * line, 125, 30 + 25 * line)),
                  Contrast::kFigure)
            << "line " << line << ": " << CStringToUtf8(tip->GetLine(line));
    tip->Show(0, 0);
}

class DesktopAccountWindowOnX : public DemoLoginFixture {};

void PressKey(const std::string& key) {
    ASSERT_TRUE(xdisplay::Xdotool("key " + key));
    PumpFor(300);
}

// The account window (F2) on an X server without a window manager: it draws a close box of its own, which closes it;
// Esc closes it whenever it is the active window, straight after F2 and after a click on its figures.
TEST_F(DesktopAccountWindowOnX, ClosesByItsOwnBoxAndByEscWheneverItIsActive) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CDlgAccount* account = controller->m_pDlgAccount;
    ASSERT_NE(account, nullptr);
    const std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    CRect chart;
    charts.front()->GetWindowRect(&chart);
    const auto open = [&] {
        ASSERT_TRUE(xdisplay::ClickWithThePointer(chart.CenterPoint()));
        ASSERT_NO_FATAL_FAILURE(PressKey("F2"));
        ASSERT_TRUE(PumpUntil([&] { return account->IsWindowVisible() != FALSE; }, 5000)) << "F2 opened nothing";
        PumpFor(300);
    };
    const auto closed = [&] { return PumpUntil([&] { return !account->IsWindowVisible(); }, 3000); };

    ASSERT_NO_FATAL_FAILURE(open());
    const Picture shown = Capture(account->m_hWnd, "trade-results-account-window");
    CRect box;
    account->GetClientRect(&box);
    box = CRect(box.right - 20, 3, box.right - 5, 18); // where the close box is drawn
    EXPECT_GE(Contrast::OfText(shown, box), Contrast::kFigure) << "no close box to see";
    ASSERT_NO_FATAL_FAILURE(PressKey("Escape"));
    EXPECT_TRUE(closed()) << "Esc straight after F2 left the window open";

    ASSERT_NO_FATAL_FAILURE(open());
    CRect figures;
    account->m_gridSummary.GetWindowRect(&figures);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(figures.CenterPoint()));
    PumpFor(200);
    ASSERT_NO_FATAL_FAILURE(PressKey("Escape"));
    EXPECT_TRUE(closed()) << "Esc after a click on the figures left the window open";

    // Open, left for the main window (it stays in sight), and F2 again: it comes forward as the active window.
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(CWnd::GetActiveWindow(), account) << "F2 brought the window up without making it active";
    ASSERT_NO_FATAL_FAILURE(PressKey("Escape"));
    EXPECT_TRUE(closed()) << "Esc after F2 brought the open window forward left it open";

    // A click on the window's own face (between the figures and its edge), then Esc.
    ASSERT_NO_FATAL_FAILURE(open());
    CPoint face(8, 120);
    account->ClientToScreen(&face);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(face));
    PumpFor(200);
    ASSERT_NO_FATAL_FAILURE(PressKey("Escape"));
    EXPECT_TRUE(closed()) << "Esc after a click on the window's face left it open";

    ASSERT_NO_FATAL_FAILURE(open());
    CPoint at = box.CenterPoint();
    account->ClientToScreen(&at);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(at));
    EXPECT_TRUE(closed()) << "the close box left the window open";
}

} // namespace trade_results
