// Where the keys go, through the X server's own pointer and keyboard (xdotool) on an X server of the test's own,
// against a tessera-server of the test's own: every trade window that takes typing, by each way it opens, opened
// twice with a cancel between (a look at the chart, and a pushed message arriving mid-typing, at the second opening),
// gives its first input the keys at each opening; after each close F4 opens the ticket without a click. What the close
// and stop windows send is checked against the platform's records: what was typed, and nothing else changed. A figure
// half typed before a look at the chart is finished after it; back from a refusal or a result page the keys are in
// the box they came from; the account-switch dialogs and the layer's own checks hand the keys back and speak the
// interface's language.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/DrawTools.h"
#include "charts/drawing/InputText.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "core/LangPublic.h"
#include "formula_ui/KlineDlgChangeIndexParam.h"
#include "frame/MainFrame.h"
#include "frame/TopLogoWnd.h"
#include "login/BindDialogBase.h"
#include "login/DlgLogin.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "prefs/DLGKeyAngel.h"
#include "prefs/DlgSysSetting.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/TradeModule.h"
#include "ui/grid/InPlaceEdit.h"
#include "ui/pane/DragWnd.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/NewComboBox.h"
#include "web/NewPopDlg.h"

namespace focus_table_on_x {

using namespace demo_login;
using xdisplay::Xdotool;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

using trader_on_x::StoredPosition;

constexpr int kBatchLotsColumn = 2;           // the batch window's column of the lots to close
constexpr int kNewOrderCode = 0x1701;         // a new order, as the platform's hooks name requests
constexpr int kCloseCode = 0x1708;            // a close
constexpr int kRefusal = 11;                  // a refusal the platform answers with
constexpr UINT kFirstLanguageCommand = 32860; // the system menu's language items, simplified Chinese first
constexpr UINT kTextIntegerBetween = 63765;   // "Enter an integer between %d and %d."

// The window with the focus, as a failure names it: the control's id and class, its top-level window's caption.
std::string FocusName() {
    CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return "no focus";
    CWnd* top = focus->GetTopLevelParent();
    const std::string which = focus == top ? "the window itself" : "control " + std::to_string(focus->GetDlgCtrlID());
    return "the focus in " + which + " (" + typeid(*focus).name() + ") of \"" + (top ? Text(*top) : "") + "\"";
}

class DesktopFocusTableOnX : public trader_on_x::TraderOnXFixture {
protected:
    // F4 opens the ticket without a click (the keys are with the main window), closed again by Esc.
    void ExpectF4OpensTheTicket(const std::string& after) {
        SCOPED_TRACE("F4 after " + after);
        if (CDlgOdd* ticket = controller->m_pDlgOdd) {
            ASSERT_FALSE(ticket->IsWindowVisible());
        }
        Keys("F4");
        if (!PumpUntil([&] { return controller->m_pDlgOdd && controller->m_pDlgOdd->IsWindowVisible(); }, 3000)) {
            ADD_FAILURE() << "F4 did nothing: the keys belong to nobody";
            return;
        }
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !controller->m_pDlgOdd->IsWindowVisible(); }, 5000));
    }

    // A window of the table: how it opens (the window, null when it did not come), the input that takes the keys when
    // it opens (none for a window without one), and what is typed there.
    struct Opening {
        std::string name;
        std::function<CWnd*()> open;
        std::function<CWnd*(CWnd*)> input;
        std::string typed;
        // What the input shows of the typing (its text when not given).
        std::function<std::string(CWnd*)> shown = nullptr;
    };
    // Whether the focus is the window or inside it (an in-place editor of a grid).
    static bool FocusIn(CWnd* input) {
        CWnd* focus = CWnd::GetFocus();
        return focus && (focus == input || input->IsChild(focus));
    }
    // The platform refuses the next `count` requests of the kind (kNewOrderCode, kCloseCode) of the account.
    void RefuseNext(int code, int count) {
        Json::Value reject(Json::objectValue);
        reject["code"] = code;
        reject["account"] = kAccount;
        reject["count"] = count;
        reject["result"] = kRefusal;
        const Json::Value answer = m_server.Hook("trade_reject", reject);
        ASSERT_FALSE(answer.isMember("error")) << answer.toStyledString();
    }
    // Each opening twice with Esc between: the keys in its input at each opening (the second after a look at the
    // chart, with a notice pushed between two keys), and F4 working without a click after each close.
    void OpenEachTwice(const std::vector<Opening>& table) {
        for (const Opening& row : table) {
            for (int time = 0; time < 2; ++time) {
                SCOPED_TRACE(row.name + ", opening " + std::to_string(time + 1));
                if (time == 1) {
                    ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
                }
                CWnd* window = row.open();
                ASSERT_NE(window, nullptr) << "the window did not come";
                ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == window; }, 5000)) << "not active";
                PumpFor(200);
                if (CWnd* input = row.input ? row.input(window) : nullptr) {
                    EXPECT_TRUE(FocusIn(input)) << FocusName();
                    TypeKeys(row.typed.substr(0, 1));
                    if (time == 1) {
                        EXPECT_TRUE(PushNotice("focus " + row.name)) << "no notice showed";
                    }
                    TypeKeys(row.typed.substr(1));
                    EXPECT_EQ(row.shown ? row.shown(input) : Text(*input), row.typed);
                } else if (time == 1) {
                    EXPECT_TRUE(PushNotice("focus " + row.name)) << "no notice showed";
                }
                EXPECT_EQ(CWnd::GetActiveWindow(), window) << "the window lost the activation";
                // In a grid cell's editor the first Esc only ends the cell's edit.
                if (dynamic_cast<CInPlaceEdit*>(CWnd::GetFocus()))
                    Keys("Escape");
                Keys("Escape");
                ASSERT_TRUE(PumpUntil([&] { return !window->IsWindowVisible(); }, 5000)) << "Esc did not close it";
                ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("closing " + row.name));
                CloseAllNoticePopups();
            }
        }
    }
    // A modal window of the table (the program waits inside it, so it is looked at from inside its loop): `open`
    // opens it as the trader does, `input` names the input that takes the keys when it opens. Opened twice with Esc
    // between, as OpenEachTwice does (a window Esc left open would be cancelled by the script's end all the same:
    // what is looked at is where the keys go while it is open, and after it).
    template <class D>
    void OpenModalTwice(const std::string& name, const std::function<void()>& open,
                        const std::function<CWnd*(D&)>& input, const std::string& typed) {
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(name + ", opening " + std::to_string(time + 1));
            if (time == 1) {
                ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
            }
            {
                WhenModal<D> modal([&](D& dlg) {
                    EXPECT_EQ(CWnd::GetActiveWindow(), &dlg) << "not active";
                    CWnd* box = input(dlg);
                    EXPECT_EQ(CWnd::GetFocus(), box) << FocusName();
                    TypeKeys(typed.substr(0, 1));
                    if (time == 1) {
                        EXPECT_TRUE(PushNotice("focus " + name)) << "no notice showed";
                    }
                    TypeKeys(typed.substr(1));
                    EXPECT_EQ(Text(*box), typed);
                    EXPECT_EQ(CWnd::GetActiveWindow(), &dlg) << "the window lost the activation";
                    // The modal loop ends once this script has returned: the window goes then.
                    Keys("Escape");
                });
                open();
                ASSERT_TRUE(PumpUntil([&] { return modal.runs > 0; }, 10000)) << "the window did not come";
            }
            ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("closing " + name));
            CloseAllNoticePopups();
        }
    }
    // A click of the pointer at a point of a widget of the chart host.
    void PointerClickOnChart(CVirtualWnd* widget, POINT at) {
        const POINT client = chart->m_screen.WndToClient(widget, at);
        PointerClick(&chart->m_screen, CPoint(client.x, client.y));
    }
    CWnd* TicketWindow() {
        CDlgOdd* ticket = controller->m_pDlgOdd;
        return ticket && PumpUntil([&] { return ticket->IsWindowVisible() != FALSE; }, 5000) ? ticket : nullptr;
    }
    static CWnd* Lots(CWnd* w) { return &static_cast<CDlgOdd*>(w)->m_editLots; }
    static CWnd* Price(CWnd* w) { return &static_cast<CDlgOdd*>(w)->m_editPrice; }
};

