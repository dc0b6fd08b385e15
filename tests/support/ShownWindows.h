#pragma once
// What a trader sees of the program's windows, read through the platform layer and touching nothing: the top-level
// windows shown (on the desktop, not only flagged visible), the active window and the focus, each shown edit box's
// text and selection, whether a drop-down list is open, and the batch close window's rows (lots and check mark; the
// figure of a row whose lots are being edited is the editor's).

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "platform/wnd/ShownPixels.h"
#include "trade/tickets/DlgPingCang.h"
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

struct Shown {
    std::vector<HWND> tops; // the top-level windows on screen
    HWND active = nullptr, focus = nullptr, focusTop = nullptr;
    std::vector<Box> boxes;      // the edit boxes of the windows on screen that are themselves visible
    bool dropped = false;        // a drop-down list of a window on screen is open
    std::vector<BatchRow> batch; // the batch close window's rows while it shows as one
    bool batchShown = false;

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

// The windows now; `batch` is the batch close window (null: none looked at).
inline Shown Read(CDlgPingCang* batch) {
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
    return s;
}

} // namespace shown_windows
