/*
 * Shows the full-screen hint with its hot key and stores whether the user wants to see it again.
 * The choice is kept in the user's layout database as decimal text, which OnOK writes and
 * IsHintWanted reads back, so the two must agree on name, type and buffer size.
 */
#include "ui/frame/FullScreenTishi.h"

#include <cstring>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "localdb/RudevaVidov.h"
#include "platform/Controls.h"

namespace {

constexpr char16_t kBlobName[] = u"fullscreen";
constexpr int kHotKeyFunction = 40;
constexpr int IDC_KEY = 1063;
constexpr int IDC_ALWAYS_SHOW = 1086;
constexpr UINT kTextCaption = 4744;
struct ControlText {
    int nID;
    UINT nText;
};
constexpr ControlText kTexts[] = {{2052, 4999}, {2053, 5001}, {IDC_ALWAYS_SHOW, 5002}, {IDOK, 4649}, {IDCANCEL, 2062}};

} // namespace

CFullScreenTishi::CFullScreenTishi(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CFullScreenTishi::IsHintWanted() {
    char buffer[kBlobBytes] = {};
    int size = kBlobBytes;
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    // No database, no stored entry or an empty one counts as wanted.
    if (!db || !db->LoadUserLayoutBlobInfo(kBlobType, kBlobName, buffer, size) || size <= 0)
        return TRUE;
    // Stored bytes may lack a terminator, so one is forced before atoi reads them; "1" gives TRUE
    // and "0" gives FALSE.
    buffer[kBlobBytes - 1] = 0;
    return std::atoi(buffer) == 1;
}

BOOL CFullScreenTishi::OnInitDialog() {
    CDialog::OnInitDialog();
    std::list<HotKeyRecord*> keys;
    // There is no break, so if several records carry the function number the last one supplies the
    // key text.
    for (const HotKeyRecord* key : CConfig::GetInstance()->GetHotKeys(keys))
        if (key && key->nId == kHotKeyFunction)
            m_strKey = key->szKey;
    SetWindowText(LoadResText(kTextCaption));
    for (const ControlText& t : kTexts)
        SetDlgItemText(t.nID, LoadResText(t.nText));
    SetDlgItemText(IDC_KEY, m_strKey);
    CheckDlgButton(IDC_ALWAYS_SHOW, m_bAlwaysShow ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CFullScreenTishi::OnOK() {
    m_bAlwaysShow = IsDlgButtonChecked(IDC_ALWAYS_SHOW) == BST_CHECKED ? 1 : 0;
    char buffer[kBlobBytes] = {};
    std::snprintf(buffer, sizeof buffer, "%d", m_bAlwaysShow);
    // The whole zero-padded buffer is stored, terminator included.
    if (CRudevaVidov* db = CRudevaVidov::GetInstance())
        db->SavUserLayoutBlobInfo(kBlobType, kBlobName, 0, 0, buffer, kBlobBytes);
    CDialog::OnOK();
}
