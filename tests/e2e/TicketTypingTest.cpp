// The order ticket typed into as a trader types, against a tessera-server of the test's own, with the keyboard and
// the mouse only (events delivered as the desktop delivers them to the window under the pointer): the ticket opened
// from the quote list, the menu and the new-order key selects its lots, so that "1" and Enter buy 1 lot; a text that
// is no number is refused with nothing sent; the step arrows, the arrow keys and the wheel leave the platform with
// what the box showed; Tab goes round the ticket; 继续下单 after a pending order arms nothing; a stop on the wrong side
// shows no figure and is refused in a readable box; and the two pages of the ticket stay apart through a day of
// orders, a switch of language, mini mode and a restart of the trade server. Each step compares the platform's own
// record (its database) with what the box showed; the pictures are left as ticket-typing-*.png. The suites run on an
// off-screen desktop of 1920 x 1080 (suites named Desktop..., see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TradeRules.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"

// A namespace of its own: the folder's tests are compiled together.
namespace ticket_typing {

using namespace demo_login;

constexpr double kGoldBid = 2650.00;   // the platform holds gold here
constexpr UINT kNewOrderCommand = 33763; // 交易 → 新订单
constexpr int kTradeMenu = 2;             // the menu bar's 交易
constexpr UINT kFirstLanguageCommand = 32860;
constexpr UINT kModifyCommand = 1377; // the pending-order menu of the trade-list pane

// The platform's database (read-only, the platform running): the lots of its open positions, its live pending orders.
class PlatformRecord : public PlatformDatabase {
public:
    using PlatformDatabase::PlatformDatabase;
    std::vector<double> OpenLots() const {
        std::vector<double> out;
        Query("SELECT volume FROM positions WHERE status = 0 ORDER BY id",
              [&](sqlite3_stmt* st) { out.push_back(sqlite3_column_double(st, 0)); });
        return out;
    }
    // The stop-loss of each open position.
    std::vector<double> OpenStopLosses() const {
        std::vector<double> out;
        Query("SELECT stop_loss FROM positions WHERE status = 0 ORDER BY id",
              [&](sqlite3_stmt* st) { out.push_back(sqlite3_column_double(st, 0)); });
        return out;
    }
    // Price and stop-loss of each pending order still in the book.
    std::vector<std::pair<double, double>> PendingOrders() const {
        std::vector<std::pair<double, double>> out;
        Query("SELECT price, stop_loss FROM orders WHERE type IN (2, 4) AND status IN (1, 3) ORDER BY id",
              [&](sqlite3_stmt* st) { out.emplace_back(sqlite3_column_double(st, 0), sqlite3_column_double(st, 1)); });
        return out;
    }
    // The stop-loss and take-profit of each open position.
    std::vector<std::pair<double, double>> OpenStopLevels() const {
        std::vector<std::pair<double, double>> out;
        Query("SELECT stop_loss, take_profit FROM positions WHERE status = 0 ORDER BY id",
              [&](sqlite3_stmt* st) { out.emplace_back(sqlite3_column_double(st, 0), sqlite3_column_double(st, 1)); });
        return out;
    }
};

void Key(UINT key) {
    SimulateKeyInput(key, TRUE);
    SimulateKeyInput(key, FALSE);
    PumpFor(20);
}

CString Text(const CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text;
}

double Number(const CWnd& wnd) {
    return std::atof(CStringToUtf8(Text(wnd)).c_str());
}

// A row of the ticket's layout, in its client coordinates.
CRect TicketRow(int n, int left, int right) {
    return CRect(left, 40 + n * 24, right, 40 + n * 24 + 22);
}

CRect RectInTicket(CDlgOdd* ticket, CWnd& child) {
    CRect rc;
    child.GetWindowRect(&rc);
    ticket->ScreenToClient(&rc);
    return rc;
}

// The shown page holds only its own controls, each at its place, none over another: the market page its side choices
// and no price input, kind choices or validity list; the pending page the reverse; and nothing of the other page's
// drawing (the pending page's blue limit tile) on the market page.
void ExpectPageApart(CDlgOdd* ticket, const std::string& step) {
    SCOPED_TRACE(step);
    const bool pending = ticket->m_nOrderType == 1;
    EXPECT_EQ(ticket->m_editPrice.IsWindowVisible() != FALSE, pending);
    EXPECT_EQ(ticket->m_comboValidity.IsWindowVisible() != FALSE, pending);
    for (CMySkinRadioButton& kind : ticket->m_radioKind)
        EXPECT_EQ(kind.IsWindowVisible() != FALSE, pending);
    EXPECT_EQ(ticket->m_radioBuy.IsWindowVisible() != FALSE, !pending);
    EXPECT_EQ(ticket->m_radioSell.IsWindowVisible() != FALSE, !pending);
    EXPECT_TRUE(ticket->m_editLots.IsWindowVisible());
    EXPECT_TRUE(ticket->m_comboProduct.IsWindowVisible());
    EXPECT_EQ(RectInTicket(ticket, ticket->m_editLots), TicketRow(3, 112, 216));
    EXPECT_EQ(RectInTicket(ticket, ticket->m_comboProduct).TopLeft(), TicketRow(0, 112, 262).TopLeft());
    if (pending) {
        EXPECT_EQ(RectInTicket(ticket, ticket->m_editPrice), TicketRow(2, 112, 216));
        EXPECT_EQ(RectInTicket(ticket, ticket->m_comboValidity).TopLeft(), TicketRow(5, 112, 262).TopLeft());
    } else {
        EXPECT_EQ(RectInTicket(ticket, ticket->m_radioSell), TicketRow(1, 112, 170));
    }
    if (ticket->m_bExpanded) {
        CRect stopLoss = TicketRow(pending ? 6 : 5, 112, 216);
        stopLoss.DeflateRect(0, 1); // a row between its frame and the take-profit box's
        EXPECT_EQ(RectInTicket(ticket, ticket->m_editStopLoss), stopLoss);
    }
    // No two shown controls lie over each other.
    std::vector<CWnd*> shown;
    for (CWnd* w = ticket->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
        if (w->IsWindowVisible() && w != &ticket->m_toolTip)
            shown.push_back(w);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(RectInTicket(ticket, *shown[i]), RectInTicket(ticket, *shown[j])))
                << "controls " << shown[i]->GetDlgCtrlID() << " and " << shown[j]->GetDlgCtrlID() << " overlap";
        }
    ticket->Invalidate();
    PumpFor(100);
    const Picture picture = Capture(ticket->m_hWnd, "ticket-typing-page");
    const int tiles = picture.Count(CRect(0, 60, picture.width, 90), [](COLORREF c) { return c == RGB(27, 119, 178); });
    if (pending)
        EXPECT_GT(tiles, 100) << "the pending page draws no limit tile";
    else
        EXPECT_EQ(tiles, 0) << "the market page shows the pending page's limit tile";
    // What the desktop shows, beyond what the windows say of themselves: on the collapsed market page the row where
    // the pending page's validity list lies is empty, and the deviation band is not covered by an input's face.
    if (!pending && !ticket->m_bExpanded) {
        const COLORREF body = CColorManager::GetInstance()->GetColor(0);
        EXPECT_EQ(picture.Count(TicketRow(5, 112, 262), [&](COLORREF c) { return c != body; }), 0)
            << "something shows in the validity list's place";
        EXPECT_LT(picture.Count(TicketRow(2, 112, 216), RGB(255, 255, 255)), 200)
            << "an input's face covers the deviation band";
    }
}

