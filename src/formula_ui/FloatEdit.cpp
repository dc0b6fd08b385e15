/*
 * Filters each typed character against the text as it was before the key, then reads the text
 * again, because the position of a new sign shows only once the base class has inserted it.
 */
#include "formula_ui/FloatEdit.h"

#include <cwctype>

#include "platform/Desktop.h"
#include "platform/Dialog.h"

void CFloatEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CString text;
    GetWindowText(text);
    const char16_t ch = static_cast<char16_t>(nChar);
    if (std::iswdigit(static_cast<wint_t>(ch)) || ch == u'\b') {
        CEdit::OnChar(nChar, nRepCnt, nFlags);
    } else if (ch == u'-') {
        if (text.Find(u'-') < 0)
            CEdit::OnChar(nChar, nRepCnt, nFlags);
    } else if (ch == u'.') {
        if (text.Find(u'.') < 0)
            CEdit::OnChar(nChar, nRepCnt, nFlags);
        else
            MessageBeep(MB_ICONINFORMATION);
    } else {
        MessageBeep(MB_ICONINFORMATION);
    }

    GetWindowText(text);
    const int minus = text.Find(u'-');
    // Position 0 is a proper sign and -1 means none. Typing "-" after "12" gives "12-" with minus
    // = 2, so it becomes "12" again.
    if (minus > 0) {
        text.Delete(minus, 1);
        SetWindowText(text);
        UpdateWindow();
    }
}
