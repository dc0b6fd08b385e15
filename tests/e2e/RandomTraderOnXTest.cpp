// A trader who trades at random from a seed, through the X server's own pointer and keyboard (xdotool) on an X server
// of the test's own, against a tessera-server of the test's own. The trader opens the trade windows by every way they
// open, types good and malformed figures key by key, steps them, opens and closes drop-downs, presses buttons and
// holds them through boxes, looks at menus, switches skin and language; between any two moves the platform fills
// orders, moves the price (stops close) and drops the trade session. Before every move the test reads what the
// windows show (shown_windows::Read); after it, it asserts what must hold whatever the path:
//   - every order, close and level the platform received is what the window that sent it showed when it was sent
//     (that window, shown: its product, side, lots and levels as their texts stood), and a move on which a refusal
//     box came sent nothing;
//   - every box's text, caret and selection are as they were unless the move typed into it (or opened its window
//     afresh, or chose another entry of its window's list), however long the box was hidden;
//   - the keys belong to a shown window (the program's focus and the X server's input focus);
//   - keys typed into a box land in it, a tab or a ticked level gives its box the keys, and a look away (a menu
//     title, a switch of skin or language, mini mode and back, minimise and restore) leaves the keys in the box;
//   - a ticket opened on a product trades that product; a batch window shown while the session is up shows its rows;
//   - after Esc, Esc and a click on the main window, F4 opens a ticket (or says the main window's product cannot be
//     traded); the program is alive.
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
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "charts/intraday/FenbiView.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "e2e/RandomTraderParts.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/TitlBar.h"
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

constexpr std::size_t kHistory = 30; // moves printed on a failure
constexpr UINT kTextNotTradable = 32030; // "the product cannot be traded"

