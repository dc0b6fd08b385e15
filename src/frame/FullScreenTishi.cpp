/*
 * Shows a modal hint about the key for full-screen mode and remembers whether the user wants to
 * see it again. A caller can ask IsHintWanted first, without a dialog object; it reads the same
 * record that OnOK writes. OnInitDialog fills in the texts and then lines up the three parts of
 * the sentence, whose widths depend on those texts. OnCtlColor and OnPaint use the same colour
 * entry, so the controls blend into the background.
 */
#include "frame/FullScreenTishi.h"

#include <algorithm>
#include <cstring>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "localdb/RudevaVidov.h"
#include "platform/Controls.h"
#include "platform/WindowDC.h"
#include "frame/QuestionButtons.h"
#include "core/ColorManager.h"

namespace {

constexpr char16_t kBlobName[] = u"fullscreen";
constexpr int kHotKeyFunction = 40;
constexpr int IDC_PRESS = 2052;
constexpr int IDC_KEY = 1063;
constexpr int IDC_REST = 2053;
constexpr int IDC_ALWAYS_SHOW = 1086;
constexpr UINT kTextCaption = 4744;
struct ControlText {
    int nID;
    UINT nText;
};
constexpr int IDC_ICON_PLACE = 1062;
constexpr UINT kQuestionPicture = 695;
constexpr int kColourBackground = 48;
constexpr int kColourButtonText = 89; // also the texts of the statics
constexpr COLORREF kKeyColour = 0x0000FF;
// IDC_KEY is left out because its text is the hot key's name, set separately in OnInitDialog.
constexpr ControlText kTexts[] = {
    {IDC_PRESS, 4999}, {IDC_REST, 5001}, {IDC_ALWAYS_SHOW, 5002}, {IDOK, 4649}, {IDCANCEL, 2062}};

} // namespace

CFullScreenTishi::CFullScreenTishi(CWnd* pParent) : CDialog(IDD, pParent) {
    // Made before the controls, which ask for their colours when they are created.
    m_brBack.CreateSolidBrush(CColorManager::GetInstance()->GetColor(kColourBackground));
}

BOOL CFullScreenTishi::IsHintWanted() {
    char buffer[kBlobBytes] = {};
    int size = kBlobBytes;
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    // No database, a failed read and an empty record all count as a wish to see the hint.
    if (!db || !db->LoadUserLayoutBlobInfo(kBlobType, kBlobName, buffer, size) || size <= 0)
        return TRUE;
    // The stored bytes need not end in a zero, which atoi depends on. A text that does not start
    // with a number gives 0, so the hint is not shown.
    buffer[kBlobBytes - 1] = 0;
    return std::atoi(buffer) == 1;
}

BOOL CFullScreenTishi::OnInitDialog() {
    CDialog::OnInitDialog();
    std::list<HotKeyRecord*> keys;
    // If several records carry this function, the last one wins; without any, m_strKey keeps its
    // initial value.
    for (const HotKeyRecord* key : CConfig::GetInstance()->GetHotKeys(keys))
        if (key && key->nId == kHotKeyFunction)
            m_strKey = key->szKey;
    SetWindowText(LoadResText(kTextCaption));
    for (const ControlText& t : kTexts)
        SetDlgItemText(t.nID, LoadResText(t.nText));
    SetDlgItemText(IDC_KEY, m_strKey);
    // Has to follow the texts above, since it measures what the controls contain.
    LayOutSentence();
    CheckDlgButton(IDC_ALWAYS_SHOW, m_bAlwaysShow ? BST_CHECKED : BST_UNCHECKED);

    m_picture.SetImage(kQuestionPicture, 1, IMAGEOBJ_HORZ, u"png");
    CreateQuestionButtons(*this, m_btnOk, m_btnCancel, m_fontButton);
    return TRUE;
}

void CFullScreenTishi::LayOutSentence() {
    CClientDC dc(this);
    // The widths are right only with the dialog's own font selected; a fresh DC would measure with
    // the system font.
    CFont* old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    const int gap = static_cast<int>(dc.GetTextExtent(CString(u" ")).cx);
    // -1 means that no part has been placed yet, so the first one keeps its position and the
    // others follow it. With the first part from 20 to 50 and a space of 4 px, the key starts at
    // 54; if it is 22 px wide, the rest starts at 80.
    int x = -1;
    for (const int id : {IDC_PRESS, IDC_KEY, IDC_REST}) {
        CWnd* part = GetDlgItem(id);
        if (!part)
            continue;
        CString text;
        part->GetWindowText(text);
        CRect rc;
        part->GetWindowRect(&rc);
        ScreenToClient(&rc);
        if (x >= 0)
            rc.OffsetRect(x - rc.left, 0);
        // The last part keeps the room its place gave it; the others are as wide as their words.
        if (id != IDC_REST)
            rc.right = rc.left + static_cast<int>(dc.GetTextExtent(text).cx);
        else
            rc.right = std::max<LONG>(rc.right, rc.left + static_cast<int>(dc.GetTextExtent(text).cx));
        part->MoveWindow(&rc);
        x = rc.right + gap;
    }
    if (old)
        dc.SelectObject(old);
}

LRESULT CFullScreenTishi::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (RouteQuestionButton(*this, message))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

HBRUSH CFullScreenTishi::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN || nCtlColor == CTLCOLOR_DLG) {
        pDC->SetBkMode(TRANSPARENT);
        // The key in red; the other texts in the theme's text colour, readable on the dark background too.
        pDC->SetTextColor(pWnd && pWnd->GetDlgCtrlID() == IDC_KEY ? kKeyColour
                                                                  : CColorManager::GetInstance()->GetColor(kColourButtonText));
        // Windows uses the brush after this method returns, so it has to be a member and not a
        // local.
        return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CFullScreenTishi::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kColourBackground));
    // The static serves only as a place holder: its rectangle, converted from screen to client
    // coordinates, says where the picture goes.
    if (CWnd* place = GetDlgItem(IDC_ICON_PLACE)) {
        CRect icon;
        place->GetWindowRect(&icon);
        ScreenToClient(&icon);
        m_picture.DrawPng(&dc, icon, 0);
    }
}

void CFullScreenTishi::OnOK() {
    // The box is read and stored before the base class closes the dialog. Cancelling does not come
    // through here, so it leaves the stored choice alone.
    m_bAlwaysShow = IsDlgButtonChecked(IDC_ALWAYS_SHOW) == BST_CHECKED ? 1 : 0;
    char buffer[kBlobBytes] = {};
    std::snprintf(buffer, sizeof buffer, "%d", m_bAlwaysShow);
    // Without a database the choice is dropped and the dialog still closes. The whole zero-filled
    // buffer is stored, the size that IsHintWanted reads back.
    if (CRudevaVidov* db = CRudevaVidov::GetInstance())
        db->SavUserLayoutBlobInfo(kBlobType, kBlobName, 0, 0, buffer, kBlobBytes);
    CDialog::OnOK();
}
