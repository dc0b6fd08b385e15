#pragma once
// What a trader sees of the program's windows, read through the platform layer and touching nothing: the top-level
// windows shown (on the desktop, not only flagged visible), the active window and the focus, each shown edit box's
// text and selection, whether a drop-down list is open, the batch close window's rows (lots and check mark; the
// figure of a row whose lots are being edited is the editor's), and what each trade window shows of the order it
// would send (product, side, lots and levels as their texts stand).

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "platform/wnd/ShownPixels.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TradeWndEx.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridDefs.h"

namespace shown_windows {

// A top-level window a person can see: alive, flagged visible, and given to the desktop as a shown window.
inline bool OnScreen(HWND top) {
    return top && ::IsWindow(top) && ::IsWindowVisible(top) && DesktopWindowId(top) != 0;
}

struct Box {
    HWND hwnd = nullptr;
    HWND top = nullptr; // its top-level window
    std::string text;
    int selStart = 0, selEnd = 0;
    bool enabled = false;
};

struct BatchRow {
    std::string id;   // the position's id as the row shows it
    std::string lots; // the editor's text while the row's lots are edited, the cell's otherwise
    bool checked = false;
    bool editing = false;
};

// A level box beside its switch: the level goes into the order only while the switch is on.
struct Level {
    bool on = false;
    std::string text;
};

// The order ticket as it shows: a new order (or the change of a pending order) of the product named, its side, kind
// and figures.
struct TicketShown {
    bool shown = false, input = false, modify = false, pending = false, points = false;
    long long order = 0; // the pending order being changed
    std::string product; // the product list's text
    bool buy = false;    // the market page's side, or the pending kind's
    int kind = -1;       // the pending page's kind: 0 buy limit, 1 sell limit, 2 buy stop, 3 sell stop
    std::string lots, price;
    Level stopLoss, takeProfit;
};
// The close window: the position (one, or the batch's ticked rows) of the product and side shown.
struct CloseShown {
    bool shown = false, input = false, batch = false;
    std::string product, position, lots; // a single close's
    bool buy = false;                    // the side of the positions shown (the batch's 多仓)
};
// The stop window: the levels shown for one position.
struct StopsShown {
    bool shown = false, input = false;
    std::string product, position;
    Level stopLoss, takeProfit;
};
// The tick view's one-click strip.
struct StripShown {
    bool shown = false;
    int code = 0; // the product's market-data code
    std::string lots;
};

// The windows whose orders are read; any may be null.
struct TradeWindows {
    CDlgOdd* ticket = nullptr;
    CDlgPingCang* close = nullptr;
    CDlgSettingStopLoseWin* stops = nullptr;
    CTradeWndEx* strip = nullptr;
};

struct Shown {
    std::vector<HWND> tops; // the top-level windows on screen
    HWND active = nullptr, focus = nullptr, focusTop = nullptr;
    std::vector<Box> boxes;      // the edit boxes of the windows on screen that are themselves visible
    bool dropped = false;        // a drop-down list of a window on screen is open
    std::vector<BatchRow> batch; // the batch close window's rows while it shows as one
    bool batchShown = false;
    TicketShown ticket;
    CloseShown close;
    StopsShown stops;
    StripShown strip;

