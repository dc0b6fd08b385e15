// A trader who trades at random from a seed, through the X server's own pointer and keyboard (xdotool) on an X server
// of the test's own, against a tessera-server of the test's own. The trader opens the trade windows by every way they
// open, types good and malformed figures key by key, steps them, opens and closes drop-downs, presses buttons and
// holds them through boxes, looks at menus, switches skin and language; between any two moves the platform fills
// orders, moves the price (stops close) and drops the trade session. Before every move the test reads what the
// windows show (shown_windows::Read); after it, it asserts what must hold whatever the path:
//   - every order, close and level the platform received is a figure a shown window held when it was sent, and a move
//     on which a refusal box came sent nothing;
//   - the keys belong to a shown window (the program's focus and the X server's input focus);
//   - keys typed into a box land in it, and a look away (a menu title, a switch of skin or language) leaves the box,
//     its caret and its selection as they were, with the keys;
//   - a ticket opened on a product trades that product; a batch window shown while the session is up shows its rows;
//   - after Esc, Esc and a click on the main window, F4 opens a ticket; the program is alive.
// On a failure the seed and the last moves are printed: the same seed replays the same moves. docs/random-trader.md
// tells how to run it longer.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "charts/intraday/FenbiView.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/TopLogoWnd.h"
#include "platform/CommandBars.h"
#include "platform/dlg/MenuInternal.h"
#include "prefs/DlgDefaultSetting.h"
#include "prefs/DlgSysSetting.h"
#include "quotes/GridManager.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/ShownWindows.h"
#include "support/TraderOnX.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TradeWndEx.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"

namespace random_trader_on_x {

using shown_windows::Shown;
using xdisplay::Xdotool;

constexpr UINT kFirstLanguageCommand = 32860; // the system menu's language items, simplified Chinese first
constexpr std::size_t kHistory = 30;          // moves printed on a failure

// ---- the moves ----------------------------------------------------------------------------------------------------

enum class Move {
    QuotePrice,     // a click on gold's buy (a even) or sell price in the quote list
    F4,             // F4
    PositionCell,   // a click on a cell of position row a: current price, stop-loss, take-profit, product
    PositionDouble, // a double-click on one of those
    PositionMenu,   // the row's right-click menu, its close (b even) or stops item chosen with the keys
    OrderCell,      // a click on a pending order's price cell (change) or a double-click on its kind (cancel)
    OrderMenu,      // the order's right-click menu, change (b even) or cancel
    BatchButton,    // the positions page's batch close button
    MiniMode,       // into mini mode, or back with its restore button
    MiniRowF4,      // mini mode: a click on row a's name, then F4
    MiniPrice,      // mini mode: a click on row a's buy or sell price
    Type,           // a figure typed key by key (after Ctrl+A when b is odd)
    Backspace,      // BackSpace 1 to 3 times
    Caret,          // Home, End, Left or shift+Home
    StepKey,        // Up or Down 1 to 3 times
    Wheel,          // the wheel up or down over the box with the keys
    SpinArrow,      // the ticket's lots arrows
    Tab,            // Tab or shift+Tab
    DropDown,       // a click on a drop-down of the active window, closed by Esc, Enter, Down Enter, a click
                    // beside it, or left open
    Return,         // Enter
    Escape,         // Esc
    ClickSubmit,    // a click on the active trade window's send button
    ClickCancel,    // a click on its cancel button
    HoldSubmit,     // the send button pressed, any box answered while it is held, then let go
    Preset,         // a click on a ticket's lots preset
    CheckBox,       // a click on a check box of the active trade window
    TicketPage,     // a click on the ticket's market or pending tab
    MenuTitle,      // a click on a title of the main menu bar, the menu closed with Esc
    Skin,           // the other skin, through the settings window
    Language,       // a language from the system menu
    Glance,         // a click on the main window's chart
    Strip,          // the one-click strip of the tick view: a click into its lots box, on a preset, or on its buy or
                    // sell price
    Price,          // the platform moves gold's price (fills limits, closes by stops)
    TradeDrop,      // the platform drops the trade session
    Probe,          // Esc, Esc, a click on the main window: F4 opens a ticket
};

struct MoveKind {
    Move move;
    int weight;
    const char* name;
};
const MoveKind kMoves[] = {
    {Move::QuotePrice, 6, "quote price"},
    {Move::F4, 5, "F4"},
    {Move::PositionCell, 5, "position cell"},
    {Move::PositionDouble, 2, "position double-click"},
    {Move::PositionMenu, 3, "position menu"},
    {Move::OrderCell, 2, "order cell"},
    {Move::OrderMenu, 2, "order menu"},
    {Move::BatchButton, 4, "batch button"},
    {Move::MiniMode, 2, "mini mode"},
    {Move::MiniRowF4, 2, "mini row, F4"},
    {Move::MiniPrice, 2, "mini price"},
    {Move::Type, 22, "type"},
    {Move::Backspace, 3, "backspace"},
    {Move::Caret, 2, "caret"},
    {Move::StepKey, 4, "step key"},
    {Move::Wheel, 3, "wheel"},
    {Move::SpinArrow, 3, "spin arrow"},
    {Move::Tab, 2, "tab"},
    {Move::DropDown, 8, "drop-down"},
    {Move::Return, 10, "Enter"},
    {Move::Escape, 4, "Esc"},
    {Move::ClickSubmit, 6, "click send"},
    {Move::ClickCancel, 2, "click cancel"},
    {Move::HoldSubmit, 5, "hold send"},
    {Move::Preset, 2, "preset"},
    {Move::CheckBox, 3, "check box"},
    {Move::TicketPage, 3, "ticket page"},
    {Move::MenuTitle, 4, "menu title"},
    {Move::Skin, 1, "skin"},
    {Move::Language, 2, "language"},
    {Move::Glance, 2, "glance"},
    {Move::Strip, 4, "strip"},
    {Move::Price, 4, "price"},
    {Move::TradeDrop, 1, "trade drop"},
    {Move::Probe, 3, "probe"},
};

// Figures a trader types, good and malformed; "" is the box emptied.
const char* const kFigures[] = {"0.05", "0.50.01", "1e2", "0,5",  " 0.5 ", "-0.1", "",     "0.01", "0.02",
                                "0.1",  "0.0",     "1",   "0.03", "2620",  "2700", "2600", ".5",   "0.5abc"};
const double kPrices[] = {2650.00, 2640.00, 2660.00, 2615.00, 2700.00, 2625.00};
const char* const kAnswers[] = {"Return", "Escape", "a click"};

struct Event {
    Move move = Move::F4;
    unsigned a = 0, b = 0;
    int answer = 0; // how a box that comes is answered: kAnswers
    const char* Name() const {
        for (const MoveKind& k : kMoves)
            if (k.move == move)
                return k.name;
        return "?";
    }
};

// The seed's moves: each move takes the same four draws, whatever the state, so a seed is one list of moves.
class MoveSource {
public:
    explicit MoveSource(std::uint64_t seed) : m_state(seed) {
        m_state = Draw(); // seeds next to each other start far apart
    }
    Event Next() {
        int total = 0;
        for (const MoveKind& k : kMoves)
            total += k.weight;
        int pick = static_cast<int>(Draw() % static_cast<std::uint64_t>(total));
        Event e;
        for (const MoveKind& k : kMoves) {
            if (pick < k.weight) {
                e.move = k.move;
                break;
            }
            pick -= k.weight;
        }
        e.a = static_cast<unsigned>(Draw() % 1000);
        e.b = static_cast<unsigned>(Draw() % 1000);
        const unsigned answer = static_cast<unsigned>(Draw() % 10);
        e.answer = answer < 6 ? 0 : answer < 9 ? 1 : 2;
        return e;
    }

private:
    std::uint64_t Draw() { // splitmix64: the same numbers on every machine
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state;
};

// xdotool's key names for a figure's characters, typed one by one.
std::string KeysOf(const std::string& figure) {
    std::string keys;
    for (char c : figure) {
        std::string k;
        switch (c) {
        case '.':
            k = "period";
            break;
        case ',':
            k = "comma";
            break;
        case ' ':
            k = "space";
            break;
        case '-':
            k = "minus";
            break;
        default:
            k = std::string(1, c);
        }
        keys += (keys.empty() ? "" : " ") + k;
    }
    return keys;
}

// A figure as a trader reads it: digits with one point, blanks around it dropped; nullopt for anything else.
std::optional<double> FigureOf(const std::string& text) {
    std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    if (from == std::string::npos)
        return std::nullopt;
    const std::string t = text.substr(from, to - from + 1);
    int points = 0, digits = 0;
    for (char c : t) {
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return std::nullopt;
    }
    if (points > 1 || digits == 0)
        return std::nullopt;
    return std::atof(t.c_str());
}

// ---- the platform's records ----------------------------------------------------------------------------------------

struct SentOrder {
    long long id = 0;
    int type = 0; // 1 market, 2 and 4 pending, 8 close
    double volume = 0, price = 0;
    long long position = 0;
};
struct Levels {
    double price = 0, stopLoss = 0, takeProfit = 0;
    bool operator==(const Levels&) const = default;
};
struct Records {
    long long lastOrder = 0;
    std::map<long long, Levels> pending;   // pending orders: price and levels
    std::map<long long, Levels> positions; // open positions: levels
};

class Ledger : public trader_on_x::PlatformRecord {
public:
    using PlatformRecord::PlatformRecord;
    Records Now() const {
        Records r;
        Query("SELECT COALESCE(MAX(id), 0) FROM orders",
              [&](sqlite3_stmt* st) { r.lastOrder = sqlite3_column_int64(st, 0); });
        Query("SELECT id, price, stop_loss, take_profit FROM orders WHERE type IN (2, 4) AND status IN (1, 3)",
              [&](sqlite3_stmt* st) {
                  r.pending[sqlite3_column_int64(st, 0)] = {sqlite3_column_double(st, 1), sqlite3_column_double(st, 2),
                                                            sqlite3_column_double(st, 3)};
              });
        Query("SELECT id, stop_loss, take_profit FROM positions WHERE status = 0", [&](sqlite3_stmt* st) {
            r.positions[sqlite3_column_int64(st, 0)] = {0, sqlite3_column_double(st, 1), sqlite3_column_double(st, 2)};
        });
        return r;
    }
    std::vector<SentOrder> SentSince(long long lastOrder) const {
        std::vector<SentOrder> out;
        const std::string sql =
            "SELECT id, type, volume, price, position_id FROM orders WHERE client_seq > 0 AND id > " +
            std::to_string(lastOrder) + " ORDER BY id";
        Query(sql.c_str(), [&](sqlite3_stmt* st) {
            out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), sqlite3_column_double(st, 2),
                           sqlite3_column_double(st, 3), sqlite3_column_int64(st, 4)});
        });
        return out;
    }
};