// Each number box of the window shows its step arrows: its up and down arrows' places (12 x 10 each, right of the box)
// hold the arrow images, not the white of the box's frame; an enabled box's arrows hold a dark glyph.
void ExpectSpinArrows(CWnd* dialog, std::initializer_list<CWnd*> boxes, const std::string& picture) {
    SCOPED_TRACE(picture);
    dialog->Invalidate();
    PumpFor(100);
    const Picture shown = Capture(dialog->m_hWnd, picture);
    ASSERT_GT(shown.width, 0);
    for (CWnd* box : boxes) {
        SCOPED_TRACE(box->GetDlgCtrlID());
        ASSERT_TRUE(box->IsWindowVisible());
        CRect rc;
        box->GetWindowRect(&rc);
        dialog->ScreenToClient(&rc);
        const bool enabled = box->IsWindowEnabled() != FALSE;
        const COLORREF frameFill = enabled ? RGB(255, 255, 255) : RGB(0xD4, 0xD0, 0xC8);
        for (const CRect& arrow : {CRect(rc.right, rc.top, rc.right + 12, rc.top + 10),
                                   CRect(rc.right, rc.top + 10, rc.right + 12, rc.top + 20)}) {
            EXPECT_GT(shown.InkIn(arrow, frameFill), 60) << "no arrow drawn at " << arrow.left << "," << arrow.top;
            if (enabled) {
                EXPECT_GE(shown.Count(arrow, [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 330; }),
                          4)
                    << "no glyph in the arrow at " << arrow.left << "," << arrow.top;
            }
        }
    }
}

// Answers each skinned message box that comes, after taking its picture (the first box's is kept).
class RefusalBox : public SkinnedBoxClicker {
public:
    explicit RefusalBox(std::string name) : m_name(std::move(name)) {}
    Picture picture;

protected:
    void Look(CDlgMessage& box) override {
        if (picture.width > 0)
            return;
        box.Invalidate();
        box.UpdateWindow();
        picture = Capture(box.m_hWnd, m_name);
    }

private:
    std::string m_name;
};

// A refusal reads as the program's message boxes do: framed (its edge in the trade windows' frame colour, apart from
// its face, all round), its words in normal type (a line of 13-pixel characters, not the 11 of a 13-pixel cell) that
// stand out of the face.
void ExpectFramedBoxInNormalType(const Picture& box) {
    ASSERT_GT(box.width, 20);
    CColorManager* colours = CColorManager::GetInstance();
    const COLORREF frame = colours->GetColor(166);
    const COLORREF face = colours->GetColor(48);
    ASSERT_NE(frame, face);
    const int w = box.width, h = box.height;
    for (const CRect& edge : {CRect(0, 0, w, 1), CRect(0, h - 1, w, h), CRect(0, 0, 1, h), CRect(w - 1, 0, w, h)})
        EXPECT_EQ(box.Count(edge, frame), edge.Width() * edge.Height())
            << "the edge at " << edge.left << "," << edge.top << " is not framed";
    const CRect words(10, 30, w - 10, h - 50);
    EXPECT_GE(Contrast::OfText(box, words), Contrast::kText);
    // The first line's height: the rows with ink from its first to the first row without.
    int first = -1, last = -1;
    for (int y = words.top; y < words.bottom; ++y) {
        const bool ink = box.InkIn(CRect(words.left, y, words.right, y + 1), face) > 0;
        if (ink && first < 0)
            first = y;
        if (ink)
            last = y;
        else if (first >= 0)
            break;
    }
    ASSERT_GE(first, 0) << "no words in the box";
    EXPECT_GE(last - first + 1, 12) << "the words are in small type";
}

