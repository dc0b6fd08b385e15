#include "ui/frame/ExitMarket.h"

#include "core/LangPublic.h"
#include "platform/WindowDC.h"
#include "ui/skin/ColorManager.h"

namespace {
constexpr UINT kTextCaption = 4153;
constexpr UINT kTextQuestion = 4653;
constexpr UINT kTextConfirm = 4649;
constexpr UINT kTextCancel = 4975;
constexpr int kColourBackground = 48;
constexpr int kColourText = 89;
} // namespace

CExitMarket::CExitMarket(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CExitMarket::OnInitDialog() {
    CDialog::OnInitDialog();
    CString caption = LoadResText(kTextCaption);
    caption.Trim(u"\t");
    if (!caption.IsEmpty())
        SetWindowText(caption);
    SetDlgItemText(IDOK, LoadResText(kTextConfirm));
    SetDlgItemText(IDCANCEL, LoadResText(kTextCancel));
    return TRUE;
}

void CExitMarket::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CColorManager* colours = CColorManager::GetInstance();
    dc.FillSolidRect(&rc, colours->GetColor(kColourBackground));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colours->GetColor(kColourText));
    CRect text(rc.left + rc.Width() / 3, rc.top + 30, rc.right - 8, rc.top + 60);
    dc.DrawText(LoadResText(kTextQuestion), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}