// ---- the answers to boxes and menus
// ----------------------------------------------------------------------------------

// While it lives: every skinned box that comes is answered as the move says (with the X keyboard or pointer) once it
// has shown a moment; an open menu gets the move's keys (Esc when it has none); a modal dialog no move opened is
// closed with Esc. What came is noted for the move's line; a box or menu that does not take its key is closed by
// other means after a while, and counted.
class Answerer : public CWnd {
public:
    Answerer() {
        CreateEx(0, nullptr, u"random trader answerer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 40);
    }
    ~Answerer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // A new move: how its boxes are answered, the keys for its menu.
    void Begin(int answer, std::string menuKeys) {
        m_answer = answer;
        m_menuKeys = std::move(menuKeys);
        m_menuKeysSent = false;
        boxes.clear();
        stuck.clear();
    }
    bool BusyNow() const { return menuimpl::IsMenuOpen() || dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow()); }
    std::vector<std::string> boxes; // the boxes' words this move
    std::vector<std::string> stuck; // what did not take its key this move

protected:
    void OnTimer(UINT_PTR) override {
        const std::uint64_t now = GetTickCount64();
        if (menuimpl::IsMenuOpen()) {
            if (!m_menuSince)
                m_menuSince = now;
            if (!m_menuKeysSent && now - m_menuSince >= 250) {
                m_menuKeysSent = true;
                Xdotool("key --delay 40 " + (m_menuKeys.empty() ? std::string("Escape") : m_menuKeys));
            } else if (now - m_menuSince > 4000) {
                stuck.push_back("a menu kept open after its keys");
                m_menuSince = now;
                EndMenu();
            }
            return;
        }
        m_menuSince = 0;
        CWnd* active = CWnd::GetActiveWindow();
        if (auto* box = dynamic_cast<CDlgMessage*>(active); box && box->IsWindowVisible()) {
            if (box->m_hWnd != m_box) {
                m_box = box->m_hWnd;
                m_boxSince = now;
                m_boxAnswered = false;
                boxes.push_back(CStringToUtf8(box->m_strMessage));
            }
            if (!m_boxAnswered && now - m_boxSince >= 300) {
                m_boxAnswered = true;
                if (m_answer == 2 && box->m_btnFirst.IsWindowVisible()) {
                    CRect rc;
                    box->m_btnFirst.GetWindowRect(&rc);
                    xdisplay::ClickWithThePointer(rc.CenterPoint());
                } else {
                    Xdotool(std::string("key ") + (m_answer == 1 ? "Escape" : "Return"));
                }
            } else if (m_boxAnswered && now - m_boxSince > 5000) {
                stuck.push_back("a box that did not take its " + std::string(kAnswers[m_answer]) + ": " +
                                CStringToUtf8(box->m_strMessage));
                m_boxSince = now;
                box->EndDialog(MSGBOX_FIRST);
            }
            return;
        }
        auto* dialog = dynamic_cast<CDialog*>(active);
        if (dialog && dialog->IsModalRunning() && !m_bOwnDialog) {
            if (dialog->m_hWnd != m_dialog) {
                m_dialog = dialog->m_hWnd;
                m_dialogSince = now;
                boxes.push_back("a dialog \"" + xkeys::Text(*dialog) + "\"");
            } else if (now - m_dialogSince > 2000 && now - m_dialogSince < 2100) {
                Xdotool("key Escape");
            } else if (now - m_dialogSince > 6000) {
                stuck.push_back("a dialog that did not take Esc: " + xkeys::Text(*dialog));
                m_dialogSince = now;
                dialog->EndDialog(IDCANCEL);
            }
        }
    }

public:
    bool m_bOwnDialog = false; // a move's own script runs the modal dialog

private:
    int m_answer = 0;
    std::string m_menuKeys;
    bool m_menuKeysSent = false;
    std::uint64_t m_menuSince = 0, m_boxSince = 0, m_dialogSince = 0;
    bool m_boxAnswered = false;
    HWND m_box = nullptr, m_dialog = nullptr;
};

