/*
 * Asks for a block name and lets the dialog close with OK only when the name passes the character
 * and duplicate checks. The length is enforced earlier, while typing, through OnCommand; OnOK does
 * not test it again.
 */
#include "quotes/DlgEditBlockName.h"

#include <string>

#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "quotes/ReportView.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kCaptionNew = 50034;
constexpr UINT kCaptionRename = 50035;
constexpr UINT kLabelText = 50116;
constexpr UINT kOkText = 4649;
constexpr UINT kCancelText = 50118;
constexpr UINT kBadCharacterText = 50032;
constexpr UINT kInUseText = 50033;
constexpr int kLabelId = 1051;
} // namespace

CDlgEditBlockName::CDlgEditBlockName(CWnd* pParent) : CDialog(IDD, pParent) {}

CString CDlgEditBlockName::CutName(const CString& name) {
    const std::string ansi = CStringToAnsi(name);
    if (static_cast<int>(ansi.size()) <= kMaxNameBytes)
        return name;
    // Walk whole characters: a lead byte (0x81..0xFE) takes its trail byte with it.
    std::size_t end = 0;
    while (end < ansi.size()) {
        const auto c = static_cast<unsigned char>(ansi[end]);
        // A lead byte at the very end counts as one byte, so the walk never passes the text. One
        // letter and six double-byte characters make 13 bytes: the walk reaches 11, the next step
        // would give 13, and 11 bytes are kept.
        const std::size_t width = c >= 0x81 && c <= 0xFE && end + 1 < ansi.size() ? 2 : 1;
        if (end + width > static_cast<std::size_t>(kMaxNameBytes))
            break;
        end += width;
    }
    return AnsiToCString(ansi.substr(0, end));
}

bool CDlgEditBlockName::IsAllowedName(const CString& name) {
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        // Spaces, punctuation and U+0080 itself are refused.
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 0x80;
        if (!ok)
            return false;
    }
    return true;
}

bool CDlgEditBlockName::IsNameInUse(const CString& name) {
    if (CData::GetInstance()->m_zixuan.HasBlock(name))
        return true;
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    // Only the active business window is searched for pages; a report view in the background is
    // not consulted.
    if (!active || !active->GetSafeHwnd() || active->GetType() != 1)
        return false;
    auto* report = dynamic_cast<CReportView*>(active);
    return report && report->m_pPageWnd && report->m_pPageWnd->HasPage(name);
}

BOOL CDlgEditBlockName::OnInitDialog() {
    CDialog::OnInitDialog();
    // Subclassed before the old name is filled in, because OnCommand ignores changes until
    // m_editName has its window.
    m_editName.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kNameEditId)));
    m_strCaption = LoadResText(m_nMode == 0 ? kCaptionNew : kCaptionRename);
    SetWindowText(m_strCaption);
    if (m_nMode == 1) {
        m_strName = m_strOldName;
        SetDlgItemText(kNameEditId, m_strName);
    }
    SetDlgItemText(kLabelId, LoadResText(kLabelText));
    SetDlgItemText(IDOK, LoadResText(kOkText));
    SetDlgItemText(IDCANCEL, LoadResText(kCancelText));
    return TRUE;
}

BOOL CDlgEditBlockName::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kNameEditId && HIWORD(wParam) == EN_CHANGE && m_editName.GetSafeHwnd()) {
        CString text;
        m_editName.GetWindowText(text);
        const CString cut = CutName(text);
        if (cut != text) {
            // Setting the text raises EN_CHANGE again; the nested call finds nothing left to cut
            // and stops there. The caret then goes to the end.
            m_editName.SetWindowText(cut);
            m_editName.SetSel(kMaxNameBytes, kMaxNameBytes);
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgEditBlockName::OnOK() {
    CString name;
    if (m_editName.GetSafeHwnd())
        m_editName.GetWindowText(name);
    if (!IsAllowedName(name)) {
        ShowMessageBox(LoadResText(kBadCharacterText), 0);
        return;
    }
    // On a rename the old name is normally found in the store, so keeping it needs this exception.
    if (IsNameInUse(name) && !(m_nMode == 1 && name == m_strOldName)) {
        ShowMessageBox(LoadResText(kInUseText), 0);
        return;
    }
    // Assigned only after both checks; a cancelled rename still reports the old name.
    m_strName = name;
    CDialog::OnOK();
}
