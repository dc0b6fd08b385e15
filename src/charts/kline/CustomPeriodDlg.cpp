/*
 * Runs a small dialog that turns a number and a unit into a custom K-line period. OnInitDialog
 * fills the combo box from kUnits in table order, so the combo index doubles as the table index in
 * UnitOf and as the case in OnOK. A change of unit resets the spin range and the number,
 * DoDataExchange checks the number against the chosen unit's range, and OnOK stores it. An image
 * button takes the place of the template's OK button and reaches OnOK through its own message.
 */
#include "charts/kline/CustomPeriodDlg.h"

#include "charts/kline/ChartPaint.h"

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/KLineData.h"
#include "platform/Messages.h"
#include "textres/TextRes.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextTitle = 4968;
constexpr UINT kTextLabel = 4969;
constexpr UINT kTextOk = 23711;
constexpr UINT kPngLight = 640;
constexpr UINT kPngDark = 645;
constexpr int kEntryText = 89;
constexpr int kEntryBackground = 48;
// The image button's click, sent to the dialog.
constexpr UINT WM_OK_BUTTON = WM_USER + 111;

} // namespace

const CRenYiZhouqi::Unit CRenYiZhouqi::kUnits[3] = {
    {4970, 1, 60, 10, PERIOD_NMINUTES},
    {4696, 1, 4, 2, PERIOD_NHOURS},
    {4971, 1, 120, 5, PERIOD_NDAYS},
};

// With nothing selected GetCurSel gives -1, which lands on days here just as it does in the
// default case of OnOK.
const CRenYiZhouqi::Unit& CRenYiZhouqi::UnitOf(int nIndex) {
    return nIndex == 0 || nIndex == 1 ? kUnits[nIndex] : kUnits[2];
}

CRenYiZhouqi::CRenYiZhouqi(CWnd* pParent) : CDialog(IDD, pParent) {
    CreateSongFont(m_font, 13, FW_NORMAL);
}

CRenYiZhouqi::~CRenYiZhouqi() = default;

BOOL CRenYiZhouqi::OnInitDialog() {
    CDialog::OnInitDialog();
    m_cmbUnit.SubclassDlgItem(IDC_UNIT, this);
    m_spin.SubclassDlgItem(IDC_SPIN, this);
    m_spin.SetBuddy(GetDlgItem(IDC_NUMBER));
    m_spin.SetRange32(kUnits[0].nMin, kUnits[0].nMax);
    m_nNumber = kUnits[0].nPreset;

    m_cmbUnit.ResetContent();
    for (const Unit& unit : kUnits)
        m_cmbUnit.AddString(LoadResText(unit.nText));
    m_cmbUnit.SetCurSel(0);

    CColorManager* colours = CColorManager::GetInstance();
    const bool light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
    m_pOkButton = std::make_unique<CPngButtonEx>();
    m_pOkButton->Create(CTextRes::GetInstance()->LoadStringW(kTextOk), CRect(0, 0, 0, 0), this, IDOK, WM_OK_BUTTON);
    m_pOkButton->m_Image.SetImage(light ? kPngLight : kPngDark, 3, IMAGEOBJ_HORZ);
    m_pOkButton->m_pTextFont = &m_font;
    m_pOkButton->m_clrText = colours->GetColor(kEntryText);
    m_pOkButton->m_clrBk = colours->GetColor(kEntryBackground);
    // The image button stands in the template's OK button, which stays hidden.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(SW_HIDE);
    CRect rc;
    GetClientRect(&rc);
    // The image button was created with an empty rectangle; this posted WM_SIZE makes OnSize lay
    // it over the hidden OK button.
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));

    SetDlgItemText(IDC_LABEL, LoadResText(kTextLabel));
    SetWindowText(LoadResText(kTextTitle));
    UpdateData(FALSE);
    return TRUE;
}

void CRenYiZhouqi::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NUMBER, m_nNumber);
    // Without a combo window there is no selection to take a range from, so an exchange that runs
    // before OnInitDialog attaches it skips the range check.
    if (pDX->m_bFailed || !m_cmbUnit.GetSafeHwnd())
        return;
    const int index = m_cmbUnit.GetCurSel();
    if (index >= 0) {
        const Unit& unit = UnitOf(index);
        DDV_MinMaxInt(pDX, m_nNumber, unit.nMin, unit.nMax);
    }
}

void CRenYiZhouqi::OnUnitChanged() {
    const Unit& unit = UnitOf(m_cmbUnit.GetCurSel());
    // The preset replaces whatever was typed, because a number that suits one unit may not suit
    // the next: 45 is accepted for minutes but exceeds the limit of 4 for hours.
    m_spin.SetRange32(unit.nMin, unit.nMax);
    m_nNumber = unit.nPreset;
    UpdateData(FALSE);
}

void CRenYiZhouqi::OnOK() {
    // A number that cannot be read or is out of range keeps the dialog open, with the
    // configuration and m_nResultPeriod untouched.
    if (!UpdateData(TRUE))
        return;
    CConfig* config = CConfig::GetInstance();
    switch (m_cmbUnit.GetCurSel()) {
    case 0:
        m_nResultPeriod = PERIOD_NMINUTES;
        config->m_nPeriodN16 = m_nNumber;
        break;
    case 1:
        m_nResultPeriod = PERIOD_NHOURS;
        config->m_nPeriodN17 = m_nNumber;
        break;
    default:
        m_nResultPeriod = PERIOD_NDAYS;
        config->m_nPeriodN15 = m_nNumber;
        break;
    }
    EndDialog(IDOK);
}

void CRenYiZhouqi::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    CWnd* ok = GetDlgItem(IDOK);
    // A WM_SIZE can come before OnInitDialog has made the button.
    if (m_pOkButton && m_pOkButton->GetSafeHwnd() && ok) {
        CRect rc;
        ok->GetWindowRect(&rc);
        ScreenToClient(&rc);
        m_pOkButton->MoveWindow(&rc);
    }
}

BOOL CRenYiZhouqi::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_UNIT && HIWORD(wParam) == CBN_SELCHANGE) {
        OnUnitChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CRenYiZhouqi::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_OK_BUTTON) {
        OnOK();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

HBRUSH CRenYiZhouqi::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (HBRUSH brush = ChartDialogCtlColor(m_brBack, pDC, nCtlColor))
        return brush;
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