// | window                  | opened by                               | takes the keys in |
// |-------------------------|-----------------------------------------|-------------------|
// | ticket, market page     | a click on gold's buy price             | lots              |
// | ticket, market page     | F4                                      | lots              |
// | ticket, pending page    | a click on the ticket's pending tab     | price             |
// | ticket, change order    | a pending order's row and 修改          | price             |
// | account window          | F2                                      | (none: Esc)       |
// | ticket, market page     | F4, its lots' arrows used the time before | lots (whole)    |
TEST_F(DesktopFocusTableOnX, EachTicketOpeningTakesTheKeysInItsFirstInput) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    // A buy limit to change: placed from the pending page.
    ASSERT_NE(OpenTicketFromQuoteList(), nullptr);
    CDlgOdd* ticket = controller->m_pDlgOdd;
    PointerClick(ticket, CPoint(130, 15));
    ASSERT_EQ(ticket->m_nOrderType, 1);
    PointerClickMiddle(&ticket->m_radioKind[0]);
    ticket->GotoDlgCtrl(&ticket->m_editPrice);
    TypeKeys("2620");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    const std::vector<Opening> table = {
        {"the ticket from the quote list", [&] { return static_cast<CWnd*>(OpenTicketFromQuoteList()); }, Lots, "0.07"},
        {"the ticket by F4",
         [&] {
             Keys("F4");
             return TicketWindow();
         },
         Lots, "0.08"},
        {"the ticket's pending page",
         [&]() -> CWnd* {
             if (!OpenTicketFromQuoteList())
                 return nullptr;
             PointerClick(controller->m_pDlgOdd, CPoint(130, 15));
             return controller->m_pDlgOdd->m_nOrderType == 1 ? TicketWindow() : nullptr;
         },
         Price, "2615"},
        {"the change-order ticket",
         [&]() -> CWnd* {
             if (pane->m_nCurTab != INDENT_PAGE_ORDERS)
                 PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
             if (!PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 2; }, 5000))
                 return nullptr;
             CRect cell;
             pane->m_gridGuaDan.GetCellRect(1, IndentColumns::ORDER_TYPE, &cell);
             PointerClick(&pane->m_gridGuaDan, cell.CenterPoint());
             PointerClickMiddle(&pane->m_buttonModifyOrder);
             CWnd* window = TicketWindow();
             return window && controller->m_pDlgOdd->m_bModify ? window : nullptr;
         },
         Price, "2610"},
        {"the account window by F2",
         [&]() -> CWnd* {
             Keys("F2");
             CWnd* account = controller->m_pDlgAccount;
             return PumpUntil([&] { return account->IsWindowVisible() != FALSE; }, 5000) ? account : nullptr;
         },
         nullptr, ""},
        {"the ticket by F4 after its lots' arrows",
         [&]() -> CWnd* {
             // The arrows beside the lots stepped and the ticket closed: the next opening is an opening all the same.
             Keys("F4");
             CDlgOdd* ticket = static_cast<CDlgOdd*>(TicketWindow());
             if (!ticket || !PumpUntil([&] { return CWnd::GetActiveWindow() == ticket; }, 5000))
                 return nullptr;
             const CString before = [&] {
                 CString t;
                 ticket->m_editLots.GetWindowText(t);
                 return t;
             }();
             CRect lots;
             ticket->m_editLots.GetWindowRect(&lots);
             ticket->ScreenToClient(&lots);
             const CPoint upArrow(lots.right + 4, lots.top + 5);
             EXPECT_EQ(ticket->HitTest(upArrow), 52) << "no up arrow beside the lots";
             PointerClick(ticket, upArrow);
             PointerClick(ticket, upArrow);
             CString after;
             ticket->m_editLots.GetWindowText(after);
             EXPECT_NE(after, before) << "the lots' up arrow did not step";
             Keys("Escape");
             if (!PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000))
                 return nullptr;
             Keys("F4");
             return TicketWindow();
         },
         Lots, "0.09"},
    };
    ASSERT_NO_FATAL_FAILURE(OpenEachTwice(table));
}