class DesktopTicketTyping : public DemoLoginFixture {
protected:
    void SetUp() override {
        DemoLoginFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (m_bLightSkin)
            WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
                      "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=1\n");
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kGoldBid));
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        ASSERT_FALSE(lists.empty());
        report = dynamic_cast<CReportView*>(lists.front());
        ASSERT_NE(report, nullptr);
        grid = report->m_gridManager.GetGrid();
        ASSERT_NE(grid, nullptr);
        m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
        PumpFor(300);
    }
    PlatformRecord Record() const { return PlatformRecord(m_server.DataDir() / "platform.db"); }

    // The ticket once shown, with the focus given on opening (its 1 ms second call included).
    CDlgOdd* ShownTicket(const char* how) {
        CDlgOdd* ticket = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 5000))
            << how << " opened no order ticket";
        PumpFor(100);
        return ticket && ticket->IsWindowVisible() ? ticket : nullptr;
    }
    CDlgOdd* OpenFromQuoteList() {
        CRect cell;
        if (!PricedGoldBuyCell(report, cell)) {
            ADD_FAILURE() << "no priced gold row in the quote list";
            return nullptr;
        }
        ClickAt(grid, cell.CenterPoint());
        return ShownTicket("a click on the buy price");
    }
    // 交易 → 新订单 on the main window's menu bar.
    CDlgOdd* OpenFromMenu() {
        CMenuBar* bar = m_frame->GetTitleBar().GetMenuBar();
        if (!bar || bar->GetItemCount() <= kTradeMenu) {
            ADD_FAILURE() << "no trade menu on the menu bar";
            return nullptr;
        }
        MenuChooser chooser(kNewOrderCommand);
        ClickAt(bar, bar->GetItemRect(kTradeMenu).CenterPoint());
        if (!PumpUntil([&] { return chooser.chosen; }, 5000)) {
            ADD_FAILURE() << "the menu's new order was not chosen";
            return nullptr;
        }
        return ShownTicket("the menu's new order");
    }
    // F4 over the quote list, after a click on the gold row's name (which chooses the row and opens nothing).
    CDlgOdd* OpenFromKey() {
        CRect cell;
        if (!PricedGoldBuyCell(report, cell)) {
            ADD_FAILURE() << "no priced gold row in the quote list";
            return nullptr;
        }
        const CCellID buy = grid->GetCellFromPt(cell.CenterPoint());
        CRect name;
        if (!grid->GetCellRect(buy.row, 1, &name)) {
            ADD_FAILURE() << "no name cell in the gold row";
            return nullptr;
        }
        ClickAt(grid, name.CenterPoint());
        PumpFor(100);
        Key(VK_F4);
        return ShownTicket("the new-order key");
    }
    void CloseTicket(CDlgOdd* ticket) {
        Click(&ticket->m_buttonCancel);
        EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }
    // Enter, and the answer waited for.
    static void EnterAndWait(CDlgOdd* ticket) {
        Key(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    }
    static void Expand(CDlgOdd* ticket) {
        if (!ticket->m_bExpanded)
            Click(&ticket->m_buttonMore);
        ASSERT_TRUE(ticket->m_bExpanded);
    }
    static void ClickTab(CDlgOdd* ticket, int orderType) {
        ClickAt(ticket, CRect(orderType == 0 ? 10 : 90, 0, orderType == 0 ? 90 : 170, 30).CenterPoint());
        ASSERT_EQ(ticket->m_nOrderType, orderType);
    }
    // Clicks into the input, takes what it holds away and types the text.
    static void TypeInto(CWnd* edit, const std::string& text) {
        Click(edit);
        Key(VK_END);
        for (int i = 0; i < 14; ++i)
            Key(VK_BACK);
        Type(text);
        PumpFor(20);
    }
    // The lots of the positions opened since the count.
    std::vector<double> LotsOpenedSince(std::size_t before) const {
        const std::vector<double> all = Record().OpenLots();
        return all.size() > before ? std::vector<double>(all.begin() + static_cast<long>(before), all.end())
                                   : std::vector<double>();
    }

    // The step arrows beside every number box of the ticket (both pages, expanded), the close window, the batch close
    // window and the stop window, each opened as a trader opens it; the stop window's refusal box.
    void ArrowsShowInEveryWindow(const std::string& skin) {
        CDlgOdd* ticket = OpenFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        ASSERT_NO_FATAL_FAILURE(Expand(ticket));
        ExpectSpinArrows(ticket, {&ticket->m_editLots, &ticket->m_editStopLoss, &ticket->m_editTakeProfit},
                         "ticket-arrows-" + skin + "-market");
        TypeInto(&ticket->m_editStopLoss, "2600");
        ExpectSpinArrows(ticket, {&ticket->m_editStopLoss}, "ticket-arrows-" + skin + "-market-stop-typed");
        ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
        ExpectSpinArrows(ticket,
                         {&ticket->m_editPrice, &ticket->m_editLots, &ticket->m_editStopLoss, &ticket->m_editTakeProfit},
                         "ticket-arrows-" + skin + "-pending");
        CloseTicket(ticket);
        // A position for the close and stop windows.
        ticket = OpenFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        Type("0.1");
        ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
        CloseTicket(ticket);

        CDlgIndent* pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
        ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() > 1; }, 5000));
        const auto clickPositionCell = [&](int column) {
            CRect cell;
            ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(1, column, &cell));
            ClickAt(&pane->m_gridChiCang, cell.CenterPoint());
        };
        CDlgPingCang* close = controller->m_pDlgPingCang;
        ASSERT_NE(close, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickPositionCell(IndentColumns::POS_CURRENT));
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() != FALSE; }, 5000)) << "no close window came";
        ExpectSpinArrows(close, {&close->m_editLots}, "close-arrows-" + skin);
        Click(&close->m_buttonCancel);
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

        Click(&pane->m_buttonCloseAll);
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && close->m_bBatch; }, 5000))
            << "no batch close window came";
        ExpectSpinArrows(close, {&close->m_editLots}, "batch-close-arrows-" + skin);
        Click(&close->m_buttonCancel);
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

        CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
        ASSERT_NE(stops, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickPositionCell(IndentColumns::POS_STOPLOSS));
        ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() != FALSE; }, 5000)) << "no stop window came";
        ExpectSpinArrows(stops, {&stops->m_editStopLoss, &stops->m_editTakeProfit}, "stop-arrows-" + skin);
        // A stop-loss above the buy's price: refused in a framed box in normal type, nothing changed. Opened from the
        // stop-loss cell, the window has the stop-loss switched on already.
        ASSERT_TRUE(stops->m_chkStopLoss.m_bChecked);
        ASSERT_TRUE(stops->m_editStopLoss.IsWindowEnabled());
        TypeInto(&stops->m_editStopLoss, "2700");
        EXPECT_EQ(stops->m_strStopLossProfit, CString(u"---")) << "a stop-loss on the profit side shows a gain";
        ExpectSpinArrows(stops, {&stops->m_editStopLoss}, "stop-arrows-" + skin + "-stop-typed");
        {
            RefusalBox box("stop-refusal-" + skin);
            Key(VK_RETURN);
            ASSERT_TRUE(PumpUntil([&] { return !box.texts.empty(); }, 5000)) << "the stop window refused nothing";
            EXPECT_EQ(box.texts[0].Find(CTextRes::GetInstance()->LoadStringW(63441)), 0) << CStringToUtf8(box.texts[0]);
            ExpectFramedBoxInNormalType(box.picture);
        }
        PumpFor(300);
        EXPECT_EQ(Record().OpenStopLosses(), std::vector<double>{0.0}) << "a refused stop reached the platform";
        Click(&stops->m_buttonCancel);
        ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
    }

    bool m_bLightSkin = false;
    CBullionTraderDlg* controller = nullptr;
    CReportView* report = nullptr;
    CGridCtrl* grid = nullptr;
};

