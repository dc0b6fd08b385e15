/*
 * Offers demo accounts as radio buttons and has the chosen one bound through a second dialog.
 * SetAccounts has to run before the window opens, since OnInitDialog makes the radios and sizes
 * the window from the stored list. A radio click arrives as kRadioMessage plus the index, and OK
 * reads back the checked one. CDlgConfirmPwd is opened with this dialog as its parent, so its
 * successful result is posted here, and OnBindReply passes it up and closes.
 */
#include "login/DLgBindDemoAccount.h"

#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "login/DlgConfirmPwd.h"
#include "login/LogicMessages.h"
#include "platform/Encoding.h"
#include "platform/GdiPlus.h"
#include "core/ColorManager.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinImage.h"

namespace {

constexpr UINT kTextLabel = 64639;
constexpr UINT kTextPrompt = 64693;
constexpr UINT kTextBindFailed = 64657;
constexpr UINT kStatePngs[4] = {463, 464, 461, 462};
constexpr int kColourFace = 50;
constexpr int kColourText = 98; // the prompt's, which reads on the face in both themes
constexpr int kRowHeight = 30;
// An account-centre reply is outside input: a list longer than this is cut.
constexpr std::size_t kMaxAccounts = 32;

} // namespace

// The initial height has room for one row, 160 pixels, matching the initial m_nAccountCount of 1.
CDLgBindDemoAccount::CDLgBindDemoAccount(CWnd* pParent) : CBindDialogBase(IDD, pParent) {
    m_nWidth = 350;
    m_nHeight = 130 + kRowHeight;
}

// The radios go first because they hold plain pointers to the state images, which this dialog owns
// and deletes.
CDLgBindDemoAccount::~CDLgBindDemoAccount() {
    m_radios.clear();
    for (Gdiplus::Image*& image : m_pStateImages) {
        delete image;
        image = nullptr;
    }
}

// Replaces the stored list and derives the height from what is left after the cut: 3 accounts give
// 130 + 90 = 220, while 40 are cut to 32 and give 1090. The log line comes before the resize so
// that it reports the number received.
void CDLgBindDemoAccount::SetAccounts(const std::list<CustomerAccount>& accounts) {
    m_accounts.assign(accounts.begin(), accounts.end());
    if (m_accounts.size() > kMaxAccounts) {
        WriteLog(1, u"bind demo account: %d accounts listed, the first %d offered", static_cast<int>(m_accounts.size()),
                 static_cast<int>(kMaxAccounts));
        m_accounts.resize(kMaxAccounts);
    }
    m_nAccountCount = static_cast<int>(m_accounts.size());
    m_nHeight = 130 + kRowHeight * m_nAccountCount;
}

BOOL CDLgBindDemoAccount::OnInitDialog() {
    m_strPrompt = LoadResText(kTextLabel);
    CBindDialogBase::OnInitDialog();
    // Loaded once, before the radios, which all share these four images.
    for (int i = 0; i < 4; ++i)
        LoadPngResource(kStatePngs[i], m_pStateImages[i]);
    const COLORREF face = CColorManager::GetInstance()->GetColor(kColourFace);
    const COLORREF text = CColorManager::GetInstance()->GetColor(kColourText);
    // One radio per account, every one of them selectable.
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        auto radio = std::make_unique<CMySkinRadioButton>();
        // The id and the message both carry the account's index: the third radio has id 1502 and
        // message kRadioMessage + 2.
        radio->Create(AnsiToCString(m_accounts[i].customerNumber), CRect(0, 0, 10, kRowHeight), this,
                      kRadioIdBase + static_cast<UINT>(i), kRadioMessage + static_cast<UINT>(i));
        for (int s = 0; s < 4; ++s)
            radio->m_pStateImages[s] = m_pStateImages[s];
        radio->m_clrFill = face;
        radio->m_clrText = text;                       // the radio's own light grey was lost on the light theme's face
        radio->m_clrDisabledText = RGB(255, 255, 255); // the chosen number's, on the radio's highlight
        radio->m_pCustomFont = &m_font;
        m_radios.push_back(std::move(radio));
    }
    CRect rc;
    GetClientRect(&rc);
    // The layout that ran inside the base OnInitDialog found no radios yet, so it is repeated
    // here.
    OnSize(0, rc.Width(), rc.Height());
    return TRUE;
}