// | window        | opened by                                      | takes the keys in |
// |---------------|------------------------------------------------|-------------------|
// | close window  | a click on the position's current price        | lots              |
// | stop window   | a click on the position's stop-loss            | stop-loss         |
// | batch window  | 批量平倉                                        | its first row's lots |
// | close window  | the current price in the floated trade list    | lots              |
// Then the close window once more: "0.02" and Enter close 0.02 of the 0.05 and change nothing else; the stop window
// of a position without stops, after a look at the chart: a click on its grey stop-loss box and "32.3" leave the keys
// in the window (no keyboard wizard over the chart), and Enter changes no stop.
TEST_F(DesktopFocusTableOnX, EachPositionWindowTakesTheKeysInItsFirstInputAndSendsWhatWasTyped) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long plain = Buy("0.05");
    ASSERT_NE(plain, 0);
    // A position with stops: the stop-loss box of its stop window takes typing.
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ticket->GotoDlgCtrl(&ticket->m_editStopLoss);
    TypeKeys("2600");
    ticket->GotoDlgCtrl(&ticket->m_editTakeProfit);
    TypeKeys("2700");
    ticket->GotoDlgCtrl(&ticket->m_editLots);
    TypeKeys("0.04");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 2; }, 20000)) << "no second position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    const long long stopped = Record().OpenPositions().back().id;
    ASSERT_NEAR(Record().OpenPositions().back().stopLoss, 2600, 1e-9);

    CDlgPingCang* close = controller->m_pDlgPingCang;
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    const auto shown = [](CWnd* w) {
        return PumpUntil([&] { return w->IsWindowVisible() != FALSE; }, 5000) ? w : nullptr;
    };
    const std::vector<Opening> table = {
        {"the close window",
         [&] {
             ClickPositionCell(plain, IndentColumns::POS_CURRENT);
             return shown(close);
         },
         [&](CWnd*) -> CWnd* { return &close->m_editLots; }, "0.01"},
        {"the stop window",
         [&] {
             ClickPositionCell(stopped, IndentColumns::POS_STOPLOSS);
             return shown(stops);
         },
         [&](CWnd*) -> CWnd* { return &stops->m_editStopLoss; }, "2590"},
        {"the batch window",
         [&] {
             PointerClickMiddle(&pane->m_buttonCloseAll);
             return shown(close);
         },
         // The keys are on the lots of its first row (the grid, or the lots editor it puts there).
         [&](CWnd*) -> CWnd* { return &close->m_grid; }, "0.01",
         [&](CWnd*) {
             CWnd* focus = CWnd::GetFocus();
             return focus && close->m_grid.IsChild(focus)
                        ? Text(*focus)
                        : CStringToUtf8(close->m_grid.GetItemText(1, kBatchLotsColumn));
         }},
    };
    const std::vector<StoredPosition> before = Record().OpenPositions();
    ASSERT_NO_FATAL_FAILURE(OpenEachTwice(table));
    EXPECT_EQ(Record().OpenPositions(), before) << "a cancelled window changed a position";

    // The close window from the trade list floated by its caption's button (the list stays floating from here on).
    CDragWnd& floating = m_frame->GetDragWnd();
    PointerClickMiddle(&pane->m_dlgTop.m_buttonFloat);
    ASSERT_TRUE(PumpUntil([&] { return floating.IsWindowVisible() && pane->GetParent() == &floating; }, 5000))
        << "the trade list did not float";
    PumpFor(300);
    ASSERT_NO_FATAL_FAILURE(
        OpenEachTwice({{"the close window from the floating list", table[0].open, table[0].input, "0.03"}}));
    EXPECT_EQ(Record().OpenPositions(), before) << "a cancelled window changed a position";

    // The close window after its cancels: what is typed is what the platform closes.
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(plain, IndentColumns::POS_CURRENT));
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && CWnd::GetActiveWindow() == close; }, 5000));
    PumpFor(200);
    EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots) << FocusName();
    TypeKeys("0.02");
    EXPECT_EQ(Text(close->m_editLots), "0.02");
    Keys("Return");
    std::vector<StoredPosition> expected = before;
    expected[0].volume = 0.03;
    EXPECT_TRUE(PumpUntil([&] { return Record().OpenPositions() == expected; }, 20000))
        << "the platform holds " << Record().OpenPositions()[0].volume << " lots of the closed position";
    PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

    // The stop window of the position without stops, from its take-profit cell (which switches the take-profit on and
    // leaves the stop-loss off): a look at the chart, a click on the grey stop-loss box.
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(plain, IndentColumns::POS_TAKEPROFIT));
    ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() != FALSE; }, 5000));
    ASSERT_FALSE(stops->m_editStopLoss.IsWindowEnabled()) << "the position has a stop";
    ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
    PointerClickMiddle(&stops->m_editStopLoss);
    EXPECT_EQ(CWnd::GetActiveWindow(), stops) << "the click on the grey box left the window inactive";
    TypeKeys("32.3");
    CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost();
    EXPECT_FALSE(wizard && wizard->IsWindowVisible()) << "the keys went into the chart's keyboard wizard";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
    EXPECT_EQ(Record().OpenPositions(), expected) << "the stop window changed a position";
    ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("the stop window's Esc"));
}

