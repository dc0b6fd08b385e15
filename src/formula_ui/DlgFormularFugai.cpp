/*
 * Asks what to do about one name clash and returns the answer as a FORMULA_CLASH_ value. AskClash
 * stores the name, runs the dialog modally and returns m_nResult, which the button handlers set
 * before they end the dialog. The code given to EndDialog is not read, so m_nResult alone carries
 * the decision.
 */
#include "formula_ui/DlgFormularFugai.h"

#include "core/LangPublic.h"
#include "platform/WindowDC.h"

namespace {
constexpr UINT kTextLineStart = 5121;
constexpr UINT kTextLineEnd = 5122;
constexpr UINT kTextCaption = 5123;
constexpr UINT kTextOverwrite = 5124;
constexpr UINT kTextOverwriteAll = 5125;
constexpr int kTextLeftOfButton = 15;
constexpr int kTextAboveButton = 20;
constexpr int kFontPoints = 100; // tenths of a point
} // namespace

CDlgFormularFugai::CDlgFormularFugai(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CDlgFormularFugai::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResText(kTextCaption));
    SetDlgItemText(IDC_OVERWRITE, LoadResText(kTextOverwrite));
    SetDlgItemText(IDC_OVERWRITE_ALL, LoadResText(kTextOverwriteAll));
    // Tenths of a point: 100 gives a 10 point font, used by OnPaint for the line with the name.
    m_font.CreatePointFont(kFontPoints, u"宋体");
    return TRUE;
}

int CDlgFormularFugai::AskClash(const CString& strName) {
    m_strFormulaName = strName;
    // Reset on each run, so an object reused for the next clash cannot return the previous answer
    // if the dialog fails to open.
    m_nResult = FORMULA_CLASH_STOP;
    DoModal();
    return m_nResult;
}

BOOL CDlgFormularFugai::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_OVERWRITE:
            m_nResult = FORMULA_CLASH_REPLACE;
            EndDialog(IDOK);
            return TRUE;
        case IDC_OVERWRITE_ALL:
            m_nResult = FORMULA_CLASH_REPLACE_ALL;
            EndDialog(IDOK);
            return TRUE;
        case IDC_SKIP:
            m_nResult = FORMULA_CLASH_SKIP;
            EndDialog(IDCANCEL);
            return TRUE;
        case IDC_STOP:
            m_nResult = FORMULA_CLASH_STOP;
            EndDialog(IDCANCEL);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgFormularFugai::OnCancel() {
    m_nResult = FORMULA_CLASH_STOP; // the close box and Escape stop the import
    EndDialog(IDCANCEL);
}

// Works in client coordinates, and gives an empty rectangle when the button is missing. For a
// button at left 200, top 150 and height 24, the text starts at 185 and lies between 106 and 130,
// reaching right to the client edge.
CRect CDlgFormularFugai::GetTextRect() {
    CRect rc(0, 0, 0, 0);
    CWnd* anchor = GetDlgItem(IDC_OVERWRITE_ALL);
    if (!anchor)
        return rc;
    CRect button, client;
    anchor->GetWindowRect(&button);
    ScreenToClient(&button);
    GetClientRect(&client);
    rc.left = button.left - kTextLeftOfButton;
    rc.right = client.right;
    rc.bottom = button.top - kTextAboveButton;
    rc.top = rc.bottom - button.Height();
    return rc;
}

void CDlgFormularFugai::OnPaint() {
    // The base class paints first; the line is then drawn over the result through a client DC. In
    // the other order the paint could cover it.
    CDialog::OnPaint();
    CClientDC dc(this);
    CString line;
    line.Format(u"%s%s%s", LoadResText(kTextLineStart), m_strFormulaName, LoadResText(kTextLineEnd));
    CRect rc = GetTextRect();
    CFont* old = dc.SelectObject(&m_font);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in a formula name visible instead of turning it into an
    // underline.
    dc.DrawText(line, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    dc.SelectObject(old);
}