// ---- the trader --------------------------------------------------------------------------------------------------

class DesktopRandomTrader : public trader_on_x::TraderOnXFixture {
protected:
    int m_movesMade = 0; // the moves of the run made and checked
    // The seed's first `count` moves, those `pick` names ("3,5,8-12"; all when empty).
    void Run(std::uint64_t seed, int count, const std::string& pick) {
        ASSERT_NO_FATAL_FAILURE(SetUpTrader());
        // Something to close and something to change from the start.
        ASSERT_NE(Buy("0.05"), 0);
        ASSERT_NO_FATAL_FAILURE(PlaceBuyLimit("2620", "0.02"));
        m_goldSymbol = controller->m_pDlgOdd->m_strSymbol;
        ticket = controller->m_pDlgOdd;
        close = controller->m_pDlgPingCang;
        stops = controller->m_pDlgStopLoseWin;
        mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
        ASSERT_NE(mini, nullptr);
        std::vector<IBusinessWnd*> ticks;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), CFenbiView::kType, ticks);
        tick = ticks.empty() ? nullptr : dynamic_cast<CFenbiView*>(ticks.front());
        ASSERT_TRUE(m_x.Ok());

        Answerer answerer;
        m_answerer = &answerer;
        MoveSource source(seed);
        m_records = Ledger(m_server.DataDir() / "platform.db").Now();
        std::deque<std::string> history;
        const std::vector<bool> picked = Picked(count, pick);
        for (int i = 0; i < count && !HasFailure(); ++i) {
            const Event e = source.Next();
            if (!picked[static_cast<std::size_t>(i)])
                continue;
            m_line.str("");
            m_line << "#" << i << " " << e.Name();
            const Shown before = shown_windows::Read(close);
            Execute(e, before);
            Settle();
            const Shown after = shown_windows::Read(close);
            if (!answerer.boxes.empty()) {
                m_line << " | came:";
                for (const std::string& b : answerer.boxes)
                    m_line << " [" << b << "]";
                m_line << " answered " << kAnswers[e.answer];
            }
            Check(e, before, after);
            ++m_movesMade;
            history.push_back(m_line.str());
            std::cerr << "random trader " << seed << ": " << m_line.str() << "\n";
            if (history.size() > kHistory)
                history.pop_front();
        }
        if (!HasFailure())
            Probe("the run's end");
        if (HasFailure()) {
            std::ostringstream replay;
            replay << "seed " << seed << " failed; its last moves (replay: TESSERA_RANDOM_TRADER_SEED=" << seed
                   << " TESSERA_RANDOM_TRADER_EVENTS=" << count
                   << (pick.empty() ? std::string() : " TESSERA_RANDOM_TRADER_PICK=" + pick) << "):\n";
            for (const std::string& line : history)
                replay << "  " << line << "\n";
            ADD_FAILURE() << replay.str();
        }
        m_answerer = nullptr;
    }

    // ---- reading ----

    CWnd* ActiveTradeWindow() const {
        CWnd* active = CWnd::GetActiveWindow();
        if (active && (active == ticket || active == close || active == stops) && active->IsWindowVisible())
            return active;
        return nullptr;
    }
    CPngButtonEx* SubmitOf(CWnd* w) const {
        if (w == ticket)
            return &ticket->m_buttonSubmit;
        if (w == close)
            return &close->m_buttonSubmit;
        if (w == stops)
            return &stops->m_buttonSubmit;
        return nullptr;
    }
    CPngButtonEx* CancelOf(CWnd* w) const {
        if (w == ticket)
            return &ticket->m_buttonCancel;
        if (w == close)
            return &close->m_buttonCancel;
        if (w == stops)
            return &stops->m_buttonCancel;
        return nullptr;
    }
    bool InMiniMode() const { return mini->IsWindowVisible() && !m_frame->IsWindowVisible(); }
    static bool Usable(CWnd& w) { return w.m_hWnd && shown_windows::ShownChild(&w) && w.IsWindowEnabled(); }

    // ---- the moves ----

    void Click(CWnd* w, CPoint at, const std::string& what) {
        m_line << " " << what;
        xkeys::PointerClick(w, at);
    }
    void ClickMiddle(CWnd* w, const std::string& what) {
        CRect rc;
        w->GetClientRect(&rc);
        Click(w, rc.CenterPoint(), what);
    }
    void Key(const std::string& keys) {
        m_line << " [" << keys << "]";
        xkeys::Keys(keys);
    }
    // A cell of a grid of the pane, by a click (clicks 1), a double-click (2) or a right-click (3).
    bool ClickCell(CGridCtrl& grid, int row, int column, int clicks) {
        CRect cell, client;
        grid.GetClientRect(&client);
        if (!grid.GetCellRect(row, column, &cell) || !client.PtInRect(cell.CenterPoint()) || !Usable(grid)) {
            m_line << " (cell " << row << "," << column << " not in view)";
            return false;
        }
        CPoint at = cell.CenterPoint();
        grid.ClientToScreen(&at);
        m_line << " cell " << row << "," << column << (clicks == 3 ? " right" : clicks == 2 ? " double" : "");
        if (clicks == 3) {
            Xdotool(xdisplay::MoveTo(at + CPoint(-5, 3)));
            PumpFor(80);
            Xdotool(xdisplay::MoveTo(at) + " click 3");
            PumpFor(300);
        } else {
            xdisplay::ClickWithThePointer(at, clicks);
        }
        Xdotool(xdisplay::MoveTo(CPoint(1900, 1060)));
        PumpFor(150);
        return true;
    }
    bool ShowPanePage(int page) {
        if (InMiniMode() || !Usable(*pane)) {
            m_line << " (no trade list)";
            return false;
        }
        if (pane->m_nCurTab != page)
            xkeys::PointerClick(pane, pane->m_rcTabs[page].CenterPoint());
        return pane->m_nCurTab == page;
    }
    int GoldCell(int kind) {
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetItemData(grid->m_nHeaderMarkRow, c) == kind)
                return c;
        return -1;
    }

    void Execute(const Event& e, const Shown& before) {
        m_answerer->Begin(e.answer, "");
        m_expectTicketFor.clear();
        m_typed.reset();
        CWnd* trade = ActiveTradeWindow();
        switch (e.move) {
        case Move::QuotePrice: {
            if (InMiniMode() || !Usable(*grid)) {
                m_line << " (no quote list)";
                break;
            }
            const int column = GoldCell(e.a % 2 ? QCOL_SELL : QCOL_BUY);
            int row = -1;
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                if (report->m_gridManager.CodeOfRow(r) == demo_login::kGoldCode)
                    row = r;
            if (column < 0 || row < 0) {
                m_line << " (no gold row)";
                break;
            }
            m_line << (e.a % 2 ? " sell" : " buy");
            if (ClickCell(*grid, row, column, 1))
                m_expectTicketFor = m_goldSymbol;
            break;
        }
        case Move::F4:
            Key("F4");
            break;
        case Move::PositionCell:
        case Move::PositionDouble: {
            if (!ShowPanePage(INDENT_PAGE_POSITIONS))
                break;
            const int rows = pane->m_gridChiCang.GetRowCount() - 1;
            if (rows <= 0) {
                m_line << " (no positions)";
                break;
            }
            static const int kColumns[] = {IndentColumns::POS_CURRENT, IndentColumns::POS_STOPLOSS,
                                           IndentColumns::POS_TAKEPROFIT, IndentColumns::POS_ID};
            ClickCell(pane->m_gridChiCang, 1 + static_cast<int>(e.a % rows), kColumns[e.b % 4],
                      e.move == Move::PositionDouble ? 2 : 1);
            break;
        }
        case Move::PositionMenu: {
            if (!ShowPanePage(INDENT_PAGE_POSITIONS))
                break;
            const int rows = pane->m_gridChiCang.GetRowCount() - 1;
            if (rows <= 0) {
                m_line << " (no positions)";
                break;
            }
            const bool closeItem = e.b % 2 == 0;
            m_line << (closeItem ? " close item" : " stops item");
            m_answerer->Begin(e.answer, closeItem ? "Down Return" : "Down Down Return");
            ClickCell(pane->m_gridChiCang, 1 + static_cast<int>(e.a % rows), IndentColumns::POS_PRICE, 3);
            break;
        }
        case Move::OrderCell:
        case Move::OrderMenu: {
            if (!ShowPanePage(INDENT_PAGE_ORDERS))
                break;
            const int rows = pane->m_gridGuaDan.GetRowCount() - 1;
            if (rows <= 0) {
                m_line << " (no orders)";
                break;
            }
            const int row = 1 + static_cast<int>(e.a % rows);
            if (e.move == Move::OrderMenu) {
                const bool change = e.b % 2 == 0;
                m_line << (change ? " change item" : " cancel item");
                m_answerer->Begin(e.answer, change ? "Down Return" : "Down Down Return");
                ClickCell(pane->m_gridGuaDan, row, IndentColumns::ORDER_TYPE, 3);
            } else if (e.b % 2 == 0) {
                ClickCell(pane->m_gridGuaDan, row, IndentColumns::ORDER_PRICE, 1);
            } else {
                ClickCell(pane->m_gridGuaDan, row, IndentColumns::ORDER_TYPE, 2);
            }
            break;
        }
        case Move::BatchButton:
            if (ShowPanePage(INDENT_PAGE_POSITIONS) && Usable(pane->m_buttonCloseAll))
                ClickMiddle(&pane->m_buttonCloseAll, "批量平仓");
            break;
        case Move::MiniMode:
            if (InMiniMode()) {
                ClickMiddle(&mini->m_buttonRestore, "restore");
                PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000);
            } else if (m_frame->IsWindowVisible()) {
                ClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode], "mini");
                PumpUntil([&] { return InMiniMode(); }, 5000);
            }
            PumpFor(300);
            break;
        case Move::MiniRowF4:
        case Move::MiniPrice: {
            if (!InMiniMode()) {
                m_line << " (not in mini mode)";
                break;
            }
            CGridCtrl& list = mini->m_gridQuote;
            const int rows = list.GetRowCount() - list.GetFixedRowCount();
            if (rows <= 0) {
                m_line << " (no mini rows)";
                break;
            }
            const int row = list.GetFixedRowCount() + static_cast<int>(e.a % rows);
            const std::string name = CStringToUtf8(list.GetItemText(row, 0));
            m_line << " " << name;
            if (e.move == Move::MiniPrice) {
                ClickCell(list, row, 1 + static_cast<int>(e.b % 2), 1);
            } else if (ClickCell(list, row, 0, 1)) {
                Key("F4");
                m_expectTicketName = name;
            }
            break;
        }
        case Move::Type: {
            const std::string figure = kFigures[e.a % std::size(kFigures)];
            const bool all = e.b % 2 == 1 || figure.empty();
            m_line << " \"" << figure << "\"" << (all ? " over all" : "");
            // What the box with the keys reads afterwards when every key lands in it.
            if (const shown_windows::Box* box = before.BoxOf(before.focus); box && box->enabled) {
                const std::u16string text = Utf8ToUtf16(box->text);
                const std::size_t from = all ? 0 : static_cast<std::size_t>(std::min(box->selStart, box->selEnd));
                const std::size_t to =
                    all ? text.size() : static_cast<std::size_t>(std::max(box->selStart, box->selEnd));
                m_typed =
                    Utf16ToUtf8(text.substr(0, from)) + figure + Utf16ToUtf8(text.substr(std::min(to, text.size())));
            }
            if (all)
                xkeys::Keys("ctrl+a");
            if (figure.empty())
                xkeys::Keys("BackSpace");
            else
                xkeys::Keys(KeysOf(figure));
            break;
        }
        case Move::Backspace: {
            std::string keys = "BackSpace";
            for (unsigned n = 0; n < e.a % 3; ++n)
                keys += " BackSpace";
            Key(keys);
            break;
        }
        case Move::Caret: {
            static const char* const kCaret[] = {"Home", "End", "Left", "shift+Home"};
            Key(kCaret[e.a % 4]);
            break;
        }
        case Move::StepKey: {
            const std::string k = e.a % 2 ? "Up" : "Down";
            std::string keys = k;
            for (unsigned n = 0; n < e.b % 3; ++n)
                keys += " " + k;
            Key(keys);
            break;
        }
        case Move::Wheel: {
            CWnd* focus = CWnd::GetFocus();
            if (!focus || !shown_windows::ShownChild(focus)) {
                m_line << " (no box with the keys)";
                break;
            }
            CRect rc;
            focus->GetWindowRect(&rc);
            m_line << (e.a % 2 ? " up" : " down");
            Xdotool(xdisplay::MoveTo(rc.CenterPoint()) + " click " + (e.a % 2 ? "4" : "5"));
            PumpFor(250);
            break;
        }
        case Move::SpinArrow: {
            if (trade != ticket || !Usable(ticket->m_editLots)) {
                m_line << " (no ticket)";
                break;
            }
            CRect lots;
            ticket->m_editLots.GetWindowRect(&lots);
            ticket->ScreenToClient(&lots);
            const bool up = e.a % 2 == 1;
            Click(ticket, up ? CPoint(lots.right + 4, lots.top + 5) : CPoint(lots.right + 4, lots.bottom - 5),
                  up ? "lots ↑" : "lots ↓");
            break;
        }
        case Move::Tab:
            Key(e.a % 2 ? "shift+Tab" : "Tab");
            break;
        case Move::DropDown: {
            CWnd* active = CWnd::GetActiveWindow();
            if (!active || !active->IsWindowVisible()) {
                m_line << " (no window)";
                break;
            }
            std::vector<CComboBox*> combos;
            std::vector<HWND> children;
            ::EnumChildWindows(
                active->m_hWnd,
                [](HWND h, LPARAM out) -> BOOL {
                    reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&children));
            for (HWND h : children)
                if (auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(h)); combo && Usable(*combo))
                    combos.push_back(combo);
            if (combos.empty()) {
                m_line << " (no drop-down)";
                break;
            }
            CComboBox* combo = combos[e.a % combos.size()];
            ClickMiddle(combo, "drop-down " + std::to_string(combo->GetDlgCtrlID()));
            PumpUntil([&] { return combo->GetDroppedState() != FALSE; }, 1000);
            m_line << (combo->GetDroppedState() ? " open" : " (did not open)");
            static const char* const kClose[] = {"Escape", "Return", "Down Return", "beside", "left open"};
            const std::string way = kClose[e.b % 5];
            if (!combo->GetDroppedState()) // the closing key of a list that did not open would be a move of its own
                break;
            if (way == "beside") {
                Click(active, CPoint(8, 8), "beside");
            } else if (way == "Down Return") {
                Key("Down");
                m_line << (combo->GetDroppedState() ? " (open)" : " (closed)");
                Key("Return");
            } else if (way != "left open") {
                Key(way);
            } else {
                m_line << " left open";
            }
            break;
        }
        case Move::Return:
            Key("Return");
            break;
        case Move::Escape:
            Key("Escape");
            break;
        case Move::ClickSubmit:
        case Move::ClickCancel: {
            CPngButtonEx* button = trade ? (e.move == Move::ClickSubmit ? SubmitOf(trade) : CancelOf(trade)) : nullptr;
            if (!button || !Usable(*button)) {
                m_line << " (no button)";
                break;
            }
            ClickMiddle(button, xkeys::Text(*button));
            break;
        }
        case Move::HoldSubmit: {
            CPngButtonEx* button = trade ? SubmitOf(trade) : nullptr;
            if (!button || !Usable(*button)) {
                m_line << " (no button)";
                break;
            }
            CRect rc;
            button->GetWindowRect(&rc);
            m_line << " " << xkeys::Text(*button) << " held";
            Xdotool(xdisplay::MoveTo(rc.CenterPoint() + CPoint(-3, 2)));
            PumpFor(80);
            Xdotool(xdisplay::MoveTo(rc.CenterPoint()) + " mousedown 1");
            // A box that comes is answered while the button is held; the release comes after it.
            PumpUntil([&] { return !m_answerer->boxes.empty() && !m_answerer->BusyNow(); }, 1500);
            PumpFor(150);
            Xdotool("mouseup 1");
            Xdotool(xdisplay::MoveTo(CPoint(1900, 1060)));
            PumpFor(300);
            break;
        }
        case Move::Preset: {
            if (trade != ticket) {
                m_line << " (no ticket)";
                break;
            }
            CPngButtonEx& preset = ticket->m_buttonLotPreset[e.a % 5];
            if (!Usable(preset)) {
                m_line << " (no preset)";
                break;
            }
            ClickMiddle(&preset, "preset " + xkeys::Text(preset));
            break;
        }
        case Move::CheckBox: {
            std::vector<CWnd*> boxes;
            if (trade == ticket) {
                boxes = {&ticket->m_chkStopLoss, &ticket->m_chkTakeProfit, &ticket->m_buttonMore};
            } else if (trade == stops) {
                boxes = {&stops->m_chkStopLoss, &stops->m_chkTakeProfit};
            }
            std::vector<CWnd*> usable;
            for (CWnd* w : boxes)
                if (Usable(*w))
                    usable.push_back(w);
            if (usable.empty()) {
                m_line << " (no check box)";
                break;
            }
            CWnd* box = usable[e.a % usable.size()];
            ClickMiddle(box, "check " + std::to_string(box->GetDlgCtrlID()));
            break;
        }
        case Move::TicketPage:
            if (trade != ticket || ticket->m_bModify || ticket->m_nState != TICKET_STATE_INPUT) {
                m_line << " (no ticket)";
                break;
            }
            Click(ticket, CPoint(e.a % 2 ? 130 : 40, 15), e.a % 2 ? "pending tab" : "market tab");
            break;
        case Move::MenuTitle: {
            CMenuBar* bar = m_frame->GetTitleBar().GetMenuBar();
            if (InMiniMode() || !bar || !bar->IsWindowVisible() || bar->GetItemCount() == 0) {
                m_line << " (no menu bar)";
                break;
            }
            const int title = static_cast<int>(e.a % static_cast<unsigned>(bar->GetItemCount()));
            m_answerer->Begin(e.answer, "Escape");
            Click(bar, bar->GetItemRect(title).CenterPoint(), "title " + std::to_string(title));
            PumpUntil([&] { return !menuimpl::IsMenuOpen(); }, 5000);
            break;
        }
        case Move::Skin: {
            const bool white = !CConfig::GetInstance()->IsWhiteTheme();
            m_line << (white ? " light" : " dark");
            bool came = false;
            m_answerer->m_bOwnDialog = true;
            {
                WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
                    came = true;
                    xkeys::PointerClickMiddle(
                        &dlg.m_page.m_options[white ? CDlgDefaultSetting::OPT_WHITE : CDlgDefaultSetting::OPT_BLACK]);
                    xkeys::PointerClickMiddle(&dlg.m_btnOk);
                    PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000);
                });
                xkeys::Keys("ctrl+o");
                PumpUntil([&] { return settings.runs > 0; }, 4000);
            }
            m_answerer->m_bOwnDialog = false;
            m_line << (came ? "" : " (Ctrl+O opened nothing)");
            if (came)
                PumpUntil([&] { return CConfig::GetInstance()->IsWhiteTheme() == white; }, 5000);
            PumpFor(300);
            break;
        }
        case Move::Language: {
            if (InMiniMode()) {
                m_line << " (no menu bar)";
                break;
            }
            const int language = static_cast<int>(e.a % 3);
            m_line << " " << language;
            m_answerer->Begin(e.answer, "");
            const bool chosen = demo_login::ChooseFromSystemMenu(m_frame, kFirstLanguageCommand + language);
            m_line << (chosen ? "" : " (not chosen)");
            PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000);
            PumpFor(300);
            break;
        }
        case Move::Glance:
            if (InMiniMode() || !Usable(*chart)) {
                m_line << " (no chart)";
                break;
            }
            {
                CRect rc;
                chart->GetClientRect(&rc);
                Click(chart, CPoint(rc.Width() / 3, rc.Height() / 2), "chart");
            }
            break;
        case Move::Strip: {
            if (InMiniMode() || !tick || !tick->IsWindowVisible()) {
                m_line << " (no tick view)";
                break;
            }
            CTradeWndEx& strip = tick->m_tradeWnd;
            CRect target;
            std::string what;
            if (e.a % 3 == 0) {
                if (!Usable(strip.m_editLots)) {
                    m_line << " (strip lots not shown)";
                    break;
                }
                ClickMiddle(&strip.m_editLots, "strip lots");
                break;
            }
            if (e.a % 3 == 1) {
                const unsigned preset = e.b % CTradeWndEx::kPresetCount;
                target = tick->m_screen.GetWndRect(&strip.m_btnPresets[preset]);
                what = "strip preset " + std::to_string(preset);
            } else {
                target = tick->m_screen.GetWndRect(e.b % 2 ? &strip.m_btnSell : &strip.m_btnBuy);
                what = e.b % 2 ? "strip sell" : "strip buy";
            }
            if (target.IsRectEmpty()) {
                m_line << " (" << what << " not shown)";
                break;
            }
            Click(&tick->m_screen, target.CenterPoint(), what);
            break;
        }
        case Move::Price: {
            // The trade store hears of the price through the trade session: it is waited for first.
            const double bid = kPrices[e.a % std::size(kPrices)];
            m_line << " " << bid;
            PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 60000);
            Json::Value step;
            step["advance_ms"] = 60000; // a minute holds several ticks
            if (!m_server.FreezePrice("XAUUSD", bid) || !m_server.Hook("clock", step)["ok"].asBool()) {
                ADD_FAILURE() << m_line.str() << ": the platform did not take the price";
                break;
            }
            const bool came = PumpUntil(
                [bid] {
                    const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
                    return gold && std::fabs(gold->dSellPrice - bid) < 0.001;
                },
                20000);
            m_line << (came ? "" : " (the price did not reach the terminal)");
            break;
        }
        case Move::TradeDrop:
            m_line << " dropped " << m_server.Hook("trade_drop", Json::Value(Json::objectValue))["dropped"].asInt();
            PumpUntil([&] { return !m_answerer->boxes.empty(); }, 3000);
            break;
        case Move::Probe:
            Probe("a probe");
            break;
        }
    }

    // The move's effects have come: no menu or box open, no trade window sending.
    void Settle() {
        const auto sending = [&] {
            return ticket->m_nState == TICKET_STATE_SUBMITTING || close->m_nState == TICKET_STATE_SUBMITTING ||
                   !close->m_sentRows.empty();
        };
        if (!PumpUntil([&] { return !m_answerer->BusyNow() && !sending(); }, 25000))
            ADD_FAILURE() << m_line.str() << ": a box, a menu or a send did not end";
        PumpFor(150);
    }

    // A point of the chart (in its client) that no other window on screen covers, so the click lands on the main
    // window: a trade window left shown over the chart (a stop window the keys had left) would take it instead.
    CPoint UncoveredPointOfTheChart() const {
        CRect rc;
        chart->GetClientRect(&rc);
        std::vector<CRect> covers;
        for (HWND top : shown_windows::Read(nullptr).tops)
            if (top != m_frame->m_hWnd) {
                CRect r;
                ::GetWindowRect(top, &r);
                covers.push_back(r);
            }
        for (int y = 1; y < 8; ++y)
            for (int x = 1; x < 8; ++x) {
                CPoint at(rc.Width() * x / 8, rc.Height() * y / 8), onScreen = at;
                chart->ClientToScreen(&onScreen);
                if (std::none_of(covers.begin(), covers.end(), [&](const CRect& r) { return r.PtInRect(onScreen); }))
                    return at;
            }
        return CPoint(rc.Width() / 3, rc.Height() / 2);
    }

    // Esc, Esc and a click on the main window (the mini window in mini mode): F4 opens a ticket, Esc closes it.
    void Probe(const std::string& when) {
        m_line << " (" << when << ")";
        PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 60000);
        xkeys::Keys("Escape");
        m_line << " Esc:" << State();
        xkeys::Keys("Escape");
        Settle();
        m_line << " Esc:" << State();
        if (InMiniMode()) {
            xkeys::PointerClick(mini, CPoint(60, 12));
        } else {
            xkeys::PointerClick(chart, UncoveredPointOfTheChart());
        }
        Settle();
        m_line << " click:" << State();
        xkeys::Keys("F4");
        if (!PumpUntil([&] { return ticket->IsWindowVisible() && CWnd::GetActiveWindow() == ticket; }, 4000)) {
            CWnd* active = CWnd::GetActiveWindow();
            CWnd* focus = CWnd::GetFocus();
            ADD_FAILURE() << m_line.str()
                          << ": after Esc, Esc and a click on the main window F4 opened no ticket (active: \""
                          << (active ? xkeys::Text(*active) : std::string("none")) << "\", the focus in \""
                          << (focus && focus->GetTopLevelParent() ? xkeys::Text(*focus->GetTopLevelParent()) : "none")
                          << "\", the ticket " << (ticket->IsWindowVisible() ? "shown" : "hidden") << ")";
            return;
        }
        xkeys::Keys("Escape");
        Settle();
    }

    // Where the keys are, for a move's line.
    std::string State() const {
        CWnd* active = CWnd::GetActiveWindow();
        CWnd* focus = CWnd::GetFocus();
        std::string out = " active \"" + (active ? xkeys::Text(*active) : std::string("none")) + "\"";
        if (focus)
            out += std::string(" focus ") + typeid(*focus).name() + " " + std::to_string(focus->GetDlgCtrlID());
        if (close->IsWindowVisible())
            out += close->m_bBatch ? " batch shown" : " close shown";
        if (stops->IsWindowVisible())
            out += " stops shown";
        if (ticket->IsWindowVisible())
            out += " ticket shown";
        return out;
    }

    // ---- the checks ----

    // The figures shown windows held for an opening order (ticket, strip, tiles: any box but the close windows') and
    // for a close (the batch window's ticked rows, the single close window's lots).
    struct Figures {
        std::vector<double> open, close;
        static bool Has(const std::vector<double>& in, double v) {
            for (double f : in)
                if (std::fabs(f - v) < 1e-6)
                    return true;
            return false;
        }
    };
    Figures FiguresOf(const Shown& s) const {
        Figures f;
        for (const shown_windows::Box& b : s.boxes) {
            const std::optional<double> v = FigureOf(b.text);
            if (!v)
                continue;
            if (b.top == close->m_hWnd) {
                if (!close->m_bBatch && b.hwnd == close->m_editLots.m_hWnd)
                    f.close.push_back(*v);
            } else {
                f.open.push_back(*v);
            }
        }
        for (const shown_windows::BatchRow& r : s.batch)
            if (r.checked)
                if (const std::optional<double> v = FigureOf(r.lots))
                    f.close.push_back(*v);
        return f;
    }
    static std::string Describe(const Shown& s) {
        std::ostringstream out;
        for (const shown_windows::Box& b : s.boxes)
            if (!b.text.empty())
                out << " \"" << b.text << "\"";
        for (const shown_windows::BatchRow& r : s.batch)
            out << " row " << r.id << " " << r.lots << (r.checked ? " ticked" : "") << (r.editing ? " edited" : "");
        return out.str();
    }

    void Check(const Event& e, const Shown& before, const Shown& after) {
        const std::string where = "seed's move " + m_line.str();
        // The program is alive and its main window (or the mini window) shows.
        ASSERT_TRUE(::IsWindow(m_frame->m_hWnd)) << where << ": the main window is gone";
        EXPECT_TRUE(m_frame->IsWindowVisible() || mini->IsWindowVisible()) << where << ": no main window shows";

        // What the platform received is what shown windows held.
        Ledger ledger(m_server.DataDir() / "platform.db");
        const Records now = ledger.Now();
        const std::vector<SentOrder> sent = ledger.SentSince(m_records.lastOrder);
        const Figures shown = FiguresOf(before);
        bool changed = !sent.empty();
        for (const SentOrder& o : sent) {
            m_line << " | sent #" << o.id << " type " << o.type << " " << o.volume;
            if (o.type == 8) {
                EXPECT_TRUE(Figures::Has(shown.close, o.volume))
                    << where << ": closed " << o.volume << " lots of position " << o.position
                    << ", a figure no shown close window held:" << Describe(before);
            } else {
                EXPECT_TRUE(Figures::Has(shown.open, o.volume))
                    << where << ": an order of " << o.volume
                    << " lots, a figure no shown window held:" << Describe(before);
                if (o.type == 2 || o.type == 4) {
                    EXPECT_TRUE(Figures::Has(shown.open, o.price))
                        << where << ": a pending order at " << o.price
                        << ", a price no shown window held:" << Describe(before);
                }
            }
        }
        const auto levelShown = [&](double v) { return v == 0 || Figures::Has(shown.open, v); };
        for (const auto& [id, levels] : now.pending)
            if (auto was = m_records.pending.find(id); was != m_records.pending.end() && !(was->second == levels)) {
                changed = true;
                m_line << " | order " << id << " changed to " << levels.price << " " << levels.stopLoss << " "
                       << levels.takeProfit;
                EXPECT_TRUE(levelShown(levels.price) && levelShown(levels.stopLoss) && levelShown(levels.takeProfit))
                    << where << ": order " << id << " changed to a level no shown window held:" << Describe(before);
            }
        for (const auto& [id, levels] : now.positions)
            if (auto was = m_records.positions.find(id); was != m_records.positions.end() && !(was->second == levels)) {
                changed = true;
                m_line << " | position " << id << " levels " << levels.stopLoss << " " << levels.takeProfit;
                EXPECT_TRUE(levelShown(levels.stopLoss) && levelShown(levels.takeProfit))
                    << where << ": position " << id << " got a level no shown window held:" << Describe(before);
            }
        const bool sendMove = e.move == Move::Return || e.move == Move::ClickSubmit || e.move == Move::HoldSubmit;
        if (sendMove && !m_answerer->boxes.empty()) {
            EXPECT_FALSE(changed) << where << ": a refusal came, and the platform received a send all the same:"
                                  << Describe(before);
        }
        m_records = now;

        for (const std::string& s : m_answerer->stuck)
            ADD_FAILURE() << where << ": " << s;

        // The keys belong to a window that shows.
        if (after.focus) {
            EXPECT_TRUE(after.IsOnScreen(after.focusTop))
                << where << ": the keys are in a window that does not show (\""
                << xkeys::Text(*CWnd::FromHandle(after.focusTop)) << "\")";
        }
        if (after.active) {
            EXPECT_TRUE(after.IsOnScreen(after.active)) << where << ": the active window does not show (\""
                                                        << xkeys::Text(*CWnd::FromHandle(after.active)) << "\")";
            CWnd* active = CWnd::FromHandle(after.active);
            // A window without a focused control takes the keys itself (the desktop hands them to the window the X
            // server gives them to).
            if ((active == ticket || active == close || active == stops) && after.IsOnScreen(after.active)) {
                const std::uint32_t activeTop = m_x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(after.active)));
                const bool held = after.focus
                                      ? after.focusTop == after.active
                                      : PumpUntil([&] { return m_x.TopOf(m_x.InputFocus()) == activeTop; }, 3000);
                EXPECT_TRUE(held) << where << ": the trade window is active and its keys fall into nothing:" << State();
            }
        }
        // The X server gives the keys to a shown window of the program (the program hands them on to its focus), a
        // moment after the program's activation changed.
        if (after.active && after.IsOnScreen(after.active)) {
            std::vector<std::uint32_t> shownTops;
            for (HWND top : after.tops)
                shownTops.push_back(m_x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(top))));
            std::uint32_t top = 0;
            const bool shownHasThem = PumpUntil(
                [&] {
                    const std::uint32_t xFocus = m_x.InputFocus();
                    top = xFocus > 1 ? m_x.TopOf(xFocus) : xFocus;
                    return std::find(shownTops.begin(), shownTops.end(), top) != shownTops.end() && m_x.Viewable(top);
                },
                3000);
            EXPECT_TRUE(shownHasThem) << where << ": the X server gives the keys to " << top
                                      << (m_x.Viewable(top) ? " (mapped)" : " (not mapped)")
                                      << ", no shown window of the program";
            if (top != m_x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(after.active))))
                m_line << " | X focus on another shown window than the active one";
        }

        // Keys typed into a box land in it.
        if (e.move == Move::Type && m_typed && m_answerer->boxes.empty() && before.focus == after.focus) {
            const shown_windows::Box* box = after.BoxOf(after.focus);
            EXPECT_TRUE(box && box->text == *m_typed)
                << where << ": typed into box " << CWnd::FromHandle(before.focus)->GetDlgCtrlID() << " of \""
                << xkeys::Text(*CWnd::FromHandle(before.BoxOf(before.focus)->top)) << "\" that read \""
                << before.BoxOf(before.focus)->text << "\", it reads \"" << (box ? box->text : std::string("(gone)"))
                << "\", not \"" << *m_typed << "\"";
        }
        if (e.move == Move::Type && before.batchShown && !before.batch.empty() &&
            before.focus == close->m_grid.m_hWnd && m_answerer->boxes.empty()) {
            const std::string figure = kFigures[e.a % std::size(kFigures)];
            // The key that opens a row's editor may be a blank, which the editor leaves out: the figure is the same.
            const auto trimmed = [](const std::string& t) {
                const std::size_t from = t.find_first_not_of(' ');
                return from == std::string::npos ? std::string() : t.substr(from, t.find_last_not_of(' ') - from + 1);
            };
            bool landed = figure.empty();
            for (const shown_windows::BatchRow& r : after.batch)
                landed = landed || (r.editing && trimmed(r.lots) == trimmed(figure));
            EXPECT_TRUE(landed) << where
                                << ": the figure typed into the batch window's rows went nowhere:" << Describe(after);
        }

        // A look away leaves the box as it was, with the keys.
        const bool look = e.move == Move::MenuTitle || e.move == Move::Language || e.move == Move::Skin;
        if (look && m_answerer->boxes.empty()) {
            const shown_windows::Box* was = before.BoxOf(before.focus);
            CWnd* owner = before.active ? CWnd::FromHandle(before.active) : nullptr;
            if (was && was->enabled && (owner == ticket || owner == close || owner == stops) &&
                after.IsOnScreen(before.active)) {
                const shown_windows::Box* is = after.BoxOf(was->hwnd);
                EXPECT_EQ(after.focus, was->hwnd) << where << ": the keys did not come back to the box";
                EXPECT_TRUE(is && is->text == was->text && is->selStart == was->selStart && is->selEnd == was->selEnd)
                    << where << ": the box read \"" << was->text << "\" (" << was->selStart << "-" << was->selEnd
                    << " selected) and reads \"" << (is ? is->text : "(gone)") << "\" (" << (is ? is->selStart : -1)
                    << "-" << (is ? is->selEnd : -1) << ")";
            }
        }

        // A ticket opened on a product trades it.
        if (!m_expectTicketFor.empty() && ticket->IsWindowVisible()) {
            EXPECT_EQ(ticket->m_strSymbol, m_expectTicketFor) << where << ": the ticket opened on another product";
        }
        if (!m_expectTicketName.empty() && ticket->IsWindowVisible()) {
            const std::string product = xkeys::Text(ticket->m_comboProduct);
            m_line << " | ticket for " << product;
            EXPECT_NE(product.find(m_expectTicketName), std::string::npos)
                << where << ": F4 after a click on the mini list's " << m_expectTicketName << " opened a ticket for "
                << product;
        }
        m_expectTicketName.clear();

        // A batch window shown while the session is up fills itself.
        if (after.batchShown && after.batch.empty() && controller->IsTradeLoggedIn() &&
            !Ledger(m_server.DataDir() / "platform.db").OpenPositions().empty()) {
            const bool filled = PumpUntil(
                [&] {
                    return !close->m_bBatch || !close->IsWindowVisible() || close->m_grid.GetRowCount() > 1 ||
                           xkeys::Text(close->m_comboBatchProduct) != "";
                },
                5000);
            EXPECT_TRUE(filled) << where << ": the batch window shows no product and no rows while the session is up";
        }
    }

    // The moves of a run that are made: all, or those the pick names ("3,5,8-12"; the others are drawn and left
    // out), to find the fewest moves of a seed that still fail.
    static std::vector<bool> Picked(int count, const std::string& pick) {
        std::vector<bool> out(static_cast<std::size_t>(count), pick.empty());
        std::istringstream in(pick);
        std::string part;
        while (std::getline(in, part, ',')) {
            const std::size_t dash = part.find('-');
            const int from = std::atoi(part.c_str());
            const int to = dash == std::string::npos ? from : std::atoi(part.c_str() + dash + 1);
            for (int i = std::max(0, from); i <= to && i < count; ++i)
                out[static_cast<std::size_t>(i)] = true;
        }
        return out;
    }

    std::uint64_t SeedFromEnvironment(std::uint64_t fallback) const {
        const char* seed = std::getenv("TESSERA_RANDOM_TRADER_SEED");
        return seed && *seed ? std::strtoull(seed, nullptr, 10) : fallback;
    }

    CDlgOdd* ticket = nullptr;
    CDlgPingCang* close = nullptr;
    CDlgSettingStopLoseWin* stops = nullptr;
    CDlgMiniMode* mini = nullptr;
    CFenbiView* tick = nullptr; // the page's tick view, with the one-click strip
    Answerer* m_answerer = nullptr;
    xdisplay::XConnection m_x;
    Records m_records;
    std::ostringstream m_line;
    std::string m_goldSymbol;
    std::string m_expectTicketFor, m_expectTicketName;
    std::optional<std::string> m_typed;
};