// The settings dialog by Ctrl+O, twice, each time closed by Esc: it comes up with the keys inside it, and after it
// closes F4 opens the ticket without a click.
TEST_F(DesktopFocusTableOnX, TheSettingsDialogLeavesTheKeysWithTheMainWindowWhenItCloses) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE("opening " + std::to_string(time + 1));
        bool keysInside = false, closed = false;
        {
            WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
                CWnd* focus = CWnd::GetFocus();
                keysInside = CWnd::GetActiveWindow() == &dlg && focus && (focus == &dlg || dlg.IsChild(focus));
                closed = Xdotool("key Escape");
                PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
            });
            Keys("ctrl+o");
            EXPECT_TRUE(PumpUntil([&] { return settings.runs > 0; }, 10000)) << "Ctrl+O opened no settings dialog";
        }
        EXPECT_TRUE(keysInside) << "the settings dialog came without the keys";
        EXPECT_TRUE(closed);
        ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("the settings dialog's Esc"));
    }
}

// One Return typed into the K-line chart moves it one step: to the time-share chart, not on to the tick chart.
TEST_F(DesktopFocusTableOnX, OneReturnOnTheChartIsOneStep) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(120000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
    ASSERT_EQ(chart->GetChartKind(), 0) << "the chart is not a K-line chart";
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return chart->GetChartKind() != 0; }, 5000)) << "Return did not switch the chart";
    PumpFor(500);
    EXPECT_EQ(chart->GetChartKind(), 1) << "one Return went past the time-share chart";
}

