/*
 * Moves 14 period flags between a caller's byte array and the check boxes: SetPeriods fills
 * m_bPeriod before the dialog runs, data exchange carries it to and from the boxes, and GetPeriods
 * hands it back after OK.
 */
#include "formula_ui/KlineDlgCanUsedPeriod.h"

#include "core/LangPublic.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kCaptionText = 4075;
constexpr UINT kNoPeriodText = 4709;
} // namespace

CKlineDlgCanUsedPeriod::CKlineDlgCanUsedPeriod(CWnd* pParent) : CDialog(IDD, pParent) {}

void CKlineDlgCanUsedPeriod::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kPeriodCount; ++i)
        DDX_Check(pDX, kCheckIds[i], m_bPeriod[i]);
}

BOOL CKlineDlgCanUsedPeriod::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResText(kCaptionText));
    return TRUE;
}

void CKlineDlgCanUsedPeriod::OnOK() {
    // The exchange writes the boxes into m_bPeriod even when OK is then refused, so GetPeriods is
    // meaningful only after IDOK.
    if (!UpdateData(TRUE))
        return;
    for (int ticked : m_bPeriod)
        if (ticked) {
            EndDialog(IDOK);
            return;
        }
    ShowMessageBox(LoadResText(kNoPeriodText), 0, m_hWnd);
}

void CKlineDlgCanUsedPeriod::SetPeriods(const BYTE* periods) {
    for (int i = 0; i < kPeriodCount; ++i)
        m_bPeriod[i] = periods[i] ? 1 : 0;
}

void CKlineDlgCanUsedPeriod::GetPeriods(BYTE* periods) const {
    for (int i = 0; i < kPeriodCount; ++i)
        periods[i] = static_cast<BYTE>(m_bPeriod[i] & 0xFF);
}