class DesktopTicketTypingLight : public DesktopTicketTyping {
protected:
    void SetUp() override {
        m_bLightSkin = true;
        DesktopTicketTyping::SetUp();
    }
};

// However the ticket is opened, its lots come selected: "1" and Enter buy 1 lot. A text that is no number is refused
// with a message naming the box and nothing is sent; the step arrow, the arrow keys and the wheel leave the platform
// with what the box showed; Tab goes round the ticket's inputs in their order on the page.
TEST_F(DesktopTicketTyping, LotsTypedStepsAndTabThroughEachOpening) {
    struct Opening {
        const char* name;
        std::function<CDlgOdd*()> open;
    } openings[] = {
        {"quote list", [&] { return OpenFromQuoteList(); }},
        {"menu", [&] { return OpenFromMenu(); }},
        {"key", [&] { return OpenFromKey(); }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        const std::size_t before = Record().OpenLots().size();
        CDlgOdd* ticket = opening.open();
        ASSERT_NE(ticket, nullptr);
        ASSERT_EQ(ticket->m_nOrderType, 0);
        ASSERT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << "the lots do not have the focus";
        int start = -1, end = -1;
        ticket->m_editLots.GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, Text(ticket->m_editLots).GetLength()) << "the lots are not selected whole";
        Capture(ticket->m_hWnd, std::string("ticket-typing-opened-") + opening.name);
        Type("1");
        EXPECT_EQ(Text(ticket->m_editLots), CString(u"1"));
        ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
        ASSERT_TRUE(PumpUntil([&] { return LotsOpenedSince(before).size() == 1; }, 10000));
        EXPECT_NEAR(LotsOpenedSince(before)[0], 1.0, 1e-9);
        CloseTicket(ticket);
    }

    // "0.50.01" typed over the lots: refused with the lots named, nothing sent, the text left as typed.
    const std::size_t before = Record().OpenLots().size();
    CDlgOdd* ticket = OpenFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    Type("0.50.01");
    EXPECT_EQ(Text(ticket->m_editLots), CString(u"0.50.01"));
    {
        SkinnedBoxClicker answer;
        Key(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no refusal came";
        CString expected;
        expected.Format(CTextRes::GetInstance()->LoadStringW(63630), CTextRes::GetInstance()->LoadStringW(61524));
        EXPECT_EQ(answer.texts[0], expected);
    }
    PumpFor(500);
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_INPUT);
    EXPECT_EQ(Record().OpenLots().size(), before) << "a text that is no number was sent";
    EXPECT_EQ(Text(ticket->m_editLots), CString(u"0.50.01"));

    // The step arrow, Up, Down and the wheel: the platform holds what the box shows at Enter.
    struct Step {
        const char* name;
        std::function<void()> act;
        double expected;
    } steps[] = {
        {"typed", [&] { TypeInto(&ticket->m_editLots, "0.5"); }, 0.50},
        {"up arrow",
         [&] {
             const CRect lots = RectInTicket(ticket, ticket->m_editLots);
             ClickAt(ticket, CPoint(lots.right + 6, lots.top + 4));
         },
         0.51},
        {"Up key",
         [&] {
             ticket->m_editLots.SetFocus();
             Key(VK_UP);
         },
         0.52},
        {"Down key", [&] { Key(VK_DOWN); }, 0.51},
        {"wheel",
         [&] {
             CRect rc;
             ticket->m_editLots.GetWindowRect(&rc);
             SimulateMouseInput(WM_MOUSEMOVE, rc.CenterPoint());
             SimulateMouseInput(WM_MOUSEWHEEL, rc.CenterPoint(), MAKEWPARAM(0, WHEEL_DELTA));
             PumpFor(50);
         },
         0.52},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_NEAR(Number(ticket->m_editLots), step.expected, 1e-9) << CStringToUtf8(Text(ticket->m_editLots));
    }
    const double shown = Number(ticket->m_editLots);
    EXPECT_NEAR(shown, 0.52, 1e-9);
    ticket->m_editLots.SetFocus();
    ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
    ASSERT_TRUE(PumpUntil([&] { return LotsOpenedSince(before).size() == 1; }, 10000));
    EXPECT_NEAR(LotsOpenedSince(before)[0], shown, 1e-9);
    Click(&ticket->m_buttonSubmit); // 继续下单

    // Tab round the market page and the pending page: each input in view once, top to bottom, then the first again.
    ASSERT_NO_FATAL_FAILURE(Expand(ticket));
    struct Round {
        int orderType;
        std::vector<CWnd*> order;
    } rounds[] = {
        {0, {&ticket->m_comboProduct, &ticket->m_editLots, &ticket->m_editStopLoss, &ticket->m_editTakeProfit}},
        {1,
         {&ticket->m_comboProduct, &ticket->m_editPrice, &ticket->m_editLots, &ticket->m_comboValidity,
          &ticket->m_editStopLoss, &ticket->m_editTakeProfit}},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.orderType);
        ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, round.orderType));
        ticket->GotoDlgCtrl(&ticket->m_comboProduct);
        for (std::size_t i = 1; i <= round.order.size(); ++i) {
            Key(VK_TAB);
            CWnd* expected = round.order[i % round.order.size()];
            EXPECT_EQ(CWnd::GetFocus(), expected) << "Tab " << i << " went to "
                                                  << (CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0);
        }
    }
    CloseTicket(ticket);
}

