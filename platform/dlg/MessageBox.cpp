// The system's and the class library's plain message boxes: a "#32770" window with a text and buttons.
//
// The box is a window of the dialog class but not an object of CDialog, as on Windows, where callers tell
// the program's dialogs from the system's boxes that way (dynamic_cast<CDialog*> finds none here).

#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/wnd/WndInternal.h"

namespace {

// The id serves as the button's control id and as the value Show returns when the button is
// pressed.
struct ButtonSpec {
    int id;
    const char16_t* text;
};

// An unknown type gives a lone OK, so the list is not empty; Show's use of front() and the modulo
// in the Tab handling depend on that. The order here is the order on screen, left to right, and
// the one the default-button bits count in.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
    }
}

class CMessageBoxWnd;
// Atomic so that the count can be read without touching g_boxes, which belongs to the interface
// thread.
std::atomic<int> g_openBoxes{0};
std::vector<CMessageBoxWnd*> g_boxes; // the boxes showing, innermost last (interface thread)

// Lives on its caller's stack for one call of Show, which creates the window, waits in a nested
// event loop and destroys the window again. Clicks, keys and the close box all arrive as
// WM_COMMAND in OnCommand, which calls End to record the answer and release the loop.
class CMessageBoxWnd : public CWnd {
public:
    CMessageBoxWnd(CString text, CString caption, UINT type)
        : m_text(std::move(text)), m_caption(std::move(caption)), m_type(type) {}

    // Returns the id of the button that ended the box, or IDCANCEL when the window could not be
    // created.
    int Show(CWnd* owner) {
        const std::vector<ButtonSpec> buttons = ButtonsOf(m_type);
        m_font.CreatePointFont(90, u"MS Shell Dlg");
        // Size the box from the measured text.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* old = dc.SelectObject(&m_font);
        // DT_CALCRECT draws nothing: it wraps the text at 420 pixels and writes the size needed
        // back into the rectangle.
        RECT text{0, 0, 420, 0};
        dc.DrawText(m_text, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        dc.SelectObject(old);
        const int margin = 16, buttonW = 80, buttonH = 26, gap = 8;
        const int count = static_cast<int>(buttons.size());
        // Three buttons take 3 * 80 + 2 * 8 = 256 pixels. With a text 100 wide and 16 high the box
        // becomes 256 + 32 = 288 wide and 16 + 16 + 16 + 26 + 16 = 90 high.
        const int buttonsW = count * buttonW + (count - 1) * gap;
        const int textW = std::max<int>(text.right - text.left, 60), textH = std::max<int>(text.bottom - text.top, 16);
        const int width = std::max(textW, buttonsW) + 2 * margin;
        const int height = margin + textH + margin + buttonH + margin;
        // A failure leaves here before other windows are disabled, so there is nothing to undo.
        if (!CreateEx(WS_EX_DLGMODALFRAME, u"#32770", m_caption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                      RECT{0, 0, width, height}, owner, 0))
            return IDCANCEL;
        SetFont(&m_font, FALSE);
        auto label = std::make_unique<CStatic>();
        // SS_NOPREFIX matches the DT_NOPREFIX of the measuring: an ampersand in the message is
        // shown as it is and takes its width.
        label->Create(m_text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                      RECT{margin, margin, margin + textW + 2, margin + textH + 2}, this, 0xFFFF);
        label->SetFont(&m_font, FALSE);
        m_items.push_back(std::move(label));
        // The default-button bits hold an index from 0 to 3: MB_DEFBUTTON2 is 0x100, which gives
        // 1.
        const std::size_t def = (m_type & 0x300) >> 8;
        int x = width - margin - buttonsW;
        const int y = height - margin - buttonH;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto b = std::make_unique<CButton>();
            const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            b->Create(buttons[i].text, style, RECT{x, y, x + buttonW, y + buttonH}, this, static_cast<UINT>(buttons[i].id));
            b->SetFont(&m_font, FALSE);
            // The first button stands in until the one asked for comes up, and stays the default
            // when the index is past the end, as with MB_DEFBUTTON3 on a lone OK.
            if (i == def || !m_default) m_default = b.get();
            m_buttons.push_back(b.get());
            m_hasCancel = m_hasCancel || buttons[i].id == IDCANCEL;
            m_items.push_back(std::move(b));
            x += buttonW + gap;
        }
        m_single = count == 1 ? buttons.front().id : 0;
        CenterWindow(owner);

        const HWND hActiveBefore = ::GetActiveWindow(); // where the trader was: it gets the keys back at the end
        HWND hOwner = owner ? owner->m_hWnd : nullptr;
        // A box takes the keys whatever pop-up menu was open when it came (one opened from a menu bar's title
        // while the message that brings the box waited): the menu closes and chooses nothing. A press under it (a
        // button held, a drag) ends, and its release is no click.
        EndMenu();
        wndimpl::CancelModes();
        // The list is kept so that the same windows can be enabled again after the loop.
        const std::vector<HWND> disabled = wndimpl::DisableForModalBox(this);
        ShowWindow(SW_SHOW);
        wndimpl::RaiseModalBox(this);
        SetActiveWindow();
        if (m_default) m_default->SetFocus();
        ++g_openBoxes;
        // From here EndDialog can find the box by its handle.
        g_boxes.push_back(this);
        // A message handled while the box was being shown may have ended it already. End had no
        // loop to exit then, so entering one now would wait for an answer that has been given.
        if (!m_ended) {
            QEventLoop loop;
            m_loop = &loop;
            loop.exec();
            // The loop is a local of this block; a later End must not reach it.
            m_loop = nullptr;
        }
        wndimpl::EndModalBox(this);
        // Taken out before the window is destroyed, so EndDialog no longer finds a box that is
        // finished.
        g_boxes.erase(std::remove(g_boxes.begin(), g_boxes.end(), this), g_boxes.end());
        --g_openBoxes;
        // The other windows must take input again before the box goes, or activation would have no
        // enabled owner to return to.
        wndimpl::EnableAfterModalBox(disabled);
        DestroyWindow();
        wndimpl::ActivateAfterModal(hOwner, hActiveBefore);
        return m_result;
    }

