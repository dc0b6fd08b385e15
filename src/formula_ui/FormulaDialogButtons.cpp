/*
 * Gives the formula dialogs a common look: image buttons over the template's OK and Cancel, and
 * theme colours for background, static text and lists. ReplaceTemplateButton makes a button, and
 * its click message comes back through HandleFormulaDialogButton. The colour helpers read the
 * colour manager on each call, whereas a button keeps what SkinButton last gave it until that runs
 * again.
 */
#include "formula_ui/FormulaDialogButtons.h"

#include "core/UserUsageHabit.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"

namespace {
constexpr UINT kButtonStripLight = 640;
constexpr UINT kButtonStripDark = 645;
constexpr int kButtonStates = 3;
constexpr int kEntryBackground = 48;
constexpr int kEntryText = 89;
constexpr int kEntryListBackground = 94;
constexpr int kEntryListText = 112;
constexpr COLORREF kMarkedOnDark = RGB(99, 149, 255);
constexpr COLORREF kMarkedOnLight = RGB(0, 0, 255);
} // namespace

void SkinButton(CPngButtonEx& button, CDialog& dialog) {
    const BOOL light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
    button.m_Image.SetImage(light ? kButtonStripLight : kButtonStripDark, kButtonStates, IMAGEOBJ_HORZ);
    button.m_pTextFont = dialog.GetDialogFont();
    const CColorManager* colours = CColorManager::GetInstance();
    button.m_clrBk = colours->GetColor(kEntryBackground);
    button.m_clrText = colours->GetColor(kEntryText);
    // Disabled text takes the same entry as enabled text, so the text colour alone does not show
    // the state.
    button.m_clrDisabledText = colours->GetColor(kEntryText);
}

BOOL ReplaceTemplateButton(CDialog& dialog, CPngButtonEx& button, int nId, const CString& text, UINT nClickMessage) {
    // Stays empty when the template has no control nId; the button is then still created, with
    // zero size.
    CRect rc(0, 0, 0, 0);
    CWnd* templateButton = dialog.GetDlgItem(nId);
    if (templateButton) {
        templateButton->GetWindowRect(&rc);
        // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
        // client coordinates.
        dialog.ScreenToClient(&rc);
        // Hidden but enabled: Enter and Esc reach the dialog through it (the dialog's keys press its OK and Cancel).
        templateButton->ShowWindow(SW_HIDE);
    }
    if (!button.Create(text, rc, &dialog, static_cast<UINT>(nId), nClickMessage))
        return FALSE;
    SkinButton(button, dialog);
    button.SetWindowText(text);
    button.Invalidate();
    return TRUE;
}

HBRUSH SetFormulaListColors(CDC* pDC, CBrush& brush) {
    const CColorManager* colours = CColorManager::GetInstance();
    // The old brush goes first because a CBrush holds one GDI object at a time. The caller's brush
    // keeps owning the returned handle, so it must outlive the painting.
    brush.DeleteObject();
    brush.CreateSolidBrush(colours->GetColor(kEntryListBackground));
    pDC->SetBkColor(colours->GetColor(kEntryListBackground));
    pDC->SetTextColor(colours->GetColor(kEntryListText));
    return brush;
}

COLORREF FormulaMarkedTextColor() {
    return CColorManager::GetInstance()->IsLightTheme() ? kMarkedOnLight : kMarkedOnDark;
}

BOOL HandleFormulaDialogButton(CDialog& dialog, UINT message) {
    if (message == WM_FORMULA_DLG_OK) {
        dialog.OnOK();
        return TRUE;
    }
    if (message == WM_FORMULA_DLG_CANCEL) {
        dialog.OnCancel();
        return TRUE;
    }
    return FALSE;
}

void PaintFormulaDialogBackground(CWnd& dialog, CPaintDC& dc) {
    CRect rc;
    dialog.GetClientRect(&rc);
    CMemDCLy memDC(&dc, rc);
    memDC.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kEntryBackground));
}

HBRUSH SetFormulaStaticColors(CDC* pDC, CBrush& brush) {
    const CColorManager* colours = CColorManager::GetInstance();
    brush.DeleteObject();
    brush.CreateSolidBrush(colours->GetColor(kEntryBackground));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(colours->GetColor(kEntryBackground));
    pDC->SetTextColor(colours->GetColor(kEntryText));
    return brush;
}