// 继续下单 after a pending sell limit with a typed stop-loss: no stop is armed or filled on either page, and the typed
// price comes back with its tab. Then a stop-loss typed on the wrong side of a sell shows no figure and is refused in
// a framed box in normal type that reads against its face; nothing is sent.
TEST_F(DesktopTicketTyping, NewOrderArmsNothingAndAWrongSideStopIsRefused) {
    CDlgOdd* ticket = OpenFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_NO_FATAL_FAILURE(Expand(ticket));
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
    Click(&ticket->m_radioKind[1]); // sell limit
    ASSERT_EQ(ticket->m_nPendingKind, 1);
    TypeInto(&ticket->m_editPrice, "2660");
    TypeInto(&ticket->m_editStopLoss, "2670");
    ASSERT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
    ASSERT_TRUE(PumpUntil([&] { return Record().PendingOrders().size() == 1; }, 10000));
    EXPECT_NEAR(Record().PendingOrders()[0].first, 2660, 1e-9);
    EXPECT_NEAR(Record().PendingOrders()[0].second, 2670, 1e-9);
    Capture(ticket->m_hWnd, "ticket-typing-pending-placed");

    Click(&ticket->m_buttonSubmit); // 继续下单
    ASSERT_EQ(ticket->m_nState, TICKET_STATE_INPUT);
    const auto nothingArmed = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(ticket->m_chkStopLoss.m_bChecked);
        EXPECT_FALSE(ticket->m_chkTakeProfit.m_bChecked);
        EXPECT_EQ(Text(ticket->m_editStopLoss), ticket->m_strNotSet);
        EXPECT_EQ(Text(ticket->m_editTakeProfit), ticket->m_strNotSet);
        EXPECT_EQ(ticket->m_strStopLossProfit, CString(u"---"));
    };
    nothingArmed("after 继续下单");
    EXPECT_NEAR(Number(ticket->m_editPrice), 2660, 1e-9);
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 0));
    nothingArmed("on the market tab");
    Capture(ticket->m_hWnd, "ticket-typing-new-order-market");
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
    nothingArmed("back on the pending tab");
    EXPECT_NEAR(Number(ticket->m_editPrice), 2660, 1e-9);
    Capture(ticket->m_hWnd, "ticket-typing-new-order-pending");

    // A sell at 2650 with its stop-loss typed under the price.
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 0));
    Click(&ticket->m_radioSell);
    ASSERT_EQ(ticket->m_nDirection, 0);
    TypeInto(&ticket->m_editStopLoss, "2600");
    EXPECT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    EXPECT_EQ(ticket->m_strStopLossProfit, CString(u"---")) << "a stop on the profit side shows a figure";
    const Picture typed = Capture(ticket->m_hWnd, "ticket-typing-wrong-side-stop");
    // The stop's profit row shows no green figure.
    const CRect profitRow = TicketRow(7, 112, 300);
    const COLORREF rise = CColorManager::GetInstance()->GetColor(172);
    const COLORREF fall = CColorManager::GetInstance()->GetColor(173);
    EXPECT_EQ(typed.Count(profitRow, [&](COLORREF c) { return c == rise || c == fall; }), 0);

    const std::size_t before = Record().OpenLots().size();
    RefusalBox box("ticket-typing-refusal");
    Key(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !box.texts.empty(); }, 5000)) << "no refusal came";
    EXPECT_EQ(box.texts[0].Find(CTextRes::GetInstance()->LoadStringW(63441)), 0) << CStringToUtf8(box.texts[0]);
    ExpectFramedBoxInNormalType(box.picture);
    PumpFor(500);
    EXPECT_EQ(Record().OpenLots().size(), before) << "a stop on the wrong side was sent";
    CloseTicket(ticket);
}