    // Only records the answer and asks the loop to stop; Show does the tearing down when the loop
    // returns. A second call before that replaces the first answer.
    void End(int nResult) {
        m_result = nResult;
        m_ended = true;
        if (m_loop) m_loop->exit();
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
        // IDCANCEL comes from Esc and the close box too, so it can arrive in a box that has no
        // such button.
        if (id == IDCANCEL && !m_hasCancel) {
            // Esc and the close box: a lone OK answers IDOK; a box without Cancel stays open.
            if (m_single == IDOK) End(IDOK);
            return TRUE;
        }
        // Other ids count only when a control of the box carries them.
        if (id == IDCANCEL || GetDlgItem(id)) End(id);
        return TRUE;
    }

    // Takes the same path as Esc and does not destroy the window, which Show still needs.
    void OnClose() override { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

    // Does the keyboard work of a dialog: TRUE means the key is used up, FALSE lets it go on to
    // its window. Keys for windows outside the box are left alone.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (!pMsg || pMsg->message != WM_KEYDOWN) return FALSE;
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        if (!target || (target != this && !IsChild(target))) return FALSE;
        switch (pMsg->wParam) {
        case VK_RETURN: {
            // Enter presses the button that has the key, and the default button when the key went
            // elsewhere in the box.
            CWnd* button = std::find(m_buttons.begin(), m_buttons.end(), target) != m_buttons.end() ? target : m_default;
            if (button) SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(button->m_hWnd));
            return TRUE;
        }
        case VK_ESCAPE:
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT: {
            auto it = std::find(m_buttons.begin(), m_buttons.end(), CWnd::GetFocus());
            const bool back = pMsg->wParam == VK_LEFT || (pMsg->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
            std::size_t i = it == m_buttons.end() ? 0 : static_cast<std::size_t>(it - m_buttons.begin());
            // Wraps at both ends: with three buttons, back from 0 gives (0 + 3 - 1) % 3 = 2 and
            // forward from 2 gives 3 % 3 = 0. Focus outside the buttons counts as index 0.
            i = back ? (i + m_buttons.size() - 1) % m_buttons.size() : (i + 1) % m_buttons.size();
            m_buttons[i]->SetFocus();
            return TRUE;
        }
        default:
            return FALSE;
        }
    }

private:
    CString m_text, m_caption;
    UINT m_type;
    CFont m_font;
    // Owns the label and the buttons; m_buttons and m_default point into it. Declared after
    // m_font, so the controls are destroyed before the font they were given.
    std::vector<std::unique_ptr<CControlWnd>> m_items;
    std::vector<CWnd*> m_buttons;
    CWnd* m_default = nullptr;
    bool m_hasCancel = false;
    // The id of the lone button, or 0 when there are several.
    int m_single = 0;
    bool m_ended = false;
    int m_result = IDCANCEL;
    QEventLoop* m_loop = nullptr;
};

} // namespace

// A null caption becomes "Error" and a null text an empty one. A child window given as owner
// stands for its top-level parent.
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType) {
    CMessageBoxWnd box(lpText ? CString(lpText) : CString(), lpCaption ? CString(lpCaption) : CString(u"Error"), uType);
    CWnd* owner = CWnd::FromHandle(hWnd);
    return box.Show(owner ? owner->GetTopLevelParent() : nullptr);
}

// The caption is the program's title and the owner the active window, or the main window when none
// is active. The help id is not used.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    CWnd* owner = CWnd::GetActiveWindow();
    if (!owner) owner = AfxGetMainWnd();
    CMessageBoxWnd box(lpszText ? CString(lpszText) : CString(), GetAppTitle(), nType);
    return box.Show(owner ? owner->GetTopLevelParent() : nullptr);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    return AfxMessageBox(LoadResString(nIDPrompt), nType, nIDHelp);
}

int GetOpenMessageBoxCount() { return g_openBoxes.load(); }

// Message boxes are searched first because the cast to CDialog below does not find them. For a
// box, TRUE means that the end was asked for; Show returns later, when its loop unwinds.
BOOL EndDialog(HWND hDlg, int nResult) {
    for (CMessageBoxWnd* box : g_boxes)
        if (box->m_hWnd == hDlg) {
            box->End(nResult);
            return TRUE;
        }
    if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandle(hDlg))) {
        dlg->EndDialog(nResult);
        return TRUE;
    }
    return FALSE;
}