// ---- the runs ------------------------------------------------------------------------------------------------------

// The seeds the suite runs: a walk that holds, and each path a seed found, as the fewest of its moves that went
// wrong (the moves of a pick keep what the seed drew for them).
struct KeptSeed {
    std::uint64_t seed;
    int events;
    const char* pick; // the moves made of the seed's first `events` (empty: all)
    const char* found;
};
const KeptSeed kKeptSeeds[] = {
    {1, 40, "", "a walk through the trade windows, the strip, menus, a language and the platform's fills"},
    // Esc in the ticket's open 品种 list hid the ticket, which kept the keys.
    {2388, 7, "0,5,6", "gold's buy price; the ticket's product list opened, Esc; Enter"},
    {12, 36, "30,35", "the strip's buy price opens the ticket; its product list opened, Esc"},
    // Enter in the open list sent the ticket: 0.01 lots (the new product's default) went out while "0.0" showed.
    {14, 112, "106,107,111", "F4, \"0.0\" over all, the product list opened, Down, Enter"},
    // The refusal that came under a held 確定 did not end the press: its release closed the position whole.
    {395, 9, "1,2,8", "批量平仓, \"0.50.01\" into the row, 確定 held, Enter on the refusal, the button let go"},
    // The fill rebuilt the batch rows and the row lost the keys: "0.02" went nowhere.
    {478, 16, "2,5,11,15", "批量平仓, the price down to 2615 (the 2620 limit fills), \"0.02\", Enter"},
    // A look at a menu title selected the half-typed figure: the next key would replace it.
    {1675, 28, "3,4,5,11,27", "F4, \"0.0\", a click on a menu title and Esc, \"1\", Enter"},
    // The stop window from the position's menu, left shown over the chart after a look at a menu: the probe's click
    // "on the main window" landed on it (the probe now clicks where no other window covers the chart).
    {8, 3, "", "the stop window from the position's menu, a menu title and Esc, the probe"},
    // F4 in mini mode traded the main window's product, not the row chosen in the mini list.
    {3, 25, "22,24", "mini mode, a click on 人民幣黃金's row, F4"},
    // The batch window opened while the trade session came back stayed empty.
    {1776, 6, "1,2,5", "the session dropped, Enter on its box, 批量平仓 at once, the price moved once it is back"},
    // The program held one window active while the X server gave the keys to another: a trade window shown again from
    // a press on the main window asked the desktop for the keys only when the toolkit did not count it active, and a
    // menu closed with Esc gave the X server's keys back without the activation.
    // Ctrl+A selected nothing: "0.0", Ctrl+A, "1e2" read "0.01e2".
    {7, 44, "37,41,42,43", "gold's sell price twice (the ticket open), \"0.0\", Ctrl+A and \"1e2\""},
    // Every blank typed came twice: " 0.5 " over "0.05" read "  0.5  ".
    {4, 48, "41,45,46,47", "gold's buy price, a menu title and Esc, gold's sell price, \" 0.5 \""},
    // The close window's result page has no box with the keys: Enter on it went to the main window.
    {15, 9, "1,6,8", "批量平仓, a click on the position's price (the close window), Enter"},
    // The stop window closed by Enter while the X server held its keys: they fell to the root window.
    {11, 6, "", "the stop window by a double-click, a menu title and Esc, Enter"},
};