// The pending page's price is the trader's or the default of the market the ticket shows: an untouched default follows
// the market (so it stays on its side of the bound shown beside it, and 确定 takes it), comes back fresh after a look at
// the market page, and a typed or stepped price stays through both. A price with more decimals than the product's is
// refused with words that say so; the platform holds the price the box showed.
TEST_F(DesktopTicketTyping, APendingPriceIsTheTradersOrTheDefaultOfTheMarketShown) {
    CDlgOdd* ticket = OpenFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
    ASSERT_EQ(ticket->m_nPendingKind, 0) << "opened from the buy price: a buy limit";
    const auto holdGold = [&](double bid) {
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(bid));
        ASSERT_TRUE(PumpUntil([&] { return std::fabs(ticket->m_quote.dSell - bid) < 0.001; }, 10000))
            << "the ticket did not get the price " << bid;
        PumpFor(50);
    };
    const auto insideItsBand = [&](const char* when) {
        const double price = Number(ticket->m_editPrice);
        EXPECT_LT(price, ticket->m_quote.dBuy) << when;
        EXPECT_FALSE(ticket->IsOutOfAllowedRange(price, ticket->m_quote.dBuy, PendingPriceBandKind(0)))
            << when << ": " << price;
    };
    const double first = Number(ticket->m_editPrice);
    insideItsBand("opened");

    // The market falls 20: the default falls with it and stays under the buy price's bound.
    ASSERT_NO_FATAL_FAILURE(holdGold(kGoldBid - 20));
    EXPECT_NEAR(Number(ticket->m_editPrice), first - 20, 1e-6);
    insideItsBand("after the market fell");
    Capture(ticket->m_hWnd, "ticket-typing-pending-default-followed");

    // A look at the market page while the market comes back: the pending page shows today's default, not the old one.
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 0));
    ASSERT_NO_FATAL_FAILURE(holdGold(kGoldBid));
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
    EXPECT_NEAR(Number(ticket->m_editPrice), first, 1e-6) << "an old default came back";

    // Stepped with the Down key, or typed: the price stays through a market move and a look at the market page.
    struct Touch {
        const char* how;
        std::function<void()> act;
    } touches[] = {
        {"stepped",
         [&] {
             Click(&ticket->m_editPrice);
             Key(VK_DOWN);
         }},
        {"typed", [&] { TypeInto(&ticket->m_editPrice, "2600.5"); }},
    };
    for (const Touch& touch : touches) {
        SCOPED_TRACE(touch.how);
        touch.act();
        const CString kept = Text(ticket->m_editPrice);
        EXPECT_NE(Number(ticket->m_editPrice), first);
        ASSERT_NO_FATAL_FAILURE(holdGold(kGoldBid - 10));
        EXPECT_EQ(Text(ticket->m_editPrice), kept) << "a market move took the trader's price";
        ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 0));
        ASSERT_NO_FATAL_FAILURE(holdGold(kGoldBid));
        ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
        EXPECT_EQ(Text(ticket->m_editPrice), kept) << "the market page lost the trader's price";
    }

    // Three decimals in a two-decimal product: refused for what they are, nothing sent.
    const std::size_t before = Record().PendingOrders().size();
    TypeInto(&ticket->m_editPrice, "2600.125");
    {
        SkinnedBoxClicker answer;
        Key(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no refusal came";
        CString expected;
        expected.Format(CTextRes::GetInstance()->LoadStringW(63631), CTextRes::GetInstance()->LoadStringW(46210), 2);
        EXPECT_EQ(answer.texts[0], expected);
    }
    PumpFor(500);
    EXPECT_EQ(Record().PendingOrders().size(), before) << "a price of three decimals was sent";

    // The kind chosen again gives the default of the market shown, and 确定 places it where the box showed it.
    Click(&ticket->m_radioKind[0]);
    insideItsBand("the kind chosen again");
    const double shown = Number(ticket->m_editPrice);
    ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
    ASSERT_TRUE(PumpUntil([&] { return Record().PendingOrders().size() == before + 1; }, 10000));
    EXPECT_NEAR(Record().PendingOrders().back().first, shown, 1e-9);
    CloseTicket(ticket);
}

// The two pages of the ticket stay apart through a day: after each step the ticket is opened and each page holds
// only its own controls at their places, nothing of the other page shown or drawn.
TEST_F(DesktopTicketTyping, PagesStayApartThroughADayOfSteps) {
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    const auto loggedIn = [&] { return pane->m_strAccountValue[2] != CString(u"---"); };
    // Opens the ticket, looks at both pages (the ticket expanded on the second look), closes it.
    const auto lookAtBothPages = [&](const std::string& step) {
        CDlgOdd* ticket = OpenFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        ExpectPageApart(ticket, step + ", market page");
        ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
        ExpectPageApart(ticket, step + ", pending page");
        ASSERT_NO_FATAL_FAILURE(Expand(ticket));
        ExpectPageApart(ticket, step + ", pending page expanded");
        ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 0));
        ExpectPageApart(ticket, step + ", market page expanded");
        Click(&ticket->m_buttonMore);
        CloseTicket(ticket);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"a market order",
         [&] {
             CDlgOdd* ticket = OpenFromQuoteList();
             ASSERT_NE(ticket, nullptr);
             Type("0.1");
             ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
             CloseTicket(ticket);
         }},
        {"a pending order placed and 继续下单 to the market page",
         [&] {
             CDlgOdd* ticket = OpenFromQuoteList();
             ASSERT_NE(ticket, nullptr);
             ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
             ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
             Click(&ticket->m_buttonSubmit);
             ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 0));
             ExpectPageApart(ticket, "继续下单 then the market tab");
             CloseTicket(ticket);
         }},
        {"the pending order changed through the pending page's menu",
         [&] {
             ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
             ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() >= 2; }, 5000));
             CRect orderCell;
             ASSERT_TRUE(pane->m_gridGuaDan.GetCellRect(1, 1, &orderCell));
             MenuChooser chooser(kModifyCommand);
             ClickAt(&pane->m_gridGuaDan, orderCell.CenterPoint());
             CPoint screen = orderCell.CenterPoint();
             pane->m_gridGuaDan.ClientToScreen(&screen);
             SimulateMouseInput(WM_RBUTTONDOWN, screen);
             SimulateMouseInput(WM_RBUTTONUP, screen);
             ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no menu with 修改 came";
             CDlgOdd* ticket = ShownTicket("a change");
             ASSERT_NE(ticket, nullptr);
             ASSERT_TRUE(ticket->m_bModify);
             const CRect price = RectInTicket(ticket, ticket->m_editPrice);
             ClickAt(ticket, CPoint(price.right + 6, price.bottom - 5));
             ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
             Click(&ticket->m_buttonSubmit);
             EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
         }},
        {"a switch to traditional Chinese",
         [&] {
             ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kFirstLanguageCommand + LANG_TRADITIONAL_CHINESE));
             ASSERT_TRUE(PumpUntil([] { return CLangPublic::GetInstance()->m_nLangType == LANG_TRADITIONAL_CHINESE; },
                                   5000));
             PumpFor(300);
         }},
        {"mini mode and back",
         [&] {
             Click(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
             ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000));
             Click(&mini->m_buttonRestore);
             ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
             PumpFor(300);
         }},
        {"the trade server stopped and started again",
         [&] {
             ASSERT_EQ(m_server.Stop(), 0);
             ASSERT_TRUE(PumpUntil([&] { return !loggedIn(); }, 30000)) << "the stop went unnoticed";
             ASSERT_TRUE(m_server.Restart(""));
             ASSERT_TRUE(PumpUntil([&] { return loggedIn(); }, 90000)) << "no login after the restart";
             ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kGoldBid));
         }},
        {"a switch back to simplified Chinese",
         [&] {
             ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kFirstLanguageCommand + LANG_SIMPLIFIED_CHINESE));
             ASSERT_TRUE(PumpUntil([] { return CLangPublic::GetInstance()->m_nLangType == LANG_SIMPLIFIED_CHINESE; },
                                   5000));
             PumpFor(300);
         }},
    };
    ASSERT_NO_FATAL_FAILURE(lookAtBothPages("at the start"));
    for (const bool openDuring : {false, true}) {
        for (const Step& step : steps) {
            const std::string name = std::string(step.name) + (openDuring ? ", the ticket open on its pending page" : "");
            SCOPED_TRACE(name);
            if (openDuring && controller->m_pDlgOdd && !controller->m_pDlgOdd->IsWindowVisible()) {
                CDlgOdd* ticket = OpenFromQuoteList();
                ASSERT_NE(ticket, nullptr);
                ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
            }
            ASSERT_NO_FATAL_FAILURE(step.act());
            if (controller->m_pDlgOdd->IsWindowVisible())
                CloseTicket(controller->m_pDlgOdd);
            ASSERT_NO_FATAL_FAILURE(lookAtBothPages(name));
        }
    }
}