// Mini mode (the main window hidden): the ticket opened from the mini window's price and closed by Esc hands the keys
// back to the mini window, not to nobody: its quote grid takes the arrow keys without a click.
TEST_F(DesktopFocusTableOnX, ATicketClosedInMiniModeLeavesTheKeysWithTheMiniWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(180000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    ASSERT_EQ(CData::GetInstance()->m_zixuan.AddCode(CString(u"自选板块"), kGoldCode), ZIXUAN_OK);
    PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() && !m_frame->IsWindowVisible(); }, 5000))
        << "no mini mode";
    mini->RefreshCustomProductList();
    ASSERT_TRUE(PumpUntil([&] { return mini->m_gridQuote.GetRowCount() > 1; }, 5000)) << "no gold row";
    PumpFor(300);
    CRect buy;
    ASSERT_TRUE(mini->m_gridQuote.GetCellRect(1, 1, &buy));
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE("opening " + std::to_string(time + 1));
        PointerClick(&mini->m_gridQuote, buy.CenterPoint());
        CWnd* ticket = TicketWindow();
        ASSERT_NE(ticket, nullptr) << "the mini window's price opened no ticket";
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == ticket; }, 5000));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        EXPECT_EQ(CWnd::GetActiveWindow(), mini) << "the activation went to nobody";
        const CCellID before = mini->m_gridQuote.GetFocusCell();
        ASSERT_TRUE(mini->m_gridQuote.IsValid(before)) << "no current cell in the mini window's grid";
        Keys(before.col == 1 ? "Right" : "Left");
        EXPECT_NE(mini->m_gridQuote.GetFocusCell().col, before.col) << "the arrow key did not reach the mini window";
        EXPECT_TRUE(mini->IsWindowVisible());
    }
    PointerClickMiddle(&mini->m_buttonRestore);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
}

