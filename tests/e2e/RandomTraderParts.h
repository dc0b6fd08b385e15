#pragma once
// The random trader's parts (tests/e2e/RandomTraderOnXTest.cpp): the moves a seed draws, the platform's records it
// reads, and the answerer of the boxes, menus and dialogs that come during a move.

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/dlg/MenuInternal.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "ui/skin/DlgMessage.h"

namespace random_trader_on_x {

using xdisplay::Xdotool;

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
    MiniAndBack,    // into mini mode and back at once (a figure half typed stays half typed)
    Minimise,       // the main window minimised from its caption, restored from its system menu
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
    CheckBox,       // a click on a check box of the active trade window, then (b odd) a figure typed at once
    TicketPage,     // a click on the ticket's market or pending tab, then (b odd) a figure typed at once
    BatchSwitch,    // in the batch window: 多仓, 空仓, another product from its list, or a click on its 手数 box;
                    // then (b odd) a figure typed at once
    MenuTitle,      // a click on a title of the main menu bar, the menu closed with Esc
    Skin,           // the other skin, through the settings window
    Language,       // a language from the system menu, by a click on its title and the keys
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
    {Move::MiniAndBack, 3, "mini mode and back"},
    {Move::Minimise, 2, "minimise and restore"},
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
    {Move::BatchSwitch, 4, "batch switch"},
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
// How a box that comes is answered; the last clicks the window under the box first and types "2" (both must reach
// nothing while the box shows), then Return.
const char* const kAnswers[] = {"Return", "Escape", "a click", "a click under it, \"2\", Return"};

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
        e.answer = answer < 5 ? 0 : answer < 7 ? 1 : answer < 8 ? 2 : 3;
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
inline std::string KeysOf(const std::string& figure) {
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

// A figure as the text stands: digits with at most one point, nothing else (a blank too makes it no figure);
// nullopt for anything else.
inline std::optional<double> FigureOf(const std::string& t) {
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
    int type = 0; // 1 market, 2 limit, 4 stop, 8 close
    int dir = 0;  // 1 buy, 2 sell
    std::string symbol;
    double volume = 0, price = 0, stopLoss = 0, takeProfit = 0;
    long long position = 0;
};
struct HeldPosition {
    std::string symbol;
    int dir = 0;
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
            "SELECT id, type, dir, symbol, volume, price, stop_loss, take_profit, position_id FROM orders "
            "WHERE client_seq > 0 AND id > " +
            std::to_string(lastOrder) + " ORDER BY id";
        Query(sql.c_str(), [&](sqlite3_stmt* st) {
            SentOrder o;
            o.id = sqlite3_column_int64(st, 0);
            o.type = sqlite3_column_int(st, 1);
            o.dir = sqlite3_column_int(st, 2);
            o.symbol = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            o.volume = sqlite3_column_double(st, 4);
            o.price = sqlite3_column_double(st, 5);
            o.stopLoss = sqlite3_column_double(st, 6);
            o.takeProfit = sqlite3_column_double(st, 7);
            o.position = sqlite3_column_int64(st, 8);
            out.push_back(o);
        });
        return out;
    }
    // The product and side of a position, open or closed.
    HeldPosition PositionOf(long long id) const {
        HeldPosition p;
        const std::string sql = "SELECT symbol, dir FROM positions WHERE id = " + std::to_string(id);
        Query(sql.c_str(), [&](sqlite3_stmt* st) {
            p.symbol = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            p.dir = sqlite3_column_int(st, 1);
        });
        return p;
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
        under.clear();
    }
    bool BusyNow() const { return menuimpl::IsMenuOpen() || dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow()); }
    std::vector<std::string> boxes; // the boxes' words this move
    std::vector<std::string> stuck; // what did not take its key this move
    std::vector<CPoint> under;      // where the window under a box was clicked this move
    CWnd* mainWindow = nullptr;     // under a box that has no owner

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
                m_underStep = 0;
                boxes.push_back(CStringToUtf8(box->m_strMessage));
            }
            if (!m_boxAnswered && m_answer == 3 && m_underStep < 2 && now - m_boxSince >= 300u * (m_underStep + 1)) {
                // The window under the box takes no click and no key while the box shows.
                if (m_underStep++ == 0) {
                    const CPoint at = PointUnder(*box);
                    under.push_back(at);
                    xdisplay::ClickWithThePointer(at);
                } else {
                    Xdotool("key 2");
                }
                return;
            }
            if (!m_boxAnswered && now - m_boxSince >= (m_answer == 3 ? 900u : 300u)) {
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
    // A point of the face of the window under the box (its owner, else the main window) that the box does not cover,
    // below the caption.
    CPoint PointUnder(CWnd& box) const {
        CWnd* owner = box.GetOwner() ? box.GetOwner() : box.GetParent();
        if (!owner || !owner->IsWindowVisible())
            owner = mainWindow;
        CRect face, covered;
        owner->GetWindowRect(&face);
        box.GetWindowRect(&covered);
        for (int y = 2; y < 8; ++y)
            for (int x = 1; x < 8; ++x) {
                const CPoint at(face.left + face.Width() * x / 8, face.top + 30 + (face.Height() - 30) * y / 8);
                if (!covered.PtInRect(at))
                    return at;
            }
        return CPoint(face.left + 6, face.bottom - 6);
    }

    int m_answer = 0;
    std::string m_menuKeys;
    bool m_menuKeysSent = false;
    std::uint64_t m_menuSince = 0, m_boxSince = 0, m_dialogSince = 0;
    bool m_boxAnswered = false;
    unsigned m_underStep = 0;
    HWND m_box = nullptr, m_dialog = nullptr;
};

} // namespace random_trader_on_x