// One test a kept seed (one login a process).
#define KEPT_SEED_TEST(n)                                                                                              \
    TEST_F(DesktopRandomTrader, KeptSeed##n) {                                                                         \
        static_assert(n < std::size(kKeptSeeds));                                                                      \
        ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);                                                                         \
        SCOPED_TRACE(std::string("seed ") + std::to_string(kKeptSeeds[n].seed) + ": " + kKeptSeeds[n].found);          \
        Run(kKeptSeeds[n].seed, kKeptSeeds[n].events, kKeptSeeds[n].pick);                                             \
    }
KEPT_SEED_TEST(0)
KEPT_SEED_TEST(1)
KEPT_SEED_TEST(2)
KEPT_SEED_TEST(3)
KEPT_SEED_TEST(4)
KEPT_SEED_TEST(5)
KEPT_SEED_TEST(6)
KEPT_SEED_TEST(7)
KEPT_SEED_TEST(8)
KEPT_SEED_TEST(9)
KEPT_SEED_TEST(10)
KEPT_SEED_TEST(11)
KEPT_SEED_TEST(12)
KEPT_SEED_TEST(13)


// A run by hand: TESSERA_RANDOM_TRADER_SEED and TESSERA_RANDOM_TRADER_EVENTS (skipped without them).
TEST_F(DesktopRandomTrader, SeedFromTheEnvironment) {
    const char* events = std::getenv("TESSERA_RANDOM_TRADER_EVENTS");
    if (!std::getenv("TESSERA_RANDOM_TRADER_SEED"))
        GTEST_SKIP() << "set TESSERA_RANDOM_TRADER_SEED (and TESSERA_RANDOM_TRADER_EVENTS) to run a seed by hand";
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(3600000);
    const char* pick = std::getenv("TESSERA_RANDOM_TRADER_PICK");
    const int count = events && *events ? std::atoi(events) : 200;
    Run(SeedFromEnvironment(1), count, pick ? pick : "");
    // Every move picked was made and checked: the run did not stop early without saying why.
    const std::vector<bool> picked = Picked(count, pick ? pick : "");
    EXPECT_EQ(m_movesMade, static_cast<int>(std::count(picked.begin(), picked.end(), true)));
}

} // namespace random_trader_on_x
