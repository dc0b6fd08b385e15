#pragma once

// CDlgEditBlockName: the small modal dialog that asks for a watch-list block's name (dialog 371), in mode 0 for a
// new block and in mode 1 for a new name of an existing one. A name is at most 12 bytes in the ANSI code page (a
// longer text is cut at once; a double-byte character the cut would split is dropped); it may hold digits,
// letters and characters above U+0080, and must not be in use by a block or a page of the active report view
// (a rename may keep its old name). Interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CDlgEditBlockName : public CDialog {
public:
    static constexpr UINT IDD = 371;
    static constexpr UINT kNameEditId = 986;
    static constexpr int kMaxNameBytes = 12;

    explicit CDlgEditBlockName(CWnd* pParent);

    CString GetName() const { return m_strName; }

    // The name cut to 12 ANSI bytes, a split double-byte character dropped.
    static CString CutName(const CString& name);
    // Digits, letters a-z and A-Z and characters above U+0080 only (an empty name passes).
    static bool IsAllowedName(const CString& name);
    // A block of the watch-list store, or a page of the active report view's strip, has the name.
    static bool IsNameInUse(const CString& name);

    int m_nMode = 0; // 0 new block, 1 rename
    CString m_strName;
    CString m_strCaption;
    CString m_strOldName;
    CEdit m_editName;

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