// The ticket's states in the light skin: opened with its lots selected, a pending order's page, and the refusal of a
// text that is no number, each legible.
TEST_F(DesktopTicketTypingLight, TheTicketsStatesInTheLightSkin) {
    ASSERT_TRUE(CConfig::GetInstance()->IsWhiteTheme());
    CDlgOdd* ticket = OpenFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_NO_FATAL_FAILURE(Expand(ticket));
    const Picture market = Capture(ticket->m_hWnd, "ticket-typing-light-market");
    EXPECT_GE(Contrast::OfText(market, TicketRow(3, 23, 108)), Contrast::kText) << "the lots label";
    ExpectPageApart(ticket, "light, market page");
    ASSERT_NO_FATAL_FAILURE(ClickTab(ticket, 1));
    const Picture pending = Capture(ticket->m_hWnd, "ticket-typing-light-pending");
    EXPECT_GE(Contrast::OfText(pending, TicketRow(2, 23, 108)), Contrast::kText) << "the price label";
    ExpectPageApart(ticket, "light, pending page");
    TypeInto(&ticket->m_editLots, "1a");
    RefusalBox box("ticket-typing-light-refusal");
    Key(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !box.texts.empty(); }, 5000)) << "no refusal came";
    ExpectFramedBoxInNormalType(box.picture);
    CloseTicket(ticket);
}

// A market order's stops as the ticket offers them (F4 on gold, lots typed, the stop boxes clicked and typed into,
// Enter), for a buy and a sell: the edge shown beside each box lies on the far side of the price the position will
// close at, one point past it is refused by the ticket with nothing sent, and the platform takes both edges.
TEST_F(DesktopTicketTypingLight, TheStopBandShownIsTheOneThePlatformTakes) {
    ASSERT_TRUE(CConfig::GetInstance()->IsWhiteTheme());
    CDlgOdd* ticket = OpenFromKey();
    ASSERT_NE(ticket, nullptr);
    ASSERT_NO_FATAL_FAILURE(Expand(ticket));
    const auto edgeOf = [](const CString& hint) { return std::atof(CStringToUtf8(hint.Mid(1)).c_str()); };
    for (const bool buy : {true, false}) {
        SCOPED_TRACE(buy ? "buy" : "sell");
        Click(buy ? &ticket->m_radioBuy : &ticket->m_radioSell);
        ASSERT_EQ(ticket->m_nDirection, buy ? 1 : 0);
        TypeInto(&ticket->m_editLots, "0.01");
        const double closeAt = buy ? ticket->m_quote.dSell : ticket->m_quote.dBuy;
        ASSERT_GT(ticket->m_quote.dBuy, ticket->m_quote.dSell) << "no spread to tell the sides apart";
        const double lossEdge = edgeOf(ticket->m_strStopLossHint);
        const double profitEdge = edgeOf(ticket->m_strTakeProfitHint);
        EXPECT_TRUE(buy ? lossEdge < closeAt && profitEdge > closeAt : lossEdge > closeAt && profitEdge < closeAt)
            << CStringToUtf8(ticket->m_strStopLossHint) << " " << CStringToUtf8(ticket->m_strTakeProfitHint);
        const double point = 0.01;
        const double pastLoss = buy ? lossEdge + point : lossEdge - point;
        const double pastProfit = buy ? profitEdge - point : profitEdge + point;
        const auto price = [](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", v);
            return std::string(text);
        };
        const std::size_t before = Record().OpenLots().size();
        for (const bool loss : {true, false}) {
            TypeInto(&ticket->m_editStopLoss, loss ? price(pastLoss) : "");
            TypeInto(&ticket->m_editTakeProfit, loss ? "" : price(pastProfit));
            RefusalBox box(std::string("ticket-stop-band-refusal-") + (buy ? "buy" : "sell"));
            Key(VK_RETURN);
            ASSERT_TRUE(PumpUntil([&] { return !box.texts.empty(); }, 5000))
                << "a " << (loss ? "stop-loss " : "take-profit ") << "past the edge shown was let through";
            EXPECT_EQ(box.texts[0].Find(CTextRes::GetInstance()->LoadStringW(loss ? 63441 : 63447)), 0)
                << CStringToUtf8(box.texts[0]);
        }
        PumpFor(300);
        EXPECT_EQ(Record().OpenLots().size(), before) << "a stop past the edge was sent";

        TypeInto(&ticket->m_editStopLoss, price(lossEdge));
        TypeInto(&ticket->m_editTakeProfit, price(profitEdge));
        Capture(ticket->m_hWnd, std::string("ticket-stop-band-edges-") + (buy ? "buy" : "sell"));
        ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenLots().size() == before + 1; }, 10000));
        const std::pair<double, double> kept = Record().OpenStopLevels().back();
        EXPECT_NEAR(kept.first, lossEdge, 1e-9);
        EXPECT_NEAR(kept.second, profitEdge, 1e-9);
        Click(&ticket->m_buttonSubmit); // 继续下单
        ASSERT_EQ(ticket->m_nState, TICKET_STATE_INPUT);
    }
    CloseTicket(ticket);
}