void CDLgBindDemoAccount::OnSize(UINT nType, int cx, int cy) {
    CBindDialogBase::OnSize(nType, cx, cy);
    for (std::size_t i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->m_hWnd)
            m_radios[i]->MoveWindow(20, 50 + kRowHeight * static_cast<int>(i), cx - 40, kRowHeight);
}

// An index outside the list, such as -1, leaves every radio unchecked.
void CDLgBindDemoAccount::SelectRadio(int nIndex) {
    for (std::size_t i = 0; i < m_radios.size(); ++i)
        m_radios[i]->SetCheck(static_cast<int>(i) == nIndex ? TRUE : FALSE);
}

CString CDLgBindDemoAccount::GetChosenAccount() const {
    // Radios and accounts are matched by index. The second bound keeps the access valid if the
    // list was replaced by a shorter one after the radios were made.
    for (std::size_t i = 0; i < m_radios.size() && i < m_accounts.size(); ++i)
        if (m_radios[i]->IsChecked())
            return AnsiToCString(m_accounts[i].customerNumber);
    return CString();
}

void CDLgBindDemoAccount::OnOkClick() {
    const CString chosen = GetChosenAccount();
    // With nothing chosen, OK does nothing and the dialog stays open.
    if (chosen.IsEmpty())
        return;
    if (m_pfnConfirm) {
        m_pfnConfirm(this, chosen);
        return;
    }
    CDlgConfirmPwd dlg(this);
    dlg.m_nSituation = m_nSituation;
    dlg.SetDemoAccount(chosen);
    dlg.SetRealAccount(m_strRealAccount);
    // The same three situations as in CDlgConfirmPwd, where the real account is bound before the
    // demo one. m_bLoginReal at 0 makes the forwarded record carry the demo number.
    dlg.m_bRealFirst = (m_nSituation == 4102 || m_nSituation == 4103 || m_nSituation == 4110) ? 1 : 0;
    dlg.m_bLoginReal = 0;
    dlg.m_strPrompt.Format(LoadResText(kTextPrompt), chosen.GetString());
    // The return value is not needed: success arrives as a posted message, handled after the
    // password dialog has ended.
    dlg.DoModal();
}

BOOL CDLgBindDemoAccount::OnBindReply(UINT message, WPARAM wParam, const BindResult* pResult) {
    // A nonzero wParam is a failure. This dialog has no failure line, so the text goes to a
    // message box and the list stays open for another choice.
    if (wParam != 0) {
        m_strMessage = pResult ? AnsiToCString(pResult->errorMessage) + AnsiToCString(pResult->errorCode)
                               : LoadResText(kTextBindFailed);
        if (m_pfnMessage)
            m_pfnMessage(m_strMessage);
        else
            ShowMessageBox(m_strMessage);
        return TRUE;
    }
    // Only a demo success closes the dialog; any other success is consumed without effect.
    if (message == WM_BIND_DEMO_RESULT) {
        ForwardToParent(WM_BIND_DEMO_RESULT, pResult ? *pResult : BindResult());
        EndDialog(IDOK);
    }
    return TRUE;
}

LRESULT CDLgBindDemoAccount::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The range follows the number of radios: with 3 of them only kRadioMessage to kRadioMessage +
    // 2 are taken here, and the rest goes to the base.
    if (message >= kRadioMessage && message < kRadioMessage + m_radios.size()) {
        SelectRadio(static_cast<int>(message - kRadioMessage));
        return 0;
    }
    return CBindDialogBase::WindowProc(message, wParam, lParam);
}
