/*
 * Builds and paints the window the binding dialogs have in common and routes its messages to the
 * derived class. OnInitDialog creates the controls and OnSize places them. Button clicks reach
 * WindowProc as private messages: OK goes to OnOkClick, where a derived class starts its work, and
 * the reply to a bind comes back as a message for OnBindReply. ShowBindFailure and ForwardToParent
 * are there for that handler, the first for a failure the user may correct, the second to hand a
 * success to the parent.
 */
#include "login/BindDialogBase.h"

#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextOk = 23711;
constexpr UINT kTextCancel = 23714;
constexpr UINT kTextBindFailed = 64657;
constexpr UINT kTextCaption = 64630;
constexpr UINT kPngLight = 640;
constexpr UINT kPngDark = 645;
constexpr int kColourFace = 50;
// The prompt and the buttons' captions take the list ink (entry 98): entry 91 is a fill colour, the face's own
// colour in the dark theme and white on the light face, so words drawn in it cannot be read in either theme.
constexpr int kColourText = 98;
constexpr COLORREF kFailureInk = RGB(255, 0, 0);

} // namespace

CBindDialogBase::CBindDialogBase(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
    CreateSongFont(m_font, -12, FW_NORMAL);
}

// Defaulted here because the unique_ptr members need the complete CPngButtonEx, which the header
// only declares.
CBindDialogBase::~CBindDialogBase() = default;

BOOL CBindDialogBase::OnInitDialog() {
    CDialog::OnInitDialog();
    CColorManager* colours = CColorManager::GetInstance();
    m_brFace.CreateSolidBrush(colours->GetColor(kColourFace));
    const UINT png = CUserUsageHabit::GetInstance()->m_nTheme == 1 ? kPngLight : kPngDark;
    // The buttons are created at the origin and get their real place in OnSize. Each is handed the
    // address of m_font, which the constructor has already created.
    auto make = [&](std::unique_ptr<CPngButtonEx>& button, UINT text, UINT id, UINT message) {
        button = std::make_unique<CPngButtonEx>();
        button->Create(LoadResText(text), CRect(0, 0, 95, 28), this, id, message);
        button->m_Image.SetImage(png, 3);
        button->m_pTextFont = &m_font;
        button->m_clrBk = colours->GetColor(kColourFace);
        button->m_clrText = colours->GetColor(kColourText);
    };
    // The template's own buttons make way for the image buttons.
    for (UINT id : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL)})
        if (CWnd* wnd = GetDlgItem(static_cast<int>(id)))
            wnd->ShowWindow(SW_HIDE);
    make(m_pBtnCancel, kTextCancel, IDC_CANCEL_BUTTON, WM_BIND_CANCEL);
    if (HasPasswordField()) {
        m_editPassword.SubclassDlgItem(IDC_PASSWORD, this);
        m_stcMessage.SubclassDlgItem(IDC_MESSAGE, this);
        m_stcMessage.SetFont(&m_font);
    }
    // The OK button takes id 1 once the template's OK is gone from the id.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->DestroyWindow();
    make(m_pBtnOk, kTextOk, IDOK, WM_BIND_OK);
    SetMessageText(CString());
    SetWindowText(LoadResText(kTextCaption));
    // The derived constructor, or a later setter such as SetAccounts, must have set the size by
    // now. It is the outer size, so the layout works from the smaller client area.
    SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
    CRect rc;
    GetClientRect(&rc);
    // Posted so that a layout pass runs after the derived OnInitDialog has finished too, even if
    // SetWindowPos left the size unchanged and so raised no WM_SIZE.
    PostMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    CenterWindow();
    return TRUE;
}

// The text is kept even when no failure line is attached, so GetMessageText answers in dialogs
// without one.
void CBindDialogBase::SetMessageText(const CString& strText) {
    m_strMessage = strText;
    if (m_stcMessage.m_hWnd)
        m_stcMessage.SetWindowText(strText);
}

CString CBindDialogBase::GetTrimmedPassword() const {
    CString text;
    if (m_editPassword.m_hWnd)
        m_editPassword.GetWindowText(text);
    // Only spaces are removed, and only at the ends: "  ab c " gives "ab c", and a field of spaces
    // gives the empty text that the password dialogs refuse.
    text.Trim(u" ");
    return text;
}

// The record is copied to the heap because the message is posted: the caller may end its dialog
// and lose the original before the parent reads it. Without a parent window nothing is sent.
void CBindDialogBase::ForwardToParent(UINT message, const BindResult& result) {
    CWnd* parent = GetParent();
    if (parent && parent->m_hWnd)
        PostMessageWithPayload(parent->m_hWnd, message, 0, std::make_unique<BindResult>(result));
}

void CBindDialogBase::ShowBindFailure(const BindResult* pResult) {
    SetMessageText(pResult ? logic::GetErrorText(pResult->errorCode, pResult->errorMessage)
                           : LoadResText(kTextBindFailed));
    // Selecting the text does not change it, so no EN_CHANGE follows and the failure stays visible
    // until the user types over the old password.
    if (m_editPassword.m_hWnd) {
        m_editPassword.SetSel(0, -1);
        m_editPassword.SetFocus();
    }
}

void CBindDialogBase::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CBindDialogBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_BIND_OK:
        OnOkClick();
        return 0;
    case WM_BIND_CANCEL:
        EndDialog(IDCANCEL);
        return 0;
    case WM_BIND_REAL_RESULT:
    case WM_BIND_DEMO_RESULT:
        // A reply the derived class does not consume falls through to CDialog.
        if (OnBindReply(message, wParam, reinterpret_cast<const BindResult*>(lParam)))
            return 0;
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PASSWORD && HIWORD(wParam) == EN_CHANGE) {
            SetMessageText(CString());
            return 0;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// WM_SIZE can arrive before the controls exist, hence the check before each move. With a client
// height of 200 the buttons run from y 155 to 183.
void CBindDialogBase::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    m_rcPrompt.SetRect(20, 15, cx - 20, 85);
    if (m_pBtnOk && m_pBtnOk->m_hWnd)
        m_pBtnOk->MoveWindow(40, cy - 45, 95, 28);
    if (m_pBtnCancel && m_pBtnCancel->m_hWnd)
        m_pBtnCancel->MoveWindow(165, cy - 45, 95, 28);
    if (m_editPassword.m_hWnd)
        m_editPassword.MoveWindow(20, 80, cx - 40, 30);
    if (m_stcMessage.m_hWnd)
        m_stcMessage.MoveWindow(20, 120, 270, 26);
}

void CBindDialogBase::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    CColorManager* colours = CColorManager::GetInstance();
    mem.FillSolidRect(&rc, colours->GetColor(kColourFace));
    CFont* old = mem.SelectObject(&m_font);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(colours->GetColor(kColourText));
    DrawWrappedText(&mem, m_strPrompt, m_rcPrompt);
    mem.SelectObject(old);
}

// The failure line is drawn transparently over the returned brush. The brush is a member because
// the control uses it after this handler has returned.
HBRUSH CBindDialogBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (pWnd && pWnd->GetDlgCtrlID() == static_cast<int>(IDC_MESSAGE)) {
        pDC->SetTextColor(kFailureInk);
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(m_brFace.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