// A trader whose stored preference gives stops in points (OrderInfo.ini nPips=1) buys and sells gold with points typed
// into the stop boxes, then with the switches' own default: the ticket's figure for each level is that of the level
// the platform holds, which lies the points from the price the position closes at (the sell price of a buy, the buy
// price of a sell; 300 points of 0.10 are 30.00), and the default is taken, not refused.
TEST_F(DesktopTicketTyping, APointsOrderLeavesThePlatformTheLevelsTheTicketShowed) {
    WriteFile(std::string("UserData/") + kAccount + "/OrderInfo.ini", "[XAUUSD]\nnPips=1\nHands=0.01\n");
    const struct Case {
        bool buy;
        const char* points; // typed; nullptr: the switches clicked, their default taken
    } cases[] = {{true, "300"}, {false, "300"}, {true, nullptr}, {false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buy ? "buy " : "sell ") + (c.points ? c.points : "default"));
        // Each opening takes the stored preference (a new order after a result starts in prices).
        CDlgOdd* ticket = OpenFromKey();
        ASSERT_NE(ticket, nullptr);
        ASSERT_TRUE(ticket->m_bSlTpByPoints) << "the stored points preference was not taken";
        ASSERT_NO_FATAL_FAILURE(Expand(ticket));
        Click(c.buy ? &ticket->m_radioBuy : &ticket->m_radioSell);
        TypeInto(&ticket->m_editLots, "0.10");
        if (c.points) {
            TypeInto(&ticket->m_editStopLoss, c.points);
            TypeInto(&ticket->m_editTakeProfit, c.points);
        } else {
            TypeInto(&ticket->m_editStopLoss, "");
            TypeInto(&ticket->m_editTakeProfit, "");
            Click(&ticket->m_chkStopLoss);
            Click(&ticket->m_chkTakeProfit);
        }
        ASSERT_TRUE(ticket->m_chkStopLoss.m_bChecked && ticket->m_chkTakeProfit.m_bChecked);
        const double points = Number(ticket->m_editStopLoss);
        ASSERT_GT(points, 0) << CStringToUtf8(Text(ticket->m_editStopLoss));
        const double opensAt = c.buy ? ticket->m_quote.dBuy : ticket->m_quote.dSell;
        const double closesAt = c.buy ? ticket->m_quote.dSell : ticket->m_quote.dBuy;
        const double shownLoss = ticket->m_dStopLossProfit, shownProfit = ticket->m_dTakeProfitProfit;
        Capture(ticket->m_hWnd, std::string("ticket-points-") + (c.buy ? "buy-" : "sell-") + (c.points ? "typed" : "default"));
        const std::size_t before = Record().OpenLots().size();
        {
            RefusalBox refusal("ticket-points-refused"); // a refusal is answered and fails the test, never hangs it
            ASSERT_NO_FATAL_FAILURE(EnterAndWait(ticket));
            EXPECT_TRUE(refusal.texts.empty()) << CStringToUtf8(refusal.texts.at(0));
        }
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenLots().size() == before + 1; }, 10000));
        const auto [stopLoss, takeProfit] = Record().OpenStopLevels().back();
        const double distance = points * 0.10;
        // Within a tenth of a point: the quote the ticket holds is single precision.
        EXPECT_NEAR(stopLoss, c.buy ? closesAt - distance : closesAt + distance, 0.001);
        EXPECT_NEAR(takeProfit, c.buy ? closesAt + distance : closesAt - distance, 0.001);
        // The figures shown were those of these levels: 0.10 lots of 100 ounces from the opening price.
        const double side = c.buy ? 1 : -1;
        EXPECT_NEAR(shownLoss, side * 0.10 * 100 * (stopLoss - opensAt), 0.01);
        EXPECT_NEAR(shownProfit, side * 0.10 * 100 * (takeProfit - opensAt), 0.01);
        CloseTicket(ticket);
    }
}

TEST_F(DesktopTicketTyping, ArrowsShowBesideEveryNumberBox) {
    ASSERT_FALSE(CConfig::GetInstance()->IsWhiteTheme());
    ASSERT_NO_FATAL_FAILURE(ArrowsShowInEveryWindow("dark"));
}

TEST_F(DesktopTicketTypingLight, ArrowsShowBesideEveryNumberBox) {
    ASSERT_TRUE(CConfig::GetInstance()->IsWhiteTheme());
    ASSERT_NO_FATAL_FAILURE(ArrowsShowInEveryWindow("light"));
}

} // namespace ticket_typing