// | window                  | opened by                                                      | takes the keys in   |
// |-------------------------|----------------------------------------------------------------|---------------------|
// | indicator parameters    | a click on the name of the MACD pane's title                   | the first parameter |
// | text-mark entry         | the palette's text tool (the title bar's pencil), a chart click | the text            |
TEST_F(DesktopFocusTableOnX, TheChartsDialogsTakeTheKeysInTheirFirstInputAtEachOpening) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    CKLineWnd& kline = chart->m_kline;
    ASSERT_TRUE(
        PumpUntil([&] { return chart->GetChartKind() == 0 && kline.m_bData && kline.m_bars.nVisible > 0; }, 20000))
        << "no bars on the chart";
    const auto macdName = [&]() -> RECT {
        for (int p = 1; p < CKLineWnd::kPaneCount; ++p)
            if (kline.m_panes[static_cast<std::size_t>(p)]->bVisible &&
                kline.m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName == u"MACD")
                for (const TitleLabel& label : kline.m_panes[static_cast<std::size_t>(p)]->titleButtons)
                    if (label.bIsName)
                        return label.rect;
        return RECT{};
    };
    ASSERT_TRUE(PumpUntil([&] { return macdName().right > macdName().left; }, 10000)) << "no MACD pane title";
    ASSERT_NO_FATAL_FAILURE(OpenModalTwice<CKlineDlgChangeIndexParam>(
        "the MACD parameters",
        [&] {
            const RECT name = macdName();
            PointerClickOnChart(&kline, POINT{(name.left + name.right) / 2, (name.top + name.bottom) / 2});
        },
        [](CKlineDlgChangeIndexParam& dlg) -> CWnd* { return &dlg.m_edits[0]; }, "15"));

    // The text tool: its palette button, found by the tool it arms.
    CVirtualButton* pencil = nullptr;
    for (const auto& tool : chart->m_title.m_lstKLineTools)
        if (tool->button.m_nID == 26)
            pencil = &tool->button;
    ASSERT_NE(pencil, nullptr);
    CDlgDrawTool& palette = chart->m_palette;
    const auto armText = [&] {
        if (!palette.IsWindowVisible()) {
            const RECT shown = chart->m_screen.GetVisibleRect(pencil);
            PointerClick(&chart->m_screen, CPoint((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2));
            ASSERT_TRUE(PumpUntil([&] { return palette.IsWindowVisible() != FALSE; }, 5000)) << "no palette";
        }
        for (int g = 0; g < CDlgDrawTool::kGroups; ++g)
            for (int i = 0; i < CDlgDrawTool::ButtonCount(g); ++i)
                if (DrawToolOfCommand(CDlgDrawTool::CommandOfCode(CDlgDrawTool::GetButtonCode(g, i))) == 22) {
                    const RECT& button = palette.ButtonRect(g, i);
                    PointerClick(&palette, CPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
                }
        ASSERT_TRUE(PumpUntil([&] { return g_nKlineDrawTool == 22; }, 5000)) << "the text tool is not armed";
    };
    ASSERT_NO_FATAL_FAILURE(OpenModalTwice<CInputText>(
        "the text-mark entry",
        [&] {
            armText();
            const RECT plot = chart->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
            PointerClickOnChart(&kline, POINT{plot.left + 60, (plot.top + plot.bottom) / 2});
        },
        [](CInputText& dlg) { return dlg.GetDlgItem(static_cast<int>(CInputText::IDC_TEXT)); }, "R2730"));
    EXPECT_EQ(chart->m_klineLayers[0].GetCount(), 0) << "a cancelled text mark was placed";
}

// The login window at the program's start, then (logged in as the visitor by its link) from the visitor's ticket,
// twice with Esc between: it takes the keys in its account box at each opening, and after Esc F4 works without a
// click.
TEST_F(DesktopFocusTableOnX, TheLoginWindowTakesTheKeysInItsAccountBoxAtEachOpening) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NE(StartTerminal(), nullptr) << "no login window";
    const std::string visitor = CStringToUtf8(GetVisitorAccount());
    WriteFile("UserData/" + visitor + "/setting.ini", "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\n");
    CWnd* account = m_login->GetAccountBox();
    ASSERT_NE(account, nullptr);
    const auto inAccountBox = [&] {
        CWnd* focus = CWnd::GetFocus();
        return focus && (focus == account || account->IsChild(focus));
    };
    const auto typeIntoTheAccountBox = [&](const std::string& typed) {
        EXPECT_TRUE(inAccountBox()) << FocusName();
        TypeKeys(typed);
        EXPECT_EQ(Text(*account), typed);
    };
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == m_login; }, 5000)) << "not active at the start";
    PumpFor(300);
    {
        SCOPED_TRACE("at the start");
        typeIntoTheAccountBox("3100");
    }
    PointerClick(m_login, m_login->GetRegion(CDlgLogin::REGION_VISITOR).CenterPoint());
    ASSERT_TRUE(MainWindowCame()) << "no main window: " << CStringToUtf8(m_login->GetStatusText());
    controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000)) << "no visitor's session";
    ASSERT_EQ(CState::GetInstance()->m_bVisitorLogin, 1);
    PumpFor(500);

    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE("from the visitor's ticket, opening " + std::to_string(time + 1));
        Keys("F4");
        CDlgOdd* ticket = controller->m_pDlgOdd;
        ASSERT_TRUE(PumpUntil([&] { return ticket && ticket->IsWindowVisible(); }, 5000)) << "F4 opened no ticket";
        ASSERT_TRUE(ticket->m_buttonLogin.IsWindowVisible()) << "a visitor's ticket offers no login";
        PointerClickMiddle(&ticket->m_buttonLogin);
        ASSERT_TRUE(PumpUntil([&] { return m_login->IsWindowVisible() && CWnd::GetActiveWindow() == m_login; }, 5000))
            << "no active login window";
        PumpFor(300);
        EXPECT_TRUE(inAccountBox()) << FocusName();
        TypeKeys("3");
        if (time == 1) {
            EXPECT_TRUE(PushNotice("focus the login window", visitor)) << "no notice showed";
        }
        TypeKeys("100");
        EXPECT_EQ(Text(*account), "3100");
        EXPECT_EQ(CWnd::GetActiveWindow(), m_login) << "the window lost the activation";
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !m_login->IsWindowVisible(); }, 5000)) << "Esc did not close it";
        PumpFor(500);
        EXPECT_EQ(CState::GetInstance()->m_bVisitorLogin, 1);
        if (ticket->IsWindowVisible()) {
            Keys("Escape");
            ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("closing the login window"));
        CloseAllNoticePopups();
    }
}

