#pragma once

// The OK and Cancel image buttons of the formula dialogs: they hide the template's buttons, lie over their
// rectangles and post WM_FORMULA_DLG_OK / WM_FORMULA_DLG_CANCEL to the dialog, which turns them into its OK
// and Cancel.

#include "platform/DC.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/WindowDC.h"
#include "ui/skin/PngButtonEx.h"

constexpr UINT WM_FORMULA_DLG_OK = WM_USER + 111;
constexpr UINT WM_FORMULA_DLG_CANCEL = WM_USER + 112;

// The theme's button strip (640 light, 645 dark), the dialog's font and the background and text entries.
void SkinButton(CPngButtonEx& button, CDialog& dialog);
// Creates the image button nId with its text and click message, skins it, hides the template's button of the
// same id (left enabled, so that Enter and Esc still press it) and lays the image button over its rectangle. FALSE
// when the button cannot be made. A dialog that disables its image OK disables the template's with it.
BOOL ReplaceTemplateButton(CDialog& dialog, CPngButtonEx& button, int nId, const CString& text, UINT nClickMessage);
// The client area in the theme's background (entry 48) through a memory DC, as every formula dialog paints it.
void PaintFormulaDialogBackground(CWnd& dialog, CPaintDC& dc);
// Static text on the theme's background: transparent, text entry 89, the brush (remade) of entry 48.
HBRUSH SetFormulaStaticColors(CDC* pDC, CBrush& brush);
// A list or tree of a formula dialog in the theme's list colours: text entry 112 on the brush (remade) of entry 94.
HBRUSH SetFormulaListColors(CDC* pDC, CBrush& brush);
// The text of a marked (frequently used, shown) indicator in a formula dialog's list: blue that reads on the
// theme's list ground.
COLORREF FormulaMarkedTextColor();
// WM_FORMULA_DLG_OK runs the dialog's OnOK, WM_FORMULA_DLG_CANCEL its OnCancel; TRUE when the message was one.
BOOL HandleFormulaDialogButton(CDialog& dialog, UINT message);
