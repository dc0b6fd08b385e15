/*
 * Shows one text in an edit box and hands it back through m_strText. OnInitDialog loads the box
 * from that string and OnOK reads it back, so the caller must set the text and both flags before
 * the dialog opens. The image buttons reach the dialog as private messages, which WindowProc tries
 * first.
 */
#include "formula_ui/DialogLOGGSSM.h"

#include "core/LangPublic.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {
constexpr UINT kNotesCaptionText = 4074;
constexpr UINT kExplainCaptionText = 4078;
constexpr UINT kOkText = 4649;
constexpr UINT kCancelText = 2062;
constexpr int kEntryBackground = 48;
constexpr int kEntryText = 89;
} // namespace

CDialogLOGGSSM::CDialogLOGGSSM(CWnd* pParent) : CDialog(IDD, pParent) {
    CreateSongFont(m_font, 13, FW_NORMAL, GB2312_CHARSET, DEFAULT_QUALITY, FF_DONTCARE);
}

BOOL CDialogLOGGSSM::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* box = dynamic_cast<CEdit*>(GetDlgItem(IDC_TEXT))) {
        if (m_bReadOnly)
            box->SetReadOnly(TRUE);
        box->SetFont(&m_font);
        box->SetWindowText(m_strText);
    }
    SetWindowText(LoadResText(m_bExplainCaption ? kExplainCaptionText : kNotesCaptionText));
    ReplaceTemplateButton(*this, m_btnOk, IDOK, LoadResText(kOkText), WM_FORMULA_DLG_OK);
    ReplaceTemplateButton(*this, m_btnCancel, IDCANCEL, LoadResText(kCancelText), WM_FORMULA_DLG_CANCEL);
    return TRUE;
}

void CDialogLOGGSSM::OnOK() {
    // The only place m_strText is written back, and it must precede EndDialog, which starts the
    // closing of the window.
    GetDlgItemText(IDC_TEXT, m_strText);
    EndDialog(IDOK);
}

LRESULT CDialogLOGGSSM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleFormulaDialogButton(*this, message))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

HBRUSH CDialogLOGGSSM::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // A read-only edit also asks for its colours as a static control, so the text box takes the
    // theme colours when m_bReadOnly is set.
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG) {
        const CColorManager* colours = CColorManager::GetInstance();
        // This runs for each control at each repaint: the old brush is released before a new one
        // is attached, and a changed theme colour is picked up.
        m_brBackground.DeleteObject();
        m_brBackground.CreateSolidBrush(colours->GetColor(kEntryBackground));
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetBkColor(colours->GetColor(kEntryBackground));
        pDC->SetTextColor(colours->GetColor(kEntryText));
        return m_brBackground;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDialogLOGGSSM::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy memDC(&dc, rc);
    memDC.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kEntryBackground));
}

BOOL CDialogLOGGSSM::OnEraseBkgnd(CDC*) {
    return TRUE;
}
