#pragma once

// CDlgFormularFugai: the question the import asks when a definition read from a file has the name of one
// already in the store (template 436): overwrite it, overwrite this and every later clash, skip it, or stop
// reading (also the close box). The import reaches it as its clash asker: one modal run per clash.

#include "formula/FormulaStore.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CDlgFormularFugai : public CDialog, public IFormulaClashAsker {
public:
    static constexpr UINT IDD = 436;
    static constexpr int IDC_OVERWRITE = 2063;
    static constexpr int IDC_OVERWRITE_ALL = 3;
    static constexpr int IDC_SKIP = 4;
    static constexpr int IDC_STOP = 2064;

    explicit CDlgFormularFugai(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Shows the question for the name; the answer is one of the store's four (FORMULA_CLASH_...).
    int AskClash(const CString& strName) override;
    // Where the line naming the clash is drawn: beside and above the overwrite-all button.
    CRect GetTextRect();

    int m_nResult = FORMULA_CLASH_STOP;
    CString m_strFormulaName;

protected:
    void OnPaint() override;

private:
    CFont m_font;
};