// "0.0" typed into the ticket's lots, a look at the chart, a click back on the ticket's face, another look and a click
// back on the lots' label, then "5": each time the ticket comes back with the keys in the lots and the caret after
// "0.0", nothing selected, so "5" finishes the figure; Enter buys 0.05, not 5.
TEST_F(DesktopFocusTableOnX, AFigureHalfTypedBeforeALookAtTheChartIsFinishedNotReplaced) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(180000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const std::size_t before = Record().OpenPositions().size();
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == ticket; }, 5000));
    PumpFor(200);
    ASSERT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << FocusName();
    TypeKeys("0.0");
    ASSERT_EQ(Text(ticket->m_editLots), "0.0");
    CRect lots;
    ticket->m_editLots.GetWindowRect(&lots);
    ticket->ScreenToClient(&lots);
    CRect client;
    ticket->GetClientRect(&client);
    // The label is drawn left of the box; the face is the empty stretch at the right end of the lots' row.
    const CPoint label(lots.left - 20, lots.CenterPoint().y);
    const CPoint face(client.right - 6, lots.CenterPoint().y);
    for (const auto& [where, at] : {std::pair<const char*, CPoint>{"the face", face}, {"the label", label}}) {
        SCOPED_TRACE(std::string("back on ") + where);
        ASSERT_GT(label.x, 0);
        ASSERT_EQ(ticket->ChildWindowFromPoint(at, CWP_SKIPINVISIBLE), ticket) << "a control lies there";
        ASSERT_EQ(ticket->HitTest(at), -1) << "an arrow or a tab lies there";
        ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
        PointerClick(ticket, at);
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == ticket; }, 5000)) << "not active again";
        PumpFor(200);
        EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << FocusName();
        int start = 0, end = 0;
        ticket->m_editLots.GetSel(start, end);
        EXPECT_EQ(start, 3);
        EXPECT_EQ(end, 3);
    }
    TypeKeys("5");
    EXPECT_EQ(Text(ticket->m_editLots), "0.05") << "the figure was replaced";
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000)) << "no position";
    EXPECT_NEAR(Record().OpenPositions().back().volume, 0.05, 1e-9);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
}

// | window        | page                 | back by          | takes the keys in |
// |---------------|----------------------|------------------|-------------------|
// | ticket        | refusal              | 返回              | lots              |
// | ticket        | result (bought)      | 继续下单           | lots              |
// | close window  | refusal              | 返回              | lots              |
// | close window  | refusal              | Enter            | lots              |
// Then Esc closes each window, and F4 opens the ticket without a click.
TEST_F(DesktopFocusTableOnX, BackFromARefusalOrAResultPageTheKeysAreInTheBoxTheyCameFrom) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long plain = Buy("0.05");
    ASSERT_NE(plain, 0);
    const std::vector<StoredPosition> held = Record().OpenPositions();

    // The ticket: refused, back by 返回; bought, back by 继续下单.
    ASSERT_NO_FATAL_FAILURE(RefuseNext(kNewOrderCode, 1));
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == ticket; }, 5000));
    PumpFor(200);
    for (const char* page : {"refusal", "result"}) {
        SCOPED_TRACE(std::string("the ticket's ") + page + " page");
        TypeKeys("0.02");
        ASSERT_EQ(Text(ticket->m_editLots), "0.02");
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_EQ(ticket->m_bSuccess != FALSE, std::string(page) == "result") << "answered " << ticket->m_nResult;
        PumpFor(300);
        PointerClickMiddle(&ticket->m_buttonSubmit); // 返回, 继续下单
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_INPUT; }, 5000)) << "not back";
        PumpFor(300);
        EXPECT_EQ(CWnd::GetActiveWindow(), ticket);
        EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << FocusName();
        TypeKeys("0.03");
        EXPECT_EQ(Text(ticket->m_editLots), "0.03");
        ticket->GotoDlgCtrl(&ticket->m_editLots);
    }
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("the ticket's result page"));
    const std::vector<StoredPosition> after = Record().OpenPositions();
    ASSERT_EQ(after.size(), held.size() + 1) << "the refused order was placed, or the second was not";

    // The close window refused twice: back by 返回, then by Enter.
    ASSERT_NO_FATAL_FAILURE(RefuseNext(kCloseCode, 2));
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(plain, IndentColumns::POS_CURRENT));
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && CWnd::GetActiveWindow() == close; }, 5000));
    PumpFor(200);
    for (const char* back : {"返回", "Enter"}) {
        SCOPED_TRACE(std::string("the close window's refusal page, back by ") + back);
        EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots) << FocusName();
        TypeKeys("0.01");
        ASSERT_EQ(Text(close->m_editLots), "0.01");
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_FALSE(close->m_bSuccess) << "not refused";
        PumpFor(300);
        if (std::string(back) == "Enter")
            Keys("Return");
        else
            PointerClickMiddle(&close->m_buttonSubmit);
        ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_INPUT; }, 5000)) << "not back";
        PumpFor(300);
        EXPECT_EQ(CWnd::GetActiveWindow(), close);
    }
    EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots) << FocusName();
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("the close window after its refusals"));
    EXPECT_EQ(Record().OpenPositions(), after) << "a refused close changed a position";
}

