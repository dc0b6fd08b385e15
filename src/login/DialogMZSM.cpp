/*
 * Shows a disclaimer page from the program folder with a single button that closes the dialog.
 * OnInitDialog picks the page and the button image by theme, and the page by language as well,
 * then posts WM_SIZE so that OnSize places the button. The button's message reaches WindowProc,
 * which ends the dialog with IDOK.
 */
#include "login/DialogMZSM.h"

#include "core/AppDir.h"
#include "core/LangPublic.h"
#include "core/ColorManager.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextButton = 2061;
constexpr UINT kTextTitle = 4637;
constexpr UINT kPngLight = 640;
constexpr UINT kPngDark = 645;
constexpr int kColourText = 177;
constexpr int kColourFace = 93;

} // namespace

// Any language other than 1 and 2 gets the pages without a language suffix. Language 1 on the
// light theme gives Disclaimer_meg_tr_white.html.
CString DisclaimerMessagePage(bool bLight, int nLanguage) {
    if (nLanguage == 1)
        return bLight ? u"htmlpage/Disclaimer_meg_tr_white.html" : u"htmlpage/Disclaimer_meg_tr.html";
    if (nLanguage == 2) // English has pages of its own
        return bLight ? u"htmlpage/Disclaimer_meg_en_white.html" : u"htmlpage/Disclaimer_meg_en.html";
    return bLight ? u"htmlpage/Disclaimer_meg_white.html" : u"htmlpage/Disclaimer_meg.html";
}

CDialogMZSM::CDialogMZSM(CWnd* pParent) : CDialog(IDD, pParent) {
    CreateSongFont(m_fontBold, -13, FW_BOLD, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
}

CDialogMZSM::~CDialogMZSM() = default;

BOOL CDialogMZSM::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool light = CColorManager::GetInstance()->IsLightTheme();
    m_page.SubclassDlgItem(IDC_PAGE, this);
    // The folder and the relative page are joined as they are, with no separator put between them.
    m_page.Navigate(GetAppDir() + DisclaimerMessagePage(light, CLangPublic::GetInstance()->m_nLangType));
    CColorManager* colours = CColorManager::GetInstance();
    m_pButton = std::make_unique<CPngButtonEx>();
    m_pButton->Create(LoadResText(kTextButton), CRect(0, 0, 100, 25), this, 1001, WM_CLOSE_BUTTON);
    m_pButton->m_Image.SetImage(light ? kPngLight : kPngDark, 3);
    m_pButton->m_pTextFont = &m_fontBold;
    m_pButton->m_clrText = colours->GetColor(kColourText);
    m_pButton->m_clrBk = colours->GetColor(kColourFace);
    // Hidden but not destroyed, so IDOK stays taken and the image button has id 1001.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(SW_HIDE);
    CRect rc;
    GetClientRect(&rc);
    PostMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    SetWindowText(LoadResText(kTextTitle));
    return TRUE;
}

void CDialogMZSM::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Centred, with 10 pixels left below: a width of 600 puts the button from x 250 to 350. The
    // check covers a WM_SIZE that comes before the button exists.
    if (m_pButton && m_pButton->m_hWnd)
        m_pButton->MoveWindow(cx / 2 - 50, cy - 35, 100, 25);
}

LRESULT CDialogMZSM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE_BUTTON) {
        EndDialog(IDOK);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