    bool IsOnScreen(HWND top) const {
        for (HWND t : tops)
            if (t == top)
                return true;
        return false;
    }
    const Box* BoxOf(HWND h) const {
        for (const Box& b : boxes)
            if (b.hwnd == h)
                return &b;
        return nullptr;
    }
};

// A child window and every parent up to its top-level window are visible.
inline bool ShownChild(CWnd* child) {
    for (CWnd* w = child; w; w = w->GetParent()) {
        if (!w->IsWindowVisible())
            return false;
        if (!(w->GetStyle() & WS_CHILD))
            return true;
    }
    return false;
}

inline std::string TextOf(const CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return CStringToUtf8(t);
}
inline bool Checked(const CSkinCheckBox& box) {
    return box.m_bChecked != FALSE;
}
inline Level LevelOf(const CSkinCheckBox& on, const CWnd& box) {
    return {Checked(on), TextOf(box)};
}

// The windows now; the trade windows given are read as they show.
inline Shown Read(const TradeWindows& trade) {
    CDlgPingCang* batch = trade.close;
    Shown s;
    std::vector<HWND> tops;
    ::EnumWindows(
        [](HWND h, LPARAM out) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    for (HWND top : tops)
        if (OnScreen(top))
            s.tops.push_back(top);
    if (CWnd* active = CWnd::GetActiveWindow())
        s.active = active->m_hWnd;
    if (CWnd* focus = CWnd::GetFocus()) {
        s.focus = focus->m_hWnd;
        if (CWnd* top = focus->GetTopLevelParent())
            s.focusTop = top->m_hWnd;
    }
    for (HWND top : s.tops) {
        std::vector<HWND> children;
        ::EnumChildWindows(
            top,
            [](HWND h, LPARAM out) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&children));
        for (HWND h : children) {
            CWnd* w = CWnd::FromHandle(h);
            if (!w || !ShownChild(w))
                continue;
            CRect placed;
            w->GetWindowRect(&placed);
            if (placed.IsRectEmpty()) // never placed: no one sees it
                continue;
            if (auto* edit = dynamic_cast<CEdit*>(w)) {
                Box b;
                b.hwnd = h;
                b.top = top;
                b.text = [&] {
                    CString t;
                    edit->GetWindowText(t);
                    return CStringToUtf8(t);
                }();
                edit->GetSel(b.selStart, b.selEnd);
                b.enabled = edit->IsWindowEnabled() != FALSE;
                s.boxes.push_back(b);
            } else if (auto* combo = dynamic_cast<CComboBox*>(w)) {
                s.dropped = s.dropped || combo->GetDroppedState();
            }
        }
    }
    if (batch && batch->m_hWnd && batch->m_bBatch && s.IsOnScreen(batch->m_hWnd)) {
        s.batchShown = true;
        CWnd* editor = batch->m_grid.GetDlgItem(IDC_GRID_INPLACE_EDIT);
        const bool editing = editor && editor->IsWindowVisible();
        const int editedRow = batch->m_grid.GetFocusCell().row;
        for (int row = 1; row < batch->m_grid.GetRowCount(); ++row) {
            BatchRow r;
            r.id = CStringToUtf8(batch->m_grid.GetItemText(row, 1));
            r.editing = editing && row == editedRow;
            if (r.editing) {
                CString t;
                editor->GetWindowText(t);
                r.lots = CStringToUtf8(t);
            } else {
                r.lots = CStringToUtf8(batch->m_grid.GetItemText(row, 2));
            }
            r.checked = batch->IsRowSelected(row) != FALSE;
            s.batch.push_back(r);
        }
    }
    if (CDlgOdd* t = trade.ticket; t && t->m_hWnd) {
        TicketShown& v = s.ticket;
        v.shown = s.IsOnScreen(t->m_hWnd);
        v.input = t->m_nState == TICKET_STATE_INPUT;
        v.modify = t->m_bModify != FALSE;
        v.order = static_cast<long long>(t->m_modOrder.id);
        v.pending = t->m_nOrderType == 1;
        v.points = Checked(t->m_chkPoints);
        v.product = TextOf(t->m_comboProduct);
        for (int k = 0; k < 4; ++k)
            if (t->m_radioKind[k].IsChecked())
                v.kind = k;
        v.buy = v.pending ? v.kind == 0 || v.kind == 2 : t->m_radioBuy.IsChecked() != FALSE;
        v.lots = TextOf(t->m_editLots);
        v.price = TextOf(t->m_editPrice);
        v.stopLoss = LevelOf(t->m_chkStopLoss, t->m_editStopLoss);
        v.takeProfit = LevelOf(t->m_chkTakeProfit, t->m_editTakeProfit);
    }
    if (CDlgPingCang* c = trade.close; c && c->m_hWnd) {
        CloseShown& v = s.close;
        v.shown = s.IsOnScreen(c->m_hWnd);
        v.input = c->m_nState == TICKET_STATE_INPUT;
        v.batch = c->m_bBatch != FALSE;
        v.product = v.batch ? TextOf(c->m_comboBatchProduct)
                            : CStringToUtf8(CTradeData::GetInstance()->GetSymbolShowName(c->m_row.symbol.Get()));
        v.buy = (v.batch ? c->m_radioBuyPositions.IsChecked() : c->m_radioBuy.IsChecked()) != FALSE;
        v.position = CStringToUtf8(c->m_row.strPosId);
        v.lots = TextOf(c->m_editLots);
    }
    if (CDlgSettingStopLoseWin* w = trade.stops; w && w->m_hWnd) {
        StopsShown& v = s.stops;
        v.shown = s.IsOnScreen(w->m_hWnd);
        v.input = w->m_nState == TICKET_STATE_INPUT;
        v.product = CStringToUtf8(w->m_strShowName);
        v.position = CStringToUtf8(w->m_position.strPosId);
        v.stopLoss = LevelOf(w->m_chkStopLoss, w->m_editStopLoss);
        v.takeProfit = LevelOf(w->m_chkTakeProfit, w->m_editTakeProfit);
    }
    if (CTradeWndEx* strip = trade.strip; strip && strip->m_editLots.m_hWnd) {
        s.strip.shown = ShownChild(&strip->m_editLots);
        s.strip.code = strip->m_nCode;
        s.strip.lots = TextOf(strip->m_editLots);
    }
    return s;
}

} // namespace shown_windows
