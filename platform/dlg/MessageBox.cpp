// The system's and the class library's plain message boxes: a "#32770" dialog made in code.

#include <atomic>

#include "platform/Dialog.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"

namespace {

std::atomic<int> g_openBoxes{0};

struct ButtonSpec {
    int id;
    const char16_t* text;
};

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

class CMessageBoxDlg : public CDialog {
public:
    CMessageBoxDlg(CString text, CString caption, UINT type) : m_text(std::move(text)), m_caption(std::move(caption)), m_type(type) {}

    INT_PTR Show(CWnd* owner) {
        const std::vector<ButtonSpec> buttons = ButtonsOf(m_type);
        // Measure the text with the box's font to size the box.
        CFont font;
        font.CreatePointFont(90, u"MS Shell Dlg");
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* old = dc.SelectObject(&font);
        RECT text{0, 0, 420, 0};
        dc.DrawText(m_text, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        dc.SelectObject(old);
        const int margin = 16, buttonW = 80, buttonH = 26, gap = 8;
        const int buttonsW = static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * gap;
        const int textW = std::max<int>(text.right - text.left, 60), textH = std::max<int>(text.bottom - text.top, 16);
        const int width = std::max(textW, buttonsW) + 2 * margin;
        const int height = margin + textH + margin + buttonH + margin;
        if (!CreateIndirect(m_caption, width, height, owner, true)) return IDCANCEL;

        auto label = std::make_unique<CStatic>();
        label->Create(m_text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, RECT{margin, margin, margin + textW + 2, margin + textH + 2}, this, IDC_STATIC & 0xFFFF);
        label->SetFont(&m_font, FALSE);
        m_items.push_back(std::move(label));
        const UINT def = (m_type & 0x300) >> 8;
        int x = width - margin - buttonsW;
        const int y = height - margin - buttonH;
        CWnd* focus = nullptr;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto b = std::make_unique<CButton>();
            const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            b->Create(buttons[i].text, style, RECT{x, y, x + buttonW, y + buttonH}, this, static_cast<UINT>(buttons[i].id));
            b->SetFont(&m_font, FALSE);
            if (i == def || !focus) focus = b.get();
            x += buttonW + gap;
            m_hasCancel = m_hasCancel || buttons[i].id == IDCANCEL;
            m_items.push_back(std::move(b));
        }
        m_single = buttons.size() == 1 ? buttons.front().id : 0;
        if (focus) focus->SetFocus();
        ++g_openBoxes;
        const INT_PTR result = RunModal();
        --g_openBoxes;
        return result;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
        if (id == IDCANCEL && !m_hasCancel) {
            // Esc and the close box: a lone OK answers IDOK; a box without Cancel stays open.
            if (m_single == IDOK) EndDialog(IDOK);
            return TRUE;
        }
        if (GetDlgItem(id) || id == IDCANCEL) {
            EndDialog(id);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    CString m_text, m_caption;
    UINT m_type;
    bool m_hasCancel = false;
    int m_single = 0;
};

CString AppTitle() {
    CWinApp* app = AfxGetApp();
    if (app && !app->m_strAppName.IsEmpty()) return app->m_strAppName;
    return LoadResString(128);
}

} // namespace

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType) {
    CMessageBoxDlg box(lpText ? CString(lpText) : CString(), lpCaption ? CString(lpCaption) : CString(u"Error"), uType);
    CWnd* owner = CWnd::FromHandle(hWnd);
    if (owner) owner = owner->GetTopLevelParent();
    return static_cast<int>(box.Show(owner));
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    CWnd* owner = CWnd::GetActiveWindow();
    if (!owner) owner = AfxGetMainWnd();
    CMessageBoxDlg box(lpszText ? CString(lpszText) : CString(), AppTitle(), nType);
    return static_cast<int>(box.Show(owner ? owner->GetTopLevelParent() : nullptr));
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    return AfxMessageBox(LoadResString(nIDPrompt), nType, nIDHelp);
}

int GetOpenMessageBoxCount() { return g_openBoxes.load(); }