// The switch to the real account (the top bar's switch menu) asks in a dialog of the session's controller, a window
// that is never shown: Esc closes it, and F4 then opens the ticket without a click (the keys were handed to the main
// window, not to the hidden controller). Twice.
TEST_F(DesktopFocusTableOnX, TheAccountSwitchDialogsHandTheKeysBackToTheMainWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_FALSE(controller->IsWindowVisible()) << "the controller window shows";
    CTopLogoWnd& topBar = m_frame->GetTitleBar().m_wndTopLogo;
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE("switch " + std::to_string(time + 1));
        std::string asked;
        {
            WhenModal<CBindDialogBase> dialog([&](CBindDialogBase& dlg) {
                asked = typeid(dlg).name();
                EXPECT_EQ(CWnd::GetActiveWindow(), &dlg) << "not active";
                Keys("Escape");
            });
            topBar.PostMessage(WM_COMMAND, ID_SWITCH_TO_REAL, 0);
            ASSERT_TRUE(PumpUntil([&] { return dialog.runs > 0; }, 30000)) << "the switch asked nothing";
        }
        PumpFor(500);
        ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("Esc in " + asked));
    }
}

// D and Enter over the chart open the custom-period window; "99" and Enter are refused with the words of the interface
// language (traditional Chinese, switched to from the simplified the program starts in, then simplified again) in the
// program's skinned box, never in the layer's plain English one; after the box the keys are back in the number box,
// which "30" replaces. The second round's D finds the hot key under its name in the new language (the keyboard
// wizard, opened by the same letter as before, once kept the last language's rows, and Enter on them did nothing).
TEST_F(DesktopFocusTableOnX, TheCustomPeriodWindowRefusesANumberInTheInterfacesLanguage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    for (const int language : {LANG_TRADITIONAL_CHINESE, LANG_SIMPLIFIED_CHINESE}) {
        SCOPED_TRACE("language " + std::to_string(language));
        if (CLangPublic::GetInstance()->m_nLangType != language) {
            ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kFirstLanguageCommand + static_cast<UINT>(language)));
            ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000));
            PumpFor(300);
            // The views are laid out anew in the new language.
            const std::vector<CKLineView*> charts = demo_login::ChartViews(m_frame);
            ASSERT_FALSE(charts.empty());
            chart = charts.front();
        }
        CString expected;
        expected.Format(LoadResText(kTextIntegerBetween), 1, 60);
        std::vector<std::string> said;
        int plainBoxes = 0;
        std::string numberAfter;
        {
            WhenModal<CDlgMessage> box([&](CDlgMessage& m) {
                said.push_back(CStringToUtf8(m.m_strMessage));
                Keys("Return");
            });
            WhenModal<CRenYiZhouqi> period([&](CRenYiZhouqi& dlg) {
                CWnd* number = dlg.GetDlgItem(CRenYiZhouqi::IDC_NUMBER);
                EXPECT_TRUE(FocusIn(number)) << FocusName();
                TypeKeys("99");
                Keys("Return");
                PumpUntil([&] { return !said.empty() || GetOpenMessageBoxCount() > 0; }, 5000);
                plainBoxes = GetOpenMessageBoxCount();
                if (plainBoxes > 0)
                    Keys("Return");
                PumpUntil([&] { return CWnd::GetActiveWindow() == &dlg; }, 5000);
                PumpFor(200);
                EXPECT_TRUE(FocusIn(number)) << "after the box: " << FocusName();
                TypeKeys("30");
                numberAfter = Text(*number);
                Keys("Escape");
            });
            ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
            TypeKeys("d");
            PumpFor(300);
            Keys("Return");
            ASSERT_TRUE(PumpUntil([&] { return period.runs > 0; }, 10000)) << "D and Enter opened no window";
        }
        EXPECT_EQ(plainBoxes, 0) << "the layer's plain box answered";
        ASSERT_EQ(said.size(), 1u) << "no skinned box answered";
        EXPECT_EQ(said[0], CStringToUtf8(expected));
        EXPECT_EQ(said[0].find("Enter"), std::string::npos) << said[0];
        EXPECT_EQ(numberAfter, "30") << "the keys after the box did not replace the refused number";
        ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("the custom-period window"));
    }
}

} // namespace focus_table_on_x