// The hand that holds the pointer's button down on a send: it lets go as soon as a box shows (its timer runs in the
// box's loop), before the box is answered with the pointer.
class LetGoWhenABoxShows : public CWnd {
public:
    LetGoWhenABoxShows() {
        CreateEx(0, nullptr, u"random trader hand", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~LetGoWhenABoxShows() override {
        if (m_hWnd)
            DestroyWindow();
    }
    bool letGo = false;

protected:
    void OnTimer(UINT_PTR) override {
        auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow());
        if (letGo || !box || !box->IsWindowVisible())
            return;
        letGo = true;
        Xdotool("mouseup 1");
    }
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
        answerer.mainWindow = m_frame;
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
            const Shown before = shown_windows::Read(Windows());
            m_xKeysBefore = XKeysWindow(before);
            Execute(e, before);
            Settle();
            const Shown after = shown_windows::Read(Windows());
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

    shown_windows::TradeWindows Windows() const { return {ticket, close, stops, tick ? &tick->m_tradeWnd : nullptr}; }
    // The shown top-level window a click at the point of the screen lands on: the uppermost in the X server's
    // stacking whose rectangle holds it (null: none of the program's).
    HWND TopAt(CPoint screen) {
        const std::vector<std::uint32_t> stacking = m_x.MappedStacking();
        HWND hit = nullptr;
        int best = -1;
        for (HWND top : shown_windows::Read({}).tops) {
            CRect r;
            ::GetWindowRect(top, &r);
            const int at = xdisplay::StackIndex(stacking, m_x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(top))));
            if (r.PtInRect(screen) && at > best) {
                best = at;
                hit = top;
            }
        }
        return hit;
    }
    // The shown window of the program the X server gives the keys to (null: none).
    HWND XKeysWindow(const Shown& s) {
        const std::uint32_t xFocus = m_x.InputFocus();
        const std::uint32_t top = xFocus > 1 ? m_x.TopOf(xFocus) : 0;
        for (HWND h : s.tops)
            if (top && m_x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(h))) == top)
                return h;
        return nullptr;
    }
    // A drop-down list of a shown window is open: the next click closes it and does nothing else.
    bool ListOpen() const { return shown_windows::Read({}).dropped; }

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

    // A click on a point of the window (in its client). False when another window covers the point (the trader does
    // not click then) or an open list took the click.
    bool Click(CWnd* w, CPoint at, const std::string& what) {
        m_line << " " << what;
        CPoint screen = at;
        w->ClientToScreen(&screen);
        if (HWND top = TopAt(screen); top != w->GetTopLevelParent()->m_hWnd) {
            m_line << " (covered by \"" << (top ? xkeys::Text(*CWnd::FromHandle(top)) : std::string()) << "\")";
            return false;
        }
        const bool listOpen = ListOpen();
        xkeys::PointerClick(w, at);
        if (listOpen)
            m_line << " (an open list took the click)";
        return !listOpen;
    }
    bool ClickMiddle(CWnd* w, const std::string& what) {
        CRect rc;
        w->GetClientRect(&rc);
        return Click(w, rc.CenterPoint(), what);
    }
    void Key(const std::string& keys) {
        m_line << " [" << keys << "]";
        xkeys::Keys(keys);
    }
    // A cell of a grid of the pane, by a click (clicks 1), a double-click (2) or a right-click (3). False when the
    // cell is not in view, another window covers it (the trader does not click it then), or an open list takes the
    // click (made, but it reaches no cell).
    bool ClickCell(CGridCtrl& grid, int row, int column, int clicks) {
        CRect cell, client;
        grid.GetClientRect(&client);
        if (!grid.GetCellRect(row, column, &cell) || !client.PtInRect(cell.CenterPoint()) || !Usable(grid)) {
            m_line << " (cell " << row << "," << column << " not in view)";
            return false;
        }
        CPoint at = cell.CenterPoint();
        grid.ClientToScreen(&at);
        if (HWND top = TopAt(at); top != grid.GetTopLevelParent()->m_hWnd) {
            m_line << " (cell " << row << "," << column << " covered by \""
                   << (top ? xkeys::Text(*CWnd::FromHandle(top)) : std::string()) << "\")";
            return false;
        }
        const bool listOpen = ListOpen();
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
        if (listOpen) {
            m_line << " (an open list took the click)";
            return false;
        }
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

    // A figure typed key by key into the box with the keys (over all of it after Ctrl+A when `all`); `now` is what
    // the windows show before the first key. m_typed is what that box then reads when every key lands in it.
    void TypeFigure(const std::string& figure, bool all, const Shown& now) {
        all = all || figure.empty();
        m_line << " \"" << figure << "\"" << (all ? " over all" : "");
        m_typedFrom = now;
        m_typedFigure = figure;
        if (const shown_windows::Box* box = now.BoxOf(now.focus); box && box->enabled) {
            const std::u16string text = Utf8ToUtf16(box->text);
            const std::size_t from = all ? 0 : static_cast<std::size_t>(std::min(box->selStart, box->selEnd));
            const std::size_t to = all ? text.size() : static_cast<std::size_t>(std::max(box->selStart, box->selEnd));
            m_typed = Utf16ToUtf8(text.substr(0, from)) + figure + Utf16ToUtf8(text.substr(std::min(to, text.size())));
        }
        if (all)
            xkeys::Keys("ctrl+a");
        if (figure.empty())
            xkeys::Keys("BackSpace");
        else
            xkeys::Keys(KeysOf(figure));
    }
    // After a click that gives a box the keys (a tab, a ticked level), the figure of draw b typed at once when b is
    // odd; the box meant to have the keys then is `meant` (null: any shown box of the window).
    void TypeAtOnce(unsigned b, CWnd* window, CWnd* meant, const std::string& what) {
        if (b % 2 == 0)
            return;
        PumpFor(150);
        const Shown now = shown_windows::Read(Windows());
        m_keysMeantFor = meant ? meant->m_hWnd : nullptr;
        m_keysMeantWindow = window->m_hWnd;
        m_keysMeant = what;
        m_keysFound = now.focus;
        TypeFigure(kFigures[(b / 2) % std::size(kFigures)], false, now);
    }

    void Execute(const Event& e, const Shown& before) {
        m_answerer->Begin(e.answer, "");
        m_expectTicketFor.clear();
        m_typed.reset();
        m_typedFrom.reset();
        m_keysMeantWindow = m_keysMeantFor = m_keysFound = nullptr;
        m_notSetWords.clear();
        m_listText.reset();
        m_levelClicked = nullptr;
        m_stripSide.reset();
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
        case Move::MiniAndBack:
            if (!m_frame->IsWindowVisible() || InMiniMode()) {
                m_line << " (no main window)";
                break;
            }
            if (!ClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode], "mini"))
                break;
            PumpUntil([&] { return InMiniMode(); }, 5000);
            PumpFor(300);
            if (InMiniMode() && ClickMiddle(&mini->m_buttonRestore, "restore"))
                PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000);
            PumpFor(300);
            break;
        case Move::Minimise: {
            if (!m_frame->IsWindowVisible() || InMiniMode()) {
                m_line << " (no main window)";
                break;
            }
            if (!ClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMinimize], "minimise"))
                break;
            m_line << (PumpUntil([&] { return m_frame->IsIconic() != FALSE; }, 3000) ? "" : " (not minimised)");
            PumpFor(300);
            // Restored as from the taskbar's window menu: a click on the caption's icon, 还原 (its first item).
            CTitlBar& title = m_frame->GetTitleBar();
            m_answerer->Begin(e.answer, "Down Return");
            Click(&title, title.m_rcIcon.CenterPoint(), "icon menu, restore");
            PumpUntil([&] { return !menuimpl::IsMenuOpen() && !m_frame->IsIconic(); }, 5000);
            m_line << (m_frame->IsIconic() ? " (still minimised)" : "");
            PumpFor(300);
            break;
        }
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
        case Move::Type:
            TypeFigure(kFigures[e.a % std::size(kFigures)], e.b % 2 == 1, before);
            break;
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
            const std::vector<std::uint32_t> mappedBefore = m_x.MappedStacking();
            if (!ClickMiddle(combo, "drop-down " + std::to_string(combo->GetDlgCtrlID())))
                break;
            PumpUntil([&] { return combo->GetDroppedState() != FALSE; }, 1000);
            m_line << (combo->GetDroppedState() ? " open" : " (did not open)");
            // A list that opened over its box (near the screen's edge) lights the entry under the pointer, which
            // Enter chooses, and covers the box's arrow and the points beside it, where a click chooses an entry.
            CRect comboRect, listRect;
            combo->GetWindowRect(&comboRect);
            for (std::uint32_t window : m_x.MappedStacking()) // the list: the X window its opening mapped
                if (xdisplay::StackIndex(mappedBefore, window) < 0)
                    listRect.UnionRect(&listRect, m_x.Rect(window));
            const bool underPointer = listRect.PtInRect(comboRect.CenterPoint()) != FALSE;
            const CPoint arrow(comboRect.Width() - 8, comboRect.Height() / 2);
            CPoint beside(8, 8);
            active->ClientToScreen(&beside);
            static const char* const kClose[] = {"Escape", "Return", "Down Return", "beside", "left open", "arrow"};
            std::string way = kClose[e.b % 6];
            if (!combo->GetDroppedState()) // the closing key of a list that did not open would be a move of its own
                break;
            if ((way == "arrow" && listRect.PtInRect(comboRect.TopLeft() + arrow)) ||
                (way == "beside" && listRect.PtInRect(beside))) {
                m_line << " (" << way << " covered by the list)";
                way = "Escape";
            }
            // Closed on the entry already chosen (every way but Down Return), nothing of the window changes.
            if (way != "Down Return" && way != "left open" && !(way == "Return" && underPointer)) {
                m_listText = {combo->m_hWnd, shown_windows::TextOf(*combo)};
            }
            if (underPointer)
                m_line << " (under the pointer)";
            if (way == "beside") {
                xkeys::PointerClick(active, CPoint(8, 8));
                m_line << " beside";
            } else if (way == "arrow") {
                xkeys::PointerClick(combo, arrow);
                m_line << " its arrow again";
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
            // A box that comes is answered while the button is held; the release comes after it. A box answered with
            // the pointer is clicked once the hand has let go, as it must: the X server takes no second press of a
            // button held, and the click's release, the held press's, would reach no window (the box ended that press).
            std::unique_ptr<LetGoWhenABoxShows> hand;
            if (e.answer == 2 || e.answer == 3)
                hand = std::make_unique<LetGoWhenABoxShows>();
            Xdotool(xdisplay::MoveTo(rc.CenterPoint()) + " mousedown 1");
            PumpUntil([&] { return !m_answerer->boxes.empty() && !m_answerer->BusyNow(); }, 1500);
            PumpFor(150);
            if (!hand || !hand->letGo)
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
            if (!ClickMiddle(box, "check " + std::to_string(box->GetDlgCtrlID())))
                break;
            // A level ticked gives its box the keys, its level selected.
            CWnd* level = box == &ticket->m_chkStopLoss     ? &ticket->m_editStopLoss
                          : box == &ticket->m_chkTakeProfit ? &ticket->m_editTakeProfit
                          : box == &stops->m_chkStopLoss    ? &stops->m_editStopLoss
                          : box == &stops->m_chkTakeProfit  ? &stops->m_editTakeProfit
                                                            : nullptr;
            m_levelClicked = level;
            auto* check = dynamic_cast<CSkinCheckBox*>(box);
            if (level && check && check->m_bChecked)
                TypeAtOnce(e.b, trade, level, "the level ticked");
            break;
        }
        case Move::TicketPage:
            if (trade != ticket || ticket->m_bModify || ticket->m_nState != TICKET_STATE_INPUT) {
                m_line << " (no ticket)";
                break;
            }
            if (Click(ticket, CPoint(e.a % 2 ? 130 : 40, 15), e.a % 2 ? "pending tab" : "market tab"))
                TypeAtOnce(e.b, ticket, e.a % 2 ? &ticket->m_editPrice : &ticket->m_editLots,
                           e.a % 2 ? "the pending price" : "the market page's lots");
            break;
        case Move::BatchSwitch: {
            if (trade != close || !close->m_bBatch || close->m_nState != TICKET_STATE_INPUT) {
                m_line << " (no batch window)";
                break;
            }
            bool clicked = false;
            switch (e.a % 4) {
            case 0:
            case 1: {
                CMySkinRadioButton& side = e.a % 4 == 0 ? close->m_radioBuyPositions : close->m_radioSellPositions;
                clicked = Usable(side) && ClickMiddle(&side, e.a % 4 == 0 ? "多仓" : "空仓");
                break;
            }
            case 2: {
                CComboBox& products = close->m_comboBatchProduct;
                if (!Usable(products) || products.GetCount() < 2) {
                    m_line << " (one product)";
                    break;
                }
                if (ClickMiddle(&products, "product list")) {
                    if (!PumpUntil([&] { return products.GetDroppedState() != FALSE; }, 1000)) {
                        m_line << " (did not open)";
                        break;
                    }
                    Key(e.b % 4 < 2 ? "Down Return" : "Up Return");
                    clicked = true;
                }
                break;
            }
            default:
                if (shown_windows::ShownChild(&close->m_editLots)) {
                    CRect rc;
                    close->m_editLots.GetClientRect(&rc);
                    clicked = Click(&close->m_editLots, CPoint(rc.right - 4, rc.CenterPoint().y), "手数 box");
                }
                break;
            }
            // With rows, the keys go to a box of the batch window; without, the switch may keep them.
            if (clicked && close->m_grid.GetRowCount() > 1)
                TypeAtOnce(e.b, close, nullptr, "a box of the batch window");
            break;
        }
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
            CMenuBar* bar = m_frame->GetTitleBar().GetMenuBar();
            if (!bar || !bar->IsWindowVisible() || bar->GetItemCount() == 0) {
                m_line << " (no menu bar)";
                break;
            }
            // 系统 → 语言 (its first item) → the language: simplified Chinese, traditional Chinese, English.
            const int language = static_cast<int>(e.a % 3);
            m_line << " " << language;
            m_notSetWords = {CStringToUtf8(ticket->m_strNotSet), CStringToUtf8(stops->m_strNotSet)};
            std::string keys = "Down Right";
            for (int i = 0; i < language; ++i)
                keys += " Down";
            m_answerer->Begin(e.answer, keys + " Return");
            if (!Click(bar, bar->GetItemRect(0).CenterPoint(), "系统"))
                break;
            PumpUntil([&] { return !menuimpl::IsMenuOpen(); }, 5000);
            const bool chosen = PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000);
            m_line << (chosen ? "" : " (not chosen)");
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
            if (Click(&tick->m_screen, target.CenterPoint(), what) && e.a % 3 == 2)
                m_stripSide = e.b % 2 == 0;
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
                   stops->m_nState == TICKET_STATE_SUBMITTING || !close->m_sentRows.empty();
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
        for (HWND top : shown_windows::Read({}).tops)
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
        // The main window's product may be one that cannot be traded (the moves may leave another product there than
        // gold): F4 is answered by the box that says so, and the keys reached the program all the same.
        const std::size_t boxesBefore = m_answerer->boxes.size();
        const std::string notTradable = CStringToUtf8(CTextRes::GetInstance()->LoadStringW(kTextNotTradable));
        const auto refusedAsNotTradable = [&] {
            return std::any_of(m_answerer->boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                               m_answerer->boxes.end(),
                               [&](const std::string& box) { return box.find(notTradable) != std::string::npos; });
        };
        xkeys::Keys("F4");
        const auto ticketUp = [&] { return ticket->IsWindowVisible() && CWnd::GetActiveWindow() == ticket; };
        if (PumpUntil([&] { return ticketUp() || refusedAsNotTradable(); }, 4000) && !ticketUp()) {
            m_line << " F4: the main window's product cannot be traded";
            Settle();
            return;
        }
        if (!ticketUp()) {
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

    static bool Holds(const std::string& text, double v) {
        const std::optional<double> f = FigureOf(text);
        return f && std::fabs(*f - v) < 5e-6;
    }
    // A level goes into the order as its box stands while its switch is on, and as none (0) while it is off.
    static bool Holds(const shown_windows::Level& level, double v) { return level.on ? Holds(level.text, v) : v == 0; }
    static std::string ShowName(const std::string& symbol) {
        return CStringToUtf8(CTradeData::GetInstance()->GetSymbolShowName(symbol));
    }
    static std::string Describe(const shown_windows::Level& l) { return (l.on ? "on \"" : "off \"") + l.text + "\""; }
    static std::string Describe(const Shown& s) {
        std::ostringstream out;
        const shown_windows::TicketShown& t = s.ticket;
        out << "\n  ticket " << (t.shown ? "shown" : "not shown") << (t.input ? "" : " (no input page)")
            << (t.modify ? " changing order " + std::to_string(t.order) : "") << ": " << t.product << ", "
            << (t.pending ? "pending kind " + std::to_string(t.kind)
                : t.buy   ? "buy"
                          : "sell")
            << ", lots \"" << t.lots << "\", price \"" << t.price << "\", stop-loss " << Describe(t.stopLoss)
            << ", take-profit " << Describe(t.takeProfit) << (t.points ? " (in points)" : "");
        const shown_windows::CloseShown& c = s.close;
        out << "\n  close window " << (c.shown ? "shown" : "not shown") << (c.batch ? " (batch)" : "") << ": "
            << c.product << ", " << (c.buy ? "buy" : "sell") << " positions";
        if (!c.batch)
            out << ", position " << c.position << ", lots \"" << c.lots << "\"";
        for (const shown_windows::BatchRow& r : s.batch)
            out << ", row " << r.id << " \"" << r.lots << "\"" << (r.checked ? " ticked" : "")
                << (r.editing ? " edited" : "");
        const shown_windows::StopsShown& w = s.stops;
        out << "\n  stop window " << (w.shown ? "shown" : "not shown") << ": " << w.product << " position "
            << w.position << ", stop-loss " << Describe(w.stopLoss) << ", take-profit " << Describe(w.takeProfit);
        out << "\n  strip " << (s.strip.shown ? "shown" : "not shown") << ": code " << s.strip.code << ", lots \""
            << s.strip.lots << "\"";
        return out.str();
    }

    // The window a move's keys or click could send from: the trade window active before the move (keys, its buttons
    // and the boxes answered on its behalf go there) or the one the X server gave the keys to, or the strip whose buy
    // or sell price the move clicked.
    enum class Sender { None, Ticket, Close, Stops, Strip };
    Sender SenderOf(const Shown& before) const {
        if (m_stripSide)
            return Sender::Strip;
        for (HWND keys : {before.active, m_xKeysBefore}) {
            if (keys && keys == ticket->m_hWnd)
                return Sender::Ticket;
            if (keys && keys == close->m_hWnd)
                return Sender::Close;
            if (keys && keys == stops->m_hWnd)
                return Sender::Stops;
        }
        return Sender::None;
    }

    // Each order, close and change of levels the platform received in the move is what the window that sent it
    // showed before the move, as its texts stood.
    bool CheckSent(const std::string& where, const Shown& before, const Records& now, const Ledger& ledger) {
        const Sender sender = SenderOf(before);
        const std::string shown = Describe(before);
        const shown_windows::TicketShown& t = before.ticket;
        bool changed = false;
        for (const SentOrder& o : ledger.SentSince(m_records.lastOrder)) {
            changed = true;
            m_line << " | sent #" << o.id << " type " << o.type << " dir " << o.dir << " " << o.symbol << " "
                   << o.volume << (o.type == 2 || o.type == 4 ? " at " + std::to_string(o.price) : "");
            const std::string order = where + ": order " + std::to_string(o.id) + " (type " + std::to_string(o.type) +
                                      ", dir " + std::to_string(o.dir) + ", " + o.symbol + ", " +
                                      std::to_string(o.volume) + " lots, price " + std::to_string(o.price) +
                                      ", levels " + std::to_string(o.stopLoss) + " " + std::to_string(o.takeProfit) +
                                      ")";
            if (o.type == 8) {
                const HeldPosition p = ledger.PositionOf(o.position);
                const shown_windows::CloseShown& c = before.close;
                if (sender != Sender::Close || !c.shown || !c.input) {
                    ADD_FAILURE() << order << " closed position " << o.position
                                  << ", and no close window that showed had the keys:" << shown;
                    continue;
                }
                EXPECT_EQ(c.product, ShowName(p.symbol))
                    << order << ": the close window showed another product:" << shown;
                EXPECT_EQ(c.buy, p.dir == 1) << order << ": the close window showed the other side:" << shown;
                bool held = false;
                if (c.batch) {
                    for (const shown_windows::BatchRow& r : before.batch)
                        held = held || (r.checked && r.id.find(std::to_string(o.position)) != std::string::npos &&
                                        Holds(r.lots, o.volume));
                } else {
                    held = c.position == std::to_string(o.position) && Holds(c.lots, o.volume);
                }
                EXPECT_TRUE(held) << order << ": the close window did not show position " << o.position << " with "
                                  << o.volume << " lots:" << shown;
            } else if (sender == Sender::Strip) {
                const shown_windows::StripShown& s = before.strip;
                const TradeProduct* product = nullptr;
                for (const auto& [code, p] : CTradeData::GetInstance()->GetProducts())
                    if (p && static_cast<int>(p->nCodeId) == s.code)
                        product = p;
                EXPECT_TRUE(s.shown && o.type == 1 && o.dir == (*m_stripSide ? 1 : 2) && Holds(s.lots, o.volume) &&
                            product && product->strTradeCode == o.symbol)
                    << order << ": not what the strip showed (" << (*m_stripSide ? "buy" : "sell")
                    << " clicked):" << shown;
            } else if (sender == Sender::Ticket && t.shown && t.input && !t.modify) {
                EXPECT_EQ(t.product, ShowName(o.symbol)) << order << ": the ticket showed another product:" << shown;
                EXPECT_EQ(o.type, t.pending ? (t.kind < 2 ? 2 : 4) : 1)
                    << order << ": another kind than the ticket showed:" << shown;
                EXPECT_EQ(o.dir, t.buy ? 1 : 2) << order << ": the ticket showed the other side:" << shown;
                EXPECT_TRUE(Holds(t.lots, o.volume)) << order << ": lots the ticket's box did not show:" << shown;
                if (t.pending) {
                    EXPECT_TRUE(Holds(t.price, o.price))
                        << order << ": a price the ticket's box did not show:" << shown;
                }
                if (!t.points) {
                    EXPECT_TRUE(Holds(t.stopLoss, o.stopLoss) && Holds(t.takeProfit, o.takeProfit))
                        << order << ": levels the ticket did not show:" << shown;
                }
            } else {
                ADD_FAILURE() << order << ", and no ticket that showed its input page had the keys:" << shown;
            }
        }
        for (const auto& [id, levels] : now.pending)
            if (auto was = m_records.pending.find(id); was != m_records.pending.end() && !(was->second == levels)) {
                changed = true;
                m_line << " | order " << id << " changed to " << levels.price << " " << levels.stopLoss << " "
                       << levels.takeProfit;
                EXPECT_TRUE(
                    sender == Sender::Ticket && t.shown && t.input && t.modify && t.order == id &&
                    Holds(t.price, levels.price) &&
                    (t.points || (Holds(t.stopLoss, levels.stopLoss) && Holds(t.takeProfit, levels.takeProfit))))
                    << where << ": order " << id << " changed to " << levels.price << ", levels " << levels.stopLoss
                    << " " << levels.takeProfit << ", not what a shown ticket changing it showed:" << shown;
            }
        for (const auto& [id, levels] : now.positions)
            if (auto was = m_records.positions.find(id); was != m_records.positions.end() && !(was->second == levels)) {
                changed = true;
                m_line << " | position " << id << " levels " << levels.stopLoss << " " << levels.takeProfit;
                const shown_windows::StopsShown& w = before.stops;
                EXPECT_TRUE(sender == Sender::Stops && w.shown && w.input && w.position == std::to_string(id) &&
                            Holds(w.stopLoss, levels.stopLoss) && Holds(w.takeProfit, levels.takeProfit))
                    << where << ": position " << id << " got levels " << levels.stopLoss << " " << levels.takeProfit
                    << ", not what a shown stop window of it showed:" << shown;
            }
        return changed;
    }

    // The boxes a move may change: those it typed into, the windows it opened afresh or rebuilt (their boxes
    // wholly), the window its send went from (the selection of its shown boxes: a refused figure is selected).
    struct Allowed {
        std::set<HWND> boxes, windows, selection;
        bool onlyTyped = false; // the platform moved: only the boxes the trader typed into must keep their text
    };
    Allowed AllowedBy(const Event& e, const Shown& before, const Shown& after) const {
        Allowed a;
        const auto tradeWindows = [&] {
            for (CWnd* w : {static_cast<CWnd*>(ticket), static_cast<CWnd*>(close), static_cast<CWnd*>(stops)})
                a.windows.insert(w->m_hWnd);
        };
        // Keys typed: the box with the keys; a window whose focus is no box (a list, a button, the batch rows) may
        // take them anywhere.
        const auto keyed = [&](const Shown& s) {
            if (s.BoxOf(s.focus) && !s.dropped && !(s.focusTop == close->m_hWnd && close->m_bBatch))
                a.boxes.insert(s.focus);
            else if (s.focusTop)
                a.windows.insert(s.focusTop);
        };
        switch (e.move) {
        case Move::Type:
        case Move::Backspace:
        case Move::Caret:
        case Move::StepKey:
        case Move::Wheel:
            keyed(before);
            break;
        case Move::Tab:
            keyed(before);
            a.boxes.insert(after.focus);
            break;
        case Move::Return:
        case Move::ClickSubmit:
        case Move::HoldSubmit:
        case Move::ClickCancel:
            a.selection.insert(before.active);
            a.selection.insert(m_xKeysBefore);
            if (!m_answerer->boxes.empty()) // a refusal selects the figure refused, in the window it came from
                for (CWnd* w : {static_cast<CWnd*>(ticket), static_cast<CWnd*>(close), static_cast<CWnd*>(stops)})
                    a.selection.insert(w->m_hWnd);
            if (before.dropped || (before.focusTop == close->m_hWnd && close->m_bBatch))
                keyed(before);
            break;
        case Move::F4:
        case Move::PositionCell:
        case Move::PositionDouble:
        case Move::PositionMenu:
        case Move::OrderCell:
        case Move::OrderMenu:
        case Move::BatchButton:
        case Move::MiniRowF4:
        case Move::MiniPrice:
        case Move::Probe:
            tradeWindows();
            break;
        case Move::Strip:
            tradeWindows();
            [[fallthrough]];
        case Move::QuotePrice: // the strip follows the product chosen in the list
            if (e.move == Move::QuotePrice)
                tradeWindows();
            if (tick)
                a.boxes.insert(tick->m_tradeWnd.m_editLots.m_hWnd);
            break;
        case Move::DropDown:
            if (!m_listText && before.active) // another entry chosen, or the list left open
                a.windows.insert(before.active);
            break;
        case Move::Preset:
        case Move::SpinArrow:
            a.boxes.insert(ticket->m_editLots.m_hWnd);
            break;
        case Move::TicketPage:
        case Move::BatchSwitch:
            if (before.active)
                a.windows.insert(before.active);
            break;
        case Move::CheckBox:
            if (m_levelClicked) // the level of the switch clicked takes its default, or none
                a.boxes.insert(m_levelClicked->m_hWnd);
            break;
        case Move::Price:
        case Move::TradeDrop:
            a.onlyTyped = true;
            break;
        default: // looks away, mini mode, minimising: nothing changes
            break;
        }
        if (m_typedFrom)
            keyed(*m_typedFrom);
        // A window the move opened (the keyboard wizard a key opens, a dialog) other than the trade windows, which
        // keep their boxes however they are hidden and shown again.
        for (HWND top : after.tops)
            if (!before.IsOnScreen(top) && top != ticket->m_hWnd && top != close->m_hWnd && top != stops->m_hWnd)
                a.windows.insert(top);
        return a;
    }

    // Every box the move typed nothing into reads as it did when last seen, with its caret and selection, however
    // long it was hidden in between.
    void CheckBoxesKept(const std::string& where, const Event& e, const Shown& before, const Shown& after) {
        const Allowed allowed = AllowedBy(e, before, after);
        // A page of the window the move acted on that was hidden may come back as that window sets it.
        for (auto it = m_seen.begin(); it != m_seen.end();)
            if (it->second.top == before.active && !before.BoxOf(it->first))
                it = m_seen.erase(it);
            else
                ++it;
        for (const shown_windows::Box& b : after.boxes) {
            const auto was = m_seen.find(b.hwnd);
            if (was == m_seen.end() || allowed.boxes.count(b.hwnd) || allowed.windows.count(b.top))
                continue;
            if (allowed.onlyTyped && !m_typedBoxes.count(b.hwnd))
                continue;
            const shown_windows::Box& w = was->second;
            // A box that takes no keys shows the window's figure (the batch window's total), and the strip's lots
            // follow the product's last trade until the trader types into them.
            if (!w.enabled || !b.enabled)
                continue;
            if (tick && b.hwnd == tick->m_tradeWnd.m_editLots.m_hWnd && !m_typedBoxes.count(b.hwnd) &&
                (e.move == Move::Return || e.move == Move::ClickSubmit || e.move == Move::HoldSubmit))
                continue;
            const bool wordChanged =
                std::find(m_notSetWords.begin(), m_notSetWords.end(), w.text) != m_notSetWords.end();
            if (wordChanged)
                continue;
            const bool selectionOnly = allowed.selection.count(b.top) && before.BoxOf(b.hwnd);
            const bool kept = w.text == b.text && (selectionOnly || (w.selStart == b.selStart && w.selEnd == b.selEnd));
            EXPECT_TRUE(kept) << where << ": box " << CWnd::FromHandle(b.hwnd)->GetDlgCtrlID() << " of \""
                              << xkeys::Text(*CWnd::FromHandle(b.top)) << "\" read \"" << w.text << "\" (" << w.selStart
                              << "-" << w.selEnd << " selected) and reads \"" << b.text << "\" (" << b.selStart << "-"
                              << b.selEnd << "), and the move typed nothing into it (its window "
                              << (before.IsOnScreen(b.top) ? "shown" : "not shown")
                              << (before.active == b.top ? ", active" : "")
                              << (m_xKeysBefore == b.top ? ", with the X keys" : "") << " before the move)";
        }
        for (auto it = m_seen.begin(); it != m_seen.end();)
            if (allowed.boxes.count(it->first) || allowed.windows.count(it->second.top) || !::IsWindow(it->first))
                it = m_seen.erase(it);
            else
                ++it;
        for (const shown_windows::Box& b : after.boxes)
            m_seen[b.hwnd] = b;
        // The trader's own figures, which a move of the platform leaves as they stand, until their window is set
        // afresh.
        for (auto it = m_typedBoxes.begin(); it != m_typedBoxes.end();)
            if (!::IsWindow(*it) || allowed.windows.count(CWnd::FromHandle(*it)->GetTopLevelParent()->m_hWnd))
                it = m_typedBoxes.erase(it);
            else
                ++it;
        for (HWND h : allowed.boxes)
            m_typedBoxes.insert(h);
    }

    void Check(const Event& e, const Shown& before, const Shown& after) {
        const std::string where = "seed's move " + m_line.str();
        // The program is alive and its main window (or the mini window) shows.
        ASSERT_TRUE(::IsWindow(m_frame->m_hWnd)) << where << ": the main window is gone";
        EXPECT_TRUE(m_frame->IsWindowVisible() || mini->IsWindowVisible()) << where << ": no main window shows";

        // What the platform received is what the window that sent it showed; no box changed that the move did not
        // type into.
        Ledger ledger(m_server.DataDir() / "platform.db");
        const Records now = ledger.Now();
        const bool changed = CheckSent(where, before, now, ledger);
        const bool sendMove = e.move == Move::Return || e.move == Move::ClickSubmit || e.move == Move::HoldSubmit;
        if (sendMove && !m_answerer->boxes.empty()) {
            EXPECT_FALSE(changed) << where << ": a refusal came, and the platform received a send all the same:"
                                  << Describe(before);
        }
        m_records = now;
        CheckBoxesKept(where, e, before, after);
        if (m_listText) {
            EXPECT_EQ(shown_windows::TextOf(*CWnd::FromHandle(m_listText->first)), m_listText->second)
                << where << ": the list closed on the entry already chosen, and it shows another";
        }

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

        // A tab or a ticked level gives its box the keys.
        if (m_keysMeantWindow && m_typedFrom && m_answerer->boxes.empty()) {
            const shown_windows::Box* box = m_typedFrom->BoxOf(m_keysFound);
            EXPECT_TRUE(box && box->enabled && box->top == m_keysMeantWindow &&
                        (!m_keysMeantFor || m_keysFound == m_keysMeantFor))
                << where << ": the keys are not in " << m_keysMeant << " but in "
                << (box           ? "box " + std::to_string(CWnd::FromHandle(m_keysFound)->GetDlgCtrlID())
                    : m_keysFound ? std::string(typeid(*CWnd::FromHandle(m_keysFound)).name())
                                  : std::string("nothing"));
        }
        // Keys typed into a box land in it.
        if (m_typed && m_typedFrom && m_answerer->boxes.empty() && m_typedFrom->focus == after.focus) {
            const shown_windows::Box* was = m_typedFrom->BoxOf(m_typedFrom->focus);
            const shown_windows::Box* box = after.BoxOf(after.focus);
            EXPECT_TRUE(box && box->text == *m_typed)
                << where << ": typed into box " << CWnd::FromHandle(was->hwnd)->GetDlgCtrlID() << " of \""
                << xkeys::Text(*CWnd::FromHandle(was->top)) << "\" that read \"" << was->text << "\" (" << was->selStart
                << "-" << was->selEnd << " selected), it reads \"" << (box ? box->text : std::string("(gone)"))
                << "\", not \"" << *m_typed << "\"";
        }
        if (m_typedFrom && m_typedFrom->batchShown && !m_typedFrom->batch.empty() &&
            m_typedFrom->focus == close->m_grid.m_hWnd && m_answerer->boxes.empty()) {
            // The key that opens a row's editor may be a blank, which the editor leaves out.
            const std::string& figure = m_typedFigure;
            bool landed = figure.empty();
            for (const shown_windows::BatchRow& r : after.batch)
                landed =
                    landed || (r.editing && (r.lots == figure || (figure[0] == ' ' && r.lots == figure.substr(1))));
            EXPECT_TRUE(landed) << where
                                << ": the figure typed into the batch window's rows went nowhere:" << Describe(after);
        }

        // A look away leaves the keys in the box that had them (CheckBoxesKept holds its text and selection). The
        // restore from the main window's icon menu gives the main window the keys, as a click on it does.
        const bool look = e.move == Move::MenuTitle || e.move == Move::Language || e.move == Move::Skin ||
                          e.move == Move::MiniAndBack;
        if (look && m_answerer->boxes.empty()) {
            const shown_windows::Box* was = before.BoxOf(before.focus);
            CWnd* owner = before.active ? CWnd::FromHandle(before.active) : nullptr;
            if (was && was->enabled && (owner == ticket || owner == close || owner == stops) &&
                after.IsOnScreen(before.active)) {
                EXPECT_EQ(after.focus, was->hwnd) << where << ": the keys did not come back to the box";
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
    std::optional<std::string> m_typed; // what the box with the keys reads once the figure typed lands in it
    std::optional<Shown> m_typedFrom;   // the windows as they showed before the move's first typed key
    std::string m_typedFigure;
    HWND m_keysMeantWindow = nullptr; // a click meant to give a box of this window the keys (that box, if given)
    HWND m_keysMeantFor = nullptr, m_keysFound = nullptr;
    std::string m_keysMeant;
    CWnd* m_levelClicked = nullptr;                         // the level box of the switch the move clicked
    HWND m_xKeysBefore = nullptr;                           // the window the X server gave the keys to before the move
    std::optional<bool> m_stripSide;                        // the strip's buy (true) or sell price clicked
    std::optional<std::pair<HWND, std::string>> m_listText; // a list closed on its entry, and its text
    std::vector<std::string> m_notSetWords;                 // the words of a level not set, before a language switch
    std::map<HWND, shown_windows::Box> m_seen;              // every box as it last showed
    std::set<HWND> m_typedBoxes; // the boxes the trader typed into since their window was set
};

// ---- the runs ------------------------------------------------------------------------------------------------------

// The seeds the suite runs: walks that hold (their first moves; the moves of a pick keep what the seed drew for
// them).
struct KeptSeed {
    std::uint64_t seed;
    int events;
    const char* pick; // the moves made of the seed's first `events` (empty: all)
    const char* found;
};
const KeptSeed kKeptSeeds[] = {
    {201, 80, "", "a walk: the ticket, the close and batch windows, the strip, mini mode, a language, fills"},
    {203, 80, "", "a walk: the stop and close windows, refusals answered under the box, minimise and restore"},
    {206, 80, "", "a walk: the batch window's switches, the ticket's pages, trade drops, lists closed as chosen"},
    // Mini mode and back selected the box with the keys whole, in the stop window, the close window and a pending
    // order's change.
    {217, 13, "", "the stop window, \"0,51\" typed, mini mode and back: \"0,51\" was selected whole"},
    {220, 18, "", "the close window, \"2620\" typed, mini mode and back: \"2620\" was selected whole"},
    {210, 25, "", "a pending order's change, \"1\" typed, mini mode and back: \"1\" was selected whole"},
    // The ticket's 挂单 tab gave the keys to the product list or the lots, not the price.
    {208, 76, "", "the ticket, its 挂单 tab, a figure: the keys were in the product list"},
    {216, 44, "", "the ticket, its 挂单 tab, \"2700\": the keys were in the lots box"},
    // A trade drop's box answered left the X server's keys on a window of the program that did not show.
    {207, 56, "", "a held 確定 sent, Enter, the trade session dropped: the keys were on no shown window"},
    // Mini mode with the close window: Ctrl+A selected nothing.
    {202, 64, "", "the close window, mini mode, Home, Ctrl+A, \"0.5abc\": the box read \"0.5abc0.05\""},
    // The stop window's level given the focus back emptied a figure that reads as zero.
    {213, 26, "", "the stop window, \"0.0\" typed into a level, mini mode and back: the level read \"\""},
    // F4 opened the ticket and went on to the time-zone box that had the keys, which dropped its list.
    {211, 34, "", "the time-zone list opened and closed by a click beside it, F4, \"0.03\": the ticket read 0.05"},
};

// One test a seed (one login a process).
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
