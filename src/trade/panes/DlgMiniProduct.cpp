#include "trade/panes/DlgMiniProduct.h"

#include "core/LangPublic.h"

namespace {
constexpr UINT kCaptionText = 4941;
} // namespace

CDlgMiniProduct::CDlgMiniProduct(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CDlgMiniProduct::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResText(kCaptionText));
    return TRUE;
}
